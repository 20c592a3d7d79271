// Character styles: find, store, redefine with propagation.
#include "text/charstyles.h"

#include <algorithm>
#include <iterator>

#include "gxmemman/arith.h"
#include "text/charfmt.h"
#include "text/fmttablesint.h"

namespace {

// Styles keep their character format as an index into the document's format table, and a
// difference mask records which fields a style sets apart from its base. Storing a style under a
// name already in use carries the new format into the formats that name the style, then
// recursively into the styles based on it; a new name takes a deleted slot or a grown one. A set
// mask bit means the field differs from the base, so a change of the base leaves it alone. Deleted
// entries stay in the table, which keeps style numbers stable.
struct AttrField {
  uint32_t bit;
  uint16_t mask;
};
// The masks do not overlap, so a group can be replaced without touching its neighbours. A group of
// several bits, such as weight, is compared and copied whole.
const AttrField kAttrFields[] = {
    {CDIFF_WEIGHT, 0x000F}, {CDIFF_UNDERLINE, 0x0030}, {CDIFF_ATTR40, 0x0040},
    {CDIFF_ITALIC, 0x0080}, {CDIFF_ATTR800, 0x0800},   {CDIFF_CAPITALS, 0x0200},
};

// A relative size of 0 means none was given and counts as 100; used as it stands it would scale
// sizes to nothing.
int32_t Percent(int32_t p) { return p == 0 ? 100 : p; }

}  // namespace

int32_t dlgCharSizeMatches(int32_t size, int32_t baseSize, int32_t percent) {
  // Both sides are turned into points at 1200 units to the inch; 3/5000 is 72/1200 with the
  // division by 100 folded in. Base 400 at 50 percent gives 400 * 150 / 5000 = 12, which matches
  // size 200, since 200 * 72 / 1200 = 12.
  int32_t scaled = gxSMulDiv(baseSize, Percent(percent) * 3, 5000);
  return scaled == gxSMulDiv(size, 72, 1200) ? 1 : 0;
}

// Style number and value field are not compared. Only the size is scaled by percent.
uint32_t dlgCompareCharFormats(const CHARFMTSTR* f, const CHARFMTSTR* b, int32_t percent) {
  uint32_t m = 0;
  if (f->font != b->font) m |= CDIFF_FONT;
  if (!dlgCharSizeMatches(f->size, b->size, percent)) m |= CDIFF_SIZE;
  if (f->color != b->color) m |= CDIFF_COLOR;
  if (f->spacing != b->spacing) m |= CDIFF_SPACING;
  if (f->pitch != b->pitch) m |= CDIFF_PITCH;
  if (f->offset != b->offset) m |= CDIFF_OFFSET;
  if (f->superSize != b->superSize) m |= CDIFF_SUPERSIZE;
  if (f->smallCaps != b->smallCaps) m |= CDIFF_SMALLCAPS;
  for (const AttrField& a : kAttrFields)
    if ((f->attributes & a.mask) != (b->attributes & a.mask)) m |= a.bit;
  return m;
}

// A set bit protects the destination's field, the same sense as in dlgCompareCharFormats. With
// CDIFF_SIZE clear, a source size of 240 at 150 percent gives 360.
void dlgApplyCharFormatMasked(const CHARFMTSTR* s, CHARFMTSTR* d, uint32_t mask, int32_t percent) {
  if (!(mask & CDIFF_FONT)) d->font = s->font;
  if (!(mask & CDIFF_SIZE)) d->size = static_cast<int16_t>(gxSMulDiv(s->size, Percent(percent), 100));
  if (!(mask & CDIFF_COLOR)) d->color = s->color;
  if (!(mask & CDIFF_SPACING)) d->spacing = s->spacing;
  if (!(mask & CDIFF_PITCH)) d->pitch = s->pitch;
  if (!(mask & CDIFF_OFFSET)) d->offset = s->offset;
  if (!(mask & CDIFF_SUPERSIZE)) d->superSize = s->superSize;
  if (!(mask & CDIFF_SMALLCAPS)) d->smallCaps = s->smallCaps;
  for (const AttrField& a : kAttrFields)
    if (!(mask & a.bit)) d->attributes = static_cast<uint16_t>((d->attributes & ~a.mask) | (s->attributes & a.mask));
}

// A field still equal to the old style follows the new one; a differing field is a local setting
// and stays. When the style goes from size 200 to 240, a format with 200 becomes 240 and one with
// 300 keeps it. The test is by value, so a local setting that happens to equal the old style
// follows too.
void dlgCarryCharStyleChange(const CHARFMTSTR* o, const CHARFMTSTR* n, CHARFMTSTR* f) {
  if (f->font == o->font) f->font = n->font;
  if (f->size == o->size) f->size = n->size;
  if (f->color == o->color) f->color = n->color;
  if (f->spacing == o->spacing) f->spacing = n->spacing;
  if (f->pitch == o->pitch) f->pitch = n->pitch;
  if (f->offset == o->offset) f->offset = n->offset;
  if (f->superSize == o->superSize) f->superSize = n->superSize;
  if (f->smallCaps == o->smallCaps) f->smallCaps = n->smallCaps;
  for (const AttrField& a : kAttrFields)
    if ((f->attributes & a.mask) == (o->attributes & a.mask))
      f->attributes = static_cast<uint16_t>((f->attributes & ~a.mask) | (n->attributes & a.mask));
}

