// The PDF export's writer: design bitmaps are encoded on worker threads,
// yet each lands on the page in the place of the drawing it was given in,
// before what the sheet draws after it (the crop marks' exclusions), and a
// failed encoding fails the page that follows.
#include "printing/output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "printing/printjob.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printer_tools.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A bitmap context of 100 x 100 pixels filled with one colour.
HDC Bitmap(COLORREF colour) {
  HDC dc = gxGetDIBDC(100, 100);
  HBRUSH brush = gxCreateSolidBrush(colour);
  // Far beyond the bitmap whatever units the context maps.
  const RECT all{-100000, -100000, 100000, 100000};
  gxFillRect(dc, &all, brush);
  gxDeleteBrush(brush);
  return dc;
}

TEST(PdfExportWriter, EncodedImagesKeepTheirPlaceAmongTheDrawing) {
  const std::string dir = kvtest::NewTempDir("order");
  const std::string out = dir + "/out.pdf";
  PRNPDFWRITER* w = prnCreatePdfWriter();
  ASSERT_NE(w->placeBitmap, nullptr);
  ASSERT_TRUE(w->addPage(w, 4800, 1200));  // 4 x 1 in
  // Four black squares side by side, then everything after them kept out
  // of the first three: the squares were given before, so all four show.
  for (int i = 0; i < 4; ++i) {
    HDC bitmap = Bitmap(0x000000);
    const std::string png = dir + "/" + std::to_string(i) + ".png";
    EXPECT_TRUE(w->placeBitmap(w, bitmap, png.c_str(), 100, i * 1200, 0, 1200, 1200)) << i;
    gxDeleteDC(bitmap);
  }
  w->excludeClipRect(w, 0, 0, 3600, 1200);
  // A line across the page after the exclusion shows in the last inch only.
  w->moveTo(w, 0, 600);
  w->lineTo(w, 4800, 600);
  w->stroke(w);
  ASSERT_TRUE(w->saveToFile(w, kvos::ToUtf16(out).c_str()));
  w->destroy(w);
  const auto page = kvtest::printer::RenderPdfGray(out, 1, 72);
  ASSERT_EQ(page.width, 288);
  for (int x : {36, 108, 180, 252}) EXPECT_LT(page.At(x, 18), 64) << "square at " << x;
  EXPECT_EQ(kvtest::printer::Output("pdfimages -list '" + out + "' | tail -n +3 | wc -l"), "4\n");
}

TEST(PdfExportWriter, AnImageThatCannotBeWrittenFailsTheNextPage) {
  const std::string dir = kvtest::NewTempDir("fail");
  PRNPDFWRITER* w = prnCreatePdfWriter();
  ASSERT_TRUE(w->addPage(w, 1200, 1200));
  HDC bitmap = Bitmap(0x000000);
  // Its folder does not exist: the encoding fails on its worker.
  w->placeBitmap(w, bitmap, (dir + "/none/a.png").c_str(), 100, 0, 0, 1200, 1200);
  gxDeleteDC(bitmap);
  EXPECT_FALSE(w->addPage(w, 1200, 1200));
  EXPECT_FALSE(w->saveToFile(w, kvos::ToUtf16(dir + "/out.pdf").c_str()));
  w->destroy(w);
  EXPECT_TRUE(kvtest::printer::FileNames(dir).empty());
}

// The output a job names (the current output of the process, the print
// manager's submission): a PDF export by its file's name without the
// folder, a printer by its name, a print to a file without a printer by
// the PDF file printer; an add-on without its engine names none.
TEST(OutputName, EachOutputIsNamedAsTheJobShowsIt) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxSetCurrentPrinter(nullptr);
  struct Case {
    const char* what;
    int32_t kind;
    const char16_t* pdfFile;
    const char16_t* chosen;
    int32_t toFile;
    int32_t result;
    std::u16string name;
  };
  const Case cases[] = {
      {"a PDF export", PRN_OUT_PDF, u"/home/user/labels/summer disc.pdf", u"", 0, 1, u"PDF Export (summer disc.pdf)"},
      {"a PDF export, a Windows path", PRN_OUT_PDF, u"C:\\labels\\box.pdf", u"", 0, 1, u"PDF Export (box.pdf)"},
      {"a printer chosen", PRN_OUT_PRINTER, u"", u"Office Laser", 0, 1, u"Office Laser"},
      {"a print to a file without a printer", PRN_OUT_PRINTER, u"", u"", 1, 1, GX_PDF_PRINTER},
      {"no printer at all", PRN_OUT_PRINTER, u"", u"", 0, 0, u""},
      {"an add-on without its engine", PRN_OUT_ENGINE, u"", u"", 0, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = std::make_unique<PRINTJOBSTR>();
    *job = PRINTJOBSTR{};
    job->settings.outputKind = c.kind;
    std::u16string(c.pdfFile).copy(job->settings.pdfFile, 260);
    std::u16string(c.chosen).copy(job->settings.chosenDevice, 511);
    job->settings.printToFile = c.toFile;
    GXCHAR name[80] = {u'x', 0};
    EXPECT_EQ(prnOutputName(job.get(), name, 80), c.result);
    EXPECT_EQ(std::u16string(name), c.name);
  }
}

}  // namespace
