// Message boxes and dialogs answered from the script or by their defaults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitemevents.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"

namespace {

class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    gxTraceCapture(true);
  }
  void TearDown() override {
    gxScriptClear();
    gxTraceCapture(false);
  }
};

TEST_F(BoxTest, UnscriptedBoxesTakeTheirDefaultButton) {
  struct Case {
    uint32_t style;
    int32_t answer;
  } cases[] = {
      {MB_OK, IDOK},          {MB_OKCANCEL, IDOK},       {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},      {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
  };
  for (const Case& c : cases) EXPECT_EQ(gxMessageBoxHelp(HWND(), u"Text", u"Title", c.style, 0), c.answer);
  EXPECT_EQ(gxScriptUnscripted(), 8);
  std::vector<std::string> lines = gxTraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "box 0 \"Title\" \"Text\" -> OK (default)");
}

TEST_F(BoxTest, ScriptAnswersMatchByIdInOrder) {
  ASSERT_TRUE(gxScriptAdd("box 2629 -> 7"));
  ASSERT_TRUE(gxScriptAdd("box * -> 2"));
  ASSERT_TRUE(gxScriptAdd("box 2629 -> 6"));
  HINSTANCE saved = gxGetAppRes();
  gxSetAppRes(gxSysRes());
  // The first box takes the first step for its id; the literal-text box
  // skips the second 2629 step and takes the wildcard.
  EXPECT_EQ(gxMessageBoxHelp(HWND(), GXMAKEINTRESOURCE(2629), nullptr, MB_YESNO, 0), IDNO);
  EXPECT_EQ(gxMessageBoxHelp(HWND(), u"free text", nullptr, MB_OKCANCEL, 0), IDCANCEL);
  EXPECT_EQ(gxMessageBoxHelp(HWND(), GXMAKEINTRESOURCE(2629), nullptr, MB_YESNO | MB_DEFBUTTON2, 0), IDYES);
  gxSetAppRes(saved);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  std::vector<std::string> lines = gxTraceLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "box 2629 \"Error\" \"\" -> No (scripted)");
}

TEST_F(BoxTest, BadScriptLinesAreRefused) {
  for (const char* bad : {"box -> 1", "box 12 1", "dialog 5 ok", "dialog 5: set 1; ok", "dialog 5: set 1 2",
                          "dialog 5: ok; cancel", "popup 2001 -> 145 extra", "nonsense", "dialog 2002: press 3",
                          "dialog 5: press 3 4; ok", "dialog 5: click 3; ok", "dialog 5: ; ok", "box 5 -> 99999999999",
                          "dialog 5: set 1 99999999999999999999; ok", "dialog 5: size 600 450 x; ok",
                          "dialog 5: size 600 450 8 1; ok", "dialog 5: drag 1 2 3; ok", "dialog 5: send 0 x; ok"})
    EXPECT_FALSE(gxScriptAdd(bad)) << bad;
  EXPECT_EQ(gxScriptPending(), 0u);
  for (const char* good : {"dialog 5: size 600 450; ok", "dialog 5: size 600 450 2; ok", "dialog 5: send 0 537 3; ok",
                           "dialog 5: drag 1 2 3 4 5; cancel", "dialog 5: text 0 two words; ok", "box * -> 6"})
    EXPECT_TRUE(gxScriptAdd(good)) << good;
}

TEST_F(BoxTest, ScriptFileIsRead) {
  std::string dir = kvtest::NewTempDir();
  std::string path = dir + "/script.txt";
  kvtest::WriteFile(path, "# comment\n\nbox 12 -> 2\ndialog 2026: set 1 120; ok\n");
  EXPECT_TRUE(gxScriptLoadFile(path.c_str()));
  EXPECT_EQ(gxScriptPending(), 2u);
  // A file with one line that does not read queues none of its lines, and
  // the trace names the line, its number and why.
  const std::string bad = dir + "/bad.txt";
  kvtest::WriteFile(bad, "box 12 -> 2\n\ndialog 2002: press 3\ndialog 2026: ok\n");
  EXPECT_FALSE(gxScriptLoadFile(bad.c_str()));
  EXPECT_EQ(gxScriptPending(), 2u);
  const std::vector<std::string> lines = gxTraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "script " + bad + ": line 3: \"dialog 2002: press 3\": the step does not end with \"ok\" or "
                          "\"cancel\"");
  EXPECT_FALSE(gxScriptLoadFile((dir + "/missing").c_str()));
  // A FIFO with no writer is refused at once, not waited on.
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  EXPECT_FALSE(gxScriptLoadFile((dir + "/pipe").c_str()));
  EXPECT_EQ(gxScriptPending(), 2u);
}

