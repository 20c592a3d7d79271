// The Lines, transparency and Borders commands on the selection, run from
// scripts: the selected objects' values folded into the dialog (mixed
// where they differ), the dialog's result given back to each object with
// the mixed parts kept, groups through their members, Cancel, selections
// without such values, the undo step and the defaults of new objects.
#include "dialogs/objdialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "dialogs/alpha.h"
#include "dialogs/dlgitems.h"
#include "dialogs/linedlgs.h"
#include "dialogs/viewdialogs.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "gxwin/colortab.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/objlines.h"
#include "text/tests/tablefixture.h"

namespace {

using tablefixture::TableSession;

std::string Show(const BORDERLINESTR& l) {
  return std::to_string(l.kind) + "/" + std::to_string(l.color) + "/" + std::to_string(l.width[0]) + "," +
         std::to_string(l.width[1]) + "," + std::to_string(l.width[2]);
}

void Script(const std::string& line) {
  gxScriptClear();
  EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
}

// A no-op step: what the undo list held before a command.
int32_t KeepStep(GXUNDOENTRY*, int32_t, int32_t, char16_t*) { return 0; }

// A document of eight colours with objects of every kind the commands
// meet; Select links the chosen ones into page 0 as the selection.
struct Objects {
  TableSession t;
  GXCOLORTAB colours[8] = {};
  DOCTABLE<GXCOLORTAB> saved;
  TABLEOBJSTR* table;
  TEXTFRAMESTR* frame;
  PICTURESTR* picture;
  OLEOBJSTR* ole;
  SHAPEOBJSTR* rect;
  SHAPEOBJSTR* ellipse;
  LINEOBJSTR* line;
  LINEOBJSTR* line2;
  GROUPSTR* group;
  Objects() {
    saved = t.d->colours;
    t.d->colours.entries = colours;
    t.d->colours.count = 8;
    table = t.FreeTable({2, 2});
    frame = static_cast<TEXTFRAMESTR*>(objAllocate(t.d, OBJ_TEXTFRAME));
    picture = static_cast<PICTURESTR*>(objAllocate(t.d, OBJ_PICTURE));
    ole = static_cast<OLEOBJSTR*>(objAllocate(t.d, OBJ_OLE));
    rect = static_cast<SHAPEOBJSTR*>(objAllocate(t.d, OBJ_RECTANGLE));
    ellipse = static_cast<SHAPEOBJSTR*>(objAllocate(t.d, OBJ_ELLIPSE));
    line = static_cast<LINEOBJSTR*>(objAllocate(t.d, OBJ_LINE));
    line2 = static_cast<LINEOBJSTR*>(objAllocate(t.d, OBJ_LINE));
    group = static_cast<GROUPSTR*>(objAllocate(t.d, OBJ_GROUP));
    rect->outline = BORDERLINESTR{1, 3, {33, 33, 50}};
    ellipse->outline = BORDERLINESTR{2, 3, {17, 33, 50}};
    // A horizontal line of pen 17 from (1000, 1008) to (3000, 1008).
    line->x = 1000 - 8, line->y = 1000, line->width = 2000 + 17, line->height = 17;
    line->word = 17, line->colour = 2;
    line2->word = 33, line2->colour = 2;
    // The frame: a single line of 17 on the left, margins 40 all round.
    for (int16_t& m : frame->insets) m = 40;
    frame->border.sides[2] = BORDERLINESTR{1, 1, {17, 33, 50}};
    for (int16_t& m : picture->insets) m = 10;
    picture->border.sides[0] = BORDERLINESTR{1, 1, {17, 33, 50}};
    ole->border.sides[0] = BORDERLINESTR{1, 6, {100, 33, 50}};
  }
  ~Objects() {
    gxScriptClear();
    t.d->colours = saved;
  }
  void Select(std::vector<OBJECTSTR*> objects) {
    OBJECTSTR* prev = nullptr;
    t.d->pages[0].firstObject = objects.empty() ? nullptr : objects[0];
    for (OBJECTSTR* o : objects) {
      if (o != table) o->page = -1;
      o->state = OS_SELECTED;
      o->previous = prev;
      o->next = nullptr;
      if (prev) prev->next = o;
      prev = o;
    }
    t.s.v.currentPage = 0;
    t.s.v.currentObject = nullptr;
    t.s.v.selectedCount = static_cast<int32_t>(objects.size());
    t.s.v.toolMode = 5;
  }
  void Group(std::vector<OBJECTSTR*> members) {
    OBJECTSTR* prev = nullptr;
    group->firstMember = members.empty() ? nullptr : members[0];
    group->memberCount = static_cast<int32_t>(members.size());
    for (OBJECTSTR* m : members) {
      m->page = -1;
      m->state = 0;
      m->previous = prev;
      m->next = nullptr;
      if (prev) prev->next = m;
      prev = m;
    }
  }
  BORDERLINESTR CellTop(int32_t r, int32_t c) {
    return t.d->cellBorders.entries[table->grid->rowArray[r].firstCell[c].border].sides[0];
  }
  VIEWSTR* View() { return &t.s.v; }
};

// Lines dialog items: 11 + n clicks kind n (none, single, double, rising,
// falling), 3 + n preset width n, 17 the colour, 0 to 2 the widths.
TEST(LinesCommand, TheSelectionsLinesGoThroughTheDialogAndBack) {
  const struct {
    const char* what;
    bool withRect;  // else the two line objects alone
    std::string script;
    BORDERLINESTR rect;
    uint16_t pen;
    uint8_t colour;
  } cases[] = {
      // Widths 17 and 33 and kinds single and double fold as mixed: a
      // colour alone leaves each its own.
      {"a colour alone", true, "dialog 2027: set 17 5; ok", {1, 5, {33, 33, 50}}, 17, 5},
      // Preset 33 on the rising kind gives 33, 67, 100; a line object
      // keeps the first width.
      {"the rising kind at 2 points", true, "dialog 2027: set 14 1; set 6 1; ok", {2, 3, {33, 67, 100}}, 33, 2},
      {"the falling kind", true, "dialog 2027: set 15 1; set 6 1; ok", {2, 3, {100, 67, 33}}, 100, 2},
      {"a typed first width", true, "dialog 2027: set 0 120; ok", {1, 3, {120, 33, 50}}, 120, 2},
      // Line objects alone: the kinds are off, so the falling kind
      // clicked does nothing (it would make the first width three times
      // the preset) and the preset is the pen.
      {"line objects alone", false, "dialog 2027: set 15 1; set 8 1; ok", {1, 3, {33, 33, 50}}, 100, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Objects o;
    if (c.withRect) o.Select({o.line, o.rect});
    else o.Select({o.line, o.line2});
    Script(c.script);
    EXPECT_EQ(dlgLinesCommand(o.View()), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(Show(o.rect->outline), Show(c.rect));
    EXPECT_EQ(o.line->word, c.pen);
    EXPECT_EQ(o.line->colour, c.colour);
    // The line's centre line stays: its rectangle holds the new pen
    // around the same points.
    EXPECT_EQ(o.line->x + o.line->word / 2, 1000);
    EXPECT_EQ(o.line->y + o.line->word / 2, 1008);
    EXPECT_EQ(o.line->width - o.line->word, 2000);
    EXPECT_EQ(o.line->height - o.line->word, 0);
    if (!c.withRect) { EXPECT_EQ(o.line2->word, c.pen); }
    EXPECT_EQ(o.t.d->modified, 1);
  }
}

TEST(LinesCommand, WhatTheDialogIsOfferedAndTheDefaultOfNewObjects) {
  {
    // A group gives its members' lines and follows their bounds; objects
    // without lines are left out.
    Objects o;
    o.rect->x = 500, o.rect->y = 600, o.rect->width = 1000, o.rect->height = 800;
    o.ellipse->x = 700, o.ellipse->y = 900, o.ellipse->width = 1200, o.ellipse->height = 300;
    o.Group({o.rect, o.ellipse});
    o.group->marginLeft = o.group->marginTop = o.group->marginRight = o.group->marginBottom = 10;
    o.group->x = 490, o.group->y = 590, o.group->width = 1420, o.group->height = 820;
    o.Select({o.group, o.frame});
    BORDERLINESTR summary{};
    uint32_t types = 0;
    EXPECT_EQ(dlgCollectObjectLines(o.t.d->pages[0].firstObject, 2, &summary, &types), 2);
    EXPECT_EQ(types, (1u << OBJ_RECTANGLE) | (1u << OBJ_ELLIPSE));
    EXPECT_EQ(Show(summary), "3/3/32768,33,50");
    Script("dialog 2027: set 12 1; set 7 1; ok");
    EXPECT_EQ(dlgLinesCommand(o.View()), 1);
    EXPECT_EQ(Show(o.rect->outline), "1/3/67,33,50");
    EXPECT_EQ(Show(o.ellipse->outline), "1/3/67,33,50");
    EXPECT_EQ(o.group->x, 490);
    EXPECT_EQ(o.group->width, 1420);
    EXPECT_EQ(o.frame->border.sides[2].color, 1) << "a frame has no line of the Lines dialog";
  }
  {
    // Cancel and a selection without lines change nothing.
    Objects o;
    o.Select({o.rect, o.line});
    Script("dialog 2027: set 17 5; cancel");
    EXPECT_EQ(dlgLinesCommand(o.View()), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(Show(o.rect->outline), "1/3/33,33,50");
    EXPECT_EQ(o.line->colour, 2);
    EXPECT_EQ(o.t.d->modified, 0);
    o.Select({o.frame, o.picture});
    Script("dialog 2027: set 17 5; ok");
    EXPECT_EQ(dlgLinesCommand(o.View()), 0);
    EXPECT_EQ(gxScriptPending(), 1u) << "no dialog opens";
  }
  {
    // Nothing selected: the line of objects drawn later, which starts as
    // no line of 17, 33, 50.
    BORDERLINESTR* fresh = objDefaultLine();
    const BORDERLINESTR was = *fresh;
    EXPECT_EQ(Show(*fresh), "0/0/17,33,50");
    Objects o;
    o.Select({});
    Script("dialog 2027: set 12 1; set 5 1; set 17 6; ok");
    EXPECT_EQ(dlgLinesCommand(o.View()), 1);
    EXPECT_EQ(Show(*fresh), "1/6/17,33,50");
    EXPECT_EQ(o.t.d->modified, 0) << "the document is not changed";
    *fresh = was;
  }
}

TEST(TransparencyCommand, TheSelectionsOpacityGoesThroughTheSlider) {
  // Slots hold how clear an object is drawn (255 less its opacity).
  const struct {
    const char* what;
    int32_t index;
    int16_t rect, ellipse;
    std::string script;
    int16_t wantRect, wantEllipse, wantFrameLine;
  } cases[] = {
      {"half clear from opaque", 0, 0, 0, "dialog 2214: set 0 127; ok", 128, 128, 0},
      // The frame is drawn as clear as the rectangle in every case.
      // A mixed summary starts the slider at 0: confirmed, every object
      // becomes invisible.
      {"mixed, confirmed untouched", 0, 55, 0, "dialog 2214: ok", 255, 255, 0},
      {"the same value is kept", 0, 55, 55, "dialog 2214: ok", 55, 55, 0},
      // Index 1: only the frame has a line opacity.
      {"the lines' opacity", 1, 0, 0, "dialog 2214: set 0 55; ok", 0, 0, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Objects o;
    o.rect->fill = SHADESTR{0, 1, 100, 0, 2, 7};
    o.ellipse->fill = SHADESTR{0, 1, 100, 0, 3, 7};
    o.rect->wordA = static_cast<uint16_t>(c.rect);
    o.frame->wordA = static_cast<uint16_t>(c.rect);
    o.ellipse->wordA = static_cast<uint16_t>(c.ellipse);
    o.Select({o.rect, o.ellipse, o.frame});
    Script(c.script);
    EXPECT_EQ(dlgTransparencyCommand(o.View(), c.index), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(static_cast<int16_t>(o.rect->wordA), c.wantRect);
    EXPECT_EQ(static_cast<int16_t>(o.ellipse->wordA), c.wantEllipse);
    EXPECT_EQ(static_cast<int16_t>(o.frame->wordB), c.wantFrameLine);
    EXPECT_EQ(o.rect->fill.color1, 2) << "the fill stays";
  }
}

// An object without a fill gets a solid one when it is made partly clear:
// in the strip's fill colour, white (7) until a fill colour was chosen.
// An object with a fill, or one already partly clear, keeps its fill.
TEST(TransparencyCommand, AnObjectWithoutFillGetsTheStripsFillColour) {
  Objects o;
  o.rect->fill = SHADESTR{0, 0, 100, 100, 0, 7};  // no fill
  o.ellipse->fill = SHADESTR{0, 0, 100, 100, 0, 7};
  o.ellipse->wordA = 40;  // already partly clear
  o.Select({o.rect, o.ellipse});
  Script("dialog 2214: set 0 127; ok");
  ASSERT_EQ(dlgTransparencyCommand(o.View(), 0), 1);
  const SHADESTR white{0, 1, 100, 0, 7, 7};
  EXPECT_EQ(std::memcmp(&o.rect->fill, &white, sizeof white), 0)
      << int(o.rect->fill.kind) << " colour " << int(o.rect->fill.color1);
  EXPECT_EQ(o.ellipse->fill.kind, 0);

  // A fill colour chosen on the strip is the one a later fill takes.
  o.Select({o.ellipse});
  ASSERT_EQ(txtFillColorCommand(o.View(), 4), 1);
  ASSERT_EQ(txtFillColorCommand(o.View(), -3), 1);  // no fill again
  o.ellipse->wordA = 0;
  Script("dialog 2214: set 0 127; ok");
  ASSERT_EQ(dlgTransparencyCommand(o.View(), 0), 1);
  EXPECT_EQ(o.ellipse->fill.kind, 1);
  EXPECT_EQ(o.ellipse->fill.color1, 4);
  EXPECT_EQ(o.ellipse->fill.color2, 7);
}

TEST(TransparencyCommand, CancelKeepsTheObjectsAndTheStepIsRecordedFirst) {
  Objects o;
  o.Select({o.rect});
  static int kept;
  ASSERT_NE(gxSetUndo(6, &kept, KeepStep), 0);
  Script("dialog 2214: set 0 10; cancel");
  EXPECT_EQ(dlgTransparencyCommand(o.View(), 0), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(o.rect->wordA, 0);
  EXPECT_EQ(o.t.d->modified, 0);
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  EXPECT_EQ(gxGetNextUndo(nullptr)->kind, 31) << "the step is made before the dialog";

  Script("dialog 2214: set 0 10; ok");
  EXPECT_EQ(dlgTransparencyCommand(o.View(), 0), 1);
  EXPECT_EQ(o.rect->wordA, 245);
  char16_t text[64] = {};
  gxGetUndoCommand(text, 64);
  EXPECT_EQ(std::u16string(text), u"&Undo Edit Object\tCtrl+Z");

  // Without a selection nothing opens; objects without the value are
  // skipped in the summary.
  o.Select({});
  Script("dialog 2214: ok");
  EXPECT_EQ(dlgTransparencyCommand(o.View(), 0), 0);
  EXPECT_EQ(gxScriptPending(), 1u);
  uint32_t seen = 0;
  int32_t summary = 0;
  EXPECT_EQ(dlgGetObjectAlpha(o.line, 0, &seen, &summary, 1), 0);
  EXPECT_EQ(dlgGetObjectAlpha(o.rect, 1, &seen, &summary, 1), 0);
  EXPECT_EQ(dlgGetObjectAlpha(o.rect, 0, &seen, &summary, 1), 1);
  EXPECT_EQ(summary, 10);
  EXPECT_EQ(dlgGetObjectAlpha(o.frame, 0, &seen, &summary, 1), 1);
  EXPECT_EQ(summary, DLG_ALPHA_MIXED);
}

// Which field of each kind of object holds its transparency: the fill or
// whole object (0) and the lines, text or bars (1); the barcode's are its
// settings 9 and 10, so the transparency command reaches barcodes too.
TEST(TransparencyCommand, EachKindKeepsItsSlotsWhereItsDrawingReadsThem) {
  TableSession t;
  const struct {
    uint8_t type;
    int16_t* (*slot)(OBJECTSTR*, int32_t);  // the field each index names, null none
  } rows[] = {
      {OBJ_TEXTFRAME,
       [](OBJECTSTR* o, int32_t i) {
         auto* f = static_cast<TEXTFRAMESTR*>(o);
         return reinterpret_cast<int16_t*>(i ? &f->wordB : &f->wordA);
       }},
      {OBJ_TABLE,
       [](OBJECTSTR* o, int32_t i) {
         auto* f = static_cast<TABLEOBJSTR*>(o);
         return reinterpret_cast<int16_t*>(i ? &f->wordB : &f->wordA);
       }},
      {OBJ_TEXTEFFECT, [](OBJECTSTR* o, int32_t i) { return &static_cast<TEXTEFFECTSTR*>(o)->alpha[i]; }},
      {OBJ_BARCODE, [](OBJECTSTR* o, int32_t i) { return &static_cast<BARCODESTR*>(o)->settings[8 + i]; }},
      {OBJ_CIRCTEXT, [](OBJECTSTR* o, int32_t i) { return &static_cast<CIRCTEXTSTR*>(o)->settings[5 + i]; }},
      {OBJ_PICTURE,
       [](OBJECTSTR* o, int32_t i) {
         return i ? nullptr : reinterpret_cast<int16_t*>(&static_cast<PICTURESTR*>(o)->wordA);
       }},
      {OBJ_RECTANGLE,
       [](OBJECTSTR* o, int32_t i) {
         return i ? nullptr : reinterpret_cast<int16_t*>(&static_cast<SHAPEOBJSTR*>(o)->wordA);
       }},
      {OBJ_ELLIPSE,
       [](OBJECTSTR* o, int32_t i) {
         return i ? nullptr : reinterpret_cast<int16_t*>(&static_cast<SHAPEOBJSTR*>(o)->wordA);
       }},
      {OBJ_GROUP,
       [](OBJECTSTR* o, int32_t i) {
         return i ? nullptr : reinterpret_cast<int16_t*>(&static_cast<GROUPSTR*>(o)->wordF);
       }},
      {OBJ_LINE, [](OBJECTSTR*, int32_t) -> int16_t* { return nullptr; }},
      {OBJ_OLE, [](OBJECTSTR*, int32_t) -> int16_t* { return nullptr; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    OBJECTSTR* o = objAllocate(t.d, row.type);
    ASSERT_NE(o, nullptr);
    for (int32_t index : {0, 1}) EXPECT_EQ(dlgObjectAlphaPtr(o, index), row.slot(o, index)) << "index " << index;
    EXPECT_EQ(dlgObjectAlphaPtr(o, 2), nullptr);
    EXPECT_EQ(dlgObjectAlphaPtr(o, -1), nullptr);
    objFree(t.d, o);
  }
  EXPECT_EQ(dlgObjectAlphaPtr(nullptr, 0), nullptr);

  // A barcode's bars set through the slot fold into the summary as any
  // other object's.
  auto* b = static_cast<BARCODESTR*>(objAllocate(t.d, OBJ_BARCODE));
  ASSERT_NE(b, nullptr);
  b->settings[9] = 55;
  uint32_t seen = 0;
  int32_t summary = 0;
  EXPECT_EQ(dlgGetObjectAlpha(b, 1, &seen, &summary, 1), 1);
  EXPECT_EQ(summary, 200);
  objFree(t.d, b);
}

TEST(TransparencyDialog, TheSliderAndTheTitle) {
  const struct {
    const char* what;
    int32_t value;
    std::string script;
    int32_t ok, want;
  } cases[] = {
      {"a value kept", 200, "dialog 2214: ok", 1, 200},
      {"mixed starts at 0", DLG_ALPHA_MIXED, "dialog 2214: ok", 1, 0},
      {"moved", 200, "dialog 2214: set 0 20; ok", 1, 20},
      {"past the end is held to it", 200, "dialog 2214: set 0 300; ok", 1, 255},
      {"cancelled", 200, "dialog 2214: set 0 20; cancel", 0, 200},
  };
  TableSession t;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t value = c.value;
    Script(c.script);
    EXPECT_EQ(dlgTransparency(t.d, nullptr, &value, 0), c.ok);
    EXPECT_EQ(value, c.want);
    EXPECT_EQ(dlgTransparencyFace()->title[0], 0);
  }
  int32_t value = 3;
  Script("dialog 2214: ok");
  EXPECT_EQ(dlgTransparency(t.d, nullptr, &value, 2118), 1);
  EXPECT_EQ(std::u16string(dlgTransparencyFace()->title), u"None");
}

// Box border dialog items: 2 the colour, 4 + n line preset n (0 none, 1-3
// single of 1, 2, 3 points, 4-7 doubles).
TEST(BordersCommand, TheSelectionsBoxesGoThroughTheDialogAndBack) {
  const struct {
    const char* what;
    std::string script;
    BORDERLINESTR frameLeft, frameTop, pictureTop;
    int16_t frameLeftMargin, frameTopMargin, pictureTopMargin;
    // The table's top cells' top sides (-1: as they were).
    int32_t tableKind, tableColour, tableWidth;
  } cases[] = {
      // The four sides are chosen (the frame has a left line, the picture
      // a top line): a colour alone reaches them all and the kinds stay.
      {"a colour alone", "dialog 2019: set 2 4; ok", {1, 4, {17, 33, 50}}, {0, 4, {0, 0, 0}}, {1, 4, {17, 33, 50}}, 40,
       40, 10, -1, 4, -1},
      // A single line of 3 points in each side's own colour: each margin
      // keeps its distance from the line.
      {"three points all round", "dialog 2019: set 7 1; ok", {1, 1, {50, 0, 0}}, {1, 0, {50, 0, 0}},
       {1, 1, {50, 0, 0}}, 73, 90, 43, 1, -1, 50},
      // A margin smaller than the line it loses ends at 0; the table
      // keeps a line of no kind as its reset line (widths 17, 33, 50).
      {"no lines", "dialog 2019: set 4 1; ok", {0, 1, {0, 0, 0}}, {0, 0, {0, 0, 0}}, {0, 1, {0, 0, 0}}, 23, 40, 0, 0,
       -1, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Objects o;
    o.frame->border.sides[0] = BORDERLINESTR{0, 0, {0, 0, 0}};
    o.picture->insets[1] = 10;
    o.Select({o.frame, o.picture, o.ole, o.table});
    const CELLBORDERSTR oleWas = o.ole->border;
    const BORDERLINESTR tableWas = o.CellTop(0, 0);
    Script(c.script);
    EXPECT_EQ(dlgBordersCommand(o.View()), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(Show(o.frame->border.sides[2]), Show(c.frameLeft));
    EXPECT_EQ(Show(o.frame->border.sides[0]), Show(c.frameTop));
    EXPECT_EQ(Show(o.picture->border.sides[0]), Show(c.pictureTop));
    EXPECT_EQ(o.frame->insets[0], c.frameLeftMargin);
    EXPECT_EQ(o.frame->insets[1], c.frameTopMargin);
    EXPECT_EQ(o.picture->insets[1], c.pictureTopMargin);
    EXPECT_EQ(Show(o.ole->border.sides[0]), Show(oleWas.sides[0])) << "an OLE object keeps its box";
    // The table's outer lines take the box.
    for (int32_t k = 0; k < 2; ++k) {
      const BORDERLINESTR top = o.CellTop(0, k);
      EXPECT_EQ(top.kind, c.tableKind < 0 ? tableWas.kind : c.tableKind) << k;
      EXPECT_EQ(top.color, c.tableColour < 0 ? tableWas.color : c.tableColour) << k;
      EXPECT_EQ(top.width[0], c.tableWidth < 0 ? tableWas.width[0] : c.tableWidth) << k;
    }
  }
}

TEST(BordersCommand, GroupsCancelUndoAndTheDefaultBox) {
  {
    Objects o;
    o.Group({o.frame, o.rect});
    o.Select({o.group});
    CELLBORDERSTR summary{};
    EXPECT_EQ(dlgCollectObjectBorders(o.t.d, o.t.d->pages[0].firstObject, 1, &summary), 1);
    // Only the frame's left side has a line: it alone is chosen, and
    // keeps its colour under a new width.
    Script("dialog 2019: set 5 1; ok");
    EXPECT_EQ(dlgBordersCommand(o.View()), 1);
    EXPECT_EQ(Show(o.frame->border.sides[2]), "1/1/17,0,0");
    EXPECT_EQ(Show(o.frame->border.sides[0]), "0/0/0,0,0");
  }
  {
    Objects o;
    o.Select({o.frame});
    static int kept;
    ASSERT_NE(gxSetUndo(6, &kept, KeepStep), 0);
    Script("dialog 2019: set 7 1; cancel");
    EXPECT_EQ(dlgBordersCommand(o.View()), 0);
    EXPECT_EQ(Show(o.frame->border.sides[2]), "1/1/17,33,50");
    EXPECT_EQ(o.frame->insets[0], 40);
    EXPECT_EQ(o.t.d->modified, 0);
    ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
    EXPECT_EQ(gxGetNextUndo(nullptr)->kind, 31);
    // No border-bearing object: no dialog.
    o.Select({o.rect, o.line});
    Script("dialog 2019: set 7 1; ok");
    EXPECT_EQ(dlgBordersCommand(o.View()), 0);
    EXPECT_EQ(gxScriptPending(), 1u);
  }
  {
    CELLBORDERSTR* box = objDefaultBoxBorder();
    const CELLBORDERSTR was = *box;
    Objects o;
    o.Select({});
    Script("dialog 2019: set 6 1; ok");
    EXPECT_EQ(dlgBordersCommand(o.View()), 1);
    for (const BORDERLINESTR& side : box->sides) EXPECT_EQ(Show(side), "1/0/33,0,0");
    EXPECT_EQ(o.t.d->modified, 0);
    *box = was;
  }
}

}  // namespace
