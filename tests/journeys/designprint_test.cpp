// A user prints from the design view: File > Print (command 448) opens the
// Print dialog, where two copies are asked for on the PDF file printer;
// the print to a file asks for the file, and the sample's sheet arrives
// there once per copy. The same through the strip's Print Design(s)
// button (253), and a Print dialog cancelled prints nothing. A stock that
// asks for every printed design as an image file gets them in the
// pictures folder, and the tip about them is shown once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/mergefields.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "pngalpha.h"
#include "printer_tools.h"
#include "printing/preview.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "printing/printjob.h"
#include "printing/printoptions.h"
#include "printing/printsetup.h"
#include "printing/sheetprint.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docexport.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/winmsg.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// The sample opened in its board window with a design view, as the
// designer opens it.
class DesignPrintJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("designprint");
    const std::string sample = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS viewClass{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(viewClass.className)) gxRegisterClass(&viewClass);
    ASSERT_TRUE(gxCfgOpen(u"KVDESIGNPRINTJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    HWND board = winNewDocWindow(nullptr, kvos::ToUtf16(sample).c_str(), nullptr, 0);
    ASSERT_TRUE(board);
    DOCWINSTR* record = winGetDocWin(board);
    ASSERT_NE(record, nullptr);
    view_ = record->view;
    window_ = record->designView;
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(window_);
    // The PDF file printer's place in the Print dialog's printer list.
    PRNPRINTERLIST list;
    prnFillPrinterList(HWND(), &list);
    for (int32_t i = 0; i < list.count; ++i)
      if (std::u16string(list.names.data() + list.starts[i]) == GX_PDF_PRINTER) pdfPrinter_ = i;
    ASSERT_GE(pdfPrinter_, 0);
  }
  void TearDown() override {
    if (client_) DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    gxScriptClear();
  }
  std::string dir_;
  HWND client_ = HWND();
  HWND window_ = HWND();
  VIEWSTR* view_ = nullptr;
  int32_t pdfPrinter_ = -1;
};

