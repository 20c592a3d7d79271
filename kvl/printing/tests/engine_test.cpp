// Engine output: a page drawn into a bitmap of the engine's resolution,
// queued as an image file and handed to an engine module loaded by name,
// copy by copy.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/engine.h"
#include "printing/output.h"
#include "printing/printjob.h"
#include "printing/sheetprint.h"
#include "stockbuild.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

int32_t g_drawn = 0;
int32_t CountDraw(PRINTJOBSTR* job, HDC dc, int32_t, int32_t, int32_t, int32_t) {
  ++g_drawn;
  return dc == job->output ? 1 : 0;
}

class EngineOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    const std::string folder = kvtest::NewTempDir();
    stockbuild::Description d;
    std::string error;
    ASSERT_TRUE(stockbuild::Parse("stock Disc\n  id 7500\n  page 210mm 297mm\n  attribute CustomPrintParams = CDR\n"
                                  "part Disc\n  type Disc\n  disc\n  size 117mm 117mm\n  origin 46mm 24mm\n"
                                  "  margin 1mm 1mm\n  hole 15mm\n",
                                  &d, &error))
        << error;
    std::vector<uint8_t> bytes;
    stockbuild::Layout layout;
    ASSERT_TRUE(stockbuild::Write(d, &bytes, &error, &layout)) << error;
    ASSERT_TRUE(kvtest::WriteFile(folder + "/e.dbx", std::string(bytes.begin(), bytes.end())));
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(folder + "/").c_str()), 1);
    int32_t map[PRN_MAX_BLOCKS] = {~0};
    ASSERT_EQ(prnSetJobStock(&job_.settings, nullptr, 0, u"#7500,0", map), 1);
    job_.settings.engine = prnLoadEngine("kvengtest");
    ASSERT_NE(job_.settings.engine, nullptr);
    // The module the engine came from, beside this program.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    std::string path(self);
    path = path.substr(0, path.rfind('/') + 1) + "kvengtest.so";
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module_, nullptr);
    log_ = reinterpret_cast<const char* (*)()>(dlsym(module_, "TestEngineLog"));
    reset_ = reinterpret_cast<void (*)()>(dlsym(module_, "TestEngineReset"));
    ASSERT_NE(log_, nullptr);
    reset_();
    job_.settings.outputKind = PRN_OUT_ENGINE;
    job_.settings.firstSide = 0;
    job_.settings.endSide = 1;
    prnSetDesignDrawer(CountDraw);
    g_drawn = 0;
  }
  void TearDown() override {
    prnSetDesignDrawer(nullptr);
    prnReleaseEngine(&job_.settings);
    prnReleaseJobStock(&job_.settings);
    stkResetStockFilesForTest();
    if (module_) dlclose(module_);
  }
  int32_t Print(int32_t quantity) {
    PRNSHEETPLAN plan{};
    plan.blocks = 1;
    plan.labelsPerSheet[0] = 1;
    plan.designs[0] = 1;
    plan.sheetsPerPage = 1;
    job_.settings.quantity = quantity;
    prnComputeQuantities(&job_.settings, &plan, nullptr);
    const int32_t ok = prnPrintIdenticalSheets(&job_, &plan);
    if (!ok) {
      prnDiscardEngineItems();
      return 0;
    }
    return prnRunEngineItems(&job_, HWND());
  }
  std::string Log() { return log_(); }
  PRINTJOBSTR job_{};
  void* module_ = nullptr;
  const char* (*log_)() = nullptr;
  void (*reset_)() = nullptr;
};

// 117 mm with a 1 mm margin each side at 200 dpi; the page rectangle in
// 1/1000 inch: 46 - 1 = 45 mm, 24 - 1 = 23 mm, 119 mm across.
const std::string kPage = "png 937x937 page 1772,906,6457,5591 params";

TEST_F(EngineOutput, OneCopyPerCallEngineGetsEveryCopyInTurn) {
  job_.settings.deviceIndex = 0;
  ASSERT_EQ(Print(3), 1);
  EXPECT_EQ(g_drawn, 1);  // one page stands for the three copies
  EXPECT_EQ(Log(), "geometry 0\nprint copy 1/3 due 3 " + kPage + "\nprint copy 2/3 due 2 " + kPage +
                       "\nprint copy 3/3 due 1 " + kPage + "\n");
  EXPECT_EQ(prnEngineQueueLength(), 0);
}

