// Playlist operations beyond the records themselves: field names and the
// default field set, rows, ordering, merging and normalising.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/datares.h"
#include "data/playlist.h"
#include "gxmemman/format.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

const char16_t* Text(const char16_t* s) { return s ? s : u""; }

bool Empty(const char16_t* s) { return !s || !*s; }

// The names and the defaults of one kind's field list, split once.
struct FieldTable {
  // Set even when the string list could not be loaded, so a missing list stays empty and is not
  // looked up again.
  bool loaded = false;
  std::vector<std::u16string> names;       // the whole label
  std::vector<std::u16string> shortNames;  // after the label's first ':'
};

// Each of the two kinds has its own static table, filled on first use. An entry "Audio:Title=None"
// gives the name "Audio:Title" and the short name "Title"; the part from '=' on is dropped here.
const FieldTable* Fields(int32_t kind) {
  static FieldTable tables[2];
  if (kind != PL_KIND_DATA && kind != PL_KIND_AUDIO) return nullptr;
  FieldTable& t = tables[kind - 1];
  if (!t.loaded) {
    int32_t count = 0;
    const char16_t* const* list = gxLoadStringArray(
        dataResourceModule(), kind == PL_KIND_AUDIO ? PL_LIST_AUDIO_FIELDS : PL_LIST_DATA_FIELDS, &count);
    for (int32_t i = 0; list && i < count; ++i) {
      std::u16string entry = Text(list[i]);
      std::u16string label = entry.substr(0, entry.find(u'='));
      const size_t colon = label.find(u':');
      // A label without a colon serves as its own short name. This must come before the move on
      // the next line, which empties label.
      t.shortNames.push_back(colon == std::u16string::npos ? label : label.substr(colon + 1));
      t.names.push_back(std::move(label));
    }
    t.loaded = true;
  }
  return &t;
}

void FreeStrings(GXSTR* list, int32_t n) {
  if (!list) return;
  for (int32_t i = 0; i < n; ++i) vmFree(list[i]);
  vmFree(list);
}

// A section appended to the array, zeroed, named as given; null when
// memory runs out (the array is then unchanged).
PLSECTIONSTR* AppendSection(GXPOOL* pool, PLSECTIONSTR** sections, int32_t* count, GXCSTR name) {
  // The name is cloned before the array grows, so running out of memory here has changed nothing
  // yet.
  GXSTR copy = name ? gxCloneString(pool, name) : nullptr;
  if (name && !copy) return nullptr;
  // Growing may move the array, so section pointers taken before this call must be fetched again.
  auto* grown = static_cast<PLSECTIONSTR*>(
      gxVpReallocEx(pool, *sections, uint32_t(*count + 1) * sizeof(PLSECTIONSTR)));
  if (!grown) {
    vmFree(copy);
    return nullptr;
  }
  PLSECTIONSTR* s = &grown[*count];
  // The grown tail holds leftover bytes. Zeroing makes it a value section without text, since
  // columnCount 0 is what marks a value section.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->name = copy;
  *sections = grown;
  ++*count;
  return s;
}

// Frees what a section owns and zeroes it, keeping it in its array.
void ClearSection(PLSECTIONSTR* s) {
  vmFree(s->name);
  FreeStrings(s->columns, s->columnCount);
  // columnCount tells whether the section owns rows or a value, so it has to be read before the
  // memset clears it.
  if (s->columnCount > 0) {
    plFreeFieldValueLists(s->rows, s->rowCount);
    vmFree(s->rows);
  } else {
    vmFree(s->value);
  }
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

// Widens or narrows a row's value list to n entries (new ones empty).
bool FitRow(GXPOOL* pool, PLROWSTR* row, int32_t n) {
  if (row->count == n) return true;
  if (n <= 0) {
    FreeStrings(row->values, row->count);
    row->values = nullptr;
    row->count = 0;
    return true;
  }
  // The strings past the new end are freed first, because shrinking the list would lose the only
  // pointers to them.
  for (int32_t i = n; i < row->count; ++i) {
    vmFree(row->values[i]);
    row->values[i] = nullptr;
  }
  auto* grown = static_cast<GXSTR*>(gxVpReallocEx(pool, row->values, uint32_t(n) * sizeof(GXSTR)));
  if (!grown) {
    if (n < row->count) row->count = n;  // the tail is freed already
    return false;
  }
  for (int32_t i = row->count; i < n; ++i) grown[i] = nullptr;
  row->values = grown;
  row->count = n;
  return true;
}

}  // namespace

