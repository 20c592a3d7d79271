// Program Options: what the dialog opens with, what OK and Cancel write,
// the options holding after a restart of the frame and taking effect; the
// server chooser filled from a list a local web server gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas/picturecreate.h"
#include "doc/frameservices.h"
#include "frame/appcfg.h"
#include "frame/appdbserver.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frame/appoptions.h"
#include "frametest.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvhttpserver.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

const bool kResources = (UseDesignerResources(), true);
constexpr char16_t kStore[] = u"FrameOptionsTest";

void FreshStore() {
  gxCfgClose(0);
  gxCfgOpen(kStore);
  char path[1024];
  if (gxCfgFilePath(path, sizeof path)) std::remove(path);
  gxCfgClose(0);
  gxCfgOpen(kStore);
}

// The frame closed and started again: settings saved, read back.
void Restart() {
  gxCfgClose(1);
  gxCfgOpen(kStore);
  appLoadSettings();
  appLoadStartupSettings(&appStartupFile);
}

std::u16string Text(const char16_t* section, const char16_t* key) {
  char16_t buf[1024];
  gxGetCfgString(section, key, u"(none)", buf, 1024);
  return buf;
}

struct Options : ::testing::Test {
  void SetUp() override {
    UseDesignerResources();
    FreshStore();
    appLoadSettings();
    appLoadStartupSettings(&appStartupFile);
    gxScriptClear();
    gxTraceCapture(true);
  }
  void TearDown() override {
    gxTraceCapture(false);
    gxScriptClear();
    gxCfgClose(0);
    UseDesignerResources();
  }
  static bool Traced(const std::string& part) {
    for (const std::string& l : gxTraceLines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Runs the Program Options command of the frame with the dialog's step.
  static void RunOptions(const std::string& step) {
    gxScriptAdd(("dialog 1021: " + step).c_str());
    appFrameCommand(HWND(), 468, 0, 0);
  }
};

TEST_F(Options, OkWritesWhatTheDialogOpenedWith) {
  RunOptions("ok");
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"ProxyPort", -1), 80);
  EXPECT_EQ(Text(u"BCPlumerix", u"ProxyName"), u"");
  EXPECT_EQ(gxGetCfgInt(u"Internet", u"UseDefault", -1), 1);
  EXPECT_EQ(Text(u"Internet", u"Database"), u"");
  EXPECT_EQ(gxGetCfgInt(u"Select", u"UseFolder", -1), 0);
  EXPECT_EQ(Text(u"Select", u"StartupFolder"), u"");
  EXPECT_EQ(gxGetCfgInt(u"Dialogs", u"Preferences", -1), 0);
  // The user information page writes its fields.
  EXPECT_EQ(Text(u"UserInfo", u"City"), u"City");
}

TEST_F(Options, EachItemWrittenWhereItBelongs) {
  const struct {
    const char* what;
    int32_t startType;  // the start-up record's kind before the dialog
    std::string step;
    const char16_t *section, *key;
    std::u16string want;  // the setting's text after OK
  } cases[] = {
      {"proxy host", 1, "text 0 proxy.example; ok", u"BCPlumerix", u"ProxyName", u"proxy.example"},
      {"proxy port", 1, "set 1 8080; ok", u"BCPlumerix", u"ProxyPort", u"8080"},
      {"own server", 1, "set 4 0; text 2 db.example:8880; ok", u"Internet", u"Database", u"db.example:8880"},
      {"default server off", 1, "set 4 0; ok", u"Internet", u"UseDefault", u"0"},
      {"start-up folder gets its separator", 1, "set 15 0; text 14 /srv/labels; ok", u"Select", u"StartupFolder",
       u"/srv/labels/"},
      {"start-up folder kept as it is", 1, "set 15 0; text 14 /srv/labels/; ok", u"Select", u"StartupFolder",
       u"/srv/labels/"},
      {"folder in use", 1, "set 15 0; ok", u"Select", u"UseFolder", u"1"},
      {"start with nothing", 1, "set 10 2; ok", u"StartupFile", u"Type", u"4"},
      {"start with the item", 2, "set 10 1; ok", u"StartupFile", u"Type", u"1"},
      {"New after start shows and keeps choice 2", 2, "ok", u"StartupFile", u"Type", u"4"},
      {"Open after start likewise", 3, "ok", u"StartupFile", u"Type", u"4"},
      {"backup copies", 1, "set 40 1; ok", u"BCPlumerix", u"DocBackup", u"1"},
      {"sticky tools", 1, "set 41 1; ok", u"BCPlumerix", u"StickyTools", u"1"},
      // The box is on when the option is off; the key holds the inverse
      // of the option.
      {"coordinate box on", 1, "set 42 1; ok", u"BCPlumerix", u"coordinate", u"1"},
      {"coordinate box off", 1, "set 42 0; ok", u"BCPlumerix", u"coordinate", u"0"},
      {"one panel tab open", 1, "set 43 1; ok", u"BCPlumerix", u"ExclusPanel", u"1"},
      {"online connect", 1, "set 6 1; ok", u"BCPlumerix", u"KorvalineConnect", u"1"},
      {"notice not shown again", 1, "set 3 0; ok", u"BCPlumerix", u"WarnPref", u"0"},
      {"user name", 1, "text 21 Ada Byron; ok", u"UserInfo", u"Name", u"Ada Byron"},
      {"page shown last", 1, "set 8 3; cancel", u"Dialogs", u"Preferences", u"3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    appStartupFile.type = static_cast<uint8_t>(c.startType);
    RunOptions(c.step);
    EXPECT_EQ(Text(c.section, c.key), c.want);
  }
}

TEST_F(Options, CancelWritesOnlyThePage) {
  RunOptions("set 8 1; set 1 8080; text 0 proxy.example; set 40 1; text 21 Someone; cancel");
  EXPECT_EQ(gxGetCfgInt(u"Dialogs", u"Preferences", -1), 1);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"ProxyPort", -1), -1);
  EXPECT_EQ(Text(u"BCPlumerix", u"ProxyName"), u"(none)");
  EXPECT_EQ(Text(u"UserInfo", u"Name"), u"(none)");
  EXPECT_EQ(appOptions.docBackup, 0);
}