void dlgApplyCharSummary(const CHARFMTSTR* s, CHARFMTSTR* f) {
  // The cast is needed because a signed 16-bit field holding the mark reads as -32768 and would
  // never equal 0x8000.
  if (static_cast<uint16_t>(s->style) != 0x8000) f->style = s->style;
  if (static_cast<uint16_t>(s->font) != 0x8000) f->font = s->font;
  if (static_cast<uint16_t>(s->size) != 0x8000) f->size = s->size;
  if (static_cast<uint16_t>(s->value) != 0x8000) f->value = s->value;
  if (s->smallCaps != 255) f->smallCaps = s->smallCaps;
  if (s->color != 255) f->color = s->color;
  if (s->spacing != 255) f->spacing = s->spacing;
  if (s->pitch != 255) f->pitch = s->pitch;
  if (s->superSize != 255) f->superSize = s->superSize;
  if (s->offset != 127) f->offset = s->offset;
  // Attribute fields and their mixed bits.
  static const uint8_t kMixed[6] = {1, 2, 4, 8, 16, 64};
  // Runs parallel to kMixed, so the order of both must agree: a mixed value of 4 skips only the
  // italic group 0x0080.
  static const uint16_t kGroups[6] = {0x000F, 0x0030, 0x0080, 0x0800, 0x0200, 0x0040};
  for (int i = 0; i < 6; ++i) {
    if (s->mixed & kMixed[i]) continue;
    f->attributes = static_cast<uint16_t>((f->attributes & ~kGroups[i]) | (s->attributes & kGroups[i]));
    f->mixed = static_cast<uint8_t>(f->mixed & ~kMixed[i]);
  }
}

int32_t dlgApplyCharChange(DOCUMENTSTR* document, const CHARFMTSTR* summary, int32_t index) {
  if (!document || !summary || index < 0 || index >= document->charFormats.count) return -1;
  // The change is made on a copy, because other text may share this table entry.
  CHARFMTSTR f = document->charFormats.entries[index];
  f.freeMark = 0;
  dlgApplyCharSummary(summary, &f);
  return txtAddCharFormat(document, &f, index);
}

int32_t dlgFindCharStyle(DOCUMENTSTR* document, const char16_t* name) {
  if (!document || !name || !document->charStyles.entries) return -1;
  // A trailing bracketed part (" [...]") is not part of the name.
  int32_t length = 0;
  while (name[length]) ++length;
  // The scan starts at 1, so a name may itself begin with a bracket. The unit before the bracket
  // is dropped as well: in "Body [x]" the bracket is at 5 and the length becomes 4.
  for (int32_t i = 1; i < length; ++i) {
    if (name[i] == u'[') {
      length = i - 1;
      break;
    }
  }
  auto& t = document->charStyles;
  for (int32_t i = 0; i < t.count; ++i) {
    const CHARSTYLESTR& s = t.entries[i];
    if (s.flags & STYLE_DELETED) continue;
    if (length >= 24) continue;
    bool same = true;
    for (int32_t k = 0; k < length && same; ++k) same = s.name[k] == name[k];
    // Without the terminator test, "Head" would also match "Heading".
    if (same && s.name[length] == 0) return i;
  }
  return -1;
}

int32_t dlgFirstFreeCharStyle(DOCUMENTSTR* document) {
  if (!document) return -1;
  auto& t = document->charStyles;
  // Style 0 is never offered for reuse; it is the last resort as heir in dlgRemoveCharStyle.
  for (int32_t i = 1; i < t.count; ++i)
    if (t.entries[i].flags & STYLE_DELETED) return i;
  return -1;
}

int32_t dlgPropagateCharStyle(DOCUMENTSTR* document, int32_t s, const CHARFMTSTR* format) {
  auto& styles = document->charStyles;
  auto& formats = document->charFormats;
  if (s < 0 || s >= styles.count) return 0;
  CHARFMTSTR nw = *format;
  // Taken by value before the loop below, which can rewrite the style's own table entry in place.
  CHARFMTSTR old = nw;
  if (styles.entries[s].charFormat < formats.count) old = formats.entries[styles.entries[s].charFormat];
  // The mark ends the recursion when base links form a loop.
  styles.entries[s].flags |= STYLE_MARK;
  for (int32_t i = 0; i < formats.count; ++i)
    if (formats.entries[i].style == s) dlgCarryCharStyleChange(&old, &nw, &formats.entries[i]);
  for (int32_t d = 0; d < styles.count; ++d) {
    CHARSTYLESTR ds = styles.entries[d];
    if (d == s || ds.baseStyle != s || (ds.flags & STYLE_DELETED) || ds.charFormat >= formats.count) continue;
    CHARFMTSTR copy = formats.entries[ds.charFormat];
    dlgApplyCharFormatMasked(&nw, &copy, ds.mask, ds.relativeSize);
    // The recursion must come before the style's format index is replaced, because it reads the
    // old format through that index.
    if (!(ds.flags & STYLE_MARK) && !dlgPropagateCharStyle(document, d, &copy)) return 0;
    int32_t index = txtAddCharFormat(document, &copy, styles.entries[d].charFormat);
    if (index < 0) return 0;
    styles.entries[d].charFormat = static_cast<uint16_t>(index);
  }
  return 1;
}

