// The tree-list control as drawn and operated: rows indented by level,
// expanders with a plus or a minus, the current row highlighted; presses,
// keys and the wheel opening, shutting and moving, and what the owner
// hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/hlistctl.h"
#include "gxwin/keys.h"

namespace {

// The notification codes the owner received, in order, until Heard takes them.
std::vector<std::string> g_heard;

// The high word of a WM_COMMAND's wParam is the notification code. The control's id in the low
// word is not looked at, as the list is the owner's only control.
LRESULT OwnerProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_heard.push_back(std::to_string(HIWORD(wp)));
  return DefWindowProc(w, m, wp, lp);
}

// Each test gets a new owner, list control and tree. The tree belongs to the fixture and the
// control shows it: gxFillHList puts the open rows in the control, and the tests then drive the
// control by messages and read back its rows, its current row and what the owner heard.
class TreeListDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the control exists, so that its text is drawn in the test face; TearDown puts the
    // default back for other tests.
    gxTestSetUIFace(GX_TEST_FACE);
    ASSERT_TRUE(gxRegisterHListControlClass());
    if (!gxClassExists(u"TreeOwner")) {
      GXWNDCLASS cls{0, OwnerProc, 0, nullptr, u"TreeOwner"};
      gxRegisterClass(&cls);
    }
    // The list's height comes to 4 + 5 rows: a border of 2 above and below and room for exactly
    // five rows, as many as the whole tree has when open.
    const RECT all{0, 0, 300, 300}, at{10, 10, 210, 2 * 2 + 5 * GX_HLIST_ROW_HEIGHT + 10};
    owner_ = gxCreateWindow(u"TreeOwner", u"owner", WS_VISIBLE, &all, HWND(), 0, nullptr, nullptr);
    list_ = gxCreateWindow(u"GXHLISTCTL", u"", WS_CHILD | WS_VISIBLE, &at, owner_, 300, nullptr, nullptr);
    // Discs[Music[Jazz], Photos], Labels with Discs open.
    tree_ = gxInitHList(0);
    discs_ = gxAddHListItem(tree_, nullptr, u"Discs", 0, GX_HLIST_OPENED, 0, 0, -1);
    music_ = gxAddHListItem(tree_, discs_, u"Music", 0, 0, 0, 0, -1);
    gxAddHListItem(tree_, music_, u"Jazz", 0, 0, 0, 0, -1);
    gxAddHListItem(tree_, discs_, u"Photos", 0, 0, 0, 0, -1);
    gxAddHListItem(tree_, nullptr, u"Labels", 0, 0, 0, 0, -1);
    // The control is found by its owner and the id 300 it was created with. Four of the five items
    // count, because Music is shut and hides Jazz.
    ASSERT_EQ(gxFillHList(tree_, owner_, 300), 4);
    // Filling the list may notify the owner; the tests start from silence.
    g_heard.clear();
  }
  void TearDown() override {
    // The control's rows refer to the tree's items, so the windows go first and the tree is freed
    // after them.
    DestroyWindow(owner_);
    gxFreeHList(tree_);
    gxTestSetUIFace(nullptr);
  }
  // The texts of the rows now open, from the top, joined by commas. Each character is narrowed to
  // a char, which suits only plain ASCII item texts.
  std::string Rows() const {
    std::string out;
    for (int32_t r = 0; r < gxHListControlRowCount(list_); ++r) {
      const GXHLISTITEM* item = gxHListControlRow(list_, r, nullptr);
      if (!out.empty()) out += ",";
      for (const char16_t* p = item->text; *p; ++p) out += static_cast<char>(*p);
    }
    return out;
  }
  // Hands over the codes and leaves the list empty, so each step sees only its own.
  std::vector<std::string> Heard() {
    std::vector<std::string> h;
    h.swap(g_heard);
    return h;
  }
  // The middle of row i's expander slot and of its text.
  LPARAM Expander(int32_t row, int32_t depth) const {
    // The 2 is the border, and each level shifts the slot by one indent. The caller gives the
    // depth, which must match the row: Music is row 1 at depth 1, so its slot's middle is one and
    // a half indents in.
    return MAKELPARAM(2 + depth * GX_HLIST_INDENT + GX_HLIST_INDENT / 2, 2 + row * GX_HLIST_ROW_HEIGHT + 8);
  }
  LPARAM Text(int32_t row, int32_t depth) const {
    // The text starts one slot after the expander's, whether or not the row has an expander; 6
    // pixels further is on the text.
    return MAKELPARAM(2 + (depth + 1) * GX_HLIST_INDENT + 6, 2 + row * GX_HLIST_ROW_HEIGHT + 8);
  }
  HWND owner_, list_;
  GXHLIST* tree_ = nullptr;
  GXHLISTITEM *discs_ = nullptr, *music_ = nullptr;
};

