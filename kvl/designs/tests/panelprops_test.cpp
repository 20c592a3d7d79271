// The design property panel's properties: what each of the seven offers
// for a design row, and the largest counts over every adaptive design of a
// document, on a layout set built in code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "designs/bgfolders.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/layoutset.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"

namespace {

// An adaptive design whose layout i has accents[i] accents, colours[i]
// colours and fonts with the given point size counts.
struct Design {
  Design(std::vector<int32_t> accents, std::vector<int32_t> colours, std::vector<std::vector<int32_t>> sizes) {
    const size_t n = accents.size();
    layouts.resize(n);
    fonts.resize(n);
    for (size_t i = 0; i < n; ++i) {
      for (int32_t s : sizes[i]) {
        sizeStore.emplace_back(static_cast<size_t>(s));
        MFFONTSTR f{};
        f.sizeCount = s;
        f.sizes = sizeStore.back().data();
        fonts[i].push_back(f);
      }
      accentStore.emplace_back(static_cast<size_t>(accents[i]));
      colourStore.emplace_back(static_cast<size_t>(colours[i]));
      MFLAYOUTSTR& l = layouts[i];
      l.accentCount = accents[i];
      l.colourCount = colours[i];
      l.fontCount = static_cast<int32_t>(fonts[i].size());
      l.fonts = fonts[i].data();
      l.accents = accentStore.back().data();
      l.colours = colourStore.back().data();
    }
    design.layoutCount = static_cast<int32_t>(n);
    design.layouts = layouts.data();
  }
  std::vector<MFLAYOUTSTR> layouts;
  std::vector<std::vector<MFFONTSTR>> fonts;
  std::vector<std::vector<MFACCENTSTR>> accentStore;
  std::vector<std::vector<MFCOLOURSTR>> colourStore;
  std::deque<std::vector<MFPOINTSIZESTR>> sizeStore;
  MFDESIGNSTR design{};
};

// A layout set with one layout and no stock; its blocks' background folders
// lie in an empty folder of the test's own (no shipped picture is seen).
struct Set {
  Set() {
    mfSetBackgroundRoot(kvos::ToUtf16(kvtest::NewTempDir("panelroot")).c_str());
    set = std::make_unique<LAYOUTSETSTR>();
    *set = LAYOUTSETSTR{};
    set->layoutCount = 1;
    set->blocks[0] = blocks;
    set->designs[0] = designs;
  }
  ~Set() { mfSetBackgroundRoot(nullptr); }
  std::unique_ptr<LAYOUTSETSTR> set;
  BLOCKSTR blocks[LAYOUT_MAX_BLOCKS] = {};
  MFDESIGNSTR* designs[LAYOUT_MAX_BLOCKS] = {};
};

TEST(PanelProperties, LargestCountsCoverEveryAdaptiveDesign) {
  Set s;
  Design a({2, 5}, {1, 3}, {{4, 2}, {6}});
  Design b({1, 1, 1}, {7, 1, 1}, {{1}, {1}, {1, 1, 1, 1}});
  s.designs[0] = &a.design;
  s.designs[3] = &b.design;
  s.set->panelLargest[2] = 99;  // recomputed, not kept
  EXPECT_EQ(mfPanelListSizes(s.set.get()), 0);
  // Layouts 3 (b), accents 5 (a), fonts 4 (b's last layout), sizes 6 (a),
  // colours 7 + 1.
  const int32_t want[5] = {3, 5, 4, 6, 8};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.set->panelLargest[i], want[i]) << i;
  // Without any adaptive design: all 0 but the colours, one above 0; a set
  // without layouts still looks at layout 0.
  s.designs[0] = s.designs[3] = nullptr;
  s.set->layoutCount = 0;
  s.designs[1] = &b.design;
  mfPanelListSizes(s.set.get());
  EXPECT_EQ(s.set->panelLargest[0], 3);
  s.designs[1] = nullptr;
  mfPanelListSizes(s.set.get());
  const int32_t none[5] = {0, 0, 0, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.set->panelLargest[i], none[i]) << i;
  EXPECT_EQ(mfPanelListSizes(nullptr), 0);
}

