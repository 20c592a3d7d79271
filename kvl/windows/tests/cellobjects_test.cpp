// Which objects of the sample project's board a view draws, edits and wraps
// text around: the current cell's on screen, every cell's in a print pass,
// never a playlist text frame that its design row hides (by the user's
// choice, else by its layout's); the layout option of the cell's playlist
// frames set, cleared and reported (mixed frames report -1); the caret of a
// frame in another design moves the cell there; the label's size in screen
// pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kPlaylistMark = 0x2;
constexpr uint32_t kPrintPass = 0x2;

class CellObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("cellobjects");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVCELLOBJECTSTEST", &tree_));
    view_ = tree_.view;
    set_ = tree_.set;
    d_ = view_->document;
    ASSERT_GE(mfBlock(set_, 0, 0)->designCount, 2) << "the sample's first block has two designs";
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }

  // The text frames of a design's front page in that design's cell.
  std::vector<TEXTFRAMESTR*> Frames(int32_t design) {
    std::vector<TEXTFRAMESTR*> out;
    const int32_t page = stkDesignPageIndex(set_, view_->block, design, 5, view_->layout);
    if (page < 0 || page >= d_->pageCount) return out;
    for (OBJECTSTR* o = d_->pages[page].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME && o->design == design && o->block == view_->block && o->layout == view_->layout &&
          static_cast<TEXTFRAMESTR*>(o)->store)
        out.push_back(static_cast<TEXTFRAMESTR*>(o));
    return out;
  }
  // A text frame of the front page of the current design that belongs to
  // another layout's cell (the sample's second layout shares the page).
  TEXTFRAMESTR* OtherCellFrame() {
    const int32_t page = stkDesignPageIndex(set_, view_->block, 0, 5, view_->layout);
    for (OBJECTSTR* o = d_->pages[page].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME && o->layout != view_->layout && static_cast<TEXTFRAMESTR*>(o)->store)
        return static_cast<TEXTFRAMESTR*>(o);
    return nullptr;
  }
  LABELDESIGNSTR& Row(int32_t design) { return mfBlock(set_, view_->layout, view_->block)->rows[design]; }

  std::string dir_, path_;
  kvtest::ShellBoard tree_{};
  VIEWSTR* view_ = nullptr;
  LAYOUTSETSTR* set_ = nullptr;
  DOCUMENTSTR* d_ = nullptr;
};

TEST_F(CellObjects, PlaylistFramesHideByTheRowsChoiceElseByItsLayouts) {
  std::vector<TEXTFRAMESTR*> frames = Frames(0);
  ASSERT_GE(frames.size(), 1u);
  TEXTFRAMESTR* f = frames[0];
  LABELDESIGNSTR& row = Row(0);
  const uint16_t kept = row.flags;
  struct Case {
    uint16_t flags;
    bool mark;
    int32_t hidden;
  } cases[] = {
      {0x0000, true, 0},  {0x0100, true, 1},  {0x0040, true, 0},  {0x00C0, true, 1},
      {0x0080, true, 0},  {0x0140, true, 0},  {0x01C0, true, 1},  {0x0100, false, 0},
  };
  for (const Case& c : cases) {
    row.flags = static_cast<uint16_t>((kept & ~0x01C0) | c.flags);
    f->designFlags = c.mark ? (f->designFlags | kPlaylistMark) : (f->designFlags & ~kPlaylistMark);
    SCOPED_TRACE(testing::Message() << "row flags " << std::hex << c.flags << (c.mark ? " playlist" : " plain"));
    EXPECT_EQ(mfObjectHiddenByPlaylist(view_, d_, f), c.hidden);
    // A hidden frame is neither drawn (on screen or in print) nor edited.
    EXPECT_EQ(docServices.objectInCell(view_, d_, f, 0), c.hidden ? 0 : 1);
    EXPECT_EQ(docServices.objectInCell(view_, d_, f, kPrintPass), c.hidden ? 0 : 1);
    EXPECT_EQ(mfObjectEditable(view_, d_, f), c.hidden ? 0 : 1);
    // Nor does the text of its design wrap around it.
    EXPECT_EQ(mfObjectWrapsToLabel(d_, f), c.hidden ? 0 : 1);
  }
  f->designFlags &= ~kPlaylistMark;
  row.flags = kept;
}

TEST_F(CellObjects, TheScreenDrawsTheCurrentCellAndAPrintPassEveryCell) {
  TEXTFRAMESTR* other = OtherCellFrame();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(view_->design, 0);
  EXPECT_EQ(docServices.objectInCell(view_, d_, other, 0), 0);
  EXPECT_EQ(docServices.objectInCell(view_, d_, other, kPrintPass), 1);
  EXPECT_EQ(docServices.objectInCell(view_, d_, nullptr, 0), 0);
  // Another kind of document draws everything.
  d_->documentKind = DOCKIND_DEFAULT;
  EXPECT_EQ(docServices.objectInCell(view_, d_, other, 0), 1);
  d_->documentKind = DOCKIND_LABEL;
}

