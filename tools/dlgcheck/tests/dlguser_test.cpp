// A data-driven dialog on the desktop that no script answers is a window
// its user operates: it shows the items, takes typed text, clicks and keys,
// tells the procedure what changed, and ends with OK, Cancel or the
// procedure's own end; a scripted run of the same dialog stays windowless.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../../platform/gxwin/driver.h"
#include "gxwin/controlpaint.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgform.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/msgbox.h"
#include "gxwin/windialog.h"
#include "gxwin/wizard.h"

extern const GXRESTABLE gxres_dlgfixture;
extern const GXRESTABLE gxres_kvl;

namespace {

constexpr uint32_t kUserActs = 0x8001;  // to the owner: act as the user would
constexpr uint32_t kKeyUp = 0x0101;

struct Display : gxw::Driver {
  bool HasDisplay() const override { return true; }
};

// What the user does once the dialog shows, one act a string: "type TEXT"
// into the field that has the keyboard, "typein ID TEXT" into that field, "key N" a key to it, "space ID" a
// space bar on a control.
std::vector<std::string> g_acts;
// A wizard's pages: the acts of each showing, by its number (wParam).
const std::vector<std::vector<std::string>>* g_perPage = nullptr;
bool g_sawWindow = false;
std::vector<std::u16string> g_shown;  // the texts of controls 1, 2 and 100
std::u16string g_copiesShown;         // the text of control 11 as the dialog opened
bool g_pictureShown = false;  // the item's area had the procedure's image
std::vector<std::string> g_heard;
int32_t g_endOn = -1;  // the item whose change makes the procedure end the dialog with 7

HWND Child(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; i < n; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

LRESULT OwnerProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m != kUserActs) return DefWindowProc(w, m, wp, lp);
  if (g_perPage && wp < g_perPage->size()) g_acts = (*g_perPage)[wp];
  HWND focus = GetFocus();
  HWND dialog = focus ? GetParent(focus) : HWND();
  g_sawWindow = dialog && gxIsDialogWindow(dialog) && !GetParent(dialog);
  if (!g_sawWindow) return 0;
  // What the window shows on its buttons and its message.
  g_shown.clear();
  for (int32_t id : {1, 2, 100}) {
    char16_t text[256] = {};
    HWND c = Child(dialog, id);
    if (c && IsWindowVisible(c)) GetWindowText(c, text, 256);
    g_shown.push_back(c && IsWindowVisible(c) ? std::u16string(text) : u"(none)");
  }
  {
    char16_t text[64] = {};
    if (HWND c = Child(dialog, 11)) GetWindowText(c, text, 64);
    g_copiesShown = text;
  }
  for (const std::string& act : g_acts) {
    if (act.rfind("type ", 0) == 0) {
      for (char c : act.substr(5)) PostMessage(focus, WM_CHAR, static_cast<WPARAM>(c), 0);
    } else if (act.rfind("typein ", 0) == 0) {
      // "typein ID TEXT": typed into that control.
      const size_t space = act.find(' ', 7);
      HWND to = Child(dialog, std::stoi(act.substr(7, space - 7)));
      for (char c : act.substr(space + 1)) PostMessage(to, WM_CHAR, static_cast<WPARAM>(c), 0);
    } else if (act.rfind("key ", 0) == 0) {
      const WPARAM key = static_cast<WPARAM>(std::stoi(act.substr(4)));
      PostMessage(focus, WM_KEYDOWN, key, 0);
      PostMessage(focus, kKeyUp, key, 0);
    } else if (act.rfind("click ", 0) == 0) {
      // "click ID X Y": the left button pressed and let go there.
      int id = 0, x = 0, y = 0;
      std::sscanf(act.c_str() + 6, "%d %d %d", &id, &x, &y);
      HWND to = Child(dialog, id);
      g_pictureShown = to && GetProp(to, u"GXFormPicture") != 0;
      const LPARAM at = static_cast<LPARAM>((y << 16) | x);
      PostMessage(to, WM_LBUTTONDOWN, 1, at);
      PostMessage(to, WM_LBUTTONUP, 0, at);
    } else if (act.rfind("space ", 0) == 0) {
      HWND to = Child(dialog, std::stoi(act.substr(6)));
      PostMessage(to, WM_KEYDOWN, 0x20, 0);
      PostMessage(to, kKeyUp, 0x20, 0);
    }
  }
  return 0;
}

