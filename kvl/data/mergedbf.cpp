// The dBASE merge driver: a reader of dBASE and FoxPro tables and their
// memo files, and the merge-source operations on it.
//
// Every count, length and offset of a table or memo file is checked against
// the bytes present before it is used: a header whose length does not hold
// its field descriptors, or whose fields do not fit the record length, is
// refused; a record count past the end of the file is cut to the records
// present; a memo block outside its memo file, or a missing memo file,
// reads as an empty memo.
#include "data/mergedbf.h"

#include <iconv.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <string>
#include <vector>

#include "data/datares.h"
#include "data/datetexts.h"
#include "data/widen.h"
#include "gxmemman/dates.h"
#include "gxmemman/dbftable.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "kvos/codepage.h"
#include "gxwin/gxwin.h"

namespace {

constexpr uint32_t kChunkBytes = 64 * 1024;
// Counting the records at open reads every deletion mark: a table whose
// records fit in this many bytes is read once and kept while it is open,
// so that counting and reading walk the same bytes.
constexpr int64_t kWholeTableBytes = 32 * 1024 * 1024;
// A table kept whole is read in pieces of about this many bytes, each
// counted while it is still in the processor's cache.
constexpr uint32_t kReadPieceBytes = 128 * 1024;
constexpr int32_t kScratch = 100;  // number, date and logical texts
// The record buffers keep this many bytes before their first record and
// after their last: a value is read sixteen bytes at a time, and a step may
// reach past either end of a short value.
constexpr uint32_t kSlack = 16;
constexpr int32_t kLogicalList = 30006;

int32_t g_status = MRG_DBF_OK;

enum MemoKind { kNoMemo, kDbt3, kDbt4, kFpt };

// How a field's text is read: character-like values widened as they
// stand, numbers from their digits, everything else by its type's rules.
enum FieldKind : uint8_t { kTextKind, kNumberKind, kOtherKind };

struct DbfField {
  GXCHAR name[11];  // trailing blanks removed
  char type;
  uint8_t kind;  // FieldKind, from the type
  uint8_t length;
  uint8_t decimals;
  uint32_t offset;  // in the record, after the deletion mark
};

// The table's narrow text to wide: single-byte code pages through a table
// made with iconv at open, double-byte ones through iconv per text.
struct CodePage {
  GXCHAR single[256];
  bool asciiSame = false;  // bytes below 128 read as themselves
  // Bytes whose characters the copying rules may drop: CR, and those with
  // 0x8D in their low byte (a soft return before a line feed).
  bool dropped[256];
  iconv_t multi = reinterpret_cast<iconv_t>(-1);
  bool utf8 = false;  // the system's page, UTF-8: a value that is not UTF-8 reads as Windows-1252
};

}  // namespace

struct DBFSRCSTR {
  GXCHAR basePath[261];
  void* productionIndex;  // no index is read: the merge driver moves by record number
  void* secondIndex;
  GXFILE table;
  void* selectedTag;
  int32_t valuesChanged;  // merge never writes
  GXPOOL* pool;
  int32_t fieldCount;
  DbfField* fields;
  // The file.
  uint8_t version;
  uint32_t headerLength;
  uint32_t recordLength;
  int32_t records;  // records present: the header's count cut to the file
  // Records read in blocks: chunk holds records chunkFirst onward. A table
  // of at most kWholeTableBytes of records is read once at open: chunk is
  // then wholeTable and holds them all.
  uint8_t* chunk;
  uint8_t* wholeTable;  // kSlack bytes into wholeBlock, or null
  uint8_t* wholeBlock;  // owned (malloc), or null
  int32_t chunkFirst;
  int32_t chunkCount;
  // A table read whole: its records not marked deleted, counted as they
  // came in, and the first and last of them (0 when there is none).
  int32_t keptRecords;
  int32_t firstKept;
  int32_t lastKept;
  int32_t current;  // the table's record number (from 1), 0 when none
  const uint8_t* record;
  // The memo file.
  GXFILE memo;
  int32_t memoKind;
  uint32_t blockSize;
  int64_t memoSize;
  CodePage codePage;
};

namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return gxle::Get32(p); }
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The code page named by the table's language driver byte; 0 for the
// system's ANSI code page.
uint32_t LanguageCodePage(uint8_t id) {
  switch (id) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18:
    case 0x19: case 0x1B:
      return 437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A:
    case 0x1D: case 0x25: case 0x37:
      return 850;
    case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
    case 0x04: return 10000;
    case 0x08: case 0x17: case 0x66: return 865;
    case 0x13: case 0x7B: return 932;
    case 0x1C: case 0x6C: return 863;
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87: return 852;
    case 0x24: return 860;
    case 0x26: case 0x65: return 866;
    case 0x4D: case 0x7A: return 936;
    case 0x4E: case 0x79: return 949;
    case 0x4F: case 0x78: return 950;
    case 0x50: case 0x7C: return 874;
    case 0x67: return 861;
    case 0x6A: case 0x86: return 737;
    case 0x6B: case 0x88: return 857;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    case 0xCC: return 1257;
    case 0x7D: return 1255;
    case 0x7E: return 1256;
    case 0x96: return 10007;
    case 0x97: return 10029;
    default: return 0;
  }
}

