// New text frames (see frameinsert.h).
#include "canvas/frameinsert.h"

#include <algorithm>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "text/framefit.h"
#include "text/layout.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

// A pair of 16-bit values packed low first (the document keeps its
// default margins and text margins that way: left and top, right and
// bottom).
int16_t Low(int32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
int16_t High(int32_t packed) { return static_cast<int16_t>((static_cast<uint32_t>(packed) >> 16) & 0xFFFF); }

}  // namespace

TEXTFRAMESTR* txtCreateFrameOnPage(DOCUMENTSTR* d, VIEWSTR* view, const RECT* rect, const int16_t* insets,
                                   int32_t page, uint32_t objectFlags, int32_t masterSide, int32_t paraFormat) {
  (void)masterSide;  // master-page lists are per page format here, not per side
  if (!d || !rect) return nullptr;
  // Margins left, top, right, bottom from the document's defaults.
  const int16_t margins[4] = {Low(d->frameMargins[0]), High(d->frameMargins[0]), Low(d->frameMargins[1]),
                             High(d->frameMargins[1])};
  const uint16_t fitting = d->frameWords[0];
  TEXTFRAMESTR* f =
      txtCreateFrameObject(d, view, rect, insets, margins, page < 0 ? 0 : page, objectFlags, fitting, paraFormat);
  if (!f) return nullptr;
  if (page >= 0) {
    if (!objLinkToPage(d, f, nullptr, page, (objectFlags & OF_MASTER) ? 1 : 0)) {
      objFree(d, f);
      return nullptr;
    }
  } else {
    f->page = -1;
  }
  d->modified = 1;
  return f;
}

int32_t txtInsertTextFrame(DOCUMENTSTR* d, VIEWSTR* view, const RECT* rect, int32_t page, uint32_t objectFlags,
                           int32_t enter, int32_t masterSide, int32_t paraFormat, const GXCHAR* text, uint32_t length,
                           TEXTFRAMESTR** out) {
  if (out) *out = nullptr;
  if (!d || !view || !rect) return 0;
  view->selectionMode = 0;
  const int16_t insets[4] = {Low(d->frameInsets[0]), High(d->frameInsets[0]), Low(d->frameInsets[1]),
                             High(d->frameInsets[1])};
  TEXTFRAMESTR* f = txtCreateFrameOnPage(d, view, rect, insets, page, objectFlags, masterSide, paraFormat);
  if (!f) return 0;
  TEXTSTORESTR* s = f->store;
  // A text that does not fit the paragraph leaves the frame empty.
  if (text && length && s && s->first && docSetParaLength(s->first, length)) {
    std::copy(text, text + length, s->first->text);
    TEXTPOSSTR top{};
    top.paragraph = s->first;
    txtInvalidateFrom(s, &top, 1);
    txtFormatStore(s, view);
    txtFrameLayoutDone(s, view);
  }
  if (enter) {
    // All of a given text is selected, as Tab into a frame does; an empty
    // frame gets the caret at its start.
    txtFrameEnterText(view, f, text && length ? TXTDIR_NEXT : TXTDIR_NONE);
    view->toolMode = 1;
    viewSelectObject(view, nullptr, 0);
    viewSelectObject(view, f, 0);
    viewInvalidateObject(view, f);
    // Without its undo step the frame stays: it was drawn, and undo then
    // offers the step before it.
    docUndoSelectionEx(view, TXT_UNDO_NEW_OBJECT, 0, 0);
  }
  txtMarkObjectTextChanged(f);
  objReflowAround(d, f);
  if (out) *out = f;
  return 1;
}

int32_t objNewTextFrame(DOCUMENTSTR* d, VIEWSTR* view, const RECT* rect, int32_t page, uint32_t objectFlags,
                        int32_t drawAndSelect, int32_t masterSide, int32_t paraFormat, const GXCHAR* text,
                        TEXTFRAMESTR** out) {
  uint32_t length = 0;
  while (text && text[length] && length < 0x7FFF) ++length;
  return txtInsertTextFrame(d, view, rect, page, objectFlags, drawAndSelect, masterSide, paraFormat,
                            length ? text : nullptr, length, out);
}

int32_t txtFrameToolDrag(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view) return 0;
  const DRAGSTATESTR* g = viewDragState();
  const RECT rect{g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
  if (int64_t{rect.right} - rect.left <= 1 || int64_t{rect.bottom} - rect.top <= 1) return 0;
  return txtInsertTextFrame(d, view, &rect, g->page, 0, 1, 0, d->frameWords[7], nullptr, 0, nullptr);
}
