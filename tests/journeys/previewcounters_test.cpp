// Print preview of labels that number themselves: the user looks at the
// pages of a serial-numbered project, pages to the last one and prints from
// there, or closes the preview, and prints. Looking never uses up numbers:
// the labels printed from the preview carry the numbers a print without a
// preview would have printed, and a print after a closed preview goes on
// from the last number printed. The numbers are read from the PDF with
// poppler's pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/preview.h"
#include "printing/printing.h"
#include "printing/printsetup.h"
#include "serialproject.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/winmsg.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// The user at the preview: each time the message below arrives while a
// page is shown, the page is looked at (painted, as the screen paints it)
// and the next button of the list is pressed.
std::vector<int32_t> g_presses;
size_t g_pressed = 0;
std::vector<int32_t> g_pagesSeen;  // the page shown at each press
constexpr uint32_t kLookMessage = 0x0400 + 78;

HWND FrameItem(HWND frame, int32_t id) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(frame, &count);
  for (int32_t i = 0; children && i < count; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

LRESULT PreviewLookerProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != kLookMessage) return DefWindowProc(window, message, wParam, lParam);
  PRINTJOBSTR* job = prnCurrentJob();
  if (!job || !job->previewReady || !job->previewWindow || !job->previewPane || g_pressed >= g_presses.size())
    return 0;
  RECT client{};
  GetClientRect(job->previewPane, &client);
  HDC dc = gxGetDIBDC(std::max<int32_t>(1, client.right), std::max<int32_t>(1, client.bottom));
  SendMessage(job->previewPane, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
  gxDeleteDC(dc);
  g_pagesSeen.push_back(job->previewPage);
  const int32_t button = g_presses[g_pressed++];
  SendMessage(job->previewWindow, WM_COMMAND, (5u << 16) | static_cast<uint32_t>(button),
              static_cast<LPARAM>(FrameItem(job->previewWindow, button).id));
  if (g_pressed < g_presses.size()) PostMessage(window, kLookMessage, 0, 0);
  return 0;
}

HWND MakePreviewLooker() {
  static const bool registered = [] {
    GXWNDCLASS cls{0, PreviewLookerProc, 0, nullptr, u"KVPreviewLooker"};
    return gxRegisterClass(&cls) != 0 || gxClassExists(u"KVPreviewLooker");
  }();
  if (!registered) return HWND();
  const RECT place{0, 0, 10, 10};
  return gxCreateWindow(u"KVPreviewLooker", u"", 0, &place, HWND(), 0, nullptr, nullptr);
}

// The serial-numbered sample open in its board window with a design view.
class PreviewCountersJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("previewcounters");
    const std::string project = dir_ + "/serials.kvd";
    designs_ = serialproject::MakeSerialProject(project);
    ASSERT_GT(designs_, 0);
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS viewClass{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(viewClass.className)) gxRegisterClass(&viewClass);
    ASSERT_TRUE(gxCfgOpen(u"KVPREVIEWCOUNTERSJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    HWND board = winNewDocWindow(nullptr, kvos::ToUtf16(project).c_str(), nullptr, 0);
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
    gxCfgClose(0);
    gxScriptClear();
  }
  // The Print dialog of a print or a preview: two copies on the PDF file
  // printer; a print asks for its file (none: nothing is printed).
  void ScriptPrint(const std::string& pdf) {
    ASSERT_TRUE(gxScriptAdd(("dialog 2002: set 0 2; pick 2 " + std::to_string(pdfPrinter_) + "; ok").c_str()));
    if (pdf.empty()) return;
    ASSERT_TRUE(gxScriptAdd(("dialog 2990: text 0 " + pdf + "; ok").c_str()));
    ASSERT_TRUE(gxScriptAdd("dialog 2005: ok"));
  }
  // Print Preview with the user pressing `presses` one after the other;
  // `pdf` is the file a Print pressed in the preview writes (none when the
  // preview is closed).
  void Preview(const std::vector<int32_t>& presses, const std::string& pdf) {
    gxScriptClear();
    ScriptPrint(pdf);
    g_presses = presses;
    g_pressed = 0;
    g_pagesSeen.clear();
    HWND looker = MakePreviewLooker();
    ASSERT_TRUE(looker);
    PostMessage(looker, kLookMessage, 0, 0);
    SendMessage(window_, WM_COMMAND, 122, 0);
    DestroyWindow(looker);
    EXPECT_EQ(g_pressed, presses.size());
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  void Print(const std::string& pdf) {
    gxScriptClear();
    ScriptPrint(pdf);
    SendMessage(window_, WM_COMMAND, 448, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  // The numbers of two copies of every design, from `first` on.
  std::vector<std::string> Numbers(int32_t first) const {
    std::vector<std::string> numbers;
    for (int32_t n = first; n < first + designs_ * 2; ++n) {
      char text[16];
      std::snprintf(text, sizeof text, "%05d", n);
      numbers.push_back(text);
    }
    return numbers;
  }

  std::string dir_;
  int32_t designs_ = 0;
  HWND client_ = HWND();
  HWND window_ = HWND();
  int32_t pdfPrinter_ = -1;
};

TEST_F(PreviewCountersJourney, APreviewUsesUpNoSerialNumbers) {
  // Paged to the last page and printed from there: every page prints, with
  // the numbers from the first on.
  const std::string fromPreview = dir_ + "/from-preview.pdf";
  Preview({PRN_PV_NEXT, PRN_PV_PRINT}, fromPreview);
  ASSERT_EQ(g_pagesSeen.size(), 2u);
  EXPECT_EQ(g_pagesSeen.back(), 1) << "the print was pressed on the second page";
  ASSERT_TRUE(std::filesystem::exists(fromPreview));
  EXPECT_EQ(serialproject::SerialsIn(fromPreview, dir_), Numbers(1));

  // Looked at and closed, twice (once on the last page), then printed
  // without a preview: the numbers go on from those printed.
  Preview({PRN_PV_CLOSE}, "");
  Preview({PRN_PV_NEXT, PRN_PV_CLOSE}, "");
  const std::string plain = dir_ + "/plain.pdf";
  Print(plain);
  ASSERT_TRUE(std::filesystem::exists(plain));
  EXPECT_EQ(serialproject::SerialsIn(plain, dir_), Numbers(1 + designs_ * 2));
}

}  // namespace
