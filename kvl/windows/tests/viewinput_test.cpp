// Mouse and key scripts sent to the design view of the sample project's
// board through its window messages: clicks, Shift-clicks, drags and the
// rubber band of the pointer tool; the text tool's presses on text, on the
// edge of the frame being edited and on other objects; double clicks on
// words and on the edges of frames and tables; arrows with and without
// Shift and Ctrl, Tab between frames, Enter, Escape and Alt+Tab; key
// presses with the characters they make; the typing-mode field of the
// status strip and the idle procedure's turns; the right button in the
// other tools and outside the selection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objinline.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/ruler.h"
#include "canvas/viewscroll.h"
#include "doc/document.h"
#include "doc/idleupdate.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "text/editscript.h"
#include "text/fmtstrip.h"
#include "text/framefit.h"
#include "text/layout.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "windows/docservices.h"
#include "windows/shellstate.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"
#include "windows/viewidle.h"
#include "windows/viewinput.h"

namespace {

constexpr uint32_t kMsgKey = 1125;
constexpr uint32_t kCmdPointer = 497, kCmdText = 496, kCmdFrameTool = 545, kCmdLineTool = 552,
                   kCmdTableTool = 547;
constexpr int32_t kShift = 0x100, kCtrl = 0x200, kAlt = 0x400;
constexpr uint32_t kMkShift = 0x0004;

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }
LPARAM KeyWord(int32_t word) { return static_cast<LPARAM>(static_cast<uint32_t>(word) << 16); }

class ViewInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("viewinput");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVVIEWINPUTTEST", &tree_));
    SendMessage(tree_.window, WM_MDIACTIVATE, 0, static_cast<LPARAM>(tree_.board.id));
    SendMessage(tree_.window, WM_COMMAND, kCmdPointer, 0);
    ASSERT_EQ(tree_.view->toolMode, 5);
    SendMessage(tree_.window, WM_COMMAND, 480, 0);  // full size, whatever the fit at open gave
    ASSERT_EQ(tree_.view->zoom, 1200);
    // Two pictures in front of the label's objects, side by side near its
    // top-left corner (the label spans 6600 to 12175 on both axes).
    a_ = Picture(POINT{7200, 7200});
    b_ = Picture(POINT{8400, 7200});
    ASSERT_TRUE(a_ && b_);
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }

  // A picture of 720 x 720 units whose top-left corner is at `at`, the
  // front-most object of the current page, in the view's design cell.
  PICTURESTR* Picture(POINT at) {
    VIEWSTR* v = tree_.view;
    auto* p = static_cast<PICTURESTR*>(objAllocate(v->document, OBJ_PICTURE));
    if (!p) return nullptr;
    p->x = at.x;
    p->y = at.y;
    p->width = p->height = 720;
    p->page = tree_.page;
    p->layout = v->layout;
    p->block = v->block;
    p->design = v->design;
    PAGESTR* page = objPageRecord(v->document, tree_.page);
    p->next = page->firstObject;
    if (p->next) p->next->previous = p;
    page->firstObject = p;
    return p;
  }
  POINT Centre(const OBJECTSTR* o) const {
    return tree_.Device(POINT{o->x + o->width / 2, o->y + o->height / 2});
  }
  POINT Corner(const OBJECTSTR* o) const { return tree_.Device(POINT{o->x, o->y}); }
  void Send(uint32_t message, WPARAM w, POINT p) { SendMessage(tree_.window, message, w, Point(p)); }
  void Click(POINT p, WPARAM keys = 0) {
    Send(WM_LBUTTONDOWN, 1 | keys, p);
    Send(WM_LBUTTONUP, keys, p);
  }
  void Drag(POINT from, POINT to, WPARAM keys = 0) {
    Send(WM_LBUTTONDOWN, 1 | keys, from);
    Send(WM_MOUSEMOVE, 1 | keys, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    Send(WM_MOUSEMOVE, 1 | keys, to);
    Send(WM_LBUTTONUP, keys, to);
  }
  void Key(int32_t word) { SendMessage(tree_.window, kMsgKey, 0, KeyWord(word)); }
  void SelectNone() {
    viewSelectObject(tree_.view, nullptr, 0);
    ASSERT_EQ(tree_.view->selectedCount, 0);
  }
  bool Selected(const OBJECTSTR* o) const { return (o->state & OS_SELECTED) != 0; }
  bool OnPage(const OBJECTSTR* object) const {
    for (OBJECTSTR* o = objPageRecord(tree_.view->document, tree_.page)->firstObject; o; o = o->next)
      if (o == object) return true;
    return false;
  }

  // A text frame drawn with the frame tool (by default across the lower
  // part of the label); the view is left typing in it.
  OBJECTSTR* DrawFrame(POINT from = POINT{6840, 9600}, POINT to = POINT{10440, 10800}) {
    SendMessage(tree_.window, WM_SETFOCUS, 0, 0);
    SendMessage(tree_.window, WM_COMMAND, kCmdFrameTool, 0);
    Drag(tree_.Device(from), tree_.Device(to));
    if (tree_.view->toolMode != 1 || !tree_.view->editStore) return nullptr;
    return txtStoreOwner(tree_.view->editStore);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      if (c == u' ') Key(0x20);
      else SendMessage(tree_.window, WM_CHAR, c, 0);
    }
  }
  std::string Text() const {
    const std::string dump = txtDumpEditState(tree_.view);
    return dump.substr(0, dump.find('\n'));
  }
  std::string Selection() const {
    const std::string dump = txtDumpEditState(tree_.view);
    const size_t at = dump.find("sel: ");
    return dump.substr(at, dump.find('\n', at) - at);
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
  PICTURESTR* a_ = nullptr;
  PICTURESTR* b_ = nullptr;
};

// The pointer tool's clicks and drags: what each leaves selected and how
// far the first picture moved (device pixels).
TEST_F(ViewInput, PointerClicksAndDragsSelectAndMove) {
  enum Act { kClick, kShiftClick, kDrag };
  struct Step {
    Act act;
    char from;  // 'a', 'b': the picture's centre; 'o': off the label, above-left of the pictures
    int32_t dx, dy;  // the drag's distance, or for 'o' the point's offset
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool a, b;
    int32_t count;
    POINT moved;
  } cases[] = {
      {"a click selects the picture under it", {{kClick, 'a', 0, 0}}, true, false, 1, {0, 0}},
      {"a click on another replaces the selection", {{kClick, 'a', 0, 0}, {kClick, 'b', 0, 0}}, false, true, 1, {0, 0}},
      {"Shift adds to the selection", {{kClick, 'a', 0, 0}, {kShiftClick, 'b', 0, 0}}, true, true, 2, {0, 0}},
      {"Shift on a selected one takes it out", {{kClick, 'a', 0, 0}, {kShiftClick, 'b', 0, 0}, {kShiftClick, 'a', 0, 0}},
       false, true, 1, {0, 0}},
      {"a click off the label selects nothing", {{kClick, 'a', 0, 0}, {kClick, 'o', 0, 0}}, false, false, 0, {0, 0}},
      {"a drag moves the picture by the distance", {{kDrag, 'a', 30, 20}}, true, false, 1, {30, 20}},
      {"a drag of one of two moves both", {{kClick, 'a', 0, 0}, {kShiftClick, 'b', 0, 0}, {kDrag, 'b', -12, 9}},
       true, true, 2, {-12, 9}},
      {"a band over the empty board clears the selection", {{kClick, 'a', 0, 0}, {kShiftClick, 'b', 0, 0}, {kDrag, 'o', 0, 0}},
       false, false, 0, {0, 0}},
  };
  const POINT aHome{a_->x, a_->y}, bHome{b_->x, b_->y};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    a_->x = aHome.x, a_->y = aHome.y, b_->x = bHome.x, b_->y = bHome.y;
    SelectNone();
    const POINT start = Corner(a_);
    // Above-left of the label; a band from there stays off it.
    const POINT off = tree_.Device(POINT{6600 - 600, 6600 - 600});
    const POINT bandEnd = tree_.Device(POINT{6600 - 240, 6600 - 240});
    for (const Step& s : c.steps) {
      const POINT at = s.from == 'a' ? Centre(a_) : s.from == 'b' ? Centre(b_) : off;
      switch (s.act) {
        case kClick: Click(at); break;
        case kShiftClick: Click(at, kMkShift); break;
        case kDrag: Drag(at, s.from == 'o' ? bandEnd : POINT{at.x + s.dx, at.y + s.dy}); break;
      }
    }
    EXPECT_EQ(Selected(a_), c.a);
    EXPECT_EQ(Selected(b_), c.b);
    EXPECT_EQ(tree_.view->selectedCount, c.count);
    const POINT now = Corner(a_);
    EXPECT_NEAR(now.x - start.x, c.moved.x, 1);
    EXPECT_NEAR(now.y - start.y, c.moved.y, 1);
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
    EXPECT_FALSE(gxGetCapture());
    EXPECT_EQ(tree_.view->toolMode, 5);
  }
}

