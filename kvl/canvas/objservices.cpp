// Least behaviour of the services declared in objservices.h until their
// owners land: failures answer 0 or null, notifications do nothing.
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/optionword.h"
#include "canvas/picturecreate.h"

#include <string>

#include "doc/fieldservices.h"
#include "doc/services.h"
#include "canvas/objselect.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"

// The view a document's objects are laid out and selected for: the head of
// its view list (the view made last), null while it has none.
VIEWSTR* winDocumentView(DOCUMENTSTR* document) { return document ? document->firstView : nullptr; }

void viewSelectOutermostGroup(VIEWSTR* view) {
  if (!view || !view->currentObject) return;
  OBJECTSTR* o = view->currentObject;
  // A member's previous link leads to the member before it and, from the
  // first member, to its group.
  for (int32_t depth = 0; o && (o->flags & OF_GROUP_MEMBER) && o->previous && depth < 4096; ++depth)
    o = o->previous;
  if (!o || o == view->currentObject) return;
  viewSelectObject(view, nullptr, 0);
  viewSelectObject(view, o, 0);
}

int32_t dlgPictureProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* picture) {
  return objPictureDialogs.properties ? objPictureDialogs.properties(document, view, picture) : 0;
}
// The field chooser of the dialogs, through their hook.
int32_t dlgChooseFieldCode(HWND owner, DOCUMENTSTR* document, int32_t pageMask, GXCHAR* code, int32_t size) {
  if (dlgFieldHooks.chooseFieldCode) return dlgFieldHooks.chooseFieldCode(owner, document, pageMask, code, size);
  if (code && size > 0) code[0] = 0;
  return 0;
}

// Around an edit of a generated object the adaptive designs note what the
// object was and mark its design row when the edit changed it.
void mfUndoSnapshotBefore(VIEWSTR* view, OBJECTSTR* object) {
  if (docServices.noteObjectEditBefore) docServices.noteObjectEditBefore(view, object);
}
void mfUndoSnapshotAfter(VIEWSTR* view, OBJECTSTR* object) {
  if (docServices.noteObjectEditAfter) docServices.noteObjectEditAfter(view, object);
}

const char16_t* appPictureFolder() {
  // The setting's default: "Graphics" below the program folder.
  static const std::u16string fallback = [] {
    std::u16string f = gxProgPath() ? gxProgPath() : u"";
    if (!f.empty() && f.back() != u'/') f += u'/';
    return f + u"Graphics/";
  }();
  const char16_t* set = appPictureFolderHook ? appPictureFolderHook() : nullptr;
  if (!set || !set[0]) return fallback.c_str();
  // A folder ends with its separator, as the relative paths are made
  // below it.
  thread_local std::u16string folder;
  folder = set;
  if (folder.back() != u'/') folder += u'/';
  return folder.c_str();
}
int32_t appOptionWord() { return appOptionWordHook ? appOptionWordHook() : 0; }
int32_t dlgMissingPicture(HWND frame, DOCUMENTSTR* document, GXPICSTR* picture) {
  return objPictureDialogs.missing ? objPictureDialogs.missing(frame, document, picture) : 0;
}

