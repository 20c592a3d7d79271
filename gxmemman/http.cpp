// HTTP client over libcurl.
//
// Requests go out exactly as the client defines them: HTTP/1.0, our agent
// text, no accept types on a download, the multipart headers on an upload,
// and none of curl's own extra headers. Each request uses its own easy
// handle, so nothing but the settings lasts between calls. Proxies come
// from the environment (http_proxy, no_proxy), which is this system's
// preconfigured proxy setting, unless the caller names its own or none.
//
// libcurl (with the thirty libraries it needs) is loaded on the first
// request rather than with every program that links this library: most
// runs, a command-line print among them, never make one, and loading it
// took a good part of their start. Without it a request fails as when no
// connection can be made.
#include "gxmemman/http.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "path_internal.h"

namespace {

CURLcode NoSetopt(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode NoGetinfo(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }

// The libcurl functions the client uses, bound when it is first needed.
// Unbound (the library cannot be loaded), each answers failure.
struct CURLAPI {
  CURLcode (*global_init)(long) = [](long) { return CURLE_FAILED_INIT; };
  CURL* (*easy_init)() = [] { return static_cast<CURL*>(nullptr); };
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = NoSetopt;
  CURLcode (*easy_perform)(CURL*) = [](CURL*) { return CURLE_FAILED_INIT; };
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = NoGetinfo;
  void (*easy_cleanup)(CURL*) = [](CURL*) {};
  curl_slist* (*slist_append)(curl_slist*, const char*) = [](curl_slist*, const char*) {
    return static_cast<curl_slist*>(nullptr);
  };
  void (*slist_free_all)(curl_slist*) = [](curl_slist*) {};
  CURLU* (*url)() = [] { return static_cast<CURLU*>(nullptr); };
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int) = [](CURLU*, CURLUPart, const char*,
                                                                         unsigned int) { return CURLUE_BAD_HANDLE; };
  CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned int) = [](const CURLU*, CURLUPart, char**,
                                                                          unsigned int) { return CURLUE_BAD_HANDLE; };
  void (*url_cleanup)(CURLU*) = [](CURLU*) {};
  void (*free)(void*) = [](void*) {};
};

template <typename F>
bool Bind(void* library, const char* name, F* slot) {
  void* f = dlsym(library, name);
  if (f) *slot = reinterpret_cast<F>(f);
  return f != nullptr;
}

const CURLAPI& CurlApi() {
  static const CURLAPI api = [] {
    CURLAPI a;
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return a;
    CURLAPI b;
    // Every function or none: a library without one of them is not used.
    const bool all = Bind(lib, "curl_global_init", &b.global_init) && Bind(lib, "curl_easy_init", &b.easy_init) &&
                     Bind(lib, "curl_easy_setopt", &b.easy_setopt) &&
                     Bind(lib, "curl_easy_perform", &b.easy_perform) &&
                     Bind(lib, "curl_easy_getinfo", &b.easy_getinfo) &&
                     Bind(lib, "curl_easy_cleanup", &b.easy_cleanup) &&
                     Bind(lib, "curl_slist_append", &b.slist_append) &&
                     Bind(lib, "curl_slist_free_all", &b.slist_free_all) && Bind(lib, "curl_url", &b.url) &&
                     Bind(lib, "curl_url_set", &b.url_set) && Bind(lib, "curl_url_get", &b.url_get) &&
                     Bind(lib, "curl_url_cleanup", &b.url_cleanup) && Bind(lib, "curl_free", &b.free);
    return all ? b : a;  // the library stays loaded for the process
  }();
  return api;
}

}  // namespace

// The calls below reach libcurl through the table.
#undef curl_easy_setopt
#define curl_global_init CurlApi().global_init
#define curl_easy_init CurlApi().easy_init
#define curl_easy_setopt CurlApi().easy_setopt
#define curl_easy_perform CurlApi().easy_perform
#undef curl_easy_getinfo
#define curl_easy_getinfo CurlApi().easy_getinfo
#define curl_easy_cleanup CurlApi().easy_cleanup
#define curl_slist_append CurlApi().slist_append
#define curl_slist_free_all CurlApi().slist_free_all
#define curl_url CurlApi().url
#define curl_url_set CurlApi().url_set
#define curl_url_get CurlApi().url_get
#define curl_url_cleanup CurlApi().url_cleanup
#define curl_free CurlApi().free

