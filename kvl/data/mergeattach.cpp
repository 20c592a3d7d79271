// A document's merge source attached, detached and found again: the
// Attach Merge File dialog, Attach ODBC Connection, Detach Merge File, and
// the search for a source that moved when a document opens, with the
// questions it asks.
#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/datares.h"
#include "data/merge.h"
#include "data/mergecmds.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "data/odbc.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

constexpr uint32_t kTypeList = 2044;          // the dialog's own file types
constexpr uint32_t kInvalidFile = 2234;       // "Invalid merge file."
constexpr uint32_t kErrorTitle = 2257;        // "Error"
constexpr int32_t kMergeFolderKey = 63;       // user folder of merge files
constexpr int32_t kOwnTypeCodes[] = {MRG_DRIVER_TEXT, MRG_DRIVER_DBF, MRG_DRIVER_ODBC_FILE};
constexpr int32_t kPathUnits = 261;
constexpr int32_t kLoginUnits = 1024;
constexpr int32_t kErrorUnits = 4096;
const char16_t* const kSettings = u"BCPlumerix";
const char16_t* const kTypeSetting = u"DBType";
// "DBType" values of the types a test open fixes.
enum : int32_t { kTypeText = 0, kTypeDbf = 1, kTypeOdbc = 3 };

GXPOOL* MainPool(DOCUMENTSTR* d) { return d->pools[DOCPOOL_MAIN]; }

// The document's source text becomes a copy of `text` (both parts for an
// ODBC code). False when memory runs out; the old text then stays.
bool SetSourceText(DOCUMENTSTR* d, GXCSTR text, int32_t driver) {
  GXSTR copy = mrgIsOdbcDriver(driver) ? mrgCloneSourceText(MainPool(d), text ? text : u"")
                                       : gxCloneString(MainPool(d), text ? text : u"");
  if (!copy) return false;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = copy;
  return true;
}

bool HasSourceText(const DOCUMENTSTR* d) { return d && d->mergeSourceName && d->mergeSourceName[0]; }

// 1 when `text` opens as a source of `driver` (closed again at once).
bool Opens(HWND owner, GXCSTR text, int32_t driver) {
  MERGESRCSTR* s = mrgOpenSource(owner, text, driver);
  if (!s) return false;
  mrgCloseSource(s);
  return true;
}

// The folder of the document's file, made absolute, with its separator;
// empty for an untitled document.
std::u16string DocumentFolder(const DOCUMENTSTR* d) {
  if (!d->path[0]) return u"";
  char16_t full[GX_MAX_PATH] = {};
  gxGetFullPath(full, d->path);
  std::u16string folder = full[0] ? full : d->path;
  size_t cut = folder.size();
  while (cut > 0 && folder[cut - 1] != u'/' && folder[cut - 1] != u'\\') --cut;
  return folder.substr(0, cut);
}

// The last part of a path (after its last '/' or '\').
std::u16string FileNameOf(GXCSTR path) {
  const std::u16string p = path ? path : u"";
  size_t cut = p.size();
  while (cut > 0 && p[cut - 1] != u'/' && p[cut - 1] != u'\\') --cut;
  return p.substr(cut);
}

std::u16string Absolute(const std::u16string& path) {
  char16_t full[GX_MAX_PATH] = {};
  gxGetFullPath(full, path.c_str());
  return full[0] ? std::u16string(full) : path;
}

// A text item of a built dialog over `buffer`.
GXGENDIALOGSTR TextItem(std::vector<char16_t>* buffer, const std::u16string& text, bool disabled = false) {
  GXGENDIALOGSTR it{};
  it.kind = GXDLG_KIND_TEXT;
  const size_t n = std::min(text.size(), buffer->size() - 1);
  std::copy_n(text.data(), n, buffer->data());
  (*buffer)[n] = 0;
  it.text = buffer->data();
  it.textSize = static_cast<int32_t>(buffer->size());
  if (disabled) it.flags |= GXDLG_DISABLED;
  return it;
}

GXGENDIALOGSTR CheckItem(int32_t value) {
  GXGENDIALOGSTR it{};
  it.kind = GXDLG_KIND_CHECK;
  it.value = value ? 1 : 0;
  return it;
}

GXGENDIALOGSTR ButtonItem() {
  GXGENDIALOGSTR it{};
  it.kind = GXDLG_KIND_NONE;
  return it;
}

