// Every item the menu rules name, in a menu prepared for the sample
// project's design view: in every tool with two objects selected, and in
// each kind of selection (nothing, one text frame, one picture, one group,
// two objects, a caret, selected text, table cells, a frame held whole in
// the text tool). Then the switches each item shows, the paste items after
// each kind of copy, and the table and border commands that go by the tool
// and the selection. The expectations are written from the rules' tables:
// which item is enabled or grayed, checked or not, and the texts some items
// take.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "kvtest.h"
#include "edit/objclipboard.h"
#include "text/charsel.h"
#include "text/textenter.h"
#include "windows/viewroute.h"
#include "windows/shellstate.h"
#include "windows/tests/shellboard.h"
#include "windows/recentmenu.h"
#include "windows/toolmode.h"
#include "windows/viewcommand.h"
#include "windows/viewmenu.h"

namespace {

enum State { kNone, kFrame, kPicture, kGroup, kTwo, kCaret, kText, kCells, kWhole, kStates };
const char* const kStateNames[kStates] = {
    "pointer, nothing selected", "pointer, one text frame", "pointer, one picture", "pointer, one group",
    "pointer, a frame and a picture", "text tool, a caret in the main flow", "text tool, a frame's text selected",
    "text tool, table cells", "text tool, a frame held whole"};

// One item in every state: its text (null: not looked at), enabled and
// checked (-1: not looked at).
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
#define SAME(x) {x, x, x, x, x, x, x, x, x}
// Pointer states, then the four text-tool states.
#define BY_TOOL(p, t) {p, p, p, p, p, t, t, t, t}

class MenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("menucommands");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVMENUCOMMANDSTEST", &tree_));
    tree_.view->active = 1;
    gxClearUndo(nullptr);
  }
  void TearDown() override { kvtest::CloseShellBoard(&tree_); }

  // The objects of the view's page, front first (objects laid in the text
  // left out).
  std::vector<OBJECTSTR*> PageObjects() {
    std::vector<OBJECTSTR*> out;
    int32_t count = 0;
    OBJECTSTR* o = viewFirstObject(tree_.view, &count);
    for (int32_t i = 0; o && i < count; ++i, o = o->next)
      if (!(o->flags & OF_INLINE)) out.push_back(o);
    return out;
  }
  OBJECTSTR* First(uint8_t type) {
    for (OBJECTSTR* o : PageObjects())
      if (o->type == type) return o;
    return nullptr;
  }
  // A text frame whose story holds text.
  OBJECTSTR* FrameWithText() {
    for (OBJECTSTR* o : PageObjects()) {
      if (o->type != OBJ_TEXTFRAME) continue;
      const TEXTSTORESTR* story = static_cast<TEXTFRAMESTR*>(o)->store;
      if (story && story->first && story->first->length > 1) return o;
    }
    return nullptr;
  }
  void Select(std::initializer_list<OBJECTSTR*> objects) {
    int32_t added = 0;
    for (OBJECTSTR* o : objects) viewSelectObject(tree_.view, o, added++ ? 1 : 0);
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
    OBJECTSTR* frame = FrameWithText();
    OBJECTSTR* picture = First(OBJ_PICTURE);
    if (!frame || !picture) return false;
    switch (s) {
      case kNone:
        return v->selectedCount == 0;
      case kFrame:
        Select({frame});
        return v->selectedCount == 1 && v->currentObject == frame;
      case kPicture:
        Select({picture});
        return v->selectedCount == 1 && v->currentObject == picture;
      case kGroup: {
        Select({frame, picture});
        winViewCommand(v, 549, 0, 0);
        return v->selectedCount == 1 && v->currentObject && v->currentObject->type == OBJ_GROUP;
      }
      case kTwo:
        Select({frame, picture});
        return v->selectedCount == 2;
      case kCaret:
        winSetToolMode(v, WIN_TOOL_TEXT, 0);
        txtActivateStore(v->document->mainText, v);
        return winIsTextMode(v->toolMode) && v->selectionMode == 0 && v->editStore &&
               (v->editStore->flags & TS_KIND) == TS_KIND_MAIN;
      case kText:
        // Tab into the frame: its whole text selected.
        winSetToolMode(v, WIN_TOOL_TEXT, 0);
        txtFrameEnterText(v, frame, TXTDIR_NEXT);
        return v->toolMode == WIN_TOOL_TEXT && v->selectionMode == 1 && v->editStore &&
               (v->editStore->flags & TS_KIND) == TS_KIND_FRAME;
      case kCells:
        // Select Rows: the cells of the first row of the table being edited
        // (every cell would be the table taken whole).
        if (!DrawTable()) return false;
        SendMessage(tree_.window, WM_COMMAND, 615, 0);
        v->zoomMode = 0;
        v->zoom = 1200;
        return v->toolMode == WIN_TOOL_TEXT && v->selectionMode == 2;
      case kWhole:
        winSetToolMode(v, WIN_TOOL_TEXT, 0);
        txtFrameEnterText(v, frame, TXTDIR_NEXT);
        winToggleObjectSelect(v);
        return v->toolMode == WIN_TOOL_TEXT && v->selectionMode == 3 && v->selectedCount == 1 &&
               v->currentObject == frame;
      default:
        return false;
    }
  }

  // A menu of the given items prepared for the view as it stands, with the
  // two Insert Address Block items no rule names at the end, one grayed and
  // one enabled.
  GXMENUOBJ* Prepare(const std::vector<uint32_t>& ids) {
    GXMENUOBJ* bar = gxLoadMenu(gxGetAppRes(), 2000);
    if (!bar) return nullptr;
    GXMENUOBJ* menu = GetSubMenu(bar, 1);
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    for (uint32_t id : ids) AppendMenu(menu, MF_STRING, id, u"item");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 4018, u"Insert &Address Block...");
    AppendMenu(menu, MF_STRING, 4064, u"Insert &Address Block...");
    winViewInitMenuPopup(tree_.view, menu);
    bar_ = bar;
    return menu;
  }
  void Done() {
    if (bar_) DestroyMenu(bar_);
    bar_ = nullptr;
  }
  bool Checked(GXMENUOBJ* menu, uint32_t id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
  bool Enabled(GXMENUOBJ* menu, uint32_t id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) == 0; }

  std::string dir_;
  kvtest::ShellBoard tree_;
  GXMENUOBJ* bar_ = nullptr;
};