void OpenCodePage(CodePage* cp, uint8_t languageId) {
  uint32_t number = LanguageCodePage(languageId);
  if (!number) number = kvos::AnsiCodePage();
  const std::string name = number == 10000   ? "MACINTOSH"
                           : number == 10007 ? "MACCYRILLIC"
                           : number == 10029 ? "MAC-CENTRALEUROPE"
                           : number == 65001 ? "UTF-8"
                                             : "CP" + std::to_string(number);
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  const bool multi = number == 932 || number == 936 || number == 949 || number == 950 || number == 65001;
  for (int b = 0; b < 256; ++b) {
    cp->single[b] = static_cast<GXCHAR>(b);  // a byte the page lacks reads as Latin-1
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      const char c = static_cast<char>(b);
      const std::u16string w = kvos::FromAnsi(std::string_view(&c, 1));
      if (w.size() == 1 && w[0] != 0xFFFD) cp->single[b] = w[0];
      continue;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    // Some pages (1255, 1258) hold a letter back for a combining mark that
    // may follow: the flush gives it out.
    if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0 && iconv(cd, nullptr, nullptr, &op, &ol) != size_t(-1) &&
        sizeof out - ol == 2)
      cp->single[b] = static_cast<GXCHAR>(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
  }
  for (int b = 0; b < 256; ++b) cp->dropped[b] = cp->single[b] == u'\r' || (cp->single[b] & 0xFF) == 0x8D;
  cp->asciiSame = true;
  for (int b = 0; b < 0x80; ++b) cp->asciiSame = cp->asciiSame && cp->single[b] == b;
  cp->utf8 = number == 65001;
  if (multi && cd != reinterpret_cast<iconv_t>(-1)) {
    cp->multi = cd;
  } else if (cd != reinterpret_cast<iconv_t>(-1)) {
    iconv_close(cd);
  }
}

void CloseCodePage(CodePage* cp) {
  if (cp->multi != reinterpret_cast<iconv_t>(-1)) iconv_close(cp->multi);
  cp->multi = reinterpret_cast<iconv_t>(-1);
}

// Appends n bytes of table text as wide characters.
void Widen(const CodePage& cp, const uint8_t* p, size_t n, std::u16string* out) {
  if (cp.multi == reinterpret_cast<iconv_t>(-1)) {
    const size_t at = out->size();
    out->resize(at + n);
    for (size_t i = 0; i < n; ++i) (*out)[at + i] = cp.single[p[i]];
    return;
  }
  if (cp.utf8) {
    // A table that names no page, read under a UTF-8 locale, was mostly
    // written on a Windows-1252 system: text that is not UTF-8 is read so
    // (as the system's page reads it).
    const std::string_view bytes(reinterpret_cast<const char*>(p), n);
    if (!kvos::IsUtf8(bytes)) {
      *out += kvos::FromAnsi(bytes);
      return;
    }
    // Well-formed UTF-8: each character decoded here, one past U+FFFF as
    // its two surrogates (what the converter gives, without its call).
    const size_t at = out->size();
    out->resize(at + n);  // never more units than bytes
    GXCHAR* w = out->data() + at;
    for (size_t i = 0; i < n;) {
      const uint8_t b = p[i];
      uint32_t c;
      size_t more;
      if (b < 0x80) {
        c = b, more = 0;
      } else if (b < 0xE0) {
        c = b & 0x1Fu, more = 1;
      } else if (b < 0xF0) {
        c = b & 0x0Fu, more = 2;
      } else {
        c = b & 0x07u, more = 3;
      }
      for (size_t k = 1; k <= more; ++k) c = (c << 6) | (p[i + k] & 0x3Fu);
      i += more + 1;
      if (c < 0x10000) {
        *w++ = GXCHAR(c);
      } else {
        c -= 0x10000;
        *w++ = GXCHAR(0xD800 | (c >> 10));
        *w++ = GXCHAR(0xDC00 | (c & 0x3FF));
      }
    }
    out->resize(size_t(w - out->data()));
    return;
  }
  iconv(cp.multi, nullptr, nullptr, nullptr, nullptr);
  char* ip = reinterpret_cast<char*>(const_cast<uint8_t*>(p));
  size_t il = n;
  char buf[512];
  while (il > 0) {
    char* op = buf;
    size_t ol = sizeof buf;
    const size_t r = iconv(cp.multi, &ip, &il, &op, &ol);
    for (char* q = buf; q + 1 < op; q += 2) out->push_back(static_cast<GXCHAR>(uint8_t(q[0]) | (uint8_t(q[1]) << 8)));
    if (r == size_t(-1) && errno != E2BIG) {  // a byte the page cannot read: one replacement
      out->push_back(0xFFFD);
      ++ip;
      --il;
    }
  }
}

bool ReadAt(GXFILE f, int64_t offset, void* buffer, uint32_t n) {
  return gxSeek(f, offset, 0) == 0 && gxRead(buffer, 1, n, f) == int32_t(n);
}

int64_t FileSize(GXFILE f) {
  if (gxSeek(f, 0, 2) != 0) return -1;
  return gxTell64(f);
}

// The path without its extension (the last dot after the last folder
// separator).
std::u16string WithoutExtension(GXCSTR path) {
  std::u16string p(path);
  const size_t slash = p.find_last_of(u"/\\");
  const size_t dot = p.find_last_of(u'.');
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) p.resize(dot);
  return p;
}