// The user name and password of an ODBC source text.
void Credentials(GXCSTR sourceText, std::u16string* user, std::u16string* password) {
  GXCSTR connection = nullptr;
  mrgSplitSourceText(sourceText, &connection, nullptr);
  std::vector<char16_t> u(kLoginUnits, 0), p(kLoginUnits, 0);
  mrgOdbcGetCredentials(connection, u.data(), kLoginUnits, p.data(), kLoginUnits);
  *user = u.data();
  *password = p.data();
}

// The source text with the typed login. False when it cannot be rebuilt.
bool SetLogin(DOCUMENTSTR* d, GXCSTR user, GXCSTR password) {
  GXSTR rebuilt = mrgOdbcSetCredentials(MainPool(d), d->mergeSourceName, user, password);
  if (!rebuilt) return false;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = rebuilt;
  return true;
}

// The field list rebuilt from the new source, the Insert Field dialog and
// the design panel told.
void SourceChanged(DOCUMENTSTR* d, VIEWSTR* view) {
  mrgLoadPreviewRecord(d, view);
  if (dlgFieldHooks.refreshInsertField) dlgFieldHooks.refreshInsertField(d, view, 1);
}

void MarkPanel(VIEWSTR* view) {
  if (view) winFillDesignPanel(view, 0, 1);
}

// The frame drawn again after a login dialog.
void RepaintFrame() {
  if (mnhWndFrame) {
    InvalidateRect(mnhWndFrame, nullptr, TRUE);
    UpdateWindow(mnhWndFrame);
  }
}

// ---------------------------------------------------------------------------
// The Attach Merge File dialog.

struct AttachState {
  std::vector<int32_t> codes;  // the driver code of each file type
  const ODBCDRIVERSTR* drivers = nullptr;
  int32_t ownTypes = 0;        // types from the dialog's own list
  int32_t names = 0;           // the names box while it may be ticked
  int32_t detachPressed = 0;
};

int32_t CodeOfType(const AttachState& s, int64_t type) {
  if (type < 0 || type >= static_cast<int64_t>(s.codes.size())) return s.codes.empty() ? 0 : s.codes[0];
  return s.codes[size_t(type)];
}

bool TypeTakesNames(const AttachState& s, int64_t type) {
  const int32_t code = CodeOfType(s, type);
  return code == MRG_DRIVER_TEXT || code == MRG_DRIVER_TEXT_NAMES;
}

// The names box follows the type: off and disabled unless the type is
// delimited text, where it shows the state it had there.
void FollowType(AttachState* s, GXGENDIALOGSTR* items) {
  GXGENDIALOGSTR& box = items[MRG_ATTACH_ITEM_NAMES];
  if (TypeTakesNames(*s, items[MRG_ATTACH_ITEM_TYPE].value)) {
    box.flags &= ~GXDLG_DISABLED;
    box.value = s->names;
  } else {
    box.flags |= GXDLG_DISABLED;
    box.value = 0;
  }
}

LRESULT AttachProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    auto* s = reinterpret_cast<AttachState*>(n->state);
    if (n->item == MRG_ATTACH_ITEM_TYPE) FollowType(s, n->items);
    if (n->item == MRG_ATTACH_ITEM_NAMES) {
      // A disabled box cannot be ticked.
      if (n->items[n->item].flags & GXDLG_DISABLED) n->items[n->item].value = 0;
      else s->names = n->items[n->item].value ? 1 : 0;
    }
    return 0;
  }
  if (message == WM_COMMAND && (wParam & 0xFFFF) == MRG_ATTACH_ITEM_DETACH) {
    reinterpret_cast<AttachState*>(lParam)->detachPressed = 1;
    return 1;
  }
  return 0;
}

// The type the dialog starts with for the document's source.
int32_t StartType(const DOCUMENTSTR* d, const AttachState& s, const std::u16string& driverName) {
  int32_t type = -1;
  switch (d->mergeDriver) {
    case MRG_DRIVER_TEXT: type = 0; break;
    case MRG_DRIVER_DBF: type = 1; break;
    case MRG_DRIVER_ODBC:
    case MRG_DRIVER_ODBC_FILE:
      for (size_t i = 1; s.drivers && !driverName.empty() && i < s.codes.size() - size_t(s.ownTypes) + 1; ++i)
        if (s.drivers[i].driverName && gxCompareStrings(s.drivers[i].driverName, driverName.c_str(), FALSE) == 0)
          type = s.ownTypes + static_cast<int32_t>(i) - 1;
      break;
    default: break;
  }
  if (type < 0) type = gxGetCfgInt(kSettings, kTypeSetting, 0);
  if (type < 0 || type >= static_cast<int32_t>(s.codes.size())) type = 0;
  return type;
}

