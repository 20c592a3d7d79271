// A user picks where printing starts on the Print dialog's sheet preview:
// the sample's sheet shows the label the print takes in yellow and the
// rest grey; a click on the sheet's second disc makes printing start
// there, the preview follows, and the printed PDF has its ink on the
// second disc instead of the first.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/droplist.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printer_tools.h"
#include "data/counters.h"
#include "doc/document.h"
#include "ipp_printer.h"
#include "printing/calibration.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "printing/printoptions.h"
#include "printing/printsetup.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "gxmemman/pool.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/winmsg.h"

extern const GXRESTABLE gxres_kvl;

namespace {

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  void Add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  bool Empty() const { return right < left; }
  int Area() const { return Empty() ? 0 : (right - left + 1) * (bottom - top + 1); }
};

// What the sheet preview showed the last time it was drawn: where its
// yellow (printed) and grey labels lie on the white paper.
struct PreviewLook {
  Box yellow, paper, greyOnPaper;
  int drawn = 0;
  std::vector<std::u16string> printers;  // the current printer at each drawing
};

// The output's picture (control 25) as last drawn: its black pixels and
// the colour of its top-left corner (the 3-D border's dark grey).
int g_iconInk = -1;
COLORREF g_iconCorner = 0;

void ReadPreview(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog == 2002 && item == PRN_PD_ICON_ITEM) {
    int32_t w = 0, h = 0, stride = 0;
    g_iconInk = 0;
    g_iconCorner = gxGetPixel(dc, 0, 0) & 0xFFFFFF;
    if (gxGetDCImage(dc, &w, &h, &stride))
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) g_iconInk += (gxGetPixel(dc, x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    return;
  }
  if (dialog != 2002 || item != PRN_PD_PREVIEW_ITEM) return;
  auto* look = static_cast<PreviewLook*>(user);
  std::vector<std::u16string> printers = std::move(look->printers);
  char16_t current[512] = {0};
  gxGetCurrentPrinter(current, 512);
  printers.emplace_back(current);
  *look = PreviewLook{{}, {}, {}, look->drawn + 1, std::move(printers)};
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* pixels = gxGetDCImage(dc, &w, &h, &stride);
  if (!pixels) return;
  // The focus frame's band round the drawing is left out.
  for (int y = 3; y < h - 3; ++y) {
    for (int x = 3; x < w - 3; ++x) {
      const uint8_t* p = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
      const int b = p[0], g = p[1], r = p[2];
      if (r > 240 && g > 240 && b < 40) look->yellow.Add(x, y);
      if (r > 250 && g > 250 && b > 250) look->paper.Add(x, y);
    }
  }
  for (int y = std::max(0, look->paper.top); y <= look->paper.bottom; ++y) {
    for (int x = std::max(0, look->paper.left); x <= look->paper.right; ++x) {
      const uint8_t* p = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
      if (p[0] == 0xC0 && p[1] == 0xC0 && p[2] == 0xC0) look->greyOnPaper.Add(x, y);
    }
  }
}