TEST_F(Options, AStoredPageOutsideThePagesOpensTheNearestOne) {
  for (const auto& [stored, shown] : std::vector<std::pair<int32_t, int32_t>>{{9, 3}, {-2, 0}, {2, 2}}) {
    gxWriteCfgInt(u"Dialogs", u"Preferences", stored);
    RunOptions("cancel");
    EXPECT_EQ(gxGetCfgInt(u"Dialogs", u"Preferences", -1), shown) << stored;
  }
}

TEST_F(Options, DamagedStoredOptionsAreReadAsFarAsValid) {
  // A port that is no number, a page that is none and a start-up kind out
  // of range: each read as its default, the rest as stored.
  gxWriteCfgString(u"BCPlumerix", u"ProxyPort", u"eighty");
  gxWriteCfgString(u"BCPlumerix", u"ProxyName", u"proxy.example");
  gxWriteCfgString(u"Dialogs", u"Preferences", u"x");
  gxWriteCfgString(u"Internet", u"Database", u"db.example:8880");
  gxWriteCfgInt(u"StartupFile", u"Type", 9);
  Restart();
  RunOptions("ok");
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"ProxyPort", -1), 80);
  EXPECT_EQ(Text(u"BCPlumerix", u"ProxyName"), u"proxy.example");
  EXPECT_EQ(Text(u"Internet", u"Database"), u"db.example:8880");
  EXPECT_EQ(gxGetCfgInt(u"Dialogs", u"Preferences", -1), 0);
  // Kind 9 reads as kind 1 (open the start-up item).
  EXPECT_EQ(gxGetCfgInt(u"StartupFile", u"Type", -1), 1);
}

TEST_F(Options, OptionsHoldAfterARestartAndTakeEffect) {
  const std::string folder = kvtest::NewTempDir("start-folder");
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  RunOptions("set 15 0; text 14 " + folder + "; set 40 1; set 42 1; set 3 0; ok");
  appOptions = APPOPTIONS{};
  Restart();
  EXPECT_EQ(appOptions.docBackup, 1);
  EXPECT_EQ(appOptions.coordinate, 0);
  EXPECT_EQ(appOptions.warnPref & 1, 0);
  // The start-up folder is where the frame starts.
  appInitUserFolders();
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_EQ(std::string(now), folder);
  ASSERT_EQ(chdir(before), 0);
  // The dialog opens with them again: OK without a change keeps them.
  RunOptions("ok");
  EXPECT_EQ(Text(u"Select", u"StartupFolder"), kvos::ToUtf16(folder + "/"));
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"DocBackup", -1), 1);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"coordinate", -1), 1);
}

TEST_F(Options, ResetPreferencesEndsTheDialogWithoutWriting) {
  gxWriteCfgString(u"BCPlumerix", u"ProxyName", u"proxy.example");
  ASSERT_TRUE(gxCfgSave());
  gxScriptAdd("box * -> 1");
  RunOptions("set 1 8080; press 1270; ok");
  EXPECT_TRUE(Traced("This will reset all preferences"));
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"ProxyPort", -1), -1);
  Restart();
  EXPECT_EQ(Text(u"BCPlumerix", u"ProxyName"), u"(none)");
  EXPECT_EQ(gxGetCfgInt(u"Dialogs", u"Preferences", -1), -1);
}

