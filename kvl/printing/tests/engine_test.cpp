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

}  // namespace