LRESULT Procedure(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (wParam & 0xFFFF) > 2)
    g_heard.push_back("press " + std::to_string(wParam & 0xFFFF));
  if (message == GXDLG_POINTER) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    g_heard.push_back("pointer " + std::to_string(wParam) + " at " + std::to_string(n->point.x) + "," +
                      std::to_string(n->point.y));
  }
  if (message == GXDLG_ITEMCHANGED) {
    g_heard.push_back("changed " + std::to_string(wParam));
    if (static_cast<int32_t>(wParam) == g_endOn) gxGenEndDialog(HWND(), 7);
  }
  return 0;
}

TEST(DialogUser, OnTheDesktopAnUnscriptedDataDrivenDialogIsAWindowItsUserOperates) {
  HINSTANCE module = gxRegisterResources(&gxres_dlgfixture);
  gxTestSetUIFace(GX_TEST_FACE);
  gxSetScreenMetrics(96, 96, 1280, 1024);
  GXWNDCLASS c{};
  c.proc = OwnerProc;
  c.className = u"DlgUserOwner";
  gxRegisterClass(&c);
  const RECT place{100, 100, 700, 600};
  HWND owner = gxCreateWindow(u"DlgUserOwner", u"owner", WS_VISIBLE, &place, HWND(), 0, module, nullptr);
  ASSERT_TRUE(owner);
  Display display;
  gxw::UseDriverForTests(&display);
  const struct {
    const char* what;
    const char* step;  // null: no script step
    std::vector<std::string> acts;
    int32_t endOn;
    int32_t result;
    bool window;
    std::u16string name;  // item 0 after the run
    int64_t whole;        // item 2
    std::vector<std::string> heard;
  } cases[] = {
      // The name field has the keyboard first; Enter presses OK.
      {"typed, then Enter", nullptr, {"type Cover", "key 13"}, -1, 1, true, u"Cover", 1, {"changed 0"}},
      {"a check turned over, then Escape", nullptr, {"space 12", "key 27"}, -1, 0, true, u"", 0, {"changed 2"}},
      {"the procedure ends it", nullptr, {"space 12", "key 13"}, 2, 7, true, u"", 0, {"changed 2"}},
      {"nobody there", nullptr, {}, -1, 0, true, u"", 1, {}},
      {"scripted", "dialog 100: text 0 Disc; ok", {"type x"}, -1, 1, false, u"Disc", 1, {"changed 0"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    gxScriptClear();
    if (t.step) {
      ASSERT_TRUE(gxScriptAdd(t.step));
    }
    g_acts = t.acts;
    g_sawWindow = false;
    g_heard.clear();
    g_endOn = t.endOn;
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, 100, &count);
    ASSERT_TRUE(items);
    PostMessage(owner, kUserActs, 0, 0);
    EXPECT_EQ(gxGenDialogBox(module, 100, owner, Procedure, items, count, 0), t.result);
    EXPECT_EQ(g_sawWindow, t.window);
    EXPECT_EQ(std::u16string(items[0].text), t.name);
    EXPECT_EQ(items[2].value, t.whole);
    EXPECT_EQ(g_heard, t.heard);
    EXPECT_TRUE(IsWindowEnabled(owner));
    gxFreeDialogData(items, count);
    // What the scripted run left unread reaches nobody's dialog.
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    g_sawWindow = false;
  }
  gxw::UseDriverForTests(nullptr);
  gxScriptClear();
  DestroyWindow(owner);
  gxTestSetUIFace(nullptr);
}

// A number field shows its item's value, or nothing when the item holds
// none (a value outside its bounds, as a setting the selection mixes); a
// field its user leaves alone comes back unchanged, whatever it shows.
TEST(DialogUser, ANumberFieldLeftAloneComesBackAsItWas) {
  HINSTANCE module = gxRegisterResources(&gxres_dlgfixture);
  gxTestSetUIFace(GX_TEST_FACE);
  gxSetScreenMetrics(96, 96, 1280, 1024);
  GXWNDCLASS c{};
  c.proc = OwnerProc;
  c.className = u"DlgUserOwner";
  gxRegisterClass(&c);
  const RECT place{100, 100, 700, 600};
  HWND owner = gxCreateWindow(u"DlgUserOwner", u"owner", WS_VISIBLE, &place, HWND(), 0, module, nullptr);
  ASSERT_TRUE(owner);
  Display display;
  gxw::UseDriverForTests(&display);
  gxScriptClear();
  const struct {
    const char* what;
    int64_t copies;  // item 1 (bounds 0 to 99) as the dialog opens
    std::vector<std::string> acts;
    std::u16string shown;
    int64_t after;
    std::vector<std::string> heard;
  } cases[] = {
      {"no value, another item ticked", -1, {"space 12", "key 13"}, u"", -1, {"changed 2"}},
      {"no value above the bounds", 500, {"space 12", "key 13"}, u"", 500, {"changed 2"}},
      {"a value, another item ticked", 7, {"space 12", "key 13"}, u"7", 7, {"changed 2"}},
      {"the lower bound kept", 0, {"key 13"}, u"0", 0, {}},
      {"no value, a number typed", -1, {"typein 11 42", "key 13"}, u"", 42, {"changed 1"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    g_acts = t.acts;
    g_heard.clear();
    g_copiesShown = u"(not opened)";
    g_endOn = -1;
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, 100, &count);
    ASSERT_TRUE(items);
    items[1].value = t.copies;
    PostMessage(owner, kUserActs, 0, 0);
    EXPECT_EQ(gxGenDialogBox(module, 100, owner, Procedure, items, count, 0), 1);
    EXPECT_EQ(g_copiesShown, t.shown);
    EXPECT_EQ(items[1].value, t.after);
    EXPECT_EQ((items[1].flags & GXDLG_CHANGED) != 0, t.after != t.copies);
    EXPECT_EQ(g_heard, t.heard);
    gxFreeDialogData(items, count);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
  }
  gxw::UseDriverForTests(nullptr);
  DestroyWindow(owner);
  gxTestSetUIFace(nullptr);
}

// Acts in turn, one list each time the user looks at what shows (the
// dialog, or a message box in front of it): "typein ID TEXT", "type TEXT"
// to the field with the keyboard, "key N" to it; "box" reads the message
// box in front and presses its default button. Each showing's acts end by
// looking again.
std::vector<std::vector<std::string>> g_turns;
std::vector<std::u16string> g_boxes;  // the messages the boxes said

LRESULT TurnsProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m != kUserActs) return DefWindowProc(w, m, wp, lp);
  if (wp >= g_turns.size()) return 0;
  HWND focus = GetFocus();
  HWND shown = focus ? GetParent(focus) : HWND();
  if (!shown) return 0;
  for (const std::string& act : g_turns[wp]) {
    if (act == "box") {
      HWND text = Child(shown, GX_MSGBOX_TEXT_ID);
      char16_t said[256] = {};
      if (text) GetWindowText(text, said, 256);
      g_boxes.push_back(text ? std::u16string(said) : u"(no box)");
      PostMessage(focus, WM_KEYDOWN, 13, 0);
      PostMessage(focus, kKeyUp, 13, 0);
    } else if (act.rfind("typein ", 0) == 0) {
      const size_t space = act.find(' ', 7);
      HWND to = Child(shown, std::stoi(act.substr(7, space - 7)));
      for (char c : act.substr(space + 1)) PostMessage(to, WM_CHAR, static_cast<WPARAM>(c), 0);
    } else if (act.rfind("type ", 0) == 0) {
      for (char c : act.substr(5)) PostMessage(focus, WM_CHAR, static_cast<WPARAM>(c), 0);
    } else if (act.rfind("key ", 0) == 0) {
      const WPARAM key = static_cast<WPARAM>(std::stoi(act.substr(4)));
      PostMessage(focus, WM_KEYDOWN, key, 0);
      PostMessage(focus, kKeyUp, key, 0);
    }
  }
  PostMessage(w, kUserActs, wp + 1, 0);
  return 0;
}

