// An ODBC data source attached to the sample project through Attach ODBC
// Connection (command 4065): a SQLite database of 30 people read through the
// SQLite ODBC driver, registered in a driver list and a data source list of
// the test's own (its odbcinst.ini and odbc.ini), never the machine's. The
// driver manager here cannot show a prompt, so the connection goes to the
// default data source, and the table is picked in the table chooser. The
// project is saved, saved again, reopened, and printed by the designer from
// a control file for records 10 to 20 only; pdftotext reads back whose
// labels were printed and where on the sheet. The names come from the rows
// the test put into the database.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data/merge.h"
#include "data/odbc.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/viewcommand.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);
const char kDriverLibrary[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The driver manager reads where its lists lie from the environment: the
// private folder is named before main, and the designer run for the print
// inherits it. One driver (SQLite) and one data source, the default one,
// on the database of this folder.
const std::string& OdbcFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/kvodbcjXXXXXX";
    const std::string f = mkdtemp(name) ? name : "";
    if (f.empty()) return f;
    setenv("ODBCSYSINI", f.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (f + "/odbc.ini").c_str(), 1);
    const bool written =
        kvtest::WriteFile(f + "/odbcinst.ini", std::string("[KvSQLite]\nDriver=") + kDriverLibrary +
                                                   "\nDontDLClose=1\nFileUsage=2\nFileExtns=*.db\n"
                                                   "ConnectFunctions=YYN\n") &&
        kvtest::WriteFile(f + "/odbc.ini", "[DEFAULT]\nDriver=KvSQLite\nDatabase=" + f + "/people.db\n");
    // The folder goes when the test program ends.
    static std::string made;
    made = f;
    std::atexit([] { std::filesystem::remove_all(made); });
    return written ? f : std::string();
  }();
  return folder;
}
const bool g_odbcFolderNamed = !OdbcFolder().empty();

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "Rec" and a three-digit number, and a town of the same number: no value
// is part of another.
std::string Person(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "Rec%03d", i);
  return name;
}
std::string Town(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "Town%03d", i);
  return name;
}

