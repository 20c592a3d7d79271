// The updater program started as the core classes start it: starts that
// it must refuse say why and change nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace {

// Only builds the path; nothing is created, so a test can also use it to name a folder that must
// not exist.
std::string Temp(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

// A file that cannot be opened reads as an empty string rather than an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs bcUpdater of the program folder with the arguments and extra
// environment; its exit code (-1 when it did not exit), its standard error
// in *errors and its standard output in *output when asked.
int RunUpdater(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, std::string* errors,
               std::string* output = nullptr) {
  // Owns the argument strings. The pointers in argv refer into them, so this vector must not
  // change once argv is being filled; env and envp below are tied in the same way.
  std::vector<std::string> all = {std::string(KV_BIN_DIR) + "/bcUpdater"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's entries go ahead of the inherited ones, so a lookup that stops at the first match
  // finds the test's value when a name occurs twice.
  std::vector<std::string> env = extraEnv;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string said = Temp("bcupdater-said.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams go to files with fixed names, truncated at each start. Text from an earlier case
  // therefore cannot satisfy a later one, but two runs at the same time would overwrite each
  // other's output.
  posix_spawn_file_actions_addopen(&actions, 2, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string printed = Temp("bcupdater-printed.txt");
  posix_spawn_file_actions_addopen(&actions, 1, printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly. On this path *errors and *output keep what they
  // held before.
  if (spawned != 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit code, so it counts as -1 too.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  *errors = ReadFile(said);
  if (output) *output = ReadFile(printed);
  return WEXITSTATUS(status);
}

}  // namespace

// Each case must end with its exit code, name its reason on standard error and leave the content
// folder uncreated. Refused arguments end with 2, while the missing digest, found only after the
// arguments were accepted, ends with 1.
TEST(UpdaterProgram, StartsThatCannotWorkSayWhyAndChangeNothing) {
  const std::string local = Temp("upd-content");
  // Nothing listens there: a start that went on would fail to read the
  // manifest, not refuse its arguments.
  const std::string url = "http://127.0.0.1:1/manifest.xml";
  // A configuration of the crypto library that offers no digest at all.
  const std::string noDigests = Temp("no-digests.cnf");
  // The temporary stream closes at the end of this statement, so the whole configuration is on
  // disk before the updater is started with it.
  std::ofstream(noDigests) << "openssl_conf = init\n[init]\nproviders = providers\n"
                              "[providers]\nnull = null\n[null]\nactivate = 1\n";
  std::string euros;
  // Passes a limit counted in characters but not one counted in bytes: 90 characters of three
  // bytes each make 270, above the 255 a file name may have.
  for (int i = 0; i < 90; ++i) euros += "\xe2\x82\xac";  // 90 characters, 270 bytes
  struct Case {
    const char* what;
    std::vector<std::string> args, env;
    int exit;
    const char* why;
  };
  // In the first case 252 letters and the four of ".ini" make 256 bytes, one more than a file name
  // may have.
  const Case cases[] = {
      {"NAME.ini longer than a file name", {"-safe", url, "/q", std::string(252, 'n')}, {}, 2,
       "NAME.ini is longer than a file name may be"},
      {"few characters, many bytes", {"-safe", url, local, euros}, {}, 2, "NAME.ini is longer than a file name may be"},
      {"a name reaching into another folder", {"-safe", url, local, "../elsewhere"}, {}, 2, "must not contain /"},
      {"no digest to name the instance lock", {"-safe", url, local, "webboard"}, {"OPENSSL_CONF=" + noDigests}, 1,
       "SHA-256"},
  };
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_EQ(RunUpdater(c.args, c.env, &errors), c.exit) << c.what << ": " << errors;
    EXPECT_NE(errors.find(c.why), std::string::npos) << c.what << ": " << errors;
    struct stat st;
    EXPECT_NE(stat(local.c_str(), &st), 0) << c.what;  // the content folder never made
  }
}

TEST(UpdaterProgram, WrongOperandsAreNamedOnStandardOutput) {
  const std::string local = Temp("upd-operands");
  const std::string url = "http://127.0.0.1:1/manifest.xml";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* printed;
  };
  const Case cases[] = {
      {"three operands", {"-safe", url, local}, "Usage: bcUpdater <mode> <url> <localpath> <name>\n"},
      {"a mode in capitals", {"-SAFE", url, local, "webboard"}, "Invalid arguments: mode must be -safe or -basic\n"},
      {"another mode", {"-fast", url, local, "webboard"}, "Invalid arguments: mode must be -safe or -basic\n"},
      {"a URL of 261 characters", {"-safe", "http://h/" + std::string(252, 'u'), local, "webboard"},
       "Invalid arguments: URL is too long\n"},
      {"a path of 261 characters", {"-safe", url, "/" + std::string(260, 'p'), "webboard"},
       "Invalid arguments: path is too long\n"},
      {"a name of 258 characters", {"-safe", url, local, std::string(258, 'n')}, "Invalid arguments: name is too long\n"},
  };
  for (const Case& c : cases) {
    std::string errors, output;
    EXPECT_EQ(RunUpdater(c.args, {}, &errors, &output), 2) << c.what;
    // Compares the whole output, so an extra line or a second message would fail the case as well.
    EXPECT_EQ(output, c.printed) << c.what;
    EXPECT_NE(errors.find("bcUpdater: "), std::string::npos) << c.what << ": the reason goes to standard error too";
    struct stat st;
    EXPECT_NE(stat(local.c_str(), &st), 0) << c.what;
  }
}
