// The application engine: the install search over records written into
// the test's own data folder, the command lines and request files of the
// members (the starts recorded, not made), and watching the designer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <cstdlib>
#include <string>

#include "kvcd4control/control.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

std::string Data() { return kvcDataFolder(); }

// A fresh data folder with a program file to point records at.
struct Installs : ::testing::Test {
  std::string dir, prog, old, hint;
  void SetUp() override {
    ASSERT_EQ(std::system(("rm -rf '" + Data() + "'").c_str()), 0);
    ASSERT_TRUE(kvos::MakeFolders(Data() + "/bcinstall"));
    ASSERT_TRUE(kvos::MakeFolders(Data() + "/KVCDX"));
    dir = kvtest::NewTempDir("installs");
    ASSERT_TRUE(kvos::MakeFolders(dir + "/new") && kvos::MakeFolders(dir + "/old"));
    prog = dir + "/new/kvl";
    old = dir + "/old/kvl";
    kvtest::WriteFile(prog, "#!/bin/sh\n");
    kvtest::WriteFile(old, "#!/bin/sh\n");
    hint = dir + "/old";
  }
  // A record of the record folder (its file name orders it).
  void Reg(const std::string& name, const std::string& body) {
    kvtest::WriteFile(Data() + "/bcinstall/" + name + ".ini", "[Install]\n" + body);
  }
  static std::string Rec(const std::string& cfg, const std::string& version, int priority, const std::string& uid) {
    return "Name=KVCD Test\nVersion=" + version + "\nCfg=" + cfg + "\nuid=" + uid +
           "\nPriority=" + std::to_string(priority) + "\n";
  }
  std::string Found(CApp& a) {
    a.FindInstall();
    return a.Found() ? kvos::ToUtf8(a.InstallId()) : "-";
  }
};

TEST_F(Installs, SearchChoosesByPassPriorityAndSource) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> reg;
    std::string ini;  // install.ini, or empty
    int level;
    const char* codes;  // SetVarCode text, or null when never set
    bool useHint;
    const char* want;  // the install id chosen, "-" for none
  };
  const std::string p = "PROG", o = "OLD";
  const Case cases[] = {
      {"neither hint nor code at level 1: nothing is read", {{"a", Rec(p, "6.0.0", 100, "a")}}, "", 1, nullptr,
       false, "-"},
      {"an empty code at level 4 makes the search run", {{"a", Rec(p, "6.0.0", 100, "a")}}, "", 4, "", false, "a"},
      {"an empty code at level 3 does not", {{"a", Rec(p, "6.0.0", 100, "a")}}, "", 3, "", false, "-"},
      {"the higher priority wins", {{"a", Rec(p, "6.0.0", 50, "a")}, {"b", Rec(p, "6.0.0", 60, "b")}}, "", 4, "",
       false, "b"},
      {"a tie keeps the first enumerated", {{"a", Rec(p, "6.0.0", 60, "a")}, {"b", Rec(p, "6.0.0", 60, "b")}}, "",
       4, "", false, "a"},
      {"a tie between sources keeps the record folder's",
       {{"a", Rec(p, "6.0.0", 60, "reg")}},
       "[Install]\nNumber=1\n[Install1]\n" + Rec(p, "6.0.0", 60, "ini"), 4, "", false, "reg"},
      {"the install list alone", {}, "[Install]\nNumber=2\n[Install1]\nName=Other\n[Install2]\n" + Rec(p, "6.1.0", 5, "ini"),
       4, "", false, "ini"},
      {"priority 0 or below is never chosen", {{"a", Rec(p, "6.0.0", 0, "a")}, {"b", Rec(p, "6.0.0", -3, "b")}}, "",
       4, "", false, "-"},
      {"no Version counts as 3.0.0: never chosen", {{"a", "Name=KVCD\nCfg=" + p + "\nuid=a\n"}}, "", 1, nullptr, true,
       "-"},
      {"a name not beginning with KVCD is skipped", {{"a", "Name=Other\nVersion=6.0\nCfg=" + p + "\nuid=a\n"}}, "", 4,
       "", false, "-"},
      {"a program that is not there is skipped", {{"a", Rec(p + "x", "6.0.0", 100, "a")}}, "", 4, "", false, "-"},
      {"pass 1 (6.0 and later) before an older record under the hint",
       {{"a", Rec(o, "5.2.0", 900, "older")}, {"b", Rec(p, "6.0.0", 1, "newer")}}, "", 5, nullptr, true, "newer"},
      {"the hint strategy wins over the general one in the same pass",
       {{"a", Rec(p, "6.0.0", 900, "general")}, {"b", Rec(o, "6.0.0", 1, "hinted")}}, "", 5, nullptr, true, "hinted"},
      {"pass 2 at level 3 takes 3.15", {{"a", Rec(p, "3.15.0", 1, "a")}}, "", 3, nullptr, true, "a"},
      {"pass 2 at level 3 refuses 3.14", {{"a", Rec(p, "3.14.9", 1, "a")}}, "", 3, nullptr, true, "-"},
      {"pass 2 at level 1 takes 3.11", {{"a", Rec(p, "3.11", 1, "a")}}, "", 1, nullptr, true, "a"},
      {"two exact-only codes without a variant find nothing", {{"a", Rec(p, "6.0.0", 100, "a")}}, "", 4,
       "exactonly_A;EXACTONLY_B", false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    auto fix = [&](std::string s) {
      for (auto [from, to] : {std::pair{std::string("PROG"), prog}, std::pair{std::string("OLD"), old}}) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
      }
      return s;
    };
    for (const auto& [name, body] : c.reg) Reg(name, fix(body));
    if (!c.ini.empty()) kvtest::WriteFile(Data() + "/install.ini", fix(c.ini));
    CApp a(c.level);
    if (c.codes) a.SetVarCode(kvos::ToUtf16(c.codes));
    if (c.useHint) a.SetDirectoryHint(kvos::ToUtf16(hint));
    EXPECT_EQ(Found(a), c.want);
  }
}

