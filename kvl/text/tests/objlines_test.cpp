// The strip's line and fill commands on selected objects: widths keep a
// double line's pattern, styles turn on mirrored sides, colours switch
// lines on and off, fills become solid or none, a frame's text keeps its
// distance from the lines; and the strip's object part shows what the
// selection has (mixed widths, the style list's length).
#include "text/objlines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "doc/objects.h"
#include "doc/objtypes.h"
#include "edittest.h"
#include "framedoc.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"

namespace {

// Objects of the selection: records of the types, linked into page 0 of a
// small document as selected objects off the page's layout (page -1, so
// nothing is laid out again).
struct Selection {
  FrameDoc doc;
  TEXTFRAMESTR frame{};
  SHAPEOBJSTR rect{};
  LINEOBJSTR line{};
  CIRCTEXTSTR ring{};
  Selection() {
    frame.type = OBJ_TEXTFRAME;
    rect.type = OBJ_RECTANGLE;
    line.type = OBJ_LINE;
    ring.type = OBJ_CIRCTEXT;
    for (int i = 0; i < 4; ++i) frame.border.sides[i] = BORDERLINESTR{1, 0, {17, 0, 0}};
    for (int i = 0; i < 4; ++i) frame.insets[i] = 100;
    rect.outline = BORDERLINESTR{2, 3, {17, 33, 50}};
    rect.fill = SHADESTR{0, 0, 100, 100, 0, 7};
    line.colour = 2;
    line.word = 10;
    line.x = 1000, line.y = 1000, line.width = 500, line.height = 10;
    ring.line = BORDERLINESTR{0, 0, {17, 33, 50}};
  }
  void Select(std::vector<OBJECTSTR*> objects) {
    OBJECTSTR* prev = nullptr;
    doc.d()->pages[0].firstObject = objects.empty() ? nullptr : objects[0];
    for (OBJECTSTR* o : objects) {
      o->page = -1;
      o->design = o->block = o->layout = -1;
      o->state = OS_SELECTED;
      o->previous = prev;
      o->next = nullptr;
      if (prev) prev->next = o;
      prev = o;
    }
    doc.s.v.currentPage = 0;
    doc.s.v.currentObject = nullptr;
    doc.s.v.selectedCount = static_cast<int32_t>(objects.size());
    doc.s.v.toolMode = 5;
  }
  VIEWSTR* View() { return &doc.s.v; }
};

TEST(ObjectLines, WidthsKeepTheDoubleLinePatternAndTheTextItsDistance) {
  Selection s;
  s.Select({&s.frame, &s.rect, &s.line, &s.ring});
  // Preset 3 is 33 units.
  ASSERT_EQ(txtLineWidthCommand(s.View(), 3), 1);
  // 17, 33, 50 rise: 33, 66, 99.
  EXPECT_EQ(s.rect.outline.kind, 2);
  EXPECT_EQ(s.rect.outline.width[0], 33);
  EXPECT_EQ(s.rect.outline.width[1], 66);
  EXPECT_EQ(s.rect.outline.width[2], 99);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.frame.border.sides[i].width[0], 33);
    // The text moved by the difference of the widths: 100 - 17 + 33.
    EXPECT_EQ(s.frame.insets[i], 116);
  }
  // A ring without a line gets a single one.
  EXPECT_EQ(s.ring.line.kind, 1);
  EXPECT_EQ(s.ring.line.width[0], 33);
  // A line object takes the width and grows by its old one.
  EXPECT_EQ(s.line.word, 33);
  EXPECT_EQ(s.line.x, 995);
  EXPECT_EQ(s.line.width, 510);
  // Falling widths keep falling; unrelated ones become equal.
  s.rect.outline = BORDERLINESTR{2, 3, {51, 34, 17}};
  ASSERT_EQ(txtLineWidthCommand(s.View(), 1), 1);
  EXPECT_EQ(s.rect.outline.width[0], 24);
  EXPECT_EQ(s.rect.outline.width[1], 16);
  EXPECT_EQ(s.rect.outline.width[2], 8);
  s.rect.outline = BORDERLINESTR{2, 3, {10, 40, 10}};
  ASSERT_EQ(txtLineWidthCommand(s.View(), 1), 1);
  EXPECT_EQ(s.rect.outline.width[0], 8);
  EXPECT_EQ(s.rect.outline.width[1], 8);
  EXPECT_EQ(s.rect.outline.width[2], 8);
}