// OK with a number its field does not take (out of the item's bounds, or
// no whole number) is refused: a box says what the field takes and the
// dialog stays open with the keyboard in that field, where the corrected
// number is taken. Nothing is held to its bounds behind the user's back.
TEST(DialogUser, OKWithANumberItsFieldDoesNotTakeLeavesTheDialogOpen) {
  HINSTANCE module = gxRegisterResources(&gxres_dlgfixture);
  gxTestSetUIFace(GX_TEST_FACE);
  gxSetScreenMetrics(96, 96, 1280, 1024);
  GXWNDCLASS c{};
  c.proc = TurnsProc;
  c.className = u"DlgUserTurns";
  gxRegisterClass(&c);
  const RECT place{100, 100, 700, 600};
  HWND owner = gxCreateWindow(u"DlgUserTurns", u"owner", WS_VISIBLE, &place, HWND(), 0, module, nullptr);
  ASSERT_TRUE(owner);
  Display display;
  gxw::UseDriverForTests(&display);
  gxScriptClear();
  const std::u16string range = u"\u201CCopies\u201D must be a whole number between 0 and 99.";
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> turns;
    int64_t after;  // item 1 (no value as the dialog opens)
    std::vector<std::u16string> boxes;
  } cases[] = {
      {"above the bounds, then corrected", {{"typein 11 500", "key 13"}, {"box"}, {"type 42", "key 13"}}, 42, {range}},
      {"below the bounds", {{"typein 11 -3", "key 13"}, {"box"}, {"type 5", "key 13"}}, 5, {range}},
      {"no number", {{"typein 11 4x", "key 13"}, {"box"}, {"type 9", "key 13"}}, 9, {range}},
      {"refused twice", {{"typein 11 100", "key 13"}, {"box"}, {"type 1000", "key 13"}, {"box"}, {"type 99", "key 13"}},
       99, {range, range}},
      {"within the bounds", {{"typein 11 99", "key 13"}}, 99, {}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    g_turns = t.turns;
    g_boxes.clear();
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, 100, &count);
    ASSERT_TRUE(items);
    items[1].value = -1;
    PostMessage(owner, kUserActs, 0, 0);
    EXPECT_EQ(gxGenDialogBox(module, 100, owner, nullptr, items, count, 0), 1);
    EXPECT_EQ(items[1].value, t.after);
    EXPECT_EQ(g_boxes, t.boxes);
    gxFreeDialogData(items, count);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
  }
  g_turns.clear();
  gxw::UseDriverForTests(nullptr);
  DestroyWindow(owner);
  gxTestSetUIFace(nullptr);
}

