// Journey: every command of the design window sent once to the sample
// project's board. First the commands with something to show: each one
// changes what the user sees or what the file keeps (the view's flags and
// zoom, the board's switches, the saved bytes, the pixels of the view).
// Then every command of the two dispatchers in turn, as the menus, strips
// and panels send them, with every dialog left to its default answer:
// nothing may crash, leak or hang, the window stays, and the project still
// saves and opens again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/board.h"
#include "windows/doccommands.h"
#include "windows/docio.h"
#include "windows/docwindow.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"

namespace {

class EveryCommandJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("everycommand");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    // What the commands write without asking for a place lands here.
    std::filesystem::current_path(dir_);
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVEVERYCOMMANDJOURNEY", &tree_));
    tree_.view->active = 1;
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
    std::filesystem::current_path(was_);
    // The board's display switches are the program's, not the document's:
    // every command once leaves some of them turned, and what renders
    // later in this process would draw with them.
    stkBoardDisplayFlags = display_;
  }

  void Send(uint32_t id, uint32_t code = 5) {
    SendMessage(tree_.window, WM_COMMAND, MAKEWPARAM(id, code), 0);
    gxPump();
  }
  // The bytes the project saves as now, in a file of its own.
  std::string Saved(const std::string& name) {
    std::u16string file = kvos::ToUtf16(dir_ + "/" + name);
    std::vector<char16_t> buffer(file.begin(), file.end());
    buffer.resize(261, 0);
    EXPECT_EQ(winSaveDocument(tree_.view, HWND(), buffer.data(), 0, 1), 1) << name;
    return kvtest::ReadFile(dir_ + "/" + name);
  }
  std::vector<uint32_t> Pixels() {
    kvtest::ViewSurface surface(tree_.view);
    EXPECT_TRUE(surface.ok());
    surface.Paint();
    return surface.Pixels();
  }
  std::vector<OBJECTSTR*> Objects() {
    std::vector<OBJECTSTR*> out;
    int32_t count = 0;
    OBJECTSTR* o = viewFirstObject(tree_.view, &count);
    for (int32_t i = 0; o && i < count; ++i, o = o->next)
      if (!(o->flags & 0x4000)) out.push_back(o);
    return out;
  }
  void SelectFirst(int32_t n, uint8_t type = 0) {
    VIEWSTR* v = tree_.view;
    winSetToolMode(v, WIN_TOOL_POINTER, 0);
    viewSelectObject(v, nullptr, 0);
    int32_t added = 0;
    for (OBJECTSTR* o : Objects()) {
      if (type && o->type != type) continue;
      viewSelectObject(v, o, added ? 1 : 0);
      if (++added == n) break;
    }
    ASSERT_EQ(v->selectedCount, n);
  }

  std::filesystem::path was_ = std::filesystem::current_path();
  const uint32_t display_ = stkBoardDisplayFlags;
  std::string dir_, path_;
  kvtest::ShellBoard tree_;
};

