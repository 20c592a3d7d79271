// The user profiles and their dialog.
#include "appuserinfo.h"
#include "frame/frameservices.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "appcfg.h"
#include "data/userinfo.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

// Keeps the user profiles in memory as one block of fixed-width records, lets a dialog change them
// and saves them in a small binary file. UserInfoDialog reads the file, or starts from one
// built-in profile when that yields nothing, and hands the records to ProfilesProc through a
// ProfilesRun. The procedure edits the block in place and FillList rebuilds the visible rows from
// it. On closing, an accepted dialog first copies the current profile to the settings, then the
// block is written back either way. The widths below fix the record layout, in memory and in the
// file alike.
const int32_t appUserInfoFieldChars[APP_USERINFO_FIELDS] = {81, 81, 81, 41, 61, 61, 41, 41, 21, 61, 21, 21, 21, 41};

namespace {

constexpr char16_t kSection[] = u"UserInfo";
constexpr uint32_t kStrProfilesTitle = 1780, kStrOneProfile = 1781;
// Index of the list in the dialog's items; code that sets up or fills the list first checks that
// the loaded dialog has more items than this.
constexpr int32_t kListItem = 10;
constexpr uint32_t kStopIcon = 0x10;
constexpr int32_t kCmdNew = 11, kCmdEdit = 12, kCmdDelete = 13;
constexpr uint32_t kCmdSendAll = 419;
// Profiles a file may hold (far more than anyone keeps).
constexpr int32_t kMaxRecords = 10000;

// The list's columns: number, name, company, the two address lines, city,
// state, zip and country; a negative width counts average characters of
// the list's font, a positive one pixels.
const char16_t* const kHeadings[APP_USERINFO_COLUMNS] = {u"#",    u"Name",  u"Company", u"Address1", u"Address2",
                                                         u"City", u"State", u"Zip",     u"Country"};
const int32_t kColumnWidths[APP_USERINFO_COLUMNS] = {-4, -25, -25, -25, -25, 60, 160, 100, 100};
// The list's font: 12 points on the screen.
constexpr int32_t kListFontPoints = 12;
constexpr uint16_t kListFontStyle = 0x4000;

// Turns the point size into pixels with the frame's vertical resolution: 12 points at 96 dpi give
// 12 * 96 / 72 = 16, at 120 dpi 20. Without a device context, or with a resolution of 0, 96 is
// assumed. The caller deletes the font.
HFONT MakeListFont() {
  int32_t dpi = 0;
  if (HDC dc = gxGetDC(mnhWndFrame)) {
    dpi = gxGetDeviceCaps(dc, GX_LOGPIXELSY);
    gxReleaseDC(mnhWndFrame, dc);
  }
  if (dpi <= 0) dpi = 96;
  GXFONTSPEC spec{};
  spec.height = static_cast<uint16_t>(kListFontPoints * dpi / 72);
  spec.style = kListFontStyle;
  spec.spacing = 50;
  spec.width = 50;
  return gxCreateFont(nullptr, &spec);
}

// Indexed by field number, so the order has to match appUserInfoFieldChars. The field numbers that
// FillList picks for its columns follow this order too.
const char16_t* const kDefaults[APP_USERINFO_FIELDS] = {
    u"Company", u"Contact Name", u"Title", u"www.example.com", u"Address 1", u"Address 2", u"City",
    u"State",   u"Zip",          u"Country", u"Phone 1",       u"Phone 2",   u"Fax",     u"Email"};

// Adds up the widths of the fields before f: field 3 starts at 81 + 81 + 81 = 243 and field 4 at
// 284. All fourteen widths add up to 674, the size of APPUSERINFOREC::fields, so a changed width
// needs the record size changed with it and makes existing files read wrongly.
int32_t FieldOffset(int32_t f) {
  int32_t at = 0;
  for (int32_t i = 0; i < f; ++i) at += appUserInfoFieldChars[i];
  return at;
}

// Allocates one zeroed record beyond count, the spare that appUserInfoEdit also keeps when it
// grows the block. The zeroed header leaves current at 0. Both blocks come from calloc, since the
// records are later passed to realloc and both are released with free.
APPUSERINFOS* Allocate(int32_t count) {
  auto* r = static_cast<APPUSERINFOS*>(std::calloc(1, sizeof(APPUSERINFOS)));
  if (!r) return nullptr;
  r->records = static_cast<APPUSERINFOREC*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(APPUSERINFOREC)));
  if (!r->records) {
    std::free(r);
    return nullptr;
  }
  r->count = count;
  return r;
}

