// Command state: the same command in a menu and in a page, for a view at
// its first, middle and last design, with one design and with eighty, at
// 100 percent zoom, in a text tool, and without a view; the class words of
// page elements.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doc/designrows.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/frameui.h"
#include "gxwin/menustate.h"
#include "kvos/utf.h"
#include "windows/docwin.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

struct Fixture {
  VIEWSTR view{};
  BLOCKSTR block{};
  DOCWINSTR window{};
  std::vector<LABELDESIGNSTR> rows;
  COMMANDCTXSTR context{};

  // A view at design `index` of a block of `count` designs.
  Fixture(int32_t index, int32_t count, int32_t zoom = 75) : rows(static_cast<size_t>(count)) {
    block.designCount = count;
    block.rows = rows.data();
    block.zoom = zoom;
    view.design = index;
    context.menuState.view = &view;
    context.block = &block;
    context.designRow = &rows[static_cast<size_t>(index)];
    context.designIndex = index;
    context.documentWindow = &window;
    context.zoom = zoom;
    context.zoomIn = zoom == 100 ? 150 : 100;
    context.zoomOut = zoom == 100 ? 75 : 50;
  }
};

// The menu entry's state after the menu rule: enabled, checked, text.
struct MenuState {
  bool enabled;
  bool checked;
  std::u16string text;
};

MenuState MenuRule(COMMANDCTXSTR* c, uint32_t command) {
  std::unique_ptr<GXMENUOBJ, void (*)(GXMENUOBJ*)> menu(gxLoadMenu(nullptr, 2000), DestroyMenu);
  GXMENUOBJ* m = GetSubMenu(menu.get(), 0);
  while (GetMenuItemCount(m) > 0) DeleteMenu(m, 0, MF_BYPOSITION);
  AppendMenu(m, 0, command, u"(resource text)");
  appMenuItemState(m, command, 0, c);
  const uint32_t state = GetMenuState(m, 0, MF_BYPOSITION);
  char16_t text[128];
  gxGetMenuString(m, 0, text, 128);
  return MenuState{!(state & MF_GRAYED), (state & MF_CHECKED) != 0, text};
}

struct PageState {
  bool handled;
  bool hidden;
  bool disabled;
  std::u16string text;
};

PageState PageRule(COMMANDCTXSTR* c, uint32_t command) {
  char16_t text[128] = u"default";
  int32_t hidden = -1, disabled = -1;
  const int32_t handled = appPageCommandState(c, command, text, 128, &hidden, &disabled);
  return PageState{handled != 0, hidden != 0, disabled != 0, text};
}

struct StateCase {
  const char* name;
  int32_t index, count, zoom;
  uint32_t menuCommand;
  bool menuEnabled, menuChecked;
  const char16_t* menuText;  // null: the resource text stays
  uint32_t pageCommand;
  bool pageDisabled;
  const char16_t* pageText;  // the element's text after the rule
};

const StateCase kStates[] = {
    // At the last design the menu offers a new design; the page link is off.
    {"next/last", 2, 3, 75, 173, true, false, u"&New Design", 173, true, u"##1719"},
    {"next/middle", 1, 3, 75, 173, true, false, u"&Next Design", 173, false, u"##1718"},
    {"last/last", 2, 3, 75, 174, false, false, nullptr, 259, true, u"default"},
    {"last/first", 0, 3, 75, 174, true, false, nullptr, 259, false, u"default"},
    {"previous/first", 0, 3, 75, 172, false, false, nullptr, 256, true, u"default"},
    {"previous/middle", 1, 3, 75, 172, true, false, nullptr, 257, false, u"default"},
    // Delete and Add Design against one and eighty designs.
    {"delete/one", 0, 1, 75, 166, false, false, nullptr, 263, true, u"default"},
    {"delete/two", 0, 2, 75, 166, true, false, nullptr, 263, false, u"default"},
    {"add/eighty", 0, 80, 75, 167, false, false, nullptr, 264, true, u"default"},
    {"add/seventy-nine", 0, 79, 75, 167, true, false, nullptr, 264, false, u"default"},
    // Actual size at 100 percent: disabled and checked.
    {"actual/100", 0, 1, 100, 480, false, true, nullptr, 448, false, u"default"},
    {"actual/75", 0, 1, 75, 480, true, false, nullptr, 448, false, u"default"},
    // The zoom entries name their steps.
    {"zoom-in/100", 0, 1, 100, 145, true, false, u"&+ Zoom In (150%)\tCtrl +", 173, true, u"##1719"},
    {"zoom-out/100", 0, 1, 100, 146, true, false, u"&- Zoom Out (75%)\tCtrl -", 167, false, u"default"},
    {"zoom/100", 0, 1, 100, 144, false, true, u"Zoom (100%)", 166, true, u"default"},
};