// The ink of the printed page, by halves of the page height: how much
// lies in the upper and in the lower half.
void InkHalves(const std::string& pdf, const std::string& dir, long* upper, long* lower) {
  *upper = *lower = 0;
  ASSERT_EQ(std::system(("pdftoppm -gray -r 30 -singlefile '" + pdf + "' '" + dir + "/ink' 2>/dev/null").c_str()), 0);
  const std::string b = kvtest::ReadFile(dir + "/ink.pgm");
  int width = 0, height = 0, maxval = 0, used = 0;
  ASSERT_EQ(std::sscanf(b.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &used), 3);
  const size_t at = static_cast<size_t>(used) + 1;
  ASSERT_GE(b.size(), at + static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (static_cast<unsigned char>(b[at + static_cast<size_t>(y) * width + x]) < 200) ++(y < height / 2 ? *upper : *lower);
}

// The ink of a page of a PDF (at 100 dots per inch): the box of its
// pixels darker than near-white.
Box InkBox(const std::string& pdf, const std::string& dir, int page = 1) {
  Box box;
  const std::string out = dir + "/box";
  if (std::system(("pdftoppm -gray -r 100 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                   " -singlefile '" + pdf + "' '" + out + "' 2>/dev/null")
                      .c_str()) != 0)
    return box;
  const std::string b = kvtest::ReadFile(out + ".pgm");
  int width = 0, height = 0, maxval = 0, used = 0;
  if (std::sscanf(b.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &used) != 3) return box;
  const size_t at = static_cast<size_t>(used) + 1;
  if (b.size() < at + static_cast<size_t>(width) * height) return box;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (static_cast<unsigned char>(b[at + static_cast<size_t>(y) * width + x]) < 200) box.Add(x, y);
  return box;
}

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  const std::string p(path);
  return p.substr(0, p.rfind('/'));
}

class PrintDialogJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("printdialog");
    const std::string sample = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS viewClass{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(viewClass.className)) gxRegisterClass(&viewClass);
    ASSERT_TRUE(gxCfgOpen(u"KVPRINTDIALOGJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    HWND board = winNewDocWindow(nullptr, kvos::ToUtf16(sample).c_str(), nullptr, 0);
    ASSERT_TRUE(board);
    DOCWINSTR* record = winGetDocWin(board);
    ASSERT_NE(record, nullptr);
    window_ = record->designView;
    view_ = record->view;
    ASSERT_TRUE(window_);
    PRNPRINTERLIST list;
    prnFillPrinterList(HWND(), &list);
    for (int32_t i = 0; i < list.count; ++i)
      if (std::u16string(list.names.data() + list.starts[i]) == GX_PDF_PRINTER) pdfPrinter_ = i;
    ASSERT_GE(pdfPrinter_, 0);
    gxTestSetDrawnItemHook(ReadPreview, &look_);
  }
  void TearDown() override {
    gxTestSetDrawnItemHook(nullptr, nullptr);
    if (client_) DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    gxScriptClear();
  }
  void Print(const std::string& pdf, const std::string& actions) {
    ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; " + actions + "ok").c_str()));
    ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
    SendMessage(window_, WM_COMMAND, 448, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
  }

  std::string dir_;
  HWND client_ = HWND();
  HWND window_ = HWND();
  VIEWSTR* view_ = nullptr;
  int32_t pdfPrinter_ = -1;
  PreviewLook look_;
};

TEST_F(PrintDialogJourney, AClickOnTheSheetPreviewPicksWherePrintingStarts) {
  // As it opens: the sample prints both discs of its sheet, both yellow.
  const std::string both = dir_ + "/both.pdf";
  Print(both, "");
  ASSERT_GT(look_.drawn, 0);
  const Box yellow = look_.yellow, paper = look_.paper;
  ASSERT_FALSE(yellow.Empty());
  EXPECT_GT(yellow.bottom - yellow.top, (paper.bottom - paper.top) / 2) << "both discs are yellow";
  EXPECT_LT(look_.greyOnPaper.Area(), yellow.Area() / 10) << "no grey label";
  long upper = 0, lower = 0;
  InkHalves(both, dir_, &upper, &lower);
  EXPECT_GT(upper, 0);
  EXPECT_GT(lower, 0);

  // A click in the middle of the second disc, then one beside the sheet
  // (which changes nothing): printing starts at the second disc, the first
  // turns grey, and the first page has ink on the second disc only.
  const int x = (yellow.left + yellow.right) / 2, y = yellow.top + (yellow.bottom - yellow.top) * 3 / 4;
  const std::string second = dir_ + "/second.pdf";
  const std::string item = "set " + std::to_string(PRN_PD_PREVIEW_ITEM) + " ";
  Print(second, item + std::to_string(x | (y << 16)) + "; " + item + std::to_string(1 | (1 << 16)) + "; ");
  ASSERT_FALSE(look_.yellow.Empty());
  EXPECT_GT(look_.yellow.top, (yellow.top + yellow.bottom) / 2);
  ASSERT_FALSE(look_.greyOnPaper.Empty());
  EXPECT_LE(look_.greyOnPaper.top, yellow.top + 2);
  InkHalves(second, dir_, &upper, &lower);
  EXPECT_GT(lower, 0);
  EXPECT_LT(upper * 20, lower) << "the first disc stays blank";
}

// The designs chosen in the open dialog decide which labels the sheet
// preview shows printed, as they decide what prints: all designs colour
// both discs of the sample's sheet, the current design alone (the button,
// or the collapsed dialog's box) or a range of one design only the first
// disc, which is then the only one with ink.
TEST_F(PrintDialogJourney, TheSheetPreviewShowsTheDesignsChosen) {
  const std::string all = dir_ + "/all.pdf";
  Print(all, "");
  ASSERT_GT(look_.drawn, 0);
  const Box both = look_.yellow;
  ASSERT_FALSE(both.Empty());
  const int middle = (both.top + both.bottom) / 2;
  struct Case {
    const char* what;
    const char* actions;
    bool second;  // the second disc prints too
  } cases[] = {
      {"the current design", "press 41; ", false},
      {"the collapsed dialog's box", "set 11 1; press 46; ", false},
      {"a range of the second design", "press 42; set 8 2; set 9 2; ", false},
      {"all designs again", "press 40; ", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pdf = dir_ + "/designs" + std::to_string(n++) + ".pdf";
    Print(pdf, c.actions);
    ASSERT_FALSE(look_.yellow.Empty());
    EXPECT_LE(look_.yellow.top, both.top + 2);
    if (c.second) {
      EXPECT_GT(look_.yellow.bottom, middle);
      EXPECT_LT(look_.greyOnPaper.Area(), look_.yellow.Area() / 10) << "no grey label";
    } else {
      EXPECT_LT(look_.yellow.bottom, middle) << "the second disc is shown printed";
      ASSERT_FALSE(look_.greyOnPaper.Empty());
      EXPECT_GT(look_.greyOnPaper.bottom, middle) << "the second disc is grey";
    }
    long upper = 0, lower = 0;
    InkHalves(pdf, dir_, &upper, &lower);
    EXPECT_GT(upper, 0);
    if (c.second) EXPECT_GT(lower, 0);
    else EXPECT_LT(lower * 20, upper) << "the second disc has ink";
  }
  gxWriteCfgInt(u"PrintOptions", u"DesignRangeEnable", 0);
}

// The dialog's geometry each time its output picture is drawn (after every
// action): the window's height, the rectangles of the controls the size
// moves or keeps, and the paper-source list's open rectangle.
struct Geometry {
  int32_t height = 0;
  std::map<int32_t, RECT> at;
  RECT list{};
};
std::vector<Geometry> g_geometry;
const int32_t kMovedControls[] = {16, 17, 18, 22, 23, 24, 21, 19, 20, 48, 25, 26, 31, 32, 52, 3, 1, 2};
const int32_t kKeptControls[] = {12, 43, 28, 11, 30};

void ReadGeometry(uint32_t dialog, int32_t item, HDC, void*) {
  if (dialog != 2002 || item != PRN_PD_ICON_ITEM) return;
  Geometry g;
  RECT window{};
  gxGetDialogRect(HWND(), &window);
  g.height = window.bottom - window.top;
  for (int32_t c : kMovedControls) gxGetDlgItemRect(HWND(), c, &g.at[c]);
  for (int32_t c : kKeptControls) gxGetDlgItemRect(HWND(), c, &g.at[c]);
  gxGetDlgItemRect(HWND(), 10, &g.at[10]);
  gxSendGenDlgItemMessage(HWND(), 20, GX_DLM_GETLISTRECT, 0, reinterpret_cast<LPARAM>(&g.list));
  g_geometry.push_back(g);
}

// The Print dialog opens at the size the last print left (collapsed here:
// no quantity mode and no range, the current-design box instead), and its
// size switch expands and collapses it: the window grows by the band from
// the quantity's bottom to the range's bottom, the controls below the
// copies group move down by as much and the group grows, and back. The
// paper-source list opens at 5/4 of its width. The print goes ahead and
// the size it ended at is kept.
TEST_F(PrintDialogJourney, TheSizeSwitchMovesTheControlsBelowTheCopiesGroup) {
  gxWriteCfgInt(u"PrintOptions", u"IsFullSized", 0);
  g_geometry.clear();
  struct Opening {
    uint32_t rangeFlags = 0, boxFlags = 0, modeFlags = 0;
    int64_t expanded = -1;
  } opening;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR* items, int32_t, void* user) {
        if (id != 2002) return;
        auto* o = static_cast<Opening*>(user);
        o->rangeFlags = items[PRN_PD_RANGE_MODE].flags;
        o->boxFlags = items[PRN_PD_CURRENT_ONLY].flags;
        o->modeFlags = items[PRN_PD_MODE].flags;
        o->expanded = items[PRN_PD_EXPANDED].value;
      },
      &opening);
  gxTestSetDrawnItemHook(ReadGeometry, nullptr);
  Print(dir_ + "/sized.pdf", "press 47; press 47; press 47; ");
  gxTestSetDialogShownHook(nullptr, nullptr);
  gxTestSetDrawnItemHook(ReadPreview, &look_);
  EXPECT_EQ(opening.expanded, 0);
  EXPECT_TRUE(opening.rangeFlags & PRN_FIELD_HIDDEN);
  EXPECT_TRUE(opening.modeFlags & PRN_FIELD_HIDDEN);
  EXPECT_FALSE(opening.boxFlags & PRN_FIELD_HIDDEN);
  // Drawn as it opened, after the printer was picked and after each press.
  ASSERT_EQ(g_geometry.size(), 5u);
  Geometry small = g_geometry[1];
  Geometry whole = g_geometry[2];
  const int32_t band = whole.at[43].bottom - whole.at[12].bottom;
  ASSERT_GT(band, 0);
  EXPECT_EQ(whole.height - small.height, band);
  for (int32_t c : kMovedControls) {
    EXPECT_EQ(whole.at[c].top - small.at[c].top, band) << "control " << c;
    EXPECT_EQ(whole.at[c].bottom - whole.at[c].top, small.at[c].bottom - small.at[c].top) << "control " << c;
  }
  for (int32_t c : kKeptControls)
    EXPECT_TRUE(std::memcmp(&whole.at[c], &small.at[c], sizeof(RECT)) == 0) << "control " << c;
  EXPECT_EQ(whole.at[10].top, small.at[10].top);
  EXPECT_EQ(whole.at[10].bottom - small.at[10].bottom, band);
  // Collapsed again it is as it opened; expanded again as before.
  for (size_t i : {size_t{0}, size_t{3}}) {
    EXPECT_EQ(g_geometry[i].height, small.height) << i;
    for (int32_t c : kMovedControls) EXPECT_EQ(g_geometry[i].at[c].top, small.at[c].top) << i << " control " << c;
  }
  EXPECT_EQ(g_geometry[4].height, whole.height);
  const int32_t width = small.at[20].right - small.at[20].left;
  ASSERT_GT(width, 0);
  EXPECT_EQ(small.list.right - small.list.left, width * 5 / 4);
  EXPECT_EQ(gxGetCfgInt(u"PrintOptions", u"IsFullSized", -1), 1);
}

// The output list offers the add-ons that find a device; choosing the
// disc-drive add-on lists its drives and their qualities, and the print
// goes to the chosen drive in the chosen quality.
TEST_F(PrintDialogJourney, AnAddOnChosenAsTheOutputPrintsOnItsDevice) {
  std::string log;
  ASSERT_TRUE(gxScriptAdd("dialog 2002: pick 5 1; pick 2 1; pick 1 1; ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  void* module = dlopen((ProgramFolder() + "/printaddon/kvdrivecdprint.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr) << "the add-on was loaded for the print";
  auto logOf = reinterpret_cast<const char* (*)()>(dlsym(module, "TestEngineLog"));
  ASSERT_NE(logOf, nullptr);
  log = logOf();
  EXPECT_NE(log.find("geometry 1"), std::string::npos) << log;  // the second drive
  EXPECT_NE(log.find("print copy 1/"), std::string::npos) << log;
  // The device and quality chosen are kept for the add-on.
  EXPECT_EQ(gxGetCfgInt(u"Print\\Addon\\kvdrivecdprint", u"Device", -1), 1);
  EXPECT_EQ(gxGetCfgInt(u"Print\\Addon\\kvdrivecdprint", u"DeviceBin", -1), 1);
  dlclose(module);
}

// A stock of the disc drives' add-on for the sample's label type, offered
// by the templates catalogue: choosing the drives as the output takes that
// stock for the job (the one stock of the drive's setup, remembered for
// the output), and the job exported to PDF from the Print dialog places
// the label where the stock's table has its part (50 mm from the left,
// 70 mm from the top, 118 mm across). Back on the standard printer the
// print is on the sample's own sheet of two discs again.
TEST_F(PrintDialogJourney, AnAddOnStockChosenWithItsOutputPrintsWhereTheStockPlacesIt) {
  LAYOUTSETSTR* set = view_->document->layoutSet;
  const GXCHAR* type = stkBlockTypeName(set, 0, view_->layout);
  ASSERT_TRUE(type && type[0]);
  const std::string typeName = kvos::ToUtf8(type);
  // The program's stock files and the drive stock, scanned as one folder.
  const std::string stocks = dir_ + "/stocks";
  std::filesystem::create_directories(stocks);
  for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder() + "/TEMPLATE"))
    if (entry.path().extension() == ".dbx")
      std::filesystem::create_symlink(entry.path(), stocks + "/" + entry.path().filename().string());
  ASSERT_TRUE(kvtest::WriteFile(stocks + "/drive.txt",
                                "stock Drive sheet\n  id 9711\n  page 210mm 297mm\n"
                                "  attribute CustomPrintType = USE_BITMAP\n"
                                "  attribute CustomPrintDLL = kvdrivecdprint\\DiscA\n"
                                "part Disc\n  type " + typeName + "\n  disc\n  origin 50mm 70mm\n  size 118mm 118mm\n"
                                "  hole 15mm\n"));
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/stockbuild '" + stocks + "/drive.txt' '" + stocks +
                         "/drive.dbx' > /dev/null")
                            .c_str()),
            0);
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(stocks + "/").c_str()), 1);
  // The templates catalogue: Labels > Discs > Drives > the drive stock.
  catFree(5);
  catFree(0);
  catDefineAll();
  CATALOGSTR* entries = catCatalogue(0);
  entries->tree = gxInitHList(1);
  CATALOGSTR* templates = catCatalogue(5);
  templates->tree = gxInitHList(1);
  GXHLISTITEM* labels = gxAddHListItem(templates->tree, nullptr, u"Labels", 0, 0, 0, 0, -1);
  GXHLISTITEM* discs = gxAddHListItem(templates->tree, labels, u"Discs", 0, 0, 0, 0, -1);
  GXHLISTITEM* drives = gxAddHListItem(templates->tree, discs, u"Drives", 0, 0, 0, 0, -1);
  auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(entries->tree), sizeof(CATSTOCKENTRYSTR)));
  ASSERT_TRUE(e);
  e->head.kind = CATENTRY_STOCK;
  const std::u16string ref = u"#9711,0";
  e->head.nameOffset = catPoolAppend(entries, 0, static_cast<uint32_t>((ref.size() + 1) * 2), ref.c_str());
  e->description = e->printAddOn = e->keywords = -1;
  ASSERT_TRUE(gxAddHListItem(templates->tree, drives, u"Drive sheet", reinterpret_cast<intptr_t>(e), 0, 0, 0, -1));
  // The drives' first device (setup DiscA).
  gxWriteCfgInt(u"Print\\Addon\\kvdrivecdprint", u"Device", 0);
  const std::u16string remembered = u"Print\\Addon\\" + kvos::ToUtf16(typeName) + u"\\kvdrivecdprint\\DiscA";
  gxWriteCfgString(remembered.c_str(), u"StockID", u"");

  const std::string exported = dir_ + "/drive.pdf";
  ASSERT_TRUE(gxScriptAdd("dialog 2002: pick 5 1; press 52; ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1234: text 0 " + exported + "; set 2 100; ok").c_str()));
  gxScriptAdd("dialog 2005: ok");
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(exported));
  char16_t value[64] = {0};
  gxGetCfgString(remembered.c_str(), u"StockID", u"", value, 64);
  EXPECT_EQ(std::u16string(value), ref);
  // 100 dots per inch: a pixel is 0.254 mm. The ink lies on the stock's
  // disc and fills most of it.
  const Box ink = InkBox(exported, dir_);
  ASSERT_FALSE(ink.Empty());
  const double mm = 25.4 / 100;
  EXPECT_GE(ink.left * mm, 50 - 1.0);
  EXPECT_LE((ink.right + 1) * mm, 50 + 118 + 1.0);
  EXPECT_GE(ink.top * mm, 70 - 1.0);
  EXPECT_LE((ink.bottom + 1) * mm, 70 + 118 + 1.0);
  EXPECT_GT((ink.right - ink.left + 1) * mm, 59.0) << "most of the disc";
  EXPECT_GT((ink.bottom - ink.top + 1) * mm, 59.0) << "most of the disc";

  // The drives and then the standard printer again: the sample's own sheet,
  // both of its discs printed.
  gxScriptClear();
  const std::string own = dir_ + "/own.pdf";
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 5 1; pick 5 0; pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + own + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(own));
  // The printer's picture in its 3-D border beside the output list.
  EXPECT_GT(g_iconInk, 64 * 4) << "the printer icon at 64 x 64";
  EXPECT_EQ(g_iconCorner, 0x808080u);
  long upper = 0, lower = 0;
  InkHalves(own, dir_, &upper, &lower);
  EXPECT_GT(upper, 0);
  EXPECT_GT(lower, 0);
  catFree(5);
  catFree(0);
  catDefineAll();
  stkResetStockFilesForTest();
}

