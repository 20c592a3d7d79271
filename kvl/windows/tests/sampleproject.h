// The sample project: a label document with two layouts on shipped stocks
// (a two-up disc sheet, and a jewel-case insert with its tray card), two
// design rows per block with front and back sides, a background picture
// kept in the document and shown by two rows, text frames with several
// character formats, a table, a group, a barcode, circular text, a
// counter, a playlist and a merge source. Used by the sample generator
// (samples/), the whole-document tests, the fuzz seeds and the benchmark.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "canvas/objects.h"
#include "canvas/paint.h"
#include "data/counters.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/effects.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/fmtrecords.h"
#include "store/fmttables.h"
#include "store/pararecords.h"
#include "text/charfmt.h"
#include "text/textstore.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/layoutsetup.h"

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

// Writes the sample project as `name` in the current folder: the cover
// picture is written beside it as "cover.png" while the project is built
// and saved, so that every name the file records is the same wherever it
// is made. 1 or 0.
inline int32_t WriteSample(const GXCHAR* name) {
  FILE* png = std::fopen("cover.png", "wb");
  if (!png) return 0;
  const bool written = std::fwrite(kCoverPng, 1, sizeof kCoverPng, png) == sizeof kCoverPng;
  if (std::fclose(png) != 0 || !written) return 0;
  VIEWSTR* view = winLoadDocument(nullptr);
  int32_t ok = view && Build(view, u"cover.png") ? 1 : 0;
  if (ok) {
    DOCUMENTSTR* d = view->document;
    // Saved as the designer lays an opened document out, so the file opens
    // and saves again byte for byte.
    winPlacePageObjects(d, view);
    gxCopyString(d->path, name, 261);
    ok = docSaveFile(nullptr, d, d->layoutSet, name, 0, nullptr, 0);
  }
  if (view) winFreeLoadedDocument(view);
  std::remove("cover.png");
  return ok;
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
    ok = docSaveFile(nullptr, d, d->layoutSet, name, 0, nullptr, 0);
  }
  if (view) winFreeLoadedDocument(view);
  return ok;
}

}  // namespace sampleproject
