// The folder browser: a data-driven dialog of the library's own module
// whose text is the folder; only a folder that exists is taken. On the
// desktop with nobody scripted to answer it, a window of its own: the
// folder in a box, its sub-folders in a list, Up, OK and Cancel.
#include "gxwin/folderbrowse.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gxmemman/findfile.h"
#include "gxmemman/strings.h"
#include "gxwin/display.h"
#include "gxwin/edit.h"
#include "gxwin/listbox.h"
#include "gxwin/msgbox.h"
#include "gxwin/windialog.h"

namespace {

// Asks the user for an existing folder and copies its path to the caller's buffer, by one of two
// routes that gxBrowseForFolder picks between. The desktop route keeps a Browse on the stack,
// which the dialog reaches through its window data: Show fills it and the controls, BrowseProc
// turns clicks into further Show calls or an end code. The other route passes folder and title
// through the dialog's data items and reads the folder back. Both leave the caller's buffer
// untouched unless they succeed.
enum : int32_t { kTitleLine = 1131, kFolderBox = 1132, kFolders = 1133, kUp = 1134 };
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE, kStop = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr size_t kMaxListed = 20000;  // sub-folders the list shows at most
// Counts the terminator, so a path may have at most 260 characters.
constexpr int32_t kMaxFolder = 261;

struct Browse {
  std::u16string folder;  // the folder whose sub-folders are listed
  // In the same order as the list's rows, because a row's index is used directly to look up the
  // name here.
  std::vector<std::u16string> subs;
  std::u16string chosen;  // the folder confirmed
};

// Gives a null handle when no child has the id.
HWND Control(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; children && i < n; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

std::u16string WindowText(HWND w) {
  // One place more than the text length, for the terminator; the resize below then cuts the string
  // to what was really copied.
  std::u16string t(static_cast<size_t>(std::max(GetWindowTextLength(w), 0)) + 1, u'\0');
  const int32_t n = GetWindowText(w, t.data(), static_cast<int32_t>(t.size()));
  t.resize(static_cast<size_t>(std::max(n, 0)));
  return t;
}

// Adds a slash only where one is needed: "/" and "usr" give "/usr", "/home" and "a" give
// "/home/a".
std::u16string Joined(const std::u16string& folder, const std::u16string& name) {
  return folder.empty() || folder.back() == u'/' ? folder + name : folder + u"/" + name;
}

// "/usr/lib" gives "/usr" and "/usr" gives "/". The root and a name without a slash come back
// unchanged, which Show takes as having nowhere further up.
std::u16string ParentOf(const std::u16string& folder) {
  const size_t slash = folder.find_last_of(u'/');
  if (slash == std::u16string::npos) return folder;
  return slash == 0 ? std::u16string(u"/") : folder.substr(0, slash);
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
// Folds only A to Z, so other letters sort by code unit. When one name begins the other, the
// shorter comes first; names differing only in case count as equal.
bool LessByName(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return Lower(a[i]) < Lower(b[i]);
  return a.size() < b.size();
}

Browse* BrowseOf(HWND dialog) { return reinterpret_cast<Browse*>(gxGetWindowData(dialog, GX_DWL_USER)); }

// Shows a folder: its path in the box, its sub-folders by name in the list.
void Show(HWND dialog, Browse& b, std::u16string folder) {
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  // A folder that has gone leaves the list, the box and b.folder as they were.
  if (!gxDirExists(folder.c_str())) return;
  b.folder = folder;
  b.subs.clear();
  GXFFSTR found{};
  const std::u16string all = Joined(folder, u"*");
  for (int32_t more = gxFindFirst(all.c_str(), &found, GX_ATTR_DIRECTORY); more == 0; more = gxFindNext(&found)) {
    // The search is still open when the limit ends the loop early, so it has to be closed here.
    if (b.subs.size() >= kMaxListed) {
      gxFindClose(&found);
      break;
    }
    const std::u16string name = found.foundName;
    if (name != u"." && name != u".." && (found.attrib & GX_ATTR_DIRECTORY) && !(found.attrib & GX_ATTR_HIDDEN))
      b.subs.push_back(name);
  }
  // Sort before filling the list: the rows are added in this order and must match the indexes of
  // b.subs.
  std::sort(b.subs.begin(), b.subs.end(), LessByName);
  HWND list = Control(dialog, kFolders);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::u16string& s : b.subs) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  SetWindowText(Control(dialog, kFolderBox), folder.c_str());
  EnableWindow(Control(dialog, kUp), ParentOf(folder) != folder);
}

LRESULT BrowseProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Until this is stored, BrowseOf gives null and the messages are answered with 0 below.
    gxSetWindowData(dialog, GX_DWL_USER, lParam);
    Browse* b = reinterpret_cast<Browse*>(lParam);
    Show(dialog, *b, b->folder);
    SetFocus(Control(dialog, kFolders));
    return 0;
  }
  Browse* b = BrowseOf(dialog);
  if (!b || message != WM_COMMAND) return 0;
  const int32_t id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kFolders) {
    const LRESULT at = SendMessage(Control(dialog, kFolders), LB_GETCURSEL, 0, 0);
    // No selection gives a negative index.
    if (at < 0 || static_cast<size_t>(at) >= b->subs.size()) return 1;
    const std::u16string sub = Joined(b->folder, b->subs[static_cast<size_t>(at)]);
    // A click names the folder, a double click opens it.
    if (code == LBN_SELCHANGE) SetWindowText(Control(dialog, kFolderBox), sub.c_str());
    if (code == LBN_DBLCLK) Show(dialog, *b, sub);
    return 1;
  }
  if (id == kUp) {
    Show(dialog, *b, ParentOf(b->folder));
    return 1;
  }
  if (id == IDOK) {
    // The box decides, not b->folder, so a typed path or a sub-folder clicked once can be
    // confirmed without being opened.
    std::u16string named = WindowText(Control(dialog, kFolderBox));
    while (named.size() > 1 && named.back() == u'/') named.pop_back();
    if (named.empty() || static_cast<int32_t>(named.size()) >= kMaxFolder || !gxDirExists(named.c_str())) {
      gxRunMessageBox(dialog, u"The folder does not exist.", WindowText(dialog).c_str(), MB_OK | MB_ICONWARNING);
      return 1;
    }
    // Set before the dialog ends with 1, since BrowseOnDesktop reads it after that answer.
    b->chosen = named;
    gxEndDialog(dialog, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    gxEndDialog(dialog, 0);
    return 1;
  }
  return 0;
}

