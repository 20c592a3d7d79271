// What a tool switch does to the selection on the sample project's board:
// group members and groups, the text tools' owner object, inline tables,
// and the rulers' zero point that follows the tool.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/objselect.h"
#include "canvas/ruler.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "kvtest.h"
#include "text/fmtstrip.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"

namespace {

class ToolSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("toolswitch");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVTOOLSWITCHTEST", &tree_));
    v_ = tree_.view;
    DOCUMENTSTR* d = v_->document;
    // A text frame of the first design, and a group of a rectangle and an
    // ellipse of the user's own on its page.
    for (OBJECTSTR* o = d->pages[tree_.page].firstObject; o && !frame_; o = o->next)
      if (o->layout == 0 && o->block == 0 && o->design == 0 && o->type == OBJ_TEXTFRAME && !(o->flags & OF_INLINE) &&
          static_cast<TEXTFRAMESTR*>(o)->store)
        frame_ = static_cast<TEXTFRAMESTR*>(o);
    ASSERT_NE(frame_, nullptr);
    const POINT at = tree_.At(20, 20);
    auto place = [&](OBJECTSTR* o, int32_t dx) {
      o->x = at.x + dx;
      o->y = at.y;
      o->width = 1200;
      o->height = 600;
      o->page = tree_.page;
      o->layout = v_->layout;
      o->block = v_->block;
      o->design = v_->design;
    };
    auto* group = static_cast<GROUPSTR*>(objAllocate(d, OBJ_GROUP));
    ASSERT_NE(group, nullptr);
    place(group, 0);
    group->width = 2400;
    OBJECTSTR* previous = nullptr;
    for (uint8_t type : {OBJ_RECTANGLE, OBJ_ELLIPSE}) {
      OBJECTSTR* m = objAllocate(d, type);
      ASSERT_NE(m, nullptr);
      place(m, previous ? 1200 : 0);
      m->flags = OF_GROUP_MEMBER;
      m->previous = group;
      if (previous) previous->next = m;
      else group->firstMember = m;
      previous = m;
      ++group->memberCount;
    }
    ASSERT_EQ(objLinkToPage(d, group, nullptr, tree_.page, 0), 1);
    group_ = group;
    first_ = group->firstMember;
    second_ = first_->next;
    winSetToolMode(v_, WIN_TOOL_POINTER, 0);
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }

  std::string dir_, path_;
  kvtest::ShellBoard tree_;
  VIEWSTR* v_ = nullptr;
  TEXTFRAMESTR* frame_ = nullptr;
  OBJECTSTR* group_ = nullptr;
  OBJECTSTR* first_ = nullptr;
  OBJECTSTR* second_ = nullptr;
};

// (old tool, new tool, selection mode, what is selected, whose text the
// view edits, active) -> the current object after the switch and the
// selection mode.
TEST_F(ToolSwitch, SettlesTheSelectionForTheNewTool) {
  enum Pick { kNone, kGroup, kFirst, kSecond, kFrame };
  struct Case {
    const char* what;
    int32_t from, to, selectionMode;
    Pick selected;
    bool editFrame, active;
    Pick want;
    int32_t wantSelectionMode;
  } cases[] = {
      {"a member gives way to its group in another object tool", 5, 7, 0, kSecond, false, true, kGroup, 0},
      {"a member leaving the group pointer gives way to its group", 16, 5, 0, kFirst, false, true, kGroup, 0},
      {"the group pointer starts on the group's first member", 5, 16, 0, kGroup, false, true, kFirst, 0},
      {"the relation tool too", 5, 17, 0, kGroup, false, true, kFirst, 0},
      {"between the group tools the member stays", 16, 17, 0, kSecond, false, true, kSecond, 0},
      {"the group pointer on no group selects nothing", 5, 16, 0, kFrame, false, true, kNone, 0},
      {"the zoom tool keeps the selection", 5, 9, 0, kGroup, false, true, kGroup, 0},
      {"the text tool on the main story selects nothing", 5, 1, 0, kGroup, false, true, kNone, 0},
      {"objects selected in text mode give way to the main story's caret", 5, 1, 3, kGroup, false, true, kNone, 0},
      {"the text tool in a frame's story selects the frame", 5, 1, 0, kGroup, true, true, kFrame, 0},
      {"the text tool again leaves object selection for the frame's text", 1, 1, 3, kGroup, true, true, kFrame, 0},
      // The text tool's check makes the frame whose story the view edits the
      // target, active or not.
      {"an inactive view's text tool selects the frame it edits", 5, 1, 0, kGroup, true, false, kFrame, 0},
      {"an inactive view's member still gives way to its group", 5, 7, 0, kSecond, false, false, kGroup, 0},
  };
  DOCUMENTSTR* d = v_->document;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v_->active = 1;
    winSetToolMode(v_, c.from == 1 ? 5 : 1, 0);
    winSetToolMode(v_, c.from, 0);
    ASSERT_EQ(v_->toolMode, c.from);
    OBJECTSTR* pick[] = {nullptr, group_, first_, second_, frame_};
    viewSelectObject(v_, nullptr, 0);
    if (pick[c.selected]) viewSelectObject(v_, pick[c.selected], 0);
    ASSERT_EQ(v_->currentObject, pick[c.selected]);
    v_->editStore = c.editFrame ? frame_->store : d->mainText;
    v_->selectionMode = c.selectionMode;
    v_->active = c.active ? 1 : 0;
    winSetToolMode(v_, c.to, 0);
    EXPECT_EQ(v_->toolMode, c.to);
    EXPECT_EQ(v_->currentObject, pick[c.want]);
    EXPECT_EQ(v_->selectionMode, c.wantSelectionMode);
    EXPECT_EQ(v_->dcHolds, 0);
  }
  v_->active = 1;
}

