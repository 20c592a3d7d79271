// The custom stock editor on a new document's layout: the values typed on a
// page reach the layout's labels through the embedded stock, survive a save
// and a reopen, values outside the limits are refused with their messages,
// a round label stays round, turning twice gives the first places back, and
// the stock is saved as a user template under a safe file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/gxstatus.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "newdocfixture.h"
#include "sampleproject.h"
#include "stocks/catalogues.h"
#include "stocks/customstock.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/filepreview.h"

namespace {

class CustomStock : public NewDocWindowTest {
 protected:
  // A sheet of rectangular labels (the jewel-case insert and tray card).
  CustomStock(std::u16string stock = sampleproject::ShippedRef("KV-JC-A4"))
      : NewDocWindowTest(u"KVCUSTOMSTOCKTEST", std::move(stock)) {}
  void SetUp() override {
    NewDocWindowTest::SetUp();
    dir_ = kvtest::NewTempDir("customstock");
  }
  int32_t Edit() {
    return stkEditCustomStock(board_, view_, record_->layoutSet, nullptr, view_->layout, view_->block, 1, 1,
                              nullptr, 0, 0, nullptr);
  }
  LABELPARTSTR Part0() { return stkBlockDef(record_->layoutSet, 0, view_->layout)->geometry[0]; }
  std::string dir_;
};

TEST_F(CustomStock, TypedValuesReachTheLayoutAndSurviveASaveAndReopen) {
  LAYOUTSETSTR* set = record_->layoutSet;
  ASSERT_EQ(Part0().flags & 0x2000, 0);
  const int32_t parts = static_cast<int32_t>(stkLayoutSheet(set, view_->layout)->blocks);
  ASSERT_GE(parts, 1);
  // Part 0: labels 3000 x 2000 in 2 columns and 3 rows spanning 7000 and
  // 7000 from (700, 800), bleeds 30 and -40.
  gxScriptAdd(
      "dialog 1058: text 0 My sheet; pick 1 0; set 3 2; set 4 3; set 5 3000; set 6 2000; set 8 700; set 9 800; "
      "set 10 7000; set 11 7000; set 13 30; set 14 -40; ok");
  ASSERT_EQ(Edit(), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(set->layouts[view_->layout].stockRef[0], u'%');
  const LABELPARTSTR g = Part0();
  EXPECT_EQ(g.columns, 2);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.width, 3000);
  EXPECT_EQ(g.height, 2000);
  EXPECT_EQ(g.originX, 700);
  EXPECT_EQ(g.originY, 800);
  EXPECT_EQ(g.stepX, 7000);
  EXPECT_EQ(g.stepY, 7000);
  // A positive bleed is a margin, a negative one an offset.
  EXPECT_EQ(g.marginX, 30);
  EXPECT_EQ(g.offsetX, 0);
  EXPECT_EQ(g.marginY, 0);
  EXPECT_EQ(g.offsetY, 40);
  EXPECT_EQ(g.flags & 0x4100, 0x0100);
  char16_t name[384] = {0};
  stkStockName(set, set->layouts[view_->layout].stockRef, name, 384);
  EXPECT_EQ(std::u16string(name), u"My sheet");

  const std::u16string path = kvos::ToUtf16(dir_ + "/custom.kvd");
  ASSERT_EQ(docSaveFile(nullptr, record_->document, set, path.c_str(), 0, nullptr, 0), 1);
  VIEWSTR* again = winLoadDocument(path.c_str());
  ASSERT_NE(again, nullptr);
  LAYOUTSETSTR* reread = again->document->layoutSet;
  const LABELPARTSTR r = stkBlockDef(reread, 0, 0)->geometry[0];
  EXPECT_EQ(r.width, 3000);
  EXPECT_EQ(r.height, 2000);
  EXPECT_EQ(r.columns, 2);
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(r.originX, 700);
  EXPECT_EQ(r.originY, 800);
  EXPECT_EQ(r.stepX, 7000);
  EXPECT_EQ(r.offsetY, 40);
  char16_t rereadName[384] = {0};
  stkStockName(reread, reread->layouts[0].stockRef, rereadName, 384);
  EXPECT_EQ(std::u16string(rereadName), u"My sheet");
  winFreeLoadedDocument(again);
  record_->document->modified = 0;
}

// A block whose stock is not the layout's: the editor shows the block's
// stock, and OK makes the edited copy the layout's.
TEST_F(CustomStock, EditsTheBlocksOwnStockWhenItIsNotTheLayouts) {
  LAYOUTSETSTR* set = record_->layoutSet;
  ASSERT_EQ(Part0().flags & 0x2000, 0);
  gxScriptAdd("dialog 1058: text 0 Discs; ok");
  ASSERT_EQ(stkEditCustomStock(board_, view_, set, u"#2001,0", view_->layout, view_->block, 1, 1, nullptr, 0, 0,
                               nullptr),
            1);
  EXPECT_EQ(gxScriptPending(), 0u);
  // The disc sheet's round labels, now embedded as the layout's stock.
  const LABELPARTSTR g = Part0();
  EXPECT_NE(g.flags & 0x2000, 0);
  EXPECT_EQ(g.width, g.height);
  EXPECT_EQ(set->layouts[view_->layout].stockRef[0], u'%');
  char16_t name[384] = {0};
  stkStockName(set, set->layouts[view_->layout].stockRef, name, 384);
  EXPECT_EQ(std::u16string(name), u"Discs");
  // A reference that names no stock opens nothing.
  EXPECT_EQ(stkEditCustomStock(board_, view_, set, u"#999999,0", view_->layout, view_->block, 1, 1, nullptr, 0, 0,
                               nullptr),
            0);
  record_->document->modified = 0;
}

TEST_F(CustomStock, RefusesValuesOutsideTheLimitsWithTheirMessages) {
  const LABELPARTSTR before = Part0();
  struct Case {
    const char* what;
    const char* values;
    const char* message;
  } cases[] = {
      {"a label of 119", "set 5 119", "The width and/or height in block 1 is smaller than 0.100"},
      {"overlapping columns", "set 3 2; set 5 3000; set 10 5999", "Designs in block 1 overlap each other."},
      {"a label wider than the page", "set 3 1; set 5 30000", "Designs in block 1 exceed the page bounds."},
      {"no name", "text 0 ", "Name must be a valid filename."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The refused OK keeps the editor open; it is cancelled then.
    gxScriptAdd((std::string("dialog 1058: ") + c.values + "; ok").c_str());
    gxScriptAdd("box * -> 1");
    gxScriptAdd("dialog 1058: cancel");
    EXPECT_EQ(Edit(), 0);
    char16_t text[256] = {0};
    gxLastMessageBoxText(text, 256);
    EXPECT_EQ(kvos::ToUtf8(text), c.message);
    EXPECT_EQ(gxScriptPending(), 0u);
    const LABELPARTSTR now = Part0();
    EXPECT_EQ(now.width, before.width);
    EXPECT_EQ(now.stepX, before.stepX);
  }
}

TEST_F(CustomStock, PageSizeRefusesATotalHeightBeyondTheLabelPage) {
  // Three parts of 9000 need 27000 > 26400: refused, then two are taken.
  gxScriptAdd("dialog 1058: press 14; ok");
  gxScriptAdd("dialog 1059: set 1 9000; set 2 3; ok");
  gxScriptAdd("box * -> 1");
  gxScriptAdd("dialog 1059: set 0 9000; set 1 9000; set 2 2; ok");
  ASSERT_EQ(Edit(), 1);
  char16_t text[256] = {0};
  gxLastMessageBoxText(text, 256);
  EXPECT_EQ(kvos::ToUtf8(text), "Total height (# Parts times Page Height) must not exceed 22.000.");
  const SHEETLAYOUTSTR* sheet = stkLayoutSheet(record_->layoutSet, view_->layout);
  EXPECT_EQ(sheet->pageWidth, 9000u);
  EXPECT_EQ(sheet->pageHeight, 9000u);
  EXPECT_EQ(sheet->sheets, 2u);
  record_->document->modified = 0;
}

TEST_F(CustomStock, TurningTheSheetTwiceGivesBackThePlaces) {
  const LABELPARTSTR before = Part0();
  gxScriptAdd("dialog 1058: press 15; press 15; ok");
  ASSERT_EQ(Edit(), 1);
  const LABELPARTSTR twice = Part0();
  EXPECT_EQ(twice.originX, before.originX);
  EXPECT_EQ(twice.originY, before.originY);
  EXPECT_EQ(twice.flags & 0x8000, before.flags & 0x8000);
  gxScriptAdd("dialog 1058: press 15; ok");
  ASSERT_EQ(Edit(), 1);
  EXPECT_NE(Part0().flags & 0x8000, before.flags & 0x8000);
  record_->document->modified = 0;
}

TEST_F(CustomStock, SavesAUserTemplateUnderASafeName) {
  const std::string folder = dir_ + "/templates/";
  catSetFolders(u"", kvos::ToUtf16(folder).c_str(), u"", kvos::ToUtf16(dir_ + "/index/").c_str());
  std::filesystem::create_directories(folder);
  gxScriptAdd("dialog 1058: text 0 a/b:c; press 18; cancel");
  gxScriptAdd("box * -> 1");
  EXPECT_EQ(Edit(), 0);
  const std::string file = folder + "a 1b 2c.kvt";
  const std::string bytes = kvtest::ReadFile(file);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x42\x43\x00\xFF", 4));
  char16_t text[256] = {0};
  gxLastMessageBoxText(text, 256);
  EXPECT_EQ(kvos::ToUtf8(text), "Template saved successfully.");
  // Saving again asks before overwriting; No keeps the file.
  kvtest::WriteFile(file, "kept");
  gxScriptAdd("dialog 1058: text 0 a/b:c; press 18; cancel");
  gxScriptAdd("box * -> 7");
  EXPECT_EQ(Edit(), 0);
  EXPECT_EQ(kvtest::ReadFile(file), "kept");
  // A template name that is a symbolic link: Yes replaces the link by the
  // template and leaves the file it named alone.
  const std::string other = dir_ + "/other.txt";
  kvtest::WriteFile(other, "not a template");
  std::filesystem::remove(file);
  std::filesystem::create_symlink(other, file);
  gxScriptAdd("dialog 1058: text 0 a/b:c; press 18; cancel");
  gxScriptAdd("box * -> 6");
  gxScriptAdd("box * -> 1");
  EXPECT_EQ(Edit(), 0);
  EXPECT_EQ(kvtest::ReadFile(other), "not a template");
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(kvtest::ReadFile(file).substr(0, 4), std::string("\x42\x43\x00\xFF", 4));
  catSetFolders(u"", u"", u"", u"");
}

// The preview fills the labels of the shown page's current grid yellow
// and outlines its part blue; a click on a label of another part turns to that part's page, whose
// labels are then the yellow ones.
struct YellowPixels {
  std::vector<POINT> points;  // of the last drawing of the preview
  int32_t blue = 0;           // the shown part's outline
  static void Hook(uint32_t dialog, int32_t item, HDC dc, void* user) {
    if (dialog != STK_DLG_EDITOR || item != STK_EDIT_PREVIEW) return;
    auto* self = static_cast<YellowPixels*>(user);
    self->points.clear();
    self->blue = 0;
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 240; ++x) {
        const COLORREF c = gxGetPixel(dc, x, y) & 0xFFFFFF;
        if (c == 0x00FFFF) self->points.push_back(POINT{x, y});
        if (c == 0xFF0000) ++self->blue;
      }
  }
};

TEST_F(CustomStock, ThePreviewMarksTheShownGridAndAClickTurnsToTheLabelsPart) {
  ASSERT_GE(stkLayoutSheet(record_->layoutSet, view_->layout)->blocks, 2u);
  YellowPixels part0, part1, clicked;
  gxTestSetDrawnItemHook(YellowPixels::Hook, &part0);
  gxScriptAdd("dialog 1058: cancel");
  EXPECT_EQ(Edit(), 0);
  gxTestSetDrawnItemHook(YellowPixels::Hook, &part1);
  gxScriptAdd("dialog 1058: pick 1 1; cancel");
  EXPECT_EQ(Edit(), 0);
  ASSERT_FALSE(part0.points.empty());
  ASSERT_FALSE(part1.points.empty());
  EXPECT_GT(part0.blue, 0);
  // A point yellow only on the second part's page: a label of that part.
  POINT target{-1, -1};
  for (const POINT& p : part1.points)
    if (std::none_of(part0.points.begin(), part0.points.end(),
                     [&](const POINT& q) { return q.x == p.x && q.y == p.y; })) {
      target = p;
      break;
    }
  ASSERT_GE(target.x, 0);
  gxTestSetDrawnItemHook(YellowPixels::Hook, &clicked);
  gxScriptAdd(("dialog 1058: set 19 " + std::to_string(target.x | (target.y << 16)) + "; cancel").c_str());
  EXPECT_EQ(Edit(), 0);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_EQ(clicked.points.size(), part1.points.size());
}

// A sheet whose disc part has two grids: two discs one above the other from
// (91.5, 9) mm, 166 mm apart (the grid spans 276 mm: the page's step fields
// hold a grid's span), and a third at (9, 92) mm, all 110 mm. The grid list
// picks which of them the page shows and edits; the part's size stays one
// for all of its grids.
class CustomGridsStock : public CustomStock {
 protected:
  CustomGridsStock() : CustomStock(sampleproject::ShippedRef("A4ST-3CD")) {}
  // The page as the preview is drawn after each step of the dialog.
  struct Page {
    int64_t grid, columns, rows, x, y, spanY, width;
    std::string caption;
  };
  struct Watch {
    const GXGENDIALOGSTR* items = nullptr;
    std::vector<Page> pages;
    // As the dialog opens (after its first drawing), then after each step.
    static void Shown(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t, void* user) {
      if (dialog != STK_DLG_EDITOR) return;
      static_cast<Watch*>(user)->items = items;
      Drawn(dialog, STK_EDIT_PREVIEW, HDC(), user);
    }
    static void Drawn(uint32_t dialog, int32_t item, HDC, void* user) {
      auto* w = static_cast<Watch*>(user);
      if (dialog != STK_DLG_EDITOR || item != STK_EDIT_PREVIEW || !w->items) return;
      const GXGENDIALOGSTR* it = w->items;
      const char16_t* caption = it[STK_EDIT_GRID_CAPTION].text;
      w->pages.push_back(Page{it[STK_EDIT_GRID].value, it[STK_EDIT_COLUMNS].value, it[STK_EDIT_ROWS].value,
                              it[STK_EDIT_ORIGIN_X].value, it[STK_EDIT_ORIGIN_Y].value, it[STK_EDIT_STEP_Y].value,
                              it[STK_EDIT_WIDTH].value, kvos::ToUtf8(caption ? caption : u"")});
    }
  };
  // Runs the editor with the steps; the page after the last one.
  Page Run(const std::string& steps, int32_t* result = nullptr) {
    Watch w;
    gxTestSetDialogShownHook(&Watch::Shown, &w);
    gxTestSetDrawnItemHook(&Watch::Drawn, &w);
    gxScriptAdd(("dialog 1058: " + steps).c_str());
    const int32_t r = Edit();
    gxTestSetDialogShownHook(nullptr, nullptr);
    gxTestSetDrawnItemHook(nullptr, nullptr);
    if (result) *result = r;
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_FALSE(w.pages.empty());
    return w.pages.empty() ? Page{} : w.pages.back();
  }
  static int64_t Units(double mm) { return static_cast<int64_t>(mm * 1200 / 25.4 + 0.5); }
};

TEST_F(CustomGridsStock, TheGridListPicksWhichGridThePageShows) {
  struct Case {
    const char* steps;
    int64_t grid, columns, rows;
    double x, y, spanY;
    const char* caption;
  } cases[] = {
      {"cancel", 0, 1, 2, 91.5, 9, 276, "Grid 1 of 2"},
      {"set 2 1; cancel", 1, 1, 1, 9, 92, 0, "Grid 2 of 2"},
      {"set 2 1; set 2 0; cancel", 0, 1, 2, 91.5, 9, 276, "Grid 1 of 2"},
      // Past the part's grids: its first.
      {"set 2 5; cancel", 0, 1, 2, 91.5, 9, 276, "Grid 1 of 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const Page p = Run(c.steps);
    EXPECT_EQ(p.grid, c.grid);
    EXPECT_EQ(p.columns, c.columns);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_NEAR(p.x, Units(c.x), 1);
    EXPECT_NEAR(p.y, Units(c.y), 1);
    if (c.rows > 1) EXPECT_NEAR(p.spanY, Units(c.spanY), 1);
    EXPECT_NEAR(p.width, Units(110), 1);
    EXPECT_EQ(p.caption, c.caption);
  }
}

TEST_F(CustomGridsStock, AnEditGoesToThePickedGridAndTheSizeToAllOfThem) {
  LAYOUTSETSTR* set = record_->layoutSet;
  struct Case {
    const char* steps;
    double labels[3][2];  // each disc's top left afterwards, mm
    double size;
  } cases[] = {
      {"set 2 1; set 8 1200; ok", {{91.5, 9}, {91.5, 175}, {25.4, 92}}, 110},
      {"set 2 0; set 9 2400; ok", {{91.5, 50.8}, {91.5, 216.8}, {25.4, 92}}, 110},
      // A smaller disc in a grid of the same span: the second one lower.
      {"set 2 1; set 5 4800; ok", {{91.5, 50.8}, {91.5, 50.8 + 276 - 101.6}, {25.4, 92}}, 101.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    int32_t result = 0;
    Run(c.steps, &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(stkBlockLabelCount(set, 0, view_->layout), 3);
    for (int32_t k = 0; k < 3; ++k) {
      RECT r{};
      ASSERT_EQ(stkLabelRect(set, 0, k, 1, 0, &r, nullptr, view_->layout), 1) << k;
      EXPECT_NEAR(r.left, Units(c.labels[k][0]), 1) << k;
      EXPECT_NEAR(r.top, Units(c.labels[k][1]), 1) << k;
      EXPECT_NEAR(r.right - r.left, Units(c.size), 1) << k;
    }
  }
  record_->document->modified = 0;
}

// A disc sheet: its round labels keep width and height equal, whichever of
// the two is typed last.
class CustomRoundStock : public CustomStock {
 protected:
  CustomRoundStock() : CustomStock(u"#2001,0") {}
};

TEST_F(CustomRoundStock, ARoundLabelStaysRound) {
  ASSERT_NE(Part0().flags & 0x2000, 0);
  struct Case {
    const char* values;
    int32_t side;
  } cases[] = {{"set 5 4000", 4000}, {"set 6 4100", 4100}, {"set 5 3900; set 6 3800", 3800}};
  for (const Case& c : cases) {
    gxScriptAdd((std::string("dialog 1058: ") + c.values + "; ok").c_str());
    ASSERT_EQ(Edit(), 1) << c.values;
    EXPECT_EQ(Part0().width, c.side) << c.values;
    EXPECT_EQ(Part0().height, c.side) << c.values;
  }
  record_->document->modified = 0;
}

TEST(CustomStockHelp, FieldsShowTheirHelpLines) {
  struct Case {
    int32_t control, staggered;
    uint32_t string;
  } cases[] = {{44, 0, 1564}, {45, 0, 1565}, {53, 0, 1566}, {54, 0, 1567}, {40, 0, 1570}, {41, 1, 1571},
               {42, 0, 1572}, {43, 1, 1573}, {46, 0, 1574}, {47, 1, 1575}, {48, 0, 1576}, {49, 0, 1577},
               {49, 1, 1579}, {50, 0, 1578}, {50, 1, 1580}, {55, 0, 1581}, {12, 1, 1581}, {99, 0, 1581}};
  for (const Case& c : cases) EXPECT_EQ(stkEditorHelpString(c.control, c.staggered), c.string) << c.control;
}

// A user template damaged after it was saved, cut short at every length or
// with a 16-bit or 32-bit field anywhere set to its largest value (as a
// huge count would be), read as the selection dialog, the file preview and
// the editor read it: refused, or read within its bytes, and never hanging.
TEST_F(CustomStock, DamagedUserTemplatesAreReadWithinTheirBytes) {
  const std::string folder = dir_ + "/templates/";
  catSetFolders(u"", kvos::ToUtf16(folder).c_str(), u"", kvos::ToUtf16(dir_ + "/index/").c_str());
  std::filesystem::create_directories(folder);
  gxScriptAdd("dialog 1058: text 0 Whole; press 18; cancel");
  gxScriptAdd("box * -> 1");
  EXPECT_EQ(Edit(), 0);
  catSetFolders(u"", u"", u"", u"");
  const std::string bytes = kvtest::ReadFile(folder + "Whole.kvt");
  ASSERT_GT(bytes.size(), 64u);
  ASSERT_EQ(winRegisterPreviewClass(nullptr), 1);
  const RECT area{0, 0, 120, 120};
  HWND preview = gxCreateWindow(WIN_PREVIEW_CLASS, u"", WS_VISIBLE, &area, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(preview);
  LAYOUTSETSTR* set = record_->layoutSet;
  int32_t n = 0;
  // 1 when the stock of the file loads; the preview and, with edit, the
  // editor (cancelled) open it too.
  const auto open = [&](const std::string& damaged, bool edit) {
    const std::string path = dir_ + "/damaged" + std::to_string(n++) + ".kvt";
    EXPECT_TRUE(kvtest::WriteFile(path, damaged));
    char16_t reference[300] = {0};
    stkFormatPathRef(reference, 300, kvos::ToUtf16(path).c_str());
    int32_t loaded = 0;
    LABELSTOCKFILESTR* file = nullptr;
    if (LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference)) {
      LABELSTOCKSTR stock{};
      loaded = stkLoadStock(set, file, loc, &stock);
      if (loaded) stkFreeStock(&stock);
      stkReleaseLoc(loc);
    }
    winPreviewLoad(preview, kvos::ToUtf16(path).c_str());
    if (edit) {
      gxScriptAdd("dialog 1058: cancel");
      EXPECT_EQ(stkEditCustomStock(board_, view_, set, reference, view_->layout, view_->block, 1, 1, nullptr, 0, 0,
                                   nullptr),
                0);
      gxScriptClear();
    }
    std::filesystem::remove(path);
    return loaded;
  };
  ASSERT_EQ(open(bytes, true), 1);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut to " + std::to_string(cut));
    open(bytes.substr(0, cut), cut % 16 == 0);
    if (HasFailure()) break;
  }
  for (size_t at = 0; at + 2 <= bytes.size(); at += 2) {
    SCOPED_TRACE("largest field at " + std::to_string(at));
    std::string damaged = bytes;
    damaged[at] = damaged[at + 1] = '\xFF';
    open(damaged, at % 32 == 0);
    if (at + 4 <= bytes.size() && at % 4 == 0) {
      damaged[at + 2] = damaged[at + 3] = '\xFF';
      open(damaged, false);
    }
    if (HasFailure()) break;
  }
  DestroyWindow(preview);
}

}  // namespace
