// The seam between the window library's core (windows, messages, timers,
// painting, controls) and what shows its windows: headless (nothing is
// shown; the core keeps everything in memory, as tests and command-line
// runs need) or a desktop (native top-level windows on a display, input
// from it). The core never asks which driver runs, only what the driver
// reports: whether a display exists, the screen, the desktop's double-click
// and caret-blink settings.
#pragma once

#include <cstdint>
#include <string_view>

#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

struct GXCURSORSTR;

namespace gxw {

// The modifier keys an input message of the desktop is read with: the
// driver posts this to the message's window just before the message, and
// the core sets the key state (gxGetKeyState) from it as it delivers it, so
// a message sees the keys as they were when its event came, however many
// events came in since. No window procedure sees it.
constexpr uint32_t kMsgInputState = 0x7FF1;
constexpr WPARAM kInputShift = 1, kInputControl = 2, kInputAlt = 4;

struct ScreenInfo {
  int32_t width = 1280, height = 1024;  // pixels
  int32_t dpi = GX_SCREEN_DPI;
  int32_t scale = 1;  // device pixels per window pixel
};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual bool HasDisplay() const { return false; }

  // Native top-levels (windows without a parent). The window is told once
  // it exists, each time it is shown, hidden, moved, sized, retitled,
  // enabled or raised, and when it goes. rect is the window's rectangle in
  // screen coordinates (its client area: the desktop draws the frame).
  virtual void TopLevelCreated(HWND /*window*/) {}
  virtual void TopLevelDestroyed(HWND /*window*/) {}
  virtual void TopLevelShown(HWND /*window*/, int32_t /*command*/) {}
  virtual void TopLevelPlaced(HWND /*window*/, const RECT& /*rect*/) {}
  virtual void TopLevelTitle(HWND /*window*/, std::u16string_view /*title*/) {}
  virtual void TopLevelEnabled(HWND /*window*/, bool /*enabled*/) {}
  virtual void TopLevelRaised(HWND /*window*/) {}

  // Painting. A part of a top-level (its client coordinates) is damaged:
  // it is painted into the backing surface when the queue is empty, then
  // presented. The backing surface's context (null headless: windows then
  // draw nowhere unless a test gives a target).
  virtual void Damaged(HWND /*top*/, const RECT& /*part*/) {}
  virtual HDC Backing(HWND /*top*/) { return nullptr; }
  // Shows what was drawn into a part of the backing surface outside the
  // paint pass (a window context handed back).
  virtual void Present(HWND /*top*/, const RECT& /*part*/) {}
  // Moves a part of the backing surface by dx, dy (a scroll).
  virtual void MovePixels(HWND /*top*/, const RECT& /*part*/, int32_t /*dx*/, int32_t /*dy*/) {}

  // Pointer and keyboard.
  virtual void CursorChanged(const GXCURSORSTR* /*cursor*/, bool /*waiting*/) {}
  virtual void CaptureChanged(HWND /*window*/) {}
  virtual void ImeSpot(HWND /*window*/, int32_t /*x*/, int32_t /*y*/, int32_t /*height*/) {}

  // What the desktop reports.
  virtual ScreenInfo Screen() const { return ScreenInfo{}; }
  virtual uint32_t DoubleClickTime() const { return 500; }
  virtual int32_t DoubleClickDistance() const { return 4; }
  virtual uint32_t CaretBlinkTime() const { return 600; }
};

// The driver in use: the headless one unless a desktop driver started.
GXAPI Driver& CurrentDriver();
// Puts a driver of a test's own under the core (null: headless again); the
// core then damages and paints as on a display when the driver says it has
// one. The caller keeps it.
GXAPI void UseDriverForTests(Driver* driver);
// Whether the desktop driver runs (a shorthand of CurrentDriver().HasDisplay()).
bool OnDisplay();

// Chooses the driver at a program's start: the desktop when a display is
// named (DISPLAY or WAYLAND_DISPLAY) and neither GX_HEADLESS=1 nor
// gxUseHeadless asked for headless, and the display opens; headless
// otherwise. Starts it for the calling thread (the loop then waits on the
// display too). False when a display was named but could not be opened
// (said on standard error): the program then runs headless. Exported for
// the benchmarks, which put windows of their own on a display.
GXAPI bool StartDriver();
// Ends the desktop driver (its windows are gone by then).
GXAPI void StopDriver();

// The core's side, for the desktop driver.
// Paints the damaged part of a top-level into its backing surface (the
// parts given, in its client coordinates) as the headless paint would
// paint the whole tree there.
GXAPI void PaintTopLevel(HWND top, HDC backing, const RECT* parts, int32_t count);
// The top-level a window belongs to and the window's offset in it.
GXAPI HWND TopLevelOf(HWND window, POINT* offset);
// The shown window of a top-level's tree under a point of its client area
// (the deepest child, the last painted first); the point in its client
// coordinates.
GXAPI HWND WindowAt(HWND top, POINT at, POINT* local);


}  // namespace gxw
