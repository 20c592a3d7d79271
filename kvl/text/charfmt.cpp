// Character-format and font tables, font descriptions, the screen-font
// cache, measuring-font selection and the default character format.
#include "text/charfmt.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "doc/services.h"
#include "text/textstore.h"
#include "doc/document.h"

namespace {

// ---------------------------------------------------------------------------
// Tables in the document

bool SetCharFormats(DOCUMENTSTR* document, CHARFMTSTR* table, int32_t count) {
  document->charFormats.entries = table;
  document->charFormats.count = count;
  return true;
}

// The entries and the count are set together: txtFonts hands both out as a pair, and loops over
// the table trust the count.
bool SetFonts(DOCUMENTSTR* document, DOCFONTSTR* table, int32_t count) {
  document->fonts.entries = table;
  document->fonts.count = count;
  return true;
}

// Upper case by subtracting 32, for a to z and for 0xE0 to 0xFE: 0xE9 becomes 0xC9. 0xF7 is the
// division sign and has no capital, so it stays. Units outside these ranges, 0xFF among them,
// compare as they are.
GXCHAR FoldCase(GXCHAR c) {
  if (c >= u'a' && c <= u'z') return static_cast<GXCHAR>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<GXCHAR>(c - 32);
  return c;
}

// Faces compared over at most n units (both end at a 0 unit or at n).
bool SameFace(GXCSTR a, GXCSTR b, int n, bool ignoreCase) {
  for (int i = 0; i < n; ++i) {
    GXCHAR x = a[i], y = b[i];
    if (ignoreCase) x = FoldCase(x), y = FoldCase(y);
    if (x != y) return false;
    // x equals y here, so a 0 means that both faces end at this unit.
    if (x == 0) return true;
  }
  return true;
}

// Copies at most DOCFONT_FACE_UNITS - 1 units and zeroes the rest, so the face always ends in 0
// and keeps nothing of an earlier, longer name. A null source gives an empty face.
void CopyFace(GXCHAR* dst, GXCSTR src) {
  int i = 0;
  for (; src && i < DOCFONT_FACE_UNITS - 1 && src[i]; ++i) dst[i] = src[i];
  for (; i < DOCFONT_FACE_UNITS; ++i) dst[i] = 0;
}

// The installed spelling of a face (compared without case), or null.
const DOCFONTSTR* InstalledFace(GXCSTR face) {
  int32_t count = 0;
  const DOCFONTSTR* fonts = txtInstalledFonts(&count);
  for (int32_t i = 0; i < count; ++i) {
    if (SameFace(fonts[i].face, face, DOCFONT_FACE_UNITS, true)) return &fonts[i];
  }
  return nullptr;
}

// Builds the entry in a local first, so face may point into the slot being filled. The whole slot
// is replaced, its old flags included; a face that winFindFont does not find gets flags and kind
// 0.
void FillFont(DOCFONTSTR* slot, GXCSTR face) {
  DOCFONTSTR entry{};
  txtNormaliseFaceName(&entry, face);
  const DOCFONTSTR* installed = winFindFont(entry.face);
  entry.flags = installed ? installed->flags : 0;
  entry.kind = installed ? installed->kind : 0;
  *slot = entry;
}

// ---------------------------------------------------------------------------
// Screen-font cache and measuring state (process-wide, user-interface thread)

struct FontSlot {
  // The format the font was made for. A later hit by another format that shares the font leaves it
  // as it is; txtFreeUnusedFormatFonts goes by it.
  int32_t formatIndex;
  int16_t font;
  int16_t size;
  uint16_t attributes;
  uint8_t smallCaps;
  uint8_t spacing;
  uint8_t pitch;
  uint8_t superSize;
  const DOCUMENTSTR* document;
  HFONT hfont;  // null: empty slot
  // Value of g_useCounter at the last hit; with no slot empty, the one with the lowest stamp is
  // given up.
  uint32_t stamp;
  bool arial;
  // Widths of the units below 256 in hfont, measured on first use (-1 not
  // yet); valid while widthsFont is hfont.
  HFONT widthsFont;
  int32_t widths[256];
};

FontSlot g_slots[TXT_FONT_SLOTS];
uint32_t g_useCounter = 0;
TXTMEASURESTATE g_measure = {nullptr, nullptr, -1, 0, 0, 0, 0, 0};
// Ascent and descent of the measuring font before the baseline shift.
int32_t g_fontAscent = 0;
int32_t g_fontDescent = 0;

// Line metrics of the measuring font for a format: formats that share a
// font may still differ in their baseline shift.
void ApplyShift(const DOCUMENTSTR* document, int32_t formatIndex) {
  // Starts from the unshifted values each time, so shifts of successive formats do not add up.
  // With ascent 160 and descent 40, a shift of 60 gives 220 and 40, a shift of -40 gives 160 and
  // 80.
  g_measure.ascent = g_fontAscent;
  g_measure.descent = g_fontDescent;
  const int32_t shift = txtBaselineShift(document, formatIndex);
  if (shift > 0) g_measure.ascent += shift;
  if (shift < 0) g_measure.descent -= shift;
}
// The context that txtSelectScreenFont last served and the slot selected in it, kept so that the
// font can be taken out of the context before it is deleted.
HDC g_screenDC = nullptr;
int32_t g_screenSlot = -1;

// Bit 0 of the window library's system-flag word opens all 128 cache slots.
int32_t SlotsInUse() { return (gxSystemFlags() & 1) ? TXT_FONT_SLOTS : TXT_FONT_SLOTS_USED; }

// A slot shows a format when it was made for the same document and Arial
// form from a format with the same font, size, attributes and the bytes
// 11, 13, 14 and 15 (color and offset do not change the font).
bool SlotShows(const FontSlot& s, const DOCUMENTSTR* document, const CHARFMTSTR& f, bool arial) {
  return s.hfont && s.document == document && s.arial == arial && s.font == f.font &&
         s.size == f.size && s.attributes == f.attributes && s.smallCaps == f.smallCaps &&
         s.spacing == f.spacing && s.pitch == f.pitch && s.superSize == f.superSize;
}

// Empties a slot. A font must not be deleted while a context has it selected, so the measuring and
// the screen context get a stock font first and their records are cleared. Both may hold the same
// slot.
void ForgetFontOfSlot(int32_t slot) {
  FontSlot& s = g_slots[slot];
  if (!s.hfont) return;
  if (g_measure.dc && g_measure.slot == slot) {
    gxSelectFont(g_measure.dc, gxGetStockFont(32));
    g_measure.dc = nullptr;
    g_measure.font = nullptr;
    g_measure.slot = -1;
  }
  if (g_screenDC && g_screenSlot == slot) {
    gxSelectFont(g_screenDC, gxGetStockFont(32));
    g_screenDC = nullptr;
    g_screenSlot = -1;
  }
  gxDeleteFont(s.hfont);
  // Clears the stamp, the document and widthsFont too, so nothing of the deleted font can match
  // later.
  s = FontSlot{};
}

// Scales a height by the document's text scale; a numerator or denominator of 0 counts as 1. A
// height of 200 at 3 to 2 becomes 300.
int32_t TextScale(int32_t height, const DOCUMENTSTR* document) {
  const int32_t num = document->textScaleNum ? document->textScaleNum : 1;
  const int32_t den = document->textScaleDen ? document->textScaleDen : 1;
  return num == den ? height : gxSMulDiv(height, num, den);
}

const CHARFMTSTR* FormatAt(const DOCUMENTSTR* document, int32_t index) {
  int32_t count = 0;
  CHARFMTSTR* table = txtCharFormats(document, &count);
  return (table && index >= 0 && index < count) ? &table[index] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

CHARFMTSTR* txtCharFormats(const DOCUMENTSTR* document, int32_t* count) {
  // Without a table the count is given as 0 whatever the document says, so callers can loop over
  // the count without testing the pointer.
  if (count) *count = document && document->charFormats.entries ? document->charFormats.count : 0;
  return document ? static_cast<CHARFMTSTR*>(document->charFormats.entries) : nullptr;
}

DOCFONTSTR* txtFonts(const DOCUMENTSTR* document, int32_t* count) {
  if (count) *count = document && document->fonts.entries ? document->fonts.count : 0;
  return document ? static_cast<DOCFONTSTR*>(document->fonts.entries) : nullptr;
}

int32_t txtCharFormatsEqual(const CHARFMTSTR* a, const CHARFMTSTR* b) {
  if (a->style != b->style || a->font != b->font || a->size != b->size || a->value != b->value ||
      a->attributes != b->attributes || a->color != b->color || a->spacing != b->spacing ||
      a->pitch != b->pitch || a->offset != b->offset || a->smallCaps != b->smallCaps) {
    return 0;
  }
  // The offsets are known to be equal here, so testing one is enough. Without an offset superSize
  // has no effect on the font, and formats that differ only in it share one entry.
  return (a->offset == 0 || a->superSize == b->superSize) ? 1 : 0;
}

int32_t txtAddCharFormat(DOCUMENTSTR* document, const CHARFMTSTR* format, int32_t hint) {
  // Works on a copy: the caller's format stays unchanged, and a format that lies in the table
  // itself is still readable after the table has moved.
  CHARFMTSTR f = *format;
  if (f.superSize == CHARFMT_MIXED_BYTE) f.superSize = 0;
  int32_t count = 0;
  CHARFMTSTR* table = txtCharFormats(document, &count);
  // A format handed out is in use: an equal entry marked free loses the
  // mark, or the next new format would overwrite it while text refers to it.
  int32_t found = -1;
  // The hint is only a guess, checked for range and equality; a right one saves the scan below.
  if (table && hint >= 0 && hint < count && txtCharFormatsEqual(&table[hint], &f)) found = hint;
  for (int32_t i = 0; i < count && found < 0; ++i) {
    if (txtCharFormatsEqual(&table[i], &f)) found = i;
  }
  if (found >= 0) {
    if (table[found].freeMark == CHARFMT_FREE) table[found].freeMark = 0;
    return found;
  }
  // A stored format never carries the free mark either.
  if (f.freeMark == CHARFMT_FREE) f.freeMark = 0;
  // Reusing a free entry leaves every other index as it is, which matters because text refers to
  // formats by index.
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].freeMark == CHARFMT_FREE) {
      table[i] = f;
      return i;
    }
  }
  if (count >= 0xFFFF) return -1;  // indexes are 16-bit
  const uint32_t need = static_cast<uint32_t>(count + 1) * sizeof(CHARFMTSTR);
  CHARFMTSTR* grown = static_cast<CHARFMTSTR*>(
      table ? vpReallocArray(table, need, 5000) : vpAlloc(txtDocPool(document), need));
  // The document still has its old count here; entries and count change only after the new entry
  // has been written.
  if (!grown) return -1;
  grown[count] = f;
  SetCharFormats(document, grown, count + 1);
  return count;
}

