// The board of the sample's disc sheet rendered to PNG by the render tool
// and read back with libpng: the paper around and between the labels, the
// grey outline of each disc and of its centre hole, and the hole left
// open, where the product table puts them (KV-FF2-A4: discs of radius
// 59 mm with holes of radius 8.5 mm, the first at 46 mm, 21.5 mm from the
// sheet's corner, the second 136 mm below it). Then a project on a stock
// whose labels carry offsets of their own, rendered with the designer's
// Safe Margins switch off and on: either way the translucent band over
// the part of each label the printer cannot reach (a ring on the disc,
// four bands on the card), where the stock's numbers put it, as the board
// shows it; the switch only widens it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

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
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngalpha.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "toolrun.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int kDpi = 100;
int Px(double mm) { return static_cast<int>(std::floor(mm * kDpi / 25.4)); }

bool White(uint32_t c) { return c == 0xFFFFFF; }
// The board's light grey (192, 192, 192) as a one-pixel line leaves it.
bool Grey(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r >= 150 && r <= 235 && std::abs(r - g) < 16 && std::abs(g - b) < 16;
}

// Whether a grey pixel lies on the row within two pixels of x.
bool GreyNear(const RgbaImage& im, int x, int y) {
  for (int d = -2; d <= 2; ++d)
    if (Grey(im.Rgb(x + d, y))) return true;
  return false;
}

TEST(BoardRenderJourney, TheDiscSheetShowsPaperOutlinesAndCentreHoles) {
  const std::string dir = kvtest::NewTempDir("boardrender");
  const std::string png = dir + "/sheet.png";
  const ToolRun run = RunTool("kvrender", "--dpi " + std::to_string(kDpi) + " --layout 0 '" +
                                              std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd' '" + png + "'");
  ASSERT_EQ(run.status, 0);
  RgbaImage im;
  ASSERT_TRUE(ReadPngRgba(png, &im));
  // The A4 sheet.
  EXPECT_EQ(im.width, Px(210));
  EXPECT_EQ(im.height, Px(297));
  // Paper: a corner of the sheet and the gap between the two discs.
  EXPECT_TRUE(White(im.Rgb(Px(10), Px(10))));
  EXPECT_TRUE(White(im.Rgb(Px(105), Px(21.5 + 118 + 9))));
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("disc " + std::to_string(k + 1));
    const double cxMm = 46 + 59, cyMm = 21.5 + 59 + 136 * k;
    const int cx = Px(cxMm), cy = Px(cyMm);
    // The disc's outline at its left and right edges, paper just outside.
    EXPECT_TRUE(GreyNear(im, Px(cxMm - 59), cy));
    EXPECT_TRUE(GreyNear(im, Px(cxMm + 59), cy));
    EXPECT_TRUE(White(im.Rgb(Px(cxMm - 59) - 5, cy)));
    EXPECT_TRUE(White(im.Rgb(Px(cxMm + 59) + 5, cy)));
    // The design inside the disc is not paper.
    EXPECT_FALSE(White(im.Rgb(Px(cxMm + 30), cy)));
    // The centre hole: outlined, open in the middle.
    EXPECT_TRUE(GreyNear(im, Px(cxMm - 8.5), cy));
    EXPECT_TRUE(GreyNear(im, Px(cxMm + 8.5), cy));
    EXPECT_TRUE(White(im.Rgb(cx, cy)));
    EXPECT_TRUE(White(im.Rgb(Px(cxMm + 5), cy)));
  }
}

