// Merge values as users' files hold them, printed through the designer
// from a control file to PDF and read back with poppler's pdftotext: values
// of several lines (a dBASE memo written by python3-dbf, a quoted CSV value
// with CR LF, LF or CR inside) and text files in UTF-8 (with and without a
// byte-order mark) and UTF-16. The values come from the files the test
// wrote, never from our own writer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "store/frameattrs.h"
#include "windows/tests/sampleproject.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

// A frame on the sample's first disc label, tall enough for four lines of
// 10-point text.
constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 1600;

// Saves the sample with a text frame holding merge field 0 in a 10-point
// black format as `path`.
bool SaveSampleWithField(const std::string& path) {
  const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  bool added = false;
  if (d->charFormats.count >= 1) {
    const CHARFMTSTR base = d->charFormats.entries[0];
    if (CHARFMTSTR* format = sampleproject::AppendEntry(d, d->charFormats)) {
      *format = base;
      format->size = 200;
      for (int32_t i = 0; i < d->colours.count; ++i) {
        if (objGetColorValue(d, i, 1) == 0) {
          format->color = static_cast<uint8_t>(i);
          break;
        }
      }
      const char16_t start[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
      added = AddLabelTextFrame(d, std::u16string(start, 5) + MergeFieldElement(0), kX, kY, kW, kH);
    }
  }
  const int32_t saved = added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) : 0;
  winFreeLoadedDocument(v);
  return saved == 1;
}

// One word of a PDF page as pdftotext -bbox places it (points).
struct Word {
  std::string text;
  double left, top, right, bottom;
};

// The words of every page of a PDF, in reading order.
std::vector<std::vector<Word>> PageWords(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/bbox.html";
  const std::string command = "pdftotext -bbox '" + pdf + "' '" + out + "' 2>'" + dir + "/bbox.err'";
  if (std::system(command.c_str()) != 0) return {};
  std::vector<std::vector<Word>> pages;
  std::istringstream in(kvtest::ReadFile(out));
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("<page ") != std::string::npos) pages.emplace_back();
    const size_t at = line.find("<word ");
    if (at == std::string::npos || pages.empty()) continue;
    Word w;
    if (std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.left, &w.top,
                    &w.right, &w.bottom) != 4)
      continue;
    const size_t open = line.find('>', at), close = line.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    w.text = line.substr(open + 1, close - open - 1);
    pages.back().push_back(w);
  }
  return pages;
}

const Word* Find(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

class MergeTextJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("mergetext");
    project_ = dir_ + "/merge.kvd";
    ASSERT_TRUE(SaveSampleWithField(project_));
  }

  // Runs the designer under `locale` on a control file printing the
  // project to `pdf`, merged with `source`; its exit code, with standard
  // error in *errors.
  int PrintMerge(const std::string& source, const std::string& pdf, std::string* errors, bool names = true,
                 const std::string& locale = "C.UTF-8") {
    const std::string control = dir_ + "/control.xml";
    kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project_ +
                                   "</Filename><Print><ToFile>" + pdf + "</ToFile><HidePrintingDialog/><Merge><File>" +
                                   source + "</File>" +
                                   (names ? "<FileHasFieldNames>YES</FileHasFieldNames>" : "") +
                                   "</Merge></Print></Korvaline-Control>\n");
    const std::string err = dir_ + "/kvl.err";
    const std::string command = "LC_ALL=" + locale + " timeout 300 '" + kBin + "/kvl' '-@:" + control +
                                "' >/dev/null 2>'" + err + "'";
    const int status = std::system(command.c_str());
    *errors = kvtest::ReadFile(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_, project_;
};

// Each record's value holds the words of `lines` one line after another:
// every word stands on a line below the one before, at the same left edge,
// one line's distance apart (a CR LF pair is one break, not two).
void ExpectLines(const std::vector<Word>& page, const std::vector<std::string>& lines) {
  const Word* before = nullptr;
  double step = 0;
  for (const std::string& text : lines) {
    SCOPED_TRACE(text);
    const Word* w = Find(page, text);
    ASSERT_NE(w, nullptr) << "not printed";
    if (before) {
      EXPECT_NEAR(w->left, before->left, 0.5);
      EXPECT_GT(w->top, before->bottom - 0.5) << "not below " << before->text;
      // 10-point text: a line is 11 to 13 points high.
      EXPECT_GT(w->top - before->top, 10.0);
      EXPECT_LT(w->top - before->top, 14.0) << "an empty line between " << before->text << " and " << text;
      if (step > 0) { EXPECT_NEAR(w->top - before->top, step, 0.25); }
      step = w->top - before->top;
    }
    before = w;
  }
}

