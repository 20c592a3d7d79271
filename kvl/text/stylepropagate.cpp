// Paragraph style propagation.
#include "text/stylepropagate.h"

#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/services.h"
#include "text/charfmt.h"

namespace {

// The flag groups with their difference-mask bits.
struct FlagGroup {
  // Bits carried as one unit: 0x0007 is compared and copied whole, so a result does not mix bits
  // of two formats within a group.
  uint16_t bits;
  uint32_t mask;
};
constexpr FlagGroup kFlagGroups[6] = {{0x0007, 0x2000},  {0x0010, 0x8000},   {0x0040, 0x20000},
                                      {0x0080, 0x40000}, {0x0100, 0x100000}, {0x0200, 0x200000}};
constexpr uint32_t kByteMask = 0x80000;
constexpr uint32_t kCharFormatMask = 0x80;
// The references in record order with their mask bits.
constexpr uint32_t kRefMasks[6] = {0x40, 0x80, 0x100, 0x200, 0x800, 0x1000};

// Treats six adjacent 16-bit fields, starting at style, as an array. Their order must match
// kRefMasks, with charFormat second; a field inserted among them would shift the masks.
uint16_t* Refs(PARAFMTSTR* f) { return &f->style; }
const uint16_t* Refs(const PARAFMTSTR* f) { return &f->style; }

const CHARFMTSTR* CharEntry(const DOCUMENTSTR* d, int32_t index) {
  return d->charFormats.entries && index >= 0 && index < d->charFormats.count ? &d->charFormats.entries[index]
                                                                              : nullptr;
}

}  // namespace

// Merges a style change into a format: what still equals the old style o follows n, the rest
// stays. With an old value of 100 and a new one of 150, 100 becomes 150 but 120 remains. On
// failure f may already be partly changed.
int32_t styleApplyToFormat(DOCUMENTSTR* d, const PARAFMTSTR* o, const PARAFMTSTR* n, PARAFMTSTR* f) {
  if (!d || !o || !n || !f) return 0;
  if (f->value == o->value) f->value = n->value;
  for (int i = 0; i < 6; ++i)
    if (f->values[i] == o->values[i]) f->values[i] = n->values[i];
  const uint16_t ownChar = f->charFormat;
  uint16_t* fr = Refs(f);
  const uint16_t* orf = Refs(o);
  const uint16_t* nr = Refs(n);
  for (int i = 0; i < 6; ++i)
    if (fr[i] == orf[i]) fr[i] = nr[i];
  for (const FlagGroup& g : kFlagGroups)
    if ((f->flags & g.bits) == (o->flags & g.bits)) f->flags = static_cast<uint16_t>((f->flags & ~g.bits) | (n->flags & g.bits));
  // The index from before the loop is needed too: with old 5 and new 8, a format that held 5 now
  // holds 8 and must not count as having its own.
  if (f->charFormat != o->charFormat && ownChar != o->charFormat) {
    // A character format of its own keeps what it set apart.
    const CHARFMTSTR* own = CharEntry(d, ownChar);
    const CHARFMTSTR* oc = CharEntry(d, o->charFormat);
    const CHARFMTSTR* nc = CharEntry(d, n->charFormat);
    if (own && oc && nc) {
      // Works on a copy, since other paragraph formats may refer to the same entry.
      CHARFMTSTR copy = *own;
      const CHARFMTSTR oldChar = *oc, newChar = *nc;
      dlgCarryCharStyleChange(&oldChar, &newChar, &copy);
      copy.freeMark = 0;
      const int32_t index = txtAddCharFormat(d, &copy, ownChar);
      if (index < 0 || index > 0xFFFF) return 0;
      f->charFormat = static_cast<uint16_t>(index);
    }
  }
  return 1;
}