namespace {

const char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)";
const char kBoundary[] = "------WindowsPublishWizard";
constexpr size_t kReadPiece = 1024;    // download pieces handed to the callback
constexpr size_t kUploadPiece = 2048;  // file pieces of an upload
constexpr size_t kMaxEscapeInput = 1024;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Utf8(GXCSTR s) { return kvos::ToUtf8(std::u16string_view(s, kvos::U16Len(s))); }

// Host names may not carry anything that changes the address's structure
// (user info, path, query, blanks or control characters).
bool ValidHost(const std::string& host) {
  if (host.empty()) return false;
  bool bracketed = host.front() == '[' && host.back() == ']';
  for (unsigned char c : host) {
    if (c <= 0x20 || c == 0x7F) return false;
    if (strchr("/?#@\\\"<>`{}|^%", c)) return false;
    if ((c == ':' || c == '[' || c == ']') && !bracketed) return false;
  }
  return true;
}

// The request target: the object name as given (with a leading '/'), with
// only the bytes that cannot stand in a request line escaped (controls,
// blank, DEL, bytes of 0x80 and above) and '#', which would end the path.
std::string RequestTarget(GXCSTR object) {
  std::string raw = object ? Utf8(object) : std::string();
  std::string out;
  if (raw.empty() || raw[0] != '/') out += '/';
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : raw) {
    if (c <= 0x20 || c >= 0x7F || c == '#') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A text to stand inside a quoted parameter of the part header: quotes and
// line breaks escaped as in HTML forms, so a name cannot end the header.
std::string QuotedParam(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

// The proxy address curl is given for a "host:port" or "host" text: empty
// for a direct connection; false when the host or the port does not read.
bool ProxyAddress(const std::u16string& text, std::string* out) {
  out->clear();
  if (text.empty()) return true;
  std::string host = kvos::ToUtf8(text);
  long port = 80;
  const size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    const std::string digits = host.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    port = std::strtol(digits.c_str(), nullptr, 10);
    host.resize(colon);
  }
  if (!ValidHost(host) || port < 1 || port > 65535) return false;
  *out = "http://" + host + ":" + std::to_string(port);
  return true;
}

// An easy handle with the settings every request shares; null on failure.
// A null proxy leaves curl to the environment's.
CURL* OpenRequest(GXCSTR server, GXCSTR object, uint16_t port, uint32_t timeout, uint32_t replyTimeout,
                  uint32_t deadline,
                  const std::string& agent, const std::u16string* proxy) {
  if (!server) return nullptr;
  std::string host = Utf8(server);
  if (!ValidHost(host)) return nullptr;
  std::string proxyAddress;
  if (proxy && !ProxyAddress(*proxy, &proxyAddress)) return nullptr;
  GlobalInit();
  CURL* h = curl_easy_init();
  if (!h) return nullptr;
  std::string url = "http://" + host + ":" + std::to_string(port) + RequestTarget(object);
  bool ok = curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_0}) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_USERAGENT, agent.empty() ? kAgent : agent.c_str()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  // An empty proxy text makes curl connect directly, past the environment;
  // a proxy of the caller's is used for every host (no_proxy does not
  // apply to it).
  if (ok && proxy) ok = curl_easy_setopt(h, CURLOPT_PROXY, proxyAddress.c_str()) == CURLE_OK;
  if (ok && proxy && !proxyAddress.empty()) ok = curl_easy_setopt(h, CURLOPT_NOPROXY, "") == CURLE_OK;
  if (ok && timeout != 0) {
    ok = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long{timeout}) == CURLE_OK;
  }
  // No wait for the answer is without end: a server that stays silent
  // (less than a byte a second) for the reply time-out ends the request.
  const uint32_t reply = replyTimeout != 0 ? replyTimeout : kBcHttpReplyTimeoutMs;
  if (ok) {
    ok = curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long((reply + 999) / 1000)) == CURLE_OK;
  }
  // A server that sends a little now and then holds no request past its
  // deadline, when the caller gives one.
  if (ok && deadline != 0) ok = curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long{deadline}) == CURLE_OK;
  if (!ok) {
    curl_easy_cleanup(h);
    return nullptr;
  }
  return h;
}

