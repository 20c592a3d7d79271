// Which control of a data-driven dialog has the keyboard focus, kept with
// the dialog's items.
#include "gxwin/dlgfocus.h"

#include <map>
#include <mutex>

#include "internal.h"

namespace {

std::mutex g_mutex;
std::map<const GXGENDIALOGSTR*, int32_t> g_focus;  // by the dialog's first item

}  // namespace

BOOL gxSetGenDlgFocus(GXGENDIALOGSTR* items, int32_t count, int32_t control) {
  if (!items || count < 1) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (items[i].control != control) continue;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_focus[items] = control;
    return 1;
  }
  return 0;
}

int32_t gxGetGenDlgFocus(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_focus.find(items);
  return found == g_focus.end() ? 0 : found->second;
}

void gxw::ForgetDlgFocus(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_focus.erase(items);
}