// Here a mask decides instead of a comparison: a set bit in mask1 keeps the derived style's own
// value, a clear one takes it from n. A mask1 of 0x5 keeps values 0 and 2.
int32_t styleApplyToDerived(DOCUMENTSTR* d, const PARAFMTSTR* n, PARAFMTSTR* dv, uint32_t mask1, uint32_t mask2) {
  if (!d || !n || !dv) return 0;
  for (const FlagGroup& g : kFlagGroups)
    if (!(mask1 & g.mask)) dv->flags = static_cast<uint16_t>((dv->flags & ~g.bits) | (n->flags & g.bits));
  if (!(mask1 & kByteMask)) dv->value = n->value;
  for (int i = 0; i < 6; ++i)
    if (!(mask1 & (1u << i))) dv->values[i] = n->values[i];
  uint16_t* dr = Refs(dv);
  const uint16_t* nr = Refs(n);
  for (int i = 0; i < 6; ++i) {
    // Left for the block below, which merges the character format attribute by attribute under
    // mask2.
    if (kRefMasks[i] == kCharFormatMask) continue;
    if (!(mask1 & kRefMasks[i])) dr[i] = nr[i];
  }
  if (mask1 & kCharFormatMask) {
    const CHARFMTSTR* own = CharEntry(d, dv->charFormat);
    const CHARFMTSTR* nc = CharEntry(d, n->charFormat);
    if (own && nc) {
      CHARFMTSTR copy = *own;
      const CHARFMTSTR source = *nc;
      dlgApplyCharFormatMasked(&source, &copy, mask2, 100);
      copy.freeMark = 0;
      const int32_t index = txtAddCharFormat(d, &copy, dv->charFormat);
      if (index < 0 || index > 0xFFFF) return 0;
      dv->charFormat = static_cast<uint16_t>(index);
    }
  } else {
    dv->charFormat = n->charFormat;
  }
  return 1;
}

int32_t stylePropagate(DOCUMENTSTR* d, int32_t s, const PARAFMTSTR* format) {
  if (!d || !format || !d->paraStyles.entries || s < 0 || s >= d->paraStyles.count) return 0;
  const int32_t own = d->paraStyles.entries[s].paraFormat;
  if (!d->paraFormats.entries || own >= d->paraFormats.count) return 0;
  // A copy, because the loop below may rewrite this very entry, and later formats must still be
  // compared with the old values.
  const PARAFMTSTR O = d->paraFormats.entries[own];
  const PARAFMTSTR N = *format;
  // Stops the descent from entering a style twice, even if base styles form a loop. The mark is
  // not cleared here, so one left over from an earlier run would cut off that branch.
  d->paraStyles.entries[s].flags |= STYLE_MARK;
  for (int32_t i = 0; i < d->paraFormats.count; ++i) {
    PARAFMTSTR f = d->paraFormats.entries[i];
    if ((f.flags & 0x8000) || f.style != s) continue;
    if (!styleApplyToFormat(d, &O, &N, &f)) return 0;
    d->paraFormats.entries[i] = f;
  }
  for (int32_t t = 0; t < d->paraStyles.count; ++t) {
    const PARASTYLESTR style = d->paraStyles.entries[t];
    if (t == s || style.baseStyle != s || (style.flags & STYLE_DELETED)) continue;
    if (style.paraFormat >= d->paraFormats.count) continue;
    PARAFMTSTR D = d->paraFormats.entries[style.paraFormat];
    if (!styleApplyToDerived(d, &N, &D, style.paraMask, style.charMask)) return 0;
    // Descends before the style's index is replaced below, because the nested call reads the old
    // format through that index.
    if (!(d->paraStyles.entries[t].flags & STYLE_MARK) && !stylePropagate(d, t, &D)) return 0;
    const int32_t index = docInternParaFormat(d, &D, style.paraFormat);
    if (index < 0 || index > 0xFFFF) return 0;
    d->paraStyles.entries[t].paraFormat = static_cast<uint16_t>(index);
  }
  return 1;
}
