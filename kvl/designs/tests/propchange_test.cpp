// Property changes of designs: the rules that pick a row's layout and font,
// each command on one design, the label-template change over every block,
// the background re-check, layout and font changes on linked blocks,
// changed designs kept as variations, reset to default, and commands that
// cannot apply leaving the document as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "designs/propchange.h"
#include "designs/tests/designtest.h"
#include "designs/tests/fielddesign.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/tests/sampledoc.h"
#include "store/tests/sampleobjects.h"
#include "text/framefit.h"

namespace {

using designtest::Design;

std::string U8(const char16_t* s) { return s ? kvos::ToUtf8(std::u16string(s)) : std::string("(none)"); }

std::vector<int32_t> Set(const MFSELECTIONSTR& s) { return {s.layout, s.accent, s.font, s.size, s.colour}; }


// ---------------------------------------------------------------------------
// The rules on one row.

TEST(PropertyRules, TheCompatibleLayoutComesFromHistoryThenNameThenTheAllowedList) {
  Design d({u"Wide", u"Tall", u"Square"});
  struct Case {
    const char* what;
    std::vector<int32_t> history, allowed;
    const char16_t* name;
    int32_t expected;
  };
  const Case cases[] = {
      {"no restriction: layout 0", {2}, {}, u"Tall", 0},
      {"the first history entry allowed", {0, 2, 1}, {1, 2}, u"Wide", 2},
      {"history not allowed: the allowed layout of the row's name", {0}, {1, 2}, u"square", 2},
      {"no name: the first allowed layout", {0}, {1, 2}, nullptr, 1},
      {"a name no allowed layout has: the first allowed layout", {}, {1, 2}, u"Wide", 1},
  };
  for (const Case& c : cases) {
    LABELDESIGNSTR row{};
    std::vector<int32_t> history = c.history, allowed = c.allowed;
    row.history = history.empty() ? nullptr : history.data();
    row.historyCount = static_cast<int32_t>(history.size());
    row.allowed = allowed.empty() ? nullptr : allowed.data();
    row.allowedCount = static_cast<int32_t>(allowed.size());
    row.layoutName = const_cast<char16_t*>(c.name);
    EXPECT_EQ(mfCompatibleLayout(&row, &d.design), c.expected) << c.what;
  }
}

TEST(PropertyRules, FontsAreFoundByNameWithoutRegardToCase) {
  Design d({u"Wide", u"Tall", u"Square"});
  struct Case {
    int32_t layout;
    const char16_t* name;
    int32_t expected;
  };
  const Case cases[] = {{1, u"serif", 1}, {1, u"MONO", 2}, {0, u"Mono", 0}, {1, nullptr, 0}, {1, u"", 0},
                        {7, u"Mono", 0} /* layout clamped to Square */};
  for (const Case& c : cases)
    EXPECT_EQ(mfFontByName(&d.design, c.layout, c.name), c.expected) << c.layout << " " << U8(c.name);
  // The unnamed default entry has an empty name and is never matched.
  d.design.layouts[1].fonts[0].flags |= MFFONT_DEFAULT;
  EXPECT_EQ(U8(mfFontEntryName(&d.design.layouts[1].fonts[0])), "");
  EXPECT_EQ(mfFontByName(&d.design, 1, u"Sans"), 0);
  EXPECT_EQ(mfDesignFontEntry(&d.design, nullptr, 0), nullptr);
  MFDESIGNSTR none{};
  const MFSELECTIONSTR first{};
  EXPECT_EQ(mfDesignLayoutAt(&none, &first), nullptr) << "a design without layouts";
  EXPECT_EQ(mfDesignFontAt(&none, &first), nullptr);
  const MFSELECTIONSTR far{9, 9, 9, 9, 9};
  EXPECT_EQ(mfDesignLayoutAt(&d.design, &far), &d.design.layouts[2]) << "clamped";
  EXPECT_EQ(mfDesignFontAt(&d.design, &far), &d.design.layouts[2].fonts[0]) << "clamped";
}

TEST(PropertyRules, NotingALayoutNamesTheRowOrGrowsItsHistoryOnce) {
  Design d({u"Wide", u"Tall", u"wide"});
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  LABELDESIGNSTR row{};
  mfInitDesignRow(&row);
  EXPECT_EQ(mfNoteLayout(&doc, &row, &d.design, 0), 1);
  EXPECT_EQ(U8(row.layoutName), "Wide") << "a row without a name takes the layout's";
  EXPECT_EQ(row.historyCount, 0);
  for (int32_t layout : {2, 1, 2, 0}) mfNoteLayout(&doc, &row, &d.design, layout);
  ASSERT_EQ(row.historyCount, 2) << "Tall's name differs; 2 is noted once";
  EXPECT_EQ(row.history[0], 2);
  EXPECT_EQ(row.history[1], 0);
  EXPECT_EQ(mfNoteLayout(&doc, &row, &d.design, 9), 0) << "no such layout";
  mfFreeDesignRow(&doc, &row);
  for (auto& p : doc.pools) vpFreePool(p);
}

// ---------------------------------------------------------------------------
// Changes on a jewel-case sheet: two blocks (front insert, tray card) of
// two designs each, every block generated from its adaptive design.

class PropertyChange : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    ASSERT_EQ(stkBlockCount(set_, 0), 2);
    set_->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
    for (int32_t b = 0; b < 2; ++b) {
      BLOCKSTR* block = mfBlock(set_, 0, b);
      block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 2 * sizeof(LABELDESIGNSTR)));
      block->designCount = 2;
      for (int32_t k = 0; k < 2; ++k) mfInitDesignRow(&block->rows[k]);
      const int32_t last = stkDesignPageIndex(set_, b, 1, 6, 0);
      if (last >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1); }
      set_->designs[0][b] = &a_.design;
    }
    view_.document = &doc_;
    view_.layout = 0;
    view_.block = 0;
    view_.design = 0;
    view_.side = 0;
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, b, k), 1);
    doc_.modified = 0;
  }
  void TearDown() override {
    mfClearDesignUndo(&doc_);  // a reset leaves its undo step behind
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

  // A fresh document for the next case of a table.
  void Reset() {
    TearDown();
    doc_ = DOCUMENTSTR{};
    view_ = VIEWSTR{};
    SetUp();
  }
  LABELDESIGNSTR* Row(int32_t block, int32_t design) { return &mfBlock(set_, 0, block)->rows[design]; }
  int32_t Page(int32_t block, int32_t design) { return stkDesignPageIndex(set_, block, design, 5, 0); }
  // The generated frame bound to a field on a design's front page.
  OBJECTSTR* Frame(int32_t block, int32_t design, int32_t field = 1) {
    for (OBJECTSTR* o = doc_.pages[Page(block, design)].firstObject; o; o = o->next)
      if ((o->designFlags & 1) && o->type == OBJ_TEXTFRAME && o->fieldNumber == field && o->block == block &&
          o->design == design)
        return o;
    return nullptr;
  }
  int32_t Apply(int32_t command, int32_t value, int32_t block = 0, int32_t design = 0) {
    return mfApplyPropertyChange(set_, &doc_, &view_, nullptr, command, value, 0, design, block, 0);
  }
  void Allow(int32_t block, int32_t design, std::vector<int32_t> layouts) {
    LABELDESIGNSTR* row = Row(block, design);
    vmFree(row->allowed);
    row->allowed = static_cast<int32_t*>(vmAlloc(static_cast<uint32_t>(sizeof(int32_t) * (layouts.size() + 1)), 0));
    for (size_t i = 0; i < layouts.size(); ++i) row->allowed[i] = layouts[i];
    row->allowedCount = row->allowedCapacity = static_cast<int32_t>(layouts.size());
  }
  // Every design's chosen set and where its objects stand.
  std::vector<std::vector<int32_t>> Snapshot() {
    std::vector<std::vector<int32_t>> v;
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) {
        v.push_back(Set(Row(b, k)->chosen));
        for (OBJECTSTR* o = doc_.pages[Page(b, k)].firstObject; o; o = o->next) v.push_back({o->x, o->y, o->type});
      }
    return v;
  }

  Design a_{{u"Wide", u"Tall", u"Square"}};
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
};

