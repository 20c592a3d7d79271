// Field codes in plain strings: the scanner, the conversions between the
// named and short forms and to and from field elements, and the expansion
// of codes into their values.
#include "data/fieldcodes.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "data/counters.h"
#include "data/datares.h"
#include "data/fields.h"
#include "data/merge.h"
#include "data/mergefields.h"
#include "data/playlist.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

constexpr GXCHAR kShortMark = 1;
constexpr int32_t kNameMax = 126;
// Texts and parameters are kept within the largest i32 count of units a
// block of the pools can hold.
constexpr int64_t kTextMax = int64_t{1} << 28;

const GXCHAR* const kEnglishKinds[MRG_CODE_KINDS] = {
    u"Auto Number", u"Date",       u"Time",       u"File Name",     u"User Information", u"Merge Field",
    u"Page",        u"Chapter",    u"Print Date", u"Print Time",    u"Serial Number",    u"Playlist"};
const GXCHAR* const kEnglishUserInfo[] = {
    u"Company Name", u"Name",      u"Title",     u"URL", u"Address One",   u"Address Two",
    u"City",         u"State",     u"Zip",       u"Country", u"Phone One", u"Phone Two",
    u"Fax",          u"EMail Address", u"Company Name 1", u"Company Name 2"};
constexpr int32_t kEnglishUserInfoCount = int32_t(sizeof kEnglishUserInfo / sizeof kEnglishUserInfo[0]);

const GXCHAR* const* LocalKinds(int32_t* count) {
  static int32_t n = 0;
  static const GXCHAR* const* names = gxLoadStringArray(dataResourceModule(), 2054, &n);
  *count = names ? n : 0;
  return names;
}

const GXCHAR* const* LocalUserInfo(int32_t* count) {
  static int32_t n = 0;
  static const GXCHAR* const* names = gxLoadStringArray(dataResourceModule(), 2021, &n);
  *count = names ? n : 0;
  return names;
}

GXCHAR Lower(GXCHAR c) { return (c >= u'A' && c <= u'Z') ? GXCHAR(c + 32) : c; }

// Whether units [s, s + n) equal the zero-terminated word, without case.
bool SameWord(const GXCHAR* s, int32_t n, GXCSTR word) {
  int32_t i = 0;
  for (; i < n; ++i)
    if (!word[i] || Lower(s[i]) != Lower(word[i])) return false;
  return word[i] == 0;
}

int32_t IndexIn(const GXCHAR* s, int32_t n, const GXCHAR* const* list, int32_t count) {
  for (int32_t i = 0; list && i < count; ++i)
    if (list[i] && SameWord(s, n, list[i])) return i;
  return -1;
}

bool Reserve(GXCHAR** buffer, int32_t* capacity, int64_t need) {
  if (need <= *capacity) return true;
  if (need > kTextMax) return false;
  int64_t grown = int64_t{*capacity} * 2;
  if (grown < need) grown = need;
  if (grown > kTextMax) grown = kTextMax;
  auto* b = static_cast<GXCHAR*>(vmRealloc(*buffer, uint32_t(grown * 2), 0));
  if (!b) return false;
  *buffer = b;
  *capacity = int32_t(grown);
  return true;
}

// Seconds since 1970 of a file time (100 ns units since 1601).
int64_t FileTimeSeconds(const GXFILETIME& ft) {
  const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return int64_t(ticks / 10000000ULL) - 11644473600LL;
}

int32_t Length(GXCSTR s) {
  int64_t n = 0;
  while (s && s[n] && n < kTextMax) ++n;
  return int32_t(n);
}

