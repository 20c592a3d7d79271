// The window of a running data-driven dialog: the opening message a
// procedure asks for, commands it posts itself, the window's size and the
// open lists of its drop-down lists.
#include "gxwin/dlgwindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/droplist.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/statictext.h"

namespace {

// A dialog of a number (control 10), a drop-down list (control 20) and an
// owner-drawn item (control 30); the procedure writes down what it hears.
struct DlgRun {
  GXGENDIALOGSTR items[3]{};
  std::vector<std::string> heard;
  int32_t postOnInit = 0;  // the control whose command the opening posts
  int32_t endOn = 0;       // the control whose command ends the dialog with 7
  void (*during)(HWND, DlgRun*) = nullptr;  // on a press of control 99
  DlgRun() {
    items[0].kind = GXDLG_KIND_NUMBER;
    items[0].control = 10;
    items[0].upper = 100;
    items[1].kind = GXDLG_KIND_LIST;
    items[1].control = 20;
    items[2].kind = GXDLG_OWNERDRAWN;
    items[2].control = 30;
    items[2].lower = 40;
    items[2].upper = 20;
  }
  ~DlgRun() { gxSetDialogInitHandler(items, 3, 0); }
};
DlgRun* g_run = nullptr;

LRESULT Proc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  DlgRun* run = g_run;
  if (message == WM_INITDIALOG) {
    run->heard.push_back("init " + std::to_string(lParam));
    if (run->postOnInit) {
      EXPECT_TRUE(gxPostDlgCommand(dialog, run->postOnInit, 5));
    }
    return 1;
  }
  if (message == WM_DRAWITEM) {
    run->heard.push_back("draw");
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int32_t control = LOWORD(wParam);
  run->heard.push_back("command " + std::to_string(control) + "/" + std::to_string(HIWORD(wParam)) + " " +
                       std::to_string(lParam));
  if (control == 99 && run->during) run->during(dialog, run);
  if (control == run->endOn) gxGenEndDialog(dialog, 7);
  return 1;
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class DialogWindow : public ::testing::Test {
 protected:
  void SetUp() override { gxScriptClear(); }
  void TearDown() override {
    gxScriptClear();
    g_run = nullptr;
  }
};

TEST_F(DialogWindow, TheOpeningComesFirstAndPostedCommandsBeforeTheScript) {
  struct Case {
    const char* what;
    bool init;
    int32_t post;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"not asked for", false, 0, {"draw", "command 88/5 5", "draw"}},
      {"asked for", true, 0, {"init 5", "draw", "command 88/5 5", "draw"}},
      {"a command posted as it opens", true, 77,
       {"init 5", "draw", "command 77/5 5", "draw", "command 88/5 5", "draw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DlgRun run;
    g_run = &run;
    run.postOnInit = c.post;
    if (c.init) {
      ASSERT_TRUE(gxSetDialogInitHandler(run.items, 3, 1));
    }
    ASSERT_TRUE(gxScriptAdd("dialog 779: press 88; ok"));
    EXPECT_EQ(gxGenDialogBox(nullptr, 779, HWND(), Proc, run.items, 3, 5), 1);
    EXPECT_EQ(run.heard, c.heard);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  EXPECT_FALSE(gxSetDialogInitHandler(nullptr, 3, 1));
  EXPECT_FALSE(gxPostDlgCommand(HWND(), 1, 5)) << "no dialog runs";
}

// A posted command that ends the dialog ends it before its user acts: the
// step queued for it stays.
TEST_F(DialogWindow, APostedCommandCanEndTheDialog) {
  DlgRun run;
  g_run = &run;
  run.postOnInit = 1;
  run.endOn = 1;
  ASSERT_TRUE(gxSetDialogInitHandler(run.items, 3, 1));
  ASSERT_TRUE(gxScriptAdd("dialog 779: press 88; cancel"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 779, HWND(), Proc, run.items, 3, 0), 7);
  EXPECT_EQ(run.heard, (std::vector<std::string>{"init 0", "draw", "command 1/5 0"}));
  EXPECT_EQ(gxScriptPending(), 1u);
}

// The window's size and the list's open rectangle, asked from the
// procedure while the dialog runs, and each dialog opening at the first
// size again.
TEST_F(DialogWindow, SizeAndOpenListWhileTheDialogRuns) {
  struct Seen {
    std::vector<std::string> lines;
  };
  static Seen seen;
  seen.lines.clear();
  DlgRun run;
  g_run = &run;
  run.during = [](HWND dialog, DlgRun*) {
    auto line = [](const std::string& what, const RECT& r) { seen.lines.push_back(what + " " + Show(r)); };
    RECT r{};
    EXPECT_TRUE(gxGetDialogRect(dialog, &r));
    line("window", r);
    EXPECT_TRUE(gxResizeDialog(dialog, 500, 250));
    for (const auto& bad : {std::pair{0, 10}, std::pair{10, 0}, std::pair{40000, 10}})
      EXPECT_FALSE(gxResizeDialog(dialog, bad.first, bad.second)) << bad.first << "x" << bad.second;
    EXPECT_TRUE(gxGetDialogRect(dialog, &r));
    line("resized", r);
    // The open list below the control, as wide as it.
    const RECT at{10, 10, 110, 32};
    ASSERT_TRUE(gxMoveDlgItemEx(dialog, 20, &at, 0));
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_GETLISTRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
    line("list", r);
    const RECT wider{0, 22, 125, 122}, empty{0, 22, 0, 122};
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_SETLISTRECT, 0, reinterpret_cast<LPARAM>(&wider)), 1);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_SETLISTRECT, 0, reinterpret_cast<LPARAM>(&empty)), 0);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_GETLISTRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
    line("list set", r);
    // A control that is no list answers with its own rectangle.
    RECT own{}, asked{};
    ASSERT_TRUE(gxGetDlgItemRect(dialog, 10, &own));
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 10, GX_DLM_GETLISTRECT, 0, reinterpret_cast<LPARAM>(&asked)), 1);
    EXPECT_EQ(asked.left, own.left);
    EXPECT_EQ(asked.right, own.right);
    EXPECT_EQ(asked.bottom, own.bottom);
    // No such control, another message, no rectangle.
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 21, GX_DLM_GETLISTRECT, 0, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_GETSEL, 0, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_GETLISTRECT, 0, 0), 0);
  };
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(gxScriptAdd("dialog 780: press 99; ok"));
    EXPECT_EQ(gxGenDialogBox(nullptr, 780, HWND(), Proc, run.items, 3, 0), 1);
  }
  const std::vector<std::string> once = {"window 0,0-420,300", "resized 0,0-500,250", "list 0,22-100,122",
                                         "list set 0,22-125,122"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(seen.lines, twice);
  RECT r{};
  EXPECT_FALSE(gxGetDialogRect(HWND(), &r)) << "no dialog runs";
  EXPECT_FALSE(gxResizeDialog(HWND(), 100, 100));
}

