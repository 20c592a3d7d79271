// Journey: a disc project with linked blocks whose adaptive design comes
// from the design catalogue (the program's template folder). The user
// gives block 0's design the layout "Wide" and the font "Serif" (not the
// design's default font, "Sans"); the project then gets a jewel-case insert
// and moves to the Letter disc sheet, whose second part gets a fresh block.
// The fresh block's design is found in the catalogue by its type, and it
// takes block 0's layout and font by their names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
#include "pngalpha.h"
#include "stocks/layoutgeom.h"
#include "toolrun.h"
#include "store/tests/designfixture.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/stockchange.h"
#include "windows/viewroute.h"
#include "windows/designdefaults.h"
#include "frame/appcfg.h"

extern const GXRESTABLE gxres_kvl;

namespace fs = std::filesystem;

namespace {

bool Red(uint32_t c) { return (c >> 16) >= 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }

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
    ASSERT_TRUE(WriteDesign(templates + "sample.dst", u"DiscLabel\\Sample"));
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

  // The design-file fixture's sample, filed in the catalogue under name.
  // The fixture's own extent (11 x 12 units) is far smaller than the line
  // its layout "Wide" places at (100, 200), 3000 units long.
  static bool WriteDesign(const std::string& path, const std::u16string& name, uint16_t extentWidth = 11,
                          uint16_t extentHeight = 12) {
    using namespace designfixture;
    Section playlist{21, 15, {}};
    for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
    const Bytes design =
        Container({Version(8, 95), playlist, Catalogue(name, true, 7, 90), Section{23, 77, {}}, Fields(extentWidth, extentHeight)});
    return kvtest::WriteFile(path, std::string(design.begin(), design.end()));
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
  std::vector<HWND> boards_;
  std::string dir_;
  std::vector<VIEWSTR*> opened_;
};

TEST_F(LinkedFontsJourney, AFreshLinkedBlockTakesTheLayoutAndFontByName) {
  // Here the design names an extent its line fits in, so that the line
  // shows on each disc: 3200 units square, the line 100 units from the
  // left, 200 from the top and 3000 long.
  ASSERT_TRUE(WriteDesign(dir_ + "/templates/sample.dst", u"DiscLabel\\Sample", 3200, 3200));
  ASSERT_TRUE(catReload(4));
  // The full-face A4 sheet of the product table (KV-FF2-A4): one disc part.
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#10177,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  VIEWSTR* view = winGetDocWin(board_)->view;
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkBlockCount(set, 0), 1);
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