// The number is the zero-based position in the kind's list. The text belongs to the static table,
// which is filled only once, so the pointer stays valid and must not be freed.
GXCSTR plFieldName(int32_t kind, int32_t number, int32_t shortName) {
  const FieldTable* t = Fields(kind);
  if (!t || number < 0 || size_t(number) >= t->names.size()) return nullptr;
  return shortName ? t->shortNames[size_t(number)].c_str() : t->names[size_t(number)].c_str();
}

// Entries without a colon become value sections; the first entry with a colon creates the single
// table, and each such entry adds a column. The entries "1", "2", "6:7", "6:8" give sections 1 and
// 2 and a table 6 with columns 7 and 8. The caller owns the result; on failure all of it is freed
// and the count is 0.
PLSECTIONSTR* plLoadFieldDefinitions(DOCUMENTSTR* /*document*/, GXPOOL* pool, int32_t kind, int32_t* count) {
  if (!count) return nullptr;
  *count = 0;
  int32_t entries = 0;
  const char16_t* const* layout = gxLoadStringArray(dataResourceModule(), PL_LIST_DEFAULT_LAYOUT, &entries);
  if (!layout) return nullptr;
  PLSECTIONSTR* sections = nullptr;
  int32_t n = 0;
  PLSECTIONSTR* table = nullptr;
  int32_t tableIndex = -1;
  auto fail = [&]() -> PLSECTIONSTR* {
    plFreeSections(sections, n);
    *count = 0;
    return nullptr;
  };
  for (int32_t i = 0; i < entries; ++i) {
    const std::u16string entry = Text(layout[i]);
    const size_t colon = entry.find(u':');
    if (colon == std::u16string::npos) {
      if (tableIndex >= 0) continue;  // plain entries after the table are skipped
      PLSECTIONSTR* s = AppendSection(pool, &sections, &n, entry.c_str());
      if (!s) return fail();
      int32_t number = 0;
      for (char16_t c : entry) {
        // Only the leading digits count, so "12a" reads as 12, and the limit stops the loop long
        // before the number can overflow.
        if (c < u'0' || c > u'9' || number > 100000) break;
        number = number * 10 + (c - u'0');
      }
      GXCHAR kindText[16];
      GXCSTR value = nullptr;
      // Section 1 holds the kind itself as text, which plSectionsKind reads back later; the other
      // sections take the field's default, and a null default leaves them without a value.
      if (number == 1 && kind > 0) {
        gxSnprintf(kindText, 16, u"%d", kind);
        value = kindText;
      } else {
        value = plFieldDefault(kind, number);
      }
      if (value && !plSetSectionValue(pool, s, value)) return fail();
      continue;
    }
    if (tableIndex < 0) {
      if (!AppendSection(pool, &sections, &n, entry.substr(0, colon).c_str())) return fail();
      tableIndex = n - 1;
    }
    // The table is looked up by its index each time, since appending sections may have moved the
    // array.
    table = &sections[tableIndex];
    if (!plAddColumn(pool, table, entry.substr(colon + 1).c_str())) return fail();
  }
  *count = n;
  return sections;
}

const uint16_t* plDialogFieldList(int32_t kind, int32_t* count) {
  if (count) *count = 0;
  if (kind != PL_KIND_DATA && kind != PL_KIND_AUDIO) return nullptr;
  int32_t n = 0;
  const uint16_t* words =
      gxLoadWordArray(dataResourceModule(), kind == PL_KIND_AUDIO ? PL_WORDS_AUDIO_DIALOG : PL_WORDS_DATA_DIALOG, &n);
  if (count && words) *count = n;
  return words;
}

