// The project label types: entries of a type merge by side (a single entry
// asked for a front becomes the front), at most 25 single or front entries,
// texts in order ignoring case; and the dialog through the design view's
// command on the sample project's second layout: cancelled nothing changes, a block left
// unchosen is hidden and the view stays on the chosen block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "designs/designcmds.h"
#include "designs/designs.h"
#include "designs/propchange.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/arrangedlg.h"
#include "windows/docio.h"
#include "windows/tests/newdocfixture.h"
#include "windows/tests/shellboard.h"

namespace {

std::string A(const std::u16string& s) { return kvos::ToUtf8(s); }

std::string Listing(const mfArrangeChoices& c) {
  std::string out;
  for (int32_t n = 0; n < c.Count(); ++n)
    out += (n ? "|" : "") + A(c.Text(n)) + "@" + std::to_string(c.Block(n)) + "/" + std::to_string(c.Side(n));
  return out;
}

TEST(ArrangeChoices, EntriesMergeBySideAndKeepTheirTextOrder) {
  mfArrangeChoices c(nullptr, nullptr, nullptr);
  struct Step {
    const char16_t* type;
    const char16_t* description;
    int32_t block, side;
    const char16_t* sideName;
    int32_t added;
    const char* listing;
  } steps[] = {
      {u"", u"Nothing", 0, -1, nullptr, 0, ""},
      {u"Case", u"", 0, -1, nullptr, 0, ""},
      {u"Case", u"Jewel case", 2, 0, u"Front", 1, "Jewel case - Front@2/0"},
      // The back takes the block of the listed front.
      {u"case", u"Jewel case", -1, 1, u"Back", 1, "Jewel case - Back@2/1|Jewel case - Front@2/0"},
      {u"CASE", u"Jewel case", -1, 0, u"Front", 0, "Jewel case - Back@2/1|Jewel case - Front@2/0"},
      {u"Case", u"Jewel case", -1, -1, nullptr, 0, "Jewel case - Back@2/1|Jewel case - Front@2/0"},
      {u"Disc", u"disc label", 0, -1, nullptr, 1, "disc label@0/-1|Jewel case - Back@2/1|Jewel case - Front@2/0"},
      // A single entry asked for its front becomes the front.
      {u"Disc", u"Disc label", -1, 0, u"Top", 0,
       "Disc label - Top@0/0|Jewel case - Back@2/1|Jewel case - Front@2/0"},
      {u"Insert", u"Booklet", -1, -1, nullptr, 1,
       "Booklet@-1/-1|Disc label - Top@0/0|Jewel case - Back@2/1|Jewel case - Front@2/0"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(c.AddChoice(s.type, s.description, s.block, s.side, s.sideName), s.added) << s.listing;
    EXPECT_EQ(Listing(c), s.listing);
  }
  EXPECT_EQ(c.SelectChoice(u"case", 1), 1);
  EXPECT_EQ(c.SelectChoice(u"insert", -1), 1);
  EXPECT_EQ(c.SelectChoice(u"Nothing", -1), 0);
  EXPECT_EQ(c.Chosen(), (int64_t{1} << 2) | (int64_t{1} << 0));
  // An entry added before the chosen ones moves them on.
  EXPECT_EQ(c.AddChoice(u"A", u"Aaa", -1, -1, nullptr), 1);
  EXPECT_EQ(c.Chosen(), (int64_t{1} << 3) | (int64_t{1} << 1));
}

// The 25th label, two-sided, is listed with its back (a back left out
// would be cleared from its block by an OK); a 26th label is not, nor
// any back after it.
TEST(ArrangeChoices, AtMostTwentyFiveLabels) {
  mfArrangeChoices c(nullptr, nullptr, nullptr);
  for (int32_t i = 0; i < 25; ++i) {
    const std::string n = "T" + std::to_string(100 + i);
    const std::u16string t = kvos::ToUtf16(n);
    EXPECT_EQ(c.AddChoice(t.c_str(), t.c_str(), i, i == 24 ? 0 : -1, u"Front"), 1) << n;
  }
  EXPECT_EQ(c.AddChoice(u"T124", u"T124", -1, 1, u"Back"), 1) << "the 25th label's back";
  int32_t back = -1;
  for (int32_t n = 0; n < c.Count(); ++n)
    if (c.Text(n) == u"T124 - Back") back = n;
  ASSERT_GE(back, 0) << Listing(c);
  EXPECT_EQ(c.Block(back), 24);
  EXPECT_EQ(c.AddChoice(u"More", u"More", -1, -1, nullptr), 0);
  EXPECT_EQ(c.AddChoice(u"Back", u"Back", -1, 1, u"Back"), 0) << "backs only before the labels are full";
  EXPECT_EQ(c.Count(), 26);
}

class ArrangeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("arrange");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVARRANGETEST", &tree_));
    view_ = tree_.view;
    set_ = tree_.set;
    // The sample's second layout: a jewel case's front insert and tray card.
    ASSERT_EQ(mfMoveToDesign(view_->document, view_, 0, 0, 0, 1, 1, 1), 1);
    ASSERT_EQ(view_->layout, 1);
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  void Command(uint32_t id) { SendMessage(tree_.window, WM_COMMAND, id, 0); }

  std::string dir_, path_;
  kvtest::ShellBoard tree_{};
  VIEWSTR* view_ = nullptr;
  LAYOUTSETSTR* set_ = nullptr;
};

TEST_F(ArrangeDialog, UnchosenBlocksAreHiddenAndTheViewKeepsItsBlock) {
  const int32_t layout = view_->layout;
  const int32_t blocks = stkBlockCount(set_, layout);
  ASSERT_EQ(blocks, 2) << "the sample's second layout has two blocks";
  mfArrangeChoices choices(nullptr, view_, set_);
  ASSERT_EQ(choices.Collect(), 1) << "two label types at least: the command is offered";
  EXPECT_EQ(mfLayoutAllowsArrange(view_, set_), 1);
  // Every visible block's entries start chosen.
  int32_t first = -1;
  for (int32_t n = 0; n < choices.Count(); ++n)
    if (choices.Block(n) == 0 && first < 0) first = n;
  ASSERT_GE(first, 0);
  EXPECT_TRUE(choices.Chosen() & (int64_t{1} << first));

  view_->document->modified = 0;
  ASSERT_TRUE(gxScriptAdd("dialog 1210: cancel"));
  Command(4012);
  for (int32_t b = 0; b < blocks; ++b) EXPECT_EQ(stkBlockHidden(set_, b, layout), 0) << b;
  EXPECT_EQ(view_->document->modified, 0);

  // Block 0 alone: the other blocks are hidden.
  ASSERT_TRUE(gxScriptAdd(("dialog 1210: set 0 " + std::to_string(int64_t{1} << first) + "; ok").c_str()));
  Command(4012);
  EXPECT_EQ(stkBlockHidden(set_, 0, layout), 0);
  for (int32_t b = 1; b < blocks; ++b) EXPECT_EQ(stkBlockHidden(set_, b, layout), 1) << b;
  EXPECT_EQ(view_->block, 0);
  EXPECT_EQ(view_->document->modified, 1);

  // Everything again.
  mfArrangeChoices all(nullptr, view_, set_);
  all.Collect();
  int64_t every = 0;
  for (int32_t n = 0; n < all.Count(); ++n)
    if (all.Block(n) >= 0) every |= int64_t{1} << n;
  ASSERT_TRUE(gxScriptAdd(("dialog 1210: set 0 " + std::to_string(every) + "; ok").c_str()));
  Command(4012);
  for (int32_t b = 0; b < blocks; ++b) EXPECT_EQ(stkBlockHidden(set_, b, layout), 0) << b;
}

// The dialog's list holds its first 64 entries. Entries past them (many
// designs in the project's group sort before the blocks' own) cannot be
// picked or dropped: the blocks they stand for keep the sides they show.
TEST_F(ArrangeDialog, BlocksListedPastTheListsReachKeepTheirSides) {
  const int32_t layout = view_->layout;
  const int32_t blocks = stkBlockCount(set_, layout);
  ASSERT_EQ(blocks, 2);
  uint16_t before[2] = {stkBlockFlags(set_, 0, layout), stkBlockFlags(set_, 1, layout)};
  mfArrangeChoices choices(nullptr, view_, set_);
  ASSERT_EQ(choices.Collect(), 1);
  // Seventy further designs whose texts sort first.
  for (int32_t i = 0; i < 70; ++i) {
    const std::u16string name = kvos::ToUtf16("0 design " + std::to_string(100 + i));
    ASSERT_EQ(choices.AddChoice(name.c_str(), name.c_str(), -1, 1, u"Back"), 1) << i;
  }
  for (int32_t n = 0; n < choices.Count(); ++n)
    if (choices.Block(n) >= 0) { ASSERT_GE(n, 64) << A(choices.Text(n)); }
  // What the list can give back: nothing of the blocks' own entries.
  const int64_t listed = choices.Chosen();
  EXPECT_EQ(choices.Apply(listed), 0);
  for (int32_t b = 0; b < blocks; ++b) {
    EXPECT_EQ(stkBlockHidden(set_, b, layout), 0) << b;
    EXPECT_EQ(stkBlockFlags(set_, b, layout), before[b]) << b;
  }
  EXPECT_EQ(stkBlockCount(set_, layout), blocks) << "nothing was picked to be inserted";
}

// OK is enabled while at least one type is chosen: the list's change
// reaches the procedure, which turns the OK item on and off.
TEST_F(ArrangeDialog, OkIsEnabledWhileATypeIsChosen) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), MF_ARRANGE_DIALOG, &count);
  ASSERT_NE(items, nullptr);
  ASSERT_GE(count, 3);
  ASSERT_EQ(items[2].control, 1) << "item 2 is the OK button";
  const struct {
    int64_t chosen;
    bool disabled;
  } cases[] = {{0, true}, {1, false}, {0, true}, {int64_t{1} << 40, false}};
  for (const auto& c : cases) {
    items[0].value = c.chosen;
    GXDLGNOTIFYSTR n{items, count, 0, items[0].control, 0, nullptr, {}, {}};
    EXPECT_EQ(mfArrangeDesignsProc(HWND(), GXDLG_ITEMCHANGED, 0, reinterpret_cast<LPARAM>(&n)), 1);
    EXPECT_EQ((items[2].flags & 0x100000u) != 0, c.disabled) << c.chosen;
  }
  // A change of another item leaves OK alone.
  items[0].value = 0;
  GXDLGNOTIFYSTR link{items, count, 1, items[1].control, 0, nullptr, {}, {}};
  EXPECT_EQ(mfArrangeDesignsProc(HWND(), GXDLG_ITEMCHANGED, 1, reinterpret_cast<LPARAM>(&link)), 0);
  EXPECT_EQ(items[2].flags & 0x100000u, 0u);
  gxFreeDialogData(items, count);

  // Through the command: an OK with nothing chosen does not close the
  // dialog; the user's next step chooses block 0 alone.
  const int32_t layout = view_->layout;
  mfArrangeChoices choices(nullptr, view_, set_);
  ASSERT_EQ(choices.Collect(), 1);
  int32_t first = -1;
  for (int32_t n = 0; n < choices.Count() && first < 0; ++n)
    if (choices.Block(n) == 0) first = n;
  ASSERT_GE(first, 0);
  ASSERT_TRUE(gxScriptAdd("dialog 1210: set 0 0; ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1210: set 0 " + std::to_string(int64_t{1} << first) + "; ok").c_str()));
  Command(4012);
  EXPECT_EQ(gxScriptPending(), 0u) << "the dialog stayed open for the second step";
  EXPECT_EQ(stkBlockHidden(set_, 0, layout), 0);
  EXPECT_EQ(stkBlockHidden(set_, 1, layout), 1);
}

