// Format tables: find-or-add, free marks, summaries and style keys.
//
// Free marks: before a body is written docMarkTablesFree marks every entry a
// record may leave unused; each record writer clears the marks of what it
// uses (users are written before what they use), and the tables are then
// written with the marks that remain. A document read back offers those
// slots again to find-or-add. docClearUsedMarks takes the marks away after
// a save.
#include "text/fmttables.h"

#include <algorithm>
#include <cstring>

#include "text/sectionfmt.h"
#include "doc/textstore.h"
#include "text/charstyles.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/gxwin.h"
#include "text/objstyle.h"
#include "text/fmttablesint.h"

namespace {

// Compares the whole record, flags and mixed bits included. An entry that carries the free mark
// 0x8000 therefore does not equal a record whose mark is cleared, and docInternParaFormat relies
// on that to pass over free slots in its search.
bool ParaFormatsEqual(const PARAFMTSTR& a, const PARAFMTSTR& b) {
  if (a.flags != b.flags || a.mixed != b.mixed || a.value != b.value) return false;
  for (int i = 0; i < 6; ++i)
    if (a.values[i] != b.values[i]) return false;
  return a.style == b.style && a.charFormat == b.charFormat && a.tabList == b.tabList && a.bullet == b.bullet &&
         a.valueWord == b.valueWord && a.border == b.border;
}

// Default widths of a newly appended line: the first width 17 for a line of
// kind 0; the second and third 33 and 50 unless the line is double.
void DefaultWidths(BORDERLINESTR* line) {
  // A line of kind 0 ends with widths 17, 33, 50. Kind 1 keeps its own first width and gets 33 and
  // 50, and a double line (kind 2) keeps all three.
  if (line->kind == 0) line->width[0] = 17;
  if (line->kind != 2) {
    line->width[1] = 33;
    line->width[2] = 50;
  }
}

// The mixed mark stands for any value, so 7 equals 7 or the mark but not 8. Equality of this sort
// is not transitive: 7 and 8 both equal the mark.
bool Mixed8(uint8_t a, uint8_t b) { return a == b || a == FMT_MIXED8 || b == FMT_MIXED8; }
bool Mixed16(uint16_t a, uint16_t b) { return a == b || a == FMT_MIXED16 || b == FMT_MIXED16; }

// A mixed kind counts as set, since its mark is not 0.
bool LineSet(const BORDERLINESTR& l) { return l.kind != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Find-or-add.

int32_t docEqualParaFormat(const PARAFMTSTR* a, const PARAFMTSTR* b) {
  return a && b && ParaFormatsEqual(*a, *b) ? 1 : 0;
}

// Returns the index of an equal entry, else of a free slot or a new entry that takes the record,
// or -1 when the table cannot grow. Entries are shared by index, so a changed format has to come
// through here and not be written over the old entry.
int32_t docInternParaFormat(DOCUMENTSTR* document, const PARAFMTSTR* record, int32_t hint) {
  if (!document || !record) return -1;
  PARAFMTSTR r = *record;
  // The free mark must be off in the copy. With it on, the search could match a free entry, and
  // the stored one would be offered to the next caller.
  r.flags &= 0x7FFF;
  auto& t = document->paraFormats;
  // The hint saves the search when a caller expects the same result again. It is checked for range
  // and content, so a stale one does no harm.
  if (hint >= 0 && hint < t.count && t.entries && ParaFormatsEqual(t.entries[hint], r)) return hint;
  for (int32_t i = 0; i < t.count; ++i)
    if (ParaFormatsEqual(t.entries[i], r)) return i;
  // Free slots are tried after the full search has failed. Taking one earlier could store a second
  // copy of a format that stands further on.
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.entries[i].flags & 0x8000) {
      t.entries[i] = r;
      return i;
    }
  }
  PARAFMTSTR* slot = fmtGrowTable(document, t);
  if (!slot) return -1;
  *slot = r;
  return t.count - 1;
}

// Two lines are equal when every field that matters for their kind agrees or is mixed on one side.
// With kind 1, widths {20, 33, 50} and {20, 40, 60} are equal, because the last two count for a
// double line alone.
int32_t docEqualLineMixed(const BORDERLINESTR* a, const BORDERLINESTR* b) {
  if (!(a->kind == b->kind || a->kind == FMT_MIXED_LINEKIND || b->kind == FMT_MIXED_LINEKIND)) return 0;
  // A set kind compares its colour and first width; a double line the other
  // two widths too.
  uint8_t kind = a->kind == FMT_MIXED_LINEKIND ? b->kind : a->kind;
  // Reached with kind 0 when neither line is set, or when one is unset and the other mixed.
  // Colours and widths then have no say.
  if (kind == 0 || kind == FMT_MIXED_LINEKIND) return 1;
  if (!Mixed8(a->color, b->color) || !Mixed16(a->width[0], b->width[0])) return 0;
  if (kind == 2 && (!Mixed16(a->width[1], b->width[1]) || !Mixed16(a->width[2], b->width[2]))) return 0;
  return 1;
}

