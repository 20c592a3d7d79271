// Message boxes and dialogs answered from the script or by their defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
                          "dialog 5: ok; cancel", "popup 2001 -> 145 extra", "nonsense"})
    EXPECT_FALSE(gxScriptAdd(bad)) << bad;
  EXPECT_EQ(gxScriptPending(), 0u);
}

TEST_F(BoxTest, ScriptFileIsRead) {
  std::string dir = kvtest::NewTempDir();
  std::string path = dir + "/script.txt";
  kvtest::WriteFile(path, "# comment\n\nbox 12 -> 2\ndialog 2026: set 1 120; ok\n");
  EXPECT_TRUE(gxScriptLoadFile(path.c_str()));
  EXPECT_EQ(gxScriptPending(), 2u);
  EXPECT_FALSE(gxScriptLoadFile((dir + "/missing").c_str()));
}

TEST_F(BoxTest, DialogsTakeScriptedValuesOrTheirDefaultButton) {
  int32_t n = -1;
  EXPECT_EQ(gxLoadDialogData(nullptr, 2026, &n), nullptr);  // no templates yet
  EXPECT_EQ(n, 0);
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(3, sizeof(GXGENDIALOGSTR)));
  items[1].value = 5;
  // Unscripted: OK, nothing changed.
  EXPECT_EQ(gxGenDialogBox(nullptr, 2026, HWND(), nullptr, items, 3, 0), 1);
  EXPECT_EQ(gxScriptUnscripted(), 1);
  EXPECT_EQ(items[1].value, 5);
  EXPECT_FALSE(items[1].flags & GXDLG_CHANGED);
  ASSERT_TRUE(gxScriptAdd("dialog 2026: set 1 120; pick 2 5; ok"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 2026, HWND(), nullptr, items, 3, 0), 1);
  EXPECT_EQ(items[1].value, 120);
  EXPECT_EQ(items[2].value, 5);
  EXPECT_TRUE(items[1].flags & GXDLG_CHANGED);
  EXPECT_FALSE(items[0].flags & GXDLG_CHANGED);
  ASSERT_TRUE(gxScriptAdd("dialog 2026: cancel"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 2026, HWND(), nullptr, items, 3, 0), 0);
  gxFreeDialogData(items, 3);
}

}  // namespace