TEST_F(PropertyChange, EachCommandChangesTheCurrentDesignOnly) {
  struct Case {
    const char* what;
    int32_t command, value;
    std::vector<int32_t> chosen;  // layout, accent, font, size, colour after the change
    const char* layoutName;
    const char* fontName;
  };
  // Each case starts from a design generated with Wide, Plain, Serif, 10 pt
  // and the design's own colours.
  const Case cases[] = {
      {"layout: Serif is the second font of Tall", MFCMD_LAYOUT, 1, {1, 0, 1, 0, 0}, "Tall", "Serif"},
      {"layout without the font: the first font", MFCMD_LAYOUT, 2, {2, 0, 0, 0, 0}, "Square", "Serif"},
      {"accent", MFCMD_ACCENT, 1, {0, 1, 0, 0, 0}, "Wide", "(none)"},
      {"font", MFCMD_FONT, 1, {0, 0, 1, 0, 0}, "Wide", "Sans"},
      {"point size", MFCMD_SIZE, 1, {0, 0, 0, 1, 0}, "Wide", "(none)"},
      {"colour", MFCMD_COLOUR, 2, {0, 0, 0, 0, 2}, "Wide", "(none)"},
  };
  for (const Case& c : cases) {
    Reset();
    const int32_t otherX = Frame(0, 1)->x, trayX = Frame(1, 0)->x;
    EXPECT_EQ(Apply(c.command, c.value), MFPROP_DONE) << c.what;
    EXPECT_EQ(Set(Row(0, 0)->chosen), c.chosen) << c.what;
    EXPECT_EQ(Set(Row(0, 0)->generated), c.chosen) << c.what;
    EXPECT_EQ(U8(Row(0, 0)->layoutName), c.layoutName) << c.what;
    EXPECT_EQ(U8(Row(0, 0)->entryNames[2]), c.fontName) << c.what;
    // The frame stands where its layout and accent put it (fitted from
    // the 3-inch template onto the insert).
    OBJECTSTR* fresh = Frame(0, 0);
    ASSERT_NE(fresh, nullptr) << c.what;
    RECT label{};
    stkLabelRect(set_, 0, 0, 4, 0, &label, nullptr, 0);
    const int32_t shift = c.chosen[0] * 100 + c.chosen[1] * 10;
    EXPECT_EQ(fresh->x, label.left + mfFitCoordinate(OBJ_TEXTFRAME, 300 + shift, label.right - label.left, 3600))
        << c.what;
    EXPECT_EQ(Frame(0, 1)->x, otherX) << c.what << ": the other design stays";
    EXPECT_EQ(Frame(1, 0)->x, trayX) << c.what << ": the other block stays";
    EXPECT_EQ(Set(Row(1, 0)->chosen), (std::vector<int32_t>{0, 0, 0, 0, 0})) << c.what;
    EXPECT_EQ(doc_.modified, 1) << c.what;
    ASSERT_NE(view_.currentObject, nullptr) << c.what << ": an object of the design is selected";
    EXPECT_EQ(view_.currentObject->block, 0) << c.what;
    EXPECT_EQ(view_.currentObject->design, 0) << c.what;
    EXPECT_TRUE(view_.currentObject->state & OS_SELECTED) << c.what;
    EXPECT_EQ(view_.optionFlags & MFVIEW_PROPERTY_CHANGE, 0) << c.what;
    EXPECT_EQ(mfBlock(set_, 0, 0)->flags & 0x3DFE, 0u) << c.what << ": the block's change flags are cleared";
  }
  Reset();
  ASSERT_EQ(Apply(MFCMD_LAYOUT, 1), MFPROP_DONE);
  EXPECT_EQ(U8(mfLastLayoutName()), "Tall");
  ASSERT_EQ(Apply(MFCMD_FONT, 2), MFPROP_DONE);
  EXPECT_EQ(U8(mfLastFontName()), "Mono");
}