// A 10 x 5 in sheet: a 4 in disc with a 1.5 in hole, its labels offset
// 0.2 in (240 units) each way, and a 4 x 3 in card offset 0.2 in across and
// 0.4 in (480 units) down. With the switch off each band is as wide as the
// offset across or down: 20 pixels on the disc, 20 at the card's sides and
// 40 at its top and bottom at 100 dpi; with it on a label's band is as wide
// on every side as its largest offset (40 all round the card).
class BoardBandJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("boardband");
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVBOARDBANDJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    stocks_ = dir_ + "/stocks/";
    std::filesystem::create_directories(stocks_);
    ASSERT_TRUE(kvtest::WriteFile(stocks_ + "band.txt",
                                  "stock Band\n  id 7571\n  page 12000 6000\n"
                                  "part Disc\n  type CD\n  origin 600 600\n  size 4800 4800\n  hole 1800 0\n"
                                  "  offset 240 240\n  disc\n"
                                  "part Card\n  type Card\n  origin 6600 600\n  size 4800 3600\n"
                                  "  offset 240 480\n"));
    ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/stockbuild " + stocks_ + "band.txt " + stocks_ +
                           "band.dbx > /dev/null")
                              .c_str()),
              0);
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(stocks_).c_str()), 1);
  }
  void TearDown() override {
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    stkResetStockFilesForTest();
  }
  // A new project on the stock whose designs are filled with document
  // colour 4 on their fronts; that colour.
  uint32_t MakeProject(const std::string& path) {
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, u"#7571,0", NEWDOC_REF_CHARS);
    HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    EXPECT_TRUE(board);
    if (!board) return 0;
    VIEWSTR* view = winGetDocWin(board)->view;
    DOCUMENTSTR* d = view->document;
    LAYOUTSETSTR* set = d->layoutSet;
    EXPECT_EQ(stkBlockCount(set, 0), 2);
    for (int32_t b = 0; b < stkBlockCount(set, 0); ++b) {
      BLOCKSTR* block = mfBlock(set, 0, b);
      EXPECT_GE(block->designCount, 1);
      if (block->designCount < 1) continue;
      LABELSIDESTR& front = block->rows[0].sides[0];
      front.flags = static_cast<uint16_t>(front.flags | MFSIDE_FILL);
      const uint8_t fill[6] = {0, 1, 100, 0, 4, 0};
      std::copy(fill, fill + 6, front.colourFill);
    }
    const uint32_t colour = objGetColorValue(d, 4, 0) & 0xFFFFFF;
    std::u16string name = kvos::ToUtf16(path);
    EXPECT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
    SendMessage(board, WM_CLOSE, 0, 0);
    return colour;
  }
  // kvrender in its own process with the designer's settings: the stock
  // folder and the Safe Margins switch.
  bool Render(const std::string& project, const std::string& png, bool safeMargins, RgbaImage* image) {
    const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
    std::filesystem::create_directories(settings);
    if (!kvtest::WriteFile(settings + "/BCPlumerix.cfg", "[Templates]\nDirectory=" + stocks_ +
                                                             "\n[BCPlumerix]\nUnprintableRegion=" +
                                                             (safeMargins ? "1" : "0") + "\n"))
      return false;
    const ToolRun run = RunTool("kvrender", "--dpi " + std::to_string(kDpi) + " --layout 0 '" + project + "' '" + png + "'");
    std::filesystem::remove(settings + "/BCPlumerix.cfg");
    return run.status == 0 && ReadPngRgba(png, image);
  }
  HWND client_{};
  std::string dir_, stocks_;
};

// White laid over c at 220 of 255, as the band blends.
uint32_t Blend(uint32_t c) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t v = (c >> shift) & 0xFF;
    out |= ((255 * 220 + v * 35 + 127) / 255) << shift;
  }
  return out;
}
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 4) return false;
  return true;
}

