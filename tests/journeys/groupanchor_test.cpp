// Shapes grouped and anchored to each other as a user does it in the
// sample project's design view, by window messages: two rectangles are
// drawn with the rectangle tool, selected with a click and a Shift-click
// and grouped; the relation tool anchors the second one's left edge to the
// first one's right edge (it jumps there); the group pointer tool widens
// the first one by its right handle (the second follows); the rotation
// tool turns the title frame by its corner (it snaps to a quarter turn).
// After every step the project is saved; undo of each step saves the bytes
// saved before it and redo those after it. The project reopens with the
// members, the rule and the turn, and the stored rule table holds the
// numbers worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

constexpr uint32_t kPointer = 497, kRectangleTool = 553, kGroup = 549, kUndo = 336, kRelationTool = 21028,
                   kGroupPointer = 21027, kRotationTool = 567;
constexpr WPARAM kButton = 0x0001, kShift = 0x0004;

// The little-endian i16 bytes of a list of numbers.
std::string Words(std::initializer_list<int32_t> values) {
  std::string s;
  for (int32_t v : values) s += {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  return s;
}

OBJECTSTR* FindFrame(DOCUMENTSTR* d, int32_t page, int32_t width, int32_t height) {
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->width == width && o->height == height) return o;
  return nullptr;
}