TEST_F(BoxTest, DialogsTakeScriptedValuesOrTheirDefaultButton) {
  int32_t n = -1;
  EXPECT_EQ(gxLoadDialogData(gxSysRes(), 2026, &n), nullptr);  // the module has no such template
  EXPECT_EQ(n, 0);
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(3, sizeof(GXGENDIALOGSTR)));
  items[1].value = 5;
  // Unscripted: OK, nothing changed; the library says so beforehand.
  EXPECT_TRUE(gxDialogAnsweredByDefault(2026));
  EXPECT_EQ(gxGenDialogBox(nullptr, 2026, HWND(), nullptr, items, 3, 0), 1);
  EXPECT_EQ(gxScriptUnscripted(), 1);
  EXPECT_EQ(items[1].value, 5);
  EXPECT_FALSE(items[1].flags & GXDLG_CHANGED);
  ASSERT_TRUE(gxScriptAdd("dialog 2026: set 1 120; pick 2 5; ok"));
  // A step queued for the dialog (or for any dialog) answers it; a step of
  // another dialog or a box does not.
  EXPECT_FALSE(gxDialogAnsweredByDefault(2026));
  EXPECT_TRUE(gxDialogAnsweredByDefault(2027));
  ASSERT_TRUE(gxScriptAdd("box 2026 -> 1"));
  EXPECT_TRUE(gxDialogAnsweredByDefault(2027));
  ASSERT_TRUE(gxScriptAdd("dialog *: cancel"));
  EXPECT_FALSE(gxDialogAnsweredByDefault(2027));
  EXPECT_EQ(gxGenDialogBox(nullptr, 2026, HWND(), nullptr, items, 3, 0), 1);
  EXPECT_EQ(items[1].value, 120);
  EXPECT_EQ(items[2].value, 5);
  EXPECT_TRUE(items[1].flags & GXDLG_CHANGED);
  EXPECT_FALSE(items[0].flags & GXDLG_CHANGED);
  // The wildcard step queued above cancels it.
  EXPECT_EQ(gxGenDialogBox(nullptr, 2026, HWND(), nullptr, items, 3, 0), 0);
  EXPECT_TRUE(gxDialogAnsweredByDefault(2026));
  gxFreeDialogData(items, 3);
}

