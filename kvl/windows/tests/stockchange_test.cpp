// The shipped two-up A4 disc sheet (two DiscLabel blocks) changed to
// another stock: one whose parts are jewel-case inserts does not fit and
// changes nothing; one that cannot be found neither; the Letter disc sheet
// fits, and each block takes the part of its type.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>

#include "designs/bgchoice.h"
#include "designs/bgfolders.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "designs/playlistbind.h"
#include "designs/playlistcols.h"
#include "doc/designrows.h"
#include "doc/document.h"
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
  const std::u16string blockRefs[] = {mfBlock(set, 0, 0)->stockRef, mfBlock(set, 0, 1)->stockRef};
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
    for (int32_t b = 0; b < 2; ++b)
      EXPECT_EQ(std::u16string(mfBlock(set, 0, b)->stockRef), blockRefs[b]) << what << " block " << b;
  }
  // The Letter sheet: both blocks find a part of their type, each one of
  // its own; the mapping says which, and the layout is on the new stock.
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1};
  EXPECT_EQ(winChangeStock(view_, set, mapping, u"#2101,0"), 0);
  EXPECT_EQ(mapping[0], 1);
  EXPECT_EQ(mapping[1], 2);
  EXPECT_EQ(d->modified, 1);
  EXPECT_EQ(std::u16string(set->layouts[0].stockRef), u"#2101,0");
  // Both blocks moved and print on the new stock, under its name.
  for (int32_t b = 0; b < 2; ++b) {
    EXPECT_EQ(std::u16string(mfBlock(set, 0, b)->stockRef), u"#2101,0") << "block " << b;
    EXPECT_EQ(kvos::ToUtf8(mfBlock(set, 0, b)->secondText), "Disc labels, 2 per sheet (Letter)") << "block " << b;
  }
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
  EXPECT_EQ(mfBlock(set, 0, 0)->stockRef[0], 0) << "a fresh block prints on the layout's stock";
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
    // One block, the DVD cover's, with no part of its type on the Letter
    // disc sheet: being the layout's only block it keeps its mapping to
    // the first part, and the second part gets a fresh block.
    ASSERT_EQ(winChangeStock(view_, set, nullptr, u"#2003,0"), 0);
    ASSERT_EQ(stkBlockCount(set, 0), 1);
    set->linked = linked;
    ASSERT_EQ(mfSetDefaultRows(d, mfBlock(set, 0, 0), 3), 1);
    view_->block = 0;
    int32_t mapping[LAYOUT_MAX_BLOCKS] = {1};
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

// A block added to linked blocks shows the playlists their designs show:
// each of its designs is bound to the playlist of block 0's design of the
// same row and gets that playlist's fields (the kind's default columns);
// a design of block 0 without a playlist leaves the new block's without.
// Not linked, the new block's one design shows none.
TEST_F(StockChange, AnAddedLinkedBlockShowsBlockZerosPlaylists) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  ASSERT_EQ(mfLoadPlaylistColumns(), 1);
  const PLAYLISTCOLSTR* audio = mfPlaylistColumnTable(PL_KIND_AUDIO);
  ASSERT_NE(audio, nullptr);
  for (int32_t linked : {1, 0}) {
    SCOPED_TRACE(linked ? "linked" : "not linked");
    set->linked = 1;
    const int32_t blocks = stkBlockCount(set, 0);
    // Two designs on every block; design 1 gets an audio playlist of its
    // own, bound on every block.
    for (int32_t b = 0; b < blocks; ++b) ASSERT_EQ(mfSetDefaultRows(d, mfBlock(set, 0, b), 2), 1);
    view_->block = 0;
    view_->design = 1;
    mfBlock(set, 0, 0)->rows[1].playlistFallback = PL_KIND_AUDIO;
    ASSERT_EQ(mfNewDesignPlaylist(view_, 1), 1);
    const int32_t slot = mfBlock(set, 0, 0)->rows[1].playlist;
    ASSERT_GT(slot, 0);
    ASSERT_EQ(plDocumentPlaylistKind(d, slot), PL_KIND_AUDIO);
    set->linked = linked;
    ASSERT_EQ(winInsertBlock(view_, d, set, u"JewelInsert", u"Added", 0, nullptr), 1);
    const BLOCKSTR* added = mfBlock(set, 0, blocks);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->designCount, linked ? 2 : 1);
    EXPECT_EQ(added->rows[0].playlist, -1);
    EXPECT_EQ(added->rows[0].playlistKindApplied, 0);
    if (linked) {
      EXPECT_EQ(added->rows[1].playlist, slot);
      EXPECT_EQ(added->rows[1].playlistKindApplied, PL_KIND_AUDIO);
      EXPECT_EQ(static_cast<uint32_t>(added->rows[1].columnSets[PL_KIND_AUDIO]), audio->defaultMask);
    }
  }
  d->modified = 0;  // closed without the save question
}

