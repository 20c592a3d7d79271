// Printing one label per record of a merge file, as a user does it from a
// control file: the sample project with a text frame of two merge fields
// on its first disc design, a CSV file of three people, and Print\Merge
// naming that file. The designer prints to a PDF file, and poppler's
// pdftotext reads back which record each page shows; the values come from
// the CSV the test wrote, never from our own writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "printer_tools.h"
#include "store/frameattrs.h"
#include "windows/tests/sampleproject.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

// Inside the sample's first disc label, below its centre hole.
constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 300;

// A text frame on the first disc design holding `body` after a change to a
// new 10-point black format.
bool AddFrame(DOCUMENTSTR* d, const std::u16string& body) {
  if (d->charFormats.count < 1) return false;
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* format = sampleproject::AppendEntry(d, d->charFormats);
  if (!format) return false;
  *format = base;
  format->size = 200;
  for (int32_t i = 0; i < d->colours.count; ++i) {
    if (objGetColorValue(d, i, 1) == 0) {
      format->color = static_cast<uint8_t>(i);
      break;
    }
  }
  const char16_t start[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
  return AddLabelTextFrame(d, std::u16string(start, 5) + body, kX, kY, kW, kH);
}

// "<Name> <City>" as two merge fields.
bool AddMergeFrame(DOCUMENTSTR* d) { return AddFrame(d, MergeFieldElement(0) + u" " + MergeFieldElement(1)); }

// Saves the sample with a frame holding `body` as `path`.
bool SaveSampleWithFrame(const std::string& path, const std::u16string& body, bool merge) {
  const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  const bool added = merge ? AddMergeFrame(d) : AddFrame(d, body);
  const int32_t saved = added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) : 0;
  winFreeLoadedDocument(v);
  return saved == 1;
}

// One word of a PDF page as poppler's pdftotext -bbox places it (points).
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

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text of each page of a PDF, as pdftotext reads it.
std::vector<std::string> PageTexts(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pages.txt";
  const std::string command = "pdftotext -layout '" + pdf + "' '" + out + "' 2>'" + dir + "/pdftotext.err'";
  if (std::system(command.c_str()) != 0) return {};
  std::vector<std::string> pages;
  std::string all = kvtest::ReadFile(out), page;
  for (char c : all) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  if (!page.empty()) pages.push_back(page);
  return pages;
}

class MergePrintJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("mergeprint");
    project_ = dir_ + "/merge.kvd";
    csv_ = dir_ + "/people.csv";
    // Three people after a line of field names; the city of the second
    // is quoted, with a comma inside.
    ASSERT_TRUE(kvtest::WriteFile(csv_, "Name,City\r\nAlvarez,Quito\r\nBergstrom,\"Malmo, Skane\"\r\nChakraborty,Pune\r\n"));
    ASSERT_TRUE(SaveSampleWithFrame(project_, u"", true));
  }

  // Runs the designer on a control file printing the project to `pdf`
  // with the given Merge element content; its exit code, with standard
  // error in *errors.
  int PrintMerge(const std::string& pdf, const std::string& merge, std::string* errors, const std::string& print = "") {
    const std::string control = dir_ + "/control.xml";
    kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project_ +
                                   "</Filename><Print><ToFile>" + pdf + "</ToFile><HidePrintingDialog/>" + print + "<Merge><File>" +
                                   csv_ + "</File><FileHasFieldNames>YES</FileHasFieldNames><Type>CSV</Type>" + merge +
                                   "</Merge></Print></Korvaline-Control>\n");
    const std::string err = dir_ + "/kvl.err";
    const std::string command = "timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'";
    const int status = std::system(command.c_str());
    *errors = kvtest::ReadFile(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_, project_, csv_;
};

