// A test fixture holding one new document's board window, made on a
// stock through the new-document request, inside a headless MDI client.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "stocks/board.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

// Builds one document window for each test through the same request path for a new document, then
// puts back the global state it touched. SetUp registers classes, opens the settings, starts the
// design shell and makes the MDI client before the board, whose record and view the tests then
// use. TearDown undoes this from the board outwards, so a derived fixture closes its own windows
// first and calls it last.
extern const GXRESTABLE gxres_kvl;

class NewDocWindowTest : public ::testing::Test {
 protected:
  // The settings file the test opens and the stock the document is made on.
  NewDocWindowTest(const char16_t* settings, std::u16string stock) : settings_(settings), stock_(std::move(stock)) {}

  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    // Classes stay registered after TearDown, so later tests in the same process must skip this.
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(settings_));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    // Saved before the rulers are forced on, so that TearDown restores the earlier flags.
    flags_ = winViewFlags();
    display_ = stkBoardDisplayFlags;
    winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
    ASSERT_FALSE(stock_.empty());
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, stock_.c_str(), NEWDOC_REF_CHARS);
    board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board_);
    MoveWindow(board_, 0, 0, 800, 600, 1);
    SendMessage(board_, WM_SIZE, 0, MAKELPARAM(800, 600));
    record_ = winGetDocWin(board_);
    ASSERT_NE(record_, nullptr);
    view_ = record_->view;
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    // A test may already have closed the board itself.
    if (IsWindow(board_)) SendMessage(board_, WM_CLOSE, 0, 0);
    DestroyWindow(client_);
    // The global would otherwise still name the destroyed client.
    mnhWndMDIClient = HWND();
    gxPump();
    stkBoardDisplayFlags = display_;
    winSetViewFlags(flags_);
    winShellCleanup();
    gxCfgClose(0);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }

  // Only the pointer is kept, so the string must outlive the fixture; literals do.
  const char16_t* settings_;
  std::u16string stock_;
  HWND client_, board_;
  // Both are borrowed from the board window and never freed here.
  DOCWINSTR* record_ = nullptr;
  VIEWSTR* view_ = nullptr;
  uint16_t flags_ = 0;
  uint32_t display_ = 0;
};
