// Selecting the first object of a design cell in a view: which object is
// chosen (the first text frame or table, with pick-first the one first in
// order, else the first object), the design's own objects only, objects
// the view may not select passed over, in the pointer tools a cell's
// object selected as its outermost table, elsewhere the object selected
// alone whatever the tool flag's mode.
#include <gtest/gtest.h>

#include <string>

#include "canvas/objselect.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/objtypes.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"

namespace {

class SelectObject : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.document = &doc_;
    auto place = [](OBJECTSTR& o, uint8_t type, int32_t design) {
      o.type = type;
      o.design = design;
      o.page = 0;
    };
    place(rect_, OBJ_RECTANGLE, 0);
    place(frameA_, OBJ_TEXTFRAME, 0);
    frameA_.attrWords[0] = 5;
    place(table_, OBJ_TABLE, 0);
    table_.word = 3;
    place(frameB_, OBJ_TEXTFRAME, 1);
    place(group_, OBJ_GROUP, 0);
    place(frameC_, OBJ_TEXTFRAME, 0);
    frameC_.attrWords[0] = 3;
    group_.firstMember = &frameC_;
    frameC_.previous = &group_;
    rect_.next = &frameA_;
    frameA_.next = &table_;
    table_.next = &frameB_;
    frameB_.next = &group_;
  }
  // Nothing selected (the objects are on no page of the document, so the
  // view cannot clear their marks itself).
  void Reset(OBJECTSTR* extra = nullptr) {
    for (OBJECTSTR* o : {static_cast<OBJECTSTR*>(&rect_), static_cast<OBJECTSTR*>(&frameA_),
                         static_cast<OBJECTSTR*>(&table_), static_cast<OBJECTSTR*>(&frameB_),
                         static_cast<OBJECTSTR*>(&group_), static_cast<OBJECTSTR*>(&frameC_), extra})
      if (o) o->state = 0;
    view_.currentObject = nullptr;
    view_.selectedCount = 0;
  }
  DOCUMENTSTR doc_{};
  VIEWSTR view_{};
  SHAPEOBJSTR rect_{};
  TEXTFRAMESTR frameA_{}, frameB_{}, frameC_{};
  TABLEOBJSTR table_{};
  GROUPSTR group_{};
};

TEST_F(SelectObject, FirstTextFrameOrTableOrElseTheFirstObject) {
  struct Case {
    const char* name;
    int32_t design, pickFirst;
    OBJECTSTR* expected;
  } cases[] = {
      {"first frame or table found", 0, 0, &frameA_},
      // The table and the grouped frame share the lowest order: the later.
      {"lowest order, the later of equals", 0, 1, &frameC_},
      {"another design's own frame", 1, 0, &frameB_},
      {"a design with no objects", 7, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const int32_t selected = mfSelectObjectInView(&view_, &rect_, c.design, c.pickFirst, 1, 0);
    EXPECT_EQ(selected, c.expected ? 1 : 0);
    EXPECT_EQ(view_.currentObject, c.expected);
    if (c.expected) {
      EXPECT_NE(c.expected->state & OS_SELECTED, 0);
      EXPECT_EQ(view_.selectedCount, 1);
    }
  }
  // Without text frames or tables, the first object; objects the view
  // may not select (second-layer parts) are passed over.
  frameA_.design = frameC_.design = 1;
  table_.design = 1;
  Reset();
  EXPECT_EQ(mfSelectObjectInView(&view_, &rect_, 0, 1, 1, 0), 1);
  EXPECT_EQ(view_.currentObject, &rect_);
  rect_.flags |= OF_SECOND_LAYER;
  Reset();
  EXPECT_EQ(mfSelectObjectInView(&view_, &rect_, 0, 1, 1, 0), 1);
  EXPECT_EQ(view_.currentObject, &group_);
  EXPECT_EQ(mfSelectObjectInView(nullptr, &rect_, 0, 1, 1, 0), 0);
  EXPECT_EQ(mfSelectObjectInView(&view_, nullptr, 0, 1, 1, 0), 0);
}

TEST_F(SelectObject, InThePointerToolsACellsObjectGivesItsTable) {
  // A frame inside a cell of the table, alone in design 3.
  TABLEGRIDSTR grid{};
  grid.ownerKind = TG_OWNER_TABLE;
  grid.owner = &table_;
  TEXTSTORESTR cell{};
  cell.flags = TS_KIND_CELL;
  cell.owner = &grid;
  TEXTFRAMESTR inner{};
  inner.type = OBJ_TEXTFRAME;
  inner.design = 3;
  inner.holdingStore = &cell;
  for (int8_t tool : {0, 5, 21}) {
    SCOPED_TRACE(tool);
    view_.toolMode = tool;
    Reset(&inner);
    EXPECT_EQ(mfSelectObjectInView(&view_, &inner, 3, 0, 1, 0), 1);
    EXPECT_EQ(view_.currentObject, tool ? static_cast<OBJECTSTR*>(&table_) : &inner);
    EXPECT_EQ(view_.toolMode, tool) << "the tool is restored";
  }
}

// Outside the pointer tools the object is made current in selection mode 6
// (tool flag) or 0: neither adds it to what was selected, so it stands
// alone, the one selected object of the view.
TEST_F(SelectObject, TheToolFlagsModeSelectsTheObjectAlone) {
  struct Case {
    const char* name;
    int8_t tool;
    int32_t toolFlag;
  } cases[] = {
      {"no tool, mode 0", 0, 0},
      {"no tool, mode 6", 0, 1},
      {"text tool, mode 0", 1, 0},
      {"text tool, mode 6", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    view_.toolMode = c.tool;
    // Another object of the page selected first.
    viewSelectObject(&view_, &rect_, 0);
    ASSERT_EQ(view_.selectedCount, 1);
    EXPECT_EQ(mfSelectObjectInView(&view_, &rect_, 0, 0, c.toolFlag, 0), 1);
    EXPECT_EQ(view_.currentObject, &frameA_);
    EXPECT_EQ(view_.selectedCount, 1);
    EXPECT_EQ(view_.toolMode, c.tool);
  }
}

// The selection display: hidden while a pointer tool selects, shown again
// here only with keep-tool or when nothing could be selected (otherwise
// the caller shows the new selection when it is done).
std::string* g_display = nullptr;
void RecordDisplay(VIEWSTR*, int32_t show) {
  if (g_display) *g_display += show ? "show " : "hide ";
}

TEST_F(SelectObject, TheDisplayIsHiddenInThePointerToolsAndShownWhenTheCallerWillNot) {
  struct Case {
    const char* name;
    int8_t tool;
    int32_t design, keepTool;
    const char* display;
  } cases[] = {
      {"pointer tool", 5, 0, 0, "hide "},
      {"pointer tool, keep tool", 5, 0, 1, "hide show "},
      // A failed selection shows the display again; nothing was hidden.
      {"crop tool, nothing to select", 10, 7, 0, "show "},
      {"text tool", 1, 0, 0, ""},
      {"text tool, keep tool", 1, 0, 1, "show "},
      {"text tool, nothing to select", 1, 7, 0, "show "},
  };
  std::string display;
  g_display = &display;
  auto* const before = winShowSelectionHook;
  winShowSelectionHook = RecordDisplay;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    display.clear();
    view_.toolMode = c.tool;
    mfSelectObjectInView(&view_, &rect_, c.design, 0, 1, c.keepTool);
    EXPECT_EQ(display, c.display);
  }
  winShowSelectionHook = before;
  g_display = nullptr;
}

}  // namespace
