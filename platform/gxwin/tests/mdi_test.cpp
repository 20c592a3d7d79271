// MDI children made through the client (creation record, placement, ids,
// activation), show states, the framing of a second start's hand-over, the
// wait cursor and the current printer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"

namespace {

// The creation record a child saw in WM_CREATE, and whether to refuse.
struct Seen {
  const MDICREATESTRUCT* mdi = nullptr;
  LPARAM value = 0;
};
Seen g_seen;

LRESULT ChildProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
    g_seen.mdi = cs ? static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
    g_seen.value = g_seen.mdi ? g_seen.mdi->lParam : 0;
    return g_seen.value == -1 ? -1 : 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

class Mdi : public ::testing::Test {
 protected:
  void SetUp() override {
    GXWNDCLASS cls{0, ChildProc, 0, nullptr, u"MdiTestChild"};
    gxRegisterClass(&cls);
    RECT r{0, 0, 800, 600};
    client_ = gxTestCreateMdiClient(HWND(), &r);
    ASSERT_TRUE(client_);
    EXPECT_EQ(mnhWndMDIClient, client_);
  }
  void TearDown() override {
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
  }
  HWND Create(LPARAM value, int32_t x = CW_USEDEFAULT, int32_t cx = CW_USEDEFAULT) {
    MDICREATESTRUCT mdi{u"MdiTestChild", u"doc", nullptr, x, 10, cx, 100, WS_VISIBLE, value};
    return HWND(static_cast<uint32_t>(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
  }
  HWND Active() { return HWND(static_cast<uint32_t>(SendMessage(client_, WM_MDIGETACTIVE, 0, 0))); }
  HWND client_;
};

TEST_F(Mdi, ChildrenGetTheirRecordPlaceAndId) {
  HWND a = Create(42);
  ASSERT_TRUE(a);
  EXPECT_EQ(g_seen.value, 42);
  EXPECT_EQ(GetParent(a), client_);
  // Children are numbered from 10000 (the designer's start page, made
  // first, holds 10000 and its first document window 10001).
  EXPECT_EQ(gxGetWindowId(a), 10000);
  RECT r{};
  GetWindowRect(a, &r);  // default placement: the client's whole area
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);
  HWND b = Create(7, 20, 300);
  ASSERT_TRUE(b);
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 110);
  EXPECT_EQ(gxGetWindowId(b), 10001);
  // A child that refuses its creation is not made; the client answers 0.
  EXPECT_FALSE(Create(-1));
  MDICREATESTRUCT none{u"NoSuchClass", u"", nullptr, 0, 0, 1, 1, 0, 0};
  EXPECT_EQ(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&none)), 0);
  EXPECT_EQ(SendMessage(client_, WM_MDICREATE, 0, 0), 0);
  // The newest child is active until another is activated.
  EXPECT_EQ(Active(), b);
  SendMessage(client_, WM_MDIACTIVATE, a.id, 0);
  EXPECT_EQ(Active(), a);
  SendMessage(client_, WM_MDIDESTROY, a.id, 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), b);
  // The children after a closed one move down a number, so the numbers
  // stay without gaps in the order the children were made; new children
  // follow the last one.
  EXPECT_EQ(gxGetWindowId(b), 10000);
  HWND c = Create(3);
  EXPECT_EQ(gxGetWindowId(c), 10001);
  HWND d = Create(4);
  EXPECT_EQ(gxGetWindowId(d), 10002);
  SendMessage(client_, WM_MDIDESTROY, c.id, 0);
  EXPECT_EQ(gxGetWindowId(b), 10000);
  EXPECT_EQ(gxGetWindowId(d), 10001);
}