TEST_F(BoardBandJourney, TheSheetShowsTheUnprintableBandTheSwitchSetsItsWidth) {
  const std::string project = dir_ + "/band.kvd";
  const uint32_t fill = MakeProject(project);
  ASSERT_TRUE(std::filesystem::exists(project));
  ASSERT_FALSE(Near(fill, 0xFFFFFF)) << "the fill must differ from the paper to show the band";
  const uint32_t band = Blend(fill);
  ASSERT_FALSE(Near(band, fill));
  // 12 units a pixel: the disc's centre (3000, 3000) units, radius 2400,
  // hole radius 900, band 240; the card from (6600, 600) to (11400, 4200),
  // band 480.
  const int cx = 250, cy = 250;
  enum What { kPaper, kFill, kBand, kOutline };
  struct Probe {
    int x, y;
    What off, on;
    const char* where;
  } probes[] = {
      {cx - 190, cy, kBand, kBand, "disc: in the ring, left"},
      {cx + 190, cy, kBand, kBand, "disc: in the ring, right"},
      {cx, cy - 190, kBand, kBand, "disc: in the ring, top"},
      {cx, cy + 190, kBand, kBand, "disc: in the ring, bottom"},
      {cx - 170, cy, kFill, kFill, "disc: inside the ring"},
      {cx + 120, cy, kFill, kFill, "disc: between the hole and the ring"},
      {cx, cy, kPaper, kPaper, "disc: the centre hole"},
      {cx + 60, cy, kPaper, kPaper, "disc: inside the hole"},
      {cx - 200, cy, kOutline, kOutline, "disc: its outline"},
      {cx + 75, cy, kOutline, kOutline, "disc: the hole's outline"},
      {cx - 208, cy, kPaper, kPaper, "paper left of the disc"},
      {cx - 150, cy - 150, kPaper, kPaper, "paper in the disc's corner"},
      {560, 200, kBand, kBand, "card: left band"},
      {580, 200, kFill, kBand, "card: left band, as wide as the offset down with the switch on"},
      {940, 200, kBand, kBand, "card: right band"},
      {920, 200, kFill, kBand, "card: right band, as wide as the offset down with the switch on"},
      {750, 60, kBand, kBand, "card: top band"},
      {750, 85, kBand, kBand, "card: top band, as wide as the offset down"},
      {750, 340, kBand, kBand, "card: bottom band"},
      {600, 200, kFill, kFill, "card: inside the bands"},
      {750, 200, kFill, kFill, "card: its middle"},
      {750, 94, kFill, kFill, "card: just below the top band"},
      {540, 200, kPaper, kPaper, "paper left of the card"},
      {750, 400, kPaper, kPaper, "paper below the card"},
      {500, 450, kPaper, kPaper, "paper between the labels"},
  };
  auto check = [&](const RgbaImage& im, bool on) {
    ASSERT_EQ(im.width, 1000);
    ASSERT_EQ(im.height, 500);
    for (const Probe& p : probes) {
      const What w = on ? p.on : p.off;
      const uint32_t c = im.Rgb(p.x, p.y);
      char got[16];
      std::snprintf(got, sizeof got, "%06X", c);
      switch (w) {
        case kPaper: EXPECT_EQ(c, 0xFFFFFFu) << p.where << ": " << got; break;
        case kFill: EXPECT_TRUE(Near(c, fill)) << p.where << ": " << got; break;
        case kBand: EXPECT_TRUE(Near(c, band)) << p.where << ": " << got; break;
        case kOutline: {
          bool grey = false;
          for (int d = -2; d <= 2; ++d) {
            const uint32_t g = im.Rgb(p.x + d, p.y);
            const int r = (g >> 16) & 0xFF, gg = (g >> 8) & 0xFF, b = g & 0xFF;
            grey = grey || (r >= 150 && r <= 235 && std::abs(r - gg) < 16 && std::abs(gg - b) < 16);
          }
          EXPECT_TRUE(grey) << p.where << ": " << got;
          break;
        }
      }
    }
  };
  RgbaImage off, on;
  ASSERT_TRUE(Render(project, dir_ + "/off.png", false, &off));
  {
    SCOPED_TRACE("Safe Margins off");
    check(off, false);
  }
  ASSERT_TRUE(Render(project, dir_ + "/on.png", true, &on));
  {
    SCOPED_TRACE("Safe Margins on");
    check(on, true);
  }
}

// kvrender never writes its picture over the document it renders, through
// a link, or over a read-only file: each is refused with exit 1, and the
// file stays as it was.
TEST(RenderOutputJourney, ThePictureNeverReplacesTheDocumentALinkOrAReadOnlyFile) {
  const std::string dir = kvtest::NewTempDir("renderout");
  const std::string doc = dir + "/summer.kvd";
  std::filesystem::copy_file(kvtest::SourceDir() + "/tests/fixtures/summer.kvd", doc);
  const std::string bytes = kvtest::ReadFile(doc);
  std::filesystem::create_symlink(doc, dir + "/link.png");
  const std::string kept = dir + "/kept.png";
  ASSERT_TRUE(kvtest::WriteFile(kept, "a picture the user keeps"));
  ASSERT_EQ(chmod(kept.c_str(), 0444), 0);
  for (const std::string& out : {doc, dir + "/link.png", kept, dir + "/link.pdf"}) {
    SCOPED_TRACE(out);
    if (out == dir + "/link.pdf") std::filesystem::create_symlink(doc, out);
    EXPECT_EQ(RunTool("kvrender", "--dpi 20 '" + doc + "' '" + out + "'").status, 1);
    EXPECT_EQ(kvtest::ReadFile(doc), bytes);
  }
  EXPECT_EQ(kvtest::ReadFile(kept), "a picture the user keeps");
  // A new file is written.
  EXPECT_EQ(RunTool("kvrender", "--dpi 20 '" + doc + "' '" + dir + "/new.png'").status, 0);
  EXPECT_EQ(kvtest::ReadFile(dir + "/new.png").compare(0, 4, "\x89PNG"), 0);
}

}  // namespace
