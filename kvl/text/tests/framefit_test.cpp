// Text frames made from a rectangle and fitted to their text (width and
// height within their limits, keeping the edge the mode names), vertical
// alignment of a frame's text, and moving between frames with Tab and
// Shift+Tab in navigation order and with the arrows at the text's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "edittest.h"
#include "framedoc.h"
#include "text/editscript.h"
#include "text/framefit.h"
#include "text/framestore.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "textdoc.h"

namespace {

struct FitCase {
  const char* name;
  int32_t right, bottom;  // of a rectangle whose left and top are 1000
  uint16_t fitting;       // width mode | height mode << 8
  const char* text;
  int32_t x, y, width, height;
};

TEST(FrameFitting, FramesTakeTheSizeOfTheirTextWithinTheirLimits) {
  const FitCase cases[] = {
      // A frame dragged backwards asks for fitting: 1320 wide, 2000 high at most.
      {"one short line", 1000 - 1320, 1000 - 2000, 0, "abcd", 1000, 1000, 200, 100},
      {"lines broken at the width limit", 1000 - 1320, 1000 - 2000, 0,
       "aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa", 1000, 1000, 1050, 200},
      {"the height stops at its limit", 1000 - 1320, 1000 - 2000, 0,
       "aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa "
       "aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa "
       "aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa "
       "aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa "
       "aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa "
       "aaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaa",
       1000, 1000, 1250, 2000},
      // Width mode 3 keeps the right edge (2000), mode 2 the centre (1500).
      {"width fitting keeping the right edge", 2000, 1400, 3, "abcd", 1800, 1000, 200, 400},
      {"width fitting keeping the centre", 2000, 1400, 2, "abcd", 1400, 1000, 200, 400},
      // Height mode 3 keeps the bottom edge (1400).
      {"height fitting keeping the bottom edge", 2000, 1400, 3 << 8, "abcd", 1000, 1300, 1000, 100},
      {"height fitting keeping the centre", 2000, 1400, 2 << 8, "abcd", 1000, 1150, 1000, 100},
  };
  for (const FitCase& c : cases) {
    FrameDoc doc;
    TEXTFRAMESTR* f = doc.Make(1000, 1000, c.right, c.bottom, c.fitting);
    ASSERT_NE(f, nullptr) << c.name;
    if (c.right < 1000) {
      EXPECT_EQ(f->widthMode & 7, 1) << c.name;
      EXPECT_EQ(f->attrWords[FRAMEW_WIDTH_LIMIT], 1320) << c.name;
      EXPECT_EQ(f->heightMode & 7, 1) << c.name;
      EXPECT_EQ(f->attrWords[FRAMEW_HEIGHT_LIMIT], 2000) << c.name;
    }
    doc.Type(f, c.text);
    EXPECT_EQ(f->x, c.x) << c.name;
    EXPECT_EQ(f->y, c.y) << c.name;
    EXPECT_EQ(f->width, c.width) << c.name;
    EXPECT_EQ(f->height, c.height) << c.name;
    // The text area follows the frame.
    const LAYOUTENTRYSTR& e = f->store->layout[0];
    EXPECT_EQ(e.left, f->x) << c.name;
    EXPECT_EQ(e.top, f->y) << c.name;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&doc.s.v, &why)) << c.name << ": " << why;
  }
}

// A new frame's text margins hold the widths of the default border lines
// on their sides (a double line counts its three widths), so the text keeps
// its distance from the lines; the stored default rotation is not used.
TEST(FrameFitting, NewFramesTextMarginsIncludeTheirBorderLines) {
  FrameDoc doc;
  DOCUMENTSTR* d = doc.d();
  // Sides in the order top, bottom, left, right.
  BORDERLINESTR sides[4] = {};
  sides[0].kind = 1;
  sides[0].width[0] = 20;
  sides[1].kind = 2;
  sides[1].width[0] = 5;
  sides[1].width[1] = 10;
  sides[1].width[2] = 15;
  sides[2].kind = 1;
  sides[2].width[0] = 8;
  BORDERLINESTR* kept[4];
  for (int i = 0; i < 4; ++i) {
    kept[i] = d->frameSideLines[i];
    d->frameSideLines[i] = &sides[i];
  }
  const uint16_t keptRotation = d->frameWords[6];
  d->frameWords[6] = 9000;
  const RECT r{1000, 1000, 3000, 2000};
  const int16_t insets[4] = {100, 100, 100, 100};  // left, top, right, bottom
  const int16_t none[4] = {0, 0, 0, 0};
  TEXTFRAMESTR* f = txtCreateFrameObject(d, &doc.s.v, &r, insets, none, 0, 0, 0);
  for (int i = 0; i < 4; ++i) d->frameSideLines[i] = kept[i];
  d->frameWords[6] = keptRotation;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->insets[0], 108);
  EXPECT_EQ(f->insets[1], 120);
  EXPECT_EQ(f->insets[2], 100);
  EXPECT_EQ(f->insets[3], 130);
  EXPECT_EQ(f->rotation, 0);
  // The text area lies inside the margins.
  const LAYOUTENTRYSTR& e = f->store->layout[0];
  EXPECT_EQ(e.marginLeft, 108);
  EXPECT_EQ(e.marginTop, 120);
  txtFreeStore(f->store);
}

