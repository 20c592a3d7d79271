// The tooltip window: its tools and texts, and which tip is shown as the
// mouse moves over the tools' windows.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/tooltip.h"

namespace {

// Both tests come through here, so the class is registered on the first call and found by name
// after that. Without a parent the window stands alone; with one it is destroyed along with that
// parent.
HWND MakeWindow(HWND parent = HWND()) {
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"TooltipTestWindow"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 200, 100};
  return gxCreateWindow(cls.className, u"", 0, &r, parent, 0, nullptr, nullptr);
}

// Fills the record used by the tool messages. The text pointer is borrowed, and its const is cast
// away because the same field serves as an output buffer when a record is read back.
GXTOOLINFO Info(HWND window, uintptr_t id, const char16_t* text = nullptr, RECT rect = {}, uint32_t flags = 0) {
  GXTOOLINFO t{};
  t.cbSize = sizeof t;
  t.uFlags = flags;
  t.hwnd = window;
  t.uId = id;
  t.rect = rect;
  t.lpszText = const_cast<char16_t*>(text);
  return t;
}

// Reads a tool's text back through the control. A failed lookup gives "(none)", which keeps it
// apart from a tool that exists with an empty text.
std::u16string TextOf(HWND tips, HWND window, uintptr_t id) {
  // The question mark shows whether the control wrote anything: a tool without text must come back
  // as an empty string, and an untouched buffer would read "?".
  char16_t buffer[GX_TOOLTIP_TEXT_MAX + 1] = {u'?'};
  GXTOOLINFO t = Info(window, id);
  t.lpszText = buffer;
  if (!SendMessage(tips, GX_TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&t))) return u"(none)";
  return buffer;
}

// The two windows are made by the member initialisers, in declaration order, so owner exists when
// button takes it as parent. The tooltip window waits for the constructor body because its class
// must be registered first.
struct Fixture {
  HWND owner = MakeWindow();
  HWND button = MakeWindow(owner);
  HWND tips;
  Fixture() {
    // A fatal ASSERT returns from the function and cannot be used in a constructor, so the tests
    // themselves check what they need before going on.
    EXPECT_TRUE(gxRegisterTooltipClass());
    const RECT r{};
    tips = gxCreateWindow(u"tooltips_class32", u"", 0x80000003, &r, owner, 0, nullptr, nullptr);
  }
  ~Fixture() {
    DestroyWindow(tips);
    // The button is a child of owner and goes with it.
    DestroyWindow(owner);
  }
  bool Add(GXTOOLINFO t) { return SendMessage(tips, GX_TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&t)) != 0; }
  // Passes the tooltip a mouse message as if the window w had received it. The point is matched
  // against that window's tool rectangles, so (5, 5) on owner falls in the rectangle 0, 0, 40, 22.
  void Relay(HWND w, uint32_t message, int32_t x, int32_t y) {
    GXTOOLMSG m{w, message, POINT{x, y}};
    SendMessage(tips, GX_TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  // The id of the tool shown, or -1.
  intptr_t Shown() {
    // Each query also checks that the window's visibility agrees with the answer, so a tip left on
    // screen without a current tool fails here.
    GXTOOLINFO t{};
    if (!SendMessage(tips, GX_TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&t))) {
      EXPECT_FALSE(IsWindowVisible(tips));
      return -1;
    }
    EXPECT_TRUE(IsWindowVisible(tips));
    return static_cast<intptr_t>(t.uId);
  }
};

TEST(Tooltip, ToolsTextsAndRectangles) {
  Fixture f;
  ASSERT_TRUE(f.tips);
  EXPECT_TRUE(f.Add(Info(f.owner, 1, u"Previous Photo", RECT{0, 0, 40, 22})));
  EXPECT_TRUE(f.Add(Info(f.owner, 2, nullptr, RECT{40, 0, 80, 22})));
  EXPECT_FALSE(f.Add(Info(f.owner, 1, u"again")));  // the same window and id
  // A tool is known by window and id together, so this id 1 is accepted and four calls to Add
  // leave three tools.
  EXPECT_TRUE(f.Add(Info(f.button, 1, u"another window's tool 1")));
  EXPECT_EQ(SendMessage(f.tips, GX_TTM_GETTOOLCOUNT, 0, 0), 3);
  EXPECT_EQ(TextOf(f.tips, f.owner, 1), u"Previous Photo");
  EXPECT_EQ(TextOf(f.tips, f.owner, 2), u"");
  EXPECT_EQ(TextOf(f.tips, f.owner, 3), u"(none)");

  // Texts are kept to the longest a tool holds.
  const std::u16string longText(200, u'x');
  GXTOOLINFO update = Info(f.owner, 2, longText.c_str());
  SendMessage(f.tips, GX_TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&update));
  EXPECT_EQ(TextOf(f.tips, f.owner, 2), std::u16string(GX_TOOLTIP_TEXT_MAX, u'x'));
  char16_t small[6] = {};
  GXTOOLINFO get = Info(f.owner, 1);
  get.lpszText = small;
  // The 6 is the room in the buffer with the terminator counted, hence five letters of "Previous
  // Photo".
  SendMessage(f.tips, GX_TTM_GETTEXT, 6, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(std::u16string(small), u"Previ");

  // Get, change and store back a record.
  char16_t buffer[GX_TOOLTIP_TEXT_MAX + 1] = {};
  // The read fills in the whole record, so only the text pointer has to change before it is stored
  // again.
  GXTOOLINFO t = Info(f.owner, 1);
  t.lpszText = buffer;
  ASSERT_TRUE(SendMessage(f.tips, GX_TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&t)));
  EXPECT_EQ(t.rect.right, 40);
  t.lpszText = const_cast<char16_t*>(u"Previous Photo (2 of 5)");
  SendMessage(f.tips, GX_TTM_SETTOOLINFO, 0, reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ(TextOf(f.tips, f.owner, 1), u"Previous Photo (2 of 5)");

  GXTOOLINFO moved = Info(f.owner, 2, nullptr, RECT{100, 50, 140, 72});
  SendMessage(f.tips, GX_TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&moved));
  GXTOOLINFO e{};
  // Tools are numbered from 0 in the order added: index 1 is tool 2, and index 3 is one past the
  // last of the three.
  ASSERT_TRUE(SendMessage(f.tips, GX_TTM_ENUMTOOLS, 1, reinterpret_cast<LPARAM>(&e)));
  EXPECT_EQ(e.uId, 2u);
  EXPECT_EQ(e.rect.left, 100);
  EXPECT_EQ(e.rect.bottom, 72);
  EXPECT_FALSE(SendMessage(f.tips, GX_TTM_ENUMTOOLS, 3, reinterpret_cast<LPARAM>(&e)));

  GXTOOLINFO gone = Info(f.owner, 1);
  SendMessage(f.tips, GX_TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&gone));
  EXPECT_EQ(SendMessage(f.tips, GX_TTM_GETTOOLCOUNT, 0, 0), 2);
  EXPECT_EQ(TextOf(f.tips, f.owner, 1), u"(none)");
  EXPECT_EQ(TextOf(f.tips, f.button, 1), u"another window's tool 1");
}

