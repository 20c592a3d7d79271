// The delimited-text merge driver.
#include "data/mergetext.h"

#include <langinfo.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <string>
#include <utility>

#include "data/widen.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace {

constexpr int32_t kQuote = '"';
constexpr int32_t kSniffLineLimit = 4096;
constexpr int32_t kSniffLineFeeds = 4096;
constexpr uint32_t kBufferBytes = 64 * 1024;
// A file of at most this many bytes is read once and kept while it is open:
// counting its records and reading them then walk the same bytes.
constexpr int64_t kWholeFileBytes = 32 * 1024 * 1024;
// A buffer holding the whole file has this many bytes after its end, so
// that records are scanned sixty-four bytes at a time up to the last byte.
// They are zero and are never taken for the file's.
constexpr size_t kWholeSlack = 64;

// Processors with AVX2 and the bit instructions that come with it take
// the record count and scan in steps of thirty-two bytes (see ReadFields).
// GCC only: the second copy of the scan is compiled under GCC's target
// pragma, which clang does not take.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__AVX2__)
#define KV_HAVE_WIDE_SCAN 1
#define KV_WIDE_TARGET "avx2,bmi,bmi2,popcnt,lzcnt,pclmul"
const bool kCanScanWide = [] {
  __builtin_cpu_init();  // this may run before the library's own initialisation
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("lzcnt") && __builtin_cpu_supports("pclmul");
}();
bool g_wideScan = kCanScanWide;
#endif

// Bytes that end a run of plain bytes in a single-byte file: the quote, CR
// and LF.
struct ByteClasses {
  bool special[256] = {};
  constexpr ByteClasses() {
    special[kQuote] = special['\r'] = special['\n'] = true;
  }
};
constexpr ByteClasses kBytes;

// Bytes that end a run outside quotes when fields are noted: the quote, CR,
// LF, control bytes (TAB too) and the separator; in UTF-8 text also the
// bytes of 128 and above, which begin (or break) a character of more bytes.
enum : uint8_t { kPlainByte = 0, kQuoteByte, kEndByte, kControlByte, kSeparatorByte, kWideByte };
struct FieldByteClasses {
  uint8_t kind[256] = {};
  explicit FieldByteClasses(int32_t separator, bool utf8 = false) {
    for (int b = 0; b < 32; ++b) kind[b] = kControlByte;
    kind['\r'] = kind['\n'] = kEndByte;
    kind['"'] = kQuoteByte;
    kind[separator] = kSeparatorByte;
    if (utf8)
      for (int b = 0x80; b < 256; ++b) kind[b] = kWideByte;
  }
};

// The quotes and CRs among n bytes (a loop the compiler turns into wide
// steps).
void CountQuotesAndCrs(const uint8_t* p, size_t n, uint32_t* quotes, uint32_t* crs) {
  uint32_t q = 0, c = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Each lane counts its matches (a match compares as -1) for at most 255
  // blocks; the lanes are then summed.
  const __m128i quote = _mm_set1_epi8(char(kQuote));
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i qs = zero, cs = zero;
    for (int32_t blocks = 0; blocks < 255 && i + 16 <= n; ++blocks, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      qs = _mm_sub_epi8(qs, _mm_cmpeq_epi8(v, quote));
      cs = _mm_sub_epi8(cs, _mm_cmpeq_epi8(v, cr));
    }
    const __m128i qsum = _mm_sad_epu8(qs, zero), csum = _mm_sad_epu8(cs, zero);
    q += uint32_t(_mm_cvtsi128_si32(qsum)) + uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(qsum, qsum)));
    c += uint32_t(_mm_cvtsi128_si32(csum)) + uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(csum, csum)));
  }
#endif
  for (; i < n; ++i) {
    q += p[i] == kQuote ? 1u : 0u;
    c += p[i] == '\r' ? 1u : 0u;
  }
  *quotes = q;
  *crs = c;
}

// Bit j of the answer: an odd number of quotes among bits 0..j of a 64-byte
// window's quote bits, counting the quote state carried in from before it.
inline uint64_t InsideQuotes(uint64_t quoteBits, bool quoted) {
  uint64_t inside = quoteBits;
  inside ^= inside << 1;
  inside ^= inside << 2;
  inside ^= inside << 4;
  inside ^= inside << 8;
  inside ^= inside << 16;
  inside ^= inside << 32;
  return inside ^ (uint64_t{0} - uint64_t{quoted});  // without a branch on the state
}

// Counts the records of single-byte or UTF-8 text (whose quote, CR and LF
// are their bytes) over its bytes given in pieces, in order: record ends
// outside quotes, plus one when characters follow the last.
struct RecordCounter {
  int64_t records = 0;
  bool quoted = false, pending = false;
  bool afterCr = false;  // the last byte was a CR that ended a record
  // Take: whether the bytes it was given held one of 128 or above.
  bool high = false;

  // One quote, CR or LF (or any byte, in the byte loop): an LF right after
  // a CR belongs to it; outside quotes CR and LF end a record.
  void TakeByte(uint8_t b) {
    if (afterCr) {
      afterCr = false;
      if (b == '\n') return;
    }
    if (b == kQuote) quoted = !quoted;
    if (quoted || (b != '\n' && b != '\r')) {
      pending = true;
      return;
    }
    ++records;
    pending = false;
    afterCr = b == '\r';
  }

#if defined(KV_HAVE_WIDE_SCAN)
  [[gnu::target(KV_WIDE_TARGET)]] const uint8_t* TakeWideBlocks(const uint8_t* p, const uint8_t* e);
#endif

  void Take(const uint8_t* from, const uint8_t* const e) {
    const uint8_t* p = from;
    high = false;
#if defined(KV_HAVE_WIDE_SCAN)
    if (g_wideScan) p = TakeWideBlocks(p, e);
    else
#endif
#if defined(__SSE2__)
    // Sixty-four bytes at a time, without a branch per byte: the quotes'
    // running parity (carried from the block before) says which CRs and
    // LFs lie outside quotes; each of those ends a record, except an LF
    // right after a CR that ended one. The state after the block is that
    // of its last byte. The bytes after the last whole block go through
    // the byte loop below.
    {
      const __m128i quote = _mm_set1_epi8(char(kQuote));
      const __m128i cr = _mm_set1_epi8('\r');
      const __m128i lf = _mm_set1_epi8('\n');
      __m128i any = _mm_setzero_si128();  // the bits of every byte, for `high`
      // The state in locals, as in TakeWideBlocks.
      int64_t records = this->records;
      bool quoted = this->quoted, afterCr = this->afterCr, pending = this->pending;
      for (; e - p >= 64; p += 64) {
        uint64_t q = 0, c = 0, l = 0;
        for (int k = 0; k < 4; ++k) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
          any = _mm_or_si128(any, v);
          q |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))) & 0xFFFF) << (16 * k);
          c |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))) & 0xFFFF) << (16 * k);
          l |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))) & 0xFFFF) << (16 * k);
        }
        const uint64_t inside = InsideQuotes(q, quoted);
        const uint64_t crEnds = c & ~inside;
        const uint64_t lfOut = l & ~inside;
        const uint64_t joined = lfOut & ((crEnds << 1) | (afterCr ? 1u : 0u));
        const uint64_t ends = crEnds | (lfOut & ~joined);
        // Few records end within 64 bytes: cleared bit by bit, which costs
        // less than a bit count without the processor's own instruction.
        for (uint64_t left = ends; left; left &= left - 1) ++records;
        quoted = (inside >> 63) & 1;
        afterCr = (crEnds >> 63) & 1;
        pending = !(((ends | joined) >> 63) & 1);
      }
      this->records = records;
      this->quoted = quoted;
      this->afterCr = afterCr;
      this->pending = pending;
      high = _mm_movemask_epi8(any) != 0;
    }
#endif
    for (const uint8_t* q = p; q < e && !high; ++q) high = *q >= 0x80;
    const uint8_t* slowUntil = p;
    for (; p < e; ++p) {
      // A line up to its LF with no CR but perhaps one just before the LF
      // is taken whole: its quotes decide whether the LF (or the CR LF)
      // ends a record, as they would byte by byte.
      if (!afterCr && p >= slowUntil) {
        const auto* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', size_t(e - p)));
        slowUntil = lf ? lf + 1 : e;
        if (lf) {
          uint32_t quotes = 0, crs = 0;
          CountQuotesAndCrs(p, size_t(lf - p), &quotes, &crs);
          if (crs == 0 || (crs == 1 && lf > p && lf[-1] == '\r')) {
            if (quotes & 1) quoted = !quoted;
            if (quoted) {
              pending = true;
            } else {
              ++records;
              pending = false;
            }
            p = lf;
            continue;
          }
        }
      }
      // Plain bytes change nothing but that a record has begun.
      if (!kBytes.special[*p]) {
        while (p < e && !kBytes.special[*p]) ++p;
        afterCr = false;
        pending = true;
        if (p == e) break;
      }
      TakeByte(*p);
    }
  }

  // The count: the records ended, and one more when characters follow the
  // last end; at most INT32_MAX - 1.
  int32_t Records() const {
    const int64_t n = records + (pending ? 1 : 0);
    return static_cast<int32_t>(n < INT32_MAX - 1 ? n : INT32_MAX - 1);
  }
};