// The horizontal ruler's zero lies over the text's left edge in the text
// tools and over the page's in the object tools: switching back and forth
// puts it back.
TEST_F(ToolSwitch, TheRulersZeroFollowsTheTool) {
  auto origin = [&] {
    RULERSTATE s{};
    EXPECT_TRUE(rulerGetState(v_->horizontalRuler, &s));
    return s.origin - s.originShift;
  };
  viewSelectObject(v_, nullptr, 0);
  winSetToolMode(v_, WIN_TOOL_POINTER, 0);
  const int32_t page = origin();
  v_->editStore = frame_->store;
  v_->selectionMode = 0;
  winSetToolMode(v_, WIN_TOOL_TEXT, 0);
  const int32_t text = origin();
  EXPECT_NE(text, page) << "the frame's text starts right of the page's edge";
  winSetToolMode(v_, WIN_TOOL_POINTER, 0);
  EXPECT_EQ(origin(), page);
}

// Random switches against the rules restated: after each switch the mode,
// the previous mode, the text flag and the capture are the new tool's; in
// another object tool no group member stays selected; the text tools on the
// active view select the owner of the edited story; entering a group tool
// from elsewhere leaves nothing or a member; modes out of range change
// nothing.
TEST_F(ToolSwitch, RandomSwitchesKeepToTheRules) {
  DOCUMENTSTR* d = v_->document;
  OBJECTSTR* pick[] = {nullptr, group_, first_, second_, frame_};
  const int32_t modes[] = {-1, 1, 2, 5, 7, 9, 10, 16, 17, 18, 21, 24};
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const auto start = std::chrono::steady_clock::now();
  int32_t step = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2) && step < 4000) {
    ++step;
    viewSelectObject(v_, nullptr, 0);
    if (OBJECTSTR* o = pick[next(5)]) viewSelectObject(v_, o, 0);
    v_->editStore = next(2) ? frame_->store : d->mainText;
    v_->selectionMode = next(2) ? 3 : 0;
    v_->active = next(4) ? 1 : 0;
    const int32_t mode = modes[next(std::size(modes))];
    const int32_t capture = static_cast<int32_t>(next(2));
    const int32_t old = v_->toolMode;
    const OBJECTSTR* before = v_->currentObject;
    winSetToolMode(v_, mode, capture);
    SCOPED_TRACE("step " + std::to_string(step) + ": " + std::to_string(old) + " -> " + std::to_string(mode));
    ASSERT_EQ(v_->dcHolds, 0);
    if (mode < 0 || mode > 23) {
      ASSERT_EQ(v_->toolMode, old);
      ASSERT_EQ(v_->currentObject, before);
      continue;
    }
    ASSERT_EQ(v_->toolMode, mode);
    const bool text = mode >= 1 && mode <= 4;
    if (mode == old) continue;
    ASSERT_EQ(v_->previousToolMode, old);
    ASSERT_EQ(v_->textModeFlag, text ? 1 : 0);
    ASSERT_EQ(gxGetCapture() == v_->window, capture != 0);
    const OBJECTSTR* now = v_->currentObject;
    if (!text && mode != 16 && mode != 17) {
      ASSERT_TRUE(!now || !(now->flags & OF_GROUP_MEMBER));
    }
    if ((mode == 16 || mode == 17) && old != 16 && old != 17) {
      ASSERT_TRUE(now == nullptr || now == first_) << "a group gives way to its first member";
    }
    if (v_->active && text) {
      ASSERT_EQ(now, v_->editStore == frame_->store ? frame_ : nullptr);
    }
  }
  if (gxGetCapture() == v_->window) gxReleaseCapture();
  v_->active = 1;
}

}  // namespace
