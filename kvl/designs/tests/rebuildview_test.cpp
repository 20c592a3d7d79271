// A design row made anew while the view edits the text of one of its
// generated frames: the frame goes, and the view goes back to the main
// flow first (a document without one: no store), so that it never holds
// a text store that no longer exists.
#include <gtest/gtest.h>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "designs/propchange.h"
#include "designs/tests/designtest.h"
#include "designs/tests/fielddesign.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxtest.h"
#include "stocks/layoutgeom.h"
#include "text/textenter.h"

namespace {

// Checks that regenerating a design row never leaves the view editing the text store of a frame
// that was thrown away. The fixture builds a one-row block on a shipped stock, hangs its own
// three-layout design on it and generates the row's objects once. The test then opens a generated
// frame's text in the view, applies a property change and looks at where the view points
// afterwards. Document, layout set and view are shared by all steps, so each change starts from
// the state the last one left.
class RebuildView : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    set_->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
    BLOCKSTR* block = mfBlock(set_, 0, 0);
    block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], sizeof(LABELDESIGNSTR)));
    block->designCount = 1;
    mfInitDesignRow(&block->rows[0]);
    // The highest page index the row needs decides how many pages are added: with one page and an
    // index of 3, three more make four.
    const int32_t last = stkDesignPageIndex(set_, 0, 0, 6, 0);
    if (last >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1); }
    set_->designs[0][0] = &a_.design;
    view_.document = &doc_;
    view_.layout = view_.block = view_.design = view_.side = 0;
    // Comes last, as it needs the row, its pages and the design in place; it makes the frame that
    // Frame() finds.
    ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, 0, 0), 1);
  }
  void TearDown() override {
    mfClearDesignUndo(&doc_);
    // The design is a member of the fixture, not a vmAlloc block, so the set lets go of it before
    // being freed.
    set_->designs[0][0] = nullptr;
    // Takes the list head afresh each time, since the object just handled is already freed.
    for (int32_t p = 0; p < doc_.pageCount; ++p)
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    mfFreeBlockRows(&doc_, mfBlock(set_, 0, 0));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    // The rows were allocated from these pools, so the pools go after them.
    for (auto& p : doc_.pools) vpFreePool(p);
    gxScriptClear();
  }
  TEXTFRAMESTR* Frame() {
    const int32_t page = stkDesignPageIndex(set_, 0, 0, 5, 0);
    for (OBJECTSTR* o = doc_.pages[page].firstObject; o; o = o->next)
      if ((o->designFlags & 1) && o->type == OBJ_TEXTFRAME && o->fieldNumber == 1) return static_cast<TEXTFRAMESTR*>(o);
    return nullptr;
  }

  designtest::Design a_{{u"Wide", u"Tall", u"Square"}};
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
};

TEST_F(RebuildView, TheViewLeavesTheTextOfAFrameMadeAnew) {
  const struct {
    const char* what;
    int32_t command, value;
  } cases[] = {
      {"a layout change", MFCMD_LAYOUT, 2},
      {"an accent change", MFCMD_ACCENT, 1},
      {"back to the first layout", MFCMD_LAYOUT, 0},
  };
  for (const auto& c : cases) {
    // Looked up again on every pass, because the previous change replaced the frame and its old
    // pointer is stale.
    TEXTFRAMESTR* frame = Frame();
    ASSERT_NE(frame, nullptr) << c.what;
    ASSERT_NE(frame->store, nullptr) << c.what;
    ASSERT_EQ(txtActivateStore(frame->store, &view_), 1) << c.what;
    // Without this the check after the change could pass on a view that never left the main flow.
    ASSERT_EQ(view_.editStore, frame->store);
    ASSERT_EQ(mfApplyPropertyChange(set_, &doc_, &view_, nullptr, c.command, c.value, 0, 0, 0, 0), MFPROP_DONE)
        << c.what;
    EXPECT_EQ(view_.editStore, doc_.mainText) << c.what << ": the main flow (none here)";
    EXPECT_NE(Frame(), nullptr) << c.what << ": the frame is made again";
  }
}

}  // namespace
