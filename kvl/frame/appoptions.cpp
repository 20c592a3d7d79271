// The Program Options dialog: the Internet connection, the music-database
// server, start-up and category preferences, the user information and the
// display switches, read from the settings and program options as the
// dialog opens and written back when it is accepted.
#include "appoptions.h"
#include "frame/frameservices.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "appcfg.h"
#include "appdbserver.h"
#include "appframe.h"
#include "apppages.h"
#include "data/userinfo.h"
#include "designs/designs.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/cfgreset.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "stocks/catsearch.h"
#include "windows/docwindow.h"

namespace {

// Works on one item array for the whole dialog: the page init functions fill it from the options,
// the dialog box and its procedure change it, and the page save functions read it back. An
// OptionsRun goes with the array and carries the category list and the reset request; the box
// hands it to the procedure, which passes it to Command. Accepted values go to the settings after
// the box has returned, and a confirmed reset takes precedence over them. Open document windows
// are redrawn last, once the item array has been freed.
constexpr char16_t kProxyName[] = u"ProxyName", kProxyPort[] = u"ProxyPort", kInternet[] = u"Internet",
                   kDatabase[] = u"Database", kUseDefault[] = u"UseDefault";
constexpr uint32_t kWarnPrefKey = 2613;
constexpr uint32_t kStrSettingOptions = 1460, kStrResetTitle = 1946, kStrResetText = 1947;
constexpr int32_t kCfgPreferences = 55, kCfgRootPaperType = 93, kCfgUseFolder = 125, kCfgStartupFolder = 126;
constexpr int32_t kControlUseDefault = 1006, kControlQuery = 1005, kControlBrowse = 1273, kControlNoFolder = 1276,
                  kControlReset = 1270;
constexpr int32_t kFolderChars = 256;  // 255 characters and the terminator
// A bit in an item's flags, not in its value; with it set on the port item the server query uses
// port 0.
constexpr uint32_t kInvalidValue = 0x2000000u;

// What the dialog's procedure works on while it runs.
struct OptionsRun {
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  // Set once the user confirms the reset. It is acted on after the box closes and outranks the
  // box's own result.
  bool reset = false;
  std::vector<std::u16string> categories;
  // Points into the strings of categories, so that vector must not change once these pointers are
  // taken.
  std::vector<const char16_t*> categoryTexts;
};

// The numbers in which are indexes into items, not control ids. GXDLG_CHANGED is set even when the
// item already had the wanted state.
void Enable(GXGENDIALOGSTR* items, std::initializer_list<int32_t> which, bool on) {
  for (int32_t i : which) {
    if (on) items[i].flags &= ~GXDLG_DISABLED;
    else items[i].flags |= GXDLG_DISABLED;
    items[i].flags |= GXDLG_CHANGED;
  }
}

// Cuts the text to fit the item's buffer, whose textSize counts the terminator: a size of 256
// holds 255 characters. An item without a buffer is left as it is.
void SetText(GXGENDIALOGSTR* item, const std::u16string& text) {
  if (!item->text || item->textSize <= 0) return;
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(item->textSize - 1));
  std::copy_n(text.data(), n, item->text);
  item->text[n] = 0;
  item->flags |= GXDLG_CHANGED;
}

