// Every item the menu rules name, in a menu prepared for the sample
// project's design view in each tool and selection: the pointer with
// nothing selected, with one text frame, with two objects, the text tool,
// and the text tool with the cells of a new table selected. Then the
// table and border commands that go by the tool and the selection. The expectations are written from the rules' tables: which item is
// enabled or grayed, checked or not, and the texts some items take.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "kvtest.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"
#include "windows/viewcommand.h"
#include "windows/viewmenu.h"

namespace {

enum State { kNone, kFrame, kTwo, kText, kCells, kStates };
const char* const kStateNames[kStates] = {"pointer, nothing selected", "pointer, one text frame",
                                          "pointer, two objects", "text tool", "text tool, table cells"};

// One item in the four states: its text (null: not looked at), enabled
// and checked (-1: not looked at).
struct Row {
  uint32_t id;
  const char16_t* text[kStates];
  int8_t enabled[kStates];
  int8_t checked[kStates];
};

constexpr const char16_t* kAny = nullptr;

std::u16string Text(GXMENUOBJ* menu, uint32_t id) {
  for (int32_t i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuItemID(menu, i) != id) continue;
    char16_t text[81] = {};
    gxGetMenuString(menu, i, text, 81);
    return text;
  }
  return u"(missing)";
}
#define SAME(x) {x, x, x, x, x}

class MenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("menucommands");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVMENUCOMMANDSTEST", &tree_));
    gxClearUndo(nullptr);
  }
  void TearDown() override { kvtest::CloseShellBoard(&tree_); }

  // The objects of the view's page, front first.
  std::vector<OBJECTSTR*> PageObjects() {
    std::vector<OBJECTSTR*> out;
    int32_t count = 0;
    OBJECTSTR* o = viewFirstObject(tree_.view, &count);
    for (int32_t i = 0; o && i < count; ++i, o = o->next) out.push_back(o);
    return out;
  }

  // A table of 2 rows and 3 columns drawn with the table tool: the view
  // edits its first cell in the text tool afterwards.
  bool DrawTable() {
    VIEWSTR* v = tree_.view;
    HWND w = tree_.window;
    SendMessage(w, WM_COMMAND, 497, 0);
    SendMessage(w, WM_COMMAND, 547, 0);
    if (v->toolMode != 7) return false;
    const POINT a = tree_.Device(tree_.At(20, 20)), b = tree_.Device(tree_.At(80, 45));
    auto point = [](POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); };
    gxScriptAdd("dialog 2018: set 0 2; set 1 3; ok");
    SendMessage(w, WM_LBUTTONDOWN, 1, point(a));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(w, WM_MOUSEMOVE, 1, point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
    SendMessage(w, WM_LBUTTONUP, 0, point(b));
    gxClearUndo(nullptr);
    return v->toolMode == WIN_TOOL_TEXT && v->cellGrid && v->currentObject && v->currentObject->type == OBJ_TABLE;
  }

  // Puts the view into a state; false when the sample does not allow it.
  bool Enter(State s) {
    VIEWSTR* v = tree_.view;
    winSetToolMode(v, WIN_TOOL_POINTER, 0);
    viewSelectObject(v, nullptr, 0);
    v->zoomMode = 0;
    v->zoom = 1200;
    std::vector<OBJECTSTR*> objects = PageObjects();
    OBJECTSTR* frame = nullptr;
    for (OBJECTSTR* o : objects)
      if (o->type == OBJ_TEXTFRAME && !(o->flags & 0x4000)) frame = o;
    switch (s) {
      case kNone:
        return v->selectedCount == 0;
      case kFrame:
        if (!frame) return false;
        viewSelectObject(v, frame, 0);
        return v->selectedCount == 1 && v->currentObject == frame;
      case kTwo: {
        int32_t added = 0;
        for (OBJECTSTR* o : objects) {
          if (o->flags & 0x4000) continue;
          viewSelectObject(v, o, added ? 1 : 0);
          if (++added == 2) break;
        }
        return v->selectedCount == 2;
      }
      case kText:
        winSetToolMode(v, WIN_TOOL_TEXT, 0);
        return winIsTextMode(v->toolMode) && v->selectionMode != 3;
      case kCells:
        // Select Table: every cell of the table being edited.
        if (!DrawTable()) return false;
        SendMessage(tree_.window, WM_COMMAND, 614, 0);
        v->zoomMode = 0;
        v->zoom = 1200;
        return v->toolMode == WIN_TOOL_TEXT && v->selectionMode == 2;
      default:
        return false;
    }
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
};