// A module written out by hand as the resource compiler lays it out: a
// string list and dialog templates, good and damaged.
const char16_t kFirst[] = u"First";
const char16_t kSecond[] = u"Second";
const char16_t* const kList[] = {kFirst, kSecond, nullptr};
const char16_t kEmpty[] = u"";
const char16_t kHello[] = u"Hello";
const GXRESDIALOGITEM kGood[] = {
    {GXDLG_KIND_LIST, 0x100000u, 10, -1, 0, 0, 0, 40u, 0, kEmpty},
    {GXDLG_KIND_TEXT, 0, 11, 0, 0, 0, 0, 0u, 16, kHello},
    {GXDLG_KIND_NUMBER, 0, 12, INT64_C(9000000000), -5, 70000, 1200, 0u, 0, kEmpty},
};
const GXRESDIALOGITEM kMissingList[] = {{GXDLG_KIND_LIST, 0, 10, 0, 0, 0, 0, 41u, 0, kEmpty}};
const GXRESDIALOGITEM kTextTooLong[] = {{GXDLG_KIND_TEXT, 0, 10, 0, 0, 0, 0, 0u, 5, kHello}};
const GXRESDIALOGITEM kHugeText[] = {{GXDLG_KIND_TEXT, 0, 10, 0, 0, 0, 0, 0u, 40000, kEmpty}};
const GXRESDIALOGITEM kNegativeSize[] = {{GXDLG_KIND_TEXT, 0, 10, 0, 0, 0, 0, 0u, -1, kEmpty}};
// The damaged item comes after a good one with a text: the good one's
// buffer is freed with the rest (the sanitizer build sees a leak).
const GXRESDIALOGITEM kSecondBad[] = {
    {GXDLG_KIND_TEXT, 0, 10, 0, 0, 0, 0, 0u, 16, kHello},
    {GXDLG_KIND_LIST, 0, 11, 0, 0, 0, 0, 99u, 0, kEmpty},
};
const GXRESENTRY kEntries[] = {
    {GXRES_LIST, 40, 2, kList},
    {GXRES_DIALOG, 1, 3, kGood},
    {GXRES_DIALOG, 2, 1, kMissingList},
    {GXRES_DIALOG, 3, 1, kTextTooLong},
    {GXRES_DIALOG, 4, 1, kHugeText},
    {GXRES_DIALOG, 5, 1, kNegativeSize},
    {GXRES_DIALOG, 6, 2, kSecondBad},
    {GXRES_DIALOG, 7, 0, kGood},     // no items
    {GXRES_DIALOG, 8, 5000, kGood},  // more items than a template may have
    {GXRES_DIALOG, 9, 1, nullptr},
};
const GXRESTABLE kModule = {"boxtest", sizeof kEntries / sizeof kEntries[0], kEntries};

TEST_F(BoxTest, TemplatesLoadTheirItemsAndDamagedOnesAreRefused) {
  HINSTANCE module = gxRegisterResources(&kModule);
  int32_t n = -1;
  GXGENDIALOGSTR* items = gxLoadDialogData(module, 1, &n);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(items[0].kind, GXDLG_KIND_LIST);
  EXPECT_EQ(items[0].flags, 0x100000u);
  EXPECT_EQ(items[0].control, 10);
  EXPECT_EQ(items[0].value, -1);
  ASSERT_EQ(items[0].entryCount, 2);
  EXPECT_EQ(std::u16string(items[0].entries[1]), u"Second");
  EXPECT_EQ(items[0].text, nullptr);
  // A text item gets a buffer of its own, of its size, with its text.
  ASSERT_NE(items[1].text, nullptr);
  EXPECT_NE(items[1].text, kHello);
  EXPECT_EQ(items[1].textSize, 16);
  EXPECT_EQ(std::u16string(items[1].text), u"Hello");
  EXPECT_EQ(items[2].value, INT64_C(9000000000));
  EXPECT_EQ(items[2].lower, -5);
  EXPECT_EQ(items[2].upper, 70000);
  EXPECT_EQ(items[2].unitFormat, 1200);
  EXPECT_EQ(items[2].entries, nullptr);
  // Each load is a fresh copy: a dialog's answers never reach the template.
  ASSERT_TRUE(gxScriptAdd("dialog 1: pick 0 1; text 1 Changed; set 2 7; ok"));
  EXPECT_EQ(gxGenDialogBox(module, 1, HWND(), nullptr, items, n, 0), 1);
  EXPECT_EQ(std::u16string(items[1].text), u"Changed");
  GXGENDIALOGSTR* again = gxLoadDialogData(module, 1, &n);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again[0].value, -1);
  EXPECT_EQ(std::u16string(again[1].text), u"Hello");
  EXPECT_EQ(again[2].value, INT64_C(9000000000));
  gxFreeDialogData(items, 3);
  gxFreeDialogData(again, 3);

  for (uint32_t id : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
    SCOPED_TRACE(id);
    n = -1;
    EXPECT_EQ(gxLoadDialogData(module, id, &n), nullptr);
    EXPECT_EQ(n, 0);
  }
  // Without the count's address the items still load.
  items = gxLoadDialogData(module, 1, nullptr);
  ASSERT_NE(items, nullptr);
  gxFreeDialogData(items, 3);
}

