// Applying and recording overrides of generated objects: what generation
// made of an object (its character formats, transparencies, fill and line)
// is remembered when the object is bound, the user's changed fields are put
// back on it, and before an old object is replaced its differences from
// what was generated are added to the override.
#include <cstring>

#include "canvas/objservices.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "text/charstyles.h"
#include "store/fmtfields.h"
#include "text/charfmt.h"
#include "text/textstore.h"

namespace {

constexpr uint16_t kUnchanged16 = 0x8000;

// A change record that changes nothing: every field holds its unchanged
// mark (16-bit fields 0x8000, bytes 255, the offset 127, every attribute
// field mixed).
void InitChangeRecord(CHARFMTSTR* record) {
  if (!record) return;
  *record = CHARFMTSTR{};
  record->style = record->font = record->size = record->value = static_cast<int16_t>(kUnchanged16);
  record->attributes = 0;
  record->mixed = CHARFMT_MIXED_BYTE;
  record->smallCaps = record->color = record->spacing = record->pitch = record->superSize = CHARFMT_MIXED_BYTE;
  record->offset = CHARFMT_MIXED_OFFSET;
}


// Mixed bits of the attribute fields, by difference bit.
struct AttrMark {
  uint32_t diff;
  uint8_t mixed;
  uint16_t bits;
};
constexpr AttrMark kAttrMarks[] = {
    {CDIFF_WEIGHT, CFM_WEIGHT, CF_WEIGHT}, {CDIFF_UNDERLINE, CFM_UNDERLINE, CF_UNDERLINE},
    {CDIFF_ITALIC, CFM_ITALIC, CF_ITALIC}, {CDIFF_ATTR800, CFM_STRIKE, CF_STRIKE},
    {CDIFF_CAPITALS, CFM_CAPS, CF_CAPS},   {CDIFF_ATTR40, CFM_DOUBLE, CF_DOUBLE},
};

// --- character-format summaries ---

struct Summary {
  CHARFMTSTR f;
  bool any = false;
};

void Merge16(int16_t* a, int16_t b) {
  if (*a != b) *a = static_cast<int16_t>(kUnchanged16);
}
void Merge8(uint8_t* a, uint8_t b) {
  if (*a != b) *a = CHARFMT_MIXED_BYTE;
}

// Folds one format into the summary: fields that differ take their
// unchanged (mixed) mark.
void Fold(Summary* s, const CHARFMTSTR& f) {
  if (!s->any) {
    s->f = f;
    s->f.mixed = 0;
    s->f.freeMark = 0;
    s->any = true;
    return;
  }
  Merge16(&s->f.style, f.style);
  Merge16(&s->f.font, f.font);
  Merge16(&s->f.size, f.size);
  Merge16(&s->f.value, f.value);
  for (const AttrMark& a : kAttrMarks)
    if ((s->f.attributes & a.bits) != (f.attributes & a.bits)) s->f.mixed |= a.mixed;
  Merge8(&s->f.smallCaps, f.smallCaps);
  Merge8(&s->f.color, f.color);
  Merge8(&s->f.spacing, f.spacing);
  Merge8(&s->f.pitch, f.pitch);
  Merge8(&s->f.superSize, f.superSize);
  if (s->f.offset != f.offset) s->f.offset = CHARFMT_MIXED_OFFSET;
}

const CHARFMTSTR* FormatAt(DOCUMENTSTR* d, int32_t index) {
  int32_t count = 0;
  const CHARFMTSTR* table = txtCharFormats(d, &count);
  return (table && index >= 0 && index < count) ? &table[index] : nullptr;
}

// The formats that carry text in a store: at each paragraph start the
// paragraph's default format, changed by the format codes; a format is
// folded at the first element after a change and at a paragraph's end when
// nothing carried it (an empty paragraph gives its default format).
void CollectStore(DOCUMENTSTR* d, TEXTSTORESTR* store, Summary* s) {
  for (PARAGRAPHSTR* p = store ? store->first : nullptr; p && p->next; p = p->next) {
    CHARFMTSTR running;
    txtCharStyleBaseFormat(d, -1, p->paraFormat, &running);
    bool merged = false;
    for (uint32_t i = 0; p->text && i < p->length; i += txtElementLength(p->text, i, p->length)) {
      GXCHAR* t = p->text + i;
      if (*t == TC_FORMAT && p->length - i >= TC_FORMAT_UNITS) {
        txtApplyFormatCode(d, p, t, &running);
        merged = false;
      } else if (!merged) {
        Fold(s, running);
        merged = true;
      }
    }
    if (!merged) Fold(s, running);
  }
}

void Collect(DOCUMENTSTR* d, OBJECTSTR* o, Summary* s, int32_t depth) {
  if (!o || depth > OBJ_MAX_NESTING) return;
  switch (o->type) {
    case OBJ_TEXTFRAME:
      CollectStore(d, static_cast<TEXTFRAMESTR*>(o)->store, s);
      break;
    case OBJ_GROUP:
      for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next) Collect(d, m, s, depth + 1);
      break;
    case OBJ_CIRCTEXT:
      if (const CHARFMTSTR* f = FormatAt(d, static_cast<CIRCTEXTSTR*>(o)->charFormat)) Fold(s, *f);
      break;
    case OBJ_TEXTEFFECT: {
      // A text effect names only a font; its other fields stay unchanged.
      const int16_t font = static_cast<int16_t>(static_cast<TEXTEFFECTSTR*>(o)->font);
      if (!s->any) {
        InitChangeRecord(&s->f);
        s->f.font = font;
        s->any = true;
      } else {
        Merge16(&s->f.font, font);
      }
      break;
    }
    default:
      break;
  }
}