#if defined(KV_HAVE_WIDE_SCAN)
// Take's sixty-four-byte blocks in two steps of thirty-two bytes each; the
// bytes after the last whole block are left to Take.
const uint8_t* RecordCounter::TakeWideBlocks(const uint8_t* p, const uint8_t* e) {
  // The state in locals: the bytes read could be the members' own, as far
  // as the compiler knows, which would put it back in memory every block.
  int64_t records = this->records;
  bool quoted = this->quoted, afterCr = this->afterCr, pending = this->pending;
  const __m256i quote = _mm256_set1_epi8(char(kQuote));
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  __m256i any = _mm256_setzero_si256();
  for (; e - p >= 64; p += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    any = _mm256_or_si256(any, _mm256_or_si256(a, b));
    // (No lambda here: it would not take this function's target.)
    const uint64_t q = uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, quote)))) |
                       uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, quote)))) << 32;
    const uint64_t c = uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, cr)))) |
                       uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, cr)))) << 32;
    const uint64_t l = uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lf)))) |
                       uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lf)))) << 32;
    // InsideQuotes by one carry-less multiplication with all ones.
    const uint64_t prefix = uint64_t(_mm_cvtsi128_si64(
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(int64_t(q)), _mm_set1_epi8(char(0xFF)), 0)));
    // The state carried in flips every bit, without a branch: quotes that
    // cross blocks are too irregular to be foreseen.
    const uint64_t inside = prefix ^ (uint64_t{0} - uint64_t{quoted});
    const uint64_t crEnds = c & ~inside;
    const uint64_t lfOut = l & ~inside;
    const uint64_t joined = lfOut & ((crEnds << 1) | (afterCr ? 1u : 0u));
    const uint64_t ends = crEnds | (lfOut & ~joined);
    records += __builtin_popcountll(ends);
    quoted = (inside >> 63) & 1;
    afterCr = (crEnds >> 63) & 1;
    pending = !(((ends | joined) >> 63) & 1);
  }
  high = _mm256_movemask_epi8(any) != 0;
  this->records = records;
  this->quoted = quoted;
  this->afterCr = afterCr;
  this->pending = pending;
  return p;
}
#endif

// Whether bytes given in pieces, in order, are UTF-8: each piece is
// checked up to the first byte of the last character it holds, which may
// be cut; that character waits for the next piece, or is checked at the
// end of all of them.
struct Utf8Check {
  size_t done = 0;  // bytes checked
  bool valid = true;
  // Checks the bytes up to `upto` (all of them when `last`).
  void Upto(const uint8_t* bytes, size_t upto, bool last) {
    size_t cut = upto;
    if (!last) {
      // A character takes at most four bytes: the walk back to the first
      // byte of the last one stops within them, however long the run of
      // bytes above 127 before it (text with no ASCII at all is read in
      // one pass, not once per piece). Continuation bytes left over past
      // that reach stay with the rest and fail its check.
      while (cut > done && upto - cut < 4 && (bytes[cut - 1] & 0xC0) == 0x80) --cut;
      if (cut > done && bytes[cut - 1] >= 0xC0) --cut;
    }
    if (valid && cut > done)
      valid = kvos::IsUtf8(std::string_view(reinterpret_cast<const char*>(bytes) + done, cut - done));
    if (cut > done) done = cut;
  }
  // The bytes from `from` up to `upto` are all below 128: when every byte
  // before them is checked they need no look, else they are checked with
  // the character cut before them.
  void AsciiUpto(const uint8_t* bytes, size_t from, size_t upto, bool last) {
    if (done == from)
      done = upto;
    else
      Upto(bytes, upto, last);
  }
};

// UTF-8 text: a file with its byte-order mark, or one without a mark read
// while the ANSI code page is UTF-8 (kept beside the stream encodings).
constexpr int32_t kEncodingUtf8 = 3;

