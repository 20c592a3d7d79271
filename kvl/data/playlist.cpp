// Playlist records: freeing, lookup, building and deep copies.
#include "data/playlist.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "data/datares.h"
#include "gxmemman/format.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"

// Manages playlists in memory: it frees, searches, grows, copies and compares their sections, and
// makes the texts that show a playlist's name or a byte size. A section's columnCount decides
// which member of its union is live, value at 0 and rows above it, so the count is checked before
// either is read. Deep copies are nested, from playlist to section to row to string; each level
// builds its result aside, hands it over only when complete, and on failure frees just the entries
// already finished. Default values and display words come from the resource module.
extern const GXRESTABLE gxres_kvl;

HINSTANCE dataResourceModule() { return gxRegisterResources(&gxres_kvl); }

namespace {

// n may be less than the allocated length: CopyStrings passes the number of entries finished so
// far.
void FreeStrings(GXSTR* list, int32_t n) {
  if (!list) return;
  for (int32_t i = 0; i < n; ++i) vmFree(list[i]);
  vmFree(list);
}

// The counts are needed to free the arrays, so the record is zeroed last; it is then an empty
// value section.
void FreeSectionContents(PLSECTIONSTR* s) {
  vmFree(s->name);
  FreeStrings(s->columns, s->columnCount);
  if (s->columnCount > 0) {
    plFreeFieldValueLists(s->rows, s->rowCount);
    vmFree(s->rows);
  } else {
    vmFree(s->value);
  }
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

// A copy of n strings (null entries stay null), or null; n = 0 gives null.
GXSTR* CopyStrings(GXPOOL* pool, GXSTR const* from, int32_t n, bool* ok) {
  *ok = true;
  // Null with ok still true means there was nothing to copy; callers must test ok, not the
  // pointer, to detect failure.
  if (n <= 0 || !from) return nullptr;
  auto* out = static_cast<GXSTR*>(vpAlloc(pool, uint32_t(n) * sizeof(GXSTR)));
  if (!out) {
    *ok = false;
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) {
    // A null entry is not written, so its staying null rests on vpAlloc handing out zeroed memory.
    if (!from[i]) continue;
    out[i] = gxCloneString(pool, from[i]);
    if (!out[i]) {
      FreeStrings(out, i);
      *ok = false;
      return nullptr;
    }
  }
  return out;
}

}  // namespace

// Empties the rows but leaves the array itself, which the caller frees.
void plFreeFieldValueLists(PLROWSTR* rows, int32_t n) {
  if (!rows) return;
  for (int32_t i = 0; i < n; ++i) {
    FreeStrings(rows[i].values, rows[i].count);
    rows[i].values = nullptr;
    rows[i].count = 0;
  }
}

void plFreeSections(PLSECTIONSTR* sections, int32_t n) {
  if (!sections) return;
  for (int32_t i = 0; i < n; ++i) FreeSectionContents(&sections[i]);
  vmFree(sections);
}

// The record itself is not freed, so this also serves playlists that lie inside an array.
void plClearPlaylist(PLAYLISTSTR* playlist) {
  if (!playlist) return;
  plFreeSections(playlist->sections, playlist->sectionCount);
  playlist->sections = nullptr;
  playlist->sectionCount = 0;
}

void plFreePlaylistArray(PLAYLISTSTR* array, int32_t n) {
  if (!array) return;
  for (int32_t i = 0; i < n; ++i) plClearPlaylist(&array[i]);
  vmFree(array);
}

PLSECTIONSTR* plFindSection(PLSECTIONSTR* sections, int32_t n, int32_t number) {
  if (!sections) return nullptr;
  // The longest number, -2147483648, takes 11 characters and the closing 0, so 16 units are
  // enough.
  GXCHAR name[16];
  gxSnprintf(name, 16, u"%d", number);
  for (int32_t i = 0; i < n; ++i)
    if (sections[i].name && gxCompareStrings(sections[i].name, name, TRUE) == 0) return &sections[i];
  return nullptr;
}

PLSECTIONSTR* plFirstNonEmptySection(PLSECTIONSTR* sections, int32_t n) {
  if (!sections) return nullptr;
  for (int32_t i = 0; i < n; ++i)
    if (sections[i].columnCount > 0) return &sections[i];
  return nullptr;
}

// The result points into the loaded list and is not the caller's to free. The text is split at the
// first "=": "Title=A=B" gives "A=B", and "Title=" gives an empty text, not null.
GXCSTR plFieldDefault(int32_t kind, int32_t number) {
  uint32_t id;
  if (kind == PL_KIND_AUDIO) id = PL_LIST_AUDIO_FIELDS;
  else if (kind == PL_KIND_DATA) id = PL_LIST_DATA_FIELDS;
  else return nullptr;
  int32_t count = 0;
  const char16_t* const* list = gxLoadStringArray(dataResourceModule(), id, &count);
  if (!list || number < 0 || number >= count || !list[number]) return nullptr;
  for (GXCSTR p = list[number]; *p; ++p)
    if (*p == u'=') return p + 1;
  return nullptr;
}

// Growing may move the array, so section pointers obtained earlier must not be used after a
// section was added. Both strings are made before the array grows, which leaves no step that can
// fail once it has its new size.
PLSECTIONSTR* plFindOrAddSection(GXPOOL* pool, PLSECTIONSTR** sections, int32_t* count,
                                 int32_t number, int32_t kind) {
  if (!sections || !count || *count < 0) return nullptr;
  if (PLSECTIONSTR* found = plFindSection(*sections, *count, number)) return found;
  GXCHAR name[16];
  gxSnprintf(name, 16, u"%d", number);
  GXSTR copy = gxCloneString(pool, name);
  if (!copy) return nullptr;
  GXSTR value = nullptr;
  if (GXCSTR def = plFieldDefault(kind, number)) {
    value = gxCloneString(pool, def);
    if (!value) {
      vmFree(copy);
      return nullptr;
    }
  }
  const uint32_t bytes = uint32_t(*count + 1) * sizeof(PLSECTIONSTR);
  auto* grown = static_cast<PLSECTIONSTR*>(gxVpReallocEx(pool, *sections, bytes));
  if (!grown) {
    vmFree(copy);
    vmFree(value);
    return nullptr;
  }
  PLSECTIONSTR* s = &grown[*count];
  // The new slot must be cleared before it is filled: a columnCount of 0 is what makes the union
  // read as value.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->name = copy;
  s->value = value;
  *sections = grown;
  ++*count;
  return s;
}

// Rows already present are not widened; they simply hold fewer values than there are columns.
int32_t plAddColumn(GXPOOL* pool, PLSECTIONSTR* section, GXCSTR name) {
  if (!section || section->columnCount < 0) return 0;
  GXSTR copy = gxCloneString(pool, name);
  if (!copy) return 0;
  if (section->columnCount == 0) {
    // A value section becomes a table: its value goes.
    vmFree(section->value);
    // rows shares its storage with the value just freed, so this also drops the stale pointer.
    section->rows = nullptr;
    section->rowCount = 0;
  }
  const uint32_t bytes = uint32_t(section->columnCount + 1) * sizeof(GXSTR);
  auto* grown = static_cast<GXSTR*>(gxVpReallocEx(pool, section->columns, bytes));
  if (!grown) {
    vmFree(copy);
    return 0;
  }
  grown[section->columnCount] = copy;
  section->columns = grown;
  ++section->columnCount;
  return 1;
}

// The copy is made before the old value is freed, so text may be the section's own value, and a
// failed copy changes nothing.
GXSTR plSetSectionValue(GXPOOL* pool, PLSECTIONSTR* section, GXCSTR text) {
  if (!section || section->columnCount != 0) return nullptr;
  GXSTR copy = gxCloneString(pool, text);
  if (!copy) return nullptr;
  vmFree(section->value);
  section->value = copy;
  return copy;
}

int32_t plCopyRows(GXPOOL* pool, const PLROWSTR* from, int32_t n, PLROWSTR** to) {
  if (!to) return 0;
  *to = nullptr;
  if (n <= 0 || !from) return 1;
  auto* rows = static_cast<PLROWSTR*>(vpAlloc(pool, uint32_t(n) * sizeof(PLROWSTR)));
  if (!rows) return 0;
  for (int32_t i = 0; i < n; ++i) {
    bool ok;
    rows[i].values = CopyStrings(pool, from[i].values, from[i].count, &ok);
    if (!ok) {
      // CopyStrings has already cleaned up after row i, so only the rows before it are freed.
      plFreeFieldValueLists(rows, i);
      vmFree(rows);
      return 0;
    }
    // A row without a values array gets count 0, so that no count stands over a null array.
    rows[i].count = rows[i].values ? from[i].count : 0;
  }
  *to = rows;
  return 1;
}

// The target is overwritten without freeing what it held, so it must own nothing beforehand.
int32_t plCopySection(GXPOOL* pool, const PLSECTIONSTR* from, PLSECTIONSTR* to) {
  if (!from || !to) return 0;
  PLSECTIONSTR s;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  bool ok = true;
  if (from->name && !(s.name = gxCloneString(pool, from->name))) return 0;
  if (from->columnCount > 0) {
    s.columns = CopyStrings(pool, from->columns, from->columnCount, &ok);
    // The count follows the array actually made. If the column copy failed it is 0, and the
    // cleanup below sees an empty value section.
    s.columnCount = s.columns ? from->columnCount : 0;
    if (ok && s.columnCount > 0) {
      ok = plCopyRows(pool, from->rows, from->rowCount, &s.rows) != 0;
      s.rowCount = s.rows ? from->rowCount : 0;
    }
  } else if (from->value) {
    ok = (s.value = gxCloneString(pool, from->value)) != nullptr;
  }
  if (!ok) {
    FreeSectionContents(&s);
    return 0;
  }
  *to = s;
  return 1;
}

PLSECTIONSTR* plCopySections(GXPOOL* pool, const PLSECTIONSTR* from, int32_t n) {
  if (n <= 0 || !from) return nullptr;
  auto* out = static_cast<PLSECTIONSTR*>(vpAlloc(pool, uint32_t(n) * sizeof(PLSECTIONSTR)));
  if (!out) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    if (!plCopySection(pool, &from[i], &out[i])) {
      // plCopySection writes its target only on success, so entry i owns nothing yet.
      plFreeSections(out, i);
      return nullptr;
    }
  }
  return out;
}

