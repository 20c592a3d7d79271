// Journey: a content package comes from a web server (a local one the test
// starts over a folder it writes) through the updater program into the
// user's web-board folder; a damaged package is refused and changes
// nothing; the designer then shows the package's announcement as a board
// at start, once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kvhttpserver.h"
#include "kvtest.h"

extern char** environ;

namespace {

std::string Sha256(const std::string& bytes) {
  unsigned char d[32];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned i = 0; i < n; ++i) {
    char b[3];
    std::snprintf(b, 3, "%02x", d[i]);
    hex += b;
  }
  return hex;
}

// Runs a program of the program folder, its standard error into a file;
// its exit code, or -1 when it had to be killed after a minute.
int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& errors) {
  std::vector<std::string> all = {std::string(KV_BIN_DIR) + "/" + program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"GX_TRACE=1"};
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
  const int spawned = posix_spawn(&pid, all[0].c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The served package: one announcement page with its size and digest.
void Publish(const std::string& served, int port, int version, const std::string& page,
             const std::string& digestOf) {
  kvtest::WriteFile(served + "/files/news.html", page);
  kvtest::WriteFile(
      served + "/manifest.xml",
      "<PACKAGE><ID>7</ID><VERSION>" + std::to_string(version) + "</VERSION><GUID>{journey}</GUID><PACKAGEITEMS>"
      "<ITEM><ID>5</ID><BILLBOARD_TYPE>ANNOUNCEMENT</BILLBOARD_TYPE><HAS_CLOSE>1</HAS_CLOSE><WIDTH>300</WIDTH>"
      "<HEIGHT>200</HEIGHT><FILENAME>news.html</FILENAME><SERVER>127.0.0.1</SERVER><PORT>" +
          std::to_string(port) +
          "</PORT><SERVERPATH>/files/</SERVERPATH><LOCALPATH></LOCALPATH>"
          "<FILEDATE>6/1/2024 10:00:0" + std::to_string(version) +
          " AM</FILEDATE><FILESIZE>" + std::to_string(digestOf.size()) + "</FILESIZE><SHA256>" + Sha256(digestOf) +
          "</SHA256><DESTINATION>ANNOUNCEMENT</DESTINATION></ITEM></PACKAGEITEMS></PACKAGE>");
}

}  // namespace

TEST(AnnouncementJourney, UpdateFromTheServerThenTheBoardAtStartOnce) {
  const std::string dir = kvtest::NewTempDir("journey-announce");
  const std::string served = dir + "/served";
  ASSERT_EQ(mkdir(served.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((served + "/files").c_str(), 0700), 0);
  bctest::LocalHttpServer server(served);
  ASSERT_GT(server.Port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/manifest.xml";
  const std::string board = std::string(std::getenv("XDG_DATA_HOME")) + "/korvaline/webboard";

  // The package arrives in the folder not in use ("b"), which becomes
  // current.
  const std::string good = "<html><body>Spring news</body></html>";
  Publish(served, server.Port(), 1, good, good);
  EXPECT_EQ(RunProgram("bcUpdater", {"-safe", url, board, "webboard"}, dir + "/update1.txt"), 0)
      << kvtest::ReadFile(dir + "/update1.txt");
  EXPECT_EQ(kvtest::ReadFile(board + "/b/news.html"), good);
  const std::string keys = kvtest::ReadFile(board + "/webboard.ini");
  EXPECT_TRUE(Has(keys, "UpdateSwitch=1")) << keys;
  EXPECT_TRUE(Has(keys, "UpdateVersion=1")) << keys;

  // A newer version whose page was changed after its digest was taken: the
  // updater says why and fails; the current folder and keys stay.
  Publish(served, server.Port(), 2, "<html><body>Tampered</body></html>", "<html><body>Genuine</body></html>");
  EXPECT_EQ(RunProgram("bcUpdater", {"-safe", url, board, "webboard"}, dir + "/update2.txt"), 1);
  EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/update2.txt"), "could not be installed"));
  EXPECT_EQ(kvtest::ReadFile(board + "/webboard.ini"), keys);
  EXPECT_EQ(kvtest::ReadFile(board + "/b/news.html"), good);
  EXPECT_NE(access((board + "/a/news.html").c_str(), F_OK), 0);

  // A manifest cut short, and one far too large: the updater says it could
  // not read them and fails; nothing changes.
  const std::string whole = kvtest::ReadFile(served + "/manifest.xml");
  const std::string damaged[] = {whole.substr(0, whole.size() / 2), std::string(3 << 20, ' ') + whole};
  int run = 5;
  for (const std::string& manifest : damaged) {
    kvtest::WriteFile(served + "/manifest.xml", manifest);
    const std::string out = dir + "/update" + std::to_string(run++) + ".txt";
    EXPECT_EQ(RunProgram("bcUpdater", {"-safe", url, board, "webboard"}, out), 1);
    EXPECT_TRUE(Has(kvtest::ReadFile(out), "manifest")) << kvtest::ReadFile(out);
    EXPECT_EQ(kvtest::ReadFile(board + "/webboard.ini"), keys);
    EXPECT_EQ(kvtest::ReadFile(board + "/b/news.html"), good);
  }
  kvtest::WriteFile(served + "/manifest.xml", whole);

  // Bad starts say why and fail; the mode is taken as written.
  EXPECT_EQ(RunProgram("bcUpdater", {"-SAFE", url, board, "webboard"}, dir + "/update3.txt"), 2);
  EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/update3.txt"), "Invalid arguments: mode must be -safe or -basic"));
  EXPECT_EQ(RunProgram("bcUpdater", {"-safe", url, board}, dir + "/update4.txt"), 2);
  EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/update4.txt"), "usage: bcUpdater"));

  // The designer starts and shows the announcement as its start-up board.
  EXPECT_EQ(RunProgram("kvl", {}, dir + "/kvl1.txt"), 0);
  const std::string first = kvtest::ReadFile(dir + "/kvl1.txt");
  EXPECT_TRUE(Has(first, "frame: board STARTUP " + board + "/b/news.html")) << first;

  // Shown once: the next start has no board.
  EXPECT_EQ(RunProgram("kvl", {}, dir + "/kvl2.txt"), 0);
  const std::string second = kvtest::ReadFile(dir + "/kvl2.txt");
  EXPECT_FALSE(Has(second, "frame: board STARTUP")) << second;
  EXPECT_TRUE(Has(second, "frame: init done")) << second;
}

// The updater started as the designer starts it, on a content folder whose
// folder not in use is a link to a folder of the user's: the link goes and
// the package lands in a folder of its own; the user's folder keeps its
// file. A package with an item its manifest does not describe is refused,
// the item named.
TEST(AnnouncementJourney, TheUpdaterNeverLeavesItsFolderAndChecksEveryItem) {
  const std::string dir = kvtest::NewTempDir("journey-updater");
  const std::string served = dir + "/served", board = dir + "/board", mine = dir + "/mine";
  for (const std::string& folder : {served, served + "/files", board, mine}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  kvtest::WriteFile(mine + "/letter.txt", "my letter");
  ASSERT_EQ(symlink(mine.c_str(), (board + "/b").c_str()), 0);
  bctest::LocalHttpServer server(served);
  ASSERT_GT(server.Port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/manifest.xml";
  const std::string page = "<html><body>News</body></html>";
  Publish(served, server.Port(), 1, page, page);
  EXPECT_EQ(RunProgram("bcUpdater", {"-safe", url, board, "webboard"}, dir + "/run1.txt"), 0)
      << kvtest::ReadFile(dir + "/run1.txt");
  EXPECT_EQ(kvtest::ReadFile(mine + "/letter.txt"), "my letter");
  EXPECT_NE(access((mine + "/news.html").c_str(), F_OK), 0);
  struct stat st;
  ASSERT_EQ(lstat((board + "/b").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(kvtest::ReadFile(board + "/b/news.html"), page);

  kvtest::WriteFile(served + "/files/plain.html", "unchecked");
  kvtest::WriteFile(served + "/manifest.xml",
                    "<PACKAGE><ID>7</ID><VERSION>2</VERSION><GUID>{journey}</GUID><PACKAGEITEMS><ITEM><FILENAME>"
                    "plain.html</FILENAME><SERVER>127.0.0.1</SERVER><PORT>" + std::to_string(server.Port()) +
                        "</PORT><SERVERPATH>/files/</SERVERPATH><FILEDATE>6/1/2024 10:00:00 AM</FILEDATE></ITEM>"
                        "</PACKAGEITEMS></PACKAGE>");
  const std::string keys = kvtest::ReadFile(board + "/webboard.ini");
  EXPECT_EQ(RunProgram("bcUpdater", {"-safe", url, board, "webboard"}, dir + "/run2.txt"), 1);
  const std::string said = kvtest::ReadFile(dir + "/run2.txt");
  EXPECT_TRUE(Has(said, "plain.html")) << said;
  EXPECT_TRUE(Has(said, "neither its size")) << said;
  EXPECT_NE(access((board + "/a/plain.html").c_str(), F_OK), 0);
  EXPECT_EQ(kvtest::ReadFile(board + "/webboard.ini"), keys);
}

namespace {

// An unconfigured designer reaches nothing at start: the day's update of
// the announcements (the updater program against the online service) runs
// only once the settings say the designer may go online. The service is
// pointed at a closed port on this machine, so the run with the setting on
// goes nowhere either; the settings' "LastUpdate" stamp tells that the
// updater was started.
TEST(AnnouncementJourney, NoUpdateAtStartUnlessTheSettingsAskForIt) {
  const std::string dir = kvtest::NewTempDir("journey-noupdate");
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline/BCPlumerix.cfg";
  setenv("KV_LINK_SERVICE", "http://127.0.0.1:1/", 1);
  EXPECT_EQ(RunProgram("kvl", {}, dir + "/kvl1.txt"), 0) << kvtest::ReadFile(dir + "/kvl1.txt");
  const std::string first = kvtest::ReadFile(settings);
  EXPECT_FALSE(Has(first, "LastUpdate")) << first;
  EXPECT_FALSE(Has(first, "KorvalineConnect=1")) << first;

  // The user has said yes (Program Options' online connect): the update runs.
  std::string on = first;
  const size_t off = on.find("KorvalineConnect=0\n");
  const size_t section = on.find("[BCPlumerix]\n");
  if (off != std::string::npos) on.replace(off, 19, "KorvalineConnect=1\n");
  else if (section == std::string::npos) on += "\n[BCPlumerix]\nKorvalineConnect=1\n";
  else on.insert(section + 13, "KorvalineConnect=1\n");
  kvtest::WriteFile(settings, on);
  EXPECT_EQ(RunProgram("kvl", {}, dir + "/kvl2.txt"), 0) << kvtest::ReadFile(dir + "/kvl2.txt");
  const std::string second = kvtest::ReadFile(settings);
  EXPECT_TRUE(Has(second, "LastUpdate")) << second;
  unsetenv("KV_LINK_SERVICE");
}

}  // namespace
