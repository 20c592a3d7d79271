// The Insert Field dialog and the field chooser.
#include "dialogs/insertfielddlg.h"

#include <cstdio>
#include <cstring>

#include "data/counters.h"
#include "data/fieldcodes.h"
#include "text/fieldinsert.h"
#include "data/fields.h"
#include "data/merge.h"
#include "data/mergecmds.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "dialogs/counterdlg.h"
#include "dialogs/modeless.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxwin.h"


namespace {

constexpr int32_t kUndoInsertField = 51;
constexpr uint32_t kPressed = 5;
// Sent to the frame window with kStripInsertField in wParam and the dialog's state in lParam, see
// dlgPostInsertField.
constexpr uint32_t kMsgStripCommand = 1142;
constexpr uintptr_t kStripInsertField = 587;
constexpr int32_t kDocumentTemplate = 3;  // a document of this kind counts as none
constexpr int32_t kPlaylistWidth = 80;
constexpr int32_t kPageTextUnits = 80;

// The one modeless dialog: its state, and the state while it is open.
INSERTFIELDSTR g_state;
// Points at g_state from dlgInsertFieldDialog until the dialog closes or fails to open. Not null
// means that a second dialog is refused and that the refresh and enable calls have something to
// work on; the modal chooser leaves it alone.
INSERTFIELDSTR* g_open = nullptr;
// The page showing when the dialog was last closed (the field page at
// first), and the kind of the last insertion from the field page.
int32_t g_lastPage = IF_PAGE_FIELDS;
int32_t g_lastKind = IF_KIND_NUMBER;
// The new-frame box as the user last left it.
int32_t g_newFrameChoice = 0;

HINSTANCE Res() { return gxGetAppRes(); }

// Decides whether an insertion can go into the text being edited. When this is false, a null view
// included, InsertChosen and dlgApplyInsertField both turn the insertion into one with a new
// frame.
bool EditsText(const VIEWSTR* v) {
  return v && v->toolMode >= 1 && v->toolMode <= 4 && v->selectionMode != 3;
}

// Turns a template document into null, so that the rest of the dialog needs to test only for a
// missing document.
DOCUMENTSTR* Followed(DOCUMENTSTR* d) { return d && d->documentKind != kDocumentTemplate ? d : nullptr; }

// The item borrows the entries array, so its owner must keep it alive until the next SetList on
// that item. An index outside the list falls back to 0: 7 chosen among 5 entries selects entry 0.
// A null array makes the list empty whatever count says.
void SetList(GXGENDIALOGSTR& item, const char16_t* const* entries, int32_t count, int32_t chosen) {
  item.entries = entries;
  item.entryCount = entries ? count : 0;
  item.value = chosen >= 0 && chosen < item.entryCount ? chosen : 0;
  item.flags = (item.flags & ~0x30000000u) | GXDLG_CHANGED;
}

void Enable(GXGENDIALOGSTR& item, bool on) {
  if (on) item.flags &= ~GXDLG_DISABLED;
  else item.flags |= GXDLG_DISABLED;
  item.flags |= GXDLG_CHANGED;
}

// The entry chosen, or -1. An empty list also holds the value 0 after SetList, so reading the
// value alone would take it for a choice of the first entry.
int32_t Index(const GXGENDIALOGSTR& item) {
  return item.entryCount > 0 && item.value >= 0 && item.value < item.entryCount ? static_cast<int32_t>(item.value) : -1;
}

// Compares without regard to case, but only for a to z; accented letters must match exactly. A
// null on either side is unequal, even to another null.
bool SameText(GXCSTR a, GXCSTR b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    GXCHAR x = *a, y = *b;
    if (x >= u'a' && x <= u'z') x = static_cast<GXCHAR>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<GXCHAR>(y - 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

// Seconds since 1970 from a file time, which counts 100-nanosecond ticks since 1601. Dividing by
// 10000000 gives seconds, and 11644473600 is the number of seconds between the two epochs:
// 116444736000000000 ticks give 0.
int64_t Now() {
  GXFILETIME t{};
  mrgFieldNow(&t);
  const uint64_t ticks = (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// A picture applied to the time of opening.
std::u16string FormatPicture(const std::u16string& picture, int64_t when) {
  PICTIMESTR time{};
  PICDATESTR date{};
  mrgSplitTime(when, &time, &date);
  GXCHAR buffer[128] = {};
  GXCHAR* out = buffer;
  // Any nonzero answer gives empty text, so a partly written buffer is never shown.
  if (objFormatDateTime(picture.c_str(), &out, nullptr, nullptr, 128, nullptr, &date, &time, 1) != 0) return u"";
  return buffer;
}

// ---------------------------------------------------------------------------
// Pages.

void FillMerge(INSERTFIELDSTR* s) {
  DOCUMENTSTR* d = s->document;
  GXGENDIALOGSTR* items = s->items;
  // The names are borrowed from the document, not copied, so this has to run again when the
  // document changes or a merge file is attached.
  s->mergeNames = d ? const_cast<GXCSTR*>(reinterpret_cast<GXSTR*>(d->fieldNames)) : nullptr;
  s->mergeCount = d && d->fieldNames ? d->fieldCount : 0;
  const bool any = s->mergeCount > 0;
  // An index read from a field element or code may lie beyond the names of this document; it falls
  // back to the first one.
  if (s->mergeIndex >= s->mergeCount) s->mergeIndex = 0;
  SetList(items[IFI_MERGE_LIST], any ? reinterpret_cast<const char16_t* const*>(s->mergeNames) : nullptr,
          s->mergeCount, s->mergeIndex);
  Enable(items[IFI_MERGE_LIST], any);
  Enable(items[IFI_MERGE_NOTE], any);
  // insertEnabled describes the page showing, so the merge names may change it only while their
  // page is up.
  if (s->page == IF_PAGE_MERGE) s->insertEnabled = any ? 1 : 0;
}

void FillUser(INSERTFIELDSTR* s) {
  s->userNames = dlgAutoFieldNames(&s->userCount);
  if (s->userIndex >= s->userCount) s->userIndex = 0;
  SetList(s->items[IFI_USER_LIST], s->userNames, s->userCount, s->userIndex);
}

void FillPlaylist(INSERTFIELDSTR* s) {
  int32_t n = 0;
  s->playNames = s->document ? plFieldNames(s->document, &n, 0) : nullptr;
  s->playCount = s->playNames ? n : 0;
  // Both ends are tested here, because InsertChosen stores -1 when no entry is chosen.
  if (s->playIndex >= s->playCount || s->playIndex < 0) s->playIndex = 0;
  SetList(s->items[IFI_PLAY_LIST], reinterpret_cast<const char16_t* const*>(s->playNames), s->playCount,
          s->playIndex);
  // Set even when no names were found, so that turning back to the page does not fetch them again.
  // dlgRefreshInsertField fills the list without looking at this mark.
  s->playlistFilled = 1;
}

// The page's insert is allowed: the merge page needs names; the others a
// document.
void UpdateInsertEnabled(INSERTFIELDSTR* s) {
  // The missing document is tested first: without one no page may insert, whatever lists are still
  // shown.
  if (!s->document) s->insertEnabled = 0;
  else if (s->page == IF_PAGE_MERGE) s->insertEnabled = s->mergeCount > 0 ? 1 : 0;
  else s->insertEnabled = 1;
}

// The title of the field page from string 2570 or 2571 with its mnemonic
// marks removed ("&&" keeps one "&").
void SetPageText(INSERTFIELDSTR* s, bool edit) {
  GXCHAR raw[kPageTextUnits] = {};
  gxLoadString(Res(), edit ? DLG_STR_EDIT_FIELD : DLG_STR_INSERT_FIELD, raw, kPageTextUnits);
  GXGENDIALOGSTR& it = s->items[IFI_PAGE_TEXT];
  if (!it.text || it.textSize <= 0) return;
  int32_t o = 0;
  // Stopping at textSize - 1 leaves room for the closing zero. "A &Field && B" comes out as "A
  // Field & B"; a single mark at the very end is dropped as well.
  for (int32_t i = 0; raw[i] && o < it.textSize - 1; ++i) {
    if (raw[i] == u'&') {
      if (raw[i + 1] != u'&') continue;
      ++i;
    }
    it.text[o++] = raw[i];
  }
  it.text[o] = 0;
  it.flags |= GXDLG_CHANGED;
}

// A date or time list of 2n entries: n display slots, then n pictures.
void FillDateTime(INSERTFIELDSTR* s, uint32_t list) {
  // Adds to values and pictures in step, so that one index serves both. With 8 entries n is 4:
  // slots 0 to 2 take the pictures at 4 to 6, and slot 3 is the custom one, whose text and picture
  // come from the field state instead of the list.
  FIELDPAGESTR& f = s->field;
  int32_t n2 = 0;
  const char16_t* const* entries = gxLoadStringArray(Res(), list, &n2);
  const int32_t n = entries ? n2 / 2 : 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    // The text shown is the picture applied to the opening time, so every sample in the list
    // speaks of the same moment.
    std::u16string shown = FormatPicture(entries[n + i], f.opened);
    if (i < 2) {
      // The first two slots keep their label: " (...)" when the list's
      // text starts with one, else a blank.
      const std::u16string own = entries[i];
      shown += u' ';
      // With a list text of "(Short) x" and a formatted date of "5/12", the entry becomes "5/12
      // (Short)". Without a closing bracket only the blank is added.
      if (!own.empty() && own[0] == u'(') {
        const size_t close = own.find(u')');
        if (close != std::u16string::npos) shown += own.substr(0, close + 1);
      }
    }
    f.values.push_back(shown);
    f.pictures.push_back(entries[n + i]);
  }
  if (n > 0) {
    // The custom slot.
    f.values.push_back(f.customText.empty() ? std::u16string(entries[n - 1]) : f.customText);
    f.pictures.push_back(f.customPicture);
  }
}

}  // namespace

const char16_t* const* dlgAutoFieldNames(int32_t* count) {
  static int32_t n = 0;
  // Loaded on the first call and kept for the rest of the run, so callers share one array and must
  // not free it. A failed load is remembered too: later calls answer null and a count of 0.
  static const char16_t* const* names = gxLoadStringArray(Res(), DLG_LIST_USER_INFO, &n);
  if (count) *count = names ? n : 0;
  return names;
}

const char16_t* const* dlgFieldKindNames(int32_t* count) {
  static int32_t n = 0;
  static const char16_t* const* names = gxLoadStringArray(Res(), DLG_LIST_FIELD_KINDS, &n);
  if (count) *count = names ? n : 0;
  return names;
}

void dlgFillFieldValues(INSERTFIELDSTR* s) {
  FIELDPAGESTR& f = s->field;
  GXGENDIALOGSTR* items = s->items;
  // The kind is read from the kind list's item, so that item must be set before this is called;
  // FillPages keeps to that order.
  f.kind = static_cast<int32_t>(items[IFI_KIND_LIST].value);
  // From here until SetList below, the value list's item still points at entries that are being
  // cleared and rebuilt, so nothing may read its texts in between.
  f.values.clear();
  f.pictures.clear();
  f.entries.clear();
  // The names from the previous fill belong to this state. Their texts were copied into values, so
  // the block can go before a new one is fetched.
  if (f.counterNames) vmFree(f.counterNames);
  f.counterNames = nullptr;
  f.counterCount = 0;
  bool options = false;
  int32_t chosen = 0;
  auto fromList = [&](uint32_t id) {
    int32_t n = 0;
    const char16_t* const* e = gxLoadStringArray(Res(), id, &n);
    for (int32_t i = 0; e && i < n; ++i) f.values.push_back(e[i]);
  };
  switch (f.kind) {
    case IF_KIND_NUMBER:
      fromList(DLG_LIST_NUMBER_STYLES);
      break;
    case IF_KIND_DATE:
    case IF_KIND_PRINT_DATE:
    case IF_KIND_TIME:
    case IF_KIND_PRINT_TIME: {
      const bool date = f.kind == IF_KIND_DATE || f.kind == IF_KIND_PRINT_DATE;
      FillDateTime(s, date ? DLG_LIST_DATE_FORMATS : DLG_LIST_TIME_FORMATS);
      options = true;
      // A wanted picture comes from the element or code the dialog was opened on. It is used once
      // and then cleared, so that a later refill does not override what the user has chosen since.
      if (!f.wantedPicture.empty()) {
        bool found = false;
        // The last slot is left out of the search because it is the custom one. With 5 pictures
        // only 0 to 3 are compared.
        for (size_t i = 0; i + 1 < f.pictures.size(); ++i)
          if (f.pictures[i] == f.wantedPicture) {
            chosen = static_cast<int32_t>(i);
            found = true;
            break;
          }
        if (!found && !f.pictures.empty()) {
          // Not among the pictures: it becomes the custom entry.
          f.customPicture = f.wantedPicture;
          f.customText = FormatPicture(f.wantedPicture, f.opened);
          f.customShown = 1;
          f.pictures.back() = f.customPicture;
          f.values.back() = f.customText;
          chosen = static_cast<int32_t>(f.pictures.size()) - 1;
        }
        f.wantedPicture.clear();
      }
      // The custom slot is listed once a picture was set.
      if (!f.customShown && !f.values.empty()) {
        f.values.pop_back();
        f.pictures.pop_back();
      }
      break;
    }
    case IF_KIND_FILE_NAME:
      fromList(DLG_LIST_FILE_NAMES);
      break;
    case IF_KIND_USER_INFO: {
      int32_t n = 0;
      const char16_t* const* e = dlgAutoFieldNames(&n);
      for (int32_t i = 0; e && i < n; ++i) f.values.push_back(e[i]);
      break;
    }
    case IF_KIND_MERGE:
      // A missing name still gets an empty entry, so that the position in the list remains the
      // field number in the document.
      for (int32_t i = 0; s->document && s->document->fieldNames && i < s->document->fieldCount; ++i)
        f.values.push_back(s->document->fieldNames[i] ? s->document->fieldNames[i] : u"");
      options = true;
      break;
    case IF_KIND_PAGE:
      fromList(DLG_LIST_PAGE_STYLES);
      break;
    case IF_KIND_COUNTER:
      if (s->document) {
        f.counterNames = dlgCounterNames(s->document, &f.counterCount, 0);
        for (int32_t i = 0; f.counterNames && i < f.counterCount; ++i) {
          f.values.push_back(f.counterNames[i]);
          // The counter is looked for by name, since the element and the code carry a name and not
          // a position.
          if (!f.wantedCounter.empty() && SameText(f.counterNames[i], f.wantedCounter.c_str())) chosen = i;
        }
        f.wantedCounter.clear();
      }
      options = true;
      break;
    default:
      break;
  }
  // The pointers are taken only after values is complete. Growing the vector can move its strings,
  // which would leave pointers taken earlier dangling.
  for (const std::u16string& v : f.values) f.entries.push_back(v.c_str());
  // With no particular entry wanted the old position is kept, so a refill does not lose the user's
  // choice. SetList returns it to 0 when the new list is shorter: 6 in a list of 3 becomes 0.
  const int32_t previous = static_cast<int32_t>(items[IFI_VALUE_LIST].value);
  SetList(items[IFI_VALUE_LIST], f.entries.empty() ? nullptr : f.entries.data(), static_cast<int32_t>(f.entries.size()),
          chosen ? chosen : previous);
  Enable(items[IFI_OPTIONS], options);
}

int32_t dlgSetupFieldPages(INSERTFIELDSTR* s, int32_t mode, const GXCHAR* element, GXCSTR code) {
  // The sources are tried in order: an explicit mode, the selected element, the code, and
  // otherwise the page last shown. A code whose kind name is not recognised also leaves the last
  // page.
  int32_t page = g_lastPage;
  if (mode > 0) {
    // Modes count from 1, so mode 3 asks for page 2, and 0 or less means that no page was asked
    // for.
    page = mode - 1;
  } else if (element) {
    switch (element[2]) {
      case MRG_FIELD_MERGE: page = IF_PAGE_MERGE; break;
      case MRG_FIELD_USERINFO: page = IF_PAGE_USER; break;
      case MRG_FIELD_PLAYLIST: page = IF_PAGE_PLAYLIST; break;
      default: page = IF_PAGE_FIELDS; break;
    }
  } else if (code && code[0] == u'{') {
    // The kind name of the code, up to "?" or "}".
    std::u16string word;
    for (int32_t i = 1; code[i] && code[i] != u'?' && code[i] != u'}'; ++i) word += code[i];
    const int32_t kind = mrgFieldKeywordIndex(word.c_str());
    if (kind == IF_KIND_USER_INFO) page = IF_PAGE_USER;
    else if (kind == IF_KIND_MERGE) page = IF_PAGE_MERGE;
    else if (kind == IF_KIND_PLAYLIST) page = IF_PAGE_PLAYLIST;
    else if (kind >= 0) page = IF_PAGE_FIELDS;
  }
  if (page < 0 || page >= IF_PAGES) page = IF_PAGES - 1;
  // A page the mask does not offer gives way to the lowest one it does: with mask 10 (pages 1 and
  // 3) a request for page 2 opens page 1. An empty mask would leave the page as it is, so callers
  // pass at least one bit.
  if (!(s->pageMask & (1 << page)))
    for (int32_t p = 0; p < IF_PAGES; ++p)
      if (s->pageMask & (1 << p)) {
        page = p;
        break;
      }
  return page;
}

namespace {

// The pages filled from the element or code given (or from the last
// choices).
void FillPages(INSERTFIELDSTR* s, const GXCHAR* element, GXCSTR code) {
  FIELDPAGESTR& f = s->field;
  // Taken once per opening and before any list is filled, since all date and time samples are made
  // from it.
  f.opened = Now();
  int32_t kind = g_lastKind;
  if (element) {
    // element[2] tells the type of the field; its data is read from the fourth unit on.
    const GXCHAR* p = element + 3;
    switch (element[2]) {
      case MRG_FIELD_MERGE:
        // Not checked against the document here; FillMerge, further down, brings an index that is
        // too high back to 0.
        s->mergeIndex = p[4];
        kind = IF_KIND_MERGE;
        break;
      case MRG_FIELD_USERINFO:
        s->userIndex = p[1];
        kind = IF_KIND_USER_INFO;
        break;
      case MRG_FIELD_PLAYLIST:
        // The index is read as a signed 16-bit number, so 0xFFFF counts as -1 and selects the
        // first entry.
        s->playIndex = static_cast<int16_t>(p[4]) < 0 ? 0 : p[4];
        s->items[IFI_PLAY_BOX].value = (p[3] >> 8) & 1 ? 0 : 1;
        break;
      case MRG_FIELD_DATETIME: {
        const int32_t type = p[4] >> 8;
        kind = type == MRG_TIME ? IF_KIND_TIME : type == MRG_PRINT_DATE ? IF_KIND_PRINT_DATE
               : type == MRG_PRINT_TIME ? IF_KIND_PRINT_TIME : IF_KIND_DATE;
        // p[0] counts six units besides the picture, which starts at p[5]: 14 gives a picture of 8
        // units. A count below 6 gives an empty picture instead of a negative length.
        const int32_t n = p[0] >= 6 ? p[0] - 6 : 0;
        f.wantedPicture.assign(p + 5, p + 5 + n);
        break;
      }
      case MRG_FIELD_COUNTER: {
        kind = IF_KIND_COUNTER;
        GXCHAR name[MRG_COUNTER_TEXT] = {};
        // Copies at most MRG_COUNTER_TEXT - 1 units, so the zeroed array stays terminated even
        // when the name has no end within that length.
        for (int32_t i = 0; i < MRG_COUNTER_TEXT - 1 && p[i]; ++i) name[i] = p[i];
        f.wantedCounter = name;
        break;
      }
      case MRG_FIELD_NUMBER: kind = IF_KIND_NUMBER; break;
      case MRG_FIELD_FILENAME: kind = IF_KIND_FILE_NAME; break;
      default: break;
    }
  } else if (code && code[0] == u'{') {
    // Splits a code of the form {word?param}. From "{word?#3=Name}" come "word" and "#3=Name";
    // without a question mark param stays empty.
    std::u16string word, param;
    int32_t i = 1;
    for (; code[i] && code[i] != u'?' && code[i] != u'}'; ++i) word += code[i];
    if (code[i] == u'?')
      for (++i; code[i] && code[i] != u'}'; ++i) param += code[i];
    const int32_t k = mrgFieldKeywordIndex(word.c_str());
    // A playlist code does not change the kind shown on the field page, as that field has a page
    // of its own.
    if (k >= 0 && k != IF_KIND_PLAYLIST) kind = k;
    if (k == IF_KIND_MERGE && param.size() > 1 && param[0] == u'#') {
      int32_t n = 0;
      // Reading stops at the first character that is not a digit, so "#12=Name" gives 12 and the
      // name after the equals sign is ignored.
      for (size_t j = 1; j < param.size() && param[j] >= u'0' && param[j] <= u'9'; ++j) n = n * 10 + (param[j] - u'0');
      s->mergeIndex = n;
    } else if (k == IF_KIND_PRINT_DATE || k == IF_KIND_PRINT_TIME) {
      // Of the date and time kinds only the two print ones are restored from a code, which matches
      // ChosenCode: it writes the picture for those two and the formatted text for the others.
      f.wantedPicture = param;
    } else if (k == IF_KIND_COUNTER) {
      f.wantedCounter = param;
    } else if (k == IF_KIND_USER_INFO) {
      int32_t n = 0;
      const char16_t* const* names = dlgAutoFieldNames(&n);
      for (int32_t j = 0; names && j < n; ++j)
        if (SameText(names[j], param.c_str())) s->userIndex = j;
    }
  }
  int32_t kinds = 0;
  const char16_t* const* kindNames = dlgFieldKindNames(&kinds);
  // The kind list is set first because dlgFillFieldValues reads the kind from it. The enabling
  // comes last because it depends on the page and on the merge count found by FillMerge.
  SetList(s->items[IFI_KIND_LIST], kindNames, kinds, kind);
  SetPageText(s, element || code);
  FillUser(s);
  FillMerge(s);
  dlgFillFieldValues(s);
  if (s->page == IF_PAGE_PLAYLIST) FillPlaylist(s);
  UpdateInsertEnabled(s);
}

// Hands the action to the active view: through the frame window when the
// program has one, else to the dialog's own view.
int32_t dlgPostInsertField(INSERTFIELDSTR* s, int32_t action) {
  s->action = action;
  // Cleared first, so that an action nobody carries out is reported as failed and not with the
  // result of the one before.
  s->actionResult = 0;
  if (mnhWndFrame) {
    // The message is sent, not posted: the call returns after it has been handled, and the result
    // is then read from the state, not from the message's return value.
    SendMessage(mnhWndFrame, kMsgStripCommand, kStripInsertField, reinterpret_cast<LPARAM>(s));
    // Typing goes on in the view after an insertion.
    if (action == IF_ACTION_INSERT) SetFocus(mnhWndFrame);
  } else if (s->view) {
    s->actionResult = dlgApplyInsertField(s->view, reinterpret_cast<LPARAM>(s));
  }
  return s->actionResult;
}

// Insert (control 1, or a double click on a page's list).
void InsertChosen(INSERTFIELDSTR* s) {
  if (!s->insertEnabled) return;
  GXGENDIALOGSTR* items = s->items;
  // Without text being edited there is nowhere to insert, so a new frame is made whatever the box
  // says.
  s->newFrame = EditsText(s->view) ? (items[IFI_NEW_FRAME].value ? 1 : 0) : 1;
  // The chosen positions are stored in the state for dlgApplyInsertField. The field page is
  // missing here because its position is read from the value list at that point.
  switch (s->page) {
    case IF_PAGE_USER: s->userIndex = Index(items[IFI_USER_LIST]); break;
    case IF_PAGE_MERGE: s->mergeIndex = Index(items[IFI_MERGE_LIST]); break;
    case IF_PAGE_PLAYLIST: s->playIndex = Index(items[IFI_PLAY_LIST]); break;
    default: break;
  }
  dlgPostInsertField(s, IF_ACTION_INSERT);
  // The box holds for one insertion: it is cleared afterwards, so that the next field goes into
  // the text and not into yet another frame.
  if (items[IFI_NEW_FRAME].value) {
    items[IFI_NEW_FRAME].value = 0;
    items[IFI_NEW_FRAME].flags |= GXDLG_CHANGED;
  }
}

void Attach(INSERTFIELDSTR* s) {
  // The names are reread only when a file was attached. The field page is refilled either way,
  // since its merge kind lists the same names.
  if (dlgPostInsertField(s, IF_ACTION_ATTACH)) FillMerge(s);
  if (s->page == IF_PAGE_FIELDS) dlgFillFieldValues(s);
}

}  // namespace

LRESULT dlgInsertFieldProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_SHOWN || message == GXDLG_CLOSING) {
    auto* s = reinterpret_cast<INSERTFIELDSTR*>(lParam);
    // The chooser is left out: its state lives on the stack of dlgChooseFieldCode, which cleans up
    // after the dialog returns.
    if (!s || s->modal) return 0;
    if (message == GXDLG_SHOWN) {
      s->window = dialog;
      dlgPlaceModeless(dialog, DLG_PLACE_FIELD, 1);
    } else {
      dlgCloseInsertField(s);
    }
    return 0;
  }
  if (message == WM_COMMAND) {
    auto* s = reinterpret_cast<INSERTFIELDSTR*>(lParam);
    const int32_t control = LOWORD(wParam);
    if (control == IDCANCEL) {
      // Close: the page showing is the one it opens on next time.
      if (s) g_lastPage = s->page;
      return 1;
    }
    // Other notifications of a control are ignored, except that OK still answers 1.
    if (!s || HIWORD(wParam) != kPressed) return control == IDOK ? 1 : 0;
    if (control == IDOK) {
      // The chooser ends with OK; the dialog inserts and stays open.
      if (!s->modal) InsertChosen(s);
      return s->modal ? 1 : 0;
    }
    // Pages share control ids: a control answers for the page showing. A
    // pressed list stands for a double click on it.
    if ((s->page == IF_PAGE_USER && control == IF_CTL_USER_LIST) ||
        (s->page == IF_PAGE_MERGE && control == IF_CTL_MERGE_LIST) ||
        (s->page == IF_PAGE_PLAYLIST && control == IF_CTL_PLAY_LIST)) {
      // In the chooser a double click on a list inserts nothing; the choice is read when the
      // dialog ends with OK.
      if (!s->modal) InsertChosen(s);
    } else if (s->page == IF_PAGE_MERGE && control == IF_CTL_ATTACH) {
      Attach(s);
    } else if (s->page == IF_PAGE_FIELDS && control == IF_CTL_OPTIONS) {
      const int32_t kind = s->field.kind;
      if (kind == IF_KIND_DATE || kind == IF_KIND_TIME || kind == IF_KIND_PRINT_DATE || kind == IF_KIND_PRINT_TIME) {
        dlgFieldOptions(dialog, s);
      } else if (kind == IF_KIND_MERGE) {
        Attach(s);
      } else if (kind == IF_KIND_COUNTER && s->view) {
        const int32_t chosen = dlgSerialNumbersDialog(dialog, s->view, Index(s->items[IFI_VALUE_LIST]));
        // The counters may have changed in the dialog just closed, so the list is rebuilt before
        // the returned position is applied to it. A negative position keeps the selection the
        // refill arrived at.
        dlgFillFieldValues(s);
        if (chosen >= 0) s->items[IFI_VALUE_LIST].value = chosen < s->items[IFI_VALUE_LIST].entryCount ? chosen : 0;
      }
    }
    return 0;
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  // For this message lParam is a notification record with the state inside it, not the state
  // itself as with the commands above, and wParam is the index of the item.
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  auto* s = reinterpret_cast<INSERTFIELDSTR*>(n ? n->state : 0);
  if (!s) return 0;
  switch (static_cast<int32_t>(wParam)) {
    case IFI_PAGE: {
      int32_t page = static_cast<int32_t>(s->items[IFI_PAGE].value);
      // A page outside the range or the mask is refused by putting the page showing back into the
      // item.
      if (page < 0 || page >= IF_PAGES || !(s->pageMask & (1 << page))) {
        s->items[IFI_PAGE].value = s->page;
        break;
      }
      s->page = page;
      // The playlist names are fetched only when their page is first turned to.
      if (page == IF_PAGE_PLAYLIST && !s->playlistFilled) FillPlaylist(s);
      // The field page refills its values whenever it is turned to.
      if (page == IF_PAGE_FIELDS) dlgFillFieldValues(s);
      UpdateInsertEnabled(s);
      break;
    }
    case IFI_NEW_FRAME:
      s->newFrame = s->items[IFI_NEW_FRAME].value ? 1 : 0;
      g_newFrameChoice = s->newFrame;
      break;
    case IFI_KIND_LIST:
      dlgFillFieldValues(s);
      break;
    default:
      break;
  }
  return 0;
}

int32_t dlgFieldOptions(HWND owner, INSERTFIELDSTR* s) {
  FIELDPAGESTR& f = s->field;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_FIELD_OPTIONS, &count);
  if (!items || count < 2 || !items[0].text || !items[1].text) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // A regular entry chosen: the custom slot starts from it.
  const int32_t chosen = Index(s->items[IFI_VALUE_LIST]);
  std::u16string picture = f.customPicture, shown = f.customText;
  // With a custom slot shown, the last entry is that slot and keeps its own picture: of 5 entries,
  // 0 to 3 are copied and 4 is not. Without one the last entry is a regular entry like the rest.
  if (chosen >= 0 && chosen < static_cast<int32_t>(f.pictures.size()) &&
      !(f.customShown && chosen == static_cast<int32_t>(f.pictures.size()) - 1)) {
    picture = f.pictures[chosen];
    shown = f.values[chosen];
  }
  gxCopyString(items[0].text, shown.c_str(), items[0].textSize);
  gxCopyString(items[1].text, picture.c_str(), items[1].textSize);
  // The procedure below captures nothing, so that it can be passed as a plain function; what it
  // needs travels in this record, which outlives the modal dialog.
  struct Options {
    GXGENDIALOGSTR* items;
    int64_t opened;
  } o{items, f.opened};
  auto proc = [](HWND, uint32_t message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // Only item 1, the picture, is followed. Item 0 is the sample, which is written here and not
    // read.
    if (message != GXDLG_ITEMCHANGED || wParam != 1) return 0;
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* op = reinterpret_cast<Options*>(n->state);
    // The sample follows the picture.
    const std::u16string sample = FormatPicture(op->items[1].text, op->opened);
    gxCopyString(op->items[0].text, sample.c_str(), op->items[0].textSize);
    op->items[0].flags |= GXDLG_CHANGED;
    return 0;
  };
  const int32_t ok = gxGenDialogBox(Res(), DLG_FIELD_OPTIONS, owner, proc, items, count, reinterpret_cast<intptr_t>(&o));
  if (ok) {
    f.customPicture = items[1].text;
    f.customText = FormatPicture(f.customPicture, f.opened);
    // Set before the refill, which would otherwise drop the custom slot again. With the slot kept,
    // it is the last entry and can be selected by entryCount - 1.
    f.customShown = 1;
    dlgFillFieldValues(s);
    s->items[IFI_VALUE_LIST].value = s->items[IFI_VALUE_LIST].entryCount - 1;
  }
  // Freed only now, because the picture was still read from the items' text above.
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

namespace {

// Prepares the state over loaded items (2133 or 2213).
void Begin(INSERTFIELDSTR* s, GXGENDIALOGSTR* items, int32_t count, DOCUMENTSTR* document, VIEWSTR* view) {
  s->items = items;
  s->count = count;
  s->document = Followed(document);
  // A view without a usable document is dropped too, so a view in the state implies a document
  // beside it.
  s->view = s->document ? view : nullptr;
  s->field.kind = g_lastKind;
}

void End(INSERTFIELDSTR* s) {
  // Frees what the state owns: the counter names and the items. Both pointers are cleared, so a
  // later call on dlgEnableInsertField or End finds nothing stale.
  if (s->field.counterNames) vmFree(s->field.counterNames);
  s->field.counterNames = nullptr;
  gxFreeDialogData(s->items, s->count);
  s->items = nullptr;
}

// The code text of the chooser's choice, or empty.
std::u16string ChosenCode(INSERTFIELDSTR* s, HWND owner) {
  int32_t kinds = 0;
  const char16_t* const* names = dlgFieldKindNames(&kinds);
  auto kindName = [&](int32_t k) { return names && k >= 0 && k < kinds ? std::u16string(names[k]) : std::u16string(); };
  GXGENDIALOGSTR* items = s->items;
  std::u16string kind, number, name;
  switch (s->page) {
    case IF_PAGE_USER: {
      const int32_t i = Index(items[IFI_USER_LIST]);
      if (i < 0) return u"";
      kind = kindName(IF_KIND_USER_INFO);
      name = items[IFI_USER_LIST].entries[i];
      break;
    }
    case IF_PAGE_MERGE: {
      const int32_t i = Index(items[IFI_MERGE_LIST]);
      if (i < 0) return u"";
      kind = kindName(IF_KIND_MERGE);
      char buffer[24];
      // Merge codes carry the position before the name: entry 3 called Name is written as
      // "#3=Name", the form from which FillPages reads the 3 back.
      std::snprintf(buffer, sizeof buffer, "#%d=", i);
      number.assign(buffer, buffer + std::strlen(buffer));
      name = items[IFI_MERGE_LIST].entries[i] ? items[IFI_MERGE_LIST].entries[i] : u"";
      break;
    }
    case IF_PAGE_FIELDS: {
      const int32_t k = s->field.kind;
      kind = kindName(k);
      const int32_t i = Index(items[IFI_VALUE_LIST]);
      if (k == IF_KIND_MERGE) {
        if (i < 0) return u"";
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "#%d=", i);
        number.assign(buffer, buffer + std::strlen(buffer));
      }
      // Other kinds than merge may have no value chosen; the code then ends right after the
      // question mark.
      if (i >= 0) {
        if ((k == IF_KIND_PRINT_DATE || k == IF_KIND_PRINT_TIME) && i < static_cast<int32_t>(s->field.pictures.size()))
          name = s->field.pictures[i];
        else
          name = s->field.values[i];
      }
      break;
    }
    case IF_PAGE_PLAYLIST: {
      const int32_t i = Index(items[IFI_PLAY_LIST]);
      if (i < 0) return u"";
      // When the document shows playlist values the user is asked first. A refusal gives empty
      // text, which the caller treats like a cancelled dialog.
      if (s->document && s->document->showPlaylistValues && !plConfirmShowFields(owner, s->view)) return u"";
      kind = kindName(IF_KIND_PLAYLIST);
      name = items[IFI_PLAY_LIST].entries[i];
      break;
    }
    default:
      return u"";
  }
  return u"{" + kind + u"?" + number + name + u"}";
}

}  // namespace

int32_t dlgInsertFieldOpen() { return g_open ? 1 : 0; }

void dlgCloseInsertField(INSERTFIELDSTR* s) {
  // Accepts only the state of the open dialog, so a second call for the same closing does nothing
  // instead of freeing the items twice.
  if (!s || s != g_open) return;
  dlgPlaceModeless(s->window, DLG_PLACE_FIELD, 0);
  g_lastPage = s->page;
  // Cleared before End frees the items, so that the functions working through g_open can no longer
  // reach them.
  g_open = nullptr;
  End(s);
  s->window = HWND();
}

HWND dlgInsertFieldWindow() { return g_open ? g_open->window : HWND(); }

int32_t dlgInsertFieldDialog(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode) {
  if (g_open) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_INSERT_FIELD, &count);
  if (!items || count < IFI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // Starts from a fresh state, so nothing chosen in an earlier opening survives except what the
  // g_last values and g_newFrameChoice hold.
  g_state = INSERTFIELDSTR{};
  INSERTFIELDSTR* s = &g_state;
  s->pageMask = (1 << IF_PAGES) - 1;
  Begin(s, items, count, document, view);
  // The selected field is looked up only when no page was asked for; a mode above 0 decides the
  // page by itself and starts from the last choices.
  const GXCHAR* element = s->view && mode <= 0 ? mrgSelectedFieldElement(s->view) : nullptr;
  s->page = dlgSetupFieldPages(s, mode, element, nullptr);
  items[IFI_PAGE].value = s->page;
  FillPages(s, element, nullptr);
  s->newFrame = g_newFrameChoice;
  items[IFI_NEW_FRAME].value = s->newFrame;
  // Set before the window is created, because dlgEnableInsertField works through it, as does
  // dlgCloseInsertField if the dialog closes while it is being made.
  g_open = s;
  dlgEnableInsertField(EditsText(s->view) ? 1 : 0);
  // Open beside the program: each Insert is one insertion, Close ends it.
  const HWND window = gxGenCreateDialog(Res(), DLG_INSERT_FIELD, mnhWndFrame, dlgInsertFieldProc, items, count,
                                        reinterpret_cast<intptr_t>(s));
  // If the closing message already came through, g_open is null and the items are freed; testing
  // it here keeps End from running a second time.
  if (!window && g_open == s) {
    // It did not open.
    g_open = nullptr;
    End(s);
    return 0;
  }
  return 1;
}

void dlgRefreshInsertField(DOCUMENTSTR* document, VIEWSTR* view, int32_t force) {
  INSERTFIELDSTR* s = g_open;
  if (!s) return;
  DOCUMENTSTR* d = Followed(document);
  // Nothing is rebuilt while document and view stay the same, so the user's selections are left
  // alone. A caller that changed the names within the same document has to pass force.
  if (!force && d == s->document && (d ? view : nullptr) == s->view) return;
  s->document = d;
  s->view = d ? view : nullptr;
  FillMerge(s);
  if (s->page == IF_PAGE_PLAYLIST) FillPlaylist(s);
  if (s->page == IF_PAGE_FIELDS) dlgFillFieldValues(s);
  UpdateInsertEnabled(s);
  dlgEnableInsertField(EditsText(s->view) ? 1 : 0);
}

void dlgEnableInsertField(int32_t editsText) {
  INSERTFIELDSTR* s = g_open;
  if (!s || !s->items) return;
  GXGENDIALOGSTR& box = s->items[IFI_NEW_FRAME];
  if (editsText) {
    // The user's own choice comes back when text is edited again. The forced 1 below is not
    // written to g_newFrameChoice, so it does not replace that choice.
    box.value = g_newFrameChoice;
    Enable(box, true);
  } else {
    box.value = 1;
    Enable(box, false);
  }
}

int32_t dlgInsertColumnField(VIEWSTR* view, DOCUMENTSTR* document, int32_t column) {
  return mrgInsertColumnField(document, view, column);
}

int32_t dlgApplyInsertField(VIEWSTR* view, LPARAM state) {
  auto* s = reinterpret_cast<INSERTFIELDSTR*>(state);
  // The insertion goes into the view passed in and its document, which need not be the ones stored
  // in the state.
  if (!view || !s || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  if (s->action == IF_ACTION_ATTACH) {
    char16_t buffer[261] = {};
    s->actionResult = mrgAttachMergeFileDialog(d, view, s->window, buffer) ? 1 : 0;
    return s->actionResult;
  }
  if (s->action != IF_ACTION_INSERT) return 0;
  int32_t index = 0;
  switch (s->page) {
    case IF_PAGE_USER: index = s->userIndex; break;
    case IF_PAGE_MERGE: index = s->mergeIndex; break;
    case IF_PAGE_PLAYLIST: index = s->playIndex; break;
    default: index = Index(s->items[IFI_VALUE_LIST]); break;
  }
  // On the list pages -1 means that nothing is chosen and there is nothing to insert. The field
  // page goes on, since its kinds handle a missing value themselves below.
  if (s->page != IF_PAGE_FIELDS && index < 0) return 0;
  // Page and chapter fields (and kinds without a field) are not inserted
  // from here: no undo step either.
  if (s->page == IF_PAGE_FIELDS) {
    const int32_t k = s->field.kind;
    if (k < IF_KIND_NUMBER || k > IF_KIND_COUNTER || k == IF_KIND_PAGE || k == IF_KIND_CHAPTER) return 0;
  }
  // One undo step: a new frame records its own.
  UNDOSTR* record = nullptr;
  const bool newFrame = s->newFrame || !EditsText(view);
  if (newFrame) {
    // The placeholder must exist before the field is put into it; when the hook is missing or
    // fails, nothing is inserted.
    if (!dlgFieldHooks.insertPlaceholderText || !dlgFieldHooks.insertPlaceholderText(view, 0)) return 0;
  } else {
    gxClearUndo(nullptr);
    record = docBeginTextUndo(view->editStore, view, kUndoInsertField);
    // Without an undo record the text is not touched, so an insertion into existing text can be
    // undone.
    if (!record) return 0;
  }
  int32_t done = 0;
  switch (s->page) {
    case IF_PAGE_USER: {
      int32_t n = 0;
      const int32_t* capacities = mrgFieldKindTable(&n);
      // A position beyond the capacity table falls back to item 0, and without a table the
      // capacity is 80.
      if (index >= n) index = 0;
      done = mrgInsertUserInfoField(d, view, index, capacities && n > 0 ? capacities[index] : 80);
      break;
    }
    case IF_PAGE_MERGE: {
      // The document may have fewer names than when the list was filled, so the position is held
      // to the last one: 9 with 4 fields becomes 3.
      if (d->fieldCount > 0 && index > d->fieldCount - 1) index = d->fieldCount - 1;
      done = dlgInsertColumnField(view, d, index);
      break;
    }
    case IF_PAGE_PLAYLIST:
      done = mrgInsertIndexedField(view, index, kPlaylistWidth, 1, 1, 3);
      break;
    default: {
      const FIELDPAGESTR& f = s->field;
      const int32_t kind = f.kind;
      // Remembered before the insertion is tried, so the next opening starts on this kind even if
      // the insertion fails.
      g_lastKind = kind;
      const GXCSTR value = index >= 0 && index < static_cast<int32_t>(f.values.size()) ? f.values[index].c_str() : nullptr;
      const GXCSTR picture =
          index >= 0 && index < static_cast<int32_t>(f.pictures.size()) ? f.pictures[index].c_str() : u"";
      switch (kind) {
        case IF_KIND_NUMBER: done = mrgInsertNumberField(view, index < 0 ? 0 : index); break;
        case IF_KIND_DATE: done = mrgInsertDateTimeField(view, picture, MRG_DATE); break;
        case IF_KIND_PRINT_DATE: done = mrgInsertDateTimeField(view, picture, MRG_PRINT_DATE); break;
        case IF_KIND_TIME: done = mrgInsertDateTimeField(view, picture, MRG_TIME); break;
        case IF_KIND_PRINT_TIME: done = mrgInsertDateTimeField(view, picture, MRG_PRINT_TIME); break;
        // There are only two forms here: the first entry gives 0 and any later one gives 1.
        case IF_KIND_FILE_NAME: done = mrgInsertFileNameField(d, view, index > 0 ? 1 : 0); break;
        case IF_KIND_USER_INFO: {
          int32_t n = 0;
          const int32_t* capacities = mrgFieldKindTable(&n);
          const int32_t item = index >= 0 && index < n ? index : 0;
          done = mrgInsertUserInfoField(d, view, item, capacities && n > 0 ? capacities[item] : 80);
          break;
        }
        case IF_KIND_MERGE: {
          done = dlgInsertColumnField(view, d, index < 0 ? 0 : index);
          break;
        }
        // A counter is inserted by name, so without a chosen value there is nothing to insert and
        // the result is 0.
        case IF_KIND_COUNTER: done = value ? mrgInsertCounterField(view, value) : 0; break;
        default: break;  // page and chapter fields are not inserted here
      }
      break;
    }
  }
  // Done after the insertion, so that the caret noted is the one it left behind. With a new frame
  // there is no record here.
  if (record) docUndoNoteCaret(view->editStore, view, record);
  s->actionResult = done;
  return done;
}

GXSTR dlgChooseFieldCode(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, GXCSTR code, int32_t pageMask,
                         OBJECTSTR* bound) {
  // The returned text is allocated from the document's first pool, so without that pool the dialog
  // is not even opened.
  if (!document || !document->pools[0]) return nullptr;
  int32_t count = 0;
  // The procedure and the helpers address these items by the same IFI indices as those of the
  // modeless dialog, so both resources must keep the same item order.
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_CHOOSE_FIELD, &count);
  if (!items || count < IFI_COUNT) {
    gxFreeDialogData(items, count);
    return nullptr;
  }
  INSERTFIELDSTR s{};
  s.pageMask = pageMask & ((1 << IF_PAGES) - 1);
  // A mask without any valid page is taken as all pages, which also gives dlgSetupFieldPages the
  // page it needs to fall back on.
  if (!s.pageMask) s.pageMask = (1 << IF_PAGES) - 1;
  s.modal = 1;
  s.bound = bound;
  Begin(&s, items, count, document, view);
  s.page = dlgSetupFieldPages(&s, 0, nullptr, code);
  items[IFI_PAGE].value = s.page;
  FillPages(&s, nullptr, code);
  GXSTR result = nullptr;
  if (gxGenDialogBox(Res(), DLG_INSERT_FIELD, owner, dlgInsertFieldProc, items, count,
                     reinterpret_cast<intptr_t>(&s))) {
    // The text is composed before End, since it is read from the items and lists that End frees.
    const std::u16string text = ChosenCode(&s, owner);
    if (!text.empty()) {
      // One unit more than the text for its closing zero. The caller owns the block and frees it
      // with vmFree; a failed allocation looks the same to it as a cancelled dialog.
      result = static_cast<GXSTR>(vpAlloc(document->pools[0], static_cast<uint32_t>(text.size() + 1) * sizeof(GXCHAR)));
      if (result) std::memcpy(result, text.c_str(), (text.size() + 1) * sizeof(GXCHAR));
    }
  }
  End(&s);
  return result;
}

int32_t dlgChooseFieldCodeInto(HWND owner, DOCUMENTSTR* document, int32_t pageMask, GXCHAR* code, int32_t size) {
  if (!code || size <= 0) return 0;
  // An empty buffer is passed as no code at all, so the chooser opens on the page and kind last
  // used.
  GXSTR chosen = dlgChooseFieldCode(owner, document, nullptr, code[0] ? code : nullptr, pageMask, nullptr);
  if (!chosen) return 0;
  // Cut to the size of the caller's buffer if need be. When the chooser gives nothing the buffer
  // keeps its old text.
  gxCopyString(code, chosen, size);
  vmFree(chosen);
  return 1;
}
