// Helpers of the design-row tests: a document with pools, shipped stocks by
// part number, and rows filled with every stored kind of value.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "gxwin/colortab.h"
#include "text/fmttables.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "doc/document.h"
#include "doc/view.h"

namespace designtest {

inline int32_t Units(double mm) { return static_cast<int32_t>(std::lround(mm * 1200.0 / 25.4)); }

// The catalogue reference "#id,0" of a shipped stock named by its part
// number, or "" when none of the shipped files has it.
inline std::u16string ShippedRef(const std::string& part) {
  stkScanStockFiles();
  const STKFILETABLE* t = stkStockFileTable();
  const std::u16string wanted = kvos::ToUtf16(part);
  for (int32_t i = 0; i < t->count; ++i) {
    LABELSTOCKFILESTR* f = t->entries[i].file;
    for (uint32_t k = 0; k < f->catalogue.head.count; ++k) {
      const GXCHAR* n = stkGetCatalogueString(f, f->catalogue.entries[k].name);
      if (n && wanted == n) return u"#" + kvos::ToUtf16(std::to_string(f->catalogue.entries[k].catalogueId)) + u",0";
    }
  }
  return u"";
}

inline char16_t* Text(DOCUMENTSTR* d, const char16_t* s) { return mfDupText(d, s); }

// A link with distinct values in every stored field of its type.
inline LINKNODESTR* Link(DOCUMENTSTR* d, int32_t id, int32_t type, int32_t seed) {
  auto* l = static_cast<LINKNODESTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(LINKNODESTR)));
  l->id = id;
  l->type = type;
  for (LINKSTATESTR* s : {&l->edited, &l->generated}) {
    const int32_t base = seed + (s == &l->edited ? 0 : 1000);
    s->x = base + 1;
    s->y = base + 2;
    s->width = base + 3;
    s->height = -(base + 4);
    s->flags = 0x8002;
    s->deleted = s == &l->edited ? 1 : 0;
    const int32_t n = type == 1 ? 17 : type == 7 ? 13 : type == 8 ? 17 : type == 12 ? 12 : 0;
    for (int32_t i = 0; i < n; ++i) s->values[i] = (i % 2 ? -1 : 1) * (base + 10 + i);
    if (type == 1) s->autoSize = 0x0305;
    if (type == 7) {
      s->groupBytes[0] = 7;
      s->groupBytes[1] = 9;
      for (int32_t i = 1; i < 5; ++i) s->values[i] = 0;  // stored as zeros
    }
  }
  return l;
}

// A small adaptive design built in memory: layouts of the given names,
// each with the accents, fonts (each with the point sizes) and colours
// named. Only names are filled; the record is the test's own.
class TestDesign {
 public:
  TestDesign(const std::vector<std::u16string>& layouts, const std::vector<std::u16string>& accents,
             const std::vector<std::u16string>& fonts, const std::vector<std::u16string>& sizes,
             const std::vector<std::u16string>& colours) {
    auto name = [this](const std::u16string& s) { return names_.emplace_back(s).data(); };
    const size_t n = layouts.size();
    layouts_.resize(n);
    accents_.assign(n, std::vector<MFACCENTSTR>(accents.size()));
    fonts_.assign(n, std::vector<MFFONTSTR>(fonts.size()));
    sizes_.assign(n, std::vector<std::vector<MFPOINTSIZESTR>>(fonts.size(), std::vector<MFPOINTSIZESTR>(sizes.size())));
    colours_.assign(n, std::vector<MFCOLOURSTR>(colours.size()));
    for (size_t l = 0; l < n; ++l) {
      MFLAYOUTSTR& layout = layouts_[l];
      layout.name = name(layouts[l]);
      for (size_t a = 0; a < accents.size(); ++a) accents_[l][a].name = name(accents[a]);
      for (size_t f = 0; f < fonts.size(); ++f) {
        fonts_[l][f].name = name(fonts[f]);
        for (size_t z = 0; z < sizes.size(); ++z) sizes_[l][f][z].name = name(sizes[z]);
        fonts_[l][f].sizeCount = static_cast<int32_t>(sizes.size());
        fonts_[l][f].sizes = sizes_[l][f].data();
      }
      for (size_t c = 0; c < colours.size(); ++c) colours_[l][c].name = name(colours[c]);
      layout.accentCount = static_cast<int32_t>(accents.size());
      layout.fontCount = static_cast<int32_t>(fonts.size());
      layout.colourCount = static_cast<int32_t>(colours.size());
      layout.accents = accents_[l].data();
      layout.fonts = fonts_[l].data();
      layout.colours = colours_[l].data();
    }
    design_.layoutCount = static_cast<int32_t>(n);
    design_.layouts = layouts_.data();
  }
  TestDesign(const TestDesign&) = delete;
  TestDesign& operator=(const TestDesign&) = delete;
  MFDESIGNSTR* get() { return &design_; }

