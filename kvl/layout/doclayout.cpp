// The layout of a whole document for one purpose (doclayout.h).
#include "layout/doclayout.h"

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"
#include "text/tablelayout.h"

namespace {

// The most objects one page list is walked through: a damaged list that
// loops ends there.
constexpr int32_t kPageGuard = 100000;
constexpr int32_t kPlaceGuard = 0x100000;

// A frame's own text (not the main flow's), laid out completely and aligned.
TEXTSTORESTR* FrameText(DOCUMENTSTR* d, OBJECTSTR* o) {
  if (o->type != OBJ_TEXTFRAME) return nullptr;
  TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
  return s && s != d->mainText ? s : nullptr;
}

bool LayOutFrameText(TEXTSTORESTR* s) {
  const bool ok = txtFormatStoreFully(s, nullptr, 1);
  txtAlignAllLines(s);
  return ok;
}

// An opened document's objects as the designer's edits leave them: a
// frame's text area is placed in the frame (its layout entry follows the
// frame's place, size and margins, whatever the file kept), a table is
// laid out row by row, and the text of each is laid out from the top.
// Group members are placed inside their group. Without this the entries
// stand where the writer of the file left them until the object is next
// edited, and a move and its undo would not come back to the bytes loaded.
void PlaceObjects(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* first, int32_t depth) {
  int32_t guard = 0;
  for (OBJECTSTR* o = first; o && guard < kPlaceGuard; o = o->next, ++guard) {
    if (o->flags & OF_INLINE) continue;
    if (o->type == OBJ_GROUP) {
      if (depth < OBJ_MAX_NESTING) PlaceObjects(d, view, static_cast<GROUPSTR*>(o)->firstMember, depth + 1);
      continue;
    }
    if (o->type != OBJ_TEXTFRAME && o->type != OBJ_TABLE) continue;
    objRelayout(d, o, -1, 1, 0, 0, 0);
    txtReformatObject(view, o, 3);
    // A table's rows follow its cells' laid-out heights.
    if (o->type == OBJ_TABLE) objRelayout(d, o, -1, 1, 0, 0, 0);
  }
}

int32_t LayOutForOpen(DOCUMENTSTR* d, VIEWSTR* view) {
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p) PlaceObjects(d, view, d->pages[p].firstObject, 0);
  return 1;
}

int32_t LayOutForPrint(DOCUMENTSTR* d) {
  int32_t ok = 1;
  for (int32_t page = 0; d->pages && page < d->pageCount; ++page) {
    int32_t guard = 0;
    for (OBJECTSTR* o = d->pages[page].firstObject; o && guard < kPageGuard; o = o->next, ++guard)
      if (TEXTSTORESTR* s = FrameText(d, o); s && !LayOutFrameText(s)) ok = 0;
  }
  return ok;
}

int32_t LayOutForRender(DOCUMENTSTR* d) {
  int32_t ok = 1;
  // A label document's pages are its designs' pages, kept whatever its
  // (empty) main flow needs: only the objects are laid out.
  if (d->mainText && d->documentKind != DOCKIND_LABEL && !LayOutFrameText(d->mainText)) ok = 0;
  for (int32_t page = 0; d->pages && page < d->pageCount; ++page) {
    int32_t guard = 0;
    for (OBJECTSTR* o = d->pages[page].firstObject; o && guard < kPageGuard; o = o->next, ++guard) {
      if (o->type == OBJ_TABLE) {
        // A table read from a file is placed by table layout, with its
        // cells' text laid out and the rows following it.
        txtRelayoutTable(d, o, page);
        if (!txtReformatObject(nullptr, o, 1)) ok = 0;
        txtRelayoutTable(d, o, page);
        continue;
      }
      if (TEXTSTORESTR* s = FrameText(d, o); s && !LayOutFrameText(s)) ok = 0;
    }
  }
  return ok;
}

int32_t LayOutForExport(DOCUMENTSTR* d, VIEWSTR* view, const LAYCELLSTR* c) {
  if (!c || !c->set) return 0;
  const int32_t page = stkDesignPageIndex(c->set, c->block, c->design, c->side ? 6 : 5, c->layout);
  if (d->pages && page >= 0 && page < d->pageCount) {
    int32_t guard = 0;
    for (OBJECTSTR* o = d->pages[page].firstObject; o && guard < kPlaceGuard; o = o->next, ++guard)
      if (o->layout == c->layout && o->block == c->block && o->design == c->design && !txtReformatObject(view, o, 1))
        return 0;
  }
  if (!d->mainText) return 0;
  txtInvalidateFrom(d->mainText, nullptr, 1);
  return txtFormatStore(d->mainText, view) ? 1 : 0;
}

}  // namespace

int32_t layLayOutDocument(DOCUMENTSTR* d, VIEWSTR* view, LAYPURPOSE purpose, uint32_t flags, const LAYCELLSTR* cell) {
  if (!d) return 0;
  switch (purpose) {
    case LAY_OPEN: return LayOutForOpen(d, view);
    case LAY_PRINT: return LayOutForPrint(d);
    case LAY_RENDER: return LayOutForRender(d);
    case LAY_THUMBNAIL:
      if (flags & LAYF_ALL_TEXT) return txtReformatDocument(d, view) ? 1 : 0;
      txtFlushReformatQueue(d, view);
      return 1;
    case LAY_EXPORT: return LayOutForExport(d, view, cell);
    case LAY_BOARD: return txtReformatDocument(d, view) ? 1 : 0;
  }
  return 0;
}
