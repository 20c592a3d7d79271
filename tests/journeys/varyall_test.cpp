// Journey: Vary All on the sample project's disc block, whose adaptive
// design gives each disc a frame for the field "Edition". The project is
// opened with its design into its board window tree; the first disc leaves
// its edition out (as Show/Hide Items leaves a field out), then Vary All is
// sent to the board as the menu sends it: the second disc follows the
// first, its frame is gone, the step can be undone, and the project saves
// and opens again with the second disc as it now is. Sent again, the
// switch goes off and nothing is generated.
#include <gtest/gtest.h>

#include <string>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/docio.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kCmdVaryAll = 168;

class VaryAllJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("varyall");
    file_ = dir_ + "/summer.kvd";
    for (const char* name : {"summer.kvd", "summer.dst", "mailing.csv"})
      ASSERT_TRUE(kvtest::WriteFile(dir_ + "/" + name,
                                    kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/" + name)));
    ASSERT_TRUE(kvtest::OpenShellBoard(file_, u"KVVARYALLJOURNEY", &tree_));
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  void Send(uint32_t id) {
    SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    gxPump();
  }
  BLOCKSTR* Block() { return mfBlock(tree_.set, tree_.view->layout, tree_.view->block); }
  // The objects the adaptive design made for a design of the view's block,
  // on its front and back pages.
  int32_t Generated(int32_t design) {
    const VIEWSTR* v = tree_.view;
    int32_t n = 0;
    for (int32_t side : {5, 6}) {
      const int32_t index = stkDesignPageIndex(tree_.set, v->block, design, side, v->layout);
      PAGESTR* page = objPageRecord(v->document, index);
      for (OBJECTSTR* o = page ? page->firstObject : nullptr; o; o = o->next)
        if (o->layout == v->layout && o->block == v->block && o->design == design && (o->designFlags & 1)) ++n;
      if (stkLayoutSides(tree_.set, v->layout) < 2) break;
    }
    return n;
  }

  std::string dir_, file_;
  kvtest::ShellBoard tree_;
};

TEST_F(VaryAllJourney, TheOtherDiscsFollowTheCurrentOne) {
  VIEWSTR* v = tree_.view;
  BLOCKSTR* b = Block();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(mfBlockDesign(tree_.set, v->layout, v->block), nullptr) << "the disc block names the sample's design";
  ASSERT_GE(b->designCount, 2);
  ASSERT_EQ(v->design, 0);
  ASSERT_EQ(b->varyAll, 0);
  ASSERT_GT(b->rows[0].fieldCount, 0);
  ASSERT_GT(b->rows[1].fieldCount, 0);
  ASSERT_GT(Generated(1), 0) << "each disc shows its edition";
  b->rows[0].fields[0].flags &= ~MFFIELD_SHOWN;

  Send(kCmdVaryAll);
  EXPECT_EQ(b->varyAll, 1);
  EXPECT_FALSE(b->rows[1].fields[0].flags & MFFIELD_SHOWN) << "the second disc leaves its edition out too";
  EXPECT_EQ(Generated(0), 0);
  EXPECT_EQ(Generated(1), 0) << "and its frame is gone";
  char16_t undo[81] = {};
  ASSERT_GT(gxGetUndoCommand(undo, 81), 0);
  EXPECT_EQ(std::u16string(undo), u"&Undo Vary All\tCtrl+Z");

  // Saved and opened again (without windows), the second disc still leaves
  // its edition out.
  std::u16string name = kvos::ToUtf16(dir_ + "/again.kvd");
  name.resize(261, 0);
  ASSERT_EQ(winSaveDocument(v, HWND(), name.data(), 0, 1), 1);
  {
    VIEWSTR* loaded = winLoadDocument(kvos::ToUtf16(dir_ + "/again.kvd").c_str());
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->document->layoutSet, nullptr);
    const BLOCKSTR* again = mfBlock(loaded->document->layoutSet, v->layout, v->block);
    ASSERT_NE(again, nullptr);
    ASSERT_GE(again->designCount, 2);
    EXPECT_FALSE(again->rows[1].fields[0].flags & MFFIELD_SHOWN);
    winFreeLoadedDocument(loaded);
  }

  // Off again: the designs stay as they are.
  b->rows[0].fields[0].flags |= MFFIELD_SHOWN;
  Send(kCmdVaryAll);
  EXPECT_EQ(b->varyAll, 0);
  EXPECT_FALSE(b->rows[1].fields[0].flags & MFFIELD_SHOWN);
  EXPECT_EQ(Generated(0), 0) << "switching off generates nothing";
  EXPECT_EQ(Generated(1), 0);
}

}  // namespace