// Whether the command is offered is kept in the document's layout set
// (2 yes, 1 no) and asked again only when the blocks it was worked out
// from change.
TEST_F(ArrangeDialog, TheOfferIsKeptInTheLayoutSet) {
  set_->arrangeAnswer = 0;
  EXPECT_EQ(mfLayoutAllowsArrange(view_, set_), 1);
  EXPECT_EQ(set_->arrangeAnswer, 2);
  // A kept answer is taken as it stands.
  set_->arrangeAnswer = 1;
  EXPECT_EQ(mfLayoutAllowsArrange(view_, set_), 0);
  // The same question about another layout of the document is its own.
  ASSERT_EQ(mfMoveToDesign(view_->document, view_, 0, 0, 0, 1, 1, 0), 1);
  ASSERT_EQ(view_->layout, 0);
  const int32_t other = mfLayoutAllowsArrange(view_, set_);
  EXPECT_EQ(set_->arrangeAnswer, other ? 2 : 1);
}


// What Apply does to the blocks of the sample's second layout (a jewel
// case's front insert, block 0, and tray card, block 1; both one-sided).
class ArrangeApply : public ArrangeDialog {
 protected:
  void SetUp() override {
    ArrangeDialog::SetUp();
    layout_ = view_->layout;
    ASSERT_EQ(stkBlockCount(set_, layout_), 2);
    for (int32_t b = 0; b < 2; ++b) ASSERT_EQ(stkBlockFlags(set_, b, layout_) & kSides, 0) << b;
  }
  static constexpr uint16_t kSides = GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED;
  // The block's side and hidden bits become `bits`.
  void SetBlock(int32_t block, uint16_t bits) {
    BLOCKDEFSTR* d = stkBlockDef(set_, block, layout_);
    ASSERT_NE(d, nullptr);
    for (LABELPARTSTR& g : d->geometry)
      g.flags = static_cast<uint16_t>((g.flags & ~(kSides | GEO_HIDDEN_BLOCK)) | bits);
  }
  uint16_t Bits(int32_t block) { return stkBlockFlags(set_, block, layout_) & (kSides | GEO_HIDDEN_BLOCK); }
  // The list's value choosing the entries of (block, side).
  static int64_t Pick(const mfArrangeChoices& c, std::vector<std::pair<int32_t, int32_t>> wanted) {
    int64_t bits = 0;
    for (auto [block, side] : wanted)
      for (int32_t n = 0; n < c.Count(); ++n)
        if (c.Block(n) == block && c.Side(n) == side) bits |= int64_t{1} << n;
    return bits;
  }
  int32_t layout_ = 0;
};