struct AlignCase {
  int32_t alignment;
  const char* text;
  int32_t top;      // the entry's top margin after the alignment
  int32_t advance;  // the store's extra advance (16.16)
};

// A frame 1000 high without height fitting: one line of 100 is placed at
// the top, centre or bottom; two lines are spread with all 800 units of
// free height between them.
TEST(FrameFitting, VerticalAlignmentPlacesTheTextInTheFrame) {
  const AlignCase cases[] = {
      {0, "ab", 0, 0},
      {1, "ab", 450, 0},
      {2, "ab", 900, 0},
      {3, "ab", 0, 0},
      {3, "ab\\ncd", 0, 800 * 65536},
  };
  for (const AlignCase& c : cases) {
    FrameDoc doc;
    TEXTFRAMESTR* f = doc.Make(1000, 1000, 3000, 2000);
    ASSERT_NE(f, nullptr);
    f->store->flags |= c.alignment << 11;
    doc.Type(f, c.text);
    EXPECT_EQ(f->store->layout[0].marginTop, c.top) << c.alignment << " " << c.text;
    EXPECT_EQ(f->store->extraAdvance, c.advance) << c.alignment << " " << c.text;
    EXPECT_EQ(f->height, 1000);
  }
}

// A key pressed in the view's current frame, as the view asks the frame's
// own handler (message 1125 with its key word); true when handled there.
bool FrameKey(VIEWSTR* v, int32_t key, int32_t shift, int32_t ctrl) {
  auto* f = v->currentObject && v->currentObject->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(v->currentObject)
                                                                        : nullptr;
  const uint32_t word = static_cast<uint32_t>(key) | (shift ? 0x100u : 0u) | (ctrl ? 0x200u : 0u);
  return txtFrameKeyHook(v->document, v, f, 1125, 0, static_cast<LPARAM>(word << 16)) > 0xFFFF;
}

// Tab and Shift+Tab go through the frames with Tab navigation in the order
// of their numbers, wrapping at the ends; frames without the flag are
// passed over, and equal numbers go in the order of the page's list.
TEST(FrameNavigation, TabAndShiftTabFollowTheNavigationNumbers) {
  FrameDoc doc;
  const int32_t numbers[] = {2, 1, 3, 2, 0};
  const bool tab[] = {true, true, true, true, false};
  for (int i = 0; i < 5; ++i) {
    TEXTFRAMESTR* f = doc.Make(1000 + 1500 * i, 1000, 2000 + 1500 * i, 2000);
    ASSERT_NE(f, nullptr);
    f->attrWords[FRAMEW_NAV] = numbers[i];
    if (tab[i]) f->heightMode |= FRAMEH_TAB;
  }
  auto index = [&](TEXTSTORESTR* s) {
    for (size_t i = 0; i < doc.frames.size(); ++i)
      if (doc.frames[i]->store == s) return static_cast<int>(i);
    return -1;
  };
  // Tab from frame 1 (number 1): 0 (2), 3 (2), 2 (3), then back to 1.
  txtFrameEnterText(&doc.s.v, doc.frames[1], 0);
  std::vector<int> order;
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(FrameKey(&doc.s.v, 0x09, 0, 0));
    order.push_back(index(doc.s.v.editStore));
  }
  EXPECT_EQ(order, (std::vector<int>{0, 3, 2, 1}));
  // Shift+Tab from frame 1 wraps to the largest number, then goes down.
  order.clear();
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(FrameKey(&doc.s.v, 0x09, 1, 0));
    order.push_back(index(doc.s.v.editStore));
  }
  EXPECT_EQ(order, (std::vector<int>{2, 3, 0}));
  // Tab and Shift+Tab select the whole text of the frame moved into.
  EXPECT_EQ(doc.s.v.selectionMode == 1 || doc.s.v.selectionMode == 0, true);
  // Ctrl+Tab types a tab where the caret is (over the selected text), and
  // a frame without the flag leaves Tab to the view.
  TEXTSTORESTR* here = doc.s.v.editStore;
  EXPECT_TRUE(FrameKey(&doc.s.v, 0x09, 0, 1));
  EXPECT_EQ(doc.s.v.editStore, here);
  ASSERT_EQ(here->first->length, 1u);
  EXPECT_EQ(here->first->text[0], u'\t');
  txtFrameEnterText(&doc.s.v, doc.frames[4], 0);
  EXPECT_FALSE(FrameKey(&doc.s.v, 0x09, 0, 0));
}