// The dialog list is split by 0xFFFF, and the columns follow it. For 2, 3, 0xFFFF, 7, 8 the
// separator is at i = 2, so the result points at 7 with a count of 5 - 2 - 1 = 2. Without a
// separator the result is null.
const uint16_t* plDialogColumnList(int32_t kind, int32_t* count) {
  if (count) *count = 0;
  int32_t n = 0;
  const uint16_t* words = plDialogFieldList(kind, &n);
  for (int32_t i = 0; words && i < n; ++i)
    if (words[i] == 0xFFFF) {
      if (count) *count = n - i - 1;
      return words + i + 1;
    }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Rows.

PLROWSTR* plInsertRow(GXPOOL* pool, PLSECTIONSTR* section, int32_t index) {
  if (!section || section->columnCount <= 0 || section->rowCount < 0) return nullptr;
  auto* grown = static_cast<PLROWSTR*>(
      gxVpReallocEx(pool, section->rows, uint32_t(section->rowCount + 1) * sizeof(PLROWSTR)));
  if (!grown) return nullptr;
  // Stored at once, because the old block may be gone after the reallocation.
  section->rows = grown;
  // An index out of range, such as the -1 plMergeTable passes, appends the row.
  if (index < 0 || index > section->rowCount) index = section->rowCount;
  std::memmove(static_cast<void*>(&grown[index + 1]), &grown[index],
               size_t(section->rowCount - index) * sizeof(PLROWSTR));
  // The slot still holds a byte copy of the row that was moved up. Zeroed, the new row has no
  // value list, so FitRow must run before a value is stored in it.
  std::memset(static_cast<void*>(&grown[index]), 0, sizeof(PLROWSTR));
  ++section->rowCount;
  return &grown[index];
}

int32_t plDeleteRow(PLSECTIONSTR* section, int32_t index) {
  if (!section || section->columnCount <= 0 || index < 0 || index >= section->rowCount) return 0;
  plFreeFieldValueLists(&section->rows[index], 1);
  std::memmove(static_cast<void*>(&section->rows[index]), &section->rows[index + 1],
               size_t(section->rowCount - index - 1) * sizeof(PLROWSTR));
  --section->rowCount;
  // After the move the last slot repeats the pointers of the row before it; clearing it leaves
  // each value list with one owner.
  std::memset(static_cast<void*>(&section->rows[section->rowCount]), 0, sizeof(PLROWSTR));
  return 1;
}

// A field number without a column in this table still returns 1 and stores nothing; 0 means a bad
// argument or no memory. A null text is stored as an empty string.
int32_t plSetRowValue(GXPOOL* pool, PLSECTIONSTR* section, PLROWSTR* row, int32_t number, GXCSTR text) {
  if (!section || !row || section->columnCount <= 0) return 0;
  // The row may hold fewer values than the table has columns, so it is fitted before
  // values[column] is touched.
  if (!FitRow(pool, row, section->columnCount)) return 0;
  const int32_t column = plFindColumnNoCase(number, section);
  if (column < 0) return 1;
  GXSTR copy = gxCloneString(pool, Text(text));
  if (!copy) return 0;
  // The old text is freed only after the copy exists, so a failed copy keeps it, and text may even
  // be the old value itself.
  vmFree(row->values[column]);
  row->values[column] = copy;
  return 1;
}

// ---------------------------------------------------------------------------
// Ordering.

namespace {

std::u16string DisplayName(const PLAYLISTSTR* p) {
  char16_t name[512];
  plDisplayName(p, name, 512);
  return name;
}

int32_t CompareNames(const std::u16string& a, const std::u16string& b) {
  return gxCompareStrings(a.c_str(), b.c_str(), TRUE);
}

}  // namespace

// Display names are built once per playlist instead of at each comparison, and playlists with
// equal names keep their order. The records are moved as they are, so their sections keep the same
// owner.
void plSortPlaylists(PLAYLISTSTR* array, int32_t n) {
  if (!array || n < 2) return;
  std::vector<std::pair<std::u16string, PLAYLISTSTR>> keyed;
  keyed.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) keyed.emplace_back(DisplayName(&array[i]), array[i]);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return CompareNames(a.first, b.first) < 0; });
  for (int32_t i = 0; i < n; ++i) array[i] = keyed[size_t(i)].second;
}

