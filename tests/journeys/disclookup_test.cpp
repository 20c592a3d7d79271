// A disc looked up in freedb fills a playlist: a disc image of three audio
// tracks is looked up through kvmedia against a CDDB server the test starts
// on localhost, directly or through a proxy the test starts too, chosen in
// the importer's settings dialog; the entry's titles land in the sample
// project's playlist, saved and reopened. The disc id the server expects is worked out here
// from the protocol's rule; the CD-Text of a second image fills a playlist
// through the "CD Text" source (the disc's performer stays the disc's: a
// track without its own has none).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scopedenv.h"
#include "toolrun.h"

namespace {

// An image of audio tracks of the given seconds (CUE sheet and raw data).
void WriteImage(const std::string& dir, const std::string& name, const std::vector<int>& seconds,
                const std::string& cdtext) {
  std::ofstream bin(dir + "/" + name + ".bin", std::ios::binary);
  const std::string sector(2352, '\0');
  std::string cue = cdtext + "FILE \"" + name + ".bin\" BINARY\n";
  int at = 0;
  for (size_t t = 0; t < seconds.size(); ++t) {
    char line[128];
    std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n    INDEX 01 %02d:%02d:00\n", t + 1, at / 60, at % 60);
    cue += line;
    for (int i = 0; i < seconds[t] * 75; ++i) bin.write(sector.data(), sector.size());
    at += seconds[t];
  }
  std::ofstream(dir + "/" + name + ".cue") << cue;
}

// The disc id by the protocol's rule: digit sums of the track starts in
// seconds (the first at two seconds), the length, the count.
std::string DiscId(const std::vector<int>& seconds) {
  unsigned sum = 0, at = 2;
  for (int s : seconds) {
    for (unsigned v = at; v > 0; v /= 10) sum += v % 10;
    at += s;
  }
  char id[16];
  std::snprintf(id, sizeof id, "%08x", ((sum % 255) << 24) | ((at - 2) << 8) | unsigned(seconds.size()));
  return id;
}

class DiscLookupJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/discjXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // The tools keep their settings under this home.
    env_.Set("HOME", dir_);
    env_.Set("XDG_CONFIG_HOME", dir_ + "/config");
    ASSERT_EQ(RunTool("kvproject", "make '" + dir_ + "/summer.kvd'").status, 0);
  }
  void TearDown() override {
    for (pid_t child : {server_, proxy_})
      if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
      }
    for (const char* v : {"http_proxy", "GX_SCRIPT"}) unsetenv(v);
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  static std::vector<std::string> Rows(const ToolRun& run) {
    std::vector<std::string> out;
    for (const std::string& l : run.lines)
      if (l.rfind("playlist 0:", 0) == 0 || (l.rfind("  row ", 0) == 0 && !out.empty())) out.push_back(l);
    return out;
  }
  // Starts a helper script that writes its port to portFile; its port.
  std::string Start(pid_t* child, const std::vector<std::string>& args, const std::string& portFile) {
    *child = fork();
    if (*child == 0) {
      std::vector<char*> argv = {const_cast<char*>("python3")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp("python3", argv.data());
      _exit(127);
    }
    std::string port;
    for (int i = 0; *child > 0 && i < 200 && port.empty(); ++i) {
      std::ifstream(portFile) >> port;
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return port;
  }
  // The CDDB server with one entry, for the disc of that id; its port.
  std::string StartCddbServer(const std::string& id) {
    std::ofstream(dir_ + "/entry.txt") << "210 rock " + id + " CD database entry follows\r\n"
                                          "# xmcd\r\nDISCID=" + id + "\r\nDTITLE=Journey Band / Sea Songs\r\n"
                                          "TTITLE0=Harbour\r\nTTITLE1=Open Water Pa\r\nTTITLE1= rt One\r\n"
                                          "TTITLE2=Landfall\r\nEXTD=\r\n.\r\n";
    return Start(&server_, {KV_SOURCE_DIR "/tests/journeys/cddbserver.py", dir_ + "/port", id, dir_ + "/entry.txt"},
                 dir_ + "/port");
  }
  // Runs kvmedia with the window library's answers in a script.
  ToolRun Scripted(const std::string& script, const std::string& args) {
    std::ofstream(dir_ + "/script") << script;
    setenv("GX_SCRIPT", (dir_ + "/script").c_str(), 1);
    const ToolRun run = RunTool("kvmedia", args);
    unsetenv("GX_SCRIPT");
    return run;
  }
  std::string Setting(const std::string& key) {
    const ToolRun run = RunTool("kvmedia", "setting 'FreeDB Importer' " + key);
    return run.status == 0 && run.lines.size() == 1 ? run.lines[0] : "(none)";
  }
  std::string dir_;
  kvtest::ScopedEnv env_;
  pid_t server_ = -1, proxy_ = -1;
};

const std::vector<std::string> kSeaSongs = {
    "playlist 0: kind 2, title \"Sea Songs\", 8 sections, 3 rows",
    "  row 0: \"\" \"Journey Band\" \"Harbour\" \"0:02\" \"\" \"\"",
    "  row 1: \"\" \"Journey Band\" \"Open Water Part One\" \"0:03\" \"\" \"\"",
    "  row 2: \"\" \"Journey Band\" \"Landfall\" \"0:04\" \"\" \"\"",
};

TEST_F(DiscLookupJourney, FreedbEntryFillsThePlaylist) {
  const std::vector<int> seconds = {2, 3, 4};
  WriteImage(dir_, "disc", seconds, "");
  const std::string port = StartCddbServer(DiscId(seconds));
  ASSERT_FALSE(port.empty()) << "the CDDB server did not start";
  ASSERT_EQ(RunTool("kvmedia", "setting 'FreeDB Importer' UseDefaultServer 0").status, 0);
  ASSERT_EQ(RunTool("kvmedia", "setting 'FreeDB Importer' ServerName http://127.0.0.1:" + port + "/cddb").status, 0);
  // Without a proxy of its own the lookup connects directly, past the
  // environment's (which leads nowhere).
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  const ToolRun imported =
      RunTool("kvmedia", "import-disc '" + dir_ + "/summer.kvd' FreeDB '" + dir_ + "/disc.cue' '" + dir_ + "/a.kvd'");
  ASSERT_EQ(imported.status, 0);
  const ToolRun reopened = RunTool("kvproject", "'" + dir_ + "/a.kvd' '" + dir_ + "/b.kvd'");
  ASSERT_EQ(reopened.status, 0);
  EXPECT_EQ(Rows(reopened), kSeaSongs);
  EXPECT_EQ(Rows(RunTool("kvproject", "'" + dir_ + "/b.kvd'")), kSeaSongs);
  // The server that answered is kept for the next lookup.
  EXPECT_EQ(Setting("ServerName"), "http://127.0.0.1:" + port + "/cddb");
}

// A server that takes the connection and then never answers: the lookup
// ends after the importer's time-out (set short here) and says why.
TEST_F(DiscLookupJourney, ASilentServerEndsTheLookupAndSaysWhy) {
  // Servers that accept and then send nothing, or a few bytes every half
  // second for ever: each lookup ends, saying why.
  const std::string head =
      "import os,socket,sys,threading,time\n"
      "s=socket.socket()\n"
      "s.bind(('127.0.0.1',0))\n"
      "s.listen(8)\n"
      "open(sys.argv[1]+'.new','w').write(str(s.getsockname()[1]))\n"
      "os.rename(sys.argv[1]+'.new',sys.argv[1])\n";
  struct Case {
    const char* what;
    std::string serve;
  } cases[] = {
      {"silent", "held=[]\nwhile True: held.append(s.accept()[0])\n"},
      {"trickling",
       "def drip(c):\n"
       "    try:\n"
       "        c.send(b'HTTP/1.0 200 OK\\r\\n')\n"
       "        while True:\n"
       "            c.send(b'X: y')\n"
       "            time.sleep(0.5)\n"
       "    except OSError: pass\n"
       "while True:\n"
       "    c=s.accept()[0]\n"
       "    threading.Thread(target=drip,args=(c,),daemon=True).start()\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string portFile = dir_ + "/port-" + c.what;
    pid_t server = 0;
    const std::string port = Start(&server, {"-c", head + c.serve, portFile}, portFile);
    ASSERT_FALSE(port.empty()) << "the server did not start";
    ASSERT_EQ(RunTool("kvmedia", "setting 'FreeDB Importer' UseDefaultServer 0").status, 0);
    ASSERT_EQ(RunTool("kvmedia", "setting 'FreeDB Importer' ServerName http://127.0.0.1:" + port + "/cddb").status, 0);
    ASSERT_EQ(RunTool("kvmedia", "setting 'FreeDB Importer' Timeout 1").status, 0);
    // Bounded all the same, so that a lookup that never ends fails the test.
    FILE* p = popen(("timeout 120 " + std::string(KV_BIN_DIR) + "/kvmedia disc FreeDB '" + dir_ +
                     "' 2000 3000 4000 0 2>&1").c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
    const int status = pclose(p);
    if (server > 0) {
      kill(server, SIGKILL);
      waitpid(server, nullptr, 0);
    }
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 124) << "the lookup did not end";
    EXPECT_NE(said.find("kvmedia: The music database server 127.0.0.1 did not answer within 1 second"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("0 playlists"), std::string::npos) << said;
  }
}

// The user sets a proxy in the importer's settings dialog, then picks the
// server from the list of known servers (which comes through that proxy);
// the lookup goes through the proxy and fills the playlist.
TEST_F(DiscLookupJourney, ServerAndProxyChosenInTheSettingsDialog) {
  const std::vector<int> seconds = {2, 3, 4};
  WriteImage(dir_, "disc", seconds, "");
  const std::string id = DiscId(seconds);
  const std::string port = StartCddbServer(id);
  ASSERT_FALSE(port.empty()) << "the CDDB server did not start";
  const std::string server = "http://127.0.0.1:" + port + "/cddb";
  std::ofstream(dir_ + "/servers.txt") << "BCDBSERVERS\r\nFar away,http://127.0.0.1:9/cddb\r\nno comma\r\n"
                                          "Local test," + server + "\r\n";
  const std::string proxyPort = Start(&proxy_, {KV_SOURCE_DIR "/tests/journeys/httpproxy.py", dir_ + "/pport",
                                                dir_ + "/proxy.log", "links.brindlecove.example", dir_ + "/servers.txt"},
                                      dir_ + "/pport");
  ASSERT_FALSE(proxyPort.empty()) << "the proxy did not start";

  // The proxy first; Cancel keeps nothing of a second visit.
  ASSERT_EQ(Scripted("dialog 101: text 8 127.0.0.1; text 10 " + proxyPort + "; ok\n", "settings FreeDB").status, 0);
  ASSERT_EQ(Scripted("dialog 101: text 8 elsewhere; text 10 1; cancel\n", "settings FreeDB").status, 0);
  EXPECT_EQ(Setting("ProxyServer"), "127.0.0.1");
  EXPECT_EQ(Setting("ProxyPort"), proxyPort);
  EXPECT_EQ(Setting("UseDefaultServer"), "1") << "the server is still the list's first";

  // Then the server, the second valid entry of the list.
  ASSERT_EQ(Scripted("dialog 101: press 1001; ok\ndialog 102: set 2 1; ok\n", "settings FreeDB").status, 0);
  EXPECT_EQ(Setting("UseDefaultServer"), "0");
  EXPECT_EQ(Setting("ServerName"), server);

  setenv("http_proxy", "http://127.0.0.1:9", 1);  // the environment's proxy is not the importer's
  const ToolRun imported =
      RunTool("kvmedia", "import-disc '" + dir_ + "/summer.kvd' FreeDB '" + dir_ + "/disc.cue' '" + dir_ + "/a.kvd'");
  ASSERT_EQ(imported.status, 0);
  EXPECT_EQ(Rows(RunTool("kvproject", "'" + dir_ + "/a.kvd'")), kSeaSongs);

  std::vector<std::string> log;
  std::ifstream in(dir_ + "/proxy.log");
  for (std::string line; std::getline(in, line);) log.push_back(line);
  const std::string hello = "&hello=cddb+kvl.brindlecove.example+Korvaline+4.0&proto=4 HTTP/1.0\tBCDAPP";
  EXPECT_EQ(log, (std::vector<std::string>{
                     "GET http://links.brindlecove.example/swlinks/links.php?appdesc=kvl6&base=freedbserver&"
                     "version=5.0.509.0 HTTP/1.0\tBCDAPP",
                     "GET " + server + "?cmd=cddb+query+" + id + "+3+150+300+525+9" + hello,
                     "GET " + server + "?cmd=cddb+read+rock+" + id + hello,
                 }));
}

TEST_F(DiscLookupJourney, CdTextOfADiscImageFillsThePlaylist) {
  WriteImage(dir_, "text", {3, 2}, "PERFORMER \"Quartet\"\nTITLE \"Night Set\"\n");
  // Titles per track go after each TRACK line.
  std::ifstream in(dir_ + "/text.cue");
  std::string cue((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  cue.replace(cue.find("  TRACK 01 AUDIO\n") + 17, 0, "    TITLE \"Opening\"\n");
  cue.replace(cue.find("  TRACK 02 AUDIO\n") + 17, 0, "    TITLE \"Closing\"\n    PERFORMER \"Guest\"\n");
  std::ofstream(dir_ + "/text.cue") << cue;
  const ToolRun imported =
      RunTool("kvmedia", "import-disc '" + dir_ + "/summer.kvd' 'CD Text' '" + dir_ + "/text.cue' '" + dir_ + "/t.kvd'");
  ASSERT_EQ(imported.status, 0);
  EXPECT_EQ(Rows(RunTool("kvproject", "'" + dir_ + "/t.kvd'")),
            (std::vector<std::string>{"playlist 0: kind 2, title \"Night Set\", 8 sections, 2 rows",
                                      "  row 0: \"\" \"\" \"Opening\" \"0:03\" \"\" \"\"",
                                      "  row 1: \"\" \"Guest\" \"Closing\" \"0:02\" \"\" \"\""}));
}

}  // namespace