// A block whose type has no description is listed as string 1583 with the
// block's number counted from 1; a two-sided one once per side.
TEST_F(ArrangeApply, ABlockWithoutADescriptionIsListedByItsNumber) {
  BLOCKDEFSTR* tray = stkBlockDef(set_, 1, layout_);
  ASSERT_NE(tray, nullptr);
  std::u16string(u"Nodesc-Card").copy(tray->typeName, 11);
  tray->typeName[11] = 0;
  mfArrangeChoices one(nullptr, view_, set_);
  ASSERT_EQ(one.Collect(), 1);
  int32_t found = -1;
  for (int32_t n = 0; n < one.Count(); ++n)
    if (one.Type(n) == u"Nodesc") found = n;
  ASSERT_GE(found, 0) << Listing(one);
  EXPECT_EQ(A(one.Text(found)), "Block 2");
  EXPECT_EQ(one.Block(found), 1);
  EXPECT_EQ(one.Side(found), -1);

  SetBlock(1, kSides);
  mfArrangeChoices two(nullptr, view_, set_);
  ASSERT_EQ(two.Collect(), 1);
  std::vector<std::string> texts;
  for (int32_t n = 0; n < two.Count(); ++n)
    if (two.Block(n) == 1) texts.push_back(A(two.Text(n)) + "/" + std::to_string(two.Side(n)));
  const std::string front = A(stkBlockSideName(set_, 0, 1, layout_)), back = A(stkBlockSideName(set_, 1, 1, layout_));
  ASSERT_FALSE(front.empty());
  ASSERT_FALSE(back.empty());
  std::vector<std::string> expected{"Block 2 - " + front + "/0", "Block 2 - " + back + "/1"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
}

// A two-sided block of which only the back stays chosen stays shown with
// its back alone: its front option is cleared, nothing is hidden.
TEST_F(ArrangeApply, OnlyTheBackOfATwoSidedBlockClearsItsFront) {
  SetBlock(0, kSides);
  mfArrangeChoices c(nullptr, view_, set_);
  ASSERT_EQ(c.Collect(), 1);
  EXPECT_EQ(c.Chosen(), Pick(c, {{0, 0}, {0, 1}, {1, -1}})) << Listing(c);
  EXPECT_EQ(c.Apply(Pick(c, {{0, 1}, {1, -1}})), 1);
  EXPECT_EQ(Bits(0), GEO_TWO_SIDED | GEO_BACK_USED);
  EXPECT_EQ(Bits(1), 0);
  // The same choice again changes nothing.
  mfArrangeChoices again(nullptr, view_, set_);
  ASSERT_EQ(again.Collect(), 1);
  EXPECT_EQ(again.Apply(again.Chosen()), 0);
  EXPECT_EQ(Bits(0), GEO_TWO_SIDED | GEO_BACK_USED);
}

// Where the view goes after Apply: a block shown again first, then the
// cell the view showed while its block and side remain, then the first
// shown block (its back when it shows only that).
TEST_F(ArrangeApply, TheViewGoesToTheBestCell) {
  const struct {
    const char* what;
    uint16_t before0, before1;
    int32_t block, side, row;  // the view's cell at start
    std::vector<std::pair<int32_t, int32_t>> chosen;
    int32_t bestBlock, bestSide, bestRow;
  } cases[] = {
      {"both kept", 0, 0, 1, 0, 1, {{0, -1}, {1, -1}}, 1, 0, 1},
      {"the current block hidden", 0, 0, 1, 0, 1, {{0, -1}}, 0, 0, 0},
      {"the first block hidden", 0, 0, 0, 0, 1, {{1, -1}}, 1, 0, 0},
      {"a back of a one-sided block", 0, 0, 0, 1, 1, {{0, -1}, {1, -1}}, 0, 0, 0},
      {"a hidden block shown again", 0, GEO_HIDDEN_BLOCK, 0, 0, 1, {{0, -1}, {1, -1}}, 1, 0, 0},
      {"the current side cleared", kSides, 0, 0, 1, 1, {{0, 0}, {1, -1}}, 0, 0, 0},
      {"the current side kept", kSides, 0, 0, 1, 1, {{0, 1}, {1, -1}}, 0, 1, 1},
      {"the first block shows its back alone", GEO_TWO_SIDED | GEO_BACK_USED, 0, 1, 0, 1, {{0, 1}}, 0, 1, 0},
  };
  const int32_t block = view_->block, side = view_->side, row = view_->design;
  for (const auto& k : cases) {
    SetBlock(0, k.before0);
    SetBlock(1, k.before1);
    view_->block = k.block, view_->side = k.side, view_->design = k.row;
    mfArrangeChoices c(nullptr, view_, set_);
    view_->block = block, view_->side = side, view_->design = row;
    ASSERT_EQ(c.Collect(), 1) << k.what;
    c.Apply(Pick(c, k.chosen));
    EXPECT_EQ(c.BestBlock(), k.bestBlock) << k.what;
    EXPECT_EQ(c.BestSide(), k.bestSide) << k.what;
    EXPECT_EQ(c.BestRow(), k.bestRow) << k.what;
  }
}

// The label template the user chose stays through the dialog, and an OK
// that changes no block (nor the blocks' link) leaves the project as
// changed as it was.
TEST_F(ArrangeApply, TheChosenLabelTemplateStaysAndNoChangeIsNoChange) {
  DOCUMENTSTR* d = view_->document;
  mfDispatchPropertyChange(set_, d, view_, nullptr, MFCMD_TEMPLATE, 2);
  ASSERT_EQ(set_->layouts[layout_].labelTemplate, 2);
  d->modified = 0;
  ASSERT_TRUE(gxScriptAdd("dialog 1210: ok"));
  Command(4012);
  EXPECT_EQ(d->modified, 0) << "nothing chosen otherwise";
  EXPECT_EQ(set_->layouts[layout_].labelTemplate, 2);
  EXPECT_EQ(Bits(0) | Bits(1), 0);

  mfArrangeChoices c(nullptr, view_, set_);
  ASSERT_EQ(c.Collect(), 1);
  ASSERT_TRUE(gxScriptAdd(("dialog 1210: set 0 " + std::to_string(Pick(c, {{0, -1}})) + "; ok").c_str()));
  Command(4012);
  EXPECT_EQ(Bits(1), GEO_HIDDEN_BLOCK);
  EXPECT_EQ(d->modified, 1);
  EXPECT_EQ(set_->layouts[layout_].labelTemplate, 2);

  // The same blocks with the link taken away: a change all the same.
  set_->linked = 1;
  d->modified = 0;
  ASSERT_TRUE(gxScriptAdd("dialog 1210: set 1 0; ok"));
  Command(4012);
  EXPECT_EQ(set_->linked, 0);
  EXPECT_EQ(d->modified, 1);
  EXPECT_EQ(Bits(1), GEO_HIDDEN_BLOCK);
}

// The dialog's OK keeps the design undo steps while the blocks stay as
// they were, and drops them when it hides a block or takes the blocks'
// link away (steps recorded for the blocks as they were cannot follow).
TEST_F(ArrangeApply, OkDropsTheDesignUndoStepsOnlyWhenTheBlocksChange) {
  const auto designSteps = [] {
    int32_t n = 0;
    for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e; e = gxGetNextUndo(e))
      if (e->callback == mfUndoCallback) ++n;
    return n;
  };
  mfArrangeChoices c(nullptr, view_, set_);
  ASSERT_EQ(c.Collect(), 1);
  const std::string firstAlone = "dialog 1210: set 0 " + std::to_string(Pick(c, {{0, -1}})) + "; ok";
  const struct {
    const char* name;
    int32_t linked;
    std::string script;
    int32_t stepsLeft;
  } cases[] = {
      {"nothing changed", 0, "dialog 1210: ok", 1},
      {"a block hidden", 0, firstAlone, 0},
      {"the link taken away", 1, "dialog 1210: set 1 0; ok", 0},
  };
  for (const auto& k : cases) {
    SetBlock(1, 0);
    set_->linked = k.linked;
    gxClearUndo(nullptr);
    ASSERT_EQ(mfRecordDesignUndo(set_, 12, layout_, -1, std::max(0, view_->design), nullptr), 1) << k.name;
    ASSERT_EQ(designSteps(), 1);
    ASSERT_TRUE(gxScriptAdd(k.script.c_str()));
    Command(4012);
    EXPECT_EQ(designSteps(), k.stepsLeft) << k.name;
  }
  gxClearUndo(nullptr);
  view_->document->modified = 0;
}