  // A jewel insert, then the Letter disc sheet for the disc block, marked
  // as the stock selection leaves it: the insert goes, the sheet's second
  // part gets a fresh block, whose design the catalogue gives by its type.
  ASSERT_EQ(winInsertBlock(view, d, set, u"JewelInsert", u"Insert", 0, nullptr), 1);
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  view->block = 0;
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 0};
  ASSERT_EQ(winChangeStock(view, set, mapping, u"#2101,0"), 0);
  EXPECT_EQ(mapping[0], 1);
  EXPECT_EQ(mapping[1], 0);
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  ASSERT_NE(mfBlockDesign(set, 0, 1), nullptr);
  EXPECT_EQ(Choice(set, 0), "Wide/Serif");
  EXPECT_EQ(Choice(set, 1), "Wide/Serif") << "taken by name from block 0";

  // Saved, saved again under its name, and opened again: both blocks keep
  // their design and the choice by name.
  const std::string path = dir_ + "/linked.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  LAYOUTSETSTR* reread = back->document->layoutSet;
  ASSERT_NE(reread, nullptr);
  ASSERT_EQ(stkBlockCount(reread, 0), 2);
  EXPECT_EQ(Choice(reread, 0), "Wide/Serif");
  EXPECT_EQ(Choice(reread, 1), "Wide/Serif");

  // Another process opens the file with the designer's settings (the
  // catalogue's folder), lists both blocks with their design and saves it.
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  fs::create_directories(settings);
  ASSERT_TRUE(kvtest::WriteFile(settings + "/BCPlumerix.cfg", "[Templates]\nDirectory=" + dir_ + "/templates/\n"));
  const ToolRun listed = RunTool("kvproject", "'" + path + "' '" + dir_ + "/again.kvd'");
  const std::string png = dir_ + "/linked.png";
  const ToolRun rendered = RunTool("kvrender", "--dpi 100 --layout 0 '" + path + "' '" + png + "'");
  fs::remove(settings + "/BCPlumerix.cfg");
  ASSERT_EQ(rendered.status, 0);
  // The Letter sheet at 100 dpi, the discs where the stock table puts
  // them (117 mm, from (49.45, 17.5) and (49.45, 144.9) mm): on each the
  // design's line, red, across its middle, cut at the disc's edge; the
  // paper around it. The fresh block's design is made for its label: the
  // line 200 of 3200 units down it (7.3 mm). Block 0's design was made for
  // the 118 mm disc of the first sheet (its line 7.375 mm down, 51.625 mm
  // above the disc's middle) and moved with the block, keeping its place
  // against the label's middle.
  RgbaImage image;
  ASSERT_TRUE(ReadPngRgba(png, &image));
  ASSERT_EQ(image.width, 850);
  ASSERT_EQ(image.height, 1100);
  auto px = [](double mm) { return static_cast<int32_t>(std::floor(mm * 100 / 25.4)); };
  struct Disc {
    double top, line;  // millimetres from the sheet's top
  } discs[] = {{17.5, 17.5 + 58.5 - (59 - 118.0 * 200 / 3200)}, {144.9, 144.9 + 117.0 * 200 / 3200}};
  for (const Disc& disc : discs) {
    SCOPED_TRACE("disc at " + std::to_string(disc.top) + " mm");
    const int32_t cx = px(49.45 + 58.5), y = px(disc.line);
    bool red = false;
    for (int32_t dy = -1; dy <= 1; ++dy) red = red || Red(image.Rgb(cx, y + dy));
    EXPECT_TRUE(red) << std::hex << image.Rgb(cx, y);
    EXPECT_TRUE(Red(image.Rgb(px(49.45 + 40), y)) || Red(image.Rgb(px(49.45 + 40), y + 1))) << "further left";
    // The line starts about 3.7 mm into the label's square, but the disc's
    // edge is 28 mm from the middle at that height: paper there.
    EXPECT_EQ(image.Rgb(px(49.45 + 10), y), 0xFFFFFFu) << "outside the disc";
    EXPECT_EQ(image.Rgb(cx, y + 20), 0xFFFFFFu);
    EXPECT_EQ(image.Rgb(cx, y - 10), 0xFFFFFFu) << "above the line, still on the disc";
  }
  EXPECT_EQ(listed.status, 0);
  std::string all;
  for (const std::string& l : listed.lines) all += l + "\n";
  EXPECT_NE(all.find("block 0"), std::string::npos) << all;
  EXPECT_NE(all.find("block 1"), std::string::npos) << all;
  EXPECT_EQ(all.find(": 0 designs"), std::string::npos) << all;
  EXPECT_TRUE(fs::exists(dir_ + "/again.kvd"));
}

// A new project on each of the standard stocks, every part of which gets
// the catalogue's design of its type (the sample filed under each type):
// saved right away, it opens again with the same blocks and choices. Made
// both plainly and as the program's File > New makes it (the chosen stock
// becoming its blocks' quick-start default).
TEST_F(LinkedFontsJourney, ANewProjectOnEveryStandardStockSavesAndOpensAgain) {
  for (const char* type : {"JewelInsert", "TrayCard", "DVDCover"})
    ASSERT_TRUE(WriteDesign(dir_ + "/templates/" + type + ".dst", kvos::ToUtf16(std::string(type) + "\\Sample")));
  ASSERT_TRUE(catReload(4));
  int32_t n = 0;
  for (const int32_t options : {0, static_cast<int32_t>(WIN_NEW_QUICK_DEFAULTS)}) {
    for (const char16_t* ref : {u"#2001,0", u"#2002,0", u"#2003,0", u"#2101,0", u"#2102,0", u"#2103,0"}) {
      SCOPED_TRACE(U8(ref) + " options " + std::to_string(options));
      NEWDOCREQSTR request{};
      request.layoutCount = 1;
      gxCopyString(request.layouts[0].stockReference, ref, NEWDOC_REF_CHARS);
      const HWND board = winNewDocWindow(nullptr, nullptr, &request, options);
      ASSERT_TRUE(board);
      VIEWSTR* view = winGetDocWin(board)->view;
      LAYOUTSETSTR* set = view->document->layoutSet;
      ASSERT_NE(set, nullptr);
      const int32_t blocks = stkBlockCount(set, 0);
      EXPECT_GT(blocks, 0);
      std::vector<std::string> choices;
      for (int32_t b = 0; b < blocks; ++b) {
        EXPECT_NE(mfBlockDesign(set, 0, b), nullptr) << "block " << b << " gets the catalogue's design";
        choices.push_back(Choice(set, b));
      }
      const std::string path = dir_ + "/stock" + std::to_string(n++) + ".kvd";
      std::u16string name = kvos::ToUtf16(path);
      name.resize(GX_MAX_PATH);
      EXPECT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
      SendMessage(board, WM_CLOSE, 0, 0);
      VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
      ASSERT_NE(back, nullptr);
      opened_.push_back(back);
      LAYOUTSETSTR* reread = back->document->layoutSet;
      ASSERT_NE(reread, nullptr);
      ASSERT_EQ(stkBlockCount(reread, 0), blocks);
      for (int32_t b = 0; b < blocks; ++b) EXPECT_EQ(Choice(reread, b), choices[b]) << "block " << b;
    }
  }
}