CHARFMTSTR CollectObject(DOCUMENTSTR* d, OBJECTSTR* o) {
  Summary s;
  Collect(d, o, &s, 0);
  if (!s.any) InitChangeRecord(&s.f);
  return s.f;
}

// --- applying a change record to an object's text ---

// The format field a code selector sets, as a change-record question:
// whether the record changes it, and its value for the code.
bool SelectorValue(const CHARFMTSTR& r, uint16_t selector, uint16_t* value) {
  auto attr = [&](uint8_t mixed, uint16_t v) {
    if (r.mixed & mixed) return false;
    *value = v;
    return true;
  };
  switch (selector) {
    case 1: return static_cast<uint16_t>(r.font) != kUnchanged16 && (*value = static_cast<uint16_t>(r.font), true);
    case 2: return static_cast<uint16_t>(r.size) != kUnchanged16 && (*value = static_cast<uint16_t>(r.size), true);
    case 3: return r.color != CHARFMT_MIXED_BYTE && (*value = r.color, true);
    case 4: return r.spacing != CHARFMT_MIXED_BYTE && (*value = r.spacing, true);
    case 5: return r.pitch != CHARFMT_MIXED_BYTE && (*value = r.pitch, true);
    case 6: return r.offset != CHARFMT_MIXED_OFFSET && (*value = static_cast<uint16_t>(static_cast<int16_t>(r.offset)), true);
    case 7: return r.superSize != CHARFMT_MIXED_BYTE && (*value = r.superSize, true);
    case 8: return attr(CFM_WEIGHT, r.attributes & CF_WEIGHT);
    case 9: return attr(CFM_UNDERLINE, static_cast<uint16_t>((r.attributes & CF_UNDERLINE) >> 4));
    case 10: return attr(CFM_DOUBLE, (r.attributes & CF_DOUBLE) ? 1 : 0);
    case 12: return attr(CFM_ITALIC, (r.attributes & CF_ITALIC) ? 1 : 0);
    case 13: return attr(CFM_STRIKE, (r.attributes & CF_STRIKE) ? 1 : 0);
    case 14: return attr(CFM_CAPS, (r.attributes & CF_CAPS) ? 1 : 0);
    case 15: return r.smallCaps != CHARFMT_MIXED_BYTE && (*value = r.smallCaps, true);
    default: return false;
  }
}

