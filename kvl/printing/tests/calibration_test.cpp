// Printer calibration: the stored entries as text, the list kept in the
// settings (which entry comes first, new entries for another paper, older
// and repeated entries), what the current calibration does to a sheet's
// origin and its labels' positions, and the Calibrate Printer dialog.
#include "printing/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "printing/printing.h"
#include <cstdio>
#include <cstring>

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }

void ClearStore() {
  gxWriteCfgString(u"Calibrate", u"NumberCalibrations", nullptr);
  for (int i = 1; i <= 20; ++i) gxWriteCfgString(u"Calibrate", U("CData" + std::to_string(i)).c_str(), nullptr);
}

void Store(const std::vector<std::string>& texts) {
  ClearStore();
  gxWriteCfgInt(u"Calibrate", u"NumberCalibrations", static_cast<int32_t>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i)
    gxWriteCfgString(u"Calibrate", U("CData" + std::to_string(i + 1)).c_str(), U(texts[i]).c_str());
}

std::string Stored(int i) {
  char16_t text[300] = {0};
  gxGetCfgString(u"Calibrate", U("CData" + std::to_string(i)).c_str(), u"", text, 300);
  return kvos::ToUtf8(text);
}

class Calibration : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxSetCurrentPrinter(GX_PDF_PRINTER);
    gxCfgOpen(u"KvlCalibrationTest");
    ClearStore();
    *prnCurrentCalibration() = CALIBRATIONSTR{};
  }
  void TearDown() override {
    ClearStore();
    gxCfgClose(0);
    *prnCurrentCalibration() = CALIBRATIONSTR{};
    gxSetCurrentPrinter(nullptr);
    gxScriptClear();
  }
};

TEST_F(Calibration, StoredTextsReadWithTheirDefaults) {
  const struct {
    const char* text;
    const char* name;
    int32_t v, h, vs, hs, bin, feed, width, height;
  } cases[] = {
      {"\"Laser\",3,-4,10,-20,2,5,12240,15840,1", "Laser", 3, -4, 10, -20, 2, 5, 12240, 15840},
      // Fields without digits take their defaults (bin -1 is 255).
      {"\"Laser\",,x,,,,,,,1", "Laser", 0, 0, 0, 0, 255, 0, 10200, 13200},
      // A text cut short: the missing fields are defaults too.
      {"\"Laser\",3,4", "Laser", 6, 8, 0, 0, 255, 0, 10200, 13200},
      // A "-" anywhere in a field makes it negative; stray characters count for nothing.
      {"\"Laser\",1-2,a7b,,,,,,,1", "Laser", -12, 7, 0, 0, 255, 0, 10200, 13200},
      // Version 0 (or none): offsets and scales counted half as much.
      {"\"Laser\",3,-4,10,-20,255,0,10200,13200,0", "Laser", 6, -8, 20, -40, 255, 0, 10200, 13200},
      // The name ends at its closing quote, a comma inside it included, and is cut to 31 characters.
      {"\"A,B\",1,1,0,0,255,0,10200,13200,1", "A,B", 1, 1, 0, 0, 255, 0, 10200, 13200},
      {"\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\",1,1,0,0,255,0,1,1,1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 1, 1, 0, 0,
       255, 0, 1, 1},
      {"", "", 0, 0, 0, 0, 255, 0, 10200, 13200},
      // A bin or feed no byte holds (a damaged entry) is the default bin
      // and no feed option, not the byte it would wrap to.
      {"\"Laser\",0,0,0,0,999,260,10200,13200,1", "Laser", 0, 0, 0, 0, 255, 0, 10200, 13200},
      {"\"Laser\",0,0,0,0,-5,-3,10200,13200,1", "Laser", 0, 0, 0, 0, 255, 0, 10200, 13200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CALIBRATIONSTR e = prnParseCalibration(U(c.text).c_str());
    EXPECT_EQ(kvos::ToUtf8(e.printer), c.name);
    EXPECT_EQ(e.vOffset, c.v);
    EXPECT_EQ(e.hOffset, c.h);
    EXPECT_EQ(e.vScale, c.vs);
    EXPECT_EQ(e.hScale, c.hs);
    EXPECT_EQ(e.paperBin, c.bin);
    EXPECT_EQ(e.feed, c.feed);
    EXPECT_EQ(e.paperWidth, c.width);
    EXPECT_EQ(e.paperHeight, c.height);
    EXPECT_EQ(e.version, 1);
  }
}

TEST_F(Calibration, AnEntryWrittenReadsBackTheSame) {
  const CALIBRATIONSTR e{{u'P', u'D', u'F'}, 9921, 14031, -3, 7, 12, -900, 4, 6, 1};
  EXPECT_EQ(kvos::ToUtf8(prnFormatCalibration(e)), "\"PDF\",-3,7,12,-900,4,6,9921,14031,1");
  const CALIBRATIONSTR back = prnParseCalibration(prnFormatCalibration(e).c_str());
  EXPECT_EQ(kvos::ToUtf8(back.printer), "PDF");
  EXPECT_EQ(prnFormatCalibration(back), prnFormatCalibration(e));
}

TEST_F(Calibration, TheListDropsEmptyAndRepeatedEntries) {
  Store({"\"A\",1,0,0,0,255,0,100,200,1", "", "\"a\",2,0,0,0,255,0,100,200,1", "\"A\",3,0,0,0,255,0,100,300,1",
         "\"\",4,0,0,0,255,0,100,200,1"});
  const std::vector<CALIBRATIONSTR> list = prnReadCalibrations();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].vOffset, 1);
  EXPECT_EQ(list[1].vOffset, 3);
  // Without a count six entries are read.
  gxWriteCfgString(u"Calibrate", u"NumberCalibrations", nullptr);
  gxWriteCfgString(u"Calibrate", u"CData6", u"\"B\",9,0,0,0,255,0,1,1,1");
  gxWriteCfgString(u"Calibrate", u"CData7", u"\"C\",9,0,0,0,255,0,1,1,1");
  EXPECT_EQ(prnReadCalibrations().size(), 3u);
}

