// The strip's line and fill commands on selected objects: widths keep a
// double line's pattern, styles turn on mirrored sides, colours switch
// lines on and off, fills become solid or none, a frame's text keeps its
// distance from the lines; and the strip's object part shows what the
// selection has (mixed widths, the style list's length).
#include "text/objlines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

#include "canvas/paint.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textfx.h"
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
  TEXTEFFECTSTR effect{};
  PICTURESTR picture{};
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
    effect.type = OBJ_TEXTEFFECT;
    effect.appearance.outlineWidth = 8;
    effect.appearance.outlineColour = 7;
    effect.lineWidth = 0;
    effect.lineColour = 3;
    picture.type = OBJ_PICTURE;
    for (int i = 0; i < 4; ++i) picture.border.sides[i] = BORDERLINESTR{1, 0, {17, 0, 0}};
    for (int i = 0; i < 4; ++i) picture.insets[i] = 50;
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
  // A line object takes the width; its rectangle trades the old pen for
  // the new one about the line.
  EXPECT_EQ(s.line.word, 33);
  EXPECT_EQ(s.line.x, 1000 + 5 - 16);
  EXPECT_EQ(s.line.width, 500 - 10 + 33);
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
  EXPECT_EQ(txtStripFillColour(), 4);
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

// A line object's rectangle holds its pen: width and style changes keep
// the drawn line's ends where they were, change after change, whichever
// way the line runs and whether its widths are odd or even.
TEST(ObjectLines, ALineObjectKeepsItsEndsThroughWidthAndStyleChanges) {
  struct Step {
    int32_t (*command)(VIEWSTR*, int32_t);
    int32_t value;
    int32_t pen;  // the pen after it
  };
  const Step steps[] = {
      {txtLineWidthCommand, 3, 33}, {txtLineWidthCommand, 3, 33}, {txtLineWidthCommand, 0, 1},
      {txtLineWidthCommand, 7, 200}, {txtLineStyleCommand, 0, 0},  {txtLineStyleCommand, 1, 17},
      {txtLineStyleCommand, 3, 17},  {txtLineWidthCommand, 2, 17}, {txtLineWidthCommand, 6, 133},
  };
  const struct {
    uint32_t flags;
    uint16_t pen;
  } lines[] = {{0, 10}, {OF_TYPE_8000, 9}, {OF_TYPE_2000 | OF_TYPE_8000, 0}, {OF_TYPE_2000, 67}};
  for (const auto& kind : lines) {
    Selection s;
    s.line.flags = kind.flags;
    s.line.word = kind.pen;
    s.line.x = 1000 - kind.pen / 2, s.line.y = 2000 - kind.pen / 2;
    s.line.width = 700 + kind.pen, s.line.height = 300 + kind.pen;
    s.Select({&s.line});
    POINT ends[2];
    objGetLineEndpoints(&s.line, ends);
    for (size_t i = 0; i < std::size(steps); ++i) {
      ASSERT_EQ(steps[i].command(s.View(), steps[i].value), 1);
      ASSERT_EQ(s.line.word, steps[i].pen) << "step " << i;
      POINT now[2];
      objGetLineEndpoints(&s.line, now);
      for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(now[e].x, ends[e].x) << "flags " << kind.flags << " pen " << kind.pen << " step " << i << " end " << e;
        EXPECT_EQ(now[e].y, ends[e].y) << "flags " << kind.flags << " pen " << kind.pen << " step " << i << " end " << e;
      }
    }
  }
}

// A text effect's line is the outline of its glyphs: the line controls set
// its colour and width, "no line" styles switch it off and on, double
// styles leave it; the strip shows no line colour for an effect without
// an outline and keeps the style list short for it.
TEST(ObjectLines, ATextEffectsLineIsItsGlyphOutline) {
  Selection s;
  s.Select({&s.effect});
  const auto& fx = s.effect.appearance;
  struct Case {
    const char* what;
    int32_t (*command)(VIEWSTR*, int32_t);
    int32_t value;
    int32_t width, colour;
  } cases[] = {
      {"colour 5", txtLineColorCommand, 5, 8, 5},     {"width preset 3", txtLineWidthCommand, 3, 33, 5},
      {"double style", txtLineStyleCommand, 2, 33, 5}, {"no line", txtLineStyleCommand, 0, 0, 5},
      {"single again", txtLineStyleCommand, 1, 17, 5}, {"no colour keeps it", txtLineColorCommand, -3, 17, 5},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(k.command(s.View(), k.value), 1) << k.what;
    EXPECT_EQ(fx.outlineWidth, k.width) << k.what;
    EXPECT_EQ(fx.outlineColour, k.colour) << k.what;
    // The frame's own pen is not the effect's line.
    EXPECT_EQ(s.effect.lineWidth, 0) << k.what;
    EXPECT_EQ(s.effect.lineColour, 3) << k.what;
  }
  FMTSUMMARYSTR part;
  s.effect.appearance.outlineWidth = 0;
  s.Select({&s.effect, &s.line});
  s.line.word = 0;
  txtGetSelectionObjectAttributes(s.View(), &part);
  EXPECT_EQ(part.lineColour, -3);
  EXPECT_EQ(txtStripLineStyleItems(&part), 2);
  s.effect.appearance.outlineWidth = 67;
  s.effect.appearance.outlineColour = 6;
  s.Select({&s.effect});
  txtGetSelectionObjectAttributes(s.View(), &part);
  EXPECT_EQ(part.lineColour, 6);
  EXPECT_EQ(part.lineWidth, 4);
  EXPECT_EQ(part.lineStyle, 1);
}