// Header list; curl's own defaults we do not send are listed with an empty
// value, which removes them.
curl_slist* HeaderList(std::initializer_list<const char*> lines) {
  curl_slist* list = nullptr;
  for (const char* line : lines) {
    curl_slist* next = curl_slist_append(list, line);
    if (!next) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = next;
  }
  return list;
}

// A request's handle and header list, released together when the request
// is done.
struct Request {
  CURL* handle = nullptr;
  curl_slist* headers = nullptr;
  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request() {
    if (handle) curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
  }
  bool ready() const { return handle && headers; }
};

// What a download and an upload share: the caller's callback and the
// status it is given, the local file and the result so far.
struct Transfer {
  BCHTTPCALLBACK callback = nullptr;
  void* user = nullptr;
  BCHTTPSTATUS status{};
  int fd = -1;
  int32_t result = BCHTTP_OK;

  void Begin(BCHTTPCALLBACK cb, void* data, GXCSTR server, GXCSTR object) {
    callback = cb;
    user = data;
    status.server = server;
    status.object = object;
  }
};

bool StartsWithNoCase(const char* s, size_t n, const char* prefix) {
  size_t p = strlen(prefix);
  return n >= p && strncasecmp(s, prefix, p) == 0;
}

// Decimal value of a header text, as the 32-bit quantity the status record
// holds (leading blanks skipped; stops at the first non-digit).
uint32_t DecimalU32(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  uint32_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return v;
}


// ------------------------------------------------------------- download

struct Download : Transfer {
  std::string path;  // empty: no local file
  bool headersDone = false;
  std::string statusCode;  // of the current header block
};