// After a change the view lands on the design's first text, as a move to
// the design lands: a shape the user put before the generated frames on
// the design's page is passed over for the frame first in the design's
// order.
TEST_F(PropertyChange, TheChangedDesignsFirstTextIsSelectedNotAShapeBeforeIt) {
  OBJECTSTR* shape = objAllocate(&doc_, OBJ_RECTANGLE);
  ASSERT_NE(shape, nullptr);
  shape->x = shape->y = 100;
  shape->width = shape->height = 200;
  shape->layout = 0, shape->block = 0, shape->design = 0;
  ASSERT_EQ(objLinkToPage(&doc_, shape, nullptr, Page(0, 0), 0), 1);
  ASSERT_EQ(doc_.pages[Page(0, 0)].firstObject, shape);
  ASSERT_EQ(mfObjectEditable(&view_, &doc_, shape), 1) << "the shape could be the one selected";
  ASSERT_EQ(Apply(MFCMD_ACCENT, 1), MFPROP_DONE);
  ASSERT_EQ(doc_.pages[Page(0, 0)].firstObject, shape) << "the regeneration keeps the user's shape first";
  // The frame with the lowest order value among the design's frames.
  OBJECTSTR* expected = nullptr;
  for (OBJECTSTR* o = doc_.pages[Page(0, 0)].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->block == 0 && o->design == 0 &&
        (!expected || static_cast<TEXTFRAMESTR*>(o)->attrWords[FRAMEW_NAV] <=
                          static_cast<TEXTFRAMESTR*>(expected)->attrWords[FRAMEW_NAV]))
      expected = o;
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(view_.currentObject, expected);
  EXPECT_EQ(view_.selectedCount, 1);
  EXPECT_FALSE(shape->state & OS_SELECTED);
  EXPECT_TRUE(expected->state & OS_SELECTED);
}