// Opens the memo file beside the table, found as the table was (both
// spellings of its extension).
void OpenMemo(DBFSRCSTR* t, GXCSTR tablePath) {
  const bool fox = t->version == 0xF5 || t->version == 0xFB || t->version == 0x30 || t->version == 0x31 ||
                   t->version == 0x32;
  const bool memoFlag = (t->version & 0x80) || t->version == 0xF5 || t->version == 0x30 ||
                        t->version == 0x31 || t->version == 0x32;
  bool hasMemoField = false;
  for (int32_t i = 0; i < t->fieldCount; ++i) hasMemoField = hasMemoField || t->fields[i].type == 'M';
  if (!memoFlag && !hasMemoField) return;
  const char16_t* const extensions[2][2] = {{u".dbt", u".DBT"}, {u".fpt", u".FPT"}};
  const std::u16string stem = WithoutExtension(tablePath);
  for (const char16_t* ext : extensions[fox ? 1 : 0]) {
    std::u16string path = stem + ext;
    t->memo = gxOpen(path.c_str(), "rb");
    if (t->memo) break;
  }
  if (!t->memo) return;  // missing: every memo reads empty
  t->memoSize = FileSize(t->memo);
  uint8_t head[32] = {};
  if (t->memoSize < 32 || !ReadAt(t->memo, 0, head, 32)) {
    gxClose(t->memo);
    t->memo = nullptr;
    return;
  }
  if (fox) {
    t->memoKind = kFpt;
    t->blockSize = uint32_t(head[6] << 8 | head[7]);
  } else if (t->version == 0x8B || t->version == 0xCB) {
    t->memoKind = kDbt4;
    t->blockSize = Le16(head + 20);
    if (t->blockSize == 0) t->blockSize = 512;
  } else {
    t->memoKind = kDbt3;
    t->blockSize = 512;
  }
  if (t->blockSize == 0) {  // no block can be addressed
    gxClose(t->memo);
    t->memo = nullptr;
  }
}

// The memo text of a memo field's bytes (its block number), cut at
// MRG_DBF_MAX_MEMO bytes; empty for no block or one outside the file.
std::string ReadMemo(DBFSRCSTR* t, const DbfField& f, const uint8_t* value) {
  std::string text;
  if (!t->memo) return text;
  uint64_t block = 0;
  if (f.length == 4 && (t->version == 0x30 || t->version == 0x31 || t->version == 0x32)) {
    block = Le32(value);
  } else {
    bool digits = false;
    for (uint32_t i = 0; i < f.length; ++i) {
      const uint8_t c = value[i];
      if (c >= '0' && c <= '9') {
        if (block > 0xFFFFFFFFull) return text;
        block = block * 10 + (c - '0');
        digits = true;
      } else if (c != ' ' && c != 0) {
        return text;
      }
    }
    if (!digits) return text;
  }
  if (block == 0) return text;
  const uint64_t offset = block * t->blockSize;
  if (offset >= uint64_t(t->memoSize)) return text;
  const uint64_t room = uint64_t(t->memoSize) - offset;
  uint8_t head[8];
  if (t->memoKind == kFpt || t->memoKind == kDbt4) {
    if (room < 8 || !ReadAt(t->memo, int64_t(offset), head, 8)) return text;
    uint64_t length = 0;
    bool counted = true;
    if (t->memoKind == kFpt) {
      length = Be32(head + 4);
    } else if (Le32(head) == 0x0008FFFFu) {
      const uint32_t stored = Le32(head + 4);
      length = stored >= 8 ? stored - 8 : 0;
    } else {
      counted = false;  // a dBASE III block in a dBASE IV file
    }
    if (counted) {
      if (length > room - 8) length = room - 8;
      if (length > uint64_t(MRG_DBF_MAX_MEMO)) length = MRG_DBF_MAX_MEMO;
      text.resize(size_t(length));
      if (length && !ReadAt(t->memo, int64_t(offset + 8), text.data(), uint32_t(length))) text.clear();
      return text;
    }
  }
  // Up to the end mark 0x1A.
  if (gxSeek(t->memo, int64_t(offset), 0) != 0) return text;
  char buf[512];
  while (text.size() < size_t(MRG_DBF_MAX_MEMO)) {
    const int32_t n = gxRead(buf, 1, sizeof buf, t->memo);
    if (n <= 0) break;
    const void* mark = std::memchr(buf, 0x1A, size_t(n));
    const size_t take = mark ? size_t(static_cast<const char*>(mark) - buf) : size_t(n);
    text.append(buf, take);
    if (mark) break;
  }
  if (text.size() > size_t(MRG_DBF_MAX_MEMO)) text.resize(size_t(MRG_DBF_MAX_MEMO));
  return text;
}

// Reads every record of the table into `all` in pieces of whole records,
// and counts the records not marked deleted of each piece straight after
// its read, while its bytes are still at hand (a count over the whole
// table afterwards would fetch them all from memory once more). False when
// the file ends early.
bool ReadCounting(DBFSRCSTR* t, GXFILE file, uint8_t* all) {
  const uint32_t length = t->recordLength;
  const int32_t perPiece = int32_t(kReadPieceBytes / length) > 0 ? int32_t(kReadPieceBytes / length) : 1;
  int32_t kept = 0, first = 0, last = 0;
  if (gxSeek(file, int64_t(t->headerLength), 0) != 0) return false;
  for (int32_t n = 1; n <= t->records;) {
    const int32_t count = t->records - n + 1 < perPiece ? t->records - n + 1 : perPiece;
    uint8_t* piece = all + size_t(n - 1) * length;
    const uint32_t bytes = uint32_t(count) * length;
    if (gxRead(piece, 1, bytes, file) != int32_t(bytes)) return false;
    const uint8_t* mark = piece;
    for (int32_t k = 0; k < count; ++k, mark += length)
      if (*mark != '*') {
        ++kept;
        if (!first) first = n + k;
        last = n + k;
      }
    n += count;
  }
  t->keptRecords = kept;
  t->firstKept = first;
  t->lastKept = last;
  return true;
}

