// Field elements: builders, the value operations of the line breaker and
// their helpers. Every element handed in comes from paragraph text, which
// may come from a damaged file: its parameter area is checked against the
// length its kind needs before any offset inside it is used, and a field
// that does not pass shows nothing.
#include "data/fields.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "data/counters.h"
#include "data/datares.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/masterpages.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textservices.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

// Shown for a field whose element is not sound: an empty text held outside
// the element, which the line breaker lays out as nothing.
GXCHAR g_nothing[1] = {0};

// Null means the system clock: mrgFieldNow then asks gxGetCurrentTime instead.
MRGCLOCK g_clock = nullptr;

// The count is stored in one 16-bit unit, and six framing units are added to it, so with 65529
// parameters the whole element is 65535 units long.
enum : uint32_t { kElementMax = 0xFFFF - 6 };

// Frames parameters already in place: 3, count, kind in front and 255, count, 3 behind. Two
// parameters give eight units: 3, 2, kind, p0, p1, 255, 2, 3. The count is repeated at the end so
// that mrgFieldElementOfRun can step back from the tail to the start. Room must have accepted the
// size first, as nothing is checked here.
int32_t Finish(GXCHAR* buffer, int32_t kind, int32_t params) {
  buffer[0] = 3;
  buffer[1] = static_cast<GXCHAR>(params);
  buffer[2] = static_cast<GXCHAR>(kind);
  buffer[params + 3] = 255;
  buffer[params + 4] = static_cast<GXCHAR>(params);
  buffer[params + 5] = 3;
  return params + 6;
}

// Checks the size before anything is written, then zeroes the whole element. The builders rely on
// that: parameters they do not set read as 0, and the value area starts as an empty text.
bool Room(GXCHAR* buffer, int32_t capacity, int32_t params) {
  if (!buffer || params < 0 || uint32_t(params) > kElementMax || capacity < params + 6) return false;
  std::memset(buffer, 0, size_t(params + 6) * sizeof(GXCHAR));
  return true;
}

// Byte b of a parameter area (low byte of a unit first).
uint8_t Byte(const GXCHAR* p, int32_t b) { return uint8_t((b & 1) ? p[b / 2] >> 8 : p[b / 2] & 0xFF); }
void SetByte(GXCHAR* p, int32_t b, uint8_t v) {
  GXCHAR& u = p[b / 2];
  u = (b & 1) ? GXCHAR((u & 0x00FF) | (v << 8)) : GXCHAR((u & 0xFF00) | v);
}

// Clears a buffer of n units and keeps its last unit zero.
void Clear(GXCHAR* buffer, int32_t n) {
  // A negative n would turn into a huge size_t, so it has to be stopped here.
  if (n > 0) std::memset(buffer, 0, size_t(n) * sizeof(GXCHAR));
}

// Copies a text into a buffer of n units, cut at n - 1.
void Put(GXCHAR* buffer, int32_t n, const GXCHAR* text) {
  Clear(buffer, n);
  if (n > 0) gxCopyString(buffer, text, n);
}
void PutNarrow(GXCHAR* buffer, int32_t n, const char* text) {
  Clear(buffer, n);
  for (int32_t i = 0; i < n - 1 && text[i]; ++i) buffer[i] = static_cast<GXCHAR>(text[i]);
}

bool ShowCodes(const DOCUMENTSTR* d) { return d && (d->fieldMarks & DOCM_SHOW_CODES); }

// Passes a value on and marks its run as a field. The g_nothing returns bypass it, so an unsound
// field leaves the line flags alone.
GXCHAR* Shown(GXCHAR* value, uint16_t* lineFlags) {
  if (lineFlags) *lineFlags |= MRG_RUN_FIELD;
  return value;
}

// File times count 100 ns ticks from 1601, the result counts seconds from 1970; 11644473600
// seconds lie between the two. Fractions of a second are dropped.
int64_t FileTimeSeconds(const GXFILETIME& ft) {
  const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return int64_t(ticks / 10000000ULL) - 11644473600LL;
}

// The reverse of FileTimeSeconds. Seconds before 1601 would wrap in the unsigned product, so
// mrgSplitTime checks the range before calling.
GXFILETIME SecondsFileTime(int64_t seconds) {
  const uint64_t ticks = uint64_t(seconds + 11644473600LL) * 10000000ULL;
  GXFILETIME ft;
  ft.dwLowDateTime = uint32_t(ticks);
  ft.dwHighDateTime = uint32_t(ticks >> 32);
  return ft;
}

// ---------------------------------------------------------------------------
// String lists

