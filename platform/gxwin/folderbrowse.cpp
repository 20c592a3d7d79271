// The folder browser: a data-driven dialog of the library's own module
// whose text is the folder; only a folder that exists is taken.
#include "gxwin/folderbrowse.h"

#include <algorithm>
#include <string>

#include "gxmemman/findfile.h"
#include "gxmemman/strings.h"

namespace {

std::u16string TextOf(const GXGENDIALOGSTR& item) {
  if (!item.text || item.textSize <= 0) return u"";
  const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(item.text));
  return std::u16string(item.text, static_cast<size_t>(std::min(n, item.textSize)));
}

}  // namespace

int32_t gxBrowseForFolder(HWND owner, const char16_t* title, const char16_t* start, char16_t* folder, int32_t size) {
  if (!folder || size <= 1) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxSysRes(), GX_FOLDERBROWSE_DIALOG, &count);
  if (!items || count < 2 || !items[0].text || !items[1].text) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  gxCopyString(items[0].text, start ? start : u"", items[0].textSize);
  gxCopyString(items[1].text, title ? title : u"", items[1].textSize);
  const int32_t ok = gxGenDialogBox(gxSysRes(), GX_FOLDERBROWSE_DIALOG, owner, nullptr, items, count, 0);
  const std::u16string chosen = TextOf(items[0]);
  gxFreeDialogData(items, count);
  const int32_t room = std::min(size, 261);
  if (!ok || chosen.empty() || static_cast<int32_t>(chosen.size()) >= room || !gxDirExists(chosen.c_str())) return 0;
  gxCopyString(folder, chosen.c_str(), room);
  return 1;
}
