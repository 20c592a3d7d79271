// Design parts: Show/Hide Items on one design and on a block sharing its
// parts, a cancelled dialog and designs the user keeps; the dialog on a
// row without field entries; which parts count as shown; the attached
// items a row copies; objects moved or added and what binding they keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "designs/designparts.h"
#include "designs/docservices.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "designs/propchange.h"
#include "designs/tests/designtest.h"
#include "designs/tests/fielddesign.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/objmarks.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// The dialog lists the fields by name: "Motto" (entry 0), "Title" (1);
// "set 0 1" keeps Motto alone, "set 0 3" both.

class DesignParts : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    doc_.documentKind = DOCKIND_LABEL;
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    doc_.layoutSet = set_;
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    set_->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
    for (int32_t b = 0; b < 2; ++b) {
      BLOCKSTR* block = mfBlock(set_, 0, b);
      block->rows = static_cast<LABELDESIGNSTR*>(vmAlloc(2 * sizeof(LABELDESIGNSTR), 1));
      block->designCount = 2;
      for (int32_t k = 0; k < 2; ++k) mfInitDesignRow(&block->rows[k]);
      const int32_t last = stkDesignPageIndex(set_, b, 1, 6, 0);
      if (last >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1); }
      set_->designs[0][b] = &a_.design;
    }
    view_.document = &doc_;
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, b, k), 1);
    view_.layout = 0, view_.block = 0, view_.design = 1, view_.side = 0;
    doc_.firstView = &view_;
    Block()->flags = 0;
  }
  void TearDown() override {
    for (OBJECTSTR* o : objects_) objFree(&doc_, o);
    objects_.clear();
    doc_.firstView = nullptr;
    set_->designs[0][0] = set_->designs[0][1] = nullptr;
    for (int32_t p = 0; p < doc_.pageCount; ++p)
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    for (int32_t b = 0; b < 2; ++b) mfFreeBlockRows(&doc_, mfBlock(set_, 0, b));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
  }
  void Reset() {
    TearDown();
    doc_ = DOCUMENTSTR{};
    view_ = VIEWSTR{};
    SetUp();
  }
  BLOCKSTR* Block(int32_t b = 0) { return mfBlock(set_, 0, b); }
  LABELDESIGNSTR* Row(int32_t design, int32_t block = 0) { return &Block(block)->rows[design]; }
  // The row's entry of field f (0 Title, 1 Motto): 1 shown, 0 hidden, -1 none.
  int32_t State(int32_t design, int32_t f, int32_t block = 0) {
    const MFFIELDSTR* e = mfFindFieldEntry(nullptr, &a_.design.fields[f], Row(design, block), nullptr);
    return e ? ((e->flags & MFFIELD_SHOWN) ? 1 : 0) : -1;
  }
  // The generated objects of a design bound to a field.
  int32_t Bound(int32_t design, int32_t field, int32_t block = 0) {
    int32_t n = 0;
    const int32_t page = stkDesignPageIndex(set_, block, design, 5, 0);
    for (OBJECTSTR* o = doc_.pages[page].firstObject; o; o = o->next)
      if (o->block == block && o->design == design && o->fieldNumber == field) ++n;
    return n;
  }
  // Gives the paragraphs of design `design`'s generated Motto frame a
  // format other than the one generation recorded for the field.
  bool Reformat(int32_t design) {
    const MFFIELDSTR* e = mfFindFieldEntry(nullptr, &a_.design.fields[1], Row(design), nullptr);
    if (!e || e->formatIndex < 0) return false;
    bool done = false;
    const int32_t page = stkDesignPageIndex(set_, 0, design, 5, 0);
    for (OBJECTSTR* o = doc_.pages[page].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME || o->design != design || o->block != 0 || o->fieldNumber != 2) continue;
      TEXTFRAMESTR* frame = static_cast<TEXTFRAMESTR*>(o);
      for (PARAGRAPHSTR* p = frame->store ? frame->store->first : nullptr; p; p = p->next) {
        p->paraFormat = e->formatIndex + 1;
        done = true;
      }
    }
    return done;
  }
  OBJECTSTR* Plain(int32_t design, int32_t x) {
    OBJECTSTR* o = objAllocate(&doc_, OBJ_RECTANGLE);
    o->x = x, o->y = 100, o->width = o->height = 200;
    o->layout = 0, o->block = 0, o->design = design;
    objects_.push_back(o);
    return o;
  }

  designtest::Design a_{{u"Wide", u"Tall", u"Square"}};
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
  std::vector<OBJECTSTR*> objects_;
};