// A null face is not looked up and leaves the entry's face empty.
bool txtNormaliseFaceName(DOCFONTSTR* entry, GXCSTR face) {
  const DOCFONTSTR* installed = face ? InstalledFace(face) : nullptr;
  CopyFace(entry->face, installed ? installed->face : face);
  return installed != nullptr;
}

const DOCFONTSTR* txtInstalledFonts(int32_t* count) { return prnInstalledFonts(count); }

int32_t txtAddFont(DOCUMENTSTR* document, const DOCFONTSTR* entry) {
  // Failure falls back on index 0, the first entry of the table.
  if (!entry || !entry->face[0]) return 0;
  int32_t count = 0;
  DOCFONTSTR* table = txtFonts(document, &count);
  for (int32_t i = 0; i < count; ++i) {
    // The comparison minds case, unlike the search of the installed list.
    if (SameFace(table[i].face, entry->face, DOCFONT_FACE_UNITS, false)) {
      if (table[i].flags & DOCFONT_FREE) FillFont(&table[i], entry->face);
      return i;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].flags & DOCFONT_FREE) {
      FillFont(&table[i], entry->face);
      return i;
    }
  }
  // CHARFMTSTR holds the font index in a signed 16-bit field, so the highest index given out is
  // 0x7FFE.
  if (count >= 0x7FFF) return 0;
  const uint32_t need = static_cast<uint32_t>(count + 1) * sizeof(DOCFONTSTR);
  DOCFONTSTR* grown = static_cast<DOCFONTSTR*>(table ? vpRealloc(table, need)
                                                     : vpAlloc(txtDocPool(document), need));
  if (!grown) return 0;
  FillFont(&grown[count], entry->face);
  SetFonts(document, grown, count + 1);
  return count;
}