TEST(CommandState, MenuAgainstPageRules) {
  // The zoom texts are loaded when a view's menu is prepared.
  {
    Fixture f(0, 1);
    std::unique_ptr<GXMENUOBJ, void (*)(GXMENUOBJ*)> menu(gxLoadMenu(nullptr, 2000), DestroyMenu);
    appPrepareMenu(&f.view, menu.get());
  }
  for (const StateCase& c : kStates) {
    SCOPED_TRACE(c.name);
    Fixture f(c.index, c.count, c.zoom);
    f.block.zoom = c.zoom;
    const MenuState m = MenuRule(&f.context, c.menuCommand);
    EXPECT_EQ(m.enabled, c.menuEnabled);
    EXPECT_EQ(m.checked, c.menuChecked);
    EXPECT_EQ(m.text, c.menuText ? c.menuText : u"(resource text)");
    const PageState p = PageRule(&f.context, c.pageCommand);
    EXPECT_TRUE(p.handled);
    EXPECT_FALSE(p.hidden);
    EXPECT_EQ(p.disabled, c.pageDisabled);
    EXPECT_EQ(p.text, c.pageText);
  }
}

TEST(CommandState, TextToolAndDisplayFlags) {
  struct Case {
    const char* name;
    int32_t textMode, selection;
    uint32_t display;
    uint32_t command;
    bool enabled, checked;
  } cases[] = {
      {"select-none/text-caret", 1, 1, 0, 219, false, false},
      {"select-none/text-objects", 1, 3, 0, 219, true, false},
      {"select-none/pointer", 0, 1, 0, 219, true, false},
      {"insert/text", 1, 1, 0, 207, true, false},
      {"insert/pointer", 0, 1, 0, 207, false, false},
      {"panel/shown-locked", 0, 0, 2 | 4, 149, false, true},
      {"panel/hidden", 0, 0, 0, 149, true, false},
      {"layout/flag-2", 0, 0, 2, 238, true, false},
      {"layout/no-flag", 0, 0, 0, 289, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(0, 1);
    f.context.menuState.textMode = c.textMode;
    f.context.menuState.selectionState = c.selection;
    f.window.displayFlags = c.display;
    const MenuState m = MenuRule(&f.context, c.command);
    EXPECT_EQ(m.enabled, c.enabled);
    EXPECT_EQ(m.checked, c.checked);
    // The page rule agrees with the menu on whether the command is off.
    const PageState p = PageRule(&f.context, c.command);
    EXPECT_TRUE(p.handled);
    EXPECT_EQ(p.disabled, !c.enabled);
  }
}

// Show Speed Tools is ticked while the frame has its speed-tool window.
TEST(CommandState, SpeedToolsFollowTheFramesWindow) {
  Fixture f(0, 1);
  RECT r{0, 0, 10, 10};
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"CommandStateSpeedTools"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  HWND tools = gxCreateWindow(u"CommandStateSpeedTools", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  mnSetQuikWnd(tools);
  EXPECT_TRUE(MenuRule(&f.context, 348).checked);
  mnSetQuikWnd(HWND());
  EXPECT_FALSE(MenuRule(&f.context, 348).checked);
  DestroyWindow(tools);
}

TEST(CommandState, PageRulesWithoutAView) {
  COMMANDCTXSTR none;
  appBuildCommandContext(nullptr, &none);
  // Commands that need a view, a block or a document leave the element.
  for (uint32_t command : {132u, 135u, 149u, 153u, 166u, 173u, 207u, 211u, 238u, 263u, 504u, 3794u, 4020u})
    EXPECT_FALSE(PageRule(&none, command).handled) << command;
  // Others are answered.
  const PageState browse = PageRule(&none, 4041);
  EXPECT_TRUE(browse.handled);
  EXPECT_EQ(browse.text, u"Browse All...");
  const PageState tickets = PageRule(&none, 4023);
  EXPECT_EQ(tickets.text, u"##1902");
  // Open windows 10001-10008 without an MDI client are hidden.
  const PageState window3 = PageRule(&none, 10003);
  EXPECT_TRUE(window3.handled);
  EXPECT_TRUE(window3.hidden);
  // A command without a rule is handled and left as it was.
  const PageState plain = PageRule(&none, 353);
  EXPECT_TRUE(plain.handled);
  EXPECT_FALSE(plain.disabled);
  EXPECT_EQ(plain.text, u"default");
}

TEST(CommandState, MenuWithoutAViewIsLeftAlone) {
  std::unique_ptr<GXMENUOBJ, void (*)(GXMENUOBJ*)> menu(gxLoadMenu(nullptr, 2000), DestroyMenu);
  GXMENUOBJ* view = GetSubMenu(menu.get(), 2);
  ASSERT_NE(view, nullptr);
  appPrepareMenu(nullptr, view);
  for (int32_t i = 0; i < GetMenuItemCount(view); ++i) EXPECT_EQ(GetMenuState(view, i, MF_BYPOSITION) & MF_GRAYED, 0u);
}

TEST(ClassWords, AddFindRemove) {
  struct Case {
    const char16_t* before;
    bool add;
    const char16_t* after;
    int32_t result;
  } cases[] = {
      {u"menu hidden item", false, u"menu item", 1},
      {u"hidden item", false, u"item", 1},
      {u"menu hidden", false, u"menu", 1},
      {u"menu  hidden   item", false, u"menu item", 1},
      {u"menu item", false, u"menu item", 0},
      {u"HIDDEN", false, u"", 1},
      // The occurrence at the end of "nothidden" counts: nothing is added.
      {u"nothidden", true, u"nothidden", 0},
      {u"", true, u"hidden", 1},
      {u"menu", true, u"menu hidden", 1},
      {u"hidden menu", true, u"hidden menu", 0},
      // "hiddenx" does not hold the word.
      {u"hiddenx", true, u"hiddenx hidden", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.before));
    std::u16string text = c.before;
    const int32_t r = c.add ? appClassAddWord(&text, u"hidden", 1024) : appClassRemoveWord(&text, u"hidden");
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(text, c.after);
  }
  // A class text at its capacity takes no more words.
  std::u16string full(1016, u'x');
  EXPECT_EQ(appClassAddWord(&full, u"hidden", 1024), 0);
  EXPECT_EQ(full.size(), 1016u);
}

}  // namespace

