/*
 * Answers drag-and-drop events on a design window and carries out its special paste. An event
 * enters through viewOleDropEvent, which holds the view's drawing context while DropEvent combines
 * two steps: trying the dragged file as a picture and moving an inverted mark under the pointer.
 * The verdict on the file is kept in g_dropCheck between events, and the mark's place in the
 * shared drag state, so that it can be erased later. The special paste runs apart from both.
 */
#include "windows/viewole.h"

#include "canvas/objtrack.h"
#include "canvas/oleobjects.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "edit/objclipboard.h"
#include "text/layout.h"
#include "windows/pagewin.h"
#include "windows/viewroute.h"

namespace {

constexpr int32_t kTrackDropMark = 19;
constexpr int32_t kFileListFormat = 15;
constexpr int32_t kDropBox = 1200;  // units right and down from the drop point
constexpr int32_t kDropMargin = 120;
// Sizes in pixels for each arm of the mark: a solid bar of 12, then dashes starting at 14, 18, 22
// and 26, so an arm ends at 28.
constexpr int32_t kMarkBar = 12, kMarkDash = 2, kMarkDashes = 4;

// The drop check of the drag in progress: its view and 0 not asked yet,
// -1 refused (or being asked), 1 the file is a picture that loads.
struct DropCheck {
  VIEWSTR* view = nullptr;
  int32_t answer = 0;
};
DropCheck g_dropCheck;

// The page under a point of the view's window and the point on it.
bool PagePoint(VIEWSTR* view, int32_t x, int32_t y, int32_t* page, int32_t* px, int32_t* py) {
  *page = txtPageFromViewY(view, y);
  *px = x;
  *py = y;
  // A negative page stops the test before the conversion, which turns px and py from window to
  // page coordinates in place.
  return *page >= 0 && winDeviceToLogical(view->document->mainText, view, *page, px, py);
}

// Loads the dragged file into a zeroed picture record; true when it loads.
bool LoadDropped(GXOLECONTAINER* container, GXPICSTR* picture) {
  *picture = GXPICSTR{};
  const char16_t* file = container ? gxOleDocGetDropData(container, kFileListFormat) : nullptr;
  if (!file || !file[0]) return false;
  gxSetPictureName(picture, file, 0, 0, 0);
  if (!picture->fileName[0]) return false;
  // Zero means the picture loaded, and the caller must then free it or hand it on. After a false
  // return the caller has nothing to free.
  if (gxLoadPicture(nullptr, picture) == 0) return true;
  gxFreePicture(picture);
  return false;
}

}  // namespace

int32_t viewOleDropHasPicture(VIEWSTR* view, GXOLECONTAINER* container) {
  if (!view) return 0;
  GXPICSTR picture;
  if (!LoadDropped(container, &picture)) return 0;
  gxFreePicture(&picture);
  return 1;
}

int32_t viewOleDropPicture(VIEWSTR* view, int32_t x, int32_t y, int32_t drop) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->oleContainer) return 0;
  if (!drop) {
    // A settled answer is reused for as long as the drag stays on this view, so repeated moves
    // don't load the file again.
    if (g_dropCheck.view == view && g_dropCheck.answer) return g_dropCheck.answer == 1 ? 1 : 0;
    // Stored before the load, so a call for the same view arriving meanwhile gets 0 instead of
    // starting a second load.
    g_dropCheck = DropCheck{view, -1};
    if (viewOleDropHasPicture(view, d->oleContainer)) g_dropCheck.answer = 1;
    return g_dropCheck.answer == 1 ? 1 : 0;
  }
  GXPICSTR picture;
  // The check freed its picture, so the drop loads the file again.
  if (!LoadDropped(d->oleContainer, &picture)) return 0;
  int32_t page = -1, px = 0, py = 0;
  if (!PagePoint(view, x, y, &page, &px, &py)) {
    gxFreePicture(&picture);
    return 0;
  }
  int32_t rect[4] = {px, py, px + kDropBox, py + kDropBox};
  PICTURESTR* made = objCreatePictureObject(d, view, &picture, rect, -1, kDropMargin,
                                            OBJ_PICFIT_NATURAL | OBJ_PICFIT_PROPORTIONS | OBJ_PICFIT_EMBED);
  // The picture record is freed here only while no object exists; from then on, a failure is
  // undone by freeing the object.
  if (!made) {
    gxFreePicture(&picture);
    return 0;
  }
  OBJECTSTR* objects[1] = {made};
  if (!txtLinkPastedObjects(d, view, page, objects, 1)) {
    objFree(d, made);
    return 0;
  }
  d->modified = 1;
  winToggleObjectSelect(view);
  return 1;
}