TEST_F(DesignParts, ShowHideItemsRegeneratesTheDesignsConcerned) {
  struct Case {
    const char* what;
    bool shared, edited;
    bool formatted;  // design 1's generated text given another paragraph format
    std::vector<std::string> script;
    int32_t result;
    int32_t title[2];   // Title's state in designs 0 and 1 afterwards
    int32_t frames[2];  // frames bound to Title in designs 0 and 1
    uint32_t blockFlags;
  } cases[] = {
      {"Title hidden in the current design", false, false, false, {"dialog 1004: set 0 1; ok"}, 1, {1, 0}, {1, 0},
       MFBLK_HIDDEN},
      {"Title hidden in a block sharing its parts", true, false, false, {"dialog 1004: set 0 1; ok"}, 1, {0, 0},
       {0, 0}, MFBLK_HIDDEN},
      {"cancelled", false, false, false, {"dialog 1004: cancel"}, 0, {1, 1}, {1, 1}, 0},
      {"nothing switched", false, false, false, {"dialog 1004: set 0 3; ok"}, 1, {1, 1}, {1, 1}, 0},
      {"a design edited by hand kept", false, true, false, {"dialog 1004: set 0 1; ok", "dialog 1051: cancel"}, 0,
       {1, 1}, {1, 1}, 0},
      {"a design edited by hand replaced", false, true, false, {"dialog 1004: set 0 1; ok", "dialog 1051: ok"}, 1,
       {1, 0}, {1, 0}, MFBLK_HIDDEN},
      // Formatting the generated text by hand is an edit too, found when
      // the parts change is asked about.
      {"a design whose text was formatted kept", false, false, true,
       {"dialog 1004: set 0 1; ok", "dialog 1051: cancel"}, 0, {1, 1}, {1, 1}, 0},
      {"a design whose text was formatted replaced", false, false, true,
       {"dialog 1004: set 0 1; ok", "dialog 1051: ok"}, 1, {1, 0}, {1, 0}, MFBLK_HIDDEN},
      {"a shared design whose text was formatted kept", true, false, true,
       {"dialog 1004: set 0 1; ok", "dialog 1051: cancel"}, 0, {1, 1}, {1, 1}, 0},
  };
  for (const Case& c : cases) {
    Reset();
    Block()->varyAll = c.shared ? 1 : 0;
    if (c.edited) Row(1)->flags |= MFROW_EDITED;
    if (c.formatted) ASSERT_TRUE(Reformat(1)) << c.what;
    ASSERT_EQ(Bound(1, 1), 1) << c.what;
    for (const std::string& line : c.script) ASSERT_TRUE(gxScriptAdd(line.c_str()));
    EXPECT_EQ(mfDesignPartsCommand(nullptr, set_, &doc_, &view_), c.result) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    for (int32_t k = 0; k < 2; ++k) {
      EXPECT_EQ(State(k, 0) != 0, c.title[k] != 0) << c.what << " design " << k;
      EXPECT_EQ(Bound(k, 1), c.frames[k]) << c.what << " design " << k;
      EXPECT_EQ(State(k, 1) != 0, true) << c.what << " Motto stays";
    }
    EXPECT_EQ(Block()->flags & (MFBLK_SHOWN | MFBLK_HIDDEN), c.blockFlags) << c.what;
    EXPECT_EQ(Bound(1, 1, 1), 1) << c.what << ": the other block stays";
  }
}

TEST_F(DesignParts, ShowingAFieldAgainBringsItsObjectBack) {
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 1; ok"));
  ASSERT_EQ(mfDesignPartsCommand(nullptr, set_, &doc_, &view_), 1);
  ASSERT_EQ(Bound(1, 1), 0);
  Block()->flags = 0;
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 3; ok"));
  ASSERT_EQ(mfDesignPartsCommand(nullptr, set_, &doc_, &view_), 1);
  EXPECT_EQ(State(1, 0), 1);
  EXPECT_EQ(Bound(1, 1), 1);
  EXPECT_EQ(Block()->flags & (MFBLK_SHOWN | MFBLK_HIDDEN), uint32_t{MFBLK_SHOWN});
}

