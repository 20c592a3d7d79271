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
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    out << ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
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
    out << ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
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

// The numbers of a "l,t,r,b" text.
RECT ParseRect(const std::string& text) {
  RECT r{};
  std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

// The rest of the last trace line that starts with `prefix`.
std::string LastLine(const std::string& trace, const std::string& prefix) {
  const size_t at = trace.rfind(prefix);
  if (at == std::string::npos) return "";
  return trace.substr(at + prefix.size(), trace.find('\n', at) - at - prefix.size());
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream line(text);
  std::vector<std::string> words;
  for (std::string w; line >> w;) words.push_back(w);
  return words;
}

// The sample project opened from the command line: its board carries the
// left panel at the panel's place (the board's client area less the main
// margins of 8 and the panel margins of 10, 200 pixels wide), the tab host
// in the column's upper part with the seven tabs stacked from its top
// (only the actions tab open), and the design panel's three rows of
// 24-pixel buttons in the 84 pixels below it, the counter naming the first
// of the sample's designs.
TEST(LeftPanelJourney, TheSampleOpensWithItsTabsAndDesignPanel) {
  const std::string dir = TempDir();
  const std::string project = dir + "/journey-leftpanel.kvd";
  {
    std::ofstream out(project, std::ios::binary);
    out << ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
  }
  const std::string dump = dir + "/start-leftpanel.html";
  ASSERT_EQ(RunDesigner({project}, dump), 0);
  const std::string trace = ReadFile(dump + ".trace");
  const std::vector<std::string> panel = Words(LastLine(trace, "frame: left panel column "));
  ASSERT_GE(panel.size(), 3u + 7 * 4) << trace;
  const RECT column = ParseRect(panel[0]);
  EXPECT_EQ(column.left, 18);
  EXPECT_EQ(column.top, 18);
  EXPECT_EQ(column.right, 218);
  EXPECT_GE(column.bottom, 355 - 8 - 10);
  ASSERT_EQ(panel[1], "host");
  const RECT host = ParseRect(panel[2]);
  EXPECT_EQ(host.left, 18);
  EXPECT_EQ(host.top, 18);
  EXPECT_EQ(host.right, 218);
  EXPECT_EQ(host.bottom, column.bottom - 84);
  // Tabs 3845-3851, each frame as wide as the host, one below the other;
  // a closed tab is its 24-pixel caption.
  int32_t top = host.top;
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(panel[3 + 4 * i], "tab");
    EXPECT_EQ(panel[4 + 4 * i], std::to_string(3845 + i));
    EXPECT_EQ(panel[5 + 4 * i], i == 0 ? "open" : "closed");
    const RECT frame = ParseRect(panel[6 + 4 * i]);
    EXPECT_EQ(frame.left, host.left);
    EXPECT_EQ(frame.right, host.right);
    EXPECT_EQ(frame.top, top);
    if (i == 0)
      EXPECT_GT(frame.bottom - frame.top, 24);
    else
      EXPECT_EQ(frame.bottom - frame.top, 24);
    top = frame.bottom;
  }

  // The design panel: id, state, rectangle (and the counter's text).
  std::string line = LastLine(trace, "frame: design panel ");
  std::string counter;
  const size_t quote = line.find('"');
  if (quote != std::string::npos) {
    const size_t end = line.find('"', quote + 1);
    counter = line.substr(quote + 1, end - quote - 1);
    line.erase(quote, end - quote + 1);
  }
  const std::vector<std::string> controls = Words(line);
  std::map<int32_t, std::pair<std::string, RECT>> seen;
  for (size_t i = 0; i + 2 < controls.size(); i += 3)
    seen[std::atoi(controls[i].c_str())] = {controls[i + 1], ParseRect(controls[i + 2])};
  const int32_t band = column.bottom - 84;
  struct Want {
    int32_t id;
    RECT at;
  } wants[] = {
      {256, {18, band + 4, 42, band + 28}},   {257, {46, band + 4, 70, band + 28}},
      {235, {74, band + 4, 162, band + 28}},  {258, {166, band + 4, 190, band + 28}},
      {259, {194, band + 4, 218, band + 28}}, {264, {18, band + 32, 42, band + 56}},
      {263, {46, band + 32, 70, band + 56}},  {254, {74, band + 32, 98, band + 56}},
      {255, {102, band + 32, 126, band + 56}}, {261, {130, band + 32, 154, band + 56}},
      {262, {158, band + 32, 182, band + 56}}, {236, {186, band + 32, 210, band + 56}},
      {237, {18, band + 60, 42, band + 84}},  {289, {46, band + 60, 70, band + 84}},
      {238, {74, band + 60, 98, band + 84}},  {239, {102, band + 60, 126, band + 84}},
      {240, {130, band + 60, 154, band + 84}}, {241, {158, band + 60, 182, band + 84}},
      {242, {186, band + 60, 210, band + 84}},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.id);
    ASSERT_EQ(seen.count(w.id), 1u) << trace;
    const RECT& at = seen[w.id].second;
    EXPECT_EQ(at.left, w.at.left);
    EXPECT_EQ(at.top, w.at.top);
    EXPECT_EQ(at.right, w.at.right);
    EXPECT_EQ(at.bottom, w.at.bottom);
  }
  // The sample opens at its first design: nothing before it; the design
  // properties offer no choice yet but the Background, which offers the
  // pictures of the shipped background library.
  EXPECT_EQ(seen[256].first, "off");
  EXPECT_EQ(seen[257].first, "off");
  EXPECT_EQ(seen[236].first, "on");
  EXPECT_EQ(seen[264].first, "on");
  EXPECT_EQ(seen[289].first, "on");
  for (int32_t id : {237, 238, 239, 240, 241, 242}) EXPECT_EQ(seen[id].first, "off") << id;
  // The number of designs of the sample's first block, as kvdesigns reads
  // it from the file: the counter counts them, and the buttons that go
  // past the first design or delete one follow.
  int32_t designs = 0;
  {
    const std::string list = std::string(KV_BIN_DIR) + "/kvdesigns '" + project + "'";
    FILE* out = popen(list.c_str(), "r");
    ASSERT_TRUE(out);
    char row[512];
    while (std::fgets(row, sizeof row, out))
      if (std::string(row).rfind("layout 0 block 0 design ", 0) == 0 && std::strstr(row, " front:")) ++designs;
    pclose(out);
  }
  ASSERT_GT(designs, 0);
  EXPECT_EQ(counter, "1 of " + std::to_string(designs));
  EXPECT_EQ(seen[259].first, designs > 1 ? "on" : "off");
  EXPECT_EQ(seen[263].first, designs > 1 ? "on" : "off");
}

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
