// Serial numbers on printed labels, as a user prints them from a control
// file: the sample project with a serial-number counter field on its first
// disc designs, five copies of each printed to a PDF file. Each label takes the
// counter's value at its place in the run, read back with poppler's
// pdftotext; the expected numbers follow from the counter's start, step and
// "#####" pattern, not from our own writer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
// g++ 12 warns of a maybe-uninitialized member deep inside std::regex's
// compiler (a known false report of that version).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "labelframe.h"
#include "canvas/objtypes.h"
#include "data/counters.h"
#include "data/fields.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printer_tools.h"
#include "printing/printing.h"
#include "serialproject.h"
#include "stocks/layoutgeom.h"
#include "store/frameattrs.h"
#include "windows/tests/sampleproject.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

using serialproject::MakeSerialProject;
using serialproject::SerialsIn;

// Where poppler finds each serial number on each page of a PDF: page (from
// 1), the number, and its box in points.
struct SerialBox {
  int page;
  std::string number;
  double xMin, yMin, xMax, yMax;
};
std::vector<SerialBox> SerialBoxes(const std::string& pdf, const std::string& dir) {
  const std::string html = dir + "/boxes.html";
  if (std::system(("pdftotext -bbox '" + pdf + "' '" + html + "' 2>/dev/null").c_str()) != 0) return {};
  const std::string all = kvtest::ReadFile(html);
  std::vector<SerialBox> boxes;
  int page = 0;
  const std::regex token(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([0-9]{5})</word>)re");
  for (std::sregex_iterator it(all.begin(), all.end(), token), end; it != end; ++it) {
    if ((*it)[0].str() == "<page ") {
      ++page;
      continue;
    }
    boxes.push_back({page, (*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                     std::stod((*it)[3].str()), std::stod((*it)[4].str())});
  }
  return boxes;
}

// How far rendering `a` is from rendering `b` over a number's last digit
// (the one that tells the labels of one place apart): the summed
// difference with `b` moved by the few pixels that best line the two up
// (an image placed on the page and the page's own text need not fall on
// the same pixel).
int64_t LastDigitDifference(const kvtest::printer::Gray& a, const kvtest::printer::Gray& b, const SerialBox& box,
                            int dpi) {
  const double digit = (box.xMax - box.xMin) / 5;
  const int x0 = static_cast<int>((box.xMax - digit) * dpi / 72) - 1, x1 = static_cast<int>(box.xMax * dpi / 72) + 1;
  const int y0 = static_cast<int>(box.yMin * dpi / 72) - 1, y1 = static_cast<int>(box.yMax * dpi / 72) + 1;
  int64_t best = -1;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      int64_t sum = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const int p = a.At(x, y), q = b.At(x + dx, y + dy);
          sum += p < 0 || q < 0 ? 255 : std::abs(p - q);
        }
      if (best < 0 || sum < best) best = sum;
    }
  return best;
}

// The program's settings file, as kvl reads it at start.
std::string SettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dir = std::string(config ? config : "") + "/korvaline";
  std::filesystem::create_directories(dir);
  return dir + "/BCPlumerix.cfg";
}

// Prints five copies of every design of the serial-numbered sample from a
// control file, with the main settings section holding `keys`; the serial
// numbers the PDF shows, in reading order, and the expected ones.
void PrintSerials(const std::string& name, const std::string& keys, std::vector<std::string>* serials,
                  std::vector<std::string>* expected) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir(name);
  const std::string project = dir + "/serials.kvd", pdf = dir + "/serials.pdf";
  // Every design of the block carries the field: the counter steps with
  // each label of the block, whichever design it prints.
  const int32_t designs = MakeSerialProject(project);
  ASSERT_GT(designs, 0);
  if (!keys.empty()) {
    ASSERT_TRUE(kvtest::WriteFile(SettingsFile(), "[BCPlumerix]\n" + keys));
  }
  const std::string control = dir + "/control.xml";
  ASSERT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                             project + "</Filename><Print><ToFile>" + pdf +
                                             "</ToFile><HidePrintingDialog/><Copies>5</Copies></Print>"
                                             "</Korvaline-Control>\n"));
  const std::string err = dir + "/kvl.err";
  const int status =
      std::system(("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'").c_str());
  if (!keys.empty()) std::filesystem::remove(SettingsFile());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(err);
  // Five copies of every design, one label after the other: 00001, 00002,
  // ... (two designs in the sample: ten labels).
  for (int32_t n = 1; n <= designs * 5; ++n) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", n);
    expected->push_back(text);
  }
  *serials = SerialsIn(pdf, dir);
}

TEST(CounterPrintJourney, EachLabelShowsTheNextSerialNumber) {
  std::vector<std::string> serials, expected;
  PrintSerials("counterprint", "", &serials, &expected);
  EXPECT_EQ(serials, expected);
}