// Low byte first whatever the machine's own order: 3 is stored as 03 00 00 00. GetU32 reads the
// same order back.
void PutU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The caller makes sure that four bytes exist at the offset. The step through unsigned char keeps
// a byte of 0x80 or more from being sign-extended over the higher bytes.
uint32_t GetU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// What the dialog's procedure works on.
struct ProfilesRun {
  // The owner and the records are borrowed from UserInfoDialog, which frees the records after the
  // dialog has closed.
  HWND owner;
  APPUSERINFOS* records;
  GXGENDIALOGSTR* items;
  int32_t count;
  // These strings own the text that rowTexts points into, and the list item points at rowTexts in
  // turn, so both must outlive the dialog's use of the list.
  std::vector<std::u16string> rows;
  std::vector<const char16_t*> rowTexts;
};

// The list's rows: number, name, company, address 1 and 2, city, state,
// zip and country; the current record selected.
void FillList(ProfilesRun* run) {
  run->rows.clear();
  run->rowTexts.clear();
  for (int32_t i = 0; i < run->records->count; ++i) {
    const APPUSERINFOREC* r = &run->records->records[i];
    std::u16string row = kvos::ToUtf16(std::to_string(i + 1));
    // Tabs separate the columns; the field numbers stand in the order of kHeadings, name (1)
    // before company (0).
    for (int32_t f : {1, 0, 4, 5, 6, 7, 8, 9}) row += u"\t" + appUserInfoFieldText(r, f);
    run->rows.push_back(row);
  }
  // The pointers are taken in a second pass, once rows has stopped growing: an earlier push_back
  // could move the strings and leave c_str() pointers dangling.
  for (const std::u16string& r : run->rows) run->rowTexts.push_back(r.c_str());
  if (run->count > kListItem) {
    GXGENDIALOGSTR& list = run->items[kListItem];
    list.entries = run->rowTexts.data();
    list.entryCount = static_cast<int32_t>(run->rowTexts.size());
    list.lower = 0;
    list.upper = std::max(0, list.entryCount - 1);
    list.value = run->records->current;
    list.flags |= GXDLG_CHANGED;
  }
  kvos::Trace("frame: user profiles: " + std::to_string(run->records->count) + " profile(s), current " +
              std::to_string(run->records->current + 1));
}

// Handles two messages that carry the run differently: an item change has it in the notification's
// state, a command directly in lParam. New, edit and delete change the records at once, and the
// list is refilled when one of them reports a change. Returning 0 leaves the message unhandled.
LRESULT ProfilesProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* run = reinterpret_cast<ProfilesRun*>(n->state);
    if (n->item == kListItem) {
      // The value is checked at its full width before it is narrowed. One outside the records is
      // replaced by the current index, so current stays usable as an index for editing and
      // deleting.
      const int64_t v = run->items[kListItem].value;
      if (v >= 0 && v < run->records->count) run->records->current = static_cast<int32_t>(v);
      else run->items[kListItem].value = run->records->current;
    }
    return 1;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != 5) return 0;
  auto* run = reinterpret_cast<ProfilesRun*>(lParam);
  bool changed = false;
  switch (LOWORD(wParam)) {
    case 1:
      return 1;
    case kCmdNew:
      changed = appUserInfoEdit(run->owner, run->records, -1) != 0;
      break;
    case kCmdEdit:
      changed = appUserInfoEdit(run->owner, run->records, run->records->current) != 0;
      break;
    case kCmdDelete:
      changed = appUserInfoDelete(run->owner, run->records) != 0;
      break;
    default:
      return 0;
  }
  if (changed) FillList(run);
  return 1;
}

}  // namespace

char16_t* appUserInfoField(APPUSERINFOREC* record, int32_t f) { return record->fields + FieldOffset(f); }

// Stops at the first zero or one unit before the field's end, so a field without a terminator does
// not run on into the next one.
std::u16string appUserInfoFieldText(const APPUSERINFOREC* record, int32_t f) {
  const char16_t* p = record->fields + FieldOffset(f);
  size_t n = 0;
  while (n < static_cast<size_t>(appUserInfoFieldChars[f] - 1) && p[n]) ++n;
  return std::u16string(p, n);
}

// Clears the whole field before copying, because the file stores all its units and a shorter text
// would otherwise leave the old tail behind. At least one zero remains: field 8 holds 21 units, so
// a text of 25 is cut to 20.
void appUserInfoSetField(APPUSERINFOREC* record, int32_t f, const std::u16string& text) {
  char16_t* p = appUserInfoField(record, f);
  const size_t n = std::min(text.size(), static_cast<size_t>(appUserInfoFieldChars[f] - 1));
  std::fill_n(p, appUserInfoFieldChars[f], u'\0');
  std::copy_n(text.data(), n, p);
}

std::u16string appUserInfoPath() { return appUserProgramFolder() + u"kvuserpr.db"; }

