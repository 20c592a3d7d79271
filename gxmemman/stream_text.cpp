// Text operations of streams (characters, lines, formatted output) and
// counted strings.
#include <iconv.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "gxmemman/format.h"
#include "gxmemman/strings.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"
#include "stream_internal.h"

using namespace gxstream;

namespace {

// Code page of encoding-1 streams; 0 is the system's ANSI code page.
std::atomic<int32_t> g_codePage{0};

std::mutex g_iconvLock;
int32_t g_iconvPage = -1;
iconv_t g_toWide = reinterpret_cast<iconv_t>(-1);
iconv_t g_fromWide = reinterpret_cast<iconv_t>(-1);

// The code page encoding-1 streams use now: the one set, or the system's.
int32_t EffectivePage() {
  int32_t cp = g_codePage;
  return cp > 0 ? cp : static_cast<int32_t>(kvos::AnsiCodePage());
}

std::string CodePageName(int32_t cp) {
  if (cp == 65001) return "UTF-8";
  return "CP" + std::to_string(cp);
}

// Converters for the current code page (under g_iconvLock).
bool Converters() {
  int32_t cp = EffectivePage();
  if (g_iconvPage == cp) return g_toWide != reinterpret_cast<iconv_t>(-1);
  if (g_toWide != reinterpret_cast<iconv_t>(-1)) iconv_close(g_toWide);
  if (g_fromWide != reinterpret_cast<iconv_t>(-1)) iconv_close(g_fromWide);
  std::string name = CodePageName(cp);
  g_toWide = iconv_open("UTF-16LE", name.c_str());
  g_fromWide = iconv_open(name.c_str(), "UTF-16LE");
  g_iconvPage = cp;
  return g_toWide != reinterpret_cast<iconv_t>(-1) &&
         g_fromWide != reinterpret_cast<iconv_t>(-1);
}

// Lead bytes of the double-byte code pages.
bool IsLeadByte(uint8_t b) {
  int32_t cp = g_codePage;
  if (cp <= 0) return kvos::IsAnsiLeadByte(b);
  switch (cp) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

// One character of the current code page to one UTF-16 unit. The
// system's code page is read as the code page layer reads it (its iconv
// names, GB18030's four-byte characters); a character outside the BMP,
// which no one unit holds, reads as U+FFFD.
bool ToUnit(const uint8_t* bytes, size_t n, GXCHAR* out) {
  if (g_codePage <= 0) {
    const std::u16string w = kvos::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes), n));
    if (w.size() == 2 && w[0] >= 0xD800 && w[0] <= 0xDBFF && n == 4) {
      *out = 0xFFFD;
      return true;
    }
    if (w.size() != 1 || w[0] == 0xFFFD) return false;
    *out = w[0];
    return true;
  }
  std::lock_guard<std::mutex> lock(g_iconvLock);
  if (!Converters()) return false;
  iconv(g_toWide, nullptr, nullptr, nullptr, nullptr);
  char in[4];
  std::memcpy(in, bytes, n);
  char obuf[8];
  char* ip = in;
  char* op = obuf;
  size_t il = n, ol = sizeof obuf;
  if (iconv(g_toWide, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 ||
      sizeof obuf - ol != 2)
    return false;
  *out = static_cast<GXCHAR>(static_cast<uint8_t>(obuf[0]) | (static_cast<uint8_t>(obuf[1]) << 8));
  return true;
}