TEST_F(Mdi, ShowStates) {
  HWND a = Create(1);
  ASSERT_TRUE(a);
  struct Step {
    int32_t command;
    bool wasIconic, iconic, zoomed, visible;
  } steps[] = {
      {SW_SHOWMAXIMIZED, false, false, true, true}, {SW_MINIMIZE, false, true, false, true},
      {SW_RESTORE, true, false, false, true},       {SW_HIDE, false, false, false, false},
      {SW_SHOW, false, false, false, true},         {SW_SHOWMAXIMIZED, false, false, true, true},
      {SW_HIDE, false, false, true, false},         {SW_SHOWNORMAL, false, false, false, true},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ShowWindow(a, s.command) != 0, s.wasIconic) << s.command;
    EXPECT_EQ(IsIconic(a) != 0, s.iconic) << s.command;
    EXPECT_EQ(IsZoomed(a) != 0, s.zoomed) << s.command;
    EXPECT_EQ(IsWindowVisible(a) != 0, s.visible) << s.command;
  }
  EXPECT_FALSE(ShowWindow(HWND(), SW_SHOW));
  EXPECT_FALSE(IsZoomed(HWND()));
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

TEST(HandOver, FramingReadsWhatTheSenderWrites) {
  const std::vector<std::u16string> items = {u"/home/u/a b.kvd", u"", u"-Q:'HP: Printer'", u"\u00e9t\u00e9"};
  const std::string bytes = gxHandOverEncode(items);
  std::vector<std::u16string> back;
  size_t used = 0;
  ASSERT_TRUE(gxHandOverDecode(bytes.data(), bytes.size(), &back, &used));
  EXPECT_EQ(back, items);
  EXPECT_EQ(used, bytes.size());
  // Bytes after the message are not part of it.
  const std::string more = bytes + "tail";
  ASSERT_TRUE(gxHandOverDecode(more.data(), more.size(), &back, &used));
  EXPECT_EQ(used, bytes.size());
  // The sender keeps 256 items and 32,767 units of each.
  std::vector<std::u16string> many(300, u"x");
  many[0] = std::u16string(40000, u'y');
  const std::string big = gxHandOverEncode(many);
  ASSERT_TRUE(gxHandOverDecode(big.data(), big.size(), &back, &used));
  ASSERT_EQ(back.size(), 256u);
  EXPECT_EQ(back[0].size(), 32767u);
}

TEST(HandOver, BrokenFramesAreRefusedWhole) {
  const std::string cases[] = {
      "",
      Bytes({1, 0, 0}),                          // the count cut short
      Bytes({1, 1, 0, 0}),                       // 257 items
      Bytes({1, 0, 0, 0, 0, 0x80, 0, 0}),        // an item of 32,768 units
      Bytes({2, 0, 0, 0, 1, 0, 0, 0, 'a', 0}),   // the second item missing
      Bytes({1, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 'b'}),  // an odd byte short
  };
  for (const std::string& c : cases) {
    std::vector<std::u16string> items = {u"stale"};
    size_t used = 99;
    EXPECT_FALSE(gxHandOverDecode(c.data(), c.size(), &items, &used)) << c.size();
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(used, 0u);
  }
}

TEST(StateStandIns, WaitCursor) {
  mnSetWaitCursor(2260);
  EXPECT_EQ(gxTestWaitCursor(), 2260);
  mnSetWaitCursor(0);
  EXPECT_EQ(gxTestWaitCursor(), 1);
  mnSetWaitCursor(-1);
  EXPECT_EQ(gxTestWaitCursor(), 0);
}

}  // namespace

