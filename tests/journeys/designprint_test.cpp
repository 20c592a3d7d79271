// A user prints from the design view: File > Print (command 448) opens the
// Print dialog, where two copies are asked for on the PDF file printer;
// the print to a file asks for the file, and the sample's sheet arrives
// there once per copy. The same through the strip's Print Design(s)
// button (253), and a Print dialog cancelled prints nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printer_tools.h"
#include "printing/printing.h"
#include "printing/printsetup.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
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
    ASSERT_TRUE(kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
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
    ASSERT_TRUE(gxScriptAdd(("dialog 2013: text 0 " + pdf + "; ok").c_str()));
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
  ASSERT_TRUE(gxScriptAdd(("dialog 2013: text 0 " + pdf + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  prnSetProgramPrintFlags(flags, flags2);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), "1");
}

TEST_F(DesignPrintJourney, CancelledDialogsPrintNothing) {
  // The Print dialog cancelled; then the file prompt cancelled.
  const std::string pdf = dir_ + "/never.pdf";
  ASSERT_TRUE(gxScriptAdd("dialog 2002: cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  ASSERT_TRUE(gxScriptAdd(("dialog 2002: pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 2013: cancel"));
  SendMessage(window_, WM_COMMAND, 448, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  int32_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.path().extension() == ".pdf" ? 1 : 0;
  EXPECT_EQ(files, 0);
  EXPECT_TRUE(IsWindowEnabled(window_));
}

}  // namespace