TEST_F(PropertyChange, ACommandThatCannotApplyLeavesTheDocumentAsItWas) {
  struct Case {
    const char* what;
    int32_t command, value, block, design;
  };
  const Case cases[] = {
      {"the layout the design has", MFCMD_LAYOUT, 0, 0, 0},
      {"the accent it has", MFCMD_ACCENT, 0, 0, 0},
      {"the font it has", MFCMD_FONT, 0, 0, 0},
      {"the colour it has (its own)", MFCMD_COLOUR, 0, 0, 0},
      {"a property id below the commands", 12000, 1, 0, 0},
      {"a property id past the commands", 12008, 1, 0, 0},
      {"a layout past the list", MFCMD_LAYOUT, 3, 0, 0},
      {"a negative accent", MFCMD_ACCENT, -1, 0, 0},
      {"a font past the layout's fonts", MFCMD_FONT, 2, 0, 0},
      {"a point size past the font's", MFCMD_SIZE, 2, 0, 0},
      {"a colour past the layout's", MFCMD_COLOUR, 3, 0, 0},
      {"a row past the block", MFCMD_ACCENT, 1, 0, 2},
      {"a negative row", MFCMD_ACCENT, 1, 0, -1},
      {"a block past the layout", MFCMD_ACCENT, 1, 2, 0},
  };
  const auto before = Snapshot();
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(c.command, c.value, c.block, c.design), MFPROP_NOTHING) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
    EXPECT_EQ(doc_.modified, 0) << c.what;
  }
  EXPECT_EQ(mfApplyPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_ACCENT, 1, 1, 0, 0, 0), MFPROP_NOTHING)
      << "a layout past the set";
  EXPECT_EQ(mfApplyPropertyChange(nullptr, &doc_, &view_, nullptr, MFCMD_ACCENT, 1, 0, 0, 0, 0), MFPROP_NOTHING);
  // A design with no template document, and a block with no design.
  DOCUMENTSTR* templ = a_.design.templateDoc;
  a_.design.templateDoc = nullptr;
  EXPECT_EQ(Apply(MFCMD_ACCENT, 1), MFPROP_NOTHING);
  a_.design.templateDoc = templ;
  set_->designs[0][0] = nullptr;
  EXPECT_EQ(Apply(MFCMD_ACCENT, 1), MFPROP_NOTHING);
  set_->designs[0][0] = &a_.design;
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(doc_.modified, 0);
  EXPECT_EQ(mfDispatchPropertyChange(set_, &doc_, nullptr, nullptr, MFCMD_ACCENT, 1), MFPROP_NOTHING);
}

TEST_F(PropertyChange, TheBackgroundRecheckKeepsAnAllowedLayoutOrMovesToTheBestOne) {
  struct Case {
    const char* what;
    int32_t start;
    std::vector<int32_t> allowed;
    int32_t result, layout;
  };
  const Case cases[] = {
      {"the layout is still allowed", 2, {0, 2}, MFPROP_STILL_BEST, 2},
      {"the first allowed layout", 0, {1, 2}, MFPROP_DONE, 1},
      {"no restriction: layout 0", 1, {}, MFPROP_DONE, 0},
  };
  for (const Case& c : cases) {
    Reset();
    if (c.start) {
      ASSERT_EQ(Apply(MFCMD_LAYOUT, c.start), MFPROP_DONE);
    }
    Allow(0, 0, c.allowed);
    const auto before = Snapshot();
    EXPECT_EQ(Apply(MFCMD_BACKGROUND, 0), c.result) << c.what;
    EXPECT_EQ(Row(0, 0)->chosen.layout, c.layout) << c.what;
    EXPECT_EQ(Row(0, 0)->generated.layout, c.layout) << c.what;
    if (c.result == MFPROP_STILL_BEST) {
      EXPECT_EQ(Snapshot(), before) << c.what << ": nothing regenerated";
    }
  }
}

TEST_F(PropertyChange, ALabelTemplateChangeStopsAtTheFirstBlockWithADesignEditedByHand) {
  struct Case {
    const char* what;
    int32_t editedBlock;  // -1 none
    std::vector<int32_t> layouts;  // rows (0,0), (0,1), (1,0), (1,1) after the change
  };
  const Case cases[] = {
      {"nothing edited: every row takes its compatible layout", -1, {2, 2, 2, 2}},
      {"the tray card edited: the insert changes, the tray card keeps", 1, {2, 2, 0, 0}},
      {"the insert edited: both keep", 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Reset();
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) Allow(b, k, {1, 2});
    // Rows named after Square find it by name.
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) {
        // The user's name is Square's (as after choosing it on another label).
        vmFree(Row(b, k)->entryNames[0]);
        Row(b, k)->entryNames[0] = Row(b, k)->layoutName = mfDupText(&doc_, u"SQUARE");
      }
    if (c.editedBlock >= 0) {
      // The user gave the title a paragraph format of its own.
      auto* frame = static_cast<TEXTFRAMESTR*>(Frame(c.editedBlock, 1));
      ASSERT_NE(frame, nullptr);
      frame->store->first->paraFormat = static_cast<uint16_t>(frame->store->first->paraFormat + 1);
    }
    EXPECT_EQ(Apply(MFCMD_TEMPLATE, 7), MFPROP_DONE) << c.what;
    std::vector<int32_t> layouts;
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) layouts.push_back(Row(b, k)->chosen.layout);
    EXPECT_EQ(layouts, c.layouts) << c.what;
    EXPECT_EQ(Row(0, 0)->generated.layout, c.layouts[0]) << c.what;
  }
  Reset();
  // Every row keeps its layout: nothing is regenerated.
  const auto before = Snapshot();
  EXPECT_EQ(Apply(MFCMD_TEMPLATE, 7), MFPROP_DONE);
  EXPECT_EQ(Snapshot(), before);
  // The number chosen is the layout's all the same.
  EXPECT_EQ(set_->layouts[0].labelTemplate, 7);
  EXPECT_EQ(Apply(MFCMD_TEMPLATE, 2), MFPROP_DONE);
  EXPECT_EQ(set_->layouts[0].labelTemplate, 2);
}

