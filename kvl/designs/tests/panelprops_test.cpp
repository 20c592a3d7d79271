// The design property panel's properties: what each of the seven offers
// for a design row, and the largest counts over every adaptive design of a
// document, on a layout set built in code.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/layoutset.h"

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

struct Set {
  Set() {
    set = std::make_unique<LAYOUTSETSTR>();
    *set = LAYOUTSETSTR{};
    set->layoutCount = 1;
    set->blocks[0] = blocks;
    set->designs[0] = designs;
  }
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
  EXPECT_EQ(mfDrawPanelItem(2, nullptr, &control, &choices, &bit), 0);
  EXPECT_EQ(control, 0);
  EXPECT_EQ(choices, 0);
  EXPECT_EQ(bit, 0u);
}

}  // namespace
