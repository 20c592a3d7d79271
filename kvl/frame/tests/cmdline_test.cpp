// Command-line items, the print items of a printing start and the XML
// control file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/view.h"
#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "frametest.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docrec.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// Puts the current folder back when a test that changes it ends.
struct CwdGuard {
  char saved[4096];
  CwdGuard() {
    if (!getcwd(saved, sizeof saved)) saved[0] = 0;
  }
  ~CwdGuard() {
    if (saved[0] && chdir(saved) != 0) saved[0] = 0;
  }
};

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }

// A null-terminated item array the code may change in place.
struct Items {
  std::vector<std::u16string> texts;
  std::vector<char16_t*> ptrs;
  explicit Items(std::vector<std::u16string> t) : texts(std::move(t)) {
    for (auto& s : texts) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
  }
  char16_t** get() { return ptrs.data(); }
};

struct CmdLine : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = kvtest::NewTempDir("cmd");
    gxScriptClear();
  }
  std::string File(const std::string& name, const std::string& bytes = "x") {
    std::string p = dir + "/" + name;
    kvtest::WriteFile(p, bytes);
    return p;
  }
};

TEST(CmdLineSplit, DocumentAndPlaylistSeparator) {
  struct Case {
    const char16_t* value;
    int32_t ok;
    const char16_t* doc;
    const char16_t* list;
  } cases[] = {
      {u"a.kvd;b.txt", 1, u"a.kvd", u"b.txt"},
      {u"a.kvd;b.txt;", 1, u"a.kvd", u"b.txt;"},  // a final semicolon is never the separator
      {u"x;y;z", 1, u"x;y", u"z"},
      {u"a.kvd", 0, u"", u""},
      {u";", 0, u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string d, l;
    EXPECT_EQ(appSplitDocPlaylist(c.value, &d, &l), c.ok) << kvos::ToUtf8(c.value);
    EXPECT_EQ(d, c.doc);
    EXPECT_EQ(l, c.list);
  }
}

TEST_F(CmdLine, OpeningItemsReportWhatOpened) {
  std::string notDoc = File("plain.kvd", "not a document at all");
  gxScriptAdd("box 2095 -> 1");
  struct Case {
    std::u16string item;
    int32_t result;
  } cases[] = {
      {U(dir + "/missing.kvd"), 0},  // no message for a missing file
      {U(notDoc), 0},                // the opening code's "Invalid Document"
      {u"-d:anything", 1},
      {u"-p:" + U(notDoc), 0},
      {u"-Q:a.kvd:printer", 0},
      {u"-o:1,2", 0},
      {u"-m:a.kvd", 0},
      {u"-z:" + U(dir + "/none.kvd;" + dir + "/none.txt"), 0},
      {u"-x:" + U(dir + "/none.m3u"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(appOpenCommandLineItem(c.item.c_str()), c.result) << kvos::ToUtf8(c.item);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// What each opening switch hands on: the trace shows the window asked for
// (none can be made in this build, so those items report 0).
TEST_F(CmdLine, OpeningSwitchesTakeTheirFiles) {
  std::string doc = File("doc.kvd"), list = File("list.m3u");
  struct Case {
    std::u16string item;
    int32_t startupType;
    int32_t result;
    std::string line;  // expected trace line; empty: nothing was asked for
  } cases[] = {
      {U("-z:" + doc + ";" + list), 0, 0, "frame: untitled " + doc + " with " + list + " -> no window"},
      {U("-Z:" + doc + ";" + list + ";"), 0, 0, ""},  // the playlist "list.m3u;" does not exist
      {U("-z:" + doc), 0, 0, ""},                     // no separator: the document alone, not a document
      {U("-y:" + list), 1, 0, "frame: new document choice 0"},
      {U("-Y:" + list), 2, 0, ""},  // without the start-up item, a playlist makes no request
      {U("-y:" + dir + "/none.m3u"), 1, 0, ""},
      {U("-u:" + doc + ";" + list), 1, 0, ""},  // a print switch: nothing opens
      {U("-U:" + doc + ";" + list), 1, 0, ""},
      {u"-w:Player", 0, 1, ""},  // nothing imported from the player; the item is done
      {u"-W:", 0, 1, ""},
  };
  for (const Case& c : cases) {
    appStartupFile.type = static_cast<uint8_t>(c.startupType);
    gxScriptClear();
    gxScriptAdd("box * -> 1");  // "Invalid Document" for -z: with the document alone
    gxTraceCapture(true);
    EXPECT_EQ(appOpenCommandLineItem(c.item.c_str()), c.result) << kvos::ToUtf8(c.item);
    bool seen = false, asked = false;
    for (const std::string& l : gxTraceLines()) {
      seen = seen || l == c.line;
      asked = asked || l.rfind("frame: untitled ", 0) == 0 || l.rfind("frame: new ", 0) == 0;
    }
    gxTraceCapture(false);
    if (c.line.empty()) EXPECT_FALSE(asked) << kvos::ToUtf8(c.item);
    else EXPECT_TRUE(seen) << kvos::ToUtf8(c.item) << ": " << c.line;
  }
  appStartupFile.type = 0;
}

TEST_F(CmdLine, PrintItemsBecomeJobs) {
  std::string doc = File("doc.kvd");
  std::string list = File("list.txt");
  CwdGuard keep;
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::vector<std::u16string> items = {
      u"other.kvd",
      u"-o:1,3",
      U("-p:" + doc),
      u"-o:2",
      u"-Q:doc.kvd:'HP: Printer'",
      u"-p:label",
      U("-v:" + doc + ";" + list + ":Office"),
      u"-m:doc.kvd",
      u"-kvprnsvr:Queue 1",
  };
  Items it(items);
  std::vector<APPPRINTJOB> jobs;
  EXPECT_EQ(appPlanCommandLinePrint(it.get(), &jobs), 8);
  ASSERT_EQ(jobs.size(), 6u);
  // -o: 1,3 then -p:: three copies with the print dialog.
  EXPECT_EQ(jobs[0].document, U(doc));
  EXPECT_EQ(jobs[0].request.copies, 3);
  EXPECT_EQ(jobs[0].request.showPrintDialog, 1);
  EXPECT_EQ(jobs[0].request.hideProgressDialog, 0);
  // -o: 2 then -Q:: no print dialog, progress hidden, the quoted printer.
  EXPECT_EQ(jobs[1].request.showPrintDialog, 0);
  EXPECT_EQ(jobs[1].request.hideProgressDialog, 1);
  EXPECT_EQ(jobs[1].request.copies, 1);
  EXPECT_EQ(jobs[1].printer, u"HP: Printer");
  EXPECT_EQ(jobs[1].document, U(doc));
  EXPECT_EQ(jobs[1].commandLinePrinter, 1);
  // A name without a dot gets the document extension.
  EXPECT_EQ(jobs[2].document, U(dir + "/label.kvd"));
  EXPECT_EQ(jobs[2].request.copies, 1);
  EXPECT_EQ(jobs[3].document, U(doc));
  EXPECT_EQ(jobs[3].playlist, U(list));
  EXPECT_EQ(jobs[3].printer, u"Office");
  EXPECT_EQ(jobs[4].request.mergeOn, 1);
  EXPECT_EQ(jobs[5].server, u"Queue 1");
  // A later normal start ignores the print items.
  EXPECT_EQ(it.texts[0], u"other.kvd");
  EXPECT_EQ(it.texts[2].substr(0, 3), u"-d:");
  EXPECT_EQ(it.texts[4].substr(0, 3), u"-d:");

  Items trailing({U("-p:" + doc), u"-o:1,2"});
  jobs.clear();
  EXPECT_EQ(appPlanCommandLinePrint(trailing.get(), &jobs), 2);
  EXPECT_TRUE(jobs.empty());  // a trailing -o: cancels the whole run
}

// An empty print item names no document: it is kept as a job that says
// so when the run reaches it, never dropped in silence.
TEST_F(CmdLine, EmptyPrintItemsSayWhy) {
  for (const char16_t* item : {u"-p:", u"-q:", u"-m:"}) {
    std::vector<std::u16string> items = {item};
    Items it(items);
    std::vector<APPPRINTJOB> jobs;
    EXPECT_EQ(appPlanCommandLinePrint(it.get(), &jobs), 1);
    ASSERT_EQ(jobs.size(), 1u) << kvos::ToUtf8(item);
    EXPECT_TRUE(jobs[0].document.empty());
    EXPECT_NE(jobs[0].noDocument.find("names no document"), std::string::npos) << jobs[0].noDocument;
  }
}

// The file a file printer writes when it is named without one.
TEST(FileNamedAfter, ReplacesTheExtensionOnly) {
  const struct {
    const char16_t *document, *expected;
  } cases[] = {
      {u"/a/summer.kvd", u"/a/summer.pdf"},
      {u"/a/summer", u"/a/summer.pdf"},
      {u"/a.b/summer", u"/a.b/summer.pdf"},      // a dot in a folder is no extension
      {u"/a/summer.old.kvd", u"/a/summer.old.pdf"},
      {u"/a/.kvd", u"/a/.kvd.pdf"},              // never a hidden ".pdf"
      {u"/a/", u""},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kvos::ToUtf8(appFileNamedAfter(c.document, u".pdf")), kvos::ToUtf8(c.expected))
        << kvos::ToUtf8(c.document);
}

TEST(PrintOptions, FlagsCopiesAndRecord) {
  struct Case {
    const char16_t* item;
    int32_t taken, show, hide, copies, first;
    const char* why;  // of a refusal
  } cases[] = {
      {u"-o:1,3", 1, 1, 0, 3, 0, ""},  {u"-o:2", 1, 0, 1, 1, 0, ""},   {u"-o:3,2,7", 1, 1, 1, 2, 7, ""},
      {u"-o:", 1, 1, 0, 1, 0, ""},     {u"-o: 3 , 2 ,\t7 ", 1, 1, 1, 2, 7, ""}, {u"-o:+1,+2", 1, 1, 0, 2, 0, ""},
      {u"-o:0,9999,2147483647", 1, 0, 0, 9999, INT32_MAX, ""}, {u"-o:1,1,1", 1, 1, 0, 1, 1, ""},
      // Anything but up to three numbers is refused and changes nothing:
      // printing with defaults in place of what was asked is no answer.
      {u"-o:x", 0, 1, 0, 1, 0, "not up to three numbers"}, {u"-o:1,abc", 0, 1, 0, 1, 0, "not up to three numbers"},
      {u"-o:,3", 0, 1, 0, 1, 0, "not up to three numbers"}, {u"-o:2,", 0, 1, 0, 1, 0, "not up to three numbers"},
      {u"-o:2,,3", 0, 1, 0, 1, 0, "not up to three numbers"}, {u"-o:2x", 0, 1, 0, 1, 0, "not up to three numbers"},
      {u"-o:2,3x", 0, 1, 0, 1, 0, "not up to three numbers"}, {u"-o:2,1,1,1", 0, 1, 0, 1, 0, "not up to three numbers"},
      {u"-o:2,-", 0, 1, 0, 1, 0, "not up to three numbers"}, {u"-o:2 3", 0, 1, 0, 1, 0, "not up to three numbers"},
      // So is a number outside its range, named with the range; a number
      // past 32 bits is named as given, never as the nearest 32-bit one.
      {u"-o:-1,2", 0, 1, 0, 1, 0, "the flags -1 is outside 0 to 3"},
      {u"-o:4", 0, 1, 0, 1, 0, "the flags 4 is outside 0 to 3"},
      {u"-o:4294967297", 0, 1, 0, 1, 0, "the flags 4294967297 is outside 0 to 3"},
      {u"-o:1,0", 0, 1, 0, 1, 0, "the copies 0 is outside 1 to 9999"},
      {u"-o:1,-5", 0, 1, 0, 1, 0, "the copies -5 is outside 1 to 9999"},
      {u"-o:1,10000", 0, 1, 0, 1, 0, "the copies 10000 is outside 1 to 9999"},
      {u"-o:1, 99999999999 ", 0, 1, 0, 1, 0, "the copies 99999999999 is outside 1 to 9999"},
      {u"-o:1,2147483648,4", 0, 1, 0, 1, 0, "the copies 2147483648 is outside 1 to 9999"},
      {u"-o:3,2,0", 0, 1, 0, 1, 0, "the merge record 0 is outside 1 to 2147483647"},
      {u"-o:3,2,99999999999", 0, 1, 0, 1, 0, "the merge record 99999999999 is outside 1 to 2147483647"},
  };
  for (const Case& c : cases) {
    PRINTREQSTR r;
    appInitPrintRequest(&r);
    std::string why;
    EXPECT_EQ(appParsePrintOptions(c.item, &r, &why), c.taken) << kvos::ToUtf8(c.item);
    EXPECT_NE(why.find(c.why), std::string::npos) << kvos::ToUtf8(c.item) << ": " << why;
    if (c.taken) EXPECT_TRUE(why.empty()) << why;
    EXPECT_EQ(r.showPrintDialog, c.show) << kvos::ToUtf8(c.item);
    EXPECT_EQ(r.hideProgressDialog, c.hide) << kvos::ToUtf8(c.item);
    EXPECT_EQ(r.copies, c.copies) << kvos::ToUtf8(c.item);
    EXPECT_EQ(r.firstMergeRecord, c.first) << kvos::ToUtf8(c.item);
  }
}

// Print items the planning cannot take as given become jobs that print
// nothing and say why: options that are not numbers (the item they apply
// to is not printed with defaults either), an item longer than the name
// buffers (cut, it would name another file or printer; "Cannot open file"
// is shown), and a print-manager item without a printer.
TEST_F(CmdLine, PrintItemsThatCannotBeTakenAsGivenSayWhy) {
  const std::string doc = File("doc.kvd");
  const std::u16string longItem = U("-q:" + dir + "/" + std::string(250, 'l') + ".kvd:Korvaline PDF File");
  struct Case {
    std::vector<std::u16string> items;
    const char* says;  // the first job's reason
    bool box;          // "Cannot open file" shown
    size_t jobs;
  } cases[] = {
      {{u"-o:1,abc", U("-p:" + doc)}, "-o:1,abc: the print options are not up to three numbers", false, 1},
      {{u"-o:,3", U("-p:" + doc), U("-p:" + doc)}, "-o:,3: the print options", false, 2},
      {{u"-o:-1,2", U("-p:" + doc)}, "-o:-1,2: the flags -1 is outside 0 to 3: the item after them", false, 1},
      {{u"-o:1,99999999999", U("-p:" + doc), U("-p:" + doc)},
       "-o:1,99999999999: the copies 99999999999 is outside 1 to 9999", false, 2},
      {{longItem}, "Cannot open file: the item is", true, 1},
      {{u"-o:2", longItem}, "Cannot open file: the item is", true, 1},
      {{u"-o:2," + std::u16string(300, u'1'), U("-p:" + doc)}, "Cannot open file: the item is 305 characters", true, 1},
      {{U("-@:" + dir + "/" + std::string(270, 'c') + ".xml")}, "Cannot open file", true, 1},
      {{u"-kvprnsvr:"}, "-kvprnsvr: names no printer", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.items[0]).substr(0, 50));
    Items it(c.items);
    std::vector<APPPRINTJOB> jobs;
    gxScriptClear();
    if (c.box) gxScriptAdd("box 2096 -> 1");
    EXPECT_EQ(appPlanCommandLinePrint(it.get(), &jobs), static_cast<int32_t>(c.items.size()));
    ASSERT_EQ(jobs.size(), c.jobs);
    EXPECT_TRUE(jobs[0].document.empty());
    EXPECT_TRUE(jobs[0].server.empty());
    EXPECT_NE(jobs[0].noDocument.find(c.says), std::string::npos) << jobs[0].noDocument;
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    // An item after refused options is still printed when it is its own.
    if (c.jobs == 2) { EXPECT_EQ(jobs[1].document, U(doc)); }
  }
  // A control file's item too long for a name is a print argument: it is
  // refused by the printing start, never opened cut to another file.
  EXPECT_EQ(appIsPrintArgument(U("-@:" + dir + "/" + std::string(270, 'c') + ".xml").c_str()), 1);
}

std::string Control(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<Korvaline-Control>" + body + "</Korvaline-Control>\n";
}

TEST_F(CmdLine, ControlFileElements) {
  struct Case {
    std::string body;
    int32_t copies, first, last, show, hide, preview, type, dpi;
  } cases[] = {
      {"<Print><Copies>0</Copies></Print>", 1, 0, 0, 1, 0, 0, 0, 0},
      {"<Print><Copies>12000</Copies></Print>", 9999, 0, 0, 1, 0, 0, 0, 0},
      {"<Print><Copies>4</Copies><NoShowPrintDialog/></Print>", 4, 0, 0, 0, 0, 0, 0, 0},
      {"<Print><HidePrintingDialog/></Print>", 1, 0, 0, 0, 1, 0, 0, 0},
      {"<Print><Merge><Record><Start>5</Start></Record></Merge></Print>", 1, 5, INT_MAX, 1, 0, 0, 0, 0},
      {"<Print><Merge><Record>7</Record></Merge></Print>", 1, 7, 7, 1, 0, 0, 0, 0},
      {"<Print><Merge><Record><Start>2</Start><End>4</End></Record></Merge></Print>", 1, 2, 4, 1, 0, 0, 0, 0},
      {"<Print><Merge><Record>\n  <Start>2</Start>\n</Record></Merge></Print>", 1, 2, INT_MAX, 1, 0, 0, 0, 0},
      {"<Print><PreviewBmp><Type>png</Type></PreviewBmp></Print>", 1, 0, 0, 1, 0, 1, 15, 100},
      {"<Print><PreviewBmp><Width>30</Width><Height>20</Height></PreviewBmp></Print>", 1, 0, 0, 1, 0, 1, 22, -1},
  };
  for (const Case& c : cases) {
    std::string path = File("ctl.xml", Control(c.body));
    CONTROLFILESTR* cf = appOpenControlFile(U("-@:" + path).c_str());
    ASSERT_NE(cf, nullptr) << c.body;
    PRINTREQSTR r;
    appInitPrintRequest(&r);
    appControlFilePrintOptions(cf, &r);
    EXPECT_EQ(r.copies, c.copies) << c.body;
    EXPECT_EQ(r.firstMergeRecord, c.first) << c.body;
    EXPECT_EQ(r.lastMergeRecord, c.last) << c.body;
    EXPECT_EQ(r.showPrintDialog, c.show) << c.body;
    EXPECT_EQ(r.hideProgressDialog, c.hide) << c.body;
    EXPECT_EQ(r.previewPicture, c.preview) << c.body;
    EXPECT_EQ(r.pictureType, c.type) << c.body;
    EXPECT_EQ(r.dpi, c.dpi) << c.body;
    EXPECT_EQ(appIsPrintArgument(U("-@:" + path).c_str()), 1);
    appCloseControlFile(cf, 1);
    EXPECT_EQ(access(path.c_str(), F_OK), 0);  // kept: no TempFile element
  }
}

// Numbers beyond their range are refused with a message, leave the
// request's value as it was and make the request unusable: a default in
// their place would be a print nobody asked for. A number beyond 32 bits
// never wraps round.
// Texts that are no whole decimal number are refused however much of a
// number they begin with ("5e1" is not 5, "12abc" not 12): the request
// keeps its value, and the refusal names the element and the text.
TEST_F(CmdLine, ControlFileNumbersThatAreNotWholeNumbersAreRefused) {
  const struct {
    const char* element;
    const char* text;
  } cases[] = {
      {"PreviewBmp><DPI", "5e1"},      {"PreviewBmp><DPI", "12abc"},   {"PreviewBmp><DPI", "300.5"},
      {"PreviewBmp><DPI", "0x12c"},    {"PreviewBmp><DPI", ""},        {"PreviewBmp><DPI", "3 00"},
      {"PreviewBmp><DrawStock", "no"}, {"PreviewBmp><DrawStock", ""},  {"Copies", "5e1"},
      {"Copies", "abc"},               {"Merge><Record", "2-4"},       {"Select><Stock", "1st"},
  };
  for (const auto& c : cases) {
    const std::string element = c.element;
    const size_t split = element.find("><");
    const std::string open = element, close = split == std::string::npos
                                                  ? "</" + element + ">"
                                                  : "</" + element.substr(split + 2) + "></" + element.substr(0, split) + ">";
    const std::string body = std::string("<Print><") + open + ">" + c.text + close + "</Print>";
    SCOPED_TRACE(body);
    std::string path = File("ctl.xml", Control(body));
    CONTROLFILESTR* cf = appOpenControlFile(U("-@:" + path).c_str());
    ASSERT_NE(cf, nullptr);
    gxScriptClear();
    gxScriptAdd("box * -> 1");
    testing::internal::CaptureStderr();
    PRINTREQSTR r;
    appInitPrintRequest(&r);
    EXPECT_EQ(appControlFilePrintOptions(cf, &r), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"" + std::string(c.text) + "\" is not a whole decimal number"), std::string::npos) << err;
    EXPECT_EQ(r.copies, 1);
    EXPECT_EQ(r.firstMergeRecord, 0);
    EXPECT_EQ(r.stock, 0);
    if (r.previewPicture) {
      EXPECT_EQ(r.dpi, 100);
      EXPECT_EQ(r.drawStock, 1);
    }
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    appCloseControlFile(cf, 0);
  }
}

TEST_F(CmdLine, ControlFileNumbersOutOfRange) {
  struct Case {
    std::string body;
    int32_t copies, first, last, dpi, width, height;
    bool message;
  } cases[] = {
      {"<Print><Copies>4294967297</Copies></Print>", 1, 0, 0, 0, 0, 0, true},
      {"<Print><Copies>-4294967297</Copies></Print>", 1, 0, 0, 0, 0, 0, true},
      {"<Print><Copies>2147483647</Copies></Print>", 9999, 0, 0, 0, 0, 0, false},
      {"<Print><Copies> 12 </Copies></Print>", 12, 0, 0, 0, 0, 0, false},
      {"<Print><Copies>+3</Copies></Print>", 3, 0, 0, 0, 0, 0, false},
      {"<Print><Merge><Record><Start>99999999999</Start></Record></Merge></Print>", 1, 0, 0, 0, 0, 0, true},
      {"<Print><Merge><Record>4294967303</Record></Merge></Print>", 1, 0, 0, 0, 0, 0, true},
      {"<Print><PreviewBmp><DPI>300</DPI></PreviewBmp></Print>", 1, 0, 0, 300, -1, -1, false},
      {"<Print><PreviewBmp><DPI>0</DPI></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><DPI>-72</DPI></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><DPI>4800</DPI></PreviewBmp></Print>", 1, 0, 0, 4800, -1, -1, false},
      {"<Print><PreviewBmp><DPI>4801</DPI></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><DPI>4294967396</DPI></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><Width>20000</Width><Height>1</Height></PreviewBmp></Print>", 1, 0, 0, -1, 20000, 1, false},
      {"<Print><PreviewBmp><Width>0</Width><Height>20</Height></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><Width>30</Width><Height>-20</Height></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><Width>20001</Width><Height>20</Height></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><Width>4294967306</Width><Height>10</Height></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1,
       true},
      {"<Print><PreviewBmp><DPI>fine</DPI></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><DPI>\n  300\n</DPI></PreviewBmp></Print>", 1, 0, 0, 300, -1, -1, false},
      {"<Print><PreviewBmp><Width>300</Width></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><Height>300</Height></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><PreviewBmp><DrawStock>4294967296</DrawStock></PreviewBmp></Print>", 1, 0, 0, 100, -1, -1, true},
      {"<Print><Select><Stock>4294967296</Stock></Select></Print>", 1, 0, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    std::string path = File("ctl.xml", Control(c.body));
    CONTROLFILESTR* cf = appOpenControlFile(U("-@:" + path).c_str());
    ASSERT_NE(cf, nullptr) << c.body;
    gxScriptClear();
    if (c.message) gxScriptAdd("box * -> 1");
    PRINTREQSTR r;
    appInitPrintRequest(&r);
    EXPECT_EQ(appControlFilePrintOptions(cf, &r), c.message ? 0 : 1) << c.body;
    EXPECT_EQ(r.copies, c.copies) << c.body;
    EXPECT_EQ(r.firstMergeRecord, c.first) << c.body;
    EXPECT_EQ(r.lastMergeRecord, c.last) << c.body;
    EXPECT_EQ(r.dpi, c.dpi) << c.body;
    if (r.previewPicture) {
      EXPECT_EQ(r.width, c.width) << c.body;
      EXPECT_EQ(r.height, c.height) << c.body;
    }
    EXPECT_EQ(gxScriptPending(), 0u) << c.body;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.body;
    appCloseControlFile(cf, 0);
  }
}

// "Print\Merge\File" attaches the merge file to the printed document: its
// field-names flag follows FileHasFieldNames, and the source kind becomes
// delimited text for Type CSV, or when no type is given and the document
// had no kind.
TEST_F(CmdLine, ControlFileMergeFile) {
  struct Case {
    std::string merge;
    int16_t driverBefore;
    int32_t result;
    const char16_t* name;
    int16_t driver;
    bool fieldNames;
  } cases[] = {
      {"<File>/data/list.csv</File><FileHasFieldNames>yes</FileHasFieldNames><Type>Csv</Type>", 69, 1,
       u"/data/list.csv", 3, true},
      {"<File>/data/list.txt</File>", 0, 1, u"/data/list.txt", 3, false},
      {"<File>/data/list.txt</File><FileHasFieldNames>NO</FileHasFieldNames>", 69, 1, u"/data/list.txt", 69, false},
      {"<File>/data/list.dbf</File><Type>xBase</Type>", 0, 1, u"/data/list.dbf", 0, false},
      {"<Record>2</Record>", 69, 0, u"old.csv", 69, true},  // no file: the document keeps its source
      {"<File></File><FileHasFieldNames>YES</FileHasFieldNames>", 0, 0, u"old.csv", 0, true},
  };
  for (const Case& c : cases) {
    VIEWSTR* view = winLoadDocument(nullptr);
    ASSERT_NE(view, nullptr);
    DOCUMENTSTR* d = view->document;
    vmFree(d->mergeSourceName);
    d->mergeSourceName = gxCloneString(winMainPool(d), u"old.csv");
    d->mergeDriver = c.driverBefore;
    d->flags |= DOCF_FIELD_NAMES;
    std::string path = File("ctl.xml", Control("<Print><Merge>" + c.merge + "</Merge></Print>"));
    CONTROLFILESTR* cf = appOpenControlFile(U("-@:" + path).c_str());
    ASSERT_NE(cf, nullptr) << c.merge;
    EXPECT_EQ(appControlFileMergeSource(cf, d), c.result) << c.merge;
    EXPECT_EQ(std::u16string(d->mergeSourceName), c.name) << c.merge;
    EXPECT_EQ(d->mergeDriver, c.driver) << c.merge;
    EXPECT_EQ((d->flags & DOCF_FIELD_NAMES) != 0, c.fieldNames) << c.merge;
    appCloseControlFile(cf, 0);
    winFreeLoadedDocument(view);
  }
}

// A printing start makes each item's printer the current one while it
// prints, and the printer that was current before is current again after
// the run (none: the system default).
TEST_F(CmdLine, PrintingSwitchesPrintersAndRestoresTheCurrentOne) {
  std::string doc = File("doc.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  struct Case {
    const char16_t* before;
    std::vector<std::string> chosen;  // the printers made current, in order
  } cases[] = {
      {u"", {"HP: Printer", "Office"}},
      {u"Plotter", {"HP: Printer", "Office"}},
  };
  for (const Case& c : cases) {
    gxSetCurrentPrinter(c.before);
    Items items({U("-Q:" + doc + ":'HP: Printer'"), U("-p:" + doc), U("-q:" + doc + ":Office")});
    gxTraceCapture(true);
    int32_t printed = -1;
    EXPECT_EQ(appRunCommandLinePrint(nullptr, nullptr, 0, items.get(), 0, nullptr, &printed), 1);
    std::vector<std::string> made;
    // The printers made current; the printer library's own lines about
    // jobs it could not open are not among them.
    for (const std::string& l : gxTraceLines())
      if (l.rfind("printer: ", 0) == 0 && l.rfind("printer: no printer named ", 0) != 0 &&
          l.rfind("printer: open ", 0) != 0)
        made.push_back(l.substr(9));
    gxTraceCapture(false);
    EXPECT_EQ(printed, 0);  // none of these printers exists in a test run
    std::vector<std::string> want = c.chosen;
    want.push_back(c.before[0] ? kvos::ToUtf8(c.before) : "the system default");
    EXPECT_EQ(made, want);
    char16_t now[512];
    gxGetCurrentPrinter(now, 512);
    EXPECT_EQ(std::u16string(now), c.before);
  }
  gxSetCurrentPrinter(nullptr);
}

TEST(ControlFile, FrameSize) {
  struct Case {
    const char16_t* text;
    int32_t result, width, height;
  } cases[] = {
      {u"800,600", 1, 800, 600},       {u" 800, 600", 1, 800, 600}, {u"16384,1", 1, 16384, 1},
      {u"16385,600", -1, 0, 0},        {u"800,0", -1, 0, 0},        {u"-800,600", -1, 0, 0},
      {u"4294967297,600", -1, 0, 0},   {u"800", 0, 0, 0},           {u"abc,600", 0, 0, 0},
      {u"800,", 0, 0, 0},              {u"", 0, 0, 0},
      // Parts that only begin with a number are refused, not read in part.
      {u"800px,600", -1, 0, 0},        {u"800,600abc", -1, 0, 0},   {u"8e2,600", -1, 0, 0},
      {u"800.5,600", -1, 0, 0},        {u"800 , 600 ", 1, 800, 600},
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    EXPECT_EQ(appParseFrameSize(c.text, &w, &h), c.result) << kvos::ToUtf8(c.text);
    EXPECT_EQ(w, c.width) << kvos::ToUtf8(c.text);
    EXPECT_EQ(h, c.height) << kvos::ToUtf8(c.text);
  }
}

TEST_F(CmdLine, ControlFilePathsTempFileAndBadFiles) {
  std::string path = File("ctl.xml", Control("<TempFile/><Filename>/d/a.kvd</Filename>"
                                             "<Internal><FrameWindow><Name>Job</Name></FrameWindow></Internal>"));
  CONTROLFILESTR* cf = appOpenControlFile(U("-@:" + path).c_str());
  ASSERT_NE(cf, nullptr);
  char16_t text[261];
  EXPECT_EQ(appControlFileGetText(cf, u"Filename", text, 261), 1);
  EXPECT_EQ(std::u16string(text), u"/d/a.kvd");
  EXPECT_EQ(appControlFileGetText(cf, u"Internal\\FrameWindow\\Name", text, 261), 1);
  EXPECT_EQ(std::u16string(text), u"Job");
  EXPECT_EQ(appControlFileHas(cf, u"Internal\\FrameWindow\\Size"), 0);
  EXPECT_EQ(appControlFileHas(cf, u"Print"), 0);
  EXPECT_EQ(appControlFileHas(cf, std::u16string(510, u'a').c_str()), 0);
  EXPECT_EQ(appControlFileHas(nullptr, u"Filename"), 0);
  EXPECT_EQ(appIsPrintArgument(U("-@:" + path).c_str()), 0);
  appCloseControlFile(cf, 0);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);  // deletion not allowed
  cf = appOpenControlFile(U("-@:" + path).c_str());
  appCloseControlFile(cf, 1);
  EXPECT_NE(access(path.c_str(), F_OK), 0);  // TempFile: deleted

  // Unreadable, malformed, wrong root, an address: a message, and nothing
  // is opened.
  std::string bad[] = {dir + "/missing.xml", File("bad.xml", "<Korvaline-Control><Print>"),
                       File("root.xml", "<Other><Print/></Other>"), "http://127.0.0.1/ctl.xml"};
  for (const std::string& b : bad) {
    gxScriptClear();
    gxScriptAdd("box * -> 1");
    EXPECT_EQ(appOpenControlFile(U("-@:" + b).c_str()), nullptr) << b;
    EXPECT_EQ(gxScriptPending(), 0u) << b;
    gxScriptAdd("box * -> 1");
    EXPECT_EQ(appOpenCommandLineItem(U("-@:" + b).c_str()), 1) << b;  // the designer goes on
  }
  EXPECT_EQ(appOpenControlFile(u"doc.kvd"), nullptr);
}

// A control file that is there but is no file that can be read (a folder,
// a pipe), or that reads but is no control file (not XML, no root element),
// cannot be ignored: it is a printing start, whose one job prints nothing
// and says why. Only a name where nothing is stays absent; a pipe is never
// opened, so planning never waits on one.
TEST_F(CmdLine, ControlFileThatIsThereButCannotBeReadIsAFailedPrint) {
  const std::string folder = dir + "/folder.xml";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string pipe = dir + "/pipe.xml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* why;  // null: treated as absent
  } cases[] = {
      {folder, "it is a folder"},
      {pipe, "it is not a regular file"},
      {dir + "/missing.xml", nullptr},
      {dir + "/missing/below.xml", nullptr},
      {File("bad.xml", "<Korvaline-Control><Print>"), "it is not well-formed XML in an encoding the program reads"},
      {File("text.xml", "Print=yes"), "it is not well-formed XML in an encoding the program reads"},
      {File("noroot.xml", "<Print><ToFile>/tmp/x.pdf</ToFile></Print>"), "it has no Korvaline-Control root element"},
      {File("other.xml", "<?xml version=\"1.0\"?><Other><Print/></Other>"), "it has no Korvaline-Control root element"},
      {File("charset.xml", "<?xml version=\"1.0\" encoding=\"x-none\"?><Korvaline-Control><Print/></Korvaline-Control>"),
       "it is not well-formed XML in an encoding the program reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::u16string item = U("-@:" + c.path);
    EXPECT_EQ(appIsPrintArgument(item.c_str()), c.why ? 1 : 0);
    Items it({item});
    std::vector<APPPRINTJOB> jobs;
    gxScriptClear();
    gxScriptAdd("box * -> 1");
    EXPECT_EQ(appPlanCommandLinePrint(it.get(), &jobs), 1);
    // A missing control file makes no printing start by itself; among
    // other print items its job says that it is missing.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].document.empty());
    EXPECT_EQ(jobs[0].noDocument,
              c.path + (c.why ? ": the control file cannot be read: " + std::string(c.why) : ": the control file is missing"));
  }
}

}  // namespace

namespace {

// Output file names of the control file are used only when they name a
// local file by an absolute path that fits; anything else is refused with
// the out-of-range message, and the job then has nothing to print.
TEST_F(CmdLine, ControlFileOutputNamesAreChecked) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string good = dir + "/out.prn";
  struct Case {
    std::string element, name;
    bool usable;
  } cases[] = {
      {"ToFile", good, true},
      {"ToFile", "", true},                               // empty: no file, nothing left over
      {"ToFile", "out.prn", false},                       // relative: against whose folder?
      {"ToFile", "http://example.invalid/out.prn", false},
      {"ToFile", dir + "/" + std::string(300, 'a'), false},  // would be cut to another name
      {"ToFile", dir, false},                             // a folder
      {"ToFile", fifo, false},                            // writing would block
      {"ToFile", dir + "/a&#10;b.prn", false},            // a line end inside the name
      {"ToFile", dir + "/no/such/out.pdf", false},         // its folder is missing
      {"ToFile", good + "/out.pdf", false},               // its "folder" would be a file
      {"PreviewBmp><Filename", good, true},
      {"PreviewBmp><Filename", "pic.bmp", false},
      {"PreviewBmp><Filename", fifo, false},
      {"Copies", "20000", true},        // kept to 9999
      {"Copies", "99999999999", false}, // beyond 32 bits
  };
  for (const Case& c : cases) {
    const std::string close = c.element.find('>') != std::string::npos ? "</Filename></PreviewBmp" : "</" + c.element;
    std::string path = File("ctl.xml", Control("<Print><" + c.element + ">" + c.name + close + "></Print>"));
    CONTROLFILESTR* cf = appOpenControlFile(U("-@:" + path).c_str());
    ASSERT_NE(cf, nullptr) << c.name;
    gxScriptClear();
    if (!c.usable) gxScriptAdd("box * -> 1");
    PRINTREQSTR r;
    appInitPrintRequest(&r);
    EXPECT_EQ(appControlFilePrintOptions(cf, &r), c.usable ? 1 : 0) << c.name;
    EXPECT_EQ(gxScriptPending(), 0u) << c.name;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.name;
    if (c.element == "ToFile") {
      EXPECT_EQ(kvos::ToUtf8(r.printToFile), c.usable ? c.name : "") << c.name;
    } else if (c.element == "Copies") {
      EXPECT_EQ(r.copies, c.name == "20000" ? 9999 : 1) << c.name;
    } else if (c.usable) {
      EXPECT_EQ(kvos::ToUtf8(r.pictureFile), c.name);
    }
    appCloseControlFile(cf, 0);
  }
}

// Items that cannot be opened: a name longer than the name buffers, and a
// name of something that is no regular file, show "Cannot open file"; a
// missing file shows no box. Each is a failed item of the run (and says
// why on standard error).
TEST_F(CmdLine, ItemsThatCannotBeOpenedSayWhy) {
  const std::string fifo = dir + "/pipe.kvd";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string item;
    bool message;
  } cases[] = {
      {dir + "/" + std::string(300, 'l') + ".kvd", true},
      {"-z:" + dir + "/" + std::string(280, 'z') + ".kvd;" + dir + "/p.txt", true},
      {fifo, true},
      {dir, true},
      {dir + "/missing.kvd", false},
  };
  for (const Case& c : cases) {
    gxScriptClear();
    if (c.message) gxScriptAdd("box 2096 -> 1");  // "Cannot open file"
    EXPECT_EQ(appOpenCommandLineItem(U(c.item).c_str()), 0) << c.item.size();
    EXPECT_EQ(appLastCommandLineItemFailed(), 1) << c.item.size();
    EXPECT_EQ(gxScriptPending(), 0u) << c.item.size();
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.item.size();
  }
  // Items that open nothing by their nature are no failure.
  for (const char16_t* item : {u"-d:anything", u"-p:somewhere.kvd"}) {
    appOpenCommandLineItem(item);
    EXPECT_EQ(appLastCommandLineItemFailed(), 0) << kvos::ToUtf8(item);
  }
}

}  // namespace

namespace {

// Serving the print manager's jobs cannot be done in this build: the run
// says so instead of passing the item over in silence, and prints nothing.
TEST_F(CmdLine, PrintManagerItemIsNotPassedOverInSilence) {
  Items items({u"-KVPrnSvr:Office Laser"});
  gxScriptAdd("box * -> 1");
  gxTraceCapture(true);
  int32_t printed = -1;
  EXPECT_EQ(appRunCommandLinePrint(nullptr, nullptr, 0, items.get(), 0, nullptr, &printed), 1);
  bool said = false, shown = false;
  for (const std::string& l : gxTraceLines()) {
    said = said || l == "frame: print manager jobs for Office Laser -> not served";
    shown = shown || (l.rfind("box ", 0) == 0 && l.find("Office Laser") != std::string::npos);
  }
  gxTraceCapture(false);
  EXPECT_TRUE(said);
  EXPECT_TRUE(shown);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(printed, 0);
}

}  // namespace
