// Design undo steps on a shipped two-up disc sheet: recording a step, then
// undoing and redoing it through the undo store, puts the rows, their
// field values and the designs' objects back field by field.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

// Runs design undo steps through the shared undo store and compares the block's rows before and
// after. mfRecordDesignUndo must come before the change, since it keeps the state to return to;
// gxUndo then exchanges that state with the current one and leaves the opposite step on top, so a
// second gxUndo acts as redo. Rows are compared as text made by Describe, objects by their
// pointers. The fixture builds one block of three differing designs, and the store is cleared
// before and after each test because it outlives the fixture.
extern const GXRESTABLE gxres_kvl;

namespace {

using designtest::ShippedRef;

// Null and empty text must differ in the output, or a name lost by an undo would compare equal to
// an empty one.
std::string U8(const char16_t* s) { return s ? kvos::ToUtf8(s) : "<null>"; }

// Every field a design undo step keeps, written out (lists by value).
std::string Describe(const LABELDESIGNSTR& r) {
  // Lists and names are written by content, since a restored row may hold them at other addresses.
  // A field left out here can be lost by an undo without any test noticing, so a newly kept field
  // belongs here too.
  std::ostringstream o;
  o << "flags " << r.flags << " chosen " << r.chosen.layout << ',' << r.chosen.accent << ',' << r.chosen.font << ','
    << r.chosen.size << ',' << r.chosen.colour << " margin " << r.wrapMargin << " unnamed " << r.unnamed1 << ','
    << r.unnamed2 << " playlist " << r.playlist << ',' << r.playlistKindApplied << " columns " << r.columnSets[0]
    << ',' << r.columnSets[1] << ',' << r.columnSets[2] << " layout " << U8(r.layoutName) << " font "
    << r.fontEntry;
  o << " attached";
  for (int32_t i = 0; i < r.attachedCount; ++i) o << ' ' << r.attached[i];
  o << " allowed";
  for (int32_t i = 0; i < r.allowedCount; ++i) o << ' ' << r.allowed[i];
  o << " history";
  for (int32_t i = 0; i < r.historyCount; ++i) o << ' ' << r.history[i];
  o << " names";
  for (const char16_t* n : r.entryNames) o << ' ' << U8(n);
  o << " fields";
  for (int32_t i = 0; i < r.fieldCount; ++i) {
    const MFFIELDSTR& f = r.fields[i];
    // Both values are read as zero-ended UTF-16 text whatever the field's kind, so rows given to
    // this function may hold only text or null there.
    o << " [" << f.flags << ',' << f.kind << ',' << U8(f.name) << ','
      << U8(static_cast<const char16_t*>(f.value)) << ',' << U8(static_cast<const char16_t*>(f.secondValue)) << ']';
  }
  for (const LABELSIDESTR& s : r.sides) {
    o << " side " << s.flags << ',' << s.placement << ',' << s.scale << ',' << s.zoom << ',' << s.brightness << ','
      << s.offset[0] << ',' << s.offset[1] << ',' << U8(s.picture.fileName) << ',' << U8(s.schemeName) << ','
      << U8(s.schemeOverride) << ',' << s.backgroundIndex << ',' << s.collageRows;
    for (int32_t i = 0; i < s.collageOrderCount; ++i) o << " order " << s.collageOrder[i];
    for (const MFOVERRIDELISTSTR* l = s.overrides; l; l = l->next) {
      o << " overrides " << U8(l->layoutName);
      for (const MFOVERRIDESTR* v = l->first; v; v = v->next) o << ' ' << v->fieldNumber << '/' << v->changedFormat;
    }
    for (const LINKGROUPSTR* g : {s.liveLinks, s.keptLinks})
      for (; g; g = g->next) {
        o << " links " << U8(g->name);
        for (const LINKNODESTR* n = g->first; n; n = n->next) o << ' ' << n->id << '@' << n->edited.x;
      }
  }
  return o.str();
}

class UndoSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));  // the menu texts
    // Steps left by another test would show up in NewestKind and be applied by the first gxUndo.
    gxClearUndo(nullptr);
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ShippedRef("KV-FF2-A4").c_str(), 0, 0), 1);
    BLOCKSTR* b = mfBlock(set_, 0, 0);
    b->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 3 * sizeof(LABELDESIGNSTR)));
    b->designCount = 3;
    // Each row gets its own seed, 1 to 3, so that swapped or misplaced rows cannot compare equal.
    for (int32_t k = 0; k < 3; ++k) designtest::FillRow(&doc_, &b->rows[k], k + 1);
    // The last design's page must exist before objects or steps refer to it. The index counts from
    // zero, so an index of 3 with one page present adds 3 + 1 - 1 = 3 pages.
    const int32_t last = stkDesignPageIndex(set_, 0, 2, 6, 0);
    if (last >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1); }
  }
  // The order matters: undo records own copies made for doc_, so they go first; objects are
  // unlinked while the pages still exist; the pools go last, after the rows and the set that were
  // allocated for the document.
  void TearDown() override {
    gxClearUndo(nullptr);
    for (int32_t p = 0; p < doc_.pageCount; ++p)
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    mfFreeBlockRows(&doc_, mfBlock(set_, 0, 0));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  BLOCKSTR* Block() { return mfBlock(set_, 0, 0); }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int32_t k = 0; k < Block()->designCount; ++k) out.push_back(Describe(Block()->rows[k]));
    return out;
  }
  // Gives -1 when the store is empty, which no step kind uses; kind 0 is a real step.
  int32_t NewestKind() {
    GXUNDOENTRY* e = gxGetNextUndo(nullptr);
    return e ? e->kind : -1;
  }
  // Changes every kept field of a row, and one of its field values.
  void Edit(LABELDESIGNSTR& r) {
    r.flags = 0x0100;
    r.chosen.layout = 9;
    r.wrapMargin = 300;
    r.playlist = 4;
    r.columnSets[2] = 77;
    // The row owns this list, so the edit frees it and puts another in its place. A step that had
    // kept only the pointer would restore freed memory; it needs its own copy. The 8 bytes hold
    // the two entries set below.
    vmFree(r.allowed);
    r.allowed = static_cast<int32_t*>(vmAlloc(8, 1));
    r.allowed[0] = 5;
    r.allowed[1] = 6;
    r.allowedCount = r.allowedCapacity = 2;
    r.sides[0].scale = 333;
    r.sides[1].offset[1] = 1234;
    r.sides[1].schemeName[0] = u'X';
    // The old text is freed here as well, which puts the same demand on field values: the record
    // must hold copies.
    vmFree(r.fields[0].value);
    r.fields[0].value = mfDupText(&doc_, u"Winter mix");
  }

  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
};