// A new document on a stock of two blocks, whose window knows the stock
// types a new block can take.
class ArrangeNewType : public NewDocWindowTest {
 protected:
  ArrangeNewType() : NewDocWindowTest(u"KVARRANGENEWTEST", u"#2001,0") {}
  void SetUp() override {
    NewDocWindowTest::SetUp();
    set_ = record_->layoutSet;
    ASSERT_NE(set_, nullptr);
    layout_ = std::max(0, view_->layout);
    ASSERT_EQ(stkBlockCount(set_, layout_), 2);
    for (int32_t b = 0; b < 2; ++b) ASSERT_EQ(Bits(b) & kSides, 0) << b;
    // Both blocks are disc labels, listed as one entry; the second takes
    // a type of its own so that each block keeps an entry.
    BLOCKDEFSTR* second = stkBlockDef(set_, 1, layout_);
    ASSERT_NE(second, nullptr);
    const std::u16string type = u"Second-Disc";
    type.copy(second->typeName, type.size());
    second->typeName[type.size()] = 0;
  }
  static constexpr uint16_t kSides = GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED;
  uint16_t Bits(int32_t block) { return stkBlockFlags(set_, block, layout_) & (kSides | GEO_HIDDEN_BLOCK); }
  static int64_t Pick(const mfArrangeChoices& c, std::vector<std::pair<int32_t, int32_t>> wanted) {
    int64_t bits = 0;
    for (auto [block, side] : wanted)
      for (int32_t n = 0; n < c.Count(); ++n)
        if (c.Block(n) == block && c.Side(n) == side) bits |= int64_t{1} << n;
    return bits;
  }
  LAYOUTSETSTR* set_ = nullptr;
  int32_t layout_ = 0;
};

