// The designer as a program: opening a file from its command line, the
// print path, and a second start handing its file to the running designer.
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

#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kvtest.h"

extern char** environ;

namespace {

const std::string kKvl = std::string(KV_BIN_DIR) + "/kvl";

pid_t Start(const std::vector<std::string>& args, const std::string& errFile, const std::vector<std::string>& extra,
            const std::string& cwd = "") {
  std::vector<std::string> all = {kKvl};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"GX_TRACE=1"};
  env.insert(env.end(), extra.begin(), extra.end());
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, kKvl.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// The child's exit code; -1 when it did not end normally or had to be
// killed after `limitSeconds` (a hang fails the test instead of stopping it).
int Wait(pid_t pid, int limitSeconds = 60) {
  if (pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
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

// Waits (at most 60 s) until `line` shows in the trace file `times` times.
bool WaitForLine(const std::string& file, const std::string& line, size_t times = 1) {
  for (int i = 0; i < 3000; ++i) {
    const std::string t = kvtest::ReadFile(file);
    size_t n = 0;
    for (size_t at = t.find(line); at != std::string::npos; at = t.find(line, at + 1)) ++n;
    if (n >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

std::string Real(const std::string& p) {
  char full[4096];
  return realpath(p.c_str(), full) ? std::string(full) : p;
}

std::string Sample() {
  char full[4096];
  std::string p = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
  return realpath(p.c_str(), full) ? std::string(full) : p;
}

TEST(Program, OpensItsFileAndTakesThePrintPath) {
  ASSERT_EQ(access(kKvl.c_str(), X_OK), 0);
  std::string dir = kvtest::NewTempDir("run");
  std::string sample = Sample();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> lines;
  } cases[] = {
      // The file is told a document by its head and opens in a document
      // window with both of its layouts.
      {{sample},
       0,
       {"gx: slot appInit", "frame: kind 18 " + sample,
        "windows: document window \"summer.kvd (Design)\" with 2 layout(s)", "frame: open " + sample + " -> window"}},
      // A missing file shows no box, but is named on standard error with
      // its cause; the run goes on to the next item and ends failed.
      {{dir + "/missing.kvd", sample},
       2,
       {"kvl: " + dir + "/missing.kvd: the document cannot be opened: there is no such file",
        "frame: open " + sample + " -> window"}},
      // Printing: the print slot runs instead of initialisation; with no
      // printer to open and no file to print to it prints nothing (exit
      // code 2).
      {{"-p:" + sample}, 2, {"gx: slot print", "frame: print " + sample + " -> not printed"}},
  };
  for (const Case& c : cases) {
    std::string err = dir + "/stderr.txt";
    pid_t pid = Start(c.args, err, {});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), c.code);
    std::string text = kvtest::ReadFile(err);
    for (const std::string& l : c.lines) EXPECT_TRUE(Has(text, l)) << l << "\n" << text;
    EXPECT_FALSE(Has(text, "box 2096")) << text;
    EXPECT_TRUE(Has(text, "gx: slot appExit")) << text;
  }
  // The clean-exit message number is written for the automation control.
  std::string ini = kvtest::ReadFile(std::string(getenv("XDG_CONFIG_HOME")) + "/korvaline/bcdmap.ini");
  EXPECT_TRUE(Has(ini, "[Messages]\nCanCleanExit=1377\n")) << ini;
}

TEST(Program, SecondStartHandsItsFileToTheRunningDesigner) {
  std::string dir = kvtest::NewTempDir("two");
  std::string first = dir + "/first.txt", second = dir + "/second.txt";
  std::string other = dir + "/copy.kvd";
  kvtest::WriteFile(other, kvtest::ReadFile(Sample()));
  // The first designer stays up for hand-overs far longer than the test
  // needs; the test ends it once it has seen what it waits for.
  pid_t a = Start({Sample()}, first, {"GX_HANDOVER_WAIT_MS=600000"});
  ASSERT_GT(a, 0);
  struct EndFirst {  // the first designer never outlives the test
    pid_t pid;
    ~EndFirst() {
      if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    }
  } endFirst{a};
  ASSERT_TRUE(WaitForLine(first, "instance: listening")) << kvtest::ReadFile(first);
  // Hand-overs that break the framing are dropped without harm: too many
  // items, an item too long, a message cut short.
  std::string sock = std::string(getenv("XDG_RUNTIME_DIR")) + "/korvaline/BCPlumerix.sock";
  const std::string bad[] = {std::string("\xFF\xFF\xFF\xFF", 4), std::string("\x01\x00\x00\x00\xFF\xFF\x00\x00", 8),
                             std::string("\x01\x00\x00\x00\x05\x00\x00\x00\x41", 9)};
  for (const std::string& msg : bad) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(write(fd, msg.data(), msg.size()), static_cast<ssize_t>(msg.size()));
    shutdown(fd, SHUT_WR);
    char ack = 0;
    EXPECT_LE(read(fd, &ack, 1), 0);  // no answer: nothing was taken
    close(fd);
  }
  // The second start names its file relative to its own folder, which is
  // not the first designer's: the name arrives absolute.
  std::string other2 = Real(dir) + "/copy.kvd";
  pid_t b = Start({"copy.kvd"}, second, {}, dir);
  ASSERT_GT(b, 0);
  EXPECT_EQ(Wait(b), 0);
  std::string text2 = kvtest::ReadFile(second);
  EXPECT_TRUE(Has(text2, "instance: handed 1 item(s) to the running application")) << text2;
  EXPECT_FALSE(Has(text2, "slot appInit")) << text2;
  // What the item led to is in the trace before the next hand-over is
  // taken: a further start with a name that opens nothing is the marker.
  EXPECT_TRUE(WaitForLine(first, "frame: item from a second start: " + other2)) << kvtest::ReadFile(first);
  ASSERT_TRUE(WaitForLine(first, "frame: init done")) << kvtest::ReadFile(first);
  pid_t marker = Start({dir + "/none.kvd"}, second, {});
  EXPECT_EQ(Wait(marker), 0);
  EXPECT_TRUE(WaitForLine(first, "frame: item from a second start: " + Real(dir) + "/none.kvd"))
      << kvtest::ReadFile(first);
  kill(a, SIGTERM);
  Wait(a);
  endFirst.pid = -1;
  std::string text1 = kvtest::ReadFile(first);
  EXPECT_TRUE(Has(text1, "frame: item from a second start: " + other2)) << text1;
  // The running designer opens it in a window of its own, which takes the
  // place of the active one (as opening a file does).
  EXPECT_TRUE(Has(text1, "frame: open " + Sample() + " -> window")) << text1;
  EXPECT_TRUE(Has(text1, "windows: document window \"copy.kvd (Design)\" with 2 layout(s)")) << text1;
  EXPECT_TRUE(Has(text1, "frame: open " + other2 + " -> window")) << text1;
  // The first designer has let its channel go: a new start runs on its own.
  pid_t c = Start({}, second, {});
  EXPECT_EQ(Wait(c), 0);
  EXPECT_TRUE(Has(kvtest::ReadFile(second), "gx: slot appInit"));

  // A channel folder that others may enter is not trusted: the designer
  // runs without taking or handing over items.
  std::string folder = std::string(getenv("XDG_RUNTIME_DIR")) + "/korvaline";
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  pid_t d = Start({}, second, {});
  EXPECT_EQ(Wait(d), 0);
  std::string text = kvtest::ReadFile(second);
  EXPECT_TRUE(Has(text, "instance: channel folder not private")) << text;
  EXPECT_FALSE(Has(text, "instance: listening")) << text;
  chmod(folder.c_str(), 0700);
}

// Reads one hand-over as the running side does; empty on a broken message.
std::vector<std::string> ReadHandOver(int fd) {
  auto u32 = [&](uint32_t* v) {
    unsigned char b[4];
    for (int got = 0; got < 4;) {
      ssize_t r = read(fd, b + got, 4 - got);
      if (r <= 0) return false;
      got += static_cast<int>(r);
    }
    *v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  };
  std::vector<std::string> items;
  uint32_t count = 0;
  if (!u32(&count) || count > 16) return {};
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t units = 0;
    if (!u32(&units) || units > 4096) return {};
    std::string bytes(units * 2, '\0'), item;
    for (size_t got = 0; got < bytes.size();) {
      ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
      if (r <= 0) return {};
      got += static_cast<size_t>(r);
    }
    for (uint32_t k = 0; k < units; ++k) item.push_back(bytes[2 * k]);  // the names here are ASCII
    items.push_back(item);
  }
  return items;
}

// A running designer that holds the lock but does not listen yet (still
// starting, or showing a message box) is waited for: the second start
// neither gives up nor runs as a designer of its own. The test plays the
// running side; the names it receives are absolute, switch values included.
TEST(Program, SecondStartWaitsWhileTheLockIsHeld) {
  std::string dir = kvtest::NewTempDir("held");
  std::string err = dir + "/second.txt";
  std::string folder = std::string(getenv("XDG_RUNTIME_DIR")) + "/korvaline";
  mkdir(folder.c_str(), 0700);
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  int lock = open((folder + "/BCPlumerix.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  std::string sock = folder + "/BCPlumerix.sock";
  unlink(sock.c_str());

  pid_t b = Start({"a.kvd", "-x:list.txt", "-y:/abs/l.txt", "-z:d.kvd;p.txt", "-@:ctl.xml", "-w:player", "-d:x"},
                  err, {}, dir);
  ASSERT_GT(b, 0);
  // Longer than the second start used to try.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  int srv = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(srv, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  ASSERT_EQ(bind(srv, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(srv, 1), 0);
  int fd = accept(srv, nullptr, nullptr);
  ASSERT_GE(fd, 0);
  std::vector<std::string> items = ReadHandOver(fd);
  char ack = 1;
  EXPECT_EQ(write(fd, &ack, 1), 1);
  close(fd);
  close(srv);
  unlink(sock.c_str());
  EXPECT_EQ(Wait(b), 0);
  close(lock);

  std::string d = Real(dir) + "/";
  std::vector<std::string> want = {d + "a.kvd", "-x:" + d + "list.txt", "-y:/abs/l.txt",
                                   "-z:" + d + "d.kvd;" + d + "p.txt", "-@:" + d + "ctl.xml", "-w:player", "-d:x"};
  EXPECT_EQ(items, want);
  std::string text = kvtest::ReadFile(err);
  EXPECT_TRUE(Has(text, "instance: handed 7 item(s) to the running application")) << text;
  EXPECT_FALSE(Has(text, "slot appInit")) << text;
}

}  // namespace
