#include "kvos/codepage.h"

#include "kvos/trace.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <mutex>
#include <string>

namespace kvos {

static_assert(std::endian::native == std::endian::little,
              "char16_t text is handed to iconv as UTF-16LE");

namespace {

struct CodePageState {
  uint32_t number = 1252;
  std::string name = "CP1252";
  bool lead[256] = {};  // lead bytes of double-byte pages
  // GB18030: a lead byte followed by a digit starts a four-byte character
  // (lead, digit, lead, digit) rather than a pair.
  bool fourByte = false;
};

std::mutex g_mutex;
CodePageState g_state;
std::atomic<uint32_t> g_generation{1};

// Code pages whose iconv name is not "CP" and the number.
struct NamedPage {
  uint32_t number;
  const char* iconv;
};
constexpr NamedPage kNamedPages[] = {
    {65001, "UTF-8"},     {20127, "ASCII"},      {20866, "KOI8-R"},      {21866, "KOI8-U"},
    {20932, "EUC-JP"},    {51949, "EUC-KR"},     {54936, "GB18030"},     {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
};

std::string IconvName(uint32_t number) {
  for (const NamedPage& p : kNamedPages)
    if (p.number == number) return p.iconv;
  char buf[16];
  std::snprintf(buf, sizeof buf, "CP%u", number);
  return buf;
}

// Converters of the current code page, kept per thread (an iconv_t is not
// shared between threads) and re-opened when the code page changes.
struct Converters {
  uint32_t generation = 0;
  iconv_t to = reinterpret_cast<iconv_t>(-1);    // UTF-16LE -> code page
  iconv_t from = reinterpret_cast<iconv_t>(-1);  // code page -> UTF-16LE
  ~Converters() { Close(); }
  void Close() {
    if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
    if (from != reinterpret_cast<iconv_t>(-1)) iconv_close(from);
    to = from = reinterpret_cast<iconv_t>(-1);
  }
};

Converters& Current() {
  thread_local Converters c;
  const uint32_t gen = g_generation.load(std::memory_order_acquire);
  if (c.generation != gen) {
    c.Close();
    std::string name;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      name = g_state.name;
    }
    c.to = iconv_open(name.c_str(), "UTF-16LE");
    c.from = iconv_open("UTF-16LE", name.c_str());
    c.generation = gen;
  }
  return c;
}

bool Valid(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

}  // namespace

bool SetAnsiCodePage(uint32_t number) {
  const std::string name = IconvName(number);
  iconv_t from = iconv_open("UTF-16LE", name.c_str());
  if (!Valid(from)) return false;
  iconv_t to = iconv_open(name.c_str(), "UTF-16LE");
  if (!Valid(to)) {
    iconv_close(from);
    return false;
  }
  CodePageState st;
  st.number = number;
  st.name = name;
  st.fourByte = number == 54936;
  if (number != 65001) {
    // A byte is a lead byte when it alone is an incomplete character.
    for (int b = 0x80; b < 256; ++b) {
      char in[1] = {static_cast<char>(b)};
      char out[8];
      char* ip = in;
      char* op = out;
      size_t il = 1, ol = sizeof out;
      iconv(from, nullptr, nullptr, nullptr, nullptr);
      if (iconv(from, &ip, &il, &op, &ol) == static_cast<size_t>(-1) && errno == EINVAL)
        st.lead[b] = true;
    }
  }
  iconv_close(from);
  iconv_close(to);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state = st;
  }
  g_generation.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

uint32_t CodePageOfCharset(std::string_view charset) {
  // Compared without case, hyphens and underscores ("UTF-8", "utf8").
  std::string key;
  for (char c : charset) {
    if (c == '-' || c == '_') continue;
    key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  if (key.empty()) return 0;
  if (key == "UTF8") return 65001;
  // The C and POSIX locales name plain ASCII; their text, and every text
  // a current system writes, is read as UTF-8, of which ASCII is a part.
  if (key == "ANSIX3.41968" || key == "ASCII" || key == "USASCII") return 65001;
  struct Alias {
    const char* key;
    uint32_t number;
  };
  static constexpr Alias kAliases[] = {
      {"ISO88591", 28591}, {"ISO88592", 28592}, {"ISO88593", 28593}, {"ISO88594", 28594},
      {"ISO88595", 28595}, {"ISO88596", 28596}, {"ISO88597", 28597}, {"ISO88598", 28598},
      {"ISO88599", 28599}, {"ISO885913", 28603}, {"ISO885915", 28605}, {"KOI8R", 20866},
      {"KOI8U", 21866}, {"EUCJP", 20932}, {"EUCKR", 51949}, {"SHIFTJIS", 932}, {"SJIS", 932},
      {"GBK", 936}, {"GB2312", 936}, {"GB18030", 54936}, {"BIG5", 950}, {"BIG5HKSCS", 950},
      {"TIS620", 874}, {"CP1250", 1250}, {"CP1251", 1251}, {"CP1252", 1252}, {"CP1253", 1253},
      {"CP1254", 1254}, {"CP1255", 1255}, {"CP1256", 1256}, {"CP1257", 1257}, {"CP1258", 1258},
      {"WINDOWS1250", 1250}, {"WINDOWS1251", 1251}, {"WINDOWS1252", 1252}, {"WINDOWS1253", 1253},
      {"WINDOWS1254", 1254}, {"WINDOWS1255", 1255}, {"WINDOWS1256", 1256}, {"WINDOWS1257", 1257},
      {"WINDOWS1258", 1258},
  };
  for (const Alias& a : kAliases)
    if (key == a.key) return a.number;
  return 0;
}

uint32_t UseLocaleCodePage() {
  // The character set of the locale the environment names for LC_CTYPE
  // (LC_ALL, LC_CTYPE, then LANG), read from a locale object of its own:
  // the process keeps the C locale it runs in.
  std::string charset;
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    const char* name = nl_langinfo_l(CODESET, loc);
    if (name) charset = name;
    freelocale(loc);
  } else {
    // A locale the system lacks still names its character set after the
    // dot ("de_DE.UTF-8@euro").
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      name = std::getenv(var);
      if (name && *name) break;
    }
    const std::string full = name ? name : "";
    const size_t dot = full.find('.');
    if (dot != std::string::npos) charset = full.substr(dot + 1, full.find('@', dot) - dot - 1);
    else charset = "ANSI_X3.4-1968";  // "C", "POSIX" or a name without a set
  }
  // A set without a number here (a mistyped name such as "en_US.UFT-8",
  // or a set no page stands for) is read as UTF-8, as the C locale the
  // C library falls back to is: UTF-8 files then read right, and text that
  // is not UTF-8 still reads as Windows-1252, as it would under that page.
  const uint32_t number = CodePageOfCharset(charset);
  if (number != AnsiCodePage() && !(number && SetAnsiCodePage(number))) SetAnsiCodePage(65001);
  const uint32_t page = AnsiCodePage();
  Trace("code page " + std::to_string(page) + " from the locale's character set \"" + charset + "\"");
  return page;
}

uint32_t AnsiCodePage() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_state.number;
}

