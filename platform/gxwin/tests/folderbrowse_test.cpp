// The folder browser: a scripted answer names the folder, and on the
// desktop the window its user operates: sub-folders listed, a click names
// one, a double click and Up move about, OK takes only a folder that exists.
#include "gxwin/folderbrowse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../driver.h"
#include "dialogprobe.h"
#include "gxwin/edit.h"
#include "gxwin/gxtest.h"
#include "gxwin/keys.h"
#include "gxwin/listbox.h"
#include "gxwin/windialog.h"
#include "kvos/utf.h"

namespace {

// Installed by the desktop test so that gxBrowseForFolder opens its window; the scripted test runs
// without it and takes its answer from gxScriptAdd.
struct Display : gxw::Driver {
  bool HasDisplay() const override { return true; }
};

enum : int32_t { kFolderBox = 1132, kFolders = 1133, kUp = 1134 };

// What the user does once the window's loop has nothing else to do: a
// message to one of its controls (0: the dialog).
struct Act {
  int32_t control;
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
};
// Filled by the test before each call and read by PostTheActs once the window is up, as the idle
// procedure takes no arguments.
std::vector<Act> g_acts;
std::string g_listed;  // the list as the window opened

std::string Listed(HWND dialog) {
  HWND list = dialogprobe::ChildWithId(dialog, kFolders);
  std::string out;
  const auto n = static_cast<int32_t>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int32_t i = 0; i < n; ++i) {
    char16_t text[128] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out += (out.empty() ? "" : ",") + kvos::ToUtf8(text);
  }
  return out;
}

void PostTheActs() {
  // Removed before anything is posted, so the acts go out once even though the loop falls idle
  // again after handling them.
  gxClearIdleProc(PostTheActs);
  // The dialog's handle is not known here, so it is reached as the parent of the focused control.
  // Without one nothing is posted and g_listed keeps the value the test gave it.
  HWND focus = GetFocus();
  HWND dialog = focus ? GetParent(focus) : HWND();
  if (!dialog || !gxIsDialogWindow(dialog)) return;
  // Read before the acts are posted, since a double click or Up changes what is listed.
  g_listed = Listed(dialog);
  for (const Act& a : g_acts)
    PostMessage(a.control ? dialogprobe::ChildWithId(dialog, a.control) : dialog, a.message, a.wParam, a.lParam);
}

// A point in the vertical middle of a row, counted from 0: with "alpha,Beta" listed, Row(1) falls
// one and a half row heights below the offset of 2, on Beta.
LPARAM Row(int32_t row) { return MAKELPARAM(20, 2 + row * GX_LIST_ROW_HEIGHT + GX_LIST_ROW_HEIGHT / 2); }

class FolderBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char pattern[] = "/tmp/kvfolderXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    root_ = pattern;
    // "Beta/inner" creates Beta too. The expected lists hold neither .hidden nor the nested inner,
    // and put alpha before Beta, which plain byte order would not.
    for (const char* sub : {"Beta/inner", "alpha", ".hidden"}) std::filesystem::create_directories(root_ + "/" + sub);
  }
  void TearDown() override {
    gxw::UseDriverForTests(nullptr);
    gxClearIdleProc(PostTheActs);
    std::filesystem::remove_all(root_);
    gxScriptClear();
  }
  std::string root_;
};

TEST_F(FolderBrowser, AScriptedAnswerNamesAFolderThatExists) {
  char16_t folder[261] = u"unchanged";
  const std::u16string start = kvos::ToUtf16(root_);
  ASSERT_TRUE(gxScriptAdd(("dialog 60150: text 0 " + root_ + "/alpha; ok").c_str()));
  EXPECT_EQ(gxBrowseForFolder(HWND(), u"Pick", start.c_str(), folder, 261), 1);
  EXPECT_EQ(kvos::ToUtf8(folder), root_ + "/alpha");
  ASSERT_TRUE(gxScriptAdd(("dialog 60150: text 0 " + root_ + "/missing; ok").c_str()));
  EXPECT_EQ(gxBrowseForFolder(HWND(), u"Pick", start.c_str(), folder, 261), 0);
  // Still the first answer's folder: the refused one left the buffer alone.
  EXPECT_EQ(kvos::ToUtf8(folder), root_ + "/alpha");
}

TEST_F(FolderBrowser, OnTheDesktopItIsAWindowItsUserOperates) {
  Display display;
  gxw::UseDriverForTests(&display);
  const struct {
    const char* what;
    const char* start;  // under the fixture's folder
    std::vector<Act> acts;
    int32_t result;
    std::string folder;  // afterwards, under the fixture's ("-": unchanged)
    std::string listed;
  } cases[] = {
      {"a click names a folder, Enter takes it", "",
       {{kFolders, WM_LBUTTONDOWN, 1, Row(1)}, {kFolders, WM_LBUTTONUP, 0, Row(1)},
        {kFolders, WM_KEYDOWN, GX_VK_RETURN, 0}},
       1, "/Beta", "alpha,Beta"},
      {"a double click opens one", "",
       {{kFolders, WM_LBUTTONDBLCLK, 1, Row(1)}, {kFolders, WM_LBUTTONUP, 0, Row(1)}, {0, WM_COMMAND, IDOK, 0}}, 1,
       "/Beta", "alpha,Beta"},
      {"Up from inside", "Beta/inner", {{kUp, BM_CLICK, 0, 0}, {kUp, BM_CLICK, 0, 0}, {0, WM_COMMAND, IDOK, 0}}, 1,
       "", ""},
      {"a folder that does not exist keeps it open", "",
       {{kFolderBox, GX_EM_SETSEL, 0, -1}, {kFolderBox, WM_CHAR, u'x', 0}, {kFolderBox, WM_KEYDOWN, GX_VK_RETURN, 0}},
       0, "-", "alpha,Beta"},
      {"Escape", "", {{kFolders, WM_KEYDOWN, GX_VK_ESCAPE, 0}}, 0, "-", "alpha,Beta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_acts = c.acts;
    // Stays if the idle procedure never finds the dialog, so the list comparison below fails.
    g_listed = "(not shown)";
    gxSetIdleProc(PostTheActs, 0);
    char16_t folder[261] = u"unchanged";
    // The slash is added only before a sub-folder. Two Ups from "Beta/inner" pass Beta and end at
    // root_ itself, hence that case's empty expected suffix.
    const std::u16string start = kvos::ToUtf16(root_ + (c.start[0] ? "/" : "") + c.start);
    EXPECT_EQ(gxBrowseForFolder(HWND(), u"Pick a folder", start.c_str(), folder, 261), c.result);
    EXPECT_EQ(kvos::ToUtf8(folder), c.folder == "-" ? std::string("unchanged") : root_ + c.folder);
    // Only windows opened at root_ have their list compared; the case starting in "Beta/inner"
    // leaves its expected list empty.
    if (c.start[0] == 0) {
      EXPECT_EQ(g_listed, c.listed);
    }
  }
}

}  // namespace
