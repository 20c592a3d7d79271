// The background size and position mode of a design view.
#include "windows/bgmode.h"

#include <algorithm>
#include <climits>

#include "canvas/paint.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/gdi.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "windows/designdefaults.h"
#include "windows/docwin.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/shellstate.h"
#include "windows/toolmode.h"

namespace {

constexpr uint32_t kMsgKey = 1125;
// Limits that winScaleBackground puts on a new scale. From 498, a wheel notch asks for 501 and
// gets 500.
constexpr int32_t kMinScale = 5, kMaxScale = 500;
constexpr int32_t kPlaceTiled = 2;
constexpr int32_t kKeyStep = 10;  // design units an arrow key moves the picture
constexpr int32_t kHandleBoxes = 12;
constexpr uint32_t kHintMs = 500;

// The drag in progress (one for the program: the mouse is captured).
struct BackgroundDrag {
  int32_t zone = 0;  // 0 none
  POINT start{};
  int32_t offset[2] = {0, 0};
  int32_t extent[2] = {0, 0};
  int32_t scale = 0;
};
// Filled on button down and read by the moves and by winScaleBackground. A zone other than 0 means
// a drag is running; button up sets it back to 0.
BackgroundDrag g_drag;

// The word is read as signed, since a captured mouse can be left of or above the window: 0xFFF6
// gives -10, not 65526.
int32_t X(LPARAM l) { return static_cast<int16_t>(LOWORD(l)); }
int32_t Y(LPARAM l) { return static_cast<int16_t>(HIWORD(l)); }

bool PointerLike(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

LAYOUTSETSTR* SetOf(VIEWSTR* v) { return v && v->document ? v->document->layoutSet : nullptr; }

// Null unless the view stands on an existing row, so a design of -1 gives null. A null view is
// fine as long as set comes from SetOf: set is then null, b is null, and the test stops before it
// reads v.
LABELDESIGNSTR* RowOf(VIEWSTR* v, LAYOUTSETSTR* set) {
  BLOCKSTR* b = set ? mfBlock(set, v->layout >= 0 ? v->layout : 0, v->block) : nullptr;
  if (!b || !b->rows || v->design < 0 || v->design >= b->designCount) return nullptr;
  return &b->rows[v->design];
}

// The row is tested before the view is read, so a null row from RowOf covers a null view as well.
LABELSIDESTR* SideOf(VIEWSTR* v, LABELDESIGNSTR* row) {
  if (!row || v->side < 0 || v->side > 1) return nullptr;
  return &row->sides[v->side];
}

int32_t Mode(const LABELSIDESTR* s) { return s->placement & MFPLACE_MODE; }

// Writes the field that winBackgroundScale reads: modes 0 and 3 keep their scale in zoom, the
// others in scale. The two must agree on the modes, or a drag would start from one field and
// change the other.
void SetScale(LABELSIDESTR* s, int32_t scale) {
  const int32_t mode = Mode(s);
  if (mode == 0 || mode == 3) s->zoom = scale;
  else s->scale = scale;
}

void Repaint(HWND window) {
  if (window) InvalidateRect(window, nullptr, 1);
}

// The view's context prepared for the page of the current side; null
// without one. Held by the caller until ReleaseContext.
HDC PageContext(VIEWSTR* v, LAYOUTSETSTR* set) {
  HDC dc = winGetViewDC(v);
  if (!dc) return nullptr;
  // A cell without a page gives a negative index; the context is then set up for the view's
  // current page.
  const int32_t page = stkDesignPageIndex(set, v->block, v->design, v->side ? 6 : 5, v->layout >= 0 ? v->layout : 0);
  viewSetupPageDC(nullptr, v, page >= 0 ? page : v->currentPage, dc);
  return dc;
}

// Right and bottom edges are outside: in a client area 200 wide, x = 199 is in and x = 200 is not.
bool InClient(HWND window, int32_t x, int32_t y) {
  RECT c{};
  if (!window || !GetClientRect(window, &c)) return false;
  return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

HCURSOR ZoneCursor(int32_t zone) {
  // Pan; the two diagonals, the vertical and the horizontal handles.
  uint32_t id = 0;
  switch (zone) {
    case 3: id = 2097; break;
    case 4: case 8: id = 2096; break;
    case 6: case 10: id = 2095; break;
    case 5: case 9: id = 2093; break;
    case 7: case 11: id = 2094; break;
    // Null for zone 0 and unknown zones; callers then leave the cursor as it is.
    default: return nullptr;
  }
  // The ids 2093 to 2097 map to entries 0 to 4, so an id added above has to stay in step with the
  // array.
  return winShell()->sizingCursors[id - 2093];
}

// Goes back to the kind of tool used before: the pointer if the earlier mode was one of
// PointerLike's, else the text tool.
void LeaveMode(VIEWSTR* v) {
  winSetToolMode(v, PointerLike(v->previousToolMode) ? WIN_TOOL_POINTER : WIN_TOOL_TEXT, 0);
}

void Changed(VIEWSTR* v) {
  if (v->document) v->document->modified = 1;
}

void Key(HWND window, VIEWSTR* v, int32_t key) {
  // Enter and Escape both end the mode, and with the pointer tool whatever came before, unlike
  // LeaveMode. Offsets already moved are kept.
  if (key == 13 || key == 27) {
    winSetToolMode(v, WIN_TOOL_POINTER, 0);
    return;
  }
  int32_t dx = 0, dy = 0;
  switch (key) {
    case 37: dx = -kKeyStep; break;
    case 38: dy = -kKeyStep; break;
    case 39: dx = kKeyStep; break;
    case 40: dy = kKeyStep; break;
    default: return;
  }
  LABELDESIGNSTR* row = RowOf(v, SetOf(v));
  LABELSIDESTR* side = SideOf(v, row);
  if (!side) return;
  // The sum is made in 64 bits and held to half the int32 range, so neither this step nor a later
  // small addition can overflow.
  side->offset[0] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{side->offset[0]} + dx, INT32_MIN / 2, INT32_MAX / 2));
  side->offset[1] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{side->offset[1]} + dy, INT32_MIN / 2, INT32_MAX / 2));
  Changed(v);
  winWrapTileOffset(row, v->side);
  Repaint(window);
}

}  // namespace