// Puts a whole-format code at the start of a paragraph (5 more units).
bool InsertStartCode(DOCUMENTSTR* d, PARAGRAPHSTR* p, uint16_t index) {
  const uint32_t length = p->length;
  if (length + TC_FORMAT_UNITS > 0xFFFF) return false;
  GXPOOL* pool = d ? d->pools[DOCPOOL_MAIN] : nullptr;
  auto* text = static_cast<GXCHAR*>(pool ? vpAlloc(pool, (length + TC_FORMAT_UNITS + 1) * 2)
                                         : vmAlloc((length + TC_FORMAT_UNITS + 1) * 2, 1));
  if (!text) return false;
  const GXCHAR code[TC_FORMAT_UNITS] = {TC_FORMAT, 0, index, index, TC_FORMAT};
  std::memcpy(text, code, sizeof code);
  if (p->text && length) std::memcpy(text + TC_FORMAT_UNITS, p->text, length * 2);
  text[length + TC_FORMAT_UNITS] = 0;
  vmFree(p->text);
  p->text = text;
  p->length = static_cast<uint16_t>(length + TC_FORMAT_UNITS);
  return true;
}

// Every character of the store takes the record's fields: each paragraph
// opens with a whole format (its default with the record applied), codes
// that set a whole format get the record applied, codes that set a field
// of the record take its value. The cached format of every code is then
// recomputed. The store's lines are laid out again by the text engine.
bool ApplyToStore(DOCUMENTSTR* d, TEXTSTORESTR* store, const CHARFMTSTR& r) {
  // The end paragraph of the chain holds no text and stays as it is.
  for (PARAGRAPHSTR* p = store ? store->first : nullptr; p && p->next; p = p->next) {
    const bool opensWithFormat =
        p->text && p->length >= TC_FORMAT_UNITS && p->text[0] == TC_FORMAT && p->text[1] == 0 &&
        p->text[2] != TC_DEFAULT_VALUE;
    if (!opensWithFormat) {
      CHARFMTSTR def;
      txtCharStyleBaseFormat(d, -1, p->paraFormat, &def);
      const int32_t at = txtAddCharFormat(d, &def, -1);
      if (at < 0 || !InsertStartCode(d, p, static_cast<uint16_t>(at))) return false;
    }
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      GXCHAR* t = p->text + i;
      if (*t != TC_FORMAT || p->length - i < TC_FORMAT_UNITS) continue;
      uint16_t value;
      if (t[1] == 0 && t[2] != TC_DEFAULT_VALUE) {
        // A code naming no entry changes nothing when applied; it stays.
        if (!FormatAt(d, t[2])) continue;
        const int32_t at = dlgApplyCharChange(d, &r, t[2]);
        if (at < 0) return false;
        t[2] = static_cast<GXCHAR>(at);
      } else if (SelectorValue(r, t[1], &value)) {
        t[2] = value;
      }
    }
    CHARFMTSTR running;
    txtCharStyleBaseFormat(d, -1, p->paraFormat, &running);
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      GXCHAR* t = p->text + i;
      if (*t != TC_FORMAT || p->length - i < TC_FORMAT_UNITS) continue;
      txtApplyFormatCode(d, p, t, &running);
      const int32_t at = txtAddCharFormat(d, &running, t[3]);
      if (at < 0) return false;
      t[3] = static_cast<GXCHAR>(at);
    }
  }
  if (store) store->formatState = 3;
  return true;
}

bool ApplyFormat(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* o, const CHARFMTSTR& r, int32_t depth) {
  if (!o || depth > OBJ_MAX_NESTING) return true;
  switch (o->type) {
    case OBJ_TEXTFRAME:
      if (!ApplyToStore(d, static_cast<TEXTFRAMESTR*>(o)->store, r)) return false;
      // Laying the changed text out again is the text engine's.
      txtReformatObject(view, o, 0);
      return true;
    case OBJ_GROUP:
      for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
        if (!ApplyFormat(d, view, m, r, depth + 1)) return false;
      return true;
    case OBJ_CIRCTEXT: {
      auto* c = static_cast<CIRCTEXTSTR*>(o);
      const int32_t at = dlgApplyCharChange(d, &r, c->charFormat);
      if (at < 0) return false;
      c->charFormat = static_cast<uint16_t>(at);
      return true;
    }
    case OBJ_TEXTEFFECT:
      if (static_cast<uint16_t>(r.font) != kUnchanged16)
        static_cast<TEXTEFFECTSTR*>(o)->font = static_cast<uint16_t>(r.font);
      return true;
    default:
      return true;
  }
}