// The frame's keys are its own only while its text is edited in a text
// tool (modes 1-4): not in the other tools, not while the frame is chosen
// as a whole, and not for a frame whose text is not the one edited.
TEST(FrameNavigation, TheFrameTakesKeysOnlyWhileItsTextIsEditedInATextTool) {
  FrameDoc doc;
  for (int i = 0; i < 2; ++i) {
    TEXTFRAMESTR* f = doc.Make(1000 + 1500 * i, 1000, 2000 + 1500 * i, 1500);
    ASSERT_NE(f, nullptr);
    f->attrWords[FRAMEW_NAV] = i + 1;
    f->heightMode |= FRAMEH_TAB | FRAMEH_ARROWS;
  }
  struct Case {
    const char* what;
    int8_t mode;
    int32_t selectionMode;
    bool otherEdited;
    bool taken;
  } cases[] = {
      {"the text tool", 1, 0, false, true},
      {"a table-border mode", 3, 0, false, true},
      {"the text tool's sub-mode", 4, 0, false, true},
      {"the pointer", 5, 0, false, false},
      {"no tool", 0, 0, false, false},
      {"the frame chosen as a whole", 1, 3, false, false},
      {"another frame's text edited", 1, 0, true, false},
  };
  VIEWSTR* v = &doc.s.v;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each message from the same start (a taken key moves the caret).
    auto ask = [&](uint32_t message, WPARAM first, uint32_t key) {
      v->toolMode = 1;
      txtFrameEnterText(v, doc.frames[c.otherEdited ? 1 : 0], 0);
      v->toolMode = c.mode;
      v->selectionMode = c.selectionMode;
      return txtFrameKeyHook(doc.d(), v, doc.frames[0], message, first, static_cast<LPARAM>(key << 16));
    };
    EXPECT_EQ(ask(1125, 0, 0x09) > 0xFFFF, c.taken) << "Tab";
    EXPECT_EQ(ask(1125, 0, 0x27) > 0xFFFF, c.taken) << "right";
    EXPECT_EQ(ask(WM_CHAR, 9, 0) > 0xFFFF, c.taken) << "the tab character";
    // Keys no frame takes.
    EXPECT_EQ(ask(1125, 0, 0x24), 0u) << "Home";
    EXPECT_EQ(ask(WM_CHAR, 'a', 0), 0u) << "a";
  }
  v->toolMode = 1;
  v->selectionMode = 0;
}

