#include "kvos/codepage.h"

#include <iconv.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace kvos {

static_assert(std::endian::native == std::endian::little,
              "char16_t text is handed to iconv as UTF-16LE");

namespace {

struct CodePageState {
  uint32_t number = 1252;
  std::string name = "CP1252";
  bool lead[256] = {};  // lead bytes of double-byte pages
};

std::mutex g_mutex;
CodePageState g_state;
std::atomic<uint32_t> g_generation{1};

std::string IconvName(uint32_t number) {
  if (number == 65001) return "UTF-8";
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

std::u16string FromAnsi(std::string_view s) {
  std::u16string out;
  if (s.empty()) return out;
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

size_t AnsiPrefix(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s.size();
  if (AnsiCodePage() == 65001) {
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
  }
  size_t i = 0;
  while (i < maxBytes) {
    const size_t step = IsAnsiLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

}  // namespace kvos
