// The drive and folder browser: a list item of a data-driven dialog that
// shows the drives, then the entries of the folder its user opened, and
// keeps the names selected there.
#include "gxwin/drivebrowse.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "gxmemman/findfile.h"
#include "gxwin/dlgres.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// A row of the folder's tree: an entry of the folder open or of a folder
// opened below it, named by its path below the folder open ("Old/Live").
struct Entry {
  std::u16string name;
  bool folder;
  bool open = false;      // its entries are shown below it
  bool link = false;      // a link to a folder inside the folder open: listed, never opened
  bool selected = false;
  int32_t depth = 0;      // 0 for the folder open's own entries
};

struct Browser {
  bool removableOnly = false;
  std::vector<std::u16string> roots;  // each with its trailing '/'
  std::u16string folder;              // empty: the drives are shown
  std::vector<Entry> entries;         // the tree as shown
  int32_t current = -1;               // the row set or picked last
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

std::u16string LastName(const std::u16string& name) {
  const size_t slash = name.find_last_of(u'/');
  return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

// The rows the item shows, its entries pointing at them: an entry's last
// name indented by two blanks a level, a folder's followed by '/'.
void Show(GXGENDIALOGSTR* item, Browser& b) {
  b.rows.clear();
  if (b.folder.empty()) {
    b.rows = b.roots;
  } else {
    for (const Entry& e : b.entries)
      b.rows.push_back(std::u16string(size_t(2 * e.depth), u' ') + LastName(e.name) + (e.folder ? u"/" : u""));
  }
  b.rowPtrs.clear();
  for (const std::u16string& r : b.rows) b.rowPtrs.push_back(r.c_str());
  item->entries = b.rowPtrs.data();
  item->entryCount = static_cast<int32_t>(b.rowPtrs.size());
  item->lower = -1;
  item->upper = std::max(0, item->entryCount - 1);
  item->value = -1;
  for (size_t i = 0; i < b.entries.size() && item->value < 0; ++i)
    if (b.entries[i].selected) item->value = static_cast<int64_t>(i);
  gxw::CopyOut(b.folder, item->text, item->textSize);
  item->flags |= GXDLG_CHANGED;
}

// An absolute folder without its trailing separator ("/" stays).
std::u16string Plain(std::u16string path) {
  std::replace(path.begin(), path.end(), u'\\', u'/');
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return path;
}

bool Under(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

bool OnRoot(const std::u16string& folder, const std::u16string& root) {
  const std::u16string r = Plain(root);
  if (r == u"/") return true;
  return folder == r || (folder.size() > r.size() && folder.compare(0, r.size(), r) == 0 && folder[r.size()] == u'/');
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  return folder == u"/" ? folder + name : folder + u"/" + name;
}

// The entries of a folder of the tree (`below`: its path below the folder
// open, empty for the folder open itself): folders and regular files, not
// hidden, folders first, each group by name. A link is listed only when
// it leads to a place inside the folder open, and one to a folder is never
// opened; a folder its user may not list is left out. The list stats each
// name but opens none.
std::vector<Entry> List(const std::u16string& open, const std::u16string& below, int32_t depth) {
  std::vector<Entry> out;
  const std::u16string folder = below.empty() ? open : Join(open, below);
  char resolved[PATH_MAX];
  const std::string top = realpath(kvos::ToUtf8(open).c_str(), resolved) ? std::string(resolved) : std::string();
  GXFFSTR rec{};
  const std::u16string pattern = Join(folder, u"*");
  for (int32_t more = gxFindFirst(pattern.c_str(), &rec, 0); more == 0; more = gxFindNext(&rec)) {
    const std::u16string name = rec.foundName;
    if (name.empty() || name == u"." || name == u"..") continue;
    Entry e{below.empty() ? name : below + u"/" + name, (rec.attrib & GX_ATTR_DIRECTORY) != 0};
    e.depth = depth;
    const std::string path = kvos::ToUtf8(Join(folder, name));
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      if (top.empty() || !realpath(path.c_str(), resolved) || !Under(resolved, top)) continue;
      e.link = true;
    }
    if (e.folder && access(path.c_str(), R_OK | X_OK) != 0) continue;
    out.push_back(e);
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
  b.entries = List(folder, u"", 0);
  b.current = -1;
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
  b.current = -1;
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
    for (Entry& e : b.entries) e.selected = false;
    if (row >= 0) b.entries[size_t(row)].selected = true;
  } else {
    b.entries[size_t(row)].selected = !b.entries[size_t(row)].selected;
  }
  b.current = row;
  Show(item, b);
  return true;
}

// Opens a folder row of the tree (its entries shown below it, one level
// deeper) or closes it (the rows below it go, and with them their
// selection). With no folder open a drive's row opens its root.
bool Expand(GXGENDIALOGSTR* item, Browser& b, int32_t row, bool open) {
  if (b.folder.empty()) return open && Choose(item, b, row, false);
  if (row < 0 || row >= static_cast<int32_t>(b.entries.size())) return false;
  Entry& e = b.entries[size_t(row)];
  if (!e.folder || e.open == open || (open && e.link)) return false;
  const int32_t depth = e.depth;
  if (open) {
    // A tree deeper than any real folder's is not opened further.
    if (depth >= 255) return false;
    std::vector<Entry> children = List(b.folder, e.name, depth + 1);
    e.open = true;
    b.entries.insert(b.entries.begin() + row + 1, children.begin(), children.end());
    gxw::TraceLine("drive browser: opened '" + kvos::ToUtf8(b.entries[size_t(row)].name) + "', " +
                   std::to_string(children.size()) + " entries");
  } else {
    e.open = false;
    size_t end = size_t(row) + 1;
    while (end < b.entries.size() && b.entries[end].depth > depth) ++end;
    b.entries.erase(b.entries.begin() + row + 1, b.entries.begin() + static_cast<ptrdiff_t>(end));
    if (b.current > row && b.current < static_cast<int32_t>(end)) b.current = row;
    else if (b.current >= static_cast<int32_t>(end)) b.current -= static_cast<int32_t>(end) - row - 1;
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
  } else if (verb == "double") {
    // A double click on a folder's row opens it, or closes it when open.
    const int32_t row = value < 0 || value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
    const bool open = b->folder.empty() || row >= static_cast<int32_t>(b->entries.size()) ||
                      !b->entries[size_t(row)].open;
    *changed = Expand(item, *b, row, open);
    if (!*changed) gxw::TraceLine("drive browser: no folder to open or close at row " + std::to_string(value));
  } else if (verb == "key") {
    // Right opens the current row's folder, Left closes it.
    constexpr int64_t kLeft = 37, kRight = 39;
    if (value != kLeft && value != kRight) return true;
    *changed = Expand(item, *b, b->current, value == kRight);
    if (!*changed) gxw::TraceLine("drive browser: no folder to open or close at row " + std::to_string(b->current));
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
  const size_t selected = static_cast<size_t>(
      std::count_if(b->entries.begin(), b->entries.end(), [](const Entry& e) { return e.selected; }));
  if (selected > 0) {
    out->names = static_cast<char16_t**>(std::calloc(selected, sizeof(char16_t*)));
    if (!out->names) return 0;
    for (const Entry& e : b->entries) {
      if (!e.selected) continue;
      char16_t* name = Copy(e.name);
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

BOOL gxDriveBrowserExpand(GXGENDIALOGSTR* item, int32_t row, BOOL open) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Browser* b = Find(item);
  return b && Expand(item, *b, row, open != 0) ? 1 : 0;
}
