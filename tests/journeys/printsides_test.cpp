// A user prints a two-sided card: a project on a stock whose card is
// printed on both of its sides (built with the stock tool: the part's
// two-sided flag and two sides a label), with two designs, each side of
// each design filled with a colour of its own. The Print dialog's More
// Options offer the Sides page; its choices (front only, back only, both)
// are printed on the test's IPP printer, its order options (all fronts
// first, the backs reversed) to PDF files, and every page printed is read
// back: how many there are, and which design's side each shows, on the
// card where the stock places it (a back mirrored across the sheet).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/paint.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "ipp_printer.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printer_tools.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "printing/printsetup.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/winmsg.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// An A4 sheet with one card of 90 x 50 mm, its top-left corner 20 mm from
// the sheet's left and 30 mm from its top, printed on both sides.
constexpr char kStock[] =
    "stock Two-sided card\n  id 7631\n  page 210mm 297mm\n  sides 2\n"
    "part Card\n  type Card\n  twosided\n  origin 20mm 30mm\n  size 90mm 50mm\n";
constexpr double kCardLeft = 20, kCardTop = 30, kCardWidth = 90, kCardHeight = 50;
constexpr double kPageWidth = 210, kPageHeight = 297;
constexpr int kDpi = 20;

// A page rendered in colour by poppler's pdftoppm: 0xRRGGBB a pixel.
struct Page {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(double xMm, double yMm) const {
    const int x = static_cast<int>(xMm * kDpi / 25.4), y = static_cast<int>(yMm * kDpi / 25.4);
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

Page RenderPage(const std::string& pdf, int page) {
  Page out;
  const std::string base = kvtest::NewTempDir("sidepage") + "/p";
  if (kvtest::printer::Run("pdftoppm -r " + std::to_string(kDpi) + " -f " + std::to_string(page) + " -l " +
                           std::to_string(page) + " -singlefile '" + pdf + "' '" + base + "'") != 0)
    return out;
  const std::string b = kvtest::ReadFile(base + ".ppm");
  int w = 0, h = 0, maxval = 0, used = 0;
  if (std::sscanf(b.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255 || w <= 0 || h <= 0)
    return out;
  const size_t at = static_cast<size_t>(used) + 1;
  if (b.size() < at + static_cast<size_t>(w) * h * 3) return out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at + i * 3;
    out.pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return out;
}

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return d;
}

std::string Hex(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

// The four sides of the project: design 0's front and back, design 1's
// front and back.
enum Side { kFront0, kBack0, kFront1, kBack1 };
const char* const kSideNames[] = {"design 1 front", "design 1 back", "design 2 front", "design 2 back"};

class PrintSidesJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("printsides");
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVPRINTSIDESJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    // The stock, made by the stock tool.
    const std::string stocks = dir_ + "/stocks/";
    std::filesystem::create_directories(stocks);
    ASSERT_TRUE(kvtest::WriteFile(stocks + "card.txt", kStock));
    ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/stockbuild '" + stocks + "card.txt' '" + stocks +
                           "card.dbx' > /dev/null")
                              .c_str()),
              0);
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(stocks).c_str()), 1);
    // Backgrounds print; each print starts from the same side options.
    prnProgramPrintFlags(&flags_, &flags2_);
    prnSetProgramPrintFlags(PRN_FLAG_BACKGROUND | PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE, 0);
    MakeProject();
  }
  void TearDown() override {
    prnSetProgramPrintFlags(flags_, flags2_);
    if (client_) DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    gxScriptClear();
    stkResetStockFilesForTest();
    gxSetCurrentPrinter(nullptr);
  }

  // The project: a new document on the stock, a second design inserted as
  // the user inserts one, each side filled with a colour of the document's
  // table far from the others and from the paper; saved, closed and opened
  // again.
  void MakeProject() {
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, u"#7631,0", NEWDOC_REF_CHARS);
    HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board);
    VIEWSTR* view = winGetDocWin(board)->view;
    DOCUMENTSTR* d = view->document;
    LAYOUTSETSTR* set = d->layoutSet;
    ASSERT_EQ(stkLayoutSides(set, 0), 2);
    ASSERT_EQ(stkBlockCount(set, 0), 1);
    ASSERT_EQ(stkBlockFlags(set, 0, 0) & (GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED),
              GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED)
        << "the card is two-sided with both sides used";
    ASSERT_EQ(mfInsertDesigns(set, view, 1, 0, 0, 1, nullptr), 1);
    BLOCKSTR* block = mfBlock(set, 0, 0);
    ASSERT_EQ(block->designCount, 2);
    std::vector<int32_t> picked;
    for (int32_t i = 0; i < d->colours.count && picked.size() < 4; ++i) {
      // The table holds 0x00BBGGRR; the pages are read as 0xRRGGBB.
      const uint32_t bgr = objGetColorValue(d, i, 1);
      const uint32_t c = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
      bool apart = Distance(c, 0xFFFFFF) > 120;
      for (int32_t j : picked) apart = apart && Distance(c, colours_[j]) > 120;
      if (!apart) continue;
      colours_[picked.size()] = c;
      picked.push_back(i);
    }
    ASSERT_EQ(picked.size(), 4u) << "four colours apart in the document's table";
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t side = 0; side < 2; ++side) {
        LABELSIDESTR& s = block->rows[r].sides[side];
        s.flags = static_cast<uint16_t>((s.flags & ~MFSIDE_PICTURE) | MFSIDE_FILL);
        const uint8_t fill[6] = {0, 1, 100, 0, static_cast<uint8_t>(picked[r * 2 + side]), 0};
        std::copy(fill, fill + 6, s.colourFill);
      }
    project_ = dir_ + "/card.kvd";
    std::u16string name = kvos::ToUtf16(project_);
    ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
    SendMessage(board, WM_CLOSE, 0, 0);
    gxPump();
    board = winNewDocWindow(nullptr, name.c_str(), nullptr, 0);
    ASSERT_TRUE(board);
    DOCWINSTR* record = winGetDocWin(board);
    ASSERT_NE(record, nullptr);
    window_ = record->designView;
    ASSERT_TRUE(window_);
    view_ = record->view;
  }

  // The entry of a printer in the Print dialog's device list.
  static int32_t PrinterEntry(const std::u16string& name) {
    PRNPRINTERLIST list;
    prnFillPrinterList(HWND(), &list);
    for (int32_t i = 0; i < list.count; ++i)
      if (std::u16string(list.names.data() + list.starts[i]) == name) return i;
    return -1;
  }

  // Each page of the PDF file against the sides expected: the page count,
  // the sheet's size, the side's colour filling the card where the stock
  // places it, and paper around the card.
  void ExpectPages(const std::string& pdf, const std::vector<Side>& sides) {
    ASSERT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), std::to_string(sides.size()));
    for (size_t i = 0; i < sides.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1) + ", " + kSideNames[sides[i]]);
      const Page page = RenderPage(pdf, static_cast<int>(i + 1));
      ASSERT_GT(page.width, 0);
      EXPECT_NEAR(page.width, kPageWidth * kDpi / 25.4, 2);
      EXPECT_NEAR(page.height, kPageHeight * kDpi / 25.4, 2);
      const uint32_t want = colours_[sides[i]];
      // A back is printed mirrored across the sheet's width, where the
      // card's back lies once the sheet is turned over.
      const bool back = sides[i] == kBack0 || sides[i] == kBack1;
      const double left = back ? kPageWidth - kCardWidth - kCardLeft : kCardLeft, top = kCardTop;
      const double right = left + kCardWidth, bottom = kCardTop + kCardHeight;
      const struct {
        double x, y;
        bool card;
      } probes[] = {
          {(left + right) / 2, (top + bottom) / 2, true},
          {left + 4, top + 4, true},
          {right - 4, top + 4, true},
          {left + 4, bottom - 4, true},
          {right - 4, bottom - 4, true},
          {left - 4, (top + bottom) / 2, false},
          {right + 4, (top + bottom) / 2, false},
          {(left + right) / 2, top - 4, false},
          {(left + right) / 2, bottom + 4, false},
          {kPageWidth / 2, kPageHeight * 3 / 4, false},
      };
      for (const auto& p : probes) {
        const uint32_t got = page.At(p.x, p.y);
        const uint32_t expected = p.card ? want : 0xFFFFFF;
        EXPECT_LE(Distance(got, expected), 40) << "at " << p.x << " mm, " << p.y << " mm: " << Hex(got) << ", not "
                                               << Hex(expected) << " (sides " << Hex(colours_[0]) << " "
                                               << Hex(colours_[1]) << " " << Hex(colours_[2]) << " "
                                               << Hex(colours_[3]) << ")";
      }
    }
  }

  std::string dir_, project_;
  HWND client_ = HWND();
  HWND window_ = HWND();
  VIEWSTR* view_ = nullptr;
  uint32_t colours_[4] = {};
  uint16_t flags_ = 0;
  uint32_t flags2_ = 0;
};