TEST_F(EveryCommandJourney, CommandsWithAnEffectThenEveryCommandOnce) {
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;

  // The view's own switches and the board's.
  struct Toggle {
    uint32_t id;
    const char* what;
    uint32_t (*probe)(VIEWSTR*);
  };
  const Toggle toggles[] = {
      {488, "rulers", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x30; }},
      {502, "frame bounds", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x0A; }},
      {503, "guides", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x80; }},
      {152, "clip to label", [](VIEWSTR*) -> uint32_t { return stkBoardDisplayFlags & BOARD_CLIP_TO_LABEL; }},
      {4019, "blend background", [](VIEWSTR*) -> uint32_t { return stkBoardDisplayFlags & BOARD_BLEND_BACKGROUND; }},
      {4026, "preview skin", [](VIEWSTR*) -> uint32_t { return stkBoardDisplayFlags & BOARD_PREVIEW_MODE; }},
      {307, "safe-margin outlines", [](VIEWSTR*) -> uint32_t { return stkBoardDisplayFlags & BOARD_SAFE_MARGINS; }},
      {559, "snap to grid", [](VIEWSTR* w) -> uint32_t { return w->document->gridSnap != 0; }},
      {560, "snap to guides", [](VIEWSTR* w) -> uint32_t { return w->document->viewFlags & 0x1; }},
      {564, "state flag", [](VIEWSTR* w) -> uint32_t { return w->document->state & 0x10; }},
      {492, "pictures hidden", [](VIEWSTR* w) -> uint32_t { return w->document->flags & 0x8; }},
      {500, "field codes", [](VIEWSTR* w) -> uint32_t { return w->document->flags & 0x80; }},
  };
  for (const Toggle& t : toggles) {
    const uint32_t before = t.probe(v);
    Send(t.id);
    EXPECT_NE(t.probe(v), before) << t.what;
    Send(t.id);
    EXPECT_EQ(t.probe(v), before) << t.what << " back";
  }

  // Zoom: in, out, actual size.
  Send(480);
  EXPECT_EQ(v->zoom, 1200);
  Send(145);
  EXPECT_EQ(v->zoom, 800);  // 150 %
  Send(146);
  EXPECT_EQ(v->zoom, 1200);

  // Frame bounds: the outlines of the text frames are drawn, and go again.
  const std::vector<uint32_t> plain = Pixels();
  Send(502);
  EXPECT_NE(Pixels(), plain) << "frame bounds shown";
  Send(502);
  EXPECT_EQ(Pixels(), plain) << "frame bounds hidden";

  // Object commands change what the file keeps: the order of two objects,
  // their alignment, their grouping; the vertical alignment of a frame.
  std::string before = Saved("before.kvd");
  ASSERT_FALSE(before.empty());
  SelectFirst(1, OBJ_TEXTFRAME);
  Send(249);  // bottom
  std::string after = Saved("valign.kvd");
  EXPECT_NE(after, before) << "vertical alignment";
  before = after;
  SelectFirst(1);
  Send(465);  // the front object to the back
  after = Saved("order.kvd");
  EXPECT_NE(after, before) << "send to back";
  before = after;
  SelectFirst(2);
  Send(3797);  // left edges
  after = Saved("align.kvd");
  EXPECT_NE(after, before) << "align left";
  before = after;
  SelectFirst(2);
  Send(549);  // group
  after = Saved("group.kvd");
  EXPECT_NE(after, before) << "group";

  // Every command once. Left out: those that take the window away or
  // replace its document (close, new, open, renew), which end the journey
  // by their nature.
  const std::set<uint32_t> leave = {356, 440, 31018, 266, 353, 438, 4052, 232, 352, 439, 267, 4051, 335};
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < 0x10000; ++id)
    if (winFindDocCommand(id) && !leave.count(id)) ids.push_back(id);
  // The view dispatcher's commands.
  const uint32_t viewIds[] = {
      545, 21004, 546, 21005, 547, 21007, 552, 21008, 553, 21009, 554, 21010, 555, 21011, 557, 21006, 558, 21012,
      568, 551, 21017, 567, 21015, 3686, 21016, 21027, 21028, 487, 496, 21013, 497, 21014, 336, 455, 456, 457, 458,
      459, 400, 401, 402, 403, 417, 418, 416, 333, 389, 391, 419, 373, 450, 507, 514, 530, 520, 510, 21033, 511, 21034,
      512, 21035, 513, 392, 405, 406, 393, 394, 395, 508, 509, 396, 397, 398, 515, 516, 517, 518, 21036, 21037, 21038,
      21039, 21040, 420, 421, 422, 423, 424, 425, 426, 427, 11000, 12011, 21030, 21031, 21032, 21065, 21066, 21064,
      21067, 21072, 21071, 4049, 21075, 21042, 21043, 21044, 21045, 548, 652, 632, 638, 631, 637, 566, 549, 464, 465,
      3797, 3798, 3799, 3800, 3801, 3802, 3803, 3804, 521, 522, 523, 691, 692, 695, 696, 697, 589, 596, 590, 609, 610,
      611, 612, 613, 614, 615, 616, 617, 630, 505, 570, 587, 4071, 608, 586, 3973, 622, 4067, 4065, 4068, 4066, 4069,
      4017, 4063, 4018, 4064, 504, 4070, 9876, 3972, 480, 483, 484, 485, 481, 482, 404, 488, 494, 499, 501, 502, 399,
      503, 492, 500, 559, 560, 564, 561, 562, 563};
  for (uint32_t id : viewIds)
    if (!leave.count(id)) ids.push_back(id);
  for (uint32_t id : ids) {
    SCOPED_TRACE(id);
    Send(id);
    ASSERT_TRUE(IsWindow(tree_.window));
    ASSERT_EQ(winGetDocWin(tree_.board), tree_.record);
    ASSERT_EQ(tree_.record->view, v);
  }
  // The project still saves, and what it saved opens again.
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  const std::string last = Saved("last.kvd");
  ASSERT_FALSE(last.empty());
  VIEWSTR* again = winLoadDocument(kvos::ToUtf16(dir_ + "/last.kvd").c_str());
  ASSERT_NE(again, nullptr);
  winFreeLoadedDocument(again);
  (void)d;
}

}  // namespace