bool IsAnsiLeadByte(unsigned char b) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_state.lead[b];
}

std::string ToAnsi(std::u16string_view s) {
  std::string out;
  if (s.empty()) return out;
  Converters& c = Current();
  if (!Valid(c.to)) return out;
  iconv(c.to, nullptr, nullptr, nullptr, nullptr);
  auto* ip = reinterpret_cast<char*>(const_cast<char16_t*>(s.data()));
  size_t il = s.size() * 2;
  char buf[1024];
  while (il > 0) {
    char* op = buf;
    size_t ol = sizeof buf;
    const size_t r = iconv(c.to, &ip, &il, &op, &ol);
    out.append(buf, size_t(op - buf));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // Unmappable or malformed: one '?' for the character (a surrogate pair
    // counts as one), then go on.
    const char16_t u = *reinterpret_cast<const char16_t*>(ip);
    size_t skip = 2;
    if (u >= 0xD800 && u <= 0xDBFF && il >= 4) {
      const char16_t v = *reinterpret_cast<const char16_t*>(ip + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) skip = 4;
    }
    if (skip > il) skip = il;
    ip += skip;
    il -= skip;
    out += '?';
    iconv(c.to, nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift state.
  char* op = buf;
  size_t ol = sizeof buf;
  iconv(c.to, nullptr, nullptr, &op, &ol);
  out.append(buf, size_t(op - buf));
  return out;
}

bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    // Runs of ASCII are passed thirty-two bytes at a time, then eight.
#if defined(__SSE2__)
    while (s.size() - i >= 32) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 16));
      if (_mm_movemask_epi8(_mm_or_si128(a, b))) break;
      i += 32;
    }