// A one-unit parameter of an index; empty when the index cannot be held.
void IndexParameter(GXCHAR out[2], int32_t index) {
  out[0] = (index >= 0 && index <= 0xFFFF - 32) ? GXCHAR(index + 32) : 0;
  out[1] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scanner

int32_t mrgCodeScanBegin(FIELDCODESCANSTR* scan, DOCUMENTSTR* document, GXPOOL* pool, GXCSTR text,
                         const GXCHAR* const* keywords, int32_t count, const int32_t* map, int32_t mapCount) {
  if (!scan) return 0;
  std::memset(scan, 0, sizeof *scan);
  scan->pool = pool;
  scan->document = document;
  scan->paramStart = -1;
  scan->kind = -1;
  scan->keywords = keywords;
  scan->keywordCount = keywords ? count : 0;
  scan->map = map;
  scan->mapCount = map ? mapCount : 0;
  scan->named = keywords ? 1 : 0;
  scan->open = scan->named ? u'{' : kShortMark;
  scan->close = scan->named ? u'}' : kShortMark;
  scan->separator = scan->named ? u'?' : kShortMark;
  const int32_t n = Length(text);
  if (!Reserve(&scan->text, &scan->capacity, int64_t{n} + 1) ||
      !Reserve(&scan->parameter, &scan->parameterCapacity, 64)) {
    vmFree(scan->text);
    vmFree(scan->parameter);
    std::memset(scan, 0, sizeof *scan);
    return 0;
  }
  if (n) std::memcpy(scan->text, text, size_t(n) * 2);
  scan->text[n] = 0;
  scan->length = n + 1;
  scan->parameter[0] = 0;
  return 1;
}

int32_t mrgCodeScanNext(FIELDCODESCANSTR* scan) {
  if (!scan || !scan->text) return 0;
  const GXCHAR* t = scan->text;
  const int32_t end = scan->length - 1;
  int32_t i = scan->position;
  for (; i < end && t[i] != scan->open; ++i)
    if (t[i] == 10 || t[i] == 5) ++scan->lineBreaks;
  if (i >= end) {
    scan->position = end;
    return 0;
  }
  int32_t j = i + 1;
  while (j < end && t[j] != scan->close) ++j;
  if (j >= end) {
    scan->position = end;
    return 0;
  }
  scan->codeStart = i;
  scan->codeLength = j - i + 1;
  scan->position = j + 1;
  scan->kind = -1;
  scan->paramStart = -1;
  scan->paramLength = 0;
  if (scan->named) {
    int32_t q = i + 1;
    while (q < j && t[q] != scan->separator) ++q;
    const int32_t nameLength = q - i - 1;
    if (q < j) {
      scan->paramStart = q + 1;
      scan->paramLength = j - q - 1;
    }
    if (nameLength >= 1 && nameLength <= kNameMax) {
      const int32_t k = IndexIn(t + i + 1, nameLength, scan->keywords, scan->keywordCount);
      if (k >= 0) scan->kind = (scan->map && k < scan->mapCount) ? scan->map[k] : k;
    }
  } else if (j > i + 1) {
    // The unit after the mark names the kind; a unit below 32 names none.
    if (t[i + 1] >= 32) scan->kind = int32_t(t[i + 1]) - 32;
    scan->paramStart = i + 2;
    scan->paramLength = j - i - 2;
  }
  if (!Reserve(&scan->parameter, &scan->parameterCapacity, int64_t{scan->paramLength} + 1)) {
    scan->parameter[0] = 0;
    scan->paramStart = -1;
    scan->paramLength = 0;
  } else {
    if (scan->paramLength) std::memcpy(scan->parameter, t + scan->paramStart, size_t(scan->paramLength) * 2);
    scan->parameter[scan->paramLength] = 0;
  }
  return 1;
}

int32_t mrgCodeScanReplace(FIELDCODESCANSTR* scan, int32_t named, GXCSTR parameter, GXCSTR replacement,
                           int32_t count) {
  if (!scan || !scan->text || scan->kind < 0 || scan->kind >= MRG_CODE_KINDS) return 0;
  // The new text is built apart first: the parameter may point into the
  // scanner's own buffers.
  GXCHAR* made = nullptr;
  int32_t capacity = 0, n = 0;
  auto put = [&](const GXCHAR* s, int32_t k) {
    if (k <= 0) return true;
    if (!Reserve(&made, &capacity, int64_t{n} + k + 1)) return false;
    std::memcpy(made + n, s, size_t(k) * 2);
    n += k;
    return true;
  };
  bool ok = true;
  if (replacement) {
    const int32_t all = Length(replacement);
    ok = put(replacement, (count < 1 || count > all) ? all : count);
  } else {
    const GXCHAR* p = parameter ? parameter : scan->parameter;
    const int32_t pn = Length(p);
    if (named) {
      int32_t kc = 0;
      const GXCHAR* const* kinds = LocalKinds(&kc);
      const GXCHAR* name = (kinds && scan->kind < kc) ? kinds[scan->kind] : kEnglishKinds[scan->kind];
      const GXCHAR open = u'{', close = u'}', sep = u'?';
      ok = put(&open, 1) && put(name, Length(name)) && (pn == 0 || (put(&sep, 1) && put(p, pn))) && put(&close, 1);
    } else {
      const GXCHAR head[2] = {kShortMark, GXCHAR(scan->kind + 32)};
      ok = put(head, 2) && put(p, pn) && put(&kShortMark, 1);
    }
  }
  if (!ok) {
    vmFree(made);
    return 0;
  }
  const int64_t grown = int64_t{scan->length} - scan->codeLength + n;
  if (!Reserve(&scan->text, &scan->capacity, grown)) {
    vmFree(made);
    return 0;
  }
  const int32_t tail = scan->codeStart + scan->codeLength;
  std::memmove(scan->text + scan->codeStart + n, scan->text + tail, size_t(scan->length - tail) * 2);
  if (n) std::memcpy(scan->text + scan->codeStart, made, size_t(n) * 2);
  vmFree(made);
  scan->length = int32_t(grown);
  scan->position = scan->codeStart + n;
  scan->codeLength = n;
  return 1;
}

GXSTR mrgCodeScanEnd(FIELDCODESCANSTR* scan, int32_t* length) {
  if (!scan) return nullptr;
  GXSTR text = scan->text;
  if (length) *length = text ? scan->length - 1 : 0;
  vmFree(scan->parameter);
  std::memset(scan, 0, sizeof *scan);
  return text;
}

// ---------------------------------------------------------------------------
// Small helpers

int32_t mrgCountLineBreaks(GXCSTR text, GXCSTR limit) {
  int32_t n = 0;
  for (GXCSTR p = text; p && *p && (!limit || p <= limit); ++p)
    if (*p == 10 || *p == 5) ++n;
  return n;
}

int32_t mrgShortFieldCode(GXSTR buffer, int32_t size, int32_t field) {
  if (!buffer || size <= 4 || field < 0 || field > 0xFFFF - 32) return 0;
  buffer[0] = kShortMark;
  buffer[1] = u'+';
  buffer[2] = GXCHAR(field + 32);
  buffer[3] = kShortMark;
  buffer[4] = 0;
  return 4;
}

int32_t mrgFieldKeywordIndex(GXCSTR word) {
  int32_t n = 0;
  const GXCHAR* const* kinds = LocalKinds(&n);
  if (!kinds || !word) return -1;
  return IndexIn(word, Length(word), kinds, n);
}

// ---------------------------------------------------------------------------
// Named and English codes to short codes

namespace {

// Parses "#n" (a merge column given by number); -1 when it is not one.
int32_t ColumnNumber(GXCSTR p) {
  if (!p || p[0] != u'#' || !p[1]) return -1;
  int64_t v = 0;
  for (GXCSTR c = p + 1; *c; ++c) {
    if (*c < u'0' || *c > u'9') return -1;
    v = v * 10 + (*c - u'0');
    if (v > 0xFFFF - 32) return -1;
  }
  return int32_t(v);
}

// The field number of a playlist field's name: among the names of the
// playlist kind first, then among those of the other kind (data when the
// kind is audio or not known, else audio); -1 when neither has it.
int32_t PlaylistFieldNumber(DOCUMENTSTR* document, int32_t kind, GXCSTR name, int32_t length) {
  if (kind != PL_KIND_DATA) kind = PL_KIND_AUDIO;
  for (int32_t k : {kind, kind == PL_KIND_AUDIO ? int32_t{PL_KIND_DATA} : int32_t{PL_KIND_AUDIO}}) {
    int32_t count = 0;
    const GXCSTR* names = plFieldNames(document, &count, k);
    // A field's name is its label, before the short name that follows ':'.
    for (int32_t i = 0; names && i < count; ++i) {
      GXCSTR n = names[i];
      int32_t label = 0;
      while (n && n[label] && n[label] != u':') ++label;
      if (label != length) continue;
      int32_t j = 0;
      while (j < length && Lower(name[j]) == Lower(n[j])) ++j;
      if (j == length) return i;
    }
  }
  return -1;
}

GXSTR ToShort(DOCUMENTSTR* document, GXPOOL* pool, GXCSTR text, bool english, const GXCHAR* const* names,
              int32_t nameCount, const int32_t* numbers, int32_t numberCount, int32_t playlistKind = -1) {
  int32_t kc = 0;
  const GXCHAR* const* kinds = english ? kEnglishKinds : LocalKinds(&kc);
  if (english) kc = MRG_CODE_KINDS;
  if (!kinds) return nullptr;
  FIELDCODESCANSTR scan;
  if (!mrgCodeScanBegin(&scan, document, pool, text, kinds, kc, nullptr, 0)) return nullptr;
  while (mrgCodeScanNext(&scan)) {
    if (scan.kind < 0) continue;
    GXCHAR index[2] = {0, 0};
    const GXCHAR* p = nullptr;
    const int32_t pn = Length(scan.parameter);
    if (scan.kind == MRG_CODE_USER_INFO) {
      int32_t uc = 0;
      const GXCHAR* const* items = english ? kEnglishUserInfo : LocalUserInfo(&uc);
      if (english) uc = kEnglishUserInfoCount;
      const int32_t k = IndexIn(scan.parameter, pn, items, uc);
      if (k >= 0) IndexParameter(index, k), p = index;
    } else if (scan.kind == MRG_CODE_MERGE && !english) {
      const int32_t k = ColumnNumber(scan.parameter);
      if (k >= 0) IndexParameter(index, k), p = index;
    } else if (scan.kind == MRG_CODE_PLAYLIST && english) {
      const int32_t k = IndexIn(scan.parameter, pn, names, nameCount);
      if (k >= 0 && numbers && k < numberCount) IndexParameter(index, numbers[k]), p = index;
    } else if (scan.kind == MRG_CODE_PLAYLIST) {
      const int32_t k = PlaylistFieldNumber(document, playlistKind, scan.parameter, pn);
      if (k >= 0) IndexParameter(index, k), p = index;
    }
    if (!mrgCodeScanReplace(&scan, 0, p, nullptr, 0)) {
      vmFree(mrgCodeScanEnd(&scan, nullptr));
      return nullptr;
    }
  }
  return mrgCodeScanEnd(&scan, nullptr);
}

}  // namespace

GXSTR mrgNamedToShortCodes(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* object, GXCSTR text) {
  // Playlist names are those of the object's design row, or of the
  // current design row without an object.
  const int32_t kind =
      object ? plObjectPlaylistKindIn(document, object, 0) : plDesignPlaylistKind(nullptr, document);
  return ToShort(document, pool, text, false, nullptr, 0, nullptr, 0, kind);
}

GXSTR mrgSubstituteFields(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* row, GXCSTR text) {
  if (!text) return nullptr;
  GXSTR codes = mrgNamedToShortCodes(document, pool, row, text);
  // A text without a field to turn back is the caller's to copy.
  if (codes && std::u16string_view(codes) == std::u16string_view(text)) {
    vmFree(codes);
    return nullptr;
  }
  return codes;
}

GXSTR mrgEnglishCodesToShort(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* object, GXCSTR text,
                             const GXCHAR* const* names, int32_t nameCount, const int32_t* numbers,
                             int32_t numberCount) {
  (void)object;
  return ToShort(document, pool, text, true, names, nameCount, numbers, numberCount);
}

// ---------------------------------------------------------------------------
// Expanding codes

// 1. The codes form shows codes and takes the merge-record switch as off;
//    otherwise both follow the document's switches.
// 2. Each recognised code is replaced by the replacement text when one is
//    given; with a report record the first code is described and the call
//    ends with null; otherwise user information, merge fields and serial
//    numbers show their values (outside codes view) and every code not
//    replaced is written in the named form.
GXSTR mrgFormatFieldText(DOCUMENTSTR* document, OBJECTSTR* object, GXCSTR text, GXCSTR replacement,
                         MRGCODEREPORT* report, int32_t namedInput, int32_t codesForm) {
  (void)object;
  const uint16_t marks = document ? document->fieldMarks : 0;
  const bool codes = codesForm || (marks & DOCM_SHOW_CODES);
  // Display Merge Record's switch: merge fields show a record's values.
  const bool recordShown = !codesForm && document && (document->flags & MRG_FLAG_SHOW_VALUES);
  int32_t kc = 0;
  const GXCHAR* const* kinds = LocalKinds(&kc);
  if (namedInput && !kinds) return nullptr;
  if (report) {
    std::memset(report, 0, sizeof *report);
    report->kind = -1;
  }
  FIELDCODESCANSTR scan;
  if (!mrgCodeScanBegin(&scan, document, nullptr, text, namedInput ? kinds : nullptr, kc, nullptr, 0))
    return nullptr;
  bool ok = true;
  while (ok && mrgCodeScanNext(&scan)) {
    if (scan.kind < 0) continue;
    if (replacement) {
      ok = mrgCodeScanReplace(&scan, 0, nullptr, replacement, 0) != 0;
      continue;
    }
    if (report) {
      report->kind = scan.kind;
      if (Length(scan.parameter) < 256) gxCopyString(report->parameter, scan.parameter, 256);
      vmFree(mrgCodeScanEnd(&scan, nullptr));
      return nullptr;
    }
    GXCHAR value[512] = {0};
    const GXCHAR* p = nullptr;  // the code's new parameter (named form)
    const GXCHAR* shown = nullptr;  // the code's replacement
    switch (scan.kind) {
      case MRG_CODE_USER_INFO: {
        int32_t uc = 0;
        const GXCHAR* const* items = LocalUserInfo(&uc);
        int32_t item = -1;
        if (namedInput) item = IndexIn(scan.parameter, Length(scan.parameter), items, uc);
        else if (scan.parameter[0] >= 32) item = int32_t(scan.parameter[0]) - 32;
        if (item < 0) break;
        if (codes) {
          if (items && item < uc) p = items[item];
        } else {
          mrgUserInfoValue(item, value, 512);
          shown = value;
        }
        break;
      }
      case MRG_CODE_MERGE: {
        if (scan.parameter[0] < 32) break;
        const int32_t column = int32_t(scan.parameter[0]) - 32;
        // The field list's first half holds what merge fields show (the
        // names, or the displayed record's values), its second half the
        // names.
        // As long as a value read from the source: a long value (a file
        // name) is not cut shorter here than there.
        GXCHAR name[512] = {0};
        GXCHAR** list = codesForm && document && document->fieldTitles ? document->fieldTitles
                        : document                                     ? document->fieldNames
                                                                       : nullptr;
        if (list && column < document->fieldCount && list[column]) gxCopyString(name, list[column], 512);
        if (codesForm) {
          // "#2=City": the column by number and, for reading, its name.
          int32_t k = 0;
          value[k++] = u'#';
          char digits[12];
          const int nd = std::snprintf(digits, sizeof digits, "%d", column);
          for (int d = 0; d < nd; ++d) value[k++] = GXCHAR(digits[d]);
          value[k++] = u'=';
          gxCopyString(value + k, name, 512 - k);
          p = value;
        } else {
          auto* source = document ? static_cast<MERGESRCSTR*>(document->mergeSource) : nullptr;
          if (source && mrgRecordCount(source) > 0) {
            if (mrgFieldText(source, mrgFieldByIndex(column), value, 512) < 0) value[0] = 0;
          } else {
            // Without records the column's name stands in, in braces
            // unless a merge record is displayed.
            int32_t k = 0;
            if (!recordShown) value[k++] = u'{';
            for (int32_t i = 0; name[i] && k < 510; ++i) value[k++] = name[i];
            if (!recordShown) value[k++] = u'}';
            value[k] = 0;
          }
          if (namedInput && !recordShown) p = value;
          else shown = value;
        }
        if (document) document->fieldMarks2 |= DOCM2_TEXT_MERGE;
        break;
      }
      case MRG_CODE_PRINT_DATE:
      case MRG_CODE_PRINT_TIME: {
        if (codes || !document) break;
        // The document's print time, taken from the clock the first time
        // it is needed, shown through the parameter as its picture.
        if (document->printTime.dwLowDateTime == 0 && document->printTime.dwHighDateTime == 0)
          mrgFieldNow(&document->printTime);
        PICTIMESTR t;
        PICDATESTR date;
        mrgSplitTime(FileTimeSeconds(document->printTime), &t, &date);
        GXCHAR* out = value;
        if (objFormatDateTime(scan.parameter, &out, nullptr, nullptr, 512, nullptr, &date, &t, 1) != 0) value[0] = 0;
        document->fieldMarks |= DOCM_PRINT_DATE;
        shown = value;
        break;
      }
      case MRG_CODE_SERIAL: {
        if (codes) break;
        GXCHAR name[MRG_COUNTER_TEXT] = {0};
        gxCopyString(name, scan.parameter, MRG_COUNTER_TEXT);
        mrgCounterText(document, name, value);
        if (document) document->fieldMarks2 |= DOCM2_COUNTERS;
        shown = value;
        break;
      }
      default: break;
    }
    value[511] = 0;
    ok = shown ? mrgCodeScanReplace(&scan, 0, nullptr, shown, 0) != 0
               : mrgCodeScanReplace(&scan, 1, p, nullptr, 0) != 0;
  }
  GXSTR out = mrgCodeScanEnd(&scan, nullptr);
  if (!ok) {
    vmFree(out);
    return nullptr;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Short codes to field elements

PARAGRAPHSTR* mrgCodesToFields(DOCUMENTSTR* document, GXCSTR text) {
  constexpr int32_t kParams = 86, kCapacity = 80;
  FIELDCODESCANSTR scan;
  if (!mrgCodeScanBegin(&scan, document, nullptr, text, nullptr, 0, nullptr, 0)) return nullptr;
  bool ok = true;
  while (ok && mrgCodeScanNext(&scan)) {
    if (scan.kind == MRG_CODE_MERGE || scan.kind == MRG_CODE_PLAYLIST) {
      GXCHAR e[kParams + 6] = {0};
      e[0] = TC_FIELD;
      e[1] = kParams;
      e[2] = scan.kind == MRG_CODE_MERGE ? MRG_FIELD_MERGE : MRG_FIELD_PLAYLIST;
      e[3] = 6;          // value offset
      e[4] = kCapacity;  // value capacity
      e[5] = 0x8001;     // record number: none yet
      e[6] = 0;          // flag bytes
      e[7] = scan.parameter[0] >= 32 ? GXCHAR(scan.parameter[0] - 32) : 0;
      e[kParams + 3] = 255;
      e[kParams + 4] = kParams;
      e[kParams + 5] = TC_FIELD;
      // The element holds zero units: it is put in place by length.
      const int32_t at = scan.codeStart;
      const int64_t grown = int64_t{scan.length} - scan.codeLength + kParams + 6;
      if (!Reserve(&scan.text, &scan.capacity, grown)) {
        ok = false;
        break;
      }
      const int32_t tail = at + scan.codeLength;
      std::memmove(scan.text + at + kParams + 6, scan.text + tail, size_t(scan.length - tail) * 2);
      std::memcpy(scan.text + at, e, sizeof e);
      scan.length = int32_t(grown);
      scan.position = at + kParams + 6;
    } else {
      // Every other code is removed.
      const int32_t tail = scan.codeStart + scan.codeLength;
      std::memmove(scan.text + scan.codeStart, scan.text + tail, size_t(scan.length - tail) * 2);
      scan.length -= scan.codeLength;
      scan.position = scan.codeStart;
    }
  }
  int32_t n = 0;
  // The length is taken from the scanner, not from the first zero: the
  // elements hold zero units.
  const int32_t units = scan.length - 1;
  GXSTR made = mrgCodeScanEnd(&scan, &n);
  PARAGRAPHSTR* p = nullptr;
  if (ok && made && units <= 0xFFFF) {
    p = docNewParagraph(document, uint32_t(units), 1);
    if (p) {
      if (units) std::memcpy(p->text, made, size_t(units) * 2);
      p->length = uint16_t(units);
    }
  }
  vmFree(made);
  return p;
}

// ---------------------------------------------------------------------------
// Field elements to short codes

int32_t mrgFieldsToCodes(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, GXSTR target) {
  int64_t n = 0;
  auto put = [&](GXCHAR c) {
    if (target) target[n] = c;
    ++n;
  };
  auto putCode = [&](GXCHAR kind, int32_t index) {
    put(kShortMark);
    put(kind);
    put(GXCHAR(index + 32));
    put(kShortMark);
  };
  const GXCHAR* text = paragraph ? paragraph->text : nullptr;
  const uint32_t length = text ? paragraph->length : 0;
  for (uint32_t i = 0; i < length && n < kTextMax;) {
    const GXCHAR u = text[i];
    if (u == TC_END) break;
    if (u == TC_FORMAT || u == TC_OBJECT || u == TC_HYPHEN) {
      i += u == TC_FORMAT ? TC_FORMAT_UNITS : u == TC_OBJECT ? TC_OBJECT_UNITS : 1;
      continue;
    }
    if (u != TC_FIELD) {
      put(u);
      ++i;
      continue;
    }
    // A field element: L + 6 units that must lie inside the text; a cut
    // element ends the text.
    if (i + 2 >= length) break;
    const uint32_t params = text[i + 1];
    const uint32_t total = params + TC_FIELD_EXTRA;
    if (total > length - i) break;
    const GXCHAR kind = text[i + 2];
    const GXCHAR* p = text + i + 3;
    if (kind == MRG_FIELD_MERGE || kind == MRG_FIELD_PLAYLIST) {
      // Column or field number in p4, under 65,504 to fit a code unit.
      if (document && params >= 5 && p[4] <= 0xFFFF - 32)
        putCode(kind == MRG_FIELD_MERGE ? u'%' : u'+', p[4]);
    } else if (kind == MRG_FIELD_USERINFO) {
      if (params >= 2 && p[1] <= 0xFFFF - 32) putCode(u'$', p[1]);
    } else {
      // Any other field gives the text it shows now.
      GXCHAR* code = paragraph->text + i;
      GXCHAR* value = nullptr;
      uint16_t flags = 0;
      switch (kind) {
        case MRG_FIELD_PAGE: value = mrgPageFieldValue(store, code, &flags); break;
        case MRG_FIELD_DATETIME: value = mrgDateTimeFieldValue(store, code, &flags); break;
        case MRG_FIELD_COUNTER: value = mrgCounterFieldValue(store, code, &flags); break;
        case MRG_FIELD_NUMBER: value = mrgNumberFieldValue(store, code, &flags); break;
        case MRG_FIELD_FILENAME: value = mrgFileNameFieldValue(store, code, &flags); break;
        default: break;
      }
      // The value text lies inside the element (or is a shared empty
      // text): it is read up to its zero, never past the paragraph.
      const GXCHAR* end = paragraph->text + paragraph->length;
      const bool inside = value >= paragraph->text && value < end;
      for (const GXCHAR* v = value; v && *v && (!inside || v < end) && n < kTextMax; ++v) put(*v);
    }
    i += total;
  }
  put(0);
  return int32_t(n);
}

// ---------------------------------------------------------------------------
// The first playlist code of a text

int32_t mrgFindPlaylistCode(DOCUMENTSTR* document, GXCSTR* text, PLSECTIONSTR* sections, int32_t count,
                            int32_t* codeLength, int32_t* lines, int32_t* column, int32_t rowNumbers) {
  if (column) *column = -1;
  if (codeLength) *codeLength = 0;
  if (!text || !*text) return -1;
  FIELDCODESCANSTR scan;
  if (!mrgCodeScanBegin(&scan, document, nullptr, *text, nullptr, 0, nullptr, 0)) return -1;
  int32_t result = -1;
  bool found = false;
  while (!found && mrgCodeScanNext(&scan)) {
    if (scan.kind != MRG_CODE_PLAYLIST || scan.paramLength < 1 || scan.parameter[0] < 32) continue;
    found = true;
    const int32_t field = int32_t(scan.parameter[0]) - 32;
    if (plIsRowField(field)) {
      PLSECTIONSTR* table = plFirstNonEmptySection(sections, count);
      if (table) {
        result = int32_t(table - sections);
        const int32_t c = plFindColumn(table, field);
        if (column) *column = c;
        if (c < 0 && rowNumbers && field == 0) result = INT32_MAX;
      }
    } else if (PLSECTIONSTR* section = plFindSection(sections, count, field)) {
      result = int32_t(section - sections);
    }
    *text += scan.codeStart;
    if (codeLength) *codeLength = scan.codeLength;
  }
  if (lines) *lines += scan.lineBreaks;
  vmFree(mrgCodeScanEnd(&scan, nullptr));
  return result;
}
