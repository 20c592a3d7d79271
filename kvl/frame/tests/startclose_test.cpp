// The close query over the document windows and the new-document request.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <cstdio>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// A document window stand-in: answers the close questions with its
// "answer" property and counts them.
LRESULT DocProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (wParam == 217 || wParam == 333)) {
    const char16_t* name = wParam == 217 ? u"cmd217" : u"cmd333";
    SetProp(w, name, GetProp(w, name) + 1);
    return wParam == 333 ? 1 : 0;
  }
  if (message == 1377 || message == WM_QUERYENDSESSION) {
    SetProp(w, message == 1377 ? u"silent" : u"asked", GetProp(w, message == 1377 ? u"silent" : u"asked") + 1);
    return GetProp(w, u"answer");
  }
  return DefWindowProc(w, message, wParam, lParam);
}

// An MDI client stand-in whose active document window is its "active"
// property.
LRESULT ClientProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MDIGETACTIVE) return GetProp(w, u"active");
  return DefWindowProc(w, message, wParam, lParam);
}

struct CloseQuery : ::testing::Test {
  HWND client, a, b, child;
  void SetUp() override {
    GXWNDCLASS doc{0, DocProc, 0, nullptr, u"FrameTestDoc"};
    GXWNDCLASS plain{0, ClientProc, 0, nullptr, u"FrameTestClient"};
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
  SetProp(client, u"active", b.id);
  EXPECT_EQ(appQueryCloseAll(1), 1);
  EXPECT_EQ(GetProp(child, u"asked"), 1);
  // The active document window is told the run ends (command 217); the
  // silent query and a refused one do not tell it.
  EXPECT_EQ(GetProp(b, u"cmd217"), 1);
  EXPECT_EQ(GetProp(a, u"cmd217"), 0);
  EXPECT_EQ(appQueryCloseAll(0), 1);
  EXPECT_EQ(GetProp(b, u"cmd217"), 1);
  SetProp(child, u"answer", 0);  // the save question was cancelled
  EXPECT_EQ(appQueryCloseAll(1), 0);
  EXPECT_EQ(GetProp(b, u"cmd217"), 1);
}

std::string DocHead() {
  std::string h = {'\x42', '\x43', '\x00', '\xFF', '\x0C', '\x00', '\x12', '\x00'};
  return h + std::string("\x5E\x00\x08\x00", 4) + std::string(20, '\0');
}

// Opening a file asks the active document window to make way (it would be
// replaced); a minimised window is not the active document and stays.
TEST_F(CloseQuery, OpeningAsksTheActiveWindowUnlessMinimised) {
  std::string file = kvtest::NewTempDir("replace") + "/doc.kvd";
  kvtest::WriteFile(file, DocHead());
  std::u16string f = kvos::ToUtf16(file);
  struct Case {
    bool minimised;
    int32_t answer;
    int32_t asked, recent;
  } cases[] = {
      {false, 1, 1, 1},
      {false, 0, 1, 0},  // the save question was cancelled: nothing opens or is recorded
      {true, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SetProp(client, u"active", a.id);
    ShowWindow(a, c.minimised ? SW_MINIMIZE : SW_RESTORE);
    SetProp(a, u"answer", c.answer);
    SetProp(a, u"asked", 0);
    SetProp(a, u"cmd333", 0);
    appRecentFiles = APPRECENTLIST{};
    gxScriptClear();
    EXPECT_EQ(appOpenDocument(nullptr, HWND(), f.c_str(), 0, 0, nullptr, 0), 0);
    EXPECT_EQ(GetProp(a, u"asked"), c.asked) << c.minimised << c.answer;
    EXPECT_EQ(GetProp(a, u"cmd333"), c.minimised ? 0 : 1) << c.minimised;
    EXPECT_EQ(appRecentFiles.count, c.recent) << c.minimised << c.answer;
    EXPECT_TRUE(IsWindow(a));  // nothing opened, so nothing was replaced
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  ShowWindow(a, SW_RESTORE);
  appMarkWindowClosing(a);
  EXPECT_EQ(GetProp(a, u"bcdWindowClosing"), 1);
  appMarkWindowClosing(HWND());  // no window: nothing happens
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
  // Unset, the reference names a stock of the shipped database.
  const std::string reference = kvos::ToUtf8(req.layouts[0].stockReference);
  ASSERT_EQ(reference.rfind('#', 0), 0u) << reference;
  const std::string id = reference.substr(1, reference.find(',') - 1);
  const std::string shipped = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/standard.txt");
  EXPECT_NE(shipped.find("\n  id " + id + "\n"), std::string::npos) << reference << " is no shipped stock";
  EXPECT_EQ(req.quickStartStock, 1);

  appWriteCfgString(CFG_MAIN, 144, u"#77,2");
  NEWDOCREQSTR other{};
  EXPECT_EQ(appPlaylistDocRequest(0, &other, &size, 0, u"/d/list.m3u", 0), 0);
  EXPECT_EQ(std::u16string(other.layouts[0].stockReference), u"#77,2");
}

// The chooser opens on its compact page (none was remembered), where OK
// alone chooses nothing; the page shown is remembered either way, and
// Cancel makes nothing either.
TEST_F(NewDocument, ChooserMakesNothingWithoutAChoice) {
  NEWDOCREQSTR req{};
  int32_t size = 0;
  EXPECT_EQ(stkChooserDialog(0, &req, &size, 0, 0), -1);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(req.layouts[0].stockReference[0], 0);
  EXPECT_EQ(gxGetCfgInt(u"NewWizard", u"Advanced", -5), 0);
  ASSERT_TRUE(gxScriptAdd("dialog 1070: press 103; cancel"));
  EXPECT_EQ(stkChooserDialog(0, &req, &size, 0, 0), -1);
  EXPECT_EQ(gxGetCfgInt(u"NewWizard", u"Advanced", -5), 1);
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
  // A FIFO with no writer named as the file reads as an empty file at once.
  const std::string fifo = kvtest::NewTempDir("ini") + "/pipe.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  appIniRead(kvos::ToUtf16(fifo).c_str(), u"two", u"b", u"*", v, 32);
  EXPECT_EQ(std::u16string(v), u"*");
}

// A value, key or section that would not stay on its one line is refused:
// it could open a section or add keys of its own.
TEST(IniFiles, WritesThatWouldAddLinesAreRefused) {
  std::string path = kvtest::NewTempDir("ini") + "/b.ini";
  const std::string before = "[Messages]\nCanCleanExit=1377\n";
  kvtest::WriteFile(path, before);
  std::u16string p = kvos::ToUtf16(path);
  struct Case {
    std::u16string section, key, value;
  } cases[] = {
      {u"Background", u"Path", u"/a\n[Messages]\nCanCleanExit=0"},
      {u"Background", u"Path", u"/a\r[Evil]"},
      {u"Background", u"Path", u"/a\u2028[Evil]"},
      {u"Background", u"Pa\nth", u"1"},
      {u"Background", u"A=B", u"1"},
      {u"Background", u"[Evil]", u"1"},
      {u"Back]ground", u"Path", u"1"},
      {u"Back\nground", u"Path", u"1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(appIniWrite(p.c_str(), c.section.c_str(), c.key.c_str(), c.value.c_str()), 0)
        << kvos::ToUtf8(c.key) << "=" << kvos::ToUtf8(c.value);
    EXPECT_EQ(kvtest::ReadFile(path), before);
  }
  // An ordinary value still goes in, brackets and equals signs and all.
  EXPECT_EQ(appIniWrite(p.c_str(), u"Background", u"Path", u"/a/[b]=c.png"), 1);
  char16_t v[64];
  appIniRead(p.c_str(), u"Background", u"Path", u"", v, 64);
  EXPECT_EQ(std::u16string(v), u"/a/[b]=c.png");
  appIniRead(p.c_str(), u"Messages", u"CanCleanExit", u"", v, 64);
  EXPECT_EQ(std::u16string(v), u"1377");
}

// The clean-exit value shares its file with what other programs keep there.
TEST(IniFiles, CleanExitValueKeepsTheRestOfItsFile) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {"", "[Messages]\nCanCleanExit=1377\n"},
      {"[Automation]\nPort=7\n[Messages]\nCanCleanExit=12\nOther=3\n",
       "[Automation]\nPort=7\n[Messages]\nCanCleanExit=1377\nOther=3\n"},
      {"[Automation]\nPort=7\n", "[Automation]\nPort=7\n[Messages]\nCanCleanExit=1377\n"},
  };
  std::string path = appConfigFilePath("bcdmap.ini");
  for (const Case& c : cases) {
    std::remove(path.c_str());
    if (!c.before.empty()) kvtest::WriteFile(path, c.before);
    appWriteCleanExitValue();
    EXPECT_EQ(kvtest::ReadFile(path), c.after) << c.before;
  }
  std::remove(path.c_str());
}

}  // namespace

namespace {

// Runs the designer in this process with the start-up record given and
// returns the frame's trace lines; the run must end with `exit`.
std::vector<std::string> RunWithStartup(int type, int fileType, const std::string& file,
                                        std::vector<std::string> args, int exit = 0) {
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
  EXPECT_EQ(appRunProgram(static_cast<int>(argv.size()), argv.data(), nullptr), exit);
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
  // Every command-line item failed: the start-up item is still tried, and
  // the run ends failed.
  auto lines = RunWithStartup(1, 4, item, {dir + "/missing.kvd"}, GX_EXIT_ITEM_FAILED);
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

// A start-up item that exists but is no regular file is never opened (a
// FIFO would block the start for ever): "Cannot open file", the start goes
// on, and the run ends failed, as a start-up item that opens nothing does.
TEST(StartLoop, StartupItemThatIsNoRegularFile) {
  std::string dir = kvtest::NewTempDir("startfifo");
  std::string fifo = dir + "/item.kvd";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& item : {fifo, dir}) {
    auto lines = RunWithStartup(1, 4, item, {}, GX_EXIT_ITEM_FAILED);
    EXPECT_TRUE(Contains(lines, "frame: cannot open " + item)) << item;
    EXPECT_FALSE(Contains(lines, "frame: start-up item")) << item;
  }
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
  // Things that are no regular file are never opened, and opening them
  // never waits (a FIFO without a writer would block a plain open).
  const std::string fifo = dir + "/fifo.kvd";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir, std::string("/dev/null")}) {
    std::u16string p = kvos::ToUtf16(path);
    gxScriptClear();
    gxScriptAdd("box 2096 -> 1");
    EXPECT_EQ(appFileKind(p.c_str()), -1) << path;
    EXPECT_EQ(gxScriptPending(), 0u) << path;
  }
  // A name longer than 260 characters is refused as it is, never cut to
  // the name of some other file (here: the document itself).
  std::string cut = dir + "/" + std::string(300, 'c');
  kvtest::WriteFile(cut.substr(0, 260), Head(18));  // what a cut name would open
  std::u16string lp = kvos::ToUtf16(cut);
  gxScriptClear();
  gxScriptAdd("box 2096 -> 1");
  appRecentFiles = APPRECENTLIST{};
  EXPECT_EQ(appOpenDocument(nullptr, HWND(), lp.c_str(), 0, 0, nullptr, 0), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(appRecentFiles.count, 0);
  EXPECT_EQ(appIsTemplateFile(u"/d/a.KVT"), 1);
  EXPECT_EQ(appIsTemplateFile(u"/d.kvt/a"), 0);
  EXPECT_EQ(appIsTemplateFile(u"/d/a.kvd"), 0);
}

std::vector<std::string> FrameTrace() {
  std::vector<std::string> lines;
  for (const std::string& l : gxTraceLines())
    if (l.rfind("frame: ", 0) == 0) lines.push_back(l);
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Every choice of the new-document request is carried out with the file it
// names: created from (0, 1) or opened as a template or document (4, 5).
TEST(NewDocumentChoice, EachChoiceUsesItsFile) {
  std::string dir = kvtest::NewTempDir("choice");
  std::string first = dir + "/first.kvd", second = dir + "/second.kvt";
  kvtest::WriteFile(first, Head(18));
  kvtest::WriteFile(second, Head(18));
  struct Case {
    int32_t choice;
    std::string file, secondFile;
    std::vector<std::string> lines;
    int32_t recentType;  // -1: nothing enters the recent files
  } cases[] = {
      {0, "", "", {"frame: new  -> no window"}, -1},
      {0, first, "", {"frame: new " + first + " -> no window"}, -1},
      {1, first, second, {"frame: new " + second + " -> no window"}, -1},
      {1, first, "", {}, -1},  // nothing names the document
      {2, first, "", {}, -1},
      {4, first, "", {"frame: kind 18 " + first, "frame: open " + first + " -> no window"}, 1},
      {5, first, "", {"frame: kind 18 " + first, "frame: open " + first + " -> no window"}, 0},
      {5, "", "", {}, -1},
      {-1, first, "", {}, -1},
  };
  for (const Case& c : cases) {
    NEWDOCREQSTR req{};
    std::u16string f = kvos::ToUtf16(c.file), g = kvos::ToUtf16(c.secondFile);
    std::memcpy(req.fileName, f.c_str(), (f.size() + 1) * sizeof(char16_t));
    std::memcpy(req.secondFileName, g.c_str(), (g.size() + 1) * sizeof(char16_t));
    appRecentFiles = APPRECENTLIST{};
    gxScriptClear();
    gxTraceCapture(true);
    // No document window can be made in this build: nothing is reported made.
    EXPECT_EQ(appCarryOutNewDocChoice(HWND(), c.choice, &req, nullptr), 0);
    std::vector<std::string> lines = FrameTrace();
    gxTraceCapture(false);
    std::string name = std::to_string(c.choice) + " " + c.file;
    for (const std::string& l : c.lines) EXPECT_TRUE(Has(lines, l)) << name << ": " << l;
    if (c.lines.empty()) {
      for (const std::string& l : lines) {
        if (l.rfind("frame: new document choice ", 0) != 0) {
          EXPECT_EQ(l.find("frame: new "), std::string::npos) << name << l;
        }
      }
      for (const std::string& l : lines) EXPECT_EQ(l.find("frame: open "), std::string::npos) << name << l;
    }
    EXPECT_EQ(appRecentFiles.count, c.recentType < 0 ? 0 : 1) << name;
    if (c.recentType >= 0) {
      EXPECT_EQ(appRecentFiles.files[0].type, c.recentType) << name;
    }
    EXPECT_EQ(gxScriptUnscripted(), 0) << name;
  }
}

// Default stocks replace a customised stock only when the user agrees.
TEST(DefaultStocks, CustomisedStockAsksFirst) {
  struct Case {
    int32_t custom, designs;
    const char* answer;  // null: no question
    int32_t result;
  } cases[] = {
      {1, 1, "box 1852 -> 6", 1},  // Yes
      {1, 1, "box 1852 -> 7", 0},  // No
      {0, 1, nullptr, 1},          // an embedded stock as it came
      {1, 0, nullptr, 1},          // the customised stock carries no designs
  };
  for (const Case& c : cases) {
    auto set = std::make_unique<LAYOUTSETSTR>();
    auto doc = std::make_unique<DOCUMENTSTR>();
    std::vector<BLOCKSTR> blocks(LAYOUT_MAX_BLOCKS);
    EMBEDDEDSTOCKSTR stock{};
    stock.id = 3;
    stock.custom = c.custom;
    set->embedded = &stock;
    set->embeddedCount = 1;
    set->layoutCount = 1;
    set->blocks[0] = blocks.data();
    blocks[4].designCount = c.designs;
    std::memcpy(blocks[4].stockRef, u"%3,1", 5 * sizeof(char16_t));
    doc->layoutSet = set.get();
    gxScriptClear();
    if (c.answer) gxScriptAdd(c.answer);
    EXPECT_EQ(appApplyDefaultStocks(nullptr, doc.get()), c.result) << c.custom << c.designs;
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    set->blocks[0] = nullptr;
    set->embedded = nullptr;
    set->embeddedCount = 0;
    doc->layoutSet = nullptr;
  }
  EXPECT_EQ(appApplyDefaultStocks(nullptr, nullptr), 0);
}

TEST(NewDocumentChoice, StartupRecordFillsTheRequest) {
  STARTUPFILESTR s{};
  s.fileType = 0;
  std::u16string file = u"/d/start.kvt";
  std::memcpy(s.file, file.c_str(), (file.size() + 1) * sizeof(char16_t));
  s.blank = 1;
  s.user = 1;
  s.stock = 42;
  std::memcpy(s.defaultMF, u"Letter", 7 * sizeof(char16_t));
  s.fillDlg = 3;
  s.coordinate = -7;
  NEWDOCREQSTR req;
  std::memset(&req, 0x5A, sizeof req);  // nothing stale survives
  appFillStartupRequest(&s, &req);
  EXPECT_EQ(std::u16string(req.fileName), file);
  EXPECT_EQ(req.blank, 1);
  EXPECT_EQ(req.user, 1);
  EXPECT_EQ(req.stock, 42);
  EXPECT_EQ(std::u16string(req.defaultMF), u"Letter");
  EXPECT_EQ(req.fillDlg, 3);
  EXPECT_EQ(req.coordinate, -7);
  EXPECT_EQ(req.layoutCount, 0);
  EXPECT_EQ(req.secondFileName[0], 0);
  // FileType 1 creates without a file name, on the stock the item names
  // (a document made on a stock and kept as the start-up item), with the
  // rest of how it was made.
  s.fileType = 1;
  const std::u16string stock = u"#8676,2";
  std::memcpy(s.file, stock.c_str(), (stock.size() + 1) * sizeof(char16_t));
  appFillStartupRequest(&s, &req);
  EXPECT_EQ(req.fileName[0], 0);
  EXPECT_EQ(req.stock, 42);
  ASSERT_EQ(req.layoutCount, 1);
  EXPECT_EQ(std::u16string(req.layouts[0].stockReference), stock);
  EXPECT_EQ(req.layouts[0].paperChoice, 42);
  EXPECT_EQ(req.layouts[0].plainStock, 1);
  EXPECT_EQ(std::u16string(req.categoryPath), u"Letter");
  EXPECT_EQ(req.playlistStepKind, 3);
  EXPECT_EQ(req.quickStartStock, -7);
}

}  // namespace
