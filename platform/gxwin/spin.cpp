// The spin button "msctls_updown32" (see include/gxwin/spin.h): its range,
// position and buddy, its drawing and its operation by the mouse (with
// repeat while held) and the arrow keys.
#include "gxwin/spin.h"

#include <algorithm>
#include <new>
#include <string>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/keys.h"
#include "gxwin/scrollbar.h"
#include "gxwin/windialog.h"
#include "internal.h"

namespace {

// Implements the spin button as a window procedure over a Spin record kept in the window's data
// slot 0, created on WM_CREATE and deleted on WM_DESTROY. Mouse presses, timer ticks and arrow
// keys all end in Step, which takes up a number typed in the buddy, asks the parent, moves the
// position, updates the buddy's text and then reports the scroll. Messages that set the range or
// position bypass the parent and are clamped instead. Since the parent's handlers may destroy the
// window, code that runs after a message to it must not assume the record still exists.
constexpr char16_t kSpinClass[] = u"msctls_updown32";
constexpr uint32_t kKeyUp = 0x0101;
// The first delay and the later repeats share this id, so setting the second timer replaces the
// first.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr int32_t kSpinWidth = 16;  // the width it takes beside its buddy

struct Spin {
  // lower may be greater than upper. With lower 100 and upper 0, an up step has a delta of -1 and
  // so still moves towards upper; Low and High give the sorted bounds for comparisons.
  int32_t lower = 0, upper = 100, pos = 0;
  HWND buddy;
  int32_t held = 0;  // the arrow held by the mouse: +1 up, -1 down, 0 none
  // False until the first timer tick of a hold, which switches from the initial delay to the
  // repeat interval.
  bool repeating = false;
};

Spin* Of(HWND w) { return reinterpret_cast<Spin*>(gxGetWindowData(w, 0)); }
bool Horizontal(HWND w) { return (gxw::WindowStyle(w) & UDS_HORZ) != 0; }

int32_t Low(const Spin& s) { return std::min(s.lower, s.upper); }
int32_t High(const Spin& s) { return std::max(s.lower, s.upper); }
// std::clamp needs its bounds in order, which Low and High ensure even for a reversed range.
int32_t Clamp(const Spin& s, int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, Low(s), High(s))); }

// The number a buddy's text shows, when it shows one.
bool BuddyNumber(HWND buddy, int32_t* out) {
  if (!IsWindow(buddy)) return false;
  char16_t text[32] = {};
  const int32_t n = GetWindowText(buddy, text, 32);
  if (n <= 0) return false;
  int64_t v = 0;
  int32_t i = 0;
  bool negative = false;
  while (i < n && text[i] == u' ') ++i;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const int32_t digits = i;
  // The limit is tested after each digit, so v cannot overflow however many digits follow. The
  // largest magnitude accepted is 2147483647, with either sign.
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    if (v > 0x7FFFFFFF) return false;
  }
  while (i < n && text[i] == u' ') ++i;
  // The whole text must be one number: " -12 " gives -12, while "12a", "1,000" and a lone "-" are
  // refused and leave *out untouched.
  if (i != n || i == digits) return false;
  *out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

