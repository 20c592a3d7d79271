// The file dialog (see gxwin/filedlg.h): headless, and for a scripted
// answer, the extension template's items with the name box and the type
// list, run as a data-driven dialog whose changes reach the caller's hook
// as the file dialog's notifications; on the desktop with nobody scripted
// to answer it, a window of its own the user operates, whose acts reach the
// hook as the same notifications.
#include "gxwin/filedlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gxmemman/findfile.h"
#include "gxwin/display.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/edit.h"
#include "gxwin/gxres.h"
#include "gxwin/listbox.h"
#include "gxwin/msgbox.h"
#include "gxwin/windialog.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// Longest file name a request may ask for (units with the terminator).
constexpr int32_t kMaxName = 32768;
// A dialog refused again and again ends as cancelled.
constexpr int32_t kMaxRefusals = 16;
// The library's default title and button text.
constexpr uint32_t kOpenText = 60141;

// One running file dialog.
struct Run {
  GXOPENFILENAME* request;
  bool initSent;
  bool inTypeChange;  // a type change the hook causes is not heard again
  bool running;       // inside the data-driven dialog's run
  bool ended;         // the hook ended the dialog itself
  int32_t endResult;
};
thread_local std::vector<Run*> t_runs;

std::mutex g_faceMutex;
GXFILEDLGFACE g_face{};
bool g_hasFace = false;

// Calls the hook and notes whether it ended the dialog.
LRESULT Hook(Run& run, HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const GXOPENFILENAME& r = *run.request;
  if (!r.hook) return 0;
  const LRESULT answer = r.hook(dialog, message, wParam, lParam);
  int32_t result = 0;
  if (run.running && !run.ended && gxw::InnermostModalEnded(&result)) {
    run.ended = true;
    run.endResult = result;
  }
  return answer;
}

LRESULT FileDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (t_runs.empty()) return 0;
  Run& run = *t_runs.back();
  GXOPENFILENAME& r = *run.request;
  const LPARAM request = reinterpret_cast<LPARAM>(&r);
  if (message == WM_INITDIALOG) {
    // A dialog shown again after a refused name is still the same dialog.
    if (run.initSent) return 0;
    run.initSent = true;
    return Hook(run, dialog, WM_INITDIALOG, 0, request);
  }
  if (message == GXDLG_ITEMCHANGED || message == WM_DRAWITEM || message == GXDLG_POINTER) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    if (!n) return 0;
    if (message == GXDLG_ITEMCHANGED && n->item == r.nameItem) return Hook(run, dialog, GX_FDN_SELCHANGE, 0, request);
    if (message == GXDLG_ITEMCHANGED && n->item == r.typeItem) {
      if (run.inTypeChange) return 0;
      run.inTypeChange = true;
      const WPARAM position = static_cast<WPARAM>(r.items[r.typeItem].value + 1);
      const LRESULT answer = Hook(run, dialog, GX_FDN_TYPECHANGE, position, request);
      run.inTypeChange = false;
      return answer;
    }
    GXDLGNOTIFYSTR own = *n;
    own.state = r.hookData;
    return Hook(run, dialog, message, wParam, reinterpret_cast<LPARAM>(&own));
  }
  // Messages that carry the dialog's state carry the hook's data instead.
  if (lParam == reinterpret_cast<LPARAM>(&run)) lParam = static_cast<LPARAM>(r.hookData);
  return Hook(run, dialog, message, wParam, lParam);
}

int32_t ItemOf(const GXGENDIALOGSTR* items, int32_t count, int32_t control) {
  for (int32_t i = 0; i < count; ++i)
    if (items[i].control == control) return i;
  return -1;
}

std::u16string Text(HINSTANCE module, uint32_t id) {
  std::u16string s = id ? gxw::LoadStr(module, id) : std::u16string();
  return s.empty() ? gxw::LoadStr(gxSysRes(), kOpenText) : s;
}

bool Relative(const std::u16string& name) {
  return !name.empty() && name[0] != u'/' && name[0] != u'\\' && !(name.size() > 1 && name[1] == u':');
}