const char16_t* const* DisplayNames(int32_t* count) {
  // Loaded on the first call and kept, even when the load failed. n must be declared before names,
  // whose initialiser fills it.
  static int32_t n = 0;
  static const char16_t* const* names = gxLoadStringArray(dataResourceModule(), 2019, &n);
  *count = names ? n : 0;
  return names;
}

// keys, names and capacities run in parallel, indexed by item. items stays -1 until a load has
// succeeded, which the readers take as "no lists".
struct UserInfoLists {
  const char16_t* const* keys = nullptr;
  const char16_t* const* names = nullptr;
  int32_t keyCount = 0, nameCount = 0;
  int32_t* capacities = nullptr;  // the integers of list 2022, from the global pool
  int32_t items = -1;  // settings-backed items (the entries of list 2022)
};

// Loaded at start (or on first use) and kept until objFreeFieldKindLists.
UserInfoLists g_userInfo;
// Set only by a complete load, so after a failure the next use tries again.
bool g_userInfoLoaded = false;

// A "%d" conversion: blanks, a sign, then digits up to the first other
// character; no digits give 0, beyond 32 bits the nearest limit.
int32_t DecimalOf(const char16_t* c) {
  while (c && (*c == u' ' || *c == u'\t')) ++c;
  if (!c) return 0;
  const bool negative = *c == u'-';
  if (*c == u'-' || *c == u'+') ++c;
  int64_t v = 0;
  for (; *c >= u'0' && *c <= u'9'; ++c) {
    v = v * 10 + (*c - u'0');
    // Held at 2^31 after each digit, so v cannot overflow however long the text is. The limit is
    // one above INT32_MAX so that "-2147483648" still comes out exactly, while "99999999999" ends
    // as INT32_MAX.
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
  }
  if (negative) v = -v;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

const UserInfoLists& UserInfo() {
  if (!g_userInfoLoaded) mrgLoadFieldKindLists(dataResourceModule());
  return g_userInfo;
}

}  // namespace

// Frees the old lists first and gathers the new ones in a local copy, published only when
// complete. On failure the lists are therefore empty, not the previous ones, and 0 is returned.
// Pointers taken earlier from mrgFieldKindTable are invalid after this call either way.
int32_t mrgLoadFieldKindLists(HINSTANCE module) {
  objFreeFieldKindLists();
  UserInfoLists l;
  l.keys = gxLoadStringArray(module, 2020, &l.keyCount);
  l.names = gxLoadStringArray(module, 2021, &l.nameCount);
  int32_t n = 0;
  const char16_t* const* texts = gxLoadStringArray(module, 2022, &n);
  // The count of list 2022 is the number of items: the other two lists
  // must hold that many before the table is made and anything indexed.
  if (!l.keys || !l.names || !texts || n <= 0 || n > MRG_FIELD_KINDS_MAX || n > l.keyCount || n > l.nameCount)
    return 0;
  auto* table = static_cast<int32_t*>(vpAlloc(nullptr, static_cast<uint32_t>(n) * sizeof(int32_t)));
  if (!table) return 0;
  for (int32_t i = 0; i < n; ++i) table[i] = DecimalOf(texts[i]);
  l.capacities = table;
  l.items = n;
  g_userInfo = l;
  g_userInfoLoaded = true;
  return 1;
}

// The table stays owned by the lists and is valid until they are freed or loaded again. Without
// lists the result is null and the count 0.
const int32_t* mrgFieldKindTable(int32_t* count) {
  const UserInfoLists& l = UserInfo();
  if (count) *count = l.capacities ? l.items : 0;
  return l.capacities;
}

void objFreeFieldKindLists() {
  // The texts belong to the resource module: the lists only let go of
  // them; the table is the lists' own.
  if (g_userInfo.capacities) vmFree(g_userInfo.capacities);
  // Resetting the whole structure also drops the freed table pointer, so a second call frees
  // nothing. The next UserInfo call loads the lists again.
  g_userInfo = UserInfoLists{};
  g_userInfoLoaded = false;
}