// Folds A to Z only, so accented letters must match exactly. A shorter text differs at its
// terminator, which means that a zero reached in a is also the end of b.
bool SameNoCase(const char16_t* a, const char16_t* b) {
  auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (;; ++a, ++b) {
    if (low(*a) != low(*b)) return false;
    if (!*a) return true;
  }
}

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// counts as no folder.
bool IsFolder(const std::u16string& path) {
  struct stat st {};
  return stat(kvos::NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string Text(const GXGENDIALOGSTR& item) { return item.text ? std::u16string(item.text) : std::u16string(); }

// ---- page 0: start-up and category ---------------------------------------
void PrefsPageInit(OptionsRun* run) {
  GXGENDIALOGSTR* items = run->items;
  // The page knows two choices: type 1 shows as 1, every other type as 2. PrefsPageSave stores
  // choice 2 as type 4.
  items[OPT_STARTCHOICE].value = appStartupFile.type == 1 ? 1 : 2;
  stkListCategories(&run->categories);
  // Runs after the category list is complete, because growing it later could move the strings
  // these pointers refer to.
  for (const std::u16string& c : run->categories) run->categoryTexts.push_back(c.c_str());
  GXGENDIALOGSTR& list = items[OPT_CATEGORY];
  list.entries = run->categoryTexts.empty() ? nullptr : run->categoryTexts.data();
  list.entryCount = static_cast<int32_t>(run->categoryTexts.size());
  list.lower = 0;
  // Keeps the upper bound at 0 for an empty list, where the count less one would be -1.
  list.upper = std::max(0, list.entryCount - 1);
  list.value = 0;
  // Ignores case when looking for the stored category; without a match the first entry stays
  // selected.
  for (int32_t i = 0; i < list.entryCount; ++i)
    if (SameNoCase(run->categoryTexts[i], appOptions.rootPaperType)) list.value = i;
  SetText(&list, appOptions.rootPaperType);
  char16_t folder[kFolderChars] = {};
  appGetCfgString(CFG_SELECT, kCfgStartupFolder, u"", folder, kFolderChars);
  SetText(&items[OPT_FOLDER], folder);
  // The setting says "use" while the check box says "do not use", so the value is turned round: a
  // stored or missing 0 ticks the box.
  items[OPT_NOFOLDER].value = appGetCfgInt(CFG_SELECT, kCfgUseFolder, 0) == 0 ? 1 : 0;
  if (items[OPT_NOFOLDER].value) Enable(items, {OPT_P0 + 3, OPT_FOLDER, OPT_BROWSE}, false);
}

void PrefsPageSave(OptionsRun* run) {
  GXGENDIALOGSTR* items = run->items;
  appStartupFile.type = items[OPT_STARTCHOICE].value == 1 ? 1 : 4;
  const GXGENDIALOGSTR& list = items[OPT_CATEGORY];
  // A valid list index wins over the item's text. With an empty list, value 0 is not below
  // entryCount 0, so the text is taken instead.
  std::u16string category = list.value >= 0 && list.value < list.entryCount ? run->categories[list.value] : Text(list);
  if (!category.empty()) {
    // At most 63 characters are copied, which puts the terminator at index 63 or lower. An empty
    // category leaves the old one in place.
    const size_t n = std::min<size_t>(category.size(), 63);
    std::copy_n(category.data(), n, appOptions.rootPaperType);
    appOptions.rootPaperType[n] = 0;
    appWriteCfgString(CFG_MAIN, kCfgRootPaperType, appOptions.rootPaperType);
  }
  // A folder is kept with its separator at the end.
  std::u16string folder = Text(items[OPT_FOLDER]);
  // Empty text stays empty; adding the separator to it would turn "no folder" into the root
  // folder.
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  // The folder is stored even when the box says not to use it, so it is shown again the next time
  // the dialog opens.
  appWriteCfgString(CFG_SELECT, kCfgStartupFolder, folder.c_str());
  appWriteCfgInt(CFG_SELECT, kCfgUseFolder, items[OPT_NOFOLDER].value ? 0 : 1);
}

// The start-up folder chosen in the folder dialog: an existing folder.
void BrowseFolder(HWND owner, GXGENDIALOGSTR* items) {
  int32_t count = 0;
  GXGENDIALOGSTR* folder = gxLoadDialogData(gxGetAppRes(), APP_FOLDER_DIALOG, &count);
  if (!folder || count < 1 || !folder[0].text) {
    gxFreeDialogData(folder, count);
    return;
  }
  // The chooser starts without the closing separator: "/home/a/" becomes "/home/a", while a lone
  // "/" is kept.
  std::u16string start = Text(items[OPT_FOLDER]);
  while (start.size() > 1 && start.back() == u'/') start.pop_back();
  SetText(&folder[0], start);
  if (gxGenDialogBox(gxGetAppRes(), APP_FOLDER_DIALOG, owner, nullptr, folder, count, 0)) {
    std::u16string chosen = Text(folder[0]);
    if (!chosen.empty() && IsFolder(chosen)) {
      if (chosen.back() != u'/') chosen += u'/';
      // A folder too long for the field is dropped whole, because SetText would cut it into a
      // different path. With a textSize of 256, up to 255 characters fit, separator included.
      if (static_cast<int32_t>(chosen.size()) <= items[OPT_FOLDER].textSize - 1) SetText(&items[OPT_FOLDER], chosen);
    } else {
      kvos::Trace("frame: options: no folder " + kvos::ToUtf8(chosen));
    }
  }
  gxFreeDialogData(folder, count);
}

// ---- page 3: display and behaviour ---------------------------------------
void ViewPrefsPageInit(GXGENDIALOGSTR* items) {
  items[OPT_P3 + 0].value = appOptions.docBackup ? 1 : 0;
  items[OPT_P3 + 1].value = appOptions.stickyTools ? 1 : 0;
  // This switch is the opposite of the option: coordinate 0 shows as ticked. ViewPrefsPageSave
  // turns it back, so both places must change together.
  items[OPT_P3 + 2].value = appOptions.coordinate ? 0 : 1;
  items[OPT_P3 + 3].value = appOptions.exclusPanel ? 1 : 0;
}

void ViewPrefsPageSave(const GXGENDIALOGSTR* items) {
  appOptions.docBackup = items[OPT_P3 + 0].value ? 1 : 0;
  appOptions.stickyTools = items[OPT_P3 + 1].value ? 1 : 0;
  appOptions.coordinate = items[OPT_P3 + 2].value ? 0 : 1;
  appOptions.exclusPanel = items[OPT_P3 + 3].value ? 1 : 0;
}

// ---- the dialog's procedure ----------------------------------------------
bool Disabled(const GXGENDIALOGSTR& item) { return (item.flags & GXDLG_DISABLED) != 0; }

// Returns 0 for a command it refuses or does not know. The switches are read from the item array,
// which must therefore already hold their new values.
LRESULT Command(HWND dialog, OptionsRun* run, int32_t control) {
  GXGENDIALOGSTR* items = run->items;
  // A control that is off cannot be pressed.
  if ((control == kControlQuery && Disabled(items[OPT_QUERY])) ||
      (control == kControlBrowse && Disabled(items[OPT_BROWSE])))
    return 0;
  switch (control) {
    // OK and Cancel need no work here, since ProgramOptionsDialog saves or discards after the box
    // returns.
    case 1:
    case 2:
      return 1;
    case kControlUseDefault:
      Enable(items, {OPT_SERVER, OPT_QUERY}, items[OPT_USEDEFAULT].value == 0);
      return 1;
    case kControlQuery:
      return appQueryServerButton(dialog, items);
    case kControlBrowse:
      BrowseFolder(dialog, items);
      return 1;
    case kControlNoFolder:
      Enable(items, {OPT_P0 + 3, OPT_FOLDER, OPT_BROWSE}, items[OPT_NOFOLDER].value == 0);
      return 1;
    case kControlReset:
      // Only notes the request; the preferences are reset after the dialog has closed.
      if (gxMessageBoxHelp(dialog, GXMAKEINTRESOURCE(kStrResetText), GXMAKEINTRESOURCE(kStrResetTitle), MB_OKCANCEL,
                           0) == IDOK)
        run->reset = true;
      return 1;
    default:
      return 0;
  }
}

LRESULT OptionsProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // Lets a command through with notification code 5, or with a control id of 0 to 2 whatever the
    // code. Control 1270 with code 0, for example, stops here.
    if (HIWORD(wParam) != 5 && LOWORD(wParam) > 2) return 0;
    return Command(dialog, reinterpret_cast<OptionsRun*>(lParam), LOWORD(wParam));
  }
  if (message == GXDLG_ITEMCHANGED) {
    // A check box that changed is its command.
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    const int32_t control = n->control;
    if (control == kControlUseDefault || control == kControlNoFolder)
      return Command(dialog, reinterpret_cast<OptionsRun*>(n->state), control);
  }
  return 0;
}