TEST_F(PropertyChange, ChangedDesignsAreKeptUnlessTheUserAgreesToReplaceThem) {
  // Not asked (the property pass): a design the user changed is kept.
  Row(0, 0)->restored = 1;
  EXPECT_EQ(mfMarkRowsForRegen(set_, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(Row(0, 0)->flags & MFROW_EDITED);
  // Asked: yes replaces it, no keeps it and clears the block's choices.
  struct Case {
    const char* answer;
    int32_t record;
    uint32_t flagsLeft;
  };
  for (const Case& c : {Case{"ok", 0, MFBLK_TAKE_LAYOUT}, Case{"cancel", 1, 0}}) {
    mfBlock(set_, 0, 1)->flags |= MFBLK_TAKE_LAYOUT;
    Row(1, 0)->flags |= MFROW_EDITED;
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 1051: ") + c.answer).c_str()));
    EXPECT_EQ(mfMarkRowsForRegen(set_, 0, -1, -1, 0, 1), c.record) << c.answer;
    EXPECT_EQ(mfBlock(set_, 0, 1)->flags & MFBLK_CHOICES, c.flagsLeft) << c.answer;
  }
  // Hidden parts count as a change only when asked to count them.
  Reset();
  int32_t hidden[] = {-2};
  Row(0, 0)->attached = hidden;
  Row(0, 0)->attachedCount = 1;
  EXPECT_EQ(mfMarkRowsForRegen(set_, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(mfMarkRowsForRegen(set_, 0, 0, 0, 1, 0), 1);
  Row(0, 0)->attached = nullptr;
  Row(0, 0)->attachedCount = 0;
  // An edited fixed text of the design is always kept: after generation
  // took the field's sample (which clears its mark), and in a design read
  // with the mark kept.
  auto* motto = static_cast<TEXTFRAMESTR*>(Frame(0, 0, 2));
  ASSERT_NE(motto, nullptr);
  EXPECT_FALSE(a_.design.fields[1].flags & MFDF_FIXED) << "generation took the sample";
  EXPECT_EQ(mfMarkRowsForRegen(set_, 0, 0, 0, 0, 0), 0) << "not edited yet";
  motto->store->flags |= TS_CHANGED;
  EXPECT_EQ(mfMarkRowsForRegen(set_, 0, 0, 0, 0, 0), 1) << "edited after its sample was taken";
  a_.design.fields[1].flags |= MFDF_FIXED;
  EXPECT_EQ(mfMarkRowsForRegen(set_, 0, 0, 0, 0, 0), 1) << "edited, the mark kept";
  EXPECT_FALSE(Row(0, 0)->flags & MFROW_EDITED) << "a fixed text does not mark its row";
  // Rows being inserted are not looked at.
  mfBlock(set_, 0, 0)->flags |= BLKF_INSERTING;
  EXPECT_EQ(mfMarkRowsForRegen(set_, 0, 0, 0, 0, 0), 0);
  mfBlock(set_, 0, 0)->flags &= ~BLKF_INSERTING;
  a_.design.fields[1].flags &= ~MFDF_FIXED;
}

TEST_F(PropertyChange, AChangeOnAVaryAllBlockReachesEveryDesignWithTheSameParts) {
  mfBlock(set_, 0, 0)->varyAll = 1;
  int32_t hidden[] = {-3};
  // The current design hides part -3 and its first field; the other shows all.
  Row(0, 0)->attached = static_cast<int32_t*>(vmAlloc(sizeof(hidden), 0));
  Row(0, 0)->attached[0] = hidden[0];
  Row(0, 0)->attachedCount = 1;
  ASSERT_GT(Row(0, 0)->fieldCount, 0);
  Row(0, 0)->fields[0].flags &= ~MFFIELD_SHOWN;
  ASSERT_EQ(Apply(MFCMD_ACCENT, 1), MFPROP_DONE);
  for (int32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(Set(Row(0, k)->chosen), (std::vector<int32_t>{0, 1, 0, 0, 0})) << k;
    EXPECT_FALSE(Row(0, k)->fields[0].flags & MFFIELD_SHOWN) << k;
  }
  EXPECT_EQ(Set(Row(1, 0)->chosen), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

// Vary All switched on: every design of the view's block takes the current
// design's parts and is generated again; the other block is left alone. A
// block whose switch is off, or one without an adaptive design, changes
// nothing.
TEST_F(PropertyChange, VaryAllMakesEveryDesignOfTheBlockFollowTheCurrentOne) {
  ASSERT_GT(Row(0, 0)->fieldCount, 0);
  Row(0, 0)->fields[0].flags &= ~MFFIELD_SHOWN;
  EXPECT_EQ(mfDispatchPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_VARY_ALL, 0), MFPROP_NOTHING)
      << "the switch is off";
  EXPECT_TRUE(Row(0, 1)->fields[0].flags & MFFIELD_SHOWN);
  EXPECT_EQ(doc_.modified, 0);

  mfBlock(set_, 0, 0)->varyAll = 1;
  ASSERT_EQ(mfDispatchPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_VARY_ALL, 0), MFPROP_DONE);
  EXPECT_FALSE(Row(0, 1)->fields[0].flags & MFFIELD_SHOWN) << "the second design follows the first";
  EXPECT_TRUE(Row(1, 0)->fields[0].flags & MFFIELD_SHOWN) << "the other block is its own";
  EXPECT_TRUE(Row(1, 1)->fields[0].flags & MFFIELD_SHOWN);
  EXPECT_NE(doc_.modified, 0);

  set_->designs[0][0] = nullptr;
  EXPECT_EQ(mfDispatchPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_VARY_ALL, 0), MFPROP_NOTHING)
      << "no adaptive design";
  set_->designs[0][0] = &a_.design;
}

TEST_F(PropertyChange, LinkedBlocksTakeALayoutOrFontOfTheSameName) {
  // The tray card's design has its own layouts: Tall is "Portrait" there,
  // unless its alternative name says so.
  Design b({u"Landscape", u"Portrait", u"Square"});
  set_->designs[0][1] = &b.design;
  for (int32_t k = 0; k < 2; ++k) ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, 1, k), 1);
  set_->linked = 1;
  struct Case {
    const char* what;
    const char16_t* alternative;
    int32_t layout;   // chosen on the insert
    int32_t tray;     // the tray card's layout after
  };
  const Case cases[] = {
      {"a name both have", nullptr, 2, 2},
      {"a name the tray card lacks", nullptr, 1, 0},
      {"its alternative name", u"Portrait", 1, 1},
      {"an alternative name it does not allow", u"Portrait", 1, 0},
  };
  for (const Case& c : cases) {
    for (int32_t blk = 0; blk < 2; ++blk) Row(blk, 0)->chosen.layout = 0, Row(blk, 0)->chosen.font = 0;
    b.design.shortName = const_cast<char16_t*>(c.alternative);
    if (std::string(c.what).find("not allow") != std::string::npos) Allow(1, 0, {0, 2});
    EXPECT_EQ(mfDispatchPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_LAYOUT, c.layout), MFPROP_DONE) << c.what;
    EXPECT_EQ(Row(0, 0)->chosen.layout, c.layout) << c.what;
    EXPECT_EQ(Row(1, 0)->chosen.layout, c.tray) << c.what;
    EXPECT_EQ(view_.block, 0) << c.what;
  }
  b.design.shortName = nullptr;
  // A font reaches the tray card by name in the layout its row has: Mono is
  // the third font of Portrait.
  Allow(1, 0, {});
  Row(1, 0)->chosen.layout = 1;
  ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, 1, 0), 1);
  ASSERT_EQ(Row(0, 0)->chosen.layout, 1) << "the insert is on Tall";
  EXPECT_EQ(mfDispatchPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_FONT, 2), MFPROP_DONE);
  EXPECT_EQ(Row(0, 0)->chosen.font, 2);
  EXPECT_EQ(Row(1, 0)->chosen.font, 2);
  EXPECT_EQ(U8(Row(1, 0)->entryNames[2]), "Mono");
  // Unlinked, only the view's block changes.
  set_->linked = 0;
  EXPECT_EQ(mfDispatchPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_FONT, 0), MFPROP_DONE);
  EXPECT_EQ(Row(0, 0)->chosen.font, 0);
  EXPECT_EQ(Row(1, 0)->chosen.font, 2);
  // No current design: nothing is done.
  set_->linked = 1;
  view_.design = 5;
  EXPECT_EQ(mfDispatchPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_LAYOUT, 1), MFPROP_NOTHING);
  EXPECT_EQ(mfDispatchPropertyChange(set_, &doc_, &view_, nullptr, MFCMD_FONT, 1), MFPROP_NOTHING);
  view_.design = 0;
  set_->designs[0][1] = nullptr;
}