// A block added to linked blocks takes block 0's backgrounds: a layout
// background becomes the picture of the same title in the same place of
// the new block's background folders (the jewel insert's here), placed as
// its name says; a picture found in none of them, or one of the user's
// own, stays the same file; a side without a picture stays without.
TEST_F(StockChange, AnAddedLinkedBlockFindsBlockZerosBackgroundInItsOwnFolders) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  const std::string root = kvtest::NewTempDir("newblockbg");
  for (const char* f : {"/Discs", "/Inserts"}) ASSERT_EQ(mkdir((root + f).c_str(), 0755), 0);
  ASSERT_TRUE(kvtest::WriteFile(root + "/backgrnd.ini",
                                "[Main]\nnDir=2\n[Dir1]\nDir=Discs\nnMotiflex=1\nMotiflex1=DiscLabel\n"
                                "[Dir2]\nDir=Inserts\nnMotiflex=1\nMotiflex1=JewelInsert\n"));
  // A picture of the shipped art.
  const std::string png = kvtest::ReadFile(std::string(KV_BIN_DIR) + "/Backgrnd/Designs/Default/Slate.png");
  ASSERT_FALSE(png.empty());
  for (const char* f : {"/Discs/Bright.t.Sun.bcb", "/Inserts/Glow.t.Sun.bcb", "/Discs/Lone.t.Moon.bcb", "/mine.png"})
    ASSERT_TRUE(kvtest::WriteFile(root + f, png));
  const std::u16string kept = mfBackgroundRoot();
  mfSetBackgroundRoot(kvos::ToUtf16(root).c_str());
  struct Case {
    const char* chosen;    // block 0's picture, "" for none
    const char* expected;  // the new block's, "" for none
    int32_t mode;          // its placement mode, -1 not looked at
  } cases[] = {
      {"/Discs/Bright.t.Sun.bcb", "/Inserts/Glow.t.Sun.bcb", 2},
      {"/Discs/Lone.t.Moon.bcb", "/Discs/Lone.t.Moon.bcb", 2},
      {"/mine.png", "/mine.png", -1},
      {"", "", -1},
  };
  set->linked = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    view_->block = 0;
    view_->design = 0;
    BLOCKSTR* first = mfBlock(set, 0, 0);
    const std::u16string chosen = c.chosen[0] ? kvos::ToUtf16(root + c.chosen) : u"";
    ASSERT_EQ(mfSetBackground(set, mfBlockDesign(set, 0, 0), first, 0, &first->rows[0], 0,
                              chosen.empty() ? nullptr : chosen.c_str(), 0, 100, 100, 0, 0, 0, nullptr, 0),
              1);
    ASSERT_EQ(winInsertBlock(view_, d, set, u"JewelInsert", u"Added", 0, nullptr), 1);
    const int32_t k = stkBlockCount(set, 0) - 1;
    const LABELSIDESTR& side = mfBlock(set, 0, k)->rows[0].sides[0];
    if (!c.expected[0]) {
      EXPECT_EQ(side.flags & MFSIDE_PICTURE, 0);
      continue;
    }
    EXPECT_NE(side.flags & MFSIDE_PICTURE, 0);
    EXPECT_EQ(kvos::ToUtf8(side.picture.fileName), root + c.expected);
    if (c.mode >= 0) { EXPECT_EQ(side.placement & MFPLACE_MODE, c.mode); }
  }
  mfSetBackgroundRoot(kept.empty() ? nullptr : kept.c_str());
  d->modified = 0;  // closed without the save question
}

// Lengths of the stock table (millimetres) in design units (1/1200 in).
int32_t Mm(double mm) { return static_cast<int32_t>(std::lround(mm * 1200 / 25.4)); }