// The template's items with the name box and the type list (each added
// after the template's own when it has none), or null.
GXGENDIALOGSTR* Items(HINSTANCE module, uint32_t id, int32_t* count) {
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(module, id, &n);
  if (!items) return nullptr;
  const bool name = ItemOf(items, n, GX_FILEDLG_NAME) >= 0, type = ItemOf(items, n, GX_FILEDLG_TYPES) >= 0;
  const int32_t total = n + (name ? 0 : 1) + (type ? 0 : 1);
  if (total != n) {
    // The items hold nothing that points back at them: they move as they
    // are.
    auto* grown = static_cast<GXGENDIALOGSTR*>(std::realloc(items, static_cast<size_t>(total) * sizeof(GXGENDIALOGSTR)));
    if (!grown) {
      gxFreeDialogData(items, n);
      return nullptr;
    }
    items = grown;
    for (int32_t i = n; i < total; ++i) items[i] = GXGENDIALOGSTR{};
    int32_t next = n;
    if (!name) {
      items[next].kind = GXDLG_KIND_TEXT;
      items[next++].control = GX_FILEDLG_NAME;
    }
    if (!type) {
      items[next].kind = GXDLG_KIND_LIST;
      items[next].control = GX_FILEDLG_TYPES;
    }
  }
  *count = total;
  return items;
}

void Remember(uint32_t id, const std::u16string& title, const std::u16string& button, int32_t types,
              const uint8_t* client, const std::u16string& folder) {
  std::lock_guard<std::mutex> lock(g_faceMutex);
  g_face = GXFILEDLGFACE{};
  g_face.dialog = id;
  gxw::CopyOut(title, g_face.title, 128);
  gxw::CopyOut(button, g_face.button, 64);
  g_face.types = types;
  std::memcpy(g_face.client, client, sizeof g_face.client);
  gxw::CopyOut(folder, g_face.folder, 261);
  g_hasFace = true;
}

// The folder a chosen name lies in exists (a bare name: the current one).
bool FolderExists(const std::u16string& name) {
  const size_t slash = name.find_last_of(u"/\\");
  if (slash == std::u16string::npos) return true;
  const std::u16string folder = slash == 0 ? std::u16string(u"/") : name.substr(0, slash);
  return gxDirExists(folder.c_str()) != 0;
}

// ---- the window on the desktop ----

// The window's own controls (the name box and the type list keep the ids
// an extension template knows them by).
enum : int32_t { kFolderLine = 1121, kUp = 1122, kFiles = 1123, kPreview = 1124, kNameLabel = 1125, kTypeLabel = 1126 };
constexpr char16_t kPreviewClass[] = u"GXFILEPREVIEW";
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE, kStop = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr size_t kMaxListed = 20000;  // entries of one folder the list shows at most

// What the window shows: the folder, its sub-folders and the files of the
// chosen type, and the extension's owner-drawn item shown beside the list
// (the preview), -1 for none.
struct Desk {
  Run* run;
  GXOPENFILENAME* request;
  uint32_t id;
  std::u16string folder;
  std::vector<std::u16string> folders, files;
  int32_t preview = -1;
  bool quiet = false;  // the window itself is setting the name box
  HINSTANCE templates{};       // the module of the extension's template (its labels)
  HWND window{};
  std::vector<int32_t> extras;  // the extension's other items shown, by index
};
thread_local std::vector<Desk*> t_desks;  // the windows open on this thread

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// A name against a pattern with '*' and '?', letter case aside.
bool Matches(const std::u16string& name, size_t n, const std::u16string& pattern, size_t p) {
  while (p < pattern.size()) {
    if (pattern[p] == u'*') {
      for (size_t k = n; k <= name.size(); ++k)
        if (Matches(name, k, pattern, p + 1)) return true;
      return false;
    }
    if (n >= name.size() || (pattern[p] != u'?' && Lower(pattern[p]) != Lower(name[n]))) return false;
    ++n;
    ++p;
  }
  return n == name.size();
}

// The patterns of a type entry "Name (*.a;*.b)": those in its last
// parentheses; every file when it has none.
std::vector<std::u16string> Patterns(const std::u16string& entry) {
  std::vector<std::u16string> out;
  const size_t open = entry.rfind(u'('), close = entry.rfind(u')');
  if (open != std::u16string::npos && close != std::u16string::npos && close > open) {
    const std::u16string inside = entry.substr(open + 1, close - open - 1);
    size_t from = 0;
    while (from <= inside.size()) {
      const size_t semi = inside.find(u';', from);
      std::u16string one = inside.substr(from, semi == std::u16string::npos ? std::u16string::npos : semi - from);
      while (!one.empty() && one.front() == u' ') one.erase(one.begin());
      while (!one.empty() && one.back() == u' ') one.pop_back();
      if (!one.empty()) out.push_back(one == u"*.*" ? u"*" : one);
      if (semi == std::u16string::npos) break;
      from = semi + 1;
    }
  }
  if (out.empty()) out.push_back(u"*");
  return out;
}

std::u16string Joined(const std::u16string& folder, const std::u16string& name) {
  if (folder.empty()) return name;
  return folder.back() == u'/' ? folder + name : folder + u"/" + name;
}

