// A user calibrates a printer: Calibrate Printer (command 121) picks the
// PDF file printer and enters the offsets and scale corrections that move
// its print 1.5 mm to the right and 0.8 mm up; the sample printed through
// File > Print afterwards lies that far from where an uncalibrated print
// puts it, measured in the printed PDF. The calibration sheet printed from
// the dialog arrives as a page of its own, never onto the open document,
// and a Cancel keeps the stored calibration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printer_tools.h"
#include "printing/calibration.h"
#include "printing/printsetup.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/winmsg.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int kDpi = 600;

// The ink of a page (pdftoppm's grey PGM): the box of its pixels darker
// than near-white, in pixels.
struct InkBox {
  int left = -1, top = -1, right = -1, bottom = -1;
};

InkBox Ink(const std::string& pgm) {
  const std::string b = kvtest::ReadFile(pgm);
  int width = 0, height = 0, maxval = 0, used = 0;
  InkBox box;
  if (std::sscanf(b.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &used) != 3 || maxval != 255) return box;
  const size_t at = static_cast<size_t>(used) + 1;
  if (b.size() < at + static_cast<size_t>(width) * height) return box;
  box.left = width;
  box.top = height;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = reinterpret_cast<const unsigned char*>(b.data() + at + static_cast<size_t>(y) * width);
    for (int x = 0; x < width; ++x) {
      if (row[x] > 230) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

double Mm(int pixels) { return pixels * 25.4 / kDpi; }

class CalibrationJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("calibration");
    const std::string sample = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS viewClass{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(viewClass.className)) gxRegisterClass(&viewClass);
    ASSERT_TRUE(gxCfgOpen(u"KVCALIBRATIONJOURNEY"));
    gxWriteCfgString(u"Calibrate", u"NumberCalibrations", nullptr);
    gxWriteCfgString(u"Calibrate", u"CData1", nullptr);
    *prnCurrentCalibration() = CALIBRATIONSTR{};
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
  }
  void TearDown() override {
    if (client_) DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxWriteCfgString(u"Calibrate", u"NumberCalibrations", nullptr);
    gxWriteCfgString(u"Calibrate", u"CData1", nullptr);
    gxCfgClose(0);
    *prnCurrentCalibration() = CALIBRATIONSTR{};
    gxSetCurrentPrinter(nullptr);
    gxScriptClear();
  }

  // File > Print to the PDF file printer, into `name`; the ink of its page.
  InkBox Print(const std::string& name) {
    const std::string pdf = dir_ + "/" + name + ".pdf";
    EXPECT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
    EXPECT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
    EXPECT_TRUE(gxScriptAdd("dialog 2005: ok"));
    SendMessage(window_, WM_COMMAND, 448, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    const std::string out = dir_ + "/" + name;
    EXPECT_EQ(std::system(("pdftoppm -gray -r " + std::to_string(kDpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" +
                           out + "' 2>/dev/null")
                              .c_str()),
              0);
    return Ink(out + ".pgm");
  }

  std::string dir_;
  HWND client_ = HWND();
  HWND window_ = HWND();
  int32_t pdfPrinter_ = -1;
};

TEST_F(CalibrationJourney, ACalibratedPrintLiesWhereTheCalibrationMovesIt) {
  const InkBox plain = Print("plain");
  ASSERT_GT(plain.right, plain.left);
  ASSERT_GT(plain.left, 50) << "the ink must not touch the page's edge";
  ASSERT_GT(plain.top, 50);

  // Calibrate Printer: the PDF file printer; 2/40 inch right less 2/2,000
  // of the page's width, 1/40 inch up and 1/2,000 of its height more.
  // On A4 that is 70 and -37 units of 1/1200 inch: +1.48 mm and -0.78 mm,
  // and each label's own place scaled by the same corrections: the first
  // disc (46 mm across, 21.5 mm down) by -0.05 and +0.01 mm, the second
  // (157.5 mm down), whose edge is the ink's bottom, by +0.08 mm.
  ASSERT_TRUE(gxScriptAdd(("dialog 1025: pick 9 " + std::to_string(pdfPrinter_) +
                           "; set 0 2; set 1 -1; set 2 -2; set 3 1; ok")
                              .c_str()));
  SendMessage(window_, WM_COMMAND, 121, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);

  const InkBox moved = Print("calibrated");
  EXPECT_NEAR(Mm(moved.left - plain.left), 1.5, 0.1);
  EXPECT_NEAR(Mm(moved.right - plain.right), 1.5, 0.1);
  EXPECT_NEAR(Mm(moved.top - plain.top), -0.8, 0.1);
  EXPECT_NEAR(Mm(moved.bottom - plain.bottom), -0.7, 0.1);

  // The dialog again, cancelled: the print stays where it was calibrated.
  ASSERT_TRUE(gxScriptAdd("dialog 1025: set 0 -40; set 1 40; cancel"));
  SendMessage(window_, WM_COMMAND, 121, 0);
  const InkBox again = Print("again");
  EXPECT_EQ(again.left, moved.left);
  EXPECT_EQ(again.top, moved.top);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(CalibrationJourney, TheCalibrationSheetPrintsFromTheDialog) {
  // The sheet goes to the printer chosen in the dialog, the PDF file
  // printer, which asks for its file; the dialog stays open and its OK
  // stores the values the sheet was printed with.
  const std::string pdf = dir_ + "/sheet.pdf";
  ASSERT_TRUE(gxScriptAdd(("dialog 1025: pick 9 " + std::to_string(pdfPrinter_) + "; set 0 4; press 20; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
  SendMessage(window_, WM_COMMAND, 121, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string info = kvtest::printer::PdfInfo(pdf);
  EXPECT_EQ(kvtest::printer::PdfField(info, "Pages"), "1") << info;
  EXPECT_EQ(prnCurrentCalibration()->hOffset, 4);
  // Its ink: rulers through the centre and the sample's label outlines.
  ASSERT_EQ(std::system(("pdftoppm -gray -r 100 -singlefile '" + pdf + "' '" + dir_ + "/sheet' 2>/dev/null").c_str()),
            0);
  const InkBox ink = Ink(dir_ + "/sheet.pgm");
  EXPECT_GT(ink.right, ink.left);
}

TEST_F(CalibrationJourney, TheCalibrationSheetNeverReplacesTheOpenDocument) {
  // The file the sheet is asked to go into is the document open in the
  // window, reached directly or through a link: nothing is written, the
  // user is told why, and the document keeps its bytes.
  const std::string sample = dir_ + "/summer.kvd";
  const std::string link = dir_ + "/link.pdf";
  std::filesystem::create_symlink(sample, link);
  const std::string before = kvtest::ReadFile(sample);
  for (const std::string& target : {sample, link}) {
    SCOPED_TRACE(target);
    gxTraceCapture(true);
    ASSERT_TRUE(gxScriptAdd(("dialog 1025: pick 9 " + std::to_string(pdfPrinter_) + "; press 20; cancel").c_str()));
    ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + target + "; ok").c_str()));
    SendMessage(window_, WM_COMMAND, 121, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    bool told = false;
    for (const std::string& line : gxTraceLines())
      told = told || (line.rfind("box ", 0) == 0 && line.find("never replaces") != std::string::npos);
    gxTraceCapture(false);
    EXPECT_TRUE(told) << "the refusal is shown to the user";
    EXPECT_EQ(kvtest::ReadFile(sample), before);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
}

}  // namespace