// The text of each page of a PDF, as pdftotext reads it.
std::vector<std::string> PageTexts(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pages.txt";
  if (Shell("pdftotext -layout '" + pdf + "' '" + out + "' 2>'" + dir + "/pdftotext.err'") != 0) return {};
  std::vector<std::string> pages(1);
  for (char c : kvtest::ReadFile(out)) {
    if (c == '\f')
      pages.emplace_back();
    else
      pages.back() += c;
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

// The place of a word on a page as pdftotext -bbox gives it (points).
struct Box {
  double left, top, right, bottom;
};

// The frame of the two merge fields on the sample's first disc label
// (design units, below the centre hole).
constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 300;
// The label's corner on its design page (design units), and the corner of
// the stock's first label on the sheet (millimetres, from the product
// table's row of the sample's disc stock).
constexpr int32_t kDesignOrigin = 6600;
constexpr double kLabelX = 46.0, kLabelY = 21.5;
constexpr double kPointsPerMm = 72.0 / 25.4;
double Mm(int32_t units) { return units * 25.4 / 1200.0; }

// Every place of a word on a page.
std::vector<Box> WordBoxes(const std::string& pdf, const std::string& dir, size_t page, const std::string& word) {
  std::vector<Box> out;
  const std::string file = dir + "/bbox.html";
  if (Shell("pdftotext -bbox '" + pdf + "' '" + file + "' 2>/dev/null") != 0) return out;
  std::istringstream in(kvtest::ReadFile(file));
  std::string line;
  size_t pages = 0;
  while (std::getline(in, line)) {
    if (line.find("<page ") != std::string::npos) ++pages;
    if (pages != page + 1) continue;
    const size_t at = line.find("<word ");
    if (at == std::string::npos || line.find(">" + word + "</word>") == std::string::npos) continue;
    Box b{};
    if (std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &b.left, &b.top,
                    &b.right, &b.bottom) == 4)
      out.push_back(b);
  }
  return out;
}
// Its first place, or false when the word is not on the page.
bool WordBox(const std::string& pdf, const std::string& dir, size_t page, const std::string& word, Box* box) {
  const std::vector<Box> all = WordBoxes(pdf, dir, page, word);
  if (all.empty()) return false;
  *box = all.front();
  return true;
}

class OdbcSourceJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_odbcFolderNamed);
    ASSERT_EQ(access(kDriverLibrary, R_OK), 0) << "the SQLite ODBC driver (libsqliteodbc) is needed";
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    // As the designer does when it starts.
    mrgOdbcInit();
    dir_ = kvtest::NewTempDir("odbcsource");
    // The table, made through isql on the default data source: 30 people,
    // their town in the second column.
    unlink((OdbcFolder() + "/people.db").c_str());
    std::string sql = "CREATE TABLE people (Name VARCHAR(20), City VARCHAR(20))\nBEGIN\n";
    for (int i = 1; i <= 30; ++i) sql += "INSERT INTO people VALUES ('" + Person(i) + "', '" + Town(i) + "')\n";
    sql += "COMMIT\n";
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/make.sql", sql));
    ASSERT_EQ(Shell("isql -b DEFAULT < '" + dir_ + "/make.sql' > '" + dir_ + "/make.out' 2>&1"), 0)
        << kvtest::ReadFile(dir_ + "/make.out");
    // The sample with a frame of the first two merge fields on its disc.
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    const bool added = AddLabelTextFrame(d, MergeFieldElement(0) + u" " + MergeFieldElement(1), kX, kY, kW, kH);
    const int32_t saved =
        added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(dir_ + "/merge.kvd").c_str(), 0, nullptr, 0) : 0;
    winFreeLoadedDocument(v);
    ASSERT_TRUE(added);
    ASSERT_EQ(saved, 1);
  }
  void TearDown() override {
    gxScriptClear();
    mrgOdbcShutdown();
  }
  static void ExpectFieldNames(DOCUMENTSTR* d) {
    ASSERT_GE(d->fieldCount, 2);
    ASSERT_NE(d->fieldTitles, nullptr);
    EXPECT_EQ(kvos::ToUtf8(d->fieldTitles[0]), "Name");
    EXPECT_EQ(kvos::ToUtf8(d->fieldTitles[1]), "City");
  }
  std::string dir_;
};

}  // namespace