TEST_F(Options, TheFolderBrowserTakesOnlyAFolder) {
  const std::string folder = kvtest::NewTempDir("browsed");
  const std::string file = folder + "/file.txt";
  kvtest::WriteFile(file, "x");
  gxScriptAdd(("dialog 1273: text 0 " + file + "; ok").c_str());
  gxScriptAdd(("dialog 1273: text 0 " + folder + "; ok").c_str());
  RunOptions("set 15 0; press 1273; press 1273; ok");
  EXPECT_EQ(Text(u"Select", u"StartupFolder"), kvos::ToUtf16(folder + "/"));
}

// ---- the server chooser over a local web server ---------------------------

// The designer's resources with the link service at the local server.
struct LinkedResources {
  std::vector<GXRESENTRY> entries;
  std::u16string service;
  GXRESTABLE table{};
  explicit LinkedResources(int port) {
    service = kvos::ToUtf16("http://127.0.0.1:" + std::to_string(port) + "/swlinks/links.php");
    entries.assign(gxres_kvl.entries, gxres_kvl.entries + gxres_kvl.count);
    for (GXRESENTRY& e : entries)
      if (e.kind == GXRES_STRING && e.id == 1788) {
        e.data = service.c_str();
        e.count = static_cast<uint32_t>(service.size());
      }
    table = GXRESTABLE{nullptr, static_cast<uint32_t>(entries.size()), entries.data()};
  }
};

struct ServerChooser : Options {
  void SetUp() override {
    Options::SetUp();
    served_ = kvtest::NewTempDir("served");
    kvos::MakeFolders(served_ + "/swlinks");
  }
  void Serve(const std::string& reply) { kvtest::WriteFile(served_ + "/swlinks/links.php", reply); }
  std::string served_;
};