TEST_F(EngineOutput, AllCopiesEngineTakesThemInOneCall) {
  job_.settings.deviceIndex = 1;
  ASSERT_EQ(Print(3), 1);
  EXPECT_EQ(Log(), "geometry 1\nprint copy 1/3 due 3 " + kPage + "\n");
}

TEST_F(EngineOutput, AFailedPrintStopsTheQueueAndItsFilesGo) {
  job_.settings.deviceIndex = 2;
  EXPECT_EQ(Print(2), 0);
  EXPECT_EQ(Log(), "geometry 2\nprint copy 1/2 due 2 " + kPage + "\n");
  EXPECT_EQ(prnEngineQueueLength(), 0);
}

TEST_F(EngineOutput, PagesComeInTheImageTypeTheEngineAsks) {
  job_.settings.deviceIndex = 3;  // asks for BMP pages
  ASSERT_EQ(Print(1), 1);
  EXPECT_EQ(Log(), "geometry 3\nprint copy 1/1 due 1 png 937x937 page 1772,906,6457,5591 params\n");
}

// What the page drawing finds on an engine page's context: white, set up
// as a view context of the job's view, then 1200 design units to the
// engine's 200 dpi with the label's top-left (with its 1 mm margin: 45 mm,
// 23 mm on the sheet) at the bitmap's first pixel.
struct PageSetup {
  const VIEWSTR* setUpFor = nullptr;
  int32_t setUps = 0;
  SIZE window{}, viewport{};
  POINT origin{-1, -1}, inch{-1, -1};
  COLORREF first = 0, far = 0;
};
PageSetup g_setup;
void RecordSetup(HDC, const VIEWSTR* view) {
  g_setup.setUpFor = view;
  ++g_setup.setUps;
}
int32_t InspectPage(PRINTJOBSTR* job, HDC dc, int32_t, int32_t, int32_t, int32_t) {
  gxGetWindowExt(dc, &g_setup.window);
  gxGetViewportExt(dc, &g_setup.viewport);
  const RECT& l = job->engineLabel;
  POINT p[3] = {{l.left, l.top}, {l.left + 1200, l.top + 1200}, {l.right - 10, l.bottom - 10}};
  gxLPtoDP(dc, p, 3);
  g_setup.origin = p[0];
  g_setup.inch = p[1];
  // Pixels are read at device points.
  g_setup.first = gxGetPixel(dc, p[0].x, p[0].y);
  g_setup.far = gxGetPixel(dc, p[2].x, p[2].y);
  return 1;
}

TEST_F(EngineOutput, ThePageIsAWhiteViewContextAtTheEnginesResolution) {
  VIEWSTR view{};
  view.zoom = 600;  // a view zoomed out: the page still maps 1200 units to the inch
  job_.view = &view;
  const auto saved = docServices.setupViewDC;
  docServices.setupViewDC = RecordSetup;
  g_setup = PageSetup{};
  prnSetDesignDrawer(InspectPage);
  job_.settings.deviceIndex = 0;
  const int32_t printed = Print(1);
  docServices.setupViewDC = saved;
  job_.view = nullptr;
  ASSERT_EQ(printed, 1);
  EXPECT_EQ(g_setup.setUps, 1);
  EXPECT_EQ(g_setup.setUpFor, &view);
  EXPECT_EQ(g_setup.window.cx, 1200);
  EXPECT_EQ(g_setup.window.cy, 1200);
  EXPECT_EQ(g_setup.viewport.cx, 200);
  EXPECT_EQ(g_setup.viewport.cy, 200);
  EXPECT_EQ(g_setup.origin.x, 0);
  EXPECT_EQ(g_setup.origin.y, 0);
  EXPECT_EQ(g_setup.inch.x, 200);
  EXPECT_EQ(g_setup.inch.y, 200);
  EXPECT_EQ(g_setup.first, 0xFFFFFFu);
  EXPECT_EQ(g_setup.far, 0xFFFFFFu);
}

TEST(EngineModules, OnlyPlainNamesOfModulesThatExistLoad) {
  const char* names[] = {"", "../tests/kvengtest", "/tmp/x", "kvengtest.so", "no_such_engine"};
  for (const char* n : names) EXPECT_EQ(prnLoadEngine(n), nullptr) << n;
  EXPECT_EQ(prnLoadEngine(nullptr), nullptr);
}