// Makes record n (from 1) current; false when it is not in the file.
bool Go(DBFSRCSTR* t, int32_t n) {
  if (n < 1 || n > t->records) return false;
  if (n < t->chunkFirst || n >= t->chunkFirst + t->chunkCount) {
    int32_t count = int32_t(kChunkBytes / t->recordLength);
    if (count < 1) count = 1;
    if (count > t->records - n + 1) count = t->records - n + 1;
    const int64_t offset = int64_t(t->headerLength) + int64_t(n - 1) * t->recordLength;
    if (!ReadAt(t->table, offset, t->chunk, uint32_t(count) * t->recordLength)) {
      t->chunkCount = 0;
      g_status = MRG_DBF_KIT_ERROR;
      return false;
    }
    t->chunkFirst = n;
    t->chunkCount = count;
  }
  t->current = n;
  t->record = t->chunk + size_t(n - t->chunkFirst) * t->recordLength;
  // Records are mostly visited in order: the one a few ahead is asked for
  // now, so that it is at hand when its turn comes.
  if (n + 4 <= t->chunkFirst + t->chunkCount - 1) __builtin_prefetch(t->record + size_t(4) * t->recordLength);
  return true;
}

bool Deleted(const DBFSRCSTR* t) { return t->record && t->record[0] == '*'; }

void FreeTable(DBFSRCSTR* t) {
  if (!t) return;
  if (t->table) gxClose(t->table);
  if (t->memo) gxClose(t->memo);
  std::free(t->wholeBlock);
  CloseCodePage(&t->codePage);
  GXPOOL* pool = t->pool;
  vpFreePool(pool);  // the record, its fields and its chunk
}

// The base path: the path without its extension; a bare file name is taken
// in the program folder.
void StoreBasePath(DBFSRCSTR* t, GXCSTR path) {
  std::u16string p(path);
  const bool hasFolder = p.find_first_of(u"/\\") != std::u16string::npos;
  if (!hasFolder) {
    const char16_t* folder = gxProgPath();
    std::u16string joined(folder ? folder : u"");
    if (!joined.empty() && joined.back() != u'/' && joined.back() != u'\\') joined += u'/';
    p = joined + p;
  }
  gxCopyString(t->basePath, WithoutExtension(p.c_str()).c_str(), 261);
}

// The day number of a date field: 0 when blank, -1 when not a date.
int32_t DayNumber(const uint8_t* v, uint32_t length) {
  if (length < 8) return -1;
  bool blank = true;
  for (uint32_t i = 0; i < length; ++i) blank = blank && (v[i] == ' ' || v[i] == 0);
  if (blank) return 0;
  int32_t parts[3] = {};
  const uint32_t widths[3] = {4, 2, 2};
  const uint8_t* p = v;
  for (int k = 0; k < 3; ++k) {
    for (uint32_t i = 0; i < widths[k]; ++i, ++p) {
      if (*p < '0' || *p > '9') return -1;
      parts[k] = parts[k] * 10 + (*p - '0');
    }
  }
  const int32_t day = gxGetJulian(parts[1], parts[2], parts[0]);
  return day > 0 ? day : -1;
}

double NumberValue(const uint8_t* v, uint32_t length) {
  const char* b = reinterpret_cast<const char*>(v);
  const char* e = b + length;
  while (b < e && (*b == ' ' || *b == 0)) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == 0)) --e;
  if (b < e && *b == '+') ++b;
  double d = 0;
  if (b == e || std::from_chars(b, e, d).ec != std::errc()) return 0;
  return d;
}

// The number text of a numeric field, trimmed, into out when it reads
// exactly as fixed notation with `decimals` decimals writes its value;
// false otherwise.
bool CanonicalNumber(const uint8_t* v, uint32_t length, uint32_t decimals, GXCHAR* out, int32_t size) {
  const uint8_t* b = v;
  const uint8_t* e = v + length;
  while (b < e && (*b == ' ' || *b == 0)) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == 0)) --e;
  if (b == e || e - b + 1 > size) return false;
  const uint8_t* p = b;
  if (*p == '-') ++p;
  const uint8_t* digits = p;
  while (p < e && *p >= '0' && *p <= '9') ++p;
  const int64_t whole = p - digits;
  if (whole < 1 || (whole > 1 && *digits == '0')) return false;
  int64_t fraction = 0;
  if (p < e && *p == '.') {
    const uint8_t* f = ++p;
    while (p < e && *p >= '0' && *p <= '9') ++p;
    fraction = p - f;
    if (fraction == 0) return false;
  }
  if (p != e || fraction != int64_t(decimals) || whole + fraction > 15) return false;
  int32_t n = 0;
  for (const uint8_t* c = b; c < e; ++c) out[n++] = GXCHAR(*c);
  out[n] = 0;
  return true;
}

// The length of a value without its trailing blanks (and, but for
// character fields, its trailing zero bytes), taken sixteen bytes at a time
// from its end; a step may begin before the value (kSlack).
uint32_t TrimmedLength(const uint8_t* v, uint32_t n, bool character) {
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i zero = _mm_setzero_si128();
  while (n > 0) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + n - 16));
    uint32_t pad = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, blank)));
    if (!character) pad |= uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)));
    // Bit j: byte n - 16 + j is kept; bytes before the value are not.
    uint32_t kept = ~pad & 0xFFFFu;
    if (n < 16) kept &= 0xFFFFu << (16 - n);
    if (kept) return n - 16 + uint32_t(32 - __builtin_clz(kept));
    n = n > 16 ? n - 16 : 0;
  }
  return 0;
#else
  while (n > 0 && (v[n - 1] == ' ' || (!character && v[n - 1] == 0))) --n;
  return n;
#endif
}