// Starts a drag by recording where the pointer, offsets and scale are now; the moves work from
// these values and not from the last move. A press outside the client area, possible while the
// mouse is captured, gives up the capture and leaves the mode instead.
void winBackgroundModeButtonDown(HWND window, VIEWSTR* v, int32_t x, int32_t y) {
  if (!v) return;
  if (!InClient(window, x, y)) {
    if (gxGetCapture() == window) gxReleaseCapture();
    LeaveMode(v);
    return;
  }
  LAYOUTSETSTR* set = SetOf(v);
  const LABELSIDESTR* side = SideOf(v, RowOf(v, set));
  if (!side) return;
  // A point on no handle counts as pan, so any press on the background starts a drag.
  g_drag.zone = winBackgroundHitZone(v, x, y);
  g_drag.start = POINT{x, y};
  g_drag.offset[0] = side->offset[0];
  g_drag.offset[1] = side->offset[1];
  g_drag.extent[0] = side->naturalWidth;
  g_drag.extent[1] = side->naturalHeight;
  g_drag.scale = winBackgroundScale(side);
  mfSetBackgroundDrag(1);
  mfSetBackgroundDraft(1);
  // A wheel turn may have left this timer running; it must not fire in the middle of the drag.
  KillTimer(window, WIN_TIMER_BACKGROUND_HINT);
}

