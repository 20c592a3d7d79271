// A project whose sheet holds a grid of 1,000 x 1,000 tiny labels (each
// 1/120 inch square, far below a pixel at 50 dpi), made by the designer's
// new-document window from the geometry a custom stock gives, saved, and
// rendered by kvrender: the render finishes (its time is bound by the
// picture's pixels, not by the labels) and shows the sheet's labels as
// their outlines' grey over the paper.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "doc/layoutset.h"
#include "stocks/catalogues.h"
#include "stocks/stocks.h"
#include "doc/newdocreq.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngalpha.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = KV_BIN_DIR;

class GridRenderJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("gridrender");
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVGRIDRENDERJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
  }
  void TearDown() override {
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
  }
  HWND client_;
  std::string dir_;
};

TEST_F(GridRenderJourney, AMillionLabelSheetRendersInTimeBoundByItsPixels) {
  // 1,000 columns and rows of 10-unit discs (with a 4-unit hole) 2 units
  // apart from (6, 6): a sheet of 12,000 units (10 inches) a side.
  static LABELPARTSTR parts[1] = {
      {GEO_DISC | GEO_FRONT_USED, 1000, 1000, 6, 6, 10, 10, 2, 2, 0, 0, 0, 0, 0, 0, 4, 0},
  };
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  request.layouts[0].ownGeometry = 1;
  request.layouts[0].sheet = SHEETLAYOUTSTR{0, nullptr, 0, 12000, 12000, 1, 1, 1, 1};
  request.layouts[0].parts = parts;
  HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board);
  VIEWSTR* view = winGetDocWin(board)->view;
  ASSERT_NE(view, nullptr);
  const std::string project = dir_ + "/grid.kvd";
  std::u16string name = kvos::ToUtf16(project);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  SendMessage(board, WM_CLOSE, 0, 0);

  for (const char* pass : {"", "--print "}) {
    SCOPED_TRACE(*pass ? "print pass" : "screen pass");
    const std::string png = dir_ + "/grid.png";
    const std::string command = "timeout 600 '" + kBin + "/kvrender' --dpi 50 " + pass + "'" + project + "' '" + png +
                                "' >/dev/null 2>'" + dir_ + "/kvrender.err'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir_ + "/kvrender.err");
    RgbaImage image;
    ASSERT_TRUE(ReadPngRgba(png, &image));
    ASSERT_EQ(image.width, 500);
    ASSERT_EQ(image.height, 500);
    // On screen every pixel of the grid holds labels and shows their
    // outlines' grey; the print pass has the paper alone.
    for (const int32_t at : {1, 125, 250, 498}) {
      SCOPED_TRACE(at);
      EXPECT_EQ(image.Rgb(at, at), *pass ? 0xFFFFFFu : 0xC0C0C0u);
      EXPECT_EQ(image.Rgb(at, 499 - at), *pass ? 0xFFFFFFu : 0xC0C0C0u);
    }
  }
}

// The same grid as a stock of the catalogue (built by the stock tool from
// its text), with disc labels and centre holes: a project made on it
// renders on screen and as the print pass, and the chooser previews it.
TEST_F(GridRenderJourney, AMillionLabelStockRenders) {
  namespace fs = std::filesystem;
  const std::string templates = dir_ + "/templates/";
  fs::create_directories(templates);
  fs::create_directories(dir_ + "/index");
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/grid.txt",
                                "stock Grid sheet\n  id 7391\n  page 12000 12000\npart Dot\n  type DiscLabel\n  disc\n"
                                "  grid 1000 1000\n  origin 6 6\n  step 2 2\n  size 10 10\n  hole 4\n"));
  ASSERT_EQ(std::system(("'" + kBin + "/stockbuild' '" + dir_ + "/grid.txt' '" + templates + "grid.dbx' >/dev/null").c_str()),
            0);
  // The stock files of this folder only, as the program reads them at
  // start; read again from the program's folder afterwards.
  stkResetStockFilesForTest();
  ASSERT_TRUE(stkScanStockFolder(kvos::ToUtf16(templates).c_str()));
  catSetFolders(kvos::ToUtf16(templates).c_str(), u"", u"", kvos::ToUtf16(dir_ + "/index/").c_str());
  catDefineAll();
  ASSERT_TRUE(catLoad(0, 0));
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#7391,0", NEWDOC_REF_CHARS);
  HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
  catFree(0);
  catSetFolders(nullptr, nullptr, nullptr, nullptr);
  catDefineAll();
  stkResetStockFilesForTest();
  ASSERT_TRUE(board);
  VIEWSTR* view = winGetDocWin(board)->view;
  const std::string project = dir_ + "/stock.kvd";
  std::u16string name = kvos::ToUtf16(project);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  SendMessage(board, WM_CLOSE, 0, 0);
  for (const char* pass : {"", "--print "}) {
    SCOPED_TRACE(*pass ? "print pass" : "screen pass");
    const std::string png = dir_ + "/stock.png";
    const std::string command = "timeout 600 '" + kBin + "/kvrender' --dpi 50 " + pass + "'" + project + "' '" + png +
                                "' >/dev/null 2>'" + dir_ + "/kvrender.err'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir_ + "/kvrender.err");
    RgbaImage image;
    ASSERT_TRUE(ReadPngRgba(png, &image));
    EXPECT_EQ(image.width, 500);
    EXPECT_EQ(image.height, 500);
  }
  // The stock chooser's preview of the stock: a pixel per label at most.
  const std::string preview = dir_ + "/preview.png";
  const std::string command = "timeout 600 '" + kBin + "/kvcatalog' --program '" + templates + "' --user '" + dir_ +
                              "/user' --index '" + dir_ + "/index' --preview '#7391,0' '" + preview + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(fs::exists(preview));
}

}  // namespace