std::u16string ParentOf(const std::u16string& folder) {
  const size_t slash = folder.find_last_of(u'/');
  if (slash == std::u16string::npos) return folder;
  return slash == 0 ? std::u16string(u"/") : folder.substr(0, slash);
}

bool LessByName(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return Lower(a[i]) < Lower(b[i]);
  return a.size() < b.size();
}

Desk* DeskOf(HWND dialog) { return reinterpret_cast<Desk*>(gxGetWindowData(dialog, GX_DWL_USER)); }

HWND Control(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; children && i < n; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

std::u16string WindowText(HWND w) {
  std::u16string t(static_cast<size_t>(std::max(GetWindowTextLength(w), 0)) + 1, u'\0');
  const int32_t n = GetWindowText(w, t.data(), static_cast<int32_t>(t.size()));
  t.resize(static_cast<size_t>(std::max(n, 0)));
  return t;
}

// The hook hears the window's notifications with the window as the
// dialog; the preview repaints after, as the hook may have changed it.
LRESULT DeskHook(HWND dialog, Desk& d, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = Hook(*d.run, dialog, message, wParam, lParam);
  if (HWND preview = Control(dialog, kPreview)) InvalidateRect(preview, nullptr, 0);
  return answer;
}

// Lists the folder: "[name]" for each sub-folder, then the files the
// chosen type's patterns take, each group by name.
void ListFolder(HWND dialog, Desk& d) {
  GXOPENFILENAME& r = *d.request;
  const GXGENDIALOGSTR& type = r.items[r.typeItem];
  const int32_t chosen = static_cast<int32_t>(type.value);
  const std::vector<std::u16string> patterns =
      Patterns(chosen >= 0 && chosen < type.entryCount && type.entries ? std::u16string(type.entries[chosen]) : u"");
  d.folders.clear();
  d.files.clear();
  GXFFSTR found{};
  const std::u16string all = Joined(d.folder, u"*");
  for (int32_t more = gxFindFirst(all.c_str(), &found, 0); more == 0; more = gxFindNext(&found)) {
    if (d.folders.size() + d.files.size() >= kMaxListed) {
      gxFindClose(&found);
      break;
    }
    const std::u16string name = found.foundName;
    if (name == u"." || name == u"..") continue;
    if (found.attrib & GX_ATTR_DIRECTORY) {
      d.folders.push_back(name);
    } else {
      for (const std::u16string& p : patterns)
        if (Matches(name, 0, p, 0)) {
          d.files.push_back(name);
          break;
        }
    }
  }
  std::sort(d.folders.begin(), d.folders.end(), LessByName);
  std::sort(d.files.begin(), d.files.end(), LessByName);
  HWND list = Control(dialog, kFiles);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::u16string& f : d.folders) {
    const std::u16string shown = u"[" + f + u"]";
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  for (const std::u16string& f : d.files) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  SetWindowText(Control(dialog, kFolderLine), d.folder.c_str());
  EnableWindow(Control(dialog, kUp), ParentOf(d.folder) != d.folder);
}

void EnterFolder(HWND dialog, Desk& d, const std::u16string& folder) {
  if (!gxDirExists(folder.c_str())) return;
  d.folder = folder;
  while (d.folder.size() > 1 && d.folder.back() == u'/') d.folder.pop_back();
  ListFolder(dialog, d);
}

// Sets the name box (the hook hears of it as of a name the user typed).
void SetName(HWND dialog, const std::u16string& name) {
  SetWindowText(Control(dialog, GX_FILEDLG_NAME), name.c_str());
}

// OK: a folder's name opens it; a file's name, in the folder shown when
// relative, is offered to the hook, which may refuse it (the window stays
// open).
void Accept(HWND dialog, Desk& d) {
  GXOPENFILENAME& r = *d.request;
  std::u16string name = WindowText(Control(dialog, GX_FILEDLG_NAME));
  if (name.empty()) return;
  const std::u16string chosen = Relative(name) ? Joined(d.folder, name) : name;
  if (gxDirExists(chosen.c_str())) {
    EnterFolder(dialog, d, chosen);
    SetName(dialog, u"");
    return;
  }
  if (static_cast<int32_t>(chosen.size()) >= r.fileSize) {
    gxw::TraceLine("file dialog " + std::to_string(d.id) + ": the name does not fit its buffer");
    gxRunMessageBox(dialog, u"The name is too long.", WindowText(dialog).c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  if ((r.flags & GX_OFN_PATHMUSTEXIST) && !FolderExists(chosen)) {
    gxw::TraceLine("file dialog " + std::to_string(d.id) + ": no folder for '" + kvos::ToUtf8(chosen) + "'");
    gxRunMessageBox(dialog, u"The folder does not exist.", WindowText(dialog).c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  const std::u16string before(r.file, std::find(r.file, r.file + r.fileSize - 1, u'\0'));
  const int32_t typeBefore = r.filterIndex;
  gxw::CopyOut(chosen, r.file, r.fileSize);
  r.filterIndex = static_cast<int32_t>(r.items[r.typeItem].value) + 1;
  if (!DeskHook(dialog, d, GX_FDN_FILEOK, 0, reinterpret_cast<LPARAM>(&r))) {
    gxEndDialog(dialog, 1);
    return;
  }
  gxw::CopyOut(before, r.file, r.fileSize);
  r.filterIndex = typeBefore;
  gxw::TraceLine("file dialog " + std::to_string(d.id) + ": the hook refused '" + kvos::ToUtf8(chosen) + "'");
}

LRESULT DeskProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Desk* d = reinterpret_cast<Desk*>(lParam);
    gxSetWindowData(dialog, GX_DWL_USER, lParam);
    GXOPENFILENAME& r = *d->request;
    const GXGENDIALOGSTR& type = r.items[r.typeItem];
    HWND types = Control(dialog, GX_FILEDLG_TYPES);
    for (int32_t i = 0; type.entries && i < type.entryCount; ++i)
      SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.entries[i] ? type.entries[i] : u""));
    SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(type.value), 0);
    d->quiet = true;
    SetWindowText(Control(dialog, GX_FILEDLG_NAME), r.items[r.nameItem].text);
    d->quiet = false;
    for (int32_t i : d->extras) {
      const GXGENDIALOGSTR& it = r.items[i];
      HWND c = Control(dialog, it.control);
      if (it.kind == GXDLG_KIND_CHECK) SendMessage(c, BM_SETCHECK, it.value ? BST_CHECKED : BST_UNCHECKED, 0);
      EnableWindow(c, (it.flags & GXDLG_DISABLED) ? 0 : 1);
      ShowWindow(c, (it.flags & GXDLG_HIDDEN) ? SW_HIDE : SW_SHOW);
    }
    ListFolder(dialog, *d);
    d->run->initSent = true;
    DeskHook(dialog, *d, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&r));
    SetFocus(Control(dialog, GX_FILEDLG_NAME));
    return 0;
  }
  Desk* d = DeskOf(dialog);
  if (!d || message != WM_COMMAND) return 0;
  GXOPENFILENAME& r = *d->request;
  const int32_t id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case GX_FILEDLG_NAME:
      if (code == GX_EN_CHANGE) {
        // The items hold the name as the hook reads it.
        GXGENDIALOGSTR& name = r.items[r.nameItem];
        gxw::CopyOut(WindowText(Control(dialog, GX_FILEDLG_NAME)), name.text, name.textSize);
        if (!d->quiet) DeskHook(dialog, *d, GX_FDN_SELCHANGE, 0, reinterpret_cast<LPARAM>(&r));
      }
      return 1;
    case GX_FILEDLG_TYPES:
      if (code == CBN_SELCHANGE) {
        const LRESULT chosen = SendMessage(Control(dialog, GX_FILEDLG_TYPES), CB_GETCURSEL, 0, 0);
        if (chosen < 0) return 1;
        r.items[r.typeItem].value = chosen;
        ListFolder(dialog, *d);
        d->run->inTypeChange = true;
        DeskHook(dialog, *d, GX_FDN_TYPECHANGE, static_cast<WPARAM>(chosen + 1), reinterpret_cast<LPARAM>(&r));
        d->run->inTypeChange = false;
      }
      return 1;
    case kFiles: {
      const LRESULT at = SendMessage(Control(dialog, kFiles), LB_GETCURSEL, 0, 0);
      if (at < 0) return 1;
      const auto i = static_cast<size_t>(at);
      const bool isFolder = i < d->folders.size();
      if (code == LBN_SELCHANGE && !isFolder && i - d->folders.size() < d->files.size())
        SetName(dialog, d->files[i - d->folders.size()]);
      if (code == LBN_DBLCLK) {
        if (isFolder) EnterFolder(dialog, *d, Joined(d->folder, d->folders[i]));
        else Accept(dialog, *d);
      }
      return 1;
    }
    case kUp:
      EnterFolder(dialog, *d, ParentOf(d->folder));
      return 1;
    case IDOK: {
      // Enter on a folder of the list opens it.
      HWND list = Control(dialog, kFiles);
      const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
      if (GetFocus() == list && at >= 0 && static_cast<size_t>(at) < d->folders.size()) {
        EnterFolder(dialog, *d, Joined(d->folder, d->folders[static_cast<size_t>(at)]));
        return 1;
      }
      Accept(dialog, *d);
      return 1;
    }
    case IDCANCEL:
      gxEndDialog(dialog, 0);
      return 1;
    default:
      break;
  }
  // The extension's own controls: a check box turned over is a change of
  // its item, a button pressed a command, as the data-driven dialog's.
  for (int32_t i : d->extras) {
    GXGENDIALOGSTR& it = r.items[i];
    if (it.control != id || code != BN_CLICKED) continue;
    if (it.kind == GXDLG_KIND_CHECK) {
      it.value = SendMessage(Control(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
      it.flags |= GXDLG_CHANGED;
      GXDLGNOTIFYSTR n{};
      n.items = r.items;
      n.count = r.itemCount;
      n.item = i;
      n.control = it.control;
      n.state = r.hookData;
      DeskHook(dialog, *d, GXDLG_ITEMCHANGED, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&n));
    } else {
      constexpr uint32_t kPressed = 5;
      DeskHook(dialog, *d, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(id) | (kPressed << 16)),
               static_cast<LPARAM>(r.hookData));
    }
    return 1;
  }
  return 0;
}