// An owner-drawn item is drawn by the procedure on a context of its size
// (one unit a pixel) as the dialog opens and after every action; changes
// reach the procedure as notifications, a set on the owner-drawn item as a
// click at the point it packs; the hook sees every drawing.
struct DrawLog {
  std::vector<std::string> events;
  std::vector<COLORREF> centre;  // the drawn item's pixel at the click, per drawing
  POINT click{5, 5};
};
DrawLog* g_log = nullptr;

LRESULT DrawingProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    g_log->events.push_back("press " + std::to_string(LOWORD(wParam)) + " code " + std::to_string(HIWORD(wParam)));
    return 0;
  }
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (message == WM_DRAWITEM) {
    g_log->events.push_back("draw " + std::to_string(n->item) + " " + std::to_string(n->rect.right) + "x" +
                            std::to_string(n->rect.bottom));
    // A red square at the last click, in logical units.
    const RECT r{g_log->click.x, g_log->click.y, g_log->click.x + 1, g_log->click.y + 1};
    HBRUSH red = gxCreateSolidBrush(0x0000FF);
    gxFillRect(n->dc, &r, red);
    gxDeleteBrush(red);
  } else if (message == GXDLG_ITEMCHANGED) {
    g_log->events.push_back("changed " + std::to_string(n->item) + " " + std::to_string(n->items[n->item].value));
  } else if (message == GXDLG_POINTER) {
    g_log->events.push_back("pointer " + std::to_string(wParam) + " " + std::to_string(n->point.x) + "," +
                            std::to_string(n->point.y));
    g_log->click = n->point;
  } else if (message == GXDLG_ITEMEVENT) {
    const auto* e = reinterpret_cast<GXDLGEVENTSTR*>(lParam);
    g_log->events.push_back("event " + std::to_string(wParam) + " " + std::to_string(e->event) + " at " +
                            std::to_string(e->notify.point.x) + "," + std::to_string(e->notify.point.y) +
                            " key " + std::to_string(e->key) + " item " + std::to_string(e->notify.item));
  }
  return 0;
}

// A list's columns and an item's font stay with the item while its dialog
// runs and are forgotten when its data is freed, so that data loaded
// later at the same address starts without them; tables outside
// 1..64 columns are refused.
TEST_F(BoxTest, ListColumnsAndItemFontsLastAsLongAsTheirItems) {
  HINSTANCE module = gxRegisterResources(&kModule);
  static const char16_t* const kHeads[] = {u"#", u"Name"};
  static const int32_t kWidths[] = {-4, 60};
  {
    int32_t n = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, 1, &n);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(gxListViewGetColumns(&items[0], nullptr, nullptr), 0);
    EXPECT_EQ(gxDlgGetItemFont(&items[0]), nullptr);
    struct Case {
      int32_t count;
      BOOL taken;
    } cases[] = {{0, 0}, {-1, 0}, {65, 0}, {2, 1}};
    for (const Case& c : cases) EXPECT_EQ(gxListViewSetHeadings(&items[0], kHeads, kWidths, c.count), c.taken) << c.count;
    EXPECT_FALSE(gxListViewSetHeadings(&items[0], nullptr, kWidths, 2));
    HFONT font = gxGetStockFont(32);
    EXPECT_TRUE(gxDlgSetItemFont(&items[0], font));
    const char16_t* const* heads = nullptr;
    const int32_t* widths = nullptr;
    ASSERT_EQ(gxListViewGetColumns(&items[0], &heads, &widths), 2);
    EXPECT_EQ(heads, kHeads);
    EXPECT_EQ(widths, kWidths);
    EXPECT_EQ(gxDlgGetItemFont(&items[0]), font);
    EXPECT_EQ(gxListViewGetColumns(&items[1], nullptr, nullptr), 0);
    gxScriptAdd("dialog 1: ok");
    EXPECT_EQ(gxGenDialogBox(module, 1, HWND(), nullptr, items, n, 0), 1);
    bool traced = false;
    for (const std::string& l : gxTraceLines()) traced = traced || l == "dialog 1: item 0 columns \"#\" -4 \"Name\" 60";
    EXPECT_TRUE(traced);
    // Only the address is looked up, never what it held.
    const auto was = reinterpret_cast<uintptr_t>(&items[0]);
    gxFreeDialogData(items, n);
    EXPECT_EQ(gxListViewGetColumns(reinterpret_cast<const GXGENDIALOGSTR*>(was), nullptr, nullptr), 0);
    EXPECT_EQ(gxDlgGetItemFont(reinterpret_cast<const GXGENDIALOGSTR*>(was)), nullptr);
  }
}