// A type the project does not hold yet, listed once per side: both sides
// chosen make one new block with both sides; one side, a block of that
// side. The new block is where the view goes (with the side of the entry
// listed first).
TEST_F(ArrangeNewType, ANewTwoSidedTypeBecomesOneBlock) {
  const struct {
    std::vector<int32_t> sides;
    uint16_t options;
    int32_t bestSide;
  } cases[] = {
      {{0, 1}, kSides, 1},  // "... - Back" is listed before "... - Front"
      {{0}, GEO_TWO_SIDED | GEO_FRONT_USED, 0},
      {{1}, GEO_TWO_SIDED | GEO_BACK_USED, 1},
  };
  for (const auto& k : cases) {
    const int32_t blocks = stkBlockCount(set_, layout_);
    mfArrangeChoices c(nullptr, view_, set_);
    c.Collect();  // the layout's blocks, as they are shown
    ASSERT_EQ(c.AddChoice(u"JewelInsert", u"Insert", -1, 0, u"Front"), 1) << Listing(c);
    ASSERT_EQ(c.AddChoice(u"JewelInsert", u"Insert", -1, 1, u"Back"), 1) << Listing(c);
    std::vector<std::pair<int32_t, int32_t>> wanted;
    for (int32_t side : k.sides) wanted.emplace_back(-1, side);
    EXPECT_EQ(c.Apply(c.Chosen() | Pick(c, wanted)), 1) << k.sides.size();
    ASSERT_EQ(stkBlockCount(set_, layout_), blocks + 1) << k.sides.size() << " sides: one block";
    EXPECT_EQ(std::u16string(stkBlockTypeName(set_, blocks, layout_)), u"JewelInsert");
    EXPECT_EQ(Bits(blocks), k.options) << k.sides.size();
    EXPECT_EQ(c.BestBlock(), blocks);
    EXPECT_EQ(c.BestSide(), k.bestSide);
    EXPECT_EQ(c.BestRow(), 0);
    for (int32_t b = 0; b < blocks; ++b) EXPECT_EQ(Bits(b) & GEO_HIDDEN_BLOCK, 0) << b;
    // The added block takes another type, so that the next case finds
    // the insert's type new again.
    BLOCKDEFSTR* added = stkBlockDef(set_, blocks, layout_);
    ASSERT_NE(added, nullptr);
    const std::u16string other = u"Added" + std::u16string(1, static_cast<char16_t>(u'A' + blocks));
    other.copy(added->typeName, other.size());
    added->typeName[other.size()] = 0;
  }
  view_->document->modified = 0;  // closed without the save question
}