TEST_F(Calibration, ChoosingAnEntryMovesItToTheFront) {
  const std::string pdf = kvos::ToUtf8(GX_PDF_PRINTER);
  Store({"\"Other\",1,0,0,0,255,0,100,100,1", "\"" + pdf + "\",2,0,0,0,255,0,100,100,1",
         "\"" + pdf + "\",3,0,0,0,255,0,200,200,1", "\"Other\",4,0,0,0,255,0,200,200,1",
         "\"Other\",5,0,0,0,255,0,300,300,1"});
  ASSERT_EQ(prnChooseCalibration(200, 200), 1);
  EXPECT_EQ(prnCurrentCalibration()->vOffset, 3);
  // The third of five: third, second, fourth, fifth, first.
  const std::vector<CALIBRATIONSTR> list = prnReadCalibrations();
  ASSERT_EQ(list.size(), 5u);
  const int32_t order[] = {3, 2, 4, 5, 1};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list[i].vOffset, order[i]) << i;
  // Chosen again it is already in front: nothing moves.
  ASSERT_EQ(prnChooseCalibration(200, 200), 1);
  EXPECT_EQ(Stored(2), "\"" + pdf + "\",2,0,0,0,255,0,100,100,1");
  EXPECT_EQ(gxGetCfgInt(u"Calibrate", u"NumberCalibrations", 0), 5);
}

TEST_F(Calibration, AnotherPaperTakesTheScalesAndScaledOffsets) {
  const std::string pdf = kvos::ToUtf8(GX_PDF_PRINTER);
  // Letter paper: 10,200 x 13,200.
  Store({"\"" + pdf + "\",10,-20,7,-9,3,1,10200,13200,1", "\"Other\",1,1,1,1,255,0,9921,14031,1"});
  ASSERT_EQ(prnChooseCalibration(9921, 14031), 1);
  const CALIBRATIONSTR& c = *prnCurrentCalibration();
  EXPECT_EQ(c.vOffset, gxSMulDiv(10, 14031, 13200));
  EXPECT_EQ(c.hOffset, gxSMulDiv(-20, 9921, 10200));
  EXPECT_EQ(c.vScale, 7);
  EXPECT_EQ(c.hScale, -9);
  EXPECT_EQ(c.paperBin, 255);
  EXPECT_EQ(c.feed, 0);
  EXPECT_EQ(c.paperWidth, 9921);
  const std::vector<CALIBRATIONSTR> list = prnReadCalibrations();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].vOffset, 10);  // the others keep their order
  EXPECT_EQ(kvos::ToUtf8(list[2].printer), "Other");
  // A printer without any entry starts at zero.
  Store({"\"Other\",1,1,1,1,255,0,9921,14031,1"});
  ASSERT_EQ(prnChooseCalibration(9921, 14031), 1);
  EXPECT_EQ(prnCurrentCalibration()->vOffset, 0);
  EXPECT_EQ(prnCurrentCalibration()->hScale, 0);
}

