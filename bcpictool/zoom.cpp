// The zoom pop-up "BCZoomWindowClass": a vertical slider over the zoom
// multiplier (1000 at the bottom for 1 time, 0 at the top for 10 times)
// whose moves go to the editor; it closes as soon as the focus leaves it.
// The editor's side: opening it over the zoom button, keeping its slider
// in step with the multiplier and turning the slider's place into a zoom.
#include <new>

#include "editor.h"
#include "gxwin/gdi.h"
#include "gxwin/trackbar.h"

namespace pictool {

namespace {

// Runs the zoom pop-up as a small window of its own, whose state hangs in its slot 0 from
// WM_CREATE to WM_DESTROY. The pop-up computes no zoom: it passes its slider's scroll messages to
// the target window, and the editor turns the position into multiplier_ and scale_. In the other
// direction, UpdateZoomPopup sends the slider a new position when the wheel changes the zoom. The
// editor must send message 1025 with its handle first, or the moves go nowhere.
constexpr const char16_t* kZoomClass = u"BCZoomWindowClass";
constexpr uint32_t kShowWindow = 0x0018, kSliderSetPos = 1029, kSliderSetRange = 1030, kSliderPos = 1412;
constexpr uint32_t kPopup = 0x80000000u, kDialogFrame = 0x00400000u;
constexpr UINT_PTR kFocusTimer = 1;

struct ZoomPopup {
  HWND window, target, slider;
};

ZoomPopup* PopupOf(HWND w) { return reinterpret_cast<ZoomPopup*>(gxGetWindowData(w, 0)); }

// Null counts as not a child, so losing the focus altogether closes the pop-up too.
bool OwnChild(HWND popup, HWND w) { return w && GetParent(w) == popup; }

LRESULT ZoomProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* z = new (std::nothrow) ZoomPopup{w, HWND(), HWND()};
    if (!z) return -1;
    gxSetWindowData(w, 0, reinterpret_cast<intptr_t>(z));
    RECT client{};
    GetClientRect(w, &client);
    const int32_t width = client.right - client.left, height = client.bottom - client.top;
    // Centres a slider 28 pixels wide with 4 pixels free above and below: a client width of 42
    // puts it from 7 to 35.
    const RECT r{(width - 28) / 2, 4, (width - 28) / 2 + 28, height - 4};
    z->slider = gxCreateWindow(u"BCTrackBarClass", u"", WS_CHILD | WS_VISIBLE | 1u, &r, w, kZoomSlider, HINSTANCE(),
                               nullptr);
    if (z->slider) {
      SendMessage(z->slider, kSliderSetRange, 0, MAKELPARAM(0, 1000));
      SendMessage(z->slider, kSliderSetPos, 1, 1000);
    }
    return 0;
  }
  ZoomPopup* z = PopupOf(w);
  if (!z) return DefWindowProc(w, message, wParam, lParam);
  switch (message) {
    case 1025:
      z->target = HWND(static_cast<uint32_t>(lParam));
      return 0;
    case 1026:
      if (z->slider) SendMessage(z->slider, kSliderSetPos, 1, lParam);
      return 0;
    case WM_VSCROLL:
      // Passed on unchanged, so lParam still names the slider and the editor can ask it for its
      // position.
      if (z->target) SendMessage(z->target, WM_VSCROLL, wParam, lParam);
      return 0;
    case kShowWindow:
      if (wParam && z->slider) SetFocus(z->slider);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      if (HDC dc = BeginPaint(w, &ps)) {
        RECT client{};
        GetClientRect(w, &client);
        gxFillRect(dc, &client, gxGetStockBrush(9));
        EndPaint(w, &ps);
      }
      return 0;
    }
    case 1141: {
      const auto* request = reinterpret_cast<const HDC*>(lParam);
      RECT client{};
      GetClientRect(w, &client);
      if (request && *request) gxFillRect(*request, &client, gxGetStockBrush(9));
      return 0;
    }
    // Once the slider has the focus, the pop-up gets no further WM_KILLFOCUS of its own, hence the
    // check of the focus every 100 milliseconds.
    case WM_KILLFOCUS:
      // Focus given to the slider keeps the pop-up, watched by a timer;
      // anywhere else closes it.
      if (OwnChild(w, HWND(static_cast<uint32_t>(wParam)))) SetTimer(w, kFocusTimer, 100, nullptr);
      else DestroyWindow(w);
      return 0;
    case WM_TIMER: {
      const HWND focus = GetFocus();
      if (focus != w && !OwnChild(w, focus)) {
        KillTimer(w, kFocusTimer);
        DestroyWindow(w);
      }
      return 0;
    }
    case WM_CLOSE:
      // This way of closing alone tells the target, with code 1; a loss of focus destroys the
      // window without a word.
      if (z->target)
        SendMessage(z->target, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(gxGetWindowId(w)), 1),
                    static_cast<LPARAM>(w.id));
      DestroyWindow(w);
      return 0;
    case WM_DESTROY:
      // The slot is emptied before the delete, so later messages fall through to DefWindowProc.
      gxSetWindowData(w, 0, 0);
      delete z;
      return 0;
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

