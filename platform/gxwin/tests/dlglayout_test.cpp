// Controls of a resizable dialog placed again against their start: moved
// controls keep their size and their distance to the right or bottom edge,
// aligned controls grow with the dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlglayout.h"
#include "gxwin/dlglist.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

namespace {

using PlaceFn = BOOL (*)(HWND, int32_t, const RECT*, const RECT*, const RECT*);

// A running dialog of one owner-drawn item, control 30; `during` acts on
// it through the null handle of the running modal dialog, from the
// procedure's answer to a press of control 99.
struct Run {
  // Zero-filled, so each field RunWith does not set goes to the dialog as 0.
  GXGENDIALOGSTR items[1]{};
  void (*during)(HWND, void*) = nullptr;
  void* user = nullptr;
};
// Proc has no parameter for the test's own data, so it finds the current run here. RunWith points
// it at its local Run before the dialog starts, and Proc reads it without a null check on the
// press of 99.
Run* g_run = nullptr;

LRESULT Proc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == 99 && g_run->during) g_run->during(dialog, g_run->user);
  return message == GXDLG_DRAWITEM ? 1 : 0;
}

// The dialog is modal: `during` runs inside gxGenDialogBox, before this function returns, so
// `user` may point at the caller's locals.
void RunWith(void (*during)(HWND, void*), void* user) {
  Run run;
  run.items[0].kind = GXDLG_OWNERDRAWN;
  run.items[0].control = 30;
  // For an owner-drawn item these two are its width and height, so control 30 measures 40 x 20
  // until a test places it.
  run.items[0].lower = 40;
  run.items[0].upper = 20;
  run.during = during;
  run.user = user;
  g_run = &run;
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 778: press 99; ok"));
  EXPECT_NE(gxGenDialogBox(nullptr, 778, HWND(), Proc, run.items, 1, 0), 0);
  // An empty script shows that both steps were taken; with the press left over, the checks in
  // `during` would not have run.
  EXPECT_EQ(gxScriptPending(), 0u);
  gxScriptClear();
  g_run = nullptr;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

TEST(DialogLayout, ControlsFollowTheDialogsSize) {
  // The dialog started 300 x 200 with the control at 10,150 - 90,180.
  const RECT start{0, 0, 300, 200}, item{10, 150, 90, 180};
  struct Case {
    const char* what;
    PlaceFn place;
    RECT client;
    RECT want;
  };
  // A 350 x 260 client area is 50 wider and 60 taller than the start. Moving right shifts both
  // sides (10 to 60, 90 to 140), while aligning right shifts only the right one (90 to 140). At
  // 100 x 50 the right edge would land at 90 - 200 = -110, so it stops at the left edge, 10; the
  // bottom likewise stops at 150.
  const Case cases[] = {
      {"moved right", gxDlgItemMoveRight, {0, 0, 350, 260}, {60, 150, 140, 180}},
      {"moved down", gxDlgItemMoveBottom, {0, 0, 350, 260}, {10, 210, 90, 240}},
      {"moved right and down", gxDlgItemMoveRightBottom, {0, 0, 350, 260}, {60, 210, 140, 240}},
      {"right edge follows", gxDlgItemAlignRight, {0, 0, 350, 260}, {10, 150, 140, 180}},
      {"bottom edge follows", gxDlgItemAlignBottom, {0, 0, 350, 260}, {10, 150, 90, 240}},
      {"both edges follow", gxDlgItemAlignRightBottom, {0, 0, 350, 260}, {10, 150, 140, 240}},
      // Sizes count, not where the client area starts.
      {"a client area that does not start at 0,0", gxDlgItemMoveRightBottom, {5, 7, 355, 267}, {60, 210, 140, 240}},
      {"the start size again", gxDlgItemAlignRightBottom, {0, 0, 300, 200}, {10, 150, 90, 180}},
      {"smaller: moved controls move back", gxDlgItemMoveRightBottom, {0, 0, 280, 190}, {-10, 140, 70, 170}},
      {"smaller: an aligned control shrinks", gxDlgItemAlignRightBottom, {0, 0, 250, 180}, {10, 150, 40, 160}},
      {"far smaller: an aligned control is left empty", gxDlgItemAlignRightBottom, {0, 0, 100, 50},
       {10, 150, 10, 150}},
  };
  // A lambda that captures nothing is needed to convert to RunWith's plain function pointer, so
  // the table and the start rectangles travel through `user`.
  struct Ctx {
    const Case* cases;
    size_t count;
    const RECT* start;
    const RECT* item;
  } ctx{cases, sizeof cases / sizeof cases[0], &start, &item};
  RunWith(
      [](HWND dialog, void* user) {
        const Ctx& c = *static_cast<Ctx*>(user);
        for (size_t i = 0; i < c.count; ++i) {
          const Case& k = c.cases[i];
          SCOPED_TRACE(k.what);
          // Each placement is worked out from the start rectangles, not from where the last case
          // left the control, so the cases share one dialog and nothing adds up.
          ASSERT_EQ(k.place(dialog, 30, c.start, c.item, &k.client), 1);
          RECT got{};
          ASSERT_EQ(gxGetDlgItemRect(dialog, 30, &got), 1);
          EXPECT_TRUE(Same(got, k.want)) << Show(got) << " wanted " << Show(k.want);
        }
      },
      &ctx);
}

TEST(DialogLayout, WhatCannotBePlacedIsRefused) {
  RunWith(
      [](HWND dialog, void*) {
        // These three are valid together, so each case below is refused for the one argument it
        // changes.
        const RECT start{0, 0, 300, 200}, item{10, 150, 90, 180}, client{0, 0, 400, 300};
        RECT before{};
        ASSERT_EQ(gxGetDlgItemRect(dialog, 30, &before), 1);
        const RECT inverted{90, 150, 10, 180};
        // Its width, INT32_MAX - INT32_MIN = 4294967295, does not fit in 32 bits.
        const RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        struct Case {
          const char* what;
          int32_t control;
          const RECT *startClient, *startItem, *client;
        };
        const Case cases[] = {
            {"no such control", 55, &start, &item, &client},
            {"no start client area", 30, nullptr, &item, &client},
            {"no start rectangle", 30, &start, nullptr, &client},
            {"an inverted start rectangle", 30, &start, &inverted, &client},
            // A modal dialog of the headless library has no window whose
            // client area could be read.
            {"no client area given or to be had", 30, &start, &item, nullptr},
            {"a size change past the coordinates' range", 30, &start, &item, &huge},
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.what);
          for (PlaceFn place : {gxDlgItemMoveRight, gxDlgItemMoveBottom, gxDlgItemMoveRightBottom,
                                gxDlgItemAlignRight, gxDlgItemAlignBottom, gxDlgItemAlignRightBottom}) {
            EXPECT_EQ(place(dialog, c.control, c.startClient, c.startItem, c.client), 0);
          }
          // A result of 0 alone would not show that the control stayed put. Control 30 is read
          // even in the case that names 55, since no other control may move in its place.
          RECT after{};
          ASSERT_EQ(gxGetDlgItemRect(dialog, 30, &after), 1);
          EXPECT_TRUE(Same(after, before)) << Show(after);
        }
      },
      nullptr);
}
