// Copying format-table entries and whole format tables between documents,
// and the character-format summary resolution.
#include "store/fmtcopy.h"

#include <cstring>
#include <vector>

#include "doc/fmttables.h"
#include "doc/pages.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "text/charstyles.h"
#include "text/tablists.h"
#include "text/charfmt.h"
#include "text/colorremap.h"

namespace {

// Styles name their base styles; a chain of bases deeper than this is a
// loop and is refused.
constexpr int32_t kMaxStyleDepth = 64;

int32_t MapCharStyle(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index, int32_t depth);

// A character format's font and colour into the target; the style is left.
bool MapFontAndColour(DOCUMENTSTR* s, DOCUMENTSTR* t, CHARFMTSTR* f) {
  if (static_cast<uint16_t>(f->font) != 0x8000) {
    int32_t font = docMapFont(s, t, f->font);
    if (font < 0) return false;
    f->font = static_cast<int16_t>(font);
  }
  return txtRemapColorIndexes(s, t, &f->color, 1) != 0;
}

int32_t MapCharFormat(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index, int32_t depth) {
  if (!s || !t || index < 0 || index >= s->charFormats.count) return -1;
  CHARFMTSTR f = s->charFormats.entries[index];
  f.freeMark = 0;
  if (!MapFontAndColour(s, t, &f)) return -1;
  if (f.style >= 0 && f.style < s->charStyles.count) {
    int32_t style = MapCharStyle(s, t, f.style, depth + 1);
    if (style < 0) return -1;
    f.style = static_cast<int16_t>(style);
  }
  return txtAddCharFormat(t, &f, -1);
}

int32_t MapCharStyle(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index, int32_t depth) {
  if (!s || !t || index < 0 || index >= s->charStyles.count || depth > kMaxStyleDepth) return -1;
  CHARSTYLESTR style = s->charStyles.entries[index];
  int32_t found = dlgFindCharStyle(t, style.name);
  if (found >= 0) return found;
  if (style.baseStyle == index || style.baseStyle < 0) {
    style.baseStyle = -1;  // its own base in the target too
  } else {
    int32_t base = MapCharStyle(s, t, style.baseStyle, depth + 1);
    if (base < 0) return -1;
    style.baseStyle = static_cast<int16_t>(base);
  }
  if (style.charFormat >= s->charFormats.count) return -1;
  // The style's own format: the style field is set by the store.
  CHARFMTSTR f = s->charFormats.entries[style.charFormat];
  f.freeMark = 0;
  if (!MapFontAndColour(s, t, &f)) return -1;
  return dlgStoreCharStyle(t, &style, &f);
}

}  // namespace

int32_t docMapFont(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) {
  if (!s || !t || index < 0 || index >= s->fonts.count) return -1;
  DOCFONTSTR font = s->fonts.entries[index];
  font.flags &= 0x7F;
  return txtAddFont(t, &font);
}

int32_t docMapCharFormat(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) { return MapCharFormat(s, t, index, 0); }

int32_t docMapCharStyle(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) { return MapCharStyle(s, t, index, 0); }

namespace {

int32_t MapParaStyle(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index);

// Depth of the paragraph-style mapping under way (styles, their formats and
// their base and next styles call each other); one copy runs at a time on
// the user-interface thread.
int32_t gParaStyleDepth = 0;

}  // namespace

int32_t docMapParaStyle(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) {
  if (gParaStyleDepth >= kMaxStyleDepth) return -1;
  ++gParaStyleDepth;
  int32_t result = MapParaStyle(s, t, index);
  --gParaStyleDepth;
  return result;
}

namespace {

int32_t MapParaStyle(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) {
  if (!s || !t || index < 0 || index >= s->paraStyles.count) return -1;
  PARASTYLESTR style = s->paraStyles.entries[index];
  int32_t found = docFindParaStyle(t, style.name);
  if (found >= 0) return found;
  // Added first with its links zeroed, so that the formats and styles that
  // name it find it while they are mapped.
  PARASTYLESTR first = style;
  first.baseStyle = first.nextStyle = first.paraFormat = 0;
  first.flags |= STYLE_NEWDEF;
  int32_t added = docStoreParaStyle(t, &first);
  if (added < 0) return -1;
  int32_t format = docMapParaFormat(s, t, style.paraFormat);
  int32_t base = style.baseStyle == index ? added : docMapParaStyle(s, t, style.baseStyle);
  int32_t next = style.nextStyle == index ? added : docMapParaStyle(s, t, style.nextStyle);
  if (format < 0 || base < 0 || next < 0) return -1;
  style.paraFormat = static_cast<uint16_t>(format);
  style.baseStyle = static_cast<uint16_t>(base);
  style.nextStyle = static_cast<uint16_t>(next);
  style.flags |= STYLE_NEWDEF;
  return docStoreParaStyle(t, &style);
}

}  // namespace

