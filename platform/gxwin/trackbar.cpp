// The slider "msctls_trackbar32" and its themed twin "BCTrackBarClass":
// a range, a position within it, line and page steps, and the moves made
// by keys and the mouse told to the parent as scroll messages.
#include "gxwin/trackbar.h"

#include <algorithm>
#include <cstdlib>

#include "gxwin/controlpaint.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"

namespace {

// Runs a slider whose state sits in per-window data slots, so one window procedure serves both
// class names. TrackProc paints, hands other messages to TrackMessage and compares the slots
// before and after to decide whether to repaint. Keys, clicks and drags go through MoveTo, which
// clamps and stores the position and then tells the parent; a position or range set by message is
// stored without telling it. ThumbCentre serves both painting and hit testing, so the thumb is
// caught where it is drawn.
constexpr char16_t kTrackbarClass[] = u"msctls_trackbar32";
constexpr char16_t kThemedClass[] = u"BCTrackBarClass";
constexpr uint32_t kKeyUp = 0x0101;
// Indexes of the window data slots; kSlotCount sizes them at registration, so a new slot goes
// before it. kSlotVertical holds a style bit to test, not a flag, and a kSlotPage of 0 stands for
// an automatic page.
enum : int32_t { kSlotMin, kSlotMax, kSlotPos, kSlotLine, kSlotPage, kSlotDragging, kSlotVertical, kSlotCount };

intptr_t Get(HWND w, int32_t slot) { return gxGetWindowData(w, slot); }
void Set(HWND w, int32_t slot, intptr_t v) { gxSetWindowData(w, slot, v); }

// Takes 64-bit input so that a position plus a step cannot wrap before it is cut to the range.
// std::clamp needs a minimum no greater than the maximum, which SetRange keeps.
int32_t Clamp(HWND w, int64_t pos) {
  return static_cast<int32_t>(std::clamp<int64_t>(pos, Get(w, kSlotMin), Get(w, kSlotMax)));
}

// A page size set by message wins; otherwise it is a fifth of the range and at least 1, so 0 to
// 100 pages by 20 and 0 to 3 by 1.
int32_t PageSize(HWND w) {
  const intptr_t page = Get(w, kSlotPage);
  if (page > 0) return static_cast<int32_t>(page);
  return static_cast<int32_t>(std::max<intptr_t>(1, (Get(w, kSlotMax) - Get(w, kSlotMin)) / 5));
}

bool Vertical(HWND w) { return (gxGetWindowStyle(w) & static_cast<uint32_t>(Get(w, kSlotVertical))) != 0; }

// The channel's length along the slider and a point's place on it.
int32_t Span(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  const int32_t length = Vertical(w) ? r.bottom - r.top : r.right - r.left;
  // At least 1, because PositionAt divides by it even when the control is shorter than its two
  // insets.
  return std::max(1, length - 2 * GX_TRACKBAR_INSET);
}

int32_t Along(HWND w, LPARAM lParam) {
  // Both halves are sign-extended: with the mouse captured, a drag can pass the left or top edge
  // and give negative coordinates.
  const int32_t x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
  return Vertical(w) ? y : x;
}

int32_t PositionAt(HWND w, int32_t along) {
  const int64_t range = Get(w, kSlotMax) - Get(w, kSlotMin);
  const int64_t offset = std::clamp<int64_t>(along - GX_TRACKBAR_INSET, 0, Span(w));
  // Half the span is added before dividing, so the nearest position is taken: with range 0 to 10,
  // a span of 200 and an offset of 30 this is (300 + 100) / 200 = 2, where plain division gives 1.
  return Clamp(w, Get(w, kSlotMin) + (offset * range + Span(w) / 2) / Span(w));
}

int32_t ThumbCentre(HWND w) {
  const int64_t range = Get(w, kSlotMax) - Get(w, kSlotMin);
  // An empty range rests the thumb at the start and avoids the division by zero below.
  if (range <= 0) return GX_TRACKBAR_INSET;
  return GX_TRACKBAR_INSET + static_cast<int32_t>((Get(w, kSlotPos) - Get(w, kSlotMin)) * Span(w) / range);
}

void Notify(HWND w, uint32_t code) {
  HWND parent = GetParent(w);
  if (!parent) return;
  // The message has 16 bits for the position, so larger ones arrive cut; GX_TBM_GETPOS returns the
  // full value. Other codes carry 0.
  const uint32_t pos = code == GX_TB_THUMBTRACK || code == GX_TB_THUMBPOSITION
                           ? static_cast<uint32_t>(Get(w, kSlotPos)) & 0xFFFF
                           : 0;
  SendMessage(parent, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), static_cast<LPARAM>(w.id));
}