// Takes a point in page coordinates. Drawing inverts pixels, so a second call with the same point
// and unchanged view mapping erases the mark.
void viewDrawDropMark(VIEWSTR* view, HDC dc, int32_t page, int32_t x, int32_t y) {
  if (!view || !dc) return;
  POINT at{x, y};
  gxSaveDC(dc);
  const bool placed = viewSetupPageDC(nullptr, view, page, dc) != 0;
  if (placed) gxLPtoDP(dc, &at, 1);
  // The page mapping serves only to convert the point, and is undone before the early return too,
  // which keeps saves and restores paired.
  gxRestoreDC(dc, -1);
  if (!placed) return;
  // The mark is measured in pixels of the window.
  gxSaveDC(dc);
  gxSetMapMode(dc, GX_MM_TEXT);
  gxSetWindowOrg(dc, 0, 0, nullptr);
  gxSetViewportOrg(dc, 0, 0, nullptr);
  auto invert = [dc](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const RECT r{left, top, right, bottom};
    gxInvertRect(dc, &r);
  };
  invert(at.x, at.y, at.x + 1, at.y + kMarkBar);
  // Starts one pixel right of the corner, which the upright bar has already inverted; inverting it
  // twice would blank it.
  invert(at.x + 1, at.y, at.x + kMarkBar, at.y + 1);
  for (int32_t i = 0; i < kMarkDashes; ++i) {
    const int32_t from = kMarkBar + kMarkDash + i * 2 * kMarkDash;
    invert(at.x, at.y + from, at.x + 1, at.y + from + kMarkDash);
    invert(at.x + from, at.y, at.x + from + kMarkDash, at.y + 1);
  }
  gxRestoreDC(dc, -1);
}

void viewOleDragOver(VIEWSTR* view, int32_t x, int32_t y, int32_t accepted) {
  if (!view || !view->document) return;
  DRAGSTATESTR* g = viewDragState();
  const bool showing = g->trackingKind == kTrackDropMark && g->view == view;
  int32_t page = -1, px = 0, py = 0;
  const bool on = accepted && PagePoint(view, x, y, &page, &px, &py);
  // An unmoved mark is left alone, which avoids needless erasing and redrawing.
  if (showing && on && g->page == page && g->dragRect[0] == px && g->dragRect[1] == py) return;
  HDC dc = winGetViewDC(view);
  if (!dc) return;
  if (showing) {
    // Erases at the recorded place, not at the new point.
    viewDrawDropMark(view, dc, g->page, g->dragRect[0], g->dragRect[1]);
    g->trackingKind = 0;
  }
  if (on) {
    g->trackingKind = kTrackDropMark;
    g->view = view;
    g->page = page;
    g->dragRect[0] = px;
    g->dragRect[1] = py;
    g->dragRect[2] = px + kDropBox;
    g->dragRect[3] = py + kDropBox;
    viewDrawDropMark(view, dc, page, px, py);
  }
  winReleaseViewDC(view);
}

namespace {

int32_t DropEvent(VIEWSTR* view, int32_t event, int32_t x, int32_t y) {
  int32_t answer = 0;
  switch (event) {
    case 1:
      answer = viewOleDropPicture(view, x, y, 0);
      viewOleDragOver(view, x, y, answer);
      return answer;
    case 2:
      // The mark goes before the page changes: inverting it after a repaint would draw it instead.
      viewOleDragOver(view, x, y, 0);
      answer = viewOleDropPicture(view, x, y, 1);
      break;
    case 8:
      viewOleDragOver(view, x, y, 0);
      answer = 1;
      break;
    default:
      break;
  }
  // The drag is over: the next one asks afresh.
  g_dropCheck = DropCheck{};
  return answer;
}

}  // namespace

int32_t viewOleDropEvent(VIEWSTR* view, int32_t event, int32_t x, int32_t y) {
  // Every event runs with the view's drawing context held (the window's
  // points are placed on the page through it); without one nothing runs.
  if (!view || !winGetViewDC(view)) return 0;
  const int32_t answer = DropEvent(view, event, x, y);
  winReleaseViewDC(view);
  return answer;
}

int32_t viewPasteSpecial(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->oleContainer) return 0;
  uint32_t chosen = 0;
  GXOLEOBJECT* object = objOleFromClipboard(view, 1, &chosen);
  if (object) {
    if (!txtPasteOleObject(d, view, object)) return 0;
    d->modified = 1;
    return 1;
  }
  // Neither an object nor a chosen format leaves nothing to paste; a format alone means a picture.
  if (!chosen) return 0;
  return txtPastePictureFromClipboard(d, view, static_cast<int32_t>(chosen)) && txtGetPasteOrigin(d, view, -1) ? 1
                                                                                                                : 0;
}
