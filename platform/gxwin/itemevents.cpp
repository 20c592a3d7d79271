// Double clicks and key presses on the owner-drawn items of data-driven
// dialogs, as scripts give them.
#include "itemevents.h"

#include "gxwin/dlgitemevents.h"
#include "internal.h"

void gxw::RunItemEvent(HWND dialog, const std::string& name, GXGENDLGPROC proc, GXGENDIALOGSTR* items,
                       int32_t count, intptr_t state, int32_t index, bool key, int64_t value, bool ownerDrawn) {
  const std::string action = std::string(key ? "key " : "double ") + std::to_string(index) + " " +
                             std::to_string(value);
  if (!proc || !items || index < 0 || index >= count || !ownerDrawn) {
    gxw::TraceLine(name + action + " not supported");
    return;
  }
  if (key && (value < 0 || value > 0xFF)) {
    gxw::TraceLine(name + action + ": no such key");
    return;
  }
  gxw::TraceLine(name + action);
  GXDLGEVENTSTR e{};
  e.notify.items = items;
  e.notify.count = count;
  e.notify.item = index;
  e.notify.control = items[index].control;
  e.notify.state = state;
  const WPARAM control = static_cast<WPARAM>(static_cast<uint32_t>(items[index].control));
  if (key) {
    e.event = GXDLG_EVENT_KEY;
    e.key = static_cast<int32_t>(value);
  } else {
    const uint64_t packed = static_cast<uint64_t>(value);
    e.notify.point = POINT{static_cast<int32_t>(packed & 0xFFFF), static_cast<int32_t>((packed >> 16) & 0xFFFF)};
    e.event = GXDLG_EVENT_DOUBLECLICK;
    // The first press of the double click picks what is under it.
    GXDLGNOTIFYSTR press = e.notify;
    proc(dialog, GXDLG_POINTER, control, reinterpret_cast<LPARAM>(&press));
    // A press that ended the dialog leaves no second one to hear.
    int32_t result = 0;
    if (!dialog && gxw::InnermostModalEnded(&result)) return;
  }
  proc(dialog, GXDLG_ITEMEVENT, control, reinterpret_cast<LPARAM>(&e));
}