TEST(Tooltip, TheTipShownFollowsTheMouse) {
  Fixture f;
  ASSERT_TRUE(f.Add(Info(f.owner, 1, u"one", RECT{0, 0, 40, 22})));
  ASSERT_TRUE(f.Add(Info(f.owner, 2, u"two", RECT{40, 0, 80, 22})));
  // With this flag the id is the handle of a window and the tool covers all of it, so the empty
  // rectangle does not matter and (150, 90) on the button hits.
  ASSERT_TRUE(f.Add(Info(f.owner, static_cast<uintptr_t>(f.button.id), u"button", {}, GX_TTF_IDISHWND)));
  struct Step {
    const char* name;
    uint32_t message;  // 0: a message to the tooltip window itself
    WPARAM wp;
    bool onButton;
    int32_t x, y;
    intptr_t shown;
  };
  const intptr_t button = f.button.id;
  // The steps build on each other and cannot be reordered. Right and bottom edges are outside a
  // tool: x 40 belongs to tool 2 while 39 is still tool 1, and y 22 is below both. Activating
  // again shows nothing until the next mouse move.
  const Step steps[] = {
      {"nothing at first", 0, 0, false, 0, 0, -1},
      {"onto tool 1", WM_MOUSEMOVE, 0, false, 5, 5, 1},
      {"onto tool 2", WM_MOUSEMOVE, 0, false, 40, 21, 2},
      {"below the tools", WM_MOUSEMOVE, 0, false, 40, 22, -1},
      {"popped up where the mouse is", GX_TTM_POPUP, 0, false, 0, 0, -1},
      {"onto the whole-window tool", WM_MOUSEMOVE, 0, true, 150, 90, button},
      {"a click hides it", WM_LBUTTONDOWN, 0, true, 150, 90, -1},
      {"popped up again", GX_TTM_POPUP, 0, false, 0, 0, button},
      {"popped down", GX_TTM_POP, 0, false, 0, 0, -1},
      {"back on tool 1", WM_MOUSEMOVE, 0, false, 39, 0, 1},
      {"deactivated", GX_TTM_ACTIVATE, 0, false, 0, 0, -1},
      {"no tip while inactive", WM_MOUSEMOVE, 0, false, 5, 5, -1},
      {"active again", GX_TTM_ACTIVATE, 1, false, 0, 0, -1},
      {"shows again", WM_MOUSEMOVE, 0, false, 45, 5, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.message == GX_TTM_POPUP || s.message == GX_TTM_POP || s.message == GX_TTM_ACTIVATE)
      SendMessage(f.tips, s.message, s.wp, 0);
    else if (s.message)
      f.Relay(s.onButton ? f.button : f.owner, s.message, s.x, s.y);
    EXPECT_EQ(f.Shown(), s.shown);
  }
  // Removing the tool shown hides its tip.
  GXTOOLINFO two = Info(f.owner, 2);
  // The last step left the mouse at (45, 5), so tool 2 is the one showing.
  SendMessage(f.tips, GX_TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&two));
  EXPECT_EQ(f.Shown(), -1);
  f.Relay(f.button, WM_MOUSEMOVE, 1, 1);
  EXPECT_EQ(f.Shown(), button);
  GXTOOLINFO one = Info(f.owner, 1);
  SendMessage(f.tips, GX_TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&one));
  EXPECT_EQ(f.Shown(), button);  // an earlier tool removed: the same tip stays
  // The new rectangle would contain the last point, (1, 1), but that point was on the button and
  // this tool belongs to owner, so the tip must not change.
  ASSERT_TRUE(f.Add(Info(f.owner, 7, u"seven", RECT{0, 0, 10, 10})));
  EXPECT_EQ(f.Shown(), button);
}

}  // namespace