void winBackgroundModeMouseMove(HWND window, VIEWSTR* v, int32_t x, int32_t y) {
  if (!v) return;
  LAYOUTSETSTR* set = SetOf(v);
  LABELDESIGNSTR* row = RowOf(v, set);
  LABELSIDESTR* side = SideOf(v, row);
  // The context is taken only when there is a side to work on, and every path after the null test
  // below runs on to the release at the end. A return added in between would have to release it
  // too.
  HDC dc = side ? PageContext(v, set) : nullptr;
  if (!dc) return;
  if (g_drag.zone == 0) {
    if (!InClient(window, x, y)) gxSetCursor(gxLoadCursor(nullptr, GX_IDC_ARROW));
    else if (HCURSOR c = ZoneCursor(winBackgroundHitZone(v, x, y))) gxSetCursor(c);
  } else if (g_drag.zone == WIN_BGZONE_PAN) {
    // The whole distance since the press is added to the offset held then. With a start offset of
    // 100 and moves that are 5 and then 12 units from the start, the offset is 105 and then 112,
    // so rounding does not add up.
    const int64_t dx = gxDdxToLdx(dc, x - g_drag.start.x), dy = gxDdyToLdy(dc, y - g_drag.start.y);
    side->offset[0] = static_cast<int32_t>(std::clamp<int64_t>(g_drag.offset[0] + dx, INT32_MIN / 2, INT32_MAX / 2));
    side->offset[1] = static_cast<int32_t>(std::clamp<int64_t>(g_drag.offset[1] + dy, INT32_MIN / 2, INT32_MAX / 2));
    Changed(v);
    winWrapTileOffset(row, v->side);
    Repaint(window);
    if (HCURSOR c = ZoneCursor(WIN_BGZONE_PAN)) gxSetCursor(c);
  } else {
    if (HCURSOR c = ZoneCursor(g_drag.zone)) gxSetCursor(c);
    // Step 0 tells winScaleBackground to take the scale from the drag in g_drag.
    winScaleBackground(set, window, v, row, x, y, 0);
  }
  winReleaseViewDC(v);
}

void winBackgroundModeWheel(HWND window, VIEWSTR* v, int32_t delta, int32_t screenX, int32_t screenY) {
  // Whole notches of 120 only: 240 gives 2 and so a step of 6, while a turn of less than 120 gives
  // 0 and is dropped.
  const int32_t notches = delta / 120;
  if (!v || notches == 0) return;
  LAYOUTSETSTR* set = SetOf(v);
  LABELDESIGNSTR* row = RowOf(v, set);
  if (!SideOf(v, row) || !PageContext(v, set)) return;
  mfSetBackgroundDraft(1);
  // The wheel's point is on the screen.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  winScaleBackground(set, window, v, row, screenX - origin.x, screenY - origin.y, 3 * notches);
  winReleaseViewDC(v);
  // Setting the same timer again restarts it, so during a run of turns it only fires 500 ms after
  // the last one.
  SetTimer(window, WIN_TIMER_BACKGROUND_HINT, kHintMs, nullptr);
}

int32_t winBackgroundScale(const LABELSIDESTR* side) {
  if (!side) return 0;
  const int32_t mode = Mode(side);
  return mode == 0 || mode == 3 ? side->zoom : side->scale;
}

int32_t winBackgroundDraft() { return mfBackgroundDraft(); }

// The timer is killed here because a window timer repeats until it is stopped.
void winEndBackgroundDraft(HWND window) {
  mfSetBackgroundDraft(0);
  Repaint(window);
  if (window) KillTimer(window, WIN_TIMER_BACKGROUND_HINT);
}

void winToggleBackgroundMode(HWND designView, VIEWSTR* view, LAYOUTSETSTR*) {
  if (!view) return;
  if (view->toolMode == WIN_TOOL_BACKGROUND) winSetToolMode(view, WIN_TOOL_POINTER, 0);
  else winSetToolMode(view, WIN_TOOL_BACKGROUND, 1);
  Repaint(designView);
  if (DOCWINSTR* r = designView ? winGetDocWin(designView) : nullptr) r->panelsStale = 1;
}

// Handle boxes are tried in their order and the first that holds the point wins; without a view, a
// board area or a hit the answer is pan.
int32_t winBackgroundHitZone(VIEWSTR* view, int32_t x, int32_t y) {
  RECT board{};
  if (!view || !mfBoardRect(view, &board, nullptr)) return WIN_BGZONE_PAN;
  RECT boxes[kHandleBoxes];
  int32_t codes[kHandleBoxes];
  const int32_t n = stkFrameHandleBoxes(board.right - board.left, board.bottom - board.top, boxes, codes, kHandleBoxes);
  for (int32_t i = 0; i < n && i < kHandleBoxes; ++i)
    if (x >= boxes[i].left && x < boxes[i].right && y >= boxes[i].top && y < boxes[i].bottom) return codes[i];
  return WIN_BGZONE_PAN;
}