// Position 0 gives 10, 500 gives 5.5 and 1000 gives 1.
double ZoomOfSlider(int32_t position) { return (1000 - position) * 9 / 1000.0 + 1; }

// The inverse, cut to a whole number: 5.5 gives 1000 - 4500 / 9 = 500. Multipliers from 1 to 10
// stay within the slider's range.
int32_t SliderOfZoom(double multiplier) { return static_cast<int32_t>(1000 - (multiplier * 1000 - 1000) / 9); }

BOOL RegisterZoomPopup(HINSTANCE instance) {
  gxRegisterTrackbarClasses();
  if (gxClassExists(kZoomClass)) return 1;
  GXWNDCLASS c{};
  c.style = 0x0008;
  c.proc = ZoomProc;
  c.windowSlots = 1;
  c.instance = instance;
  c.className = kZoomClass;
  return gxRegisterClass(&c);
}

void bcPictureEditor::OpenZoomPopup() {
  HWND button = bcBasicDialog::FindControl(window_, 4);
  if (!button) return;
  RECT b{};
  GetWindowRect(button, &b);
  // Centred over the button with its bottom on the button's top edge: a button from 100 to 140
  // with top 500 gives 99 to 141 and 280 to 500.
  const int32_t x = (b.left + b.right) / 2 - 21, y = b.top - 220;
  const RECT r{x, y, x + 42, y + 220};
  zoom_ = gxCreateWindow(kZoomClass, u"", kPopup | WS_VISIBLE | kDialogFrame, &r, window_, kZoomSlider, HINSTANCE(),
                         nullptr);
  if (!zoom_) return;
  SendMessage(zoom_, 1025, 0, static_cast<LPARAM>(window_.id));
  // Shown: the pop-up takes the focus and hands it to its slider.
  SetFocus(zoom_);
  SendMessage(zoom_, kShowWindow, 1, 0);
  UpdateZoomPopup();
}

int32_t bcPictureEditor::OnZoomPopupClosed() {
  zoom_ = HWND();
  return 1;
}

void bcPictureEditor::OnMouseWheel(int32_t delta) {
  if (loading_ || mode_ == kModePanel || mode_ == kModeCrop) return;
  // The zoom is centred on the mouse, measured from the corner of the picture area.
  const int32_t px = mouse_.x - pictureArea_.left, py = mouse_.y - pictureArea_.top;
  if (delta > 0) ZoomInAt(px, py);
  else if (delta < 0) ZoomOutAt(px, py);
  UpdateZoomPopup();
}

void bcPictureEditor::UpdateZoomPopup() {
  // The pop-up may have destroyed itself unannounced, so a dead handle is dropped before use.
  if (zoom_ && !IsWindow(zoom_)) zoom_ = HWND();
  if (zoom_) SendMessage(zoom_, 1026, 0, SliderOfZoom(multiplier_));
}

void bcPictureEditor::ZoomFromSlider(HWND slider, int32_t code) {
  if (code != GX_TB_THUMBPOSITION && code != GX_TB_THUMBTRACK && code != GX_TB_ENDTRACK) return;
  multiplier_ = ZoomOfSlider(static_cast<int32_t>(SendMessage(slider, kSliderPos, 0, 0)));
  // The multiplier counts from the fitted size: with fitScale_ 0.2, a multiplier of 5 gives scale
  // 1.
  scale_ = multiplier_ * fitScale_;
  ComputeView();
  InvalidatePicture();
}

}  // namespace pictool