// The layout and font the user chose last are remembered by the program: a
// new project on a stock takes them in both its blocks, and keeps them
// through a save and an open.
TEST_F(LinkedFontsJourney, ANewProjectTakesTheLayoutAndFontChosenLast) {
  const APPOPTIONS saved = appOptions;
  appOptions.defaultMFBackground[0] = appOptions.defaultMFLayout[0] = appOptions.defaultMFFont[0] = 0;
  winSetDesignDefaultsSource(appRememberedDesignChoices);
  auto make = [&]() -> LAYOUTSETSTR* {
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
    const HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    if (!board) return nullptr;
    boards_.push_back(board);
    return winGetDocWin(board)->view->document->layoutSet;
  };
  auto choose = [&](LAYOUTSETSTR* set, int32_t command, const char16_t* layout, const char16_t* font) {
    VIEWSTR* view = winGetDocWin(boards_.back())->view;
    const MFDESIGNSTR* design = mfBlockDesign(set, 0, 0);
    const int32_t l = LayoutIndex(design, layout);
    const int32_t value = command == MFCMD_LAYOUT ? l : FontIndex(design, l, font);
    view->layout = view->block = view->design = 0;
    return mfDispatchPropertyChange(set, set->document, view, nullptr, command, value);
  };
  // A choice of the layout "Tall" in one project.
  LAYOUTSETSTR* first = make();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(mfBlockDesign(first, 0, 0), nullptr);
  ASSERT_EQ(choose(first, MFCMD_LAYOUT, u"Tall", nullptr), MFPROP_DONE);
  LAYOUTSETSTR* second = make();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Choice(second, 0).substr(0, 5), "Tall/");
  EXPECT_EQ(Choice(second, 1).substr(0, 5), "Tall/");
  // Back to "Wide" with the font "Serif".
  ASSERT_EQ(choose(second, MFCMD_LAYOUT, u"Wide", nullptr), MFPROP_DONE);
  ASSERT_EQ(choose(second, MFCMD_FONT, u"Wide", u"Serif"), MFPROP_DONE);
  LAYOUTSETSTR* third = make();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Choice(third, 0), "Wide/Serif");
  EXPECT_EQ(Choice(third, 1), "Wide/Serif");
  EXPECT_EQ(third->document->modified, 0) << "a new project is not changed by its defaults";

  // Saved and opened again, the project keeps them.
  const std::string path = dir_ + "/remembered.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(winGetDocWin(boards_.back())->view, HWND(), name.data(), 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  EXPECT_EQ(Choice(back->document->layoutSet, 0), "Wide/Serif");
  EXPECT_EQ(Choice(back->document->layoutSet, 1), "Wide/Serif");
  // The program keeps them for its next run.
  appTakeLastDesignChoices();
  EXPECT_EQ(std::u16string(appOptions.defaultMFLayout), u"Wide");
  EXPECT_EQ(std::u16string(appOptions.defaultMFFont), u"Serif");

  for (HWND b : boards_)
    if (IsWindow(b)) SendMessage(b, WM_CLOSE, 0, 0);
  boards_.clear();
  winSetDesignDefaultsSource(nullptr);
  appOptions = saved;
}

// Started with the one-time "NoSelection" setting, the program's first new
// project shows nothing selected in the pointer tool; the next one starts
// in the text tool on its design, as every project does.
TEST_F(LinkedFontsJourney, TheOneTimeStartWithoutASelection) {
  winSetNoSelectionOnce(1);
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first project" : "next project");
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
    const HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board);
    boards_.push_back(board);
    VIEWSTR* view = winGetDocWin(board)->view;
    ASSERT_NE(mfBlockDesign(view->document->layoutSet, 0, 0), nullptr);
    if (first) {
      EXPECT_EQ(view->toolMode, 5) << "the pointer";
      EXPECT_EQ(view->selectedCount, 0);
    } else {
      EXPECT_EQ(view->toolMode, 1) << "the text tool";
    }
  }
  for (HWND b : boards_)
    if (IsWindow(b)) SendMessage(b, WM_CLOSE, 0, 0);
  boards_.clear();
}

// Saved right after it is made, before any change: the fixture design's
// line lies far beyond the extent the design names, and the project must
// still save.
TEST_F(LinkedFontsJourney, AFreshProjectOnTheCataloguesDesignSaves) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  VIEWSTR* view = winGetDocWin(board_)->view;
  ASSERT_NE(mfBlockDesign(view->document->layoutSet, 0, 0), nullptr);
  std::u16string name = kvos::ToUtf16(dir_ + "/fresh.kvl");
  name.resize(GX_MAX_PATH);
  EXPECT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
}

}  // namespace