// The character of UTF-8 text whose first byte, 128 or above, is at p
// (bytes up to e): its code point in *cp and the bytes it takes; 0 for a
// byte that begins no character, and for a sequence that is cut by e, too
// long, or names no character.
inline uint32_t DecodeUtf8(const uint8_t* p, const uint8_t* e, uint32_t* cp) {
  const uint8_t b = p[0];
  uint32_t n, c, least;
  if ((b & 0xE0) == 0xC0) {
    n = 1, c = b & 0x1Fu, least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 2, c = b & 0x0Fu, least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 3, c = b & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (e - p < int64_t{n} + 1) return 0;  // cut by the end
  for (uint32_t k = 1; k <= n; ++k) {
    const uint8_t x = p[k];
    if ((x & 0xC0) != 0x80) return 0;
    c = (c << 6) | (x & 0x3Fu);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *cp = c;
  return n + 1;
}

// The file's characters, decoded from its encoding: UTF-8 or UTF-16 (in
// either order) by its byte-order mark, else the ANSI code page (UTF-8
// when that is the page). A zero byte makes no file UTF-16: it is a
// control character of the text like any other. The bytes are read in large blocks; rewinding goes
// back to the first character after any mark.
struct CharReader {
  GXFILE file = nullptr;
  int32_t encoding = GX_ENCODING_ANSI;
  int64_t dataStart = 0;
  uint8_t* buffer = nullptr;  // kBufferBytes, or the whole file's bytes
  uint32_t next = 0, end = 0;
  bool atEnd = false;
  uint32_t wholeBytes = 0;  // bytes after any mark, when `whole`
  bool whole = false;       // the buffer holds every byte after the mark
  bool doubleByte = false;  // the code page has lead bytes
  int32_t pendingLow = 0;   // the low surrogate of a character read (UTF-8, GB18030)
  uint8_t* sniffed = nullptr;  // the whole file, when LooksUtf8 read it all
  int64_t sniffedBytes = 0;
  bool judgedUtf8 = false;  // UTF-8 without a mark, judged so from its bytes
  RecordCounter counter;    // the records of a file held whole, when `counted`
  bool counted = false;
  GXCHAR notUtf8[256];      // judged UTF-8: what a byte that is not UTF-8 reads as
  GXCHAR single[256];       // the ANSI code page's single bytes
  bool lead[256];

  bool Open(GXCSTR path) {
    file = gxOpen(path, "rb");
    if (!file) return false;
    // Bytes are read into these buffers before they are looked at: they are
    // not cleared first (a cleared 32 MB buffer costs as much as its read).
    buffer = static_cast<uint8_t*>(std::malloc(kBufferBytes));
    if (!buffer) return false;
    uint8_t head[512];
    const int32_t n = gxRead(head, 1, sizeof head, file);
    if (n < 0) return false;
    encoding = GX_ENCODING_ANSI;
    dataStart = 0;
    if (n >= 4 && ((head[0] == 0xFF && head[1] == 0xFE && head[2] == 0 && head[3] == 0) ||
                   (head[0] == 0 && head[1] == 0 && head[2] == 0xFE && head[3] == 0xFF)))
      return false;  // UTF-32
    if (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
      encoding = kEncodingUtf8;
      dataStart = 3;
    } else if (n >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
      encoding = GX_ENCODING_UTF16LE;
      dataStart = 2;
    } else if (n >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
      encoding = GX_ENCODING_UTF16BE;
      dataStart = 2;
    } else if (kvos::AnsiCodePage() == 65001 && LooksUtf8()) {
      encoding = kEncodingUtf8;
      // Only the first block of a large file was looked at: a byte further
      // on that is not UTF-8 is read as the code page reads such text
      // (Windows-1252), as in a file found not to be UTF-8.
      judgedUtf8 = true;
      for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::u16string w = kvos::FromAnsi(std::string_view(&c, 1));
        notUtf8[b] = w.size() == 1 ? w[0] : 0xFFFD;
      }
    }
    // Without a mark under the UTF-8 page, a file that is not UTF-8 was
    // written on a system of another page: the code page's reading of
    // such text (Windows-1252) takes its bytes one by one.
    if (encoding == kEncodingUtf8) {
      // Bytes below 128 are their characters; the others are decoded.
      for (int b = 0; b < 256; ++b) single[b] = b < 0x80 ? GXCHAR(b) : GXCHAR(0xFFFD);
    } else if (encoding == GX_ENCODING_ANSI) {
      for (int b = 0; b < 256; ++b) {
        lead[b] = kvos::IsAnsiLeadByte(static_cast<unsigned char>(b));
        doubleByte = doubleByte || lead[b];
        const char c = static_cast<char>(b);
        const std::u16string w = kvos::FromAnsi(std::string_view(&c, 1));
        single[b] = w.size() == 1 ? w[0] : 0xFFFD;
      }
    }
    if (!Rewind()) return false;
    KeepWholeFile();
    return true;
  }

  // Reads up to n bytes from the file's position into bytes, a buffer's
  // worth at a time, each piece fed to the counter (when there is one) as it
  // arrives; the bytes read.
  int64_t ReadCounting(uint8_t* bytes, int64_t n, RecordCounter* counting, Utf8Check* check = nullptr) {
    int64_t got = 0;
    while (got < n) {
      const int64_t piece = n - got < kBufferBytes ? n - got : kBufferBytes;
      const int32_t r = gxRead(bytes + got, 1, uint32_t(piece), file);
      if (r <= 0) break;
      if (counting) counting->Take(bytes + got, bytes + got + r);
      got += r;
      if (check && counting && !counting->high)
        check->AsciiUpto(bytes, size_t(got - r), size_t(got), false);
      else if (check)
        check->Upto(bytes, size_t(got), false);
    }
    return got;
  }

  // Whether the file's bytes are UTF-8: all of them for a file of at most
  // kWholeFileBytes, else its first block up to its last ASCII byte (where
  // no character is cut). Leaves the file at its start.
  bool LooksUtf8() {
    if (gxSeek(file, 0, 2) != 0) return false;
    const int64_t size = gxTell64(file);
    if (gxSeek(file, 0, 0) != 0 || size <= 0) return true;
    const size_t want = size_t(size <= kWholeFileBytes ? size : kBufferBytes);
    auto* bytes = static_cast<char*>(std::malloc(want + kWholeSlack));
    if (!bytes) return false;
    RecordCounter counting;
    Utf8Check check;  // each piece checked as it arrives, while at hand
    const size_t got =
        size_t(ReadCounting(reinterpret_cast<uint8_t*>(bytes), int64_t(want), &counting, &check));
    check.Upto(reinterpret_cast<uint8_t*>(bytes), got, int64_t(got) == size);
    const bool utf8 = check.valid;
    if (utf8 && int64_t(got) == size) {  // kept: KeepWholeFile need not read it again
      std::memset(bytes + got, 0, kWholeSlack);
      sniffed = reinterpret_cast<uint8_t*>(bytes);
      sniffedBytes = size;
      counter = counting;  // the text is UTF-8: its records are counted
      counted = true;
    } else {
      std::free(bytes);
    }
    gxSeek(file, 0, 0);
    return utf8;
  }

  // Reads the file into a buffer of its own size when it is small enough
  // and memory allows; otherwise the file is read in blocks as it is used.
  void KeepWholeFile() {
    if (sniffed) {  // no mark: the bytes after it are all the file's
      std::free(buffer);
      buffer = sniffed;
      sniffed = nullptr;
      wholeBytes = uint32_t(sniffedBytes);
      whole = true;
      Rewind();
      return;
    }
    if (gxSeek(file, 0, 2) != 0) {
      Rewind();
      return;
    }
    const int64_t size = gxTell64(file) - dataStart;
    if (!Rewind() || size <= 0 || size > kWholeFileBytes) return;
    auto* bytes = static_cast<uint8_t*>(std::malloc(size_t(size) + kWholeSlack));
    if (!bytes) return;
    // Single-byte and UTF-8 text is counted as it comes in, while its bytes
    // are still at hand.
    RecordCounter counting;
    const bool countable = (encoding == GX_ENCODING_ANSI && !doubleByte) || encoding == kEncodingUtf8;
    if (ReadCounting(bytes, size, countable ? &counting : nullptr) != size) {
      std::free(bytes);  // the file changed under us: read it in blocks
      Rewind();
      return;
    }
    counter = counting;
    counted = countable;
    std::memset(bytes + size, 0, kWholeSlack);
    std::free(buffer);
    buffer = bytes;
    wholeBytes = uint32_t(size);
    whole = true;
    Rewind();
  }

  void Close() {
    if (file) gxClose(file);
    std::free(sniffed);
    sniffed = nullptr;
    std::free(buffer);
    file = nullptr;
    buffer = nullptr;
  }

  bool Rewind() {
    pendingLow = 0;
    if (whole) {
      next = 0;
      end = wholeBytes;
      atEnd = true;  // nothing more to read
      return true;
    }
    next = end = 0;
    atEnd = false;
    return gxSeek(file, dataStart, 0) == 0;
  }

  bool Fill() {
    if (atEnd) return false;
    const uint32_t keep = end - next;
    if (keep) std::memmove(buffer, buffer + next, keep);
    next = 0;
    end = keep;
    const int32_t n = gxRead(buffer + end, 1, kBufferBytes - end, file);
    if (n <= 0) {
      atEnd = true;
      return false;
    }
    end += uint32_t(n);
    return true;
  }

  // Consumes the next character when it is a line feed (after a CR).
  void SkipLineFeed() {
    const uint32_t unit = encoding == GX_ENCODING_ANSI || encoding == kEncodingUtf8 ? 1 : 2;
    if (end - next < unit) Fill();
    if (end - next < unit) return;
    const uint8_t* p = buffer + next;
    const int32_t ch = unit == 1                         ? p[0]
                       : encoding == GX_ENCODING_UTF16BE ? (p[0] << 8) | p[1]
                                                         : p[0] | (p[1] << 8);
    if (ch == '\n') next += unit;
  }

  // The next character, or -1 at the end of the file (a lone byte at the
  // end of a UTF-16 file is dropped).
  int32_t Get() {
    if (encoding == GX_ENCODING_ANSI) {
      if (pendingLow) {
        const int32_t low = pendingLow;
        pendingLow = 0;
        return low;
      }
      if (next == end && !Fill()) return -1;
      const uint8_t b = buffer[next];
      if (!doubleByte || !lead[b]) {
        ++next;
        return single[b];
      }
      return GetMultiByte(b);
    }
    if (encoding == kEncodingUtf8) return GetUtf8();
    if (end - next < 2) {
      Fill();
      if (end - next < 2) return -1;
    }
    const uint8_t* p = buffer + next;
    next += 2;
    return encoding == GX_ENCODING_UTF16BE ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
  }

  // The character a lead byte of the code page begins: a pair, or GB18030's
  // four bytes (one character outside the BMP gives its two surrogates one
  // after the other). Bytes that make no character give the lead byte's
  // own reading, and the reading goes on after the lead byte.
  int32_t GetMultiByte(uint8_t b) {
    if (end - next < 4) Fill();  // keeps the bytes not read yet
    const std::string_view rest(reinterpret_cast<const char*>(buffer + next), end - next);
    const size_t n = kvos::AnsiCharBytes(rest);
    const std::u16string w = n > 1 ? kvos::FromAnsi(rest.substr(0, n)) : std::u16string();
    if (w.size() == 1 && w[0] != 0xFFFD) {
      next += uint32_t(n);
      return w[0];
    }
    if (w.size() == 2 && w[0] >= 0xD800 && w[0] <= 0xDBFF && w[1] >= 0xDC00 && w[1] <= 0xDFFF) {
      next += uint32_t(n);
      pendingLow = w[1];
      return w[0];
    }
    ++next;
    return single[b];
  }

  // A byte that begins no UTF-8 character: U+FFFD in a file marked as
  // UTF-8, the byte's Windows-1252 character in one judged so from its
  // first block. The reading goes on after the byte.
  int32_t Invalid(uint8_t b) {
    ++next;
    return judgedUtf8 ? notUtf8[b] : 0xFFFD;
  }

  // The next UTF-16 unit of UTF-8 text: a character past U+FFFF gives its
  // two surrogates one after the other; a byte that begins no character,
  // or a sequence that is cut, too long or names no character, gives
  // U+FFFD for its first byte and the reading goes on after that byte.
  int32_t GetUtf8() {
    if (pendingLow) {
      const int32_t low = pendingLow;
      pendingLow = 0;
      return low;
    }
    if (end - next < 4) Fill();
    if (next == end) return -1;
    const uint8_t b = buffer[next];
    if (b < 0x80) {
      ++next;
      return b;
    }
    uint32_t cp;
    const uint32_t used = DecodeUtf8(buffer + next, buffer + end, &cp);
    if (!used) return Invalid(b);
    next += used;
    if (cp < 0x10000) return int32_t(cp);
    cp -= 0x10000;
    pendingLow = int32_t(0xDC00 | (cp & 0x3FF));
    return int32_t(0xD800 | (cp >> 10));
  }
};

// A record read from the file: its text (NUL-terminated, the record end
// not stored), its length and whether a record end closed it.
struct Record {
  GXSTR text = nullptr;
  int32_t length = 0;
  int32_t capacity = 0;
  bool ended = false;
  bool overLimit = false;  // the read failed on MRG_TEXT_MAX_RECORD, not on memory
  int32_t Count() const { return length + (ended ? 1 : 0); }
};

using FieldSpan = MRGTEXTSPAN;  // see mergetext.h
struct FieldSpans {
  FieldSpan* spans = nullptr;  // capacity entries
  int32_t capacity = 0;
  int32_t count = 0;     // field starts noted
  int32_t fields = 0;    // fields of the record (a last start may begin none)
  bool complete = false;  // every field of the record was noted
  int32_t separator = -1;  // the byte of the separator
  FieldByteClasses kinds{0};
  bool asciiSame = false;  // the code page reads bytes below 128 as themselves
  bool utf8 = false;       // UTF-8 text: bytes of 128 and above are decoded
  // The bytes a record scan compares the file's with, thirty-two of each
  // (see SetSeparator).
  enum { kQuotes, kSeparators, kBelow32, kCrs, kLfs, kBlanks, kCompared };
  uint8_t compared[kCompared][32] = {};

  void SetSeparator(int32_t byte) {
    separator = byte;
    const uint8_t each[kCompared] = {uint8_t(kQuote), uint8_t(byte), 31, '\r', '\n', ' '};
    for (int which = 0; which < kCompared; ++which) std::memset(compared[which], each[which], 32);
  }
};

struct TEXTSRCSTR {
  GXSTR* values;           // field count entries into recordText, null when missing
  GXSTR recordText;        // owned
  GXSTR* names;            // field count entries into firstRecordText
  GXSTR firstRecordText;   // owned
  int32_t capacity;        // characters of the last record buffer
  int32_t separator;
  int32_t firstRecordNames;  // codes 64 and 65; kept, not read here
  GXSTR spareText;           // owned: the buffer the next record is read into
  int32_t spareCapacity;
  int32_t* lengths;          // field count entries: the current values' lengths
  FieldSpans noted;          // spans: field count entries (vmAlloc)
  CharReader reader;
  // A file held whole is read without widening it (ScanRecord): the
  // current record is then `narrow`, its bytes in the reader's buffer and
  // its fields in noted.spans (in bytes); values and lengths are made only
  // when a caller needs them (Materialize), a value taken by its ends alone
  // going from the bytes into the caller's buffer.
  bool lazy;
  bool narrow;
  uint32_t recordStart;   // narrow: the record's first byte in the buffer
  FieldSpans scanned;     // spans a record too long for one window is scanned into
  bool overLimit;         // the last failed read met MRG_TEXT_MAX_RECORD
  int32_t reportedUpTo;   // the last record refused for its length that was reported
};

TEXTSRCSTR* State(MERGESRCSTR* source) {
  return source ? static_cast<TEXTSRCSTR*>(source->driverState) : nullptr;
}

// Copies n bytes as the characters of the same numbers, noting the bits
// any byte has and the smallest byte (a loop the compiler turns into wide
// steps).
void Widen(GXCHAR* __restrict out, const uint8_t* __restrict in, int32_t n, uint8_t* any, uint8_t* least) {
  uint8_t a = 0, m = 0xFF;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    out[i] = b;
    a |= b;
    m = b < m ? b : m;
  }
  *any = a;
  *least = m;
}