TEST_F(DesignPrintJourney, PrintFromTheViewReachesThePdfFilePrinter) {
  struct Case {
    uint32_t command;
    int32_t copies;
  };
  for (const Case c : {Case{448, 2}, Case{253, 1}}) {
    const std::string pdf = dir_ + "/printed-" + std::to_string(c.command) + ".pdf";
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(("dialog 2002: set 0 " + std::to_string(c.copies) + "; pick 2 " +
                             std::to_string(pdfPrinter_) + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
    SendMessage(window_, WM_COMMAND, c.command, 0);
    EXPECT_EQ(gxScriptPending(), 0u) << c.command;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.command;
    // The sample's disc design is on the sheet's first label only: each
    // copy takes a sheet, a page of its own, the stock's A4 page.
    ASSERT_TRUE(std::filesystem::exists(pdf)) << c.command;
    const std::string info = kvtest::printer::PdfInfo(pdf);
    EXPECT_EQ(kvtest::printer::PdfField(info, "Pages"), std::to_string(c.copies)) << info;
    double w = 0, h = 0;
    ASSERT_EQ(std::sscanf(kvtest::printer::PdfField(info, "Page size").c_str(), "%lf x %lf pts", &w, &h), 2) << info;
    EXPECT_NEAR(w, 210 / 25.4 * 72, 0.1);
    EXPECT_NEAR(h, 297 / 25.4 * 72, 0.1);
    EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
    // The view takes input again once the job has ended.
    EXPECT_TRUE(IsWindowEnabled(window_)) << c.command;
  }
}

// With the "PrintToFile" option on, a print through the Print dialog goes
// to a file on whatever printer is chosen: the file is asked for.
TEST_F(DesignPrintJourney, PrintToFileOptionAsksForTheFile) {
  uint16_t flags = 0;
  uint32_t flags2 = 0;
  prnProgramPrintFlags(&flags, &flags2);
  prnSetProgramPrintFlags(flags, flags2 | PRN_FLAG2_TO_FILE);
  const std::string pdf = dir_ + "/tofile.pdf";
  ASSERT_TRUE(gxScriptAdd("dialog 2002: ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  prnSetProgramPrintFlags(flags, flags2);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), "1");
}

// The Print dialog's print to a file never replaces an open document
// (the one printed, or another open in the designer, by any of its names)
// or a read-only file: the print is refused with a message box saying why,
// and the file keeps its bytes.
TEST_F(DesignPrintJourney, PrintToFileNeverReplacesAnOpenDocumentOrAReadOnlyFile) {
  const std::string sample = dir_ + "/summer.kvd", other = dir_ + "/other.kvd", alias = dir_ + "/alias.pdf";
  ASSERT_TRUE(kvtest::WriteFile(other, kvtest::ReadFile(sample)));
  ASSERT_EQ(link(other.c_str(), alias.c_str()), 0);
  HWND second = winNewDocWindow(nullptr, kvos::ToUtf16(other).c_str(), nullptr, 0);
  ASSERT_TRUE(second);
  const std::string locked = dir_ + "/locked.pdf";
  ASSERT_TRUE(kvtest::WriteFile(locked, "kept"));
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const struct {
    std::string target, says;
  } cases[] = {{sample, "is the document being printed"},
               {other, "is an open document"},
               {alias, "is an open document"},
               {locked, "File is read only"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string bytes = kvtest::ReadFile(c.target);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + c.target + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd("box * -> 1"));
    gxTraceCapture(true);
    SendMessage(window_, WM_COMMAND, 448, 0);
    const std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find("print: " + c.target) != std::string::npos && l.find(c.says) != std::string::npos;
    }));
    EXPECT_TRUE(kvtest::ReadFile(c.target) == bytes) << "the file was replaced";
    EXPECT_TRUE(IsWindowEnabled(window_));
  }
}

TEST_F(DesignPrintJourney, CancelledDialogsPrintNothing) {
  // The Print dialog cancelled; then the file prompt cancelled.
  const std::string pdf = dir_ + "/never.pdf";
  ASSERT_TRUE(gxScriptAdd("dialog 2002: cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2990: cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  int32_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.path().extension() == ".pdf" ? 1 : 0;
  EXPECT_EQ(files, 0);
  EXPECT_TRUE(IsWindowEnabled(window_));
}

// The stock of the print asks for every printed design as a PNG image of
// the top half of its disc, 240 x 120 pixels. The disc is 120 mm with no
// margin, so the design is rendered 240 pixels square and the image is its
// rows 0 to 119: a crop taken from the wrong end of the rendering holds the
// centre hole at its top instead of its bottom.
TEST_F(DesignPrintJourney, DesignImagesAreWrittenWhilePrintingAndTheTipShowsOnce) {
  const std::string pictures = dir_ + "/pictures";
  const char* pictureDir = std::getenv("XDG_PICTURES_DIR");
  const std::string pictureDirWas = pictureDir ? pictureDir : "";
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  const std::string stocks = dir_ + "/stocks";
  std::filesystem::create_directories(stocks);
  ASSERT_TRUE(kvtest::WriteFile(
      stocks + "/export.txt",
      "stock Export\n  id 7561\n  page 9921 14031\n"
      "  attribute PrintExportImage = <xml><type>png</type><position><left>0mm</left><top>0mm</top>"
      "<width>120mm</width><height>60mm</height></position><size><width>240</width><height>120</height></size>"
      "</xml>\n"
      "part Disc\n  type CD\n  origin 600 600\n  size 5669 5669\n  hole 1800 0\n"));
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/stockbuild " + stocks + "/export.txt " + stocks +
                         "/export.dbx > /dev/null")
                            .c_str()),
            0);
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(stocks + "/").c_str()), 1);
  const uint16_t prefs = winWarnPrefs(), answers = winWarnPrefAnswers();
  winSaveWarnPrefs(static_cast<uint16_t>(prefs & ~0x8000), static_cast<uint16_t>(answers & ~0x8000));

  auto print = [&](const std::string& pdf) {
    PRINTSETSTR s{};
    prnLoadPrintFlags(&s);
    int32_t map[PRN_MAX_BLOCKS];
    for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) map[b] = b == 0 ? ~0 : 0;
    EXPECT_EQ(prnSetJobStock(&s, view_->document->layoutSet, view_->layout, u"#7561,0", map), 1);
    s.quantity = s.requestedCopies = 1;
    s.outputKind = PRN_OUT_PDF;
    s.pdfResolution = 50;
    const std::u16string file = kvos::ToUtf16(pdf);
    std::copy_n(file.c_str(), file.size() + 1, s.pdfFile);
    PRINTREQSTR request{};
    request.copies = 1;
    request.hideProgressDialog = 1;
    // The print takes the job stock over and frees it when it ends.
    return prnPrintDocument(view_->document->layoutSet, view_->document, view_, -1, 0, &request, &s, nullptr);
  };
  // The first print shows the tip; the user ticks its box.
  ASSERT_TRUE(gxScriptAdd("dialog 1221: set 0 1; ok"));
  EXPECT_EQ(print(dir_ + "/first.pdf"), 1);
  EXPECT_EQ(gxScriptPending(), 0u) << "the tip was not shown";
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/first.pdf"));
  const std::string image = pictures + "/Wallpaper/summer.png";
  RgbaImage written;
  ASSERT_TRUE(ReadPngRgba(image, &written)) << image;
  EXPECT_EQ(written.width, 240);
  EXPECT_EQ(written.height, 120);

  // The same design rendered here, masked to its disc, top rows kept.
  GXIMG* cell = winRenderCell(view_, view_->document->layoutSet, -1, 0, 0, -1, 240, 240, 0, 0, 0);
  ASSERT_NE(cell, nullptr);
  winApplyDiscMask(cell, view_->document->layoutSet, view_->document, view_, -1, 0, -1, 0);
  int32_t differing = 0, clear = 0;
  for (int32_t y = 0; y < 120 && written.height == 120; ++y)
    for (int32_t x = 0; x < 240 && written.width == 240; ++x) {
      const uint32_t p = cell->pixels[static_cast<size_t>(y) * 240 + x];
      const uint8_t alpha = static_cast<uint8_t>(p >> 24);
      clear += written.Alpha(x, y) == 0 ? 1 : 0;
      if ((alpha == 0) != (written.Alpha(x, y) == 0) || (alpha == 255 && written.Rgb(x, y) != (p & 0xFFFFFF)))
        ++differing;
    }
  gxFreeIMG(cell);
  EXPECT_EQ(differing, 0) << "the image is not the top half of the design";
  // The centre hole sits at the middle of the image's bottom edge.
  EXPECT_EQ(written.Alpha(120, 115), 0);
  EXPECT_EQ(written.Alpha(120, 10), 255);
  EXPECT_GT(clear, 0);

  // Printed again: the image is written anew, the tip is not shown.
  std::filesystem::remove(image);
  EXPECT_EQ(print(dir_ + "/second.pdf"), 1);
  EXPECT_TRUE(std::filesystem::exists(image));
  EXPECT_EQ(gxScriptUnscripted(), 0) << "the tip was shown again";

  winSaveWarnPrefs(prefs, answers);
  if (pictureDir) setenv("XDG_PICTURES_DIR", pictureDirWas.c_str(), 1);
  else unsetenv("XDG_PICTURES_DIR");
  stkResetStockFilesForTest();
}

// What the user sees at each stop of the print preview, recorded while
// the preview waits for the user; each stop then presses a button of the
// preview's frame. The stops run from messages posted to a window of the
// test, one after the other, as clicks would arrive.
struct PreviewStop {
  std::string caption;
  int32_t page = -1, pages = -1;
  bool nextEnabled = false, previousEnabled = false;
  std::string png;
  PRNPREVIEWGEOMETRY geometry{};
  RECT client{};
  SIZE scrollRange{};
  RECT emptyLabel{};  // the sheet's second label, which no design covers (1/1200 inch)
  bool borders = false;
};
std::vector<PreviewStop> g_stops;
std::vector<int32_t> g_presses;  // the button each stop presses
std::string g_pngFolder;
constexpr uint32_t kStopMessage = 0x0400 + 77;