// The preview: the extension's owner-drawn item, drawn by the hook on the
// window's own context as it paints.
LRESULT PreviewProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    HWND dialog = GetParent(w);
    Desk* d = DeskOf(dialog);
    if (dc && d && d->preview >= 0) {
      GXOPENFILENAME& r = *d->request;
      RECT area{};
      GetClientRect(w, &area);
      if (HBRUSH face = gxCreateSolidBrush(gxGetSysColor(GX_COLOR_WINDOW))) {
        gxFillRect(dc, &area, face);
        gxDeleteBrush(face);
      }
      GXDLGNOTIFYSTR n{};
      n.items = r.items;
      n.count = r.itemCount;
      n.item = d->preview;
      n.control = r.items[d->preview].control;
      n.state = r.hookData;
      n.dc = dc;
      n.rect = area;
      Hook(*d->run, dialog, WM_DRAWITEM, static_cast<WPARAM>(d->preview), reinterpret_cast<LPARAM>(&n));
    }
    EndPaint(w, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProc(w, message, wParam, lParam);
}

// The window in dialog units: the folder line with Up, the list (the
// preview beside it when the extension has one), the name box and the type
// list with their labels, OK and Cancel.
int32_t RunOnDesktop(Run& run, uint32_t id, const std::u16string& title, const std::u16string& button,
                     const std::u16string& folder, HINSTANCE templates) {
  GXOPENFILENAME& r = *run.request;
  if (!gxClassExists(kPreviewClass)) {
    GXWNDCLASS cls{0, PreviewProc, 0, gxSysRes(), kPreviewClass};
    gxRegisterClass(&cls);
  }
  gxRegisterStandardControls();
  Desk d{&run, &r, id, folder};
  d.templates = templates;
  while (d.folder.size() > 1 && d.folder.back() == u'/') d.folder.pop_back();
  for (int32_t i = 0; i < r.itemCount; ++i)
    if (r.items[i].kind == GXDLG_OWNERDRAWN && d.preview < 0) d.preview = i;
  const int32_t side = d.preview >= 0 ? 130 : 0;
  // The extension's other items: its check boxes and buttons, each on a
  // row under the type list, labelled as its template says (or by its
  // text).
  const GXRESENTRY* lookEntry = gxFindResource(templates, GXRES_DIALOGLOOK, id);
  const auto* look = lookEntry && lookEntry->data && static_cast<int32_t>(lookEntry->count) <= r.itemCount
                         ? static_cast<const GXRESDIALOGLOOK*>(lookEntry->data)
                         : nullptr;
  std::vector<std::u16string> labels;
  labels.reserve(static_cast<size_t>(std::max(r.itemCount, 0)));
  for (int32_t i = 0; i < r.itemCount; ++i) {
    const GXGENDIALOGSTR& it = r.items[i];
    if (i == r.nameItem || i == r.typeItem || i == d.preview || it.control <= 0) continue;
    if (it.kind != GXDLG_KIND_CHECK && it.kind != GXDLG_KIND_NONE) continue;
    std::u16string label;
    if (look && look->items && i < static_cast<int32_t>(lookEntry->count) && look->items[i].label)
      label = look->items[i].label;
    if (label.empty() && it.text) label = it.text;
    if (label.empty()) continue;
    d.extras.push_back(i);
    labels.push_back(label);
  }
  const int32_t extraTop = 176, extraRow = 14;
  std::vector<GXDLGCONTROL> controls = {
      {kFolderLine, u"Static", u"", kChild, 6, 6, 220 + side, 10},
      {kUp, u"BUTTON", u"&Up", kStop | BS_PUSHBUTTON, 230 + side, 4, 40, 14},
      {kFiles, u"LISTBOX", u"", kStop | LBS_NOTIFY, 6, 22, 264, 110},
      {kPreview, kPreviewClass, u"", d.preview >= 0 ? kChild : WS_CHILD, 276, 22, 124, 110},
      {kNameLabel, u"Static", u"File &name:", kChild, 6, 140, 52, 10},
      {GX_FILEDLG_NAME, u"Edit", u"", kStop | GX_ES_AUTOHSCROLL, 60, 138, 150 + side, 13},
      {kTypeLabel, u"Static", u"Files of &type:", kChild, 6, 158, 52, 10},
      {GX_FILEDLG_TYPES, u"COMBOBOX", u"", kStop | CBS_DROPDOWNLIST, 60, 156, 150 + side, 80},
      {IDOK, u"BUTTON", button.c_str(), kStop | BS_DEFPUSHBUTTON, 220 + side, 138, 50, 14},
      {IDCANCEL, u"BUTTON", u"Cancel", kStop | BS_PUSHBUTTON, 220 + side, 156, 50, 14},
  };
  for (size_t k = 0; k < d.extras.size(); ++k) {
    const GXGENDIALOGSTR& it = r.items[d.extras[k]];
    const int32_t y = extraTop + static_cast<int32_t>(k) * extraRow;
    if (it.kind == GXDLG_KIND_CHECK)
      controls.push_back({it.control, u"BUTTON", labels[k].c_str(), kStop | BS_AUTOCHECKBOX, 6, y, 264 + side, 12});
    else
      controls.push_back({it.control, u"BUTTON", labels[k].c_str(), kStop | BS_PUSHBUTTON, 6, y, 80, 14});
  }
  const int32_t height = extraTop + static_cast<int32_t>(d.extras.size()) * extraRow;
  const GXDLGTEMPLATE form{id, title.c_str(), 276 + side, height, controls.data(), static_cast<int32_t>(controls.size())};
  gxw::TraceLine("file dialog " + std::to_string(id) + " opens on the desktop");
  HWND dialog = gxCreateDialogIndirect(gxSysRes(), &form, HWND(), DeskProc, reinterpret_cast<LPARAM>(&d));
  if (!dialog) return 0;
  d.window = dialog;
  // Centred on the owner's top-level window.
  HWND top = r.owner;
  while (top && GetParent(top)) top = GetParent(top);
  RECT at{}, over{};
  GetWindowRect(dialog, &at);
  if (top && gxGetScreenRect(top, &over)) {
    const int32_t w = at.right - at.left, h = at.bottom - at.top;
    MoveWindow(dialog, over.left + (over.right - over.left - w) / 2, over.top + (over.bottom - over.top - h) / 2, w, h, 0);
  }
  t_desks.push_back(&d);
  const intptr_t answer = gxRunModalDialog(dialog, r.owner);
  t_desks.erase(std::find(t_desks.begin(), t_desks.end(), &d));
  if (IsWindow(dialog)) DestroyWindow(dialog);
  // A hook that ended the dialog itself gives its own result.
  if (run.ended) return run.endResult;
  return answer == 1 ? 1 : 0;
}

