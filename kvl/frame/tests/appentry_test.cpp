// The designer's entry: command-line tail, argv round trip, the start-up
// record, version text and a whole headless run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/appentry.h"
#include "gxwin/gxwin.h"
#include "windows/winmsg.h"
#include "gxwin/gxtest.h"
#include "kvos/clock.h"
#include "kvos/utf.h"
#include "kvtest.h"

// Checks the program's start from the raw command line to its exit code. The pieces come first:
// the tail after the program path, argv joined and split again, the start-up record with its
// callbacks, and the version text. Two whole runs follow, one inside the test process with a
// scripted dialog and one as a spawned child whose trace is read from its standard error. The
// version record, the question's runner, trace capture and the clock belong to the process, so a
// test that changes one sets it back at its end.
extern char** environ;

namespace {

TEST(StartupTail, CutsAfterTheProgramPath) {
  struct Case {
    const char16_t* line;
    const char16_t* tail;
  } cases[] = {
      {u"kvl", u""},
      {u"\"/opt/kv l/kvl\"", u""},                         // only the quoted path
      {u"\"/opt/kv l/kvl\" doc.kvd", u"doc.kvd"},          // blank inside quotes does not end it
      {u"kvl\tdoc.kvd", u"doc.kvd"},                        // a tab ends it like a blank
      {u"kvl  doc.kvd", u" doc.kvd"},                       // the second blank stays
      {u"kvl \"a b.kvd\" -p:c", u"\"a b.kvd\" -p:c"},
      {u"\"/opt/a\\\"b\" doc.kvd", u"doc.kvd"},                // an escaped quote inside the path
      {u"/opt/a\\\"b doc.kvd", u"doc.kvd"},                   // ... and outside quotes
      {u"\"unclosed path doc", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string(appStartupTail(c.line)), c.tail);
  // A null line gives an empty string, not null, so callers can read the tail without a check.
  EXPECT_EQ(std::u16string(appStartupTail(nullptr)), u"");
}

TEST(StartupTail, ArgvSurvivesCommandLineTailAndSplit) {
  const std::vector<std::vector<std::string>> argvs = {
      {"/usr/lib/korvaline/kvl"},
      {"/opt/kv l/kvl", "doc one.kvd", "-p:C:\\labels\\a b.kvd"},
      {"kvl", "", "tab\there", "quote\"in", "trailing\\", "\\\\server\\share\\"},
      {"kvl", "-@:/tmp/ctl file.xml", "-kvprnsvr:Printer \"Office\"", "-cfg:/tmp/x:y.cfg"},
      {"kvl", "\xC3\xA9t\xC3\xA9.kvd", "  lead", "trail  "},
      {"/opt/say \"kv\"/kvl", "doc.kvd", "-p:a b.kvd"},  // quotes in the program path
      {"/opt/kv\"l", "doc.kvd"},
  };
  // The split sees only the tail, so the program path is put back by hand. A cut at the wrong
  // place in that path then shows as a wrong or extra item after it.
  for (const auto& argv : argvs) {
    std::vector<char*> raw;
    for (const auto& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    std::u16string line = appCommandLineFromArgv(static_cast<int>(raw.size()), raw.data());
    int32_t n = 0;
    char16_t** items = gxSplitCommandLine(appStartupTail(line.c_str()), &n);
    std::vector<std::string> back;
    back.push_back(argv[0]);
    // The items are copied out as UTF-8 before gxFreeCommandLine releases the list.
    for (int32_t i = 0; i < n; ++i) back.push_back(kvos::ToUtf8(items[i]));
    gxFreeCommandLine(items);
    EXPECT_EQ(back, argv);
  }
}

TEST(StartupRecord, HoldsTheDesignersValuesAndSlots) {
  GXAPPDATA app;
  appFillStartupRecord(&app);
  EXPECT_EQ(std::u16string(app.title), u"");
  EXPECT_EQ(std::u16string(app.frameClass), u"BcdKvcdMdiFrame32");
  EXPECT_EQ(std::u16string(app.appKey), u"BCPlumerix");
  EXPECT_EQ(app.numberA, 2);
  EXPECT_EQ(app.numberB, 8000);
  EXPECT_EQ(app.numberC, 8001);
  EXPECT_EQ(app.numberD, 8002);
  for (uint8_t b : app.reserved) EXPECT_EQ(b, 0);
  EXPECT_EQ(app.init, &appInit);
  EXPECT_EQ(app.exit, &appExit);
  EXPECT_EQ(app.loadSettings, &appLoadSettings);
  EXPECT_EQ(app.saveState, &appSaveState);
  EXPECT_EQ(app.isPrintArgument, &appIsPrintArgument);
  EXPECT_NE(app.print, nullptr);
  EXPECT_NE(app.webLink, nullptr);
  for (void* p : app.reservedSlots) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(app.agree(), 1);
}

// The window library's remembered question (slot 0x1AC): asked until the
// user ticks its box, then answered as the user did, without asking.
int32_t g_asked = 0;
// Steers AnswerTicked: 1 returns 1 with the box ticked, 0 returns 0 with it ticked, and a negative
// value returns 0 with it clear.
int32_t g_answer = 0;
// Takes the dialog's place and counts its calls in g_asked, which tells a remembered answer from a
// fresh question that happens to give the same result.
int32_t AnswerTicked(HWND, uint32_t dialogId, int32_t* ticked) {
  ++g_asked;
  EXPECT_EQ(dialogId, 1148u);
  *ticked = g_answer >= 0 ? 1 : 0;
  return g_answer > 0 ? 1 : 0;
}
TEST(StartupRecord, TheRememberedQuestionIsAskedUntilTicked) {
  GXAPPDATA app;
  appFillStartupRecord(&app);
  ASSERT_NE(app.askRemembered, nullptr);
  winSetRememberedRunner(AnswerTicked);
  struct Case {
    const char* what;
    int32_t answer;  // -1: yes, box not ticked
    int32_t result, askedAgain;
  } cases[] = {{"yes without the box: asked again", -1, 0, 1}, {"yes, ticked", 1, 1, 0}, {"no, ticked", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must begin with nothing remembered. The settings are opened to learn their file's
    // path, the file is deleted, and they are closed and opened again so that values already read
    // do not survive.
    gxCfgClose(0);
    gxCfgOpen(u"AppEntryRememberedTest");
    char path[1024] = {};
    if (gxCfgFilePath(path, sizeof path)) std::remove(path);
    gxCfgClose(0);
    gxCfgOpen(u"AppEntryRememberedTest");
    g_answer = c.answer;
    g_asked = 0;
    const int32_t first = app.askRemembered(HWND());
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(first, c.answer < 0 ? 0 : c.answer);
    // For the case of 1 the runner would now return 0, yet 1 is expected with g_asked still 1. For
    // -1 nothing was remembered, so the runner is called again and g_asked reaches 2.
    g_answer = c.answer < 0 ? -1 : 1 - c.answer;  // a second answer would differ
    EXPECT_EQ(app.askRemembered(HWND()), c.answer < 0 ? 0 : c.result);
    EXPECT_EQ(g_asked, 1 + c.askedAgain);
  }
  winSetRememberedRunner(nullptr);
  gxCfgClose(0);
}

TEST(StartupRecord, DocumentClassesAndPrintArguments) {
  for (const char16_t* c : {u"BCPXBOARD", u"bcpxboard", u"BCDesignBar", u"BCDESIGNBAR"})
    EXPECT_EQ(appIsDocumentClass(0, c), 1);
  // The whole name has to match: one letter more, as in BCPXBOARDX, is refused, while case makes
  // no difference above.
  for (const char16_t* c : {u"BCPXCHILD", u"KVE_BCPX", u"", u"BCPXBOARDX"}) EXPECT_EQ(appIsDocumentClass(0, c), 0);
  EXPECT_EQ(appIsDocumentClass(0, nullptr), 0);
  for (const char16_t* a : {u"-p:a.kvd", u"-Q:a", u"-o:3", u"-U:x", u"-v:", u"-kvprnsvr:Office", u"-KVPRNSVR:x"})
    EXPECT_EQ(appIsPrintArgument(a), 1);
  // The colon is part of the switch, so "-p" and "-kvprnsvr" without it are not print arguments.
  for (const char16_t* a : {u"doc.kvd", u"-x:a.m3u", u"-d:", u"-p", u"-kvprnsvr", u"p:a", u""})
    EXPECT_EQ(appIsPrintArgument(a), 0);
}

TEST(Version, TextFromTheProgramsRecord) {
  char16_t buf[64] = u"untouched";
  appSetProgramVersion(nullptr);
  // Starting from 9 shows that the failing call itself writes the zeros.
  int32_t a = 9, b = 9, c = 9, d = 9;
  EXPECT_EQ(appGetFileVersion(&a, &b, &c, &d), 0);
  EXPECT_EQ(a + b + c + d, 0);
  EXPECT_EQ(appGetVersionText(buf, 64), 0);
  EXPECT_EQ(std::u16string(buf), u"untouched");

  static const GXMODULEVERSION record = {5, 12, 300, 65535};
  appSetProgramVersion(&record);
  EXPECT_EQ(appGetFileVersion(&a, &b, &c, &d), 1);
  EXPECT_EQ(appGetVersionText(buf, 64), 1);
  EXPECT_EQ(std::u16string(buf), u"5.12.300.65535");
  // "5.12.300.65535" has 14 characters and its terminator makes 15, so 14 is the largest size that
  // must fail.
  EXPECT_EQ(appGetVersionText(buf, 14), 0);  // the whole text needs 15 units
  EXPECT_EQ(appGetVersionText(buf, 15), 1);
  appSetProgramVersion(nullptr);
}

TEST(HeadlessRun, DesignerWithoutArgumentsWalksTheSlotsAndExitsZero) {
  kvos::UseVirtualClock(0);
  gxScriptClear();
  // A start without a document offers the stock chooser for a new project;
  // cancelled, nothing opens.
  ASSERT_TRUE(gxScriptAdd("dialog 1070: cancel"));
  // Capture has to be on before the run, because the order of the slots is read from the trace
  // lines afterwards.
  gxTraceCapture(true);
  char arg0[] = "kvl";
  char* argv[] = {arg0};
  EXPECT_EQ(appRunProgram(1, argv, nullptr), 0);
  std::vector<std::string> slots;
  for (const std::string& l : gxTraceLines())
    if (l.rfind("slot ", 0) == 0) slots.push_back(l.substr(5));
  // The start-up board is asked for before the designer's own start (no
  // announcement is due, so none shows).
  std::vector<std::string> want = {"appLoadSettings", "appCreateControlStrips", "appThemeControlStrips",
                                   "appShowStartupBoard", "appInit", "appAfterStart", "queryClose", "appSaveState",
                                   "appExit"};
  // The whole list is compared, so a slot called twice, left out or added fails as well as a wrong
  // order.
  EXPECT_EQ(slots, want);
  // No dialog came up without a scripted answer, and the next check shows that the scripted cancel
  // was used.
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(gxScriptPending(), 0u) << "the chooser was not offered";
  EXPECT_FALSE(mnhWndFrame);
  // The start turned the document windows' picture option on, in the
  // settings the program leaves.
  char path[1024] = {};
  // Without a path no settings are open, so they are opened under the program's key. The default
  // of 0 below means that a 1 must have been stored.
  if (!gxCfgFilePath(path, sizeof path)) gxCfgOpen(u"BCPlumerix");
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"PICSWDOC", 0), 1);
  gxTraceCapture(false);
  kvos::UseRealClock();
}

TEST(HeadlessRun, ProgramRunsAndPrintRequestsFailUntilPrintingExists) {
  std::string kvl = std::string(KV_BIN_DIR) + "/kvl";
  ASSERT_EQ(access(kvl.c_str(), X_OK), 0) << kvl;
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* slot;
  } cases[] = {
      {{}, 0, "gx: slot appInit"},
      {{"-p:/tmp/none.kvd"}, 2, "gx: slot print"},
  };
  for (const Case& c : cases) {
    std::string err = kvtest::NewTempDir() + "/stderr.txt";
    std::vector<std::string> args = {kvl};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // These pointers refer to the strings in args, which must not change until the spawn. The
    // closing null is required by posix_spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"GX_TRACE=1"};
    // Inherited GX_ variables are dropped so that the caller's environment cannot alter the child;
    // only the GX_TRACE set above remains.
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptor 2 goes to a file in a new directory for each case, so the trace of one run cannot
    // be taken for another's.
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, kvl.c_str(), &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // An exit code has meaning only after a normal exit, so a child ended by a signal fails here
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code);
    std::string text = kvtest::ReadFile(err);
    // The child has ended, so its trace is complete. The added newline keeps "slot print" from
    // matching a longer slot name that begins the same way.
    EXPECT_NE(text.find(std::string(c.slot) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("gx: slot appExit\n"), std::string::npos) << text;
  }
}

}  // namespace
