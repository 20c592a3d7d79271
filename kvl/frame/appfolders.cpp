// User folders per purpose (kept in the settings, or for the run only when
// they lie on removable media), the projects folder under the user's
// Documents folder, and the Open and Save As dialogs.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appcfg.h"
#include "frame/frameservices.h"
#include "appentry.h"
#include "appframe.h"
#include "gxmemman/findfile.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "windows/docframe.h"
#include "windows/filepreview.h"
#include "windows/pendingpreview.h"
#include "windows/shell.h"

namespace {

struct RemovableFolder {
  int16_t key;
  std::u16string folder;
};
std::vector<RemovableFolder> g_removable;
std::u16string g_savedDir;

std::u16string Cwd() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return u"";
  return kvos::ToUtf16(buf);
}

std::string Slash(std::string s) {
  if (!s.empty() && s.back() != '/') s.push_back('/');
  return s;
}

// The XDG user folder of `name` ("DOCUMENTS") from user-dirs.dirs, with
// $HOME expanded; `fallback` below HOME when it is not configured.
std::string XdgUserDir(const char* name, const char* fallback) {
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "";
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  std::string file = (cfg && *cfg ? std::string(cfg) : h + "/.config") + "/user-dirs.dirs";
  std::string bytes;  // a regular file only: a FIFO at the path is not waited on
  kvos::ReadWholeFile(file, &bytes);
  std::istringstream in(bytes);
  std::string line, want = std::string("XDG_") + name + "_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(want, 0) != 0) continue;
    std::string v = line.substr(want.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = h + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return h.empty() ? std::string() : h + "/" + fallback;
}

void CopyTo(char16_t* out, int32_t size, const std::u16string& s) {
  if (!out || size <= 0) return;
  size_t n = s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, s.data(), n * sizeof(char16_t));
  out[n] = 0;
}

std::u16string FolderOf(const std::u16string& file) {
  size_t slash = file.find_last_of(u'/');
  return slash == std::u16string::npos ? Cwd() + u"/" : file.substr(0, slash + 1);
}

std::u16string Setting(int32_t key) {
  char16_t buf[APP_PATH_CHARS];
  appGetCfgString(CFG_USERDIRECTORIES, key, u"", buf, APP_PATH_CHARS);
  return buf;
}

void DefaultFolder(int32_t key, const std::u16string& value) {
  if (Setting(key).empty() && !value.empty()) appWriteCfgString(CFG_USERDIRECTORIES, key, value.c_str());
}

// Items of the file dialog: the file name, the New Window and Use Default
// Stocks boxes (their states and whether New Window may change), the file
// type and the preview pane (control 18), which shows the file preview
// window of the dialog.
enum { kItemName = 0, kItemNewWindow = 1, kItemDefaultStocks = 2, kItemFilter = 3, kItemPreview = 4, kItems = 5 };
constexpr int32_t kPreviewControl = 18;
constexpr int32_t kPreviewWidth = 160, kPreviewHeight = 200;

// The procedure of the Open and Save As dialogs: the file preview window
// (its handle's id in the notification's state) loads the file named in
// item 0 whenever it changes, and shows itself in the preview pane.
LRESULT appFileDialogHook(HWND, uint32_t message, WPARAM, LPARAM lParam) {
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->items || n->count != kItems || n->item < 0 || n->item >= n->count) return 0;
  const HWND preview(static_cast<uint32_t>(n->state));
  if (!IsWindow(preview)) return 0;
  if (message == GXDLG_ITEMCHANGED && n->item == kItemName) {
    // The file the user selects is shown as it is chosen.
    winPreviewLoad(preview, n->items[kItemName].text ? n->items[kItemName].text : u"");
    return 1;
  }
  if (message == WM_DRAWITEM && n->item == kItemPreview && n->dc) {
    PrintWindow(preview, n->dc, 0);
    return 1;
  }
  return 0;
}