size_t DownloadHeader(char* line, size_t size, size_t n, void* ud) {
  Download& d = *static_cast<Download*>(ud);
  size_t len = size * n;
  if (StartsWithNoCase(line, len, "HTTP/")) {
    // A new header block (an informational answer may come first).
    const char* sp = static_cast<const char*>(memchr(line, ' ', len));
    d.statusCode.clear();
    if (sp) d.statusCode.assign(sp + 1, line + len - (sp + 1));
    d.status.length = 0;
  } else if (StartsWithNoCase(line, len, "Content-Length:")) {
    size_t off = strlen("Content-Length:");
    std::string value(line + off, std::min<size_t>(len - off, 256));
    d.status.length = DecimalU32(value);
  } else if ((len == 2 && line[0] == '\r' && line[1] == '\n') || (len == 1 && line[0] == '\n')) {
    if (d.statusCode.size() >= 1 && d.statusCode[0] == '1') return len;  // 1xx: more follows
    d.headersDone = true;
    if (d.statusCode.compare(0, 3, "200") != 0) {
      d.result = BCHTTP_BAD_ANSWER;
      return 0;  // stops the transfer; no file is created
    }
    if (!d.path.empty()) {
      // A regular file only: a FIFO named as the target is not waited on,
      // and a link named as it is not written through.
      d.fd = kvos::OpenRegularFile(d.path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
      if (d.fd < 0) {
        d.result = BCHTTP_BAD_ANSWER;
        return 0;
      }
    }
  }
  return len;
}

size_t DownloadBody(char* data, size_t size, size_t n, void* ud) {
  Download& d = *static_cast<Download*>(ud);
  size_t total = size * n;
  for (size_t off = 0; off < total; off += kReadPiece) {
    size_t piece = std::min(kReadPiece, total - off);
    d.status.data = data + off;
    d.status.count = static_cast<uint32_t>(piece);
    d.status.sofar += static_cast<uint32_t>(piece);
    if (d.callback && d.callback(&d.status, d.user) == 0) {
      d.result = BCHTTP_GET_CANCELLED;
      return 0;
    }
    if (d.fd >= 0 && !gxpath::WriteAll(d.fd, data + off, piece)) {
      d.result = BCHTTP_BAD_ANSWER;
      return 0;
    }
  }
  return total;
}

// Errors that mean the request never reached the server.
// Whether a request ended on the reply time-out: it timed out once the
// connection was made (a connect time-out leaves the connect time 0).
bool Silent(CURL* h, CURLcode rc) {
  curl_off_t connected = 0;
  return rc == CURLE_OPERATION_TIMEDOUT && curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK &&
         connected > 0;
}

bool IsOpenError(CURLcode rc) {
  switch (rc) {
    case CURLE_FAILED_INIT:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_OUT_OF_MEMORY:
      return true;
    default:
      return false;
  }
}

// --------------------------------------------------------------- upload

struct Upload : Transfer {
  std::string head;     // part header
  std::string trailer;  // closing boundary
  uint64_t fileSize = 0;
  uint64_t fileSent = 0;
  size_t headSent = 0;
  size_t trailerSent = 0;
  bool started = false;  // the body began to go out
  char piece[kUploadPiece];
};

size_t UploadRead(char* buf, size_t size, size_t n, void* ud) {
  Upload& u = *static_cast<Upload*>(ud);
  size_t room = size * n;
  u.started = true;
  if (u.headSent < u.head.size()) {
    size_t k = std::min(room, u.head.size() - u.headSent);
    memcpy(buf, u.head.data() + u.headSent, k);
    u.headSent += k;
    return k;
  }
  if (u.fileSent < u.fileSize) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(u.fileSize - u.fileSent, kUploadPiece));
    want = std::min(want, room);
    ssize_t got;
    do {
      got = read(u.fd, u.piece, want);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      u.result = BCHTTP_UPLOAD_FAILED;  // the file shrank or cannot be read
      return CURL_READFUNC_ABORT;
    }
    memcpy(buf, u.piece, static_cast<size_t>(got));
    u.fileSent += static_cast<uint64_t>(got);
    u.status.data = u.piece;
    u.status.count = static_cast<uint32_t>(got);
    u.status.sofar = static_cast<uint32_t>(u.fileSent);
    if (u.callback && u.callback(&u.status, u.user) == 0) {
      u.result = BCHTTP_POST_CANCELLED;
      return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(got);
  }
  size_t k = std::min(room, u.trailer.size() - u.trailerSent);
  memcpy(buf, u.trailer.data() + u.trailerSent, k);
  u.trailerSent += k;
  return k;
}

size_t DropAnswer(char*, size_t size, size_t n, void*) { return size * n; }

// Copies a text into a caller's buffer of size characters; false when it
// does not fit (the buffer then holds an empty text).
bool CopyOut(const std::u16string& s, GXSTR out, uint32_t size) {
  if (!out || s.size() + 1 > size) return false;
  memcpy(out, s.data(), s.size() * sizeof(GXCHAR));
  out[s.size()] = 0;
  return true;
}

}  // namespace

bcHttpConnection::bcHttpConnection() : timeout_(0), callback_(nullptr), user_(nullptr), result_(0) {}

bcHttpConnection::~bcHttpConnection() = default;

BOOL bcHttpConnection::SetProxy(GXCSTR host, uint16_t port) {
  proxySet_ = false;
  proxy_.clear();
  if (!host || !host[0]) return 1;
  if (!ValidHost(Utf8(host))) return 0;
  const std::u16string text =
      std::u16string(host, kvos::U16Len(host)) + u":" + kvos::ToUtf16(std::to_string(port));
  SetProxy(text.c_str());
  return 1;
}

void bcHttpConnection::SetTimeout(uint32_t ms) { timeout_ = ms; }

void bcHttpConnection::SetReplyTimeout(uint32_t ms) { replyTimeout_ = ms; }
void bcHttpConnection::SetDeadline(uint32_t ms) { deadline_ = ms; }