TEST_F(Installs, VariantKeys) {
  kvtest::WriteFile(dir + "/old/bcdmap.ini", "[App1]\nUID=variant-id\n");
  // Version subkeys whose majors are all 0 fall back to the code key.
  kvtest::WriteFile(Data() + "/KVCDX/KVCDX_Demo.ini",
                    "[Key]\nPath=" + old + "\nPriority=1\n[Version\\0.9]\nPath=" + prog + "\nPriority=1\n");
  CApp a(4);
  a.SetVarCode(u"exactonly_KVCDX_Demo");
  a.FindInstall();
  ASSERT_TRUE(a.Found());
  EXPECT_TRUE(a.FoundThroughVariant());
  EXPECT_EQ(kvos::ToUtf8(a.ProgramPath()), old);
  EXPECT_EQ(a.InstallId(), u"variant-id");
  EXPECT_EQ(a.VersionMaj(), 0);
  // The highest version subkey whose program is there.
  kvtest::WriteFile(Data() + "/KVCDX/KVCDX_Demo.ini", "[Key]\nPath=" + old + "\n[Version\\2.1]\nPath=" + prog +
                                                           "\nPriority=1\n[Version\\3.0]\nPath=" + prog + "x\n");
  a.FindInstall();
  EXPECT_EQ(kvos::ToUtf8(a.ProgramPath()), prog);
  EXPECT_EQ(a.InstallId(), u"");  // no bcdmap.ini beside it
  // A code that would name another folder names no key.
  CApp b(4);
  b.SetVarCode(u"KVCDX_../../x");
  b.FindInstall();
  EXPECT_FALSE(b.Found());
}

TEST(VarCode, SplitsAndExactOnlyMarks) {
  // Observed through the search: an exact-only code never reaches the
  // general strategy, so a plain record is found only through a code
  // without the mark.
  const std::string prog = kvtest::NewTempDir("varcode") + "/kvl";
  kvtest::WriteFile(prog, "x");
  ASSERT_EQ(std::system(("rm -rf '" + kvcDataFolder() + "'").c_str()), 0);
  ASSERT_TRUE(kvos::MakeFolders(kvcDataFolder() + "/bcinstall"));
  kvtest::WriteFile(kvcDataFolder() + "/bcinstall/a.ini",
                    "[Install]\nName=KVCD\nVersion=6.0\nCfg=" + prog + "\nuid=u\n");
  const struct {
    const char16_t* codes;
    bool found;
  } cases[] = {{u"exactonly_X", false}, {u"X", true}, {u"exactonly_X;Y", true}, {u"exactonly_X;exactonly_Y", false},
               {u"ExactOnly_X;Y;Z", true}};
  for (const auto& c : cases) {
    CApp a(2);
    a.SetVarCode(c.codes);
    a.FindInstall();
    EXPECT_EQ(a.Found(), c.found) << kvos::ToUtf8(c.codes);
  }
}