// Grows a record buffer to hold n more characters and the terminator,
// by half (at least 64) as often as needed; false past MRG_TEXT_MAX_RECORD
// or when memory runs out.
bool ReserveRecord(Record* r, int32_t length, int32_t n) {
  const int64_t need = int64_t{length} + n + 1;
  if (need <= r->capacity) return true;
  int64_t grown = r->capacity;
  while (grown < need) {
    if (grown >= MRG_TEXT_MAX_RECORD) {
      r->overLimit = true;
      return false;
    }
    grown += grown / 2 > 64 ? grown / 2 : 64;
    if (grown > MRG_TEXT_MAX_RECORD) grown = MRG_TEXT_MAX_RECORD;
  }
  auto* bigger = static_cast<GXSTR>(vmRealloc(r->text, uint32_t(grown) * sizeof(GXCHAR), 0));
  if (!bigger) return false;
  r->text = bigger;
  r->capacity = static_cast<int32_t>(grown);
  return true;
}

// ReadRecord for a single-byte code page whose separator is a byte of its
// own: the same record, read run by run from the buffer, with its fields
// noted on the way (see FieldSpans).
bool ReadRecordNotingFields(CharReader& in, Record* r, FieldSpans* f) {
  const uint8_t* kind = f->kinds.kind;
  if (in.next == in.end && !in.Fill()) return false;
  if (!r->text || r->capacity < 64) {
    auto* text = static_cast<GXSTR>(vmRealloc(r->text, 64 * sizeof(GXCHAR), 0));
    if (!text) return false;
    r->text = text;
    r->capacity = 64;
  }
  int32_t length = 0;
  bool quoted = false, ended = false;
  FieldSpan* span = nullptr;
  // Opens the next field at `start` in the record.
  auto begin = [&](int32_t start) {
    if (f->count < f->capacity) {
      span = &f->spans[f->count++];
      *span = FieldSpan{start, 0, 0, 0, 0, 0};
    } else {
      span = nullptr;
    }
  };
  begin(0);
  bool noted = true;  // false once a field could not be noted
  while (!ended && (in.next < in.end || in.Fill())) {
    const uint8_t* p = in.buffer + in.next;
    const uint8_t* const e = in.buffer + in.end;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each block is widened into the record as it
    // lies (through the code page's table when it holds bytes of 128 and
    // above), then the bytes in it that matter (quotes, control bytes, CR
    // and LF among them, and separators) are taken in order. A record end
    // keeps the block's characters before it. The bytes after the last
    // whole block of the buffer, and blocks that find no room, go through
    // the byte loop below.
    {
      const __m128i zero = _mm_setzero_si128();
      const __m128i quote = _mm_set1_epi8(char(kQuote));
      const __m128i separator = _mm_set1_epi8(char(f->separator));
      const __m128i below32 = _mm_set1_epi8(31);
      while (e - p >= 16) {
        if (int64_t{length} + 17 > r->capacity && !ReserveRecord(r, length, 16)) break;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (f->utf8 && _mm_movemask_epi8(v)) break;  // a character of more bytes: the byte loop
        GXCHAR* out = r->text + length;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
        if (!f->asciiSame || _mm_movemask_epi8(v))
          for (int32_t i = 0; i < 16; ++i) out[i] = in.single[p[i]];
        const uint32_t controls = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, below32), v)));
        const uint32_t quotes = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
        const uint32_t separators = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, separator)));
        for (uint32_t stops = controls | quotes | separators; stops; stops &= stops - 1) {
          const int32_t j = __builtin_ctz(stops);
          const uint32_t bit = 1u << j;
          if (bit & quotes) {
            quoted = !quoted;
            if (span) ++span->quotes;
          } else if (quoted) {
            if ((bit & controls) && span) span->control = 1;
          } else if (bit & separators) {
            if (!span) noted = false;
            begin(length + j + 1);
          } else if (p[j] == '\r' || p[j] == '\n') {  // the record ends
            ended = true;
            length += j;
            in.next = uint32_t(p + j + 1 - in.buffer);
            if (p[j] == '\r') in.SkipLineFeed();
            break;
          } else if (span) {
            span->control = 1;
          }
        }
        if (ended) break;
        length += 16;
        p += 16;
      }
    }
    if (ended) break;
#endif
    bool resume = false;  // a UTF-8 character was taken: back to the wide steps
    while (p < e) {
      const uint8_t* run = p;
      if (quoted && f->utf8) {
        while (p < e && *p != kQuote && *p < 0x80) ++p;
      } else if (quoted) {
        const void* q = std::memchr(p, kQuote, size_t(e - p));
        p = q ? static_cast<const uint8_t*>(q) : e;
      } else {
        while (p < e && kind[*p] == kPlainByte) ++p;
      }
      if (p > run) {
        const int32_t n = int32_t(p - run);
        if (int64_t{length} + n + 1 > r->capacity && !ReserveRecord(r, length, n)) return false;
        GXCHAR* out = r->text + length;
        uint8_t any = 0, least = 0xFF;
        Widen(out, run, n, &any, &least);
        // Bytes of 128 and above go through the code page's table.
        if ((any & 0x80) || !f->asciiSame)
          for (int32_t i = 0; i < n; ++i) out[i] = in.single[run[i]];
        if (least < 32 && span) span->control = 1;
        length += n;
      }
      if (p == e) break;
      if (f->utf8 && *p >= 0x80) {
        // The character (or U+FFFD for a byte that begins none) is decoded
        // by the reader, which may refill its buffer; none of its bytes is
        // a quote, separator, record end or control byte.
        in.next = uint32_t(p - in.buffer);
        if (length + 3 > r->capacity && !ReserveRecord(r, length, 2)) return false;
        r->text[length++] = GXCHAR(in.GetUtf8());
        if (in.pendingLow) r->text[length++] = GXCHAR(in.GetUtf8());
        resume = true;
        break;
      }
      const uint8_t b = *p++;
      const uint8_t k = kind[b];
      if (k == kEndByte) {  // CR or LF outside quotes: the record ends
        ended = true;
        in.next = uint32_t(p - in.buffer);
        if (b == '\r') in.SkipLineFeed();
        break;
      }
      if (length + 2 > r->capacity && !ReserveRecord(r, length, 1)) return false;
      r->text[length++] = in.single[b];
      if (k == kQuoteByte) {
        quoted = !quoted;
        if (span) ++span->quotes;
      } else if (k == kSeparatorByte) {
        if (!span) noted = false;
        begin(length);
      } else if (span) {
        span->control = 1;
      }
    }
    if (!ended && !resume) in.next = in.end;
  }
  r->text[length] = 0;
  r->length = length;
  r->ended = ended;
  // A separator at the very end of a record the file ends without a record
  // end is followed by no field.
  f->fields = f->count;
  if (!ended && f->count > 1 && f->spans[f->count - 1].start == length && span == &f->spans[f->count - 1]) --f->fields;
  f->complete = noted && span != nullptr;
  return true;
}