TEST_F(BoxTest, OwnerDrawnItemsAreDrawnOnAContextOfTheirOwn) {
  DrawLog log;
  g_log = &log;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, GXDC* dc, void* user) {
        auto* l = static_cast<DrawLog*>(user);
        EXPECT_EQ(dialog, 2027u);
        EXPECT_EQ(item, 1);
        EXPECT_EQ(gxGetPixel(dc, 39, 29), 0xFFFFFFu);  // the image is the item's size
        l->centre.push_back(gxGetPixel(dc, l->click.x, l->click.y));
      },
      &log);
  GXGENDIALOGSTR items[2] = {};
  items[0].control = 10;
  items[1].kind = GXDLG_OWNERDRAWN;
  items[1].control = 12;
  items[1].lower = 40;
  items[1].upper = 30;
  // (20, 7): x in the low 16 bits, y in the high ones.
  ASSERT_TRUE(gxScriptAdd("dialog 2027: set 0 3; set 0 3; set 1 458772; press 7; ok"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 2027, HWND(), DrawingProc, items, 2, 0), 1);
  const std::vector<std::string> expected = {
      "draw 1 40x30",   // as it opens
      "changed 0 3", "draw 1 40x30",
      "draw 1 40x30",   // the same value again: no notification
      "pointer 12 20,7", "draw 1 40x30",
      "press 7 code 5", "draw 1 40x30",
  };
  EXPECT_EQ(log.events, expected);
  ASSERT_EQ(log.centre.size(), 5u);
  for (COLORREF c : log.centre) EXPECT_EQ(c, 0x0000FFu);  // drawn where the procedure drew
  // Without a procedure nothing is drawn; a size the drawing layer refuses
  // gets no context, and the dialog still runs.
  log = DrawLog{};
  items[1].lower = 0;
  ASSERT_TRUE(gxScriptAdd("dialog 2027: set 0 4; ok"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 2027, HWND(), DrawingProc, items, 2, 0), 1);
  EXPECT_EQ(log.events, std::vector<std::string>{"changed 0 4"});
  items[1].lower = 40;
  ASSERT_TRUE(gxScriptAdd("dialog 2027: set 1 5; ok"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 2027, HWND(), nullptr, items, 2, 0), 1);
  EXPECT_TRUE(log.events.size() == 1 && log.centre.empty());
  gxTestSetDrawnItemHook(nullptr, nullptr);
  g_log = nullptr;
}

// A double click and a key on an owner-drawn item reach its procedure as
// the list's events: the double click after the press it starts with, at
// the point it packs; a key with its code. Other items and codes beyond a
// key's byte reach nothing, and each verb needs its value.
TEST_F(BoxTest, OwnerDrawnItemsHearDoubleClicksAndKeys) {
  DrawLog log;
  g_log = &log;
  GXGENDIALOGSTR items[2] = {};
  items[0].control = 10;
  items[1].kind = GXDLG_OWNERDRAWN;
  items[1].control = 12;
  items[1].lower = 40;
  items[1].upper = 30;
  ASSERT_TRUE(gxScriptAdd("dialog 2027: double 1 458772; key 1 13; key 1 27; key 0 13; double 0 5; key 1 256; ok"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 2027, HWND(), DrawingProc, items, 2, 0), 1);
  std::vector<std::string> heard;
  for (const std::string& e : log.events)
    if (e.rfind("draw", 0) != 0) heard.push_back(e);
  const std::vector<std::string> expected = {
      "pointer 12 20,7", "event 12 90 at 20,7 key 0 item 1",
      "event 12 92 at 0,0 key 13 item 1", "event 12 92 at 0,0 key 27 item 1",
  };
  EXPECT_EQ(heard, expected);
  for (const char* bad : {"dialog 2027: double 1; ok", "dialog 2027: key 1; ok", "dialog 2027: key 1 x; ok"})
    EXPECT_FALSE(gxScriptAdd(bad)) << bad;
  g_log = nullptr;
}