// An engine with a designer installed whose starts are recorded.
struct Starts : ::testing::Test {
  std::string prog;
  void SetUp() override {
    prog = kvtest::NewTempDir("starts") + "/kvl";
    kvtest::WriteFile(prog, "x");
    ::chmod(prog.c_str(), 0755);
    ASSERT_EQ(std::system(("rm -rf '" + kvcDataFolder() + "'").c_str()), 0);
    std::string why;
    ASSERT_TRUE(kvcRegister(prog, "test", 100, &why)) << why;
  }
  void Prepare(CApp& a) {
    a.RecordStarts(true);
    a.SetDirectoryHint(kvos::ToUtf16(prog));
  }
};

TEST_F(Starts, CommandLinesOfLevelsOneToFour) {
  const std::u16string p = kvos::ToUtf16(prog);
  CApp a(1);
  Prepare(a);
  a.PrintFile(u"/d/a.kvd");
  EXPECT_EQ(a.LastCommandLine(), p + u" \"-P:/d/a.kvd\"");
  a.PutCopies(2);
  a.PrintFile(u"/d/a.kvd");
  EXPECT_EQ(a.LastCommandLine(), p + u" \"-o:1,2,0\"  \"-P:/d/a.kvd\"");
  ASSERT_EQ(a.Starts().size(), 2u);
  EXPECT_EQ(a.Starts()[1], (std::vector<std::string>{prog, "-o:1,2,0", "-P:/d/a.kvd"}));
  a.PutCopies(1);
  a.PutShowPrintDialog(7);
  a.PutMergeRecordStart(4);
  a.PrintFileToPrinter(u"/d/a.kvd", u"Dev", u"Drv", u"Port");
  EXPECT_EQ(a.LastCommandLine(), p + u" \"-o:1,1,4\"  \"-Q:/d/a.kvd:'Dev,Drv,Port'\"");
  a.OpenFile(u"/d/b c.kvd");
  EXPECT_EQ(a.LastCommandLine(), p + u" \"/d/b c.kvd\"");
  a.Start();
  EXPECT_EQ(a.LastCommandLine(), p);
  a.NewAudioPlaylistFile(u"/p.txt");
  EXPECT_EQ(a.LastCommandLine(), p + u" \"-y:/p.txt\"");
  a.NewDataPlaylistFile(u"/p.txt");
  EXPECT_EQ(a.LastCommandLine(), p + u" \"-x:/p.txt\"");
  a.NewAudioPlaylistFileFromTemplate(u"/t.kvd", u"/p.txt");
  EXPECT_EQ(a.LastCommandLine(), p + u" \"-z:/t.kvd;/p.txt\"");
  // A playlist object is handed over in a file of the temporary folder.
  auto list = kvcCreateObject("KVCD4Control.AudioPlaylist");  // an AudioPlaylist3
  a.NewPlaylistFile(list.get());
  const std::u16string line = a.LastCommandLine();
  ASSERT_EQ(line.find(p + u" \"-Y:"), 0u);
  const std::string file = kvos::ToUtf8(line.substr(p.size() + 5, line.size() - p.size() - 6));
  // UTF-16: the designer found is of the 6.0 line.
  EXPECT_EQ(kvtest::ReadFile(file).substr(0, 6), std::string("\xFF\xFE[\0~\0", 6));
  auto data = kvcCreateObject("KVCD3Control.DataPlaylist");
  a.PrintPlaylistFileFromTemplate(u"/t.kvd", data.get());
  EXPECT_EQ(a.LastCommandLine().find(p + u" \"-o:1,1,4\"  \"-u:/t.kvd;"), 0u);
  // Neither audio nor data: nothing starts.
  const size_t before = a.Starts().size();
  auto info = kvcCreateObject("KVCD5Control.FileInfo");
  a.NewPlaylistFile(info.get());
  a.NewPlaylistFile(nullptr);
  EXPECT_EQ(a.Starts().size(), before);
  EXPECT_EQ(a.Installed(), 1);
  EXPECT_EQ(a.ApplicationEXE(), p);
}