// A data-driven dialog shown as the file dialog: the procedure hears the
// window's acts as a data-driven dialog's procedure does, through the null
// handle, and ends it with gxGenEndDialog on that handle.
struct ItemsDialog {
  GXGENDLGPROC proc;
  GXGENDIALOGSTR* items;
  int32_t count;
  intptr_t state;
  int32_t nameItem, typeItem;
};

LRESULT ItemsHook(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (t_runs.empty()) return 0;
  const GXOPENFILENAME& r = *t_runs.back()->request;
  auto* b = reinterpret_cast<ItemsDialog*>(r.hookData);
  if (!b || !b->proc) return 0;
  GXDLGNOTIFYSTR n{};
  LRESULT answer = 0;
  if (message == GX_FDN_SELCHANGE || message == GX_FDN_TYPECHANGE) {
    n.items = b->items;
    n.count = b->count;
    n.item = message == GX_FDN_SELCHANGE ? b->nameItem : b->typeItem;
    n.control = b->items[n.item].control;
    n.state = b->state;
    b->items[n.item].flags |= GXDLG_CHANGED;
    answer = b->proc(HWND(), GXDLG_ITEMCHANGED, static_cast<WPARAM>(n.item), reinterpret_cast<LPARAM>(&n));
  } else if (message == GXDLG_ITEMCHANGED || message == WM_DRAWITEM || message == GXDLG_POINTER) {
    n = *reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    n.state = b->state;
    answer = b->proc(HWND(), message, wParam, reinterpret_cast<LPARAM>(&n));
  } else if (message == WM_COMMAND) {
    answer = b->proc(HWND(), WM_COMMAND, wParam, static_cast<LPARAM>(b->state));
  } else {
    return 0;  // the opening was told already; a file offered is taken
  }
  int32_t result = 0;
  if (gxw::InnermostModalEnded(&result)) gxw::EndFileDialogWindow(dialog, result);
  return answer;
}

}  // namespace

