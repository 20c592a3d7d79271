// A command-line print that the user stops (Ctrl-C, or the session ending)
// while the job runs: the PDF being written must not land under its name,
// and its temporary file must not be left beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
  return std::filesystem::canonical(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd").string();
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

}  // namespace
