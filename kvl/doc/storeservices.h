// The store's services that the engines below it call: a stock file
// probed and the stocks a document keeps of its own (the stocks), the
// catalogue entry of an adaptive-design file (the stocks' catalogues), and
// an object copied between documents (the canvas's text effects).
//
// The store stands above the engines, whose allocators its readers build
// documents with; the engines reach it only through these seams: each
// viaStore:: name calls through the table docStoreServices, which
// docInstallStoreServices (store/storeservices.cpp) fills at start-up;
// every program that links the engines and the store runs it before main
// (kvl/engineservices.cpp, in kvlcore and kvlstore). Unfilled, each gives
// its quiet answer: 0, null or no copy.
#pragma once

#include <cstdint>

#include "doc/effectservices.h"
#include "doc/services.h"

// One entry for each service, named as the store's function it holds
// (declared, with what it does, in doc/services.h and doc/effectservices.h).
struct DOCSTORESERVICES {
  BOOL (*docProbeStockFile)(const GXCHAR* path, uint32_t* stockOffset, GXCHAR* name);
  GXHLIST* (*docListEmbeddedStocks)(LAYOUTSETSTR* layoutSet);
  int32_t (*docPeekDesignFile)(const GXCHAR* path, GXPOOL* pool, GXCHAR** name, int32_t* category, int32_t* percentage,
                               MFDESIGNSTR* design);
  OBJECTSTR* (*txtCloneObject)(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags);
};
inline DOCSTORESERVICES docStoreServices{};

// The calls of the engines below: each forwards to its entry, or gives the
// quiet answer while the table is empty.
namespace viaStore {

inline BOOL docProbeStockFile(const GXCHAR* path, uint32_t* stockOffset, GXCHAR* name) {
  return docStoreServices.docProbeStockFile ? docStoreServices.docProbeStockFile(path, stockOffset, name) : 0;
}
inline GXHLIST* docListEmbeddedStocks(LAYOUTSETSTR* layoutSet) {
  return docStoreServices.docListEmbeddedStocks ? docStoreServices.docListEmbeddedStocks(layoutSet) : nullptr;
}
inline int32_t docPeekDesignFile(const GXCHAR* path, GXPOOL* pool, GXCHAR** name, int32_t* category,
                                 int32_t* percentage, MFDESIGNSTR* design) {
  return docStoreServices.docPeekDesignFile
             ? docStoreServices.docPeekDesignFile(path, pool, name, category, percentage, design)
             : 0;
}
inline OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags) {
  return docStoreServices.txtCloneObject ? docStoreServices.txtCloneObject(target, source, object, flags) : nullptr;
}

}  // namespace viaStore