// Every document window drawn again with the options as they now are.
void RefreshDocumentWindows() {
  for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r)) {
    if (r->layoutSet) {
      // The paper of the layout shown, its label template kept.
      mfLayoutPaperBrush(r->layoutSet, r->view ? r->view->layout : 0, -1);
      appUpdateDesignPanel(r->layoutSet, 1, 1);
    }
    appCreateLeftPanel(r);
    if (IsWindow(r->boardWindow)) {
      // Marks the whole board for repainting with its background erased; UpdateWindow then paints
      // it at once instead of waiting for the message queue.
      InvalidateRect(r->boardWindow, nullptr, 1);
      UpdateWindow(r->boardWindow);
    }
  }
}

}  // namespace

// Takes the proxy and port from the dialog's items rather than the stored settings, so values not
// yet accepted are used for the query.
int32_t appQueryServerButton(HWND dialog, GXGENDIALOGSTR* items) {
  if (!items) return 0;
  char16_t address[4026];
  if (!plFreedbServerLink(address, 4026)) return 0;
  const int32_t port = (items[OPT_PORT].flags & kInvalidValue) ? 0 : static_cast<int32_t>(items[OPT_PORT].value);
  char16_t chosen[1024] = {};
  if (!appChooseDbServer(dialog, items[OPT_PROXY].text ? items[OPT_PROXY].text : u"", address, port, chosen, 1024))
    return 0;
  SetText(&items[OPT_SERVER], chosen);
  return 2;
}