// Show Items chooses the cell's object again: in the object tools the
// selection display is hidden while it is chosen and comes back with the
// new selection, so its marks are not left off; a cancelled dialog leaves
// the display alone.
std::string* g_display = nullptr;
void RecordDisplay(VIEWSTR*, int32_t show) {
  if (g_display) *g_display += show ? "show " : "hide ";
}

TEST_F(DesignParts, TheSelectionDisplayComesBackWithTheCellsNewSelection) {
  struct Case {
    const char* what;
    int8_t tool;
    const char* script;
    const char* display;
    bool selected;
  } cases[] = {
      {"pointer tool", 5, "dialog 1004: set 0 1; ok", "hide show ", true},
      {"crop tool", 10, "dialog 1004: set 0 1; ok", "hide show ", true},
      {"text tool", 1, "dialog 1004: set 0 1; ok", "show ", true},
      {"pointer tool, cancelled", 5, "dialog 1004: cancel", "", false},
  };
  std::string display;
  auto* const before = winShowSelectionHook;
  winShowSelectionHook = RecordDisplay;
  g_display = &display;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    view_.toolMode = c.tool;
    view_.currentPage = stkDesignPageIndex(set_, 0, 1, 5, 0);
    display.clear();
    ASSERT_TRUE(gxScriptAdd(c.script));
    mfDesignPartsCommand(nullptr, set_, &doc_, &view_);
    EXPECT_EQ(display, c.display);
    EXPECT_EQ(view_.currentObject != nullptr, c.selected);
    if (c.selected) {
      EXPECT_EQ(view_.currentObject->design, 1);
    }
  }
  g_display = nullptr;
  winShowSelectionHook = before;
}

