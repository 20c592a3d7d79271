// Fuzz target: a web server's reply to the package updater's download of
// an item (status line, headers and body as they come), served by a server
// in this process. The item is installed only when it is the file its
// manifest item describes, nothing lands beside the content folder, and a
// reply that is not taken leaves the folder in use as it was.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "bcbcc/bcsystem.h"
#include "bcbcc/updater.h"
#include "fuzzfiles.h"
#include "fuzztarget.h"
#include "kvos/utf.h"

namespace {

using fuzzfiles::Entries;
using fuzzfiles::Read;
using fuzzfiles::Write;

// A listening socket on the loopback address, made once; its port.
int Listener(uint16_t* port) {
  static int fd = -1;
  static uint16_t bound = 0;
  if (fd < 0) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      if (fd >= 0) close(fd);
      fd = -1;
      return -1;
    }
    bound = ntohs(a.sin_port);
  }
  *port = bound;
  return fd;
}

// Takes one connection, reads the request up to its blank line, sends the
// reply and closes; gives up after ten seconds without a connection.
void ServeOnce(int listener, const std::string& reply) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 10000) <= 0) return;
  const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (c < 0) return;
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd q{c, POLLIN, 0};
    if (poll(&q, 1, 5000) <= 0) break;
    const ssize_t n = recv(c, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, size_t(n));
  }
  for (size_t sent = 0; sent < reply.size();) {
    const ssize_t n = send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  shutdown(c, SHUT_WR);
  close(c);
}

}  // namespace

KV_FUZZ_TARGET(updaterreply) {
  if (size > (1u << 16)) return 0;
  // The download goes straight to the server here, past any proxy.
  for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
  uint16_t port = 0;
  const int listener = Listener(&port);
  if (listener < 0) return 0;
  const char* home = std::getenv("HOME");
  const std::string root = std::string(home && *home ? home : "/tmp") + "/fuzzreply";
  const std::string content = root + "/content";
  bcSystem::DeleteDirectory(kvos::ToUtf16(content).c_str(), 1);
  bcSystem::CreateEachDirectory(kvos::ToUtf16(content + "/a/").c_str());
  const std::string page = "<p>the page</p>";
  // Its SHA-256 digest, worked out by sha256sum.
  const std::string digest = "673d1332b00c7e6e9727408d0ffff329e91458cf152d9712e8648aa433eee892";
  Write(content + "/a/kept.html", "kept");
  Write(content + "/webboard.ini", "[BCC]\nUpdateSwitch=0\nUpdateVersion=1\nUpdateGUID=G\n");
  Write(root + "/manifest.xml",
        "<PACKAGE><ID>1</ID><VERSION>2</VERSION><GUID>G</GUID><PACKAGEITEMS><ITEM><FILENAME>page.html</FILENAME>"
        "<SERVER>127.0.0.1</SERVER><PORT>" + std::to_string(port) +
            "</PORT><SERVERPATH>/files/</SERVERPATH><FILEDATE>1/2/2020 3:04:05 PM</FILEDATE><FILESIZE>" +
            std::to_string(page.size()) + "</FILESIZE><SHA256>" + digest +
            "</SHA256></ITEM></PACKAGEITEMS></PACKAGE>");
  const std::set<std::string> before = Entries(root);

  std::thread server(ServeOnce, listener, std::string(reinterpret_cast<const char*>(data), size));
  bcFileUpdater updater;
  updater.SetID(1);
  updater.SetMode(BCUPDATE_SAFE);
  updater.SetURL(kvos::ToUtf16(root + "/manifest.xml").c_str());
  updater.SetLocalPath(kvos::ToUtf16(content).c_str());
  updater.SetIniFile(kvos::ToUtf16(content + "/webboard").c_str());
  updater.UpdateFiles();
  server.join();

  if (Entries(root) != before) std::abort();  // something was written beside the content folder
  if (Read(content + "/a/kept.html") != "kept") std::abort();  // the folder in use was changed
  const int32_t current = bcSystem::GetCurrentSwitch(kvos::ToUtf16(content + "/webboard.ini").c_str());
  if (updater.GetError() == 0 && (current != 1 || Read(content + "/b/page.html") != page))
    std::abort();  // taken, but not the file the manifest describes
  if (updater.GetError() != 0 && current != 0) std::abort();  // refused, yet made current
  return 0;
}