// A numeric value of at most sixteen bytes already written as fixed
// notation with the field's decimals (see CanonicalNumber) whose integer
// part takes no thousands mark (see mrgGroupDigits): its characters go
// into the buffer, cut to size - 1; the length written. -1 when the value
// is none such: the general path reads it.
int32_t UngroupedNumber(const uint8_t* v, uint32_t length, uint32_t decimals, GXSTR buffer, int32_t size) {
#if defined(__SSE2__)
  if (length == 0 || length > 16) return -1;
  const MRGCOUNTRY& country = mrgCountry();
  // The decimal character must be the point or one a number text never
  // holds, so that the integer part is what the grouping counts.
  if (country.decimal == u'-' || (country.decimal >= u'0' && country.decimal <= u'9')) return -1;
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));  // kSlack after the record
  const uint32_t inField = length == 16 ? 0xFFFFu : (1u << length) - 1;
  auto match = [&](char c) { return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(c)))) & inField; };
  const uint32_t pad = match(' ') | match('\0');
  const uint32_t used = inField & ~pad;
  if (!used) return -1;
  const uint32_t first = uint32_t(__builtin_ctz(used)), end = uint32_t(32 - __builtin_clz(used));
  const uint32_t range = ((1u << end) - 1) & ~((1u << first) - 1);  // end is at most 16
  const __m128i digitLow = _mm_cmpgt_epi8(b, _mm_set1_epi8('0' - 1));
  const __m128i digitHigh = _mm_cmplt_epi8(b, _mm_set1_epi8('9' + 1));
  const uint32_t digits = uint32_t(_mm_movemask_epi8(_mm_and_si128(digitLow, digitHigh))) & range;
  const uint32_t minus = match('-') & range, point = match('.') & range;
  // Nothing but digits, a leading minus and at most one point between the
  // first and the last byte that are not blank.
  if ((range & ~(digits | minus | point)) || (minus & ~(1u << first)) || (point & (point - 1))) return -1;
  const uint32_t lead = first + (minus ? 1 : 0);
  const uint32_t whole = (point ? uint32_t(__builtin_ctz(point)) : end) - lead;
  const uint32_t fraction = point ? end - uint32_t(__builtin_ctz(point)) - 1 : 0;
  if (whole < 1 || (whole > 1 && v[lead] == '0') || (point && fraction == 0) || fraction != decimals ||
      whole + fraction > 15)
    return -1;
  const uint32_t grouped = country.decimal == u'.' ? whole : whole + fraction;
  if (grouped > 3 && country.thousands) return -1;
  const uint32_t n = end - first;
  const uint32_t m = n < uint32_t(size - 1) ? n : uint32_t(size - 1);
  bool high = false, cr = false;  // neither: the bytes are digits, a minus and a point
  mrgwiden::WidenBytes(v + first, m, buffer, &high, &cr);
  buffer[m] = 0;
  return int32_t(m);
#else
  return -1;
#endif
}

// The texts of string list 30006: true, yes, false, other.
const char16_t* LogicalText(uint8_t c) {
  static int32_t count = -1;
  static const char16_t* const* list = nullptr;
  if (count < 0) list = gxLoadStringArray(dataResourceModule(), kLogicalList, &count);
  if (!list || count < 4) return nullptr;
  switch (c) {
    case 'T': case 't': return list[0];
    case 'Y': case 'y': return list[1];
    case 'F': case 'f': return list[2];
    default: return list[3];
  }
}

// Copies text into the buffer, a CR before a line feed dropped (a CR alone,
// a line end of its own, becomes a line feed) and a 0x8D soft return before
// a line feed dropped; cut to size - 1 and terminated. The length written;
// with a null buffer, the length the whole text needs.
int32_t CopyValue(std::u16string_view text, GXSTR buffer, int32_t size) {
  int32_t n = 0;
  const int32_t limit = buffer ? size - 1 : INT32_MAX;
  if (buffer && size < 1) return 0;
  for (size_t i = 0; i < text.size() && n < limit; ++i) {
    GXCHAR c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (c == u'\r') c = u'\n';
    if ((c & 0xFF) == 0x8D && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (buffer) buffer[n] = c;
    ++n;
  }
  if (buffer) buffer[n] = 0;
  return n;
}

// The text of field i of the current record (before CopyValue's rules);
// false when the logical texts are missing.
bool FieldValueText(DBFSRCSTR* t, int32_t i, std::u16string* out) {
  out->clear();
  const DbfField& f = t->fields[i];
  if (t->current < 1 || !t->record) {  // no current record (an empty table): the field's name
    *out = f.name;
    return true;
  }
  const uint8_t* v = t->record + f.offset;
  GXCHAR scratch[kScratch];  // date and number texts
  switch (f.type) {
    case 'D': {
      const int32_t day = DayNumber(v, f.length);
      if (day == 0) {
        *out = u" ";
      } else {
        scratch[0] = 0;
        mrgFormatDate(scratch, kScratch, day);
        *out = scratch;
      }
      return true;
    }
    case 'N':
    case 'F': {
      // As "%.*lf" writes it: fixed notation with the field's decimals. A
      // number already written that way (no sign but a leading minus, no
      // leading zeros, exactly the field's decimals, at most 15 digits, so
      // that a double holds it exactly) is taken as it stands.
      if (CanonicalNumber(v, f.length, f.decimals, scratch, kScratch)) {
        mrgGroupDigits(scratch, kScratch);
        *out = scratch;
        return true;
      }
      char narrow[kScratch];
      const auto r = std::to_chars(narrow, narrow + kScratch - 1, NumberValue(v, f.length), std::chars_format::fixed,
                                   int(f.decimals));
      if (r.ec != std::errc()) return true;
      *r.ptr = 0;
      const int n = int(r.ptr - narrow);
      for (int k = 0; k <= n; ++k) scratch[k] = static_cast<GXCHAR>(static_cast<uint8_t>(narrow[k]));
      mrgGroupDigits(scratch, kScratch);
      *out = scratch;
      return true;
    }
    case 'L': {
      const char16_t* s = LogicalText(f.length ? v[0] : ' ');
      if (!s) return false;
      *out = s;
      return true;
    }
    case 'M': {
      const std::string memo = ReadMemo(t, f, v);
      Widen(t->codePage, reinterpret_cast<const uint8_t*>(memo.data()), memo.size(), out);
      return true;
    }
    default: {
      uint32_t n = f.length;
      while (n > 0 && (v[n - 1] == ' ' || (f.type != 'C' && v[n - 1] == 0))) --n;
      Widen(t->codePage, v, n, out);
      return true;
    }
  }
}

DBFSRCSTR* State(MERGESRCSTR* source) {
  return source ? static_cast<DBFSRCSTR*>(source->driverState) : nullptr;
}

int32_t Resolve(MERGESRCSTR* source, DBFSRCSTR* t, MRGFIELD field) {
  if (field.name) return mrgDbfFieldIndex(t, field.name);
  return field.index >= 0 && field.index < t->fieldCount ? field.index : -1;
}

// Goes to the n-th record not marked deleted, counted from the top.
bool GoNth(MERGESRCSTR* source, DBFSRCSTR* t, int32_t n) {
  if (n < 1 || !mrgDbfTop(t)) return false;
  for (int32_t k = 1; k < n; ++k)
    if (!mrgDbfSkip(t)) return false;
  source->currentRecord = n;
  return true;
}

}  // namespace