// Which fields count depends on the kind, taken from the side that is not mixed: the colours for
// any set kind, value1 for kind 1 and for 240 and up, value2 for 240 and up.
int32_t docEqualShadeMixed(const SHADESTR* a, const SHADESTR* b) {
  if (!Mixed8(a->kind, b->kind)) return 0;
  uint8_t kind = a->kind == FMT_MIXED8 ? b->kind : a->kind;
  if (kind == 0 || kind == FMT_MIXED8) return 1;
  if (!Mixed8(a->color1, b->color1) || !Mixed8(a->color2, b->color2)) return 0;
  if ((kind == 1 || kind >= 240) && !Mixed8(a->value1, b->value1)) return 0;
  if (kind >= 240 && !Mixed8(a->value2, b->value2)) return 0;
  return 1;
}

// An n of 0 compares nothing and gives 1, as it does in docEqualMixedWords.
int32_t docEqualBytesMixed(const uint8_t* a, const uint8_t* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (!Mixed8(a[i], b[i])) return 0;
  return 1;
}

int32_t docEqualMixedWords(const uint16_t* a, const uint16_t* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (!Mixed16(a[i], b[i])) return 0;
  return 1;
}

int32_t docEqualBorderMixed(const BORDERSTR* a, const BORDERSTR* b) {
  // The free mark 0x80 is masked out here, so this comparison does not tell a free entry from a
  // used one. docInternBorder tests the mark itself before it calls.
  uint8_t fa = a->flags & 0x7F, fb = b->flags & 0x7F;
  // Bit 2 is the mixed mark of the flags: if either side has it, differing flags still pass.
  if (fa != fb && !(fa & 2) && !(fb & 2)) return 0;
  if (!docEqualShadeMixed(&a->shade, &b->shade)) return 0;
  if (!docEqualLineMixed(&a->outline, &b->outline)) return 0;
  bool anyLine = LineSet(a->outline) || LineSet(b->outline);
  for (int i = 0; i < 4; ++i) {
    if (!docEqualLineMixed(&a->sides[i], &b->sides[i])) return 0;
    anyLine = anyLine || LineSet(a->sides[i]) || LineSet(b->sides[i]);
  }
  bool shadeSet = a->shade.kind != 0 && b->shade.kind != 0;
  // A choice of 0 is the mixed mark and agrees with any other, so two choices conflict when both
  // are non-zero and differ.
  if (shadeSet && a->shadeChoice && b->shadeChoice && a->shadeChoice != b->shadeChoice) return 0;
  // Distances are compared once either border has a line. Two borders with shading alone are equal
  // whatever their distances are.
  if (anyLine) {
    if (a->shadeChoice != b->shadeChoice && a->shadeChoice && b->shadeChoice) return 0;
    if (!docEqualMixedWords(a->distances, b->distances, 4)) return 0;
  }
  return 1;
}

// The first used entry that matches with mixed marks taken into account wins, so the entry
// returned may differ from the record in fields its kinds do not use.
int32_t docInternBorder(DOCUMENTSTR* document, const BORDERSTR* record) {
  if (!document || !record) return -1;
  BORDERSTR r = *record;
  r.flags &= 0x7F;
  auto& t = document->paraBorders;
  for (int32_t i = 0; i < t.count; ++i)
    if (!(t.entries[i].flags & 0x80) && docEqualBorderMixed(&t.entries[i], &r)) return i;
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.entries[i].flags & 0x80) {
      t.entries[i] = r;
      return i;
    }
  }
  BORDERSTR* slot = fmtGrowTable(document, t);
  if (!slot) return -1;
  // For kinds 0 and 1 the widths filled in are ones docEqualLineMixed does not compare, so a later
  // call with the caller's own record still finds this entry.
  DefaultWidths(&r.outline);
  for (auto& side : r.sides) DefaultWidths(&side);
  *slot = r;
  return t.count - 1;
}

// Works as docInternBorder does, with a whole word as the free mark and with the shade and four
// sides as the full comparison; there is no outline, choice or distance.
int32_t docInternCellBorder(DOCUMENTSTR* document, const CELLBORDERSTR* record) {
  if (!document || !record) return -1;
  CELLBORDERSTR r = *record;
  r.freeWord = 0;
  auto& t = document->cellBorders;
  for (int32_t i = 0; i < t.count; ++i) {
    const CELLBORDERSTR& e = t.entries[i];
    if (e.freeWord || !docEqualShadeMixed(&e.shade, &r.shade)) continue;
    bool same = true;
    for (int s = 0; s < 4 && same; ++s) same = docEqualLineMixed(&e.sides[s], &r.sides[s]);
    if (same) return i;
  }
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.entries[i].freeWord) {
      t.entries[i] = r;
      return i;
    }
  }
  CELLBORDERSTR* slot = fmtGrowTable(document, t);
  if (!slot) return -1;
  for (auto& side : r.sides) DefaultWidths(&side);
  *slot = r;
  return t.count - 1;
}

namespace {

// The raw kinds are compared first, so an entry with the free mark 0x80 fails against a record
// whose mark is cleared.
bool BulletsEqual(const BULLETSTR& e, const BULLETSTR& r) {
  if (e.kind != r.kind || e.value4 != r.value4 || e.value6 != r.value6 || e.color != r.color) return false;
  uint16_t kind = r.kind & 0xFF7F;
  if ((kind == 2 || kind == 3) && e.value2 != r.value2) return false;
  if (kind == 4 && (e.value10 != r.value10 || e.charFormat != r.charFormat)) return false;
  // Kinds outside 2 to 4 do not match even when all fields agree. Kind 1 is answered by
  // docInternBullet before the search, through entry 0; a kind such as 0 or 5 takes a slot of its
  // own at every call.
  return kind >= 2 && kind <= 4;
}

}  // namespace