TEST_F(UndoSteps, VariationOnAVaryAllBlockRestoresEveryRow) {
  // Must be set before recording, because it decides that the step keeps all three rows rather
  // than only design 1.
  Block()->varyAll = 1;
  const std::vector<std::string> before = Rows();
  ASSERT_EQ(mfRecordDesignUndo(set_, 12, 0, 0, 1, nullptr), 1);
  EXPECT_EQ(NewestKind(), 12);
  char16_t text[64];
  EXPECT_GT(gxGetUndoCommand(text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"&Undo Variation\tCtrl+Z");
  for (int32_t k = 0; k < 3; ++k) Edit(Block()->rows[k]);
  // The flag is part of the step too: undo has to bring back 1, and redo 0.
  Block()->varyAll = 0;
  const std::vector<std::string> edited = Rows();
  // Guards the checks below: if the edits did not show in the text, an undo that did nothing would
  // pass.
  ASSERT_NE(edited, before);

  ASSERT_EQ(gxUndo(nullptr), 0);  // done
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Block()->varyAll, 1);
  // Applying a step leaves its partner on top, 13 for 12, and applying that one gives 12 again.
  EXPECT_EQ(NewestKind(), 13);
  ASSERT_EQ(gxUndo(nullptr), 0);  // redo
  EXPECT_EQ(Rows(), edited);
  EXPECT_EQ(Block()->varyAll, 0);
  EXPECT_EQ(NewestKind(), 12);
}

TEST_F(UndoSteps, VariationOfOneDesignKeepsOnlyThatRow) {
  const std::vector<std::string> before = Rows();
  ASSERT_EQ(mfRecordDesignUndo(set_, 12, 0, 0, 1, nullptr), 1);
  // All three rows are edited though the step covers only design 1, so rows 0 and 2 must keep
  // their edits after the undo.
  for (int32_t k = 0; k < 3; ++k) Edit(Block()->rows[k]);
  const std::vector<std::string> edited = Rows();
  ASSERT_EQ(gxUndo(nullptr), 0);
  const std::vector<std::string> after = Rows();
  EXPECT_EQ(after[0], edited[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], edited[2]);
}