// A radio button clicked in the window is pressed as its command too,
// the choice's control for its first value and the next ids for the next
// ones, as a script presses them; not where those ids are other items'
// controls (the Character dialog's underline choice, 21 to 24, beside
// Italic at 22).
TEST(DialogUser, ARadioButtonClickedIsPressedAsItsChoicesCommand) {
  HINSTANCE module = gxRegisterResources(&gxres_kvl);
  gxTestSetUIFace(GX_TEST_FACE);
  gxSetScreenMetrics(96, 96, 1280, 1024);
  GXWNDCLASS c{};
  c.proc = OwnerProc;
  c.className = u"DlgUserOwner";
  gxRegisterClass(&c);
  const RECT place{0, 0, 1200, 900};
  HWND owner = gxCreateWindow(u"DlgUserOwner", u"owner", WS_VISIBLE, &place, HWND(), 0, module, nullptr);
  ASSERT_TRUE(owner);
  Display display;
  gxw::UseDriverForTests(&display);
  gxScriptClear();
  g_endOn = -1;
  const struct {
    const char* what;
    uint32_t dialog;
    int32_t item;                 // the choice
    std::vector<int32_t> clicks;  // its radio buttons, from 0
    std::vector<std::string> presses;
  } cases[] = {
      {"Printer Setup: specific printer", 2006, 3, {1}, {"press 21"}},
      {"Printer Setup: specific, then default", 2006, 3, {1, 0}, {"press 21", "press 20"}},
      {"Character: underline beside other controls", 2022, 5, {1, 3}, {}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    GXDLGFORM* form = gxLayoutDialogData(module, t.dialog);
    ASSERT_TRUE(form);
    std::vector<int32_t> radios;
    for (int32_t i = 0; i < form->dialog.count; ++i)
      if (form->placed[i].item == t.item && form->placed[i].role == GX_FORM_RADIO)
        radios.push_back(form->dialog.controls[i].id);
    gxFreeDialogForm(form);
    g_acts.clear();
    for (int32_t k : t.clicks) {
      ASSERT_LT(static_cast<size_t>(k), radios.size());
      g_acts.push_back("space " + std::to_string(radios[static_cast<size_t>(k)]));
    }
    g_acts.push_back("key 27");
    g_heard.clear();
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, t.dialog, &count);
    ASSERT_TRUE(items);
    PostMessage(owner, kUserActs, 0, 0);
    EXPECT_EQ(gxGenDialogBox(module, t.dialog, owner, Procedure, items, count, 0), 0);
    EXPECT_TRUE(g_sawWindow);
    std::vector<std::string> presses;
    for (const std::string& h : g_heard)
      if (h.rfind("press ", 0) == 0) presses.push_back(h);
    EXPECT_EQ(presses, t.presses);
    gxFreeDialogData(items, count);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
  }
  g_acts.clear();
  gxw::UseDriverForTests(nullptr);
  DestroyWindow(owner);
  gxTestSetUIFace(nullptr);
}