int32_t docInternBullet(DOCUMENTSTR* document, const BULLETSTR* record) {
  if (!document || !record) return -1;
  BULLETSTR r = *record;
  r.kind &= 0xFF7F;
  auto& t = document->bullets;
  // Entry 0 is the "none" bullet; a new document's first call makes it.
  if (r.kind == 1 && t.count > 0) return 0;
  for (int32_t i = 0; i < t.count; ++i)
    if (BulletsEqual(t.entries[i], r)) return i;
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.entries[i].kind & 0x80) {
      t.entries[i] = r;
      return i;
    }
  }
  BULLETSTR* slot = fmtGrowTable(document, t);
  if (!slot) return -1;
  *slot = r;
  return t.count - 1;
}

// There is no search for an equal entry: two calls with the same record give two indexes, so a
// page format can be changed later without touching another user of the same values.
int32_t docAddPageFormat(DOCUMENTSTR* document, const PAGEFMTSTR* record) {
  if (!document || !record) return -1;
  PAGEFMTSTR r = *record;
  r.flags &= ~0x8000u;
  auto& t = document->pageFormats;
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.entries[i].flags & 0x8000) {
      t.entries[i] = r;
      return i;
    }
  }
  PAGEFMTSTR* slot = fmtGrowTable(document, t);
  if (!slot) return -1;
  *slot = r;
  return t.count - 1;
}

// ---------------------------------------------------------------------------
// Paragraph styles.

int32_t docFindParaStyle(DOCUMENTSTR* document, const char16_t* name) {
  if (!document || !name) return -1;
  auto& t = document->paraStyles;
  for (int32_t i = 0; i < t.count; ++i) {
    const PARASTYLESTR& s = t.entries[i];
    // Deleted styles keep their slot and name but are passed over, so a name is free again once
    // its style is removed.
    if (s.flags & STYLE_DELETED) continue;
    if (fmtNameEquals(s.name, 24, name)) return i;
  }
  return -1;
}

int32_t docParaStyleCount(DOCUMENTSTR* document) { return document ? document->paraStyles.count : 0; }

// Returns the style that takes over from the removed one, or -1. The slot stays in the table,
// marked as deleted, so the indexes of the other styles do not shift. Style 0 cannot be removed,
// since it is the last resort for every link.
int32_t dlgRemoveParaStyle(DOCUMENTSTR* document, int32_t s) {
  if (!document) return -1;
  auto& t = document->paraStyles;
  if (s <= 0 || s >= t.count || !t.entries || (t.entries[s].flags & STYLE_DELETED)) return -1;
  // Marked before the walk below, so that a chain leading back to this style does not pick it as
  // its own heir.
  t.entries[s].flags |= STYLE_DELETED;
  // Base links followed while the style reached is deleted; a loop, or a
  // link out of the table, ends at style 0.
  int32_t heir = t.entries[s].baseStyle;
  // With style 5 based on 3, 3 deleted and based on 2, and 2 in use, removing 5 goes from 3 to 2
  // and stops there. The step count ends loops of several styles; a style based on itself is
  // caught by next == heir.
  for (int32_t steps = 0; heir > 0 && heir < t.count && (t.entries[heir].flags & STYLE_DELETED); ++steps) {
    const int32_t next = t.entries[heir].baseStyle;
    heir = (next == heir || steps >= t.count) ? 0 : next;
  }
  if (heir < 0 || heir >= t.count) heir = 0;
  // The removed style becomes a plain copy of its heir: same format, based on it, and with both
  // masks 0, so it records no difference of its own.
  t.entries[s].paraFormat = t.entries[heir].paraFormat;
  t.entries[s].baseStyle = static_cast<uint16_t>(heir);
  t.entries[s].paraMask = 0;
  t.entries[s].charMask = 0;
  for (int32_t i = 0; i < t.count; ++i)
    if (i != s && t.entries[i].baseStyle == s) t.entries[i].baseStyle = static_cast<uint16_t>(heir);
  auto& formats = document->paraFormats;
  // The formats are changed in place, so paragraphs that used the removed style follow through the
  // index they already hold.
  for (int32_t i = 0; i < formats.count; ++i)
    if (formats.entries[i].style == s) formats.entries[i].style = static_cast<uint16_t>(heir);
  return heir;
}

int32_t dlgRenameParaStyle(DOCUMENTSTR* document, int32_t s, const char16_t* name) {
  if (!document || !name || !name[0]) return 0;
  auto& t = document->paraStyles;
  if (s < 0 || s >= t.count || !t.entries || (t.entries[s].flags & STYLE_DELETED)) return 0;
  // The zero fill matters: docEqualParaStyle compares all 24 characters of a name, so leftovers
  // after the terminator would make equal names differ. At most 23 characters are kept.
  char16_t stored[24] = {};
  for (int32_t i = 0; i < 23 && name[i]; ++i) stored[i] = name[i];
  // The search uses the shortened name. Two long names that agree in their first 23 characters
  // would otherwise both be accepted and end up the same.
  const int32_t other = docFindParaStyle(document, stored);
  // Finding the style itself is no conflict, so renaming it to its present name succeeds.
  if (other >= 0 && other != s) return 0;
  std::copy(std::begin(stored), std::end(stored), t.entries[s].name);
  return 1;
}

