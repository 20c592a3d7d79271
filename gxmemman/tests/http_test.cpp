// HTTP client against a small HTTP server the test runs on 127.0.0.1 in a
// thread. Every wait of the server is bounded in time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gxmemman/http.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

using Clock = std::chrono::steady_clock;

// The agent line sent unless SetAgent replaces it. It carries its own line end so it can be
// spliced into an expected request.
const char kAgentLine[] =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n";

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error return; otherwise SIGPIPE would end the test process when a client
// cancels early.
void SendAll(int fd, const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;  // the client went away
    off += static_cast<size_t>(n);
  }
}

// Returns a listening socket, or -1 with port left untouched. The caller owns the descriptor.
int ListenLoopback(int backlog, uint16_t* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;  // chosen by the kernel
  socklen_t len = sizeof a;
  // The order matters: the kernel picks the port during bind, and getsockname then overwrites the
  // zero in a.sin_port with it.
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// Serves one request per connection: reads the request (headers and the
// body its Content-Length announces), records its raw bytes and lets the
// responder answer; then closes the connection.
class TestServer {
 public:
  using Responder = std::function<void(int fd, const std::string& request)>;

  // The thread starts in the constructor's body, when the members declared after thread_ already
  // exist, so Run may use the mutex and the request list. If listening failed no thread runs, and
  // tests check ok() before going on.
  explicit TestServer(Responder respond) : respond_(std::move(respond)) {
    listen_ = ListenLoopback(8, &port_);
    if (listen_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  // The listener is closed only after the join, so Run never polls a closed descriptor. The join
  // can wait for the 50 ms poll and for a responder still at work, which is why responders must
  // end by themselves.
  ~TestServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) close(listen_);
  }
  bool ok() const { return listen_ >= 0; }
  uint16_t port() const { return port_; }
  // Returns a copy made under the lock, because the server thread may append meanwhile.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      // The short wait lets the loop notice stop_ even when no client connects.
      if (poll(&p, 1, 50) <= 0) continue;
      int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string request = ReadRequest(fd);
      {
        // The request is recorded before the answer goes out, so a client that has received its
        // answer can rely on Requests() containing it. The lock is released before the responder
        // runs, which may take long.
        std::lock_guard<std::mutex> lock(mu_);
        requests_.push_back(request);
      }
      respond_(fd, request);
      // Ends the answer with an end-of-stream. A client that got no Content-Length recognises the
      // end of the body by it.
      shutdown(fd, SHUT_WR);
      close(fd);
    }
  }

  // Reads until the headers and the announced body are in, the peer closes
  // or five seconds pass.
  static std::string ReadRequest(int fd) {
    std::string data;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // npos means the blank line after the headers has not arrived; afterwards this is the total
    // size to wait for.
    size_t need = std::string::npos;
    while (Clock::now() < deadline) {
      if (need == std::string::npos) {
        size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
          // Counts the headers with their blank line, then adds the announced body: headers ending
          // at offset 100 and a Content-Length of 20 give 100 + 4 + 20 = 124.
          need = end + 4;
          std::string lower = data.substr(0, end);
          // Header names are case-insensitive, so the search runs on a lowered copy while data
          // keeps the raw bytes for the comparison.
          for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
          size_t cl = lower.find("\r\ncontent-length:");
          // 17 is the length of the searched text including its leading line break; strtoul skips
          // the space and stops at the first non-digit.
          if (cl != std::string::npos) need += strtoul(lower.c_str() + cl + 17, nullptr, 10);
        }
      }
      // Checked before waiting again: a complete request often arrives in one piece, and a client
      // waiting for its answer sends nothing more.
      if (need != std::string::npos && data.size() >= need) break;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      // When the peer closes early, the part received so far is still returned and recorded.
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    return data;
  }

  // Runs on the server thread, so whatever it captures must stay valid until the server is
  // destroyed.
  Responder respond_;
  int listen_ = -1;
  uint16_t port_ = 0;
  // Written by the destroying thread and read by the server thread, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards requests_, which both threads touch.
  std::mutex mu_;
  std::vector<std::string> requests_;
};

