// The store fills the seams through which the engines read stock and
// adaptive-design files and copy objects between documents
// (doc/storeservices.h).
#include "store/storeservices.h"

#include "doc/effectservices.h"
#include "doc/services.h"

void docInstallStoreServices() {
  DOCSTORESERVICES& s = docStoreServices;
  s.docProbeStockFile = docProbeStockFile;
  s.docListEmbeddedStocks = docListEmbeddedStocks;
  s.docPeekDesignFile = docPeekDesignFile;
  s.txtCloneObject = txtCloneObject;
}