// What a successful test open of the chosen file leaves.
struct TestOpen {
  std::u16string text;  // both parts for ODBC
  int32_t code = 0;
};

// Opens the chosen file as the chosen type: 1 and the source's text and
// code, or 0 after saying why (the dialog then stays open).
int32_t mrgAttachFileHook(const AttachState& s, int64_t type, const std::u16string& path, HWND owner, TestOpen* out) {
  int32_t code = CodeOfType(s, type);
  std::vector<char16_t> text;
  if (type >= s.ownTypes && type < static_cast<int64_t>(s.codes.size())) {
    const ODBCDRIVERSTR& driver = s.drivers[type - s.ownTypes + 1];
    GXSTR built = mrgOdbcBuildSource(nullptr, driver.driverName, driver.fileUsage, path.c_str(), nullptr, nullptr);
    if (!built) return 0;
    text.assign(built, built + mrgSourceTextLength(built));
    vmFree(built);
  } else {
    text.assign(path.begin(), path.end());
    text.push_back(0);
    text.push_back(0);
  }
  MERGESRCSTR* source = mrgOpenSource(owner, text.data(), code);
  if (!source) {
    if (mrgIsOdbcDriver(code))
      mrgOdbcErrorDialog(owner);
    else
      gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(kInvalidFile), GXMAKEINTRESOURCE(kErrorTitle), MB_OK | 0x10u, 0);
    return 0;
  }
  out->code = source->driver;
  if (mrgIsOdbcDriver(source->driver)) {
    out->text.assign(source->sourceText, size_t(mrgSourceTextLength(source->sourceText)));
  } else {
    out->text = source->sourceText;
  }
  mrgCloseSource(source);
  return 1;
}

// The "DBType" setting of a driver code the test open fixed.
int32_t TypeSettingOf(int32_t code) {
  if (code == MRG_DRIVER_DBF || code == MRG_DRIVER_DBF_NAMES) return kTypeDbf;
  if (mrgIsOdbcDriver(code)) return kTypeOdbc;
  return kTypeText;
}

}  // namespace

int32_t mrgHasSource(const DOCUMENTSTR* d) { return d && d->mergeDriver != 0 && !d->sourceMissing ? 1 : 0; }

int32_t mrgIsOdbcConnection(const DOCUMENTSTR* d) { return d && d->mergeDriver == MRG_DRIVER_ODBC ? 1 : 0; }

int32_t mrgIsNotOdbcConnection(const DOCUMENTSTR* d) { return mrgIsOdbcConnection(d) ? 0 : 1; }

int32_t mrgOdbcErrorDialog(HWND owner) {
  GXCSTR error = mrgGetOdbcErrorText();
  if (!error || !error[0]) return 0;
  std::vector<char16_t> buffer(kErrorUnits, 0);
  GXGENDIALOGSTR items[1] = {TextItem(&buffer, error, true)};
  gxGenDialogBox(dataResourceModule(), MRG_DLG_ODBC_ERROR, owner, nullptr, items, 1, 0);
  return 1;
}

int32_t mrgAskOdbcLogin(DOCUMENTSTR* d, HWND owner) {
  if (!d) return 0;
  // Nobody there to type a login: the source is tried as it stands.
  if (gxDialogAnsweredByDefault(MRG_DLG_ODBC_LOGIN)) return 0;
  std::u16string user, password;
  Credentials(d->mergeSourceName, &user, &password);
  std::vector<char16_t> userText(kLoginUnits, 0), passwordText(kLoginUnits, 0);
  GXGENDIALOGSTR items[3] = {TextItem(&userText, user), TextItem(&passwordText, u""),
                             CheckItem(d->mergeSettings[MRG_SETTING_SAVE_PASSWORD])};
  const int32_t ok = gxGenDialogBox(dataResourceModule(), MRG_DLG_ODBC_LOGIN, owner, nullptr, items, 3, 0);
  RepaintFrame();
  if (!ok) return 0;
  if (!SetLogin(d, userText.data(), passwordText.data())) return 0;
  d->mergeSettings[MRG_SETTING_SAVE_PASSWORD] = items[2].value ? 1 : 0;
  d->mergeSettings[MRG_SETTING_PROMPT_PASSWORD] = 0;
  return 1;
}