// Keeps its own copy of the bytes, since the server thread sends them after this function has
// returned. An empty string makes the server close without answering.
TestServer::Responder Answer(std::string bytes) {
  return [bytes](int fd, const std::string&) { SendAll(fd, bytes); };
}

// Repeats the alphabet so that lost or swapped pieces show: 1024 is 39 * 26 + 10, so a second
// 1024-byte piece begins with 'k', not 'a'.
std::string Body(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Records every callback call; returns 0 at call number cancelAt (1-based).
struct Recorder {
  // counts, sofar and lengths grow together, one entry per call, so the same index in the three
  // describes one call.
  std::vector<uint32_t> counts;
  std::vector<uint32_t> sofar;
  std::vector<uint32_t> lengths;
  std::string bytes;
  std::u16string server, object;
  // Calls count from 1, so the default 0 never matches and nothing is cancelled.
  int cancelAt = 0;

  // Static so that it fits a plain callback pointer; the recorder itself comes back through user.
  // The piece is recorded before the cancel decision, so bytes includes the piece that was
  // refused.
  static int Call(BCHTTPSTATUS* s, void* user) {
    Recorder& r = *static_cast<Recorder*>(user);
    r.counts.push_back(s->count);
    r.sofar.push_back(s->sofar);
    r.lengths.push_back(s->length);
    r.server = s->server;
    r.object = s->object;
    EXPECT_EQ(s->reserved1, 0u);
    EXPECT_EQ(s->reserved2, 0u);
    // The closing call reports 0 bytes, and data is not touched then.
    if (s->count) r.bytes.append(static_cast<const char*>(s->data), s->count);
    return static_cast<int>(r.counts.size()) == r.cancelAt ? 0 : 1;
  }
};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class HttpTest : public ::testing::Test {
 protected:
  // Runs once before the fixture's first test and changes the environment of the whole process, so
  // a test that sets a proxy variable has to remove it again.
  static void SetUpTestSuite() {
    // The requests go straight to the test server.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
  }
};

struct GetCase {
  const char* name;
  std::string answer;
  BOOL ok;
  // The result code expected after Get: 0 for a complete answer, 2 for an answer that is refused,
  // missing or cut short.
  int32_t code;
  bool file;           // the local file exists afterwards
  std::string stored;  // its content
  // 0 when the answer carries no such header. Compared only in the rows that succeed.
  uint32_t length;     // Content-Length seen by the callback
};

TEST_F(HttpTest, GetAnswers) {
  std::string big = Body(3000);
  const GetCase cases[] = {
      {"with length", "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + big, 1, 0, true, big, 3000},
      {"without length", "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + big, 1, 0, true, big, 0},
      {"HTTP/1.1 answer", "HTTP/1.1 200 OK\r\ncontent-length: 3000\r\n\r\n" + big, 1, 0, true, big,
       3000},
      {"empty", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 1, 0, true, "", 0},
      {"404", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", 0, 2, false, "", 9},
      {"302", "HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\n", 0, 2, false, "", 0},
      {"cut short", "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + Body(100), 0, 2, true,
       Body(100), 5000},
      {"no answer", "", 0, 2, false, "", 0},
      {"garbage", "hello\r\n\r\n", 0, 2, false, "", 0},
  };
  for (const GetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets its own server and folder, so a file left by one case cannot satisfy the
    // next.
    TestServer server(Answer(c.answer));
    ASSERT_TRUE(server.ok());
    std::string path = kvtest::NewTempDir() + "/got.xml";
    Recorder rec;
    bcHttpConnection http;
    http.SetCallback(Recorder::Call, &rec);
    EXPECT_EQ(http.Get(u"127.0.0.1", u"/file.xml", server.port(), kvos::ToUtf16(path).c_str()), c.ok);
    EXPECT_EQ(http.GetResultCode(), c.code);
    // The refused answers leave no file behind, while the one cut short keeps the 100 bytes that
    // arrived although Get reports failure.
    EXPECT_EQ(Exists(path), c.file);
    if (c.file) {
      EXPECT_EQ(kvtest::ReadFile(path), c.stored);
    }
    if (c.ok) {
      // Pieces of at most 1024 bytes, counted up, ended by a call with 0.
      ASSERT_FALSE(rec.counts.empty());
      EXPECT_EQ(rec.counts.back(), 0u);
      uint32_t sum = 0;
      for (size_t i = 0; i < rec.counts.size(); ++i) {
        EXPECT_LE(rec.counts[i], 1024u);
        sum += rec.counts[i];
        // The running total includes the piece being reported. 3000 bytes need at least three
        // pieces, for instance 1024, 2048 and 3000, and the closing call repeats the last total.
        EXPECT_EQ(rec.sofar[i], sum);
        EXPECT_EQ(rec.lengths[i], c.length);
      }
      EXPECT_EQ(rec.bytes, c.stored);
      EXPECT_EQ(rec.server, u"127.0.0.1");
      EXPECT_EQ(rec.object, u"/file.xml");
    } else if (c.code == 2 && !c.file) {
      // An answer refused at its headers never reaches the callback. The cut-short case is left
      // out because its 100 bytes may have been reported before the failure.
      EXPECT_TRUE(rec.counts.empty());
    }
  }
}

TEST_F(HttpTest, GetWithoutLocalFileStillReads) {
  std::string body = Body(1500);
  TestServer server(Answer("HTTP/1.0 200 OK\r\n\r\n" + body));
  ASSERT_TRUE(server.ok());
  Recorder rec;
  bcHttpConnection http;
  http.SetCallback(Recorder::Call, &rec);
  // With no file name the body is still read to its end and goes to the callback alone.
  EXPECT_EQ(http.Get(u"127.0.0.1", u"/x", server.port(), nullptr), 1);
  EXPECT_EQ(rec.bytes, body);
}

TEST_F(HttpTest, CallbackCancels) {
  std::string body = Body(10000);
  struct {
    int cancelAt;
    // The callback is asked before a piece is written. Cancelling call 1 leaves an empty file;
    // cancelling call 3 leaves two pieces of 1024, which makes 2048.
    size_t stored;  // bytes in the file: the pieces before the cancelling one
  } cases[] = {{1, 0}, {3, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancelAt);
    TestServer server(Answer("HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n" + body));
    ASSERT_TRUE(server.ok());
    std::string path = kvtest::NewTempDir() + "/part.bin";
    Recorder rec;
    rec.cancelAt = c.cancelAt;
    bcHttpConnection http;
    http.SetCallback(Recorder::Call, &rec);
    EXPECT_EQ(http.Get(u"127.0.0.1", u"/big", server.port(), kvos::ToUtf16(path).c_str()), 0);
    EXPECT_EQ(http.GetResultCode(), 3);
    // No further call follows the cancelling one, not even the closing call with 0 bytes.
    EXPECT_EQ(rec.counts.size(), static_cast<size_t>(c.cancelAt));
    // The partial file stays for the caller to remove.
    ASSERT_TRUE(Exists(path));
    std::string stored = kvtest::ReadFile(path);
    EXPECT_EQ(stored.size(), c.stored);
    EXPECT_EQ(stored, body.substr(0, stored.size()));
  }
}

TEST_F(HttpTest, LocalFileThatCannotBeCreatedFails) {
  TestServer server(Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  ASSERT_TRUE(server.ok());
  // Missing folders are not created on the way; the request fails with the same code as a bad
  // answer.
  std::string path = kvtest::NewTempDir() + "/missing-folder/x.xml";
  bcHttpConnection http;
  EXPECT_EQ(http.Get(u"127.0.0.1", u"/x", server.port(), kvos::ToUtf16(path).c_str()), 0);
  EXPECT_EQ(http.GetResultCode(), 2);
}

// A link named as the download's file is neither followed nor replaced:
// the file it points at keeps its bytes.
TEST_F(HttpTest, LinkAsLocalFileFailsAndItsFileStays) {
  const std::string dir = kvtest::NewTempDir();
  const std::string target = dir + "/kept.txt", link = dir + "/x.xml";
  ASSERT_TRUE(kvtest::WriteFile(target, "kept"));
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  TestServer server(Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  ASSERT_TRUE(server.ok());
  bcHttpConnection http;
  EXPECT_EQ(http.Get(u"127.0.0.1", u"/x", server.port(), kvos::ToUtf16(link).c_str()), 0);
  EXPECT_EQ(http.GetResultCode(), 2);
  EXPECT_EQ(kvtest::ReadFile(target), "kept");
}

// A FIFO with no reader named as the download's file, or with no writer as
// an upload's, fails at once instead of waiting for the other end.
TEST_F(HttpTest, FifoAsLocalFileFailsWithoutWaiting) {
  const std::string fifo = kvtest::NewTempDir() + "/pipe.xml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    TestServer server(Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    ASSERT_TRUE(server.ok());
    bcHttpConnection http;
    EXPECT_EQ(http.Get(u"127.0.0.1", u"/x", server.port(), kvos::ToUtf16(fifo).c_str()), 0);
    EXPECT_EQ(http.GetResultCode(), 2);
  }
  TestServer server(Answer("HTTP/1.0 200 OK\r\n\r\n"));
  ASSERT_TRUE(server.ok());
  bcHttpConnection http;
  EXPECT_EQ(http.Post(u"127.0.0.1", u"/u", server.port(), u"f", kvos::ToUtf16(fifo).c_str()), 0);
  // A local file that cannot be used gives 4 for an upload, where a download gives 2.
  EXPECT_EQ(http.GetResultCode(), 4);
}

TEST_F(HttpTest, ConnectFailures) {
  // A port nobody listens on.
  uint16_t closedPort = 0;
  // Binding and closing again yields a port number that was free a moment ago, so connecting to it
  // is refused at once rather than timing out.
  int fd = ListenLoopback(1, &closedPort);
  ASSERT_GE(fd, 0);
  close(fd);
  bcHttpConnection http;
  EXPECT_EQ(http.Get(u"127.0.0.1", u"/x", closedPort, nullptr), 0);
  EXPECT_EQ(http.GetResultCode(), 1);
  std::string up = kvtest::NewTempDir() + "/up.txt";
  // The file exists, so the failure can only come from the connection; a missing file would give 4
  // instead of 1.
  ASSERT_TRUE(kvtest::WriteFile(up, "data"));
  EXPECT_EQ(http.Post(u"127.0.0.1", u"/x", closedPort, u"f", kvos::ToUtf16(up).c_str()), 0);
  EXPECT_EQ(http.GetResultCode(), 1);
  // Server names that would change the address are refused before sending.
  for (const char16_t* bad : {u"", u"evil.example/x?", u"user@127.0.0.1", u"a b", u"h\r\nX: y"}) {
    EXPECT_EQ(http.Get(bad, u"/x", closedPort, nullptr), 0);
    EXPECT_EQ(http.GetResultCode(), 1);
  }
}

// A listener whose accept queue is full drops new connection attempts, so
// the connection step hangs until the time-out.
TEST_F(HttpTest, ConnectTimeout) {
  uint16_t port = 0;
  // On Linux a backlog of 0 still leaves room for one finished connection, and nothing here
  // accepts it, so the fillers below use up the queue.
  int listener = ListenLoopback(0, &port);
  ASSERT_GE(listener, 0);
  std::vector<int> fillers;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  for (int i = 0; i < 3; ++i) {
    int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The socket is non-blocking, so connect returns at once, normally with "in progress"; its
    // result does not matter here.
    connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  // Gives the fillers time to occupy the queue before the client's own attempt starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bcHttpConnection http;
  http.SetTimeout(2000);
  auto start = Clock::now();
  EXPECT_EQ(http.Get(u"127.0.0.1", u"/x", port, nullptr), 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(http.GetResultCode(), 1);
  // The lower bound shows that the client waited instead of being refused at once. The upper one
  // shows that the 2000 ms limit took effect, with slack for a busy machine.
  EXPECT_GE(seconds, 1.5);
  EXPECT_LE(seconds, 10.0);
  for (int f : fillers) close(f);
  close(listener);
}

// A server that takes the connection and the request and then sends
// nothing more (after what it was given to send) until the client leaves.
TestServer::Responder SilentAfter(std::string bytes) {
  // Returning matters as much as keeping silent: the server's destructor joins the thread that
  // runs this. recv gives 0 once the client has closed, which normally ends the loop long before
  // 600 waits of 100 ms are used up.
  return [bytes](int fd, const std::string&) {
    SendAll(fd, bytes);
    char c;
    for (int i = 0; i < 600; ++i) {  // a minute at most, should the client never leave
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) > 0 && recv(fd, &c, 1, 0) <= 0) return;
    }
  };
}

TEST_F(HttpTest, ASilentServerEndsTheRequestAtTheReplyTimeout) {
  // The first case stalls before the headers, the second inside the body with 9 of 100 bytes sent;
  // one time-out has to cover both waits.
  const std::string cases[] = {"", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly part"};
  for (const std::string& sent : cases) {
    SCOPED_TRACE(sent.empty() ? "no answer at all" : "an answer that stops");
    TestServer server(SilentAfter(sent));
    ASSERT_TRUE(server.ok());
    bcHttpConnection http;
    http.SetReplyTimeout(1000);
    EXPECT_EQ(http.Get(u"127.0.0.1", u"/x", server.port(), nullptr), 0);
    EXPECT_EQ(http.GetResultCode(), BCHTTP_TIMED_OUT);
  }
}

// The complete request as raw bytes, with target already in its escaped form. Tests compare it
// whole, so an extra, missing or reordered header fails.
std::string ExpectedGet(uint16_t port, const std::string& target) {
  return "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         kAgentLine + "Connection: Keep-Alive\r\n\r\n";
}

TEST_F(HttpTest, RawGetRequest) {
  TestServer server(Answer("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"));
  ASSERT_TRUE(server.ok());
  bcHttpConnection http;
  // Escaping leaves an existing %41 alone instead of turning it into %2541, and dot segments are
  // not folded. Spaces and non-ASCII text become UTF-8 escapes, a line break becomes %0D%0A so it
  // cannot start a header, and a missing leading slash is added.
  struct {
    const char16_t* object;
    std::string target;
  } cases[] = {
      {u"/dir/file.xml?a=1&b=%41", "/dir/file.xml?a=1&b=%41"},
      {u"/a/../b/./c", "/a/../b/./c"},
      {u"/na me/\u00e9t\u00e9.xml", "/na%20me/%C3%A9t%C3%A9.xml"},
      {u"/x\r\nInjected: 1", "/x%0D%0AInjected:%201"},
      {u"no-slash", "/no-slash"},
  };
  // One connection object serves the five requests in turn although the server closes after each,
  // so no state of an earlier request may hinder a later one.
  for (const auto& c : cases) {
    EXPECT_EQ(http.Get(u"127.0.0.1", c.object, server.port(), nullptr), 1);
  }
  std::vector<std::string> got = server.Requests();
  // Fatal on a mismatch because the loop below indexes cases by the number of recorded requests.
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], ExpectedGet(server.port(), cases[i].target));
  }
}

// A proxy of the caller's own takes the request with the whole address,
// whatever the environment names; an empty one connects directly past the
// environment's proxy; a proxy text that does not read opens nothing.
TEST_F(HttpTest, ProxyOfTheCaller) {
  const std::string ok = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
  // Three servers give the same answer, so their recorded requests alone tell which route was
  // taken.
  TestServer proxy(Answer(ok)), target(Answer(ok)), environment(Answer(ok));
  ASSERT_TRUE(proxy.ok() && target.ok() && environment.ok());
  for (const char* v : {"no_proxy", "NO_PROXY"}) unsetenv(v);
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(environment.port())).c_str(), 1);
  bcHttpConnection http;
  http.SetAgent("BCDAPP");
  http.SetProxy(kvos::ToUtf16("127.0.0.1:" + std::to_string(proxy.port())).c_str());
  // The .test domain is reserved and does not resolve publicly, so success shows that the name
  // went to the proxy instead of being looked up here.
  EXPECT_EQ(http.Get(u"cddb.test", u"/cgi?cmd=x", 8880, nullptr), 1);
  ASSERT_EQ(proxy.Requests().size(), 1u);
  const std::string seen = proxy.Requests()[0];
  // rfind with position 0 tests whether the text starts with this line. A proxy gets the whole
  // address, port included; the direct request further down carries just the path.
  EXPECT_EQ(seen.rfind("GET http://cddb.test:8880/cgi?cmd=x HTTP/1.0\r\n", 0), 0u) << seen;
  EXPECT_NE(seen.find("\r\nUser-Agent: BCDAPP\r\n"), std::string::npos) << seen;

  http.SetProxy(u"");
  EXPECT_EQ(http.Get(u"127.0.0.1", u"/direct", target.port(), nullptr), 1);
  ASSERT_EQ(target.Requests().size(), 1u);
  EXPECT_EQ(target.Requests()[0].rfind("GET /direct HTTP/1.0\r\n", 0), 0u);

  // In order: an empty port, a port above 65535, a user name, a port with a letter and a host with
  // a space. No fallback to a direct connection happens, which the final count of one request at
  // target confirms.
  for (const char16_t* bad : {u"127.0.0.1:", u"127.0.0.1:99999", u"user@host:80", u"host:8x", u"a b:80"}) {
    http.SetProxy(bad);
    EXPECT_EQ(http.Get(u"127.0.0.1", u"/never", target.port(), nullptr), 0) << kvos::ToUtf8(bad);
    EXPECT_EQ(http.GetResultCode(), BCHTTP_OPEN_FAILED);
  }
  // Back to the environment's proxy.
  http.SetProxy(nullptr);
  // The target's port is still in the address, but the environment's proxy answers; the counts
  // below show that one request reached each server in the whole test.
  EXPECT_EQ(http.Get(u"127.0.0.1", u"/through-environment", target.port(), nullptr), 1);
  EXPECT_EQ(environment.Requests().size(), 1u);
  EXPECT_EQ(target.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests().size(), 1u);
  // The variable belongs to the process, so the tests after this one would otherwise go through a
  // proxy that has ended.
  unsetenv("http_proxy");
}

TEST_F(HttpTest, RawPostRequest) {
  TestServer server(Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  ASSERT_TRUE(server.ok());
  std::string dir = kvtest::NewTempDir();
  // The explicit length 3 keeps the zero byte, which would otherwise end the literal. Together
  // with 0xFF, 0x80 and mixed line ends it shows that the file is sent byte for byte.
  std::string content = "line one\r\nline two\n" + std::string("\0\xff\x80", 3) + Body(5000);
  std::string path = dir + "/report data.txt";
  ASSERT_TRUE(kvtest::WriteFile(path, content));
  Recorder rec;
  bcHttpConnection http;
  http.SetCallback(Recorder::Call, &rec);
  EXPECT_EQ(http.Post(u"127.0.0.1", u"/upload/form", server.port(), u"file", kvos::ToUtf16(path).c_str()), 1);
  EXPECT_EQ(http.GetResultCode(), 0);

  // A delimiter line is "--" plus the boundary, so the 6 dashes of the declared boundary become 8
  // here; the last one also ends in "--". The line break before the closing delimiter belongs to
  // the delimiter, not to the file. Of the path, only the last component is sent as the file name.
  std::string body =
      "--------WindowsPublishWizard\r\n"
      "content-disposition: form-data; name=\"file\"; filename=\"report data.txt\"\r\n\r\n" +
      content + "\r\n--------WindowsPublishWizard--\r\n";
  // Content-Length counts the whole multipart body, framing included, whereas the callback is told
  // the file's own size.
  std::string expected = "POST /upload/form HTTP/1.0\r\nHost: 127.0.0.1:" +
                         std::to_string(server.port()) + "\r\n" + kAgentLine +
                         "Accept: */*\r\n"
                         "Accept-Language: en-us\r\n"
                         "Content-Type: multipart/form-data; boundary=------WindowsPublishWizard\r\n"
                         "Accept-Encoding: gzip, deflate\r\n"
                         "Connection: Keep-Alive\r\n"
                         "Content-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body;
  std::vector<std::string> got = server.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], expected);

  // The file goes out in pieces of at most 2048 bytes, each reported.
  EXPECT_EQ(rec.bytes, content);
  for (size_t i = 0; i < rec.counts.size(); ++i) {
    EXPECT_LE(rec.counts[i], 2048u);
    EXPECT_EQ(rec.lengths[i], content.size());
  }
  EXPECT_EQ(rec.sofar.back(), content.size());
}