int32_t docEqualParaStyle(DOCUMENTSTR* document, const PARASTYLESTR* a, const PARASTYLESTR* b) {
  if (!a || !b) return 0;
  if (std::memcmp(a->name, b->name, sizeof a->name) != 0) return 0;
  if (a->baseStyle != b->baseStyle || a->nextStyle != b->nextStyle || a->valueWord != b->valueWord ||
      a->flags != b->flags)
    return 0;
  // Equal indexes need no table, so this answer is given even without a document. Different
  // indexes can still hold equal formats and are compared by content below.
  if (a->paraFormat == b->paraFormat) return 1;
  if (!document) return 0;
  auto& t = document->paraFormats;
  if (a->paraFormat >= t.count || b->paraFormat >= t.count) return 0;
  return ParaFormatsEqual(t.entries[a->paraFormat], t.entries[b->paraFormat]) ? 1 : 0;
}

// Gives one bit for each field or flag group in which f differs from b. The six values take bits
// 0x01 to 0x20; if values[2] and the alignment differ and nothing else does, the result is 0x2004.
uint32_t docParaFormatMask(const PARAFMTSTR* f, const PARAFMTSTR* b) {
  uint32_t mask = 0;
  for (int i = 0; i < 6; ++i)
    if (f->values[i] != b->values[i]) mask |= 1u << i;
  if (f->style != b->style) mask |= 0x40;
  if (f->charFormat != b->charFormat) mask |= 0x80;
  if (f->tabList != b->tabList) mask |= 0x100;
  if (f->bullet != b->bullet) mask |= 0x200;
  if (f->valueWord != b->valueWord) mask |= 0x800;
  if (f->border != b->border) mask |= 0x1000;
  // kGroups and kBits go in pairs: a difference in the flag bits kGroups[i] sets kBits[i]. A
  // change to one list needs the same change in the other.
  static const uint16_t kGroups[6] = {0x0007, 0x0010, 0x0040, 0x0080, 0x0100, 0x0200};
  static const uint32_t kBits[6] = {0x2000, 0x8000, 0x20000, 0x40000, 0x100000, 0x200000};
  for (int i = 0; i < 6; ++i)
    if ((f->flags & kGroups[i]) != (b->flags & kGroups[i])) mask |= kBits[i];
  if (f->value != b->value) mask |= 0x80000;
  return mask;
}

// Adds the style, or replaces the one of the same name, and returns its index or -1. The masks of
// the record passed in are ignored and worked out again from its base style.
int32_t docStoreParaStyle(DOCUMENTSTR* document, const PARASTYLESTR* style) {
  if (!document || !style) return -1;
  PARASTYLESTR s = *style;
  auto& t = document->paraStyles;
  // The name is the key: a style stored under a new name is added and does not rename the old one.
  int32_t index = docFindParaStyle(document, s.name);
  if (index < 0) {
    if (!fmtGrowTable(document, t)) return -1;
    index = t.count - 1;
  } else if (!(s.flags & STYLE_NEWDEF)) {
    // Redefinition: formats that use the style follow it.
    if (s.paraFormat < document->paraFormats.count)
      objReapplyParaStyle(document, index, &document->paraFormats.entries[s.paraFormat]);
    for (int32_t i = 0; i < t.count; ++i) t.entries[i].flags &= 0x7FFF;
  }
  s.flags &= ~STYLE_NEWDEF;
  s.paraMask = 0;
  s.charMask = 0;
  auto& pf = document->paraFormats;
  // A style based on itself has no base to differ from, and an index out of range gives nothing to
  // compare; in both cases the masks stay 0.
  if (s.baseStyle != index && s.baseStyle < t.count && s.paraFormat < pf.count &&
      t.entries[s.baseStyle].paraFormat < pf.count) {
    const PARAFMTSTR& own = pf.entries[s.paraFormat];
    const PARAFMTSTR& base = pf.entries[t.entries[s.baseStyle].paraFormat];
    s.paraMask = docParaFormatMask(&own, &base);
    auto& cf = document->charFormats;
    // Bit 0x80 says that the two formats name different character formats. The finer mask is
    // worked out in that case alone.
    if ((s.paraMask & 0x80) && own.charFormat < cf.count && base.charFormat < cf.count)
      s.charMask = dlgCompareCharFormats(&cf.entries[own.charFormat], &cf.entries[base.charFormat], 100);
  }
  // Written last, because the reapply step above runs while the table still holds the old
  // definition.
  t.entries[index] = s;
  return index;
}

CHARSTYLESTR** docListCharStyles(DOCUMENTSTR* document, CHARSTYLESTR** array, int32_t* count) {
  // Set before anything can fail, so a caller that ignores a null result still sees an empty list.
  if (count) *count = 0;
  if (!document) return array;
  auto& t = document->charStyles;
  // One pointer more than the table has entries, so the size is not 0 for an empty table.
  uint32_t bytes = static_cast<uint32_t>(t.count + 1) * sizeof(CHARSTYLESTR*);
  CHARSTYLESTR** out =
      static_cast<CHARSTYLESTR**>(array ? vpRealloc(array, bytes) : vpAlloc(document->pools[0], bytes));
  if (!out) return nullptr;
  int32_t n = 0;
  // The list holds pointers into the style table, not copies. They go stale if the table's entries
  // move, so the list has to be built again after a style is added.
  for (int32_t i = 0; i < t.count; ++i)
    if (!(t.entries[i].flags & (STYLE_DELETED | STYLE_HIDDEN))) out[n++] = &t.entries[i];
  if (count) *count = n;
  return out;
}