// The light grey of a label's outline, over whatever it is drawn on at
// its edge: all three channels close to one another and to 0xC0.
bool Greyish(uint32_t rgb) {
  const int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return std::abs(r - 0xC0) < 0x18 && std::abs(g - 0xC0) < 0x18 && std::abs(b - 0xC0) < 0x18;
}

HWND PreviewItem(HWND frame, int32_t id) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(frame, &count);
  for (int32_t i = 0; children && i < count; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

LRESULT PreviewUserProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != kStopMessage) return DefWindowProc(window, message, wParam, lParam);
  PRINTJOBSTR* job = prnCurrentJob();
  if (!job || !job->previewReady || !job->previewWindow || !job->previewPane) return 0;  // no page shown: stop here
  const size_t n = g_stops.size();
  PreviewStop stop;
  char16_t caption[256] = {0};
  GetWindowText(job->previewWindow, caption, 256);
  stop.caption = kvos::ToUtf8(caption);
  stop.page = job->previewPage;
  stop.pages = job->previewPageCount;
  stop.nextEnabled = IsWindowEnabled(PreviewItem(job->previewWindow, PRN_PV_NEXT));
  stop.previousEnabled = IsWindowEnabled(PreviewItem(job->previewWindow, PRN_PV_PREVIOUS));
  // The page area painted into a picture of its size.
  GetClientRect(job->previewPane, &stop.client);
  prnPreviewGeometry(job, stop.client, job->previewZoom, &stop.geometry);
  stop.scrollRange = job->previewScrollRange;
  stkJobLabelRect(job, 0, 1, 1, 0, &stop.emptyLabel, nullptr);
  uint32_t flags2 = 0;
  prnProgramPrintFlags(nullptr, &flags2);
  stop.borders = (flags2 & PRN_FLAG2_PREVIEW_BORDERS) != 0;
  HDC dc = gxGetDIBDC(stop.client.right, stop.client.bottom);
  SendMessage(job->previewPane, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
  stop.png = g_pngFolder + "/preview-" + std::to_string(n) + ".png";
  gxSaveDCToPng(dc, stop.png.c_str());
  gxDeleteDC(dc);
  g_stops.push_back(stop);
  if (n < g_presses.size()) {
    SendMessage(job->previewWindow, WM_COMMAND, (5u << 16) | static_cast<uint32_t>(g_presses[n]),
                static_cast<LPARAM>(PreviewItem(job->previewWindow, g_presses[n]).id));
    // The next stop comes after what the click set off.
    if (n + 1 < g_presses.size()) PostMessage(window, kStopMessage, 0, 0);
  }
  return 0;
}

// The user of the preview: a small window of the class above (null when the
// class cannot be registered).
HWND MakePreviewUser() {
  static const bool registered = [] {
    GXWNDCLASS cls{0, PreviewUserProc, 0, nullptr, u"KVPreviewUser"};
    return gxRegisterClass(&cls) != 0 || gxClassExists(u"KVPreviewUser");
  }();
  if (!registered) return HWND();
  const RECT place{0, 0, 10, 10};
  return gxCreateWindow(u"KVPreviewUser", u"", 0, &place, HWND(), 0, nullptr, nullptr);
}

