// Frame services: messages to every document window, the browser test, the
// mail hand-off and help.
#include "gxwin/shellsvc.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "gxwin/frameui.h"
#include "internal.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

// Sends a message to the document windows below the MDI client, and hands files, web addresses and
// help pages to the desktop's xdg-email and xdg-open programs. The launching functions look the
// program up on PATH through a small cache, build an argument list from local strings, spawn the
// program and block until it exits, so the caller waits as long as the helper runs. A helper that
// exits with a nonzero status counts as failure. The two lookup caches are shared state, each
// guarded by its own mutex.
extern char** environ;

namespace {

// Appends each child before that child's own descendants. The first call passes depth 0, and the
// limit ends the recursion on a tree nested deeper than 64.
void Collect(HWND window, std::vector<HWND>* out, int depth) {
  if (depth > 64) return;
  int32_t n = 0;
  const HWND* kids = gxGetChildren(window, &n);
  // Copied first, because the recursion calls gxGetChildren again while this list is still being
  // walked.
  std::vector<HWND> list(kids, kids + n);
  for (HWND k : list) {
    out->push_back(k);
    Collect(k, out, depth + 1);
  }
}

}  // namespace

int32_t mnSendToAll(uint32_t message, WPARAM wParam, LPARAM lParam) {
  GXAPPDATA* app = gxw::CurrentAppData();
  if (!mnhWndMDIClient || !app || !app->isDocumentClass) return 0;
  std::vector<HWND> all;
  // The whole list is taken before anything is sent, so receivers that open or close windows
  // cannot disturb the walk. Windows opened meanwhile do not get the message.
  Collect(mnhWndMDIClient, &all, 0);
  int32_t sent = 0;
  for (HWND w : all) {
    char16_t name[128];
    // A window closed by an earlier receiver is passed over.
    if (!IsWindow(w) || GetClassName(w, name, 128) <= 0) continue;
    if (!app->isDocumentClass(0, name)) continue;
    SendMessage(w, message, wParam, lParam);
    ++sent;
  }
  return sent;
}

namespace {

// Whether a program of that name is on the search path. The path is walked
// again only when it changed; a program found before is checked where it
// was found.
struct PathProgram {
  std::mutex lock;
  std::string searched, found;
  bool walked = false;
};

int32_t FindOnPath(PathProgram& p, const char* program, std::string* where) {
  const char* path = std::getenv("PATH");
  if (!path) return 0;
  std::lock_guard<std::mutex> hold(p.lock);
  // With PATH unchanged, an earlier miss is answered from the cache without touching the disk. An
  // earlier hit is tested again, and if the program has gone the code falls through to a fresh
  // walk.
  if (p.walked && p.searched == path) {
    if (p.found.empty()) return 0;
    if (access(p.found.c_str(), X_OK) == 0) {
      if (where) *where = p.found;
      return 1;
    }
  }
  p.walked = true;
  p.searched = path;
  p.found.clear();
  size_t start = 0;
  while (start <= p.searched.size()) {
    size_t end = p.searched.find(':', start);
    if (end == std::string::npos) end = p.searched.size();
    const std::string dir = p.searched.substr(start, end - start);
    // Empty entries are skipped rather than taken as the current directory: "/usr/bin::/bin" tries
    // just /usr/bin and /bin.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) {
      p.found = dir + "/" + program;
      if (where) *where = p.found;
      return 1;
    }
    start = end + 1;
  }
  return 0;
}

// One cache per program, since the struct does not record which name it was searched for.
PathProgram g_browser, g_mail;

}  // namespace

int32_t gxIsBrowserAvailable() { return FindOnPath(g_browser, "xdg-open", nullptr); }

int32_t gxIsMailAvailable() { return FindOnPath(g_mail, "xdg-email", nullptr); }

int32_t gxMailSendDocs(const char16_t* path, const char16_t* name) {
  std::string program;
  if (!path || !path[0]) return 0;
  if (!FindOnPath(g_mail, "xdg-email", &program)) {
    std::fprintf(stderr, "mail: no mail program is installed (xdg-email was not found)\n");
    gxMessageBoxHelp(HWND(), u"No mail program is installed: the desktop's mail hand-off (xdg-email) was not found.",
                     u"Send", 0x10, 0);
    return 0;
  }
  // The file goes as an attachment, its name as the subject; the program
  // is run with its arguments as they are, no shell between.
  std::string file = kvos::ToUtf8(path), subject = kvos::ToUtf8(name && name[0] ? name : path);
  std::string a0 = "xdg-email", a1 = "--subject", a2 = "--attach";
  // The pointers lead into the local strings above, which must stay alive and unchanged until the
  // spawn has returned; the null ends the list.
  char* argv[] = {a0.data(), a1.data(), subject.data(), a2.data(), file.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "mail: %s could not be started\n", program.c_str());
    return 0;
  }
  int status = 0;
  // A signal can interrupt the wait, which is then taken up again; other errors give up.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "mail: the mail program refused %s\n", file.c_str());
    return 0;
  }
  return 1;
}

int32_t gxLaunchBrowser(const char16_t* url) {
  if (!url) return 0;
  const std::u16string u = url;
  std::u16string low;
  // Only ASCII letters are folded, one unit for one, so an offset found in low also fits u. The
  // address is passed on with its own case, as paths may depend on it.
  for (char16_t c : u) low.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
  size_t start = 0;
  if (low.rfind(u"http://", 0) == 0) start = 7;
  else if (low.rfind(u"https://", 0) == 0) start = 8;
  else return 0;
  if (start >= u.size() || u[start] == u'/' || u[start] == u'@' || u.size() > 2048) return 0;
  for (char16_t c : u)
    if (c <= 0x20 || c == 0x7F) return 0;
  if (!gxIsBrowserAvailable()) return 0;
  std::string address = kvos::ToUtf8(u), prog = "xdg-open";
  char* argv[] = {prog.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return 0;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

int32_t gxShowHelp(HWND, int32_t) {
  // The page of the help topic in force, else the help's index, from the
  // help folder beside the program.
  const std::string folder = kvos::ToUtf8(gxProgPath() ? gxProgPath() : u"") + "help/";
  const int32_t topic = gxGetHelpTopic();
  std::string page;
  for (const std::string& name : {std::to_string(topic) + ".html", std::string("index.html")}) {
    // A directory that happens to bear the page's name is passed over.
    struct stat st{};
    if (stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      page = folder + name;
      break;
    }
  }
  if (page.empty()) {
    std::fprintf(stderr, "help: no page for topic %d and no index in %s\n", static_cast<int>(topic), folder.c_str());
    return 0;
  }
  if (!gxIsBrowserAvailable()) {
    std::fprintf(stderr, "help: %s cannot be shown: the desktop's opener (xdg-open) was not found\n", page.c_str());
    return 0;
  }
  kvos::Trace("help: open " + page);
  // The page goes as one argument, no shell between.
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), page.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "help: xdg-open could not be started for %s\n", page.c_str());
    return 0;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "help: the desktop could not open %s\n", page.c_str());
    return 0;
  }
  return 1;
}