// A block added for a design type lies after the parts, with the type's
// size at the place of the first part of that type among the stocks of
// the type's file (the stock table: the jewel insert at 45 x 15 mm on
// #2002; the disc at 46.5 x 24.5 mm with its 41 mm hole on #2001), named
// as asked and set up with one design. Type names are matched without
// regard to case; a type no stock file has adds nothing.
TEST_F(StockChange, AnInsertedBlockTakesItsTypesLabel) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  struct Case {
    const char16_t* type;
    uint32_t flags;
    int32_t width, height, x, y, hole;
    bool disc;
  } cases[] = {
      {u"JewelInsert", 0, Mm(120), Mm(120), Mm(45), Mm(15), 0, false},
      {u"disclabel", GEO_NO_OUTLINE, Mm(117), Mm(117), Mm(46.5), Mm(24.5), Mm(41), true},
  };
  int32_t blocks = stkBlockCount(set, 0);
  ASSERT_EQ(blocks, 2);
  for (const Case& c : cases) {
    const std::string what = kvos::ToUtf8(c.type);
    d->modified = 0;
    ASSERT_EQ(winInsertBlock(view_, d, set, c.type, u"Added", c.flags, nullptr), 1) << what;
    ASSERT_EQ(stkBlockCount(set, 0), blocks + 1) << what;
    const int32_t k = blocks++;
    const BLOCKDEFSTR* def = stkBlockDef(set, k, 0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(std::u16string(def->typeName), std::u16string(c.type)) << what;
    EXPECT_EQ(std::u16string(def->name), u"Added") << what;
    const LABELPARTSTR& g = def->geometry[0];
    EXPECT_NEAR(g.width, c.width, 1) << what;
    EXPECT_NEAR(g.height, c.height, 1) << what;
    EXPECT_NEAR(g.originX, c.x, 1) << what;
    EXPECT_NEAR(g.originY, c.y, 1) << what;
    EXPECT_NEAR(g.holeSize, c.hole, 1) << what;
    EXPECT_EQ((g.flags & GEO_DISC) != 0, c.disc) << what;
    EXPECT_EQ(g.flags & c.flags, c.flags) << what;
    EXPECT_EQ(std::memcmp(&def->geometry[1], &g, sizeof g), 0) << what;
    EXPECT_EQ(def->scale[0], 100) << what;
    EXPECT_EQ(def->scale[1], 100) << what;
    // One label, on the sheet.
    EXPECT_EQ(stkBlockLabelCount(set, k, 0), 1) << what;
    const BLOCKSTR* b = mfBlock(set, 0, k);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->designCount, 1) << what;
    EXPECT_EQ(b->zoom, -1) << what;
    EXPECT_EQ(b->flags & BLKF_INSERTING, 0u) << what;
    EXPECT_EQ(view_->block, k) << what;
    EXPECT_EQ(d->modified, 1) << what;
  }
  // The blocks there were keep their labels.
  EXPECT_EQ(std::u16string(stkBlockTypeName(set, 0, 0)), u"DiscLabel");
  EXPECT_EQ(stkBlockLabelCount(set, 1, 0), 1);
  d->modified = 0;
  EXPECT_EQ(winInsertBlock(view_, d, set, u"NoSuchType", u"Added", 0, nullptr), 0);
  EXPECT_EQ(stkBlockCount(set, 0), blocks);
  EXPECT_EQ(d->modified, 0);
  d->modified = 0;  // closed without the save question
}

// A sheet of the user's own: one part of two labels whose second grid is
// a chained item. A block added after the part moves the chained item up
// one place, and the part's chain still leads to it.
class InsertBlockChain : public NewDocWindowTest {
 protected:
  InsertBlockChain() : NewDocWindowTest(u"KVINSERTBLOCKTEST", u"#2001,0") {}
  void SetUp() override {
    // The fixture's document is replaced by one on the chained sheet.
    NewDocWindowTest::SetUp();
    SendMessage(board_, WM_CLOSE, 0, 0);
    static LABELPARTSTR parts[2] = {
        {GEO_FRONT_USED, 1, 1, 600, 600, 2400, 1200, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {GEO_FRONT_USED, 1, 1, 600, 6000, 2400, 1200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    request.layouts[0].ownGeometry = 1;
    request.layouts[0].sheet = SHEETLAYOUTSTR{0, nullptr, 0, 10200, 13200, 1, 2, 1, 1};
    request.layouts[0].parts = parts;
    board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board_);
    record_ = winGetDocWin(board_);
    ASSERT_NE(record_, nullptr);
    view_ = record_->view;
    ASSERT_NE(view_, nullptr);
  }
};

TEST_F(InsertBlockChain, TheChainedItemMovesUpAndStaysChained) {
  LAYOUTSETSTR* set = record_->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkBlockCount(set, 0), 1);
  ASSERT_EQ(stkBlockLabelCount(set, 0, 0), 2);
  RECT second{};
  ASSERT_TRUE(stkLabelRect(set, 0, 1, 1, 0, &second, nullptr, 0));
  ASSERT_EQ(winInsertBlock(view_, view_->document, set, u"TrayCard", u"Tray", 0, nullptr), 1);
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  const SHEETLAYOUTSTR* sheet = stkLayoutSheet(set, 0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->items, 3u);
  EXPECT_EQ(stkBlockGeometry(set, 0, 0)->next, 2) << "the part's chain leads to the moved item";
  EXPECT_EQ(stkBlockGeometry(set, 2, 0)->originY, 6000);
  EXPECT_EQ(std::u16string(stkBlockTypeName(set, 1, 0)), u"TrayCard");
  EXPECT_EQ(stkBlockGeometry(set, 1, 0)->next, 0);
  // The part still has both labels, the second where it was.
  EXPECT_EQ(stkBlockLabelCount(set, 0, 0), 2);
  RECT after{};
  ASSERT_TRUE(stkLabelRect(set, 0, 1, 1, 0, &after, nullptr, 0));
  EXPECT_EQ(after.top, second.top);
  EXPECT_EQ(stkBlockLabelCount(set, 1, 0), 1);
  view_->document->modified = 0;  // closed without the save question
}

}  // namespace