// The layout entry of a step keeps the layout's label-template number:
// undo and redo exchange it (the brush is made again and stores it) and
// leave the paper colour alone. A brush made with -1 keeps the number.
TEST_F(UndoSteps, TheLayoutsLabelTemplateNumberIsExchanged) {
  LAYOUTSLOTSTR& slot = set_->layouts[0];
  slot.paperColourSet = 1;
  slot.paperRed = 0x12;
  slot.paperGreen = 0x34;
  slot.paperBlue = 0x56;
  mfLayoutPaperBrush(set_, 0, 2);
  ASSERT_EQ(slot.labelTemplate, 2);
  // Red is the lowest byte: 0x12 + 0x34 * 0x100 + 0x56 * 0x10000 = 0x563412.
  EXPECT_EQ(doc_.paperColour, 0x563412u);
  mfLayoutPaperBrush(set_, 0, -1);
  EXPECT_EQ(slot.labelTemplate, 2);
  ASSERT_EQ(mfRecordDesignUndo(set_, 12, 0, 0, 1, nullptr), 1);
  // Made after recording, so the step holds 2 while the layout has 5; undo and redo swap the two.
  mfLayoutPaperBrush(set_, 0, 5);
  ASSERT_EQ(gxUndo(nullptr), 0);
  EXPECT_EQ(slot.labelTemplate, 2);
  EXPECT_EQ(slot.paperColourSet, 1);
  EXPECT_EQ(doc_.paperColour, 0x563412u);
  ASSERT_EQ(gxUndo(nullptr), 0);  // redo
  EXPECT_EQ(slot.labelTemplate, 5);
  EXPECT_EQ(slot.paperColourSet, 1);
}

TEST_F(UndoSteps, DeleteAndDuplicateUndoAndRedo) {
  const std::vector<std::string> before = Rows();
  // Delete design 1.
  const int32_t pair[2] = {1, 1};
  // The pair gives the first row and the count, here one row from row 1. Recording has to precede
  // the deletion, which takes the row's contents away.
  ASSERT_EQ(mfRecordDesignUndo(set_, 4, 0, 0, 1, pair), 1);
  ASSERT_EQ(mfDeleteDesignRows(set_, 0, 0, 1, 1, 0, 0), 1);
  ASSERT_EQ(Block()->designCount, 2);
  ASSERT_EQ(gxUndo(nullptr), 0);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(NewestKind(), 5);
  // The redo must delete by itself, without mfDeleteDesignRows being called again, and keep the
  // row for the undo that follows.
  ASSERT_EQ(gxUndo(nullptr), 0);  // deleted again
  EXPECT_EQ(Rows(), (std::vector<std::string>{before[0], before[2]}));
  EXPECT_EQ(NewestKind(), 4);
  ASSERT_EQ(gxUndo(nullptr), 0);
  EXPECT_EQ(Rows(), before);
  gxClearUndo(nullptr);

  // Duplicate the last design at the end.
  const int32_t duplicate[2] = {0, 1};
  ASSERT_EQ(mfRecordDesignUndo(set_, 6, 0, 0, 2, duplicate), 1);
  // Inserts one row at index 3, past the last, as a copy of row 2.
  ASSERT_EQ(mfInsertDesignRows(set_, nullptr, 0, 0, 3, 1, 2), 1);
  // Edited after the insertion, so the redo must bring back the row as it stood when it was
  // undone; a fresh copy of design 2 would not match.
  Edit(Block()->rows[3]);
  const std::string duplicated = Describe(Block()->rows[3]);
  ASSERT_EQ(gxUndo(nullptr), 0);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(NewestKind(), 7);
  ASSERT_EQ(gxUndo(nullptr), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{before[0], before[1], before[2], duplicated}));
}