// A row without field entries: every field starts selected; a field left
// out gets an entry, hidden; one selected gets none.
TEST_F(DesignParts, ARowWithoutEntriesListsEveryFieldSelected) {
  LABELDESIGNSTR row{};
  mfInitDesignRow(&row);
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 1; ok"));
  int32_t count = -1;
  int32_t* picked = mfDesignPartsDialog(nullptr, &a_.design, Block(), &doc_, &row, MFFIELD_SHOWN, 1, 0, &count);
  ASSERT_NE(picked, nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(picked[0], 0) << "Motto comes first by name";
  vmFree(picked);
  ASSERT_EQ(row.fieldCount, 1);
  EXPECT_EQ(std::u16string(row.fields[0].name), u"Title");
  EXPECT_EQ(row.fields[0].flags & MFFIELD_SHOWN, 0u);
  // Cancelled: null, and the row as it was.
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 0; cancel"));
  EXPECT_EQ(mfDesignPartsDialog(nullptr, &a_.design, Block(), &doc_, &row, MFFIELD_SHOWN, 1, 0, &count), nullptr);
  EXPECT_EQ(row.fieldCount, 1);
  EXPECT_EQ(row.fields[0].flags & MFFIELD_SHOWN, 0u);
  mfFreeDesignRow(&doc_, &row);
}

// The list's caret starts on the view's current part (field n counted from
// 1, listed by name: Title, field 1, is the list's second entry); no part,
// or one past the design's fields, leaves the list without a caret.
TEST_F(DesignParts, TheListsCaretStartsOnTheViewsPart) {
  const struct {
    int32_t part;
    const char* traced;  // the caret line, or null for none
  } cases[] = {{1, "dialog 1004: item 10 caret 1"}, {2, "dialog 1004: item 10 caret 0"}, {0, nullptr},
               {3, nullptr}, {-2, nullptr}};
  for (const auto& c : cases) {
    LABELDESIGNSTR row{};
    mfInitDesignRow(&row);
    gxTraceCapture(true);
    ASSERT_TRUE(gxScriptAdd("dialog 1004: cancel"));
    int32_t count = -1;
    EXPECT_EQ(mfDesignPartsDialog(nullptr, &a_.design, Block(), &doc_, &row, MFFIELD_SHOWN, 1, c.part, &count),
              nullptr);
    std::vector<std::string> carets;
    for (const std::string& line : gxTraceLines())
      if (line.find("caret") != std::string::npos) carets.push_back(line);
    gxTraceCapture(false);
    if (c.traced) {
      ASSERT_EQ(carets.size(), 1u) << c.part;
      EXPECT_NE(carets[0].find(c.traced), std::string::npos) << carets[0];
    } else {
      EXPECT_TRUE(carets.empty()) << c.part << ": " << (carets.empty() ? "" : carets[0]);
    }
    mfFreeDesignRow(&doc_, &row);
  }
}

TEST_F(DesignParts, WhichPartsCountAsShown) {
  const int32_t ids[] = {-7};
  ASSERT_EQ(mfSyncAttachedItems(&doc_, Row(1), ids, 1, Block()), 0);
  mfFindFieldEntry(nullptr, &a_.design.fields[1], Row(1), nullptr)->flags &= ~MFFIELD_SHOWN;
  struct Case {
    const char* what;
    int32_t part, design, shown, partAfter;
  } cases[] = {
      {"a shown field", 1, 1, 1, 1},
      {"a hidden field", 2, 1, 0, 2},
      {"a field past the design's", 3, 1, 0, 0},
      {"an attached item the row hides", -7, 1, 0, -7},
      {"an attached item it does not", -8, 1, 1, -8},
      {"no part", 0, 1, 0, 0},
      {"a field of a row without its entry", 1, 5, 0, 1},
  };
  for (const Case& c : cases) {
    OBJECTSTR* o = Plain(c.design, 0);
    o->fieldNumber = c.part;
    EXPECT_EQ(mfObjectPartShown(set_, o), c.shown) << c.what;
    EXPECT_EQ(o->fieldNumber, c.partAfter) << c.what;
  }
  // A group is shown when any member is.
  auto* group = static_cast<GROUPSTR*>(objAllocate(&doc_, OBJ_GROUP));
  objects_.push_back(group);
  group->layout = 0, group->block = 0, group->design = 1;
  OBJECTSTR* hidden = objAllocate(&doc_, OBJ_RECTANGLE);
  OBJECTSTR* shown = objAllocate(&doc_, OBJ_RECTANGLE);
  for (OBJECTSTR* m : {hidden, shown}) m->layout = 0, m->block = 0, m->design = 1, m->flags = OF_GROUP_MEMBER;
  hidden->fieldNumber = 2, shown->fieldNumber = 1;
  group->firstMember = hidden;
  hidden->next = shown;
  group->memberCount = 2;
  EXPECT_EQ(mfObjectPartShown(set_, group), 1);
  shown->fieldNumber = -7;
  EXPECT_EQ(mfObjectPartShown(set_, group), 0);
}

TEST_F(DesignParts, AttachedItemsFollowTheSourceAndNoteTheChange) {
  struct Case {
    std::vector<int32_t> target, source;
    uint32_t flags;
  } cases[] = {
      {{}, {}, 0},
      {{-3}, {-3}, 0},
      {{-3, -4}, {-3}, MFBLK_SHOWN},
      {{-3}, {-3, -4}, MFBLK_HIDDEN},
      {{-3}, {-4}, MFBLK_SHOWN | MFBLK_HIDDEN},
      {{-3}, {}, MFBLK_SHOWN},
  };
  for (const Case& c : cases) {
    LABELDESIGNSTR row{};
    mfInitDesignRow(&row);
    ASSERT_EQ(mfSyncAttachedItems(&doc_, &row, c.target.data(), static_cast<int32_t>(c.target.size()), nullptr), 0);
    BLOCKSTR block{};
    ASSERT_EQ(mfSyncAttachedItems(&doc_, &row, c.source.data(), static_cast<int32_t>(c.source.size()), &block), 0);
    EXPECT_EQ(block.flags, c.flags) << c.target.size() << " -> " << c.source.size();
    EXPECT_EQ(std::vector<int32_t>(row.attached, row.attached + row.attachedCount), c.source);
    mfFreeDesignRow(&doc_, &row);
  }
}

TEST_F(DesignParts, AMovedObjectKeepsItsBindingOnlyInItsOwnDesign) {
  mfFindFieldEntry(nullptr, &a_.design.fields[0], Row(1), nullptr)->flags &= ~MFFIELD_SHOWN;
  constexpr uint32_t kBoth = OBJMARK_GENERATED | OBJMARK_BOUND;
  struct Case {
    const char* what;
    int32_t from, to;
    bool shared, edited;
    const char* answer;  // the replace question's answer, when asked
    uint32_t marks;  // the object's marks before the move
    int32_t discard, part, bound;
  } cases[] = {
      {"to another design: a plain object", 0, 1, false, false, nullptr, kBoth, 0, 0, 0},
      {"within its design, the part hidden there", 1, 1, false, false, nullptr, kBoth, 0, 1, 1},
      {"within a shared design, designs replaced", 1, 1, true, true, "dialog 1051: ok", kBoth, 0, 1, 1},
      {"within a shared design, designs kept", 1, 1, true, true, "dialog 1051: cancel", kBoth, 1, 1, 1},
      // Moved once already: no longer generated, still standing for its part.
      {"bound, not generated, within its design", 1, 1, false, false, nullptr, OBJMARK_BOUND, 0, 1, 1},
      // Generated with a part number but not standing for it.
      {"generated, not bound, within its design", 1, 1, false, false, nullptr, OBJMARK_GENERATED, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Block()->varyAll = c.shared ? 1 : 0;
    Row(1)->flags = c.edited ? MFROW_EDITED : 0;
    if (c.answer) {
      ASSERT_TRUE(gxScriptAdd(c.answer));
    }
    OBJECTSTR* o = Plain(c.from, 0);
    o->fieldNumber = 1;
    o->designFlags |= c.marks;
    o->flags |= OF_SECOND_LAYER;
    view_.design = c.to;
    EXPECT_EQ(mfRebindObject(&doc_, &view_, o), c.discard) << c.what;
    EXPECT_EQ(o->design, c.to) << c.what;
    EXPECT_EQ(o->flags & OF_SECOND_LAYER, 0u) << c.what;
    EXPECT_EQ(o->designFlags & OBJMARK_GENERATED, 0u) << c.what << ": a moved object is no longer generated";
    EXPECT_EQ(o->fieldNumber, c.part) << c.what;
    EXPECT_EQ((o->designFlags & OBJMARK_BOUND) != 0, c.bound != 0) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
  }
  Block()->varyAll = 0;
}

// Generation marks every object it made as generated, and those that
// name a part as standing for it: two marks, each on its own bit.
TEST_F(DesignParts, GenerationMarksWhatItMadeAndWhatStandsForAPart) {
  int32_t parts = 0, seen = 0;
  const int32_t page = stkDesignPageIndex(set_, 0, 1, 5, 0);
  for (OBJECTSTR* o = doc_.pages[page].firstObject; o; o = o->next) {
    if (o->block != 0 || o->design != 1) continue;
    ++seen;
    EXPECT_NE(o->designFlags & OBJMARK_GENERATED, 0u);
    EXPECT_EQ((o->designFlags & OBJMARK_BOUND) != 0, o->fieldNumber != 0) << "part " << o->fieldNumber;
    if (o->fieldNumber != 0) ++parts;
  }
  ASSERT_GT(seen, 0);
  EXPECT_GT(parts, 0);
}

TEST_F(DesignParts, NewAndGroupedObjectsMarkTheirDesign) {
  view_.design = 1;
  Row(1)->flags = 0;
  OBJECTSTR* plain = Plain(0, 0);
  ASSERT_EQ(mfBindNewObject(&doc_, &view_, plain), 1);
  EXPECT_EQ(plain->design, 1);
  EXPECT_EQ(Row(1)->flags & MFROW_EDITED, 0u) << "a plain object edits nothing";
  OBJECTSTR* field = Plain(0, 0);
  field->fieldNumber = 1;
  ASSERT_EQ(mfBindNewObject(&doc_, &view_, field), 1);
  EXPECT_NE(Row(1)->flags & MFROW_EDITED, 0u);
  // Grouping marks the design of an object that stands for its part; a
  // generated object that stands for none edits nothing.
  Row(0)->flags = 0;
  OBJECTSTR* decoration = Plain(0, 0);
  decoration->designFlags |= OBJMARK_GENERATED;
  EXPECT_EQ(mf::MarkRowEdited(&doc_, &view_, decoration), 1);
  EXPECT_EQ(Row(0)->flags & MFROW_EDITED, 0u);
  OBJECTSTR* bound = Plain(0, 0);
  bound->designFlags |= OBJMARK_BOUND;
  EXPECT_EQ(mf::MarkRowEdited(&doc_, &view_, bound), 1);
  EXPECT_NE(Row(0)->flags & MFROW_EDITED, 0u);
  doc_.documentKind = DOCKIND_DEFAULT;
  EXPECT_EQ(mfBindNewObject(&doc_, &view_, plain), 0);
  EXPECT_EQ(mf::MarkRowEdited(&doc_, &view_, bound), 0);
  doc_.documentKind = DOCKIND_LABEL;
}

}  // namespace