// --- fill and line ---

// The object's transparency slots (0 and 1), fill record and line record.
struct FillLineParts {
  uint16_t* alpha[2] = {};
  uint8_t* fill = nullptr;  // 6 bytes
  uint8_t* line = nullptr;  // first byte
};

FillLineParts PartsOf(OBJECTSTR* o) {
  FillLineParts p;
  switch (o->type) {
    case OBJ_TEXTFRAME: {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      p.alpha[0] = &f->wordA;
      p.alpha[1] = &f->wordB;
      p.fill = reinterpret_cast<uint8_t*>(&f->border.shade);
      p.line = &f->border.sides[0].kind;
      break;
    }
    case OBJ_TABLE: {
      auto* t = static_cast<TABLEOBJSTR*>(o);
      p.alpha[0] = &t->wordA;
      p.alpha[1] = &t->wordB;
      break;
    }
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE: {
      auto* s = static_cast<SHAPEOBJSTR*>(o);
      p.alpha[0] = &s->wordA;
      p.fill = reinterpret_cast<uint8_t*>(&s->fill);
      p.line = &s->outline.kind;
      break;
    }
    case OBJ_GROUP:
      p.alpha[0] = &static_cast<GROUPSTR*>(o)->wordF;
      break;
    case OBJ_LINE:
      p.line = &static_cast<LINEOBJSTR*>(o)->colour;
      break;
    case OBJ_TEXTEFFECT: {
      auto* e = static_cast<TEXTEFFECTSTR*>(o);
      p.fill = reinterpret_cast<uint8_t*>(&e->border.shade);
      p.line = &e->border.sides[0].kind;
      break;
    }
    case OBJ_BARCODE:
      p.fill = reinterpret_cast<uint8_t*>(&static_cast<BARCODESTR*>(o)->shade);
      break;
    case OBJ_CIRCTEXT: {
      auto* c = static_cast<CIRCTEXTSTR*>(o);
      p.fill = reinterpret_cast<uint8_t*>(&c->shade);
      p.line = &c->line.kind;
      break;
    }
    default:
      break;
  }
  return p;
}

static_assert(sizeof(SHADESTR) == 6, "a fill record is six bytes");

MFFILLLINESTR ReadFillLine(OBJECTSTR* o) {
  const FillLineParts p = PartsOf(o);
  MFFILLLINESTR f{};
  if (p.alpha[0]) f.transparency1 = *p.alpha[0];
  if (p.alpha[1]) f.transparency2 = *p.alpha[1];
  if (p.fill) {
    f.fill = gxle::Get32(p.fill);
    f.fillHigh = gxle::Get16(p.fill + 4);
  }
  if (p.line) f.line = *p.line;
  return f;
}

uint32_t CompareFillLine(const MFFILLLINESTR& a, const MFFILLLINESTR& b) {
  uint32_t m = 0;
  if (a.transparency1 != b.transparency1) m |= 0x1;
  if (a.transparency2 != b.transparency2) m |= 0x2;
  if (a.fill != b.fill || a.fillHigh != b.fillHigh) m |= 0x4;
  if (a.line != b.line) m |= 0x8;
  return m;
}

// Copies the parts of `from` named by `bits` into `to`.
void CopyFillLine(const MFFILLLINESTR& from, MFFILLLINESTR* to, uint32_t bits) {
  if (bits & 0x1) to->transparency1 = from.transparency1;
  if (bits & 0x2) to->transparency2 = from.transparency2;
  if (bits & 0x4) {
    to->fill = from.fill;
    to->fillHigh = from.fillHigh;
  }
  if (bits & 0x8) to->line = from.line;
}