TEST_F(UndoSteps, ObjectsOfTheCellAreExchanged) {
  // A step that keeps a rectangle for design 0's front: applying it puts
  // the rectangle at the front of the page and keeps the objects the cell
  // had; applying again puts them back in their order.
  const int32_t page = stkDesignPageIndex(set_, 0, 0, 5, 0);
  OBJECTSTR* other = objAllocate(&doc_, OBJ_LINE);  // another design's object stays
  // Sets it apart from the cell of design 0, which is the one the step exchanges.
  other->design = 1;
  OBJECTSTR* a = objAllocate(&doc_, OBJ_ELLIPSE);
  OBJECTSTR* b = objAllocate(&doc_, OBJ_ELLIPSE);
  // Each object is linked after the one before it, so the page starts as other, a, b.
  ASSERT_EQ(objLinkToPage(&doc_, other, nullptr, page, 0), 1);
  ASSERT_EQ(objLinkToPage(&doc_, a, other, page, 0), 1);
  ASSERT_EQ(objLinkToPage(&doc_, b, a, page, 0), 1);
  MFUNDOCURSOR c{};
  c.document = &doc_;
  c.set = set_;
  auto* e = static_cast<MFUNDOOBJECTSENTRY*>(mfUndoAddEntry(&c, MFUNDO_OBJECTS, sizeof(MFUNDOOBJECTSENTRY)));
  ASSERT_NE(e, nullptr);
  OBJECTSTR* kept = objAllocate(&doc_, OBJ_RECTANGLE);
  // The record owns the chain from here on, until applying the step moves it to the page.
  e->chains[0] = kept;
  ASSERT_EQ(gxSetUndo(12, c.record, mfUndoCallback), 1);
  // Lists pointers, not contents: the exchange must move the very same objects between page and
  // record, without copying them.
  const auto list = [&] {
    std::vector<OBJECTSTR*> out;
    for (OBJECTSTR* o = doc_.pages[page].firstObject; o; o = o->next) out.push_back(o);
    return out;
  };
  ASSERT_EQ(gxUndo(nullptr), 0);
  EXPECT_EQ(list(), (std::vector<OBJECTSTR*>{kept, other}));
  ASSERT_EQ(gxUndo(nullptr), 0);
  // The objects return in their own order, a before b, but at the front of the page, so other now
  // comes last although it was linked first.
  EXPECT_EQ(list(), (std::vector<OBJECTSTR*>{a, b, other}));
}

TEST_F(UndoSteps, RecordingRefusesWhatItCannotKeep) {
  // An object that cannot be copied (a kind without a copy): a step over
  // its design is not offered (undoing it would drop the object).
  OBJECTSTR* o = objAllocate(&doc_, OBJ_RECTANGLE);
  // Changed after allocation to get an object on the page that cannot be copied.
  o->type = OBJ_UNUSED;
  ASSERT_EQ(objLinkToPage(&doc_, o, nullptr, stkDesignPageIndex(set_, 0, 0, 5, 0), 0), 1);
  // Recording is for design 0 here, the one that holds the object. The refusal must also leave
  // nothing behind in the store, hence the check for -1.
  EXPECT_EQ(mfRecordDesignUndo(set_, 12, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(NewestKind(), -1);
  // Kinds outside the table, and no layout set.
  EXPECT_EQ(mfRecordDesignUndo(set_, 22, 0, 0, 1, nullptr), 0);
  EXPECT_EQ(mfRecordDesignUndo(nullptr, 12, 0, 0, 1, nullptr), 0);
  EXPECT_EQ(NewestKind(), -1);
}

TEST_F(UndoSteps, MenuTextsAndClearing) {
  struct Case {
    int32_t kind;
    const char16_t* text;
  };
  const Case cases[] = {{0, u"&Undo New Design\tCtrl+Z"},
                        {9, u"&Redo Show Items\tCtrl+Z"},
                        {10, u"&Undo Vary All\tCtrl+Z"},
                        {21, u"&Redo Playlist\tCtrl+Z"},
                        {22, u""}};
  for (const Case& c : cases) {
    // The entry has no record behind it, since asking for the text needs only the kind. Even kinds
    // read "Undo" and odd ones "Redo".
    GXUNDOENTRY e{c.kind, nullptr, mfUndoCallback, nullptr};
    // The junk shows that an unknown kind empties the buffer instead of leaving it as it was. The
    // result is the length without the ending zero, so 0 for kind 22.
    char16_t text[64] = u"junk";
    EXPECT_EQ(mfUndoCallback(&e, GX_UNDO_TEXT, 64, text), static_cast<int32_t>(std::u16string(c.text).size()));
    EXPECT_EQ(std::u16string(text), c.text) << c.kind;
  }
  // Clearing one document's steps leaves another document's.
  DOCUMENTSTR other{};
  ASSERT_EQ(mfRecordDesignUndo(set_, 12, 0, 0, 1, nullptr), 1);
  MFUNDOCURSOR c{};
  c.document = &other;
  ASSERT_NE(mfUndoAddEntry(&c, MFUNDO_VIEW, sizeof(MFUNDOVIEWENTRY)), nullptr);
  ASSERT_EQ(gxSetUndo(8, c.record, mfUndoCallback), 1);
  // The step of doc_ lies beneath the newer one of the other document, so clearing has to look
  // past the top of the store.
  mfClearDesignUndo(&doc_);
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  EXPECT_EQ(static_cast<MFUNDOSTR*>(gxGetNextUndo(nullptr)->data)->document, &other);
  EXPECT_EQ(gxGetNextUndo(gxGetNextUndo(nullptr)), nullptr);
  // Null clears the design steps of both documents. It also has to happen before this test
  // returns, because the remaining record points to the local document.
  mfClearDesignUndo(nullptr);
  EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);
}

}  // namespace