// ---------------------------------------------------------------------------
// Summaries.

void docMergeLineSpec(const BORDERLINESTR* line, BORDERLINESTR* summary) {
  // A field that has taken its mark keeps it: a later concrete value differs from the mark and
  // sets it again. With colours 3, 4, 3 the summary ends mixed, although the last equals the
  // first.
  if (line->kind != summary->kind) summary->kind = FMT_MIXED_LINEKIND;
  if (line->color != summary->color) summary->color = FMT_MIXED8;
  for (int i = 0; i < 3; ++i)
    if (line->width[i] != summary->width[i]) summary->width[i] = FMT_MIXED16;
}

// The result is read after the merge and joins the four kinds. It is 0 when every side is still
// without a line, and a mixed kind makes it non-zero.
uint32_t docMergeSideLineSpecs(const BORDERLINESTR* lines, BORDERLINESTR* summary) {
  uint32_t kinds = 0;
  for (int i = 0; i < 4; ++i) {
    docMergeLineSpec(&lines[i], &summary[i]);
    kinds |= summary[i].kind;
  }
  return kinds;
}

void docMergeShadeSpec(const SHADESTR* shade, SHADESTR* summary) {
  if (shade->kind != summary->kind) summary->kind = FMT_MIXED8;
  if (shade->value1 != summary->value1) summary->value1 = FMT_MIXED8;
  if (shade->value2 != summary->value2) summary->value2 = FMT_MIXED8;
  // A paragraph without shading has no say about colours, so the summary keeps those of the shaded
  // ones.
  if (shade->kind != 0) {
    if (shade->color1 != summary->color1) summary->color1 = FMT_MIXED8;
    if (shade->color2 != summary->color2) summary->color2 = FMT_MIXED8;
  }
}

void docMergeBorder(const BORDERSTR* border, BORDERSTR* summary) {
  // Bit 1 is the flag itself and bit 2 marks it as mixed. Bit 2 is not taken back by later
  // borders.
  if ((border->flags & 1) != (summary->flags & 1)) summary->flags |= 2;
  docMergeShadeSpec(&border->shade, &summary->shade);
  docMergeLineSpec(&border->outline, &summary->outline);
  uint32_t kinds = docMergeSideLineSpecs(border->sides, summary->sides) | summary->outline.kind;
  bool anyLine = kinds != 0;
  bool anySet = anyLine || summary->shade.kind != 0;
  // A differing choice takes the choice's mixed mark 0: applying a summary
  // takes any non-zero choice as a real one.
  if (anySet && border->shadeChoice != summary->shadeChoice) summary->shadeChoice = 0;
  // Distances start to count once a line is set or mixed in the merged summary; until then they
  // stay as the first border had them.
  if (anyLine)
    for (int i = 0; i < 4; ++i)
      if (border->distances[i] != summary->distances[i]) summary->distances[i] = FMT_MIXED16;
}

void docMergeBullet(const BULLETSTR* bullet, BULLETSTR* summary) {
  // The mixed mark of a bullet kind is 0, unlike the other fields. Kinds 1 and 2 merge to 0, so
  // the early return below is taken when all bullets so far are "none".
  if (bullet->kind != summary->kind) summary->kind = 0;
  if (summary->kind == 1) return;
  auto mix = [](uint16_t a, uint16_t& s) {
    if (a != s) s = FMT_MIXED16;
  };
  mix(bullet->value4, summary->value4);
  mix(bullet->value6, summary->value6);
  mix(bullet->color, summary->color);
  // The incoming bullet decides which of the special fields are merged. Merging kind 4 into a
  // summary of kind 2 leaves value2 alone.
  uint16_t kind = bullet->kind & 0xFF7F;
  if (kind == 2 || kind == 3) mix(bullet->value2, summary->value2);
  if (kind == 4) {
    mix(bullet->value10, summary->value10);
    mix(bullet->charFormat, summary->charFormat);
  }
}

void docSetLineSpecsMixed(BORDERLINESTR* lines, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    lines[i] = BORDERLINESTR{FMT_MIXED_LINEKIND, FMT_MIXED8, {FMT_MIXED16, FMT_MIXED16, FMT_MIXED16}};
}

void docSetSideLineSpecsMixed(BORDERLINESTR* lines) { docSetLineSpecsMixed(lines, 4); }

void docSetShadeSpecMixed(SHADESTR* shade) {
  shade->kind = shade->value1 = shade->value2 = shade->color1 = shade->color2 = FMT_MIXED8;
}

void docSetBorderMixed(BORDERSTR* border) {
  docSetLineSpecsMixed(&border->outline, 1);
  docSetSideLineSpecsMixed(border->sides);
  for (auto& d : border->distances) d = FMT_MIXED16;
  docSetShadeSpecMixed(&border->shade);
  // The mark of the choice is 0, not 255, as in docMergeBorder.
  border->shadeChoice = 0;
  border->flags |= 2;
}