int32_t dlgStoreCharStyle(DOCUMENTSTR* document, const CHARSTYLESTR* style, const CHARFMTSTR* format) {
  if (!document || !style || !format) return -1;
  CHARSTYLESTR rec = *style;
  auto& t = document->charStyles;
  int32_t index = dlgFindCharStyle(document, rec.name);
  if (index < 0) {
    bool appended = false;
    index = dlgFirstFreeCharStyle(document);
    if (index < 0) {
      if (!fmtGrowTable(document, t)) return -1;
      index = t.count - 1;
      appended = true;
    }
    CHARFMTSTR f = *format;
    // The format names its own style, which is how a later propagation finds it.
    f.style = static_cast<int16_t>(index);
    int32_t fi = txtAddCharFormat(document, &f, -1);
    if (fi < 0) {
      if (appended) --t.count;  // the grown entry was never used
      return -1;
    }
    rec.charFormat = static_cast<uint16_t>(fi);
  } else {
    // The index can stay, since propagation rewrites formats naming this style in place.
    rec.charFormat = t.entries[index].charFormat;
    dlgPropagateCharStyle(document, index, format);
    txtFreeFontCache(document);
    // A mark left standing would make a later propagation skip that style's dependants.
    for (int32_t i = 0; i < t.count; ++i) t.entries[i].flags &= 0x7FFF;
  }
  // A style without a base becomes its own base; its mask then stays 0 and propagation passes over
  // the link.
  if (rec.baseStyle < 0) rec.baseStyle = static_cast<int16_t>(index);
  rec.mask = 0;
  auto& cf = document->charFormats;
  // Compared only after propagation, so the mask reflects the new format.
  if (rec.baseStyle != index && rec.baseStyle < t.count && rec.charFormat < cf.count &&
      t.entries[rec.baseStyle].charFormat < cf.count)
    rec.mask = dlgCompareCharFormats(&cf.entries[rec.charFormat], &cf.entries[t.entries[rec.baseStyle].charFormat],
                                     rec.relativeSize);
  rec.flags &= 0x7FFF;
  t.entries[index] = rec;
  return index;
}

int32_t dlgRemoveCharStyle(DOCUMENTSTR* document, int32_t s) {
  if (!document) return -1;
  auto& t = document->charStyles;
  if (s <= 0 || s >= t.count || !t.entries || (t.entries[s].flags & STYLE_DELETED)) return -1;
  // Marked before the heir is sought: a style that is its own base is then seen as deleted and
  // falls through to style 0.
  t.entries[s].flags |= STYLE_DELETED;
  // The heir: base links followed while the style reached is deleted; a
  // chain that loops or leaves the table ends at style 0.
  int32_t heir = t.entries[s].baseStyle;
  for (int32_t steps = 0; heir > 0 && heir < t.count && (t.entries[heir].flags & STYLE_DELETED); ++steps) {
    const int32_t next = t.entries[heir].baseStyle;
    heir = (next == heir || steps >= t.count) ? 0 : next;
  }
  if (heir < 0 || heir >= t.count) heir = 0;
  t.entries[s].charFormat = t.entries[heir].charFormat;
  t.entries[s].baseStyle = static_cast<int16_t>(heir);
  t.entries[s].mask = 0;
  for (int32_t i = 0; i < t.count; ++i)
    if (i != s && t.entries[i].baseStyle == s) t.entries[i].baseStyle = static_cast<int16_t>(heir);
  auto& formats = document->charFormats;
  // Only the style number changes, so text using these formats keeps its look.
  for (int32_t i = 0; i < formats.count; ++i)
    if (formats.entries[i].style == s) formats.entries[i].style = static_cast<int16_t>(heir);
  txtFreeFontCache(document);
  return heir;
}

int32_t dlgRenameCharStyle(DOCUMENTSTR* document, int32_t s, const char16_t* name) {
  if (!document || !name || !name[0]) return 0;
  auto& t = document->charStyles;
  if (s < 0 || s >= t.count || !t.entries || (t.entries[s].flags & STYLE_DELETED)) return 0;
  // Cut to 23 units before the search, so the clash test sees the name as it will be stored; the
  // zero fill supplies the terminator.
  char16_t stored[24] = {};
  for (int32_t i = 0; i < 23 && name[i]; ++i) stored[i] = name[i];
  const int32_t other = dlgFindCharStyle(document, stored);
  if (other >= 0 && other != s) return 0;
  std::copy(std::begin(stored), std::end(stored), t.entries[s].name);
  return 1;
}