void WriteFillLine(OBJECTSTR* o, const MFFILLLINESTR& f, uint32_t bits) {
  const FillLineParts p = PartsOf(o);
  if ((bits & 0x1) && p.alpha[0]) *p.alpha[0] = f.transparency1;
  if ((bits & 0x2) && p.alpha[1]) *p.alpha[1] = f.transparency2;
  if ((bits & 0x4) && p.fill) {
    gxle::Put32(p.fill, f.fill);
    gxle::Put16(p.fill + 4, f.fillHigh);
  }
  if ((bits & 0x8) && p.line) *p.line = f.line;
}

// An override keeps its formats as the 18 bytes they are stored as, laid
// out as the document's character-format record.
CHARFMTSTR Load(const uint8_t* b) {
  CHARFMTSTR f{};
  gxle::Reader r(b, MF_CHARFMT_BYTES);
  docCharFormatFields(r, f);
  return f;
}

void Store(uint8_t* b, const CHARFMTSTR& f) {
  gxle::Writer w(b, MF_CHARFMT_BYTES);
  docCharFormatFields(w, f);
}

// Clears the mixed marks of the attribute fields named by the bits, so that
// a change record built by a masked copy changes them.
void UnmarkAttributes(CHARFMTSTR* f, uint32_t bits) {
  for (const AttrMark& a : kAttrMarks)
    if (bits & a.diff) f->mixed = static_cast<uint8_t>(f->mixed & ~a.mixed);
}

}  // namespace

int32_t mfApplyOverrides(MFGENCONTEXTSTR* context, const char16_t* layoutEntry, const char16_t* fontEntry,
                         OBJECTSTR* object, int32_t field) {
  if (!context || !context->overrides || !object || !layoutEntry || !layoutEntry[0]) return 0;
  DOCUMENTSTR* d = context->document;
  MFOVERRIDELISTSTR* list = mfFindOverrideList(d, context->overrides, layoutEntry, fontEntry, 1);
  MFOVERRIDESTR* o = mfFindOverride(d, list, field, object->type, 1);
  if (!o) return 0;
  int32_t applied = 0;
  CHARFMTSTR summary = CollectObject(d, object);
  if (o->changedFormat) {
    const CHARFMTSTR user = Load(o->userFormat);
    dlgApplyCharFormatMasked(&user, &summary, ~o->changedFormat, 100);
    UnmarkAttributes(&summary, o->changedFormat);
    CHARFMTSTR change;
    InitChangeRecord(&change);
    dlgApplyCharFormatMasked(&user, &change, ~o->changedFormat, 100);
    UnmarkAttributes(&change, o->changedFormat);
    if (!ApplyFormat(d, context->view, object, change, 0)) return 0;
    applied = 1;
  }
  Store(o->generatedFormat, summary);
  MFFILLLINESTR fl = ReadFillLine(object);
  if (o->changedFillLine) {
    CopyFillLine(o->userFillLine, &fl, o->changedFillLine);
    WriteFillLine(object, fl, o->changedFillLine);
    applied = 1;
  }
  o->generatedFillLine = fl;
  return applied;
}

int32_t mfRecordObjectOverride(MFGENCONTEXTSTR* context, const char16_t* layoutEntry, const char16_t* fontEntry,
                               OBJECTSTR* object, int32_t field) {
  if (!context || !context->overrides || !object) return 0;
  MFOVERRIDELISTSTR* list = mfFindOverrideList(nullptr, context->overrides, layoutEntry, fontEntry, 0);
  MFOVERRIDESTR* o = mfFindOverride(nullptr, list, field, object->type, 0);
  if (!o) return 0;
  const CHARFMTSTR current = CollectObject(context->document, object);
  const CHARFMTSTR generated = Load(o->generatedFormat);
  o->changedFormat |= dlgCompareCharFormats(&current, &generated, 100);
  const MFFILLLINESTR fl = ReadFillLine(object);
  o->changedFillLine |= CompareFillLine(fl, o->generatedFillLine);
  Store(o->userFormat, current);
  o->userFillLine = fl;
  return 1;
}
