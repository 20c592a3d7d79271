// The shipped two-up A4 disc sheet (two DiscLabel blocks) changed to
// another stock: one whose parts are jewel-case inserts does not fit and
// changes nothing; one that cannot be found neither; the Letter disc sheet
// fits, and each block takes the part of its type.
#include <gtest/gtest.h>

#include <string>

#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "newdocfixture.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/stockchange.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

class StockChange : public NewDocWindowTest {
 protected:
  StockChange() : NewDocWindowTest(u"KVSTOCKCHANGETEST", u"#2001,0") {}
};

TEST_F(StockChange, RefusesAStockThatCannotBeLoadedAndMovesToOneThatCan) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  const std::u16string layoutRef = set->layouts[0].stockRef;
  struct Refused {
    const char16_t* reference;
  } refused[] = {{u"#99999999,0"}, {u"$/no/such/stock.kvs"}};
  for (const Refused& r : refused) {
    const std::string what = kvos::ToUtf8(r.reference);
    gxTraceCapture(true);
    gxScriptAdd("box * -> 1");
    int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1};
    EXPECT_EQ(winChangeStock(view_, set, mapping, r.reference), 1) << what;
    bool told = false;
    for (const std::string& line : gxTraceLines())
      told = told || line.find("created with a template (" + what + ")") != std::string::npos;
    gxTraceCapture(false);
    EXPECT_TRUE(told) << what;
    // Nothing changed.
    EXPECT_EQ(d->modified, 0) << what;
    EXPECT_EQ(std::u16string(set->layouts[0].stockRef), layoutRef) << what;
    EXPECT_EQ(stkBlockCount(set, 0), 2) << what;
    for (int32_t b = 0; b < 2; ++b) EXPECT_EQ(mfBlock(set, 0, b)->stockRef[0], 0) << what << " block " << b;
  }
  // The Letter sheet: both blocks find a part of their type; the mapping
  // says which, and the layout is on the new stock.
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1};
  EXPECT_EQ(winChangeStock(view_, set, mapping, u"#2101,0"), 0);
  EXPECT_EQ(mapping[0], 1);
  EXPECT_EQ(mapping[1], 1);  // the first part of the type serves both
  EXPECT_EQ(d->modified, 1);
  EXPECT_EQ(std::u16string(set->layouts[0].stockRef), u"#2101,0");
  d->modified = 0;  // closed without the save question
}

// A stock none of whose parts serves the layout's blocks (the one-part DVD
// cover sheet for the two disc blocks) is still taken: the old blocks are
// dropped with their objects and the stock's one part gets a fresh block.
TEST_F(StockChange, AStockWithNoMatchingPartReplacesTheBlocks) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  gxTraceCapture(true);
  gxScriptAdd("box * -> 1");
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1};
  EXPECT_EQ(winChangeStock(view_, set, mapping, u"#2003,0"), 0);
  gxTraceCapture(false);
  gxScriptClear();
  EXPECT_EQ(mapping[0], 0) << "the disc block has no part on a DVD cover sheet";
  EXPECT_EQ(mapping[1], 0);
  EXPECT_EQ(std::u16string(set->layouts[0].stockRef), u"#2003,0");
  EXPECT_EQ(stkBlockCount(set, 0), 1) << "one block per part of the new stock";
  const GXCHAR* type = stkBlockTypeName(set, 0, 0);
  EXPECT_EQ(std::u16string(type ? type : u""), u"DVDCover");
  EXPECT_EQ(d->modified, 1);
  d->modified = 0;  // closed without the save question
}

// The Letter disc sheet has two disc parts, one above the other (large and
// small hole). After the change the layout is on that sheet, and each part
// is served by a block of its own: no two blocks put their label at the
// same place while the other part stays empty.
TEST_F(StockChange, EveryPartOfTheNewSheetGetsABlockOfItsOwn) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  RECT before0{}, before1{};
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 1, 0, &before0, nullptr, 0));
  ASSERT_TRUE(stkLabelRect(set, 1, 0, 1, 0, &before1, nullptr, 0));
  ASSERT_NE(before0.top, before1.top) << "the A4 sheet's two discs lie one above the other";
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1};
  ASSERT_EQ(winChangeStock(view_, set, mapping, u"#2101,0"), 0);
  EXPECT_EQ(std::u16string(set->layouts[0].stockRef), u"#2101,0") << "the layout keeps the old stock";
  SIZE page{0, 0};
  stkLayoutPageSize(set, &page, 0x4, 0);
  EXPECT_EQ(page.cx, 10200) << "8.5 in";
  EXPECT_EQ(page.cy, 13200) << "11 in";
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  RECT first{}, second{};
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 1, 0, &first, nullptr, 0));
  ASSERT_TRUE(stkLabelRect(set, 1, 0, 1, 0, &second, nullptr, 0));
  EXPECT_FALSE(first.left == second.left && first.top == second.top)
      << "both blocks' labels at (" << first.left << ", " << first.top << ")";
  // 144.9 mm down the sheet: the second part's label.
  EXPECT_TRUE(first.top > 6000 || second.top > 6000) << "no block on the lower part";
  d->modified = 0;  // closed without the save question
}

// A part that no old block moves to gets a fresh block: with the layout's
// blocks linked it has as many designs as block 0, without linking one;
// the view's current block follows its old block to its part.
TEST_F(StockChange, AFreshBlockTakesBlockZerosDesignCountWhenLinked) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  for (int32_t linked : {1, 0}) {
    SCOPED_TRACE(linked ? "linked" : "not linked");
    ASSERT_EQ(winChangeStock(view_, set, nullptr, u"#2001,0"), 0);
    set->linked = linked;
    ASSERT_EQ(mfSetDefaultRows(d, mfBlock(set, 0, 0), 3), 1);
    view_->block = 0;
    // Both disc blocks map to the Letter sheet's first part: block 0 is its
    // source, the second part gets a fresh block.
    int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1};
    ASSERT_EQ(winChangeStock(view_, set, mapping, u"#2101,0"), 0);
    ASSERT_EQ(stkBlockCount(set, 0), 2);
    EXPECT_EQ(mfBlock(set, 0, 0)->designCount, 3);
    EXPECT_EQ(mfBlock(set, 0, 1)->designCount, linked ? 3 : 1);
    EXPECT_EQ(mfBlock(set, 0, 1)->zoom, -1);
    EXPECT_EQ(mfBlock(set, 0, 1)->flags & BLKF_INSERTING, 0u);
    EXPECT_EQ(view_->block, 0);
  }
  d->modified = 0;  // closed without the save question
}

}  // namespace