// As with plCopySection, the target's old sections are not freed here.
int32_t plCopyPlaylist(GXPOOL* pool, const PLAYLISTSTR* from, PLAYLISTSTR* to) {
  if (!from || !to) return 0;
  PLAYLISTSTR copy = {0, nullptr};
  if (from->sectionCount > 0 && from->sections) {
    copy.sections = plCopySections(pool, from->sections, from->sectionCount);
    if (!copy.sections) return 0;
    copy.sectionCount = from->sectionCount;
  }
  *to = copy;
  return 1;
}

PLAYLISTSTR* plCopyPlaylistArray(GXPOOL* pool, const PLAYLISTSTR* array, int32_t n) {
  if (n <= 0 || !array) return nullptr;
  auto* out = static_cast<PLAYLISTSTR*>(vpAlloc(pool, uint32_t(n) * sizeof(PLAYLISTSTR)));
  if (!out) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    if (!plCopyPlaylist(pool, &array[i], &out[i])) {
      plFreePlaylistArray(out, i);
      return nullptr;
    }
  }
  return out;
}

int32_t plIsRowField(int32_t number) { return number == 0 || (number >= 9 && number <= 15) ? 1 : 0; }

// For 12, a column "123" matches both digits but fails the check for the closing 0, and "1" fails
// at its own closing 0.
int32_t plFindColumn(const PLSECTIONSTR* section, int32_t number) {
  if (!section || section->columnCount <= 0 || !section->columns) return -1;
  char digits[16];
  const int nd = std::snprintf(digits, sizeof digits, "%d", number);
  for (int32_t c = 0; c < section->columnCount; ++c) {
    const GXCHAR* name = section->columns[c];
    if (!name) continue;
    int k = 0;
    while (k < nd && name[k] == GXCHAR(digits[k])) ++k;
    if (k == nd && name[k] == 0) return c;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Lookup by name, comparison, display names and sizes.

namespace {

const char16_t* Text(const char16_t* s) { return s ? s : u""; }

size_t Length(const char16_t* s) { return std::char_traits<char16_t>::length(Text(s)); }

}  // namespace

PLSECTIONSTR* plFindSectionByName(const char16_t* name, int32_t tableOnly, PLSECTIONSTR* sections, int32_t n) {
  if (!name || !sections) return nullptr;
  const size_t length = Length(name);
  if (length >= 11) return nullptr;
  // These two names have no leading digits and would read as 0, a row field, and so give the
  // table. "Title" does exactly that, "12" gives the table as field 12, and "3" goes on to the
  // search by name.
  if (gxCompareStrings(name, u"~TempFile", FALSE) != 0 && gxCompareStrings(name, u"Background", FALSE) != 0) {
    // Ten digits pass the length check: the number is kept wide enough.
    int64_t number = 0;
    for (const char16_t* p = name; *p >= u'0' && *p <= u'9'; ++p) number = number * 10 + (*p - u'0');
    // The range is tested before the cast, so 9999999999 is not squeezed into 32 bits.
    if (number <= INT32_MAX && plIsRowField(static_cast<int32_t>(number))) return plFirstNonEmptySection(sections, n);
  }
  for (int32_t i = 0; i < n; ++i) {
    if (tableOnly && sections[i].columnCount <= 0) continue;
    if (sections[i].name && Length(sections[i].name) == length && gxCompareStrings(sections[i].name, name, TRUE) == 0)
      return &sections[i];
  }
  return nullptr;
}

int32_t plFindColumnNoCase(int32_t number, const PLSECTIONSTR* section) {
  if (!section || section->columnCount <= 0 || !section->columns) return -1;
  GXCHAR name[16];
  gxSnprintf(name, 16, u"%d", number);
  for (int32_t c = 0; c < section->columnCount; ++c)
    if (section->columns[c] && gxCompareStrings(section->columns[c], name, TRUE) == 0) return c;
  return -1;
}

// Both arrays must hold n rows. The counts must match too: a row with one value differs from one
// with the same value and a null after it.
int32_t plSameRows(const PLROWSTR* a, const PLROWSTR* b, int32_t n) {
  for (int32_t r = 0; r < n; ++r) {
    if (a[r].count != b[r].count) return 0;
    for (int32_t v = 0; v < a[r].count; ++v)
      if (std::u16string_view(Text(a[r].values ? a[r].values[v] : nullptr)) !=
          std::u16string_view(Text(b[r].values ? b[r].values[v] : nullptr)))
        return 0;
  }
  return 1;
}

int32_t plSamePlaylist(const PLAYLISTSTR* a, const PLAYLISTSTR* b) {
  const int32_t n = a && a->sections ? a->sectionCount : 0;
  const int32_t m = b && b->sections ? b->sectionCount : 0;
  if (n != m) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const PLSECTIONSTR& x = a->sections[i];
    const PLSECTIONSTR& y = b->sections[i];
    // A missing name differs from an empty one, unlike values, where both read as empty.
    if ((x.name == nullptr) != (y.name == nullptr) || (x.name && std::u16string_view(x.name) != y.name)) return 0;
    // Equal counts also ensure that both sections use the same union member before it is read.
    if (x.columnCount != y.columnCount) return 0;
    if (x.columnCount > 0) {
      for (int32_t c = 0; c < x.columnCount; ++c)
        if (std::u16string_view(Text(x.columns[c])) != Text(y.columns[c])) return 0;
      if (x.rowCount != y.rowCount || (x.rowCount && !plSameRows(x.rows, y.rows, x.rowCount))) return 0;
    } else if (std::u16string_view(Text(x.value)) != Text(y.value)) {
      return 0;
    }
  }
  return 1;
}

int32_t plDisplayName(const PLAYLISTSTR* playlist, char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  PLSECTIONSTR* sections = playlist ? playlist->sections : nullptr;
  const int32_t n = sections ? playlist->sectionCount : 0;
  // A table under this number gives an empty text, because its union holds rows and not a value.
  auto value = [&](int32_t number) -> std::u16string {
    const PLSECTIONSTR* s = plFindSection(sections, n, number);
    return s && s->columnCount == 0 ? std::u16string(Text(s->value)) : std::u16string();
  };
  const std::u16string title = value(3);
  std::u16string name;
  if (title.empty()) {
    GXCHAR untitled[64] = {};
    gxLoadString(dataResourceModule(), PL_STRING_UNTITLED, untitled, 64);
    name = untitled;
  } else if (plSectionsKind(sections, n) == PL_KIND_AUDIO) {
    const std::u16string artist = value(4);
    name = artist.empty() ? title : artist + u" / " + title;
  } else {
    name = title;
  }
  // A long name is cut to fit: with size 8, "Artist / Song" keeps its first 7 characters.
  const size_t keep = std::min(name.size(), size_t(size - 1));
  std::memcpy(buffer, name.data(), keep * sizeof(char16_t));
  buffer[keep] = 0;
  return int32_t(keep);
}

int32_t plSizeText(uint64_t size, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  uint64_t divisor = 1;
  int32_t steps = 0;
  // Moves to the next unit at 1000 although a unit is 1024, so a number has at most three digits
  // before the last unit: 1000 bytes become "0.97 KB".
  while (steps < 3 && size / divisor >= 1000) {
    divisor *= 1024;
    ++steps;
  }
  GXCHAR unit[16] = {};
  gxLoadString(dataResourceModule(), PL_STRING_SIZE_UNIT + uint32_t(steps), unit, 16);
  const uint64_t quotient = size / divisor;
  GXCHAR text[96];
  // Three digits need no fraction, and plain bytes have none.
  if (quotient >= 100 || divisor == 1) {
    // Sizes of a thousand gigabytes and more stay in gigabytes: the
    // quotient may then pass what 32 bits hold.
    gxSnprintf(text, 96, u"%llu %s", static_cast<unsigned long long>(quotient), unit);
  } else {
    // Keeps about three digits, cut and not rounded: 15000 bytes give quotient 14, then 150000 /
    // 1024 = 146 and 146 % 10 = 6, so "14.6 KB".
    const uint64_t g = quotient >= 10 ? 10 : 100;
    // size x g cannot overflow: size is below 100 x divisor here.
    const uint64_t fraction = (size * g / divisor) % g;
    const char* point = std::localeconv()->decimal_point;
    // Only the first byte of the locale's decimal point is used, with "." when there is none.
    const GXCHAR separator[2] = {char16_t(point && *point ? uint8_t(*point) : '.'), 0};
    // The precision pads the fraction with zeros: 1100 bytes leave 7 hundredths and must show as
    // 1.07, not 1.7.
    gxSnprintf(text, 96, g == 10 ? u"%d%s%.01d %s" : u"%d%s%.02d %s", int32_t(quotient), separator, int32_t(fraction),
               unit);
  }
  const size_t length = Length(text);
  // A size is never cut short, since missing digits would mislead: "146 KB" has 6 characters and
  // needs a capacity of 7.
  if (length >= size_t(capacity)) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, text, (length + 1) * sizeof(char16_t));
  return int32_t(length);
}
