// The picture browser of the headless model: a list of the folder's
// pictures by name.
#include "gxwin/picbrowse.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gxmemman/findfile.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// The patterns in the brackets of the filter list's first entry:
// "Pictures (*.png;*.jpg)" gives "*.png" and "*.jpg"; none gives "*".
std::vector<std::u16string> Patterns(HINSTANCE module, uint32_t list) {
  int32_t count = 0;
  const char16_t* const* entries = list ? gxLoadStringArray(module, list, &count) : nullptr;
  std::vector<std::u16string> out;
  // A zero list id, a failed load or an empty array skips the parsing, so the caller still gets
  // the single pattern "*".
  if (entries && count > 0 && entries[0]) {
    const std::u16string first = entries[0];
    // The last pair of brackets counts, so earlier brackets in the entry's text do no harm.
    // Requiring close > open keeps the length passed to substr from wrapping below zero.
    const size_t open = first.rfind(u'('), close = first.rfind(u')');
    if (open != std::u16string::npos && close != std::u16string::npos && close > open) {
      const std::u16string inside = first.substr(open + 1, close - open - 1);
      // For "*.png;*.jpg" (11 characters) the pieces are [0, 5) and [6, 11), then at becomes 12
      // and the loop ends. An empty piece, as after a trailing ';', is dropped below.
      for (size_t at = 0; at <= inside.size();) {
        const size_t end = std::min(inside.find(u';', at), inside.size());
        std::u16string p = inside.substr(at, end - at);
        while (!p.empty() && p.front() == u' ') p.erase(p.begin());
        while (!p.empty() && p.back() == u' ') p.pop_back();
        if (!p.empty()) out.push_back(p);
        at = end + 1;
      }
    }
  }
  if (out.empty()) out.push_back(u"*");
  return out;
}

// An empty folder stays empty, since a lone '/' would turn a relative path into one from the root.
std::u16string WithSeparator(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  return folder;
}

// The names of the folder's files that match a pattern, sorted, each once.
std::vector<std::u16string> Pictures(const std::u16string& folder, const std::vector<std::u16string>& patterns) {
  std::vector<std::u16string> names;
  for (const std::u16string& p : patterns) {
    const std::u16string pattern = WithSeparator(folder) + p;
    GXFFSTR rec{};
    // A result of 0 means the record holds a match. The long loop body skips directories and takes
    // foundName, or name when foundName is empty.
    for (int32_t r = gxFindFirst(pattern.c_str(), &rec, 0); r == 0; r = gxFindNext(&rec))
      if (!(rec.attrib & GX_ATTR_DIRECTORY)) names.emplace_back(rec.foundName[0] ? rec.foundName : rec.name);
    gxFindClose(&rec);
  }
  // A file can match two patterns, and unique drops only neighbours that are equal, so the sort
  // must come first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

int32_t gxBrowseForPic(GXBROWSEPICSTR* b) {
  if (!b) return 0;
  // The caller's buffer is cut at its last element before it is read as a string.
  b->folder[GX_BROWSE_PATH - 1] = 0;
  // Two zeros make an empty list, so a cancelled dialog leaves no old choice behind.
  b->files[0] = b->files[1] = 0;
  b->count = 0;
  const std::u16string folder = b->folder;
  const std::vector<std::u16string> names = folder.empty() ? std::vector<std::u16string>{}
                                                           : Pictures(folder, Patterns(b->module, b->filter));
  // These pointers look into names, which must stay unchanged until the dialog has returned.
  std::vector<const char16_t*> entries;
  for (const std::u16string& n : names) entries.push_back(n.c_str());
  GXGENDIALOGSTR item{};
  item.kind = GXDLG_KIND_LIST;
  item.control = 10;
  item.value = -1;
  item.entries = entries.empty() ? nullptr : entries.data();
  item.entryCount = static_cast<int32_t>(entries.size());
  item.entrySize = 0;
  char16_t title[128] = {};
  if (b->title) gxLoadString(b->module, b->title, title, 128);
  gxw::TraceLine("picture browser " + std::to_string(b->dialog) + " \"" + kvos::ToUtf8(title) + "\": " +
                 std::to_string(names.size()) + " pictures in '" + kvos::ToUtf8(folder) + "'");
  const int32_t ok = gxGenDialogBox(b->module, b->dialog, b->owner, gxDefDialogProc, &item, 1, 0);
  // The list's value is an index into names. The -1 set above means nothing was chosen, and with
  // no names every index is refused.
  if (!ok || item.value < 0 || item.value >= static_cast<int64_t>(names.size())) return 0;
  const std::u16string file = WithSeparator(folder) + names[static_cast<size_t>(item.value)];
  // The path needs room for two terminators, and one that does not fit is refused, not cut.
  if (file.size() + 2 > static_cast<size_t>(GX_BROWSE_FILES)) return 0;
  std::copy(file.begin(), file.end(), b->files);
  b->files[file.size()] = 0;
  b->files[file.size() + 1] = 0;
  b->count = 1;
  return 1;
}