int32_t app::ProgramOptionsDialog(HWND) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), APP_OPTIONS_DIALOG, &count);
  // The fixed OPT_ indexes used below are all under OPT_ITEM_COUNT, so this one check covers them.
  if (!items || count < OPT_ITEM_COUNT) {
    gxFreeDialogData(items, count);
    kvos::Trace("frame: options: no dialog data");
    return 0;
  }
  OptionsRun run;
  run.items = items;
  run.count = count;
  // The page shown last, within the pages there are.
  items[OPT_PAGES].value = std::clamp(appGetCfgInt(CFG_DIALOGS, kCfgPreferences, 0), 0, OPT_PAGE_COUNT - 1);
  PrefsPageInit(&run);
  // The page gets its own slice of the array and the number of items from there to the end: 45
  // items in all would leave 25.
  mrgUserInfoToDialog(items + OPT_P1, count - OPT_P1);
  ViewPrefsPageInit(items);

  char16_t text[1024] = {};
  gxGetCfgString(appSettingsKey, kProxyName, u"", text, 1024);
  SetText(&items[OPT_PROXY], text);
  items[OPT_PORT].value = gxGetCfgInt(appSettingsKey, kProxyPort, 80);
  gxGetCfgString(kInternet, kDatabase, u"", text, 1024);
  SetText(&items[OPT_SERVER], text);
  // Only the lowest bit of warnPref belongs to this box; the other bits must survive the save.
  items[OPT_NOTICE].value = appOptions.warnPref & 1;
  items[OPT_USEDEFAULT].value = gxGetCfgInt(kInternet, kUseDefault, 1) ? 1 : 0;
  if (items[OPT_USEDEFAULT].value) Enable(items, {OPT_SERVER, OPT_QUERY}, false);
  items[OPT_CONNECT].value = appOptions.korvalineConnect ? 1 : 0;

  const HWND frame = mnhWndFrame;
  // The box gets a pointer to the local run, which stays valid because the box finishes before
  // this function goes on.
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), APP_OPTIONS_DIALOG, frame, OptionsProc, items, count,
                                    reinterpret_cast<intptr_t>(&run));
  bool refresh = false;
  if (run.reset) {
    // The options dialog ends without writing anything; the settings
    // start again from their defaults at the next start.
    gxResetPreferences();
    kvos::Trace("frame: options: preferences reset");
  } else if (ok) {
    mnSetWaitCursor(kStrSettingOptions);
    gxWriteCfgInt(appSettingsKey, kProxyPort, static_cast<int32_t>(items[OPT_PORT].value));
    gxWriteCfgString(appSettingsKey, kProxyName, items[OPT_PROXY].text ? items[OPT_PROXY].text : u"");
    gxWriteCfgString(kInternet, kDatabase, items[OPT_SERVER].text ? items[OPT_SERVER].text : u"");
    gxWriteCfgInt(kInternet, kUseDefault, items[OPT_USEDEFAULT].value ? 1 : 0);
    appSetOnlineConnect(items[OPT_CONNECT].value ? 1 : 0);
    // Sets or clears the lowest bit alone: 6 becomes 7 when ticked, and 7 becomes 6 when not.
    appOptions.warnPref = items[OPT_NOTICE].value ? (appOptions.warnPref | 1) : (appOptions.warnPref & ~1);
    gxWriteCfgInt(appSettingsKey, GXMAKEINTRESOURCE(kWarnPrefKey), appOptions.warnPref);
    PrefsPageSave(&run);
    ViewPrefsPageSave(items);
    mrgUserInfoFromDialog(items + OPT_P1, count - OPT_P1);
    // Comes after the page saves, so the options in memory already hold the accepted values.
    appSaveSettings(0, 1);
    refresh = true;
    mnSetWaitCursor(-1);
  }
  // The page shown last is kept after a cancel too, but not after a reset, where it would put a
  // value back into settings just cleared.
  if (!run.reset) appWriteCfgInt(CFG_DIALOGS, kCfgPreferences, static_cast<int32_t>(items[OPT_PAGES].value));
  // The entries belong to run.categoryTexts, not to the dialog data, so the pointer is taken out
  // before the array is freed.
  items[OPT_CATEGORY].entries = nullptr;
  gxFreeDialogData(items, count);
  if (refresh) RefreshDocumentWindows();
  return ok && !run.reset ? 1 : 0;
}
