// New document windows in the MDI client: opening the sample project,
// untitled copies and new designs from a request, the limit on design
// windows, the show state, failures that take the window away again, and
// closing. The leak checker of the sanitizer build sees any document, view
// or window record a closed window leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "frame/appcfg.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/stocks.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docstore.h"
#include "windows/docwindow.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string SamplePath() {
  return kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
}

std::u16string Title(HWND w) {
  char16_t text[64] = {};
  GetWindowText(w, text, 64);
  return text;
}

std::u16string Untitled(int32_t n) { return u"Untitled " + kvos::ToUtf16(std::to_string(n)) + u" (Design)"; }

class DocWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    dir_ = kvtest::NewTempDir("docwindow");
  }
  void TearDown() override {
    // The boards free their documents as they go.
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxSetSystemFlags(0);
    EXPECT_EQ(winNextDocWin(nullptr), nullptr);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  static DOCUMENTSTR* Doc(HWND w) {
    VIEWSTR* v = winWindowView(w);
    return v ? v->document : nullptr;
  }
  // A stock file of the sample project's second layout (a jewel-case set).
  std::u16string StockFile() {
    VIEWSTR* v = winLoadDocument(SamplePath().c_str());
    EXPECT_NE(v, nullptr);
    if (!v) return u"";
    CUSTOMSTOCKSTR stock;
    EXPECT_EQ(docLayoutStock(v->document->layoutSet, 1, &stock), 1);
    gxCopyString(stock.name, u"Jewel case set", 384);
    std::u16string path = kvos::ToUtf16(dir_ + "/jewel.stk");
    EXPECT_EQ(docSaveStockFile(path.c_str(), &stock), 1);
    stkFreeCustomStock(&stock);
    winFreeLoadedDocument(v);
    return path;
  }
  HWND client_;
  std::string dir_;
};

TEST_F(DocWindow, OpensTheSampleProjectInABoardWindow) {
  const std::u16string sample = SamplePath();
  const int32_t before = winUntitledCounter();
  HWND w = winNewDocWindow(nullptr, sample.c_str(), nullptr, 0);
  ASSERT_TRUE(w);
  char16_t cls[32] = {};
  GetClassName(w, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"BCPXBOARD");
  EXPECT_EQ(GetParent(w), client_);
  EXPECT_EQ(Title(w), u"summer.kvd (Design)");
  DOCWINSTR* record = winGetDocWin(w);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->boardWindow, w);
  DOCUMENTSTR* d = Doc(w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(record->document, d);
  EXPECT_EQ(std::u16string(d->path), sample);
  EXPECT_EQ(d->modified, 0);
  EXPECT_EQ(d->state & DOCS_BUSY, 0);
  ASSERT_NE(d->layoutSet, nullptr);
  EXPECT_EQ(d->layoutSet->layoutCount, 2);
  EXPECT_EQ(record->layoutSet, d->layoutSet);
  EXPECT_EQ(d->layoutSet->origin.kind, 4);
  EXPECT_EQ(std::u16string(d->layoutSet->origin.path), sample);
  // A file opened by name takes no untitled number.
  EXPECT_EQ(winUntitledCounter(), before);
  // The first window opens maximised; the document area is shown again and
  // the wait cursor is off.
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_TRUE(IsWindowVisible(client_));
  EXPECT_EQ(gxTestWaitCursor(), 0);
  EXPECT_EQ(HWND(static_cast<uint32_t>(SendMessage(client_, WM_MDIGETACTIVE, 0, 0))), w);
  // The window is found again by its file, and the name the user sees.
  EXPECT_EQ(winFindOpenDocument(sample.c_str(), 2), w);
  EXPECT_EQ(winActivateOpenDocument(sample.c_str()), w);
  EXPECT_FALSE(winFindOpenDocument(u"/no/such/summer.kvd", 2));
  char16_t name[64];
  winGetDocName(d, name, 64, 1);
  EXPECT_EQ(std::u16string(name), u"summer.kvd");
  // The frame retitles the window with its own kind text, and makes the
  // document untitled: the file is no longer the window's.
  VIEWSTR* v = winWindowView(w);
  winSetDocTitle(v, u"Template");
  EXPECT_EQ(Title(w), u"summer.kvd (Template)");
  const int32_t n = winUntitledCounter() + 1;
  winMakeUntitled(v);
  EXPECT_EQ(d->untitledNumber, n);
  EXPECT_EQ(Title(w), Untitled(n));
  EXPECT_FALSE(winFindOpenDocument(sample.c_str(), 2));
}