// Hiding the ticket numbers is a display option: the screen shows "#####",
// the printed labels their digits.
TEST(CounterPrintJourney, HiddenTicketNumbersStillPrintTheirDigits) {
  std::vector<std::string> serials, expected;
  PrintSerials("countermask", "ShowSeqFieldMask=1\n", &serials, &expected);
  EXPECT_EQ(serials, expected);
}

// A PDF export of serial-numbered labels (each label drawn for itself, its
// pixels placed as they are) shows on every label the number the printed
// label shows there. The numbers' places come from poppler's reading of
// the printed PDF; each exported label, rendered by poppler, must look
// most like the printed label of its own number, not like the label of
// another number at the same place on another sheet.
TEST(CounterPrintJourney, ExportedLabelsShowTheNumbersThePrintShows) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("counterexport");
  const std::string project = dir + "/serials.kvd", printed = dir + "/printed.pdf", exported = dir + "/exported.pdf";
  const int32_t designs = MakeSerialProject(project);
  ASSERT_GT(designs, 0);
  const std::string control = dir + "/control.xml";
  ASSERT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                             project + "</Filename><Print><ToFile>" + printed +
                                             "</ToFile><HidePrintingDialog/><Copies>2</Copies></Print>"
                                             "</Korvaline-Control>\n"));
  const std::string err = dir + "/kvl.err";
  const int status =
      std::system(("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(err);
  // Exported and compared at 300 dpi: a digit of the 1/6-inch text is then
  // some 30 pixels high, far more ink than the edge pixels two renderings
  // disagree on.
  constexpr int kDpi = 300;
  {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(project).c_str());
    ASSERT_NE(v, nullptr);
    const int32_t ok = prnExportPdf(v, kvos::ToUtf16(exported).c_str(), kDpi, 2);
    winFreeLoadedDocument(v);
    ASSERT_EQ(ok, 1);
  }
  const std::vector<SerialBox> boxes = SerialBoxes(printed, dir);
  ASSERT_EQ(boxes.size(), static_cast<size_t>(designs * 2));
  std::vector<kvtest::printer::Gray> print, pages;
  for (const SerialBox& b : boxes) {
    if (static_cast<int>(print.size()) >= b.page) continue;
    print.push_back(kvtest::printer::RenderPdfGray(printed, b.page, kDpi));
    pages.push_back(kvtest::printer::RenderPdfGray(exported, b.page, kDpi));
    ASSERT_GT(pages.back().width, 0) << "exported page " << b.page;
  }
  for (const SerialBox& own : boxes) {
    SCOPED_TRACE(own.number);
    const auto& page = pages[static_cast<size_t>(own.page - 1)];
    const int64_t same = LastDigitDifference(page, print[static_cast<size_t>(own.page - 1)], own, kDpi);
    int compared = 0;
    for (const SerialBox& other : boxes) {
      // Another number at the same place of its sheet.
      if (other.number == own.number || std::abs(other.xMin - own.xMin) > 1 || std::abs(other.yMin - own.yMin) > 1)
        continue;
      ++compared;
      const int64_t wrong = LastDigitDifference(page, print[static_cast<size_t>(other.page - 1)], own, kDpi);
      EXPECT_LT(same * 2, wrong) << "looks like " << other.number << " (" << same << " against " << wrong << ")";
    }
    EXPECT_GT(compared, 0);
  }
}

// A print of a document whose labels number themselves advances its
// counters, so the document has changed: it is marked modified and asks
// to be saved, and a second print in the same session goes on from the
// number the first one stopped at. A document without such fields stays
// unmodified by printing.
TEST(CounterPrintJourney, PrintingAdvancesTheCountersAndMarksTheDocumentModified) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("countermodified");
  const std::string project = dir + "/serials.kvd";
  const int32_t designs = MakeSerialProject(project);
  ASSERT_GT(designs, 0);
  const struct {
    std::string document;
    int32_t modified;
  } cases[] = {{project, 1}, {std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(c.document).c_str());
    ASSERT_NE(v, nullptr);
    v->document->modified = 0;
    std::vector<std::string> printed;
    for (const char* name : {"/first.pdf", "/second.pdf"}) {
      const std::string pdf = dir + name;
      PRINTREQSTR r{};
      r.copies = 1;
      r.hideProgressDialog = 1;
      kvos::ToUtf16(pdf).copy(r.printToFile, 260);
      ASSERT_EQ(prnPrintDocument(nullptr, v->document, v, -1, 0, &r, nullptr, nullptr), 1);
      EXPECT_EQ(v->document->modified != 0, c.modified != 0) << name;
      for (const std::string& n : SerialsIn(pdf, dir)) printed.push_back(n);
    }
    winFreeLoadedDocument(v);
    if (!c.modified) continue;
    std::vector<std::string> expected;
    for (int32_t n = 1; n <= designs * 2; ++n) {
      char text[16];
      std::snprintf(text, sizeof text, "%05d", n);
      expected.push_back(text);
    }
    EXPECT_EQ(printed, expected);
  }
}

}  // namespace