// The Print dialog's setup button (control 21) with the disc-drive add-on
// as the output opens the chosen drive's own setup; the quality it sets
// is kept for the add-on even when the print is then cancelled.
TEST_F(PrintDialogJourney, TheSetupButtonOpensTheDrivesOwnSetup) {
  gxWriteCfgInt(u"Print\\Addon\\kvdrivecdprint", u"DeviceBin", 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2002: pick 5 1; pick 2 1; press 21; cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  void* module = dlopen((ProgramFolder() + "/printaddon/kvdrivecdprint.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  auto logOf = reinterpret_cast<const char* (*)()>(dlsym(module, "TestEngineLog"));
  ASSERT_NE(logOf, nullptr);
  const std::string log = logOf();
  EXPECT_NE(log.find("setup 1"), std::string::npos) << log;  // the second drive's setup
  EXPECT_EQ(gxGetCfgInt(u"Print\\Addon\\kvdrivecdprint", u"DeviceBin", -1), 1);
  dlclose(module);
}

// More Options (control 31) as the user works it from the Print dialog:
// crop marks ticked there print outside the labels' corners and are kept
// for the next print; a cancelled More Options keeps what the last
// confirmed one chose; the marks box clicked off prints without them.
TEST_F(PrintDialogJourney, MoreOptionsChoicesReachThePrintAndAreKept) {
  uint16_t flags = 0;
  uint32_t flags2 = 0;
  prnProgramPrintFlags(&flags, &flags2);
  prnSetProgramPrintFlags(flags & ~PRN_FLAG_LABEL_MARKS, flags2 & ~PRN_FLAG2_CROP_MARKS);
  const std::string plainPdf = dir_ + "/plain.pdf";
  Print(plainPdf, "");
  const Box plain = InkBox(plainPdf, dir_);
  ASSERT_FALSE(plain.Empty());
  // What each print shows: as the plain print (no marks), crop marks
  // (standing off the labels' corners, so the ink reaches at least 2 mm,
  // 8 pixels at 100 dpi, further than the labels' own), or label outlines
  // (on the labels' edges: inside what the crop marks reach).
  enum Look { kPlain, kCrop, kOutlines };
  struct Case {
    const char* what;
    const char* options;  // the step of dialog 1211, or none
    Look look;
  } cases[] = {
      {"crop marks ticked", "set 14 1; set 18 0; ok", kCrop},
      {"kept for the next print", nullptr, kCrop},
      {"cancelled: the marks stay", "set 14 0; cancel", kCrop},
      {"the marks box clicked off", "press 301; ok", kPlain},
      {"label outlines", "set 14 1; set 18 1; ok", kOutlines},
  };
  auto grown = [](const Box& a, const Box& b) {
    return std::max({b.left - a.left, a.right - b.right, b.top - a.top, a.bottom - b.bottom});
  };
  Box crop, outlines;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pdf = dir_ + "/options" + std::to_string(n++) + ".pdf";
    if (c.options) {
      ASSERT_TRUE(gxScriptAdd((std::string("dialog 1211: ") + c.options).c_str()));
    }
    Print(pdf, c.options ? "press 31; " : "");
    const Box ink = InkBox(pdf, dir_);
    ASSERT_FALSE(ink.Empty());
    if (c.look == kCrop) {
      EXPECT_GE(grown(ink, plain), 8);
      crop = ink;
    } else if (c.look == kPlain) {
      EXPECT_LE(std::abs(grown(ink, plain)), 1);
    } else {
      outlines = ink;
    }
  }
  ASSERT_FALSE(crop.Empty());
  ASSERT_FALSE(outlines.Empty());
  EXPECT_GE(grown(crop, outlines), 8) << "crop marks reach beyond the outlines";
  prnProgramPrintFlags(nullptr, &flags2);
  EXPECT_FALSE(flags2 & PRN_FLAG2_CROP_MARKS) << "the outlines replaced the crop marks";
  prnSetProgramPrintFlags(flags, flags2);
}

// The serial number typed in the Print dialog becomes the document's
// counter at once (a Cancel keeps it); a text that is no number changes
// nothing.
TEST_F(PrintDialogJourney, TheSerialNumberTypedBecomesTheCounters) {
  DOCUMENTSTR* d = view_->document;
  ASSERT_NE(d, nullptr);
  auto current = [&]() -> int64_t {
    GXCHAR name[MRG_COUNTER_TEXT] = {0};
    if (!dlgGlobalCounterName(d, name, MRG_COUNTER_TEXT)) return -1;
    const int32_t at = mrgFindOrAddCounter(d, name, 0);
    const COUNTERLISTSTR list = mrgDocumentCounterList(d);
    return at >= 0 && at < list.count ? list.counters[at].current : -1;
  };
  d->modified = 0;
  ASSERT_TRUE(gxScriptAdd("dialog 2002: text 14 500; cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(current(), 500);
  EXPECT_EQ(d->modified, 1);
  ASSERT_TRUE(gxScriptAdd("dialog 2002: text 14 none; cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(current(), 500);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// The Print dialog driven through its controls to the test's IPP printer:
// two label sets entered, printing started at the sheet's second disc,
// More Options with the print manager off and the overflow check on, the
// size switch turned twice, the standard printer as the output, the device
// list at the IPP printer. One job of the pages those choices take
// arrives at the printer.
TEST_F(PrintDialogJourney, EveryControlToTheIppPrinter) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  PRNPRINTERLIST list;
  prnFillPrinterList(HWND(), &list);
  int32_t ipp = -1;
  for (int32_t i = 0; i < list.count; ++i) {
    const std::u16string name(list.names.data() + list.starts[i]);
    if (name == printer.Name16()) ipp = i;
    if (name == GX_PDF_PRINTER) pdfPrinter_ = i;  // the list now holds the IPP printer too
  }
  ASSERT_GE(ipp, 0);
  // Where the sheet preview shows the second disc.
  Print(dir_ + "/look.pdf", "");
  ASSERT_FALSE(look_.yellow.Empty());
  const int x = (look_.yellow.left + look_.yellow.right) / 2,
            y = look_.yellow.top + (look_.yellow.bottom - look_.yellow.top) * 3 / 4;
  ASSERT_TRUE(gxScriptAdd("dialog 1211: set 17 0; set 12 1; ok"));
  const std::string actions = "press 14; set 0 2; set " + std::to_string(PRN_PD_PREVIEW_ITEM) + " " +
                              std::to_string(x | (y << 16)) + "; press 31; pick 5 0; pick 2 " + std::to_string(ipp) +
                              "; press 47; press 47; ok";
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: " + actions).c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"UserPrintManager", -1), 0);
  EXPECT_EQ(printer.WaitForJobEnd(1), 9) << printer.JobAttributes(1);
  const std::vector<std::string> files = printer.JobFiles(1);
  ASSERT_EQ(files.size(), 1u);
  // Two sets of the sample's two designs from the second disc on: the
  // first sheet takes one, the rest fill two more sheets.
  EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(files[0]), "Pages"), "3");
  long upper = 0, lower = 0;
  InkHalves(files[0], dir_, &upper, &lower);
  EXPECT_GT(lower, 0);
  EXPECT_LT(upper * 20, lower) << "the first page starts at the second disc";
  uint16_t flags = 0;
  uint32_t flags2 = 0;
  prnProgramPrintFlags(&flags, &flags2);
  EXPECT_TRUE(flags2 & PRN_FLAG2_CHECK_OVERFLOW) << "the overflow check is kept";
  prnSetProgramPrintFlags(flags, flags2 & ~PRN_FLAG2_CHECK_OVERFLOW);
}

// A paper source chosen for a printer in the Print dialog (its bins after
// the printer's default bin) is the bin of the printer's calibration: the
// job asks the printer for that source, and the next Print dialog opens
// at it.
TEST_F(PrintDialogJourney, APaperSourceChosenIsTheBinThePrinterFeedsFrom) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  PRNPRINTERLIST list;
  prnFillPrinterList(HWND(), &list);
  int32_t ipp = -1;
  for (int32_t i = 0; i < list.count; ++i)
    if (std::u16string(list.names.data() + list.starts[i]) == printer.Name16()) ipp = i;
  ASSERT_GE(ipp, 0);
  struct Seen {
    std::vector<std::u16string> sources;
    int64_t chosen = -2;
    uint32_t flags = 0;
  } seen;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR* items, int32_t, void* user) {
        if (id != 2002) return;
        auto* s = static_cast<Seen*>(user);
        const GXGENDIALOGSTR& f = items[PRN_PD_SOURCE];
        s->sources.clear();
        for (int32_t i = 0; f.entries && i < f.entryCount; ++i) s->sources.emplace_back(f.entries[i]);
        s->chosen = f.value;
        s->flags = f.flags;
      },
      &seen);
  // The IPP printer's third bin ("manual", entry 3 after the default).
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(ipp) + "; pick 1 3; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(printer.WaitForJobEnd(1), 9);
  const std::string attributes = printer.JobAttributes(1);
  EXPECT_NE(attributes.find("media-source (keyword) = manual"), std::string::npos) << attributes;
  int32_t bin = 0;
  ASSERT_TRUE(prnCalibrationFeed(&bin, nullptr));
  EXPECT_EQ(bin, 3);
  // Opened again on the IPP printer: its bins, at the one chosen.
  ASSERT_TRUE(gxScriptAdd("dialog 2002: cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(seen.sources, (std::vector<std::u16string>{u"Printer's default bin", u"auto", u"main", u"manual",
                                                        u"by-pass-tray"}));
  EXPECT_EQ(seen.chosen, 3);
  EXPECT_FALSE(seen.flags & PRN_FIELD_DISABLED);
  gxTestSetDialogShownHook(nullptr, nullptr);
  gxSetCurrentPrinter(nullptr);
}

