// The tree-list control: which rows a fill shows (opened items only), the
// page of an extended fill, the current row across fills, and the
// reference the control holds on the tree it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gxwin/gxwin.h"
#include "gxwin/hlistctl.h"

namespace {

class TreeListControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxRegisterHListControlClass());
    ASSERT_TRUE(gxRegisterHListControlClass());  // a second time does no harm
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"ListOwner"};
    gxRegisterClass(&cls);
    owner_ = gxCreateWindow(u"ListOwner", u"owner", 0, nullptr, HWND(), 0, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(owner_));
    list_ = gxCreateWindow(u"GXHLISTCTL", u"", WS_CHILD, nullptr, owner_, 300, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(list_));
    // A[B,C[D]],E with nothing opened.
    tree_ = gxInitHList(0);
    a_ = gxAddHListItem(tree_, nullptr, u"A", 0, 0, 0, 0, -1);
    gxAddHListItem(tree_, a_, u"B", 0, 0, 0, 0, -1);
    c_ = gxAddHListItem(tree_, a_, u"C", 0, 0, 0, 0, -1);
    gxAddHListItem(tree_, c_, u"D", 0, 0, 0, 0, -1);
    gxAddHListItem(tree_, nullptr, u"E", 0, 0, 0, 0, -1);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    gxFreeHList(tree_);
    gxUnregisterClass(u"ListOwner");
  }
  // The rows as "depth:name" separated by commas.
  std::u16string Rows() const {
    std::u16string out;
    for (int32_t r = 0; r < gxHListControlRowCount(list_); ++r) {
      int32_t depth = -1;
      GXHLISTITEM* item = gxHListControlRow(list_, r, &depth);
      if (!out.empty()) out += u",";
      out += static_cast<char16_t>(u'0' + depth);
      out += u":";
      out += item ? item->text : u"?";
    }
    return out;
  }
  HWND owner_{}, list_{};
  GXHLIST* tree_ = nullptr;
  GXHLISTITEM *a_ = nullptr, *c_ = nullptr;
};

TEST_F(TreeListControl, RowsFollowTheOpenedItems) {
  struct Case {
    uint16_t aFlags, cFlags;
    const char16_t* rows;
  };
  const Case cases[] = {
      {0, 0, u"0:A,0:E"},
      {GX_HLIST_OPENED, 0, u"0:A,1:B,1:C,0:E"},
      {GX_HLIST_OPENED, GX_HLIST_OPENED, u"0:A,1:B,1:C,2:D,0:E"},
      {0, GX_HLIST_OPENED, u"0:A,0:E"},  // under a closed item nothing shows
  };
  for (const Case& k : cases) {
    a_->flags = k.aFlags;
    c_->flags = k.cFlags;
    const std::u16string want = k.rows;
    EXPECT_EQ(gxFillHList(tree_, owner_, 300), static_cast<int32_t>(std::count(want.begin(), want.end(), u',') + 1));
    EXPECT_EQ(Rows(), want);
  }
  EXPECT_EQ(gxFillHList(nullptr, owner_, 300), 0);
  EXPECT_EQ(Rows(), u"");
}

TEST_F(TreeListControl, ExtendedFillKeepsOnePage) {
  a_->flags = c_->flags = GX_HLIST_OPENED;
  struct Case {
    int32_t first, count, result;
    const char16_t* rows;
  };
  const Case cases[] = {
      {1, 2, 2, u"1:B,1:C"},
      {3, 10, 2, u"2:D,0:E"},  // a page past the end keeps what is there
      {5, 1, 0, u""},
      {0, 0, 0, u""},
      {-1, 2, -1, u""},  // refused: the control keeps its rows
  };
  for (const Case& k : cases) {
    EXPECT_EQ(gxFillHListExt(tree_, owner_, 300, k.first, k.count), k.result) << k.first;
    EXPECT_EQ(Rows(), std::u16string(k.rows)) << k.first;
  }
}

TEST_F(TreeListControl, CurrentRowSurvivesARefillThatStillHasIt) {
  a_->flags = GX_HLIST_OPENED;
  gxFillHList(tree_, owner_, 300);
  EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list_, GX_HLM_SETCURRENT, 3, 0), 0);
  EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), 3);
  gxFillHList(tree_, owner_, 300);
  EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), 3);
  a_->flags = 0;  // two rows now: row 3 is gone
  gxFillHList(tree_, owner_, 300);
  EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list_, GX_HLM_SETCURRENT, 7, 0), 0);
  EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), -1);
  gxFillHList(nullptr, owner_, 300);
  EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), -1);
}

TEST_F(TreeListControl, NoSuchControlIsRefused) {
  EXPECT_EQ(gxFillHList(tree_, owner_, 301), -1);
  EXPECT_EQ(gxFillHList(tree_, HWND(), 300), -1);
  // A child with the id that is not a tree-list control.
  HWND other = gxCreateWindow(u"ListOwner", u"", WS_CHILD, nullptr, owner_, 302, nullptr, nullptr);
  EXPECT_EQ(gxFillHList(tree_, owner_, 302), -1);
  EXPECT_EQ(gxHListControlRowCount(other), 0);
  EXPECT_EQ(gxHListControlRow(other, 0, nullptr), nullptr);
  gxFillHList(tree_, owner_, 300);
  EXPECT_EQ(gxHListControlRow(list_, 2, nullptr), nullptr);
  EXPECT_EQ(gxHListControlRow(list_, -1, nullptr), nullptr);
}

// The control keeps the tree alive while it shows it: the caller's last
// reference may go first (the sanitizer build reports a use after free
// otherwise), and destroying the control lets the tree go (a leak if not).
TEST_F(TreeListControl, HoldsTheTreeItShows) {
  GXHLIST* own = gxCloneHList(tree_);
  ASSERT_TRUE(own);
  gxFillHList(own, owner_, 300);
  gxFreeHList(own);
  ASSERT_EQ(gxHListControlRowCount(list_), 2);
  EXPECT_EQ(std::u16string(gxHListControlRow(list_, 1, nullptr)->text), u"E");
  gxFillHList(own, owner_, 300);  // the same tree again: its one reference is the control's
  EXPECT_EQ(std::u16string(gxHListControlRow(list_, 0, nullptr)->text), u"A");
  DestroyWindow(list_);
  EXPECT_EQ(gxHListControlRowCount(list_), 0);
}

}  // namespace
