// The key path and accelerator tables (see gxwin/keys.h).
#include "gxwin/keys.h"

#include <new>

#include "gxwin/frameui.h"
#include "gxwin/menubar.h"
#include "gxwin/gxres.h"

struct GXACCEL {
  struct Entry {
    uint16_t keyWord;
    uint16_t command;
  };
  Entry* entries = nullptr;
  int32_t count = 0;
};

namespace {

constexpr const char16_t* kKeyWordsProp = u"gx.keywords";
constexpr uint32_t kModifiers = GX_KEY_SHIFT | GX_KEY_CTRL | GX_KEY_ALT;

bool Held(int32_t key) { return (gxGetKeyState(key) & 0x8000) != 0; }

}  // namespace

GXACCEL* gxLoadAccelerators(HINSTANCE module, uint32_t id) {
  const GXRESENTRY* e = gxFindResource(module, GXRES_ACCEL, id);
  if (!e || !e->data || e->count == 0 || e->count % 3 != 0) return nullptr;
  const auto* words = static_cast<const uint16_t*>(e->data);
  const uint32_t shortcuts = e->count / 3;
  auto* table = new (std::nothrow) GXACCEL();
  if (!table) return nullptr;
  table->entries = new (std::nothrow) GXACCEL::Entry[shortcuts];
  if (!table->entries) {
    delete table;
    return nullptr;
  }
  for (uint32_t i = 0; i < shortcuts; ++i) {
    const uint16_t modifiers = words[3 * i], key = words[3 * i + 1], command = words[3 * i + 2];
    // A shortcut the table cannot mean (unknown modifier bits, no key or
    // no command) is left out.
    if ((modifiers & ~kModifiers) || key == 0 || key > 0xFF || command == 0) continue;
    table->entries[table->count++] = GXACCEL::Entry{static_cast<uint16_t>(modifiers | key), command};
  }
  return table;
}

void gxFreeAccelerators(GXACCEL* accel) {
  if (!accel) return;
  if (accel == mnGetAccel()) mnSetAccel(nullptr);
  delete[] accel->entries;
  delete accel;
}

int32_t gxAcceleratorCount(const GXACCEL* accel) { return accel ? accel->count : 0; }

BOOL gxAcceleratorEntry(const GXACCEL* accel, int32_t index, uint32_t* keyWord, uint32_t* command) {
  if (!accel || index < 0 || index >= accel->count) return 0;
  if (keyWord) *keyWord = accel->entries[index].keyWord;
  if (command) *command = accel->entries[index].command;
  return 1;
}

uint32_t gxAcceleratorCommand(const GXACCEL* accel, uint32_t keyWord) {
  if (!accel) return 0;
  for (int32_t i = 0; i < accel->count; ++i)
    if (accel->entries[i].keyWord == keyWord) return accel->entries[i].command;
  return 0;
}

uint32_t gxKeyWord(uint32_t virtualKey, BOOL alt) {
  uint32_t word = virtualKey & 0xFF;
  if (Held(GX_VK_SHIFT)) word |= GX_KEY_SHIFT;
  if (Held(GX_VK_CONTROL)) word |= GX_KEY_CTRL;
  if (alt || Held(GX_VK_MENU)) word |= GX_KEY_ALT;
  return word;
}

void gxWantKeyWords(HWND window, BOOL want) {
  if (!IsWindow(window)) return;
  if (want) SetProp(window, kKeyWordsProp, 1);
  else RemoveProp(window, kKeyWordsProp);
}

BOOL gxKeyPress(HWND window, uint32_t message, WPARAM virtualKey, LPARAM lParam) {
  if ((message != WM_KEYDOWN && message != WM_SYSKEYDOWN) || !IsWindow(window)) return 0;
  const uint32_t word = gxKeyWord(static_cast<uint32_t>(virtualKey), message == WM_SYSKEYDOWN);
  // While a modal dialog or message box runs over the frame (the frame is
  // disabled) its keys are its own: the frame's menu bar and shortcuts
  // take none.
  const bool frameTakes = !IsWindow(mnhWndFrame) || IsWindowEnabled(mnhWndFrame);
  // An open menu, or the menu bar entered, takes every key; Alt, F10 and
  // Alt with a title's letter enter it.
  if (frameTakes && gxMenuBarKey(message, static_cast<uint32_t>(virtualKey), word)) return 1;
  // The frame's shortcuts first: the command goes where a menu choice goes.
  if (const uint32_t command = frameTakes ? gxAcceleratorCommand(mnGetAccel(), word) : 0u;
      command && IsWindow(mnhWndFrame)) {
    SendMessage(mnhWndFrame, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
  }
  SendMessage(window, message, virtualKey, lParam);
  // The window may have gone with its key press.
  if (IsWindow(window) && GetProp(window, kKeyWordsProp))
    SendMessage(window, GX_MSG_KEYWORD, 0, static_cast<LPARAM>(static_cast<uint32_t>(word) << 16));
  return 0;
}