// Print Preview (122) of the sample with two copies on the PDF file
// printer: two pages; the user steps to the second page and back, zooms
// in, and prints from the preview, which asks for the file and prints
// both pages.
TEST_F(DesignPrintJourney, PrintPreviewStepsPagesAndPrintsFromThePreview) {
  HWND user = MakePreviewUser();
  ASSERT_TRUE(user);
  g_stops.clear();
  g_pngFolder = dir_;
  // Page 1: next; page 2: previous; page 1: the label borders switched;
  // then zoom in; page 1 zoomed: print.
  g_presses = {PRN_PV_NEXT, PRN_PV_PREVIOUS, PRN_PV_BORDERS, PRN_PV_ZOOM_IN, PRN_PV_PRINT};
  uint16_t flags = 0;
  uint32_t flags2 = 0;
  prnProgramPrintFlags(&flags, &flags2);
  prnSetProgramPrintFlags(flags, flags2 & ~PRN_FLAG2_PREVIEW_BORDERS);
  const std::string pdf = dir_ + "/from-preview.pdf";
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: set 0 2; pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  PostMessage(user, kStopMessage, 0, 0);
  SendMessage(window_, WM_COMMAND, 122, 0);
  DestroyWindow(user);
  prnSetProgramPrintFlags(flags, flags2);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_EQ(g_stops.size(), 5u);
  struct Expect {
    int32_t page;
    bool next, previous;
  } expect[] = {{0, true, false}, {1, false, true}, {0, true, false}, {0, true, false}, {0, true, false}};
  for (size_t i = 0; i < g_stops.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_stops[i].page, expect[i].page);
    EXPECT_EQ(g_stops[i].pages, 2);
    EXPECT_EQ(g_stops[i].caption, "Print Preview: Page " + std::to_string(expect[i].page + 1) + " of 2");
    EXPECT_EQ(g_stops[i].nextEnabled, expect[i].next);
    EXPECT_EQ(g_stops[i].previousEnabled, expect[i].previous);
  }
  // Fitted, the A4 page's height is the client's and the page is centred
  // across; zoomed in once it is half as high again and scrolls down.
  const PreviewStop& fitted = g_stops[2];
  const PreviewStop& zoomed = g_stops[4];
  const int32_t clientHeight = fitted.client.bottom - fitted.client.top;
  const int32_t clientWidth = fitted.client.right - fitted.client.left;
  EXPECT_EQ(fitted.geometry.pagePixels.cy, clientHeight);
  EXPECT_NEAR(fitted.geometry.pagePixels.cx, clientHeight * 210 / 297, 1);
  EXPECT_EQ(fitted.geometry.origin.x, (clientWidth - fitted.geometry.pagePixels.cx) / 2);
  EXPECT_EQ(fitted.scrollRange.cx, 0);
  EXPECT_EQ(fitted.scrollRange.cy, 0);
  EXPECT_EQ(zoomed.geometry.pagePixels.cy, clientHeight * 3 / 2);
  EXPECT_EQ(zoomed.scrollRange.cy, zoomed.geometry.pagePixels.cy - clientHeight);
  EXPECT_EQ(zoomed.geometry.origin.y, 0);
  // The pictures of the page: grey around the page, white paper between
  // the labels and in the centre hole; the outline of the sheet's second
  // disc drawn in grey only once the borders are on.
  ASSERT_FALSE(g_stops[2].borders);
  ASSERT_TRUE(g_stops[3].borders);
  for (size_t i : {size_t{2}, size_t{3}}) {
    SCOPED_TRACE(i);
    const PreviewStop& st = g_stops[i];
    RgbaImage im;
    ASSERT_TRUE(ReadPngRgba(st.png, &im));
    ASSERT_EQ(im.width, st.client.right);
    const PRNPREVIEWGEOMETRY& g = st.geometry;
    auto px = [&](int32_t x, int32_t y) {
      return POINT{g.origin.x + static_cast<int32_t>(int64_t{x} * g.viewportExt.cx / g.windowExt.cx),
                   g.origin.y + static_cast<int32_t>(int64_t{y} * g.viewportExt.cy / g.windowExt.cy)};
    };
    EXPECT_EQ(im.Rgb(2, 2), 0xC0C0C0u);                      // outside the page
    EXPECT_EQ(im.Rgb(g.origin.x - 2, im.height / 2), 0xC0C0C0u);
    EXPECT_EQ(im.Rgb(g.origin.x + 2, im.height / 2), 0xFFFFFFu);  // the paper's edge
    const RECT& r = st.emptyLabel;
    ASSERT_GT(r.right, r.left);
    const POINT centre = px((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(im.Rgb(centre.x, centre.y), 0xFFFFFFu);  // the centre hole
    int32_t grey = 0;
    for (POINT at : {px((r.left + r.right) / 2, r.top), px((r.left + r.right) / 2, r.bottom),
                     px(r.left, (r.top + r.bottom) / 2), px(r.right, (r.top + r.bottom) / 2)}) {
      bool found = false;
      for (int32_t dy = -2; dy <= 2 && !found; ++dy)
        for (int32_t dx = -2; dx <= 2 && !found; ++dx) {
          const int32_t x = at.x + dx, y = at.y + dy;
          if (x >= 0 && y >= 0 && x < im.width && y < im.height && Greyish(im.Rgb(x, y))) found = true;
        }
      grey += found ? 1 : 0;
    }
    EXPECT_EQ(grey, st.borders ? 4 : 0);
  }
  // The preview is gone; the print from it reached the file.
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), "2");
  EXPECT_TRUE(IsWindowEnabled(window_));
}

// Print Preview with the disc-drive add-on as the output: a drive whose
// engine makes previews of its own (the test engine's first drive paints
// its picture pure blue) shows that picture where the disc lies; one whose
// engine fails to make one (the second drive) shows the page as drawn.
TEST_F(DesignPrintJourney, PrintPreviewOnADiscDriveShowsTheEnginesPicture) {
  struct Case {
    int32_t drive;
    bool blue;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    HWND user = MakePreviewUser();
    ASSERT_TRUE(user);
    g_stops.clear();
    g_pngFolder = dir_;
    g_presses = {PRN_PV_CLOSE};
    ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 5 1; pick 2 " + std::to_string(c.drive) + "; ok").c_str()));
    PostMessage(user, kStopMessage, 0, 0);
    SendMessage(window_, WM_COMMAND, 122, 0);
    DestroyWindow(user);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    ASSERT_EQ(g_stops.size(), 1u);
    RgbaImage im;
    ASSERT_TRUE(ReadPngRgba(g_stops[0].png, &im));
    int64_t blue = 0, paper = 0;
    for (int32_t y = 0; y < im.height; ++y)
      for (int32_t x = 0; x < im.width; ++x) {
        const uint32_t rgb = im.Rgb(x, y);
        blue += rgb == 0x0000FFu ? 1 : 0;
        paper += rgb == 0xFFFFFFu ? 1 : 0;
      }
    EXPECT_GT(paper, 0) << "the sheet is shown";
    if (c.blue) EXPECT_GT(blue, 1000) << "the engine's picture";
    else EXPECT_EQ(blue, 0);
    EXPECT_EQ(prnCurrentJob(), nullptr);
  }
}

// The preview closed without printing: nothing is asked for or written,
// the preview's windows are gone and the view takes input again.
TEST_F(DesignPrintJourney, PrintPreviewClosedPrintsNothing) {
  HWND user = MakePreviewUser();
  ASSERT_TRUE(user);
  g_stops.clear();
  g_pngFolder = dir_;
  g_presses = {PRN_PV_CLOSE};
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
  PostMessage(user, kStopMessage, 0, 0);
  SendMessage(window_, WM_COMMAND, 288, 0);
  DestroyWindow(user);
  EXPECT_EQ(g_stops.size(), 1u);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(prnCurrentJob(), nullptr);
  int32_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.path().extension() == ".pdf" ? 1 : 0;
  EXPECT_EQ(files, 0);
  EXPECT_TRUE(IsWindowEnabled(window_));
}