// previewAtOnce: the pane shows the file named in the name box as the
// dialog opens, before the user picks one (otherwise it waits for a pick).
int32_t RunFileDialog(uint32_t id, char16_t* name, int32_t* filterIndex, int32_t newWindow, bool newWindowEnabled,
                      int32_t defaultStocks, int32_t* newWindowOut, int32_t* defaultStocksOut,
                      bool previewAtOnce = false) {
  GXGENDIALOGSTR items[kItems] = {};
  std::vector<char16_t> text(APP_PATH_CHARS, 0);
  CopyTo(text.data(), APP_PATH_CHARS, name);
  items[kItemName].kind = 11;
  items[kItemName].control = 1119;
  items[kItemName].text = text.data();
  items[kItemName].textSize = APP_PATH_CHARS;
  items[kItemNewWindow].kind = 3;
  items[kItemNewWindow].control = 15;
  items[kItemNewWindow].value = newWindow;
  if (!newWindowEnabled) items[kItemNewWindow].flags |= 0x100000u;
  items[kItemDefaultStocks].kind = 3;
  items[kItemDefaultStocks].control = 16;
  items[kItemDefaultStocks].value = defaultStocks;
  items[kItemFilter].kind = 4;
  items[kItemFilter].value = filterIndex ? *filterIndex : 0;
  items[kItemFilter].entryCount = 2;
  // The preview pane holds a file preview window for as long as the
  // dialog is open; without one the dialog simply has no preview.
  items[kItemPreview].kind = GXDLG_OWNERDRAWN;
  items[kItemPreview].control = kPreviewControl;
  items[kItemPreview].lower = kPreviewWidth;
  items[kItemPreview].upper = kPreviewHeight;
  const RECT pane{0, 0, kPreviewWidth, kPreviewHeight};
  const HWND preview = winRegisterPreviewClass(nullptr)
                           ? gxCreateWindow(WIN_PREVIEW_CLASS, u"", WS_VISIBLE, &pane, HWND(), 0, nullptr, nullptr)
                           : HWND();
  if (preview && previewAtOnce && text[0]) winPreviewLoad(preview, text.data());
  int32_t ok = gxGenDialogBox(gxGetAppRes(), id, mnhWndFrame, preview ? appFileDialogHook : nullptr, items, kItems,
                              static_cast<intptr_t>(preview.id));
  if (preview) {
    // The preview lets go of its file before the dialog hands it over.
    winPreviewLoad(preview, u"");
    DestroyWindow(preview);
  }
  // An accepted dialog without a file name chose nothing.
  if (!ok || !text[0]) return 0;
  if (!newWindowEnabled) items[kItemNewWindow].value = newWindow;
  CopyTo(name, APP_PATH_CHARS, text.data());
  if (filterIndex) *filterIndex = static_cast<int32_t>(items[kItemFilter].value);
  if (newWindowOut) *newWindowOut = items[kItemNewWindow].value ? 1 : 0;
  if (defaultStocksOut) *defaultStocksOut = items[kItemDefaultStocks].value ? 1 : 0;
  return 1;
}

}  // namespace

std::u16string appShellFolder(AppShellFolder which) {
  std::string dir;
  switch (which) {
    case APP_SHELL_DOCUMENTS: dir = XdgUserDir("DOCUMENTS", "Documents"); break;
    case APP_SHELL_PICTURES: dir = XdgUserDir("PICTURES", "Pictures"); break;
    case APP_SHELL_MUSIC: dir = XdgUserDir("MUSIC", "Music"); break;
  }
  if (dir.empty() || !kvos::MakeFolders(dir)) return u"";
  return kvos::ToUtf16(Slash(dir));
}

int32_t appGetProjectsFolder(char16_t* buffer, int32_t size) {
  std::u16string docs = appShellFolder(APP_SHELL_DOCUMENTS);
  char16_t name[128];
  gxLoadString(gxGetAppRes(), 1890, name, 128);
  std::u16string folder = docs;
  if (!docs.empty() && name[0]) {
    folder = docs + name + u"/";
    kvos::MakeFolders(kvos::NativePath(folder));
  }
  CopyTo(buffer, size, folder);
  return static_cast<int32_t>(folder.size());
}

void appInitUserFolders() {
  if (appGetCfgInt(CFG_SELECT, 125, 0)) {
    char16_t start[APP_PATH_CHARS];
    appGetCfgString(CFG_SELECT, 126, u"", start, 261);
    if (start[0] && chdir(kvos::NativePath(start).c_str()) != 0) {
      // A start folder that is gone leaves the current folder.
    }
    appEnterUserFolder(0);
    appLeaveUserFolder(APP_DIR_DESIGN, nullptr);
  } else {
    char16_t projects[APP_PATH_CHARS];
    if (appGetProjectsFolder(projects, APP_PATH_CHARS)) DefaultFolder(APP_DIR_DESIGN, projects);
  }
  std::u16string docs = appShellFolder(APP_SHELL_DOCUMENTS), pics = appShellFolder(APP_SHELL_PICTURES),
                 music = appShellFolder(APP_SHELL_MUSIC);
  char16_t projects[APP_PATH_CHARS];
  appGetProjectsFolder(projects, APP_PATH_CHARS);
  DefaultFolder(APP_DIR_USERPICTURE, pics);
  DefaultFolder(APP_DIR_DB, projects);
  DefaultFolder(APP_DIR_EXPORT, docs);
  DefaultFolder(APP_DIR_EXPORTPDF, docs);
  DefaultFolder(APP_DIR_MUSIC, music);
  DefaultFolder(APP_DIR_CUSTOMBACKGROUND, pics);
}

