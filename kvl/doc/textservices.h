// The text engine's services that the field values of data call: the
// layout pass that is laying out a store now (page and automatic number
// fields read it), and a document laid out again once its merge field list
// was rebuilt.
//
// Data stands below the text engine and reaches it only through these
// seams: each viaText:: name calls through the table docTextServices, which
// txtInstallDocServices (text/textservices.cpp) fills at start-up; every
// program that links the engines runs it before main
// (kvl/engineservices.cpp, in kvlcore and kvlstore). Unfilled, each gives
// its quiet answer: no layout pass (0, a context of nulls), nothing laid
// out (0).
#pragma once

#include <cstdint>

#include "doc/services.h"
#include "doc/textstore.h"

// One entry for each service, named as the text engine's function it holds
// (declared, with what it does, in doc/services.h).
struct DOCTEXTSERVICES {
  int32_t (*txtFieldContext)(TEXTSTORESTR* store, TXTFIELDCONTEXT* context);
  int32_t (*txtReformatDocument)(DOCUMENTSTR* document, VIEWSTR* view);
};
inline DOCTEXTSERVICES docTextServices{};

// The calls of the engines below: each forwards to its entry, or gives the
// quiet answer while the table is empty.
namespace viaText {

inline int32_t txtFieldContext(TEXTSTORESTR* store, TXTFIELDCONTEXT* context) {
  if (docTextServices.txtFieldContext) return docTextServices.txtFieldContext(store, context);
  if (context) *context = TXTFIELDCONTEXT{};
  return 0;
}
inline int32_t txtReformatDocument(DOCUMENTSTR* document, VIEWSTR* view) {
  return docTextServices.txtReformatDocument ? docTextServices.txtReformatDocument(document, view) : 0;
}

}  // namespace viaText
