// The recent-files entries of the File menu.
#include "windows/recentmenu.h"

#include <cstdio>
#include <string>

#include "gxwin/menustate.h"

namespace {

constexpr size_t kMaxPathUnits = 260;

// The file-name part of a path (after the last slash or backslash).
std::u16string FileName(const char16_t* path) {
  std::u16string p(path);
  if (p.size() > kMaxPathUnits) p.resize(kMaxPathUnits);
  const size_t cut = p.find_last_of(u"/\\");
  return cut == std::u16string::npos ? p : p.substr(cut + 1);
}

}  // namespace

void winFillRecentMenu(GXMENUOBJ* menu, int32_t) {
  if (!menu || !winRecentFileHook) return;
  int32_t kind = 0;
  if (!winRecentFileHook(0, &kind)) return;
  bool had = false;
  for (uint32_t command : kWinRecentCommands)
    if (DeleteMenu(menu, command, MF_BYCOMMAND)) had = true;
  if (!had) AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  for (int32_t n = 0; n < 10; ++n) {
    const char16_t* path = winRecentFileHook(n, &kind);
    if (!path) break;
    char number[16];
    std::snprintf(number, sizeof number, "&%d ", n + 1);
    std::u16string text(number, number + std::char_traits<char>::length(number));
    text += FileName(path);
    AppendMenu(menu, MF_STRING, kWinRecentCommands[n], text.c_str());
  }
}
