// The shipped two-up A4 disc sheet (two DiscLabel blocks) changed to
// another stock: one whose parts are jewel-case inserts does not fit and
// changes nothing; one that cannot be found neither; the Letter disc sheet
// fits, and each block takes the part of its type.
#include <gtest/gtest.h>

#include <string>

#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/stockchange.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

class StockChange : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVSTOCKCHANGETEST"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    flags_ = winViewFlags();
    display_ = stkBoardDisplayFlags;
    winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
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
    if (IsWindow(board_)) SendMessage(board_, WM_CLOSE, 0, 0);
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    stkBoardDisplayFlags = display_;
    winSetViewFlags(flags_);
    winShellCleanup();
    gxCfgClose(0);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  HWND client_, board_;
  DOCWINSTR* record_ = nullptr;
  VIEWSTR* view_ = nullptr;
  uint16_t flags_ = 0;
  uint32_t display_ = 0;
};

TEST_F(StockChange, RefusesAStockThatDoesNotFitAndMovesToOneThatDoes) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  const std::u16string layoutRef = set->layouts[0].stockRef;
  struct Refused {
    const char16_t* reference;
  } refused[] = {{u"#2002,0"}, {u"#99999999,0"}, {u"$/no/such/stock.kvs"}};
  for (const Refused& r : refused) {
    const std::string what = kvos::ToUtf8(r.reference);
    gxTraceCapture(true);
    gxScriptAdd("box * -> 1");
    int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1};
    EXPECT_EQ(winChangeStock(view_, set, mapping, r.reference), 1) << what;
    bool told = false;
    for (const std::string& line : gxTraceLines())
      told = told || line.find("created with a template (" + what + ")") != std::string::npos;
    gxTraceCapture(false);
    EXPECT_TRUE(told) << what;
    // Nothing changed.
    EXPECT_EQ(d->modified, 0) << what;
    EXPECT_EQ(std::u16string(set->layouts[0].stockRef), layoutRef) << what;
    EXPECT_EQ(stkBlockCount(set, 0), 2) << what;
    for (int32_t b = 0; b < 2; ++b) EXPECT_EQ(mfBlock(set, 0, b)->stockRef[0], 0) << what << " block " << b;
  }
  // The Letter sheet: both blocks find their part; the mapping says which.
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1};
  EXPECT_EQ(winChangeStock(view_, set, mapping, u"#2101,0"), 0);
  EXPECT_EQ(mapping[0], 1);
  EXPECT_EQ(mapping[1], 1);  // the first part of the type serves both
  EXPECT_EQ(d->modified, 1);
  for (int32_t b = 0; b < 2; ++b) EXPECT_EQ(std::u16string(mfBlock(set, 0, b)->stockRef), u"#2101,0") << b;
  d->modified = 0;  // closed without the save question
}

}  // namespace
