// The CUPS family against a real IPP printer (ippeveprinter on loopback,
// started for each test by tools/ipp_printer.sh): what the printer says
// about its media, margins and bins, a two-page job streamed as PDF with
// its copies, a cancelled job, and the printer's settings dialog over the
// options the printer offers, whose choice reaches its jobs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devmode_bytes.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "ipp_printer.h"

namespace {

using kvtest::printer::IppPrinter;
using kvtest::printer::Opts;

class Ipp : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(printer_.Ok()) << printer_.StartLog(); }
  IppPrinter printer_;
};

void DrawPageMark(HDC dc, int page) {
  HBRUSH black = gxCreateSolidBrush(0);
  RECT r{1200, 1200 + page * 1200, 2400, 2400 + page * 1200};
  gxFillRect(dc, &r, black);
  gxDeleteBrush(black);
}

TEST_F(Ipp, MediaMarginsAndBinsComeFromThePrinter) {
  const std::u16string name = printer_.Name16();
  std::vector<std::u16string> names;
  gxEnumPrintersSetup(FALSE, [](const char16_t* n, const char16_t*, LPARAM user) -> int32_t {
    reinterpret_cast<std::vector<std::u16string>*>(user)->push_back(n);
    return 0;
  }, reinterpret_cast<LPARAM>(&names));
  EXPECT_EQ(names, (std::vector<std::u16string>{name, GX_PDF_PRINTER, GX_PNG_PRINTER}));
  EXPECT_TRUE(gxPrinterExists(name.c_str()));

  // ippeveprinter's defaults: US letter with quarter-inch margins, 600
  // dpi, 1 to 999 copies, four media sources.
  GXPRINTERMEDIA m{};
  ASSERT_TRUE(gxGetPrinterMedia(name.c_str(), &m));
  EXPECT_EQ(m.width, 21590);
  EXPECT_EQ(m.length, 27940);
  EXPECT_EQ(m.left, 635);
  EXPECT_EQ(m.top, 635);
  EXPECT_EQ(m.right, 635);
  EXPECT_EQ(m.bottom, 635);
  EXPECT_EQ(m.dpi, 600);
  EXPECT_EQ(m.copiesMin, 1);
  EXPECT_EQ(m.copiesMax, 999);
  EXPECT_EQ(std::u16string(m.media), u"na_letter_8.5x11in");
  EXPECT_GT(gxGetPrinterPaperCount(name.c_str()), 0);

  EXPECT_EQ(gxGetPaperBinInfo(name.c_str(), 0, 0, nullptr), 4);
  char16_t* bins = nullptr;
  ASSERT_EQ(gxGetPaperBinInfo(name.c_str(), 1, 0, &bins), 4);
  std::vector<std::u16string> binNames;
  for (int i = 0; i < 4; ++i) binNames.push_back(bins + i * GX_BIN_NAME_UNITS);
  gxFreePrinterTable(bins);
  EXPECT_EQ(binNames, (std::vector<std::u16string>{u"auto", u"main", u"manual", u"by-pass-tray"}));
  EXPECT_EQ(gxGetPaperBinInfo(name.c_str(), 2, 4, nullptr), 1);
  EXPECT_EQ(gxGetPaperBinInfo(name.c_str(), 2, 5, nullptr), 0);
  EXPECT_EQ(gxGetPaperBinInfo(name.c_str(), 2, 0, nullptr), 0);

  // The measuring context covers the printable area at 1200 units per
  // inch; the margins come back in its units (a quarter inch is 300), the
  // sides trading places for a landscape page.
  HDC ic = gxCreateIC(name.c_str());
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_HORZRES), 9600);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_VERTRES), 12600);
  RECT r{};
  SIZE page{10200, 13200};
  ASSERT_TRUE(gxPrinterOffsetsEx(ic, TRUE, &page, &r));
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 300);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 300);
  gxDeleteDC(ic);
}