namespace {

// A menu table written by hand: File (New, separator, Recent > 1), Help.
const char16_t kFile[] = u"&File", kNew[] = u"&New", kRecent[] = u"&Recent", kOne[] = u"&1", kHelp[] = u"&Help",
               kNone[] = u"";
const GXRESMENUITEM kMenu[] = {
    {GXRES_MENU_POPUP, 0, kFile},         {GXRES_MENU_ITEM, 353, kNew},         {GXRES_MENU_SEPARATOR, 0, kNone},
    {GXRES_MENU_POPUP, 0, kRecent},       {GXRES_MENU_ITEM, 357, kOne},         {GXRES_MENU_POPUP_END, 0, kNone},
    {GXRES_MENU_POPUP_END, 0, kNone},     {GXRES_MENU_ITEM, 216, kHelp},
};
// A pop-up that is never closed, and an end without a pop-up.
const GXRESMENUITEM kOpen[] = {{GXRES_MENU_POPUP, 0, kFile}, {GXRES_MENU_ITEM, 353, kNew}};
const GXRESMENUITEM kStray[] = {{GXRES_MENU_ITEM, 353, kNew}, {GXRES_MENU_POPUP_END, 0, kNone}};
const GXRESENTRY kEntries[] = {
    {GXRES_MENU, 1, 8, kMenu},
    {GXRES_MENU, 2, 2, kOpen},
    {GXRES_MENU, 3, 2, kStray},
};
const GXRESTABLE kTable = {"mditest", 3, kEntries};

TEST(Menus, TreesFromTheResources) {
  HINSTANCE module = gxRegisterResources(&kTable);
  GXMENUOBJ* menu = gxLoadMenu(module, 1);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(GetMenuItemID(menu, 0), GX_MENU_POPUP);
  EXPECT_EQ(GetMenuItemID(menu, 1), 216u);
  EXPECT_EQ(GetMenuItemID(menu, 2), GX_MENU_POPUP);  // outside the menu
  GXMENUOBJ* file = GetSubMenu(menu, 0);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 353u);
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);  // the separator
  GXMENUOBJ* recent = GetSubMenu(file, 2);
  ASSERT_EQ(GetMenuItemCount(recent), 1);
  EXPECT_EQ(GetMenuItemID(recent, 0), 357u);
  EXPECT_EQ(GetSubMenu(menu, 1), nullptr);
  char16_t text[16];
  EXPECT_EQ(gxGetMenuString(file, 2, text, 16), 7);
  EXPECT_EQ(std::u16string(text), u"&Recent");
  // A menu and its pop-ups are known while they live; a pointer that is
  // no menu, or one freed, is not.
  EXPECT_TRUE(gxIsMenu(menu));
  EXPECT_TRUE(gxIsMenu(file));
  EXPECT_TRUE(gxIsMenu(recent));
  EXPECT_FALSE(gxIsMenu(nullptr));
  EXPECT_FALSE(gxIsMenu(reinterpret_cast<const GXMENUOBJ*>(text)));
  DestroyMenu(menu);
  EXPECT_FALSE(gxIsMenu(menu));
  EXPECT_FALSE(gxIsMenu(file));
  EXPECT_FALSE(gxIsMenu(recent));
  // Records that do not nest make no menu; a missing id neither.
  EXPECT_EQ(gxLoadMenu(module, 2), nullptr);
  EXPECT_EQ(gxLoadMenu(module, 3), nullptr);
  EXPECT_EQ(gxLoadMenu(module, 4), nullptr);
  EXPECT_EQ(GetMenuItemCount(nullptr), -1);
  DestroyMenu(nullptr);
}