// Bytes one UTF-16 unit takes in the current code page (1 when it has none).
int BytesOfUnit(GXCHAR ch) {
  if (g_codePage <= 0) {
    const std::string a = kvos::ToAnsi(std::u16string_view(&ch, 1));
    return a.size() == 2 || a.size() == 4 ? static_cast<int>(a.size()) : 1;
  }
  std::lock_guard<std::mutex> lock(g_iconvLock);
  if (!Converters()) return 1;
  iconv(g_fromWide, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
  char obuf[8];
  char* ip = in;
  char* op = obuf;
  size_t il = 2, ol = sizeof obuf;
  if (iconv(g_fromWide, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 1;
  size_t n = sizeof obuf - ol;
  return n == 2 ? 2 : 1;
}

bool StepBack(GXFILE s, int64_t n) {
  if (s->kind == GX_FILETYPE_COMPRESSED) return false;
  int64_t pos = gxTell64(s);
  if (pos < n) return false;
  // Origin 0 with a target of 0 would skip a byte-order mark: step relatively.
  return gxSeek(s, -n, 1) == 0;
}

}  // namespace

int32_t gxSetCodePage(int32_t codePage) {
  std::lock_guard<std::mutex> lock(g_iconvLock);
  return g_codePage.exchange(codePage);
}

int32_t gxGetChar(GXFILE s) {
  if (!s) return -1;
  if (s->encoding != GX_ENCODING_ANSI) {
    uint8_t b[2];
    if (RawRead(s, b, 2) != 2) return -1;
    return s->encoding == GX_ENCODING_UTF16BE ? (b[0] << 8) | b[1] : b[0] | (b[1] << 8);
  }
  uint8_t b[4];
  if (RawRead(s, b, 1) != 1) return -1;
  GXCHAR unit;
  if (IsLeadByte(b[0])) {
    if (RawRead(s, b + 1, 1) != 1) return b[0];  // a lead byte at the end
    if (g_codePage <= 0 && b[1] >= '0' && b[1] <= '9') {
      // GB18030's four-byte form: the two bytes after the pair are read
      // too, and given back when they do not complete it.
      const int64_t more = RawRead(s, b + 2, 2);
      const size_t got = more > 0 ? size_t(more) : 0;
      if (kvos::AnsiCharBytes(std::string_view(reinterpret_cast<const char*>(b), 2 + got)) == 4 &&
          ToUnit(b, 4, &unit))
        return unit;
      if (got) StepBack(s, int64_t(got));
    }
    if (ToUnit(b, 2, &unit)) return unit;
    StepBack(s, 1);
    return b[0];
  }
  return ToUnit(b, 1, &unit) ? unit : b[0];
}

int32_t gxPutChar(int32_t ch, GXFILE s) {
  if (!s) return -1;
  uint8_t b[2] = {static_cast<uint8_t>(ch & 0xFF), static_cast<uint8_t>((ch >> 8) & 0xFF)};
  return RawWrite(s, b, 2) < 0 ? -1 : ch;
}

int32_t gxUngetChar(int32_t ch, GXFILE s) {
  if (!s || ch == -1) return -1;
  int n = s->encoding == GX_ENCODING_ANSI ? BytesOfUnit(static_cast<GXCHAR>(ch)) : 2;
  return StepBack(s, n) ? ch : -1;
}

int32_t gxGets(GXFILE s, GXSTR buffer, int32_t size) {
  if (!s) return -1;
  int32_t ch = gxGetChar(s);
  if (ch < 0) {
    if (buffer && size > 0) buffer[0] = 0;
    return -1;
  }
  int32_t count = 0;
  while (ch >= 0 && ch != '\r' && ch != '\n') {
    if (buffer && count < size - 1) buffer[count] = static_cast<GXCHAR>(ch);
    ++count;
    ch = gxGetChar(s);
  }
  if (ch == '\r' || ch == '\n') {
    int32_t pair = ch == '\r' ? '\n' : '\r';
    // The character read ahead is given back by the bytes it took: a lone
    // lead byte took one, though its unit may take two in the code page,
    // and stepping back over the line end would read the same line again.
    const int64_t before = gxTell64(s);
    int32_t next = gxGetChar(s);
    if (next >= 0 && next != pair) StepBack(s, gxTell64(s) - before);
  }
  if (buffer && size > 0) buffer[count < size - 1 ? count : size - 1] = 0;
  return count;
}

// ---- formatted output ----

namespace {

// The text of one formatted write: at most 2,047 characters.
int32_t FormatLine(GXCHAR (&buf)[2048], GXCSTR format, va_list args) {
  int32_t n = gxVsnprintf(buf, 2048, format, args);
  if (n < 0) return -1;
  return n < 2048 ? n : 2047;
}

}  // namespace

int32_t gxPrintf(GXFILE s, GXCSTR format, ...) {
  if (!s || !format) return 0;
  GXCHAR buf[2048];
  va_list args;
  va_start(args, format);
  int32_t n = FormatLine(buf, format, args);
  va_end(args);
  if (n < 0) return 0;
  if (n == 0) return 1;
  uint8_t bytes[2 * 2048];
  for (int32_t i = 0; i < n; ++i) gxle::Put16(bytes + 2 * i, buf[i]);
  return RawWrite(s, bytes, 2 * static_cast<uint64_t>(n)) == 2 * n ? 1 : 0;
}

int32_t gxPrintfDB(GXFILE s, GXCSTR format, ...) {
  if (!s || !format) return 0;
  GXCHAR buf[2048];
  va_list args;
  va_start(args, format);
  int32_t n = FormatLine(buf, format, args);
  va_end(args);
  if (n < 0) return 0;
  if (n == 0) return 1;
  // Double-byte code pages take up to two bytes a character.
  char narrow[2 * 2048 + 1];
  gxConvertGXSTRtoSTR(narrow, buf, static_cast<int32_t>(sizeof narrow));
  size_t len = std::strlen(narrow);
  return RawWrite(s, narrow, len) == static_cast<int64_t>(len) ? 1 : 0;
}

// ---- counted strings ----

int32_t gxWriteString(GXFILE s, GXCSTR str) {
  if (!s) return 0;
  size_t len = kvos::U16Len(str);
  if (len > 32767) return 0;  // the count is limited to 32,767 characters
  std::vector<uint8_t> b(2 + 2 * len);
  gxle::Put16(b.data(), static_cast<uint16_t>(len));
  for (size_t i = 0; i < len; ++i) gxle::Put16(b.data() + 2 + 2 * i, str[i]);
  return RawWrite(s, b.data(), b.size()) == static_cast<int64_t>(b.size()) ? 1 : 0;
}

int32_t gxWriteStringList(GXFILE s, GXSTR* list, int32_t count) {
  if (!s || count < 0 || count > 0xFFFF || (count && !list)) return 0;
  uint8_t b[2];
  gxle::Put16(b, static_cast<uint16_t>(count));
  if (RawWrite(s, b, 2) != 2) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (!gxWriteString(s, list[i])) return 0;
  return 1;
}

GXSTR gxReadStringEx(GXFILE s, GXPOOL* pool, int32_t length, int32_t wide) {
  if (!s) return nullptr;
  uint32_t count;
  if (length < 0) {
    uint8_t b[2];
    if (RawRead(s, b, 2) != 2) return nullptr;
    count = gxle::Get16(b);
  } else {
    count = static_cast<uint32_t>(length);
  }
  uint64_t need = (static_cast<uint64_t>(count) + 1) * sizeof(GXCHAR);
  if (need > UINT32_MAX) return nullptr;
  auto* out = static_cast<GXSTR>(vpAlloc(pool, static_cast<uint32_t>(need)));
  if (!out) return nullptr;
  if (count == 0) {
    out[0] = 0;
    return out;
  }
  if (wide) {
    std::vector<uint8_t> b;
    try {
      b.resize(static_cast<size_t>(count) * 2);
    } catch (...) {
      vmFree(out);
      return nullptr;
    }
    if (RawRead(s, b.data(), b.size()) != static_cast<int64_t>(b.size())) {
      vmFree(out);
      return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) out[i] = gxle::Get16(b.data() + 2 * i);
    out[count] = 0;
    return out;
  }
  std::vector<char> b;
  try {
    b.resize(static_cast<size_t>(count) + 1);
  } catch (...) {
    vmFree(out);
    return nullptr;
  }
  if (RawRead(s, b.data(), count) != static_cast<int64_t>(count)) {
    vmFree(out);
    return nullptr;
  }
  b[count] = 0;
  gxConvertSTRtoGXSTR(out, b.data(), static_cast<int32_t>(count + 1));
  out[count] = 0;
  return out;
}

GXSTR* gxReadStringListEx(GXFILE s, GXPOOL* pool, int32_t* count, int32_t wide) {
  if (count) *count = 0;
  if (!s || !count) return nullptr;
  uint8_t b[2];
  if (RawRead(s, b, 2) != 2) return nullptr;
  uint32_t n = gxle::Get16(b);
  auto* list = static_cast<GXSTR*>(vpAlloc(pool, static_cast<uint32_t>(n * sizeof(GXSTR))));
  if (!list) return nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    list[i] = gxReadStringEx(s, pool, -1, wide);
    if (!list[i]) {
      for (uint32_t j = 0; j < i; ++j) vmFree(list[j]);
      vmFree(list);
      return nullptr;
    }
  }
  *count = static_cast<int32_t>(n);
  return list;
}
