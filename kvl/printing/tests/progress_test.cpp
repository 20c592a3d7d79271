// The print progress window: the document and output it names, the bar,
// Cancel reaching the print state through the pump, the state the picture
// painter asks, and minimising the frame with it.
#include "printing/progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doc/services.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/largeicon.h"
#include "printing/addons.h"
#include "printing/output.h"
#include "printing/printing.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string Text(HWND window) {
  char16_t buffer[600] = {0};
  GetWindowText(window, buffer, 600);
  return buffer;
}

HWND Item(HWND window, int32_t id) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(window, &count);
  for (int32_t i = 0; children && i < count; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

class ProgressWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    job = std::make_unique<PRINTJOBSTR>();
  }
  void TearDown() override {
    prnCloseProgressWindow(job.get());
    prnSetPrintState(0);  // a Cancel pressed here ends with the test
  }
  void Name(const std::u16string& title, const std::u16string& printer, const std::u16string& file) {
    std::u16string(title).copy(job->options.title, 259);
    std::u16string(printer).copy(job->outputName, 511);
    std::u16string(file).copy(job->settings.outputFile, 260);
    job->settings.printToFile = file.empty() ? 0 : 1;
  }
  std::unique_ptr<PRINTJOBSTR> job;
};

TEST_F(ProgressWindow, ShowsTheDocumentAndWhereItGoes) {
  const struct {
    const char16_t *title, *printer, *file, *shownTitle, *shownOutput;
  } cases[] = {
      {u"summer.kvd", u"Office Laser", u"", u"Now Printing: summer.kvd", u"To Office Laser"},
      // An ampersand is doubled so that it shows once and makes no mnemonic.
      {u"Tom & Jerry.kvd", u"Office Laser", u"", u"Now Printing: Tom && Jerry.kvd", u"To Office Laser"},
      {u"&&.kvd", u"P", u"", u"Now Printing: &&&&.kvd", u"To P"},
      // A print to a file names the file.
      {u"a.kvd", u"Korvaline PDF File", u"/tmp/out.pdf", u"Now Printing: a.kvd", u"To /tmp/out.pdf"},
      {u"", u"", u"", u"Now Printing: [Untitled]", u""},
  };
  for (const auto& c : cases) {
    *job = PRINTJOBSTR{};
    Name(c.title, c.printer, c.file);
    HWND w = prnOpenProgressWindow(job.get(), HWND());
    ASSERT_TRUE(w);
    EXPECT_EQ(job->progressWindow, w);
    EXPECT_EQ(Text(Item(w, PRN_PROGRESS_TITLE)), c.shownTitle);
    EXPECT_EQ(Text(Item(w, PRN_PROGRESS_OUTPUT)), c.shownOutput);
    EXPECT_TRUE(Item(w, PRN_PROGRESS_CANCEL));
    prnCloseProgressWindow(job.get());
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(job->progressWindow);
  }
  GXCHAR line[64];
  prnOutputLineText(job.get(), 1, line, 64);
  EXPECT_EQ(std::u16string(line), u"Checking Designs for Overflow");
  prnOutputLineText(job.get(), 2, line, 64);
  EXPECT_EQ(std::u16string(line), u"");
  // A short buffer is cut, never overrun.
  Name(u"a.kvd", u"A printer with a long name", u"");
  prnOutputLineText(job.get(), 0, line, 6);
  EXPECT_EQ(std::u16string(line), u"To A ");
}