// The position is stored first, so a parent that asks for it in its handler gets the new one. The
// message goes out even when clamping left the position as it was, as with an arrow key at the end
// of the range.
void MoveTo(HWND w, int64_t pos, uint32_t code) {
  Set(w, kSlotPos, Clamp(w, pos));
  Notify(w, code);
}

LRESULT OnKey(HWND w, WPARAM key) {
  const int64_t pos = Get(w, kSlotPos), line = Get(w, kSlotLine), page = PageSize(w);
  switch (key) {
    case GX_VK_LEFT:
    case GX_VK_UP:
      MoveTo(w, pos - line, GX_TB_LINEUP);
      return 0;
    case GX_VK_RIGHT:
    case GX_VK_DOWN:
      MoveTo(w, pos + line, GX_TB_LINEDOWN);
      return 0;
    case GX_VK_PRIOR:
      MoveTo(w, pos - page, GX_TB_PAGEUP);
      return 0;
    case GX_VK_NEXT:
      MoveTo(w, pos + page, GX_TB_PAGEDOWN);
      return 0;
    case GX_VK_HOME:
      MoveTo(w, Get(w, kSlotMin), GX_TB_TOP);
      return 0;
    case GX_VK_END:
      MoveTo(w, Get(w, kSlotMax), GX_TB_BOTTOM);
      return 0;
    default:
      return 0;
  }
}

