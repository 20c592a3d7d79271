// File, stream and network input and output of the XML classes, and the
// text conversions of BcTinyXmlHelper.
#include "xml_io.h"

#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "gxmemman/fileops.h"
#include "gxmemman/http.h"
#include "gxmemman/path.h"
#include "gxmemman/stream.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace gxxml {
namespace {

// Where printed bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Put(const char* p, size_t n) = 0;
};

class StreamSink : public ByteSink {
 public:
  explicit StreamSink(GXFILE fp) : m_fp(fp) {}
  bool Put(const char* p, size_t n) override {
    while (n) {
      uint32_t piece = n > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(n);
      if (gxWrite(p, 1, piece, m_fp) != static_cast<int32_t>(piece)) return false;
      p += piece;
      n -= piece;
    }
    return true;
  }

 private:
  GXFILE m_fp;
};

// Puts a CR before every LF that has none; the last byte of one piece counts
// for the first LF of the next.
class CrlfWriter {
 public:
  explicit CrlfWriter(ByteSink& sink) : m_sink(sink) {}

  bool Write(const char* p, size_t n) {
    m_out.clear();
    m_out.reserve(n + n / 8 + 2);
    size_t start = 0;
    bool added = false;
    for (size_t i = 0; i < n; ++i) {
      if (p[i] != '\n') continue;
      bool hasCr = i > 0 ? p[i - 1] == '\r' : m_lastCr;
      if (!hasCr) {
        m_out.append(p + start, i - start);
        m_out.push_back('\r');
        start = i;
        added = true;
      }
    }
    if (n) m_lastCr = p[n - 1] == '\r';
    if (!added) return m_sink.Put(p, n);
    m_out.append(p + start, n - start);
    return m_sink.Put(m_out.data(), m_out.size());
  }

 private:
  ByteSink& m_sink;
  std::string m_out;
  bool m_lastCr = false;
};

struct CookieState {
  CrlfWriter* writer;
  bool failed;
};

ssize_t CookieWrite(void* cookie, const char* buf, size_t size) {
  auto* st = static_cast<CookieState*>(cookie);
  if (!st->failed && !st->writer->Write(buf, size)) st->failed = true;
  // Every byte is taken even after a failure, so stdio never retries; the
  // failure is reported by the caller from the state.
  return static_cast<ssize_t>(size);
}

// TinyXML prints through C stdio; a cookie stream hands its buffered output
// to the CR LF writer.
bool PrintTo(const TiXmlDocument& doc, ByteSink& sink) {
  CrlfWriter writer(sink);
  CookieState st{&writer, false};
  cookie_io_functions_t io{};
  io.write = CookieWrite;
  FILE* f = fopencookie(&st, "w", io);
  if (!f) return false;
  setvbuf(f, nullptr, _IOFBF, 64 * 1024);
  bool ok = doc.SaveFile(f);
  if (std::fclose(f) != 0) ok = false;
  return ok && !st.failed;
}

// Where the value of the declaration's encoding attribute lies in text
// that begins with an XML declaration: false when there is no declaration
// or it names no encoding. The declaration is ASCII in every encoding this
// reads, so its bytes are found as they are.
bool FindDeclaredEncoding(const std::string& text, size_t* at, size_t* length) {
  if (text.compare(0, 5, "<?xml") != 0 || text.size() < 6) return false;
  const size_t end = text.find("?>", 5);
  if (end == std::string::npos) return false;
  size_t p = 5;
  for (;;) {
    p = text.find("encoding", p);
    if (p == std::string::npos || p >= end) return false;
    const char before = text[p - 1];
    p += 8;
    if (before == ' ' || before == '\t' || before == '\n' || before == '\r') break;
  }
  auto blank = [&](size_t i) { return text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'; };
  while (p < end && blank(p)) ++p;
  if (p >= end || text[p] != '=') return false;
  ++p;
  while (p < end && blank(p)) ++p;
  if (p >= end || (text[p] != '"' && text[p] != '\'')) return false;
  const size_t close = text.find(text[p], p + 1);
  if (close == std::string::npos || close > end) return false;
  *at = p + 1;
  *length = close - p - 1;
  return true;
}

bool NameIs(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != upper[i]) return false;
  }
  return true;
}

bool NameStarts(std::string_view name, std::string_view upper) {
  return name.size() >= upper.size() && NameIs(name.substr(0, upper.size()), upper);
}