int32_t mrgAskOdbcRetry(DOCUMENTSTR* d, VIEWSTR* view, HWND owner) {
  if (!d || gxDialogAnsweredByDefault(MRG_DLG_ODBC_RETRY)) return 0;
  std::u16string user, password;
  Credentials(d->mergeSourceName, &user, &password);
  GXCSTR error = mrgGetOdbcErrorText();
  std::vector<char16_t> userText(kLoginUnits, 0), passwordText(kLoginUnits, 0), errorText(kErrorUnits, 0);
  GXGENDIALOGSTR items[4] = {TextItem(&userText, user), TextItem(&passwordText, password),
                             TextItem(&errorText, error ? error : u"", true), ButtonItem()};
  int32_t attach = 0;
  auto proc = [](HWND, uint32_t message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_COMMAND && (wParam & 0xFFFF) == 3) *reinterpret_cast<int32_t*>(lParam) = 1;
    return 0;
  };
  const int32_t ok = gxGenDialogBox(dataResourceModule(), MRG_DLG_ODBC_RETRY, owner, proc, items, 4,
                                    reinterpret_cast<intptr_t>(&attach));
  RepaintFrame();
  if (attach) return mrgAttachMergeFileDialog(d, view, owner, nullptr);
  if (!ok) return 0;
  return SetLogin(d, userText.data(), passwordText.data()) ? 1 : 0;
}

int32_t mrgAskMissingFile(DOCUMENTSTR* d, VIEWSTR* view, HWND owner) {
  if (!d) return 0;
  // An unattended run (a print from the command line) never waits here:
  // the question is given up as if cancelled.
  if (gxDialogAnsweredByDefault(MRG_DLG_MISSING_FILE)) {
    kvos::Trace("merge: nobody to ask for the missing merge source: given up");
    return 0;
  }
  std::vector<char16_t> name(kPathUnits, 0);
  GXGENDIALOGSTR items[1] = {TextItem(&name, d->mergeSourceName ? d->mergeSourceName : u"", true)};
  if (!gxGenDialogBox(dataResourceModule(), MRG_DLG_MISSING_FILE, owner, nullptr, items, 1, 0)) return 0;
  return mrgAttachMergeFileDialog(d, view, owner, nullptr);
}

int32_t mrgReattachSource(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!HasSourceText(d)) return 0;
  HWND owner = view->window;
  if (mrgIsOdbcDriver(d->mergeDriver) && d->mergeSettings[MRG_SETTING_PROMPT_PASSWORD]) mrgAskOdbcLogin(d, owner);
  const std::u16string folder = DocumentFolder(d);
  for (;;) {
    // Detached on the way: there is no source to look for.
    if (!HasSourceText(d)) return 0;
    const int32_t code = d->mergeDriver;
    if (Opens(owner, d->mergeSourceName, code)) {
      d->sourceMissing = 0;
      return 1;
    }
    if (!mrgIsOdbcDriver(code) && !folder.empty()) {
      // The file moved with the document.
      const std::u16string beside = folder + FileNameOf(d->mergeSourceName);
      if (Opens(owner, beside.c_str(), code) && SetSourceText(d, beside.c_str(), code)) {
        d->sourceMissing = 0;
        kvos::Trace("merge: source found beside the document: " + kvos::ToUtf8(beside));
        return 1;
      }
    }
    if (code == MRG_DRIVER_ODBC_FILE && !folder.empty()) {
      // A file-driver source: the same file in the document's folder, the
      // statement kept, no login.
      char16_t driver[512] = {}, path[512] = {};
      const int32_t kind = mrgOdbcParseFileSource(d->mergeSourceName, driver, 512, path, 512);
      if (kind) {
        const std::u16string beside = folder + FileNameOf(path);
        GXCSTR statement = nullptr;
        mrgSplitSourceText(d->mergeSourceName, nullptr, &statement);
        GXSTR built = mrgOdbcBuildSource(nullptr, driver, kind, beside.c_str(), nullptr, nullptr);
        GXCSTR connection = nullptr;
        mrgSplitSourceText(built, &connection, nullptr);
        GXSTR joined = built ? mrgJoinSourceText(nullptr, connection, statement) : nullptr;
        vmFree(built);
        const bool found = joined && Opens(owner, joined, code) && SetSourceText(d, joined, code);
        vmFree(joined);
        if (found) {
          d->sourceMissing = 0;
          return 1;
        }
      }
    }
    const int32_t again = mrgIsOdbcDriver(code) ? mrgAskOdbcRetry(d, view, owner) : mrgAskMissingFile(d, view, owner);
    if (!again) break;
  }
  d->sourceMissing = 1;
  // The connection string of an ODBC source may hold a password: it is not
  // written out.
  std::string where = "of the ODBC connection";
  if (!mrgIsOdbcDriver(d->mergeDriver)) {
    where = "\"" + kvos::ToUtf8(d->mergeSourceName) + "\"";
    if (!folder.empty()) where += " (nor " + kvos::ToUtf8(folder + FileNameOf(d->mergeSourceName)) + ")";
  }
  // Said as the running program's own message ("kvl: ...", "kvedit: ...").
  std::fprintf(stderr, "%s: the merge source %s was not found: merge fields show their field names\n",
               program_invocation_short_name, where.c_str());
  return 0;
}

