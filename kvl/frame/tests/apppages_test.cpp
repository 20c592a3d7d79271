// Page commands: requests a page sends, read and answered by the
// program-wide command set and by the one-command dispatcher; what a page
// may not do (unknown commands, wrong arguments, links and files outside
// what is allowed); stock previews drawn into temporary files; the pages
// the browser control refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc/document.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxmemman/json.h"
#include "gxmemman/path.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "stocks/stocks.h"
#include "store/container.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

std::vector<std::string> g_launched;
int32_t RecordLaunch(const std::string& url) {
  g_launched.push_back(url);
  return 1;
}

// The frame stand-in counts the commands it is sent; the invoking window
// stand-in counts message 1471.
LRESULT RecorderProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    SetProp(w, u"commands", GetProp(w, u"commands") + 1);
    SetProp(w, u"last", static_cast<intptr_t>(wParam));
  }
  if (message == 1471) SetProp(w, u"ran", GetProp(w, u"ran") + 1);
  return DefWindowProc(w, message, wParam, lParam);
}

struct PageCommands : ::testing::Test {
  HWND browser, recorder;
  HWND savedFrame;
  GXMODULEVERSION version{};
  void SetUp() override {
    g_launched.clear();
    appSetBrowserLauncher(RecordLaunch);
    version.major = 6;
    version.minor = 1;
    version.build = 22;
    version.revision = 4;
    appSetProgramVersion(&version);
    GXWNDCLASS cls{0, RecorderProc, 0, nullptr, u"PageCmdRecorder"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    gxRegisterWebBrowserClass();
    RECT r{0, 0, 100, 100};
    recorder = gxCreateWindow(u"PageCmdRecorder", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    browser = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    const std::string page = "<html><body><p>page</p></body></html>";
    ASSERT_TRUE(gxWebLoadPage(browser, page.data(), page.size()));
    appRegisterPageCommands();
    savedFrame = mnhWndFrame;
    mnhWndFrame = recorder;
  }
  void TearDown() override {
    mnhWndFrame = savedFrame;
    appSetBrowserLauncher(nullptr);
    appSetProgramVersion(nullptr);
    DestroyWindow(browser);
    DestroyWindow(recorder);
    gxPump();
  }
  // Runs a request; the answer, or "(refused)" when no command ran.
  std::string Ask(const std::string& request) {
    std::u16string answer;
    if (!gxWebPageRequest(browser, request.data(), request.size(), &answer)) return "(refused)";
    return kvos::ToUtf8(answer);
  }
  std::string Link(const char16_t* key) {
    char16_t link[2049] = {0};
    EXPECT_TRUE(appBuildWebLink(key, link, 2049, nullptr));
    return kvos::ToUtf8(link);
  }
};

TEST_F(PageCommands, GetInfoAnswers) {
  EXPECT_EQ(Ask(R"j(["GetInfo","version"])j"), "6.1.22.4");
  EXPECT_EQ(Ask(R"j(["GetInfo","VERSION",""])j"), "6.1.22.4");
  EXPECT_EQ(Ask(R"j(["GetInfo","langcode"])j"), "enu");
  // Empty second argument: the address of the "home" link.
  EXPECT_EQ(Ask(R"j(["GetInfo","swlinks",""])j"), Link(u"home"));
  EXPECT_EQ(Ask(R"j(["GetInfo","swlinks","support"])j"), Link(u"support"));
  // GetLinkParams answers as GetInfo with "LinkParams", whatever it is given.
  const std::string params = Ask(R"j(["GetInfo","LinkParams"])j");
  EXPECT_EQ(params, Link(u"ParamsOnly"));
  EXPECT_EQ(Ask(R"j(["GetLinkParams","anything","else"])j"), params);
  EXPECT_EQ(Ask(R"j(["GetInfo","linkparamsencoded"])j"), Link(u"ParamsOnlyEncoded"));
  // A key outside the table leaves the answer as it was (empty).
  EXPECT_EQ(Ask(R"j(["GetInfo","password"])j"), "");
  EXPECT_EQ(Ask(R"j(["GetInfo","korvalineconnect"])j").size(), 1u);
}

TEST_F(PageCommands, DoCommandSendsTheLinkedCommandToTheFrame) {
  GXWebBrowser_Invoke* set = appProgramPageCommands();
  GXJsonString a1("lnkOpen"), a2, answer;
  ASSERT_TRUE(set->InvokeProc(recorder, 1, &a1, &a2, &answer));
  EXPECT_EQ(GetProp(recorder, u"commands"), 1);
  EXPECT_EQ(GetProp(recorder, u"last"), 352);
  EXPECT_EQ(GetProp(recorder, u"ran"), 1);
  // An id not in the list sends nothing, not even 1471.
  GXJsonString unknown("lnkFormatDisk");
  ASSERT_TRUE(set->InvokeProc(recorder, 1, &unknown, &a2, &answer));
  EXPECT_EQ(GetProp(recorder, u"commands"), 1);
  EXPECT_EQ(GetProp(recorder, u"ran"), 1);
}

TEST_F(PageCommands, LaunchUrlOpensOnlyWebAddresses) {
  struct Case {
    const char* request;
    bool launched;
  } cases[] = {
      {R"j(["LaunchURL","https://www.example.org/labels"])j", true},
      {R"j(["LaunchURL","http://www.example.org/"])j", true},
      {R"j(["LaunchURL","file:///etc/passwd"])j", false},
      {R"j(["LaunchURL","/usr/bin/xterm"])j", false},
      {R"j(["LaunchURL","javascript:alert(1)"])j", false},
      {R"j(["LaunchURL",""])j", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    g_launched.clear();
    Ask(c.request);
    EXPECT_EQ(g_launched.size(), c.launched ? 1u : 0u);
  }
}

TEST_F(PageCommands, CommandSetContract) {
  GXWebBrowser_Invoke* set = appProgramPageCommands();
  const char16_t* const* names = set->GetInvokeStrings();
  const char16_t* expected[] = {u"LaunchURL", u"DoCommand", u"GetLinkParams", u"GetInfo",
                                u"GetDBXItems", u"GetDBXPreview", u"NewDoc"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(std::u16string(names[i]), expected[i]);
  EXPECT_EQ(names[7], nullptr);
  GXJsonString a1, a2, answer;
  EXPECT_FALSE(set->InvokeProc(recorder, 7, &a1, &a2, &answer));
  EXPECT_FALSE(set->InvokeProc(recorder, -1, &a1, &a2, &answer));
  void* out = nullptr;
  EXPECT_EQ(set->QueryInterface(gxIID_IUnknown(), &out), 0);
  EXPECT_EQ(out, set);
  set->Release();
  GUID other = gxIID_IUnknown();
  other.Data1 = 1;
  EXPECT_EQ(set->QueryInterface(other, &out), static_cast<int32_t>(0x80004001u));
}

TEST_F(PageCommands, LoadStringsIsTheDispatchersOnlyCommand) {
  appAttachBrowserDispatch(browser, nullptr, HWND());
  const std::string page = "<html><body><h2 id=\"hdrHelp\">x</h2></body></html>";
  ASSERT_TRUE(gxWebLoadPage(browser, page.data(), page.size()));
  EXPECT_EQ(Ask(R"j(["LoadStrings"])j"), "");
  std::vector<GXWEBNODE*> h = gxWebElements(browser, "h2");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(gxWebGetText(h[0]), u"Help and Support");
}

// Requests that must run nothing.
TEST_F(PageCommands, BadRequestsAreRefusedWithoutEffect) {
  std::string huge = "[\"GetInfo\",\"" + std::string(70000, 'a') + "\"]";
  std::string deep(5000, '[');
  std::string longArg = "[\"GetInfo\",\"" + std::string(5000, 'v') + "\"]";
  const std::string cases[] = {
      R"j(["FormatDisk","/"])j",                 // not a command of any set
      R"j(["GetInfo",7])j",                      // a number where a text goes
      R"j(["GetInfo",["version"]])j",            // nested
      R"j(["GetInfo",{"key":"version"}])j",      // an object
      R"j({"command":"GetInfo"})j",              // not an array
      R"j([])j",                                 // no command
      R"j([""])j",                               // an empty name
      R"j(["GetInfo","version","",""])j",        // too many texts
      R"j(["GetInfo","version"] trailing)j",     // bytes after the request
      R"j(["GetInfo","ver\qsion"])j",            // a bad escape
      R"j(["GetInfo","\u0000"])j",               // a zero inside a text
      R"j(["GetInfo","\ud800"])j",               // half a surrogate pair
      "[\"GetInfo\",\"a\x01\"]",               // a control character
      "[\"GetInfo\",\"\xff\xfe\"]",            // not UTF-8
      R"j(["GetInfo","version")j",               // cut short
      huge, deep, longArg,
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 60));
    g_launched.clear();
    EXPECT_EQ(Ask(c), "(refused)");
    EXPECT_EQ(GetProp(recorder, u"commands"), 0);
  }
}

TEST_F(PageCommands, NewDocRefusesStockFilesOutsideTheUsersFolders) {
  gxTraceCapture(true);
  Ask(R"j(["NewDoc","$/etc/passwd"])j");
  Ask(R"j(["NewDoc","$/home/../etc/shadow"])j");
  std::vector<std::string> lines = gxTraceLines();
  gxTraceCapture(false);
  int refused = 0;
  for (const std::string& l : lines)
    if (l.rfind("frame: page command NewDoc refused", 0) == 0) ++refused;
  EXPECT_EQ(refused, 2);
}

// A one-stock file "Sleeve" (A4 sheet, one block) written as the stock
// writer writes it, in the test's own temporary folder.
std::string WriteSleeveStock(const std::string& folder, const std::string& file) {
  const std::string path = folder + "/" + file;
  CUSTOMSTOCKSTR c{};
  gxCopyString(c.name, u"Sleeve", 384);
  c.layout.pageWidth = 9920;
  c.layout.pageHeight = 14030;
  c.layout.blocks = c.layout.items = c.layout.sides = c.layout.sheets = 1;
  gxCopyString(c.items[0].blockName, u"Sleeve front", 128);
  gxCopyString(c.items[0].typeName, u"JewelInsert", 128);
  c.items[0].geometry = LABELPARTSTR{0, 1, 1, 300, 400, 5669, 5669, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  GXFILE s = gxOpen(kvos::ToUtf16(path).c_str(), "wb");
  EXPECT_NE(s, nullptr);
  std::vector<DOCDIRENTRYSTR> dir;
  EXPECT_EQ(gxSeek(s, DOC_FIRST_SECTION, SEEK_SET), 0);
  dir.push_back({DOCSEC_STOCK, 0, stkWriteStockToFile(&c, s)});
  EXPECT_EQ(docWriteFileHeader(s, DOC_KIND_DOCUMENT, 8, 94, 1, dir.data(), static_cast<uint16_t>(dir.size())), 1);
  gxClose(s);
  stkFreeCustomStock(&c);
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A member of a JSON answer: its text, "(none)" when missing, "(bad)" when
// the answer is no JSON object.
std::string Field(const std::string& json, const char* name) {
  GXJson j;
  if (!j.Create(json.c_str())) return "(bad)";
  GXJsonString out;
  GXCSTR v = j.GetValueStr(name, &out);
  return v ? kvos::ToUtf8(v) : "(none)";
}

TEST_F(PageCommands, GetDbxPreviewDrawsTheStockIntoATemporaryFile) {
  // Stock files a page may name lie in the user's folders.
  const char* tmp = std::getenv("TMPDIR");
  ASSERT_TRUE(tmp);
  const std::string folder = std::string(tmp) + "/dbx";
  mkdir(folder.c_str(), 0700);
  const std::string stock = WriteSleeveStock(folder, "Sleeve.kvt");
  const std::string copy = WriteSleeveStock(folder, "sleeve.kvt");
  const std::string request = R"j(["GetDBXPreview","$)j" + stock + R"j("])j";
  const std::string answer = Ask(request);
  const std::string file = Field(answer, "filepath");
  ASSERT_NE("(none)", file) << answer;
  ASSERT_NE("(bad)", file) << answer;
  EXPECT_EQ("Sleeve", Field(answer, "stockname"));
  EXPECT_NE("(none)", Field(answer, "stockdescription"));
  // A 256 by 256 PNG image in the user's private temporary folder.
  const std::string bytes = ReadFileBytes(file);
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), bytes.substr(0, 8));
  EXPECT_EQ(std::string("IHDR", 4), bytes.substr(12, 4));
  EXPECT_EQ(std::string("\0\0\x01\0\0\0\x01\0", 8), bytes.substr(16, 8));  // width, height
  EXPECT_EQ(0u, file.rfind(tmp, 0)) << file;
  EXPECT_EQ(std::string::npos, file.find("/dbx/")) << file;
  // The same reference again answers the same file; one differing only in
  // case is another stock and gets a file of its own.
  EXPECT_EQ(answer, Ask(request));
  const std::string other = Field(Ask(R"j(["GetDBXPreview","$)j" + copy + R"j("])j"), "filepath");
  ASSERT_NE("(none)", other);
  EXPECT_NE(file, other);
  // At the end of the run every preview file goes.
  appReleasePageCommands();
  struct stat st;
  EXPECT_NE(0, stat(file.c_str(), &st));
  EXPECT_NE(0, stat(other.c_str(), &st));
}

TEST_F(PageCommands, GetDbxPreviewLeavesTheAnswerForStocksItCannotReach) {
  // The answer stays as the page gave it (empty here) for a reference
  // that cannot be resolved or names a file outside the user's folders.
  for (const char* ref : {"$/etc/passwd", "$/nonexistent/Stock.kvt", "", "#99999,0"})
    EXPECT_EQ("", Ask(std::string(R"j(["GetDBXPreview",")j") + ref + R"j("])j")) << ref;
}

// A page may name a stock file in the user's folders, but a name there
// that is no regular file (a pipe nobody writes to) must not hold the
// designer: the request comes back and names no preview. The request runs
// in a child process that an alarm ends should it hang.
TEST_F(PageCommands, StockNamesThatAreNoRegularFileDoNotHoldTheDesigner) {
  const char* tmp = std::getenv("TMPDIR");
  ASSERT_TRUE(tmp);
  const std::string fifo = std::string(tmp) + "/page-pipe.kvt";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string request = R"j(["GetDBXPreview","$)j" + fifo + R"j("])j";
  EXPECT_EXIT(
      {
        ::alarm(20);
        const std::string answer = Ask(request);
        std::_Exit(Field(answer, "filepath") == "(none)" || answer.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ::unlink(fifo.c_str());
}

TEST(PagePaths, OnlyTheUsersAndTemporaryFolders) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent";
  struct Case {
    std::string path;
    bool allowed;
  } cases[] = {
      {home + "/labels/disc.kvd", true},
      {home + "/../other/disc.kvd", false},
      {home + "/./disc.kvd", false},
      {home, false},
      {"/etc/passwd", false},
      {"relative/disc.kvd", false},
      {"", false},
      {home + "/" + std::string(300, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(appPagePathAllowed(kvos::ToUtf16(c.path).c_str()), c.allowed ? 1 : 0);
  }
}

TEST(BrowserControl, RefusesPagesItCannotHoldSafely) {
  gxRegisterWebBrowserClass();
  RECT r{0, 0, 10, 10};
  HWND b = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  const std::string good = "<html><body><p id=\"x\">kept</p></body></html>";
  ASSERT_TRUE(gxWebLoadPage(b, good.data(), good.size()));
  std::string deep = "<html><body>";
  for (int i = 0; i < 300; ++i) deep += "<div>";
  deep += "</body></html>";
  const std::string withZero("<html><body>a\0b</body></html>", 29);
  const std::string cases[] = {
      "",                                              // nothing
      "<html><body><p>unclosed <b attr=\"x></body>",   // malformed
      "<html><body><notatag>x</notatag></body></html>",  // an unknown element
      deep,                                            // nested past the limit
      withZero,                                        // a zero byte
      std::string(GXWB_MAX_PAGE_BYTES + 1, 'a'),       // too long
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 40));
    EXPECT_FALSE(gxWebLoadPage(b, c.data(), c.size()));
    // The page it had stays.
    std::vector<GXWEBNODE*> p = gxWebElements(b, "p");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(gxWebGetText(p[0]), u"kept");
  }
  // Navigation reads only absolute local files.
  EXPECT_EQ(SendMessage(b, GXWB_NAVIGATE, 0, reinterpret_cast<LPARAM>(u"https://example.org/page.html")), 0);
  EXPECT_EQ(SendMessage(b, GXWB_NAVIGATE, 0, reinterpret_cast<LPARAM>(u"relative.html")), 0);
  EXPECT_EQ(SendMessage(b, GXWB_NAVIGATE, 0, reinterpret_cast<LPARAM>(u"/dev/zero")), 0);
  DestroyWindow(b);
  gxPump();
}

TEST(BrowserControl, ScriptFunctionsAreTheDeclaredOnes) {
  gxRegisterWebBrowserClass();
  RECT r{0, 0, 10, 10};
  HWND b = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  const std::string page =
      "<html><head><script>function settag(a, b) {}\nvar functionx = 1; function  updateprogress(p){}</script>"
      "</head><body></body></html>";
  ASSERT_TRUE(gxWebLoadPage(b, page.data(), page.size()));
  EXPECT_EQ(appCallScriptTexts(b, "settag", u"message", u"Building \"x\""), 1);
  EXPECT_EQ(appCallScriptInt(b, "updateprogress", 40), 1);
  EXPECT_EQ(appCallScriptInt(b, "setcancel", 1), 0);
  const std::vector<std::string> calls = gxWebScriptCalls(b);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "settag(\"message\",\"Building \\\"x\\\"\")");
  EXPECT_EQ(calls[1], "updateprogress(40)");
  DestroyWindow(b);
  gxPump();
}

// The integer script call hands the page a number, not a text: a page
// that tests its progress value against -1 with === (or adds to it) must
// see the number itself.
TEST(BrowserControl, IntegerScriptCallsPassNumbers) {
  gxRegisterWebBrowserClass();
  RECT r{0, 0, 10, 10};
  HWND b = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  const std::string page =
      "<html><head><script>function setcancel(on) {}\nfunction updateprogress(p) {}</script>"
      "</head><body></body></html>";
  ASSERT_TRUE(gxWebLoadPage(b, page.data(), page.size()));
  EXPECT_EQ(appCallScriptInt(b, "setcancel", 1), 1);
  EXPECT_EQ(appCallScriptInt(b, "updateprogress", -1), 1);
  EXPECT_EQ(appCallScriptInt(b, "updateprogress", 2147483647), 1);
  const std::vector<std::string> calls = gxWebScriptCalls(b);
  const std::vector<std::string> expected = {"setcancel(1)", "updateprogress(-1)", "updateprogress(2147483647)"};
  EXPECT_EQ(calls, expected);
  DestroyWindow(b);
  gxPump();
}

}  // namespace