// The Print dialog's quantity mode, design range and size switch, as the
// user sets them on the sample's first block (two designs), reach the
// print settings; a cancelled dialog changes nothing. The range chosen is
// kept for the next print.
TEST_F(DesignPrintJourney, PrintDialogControlsReachTheSettings) {
  LAYOUTSETSTR* set = view_->document->layoutSet;
  const int32_t layout = view_->layout >= 0 ? view_->layout : 0;
  ASSERT_NE(set->blocks[layout], nullptr);
  const int32_t designs = set->blocks[layout][0].designCount;
  ASSERT_EQ(designs, 2);
  view_->block = 0;
  view_->design = 1;  // the current design is the second
  struct Case {
    const char* script;
    int32_t ok, quantityMode, quantity, sheets, rangeMode, first, last;
  } cases[] = {
      {"set 0 3; ok", 1, 0, 3, 1, 0, 0, 1},
      {"press 15; set 0 2; ok", 1, 1, 1, 2, 0, 0, 1},
      {"press 15; press 14; set 0 4; ok", 1, 0, 4, 1, 0, 0, 1},
      {"press 41; ok", 1, 0, 1, 1, 1, 1, 1},
      {"set 8 1; set 9 1; press 42; ok", 1, 0, 1, 1, 2, 0, 0},
      {"press 42; set 8 2; set 9 2; ok", 1, 0, 1, 1, 2, 1, 1},
      {"press 42; set 8 1; set 9 3; ok", 1, 0, 1, 1, 2, 0, 1},  // past the last design: not taken
      {"set 11 1; press 46; ok", 1, 0, 1, 1, 1, 1, 1},
      {"press 41; press 40; ok", 1, 0, 1, 1, 0, 0, 1},
      {"press 41; set 0 5; cancel", 0, 0, 1, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    gxWriteCfgInt(u"PrintOptions", u"DesignRangeEnable", 0);
    PRINTSETSTR s{};
    s.layoutSet = set;
    s.view = view_;
    s.layoutIndex = layout;
    s.requestedCopies = 1;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 2002: ") + c.script).c_str()));
    EXPECT_EQ(prnPrintDialog(HWND(), view_, &s, 0, 0), c.ok);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(s.quantityMode, c.quantityMode);
    EXPECT_EQ(s.quantity, c.quantity);
    EXPECT_EQ(s.sheets, c.sheets);
    EXPECT_EQ(s.designRange.block, 0);
    EXPECT_EQ(s.designRange.mode, c.rangeMode);
    EXPECT_EQ(s.designRange.first, c.first);
    EXPECT_EQ(s.designRange.last, c.last);
  }
  // The range of the last confirmed print is where the next one starts;
  // the size switch is remembered too.
  gxScriptClear();
  gxWriteCfgInt(u"PrintOptions", u"IsFullSized", 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2002: set 8 2; set 9 2; press 42; press 47; ok"));
  PRINTSETSTR first{};
  first.layoutSet = set;
  first.view = view_;
  first.layoutIndex = layout;
  ASSERT_EQ(prnPrintDialog(HWND(), view_, &first, 0, 0), 1);
  EXPECT_EQ(gxGetCfgInt(u"PrintOptions", u"IsFullSized", 0), 1);
  PRINTSETSTR next{};
  next.layoutSet = set;
  next.view = view_;
  next.layoutIndex = layout;
  prnLoadPrintOptions(&next, view_->document);
  EXPECT_EQ(next.designRange.mode, 2);
  EXPECT_EQ(next.designRange.first, 1);
  EXPECT_EQ(next.designRange.last, 1);
  gxWriteCfgInt(u"PrintOptions", u"DesignRangeEnable", 0);
  gxWriteCfgInt(u"PrintOptions", u"IsFullSized", 0);
}

// Sheets entered in the Print dialog decide the pages printed: three
// sheets of the sample, whatever its labels would need.
TEST_F(DesignPrintJourney, SheetsEnteredInThePrintDialogArePrinted) {
  const std::string pdf = dir_ + "/sheets.pdf";
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: press 15; set 0 3; pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), "3");
}

// A document that prints merge sets: the quantity counts sets, and the
// quantity mode and the design range cannot be changed in the dialog.
TEST_F(DesignPrintJourney, MergeSetsLeaveNoQuantityModeOrDesignRange) {
  const std::string csv = dir_ + "/people.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name,City\r\nAlvarez,Quito\r\nBergstrom,Malmo\r\n"));
  DOCUMENTSTR* d = view_->document;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(winMainPool(d), kvos::ToUtf16(csv).c_str());
  d->mergeDriver = 3;  // delimited text
  d->sourceMissing = 0;
  view_->block = 0;
  view_->design = 1;
  // storedRange: the design range kept from an earlier print (1 the
  // current design, 2 the second design only); its controls are off, so
  // it does not apply either.
  struct Case {
    const char* script;
    int32_t storedRange;
    int32_t quantityMode, quantity, rangeMode;
  } cases[] = {
      {"press 15; set 0 2; ok", 0, 0, 2, 0},
      {"press 41; ok", 0, 0, 1, 0},
      {"set 11 1; press 46; press 42; set 8 2; set 9 2; ok", 0, 0, 1, 0},
      {"ok", 1, 0, 1, 0},
      {"ok", 2, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + std::string(" kept range ") + std::to_string(c.storedRange));
    gxWriteCfgInt(u"PrintOptions", u"DesignRangeEnable", c.storedRange);
    gxWriteCfgInt(u"PrintOptions", u"DesignRangeFrom", 1);
    gxWriteCfgInt(u"PrintOptions", u"DesignRangeTo", 1);
    PRINTSETSTR s{};
    s.layoutSet = d->layoutSet;
    s.view = view_;
    s.layoutIndex = view_->layout >= 0 ? view_->layout : 0;
    s.requestedCopies = 1;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 2002: ") + c.script).c_str()));
    EXPECT_EQ(prnPrintDialog(HWND(), view_, &s, 0, 0), 1);
    EXPECT_EQ(s.quantityMode, c.quantityMode);
    EXPECT_EQ(s.quantity, c.quantity);
    EXPECT_EQ(s.designRange.mode, c.rangeMode);
  }
  gxWriteCfgInt(u"PrintOptions", u"DesignRangeEnable", 0);
}