// A quote would end the quoted name early and a line break would start a new header line, so they
// go out as %22 and %0D%0A. The same holds for the form field's name and the file's name.
TEST_F(HttpTest, PostNamesCannotBreakThePartHeader) {
  TestServer server(Answer("HTTP/1.0 200 OK\r\n\r\n"));
  ASSERT_TRUE(server.ok());
  std::string path = kvtest::NewTempDir() + "/q\"x.txt";
  ASSERT_TRUE(kvtest::WriteFile(path, "z"));
  bcHttpConnection http;
  EXPECT_EQ(http.Post(u"127.0.0.1", u"/u", server.port(), u"a\"\r\nb", kvos::ToUtf16(path).c_str()), 1);
  std::vector<std::string> got = server.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("content-disposition: form-data; name=\"a%22%0D%0Ab\"; "
                        "filename=\"q%22x.txt\"\r\n\r\nz\r\n"),
            std::string::npos)
      << got[0];
}

TEST_F(HttpTest, PostFailures) {
  TestServer server(Answer("HTTP/1.0 200 OK\r\n\r\n"));
  ASSERT_TRUE(server.ok());
  bcHttpConnection http;
  // A file that cannot be opened: nothing is sent.
  std::string missing = kvtest::NewTempDir() + "/none.txt";
  EXPECT_EQ(http.Post(u"127.0.0.1", u"/u", server.port(), u"f", kvos::ToUtf16(missing).c_str()), 0);
  EXPECT_EQ(http.GetResultCode(), 4);
  // Gives the server thread time to record a stray request; without the pause an empty list would
  // prove little.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(server.Requests().empty());

  // The callback cancels the upload.
  std::string path = kvtest::NewTempDir() + "/big.bin";
  ASSERT_TRUE(kvtest::WriteFile(path, Body(10000)));
  Recorder rec;
  rec.cancelAt = 2;
  http.SetCallback(Recorder::Call, &rec);
  EXPECT_EQ(http.Post(u"127.0.0.1", u"/u", server.port(), u"f", kvos::ToUtf16(path).c_str()), 0);
  // A cancelled upload ends with 5, a cancelled download with 3.
  EXPECT_EQ(http.GetResultCode(), 5);
  EXPECT_EQ(rec.counts.size(), 2u);
}

