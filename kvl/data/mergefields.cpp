// Merge and playlist fields by column: the values the line breaker lays
// out for field elements of kinds 0 and 12.
#include "data/mergefields.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/datares.h"
#include "data/fields.h"
#include "data/merge.h"
#include "data/mergeselect.h"
#include "data/playlist.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

static_assert(static_cast<uint32_t>(MRG_FLAG_SHOW_VALUES) == static_cast<uint32_t>(DOCF_FIELDS_100) &&
                  static_cast<uint32_t>(MRG_FLAG_FIRST_NAMES) == static_cast<uint32_t>(DOCF_FIELD_NAMES),
              "the merge bits are the document flags the file stores");

namespace {

constexpr uint32_t kHead = 3;     // 3, L, kind
constexpr uint32_t kParams = 6;   // p0 .. p5 before the value buffer
constexpr uint32_t kTrailer = 3;  // 255, L, 3
constexpr uint32_t kMaxUnits = 0xFFFF;
constexpr uint32_t kPlaylistNameString = 2609;
constexpr GXCHAR kRunShowsValue = 0x6000;

// The element at `at` when it is a sound merge or playlist field: its
// length fits the paragraph, its trailer repeats it and its buffer lies
// inside it. Answers the buffer's capacity, or -1.
int32_t CheckElement(const PARAGRAPHSTR* p, uint32_t at) {
  if (!p || !p->text || at + kHead > p->length) return -1;
  const GXCHAR* e = p->text + at;
  const uint32_t length = e[1];
  if (e[0] != TC_FIELD || (e[2] != 0 && e[2] != 12) || length < kParams) return -1;
  if (uint64_t(at) + length + kHead + kTrailer > p->length) return -1;
  const GXCHAR* trailer = e + kHead + length;
  if (trailer[0] != 255 || trailer[1] != length || trailer[2] != TC_FIELD) return -1;
  if (e[kHead] != kParams) return -1;
  const uint32_t capacity = e[kHead + 1];
  return capacity <= length - kParams ? int32_t(capacity) : -1;
}

GXCHAR* Buffer(PARAGRAPHSTR* p, uint32_t at) { return p->text + at + kHead + kParams; }

// Grows the element's buffer to `capacity` units: the paragraph's text is
// lengthened, the text from the buffer on moves up and both copies of L
// and p1 are rewritten. False (nothing changed) when it would not fit.
bool Grow(PARAGRAPHSTR* p, uint32_t at, uint32_t capacity) {
  GXCHAR* e = p->text + at;
  const uint32_t old = e[kHead + 1];
  const uint32_t oldLength = e[1];
  if (capacity <= old) return true;
  const uint32_t delta = capacity - old;
  const uint32_t newLength = oldLength + delta;
  if (newLength > kMaxUnits - kHead - kTrailer || uint64_t(p->length) + delta > kMaxUnits - 1) return false;
  const uint32_t before = p->length;
  if (!docSetParaLength(p, before + delta)) return false;
  e = p->text + at;  // the text may have moved
  const uint32_t from = at + kHead + kParams + old;  // the buffer's end; its zero units stay zero
  std::memmove(p->text + from + delta, p->text + from, (before - from) * sizeof(GXCHAR));
  for (uint32_t i = 0; i < delta; ++i) p->text[from + i] = 0;
  e[1] = static_cast<GXCHAR>(newLength);
  e[kHead + 1] = static_cast<GXCHAR>(capacity);
  GXCHAR* trailer = e + kHead + newLength;
  trailer[0] = 255;
  trailer[1] = static_cast<GXCHAR>(newLength);
  trailer[2] = TC_FIELD;
  return true;
}

// Makes room for `need` units (growing when it can) and clears the buffer;
// the capacity to write into.
int32_t Prepare(PARAGRAPHSTR* p, uint32_t at, uint32_t need) {
  const int32_t capacity = CheckElement(p, at);
  if (capacity < 0) return -1;
  if (need > uint32_t(capacity)) Grow(p, at, need);
  const int32_t now = CheckElement(p, at);
  GXCHAR* b = Buffer(p, at);
  for (int32_t i = 0; i < now; ++i) b[i] = 0;
  return now;
}

// Writes text (between braces when asked) into the buffer, cut to its
// capacity with room for the terminator.
void WriteText(GXCHAR* buffer, int32_t capacity, const std::u16string& text, bool braces) {
  std::u16string shown = braces ? u"{" + text + u"}" : text;
  if (capacity <= 0) return;
  if (shown.size() > size_t(capacity - 1)) shown.resize(size_t(capacity - 1));
  std::memcpy(buffer, shown.data(), shown.size() * sizeof(GXCHAR));
}

std::u16string Decimal(int32_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

struct NameList {
  std::vector<std::u16string> names;
  std::vector<GXCSTR> pointers;
  bool loaded = false;
};

}  // namespace

GXCHAR* mrgColumnFieldText(DOCUMENTSTR* d, PARAGRAPHSTR* p, uint32_t at, int32_t record) {
  if (!d || CheckElement(p, at) < 0) return nullptr;
  GXCHAR* e = p->text + at;
  // The element keeps the record its value was filled for in one unit.
  // Records past 32,767 cannot be told apart there (65,537 would read as
  // 1), so they are stamped "none" and filled afresh each time.
  e[kHead + 2] = (record >= 0 && record <= 0x7FFF) ? static_cast<GXCHAR>(record) : GXCHAR{0x8001};
  if (d->fieldCount <= 0 || !d->fieldNames) {  // no field list: nothing to show
    const int32_t capacity = Prepare(p, at, 0);
    return capacity < 0 ? nullptr : Buffer(p, at);
  }
  int32_t column = e[kHead + 4];
  if (column >= d->fieldCount) column = d->fieldCount - 1;
  const bool values = (d->flags & MRG_FLAG_SHOW_VALUES) != 0;
  std::u16string text;
  uint32_t need;
  auto* source = static_cast<MERGESRCSTR*>(d->mergeSource);
  if (record <= 0) {
    text = d->fieldNames[column] ? d->fieldNames[column] : u"";
    need = uint32_t(text.size()) + (values ? 1 : 3);
  } else {
    const int32_t length = mrgFieldTextLength(source, mrgFieldByIndex(column));
    need = uint32_t(length > 0 ? length : 0) + 1;
  }
  const int32_t capacity = Prepare(p, at, need);
  if (capacity < 0) return nullptr;
  GXCHAR* buffer = Buffer(p, at);
  if (record <= 0)
    WriteText(buffer, capacity, text, !values);
  else if (capacity > 0)
    mrgFieldText(source, mrgFieldByIndex(column), buffer, capacity);
  return buffer;
}

namespace {

// The design object whose text a store is: a text frame, or the outermost
// table of a cell; null for the main flow.
OBJECTSTR* StoreObject(TEXTSTORESTR* store) {
  for (int32_t depth = 0; store && depth < OBJ_MAX_GRID_NESTING + 8; ++depth) {
    const int32_t kind = store->flags & TS_KIND;
    if (kind == TS_KIND_FRAME) return static_cast<OBJECTSTR*>(store->owner);
    if (kind != TS_KIND_CELL) return nullptr;
    auto* grid = static_cast<TABLEGRIDSTR*>(store->owner);
    for (int32_t n = 0; grid && grid->ownerKind == TG_OWNER_GRID && n < OBJ_MAX_GRID_NESTING; ++n)
      grid = static_cast<TABLEGRIDSTR*>(grid->owner);
    if (!grid || grid->ownerKind != TG_OWNER_TABLE || !grid->owner) return nullptr;
    auto* table = static_cast<OBJECTSTR*>(grid->owner);
    if (!table->holdingStore) return table;
    store = table->holdingStore;
  }
  return nullptr;
}

// The playlist kind of the design row of the store's object; -1 when the
// text belongs to no design object with a row.
int32_t PlaylistKindOfStore(DOCUMENTSTR* document, TEXTSTORESTR* store) {
  OBJECTSTR* o = StoreObject(store);
  if (!o) return -1;
  const int32_t kind = plObjectPlaylistKindIn(document, o, 0);
  return kind > 0 ? kind : -1;
}

}  // namespace

const GXCSTR* plFieldNames(DOCUMENTSTR*, int32_t* count, int32_t kind) {
  if (count) *count = 0;
  if (kind < 1) kind = 2;  // no design row to ask: audio
  if (kind != 1 && kind != 2) return nullptr;
  static NameList lists[2];
  NameList& l = lists[kind - 1];
  if (!l.loaded) {
    l.loaded = true;
    int32_t n = 0;
    const char16_t* const* entries = gxLoadStringArray(dataResourceModule(), kind == 1 ? 1019 : 1018, &n);
    for (int32_t i = 0; entries && i < n; ++i) {
      std::u16string name = entries[i] ? entries[i] : u"";
      const size_t equals = name.find(u'=');
      if (equals != std::u16string::npos) name.resize(equals);
      l.names.push_back(name);
    }
    for (const auto& name : l.names) l.pointers.push_back(name.c_str());
  }
  if (count) *count = int32_t(l.pointers.size());
  return l.pointers.empty() ? nullptr : l.pointers.data();
}

GXCHAR* plColumnFieldText(DOCUMENTSTR*, PARAGRAPHSTR* p, uint32_t at, const GXCSTR* names, int32_t count,
                          int32_t force) {
  if (CheckElement(p, at) < 0) return nullptr;
  if (!force && Buffer(p, at)[0] != 0) return Buffer(p, at);
  const int16_t number = static_cast<int16_t>(p->text[at + kHead + 4]);
  std::u16string text;
  if (number < 0) {
    text = u"#";
  } else if (number >= count || !names) {
    char16_t format[64] = {};
    if (gxLoadString(dataResourceModule(), kPlaylistNameString, format, 64) > 0) {
      const std::u16string f = format;
      const size_t mark = f.find(u"%d");
      text = mark == std::u16string::npos ? f : f.substr(0, mark) + Decimal(number + 1) + f.substr(mark + 2);
    }
  } else {
    text = names[number] ? names[number] : u"";
  }
  const int32_t capacity = Prepare(p, at, uint32_t(text.size()) + 3);
  if (capacity < 0) return nullptr;
  WriteText(Buffer(p, at), capacity, text, true);
  return Buffer(p, at);
}

GXCHAR* mrgIndexedFieldValue(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, GXCHAR* code,
                             int32_t* emptyLine, uint16_t* lineFlags) {
  if (!paragraph || !paragraph->text || code < paragraph->text || code >= paragraph->text + paragraph->length)
    return nullptr;
  const auto at = static_cast<uint32_t>(code - paragraph->text);
  if (CheckElement(paragraph, at) < 0) {
    // Not a sound element: it shows nothing and the layout steps over it.
    static GXCHAR empty[1] = {0};
    return empty;
  }
  // The document shows merge or playlist codes in its text.
  if (document) document->fieldMarks2 |= DOCM2_TEXT_MERGE;
  GXCHAR* value;
  if (code[2] == 12) {
    // The names of the kind of the owning design object's playlist.
    int32_t count = 0;
    const GXCSTR* names = plFieldNames(document, &count, PlaylistKindOfStore(document, store));
    value = plColumnFieldText(document, paragraph, at, names, count, 0);
  } else {
    const int32_t record = document ? document->mergeRecord : 0;
    const int16_t filled = static_cast<int16_t>(code[kHead + 2]);
    if (record == -1)
      value = mrgColumnFieldText(document, paragraph, at, 0);
    else if (record == filled)
      value = Buffer(paragraph, at);
    else
      value = mrgColumnFieldText(document, paragraph, at, record);
  }
  if (!value) return nullptr;
  if (*value != 0) {
    if (lineFlags) *lineFlags |= kRunShowsValue;
    return value;
  }
  // An empty value: the layout goes on after the element; with the
  // element's blank-line flag also past the blanks behind it, and a line of
  // nothing but empty fields is dropped.
  GXCHAR* after = paragraph->text + at + kHead + paragraph->text[at + 1] + kTrailer;
  if (!(paragraph->text[at + kHead + 3] & 0xFF)) return after;
  return mrgPassBlankLine(paragraph, after, emptyLine);
}

void mrgFreeStringList(GXSTR* list, int32_t count) {
  if (list) gxFreeStringList(list, count > 0 ? count : 0);
}

int32_t mrgDisplayRecordDialog(HWND owner, DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d) return 0;
  // The record count of the document's source, opened for the moment.
  int32_t records = 0;
  const bool hasSource = d->mergeSourceName && d->mergeSourceName[0];
  if (hasSource) {
    if (MERGESRCSTR* source = mrgOpenDocumentSource(d)) {
      records = mrgRecordCount(source);
      if (d->flags & MRG_FLAG_FIRST_NAMES) records = records > 0 ? records - 1 : 0;
      mrgCloseSource(source);
    }
  }
  const bool opened = hasSource && records > 0;
  const bool wasOn = (d->flags & MRG_FLAG_SHOW_VALUES) != 0;
  GXGENDIALOGSTR items[2] = {};
  items[0].control = 100;
  items[1].control = 101;
  if (opened) {
    items[0].value = wasOn ? 1 : 0;
    items[1].value = wasOn ? (d->previewRecord > 0 ? d->previewRecord : 1) : 0;
    items[1].lower = wasOn ? 1 : 0;
    items[1].upper = records;
    if (!wasOn) items[1].flags |= 0x100000;  // disabled while the box is off
  } else {
    items[0].flags |= 0x100000;
    items[1].flags |= 0x100000;
  }
  const int64_t before = items[1].value;
  if (!gxGenDialogBox(dataResourceModule(), MRG_DISPLAY_RECORD_DIALOG, owner, nullptr, items, 2, 0)) return 0;
  if (!opened) {
    // Nothing to choose: confirming only repaints.
    gxClearUndo(nullptr);
    if (view && view->window) InvalidateRect(view->window, nullptr, TRUE);
    return 1;
  }
  const bool on = items[0].value != 0;
  // Turning the box on or off moves the record to its value (on shows
  // record 1) unless the record was set as well.
  if (on != wasOn && items[1].value == before) items[1].value = on ? 1 : 0;
  int64_t record = items[1].value < 0 ? 0 : items[1].value;
  if (on && (record < 1 || record > records)) {
    char16_t format[80] = {};
    std::u16string message = u"Records range between 1 and " + Decimal(records);
    if (gxLoadString(dataResourceModule(), MRG_RECORD_RANGE_STRING, format, 80) > 0) {
      std::u16string f = format;
      const size_t a = f.find(u"%d");
      const size_t b = a == std::u16string::npos ? a : f.find(u"%d", a + 2);
      if (b != std::u16string::npos)
        message = f.substr(0, a) + u"1" + f.substr(a + 2, b - a - 2) + Decimal(records) + f.substr(b + 2);
    }
    gxMessageBoxHelp(owner, message.c_str(), nullptr, 0x30, 0);
    return 0;
  }
  gxClearUndo(nullptr);
  if (on != wasOn) {
    if (on) {
      d->flags |= MRG_FLAG_SHOW_VALUES;
      d->previewRecord = static_cast<int32_t>(record);
    } else {
      d->flags &= static_cast<uint16_t>(~MRG_FLAG_SHOW_VALUES);
      d->previewRecord = 0;
    }
    mrgLoadPreviewRecord(d, view);
  } else if (on && record != d->previewRecord) {
    d->previewRecord = static_cast<int32_t>(record);
    mrgLoadPreviewRecord(d, view);
  }
  if (view && view->window) InvalidateRect(view->window, nullptr, TRUE);
  return 1;
}
