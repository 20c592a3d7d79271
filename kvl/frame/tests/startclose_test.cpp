// The close query over the document windows and the new-document request.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// A document window stand-in: answers the close questions with its
// "answer" property and counts them.
LRESULT DocProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == 1377 || message == WM_QUERYENDSESSION) {
    SetProp(w, message == 1377 ? u"silent" : u"asked", GetProp(w, message == 1377 ? u"silent" : u"asked") + 1);
    return GetProp(w, u"answer");
  }
  return DefWindowProc(w, message, wParam, lParam);
}

struct CloseQuery : ::testing::Test {
  HWND client, a, b, child;
  void SetUp() override {
    GXWNDCLASS doc{0, DocProc, 0, nullptr, u"FrameTestDoc"};
    GXWNDCLASS plain{0, DefWindowProc, 0, nullptr, u"FrameTestClient"};
    gxRegisterClass(&doc);
    gxRegisterClass(&plain);
    RECT r{0, 0, 100, 100};
    client = gxCreateWindow(u"FrameTestClient", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    a = gxCreateWindow(u"FrameTestDoc", u"a", 0, &r, client, 0, nullptr, nullptr);
    b = gxCreateWindow(u"FrameTestDoc", u"b", 0, &r, client, 0, nullptr, nullptr);
    child = gxCreateWindow(u"FrameTestDoc", u"b's view", 0, &r, b, 0, nullptr, nullptr);
    for (HWND w : {a, b, child}) SetProp(w, u"answer", 1);
    mnhWndMDIClient = client;
  }
  void TearDown() override {
    mnhWndMDIClient = HWND();
    DestroyWindow(client);
  }
};

TEST_F(CloseQuery, SilentAsksOnlyDocumentsAndAnyRefusalKeepsAllOpen) {
  EXPECT_EQ(appQueryCloseAll(0), 1);
  EXPECT_EQ(GetProp(a, u"silent"), 1);
  EXPECT_EQ(GetProp(child, u"silent"), 0);  // only direct children of the client
  EXPECT_EQ(GetProp(a, u"asked"), 0);

  SetProp(b, u"answer", 0);  // a changed document
  EXPECT_EQ(appQueryCloseAll(0), 0);
  EXPECT_TRUE(IsWindow(a) && IsWindow(b));
}

TEST_F(CloseQuery, AskingReachesEveryDescendant) {
  EXPECT_EQ(appQueryCloseAll(1), 1);
  EXPECT_EQ(GetProp(child, u"asked"), 1);
  SetProp(child, u"answer", 0);  // the save question was cancelled
  EXPECT_EQ(appQueryCloseAll(1), 0);
}

struct NewDocument : ::testing::Test {
  void SetUp() override {
    gxCfgClose(0);
    gxCfgOpen(u"FrameNewDocTest");
    gxScriptClear();
  }
  void TearDown() override { gxCfgClose(0); }
};

TEST_F(NewDocument, PlaylistRequestNeedsStartupKindOne) {
  NEWDOCREQSTR req{};
  int32_t size = 1;
  appStartupFile.type = 2;
  EXPECT_EQ(appPlaylistDocRequest(0, &req, &size, 0, u"/d/list.m3u", 0), -1);
  EXPECT_EQ(req.layoutCount, 0);  // untouched
  appStartupFile.type = 1;
  EXPECT_EQ(appPlaylistDocRequest(0, &req, &size, 0, nullptr, 0), -1);
  EXPECT_EQ(appPlaylistDocRequest(0, &req, &size, 0, u"/d/list.m3u", 0), 0);
  EXPECT_EQ(std::u16string(req.layouts[0].stockReference), u"#1649,0");
  EXPECT_EQ(req.quickStartStock, 1);

  appWriteCfgString(CFG_MAIN, 144, u"#77,2");
  NEWDOCREQSTR other{};
  EXPECT_EQ(appPlaylistDocRequest(0, &other, &size, 0, u"/d/list.m3u", 0), 0);
  EXPECT_EQ(std::u16string(other.layouts[0].stockReference), u"#77,2");
}

TEST_F(NewDocument, ChooserWithoutDialogDataWritesNothing) {
  NEWDOCREQSTR req{};
  int32_t size = 1;
  EXPECT_EQ(stkChooserDialog(0, &req, &size, 0, 0), -1);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"DefaultDesignType", -5), -5);
  EXPECT_EQ(gxGetCfgInt(u"NewWizard", u"Advanced", -5), -5);
  // Nothing to create: no document window is asked for.
  EXPECT_EQ(appNewDocument(nullptr, HWND(), nullptr, 0, 0, 0), 0);
}

}  // namespace

