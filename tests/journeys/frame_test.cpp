// Starting the designer as a user does: on the sample project, on a file
// that is no regular file, on a name too long to hold, and a second start
// while the first one runs. Every run is the real program, headless, with
// its trace; every child is bounded by a time limit and killed past it, so
// a hang fails the test instead of stopping it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"

extern char** environ;

namespace {

const std::string kKvl = std::string(KV_BIN_DIR) + "/kvl";

struct Child {
  pid_t pid = -1;
  std::string trace;  // the file its trace (stderr) goes to
};

// Starts kvl with the trace on. `extra` adds or replaces environment
// variables ("NAME=value"; "NAME=" with nothing after it removes NAME).
Child Start(const std::vector<std::string>& args, const std::vector<std::string>& extra, const std::string& trace) {
  std::vector<std::string> all = {kKvl};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"GX_TRACE=1"};
  auto replaced = [&](const std::string& e) {
    for (const std::string& x : extra)
      if (e.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0 && !replaced(*e)) env.push_back(*e);
  for (const std::string& x : extra)
    if (x.back() != '=') env.push_back(x);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  Child c;
  c.trace = trace;
  if (posix_spawn(&c.pid, kKvl.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return c;
}

// The child's exit code; -1 when it had to be killed after `limitSeconds`
// (a hang) or did not end normally.
int Finish(Child& c, int limitSeconds = 60) {
  if (c.pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(c.pid, &status, WNOHANG);
    if (r == c.pid) break;
    if (r < 0 || std::chrono::steady_clock::now() > end) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &status, 0);
      c.pid = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  c.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Real(const std::string& p) {
  char full[4096];
  return realpath(p.c_str(), full) ? std::string(full) : p;
}

std::string Sample() { return Real(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"); }

// The box "Cannot open file" (2096) as the trace shows it.
bool ShowsCannotOpen(const std::string& trace) { return Has(trace, "box 2096 ") && Has(trace, "Cannot open file"); }

// The designer on the sample project: the document opens in its window,
// the run ends cleanly (a sanitizer build included: exit code 0), and the
// start runs its steps in their order.
TEST(FrameJourney, StartsOnTheSampleProjectInOrder) {
  const std::string dir = kvtest::NewTempDir("journey-sample");
  Child c = Start({Sample()}, {}, dir + "/trace.txt");
  ASSERT_GT(c.pid, 0);
  EXPECT_EQ(Finish(c), 0);
  const std::string trace = kvtest::ReadFile(dir + "/trace.txt");
  EXPECT_TRUE(Has(trace, "frame: open " + Sample() + " -> window")) << trace;
  EXPECT_TRUE(Has(trace, "windows: document window \"summer.kvd (Design)\" with 2 layout(s)")) << trace;
  const std::string steps[] = {
      "gx: slot appLoadSettings", "gx: slot appInit", "frame: init odbc", "frame: init web pages",
      "frame: init start page", "frame: init pop-up menus", "frame: init clean-exit value", "frame: init help",
      "frame: init user folders", "frame: init document options", "frame: init accelerators",
      "frame: init design shell", "frame: init gallery", "frame: init picture editor", "frame: init classes",
      "frame: init media manager", "frame: init catalogues", "frame: init preview class",
      "frame: init print add-on", "frame: init start loop", "frame: kind 18 " + Sample(), "frame: init done",
      "gx: slot appAfterStart", "gx: slot queryClose", "gx: slot appSaveState", "gx: slot appExit",
      "frame: init exit", "frame: init exit done"};
  size_t at = 0;
  for (const std::string& step : steps) {
    const size_t found = trace.find(step, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << trace;
    if (found != std::string::npos) at = found + step.size();
  }
  // The clean-exit value is written for the automation control.
  const std::string ini = kvtest::ReadFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline/bcdmap.ini");
  EXPECT_TRUE(Has(ini, "[Messages]\nCanCleanExit=1377\n")) << ini;
}

// Names that cannot be opened: a FIFO (a plain open would wait for a writer
// for ever), a folder and a name longer than 260 characters (cut short it
// would name another file). The designer says "Cannot open file", opens
// nothing and ends with a failure.
TEST(FrameJourney, NamesThatCannotBeOpenedSaySoAndNeverHang) {
  const std::string dir = kvtest::NewTempDir("journey-bad");
  const std::string fifo = dir + "/pipe.kvd";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The long name's first 260 characters name a real document: a cut name
  // would open it.
  std::string longName = dir + "/" + std::string(300 - dir.size() - 1, 'n');
  kvtest::WriteFile(longName.substr(0, 260), kvtest::ReadFile(Sample()));
  struct Case {
    std::string item;
    std::string line;  // the frame's own trace line
  } cases[] = {
      {fifo, "frame: cannot open " + fifo},
      {dir, "frame: cannot open " + dir},
      {longName, "frame: item too long (300 characters)"},
  };
  for (const Case& k : cases) {
    Child c = Start({k.item}, {}, dir + "/trace.txt");
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(Finish(c), 2) << k.item;
    const std::string trace = kvtest::ReadFile(dir + "/trace.txt");
    EXPECT_TRUE(Has(trace, k.line)) << trace;
    EXPECT_TRUE(ShowsCannotOpen(trace)) << trace;
    EXPECT_FALSE(Has(trace, "-> window")) << trace;
    EXPECT_TRUE(Has(trace, "frame: init done")) << trace;
  }

  // The same FIFO as the item the user chose to open at start (the
  // start-up record): passed over with the same message, said on standard
  // error too, and the run fails.
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  Child first = Start({}, {}, dir + "/first.txt");  // writes the settings file once
  ASSERT_EQ(Finish(first), 0);
  const std::string store = settings + "/BCPlumerix.cfg";
  ASSERT_EQ(access(store.c_str(), F_OK), 0);
  std::string text = kvtest::ReadFile(store);
  const size_t section = text.find("[StartupFile]");
  if (section != std::string::npos) text.erase(section);  // the section is written anew below
  text += "\n[StartupFile]\nType=1\nFileType=4\nFile=" + fifo + "\n";
  kvtest::WriteFile(store, text);
  Child c = Start({}, {}, dir + "/startup.txt");
  ASSERT_GT(c.pid, 0);
  EXPECT_EQ(Finish(c), 2);
  const std::string trace = kvtest::ReadFile(dir + "/startup.txt");
  EXPECT_TRUE(Has(trace, "frame: cannot open " + fifo)) << trace;
  EXPECT_TRUE(ShowsCannotOpen(trace)) << trace;
  EXPECT_TRUE(Has(trace, "kvl: the start-up item (" + fifo + ") opens nothing: it is not a regular file")) << trace;
}

// The settings file with its start-up record replaced by `record`.
void WriteStartupRecord(const std::string& record) {
  const std::string store = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline/BCPlumerix.cfg";
  std::string text = kvtest::ReadFile(store);
  const size_t section = text.find("[StartupFile]");
  if (section != std::string::npos) {
    const size_t end = text.find("\n[", section + 1);
    text.erase(section, end == std::string::npos ? std::string::npos : end + 1 - section);
  }
  kvtest::WriteFile(store, text + "\n[StartupFile]\n" + record);
}

// A quick pick in the new-project chooser at a first start: the untitled
// project it makes is the start-up item of the next start, which makes it
// again on the same stock, without asking. A start-up item that opens
// nothing says why and fails the run.
TEST(FrameJourney, TheProjectOfTheLastStartIsMadeAgain) {
  const std::string dir = kvtest::NewTempDir("journey-startup");
  // A first start: nothing to open at start, so New runs.
  ASSERT_EQ(system(("mkdir -p '" + std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline'").c_str()), 0);
  WriteStartupRecord("Type=1\n");
  kvtest::WriteFile(dir + "/pick.txt", "dialog 1070: press 201; ok\n");
  Child first = Start({}, {"GX_SCRIPT=" + dir + "/pick.txt"}, dir + "/first.txt");
  ASSERT_EQ(Finish(first), 0) << kvtest::ReadFile(dir + "/first.txt");
  const std::string firstTrace = kvtest::ReadFile(dir + "/first.txt");
  ASSERT_TRUE(Has(firstTrace, "dialog 1070 -> ")) << firstTrace;
  ASSERT_TRUE(Has(firstTrace, "windows: document window")) << firstTrace;
  const std::string store = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline/BCPlumerix.cfg";
  const std::string settings = kvtest::ReadFile(store);
  const size_t file = settings.find("File=#", settings.find("[StartupFile]"));
  ASSERT_NE(file, std::string::npos) << settings;
  const std::string stock = settings.substr(file + 5, settings.find('\n', file) - file - 5);
  EXPECT_TRUE(Has(settings, "FileType=1\n")) << settings;

  for (int run = 0; run < 2; ++run) {  // made again each time, as it was made
    Child again = Start({}, {}, dir + "/again.txt");
    EXPECT_EQ(Finish(again), 0);
    const std::string trace = kvtest::ReadFile(dir + "/again.txt");
    EXPECT_TRUE(Has(trace, "frame: start-up item 1 " + stock)) << trace;
    EXPECT_TRUE(Has(trace, "with 1 layout(s)")) << trace;
    EXPECT_FALSE(Has(trace, "dialog 1070")) << trace;
    EXPECT_FALSE(Has(trace, "opens nothing")) << trace;
  }

  // Start-up items that open nothing: each says why, and the run fails.
  struct Case {
    std::string record;
    std::string told;
  } const cases[] = {
      {"Type=1\nFileType=1\nFile=#99999999,0\n", "kvl: the start-up item (stock #99999999,0) opens nothing: "},
      {"Type=1\nFileType=4\nFile=" + dir + "/gone.kvd\n",
       "kvl: the start-up item (" + dir + "/gone.kvd) opens nothing: there is no such file"},
      {"Type=1\nFileType=3\nFile=" + Sample() + "\n",
       "kvl: the start-up item (" + Sample() + ") opens nothing: its kind (3) is none the designer opens"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.record);
    WriteStartupRecord(k.record);
    Child c = Start({}, {}, dir + "/bad.txt");
    EXPECT_EQ(Finish(c), 2);
    const std::string trace = kvtest::ReadFile(dir + "/bad.txt");
    EXPECT_TRUE(Has(trace, k.told)) << trace;
    EXPECT_FALSE(Has(trace, "-> window")) << trace;
  }
}

// Two files, the second start arriving while the first designer runs: the
// second hands its file over and ends; the first opens both. A second
// start that is not answered (the first busy past the wait) does not run
// as a designer of its own; a document another designer holds is not
// opened twice.
TEST(FrameJourney, SecondStartWhileTheFirstIsBusy) {
  const std::string dir = Real(kvtest::NewTempDir("journey-two"));
  const std::string a = dir + "/a.kvd", b = dir + "/b.kvd";
  kvtest::WriteFile(a, kvtest::ReadFile(Sample()));
  kvtest::WriteFile(b, kvtest::ReadFile(Sample()));
  // The first designer stays up for hand-overs far longer than the test
  // needs; the test ends it once it has seen what it waits for, so nothing
  // here depends on how fast the machine is.
  Child first = Start({a}, {"GX_HANDOVER_WAIT_MS=600000"}, dir + "/first.txt");
  ASSERT_GT(first.pid, 0);
  auto waitFor = [&](const std::string& line, size_t times) {
    for (int i = 0; i < 3000; ++i) {  // at most 60 s
      const std::string t = kvtest::ReadFile(dir + "/first.txt");
      size_t n = 0;
      for (size_t at = t.find(line); at != std::string::npos; at = t.find(line, at + 1)) ++n;
      if (n >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  ASSERT_TRUE(waitFor("instance: listening", 1));
  Child second = Start({b}, {}, dir + "/second.txt");
  EXPECT_EQ(Finish(second), 0);
  const std::string secondTrace = kvtest::ReadFile(dir + "/second.txt");
  EXPECT_TRUE(Has(secondTrace, "instance: handed 1 item(s) to the running application")) << secondTrace;
  EXPECT_FALSE(Has(secondTrace, "slot appInit")) << secondTrace;
  // The hand-over may be taken while the first designer still starts (its
  // start pumps messages between steps, before it opens its own item), so
  // b may open before or after a; each opening takes the other's window.
  // The file on show is whichever opened last, known from the trace once
  // both have opened and the start has ended.
  ASSERT_TRUE(waitFor("frame: open " + b + " -> window", 1));
  ASSERT_TRUE(waitFor("frame: open " + a + " -> window", 1));
  ASSERT_TRUE(waitFor("frame: init done", 1));
  const std::string opened = kvtest::ReadFile(dir + "/first.txt");
  const std::string shown = opened.rfind("frame: open " + a + " -> window") >
                                    opened.rfind("frame: open " + b + " -> window")
                                ? a
                                : b;
  // The file on show once more: the window showing it is reused, never a
  // second one for the same file.
  Child third = Start({shown}, {}, dir + "/third.txt");
  EXPECT_EQ(Finish(third), 0);
  EXPECT_TRUE(waitFor("frame: item from a second start: " + shown, shown == b ? 2 : 1));
  // What the item led to is in the trace before the next hand-over is
  // taken: a fourth start, with a name that opens nothing, is the marker.
  Child fourth = Start({dir + "/none.kvd"}, {}, dir + "/fourth.txt");
  EXPECT_EQ(Finish(fourth), 0);
  EXPECT_TRUE(waitFor("frame: item from a second start: " + dir + "/none.kvd", 1));
  kill(first.pid, SIGTERM);
  Finish(first);
  const std::string firstTrace = kvtest::ReadFile(dir + "/first.txt");
  EXPECT_TRUE(Has(firstTrace, "frame: open " + a + " -> window")) << firstTrace;
  EXPECT_TRUE(Has(firstTrace, "frame: open " + b + " -> window")) << firstTrace;
  EXPECT_EQ(firstTrace.find("frame: open " + shown + " -> window"),
            firstTrace.rfind("frame: open " + shown + " -> window"))
      << firstTrace;

  // A running designer that holds the lock and takes connections but never
  // answers: the second start ends without running.
  const std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/korvaline";
  int lock = open((folder + "/BCPlumerix.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  const std::string sock = folder + "/BCPlumerix.sock";
  unlink(sock.c_str());
  int srv = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  ASSERT_EQ(bind(srv, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(srv, 4), 0);
  Child stuck = Start({b}, {"GX_HANDOVER_REPLY_MS=200"}, dir + "/stuck.txt");
  EXPECT_EQ(Finish(stuck), 4);
  const std::string stuckTrace = kvtest::ReadFile(dir + "/stuck.txt");
  EXPECT_TRUE(Has(stuckTrace, "instance: running application not reached; this start ends")) << stuckTrace;
  EXPECT_FALSE(Has(stuckTrace, "slot appInit")) << stuckTrace;
  close(srv);
  unlink(sock.c_str());
  close(lock);

  // Without the private channel two designers can run; the document one of
  // them holds (here: a process of the test's, locking it as a designer
  // does) is refused, also once the holder has saved it (the save renames
  // a new file over the old).
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    unsetenv("XDG_RUNTIME_DIR");
    const char got = static_cast<char>(gxLockDocument(kvos::ToUtf16(a).c_str()));
    if (write(ready[1], &got, 1) != 1) _exit(2);
    char c;
    if (read(release[0], &c, 1) < 0) _exit(2);
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  ASSERT_EQ(got, 1);
  kvtest::WriteFile(a + ".tmp", kvtest::ReadFile(Sample()));
  ASSERT_EQ(rename((a + ".tmp").c_str(), a.c_str()), 0);
  Child other = Start({a}, {"XDG_RUNTIME_DIR="}, dir + "/other.txt");
  EXPECT_EQ(Finish(other), 2);
  const std::string otherTrace = kvtest::ReadFile(dir + "/other.txt");
  EXPECT_TRUE(Has(otherTrace, "frame: " + a + " is open in another designer")) << otherTrace;
  EXPECT_TRUE(ShowsCannotOpen(otherTrace)) << otherTrace;
  EXPECT_FALSE(Has(otherTrace, "-> window")) << otherTrace;
  const char c = 1;
  if (write(release[1], &c, 1) != 1) kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

}  // namespace