TEST_F(Starts, RequestFilesOfLevelFive) {
  CApp a(5);
  Prepare(a);
  a.SetPrintProperty(u"Print\\Select\\Stock", u"2");
  a.PutCopies(3);
  EXPECT_EQ(a.GetPrintProperty(u"Print\\Copies"), u"3");
  EXPECT_EQ(a.PrintRequest().Text(),
            "<Korvaline-Control>\n    <TempFile />\n    <Print>\n        <Select>\n"
            "            <Stock>2</Stock>\n        </Select>\n        <Copies>3</Copies>\n    </Print>\n"
            "</Korvaline-Control>\n");
  a.Print();
  ASSERT_EQ(a.Starts().size(), 1u);
  ASSERT_EQ(a.Starts()[0].size(), 2u);
  EXPECT_EQ(a.Starts()[0][0], prog);
  ASSERT_EQ(a.Starts()[0][1].substr(0, 3), "-@:");
  // The empty text that marks a print request comes last in Print (the
  // XML library writes it as a line of its indent alone).
  const std::string request = kvtest::ReadFile(a.Starts()[0][1].substr(3));
  EXPECT_EQ(request,
            "<Korvaline-Control>\n    <TempFile />\n    <Print>\n        <Select>\n"
            "            <Stock>2</Stock>\n        </Select>\n        <Copies>3</Copies>\n        \n"
            "    </Print>\n</Korvaline-Control>\n");
  // The request is gone after the start: a second Print sends none of it.
  EXPECT_EQ(a.GetPrintProperty(u"Print\\Copies"), std::nullopt);
  a.Print();
  EXPECT_EQ(kvtest::ReadFile(a.Starts()[1][1].substr(3)),
            "<Korvaline-Control>\n    <TempFile />\n    <Print></Print>\n</Korvaline-Control>\n");
  // Level-1 members on a level-5 object go through the request file too.
  a.PrintFileToPrinter(u"/d/a.kvd", u"PDF", u"", u"");
  const std::string third = kvtest::ReadFile(a.Starts()[2][1].substr(3));
  EXPECT_NE(third.find("<Filename>/d/a.kvd</Filename>"), std::string::npos) << third;
  EXPECT_NE(third.find("<ToPrinter>PDF,,</ToPrinter>"), std::string::npos) << third;
}

TEST_F(Starts, RequestElementsComeAndGo) {
  CApp a(5);
  Prepare(a);
  CRequestXml& r = a.PrintRequest();
  a.PutShowPrintDialog(0);
  EXPECT_EQ(a.GetPrintProperty(u"Print\\HidePrintingDialog"), u"");
  a.PutShowPrintDialog(1);
  // The element and the then empty Print went.
  EXPECT_EQ(r.FindPath(u"Print", false), nullptr);
  a.SetPrintProperty(u"Print\\Select\\Stock", u"1");
  a.PutShowPrintDialog(0);
  a.PutShowPrintDialog(1);
  EXPECT_NE(r.FindPath(u"Print", false), nullptr);  // it holds Select still
  // Removing a value that is not there changes nothing.
  const std::string before = r.Text();
  a.SetPrintProperty(u"No\\Such", nullptr);
  EXPECT_EQ(r.Text(), before);
  // Paths of 510 characters and more name nothing.
  EXPECT_FALSE(r.SetValue(std::u16string(510, u'a'), u"x"));
  EXPECT_TRUE(r.SetValue(std::u16string(509, u'a'), u"x"));
  // Open and print requests are apart; at level 5 two playlist files make
  // the same request.
  a.NewAudioPlaylistFile(u"/p.txt");
  a.NewDataPlaylistFile(u"/p.txt");
  ASSERT_EQ(a.Starts().size(), 2u);
  EXPECT_EQ(kvtest::ReadFile(a.Starts()[0][1].substr(3)), kvtest::ReadFile(a.Starts()[1][1].substr(3)));
  EXPECT_EQ(kvtest::ReadFile(a.Starts()[0][1].substr(3)),
            "<Korvaline-Control>\n    <TempFile />\n    <PlaylistFile>/p.txt</PlaylistFile>\n</Korvaline-Control>\n");
}

TEST(NotInstalled, MembersDoNothingAndLevelFiveLosesItsRequest) {
  ASSERT_EQ(std::system(("rm -rf '" + kvcDataFolder() + "'").c_str()), 0);
  CApp a(5);
  a.RecordStarts(true);
  a.SetDirectoryHint(u"/nowhere");
  a.SetOpenProperty(u"Filename", u"/d/a.kvd");
  a.Open();
  EXPECT_TRUE(a.Starts().empty());
  EXPECT_EQ(a.GetOpenProperty(u"Filename"), std::nullopt);
  EXPECT_EQ(a.Installed(), 0);
  EXPECT_EQ(a.ApplicationEXE(), std::nullopt);
  EXPECT_EQ(a.Running(), 0);
  EXPECT_EQ(a.configApp(), std::nullopt);
  // The hand-over file is written all the same.
  auto list = kvcCreateObject("KVCD3Control.AudioPlaylist");
  std::u16string file;
  char16_t letter = 0;
  ASSERT_TRUE(a.HandOverPlaylist(list.get(), &file, &letter));
  EXPECT_EQ(letter, u'Y');
  EXPECT_EQ(kvtest::ReadFile(kvos::ToUtf8(file)).substr(0, 2), "\xFF\xFE");  // level 5: UTF-16
}

