// A document's merge source found again when it opens, attached through
// the Attach Merge File dialog and detached; the source texts of files read
// through ODBC file drivers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/merge.h"
#include "data/mergecmds.h"
#include "data/mergefields.h"
#include "data/odbc.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"

// Drives the attach, reattach and detach calls on an untitled document whose path is set into a
// fresh temporary folder, with scripted answers standing in for the user. A typical test writes a
// CSV file, puts a source text and driver code into the document, queues the dialog answers, makes
// one call, and then checks the document's fields and what is left in the script. Script lines
// must be queued before the call that opens the dialogs. The ODBC tests further down need no
// document: they build, parse and filter plain texts and driver lists.
extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }
// A null text comes out as "(null)", so a comparison with "" fails when a source name is null
// instead of empty.
std::string U(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string("(null)"); }

// One record of names and two of data, in two columns. Read without the first-names flag, the
// columns are called "FIELD 1" and "FIELD 2".
constexpr char kPeople[] = "Name,City\r\nAda,Oslo\r\nBo,Lund\r\n";

// An untitled document that says it lies in <dir>/docs, with folders for a
// source's old place and for another file.
class MergeAttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("mergeattach");
    for (const char* sub : {"docs", "old", "elsewhere"}) std::filesystem::create_directory(dir_ + "/" + sub);
    view_ = winLoadDocument(nullptr);
    ASSERT_NE(view_, nullptr);
    d_ = view_->document;
    // The path is set by hand, without a file being saved there. Reattaching looks in the folder
    // part of this path, so it has to lie under dir_.
    gxCopyString(d_->path, W(dir_ + "/docs/label.kvd").c_str(), 261);
    d_->modified = 0;
  }
  void TearDown() override {
    // view_ can still be null here, because googletest runs TearDown even after a fatal failure in
    // SetUp.
    if (view_) winFreeLoadedDocument(view_);
    gxScriptClear();
    // The current folder belongs to the whole process. The reattach test moves it into a temporary
    // folder, and later tests would start there if it were not put back.
    std::filesystem::current_path(was_);
  }

  // Puts the document into the state a loaded file would give it, without opening the source. The
  // old name is freed first and the new one is cloned into the document's own pool, so the
  // document owns it. The driver code and the names flag are set along with it, which lets a loop
  // start each case from a known source whatever the case before left behind.
  void SetSource(const std::string& text, int16_t code, bool names = true) {
    vmFree(d_->mergeSourceName);
    d_->mergeSourceName = gxCloneString(d_->pools[DOCPOOL_MAIN], W(text).c_str());
    d_->mergeDriver = code;
    d_->flags = static_cast<uint16_t>(names ? d_->flags | MRG_FLAG_FIRST_NAMES : d_->flags & ~MRG_FLAG_FIRST_NAMES);
  }
  std::string Csv(const std::string& relative) {
    const std::string path = dir_ + "/" + relative;
    // A function that returns a value cannot use ASSERT_TRUE, so a failed write is recorded and
    // the test goes on.
    EXPECT_TRUE(kvtest::WriteFile(path, kPeople));
    return path;
  }
  void Script(const std::vector<std::string>& lines) {
    // A failed assertion leaves this helper, not the test that called it.
    for (const std::string& line : lines) ASSERT_TRUE(gxScriptAdd(line.c_str())) << line;
  }
  // "{dir}" in a script line stands for the test's folder.
  std::string At(std::string line) const {
    // Replaces until no mark is left, so a line may hold several. It reads dir_ at the time of the
    // call: the reattach cases change dir_, so their texts have to be expanded after that change.
    for (size_t at; (at = line.find("{dir}")) != std::string::npos;) line.replace(at, 5, dir_);
    return line;
  }

  // Taken when the fixture is constructed, before SetUp or a test body can change the folder.
  std::filesystem::path was_ = std::filesystem::current_path();
  std::string dir_;
  VIEWSTR* view_ = nullptr;
  // Belongs to view_ and goes away with it.
  DOCUMENTSTR* d_ = nullptr;
};

