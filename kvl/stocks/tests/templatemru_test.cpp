// Template most-recently-used list: ranking by count and time, lowering of
// times, capping, the 32-entry limit, the settings keys, and a catalogue
// stock installed in a layout set recorded as a use.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "doc/document.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "stocks/templatemru.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string A(const char16_t* s) { return kvos::ToUtf8(s); }

std::string Ref(int i) { return "#" + std::to_string(i) + ",0"; }

std::string Item(int32_t i) {
  GXCHAR name[64], ref[64];
  if (!stkGetTemplateMRUItem(i, name, 64, ref, 64)) return "<none>";
  return A(name) + "=" + A(ref);
}

class TemplateMru : public ::testing::Test {
 protected:
  void SetUp() override {
    gxCfgOpen(u"MruTest");
    stkClearTemplateMRU();
  }
  void TearDown() override {
    stkClearTemplateMRU();
    gxCfgClose(0);
  }
  static void Touch(int i, const char16_t* name = u"n") {
    ASSERT_EQ(stkTouchTemplateMRU(kvos::ToUtf16(Ref(i)).c_str(), name), 1);
  }
};

TEST_F(TemplateMru, CountThenLatestFirst) {
  Touch(1, u"one");
  Touch(2, u"two");
  EXPECT_EQ(Item(0), "two=#2,0");  // equal counts: the later first
  EXPECT_EQ(Item(1), "one=#1,0");
  Touch(1, u"One");
  Touch(1, u"ONE");
  EXPECT_EQ(stkTemplateMRUCount(), 2);
  EXPECT_EQ(Item(0), "ONE=#1,0");  // count 3, its name replaced
  // The keys as saved, the list in its ranked order.
  EXPECT_EQ(gxGetCfgInt(u"PxTemplateMRU", u"nitems", -1), 2);
  EXPECT_EQ(gxGetCfgInt(u"PxTemplateMRU", u"Cnt0", -1), 3);
  EXPECT_EQ(gxGetCfgInt(u"PxTemplateMRU", u"Cnt1", -1), 1);
  GXCHAR text[64];
  gxGetCfgString(u"PxTemplateMRU", u"Stock1", u"", text, 64);
  EXPECT_EQ(A(text), "#2,0");
  // The same list read back.
  stkClearTemplateMRU();
  ASSERT_EQ(stkLoadTemplateMRU(), 1);
  EXPECT_EQ(Item(0), "ONE=#1,0");
  EXPECT_EQ(Item(1), "two=#2,0");
  EXPECT_EQ(Item(2), "<none>");
  EXPECT_EQ(stkTouchTemplateMRU(nullptr, u"x"), 0);
  // Cut to the buffers.
  GXCHAR small[3];
  ASSERT_EQ(stkGetTemplateMRUItem(0, small, 3, nullptr, 0), 1);
  EXPECT_EQ(A(small), "ON");
}

TEST_F(TemplateMru, LoadingLowersTimesAndCapsCounts) {
  gxWriteCfgInt(u"PxTemplateMRU", u"touchtime", 50);
  gxWriteCfgInt(u"PxTemplateMRU", u"nitems", 2);
  gxWriteCfgString(u"PxTemplateMRU", u"Name0", u"a");
  gxWriteCfgString(u"PxTemplateMRU", u"Stock0", u"#1,0");
  gxWriteCfgInt(u"PxTemplateMRU", u"Cnt0", 2);
  gxWriteCfgInt(u"PxTemplateMRU", u"Time0", 40);
  gxWriteCfgString(u"PxTemplateMRU", u"Name1", u"b");
  gxWriteCfgString(u"PxTemplateMRU", u"Stock1", u"#2,0");
  gxWriteCfgInt(u"PxTemplateMRU", u"Cnt1", 90);
  gxWriteCfgInt(u"PxTemplateMRU", u"Time1", 45);
  ASSERT_EQ(stkLoadTemplateMRU(), 1);
  EXPECT_EQ(stkTemplateMRUTouchTime(), 10);
  EXPECT_EQ(Item(0), "b=#2,0");
  Touch(3);  // saved again: the lowered values
  EXPECT_EQ(gxGetCfgInt(u"PxTemplateMRU", u"Cnt0", -1), 32);
  EXPECT_EQ(gxGetCfgInt(u"PxTemplateMRU", u"Time0", -1), 5);
  // A count the settings damaged reads no more than a list can hold.
  gxWriteCfgInt(u"PxTemplateMRU", u"nitems", 1000000);
  ASSERT_EQ(stkLoadTemplateMRU(), 1);
  EXPECT_LE(stkTemplateMRUCount(), STK_MRU_MAX);
}