void bcHttpConnection::SetCallback(BCHTTPCALLBACK callback, void* user) {
  callback_ = callback;
  user_ = user;
}

void bcHttpConnection::SetAgent(const char* agent) { agent_ = agent ? agent : ""; }

void bcHttpConnection::SetProxy(GXCSTR proxy) {
  proxySet_ = proxy != nullptr;
  proxy_ = proxy ? std::u16string(proxy, kvos::U16Len(proxy)) : std::u16string();
}

BOOL bcHttpConnection::Get(GXCSTR server, GXCSTR object, uint16_t port, GXCSTR localPath) {
  result_ = BCHTTP_OK;
  Request req;
  req.handle = OpenRequest(server, object, port, timeout_, replyTimeout_, deadline_, agent_, proxySet_ ? &proxy_ : nullptr);
  req.headers = HeaderList({"Accept:", "Pragma:", "Connection: Keep-Alive"});
  if (!req.ready()) {
    result_ = BCHTTP_OPEN_FAILED;
    return 0;
  }
  CURL* h = req.handle;
  curl_slist* headers = req.headers;
  Download d;
  d.Begin(callback_, user_, server, object);
  if (localPath) d.path = kvos::NativePath(std::u16string_view(localPath, kvos::U16Len(localPath)));

  CURLcode rc = CURLE_FAILED_INIT;
  if (curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, DownloadHeader) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_HEADERDATA, &d) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DownloadBody) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &d) == CURLE_OK) {
    rc = curl_easy_perform(h);
  }
  if (d.result == BCHTTP_OK && rc != CURLE_OK) {
    d.result = Silent(h, rc) ? BCHTTP_TIMED_OUT
               : !d.headersDone && IsOpenError(rc) ? BCHTTP_OPEN_FAILED
                                                   : BCHTTP_BAD_ANSWER;
  }
  if (d.result == BCHTTP_OK && !d.headersDone) d.result = BCHTTP_BAD_ANSWER;
  if (d.result == BCHTTP_OK) {
    // The end of the object is reported with a piece of 0 bytes.
    static const char kNone[1] = {0};
    d.status.data = kNone;
    d.status.count = 0;
    if (d.callback && d.callback(&d.status, d.user) == 0) d.result = BCHTTP_GET_CANCELLED;
  }
  if (d.fd >= 0 && close(d.fd) != 0 && d.result == BCHTTP_OK) d.result = BCHTTP_BAD_ANSWER;
  result_ = d.result;
  return result_ == BCHTTP_OK;
}

BOOL bcHttpConnection::Post(GXCSTR server, GXCSTR object, uint16_t port, GXCSTR fieldName,
                            GXCSTR localPath) {
  result_ = BCHTTP_OK;
  Request req;
  req.handle = OpenRequest(server, object, port, timeout_, replyTimeout_, deadline_, agent_, proxySet_ ? &proxy_ : nullptr);
  std::string contentType = std::string("Content-Type: multipart/form-data; boundary=") + kBoundary;
  req.headers = HeaderList({"Accept: */*", "Accept-Language: en-us", contentType.c_str(),
                            "Accept-Encoding: gzip, deflate", "Connection: Keep-Alive", "Pragma:",
                            "Expect:"});
  if (!req.ready()) {
    result_ = BCHTTP_OPEN_FAILED;
    return 0;
  }
  CURL* h = req.handle;
  curl_slist* headers = req.headers;
  Upload u;
  u.Begin(callback_, user_, server, object);

  std::string path = localPath ? kvos::NativePath(std::u16string_view(localPath, kvos::U16Len(localPath)))
                               : std::string();
  struct stat st {};
  if (!path.empty()) u.fd = kvos::OpenRegularFile(path, O_RDONLY);  // never waits on a FIFO
  if (u.fd < 0 || fstat(u.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // Nothing is sent when the file cannot be read.
    if (u.fd >= 0) close(u.fd);
    result_ = BCHTTP_UPLOAD_FAILED;
    return 0;
  }
  u.fileSize = static_cast<uint64_t>(st.st_size);
  u.status.length = static_cast<uint32_t>(u.fileSize);
  size_t slash = path.rfind('/');
  std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string field = fieldName ? Utf8(fieldName) : std::string();
  u.head = std::string("--") + kBoundary + "\r\n" + "content-disposition: form-data; name=\"" +
           QuotedParam(field) + "\"; filename=\"" + QuotedParam(fileName) + "\"\r\n\r\n";
  u.trailer = std::string("\r\n--") + kBoundary + "--\r\n";
  curl_off_t total = static_cast<curl_off_t>(u.head.size() + u.fileSize + u.trailer.size());

  CURLcode rc = CURLE_FAILED_INIT;
  if (curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, total) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_READFUNCTION, UploadRead) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_READDATA, &u) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DropAnswer) == CURLE_OK) {
    rc = curl_easy_perform(h);
  }
  close(u.fd);
  if (u.result == BCHTTP_OK && rc != CURLE_OK) {
    u.result = u.started ? BCHTTP_UPLOAD_FAILED : BCHTTP_OPEN_FAILED;
  }
  result_ = u.result;
  return result_ == BCHTTP_OK;
}