int32_t docMapBullet(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) {
  if (!s || !t || index < 0 || index >= s->bullets.count) return -1;
  BULLETSTR b = s->bullets.entries[index];
  b.kind &= 0xFF7F;
  if (b.kind == 4) {
    int32_t f = docMapCharFormat(s, t, b.charFormat);
    if (f < 0) return -1;
    b.charFormat = static_cast<uint16_t>(f);
  }
  if (b.color <= 0xFF) {
    uint8_t colour = static_cast<uint8_t>(b.color);
    if (!txtRemapColorIndexes(s, t, &colour, 1)) return -1;
    b.color = colour;
  }
  return docInternBullet(t, &b);
}

int32_t docMapBorder(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) {
  if (!s || !t || index < 0 || index >= s->paraBorders.count) return -1;
  BORDERSTR b = s->paraBorders.entries[index];
  b.flags &= 0x7F;
  if (!txtRemapLineColors(s, t, &b.outline, 1) || !txtRemapBoxLineColors(s, t, b.sides) ||
      !txtRemapShadeColors(s, t, &b.shade, 1))
    return -1;
  return docInternBorder(t, &b);
}

int32_t docMapTabList(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) {
  if (!s || !t || index < 0 || index >= s->tabLists.count) return -1;
  TABLISTSTR list = s->tabLists.entries[index];
  if (list.count < 0) list.count = 0;
  return dlgInternTabList(t, &list);
}

int32_t docMapParaFields(DOCUMENTSTR* s, DOCUMENTSTR* t, PARAFMTSTR* f) {
  int32_t style = docMapParaStyle(s, t, f->style);
  if (style < 0) return 0;
  f->style = static_cast<uint16_t>(style);
  int32_t cf = docMapCharFormat(s, t, f->charFormat);
  if (cf < 0) return 0;
  f->charFormat = static_cast<uint16_t>(cf);
  int32_t tabs = docMapTabList(s, t, f->tabList);
  if (tabs < 0) return 0;
  f->tabList = static_cast<uint16_t>(tabs);
  int32_t bullet = docMapBullet(s, t, f->bullet);
  if (bullet < 0) return 0;
  f->bullet = static_cast<uint16_t>(bullet);
  int32_t border = docMapBorder(s, t, f->border);
  if (border < 0) return 0;
  f->border = static_cast<uint16_t>(border);
  return 1;
}

int32_t docMapParaFormat(DOCUMENTSTR* s, DOCUMENTSTR* t, int32_t index) {
  if (!s || !t || index < 0 || index >= s->paraFormats.count) return -1;
  PARAFMTSTR f = s->paraFormats.entries[index];
  f.flags &= 0x7FFF;
  if (!docMapParaFields(s, t, &f)) return -1;
  return docInternParaFormat(t, &f, -1);
}

void docResolveMixedCharFormat(CHARFMTSTR* s, const CHARFMTSTR* c) {
  int16_t* words[4] = {&s->style, &s->font, &s->size, &s->value};
  const int16_t* from[4] = {&c->style, &c->font, &c->size, &c->value};
  for (int i = 0; i < 4; ++i)
    if (static_cast<uint16_t>(*words[i]) == 0x8000) *words[i] = *from[i];
  uint8_t* bytes[5] = {&s->smallCaps, &s->color, &s->spacing, &s->pitch, &s->superSize};
  const uint8_t* fromBytes[5] = {&c->smallCaps, &c->color, &c->spacing, &c->pitch, &c->superSize};
  for (int i = 0; i < 5; ++i)
    if (*bytes[i] == 255) *bytes[i] = *fromBytes[i];
  if (s->offset == 127) s->offset = c->offset;
  // Mixed bits of the attribute groups.
  static const uint8_t kMixed[6] = {1, 2, 4, 8, 16, 64};
  static const uint16_t kGroups[6] = {0x000F, 0x0030, 0x0080, 0x0800, 0x0200, 0x0040};
  for (int i = 0; i < 6; ++i)
    if (s->mixed & kMixed[i])
      s->attributes = static_cast<uint16_t>((s->attributes & ~kGroups[i]) | (c->attributes & kGroups[i]));
  s->mixed = 0;
}