TEST_F(ServerChooser, ChoosesFromTheListTheServerGives) {
  bctest::LocalHttpServer server(served_);
  ASSERT_GT(server.Port(), 0);
  const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/swlinks/links.php?base=x";
  const std::u16string wide = kvos::ToUtf16(address);
  const struct {
    const char* what;
    std::string reply;
    std::string step;  // the progress dialog's answer
    int32_t result;
    std::u16string chosen;
    const char* traced;
  } cases[] = {
      {"the second", "BCDBSERVERS\r\nNorth,north.example:8880\r\nSouth,south.example:80\r\n", "pick 11 1; ok", 1,
       u"south.example:80", "item 11 entry 1 \"South\""},
      {"the first by default", "BCDBSERVERS\nNorth,north.example:8880\nSouth,south.example\n", "ok", 1,
       u"north.example:8880", "item 11 entry 0 \"North\""},
      {"cancelled", "BCDBSERVERS\nNorth,north.example\n", "cancel", 0, u"", "item 11 entry 0 \"North\""},
      {"damaged lines are passed over", "BCDBSERVERS\nno comma\n,x\nname,\nEast,east.example\n", "ok", 1,
       u"east.example", "item 11 entry 0 \"East\""},
      {"a choice past the list keeps the first", "BCDBSERVERS\nNorth,n.example\n", "pick 11 5; ok", 1,
       u"n.example", "no entry 5"},
      {"the choose button pressed", "BCDBSERVERS\nNorth,n.example\nSouth,s.example\n", "pick 11 1; press 12; cancel",
       1, u"s.example", "dialog 30028: press 12"},
      {"the close button pressed", "BCDBSERVERS\nNorth,n.example\n", "press 2; ok", 0, u"", "dialog 30028: press 2"},
      {"the status line in the warning colour", "BCDBSERVERS\nNorth,n.example\n", "ok", 1, u"n.example",
       "dialog 30028: item 21 colour 0xff"},
      {"no marker", "SERVERS\nNorth,north.example\n", "cancel", 0, u"", "The server list holds no server."},
      {"no choice on a notice", "BCDBSERVERS\n", "press 12; ok", 0, u"", "The server list holds no server."},
      {"no server", "BCDBSERVERS\n", "ok", 0, u"", "The server list holds no server."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxTraceCapture(false);
    gxTraceCapture(true);
    Serve(c.reply);
    gxScriptAdd(("dialog 30028: " + c.step).c_str());
    char16_t result[1024] = {u'?'};
    EXPECT_EQ(appChooseDbServer(HWND(), u"", wide.c_str(), 0, result, 1024), c.result);
    EXPECT_EQ(std::u16string(result), c.chosen);
    EXPECT_TRUE(Traced(c.traced));
  }
  // A list that is not there, and a server that does not answer.
  gxScriptAdd("dialog 30028: ok");
  char16_t result[64];
  const std::u16string missing = kvos::ToUtf16("http://127.0.0.1:" + std::to_string(server.Port()) + "/none.php");
  EXPECT_EQ(appChooseDbServer(HWND(), u"", missing.c_str(), 0, result, 64), 0);
  EXPECT_TRUE(Traced("The server list could not be read."));
  // With nobody to answer, the dialog takes its default button: the
  // first server once the list is there, the close button on a notice.
  Serve("BCDBSERVERS\nNorth,north.example\nSouth,south.example\n");
  EXPECT_EQ(appChooseDbServer(HWND(), u"", wide.c_str(), 0, result, 64), 1);
  EXPECT_EQ(std::u16string(result), u"north.example");
  Serve("BCDBSERVERS\n");
  EXPECT_EQ(appChooseDbServer(HWND(), u"", wide.c_str(), 0, result, 64), 0);
  // A result buffer shorter than the server text gets what fits.
  Serve("BCDBSERVERS\nLong,abcdefghij\n");
  gxScriptAdd("dialog 30028: ok");
  EXPECT_EQ(appChooseDbServer(HWND(), u"", wide.c_str(), 0, result, 5), 1);
  EXPECT_EQ(std::u16string(result), u"abcd");
}

TEST_F(ServerChooser, TheOptionsQueryStoresTheChosenServer) {
  bctest::LocalHttpServer server(served_);
  ASSERT_GT(server.Port(), 0);
  LinkedResources linked(server.Port());
  gxSetAppRes(gxRegisterResources(&linked.table));
  Serve("BCDBSERVERS\r\nNorth,north.example:8880\r\nSouth,south.example:80\r\n");
  // The query button is off while the default server is used.
  gxScriptAdd("dialog 30028: pick 11 1; ok");
  RunOptions("set 4 0; press 1005; ok");
  EXPECT_EQ(Text(u"Internet", u"Database"), u"south.example:80");
  EXPECT_EQ(gxGetCfgInt(u"Internet", u"UseDefault", -1), 0);
  // Kept across a restart; a cancelled choice leaves it.
  Restart();
  gxScriptAdd("dialog 30028: cancel");
  RunOptions("press 1005; ok");
  EXPECT_EQ(Text(u"Internet", u"Database"), u"south.example:80");
}

TEST_F(ServerChooser, TheListComesThroughTheProxyGiven) {
  bctest::LocalHttpServer proxy(served_);
  ASSERT_GT(proxy.Port(), 0);
  // The local server answers as a proxy would, from the address's host
  // and path below its folder.
  kvos::MakeFolders(served_ + "/http:/links.example/swlinks");
  kvtest::WriteFile(served_ + "/http:/links.example/swlinks/links.php", "BCDBSERVERS\nVia,via.example:8880\n");
  const char16_t* address = u"http://links.example/swlinks/links.php?base=freedbserver";
  char16_t result[64];
  gxScriptAdd("dialog 30028: ok");
  EXPECT_EQ(appChooseDbServer(HWND(), u"127.0.0.1", address, proxy.Port(), result, 64), 1);
  EXPECT_EQ(std::u16string(result), u"via.example:8880");
  // A proxy host that cannot be one is no connection.
  gxScriptAdd("dialog 30028: ok");
  EXPECT_EQ(appChooseDbServer(HWND(), u"proxy/x", address, proxy.Port(), result, 64), 0);
  EXPECT_TRUE(Traced("No Internet connection is available."));
}


// The option word the canvas reads (appOptionWord) follows the options
// dialog's third page: Keep tools (item 41) gives 0x8, the backup copy
// (item 40) 0x1; nothing sets 0x80, so a new picture starts not saved
// with the document.
TEST_F(Options, TheOptionWordFollowsThePagesChecks) {
  const struct {
    const char* step;
    int32_t word;
  } cases[] = {
      {"set 40 0; set 41 0; ok", 0},
      {"set 40 0; set 41 1; ok", 0x8},
      {"set 40 1; set 41 0; ok", 0x1},
      {"set 40 1; set 41 1; ok", 0x9},
  };
  for (const auto& c : cases) {
    RunOptions(c.step);
    EXPECT_EQ(appOptionWord(), c.word) << c.step;
  }
  RunOptions("set 40 0; set 41 0; ok");
}

}  // namespace
