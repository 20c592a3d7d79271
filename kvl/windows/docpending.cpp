// Weak stand-ins for services whose owners have not landed (docpending.h).
#include "windows/docpending.h"

// No document is queued for deferred layout before the queue exists.
__attribute__((weak)) void txtDequeueDocument(DOCUMENTSTR*) {}
// The internal clipboard holds nothing of any document yet.
__attribute__((weak)) void txtDetachClipboard(DOCUMENTSTR*) {}
// No find-and-replace operation can be bound to a document yet.
__attribute__((weak)) void txtEndFindReplace(DOCUMENTSTR*) {}
// Until the text engine has selections, activating only makes the store
// the view's current store with nothing selected.
__attribute__((weak)) int32_t txtActivateStore(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!store || !view) return 0;
  view->editStore = store;
  view->selectionMode = 0;
  return 1;
}
// No undo step refers to a document yet.
__attribute__((weak)) void docClearUndoOfDocument(DOCUMENTSTR*) {}
// Picture records live in the document's pools; nothing else to release.
__attribute__((weak)) void winFreeDocPictures(DOCUMENTSTR*) {}
__attribute__((weak)) void viewUpdateScrollRanges(VIEWSTR*) {}
// The default field list comes with the merge source.
__attribute__((weak)) void mrgSetDefaultFieldList(DOCUMENTSTR*) {}
// No accelerators are installed in the frame yet.
__attribute__((weak)) void winReleaseDocAccel(DOCUMENTSTR*) {}