TEST(HttpUrl, CrackURL) {
  struct {
    const char16_t* url;
    BOOL ok;
    const char16_t* server;
    // Path and query together, with percent escapes decoded: %20 becomes a space, and %C3%A9
    // becomes the single letter U+00E9.
    const char16_t* object;
    // Taken from the address, or else from the scheme: 80 for http, 443 for https.
    uint16_t port;
  } cases[] = {
      {u"http://example.com/dir/file.xml", 1, u"example.com", u"/dir/file.xml", 80},
      {u"HTTP://Example.com:8080/a%20b/%C3%A9?q=1&r=%41", 1, u"Example.com", u"/a b/\u00e9?q=1&r=A",
       8080},
      {u"https://secure.example/", 1, u"secure.example", u"/", 443},
      {u"http://example.com", 1, u"example.com", u"/", 80},
      {u"example.com/no-scheme", 0, u"", u"", 0},
      {u"http://", 0, u"", u"", 0},
      {u"", 0, u"", u"", 0},
  };
  for (const auto& c : cases) {
    // Filled beforehand so the comparison shows that a refused address empties both buffers
    // instead of leaving old text.
    GXCHAR server[64] = u"junk";
    GXCHAR object[64] = u"junk";
    uint16_t port = 1;
    EXPECT_EQ(bcHttpConnection::CrackURL(c.url, server, 64, object, 64, &port) != 0, c.ok != 0)
        << kvos::ToUtf8(c.url);
    EXPECT_EQ(std::u16string(server), c.server);
    EXPECT_EQ(std::u16string(object), c.object);
    if (c.ok) {
      EXPECT_EQ(port, c.port);
    }
  }
  // Parts that do not fit their buffers.
  GXCHAR server[8], object[64];
  uint16_t port = 0;
  EXPECT_EQ(bcHttpConnection::CrackURL(u"http://a-long-host.example/x", server, 8, object, 64, &port), 0);
  EXPECT_EQ(server[0], 0);
  // The buffers are passed in swapped roles, so the small one now receives the path, 11 units
  // long.
  EXPECT_EQ(bcHttpConnection::CrackURL(u"http://h/xxxxxxxxxx", object, 64, server, 8, &port), 0);
}