// Brings a tiled picture's offset into 0 up to its natural extent, which shows the same tiling.
// With a width of 300, an offset of 650 becomes 50 and -50 becomes 250. Other modes are left
// alone, as their offset is a real position.
void winWrapTileOffset(LABELDESIGNSTR* row, int32_t sideIndex) {
  if (!row || sideIndex < 0 || sideIndex > 1) return;
  LABELSIDESTR& s = row->sides[sideIndex];
  if (Mode(&s) != kPlaceTiled) return;
  const int32_t extent[2] = {s.naturalWidth, s.naturalHeight};
  for (int32_t a = 0; a < 2; ++a) {
    // An unknown extent of 0 would divide by zero below; that axis keeps its offset.
    if (extent[a] <= 0) continue;
    // Whole extents at once: a large offset takes no long loop.
    int32_t o = s.offset[a] % extent[a];
    if (o < 0) o += extent[a];
    s.offset[a] = o;
  }
}

// Scales by step when it is not 0, else by the drag in g_drag, and returns 1 only when the scale
// changed. The caller must hold the view's prepared context, since points are converted through
// v->dc.
int32_t winScaleBackground(LAYOUTSETSTR* set, HWND window, VIEWSTR* v, LABELDESIGNSTR* row, int32_t x, int32_t y,
                           int32_t step) {
  LABELSIDESTR* side = v ? SideOf(v, row) : nullptr;
  if (!side || !v->dc) return 0;
  const int32_t old = winBackgroundScale(side);
  RECT label{};
  int32_t rotation = 0;
  if (!stkLabelRect(set, v->block, v->design, v->side ? 6 : 5, 0, &label, &rotation, v->layout >= 0 ? v->layout : 0))
    return 0;
  RECT board{};
  if (!mfBoardRect(v, &board, nullptr)) return 0;
  // At least 1, as both are divisors below.
  const int32_t W = std::max<int32_t>(1, board.right - board.left), H = std::max<int32_t>(1, board.bottom - board.top);
  const int32_t zone = g_drag.zone;
  int64_t scaled = old;
  if (step != 0) {
    scaled = int64_t{old} + step;
  } else {
    const int32_t s0 = g_drag.scale, x0 = g_drag.start.x, y0 = g_drag.start.y;
    const bool left = zone == 4 || zone == 10 || zone == 11, right = zone == 6 || zone == 7 || zone == 8;
    const bool top = zone == 4 || zone == 5 || zone == 6, bottom = zone == 8 || zone == 9 || zone == 10;
    // Pan and no drag touch no edge, so there is nothing to scale.
    if (!left && !right && !top && !bottom) return 0;
    // An axis the handle does not move keeps the smallest value and so never wins the maximum.
    // With s0 = 100, W = 400 and H = 200, a corner pulled out by 40 across and 10 down gives 110
    // and 105, and 110 is taken.
    int64_t horizontal = INT64_MIN, vertical = INT64_MIN;
    if (left || right) horizontal = gxSMulDiv(s0, W + (left ? x0 - x : x - x0), W);
    if (top || bottom) vertical = gxSMulDiv(s0, H + (top ? y0 - y : y - y0), H);
    scaled = std::max(horizontal, vertical);
  }
  const int32_t now = static_cast<int32_t>(std::clamp<int64_t>(scaled, kMinScale, kMaxScale));
  // At a limit, or for a movement too small to count, nothing is written and the document is not
  // marked modified.
  if (now == old) return 0;
  if (Mode(side) != kPlaceTiled) {
    // The offsets count from the board area's centre; the picture is
    // scaled about an anchor that keeps its place: the point under the
    // pointer for the wheel, the label edge opposite a dragged handle.
    POINT centre{board.left + W / 2, board.top + H / 2};
    gxDPtoLP(v->dc, &centre, 1);
    // A drag works from the scale and offsets at the press, matching how its scale was found; the
    // wheel works from the present ones, as each notch is a step of its own.
    const int32_t from = step != 0 ? old : g_drag.scale;
    const int32_t base[2] = {step != 0 ? side->offset[0] : g_drag.offset[0],
                             step != 0 ? side->offset[1] : g_drag.offset[1]};
    POINT anchor = centre;
    if (step != 0) {
      anchor = POINT{x, y};
      gxDPtoLP(v->dc, &anchor, 1);
    } else {
      // A handle in the middle of an edge sets only one coordinate; the other stays at the board
      // centre, so on that axis the picture grows about the centre.
      if (zone == 4 || zone == 10 || zone == 11) anchor.x = label.right;
      if (zone == 6 || zone == 7 || zone == 8) anchor.x = label.left;
      if (zone == 4 || zone == 5 || zone == 6) anchor.y = label.bottom;
      if (zone == 8 || zone == 9 || zone == 10) anchor.y = label.top;
    }
    // A start scale of 0 has no ratio; the offsets then stay and only the scale is set.
    if (from > 0) {
      const int64_t a[2] = {anchor.x, anchor.y}, c[2] = {centre.x, centre.y};
      for (int32_t i = 0; i < 2; ++i) {
        // The picture's point at the anchor stays there: its centre moves
        // away from the anchor by the ratio of the scales.
        const int64_t pictureCentre = c[i] + base[i];
        // With the centre at 0, the anchor at 100, an offset of 20 and a scale going from 100 to
        // 110, this is 100 + (20 - 100) * 110 / 100 = 12, the new offset. It multiplies before
        // dividing, in 64 bits, to keep precision without overflow.
        const int64_t moved = a[i] + (pictureCentre - a[i]) * now / from;
        side->offset[i] = static_cast<int32_t>(std::clamp<int64_t>(moved - c[i], INT32_MIN / 2, INT32_MAX / 2));
      }
    }
  }
  SetScale(side, now);
  side->placement = static_cast<uint16_t>(side->placement & ~MFPLACE_NATURAL);
  if (v->document) v->document->modified = 1;
  Repaint(window);
  return 1;
}