// A modeless data-driven dialog its user answers is a window laid out
// from its template, showing its items; Escape and the close box close
// it, its procedure hearing it close.
int32_t g_closings = 0;
LRESULT ModelessProcedure(HWND, uint32_t message, WPARAM, LPARAM) {
  if (message == GXDLG_CLOSING) ++g_closings;
  return 0;
}

TEST(DialogUser, AModelessDialogIsLaidOutFromItsTemplateAndClosesOnEscapeOrItsCloseBox) {
  HINSTANCE module = gxRegisterResources(&gxres_dlgfixture);
  gxTestSetUIFace(GX_TEST_FACE);
  gxSetScreenMetrics(96, 96, 1280, 1024);
  Display display;
  gxw::UseDriverForTests(&display);
  gxScriptClear();
  for (const char* how : {"escape", "close box"}) {
    SCOPED_TRACE(how);
    g_closings = 0;
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, 100, &count);
    ASSERT_TRUE(items);
    HWND window = gxGenCreateDialog(module, 100, HWND(), ModelessProcedure, items, count, 0);
    ASSERT_TRUE(window);
    EXPECT_TRUE(IsWindowVisible(window));
    char16_t text[64] = {};
    GetWindowText(window, text, 64);
    EXPECT_EQ(std::u16string(text), u"Automatic");
    HWND copies = Child(window, 11);
    ASSERT_TRUE(copies);
    GetWindowText(copies, text, 64);
    EXPECT_EQ(std::u16string(text), u"7");
    if (std::string(how) == "escape") {
      PostMessage(copies, WM_KEYDOWN, 27, 0);
      PostMessage(copies, kKeyUp, 27, 0);
    } else {
      PostMessage(window, WM_CLOSE, 0, 0);
    }
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(g_closings, 1);
    gxFreeDialogData(items, count);
  }
  gxw::UseDriverForTests(nullptr);
  gxTestSetUIFace(nullptr);
}