// ---------------------------------------------------------------------------
// Fonts

void txtCharFormatToFontSpec(const DOCUMENTSTR* document, const CHARFMTSTR* format,
                             GXFONTSPEC* spec, bool arial) {
  *spec = GXFONTSPEC{};
  int32_t height = format->size;
  if (format->offset != 0) {
    // Raised or lowered text is drawn at superSize percent: size 200 at 60 gives 120. The result
    // never falls below one point (1200 / 72 units), so a superSize of 0 still gives a visible
    // height.
    height = gxSMulDiv(format->size, format->superSize, 100);
    const int32_t onePoint = gxSMulDiv(1, 1200, 72);
    if (height < onePoint) height = onePoint;
  }
  // Negative heights become 0 before the cast, which would turn -1 into 65535.
  spec->height = static_cast<uint16_t>(height < 0 ? 0 : height);
  int32_t fontCount = 0;
  const DOCFONTSTR* fonts = txtFonts(document, &fontCount);
  const DOCFONTSTR* entry =
      (fonts && format->font >= 0 && format->font < fontCount) ? &fonts[format->font] : nullptr;
  const uint8_t flags = entry ? entry->flags : 0;
  spec->style = static_cast<uint16_t>((format->attributes & CF_TABLE_BITS) |
                                      ((flags & DOCFONT_KIND_BITS) << GX_FS_KIND_SHIFT));
  spec->spacing = format->spacing;
  spec->width = format->pitch;
  spec->smallCaps = format->smallCaps;
  // The Arial form keeps height, spacing and style bits and replaces only the face and kind, so
  // the document's own face is not looked up.
  if (arial) {
    spec->kind = GX_CS_DEFAULT;
    CopyFace(spec->face, u"Arial");
    return;
  }
  spec->kind = entry ? entry->kind : 0;
  if (entry) {
    const DOCFONTSTR* installed = InstalledFace(entry->face);
    GXCSTR face = installed ? installed->face : entry->face;
    // The terminating 0 comes from the zeroed spec, as the loop copies only the units before it.
    for (int i = 0; i < DOCFONT_FACE_UNITS && face[i]; ++i) spec->face[i] = face[i];
  }
}