void ShowInBuddy(HWND w, const Spin& s) {
  if (!(gxw::WindowStyle(w) & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return;
  // to_string yields only ASCII digits and a minus sign, so widening char by char is enough.
  const std::string n = std::to_string(s.pos);
  const std::u16string text(n.begin(), n.end());
  SetWindowText(s.buddy, text.c_str());
}

// Places the spin button against its buddy's side, as tall as it, the
// buddy giving up the width.
void Align(HWND w, const Spin& s) {
  const uint32_t style = gxw::WindowStyle(w);
  if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !IsWindow(s.buddy) || GetParent(s.buddy) != GetParent(w)) return;
  RECT b{};
  GetWindowRect(s.buddy, &b);
  // The buddy keeps at least one pixel: a buddy 10 wide gives up 9, not 16. For a buddy from 10 to
  // 110 with right alignment, the buddy ends at 94 and the spin button takes 94 to 110.
  const int32_t width = std::min(kSpinWidth, std::max<int32_t>(b.right - b.left - 1, 0));
  if (style & UDS_ALIGNRIGHT) {
    MoveWindow(s.buddy, b.left, b.top, b.right - b.left - width, b.bottom - b.top, 1);
    MoveWindow(w, b.right - width, b.top, width, b.bottom - b.top, 1);
  } else {
    MoveWindow(s.buddy, b.left + width, b.top, b.right - b.left - width, b.bottom - b.top, 1);
    MoveWindow(w, b.left, b.top, width, b.bottom - b.top, 1);
  }
}

void Scroll(HWND w, const Spin& s, uint32_t code) {
  HWND parent = GetParent(w);
  if (!parent) return;
  // The message has room for just 16 bits of the position: -1 arrives as 65535, and 70000 as 4464.
  // A parent using a wider range has to ask with UDM_GETPOS32.
  const WPARAM pos = code == SB_THUMBPOSITION ? static_cast<uint16_t>(s.pos) : 0;
  SendMessage(parent, Horizontal(w) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, pos), static_cast<LPARAM>(w.id));
}

// One step up (+1) or down (-1), offered to the parent first.
void Step(HWND w, Spin& s, int32_t direction) {
  if (!IsWindowEnabled(w)) return;
  int32_t from = s.pos;
  // A number typed into the buddy since the last step becomes the starting point, provided it lies
  // in the range; otherwise the stored position stands.
  if ((gxw::WindowStyle(w) & UDS_SETBUDDYINT) && BuddyNumber(s.buddy, &from) && from >= Low(s) && from <= High(s))
    s.pos = from;
  // Up goes towards the upper end, whichever is the greater.
  const int32_t delta = s.upper >= s.lower ? direction : -direction;
  HWND parent = GetParent(w);
  if (parent) {
    NMUPDOWN n{};
    n.hdr.hwndFrom = w;
    n.hdr.idFrom = static_cast<uintptr_t>(gxGetWindowId(w));
    n.hdr.code = UDN_DELTAPOS;
    n.iPos = s.pos;
    n.iDelta = delta;
    // A nonzero answer from the parent refuses the step, leaving position and buddy text as they
    // are.
    if (SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(n.hdr.idFrom), reinterpret_cast<LPARAM>(&n))) return;
    // The parent may have destroyed the window while handling the notification; s was then deleted
    // with it and must not be touched.
    if (!IsWindow(w)) return;
  }
  // Computed in 64 bits, so a step past the int32_t limits is seen as out of range instead of
  // overflowing.
  const int64_t next = static_cast<int64_t>(s.pos) + delta;
  if (next < Low(s) || next > High(s)) {
    if (!(gxw::WindowStyle(w) & UDS_WRAP)) return;
    // Wrapping goes to the opposite end: in 0 to 100, a step up from 100 gives 0 and a step down
    // from 0 gives 100.
    s.pos = next < Low(s) ? High(s) : Low(s);
  } else {
    s.pos = static_cast<int32_t>(next);
  }
  ShowInBuddy(w, s);
  Scroll(w, s, SB_THUMBPOSITION);
}