TEST_F(MenuCommands, EveryRuledItemInEachKindOfSelection) {
  const DOCUMENTSTR* d = tree_.view->document;
  // The sample has a playlist with rows and a file merge source; the
  // process has no printer of its own (text is measured on the off-screen
  // band context), no mail, and no search was made.
  ASSERT_TRUE(d->mergeSourceName && d->mergeSourceName[0]);
  ASSERT_EQ(d->mergeSource, nullptr);  // named, not opened yet
  ASSERT_NE(d->playlists, nullptr);
  const int8_t printer = d->infoContext && d->infoContext != winShell()->bandDC ? 1 : 0;
  const char16_t* playlistText = d->showPlaylistValues ? u"&Display Playlist Fields" : u"&Display Playlist Data";

  // Columns: nothing, frame, picture, group, frame and picture (pointer);
  // caret, text, cells, frame whole (text tool).
  const Row rows[] = {
      // Undo, clipboard (empty), find.
      {336, SAME(u"Can't &Undo\tCtrl+Z"), SAME(0), SAME(-1)},
      {455,
       {u"Cu&t\tCtrl+X", u"Cu&t Object\tCtrl+X", u"Cu&t Object\tCtrl+X", u"Cu&t Object\tCtrl+X",
        u"Cu&t Objects\tCtrl+X", u"Cu&t\tCtrl+X", u"Cu&t Text\tCtrl+X", u"Cu&t Cells\tCtrl+X",
        u"Cu&t Object\tCtrl+X"},
       {0, 1, 1, 1, 1, 0, 1, 1, 1}, SAME(-1)},
      {456,
       {u"&Copy\tCtrl+C", u"&Copy Object\tCtrl+C", u"&Copy Object\tCtrl+C", u"&Copy Object\tCtrl+C",
        u"&Copy Objects\tCtrl+C", u"&Copy\tCtrl+C", u"&Copy Text\tCtrl+C", u"&Copy Cells\tCtrl+C",
        u"&Copy Object\tCtrl+C"},
       {0, 1, 1, 1, 1, 0, 1, 1, 1}, SAME(-1)},
      {457, SAME(u"&Paste\tCtrl+V"), SAME(0), SAME(-1)},
      {136, SAME(kAny), SAME(0), SAME(-1)},
      {458, SAME(kAny), SAME(0), SAME(-1)},
      {460, SAME(kAny), SAME(1), SAME(-1)},
      {461, SAME(kAny), SAME(1), SAME(-1)},
      {462, SAME(u"Find &Next\tF3"), SAME(0), SAME(-1)},
      {463, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {464, SAME(kAny), {0, 1, 1, 1, 1, 0, 0, 0, 1}, SAME(-1)},
      {465, SAME(kAny), {0, 1, 1, 1, 1, 0, 0, 0, 1}, SAME(-1)},
      {570, SAME(u"Insert Fi&eld..."), SAME(1), SAME(-1)},
      {586, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {587, SAME(kAny), SAME(1), SAME(-1)},
      {4071, SAME(kAny), SAME(1), SAME(-1)},
      // View and display (100 %, zoom mode 0; no speed tools or strips).
      {348, SAME(kAny), SAME(-1), SAME(0)},
      {349, SAME(kAny), SAME(-1), SAME(0)},
      {350, SAME(kAny), SAME(-1), SAME(0)},
      {480, SAME(kAny), SAME(-1), SAME(1)},
      {481, SAME(kAny), SAME(-1), SAME(0)},
      {486, SAME(kAny), SAME(-1), SAME(0)},
      {496, SAME(kAny), SAME(-1), BY_TOOL(0, 1)},
      {497, SAME(kAny), SAME(-1), BY_TOOL(1, 0)},
      // Format.
      {507, SAME(kAny), SAME(1), SAME(-1)},
      {514, SAME(kAny), SAME(1), SAME(-1)},
      {508, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {509, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {520, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {526, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {530, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {533, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {534, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      // Style and alignment checks from the insertion format in every tool:
      // the sample's text is plain and set left; with nothing selected, or
      // only a picture, nothing gives a format and nothing is checked.
      {510, SAME(kAny), SAME(1), SAME(0)},
      {511, SAME(kAny), SAME(1), SAME(0)},
      {512, SAME(kAny), SAME(1), SAME(0)},
      {513, SAME(kAny), SAME(1), SAME(0)},
      {515, SAME(kAny), SAME(-1), {0, 1, 0, 1, 1, 1, 1, 1, 1}},
      {516, SAME(kAny), SAME(-1), SAME(0)},
      {517, SAME(kAny), SAME(-1), SAME(0)},
      {518, SAME(kAny), SAME(-1), SAME(0)},
      // Borders by the selected types: a frame takes shades, borders and
      // shadows; a picture borders; lines and shapes alone take Lines; a
      // group its members' dialogs. The text tool offers them on paragraphs
      // and cells.
      {521, SAME(kAny), {0, 1, 1, 1, 1, 1, 1, 1, 1}, SAME(-1)},
      {522, SAME(kAny), SAME(0), SAME(-1)},
      {523, SAME(kAny), {0, 1, 0, 1, 1, 1, 1, 1, 1}, SAME(-1)},
      {700, SAME(kAny), {0, 1, 0, 1, 1, 1, 1, 1, 1}, SAME(-1)},
      // Plain flows: the main flow and a frame's story, not a cell's.
      {531, SAME(kAny), {0, 0, 0, 0, 0, 1, 1, 0, 1}, SAME(-1)},
      {571, SAME(kAny), {0, 0, 0, 0, 0, 1, 1, 0, 1}, SAME(-1)},
      {572, SAME(kAny), {0, 0, 0, 0, 0, 1, 1, 0, 1}, SAME(-1)},
      // A page break only in the main flow or a story of several pages.
      {573, BY_TOOL(u"&Page", u"&Page Break"), {1, 1, 1, 1, 1, 1, 0, 0, 0}, SAME(-1)},
      {582, SAME(kAny), BY_TOOL(1, 0), SAME(-1)},
      {583, SAME(kAny), BY_TOOL(1, 0), SAME(-1)},
      {584, SAME(kAny), BY_TOOL(1, 0), SAME(-1)},
      {590, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      {630, SAME(kAny), BY_TOOL(0, 1), SAME(-1)},
      // Objects and tables.
      // The frame being edited is the view's current object, and so is the
      // table whose cells are selected.
      {548, SAME(kAny), {0, 1, 1, 1, 0, 0, 1, 1, 1}, SAME(-1)},
      {652, SAME(kAny), {0, 1, 1, 1, 0, 0, 1, 1, 1}, SAME(-1)},
      // The sample's OLE container holds no links: the links item is grayed.
      {566, SAME(kAny), SAME(0), SAME(-1)},
      {549, {u"&Group", u"&Group", u"&Group", u"Un&group", u"&Group", u"&Group", u"&Group", u"&Group", u"&Group"},
       {0, 0, 0, 1, 1, 0, 0, 0, 0}, SAME(-1)},
      {609, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      {610, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      {611, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      {612, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      {613, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      {614, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      {615, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      {616, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      {617, SAME(kAny), {0, 0, 0, 0, 0, 0, 0, 1, 0}, SAME(-1)},
      // Frame modes only while a text frame is the current object (a
      // table, a picture or a group is none).
      {695, SAME(kAny), {0, 1, 0, 0, -1, 0, 1, 0, 1}, {0, -1, 0, 0, -1, 0, -1, 0, -1}},
      {696, SAME(kAny), {0, 1, 0, 0, -1, 0, 1, 0, 1}, {0, -1, 0, 0, -1, 0, -1, 0, -1}},
      {697, SAME(kAny), {0, 1, 0, 0, -1, 0, 1, 0, 1}, {0, -1, 0, 0, -1, 0, -1, 0, -1}},
      // Files, printing, playlists and merge data.
      {448, SAME(kAny), SAME(printer), SAME(-1)},
      {451, SAME(kAny), SAME(0), SAME(-1)},
      // Edit Active Playlist's rule settles 608 and 211.
      {209, SAME(kAny), SAME(-1), SAME(-1)},
      // The sample's design is bound to its playlist, which names no kind:
      // no playlist fields to insert or show.
      {608, SAME(kAny), SAME(0), SAME(-1)},
      {211, SAME(playlistText), SAME(0), SAME(-1)},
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
  std::vector<uint32_t> ids;
  for (const Row& r : rows) ids.push_back(r.id);
  // The group is made of the frame and the picture, so it comes last.
  for (int32_t s : {kNone, kFrame, kPicture, kTwo, kCaret, kText, kCells, kWhole, kGroup}) {
    SCOPED_TRACE(kStateNames[s]);
    ASSERT_TRUE(Enter(static_cast<State>(s)));
    gxClearUndo(nullptr);
    GXMENUOBJ* menu = Prepare(ids);
    ASSERT_NE(menu, nullptr);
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
    // Items no rule names keep their state: 4018 grayed stays grayed, 4064
    // enabled stays enabled.
    EXPECT_FALSE(Enabled(menu, 4018));
    EXPECT_TRUE(Enabled(menu, 4064));
    Done();
  }
}

// Every tool, with a text frame and a picture selected where the tool
// keeps a selection: the items that go by the tool.
TEST_F(MenuCommands, EveryToolWithTwoObjects) {
  struct Tool {
    int32_t mode;
    const char* name;
    bool text;     // the text-tool items: enabled; 496 checked
    bool arrange;  // Bring To Front and Send To Back
    bool group;    // Group
  };
  const Tool tools[] = {
      {1, "text", true, false, false},
      {2, "table border (left)", true, false, false},
      {3, "table border (right)", true, false, false},
      {4, "text sub-mode", true, false, false},
      {5, "pointer", false, true, true},
      {6, "text frame", false, false, true},
      {7, "table", false, false, true},
      {8, "picture", false, false, true},
      {9, "zoom to area", false, false, true},
      {10, "crop", false, true, true},
      {11, "line", false, false, true},
      {12, "rectangle", false, false, true},
      {13, "rounded rectangle", false, false, true},
      {14, "ellipse", false, false, true},
      {15, "text effect", false, false, true},
      {16, "group pointer", false, false, false},
      {17, "group relation", false, false, false},
      {18, "rotation", false, true, true},
      {19, "rotation, no object yet", false, false, true},
      {20, "OLE object", false, false, true},
      {21, "transparency", false, false, true},
      {22, "barcode", false, false, true},
      {23, "background size and position", false, false, true},
  };
  const uint32_t textItems[] = {463, 586, 508, 509, 520, 526, 530, 533, 534, 590, 630, 571, 572, 531};
  const uint32_t objectItems[] = {582, 583, 584};
  std::vector<uint32_t> ids = {464, 465, 549, 496, 497, 573, 455, 456};
  ids.insert(ids.end(), std::begin(textItems), std::end(textItems));
  ids.insert(ids.end(), std::begin(objectItems), std::end(objectItems));
  VIEWSTR* v = tree_.view;
  OBJECTSTR* frame = FrameWithText();
  OBJECTSTR* picture = First(OBJ_PICTURE);
  ASSERT_TRUE(frame && picture);
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    winSetToolMode(v, WIN_TOOL_POINTER, 0);
    viewSelectObject(v, nullptr, 0);
    if (t.text) {
      // The text tool and its sub-modes edit the main flow.
      winSetToolMode(v, WIN_TOOL_TEXT, 0);
      v->toolMode = static_cast<int8_t>(t.mode);
    } else {
      winSetToolMode(v, t.mode, 0);
      Select({frame, picture});
      ASSERT_EQ(v->selectedCount, 2);
    }
    ASSERT_EQ(v->toolMode, t.mode);
    GXMENUOBJ* menu = Prepare(ids);
    ASSERT_NE(menu, nullptr);
    for (uint32_t id : textItems) EXPECT_EQ(Enabled(menu, id), t.text) << id;
    for (uint32_t id : objectItems) EXPECT_EQ(Enabled(menu, id), !t.text) << id;
    EXPECT_EQ(Checked(menu, 496), t.text);
    EXPECT_EQ(Checked(menu, 497), !t.text);
    EXPECT_EQ(Text(menu, 573), t.text ? u"&Page Break" : u"&Page");
    EXPECT_TRUE(Enabled(menu, 573));  // the main flow, or no text tool
    EXPECT_EQ(Enabled(menu, 464), t.arrange);
    EXPECT_EQ(Enabled(menu, 465), t.arrange);
    EXPECT_EQ(Text(menu, 549), u"&Group");
    EXPECT_EQ(Enabled(menu, 549), t.group);
    // Outside the text tools the copy items name the objects.
    EXPECT_EQ(Text(menu, 456), t.text ? u"&Copy\tCtrl+C" : u"&Copy Objects\tCtrl+C");
    Done();
    if (t.text) v->toolMode = WIN_TOOL_TEXT;
  }
}

// Each switch shows in its item: the view's option flags, the document's
// flags, view flags and state, the grid snap; and the zoom in the zoom
// items.
TEST_F(MenuCommands, EachSwitchShowsInItsItem) {
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  uint32_t viewOptions = v->optionFlags;
  uint32_t docFlags = d->flags, docViewFlags = d->viewFlags, docState = d->state;
  uint32_t snap = d->gridSnap;
  struct Switch {
    uint32_t id;
    uint32_t* word;
    uint32_t bit;
    bool checkedWhenSet;
  };
  const Switch switches[] = {
      {488, &viewOptions, 0x10, true},  {494, &viewOptions, 0x20, true},  {499, &viewOptions, 0x01, true},
      {501, &viewOptions, 0x08, true},  {502, &viewOptions, 0x02, true},  {503, &viewOptions, 0x80, false},
      {505, &viewOptions, 0x800, true}, {492, &docFlags, 0x0008, false},  {500, &docFlags, 0x0080, true},
      {559, &snap, 0x1, true},          {560, &docViewFlags, 0x1, true},  {564, &docState, 0x10, true},
  };
  auto apply = [&] {
    v->optionFlags = viewOptions;
    d->flags = docFlags;
    d->viewFlags = docViewFlags;
    d->state = docState;
    d->gridSnap = static_cast<decltype(d->gridSnap)>(snap);
  };
  std::vector<uint32_t> ids;
  for (const Switch& s : switches) ids.push_back(s.id);
  const uint32_t saved[] = {viewOptions, docFlags, docViewFlags, docState, snap};
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.id);
    for (bool set : {false, true}) {
      *s.word = set ? (*s.word | s.bit) : (*s.word & ~s.bit);
      apply();
      GXMENUOBJ* menu = Prepare(ids);
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(Checked(menu, s.id), set == s.checkedWhenSet) << (set ? "set" : "clear");
      Done();
    }
    viewOptions = saved[0], docFlags = saved[1], docViewFlags = saved[2], docState = saved[3], snap = saved[4];
    apply();
  }
  // Zoom: mode 0 at 75 % checks Custom, at 100 % Actual Size; fitted modes.
  const struct {
    int32_t mode, zoom;
    uint32_t checked;
  } zooms[] = {{0, 1200, 480}, {0, 1600, 486}, {0, 600, 486}, {1, 1200, 481}, {2, 1200, 486}, {3, 1200, 486}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.zoom);
    v->zoomMode = z.mode;
    v->zoom = z.zoom;
    GXMENUOBJ* menu = Prepare({480, 481, 486});
    for (uint32_t id : {480u, 481u, 486u}) EXPECT_EQ(Checked(menu, id), id == z.checked) << z.mode << " " << id;
    Done();
  }
  v->zoomMode = 0;
  v->zoom = 1200;
}

// Insert Playlist Field goes by the kind of the playlist bound to the
// view's current design, not by the document having a playlist: the
// sample's design is bound to its playlist, which names no kind.
TEST_F(MenuCommands, PlaylistItemsFollowTheCurrentDesignsPlaylist) {
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  ASSERT_EQ(d->playlistCount, 1) << "the sample carries a playlist";
  BLOCKSTR* block = mfBlock(d->layoutSet, v->layout, v->block);
  ASSERT_NE(block, nullptr);
  ASSERT_GE(v->design, 0);
  ASSERT_LT(v->design, block->designCount);
  LABELDESIGNSTR& row = block->rows[v->design];
  const int32_t bound = row.playlist;
  PLAYLISTSTR& playlist = d->playlists[0];
  const PLAYLISTSTR saved = playlist;
  char16_t one[] = u"1", audio[] = u"2";
  PLSECTIONSTR kind{};
  kind.name = one;
  kind.value = audio;
  const struct {
    const char* what;
    int32_t playlist;
    bool kind;
    bool enabled;
  } cases[] = {
      {"bound to a playlist of no kind", 0, false, false},
      {"bound to an audio playlist", 0, true, true},
      {"bound to nothing", -1, true, false},
      {"bound past the document's playlists", 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    row.playlist = c.playlist;
    playlist = c.kind ? PLAYLISTSTR{1, &kind} : saved;
    GXMENUOBJ* menu = Prepare({209, 608});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Enabled(menu, 608), c.enabled);
    Done();
  }
  playlist = saved;
  row.playlist = bound;
}

// Alignment and frame modes as the commands set them: the item of the
// value in force is the one checked; choosing a frame's mode again clears
// it.
TEST_F(MenuCommands, AlignmentAndFrameModeFollowTheirCommands) {
  VIEWSTR* v = tree_.view;
  ASSERT_TRUE(Enter(kText));
  for (uint32_t command : {517u, 518u, 516u, 515u}) {
    SCOPED_TRACE(command);
    winViewCommand(v, command, 0, 0);
    GXMENUOBJ* menu = Prepare({515, 516, 517, 518});
    for (uint32_t id = 515; id <= 518; ++id) EXPECT_EQ(Checked(menu, id), id == command) << id;
    Done();
  }
  ASSERT_TRUE(Enter(kFrame));
  const struct {
    uint32_t command;
    uint32_t checked;  // 0: none
  } steps[] = {{696, 696}, {697, 697}, {697, 0}, {695, 695}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.command);
    winViewCommand(v, s.command, 0, 0);
    GXMENUOBJ* menu = Prepare({695, 696, 697});
    for (uint32_t id : {695u, 696u, 697u}) {
      EXPECT_TRUE(Enabled(menu, id));
      EXPECT_EQ(Checked(menu, id), id == s.checked) << id;
    }
    Done();
  }
}

// The style and alignment checks read the insertion format in every tool:
// the frame's text given a format in the text tool shows the same checks
// when the frame is selected with the pointer or held whole, and none when
// nothing or only a picture is selected.
TEST_F(MenuCommands, StyleAndAlignmentChecksInEveryTool) {
  VIEWSTR* v = tree_.view;
  const std::vector<uint32_t> items = {510, 511, 512, 513, 515, 516, 517, 518};
  const struct {
    const char* what;
    std::vector<uint32_t> commands;  // applied to the frame's whole text
    std::vector<uint32_t> checked;   // where the frame's format shows
  } cases[] = {
      {"italic, right", {511, 517}, {511, 517}},
      {"bold, underlined, centred", {510, 512, 516}, {510, 512, 516}},
      {"word underline, justified", {513, 518}, {513, 518}},
      {"plain, left", {515}, {515}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Enter(kText));
    // From plain: off what the last case left on, then this case's.
    FMTSUMMARYSTR now{};
    txtGetSelectionCharFormat(v->document, v, &now);
    if ((now.chars.attributes & CF_WEIGHT) == 7) winViewCommand(v, 510, 0, 0);
    if (now.chars.attributes & CF_ITALIC) winViewCommand(v, 511, 0, 0);
    if (now.chars.attributes & CF_UNDERLINE) winViewCommand(v, (now.chars.attributes & CF_UNDERLINE) == 0x20 ? 513 : 512, 0, 0);
    for (uint32_t command : c.commands) winViewCommand(v, command, 0, 0);
    for (State s : {kText, kFrame, kWhole, kNone, kPicture}) {
      SCOPED_TRACE(kStateNames[s]);
      ASSERT_TRUE(Enter(s));
      const bool shows = s == kText || s == kFrame || s == kWhole;
      GXMENUOBJ* menu = Prepare(items);
      ASSERT_NE(menu, nullptr);
      for (uint32_t id : items) {
        const bool expected = shows && std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
        EXPECT_EQ(Checked(menu, id), expected) << id;
      }
      Done();
    }
  }
}

// What the designer's clipboard holds names the paste: one object, a
// picture (which also offers Paste Background), several objects, cells
// (a table in the main flow, nothing over a cell range).
TEST_F(MenuCommands, PasteItemsNameWhatWasCopied) {
  const struct {
    State copyIn;
    State pasteIn;
    const char16_t* paste;
    bool enabled, background;
  } cases[] = {
      {kFrame, kNone, u"&Paste Object\tCtrl+V", true, false},
      {kPicture, kNone, u"&Paste Object\tCtrl+V", true, true},
      {kTwo, kNone, u"&Paste Objects\tCtrl+V", true, false},
      {kFrame, kCaret, u"&Paste Object\tCtrl+V", true, false},
      {kCells, kCaret, u"&Paste Table\tCtrl+V", true, false},
      {kCells, kCells, u"&Paste\tCtrl+V", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kStateNames[c.copyIn]) + " then " + kStateNames[c.pasteIn]);
    ASSERT_TRUE(Enter(c.copyIn));
    winViewCommand(tree_.view, 456, 0, 0);
    ASSERT_TRUE(Enter(c.pasteIn));
    GXMENUOBJ* menu = Prepare({455, 456, 457, 136, 458});  // Cut's rule settles them
    EXPECT_EQ(Text(menu, 457), c.paste);
    EXPECT_EQ(Enabled(menu, 457), c.enabled);
    EXPECT_EQ(Enabled(menu, 136), c.background);
    EXPECT_FALSE(Enabled(menu, 458));  // nothing on the system clipboard
    Done();
  }
  txtDetachClipboard(tree_.view->document);
}

// Exit's rule puts the frame's recent files above Exit, after one
// separator; preparing the menu again replaces them.
TEST_F(MenuCommands, RecentFilesGoAboveExit) {
  static const char16_t* files[] = {u"/home/u/Labels/summer.kvd", u"C:\\Labels\\winter.kvt"};
  static int32_t count = 0;
  winRecentFileHook = [](int32_t n, int32_t* kind) -> const char16_t* {
    if (n < 0 || n >= count) return nullptr;
    if (kind) *kind = n;
    return files[n];
  };
  auto items = [&](GXMENUOBJ* menu) {
    std::string out;
    for (int32_t i = 0; i < GetMenuItemCount(menu); ++i) {
      char16_t text[300] = {};
      gxGetMenuString(menu, i, text, 300);
      out += std::to_string(GetMenuItemID(menu, i)) + ":" +
             std::string(text, text + std::char_traits<char16_t>::length(text)) + " ";
    }
    return out;
  };
  GXMENUOBJ* bar = gxLoadMenu(gxGetAppRes(), 2000);
  ASSERT_NE(bar, nullptr);
  GXMENUOBJ* menu = GetSubMenu(bar, 0);
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  AppendMenu(menu, MF_STRING, 353, u"&New");
  AppendMenu(menu, MF_STRING, 355, u"E&xit");
  winViewInitMenuPopup(tree_.view, menu);
  EXPECT_EQ(items(menu), "353:&New 355:E&xit ");  // no recent files
  count = 1;
  winViewInitMenuPopup(tree_.view, menu);
  const std::string sep = std::to_string(GetMenuItemID(menu, 1)) + ": ";
  EXPECT_EQ(items(menu), "353:&New " + sep + "357:&1 summer.kvd 355:E&xit ");
  count = 2;
  winViewInitMenuPopup(tree_.view, menu);
  EXPECT_EQ(items(menu), "353:&New " + sep + "357:&1 summer.kvd 358:&2 winter.kvt 355:E&xit ");
  EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) != 0xFFFFFFFFu);
  EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  DestroyMenu(bar);
  winRecentFileHook = nullptr;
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