TEST(PanelProperties, EachPropertyDescribesTheRowsChoice) {
  Set s;
  Design a({2, 5}, {1, 3}, {{4, 2}, {6, 3}});
  s.designs[0] = &a.design;
  mfPanelListSizes(s.set.get());
  LABELDESIGNSTR row{};
  row.chosen = MFSELECTIONSTR{1, 4, 1, 2, 9};  // layout 1: accent 4, font 1 (3 sizes), size 2, colour 9 (past 3)
  const struct {
    int32_t property, command, button;
    uint16_t bit;
    int32_t count, current, largest;
  } cases[] = {
      {0, 12001, 237, 0x01, 0, 0, 0},  // no stock on the layout
      {1, 12007, 289, 0x40, 1, 0, 1},  // "No Background" alone
      {2, 12002, 238, 0x02, 2, 1, 2},
      {3, 12003, 239, 0x04, 5, 4, 5},
      {4, 12004, 240, 0x08, 2, 1, 2},
      {5, 12005, 241, 0x10, 3, 2, 6},
      {6, 12006, 242, 0x20, 3, 2, 4},  // past the end: the last colour
  };
  for (const auto& c : cases) {
    MFPROPDESCSTR d{};
    EXPECT_EQ(mfDescribePanelProperty(c.property, s.set.get(), &s.blocks[0], &a.design, &row, &d, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.command, c.command) << c.property;
    EXPECT_EQ(d.button, c.button) << c.property;
    EXPECT_EQ(d.bit, c.bit) << c.property;
    EXPECT_EQ(d.count, c.count) << c.property;
    EXPECT_EQ(d.current, c.current) << c.property;
    EXPECT_EQ(d.largest, c.largest) << c.property;
    EXPECT_EQ(d.entry, nullptr) << c.property;
  }
  // Item n gives entry n - 1 of the current layout (of the design for the
  // layout property); past the count, none.
  MFPROPDESCSTR d{};
  mfDescribePanelProperty(3, s.set.get(), &s.blocks[0], &a.design, &row, &d, 0, 0, 2, 0);
  EXPECT_EQ(d.entry, &a.layouts[1].accents[1]);
  mfDescribePanelProperty(2, s.set.get(), &s.blocks[0], &a.design, &row, &d, 0, 0, 1, 0);
  EXPECT_EQ(d.entry, &a.layouts[0]);
  mfDescribePanelProperty(5, s.set.get(), &s.blocks[0], &a.design, &row, &d, 0, 0, 3, 0);
  EXPECT_EQ(d.entry, &a.fonts[1][1].sizes[2]);
  mfDescribePanelProperty(5, s.set.get(), &s.blocks[0], &a.design, &row, &d, 0, 0, 4, 0);
  EXPECT_EQ(d.entry, nullptr);
  // A chosen layout past the design's: no current layout, nothing offered
  // beyond the layouts themselves.
  row.chosen.layout = 2;
  for (int32_t p = 3; p <= 6; ++p) {
    mfDescribePanelProperty(p, s.set.get(), &s.blocks[0], &a.design, &row, &d, 0, 0, 1, 0);
    EXPECT_EQ(d.count, 0) << p;
    EXPECT_EQ(d.current, 0) << p;
    EXPECT_EQ(d.entry, nullptr) << p;
  }
  // A side showing a background picture that the folder does not list.
  row.sides[1].flags |= MFSIDE_PICTURE;
  mfDescribePanelProperty(1, s.set.get(), &s.blocks[0], &a.design, &row, &d, 0, 0, 0, 1);
  EXPECT_EQ(d.current, -1);
  // Out of range: all zero.
  for (int32_t p : {-1, 7}) {
    d.count = 5;
    EXPECT_EQ(mfDescribePanelProperty(p, s.set.get(), nullptr, nullptr, nullptr, &d, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.command, 0);
    EXPECT_EQ(d.count, 0);
  }
  int32_t control = -1, choices = -1;
  uint32_t bit = 1;
  EXPECT_EQ(mfDrawPanelItem(2, nullptr, 0, 0, 0, 0, &control, &choices, &bit), 0);
  EXPECT_EQ(control, 0);
  EXPECT_EQ(choices, 0);
  EXPECT_EQ(bit, 0u);
}

// The query form describes the cell it is given, whichever view asks:
// block 0 with a three-layout design, block 1 with a two-layout one and a
// second design row choosing a layout past the end, block 2 with none.
TEST(PanelProperties, TheQueryFormDescribesTheCallersCell) {
  Set s;
  Design three({1, 1, 1}, {1, 1, 1}, {{1}, {1}, {1}});
  Design two({4, 1}, {1, 2}, {{1}, {1}});
  s.designs[0] = &three.design;
  s.designs[1] = &two.design;
  LABELDESIGNSTR rows[2] = {};
  rows[1].chosen.layout = 5;
  s.blocks[1].rows = rows;
  s.blocks[1].designCount = 2;
  s.blocks[0].rows = rows;
  s.blocks[0].designCount = 1;
  const struct {
    int32_t property, block, design, choices;
  } cases[] = {
      {2, 0, 0, 3}, {2, 1, 0, 2}, {2, 2, 0, 0}, {3, 1, 0, 4}, {3, 1, 1, 0},
      {2, 1, 2, 0},  // a design row past the block's: no row
      {2, 0, -1, 0},
  };
  for (const auto& c : cases) {
    int32_t control = 0, choices = -1;
    uint32_t bit = 0;
    EXPECT_EQ(mfDrawPanelItem(c.property, s.set.get(), 0, c.block, c.design, 0, &control, &choices, &bit), 1);
    EXPECT_EQ(choices, c.choices) << c.property << " block " << c.block << " design " << c.design;
    EXPECT_EQ(control, c.property == 2 ? 238 : 239);
  }
}

// The column rule restated: visible properties (bit shown and more than
// one entry, the Background more than none), columns, control width and
// the gaps that spread the spare width.
struct ColumnModel {
  int32_t columns, width;
  std::vector<int32_t> gaps;
};
ColumnModel Columns(int32_t w, int32_t visible) {
  visible = std::max(visible, 1);
  int32_t c = std::max((w + 6) / 110, 1);
  c = std::min(c, visible);
  int32_t b = std::min(std::max((w + 6) / c - 6, 104), 250);
  std::vector<int32_t> gaps(static_cast<size_t>(MF_PANEL_PROPERTIES + 1), 0);
  if (c == 1) {
    gaps[1] = w - b;
  } else {
    const int32_t s = w - c * b;
    for (int32_t j = 1; j < c; ++j) gaps[static_cast<size_t>(j)] = s * j / (c - 1) - s * (j - 1) / (c - 1);
  }
  return {c, b, gaps};
}

// The label template property offers every label template of the layout
// (its stock's appearances): the count, the current one (held to the
// last), and whether the control shows (more than one in the layout).
TEST(PanelProperties, TheLabelTemplateOffersEveryTemplateOfTheLayout) {
  Set s;
  s.set->shownProperties = 0x7F;
  const struct {
    const char16_t* stock;
    int32_t templates, number;
    int32_t count, current, visible;
  } cases[] = {
      {u"", 3, 1, 0, 0, 0},          // no stock: none
      {u"#2001,0", 0, 0, 1, 0, 0},   // a stock not installed through its record: one
      {u"#2001,0", 1, 0, 1, 0, 0},
      {u"#2001,0", 3, 0, 3, 0, 1},
      {u"#2001,0", 3, 2, 3, 2, 1},
      {u"#2001,0", 3, 5, 3, 2, 1},   // a number past the templates: the last
      {u"#2001,0", 4, -1, 4, 0, 1},
  };
  for (const auto& c : cases) {
    gxCopyString(s.set->layouts[0].stockRef, c.stock, BLOCK_REF_CHARS);
    s.set->layouts[0].labelTemplateCount = c.templates;
    s.set->layouts[0].labelTemplate = c.number;
    MFPROPDESCSTR d{};
    ASSERT_EQ(mfDescribePanelProperty(0, s.set.get(), nullptr, nullptr, nullptr, &d, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.command, 12001);
    EXPECT_EQ(d.count, c.count) << c.templates << "/" << c.number;
    EXPECT_EQ(d.largest, c.count) << c.templates << "/" << c.number;
    EXPECT_EQ(d.current, c.current) << c.templates << "/" << c.number;
    EXPECT_EQ(mfPanelVisible(s.set.get(), 0, 0), c.visible) << c.templates << "/" << c.number;
  }
}

TEST(PanelColumns, MatchTheRuleOverRandomWidthsAndShownProperties) {
  Set s;
  // Every property but the label template has more than one entry in
  // some design; the colours one above the largest colour count.
  Design a({3, 2}, {1, 1}, {{2, 4}, {3}});
  s.designs[0] = &a.design;
  mfPanelListSizes(s.set.get());
  const uint8_t bits[MF_PANEL_PROPERTIES] = {0x01, 0x40, 0x02, 0x04, 0x08, 0x10, 0x20};
  std::mt19937 random(33);
  for (int iteration = 0; iteration < 2000; ++iteration) {
    const int32_t w = std::uniform_int_distribution<int32_t>(0, 1600)(random);
    s.set->shownProperties = static_cast<uint8_t>(std::uniform_int_distribution<int32_t>(0, 127)(random));
    int32_t visible = 0;
    for (int32_t p = 1; p < MF_PANEL_PROPERTIES; ++p) visible += (s.set->shownProperties & bits[p]) ? 1 : 0;
    const ColumnModel want = Columns(w, visible);
    int32_t width = -1;
    int32_t gaps[MF_PANEL_PROPERTIES + 1];
    std::fill(std::begin(gaps), std::end(gaps), -99);
    ASSERT_EQ(mfPanelColumns(s.set.get(), w, &width, gaps), want.columns) << w << " mask " << int(s.set->shownProperties);
    ASSERT_EQ(width, want.width) << w;
    for (int32_t j = 0; j <= MF_PANEL_PROPERTIES; ++j) ASSERT_EQ(gaps[j], want.gaps[static_cast<size_t>(j)]) << w << " gap " << j;
    // The controls and gaps of a row fill the width when there are two
    // columns or more.
    if (want.columns > 1) {
      int32_t sum = want.columns * width;
      for (int32_t j = 1; j < want.columns; ++j) sum += gaps[j];
      ASSERT_EQ(sum, w) << w;
    }
  }
}

TEST(PanelColumns, EdgeCasesOfTheRule) {
  Set s;
  // Every property shown; the label template offers one template at most,
  // so six are visible.
  Design a({3, 2}, {1, 1}, {{2, 4}, {3}});
  s.designs[0] = &a.design;
  mfPanelListSizes(s.set.get());
  s.set->shownProperties = 0x7F;
  // 440 pixels give four columns of 105 with gaps 6, 7 and 7 (two rows for
  // six or seven controls).
  int32_t width = 0;
  int32_t gaps[MF_PANEL_PROPERTIES + 1] = {};
  EXPECT_EQ(mfPanelColumns(s.set.get(), 440, &width, gaps), 4);
  EXPECT_EQ(width, 105);
  EXPECT_EQ(gaps[0], 0);
  EXPECT_EQ(gaps[1], 6);
  EXPECT_EQ(gaps[2], 7);
  EXPECT_EQ(gaps[3], 7);
  // Every layout offers a single colour: the Color property still shows
  // (its largest count is one above); a single accent or font everywhere
  // does not.
  Design single({1, 1}, {1, 1}, {{1}, {1}});
  s.designs[0] = &single.design;
  mfPanelListSizes(s.set.get());
  const struct {
    int32_t property, visible;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 1}};
  for (const auto& c : cases) EXPECT_EQ(mfPanelVisible(s.set.get(), c.property, 0), c.visible) << c.property;
  // The Background shows whenever its bit is set, even with no picture;
  // a clear bit hides any property.
  s.set->shownProperties = 0x40;
  EXPECT_EQ(mfPanelVisible(s.set.get(), 1, 0), 1);
  EXPECT_EQ(mfPanelVisible(s.set.get(), 6, 0), 0);
  EXPECT_EQ(mfPanelLargest(s.set.get(), 6, 0), 0);
  // Nothing visible counts as one; tiny and negative widths give one
  // column of the smallest width; null set and gaps are taken.
  s.set->shownProperties = 0;
  EXPECT_EQ(mfPanelColumns(s.set.get(), 1000, &width, gaps), 1);
  EXPECT_EQ(width, 250);
  EXPECT_EQ(gaps[1], 750);
  EXPECT_EQ(mfPanelColumns(s.set.get(), -40, &width, nullptr), 1);
  EXPECT_EQ(width, 104);
  EXPECT_EQ(mfPanelColumns(nullptr, 300, nullptr, nullptr), 1);
  EXPECT_EQ(mfPanelVisible(nullptr, 1, 0), 0);
  EXPECT_EQ(mfPanelVisible(s.set.get(), 9, 0), 0);
}

// The Background property over the block's picture library: "No
// Background" and the pictures of the side's folder (the library's
// "default" folder when the side names none), the side's picture found by
// its file name, and the control filled again only when the library was
// rebuilt or another library or folder is shown.
TEST(PanelBackground, ThePicturesOfTheSidesFolder) {
  const std::string root = kvtest::NewTempDir("panelbg");
  const std::string png = kvtest::MakePng(4, 4, [](uint32_t, uint32_t) { return 0xFF204060u; }, 96);
  for (const char* f : {"/Skies", "/default"}) ASSERT_EQ(mkdir((root + f).c_str(), 0755), 0);
  for (const char* f : {"/Skies/Blue.png", "/Skies/Grey.png", "/default/Ash.png", "/default/Birch.png",
                        "/default/Cedar.png"})
    ASSERT_TRUE(kvtest::WriteFile(root + f, png));
  mfSetPictureExtensions(std::u16string(u"png\0", 5).c_str());
  Set s;
  mfSetBackgroundRoot(kvos::ToUtf16(root).c_str());
  LABELDESIGNSTR row{};
  MFPROPDESCSTR d{};
  auto describe = [&](int32_t item) {
    EXPECT_EQ(mfDescribePanelProperty(1, s.set.get(), &s.blocks[0], nullptr, &row, &d, 0, 0, item, 0), 1);
  };
  auto name = [&](int32_t item) {
    describe(item);
    return d.entry ? kvos::ToUtf8(static_cast<const MFPANELTEXTSTR*>(d.entry)->name) : std::string("(none)");
  };
  describe(0);
  EXPECT_EQ(d.count, 4);  // "default": three pictures and "No Background"
  EXPECT_EQ(d.largest, 4);
  EXPECT_EQ(d.current, 0);
  describe(1);
  ASSERT_NE(d.entry, nullptr);  // "No Background"
  EXPECT_EQ(name(2), "Ash.png");
  EXPECT_EQ(name(4), "Cedar.png");
  EXPECT_EQ(name(5), "(none)");
  // The side's picture by its file name (another spelling of it).
  row.sides[0].flags |= MFSIDE_PICTURE;
  const std::u16string birch = kvos::ToUtf16(root + "/default/BIRCH.png");
  for (size_t i = 0; i <= birch.size(); ++i) row.sides[0].picture.fileName[i] = birch[i];
  describe(0);
  EXPECT_EQ(d.current, 2);
  // The Skies folder does not hold it.
  MFPICLIBSTR* lib = mfBlockLibrary(s.set.get(), &row, &s.blocks[0], 0, 0);
  ASSERT_NE(lib, nullptr);
  int32_t skies = -1;
  for (size_t j = 0; j < lib->folderNames.size(); ++j)
    if (lib->folderNames[j] == u"Skies") skies = static_cast<int32_t>(j);
  ASSERT_GT(skies, 0);
  row.sides[0].libraryFolder = skies;
  describe(0);
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(d.current, -1);
  EXPECT_EQ(name(3), "Grey.png");
  // Filled once; again only after a rebuild or for another folder.
  LAYOUTSETSTR* set = s.set.get();
  EXPECT_EQ(mfPanelLibraryChanged(set, &row, 0, &s.blocks[0], 0, 3), 1);
  EXPECT_EQ(mfPanelLibraryChanged(set, &row, 0, &s.blocks[0], 0, 3), 0);
  mfBuildPictureLibrary(lib->roots.c_str(), 1);
  EXPECT_EQ(mfPanelLibraryChanged(set, &row, 0, &s.blocks[0], 0, 3), 1);
  EXPECT_EQ(mfPanelLibraryChanged(set, &row, 0, &s.blocks[0], 0, 3), 0);
  row.sides[0].libraryFolder = 0;
  EXPECT_EQ(mfPanelLibraryChanged(set, &row, 0, &s.blocks[0], 0, 4), 1);
  EXPECT_EQ(mfPanelLibraryChanged(set, &row, 0, &s.blocks[0], 0, 0), 1);  // no items: no library
  EXPECT_EQ(set->panelLibrary, nullptr);
  mfSetPictureExtensions(nullptr);
}

}  // namespace