// The browser's window: 1 with the folder confirmed in `chosen`, 0 cancelled.
int32_t BrowseOnDesktop(HWND owner, const std::u16string& title, const std::u16string& start, std::u16string* chosen) {
  gxRegisterStandardControls();
  Browse b;
  char16_t here[kMaxFolder] = {};
  // Starts in the wanted folder if it exists, else in the current directory, else at the root.
  b.folder = !start.empty() && gxDirExists(start.c_str()) ? start : gxGetCwd(here, kMaxFolder) ? here : u"/";
  const GXDLGCONTROL controls[] = {
      {kTitleLine, u"Static", title.c_str(), kChild, 6, 6, 220, 10},
      {kFolderBox, u"Edit", u"", kStop | GX_ES_AUTOHSCROLL, 6, 20, 176, 13},
      {kUp, u"BUTTON", u"&Up", kStop | BS_PUSHBUTTON, 186, 19, 40, 14},
      {kFolders, u"LISTBOX", u"", kStop | LBS_NOTIFY, 6, 38, 220, 110},
      {IDOK, u"BUTTON", u"OK", kStop | BS_DEFPUSHBUTTON, 120, 154, 50, 14},
      {IDCANCEL, u"BUTTON", u"Cancel", kStop | BS_PUSHBUTTON, 176, 154, 50, 14},
  };
  const GXDLGTEMPLATE form{GX_FOLDERBROWSE_DIALOG, title.empty() ? u"Folder" : title.c_str(), 232, 174, controls,
                           static_cast<int32_t>(std::size(controls))};
  // The dialog keeps a pointer to the local b, so it must be destroyed before this function
  // returns.
  HWND dialog = gxCreateDialogIndirect(gxSysRes(), &form, HWND(), BrowseProc, reinterpret_cast<LPARAM>(&b));
  if (!dialog) return 0;
  HWND top = owner;
  while (top && GetParent(top)) top = GetParent(top);
  RECT at{}, over{};
  GetWindowRect(dialog, &at);
  if (top && gxGetScreenRect(top, &over)) {
    const int32_t w = at.right - at.left, h = at.bottom - at.top;
    // Centres the dialog over the owner's outermost window: one spanning 100 to 900 and a dialog
    // 300 wide give a left edge of 100 + (800 - 300) / 2 = 350.
    MoveWindow(dialog, over.left + (over.right - over.left - w) / 2, over.top + (over.bottom - over.top - h) / 2, w, h,
               0);
  }
  const intptr_t answer = gxRunModalDialog(dialog, owner);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (answer != 1) return 0;
  *chosen = b.chosen;
  return 1;
}

std::u16string TextOf(const GXGENDIALOGSTR& item) {
  if (!item.text || item.textSize <= 0) return u"";
  const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(item.text));
  return std::u16string(item.text, static_cast<size_t>(std::min(n, item.textSize)));
}

}  // namespace

int32_t gxBrowseForFolder(HWND owner, const char16_t* title, const char16_t* start, char16_t* folder, int32_t size) {
  // Even the shortest path, "/", needs two places with its terminator.
  if (!folder || size <= 1) return 0;
  if (gxOnDisplay() && gxDialogAnsweredByDefault(GX_FOLDERBROWSE_DIALOG)) {
    std::u16string chosen;
    const int32_t room = std::min(size, kMaxFolder);
    if (!BrowseOnDesktop(owner, title ? title : u"", start ? start : u"", &chosen) ||
        static_cast<int32_t>(chosen.size()) >= room)
      return 0;
    gxCopyString(folder, chosen.c_str(), room);
    return 1;
  }
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxSysRes(), GX_FOLDERBROWSE_DIALOG, &count);
  // Item 0 carries the folder in and out, item 1 the title; both need a text buffer.
  if (!items || count < 2 || !items[0].text || !items[1].text) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  gxCopyString(items[0].text, start ? start : u"", items[0].textSize);
  gxCopyString(items[1].text, title ? title : u"", items[1].textSize);
  const int32_t ok = gxGenDialogBox(gxSysRes(), GX_FOLDERBROWSE_DIALOG, owner, nullptr, items, count, 0);
  // Copied out before the items, which hold the text, are freed.
  const std::u16string chosen = TextOf(items[0]);
  gxFreeDialogData(items, count);
  const int32_t room = std::min(size, 261);
  // A path that doesn't fit is refused rather than cut short: a size of 10 takes at most 9
  // characters.
  if (!ok || chosen.empty() || static_cast<int32_t>(chosen.size()) >= room || !gxDirExists(chosen.c_str())) return 0;
  gxCopyString(folder, chosen.c_str(), room);
  return 1;
}