// Text declared in an encoding other than UTF-8 ("ISO-8859-1",
// "windows-1252" ...) is converted to UTF-8, and its declaration then says
// UTF-8, so the parser reads what the file's author wrote rather than
// bytes it would take for broken UTF-8. Text without a declaration, or
// declared UTF-8 or ASCII, stays as it is; so does text declared UTF-16 or
// UTF-32 that reads as ASCII here (its byte-order mark was taken already,
// or the label is wrong). False when the encoding is unknown or the bytes
// are not valid in it.
bool DecodeDeclaredEncoding(std::string* text) {
  size_t at = 0, length = 0;
  const bool utf8Mark = text->compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (utf8Mark || !FindDeclaredEncoding(*text, &at, &length)) return true;
  const std::string name = text->substr(at, length);
  if (NameIs(name, "UTF-8") || NameIs(name, "UTF8") || NameIs(name, "US-ASCII") || NameIs(name, "ASCII") ||
      NameStarts(name, "UTF-16") || NameStarts(name, "UTF-32") || NameStarts(name, "UCS-"))
    return true;
  std::string converted;
  if (name.empty() || !kvos::CharsetToUtf8(*text, name, &converted)) return false;
  if (!FindDeclaredEncoding(converted, &at, &length)) return false;
  converted.replace(at, length, "UTF-8");
  *text = std::move(converted);
  return true;
}

}  // namespace

bool DecodeXmlBytes(const uint8_t* data, size_t n, std::string* out) {
  if (!data || n == 0) return false;
  const bool little = n >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  const bool big = n >= 2 && data[0] == 0xFE && data[1] == 0xFF;
  if (little || big) {
    // UTF-16 in the byte order its mark gives. A text cut inside a unit or
    // holding a surrogate without its partner is not UTF-16: its
    // characters cannot be known, so it is refused, as bytes that are not
    // their declared encoding are.
    if (n % 2 != 0) return false;
    std::u16string w((n - 2) / 2, u'\0');
    for (size_t i = 0; i < w.size(); ++i) {
      const uint8_t a = data[2 + 2 * i], b = data[3 + 2 * i];
      w[i] = static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
    }
    for (size_t i = 0; i < w.size(); ++i) {
      const bool high = w[i] >= 0xD800 && w[i] <= 0xDBFF, low = w[i] >= 0xDC00 && w[i] <= 0xDFFF;
      if (low || (high && (i + 1 == w.size() || w[i + 1] < 0xDC00 || w[i + 1] > 0xDFFF))) return false;
      if (high) ++i;
    }
    *out = kvos::ToUtf8(w);
    // The text is UTF-8 now, and its declaration says so.
    size_t at = 0, length = 0;
    if (FindDeclaredEncoding(*out, &at, &length)) out->replace(at, length, "UTF-8");
  } else {
    out->assign(reinterpret_cast<const char*>(data), n);
    if (!DecodeDeclaredEncoding(out)) {
      out->clear();
      return false;
    }
  }
  char* d = out->data();
  const size_t len = out->size();
  const void* cr = std::memchr(d, '\r', len);
  if (!cr) return true;
  size_t j = static_cast<size_t>(static_cast<const char*>(cr) - d);
  for (size_t i = j; i < len; ++i) {
    if (d[i] == '\r') {
      d[j++] = '\n';
      if (i + 1 < len && d[i + 1] == '\n') ++i;
    } else {
      d[j++] = d[i];
    }
  }
  out->resize(j);
  return true;
}

bool ReadWholeFile(GXCSTR path, std::string* out) {
  out->clear();
  GXFILE fp = gxOpen(path, "rb");
  if (!fp) return false;
  bool ok = ReadWholeStream(fp, out);
  gxClose(fp);
  return ok;
}

bool ReadWholeStream(GXFILE fp, std::string* out) {
  out->clear();
  // Files are read in one piece when their size is known.
  int64_t start = gxTell64(fp);
  if (start >= 0 && gxSeek(fp, 0, 2) == 0) {
    int64_t end = gxTell64(fp);
    if (gxSeek(fp, start, 0) != 0) return false;
    if (end > start && end - start < 0x7FFFFFFF) {
      out->resize(static_cast<size_t>(end - start));
      int32_t got = gxRead(out->data(), 1, static_cast<uint32_t>(out->size()), fp);
      if (got < 0) return false;
      out->resize(static_cast<size_t>(got));
    }
  }
  char buf[64 * 1024];
  for (;;) {
    int32_t got = gxRead(buf, 1, sizeof buf, fp);
    if (got < 0) return false;
    if (got == 0) break;
    out->append(buf, static_cast<size_t>(got));
  }
  return true;
}

bool PrintToFile(const TiXmlDocument& doc, GXCSTR path) {
  GXFILE fp = gxOpen(path, "wb");
  if (!fp) return false;
  bool ok = PrintToStream(doc, fp);
  if (gxClose(fp) == 0) ok = false;
  return ok;
}

bool PrintToStream(const TiXmlDocument& doc, GXFILE fp) {
  StreamSink sink(fp);
  return PrintTo(doc, sink);
}