APPUSERINFOS* appUserInfoParse(const std::string& bytes) {
  if (bytes.size() < APP_USERINFO_HEADER_BYTES || GetU32(bytes, 0) != APP_USERINFO_MAGIC) return nullptr;
  // A stored count of 0x80000000 or more turns negative here and is refused by the check for a
  // count below 1.
  const int32_t count = static_cast<int32_t>(GetU32(bytes, 4));
  int32_t current = static_cast<int32_t>(GetU32(bytes, 8));
  if (count < 1 || count > kMaxRecords) return nullptr;
  // Counts the whole records after the header. Two records need 12 + 2 * 1348 = 2708 bytes; with
  // 2707 the division gives 1 and the file is refused. Bytes after the last counted record are
  // ignored.
  if ((bytes.size() - APP_USERINFO_HEADER_BYTES) / APP_USERINFO_RECORD_BYTES < static_cast<size_t>(count)) return nullptr;
  APPUSERINFOS* r = Allocate(count);
  if (!r) return nullptr;
  r->current = current >= 0 && current < count ? current : 0;
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = APP_USERINFO_HEADER_BYTES + static_cast<size_t>(i) * APP_USERINFO_RECORD_BYTES;
    for (int32_t u = 0; u < APP_USERINFO_RECORD_BYTES / 2; ++u)
      r->records[i].fields[u] = static_cast<char16_t>(static_cast<unsigned char>(bytes[at + 2 * u]) |
                                                      static_cast<unsigned char>(bytes[at + 2 * u + 1]) << 8);
    // Every field ends within itself, whatever the file held.
    for (int32_t f = 0; f < APP_USERINFO_FIELDS; ++f)
      appUserInfoField(&r->records[i], f)[appUserInfoFieldChars[f] - 1] = 0;
  }
  return r;
}

// Writes the header as magic, count and current, then each unit low byte first, just as
// appUserInfoParse reads them. The spare record is not written. The records must not be null.
std::string appUserInfoBytes(const APPUSERINFOS* records) {
  std::string out;
  PutU32(&out, APP_USERINFO_MAGIC);
  PutU32(&out, static_cast<uint32_t>(records->count));
  PutU32(&out, static_cast<uint32_t>(records->current));
  for (int32_t i = 0; i < records->count; ++i)
    for (char16_t u : records->records[i].fields) {
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    }
  return out;
}

// Gives null for a file that can't be read as well as for one that fails to parse; the caller
// doesn't learn which. The cap leaves room for one record more than the parser accepts.
APPUSERINFOS* appUserInfoRead() {
  std::string bytes;
  constexpr size_t kMaxBytes = APP_USERINFO_HEADER_BYTES + size_t{APP_USERINFO_RECORD_BYTES} * (kMaxRecords + 1);
  if (!kvos::ReadFileCapped(kvos::NativePath(appUserInfoPath()), kMaxBytes, &bytes)) return nullptr;
  return appUserInfoParse(bytes);
}

APPUSERINFOS* appUserInfoDefault() {
  APPUSERINFOS* r = Allocate(1);
  if (!r) return nullptr;
  for (int32_t f = 0; f < APP_USERINFO_FIELDS; ++f) appUserInfoSetField(&r->records[0], f, kDefaults[f]);
  return r;
}

int32_t appUserInfoWrite(const APPUSERINFOS* records) {
  if (!records || records->count < 1) return 0;
  const std::string path = kvos::NativePath(appUserInfoPath());
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) kvos::MakeFolders(path.substr(0, slash));
  // Cleared so that a value left by an earlier call is not reported as the reason; it is saved
  // right after the failure, before the output calls can change it.
  errno = 0;
  if (!kvos::ReplaceFile(path, appUserInfoBytes(records))) {
    // The dialog shows nothing (the earlier file stays); the reason goes
    // to standard error so that the lost edits are not lost silently.
    const int why = errno;
    std::fprintf(stderr, "kvl: the user profiles could not be written to %s%s%s\n", path.c_str(),
                 why ? ": " : "", why ? std::strerror(why) : "");
    kvos::Trace("frame: user profiles not written: " + path);
    return 0;
  }
  return 1;
}

void appUserInfoFree(APPUSERINFOS* records) {
  if (!records) return;
  std::free(records->records);
  std::free(records);
}

// The items only point into texts, which therefore has to live until mrgWriteUserInfo returns. A
// current index outside the records writes nothing.
void appUserInfoToSettings(const APPUSERINFOS* records) {
  if (!records || records->current < 0 || records->current >= records->count) return;
  GXGENDIALOGSTR items[APP_USERINFO_FIELDS] = {};
  std::u16string texts[APP_USERINFO_FIELDS];
  for (int32_t f = 0; f < APP_USERINFO_FIELDS; ++f) {
    texts[f] = appUserInfoFieldText(&records->records[records->current], f);
    items[f].text = texts[f].data();
  }
  mrgWriteUserInfo(items, kSection);
}

