// Journey: closing a modified document asks the save question once for the
// document, however many windows it has (its document window, the view
// frame inside it and the design view), and the answer holds for all of
// them: No closes them without writing, Cancel keeps them all, Yes saves.
// The designer is run headless on a new project made from a playlist (a
// document modified from the start) with the answers in GX_SCRIPT; the end
// of the run closes the frame through the close query; a refused query
// ends the run with exit code 3.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kvtest.h"

extern char** environ;

namespace {

const std::string kBin = KV_BIN_DIR;

// Runs the designer with `args`, the trace on and `answers` as its
// GX_SCRIPT; standard error in `errors`. The exit code, or -1 when it had
// to be killed.
int RunDesigner(const std::vector<std::string>& args, const std::string& answers, const std::string& errors) {
  std::vector<std::string> all = {kBin + "/kvl"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"GX_TRACE=1", "GX_HEADLESS=1", "GX_SCRIPT=" + answers};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, all[0].c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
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

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool Exists(const std::string& path) {
  struct stat s{};
  return stat(path.c_str(), &s) == 0;
}

TEST(CloseQuestionJourney, OneQuestionPerDocumentAndItsAnswerHoldsForEveryWindow) {
  const std::string dir = kvtest::NewTempDir("journey-closequestion");
  // A fresh install's settings: the start-up kind that makes documents.
  const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  ASSERT_EQ(std::system(("mkdir -p '" + config + "'").c_str()), 0);
  ASSERT_TRUE(kvtest::WriteFile(config + "/BCPlumerix.cfg", "[StartupFile]\nType=1\n"));
  const std::string mix = dir + "/mix.txt";
  ASSERT_TRUE(kvtest::WriteFile(mix,
                                "[Type]\n\n\n[Title]\nMix\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n"
                                "[Tracks]\n1\n\n[Track:Type,Artist,Title,Playtime]\n\"\",\"A\",\"B\",\"\"\n"));
  const std::string saved = dir + "/saved.kvd";
  // The question as the trace shows it.
  const std::string question = "\"Do you wish to save changes to ";
  struct Case {
    const char* what;
    std::string answers;
    int exitCode;
    size_t questions;
    bool written;
  };
  const Case cases[] = {
      {"No", "box * -> 7\n", 0, 1, false},
      // The close is refused and the run ends with the document still open.
      {"Cancel", "box * -> 2\n", 3, 1, false},
      // Yes saves the untitled project through Save As.
      {"Yes", "box * -> 6\ndialog 1305: text 0 " + saved + "; ok\n", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(saved.c_str());
    const std::string answers = dir + "/answers.txt", errors = dir + "/run.txt";
    ASSERT_TRUE(kvtest::WriteFile(answers, c.answers));
    EXPECT_EQ(RunDesigner({"-y:" + mix}, answers, errors), c.exitCode) << kvtest::ReadFile(errors);
    const std::string trace = kvtest::ReadFile(errors);
    ASSERT_NE(trace.find("windows: document window"), std::string::npos) << trace;
    EXPECT_EQ(Count(trace, question), c.questions) << trace;
    EXPECT_EQ(Exists(saved), c.written);
    if (c.written) {
      const std::string bytes = kvtest::ReadFile(saved);
      // A project file: it starts as the sample project does.
      const std::string sample = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd");
      ASSERT_GT(bytes.size(), 64u);
      EXPECT_EQ(bytes.substr(0, 4), sample.substr(0, 4));
    }
  }
}

}  // namespace