int32_t mrgDbfStatus() { return g_status; }

DBFSRCSTR* mrgDbfOpenTable(GXCSTR path, int32_t) {
  g_status = MRG_DBF_BUSY;
  if (!path || !*path) {
    g_status = MRG_DBF_NOT_OPENED;
    return nullptr;
  }
  GXFILE file = gxOpen(path, "rb");
  if (!file) {
    g_status = MRG_DBF_NOT_OPENED;
    return nullptr;
  }
  // The header and field descriptors, checked by the table reader of the
  // utility library.
  const int64_t fileSize = FileSize(file);
  GXDBFHEADER header{};
  std::vector<GXDBFFIELD> descriptors(GX_DBF_MAX_FIELDS);
  if (!gxDbfReadHeader(file, fileSize, &header, descriptors.data())) {
    gxClose(file);
    g_status = MRG_DBF_NOT_OPENED;
    return nullptr;
  }
  const uint8_t version = header.version;
  const uint32_t recordLength = header.recordLength;
  const uint32_t fieldCount = uint32_t(header.fieldCount);
  GXPOOL* pool = vpCreatePool(0, 0, 16384, 4096, 0);
  auto* t = pool ? static_cast<DBFSRCSTR*>(vpAlloc(pool, sizeof(DBFSRCSTR))) : nullptr;
  DbfField* fields = t ? static_cast<DbfField*>(vpAlloc(pool, fieldCount * sizeof(DbfField))) : nullptr;
  const uint32_t chunkBytes = recordLength > kChunkBytes ? recordLength : kChunkBytes;
  uint8_t* chunk = fields ? static_cast<uint8_t*>(vpAlloc(pool, chunkBytes + 2 * kSlack)) : nullptr;
  if (chunk) {
    std::memset(chunk, 0, kSlack);
    std::memset(chunk + kSlack + chunkBytes, 0, kSlack);
    chunk += kSlack;
  }
  if (!chunk) {
    if (pool) vpFreePool(pool);
    gxClose(file);
    g_status = MRG_DBF_NO_MEMORY;
    return nullptr;
  }
  t->pool = pool;
  t->table = file;
  t->fields = fields;
  t->chunk = chunk;
  t->codePage.multi = reinterpret_cast<iconv_t>(-1);
  t->version = version;
  t->headerLength = header.headerLength;
  t->recordLength = recordLength;
  t->fieldCount = int32_t(fieldCount);
  for (uint32_t i = 0; i < fieldCount; ++i) {
    const GXDBFFIELD& d = descriptors[i];
    DbfField& f = fields[i];
    std::memcpy(f.name, d.name, sizeof f.name);
    f.type = d.type;
    f.kind = f.type == 'N' || f.type == 'F'                   ? kNumberKind
             : f.type == 'D' || f.type == 'L' || f.type == 'M' ? kOtherKind
                                                               : kTextKind;
    f.length = d.length;
    f.decimals = d.decimals;
    f.offset = d.offset;
  }
  t->records = header.records;
  // Not cleared first: every byte is read before it is used, and a short
  // read falls back to reading in blocks.
  const int64_t recordBytes = int64_t(t->records) * recordLength;
  if (recordBytes > 0 && recordBytes <= kWholeTableBytes) {
    auto* block = static_cast<uint8_t*>(std::malloc(size_t(recordBytes) + 2 * kSlack));
    uint8_t* all = block ? block + kSlack : nullptr;
    if (all && ReadCounting(t, file, all)) {
      std::memset(block, 0, kSlack);
      std::memset(all + recordBytes, 0, kSlack);
      t->wholeBlock = block;
      t->wholeTable = all;
      t->chunk = all;
      t->chunkFirst = 1;
      t->chunkCount = t->records;
    } else {
      std::free(block);
    }
  }
  OpenCodePage(&t->codePage, header.languageId);
  StoreBasePath(t, path);
  OpenMemo(t, path);
  // Stand on the first record, or on none in an empty table.
  if (!Go(t, 1)) {
    t->current = 0;
    t->record = nullptr;
  }
  g_status = MRG_DBF_OK;
  return t;
}