int32_t mrgAttachMergeFileDialog(DOCUMENTSTR* d, VIEWSTR* view, HWND owner, char16_t*) {
  if (!d) return 0;
  if (d->mergeDriver == MRG_DRIVER_ODBC && HasSourceText(d)) return mrgAttachOdbcConnection(d, view, owner, nullptr);
  int32_t driverCount = 0;
  ODBCDRIVERSTR* drivers = mrgOdbcDriverList(&driverCount);
  if (!drivers) {
    MarkPanel(view);
    return 0;
  }
  AttachState s;
  s.drivers = drivers;
  // The types: the dialog's own, then every file driver.
  int32_t own = 0;
  const char16_t* const* ownNames = gxLoadStringArray(dataResourceModule(), kTypeList, &own);
  std::vector<const char16_t*> names;
  for (int32_t i = 0; ownNames && i < own && i < 3; ++i) {
    names.push_back(ownNames[i] ? ownNames[i] : u"");
    s.codes.push_back(kOwnTypeCodes[i]);
  }
  s.ownTypes = static_cast<int32_t>(s.codes.size());
  for (int32_t i = 1; i < driverCount; ++i) {
    names.push_back(drivers[i].displayName ? drivers[i].displayName : u"");
    s.codes.push_back(MRG_DRIVER_ODBC_FILE);
  }
  // The file it starts with: the source's own (for a file driver, the file
  // its text names).
  std::u16string start, driverName;
  const bool current = HasSourceText(d) && d->mergeDriver != 0;
  if (current && d->mergeDriver == MRG_DRIVER_ODBC_FILE) {
    char16_t driver[512] = {}, path[512] = {};
    if (mrgOdbcParseFileSource(d->mergeSourceName, driver, 512, path, 512)) {
      start = path;
      driverName = driver;
    }
  } else if (current && !mrgIsOdbcDriver(d->mergeDriver)) {
    start = d->mergeSourceName;
  }
  appEnterMergeFolder(start.empty() ? kMergeFolderKey : 0);
  const int32_t startType = StartType(d, s, driverName);
  s.names = !TypeTakesNames(s, startType) || !current ? 1 : (d->flags & MRG_FLAG_FIRST_NAMES) ? 1 : 0;
  std::vector<char16_t> file(kPathUnits, 0);
  GXGENDIALOGSTR items[MRG_ATTACH_ITEMS] = {TextItem(&file, start), {}, CheckItem(s.names), CheckItem(0),
                                            ButtonItem()};
  GXGENDIALOGSTR& type = items[MRG_ATTACH_ITEM_TYPE];
  type.kind = GXDLG_KIND_LIST;
  type.entries = names.data();
  type.entryCount = static_cast<int32_t>(names.size());
  type.value = startType;
  FollowType(&s, items);
  // A file that does not open keeps the dialog open; when nobody is there
  // to choose another, the dialog ends as cancelled.
  int32_t confirmed = 0;
  TestOpen opened;
  for (;;) {
    s.detachPressed = 0;
    const bool unattended = gxDialogAnsweredByDefault(MRG_DLG_ATTACH_FILE) != 0;
    const int32_t ok = gxGenDialogBox(dataResourceModule(), MRG_DLG_ATTACH_FILE, owner, AttachProc, items,
                                      MRG_ATTACH_ITEMS, reinterpret_cast<intptr_t>(&s));
    if (s.detachPressed || (ok && items[MRG_ATTACH_ITEM_CLEAR].value)) {
      confirmed = 2;
      break;
    }
    if (!ok) break;
    if (file[0]) {
      const std::u16string chosen = Absolute(file.data());
      if (mrgAttachFileHook(s, type.value, chosen, owner, &opened)) {
        confirmed = 1;
        break;
      }
    }
    if (unattended) break;
  }
  int32_t result = 0;
  if (confirmed == 2) {
    d->mergeDriver = 0;
    SetSourceText(d, u"", 0);
  } else if (confirmed == 1) {
    // The test open decides the type.
    const int32_t setting = TypeSettingOf(opened.code);
    gxWriteCfgInt(kSettings, kTypeSetting, setting);
    const bool names = items[MRG_ATTACH_ITEM_NAMES].value && setting == kTypeText;
    d->flags = static_cast<uint16_t>(names ? (d->flags | MRG_FLAG_FIRST_NAMES) : (d->flags & ~MRG_FLAG_FIRST_NAMES));
    if (SetSourceText(d, opened.text.c_str(), opened.code)) d->mergeDriver = static_cast<int16_t>(opened.code);
  }
  if (confirmed) {
    d->sourceMissing = 0;
    SourceChanged(d, view);
    d->modified = 1;
    appLeaveMergeFolder(kMergeFolderKey, confirmed == 1 ? Absolute(file.data()).c_str() : nullptr);
    result = 1;
  } else {
    appLeaveMergeFolder(0, nullptr);
  }
  mrgOdbcFreeDriverList(drivers, driverCount);
  MarkPanel(view);
  return result;
}