// Arrow keys move the selected objects one pixel of the view, ten with
// Shift; Ctrl changes nothing; other keys of the pointer move nothing.
TEST_F(ViewInput, ArrowsMoveTheSelectionByPixels) {
  Click(Centre(a_));
  ASSERT_TRUE(Selected(a_));
  const struct {
    int32_t word;
    int32_t dx, dy;
  } cases[] = {
      {0x27, 1, 0},           {0x25, -1, 0},          {0x26, 0, -1},         {0x28, 0, 1},
      {0x27 | kShift, 10, 0}, {0x25 | kShift, -10, 0}, {0x26 | kShift, 0, -10}, {0x28 | kShift, 0, 10},
      {0x27 | kCtrl, 1, 0},   {0x28 | kCtrl | kShift, 0, 10},
      {0x09, 0, 0},           {0x09 | kShift, 0, 0},   {0x24, 0, 0},          {'A', 0, 0},
  };
  // Design units of a pixel of the view.
  const POINT d0 = tree_.Device(POINT{0, 0}), d1 = tree_.Device(POINT{12000, 0});
  ASSERT_GT(d1.x, d0.x);
  const double perPixel = 12000.0 / (d1.x - d0.x);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    tree_.view->document->modified = 0;
    const POINT before{a_->x, a_->y};
    Key(c.word);
    EXPECT_NEAR(a_->x - before.x, c.dx * perPixel, 1.0);
    EXPECT_NEAR(a_->y - before.y, c.dy * perPixel, 1.0);
    EXPECT_EQ(tree_.view->document->modified != 0, c.dx != 0 || c.dy != 0);
    // The key keeps the selection and the tool.
    EXPECT_TRUE(Selected(a_));
    EXPECT_EQ(tree_.view->selectedCount, 1);
    EXPECT_EQ(tree_.view->toolMode, 5);
  }
}

// Pressed against the design's edge, an arrow moves the selection no
// further than two pixels inside it; the other way it moves again.
TEST_F(ViewInput, ArrowsStopTwoPixelsInsideTheDesign) {
  Click(Centre(a_));
  const int32_t unit = tree_.UnitsPerPixel();
  for (int32_t i = 0; i < 80; ++i) Key(0x27 | kShift);
  const int32_t right = a_->x + a_->width;
  EXPECT_LE(right, 12175);
  // Two pixels of the view in units, a unit of rounding either way.
  const POINT edge = tree_.Device(POINT{12175, 0}), end = tree_.Device(POINT{right, 0});
  EXPECT_NEAR(edge.x - end.x, 2, 1);
  Key(0x27);
  EXPECT_EQ(a_->x + a_->width, right) << "no step past the limit";
  Key(0x25);
  EXPECT_NEAR(a_->x + a_->width, right - unit, unit);
  for (int32_t i = 0; i < 80; ++i) Key(0x26 | kShift);
  const POINT top = tree_.Device(POINT{0, 6600}), at = tree_.Device(POINT{0, a_->y});
  EXPECT_NEAR(at.y - top.y, 2, 1);
}

// The object tools' keys other than the arrows, by tool: Page Up and Page
// Down scroll the view by a window, Ctrl+Home and Ctrl+End to the top and
// the bottom (Home and End alone do nothing); Delete takes the selection
// away in the pointer, crop and rotation tools and in no other tool.
TEST_F(ViewInput, ObjectToolKeysScrollOrDeleteByTool) {
  VIEWSTR* v = tree_.view;
  // The sheet, with room to scroll either way.
  SendMessage(tree_.window, WM_COMMAND, 137, 0);
  const struct {
    const char* what;
    int8_t tool;
    int32_t word;
    int32_t scroll;  // the sign of the view's move down
    bool deletes;
  } cases[] = {
      {"page down", 5, 0x22, 1, false},
      {"page up", 5, 0x21, -1, false},
      {"ctrl+end", 5, 0x23 | kCtrl, 1, false},
      {"ctrl+home", 5, 0x24 | kCtrl, -1, false},
      {"end", 5, 0x23, 0, false},
      {"home", 5, 0x24, 0, false},
      {"page down in the crop tool", 10, 0x22, 1, false},
      {"delete, pointer", 5, 0x2E, 0, true},
      {"delete, crop", 10, 0x2E, 0, true},
      {"delete, rotation", 18, 0x2E, 0, true},
      {"delete, group pointer", 16, 0x2E, 0, false},
      {"delete, group relation", 17, 0x2E, 0, false},
      {"delete, transparency", 21, 0x2E, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!OnPage(a_)) a_ = Picture(POINT{7200, 7200});
    ASSERT_NE(a_, nullptr);
    SelectNone();
    viewSelectObject(v, a_, 0);
    ASSERT_TRUE(Selected(a_));
    v->toolMode = c.tool;
    // Half way down the sheet.
    const int32_t last = v->document->pageCount - 1;
    viewScrollTo(v, 0, v->document->pages[last].top / 2, 0);
    const int32_t before = v->scrollY;
    v->document->modified = 0;
    Key(c.word);
    const int32_t moved = v->scrollY - before;
    EXPECT_EQ((moved > 0) - (moved < 0), c.scroll) << moved;
    EXPECT_EQ(!OnPage(a_), c.deletes);
    EXPECT_EQ(v->document->modified != 0, c.deletes);
  }
}

// A picture in a frame's text, chosen as a whole: an arrow goes back into
// the text (the caret leaves the picture on the arrow's side, the frame is
// the selection again) instead of moving the picture.
TEST_F(ViewInput, AnArrowOnAPictureInTheTextGoesBackIntoTheText) {
  OBJECTSTR* frame = DrawFrame();
  ASSERT_NE(frame, nullptr);
  VIEWSTR* v = tree_.view;
  Type(u"ab");
  OBJECTSTR* picture = objAllocate(v->document, OBJ_PICTURE);
  ASSERT_NE(picture, nullptr);
  picture->width = picture->height = 240;
  picture->page = -1;
  picture->design = picture->block = -1;
  Key(0x25);  // the caret between "a" and "b"
  ASSERT_EQ(objInsertInline(v, picture, 0), 1);
  Key(0x25);  // and before the picture, which Shift+Right then spans
  Key(0x27 | kShift);
  ASSERT_EQ(Selection(), "sel: mode 1 caret 0:7 anchor 0:1");
  viewSelectObject(v, picture, 0);
  winToggleObjectSelect(v);
  ASSERT_EQ(v->selectionMode, 3);
  ASSERT_EQ(v->currentObject, picture);
  const POINT at{picture->x, picture->y};
  Key(0x27);
  EXPECT_EQ(v->toolMode, 1);
  EXPECT_NE(v->selectionMode, 3);
  EXPECT_EQ(v->currentObject, frame);
  EXPECT_EQ(Selection(), "sel: mode 0 caret 0:7 anchor 0:7") << "past the picture's six units";
  EXPECT_EQ(picture->x, at.x);
  EXPECT_EQ(picture->y, at.y);
}

// Escape goes back to the pointer; Alt+Tab leaves a drawing tool for the
// family it was chosen from and does nothing elsewhere.
TEST_F(ViewInput, EscapeAndAltTabReturnFromTools) {
  const struct {
    std::vector<uint32_t> commands;
    int32_t word;
    int32_t tool;
  } cases[] = {
      {{kCmdPointer}, 27, 5},
      {{kCmdPointer, kCmdLineTool}, 27, 5},
      {{kCmdPointer, kCmdFrameTool}, 27, 5},
      {{kCmdPointer, kCmdLineTool}, 0x09 | kAlt, 5},
      {{kCmdText, kCmdLineTool}, 0x09 | kAlt, 1},
      {{kCmdPointer}, 0x09 | kAlt, 5},
      {{kCmdPointer, kCmdLineTool}, 27 | kShift, 11},  // not Escape alone: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    SelectNone();
    for (uint32_t command : c.commands) SendMessage(tree_.window, WM_COMMAND, command, 0);
    Key(c.word);
    EXPECT_EQ(tree_.view->toolMode, c.tool);
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
  }
}