// ---- records read without widening ----

// A record of more bytes than this is read the general way, which refuses
// one past MRG_TEXT_MAX_RECORD characters.
constexpr int32_t kNarrowRecordLimit = MRG_TEXT_MAX_RECORD - 64;

// Reads the next record into r's buffer (the caller's, null for a new one;
// it may grow and stays the caller's even when the read fails). False at
// the end of the file (no character left), and when the record outgrows
// memory or MRG_TEXT_MAX_RECORD.
bool ReadRecord(CharReader& in, Record* r, FieldSpans* fields = nullptr) {
  const bool bytes = in.encoding == GX_ENCODING_ANSI && !in.doubleByte;
  if (fields) {
    fields->count = fields->fields = 0;
    fields->complete = false;
  }
  if ((bytes || (fields && fields->utf8 && in.encoding == kEncodingUtf8)) && fields && fields->separator >= 0)
    return ReadRecordNotingFields(in, r, fields);
  int32_t ch = 0;
  if (bytes) {
    if (in.next == in.end && !in.Fill()) return false;
  } else if ((ch = in.Get()) < 0) {
    return false;
  }
  if (!r->text || r->capacity < 64) {
    auto* text = static_cast<GXSTR>(vmRealloc(r->text, 64 * sizeof(GXCHAR), 0));
    if (!text) return false;
    r->text = text;
    r->capacity = 64;
  }
  GXSTR text = r->text;
  int32_t capacity = r->capacity;
  int32_t length = 0;
  bool quoted = false, ended = false;
  // Room for at least one more character and the terminator.
  auto room = [&]() -> bool {
    if (length + 1 < capacity) return true;
    // Grows by half (at least 64), so that one long record costs linear
    // time; a record past the limit fails the read.
    if (capacity >= MRG_TEXT_MAX_RECORD) {
      r->overLimit = true;
      return false;
    }
    int32_t grown = capacity + (capacity / 2 > 64 ? capacity / 2 : 64);
    if (grown > MRG_TEXT_MAX_RECORD) grown = MRG_TEXT_MAX_RECORD;
    auto* bigger = static_cast<GXSTR>(vmRealloc(text, uint32_t(grown) * sizeof(GXCHAR), 0));
    if (!bigger) return false;
    r->text = text = bigger;
    r->capacity = capacity = grown;
    return true;
  };
  // Room for n more characters and the terminator, grown as room() grows
  // it, in one step.
  auto reserve = [&](int32_t n) -> bool {
    const int64_t need = int64_t{length} + n + 1;
    if (need <= capacity) return true;
    int64_t grown = capacity;
    while (grown < need) {
      if (grown >= MRG_TEXT_MAX_RECORD) {
        r->overLimit = true;
        return false;
      }
      grown += grown / 2 > 64 ? grown / 2 : 64;
      if (grown > MRG_TEXT_MAX_RECORD) grown = MRG_TEXT_MAX_RECORD;
    }
    auto* bigger = static_cast<GXSTR>(vmRealloc(text, uint32_t(grown) * sizeof(GXCHAR), 0));
    if (!bigger) return false;
    r->text = text = bigger;
    r->capacity = capacity = static_cast<int32_t>(grown);
    return true;
  };
  if (bytes) {
    // A single-byte code page: the bytes are taken from the buffer as they
    // lie, each turned into its character by the page's table. Runs of
    // plain bytes (inside quotes all but the quote; outside also not CR or
    // LF) are found first and copied in one go.
    while (!ended && (in.next < in.end || in.Fill())) {
      const uint8_t* p = in.buffer + in.next;
      const uint8_t* const e = in.buffer + in.end;
      while (p < e) {
        const uint8_t* run = p;
        if (quoted) {
          const void* q = std::memchr(p, kQuote, size_t(e - p));
          p = q ? static_cast<const uint8_t*>(q) : e;
        } else {
          while (p < e && !kBytes.special[*p]) ++p;
        }
        if (p > run) {
          const int32_t n = int32_t(p - run);
          if (!reserve(n)) return false;
          GXCHAR* out = text + length;
          for (int32_t i = 0; i < n; ++i) out[i] = in.single[run[i]];
          length += n;
        }
        if (p == e) break;
        const uint8_t b = *p++;
        if (b != kQuote) {  // CR or LF outside quotes: the record ends
          ended = true;
          in.next = uint32_t(p - in.buffer);
          if (b == '\r') in.SkipLineFeed();
          break;
        }
        quoted = !quoted;
        if (!room()) return false;
        text[length++] = in.single[b];
      }
      if (!ended) in.next = in.end;
    }
    ch = -1;
  }
  for (; ch >= 0; ch = in.Get()) {
    if (ch == kQuote) quoted = !quoted;
    if (!quoted && (ch == '\n' || ch == '\r')) {
      ended = true;
      if (ch == '\r') in.SkipLineFeed();
      break;
    }
    if (!room()) return false;
    text[length++] = static_cast<GXCHAR>(ch);
  }
  text[length] = 0;
  r->length = length;
  r->ended = ended;
  return true;
}

// Cuts the field that starts at pos in place: quotes removed (a doubled
// quote inside quotes gives one), control characters other than TAB (and
// CR and LF inside quotes) dropped, blanks outside quotes trimmed at both ends. The value is
// terminated where the field began; the result is the characters consumed,
// the stop character (separator or end of the text) included.
int32_t ParseField(GXSTR text, int32_t length, int32_t pos, int32_t separator, GXSTR* value) {
  // The usual fields need no unit moved: a plain field (no quote, no
  // control character other than TAB), or one quoted whole (nothing but
  // blanks before its opening quote, the separator or the end right after
  // its closing quote, and no quote or control character inside). Each is
  // cut where it lies; anything else takes the general walk below, which
  // gives the same value for these.
  {
    auto blank = [](GXCHAR c) { return c == ' ' || c == '\t'; };
    auto control = [](GXCHAR c) { return c < 32 && c != '\t'; };
    int32_t k = pos;
    while (k < length && text[k] != separator && blank(text[k])) ++k;
    if (k < length && text[k] == kQuote) {
      int32_t q = k + 1;
      while (q < length && text[q] != kQuote && !control(text[q])) ++q;
      if (q < length && text[q] == kQuote && (q + 1 >= length || text[q + 1] == separator)) {
        text[q] = 0;
        *value = text + k + 1;
        return q + 2 - pos;
      }
    } else {
      int32_t q = k, last = k;
      bool plain = true;
      for (; q < length; ++q) {
        const GXCHAR c = text[q];
        if (c == separator) break;
        if (c == kQuote || control(c)) {
          plain = false;
          break;
        }
        if (!blank(c)) last = q + 1;
      }
      if (plain) {
        text[last] = 0;
        *value = text + k;
        return q + 1 - pos;
      }
    }
  }
  int32_t in = pos, out = pos, endMark = pos;
  bool quoted = false, seen = false;
  for (;;) {
    // A run of ordinary characters (no blank, control character, quote or
    // separator) is moved down as it is, in one step.
    int32_t k = in;
    while (k < length) {
      const GXCHAR c = text[k];
      if (c <= ' ' || c == kQuote || c == separator) break;
      ++k;
    }
    if (k > in) {
      if (out != in) std::memmove(text + out, text + in, size_t(k - in) * sizeof(GXCHAR));
      out += k - in;
      in = k;
      endMark = out;
      seen = true;
    }
    if (in >= length) {
      ++in;  // the end of the text counts as the stop character
      break;
    }
    const GXCHAR c = text[in++];
    if (c == separator && !quoted) break;
    if (c == kQuote) {
      if (quoted && in < length && text[in] == kQuote) {
        text[out++] = c;
        ++in;
        endMark = out;
        seen = true;
      } else {
        quoted = !quoted;
      }
      continue;
    }
    // Control characters are dropped, but for TAB and the line breaks of a
    // quoted value (CR and LF), which the value keeps as its lines.
    if (c < 32 && c != '\t' && !(quoted && (c == '\r' || c == '\n'))) continue;
    const bool blank = c == ' ' || c == '\t';
    if (blank && !quoted && !seen) continue;
    text[out++] = c;
    seen = true;
    if (!(blank && !quoted)) endMark = out;
  }
  text[endMark] = 0;
  *value = text + pos;
  return in - pos;
}