// Returns 1 for a message used up here and 0 for one the caller still has to handle, which is
// every message while another tool is active.
int32_t winBackgroundModeMessage(HWND window, VIEWSTR* view, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!view || view->toolMode != WIN_TOOL_BACKGROUND) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      winBackgroundModeButtonDown(window, view, X(lParam), Y(lParam));
      return 1;
    case WM_MOUSEMOVE:
      winBackgroundModeMouseMove(window, view, X(lParam), Y(lParam));
      return 1;
    case WM_LBUTTONUP:
      // The moves have already written offsets and scale, so ending the drag only clears its state
      // and repaints without the draft.
      g_drag.zone = 0;
      mfSetBackgroundDrag(0);
      mfSetBackgroundDraft(0);
      Repaint(window);
      return 1;
    case WM_MOUSEWHEEL:
      winBackgroundModeWheel(window, view, static_cast<int16_t>(HIWORD(wParam)), X(lParam), Y(lParam));
      return 1;
    case kMsgKey:
      Key(window, view, static_cast<int16_t>(HIWORD(lParam)));
      return 1;
    default:
      return 0;
  }
}

int32_t winApplyBackgroundFile(VIEWSTR* view, const char16_t* path, int32_t value) {
  (void)value;
  LAYOUTSETSTR* set = SetOf(view);
  if (!set || !path || !mfBlock(set, view->layout >= 0 ? view->layout : 0, view->block)) return 0;
  // The side keeps its placement, scales, library and offsets.
  LABELSIDESTR* side = SideOf(view, RowOf(view, set));
  if (!side) return 0;
  const uint16_t placement = side->placement;
  const int32_t scale = side->scale, zoom = side->zoom, library = side->library;
  const int32_t offset[2] = {side->offset[0], side->offset[1]};
  if (!mfSetBackground(view, set, view->side, path)) return 0;
  // The side is looked up again, so nothing depends on the old pointer outliving the call that set
  // the picture.
  if (LABELSIDESTR* now = SideOf(view, RowOf(view, set))) {
    // The natural bit comes from the new picture, all other placement bits from the values saved
    // before.
    now->placement = static_cast<uint16_t>((now->placement & MFPLACE_NATURAL) | (placement & ~MFPLACE_NATURAL));
    now->scale = scale;
    now->zoom = zoom;
    now->library = library;
    now->offset[0] = offset[0];
    now->offset[1] = offset[1];
  }
  mfClearDesignUndo(view->document);
  if (view->window) InvalidateRect(view->window, nullptr, 0);
  return 1;
}