 private:
  std::deque<std::u16string> names_;
  std::vector<MFLAYOUTSTR> layouts_;
  std::vector<std::vector<MFACCENTSTR>> accents_;
  std::vector<std::vector<MFFONTSTR>> fonts_;
  std::vector<std::vector<std::vector<MFPOINTSIZESTR>>> sizes_;
  std::vector<std::vector<MFCOLOURSTR>> colours_;
  MFDESIGNSTR design_{};
};

// A design whose every layout holds, at the indexes FillRow chooses, the
// entries FillRow's rows name ("Classic", "Stripe", "Default: Serif", "12",
// "Blue"), for seeds below 12.
inline std::unique_ptr<TestDesign> FillRowDesign() {
  using Names = std::vector<std::u16string>;
  return std::make_unique<TestDesign>(Names(12, u"Classic"), Names{u"Plain", u"Bold", u"Stripe"},
                                      Names{u"Sans", u"Mono", u"Script", u"Default: Serif"},
                                      Names{u"8", u"9", u"10", u"11", u"12"},
                                      Names{u"Red", u"Green", u"White", u"Black", u"Grey", u"Blue"});
}

// Font and colour tables for a test document (4 fonts, 5 colours): stored
// override formats may name only their entries.
inline void GiveTables(DOCUMENTSTR* d) {
  d->fonts.entries = static_cast<DOCFONTSTR*>(vpAlloc(d->pools[DOCPOOL_FORMAT], 4 * sizeof(DOCFONTSTR)));
  d->fonts.count = 4;
  d->colours.entries = static_cast<GXCOLORTAB*>(vpAlloc(d->pools[DOCPOOL_FORMAT], 5 * sizeof(GXCOLORTAB)));
  d->colours.count = 5;
}

