// The drive and folder browser: a list item of a data-driven dialog that
// shows the drives, then the entries of the folder its user opened, and
// keeps the names selected there.
#include "gxwin/drivebrowse.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "gxmemman/findfile.h"
#include "gxwin/dlgres.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

struct Entry {
  std::u16string name;
  bool folder;
};

struct Browser {
  bool removableOnly = false;
  std::vector<std::u16string> roots;  // each with its trailing '/'
  std::u16string folder;              // empty: the drives are shown
  std::vector<Entry> entries;
  std::set<int32_t> selected;
  std::vector<std::u16string> rows;
  std::vector<const char16_t*> rowPtrs;
};

std::mutex g_mutex;
std::map<const GXGENDIALOGSTR*, Browser> g_browsers;  // guarded by g_mutex

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

std::vector<std::u16string> Drives(bool removableOnly) {
  std::vector<std::u16string> out;
  const int32_t need = gxGetLogicalDriveStrings(0, nullptr);
  if (need <= 0) return out;
  std::vector<GXCHAR> all(static_cast<size_t>(need) + 1, 0);
  const int32_t got = gxGetLogicalDriveStrings(need + 1, all.data());
  for (int32_t at = 0; at < got && all[size_t(at)];) {
    std::u16string root(all.data() + at);
    at += static_cast<int32_t>(root.size()) + 1;
    if (removableOnly && gxDriveType(root.c_str(), nullptr) != GXDRIVE_REMOVABLE) continue;
    out.push_back(root);
  }
  return out;
}

// The rows the item shows, its entries pointing at them.
void Show(GXGENDIALOGSTR* item, Browser& b) {
  b.rows.clear();
  if (b.folder.empty()) {
    b.rows = b.roots;
  } else {
    for (const Entry& e : b.entries) b.rows.push_back(e.folder ? e.name + u"/" : e.name);
  }
  b.rowPtrs.clear();
  for (const std::u16string& r : b.rows) b.rowPtrs.push_back(r.c_str());
  item->entries = b.rowPtrs.data();
  item->entryCount = static_cast<int32_t>(b.rowPtrs.size());
  item->lower = -1;
  item->upper = std::max(0, item->entryCount - 1);
  item->value = b.selected.empty() ? -1 : *b.selected.begin();
  gxw::CopyOut(b.folder, item->text, item->textSize);
  item->flags |= GXDLG_CHANGED;
}

// An absolute folder without its trailing separator ("/" stays).
std::u16string Plain(std::u16string path) {
  std::replace(path.begin(), path.end(), u'\\', u'/');
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return path;
}

bool OnRoot(const std::u16string& folder, const std::u16string& root) {
  const std::u16string r = Plain(root);
  if (r == u"/") return true;
  return folder == r || (folder.size() > r.size() && folder.compare(0, r.size(), r) == 0 && folder[r.size()] == u'/');
}

// The folder's entries: folders and regular files, not hidden. The list
// stats each name but opens none.
std::vector<Entry> List(const std::u16string& folder) {
  std::vector<Entry> out;
  GXFFSTR rec{};
  const std::u16string pattern = (folder == u"/" ? folder : folder + u"/") + u"*";
  for (int32_t more = gxFindFirst(pattern.c_str(), &rec, 0); more == 0; more = gxFindNext(&rec)) {
    const std::u16string name = rec.foundName;
    if (name.empty() || name == u"." || name == u"..") continue;
    out.push_back({name, (rec.attrib & GX_ATTR_DIRECTORY) != 0});
  }
  gxFindClose(&rec);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    const std::u16string fa = gxw::FoldName(a.name), fb = gxw::FoldName(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
  });
  return out;
}

std::u16string DisplayName(const Browser& b) {
  for (const std::u16string& root : b.roots)
    if (Plain(root) == b.folder) {
      GXCHAR label[GX_MAX_PATH] = {};
      gxDriveType(root.c_str(), label);
      return label[0] ? std::u16string(label) : b.folder;
    }
  const size_t slash = b.folder.find_last_of(u'/');
  return slash == std::u16string::npos ? b.folder : b.folder.substr(slash + 1);
}

bool OpenFolder(GXGENDIALOGSTR* item, Browser& b, const std::u16string& path) {
  const std::u16string folder = Plain(path);
  if (folder.empty() || !IsSep(folder[0]) || !gxDirExists(folder.c_str())) {
    gxw::TraceLine("drive browser: no folder '" + kvos::ToUtf8(path) + "'");
    return false;
  }
  if (std::none_of(b.roots.begin(), b.roots.end(), [&](const std::u16string& r) { return OnRoot(folder, r); })) {
    gxw::TraceLine("drive browser: '" + kvos::ToUtf8(folder) + "' is on no drive shown");
    return false;
  }
  b.folder = folder;
  b.entries = List(folder);
  b.selected.clear();
  Show(item, b);
  gxw::TraceLine("drive browser: folder '" + kvos::ToUtf8(folder) + "', " + std::to_string(b.entries.size()) +
                 " entries");
  return true;
}