void docSetBulletMixed(BULLETSTR* bullet) {
  bullet->kind = 0;
  bullet->value2 = bullet->value4 = bullet->value6 = bullet->color = bullet->value10 = bullet->charFormat =
      FMT_MIXED16;
}

// Copies what the summary has settled and leaves the rest of each line as it was. Kind 0 is a
// settled value and removes the line.
void docApplyLineSpecs(const BORDERLINESTR* summary, BORDERLINESTR* lines, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (summary[i].kind != FMT_MIXED_LINEKIND) lines[i].kind = summary[i].kind;
    if (summary[i].color != FMT_MIXED8) lines[i].color = summary[i].color;
    for (int w = 0; w < 3; ++w)
      if (summary[i].width[w] != FMT_MIXED16) lines[i].width[w] = summary[i].width[w];
  }
}

void docApplySideLineSpecs(const BORDERLINESTR* summary, BORDERLINESTR* lines) {
  docApplyLineSpecs(summary, lines, 4);
}

void docApplyShadeSpec(const SHADESTR* summary, SHADESTR* shade) {
  if (summary->kind != FMT_MIXED8) shade->kind = summary->kind;
  if (summary->value1 != FMT_MIXED8) shade->value1 = summary->value1;
  if (summary->value2 != FMT_MIXED8) shade->value2 = summary->value2;
  // Colours are carried over when the summary names a real kind. With a mixed or empty kind the
  // shade keeps its own, even if the summary's colours agree.
  if (summary->kind != FMT_MIXED8 && summary->kind != 0) {
    if (summary->color1 != FMT_MIXED8) shade->color1 = summary->color1;
    if (summary->color2 != FMT_MIXED8) shade->color2 = summary->color2;
  }
}

void docResolveMixedParaFormat(PARAFMTSTR* s, const PARAFMTSTR* c) {
  // Compared as unsigned, because the mark 0x8000 read as a signed 16-bit value is -32768 and
  // would not match.
  for (int i = 0; i < 6; ++i)
    if (static_cast<uint16_t>(s->values[i]) == FMT_MIXED16) s->values[i] = c->values[i];
  uint16_t* words[6] = {&s->style, &s->charFormat, &s->tabList, &s->bullet, &s->valueWord, &s->border};
  const uint16_t* from[6] = {&c->style, &c->charFormat, &c->tabList, &c->bullet, &c->valueWord, &c->border};
  for (int i = 0; i < 6; ++i)
    if (*words[i] == FMT_MIXED16) *words[i] = *from[i];
  if (s->value == FMT_MIXED8) s->value = c->value;
  // Mixed bits of the flag groups: 1 alignment 0x0007, 4 for 0x10, 0x10 for
  // 0x40, 0x20 for 0x80, 0x40 for 0x100, 0x80 for 0x200.
  static const uint8_t kMixed[6] = {0x01, 0x04, 0x10, 0x20, 0x40, 0x80};
  static const uint16_t kGroups[6] = {0x0007, 0x0010, 0x0040, 0x0080, 0x0100, 0x0200};
  // With the alignment bit set in mixed, flags 0x0052 and concrete flags 0x0003 give 0x0053: the
  // group 0x0007 is replaced and the other bits stay.
  for (int i = 0; i < 6; ++i)
    if (s->mixed & kMixed[i]) s->flags = static_cast<uint16_t>((s->flags & ~kGroups[i]) | (c->flags & kGroups[i]));
  // A leftover bit would keep the record from matching a table entry, since ParaFormatsEqual
  // compares mixed too.
  s->mixed = 0;
}

void docResolveMixedBullet(BULLETSTR* summary, const BULLETSTR* concrete) {
  if (summary->kind == 0) summary->kind = concrete->kind;
}

void docResetCellBorder(CELLBORDERSTR* record) {
  std::memset(record, 0, sizeof *record);
  winInitLineSpecs(record->sides, 4);
}

// ---------------------------------------------------------------------------
// Changes.

int32_t docApplyBorderChange(DOCUMENTSTR* document, int32_t index, const BORDERSTR* s) {
  if (!document || !s || index < 0 || index >= document->paraBorders.count) return -1;
  // Works on a copy, because other paragraphs may share the entry. The result is the index of the
  // changed border, and the entry at index stays as it is.
  BORDERSTR b = document->paraBorders.entries[index];
  b.flags &= 0x7F;
  if (s->shade.kind != FMT_MIXED8) b.shade.kind = s->shade.kind;
  if (s->shade.value1 != FMT_MIXED8) b.shade.value1 = s->shade.value1;
  if (s->shade.value2 != FMT_MIXED8) b.shade.value2 = s->shade.value2;
  if (s->shade.kind != FMT_MIXED8 && s->shade.kind != 0) {
    if (s->shade.color1 != FMT_MIXED8) b.shade.color1 = s->shade.color1;
    if (s->shade.color2 != FMT_MIXED8) b.shade.color2 = s->shade.color2;
  }
  // The flag is taken over unless the summary marks it as mixed.
  if (!(s->flags & 2)) b.flags = static_cast<uint8_t>((b.flags & ~1) | (s->flags & 1));
  if (s->shadeChoice) b.shadeChoice = s->shadeChoice;
  docApplyLineSpecs(&s->outline, &b.outline, 1);
  docApplySideLineSpecs(s->sides, b.sides);
  docCopyUnmixedWords(s->distances, b.distances, 4);
  return docInternBorder(document, &b);
}