TEST_F(Calibration, TheFirstCalibrationStoredReadsBack) {
  ASSERT_EQ(prnChooseCalibration(9921, 14031), 1);
  CALIBRATIONSTR& c = *prnCurrentCalibration();
  c.hOffset = 5;
  c.vOffset = -6;
  c.hScale = 11;
  c.vScale = -12;
  ASSERT_EQ(prnStoreCalibration(), 1);
  *prnCurrentCalibration() = CALIBRATIONSTR{};
  ASSERT_EQ(prnChooseCalibration(9921, 14031), 1);
  EXPECT_EQ(c.hOffset, 5);
  EXPECT_EQ(c.vOffset, -6);
  EXPECT_EQ(c.hScale, 11);
  EXPECT_EQ(c.vScale, -12);
  EXPECT_EQ(c.version, 1);
}

// Loading and storing the calibration show the wait cursor with their
// texts while they run, and afterwards the cursor that was shown before
// (a Print dialog filling its lists keeps its own), or none.
TEST_F(Calibration, LoadingAndStoringShowTheirWaitCursorAndPutBackTheOneBefore) {
  const struct {
    const char* what;
    int32_t before;  // -1: none
    int32_t after;
  } outsides[] = {{"no cursor before", -1, 0}, {"the Print dialog's cursor", 2260, 2260}};
  const struct {
    const char* what;
    int32_t (*step)();
    const char* shown;
  } steps[] = {
      {"loading", [] { return prnChooseCalibration(9921, 14031); }, "wait cursor 1311"},
      {"storing", [] { return prnStoreCalibration(); }, "wait cursor 1312"},
  };
  for (const auto& o : outsides)
    for (const auto& st : steps) {
      SCOPED_TRACE(std::string(o.what) + ", " + st.what);
      mnSetWaitCursor(o.before);
      gxTraceCapture(true);
      EXPECT_EQ(st.step(), 1);
      const std::vector<std::string> lines = gxTraceLines();
      gxTraceCapture(false);
      std::vector<std::string> cursor;
      for (const std::string& l : lines)
        if (l.rfind("wait cursor", 0) == 0) cursor.push_back(l);
      ASSERT_FALSE(cursor.empty());
      EXPECT_EQ(cursor.front(), st.shown);
      EXPECT_EQ(gxTestWaitCursor(), o.after);
      mnSetWaitCursor(-1);
    }
}

// The rules of a calibrated sheet restated: the origin moves by the page
// times the scale over 2,000 less the offset in 1/40 inch; a position grows
// by its scale; landscape exchanges the axes' values.
TEST_F(Calibration, OriginAndScaleFollowTheCalibration) {
  const uint32_t fresh = std::random_device{}();
  std::printf("calibration model: fresh seed %u\n", fresh);
  for (uint32_t seed : {1u, 20261216u, fresh}) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> offset(-40, 40), scale(-1000, 1000), size(1, 30000);
  for (int i = 0; i < 1000; ++i) {
    CALIBRATIONSTR& c = *prnCurrentCalibration();
    c = CALIBRATIONSTR{{u'X'}, 1, 1, offset(random), offset(random), scale(random), scale(random), 255, 0, 1};
    const int32_t landscape = i % 2;
    const SIZE page{size(random), size(random)};
    POINT origin{size(random), size(random)};
    const POINT start = origin;
    ASSERT_EQ(prnCalibrationOrigin(&origin, landscape, page), 1);
    const int32_t xs = landscape ? c.vScale : c.hScale, ys = landscape ? c.hScale : c.vScale;
    const int32_t xo = landscape ? c.vOffset : c.hOffset, yo = landscape ? c.hOffset : c.vOffset;
    const auto round = [](double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); };
    EXPECT_EQ(origin.x, start.x + round(page.cx * xs / 2000.0) - xo * 30);
    EXPECT_EQ(origin.y, start.y + round(page.cy * ys / 2000.0) - yo * 30);
    POINT p = start;
    ASSERT_EQ(prnApplyCalibrationScale(&p, landscape), 1);
    EXPECT_EQ(p.x, start.x + round(start.x * xs / 2000.0));
    EXPECT_EQ(p.y, start.y + round(start.y * ys / 2000.0));
  }
  }
  // No calibration current: nothing moves.
  *prnCurrentCalibration() = CALIBRATIONSTR{};
  POINT p{100, 200};
  EXPECT_EQ(prnCalibrationOrigin(&p, 0, SIZE{1000, 1000}), 0);
  EXPECT_EQ(prnApplyCalibrationScale(&p, 0), 0);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
}

