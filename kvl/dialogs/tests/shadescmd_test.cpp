// The Shades command on the selection, run from scripts: the fills of a
// text frame, a table's cells and shapes folded into the dialog and the
// dialog's result given back (mixed parts keep each object's own, colours
// only reach a fill that is not "none"), groups through their members,
// Cancel and a selection without fills, the undo step, and the default
// fill of new tables when nothing is selected.
#include "dialogs/shadescmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "dialogs/linedlgs.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "gxwin/colortab.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxmemman/pool.h"
#include "text/tableinsert.h"
#include "text/tests/tablefixture.h"

namespace {

using tablefixture::TableSession;

std::string Show(const SHADESTR& s) {
  return std::to_string(s.kind) + " " + std::to_string(s.value1) + "/" + std::to_string(s.value2) + " " +
         std::to_string(s.color1) + "," + std::to_string(s.color2);
}
bool Same(const SHADESTR& a, const SHADESTR& b) {
  return a.kind == b.kind && a.value1 == b.value1 && a.value2 == b.value2 && a.color1 == b.color1 &&
         a.color2 == b.color2;
}

void Script(const std::string& line) {
  gxScriptClear();
  EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
}

// A document of eight colours with a table and objects made by the
// canvas; Select links the chosen ones into page 0 as the selection (off
// the page's layout, page -1, but for the table).
struct Objects {
  TableSession t;
  GXCOLORTAB colours[8] = {};
  DOCTABLE<GXCOLORTAB> saved;
  TABLEOBJSTR* table;
  TEXTFRAMESTR* frame;
  SHAPEOBJSTR* rect;
  SHAPEOBJSTR* rect2;
  SHAPEOBJSTR* ellipse;
  PICTURESTR* picture;
  LINEOBJSTR* line;
  GROUPSTR* group;
  Objects() {
    saved = t.d->colours;
    t.d->colours.entries = colours;
    t.d->colours.count = 8;
    table = t.FreeTable({2, 2});
    frame = static_cast<TEXTFRAMESTR*>(objAllocate(t.d, OBJ_TEXTFRAME));
    rect = static_cast<SHAPEOBJSTR*>(objAllocate(t.d, OBJ_RECTANGLE));
    rect2 = static_cast<SHAPEOBJSTR*>(objAllocate(t.d, OBJ_RECTANGLE));
    ellipse = static_cast<SHAPEOBJSTR*>(objAllocate(t.d, OBJ_ELLIPSE));
    picture = static_cast<PICTURESTR*>(objAllocate(t.d, OBJ_PICTURE));
    line = static_cast<LINEOBJSTR*>(objAllocate(t.d, OBJ_LINE));
    group = static_cast<GROUPSTR*>(objAllocate(t.d, OBJ_GROUP));
    frame->border.shade = SHADESTR{0, 0, 100, 100, 0, 7};
    rect->fill = SHADESTR{0, 1, 100, 100, 2, 7};
    rect2->fill = SHADESTR{0, 1, 100, 100, 3, 7};
    ellipse->fill = SHADESTR{0, 240, 100, 100, 3, 5};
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
  // The members of the group, taken out of any list.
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
  SHADESTR Cell(int32_t r, int32_t c) {
    return t.d->cellBorders.entries[table->grid->rowArray[r].firstCell[c].border].shade;
  }
  VIEWSTR* View() { return &t.s.v; }
};

TEST(ShadesCommand, TheSelectionsFillsGoThroughTheDialogAndBack) {
  const struct {
    const char* what;
    std::string script;
    SHADESTR frame, cells, rect, ellipse;
  } cases[] = {
      // Kinds 0, 0, 1 and 240 fold to a mixed kind and mixed colours.
      {"a solid colour for all", "dialog 2031: set 4 1; set 0 4; ok", {0, 1, 100, 100, 4, 7}, {0, 1, 100, 100, 4, 0},
       {0, 1, 100, 100, 4, 7}, {0, 1, 100, 100, 4, 5}},
      {"a blend down in two colours", "dialog 2031: set 4 3; set 0 3; set 1 6; ok", {0, 241, 100, 100, 3, 6},
       {0, 241, 100, 100, 3, 6}, {0, 241, 100, 100, 3, 6}, {0, 241, 100, 100, 3, 6}},
      // A cell without fill keeps the document's one record for shades
      // of kind none (its values are not compared).
      {"no fill keeps the colours", "dialog 2031: set 0 -3; ok", {0, 0, 100, 100, 0, 7}, {0, 0, 0, 0, 0, 0},
       {0, 0, 100, 100, 2, 7}, {0, 0, 100, 100, 3, 5}},
      // The kind stays mixed: each keeps its own, and the colour reaches
      // the fills that are not "none".
      {"a colour alone on mixed kinds", "dialog 2031: set 0 6; ok", {0, 0, 100, 100, 0, 7}, {0, 0, 0, 0, 0, 0},
       {0, 1, 100, 100, 6, 7}, {0, 240, 100, 100, 6, 5}},
      {"a style beyond the buttons is the last of them", "dialog 2031: set 4 9; set 0 2; set 1 300; ok",
       {0, 244, 100, 100, 2, 7}, {0, 244, 100, 100, 2, 7}, {0, 244, 100, 100, 2, 7}, {0, 244, 100, 100, 2, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Objects o;
    o.Select({o.frame, o.table, o.rect, o.ellipse});
    Script(c.script);
    EXPECT_EQ(dlgShadesCommand(o.View()), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_TRUE(Same(o.frame->border.shade, c.frame)) << "frame " << Show(o.frame->border.shade);
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t k = 0; k < 2; ++k) EXPECT_TRUE(Same(o.Cell(r, k), c.cells)) << "cell " << Show(o.Cell(r, k));
    EXPECT_TRUE(Same(o.rect->fill, c.rect)) << "rectangle " << Show(o.rect->fill);
    EXPECT_TRUE(Same(o.ellipse->fill, c.ellipse)) << "ellipse " << Show(o.ellipse->fill);
    EXPECT_EQ(o.t.d->modified, 1);
  }
}

TEST(ShadesCommand, TheCasesAtTheEdgesOfTheDialog) {
  const struct {
    const char* what;
    SHADESTR a, b;
    bool both;
    std::string script;
    SHADESTR wantA, wantB;
  } cases[] = {
      {"a pattern confirmed untouched comes back solid", {0, 5, 50, 50, 2, 3}, {}, false, "dialog 2031: ok",
       {0, 1, 100, 100, 2, 3}, {}},
      {"two colours stay each its own under a new style", {0, 1, 100, 100, 2, 7}, {0, 1, 100, 100, 3, 7}, true,
       "dialog 2031: set 4 2; ok", {0, 240, 100, 100, 2, 7}, {0, 240, 100, 100, 3, 7}},
      {"mixed kinds stay as they were", {0, 1, 100, 100, 2, 7}, {0, 242, 100, 100, 2, 7}, true, "dialog 2031: ok",
       {0, 1, 100, 100, 2, 7}, {0, 242, 100, 100, 2, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Objects o;
    o.rect->fill = c.a;
    o.rect2->fill = c.b;
    if (c.both) o.Select({o.rect, o.rect2});
    else o.Select({o.rect});
    Script(c.script);
    EXPECT_EQ(dlgShadesCommand(o.View()), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_TRUE(Same(o.rect->fill, c.wantA)) << Show(o.rect->fill);
    if (c.both) {
      EXPECT_TRUE(Same(o.rect2->fill, c.wantB)) << Show(o.rect2->fill);
    }
  }
}

// A group's fill is its members'; a picture and a line object have none,
// and a selection of them alone opens no dialog.
TEST(ShadesCommand, GroupsPassTheirMembersAndObjectsWithoutAFillAreLeftOut) {
  {
    Objects o;
    o.Group({o.rect, o.ellipse});
    o.Select({o.group, o.picture});
    SHADESTR summary{};
    EXPECT_EQ(dlgCollectObjectShades(o.t.d, o.t.d->pages[0].firstObject, 2, &summary), 2);
    EXPECT_EQ(summary.kind, 255) << "solid and blend fold as mixed";
    Script("dialog 2031: set 4 4; set 0 1; ok");
    EXPECT_EQ(dlgShadesCommand(o.View()), 1);
    EXPECT_TRUE(Same(o.rect->fill, SHADESTR{0, 242, 100, 100, 1, 7})) << Show(o.rect->fill);
    EXPECT_TRUE(Same(o.ellipse->fill, SHADESTR{0, 242, 100, 100, 1, 5})) << Show(o.ellipse->fill);
  }
  {
    Objects o;
    o.Select({o.picture, o.line});
    Script("dialog 2031: set 4 2; ok");
    EXPECT_EQ(dlgShadesCommand(o.View()), 0);
    EXPECT_EQ(gxScriptPending(), 1u) << "no dialog opens";
    EXPECT_EQ(o.t.d->modified, 0);
  }
}

// A no-op step kept by Cancel, and the step the command records.
int32_t KeepStep(GXUNDOENTRY*, int32_t, int32_t, char16_t*) { return 0; }

TEST(ShadesCommand, CancelChangesNothingAndConfirmingRecordsOneUndoStep) {
  Objects o;
  o.Select({o.frame, o.table, o.rect});
  const SHADESTR frame = o.frame->border.shade, rect = o.rect->fill, cell = o.Cell(0, 0);
  static int kept;
  ASSERT_NE(gxSetUndo(6, &kept, KeepStep), 0);
  Script("dialog 2031: set 4 2; set 0 5; cancel");
  EXPECT_EQ(dlgShadesCommand(o.View()), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_TRUE(Same(o.frame->border.shade, frame));
  EXPECT_TRUE(Same(o.rect->fill, rect));
  EXPECT_TRUE(Same(o.Cell(0, 0), cell));
  EXPECT_EQ(o.t.d->modified, 0);
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  EXPECT_EQ(gxGetNextUndo(nullptr)->data, &kept) << "the step before the dialog is still the newest";

  Script("dialog 2031: set 4 2; set 0 5; ok");
  ASSERT_EQ(dlgShadesCommand(o.View()), 1);
  EXPECT_EQ(o.rect->fill.kind, 240);
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  EXPECT_EQ(gxGetNextUndo(nullptr)->kind, 31);
  char16_t text[64] = {};
  gxGetUndoCommand(text, 64);
  EXPECT_EQ(std::u16string(text), u"&Undo Edit Object\tCtrl+Z");
  EXPECT_EQ(gxGetNextUndo(gxGetNextUndo(nullptr)), nullptr) << "one step";
}

// Without a selection the dialog edits the default fill of new objects,
// which a new table gives every cell.
TEST(ShadesCommand, WithoutASelectionTheDefaultFillOfNewTables) {
  SHADESTR* fill = objDefaultShade();
  const SHADESTR was = *fill;
  winInitShadeSpec(fill);
  Objects o;
  o.Select({});
  Script("dialog 2031: set 4 5; set 0 2; set 1 4; ok");
  EXPECT_EQ(dlgShadesCommand(o.View()), 1);
  EXPECT_TRUE(Same(*fill, SHADESTR{0, 243, 100, 100, 2, 4})) << Show(*fill);
  EXPECT_EQ(o.t.d->modified, 0) << "the document is not changed";
  int32_t height = 0;
  TABLEGRIDSTR* g =
      txtCreateTableGrid(o.t.d, o.View(), TG_OWNER_TABLE, o.table, 400, 400, 0, 2, 2, 1200, &height, 1);
  ASSERT_NE(g, nullptr);
  const SHADESTR cell = o.t.d->cellBorders.entries[g->rowArray[1].firstCell[1].border].shade;
  EXPECT_TRUE(Same(cell, *fill)) << Show(cell);
  txtFreeTableGrid(g);
  o.t.s.v.cellGrid = nullptr;
  Script("dialog 2031: set 4 1; cancel");
  EXPECT_EQ(dlgShadesCommand(o.View()), 0);
  EXPECT_EQ(fill->kind, 243);
  *fill = was;
}

// A table whose cells' new shade cannot be stored (the document's
// cell-border table is full, as when memory runs out) keeps its old
// cells; the command says the change did not go through, while the
// rectangle selected with it takes the new fill.
TEST(ShadesCommand, ATableThatCannotTakeTheFillKeepsItsCellsAndTheCommandAnswers0) {
  Objects o;
  o.Select({o.table, o.rect});
  auto& borders = o.t.d->cellBorders;
  const int32_t had = borders.count;
  auto* e = static_cast<CELLBORDERSTR*>(vpRealloc(borders.entries, 0x7FFF * sizeof(CELLBORDERSTR)));
  ASSERT_NE(e, nullptr);
  for (int32_t i = had; i < 0x7FFF; ++i) {
    e[i] = CELLBORDERSTR{};
    e[i].sides[0] = BORDERLINESTR{1, 9, {static_cast<uint16_t>(i), 0, 0}};
  }
  borders.entries = e;
  borders.count = 0x7FFF;
  std::vector<int16_t> before;
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t k = 0; k < 2; ++k) before.push_back(o.table->grid->rowArray[r].firstCell[k].border);

  Script("dialog 2031: set 4 2; set 0 5; set 1 6; ok");
  EXPECT_EQ(dlgShadesCommand(o.View()), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  std::vector<int16_t> after;
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t k = 0; k < 2; ++k) after.push_back(o.table->grid->rowArray[r].firstCell[k].border);
  EXPECT_EQ(after, before) << "no cell half changed";
  EXPECT_TRUE(Same(o.rect->fill, SHADESTR{0, 240, 100, 100, 5, 6})) << Show(o.rect->fill);

  // With room again the same change goes through.
  borders.count = had;
  Script("dialog 2031: set 4 2; set 0 5; set 1 6; ok");
  EXPECT_EQ(dlgShadesCommand(o.View()), 1);
  EXPECT_TRUE(Same(o.Cell(1, 1), SHADESTR{0, 240, 100, 100, 5, 6})) << Show(o.Cell(1, 1));
}

// Damaged selections open no dialog and change nothing: no view or
// document, an empty group, a table without its grid; a selection count
// beyond the objects in the list stops at the list's end.
TEST(ShadesCommand, DamagedSelectionsAreSafe) {
  {
    Script("dialog 2031: set 4 2; ok");
    EXPECT_EQ(dlgShadesCommand(nullptr), 0);
    VIEWSTR bare{};
    bare.selectedCount = 3;
    EXPECT_EQ(dlgShadesCommand(&bare), 0);
    EXPECT_EQ(gxScriptPending(), 1u);
  }
  {
    Objects o;
    o.Group({});
    TABLEGRIDSTR* grid = o.table->grid;
    o.table->grid = nullptr;
    o.Select({o.group, o.table});
    Script("dialog 2031: set 4 2; ok");
    EXPECT_EQ(dlgShadesCommand(o.View()), 0);
    EXPECT_EQ(gxScriptPending(), 1u) << "no dialog opens";
    EXPECT_EQ(o.t.d->modified, 0);
    o.table->grid = grid;
  }
  {
    Objects o;
    o.Select({o.rect});
    o.t.s.v.selectedCount = 40;
    Script("dialog 2031: set 4 4; ok");
    EXPECT_EQ(dlgShadesCommand(o.View()), 1);
    EXPECT_EQ(o.rect->fill.kind, 242);
  }
}

}  // namespace