TEST_F(TreeListDrawn, RowsShowTheirLevelTheirExpanderAndTheCurrentRow) {
  SendMessage(list_, GX_HLM_SETCURRENT, 2, 0);  // Photos
  RECT r{};
  GetClientRect(list_, &r);
  HDC dc = gxGetDIBDC(r.right, r.bottom);
  gxTestPaintInto(list_, dc);
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT), high = gxGetSysColor(GX_COLOR_HIGHLIGHT);
  // Counts the pixels of exactly this colour, with the top byte masked off as it is not part of
  // the colour.
  auto count = [&](const RECT& a, COLORREF c) {
    int32_t n = 0;
    for (int32_t y = a.top; y < a.bottom; ++y)
      for (int32_t x = a.left; x < a.right; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == c;
    return n;
  };
  struct Row {
    int32_t depth;
    int32_t expander;  // 0 none, '-' open, '+' shut
  };
  // Discs is open, Music shut with Jazz inside; Photos and Labels have no children and so no
  // expander.
  const Row rows[] = {{0, '-'}, {1, '+'}, {1, 0}, {0, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t top = 2 + i * GX_HLIST_ROW_HEIGHT;
    const int32_t slot = 2 + rows[i].depth * GX_HLIST_INDENT;
    // The expander box is centred in its slot and in the row's height.
    const int32_t ex = slot + (GX_HLIST_INDENT - GX_HLIST_EXPANDER) / 2;
    const int32_t ey = top + (GX_HLIST_ROW_HEIGHT - GX_HLIST_EXPANDER) / 2;
    const RECT box{ex, ey, ex + GX_HLIST_EXPANDER, ey + GX_HLIST_EXPANDER};
    const int32_t cx = ex + GX_HLIST_EXPANDER / 2, cy = ey + GX_HLIST_EXPANDER / 2;
    if (rows[i].expander) {
      EXPECT_EQ(gxGetPixel(dc, box.left, box.top) & 0xFFFFFF, 0x808080u) << i;  // its frame
      EXPECT_EQ(gxGetPixel(dc, box.left + 2, cy) & 0xFFFFFF, ink) << i;       // the minus
      // This point is on the vertical stroke, above the crossing. The horizontal stroke checked
      // before is common to both signs, so only this tells a plus from a minus.
      EXPECT_EQ((gxGetPixel(dc, cx, box.top + 2) & 0xFFFFFF) == ink, rows[i].expander == '+') << i;
    } else {
      EXPECT_EQ(count(box, ink) + count(box, 0x808080), 0) << i;
    }
    // The text begins past the slot: ink there (or the highlight's on the
    // current row), none before the slot's level.
    const RECT text{slot + GX_HLIST_INDENT, top, r.right - 2, top + GX_HLIST_ROW_HEIGHT};
    EXPECT_GT(count(text, i == 2 ? gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT) : ink), 0) << i;
    EXPECT_EQ(count(text, high) > 0, i == 2) << i;
    // At depth 0 this strip has no width, so the check counts for rows 1 and 2.
    EXPECT_EQ(count(RECT{2, top, slot, top + GX_HLIST_ROW_HEIGHT}, ink), 0) << i;
  }
  gxDeleteDC(dc);
}