int32_t gxGetFileNameDialog(GXOPENFILENAME* r) {
  if (!r || !r->file || r->fileSize < 2 || r->fileSize > kMaxName) return 0;
  HINSTANCE module = r->module ? r->module : gxGetAppRes();
  const uint32_t id = r->extension ? r->extension : GX_FILE_DIALOG;
  HINSTANCE templates = r->extension ? module : gxSysRes();
  int32_t count = 0;
  GXGENDIALOGSTR* items = Items(templates, id, &count);
  if (!items) {
    gxw::TraceLine("file dialog " + std::to_string(id) + ": no such template");
    return 0;
  }
  const int32_t nameItem = ItemOf(items, count, GX_FILEDLG_NAME), typeItem = ItemOf(items, count, GX_FILEDLG_TYPES);
  // The name box edits a copy: the caller's buffer changes only when a
  // file is accepted.
  const std::u16string original(r->file, std::find(r->file, r->file + r->fileSize - 1, u'\0'));
  GXGENDIALOGSTR& name = items[nameItem];
  std::free(name.text);
  name.kind = GXDLG_KIND_TEXT;
  name.text = static_cast<char16_t*>(std::calloc(static_cast<size_t>(r->fileSize), sizeof(char16_t)));
  name.textSize = name.text ? r->fileSize : 0;
  if (!name.text) {
    gxFreeDialogData(items, count);
    return 0;
  }
  gxw::CopyOut(original, name.text, r->fileSize);
  GXGENDIALOGSTR& type = items[typeItem];
  if (r->filter) {
    int32_t entries = 0;
    const char16_t* const* list = gxLoadStringArray(module, r->filter, &entries);
    type.entries = list;
    type.entryCount = list ? entries : 0;
  } else if (r->filterTexts && r->filterCount > 0) {
    type.entries = r->filterTexts;
    type.entryCount = r->filterCount;
  }
  if (type.entryCount > 0) {
    type.lower = 0;
    type.upper = type.entryCount - 1;
  }
  type.value = r->filterIndex >= 1 && r->filterIndex <= type.entryCount ? r->filterIndex - 1 : 0;
  gxSetDialogInitHandler(items, count, 1);

  char16_t here[261] = {};
  const std::u16string folder = r->folder ? std::u16string(r->folder) : gxGetCwd(here, 261) ? here : u"";
  const std::u16string title = Text(module, r->title), button = Text(module, r->buttonText);
  Remember(id, title, button, type.entryCount, r->client, folder);
  gxw::TraceLine("file dialog " + std::to_string(id) + " \"" + kvos::ToUtf8(title) + "\" [" + kvos::ToUtf8(button) +
                 "]: " + std::to_string(type.entryCount) + " types in '" + kvos::ToUtf8(folder) + "'");

  Run run{r, false, false, false, false, 0};
  r->items = items;
  r->itemCount = count;
  r->nameItem = nameItem;
  r->typeItem = typeItem;
  t_runs.push_back(&run);
  int32_t result = 0;
  // On the desktop a dialog nobody is scripted to answer waits for its user.
  const bool user = gxOnDisplay() && gxDialogAnsweredByDefault(id);
  if (user) result = RunOnDesktop(run, id, title, button, folder, templates);
  for (int32_t attempt = 0; !user && attempt < kMaxRefusals; ++attempt) {
    run.running = true;
    const int32_t answer = gxGenDialogBox(templates, id, r->owner, FileDialogProc, items, count,
                                          reinterpret_cast<intptr_t>(&run));
    run.running = false;
    if (run.ended) {
      result = run.endResult;
      break;
    }
    if (!answer || !name.text[0]) break;
    std::u16string chosen = name.text;
    if (Relative(chosen) && r->folder && r->folder[0]) {
      std::u16string base = r->folder;
      if (base.back() != u'/' && base.back() != u'\\') base += u'/';
      chosen = base + chosen;
    }
    if (static_cast<int32_t>(chosen.size()) >= r->fileSize) {
      gxw::TraceLine("file dialog " + std::to_string(id) + ": the name does not fit its buffer");
      break;
    }
    if ((r->flags & GX_OFN_PATHMUSTEXIST) && !FolderExists(chosen)) {
      gxw::TraceLine("file dialog " + std::to_string(id) + ": no folder for '" + kvos::ToUtf8(chosen) + "'");
      if (gxDialogAnsweredByDefault(id)) break;
      continue;
    }
    gxw::CopyOut(chosen, r->file, r->fileSize);
    const int32_t typeBefore = r->filterIndex;
    r->filterIndex = static_cast<int32_t>(type.value) + 1;
    if (!Hook(run, HWND(), GX_FDN_FILEOK, 0, reinterpret_cast<LPARAM>(r))) {
      result = 1;
      break;
    }
    // Refused: the dialog stays open while someone is there to answer it.
    gxw::CopyOut(original, r->file, r->fileSize);
    r->filterIndex = typeBefore;
    gxw::TraceLine("file dialog " + std::to_string(id) + ": the hook refused '" + kvos::ToUtf8(chosen) + "'");
    if (gxDialogAnsweredByDefault(id)) break;
  }
  t_runs.pop_back();
  r->items = nullptr;
  r->itemCount = 0;
  r->nameItem = r->typeItem = -1;
  gxFreeDialogData(items, count);
  return result;
}