int32_t mrgDbfTop(DBFSRCSTR* t) {
  if (!t) return 0;
  g_status = MRG_DBF_OK;
  if (!Go(t, 1)) {
    g_status = MRG_DBF_END;
    return 0;
  }
  if (Deleted(t)) return mrgDbfSkip(t);
  return 1;
}

int32_t mrgDbfSkip(DBFSRCSTR* t) {
  if (!t) return 0;
  const int32_t remembered = t->current;
  for (int32_t n = remembered + 1; n <= t->records; ++n) {
    if (!Go(t, n)) break;
    if (!Deleted(t)) {
      g_status = MRG_DBF_OK;
      return 1;
    }
  }
  if (g_status != MRG_DBF_KIT_ERROR) g_status = MRG_DBF_END;
  if (!Go(t, remembered)) {
    t->current = 0;
    t->record = nullptr;
  }
  return 0;
}

int32_t mrgDbfCountRecords(DBFSRCSTR* t) {
  if (!t || t->current < 1 || Deleted(t)) return 0;
  if (t->wholeTable && t->chunk == t->wholeTable && t->chunkFirst == 1 && t->chunkCount == t->records) {
    // Every record is in memory. From the first record kept (the usual
    // case, straight after going to the top) the counts taken as the table
    // was read give the answer; from elsewhere their deletion marks are
    // read in one pass. Either way the table ends on the last record kept,
    // as skipping to the end leaves it.
    if (t->current == t->firstKept) {
      Go(t, t->lastKept);
      g_status = MRG_DBF_END;
      return t->keptRecords;
    }
    int32_t count = 0, last = t->current;
    const uint8_t* mark = t->wholeTable + size_t(t->current - 1) * t->recordLength;
    for (int32_t n = t->current; n <= t->records; ++n, mark += t->recordLength)
      if (*mark != '*') {
        ++count;
        last = n;
      }
    Go(t, last);
    g_status = MRG_DBF_END;
    return count;
  }
  int32_t count = 1;
  while (mrgDbfSkip(t)) ++count;
  return count;
}

void mrgDbfCloseTable(DBFSRCSTR* t) {
  g_status = MRG_DBF_OK;
  FreeTable(t);
}

int32_t mrgDbfFieldCount(const DBFSRCSTR* t) { return t ? t->fieldCount : 0; }

int32_t mrgDbfFieldIndex(const DBFSRCSTR* t, GXCSTR name) {
  if (!t || !name) return -1;
  std::u16string want(name);
  while (!want.empty() && want.back() == u' ') want.pop_back();
  for (int32_t i = 0; i < t->fieldCount; ++i)
    if (gxCompareStrings(t->fields[i].name, want.c_str(), TRUE) == 0) return i;
  return -1;
}

int32_t mrgDbfOpen(MERGESRCSTR* source, int32_t driver) {
  if (!source || !source->sourceText) return 0;
  DBFSRCSTR* t = mrgDbfOpenTable(source->sourceText, 1);
  if (!t) return 0;
  if (t->fieldCount > 0x7FFF) {
    mrgDbfCloseTable(t);
    return 0;
  }
  mrgDbfTop(t);
  const int32_t records = mrgDbfCountRecords(t);
  mrgDbfTop(t);
  source->driverState = t;
  source->driver = static_cast<int16_t>(driver);
  source->fieldCount = static_cast<int16_t>(t->fieldCount);
  source->recordCount = records;
  source->currentRecord = 1;
  return 1;
}

int32_t mrgDbfFirst(MERGESRCSTR* source) {
  DBFSRCSTR* t = State(source);
  if (!t) return 0;
  const int32_t k = mrgFirstSelected(source);
  return k >= 1 && GoNth(source, t, k) ? 1 : 0;
}

int32_t mrgDbfNext(MERGESRCSTR* source) {
  DBFSRCSTR* t = State(source);
  if (!t) return 0;
  // Every record selected (the usual walk): the next one, as
  // mrgNextSelected gives it, without the call.
  const int32_t k = source->selectionMode != MRG_SELECT_ALL        ? mrgNextSelected(source)
                    : source->currentRecord < source->recordCount ? source->currentRecord + 1
                                                                  : -1;
  if (k < 1) return 0;
  if (k <= source->currentRecord) return GoNth(source, t, k) ? 1 : 0;
  while (source->currentRecord < k) {
    if (!mrgDbfSkip(t)) break;
    ++source->currentRecord;
  }
  return source->currentRecord == k ? 1 : 0;
}