// The Setup button (control 21) on a printer opens that printer's settings;
// changed there, the Print dialog takes the printer's data again (its paper
// sources for the calibration of the job's paper, loaded anew); left as
// they were, nothing is taken again.
TEST_F(PrintDialogJourney, ThePrintersSetupChangedTakesThePrintersDataAgain) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  PRNPRINTERLIST list;
  prnFillPrinterList(HWND(), &list);
  int32_t ipp = -1;
  for (int32_t i = 0; i < list.count; ++i)
    if (std::u16string(list.names.data() + list.starts[i]) == printer.Name16()) ipp = i;
  ASSERT_GE(ipp, 0);
  struct Case {
    const char* what;
    const char* settings;
    int32_t loadsAfter;  // calibration loads after the printer's settings
  };
  const Case cases[] = {
      {"settings changed", "dialog 60100: pick 1 1; ok", 1},
      {"settings cancelled", "dialog 60100: cancel", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(ipp) + "; press 21; cancel").c_str()));
    ASSERT_TRUE(gxScriptAdd(c.settings));
    gxTraceCapture(true);
    SendMessage(window_, WM_COMMAND, 448, 0);
    const std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    const auto settings = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("dialog 60100", 0) == 0; });
    ASSERT_NE(settings, lines.end());
    EXPECT_EQ(std::count(settings, lines.end(), std::string("wait cursor 1311")), c.loadsAfter);
  }
  gxSetCurrentPrinter(nullptr);
}