TEST_F(TreeListDrawn, PressesAndKeysOpenShutAndMove) {
  struct Step {
    const char* what;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    std::string rows;
    int32_t current;
    std::vector<std::string> heard;
  };
  const std::string all = "Discs,Music,Jazz,Photos,Labels", closed = "Discs,Music,Photos,Labels";
  // The steps carry on from one another. Code 2 comes when a row opens or shuts, 1 when the
  // current row changes, 3 for a double click. Shutting Music while Jazz is current makes Music
  // current, hence 2 then 1. End on the last row changes nothing and is silent. The double click
  // first makes Music current, then reports itself, then opens the row: 1, 3, 2.
  const Step steps[] = {
      {"the plus opens Music", WM_LBUTTONDOWN, 1, Expander(1, 1), all, 0, {"2"}},
      {"a press on Jazz's text", WM_LBUTTONDOWN, 1, Text(2, 2), all, 2, {"1"}},
      {"the minus shuts Music over it", WM_LBUTTONDOWN, 1, Expander(1, 1), closed, 1, {"2", "1"}},
      {"down", WM_KEYDOWN, GX_VK_DOWN, 0, closed, 2, {"1"}},
      {"end", WM_KEYDOWN, GX_VK_END, 0, closed, 3, {"1"}},
      {"end again", WM_KEYDOWN, GX_VK_END, 0, closed, 3, {}},
      {"home", WM_KEYDOWN, GX_VK_HOME, 0, closed, 0, {"1"}},
      {"left shuts Discs", WM_KEYDOWN, GX_VK_LEFT, 0, "Discs,Labels", 0, {"2"}},
      {"right opens it", WM_KEYDOWN, GX_VK_RIGHT, 0, closed, 0, {"2"}},
      {"right again: its first child", WM_KEYDOWN, GX_VK_RIGHT, 0, closed, 1, {"1"}},
      {"left on a shut child: its parent", WM_KEYDOWN, GX_VK_LEFT, 0, closed, 0, {"1"}},
      {"a double click on Music opens it", WM_LBUTTONDBLCLK, 1, Text(1, 1), all, 1, {"1", "3", "2"}},
      {"a press below the rows", WM_LBUTTONDOWN, 1, MAKELPARAM(50, 2 + 5 * GX_HLIST_ROW_HEIGHT + 4), all, 1, {}},
  };
  for (const Step& s : steps) {
    SendMessage(list_, s.message, s.wParam, s.lParam);
    EXPECT_EQ(Rows(), s.rows) << s.what;
    EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), s.current) << s.what;
    EXPECT_EQ(Heard(), s.heard) << s.what;
  }
  // Opening a row in the control is stored in the tree's own item, not just in the view.
  EXPECT_TRUE(music_->flags & GX_HLIST_OPENED);
  EXPECT_EQ(GetFocus(), list_);
  // Five rows shown: Page Down and the wheel scroll no further than the
  // last page (five rows of five: not at all).
  SendMessage(list_, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0);
  // This press shows whether the list scrolled: had it moved by a row, the top place would be
  // Music and the current row 1.
  SendMessage(list_, WM_LBUTTONDOWN, 1, Text(0, 0));
  EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), 0);
  // Disabled, it takes nothing.
  EnableWindow(list_, 0);
  // Either input would show if taken: Down would make row 1 current, and the press on the minus of
  // Discs would leave "Discs,Labels".
  SendMessage(list_, WM_KEYDOWN, GX_VK_DOWN, 0);
  SendMessage(list_, WM_LBUTTONDOWN, 1, Expander(0, 0));
  EXPECT_EQ(Rows(), all);
  EXPECT_EQ(SendMessage(list_, GX_HLM_GETCURRENT, 0, 0), 0);
}

}  // namespace