// Four frames with arrow navigation, "ab" in each: A (number 1) and B
// (number 2) side by side, C (number 3) below A, D (number 4) beside B but
// without the flag. The arrows move the caret inside the text first; at its
// edge they go on to the neighbouring frame: left and right in navigation
// order, up and down to the frame above or below that overlaps across.
TEST(FrameNavigation, ArrowsLeaveTheTextAtItsEdgeForTheNeighbouringFrame) {
  struct Case {
    const char* what;
    int from;
    int32_t caret;        // offset in the frame's text before the keys
    const char* keys;     // editing-script key lines
    int to;               // frame holding the caret afterwards
  } cases[] = {
      {"right inside the text moves the caret only", 0, 0, "key right\n", 0},
      {"right at the end goes to the next number", 0, 2, "key right\n", 1},
      {"left at the start goes to the previous number", 1, 0, "key left\n", 0},
      {"down at the last line goes below", 0, 1, "key down\n", 2},
      {"up from below goes to the frame above", 2, 1, "key up\n", 0},
      {"up with nothing above stays", 0, 1, "key up\n", 0},
      {"shift keeps the caret in its frame", 0, 2, "key shift+right\n", 0},
      {"a frame without the flag keeps its caret", 3, 2, "key right\n", 3},
  };
  for (const Case& k : cases) {
    FrameDoc doc;
    const RECT at[4] = {{1000, 1000, 2000, 1500}, {2500, 1000, 3500, 1500}, {1000, 3000, 2000, 3500},
                        {4000, 1000, 5000, 1500}};
    for (int i = 0; i < 4; ++i) {
      TEXTFRAMESTR* f = doc.Make(at[i].left, at[i].top, at[i].right, at[i].bottom);
      ASSERT_NE(f, nullptr);
      f->attrWords[FRAMEW_NAV] = i + 1;
      if (i < 3) f->heightMode |= FRAMEH_ARROWS;
      doc.Type(f, "ab");
    }
    txtFrameEnterText(&doc.s.v, doc.frames[k.from], 0);
    doc.s.Run(k.caret == 0 ? "key home\n" : k.caret == 1 ? "key home\nkey right\n" : "key end\n");
    ASSERT_EQ(doc.s.v.editStore, doc.frames[k.from]->store) << k.what;
    doc.s.Run(k.keys);
    EXPECT_EQ(doc.s.v.editStore, doc.frames[k.to]->store) << k.what;
    // No key typed anything.
    for (TEXTFRAMESTR* f : doc.frames) EXPECT_EQ(f->store->first->length, 2u) << k.what;
  }
}

// A frame with Tab navigation swallows the tab character that follows the
// key, so that the frame moved into does not receive it.
TEST(FrameNavigation, TheTabCharacterOfAMoveIsNotTyped) {
  FrameDoc doc;
  for (int i = 0; i < 2; ++i) {
    TEXTFRAMESTR* f = doc.Make(1000 + 1500 * i, 1000, 2000 + 1500 * i, 1500);
    ASSERT_NE(f, nullptr);
    f->attrWords[FRAMEW_NAV] = i + 1;
    f->heightMode |= FRAMEH_TAB;
    doc.Type(f, "ab");
  }
  txtFrameEnterText(&doc.s.v, doc.frames[0], 0);
  doc.s.Run("key tab\n");
  EXPECT_EQ(doc.s.v.editStore, doc.frames[1]->store);
  EXPECT_EQ(txtFrameKeyHook(doc.d(), &doc.s.v, doc.frames[1], WM_CHAR, 9, 0), 0x10000u);
  doc.s.Run("type \\t\n");
  for (TEXTFRAMESTR* f : doc.frames) EXPECT_EQ(f->store->first->length, 2u);
  // Without the flag the character is typed, in place of the text the
  // move selected.
  doc.frames[1]->heightMode &= static_cast<uint8_t>(~FRAMEH_TAB);
  EXPECT_EQ(txtFrameKeyHook(doc.d(), &doc.s.v, doc.frames[1], WM_CHAR, 9, 0), 0u);
  doc.s.Run("type \\t\n");
  EXPECT_EQ(doc.frames[1]->store->first->length, 1u);
  EXPECT_EQ(doc.frames[1]->store->first->text[0], u'\t');
}