// Two printers chosen in turn in the Print dialog: each takes effect as
// it is chosen (the sheet preview is drawn again while the IPP printer is
// the current printer), Cancel puts back the printer that was current,
// and Print keeps the last one chosen: the print goes to the PDF file
// only, and the next Print dialog opens at that printer.
TEST_F(PrintDialogJourney, TwoPrintersChosenInTurnPrintOnTheLast) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  PRNPRINTERLIST list;
  prnFillPrinterList(HWND(), &list);
  int32_t ipp = -1;
  for (int32_t i = 0; i < list.count; ++i) {
    const std::u16string name(list.names.data() + list.starts[i]);
    if (name == printer.Name16()) ipp = i;
    if (name == GX_PDF_PRINTER) pdfPrinter_ = i;
  }
  ASSERT_GE(ipp, 0);
  gxSetCurrentPrinter(nullptr);
  auto current = [] {
    char16_t name[512] = {0};
    gxGetCurrentPrinter(name, 512);
    return std::u16string(name);
  };
  const std::u16string before = current();
  ASSERT_NE(before, printer.Name16());
  auto seen = [&](const std::u16string& name) {
    return std::find(look_.printers.begin(), look_.printers.end(), name) != look_.printers.end();
  };
  // Chosen, then cancelled.
  look_.printers.clear();
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(ipp) + "; cancel").c_str()));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_TRUE(seen(printer.Name16())) << "the IPP printer was current while chosen";
  EXPECT_EQ(current(), before);
  EXPECT_EQ(gxIsUsingDefaultPrinter(nullptr, 0), 1);
  // The IPP printer, then the PDF printer; Print.
  look_.printers.clear();
  const std::string pdf = dir_ + "/last.pdf";
  ASSERT_TRUE(gxScriptAdd(
      ("dialog 2002: pick 2 " + std::to_string(ipp) + "; pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_TRUE(seen(printer.Name16()));
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(current(), GX_PDF_PRINTER);
  EXPECT_TRUE(printer.JobFiles(1).empty()) << "nothing went to the IPP printer";
  // The next print opens at the PDF printer.
  const std::string again = dir_ + "/again.pdf";
  ASSERT_TRUE(gxScriptAdd("dialog 2002: ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + again + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_TRUE(std::filesystem::exists(again));
  EXPECT_TRUE(printer.JobFiles(1).empty());
  gxSetCurrentPrinter(nullptr);
}

}  // namespace
