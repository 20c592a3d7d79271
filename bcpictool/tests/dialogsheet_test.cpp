// The Save Changes question drawn headless from its template, as a user
// would see it: every button with its label inside it, the check box with
// its box. With KV_DIALOG_SHEETS=DIR set the picture is also written as
// DIR/155.png in the desktop's UI face (docs/dialogs/ keeps one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/statictext.h"
#include "gxwin/windialog.h"

namespace {

LRESULT Quiet(HWND, uint32_t, WPARAM, LPARAM) { return 0; }

// Ink pixels (the window text colour) inside a rectangle of the image.
int32_t Ink(HDC dc, const RECT& r) {
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  int32_t n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == ink;
  return n;
}

HDC Sheet(HWND dialog) {
  RECT r{};
  GetClientRect(dialog, &r);
  HDC dc = gxGetDIBDC(r.right, r.bottom);
  gxTestPaintInto(dialog, dc);
  return dc;
}

TEST(DialogSheet, TheSaveChangesQuestionShowsEveryControl) {
  ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
  ASSERT_TRUE(gxPictureEditorInit(gxPicToolInstance()));
  ASSERT_TRUE(gxRegisterStaticTextClass());  // the designer registers it as it starts
  gxTestSetUIFace(GX_TEST_FACE);
  HWND dialog = gxCreateDialogParam(gxPicToolInstance(), 155, HWND(), Quiet, 0, WS_VISIBLE);
  ASSERT_TRUE(dialog);
  HDC dc = Sheet(dialog);
  int32_t count = 0;
  const HWND* children = gxGetChildren(dialog, &count);
  ASSERT_EQ(count, 4);
  for (int32_t i = 0; i < count; ++i) {
    RECT at{};
    GetWindowRect(children[i], &at);
    // A label drawn inside each control.
    EXPECT_GT(Ink(dc, at), 0) << gxGetWindowId(children[i]);
  }
  RECT all{};
  GetClientRect(dialog, &all);
  // None of the controls' ink spills into the margin the dialog keeps.
  EXPECT_EQ(Ink(dc, RECT{0, 0, all.right, gxDialogUnitsY(7)}), 0);
  EXPECT_EQ(Ink(dc, RECT{0, 0, gxDialogUnitsX(7), all.bottom}), 0);
  EXPECT_EQ(gxGetPixel(dc, 1, 1) & 0xFFFFFF, gxGetSysColor(GX_COLOR_BTNFACE));  // the dialog's own face
  // The default button (Yes) has its dark frame; No has none.
  RECT yes{}, no{};
  GetWindowRect(children[2], &yes);
  GetWindowRect(children[3], &no);
  const int32_t mid = (yes.top + yes.bottom) / 2;
  EXPECT_EQ(gxGetPixel(dc, yes.left, mid) & 0xFFFFFF, gxGetSysColor(GX_COLOR_WINDOWTEXT));
  EXPECT_NE(gxGetPixel(dc, no.left, mid) & 0xFFFFFF, gxGetSysColor(GX_COLOR_WINDOWTEXT));
  gxDeleteDC(dc);
  const std::u16string temp = bctest::TempPath("sheet_155.png");
  dc = Sheet(dialog);
  EXPECT_TRUE(gxSaveDCToPng(dc, std::string(temp.begin(), temp.end()).c_str()));
  gxDeleteDC(dc);
  if (const char* dir = std::getenv("KV_DIALOG_SHEETS")) {
    gxTestSetUIFace(nullptr);
    dc = Sheet(dialog);
    EXPECT_TRUE(gxSaveDCToPng(dc, (std::string(dir) + "/155.png").c_str()));
    gxDeleteDC(dc);
  }
  gxTestSetUIFace(nullptr);
  DestroyWindow(dialog);
  gxPictureEditorCleanup();
}

}  // namespace