TEST_F(MenuCommands, EveryRuledItemInEachToolAndSelection) {
  const DOCUMENTSTR* d = tree_.view->document;
  // The sample has a playlist with rows and a file merge source.
  ASSERT_TRUE(d->mergeSourceName && d->mergeSourceName[0]);
  ASSERT_EQ(d->mergeSource, nullptr);  // named, not opened yet
  ASSERT_NE(d->playlists, nullptr);
  const int8_t rowsShown = d->playlistCount > 0 ? 1 : 0;
  const char16_t* playlistText = d->showPlaylistValues ? u"&Display Playlist Fields" : u"&Display Playlist Data";

  // Columns: nothing selected, one text frame, two objects, text tool.
  const Row rows[] = {
      // Undo, clipboard, find.
      {336, SAME(u"Can't &Undo\tCtrl+Z"), SAME(0), SAME(-1)},
      {455, {u"Cu&t\tCtrl+X", u"Cu&t Object\tCtrl+X", u"Cu&t Objects\tCtrl+X", u"Cu&t\tCtrl+X", u"Cu&t Cells\tCtrl+X"},
       {0, 1, 1, 0, 1}, SAME(-1)},
      {456, {u"&Copy\tCtrl+C", u"&Copy Object\tCtrl+C", u"&Copy Objects\tCtrl+C", u"&Copy\tCtrl+C",
             u"&Copy Cells\tCtrl+C"},
       {0, 1, 1, 0, 1}, SAME(-1)},
      {460, SAME(kAny), SAME(1), SAME(-1)},
      {461, SAME(kAny), SAME(1), SAME(-1)},
      {462, SAME(u"Find &Next\tF3"), SAME(0), SAME(-1)},
      {463, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {464, SAME(kAny), {0, 1, 1, 0, 0}, SAME(-1)},
      {465, SAME(kAny), {0, 1, 1, 0, 0}, SAME(-1)},
      {570, SAME(u"Insert Fi&eld..."), SAME(1), SAME(-1)},
      {586, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {587, SAME(kAny), SAME(1), SAME(-1)},
      {4071, SAME(kAny), SAME(1), SAME(-1)},
      // View and display (100 %, zoom mode 0; no speed tools or strips).
      {348, SAME(kAny), SAME(-1), SAME(0)},
      {349, SAME(kAny), SAME(-1), SAME(0)},
      {350, SAME(kAny), SAME(-1), SAME(0)},
      {480, SAME(kAny), SAME(-1), SAME(1)},
      {481, SAME(kAny), SAME(-1), SAME(0)},
      {486, SAME(kAny), SAME(-1), SAME(0)},
      {496, SAME(kAny), SAME(-1), {0, 0, 0, 1, 1}},
      {497, SAME(kAny), SAME(-1), {1, 1, 1, 0, 0}},
      // Format.
      {507, SAME(kAny), SAME(1), SAME(-1)},
      {514, SAME(kAny), SAME(1), SAME(-1)},
      {508, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {509, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {520, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {526, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {530, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {533, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {534, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {510, SAME(kAny), SAME(1), SAME(-1)},
      {511, SAME(kAny), SAME(1), SAME(-1)},
      {512, SAME(kAny), SAME(1), SAME(-1)},
      {513, SAME(kAny), SAME(1), SAME(-1)},
      // Borders: a text frame takes shades, borders and shadows, not lines;
      // the text tool offers them on paragraphs and cells.
      {521, SAME(kAny), {0, 1, -1, 1, 1}, SAME(-1)},
      {522, SAME(kAny), {0, 0, -1, 0, 0}, SAME(-1)},
      {523, SAME(kAny), {0, 1, -1, 1, 1}, SAME(-1)},
      {700, SAME(kAny), {0, 1, -1, 1, 1}, SAME(-1)},
      {582, SAME(kAny), {1, 1, 1, 0, 0}, SAME(-1)},
      {583, SAME(kAny), {1, 1, 1, 0, 0}, SAME(-1)},
      {584, SAME(kAny), {1, 1, 1, 0, 0}, SAME(-1)},
      // A page break only in the main flow (or a story of pages): not in a
      // cell.
      {573, {u"&Page", u"&Page", u"&Page", u"&Page Break", u"&Page Break"}, {1, 1, 1, -1, 0}, SAME(-1)},
      {590, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      {630, SAME(kAny), {0, 0, 0, 1, 1}, SAME(-1)},
      // Objects and tables.
      {548, SAME(kAny), {0, 1, 0, -1, -1}, SAME(-1)},
      {652, SAME(kAny), {0, 1, 0, -1, -1}, SAME(-1)},
      {549, {u"&Group", u"&Group", u"&Group", kAny, kAny}, {0, 0, 1, -1, -1}, SAME(-1)},
      {609, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      {610, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      {611, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      {612, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      {613, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      {614, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      {615, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      {616, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      {617, SAME(kAny), {0, 0, 0, 0, 1}, SAME(-1)},
      // Frame modes only for a text frame (a table is not one).
      {695, SAME(kAny), {0, 1, -1, -1, 0}, {0, -1, -1, -1, 0}},
      {696, SAME(kAny), {0, 1, -1, -1, 0}, {0, -1, -1, -1, 0}},
      {697, SAME(kAny), {0, 1, -1, -1, 0}, {0, -1, -1, -1, 0}},
      // Files, playlists and merge data (no mail on this system).
      {451, SAME(kAny), SAME(0), SAME(-1)},
      // Edit Active Playlist's rule settles 608 and 211.
      {209, SAME(kAny), SAME(-1), SAME(-1)},
      {608, SAME(kAny), SAME(1), SAME(-1)},
      {211, SAME(playlistText), SAME(rowsShown), SAME(-1)},
      {504, SAME(kAny), SAME(1), SAME(-1)},
      {4070, SAME(kAny), SAME(1), SAME(-1)},
      {4017, SAME(kAny), SAME(1), SAME(-1)},
      {4063, SAME(kAny), SAME(1), SAME(-1)},
      {622, SAME(kAny), SAME(1), SAME(-1)},
      {4067, SAME(kAny), SAME(1), SAME(-1)},
      {4065, SAME(kAny), SAME(0), SAME(-1)},
      {4068, SAME(kAny), SAME(0), SAME(-1)},
      {4066, SAME(u"Detach Merge File"), SAME(1), SAME(-1)},
      {4069, SAME(u"Detach Merge File"), SAME(1), SAME(-1)},
  };
  // Items no rule names keep their state: 4018 grayed stays grayed.
  for (int32_t s = 0; s < kStates; ++s) {
    SCOPED_TRACE(kStateNames[s]);
    ASSERT_TRUE(Enter(static_cast<State>(s)));
    GXMENUOBJ* bar = gxLoadMenu(gxGetAppRes(), 2000);
    ASSERT_NE(bar, nullptr);
    GXMENUOBJ* menu = GetSubMenu(bar, 1);
    ASSERT_NE(menu, nullptr);
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    for (const Row& r : rows) AppendMenu(menu, MF_STRING, r.id, u"item");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 4018, u"Insert &Address Block...");
    winViewInitMenuPopup(tree_.view, menu);
    for (const Row& r : rows) {
      const uint32_t state = GetMenuState(menu, r.id, MF_BYCOMMAND);
      ASSERT_NE(state, 0xFFFFFFFFu) << r.id;
      if (r.enabled[s] >= 0) {
        EXPECT_EQ((state & MF_GRAYED) == 0, r.enabled[s] == 1) << "enabled " << r.id;
      }
      if (r.checked[s] >= 0) {
        EXPECT_EQ((state & MF_CHECKED) != 0, r.checked[s] == 1) << "checked " << r.id;
      }
      if (r.text[s]) {
        EXPECT_EQ(Text(menu, r.id), r.text[s]) << "text " << r.id;
      }
    }
    EXPECT_TRUE(GetMenuState(menu, 4018, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(bar);
  }
}

// Borders on a cell range goes by the tool: the text tool itself edits
// the borders of objects, its table sub-modes the cells' borders. Command
// 617 makes the table being edited the one selected object.
TEST_F(MenuCommands, BordersAndSelectTableGoByTheToolAndSelection) {
  ASSERT_TRUE(DrawTable());
  VIEWSTR* v = tree_.view;
  SendMessage(tree_.window, WM_COMMAND, 614, 0);
  ASSERT_EQ(v->selectionMode, 2);
  OBJECTSTR* table = v->currentObject;
  const struct {
    int32_t tool;
  } cases[] = {{1}, {2}, {3}, {4}};
  // Each opens the box border dialog: the text tool on the selected
  // objects (here the table), its table sub-modes on the cell range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    v->toolMode = c.tool;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 2019: cancel"));
    winViewCommand(v, 521, 0, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  gxScriptClear();
  v->toolMode = WIN_TOOL_TEXT;
  winViewCommand(v, 617, 0, 0);
  EXPECT_EQ(v->toolMode, WIN_TOOL_POINTER);
  EXPECT_EQ(v->currentObject, table);
  EXPECT_EQ(v->selectedCount, 1);
  // Without a table being edited there is nothing to select.
  viewSelectObject(v, nullptr, 0);
  v->cellGrid = nullptr;
  EXPECT_EQ(txtSelectCurrentTable(v), 0);
  winViewCommand(v, 617, 0, 0);
  EXPECT_EQ(v->selectedCount, 0);
}

}  // namespace