// The range messages all pass through here. A high below low is raised to low, and the position is
// pulled inside: 80 under a new range of 0 to 50 becomes 50.
void SetRange(HWND w, int64_t low, int64_t high) {
  Set(w, kSlotMin, static_cast<intptr_t>(low));
  Set(w, kSlotMax, static_cast<intptr_t>(std::max(low, high)));
  Set(w, kSlotPos, Clamp(w, Get(w, kSlotPos)));
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

// The button face; along the middle the channel, a sunken groove from one
// inset to the other; across it the thumb, a raised button face
// GX_TRACKBAR_THUMB pixels long centred on the position (held down while
// dragged); a focus rectangle a pixel inside the edge while focused.
void Paint(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  Fill(dc, r, gxGetSysColor(GX_COLOR_BTNFACE));
  const bool vertical = Vertical(w);
  const int32_t across = vertical ? r.right - r.left : r.bottom - r.top;
  const int32_t mid = across / 2, length = vertical ? r.bottom - r.top : r.right - r.left;
  auto place = [&](int32_t alongFrom, int32_t alongTo, int32_t acrossFrom, int32_t acrossTo) {
    return vertical ? RECT{acrossFrom, alongFrom, acrossTo, alongTo} : RECT{alongFrom, acrossFrom, alongTo, acrossTo};
  };
  const int32_t halfGroove = GX_TRACKBAR_CHANNEL / 2;
  const RECT groove = place(GX_TRACKBAR_INSET, length - GX_TRACKBAR_INSET, mid - halfGroove, mid + halfGroove);
  Fill(dc, groove, 0xFFFFFF);
  Fill(dc, RECT{groove.left, groove.top, groove.right - 1, groove.top + 1}, 0x808080);
  Fill(dc, RECT{groove.left, groove.top, groove.left + 1, groove.bottom - 1}, 0x808080);
  const int32_t centre = ThumbCentre(w), halfThumb = GX_TRACKBAR_THUMB / 2;
  const int32_t halfWide = std::max(1, std::min(across / 2 - 2, GX_TRACKBAR_THUMB_WIDTH / 2));
  const RECT thumb = place(centre - halfThumb, centre - halfThumb + GX_TRACKBAR_THUMB, mid - halfWide, mid + halfWide);
  uint32_t state = Get(w, kSlotDragging) ? uint32_t{GX_CTLS_PRESSED} : 0u;
  if (!IsWindowEnabled(w)) state |= GX_CTLS_DISABLED;
  gxDrawPushButton(dc, &thumb, u"", state);
  if (GetFocus() == w && r.right - r.left > 2 && r.bottom - r.top > 2) {
    const RECT focus{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    gxDrawFocusRect(dc, &focus);
  }
  EndPaint(w, &ps);
}

LRESULT TrackMessage(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam);

// Whatever moves the thumb or changes its range shows.
LRESULT TrackProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint(w);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  const intptr_t before[] = {Get(w, kSlotMin), Get(w, kSlotMax), Get(w, kSlotPos), Get(w, kSlotDragging)};
  const LRESULT r = TrackMessage(w, message, wParam, lParam);
  // The parent may have destroyed the control while handling a notification, so its slots are not
  // read again then.
  if (message == WM_CREATE || !IsWindow(w)) return r;
  const intptr_t after[] = {Get(w, kSlotMin), Get(w, kSlotMax), Get(w, kSlotPos), Get(w, kSlotDragging)};
  if (!std::equal(std::begin(before), std::end(before), std::begin(after)) || message == WM_SETFOCUS ||
      message == WM_KILLFOCUS || message == WM_ENABLE)
    InvalidateRect(w, nullptr, 0);
  return r;
}

LRESULT TrackMessage(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      char16_t name[32] = {};
      GetClassName(w, name, 32);
      // The themed class marks a vertical slider with its own bit.
      Set(w, kSlotVertical, std::u16string_view(name) == kThemedClass ? 0x0001 : 0x0002);
      Set(w, kSlotMin, 0);
      Set(w, kSlotMax, 100);
      Set(w, kSlotPos, 0);
      Set(w, kSlotLine, 1);
      Set(w, kSlotPage, 0);
      return 0;
    }
    case GX_TBM_GETPOS:
    case GX_TBM_POSITION:
      return Get(w, kSlotPos);
    case GX_TBM_GETRANGEMIN:
      return Get(w, kSlotMin);
    case GX_TBM_GETRANGEMAX:
      return Get(w, kSlotMax);
    case GX_TBM_SETPOS:
      Set(w, kSlotPos, Clamp(w, static_cast<int32_t>(lParam)));
      return 0;
    case GX_TBM_SETRANGE:
      // The low word is the minimum and the high word the maximum, both signed: 0x0064FFF6 sets
      // -10 to 100.
      SetRange(w, static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
      return 0;
    case GX_TBM_SETRANGEMIN: {
      const int64_t low = static_cast<int32_t>(lParam);
      // A minimum above the maximum takes the maximum along: 0 to 100 with a new minimum of 150
      // becomes 150 to 150.
      SetRange(w, low, std::max<int64_t>(low, Get(w, kSlotMax)));
      return 0;
    }
    case GX_TBM_SETRANGEMAX:
      SetRange(w, Get(w, kSlotMin), static_cast<int32_t>(lParam));
      return 0;
    case GX_TBM_SETPAGESIZE: {
      const LRESULT old = PageSize(w);
      Set(w, kSlotPage, static_cast<int32_t>(lParam) > 0 ? static_cast<int32_t>(lParam) : 0);
      return old;
    }
    case GX_TBM_GETPAGESIZE:
      return PageSize(w);
    case GX_TBM_SETLINESIZE: {
      const LRESULT old = Get(w, kSlotLine);
      if (static_cast<int32_t>(lParam) > 0) Set(w, kSlotLine, static_cast<int32_t>(lParam));
      return old;
    }
    case GX_TBM_GETLINESIZE:
      return Get(w, kSlotLine);
    case WM_KEYDOWN:
      return IsWindowEnabled(w) ? OnKey(w, wParam) : 0;
    case kKeyUp:
      if (IsWindowEnabled(w) && wParam >= GX_VK_PRIOR && wParam <= GX_VK_DOWN) Notify(w, GX_TB_ENDTRACK);
      return 0;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(w)) return 0;
      SetFocus(w);
      gxSetCapture(w);
      const int32_t along = Along(w, lParam);
      // A press on the thumb starts a drag without moving it or telling the parent; a press
      // elsewhere pages once towards the pointer. The capture set above brings later moves here
      // even from outside the control.
      if (std::abs(along - ThumbCentre(w)) <= GX_TRACKBAR_THUMB / 2) {
        Set(w, kSlotDragging, 1);
        return 0;
      }
      const int64_t pos = Get(w, kSlotPos);
      if (along < ThumbCentre(w)) MoveTo(w, pos - PageSize(w), GX_TB_PAGEUP);
      else MoveTo(w, pos + PageSize(w), GX_TB_PAGEDOWN);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (Get(w, kSlotDragging)) {
        const int32_t pos = PositionAt(w, Along(w, lParam));
        // Pixels that map to the same position send nothing.
        if (pos != Get(w, kSlotPos)) MoveTo(w, pos, GX_TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP:
      if (gxGetCapture() == w) gxReleaseCapture();
      if (Get(w, kSlotDragging)) {
        // A drag is finished even if the control was disabled meanwhile: the final position goes
        // out as GX_TB_THUMBPOSITION, and the end of tracking follows it.
        Set(w, kSlotDragging, 0);
        MoveTo(w, PositionAt(w, Along(w, lParam)), GX_TB_THUMBPOSITION);
      } else if (!IsWindowEnabled(w)) {
        return 0;
      }
      Notify(w, GX_TB_ENDTRACK);
      return 0;
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

BOOL gxRegisterTrackbarClasses() {
  for (const char16_t* name : {kTrackbarClass, kThemedClass}) {
    // Names already registered are passed over, so calling this again succeeds.
    if (gxClassExists(name)) continue;
    GXWNDCLASS cls{0, TrackProc, kSlotCount, gxSysRes(), name};
    if (!gxRegisterClass(&cls)) return 0;
  }
  return 1;
}