// A CSV value in quotes that holds line breaks prints as lines, whatever
// the breaks are (CR LF, LF alone, CR alone); the record after it prints
// on its own page.
TEST_F(MergeTextJourney, QuotedCsvValueOfSeveralLinesPrintsItsLines) {
  const std::string csv = dir_ + "/notes.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv,
                                "Note\r\n"
                                "\"Line1a\r\nLine1b\r\nLine1c\"\r\n"
                                "\"Line2a\nLine2b\"\r\n"
                                "\"Line3a\rLine3b\"\r\n"
                                "Single\r\n"));
  const std::string pdf = dir_ + "/notes.pdf";
  std::string errors;
  ASSERT_EQ(PrintMerge(csv, pdf, &errors), 0) << errors;
  const auto pages = PageWords(pdf, dir_);
  ASSERT_EQ(pages.size(), 4u) << kvtest::ReadFile(dir_ + "/bbox.err");
  ExpectLines(pages[0], {"Line1a", "Line1b", "Line1c"});
  ExpectLines(pages[1], {"Line2a", "Line2b"});
  ExpectLines(pages[2], {"Line3a", "Line3b"});
  EXPECT_NE(Find(pages[3], "Single"), nullptr);
  EXPECT_EQ(Find(pages[3], "Line3b"), nullptr);
}

// A record far longer than a record may be is refused, the user told
// which: its label prints without its values, the records around it print.
TEST_F(MergeTextJourney, ARecordTooLongToReadIsLeftOutAndTheOthersPrint) {
  const std::string csv = dir_ + "/long.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "Note,N\r\nBefore,1\r\n" + std::string(2 << 20, 'x') + ",2\r\nAfter,3\r\n"));
  const std::string pdf = dir_ + "/long.pdf";
  std::string errors;
  ASSERT_EQ(PrintMerge(csv, pdf, &errors), 0) << errors;
  EXPECT_NE(errors.find("record 3 of the merge source"), std::string::npos) << errors;
  EXPECT_NE(errors.find("is refused"), std::string::npos) << errors;
  const auto pages = PageWords(pdf, dir_);
  ASSERT_EQ(pages.size(), 3u) << kvtest::ReadFile(dir_ + "/bbox.err");
  EXPECT_NE(Find(pages[0], "Before"), nullptr);
  for (const Word& w : pages[1]) EXPECT_EQ(w.text.find("xxxx"), std::string::npos) << w.text.substr(0, 40);
  EXPECT_NE(Find(pages[2], "After"), nullptr);
}

// Wherever the long record stands, the user is told which one it is (by
// its place in the file, its first line counted) and the records around it
// print on their own labels; its own label keeps its place, without
// values, so that the records after it keep their numbers.
TEST_F(MergeTextJourney, ARecordTooLongForTheDriverKeepsItsPlaceWhereverItStands) {
  const std::string big(2u << 20, 'x');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> printed;  // each page's word, "" for the refused record's page
    const char* named;                 // the record the user is told of
  } cases[] = {
      {"between two records", "Note,Side\nFirst,a\n" + big + ",b\nLast,c\n", {"First", "", "Last"}, "record 3 "},
      {"the last record", "Note,Side\nFirst,a\nLast,b\n" + big + ",c\n", {"First", "Last", ""}, "record 4 "},
      {"the first record, quoted", "Note,Side\n\"" + big + "\",a\nFirst,b\nLast,c\n", {"", "First", "Last"},
       "record 2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string csv = dir_ + "/long.csv", pdf = dir_ + "/long.pdf";
    ASSERT_TRUE(kvtest::WriteFile(csv, c.text));
    std::remove(pdf.c_str());
    std::string errors;
    EXPECT_EQ(PrintMerge(csv, pdf, &errors), 0) << errors;
    EXPECT_NE(errors.find(c.named), std::string::npos) << errors;
    const auto pages = PageWords(pdf, dir_);
    ASSERT_EQ(pages.size(), c.printed.size()) << errors;
    for (size_t i = 0; i < pages.size(); ++i) {
      for (const Word& w : pages[i]) EXPECT_EQ(w.text.find("xxxx"), std::string::npos) << w.text.substr(0, 40);
      if (!c.printed[i].empty()) EXPECT_NE(Find(pages[i], c.printed[i]), nullptr) << c.printed[i];
    }
  }
}

// A dBASE memo written by another program with CR LF between its lines
// prints as lines on every record's page. A table has no record of field
// names: told that its first record holds them, every record still prints.
TEST_F(MergeTextJourney, DbaseMemoOfSeveralLinesPrintsItsLines) {
  const std::string script = dir_ + "/memo.py";
  ASSERT_TRUE(kvtest::WriteFile(script,
                                "import sys, warnings\n"
                                "warnings.simplefilter('ignore')\n"
                                "import dbf\n"
                                "t = dbf.Table(sys.argv[1], 'notes M; name C(10)', dbf_type='db3', codepage='cp1252')\n"
                                "t.open(dbf.READ_WRITE)\n"
                                "t.append(('Line1a\\r\\nLine1b', 'one'))\n"
                                "t.append(('Line2a\\r\\nLine2b\\r\\nLine2c', 'two'))\n"
                                // Line ends of CR alone, as older Mac exports write them.
                                "t.append(('Line3a\\rLine3b', 'three'))\n"
                                "t.close()\n"));
  const std::string table = dir_ + "/memo.dbf";
  const std::string make = "/usr/bin/python3 " + script + " " + table + " > " + dir_ + "/python.log 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << kvtest::ReadFile(dir_ + "/python.log");
  for (const bool names : {false, true}) {
    SCOPED_TRACE(names ? "FileHasFieldNames YES" : "no field names");
    const std::string pdf = dir_ + "/memo.pdf";
    std::string errors;
    ASSERT_EQ(PrintMerge(table, pdf, &errors, names), 0) << errors;
    const auto pages = PageWords(pdf, dir_);
    ASSERT_EQ(pages.size(), 3u) << kvtest::ReadFile(dir_ + "/bbox.err");
    ExpectLines(pages[0], {"Line1a", "Line1b"});
    ExpectLines(pages[1], {"Line2a", "Line2b", "Line2c"});
    ExpectLines(pages[2], {"Line3a", "Line3b"});
  }
}

