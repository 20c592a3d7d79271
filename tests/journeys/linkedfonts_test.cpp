// Journey: a two-up disc project with linked blocks whose adaptive design
// comes from the design catalogue (the program's template folder). The user
// gives block 0's design the layout "Wide" and the font "Serif" (not the
// design's default font, "Sans"); the project then gets a jewel-case insert
// and moves to the Letter disc sheet, whose second part gets a fresh block.
// The fresh block's design is found in the catalogue by its type, and it
// takes block 0's layout and font by their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "designs/propchange.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "store/tests/designfixture.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/stockchange.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace fs = std::filesystem;

namespace {

std::string U8(const char16_t* s) { return s ? kvos::ToUtf8(std::u16string(s)) : std::string(); }

class LinkedFontsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("linkedfonts");
    // The catalogue: the stock files and the sample design filed under the
    // disc label's type.
    const std::string templates = dir_ + "/templates/";
    fs::create_directories(templates);
    fs::create_directories(dir_ + "/index");
    for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
      if (f.path().extension() == ".dbx" || f.path().extension() == ".DBX")
        fs::copy_file(f.path(), templates + f.path().filename().string());
    using namespace designfixture;
    Section playlist{21, 15, {}};
    for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
    const Bytes design = Container({Version(8, 95), playlist, Catalogue(u"DiscLabel\\Sample", true, 7, 90),
                                    Section{23, 77, {}}, Fields()});
    ASSERT_TRUE(kvtest::WriteFile(templates + "sample.dst", std::string(design.begin(), design.end())));
    catSetFolders(kvos::ToUtf16(templates).c_str(), u"", u"", kvos::ToUtf16(dir_ + "/index/").c_str());
    catDefineAll();
    ASSERT_TRUE(catLoad(4, 0));

    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVLINKEDFONTSJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
  }
  void TearDown() override {
    for (VIEWSTR* v : opened_) winFreeLoadedDocument(v);
    if (IsWindow(board_)) SendMessage(board_, WM_CLOSE, 0, 0);
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    catFree(4);
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
  }

  // Block b's first design as the user sees it: "<layout>/<font>".
  static std::string Choice(LAYOUTSETSTR* set, int32_t b) {
    const MFDESIGNSTR* design = mfBlockDesign(set, 0, b);
    const BLOCKSTR* block = mfBlock(set, 0, b);
    if (!design || !block || !block->rows) return "no design";
    const MFLAYOUTSTR* layout = mfDesignLayoutAt(design, &block->rows[0].chosen);
    const MFFONTSTR* font = mfDesignFontAt(design, &block->rows[0].chosen);
    return (layout ? U8(layout->name) : std::string("-")) + "/" + (font ? U8(mfFontEntryName(font)) : "-");
  }
  // The index of the named entry of block 0's design (layouts, or fonts
  // of its first layout); -1 when it has none.
  static int32_t LayoutIndex(const MFDESIGNSTR* d, const char16_t* name) {
    for (int32_t j = 0; d && j < d->layoutCount; ++j)
      if (std::u16string(d->layouts[j].name) == name) return j;
    return -1;
  }
  static int32_t FontIndex(const MFDESIGNSTR* d, int32_t layout, const char16_t* name) {
    if (!d || layout < 0) return -1;
    const MFLAYOUTSTR& l = d->layouts[layout];
    for (int32_t f = 0; l.fonts && f < l.fontCount; ++f)
      if (U8(mfFontEntryName(&l.fonts[f])) == U8(name)) return f;
    return -1;
  }

  HWND client_ = HWND(), board_ = HWND();
  std::string dir_;
  std::vector<VIEWSTR*> opened_;
};

TEST_F(LinkedFontsJourney, AFreshLinkedBlockTakesTheLayoutAndFontByName) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  VIEWSTR* view = winGetDocWin(board_)->view;
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  set->linked = 1;
  const MFDESIGNSTR* design = mfBlockDesign(set, 0, 0);
  ASSERT_NE(design, nullptr) << "block 0's design comes from the catalogue";
  EXPECT_EQ(Choice(set, 0), "Wide/") << "the design's defaults: the unnamed default font";

  // The user's choice on block 0.
  const int32_t wide = LayoutIndex(design, u"Wide"), serif = FontIndex(design, wide, u"Serif");
  ASSERT_GE(wide, 0);
  ASSERT_GE(serif, 0);
  view->block = 0;
  mfApplyPropertyChange(set, d, view, nullptr, MFCMD_LAYOUT, wide, 0, 0, 0, 0);
  mfApplyPropertyChange(set, d, view, nullptr, MFCMD_FONT, serif, 0, 0, 0, 0);
  ASSERT_EQ(Choice(set, 0), "Wide/Serif");

  // A jewel insert, then the Letter disc sheet: its second part gets a fresh
  // block, whose design the catalogue gives by its type.
  ASSERT_EQ(winInsertBlock(view, d, set, u"JewelInsert", u"Insert", 0, nullptr), 1);
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 1, 0};
  ASSERT_EQ(winChangeStock(view, set, mapping, u"#2101,0"), 0);
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  ASSERT_NE(mfBlockDesign(set, 0, 1), nullptr);
  EXPECT_EQ(Choice(set, 0), "Wide/Serif");
  EXPECT_EQ(Choice(set, 1), "Wide/Serif") << "taken by name from block 0";

  d->modified = 0;
}

}  // namespace
