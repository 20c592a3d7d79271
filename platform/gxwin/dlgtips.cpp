// The tips of a data-driven dialog's controls, kept with the dialog's
// items, and the control messages a running dialog answers.
#include "gxwin/dlgtips.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "gxwin/dlgitems.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// Guards g_tips. It is not recursive, so a function holding it must not call another one here that
// locks.
std::mutex g_mutex;
// By the dialog's first item, then by control.
std::map<const GXGENDIALOGSTR*, std::map<int32_t, uint32_t>> g_tips;

}  // namespace

// A string id of 0 takes the tip away, and succeeds even if there was none. The control is not
// looked up among the items, so count is only checked to be positive.
BOOL gxSetGenDlgItemTip(GXGENDIALOGSTR* items, int32_t count, int32_t control, uint32_t stringId) {
  if (!items || count < 1 || control < 1) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (stringId) {
    g_tips[items][control] = stringId;
    return 1;
  }
  const auto found = g_tips.find(items);
  if (found != g_tips.end()) {
    found->second.erase(control);
    // A dialog whose last tip goes loses its entry as well, so no empty inner maps are left
    // behind.
    if (found->second.empty()) g_tips.erase(found);
  }
  return 1;
}

// 0 means no tip and cannot be mistaken for a stored id, since the setter never stores 0. Lookups
// use find so that asking adds no entry.
uint32_t gxGetGenDlgItemTip(const GXGENDIALOGSTR* items, int32_t control) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto dialog = g_tips.find(items);
  if (dialog == g_tips.end()) return 0;
  const auto tip = dialog->second.find(control);
  return tip == dialog->second.end() ? 0 : tip->second;
}

int32_t gxGetGenDlgItemTipText(const GXGENDIALOGSTR* items, int32_t control, char16_t* buffer, int32_t size) {
  const uint32_t id = gxGetGenDlgItemTip(items, control);
  // The lock was released when the id came back, so the string is loaded without it. Without a tip
  // an empty text is copied out.
  return gxw::CopyOut(id ? gxw::LoadStr(gxGetAppRes(), id) : std::u16string(), buffer, size);
}

// Answers 0 for a dialog that is not running and for a message it does not know, so 0 alone does
// not tell which.
LRESULT gxw::DlgTipItemMessage(HWND dialog, int32_t control, uint32_t message, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  uint32_t id = 0;
  if (!gxw::RunningDialogItems(dialog, &items, &count, &id)) return 0;
  switch (message) {
    case GXDLGM_SETTIP: {
      // The string id travels in the low 32 bits of lParam; 0 removes the tip and is traced as
      // "tip 0".
      const auto stringId = static_cast<uint32_t>(lParam);
      if (!gxSetGenDlgItemTip(items, count, control, stringId)) return 0;
      gxw::TraceLine("dialog " + std::to_string(id) + ": control " + std::to_string(control) + " tip " +
                     std::to_string(stringId));
      return 1;
    }
    // Here lParam is a pointer to the caller's RECT, so null is turned away before the cast.
    case GXDLGM_GETRECT: return lParam ? gxGetDlgItemRect(dialog, control, reinterpret_cast<RECT*>(lParam)) : 0;
    case GXDLGM_SETRECT:
      return lParam ? gxMoveDlgItemEx(dialog, control, reinterpret_cast<const RECT*>(lParam), 1) : 0;
    default: return 0;
  }
}

// Tips are keyed by address: left in place, they would show up for another dialog whose items came
// to lie at the same address.
void gxw::ForgetDlgTips(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_tips.erase(items);
}

// Only builds the line and leaves the tracing to its caller, for example "dialog 5: hover 3, no
// tip".
std::string gxw::DlgTipShown(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t control) {
  const std::string name = "dialog " + std::to_string(dialog) + ": ";
  const uint32_t tip = gxGetGenDlgItemTip(items, control);
  if (!tip) return name + "hover " + std::to_string(control) + ", no tip";
  return name + "hover " + std::to_string(control) + ", tip \"" + kvos::ToUtf8(gxw::LoadStr(gxGetAppRes(), tip)) + "\"";
}