namespace {

struct BackgroundDefaults : ::testing::Test {
  BGDEFAULTSSTR store{};
  std::string dir, bg;
  void SetUp() override {
    dir = kvtest::NewTempDir("bg");
    bg = dir + "/Backgrnd";
    ASSERT_EQ(mkdir(bg.c_str(), 0700), 0);
    kvtest::WriteFile(bg + "/sky.png", "png");
    kvtest::WriteFile(bg + "/sea.png", "png");
    std::u16string b = kvos::ToUtf16(bg);
    std::memcpy(appOptions.backgroundDir, b.c_str(), (b.size() + 1) * sizeof(char16_t));
    appBgDefaultsInit(&store);
    std::free(store.programFile);  // the program's file of this test
    std::u16string prog = kvos::ToUtf16(dir + "/program.ini");
    store.programFile = static_cast<char16_t*>(std::malloc((prog.size() + 1) * sizeof(char16_t)));
    std::memcpy(store.programFile, prog.c_str(), (prog.size() + 1) * sizeof(char16_t));
  }
  void TearDown() override {
    std::string scratch = kvos::ToUtf8(store.scratchFile);
    appBgDefaultsFree(&store);
    EXPECT_NE(access(scratch.c_str(), F_OK), 0);  // the scratch file goes with the store
    appOptions.backgroundDir[0] = 0;
  }
  std::string UserEntry(const char16_t* section, const char16_t* key) {
    char16_t v[261];
    appIniRead(store.userFile, section, key, u"*", v, 261);
    return kvos::ToUtf8(v);
  }
};

TEST_F(BackgroundDefaults, ScratchFirstUserOnlyOnCommit) {
  char16_t out[261];
  EXPECT_EQ(appBgDefaultsFind(&store, u"/t/cd.kvt", u"Front", out), -1);
  appIniWrite(store.programFile, u"CD.KVT", u"front", u"sky.png");  // names compare without case
  EXPECT_EQ(appBgDefaultsFind(&store, u"/t/cd.kvt", u"Front", out), 2);
  EXPECT_EQ(kvos::ToUtf8(out), bg + "/sky.png");

  // The same background the program file holds: nothing is written.
  EXPECT_EQ(appBgDefaultsRemember(&store, u"/t/cd.kvt", u"Front", kvos::ToUtf16(bg + "/sky.png").c_str()), 1);
  EXPECT_EQ(store.section, nullptr);
  // Another one: the scratch file at once, the user file only on commit.
  EXPECT_EQ(appBgDefaultsRemember(&store, u"/t/cd.kvt", u"Front", kvos::ToUtf16(bg + "/sea.png").c_str()), 1);
  EXPECT_EQ(UserEntry(u"cd.kvt", u"Front"), "*");
  EXPECT_EQ(appBgDefaultsFind(&store, u"/t/cd.kvt", u"Front", out), 0);
  EXPECT_EQ(kvos::ToUtf8(out), bg + "/sea.png");
  appBgDefaultsRemember(&store, u"/t/cd.kvt", u"Front", kvos::ToUtf16(bg + "/sea.png").c_str());
  appBgDefaultsCommit(&store);
  EXPECT_EQ(UserEntry(u"cd.kvt", u"Front"), "sea.png");  // kept relative to the background folder
  EXPECT_EQ(store.section, nullptr);

  // A remembered picture that is gone resolves to nothing.
  appIniWrite(store.userFile, u"dvd.kvt", u"Front", u"gone.png");
  EXPECT_EQ(appBgDefaultsFind(&store, u"/t/dvd.kvt", u"Front", out), 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(appBgDefaultsResolve(&store, out, u""), 0);
}

TEST(IniFiles, WritingKeepsOtherLines) {
  std::string path = kvtest::NewTempDir("ini") + "/a.ini";
  kvtest::WriteFile(path, "; note\n[One]\nA=1\n\n[Two]\nB = \"two\"\n");
  std::u16string p = kvos::ToUtf16(path);
  char16_t v[32];
  appIniRead(p.c_str(), u"two", u"b", u"*", v, 32);
  EXPECT_EQ(std::u16string(v), u"two");
  appIniWrite(p.c_str(), u"one", u"a", u"3");
  appIniWrite(p.c_str(), u"One", u"C", u"4");
  appIniWrite(p.c_str(), u"Three", u"D", u"5");
  EXPECT_EQ(kvtest::ReadFile(path), "; note\n[One]\na=3\nC=4\n\n[Two]\nB = \"two\"\n[Three]\nD=5\n");
}

}  // namespace

namespace {

// Runs the designer in this process with the start-up record given and
// returns the frame's trace lines.
std::vector<std::string> RunWithStartup(int type, int fileType, const std::string& file,
                                        std::vector<std::string> args) {
  gxCfgClose(0);
  gxCfgOpen(u"BCPlumerix");
  gxWriteCfgInt(u"StartupFile", u"Type", type);
  gxWriteCfgInt(u"StartupFile", u"FileType", fileType);
  gxWriteCfgString(u"StartupFile", u"File", kvos::ToUtf16(file).c_str());
  gxCfgClose(1);
  gxScriptClear();
  gxTraceCapture(true);
  args.insert(args.begin(), "kvl");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  EXPECT_EQ(appRunProgram(static_cast<int>(argv.size()), argv.data(), nullptr), 0);
  std::vector<std::string> lines;
  for (const std::string& l : gxTraceLines())
    if (l.rfind("frame: ", 0) == 0) lines.push_back(l);
  gxTraceCapture(false);
  return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(StartLoop, StartupItemAfterFailedItemsAndPendingCommands) {
  std::string dir = kvtest::NewTempDir("start");
  std::string item = dir + "/item.kvd";
  kvtest::WriteFile(item, "x");
  // Every command-line item failed: the start-up item is still tried.
  auto lines = RunWithStartup(1, 4, item, {dir + "/missing.kvd"});
  EXPECT_TRUE(Contains(lines, "frame: start-up item 4 " + item));
  EXPECT_FALSE(Contains(lines, "frame: New after start"));
  // An empty start-up file runs New after start (nothing was created).
  lines = RunWithStartup(1, 4, "", {});
  EXPECT_TRUE(Contains(lines, "frame: New after start"));
  // Type 5 reads as an empty start-up item: New after start too.
  lines = RunWithStartup(5, 4, item, {});
  EXPECT_TRUE(Contains(lines, "frame: start-up item 255"));  // kind 255, no file: nothing is made
  EXPECT_FALSE(Contains(lines, "frame: start-up item 255 /"));
  EXPECT_TRUE(Contains(lines, "frame: New after start"));
  lines = RunWithStartup(3, 4, item, {});
  EXPECT_TRUE(Contains(lines, "frame: Open after start"));
  EXPECT_FALSE(Contains(lines, "frame: start-up item"));
}

}  // namespace

namespace {

std::string Head(uint16_t kind) {
  std::string h = {'\x42', '\x43', '\x00', '\xFF', '\x0C', '\x00'};
  h.push_back(static_cast<char>(kind & 0xFF));
  h.push_back(static_cast<char>(kind >> 8));
  h += std::string("\x5E\x00\x08\x00", 4);
  return h + std::string(20, '\0');
}

TEST(OpenDocument, KindFromTheHeadAndTheRecentList) {
  std::string dir = kvtest::NewTempDir("open");
  struct Case {
    std::string name, bytes;
    int32_t kind;
    bool recent;  // entered in the recent files
  } cases[] = {
      {"doc.kvd", Head(18), 18, true},
      {"other.kvd", Head(20), 20, true},  // opens nothing but is remembered
      {"stock.kvd", Head(33), -1, false},
      {"short.kvd", Head(18).substr(0, 11), -1, false},
      {"text.kvd", "hello, world", -1, false},
      {"missing.kvd", "", -1, false},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/" + c.name;
    bool missing = c.name == "missing.kvd";
    if (!missing) kvtest::WriteFile(path, c.bytes);
    std::u16string p = kvos::ToUtf16(path);
    gxScriptClear();
    if (missing) gxScriptAdd("box 2096 -> 1");  // "Cannot open file"
    EXPECT_EQ(appFileKind(p.c_str()), c.kind) << c.name;
    EXPECT_EQ(gxScriptPending(), 0u) << c.name;
    gxScriptClear();
    if (missing) gxScriptAdd("box 2096 -> 1");
    if (c.kind == -1) gxScriptAdd("box 2095 -> 1");  // "Invalid Document"
    appRecentFiles = APPRECENTLIST{};
    // No document window can be made in this build: nothing opens.
    EXPECT_EQ(appOpenDocument(nullptr, HWND(), p.c_str(), 0, 0, nullptr, 0), 0) << c.name;
    EXPECT_EQ(appRecentFiles.count, c.recent ? 1 : 0) << c.name;
    EXPECT_EQ(gxScriptPending(), 0u) << c.name;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.name;
  }
  EXPECT_EQ(appIsTemplateFile(u"/d/a.KVT"), 1);
  EXPECT_EQ(appIsTemplateFile(u"/d.kvt/a"), 0);
  EXPECT_EQ(appIsTemplateFile(u"/d/a.kvd"), 0);
}

}  // namespace