TEST_F(Starts, WatchingWithoutARunningDesigner) {
  CApp a(5);
  Prepare(a);
  EXPECT_EQ(a.Running(), 0);
  EXPECT_EQ(a.Busy(), 0);
  EXPECT_EQ(a.CanExit(), 0);
  a.Shutdown();
  // The configuration paths: App.xml, or the fallback that exists.
  const std::u16string app = a.configApp().value_or(u"");
  EXPECT_NE(app.find(u"/Brindlecove Applications/test/kvlApp.xml"), std::u16string::npos) << kvos::ToUtf8(app);
  const std::string stem = kvos::ToUtf8(app.substr(0, app.size() - 7));
  ASSERT_TRUE(kvos::MakeParentFolders(stem + ".xml"));
  kvtest::WriteFile(stem + ".xml", "<x/>");
  EXPECT_EQ(kvos::ToUtf8(a.configSys().value_or(u"")), stem + ".xml");
}

TEST(Registration, RefusesWhatIsNoProgram) {
  std::string why;
  EXPECT_FALSE(kvcRegister("/no/such/kvl", "id", 100, &why));
  EXPECT_NE(why.find("no such program"), std::string::npos);
  const std::string file = kvtest::NewTempDir("reg") + "/plain";
  kvtest::WriteFile(file, "x");
  EXPECT_FALSE(kvcRegister(file, "id", 100, &why));  // not executable
  ::chmod(file.c_str(), 0755);
  EXPECT_FALSE(kvcRegister(file, "a\nb", 100, &why));
  EXPECT_TRUE(kvcRegister(file, "id", 100, &why)) << why;
  EXPECT_TRUE(kvcUnregister());
  EXPECT_TRUE(kvcUnregister());
}

}  // namespace

namespace {

// A designer stand-in: holds the instance lock and listens on the channel;
// answers each hand-over (or not) and keeps the items it was given.
struct FakeDesigner {
  int lock = -1, listen = -1;
  std::string sock;
  bool Start() {
    const std::string dir = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/korvaline";
    if (!kvos::MakeFolders(dir)) return false;
    lock = ::open((dir + "/BCPlumerix.lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) return false;
    sock = dir + "/BCPlumerix.sock";
    ::unlink(sock.c_str());
    listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    return ::bind(listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listen, 4) == 0;
  }
  // Takes one connection: reads what was sent and answers when asked to.
  std::string Serve(bool answer) {
    const int fd = ::accept(listen, nullptr, nullptr);
    if (fd < 0) return "";
    std::string got;
    char buf[256];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      if (got.size() >= 4) break;  // the count arrived; the rest follows in the same send
    }
    if (answer) {
      const char ack = 1;
      ::send(fd, &ack, 1, MSG_NOSIGNAL);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    ::close(fd);
    return got;
  }
  ~FakeDesigner() {
    if (listen >= 0) ::close(listen);
    if (lock >= 0) ::close(lock);
    if (!sock.empty()) ::unlink(sock.c_str());
  }
};

TEST_F(Starts, WatchingARunningDesigner) {
  FakeDesigner d;
  ASSERT_TRUE(d.Start());
  CApp a(5);
  Prepare(a);
  // Answers in time: running, not busy; CanExit follows the designer's
  // clean-exit message number.
  std::thread t([&] { d.Serve(true); });
  EXPECT_EQ(a.Busy(), 0);
  t.join();
  t = std::thread([&] { d.Serve(true); });
  EXPECT_EQ(a.CanExit(), 0);  // no bcdmap.ini yet
  t.join();
  const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  ASSERT_TRUE(kvos::MakeFolders(config));
  kvtest::WriteFile(config + "/bcdmap.ini", "[Messages]\nCanCleanExit=1377\n");
  t = std::thread([&] { d.Serve(true); });
  EXPECT_EQ(a.CanExit(), 1);
  t.join();
  // Shutdown hands over the close request after its probe.
  std::string request;
  t = std::thread([&] {
    d.Serve(true);
    request = d.Serve(true);
  });
  a.Shutdown();
  t.join();
  EXPECT_NE(request.find(std::string("-\0k\0v\0c\0l\0o\0s\0e\0:\0", 18)), std::string::npos);
  // No answer within 500 ms: running but busy.
  EXPECT_EQ(a.Running(), 1);  // the lock alone tells
  t = std::thread([&] { d.Serve(false); });
  EXPECT_EQ(a.Busy(), 1);
  t.join();
}

}  // namespace