namespace {

// Bounded by the length of the name list rather than by items, so the derived items behind the
// kept ones get a name if the list has one.
const GXCHAR* UserInfoName(int32_t item) {
  const UserInfoLists& l = UserInfo();
  return (l.names && item >= 0 && item < l.nameCount) ? l.names[item] : u"";
}

bool IsBlank(GXCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
// ASCII digits and letters, and units from 0xC0 up except the multiplication and division signs. A
// hyphen or an apostrophe ends a word.
bool IsWordChar(GXCHAR c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// ---------------------------------------------------------------------------
// Automatic numbers

// Walks the units of a paragraph text up to limit and returns the offset of
// the last whole automatic-number element that lies before it, or -1.
int32_t LastNumberElement(const PARAGRAPHSTR* p, uint32_t limit) {
  if (!p || !p->text) return -1;
  const uint32_t n = p->length < limit ? p->length : limit;
  int32_t found = -1;
  for (uint32_t i = 0; i < n;) {
    const GXCHAR u = p->text[i];
    uint32_t len = 1;
    // Units 1 and 2 start elements of fixed length, unit 3 one that carries its own count. They
    // must be stepped over whole, or a parameter unit that happens to be 1, 2 or 3 would be taken
    // for a start.
    if (u == 1) {
      len = 5;
    } else if (u == 2) {
      len = 6;
    } else if (u == 3) {
      if (i + 2 >= p->length) break;
      len = uint32_t(p->text[i + 1]) + 6;
      // A count that reaches beyond the paragraph ends the walk; what was found before it still
      // counts.
      if (len > p->length - i) break;
      if (p->text[i + 2] == MRG_FIELD_NUMBER && p->text[i + 1] >= MRG_NUMBER_PARAMS && i + len <= n)
        found = int32_t(i);
    }
    i += len;
  }
  return found;
}

// The section format is looked at only for paragraphs that carry a section or page format, and its
// index is checked against the table first.
bool RestartsNumbering(const DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  if (!(p->flags & (PF_SECTION | PF_PAGE_FORMAT))) return false;
  if (!d->sectionFormats.entries || p->sectionFormat >= d->sectionFormats.count) return false;
  return (d->sectionFormats.entries[p->sectionFormat].flags & SECT_RESTART) != 0;
}

// Finds the numbering again from the nearest automatic number before the
// element (in this paragraph, then in earlier ones that hold numbers, not
// across a section that restarts the numbering).
void RestoreNumbering(const DOCUMENTSTR* d, const PARAGRAPHSTR* p, uint32_t offset, TXTNUMBERINGSTR* s) {
  // The result when no earlier number is found: depth 0 makes the next number start at 1.
  s->depth = 0;
  uint32_t limit = offset;
  // A bound on the walk: the chain of a damaged store must not loop.
  for (int32_t guard = 0; p && guard < 1000000; ++guard) {
    // The first paragraph is searched whatever its flags say, because mrgNumberFieldValue sets
    // PF_NUMBER_FIELD only after this search.
    if (guard == 0 || (p->flags & PF_NUMBER_FIELD)) {
      const int32_t at = LastNumberElement(p, limit);
      if (at >= 0) {
        const GXCHAR* params = p->text + at + 3;
        // Byte 1 holds the depth and bytes 9 to 23 the levels 1 to 15, as mrgNumberFieldValue
        // wrote them. Depth 2 with bytes 9 and 10 holding 3 and 1 restores 3.1.
        int32_t depth = Byte(params, 1);
        if (depth > 15) depth = 15;
        s->depth = depth;
        for (int32_t k = 1; k <= depth; ++k) s->levels[k] = Byte(params, 8 + k);
        s->previousLevel = p->word2 & 0x0F;
        return;
      }
    }
    // Tested after the paragraph's own numbers, so a number inside the restarting paragraph still
    // counts but nothing before that paragraph does.
    if (RestartsNumbering(d, p)) return;
    p = p->previous;
    // Earlier paragraphs lie wholly before the element, so they are searched to their end.
    limit = 0xFFFFFFFFu;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Builders

int32_t mrgMakePageElement(GXCHAR* buffer, int32_t capacity, int32_t variant, int32_t style) {
  // The low byte of p[1] selects roman numerals and the high byte the chapter number, so both
  // together give 0x0101. p[0] is a placeholder until mrgPageFieldValue stores the page index
  // there.
  if (!Room(buffer, capacity, MRG_PAGE_PARAMS)) return 0;
  GXCHAR* p = buffer + 3;
  p[0] = 0xFFFF;
  p[1] = GXCHAR((style ? 1 : 0) | ((variant ? 1 : 0) << 8));
  return Finish(buffer, MRG_FIELD_PAGE, MRG_PAGE_PARAMS);
}

// Parameters: offset of the value, its capacity, the time in two halves, the type in a high byte,
// then the format and its zero. A format of 5 units fills p[5] to p[9], p[10] stays zero and the
// value starts at 5 + 6 = 11. The value is left empty, which makes mrgDateTimeFieldValue format it
// when first shown. A format too long for an element is cut.
int32_t mrgMakeDateTimeElement(GXCHAR* buffer, int32_t capacity, GXCSTR format, int32_t type, uint32_t time) {
  if (type < MRG_DATE || type > MRG_PRINT_TIME) return 0;
  int32_t n = format ? gxStrLen(format) : 0;
  if (n > int32_t(kElementMax) - MRG_DATETIME_EXTRA) n = int32_t(kElementMax) - MRG_DATETIME_EXTRA;
  const int32_t params = n + MRG_DATETIME_EXTRA;
  if (!Room(buffer, capacity, params)) return 0;
  GXCHAR* p = buffer + 3;
  p[0] = GXCHAR(n + 6);
  p[1] = MRG_DATETIME_VALUE;
  p[2] = GXCHAR(time & 0xFFFF);
  p[3] = GXCHAR(time >> 16);
  p[4] = GXCHAR(type << 8);
  for (int32_t i = 0; i < n; ++i) p[5 + i] = format[i];
  return Finish(buffer, MRG_FIELD_DATETIME, params);
}

// Units 0 to 31 hold the name, cut to 31 characters and a zero; the value follows at unit 32 and
// is empty until mrgCounterFieldValue fills it.
int32_t mrgMakeCounterElement(GXCHAR* buffer, int32_t capacity, GXCSTR name) {
  if (!Room(buffer, capacity, MRG_COUNTER_PARAMS)) return 0;
  gxCopyString(buffer + 3, name ? name : u"", 32);
  return Finish(buffer, MRG_FIELD_COUNTER, MRG_COUNTER_PARAMS);
}

// The style must fit byte 0; 0 gives the dotted form such as 2.1. and other styles the outline
// format. Depth and levels stay zero until the first evaluation.
int32_t mrgMakeNumberElement(GXCHAR* buffer, int32_t capacity, int32_t style) {
  if (style < 0 || style > 255 || !Room(buffer, capacity, MRG_NUMBER_PARAMS)) return 0;
  SetByte(buffer + 3, 0, uint8_t(style));
  return Finish(buffer, MRG_FIELD_NUMBER, MRG_NUMBER_PARAMS);
}

int32_t mrgMakeFileNameElement(GXCHAR* buffer, int32_t capacity, int32_t fullPath) {
  if (!Room(buffer, capacity, MRG_FILENAME_PARAMS)) return 0;
  buffer[3] = fullPath ? 1 : 0;
  return Finish(buffer, MRG_FIELD_FILENAME, MRG_FILENAME_PARAMS);
}

// Three units precede the value: capacity, item and the display mode the value was made for. A
// capacity of 40 gives 43 parameters and 49 units in all. The mode starts as 0xFFFF, which differs
// from the 0 of normal display, so the first evaluation reads the value.
int32_t mrgMakeUserInfoElement(GXCHAR* buffer, int32_t capacity, int32_t item, int32_t valueCapacity) {
  if (item < 0 || item > 0xFFFE || valueCapacity < 1 || valueCapacity > 1000) return 0;
  const int32_t params = valueCapacity + 3;
  if (!Room(buffer, capacity, params)) return 0;
  GXCHAR* p = buffer + 3;
  p[0] = GXCHAR(valueCapacity);
  p[1] = GXCHAR(item);
  p[2] = 0xFFFF;
  return Finish(buffer, MRG_FIELD_USERINFO, params);
}

// ---------------------------------------------------------------------------
// Helpers

void mrgSetFieldClock(MRGCLOCK clock) { g_clock = clock; }

void mrgFieldNow(GXFILETIME* now) {
  if (!now) return;
  if (g_clock) g_clock(now);
  else gxGetCurrentTime(now);
}

// Either output may be null. A time out of range, or one the system cannot convert, gives midnight
// on 1 January 1980. Years count from 1900, so 2024 is returned as 124.
void mrgSplitTime(int64_t time, PICTIMESTR* timeOut, PICDATESTR* dateOut) {
  GXDATE date{};
  GXTIME t{};
  const bool inRange = time > -11644473600LL && time < (int64_t(1) << 40);
  GXFILETIME ft = SecondsFileTime(inRange ? time : 0);
  if (!inRange || !gxFileTimeToDateTime(&ft, &date, &t, TRUE)) {
    if (timeOut) *timeOut = PICTIMESTR{0, 0, 0};
    if (dateOut) *dateOut = PICDATESTR{1, 1, 80, 1};
    return;
  }
  if (timeOut) *timeOut = PICTIMESTR{t.hour, t.minute, t.second};
  if (dateOut) *dateOut = PICDATESTR{date.month, date.day, date.year - 1900, date.dayOfWeek};
}

// Stops at the first zero, so the text must be terminated and units behind its end are not
// touched.
void mrgClearValueText(GXCHAR* buffer) {
  for (; buffer && *buffer; ++buffer) *buffer = 0;
}

void mrgFieldDisplayName(GXCHAR* buffer, int32_t size, int32_t index) {
  if (!buffer || size <= 0) return;
  Clear(buffer, size);
  int32_t n = 0;
  const char16_t* const* names = DisplayNames(&n);
  if (names && index >= 0 && index < n) gxCopyString(buffer, names[index], size);
}

// Finds the element from the run of its value: past the text, past the zeros behind it, onto the
// closing 255, count, 3. For an element at 10 with count 22 the 255 lies at 35, and 35 - 22 - 3
// leads back to 10. This needs at least one zero behind the shown text, which is why the value
// operations keep the last unit of a value zero.
int32_t mrgFieldElementOfRun(const PARAGRAPHSTR* paragraph, const TEXTRUNSTR* run, int32_t* length) {
  if (!paragraph || !run || !paragraph->text) return -1;
  const GXCHAR* t = paragraph->text;
  const uint32_t n = paragraph->length;
  uint32_t k = run->offset;
  while (k < n && t[k] != 0) ++k;
  while (k < n && t[k] == 0) ++k;
  if (k + 2 >= n || t[k] != 255 || t[k + 2] != 3) return -1;
  const uint32_t l = t[k + 1];
  // The offsets are unsigned: a count larger than the text before it would wrap the subtraction
  // below.
  if (k < l + 3) return -1;
  const uint32_t start = k - l - 3;
  if (t[start] != 3 || t[start + 1] != l) return -1;
  if (length) *length = int32_t(l + 6);
  return int32_t(start);
}

int32_t mrgUserInfoItemCount() { return UserInfo().items; }

void mrgFreeUserInfoLists() { objFreeFieldKindLists(); }

namespace {

// The value of an item; a kept item without a setting reads as its name
// when names is set, else as nothing.
void UserInfoText(int32_t item, GXCHAR* buffer, int32_t size, bool names) {
  if (!buffer || size <= 0) return;
  Clear(buffer, size);
  const UserInfoLists& l = UserInfo();
  // Without lists there are no keys to look up, so the text stays empty.
  if (l.items < 0 || item < 0) return;
  if (item < l.items) {
    gxGetCfgString(u"UserInfo", l.keys[item], names ? UserInfoName(item) : u"", buffer, size);
    buffer[size - 1] = 0;
    return;
  }
  // Derived items: the leading word of item 0, then the rest of it.
  GXCHAR first[512];
  // Item 0 is always a kept item, since a loaded list has at least one, so this recursion goes one
  // level deep. If item 0 reads "North Office 2", item l.items gives "North" and the next one
  // "Office 2".
  UserInfoText(0, first, 512, names);
  int32_t i = 0;
  while (first[i] && IsWordChar(first[i])) ++i;
  if (item == l.items) {
    first[i] = 0;
    gxCopyString(buffer, first, size);
    return;
  }
  while (first[i] && IsBlank(first[i])) ++i;
  gxCopyString(buffer, first + i, size);
}

}  // namespace

void mrgUserInfoValue(int32_t item, GXCHAR* buffer, int32_t size) { UserInfoText(item, buffer, size, true); }

int32_t mrgUserInfoFilled(int32_t item) {
  const UserInfoLists& l = UserInfo();
  if (l.items < 0 || item < 0 || item > l.items + 1) return 0;
  GXCHAR value[512];
  // Read without the names: otherwise an item with no setting would show its own name and count as
  // filled.
  UserInfoText(item, value, 512, false);
  return value[0] != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Value operations

GXCHAR* mrgPageFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags) {
  if (!store || !code || code[1] < MRG_PAGE_PARAMS) return g_nothing;
  DOCUMENTSTR* d = store->document;
  GXCHAR* p = code + 3;
  GXCHAR* value = p + 2;
  const int32_t size = 20;
  TXTFIELDCONTEXT ctx;
  viaText::txtFieldContext(store, &ctx);
  // The page of the entry being filled: a page of the main flow, or the
  // page that holds the frame.
  int32_t page = 0;
  // Stores of any other kind keep page 0.
  const int32_t kind = store->flags & TS_KIND;
  if (kind == TS_KIND_MAIN) {
    if (store->layout && ctx.entry >= 0 && ctx.entry < store->entryCount) page = store->layout[ctx.entry].number;
  } else if (kind == TS_KIND_FRAME && store->owner) {
    page = static_cast<const OBJECTSTR*>(store->owner)->page;
  }
  const int32_t pages = d ? d->pageCount : 0;
  // The order matters: with no pages the first line gives -1, which the second raises to 0.
  if (page > pages - 1) page = pages - 1;
  if (page < 0) page = 0;
  const PAGEFMTSTR* format = nullptr;
  if (d && d->pageFormats.entries) {
    int32_t index = -1;
    if (store->flags & TS_MASTER_FRAME) index = store->pageFormat;
    else if (d->pages && page < pages) index = d->pages[page].pageFormat;
    if (index >= 0 && index < d->pageFormats.count) format = &d->pageFormats.entries[index];
  }
  // Replaces the page only after the format was chosen, so the format still belongs to the
  // original page while the number follows the layout page.
  if ((store->flags & TS_MASTER_PASS) && format && format->layoutPage >= 0) page = format->layoutPage;
  p[0] = GXCHAR(page);
  const bool roman = (p[1] & 0xFF) != 0;
  const bool chapter = (p[1] >> 8) != 0;
  int64_t number = page + 1;
  if (format) {
    if (chapter) {
      // A chapter number comes straight from the format and does not depend on the page.
      number = format->values[2];
    } else {
      const int32_t first = docFormatFirstPage(d, page);
      // Counts on from the format's start number. With a start of 5 and a first page index of 3,
      // page index 4 shows 5 + 4 - 3 = 6.
      number = int64_t(format->values[1]) + page - (first >= 0 ? first : 0);
    }
  }
  if (ShowCodes(d)) {
    // The names lie in pairs, plain then roman: 6 and 7 for the page, 10 and 11 for the chapter.
    mrgFieldDisplayName(value, size, (chapter ? 10 : 6) + (roman ? 1 : 0));
  } else if (roman) {
    Clear(value, size);
    GXCHAR numeral[64];
    // Numbers outside 1 to 99999 have no roman form here and leave the value empty.
    if (number > 0 && number < 100000 && txtRomanNumeral(int32_t(number), numeral, 64)) {
      numeral[19] = 0;  // a numeral longer than 19 characters is cut
      gxCopyString(value, numeral, size);
    }
  } else {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
    PutNarrow(value, size, text);
  }
  store->flags |= TS_PAGE_FIELD;
  return Shown(value, lineFlags);
}

GXCHAR* mrgDateTimeFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags) {
  if (!store || !code) return g_nothing;
  DOCUMENTSTR* d = store->document;
  const int32_t params = code[1];
  GXCHAR* p = code + 3;
  if (params < 6) return g_nothing;
  const int32_t offset = p[0], capacity = p[1];
  // The format text, the value buffer and the name area all inside the
  // parameter area.
  if (offset < 6 || capacity < 1 || offset + capacity + MRG_DATETIME_NAME > params) return g_nothing;
  GXCHAR* value = p + offset;
  GXCHAR* name = value + capacity;
  const int32_t nameSize = params - offset - capacity;  // the name area and any units after it
  const int32_t type = p[4] >> 8;
  if (ShowCodes(d)) {
    // Emptied so that the value is formatted afresh once codes are no longer shown; the code name
    // goes into the separate area behind it.
    Clear(value, capacity);
    // type & 3 keeps the index inside the four entries even when the type byte is damaged.
    static const int32_t kNames[4] = {2, 3, 8, 9};
    mrgFieldDisplayName(name, nameSize, kNames[type & 3]);
    return Shown(name, lineFlags);
  }
  // A name left over from showing codes would stand between the value and the closing units, and
  // mrgFieldElementOfRun would stop at it.
  Clear(name, nameSize);
  // Stores a new time and empties the value, which is what triggers the formatting further down.
  auto setTime = [&](int64_t seconds) {
    const uint32_t t = uint32_t(seconds);
    p[2] = GXCHAR(t & 0xFFFF);
    p[3] = GXCHAR(t >> 16);
    Clear(value, capacity);
  };
  if ((type == MRG_PRINT_DATE || type == MRG_PRINT_TIME) && d) {
    d->fieldMarks |= DOCM_PRINT_DATE;
    // The first print field evaluated fixes the time in the document, so later print fields agree
    // with it.
    if (d->printTime.dwLowDateTime == 0 && d->printTime.dwHighDateTime == 0) mrgFieldNow(&d->printTime);
    setTime(FileTimeSeconds(d->printTime));
  }
  // Comes after the print time and overrides it when both apply.
  if (d && (d->fieldMarks & DOCM_CURRENT_TIME)) {
    GXFILETIME now;
    mrgFieldNow(&now);
    setTime(FileTimeSeconds(now));
  }
  value[capacity - 1] = 0;
  // A text already present is kept as it is, so a field whose time is not renewed is not formatted
  // again.
  if (value[0] == 0) {
    // The format text ends at its zero unit, or where the value begins.
    GXCHAR format[256];
    int32_t n = 0;
    for (; n < offset - 5 && n < 255 && p[5 + n]; ++n) format[n] = p[5 + n];
    format[n] = 0;
    PICTIMESTR t;
    PICDATESTR date;
    mrgSplitTime(int64_t(uint32_t(p[2]) | (uint32_t(p[3]) << 16)), &t, &date);
    GXCHAR* out = value;
    // A result other than 0 may leave a partial text behind, so it is dropped.
    if (objFormatDateTime(format, &out, nullptr, nullptr, capacity, nullptr, &date, &t, 1) != 0) Clear(value, capacity);
  }
  return Shown(value, lineFlags);
}

GXCHAR* mrgCounterFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags) {
  if (!store || !code || code[1] < MRG_COUNTER_PARAMS) return g_nothing;
  DOCUMENTSTR* d = store->document;
  GXCHAR* p = code + 3;
  GXCHAR* value = p + 32;
  TXTFIELDCONTEXT ctx;
  if (viaText::txtFieldContext(store, &ctx) && ctx.paraFlags) *ctx.paraFlags |= PF_OBJECTS;
  if (d) d->fieldMarks2 |= DOCM2_COUNTERS;
  if (ShowCodes(d)) {
    mrgFieldDisplayName(value, 32, 12);
  } else {
    GXCHAR name[32];
    // Works on a copy so that the name can be terminated without changing the element, whose 32
    // units may hold no zero.
    for (int32_t i = 0; i < 32; ++i) name[i] = p[i];
    name[31] = 0;
    Clear(value, 32);
    mrgCounterText(d, name, value);
    value[31] = 0;
  }
  return Shown(value, lineFlags);
}

GXCHAR* mrgNumberFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags) {
  if (!store || !code || code[1] < MRG_NUMBER_PARAMS) return g_nothing;
  DOCUMENTSTR* d = store->document;
  GXCHAR* p = code + 3;
  GXCHAR* value = p + 12;
  const int32_t size = 40;
  // Set before the early return below, which shows the number from the last evaluation.
  value[size - 1] = 0;
  TXTFIELDCONTEXT ctx;
  if (!viaText::txtFieldContext(store, &ctx) || !ctx.numbering || !ctx.paragraph) return Shown(value, lineFlags);
  TXTNUMBERINGSTR& s = *ctx.numbering;
  const int32_t style = Byte(p, 0);
  if (ShowCodes(d)) {
    // Showing codes does not advance the numbering. A negative depth marks the state as unknown,
    // so the next real evaluation rebuilds it with RestoreNumbering.
    s.depth = -1;
    mrgFieldDisplayName(value, size, style ? 1 : 0);
    return Shown(value, lineFlags);
  }
  if (s.depth < 0) {
    const GXCHAR* text = ctx.paragraph->text;
    // A code outside the paragraph's text gives offset 0: no number of this paragraph is then
    // taken as earlier, and the search goes on in the paragraphs before.
    const uint32_t offset = (text && code >= text && code < text + ctx.paragraph->length) ? uint32_t(code - text) : 0;
    RestoreNumbering(d, ctx.paragraph, offset, &s);
  }
  if (s.depth > 15) s.depth = 15;
  const int32_t outline = ctx.outlineLevel;
  int32_t n = outline;
  // Without an outline level the number goes one deeper after an outlined one and otherwise keeps
  // the depth. After an outlined 2.1 the first plain number is 2.1.1; previousLevel is then 0, so
  // the next is 2.1.2.
  if (n == 0) n = s.previousLevel != 0 ? s.depth + 1 : s.depth;
  if (n < 1) n = 1;
  s.previousLevel = outline;
  if (n > 15) n = 15;
  // An existing level counts up, a new one starts at 1. After 2.3, level 1 gives 3; level 2 then
  // gives 3.1, because the depth had dropped to 1 and the old 3 is forgotten.
  if (n <= s.depth) {
    s.levels[n] = uint8_t(s.levels[n] + 1);
  } else {
    for (int32_t k = s.depth + 1; k <= n; ++k) s.levels[k] = 1;
  }
  s.depth = n;
  if (ctx.paraFlags) *ctx.paraFlags |= PF_NUMBER_FIELD;
  // Depth and levels are kept in the element itself, where RestoreNumbering finds them when layout
  // starts again further down.
  SetByte(p, 1, uint8_t(n));
  for (int32_t k = 1; k <= n; ++k) SetByte(p, 8 + k, s.levels[k]);
  Clear(value, size);
  if (style == 0) {
    char text[size + 8] = {};
    int32_t at = 0;
    // A round starts at 38 at most and adds up to four characters, as in "255.", so the 48-byte
    // buffer is never cut and the sum in at stays true. PutNarrow then shortens the text to 39.
    for (int32_t k = 1; k <= n && at < size - 1; ++k)
      at += std::snprintf(text + at, sizeof text - size_t(at), "%d.", s.levels[k]);
    PutNarrow(value, size, text);
  } else {
    // Formats the deepest level alone, unlike the dotted form, which lists the levels from 1 down.
    txtFormatOutlineNumber(n, s.levels[n], value, size);
  }
  return Shown(value, lineFlags);
}

GXCHAR* mrgFileNameFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags) {
  if (!store || !code || code[1] < MRG_FILENAME_PARAMS) return g_nothing;
  DOCUMENTSTR* d = store->document;
  GXCHAR* p = code + 3;
  GXCHAR* value = p + 1;
  const int32_t size = 256;
  if (d) d->fieldMarks |= DOCM_FILE_NAME;
  if (ShowCodes(d)) {
    mrgFieldDisplayName(value, size, 4);
  } else if (d && d->path[0]) {
    const GXCHAR* shown = d->path;
    if (!p[0]) {
      // Both kinds of slash separate folders; shown ends up behind the last one, or stays at the
      // start when there is none. The bound covers a path without a zero.
      for (const GXCHAR* c = d->path; *c && c < d->path + 260; ++c)
        if (*c == u'/' || *c == u'\\') shown = c + 1;
    }
    GXCHAR path[261];
    gxCopyString(path, shown, 261);
    Put(value, size, path);
  } else {
    GXCHAR untitled[41] = {};
    gxLoadString(dataResourceModule(), 2075, untitled, 41);
    char number[16];
    std::snprintf(number, sizeof number, " %d]", d ? d->untitledNumber : 0);
    // Builds a bracketed title: a resource text X and document number 3 give "[X 3]". One bracket,
    // 40 characters and the number stay within the 64 units.
    GXCHAR text[64] = {u'['};
    gxCopyString(text + 1, untitled, 41);
    const int32_t at = gxStrLen(text);
    for (int32_t i = 0; number[i] && at + i < 63; ++i) text[at + i] = static_cast<GXCHAR>(number[i]);
    Put(value, size, text);
  }
  store->flags |= TS_PAGE_FIELD;
  return Shown(value, lineFlags);
}

// Steps over the blanks and tabs behind an empty field. If the paragraph ends there, the flag goes
// from 0 to 1; any other value is left alone, so a line that already has content is not reported
// as empty. The position behind the blanks is returned in both cases, and a pointer outside the
// paragraph comes back unchanged.
GXCHAR* mrgPassBlankLine(PARAGRAPHSTR* paragraph, GXCHAR* after, int32_t* emptyLine) {
  if (!paragraph || !paragraph->text || !after || after < paragraph->text ||
      after > paragraph->text + paragraph->length)
    return after;
  const GXCHAR* end = paragraph->text + paragraph->length;
  GXCHAR* at = after;
  while (at < end && (*at == u' ' || *at == TC_TAB)) ++at;
  if ((at == end || *at == TC_END) && emptyLine && *emptyLine == 0) *emptyLine = 1;
  return at;
}

GXCHAR* mrgUserInfoFieldValue(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, GXCHAR* code, int32_t* emptyLine,
                              uint16_t* lineFlags) {
  if (!store || !code || code[1] < 4) return g_nothing;
  DOCUMENTSTR* d = store->document;
  GXCHAR* p = code + 3;
  const int32_t n = p[0];
  if (n < 1 || n + 3 > code[1]) return g_nothing;
  GXCHAR* value = p + 3;
  if (d) d->fieldMarks |= DOCM_USER_INFO;
  const GXCHAR codes = ShowCodes(d) ? DOCM_SHOW_CODES : 0;
  const bool reread = d && (d->fieldMarks & DOCM_REREAD_USER);
  // p[2] records the mode the value was written in. The settings are read again only when the mode
  // has changed or the document asks for it; otherwise the stored text is shown.
  if (p[2] != codes || reread) {
    Clear(value, n);
    const int32_t item = p[1];
    if (codes) {
      GXCHAR text[80] = {u'{'};
      // At most 76 characters of the name are copied, which leaves room in the 80 units for both
      // braces and the zero.
      gxCopyString(text + 1, UserInfoName(item), 77);
      const int32_t at = gxStrLen(text);
      text[at] = u'}';
      text[at + 1] = 0;
      Put(value, n, text);
    } else {
      mrgUserInfoValue(item, value, n);
    }
    p[2] = codes;
  }
  value[n - 1] = 0;
  if (value[0] != 0) return Shown(value, lineFlags);
  // An empty value: with the line breaker's empty-line flag the layout goes
  // on after the element and the blanks behind it, and a line that holds
  // nothing else is dropped.
  const GXCHAR* end = paragraph && paragraph->text ? paragraph->text + paragraph->length : nullptr;
  // Without an empty-line flag, or when the element does not lie whole inside the paragraph, the
  // empty value itself is returned and the run is not marked as a field.
  if (!emptyLine || !end || code < paragraph->text || code + code[1] + 6 > end) return value;
  return mrgPassBlankLine(paragraph, code + code[1] + 6, emptyLine);
}