// Cuts a record into at most count values (null for the fields it lacks);
// the number of fields it holds.
int32_t CutFields(Record& r, int32_t separator, GXSTR* values, int32_t count, const FieldSpans* noted = nullptr,
                  int32_t* lengths = nullptr) {
  if (noted && noted->complete && values && noted->fields <= count) {
    // The fields were noted while the record was read: a field without
    // control characters and with no quotes, or quoted whole, is cut by
    // its ends alone; any other goes through ParseField.
    for (int32_t f = 0; f < noted->fields; ++f) {
      const FieldSpan& sp = noted->spans[f];
      const int32_t end = f + 1 < noted->count ? noted->spans[f + 1].start - 1 : r.length;
      int32_t k = sp.start;
      if (!sp.control) {
        while (k < end && r.text[k] == ' ') ++k;
        if (sp.quotes == 0) {
          int32_t last = end;
          while (last > k && r.text[last - 1] == ' ') --last;
          r.text[last] = 0;
          values[f] = r.text + k;
          if (lengths) lengths[f] = last - k;
          continue;
        }
        if (sp.quotes == 2 && k < end - 1 && r.text[k] == kQuote && r.text[end - 1] == kQuote) {
          r.text[end - 1] = 0;
          values[f] = r.text + k + 1;
          if (lengths) lengths[f] = end - 1 - (k + 1);
          continue;
        }
      }
      GXSTR value;
      ParseField(r.text, r.length, sp.start, separator, &value);
      values[f] = value;
      if (lengths) lengths[f] = gxStrLen(value);
    }
    for (int32_t i = noted->fields; i < count; ++i) {
      values[i] = nullptr;
      if (lengths) lengths[i] = 0;
    }
    return noted->fields;
  }
  int32_t used = 0, fields = 0;
  while (used < r.Count()) {
    GXSTR value;
    used += ParseField(r.text, r.length, used, separator, &value);
    if (values && fields < count) {
      values[fields] = value;
      if (lengths) lengths[fields] = gxStrLen(value);
    }
    ++fields;
    if (fields >= 0x7FFF) break;  // more than a field count can hold
  }
  if (values)
    for (int32_t i = fields; i < count; ++i) {
      values[i] = nullptr;
      if (lengths) lengths[i] = 0;
    }
  return fields;
}

// Reads the next record and cuts it into the state's current values; the
// previous values stay when the read fails.
bool ReadFieldsWidened(MERGESRCSTR* source, TEXTSRCSTR* t) {
  Record r;
  r.text = t->spareText;  // read into the spare buffer, so a failed read keeps the values
  r.capacity = t->spareCapacity;
  const bool read = ReadRecord(t->reader, &r, t->noted.spans ? &t->noted : nullptr);
  t->spareText = r.text;
  t->spareCapacity = r.capacity;
  t->overLimit = r.overLimit;
  if (!read) return false;
  t->spareText = t->recordText;
  t->spareCapacity = t->recordText ? t->capacity : 0;
  t->recordText = r.text;
  t->capacity = r.capacity;
  CutFields(r, t->separator, t->values, source->fieldCount, t->noted.spans ? &t->noted : nullptr, t->lengths);
  t->narrow = false;
  source->plain = MRGPLAINRECORD{};
  return true;
}

// A narrow record read again the general way, so that its values and
// lengths are there; false (the record stays narrow) when that fails.
bool Materialize(MERGESRCSTR* source, TEXTSRCSTR* t) {
  if (!t->narrow) return true;
  CharReader& in = t->reader;
  const uint32_t after = in.next;
  in.next = t->recordStart;
  const bool read = ReadFieldsWidened(source, t);
  in.next = after;
  return read;
}

// The record scan, compiled twice: for every x86-64 processor (sixteen
// bytes a step), and for those with AVX2 (thirty-two bytes a step, with
// the bit instructions), chosen once by what the processor has.
namespace basicscan {
#include "data/mergescan.inc"
}  // namespace basicscan
#if defined(KV_HAVE_WIDE_SCAN)
#define KV_SCAN_WIDE 1
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt,lzcnt,pclmul")  // KV_WIDE_TARGET
namespace widescan {
#include "data/mergescan.inc"
}  // namespace widescan
#pragma GCC pop_options
#undef KV_SCAN_WIDE
#endif

// The next record, narrow when the file allows it (see TEXTSRCSTR).
bool ReadFields(MERGESRCSTR* source, TEXTSRCSTR* t) {
  if (!t->lazy) return ReadFieldsWidened(source, t);
#if defined(KV_HAVE_WIDE_SCAN)
  if (g_wideScan) return widescan::ReadFieldsNarrow(source, t);
#endif
  return basicscan::ReadFieldsNarrow(source, t);
}

bool SkipRecords(CharReader& in, int32_t n);

// Reads record n, where the stream stands, into the current values. A
// record longer than MRG_TEXT_MAX_RECORD characters is refused: the stream
// passes over it, its fields are all missing (it keeps its place, so that
// the records after it keep their numbers), *refused is set, and the user
// is told once which record it was and why. False at the end of the file
// and when memory runs out (the previous values then stay).
bool RefuseRecord(MERGESRCSTR* source, TEXTSRCSTR* t, int32_t n, bool* refused);
inline bool ReadOrRefuse(MERGESRCSTR* source, TEXTSRCSTR* t, int32_t n, bool* refused) {
  *refused = false;
  t->overLimit = false;
  if (ReadFields(source, t)) return true;
  return RefuseRecord(source, t, n, refused);
}

// ReadOrRefuse after a failed read of record n.
[[gnu::noinline]] bool RefuseRecord(MERGESRCSTR* source, TEXTSRCSTR* t, int32_t n, bool* refused) {
  if (!t->overLimit) return false;
  if (n > t->reportedUpTo) {
    t->reportedUpTo = n;
    // The record is named by its place in the file (its first line
    // counted, whether or not it names the fields) and by how it begins:
    // what was read of it is in the spare buffer.
    std::u16string start;
    for (int32_t i = 0; t->spareText && i < 24 && t->spareText[i]; ++i)
      start += t->spareText[i] < 32 ? u' ' : char16_t(t->spareText[i]);
    std::fprintf(stderr,
                 "%s: record %d of the merge source %s (counting its first line; it begins \"%s...\") is refused, "
                 "its fields left empty: it is longer than the %d characters a record may have\n",
                 program_invocation_short_name, n, kvos::ToUtf8(source->sourceText).c_str(),
                 kvos::ToUtf8(start).c_str(), MRG_TEXT_MAX_RECORD);
  }
  // The stream goes on after the record. A last record without a record
  // end runs to the end of the file: it is still visited (the count has
  // it), and nothing comes after it.
  if (!SkipRecords(t->reader, n)) {
    if (!SkipRecords(t->reader, n - 1)) return false;
    while (t->reader.Get() >= 0) {
    }
  }
  for (int32_t i = 0; i < source->fieldCount; ++i) {
    t->values[i] = nullptr;
    t->lengths[i] = 0;
  }
  t->narrow = false;
  source->plain = MRGPLAINRECORD{};
  *refused = true;
  return true;
}

// Where the value of field i of a narrow record lies when it is cut by its
// ends alone: *from up to *to in the reader's buffer. 1: such a value; 2:
// such a value whose doubled quotes stand for one each; 0: the record has
// no such field (no value); -1: the value takes the general walk.
inline int32_t NarrowValue(const TEXTSRCSTR* t, int32_t i, const uint8_t** from, const uint8_t** to) {
  if (i >= t->noted.fields) return 0;
  const FieldSpan& sp = t->noted.spans[i];
  if (sp.from < 0) return -1;
  const uint8_t* text = t->reader.buffer + t->recordStart;
  *from = text + sp.from;
  *to = text + sp.to;
  return sp.escaped ? 2 : 1;
}

// The characters of a narrow value with doubled quotes into out (at most
// limit of them), each pair read as one quote; with a null out they are
// only counted. -1 for UTF-8 text with a character of more bytes: such a
// value takes the general walk.
int32_t UnescapeValue(const TEXTSRCSTR* t, const uint8_t* from, const uint8_t* to, GXSTR out, int32_t limit) {
  const CharReader& in = t->reader;
  int32_t n = 0;
  for (const uint8_t* p = from; p < to && n < limit; ++p) {
    const uint8_t b = *p;
    if (b >= 0x80 && in.encoding == kEncodingUtf8) return -1;
    if (out) out[n] = in.single[b];
    ++n;
    if (b == kQuote) ++p;  // the second of the pair
  }
  return n;
}