// An item changed in place: found by command through the pop-ups, its
// text, command and state set; a pop-up keeps its command, a separator and
// a missing item are refused.
TEST(Menus, ItemsChangedInPlace) {
  HINSTANCE module = gxRegisterResources(&kTable);
  GXMENUOBJ* menu = gxLoadMenu(module, 1);
  ASSERT_NE(menu, nullptr);
  GXMENUOBJ* file = GetSubMenu(menu, 0);
  EnableMenuItem(menu, 353, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_EQ(gxModifyMenu(menu, 353, MF_BYCOMMAND, 354, u"&Open"), 1);
  EXPECT_EQ(GetMenuItemID(file, 0), 354u);
  char16_t text[16];
  gxGetMenuString(file, 0, text, 16);
  EXPECT_EQ(std::u16string(text), u"&Open");
  EXPECT_EQ(GetMenuState(menu, 354, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(gxModifyMenu(menu, 354, MF_BYCOMMAND | MF_CHECKED | MF_GRAYED, 354, u"&Open"), 1);
  EXPECT_EQ(GetMenuState(menu, 354, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), MF_CHECKED | MF_GRAYED);
  EXPECT_EQ(gxModifyMenu(file, 1, MF_BYPOSITION, 1, u"x"), 0);  // the separator
  EXPECT_EQ(gxModifyMenu(menu, 999, MF_BYCOMMAND, 999, u"x"), 0);
  EXPECT_EQ(gxModifyMenu(file, 2, MF_BYPOSITION, 7, u"&Files"), 1);  // a pop-up keeps its command
  EXPECT_EQ(GetMenuItemID(file, 2), GX_MENU_POPUP);
  DestroyMenu(menu);
}

// Where the item a command names stands: the path of positions of the item
// CheckMenuItem marked (checked and unchecked again), "" for none.
std::string CheckedPath(GXMENUOBJ* menu, uint32_t command) {
  if (CheckMenuItem(menu, command, MF_BYCOMMAND | MF_CHECKED) < 0) return "";
  std::string path;
  std::function<bool(GXMENUOBJ*, std::string)> walk = [&](GXMENUOBJ* m, std::string at) {
    for (int32_t i = 0; i < GetMenuItemCount(m); ++i) {
      const std::string here = at + (at.empty() ? "" : "/") + std::to_string(i);
      if (GetMenuState(m, static_cast<uint32_t>(i), MF_BYPOSITION) & MF_CHECKED) {
        path = here;
        return true;
      }
      if (GXMENUOBJ* sub = GetSubMenu(m, i); sub && walk(sub, here)) return true;
    }
    return false;
  };
  walk(menu, "");
  CheckMenuItem(menu, command, MF_BYCOMMAND | MF_UNCHECKED);
  return path;
}

// A command that stands more than once is found where it first stands in
// the order of the items, a pop-up's items where the pop-up stands; and
// the answer follows every change of the items, in the menu itself or in
// one of its pop-ups.
TEST(Menus, ACommandIsFoundWhereItFirstStandsAfterEveryChange) {
  HINSTANCE module = gxRegisterResources(&kTable);
  GXMENUOBJ* menu = gxLoadMenu(module, 1);  // File (353, -, Recent (357)), 216
  ASSERT_NE(menu, nullptr);
  GXMENUOBJ* file = GetSubMenu(menu, 0);
  GXMENUOBJ* recent = GetSubMenu(file, 2);
  struct Step {
    const char* change;
    std::function<void()> apply;
    uint32_t command;
    const char* path;
  } steps[] = {
      {"as loaded", [] {}, 357, "0/2/0"},
      {"a second 357 after the pop-up", [&] { AppendMenu(menu, 0, 357, u"x"); }, 357, "0/2/0"},
      {"a 357 before the pop-up", [&] { gxInsertMenuAt(menu, 0, 0, 357, u"y"); }, 357, "0"},
      {"that one deleted", [&] { DeleteMenu(menu, 357, MF_BYCOMMAND); }, 357, "0/2/0"},
      {"the nested one deleted", [&] { DeleteMenu(menu, 357, MF_BYCOMMAND); }, 357, "2"},
      {"216 renamed", [&] { gxModifyMenu(menu, 216, MF_BYCOMMAND, 900, u"z"); }, 900, "1"},
      {"216 gone", [] {}, 216, ""},
      {"an item added to the emptied pop-up", [&] { AppendMenu(recent, 0, 901, u"w"); }, 901, "0/2/0"},
      {"one added to the menu after it", [&] { AppendMenu(menu, 0, 901, u"v"); }, 901, "0/2/0"},
      {"a separator is no command 0", [] {}, 0, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    EXPECT_EQ(CheckedPath(menu, step.command), step.path);
  }
  DestroyMenu(menu);
}

}  // namespace
