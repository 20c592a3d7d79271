// Engine output: a page drawn into a bitmap of the engine's resolution,
// queued as an image file and handed to an engine module loaded by name,
// copy by copy.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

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
    return prnRunEngineItems(&job_, ok) && ok;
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

TEST(EngineModules, OnlyPlainNamesOfModulesThatExistLoad) {
  const char* names[] = {"", "../tests/kvengtest", "/tmp/x", "kvengtest.so", "no_such_engine"};
  for (const char* n : names) EXPECT_EQ(prnLoadEngine(n), nullptr) << n;
  EXPECT_EQ(prnLoadEngine(nullptr), nullptr);
}

}  // namespace