const char16_t* appFindRemovableFolder(int32_t key) {
  for (const RemovableFolder& r : g_removable)
    if (r.key == key) return r.folder.c_str();
  return nullptr;
}

void appClearRemovableFolders() { g_removable.clear(); }

int32_t appRememberFolder(int32_t key, const char16_t* folder) {
  if (!folder) return 0;
  if (gxIsRemovable(folder)) {
    for (RemovableFolder& r : g_removable)
      if (r.key == key) {
        r.folder = folder;
        return 0;
      }
    g_removable.push_back(RemovableFolder{static_cast<int16_t>(key), folder});
    return 0;
  }
  for (size_t i = 0; i < g_removable.size(); ++i)
    if (g_removable[i].key == key) {
      g_removable.erase(g_removable.begin() + static_cast<long>(i));
      break;
    }
  return 1;
}

int32_t appEnterUserFolder(int32_t key) {
  g_savedDir = Cwd();
  if (key == 0) return 0;
  const char16_t* removable = appFindRemovableFolder(key);
  std::u16string folder = removable ? std::u16string(removable) : Setting(key);
  if (folder.empty()) return 0;
  if (folder[0] != u'/') folder = std::u16string(gxProgPath()) + folder;
  return chdir(kvos::NativePath(folder).c_str()) == 0 ? 1 : 0;
}

int32_t appLeaveUserFolder(int32_t key, const char16_t* file) {
  if (key) {
    std::u16string folder = file ? FolderOf(file) : Cwd() + u"/";
    if (appRememberFolder(key, folder.c_str())) appWriteCfgString(CFG_USERDIRECTORIES, key, folder.c_str());
  }
  if (!g_savedDir.empty() && chdir(kvos::NativePath(g_savedDir).c_str()) != 0) {
    // The saved folder is gone: stay where we are.
  }
  return 0;
}

int32_t app::EnterUserFolder(int32_t key) {
  appEnterUserFolder(key < 0 ? APP_DIR_USERPICTURE : key);
  return 0;
}
int32_t app::LeaveUserFolder(int32_t key, const char16_t* file) {
  return appLeaveUserFolder(key < 0 ? APP_DIR_USERPICTURE : key, file);
}

int32_t appOpenFileDialog(HWND /*owner*/, char16_t* name, int32_t* newWindow, int32_t* filterIndex,
                          int32_t* useDefaultStocks) {
  bool forced = newWindow && *newWindow;
  int32_t boxNewWindow = appOptions.newWindow || forced ? 1 : 0;
  int32_t stocks = gxGetCfgInt(appSettingsKey, u"UseDefaultTemplate", 0);
  if (filterIndex && *filterIndex == 0) name[0] = 0;
  appEnterUserFolder(APP_DIR_DESIGN);
  int32_t nw = boxNewWindow, ds = stocks;
  int32_t ok = RunFileDialog(1055, name, filterIndex, boxNewWindow, !forced, stocks, &nw, &ds);
  if (ok) {
    if (newWindow) *newWindow = nw;
    if (useDefaultStocks) *useDefaultStocks = ds;
    gxWriteCfgInt(appSettingsKey, u"UseDefaultTemplate", ds);
    appLeaveUserFolder(APP_DIR_DESIGN, name);
  } else {
    appLeaveUserFolder(APP_DIR_DESIGN, nullptr);
  }
  if (filterIndex) appWriteCfgInt(CFG_SELECT, 14, *filterIndex);
  return ok;
}

int32_t appRefuseOpenTarget(HWND dialog, const char16_t* file) {
  if (!winFindOpenDocument(file, 2)) return 0;
  gxMessageBoxHelp(dialog, GXMAKEINTRESOURCE(1482), GXMAKEINTRESOURCE(1481), MB_OK, 0);
  return 1;
}

int32_t appSaveFileDialog(VIEWSTR* /*view*/, char16_t* name, int32_t* filterIndex, DOCUMENTSTR* document) {
  // A document with a pending preview text has the file named previewed at
  // once, without waiting for the user to pick one.
  const char16_t* pending = winPendingPreviewText(document);
  const bool previewAtOnce = pending && pending[0];
  appEnterUserFolder(APP_DIR_DESIGN);
  int32_t ok = 0;
  // Saving over a file that is open in a window is refused and asked again.
  for (int guard = 0; guard < 16; ++guard) {
    ok = RunFileDialog(1055, name, filterIndex, 0, false, 0, nullptr, nullptr, previewAtOnce);
    if (!ok || !appRefuseOpenTarget(mnhWndFrame, name)) break;
    ok = 0;
  }
  appLeaveUserFolder(APP_DIR_DESIGN, ok ? name : nullptr);
  // A file chosen uses the pending text up; a cancel keeps it.
  if (ok) winDropPendingPreviewText(document);
  return ok;
}