// Keys during a drag are ignored: the press in the pointer tool holds the
// picture, arrows and Delete change nothing until the release.
TEST_F(ViewInput, KeysWaitForTheReleaseOfADrag) {
  const POINT at = Centre(a_);
  Send(WM_LBUTTONDOWN, 1, at);
  const POINT before = Corner(a_);
  Key(0x27 | kShift);
  Key(0x2E);
  Send(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(Corner(a_).x, before.x);
  EXPECT_TRUE(OnPage(a_));
  // Released, Delete takes the selected picture away.
  Key(0x2E);
  EXPECT_FALSE(OnPage(a_));
  a_ = nullptr;
}

// Outside the text tools Ctrl with either minus key is Zoom Out ("Ctrl -"
// in the View menu): the view steps down the zoom table as the menu
// command does, and Zoom In takes it back up; in the text tool the same
// keys type the optional hyphen (below).
TEST_F(ViewInput, CtrlMinusIsZoomOutOutsideTheTextTool) {
  SendMessage(tree_.window, WM_SETFOCUS, 0, 0);
  SendMessage(tree_.window, WM_COMMAND, kCmdPointer, 0);
  ASSERT_EQ(tree_.view->toolMode, 5);
  SendMessage(tree_.window, WM_COMMAND, 145, 0);  // Zoom In: a step of the table
  for (int32_t key : {0xBD, 0x6D}) {
    SCOPED_TRACE(key);
    const int32_t before = tree_.view->zoom;
    Key(key | kCtrl);
    // (The view's zoom counts design units to the screen inch: out is more.)
    EXPECT_GT(tree_.view->zoom, before);
    SendMessage(tree_.window, WM_COMMAND, 145, 0);
    EXPECT_EQ(tree_.view->zoom, before) << "one step down";
    Key(key);  // without Ctrl nothing
    Key(key | kCtrl | kAlt);
    EXPECT_EQ(tree_.view->zoom, before);
  }
}

// The keys of the text tool in a frame drawn with the frame tool: what
// each types, and the typing mode of Insert.
TEST_F(ViewInput, TextKeysTypeWhatTheirModifiersSay) {
  SendMessage(tree_.window, WM_SETFOCUS, 0, 0);
  SendMessage(tree_.window, WM_COMMAND, kCmdFrameTool, 0);
  Drag(tree_.Device(POINT{6840, 9600}), tree_.Device(POINT{10440, 10800}));
  ASSERT_EQ(tree_.view->toolMode, 1);
  ASSERT_NE(tree_.view->editStore, nullptr);
  ASSERT_NE(tree_.view->editStore, tree_.view->document->mainText);
  auto text = [&] {
    const std::string dump = txtDumpEditState(tree_.view);
    return dump.substr(0, dump.find('\n'));
  };
  const struct {
    int32_t word;
    const char* typed;  // what the frame holds after the key (after "ab")
  } cases[] = {
      {0x09 | kCtrl, "ab\\t"},       // Ctrl+Tab types a tab
      {0x09, "ab"},                  // a plain tab arrives as a character
      {0x20, "ab "},                 // Space is typed with its key
      {0x20 | kCtrl, "ab\\u00A0"},   // a non-breaking space
      {0xBD, "ab"},                  // minus arrives as a character
      {0xBD | kCtrl, "ab{-}"},       // Ctrl+minus: the optional hyphen
      {0x6D | kCtrl, "ab{-}"},       // and on the keypad
      {0x20 | kAlt, "ab"},           // with Alt no text key acts
      {0x0D | kShift, "ab\\n"},      // Shift+Enter: a line break
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // The frame's text back to "ab" with the caret after it.
    SendMessage(tree_.window, kMsgKey, 0, KeyWord(0x24 | kCtrl));
    SendMessage(tree_.window, kMsgKey, 0, KeyWord(0x23 | kCtrl | kShift));
    SendMessage(tree_.window, WM_CHAR, u'a', 0);
    SendMessage(tree_.window, WM_CHAR, u'b', 0);
    ASSERT_EQ(text(), "text: |ab||");
    Key(c.word);
    EXPECT_EQ(text(), std::string("text: |") + c.typed + "||");
  }
  // Insert twice before the next idle turn: the mode in force is shown.
  const int32_t mode = txtOverwriteMode();
  Key(0x2D);
  EXPECT_NE(txtOverwriteMode(), mode);
  EXPECT_EQ(winInsOvrPending(), 1);
  Key(0x2D);
  EXPECT_EQ(txtOverwriteMode(), mode);
  EXPECT_EQ(winInsOvrPending(), 1);
}

// A double click in the text tool selects the word under it; in the
// pointer tool it leaves the selection as it is (the picture's properties
// dialog is not there to open).
TEST_F(ViewInput, ADoubleClickSelectsTheWordUnderIt) {
  SendMessage(tree_.window, WM_SETFOCUS, 0, 0);
  SendMessage(tree_.window, WM_COMMAND, kCmdFrameTool, 0);
  Drag(tree_.Device(POINT{6840, 9600}), tree_.Device(POINT{10440, 10800}));
  ASSERT_EQ(tree_.view->toolMode, 1);
  // The space comes with its key, not as a character.
  for (char16_t c : std::u16string(u"alpha")) SendMessage(tree_.window, WM_CHAR, c, 0);
  Key(0x20);
  for (char16_t c : std::u16string(u"beta")) SendMessage(tree_.window, WM_CHAR, c, 0);
  auto selection = [&] {
    const std::string dump = txtDumpEditState(tree_.view);
    const size_t at = dump.find("sel: ");
    return dump.substr(at, dump.find('\n', at) - at);
  };
  ASSERT_EQ(selection(), "sel: mode 0 caret 0:10 anchor 0:10");
  const POINT word = tree_.Device(POINT{6840 + 180, 9600 + 120});
  Send(WM_LBUTTONDOWN, 1, word);
  Send(WM_LBUTTONUP, 0, word);
  Send(WM_LBUTTONDBLCLK, 1, word);
  Send(WM_LBUTTONUP, 0, word);
  // "alpha" from its start to its end, either way round.
  const std::string s = selection();
  EXPECT_TRUE(s == "sel: mode 1 caret 0:0 anchor 0:5" || s == "sel: mode 1 caret 0:5 anchor 0:0") << s;

  SendMessage(tree_.window, WM_COMMAND, kCmdPointer, 0);
  Click(Centre(a_));
  const POINT before = Corner(a_);
  Send(WM_LBUTTONDBLCLK, 1, Centre(a_));
  Send(WM_LBUTTONUP, 0, Centre(a_));
  EXPECT_TRUE(Selected(a_));
  EXPECT_EQ(tree_.view->selectedCount, 1);
  EXPECT_EQ(Corner(a_).x, before.x);
  EXPECT_EQ(tree_.view->toolMode, 5);
}

// The menu's sentence commands move the caret in the frame being edited:
// 400 past the next full stop and the blank after it, 402 back to the
// start of the sentence, 401 and 403 extending the selection; in the
// pointer tool they do nothing.
TEST_F(ViewInput, TheSentenceCommandsMoveTheCaretByWholeSentences) {
  SendMessage(tree_.window, WM_SETFOCUS, 0, 0);
  SendMessage(tree_.window, WM_COMMAND, kCmdFrameTool, 0);
  Drag(tree_.Device(POINT{6840, 9600}), tree_.Device(POINT{10440, 10800}));
  ASSERT_EQ(tree_.view->toolMode, 1);
  for (char16_t c : std::u16string(u"One two.")) {
    if (c == u' ') Key(0x20);
    else SendMessage(tree_.window, WM_CHAR, c, 0);
  }
  Key(0x20);
  for (char16_t c : std::u16string(u"Three")) SendMessage(tree_.window, WM_CHAR, c, 0);
  auto selection = [&] {
    const std::string dump = txtDumpEditState(tree_.view);
    const size_t at = dump.find("sel: ");
    return dump.substr(at, dump.find('\n', at) - at);
  };
  ASSERT_EQ(selection(), "sel: mode 0 caret 0:14 anchor 0:14");
  const struct {
    const char* what;
    int32_t startKeys;  // Ctrl+Home, then this many steps right
    uint32_t command;
    const char* selection;
  } cases[] = {
      {"to the next sentence", 0, 400, "sel: mode 0 caret 0:9 anchor 0:9"},
      {"selecting the sentence", 0, 401, "sel: mode 1 caret 0:9 anchor 0:0"},
      {"back to the sentence's start", 12, 402, "sel: mode 0 caret 0:9 anchor 0:9"},
      {"selecting back to it", 12, 403, "sel: mode 1 caret 0:9 anchor 0:12"},
  };
  for (const auto& c : cases) {
    Key(0x24 | kCtrl);
    for (int32_t i = 0; i < c.startKeys; ++i) Key(0x27);
    SendMessage(tree_.window, WM_COMMAND, c.command, 0);
    EXPECT_EQ(selection(), c.selection) << c.what;
  }
  // In the pointer tool the frame's caret stays where it was.
  Key(0x24 | kCtrl);
  SendMessage(tree_.window, WM_COMMAND, kCmdPointer, 0);
  SendMessage(tree_.window, WM_COMMAND, 400, 0);
  EXPECT_EQ(selection(), "sel: mode 0 caret 0:0 anchor 0:0");
}

// The typing-mode field of the status strip: "INS" or "OVR" as the mode
// stands, sent only when it changed (or when forced), and only for the
// active view.
TEST_F(ViewInput, TheTypingModeFieldFollowsTheModeInForce) {
  static const uint16_t kStatus[] = {0, 2, 1, 1, 300, 20, 21078, 1, 60, 20};
  static const GXRESENTRY kStrips[] = {{GXRES_WORDS, 700, sizeof kStatus / 2, kStatus}};
  static const GXRESTABLE kTable{"viewinputstrips", 1, kStrips};
  HWND status = gxCreateCtlStrip(gxRegisterResources(&kTable), tree_.board, 700, 0);
  ASSERT_TRUE(status);
  mnShowStatusStrip(status);
  auto field = [&] {
    GXCTLPART p{};
    gxGetCtlStripPart(status, 21078, &p);
    return std::u16string(p.text);
  };
  txtSetOverwriteMode(0);
  winUpdateInsOvr(tree_.view, 1);
  EXPECT_EQ(field(), u"INS");
  txtSetOverwriteMode(1);
  winScheduleIdleUpdate2();
  // Another view's request changes nothing.
  tree_.view->active = 0;
  winUpdateInsOvr(tree_.view, 0);
  EXPECT_EQ(field(), u"INS");
  EXPECT_EQ(winInsOvrPending(), 1);
  tree_.view->active = 1;
  winUpdateInsOvr(tree_.view, 0);
  EXPECT_EQ(field(), u"OVR");
  EXPECT_EQ(winInsOvrPending(), 0);
  // Unchanged and not forced: nothing is sent.
  gxSendCtlStrip(status, 21078, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x"));
  winUpdateInsOvr(tree_.view, 0);
  EXPECT_EQ(field(), u"x");
  winUpdateInsOvr(tree_.view, 1);
  EXPECT_EQ(field(), u"OVR");
  txtSetOverwriteMode(0);
  mnShowStatusStrip(HWND());
  DestroyWindow(status);
}

// The right button: in a drawing tool it returns to the pointer without a
// menu; in the pointer, outside the selection, the click first moves the
// selection to the object under it, then the object menu opens.
TEST_F(ViewInput, TheRightButtonMovesTheSelectionOrLeavesTheTool) {
  appLoadPopupSets(gxGetAppRes());
  int32_t popups = gxTestLastPopup().count;
  SendMessage(tree_.window, WM_COMMAND, kCmdLineTool, 0);
  ASSERT_EQ(tree_.view->toolMode, 11);
  Send(WM_RBUTTONDOWN, 2, Centre(a_));
  EXPECT_EQ(tree_.view->toolMode, 5);
  EXPECT_EQ(gxTestLastPopup().count, popups);
  EXPECT_FALSE(Selected(a_));

  SelectNone();
  Click(Centre(a_));
  ASSERT_TRUE(Selected(a_));
  Send(WM_RBUTTONDOWN, 2, Centre(b_));
  EXPECT_FALSE(Selected(a_));
  EXPECT_TRUE(Selected(b_));
  EXPECT_EQ(gxTestLastPopup().count, ++popups);
  // Inside the selection the selection stays.
  Send(WM_RBUTTONDOWN, 2, Centre(b_));
  EXPECT_TRUE(Selected(b_));
  EXPECT_EQ(tree_.view->selectedCount, 1);
  EXPECT_EQ(gxTestLastPopup().count, ++popups);
}


// Presses of the text tool while a frame is being typed in: what lies
// under the point decides between the caret, the frame as a whole and the
// pointer; every release asks for the typing-mode field's refresh.
TEST_F(ViewInput, TextToolPressesFollowWhatLiesUnderThePoint) {
  OBJECTSTR* frame = DrawFrame();
  ASSERT_NE(frame, nullptr);
  TEXTSTORESTR* story = tree_.view->editStore;
  Type(u"alpha beta");
  RECT box{};
  objGetRotationBox(frame, &box, 1);
  const POINT inText = tree_.Device(POINT{box.left + 240, box.top + 240});
  // Two pixels left of the frame's text area, half-way down.
  const POINT edge0 = tree_.Device(POINT{box.left, (box.top + box.bottom) / 2});
  const POINT edge{edge0.x - 2, edge0.y};
  // Above-left of the label, off every object and text.
  const POINT beside = tree_.Device(POINT{6600 - 600, 6600 - 600});
  const struct {
    const char* what;
    char at;  // 't' the frame's text, 'e' its edge, 'a' a picture, 'o' beside everything
    int32_t dx, dy;  // a drag's distance (pixels); 0, 0 a click
    int32_t tool;  // 1: typing in the frame's story (a caret) after the release
    bool frameMoved;
  } cases[] = {
      {"a click in the frame's text places the caret", 't', 0, 0, 1, false},
      {"a click on the frame's edge goes on typing in it", 'e', 0, 0, 1, false},
      {"a drag on the frame's edge moves it and goes on typing", 'e', 12, 8, 1, true},
      {"a click on a picture hands over to the pointer", 'a', 0, 0, 5, false},
      {"a click beside all text and objects keeps the text tool", 'o', 0, 0, 1, false},
  };
  const POINT home{frame->x, frame->y};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame->x = home.x, frame->y = home.y;
    // Typing in the frame again, the field up to date.
    SendMessage(tree_.window, WM_COMMAND, kCmdText, 0);
    Click(inText);
    ASSERT_EQ(tree_.view->editStore, story);
    ASSERT_EQ(tree_.view->toolMode, 1);
    winUpdateInsOvr(tree_.view, 1);
    ASSERT_EQ(winInsOvrPending(), 0);
    const POINT at = c.at == 't' ? inText : c.at == 'e' ? edge : c.at == 'a' ? Centre(a_) : beside;
    if (c.dx || c.dy) Drag(at, POINT{at.x + c.dx, at.y + c.dy});
    else Click(at);
    EXPECT_EQ(tree_.view->toolMode, c.tool);
    if (c.tool == 1) {
      EXPECT_EQ(tree_.view->editStore, story);
      EXPECT_EQ(tree_.view->selectionMode, 0);
    }
    EXPECT_EQ(frame->x != home.x || frame->y != home.y, c.frameMoved);
    EXPECT_EQ(Selected(a_), c.at == 'a');
    EXPECT_EQ(winInsOvrPending(), 1);
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
    EXPECT_FALSE(gxGetCapture());
  }
}

// In the text tool with a frame held whole, a press over it with Ctrl (and
// without Shift) reaches the object beneath it: a picture anywhere under
// the point, another frame at its edge. Without Ctrl, or with Shift too,
// the press stays with the held frame and typing goes on in it.
TEST_F(ViewInput, CtrlOverAHeldFrameReachesTheObjectBeneath) {
  // A frame first, then the drawn frame across it and over the first
  // picture: the drawn one is in front of both.
  SendMessage(tree_.window, WM_SETFOCUS, 0, 0);
  SendMessage(tree_.window, WM_COMMAND, kCmdFrameTool, 0);
  Drag(tree_.Device(POINT{8400, 9840}), tree_.Device(POINT{10080, 10560}));
  ASSERT_EQ(tree_.view->toolMode, 1);
  OBJECTSTR* beneath = txtStoreOwner(tree_.view->editStore);
  ASSERT_NE(beneath, nullptr);
  a_->x = 7200, a_->y = 9840;
  OBJECTSTR* held = DrawFrame();
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held, beneath);
  const POINT overPicture = Centre(a_);
  // Two pixels left of the text area of the frame beneath: its edge.
  RECT box{};
  objGetRotationBox(beneath, &box, 1);
  const POINT edge0 = tree_.Device(POINT{box.left, (box.top + box.bottom) / 2});
  const POINT atEdge{edge0.x - 2, edge0.y};
  const struct {
    const char* what;
    POINT at;
    WPARAM keys;
    const OBJECTSTR* reached;  // the object the press took
  } cases[] = {
      {"Ctrl over a picture beneath", overPicture, WIN_MK_CONTROL, a_},
      {"Ctrl on the edge of a frame beneath", atEdge, WIN_MK_CONTROL, beneath},
      {"no Ctrl over the picture", overPicture, 0, held},
      {"no Ctrl on the frame's edge", atEdge, 0, held},
      {"Ctrl and Shift over the picture", overPicture, WIN_MK_CONTROL | WIN_MK_SHIFT, held},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Typing in the held frame, then the frame held whole.
    SendMessage(tree_.window, WM_COMMAND, kCmdPointer, 0);
    SelectNone();
    SendMessage(tree_.window, WM_COMMAND, kCmdText, 0);
    txtFrameEnterText(tree_.view, held, TXTDIR_NEXT);
    winToggleObjectSelect(tree_.view);
    ASSERT_EQ(tree_.view->selectionMode, 3);
    ASSERT_EQ(tree_.view->currentObject, held);
    Send(WM_LBUTTONDOWN, 1 | c.keys, c.at);
    EXPECT_EQ(tree_.view->currentObject, c.reached);
    Send(WM_LBUTTONUP, c.keys, c.at);
    if (c.reached == a_) {
      // A picture hands over to the pointer with it selected.
      EXPECT_EQ(tree_.view->toolMode, 5);
      EXPECT_TRUE(Selected(a_));
    } else {
      // A frame keeps the text tool and the picture is not taken: the
      // held frame goes back to typing, the frame beneath stays held whole.
      EXPECT_EQ(tree_.view->toolMode, 1);
      EXPECT_FALSE(Selected(a_));
      EXPECT_EQ(tree_.view->currentObject, c.reached);
      EXPECT_EQ(tree_.view->selectionMode, c.reached == held ? 0 : 3);
    }
  }
}