namespace {

// mrgDbfFieldText for field i (which exists) into a buffer of size >= 1.
[[gnu::noinline]] int32_t FieldTextGeneral(DBFSRCSTR* t, int32_t i, GXSTR buffer, int32_t size) {
  // Character fields of a single-byte code page go from the record into
  // the buffer in one pass, under the same rules as every other text.
  const DbfField& f = t->fields[i];
  const bool atRecord = t->current >= 1 && t->record;
  if (f.kind == kTextKind && atRecord && t->codePage.multi == reinterpret_cast<iconv_t>(-1)) {
    const uint8_t* v = t->record + f.offset;
    const GXCHAR* table = t->codePage.single;
    const uint32_t n = TrimmedLength(v, f.length, f.type == 'C');
    // Most values hold no byte the rules drop: they are copied as they
    // are, and only a value that does takes the walk below.
    const uint32_t m = n < uint32_t(size - 1) ? n : uint32_t(size - 1);
    bool drops = false;
    if (t->codePage.asciiSame) {
      // Bytes below 128 are their own characters, and CR the only one of
      // them the rules drop: widened as they lie, the table used only when
      // a byte of 128 or above turns up.
      bool high = false;
      mrgwiden::WidenBytes(v, m, buffer, &high, &drops);
      if (high)
        for (uint32_t k = 0; k < m; ++k) {
          buffer[k] = table[v[k]];
          drops |= t->codePage.dropped[v[k]];
        }
    } else {
      for (uint32_t k = 0; k < m; ++k) {
        buffer[k] = table[v[k]];
        drops |= t->codePage.dropped[v[k]];
      }
    }
    if (!drops) {
      buffer[m] = 0;
      return int32_t(m);
    }
    int32_t out = 0;
    for (uint32_t k = 0; k < n && out < size - 1; ++k) {
      GXCHAR c = table[v[k]];
      if (c == u'\r' && k + 1 < n && table[v[k + 1]] == u'\n') continue;
      if (c == u'\r') c = u'\n';  // a line end of its own
      if ((c & 0xFF) == 0x8D && k + 1 < n && table[v[k + 1]] == u'\n') continue;
      buffer[out++] = c;
    }
    buffer[out] = 0;
    return out;
  }
  if (f.kind == kNumberKind && atRecord) {
    // A number already written as fixed notation with the field's decimals
    // goes into the buffer as it stands when grouping leaves it so; grouped
    // where it stands otherwise (as FieldValueText gives it).
    const int32_t written = UngroupedNumber(t->record + f.offset, f.length, f.decimals, buffer, size);
    if (written >= 0) return written;
    GXCHAR scratch[kScratch];
    if (CanonicalNumber(t->record + f.offset, f.length, f.decimals, scratch, kScratch)) {
      mrgGroupDigits(scratch, kScratch);
      return CopyValue(scratch, buffer, size);
    }
  }
  thread_local std::u16string text;  // kept: its room serves every field
  if (!FieldValueText(t, i, &text)) {
    buffer[0] = 0;
    return 0;
  }
  return CopyValue(text, buffer, size);
}

}  // namespace

int32_t mrgDbfFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size) {
  DBFSRCSTR* t = State(source);
  if (!t) return -1;
  const int32_t i = Resolve(source, t, field);
  if (i < 0) return -1;
  if (!buffer || size < 1) return 0;
  // The usual value: a character field of a page that reads bytes below
  // 128 as themselves (a single-byte page, or UTF-8, whose text of such
  // bytes alone is ASCII), all of its bytes below 128 and none a CR,
  // widened from the record into the buffer as it lies. This path keeps
  // no stack of its own; every other value goes on to FieldTextGeneral,
  // which gives these the same text.
  const DbfField& f = t->fields[i];
  if (f.kind == kTextKind && t->current >= 1 && t->record && t->codePage.asciiSame &&
      (t->codePage.multi == reinterpret_cast<iconv_t>(-1) || t->codePage.utf8)) {
    const uint8_t* v = t->record + f.offset;
    const uint32_t n = TrimmedLength(v, f.length, f.type == 'C');
    const uint32_t m = n < uint32_t(size - 1) ? n : uint32_t(size - 1);
    bool high = false, cr = false;
    mrgwiden::WidenBytes(v, m, buffer, &high, &cr);
    if (!high && !cr) {
      buffer[m] = 0;
      return int32_t(m);
    }
  }
  return FieldTextGeneral(t, i, buffer, size);
}

int32_t mrgDbfFieldLength(MERGESRCSTR* source, MRGFIELD field) {
  DBFSRCSTR* t = State(source);
  if (!t) return -1;
  const int32_t i = Resolve(source, t, field);
  if (i < 0) return -1;
  thread_local std::u16string text;
  if (!FieldValueText(t, i, &text)) return -1;
  return CopyValue(text, nullptr, 0) + 1;
}

int32_t mrgDbfFieldWidth(MERGESRCSTR* source, MRGFIELD field) {
  DBFSRCSTR* t = State(source);
  if (!t) return 0;
  const int32_t i = Resolve(source, t, field);
  if (i < 0) return 0;
  switch (t->fields[i].type) {
    case 'D':
    case 'L': return 20;
    case 'F':
    case 'N': return 35;
    case 'M': return 1000;
    default: return t->fields[i].length + 1;
  }
}

void mrgDbfEnumNames(MERGESRCSTR* source, MRGENUMPROC callback, void* context) {
  DBFSRCSTR* t = State(source);
  if (!t || !callback) return;
  for (int32_t i = 0; i < t->fieldCount; ++i) callback(context, i, t->fields[i].name);
}

void mrgDbfEnumValues(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record) {
  DBFSRCSTR* t = State(source);
  if (!t || !callback || !GoNth(source, t, record)) return;
  std::u16string buffer;
  for (int32_t i = 0; i < t->fieldCount; ++i) {
    const int32_t width = mrgDbfFieldWidth(source, mrgFieldByIndex(i));
    if (width <= 0) continue;
    buffer.assign(size_t(width), u'\0');
    mrgDbfFieldText(source, mrgFieldByIndex(i), buffer.data(), width);
    callback(context, i, buffer.c_str());
  }
}

void mrgDbfClose(MERGESRCSTR* source) {
  DBFSRCSTR* t = State(source);
  if (!t) return;
  mrgDbfCloseTable(t);
  source->driverState = nullptr;
}
