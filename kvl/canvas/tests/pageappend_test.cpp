// Blank pages appended to the main flow.
#include <gtest/gtest.h>

#include "canvas/pageappend.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "gxmemman/pool.h"
#include "text/textstore.h"

namespace {

// A one-page document: page rectangle (0, 0, 12000, 15600) at top 500,
// margins 100..400, page gap 300.
class PageAppendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_NE(doc_.pools[0], nullptr);
    doc_.pages = static_cast<PAGESTR*>(vpAlloc(doc_.pools[0], sizeof(PAGESTR)));
    doc_.pages[0] = PAGESTR{};
    doc_.pages[0].top = 500;
    doc_.pageCount = 1;
    doc_.pageSpacing = 300;
    main_.document = &doc_;
    main_.flags = TS_KIND_MAIN;
    main_.layout = static_cast<LAYOUTENTRYSTR*>(vpAlloc(doc_.pools[0], sizeof(LAYOUTENTRYSTR)));
    main_.layout[0] = LAYOUTENTRYSTR{};
    main_.layout[0].right = 12000;
    main_.layout[0].bottom = 15600;
    main_.layout[0].width = 12000;
    main_.layout[0].marginLeft = 100;
    main_.layout[0].marginTop = 200;
    main_.layout[0].marginRight = 300;
    main_.layout[0].marginBottom = 400;
    main_.entryCount = 1;
    doc_.mainText = &main_;
  }
  void TearDown() override { vpFreePool(doc_.pools[0]); }
  DOCUMENTSTR doc_{};
  TEXTSTORESTR main_{};
};

TEST_F(PageAppendTest, NewPagesFollowTheLastWithItsGeometry) {
  ASSERT_EQ(objAppendPages(&doc_, nullptr, 2), 1);
  ASSERT_EQ(main_.entryCount, 3);
  ASSERT_EQ(doc_.pageCount, 3);
  // 15600 + 2 x 300 below each page top.
  EXPECT_EQ(doc_.pages[1].top, 500 + 16200);
  EXPECT_EQ(doc_.pages[2].top, 500 + 32400);
  for (int32_t i = 1; i <= 2; ++i) {
    const LAYOUTENTRYSTR& e = main_.layout[i];
    EXPECT_EQ(e.number, i);
    EXPECT_EQ(e.width, 12000);
    EXPECT_EQ(e.right, 12000);
    EXPECT_EQ(e.bottom, 15600);
    EXPECT_EQ(e.marginLeft, 100);
    EXPECT_EQ(e.marginBottom, 400);
    EXPECT_EQ(e.paragraph, nullptr);  // no text laid in
    EXPECT_EQ(doc_.pages[i].firstObject, nullptr);
    EXPECT_EQ(doc_.pages[i].pageFormat, 0);
  }
}

TEST_F(PageAppendTest, ZeroAddsNothingAndTablesThatCannotGrowChangeNothing) {
  EXPECT_EQ(objAppendPages(&doc_, nullptr, 0), 1);
  EXPECT_EQ(main_.entryCount, 1);
  EXPECT_EQ(objAppendPages(&doc_, nullptr, 0xFFFF), 0);  // past the 16-bit entry count
  EXPECT_EQ(objAppendPages(&doc_, nullptr, -1), 0);
  EXPECT_EQ(main_.entryCount, 1);
  EXPECT_EQ(doc_.pageCount, 1);
  EXPECT_EQ(doc_.pages[0].top, 500);
  DOCUMENTSTR empty{};
  EXPECT_EQ(objAppendPages(&empty, nullptr, 1), 0);  // no main flow
}

// The hook answers for the pump while it is set, with its own data and
// the pump's argument; once removed, the pump goes by its own flag again.
TEST(PrintPumpHook, SetAskedAndRemoved) {
  struct Job {
    int32_t calls = 0, lastArgument = -1, stopAt = 3;
  } job;
  auto ask = [](void* data, int32_t argument) -> int32_t {
    auto* j = static_cast<Job*>(data);
    ++j->calls;
    j->lastArgument = argument;
    return j->calls >= j->stopAt ? 1 : 0;
  };
  int32_t stop = -1;
  EXPECT_EQ(viewRunPrintPumpHook(7, &stop), 0);
  EXPECT_EQ(stop, -1);
  viewSetPrintPumpHook(ask, &job);
  for (int32_t turn = 1; turn <= 3; ++turn) {
    EXPECT_EQ(viewRunPrintPumpHook(turn * 10, &stop), 1);
    EXPECT_EQ(stop, turn == 3 ? 1 : 0) << turn;
  }
  EXPECT_EQ(job.calls, 3);
  EXPECT_EQ(job.lastArgument, 30);
  viewSetPrintPumpHook(nullptr, nullptr);
  EXPECT_EQ(viewRunPrintPumpHook(40, &stop), 0);
  EXPECT_EQ(job.calls, 3);
}

}  // namespace