// Item f of the dialog stands for field f, both when filling and when reading back. For a new
// profile (-1) the filling loop doesn't run and the dialog keeps its loaded texts. The records are
// touched only after acceptance, so cancelling leaves them as they were.
int32_t appUserInfoEdit(HWND owner, APPUSERINFOS* records, int32_t index) {
  if (!records || index < -1 || index >= records->count) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), APP_USERINFO_EDIT_DIALOG, &count);
  if (!items || count < APP_USERINFO_FIELDS) {
    gxFreeDialogData(items, count);
    return 0;
  }
  for (int32_t f = 0; f < APP_USERINFO_FIELDS && index >= 0; ++f) {
    GXGENDIALOGSTR& it = items[f];
    if (!it.text || it.textSize <= 0) continue;
    const std::u16string text = appUserInfoFieldText(&records->records[index], f);
    const size_t n = std::min(text.size(), static_cast<size_t>(it.textSize - 1));
    std::copy_n(text.data(), n, it.text);
    it.text[n] = 0;
  }
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), APP_USERINFO_EDIT_DIALOG, owner, nullptr, items, count, 0);
  if (ok) {
    if (index == -1) {
      // The block has room for one record more than the count.
      auto* grown = static_cast<APPUSERINFOREC*>(
          std::realloc(records->records, (static_cast<size_t>(records->count) + 2) * sizeof(APPUSERINFOREC)));
      // A failed realloc leaves the old block valid, and records still points to it, so the
      // existing profiles survive.
      if (!grown) {
        gxFreeDialogData(items, count);
        return 0;
      }
      records->records = grown;
      // Clears the new record and the next spare: with 3 profiles the block grows to 5 and records
      // 3 and 4 are zeroed. After a deletion this also wipes the leftover copy behind the last
      // record.
      std::memset(&records->records[records->count], 0, 2 * sizeof(APPUSERINFOREC));
      // From here on index names the new record, so the loop below stores new and edited profiles
      // alike.
      index = records->count++;
      records->current = index;
    }
    for (int32_t f = 0; f < APP_USERINFO_FIELDS; ++f)
      appUserInfoSetField(&records->records[index], f, items[f].text ? items[f].text : u"");
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

int32_t appUserInfoDelete(HWND owner, APPUSERINFOS* records) {
  if (!records) return 0;
  if (records->count <= 1) {
    gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(kStrOneProfile), GXMAKEINTRESOURCE(kStrProfilesTitle), kStopIcon, 0);
    return 0;
  }
  const int32_t at = records->current;
  // Closes the gap by moving the later records down. With 3 profiles and current 1, record 2 moves
  // to 1 and becomes current; with current 2 nothing moves and current falls back to 1.
  std::memmove(&records->records[at], &records->records[at + 1],
               static_cast<size_t>(records->count - at - 1) * sizeof(APPUSERINFOREC));
  --records->count;
  if (records->current >= records->count) records->current = records->count - 1;
  return 1;
}

// Returns 0 however the dialog ends. The settings are written before the frame gets its command,
// so that its handler finds the new values.
int32_t app::UserInfoDialog(HWND owner) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), APP_USERINFO_DIALOG, &count);
  if (!items) return 0;
  APPUSERINFOS* records = appUserInfoRead();
  if (!records) records = appUserInfoDefault();
  if (!records) {
    gxFreeDialogData(items, count);
    return 0;
  }
  ProfilesRun run{owner, records, items, count, {}, {}};
  HFONT font = nullptr;
  if (count > kListItem) {
    font = MakeListFont();
    gxDlgSetItemFont(&items[kListItem], font);
    gxListViewSetHeadings(&items[kListItem], kHeadings, kColumnWidths, APP_USERINFO_COLUMNS);
  }
  FillList(&run);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), APP_USERINFO_DIALOG, owner, ProfilesProc, items, count,
                                    reinterpret_cast<intptr_t>(&run));
  if (ok) {
    appUserInfoToSettings(records);
    if (mnhWndFrame) SendMessage(mnhWndFrame, WM_COMMAND, kCmdSendAll, 0);
  }
  if (font) gxDeleteFont(font);
  // Additions, edits and deletions stay, also when the dialog is cancelled.
  appUserInfoWrite(records);
  // The row pointers belong to the run's vector, so the item lets go of them before the dialog
  // data is freed.
  if (count > kListItem) items[kListItem].entries = nullptr;
  appUserInfoFree(records);
  gxFreeDialogData(items, count);
  return 0;
}