int32_t ShowDrives(GXGENDIALOGSTR* item, Browser& b, bool removableOnly) {
  b.removableOnly = removableOnly;
  b.roots = Drives(removableOnly);
  b.folder.clear();
  b.entries.clear();
  b.selected.clear();
  Show(item, b);
  gxw::TraceLine(std::string("drive browser: ") + std::to_string(b.roots.size()) +
                 (removableOnly ? " removable drives" : " drives"));
  return static_cast<int32_t>(b.roots.size());
}

bool Choose(GXGENDIALOGSTR* item, Browser& b, int32_t row, bool add) {
  if (b.folder.empty()) {
    if (add || row < 0 || row >= static_cast<int32_t>(b.roots.size())) return false;
    return OpenFolder(item, b, b.roots[size_t(row)]);
  }
  if (row < -1 || row >= static_cast<int32_t>(b.entries.size()) || (add && row < 0)) return false;
  if (!add) {
    b.selected.clear();
    if (row >= 0) b.selected.insert(row);
  } else if (!b.selected.erase(row)) {
    b.selected.insert(row);
  }
  Show(item, b);
  return true;
}

Browser* Find(const GXGENDIALOGSTR* item) {
  const auto found = g_browsers.find(item);
  return found == g_browsers.end() ? nullptr : &found->second;
}

char16_t* Copy(const std::u16string& s) {
  auto* out = static_cast<char16_t*>(std::calloc(s.size() + 1, sizeof(char16_t)));
  if (out) std::copy(s.begin(), s.end(), out);
  return out;
}

}  // namespace

namespace gxw {

bool DriveBrowserAction(GXGENDIALOGSTR* item, const std::string& verb, int64_t value, const std::string& text,
                        bool* changed) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Browser* b = Find(item);
  if (!b) return false;
  *changed = false;
  if (verb == "text") {
    *changed = OpenFolder(item, *b, kvos::ToUtf16(text));
  } else if (verb == "set" || verb == "pick") {
    const int32_t row = value < -1 || value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
    *changed = Choose(item, *b, row, verb == "pick");
    if (!*changed) gxw::TraceLine("drive browser: no row " + std::to_string(value));
  } else {
    return false;
  }
  return true;
}

void ForgetDriveBrowsers(const GXGENDIALOGSTR* items, int32_t count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int32_t i = 0; items && i < count; ++i) g_browsers.erase(&items[i]);
}

}  // namespace gxw

BOOL gxAttachDriveBrowser(GXGENDIALOGSTR* item) {
  if (!item || item->kind != GXDLG_KIND_LIST || !item->text || item->textSize < GX_MAX_PATH) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  Browser& b = g_browsers[item];
  b = Browser{};
  ShowDrives(item, b, false);
  return 1;
}

void gxDetachDriveBrowser(GXGENDIALOGSTR* item) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_browsers.erase(item)) return;
  item->entries = nullptr;
  item->entryCount = 0;
}

LRESULT gxDriveBrowserMessage(GXGENDIALOGSTR* item, uint32_t message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Browser* b = Find(item);
  if (!b) return message == GX_DBM_SHOWDRIVES ? -1 : 0;
  if (message == GX_DBM_SHOWDRIVES) {
    const auto* filter = reinterpret_cast<const char16_t*>(lParam);
    const std::u16string f = filter ? filter : u"";
    if (wParam != 1 || (!f.empty() && f != u"*removable")) return -1;
    return ShowDrives(item, *b, !f.empty());
  }
  if (message != GX_DBM_GETSELECTION) return 0;
  auto* out = reinterpret_cast<GXDRIVESELSTR*>(lParam);
  if (!out) return 0;
  *out = GXDRIVESELSTR{};
  if (b->folder.empty()) return 0;
  gxw::CopyOut(b->folder, out->folder, GX_MAX_PATH);
  gxw::CopyOut(DisplayName(*b), out->displayName, GX_MAX_PATH);
  if (!b->selected.empty()) {
    out->names = static_cast<char16_t**>(std::calloc(b->selected.size(), sizeof(char16_t*)));
    if (!out->names) return 0;
    for (int32_t row : b->selected) {
      char16_t* name = Copy(b->entries[size_t(row)].name);
      if (!name) {
        gxFreeDriveSelection(out);
        return 0;
      }
      out->names[out->count++] = name;
    }
  }
  return 1;
}

void gxFreeDriveSelection(GXDRIVESELSTR* selection) {
  if (!selection) return;
  for (int32_t i = 0; selection->names && i < selection->count; ++i) std::free(selection->names[i]);
  std::free(selection->names);
  selection->names = nullptr;
  selection->count = 0;
}

BOOL gxDriveBrowserOpenFolder(GXGENDIALOGSTR* item, const char16_t* folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Browser* b = Find(item);
  return b && folder && OpenFolder(item, *b, folder) ? 1 : 0;
}

BOOL gxDriveBrowserChoose(GXGENDIALOGSTR* item, int32_t row, BOOL add) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Browser* b = Find(item);
  return b && Choose(item, *b, row, add != 0) ? 1 : 0;
}
