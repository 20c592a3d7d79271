// Brush and pen caches: sixteen brushes and sixteen pens of the drawing
// layer, asked for by description and replaced least recently used, and
// the translation of document colours and fill records into brushes.
#include <cstring>

#include "canvas/paint.h"
#include "gxwin/colortab.h"

namespace {

// The ready-made solid brushes of the sixteen standard colours.
constexpr uint32_t kStandard[16] = {
    0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
    0x7F0000, 0x7F7F00, 0x007F00, 0x7F007F, 0x00007F, 0x007F7F, 0x7F7F7F, 0xC0C0C0,
};
// Filled one by one on first request in StandardBrush and released by objFreeDrawCaches;
// objFreeBrushCache leaves them alone. They carry no stamp and take no part in replacement.
HBRUSH g_standard[16] = {};

HBRUSH StandardBrush(int32_t i) {
  if (!g_standard[i]) g_standard[i] = gxCreateSolidBrush(kStandard[i]);
  return g_standard[i];
}

// The key holds resolved colour values, not document indices. When an index comes to mean another
// colour, the lookup misses and a new brush is made, while the old entry ages out.
struct BrushEntry {
  HBRUSH brush;
  uint32_t colour1, colour2;
  uint8_t kind, value1, value2, patternSet;
  uint32_t stamp;
};
struct PenEntry {
  HPEN pen;
  int16_t width;
  uint32_t colour;
  uint32_t stamp;
};

// An unused entry has stamp 0, below that of a filled one, so Victim picks empty slots before it
// replaces a brush in use.
BrushEntry g_brushes[16] = {};
// The shell's pattern bitmaps, pattern p = set * 13 + kind - 2.
HBITMAP g_patterns[26] = {};
PenEntry g_pens[16] = {};
// One counter for brushes and pens, raised on a hit as well as on a creation, so the smallest
// stamp in a table marks the entry left unasked for longest.
uint32_t g_use = 0;

// Index of the smallest stamp; on a tie the lowest index wins. With stamps 7, 3, 9 and zeros after
// them, the fourth slot (index 3) is chosen.
template <typename E>
int32_t Victim(E (&entries)[16]) {
  int32_t v = 0;
  for (int32_t i = 1; i < 16; ++i)
    if (entries[i].stamp < entries[v].stamp) v = i;
  return v;
}

// The two colours of a fill record (255: light and dark grey).
void FillColours(DOCUMENTSTR* document, const SHADESTR* fill, int32_t print, uint32_t* c1, uint32_t* c2) {
  *c1 = fill->color1 == 255 ? 0xC0C0C0 : objGetColorValue(document, fill->color1, print);
  *c2 = fill->color2 == 255 ? 0x7F7F7F : objGetColorValue(document, fill->color2, print);
}

}  // namespace

void objSetTextColour(DOCUMENTSTR* document, HDC dc, int32_t index, int32_t print) {
  gxSetTextColor(dc, objGetColorValue(document, index, print));
}

HBRUSH objGetSolidBrush(DOCUMENTSTR* document, int32_t index, int32_t print) {
  // Index 255 means black here, whereas FillColours turns it into one of two greys.
  if (index == 255) return StandardBrush(0);
  const uint32_t c = objGetColorValue(document, index, print);
  // A document may give a low index a colour of its own; the ready-made brush serves only while
  // the resolved value still equals the standard one.
  if (index >= 0 && index < 16 && c == kStandard[index]) return StandardBrush(index);
  for (auto& e : g_brushes) {
    // The second colour is left out of the test: a kind 1 fill of value 100 is built from its
    // first colour, so an entry made by objGetFillBrush can be shared.
    if (e.brush && e.colour1 == c && e.kind == 1 && e.value1 == 100) {
      e.stamp = ++g_use;
      return e.brush;
    }
  }
  BrushEntry& v = g_brushes[Victim(g_brushes)];
  // The cache owns its handles. A caller must not delete one, nor keep it across later requests,
  // since replacement deletes it here.
  if (v.brush) gxDeleteBrush(v.brush);
  v = BrushEntry{gxCreateSolidBrush(c), c, 0, 1, 100, 0, 0, ++g_use};
  return v.brush;
}

int32_t objFillSpecToLogBrush(DOCUMENTSTR* document, const SHADESTR* fill, GXLOGBRUSH* out,
                              int32_t patternSet, int32_t print) {
  if (!fill || !out) return 0;
  *out = GXLOGBRUSH{};
  // No fill still counts as a described brush and answers 1, while objGetFillBrush answers null
  // for the same record.
  if (fill->kind == 0) {
    out->style = 1;
    return 1;
  }
  uint32_t c1, c2;
  FillColours(document, fill, print, &c1, &c2);
  out->colour = c1;
  out->colour2 = c2;
  const uint8_t k = fill->kind;
  // The two pattern sets: thirteen patterns each, for kinds 2 to 14.
  auto pattern = [&](int32_t kind) { return static_cast<uint32_t>((kind - 2) + (patternSet ? 13 : 0)); };
  if (k == 1) {
    const uint8_t v = fill->value1;
    // For kind 1 the value is a share of the first colour: 0 gives the second colour alone, 50
    // gives style 6 with param 50, 100 to 254 give the first colour alone, and 255 takes the
    // pattern of kind 14.
    if (v == 0) {
      out->style = 0;
      out->colour = c2;
      out->colour2 = c1;
    } else if (v == 255) {
      out->style = 3;
      out->param = pattern(14);
    } else if (v < 100) {
      out->style = 6;
      out->param = v;
    } else {
      out->style = 0;
    }
    return 1;
  }
  // Kinds 240 to 254 become styles 8 to 22. The two values are packed low byte first: 10 and 2
  // give 10 + 2 * 256 = 522.
  if (k >= 240 && k <= 254) {
    out->style = k - 232u;
    out->param = fill->value1 | (uint32_t{fill->value2} << 8);
    return 1;
  }
  // Kind 2 of the first set is pattern 0 and kind 14 of the second is 12 + 13 = 25, the last slot
  // of g_patterns.
  if (k >= 2 && k <= 14) {
    out->style = 3;
    out->param = pattern(k);
    return 1;
  }
  // Kind 255 is a mixed mark, not a fill: like kinds 15 to 239 it has no brush.
  return 0;
}