// A modeless dialog stays open while its procedure keeps it: it hears it
// is shown, takes actions (queued for its id, or given while it is open),
// keeps running after a control 1 its procedure refuses, and ends on a
// control 2 it accepts or when its window goes, hearing it is closing
// exactly once each time.
struct ModelessLog {
  std::vector<std::string> heard;
  bool acceptOk = false;
};
LRESULT ModelessLogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  ModelessLog* log = nullptr;
  if (message == GXDLG_ITEMCHANGED)
    log = reinterpret_cast<ModelessLog*>(reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam)->state);
  else
    log = reinterpret_cast<ModelessLog*>(lParam);
  if (!log) return 0;
  switch (message) {
    case GXDLG_SHOWN: log->heard.push_back("shown"); return 0;
    case GXDLG_CLOSING: log->heard.push_back("closing"); return 0;
    case GXDLG_ITEMCHANGED: log->heard.push_back("item " + std::to_string(wParam)); return 0;
    case WM_COMMAND: {
      const int32_t control = LOWORD(wParam);
      log->heard.push_back("command " + std::to_string(control));
      return control == 2 || (control == 1 && log->acceptOk);
    }
    default: return 0;
  }
}

// A modal dialog's procedure ends its own dialog: the dialog gives the
// procedure's result and the rest of the step is not run.
LRESULT EndingProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  auto* heard = reinterpret_cast<std::vector<int32_t>*>(lParam);
  heard->push_back(LOWORD(wParam));
  if (LOWORD(wParam) >= 50) { EXPECT_TRUE(gxGenEndDialog(dialog, LOWORD(wParam) - 50)); }
  if (LOWORD(wParam) == 51) { EXPECT_FALSE(gxGenEndDialog(dialog, 7)); }  // ended already: the first result stands
  return 1;
}

TEST_F(BoxTest, ModalDialogsEndFromTheirOwnProcedure) {
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(2, sizeof(GXGENDIALOGSTR)));
  struct Case {
    const char* script;
    int32_t result;
    std::vector<int32_t> heard;
    int64_t value;  // item 1 afterwards
  } cases[] = {
      {"dialog 2134: press 4; set 1 2; ok", 1, {4}, 2},
      {"dialog 2134: press 4; press 52; set 1 3; ok", 2, {4, 52}, 0},
      {"dialog 2134: press 51; press 4; cancel", 1, {51}, 0},
      {"dialog 2134: set 1 5; press 50; ok", 0, {50}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    items[1].value = 0;
    std::vector<int32_t> heard;
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(gxGenDialogBox(nullptr, 2134, HWND(), EndingProc, items, 2, reinterpret_cast<intptr_t>(&heard)),
              c.result);
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(items[1].value, c.value);
  }
  // The ending belongs to that run: the next run of the dialog takes its step.
  ASSERT_TRUE(gxScriptAdd("dialog 2134: cancel"));
  std::vector<int32_t> heard;
  EXPECT_EQ(gxGenDialogBox(nullptr, 2134, HWND(), EndingProc, items, 2, reinterpret_cast<intptr_t>(&heard)), 0);
  // No modal dialog runs: nothing to end.
  EXPECT_FALSE(gxGenEndDialog(HWND(), 1));
  gxFreeDialogData(items, 2);
}