TEST_F(PropertyChange, ResetDropsWhatWasKeptForTheCurrentLayoutOnly) {
  LABELDESIGNSTR* row = Row(0, 0);
  // Overrides and variations of Wide (current) and of Tall.
  // The user's fill of the title frame.
  auto userFill = [&](const char16_t* layout) {
    MFOVERRIDELISTSTR* list = mfFindOverrideList(nullptr, &row->sides[0].overrides, layout, u"Serif", 0);
    MFOVERRIDESTR* o = list ? mfFindOverride(nullptr, list, 1, OBJ_TEXTFRAME, 0) : nullptr;
    return o ? o->changedFillLine : 0u;
  };
  for (const char16_t* layout : {u"Wide", u"Tall"}) {
    MFOVERRIDELISTSTR* list = mfFindOverrideList(&doc_, &row->sides[0].overrides, layout, u"Serif", 1);
    ASSERT_NE(list, nullptr);
    MFOVERRIDESTR* o = mfFindOverride(&doc_, list, 1, OBJ_TEXTFRAME, 1);
    ASSERT_NE(o, nullptr);
    o->changedFillLine = 0x4;
  }
  row->variations = static_cast<MFVARIATIONSTR*>(vmAlloc(2 * sizeof(MFVARIATIONSTR), 1));
  row->variationCount = 2;
  row->variations[0].key[0] = 1;  // Tall
  row->variations[1].key[0] = 0;  // Wide
  int32_t* hidden = static_cast<int32_t*>(vmAlloc(sizeof(int32_t), 0));
  hidden[0] = -2;
  row->attached = hidden;
  row->attachedCount = 1;
  row->fields[0].flags &= ~MFFIELD_SHOWN;
  OBJECTSTR* frame = Frame(0, 0);
  frame->x += 500;
  const int32_t moved = frame->x;

  // Declined: nothing changes.
  ASSERT_TRUE(gxScriptAdd("dialog 1125: cancel"));
  EXPECT_EQ(mfResetDesignToDefault(nullptr, set_, &doc_, &view_), 0);
  EXPECT_EQ(row->variationCount, 2);
  EXPECT_EQ(Frame(0, 0)->x, moved);

  ASSERT_TRUE(gxScriptAdd("dialog 1125: ok"));
  EXPECT_EQ(mfResetDesignToDefault(nullptr, set_, &doc_, &view_), 1);
  ASSERT_EQ(row->variationCount, 1);
  EXPECT_EQ(row->variations[0].key[0], 1) << "Tall's variation survives";
  EXPECT_EQ(userFill(u"Wide"), 0u) << "the current layout's overrides go";
  EXPECT_EQ(userFill(u"Tall"), 0x4u) << "another layout's overrides survive";
  EXPECT_EQ(row->attachedCount, 0);
  EXPECT_TRUE(row->fields[0].flags & MFFIELD_SHOWN);
  EXPECT_NE(Frame(0, 0)->x, moved) << "the moved frame is generated where the design puts it";
  EXPECT_EQ(doc_.modified, 1);

  // No current design: nothing is asked or done.
  view_.design = 2;
  EXPECT_EQ(mfResetDesignToDefault(nullptr, set_, &doc_, &view_), 0);
  view_.design = 0;
}

}  // namespace

