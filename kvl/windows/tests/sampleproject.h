// The sample project: a label document with two layouts on shipped stocks
// (a two-up disc sheet, and a jewel-case insert with its tray card), two
// design rows per block with front and back sides, a background picture
// kept in the document and shown by two rows, text frames with several
// character formats, a table, a group, a barcode, circular text, a
// counter, a playlist and a merge source. Used by the sample generator
// (samples/), the whole-document tests, the fuzz seeds and the benchmark.
// The shipped file is that document dressed by Dress() below (colours,
// blends, readable texts, a table of songs and an adaptive design for the
// disc block); the tests that build the document in memory keep the plain
// one.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/paint.h"
#include "data/counters.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/effects.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/fmtrecords.h"
#include "store/designfiles.h"
#include "text/fmttables.h"
#include "store/pararecords.h"
#include "text/charfmt.h"
#include "text/tablegrid.h"
#include "text/textstore.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/layoutsetup.h"

#include "../../store/tests/designfixture.h"
#include "../../store/tests/sampleobjects.h"

namespace sampleproject {

// The cover picture: a 3 x 2 PNG image.
inline const unsigned char kCoverPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12,
    0x16, 0xF1, 0x4D, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
    0xCF, 0xC0, 0x00, 0x41, 0x0C, 0x70, 0x16, 0x00, 0x41, 0xD2, 0x05, 0xFB, 0x87, 0xF0, 0xB9,
    0x48, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The catalogue reference "#id,0" of a shipped stock named by its part
// number, or "" when none of the shipped files has it.
inline std::u16string ShippedRef(const std::string& part) {
  stkScanStockFiles();
  const STKFILETABLE* t = stkStockFileTable();
  const std::u16string wanted = kvos::ToUtf16(part);
  for (int32_t i = 0; t && i < t->count; ++i) {
    LABELSTOCKFILESTR* f = t->entries[i].file;
    for (uint32_t k = 0; k < f->catalogue.head.count; ++k) {
      const GXCHAR* n = stkGetCatalogueString(f, f->catalogue.entries[k].name);
      if (n && wanted == n) return u"#" + kvos::ToUtf16(std::to_string(f->catalogue.entries[k].catalogueId)) + u",0";
    }
  }
  return u"";
}

template <typename T>
T* AppendEntry(DOCUMENTSTR* d, DOCTABLE<T>& table) {
  const uint32_t bytes = static_cast<uint32_t>(table.count + 1) * sizeof(T);
  void* p = table.entries ? vpRealloc(table.entries, bytes) : vpAlloc(d->pools[DOCPOOL_FORMAT], bytes);
  if (!p) return nullptr;
  table.entries = static_cast<T*>(p);
  std::memset(&table.entries[table.count], 0, sizeof(T));
  return &table.entries[table.count++];
}

// A paragraph of the text with one line record, in paragraph format 0.
inline PARAGRAPHSTR* Paragraph(DOCUMENTSTR* d, const std::u16string& text) {
  PARAGRAPHSTR* p = docNewParagraph(d, static_cast<uint32_t>(text.size()), 1);
  if (!p) return nullptr;
  std::memcpy(p->text, text.data(), text.size() * sizeof(char16_t));
  TEXTRUNSTR& r = p->runs[0];
  r.height = 240;
  r.width = static_cast<int16_t>(120 * text.size());
  r.right = 4800;
  r.flags = TR_LINE_START;
  r.length = static_cast<uint16_t>(text.size());
  r.advance = 280;
  p->runCount = 1;
  return p;
}

// A text frame on `page` whose text switches between the character
// formats `formats` (one run each).
inline bool AddTextFrame(DOCUMENTSTR* d, int32_t page, int32_t x, int32_t y, const std::u16string& words,
                         uint16_t boldFormat, uint16_t bigFormat, OBJECTSTR** last) {
  auto* frame = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
  if (!frame) return false;
  frame->store = sampleobjects::NewStore(d, TS_KIND_FRAME, frame);
  if (!frame->store) return false;
  frame->content = OBJROTRECT{0, 0, 4800, 1200};
  winInitFrameSpec(&frame->attrs);
  docConvertShade(d, &frame->attrs.shade1);
  std::u16string text = words.substr(0, words.find(u' '));
  const char16_t bold[] = {TC_FORMAT, 0, static_cast<char16_t>(boldFormat), 0, TC_FORMAT};
  const char16_t big[] = {TC_FORMAT, 0, static_cast<char16_t>(bigFormat), 0, TC_FORMAT};
  const char16_t plain[] = {TC_FORMAT, 0, TC_DEFAULT_VALUE, 0, TC_FORMAT};
  text.append(bold, 5);
  text += u" bold";
  text.append(big, 5);
  text += u" large";
  text.append(plain, 5);
  text += words.substr(words.find(u' ') == std::u16string::npos ? words.size() : words.find(u' '));
  PARAGRAPHSTR* p = Paragraph(d, text);
  PARAGRAPHSTR* end = Paragraph(d, u"");
  if (!p || !end) return false;
  docFreeParagraphChain(d, frame->store->first);
  p->next = end;
  end->previous = p;
  end->sequence = 1;
  frame->store->first = p;
  txtSetEntryParagraph(&frame->store->layout[0], p);
  frame->x = x;
  frame->y = y;
  frame->width = 4800;
  frame->height = 1200;
  // The text fills the frame.
  LAYOUTENTRYSTR& area = frame->store->layout[0];
  area.right = static_cast<int16_t>(area.left + 4800);
  area.bottom = static_cast<int16_t>(area.top + 1200);
  area.width = 4800;
  if (objLinkToPage(d, frame, *last, page, 0) != 1) return false;
  *last = frame;
  return true;
}

// The colour of the document's table nearest to `rgb` (0x00BBGGRR).
inline uint8_t NearestColour(DOCUMENTSTR* d, uint32_t rgb) {
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int32_t i = 0; i < d->colours.count && i < 255; ++i) {
    const uint32_t c = objGetColorValue(d, i, 1);
    int64_t distance = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int64_t delta = int64_t((c >> shift) & 0xFF) - int64_t((rgb >> shift) & 0xFF);
      distance += delta * delta;
    }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// One row's side showing the shared background picture kept in the
// document.
inline void PictureSide(LABELSIDESTR* side, const std::u16string& image) {
  side->flags = MFSIDE_PICTURE | MFSIDE_FILL;
  // Covering the label (placement 4): the picture is scaled to fill it.
  side->placement = static_cast<uint16_t>(4 | MFPLACE_EMBEDDED);
  side->scale = 100;
  gxSetPictureName(&side->picture, image.c_str(), 0, 0, 0);
  gxCopyString(side->backgroundName, u"cover.png", MF_SIDE_TEXT);
  const uint8_t fill[6] = {0, 1, 100, 0, 3, 0};
  std::memcpy(side->colourFill, fill, 6);
}

// The look of the sample's text effects: in font `font` (the document's
// standard face, not the test face whose characters are boxes of ink),
// bold yellow letters outlined in black, fitted to the object's box (no
// shadow: its offset would reach past the box); arched or straight.
inline void StyleEffect(DOCUMENTSTR* d, TEXTEFFECTSTR* e, uint16_t font, bool arched) {
  e->content.width = e->width;
  e->content.height = e->height;
  e->font = font;
  e->style = 7;
  e->alignment = 1;
  if (arched && e->envelope && e->envelopeCount > 0)
    e->envelope[0] = gxMakeEnvelope(GX_ENV_BEND, 1, GX_BEND_ARCH, 40, 0, 0);
  e->appearance.textFill = SHADESTR{0, 1, 100, 0, NearestColour(d, 0x00FFFF), 0};
  e->appearance.outlineWidth = 8;
  e->appearance.outlineColour = NearestColour(d, 0);
}

// Fills the document of `view` (made by winLoadDocument(nullptr)); the
// picture `image` (a PNG file) is shown by the first row of each of the
// first two blocks and stored once. `objects` more plain text frames are
// spread over the pages (the benchmark's large project). false when a step
// fails.
inline bool Build(VIEWSTR* view, const std::u16string& image, int32_t layouts = 2, int32_t extraFrames = 0) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return false;
  // Character formats: bold and large beside the default.
  if (d->charFormats.count < 1) return false;
  CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* bold = AppendEntry(d, d->charFormats);
  if (!bold) return false;
  *bold = base;
  // Weight class 7 (bold shows above 6; 4 is normal), the other
  // attributes as the default's.
  bold->attributes = static_cast<uint16_t>((base.attributes & ~CF_WEIGHT) | 7);
  CHARFMTSTR* big = AppendEntry(d, d->charFormats);
  if (!big) return false;
  *big = base;
  big->size = static_cast<int16_t>(base.size * 2);
  // The default frame attributes in the form a read gives them (a solid
  // shade is kept as its first colour at full strength).
  if (d->frameAttributes && !docConvertShade(d, &d->frameAttributes->shade1)) return false;
  if (d->frameShade && !docConvertShade(d, d->frameShade)) return false;
  // A second cell border (the sample table's right cell uses it).
  CELLBORDERSTR* border = AppendEntry(d, d->cellBorders);
  if (!border) return false;
  docResetCellBorder(border);
  border->sides[0] = {2, 3, {17, 33, 50}};
  const uint16_t boldIndex = static_cast<uint16_t>(d->charFormats.count - 2);
  const uint16_t bigIndex = static_cast<uint16_t>(d->charFormats.count - 1);
  // Layouts on shipped stocks.
  const char* parts[] = {"KV-FF2-A4", "KV-JC-A4", "KV-DVD-A4"};
  LAYOUTSETSTR* set = nullptr;
  for (int32_t n = 0; n < layouts; ++n) {
    const std::u16string ref = ShippedRef(parts[n % 3]);
    if (ref.empty()) return false;
    set = winSetupLayoutSet(nullptr, nullptr, d, view, ref.c_str(), -1, 0, 0, nullptr, nullptr, nullptr, 0, 0,
                            nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, set, n, 1);
    if (!set) return false;
  }
  set->name = mfDupText(d, u"Summer Mix project");
  // Two rows per block, both sides; the first row of the first two blocks
  // shows the shared picture on its front.
  int32_t shared = 0;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      if (!mfSetDefaultRows(d, block, 2)) return false;
      for (int32_t r = 0; r < 2; ++r) {
        LABELDESIGNSTR& row = block->rows[r];
        row.flags = MFROW_WRAP;
        row.playlist = r == 0 ? 0 : -1;
        LABELSIDESTR& front = row.sides[0];
        LABELSIDESTR& back = row.sides[1];
        if (r == 0 && shared < 2) {
          PictureSide(&front, image);
          ++shared;
        } else {
          front.flags = MFSIDE_FILL;
          const uint8_t fill[6] = {0, 1, 100, 0, static_cast<uint8_t>(4 + r), 0};
          std::memcpy(front.colourFill, fill, 6);
        }
        back.flags = MFSIDE_FILL;
        const uint8_t backFill[6] = {0, 1, 100, 0, 7, 0};
        std::memcpy(back.colourFill, backFill, 6);
        // The scheme in force is the one the backgrounds give, as after
        // any change of a side's background.
        for (int32_t side = 0; side < 2; ++side)
          mfApplyColourScheme(set, &row, mfBlockDesign(set, n, b), b, n, side, row.sides[side].flags);
      }
    }
  // Pages for every design row's two sides.
  int32_t designs = 0;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
      designs = std::max(designs, mfBlock(set, n, b)->designCount);
  if (d->pageCount < 2 * designs && !mfAddPages(d, 2 * designs - d->pageCount)) return false;
  // Objects: one of every kind on page 0, text frames on the pages of the
  // rows.
  if (!sampleobjects::AddObjects(d, image, false)) return false;
  OBJECTSTR* last = d->pages[0].firstObject;
  while (last && last->next) last = last->next;
  if (!AddTextFrame(d, 0, 600, 3000, u"Summer Mix, volume two", boldIndex, bigIndex, &last)) return false;
  OBJECTSTR* back = nullptr;
  if (!AddTextFrame(d, 1, 600, 600, u"Track list on the back", boldIndex, bigIndex, &back)) return false;
  // The first disc's design: the objects stand on the label, whose
  // top-left corner lies at (6600, 6600) of its design page: the picture
  // covers the disc, the title and the group of shapes lie across it, the
  // other kinds below the hole.
  {
    const int32_t o = STK_DESIGN_ORIGIN;
    struct Place {
      uint8_t type;
      int32_t x, y, w, h;
    } places[] = {{OBJ_PICTURE, 0, 0, 5575, 5575},    {OBJ_TEXTFRAME, 1600, 600, 0, 0},
                  {OBJ_GROUP, 1600, 3500, 0, 0},      {OBJ_TABLE, 1590, 5000, 0, 0},
                  {OBJ_TEXTEFFECT, 1400, 4100, 2775, 800}, {OBJ_BARCODE, 1600, 4300, 0, 0},
                  {OBJ_CIRCTEXT, 250, 250, 5075, 5075}, {OBJ_OLE, 3000, 4300, 0, 0}};
    for (OBJECTSTR* ob = d->pages[0].firstObject; ob; ob = ob->next) {
      if (ob->type == OBJ_TEXTFRAME && ob->x == 600) {
        // "Summer Mix, volume two" across the middle.
        ob->x = o + 400;
        ob->y = o + 1900;
        continue;
      }
      for (const Place& pl : places)
        if (pl.type == ob->type) {
          const int32_t dx = o + pl.x - ob->x, dy = o + pl.y - ob->y;
          ob->x += dx;
          ob->y += dy;
          if (ob->type == OBJ_GROUP)
            for (OBJECTSTR* m = static_cast<GROUPSTR*>(ob)->firstMember; m; m = m->next) {
              m->x += dx;
              m->y += dy;
            }
          else if (ob->type == OBJ_PICTURE || ob->type == OBJ_TEXTEFFECT || ob->type == OBJ_CIRCTEXT) {
            ob->width = pl.w;
            ob->height = pl.h;
          }
          break;
        }
    }
    // The text effect "Summer" below the hole, in a standard face: yellow
    // letters outlined in black. The curved text runs round the disc's
    // rim, centred at its top, on a band three characters deep (a click
    // inside the band's inner circle reaches the objects there).
    for (OBJECTSTR* ob = d->pages[0].firstObject; ob; ob = ob->next)
      if (ob->type == OBJ_TEXTEFFECT) {
        StyleEffect(d, static_cast<TEXTEFFECTSTR*>(ob), 0, false);
      } else if (ob->type == OBJ_CIRCTEXT) {
        auto* c = static_cast<CIRCTEXTSTR*>(ob);
        const int32_t size = c->charFormat < d->charFormats.count ? d->charFormats.entries[c->charFormat].size : 0;
        c->settings[0] = 1;
        c->settings[1] = static_cast<int16_t>(std::max(0, c->width - 3 * std::max(size, 0)));
      }
    for (OBJECTSTR* ob = d->pages[0].firstObject; ob; ob = ob->next)
      if (ob->type == OBJ_PICTURE) {
        auto* pic = static_cast<PICTURESTR*>(ob);
        pic->pictureX = pic->pictureY = 0;
        pic->pictureWidth = pic->pictureHeight = 5575;
      }
    // The picture is the back-most object of the disc (the last of the
    // list), under the title.
    OBJECTSTR* picture = nullptr;
    for (OBJECTSTR* ob = d->pages[0].firstObject; ob; ob = ob->next)
      if (ob->type == OBJ_PICTURE) picture = ob;
    if (picture && picture->next) {
      if (picture->previous) picture->previous->next = picture->next;
      else d->pages[0].firstObject = picture->next;
      picture->next->previous = picture->previous;
      OBJECTSTR* tail = picture->next;
      while (tail->next) tail = tail->next;
      tail->next = picture;
      picture->previous = tail;
      picture->next = nullptr;
    }
    back->x = o + 400;
    back->y = o + 400;
    // The insert's front and its tray card carry their own titles.
    // (Layout 1 only when the project has it.)
    if (set->layoutCount > 1) {
      const struct {
        int32_t block, x, y;
        const char16_t* words;
      } inserts[] = {{0, 600, 2400, u"Summer Mix, the insert"}, {1, 900, 2400, u"Summer Mix, track list"}};
      for (const auto& in : inserts) {
        const int32_t page = stkDesignPageIndex(set, in.block, 0, 5, 1);
        if (page < 0 || page >= d->pageCount) continue;
        OBJECTSTR* tail = d->pages[page].firstObject;
        while (tail && tail->next) tail = tail->next;
        if (!AddTextFrame(d, page, o + in.x, o + in.y, in.words, boldIndex, bigIndex, &tail)) return false;
        tail->layout = 1;
        tail->block = in.block;
        tail->design = 0;
      }
      // The insert's front carries the text effect too, large, above its
      // title.
      const int32_t page = stkDesignPageIndex(set, 0, 0, 5, 1);
      if (page >= 0 && page < d->pageCount) {
        OBJECTSTR* tail = d->pages[page].firstObject;
        while (tail && tail->next) tail = tail->next;
        auto* e = static_cast<TEXTEFFECTSTR*>(objAllocate(d, OBJ_TEXTEFFECT));
        if (!e) return false;
        e->text = sampleobjects::PoolText(d, u"Summer");
        e->envelope = static_cast<GXENVELOPE*>(vpAlloc(d->pools[0], sizeof(GXENVELOPE)));
        if (!e->text || !e->envelope) return false;
        e->envelopeCount = 1;
        e->x = o + 600;
        e->y = o + 600;
        e->width = 4400;
        e->height = 1500;
        StyleEffect(d, e, 0, true);
        if (objLinkToPage(d, e, tail, page, 0) != 1) return false;
        e->layout = 1;
        e->block = 0;
        e->design = 0;
      }
    }
  }
  for (int32_t i = 0; i < extraFrames; ++i) {
    const int32_t page = i % d->pageCount;
    OBJECTSTR* tail = d->pages[page].firstObject;
    while (tail && tail->next) tail = tail->next;
    if (!AddTextFrame(d, page, 120 * (i % 50), 120 * (i % 80),
                      u"Track " + kvos::ToUtf16(std::to_string(i)) +
                          u" of the long list of songs on this disc, with its artist, album and year of release",
                      boldIndex, bigIndex, &tail))
      return false;
  }
  // A counter, a playlist and a merge source.
  const int32_t c = mrgFindOrAddCounter(d, u"Serial", 1);
  if (c < 0) return false;
  d->counters[c].start = 1;
  d->counters[c].step = 1;
  d->counters[c].current = 1;
  d->counters[c].limit = 9999;
  gxCopyString(d->counters[c].format, u"####", MRG_COUNTER_TEXT);
  GXPOOL* pool = d->pools[DOCPOOL_MAIN];
  d->playlists = static_cast<PLAYLISTSTR*>(vpAlloc(pool, sizeof(PLAYLISTSTR)));
  if (!d->playlists) return false;
  std::memset(d->playlists, 0, sizeof(PLAYLISTSTR));
  d->playlistCount = 1;
  PLAYLISTSTR& pl = d->playlists[0];
  plSetSectionValue(pool, plFindOrAddSection(pool, &pl.sections, &pl.sectionCount, 3, 0), u"Summer Mix");
  PLSECTIONSTR* table = plFindOrAddSection(pool, &pl.sections, &pl.sectionCount, PL_TABLE_FIELD, 0);
  if (!table) return false;
  plAddColumn(pool, table, u"12");
  table->rowCount = 2;
  table->rows = static_cast<PLROWSTR*>(vpAlloc(pool, 2 * sizeof(PLROWSTR)));
  if (!table->rows) return false;
  for (int32_t r = 0; r < 2; ++r) {
    table->rows[r].count = 1;
    table->rows[r].values = static_cast<GXSTR*>(vpAlloc(pool, sizeof(GXSTR)));
    table->rows[r].values[0] = gxCloneString(pool, r ? u"Second song" : u"First song");
  }
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(pool, u"/home/user/Labels/names.csv");
  d->mergeDriver = 3;
  d->flags |= DOCF_FIELD_NAMES;
  d->modified = 1;
  return true;
}