TEST_F(CellObjects, PlaylistFrameOptionIsSetClearedAndReported) {
  std::vector<TEXTFRAMESTR*> frames = Frames(0);
  int32_t report = 99;
  // No playlist frame in the cell: 2, and nothing to set.
  EXPECT_EQ(mfCellHasPlaylistFrame(set_, view_, d_), 0);
  EXPECT_EQ(mfSetPlaylistFrameOption(set_, view_, d_, &report, -1), 0);
  EXPECT_EQ(report, 2);
  ASSERT_GE(frames.size(), 2u) << "the sample's first design has two text frames";
  for (int i = 0; i < 2; ++i) {
    frames[i]->designFlags |= kPlaylistMark;
    frames[i]->store->flags &= ~TS_GAP_UNIT;
  }
  // A frame of another cell takes no part.
  TEXTFRAMESTR* other = OtherCellFrame();
  ASSERT_NE(other, nullptr);
  other->designFlags |= kPlaylistMark;
  other->store->flags &= ~TS_GAP_UNIT;
  EXPECT_EQ(mfCellHasPlaylistFrame(set_, view_, d_), 1);
  EXPECT_EQ(mfSetPlaylistFrameOption(set_, view_, d_, &report, -1), 1);
  EXPECT_EQ(report, 0);
  frames[1]->store->flags |= TS_GAP_UNIT;
  EXPECT_EQ(mfSetPlaylistFrameOption(set_, view_, d_, &report, -1), 1);
  EXPECT_EQ(report, -1) << "one set and one clear";
  EXPECT_EQ(mfSetPlaylistFrameOption(set_, view_, d_, &report, 1), 1);
  EXPECT_EQ(report, 1);
  EXPECT_TRUE(frames[0]->store->flags & TS_GAP_UNIT);
  EXPECT_FALSE(other->store->flags & TS_GAP_UNIT) << "another cell's frame is left";
  EXPECT_EQ(mfSetPlaylistFrameOption(set_, view_, d_, &report, 0), 1);
  EXPECT_EQ(report, 0);
  EXPECT_FALSE(frames[0]->store->flags & TS_GAP_UNIT);
  EXPECT_FALSE(frames[1]->store->flags & TS_GAP_UNIT);
}

TEST_F(CellObjects, TheCaretOfAnotherDesignsFrameMovesTheCell) {
  std::vector<TEXTFRAMESTR*> own = Frames(0);
  ASSERT_GE(own.size(), 2u);
  ASSERT_EQ(view_->design, 0);
  // The main flow and a frame of the current cell leave the cell.
  EXPECT_EQ(mfFollowObjectCell(view_, d_->mainText), 0);
  EXPECT_EQ(mfFollowObjectCell(view_, own[0]->store), 0);
  EXPECT_EQ(view_->design, 0);
  // A frame of the second design (as the page holds it here).
  own[1]->design = 1;
  EXPECT_EQ(mfFollowObjectCell(view_, own[1]->store), 1);
  EXPECT_EQ(view_->design, 1);
  EXPECT_EQ(view_->block, own[1]->block);
  EXPECT_EQ(view_->side, 0);
  own[1]->design = 0;
}

// The label's size in pixels takes the label with its bleed.
TEST_F(CellObjects, LabelPixelSizeCountsAPartOfAPixelWhole) {
  SIZE size{};
  // The label grown by its bleed, as the sheet places it.
  RECT grown{};
  int32_t rotation = 0;
  ASSERT_TRUE(stkLabelRect(set_, view_->block, 0, 5, 0x2 | 0x8, &grown, &rotation, view_->layout));
  const int64_t w = grown.right - grown.left, h = grown.bottom - grown.top;
  ASSERT_GT(w, 0);
  for (int32_t zoom : {1200, 1177, 400, 3999}) {
    view_->zoom = zoom;
    ASSERT_EQ(mfLabelPixelSize(set_, view_, &size), 1);
    // The smallest whole pixel count that holds the label.
    EXPECT_GE(int64_t{size.cx} * zoom, w * 96) << zoom;
    EXPECT_LT(int64_t{size.cx - 1} * zoom, w * 96) << zoom;
    EXPECT_GE(int64_t{size.cy} * zoom, h * 96) << zoom;
    EXPECT_LT(int64_t{size.cy - 1} * zoom, h * 96) << zoom;
  }
}

}  // namespace
