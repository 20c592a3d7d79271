// A text frame's two locks in the sample project's design window: the
// vertical alignment commands (247 top, 248 centre, 249 bottom, 250
// flush) leave the story of a frame whose second lock is set as it was,
// alone or among the frames of a list; and either lock makes the frame's
// story no plain story, which greys the command that needs one (531).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "kvtest.h"
#include "text/framestore.h"
#include "text/textenter.h"
#include "windows/doccommands.h"
#include "windows/tests/shellboard.h"
#include "windows/viewmenu.h"

namespace {

class FrameLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("framelocks");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVFRAMELOCKSTEST", &tree_));
    for (int32_t p = 0; p < tree_.view->document->pageCount; ++p)
      for (OBJECTSTR* o = tree_.view->document->pages[p].firstObject; o; o = o->next)
        if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store) frames_.push_back(o);
    ASSERT_GE(frames_.size(), 2u) << "the sample has frames of its own";
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  static TEXTFRAMESTR* Frame(OBJECTSTR* o) { return static_cast<TEXTFRAMESTR*>(o); }
  static int32_t Align(OBJECTSTR* o) { return (Frame(o)->store->flags & TS_VALIGN) >> 11; }

  std::string dir_;
  kvtest::ShellBoard tree_;
  std::vector<OBJECTSTR*> frames_;
};

TEST_F(FrameLocks, TheSecondLockKeepsTheAlignmentOfTheFramesStory) {
  DOCUMENTSTR* d = tree_.view->document;
  struct Case {
    const char* what;
    uint8_t first, second;
    uint32_t id;
    int32_t align;  // of the story afterwards, from top (0)
  } cases[] = {
      {"an unlocked frame is centred", 0, 0, 248, 1},
      {"an unlocked frame is spread", 0, 0, 250, 3},
      {"the first lock alone does not keep it", 1, 0, 249, 2},
      {"the second lock keeps it", 0, 1, 249, 0},
      {"any of its three bits keeps it", 0, 4, 250, 0},
      {"both locks keep it", 1, 7, 248, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJECTSTR* f = frames_[0];
    Frame(f)->store->flags &= ~TS_VALIGN;
    Frame(f)->locks[0] = c.first;
    Frame(f)->locks[1] = c.second;
    winSetFrameVAlign(d, Frame(f)->store, c.id);
    EXPECT_EQ(Align(f), c.align);
    // Among the frames of a list taken whole, only the locked one keeps
    // its alignment.
    Frame(f)->store->flags &= ~TS_VALIGN;
    OBJECTSTR* other = frames_[1];
    Frame(other)->store->flags &= ~TS_VALIGN;
    OBJECTSTR* const savedNext = f->next;
    f->next = other;
    OBJECTSTR* const otherNext = other->next;
    other->next = nullptr;
    winSetObjectsVAlign(d, f, c.id, 1);
    f->next = savedNext;
    other->next = otherNext;
    EXPECT_EQ(Align(f), c.align);
    EXPECT_EQ(Align(other), static_cast<int32_t>(c.id - 247));
    Frame(f)->locks[0] = Frame(f)->locks[1] = 0;
  }
}

TEST_F(FrameLocks, EitherLockMakesTheStoryNoPlainStory) {
  VIEWSTR* v = tree_.view;
  TEXTFRAMESTR* f = Frame(frames_[0]);
  EXPECT_EQ(txtStoreIsPlainFlow(v->document->mainText), 1);
  EXPECT_EQ(txtStoreIsPlainFlow(nullptr), 0);
  struct Case {
    uint8_t first, second;
    bool plain;
  } cases[] = {{0, 0, true}, {1, 0, false}, {0, 2, false}, {3, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
    f->locks[0] = c.first;
    f->locks[1] = c.second;
    EXPECT_EQ(txtStoreIsPlainFlow(f->store), c.plain ? 1 : 0);
    // Editing the frame's text in the text tool: the menu's rule for 531.
    v->toolMode = 1;
    ASSERT_TRUE(txtFrameEnterText(v, f, 0));
    MENUSTATESTR state{};
    winMenuState(v, &state);
    MENUFACTSSTR facts{};
    winMenuFacts(&state, &facts, 531);
    std::vector<MENUITEMSETSTR> items;
    winMenuRules(531, facts, &items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].enabled, c.plain ? 1 : 0);
  }
  f->locks[0] = f->locks[1] = 0;
}

}  // namespace
