// The CUPS family against a real IPP printer (ippeveprinter on loopback,
// started for each test by tools/ipp_printer.sh): what the printer says
// about its media, margins and bins, a two-page job sent as one PDF with
// its copies, and a cancelled job.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "gxwin/print.h"
#include "ipp_fixture.h"
#include "ipp_printer.h"

namespace {

using kvtest::printer::IppPrinter;
using kvtest::printer::DrawPageMark;
using kvtest::printer::Ipp;
using kvtest::printer::Opts;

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
  // Bin 2 of the printer's media sources (auto, main, ...).
  EXPECT_NE(attributes.find("media-source (keyword) = main"), std::string::npos) << attributes;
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
  // The page drawn never reached the printer: a part of a document is none.
  EXPECT_TRUE(printer_.JobFiles(job).empty());
}

// A job stopped before its first page is cancelled on the printer as well
// (not left to end as aborted by a broken upload).
TEST_F(Ipp, AJobStoppedBeforeItsFirstPageIsCancelled) {
  tagPRINTOPTS o = Opts("", 1, 10200, 13200);
  HDC dc = gxOpenPrinter(printer_.Name16().c_str(), &o, nullptr);
  ASSERT_NE(dc, nullptr);
  const int32_t job = gxPrinterJobId(dc);
  ASSERT_GT(job, 0);
  EXPECT_TRUE(gxAbortPrinter(dc));
  EXPECT_EQ(printer_.WaitForJobEnd(job), 7) << printer_.JobAttributes(job);
}

// The test printer takes one job at a time: a second job while the first
// is open is refused as busy, and the library says so (not that the
// printer cannot be opened). Once the first is done, a job opens again.
TEST_F(Ipp, ABusyPrinterSaysItIsBusy) {
  tagPRINTOPTS o = Opts("", 1, 10200, 13200);
  HDC first = gxOpenPrinter(printer_.Name16().c_str(), &o, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(gxStartPage(first));
  DrawPageMark(first, 0);
  ASSERT_TRUE(gxPrintPage(first));
  tagPRINTOPTS again = Opts("", 1, 10200, 13200);
  EXPECT_EQ(gxOpenPrinter(printer_.Name16().c_str(), &again, nullptr), nullptr);
  char16_t why[512] = {0};
  EXPECT_EQ(gxPrinterLastError(why, 512), GX_PRINT_ERR_BUSY);
  const std::u16string text = why;
  EXPECT_NE(text.find(u"busy"), std::u16string::npos) << std::string(text.begin(), text.end());
  const int32_t job = gxPrinterJobId(first);
  ASSERT_TRUE(gxClosePrinter(first));
  EXPECT_EQ(printer_.WaitForJobEnd(job), 9);
  HDC later = gxOpenPrinter(printer_.Name16().c_str(), &again, nullptr);
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(gxAbortPrinter(later));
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

// The test printer must start wherever the test command runs, including a
// build machine or container where no namespace can be made and nothing
// may be mounted (the usual unprivileged container; run as root here, the
// right to mount is taken away from the script; as another user it never
// had it). Here unshare and mount refuse, as such a machine's do, and
// record that they were asked; no avahi-daemon is there either. The
// printer still starts, answers at its URI and is stopped again, and none
// of them was asked.
TEST(IppTestPrinter, StartsWithoutTheRightToMount) {
  const std::string dir = kvtest::NewTempDir("ippnomount");
  const std::string script = kvtest::printer::IppSourceDir() + "/tools/ipp_printer.sh";
  const std::string tools = dir + "/refusing";
  ASSERT_EQ(kvtest::printer::Run("mkdir -p '" + tools + "'"), 0);
  for (const char* tool : {"unshare", "mount", "avahi-daemon"}) {
    const std::string path = tools + "/" + tool;
    ASSERT_TRUE(kvtest::WriteFile(path, "#!/bin/sh\necho " + std::string(tool) + " >> '" + dir +
                                            "/asked'\necho \"" + tool + ": Operation not permitted\" >&2\nexit 1\n"));
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }
  const std::string drop = geteuid() == 0 ? "setpriv --bounding-set -sys_admin --inh-caps -sys_admin " : "";
  const std::string env = "env PATH='" + tools + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") + "' ";
  const int started =
      kvtest::printer::Run(drop + env + "bash '" + script + "' start '" + dir + "' >'" + dir + "/start.log' 2>&1");
  std::string uri = kvtest::ReadFile(dir + "/uri");
  while (!uri.empty() && (uri.back() == '\n' || uri.back() == ' ')) uri.pop_back();
  const int answered =
      uri.empty() ? -1 : kvtest::printer::Run("ipptool -q '" + uri + "' get-printer-attributes.test >/dev/null 2>&1");
  kvtest::printer::Run("bash '" + script + "' stop '" + dir + "' >/dev/null 2>&1");
  EXPECT_EQ(started, 0) << kvtest::ReadFile(dir + "/start.log");
  EXPECT_EQ(answered, 0) << uri;
  EXPECT_EQ(kvtest::ReadFile(dir + "/asked"), "");
}

}  // namespace