// Choices of the Sides page, in the order a user makes them (each print
// starts from what the last confirmed one kept): the More Options steps
// (fields 7 back, 8 front, 9 reverse the backs, 10 all fronts first, 11
// pause; the print manager off), and the pages printed, two sheets a side
// (one card a sheet, two designs).
struct SidesCase {
  const char* what;
  const char* options;  // the steps of dialog 1211; none: More Options is not opened
  std::vector<Side> pages;
};

// Prints the project with the Print dialog on the device list's entry
// `device`, the Sides page set as the case says; `more` are further
// dialogs the print shows.
void PrintCase(HWND window, int32_t device, const SidesCase& c, const std::vector<std::string>& more) {
  if (c.options) {
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 1211: ") + c.options).c_str()));
  }
  ASSERT_TRUE(gxScriptAdd(
      ("dialog 2002: pick 2 " + std::to_string(device) + "; " + (c.options ? "press 31; " : "") + "ok").c_str()));
  for (const std::string& line : more) ASSERT_TRUE(gxScriptAdd(line.c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  gxScriptClear();
}

// The three choices, each to the IPP printer: both sides, the front only,
// the back only; between them a print whose Sides page is confirmed as it
// opens after a front-only print: a print starts with both sides of a
// two-sided card ticked, whatever the last print printed, and the order
// options kept.
TEST_F(PrintSidesJourney, EachChoiceOfTheSidesPageReachesTheIppPrinter) {
  const SidesCase cases[] = {
      {"both, all fronts first, the backs reversed",
       "set 17 0; set 7 1; set 8 1; set 9 1; set 10 1; set 11 0; ok", {kFront0, kFront1, kBack1, kBack0}},
      {"front only", "set 9 0; set 7 0; ok", {kFront0, kFront1}},
      {"as it opens after a front-only print", "ok", {kFront0, kFront1, kBack0, kBack1}},
      {"back only", "set 8 0; ok", {kBack0, kBack1}},
  };
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  const int32_t ipp = PrinterEntry(printer.Name16());
  ASSERT_GE(ipp, 0);
  int32_t job = 0;
  for (const SidesCase& c : cases) {
    SCOPED_TRACE(c.what);
    PrintCase(window_, ipp, c, {});
    // The printer takes one job at a time.
    ++job;
    ASSERT_EQ(printer.WaitForJobEnd(job), 9) << printer.JobAttributes(job);
    const std::vector<std::string> files = printer.JobFiles(job);
    ASSERT_EQ(files.size(), 1u);
    ExpectPages(files[0], c.pages);
  }
}

// The order options, each to a PDF file by the PDF printer: the sheets
// side by side or all fronts first, the backs in the sheets' order or
// reversed, a print that does not open More Options; then the backs
// reversed after all fronts exported by the Print dialog's Export to PDF.
TEST_F(PrintSidesJourney, TheSidesAndTheirOrderReachAPdfFile) {
  const int32_t pdfPrinter = PrinterEntry(GX_PDF_PRINTER);
  ASSERT_GE(pdfPrinter, 0);
  const SidesCase cases[] = {
      {"both, sheet by sheet", "set 17 0; set 7 1; set 8 1; set 9 0; set 10 0; set 11 0; ok",
       {kFront0, kBack0, kFront1, kBack1}},
      {"both, sheet by sheet, the backs reversed", "set 9 1; ok", {kFront0, kBack1, kFront1, kBack0}},
      {"both, all fronts first, the backs reversed", "set 10 1; ok", {kFront0, kFront1, kBack1, kBack0}},
      {"back only, reversed", "set 8 0; ok", {kBack1, kBack0}},
      {"front only", "set 9 0; set 7 0; ok", {kFront0, kFront1}},
      {"not opened after a front-only print", nullptr, {kFront0, kFront1, kBack0, kBack1}},
  };
  int n = 0;
  for (const SidesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pdf = dir_ + "/printed" + std::to_string(n++) + ".pdf";
    PrintCase(window_, pdfPrinter, c, {"dialog 2990: text 0 " + pdf + "; ok"});
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ExpectPages(pdf, c.pages);
  }
  SCOPED_TRACE("Export to PDF");
  const std::string pdf = dir_ + "/exported.pdf";
  ASSERT_TRUE(gxScriptAdd("dialog 1211: set 17 0; set 9 1; set 10 1; ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 2002: press 31; press 52; ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1234: text 0 " + pdf + "; set 2 100; ok").c_str()));
  gxScriptAdd("dialog 2005: ok");
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  ExpectPages(pdf, {kFront0, kFront1, kBack1, kBack0});
}

// A card whose back is not printed (the stock leaves it unused): the
// Print dialog and a print without it (the command line's and control
// file's way) both print the fronts alone, from the same rule.
TEST_F(PrintSidesJourney, ABackTheCardLeavesUnusedPrintsWithOrWithoutTheDialog) {
  ASSERT_TRUE(view_);
  LAYOUTSETSTR* set = view_->document->layoutSet;
  BLOCKDEFSTR* block = stkBlockDef(set, 0, 0);
  ASSERT_TRUE(block);
  for (LABELPARTSTR& g : block->geometry) g.flags = static_cast<uint16_t>(g.flags & ~GEO_BACK_USED);
  const int32_t pdfPrinter = PrinterEntry(GX_PDF_PRINTER);
  ASSERT_GE(pdfPrinter, 0);
  const std::string withDialog = dir_ + "/dialog.pdf";
  const SidesCase asOpened{"the dialog as it opens", nullptr, {kFront0, kFront1}};
  PrintCase(window_, pdfPrinter, asOpened, {"dialog 2990: text 0 " + withDialog + "; ok"});
  ASSERT_TRUE(std::filesystem::exists(withDialog));
  ExpectPages(withDialog, asOpened.pages);
  const std::string without = dir_ + "/nodialog.pdf";
  gxSetCurrentPrinter(GX_PDF_PRINTER);
  PRINTREQSTR print{};
  print.showPrintDialog = 0;
  print.hideProgressDialog = 1;
  print.copies = 1;
  gxCopyString(print.printToFile, kvos::ToUtf16(without).c_str(), 261);
  EXPECT_EQ(prnPrintDocument(set, view_->document, view_, -1, 0, &print, nullptr, nullptr), 1);
  ASSERT_TRUE(std::filesystem::exists(without));
  ExpectPages(without, {kFront0, kFront1});
  gxScriptClear();
}

}  // namespace