// Counts and times from the settings at the ends of 32 bits: the time shift,
// a further use and the touch counter stop at the ends instead of running
// over (each case once ran over, which the sanitizer stops).
TEST_F(TemplateMru, ValuesAtTheEndsOfThirtyTwoBitsStopThere) {
  struct Stored {
    int32_t count, time;
  };
  struct Case {
    const char* what;
    int32_t touch;
    std::vector<Stored> entries;
    int touchRef;            // the reference used after loading
    int32_t touchAfterLoad;  // the touch counter once loaded
    int32_t countAfter;      // "Cnt0" saved after the use
    int32_t touchAfter;      // the touch counter after the use
  } cases[] = {
      {"a use of the highest count", 0, {{INT32_MAX, 0}, {0, 0}}, 1, 0, INT32_MAX, 1},
      {"a use at the highest touch time", INT32_MAX, {}, 9, INT32_MAX, 1, 0},
      {"times from the lowest to the highest", 0, {{1, INT32_MIN}, {1, INT32_MAX}}, 9, INT32_MAX, 1, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stkClearTemplateMRU();
    gxWriteCfgInt(u"PxTemplateMRU", u"touchtime", c.touch);
    gxWriteCfgInt(u"PxTemplateMRU", u"nitems", static_cast<int32_t>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const std::u16string n = kvos::ToUtf16(std::to_string(i));
      gxWriteCfgString(u"PxTemplateMRU", (u"Name" + n).c_str(), u"n");
      gxWriteCfgString(u"PxTemplateMRU", (u"Stock" + n).c_str(), kvos::ToUtf16(Ref(static_cast<int>(i) + 1)).c_str());
      gxWriteCfgInt(u"PxTemplateMRU", (u"Cnt" + n).c_str(), c.entries[i].count);
      gxWriteCfgInt(u"PxTemplateMRU", (u"Time" + n).c_str(), c.entries[i].time);
    }
    ASSERT_EQ(stkLoadTemplateMRU(), 1);
    EXPECT_EQ(stkTemplateMRUTouchTime(), c.touchAfterLoad);
    Touch(c.touchRef);
    EXPECT_EQ(gxGetCfgInt(u"PxTemplateMRU", u"Cnt0", -1), c.countAfter);
    EXPECT_EQ(stkTemplateMRUTouchTime(), c.touchAfter);
  }
}

TEST_F(TemplateMru, ThirtyThirdEntryStaysOnlyAboveAnother) {
  for (int i = 1; i <= 32; ++i) Touch(i);
  Touch(1);  // count 2: every other count-1 entry ranks below the newest
  Touch(33);
  EXPECT_EQ(stkTemplateMRUCount(), 32);
  EXPECT_EQ(Item(0), "n=#1,0");
  EXPECT_EQ(Item(1), "n=#33,0");  // the latest of the count-1 entries
  // The oldest count-1 entry (#2) was dropped.
  for (int32_t i = 0; i < 32; ++i) EXPECT_NE(Item(i), "n=#2,0");
}

// Installing a stock of the stock catalogue (an id of a stock file's id
// index) records a use under the stock's name; a stock file named by path
// is no catalogue stock and records none.
TEST_F(TemplateMru, InstallingACatalogueStockRecordsIt) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  LABELSTOCKFILESTR file{};
  const std::u16string path = kvos::ToUtf16(std::string(KV_BIN_DIR) + "/TEMPLATE/standard.dbx");
  ASSERT_EQ(stkReadStockFile(path.c_str(), &file), 1);
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  ASSERT_TRUE(set);
  // Stock 2001 of the shipped standard stocks: "Disc labels, 2 per sheet (A4)".
  LABELSTOCKLOCSTR* loc = stkFindStockId(&file, 2001);
  ASSERT_TRUE(loc);
  ASSERT_EQ(stkInstallStock(&file, set, loc, 0), 1);
  EXPECT_EQ(Item(0), "Disc labels, 2 per sheet (A4)=#2001,0");
  ASSERT_EQ(stkInstallStock(&file, set, loc, 0), 1);
  EXPECT_EQ(gxGetCfgInt(u"PxTemplateMRU", u"Cnt0", -1), 2);
  EXPECT_EQ(stkTemplateMRUCount(), 1);
  stkFreeLayoutSet(set);
  stkFreeStockFile(&file);
  for (auto& p : doc.pools) vpFreePool(p);
}

}  // namespace