TEST_F(OdbcSourceJourney, AttachedThroughTheDialogAndPrintedForRecordsTenToTwenty) {
  testing::internal::CaptureStderr();
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(dir_ + "/merge.kvd").c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_NE(v, nullptr);
  // The connection's one table picked in the table chooser.
  ASSERT_TRUE(gxScriptAdd("dialog 30025: set 0 0; ok"));
  winViewCommand(v, 4065, 0, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  DOCUMENTSTR* d = v->document;
  EXPECT_EQ(d->mergeDriver, MRG_DRIVER_ODBC) << (mrgGetOdbcErrorText() ? kvos::ToUtf8(mrgGetOdbcErrorText()) : "");
  ASSERT_NE(d->mergeSourceName, nullptr);
  GXCSTR connection = nullptr, statement = nullptr;
  mrgSplitSourceText(d->mergeSourceName, &connection, &statement);
  ASSERT_NE(statement, nullptr);
  EXPECT_EQ(kvos::ToUtf8(statement), "SELECT * FROM \"people\"");
  // The connection names the default data source, as the driver completed it.
  EXPECT_EQ(kvos::ToUtf8(connection).rfind("DSN=DEFAULT;", 0), 0u) << kvos::ToUtf8(connection);
  ExpectFieldNames(d);

  // Saved, saved again: the same bytes.
  const std::string project = dir_ + "/odbc.kvd";
  ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(dir_ + "/odbc1.kvd").c_str(), 0, nullptr, 0), 1);
  ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(project).c_str(), 0, nullptr, 0), 1);
  winFreeLoadedDocument(v);
  EXPECT_EQ(kvtest::ReadFile(dir_ + "/odbc1.kvd"), kvtest::ReadFile(project));

  // Reopened: the source connects again and gives the same field names.
  v = winLoadDocument(kvos::ToUtf16(project).c_str());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->document->mergeDriver, MRG_DRIVER_ODBC);
  EXPECT_EQ(v->document->sourceMissing, 0);
  ExpectFieldNames(v->document);
  winFreeLoadedDocument(v);

  // Printed by the designer for records 10 to 20: one label a page, in the
  // records' order, each record's name and town on its page and no other
  // record's.
  const std::string pdf = dir_ + "/odbc.pdf", control = dir_ + "/print.xml", err = dir_ + "/kvl.err";
  ASSERT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                             project + "</Filename><Print><ToFile>" + pdf +
                                             "</ToFile><HidePrintingDialog/><Merge><Record><Start>10</Start>"
                                             "<End>20</End></Record></Merge></Print></Korvaline-Control>\n"));
  ASSERT_EQ(Shell("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'"), 0)
      << kvtest::ReadFile(err);
  const std::vector<std::string> pages = PageTexts(pdf, dir_);
  ASSERT_EQ(pages.size(), 11u) << kvtest::ReadFile(dir_ + "/pdftotext.err");
  for (size_t p = 0; p < pages.size(); ++p) {
    const int record = int(p) + 10;
    SCOPED_TRACE(Person(record));
    for (int i = 1; i <= 30; ++i) {
      EXPECT_EQ(pages[p].find(Person(i)) != std::string::npos, i == record) << Person(i) << "\n" << pages[p];
      EXPECT_EQ(pages[p].find(Town(i)) != std::string::npos, i == record) << Town(i) << "\n" << pages[p];
    }
    // The frame's one line: the name, then the town beside it on the same
    // line, as the record's two fields stand in the frame.
    Box name{}, town{};
    ASSERT_TRUE(WordBox(pdf, dir_, p, Person(record), &name));
    ASSERT_TRUE(WordBox(pdf, dir_, p, Town(record), &town));
    EXPECT_NEAR(name.top, town.top, 0.5);
    EXPECT_NEAR(name.bottom, town.bottom, 0.5);
    EXPECT_LT(name.right, town.left);
    // The name's place in millimetres: the frame's design (design 0) prints
    // on the sheet's first disc label, whose corner the stock's product row
    // gives (KV-FF2-A4: 46 mm, 21.5 mm from the sheet's top left); the
    // frame stands kX, kY design units from the design page's corner, where
    // the label's own corner is (6600 units), and its text starts at its top
    // left (no margins). Within 0.45 mm, under half the space between the
    // name and the town at this size (about 0.96 mm), the smallest length
    // the check looks at; a frame placed from another corner or on the
    // other label misses by millimetres.
    const std::vector<Box> names = WordBoxes(pdf, dir_, p, Person(record));
    ASSERT_EQ(names.size(), 1u);
    const double left = names[0].left / kPointsPerMm, top = names[0].top / kPointsPerMm;
    EXPECT_NEAR(left, kLabelX + Mm(kX - kDesignOrigin), 0.45);
    EXPECT_NEAR(top, kLabelY + Mm(kY - kDesignOrigin), 0.45);
    // The line's glyphs lie inside the frame's height.
    EXPECT_LE(names[0].bottom / kPointsPerMm, kLabelY + Mm(kY - kDesignOrigin + kH));
  }
}

// A project whose ODBC source does not connect when it is printed: the
// designer prints nothing, exits with an error and says why, and what it
// says never shows the connection string's password.
TEST_F(OdbcSourceJourney, APrintWhoseSourceDoesNotConnectKeepsThePasswordToItself) {
  testing::internal::CaptureStderr();
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(dir_ + "/merge.kvd").c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  d->mergeSourceName = mrgJoinSourceText(d->pools[DOCPOOL_MAIN], u"DSN=Nowhere;UID=ann;PWD=Sesame42",
                                         u"SELECT * FROM people");
  d->mergeDriver = MRG_DRIVER_ODBC;
  // The password is kept with the project, so the print has it.
  d->mergeSettings[MRG_SETTING_SAVE_PASSWORD] = 1;
  const std::string project = dir_ + "/nowhere.kvd";
  ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(project).c_str(), 0, nullptr, 0), 1);
  winFreeLoadedDocument(v);
  const std::string pdf = dir_ + "/nowhere.pdf", control = dir_ + "/nowhere.xml", err = dir_ + "/nowhere.err";
  ASSERT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                             project + "</Filename><Print><ToFile>" + pdf +
                                             "</ToFile><HidePrintingDialog/><Merge><Record><Start>10</Start>"
                                             "<End>20</End></Record></Merge></Print></Korvaline-Control>\n"));
  EXPECT_NE(Shell("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'"), 0);
  const std::string said = kvtest::ReadFile(err);
  EXPECT_NE(said.find("the merge source of the ODBC connection cannot be opened"), std::string::npos) << said;
  EXPECT_EQ(said.find("Sesame42"), std::string::npos) << said;
  EXPECT_EQ(access(pdf.c_str(), F_OK), -1);
}