// Where the source is looked for when the document opens, and what the
// user is asked when it is nowhere.
TEST_F(MergeAttachTest, ReattachFindsTheSourceOrMarksItMissing) {
  struct Case {
    const char* what;
    const char* csvAt;    // where the file lies (empty: nowhere)
    const char* named;    // the source text ({dir}: the test's folder)
    std::vector<std::string> script;
    // The result tells whether a source is attached at the end. Detaching through the dialog
    // therefore gives 0, like giving up, but leaves missing at 0 as well.
    int32_t result;
    const char* text;     // the source text afterwards
    int32_t missing;
    int16_t code;
  };
  // Dialog 2188 comes first when the file is nowhere: cancel keeps the old text and marks the
  // source missing, ok leads on to the attach dialog, 2115. In the second case the text names
  // old/people.csv while the file lies in docs, so the file name is tried in the document's folder
  // and the text is rewritten to docs/people.csv. The bare name must be found the same way, since
  // the current folder does not hold it.
  const Case cases[] = {
      {"where it was named", "old/people.csv", "{dir}/old/people.csv", {}, 1, "{dir}/old/people.csv", 0, 3},
      {"moved beside the document", "docs/people.csv", "{dir}/old/people.csv", {}, 1, "{dir}/docs/people.csv", 0, 3},
      {"a bare name, opened from another folder", "docs/people.csv", "people.csv", {}, 1, "{dir}/docs/people.csv", 0,
       3},
      {"nowhere, nobody to ask", "", "{dir}/old/people.csv", {}, 0, "{dir}/old/people.csv", 1, 3},
      {"nowhere, the user gives up", "", "{dir}/old/people.csv", {"dialog 2188: cancel"}, 0, "{dir}/old/people.csv",
       1, 3},
      {"nowhere, the user points at another file", "elsewhere/other.csv", "{dir}/old/people.csv",
       {"dialog 2188: ok", "dialog 2115: text 0 {dir}/elsewhere/other.csv; ok"}, 1, "{dir}/elsewhere/other.csv", 0,
       3},
      {"nowhere, the user detaches it", "", "{dir}/old/people.csv", {"dialog 2188: ok", "dialog 2115: set 3 1; ok"},
       0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, so a file written for an earlier case cannot be found by a
    // later one. The document's path has to follow.
    const std::string root = kvtest::NewTempDir("case");
    dir_ = root;
    for (const char* sub : {"docs", "old", "elsewhere"}) std::filesystem::create_directory(dir_ + "/" + sub);
    gxCopyString(d_->path, W(dir_ + "/docs/label.kvd").c_str(), 261);
    if (c.csvAt[0]) Csv(c.csvAt);
    SetSource(At(c.named), 3);
    // An earlier case may have left the mark at 1, which SetSource does not reset.
    d_->sourceMissing = 0;
    // Opened from a folder that holds no source.
    std::filesystem::current_path(dir_);
    gxScriptClear();
    for (const std::string& line : c.script) ASSERT_TRUE(gxScriptAdd(At(line).c_str())) << line;
    testing::internal::CaptureStderr();
    const int32_t result = mrgReattachSource(view_);
    // Ends the capture before the checks; googletest allows one capture of stderr at a time.
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(U(d_->mergeSourceName), At(c.text));
    EXPECT_EQ(d_->sourceMissing, c.missing);
    EXPECT_EQ(d_->mergeDriver, c.code);
    // Zero pending lines means that each scripted answer was asked for, so the dialogs really
    // appeared.
    EXPECT_EQ(gxScriptPending(), 0u);
    // Nothing waits for an answer nobody can give.
    EXPECT_EQ(gxScriptUnscripted(), 0);
    if (c.missing) {
      EXPECT_NE(errors.find("merge source \"" + At(c.named) + "\""), std::string::npos) << errors;
      EXPECT_NE(errors.find("not found"), std::string::npos) << errors;
    } else {
      EXPECT_EQ(errors, "");
    }
    // A missing source is not opened again until one is attached.
    EXPECT_EQ(mrgHasSource(d_), c.code != 0 && !c.missing ? 1 : 0);
  }
}

TEST_F(MergeAttachTest, ReattachWithoutSourceTextAsksNothing) {
  SetSource("", 3);
  Script({"dialog 2188: ok"});
  EXPECT_EQ(mrgReattachSource(view_), 0);
  EXPECT_EQ(d_->sourceMissing, 0);
  // The answer is still waiting, which shows that no dialog came up although the driver code was
  // set.
  EXPECT_EQ(gxScriptPending(), 1u);
}

// The Attach Merge File dialog: the type, the names box, a file that does
// not open, cancelling and detaching.
TEST_F(MergeAttachTest, AttachMergeFileDialog) {
  struct Case {
    const char* what;
    std::vector<std::string> script;
    int32_t result;
    int16_t code;
    const char* text;
    bool namesFlag;
  };
  // In dialog 2115, text 0 is the file, set 1 the type (0 delimited text, 1 dBASE), set 2 the
  // names box, set 3 the clear box and press 4 the detach button. Steps run in order, and the
  // order matters: a box ticked before switching to dBASE is ticked again on return, while a tick
  // made during dBASE is lost. An absent file and a folder both bring up box 2234 and then the
  // dialog again, hence three dialog lines. Detaching by button holds even though the dialog is
  // then cancelled.
  const Case cases[] = {
      {"a delimited text with its names", {"dialog 2115: set 2 1; text 0 {dir}/new.csv; ok"}, 1, 3, "{dir}/new.csv",
       true},
      {"a CSV file chosen as a dBASE table opens as delimited text",
       {"dialog 2115: set 1 1; text 0 {dir}/new.csv; ok"}, 1, 3, "{dir}/new.csv", false},
      {"the names box comes back with the delimited-text type",
       {"dialog 2115: set 2 1; set 1 1; set 1 0; text 0 {dir}/new.csv; ok"}, 1, 3, "{dir}/new.csv", true},
      {"the names box cannot be ticked while disabled",
       {"dialog 2115: set 1 1; set 2 1; set 1 0; text 0 {dir}/new.csv; ok"}, 1, 3, "{dir}/new.csv", false},
      {"a file that does not open keeps the dialog open",
       {"dialog 2115: text 0 {dir}/absent.csv; ok", "box 2234 -> 1", "dialog 2115: text 0 {dir}; ok",
        "box 2234 -> 1", "dialog 2115: text 0 {dir}/new.csv; ok"},
       1, 3, "{dir}/new.csv", false},
      {"cancelled", {"dialog 2115: text 0 {dir}/new.csv; cancel"}, 0, 3, "{dir}/old.csv", false},
      {"the clear box detaches", {"dialog 2115: set 3 1; ok"}, 1, 0, "", false},
      {"the detach button detaches", {"dialog 2115: press 4; cancel"}, 1, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Csv("new.csv");
    Csv("old.csv");
    SetSource(dir_ + "/old.csv", 3, false);
    // Starts as missing so that both outcomes show: attaching or detaching clears the mark,
    // cancelling leaves it.
    d_->sourceMissing = 1;
    d_->modified = 0;
    gxScriptClear();
    for (const std::string& line : c.script) ASSERT_TRUE(gxScriptAdd(At(line).c_str())) << line;
    EXPECT_EQ(mrgAttachMergeFileDialog(d_, view_, nullptr, nullptr), c.result);
    EXPECT_EQ(d_->mergeDriver, c.code);
    EXPECT_EQ(U(d_->mergeSourceName), At(c.text));
    EXPECT_EQ((d_->flags & MRG_FLAG_FIRST_NAMES) != 0, c.namesFlag);
    // The document counts as changed exactly when the dialog reports 1.
    EXPECT_EQ(d_->modified, c.result);
    EXPECT_EQ(d_->sourceMissing, c.result ? 0 : 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
}

TEST_F(MergeAttachTest, AttachingRebuildsTheFieldList) {
  const std::string csv = Csv("new.csv");
  SetSource("", 0, false);
  gxCfgClose(0);
  // The settings are reopened under the test's own name before the type is written.
  ASSERT_TRUE(gxCfgOpen(u"MergeAttachTest"));
  // A dBASE type left from before.
  gxWriteCfgInt(u"BCPlumerix", u"DBType", 1);
  Script({At("dialog 2115: set 1 0; text 0 {dir}/new.csv; ok")});
  ASSERT_EQ(mrgAttachMergeFileDialog(d_, view_, nullptr, nullptr), 1);
  // Fatal, because the next lines index both titles.
  ASSERT_EQ(d_->fieldCount, 2);
  EXPECT_EQ(U(d_->fieldTitles[0]), "Name");
  EXPECT_EQ(U(d_->fieldTitles[1]), "City");
  // The type the test open fixed is remembered for the next dialog.
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"DBType", -1), 0);
  // Closed again so that later tests do not go on with these settings.
  gxCfgClose(0);
}

// The names the field dialogs offer: the source's own, the first record's
// values when it holds the names, the default names when there is no
// source or it does not open.
TEST_F(MergeAttachTest, FieldNamesForTheDialogs) {
  int32_t n = 0;
  GXSTR* defaults = mrgDefaultFieldList(&n);
  ASSERT_NE(defaults, nullptr);
  std::vector<std::string> defaultNames;
  // The default list holds two runs of n strings, and the names for the dialogs are the second
  // run. With n = 3 the loop reads entries 3 to 5, and all six strings are freed.
  for (int32_t i = 0; i < n; ++i) defaultNames.push_back(U(defaults[n + i]));
  gxFreeStringList(defaults, 2 * n);
  struct Case {
    const char* name;
    std::string text;
    int16_t code;
    bool firstNames;
    std::vector<std::string> want;  // empty: the default names
  };
  const std::string csv = Csv("people.csv");
  const Case cases[] = {
      {"first record holds the names", csv, MRG_DRIVER_TEXT, true, {"Name", "City"}},
      {"numbered fields", csv, MRG_DRIVER_TEXT, false, {"FIELD 1", "FIELD 2"}},
      {"no source", "", 0, true, {}},
      {"a source that does not open", dir_ + "/absent.csv", MRG_DRIVER_TEXT, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSource(c.text, c.code, c.firstNames);
    // The source that does not open may write a message; it is caught and dropped, since only the
    // names matter here.
    testing::internal::CaptureStderr();
    int32_t count = -1;
    GXSTR* names = mrgGetFieldNames(d_, &count);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(names, nullptr);
    std::vector<std::string> got;
    for (int32_t i = 0; i < count; ++i) got.push_back(U(names[i]));
    // The caller frees the list; its texts were copied into got before this.
    gxFreeStringList(names, count);
    EXPECT_EQ(got, c.want.empty() ? defaultNames : c.want);
  }
}

// Unattended, a dialog whose starting file does not open gives up rather
// than asking again and again.
TEST_F(MergeAttachTest, UnattendedAttachWithNothingToOpenEnds) {
  SetSource(dir_ + "/absent.csv", 3);
  testing::internal::CaptureStderr();
  // No answer is scripted, so a dialog that kept retrying would hang the test instead of failing
  // it.
  EXPECT_EQ(mrgAttachMergeFileDialog(d_, view_, nullptr, nullptr), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(U(d_->mergeSourceName), dir_ + "/absent.csv");
}

TEST_F(MergeAttachTest, DetachKeepsTheFieldListUntilItIsRebuilt) {
  SetSource(Csv("new.csv"), 3);
  d_->sourceMissing = 1;
  mrgFreeFieldList(d_);
  gxAddStringToList(u"Name", nullptr, &d_->fieldNames, &d_->fieldCount);
  int32_t n = 0;
  // Names and titles run in parallel but share one count in the document. The first add raised
  // fieldCount to 1; a local counter takes the second, because passing fieldCount again would make
  // it 2 for one field.
  gxAddStringToList(u"Name", nullptr, &d_->fieldTitles, &n);
  EXPECT_EQ(mrgDetachSource(d_, view_), 1);
  EXPECT_EQ(d_->mergeDriver, 0);
  EXPECT_EQ(U(d_->mergeSourceName), "");
  EXPECT_EQ(d_->sourceMissing, 0);
  ASSERT_EQ(d_->fieldCount, 1);
  EXPECT_EQ(U(d_->fieldTitles[0]), "Name");
  EXPECT_EQ(mrgHasSource(d_), 0);
}

// Attach ODBC Connection where the driver manager cannot prompt (no
// window) fails, shows the driver manager's message and changes nothing.
TEST_F(MergeAttachTest, OdbcConnectionThatCannotPromptChangesNothing) {
  SetSource(Csv("new.csv"), 3);
  mrgOdbcInit();
  // The message dialog is answered here, and the empty script afterwards proves that it was shown.
  ASSERT_TRUE(gxScriptAdd(("dialog " + std::to_string(MRG_DLG_ODBC_ERROR) + ": ok").c_str()));
  EXPECT_EQ(mrgAttachOdbcConnection(d_, view_, nullptr, nullptr), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(d_->mergeDriver, 3);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// ---------------------------------------------------------------------------
// File-driver source texts.

std::u16string Part(const std::u16string& twoPart, int which) {
  // Cuts at the two zeros. For "A", 0, "B", 0 the first zero is at 1 and the second at 3, so part
  // 1 starts at 2 and is 3 - 1 - 1 = 1 unit long. An empty statement gives length 0.
  const size_t zero = twoPart.find(u'\0');
  return which == 0 ? twoPart.substr(0, zero) : twoPart.substr(zero + 1, twoPart.find(u'\0', zero + 1) - zero - 1);
}

std::u16string TwoPart(const std::u16string& connection, const std::u16string& statement) {
  // The zeros are appended as characters; inside a literal they would end the text when it is
  // converted to a string.
  return connection + u'\0' + statement + u'\0';
}

std::u16string Built(GXCSTR driver, int32_t usage, GXCSTR path, GXCSTR user, GXCSTR password) {
  GXSTR built = mrgOdbcBuildSource(nullptr, driver, usage, path, user, password);
  EXPECT_NE(built, nullptr);
  if (!built) return u"";
  // Copied by length, which counts both zeros. A copy up to the first zero would lose the
  // statement.
  std::u16string text(built, size_t(mrgSourceTextLength(built)));
  vmFree(built);
  return text;
}

TEST(OdbcFileSource, BuildAndParse) {
  struct Case {
    const char* what;
    std::u16string text;  // connection, 0, statement, 0
    int32_t kind;
    const char* driver;
    const char* path;
  };
  const Case cases[] = {
      {"a folder of tables", TwoPart(u"DRIVER={Text};DefaultDir=C:\\data\\;DBQ=C:\\data\\", u"SELECT * FROM \"names.csv\""),
       1, "Text", "C:\\data\\names.csv"},
      {"a database file", TwoPart(u"DRIVER={Book};DefaultDir=C:\\data\\;DBQ=C:\\data\\book.xls", u""), 2, "Book",
       "C:\\data\\book.xls"},
      {"keys in any case", TwoPart(u"driver={Book};defaultdir=/d/;dbq=/d/b.db;UID=u", u""), 2, "Book", "/d/b.db"},
      {"no driver", TwoPart(u"DSN=x;DefaultDir=/d/;DBQ=/d/b.db", u""), 0, "", ""},
      {"no file", TwoPart(u"DRIVER={Book};DefaultDir=/d/", u""), 0, "", ""},
      {"a folder whose statement is no table", TwoPart(u"DRIVER={T};DefaultDir=/d/;DBQ=/d/", u"SELECT a FROM b"), 2,
       "T", "/d/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Left unset on purpose of the check: the empty strings expected for kind 0 must be written by
    // the parser.
    char16_t driver[64], path[64];
    EXPECT_EQ(mrgOdbcParseFileSource(c.text.c_str(), driver, 64, path, 64), c.kind);
    EXPECT_EQ(U(driver), c.driver);
    EXPECT_EQ(U(path), c.path);
  }
  // A text built for a file parses back to it.
  for (int32_t usage : {1, 2}) {
    SCOPED_TRACE(usage);
    const std::u16string text = Built(u"Text", usage, u"/srv/lists/names.csv", nullptr, nullptr);
    char16_t driver[64], path[64];
    EXPECT_EQ(mrgOdbcParseFileSource(text.c_str(), driver, 64, path, 64), usage);
    EXPECT_EQ(U(path), "/srv/lists/names.csv");
    EXPECT_EQ(U(driver), "Text");
  }
  // Usage 1 puts the folder into both DefaultDir and DBQ and names the file in the statement;
  // usage 2 puts the whole file path into DBQ and leaves the statement empty. An empty user name
  // and password add no UID or PWD.
  EXPECT_EQ(Part(Built(u"Text", 1, u"/srv/names.csv", u"u", u"p"), 0),
            u"DRIVER={Text};DefaultDir=/srv/;DBQ=/srv/;UID=u;PWD=p");
  EXPECT_EQ(Part(Built(u"Text", 1, u"/srv/names.csv", nullptr, nullptr), 1), u"SELECT * FROM \"names.csv\"");
  EXPECT_EQ(Part(Built(u"Book", 2, u"/srv/b.xls", u"", u""), 0), u"DRIVER={Book};DefaultDir=/srv/;DBQ=/srv/b.xls");
  EXPECT_EQ(Part(Built(u"Book", 2, u"/srv/b.xls", u"", u""), 1), u"");
  // Without a driver: both parts empty.
  EXPECT_EQ(Built(nullptr, 1, u"/srv/b.csv", nullptr, nullptr), std::u16string(u"\0\0", 2));
}

}  // namespace

// The driver list narrowed by the resource module's name lists: which
// drivers stay, in their order, entry 0 always.
TEST(OdbcFileSource, DriverListNarrowedByNameLists) {
  using Names = std::vector<const char16_t*>;
  struct Case {
    const char* what;
    Names keep, pairs, drop;
    // Whether each list loaded. A list that did not load narrows nothing, while a keep list that
    // loaded empty removes all the drivers.
    bool useKeep, usePairs, useDrop;
    std::vector<std::string> want;
  };
  // Pair names are read two by two. In a, B, Z, C, D, z the first pair is complete, so B goes; Z
  // and z are not among the drivers, so C and D stay. With all three lists, keeping removes D, the
  // pair removes B and dropping removes C, which leaves A.
  const Case cases[] = {
      {"no list loads", {}, {}, {}, false, false, false, {"A", "B", "C", "D"}},
      {"kept names alone stay, in any case", {u"c", u"A", u"Z"}, {}, {}, true, false, false, {"A", "C"}},
      {"an empty keep list keeps none", {}, {}, {}, true, false, false, {}},
      {"the second of a pair goes when both are there", {}, {u"a", u"B", u"Z", u"C", u"D", u"z"}, {}, false, true,
       false, {"A", "C", "D"}},
      {"a pair's last name without its partner is ignored", {}, {u"A"}, {}, false, true, false, {"A", "B", "C", "D"}},
      {"dropped names go", {}, {}, {u"d", u"B", u"nowhere"}, false, false, true, {"A", "C"}},
      {"all three", {u"A", u"B", u"C"}, {u"A", u"B"}, {u"C"}, true, true, true, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char16_t* drivers[] = {u"A", u"B", u"C", u"D"};
    // Entry 0 and the four drivers.
    constexpr int32_t kCount = 5;
    auto* list = static_cast<ODBCDRIVERSTR*>(vmAlloc(kCount * sizeof(ODBCDRIVERSTR), 0));
    ASSERT_NE(list, nullptr);
    // Entry 0 has no driver name, so the filter must pass over it instead of comparing it.
    list[0] = ODBCDRIVERSTR{gxCloneString(nullptr, u"Merge files"), nullptr, 0};
    for (int32_t i = 1; i < kCount; ++i)
      list[i] = ODBCDRIVERSTR{gxCloneString(nullptr, drivers[i - 1]), gxCloneString(nullptr, drivers[i - 1]), 1};
    // An empty list that loads is given as a list of no names.
    const GXCSTR none[] = {nullptr};
    // A null pointer means that the list did not load. An empty vector's data() may be null too,
    // so a real array stands in for it, with a count of 0.
    auto given = [&](bool use, const Names& n) { return use ? (n.empty() ? none : n.data()) : nullptr; };
    const int32_t n = mrgOdbcFilterDrivers(list, kCount, given(c.useKeep, c.keep), int32_t(c.keep.size()),
                                           given(c.usePairs, c.pairs), int32_t(c.pairs.size()),
                                           given(c.useDrop, c.drop), int32_t(c.drop.size()));
    ASSERT_GE(n, 1);
    EXPECT_EQ(U(list[0].displayName), "Merge files");
    EXPECT_EQ(list[0].driverName, nullptr);
    std::vector<std::string> got;
    for (int32_t i = 1; i < n; ++i) got.push_back(U(list[i].driverName));
    EXPECT_EQ(got, c.want);
    // Freed by the count the filter returned, since the list now holds n entries and not kCount.
    mrgOdbcFreeDriverList(list, n);
  }
}