// A design undo step recorded before a new type was added (a property
// change, undone or not) cannot put the layout's old block count back over
// the new block: after the insert neither Undo nor Redo changes the
// blocks, and the project saved then reopens with the added block, its
// designs and the chained items it had.
TEST_F(ArrangeNewType, AnEarlierUndoStepCannotTakeTheAddedBlockAway) {
  LAYOUTSLOTSTR& slot = set_->layouts[layout_];
  const std::string dir = kvtest::NewTempDir("arrangeundo");
  for (const bool undoneFirst : {false, true}) {
    SCOPED_TRACE(undoneFirst ? "a step undone before the insert (Redo)" : "a step before the insert (Undo)");
    gxClearUndo(nullptr);
    const int32_t blocks = stkBlockCount(set_, layout_);
    const uint32_t chained = slot.sheet[0].items - slot.sheet[0].blocks;
    // A property change with its design undo step, as the panel makes it.
    ASSERT_EQ(mfRecordDesignUndo(set_, 12, layout_, -1, std::max(0, view_->design), nullptr), 1);
    mfDispatchPropertyChange(set_, view_->document, view_, nullptr, MFCMD_TEMPLATE, 0);
    if (undoneFirst) {
      ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
      gxUndo(nullptr);
      ASSERT_NE(gxGetNextUndo(nullptr), nullptr) << "the step is kept for Redo";
    }
    mfArrangeChoices c(nullptr, view_, set_);
    c.Collect();
    ASSERT_EQ(c.AddChoice(u"JewelInsert", u"Insert", -1, 0, u"Front"), 1) << Listing(c);
    ASSERT_EQ(c.AddChoice(u"JewelInsert", u"Insert", -1, 1, u"Back"), 1) << Listing(c);
    ASSERT_EQ(c.Apply(c.Chosen() | Pick(c, {{-1, 0}, {-1, 1}})), 1);
    ASSERT_EQ(stkBlockCount(set_, layout_), blocks + 1);
    const int32_t designs = set_->blocks[layout_][blocks].designCount;
    EXPECT_GT(designs, 0);
    EXPECT_EQ(gxGetNextUndo(nullptr), nullptr) << "no design step is left to offer";
    gxUndo(nullptr);
    EXPECT_EQ(stkBlockCount(set_, layout_), blocks + 1) << "the added block stays";
    EXPECT_EQ(slot.sheet[0].blocks, slot.sheet[1].blocks);
    EXPECT_EQ(slot.sheet[0].items - slot.sheet[0].blocks, chained) << "chained items unchanged";
    // Saved in that state and opened again.
    const std::string path = dir + (undoneFirst ? "/redo.kvd" : "/undo.kvd");
    std::u16string name = kvos::ToUtf16(path);
    name.resize(512);
    ASSERT_EQ(winSaveDocument(view_, HWND(), name.data(), 0, 1), 1);
    VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
    ASSERT_NE(back, nullptr) << "the saved project opens";
    LAYOUTSETSTR* again = back->document->layoutSet;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(stkBlockCount(again, layout_), blocks + 1);
    const LAYOUTSLOTSTR& b = again->layouts[layout_];
    EXPECT_EQ(b.sheet[0].items - b.sheet[0].blocks, chained);
    EXPECT_EQ(std::u16string(stkBlockTypeName(again, blocks, layout_)), u"JewelInsert");
    if (again->blocks[layout_]) EXPECT_EQ(again->blocks[layout_][blocks].designCount, designs);
    winFreeLoadedDocument(back);
    // The added block takes another type, so that the next case finds
    // the insert's type new again.
    BLOCKDEFSTR* added = stkBlockDef(set_, blocks, layout_);
    ASSERT_NE(added, nullptr);
    const std::u16string other = u"Added" + std::u16string(1, static_cast<char16_t>(u'A' + blocks));
    other.copy(added->typeName, other.size());
    added->typeName[other.size()] = 0;
  }
  gxClearUndo(nullptr);
  view_->document->modified = 0;
}

}  // namespace