// Positive raises, negative lowers: size 200 with offset 30 gives 60. An index outside the table
// gives 0.
int32_t txtBaselineShift(const DOCUMENTSTR* document, int32_t formatIndex) {
  const CHARFMTSTR* f = FormatAt(document, formatIndex);
  if (!f || f->offset == 0) return 0;
  return gxSMulDiv(f->size, f->offset, 100);
}

HFONT txtCreateFormatFont(DOCUMENTSTR* document, const CHARFMTSTR* format, bool arial) {
  if (!document || !format) return nullptr;
  GXFONTSPEC spec;
  txtCharFormatToFontSpec(document, format, &spec, arial);
  // Scaled just as in txtGetScreenFontSlot, so this font has the height a cached one would have.
  spec.height = static_cast<uint16_t>(TextScale(spec.height, document));
  return gxCreateFont(prnMeasuringContext(), &spec);
}

// Looks first in the slot remembered in the format, then in all slots in use, then takes an empty
// slot, and last gives up the least recently used one. The slot found is stamped and remembered in
// the format, which is why f is a reference into the table.
int32_t txtGetScreenFontSlot(DOCUMENTSTR* document, int32_t formatIndex, bool arial) {
  int32_t count = 0;
  CHARFMTSTR* table = txtCharFormats(document, &count);
  if (!table || formatIndex < 0 || formatIndex >= count) return -1;
  CHARFMTSTR& f = table[formatIndex];
  const int32_t used = SlotsInUse();
  auto hit = [&](int32_t slot) {
    g_slots[slot].stamp = ++g_useCounter;
    // The hint byte doubles as the free mark: a free entry keeps its mark.
    if (f.freeMark != CHARFMT_FREE) f.freeMark = static_cast<uint8_t>(slot);
    return slot;
  };
  // The remembered slot may have been given to another font since, or the byte may be the free
  // mark, so it is range-checked and compared before use.
  if (f.freeMark < used && SlotShows(g_slots[f.freeMark], document, f, arial)) {
    return hit(f.freeMark);
  }
  for (int32_t i = 0; i < used; ++i) {
    if (SlotShows(g_slots[i], document, f, arial)) return hit(i);
  }
  int32_t victim = -1;
  for (int32_t i = 0; i < used && victim < 0; ++i) {
    if (!g_slots[i].hfont) victim = i;
  }
  if (victim < 0) {
    // With stamps 7, 3 and 9 the second slot is chosen, having gone unused longest.
    victim = 0;
    for (int32_t i = 1; i < used; ++i) {
      if (g_slots[i].stamp < g_slots[victim].stamp) victim = i;
    }
  }
  // The old font goes before the new one is made. If making it fails, the slot stays empty and the
  // result is -1.
  ForgetFontOfSlot(victim);
  GXFONTSPEC spec;
  txtCharFormatToFontSpec(document, &f, &spec, arial);
  spec.height = static_cast<uint16_t>(TextScale(spec.height, document));
  HFONT font = gxCreateFont(prnMeasuringContext(), &spec);
  if (!font) return -1;
  FontSlot& s = g_slots[victim];
  s.formatIndex = formatIndex;
  s.font = f.font;
  s.size = f.size;
  s.attributes = f.attributes;
  s.smallCaps = f.smallCaps;
  s.spacing = f.spacing;
  s.pitch = f.pitch;
  s.superSize = f.superSize;
  s.document = document;
  s.hfont = font;
  s.arial = arial;
  s.widthsFont = nullptr;
  return hit(victim);
}