bool Download(GXCSTR url, GXSTR temp, int32_t size) {
  if (!gxGetTempFileName(nullptr, size, temp)) return false;
  GXCHAR server[512];
  GXCHAR object[2048];
  uint16_t port = 0;
  bool ok = false;
  if (bcHttpConnection::CrackURL(url, server, 512, object, 2048, &port)) {
    bcHttpConnection http;
    http.SetTimeout(2000);
    ok = http.Get(server, object, port, temp) != 0;
  }
  // The temporary file never outlives the read, failed or not.
  if (!ok) gxRemove(temp);
  return ok;
}

void RemoveFile(GXCSTR path) { gxRemove(path); }

}  // namespace gxxml

// ---------------------------------------------------------------------------
// BcTinyXmlHelper

namespace {

std::u16string_view Units(GXCSTR s, int32_t count) {
  if (!s) return {};
  return std::u16string_view(s, count < 0 ? kvos::U16Len(s) : static_cast<size_t>(count));
}

std::string_view Bytes(const char* s, int32_t count) {
  if (!s) return {};
  return std::string_view(s, count < 0 ? std::strlen(s) : static_cast<size_t>(count));
}

}  // namespace

int32_t BcTinyXmlHelper::getUTF8StringLength(GXCSTR s, int32_t count) {
  if (!s) return 0;
  return static_cast<int32_t>(kvos::ToUtf8(Units(s, count)).size()) + (count < 0 ? 1 : 0);
}

int32_t BcTinyXmlHelper::getUTF8String(GXCSTR s, int32_t count, char* out, int32_t size) {
  if (!s || !out || size <= 0) return 0;
  std::string u = kvos::ToUtf8(Units(s, count));
  size_t need = u.size() + (count < 0 ? 1 : 0);
  if (need > static_cast<size_t>(size)) {
    out[0] = 0;
    return 0;
  }
  std::memcpy(out, u.c_str(), need);
  return static_cast<int32_t>(need);
}

int32_t BcTinyXmlHelper::getUTF8String(GXCSTR s, int32_t count, unsigned char* out, int32_t size) {
  return getUTF8String(s, count, reinterpret_cast<char*>(out), size);
}

int32_t BcTinyXmlHelper::getWideStringLength(const char* s, int32_t count) {
  if (!s) return 0;
  return static_cast<int32_t>(kvos::ToUtf16(Bytes(s, count)).size()) + (count < 0 ? 1 : 0);
}

int32_t BcTinyXmlHelper::getWideString(const char* s, int32_t count, GXSTR out, int32_t size) {
  if (!s || !out || size <= 0) return 0;
  std::u16string w = kvos::ToUtf16(Bytes(s, count));
  size_t need = w.size() + (count < 0 ? 1 : 0);
  if (need > static_cast<size_t>(size)) {
    out[0] = 0;
    return 0;
  }
  std::memcpy(out, w.c_str(), need * sizeof(GXCHAR));
  return static_cast<int32_t>(need);
}

char* BcTinyXmlHelper::allocUTF8String(GXCSTR s) {
  int32_t n = getUTF8StringLength(s, -1);
  if (n <= 0) return nullptr;
  char* p = static_cast<char*>(std::malloc(static_cast<size_t>(n)));
  if (p && getUTF8String(s, -1, p, n) != n) {
    std::free(p);
    return nullptr;
  }
  return p;
}

GXSTR BcTinyXmlHelper::allocWideString(const char* s) {
  int32_t n = getWideStringLength(s, -1);
  if (n <= 0) return nullptr;
  GXSTR p = static_cast<GXSTR>(std::malloc(static_cast<size_t>(n) * sizeof(GXCHAR)));
  if (p && getWideString(s, -1, p, n) != n) {
    std::free(p);
    return nullptr;
  }
  return p;
}

void BcTinyXmlHelper::allocUTF8String_free(char* s) { std::free(s); }

void BcTinyXmlHelper::allocWideString_free(GXSTR s) { std::free(s); }

int32_t BcTinyXmlHelper::fprintf(GXFILE fp, const char* format, ...) {
  if (!fp || !format) return -1;
  char piece[2048];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (n < 0) return -1;
  size_t len = n < static_cast<int>(sizeof piece) ? static_cast<size_t>(n) : sizeof piece - 1;
  // The CRs go into a buffer of their own, which has room for one per LF.
  char out[2 * sizeof piece];
  size_t k = 0;
  for (size_t i = 0; i < len; ++i) {
    if (piece[i] == '\n' && (i == 0 || piece[i - 1] != '\r')) out[k++] = '\r';
    out[k++] = piece[i];
  }
  if (k == 0) return 0;
  int32_t w = gxWrite(out, 1, static_cast<uint32_t>(k), fp);
  return w == static_cast<int32_t>(k) ? w : -1;
}

BcTinyXmlStr::BcTinyXmlStr(GXCSTR s) : m_str(BcTinyXmlHelper::allocUTF8String(s)) {}

BcTinyXmlStr::~BcTinyXmlStr() { BcTinyXmlHelper::allocUTF8String_free(m_str); }