int32_t docChangeBullet(DOCUMENTSTR* document, int32_t index, const BULLETSTR* c) {
  if (!document || !c || index < 0 || index >= document->bullets.count) return -1;
  BULLETSTR b = document->bullets.entries[index];
  b.kind &= 0xFF7F;
  if (c->kind) b.kind = c->kind;
  if (c->value4 != FMT_MIXED16) b.value4 = c->value4;
  if (c->value6 != FMT_MIXED16) b.value6 = c->value6;
  if (c->color != FMT_MIXED16) b.color = c->color;
  // The kind after the change decides which fields are taken. A bullet turned from 2 into 4 gets
  // value10 and charFormat from the change, and value2 is not touched.
  uint16_t kind = b.kind & 0xFF7F;
  if ((kind == 2 || kind == 3) && c->value2 != FMT_MIXED16) b.value2 = c->value2;
  if (kind == 4) {
    if (c->value10 != FMT_MIXED16) b.value10 = c->value10;
    if (c->charFormat != FMT_MIXED16) b.charFormat = c->charFormat;
  }
  return docInternBullet(document, &b);
}

int32_t docApplyCharChangeToPara(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, const CHARFMTSTR* summary) {
  if (!document || !paragraph || !summary || paragraph->paraFormat >= document->paraFormats.count) return 0;
  PARAFMTSTR format = document->paraFormats.entries[paragraph->paraFormat];
  // Character format indexes are 16-bit: a result with bit 15 set is a failure.
  const int32_t charFormat = dlgApplyCharChange(document, summary, format.charFormat);
  if (charFormat < 0 || (charFormat & 0x8000)) return 0;
  format.charFormat = static_cast<uint16_t>(charFormat);
  // The present index is the hint, so a change that alters nothing gives the same format back
  // without a search. The paragraph is written last and keeps its format on any failure.
  const int32_t index = docInternParaFormat(document, &format, paragraph->paraFormat);
  if (index < 0 || index > 0xFFFF) return 0;
  paragraph->paraFormat = static_cast<uint16_t>(index);
  return 1;
}

void docCopyUnmixedWords(const uint16_t* from, uint16_t* to, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (from[i] != FMT_MIXED16) to[i] = from[i];
}

// ---------------------------------------------------------------------------
// Free marks.

void docMarkTablesFree(DOCUMENTSTR* d) {
  if (!d) return;
  // Fonts and colours are marked from entry 0. The other tables start at 1, so their entry 0 is
  // not offered for reuse.
  for (int32_t i = 0; i < d->fonts.count; ++i) d->fonts.entries[i].flags |= 0x80;
  for (int32_t i = 1; i < d->charFormats.count; ++i) d->charFormats.entries[i].freeMark = 255;
  for (int32_t i = 1; i < d->paraFormats.count; ++i) d->paraFormats.entries[i].flags |= 0x8000;
  for (int32_t i = 1; i < d->bullets.count; ++i) d->bullets.entries[i].kind |= 0x80;
  for (int32_t i = 1; i < d->paraBorders.count; ++i) d->paraBorders.entries[i].flags |= 0x80;
  // The mark is the top bit of the tab count itself: a list of 5 reads as 0x8005, a negative
  // number, until the mark is cleared.
  for (int32_t i = 1; i < d->tabLists.count; ++i)
    d->tabLists.entries[i].count = static_cast<int16_t>(d->tabLists.entries[i].count | 0x8000);
  for (int32_t i = 1; i < d->cellBorders.count; ++i) d->cellBorders.entries[i].freeWord = 1;
  for (int32_t i = 1; i < d->sectionFormats.count; ++i) d->sectionFormats.entries[i].flags |= 0x8000;
  for (int32_t i = 0; i < d->colours.count; ++i) {
    uint16_t& f = d->colours.entries[i].flags;
    // For a colour the mark also turns bit 2 into bit 1, and docUseColor turns it back: flags 0x02
    // become 0x21 here and 0x02 again once used.
    if (f & 2) f = static_cast<uint16_t>((f & ~2) | 1);
    f |= 0x20;
  }
}

void docClearUsedMarks(DOCUMENTSTR* d) {
  // Takes the marks off used and unused entries alike, so after a save find-or-add does not hand
  // out slots of the open document that the save found unused.
  if (!d) return;
  for (int32_t i = 0; i < d->fonts.count; ++i) d->fonts.entries[i].flags &= 0x7F;
  for (int32_t i = 0; i < d->charFormats.count; ++i) d->charFormats.entries[i].freeMark = 0;
  for (int32_t i = 0; i < d->paraFormats.count; ++i) d->paraFormats.entries[i].flags &= 0x7FFF;
  for (int32_t i = 0; i < d->sectionFormats.count; ++i) d->sectionFormats.entries[i].flags &= 0x7FFF;
  for (int32_t i = 1; i < d->bullets.count; ++i) d->bullets.entries[i].kind &= 0xFF7F;
  for (int32_t i = 1; i < d->paraBorders.count; ++i) d->paraBorders.entries[i].flags &= 0x7F;
  for (int32_t i = 1; i < d->tabLists.count; ++i)
    d->tabLists.entries[i].count = static_cast<int16_t>(d->tabLists.entries[i].count & 0x7FFF);
  for (int32_t i = 1; i < d->cellBorders.count; ++i) d->cellBorders.entries[i].freeWord = 0;
  for (int32_t i = 16; i < d->colours.count; ++i) {
    uint16_t& f = d->colours.entries[i].flags;
    if (f & 1) f = static_cast<uint16_t>((f & ~1) | 2);
    f &= static_cast<uint16_t>(~0x20);
  }
}