// The engine's own picture of a preview page, shown at the label's place
// on the sheet (45 to 164 mm across, 23 to 142 mm down with the margins):
// device 0 makes a blue picture of its own, device 1 fails to make one and
// the page as drawn (red here) shows instead; device 2 makes no previews
// and the page is drawn straight onto the screen. A repaint without a new
// page shows the picture made before without drawing again.
TEST_F(EngineOutput, EnginePreviewShowsTheEnginesPictureAtTheLabel) {
  struct Case {
    int32_t device;
    int32_t created;
    uint32_t atLabel;  // 0xRRGGBB at the label's centre; 0 for no picture
  } cases[] = {{0, 1, 0x0000FF}, {1, 1, 0xFF0000}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    reset_();
    job_.settings.deviceIndex = c.device;
    ASSERT_EQ(prnCreateEnginePreview(&job_), c.created);
    // The screen: one pixel a millimetre.
    HDC screen = gxGetDIBDC(210, 297);
    ASSERT_NE(screen, nullptr);
    gxSetMapMode(screen, GX_MM_ANISOTROPIC);
    gxSetWindowExt(screen, 9921, 14031, nullptr);
    gxSetViewportExt(screen, 210, 297, nullptr);
    const RECT page{0, 0, 9921, 14031};
    int32_t sw = 0, sh = 0, sstride = 0;
    const uint8_t* before = gxGetDCImage(screen, &sw, &sh, &sstride);
    ASSERT_NE(before, nullptr);
    const std::vector<uint8_t> untouched(before, before + static_cast<size_t>(sh) * sstride);
    for (int32_t paint = 0; paint < 2; ++paint) {
      SCOPED_TRACE(paint);
      HDC drawing = nullptr;
      // The preview window's own wait cursor, say, around the page.
      mnSetWaitCursor(2260);
      prnBeginEnginePreview(&job_, HWND(), screen, 0, &drawing);
      // The wait cursor (no text) while the engine's picture is made.
      EXPECT_EQ(gxTestWaitCursor(), c.created && paint == 0 ? 1 : 2260);
      if (!c.created) {
        EXPECT_EQ(drawing, screen);
        break;
      }
      if (paint == 0) {
        ASSERT_NE(drawing, nullptr);
        ASSERT_NE(drawing, screen);
        HBRUSH red = gxCreateSolidBrush(0x0000FF);
        const RECT label{2126, 1087, 7748, 6709};
        gxFillRect(drawing, &label, red);
        gxDeleteBrush(red);
      } else {
        EXPECT_EQ(drawing, nullptr) << "nothing new to draw";
      }
      EXPECT_EQ(prnEndEnginePreview(&job_, HWND(), drawing, &page, screen), screen);
      EXPECT_EQ(gxTestWaitCursor(), 2260);
      int32_t w = 0, h = 0, stride = 0;
      const uint8_t* px = gxGetDCImage(screen, &w, &h, &stride);
      ASSERT_NE(px, nullptr);
      auto rgb = [&](int x, int y) {
        const uint8_t* p = px + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      };
      EXPECT_EQ(rgb(104, 82), c.atLabel);
      for (POINT at : {POINT{10, 200}, POINT{40, 82}, POINT{170, 82}, POINT{104, 20}, POINT{104, 146}}) {
        const size_t o = static_cast<size_t>(at.y) * stride + static_cast<size_t>(at.x) * 4;
        EXPECT_EQ(px[o] | (px[o + 1] << 8) | (px[o + 2] << 16), untouched[o] | (untouched[o + 1] << 8) | (untouched[o + 2] << 16))
            << "beside the label the screen is untouched at " << at.x << "," << at.y;
      }
      EXPECT_EQ(prnEnginePreviewIdle(&job_), 0);
    }
    if (c.created) {
      // A page begun and never ended (the preview closed as it drew):
      // freeing the preview puts the cursor back too.
      ASSERT_EQ(prnCreateEnginePreview(&job_), 1);
      HDC drawing = nullptr;
      prnBeginEnginePreview(&job_, HWND(), screen, 0, &drawing);
      EXPECT_EQ(gxTestWaitCursor(), 1);
      prnFreeEnginePreview(&job_);
      EXPECT_EQ(gxTestWaitCursor(), 2260);
    }
    mnSetWaitCursor(-1);
    EXPECT_EQ(Log().find("preview") != std::string::npos, c.created == 1) << Log();
    prnFreeEnginePreview(&job_);
    EXPECT_EQ(job_.enginePreview, nullptr);
    EXPECT_EQ(prnEnginePreviewIdle(&job_), 1);
    gxDeleteDC(screen);
  }
}

}  // namespace