TEST(GroupAnchorJourney, DrawGroupAnchorResizeAndTurnThenUndoAndRedoEachStep) {
  const std::string dir = kvtest::NewTempDir("groupanchor");
  const std::string path = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVGROUPANCHORJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  DOCUMENTSTR* d = view->document;
  const int32_t page = tree.page;
  const int32_t slack = tree.UnitsPerPixel();
  // The view draws on a surface as on a screen, and the project is saved
  // as the user sees it: painted (lines of text are aligned as they are
  // first drawn, and the alignment is stored with them).
  auto surface = std::make_unique<kvtest::ViewSurface>(view);
  ASSERT_TRUE(surface->ok());
  int32_t saves = 0;
  auto save = [&]() {
    surface->Paint();
    const std::string to = dir + "/step" + std::to_string(++saves) + ".kvd";
    EXPECT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(to).c_str(), 0, nullptr, 0), 1);
    return kvtest::ReadFile(to);
  };
  auto press = [&](POINT device, WPARAM keys) { SendMessage(window, WM_LBUTTONDOWN, kButton | keys, Point(device)); };
  auto drag = [&](POINT from, POINT to, WPARAM keys) {
    press(from, keys);
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(window, WM_MOUSEMOVE, kButton | keys,
                  Point(POINT{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}));
    SendMessage(window, WM_LBUTTONUP, keys, Point(to));
  };
  auto click = [&](POINT design, WPARAM keys) {
    const POINT p = tree.Device(design);
    press(p, keys);
    SendMessage(window, WM_LBUTTONUP, keys, Point(p));
  };
  auto undo = [&]() { SendMessage(window, WM_COMMAND, kUndo, 0); };
  auto centre = [](const OBJECTSTR* o) { return POINT{o->x + o->width / 2, o->y + o->height / 2}; };

  // Two rectangles, side by side, drawn with the rectangle tool.
  SendMessage(window, WM_COMMAND, kPointer, 0);
  const POINT a0 = tree.At(15, 20), a1 = tree.At(30, 30), b0 = tree.At(55, 20), b1 = tree.At(70, 35);
  for (const auto& [from, to] : {std::pair{a0, a1}, std::pair{b0, b1}}) {
    SendMessage(window, WM_COMMAND, kRectangleTool, 0);
    drag(tree.Device(from), tree.Device(to), 0);
  }
  OBJECTSTR* b = d->pages[page].firstObject;
  ASSERT_NE(b, nullptr);
  OBJECTSTR* a = b->next;
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->type, OBJ_RECTANGLE);
  ASSERT_EQ(b->type, OBJ_RECTANGLE);
  const int32_t bWidth = b->width, bHeight = b->height;
  const std::string drawn = save();

  // Selected with a click and a Shift-click, and grouped.
  click(centre(a), 0);
  click(centre(b), kShift);
  ASSERT_EQ(view->selectedCount, 2);
  SendMessage(window, WM_COMMAND, kGroup, 0);
  auto* g = static_cast<GROUPSTR*>(d->pages[page].firstObject);
  ASSERT_EQ(g->type, OBJ_GROUP);
  ASSERT_EQ(g->memberCount, 2);
  // b was taken out first (the front of the list) and a pushed in front
  // of it: the chain is a, b.
  ASSERT_EQ(g->firstMember, a);
  ASSERT_EQ(a->next, b);
  EXPECT_EQ(g->x, a->x - 120);
  EXPECT_EQ(g->x + g->width, b->x + b->width + 120);
  const std::string grouped = save();
  undo();
  EXPECT_EQ(d->pages[page].firstObject->type, OBJ_RECTANGLE);
  EXPECT_TRUE(save() == drawn) << "the grouping undone";
  undo();
  ASSERT_EQ(d->pages[page].firstObject, g);
  EXPECT_TRUE(save() == grouped) << "the grouping redone";

  // The relation tool: a press on b's left edge, then on a's right edge.
  SendMessage(window, WM_COMMAND, kRelationTool, 0);
  EXPECT_EQ(view->toolMode, 17);
  const int32_t aRight = a->x + a->width;
  press(POINT{tree.Device(POINT{b->x, centre(b).y}).x - 1, tree.Device(centre(b)).y}, 0);
  SendMessage(window, WM_LBUTTONUP, 0, Point(tree.Device(centre(b))));
  EXPECT_EQ(view->currentObject, b);
  press(POINT{tree.Device(POINT{aRight, centre(a).y}).x + 1, tree.Device(centre(a)).y}, 0);
  SendMessage(window, WM_LBUTTONUP, 0, Point(tree.Device(centre(a))));
  ASSERT_NE(g->anchors, nullptr);
  EXPECT_EQ(b->x, aRight);
  EXPECT_EQ(b->width, bWidth);
  EXPECT_EQ(b->height, bHeight);
  EXPECT_EQ(g->x + g->width, b->x + b->width + 120);
  const std::string anchored = save();
  // The table as stored: per member, in chain order, its ordinal in the
  // chain and its left, top, right and bottom rules (mode, reference entry,
  // value) as i16: a keeps its size everywhere; b's left edge is on a's
  // right edge (mode 4, entry 0).
  const std::string table = Words({0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}) +
                            Words({1, 4, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0});
  EXPECT_NE(anchored.find(table), std::string::npos);
  EXPECT_EQ(grouped.find(table), std::string::npos);

  // The group pointer tool: a's right handle dragged 30 pixels to the
  // right widens a, and b follows its rule.
  SendMessage(window, WM_COMMAND, kGroupPointer, 0);
  click(centre(a), 0);
  ASSERT_EQ(view->currentObject, a);
  const int32_t aWidth = a->width;
  const POINT handle = tree.Device(POINT{a->x + a->width - a->marginRight, centre(a).y});
  drag(handle, POINT{handle.x + 30, handle.y}, 0);
  // (The edge may snap to the grid or a guide: it moved out, by about the
  // drag.)
  EXPECT_GT(a->width, aWidth);
  EXPECT_LT(a->width, aWidth + 60 * slack);
  EXPECT_EQ(b->x, a->x + a->width);
  EXPECT_EQ(b->width, bWidth);
  EXPECT_EQ(g->x + g->width, b->x + b->width + 120);
  const std::string resized = save();
  // Undo puts the copy of a kept at the press in its place in the group,
  // and b follows it back.
  undo();
  OBJECTSTR* back = g->firstMember;
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->next, nullptr);
  EXPECT_EQ(back->width, aWidth);
  EXPECT_EQ(back->next->x, back->x + back->width);
  EXPECT_EQ(g->anchors[0].member, back);
  EXPECT_TRUE(save() == anchored) << "the resize undone";
  undo();
  EXPECT_GT(g->firstMember->width, aWidth);
  EXPECT_TRUE(save() == resized) << "the resize redone";

  // The rotation tool turns the title frame (2400 x 1200 at (8200, 7200))
  // by its top right corner dragged below its middle: past 90 degrees it
  // snaps to a quarter turn.
  SendMessage(window, WM_COMMAND, kPointer, 0);
  OBJECTSTR* frame = FindFrame(d, page, 2400, 1200);
  ASSERT_NE(frame, nullptr);
  click(POINT{8300, 7300}, 0);
  ASSERT_EQ(view->currentObject, frame);
  SendMessage(window, WM_COMMAND, kRotationTool, 0);
  EXPECT_EQ(view->toolMode, 18);
  drag(tree.Device(POINT{10600, 7200}), tree.Device(POINT{9600, 9300}), 0);
  EXPECT_EQ(static_cast<TEXTFRAMESTR*>(frame)->rotation, 9000);
  const std::string turned = save();
  undo();
  EXPECT_EQ(static_cast<TEXTFRAMESTR*>(FindFrame(d, page, 2400, 1200))->rotation, 0);
  EXPECT_TRUE(save() == resized) << "the turn undone";
  undo();
  EXPECT_TRUE(save() == turned) << "the turn redone";
  EXPECT_EQ(gxScriptUnscripted(), 0);
  surface.reset();
  kvtest::CloseShellBoard(&tree);

  // Reopened: the group with its members where the rule put them, the
  // rule itself, and the turned frame.
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(dir + "/step" + std::to_string(saves) + ".kvd").c_str());
  ASSERT_NE(reopened, nullptr);
  DOCUMENTSTR* r = reopened->document;
  auto* rg = static_cast<GROUPSTR*>(r->pages[page].firstObject);
  ASSERT_EQ(rg->type, OBJ_GROUP);
  ASSERT_EQ(rg->memberCount, 2);
  OBJECTSTR* ra = rg->firstMember;
  OBJECTSTR* rb = ra->next;
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->x, ra->x + ra->width);
  EXPECT_EQ(rb->width, bWidth);
  ASSERT_NE(rg->anchors, nullptr);
  EXPECT_EQ(rg->anchors[1].member, rb);
  EXPECT_EQ(rg->anchors[1].rules[0][0], 4);
  EXPECT_EQ(rg->anchors[1].rules[0][1], 0);
  OBJECTSTR* rf = nullptr;
  for (OBJECTSTR* o = r->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->rotation == 9000) rf = o;
  EXPECT_NE(rf, nullptr);
  winFreeLoadedDocument(reopened);
}

}  // namespace