// An item its procedure draws shows the procedure's image, and a click on
// it reaches the procedure as the point in the item.
TEST(DialogUser, AnItemItsProcedureDrawsShowsItsImageAndTakesClicks) {
  HINSTANCE module = gxRegisterResources(&gxres_dlgfixture);
  gxTestSetUIFace(GX_TEST_FACE);
  GXWNDCLASS c{};
  c.proc = OwnerProc;
  c.className = u"DlgUserOwner";
  gxRegisterClass(&c);
  const RECT place{100, 100, 700, 600};
  HWND owner = gxCreateWindow(u"DlgUserOwner", u"owner", WS_VISIBLE, &place, HWND(), 0, module, nullptr);
  ASSERT_TRUE(owner);
  Display display;
  gxw::UseDriverForTests(&display);
  gxScriptClear();
  g_acts = {"click 20 5 6", "key 13"};
  g_heard.clear();
  g_endOn = -1;
  g_pictureShown = false;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(module, 104, &count);
  ASSERT_TRUE(items);
  PostMessage(owner, kUserActs, 0, 0);
  EXPECT_EQ(gxGenDialogBox(module, 104, owner, Procedure, items, count, 0), 1);
  EXPECT_TRUE(g_pictureShown);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"pointer 20 at 5,6"}));
  gxFreeDialogData(items, count);
  gxw::UseDriverForTests(nullptr);
  DestroyWindow(owner);
  gxTestSetUIFace(nullptr);
}

// The buttons a designer dialog's procedure answers are controls of its
// window: a user presses each and the procedure hears it; on a wizard's
// page Back leaves the page for the one before.
LRESULT BackPage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return Procedure(dialog, message, wParam, lParam);
}
std::vector<std::string> g_moves;
LRESULT Navigation(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const auto* page = reinterpret_cast<const GXWIZARDPAGE*>(wParam);
  if (message == GXWIZ_NEXT || message == GXWIZ_BACK) {
    auto* nav = reinterpret_cast<GXWIZARDNAV*>(lParam);
    g_moves.push_back((message == GXWIZ_NEXT ? "next " : "back ") + std::to_string(page->id));
    if (message == GXWIZ_NEXT && page->id == 2162) nav->finish = 1;
  }
  return 1;
}

TEST(DialogUser, TheButtonsAProcedureAnswersArePressedInItsWindow) {
  HINSTANCE module = gxRegisterResources(&gxres_kvl);
  gxTestSetUIFace(GX_TEST_FACE);
  gxSetScreenMetrics(96, 96, 1280, 1024);
  GXWNDCLASS c{};
  c.proc = OwnerProc;
  c.className = u"DlgUserOwner";
  gxRegisterClass(&c);
  const RECT place{0, 0, 1200, 900};
  HWND owner = gxCreateWindow(u"DlgUserOwner", u"owner", WS_VISIBLE, &place, HWND(), 0, module, nullptr);
  ASSERT_TRUE(owner);
  Display display;
  gxw::UseDriverForTests(&display);
  gxScriptClear();
  g_endOn = -1;
  const struct {
    uint32_t dialog;
    std::vector<int32_t> buttons;
  } cases[] = {
      {2008, {16, 17, 19}},                                          // Find: the format buttons
      {2022, {43, 44, 45, 46, 47}},                                  // Character: the style buttons
      {2021, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53}},  // Paragraph
      {2007, {20, 21, 22, 23}},                                      // Tabs
      {2004, {7}},                                                   // Bullets: Next
      {2033, {11, 12, 13}},                                          // Guides
      {2015, {19, 20, 21}},                                          // Cell: borders, shades, lines
      {2062, {12, 13, 14, 15, 16, 26, 27, 44, 45, 46, 47, 50, 122, 123, 133}},  // Text effect
      {2196, {20, 27, 41, 42, 43, 48, 49}},                          // Circular text
      {1127, {15, 16, 17, 61, 62, 65, 66, 67, 126, 129, 131, 132, 182, 183, 184, 312}},  // Playlist editor
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.dialog);
    g_acts.clear();
    std::vector<std::string> want;
    for (int32_t b : t.buttons) {
      g_acts.push_back("space " + std::to_string(b));
      want.push_back("press " + std::to_string(b));
    }
    g_acts.push_back("key 27");
    g_heard.clear();
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, t.dialog, &count);
    ASSERT_TRUE(items);
    PostMessage(owner, kUserActs, 0, 0);
    EXPECT_EQ(gxGenDialogBox(module, t.dialog, owner, Procedure, items, count, 0), 0);
    EXPECT_TRUE(g_sawWindow);
    std::vector<std::string> presses;
    for (const std::string& h : g_heard)
      if (h.rfind("press ", 0) == 0) presses.push_back(h);
    EXPECT_EQ(presses, want);
    gxFreeDialogData(items, count);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
  }
  // The text effect wizard: Next on the shape page, Back on the style
  // page, then Next twice to the end.
  const GXWIZARDPAGE pages[] = {{2161, 0, BackPage}, {2162, 1, BackPage}};
  g_moves.clear();
  // Each page shows a window: the first Enter, the second Back, then Enter
  // twice more.
  const std::vector<std::vector<std::string>> perPage = {{"key 13"}, {"space 3"}, {"key 13"}, {"key 13"}};
  int32_t shown = 0;
  GXDIALOGSHOWNHOOK hook = [](uint32_t, const GXGENDIALOGSTR*, int32_t, void* user) {
    auto* s = static_cast<std::pair<int32_t*, HWND>*>(user);
    PostMessage(s->second, kUserActs, static_cast<WPARAM>((*s->first)++), 0);
  };
  std::pair<int32_t*, HWND> state{&shown, owner};
  gxTestSetDialogShownHook(hook, &state);
  g_perPage = &perPage;
  EXPECT_EQ(gxWizard(module, 9, owner, pages, 2, Navigation), 1);
  gxTestSetDialogShownHook(nullptr, nullptr);
  g_perPage = nullptr;
  EXPECT_EQ(g_moves, (std::vector<std::string>{"next 2161", "back 2162", "next 2161", "next 2162"}));
  gxw::UseDriverForTests(nullptr);
  gxScriptClear();
  DestroyWindow(owner);
  gxTestSetUIFace(nullptr);
}