// A list given its entries one at a time while the dialog runs: each text
// copied and kept where it is however many follow, the choice read back
// (none outside the entries), the list emptied; and how an item's text
// shows (its colour and picture), kept per control while the dialog runs.
TEST_F(DialogWindow, AListFilledEntryByEntryAndHowTextsShow) {
  DlgRun run;
  g_run = &run;
  static const char16_t* kGiven[] = {u"Given"};
  run.items[1].entries = kGiven;
  run.items[1].entryCount = 1;
  run.during = [](HWND dialog, DlgRun* r) {
    std::u16string text = u"North";
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())), 1);
    text = u"changed after it was added";
    for (int i = 0; i < 40; ++i) {
      const std::u16string more = u"Server " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_ADDSTRING, 0, reinterpret_cast<LPARAM>(more.c_str())),
                i + 2);
    }
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_ADDSTRING, 0, 0), -1) << "no text";
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 10, GX_DLM_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x")), 0)
        << "no list";
    const GXGENDIALOGSTR& list = r->items[1];
    ASSERT_EQ(list.entryCount, 42);
    EXPECT_EQ(list.upper, 41);
    EXPECT_EQ(std::u16string(list.entries[0]), u"Given");
    EXPECT_EQ(std::u16string(list.entries[1]), u"North");
    EXPECT_EQ(std::u16string(list.entries[41]), u"Server h");
    // How a text shows: the library's colour at first, then what is set.
    EXPECT_EQ(static_cast<uint32_t>(gxSendGenDlgItemMessage(dialog, 10, GX_DLM_GETTEXTCOLOR, 0, 0)),
              GX_STATIC_DEFAULT_COLOR);
    EXPECT_EQ(static_cast<uint32_t>(gxSendGenDlgItemMessage(dialog, 10, GX_DLM_SETTEXTCOLOR, 0, 255)),
              GX_STATIC_DEFAULT_COLOR);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 10, GX_DLM_GETTEXTCOLOR, 0, 0), 255);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_GETTEXTCOLOR, 0, 0),
              static_cast<LRESULT>(GX_STATIC_DEFAULT_COLOR));
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 30, GX_DLM_SETPICTURE, 0, 1182), 0);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 30, GX_DLM_SETPICTURE, 0, 0), 1182);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 55, GX_DLM_SETPICTURE, 0, 1), 0) << "no such item";
  };
  ASSERT_TRUE(gxScriptAdd("dialog 781: press 99; pick 1 41; ok"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 781, HWND(), Proc, run.items, 3, 0), 1);
  EXPECT_EQ(run.items[1].value, 41);
  // The choice and the emptied list, asked while the dialog runs again.
  run.during = [](HWND dialog, DlgRun* r) {
    EXPECT_EQ(std::u16string(r->items[1].entries[41]), u"Server h") << "kept while the items live";
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_GETSELECTION, 0, 0), 41);
    r->items[1].value = 42;
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_GETSELECTION, 0, 0), -1) << "past the entries";
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_RESETCONTENT, 0, 0), 1);
    EXPECT_EQ(r->items[1].entryCount, 0);
    EXPECT_EQ(r->items[1].entries, nullptr);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_GETSELECTION, 0, 0), -1);
    EXPECT_EQ(gxSendGenDlgItemMessage(dialog, 20, GX_DLM_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Again")), 0);
    EXPECT_EQ(static_cast<uint32_t>(gxSendGenDlgItemMessage(dialog, 10, GX_DLM_GETTEXTCOLOR, 0, 0)),
              GX_STATIC_DEFAULT_COLOR)
        << "a dialog opens with its texts shown afresh";
  };
  ASSERT_TRUE(gxScriptAdd("dialog 781: press 99; ok"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 781, HWND(), Proc, run.items, 3, 0), 1);
  EXPECT_EQ(std::u16string(run.items[1].entries[0]), u"Again");
}

}  // namespace

