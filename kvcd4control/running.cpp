// Watching and closing the running designer. The designer holds its
// instance lock ($XDG_RUNTIME_DIR/korvaline/BCPlumerix.lock) while it runs
// and listens beside it for what later starts hand over; the control
// probes the lock, asks the channel whether it answers, and hands over the
// close request "-kvclose:", which the designer carries out when every
// document may close without a question.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kvcd4control/control.h"
#include "kvcd4control/ini.h"
#include "kvos/utf.h"

namespace {

std::string ChannelBase() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (!run || run[0] != '/') return "";
  return std::string(run) + "/korvaline/BCPlumerix";
}

void PutU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Hands the items over on the designer's channel and waits at most
// `waitMs` for its answer. True when the designer took them.
bool HandOver(const std::vector<std::u16string>& items, int waitMs) {
  const std::string base = ChannelBase();
  if (base.empty()) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock = base + ".sock";
  if (sock.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, sock.c_str(), sock.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  // Only a designer of this user's is spoken to.
  ucred cred{};
  socklen_t len = sizeof cred;
  ok = ok && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
  std::string msg;
  PutU32(&msg, static_cast<uint32_t>(items.size()));
  for (const std::u16string& s : items) {
    PutU32(&msg, static_cast<uint32_t>(s.size()));
    for (char16_t c : s) {
      msg.push_back(static_cast<char>(c & 0xFF));
      msg.push_back(static_cast<char>(c >> 8));
    }
  }
  for (size_t at = 0; ok && at < msg.size();) {
    const ssize_t w = ::send(fd, msg.data() + at, msg.size() - at, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok = false;
    else at += static_cast<size_t>(w);
  }
  if (ok) {
    pollfd p{fd, POLLIN, 0};
    int n;
    while ((n = ::poll(&p, 1, waitMs)) < 0 && errno == EINTR) {
    }
    char ack = 0;
    ok = n > 0 && ::recv(fd, &ack, 1, 0) == 1 && ack == 1;
  }
  ::close(fd);
  return ok;
}

// The designer's own settings folder, where it writes bcdmap.ini.
std::string DesignerConfigFolder() {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  if (x && x[0] == '/') return std::string(x) + "/korvaline";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : ".") + "/.config/korvaline";
}

}  // namespace

bool CApp::CheckRunning(int32_t* busy) {
  CBCDString id;
  id.Assign(installId_.Str());
  if (id.IsBlank()) return false;
  if (busy) *busy = 0;
  const std::string base = ChannelBase();
  if (base.empty()) return false;
  const int lock = ::open((base + ".lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (lock < 0) return false;
  const bool held = ::flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(lock);  // a lock this probe took goes with the descriptor
  if (!held) return false;
  // An empty hand-over: a designer that does not answer within 500 ms is
  // busy.
  if (busy && !HandOver({}, 500)) *busy = 1;
  return true;
}

int32_t CApp::Running() {
  FindInstall();
  return found_ && CheckRunning(nullptr) ? 1 : 0;
}

int32_t CApp::Busy() {
  FindInstall();
  int32_t busy = 0;
  if (found_) CheckRunning(&busy);
  return busy;
}

int32_t CApp::CanExit() {
  FindInstall();
  int32_t busy = 0;
  if (!found_ || !CheckRunning(&busy) || busy) return 0;
  kvc::Ini map;
  map.Load(DesignerConfigFolder() + "/bcdmap.ini");
  // The designer names the message of its silent close query; it asks that
  // question itself when the close request arrives (Shutdown).
  return kvc::ParseDecimal(map.GetString("Messages", "CanCleanExit", "0")) != 0 ? 1 : 0;
}

void CApp::Shutdown() {
  FindInstall();
  int32_t busy = 0;
  if (!found_ || !CheckRunning(&busy) || busy) return;
  HandOver({u"-kvclose:"}, 5000);
}

bool CApp::GetConfigPaths(bool application, std::u16string* out) {
  std::string program = kvos::ToUtf8(programPath_.Str());
  std::string name = program.substr(program.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  const std::string folder = DesignerConfigFolder();
  ::mkdir(folder.c_str(), 0700);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const std::string stem = folder + "/Brindlecove Applications/" + kvos::ToUtf8(installId_.Str()) + "/" + name;
  std::string result = stem + (application ? "App.xml" : "Sys.xml");
  if (::stat(result.c_str(), &st) != 0 && ::stat((stem + ".xml").c_str(), &st) == 0) result = stem + ".xml";
  *out = kvos::ToUtf16(result);
  return true;
}

BStr CApp::configApp() {
  FindInstall();
  std::u16string path;
  if (!found_ || !GetConfigPaths(true, &path)) return std::nullopt;
  return path;
}

BStr CApp::configSys() {
  FindInstall();
  std::u16string path;
  if (!found_ || !GetConfigPaths(false, &path)) return std::nullopt;
  return path;
}