// ---------------------------------------------------------------------------
// Whole tables copied into another document.

namespace {

// The most entries a stored table holds (the reader's limit).
constexpr int32_t kMaxTableEntries = 0xFFFF;

// The format tables of one document, apart from its colours.
struct FormatTables {
  DOCTABLE<DOCFONTSTR> fonts{};
  DOCTABLE<CHARFMTSTR> charFormats{};
  DOCTABLE<PARAFMTSTR> paraFormats{};
  DOCTABLE<CHARSTYLESTR> charStyles{};
  DOCTABLE<PARASTYLESTR> paraStyles{};
  DOCTABLE<PAGEFMTSTR> pageFormats{};
  DOCTABLE<SECTIONFMTSTR> sectionFormats{};
  DOCTABLE<TABLISTSTR> tabLists{};
  DOCTABLE<BULLETSTR> bullets{};
  DOCTABLE<BORDERSTR> paraBorders{};
  DOCTABLE<CELLBORDERSTR> cellBorders{};
};

// Calls f with each table of the document and the same table of the set.
template <typename F>
void EachTable(DOCUMENTSTR* d, FormatTables* t, F&& f) {
  f(d->fonts, t->fonts);
  f(d->charFormats, t->charFormats);
  f(d->paraFormats, t->paraFormats);
  f(d->charStyles, t->charStyles);
  f(d->paraStyles, t->paraStyles);
  f(d->pageFormats, t->pageFormats);
  f(d->sectionFormats, t->sectionFormats);
  f(d->tabLists, t->tabLists);
  f(d->bullets, t->bullets);
  f(d->paraBorders, t->paraBorders);
  f(d->cellBorders, t->cellBorders);
}

// Releasing a table's array and what its entries own.
template <typename T>
void FreeEntries(DOCUMENTSTR*, DOCTABLE<T>& t) {
  vmFree(t.entries);
  t = DOCTABLE<T>{};
}
void FreeEntries(DOCUMENTSTR*, DOCTABLE<TABLISTSTR>& t) {
  for (int32_t i = 0; t.entries && i < t.count; ++i) vmFree(t.entries[i].stops);
  vmFree(t.entries);
  t = DOCTABLE<TABLISTSTR>{};
}
void FreeEntries(DOCUMENTSTR* d, DOCTABLE<PAGEFMTSTR>& t) {
  for (int32_t i = 0; t.entries && i < t.count; ++i) docFreeReadPages(d, t.entries[i].masterPages, t.entries[i].masterCount);
  vmFree(t.entries);
  t = DOCTABLE<PAGEFMTSTR>{};
}

// What copied entries must not share with the source's: nothing for most
// records; a tab list's stops get a block of their own; a page format
// keeps neither the source's master pages nor the page it was laid out on.
template <typename T>
bool OwnParts(DOCUMENTSTR*, const DOCTABLE<T>&, DOCTABLE<T>&) {
  return true;
}
bool OwnParts(DOCUMENTSTR* target, const DOCTABLE<TABLISTSTR>& from, DOCTABLE<TABLISTSTR>& made) {
  // No copy may point at the source's stops while they are made: a
  // failure frees the copies' blocks.
  for (int32_t i = 0; i < made.count; ++i) made.entries[i].stops = nullptr;
  for (int32_t i = 0; i < made.count; ++i) {
    const TABLISTSTR& list = from.entries[i];
    if (list.count <= 0) continue;  // empty, or a free entry
    if (!list.stops) return false;
    const uint32_t bytes = static_cast<uint32_t>(list.count) * sizeof(TABSTOPSTR);
    auto* stops = static_cast<TABSTOPSTR*>(vpAlloc(target->pools[DOCPOOL_FORMAT], bytes));
    if (!stops) return false;
    std::memcpy(stops, list.stops, bytes);
    made.entries[i].stops = stops;
  }
  return true;
}
bool OwnParts(DOCUMENTSTR*, const DOCTABLE<PAGEFMTSTR>&, DOCTABLE<PAGEFMTSTR>& made) {
  for (int32_t i = 0; i < made.count; ++i) {
    made.entries[i].masterPages = nullptr;
    made.entries[i].masterCount = 0;
    made.entries[i].layoutPage = -1;
  }
  return true;
}

// The colour bytes of copied entries, mapped from the source's colour
// table into the target's; free entries are left alone.
template <typename T>
bool MapColours(DOCUMENTSTR*, DOCUMENTSTR*, DOCTABLE<T>&) {
  return true;
}
bool MapColours(DOCUMENTSTR* s, DOCUMENTSTR* t, DOCTABLE<CHARFMTSTR>& made) {
  for (int32_t i = 0; i < made.count; ++i) {
    CHARFMTSTR& f = made.entries[i];
    if (f.freeMark != CHARFMT_FREE && !txtRemapColorIndexes(s, t, &f.color, 1)) return false;
  }
  return true;
}
bool MapColours(DOCUMENTSTR* s, DOCUMENTSTR* t, DOCTABLE<BULLETSTR>& made) {
  for (int32_t i = 0; i < made.count; ++i) {
    BULLETSTR& b = made.entries[i];
    if ((b.kind & 0x80) || b.color > 0xFF) continue;
    uint8_t colour = static_cast<uint8_t>(b.color);
    if (!txtRemapColorIndexes(s, t, &colour, 1)) return false;
    b.color = colour;
  }
  return true;
}
bool MapColours(DOCUMENTSTR* s, DOCUMENTSTR* t, DOCTABLE<BORDERSTR>& made) {
  for (int32_t i = 0; i < made.count; ++i) {
    BORDERSTR& b = made.entries[i];
    if (b.flags & 0x80) continue;
    if (!txtRemapLineColors(s, t, &b.outline, 1) || !txtRemapBoxLineColors(s, t, b.sides) ||
        !txtRemapShadeColors(s, t, &b.shade, 1))
      return false;
  }
  return true;
}
bool MapColours(DOCUMENTSTR* s, DOCUMENTSTR* t, DOCTABLE<CELLBORDERSTR>& made) {
  for (int32_t i = 0; i < made.count; ++i) {
    CELLBORDERSTR& b = made.entries[i];
    if (b.freeWord) continue;
    if (!txtRemapBoxLineColors(s, t, b.sides) || !txtRemapShadeColors(s, t, &b.shade, 1)) return false;
  }
  return true;
}
bool MapColours(DOCUMENTSTR* s, DOCUMENTSTR* t, DOCTABLE<SECTIONFMTSTR>& made) {
  for (int32_t i = 0; i < made.count; ++i) {
    SECTIONFMTSTR& f = made.entries[i];
    if (!(f.flags & SECT_FREE) && !txtRemapLineColors(s, t, &f.separator, 1)) return false;
  }
  return true;
}

// A copy of one table in the target's pool; an empty table gives none.
template <typename T>
bool CopyTable(DOCUMENTSTR* source, DOCUMENTSTR* target, const DOCTABLE<T>& from, DOCTABLE<T>& made) {
  made = DOCTABLE<T>{};
  if (from.count < 0 || from.count > kMaxTableEntries || (from.count > 0 && !from.entries)) return false;
  if (from.count == 0) return true;
  const uint32_t bytes = static_cast<uint32_t>(from.count) * sizeof(T);
  auto* entries = static_cast<T*>(vpAlloc(target->pools[DOCPOOL_FORMAT], bytes));
  if (!entries) return false;
  std::memcpy(static_cast<void*>(entries), from.entries, bytes);
  made = DOCTABLE<T>{entries, from.count};
  return OwnParts(target, from, made) && MapColours(source, target, made);
}

}  // namespace