TEST_F(Ipp, ATwoPageJobArrivesAsOnePdfWithItsCopies) {
  tagPRINTOPTS o = Opts("", 2, 10200, 13200);
  o.paperBin = 2;  // "main"
  HDC dc = gxOpenPrinter(printer_.Name16().c_str(), &o, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(o.copies, 1);  // the printer makes the copies
  const int32_t job = gxPrinterJobId(dc);
  EXPECT_GT(job, 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(gxStartPage(dc));
    DrawPageMark(dc, page);
    ASSERT_TRUE(gxPrintPage(dc));
  }
  ASSERT_TRUE(gxClosePrinter(dc));
  EXPECT_EQ(printer_.WaitForJobEnd(job), 9);
  const std::string attributes = printer_.JobAttributes(job);
  EXPECT_NE(attributes.find("copies (integer) = 2"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("job-name (nameWithoutLanguage) = Test job"), std::string::npos) << attributes;
  const std::vector<std::string> files = printer_.JobFiles(job);
  ASSERT_EQ(files.size(), 1u);
  const std::string info = kvtest::printer::PdfInfo(files[0]);
  EXPECT_EQ(kvtest::printer::PdfField(info, "Pages"), "2") << info;
  EXPECT_EQ(kvtest::printer::PdfField(info, "Page size"), "612 x 792 pts (letter)") << info;
  EXPECT_EQ(kvtest::printer::Run("qpdf --check '" + files[0] + "' >/dev/null 2>&1"), 0);
  // Page two's mark is an inch lower than page one's.
  const auto second = kvtest::printer::RenderPdfGray(files[0], 2, 72);
  EXPECT_EQ(second.At(100, 100), 255);
  EXPECT_EQ(second.At(100, 170), 0);
}

TEST_F(Ipp, AnAbortedJobIsCancelledOnThePrinter) {
  tagPRINTOPTS o = Opts("", 1, 10200, 13200);
  HDC dc = gxOpenPrinter(printer_.Name16().c_str(), &o, nullptr);
  ASSERT_NE(dc, nullptr);
  const int32_t job = gxPrinterJobId(dc);
  ASSERT_TRUE(gxStartPage(dc));
  DrawPageMark(dc, 0);
  ASSERT_TRUE(gxPrintPage(dc));
  ASSERT_TRUE(gxStartPage(dc));
  EXPECT_TRUE(gxAbortPrinter(dc));
  EXPECT_EQ(printer_.WaitForJobEnd(job), 7) << printer_.JobAttributes(job);
}

TEST_F(Ipp, CopiesOutsideThePrintersRangeOpenNoJob) {
  for (int16_t copies : {int16_t(0), int16_t(1000), int16_t(-1)}) {
    tagPRINTOPTS o = Opts("", copies, 10200, 13200);
    EXPECT_EQ(gxOpenPrinter(printer_.Name16().c_str(), &o, nullptr), nullptr) << copies;
  }
  // Print to file with a CUPS printer writes the PDF there and sends nothing.
  const std::string dir = kvtest::NewTempDir("tofile");
  tagPRINTOPTS o = Opts(dir + "/job.pdf", 1, 10200, 13200);
  o.printToFile = 1;
  HDC dc = gxOpenPrinter(printer_.Name16().c_str(), &o, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gxPrinterJobId(dc), 0);
  ASSERT_TRUE(gxStartPage(dc));
  ASSERT_TRUE(gxPrintPage(dc));
  ASSERT_TRUE(gxClosePrinter(dc));
  EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(dir + "/job.pdf"), "Pages"), "1");
  EXPECT_TRUE(kvtest::printer::FileNames(printer_.Spool()).empty());
}

std::vector<uint8_t> DevMode(const std::u16string& printer) {
  std::vector<uint8_t> bytes(static_cast<size_t>(gxGetPrinterDevMode(printer.c_str(), nullptr, 0)));
  if (!bytes.empty()) EXPECT_EQ(gxGetPrinterDevMode(printer.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())),
                                static_cast<int32_t>(bytes.size()));
  return bytes;
}