// Saved under another name, the window is titled by the file it now
// shows; a copy saved for another program (no commit) leaves the title.
TEST_F(DocWindow, SavingUnderAnotherNameRetitlesTheWindow) {
  HWND w = winNewDocWindow(nullptr, SamplePath().c_str(), nullptr, 0);
  ASSERT_TRUE(w);
  VIEWSTR* v = winWindowView(w);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(Title(w), u"summer.kvd (Design)");
  std::u16string copy = kvos::ToUtf16(dir_ + "/copy.kvd");
  EXPECT_EQ(winSaveDocument(v, w, copy.data(), 0, 0), 1);
  EXPECT_EQ(Title(w), u"summer.kvd (Design)");
  std::u16string renamed = kvos::ToUtf16(dir_ + "/winter.kvd");
  EXPECT_EQ(winSaveDocument(v, w, renamed.data(), 0, 1), 1);
  EXPECT_EQ(std::u16string(Doc(w)->path), renamed);
  EXPECT_EQ(Title(w), u"winter.kvd (Design)");
}

// Opened as a copy (the option or the request's force-template), the
// document is untitled with the next number and keeps where it came from.
TEST_F(DocWindow, CopiesAreUntitledWithTheNextNumber) {
  const std::u16string sample = SamplePath();
  NEWDOCREQSTR force{};
  force.forceTemplate = 1;
  struct Case {
    int32_t options;
    const NEWDOCREQSTR* request;
    const char16_t* templatePath;  // kept by the layout set
  } cases[] = {
      {WIN_NEW_UNTITLED_COPY, nullptr, sample.c_str()},
      {0, &force, nullptr},
  };
  for (const Case& c : cases) {
    const int32_t n = winUntitledCounter() + 1;
    HWND w = winNewDocWindow(nullptr, sample.c_str(), c.request, c.options);
    ASSERT_TRUE(w);
    DOCUMENTSTR* d = Doc(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->path[0], 0);
    EXPECT_EQ(d->untitledNumber, n);
    EXPECT_EQ(winUntitledCounter(), n);
    EXPECT_EQ(Title(w), Untitled(n));
    ASSERT_NE(d->layoutSet, nullptr);
    EXPECT_EQ(d->layoutSet->origin.kind, 2);
    EXPECT_EQ(std::u16string(d->layoutSet->origin.path), sample);
    EXPECT_EQ(std::u16string(d->layoutSet->templatePath ? d->layoutSet->templatePath : u""),
              std::u16string(c.templatePath ? c.templatePath : u""));
    char16_t name[64];
    winGetDocName(d, name, 64, 1);
    EXPECT_EQ(std::u16string(name), u"[Untitled " + kvos::ToUtf16(std::to_string(n)) + u"]");
    // A copy is not the file: opening the file again makes a new window.
    EXPECT_FALSE(winFindOpenDocument(sample.c_str(), 2));
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
  }
}

// A new design from the request: one layout per requested stock, at least
// one; the origin record keeps the request's choices.
TEST_F(DocWindow, NewDesignsFromTheRequest) {
  const std::u16string stock = StockFile();
  ASSERT_FALSE(stock.empty());
  const std::u16string ref = u"$" + stock;
  struct Case {
    int32_t count;
    int32_t openStockFile;
    int32_t layouts;
    uint8_t originKind;
  } cases[] = {
      {0, 0, 1, 1},  // a count of 0 still sets up one layout
      {2, 0, 2, 1},
      {1, 1, 1, 2},  // the stock file itself opened as a document, untitled
  };
  for (const Case& c : cases) {
    NEWDOCREQSTR request{};
    request.layoutCount = c.count;
    request.openStockFile = c.openStockFile;
    for (int32_t i = 0; i < 2; ++i) gxCopyString(request.layouts[i].stockReference, ref.c_str(), NEWDOC_REF_CHARS);
    request.layouts[0].paperChoice = 3;
    request.playlistStepKind = 2;
    gxCopyString(request.categoryPath, u"Jewel cases", NEWDOC_CATEGORY_CHARS);
    const int32_t n = winUntitledCounter() + 1;
    HWND w = winNewDocWindow(nullptr, nullptr, &request, WIN_NEW_QUICK_START);
    ASSERT_TRUE(w) << c.count << " " << c.openStockFile;
    DOCUMENTSTR* d = Doc(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->untitledNumber, n);
    EXPECT_EQ(Title(w), Untitled(n));
    EXPECT_EQ(d->path[0], 0);
    LAYOUTSETSTR* set = d->layoutSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->layoutCount, c.layouts);
    EXPECT_EQ(set->flags & 0x2, 0x2);  // quick start
    EXPECT_EQ(set->origin.kind, 1);
    EXPECT_EQ(std::u16string(set->origin.path), ref);
    EXPECT_EQ(std::u16string(set->origin.category), u"Jewel cases");
    EXPECT_EQ(set->origin.paperChoice, 3);
    EXPECT_EQ(set->origin.playlistStep, 2);
    EXPECT_EQ(d->flags & DOCF_SETTING_UP, 0);
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
  }
}