// The array must already be in plSortPlaylists order, because the search stops at the first name
// not below the new one. The result is the playlist's position, or -1 when nothing was stored.
// With copy 0 the list takes over the sections and zeroes the caller's record, but only when it
// really stored them.
int32_t plInsertIntoList(GXPOOL* pool, PLAYLISTSTR* playlist, PLAYLISTSTR** array, int32_t* count, int32_t copy,
                         HWND parent) {
  if (!playlist || !array || !count || *count < 0 || playlist->sectionCount < 2 || !playlist->sections) return -1;
  const std::u16string name = DisplayName(playlist);
  int32_t at = 0;
  while (at < *count && CompareNames(DisplayName(&(*array)[at]), name) < 0) ++at;
  PLAYLISTSTR stored{};
  auto take = [&]() -> bool {
    if (!copy) {
      stored = *playlist;
      return true;
    }
    return plCopyPlaylist(pool, playlist, &stored) != 0;
  };
  if (at < *count && CompareNames(DisplayName(&(*array)[at]), name) == 0) {
    PLAYLISTSTR& old = (*array)[at];
    // An identical playlist is left in place, and the caller still owns the one passed in, even
    // with copy 0.
    if (old.sectionCount == playlist->sectionCount && plSamePlaylist(&old, playlist)) return at;
    // Without a parent window a playlist of the same name is replaced without asking.
    if (parent) {
      if (gxMessageBoxHelp(parent, GXMAKEINTRESOURCE(PL_STRING_OVERWRITE), GXMAKEINTRESOURCE(PL_STRING_OVERWRITE_TITLE),
                           MB_YESNO, 0) != IDYES)
        return -1;
    }
    // The new record is secured before the old one is cleared, so a failed copy leaves the list
    // entry intact.
    if (!take()) return -1;
    plClearPlaylist(&old);
    old = stored;
    if (!copy) *playlist = PLAYLISTSTR{};
    return at;
  }
  auto* grown = static_cast<PLAYLISTSTR*>(gxVpReallocEx(pool, *array, uint32_t(*count + 1) * sizeof(PLAYLISTSTR)));
  if (!grown) return -1;
  *array = grown;
  if (!take()) {
    // The array has already grown but the count has not, so the spare slot is only zeroed and the
    // list stays valid.
    std::memset(static_cast<void*>(&grown[*count]), 0, sizeof(PLAYLISTSTR));
    return -1;
  }
  std::memmove(static_cast<void*>(&grown[at + 1]), &grown[at], size_t(*count - at) * sizeof(PLAYLISTSTR));
  grown[at] = stored;
  ++*count;
  if (!copy) *playlist = PLAYLISTSTR{};
  return at;
}

// ---------------------------------------------------------------------------
// Merging.

int32_t plMergeTable(GXPOOL* pool, const PLSECTIONSTR* from, PLSECTIONSTR* to) {
  // Both sections must be tables. Rows are added at the end without looking for duplicates, and a
  // failure leaves the columns and rows added so far in the target.
  if (!from || !to || from->columnCount <= 0 || to->columnCount <= 0) return 0;
  // Each source column's place in the target, appended when missing.
  std::vector<int32_t> map(size_t(from->columnCount), -1);
  // With source columns A, B and target column B, A is appended at position 1 and the map becomes
  // 1, 0.
  for (int32_t c = 0; c < from->columnCount; ++c) {
    for (int32_t t = 0; t < to->columnCount; ++t)
      if (gxCompareStrings(Text(from->columns[c]), Text(to->columns[t]), TRUE) == 0) {
        map[size_t(c)] = t;
        break;
      }
    if (map[size_t(c)] < 0) {
      if (!plAddColumn(pool, to, Text(from->columns[c]))) return 0;
      map[size_t(c)] = to->columnCount - 1;
    }
  }
  for (int32_t r = 0; r < from->rowCount; ++r) {
    PLROWSTR* row = plInsertRow(pool, to, -1);
    // A new row has no values yet; fitting it to the target's columns, including those just
    // appended, makes every mapped position valid.
    if (!row || !FitRow(pool, row, to->columnCount)) return 0;
    const PLROWSTR& source = from->rows[r];
    for (int32_t v = 0; v < source.count && v < from->columnCount; ++v) {
      if (Empty(source.values ? source.values[v] : nullptr)) continue;
      row->values[map[size_t(v)]] = gxCloneString(pool, source.values[v]);
      if (!row->values[map[size_t(v)]]) return 0;
    }
  }
  return 1;
}

