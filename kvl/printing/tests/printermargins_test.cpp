// A printed label that reaches into the printer's non-printable margins:
// with safe margins on, its clip shrinks to the printable area the current
// printer reports; a file printer has no such margins, and with safe
// margins off only the stock's own label inset narrows the clip.
#include <gtest/gtest.h>

#include <string>

#include "designs/designs.h"
#include "designs/drawing.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "ipp_printer.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/measuring.h"
#include "printing/printing.h"
#include "printing/printjob.h"
#include "stockbuild.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A letter sheet (the test printer's default media, a quarter inch of
// margin all round) with one label 100 units from its left edge: 200
// units inside the margin. The label's own inset is 50.
const char kStock[] =
    "stock Margins\n"
    "  id 7301\n"
    "  page 10200 13200\n"
    "part Label\n"
    "  type Spine\n"
    "  origin 100 1000\n"
    "  size 2000 1000\n"
    "  offset 50 50\n";

TEST(PrinterMargins, ALabelInTheMarginsIsClippedToWhatThePrinterCanPrint) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();

  const std::string folder = kvtest::NewTempDir();
  stockbuild::Description description;
  std::string error;
  ASSERT_TRUE(stockbuild::Parse(kStock, &description, &error)) << error;
  std::vector<uint8_t> bytes;
  stockbuild::Layout built;
  ASSERT_TRUE(stockbuild::Write(description, &bytes, &error, &built)) << error;
  ASSERT_TRUE(kvtest::WriteFile(folder + "/margins.dbx", std::string(bytes.begin(), bytes.end())));
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(folder + "/").c_str()), 1);
  PRINTJOBSTR job{};
  int32_t map[PRN_MAX_BLOCKS];
  for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) map[b] = ~b;
  ASSERT_EQ(prnSetJobStock(&job.settings, nullptr, 0, u"#7301,0", map), 1);
  SIZE inset{};
  stkJobBlockExtent(&job, 0, &inset, 0x10 | 0x8);
  ASSERT_EQ(inset.cx, 50);

  const std::u16string ipp = printer.Name16();
  const int32_t safeBefore = mfSettings()->safeMargins;
  struct Case {
    const char* what;
    const char16_t* printer;
    int32_t safe;
    int32_t inset;  // on every side of the clip
  } cases[] = {
      {"a CUPS printer's margins, safe margins on", ipp.c_str(), 1, 200},
      {"safe margins off: the label's own inset", ipp.c_str(), 0, 50},
      {"a file printer has no margins", GX_PDF_PRINTER, 1, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxSetCurrentPrinter(c.printer);
    ASSERT_EQ(prnResetInfoContext(nullptr), 1);
    mfSettings()->safeMargins = c.safe;
    HDC dc = gxGetDIBDC(64, 64);
    ASSERT_NE(dc, nullptr);
    for (int32_t path : {1, 0}) {
      // The path form asks the printer information context; the region
      // form asks the output itself, here a context of no printer, which
      // has no margins.
      const int32_t expected = path ? c.inset : 50;
      LABELCLIPSTR clip{};
      mfBeginDesignClip(dc, &job, nullptr, 0, 0, POINT{100, 1000}, &clip, MFCLIP_RECT, nullptr, path, 0,
                        SIZE{2000, 1000});
      EXPECT_EQ(clip.outline.left, 100 + expected) << path;
      EXPECT_EQ(clip.outline.top, 1000 + expected) << path;
      EXPECT_EQ(clip.outline.right, 2100 - expected) << path;
      EXPECT_EQ(clip.outline.bottom, 2000 - expected) << path;
      mfEndDesignClip(dc, &clip);
    }
    gxDeleteDC(dc);
  }
  mfSettings()->safeMargins = safeBefore;
  gxSetCurrentPrinter(nullptr);
  prnResetMeasuringContext();
  prnReleaseJobStock(&job.settings);
  stkResetStockFilesForTest();
}

}  // namespace