HBRUSH objGetFillBrush(DOCUMENTSTR* document, const SHADESTR* fill, int32_t patternSet, int32_t print) {
  if (!fill || fill->kind == 0 || fill->kind == 255) return nullptr;
  uint32_t c1, c2;
  FillColours(document, fill, print, &c1, &c2);
  const uint8_t set = patternSet ? 1 : 0;
  for (auto& e : g_brushes) {
    if (e.brush && e.colour1 == c1 && e.colour2 == c2 && e.kind == fill->kind && e.value1 == fill->value1 &&
        e.value2 == fill->value2 && e.patternSet == set) {
      e.stamp = ++g_use;
      return e.brush;
    }
  }
  GXLOGBRUSH lb;
  // Translated before a slot is chosen, so a kind without a brush does not cost a cached one its
  // place.
  if (!objFillSpecToLogBrush(document, fill, &lb, patternSet, print)) return nullptr;
  BrushEntry& v = g_brushes[Victim(g_brushes)];
  if (v.brush) gxDeleteBrush(v.brush);
  HBRUSH made = nullptr;
  // Without a bitmap for the pattern, or when its brush cannot be made, the description itself
  // goes to the window library.
  if (lb.style == 3 && lb.param < 26 && g_patterns[lb.param])
    made = gxCreatePatternBrush(g_patterns[lb.param], lb.colour, lb.colour2);
  if (!made) made = gxCreateBrushIndirect(&lb);
  v = BrushEntry{made, c1, c2, fill->kind, fill->value1, fill->value2, set, ++g_use};
  return v.brush;
}

HPEN objGetPen(DOCUMENTSTR* document, int32_t width, int32_t index, int32_t print) {
  const uint32_t c = objGetColorValue(document, index, print);
  const int16_t w = static_cast<int16_t>(width);
  for (auto& e : g_pens) {
    if (e.pen && e.width == w && e.colour == c) {
      e.stamp = ++g_use;
      return e.pen;
    }
  }
  // A negative width is kept in the key as asked, though the pen is made with width 0, so the next
  // request with that width finds it.
  PenEntry& v = g_pens[Victim(g_pens)];
  if (v.pen) gxDeletePen(v.pen);
  v = PenEntry{gxCreatePen(0, w < 0 ? 0 : w, c), w, c, ++g_use};
  return v.pen;
}

void objMakePenSpec(DOCUMENTSTR* document, int32_t width, int32_t index, OBJPENSPEC* out, int32_t print) {
  if (!out) return;
  out->style = width == 0 ? 5 : 0;
  out->width = out->height = width;
  out->colour = objGetColorValue(document, index, print);
}

// Stores the handles without taking ownership; null empties the table. Pattern brushes already
// cached stay as they are.
void objSetPatternBitmaps(const HBITMAP (*sets)[13]) {
  for (int32_t p = 0; p < 26; ++p) g_patterns[p] = sets ? sets[p / 13][p % 13] : nullptr;
}

// Drops the brushes and the pattern handles together; pens and standard brushes remain usable.
void objFreeBrushCache() {
  for (auto& e : g_brushes) {
    if (e.brush) gxDeleteBrush(e.brush);
    e = BrushEntry{};
  }
  objSetPatternBitmaps(nullptr);
}

void objFreeDrawCaches() {
  for (auto& e : g_brushes) {
    if (e.brush) gxDeleteBrush(e.brush);
    e = BrushEntry{};
  }
  for (auto& e : g_pens) {
    if (e.pen) gxDeletePen(e.pen);
    e = PenEntry{};
  }
  for (auto& b : g_standard) {
    if (b) gxDeleteBrush(b);
    b = nullptr;
  }
}

// Standard brushes answer 0, as they have no entry. Null is turned away first because empty slots
// hold null handles.
uint32_t objDrawCacheStamp(const void* handle) {
  if (!handle) return 0;
  for (const auto& e : g_brushes)
    if (e.brush == handle) return e.stamp;
  for (const auto& e : g_pens)
    if (e.pen == handle) return e.stamp;
  return 0;
}

// The top byte of the asked colour is ignored in the comparison.
uint32_t objDrawCacheSolidStamp(uint32_t colour) {
  for (const auto& e : g_brushes)
    if (e.brush && e.kind == 1 && e.value1 == 100 && e.colour1 == (colour & 0xFFFFFF)) return e.stamp;
  return 0;
}