TEST_F(BoxTest, ModelessDialogsLiveUntilTheirProcedureEndsThem) {
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(2, sizeof(GXGENDIALOGSTR)));
  ModelessLog log;
  const auto state = reinterpret_cast<intptr_t>(&log);
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 1 3; ok"));
  const HWND dialog = gxGenCreateDialog(nullptr, 2133, HWND(), ModelessLogProc, items, 2, state);
  ASSERT_TRUE(dialog);
  // The queued step ran as it opened; OK was refused, so it stays.
  EXPECT_EQ(log.heard, (std::vector<std::string>{"shown", "item 1", "command 1"}));
  EXPECT_EQ(items[1].value, 3);
  EXPECT_TRUE(gxIsModelessDialog(dialog));
  EXPECT_EQ(gxScriptUnscripted(), 0);
  log.heard.clear();
  EXPECT_TRUE(gxTestDialogActions(dialog, "set 0 1; press 7"));
  EXPECT_FALSE(gxTestDialogActions(dialog, "frobnicate 1"));
  EXPECT_EQ(log.heard, (std::vector<std::string>{"item 0", "command 7"}));
  log.heard.clear();
  EXPECT_TRUE(gxTestDialogActions(dialog, "cancel"));
  EXPECT_EQ(log.heard, (std::vector<std::string>{"command 2", "closing"}));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(gxIsModelessDialog(dialog));
  EXPECT_FALSE(gxTestDialogActions(dialog, "ok"));

  // Unscripted it simply opens; destroying its window closes it once.
  log.heard.clear();
  const HWND second = gxGenCreateDialog(nullptr, 2133, HWND(), ModelessLogProc, items, 2, state);
  ASSERT_TRUE(second);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  DestroyWindow(second);
  EXPECT_EQ(log.heard, (std::vector<std::string>{"shown", "closing"}));
  // An accepted OK ends it; so does gxGenEndDialog.
  log.heard.clear();
  log.acceptOk = true;
  const HWND third = gxGenCreateDialog(nullptr, 2133, HWND(), ModelessLogProc, items, 2, state);
  EXPECT_TRUE(gxTestDialogActions(third, "ok"));
  EXPECT_FALSE(IsWindow(third));
  const HWND fourth = gxGenCreateDialog(nullptr, 2133, HWND(), ModelessLogProc, items, 2, state);
  EXPECT_TRUE(gxGenEndDialog(fourth, 0));
  EXPECT_FALSE(gxGenEndDialog(fourth, 0));
  EXPECT_EQ(log.heard, (std::vector<std::string>{"shown", "command 1", "closing", "shown", "closing"}));
  gxFreeDialogData(items, 2);
}

// A dialog without logic: OK and Cancel end it, any other command or
// message leaves it open; run modeless on it, a pressed button keeps the
// dialog and OK closes it.
TEST_F(BoxTest, TheDefaultProcedureEndsADialogOnlyOnOkOrCancel) {
  struct Case {
    uint32_t message;
    uint32_t control;
    LRESULT result;
  } cases[] = {
      {WM_COMMAND, 1, 1}, {WM_COMMAND, 2, 1}, {WM_COMMAND, 1 | (5u << 16), 1}, {WM_COMMAND, 3, 0},
      {WM_COMMAND, 0, 0}, {WM_COMMAND, 0x10001, 1}, {GXDLG_SHOWN, 1, 0}, {GXDLG_CLOSING, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.message << " control word " << c.control);
    EXPECT_EQ(gxDefDialogProc(HWND(), c.message, c.control, 0), c.result);
  }
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(2, sizeof(GXGENDIALOGSTR)));
  const HWND dialog = gxGenCreateDialog(nullptr, 2135, HWND(), gxDefDialogProc, items, 2, 0);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(gxTestDialogActions(dialog, "set 1 4; press 7"));
  EXPECT_TRUE(gxIsModelessDialog(dialog));
  EXPECT_EQ(items[1].value, 4);
  EXPECT_TRUE(gxTestDialogActions(dialog, "ok"));
  EXPECT_FALSE(gxIsModelessDialog(dialog));
  gxFreeDialogData(items, 2);
}

}  // namespace