// Each printed record: its name and its city on one page; the pages follow
// the records' order.
TEST_F(MergePrintJourney, EachRecordPrintsOnItsOwnLabelsInOrder) {
  struct Case {
    const char* name;
    std::string merge, print;
    std::vector<std::pair<std::string, std::string>> printed;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"every record", "", "", {{"Alvarez", "Quito"}, {"Bergstrom", "Malmo, Skane"}, {"Chakraborty", "Pune"}}, {}},
      // Two sets: after the last record the records come round again.
      {"two copies of every record",
       "",
       "<Copies>2</Copies>",
       {{"Alvarez", "Quito"},
        {"Bergstrom", "Malmo, Skane"},
        {"Chakraborty", "Pune"},
        {"Alvarez", "Quito"},
        {"Bergstrom", "Malmo, Skane"},
        {"Chakraborty", "Pune"}},
       {}},
      {"a range ending past the records stops at the last",
       "<Record><Start>2</Start></Record>",
       "",
       {{"Bergstrom", "Malmo, Skane"}, {"Chakraborty", "Pune"}},
       {"Alvarez"}},
      {"one record", "<Record>3</Record>", "", {{"Chakraborty", "Pune"}}, {"Alvarez", "Bergstrom"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = dir_ + "/merged.pdf";
    std::filesystem::remove(pdf);
    std::string errors;
    ASSERT_EQ(PrintMerge(pdf, c.merge, &errors, c.print), 0) << errors;
    const std::vector<std::string> pages = PageTexts(pdf, dir_);
    ASSERT_FALSE(pages.empty()) << kvtest::ReadFile(dir_ + "/pdftotext.err");
    std::string all;
    for (const auto& p : pages) all += p;
    // Neither the field names nor the header record are printed as values.
    EXPECT_FALSE(Has(all, "{Name}") || Has(all, "{City}")) << all;
    EXPECT_FALSE(Has(all, "City")) << all;
    size_t page = 0;
    for (const auto& [name, city] : c.printed) {
      while (page < pages.size() && !Has(pages[page], name)) ++page;
      ASSERT_LT(page, pages.size()) << name << " is on no page after the previous record's\n" << all;
      EXPECT_TRUE(Has(pages[page], city)) << name << "'s page:\n" << pages[page];
      ++page;
    }
    for (const auto& name : c.absent) EXPECT_FALSE(Has(all, name)) << all;
  }
}

// Every label of a merge print is laid out again for its record: each
// page's words, the record's values and the sample's own line of mixed
// bold and large text, stand where kvrender puts them on a project whose
// frame holds that record's values as plain text. A layout that kept
// anything from the label before (a format code rewritten, a measuring
// font left selected) moves words by several points.
TEST_F(MergePrintJourney, EachRecordsTextStandsWhereTheRenderPutsIt) {
  const std::string pdf = dir_ + "/merged.pdf";
  std::string errors;
  ASSERT_EQ(PrintMerge(pdf, "", &errors), 0) << errors;
  const auto printed = PageWords(pdf, dir_);
  const std::u16string records[] = {u"Alvarez Quito", u"Bergstrom Malmo, Skane", u"Chakraborty Pune"};
  ASSERT_EQ(printed.size(), 3u) << kvtest::ReadFile(dir_ + "/bbox.err");
  for (size_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(kvos::ToUtf8(records[r]));
    const std::string plain = dir_ + "/plain.kvd", rendered = dir_ + "/plain.pdf";
    ASSERT_TRUE(SaveSampleWithFrame(plain, records[r], false));
    const std::string command = "'" + kBin + "/kvrender' --print --layout 0 '" + plain + "' '" + rendered + "' 2>'" +
                                dir_ + "/kvrender.err'";
    ASSERT_EQ(std::system(command.c_str()), 0) << kvtest::ReadFile(dir_ + "/kvrender.err");
    const auto expected = PageWords(rendered, dir_);
    ASSERT_EQ(expected.size(), 1u);
    // The words of the sample's line and of the record (at least four).
    ASSERT_GE(expected[0].size(), 4u);
    ASSERT_EQ(printed[r].size(), expected[0].size());
    // Each word of the render has its own word in the print, with the same
    // text and within half a point on every side (far below a glyph's width
    // or a line's height). Matched by place rather than by list order: the
    // glyphs of the disc's circular text are turned one by one, and the
    // order in which the PDF reader lists such words is not stable.
    std::vector<bool> used(printed[r].size(), false);
    for (const Word& want : expected[0]) {
      SCOPED_TRACE(want.text);
      bool found = false;
      for (size_t k = 0; k < printed[r].size() && !found; ++k) {
        const Word& got = printed[r][k];
        if (used[k] || got.text != want.text) continue;
        if (std::abs(got.left - want.left) > 0.5 || std::abs(got.right - want.right) > 0.5 ||
            std::abs(got.top - want.top) > 0.5 || std::abs(got.bottom - want.bottom) > 0.5)
          continue;
        used[k] = true;
        found = true;
      }
      EXPECT_TRUE(found) << want.text << " at " << want.left << ", " << want.top << " is not printed there";
    }
  }
}

// Each disc label's outline is written at most once on its page, however
// many operations draw the label. (cairo's PDF surface writes a clip that
// is not made of rectangles out again, whole, with every operation under
// it: a merge print of many records was then mostly outlines.) Three
// records, three pages of two disc labels: at most six outlines, the only
// curved clips; what lies inside a label's outline is drawn without it,
// and a part alike on every label is clipped once where it is kept.
TEST_F(MergePrintJourney, EachLabelsOutlineIsWrittenOnceNotWithEveryOperation) {
  const std::string pdf = dir_ + "/merged.pdf";
  std::string errors;
  ASSERT_EQ(PrintMerge(pdf, "", &errors), 0) << errors;
  const std::string uncompressed = kvtest::printer::UncompressedPdf(pdf);
  ASSERT_FALSE(uncompressed.empty());
  const kvtest::printer::PdfDrawing drawn = kvtest::printer::ReadPdfDrawing(uncompressed);
  EXPECT_LE(drawn.clipCurves, 6);
  EXPECT_GT(drawn.textMatrices + drawn.textMoves, 6);  // the streams were read
}

// What no record changes (the sample's lettering, its circular text, its
// pictures, its track table, the white mask round each disc) is written
// once however many records print; each record adds only its own values.
// Glyph runs placed (text matrices and moves to a new line), straight
// segments (the mask's outline is a polygon) and filled shapes (the
// table's rules), one record against three: without the stamps three
// records write three times as many, and the records' values fill nothing.
TEST_F(MergePrintJourney, TheLabelsUnchangingPartsAreWrittenOnce) {
  std::string errors;
  const std::string one = dir_ + "/one.pdf", three = dir_ + "/three.pdf";
  ASSERT_EQ(PrintMerge(one, "<Record>1</Record>", &errors), 0) << errors;
  ASSERT_EQ(PrintMerge(three, "", &errors), 0) << errors;
  const auto once = kvtest::printer::ReadPdfDrawing(kvtest::printer::UncompressedPdf(one));
  const auto thrice = kvtest::printer::ReadPdfDrawing(kvtest::printer::UncompressedPdf(three));
  const int runsOnce = once.textMatrices + once.textMoves, runsThrice = thrice.textMatrices + thrice.textMoves;
  ASSERT_GT(runsOnce, 10);
  EXPECT_LT(runsThrice, 2 * runsOnce) << runsOnce;
  ASSERT_GT(once.lineSegments, 100);
  EXPECT_LT(thrice.lineSegments, 2 * once.lineSegments) << once.lineSegments;
  ASSERT_GT(once.filledPaths, 10);
  EXPECT_EQ(thrice.filledPaths, once.filledPaths);
  // The white mask round a disc shares its form with what the label draws
  // over its objects (the centre hole): no form of the file paints the
  // mask alone (its one fill, even-odd, between the label's rectangle and
  // its outline).
  const std::string qdf = kvtest::printer::UncompressedPdf(three);
  int forms = 0, maskAlone = 0;
  for (size_t at = qdf.find("/Subtype /Form"); at != std::string::npos; at = qdf.find("/Subtype /Form", at + 1)) {
    const size_t start = qdf.find("\nstream\n", at), end = qdf.find("endstream", start);
    if (start == std::string::npos || end == std::string::npos) break;
    ++forms;
    std::vector<std::string> fills;
    std::istringstream tokens(qdf.substr(start + 8, end - start - 8));
    for (std::string t; tokens >> t;)
      if (t == "f" || t == "f*" || t == "F" || t == "B" || t == "B*" || t == "b" || t == "b*" || t == "S" ||
          t == "s" || t == "Tj" || t == "TJ" || t == "Do")
        fills.push_back(t);
    if (fills == std::vector<std::string>{"f*"}) ++maskAlone;
  }
  ASSERT_GT(forms, 2);
  EXPECT_EQ(maskAlone, 0) << forms << " forms";
}

// A record range that begins past the records prints nothing, and the run
// says why and ends with exit code 2.
TEST_F(MergePrintJourney, RangePastTheRecordsPrintsNothingAndSaysWhy) {
  const std::string pdf = dir_ + "/never.pdf";
  std::string errors;
  EXPECT_EQ(PrintMerge(pdf, "<Record>4</Record>", &errors), 2);
  EXPECT_TRUE(Has(errors, "print: merge record 4 was asked for, but the merge source has 3 records")) << errors;
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A merge source that is a FIFO with no writer, as a CSV file or as a
// dBASE table, is refused at once: nothing printed, the run says why and
// ends with an error instead of waiting for a writer that never comes.
TEST_F(MergePrintJourney, FifoAsMergeSourceIsRefusedNotWaitedOn) {
  const std::string fifo = dir_ + "/people.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  csv_ = fifo;
  for (const char* type : {"CSV", "DBF"}) {
    SCOPED_TRACE(type);
    const std::string pdf = dir_ + "/never-" + type + ".pdf";
    const std::string control = dir_ + "/control.xml";
    kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                   project_ + "</Filename><Print><ToFile>" + pdf +
                                   "</ToFile><HidePrintingDialog/><Merge><File>" + fifo +
                                   "</File><FileHasFieldNames>YES</FileHasFieldNames><Type>" + type +
                                   "</Type></Merge></Print></Korvaline-Control>\n");
    const std::string err = dir_ + "/kvl.err";
    const int status = std::system(("'" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string errors = kvtest::ReadFile(err);
    EXPECT_TRUE(Has(errors, fifo)) << errors;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

}  // namespace