// A picture's box has lines and no fill: the fill colour leaves it alone
// and the strip's fill colour stays off for a picture alone, while its
// lines take the line controls.
TEST(ObjectLines, APictureHasLinesButNoFill) {
  Selection s;
  s.Select({&s.picture});
  const SHADESTR shade = s.picture.border.shade;
  ASSERT_EQ(txtFillColorCommand(s.View(), 4), 1);
  EXPECT_EQ(std::memcmp(&s.picture.border.shade, &shade, sizeof shade), 0);
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(s.View(), &part);
  EXPECT_EQ(part.seen & FSEEN_FILL_COLOUR, 0u);
  EXPECT_NE(part.seen & FSEEN_LINE_COLOUR, 0u);
  ASSERT_EQ(txtLineWidthCommand(s.View(), 3), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.picture.border.sides[i].width[0], 33);
    EXPECT_EQ(s.picture.insets[i], 50 - 17 + 33);
  }
}

// An OLE object has neither lines nor a fill the strip changes: its box
// and text margins stay through every command, also margins narrower than
// its box's lines (taking a line's width off them and adding it back would
// widen them), and the strip shows nothing of it.
TEST(ObjectLines, AnOleObjectKeepsItsBoxAndMargins) {
  struct Case {
    const char* name;
    int32_t (*command)(VIEWSTR*, int32_t);
    int32_t value;
  } cases[] = {
      {"width preset 7", txtLineWidthCommand, 7}, {"double lines", txtLineStyleCommand, 2},
      {"no line", txtLineStyleCommand, 0},        {"colour 5", txtLineColorCommand, 5},
      {"fill colour 4", txtFillColorCommand, 4},
  };
  for (const Case& c : cases) {
    Selection s;
    OLEOBJSTR ole{};
    ole.type = OBJ_OLE;
    for (int i = 0; i < 4; ++i) ole.border.sides[i] = BORDERLINESTR{1, 2, {33, 0, 0}};
    const int16_t margins[4] = {10, 50, 0, 40};
    std::memcpy(ole.insets, margins, sizeof margins);
    const OLEOBJSTR before = ole;
    s.Select({&ole});
    ASSERT_EQ(c.command(s.View(), c.value), 1) << c.name;
    EXPECT_EQ(std::memcmp(&ole.border, &before.border, sizeof ole.border), 0) << c.name;
    EXPECT_EQ(std::memcmp(ole.insets, margins, sizeof margins), 0) << c.name;
    FMTSUMMARYSTR part;
    txtGetSelectionObjectAttributes(s.View(), &part);
    EXPECT_EQ(part.seen & (FSEEN_LINE_COLOUR | FSEEN_LINE_WIDTH | FSEEN_LINE_STYLE | FSEEN_LINE | FSEEN_FILL_COLOUR), 0u)
        << c.name;
  }
}

}  // namespace

namespace {

// A double line shows the width it was given: rising lines hold it first,
// falling ones last, and the bottom and right sides of a box hold their
// lines turned. After a width and a style from the strip, the width list
// shows that width again, whichever way the lines run.
TEST(ObjectLines, TheWidthListShowsTheWidthOfRisingAndFallingLines) {
  struct Case {
    const char* name;
    int32_t style;
  } cases[] = {{"rising", 3}, {"falling", 4}, {"double", 2}};
  for (const Case& c : cases) {
    for (int32_t preset : {2, 3}) {
      Selection s;
      for (OBJECTSTR* o : std::vector<OBJECTSTR*>{&s.rect, &s.frame}) {
        s.Select({o});
        ASSERT_EQ(txtLineWidthCommand(s.View(), preset), 1);
        ASSERT_EQ(txtLineStyleCommand(s.View(), c.style), 1);
        FMTSUMMARYSTR part;
        txtGetSelectionObjectAttributes(s.View(), &part);
        EXPECT_EQ(part.lineStyle, c.style) << c.name << " " << preset << " type " << int(o->type);
        EXPECT_EQ(part.lineWidth, preset) << c.name << " " << preset << " type " << int(o->type);
      }
    }
  }
}

}  // namespace