namespace {

// A design the user changed, kept as a variation by a change that does not
// ask, comes back when the user returns to its layout and accent.
TEST_F(PropertyChange, AChangedDesignIsKeptAsAVariationAndComesBack) {
  RECT label{};
  stkLabelRect(set_, 0, 0, 4, 0, &label, nullptr, 0);
  struct Case {
    const char* what;
    bool edited;
    int32_t variations;  // kept after the layout change
  };
  for (const Case& c : {Case{"not edited: nothing kept", false, 0}, Case{"edited: kept", true, 1}}) {
    Reset();
    auto* frame = static_cast<TEXTFRAMESTR*>(Frame(0, 0));
    ASSERT_NE(frame, nullptr);
    frame->x += 500;
    const int32_t moved = frame->x;
    // The user formatted the title.
    if (c.edited) frame->store->first->paraFormat = static_cast<uint16_t>(frame->store->first->paraFormat + 1);
    ASSERT_EQ(Apply(MFCMD_LAYOUT, 1), MFPROP_DONE) << c.what;
    LABELDESIGNSTR* row = Row(0, 0);
    ASSERT_EQ(row->variationCount, c.variations) << c.what;
    if (!c.edited) continue;
    const MFVARIATIONSTR& v = row->variations[0];
    EXPECT_EQ((std::vector<int32_t>{v.key[0], v.key[1], v.key[2], v.key[3], v.key[4]}),
              (std::vector<int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(v.labelWidth, label.right - label.left);
    ASSERT_NE(v.frontObjects, nullptr);
    EXPECT_EQ(v.frontObjects->x, moved - label.left) << "kept relative to the label";
    ASSERT_EQ(v.entryCount, 1);
    EXPECT_EQ(Set(v.entries[0].selection), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(v.entries[0].slotCount, row->fieldCount);
    EXPECT_EQ(row->restored, 0);
    EXPECT_NE(Frame(0, 0)->x, moved) << "Tall's frame stands where Tall puts it";

    // Back to Wide: the kept design.
    ASSERT_EQ(Apply(MFCMD_LAYOUT, 0), MFPROP_DONE);
    EXPECT_EQ(row->restored, 1);
    ASSERT_NE(Frame(0, 0), nullptr);
    EXPECT_EQ(Frame(0, 0)->x, moved);
  }
}

// A font change on a design kept as it is regenerates from the copies just
// kept: the objects stay where the user left them.
// A font, point size or colour change re-binds the design's objects where
// they stand: a move too small for the object links to keep (10 units)
// stays. A layout or accent change makes them anew from the design.
TEST_F(PropertyChange, OnlyALayoutOrAccentChangeMakesTheObjectsAnew) {
  struct Case {
    const char* what;
    int32_t command, value;
    bool keepsMove;
  };
  const Case cases[] = {
      {"font", MFCMD_FONT, 1, true},
      {"point size", MFCMD_SIZE, 1, true},
      {"colour", MFCMD_COLOUR, 2, true},
      {"accent", MFCMD_ACCENT, 1, false},
      {"layout", MFCMD_LAYOUT, 2, false},
  };
  for (const Case& c : cases) {
    Reset();
    mfClearLinkGroups(Row(0, 0));
    OBJECTSTR* frame = Frame(0, 0);
    ASSERT_NE(frame, nullptr) << c.what;
    frame->x += 10;
    const int32_t moved = frame->x;
    ASSERT_EQ(Apply(c.command, c.value), MFPROP_DONE) << c.what;
    ASSERT_NE(Frame(0, 0), nullptr) << c.what;
    if (c.keepsMove)
      EXPECT_EQ(Frame(0, 0)->x, moved) << c.what;
    else
      EXPECT_NE(Frame(0, 0)->x, moved) << c.what;
    EXPECT_EQ(mfBlock(set_, 0, 0)->flags & 0x3F, 0u) << c.what << ": the block's marks are cleared";
  }
}

TEST_F(PropertyChange, AFontChangeOnAKeptDesignLeavesItsObjectsInPlace) {
  auto* frame = static_cast<TEXTFRAMESTR*>(Frame(0, 0));
  frame->x += 700;
  frame->y += 300;
  const int32_t x = frame->x, y = frame->y;
  Row(0, 0)->restored = 1;  // treated as changed by the user
  // Without the object links the move is kept by the copies alone.
  mfClearLinkGroups(Row(0, 0));
  ASSERT_EQ(Apply(MFCMD_FONT, 1), MFPROP_DONE);
  ASSERT_EQ(Row(0, 0)->variationCount, 1);
  EXPECT_EQ(Row(0, 0)->variations[0].entryCount, 1);
  EXPECT_EQ(Set(Row(0, 0)->variations[0].entries[0].selection), (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(Frame(0, 0)->x, x);
  EXPECT_EQ(Frame(0, 0)->y, y);
  // Back to the first font: nothing new to keep; the design is made from
  // the variation of its layout and accent, so it stays in place again.
  ASSERT_EQ(Apply(MFCMD_FONT, 0), MFPROP_DONE);
  ASSERT_EQ(Row(0, 0)->variationCount, 1);
  EXPECT_EQ(Row(0, 0)->variations[0].entryCount, 1);
  EXPECT_EQ(Row(0, 0)->restored, 1);
  EXPECT_EQ(Frame(0, 0)->x, x);
  // Changed again (restored from a variation counts as changed): the
  // variation is reused and gains the entry of the set now generated.
  ASSERT_EQ(Apply(MFCMD_SIZE, 1), MFPROP_DONE);
  ASSERT_EQ(Row(0, 0)->variationCount, 1);
  EXPECT_EQ(Row(0, 0)->variations[0].entryCount, 1) << "font 0, size 0 is the set of the first entry";
  ASSERT_EQ(Apply(MFCMD_COLOUR, 1), MFPROP_DONE);
  EXPECT_EQ(Row(0, 0)->variations[0].entryCount, 2);
  EXPECT_EQ(Set(Row(0, 0)->variations[0].entries[1].selection), (std::vector<int32_t>{0, 0, 0, 1, 0}));
  EXPECT_EQ(Frame(0, 0)->x, x);
  // A reset drops it and generates the defaults.
  ASSERT_TRUE(gxScriptAdd("dialog 1125: ok"));
  ASSERT_EQ(mfResetDesignToDefault(nullptr, set_, &doc_, &view_), 1);
  EXPECT_EQ(Row(0, 0)->variationCount, 0);
  EXPECT_NE(Frame(0, 0)->x, x);
}

}  // namespace
