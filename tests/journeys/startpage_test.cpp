// The start page as a user first sees it: the designer started headless
// without a document and on a copy of the sample project, each run writing
// its start page after the refresh pass that follows the start. The pages
// are read back and their headings, sections and links compared with the
// states written out by hand.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gxwin/webbrowser.h"
#include "kvos/utf.h"

extern char** environ;

namespace {

std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// Runs kvl with the arguments and the start page dump; its exit code, or
// -1 when it had to be killed after a minute.
int RunDesigner(const std::vector<std::string>& args, const std::string& dump,
                const std::vector<std::string>& extraEnv = {}) {
  const std::string kvl = std::string(KV_BIN_DIR) + "/kvl";
  std::vector<std::string> all = {kvl};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"KV_START_PAGE_DUMP=" + dump, "GX_TRACE=1"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0 && std::string(*e).rfind("KV_START_PAGE_DUMP=", 0) != 0 &&
        std::string(*e).rfind("KV_PAGE_REQUESTS=", 0) != 0)
      env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string trace = dump + ".trace";
  posix_spawn_file_actions_addopen(&fa, 2, trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kvl.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 || std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each element with an id: its class (on a link, the class of its list
// item after a bar), whether it has an href, and its text.
std::map<std::string, std::string> Read(const std::string& html) {
  std::map<std::string, std::string> out;
  RECT r{0, 0, 10, 10};
  gxRegisterWebBrowserClass();
  HWND b = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  EXPECT_TRUE(gxWebLoadPage(b, html.data(), html.size()));
  for (const char* tag : {"h2", "a", "div"}) {
    for (GXWEBNODE* n : gxWebElements(b, tag)) {
      std::u16string id, cls, href, parentClass;
      if (!gxWebGetAttribute(n, "id", &id)) continue;
      gxWebGetAttribute(n, "class", &cls);
      std::string line = "class=" + kvos::ToUtf8(cls);
      if (std::string(tag) == "a") {
        gxWebGetAttribute(gxWebParent(n), "class", &parentClass);
        line += "|li=" + kvos::ToUtf8(parentClass);
        line += gxWebGetAttribute(n, "href", &href) ? " href=" + kvos::ToUtf8(href) : " no-href";
      }
      if (std::string(tag) != "div") line += " text=" + kvos::ToUtf8(gxWebGetText(n));
      out[kvos::ToUtf8(id)] = line;
    }
  }
  DestroyWindow(b);
  return out;
}

TEST(StartPageJourney, WithoutAndWithAnOpenProject) {
  const std::string dir = TempDir();
  // Without a document: the open-windows section is hidden and the note
  // that no project is open shows.
  const std::string empty = dir + "/start-empty.html";
  ASSERT_EQ(RunDesigner({}, empty), 0);
  std::map<std::string, std::string> page = Read(ReadFile(empty));
  EXPECT_EQ(page["hdrStart"], "class= text=Get Started");
  EXPECT_EQ(page["hdrRecent"], "class= text=Recent Projects");
  EXPECT_EQ(page["windows"], "class=section hidewhen-nodocsopen hidden");
  EXPECT_EQ(page["nodocs"], "class=section hidewhen-docsopen");
  EXPECT_EQ(page["lnkNew"], "class=|li= href=# text=New Project...");
  EXPECT_EQ(page["lnkBrowse"], "class=|li= href=# text=Browse All...");
  EXPECT_EQ(page["lnkWindow1"], "class=|li=hidden href=# text=Window 1");
  EXPECT_EQ(page["lnkRecent1"], "class=|li=hidden href=# text=Recent 1");
  EXPECT_EQ(page["lnkAbout"], "class=|li= href=# text=About Korvaline");

  // On a copy of the sample project: its window is listed first, the
  // sections swap, and the project, open now, is not offered as recent.
  const std::string project = dir + "/journey-start.kvd";
  {
    std::ofstream out(project, std::ios::binary);
    out << ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd");
  }
  const std::string open = dir + "/start-open.html";
  ASSERT_EQ(RunDesigner({project}, open), 0);
  page = Read(ReadFile(open));
  EXPECT_EQ(page["windows"], "class=section hidewhen-nodocsopen");
  EXPECT_EQ(page["nodocs"], "class=section hidewhen-docsopen hidden");
  EXPECT_EQ(page["lnkWindow1"], "class=|li= href=# text=journey-start.kvd (Design)");
  EXPECT_EQ(page["lnkWindow2"], "class=|li=hidden href=# text=Window 2");
  const std::string trace = ReadFile(open + ".trace");
  EXPECT_NE(trace.find("frame: start page written to " + open), std::string::npos);
}

// A project opened from the command line shows its left panel; the start
// page's requests for the catalogue's items, a new document on a file
// outside the user's folders and an unknown command are answered as the
// page commands say; a second run asks for the preview of the first stock
// the catalogue listed, and the preview file given to the page is gone
// once the designer has ended.
std::string Answer(const std::string& trace, const std::string& request) {
  const std::string asked = "frame: page request " + request + " answered ";
  const size_t at = trace.find(asked);
  if (at == std::string::npos) return "(none)";
  return trace.substr(at + asked.size(), trace.find('\n', at) - at - asked.size());
}

std::string Member(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  const size_t at = json.find(key);
  if (at == std::string::npos) return "";
  return json.substr(at + key.size(), json.find('"', at + key.size()) - at - key.size());
}

TEST(StartPageJourney, PageRequestsAndTheLeftPanelInARealRun) {
  const std::string dir = TempDir();
  const std::string project = dir + "/journey-requests.kvd";
  {
    std::ofstream out(project, std::ios::binary);
    out << ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd");
  }
  const std::string requests = dir + "/journey-requests.txt";
  {
    std::ofstream out(requests, std::ios::binary);
    out << R"j(["GetDBXItems",""])j" << "\n";
    out << R"j(["NewDoc","$/etc/passwd"])j" << "\n";
    out << R"j(["OpenFile","/etc/passwd"])j" << "\n";
  }
  const std::string dump = dir + "/start-requests.html";
  ASSERT_EQ(RunDesigner({project}, dump, {"KV_PAGE_REQUESTS=" + requests}), 0);
  std::string trace = ReadFile(dump + ".trace");
  EXPECT_NE(trace.find("frame: left panel with 7 tabs"), std::string::npos) << trace;
  const std::string items = Answer(trace, R"j(["GetDBXItems",""])j");
  ASSERT_EQ(items.rfind("{\"items\":[", 0), 0u) << items;
  const std::string stock = Member(items, "stockid");
  ASSERT_FALSE(stock.empty()) << items;
  EXPECT_NE(trace.find("frame: page command NewDoc refused: $/etc/passwd"), std::string::npos);
  EXPECT_NE(trace.find(R"j(frame: page request ["OpenFile","/etc/passwd"] refused)j"), std::string::npos);

  // The preview: a file in the temporary folder while the designer ran,
  // gone afterwards.
  const std::string preview = "[\"GetDBXPreview\",\"" + stock + "\"]";
  {
    std::ofstream out(requests, std::ios::binary);
    out << preview << "\n";
  }
  ASSERT_EQ(RunDesigner({}, dump, {"KV_PAGE_REQUESTS=" + requests}), 0);
  trace = ReadFile(dump + ".trace");
  const std::string answer = Answer(trace, preview);
  const std::string path = Member(answer, "filepath");
  ASSERT_FALSE(path.empty()) << answer;
  EXPECT_EQ(path.rfind(dir, 0), 0u) << path;
  EXPECT_FALSE(Member(answer, "stockname").empty()) << answer;
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0) << path << " left behind";
}

}  // namespace

namespace {

// A page that names a pipe in the user's folders as a stock (for its
// preview or for a new document) must not hold the designer: each request
// comes back, the next one is answered and the designer ends as usual.
TEST(StartPageJourney, StockNamesThatAreNoRegularFileDoNotHoldTheDesigner) {
  const std::string dir = TempDir();
  const std::string fifo = dir + "/journey-pipe.kvt";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string cases[] = {
      R"j(["GetDBXPreview","$)j" + fifo + R"j("])j",
      R"j(["NewDoc","$)j" + fifo + R"j("])j",
  };
  for (const std::string& request : cases) {
    SCOPED_TRACE(request);
    const std::string requests = dir + "/journey-pipe.txt";
    {
      std::ofstream out(requests, std::ios::binary);
      out << request << "\n" << R"j(["GetInfo","langcode"])j" << "\n";
    }
    const std::string dump = dir + "/start-pipe.html";
    EXPECT_EQ(RunDesigner({}, dump, {"KV_PAGE_REQUESTS=" + requests}), 0);
    const std::string trace = ReadFile(dump + ".trace");
    EXPECT_NE(trace.find(R"j(frame: page request ["GetInfo","langcode"] answered enu)j"), std::string::npos);
  }
  ::unlink(fifo.c_str());
}

}  // namespace
