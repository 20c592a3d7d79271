// Cursors of the window library: handles by module and resource id, the
// current cursor, and the wait cursor.
#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "gxwin/cursorimages.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/ime.h"
#include "gxwin/waitcursor.h"
#include "driver.h"
#include "internal.h"

struct GXCURSORSTR {
  HINSTANCE module;
  uint32_t id;
};

namespace {

std::mutex gLock;
// Loaded cursors live for the run; the handle of a (module, id) pair stays
// the same so that handles compare equal.
std::vector<GXCURSORSTR*>& Loaded() {
  static auto* list = new std::vector<GXCURSORSTR*>();
  return *list;
}
HCURSOR gCurrent = nullptr;

}  // namespace

GXAPI HCURSOR gxLoadCursor(HINSTANCE module, uint32_t id) {
  if (!id) return nullptr;
  std::lock_guard<std::mutex> hold(gLock);
  for (GXCURSORSTR* c : Loaded())
    if (c->module == module && c->id == id) return c;
  auto* c = new (std::nothrow) GXCURSORSTR{module, id};
  if (!c) return nullptr;
  Loaded().push_back(c);
  return c;
}

GXAPI HCURSOR gxSetCursor(HCURSOR cursor) {
  HCURSOR previous;
  {
    std::lock_guard<std::mutex> hold(gLock);
    previous = gCurrent;
    gCurrent = cursor;
  }
  if (previous != cursor) gxw::CursorShownChanged();
  return previous;
}

GXAPI HCURSOR gxGetCursor() {
  std::lock_guard<std::mutex> hold(gLock);
  return gCurrent;
}

GXAPI uint32_t gxCursorId(HCURSOR cursor) { return cursor ? cursor->id : 0; }

std::vector<HCURSOR> gxTestLoadedCursors() {
  std::lock_guard<std::mutex> hold(gLock);
  return std::vector<HCURSOR>(Loaded().begin(), Loaded().end());
}

namespace gxw {
HINSTANCE CursorModule(HCURSOR cursor) { return cursor ? cursor->module : nullptr; }
}  // namespace gxw

// The wait cursor: the library keeps its state (on, with the text id the
// caller gave), has the display show the standard wait cursor while it is
// on (gxwin/cursorimages.h) and traces each change, so tests can see that
// every way out of a long operation ends it.

namespace {
std::atomic<int32_t> g_waitText{0};  // 0 off, else the text id (or 1 without a text)
}  // namespace

void mnSetWaitCursor(int32_t textId) {
  if (textId == -1) {
    if (g_waitText.exchange(0) != 0) {
      gxw::TraceLine("wait cursor off");
      gxw::CursorShownChanged();
    }
    return;
  }
  const bool was = g_waitText.exchange(textId > 0 ? textId : 1) != 0;
  gxw::TraceLine("wait cursor " + std::to_string(textId));
  if (!was) gxw::CursorShownChanged();
}

int32_t gxTestWaitCursor() { return g_waitText.load(); }
int32_t gxWaitCursorText() { return g_waitText.load(); }

// The mouse capture and the key state: recorded state only.

namespace {
HWND gCapture = nullptr;
HWND gImeFocus = nullptr;  // the window an input method composes into
uint32_t gKeysDown = 0;  // bit per key of GX_VK_SHIFT .. GX_VK_MENU

int32_t KeyBit(int32_t key) { return key >= GX_VK_SHIFT && key <= GX_VK_MENU ? 1 << (key - GX_VK_SHIFT) : 0; }
}  // namespace

GXAPI HWND gxSetIMEFocusWnd(HWND window) {
  std::lock_guard<std::mutex> hold(gLock);
  HWND previous = gImeFocus;
  gImeFocus = window;
  return previous;
}

GXAPI HWND gxGetIMEFocusWnd() {
  std::lock_guard<std::mutex> hold(gLock);
  return gImeFocus;
}

GXAPI HWND gxSetCapture(HWND window) {
  std::lock_guard<std::mutex> hold(gLock);
  HWND previous = gCapture;
  gCapture = window;
  return previous;
}

GXAPI BOOL gxReleaseCapture() {
  std::lock_guard<std::mutex> hold(gLock);
  gCapture = nullptr;
  return 1;
}

GXAPI HWND gxGetCapture() {
  std::lock_guard<std::mutex> hold(gLock);
  return gCapture;
}

GXAPI int16_t gxGetKeyState(int32_t key) {
  std::lock_guard<std::mutex> hold(gLock);
  return (gKeysDown & KeyBit(key)) ? static_cast<int16_t>(0x8000) : 0;
}

GXAPI void gxSetKeyState(int32_t key, BOOL down) {
  std::lock_guard<std::mutex> hold(gLock);
  if (down) gKeysDown |= KeyBit(key);
  else gKeysDown &= ~static_cast<uint32_t>(KeyBit(key));
}