TEST(HttpUrl, EscapeURL) {
  struct {
    std::u16string text;
    // Size in UTF-16 units including the terminator: one U+00E9 turns into six characters, so 7 is
    // enough and 6 is not. The text itself is limited to 1024 UTF-8 bytes before escaping: 512
    // such letters are exactly 1024 bytes and pass, 513 are 1026 and fail although 4000 units
    // would hold the result.
    uint32_t size;
    BOOL ok;
    // Null means that the row checks just the return value.
    const char16_t* out;
  } cases[] = {
      {u"caf\u00e9", 100, 1, u"caf%C3%A9"},
      {u"a b/c?d=e&f=%", 100, 1, u"a b/c?d=e&f=%"},
      {u"\u00e9", 7, 1, u"%C3%A9"},
      {u"\u00e9", 6, 0, u""},
      {u"ab", 3, 1, u"ab"},
      {u"ab", 2, 0, u""},
      {u"", 10, 0, u""},
      {std::u16string(1024, u'a'), 1025, 1, nullptr},
      {std::u16string(1025, u'a'), 2000, 0, u""},
      {std::u16string(512, u'\u00e9'), 4000, 1, nullptr},
      {std::u16string(513, u'\u00e9'), 4000, 0, u""},
  };
  for (const auto& c : cases) {
    std::u16string out(c.size, u'#');
    EXPECT_EQ(bcHttpConnection::EscapeURL(c.text.c_str(), out.data(), c.size), c.ok)
        << c.text.size() << " " << c.size;
    if (c.out) {
      // Built from the pointer so that it stops at the first terminator; a refused call has to
      // leave an empty string in front of the '#' filler.
      EXPECT_EQ(std::u16string(out.c_str()), c.out);
    }
  }
}

TEST(HttpDialUp, NothingConnectedAndNoAutodial) {
  // Starts at 7, and is reset before each call, so a 0 afterwards shows that the call itself wrote
  // the flag. The return value 0 stands for success here, not for "no".
  BOOL flag = 7;
  EXPECT_EQ(bcHttpConnection::RasConnected(&flag), 0u);
  EXPECT_EQ(flag, 0);
  flag = 7;
  EXPECT_EQ(bcHttpConnection::CheckEnableAutodial(&flag), 0u);
  EXPECT_EQ(flag, 0);
  flag = 7;
  EXPECT_EQ(bcHttpConnection::CheckNoNetAutodial(&flag), 0u);
  EXPECT_EQ(flag, 0);
}

}  // namespace
