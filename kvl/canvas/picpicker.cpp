// The picture transparent-colour picker (tool 21): over the current
// picture the picking cursor shows; a click on it takes the colour under
// the pointer as the picture's transparent colour.
#include "canvas/picpicker.h"

#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "text/layout.h"
#include "text/textedit.h"

namespace {

// Turns a click inside the current plain picture into that picture's transparent colour. Mouse
// moves go through objPickerCursor, which maps the device point to the page and tests it with
// objPointOnCurrentPicture; presses go to objPickTransparentColour with design coordinates and
// make the same test before anything is changed. The chosen colour is stored in the picture
// record, the document is marked modified and the view normally leaves the tool. Capture and
// tracking state are cleared however the press ends.
constexpr int32_t kOptionKeepTools = 0x8;

// A picture of its own: no merge field names its file.
bool PlainPicture(const OBJECTSTR* o) {
  // The type test must come first, since the cast to PICTURESTR holds for picture objects only.
  if (!o || o->type != OBJ_PICTURE) return false;
  const auto* p = static_cast<const PICTURESTR*>(o);
  return !p->mergeName || !p->mergeName[0];
}

bool ReturnsToPointer(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

}  // namespace

int32_t objPointOnCurrentPicture(VIEWSTR* view, int32_t x, int32_t y) {
  OBJECTSTR* o = view ? view->currentObject : nullptr;
  if (!o || !PlainPicture(o)) return 0;
  RECT r;
  objGetRect(o, &r, 1);
  // All four edges count as inside, so a point with x equal to r.right still hits.
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom ? 1 : 0;
}

int32_t objPickerCursor(VIEWSTR* view, int32_t x, int32_t y) {
  if (!view || !view->document) return 0;
  const int32_t page = txtPageFromViewY(view, y);
  int32_t lx = x, ly = y;
  // The mapping writes into lx and ly, so they start as copies of the device point. A page below 0
  // skips it and the point counts as off the picture.
  const bool mapped = page >= 0 && winDeviceToLogical(view->document->mainText, view, page, &lx, &ly);
  const bool on = mapped && objPointOnCurrentPicture(view, lx, ly);
  if (const GXCURSORSTR* cursor = winToolCursor(on ? 21 : 5)) gxSetCursor(cursor);
  return on ? 1 : 0;
}

int32_t objPickTransparentColour(VIEWSTR* view, int32_t x, int32_t y, int32_t page) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (d && objPointOnCurrentPicture(view, x, y)) {
    OBJECTSTR* hit = nullptr;
    OBJECTSTR* current = view->currentObject;
    // With at most one object selected, the current one is tried first, so an object overlapping
    // it does not take the click. Otherwise, or when it is missed, the page's hit test decides,
    // and that may find another picture.
    if (view->selectedCount <= 1 && current->page == page && objHitTest(d, view, current, x, y, 0)) hit = current;
    if (!hit) hit = objHitPage(d, view, page, x, y, 0, nullptr);
    if (hit && hit->type == OBJ_PICTURE) {
      auto* p = static_cast<PICTURESTR*>(hit);
      GXPICSTR* pic = p->picture;
      if (pic) {
        if (!PlainPicture(p)) {
          pic->colour2 = GXPIC_COLOUR_SET;  // black, as a merge picture's colour cannot be read
        } else {
          viewSelectObject(view, p, 0);
          RECT content;
          objGetRotationRect(p, &content);
          const int32_t colour = gxGetPictureColor(pic, &content, x, y);
          // -1 means no colour was read: the old colour and the transparent flag then stay as they
          // were.
          if (colour != -1) {
            pic->colour2 = static_cast<uint32_t>(colour) | GXPIC_COLOUR_SET;
            pic->flags |= GXPIC_TRANSPARENT;
          }
        }
        viewInvalidateObject(view, p);
        d->modified = 1;
        txtMarkObjectTextChanged(p);
      }
    }
    // Only a click that passed the current picture test gets here; one outside it leaves the tool
    // on.
    if (!(appOptionWord() & kOptionKeepTools))
      docSetViewTool(view, ReturnsToPointer(view->previousToolMode) ? 5 : 1);
  }
  if (view && view->window && gxGetCapture() == view->window) gxReleaseCapture();
  DRAGSTATESTR* g = viewDragState();
  if (view && g->view == view) g->trackingKind = TRACK_IDLE;
  return 0;
}

// The view's tool 21 hooks: a move chooses the cursor, a press picks.
int32_t txtTransparencyMouseMove(VIEWSTR* view, int32_t x, int32_t y, int32_t) { return objPickerCursor(view, x, y); }
int32_t txtTransparencyButtonDown(VIEWSTR* view, int32_t x, int32_t y, int32_t page) {
  return objPickTransparentColour(view, x, y, page);
}
