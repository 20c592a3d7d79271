// A command-line print that the user stops (Ctrl-C, or the session ending)
// while the job runs: the PDF being written must not land under its name,
// and its temporary file must not be left beside it. One killed outright
// leaves its temporary file, and the next print to the same file removes
// it; one that passes the file size limit fails with a message.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kvtest.h"

extern char** environ;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

std::string Sample() {
  return std::filesystem::canonical(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").string();
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(PrintInterrupted, AStoppedCommandLinePrintLeavesNoFileBehind) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    const std::string dir = kvtest::NewTempDir("stopped");
    const std::string out = dir + "/out";
    std::filesystem::create_directory(out);
    const std::string pdf = out + "/labels.pdf";
    const std::string control = dir + "/control.xml";
    // 9,999 sheets: far more than are drawn before the signal arrives.
    ASSERT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                               Sample() + "</Filename><Print><ToFile>" + pdf +
                                               "</ToFile><HidePrintingDialog/><Copies>9999</Copies></Print>"
                                               "</Korvaline-Control>\n"));
    std::string program = kBin + "/kvl", item = "-@:" + control;
    char* argv[] = {program.data(), item.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string errors = dir + "/kvl.err";
    posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The signal is sent once the job has begun writing (its temporary file
    // is there); the wait ends when it appears, or when the run ends first.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && FilesIn(out).empty(); ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(ended) << kvtest::ReadFile(errors);
    ASSERT_FALSE(FilesIn(out).empty());
    kill(pid, sig);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The run ends as the signal ends a program, after it cleaned up.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status << "\n" << kvtest::ReadFile(errors);
    EXPECT_TRUE(FilesIn(out).empty()) << FilesIn(out).front();
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

std::string Control(const std::string& dir, const std::string& pdf, int copies) {
  const std::string control = dir + "/control.xml";
  kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + Sample() +
                                 "</Filename><Print><ToFile>" + pdf + "</ToFile><HidePrintingDialog/><Copies>" +
                                 std::to_string(copies) + "</Copies></Print></Korvaline-Control>\n");
  return control;
}

// Starts kvl on the control file through `shell` (a bash command line run
// before it, for limits), standard error to `errors`.
pid_t Start(const std::string& control, const std::string& errors, const std::string& shell = "") {
  std::string bash = "/bin/bash", c = "-c", line = shell + " exec '" + kBin + "/kvl' '-@:" + control + "'";
  char* argv[] = {bash.data(), c.data(), line.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, bash.c_str(), &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  return spawned == 0 ? pid : -1;
}

bool IsPrintTemp(const std::string& name) {
  return name.rfind(".labels.pdf.print-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

TEST(PrintInterrupted, AKilledPrintsTemporaryFileIsRemovedByTheNextPrintIntoItsFolder) {
  const std::string dir = kvtest::NewTempDir("killed");
  const std::string out = dir + "/out";
  std::filesystem::create_directory(out);
  const std::string pdf = out + "/labels.pdf";
  pid_t pid = Start(Control(dir, pdf, 9999), dir + "/kvl.err");
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 6000 && FilesIn(out).empty(); ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(ended) << kvtest::ReadFile(dir + "/kvl.err");
  kill(pid, SIGKILL);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Nothing could clean up: the temporary file is left.
  std::vector<std::string> left = FilesIn(out);
  ASSERT_EQ(left.size(), 1u);
  ASSERT_TRUE(IsPrintTemp(left[0])) << left[0];
  // Another target's temporary file whose writer is gone goes as well; one
  // that a running print holds, and files that only look like temporary
  // files, stay.
  const std::string stale = ".other.pdf.print-abc123.tmp", held = ".live.pdf.print-xyz789.tmp";
  const std::vector<std::string> others = {".labels.pdf.print-abc123.keep", "labels.pdf.print-abc123.tmp"};
  for (const std::string& o : others) ASSERT_TRUE(kvtest::WriteFile(out + "/" + o, "mine"));
  ASSERT_TRUE(kvtest::WriteFile(out + "/" + stale, "killed"));
  ASSERT_TRUE(kvtest::WriteFile(out + "/" + held, "printing"));
  const int live = open((out + "/" + held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);

  // The next print into the folder, to another file of it.
  pid = Start(Control(dir, out + "/second.pdf", 1), dir + "/kvl.err");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(live);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir + "/kvl.err");
  std::vector<std::string> now = FilesIn(out);
  std::sort(now.begin(), now.end());
  std::vector<std::string> expected = others;
  expected.push_back(held);
  expected.push_back("second.pdf");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(now, expected);
}

// A print past the file size limit (ulimit -f): the write fails instead of
// the signal ending the run unannounced; the run says why and fails, and
// leaves no file.
TEST(PrintInterrupted, APrintPastTheFileSizeLimitFailsWithAMessage) {
  const std::string dir = kvtest::NewTempDir("fsize");
  const std::string out = dir + "/out";
  std::filesystem::create_directory(out);
  const std::string pdf = out + "/labels.pdf";
  // 16 KiB: less than one page of the sample.
  const pid_t pid = Start(Control(dir, pdf, 3), dir + "/kvl.err", "ulimit -f 16;");
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string err = kvtest::ReadFile(dir + "/kvl.err");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << "\n" << err;
  EXPECT_NE(err.find("print: "), std::string::npos) << err;
  EXPECT_NE(err.find("file size limit"), std::string::npos) << err;
  EXPECT_TRUE(FilesIn(out).empty()) << FilesIn(out).front();
}

}  // namespace