BOOL bcHttpConnection::CrackURL(GXCSTR url, GXSTR server, uint32_t serverSize, GXSTR object,
                                uint32_t objectSize, uint16_t* port) {
  if (server && serverSize) server[0] = 0;
  if (object && objectSize) object[0] = 0;
  if (port) *port = 0;
  if (!url || !*url) return 0;
  GlobalInit();
  CURLU* u = curl_url();
  if (!u) return 0;
  std::string text = Utf8(url);
  char* host = nullptr;
  char* path = nullptr;
  char* query = nullptr;
  char* portText = nullptr;
  BOOL ok = 0;
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, CURLU_URLDECODE) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_PORT, &portText, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    std::string objectText = path;
    if (curl_url_get(u, CURLUPART_QUERY, &query, CURLU_URLDECODE) == CURLUE_OK && query) {
      objectText += '?';
      objectText += query;
    }
    long portNumber = strtol(portText, nullptr, 10);
    if (*host && portNumber > 0 && portNumber <= 65535 &&
        CopyOut(kvos::ToUtf16(host), server, serverSize) &&
        CopyOut(kvos::ToUtf16(objectText), object, objectSize)) {
      if (port) *port = static_cast<uint16_t>(portNumber);
      ok = 1;
    } else {
      if (server && serverSize) server[0] = 0;
      if (object && objectSize) object[0] = 0;
    }
  }
  curl_free(host);
  curl_free(path);
  curl_free(query);
  curl_free(portText);
  curl_url_cleanup(u);
  return ok;
}

BOOL bcHttpConnection::EscapeURL(GXCSTR text, GXSTR out, uint32_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!text || !*text) return 0;
  std::string utf8 = Utf8(text);
  if (utf8.size() > kMaxEscapeInput) return 0;
  static const char16_t hex[] = u"0123456789ABCDEF";
  uint32_t pos = 0;
  for (unsigned char c : utf8) {
    // Room for the terminator is always kept: an escape needs four free
    // characters, a plain character two.
    uint32_t need = c >= 0x80 ? 4 : 2;
    if (size - pos < need) {
      out[0] = 0;
      return 0;
    }
    if (c >= 0x80) {
      out[pos++] = u'%';
      out[pos++] = hex[c >> 4];
      out[pos++] = hex[c & 15];
    } else {
      out[pos++] = c;
    }
  }
  out[pos] = 0;
  return 1;
}

DWORD bcHttpConnection::RasConnected(BOOL* connected) {
  if (connected) *connected = 0;
  return 0;
}

DWORD bcHttpConnection::CheckEnableAutodial(BOOL* enabled) {
  if (enabled) *enabled = 0;
  return 0;
}

DWORD bcHttpConnection::CheckNoNetAutodial(BOOL* enabled) {
  if (enabled) *enabled = 0;
  return 0;
}