namespace {

// The context's zoom steps come from the view's zoom value (1200 is 100
// percent) and the document windows' zoom table 50, 100, 150, 200, 300,
// 400; the menu's zoom entries name them.
TEST(CommandState, ZoomStepsFromTheView) {
  struct Case {
    int32_t value;
    int32_t zoom, in, out;
    const char16_t* inText;
  };
  const Case cases[] = {
      {1200, 100, 150, 50, u"&+ Zoom In (150%)\tCtrl +"},
      {800, 150, 200, 100, u"&+ Zoom In (200%)\tCtrl +"},
      {300, 400, 400, 300, u"&+ Zoom In (400%)\tCtrl +"},
      {2400, 50, 100, 50, u"&+ Zoom In (100%)\tCtrl +"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    VIEWSTR view{};
    view.zoom = c.value;
    COMMANDCTXSTR context{};
    appBuildCommandContext(&view, &context);
    EXPECT_EQ(c.zoom, context.zoom);
    EXPECT_EQ(c.in, context.zoomIn);
    EXPECT_EQ(c.out, context.zoomOut);
    // The menu as the view prepares it before it opens.
    std::unique_ptr<GXMENUOBJ, void (*)(GXMENUOBJ*)> menu(gxLoadMenu(nullptr, 2000), DestroyMenu);
    GXMENUOBJ* m = GetSubMenu(menu.get(), 0);
    while (GetMenuItemCount(m) > 0) DeleteMenu(m, 0, MF_BYPOSITION);
    AppendMenu(m, 0, 145, u"(resource text)");
    AppendMenu(m, 0, 146, u"(resource text)");
    appPrepareMenu(&view, m);
    char16_t text[128];
    gxGetMenuString(m, 0, text, 128);
    EXPECT_EQ(std::u16string(c.inText), text);
    EXPECT_EQ(c.zoom < c.in, !(GetMenuState(m, 0, MF_BYPOSITION) & MF_GRAYED));
    EXPECT_EQ(c.out < c.zoom, !(GetMenuState(m, 1, MF_BYPOSITION) & MF_GRAYED));
  }
}

}  // namespace

namespace {

// Page Setup (132, the page's 132 too) needs a stock: the block's own
// reference, or, for a block that has none of its own (it takes its
// layout's), the layout's.
TEST(CommandState, PageSetupTakesTheLayoutsStockForABlockWithoutItsOwn) {
  const struct {
    const char* name;
    const char16_t* blockRef;
    const char16_t* layoutRef;
    bool enabled;
  } cases[] = {
      {"the block's own stock", u"#12 0", u"", true},
      {"the layout's stock", u"", u"#12 0", true},
      {"no stock at all", u"", u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(0, 1);
    auto set = std::make_unique<LAYOUTSETSTR>();
    set->layoutCount = 1;
    std::u16string(c.layoutRef).copy(set->layouts[0].stockRef, 20);
    std::u16string(c.blockRef).copy(f.block.stockRef, 20);
    f.view.layout = 0;
    f.view.block = 0;
    f.context.layoutSet = set.get();
    EXPECT_EQ(MenuRule(&f.context, 132).enabled, c.enabled);
    EXPECT_EQ(PageRule(&f.context, 132).disabled, !c.enabled);
  }
}

}  // namespace