// A merge field naming a column of the merge source, its value buffer
// empty and filled for no record yet: start 3, length, kind 0, buffer
// offset 6, capacity, record 0x8001, blank-line flag 1, column, 0, the
// buffer, then 255, length, 3.
inline std::u16string MergeField(int32_t column) {
  constexpr char16_t capacity = 24;
  std::u16string e = {3, capacity + 6, 0, 6, capacity, 0x8001, 1, static_cast<char16_t>(column), 0};
  e.append(capacity, u'\0');
  e += std::u16string{255, capacity + 6, 3};
  return e;
}

// The switch to character format `index` inside a text.
inline std::u16string FormatCode(uint16_t index) {
  const char16_t code[] = {TC_FORMAT, 0, static_cast<char16_t>(index), 0, TC_FORMAT};
  return std::u16string(code, 5);
}

// ---------------------------------------------------------------------------
// The shipped sample's look. Build() above makes the document the tests
// work on (one object of every kind, plain colours); the file in samples/
// is that document dressed as a user would finish it: soft colours and
// blends behind every design, titles and track lists set large enough to
// read, nothing laid over anything else, and the disc block bound to an
// adaptive design whose generated frame carries each disc's edition.

// The blend behind the first design of the disc and the insert: a sunset
// from warm yellow at the top through coral to plum at the bottom, as a
// small PNG image (32 x 32 pixels, stored without compression) that the
// renderer scales smoothly to the label.
inline std::string SunsetPng() {
  constexpr int kW = 32, kH = 32;
  auto lerp = [](uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
      const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      out |= static_cast<uint32_t>(ca + (cb - ca) * t + 0.5) << shift;
    }
    return out;
  };
  std::string raw;
  for (int y = 0; y < kH; ++y) {
    const double t = y / double(kH - 1);
    // 0xRRGGBB stops: honey, coral, plum.
    const uint32_t c = t < 0.55 ? lerp(0xFFD37A, 0xFF8A6B, t / 0.55) : lerp(0xFF8A6B, 0x7A3F8C, (t - 0.55) / 0.45);
    raw += '\0';
    for (int x = 0; x < kW; ++x) {
      raw += static_cast<char>(c >> 16);
      raw += static_cast<char>((c >> 8) & 0xFF);
      raw += static_cast<char>(c & 0xFF);
    }
  }
  auto be32 = [](std::string& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
  };
  auto crc = [](const std::string& b) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : b) {
      c ^= byte;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  auto chunk = [&](std::string& png, const char* type, const std::string& data) {
    be32(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    be32(png, crc(body));
  };
  // One stored deflate block (the image is well under 64 KB) in a zlib
  // stream.
  std::string z = "\x78\x01";
  z += '\x01';
  z += static_cast<char>(raw.size() & 0xFF);
  z += static_cast<char>(raw.size() >> 8);
  z += static_cast<char>(~raw.size() & 0xFF);
  z += static_cast<char>((~raw.size() >> 8) & 0xFF);
  z += raw;
  uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, (b << 16) | a);
  std::string head;
  be32(head, kW);
  be32(head, kH);
  head += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", head);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

// The adaptive design the sample's disc block names, written beside the
// sample: one plain-text field "Edition" (default "volume two") and one
// layout "Summer" whose only object is a text frame bound to it, under the
// title, in a template the size of the disc (so the frame lands where it
// is drawn here), in the document's standard face at 15 points.
inline constexpr char16_t kDesignFile[] = u"summer.dst";
inline constexpr int32_t kEditionX = 400, kEditionY = 1650, kEditionW = 4775, kEditionH = 450;
inline designfixture::Bytes SampleDesignFile(int32_t labelWidth, int32_t labelHeight, const PARAFMTSTR& centred) {
  using namespace designfixture;
  Section fields{10, 0, {}};
  Bytes& b = fields.data;
  for (uint32_t v : {0u, 1u, uint32_t(labelWidth), uint32_t(labelHeight), 0u, 1u, 1u, 100u}) U16(b, v);
  Str(b, u"Summer disc");
  U32(b, 0);
  U16(b, 2);  // kind: plain text
  U16(b, 0);
  Str(b, u"volume two");
  Str(b, u"Edition");
  Str(b, u"");
  for (uint32_t v : {1u, 0u, 0u, 0u, 0u, 0u}) U16(b, v);
  Str(b, u"Summer");
  Str(b, u"");
  Str(b, u"");
  Str(b, u"Plain");
  U16(b, 1);
  TextFrame(b, 1, kEditionX, kEditionY, kEditionW, kEditionH);
  U16(b, 0);  // paragraph format of the field
  U16(b, 0);  // default font index
  // 15 points (250 units of 1/1200 inch), bold, in white (colour 7 of
  // the standard table), readable on either disc's background.
  Section format{1, 1, {}};
  for (int16_t v : {int16_t{0}, int16_t{0}, int16_t{250}, int16_t{0}}) U16(format.data, static_cast<uint16_t>(v));
  U16(format.data, 7);
  for (uint8_t v : {0, 0, 7, 50, 50, 0, 0, 0}) format.data.push_back(v);
  // The field's paragraphs centred.
  Section paragraph{2, 1, {}};
  U16(paragraph.data, centred.flags);
  paragraph.data.push_back(centred.mixed);
  paragraph.data.push_back(centred.value);
  for (int16_t v : centred.values) U16(paragraph.data, static_cast<uint16_t>(v));
  for (uint16_t v : {uint16_t{0}, uint16_t{0}, centred.tabList, centred.bullet, centred.valueWord, centred.border})
    U16(paragraph.data, v);
  return Container({Version(8, 95), OneFont(u"Arial"), format, paragraph, fields});
}

// A colour of the document's table, added when it is missing; its index.
inline uint8_t Colour(DOCUMENTSTR* d, const char16_t* name, uint32_t rgb) {
  GXCOLORTAB* table = d->colours.entries;
  int32_t count = d->colours.count;
  const int32_t i = gxAddColorToTable(name, nullptr, rgb, 8, &table, &count);
  d->colours.entries = table;
  d->colours.count = count;
  return static_cast<uint8_t>(i < 0 || i > 253 ? 0 : i);
}

// A character format like the default one in `size` (a multiple of the
// default's), weight class `weight` and colour `colour`; its index.
inline uint16_t Format(DOCUMENTSTR* d, double size, uint16_t weight, uint8_t colour) {
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* f = AppendEntry(d, d->charFormats);
  if (!f) return 0;
  *f = base;
  f->size = static_cast<int16_t>(base.size * size);
  f->attributes = static_cast<uint16_t>((base.attributes & ~CF_WEIGHT) | weight);
  f->color = colour;
  return static_cast<uint16_t>(d->charFormats.count - 1);
}

// A text frame of one paragraph on the design page of a row's side, at
// (x, y) from the label's top-left corner, in front of the side's other
// objects; null when a step fails.
inline TEXTFRAMESTR* AddDesignFrame(DOCUMENTSTR* d, int32_t layout, int32_t block, int32_t row, int32_t side,
                                    const std::u16string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                                    uint16_t paraFormat) {
  const int32_t page = stkDesignPageIndex(d->layoutSet, block, row, side ? 6 : 5, layout);
  if (page < 0 || page >= d->pageCount) return nullptr;
  auto* frame = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
  if (!frame) return nullptr;
  frame->store = sampleobjects::NewStore(d, TS_KIND_FRAME, frame);
  if (!frame->store) return nullptr;
  frame->content = OBJROTRECT{0, 0, w, h};
  winInitFrameSpec(&frame->attrs);
  docConvertShade(d, &frame->attrs.shade1);
  PARAGRAPHSTR* p = Paragraph(d, text);
  PARAGRAPHSTR* end = Paragraph(d, u"");
  if (!p || !end) return nullptr;
  p->paraFormat = end->paraFormat = paraFormat;
  docFreeParagraphChain(d, frame->store->first);
  p->next = end;
  end->previous = p;
  end->sequence = 1;
  frame->store->first = p;
  LAYOUTENTRYSTR& area = frame->store->layout[0];
  area.paragraph = p;
  area.right = static_cast<int16_t>(area.left + w);
  area.bottom = static_cast<int16_t>(area.top + h);
  area.width = w;
  frame->x = STK_DESIGN_ORIGIN + x;
  frame->y = STK_DESIGN_ORIGIN + y;
  frame->width = w;
  frame->height = h;
  if (objLinkToPage(d, frame, nullptr, page, 0) != 1) return nullptr;
  frame->layout = static_cast<decltype(frame->layout)>(layout);
  frame->block = static_cast<decltype(frame->block)>(block);
  frame->design = static_cast<decltype(frame->design)>(row);
  return frame;
}

// A table of `rows` rows of three cells (number, title, length) in
// character format `format`, each row ruled above by border box `border`,
// on the first disc's design at (x, y) from the label's corner; in front
// of the side's other objects. false when a step fails.
inline bool AddTrackTable(DOCUMENTSTR* d, const std::vector<std::array<std::u16string, 3>>& rows, uint16_t format,
                          int16_t border, int32_t x, int32_t y) {
  constexpr int16_t kWidths[3] = {300, 2200, 500}, kRow = 300;
  auto* table = static_cast<TABLEOBJSTR*>(objAllocate(d, OBJ_TABLE));
  if (!table) return false;
  const int32_t count = static_cast<int32_t>(rows.size());
  table->grid = txtAllocTableGrid(d, count, 3 * count);
  if (!table->grid) return false;
  TABLEGRIDSTR* g = table->grid;
  g->ownerKind = TG_OWNER_TABLE;
  g->owner = table;
  g->width = kWidths[0] + kWidths[1] + kWidths[2];
  for (int32_t r = 0; r < count; ++r) g->rowArray[r].cellCount = 3;
  docLinkTableRows(g);
  for (int32_t r = 0; r < count; ++r) {
    TABLEROWSTR& row = g->rowArray[r];
    row.minHeight = row.height = kRow;
    row.top = static_cast<int16_t>(kRow * r);
    int16_t cx = 0;
    for (int32_t c = 0; c < 3; ++c) {
      TABLECELLSTR& cell = row.firstCell[c];
      cell.x = cx;
      cell.width = kWidths[c];
      cell.contentHeight = kRow;
      cell.border = border;
      cx = static_cast<int16_t>(cx + kWidths[c]);
      auto* store = sampleobjects::NewStore(d, TS_KIND_CELL, g);
      PARAGRAPHSTR* p = Paragraph(d, FormatCode(format) + rows[r][c]);
      PARAGRAPHSTR* end = Paragraph(d, u"");
      if (!store || !p || !end) return false;
      docFreeParagraphChain(d, store->first);
      p->next = end;
      end->previous = p;
      end->sequence = 1;
      store->first = p;
      txtSetEntryParagraph(&store->layout[0], p);
      cell.content = store;
      cell.flags = TCF_STORE;
    }
  }
  table->x = STK_DESIGN_ORIGIN + x;
  table->y = STK_DESIGN_ORIGIN + y;
  table->width = g->width;
  table->height = kRow * count;
  return objLinkToPage(d, table, nullptr, 0, 0) == 1;
}

// A side's background: a blend of kind `kind` (240 left to right, 241 top
// to bottom, 244 from the middle out) from `from` to `to`.
inline void BlendSide(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t row, int32_t side, uint8_t kind,
                      uint8_t from, uint8_t to) {
  LABELDESIGNSTR& r = mfBlock(set, layout, block)->rows[row];
  LABELSIDESTR& s = r.sides[side];
  s.flags = MFSIDE_FILL;
  const uint8_t fill[6] = {0, kind, 0, 0, from, to};
  std::memcpy(s.colourFill, fill, 6);
  mfApplyColourScheme(set, &r, mfBlockDesign(set, layout, block), block, layout, side, s.flags);
}

// Whether an object belongs to the design cell of a layout's block's row.
inline bool InCell(const OBJECTSTR* o, int32_t layout, int32_t block, int32_t row) {
  return o->layout == layout && o->block == block && o->design == row;
}

// Unlinks and frees the objects of `type` of a row's side (every kind
// with type 0).
inline void DropObjects(DOCUMENTSTR* d, int32_t layout, int32_t block, int32_t row, int32_t side, uint8_t type) {
  const int32_t page = stkDesignPageIndex(d->layoutSet, block, row, side ? 6 : 5, layout);
  if (page < 0 || page >= d->pageCount) return;
  for (OBJECTSTR* o = d->pages[page].firstObject; o;) {
    OBJECTSTR* next = o->next;
    if ((type == 0 || o->type == type) && InCell(o, layout, block, row) && objUnlinkFromPage(d, o)) objFree(d, o);
    o = next;
  }
}

// The size of a block's label.
inline SIZE LabelSize(LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  RECT r{};
  int32_t angle = 0;
  if (!stkLabelRect(set, block, 0, 5, 0, &r, &angle, layout)) return SIZE{0, 0};
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The shipped sample's places, from each label's top-left corner (the disc
// is 5575 units across, its hole in the middle; nothing of the first disc
// lies within 3 mm of the hole).
inline constexpr int32_t kTitleY = 950, kTitleH = 700;
inline constexpr int32_t kEffectX = 1400, kEffectY = 3450, kEffectW = 2775, kEffectH = 800;
inline constexpr int32_t kTableX = 1287, kTableY = 4350;
inline constexpr int32_t kFieldY = 4700, kFieldH = 400;
inline const char16_t* const kTracks[] = {u"1  Sunrise on the Pier", u"2  Salt and Lemonade", u"3  Tide Tables",
                                          u"4  Long Evenings",      u"5  Lanterns",           u"6  The Last Ferry"};

// Dresses the document Build() made (with both layouts) as the shipped
// sample; the design file `design` (written beside the document) is given
// to the disc block and its rows generated, so that opening the sample
// finds nothing to generate. false when a step fails.
inline bool Dress(VIEWSTR* view, const std::u16string& design) {
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  if (!set || set->layoutCount < 2) return false;
  const uint8_t white = NearestColour(d, 0xFFFFFF);
  const uint8_t plum = Colour(d, u"Plum", 0x5C2848);
  const uint8_t teal = Colour(d, u"Lagoon", 0x9C8A1E);
  const uint8_t night = Colour(d, u"Night", 0x4A2414);
  const uint8_t cream = Colour(d, u"Cream", 0xE1F6FF);
  const uint8_t sand = Colour(d, u"Sand", 0x9CD8F2);
  const uint16_t title = Format(d, 3.0, 7, plum), titleLight = Format(d, 3.0, 7, white);
  const uint16_t line = Format(d, 1.4, 4, plum), lineLight = Format(d, 1.4, 4, white);
  const uint16_t head = Format(d, 1.8, 7, plum), headLight = Format(d, 1.8, 7, cream);
  const uint16_t ring = Format(d, 1.3, 7, white), cell = Format(d, 1.2, 4, white);
  PARAFMTSTR centred = d->paraFormats.entries[0];
  centred.flags = static_cast<uint16_t>((centred.flags & ~0x0007u) | 2);
  const int32_t centredIndex = docInternParaFormat(d, &centred, -1);
  if (centredIndex < 0) return false;
  const uint16_t centre = static_cast<uint16_t>(centredIndex);
  const SIZE disc = LabelSize(set, 0, 0), front = LabelSize(set, 1, 0), tray = LabelSize(set, 1, 1);
  if (disc.cx < 4000 || front.cx < 4000 || tray.cx < 4000) return false;
  const int32_t o = STK_DESIGN_ORIGIN;

  // The first disc: the fixture's plain texts go; the title, the effect,
  // the table and the ring text take their places.
  const int32_t discPage = stkDesignPageIndex(set, 0, 0, 5, 0);
  if (discPage < 0 || discPage >= d->pageCount) return false;
  for (OBJECTSTR* ob = d->pages[discPage].firstObject; ob; ob = ob->next)
    if (ob->type == OBJ_TEXTFRAME && InCell(ob, 0, 0, 0) && ob->x == o + 400 && ob->y == o + 1900) {
      if (!objUnlinkFromPage(d, ob)) return false;
      objFree(d, ob);
      break;
    }
  DropObjects(d, 0, 0, 0, 0, OBJ_OLE);
  DropObjects(d, 0, 0, 0, 0, OBJ_TABLE);
  for (OBJECTSTR* ob = d->pages[discPage].firstObject; ob; ob = ob->next) {
    if (!InCell(ob, 0, 0, 0)) continue;
    if (ob->type == OBJ_TEXTEFFECT) {
      ob->x = o + kEffectX, ob->y = o + kEffectY, ob->width = kEffectW, ob->height = kEffectH;
      auto* e = static_cast<TEXTEFFECTSTR*>(ob);
      e->content.width = e->width;
      e->content.height = e->height;
      e->appearance.outlineColour = plum;
    } else if (ob->type == OBJ_CIRCTEXT) {
      auto* c = static_cast<CIRCTEXTSTR*>(ob);
      c->text = sampleobjects::PoolText(d, u"sixteen songs for long evenings");
      c->charFormat = ring;
      const int32_t size = d->charFormats.entries[ring].size;
      c->settings[1] = static_cast<int16_t>(std::max(0, c->width - 3 * std::max(size, 0)));
    }
  }
  // The barcode goes to the tray card, where a case carries it.
  for (OBJECTSTR* ob = d->pages[discPage].firstObject; ob; ob = ob->next)
    if (ob->type == OBJ_BARCODE && InCell(ob, 0, 0, 0)) {
      const int32_t page = stkDesignPageIndex(set, 1, 0, 5, 1);
      if (page < 0 || !objUnlinkFromPage(d, ob) || objLinkToPage(d, ob, nullptr, page, 0) != 1) return false;
      objSetPageIndex(ob, page);
      ob->layout = 1, ob->block = 1, ob->design = 0;
      ob->x = o + tray.cx - 2700, ob->y = o + 3700;
      ob->width = 2100, ob->height = 1000;
      // No margins: the bars' box is the whole object. A UPC-A number of
      // its full 12 digits, its check digit right.
      auto* bar = static_cast<BARCODESTR*>(ob);
      bar->content = OBJROTRECT{0, 0, 2100, 1000};
      bar->text = sampleobjects::PoolText(d, u"036000291452");
      break;
    }
  if (!AddDesignFrame(d, 0, 0, 0, 0, FormatCode(title) + u"Summer Mix", 400, kTitleY, disc.cx - 800, kTitleH, centre))
    return false;
  // The first songs in a table, ruled in cream.
  CELLBORDERSTR* rule = AppendEntry(d, d->cellBorders);
  if (!rule) return false;
  docResetCellBorder(rule);
  rule->sides[0] = {2, cream, {12, 0, 0}};
  if (!AddTrackTable(d, {{u"1", u"Sunrise on the Pier", u"3:42"}, {u"2", u"Salt and Lemonade", u"4:05"}}, cell,
                     static_cast<int16_t>(d->cellBorders.count - 1), kTableX, kTableY))
    return false;
  // The cover picture goes to the tray card, beside the track list.
  for (OBJECTSTR* ob = d->pages[discPage].firstObject; ob; ob = ob->next)
    if (ob->type == OBJ_PICTURE && InCell(ob, 0, 0, 0)) {
      const int32_t page = stkDesignPageIndex(set, 1, 0, 5, 1);
      if (page < 0 || !objUnlinkFromPage(d, ob) || objLinkToPage(d, ob, nullptr, page, 0) != 1) return false;
      objSetPageIndex(ob, page);
      ob->layout = 1, ob->block = 1, ob->design = 0;
      ob->x = o + tray.cx - 2700, ob->y = o + 1300;
      ob->width = ob->height = 2100;
      auto* pic = static_cast<PICTURESTR*>(ob);
      pic->pictureWidth = pic->pictureHeight = 2100;
      break;
    }
  // Its back: the track list on cream.
  DropObjects(d, 0, 0, 0, 1, OBJ_TEXTFRAME);
  BlendSide(set, 0, 0, 0, 1, 241, cream, sand);
  BlendSide(set, 0, 0, 1, 1, 241, cream, sand);

  // The second disc: lagoon blue deepening to night from the middle out,
  // lettered in white, with the merge field for whom it was made.
  BlendSide(set, 0, 0, 1, 0, 244, teal, night);
  if (!AddDesignFrame(d, 0, 0, 1, 0, FormatCode(titleLight) + u"Summer Mix", 400, kTitleY, disc.cx - 800, kTitleH,
                      centre) ||
      !AddDesignFrame(d, 0, 0, 1, 0, FormatCode(lineLight) + u"made for " + MergeField(0), 800, kEffectY,
                      disc.cx - 1600, kFieldH, centre) ||
      !AddDesignFrame(d, 0, 0, 1, 0, FormatCode(lineLight) + u"six songs for the night drive", 800, kFieldY - 400,
                      disc.cx - 1600, kFieldH, centre))
    return false;

  // The insert's front: the sunset with the arched effect, the title
  // beneath it.
  {
    DropObjects(d, 1, 0, 0, 0, OBJ_TEXTFRAME);
    if (!AddDesignFrame(d, 1, 0, 0, 0, FormatCode(head) + u"volume two", 400, 2400, front.cx - 800, 600, centre) ||
        !AddDesignFrame(d, 1, 0, 0, 0, FormatCode(line) + u"sixteen songs for long evenings", 400, 3100,
                        front.cx - 800, 450, centre))
      return false;
  }
  // The tray card: the track list on sand.
  {
    DropObjects(d, 1, 1, 0, 0, OBJ_TEXTFRAME);
    BlendSide(set, 1, 1, 0, 0, 240, cream, sand);
    if (!AddDesignFrame(d, 1, 1, 0, 0, FormatCode(head) + u"Summer Mix, track list", 700, 500, tray.cx - 1400, 600,
                        centre))
      return false;
    for (int32_t i = 0; i < 6; ++i)
      if (!AddDesignFrame(d, 1, 1, 0, 0, FormatCode(line) + kTracks[i], 1400, 1300 + 420 * i, 4000, 400, 0))
        return false;
  }
  // The second row of the insert: after dark.
  BlendSide(set, 1, 0, 1, 0, 241, teal, night);
  BlendSide(set, 1, 1, 1, 0, 240, night, plum);
  if (!AddDesignFrame(d, 1, 0, 1, 0, FormatCode(titleLight) + u"Summer Mix", 400, 1600, front.cx - 800, 900, centre) ||
      !AddDesignFrame(d, 1, 0, 1, 0, FormatCode(headLight) + u"after dark", 400, 2700, front.cx - 800, 600, centre) ||
      !AddDesignFrame(d, 1, 1, 1, 0, FormatCode(headLight) + u"After dark, track list", 700, 500, tray.cx - 1400, 600,
                      centre))
    return false;
  for (int32_t i = 0; i < 6; ++i)
    if (!AddDesignFrame(d, 1, 1, 1, 0, FormatCode(lineLight) + kTracks[5 - i], 1400, 1300 + 420 * i, 4000, 400, 0))
      return false;
  for (int32_t b = 0; b < 2; ++b) {
    BlendSide(set, 1, b, 0, 1, 241, cream, sand);
    BlendSide(set, 1, b, 1, 1, 241, cream, sand);
  }

  // The merge source: the mailing sample's list beside it.
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(d->pools[DOCPOOL_MAIN], u"mailing.csv");

  // The disc block's adaptive design, its field's value per disc, and
  // its rows generated from it.
  BLOCKSTR* block = mfBlock(set, 0, 0);
  gxCopyString(block->designFile, kDesignFile, 129);
  if (!set->designs[0]) set->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
  if (!set->designs[0]) return false;
  MFDESIGNSTR* opened = docOpenDesignFile(design.c_str(), stkBlockDef(set, 0, 0), 1);
  if (!opened || opened->fieldCount < 1) return false;
  set->designs[0][0] = opened;
  const char16_t* editions[] = {u"volume two", u"after dark"};
  for (int32_t r = 0; r < block->designCount && r < 2; ++r) {
    int32_t index = -1;
    MFFIELDSTR* entry = mfFindFieldEntry(d, &opened->fields[0], &block->rows[r], &index);
    if (!entry) return false;
    entry->value = mfDupText(d, editions[r]);
    entry->flags |= MFFIELD_SHOWN;
    view->layout = 0, view->block = 0, view->design = r;
    if (!mfRegenerateDesignRow(set, d, view, 0, r)) return false;
  }
  view->layout = view->block = view->design = 0;
  return true;
}

// Writes the view's document as `name` with the preview picture a save
// of the designer gives it (what file managers show as its thumbnail).
inline int32_t SaveWithPreview(VIEWSTR* view, const GXCHAR* name) {
  DOCUMENTSTR* d = view->document;
  uint32_t previewSize = 0;
  void* preview = winMakeDocPreview(view, d->layoutSet, 1024, 1024, &previewSize);
  const int32_t ok = preview ? docSaveFile(nullptr, d, d->layoutSet, name, 0, preview, previewSize) : 0;
  vmFree(preview);
  return ok;
}

// Writes the sample project as `name` in the current folder: the cover
// picture is written beside it as "cover.png" while the project is built
// and saved, so that every name the file records is the same wherever it
// is made. 1 or 0.
inline int32_t WriteSample(const GXCHAR* name) {
  const std::string cover = SunsetPng();
  FILE* png = std::fopen("cover.png", "wb");
  if (!png) return 0;
  const bool written = std::fwrite(cover.data(), 1, cover.size(), png) == cover.size();
  if (std::fclose(png) != 0 || !written) return 0;
  VIEWSTR* view = winLoadDocument(nullptr);
  int32_t ok = view && Build(view, u"cover.png") ? 1 : 0;
  // The adaptive design beside the sample, made for its disc.
  if (ok) {
    const SIZE disc = LabelSize(view->document->layoutSet, 0, 0);
    ok = disc.cx > 0 && disc.cy > 0 ? 1 : 0;
    PARAFMTSTR centred = view->document->paraFormats.entries[0];
    centred.flags = static_cast<uint16_t>((centred.flags & ~0x0007u) | 2);
    const designfixture::Bytes design = SampleDesignFile(disc.cx, disc.cy, centred);
    const std::string designName = kvos::ToUtf8(kDesignFile);
    FILE* f = ok ? std::fopen(designName.c_str(), "wb") : nullptr;
    ok = f && std::fwrite(design.data(), 1, design.size(), f) == design.size() ? 1 : 0;
    if (f && std::fclose(f) != 0) ok = 0;
    ok = ok && Dress(view, kDesignFile) ? 1 : 0;
  }
  if (ok) {
    DOCUMENTSTR* d = view->document;
    // Saved as the designer lays an opened document out, so the file opens
    // and saves again byte for byte.
    winPlacePageObjects(d, view);
    gxCopyString(d->path, name, 261);
    ok = SaveWithPreview(view, name);
  }
  if (view) winFreeLoadedDocument(view);
  std::remove("cover.png");
  return ok;
}

// A text frame of one paragraph in paragraph format `paraFormat` on the
// first disc design (page 0), at (x, y) from the label's top-left corner.
inline bool AddLabelFrame(DOCUMENTSTR* d, const std::u16string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                          OBJECTSTR** last, uint16_t paraFormat = 0) {
  auto* frame = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
  if (!frame) return false;
  frame->store = sampleobjects::NewStore(d, TS_KIND_FRAME, frame);
  if (!frame->store) return false;
  frame->content = OBJROTRECT{0, 0, w, h};
  winInitFrameSpec(&frame->attrs);
  docConvertShade(d, &frame->attrs.shade1);
  PARAGRAPHSTR* p = Paragraph(d, text);
  PARAGRAPHSTR* end = Paragraph(d, u"");
  if (!p || !end) return false;
  p->paraFormat = end->paraFormat = paraFormat;
  docFreeParagraphChain(d, frame->store->first);
  p->next = end;
  end->previous = p;
  end->sequence = 1;
  frame->store->first = p;
  LAYOUTENTRYSTR& area = frame->store->layout[0];
  area.paragraph = p;
  area.right = static_cast<int16_t>(area.left + w);
  area.bottom = static_cast<int16_t>(area.top + h);
  area.width = w;
  frame->x = STK_DESIGN_ORIGIN + x;
  frame->y = STK_DESIGN_ORIGIN + y;
  frame->width = w;
  frame->height = h;
  if (objLinkToPage(d, frame, *last, 0, 0) != 1) return false;
  *last = frame;
  return true;
}

// The records of the mailing sample's merge source: a line of field names,
// then one person a line. Written as UTF-16 with a byte-order mark, the
// form of a merge file that holds letters of any script.
inline const char16_t kMailingCsv[] =
    u"Name,City\r\n"
    u"Zoë Ångström,Malmö\r\n"
    u"José Núñez,Córdoba\r\n"
    u"Chloé Moreau,Besançon\r\n"
    u"Łukasz Wróbel,Gdańsk\r\n"
    u"Ayşe Yılmaz,İzmir\r\n";

// A filled rectangle without an outline on the first disc design (page 0),
// at (x, y) from the label's top-left corner, behind everything before it.
inline bool AddLabelBand(DOCUMENTSTR* d, uint8_t colour, int32_t x, int32_t y, int32_t w, int32_t h,
                         OBJECTSTR** last) {
  auto* band = static_cast<SHAPEOBJSTR*>(objAllocate(d, OBJ_RECTANGLE));
  if (!band) return false;
  band->fill = SHADESTR{0, 1, 100, 0, colour, 0};
  band->outline = BORDERLINESTR{};
  band->x = STK_DESIGN_ORIGIN + x;
  band->y = STK_DESIGN_ORIGIN + y;
  band->width = w;
  band->height = h;
  if (objLinkToPage(d, band, *last, 0, 0) != 1) return false;
  *last = band;
  return true;
}

// Fills the document of `view` (made by winLoadDocument(nullptr)) as the
// mailing sample: one design for the discs of a two-up sheet on white,
// a cyan band across the disc above the hole with the title in
// it, and below the hole the merge fields Name (large, bold) and City of
// the source `csv`, every line centred. false when a step fails.
inline bool BuildMailing(VIEWSTR* view, const std::u16string& csv) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || d->charFormats.count < 1) return false;
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* name = AppendEntry(d, d->charFormats);
  if (!name) return false;
  *name = base;
  name->size = static_cast<int16_t>(base.size * 2);
  name->attributes = static_cast<uint16_t>((base.attributes & ~CF_WEIGHT) | 7);
  const uint16_t nameIndex = static_cast<uint16_t>(d->charFormats.count - 1);
  CHARFMTSTR* title = AppendEntry(d, d->charFormats);
  if (!title) return false;
  *title = base;
  title->size = static_cast<int16_t>(base.size * 2);
  title->attributes = static_cast<uint16_t>((base.attributes & ~CF_WEIGHT) | 7);
  const uint16_t titleIndex = static_cast<uint16_t>(d->charFormats.count - 1);
  // Centred paragraphs (alignment 2 in the low bits of the flags).
  if (d->paraFormats.count < 1) return false;
  PARAFMTSTR centred = d->paraFormats.entries[0];
  centred.flags = static_cast<uint16_t>((centred.flags & ~0x0007u) | 2);
  const int32_t centredIndex = docInternParaFormat(d, &centred, -1);
  if (centredIndex < 0) return false;
  const uint16_t centre = static_cast<uint16_t>(centredIndex);
  if (d->frameAttributes && !docConvertShade(d, &d->frameAttributes->shade1)) return false;
  if (d->frameShade && !docConvertShade(d, d->frameShade)) return false;
  const std::u16string ref = ShippedRef("KV-FF2-A4");
  if (ref.empty()) return false;
  LAYOUTSETSTR* set = winSetupLayoutSet(nullptr, nullptr, d, view, ref.c_str(), -1, 0, 0, nullptr, nullptr, nullptr,
                                        0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 1);
  if (!set) return false;
  set->name = mfDupText(d, u"Summer Mix mailing");
  // One design for every disc of the sheet: each disc takes the next
  // record. White on both sides.
  for (int32_t b = 0; b < stkBlockCount(set, 0); ++b) {
    BLOCKSTR* block = mfBlock(set, 0, b);
    if (!mfSetDefaultRows(d, block, 1)) return false;
    LABELDESIGNSTR& row = block->rows[0];
    row.flags = MFROW_WRAP;
    row.playlist = -1;
    for (int32_t side = 0; side < 2; ++side) {
      row.sides[side].flags = MFSIDE_FILL;
      const uint8_t fill[6] = {0, 1, 100, 0, NearestColour(d, 0xFFFFFF), 0};
      std::memcpy(row.sides[side].colourFill, fill, 6);
      mfApplyColourScheme(set, &row, mfBlockDesign(set, 0, b), b, 0, side, row.sides[side].flags);
    }
  }
  if (d->pageCount < 2 && !mfAddPages(d, 2 - d->pageCount)) return false;
  OBJECTSTR* last = d->pages[0].firstObject;
  while (last && last->next) last = last->next;
  // The disc is 5575 units across with the hole at its middle. Above the
  // hole, in the band: the title; below it: the name and the city.
  if (!AddLabelFrame(d, FormatCode(titleIndex) + u"Summer Mix", 800, 1050, 3975, 600, &last, centre) ||
      !AddLabelFrame(d, u"made for", 800, 3450, 3975, 350, &last, centre) ||
      !AddLabelFrame(d, FormatCode(nameIndex) + MergeField(0), 800, 3800, 3975, 600, &last, centre) ||
      !AddLabelFrame(d, u"in " + MergeField(1), 800, 4450, 3975, 400, &last, centre) ||
      !AddLabelBand(d, NearestColour(d, 0xFFFF00), 0, 800, 5575, 1100, &last))
    return false;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(d->pools[DOCPOOL_MAIN], csv.c_str());
  d->mergeDriver = 3;
  d->flags |= DOCF_FIELD_NAMES;
  d->modified = 1;
  return true;
}

// Writes the mailing sample as `name` in the current folder and its merge
// source as `csv` beside it. 1 or 0.
inline int32_t WriteMailing(const GXCHAR* name, const std::string& csv) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t* p = kMailingCsv; *p; ++p) {
    bytes += static_cast<char>(*p & 0xFF);
    bytes += static_cast<char>(*p >> 8);
  }
  FILE* f = std::fopen(csv.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !written) return 0;
  VIEWSTR* view = winLoadDocument(nullptr);
  int32_t ok = view && BuildMailing(view, kvos::ToUtf16(csv)) ? 1 : 0;
  if (ok) {
    DOCUMENTSTR* d = view->document;
    winPlacePageObjects(d, view);
    gxCopyString(d->path, name, 261);
    ok = SaveWithPreview(view, name);
  }
  if (view) winFreeLoadedDocument(view);
  return ok;
}

}  // namespace sampleproject
