// The recent-files entries of the File menu.
#include "windows/recentmenu.h"

#include <cstdio>
#include <string>

#include "gxwin/menustate.h"

namespace {

constexpr size_t kMaxPathUnits = 260;
constexpr uint32_t kExit = 355;

// The file-name part of a path (after the last slash or backslash).
std::u16string FileName(const char16_t* path) {
  std::u16string p(path);
  if (p.size() > kMaxPathUnits) p.resize(kMaxPathUnits);
  const size_t cut = p.find_last_of(u"/\\");
  return cut == std::u16string::npos ? p : p.substr(cut + 1);
}

}  // namespace

void winFillRecentMenu(GXMENUOBJ* menu, int32_t position) {
  if (!menu || !winRecentFileHook) return;
  int32_t kind = 0;
  if (!winRecentFileHook(0, &kind)) return;
  // The entries go above Exit when the caller names its place, else at the
  // end of the menu.
  const bool aboveExit = position >= 0 && position < GetMenuItemCount(menu) && GetMenuItemID(menu, position) == kExit;
  bool had = false;
  for (uint32_t command : kWinRecentCommands) {
    for (int32_t i = 0; i < GetMenuItemCount(menu); ++i) {
      if (GetMenuItemID(menu, i) != command || (GetMenuState(menu, i, MF_BYPOSITION) & (MF_SEPARATOR | MF_POPUP))) continue;
      DeleteMenu(menu, static_cast<uint32_t>(i), MF_BYPOSITION);
      if (i < position) --position;
      had = true;
      break;
    }
  }
  int32_t at = aboveExit ? position : GetMenuItemCount(menu);
  if (!had && gxInsertMenuAt(menu, at, MF_SEPARATOR, 0, nullptr)) ++at;
  for (int32_t n = 0; n < 10; ++n) {
    const char16_t* path = winRecentFileHook(n, &kind);
    if (!path) break;
    char number[16];
    std::snprintf(number, sizeof number, "&%d ", n + 1);
    std::u16string text(number, number + std::char_traits<char>::length(number));
    text += FileName(path);
    if (gxInsertMenuAt(menu, at, MF_STRING, kWinRecentCommands[n], text.c_str())) ++at;
  }
}