// More Options over the open Print dialog: a record range typed on the
// merge page is counted by the Print dialog at once, as the page takes it
// (the dialog's sheets are those of the range while More Options is still
// open), and the Print dialog counts the same once it takes over again.
struct RangeCounting {
  PRINTSETSTR* settings = nullptr;
  VIEWSTR* view = nullptr;
  std::vector<std::u16string> sheets;  // the sheets text at each drawing
  bool optionsRun = false;
  std::u16string beforeOptions, afterOptions;
};
std::u16string SheetsText(const PRINTSETSTR* s) {
  const GXGENDIALOGSTR* f = s->printDialogFields;
  return f && f[PRN_PD_SHEETS_TEXT].text ? std::u16string(f[PRN_PD_SHEETS_TEXT].text) : std::u16string();
}
void CountRange(uint32_t dialog, int32_t item, HDC, void* user) {
  auto* r = static_cast<RangeCounting*>(user);
  if (dialog != 2002 || item != PRN_PD_PREVIEW_ITEM) return;
  r->sheets.push_back(SheetsText(r->settings));
  if (r->optionsRun) return;
  // More Options as the Print dialog runs it (the document's records
  // taken first), the range typed and the page then cancelled.
  r->optionsRun = true;
  r->beforeOptions = SheetsText(r->settings);
  prnLoadMergeRecords(r->settings, r->view->document);
  EXPECT_TRUE(gxScriptAdd("dialog 1211: press 203; set 4 2; set 5 3; cancel"));
  EXPECT_EQ(prnPrintOptionsDialog(HWND(), r->view, r->settings), 0);
  r->afterOptions = SheetsText(r->settings);
}

TEST_F(DesignPrintJourney, ARecordRangeTypedInMoreOptionsIsCountedAtOnce) {
  const std::string csv = dir_ + "/people.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name,City\r\nAlvarez,Quito\r\nBergstrom,Malmo\r\nCosta,Braga\r\n"
                                     "Dahl,Bergen\r\n"));
  DOCUMENTSTR* d = view_->document;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(winMainPool(d), kvos::ToUtf16(csv).c_str());
  d->mergeDriver = 3;  // delimited text
  d->sourceMissing = 0;
  d->flags |= MRG_FLAG_FIRST_NAMES;
  PRINTSETSTR s{};
  s.layoutSet = d->layoutSet;
  s.view = view_;
  s.layoutIndex = view_->layout >= 0 ? view_->layout : 0;
  s.requestedCopies = 1;
  s.firstSide = 0;
  s.endSide = 1;  // the front, as a print prepares it
  RangeCounting counting;
  counting.settings = &s;
  counting.view = view_;
  gxScriptClear();
  gxTestSetDrawnItemHook(CountRange, &counting);
  // Each action draws the sheet preview; the first runs More Options, the
  // second has the Print dialog count again.
  ASSERT_TRUE(gxScriptAdd("dialog 2002: set 0 1; set 0 1; cancel"));
  EXPECT_EQ(prnPrintDialog(HWND(), view_, &s, 0, 0), 0);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(counting.optionsRun);
  ASSERT_GE(counting.sheets.size(), 2u);
  EXPECT_NE(counting.beforeOptions, u"") << "no sheets counted";
  EXPECT_NE(counting.beforeOptions, u"0") << "no sheets counted";
  // Four records take twice the sheets of two.
  EXPECT_NE(counting.afterOptions, counting.beforeOptions) << "the range was not counted while More Options ran";
  EXPECT_EQ(counting.afterOptions, counting.sheets.back());
  EXPECT_EQ(s.mergeRecords, 2);
  gxScriptClear();
}

// More Options cancelled after a record range was typed: the range applied
// at once is what prints, not the record selection the document keeps
// (only OK would have cleared it). The names printed are read back from
// the PDF.
TEST_F(DesignPrintJourney, ARecordRangeKeptByACancelIsWhatPrints) {
  const std::string csv = dir_ + "/people.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name\r\nAlvarez\r\nBergstrom\r\nCosta\r\nDahl\r\n"));
  DOCUMENTSTR* d = view_->document;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(winMainPool(d), kvos::ToUtf16(csv).c_str());
  d->mergeDriver = 3;  // delimited text
  d->sourceMissing = 0;
  d->flags |= MRG_FLAG_FIRST_NAMES;
  ASSERT_TRUE(AddLabelTextFrame(d, MergeFieldElement(0), 7700, 10300, 3400, 300));
  // The selection kept: the first and third records.
  d->selectionList = static_cast<int32_t*>(vpAlloc(d->pools[0], 2 * sizeof(int32_t)));
  ASSERT_NE(d->selectionList, nullptr);
  d->selectionList[0] = 1;
  d->selectionList[1] = 3;
  d->selectionCount = 2;
  d->selectOnlyListed = 1;
  const std::string pdf = dir_ + "/range.pdf";
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 1211: press 203; set 4 2; set 5 3; cancel"));
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; press 31; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string out = dir_ + "/range.txt";
  ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + out + "' 2>/dev/null").c_str()), 0);
  const std::string text = kvtest::ReadFile(out);
  for (const char* name : {"Bergstrom", "Costa"}) EXPECT_NE(text.find(name), std::string::npos) << name << text;
  for (const char* name : {"Alvarez", "Dahl"}) EXPECT_EQ(text.find(name), std::string::npos) << name << text;
  EXPECT_EQ(d->selectionCount, 2) << "a cancel keeps the stored selection";
  gxScriptClear();
}