TEST_F(Calibration, TheDialogStoresWhatTheUserEntered) {
  ASSERT_EQ(prnChooseCalibration(9921, 14031), 1);
  const std::string name = "\"" + kvos::ToUtf8(GX_PDF_PRINTER) + "\",";
  const struct {
    const char* script;
    int32_t result;
    const char* stored;
  } cases[] = {
      {"dialog 1025: set 0 12; set 1 -7; set 2 40; set 3 -30; set 4 3; set 5 1; ok", 1,
       "-7,12,-30,40,255,6,9921,14031,1"},
      // Cancel stores nothing.
      {"dialog 1025: set 0 1; set 1 1; cancel", 0, "-7,12,-30,40,255,6,9921,14031,1"},
      // The feed choice without its box.
      {"dialog 1025: set 4 1; set 5 0; ok", 1, "-7,12,-30,40,255,0,9921,14031,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(prnCalibrateDialog(HWND(), nullptr, 0, 0), c.result);
    EXPECT_EQ(Stored(1), name + c.stored);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  // Another printer picked in the dialog and cancelled: the printer chosen
  // before is current again.
  ASSERT_TRUE(gxScriptAdd("dialog 1025: pick 9 1; cancel"));
  EXPECT_EQ(prnCalibrateDialog(HWND(), nullptr, 0, 0), 0);
  char16_t current[GX_PRINTER_NAME_UNITS + 1] = {0};
  gxGetCurrentPrinter(current, GX_PRINTER_NAME_UNITS + 1);
  EXPECT_EQ(std::u16string(current), GX_PDF_PRINTER);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// The dialog's three pictures (controls 23 to 25) show icons 1203 to 1205,
// each a different picture, in the middle of its control.
TEST_F(Calibration, TheDialogShowsItsThreePictures) {
  struct Seen {
    std::vector<std::string> pictures = std::vector<std::string>(3);
  } seen;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != PRN_CALIBRATE_DIALOG || item < PRN_CAL_PICTURES || item >= PRN_CAL_PICTURES + 3) return;
        int32_t w = 0, h = 0, stride = 0;
        if (!gxGetDCImage(dc, &w, &h, &stride)) return;
        // Where the ink lies, row by row, as '#' and '.'.
        std::string rows;
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) rows += (gxGetPixel(dc, x, y) & 0xFFFFFF) == 0 ? '#' : '.';
        static_cast<Seen*>(user)->pictures[static_cast<size_t>(item - PRN_CAL_PICTURES)] = rows;
      },
      &seen);
  ASSERT_TRUE(gxScriptAdd("dialog 1025: cancel"));
  EXPECT_EQ(prnCalibrateDialog(HWND(), nullptr, 0, 0), 0);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string& p = seen.pictures[i];
    ASSERT_FALSE(p.empty()) << "not drawn";
    EXPECT_GT(std::count(p.begin(), p.end(), '#'), 32) << "an icon at 32 x 32";
  }
  EXPECT_NE(seen.pictures[0], seen.pictures[1]);
  EXPECT_NE(seen.pictures[1], seen.pictures[2]);
}

// Text is measured on the printer the dialog leaves current: the measuring
// context is last made for the printer picked and confirmed, or for the one
// current before after Cancel.
std::u16string g_measuredOn;
TEST_F(Calibration, TextIsMeasuredOnThePrinterTheDialogLeavesCurrent) {
  ASSERT_EQ(prnChooseCalibration(9921, 14031), 1);
  prnSetViewsReset([](HDC) {
    char16_t name[GX_PRINTER_NAME_UNITS + 1] = {0};
    gxGetCurrentPrinter(name, GX_PRINTER_NAME_UNITS + 1);
    g_measuredOn = name;
  });
  const struct {
    const char* script;
    int32_t result;
    const char16_t* printer;
  } cases[] = {
      {"dialog 1025: pick 9 1; ok", 1, GX_PNG_PRINTER},      // picked and confirmed
      {"dialog 1025: pick 9 0; cancel", 0, GX_PNG_PRINTER},  // picked, cancelled
      {"dialog 1025: pick 9 0; ok", 1, GX_PDF_PRINTER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    g_measuredOn = u"(not made again)";
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(prnCalibrateDialog(HWND(), nullptr, 0, 0), c.result);
    char16_t current[GX_PRINTER_NAME_UNITS + 1] = {0};
    gxGetCurrentPrinter(current, GX_PRINTER_NAME_UNITS + 1);
    EXPECT_EQ(std::u16string(current), c.printer);
    EXPECT_EQ(kvos::ToUtf8(g_measuredOn), kvos::ToUtf8(c.printer));
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);
  prnSetViewsReset(nullptr);
  prnResetInfoContext(nullptr);
}

}  // namespace