int32_t mrgAttachOdbcConnection(DOCUMENTSTR* d, VIEWSTR* view, HWND owner, char16_t*) {
  if (!d) return 0;
  GXCSTR start = d->mergeDriver == MRG_DRIVER_ODBC && d->mergeSourceName ? d->mergeSourceName : u"\0";
  MERGESRCSTR* source = mrgOpenSource(owner, start, MRG_DRIVER_ODBC_PROMPT);
  if (!source) {
    mrgOdbcErrorDialog(owner);
    return 0;
  }
  const bool set = SetSourceText(d, source->sourceText, MRG_DRIVER_ODBC);
  mrgCloseSource(source);
  if (!set) return 0;
  d->mergeDriver = MRG_DRIVER_ODBC;
  d->flags = static_cast<uint16_t>(d->flags & ~MRG_FLAG_FIRST_NAMES);
  d->sourceMissing = 0;
  SourceChanged(d, view);
  MarkPanel(view);
  return 1;
}

int32_t mrgDetachSource(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d) return 0;
  if (!SetSourceText(d, u"", 0)) return 0;
  d->mergeDriver = 0;
  d->sourceMissing = 0;
  MarkPanel(view);
  return 1;
}

int32_t mrgOdbcQueryDialog(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !mrgIsOdbcDriver(d->mergeDriver) || !HasSourceText(d)) return 0;
  GXCSTR connection = nullptr, statement = nullptr;
  mrgSplitSourceText(d->mergeSourceName, &connection, &statement);
  const std::u16string link = connection ? connection : u"";
  std::vector<char16_t> text(kErrorUnits, 0);
  GXGENDIALOGSTR items[1] = {TextItem(&text, statement ? statement : u"")};
  HWND owner = view->window;
  for (int32_t tries = 0; tries < 64; ++tries) {
    if (!gxGenDialogBox(dataResourceModule(), MRG_DLG_ODBC_STATEMENT, owner, nullptr, items, 1, 0)) return 0;
    GXSTR joined = mrgJoinSourceText(MainPool(d), link.c_str(), text.data());
    if (!joined) return 0;
    // The new statement must run on the connection before it is kept.
    MERGESRCSTR* test = mrgOpenSource(owner, joined, MRG_DRIVER_ODBC);
    if (!test) {
      vmFree(joined);
      mrgOdbcErrorDialog(owner);
      // Nobody there to type another statement: given up.
      if (gxDialogAnsweredByDefault(MRG_DLG_ODBC_STATEMENT)) return 0;
      continue;
    }
    mrgCloseSource(test);
    vmFree(d->mergeSourceName);
    d->mergeSourceName = joined;
    d->sourceMissing = 0;
    d->modified = 1;
    SourceChanged(d, view);
    return 1;
  }
  return 0;
}