// Fills a row with names, choices, lists, both sides, fields, overrides
// and links; `seed` makes rows differ.
inline void FillRow(DOCUMENTSTR* d, LABELDESIGNSTR* row, int32_t seed) {
  mfInitDesignRow(row);
  const char16_t* names[5] = {u"Classic", u"Stripe", u"Default: Serif", u"12", u"Blue"};
  for (int i = 0; i < 5; ++i) row->entryNames[i] = Text(d, names[i]);
  row->layoutName = row->entryNames[0];
  row->chosen = MFSELECTIONSTR{seed, 2, 3, 4, 5};
  row->generated = row->chosen;
  row->flags = MFROW_WRAP | MFROW_EDITED;
  row->wrapMargin = ~150;  // typed by the user
  row->unnamed2 = 77 + seed;
  row->playlist = seed % 2 ? -1 : 0;
  row->restored = 0;
  row->columnSets[0] = 1;
  row->columnSets[1] = 2;
  row->columnSets[2] = seed;
  row->attachedCount = 2;
  row->attached = static_cast<int32_t*>(vpAlloc(d->pools[DOCPOOL_MAIN], 8));
  row->attached[0] = -3;
  row->attached[1] = -17;
  // Fields: plain texts of both text kinds, one without a value.
  row->fieldCount = 3;
  row->fields = static_cast<MFFIELDSTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(MFFIELDSTR) * 3));
  row->fields[0] = MFFIELDSTR{MFFIELD_SHOWN, MFKIND_PLAIN, 100, 200, 3, Text(d, u"Title"), Text(d, u"Summer mix"),
                              Text(d, u"Vol. 2")};
  row->fields[1] = MFFIELDSTR{MFFIELD_SHOWN | MFFIELD_PLAYLIST, MFKIND_PLAIN2, 0, 0, -1, Text(d, u"Artist"),
                              Text(d, u"Various"), nullptr};
  row->fields[2] = MFFIELDSTR{0, MFKIND_PLAIN, 0, 0, -1, Text(d, u"Empty"), nullptr, nullptr};
  for (int s = 0; s < 2; ++s) {
    LABELSIDESTR& side = row->sides[s];
    side.flags = static_cast<uint16_t>(MFSIDE_PICTURE | MFSIDE_FILL | 0x0010 * s);
    side.placement = static_cast<uint16_t>(2 + s);  // tiled (scale) / inset (zoom)
    side.scale = s ? 100 : 80 + seed;
    side.zoom = s ? 140 : 100;
    gxCopyString(side.picture.fileName, s ? u"/pictures/back.png" : u"/pictures/front.png", 261);
    side.picture.dataLength = 1234 + s;
    side.brightness = -25;
    side.offset[0] = 10 * (s + 1);
    side.offset[1] = -20;
    const uint8_t fill[6] = {0, 1, 100, 0, 3, 0};  // blend mode at 100 %: one colour
    std::memcpy(side.colourFill, fill, 6);
    side.collagePresent = 1;
    side.collageOptions = 5;
    side.collageColumns = 3;
    side.collageRows = 2 + s;
    side.collageColour = 0x102030;
    side.collageSpacing = 4;
    side.collageFileCount = 2;
    side.collageFiles = static_cast<char16_t**>(vpAlloc(d->pools[DOCPOOL_MAIN], 2 * sizeof(char16_t*)));
    side.collageFiles[0] = Text(d, u"a.jpg");
    side.collageFiles[1] = nullptr;
    side.collageOrderCount = 3;
    side.collageOrder = static_cast<int32_t*>(vpAlloc(d->pools[DOCPOOL_MAIN], 12));
    for (int i = 0; i < 3; ++i) side.collageOrder[i] = 2 - i;
    side.collagePatternLength = 2;
    side.collagePattern = static_cast<int32_t*>(vpAlloc(d->pools[DOCPOOL_MAIN], 8));
    side.collagePattern[0] = 1;
    side.collagePattern[1] = 4;
    side.collagePeriod = 2;
    gxCopyString(side.schemeOverride, s ? u"" : u"dark", MF_SIDE_TEXT);
    // The scheme in force: the front's override, the back's automatic one
    // (a picture of unknown brightness is light).
    gxCopyString(side.schemeName, s ? u"light" : u"dark", MF_SIDE_TEXT);
    // Overrides of the chosen (layout, font) pair, and of another pair
    // (kept only in memory).
    MFOVERRIDELISTSTR* list = mfFindOverrideList(d, &side.overrides, u"Classic", u"Serif", 1);
    for (int k = 0; k < 2; ++k) {
      MFOVERRIDESTR* o = mfFindOverride(d, list, k + 1 + s, 1 + 4 * k, 1);
      o->changedFormat = 0x3 + k;
      for (int b = 0; b < MF_CHARFMT_BYTES; ++b) {
        o->userFormat[b] = static_cast<uint8_t>(b + seed);
        o->generatedFormat[b] = static_cast<uint8_t>(200 - b);
      }
      // The fonts and colours named are those of GiveTables' tables.
      gxle::Put16(o->userFormat + 2, static_cast<uint16_t>((seed + k) % 4));
      o->userFormat[12] = static_cast<uint8_t>((seed + s) % 5);
      gxle::Put16(o->generatedFormat + 2, 0x8000);
      o->generatedFormat[12] = 255;
      o->changedFillLine = 0x5;
      o->userFillLine = MFFILLLINESTR{10, 20, 0xAABBCCDD, 0x1122, 7};
      o->generatedFillLine = MFFILLLINESTR{1, 2, 3, 4, 5};
    }
    mfFindOverride(d, mfFindOverrideList(d, &side.overrides, u"Other", u"Serif", 1), 9, 1, 1);
    // Links: live group of the layout, remembered group of the same name.
    LINKGROUPSTR* live = mfFindLinkGroup(d, &side.liveLinks, row->entryNames[0], 1);
    live->first = Link(d, 1, 1, 100 * seed + s);
    live->first->next = Link(d, -32768, 7, 200 * seed + s);
    LINKGROUPSTR* kept = mfFindLinkGroup(d, &side.keptLinks, row->entryNames[0], 1);
    kept->first = Link(d, 4, 8, 300 + s);
    kept->first->next = Link(d, 5, 12, 400 + s);
    kept->first->next->next = Link(d, 6, 5, 500 + s);
  }
}

}  // namespace designtest