const char16_t* gxFileDialogName(const GXOPENFILENAME* request) {
  for (const Run* run : t_runs)
    if (run->request == request && request->items && request->nameItem >= 0) return request->items[request->nameItem].text;
  return nullptr;
}

BOOL gxIsLegacyCommDialog() { return 0; }

BOOL gxLastFileDialog(GXFILEDLGFACE* face) {
  std::lock_guard<std::mutex> lock(g_faceMutex);
  if (!face || !g_hasFace) return 0;
  *face = g_face;
  return 1;
}

bool gxw::EndFileDialogWindow(HWND dialog, int32_t result) {
  for (Desk* d : t_desks)
    if (d->window == dialog) {
      if (!d->run->ended) {
        d->run->ended = true;
        d->run->endResult = result;
      }
      gxEndDialog(dialog, result);
      return true;
    }
  return false;
}

bool gxw::RunFileDialogItems(HINSTANCE module, uint32_t id, HWND owner, GXGENDLGPROC proc, GXGENDIALOGSTR* items,
                             int32_t count, intptr_t state, int32_t* result) {
  if (!items || count <= 0) return false;
  const int32_t area = ItemOf(items, count, GX_FILEDLG_AREA);
  if (area < 0 || !items[area].text || items[area].textSize < 2) return false;
  int32_t type = ItemOf(items, count, GX_FILEDLG_TYPES);
  for (int32_t i = 0; type < 0 && i < count; ++i)
    if (items[i].control == 0 && (items[i].kind == GXDLG_KIND_CHOICE || items[i].kind == GXDLG_KIND_LIST)) type = i;
  if (type < 0) return false;
  ItemsDialog b{proc, items, count, state, area, type};
  GXOPENFILENAME r{};
  r.owner = owner;
  r.module = module;
  r.file = items[area].text;
  r.fileSize = items[area].textSize;
  r.hook = ItemsHook;
  r.hookData = reinterpret_cast<intptr_t>(&b);
  r.items = items;
  r.itemCount = count;
  r.nameItem = area;
  r.typeItem = type;
  const GXRESENTRY* look = gxFindResource(module, GXRES_DIALOGLOOK, id);
  const auto* l = look && look->data ? static_cast<const GXRESDIALOGLOOK*>(look->data) : nullptr;
  const std::u16string title = l && l->title && *l->title ? std::u16string(l->title) : Text(module, 0);
  char16_t here[261] = {};
  const std::u16string folder = gxGetCwd(here, 261) ? here : u"";
  Remember(id, title, u"OK", items[type].entryCount, r.client, folder);
  Run run{&r, true, false, false, false, 0};
  t_runs.push_back(&run);
  *result = RunOnDesktop(run, id, title, u"OK", folder, module);
  t_runs.pop_back();
  gxw::TraceLine("dialog " + std::to_string(id) + " -> " + std::to_string(*result) + " (by its user, as a file dialog)");
  return true;
}