// A key press followed by the character Windows makes of it: each press
// acts once (Backspace deletes one character, Enter makes one paragraph,
// Space types one blank), and a typed character hides the mouse pointer.
TEST_F(ViewInput, APressAndItsCharacterActOnce) {
  ASSERT_NE(DrawFrame(), nullptr);
  const struct {
    int32_t word;
    char16_t character;  // 0: the key makes none
    const char* text;    // the frame after "ab" and the press
  } cases[] = {
      {0x08, 8, "text: |a||"},
      {0x08 | kShift, 8, "text: |a||"},
      {0x20, u' ', "text: |ab ||"},
      {0x09, 9, "text: |ab\\t||"},
      {0x0D, 13, "text: |ab|||"},
      {0xBD, u'-', "text: |ab-||"},
      {0x2E, 0, "text: |ab||"},
      {0x25, 0, "text: |ab||"},
      {0x41, u'A', "text: |abA||"},
  };
  const HCURSOR arrow = winToolCursor(WIN_TOOL_POINTER);
  ASSERT_TRUE(arrow);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Key(0x24 | kCtrl);
    Key(0x23 | kCtrl | kShift);
    SendMessage(tree_.window, WM_CHAR, u'a', 0);
    SendMessage(tree_.window, WM_CHAR, u'b', 0);
    ASSERT_EQ(Text(), "text: |ab||");
    gxSetCursor(arrow);
    Key(c.word);
    if (c.character) {
      gxSetCursor(arrow);
      SendMessage(tree_.window, WM_CHAR, c.character, 0);
      EXPECT_EQ(gxGetCursor(), nullptr) << "the pointer stays while typing";
    }
    EXPECT_EQ(Text(), c.text);
  }
}

