// How a new document window starts: with nothing selected when the
// program was started so (once) or for a quick start, else in the text
// tool; with the keyboard unless it is a print view; and a document made
// from a stock asks for the remembered design choices while a project
// opened from its file does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/newdocreq.h"
#include "doc/services.h"
#include "kvtest.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxtest.h"
#include "stocks/stocks.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "newdocfixture.h"
#include "windows/designdefaults.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/filepreview.h"
#include "windows/toolmode.h"

namespace {

class NewDocStart : public NewDocWindowTest {
 protected:
  NewDocStart() : NewDocWindowTest(u"KVNEWDOCSTARTTEST", u"#2001,0") {}
  void TearDown() override {
    for (HWND w : made_)
      if (IsWindow(w)) SendMessage(w, WM_CLOSE, 0, 0);
    winSetNoSelectionOnce(0);
    winSetDesignDefaultsSource(nullptr);
    NewDocWindowTest::TearDown();
  }
  VIEWSTR* Make(int32_t options, const char16_t* path = nullptr) {
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
    const HWND w = winNewDocWindow(nullptr, path, path ? nullptr : &request, options);
    if (!w) return nullptr;
    made_.push_back(w);
    DOCWINSTR* r = winGetDocWin(w);
    return r ? r->view : nullptr;
  }
  std::vector<HWND> made_;
};

// The keyboard goes to a new window (a print view is not given it; the
// window's activation may still); the
// one-time start without a selection is taken by the first window, which
// then shows nothing selected.
TEST_F(NewDocStart, TheKeyboardAndTheSelectionANewWindowStartsWith) {
  struct Case {
    const char* name;
    int32_t noSelectionOnce, options;
    bool focused;
  } cases[] = {
      {"plain", 0, 0, true},
      {"started without a selection", 1, 0, true},
      {"quick start", 0, WIN_NEW_QUICK_START, true},
      {"a print view", 0, WIN_NEW_PRINT_VIEW, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winSetNoSelectionOnce(c.noSelectionOnce);
    VIEWSTR* v = Make(c.options);
    ASSERT_NE(v, nullptr);
    bool inside = false;
    for (HWND w = GetFocus(); w && !inside; w = GetParent(w)) inside = w == made_.back();
    if (c.focused) { EXPECT_TRUE(inside); }
    if (c.noSelectionOnce || c.options) {
      EXPECT_EQ(v->toolMode, WIN_TOOL_POINTER);
      EXPECT_EQ(v->selectedCount, 0);
    }
    EXPECT_EQ(winTakeNoSelectionOnce(), 0) << "the switch is taken by the first window";
  }
}

int32_t g_asked = 0;
int32_t CountingSource(WINDESIGNDEFAULTS* out) {
  ++g_asked;
  *out = WINDESIGNDEFAULTS{nullptr, nullptr, u"Tall", u"Serif"};
  return 1;
}

TEST_F(NewDocStart, OnlyADesignMadeFromAStockAsksForTheRememberedChoices) {
  winSetDesignDefaultsSource(CountingSource);
  g_asked = 0;
  ASSERT_NE(Make(0), nullptr);
  EXPECT_EQ(g_asked, 1) << "made from a catalogue stock";
  // A project saved and opened from its file keeps its own choices.
  const std::string path = ::testing::TempDir() + "newdocstart.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view_, HWND(), name.data(), 0, 1), 1);
  g_asked = 0;
  ASSERT_NE(Make(0, kvos::ToUtf16(path).c_str()), nullptr);
  EXPECT_EQ(g_asked, 0) << "opened from a project";
}

// The file preview of the Open dialog shows a file holding only a stock as
// a new design on it would start: with the remembered choices; a project
// keeps its own.
TEST_F(NewDocStart, ThePreviewOfAStockFileAsksForTheRememberedChoices) {
  const std::string dir = ::testing::TempDir();
  const std::string stockFile = dir + "newdocstart-stock.kvt", project = dir + "newdocstart-preview.kvd";
  CUSTOMSTOCKSTR stock;
  ASSERT_EQ(docLayoutStock(record_->layoutSet, 0, &stock), 1);
  ASSERT_EQ(docSaveStockFile(kvos::ToUtf16(stockFile).c_str(), &stock), 1);
  stkFreeCustomStock(&stock);
  std::u16string name = kvos::ToUtf16(project);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view_, HWND(), name.data(), 0, 1), 1);
  ASSERT_EQ(winRegisterPreviewClass(nullptr), 1);
  const RECT area{0, 0, 160, 120};
  HWND preview = gxCreateWindow(WIN_PREVIEW_CLASS, u"", WS_VISIBLE, &area, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(preview);
  winSetDesignDefaultsSource(CountingSource);
  const struct {
    std::string path;
    int32_t asked;
  } cases[] = {{stockFile, 1}, {project, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    g_asked = 0;
    EXPECT_EQ(winPreviewLoad(preview, kvos::ToUtf16(c.path).c_str()), 1);
    EXPECT_EQ(g_asked, c.asked);
  }
  DestroyWindow(preview);
}

// A stock file of the user's own (what the stock wizard writes), damaged,
// is refused where it is read: the template catalogue does not offer it
// and a window made on it is not made, where the damaged copies used to
// open as a board without labels or with labels of no size. The editor's
// limits are the measure: the sheet, each part's size on the page, and
// no label smaller than its smallest side.
TEST_F(NewDocStart, ADamagedStockFileOfTheUsersOwnIsRefusedWhereItIsRead) {
  const std::string dir = kvtest::NewTempDir("damagedstock");
  CUSTOMSTOCKSTR good;
  ASSERT_EQ(docLayoutStock(record_->layoutSet, 0, &good), 1);
  struct Case {
    const char* what;
    void (*damage)(CUSTOMSTOCKSTR*);
    bool directory;  // the directory's stock entry is damaged instead
  } const cases[] = {
      {"as written", [](CUSTOMSTOCKSTR*) {}, false},
      {"the directory's section type (bytes 24-25) changed", [](CUSTOMSTOCKSTR*) {}, true},
      {"a label of negative width", [](CUSTOMSTOCKSTR* s) { s->items[0].geometry.width = -2400; }, false},
      {"a label of negative height", [](CUSTOMSTOCKSTR* s) { s->items[0].geometry.height = -10; }, false},
      {"a label thinner than the smallest side", [](CUSTOMSTOCKSTR* s) { s->items[0].geometry.width = 119; }, false},
      {"a page of no height", [](CUSTOMSTOCKSTR* s) { s->layout.pageHeight = 0; }, false},
      {"a label wider than the page", [](CUSTOMSTOCKSTR* s) { s->items[0].geometry.width = 30000; }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir + "/stock" + std::to_string(n++) + ".kvt";
    CUSTOMSTOCKSTR stock = good;
    stock.attributes = nullptr;
    stock.attributeCount = 0;
    c.damage(&stock);
    ASSERT_EQ(docSaveStockFile(kvos::ToUtf16(file).c_str(), &stock), 1);
    if (c.directory) {
      std::string bytes = kvtest::ReadFile(file);
      ASSERT_GT(bytes.size(), 26u);
      bytes[24] = static_cast<char>(bytes[24] ^ 0x40);
      ASSERT_TRUE(kvtest::WriteFile(file, bytes));
    }
    const bool intact = std::string(c.what) == "as written";
    GXCHAR category[261] = {0};
    uint32_t offset = 0;
    int32_t designs = 0;
    EXPECT_EQ(winPeekTemplateFile(kvos::ToUtf16(file).c_str(), category, 261, &offset, &designs), intact ? 1 : 0);
    gxScriptClear();
    if (!intact) gxScriptAdd("box * -> 1");
    const HWND w = winNewDocWindow(nullptr, kvos::ToUtf16(file).c_str(), nullptr, 0);
    if (w) made_.push_back(w);
    EXPECT_EQ(w ? 1 : 0, intact ? 1 : 0);
    if (w) {
      DOCWINSTR* r = winGetDocWin(w);
      ASSERT_TRUE(r && r->document);
      EXPECT_NE(r->document->layoutSet, nullptr);
    }
    gxScriptClear();
  }
  stkFreeCustomStock(&good);
}

}  // namespace