// The characters of a narrow value's bytes into out, at most limit of
// them (a character past U+FFFF takes two); the count. With a null out
// they are only counted.
int32_t WidenValue(const TEXTSRCSTR* t, const uint8_t* from, const uint8_t* to, GXSTR out, int32_t limit) {
  const CharReader& in = t->reader;
  const int32_t bytes = int32_t(to - from);
  if (!out) {
    if (in.encoding != kEncodingUtf8) return bytes;  // a character a byte
  } else {
    // Bytes below 128 are their characters in every file read narrow.
    const int32_t m = bytes < limit ? bytes : limit;
    bool high = false, cr = false;
    mrgwiden::WidenBytes(from, uint32_t(m), out, &high, &cr);
    if (!high) return m;
    if (in.encoding != kEncodingUtf8) {
      for (int32_t k = 0; k < m; ++k) out[k] = in.single[from[k]];
      return m;
    }
  }
  // UTF-8 as the reader decodes it (GetUtf8): the value's ends lie next to
  // bytes below 128 or at the end of the file, so that no character is
  // read differently for being read alone.
  int32_t n = 0;
  for (const uint8_t* p = from; p < to && n < limit;) {
    uint32_t unit = *p;
    if (unit < 0x80) {
      ++p;
    } else {
      uint32_t cp = 0;
      const uint32_t used = DecodeUtf8(p, to, &cp);
      if (!used) {
        unit = in.judgedUtf8 ? in.notUtf8[*p] : 0xFFFD;
        ++p;
      } else if (cp < 0x10000) {
        unit = cp;
        p += used;
      } else {
        cp -= 0x10000;
        if (out) out[n] = GXCHAR(0xD800 | (cp >> 10));
        ++n;
        unit = 0xDC00 | (cp & 0x3FF);
        p += used;
        if (n >= limit) break;
      }
    }
    if (out) out[n] = GXCHAR(unit);
    ++n;
  }
  return n;
}

// Passes n record ends outside quotes from the start; false (and back at
// the start) when the file ends first.
bool SkipRecords(CharReader& in, int32_t n) {
  if (!in.Rewind()) return false;
  bool quoted = false;
  for (int32_t passed = 0; passed < n;) {
    const int32_t ch = in.Get();
    if (ch < 0) {
      in.Rewind();
      return false;
    }
    if (ch == kQuote) quoted = !quoted;
    if (quoted || (ch != '\n' && ch != '\r')) continue;
    ++passed;
    if (ch == '\r') in.SkipLineFeed();
  }
  return true;
}

// Goes to record n and reads it (see ReadOrRefuse).
bool GoRecord(MERGESRCSTR* source, TEXTSRCSTR* t, int32_t n, bool* refused) {
  *refused = false;
  if (n < 1 || !SkipRecords(t->reader, n - 1)) return false;
  return ReadOrRefuse(source, t, n, refused);
}
bool GoRecord(MERGESRCSTR* source, TEXTSRCSTR* t, int32_t n) {
  bool refused = false;
  return GoRecord(source, t, n, &refused);
}

// From the start, up to the separator or the end of the file: no control
// character other than TAB, CR and LF, no line over 4,096 characters, at
// most 4,096 line feeds.
bool Sniff(CharReader& in, int32_t separator) {
  if (!in.Rewind()) return false;
  int32_t line = 0, feeds = 0;
  bool ok = true;
  for (;;) {
    const int32_t ch = in.Get();
    if (ch < 0 || ch == separator) break;
    if (ch < 32 && ch != '\t' && ch != '\n' && ch != '\r') {
      ok = false;
      break;
    }
    if (ch == '\n') {
      line = 0;  // the line feed is the next line's first character
      if (++feeds > kSniffLineFeeds) {
        ok = false;
        break;
      }
    }
    if (++line > kSniffLineLimit) {
      ok = false;
      break;
    }
  }
  return in.Rewind() && ok;
}

// Record ends outside quotes, plus one when characters follow the last.
int32_t CountRecords(CharReader& in) {
  if (in.counted) {  // counted as the file was read whole
    in.Rewind();
    return in.counter.Records();
  }
  if (!in.Rewind()) return 0;
  if ((in.encoding == GX_ENCODING_ANSI && !in.doubleByte) || in.encoding == kEncodingUtf8) {
    // A single-byte code page keeps quote, CR and LF as their bytes, and so
    // does UTF-8 (no byte of a longer character is below 128): the bytes
    // are counted as they lie in the buffer.
    RecordCounter counter;
    while ((in.next < in.end || in.Fill()) && counter.records < INT32_MAX - 1) {
      counter.Take(in.buffer + in.next, in.buffer + in.end);
      in.next = in.end;
    }
    in.Rewind();
    return counter.Records();
  }
  int64_t records = 0;
  bool quoted = false, pending = false;
  for (int32_t ch = in.Get(); ch >= 0; ch = in.Get()) {
    if (ch == kQuote) quoted = !quoted;
    if (quoted || (ch != '\n' && ch != '\r')) {
      pending = true;
      continue;
    }
    ++records;
    pending = false;
    if (ch == '\r') in.SkipLineFeed();
    if (records >= INT32_MAX - 1) break;
  }
  if (pending) ++records;
  in.Rewind();
  return static_cast<int32_t>(records < INT32_MAX - 1 ? records : INT32_MAX - 1);
}

int32_t CountFields(CharReader& in, int32_t separator) {
  if (!in.Rewind()) return 0;
  Record r;
  int32_t fields = 0;
  if (ReadRecord(in, &r)) fields = CutFields(r, separator, nullptr, 0);
  vmFree(r.text);
  in.Rewind();
  return fields;
}

void FreeState(TEXTSRCSTR* t) {
  if (!t) return;
  t->reader.Close();
  vmFree(t->values);
  vmFree(t->recordText);
  vmFree(t->names);
  vmFree(t->firstRecordText);
  vmFree(t->spareText);
  vmFree(t->lengths);
  vmFree(t->noted.spans);
  vmFree(t->scanned.spans);
  t->~TEXTSRCSTR();
  vmFree(t);
}

int32_t Resolve(MERGESRCSTR* source, MRGFIELD field) {
  if (field.name) return mrgTextFieldIndex(source, field.name);
  return field.index >= 0 && field.index < source->fieldCount ? field.index : -1;
}

// Field i's text into the buffer (cut to size - 1 characters and
// terminated) by every rule: a narrow value by its bytes, any other value
// from the record's values (made first when the record is narrow).
[[gnu::noinline]] int32_t FieldTextOfValue(MERGESRCSTR* source, TEXTSRCSTR* t, int32_t i, GXSTR buffer, int32_t size) {
  if (t->narrow) {
    const uint8_t *from = nullptr, *to = nullptr;
    const int32_t cut = NarrowValue(t, i, &from, &to);
    int32_t n = 0;
    if (cut == 1) n = WidenValue(t, from, to, buffer, size - 1);
    if (cut == 2) n = UnescapeValue(t, from, to, buffer, size - 1);
    if ((cut >= 0 && n >= 0) || !Materialize(source, t)) {
      buffer[n > 0 ? n : 0] = 0;
      return n > 0 ? n : 0;
    }
  }
  GXCSTR value = t->values[i];
  int32_t n = 0;
  if (value) {
    n = t->lengths[i] < size - 1 ? t->lengths[i] : size - 1;
    std::memcpy(buffer, value, size_t(n) * sizeof(GXCHAR));
  }
  buffer[n] = 0;
  return n;
}

}  // namespace

int32_t mrgListSeparator() {
  const char* radix = nl_langinfo(RADIXCHAR);
  return radix && radix[0] == ',' ? ';' : ',';
}

int32_t mrgTextTestBasicScan(int32_t on) {
#if defined(KV_HAVE_WIDE_SCAN)
  g_wideScan = kCanScanWide && !on;
  return kCanScanWide ? 1 : 0;
#else
  (void)on;
  return 0;
#endif
}

