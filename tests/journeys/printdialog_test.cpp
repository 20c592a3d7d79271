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
#include <filesystem>
#include <string>
#include <vector>

#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printer_tools.h"
#include "printing/printdialog.h"
#include "printing/printsetup.h"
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
};

void ReadPreview(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog != 2002 || item != PRN_PD_PREVIEW_ITEM) return;
  auto* look = static_cast<PreviewLook*>(user);
  *look = PreviewLook{{}, {}, {}, look->drawn + 1};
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
    ASSERT_TRUE(gxScriptAdd(("dialog 2013: text 0 " + pdf + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
    SendMessage(window_, WM_COMMAND, 448, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
  }

  std::string dir_;
  HWND client_ = HWND();
  HWND window_ = HWND();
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

}  // namespace
