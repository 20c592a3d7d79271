// Text stores owned by objects.
#include "text/framestore.h"

#include "doc/objtypes.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "text/textstore.h"
#include "doc/document.h"

void txtFreeStore(TEXTSTORESTR* store) {
  if (!store) return;
  txtDequeueStore(store);
  docFreeParagraphChain(store->document, store->first);
  docFreeParagraphChain(store->document, store->second);
  vmFree(store->layout);
  vmFree(store);
}

void txtFreeFrameStore(DOCUMENTSTR*, OBJECTSTR* frame) {
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  if (f->entry == 0) txtFreeStore(f->store);
  f->store = nullptr;
}