// The other programs that open projects reach the same source: kvedit
// attaches it as the designer's menu does, the sample's own source
// detached first (4066: Attach ODBC Connection, 4065, is offered only to a
// project without a source of another kind), kvrender
// draws the first record's values where the merge fields stand (not the
// fields' names), and kvproject lists the project without its user name
// or password, which the project keeps.
TEST_F(OdbcSourceJourney, TheToolsThatOpenProjectsReadTheSourceAndKeepItsPasswordToThemselves) {
  const std::string script = dir_ + "/attach.txt", answers = dir_ + "/answers.txt", attached = dir_ + "/attached.kvd";
  ASSERT_TRUE(kvtest::WriteFile(script, "view-command 4066\nview-command 4065\n"));
  ASSERT_TRUE(kvtest::WriteFile(answers, "dialog 30025: set 0 0; ok\n"));
  const std::string editErr = dir_ + "/kvedit.err";
  ASSERT_EQ(Shell("GX_SCRIPT='" + answers + "' timeout 300 '" + kBin + "/kvedit' '" + dir_ + "/merge.kvd' '" + script +
                  "' '" + attached + "' >/dev/null 2>'" + editErr + "'"),
            0)
      << kvtest::ReadFile(editErr);
  testing::internal::CaptureStderr();
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(attached).c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  EXPECT_EQ(d->mergeDriver, MRG_DRIVER_ODBC) << kvtest::ReadFile(editErr);
  ASSERT_NE(d->mergeSourceName, nullptr);
  ExpectFieldNames(d);

  // A user name and a password that needs braces, kept with the project.
  // The SQLite driver takes no credentials and connects all the same.
  const char16_t kPassword[] = u"se;cr}et\"x{Q7";
  GXSTR withCredentials = mrgOdbcSetCredentials(d->pools[DOCPOOL_MAIN], d->mergeSourceName, u"ann", kPassword);
  ASSERT_NE(withCredentials, nullptr);
  d->mergeSourceName = withCredentials;
  d->mergeSettings[MRG_SETTING_SAVE_PASSWORD] = 1;
  const std::string project = dir_ + "/secret.kvd";
  ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(project).c_str(), 0, nullptr, 0), 1);
  winFreeLoadedDocument(v);

  const std::string pdf = dir_ + "/render.pdf", renderErr = dir_ + "/kvrender.err";
  ASSERT_EQ(Shell("timeout 300 '" + kBin + "/kvrender' '" + project + "' '" + pdf + "' >/dev/null 2>'" + renderErr +
                  "'"),
            0)
      << kvtest::ReadFile(renderErr);
  // The source connected: nothing said of it (a project whose source
  // cannot be opened is named on standard error).
  EXPECT_EQ(kvtest::ReadFile(renderErr), "");
  ASSERT_FALSE(PageTexts(pdf, dir_).empty()) << kvtest::ReadFile(dir_ + "/pdftotext.err");

  const std::string listed = dir_ + "/kvproject.out", listErr = dir_ + "/kvproject.err";
  ASSERT_EQ(Shell("timeout 300 '" + kBin + "/kvproject' '" + project + "' >'" + listed + "' 2>'" + listErr + "'"), 0)
      << kvtest::ReadFile(listErr);
  const std::string out = kvtest::ReadFile(listed) + kvtest::ReadFile(listErr);
  EXPECT_NE(out.find("merge source: \"DSN=DEFAULT;"), std::string::npos) << out;
  for (const char* secret : {"se;cr", "Q7", "ann"}) EXPECT_EQ(out.find(secret), std::string::npos) << secret << "\n" << out;
}