TEST(ObjectLines, StylesColoursAndFills) {
  Selection s;
  s.Select({&s.frame, &s.rect});
  // Rising widths: the frame's top rises, its mirrored bottom and right
  // fall, so that the thin line is outside all round.
  ASSERT_EQ(txtLineStyleCommand(s.View(), 3), 1);
  const BORDERLINESTR& top = s.frame.border.sides[0];
  const BORDERLINESTR& bottom = s.frame.border.sides[1];
  const BORDERLINESTR& left = s.frame.border.sides[2];
  const BORDERLINESTR& right = s.frame.border.sides[3];
  EXPECT_EQ(top.width[0], 17);
  EXPECT_EQ(top.width[2], 51);
  EXPECT_EQ(left.width[0], 17);
  EXPECT_EQ(bottom.width[0], 51);
  EXPECT_EQ(right.width[0], 51);
  // The rectangle's double line takes its smaller outer width as the base.
  EXPECT_EQ(s.rect.outline.width[0], 17);
  EXPECT_EQ(s.rect.outline.width[2], 51);
  // The frame's text keeps its distance: 100 - 17 + (17 + 34 + 51).
  EXPECT_EQ(s.frame.insets[0], 185);
  ASSERT_EQ(txtLineStyleCommand(s.View(), 0), 1);
  EXPECT_EQ(s.rect.outline.kind, 0);
  EXPECT_EQ(s.frame.insets[0], 100 - 17);
  // A colour switches a missing line on; "no line" switches it off.
  ASSERT_EQ(txtLineColorCommand(s.View(), 5), 1);
  EXPECT_EQ(s.rect.outline.kind, 1);
  EXPECT_EQ(s.rect.outline.color, 5);
  ASSERT_EQ(txtLineColorCommand(s.View(), -3), 1);
  EXPECT_EQ(s.rect.outline.kind, 0);
  EXPECT_EQ(s.rect.outline.color, 5);
  // Fills: a colour makes a solid fill, "no fill" none.
  ASSERT_EQ(txtFillColorCommand(s.View(), 4), 1);
  EXPECT_EQ(s.rect.fill.kind, 1);
  EXPECT_EQ(s.rect.fill.value1, 100);
  EXPECT_EQ(s.rect.fill.color1, 4);
  EXPECT_EQ(s.frame.border.shade.kind, 1);
  EXPECT_EQ(txtLastFillColor(), 4);
  ASSERT_EQ(txtFillColorCommand(s.View(), -3), 1);
  EXPECT_EQ(s.rect.fill.kind, 0);
  EXPECT_EQ(s.rect.fill.color1, 0);
}

// A list closed without a choice (-1) and values outside the lists change
// nothing.
TEST(ObjectLines, NoChoiceAndValuesOutsideTheListsChangeNothing) {
  Selection s;
  s.Select({&s.rect});
  const SHAPEOBJSTR before = s.rect;
  struct Case {
    const char* what;
    int32_t (*command)(VIEWSTR*, int32_t);
    int32_t value;
  } cases[] = {
      {"colour -1", txtLineColorCommand, -1}, {"colour 255", txtLineColorCommand, 255},
      {"style -1", txtLineStyleCommand, -1},  {"style 5", txtLineStyleCommand, 5},
      {"width -1", txtLineWidthCommand, -1},  {"width 8", txtLineWidthCommand, 8},
      {"fill -1", txtFillColorCommand, -1},   {"fill 300", txtFillColorCommand, 300},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.command(s.View(), k.value), 0) << k.what;
    EXPECT_EQ(std::memcmp(&s.rect, &before, sizeof before), 0) << k.what;
  }
}

TEST(ObjectLines, TheStripShowsMixedWidthsAndTheStyleListLength) {
  Selection s;
  FMTSUMMARYSTR part;
  // A line object alone: its width preset, no line records, two styles.
  s.Select({&s.line});
  s.line.word = 8;
  txtGetSelectionObjectAttributes(s.View(), &part);
  EXPECT_EQ(part.lineWidth, 1);
  EXPECT_EQ(part.lineColour, 2);
  EXPECT_EQ(txtStripLineStyleItems(&part), 2);
  // With a rectangle of another width: mixed width, five styles.
  s.Select({&s.line, &s.rect});
  txtGetSelectionObjectAttributes(s.View(), &part);
  EXPECT_EQ(part.lineWidth, INT32_MIN);
  EXPECT_EQ(txtStripLineStyleItems(&part), 5);
  EXPECT_EQ(part.fillColour, -3);  // the rectangle has no fill
  // A new width then applies to both.
  ASSERT_EQ(txtLineWidthCommand(s.View(), 4), 1);
  txtGetSelectionObjectAttributes(s.View(), &part);
  EXPECT_EQ(part.lineWidth, 4);
}

}  // namespace