// The arrow a point is on: +1 the upper (or right), -1 the lower (or left).
int32_t ArrowAt(HWND w, LPARAM point) {
  RECT r{};
  GetClientRect(w, &r);
  // The coordinates are signed, because with the mouse captured a point can lie left of or above
  // the window.
  const int32_t x = static_cast<int16_t>(LOWORD(point)), y = static_cast<int16_t>(HIWORD(point));
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return 0;
  // The split has to match the one in Paint, or a click near the middle would work the other
  // arrow. At a height of 21, rows 0 to 9 are up and 10 to 20 down.
  if (Horizontal(w)) return x >= (r.left + r.right) / 2 ? 1 : -1;
  return y < (r.top + r.bottom) / 2 ? 1 : -1;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

// An arrow head of three bars in the middle of a button, pointing `towards`
// (0 up, 1 down, 2 left, 3 right).
void ArrowHead(HDC dc, const RECT& b, int32_t towards, COLORREF ink) {
  const int32_t cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  // The bars are 1, 3 and 5 pixels long, growing away from the tip. Pointing up, they lie on rows
  // cy - 1, cy and cy + 1.
  for (int32_t k = 0; k < 3; ++k) {
    switch (towards) {
      case 0: Fill(dc, RECT{cx - k, cy - 1 + k, cx + k + 1, cy + k}, ink); break;
      case 1: Fill(dc, RECT{cx - k, cy + 1 - k, cx + k + 1, cy + 2 - k}, ink); break;
      case 2: Fill(dc, RECT{cx - 1 + k, cy - k, cx + k, cy + k + 1}, ink); break;
      default: Fill(dc, RECT{cx + 1 - k, cy - k, cx + 2 - k, cy + k + 1}, ink); break;
    }
  }
}

void Paint(HWND w, const Spin& s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  const bool enabled = IsWindowEnabled(w) != 0;
  const bool horizontal = Horizontal(w);
  RECT up = r, down = r;
  if (horizontal) {
    down.right = up.left = (r.left + r.right) / 2;
  } else {
    up.bottom = down.top = (r.top + r.bottom) / 2;
  }
  const uint32_t off = enabled ? 0u : uint32_t{GX_CTLS_DISABLED};
  gxDrawPushButton(dc, &up, u"", off | (s.held > 0 ? uint32_t{GX_CTLS_PRESSED} : 0u));
  gxDrawPushButton(dc, &down, u"", off | (s.held < 0 ? uint32_t{GX_CTLS_PRESSED} : 0u));
  const COLORREF ink = gxGetSysColor(enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT);
  ArrowHead(dc, up, horizontal ? 3 : 0, ink);
  ArrowHead(dc, down, horizontal ? 2 : 1, ink);
  EndPaint(w, &ps);
}

void Release(HWND w, Spin& s) {
  if (!s.held) return;
  // Cleared before the capture is let go, so that a WM_CAPTURECHANGED arriving from that call
  // returns at the test above and the parent gets one SB_ENDSCROLL for each hold.
  s.held = 0;
  s.repeating = false;
  KillTimer(w, kRepeatTimer);
  if (gxGetCapture() == w) gxReleaseCapture();
  InvalidateRect(w, nullptr, 0);
  Scroll(w, s, SB_ENDSCROLL);
}

LRESULT SpinProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Spin* s = Of(w);
  if (message == WM_CREATE) {
    auto* made = new (std::nothrow) Spin;
    // Returning -1 makes the creation of the window fail.
    if (!made) return -1;
    gxSetWindowData(w, 0, reinterpret_cast<intptr_t>(made));
    if (gxw::WindowStyle(w) & UDS_AUTOBUDDY) {
      // The sibling made just before it.
      int32_t n = 0;
      const HWND* siblings = gxGetChildren(GetParent(w), &n);
      // Stops at the window itself, so the last sibling listed before it is kept; if it comes
      // first, the buddy stays unset.
      for (int32_t i = 0; siblings && i < n; ++i)
        if (siblings[i] != w) made->buddy = siblings[i];
        else break;
      Align(w, *made);
    }
    return 0;
  }
  if (message == WM_DESTROY) {
    KillTimer(w, kRepeatTimer);
    // The slot is emptied before the record is deleted, so later messages find null and go to
    // DefWindowProc.
    gxSetWindowData(w, 0, 0);
    delete s;
    return 0;
  }
  if (!s) return DefWindowProc(w, message, wParam, lParam);
  switch (message) {
    case UDM_SETRANGE:
      // The low word is the upper end and the high word the lower, both signed: 0xFFFB000A sets
      // the range -5 to 10.
      s->upper = static_cast<int16_t>(LOWORD(lParam));
      s->lower = static_cast<int16_t>(HIWORD(lParam));
      s->pos = Clamp(*s, s->pos);
      return 0;
    case UDM_GETRANGE:
      return static_cast<LRESULT>(static_cast<uint16_t>(s->upper) | (static_cast<uint32_t>(static_cast<uint16_t>(s->lower)) << 16));
    case UDM_SETRANGE32:
      // Here the lower end comes first, in wParam, and both ends have full 32-bit width.
      s->lower = static_cast<int32_t>(wParam);
      s->upper = static_cast<int32_t>(lParam);
      s->pos = Clamp(*s, s->pos);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int32_t*>(wParam) = s->lower;
      if (lParam) *reinterpret_cast<int32_t*>(lParam) = s->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int32_t old = s->pos;
      // Values outside the range are clamped, not refused: 150 in 0 to 100 becomes 100. Unlike a
      // step, this sends the parent no notification or scroll message.
      s->pos = Clamp(*s, message == UDM_SETPOS ? static_cast<int16_t>(LOWORD(lParam)) : static_cast<int32_t>(lParam));
      ShowInBuddy(w, *s);
      return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      int32_t shown = 0;
      if ((gxw::WindowStyle(w) & UDS_SETBUDDYINT) && BuddyNumber(s->buddy, &shown) && shown >= Low(*s) &&
          shown <= High(*s))
        s->pos = shown;
      return s->pos;
    }
    case UDM_SETBUDDY: {
      const HWND old = s->buddy;
      s->buddy = HWND(static_cast<uint32_t>(wParam));
      Align(w, *s);
      ShowInBuddy(w, *s);
      return static_cast<LRESULT>(old.id);
    }
    case UDM_GETBUDDY:
      return static_cast<LRESULT>(s->buddy.id);
    case WM_PAINT:
      Paint(w, *s);
      return 0;
    case WM_ERASEBKGND:
      // Nothing to erase, since the two buttons drawn by Paint cover the client area.
      return 1;
    case WM_ENABLE:
      // A button disabled while held must end the hold, or its timer would keep running.
      if (!wParam) Release(w, *s);
      InvalidateRect(w, nullptr, 0);
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and has to step like any other.
    case WM_LBUTTONDBLCLK: {
      const int32_t arrow = ArrowAt(w, lParam);
      if (!arrow || !IsWindowEnabled(w)) return 0;
      s->held = arrow;
      gxSetCapture(w);
      InvalidateRect(w, nullptr, 0);
      // Capture and timer are set up before the step, because the step calls the parent, which may
      // disable or destroy the window. Either then stops a timer already running, and nothing here
      // uses s afterwards.
      SetTimer(w, kRepeatTimer, GX_SPIN_REPEAT_DELAY, nullptr);
      Step(w, *s, arrow);
      return 0;
    }
    case WM_TIMER:
      if (wParam != kRepeatTimer) return 0;
      if (!s->held) {
        KillTimer(w, kRepeatTimer);
        return 0;
      }
      if (!s->repeating) {
        s->repeating = true;
        SetTimer(w, kRepeatTimer, GX_SPIN_REPEAT_MS, nullptr);
      }
      // The arrow pressed first keeps repeating even when the pointer has left it.
      Step(w, *s, s->held);
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      Release(w, *s);
      return 0;
    case WM_KEYDOWN:
      if (wParam == GX_VK_UP || wParam == GX_VK_RIGHT) Step(w, *s, 1);
      else if (wParam == GX_VK_DOWN || wParam == GX_VK_LEFT) Step(w, *s, -1);
      else gxDialogKey(GetParent(w), message, wParam);
      return 0;
    case WM_SYSKEYDOWN:
      gxDialogKey(GetParent(w), message, wParam);
      return 0;
    case kKeyUp:
      if (wParam == GX_VK_UP || wParam == GX_VK_RIGHT || wParam == GX_VK_DOWN || wParam == GX_VK_LEFT)
        Scroll(w, *s, SB_ENDSCROLL);
      return 0;
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

BOOL gxRegisterSpinClass() {
  if (gxClassExists(kSpinClass)) return 1;
  GXWNDCLASS cls{};
  cls.style = 0x0008;
  cls.proc = SpinProc;
  // The one slot holds the pointer to the Spin record that Of reads.
  cls.windowSlots = 1;
  cls.instance = gxSysRes();
  cls.className = kSpinClass;
  // If registering fails because the class has come to exist since the first test, that still
  // counts as success.
  return gxRegisterClass(&cls) || gxClassExists(kSpinClass);
}