// When the file cannot be read the window goes again, the area is shown and
// the number the copy took is not given out again.
TEST_F(DocWindow, AFailedLoadTakesTheWindowAwayAndUsesUpItsNumber) {
  const std::string bad = dir_ + "/broken.kvd";
  ASSERT_TRUE(kvtest::WriteFile(bad, std::string("\x42\x43\x00\xFF\x0C\x00\x12\x00", 8) + std::string(40, '\x7F')));
  gxScriptAdd("box * -> 1");
  const int32_t n = winUntitledCounter() + 1;
  const std::u16string path = kvos::ToUtf16(bad);
  EXPECT_FALSE(winNewDocWindow(nullptr, path.c_str(), nullptr, WIN_NEW_UNTITLED_COPY));
  EXPECT_EQ(winCountBoardWindows(), 0);
  EXPECT_EQ(winUntitledCounter(), n);
  EXPECT_TRUE(IsWindowVisible(client_));
  EXPECT_EQ(gxTestWaitCursor(), 0);
  // A request naming no stock that can be found sets nothing up either.
  NEWDOCREQSTR request{};
  gxCopyString(request.layouts[0].stockReference, u"$/no/such/stock.stk", NEWDOC_REF_CHARS);
  EXPECT_FALSE(winNewDocWindow(nullptr, nullptr, &request, 0));
  EXPECT_EQ(winCountBoardWindows(), 0);
  EXPECT_EQ(winNextDocWin(nullptr), nullptr);
  gxScriptClear();
}

// The window opens maximised when the active one is (or there is none),
// else normally; minimised when asked.
TEST_F(DocWindow, ShowStateFollowsTheActiveWindow) {
  const std::u16string sample = SamplePath();
  HWND first = winNewDocWindow(nullptr, sample.c_str(), nullptr, WIN_NEW_UNTITLED_COPY);
  ASSERT_TRUE(first);
  EXPECT_TRUE(IsZoomed(first));
  HWND second = winNewDocWindow(nullptr, sample.c_str(), nullptr, WIN_NEW_UNTITLED_COPY);
  ASSERT_TRUE(second);
  EXPECT_TRUE(IsZoomed(second));
  ShowWindow(second, SW_SHOWNORMAL);
  RECT r{10, 20, 410, 320};
  HWND third = winNewDocWindow(&r, sample.c_str(), nullptr, WIN_NEW_UNTITLED_COPY);
  ASSERT_TRUE(third);
  EXPECT_FALSE(IsZoomed(third));
  RECT got{};
  GetWindowRect(third, &got);
  EXPECT_EQ(got.left, 10);
  EXPECT_EQ(got.bottom, 320);
  HWND fourth = winNewDocWindow(nullptr, sample.c_str(), nullptr, WIN_NEW_UNTITLED_COPY, 1);
  ASSERT_TRUE(fourth);
  EXPECT_TRUE(IsIconic(fourth));
  EXPECT_FALSE(IsZoomed(fourth));
}

// 14 design windows at most (140 with the system flag); other MDI children
// do not count.
TEST_F(DocWindow, TheLimitOnDesignWindows) {
  GXWNDCLASS page{0, nullptr, 0, nullptr, u"DocWindowTestPage"};
  gxRegisterClass(&page);
  for (int i = 0; i < 3; ++i) gxCreateWindow(u"DocWindowTestPage", u"", 0, nullptr, client_, 0, nullptr, nullptr);
  // Boards without a document stand for the open designs.
  for (int i = 0; i < WIN_BOARD_LIMIT; ++i)
    ASSERT_TRUE(gxCreateWindow(WIN_BOARD_CLASS, u"", 0, nullptr, client_, 0, nullptr, nullptr));
  const std::u16string sample = SamplePath();
  gxTraceCapture(true);
  gxScriptAdd("box 1812 -> 1");
  EXPECT_FALSE(winNewDocWindow(nullptr, sample.c_str(), nullptr, 0));
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(winCountBoardWindows(), WIN_BOARD_LIMIT);
  EXPECT_TRUE(IsWindowVisible(client_));
  gxSetSystemFlags(0x0001);
  HWND w = winNewDocWindow(nullptr, sample.c_str(), nullptr, 0);
  EXPECT_TRUE(w);
  EXPECT_EQ(winCountBoardWindows(), WIN_BOARD_LIMIT + 1);
  gxTraceCapture(false);
}