int32_t txtCopyFormatTables(DOCUMENTSTR* source, DOCUMENTSTR* target) {
  if (!source || !target || source == target || !target->pools[DOCPOOL_FORMAT]) return 0;
  if (target->colours.count < 0 || (target->colours.count > 0 && !target->colours.entries)) return 0;
  // Mapping adds colours to the target's table: what it held is put back
  // when the copy fails.
  const int32_t colourCount = target->colours.count;
  const std::vector<GXCOLORTAB> colours(target->colours.entries, target->colours.entries + colourCount);
  FormatTables made;
  bool ok = true;
  EachTable(source, &made, [&](auto& from, auto& copy) {
    if (ok) ok = CopyTable(source, target, from, copy);
  });
  if (!ok) {
    EachTable(source, &made, [&](auto&, auto& copy) { FreeEntries(target, copy); });
    if (colourCount > 0) std::memcpy(target->colours.entries, colours.data(), colours.size() * sizeof(GXCOLORTAB));
    target->colours.count = colourCount;
    return 0;
  }
  EachTable(target, &made, [&](auto& own, auto& copy) {
    if (!copy.entries) return;  // the source has none: the target keeps its own
    FreeEntries(target, own);
    own = copy;
  });
  // Cached fonts are known by the document's font and format indexes, which
  // now name the source's entries.
  txtFreeFontCache(target);
  return 1;
}