// The characters of a text file reach the page: without a byte-order mark
// the file is in the character set of the user's locale (under UTF-8, a
// file that is not UTF-8 is read as Windows-1252), with one the mark
// decides. The locales name sets only (the system need not have them).
TEST_F(MergeTextJourney, TextFilesPrintTheirCharactersByLocaleOrMark) {
  const std::string utf8 = "Name\r\n\xC3\x86r\xC3\xB8sk\xC3\xB8""bing\r\nM\xC3\xBCller \xE2\x82\xAC""5\r\n";
  const std::string latin9 = "Name\r\n\xC6r\xF8sk\xF8""bing\r\nM\xFCller \xA4""5\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* locale;
  } cases[] = {
      {"UTF-8 under a UTF-8 locale", utf8, "C.UTF-8"},
      {"UTF-8 with its mark under a UTF-8 locale", "\xEF\xBB\xBF" + utf8, "C.UTF-8"},
      {"UTF-8 with its mark under a Latin-9 locale", "\xEF\xBB\xBF" + utf8, "xx_YY.ISO-8859-15"},
      {"Latin-9 under a Latin-9 locale", latin9, "xx_YY.ISO-8859-15"},
      // A mistyped set: the C library runs in its C locale, read as UTF-8.
      {"UTF-8 under a locale of an unknown set", utf8, "en_US.UFT-8"},
      // A file that is not UTF-8 under a UTF-8 locale: a Windows export.
      {"Windows-1252 under a UTF-8 locale", "Name\r\n\xC6r\xF8sk\xF8""bing\r\nM\xFCller \x80""5\r\n", "C.UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string csv = dir_ + "/names.csv", pdf = dir_ + "/names.pdf";
    ASSERT_TRUE(kvtest::WriteFile(csv, c.bytes));
    std::filesystem::remove(pdf);
    std::string errors;
    ASSERT_EQ(PrintMerge(csv, pdf, &errors, true, c.locale), 0) << errors;
    const auto pages = PageWords(pdf, dir_);
    ASSERT_EQ(pages.size(), 2u) << kvtest::ReadFile(dir_ + "/bbox.err");
    EXPECT_NE(Find(pages[0], "\xC3\x86r\xC3\xB8sk\xC3\xB8""bing"), nullptr);
    EXPECT_NE(Find(pages[1], "M\xC3\xBCller"), nullptr);
    EXPECT_NE(Find(pages[1], "\xE2\x82\xAC""5"), nullptr);
  }
}


// The same values from a project the designer has saved (opened, laid out
// with its fields' names and saved by kvedit, as a user's project is): the
// lines the stored layout holds for the field do not cut the value, whether
// it breaks by itself or wraps at the frame's width.
TEST_F(MergeTextJourney, ValuesOfSeveralLinesPrintFromAProjectTheDesignerSaved) {
  const std::string saved = dir_ + "/saved.kvd", script = dir_ + "/none.txt";
  ASSERT_TRUE(kvtest::WriteFile(script, ""));
  const std::string edit = "'" + kBin + "/kvedit' '" + project_ + "' '" + script + "' '" + saved + "' >'" + dir_ +
                           "/kvedit.log' 2>&1";
  ASSERT_EQ(std::system(edit.c_str()), 0) << kvtest::ReadFile(dir_ + "/kvedit.log");
  project_ = saved;
  const std::string csv = dir_ + "/notes.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv,
                                "Note\r\n"
                                "\"Line1a\r\nLine1b\r\nLine1c\"\r\n"
                                "Wrap1 Wrap2 Wrap3 Wrap4 Wrap5 Wrap6 Wrap7 Wrap8 Wrap9 Wrap10 Wrap11 Wrap12\r\n"));
  const std::string pdf = dir_ + "/notes.pdf";
  std::string errors;
  ASSERT_EQ(PrintMerge(csv, pdf, &errors), 0) << errors;
  const auto pages = PageWords(pdf, dir_);
  ASSERT_EQ(pages.size(), 2u) << kvtest::ReadFile(dir_ + "/bbox.err");
  ExpectLines(pages[0], {"Line1a", "Line1b", "Line1c"});
  EXPECT_NE(Find(pages[1], "Wrap1"), nullptr);
  EXPECT_NE(Find(pages[1], "Wrap12"), nullptr) << "the value's wrapped lines are cut";
}

}  // namespace