// A merge file holding only its line of field names has no record to
// merge: the print is no merge print (no sets, no question about merge
// fields), and the quantity mode and the design range are the user's.
TEST_F(DesignPrintJourney, AMergeFileOfOnlyFieldNamesPrintsWithoutMerging) {
  const std::string csv = dir_ + "/names.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name,City\r\n"));
  DOCUMENTSTR* d = view_->document;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(winMainPool(d), kvos::ToUtf16(csv).c_str());
  d->mergeDriver = 3;  // delimited text
  d->sourceMissing = 0;
  d->flags |= MRG_FLAG_FIRST_NAMES;
  view_->block = 0;
  view_->design = 1;
  gxWriteCfgInt(u"PrintOptions", u"DesignRangeEnable", 0);
  PRINTSETSTR s{};
  s.layoutSet = d->layoutSet;
  s.view = view_;
  s.layoutIndex = view_->layout >= 0 ? view_->layout : 0;
  s.requestedCopies = 1;
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2002: press 41; press 15; set 0 3; ok"));
  EXPECT_EQ(prnPrintDialog(HWND(), view_, &s, 0, 0), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0) << "no question about merge fields";
  EXPECT_EQ(s.mergeMode, 0);
  EXPECT_EQ(s.quantityMode, 1) << "sheets entered";
  EXPECT_EQ(s.sheets, 3);
  EXPECT_EQ(s.designRange.mode, 1);
  EXPECT_EQ(s.designRange.first, 1);
  gxScriptClear();
  gxWriteCfgInt(u"PrintOptions", u"DesignRangeEnable", 0);
}

// Printing merge sets from designs that show no merge field asks first:
// Cancel keeps the Print dialog open (shown again, as the user left it),
// OK prints. Once a design shows a merge field the print goes ahead
// without the question.
TEST_F(DesignPrintJourney, MergeSetsWithoutMergeFieldsAskBeforePrinting) {
  const std::string csv = dir_ + "/people.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name,City\r\nAlvarez,Quito\r\nBergstrom,Malmo\r\n"));
  DOCUMENTSTR* d = view_->document;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(winMainPool(d), kvos::ToUtf16(csv).c_str());
  d->mergeDriver = 3;  // delimited text
  d->sourceMissing = 0;
  view_->block = 0;
  view_->design = 0;
  gxWriteCfgInt(u"PrintOptions", u"DesignRangeEnable", 0);
  struct Case {
    const char* name;
    std::vector<const char*> script;
    int32_t result;
  } cases[] = {
      {"OK to the question prints", {"dialog 2002: ok", "box 1335 -> 1"}, 1},
      {"Cancel keeps the dialog, which is then cancelled",
       {"dialog 2002: ok", "box 1335 -> 2", "dialog 2002: cancel"},
       0},
      {"Cancel keeps the dialog, Print again and OK",
       {"dialog 2002: ok", "box 1335 -> 2", "dialog 2002: ok", "box 1335 -> 1"},
       1},
  };
  auto run = [&](const std::vector<const char*>& script) {
    PRINTSETSTR s{};
    s.layoutSet = d->layoutSet;
    s.view = view_;
    s.layoutIndex = view_->layout >= 0 ? view_->layout : 0;
    s.requestedCopies = 1;
    EXPECT_EQ(prnTakeBlockStock(&s), 1);
    gxScriptClear();
    for (const char* line : script) EXPECT_TRUE(gxScriptAdd(line)) << line;
    const int32_t result = prnPrintDialog(HWND(), view_, &s, 0, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    prnReleaseJobStock(&s);
    return result;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.script), c.result);
  }
  // Through the Print command: the question cancelled and then the dialog
  // prints nothing; answered OK the merge sets print to the file.
  const std::string pdf = dir_ + "/merged.pdf";
  const std::string pick = "dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; ok";
  gxScriptClear();
  for (const std::string& line : {pick, std::string("box 1335 -> 2"), std::string("dialog 2002: cancel")})
    ASSERT_TRUE(gxScriptAdd(line.c_str()));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  gxScriptClear();
  for (const std::string& line : {pick, std::string("box 1335 -> 1"), "dialog 2990: text 0 " + pdf + "; ok",
                                  std::string("dialog 2005: ok")})
    ASSERT_TRUE(gxScriptAdd(line.c_str()));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
  // A merge field on the first design: no question.
  ASSERT_TRUE(AddLabelTextFrame(d, MergeFieldElement(0), 7700, 10300, 3400, 300));
  EXPECT_EQ(run({"dialog 2002: ok"}), 1);
  gxScriptClear();
}

// Closing the program while a job prints: asked, the frame that was
// minimised with the job comes back (the question is the engine's to
// answer; a PDF job lets the program close); not asked, it stays as it is.
// The frame takes no input while the job prints and does again after it.
TEST_F(DesignPrintJourney, AQueryToCloseWhilePrintingRestoresTheMinimisedFrame) {
  GXWNDCLASS plain{0, DefWindowProc, 0, nullptr, u"PRNTESTFRAME"};
  if (!gxClassExists(plain.className)) gxRegisterClass(&plain);
  struct Seen {
    HWND frame;
    int32_t ask;
    int32_t calls = 0, answer = -1, iconicAfter = -1, enabledDuring = -1;
  };
  static Seen* seen = nullptr;
  const HWND saved = mnhWndFrame;
  for (const int32_t ask : {1, 0}) {
    SCOPED_TRACE(ask);
    Seen here{gxCreateWindow(u"PRNTESTFRAME", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, HWND(), 0,
                             nullptr, nullptr),
              ask};
    ASSERT_TRUE(here.frame);
    seen = &here;
    mnhWndFrame = here.frame;
    ShowWindow(here.frame, SW_MINIMIZE);
    // Outside a job nothing is restored.
    EXPECT_EQ(prnQueryCloseWhilePrinting(1), 1);
    EXPECT_TRUE(IsIconic(here.frame));
    // The program's drawer comes back however this ends, for what prints
    // after it.
    struct KeepDrawer {
      PRNDESIGNDRAWER before;
      ~KeepDrawer() { prnSetDesignDrawer(before); }
    } const keep{prnSetDesignDrawer([](PRINTJOBSTR* job, HDC dc, int32_t block, int32_t position, int32_t design,
                                       int32_t side) {
      if (seen->calls++ == 0) {
        seen->answer = prnQueryCloseWhilePrinting(seen->ask);
        seen->iconicAfter = IsIconic(seen->frame) ? 1 : 0;
        seen->enabledDuring = IsWindowEnabled(seen->frame) ? 1 : 0;
      }
      return prnDrawStoredDesign(job, dc, block, position, design, side);
    })};
    const std::string pdf = dir_ + "/closing-" + std::to_string(ask) + ".pdf";
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
    SendMessage(window_, WM_COMMAND, 448, 0);
    mnhWndFrame = saved;
    EXPECT_GT(here.calls, 0);
    EXPECT_EQ(here.answer, 1);
    EXPECT_EQ(here.iconicAfter, ask ? 0 : 1);
    EXPECT_EQ(here.enabledDuring, 0);
    EXPECT_TRUE(IsWindowEnabled(here.frame));
    EXPECT_TRUE(std::filesystem::exists(pdf));
    DestroyWindow(here.frame);
    seen = nullptr;
  }
}