TEST_F(ProgressWindow, TheBarFollowsTheReportsWithinItsRange) {
  Name(u"a.kvd", u"P", u"");
  HWND w = prnOpenProgressWindow(job.get(), HWND());
  ASSERT_TRUE(w);
  HWND bar = Item(w, PRN_PROGRESS_BAR);
  const struct {
    int32_t position, maximum, shown;
  } cases[] = {{0, 10, 0}, {4, 10, 4}, {10, 10, 10}, {12, 10, 10}, {-3, 10, 0}, {5, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(prnReportProgress(job.get(), nullptr, c.position, c.maximum), 1);
    EXPECT_EQ(SendMessage(bar, PRN_PBM_GETPOS, 0, 0), c.shown) << c.position << "/" << c.maximum;
    EXPECT_EQ(SendMessage(bar, PRN_PBM_GETRANGE, 0, 0), c.maximum);
  }
  // A text replaces the output line; null keeps it.
  prnReportProgress(job.get(), u"Sheet 2", 1, 2);
  prnReportProgress(job.get(), nullptr, 2, 2);
  EXPECT_EQ(Text(Item(w, PRN_PROGRESS_OUTPUT)), u"Sheet 2");
  // A job without a window reports nothing and still goes on.
  PRINTJOBSTR none{};
  EXPECT_EQ(prnReportProgress(&none, u"x", 1, 2), 1);
}

TEST_F(ProgressWindow, CancelStopsThePrintAndThePictureQuestion) {
  Name(u"a.kvd", u"P", u"");
  HWND w = prnOpenProgressWindow(job.get(), HWND());
  ASSERT_TRUE(w);
  // While printing runs the painter is given the window to ask over.
  HWND asked = HWND();
  EXPECT_EQ(prnProgressState(&asked), 0);
  EXPECT_EQ(asked, w);
  // Another notification of the button, or another control, is no Cancel.
  PostMessage(w, WM_COMMAND, (0u << 16) | PRN_PROGRESS_CANCEL, 0);
  PostMessage(w, WM_COMMAND, (uint32_t{PRN_PROGRESS_CLICKED} << 16) | PRN_PROGRESS_BAR, 0);
  prnReportProgress(job.get(), nullptr, 1, 3);
  EXPECT_EQ(prnPrintCancelled(job.get()), 0);
  int32_t stop = -1;
  ASSERT_EQ(prnPrintPump(&stop), 1);
  EXPECT_EQ(stop, 0);
  // Cancel, taken by the next pump: printing stops and nothing is asked.
  PostMessage(w, WM_COMMAND, (uint32_t{PRN_PROGRESS_CLICKED} << 16) | PRN_PROGRESS_CANCEL, 0);
  ASSERT_EQ(prnPrintPump(&stop), 1);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(prnPrintCancelled(job.get()), 1);
  EXPECT_EQ(prnProgressState(&asked), 1);
  // Closed: no window is handed out any more.
  prnCloseProgressWindow(job.get());
  prnProgressState(&asked);
  EXPECT_FALSE(asked);
}

TEST_F(ProgressWindow, MinimisingItMinimisesTheFrame) {
  GXWNDCLASS c{0, DefWindowProc, 0, nullptr, u"KVProgressTestFrame"};
  gxRegisterClass(&c);
  const RECT r{0, 0, 800, 600};
  HWND frame = gxCreateWindow(u"KVProgressTestFrame", u"frame", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(frame);
  Name(u"a.kvd", u"P", u"");
  HWND w = prnOpenProgressWindow(job.get(), frame);
  ASSERT_TRUE(w);
  SendMessage(w, WM_SIZE, 0, 0);  // restored or resized: the frame stays
  EXPECT_FALSE(IsIconic(frame));
  SendMessage(w, WM_SIZE, 1, 0);  // minimised
  EXPECT_TRUE(IsIconic(frame));
  prnCloseProgressWindow(job.get());
  // The frame outlives the window; a later size message has no owner to reach.
  DestroyWindow(frame);
}

// The output's picture: the printer icon at 64 x 64 for printers, plain
// paper and PDF exports; an engine's own (the test drives give none).
TEST(OutputIcon, PrintersAndPdfShowThePrinterAndEnginesTheirOwn) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  auto s = std::make_unique<PRINTSETSTR>();
  *s = PRINTSETSTR{};
  const intptr_t printer = prnOutputIcon(s.get());
  ASSERT_NE(printer, 0);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(gxGetSizedIconSize(reinterpret_cast<HSIZEDICON>(printer), &w, &h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  for (int32_t kind : {PRN_OUT_PLAIN_PAPER, PRN_OUT_PDF}) {
    s->outputKind = kind;
    EXPECT_EQ(prnOutputIcon(s.get()), printer) << kind;
  }
  s->outputKind = PRN_OUT_ENGINE;
  EXPECT_EQ(prnOutputIcon(s.get()), 0) << "no engine";
  ASSERT_EQ(prnSelectAddOn(s.get(), nullptr, u"kvdrivecdprint"), 1);
  EXPECT_EQ(prnOutputIcon(s.get()), 0) << "an engine without an icon";
  s->engine->ops->Release(s->engine);
  s->engine = nullptr;
  prnReleaseEngineCache();
  EXPECT_EQ(prnOutputIcon(nullptr), 0);
}

// The picture drawn as the Print dialog frames it (a 3-D border to one
// pixel inside the bottom-right corner, the icon centred) and as the
// progress window shows it (no border), pixel for pixel at its edges.
TEST_F(ProgressWindow, TheOutputsPictureIsDrawnCentredInItsFrame) {
  auto s = std::make_unique<PRINTSETSTR>();
  *s = PRINTSETSTR{};
  const intptr_t icon = prnOutputIcon(s.get());
  ASSERT_NE(icon, 0);
  auto colour = [](HDC dc, int32_t x, int32_t y) { return gxGetPixel(dc, x, y) & 0xFFFFFF; };
  // The icon's second row (0x1FF8) is its columns 3 to 12: at 64 x 64,
  // centred in 80 x 80 (from 8), rows 12 to 15 and columns 20 to 59.
  struct Case {
    const char* what;
    int32_t border;
    COLORREF corner, beyond;  // (0, 0) and (79, 79)
  };
  const Case cases[] = {{"framed", 1, 0x808080, 0xFFFFFF}, {"plain", 0, 0xC0C0C0, 0xC0C0C0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HDC dc = gxGetDIBDC(80, 80);
    ASSERT_NE(dc, nullptr);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT r{0, 0, 80, 80};
    if (c.border) {
      prnDrawOutputIcon(dc, &r, icon, gxGetStockBrush(12), 1);
      EXPECT_EQ(colour(dc, 78, 78), 0xFFFFFFu) << "the border ends one pixel inside";
      EXPECT_EQ(colour(dc, 1, 1), 0u);
      EXPECT_EQ(colour(dc, 77, 77), 0xC0C0C0u);
    } else {
      // The progress window's control 14, asked as the window library asks.
      ASSERT_TRUE(prnOpenProgressWindow(job.get(), HWND()));
      SetProp(job->progressWindow, PRN_PROGRESS_ICON_PROP, icon);
      GXDLGNOTIFYSTR n{};
      n.control = PRN_PROGRESS_ICON;
      n.dc = dc;
      n.rect = r;
      EXPECT_EQ(SendMessage(job->progressWindow, 1289, 0, reinterpret_cast<LPARAM>(&n)), 1);
    }
    EXPECT_EQ(colour(dc, 0, 0), c.corner);
    EXPECT_EQ(colour(dc, 79, 79), c.beyond);
    for (int32_t y = 12; y < 16; ++y) {
      EXPECT_EQ(colour(dc, 19, y), c.border ? 0xFFFFFFu : 0xC0C0C0u) << y;
      EXPECT_EQ(colour(dc, 20, y), 0u) << y;
      EXPECT_EQ(colour(dc, 59, y), 0u) << y;
      EXPECT_NE(colour(dc, 60, y), 0u) << y;
    }
    EXPECT_NE(colour(dc, 20, 11), 0u);
    EXPECT_NE(colour(dc, 24, 16), 0u);
    gxDeleteDC(dc);
  }
}

}  // namespace