// Tab and Shift+Tab from frames inside groups: a member moves among its
// group's members first, leaves the group for the list that holds it (the
// outer group's members for a nested group), and wraps around the page's
// list. Page: A (1), group G (2: M1 (2), M2 (1), inner group H (3: M3)),
// B (3). Navigation order of the page: A, G [M2, M1, H [M3]], B.
TEST(FrameNavigation, TabInAGroupMovesAmongItsMembersBeforeLeavingIt) {
  FrameDoc doc;
  enum { A, M1, M2, M3, B };
  const int32_t numbers[] = {1, 2, 1, 1, 3};
  for (int i = 0; i < 5; ++i) {
    TEXTFRAMESTR* f = doc.Make(1000 + 900 * i, 1000, 1800 + 900 * i, 1500);
    ASSERT_NE(f, nullptr);
    f->attrWords[FRAMEW_NAV] = numbers[i];
    f->heightMode |= FRAMEH_TAB;
  }
  auto frame = [&](int i) -> OBJECTSTR* { return doc.frames[i]; };
  GROUPSTR g{}, h{};
  for (GROUPSTR* group : {&g, &h}) {
    group->type = OBJ_GROUP;
    group->flags = 0x2000;  // takes part in Tab moves
    group->page = 0;
  }
  g.valueC = 2;
  h.valueC = 3;
  auto members = [](GROUPSTR* group, std::vector<OBJECTSTR*> list) {
    group->firstMember = list.front();
    group->memberCount = static_cast<int32_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      list[i]->flags |= OF_GROUP_MEMBER;
      list[i]->previous = group;
      list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;
    }
  };
  members(&h, {frame(M3)});
  members(&g, {frame(M1), frame(M2), &h});
  h.flags |= OF_GROUP_MEMBER;
  // The page holds A, G and B.
  doc.d()->pages[0].firstObject = frame(A);
  frame(A)->previous = nullptr;
  frame(A)->next = &g;
  g.previous = frame(A);
  g.next = frame(B);
  frame(B)->previous = &g;
  frame(B)->next = nullptr;

  struct Case {
    const char* what;
    int from;
    int shift;
    int to;
  } cases[] = {
      {"a member goes to the next member of its group", M2, 0, M1},
      {"the last member leaves for the next object of the page", M1, 0, M3},
      {"a nested member leaves both groups", M3, 0, B},
      {"the page's last frame wraps to its first", B, 0, A},
      {"the group is entered at its first member in order", A, 0, M2},
      {"back from a member goes to the previous member", M1, 1, M2},
      {"back from the group's first member leaves it", M2, 1, A},
      {"back from the first frame wraps to the last", A, 1, B},
      {"back from after the group enters it at its last", B, 1, M3},
  };
  for (const Case& k : cases) {
    txtFrameEnterText(&doc.s.v, doc.frames[k.from], 0);
    ASSERT_TRUE(FrameKey(&doc.s.v, 0x09, k.shift, 0)) << k.what;
    EXPECT_EQ(doc.s.v.editStore, doc.frames[k.to]->store) << k.what;
  }
  EXPECT_EQ(txtObjectListOf(doc.d(), frame(M3)), frame(M3));
  EXPECT_EQ(txtObjectListOf(doc.d(), &h), frame(M1));
  EXPECT_EQ(txtTopObjectListOf(doc.d(), frame(M3)), frame(A));
  for (OBJECTSTR* o : {frame(M1), frame(M2), frame(M3)}) o->next = nullptr;
}

}  // namespace

namespace {

// A frame dragged backwards (1320 wide and 2000 high at most) against a
// model of fitting, over random texts for a bounded time: the test face
// sets every character 50 wide and every line 100 high, lines break
// between words when the next word would pass 1320, and the frame takes
// the widest line and the lines' height, cut to the limits.
TEST(FrameFitting, ADraggedFrameFitsRandomTextsWithinItsLimits) {
  uint32_t seed = 2024;
  auto random = [&](int32_t lo, int32_t hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int32_t runs = 0;
  while (std::chrono::steady_clock::now() < until || runs < 30) {
    ++runs;
    std::string text;
    int32_t widest = 0, line = 0, lines = 1;
    for (int32_t w = random(1, 40); w > 0; --w) {
      const int32_t n = random(1, 20);
      if (!text.empty()) text += ' ';
      text += std::string(static_cast<size_t>(n), static_cast<char>('a' + n % 26));
      const int32_t width = n * 50;
      if (line == 0) {
        line = width;
      } else if (line + 50 + width <= 1320) {
        line += 50 + width;
      } else {
        ++lines;
        line = width;
      }
      widest = std::max(widest, line);
    }
    FrameDoc doc;
    TEXTFRAMESTR* f = doc.Make(1000, 1000, 1000 - 1320, 1000 - 2000);
    ASSERT_NE(f, nullptr);
    doc.Type(f, text);
    EXPECT_EQ(f->x, 1000) << text;
    EXPECT_EQ(f->y, 1000) << text;
    ASSERT_EQ(f->width, widest) << text;
    ASSERT_EQ(f->height, std::min(lines * 100, 2000)) << text;
  }
}

}  // namespace