// A closing design view takes the active view's menus and accelerators off
// the frame, makes its document the start-up document of the next start
// and writes the start-up record, whose type stays: a file opens again by
// its path (and heads the recent files), an untitled copy is made again
// from its origin.
TEST_F(DocWindow, ClosingMakesTheDocumentTheStartupDocument) {
  const std::u16string sample = SamplePath();
  ASSERT_TRUE(gxCfgOpen(u"KVDOCWINTEST"));
  struct Case {
    const char* name;
    int32_t options;
    int32_t saveFileType;  // non-zero: saved as a template
    uint8_t fileType, user;
  } cases[] = {
      {"a file opens again", 0, 0, 4, 0},
      {"a template opens again as a template", 0, 2, 4, 1},
      {"a copy is made again from its origin", WIN_NEW_UNTITLED_COPY, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = winNewDocWindow(nullptr, sample.c_str(), nullptr, c.options);
    ASSERT_TRUE(w);
    VIEWSTR* v = winWindowView(w);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->document->layoutSet, nullptr);
    const LAYOUTORIGINSTR origin = v->document->layoutSet->origin;
    v->active = 1;
    v->document->saveFileType = c.saveFileType;
    static int marker;
    mnSetMenu(reinterpret_cast<GXMENUOBJ*>(&marker), reinterpret_cast<GXMENUOBJ*>(&marker), 0);
    mnSetAccel(reinterpret_cast<GXACCEL*>(&marker));
    appStartupFile = STARTUPFILESTR{};
    appStartupFile.type = 3;
    appStartupFile.stock = 99;
    EXPECT_EQ(SendMessage(w, WM_CLOSE, 0, 0), 1);
    EXPECT_FALSE(IsWindow(w));
    GXMENUOBJ* windowMenu = reinterpret_cast<GXMENUOBJ*>(&marker);
    EXPECT_EQ(mnGetMenu(&windowMenu), nullptr);
    EXPECT_EQ(windowMenu, nullptr);
    EXPECT_EQ(mnGetAccel(), nullptr);
    STARTUPFILESTR stored{};
    appLoadStartupSettings(&stored);
    EXPECT_EQ(stored.type, 3);
    EXPECT_EQ(stored.fileType, c.fileType);
    EXPECT_EQ(std::u16string(stored.file), sample);
    EXPECT_EQ(stored.user, c.user);
    EXPECT_EQ(stored.stock, c.fileType == 4 ? 0 : origin.paperChoice);
    if (c.fileType == 4) {
      ASSERT_GT(appRecentFiles.count, 0);
      EXPECT_EQ(std::u16string(appRecentFiles.files[0].name), sample);
      EXPECT_EQ(appRecentFiles.files[0].type, c.saveFileType);
    }
  }
  gxCfgClose(0);
}

// Closing asks the save question of a changed document; Cancel keeps the
// window, No closes it. The close query of the frame asks the same way.
TEST_F(DocWindow, ClosingAsksToSaveAChangedDocument) {
  HWND w = winNewDocWindow(nullptr, SamplePath().c_str(), nullptr, WIN_NEW_UNTITLED_COPY);
  ASSERT_TRUE(w);
  Doc(w)->modified = 1;
  EXPECT_EQ(SendMessage(w, 1377, 0, 0), 0);  // no silent close of a changed document
  gxScriptAdd("box * -> 2");
  EXPECT_EQ(SendMessage(w, WM_QUERYENDSESSION, 0, 0), 0);
  gxScriptAdd("box * -> 2");
  EXPECT_EQ(SendMessage(w, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(w));
  gxScriptAdd("box * -> 7");
  EXPECT_EQ(SendMessage(w, WM_CLOSE, 0, 0), 1);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(winNextDocWin(nullptr), nullptr);
}

}  // namespace