void docUseFont(DOCUMENTSTR* d, int32_t i) {
  // As in the other docUse functions, an index out of the table is ignored. They clear the one
  // entry named and do not follow its links: a writer that uses a paragraph format must also name
  // its tab list, bullet and border.
  if (d && i >= 0 && i < d->fonts.count) d->fonts.entries[i].flags &= 0x7F;
}
void docUseCharFormat(DOCUMENTSTR* d, int32_t i) {
  if (d && i >= 0 && i < d->charFormats.count) d->charFormats.entries[i].freeMark = 0;
}
void docUseParaFormat(DOCUMENTSTR* d, int32_t i) {
  if (d && i >= 0 && i < d->paraFormats.count) d->paraFormats.entries[i].flags &= 0x7FFF;
}
void docUseSectionFormat(DOCUMENTSTR* d, int32_t i) {
  if (d && i >= 0 && i < d->sectionFormats.count) d->sectionFormats.entries[i].flags &= 0x7FFF;
}
void docUseTabList(DOCUMENTSTR* d, int32_t i) {
  if (d && i >= 0 && i < d->tabLists.count)
    d->tabLists.entries[i].count = static_cast<int16_t>(d->tabLists.entries[i].count & 0x7FFF);
}
void docUseBullet(DOCUMENTSTR* d, int32_t i) {
  if (d && i >= 0 && i < d->bullets.count) d->bullets.entries[i].kind &= 0xFF7F;
}
void docUseBorder(DOCUMENTSTR* d, int32_t i) {
  if (d && i >= 0 && i < d->paraBorders.count) d->paraBorders.entries[i].flags &= 0x7F;
}
void docUseCellBorder(DOCUMENTSTR* d, int32_t i) {
  if (d && i >= 0 && i < d->cellBorders.count) d->cellBorders.entries[i].freeWord = 0;
}
void docUsePageFormat(DOCUMENTSTR* d, int32_t i) {
  if (d && i >= 0 && i < d->pageFormats.count) d->pageFormats.entries[i].flags &= ~0x8000u;
}
void docUseColor(DOCUMENTSTR* d, int32_t i) {
  if (!d || i < 0 || i >= d->colours.count) return;
  uint16_t& f = d->colours.entries[i].flags;
  if (f & 1) f = static_cast<uint16_t>((f & ~1) | 2);
  f &= static_cast<uint16_t>(~0x20);
}
void docUseLineColors(DOCUMENTSTR* d, const BORDERLINESTR* lines, int32_t n) {
  for (int32_t i = 0; i < n; ++i) docUseColor(d, lines[i].color);
}
void docUseShadeColors(DOCUMENTSTR* d, const SHADESTR* shade) {
  docUseColor(d, shade->color1);
  docUseColor(d, shade->color2);
}

// ---------------------------------------------------------------------------
// Style shortcut keys.

void docDecodeStyleKey(uint16_t word, GXGENDIALOGSTR* key, GXGENDIALOGSTR* m200, GXGENDIALOGSTR* m100) {
  // The low byte becomes a list index: 65 to 90 give 1 to 26, 112 to 121 give 27 to 36, and other
  // codes 0. The word 0x0341 gives index 1 with both modifiers on.
  uint8_t code = static_cast<uint8_t>(word & 0xFF);
  int64_t index = 0;
  bool letter = code >= 65 && code <= 90;
  if (letter)
    index = code - 64;
  else if (code >= 112 && code <= 121)
    index = code - 85;
  if (key) key->value = index;
  if (m200) {
    // A letter shows this modifier as on even when the word lacks 0x200, since docEncodeStyleKey
    // refuses a letter without it. The word 0x0041 thus comes back as 0x0241.
    m200->value = letter ? 1 : ((word & 0x200) ? 1 : 0);
    if (letter)
      m200->flags |= 0x100000;
    else
      m200->flags &= ~0x100000u;
  }
  if (m100) m100->value = (word & 0x100) ? 1 : 0;
}

// The reverse of docDecodeStyleKey; 0 means no shortcut. Index 3 with m200 on gives 67 + 0x200 =
// 0x0243, and index 27 with m100 alone gives 112 + 0x100 = 0x0170.
uint16_t docEncodeStyleKey(const GXGENDIALOGSTR* key, const GXGENDIALOGSTR* m200, const GXGENDIALOGSTR* m100) {
  int64_t index = key ? key->value : 0;
  bool on200 = m200 && m200->value;
  uint16_t word = 0;
  if (index <= 0) return 0;
  if (index >= 27 && index <= 36)
    word = static_cast<uint16_t>(index + 85);
  else if (index >= 1 && index <= 26 && on200)
    word = static_cast<uint16_t>(index + 64);
  else
    return 0;  // a letter without its modifier, or no key
  if (on200) word |= 0x200;
  if (m100 && m100->value) word |= 0x100;
  return word;
}