#endif
    while (s.size() - i >= 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i == s.size()) break;
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp, least;
    if ((b & 0xE0) == 0xC0) n = 1, cp = b & 0x1Fu, least = 0x80;
    else if ((b & 0xF0) == 0xE0) n = 2, cp = b & 0x0Fu, least = 0x800;
    else if ((b & 0xF8) == 0xF0) n = 3, cp = b & 0x07u, least = 0x10000;
    else return false;
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

namespace {

// Windows-1252 text; the five bytes the page leaves undefined read as the
// control characters of their numbers, as Windows reads them (a dBASE
// memo's soft return 0x8D stays recognisable).
std::u16string From1252(std::string_view s) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string out(s.size(), u'\0');
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    out[i] = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
  }
  return out;
}

}  // namespace

std::u16string FromAnsi(std::string_view s) {
  std::u16string out;
  if (s.empty()) return out;
  // Under UTF-8, 8-bit text that is not UTF-8 was written on a system of
  // another page, as older documents were: it is read as Windows-1252, the
  // page such files mostly come from, rather than lost to U+FFFD.
  if (AnsiCodePage() == 65001 && !IsUtf8(s)) return From1252(s);
  Converters& c = Current();
  if (!Valid(c.from)) return out;
  iconv(c.from, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(s.data());
  size_t il = s.size();
  char16_t buf[512];
  while (il > 0) {
    char* op = reinterpret_cast<char*>(buf);
    size_t ol = sizeof buf;
    const size_t r = iconv(c.from, &ip, &il, &op, &ol);
    out.append(buf, size_t(op - reinterpret_cast<char*>(buf)) / 2);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // Invalid byte (EILSEQ) or a character cut at the end (EINVAL).
    out += u'\xFFFD';
    if (errno == EINVAL) break;
    ++ip;
    --il;
    iconv(c.from, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

bool CharsetToUtf8(std::string_view bytes, const std::string& charset, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (!Valid(cd)) return false;
  char* ip = const_cast<char*>(bytes.data());
  size_t il = bytes.size();
  char buf[4096];
  bool ok = true;
  while (ok) {
    char* op = buf;
    size_t ol = sizeof buf;
    // With no bytes left the call flushes any shift state.
    const size_t r = il ? iconv(cd, &ip, &il, &op, &ol) : iconv(cd, nullptr, nullptr, &op, &ol);
    out->append(buf, size_t(op - buf));
    if (r != static_cast<size_t>(-1)) {
      if (il == 0 && op == buf) break;
      continue;
    }
    // Full output buffer: go on; an invalid or cut sequence: not this set.
    ok = errno == E2BIG;
  }
  iconv_close(cd);
  if (!ok) out->clear();
  return ok;
}

namespace {

bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }

// AnsiCharBytes under the state's page.
size_t CharBytes(const CodePageState& st, std::string_view s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  if (!st.lead[b] || s.size() == 1) return 1;
  if (st.fourByte && IsDigit(static_cast<unsigned char>(s[1]))) {
    // A sequence that breaks the form is no character: its first two
    // bytes are taken as a pair (which reads as U+FFFD), as any other
    // pair that names nothing.
    if (s.size() < 4) {
      return s.size() == 3 && !st.lead[static_cast<unsigned char>(s[2])] ? 2 : s.size();
    }
    return st.lead[static_cast<unsigned char>(s[2])] && IsDigit(static_cast<unsigned char>(s[3])) ? 4 : 2;
  }
  return 2;
}

}  // namespace

size_t AnsiCharBytes(std::string_view s) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return CharBytes(g_state, s);
}

size_t AnsiPrefix(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s.size();
  if (AnsiCodePage() == 65001) {
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  size_t i = 0;
  while (i < maxBytes) {
    const size_t step = CharBytes(g_state, s.substr(i));
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

}  // namespace kvos
