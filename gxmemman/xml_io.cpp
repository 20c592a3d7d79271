// File, stream and network input and output of the XML classes, and the
// text conversions of BcTinyXmlHelper.
#include "xml_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tinyxml.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kvos/utf.h"

namespace gxxml {
namespace {

// Where printed bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Put(const char* p, size_t n) = 0;
};

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : m_fd(fd) {}
  bool Put(const char* p, size_t n) override {
    while (n) {
      ssize_t w = ::write(m_fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }

 private:
  int m_fd;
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
    for (size_t i = 0; i < n; ++i) {
      if (p[i] != '\n') continue;
      bool hasCr = i > 0 ? p[i - 1] == '\r' : m_lastCr;
      if (!hasCr) {
        m_out.append(p + start, i - start);
        m_out.push_back('\r');
        start = i;
      }
    }
    if (n) m_lastCr = p[n - 1] == '\r';
    if (start == 0) return m_sink.Put(p, n);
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

}  // namespace

bool DecodeXmlBytes(const uint8_t* data, size_t n, std::string* out) {
  if (!data || n == 0) return false;
  if (n >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    std::u16string w((n - 2) / 2, u'\0');
    for (size_t i = 0; i < w.size(); ++i) {
      w[i] = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    }
    *out = kvos::ToUtf8(w);
  } else {
    out->assign(reinterpret_cast<const char*>(data), n);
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
  std::string native = kvos::NativePath(std::u16string_view(path, kvos::U16Len(path)));
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    out->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out->size()) {
      ssize_t r = ::read(fd, out->data() + got, out->size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    out->resize(got);
  }
  ::close(fd);
  return ok;
}

bool ReadWholeStream(GXFILE fp, std::string* out) {
  (void)fp;
  out->clear();
  return false;
}

bool PrintToFile(const TiXmlDocument& doc, GXCSTR path) {
  std::string native = kvos::NativePath(std::u16string_view(path, kvos::U16Len(path)));
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  FdSink sink(fd);
  bool ok = PrintTo(doc, sink);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool PrintToStream(const TiXmlDocument& doc, GXFILE fp) {
  (void)doc;
  (void)fp;
  return false;
}

bool Download(GXCSTR url, GXSTR temp, int32_t size) {
  (void)url;
  if (temp && size > 0) temp[0] = 0;
  return false;
}

void RemoveFile(GXCSTR path) {
  std::string native = kvos::NativePath(std::u16string_view(path, kvos::U16Len(path)));
  ::unlink(native.c_str());
}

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
  (void)fp;
  (void)format;
  return -1;
}

BcTinyXmlStr::BcTinyXmlStr(GXCSTR s) : m_str(BcTinyXmlHelper::allocUTF8String(s)) {}

BcTinyXmlStr::~BcTinyXmlStr() { BcTinyXmlHelper::allocUTF8String_free(m_str); }