// Export to PDF in the Print dialog: the export dialog asks for the file
// and resolution, and the job becomes a PDF export of the sheet there; the
// export dialog cancelled leaves the job as it was (here: the dialog is
// cancelled too, and nothing is written).
TEST_F(DesignPrintJourney, ExportToPdfFromThePrintDialog) {
  const std::string pdf = dir_ + "/exported.pdf";
  ASSERT_TRUE(gxScriptAdd("dialog 2002: press 52; ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1234: text 0 " + pdf + "; set 2 100; ok").c_str()));
  gxScriptAdd("dialog 2005: ok");
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string info = kvtest::printer::PdfInfo(pdf);
  EXPECT_EQ(kvtest::printer::PdfField(info, "Pages"), "1") << info;
  EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
  gxScriptClear();
  const std::string never = dir_ + "/never.pdf";
  ASSERT_TRUE(gxScriptAdd("dialog 2002: press 52; cancel"));
  ASSERT_TRUE(gxScriptAdd("dialog 1234: cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_FALSE(std::filesystem::exists(never));
}

// A stock whose second disc lies upside down (a chained grid turned by 180
// degrees). The PDF export draws each design once as a picture and places
// it again where the same design prints, which must not carry the upright
// picture of the first disc over to the turned one: each disc of the
// exported page shows what the PDF file printer draws there.
TEST_F(DesignPrintJourney, PdfExportDrawsATurnedLabelAsThePrinterDoes) {
  const std::string stocks = dir_ + "/stocks";
  std::filesystem::create_directories(stocks);
  ASSERT_TRUE(kvtest::WriteFile(stocks + "/turned.txt",
                                "stock Turned\n  id 7562\n  page 9921 14031\n"
                                "part Disc\n  type CD\n  origin 600 600\n  size 5669 5669\n  hole 1800 0\n"
                                "chain\n  grid 1 1\n  origin 600 7200\n  rotate180\n"));
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/stockbuild " + stocks + "/turned.txt " + stocks +
                         "/turned.dbx > /dev/null")
                            .c_str()),
            0);
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(stocks + "/").c_str()), 1);
  char16_t current[512] = {};
  gxGetCurrentPrinter(current, 512);
  // The sample's serial-number counter makes every label a drawing of its
  // own; without it the export draws a design once and places it again.
  DOCUMENTSTR* doc = view_->document;
  const int32_t counters = doc->counterCount;
  doc->counterCount = 0;

  auto print = [&](const std::string& pdf, bool exportPdf) {
    PRINTSETSTR s{};
    prnLoadPrintFlags(&s);
    int32_t map[PRN_MAX_BLOCKS];
    for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) map[b] = b == 0 ? ~0 : 0;
    EXPECT_EQ(prnSetJobStock(&s, view_->document->layoutSet, view_->layout, u"#7562,0", map), 1);
    // The first design only, on both discs of a sheet.
    s.designRange = PRNDESIGNRANGE{0, 0, 0, 0, 2, 1};
    s.quantity = s.requestedCopies = 2;
    const std::u16string file = kvos::ToUtf16(pdf);
    if (exportPdf) {
      s.outputKind = PRN_OUT_PDF;
      s.pdfResolution = 100;
      std::copy_n(file.c_str(), file.size() + 1, s.pdfFile);
    } else {
      gxSetCurrentPrinter(GX_PDF_PRINTER);
      s.outputKind = PRN_OUT_PRINTER;
      s.printToFile = 1;
      std::copy_n(file.c_str(), file.size() + 1, s.outputFile);
    }
    PRINTREQSTR request{};
    request.copies = 2;
    request.hideProgressDialog = 1;
    const int32_t ok = prnPrintDocument(view_->document->layoutSet, view_->document, view_, -1, 0, &request, &s, nullptr);
    EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), "1") << pdf;
    return ok;
  };
  const std::string exported = dir_ + "/exported.pdf", printed = dir_ + "/printed.pdf";
  ASSERT_EQ(print(exported, true), 1);
  ASSERT_EQ(print(printed, false), 1);
  gxSetCurrentPrinter(current[0] ? current : nullptr);
  doc->counterCount = counters;
  stkResetStockFilesForTest();

  // 50 dpi: 24 units a pixel; the discs start at pixel (25, 25) and
  // (25, 300) and are 236 pixels across.
  const kvtest::printer::Gray a = kvtest::printer::RenderPdfGray(exported, 1, 50);
  const kvtest::printer::Gray b = kvtest::printer::RenderPdfGray(printed, 1, 50);
  ASSERT_GT(a.height, 540);
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  constexpr int kSize = 236, kLeft = 25;
  struct Disc {
    const char* name;
    int top;
  };
  for (const Disc d : {Disc{"upright disc", 25}, Disc{"turned disc", 300}}) {
    SCOPED_TRACE(d.name);
    // Pixels of the export whose grey the printer's page has nowhere
    // near (a picture and a vector drawing put an edge a pixel apart).
    int differing = 0;
    for (int y = 1; y < kSize - 1; ++y)
      for (int x = 1; x < kSize - 1; ++x) {
        const int g = a.At(kLeft + x, d.top + y);
        int best = 255;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) best = std::min(best, std::abs(b.At(kLeft + x + dx, d.top + y + dy) - g));
        if (best > 48) ++differing;
      }
    EXPECT_LT(differing, kSize * kSize / 200) << differing << " pixels differ";
  }
}

}  // namespace