// The slot is fetched before the comparison with g_measure, because giving up a font may clear
// that state. When the context already holds the font, only the baseline shift is worked out
// again.
int32_t txtSelectCharFormatFont(DOCUMENTSTR* document, int32_t formatIndex, HDC dc, bool arial) {
  const int32_t slot = txtGetScreenFontSlot(document, formatIndex, arial);
  if (slot < 0 || !dc) return 0;
  HFONT font = g_slots[slot].hfont;
  if (g_measure.dc == dc && g_measure.slot == slot && g_measure.font == font) {
    if (g_screenDC == dc) g_screenSlot = slot;
    ApplyShift(document, formatIndex);
    return 1;
  }
  gxSelectFont(dc, font);
  GXTEXTMETRIC tm{};
  if (!gxGetTextMetric(dc, &tm)) {
    // Clearing the state makes txtMeasuredUnitWidth answer -1 instead of measuring with a font
    // whose metrics are unknown.
    g_measure.dc = nullptr;
    g_measure.font = nullptr;
    g_measure.slot = -1;
    return 0;
  }
  g_measure.dc = dc;
  g_measure.font = font;
  g_measure.slot = slot;
  // Leading counts towards the ascent: ascent 150, leading 10 and height 190 give 160 above the
  // baseline and 40 below. Both must be set before ApplyShift, which builds on them.
  g_fontAscent = tm.ascent + tm.leading;
  g_fontDescent = tm.height - tm.ascent;
  ApplyShift(document, formatIndex);
  g_measure.firstChar = tm.firstChar;
  g_measure.charCount = tm.charCount;
  g_measure.defaultChar = tm.defaultChar;
  if (g_screenDC == dc) g_screenSlot = slot;
  return 1;
}

int32_t txtSelectScreenFont(DOCUMENTSTR* document, int32_t formatIndex, HDC dc, bool arial) {
  const int32_t slot = txtGetScreenFontSlot(document, formatIndex, arial);
  if (slot < 0 || !dc) return 0;
  gxSelectFont(dc, g_slots[slot].hfont);
  g_screenDC = dc;
  g_screenSlot = slot;
  if (g_measure.dc == dc) {
    g_measure.slot = slot;
    g_measure.font = g_slots[slot].hfont;
  }
  return 1;
}

void txtReleaseDCFonts(HDC dc) {
  if (!dc) return;
  gxSelectFont(dc, nullptr);
  // Forgetting the context keeps ForgetFontOfSlot from selecting a font into it after its release.
  if (g_measure.dc == dc) {
    g_measure.dc = nullptr;
    g_measure.font = nullptr;
    g_measure.slot = -1;
  }
  if (g_screenDC == dc) {
    g_screenDC = nullptr;
    g_screenSlot = -1;
  }
}

void txtFreeFontCache(DOCUMENTSTR* document) {
  if (g_measure.dc) gxSelectFont(g_measure.dc, gxGetStockFont(32));
  if (g_screenDC) gxSelectFont(g_screenDC, gxGetStockFont(32));
  g_measure.dc = nullptr;
  g_measure.font = nullptr;
  g_measure.slot = -1;
  // Goes through all slots, not just SlotsInUse(), since the system flag may have opened more of
  // them earlier.
  for (int32_t i = 0; i < TXT_FONT_SLOTS; ++i) {
    if (g_slots[i].hfont && (!document || g_slots[i].document == document)) ForgetFontOfSlot(i);
  }
}