// The settings dialog offers what the printer supports (ippeveprinter: five
// media, three sides, three qualities, 1 to 999 copies), answered by script
// as a user would; the record it leaves is compared with one written by
// hand, and the job that follows carries the choice.
TEST_F(Ipp, TheSettingsDialogsChoiceReachesTheJob) {
  using kvtest::devmode::Record;
  using kvtest::devmode::Untouched;
  const std::u16string name = printer_.Name16();
  gxScriptClear();
  ASSERT_EQ(DevMode(name), Untouched());

  const std::vector<uint8_t> a4Duplex =
      Record(0x100 | 0x400 | 0x1000 | 0x10000, 2, -4, 2, "iso_a4_210x297mm",
             {"media=iso_a4_210x297mm", "sides=two-sided-long-edge", "print-quality=5"});
  const struct {
    const char* name;
    const char* script;  // null: unscripted, the dialog keeps what is in effect
    int32_t result;
    std::vector<uint8_t> after;
  } steps[] = {
      {"unscripted: nothing changes", nullptr, 0, Untouched()},
      {"cancelled", "dialog 60100: pick 0 2; pick 1 1; cancel", 0, Untouched()},
      {"A4 on both sides in high quality, two copies", "dialog 60100: pick 0 2; pick 1 1; pick 2 2; set 3 2; ok",
       1, a4Duplex},
      {"unscripted keeps the choice", nullptr, 0, a4Duplex},
      {"confirmed as it stands", "dialog 60100: ok", 0, a4Duplex},
      // A value the printer does not offer drops the whole answer.
      {"a sixth media", "dialog 60100: pick 0 5; pick 2 0; ok", 0, a4Duplex},
      {"a negative side", "dialog 60100: pick 1 -2; ok", 0, a4Duplex},
      {"copies past the printer's", "dialog 60100: set 3 1000; ok", 0, a4Duplex},
      {"no copies", "dialog 60100: set 3 0; ok", 0, a4Duplex},
      {"draft on legal paper", "dialog 60100: pick 0 1; pick 1 0; pick 2 0; set 3 1; ok", 1,
       Record(0x100 | 0x400 | 0x10000, 1, -1, 0, "na_legal_8.5x14in", {"media=na_legal_8.5x14in", "print-quality=3"})},
      // The printer's defaults again: nothing is left to choose.
      {"back to the defaults", "dialog 60100: pick 0 0; pick 2 1; ok", 1, Untouched()},
      {"A4 again", "dialog 60100: pick 0 2; pick 1 1; pick 2 2; set 3 2; ok", 1, a4Duplex},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.script) ASSERT_TRUE(gxScriptAdd(step.script));
    EXPECT_EQ(gxDoPrinterSetup(HWND(), name.c_str()), step.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(DevMode(name), step.after);
  }

  // The printer's facts follow the chosen media: A4 with its own margins.
  GXPRINTERMEDIA m{};
  ASSERT_TRUE(gxGetPrinterMedia(name.c_str(), &m));
  EXPECT_EQ(m.width, 21000);
  EXPECT_EQ(m.length, 29700);
  EXPECT_EQ(m.left, 340);
  EXPECT_EQ(std::u16string(m.media), u"iso_a4_210x297mm");

  // Each of the job's three copies is made twice, on A4, both sides, high.
  tagPRINTOPTS o = Opts("", 3, 9921, 14031);
  HDC dc = gxOpenPrinter(name.c_str(), &o, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(o.copies, 1);
  const int32_t job = gxPrinterJobId(dc);
  ASSERT_TRUE(gxStartPage(dc));
  DrawPageMark(dc, 0);
  ASSERT_TRUE(gxPrintPage(dc));
  ASSERT_TRUE(gxClosePrinter(dc));
  EXPECT_EQ(printer_.WaitForJobEnd(job), 9);
  const std::string attributes = printer_.JobAttributes(job);
  for (const char* expected : {"copies (integer) = 6", "media (keyword) = iso_a4_210x297mm",
                               "sides (keyword) = two-sided-long-edge", "print-quality (enum) = high"})
    EXPECT_NE(attributes.find(expected), std::string::npos) << expected << "\n" << attributes;

  // More copies than the printer makes once multiplied: no job.
  tagPRINTOPTS many = Opts("", 500, 9921, 14031);
  EXPECT_EQ(gxOpenPrinter(name.c_str(), &many, nullptr), nullptr);

  // A record set from outside is the printer's settings too.
  const std::vector<uint8_t> legal = Record(0x100, 1, 0, 0, "", {"media=na_legal_8.5x14in"});
  ASSERT_TRUE(gxSetPrinterDevMode(name.c_str(), legal.data(), static_cast<int32_t>(legal.size())));
  ASSERT_TRUE(gxGetPrinterMedia(name.c_str(), &m));
  EXPECT_EQ(m.length, 35560);
  const std::vector<uint8_t> none = Untouched();
  ASSERT_TRUE(gxSetPrinterDevMode(name.c_str(), none.data(), static_cast<int32_t>(none.size())));
  EXPECT_EQ(gxScriptUnscripted(), 2);
  gxScriptClear();
}

}  // namespace
