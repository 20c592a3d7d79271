/*
 * Runs property sheets built from three small page templates and checks what they show, which
 * buttons they offer, and what their modal loop returns. The fixture registers the templates and
 * creates an owner window. Most tests then queue a script of button presses before calling
 * DoModal, because the script answers the dialog while that call blocks. A recording subclass
 * notes pages, buttons and clicks from inside the sheet's own callbacks, and the assertions read
 * those notes once DoModal has returned.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../platform/gxwin/driver.h"
#include "bcbcc/propsheet.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"

namespace {

// The window library's own module holds the test's page templates (its
// string table answers the titles).
HINSTANCE Module() { return gxSysRes(); }

// The scripts name these controls by their decimal ids, as in "press 10" and "press 11", so a
// changed id has to be changed in the script strings too.
constexpr int32_t kCheckId = 10, kGoId = 11;
const GXDLGCONTROL kFirst[] = {
    {kGoId, u"BUTTON", u"Go", BS_PUSHBUTTON, 10, 10, 40, 14},
};
const GXDLGCONTROL kSecond[] = {
    {kCheckId, u"BUTTON", u"Check", BS_AUTOCHECKBOX, 10, 10, 80, 10},
};
// The id in the first column is what Template() turns into a resource name. Scripts address the
// wizard as "dialog 601", the template of its first page, even after it has moved on to another
// page. The fixture registers this table with a count of 3, which must follow its length.
const GXDLGTEMPLATE kTemplates[] = {
    {601, u"", 200, 100, kFirst, 1},
    {602, u"", 200, 100, kSecond, 1},
    {603, u"", 200, 100, nullptr, 0},
};
const char16_t* Template(uint32_t id) { return GXMAKEINTRESOURCE(id); }

// Cuts each UTF-16 unit down to one byte, which is right only for ASCII such as the titles used
// here. A null pointer gives an empty string, so a test that cares about null must check the
// pointer itself.
std::string Utf8(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

LRESULT PlainProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

// Records what the sheet shows and lets the test answer clicks.
struct Wizard : bcPropertySheet {
  using bcPropertySheet::bcPropertySheet;
  // Page ids in the order they were shown. A page reached again is listed again, which lets a test
  // follow steps back and forth.
  std::vector<int32_t> shown;
  std::map<int32_t, uint32_t> buttons;     // page id -> the wizard buttons set for it
  std::map<int32_t, int32_t> finishOn;     // page id -> the Finish button enabled
  std::map<int32_t, int32_t> ruleVisible;  // page id -> the sheet's rule visible
  std::vector<std::string> tabs;
  std::vector<std::string> clicks;
  // When nonzero, OnClick answers Next with 0 and does not pass it to the base class, so the page
  // stays.
  int32_t swallowNext = 0;
  int32_t checkedInClick = -1;
  // With goTo at 0 the Go button changes no page. The two results start at -1, which none of the
  // tests expects, so a click that never arrived cannot pass for an answer.
  int32_t goTo = 0, goResult = -1, currentIdAfterGo = -1;
  int initCalls = 0;

  void Initialize(HWND sheet) override {
    ++initCalls;
    bcPropertySheet::Initialize(sheet);
  }
  int32_t OnShowWindow(HWND page) override {
    // The base handler runs first, so the buttons and child windows read below are in the state it
    // leaves for this page.
    const int32_t r = bcPropertySheet::OnShowWindow(page);
    const int32_t id = GetPageID(page);
    shown.push_back(id);
    HWND sheet = GetSheetWindow();
    buttons[id] = gxPropSheetWizButtons(sheet);
    int32_t n = 0;
    const HWND* children = gxGetChildren(sheet, &n);
    // Works on a copy of the child list, so the loop does not depend on the library's array while
    // it calls back into the library.
    std::vector<HWND> list(children, children + n);
    for (HWND c : list) {
      if (gxGetWindowId(c) == GX_PS_FINISH) finishOn[id] = IsWindowEnabled(c);
      char16_t name[32] = {};
      GetClassName(c, name, 32);
      if (std::u16string(name) == u"Static") ruleVisible[id] = IsWindowVisible(c);
    }
    // Tab titles are read once, when the first page shows; later pages find the list filled and
    // skip this.
    if (tabs.empty())
      for (int32_t i = 0; i < GetPageCount(); ++i) {
        char16_t text[32] = {};
        gxPropSheetTabText(sheet, i, text, 32);
        tabs.push_back(Utf8(text));
      }
    return r;
  }
  int32_t OnClick(HWND window, HWND control, int32_t id) override {
    clicks.push_back(std::to_string(id));
    // The click has been recorded by now, so a swallowed Next still appears in clicks.
    if (id == GX_PS_NEXT && swallowNext) return 0;
    // Read while the click is being handled, to show whether the box has already changed at that
    // moment.
    if (id == kCheckId) checkedInClick = GetChecked(window, kCheckId);
    if (id == kGoId && goTo) {
      goResult = GoToPage(goTo);
      // Taken directly after GoToPage and before the base class sees the click, so it reflects
      // that call alone.
      currentIdAfterGo = GetPageID(GetCurrentPage());
    }
    return bcPropertySheet::OnClick(window, control, id);
  }
};

class PropertySheet : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared here and again in TearDown, so that script lines a test left unused cannot answer a
    // dialog of the next one.
    gxScriptClear();
    gxRegisterStandardControls();
    gxRegisterDialogTemplates(Module(), kTemplates, 3);
    gxSetScreenMetrics(96, 96, 1280, 1024);
    // Window classes outlast a single test, so the owner's class is registered by the first test
    // and found by the others.
    if (!gxClassExists(u"TestSheetOwner")) {
      GXWNDCLASS c{};
      c.proc = PlainProc;
      c.className = u"TestSheetOwner";
      gxRegisterClass(&c);
    }
    const RECT r{100, 100, 900, 700};
    owner_ = gxCreateWindow(u"TestSheetOwner", u"", WS_VISIBLE, &r, HWND(), 0, Module(), nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    gxScriptClear();
  }
  // Gives pages 1, 2 and 3 the templates 601, 602 and 603. The sheet is handed pointers to the
  // fixture's own page objects.
  void AddThree(Wizard& w) {
    w.AddPage(1, &pages_[0], u"A", Template(601));
    w.AddPage(2, &pages_[1], u"B", Template(602));
    w.AddPage(3, &pages_[2], u"C", Template(603));
  }
  HWND owner_;
  bcPropertyPage pages_[3];
};

TEST_F(PropertySheet, WithoutPagesItEndsAtOnceWithTwo) {
  Wizard w(Module(), owner_);
  EXPECT_EQ(w.DoModal(), 2);
  EXPECT_EQ(w.initCalls, 0);
  EXPECT_TRUE(w.shown.empty());
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(PropertySheet, TheWizardButtonsFollowThePageShown) {
  // 12324 is Next and 12323 is Back. The presses lead from page 1 to 2, to 3, back to 2 and on to
  // 3, where "ok" finishes the sheet with 1.
  ASSERT_TRUE(gxScriptAdd("dialog 601: press 12324; press 12324; press 12323; press 12324; ok"));
  Wizard w(Module(), owner_);
  AddThree(w);
  EXPECT_EQ(w.DoModal(), 1);
  EXPECT_EQ(w.shown, (std::vector<int32_t>{1, 2, 3, 2, 3}));
  EXPECT_EQ(w.tabs, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(w.buttons[1], PSWIZB_NEXT | PSWIZB_DISABLEDFINISH);
  EXPECT_EQ(w.buttons[2], PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_DISABLEDFINISH);
  EXPECT_EQ(w.buttons[3], PSWIZB_BACK | PSWIZB_FINISH);
  EXPECT_EQ(w.finishOn[1], 0);
  EXPECT_EQ(w.finishOn[2], 0);
  EXPECT_EQ(w.finishOn[3], 1);
  // The sheet's callback hides its static rule.
  EXPECT_EQ(w.ruleVisible[1], 0);
  EXPECT_EQ(w.initCalls, 1);
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(PropertySheet, ClicksOfTheSheetGoThroughOnClickFirst) {
  // Next swallowed: the wizard stays on its first page; Cancel ends it.
  ASSERT_TRUE(gxScriptAdd("dialog 601: press 12324; press 12324; cancel"));
  Wizard w(Module(), owner_);
  AddThree(w);
  w.swallowNext = 1;
  EXPECT_EQ(w.DoModal(), 0);
  EXPECT_EQ(w.shown, std::vector<int32_t>{1});
  // Cancel arrives as id 2 through the same handler as the wizard's buttons.
  EXPECT_EQ(w.clicks, (std::vector<std::string>{"12324", "12324", "2"}));
}

TEST_F(PropertySheet, UnansweredItIsCancelledSinceFinishIsOffOnTheFirstPage) {
  Wizard w(Module(), owner_);
  AddThree(w);
  EXPECT_EQ(w.DoModal(), 0);
  EXPECT_EQ(w.shown, std::vector<int32_t>{1});
}

// A display stands in for the desktop: a sheet no script answers is a
// window of its own, centred on the owner, whose user clicks through it
// (the clicks are posted as each page shows); left alone it is cancelled
// once nothing is left to happen.
TEST_F(PropertySheet, OnTheDesktopAnUnscriptedSheetIsAWindowItsUserOperates) {
  struct Display : gxw::Driver {
    bool HasDisplay() const override { return true; }
  } display;
  gxw::UseDriverForTests(&display);
  struct User : Wizard {
    using Wizard::Wizard;
    bool clicks = true;
    // Starts as a non-null handle, so the later comparison with HWND() holds only if the page was
    // shown and the parent really read.
    HWND parentWhileShown{1};
    RECT place{};
    int32_t OnShowWindow(HWND page) override {
      const int32_t r = Wizard::OnShowWindow(page);
      HWND sheet = GetSheetWindow();
      parentWhileShown = GetParent(sheet);
      gxGetScreenRect(sheet, &place);
      if (clicks) {
        const int32_t id = GetPageID(page) == 3 ? GX_PS_FINISH : GX_PS_NEXT;
        int32_t n = 0;
        const HWND* children = gxGetChildren(sheet, &n);
        for (int32_t i = 0; i < n; ++i)
          if (gxGetWindowId(children[i]) == id) {
            // Posted rather than sent, so the press is handled after this callback has returned
            // and the page is fully shown.
            PostMessage(children[i], WM_LBUTTONDOWN, 1, MAKELPARAM(3, 3));
            PostMessage(children[i], WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
          }
      }
      return r;
    }
  };
  for (const bool clicks : {true, false}) {
    SCOPED_TRACE(clicks ? "clicked through" : "left alone");
    User w(Module(), owner_);
    AddThree(w);
    w.clicks = clicks;
    EXPECT_EQ(w.DoModal(), clicks ? 1 : 0);
    EXPECT_EQ(w.shown, clicks ? (std::vector<int32_t>{1, 2, 3}) : std::vector<int32_t>{1});
    EXPECT_EQ(w.parentWhileShown, HWND());
    // 500 x 360 pixels on the owner at 100,100 - 900,700.
    EXPECT_EQ(w.place.left, 100 + (800 - 500) / 2);
    // With the left edge above, this puts the sheet at 250,220: 100 + 300 / 2 and 100 + 240 / 2.
    EXPECT_EQ(w.place.top, 100 + (600 - 360) / 2);
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
  // The driver is a local object, so it must be unhooked before the function returns, or later
  // tests would call through a dangling pointer.
  gxw::UseDriverForTests(nullptr);
}

TEST_F(PropertySheet, PageControlsReachTheSheetsHandlers) {
  ASSERT_TRUE(gxScriptAdd("dialog 601: press 12324; press 10; press 12324; ok"));
  Wizard w(Module(), owner_);
  AddThree(w);
  EXPECT_EQ(w.DoModal(), 1);
  EXPECT_EQ(w.checkedInClick, 1);  // the check box turned over before its click was heard
  EXPECT_EQ(w.clicks, (std::vector<std::string>{"12324", "10", "12324", "12325"}));
}

TEST_F(PropertySheet, GoingToAPageById) {
  // Page 99 does not exist: GoToPage answers 0 and page 1 stays current. Each script ends in
  // cancel, hence DoModal's 0 in each case.
  const struct {
    int32_t goTo, result, currentId;
  } cases[] = {{3, 1, 3}, {2, 1, 2}, {99, 0, 1}};
  for (const auto& c : cases) {
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 601: press 11; cancel"));
    Wizard w(Module(), owner_);
    AddThree(w);
    w.goTo = c.goTo;
    EXPECT_EQ(w.DoModal(), 0);
    EXPECT_EQ(w.goResult, c.result) << c.goTo;
    EXPECT_EQ(w.currentIdAfterGo, c.currentId) << c.goTo;
  }
}

TEST_F(PropertySheet, TitlesAreHandedOutByPosition) {
  bcPropertyPage a, b, c;
  Wizard w(Module(), owner_);
  w.AddPage(1, &a, u"First", Template(601));
  w.AddPage(2, &b);  // the title of string 0: empty, but it keeps its place
  w.AddPage(3, &c, u"Third", Template(603));
  bcPropertyPage d;
  // The cast picks the overload that takes a title string; a bare nullptr would leave the choice
  // of overload to the compiler.
  w.AddPage(4, &d, static_cast<const char16_t*>(nullptr), Template(603));  // no title at all
  EXPECT_EQ(Utf8(a.GetTitle()), "First");
  ASSERT_NE(b.GetTitle(), nullptr);
  EXPECT_EQ(Utf8(b.GetTitle()), "");
  EXPECT_EQ(Utf8(c.GetTitle()), "Third");
  EXPECT_EQ(d.GetTitle(), nullptr);  // past the end of the titles
  EXPECT_EQ(b.GetTemplate(), nullptr);
  EXPECT_EQ(w.GetPageIndex(3), 2);
  EXPECT_EQ(w.GetPageIndex(5), -1);
  EXPECT_EQ(c.GetSheet(), static_cast<void*>(&w));
  EXPECT_EQ(w.GetFlags(), 312);
}

}  // namespace