int32_t mrgTextOpen(MERGESRCSTR* source, int32_t driver) {
  if (!source || !source->sourceText) return 0;
  if (driver != MRG_DRIVER_TEXT && driver != MRG_DRIVER_TEXT_TAB && driver != MRG_DRIVER_TEXT_NAMES &&
      driver != MRG_DRIVER_TEXT_TAB_NAMES)
    return 0;
  auto* t = static_cast<TEXTSRCSTR*>(vmAlloc(sizeof(TEXTSRCSTR), 0));
  if (!t) return 0;
  new (t) TEXTSRCSTR{};
  t->separator = driver == MRG_DRIVER_TEXT || driver == MRG_DRIVER_TEXT_NAMES ? mrgListSeparator() : '\t';
  t->firstRecordNames = driver >= MRG_DRIVER_TEXT_NAMES ? 1 : 0;
  if (!t->reader.Open(source->sourceText) || !Sniff(t->reader, t->separator)) {
    FreeState(t);
    return 0;
  }
  const int32_t fields = CountFields(t->reader, t->separator);
  const int32_t records = CountRecords(t->reader);
  if (fields <= 0 || records <= 0) {
    FreeState(t);
    return 0;
  }
  t->values = static_cast<GXSTR*>(vmAlloc(uint32_t(fields) * sizeof(GXSTR), 0));
  t->names = static_cast<GXSTR*>(vmAlloc(uint32_t(fields) * sizeof(GXSTR), 0));
  t->lengths = static_cast<int32_t*>(vmAlloc(uint32_t(fields) * sizeof(int32_t), 0));
  if (!t->values || !t->names || !t->lengths) {
    FreeState(t);
    return 0;
  }
  // Fields are noted while records are read when the file's bytes are its
  // characters (or UTF-8) and the separator is a byte that stands for itself.
  const bool utf8 = t->reader.encoding == kEncodingUtf8;
  if (((t->reader.encoding == GX_ENCODING_ANSI && !t->reader.doubleByte) || utf8) && t->separator > ' ' &&
      t->separator < 0x80 && t->separator != kQuote && t->reader.single[t->separator] == t->separator) {
    t->noted.spans = static_cast<FieldSpan*>(vmAlloc(uint32_t(fields) * sizeof(FieldSpan), 0));
    t->noted.capacity = t->noted.spans ? fields : 0;
    t->noted.SetSeparator(t->separator);
    t->noted.kinds = FieldByteClasses(t->separator, utf8);
    t->noted.utf8 = utf8;
    t->noted.asciiSame = true;
    for (int b = 0; b < 0x80; ++b) t->noted.asciiSame = t->noted.asciiSame && t->reader.single[b] == b;
    // Records of a file held whole are scanned without widening when a
    // value's bytes decide its cut as its characters would: bytes below 128
    // are their characters and none of 128 or above reads as one below.
    bool highStaysHigh = true;
    for (int b = 0x80; b < 0x100; ++b)
      highStaysHigh = highStaysHigh && (utf8 ? !t->reader.judgedUtf8 || t->reader.notUtf8[b] >= 0x80
                                             : t->reader.single[b] >= 0x80);
    if (t->noted.spans && t->reader.whole && t->noted.asciiSame && highStaysHigh) {
      t->scanned = t->noted;
      t->scanned.spans = static_cast<FieldSpan*>(vmAlloc(uint32_t(fields) * sizeof(FieldSpan), 0));
      t->lazy = t->scanned.spans != nullptr;
    }
  }
  if (!t->values || !t->names) {
    FreeState(t);
    return 0;
  }
  source->fieldCount = static_cast<int16_t>(fields);
  source->recordCount = records;
  // The first record's values name the fields; its text moves to the
  // names. The first record is then read again as the current record, so
  // that a field read before any move reads it and the stream stands just
  // after the current record, as moving forward expects.
  if (!t->reader.Rewind() || !ReadFieldsWidened(source, t)) {
    FreeState(t);
    return 0;
  }
  for (int32_t i = 0; i < fields; ++i) t->names[i] = t->values[i];
  t->firstRecordText = t->recordText;
  t->recordText = nullptr;
  if (!GoRecord(source, t, 1)) {
    FreeState(t);
    return 0;
  }
  source->driverState = t;
  source->currentRecord = 1;
  source->driver = static_cast<int16_t>(driver);
  return 1;
}

int32_t mrgTextFirst(MERGESRCSTR* source) {
  TEXTSRCSTR* t = State(source);
  if (!t) return 0;
  const int32_t k = mrgFirstSelected(source);
  bool refused = false;
  if (k < 1 || !GoRecord(source, t, k, &refused)) return 0;
  source->currentRecord = k;
  return 1;
}

namespace {

// mrgTextNext after the usual step's read of record k failed.
[[gnu::noinline]] int32_t RefuseNext(MERGESRCSTR* source, TEXTSRCSTR* t, int32_t k) {
  bool refused = false;
  if (!RefuseRecord(source, t, k, &refused)) return 0;
  source->currentRecord = k;
  return 1;
}

// mrgTextNext but for the usual step: the next one as mrgNextSelected
// gives it (none past the last when every record is selected).
[[gnu::noinline]] int32_t NextSelected(MERGESRCSTR* source, TEXTSRCSTR* t) {
  const int32_t k = source->selectionMode != MRG_SELECT_ALL        ? mrgNextSelected(source)
                    : source->currentRecord < source->recordCount ? source->currentRecord + 1
                                                                  : -1;
  if (k <= 0) return 0;
  bool refused = false;
  if (k <= source->currentRecord) {  // behind the stream: start again
    if (!GoRecord(source, t, k, &refused)) return 0;
    source->currentRecord = k;
    return 1;
  }
  while (source->currentRecord < k) {
    if (!ReadOrRefuse(source, t, source->currentRecord + 1, &refused)) return 0;
    ++source->currentRecord;
  }
  return 1;
}

}  // namespace

int32_t mrgTextNext(MERGESRCSTR* source) {
  TEXTSRCSTR* t = State(source);
  if (!t) return 0;
  // The usual step: every record selected, the next one where the stream
  // stands. The rest in functions of their own, so that this path saves
  // next to no registers.
  if (source->selectionMode == MRG_SELECT_ALL && source->currentRecord < source->recordCount) {
    const int32_t k = source->currentRecord + 1;
    t->overLimit = false;
    if (!ReadFields(source, t)) return RefuseNext(source, t, k);
    source->currentRecord = k;
    return 1;
  }
  return NextSelected(source, t);
}

int32_t mrgTextFieldIndex(MERGESRCSTR* source, GXCSTR name) {
  TEXTSRCSTR* t = State(source);
  if (!t || !name) return -1;
  for (int32_t i = 0; i < source->fieldCount; ++i)
    if (t->names[i] && t->names[i][0] && gxCompareStrings(t->names[i], name, FALSE) == 0) return i;
  return -1;
}

namespace {

// mrgTextFieldText for every value but the usual narrow one.
[[gnu::noinline]] int32_t FieldTextSlow(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size) {
  TEXTSRCSTR* t = State(source);
  if (!t || !buffer || size < 1) return 0;
  const int32_t i = Resolve(source, field);
  if (i < 0) return 0;
  return FieldTextOfValue(source, t, i, buffer, size);
}

}  // namespace

int32_t mrgTextFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size) {
  // The usual value, taken by index from a record held as bytes, without
  // a call; anything else goes on to FieldTextSlow.
  if (source && buffer && !field.name) {  // the size is checked there
    int32_t n;
    if (mrgTextPlainText(source->plain, field.index, buffer, size, &n)) return n;
  }
  return FieldTextSlow(source, field, buffer, size);
}

int32_t mrgTextFieldLength(MERGESRCSTR* source, MRGFIELD field) {
  TEXTSRCSTR* t = State(source);
  if (!t) return -1;
  const int32_t i = Resolve(source, field);
  if (i < 0) return -1;
  if (t->narrow) {
    const uint8_t *from = nullptr, *to = nullptr;
    const int32_t cut = NarrowValue(t, i, &from, &to);
    if (cut == 0) return 0;
    if (cut == 1) return WidenValue(t, from, to, nullptr, INT32_MAX) + 1;
    const int32_t n = cut == 2 ? UnescapeValue(t, from, to, nullptr, INT32_MAX) : -1;
    if (n >= 0) return n + 1;
    if (!Materialize(source, t)) return 0;
  }
  return t->values[i] ? t->lengths[i] + 1 : 0;
}

int32_t mrgTextFieldWidth(MERGESRCSTR* source, MRGFIELD field) {
  if (!State(source)) return 0;
  return Resolve(source, field) >= 0 ? 80 : 0;
}

int32_t mrgTextEnumFields(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record) {
  TEXTSRCSTR* t = State(source);
  if (!t || !callback) return 1;
  if (record <= 0) {
    for (int32_t i = 0; i < source->fieldCount; ++i)
      if (!callback(context, i, nullptr)) break;
    return 1;
  }
  if (!GoRecord(source, t, record)) return 1;
  source->currentRecord = record;  // the stream now stands after this record
  if (!Materialize(source, t)) return 1;
  for (int32_t i = 0; i < source->fieldCount; ++i)
    if (!callback(context, i, t->values[i])) break;
  return 1;
}

void mrgTextClose(MERGESRCSTR* source) {
  if (!source) return;
  FreeState(State(source));
  source->driverState = nullptr;
  source->plain = MRGPLAINRECORD{};
}