// A remembered warning or question shows its message above its box, and
// OK, or Yes and No; the box ticked comes back in the first item.
TEST(DialogUser, ARememberedWarningShowsItsMessageAndItsButtons) {
  HINSTANCE module = gxRegisterResources(&gxres_kvl);
  gxTestSetUIFace(GX_TEST_FACE);
  gxSetScreenMetrics(96, 96, 1280, 1024);
  GXWNDCLASS c{};
  c.proc = OwnerProc;
  c.className = u"DlgUserOwner";
  gxRegisterClass(&c);
  const RECT place{100, 100, 700, 600};
  HWND owner = gxCreateWindow(u"DlgUserOwner", u"owner", WS_VISIBLE, &place, HWND(), 0, module, nullptr);
  ASSERT_TRUE(owner);
  Display display;
  gxw::UseDriverForTests(&display);
  gxScriptClear();
  g_endOn = -1;
  const struct {
    uint32_t dialog;
    std::vector<std::string> acts;
    int32_t result;
    std::u16string yes, no, message;  // starts of the texts
  } cases[] = {
      // A question: the box ticked, then No.
      {1136, {"space 101", "space 2"}, 0, u"&Yes", u"&No", u"To name the disc"},
      {1148, {"key 13"}, 1, u"&Yes", u"&No", u"Do you want to close"},
      // A warning: OK alone.
      {1137, {"space 101", "key 13"}, 1, u"OK", u"(none)", u"The disc in the drive"},
      {1179, {"key 13"}, 1, u"OK", u"(none)", u"No music database"},
      {1180, {"key 13"}, 1, u"OK", u"(none)", u"The track lengths"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.dialog);
    g_acts = t.acts;
    g_shown.clear();
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, t.dialog, &count);
    ASSERT_TRUE(items);
    PostMessage(owner, kUserActs, 0, 0);
    EXPECT_EQ(gxGenDialogBox(module, t.dialog, owner, Procedure, items, count, 0), t.result);
    ASSERT_EQ(g_shown.size(), 3u);
    EXPECT_EQ(g_shown[0], t.yes);
    EXPECT_EQ(g_shown[1], t.no);
    EXPECT_EQ(g_shown[2].substr(0, t.message.size()), t.message);
    const bool ticked = t.acts[0] == "space 101";
    EXPECT_EQ(items[0].value, ticked ? 1 : 0);
    gxFreeDialogData(items, count);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
  }
  gxw::UseDriverForTests(nullptr);
  DestroyWindow(owner);
  gxTestSetUIFace(nullptr);
}

}  // namespace