// Tables gain the source's rows, while value sections are replaced unless keepValues is set.
// Sections the target lacks are copied over if they hold something. A failure part way leaves the
// merges already made.
int32_t plMergePlaylist(GXPOOL* pool, const PLAYLISTSTR* from, PLAYLISTSTR* to, int32_t keepValues) {
  if (!to) return 0;
  if (!from || !from->sections) return 1;
  if (keepValues) {
    const PLSECTIONSTR* table = plFirstNonEmptySection(to->sections, to->sectionCount);
    // A section found without rows cancels keepValues, so the source's values then replace the
    // target's.
    if (table && table->rowCount == 0) keepValues = 0;
  }
  for (int32_t i = 0; i < from->sectionCount; ++i) {
    const PLSECTIONSTR& source = from->sections[i];
    const bool isTable = source.columnCount > 0;
    PLSECTIONSTR* target = plFindSectionByName(source.name, isTable ? 1 : 0, to->sections, to->sectionCount);
    if (!target) {
      const bool empty = isTable ? source.rowCount == 0 : Empty(source.value);
      if (empty) continue;
      // Appending may move the target's array, which is why the target section is searched for
      // anew in each round.
      target = AppendSection(pool, &to->sections, &to->sectionCount, nullptr);
      if (!target) return 0;
      if (!plCopySection(pool, &source, target)) {
        // The failed section is taken off the count again, so the target does not keep a partial
        // copy.
        --to->sectionCount;
        return 0;
      }
      continue;
    }
    if (target->columnCount > 0) {
      // A table takes rows only from a table.
      if (isTable && !plMergeTable(pool, &source, target)) return 0;
    } else if (!keepValues) {
      // Copying into a local first keeps the target's old content if memory runs out. The final
      // assignment hands the copy's strings to the target, so the local must not be freed.
      PLSECTIONSTR copy{};
      if (!plCopySection(pool, &source, &copy)) return 0;
      ClearSection(target);
      *target = copy;
    }
  }
  return 1;
}

// Returns a new array of n playlists, each starting from the default fields of its kind with the
// input merged on top; the input stays unchanged. One failure discards the whole result.
PLAYLISTSTR* plNormalizePlaylists(DOCUMENTSTR* document, GXPOOL* pool, const PLAYLISTSTR* array, int32_t n) {
  if (!array || n <= 0) return nullptr;
  PLAYLISTSTR defaults[3] = {};
  auto freeDefaults = [&]() {
    for (PLAYLISTSTR& d : defaults) plClearPlaylist(&d);
  };
  for (int32_t k = 0; k < 3; ++k) {
    defaults[k].sections = plLoadFieldDefinitions(document, pool, k, &defaults[k].sectionCount);
    if (!defaults[k].sections) {
      freeDefaults();
      return nullptr;
    }
  }
  auto* out = static_cast<PLAYLISTSTR*>(vpAlloc(pool, uint32_t(n) * sizeof(PLAYLISTSTR)));
  if (!out) {
    freeDefaults();
    return nullptr;
  }
  // Zeroed before filling, so when entry i fails the entries after it hold no stray pointers as
  // the whole array is freed.
  std::memset(static_cast<void*>(out), 0, size_t(n) * sizeof(PLAYLISTSTR));
  for (int32_t i = 0; i < n; ++i) {
    int32_t kind = plSectionsKind(array[i].sections, array[i].sections ? array[i].sectionCount : 0);
    // The stored number can be anything up to 65535, so it is narrowed to a known kind before it
    // indexes defaults.
    if (kind != PL_KIND_DATA && kind != PL_KIND_AUDIO) kind = PL_KIND_NONE;
    // keepValues is 0, so the playlist's own values win, and the defaults remain only where it has
    // no matching section.
    if (!plCopyPlaylist(pool, &defaults[kind], &out[i]) || !plMergePlaylist(pool, &array[i], &out[i], 0)) {
      plFreePlaylistArray(out, n);
      freeDefaults();
      return nullptr;
    }
  }
  // The results hold their own copies, so the defaults are freed on success as well.
  freeDefaults();
  return out;
}