// A font shared with a format still in use is deleted as well when the format it was made for is
// free; the next request makes it again.
void txtFreeUnusedFormatFonts(DOCUMENTSTR* document) {
  int32_t count = 0;
  const CHARFMTSTR* table = txtCharFormats(document, &count);
  for (int32_t i = 0; i < TXT_FONT_SLOTS; ++i) {
    const FontSlot& s = g_slots[i];
    if (s.hfont && s.document == document && s.formatIndex >= 0 && s.formatIndex < count &&
        table[s.formatIndex].freeMark == CHARFMT_FREE) {
      ForgetFontOfSlot(i);
    }
  }
}

void txtReleaseFreeFormatFonts(DOCUMENTSTR* document) { txtFreeUnusedFormatFonts(document); }

int32_t txtParagraphMarkWidth(DOCUMENTSTR* document, int32_t formatIndex) {
  HDC dc = prnMeasuringContext();
  // This changes the measuring font, so a caller in the middle of measuring must select its own
  // format again.
  if (!txtSelectCharFormatFont(document, formatIndex, dc, true)) return 0;
  const int32_t w = gxGetCharWidth(dc, g_measure.font, 0xB6);
  return w < 0 ? 0 : w;
}

// Points to the live state, which changes with the next font selection.
const TXTMEASURESTATE* txtMeasureState() { return &g_measure; }

int32_t txtMeasuredUnitWidth(GXCHAR unit) {
  if (!g_measure.dc || !g_measure.font) return -1;
  const int32_t slot = g_measure.slot;
  // The table serves only units below 256, and only while the slot still holds the measuring font;
  // otherwise the library is asked directly.
  if (unit >= 256 || slot < 0 || slot >= TXT_FONT_SLOTS || g_slots[slot].hfont != g_measure.font)
    return gxGetCharWidth(g_measure.dc, g_measure.font, unit);
  // Layout measures every unit of every line it breaks: the widths of the
  // common units are kept with the slot's font instead of being asked of
  // the window library each time.
  FontSlot& s = g_slots[slot];
  if (s.widthsFont != s.hfont) {
    std::fill(std::begin(s.widths), std::end(s.widths), -1);
    s.widthsFont = s.hfont;
  }
  int32_t& w = s.widths[unit];
  if (w < 0) {
    const int32_t measured = gxGetCharWidth(g_measure.dc, g_measure.font, unit);
    // A refused width is not stored, so the next call asks again.
    if (measured < 0) return measured;
    w = measured;
  }
  return w;
}

const int32_t* txtMeasuredWidthTable() {
  if (!g_measure.dc || !g_measure.font) return nullptr;
  const int32_t slot = g_measure.slot;
  if (slot < 0 || slot >= TXT_FONT_SLOTS || g_slots[slot].hfont != g_measure.font) return nullptr;
  FontSlot& s = g_slots[slot];
  // Reset here too, so the caller never reads widths of a font that was in the slot before.
  if (s.widthsFont != s.hfont) {
    std::fill(std::begin(s.widths), std::end(s.widths), -1);
    s.widthsFont = s.hfont;
  }
  return s.widths;
}

// Any slot in range gives true, even an empty one, whose font is null; test that before using
// formatIndex, which is 0 there.
bool txtFontSlotInfo(int32_t slot, TXTFONTSLOTINFO* info) {
  if (slot < 0 || slot >= TXT_FONT_SLOTS || !info) return false;
  const FontSlot& s = g_slots[slot];
  info->formatIndex = s.formatIndex;
  info->document = s.document;
  info->font = s.hfont;
  info->stamp = s.stamp;
  info->arial = s.arial;
  return true;
}

// ---------------------------------------------------------------------------
// Defaults

void txtDefaultCharFormat(CHARFMTSTR* format) {
  *format = CHARFMTSTR{};
  int32_t points = gxGetCfgInt(u"DefaultCharspec", u"Height", 10);
  // A height whose size does not fit the 16-bit size field is not usable.
  if (points <= 0 || points > 0x7FFF * 72 / 1200) points = 10;
  // The limit above works out at 1966 points, giving 32766; 1967 would give 32783 and overflow the
  // field.
  format->size = static_cast<int16_t>(points * 1200 / 72);
  format->attributes = 4;
  format->color = 0;
  format->spacing = 50;
  format->pitch = 50;
  format->offset = 0;
  format->superSize = 0;
}