// The caret keys of the text tool: Shift extends the selection, Ctrl goes
// by words, paragraphs and the whole story; Alt leaves every key alone.
TEST_F(ViewInput, CaretKeysMoveAndExtendAsTheirModifiersSay) {
  ASSERT_NE(DrawFrame(), nullptr);
  Type(u"alpha beta");
  Key(0x0D);
  Type(u"gamma");
  ASSERT_EQ(Text(), "text: |alpha beta|gamma||");
  const struct {
    std::vector<int32_t> keys;  // after Ctrl+Home
    const char* selection;
  } cases[] = {
      {{0x27, 0x27}, "sel: mode 0 caret 0:2 anchor 0:2"},
      {{0x27 | kShift, 0x27 | kShift}, "sel: mode 1 caret 0:2 anchor 0:0"},
      {{0x27 | kCtrl}, "sel: mode 0 caret 0:6 anchor 0:6"},
      {{0x27 | kCtrl | kShift}, "sel: mode 1 caret 0:6 anchor 0:0"},
      {{0x27 | kCtrl, 0x25 | kCtrl}, "sel: mode 0 caret 0:0 anchor 0:0"},
      {{0x23}, "sel: mode 0 caret 0:10 anchor 0:10"},
      {{0x28}, "sel: mode 0 caret 1:0 anchor 1:0"},
      {{0x28 | kCtrl}, "sel: mode 0 caret 1:0 anchor 1:0"},
      {{0x28 | kShift}, "sel: mode 1 caret 1:0 anchor 0:0"},
      {{0x23 | kCtrl}, "sel: mode 0 caret 1:5 anchor 1:5"},
      // Up keeps the caret's place across: below the end of "gamma".
      {{0x23 | kCtrl, 0x26}, "sel: mode 0 caret 0:7 anchor 0:7"},
      {{0x23 | kCtrl, 0x24}, "sel: mode 0 caret 1:0 anchor 1:0"},
      // Ctrl+Up from the second paragraph's start: the paragraph before.
      {{0x28, 0x26 | kCtrl}, "sel: mode 0 caret 0:0 anchor 0:0"},
      {{0x28, 0x26 | kCtrl | kShift}, "sel: mode 1 caret 0:0 anchor 1:0"},
      {{0x27 | kAlt, 0x23 | kAlt, 0x28 | kAlt}, "sel: mode 0 caret 0:0 anchor 0:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    Key(0x24 | kCtrl);
    ASSERT_EQ(Selection(), "sel: mode 0 caret 0:0 anchor 0:0");
    for (int32_t k : c.keys) Key(k);
    EXPECT_EQ(Selection(), c.selection);
  }
}

// Enter and its modifiers in a frame's text: a paragraph, a line break
// with Shift, a plain paragraph with Ctrl (a page break only in the main
// story), a column break with Ctrl+Shift.
TEST_F(ViewInput, EnterSplitsAsItsModifiersSay) {
  ASSERT_NE(DrawFrame(), nullptr);
  const struct {
    int32_t word;
    const char* text;  // after "ab", the press, "c"
  } cases[] = {
      {0x0D, "text: |ab|c||"},
      {0x0D | kShift, "text: |ab\\nc||"},
      {0x0D | kCtrl, "text: |ab|c||"},
      {0x0D | kCtrl | kShift, "text: |ab|c||"},
      {0x0D | kAlt, "text: |abc||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Key(0x24 | kCtrl);
    Key(0x23 | kCtrl | kShift);
    Type(u"ab");
    Key(c.word);
    Type(u"c");
    EXPECT_EQ(Text(), c.text);
    // Which break the new paragraph starts with: a column break with
    // Ctrl+Shift, none otherwise (no page break outside the main story).
    const PARAGRAPHSTR* second = tree_.view->editStore->first->next;
    const uint16_t marks = second ? second->flags & (PF_PAGE_BREAK | PF_COLUMN_BREAK) : 0;
    EXPECT_EQ(marks, c.word == (0x0D | kCtrl | kShift) ? PF_COLUMN_BREAK : 0);
  }
  // In the document's main story Ctrl+Enter starts a new page.
  VIEWSTR* v = tree_.view;
  TEXTSTORESTR* main = v->document->mainText;
  ASSERT_NE(main, nullptr);
  txtActivateStore(main, v);
  ASSERT_EQ(v->editStore, main);
  int32_t before = 0;
  for (const PARAGRAPHSTR* p = main->first; p; p = p->next) before += (p->flags & PF_PAGE_BREAK) ? 1 : 0;
  Key(0x0D | kCtrl);
  int32_t after = 0;
  for (const PARAGRAPHSTR* p = main->first; p; p = p->next) after += (p->flags & PF_PAGE_BREAK) ? 1 : 0;
  EXPECT_EQ(after, before + 1);
}

// Delete in the text tool: the character after the caret, the selected
// text (Ctrl changes nothing), nothing at the end of the text; with a
// range of a table's cells selected, the cells go.
TEST_F(ViewInput, DeleteTakesWhatFollowsTheCaretTheRangeOrTheCells) {
  ASSERT_NE(DrawFrame(), nullptr);
  const struct {
    std::vector<int32_t> keys;  // after "abcd" typed, before Delete
    int32_t word;
    const char* text;
  } cases[] = {
      {{0x24 | kCtrl}, 0x2E, "text: |bcd||"},
      {{0x24 | kCtrl}, 0x2E | kCtrl, "text: |bcd||"},
      {{0x24 | kCtrl, 0x27, 0x27 | kShift, 0x27 | kShift}, 0x2E, "text: |ad||"},
      {{0x23}, 0x2E, "text: |abcd||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Key(0x24 | kCtrl);
    Key(0x23 | kCtrl | kShift);
    Type(u"abcd");
    ASSERT_EQ(Text(), "text: |abcd||");
    for (int32_t k : c.keys) Key(k);
    Key(c.word);
    EXPECT_EQ(Text(), c.text);
  }
  // A table of 2 by 3 cells drawn with the table tool, its first row
  // selected: Delete takes the row's cells away.
  SendMessage(tree_.window, WM_COMMAND, kCmdText, 0);
  SendMessage(tree_.window, WM_COMMAND, kCmdTableTool, 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2018: set 0 2; set 1 3; ok"));
  Drag(tree_.Device(POINT{6840, 11000}), tree_.Device(POINT{10440, 11800}));
  ASSERT_EQ(gxScriptPending(), 0u);
  VIEWSTR* v = tree_.view;
  auto* grid = static_cast<TABLEGRIDSTR*>(v->cellGrid);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rows, 2);
  SendMessage(tree_.window, WM_COMMAND, 615, 0);  // Select Rows
  ASSERT_EQ(v->selectionMode, 2);
  Key(0x2E);
  grid = static_cast<TABLEGRIDSTR*>(v->cellGrid);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rows, 1);
}

// The right button in any tool but the text tool and the pointer returns
// to the pointer without a menu; the text tool's border and line
// sub-modes are no exception.
TEST_F(ViewInput, TheRightButtonLeavesEveryOtherToolForThePointer) {
  appLoadPopupSets(gxGetAppRes());
  const int32_t popups = gxTestLastPopup().count;
  for (int8_t mode : {2, 3, 4, 6, 9, 11, 18}) {
    SCOPED_TRACE(int{mode});
    tree_.view->toolMode = mode;
    Send(WM_RBUTTONDOWN, 2, Centre(a_));
    EXPECT_EQ(tree_.view->toolMode, 5);
    EXPECT_EQ(gxTestLastPopup().count, popups);
  }
}

// While the document reads its body the pointer is the arrow wherever it
// rests, and the idle procedure leaves the view alone.
TEST_F(ViewInput, ALoadingDocumentShowsOnlyTheArrow) {
  OBJECTSTR* frame = DrawFrame();
  ASSERT_NE(frame, nullptr);
  const POINT inText = tree_.Device(POINT{frame->x + 240, frame->y + 120});
  DOCUMENTSTR* d = tree_.view->document;
  const uint32_t arrow = gxCursorId(winToolCursor(WIN_TOOL_POINTER));
  Send(WM_MOUSEMOVE, 0, inText);
  ASSERT_NE(gxCursorId(gxGetCursor()), arrow) << "over text the text tool shows its own pointer";
  d->state |= DOCS_BUSY;
  winScheduleIdleUpdate2();
  Send(WM_MOUSEMOVE, 0, inText);
  EXPECT_EQ(gxCursorId(gxGetCursor()), arrow);
  gxPump();
  EXPECT_EQ(winInsOvrPending(), 1);
  d->state &= static_cast<uint16_t>(~DOCS_BUSY);
  for (int32_t i = 0; i < 20 && winInsOvrPending(); ++i) gxPump();
  EXPECT_EQ(winInsOvrPending(), 0);
}

// The idle procedure does one piece of the strips' work a turn, in a fixed
// order: the font boxes, the character controls, the paragraph controls,
// then the typing-mode field.
TEST_F(ViewInput, TheIdleProcedureDoesOnePieceOfWorkATurn) {
  ASSERT_NE(DrawFrame(), nullptr);
  Type(u"ab");
  for (int32_t i = 0; i < 50; ++i) gxPump();
  VIEWSTR* v = tree_.view;
  ASSERT_TRUE(v->active);
  ASSERT_GE(v->selEnds[SELEND_CARET].state, 2);
  auto state = [&] {
    std::string s;
    s += winFontBoxesStale() ? 'F' : '-';
    s += v->textValues[TXTV_STRIP_PENDING] ? 'C' : '-';
    s += txtParaStripPending(v) ? 'P' : '-';
    s += winInsOvrPending() ? 'I' : '-';
    return s;
  };
  ASSERT_EQ(state(), "----");
  // What is queued, and the state after each of the turns that follow
  // (the font boxes' refill shows the character and paragraph controls
  // too).
  const struct {
    const char* queued;
    std::vector<std::string> turns;
  } cases[] = {
      {"FCPI", {"FCPI", "---I", "----"}},
      {"-CPI", {"-CPI", "--PI", "---I", "----"}},
      {"--PI", {"--PI", "---I", "----"}},
      {"-C-I", {"-C-I", "---I", "----"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queued);
    const std::string q = c.queued;
    if (q[0] == 'F') winScheduleIdleUpdate();
    if (q[1] == 'C') txtQueueCharStripUpdate(v);
    if (q[2] == 'P') txtQueueParaStripUpdate(v);
    if (q[3] == 'I') winScheduleIdleUpdate2();
    std::vector<std::string> turns{state()};
    while (turns.size() < c.turns.size()) {
      gxPump();
      turns.push_back(state());
    }
    EXPECT_EQ(turns, c.turns);
  }
}

// The idle procedure runs with the program's own resources and gives the
// caller's back; without a context for the active view it removes itself
// until an operation installs it again.
TEST_F(ViewInput, TheIdleProcedureUsesTheProgramsResourcesAndNeedsAContext) {
  static const uint16_t kStatus[] = {0, 2, 1, 1, 300, 20, 21078, 1, 60, 20};
  static const GXRESENTRY kStrips[] = {{GXRES_WORDS, 700, sizeof kStatus / 2, kStatus}};
  static const GXRESTABLE kTable{"viewinputidle", 1, kStrips};
  const HINSTANCE own = gxGetAppRes();
  const HINSTANCE other = gxRegisterResources(&kTable);
  HWND status = gxCreateCtlStrip(other, tree_.board, 700, 0);
  ASSERT_TRUE(status);
  mnShowStatusStrip(status);
  auto field = [&] {
    GXCTLPART p{};
    gxGetCtlStripPart(status, 21078, &p);
    return std::u16string(p.text);
  };
  for (int32_t i = 0; i < 50; ++i) gxPump();
  ASSERT_GE(tree_.view->selEnds[SELEND_CARET].state, 2) << "the caret is laid out";
  txtSetOverwriteMode(1);
  // The field's text is a string of the program's; another module is the
  // current one when the turn begins.
  appInstance = own;
  gxSetAppRes(other);
  winScheduleIdleUpdate2();
  for (int32_t i = 0; i < 20 && winInsOvrPending(); ++i) gxPump();
  EXPECT_EQ(field(), u"OVR");
  EXPECT_EQ(gxGetAppRes(), other);
  gxSetAppRes(own);
  appInstance = nullptr;

  // No context for the active view (no window and no band context).
  txtSetOverwriteMode(0);
  winScheduleIdleUpdate2();
  const HWND window = tree_.view->window;
  const HDC band = winShell()->bandDC;
  tree_.view->window = HWND();
  winShell()->bandDC = nullptr;
  gxPump();
  tree_.view->window = window;
  winShell()->bandDC = band;
  for (int32_t i = 0; i < 5; ++i) gxPump();
  EXPECT_EQ(winInsOvrPending(), 1) << "the procedure went on without a context";
  EXPECT_EQ(field(), u"OVR");
  winScheduleIdleUpdate2();
  for (int32_t i = 0; i < 20 && winInsOvrPending(); ++i) gxPump();
  EXPECT_EQ(field(), u"INS");
  mnShowStatusStrip(HWND());
  DestroyWindow(status);
}

// The rulers mark the selection where an arrow key moved it.
TEST_F(ViewInput, ArrowMovesCarryTheRulerMarks) {
  ASSERT_TRUE(tree_.view->horizontalRuler);
  Click(Centre(a_));
  ASSERT_TRUE(Selected(a_));
  RULERSTATE before{};
  ASSERT_TRUE(rulerGetState(tree_.view->horizontalRuler, &before));
  ASSERT_NE(before.marks[0], RULER_NO_MARK);
  Key(0x27 | kShift);
  RULERSTATE after{};
  ASSERT_TRUE(rulerGetState(tree_.view->horizontalRuler, &after));
  EXPECT_NEAR(after.marks[0] - before.marks[0], 10, 1);
  EXPECT_NEAR(after.marks[1] - before.marks[1], 10, 1);
}

// Double clicks of the text tool in a frame's text and in a table cell:
// on a word the word is selected; on the edge of the frame or table being
// edited its properties open (as a dialog) and the text is left alone.
TEST_F(ViewInput, TextDoubleClicksSelectWordsOrOpenTheObject) {
  struct Target {
    const char* what;
    uint32_t tool;  // the command of the tool that draws it
    POINT from, to;  // where (apart from each other)
  };
  for (const Target& t : {Target{"a text frame", kCmdFrameTool, {6840, 9600}, {10440, 10560}},
                          Target{"a table", kCmdTableTool, {6840, 10920}, {10440, 11880}}}) {
    SCOPED_TRACE(t.what);
    SendMessage(tree_.window, WM_SETFOCUS, 0, 0);
    SendMessage(tree_.window, WM_COMMAND, t.tool, 0);
    Drag(tree_.Device(t.from), tree_.Device(t.to));
    ASSERT_EQ(tree_.view->toolMode, 1);
    ASSERT_NE(tree_.view->editStore, nullptr);
    TEXTSTORESTR* story = tree_.view->editStore;
    OBJECTSTR* object = winSelectionObject(story);
    ASSERT_NE(object, nullptr);
    Type(u"alpha beta");
    ASSERT_EQ(Selection(), "sel: mode 0 caret 0:10 anchor 0:10");
    // The story's first line, 180 units in: inside "alpha".
    const TEXTRUNSTR& line = story->first->runs[0];
    const LAYOUTENTRYSTR& e = story->layout[line.entry & 0x1FFF];
    const POINT word = tree_.Device(POINT{e.left + e.marginLeft + line.x + 180, e.top + e.marginTop + line.top + 60});
    RECT box{};
    objGetRotationBox(object, &box, 1);
    const POINT edge0 = tree_.Device(POINT{box.left, (box.top + box.bottom) / 2});
    const POINT edge{edge0.x - 2, edge0.y};
    const struct {
      const char* what;
      POINT at;
      bool dialog;
      const char* selection;  // nullptr: as it was
    } cases[] = {
        {"on a word", word, false, "sel: mode 1 caret 0:5 anchor 0:0"},
        {"on the edge", edge, true, nullptr},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      Key(0x24 | kCtrl);
      const std::string before = Selection();
      gxScriptClear();
      Send(WM_LBUTTONDOWN, 1, c.at);
      Send(WM_LBUTTONUP, 0, c.at);
      Send(WM_LBUTTONDBLCLK, 1, c.at);
      Send(WM_LBUTTONUP, 0, c.at);
      EXPECT_EQ(gxScriptUnscripted() > 0, c.dialog);
      EXPECT_EQ(tree_.view->editStore, story);
      EXPECT_EQ(tree_.view->toolMode, 1);
      if (c.selection) {
        const std::string s = Selection();
        EXPECT_TRUE(s == c.selection || s == "sel: mode 1 caret 0:0 anchor 0:5") << s;
      } else {
        EXPECT_EQ(Selection(), before);
      }
    }
    SendMessage(tree_.window, WM_COMMAND, kCmdPointer, 0);
  }
}

// The text double click itself: with a text frame selected, a point
// outside it does nothing; the point is taken on the caret's line, so a
// double click there selects the word the caret stands in.
TEST_F(ViewInput, TheTextDoubleClickTakesTheCaretsLine) {
  OBJECTSTR* frame = DrawFrame();
  ASSERT_NE(frame, nullptr);
  Type(u"alpha beta");
  ASSERT_EQ(Text(), "text: |alpha beta||");
  VIEWSTR* v = tree_.view;
  const POINT outside = tree_.Device(POINT{frame->x - 600, frame->y - 600});
  const POINT inside = tree_.Device(POINT{frame->x + 240, frame->y + 120});
  const struct {
    const char* what;
    bool frameSelected;
    POINT at;
    int32_t result;
    const char* selection;
  } cases[] = {
      {"outside the selected frame", true, outside, 1, "sel: mode 0 caret 0:8 anchor 0:8"},
      {"inside the selected frame", true, inside, 1, "sel: mode 1 caret 0:10 anchor 0:6"},
      {"anywhere without a selected frame", false, outside, 1, "sel: mode 1 caret 0:10 anchor 0:6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A range from "be|ta" to the end: collapsed to its start first.
    Key(0x24 | kCtrl);
    Key(0x23);
    Key(0x25);
    Key(0x25);
    Key(0x23 | kShift);
    ASSERT_EQ(Selection(), "sel: mode 1 caret 0:10 anchor 0:8") << Text();
    v->currentObject = c.frameSelected ? frame : nullptr;
    HDC dc = winGetViewDC(v);
    ASSERT_TRUE(dc);
    EXPECT_EQ(winTextDoubleClick(v, c.at.x, c.at.y), c.result);
    winReleaseViewDC(v);
    const std::string s = Selection();
    EXPECT_TRUE(s == c.selection || (std::string(c.selection) == "sel: mode 1 caret 0:10 anchor 0:6" &&
                                     s == "sel: mode 1 caret 0:6 anchor 0:10"))
        << s;
  }
}


// Tab between frames that ask for it: the key (with the character Windows
// makes of it) moves the caret to the next frame and types nothing,
// Shift+Tab comes back, Ctrl+Tab types a tab where the caret is.
TEST_F(ViewInput, TabMovesBetweenFramesThatAskForIt) {
  OBJECTSTR* frame = DrawFrame();
  ASSERT_NE(frame, nullptr);
  TEXTSTORESTR* story = tree_.view->editStore;
  Type(u"ab");
  int32_t frames = 0;
  for (OBJECTSTR* o = objPageRecord(tree_.view->document, tree_.page)->firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME) {
      static_cast<TEXTFRAMESTR*>(o)->heightMode |= FRAMEH_TAB;
      ++frames;
    }
  ASSERT_GE(frames, 2) << "the label has a frame of its own besides the new one";
  auto press = [&](int32_t word) {
    Key(word);
    if (!(word & kCtrl)) SendMessage(tree_.window, WM_CHAR, 9, 0);
  };
  press(0x09);
  TEXTSTORESTR* next = tree_.view->editStore;
  EXPECT_NE(next, story) << "Tab leaves the frame";
  EXPECT_EQ(tree_.view->toolMode, 1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Text().find("\\t"), std::string::npos) << "no tab typed where the caret went: " << Text();
  press(0x09 | kShift);
  EXPECT_EQ(tree_.view->editStore, story) << "Shift+Tab comes back";
  EXPECT_EQ(Text(), "text: |ab||");
  Key(0x23);
  press(0x09 | kCtrl);
  EXPECT_EQ(tree_.view->editStore, story);
  EXPECT_EQ(Text(), "text: |ab\\t||");
}

// The keys of the frame being edited reach the frame before the view.
// Two frames with Tab and arrow navigation, A (number 1) above B (number
// 2); the caret in A at the start or the end of its text "ab". In the text
// tools (modes 1-4) Tab and Shift+Tab go on to the other frame (Shift+Tab
// round from the first to the last), Ctrl+Tab types a tab where the
// caret is, and an arrow that the view cannot use to move the caret goes
// without Shift to the neighbouring frame. Only modes 1 and 4 edit text:
// in the table-border modes 2 and 3 the view moves no caret and types
// nothing. In the pointer's mode the frame takes no key.
TEST_F(ViewInput, TheFrameBeingEditedTakesTabAndTheArrowsInTheTextTools) {
  OBJECTSTR* b = DrawFrame();
  ASSERT_NE(b, nullptr);
  Type(u"ab");
  OBJECTSTR* a = DrawFrame(POINT{6840, 8100}, POINT{10440, 9300});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a, b);
  Type(u"ab");
  for (OBJECTSTR* o = objPageRecord(tree_.view->document, tree_.page)->firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME)
      static_cast<TEXTFRAMESTR*>(o)->heightMode &= static_cast<uint8_t>(~(FRAMEH_TAB | FRAMEH_ARROWS));
  auto* fa = static_cast<TEXTFRAMESTR*>(a);
  auto* fb = static_cast<TEXTFRAMESTR*>(b);
  fa->attrWords[FRAMEW_NAV] = 1;
  fb->attrWords[FRAMEW_NAV] = 2;
  for (TEXTFRAMESTR* f : {fa, fb}) f->heightMode |= FRAMEH_TAB | FRAMEH_ARROWS;
  VIEWSTR* v = tree_.view;
  auto length = [](TEXTFRAMESTR* f) { return static_cast<int32_t>(f->store->first->length); };

  enum At { kStart, kEnd };
  struct Case {
    const char* what;
    int32_t word;
    At at;
    bool toB;         // the caret goes to B in modes 1 and 4
    bool toBNoEdit;   // and in modes 2 and 3
    int32_t typed;    // units typed in modes 1 and 4
  } cases[] = {
      {"Tab goes to the next frame", 0x09, kStart, true, true, 0},
      {"Shift+Tab goes round to the last frame", 0x09 | kShift, kStart, true, true, 0},
      {"Ctrl+Tab types a tab", 0x09 | kCtrl, kEnd, false, false, 1},
      {"Alt+Tab is left to the view", 0x09 | kAlt, kStart, false, false, 0},
      {"right inside the text moves the caret", 0x27, kStart, false, true, 0},
      {"right at the end goes to the next number", 0x27, kEnd, true, true, 0},
      {"Ctrl+right at the end too", 0x27 | kCtrl, kEnd, true, true, 0},
      {"Shift+right at the end stays", 0x27 | kShift, kEnd, false, false, 0},
      {"down from the last line goes to the frame below", 0x28, kEnd, true, true, 0},
      {"Shift+down stays", 0x28 | kShift, kEnd, false, false, 0},
      {"up with no frame above stays", 0x26, kStart, false, false, 0},
      {"left with no lower number stays", 0x25, kStart, false, false, 0},
  };
  for (int32_t mode : {1, 2, 3, 4, 5}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", tool mode " + std::to_string(mode));
      v->toolMode = 1;
      txtFrameEnterText(v, a, 0);
      if (c.at == kEnd) Key(0x23);
      ASSERT_EQ(v->editStore, fa->store);
      ASSERT_EQ(v->currentObject, a);
      const int32_t before = length(fa) + length(fb);
      v->toolMode = static_cast<int8_t>(mode);
      Key(c.word);
      // The character Windows makes of a plain or shifted Tab.
      if ((c.word & 0xFF) == 0x09 && !(c.word & (kCtrl | kAlt))) SendMessage(tree_.window, WM_CHAR, 9, 0);
      const bool edits = mode == 1 || mode == 4;
      const bool toB = mode <= 4 && (edits ? c.toB : c.toBNoEdit);
      EXPECT_EQ(v->editStore, toB ? fb->store : fa->store);
      EXPECT_EQ(length(fa) + length(fb) - before, edits ? c.typed : 0);
    }
  }
  v->toolMode = 1;
}

// Whether a right click lies inside the selection, by the selection mode:
// a text range (and an object chosen as a whole in the text tools) by the
// text positions between its ends, never with a caret or the pointer's
// objects (the click then goes to what lies under it first).
TEST_F(ViewInput, APointIsInTheSelectionByTheTextBetweenItsEnds) {
  ASSERT_NE(DrawFrame(), nullptr);
  Type(u"alpha beta gamma");
  VIEWSTR* v = tree_.view;
  // The device point on the character after offset n of the frame's line.
  auto onOffset = [&](int32_t n) {
    Key(0x24);
    for (int32_t i = 0; i < n; ++i) Key(0x27);
    const GXTESTCARET caret = gxTestCaret();
    return POINT{caret.x + 2, caret.y + caret.height / 2};
  };
  const POINT alpha = onOffset(2), beta = onOffset(8), gamma = onOffset(13);
  ASSERT_LT(alpha.x, beta.x);
  ASSERT_LT(beta.x, gamma.x);
  // "beta " selected, from offset 6 to 11.
  auto selectBeta = [&] {
    Key(0x24);
    for (int32_t i = 0; i < 6; ++i) Key(0x27);
    for (int32_t i = 0; i < 5; ++i) Key(0x27 | kShift);
    ASSERT_EQ(v->selectionMode, 1);
  };
  const struct {
    const char* what;
    int32_t tool, mode;
    bool alpha, beta, gamma, picture;
  } cases[] = {
      {"a caret", 1, 0, false, false, false, false},
      {"a text range", 1, 1, false, true, false, false},
      {"the frame chosen as a whole keeps its ends", 1, 3, false, true, false, false},
      {"the pointer's selected picture", 5, 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessage(tree_.window, WM_COMMAND, kCmdText, 0);
    Click(beta);
    selectBeta();
    if (c.mode == 0) txtCollapseSelection(v, 0, 0);
    if (c.mode == 3) v->selectionMode = 3;
    if (c.tool == 5) {
      SendMessage(tree_.window, WM_COMMAND, kCmdPointer, 0);
      Click(Centre(a_));
      ASSERT_TRUE(Selected(a_));
    }
    ASSERT_EQ(v->toolMode, c.tool);
    ASSERT_EQ(v->selectionMode, c.mode);
    EXPECT_EQ(winPointInSelection(v, alpha.x, alpha.y), c.alpha ? 1 : 0);
    EXPECT_EQ(winPointInSelection(v, beta.x, beta.y), c.beta ? 1 : 0);
    EXPECT_EQ(winPointInSelection(v, gamma.x, gamma.y), c.gamma ? 1 : 0);
    const POINT picture = Centre(a_);
    EXPECT_EQ(winPointInSelection(v, picture.x, picture.y), c.picture ? 1 : 0);
    v->selectionMode = 0;
  }
}

// With a range of cells selected, a point is inside the selection when
// the cell under it is one of the range's.
TEST_F(ViewInput, APointIsInTheSelectionByTheCellsOfTheRange) {
  SendMessage(tree_.window, WM_COMMAND, kCmdText, 0);
  SendMessage(tree_.window, WM_COMMAND, kCmdTableTool, 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2018: set 0 2; set 1 3; ok"));
  Drag(tree_.Device(POINT{6840, 9600}), tree_.Device(POINT{10440, 10800}));
  ASSERT_EQ(gxScriptPending(), 0u);
  VIEWSTR* v = tree_.view;
  auto* grid = static_cast<TABLEGRIDSTR*>(v->cellGrid);
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->rows, 2);
  ASSERT_GE(grid->rowArray[0].cellCount, 3);
  auto cellCentre = [&](int32_t r, int32_t c) {
    const TABLEROWSTR& row = grid->rowArray[r];
    const int32_t left = row.firstCell[c].x;
    return tree_.Device(POINT{left + row.firstCell[c].width / 2, row.top + row.height / 2});
  };
  // The first row's first two cells.
  v->cellRows = 0;
  v->cellColumns = 0;
  v->cellEndRow = 0;
  v->cellEndColumn = 1;
  v->selectionMode = 2;
  const struct {
    int32_t row, column;
    bool in;
  } cases[] = {{0, 0, true}, {0, 1, true}, {0, 2, false}, {1, 0, false}, {1, 1, false}};
  for (const auto& c : cases) {
    const POINT p = cellCentre(c.row, c.column);
    EXPECT_EQ(winPointInSelection(v, p.x, p.y), c.in ? 1 : 0) << c.row << "," << c.column;
  }
  // Looking at the cells moved none of the range.
  EXPECT_EQ(v->cellGrid, grid);
  EXPECT_EQ(v->cellRows, 0);
  EXPECT_EQ(v->cellColumns, 0);
  EXPECT_EQ(v->cellEndRow, 0);
  EXPECT_EQ(v->cellEndColumn, 1);
  // Beside the table, and a caret in the same cell: outside.
  const POINT beside = Centre(a_);
  EXPECT_EQ(winPointInSelection(v, beside.x, beside.y), 0);
  v->selectionMode = 0;
  const POINT first = cellCentre(0, 0);
  EXPECT_EQ(winPointInSelection(v, first.x, first.y), 0);
}

// A frame-tool click too small for a frame: the tool goes back to the
// family it was chosen from, or stays with the keep-tool option, and the
// view still knows that family (Alt+Tab returns to it).
TEST_F(ViewInput, AFrameToolClickKeepsTheFamilyItWasChosenFrom) {
  const int32_t kept = winShell()->keepDrawingTool;
  const struct {
    uint32_t family;
    int32_t keep;
    int32_t after, previous;
  } cases[] = {
      {kCmdPointer, 0, 5, 6},
      {kCmdText, 0, 1, 6},
      {kCmdPointer, 1, 6, 5},
      {kCmdText, 1, 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.family) + " keep " + std::to_string(c.keep));
    winShell()->keepDrawingTool = c.keep;
    SendMessage(tree_.window, WM_COMMAND, c.family, 0);
    SendMessage(tree_.window, WM_COMMAND, kCmdFrameTool, 0);
    ASSERT_EQ(tree_.view->toolMode, 6);
    Click(tree_.Device(POINT{6840, 9600}));
    EXPECT_EQ(tree_.view->toolMode, c.after);
    EXPECT_EQ(tree_.view->previousToolMode, c.previous);
    if (c.after == 6) {
      Key(0x09 | kAlt);
      EXPECT_EQ(tree_.view->toolMode, c.family == kCmdPointer ? 5 : 1);
    }
  }
  winShell()->keepDrawingTool = kept;
}

// A shape drawn from the text tool: the selection display follows the
// tool before the shape exists, so with nothing chosen before, the new
// line is the selected object while the view stays with a caret.
TEST_F(ViewInput, ADrawnShapeIsSelectedAfterTheDisplayFollowedTheTool) {
  SendMessage(tree_.window, WM_COMMAND, kCmdText, 0);
  SelectNone();
  VIEWSTR* v = tree_.view;
  v->selectionMode = 0;
  SendMessage(tree_.window, WM_COMMAND, kCmdLineTool, 0);
  ASSERT_EQ(v->toolMode, 11);
  Drag(tree_.Device(POINT{6840, 9600}), tree_.Device(POINT{10440, 10800}));
  EXPECT_EQ(v->toolMode, 1);
  ASSERT_NE(v->currentObject, nullptr);
  EXPECT_EQ(v->currentObject->type, OBJ_LINE);
  EXPECT_EQ(v->selectedCount, 1);
  EXPECT_EQ(v->selectionMode, 0);
}

// A press in the margin mode of the text tool (mode 4, which the pointer
// resting left of the lines sets) selects the whole line under it, where
// the text tool's press places a caret.
TEST_F(ViewInput, AMarginPressSelectsTheLine) {
  ASSERT_NE(DrawFrame(), nullptr);
  Type(u"alpha beta");
  Key(0x0D);
  Type(u"gamma");
  VIEWSTR* v = tree_.view;
  Key(0x24 | kCtrl);
  const GXTESTCARET first = gxTestCaret();
  const POINT onFirst{first.x + 4, first.y + first.height / 2};
  const struct {
    int32_t tool;
    const char* selection;
  } cases[] = {
      {1, "sel: mode 0 caret 0:0 anchor 0:0"},
      {4, "sel: mode 1 caret 1:0 anchor 0:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    Key(0x23 | kCtrl);
    v->toolMode = static_cast<int8_t>(c.tool);
    Click(onFirst);
    EXPECT_EQ(Selection(), c.selection);
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
  }
}

}  // namespace
