// Format-change codes: applying them to a running format and finding the
// format in effect at a place in a paragraph.
#include <cstdint>
#include <cstring>

#include "doc/fmttables.h"
#include "text/charfmt.h"
#include "text/textstore.h"
#include "doc/document.h"

namespace {

const CHARFMTSTR* FormatEntry(const DOCUMENTSTR* document, int32_t index) {
  int32_t count = 0;
  const CHARFMTSTR* table = txtCharFormats(document, &count);
  return (table && index >= 0 && index < count) ? &table[index] : nullptr;
}

// Index of the default character format of a paragraph format (0 when the
// paragraph format is not in the table).
int32_t ParaDefaultIndex(const DOCUMENTSTR* document, int32_t paraFormat) {
  if (paraFormat < 0 || paraFormat >= document->paraFormats.count || !document->paraFormats.entries) return 0;
  return document->paraFormats.entries[paraFormat].charFormat;
}

// Index of a character style's own format, or -1.
int32_t StyleFormatIndex(const DOCUMENTSTR* document, int32_t style) {
  if (style < 0 || style >= document->charStyles.count || !document->charStyles.entries) return -1;
  return document->charStyles.entries[style].charFormat;
}

void SetBit(uint16_t* word, uint16_t bit, bool on) {
  *word = static_cast<uint16_t>(on ? (*word | bit) : (*word & ~bit));
}

}  // namespace

void txtCharStyleBaseFormat(const DOCUMENTSTR* document, int32_t style, int32_t paraFormat,
                            CHARFMTSTR* out) {
  const CHARFMTSTR* base = FormatEntry(document, ParaDefaultIndex(document, paraFormat));
  if (!base) {
    txtDefaultCharFormat(out);
    return;
  }
  if (style == -1 || style == base->style) {
    *out = *base;
    return;
  }
  const CHARFMTSTR* own = FormatEntry(document, StyleFormatIndex(document, style));
  *out = own ? *own : *base;
}

int32_t txtApplyFormatCode(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, GXCHAR* code,
                           CHARFMTSTR* f) {
  const uint16_t selector = code[1];
  const uint16_t raw = code[2];
  const int16_t value = static_cast<int16_t>(raw);
  const bool toDefault = raw == TC_DEFAULT_VALUE;
  const int32_t paraFormat = paragraph ? paragraph->paraFormat : 0;
  CHARFMTSTR def{};
  if (toDefault) txtCharStyleBaseFormat(document, f->style, paraFormat, &def);
  switch (selector) {
    case 0:
      if (toDefault) {
        txtCharStyleBaseFormat(document, -1, paraFormat, f);
      } else if (const CHARFMTSTR* entry = FormatEntry(document, value)) {
        // The code keeps naming its entry: applying it never edits the
        // text, so every layout of the same paragraph reads the same
        // formats (a code rewritten to its style's own format would lose
        // the entry's bold or size from the second layout on, and in the
        // saved file).
        *f = *entry;
      }
      break;
    case 1:
      f->font = toDefault ? def.font : value;
      break;
    case 2:
      f->size = toDefault ? def.size : value;
      break;
    case 3:
      f->color = toDefault ? def.color : static_cast<uint8_t>(value);
      break;
    case 4:
      f->spacing = toDefault ? def.spacing : static_cast<uint8_t>(value);
      break;
    case 5:
      f->pitch = toDefault ? def.pitch : static_cast<uint8_t>(value);
      break;
    case 6:
      f->offset = toDefault ? def.offset : static_cast<int8_t>(value);
      break;
    case 7:
      f->superSize = toDefault ? def.superSize : static_cast<uint8_t>(value);
      break;
    case 8: {
      const uint16_t weight = toDefault ? (def.attributes & CF_WEIGHT) : (raw & CF_WEIGHT);
      f->attributes = static_cast<uint16_t>((f->attributes & ~CF_WEIGHT) | weight);
      break;
    }
    case 9: {
      const uint16_t kind = toDefault ? (def.attributes & CF_UNDERLINE) : ((raw * 16u) & CF_UNDERLINE);
      f->attributes = static_cast<uint16_t>((f->attributes & ~CF_UNDERLINE) | kind);
      break;
    }
    case 10:
      SetBit(&f->attributes, CF_DOUBLE, toDefault ? (def.attributes & CF_DOUBLE) != 0 : raw != 0);
      break;
    case 12:
      SetBit(&f->attributes, CF_ITALIC, toDefault ? (def.attributes & CF_ITALIC) != 0 : raw != 0);
      break;
    case 13:
      SetBit(&f->attributes, CF_STRIKE, toDefault ? (def.attributes & CF_STRIKE) != 0 : raw != 0);
      break;
    case 14:
      SetBit(&f->attributes, CF_CAPS, toDefault ? (def.attributes & CF_CAPS) != 0 : raw != 0);
      break;
    case 15:
      f->smallCaps = toDefault ? def.smallCaps : static_cast<uint8_t>(value);
      break;
    case 16:
      f->value = toDefault ? def.value : value;
      break;
    default:  // 11 and anything above 16 change nothing
      break;
  }
  return code[3];
}

namespace {

// The first unit of [u, stop) that is a control unit (a format, object or
// field element starts there), or stop. Eight units are looked at in one
// step: the format at a place in a long paragraph is found by passing over
// all of its text before that place, on every keystroke.
const GXCHAR* NextControlUnit(const GXCHAR* u, const GXCHAR* stop) {
  typedef uint16_t Units __attribute__((vector_size(16)));
  while (stop - u >= 8) {
    Units v;
    std::memcpy(&v, u, sizeof v);
    const Units control = (v - uint16_t{1}) < uint16_t{TC_FIELD};  // 1 to 3: all bits set
    uint64_t half[2];
    std::memcpy(half, &control, sizeof half);
    if (half[0] | half[1]) break;
    u += 8;
  }
  while (u < stop && static_cast<GXCHAR>(*u - 1) >= TC_FIELD) ++u;
  return u;
}

// Applies the format codes of [from, to) (all codes from `from` on while
// `codesOnly`), skipping object and field elements whole. Returns the unit
// offset where it stopped; *hint is the last cached index.
uint32_t ApplyCodes(DOCUMENTSTR* document, const PARAGRAPHSTR* p, uint32_t from, uint32_t to,
                    bool codesOnly, CHARFMTSTR* f, int32_t* hint) {
  uint32_t i = from;
  const uint32_t end = to < p->length ? to : p->length;
  while (i < end && p->text) {
    GXCHAR* t = p->text + i;
    if (*t == TC_FORMAT && p->length - i >= TC_FORMAT_UNITS) {
      *hint = txtApplyFormatCode(document, p, t, f);
    } else if (codesOnly) {
      break;
    } else if (static_cast<GXCHAR>(*t - 1) >= TC_FIELD) {
      // Plain characters are one unit each: skipped in one pass up to the
      // next control unit, so that a long paragraph is not measured
      // element by element on every keystroke.
      i = static_cast<uint32_t>(NextControlUnit(t + 1, p->text + end) - p->text);
      continue;
    }
    i += txtElementLength(p->text, i, p->length);
  }
  return i;
}

}  // namespace

int32_t txtFormatAtOffset(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, uint32_t offset) {
  CHARFMTSTR f;
  txtCharStyleBaseFormat(document, -1, paragraph->paraFormat, &f);
  int32_t hint = ParaDefaultIndex(document, paragraph->paraFormat);
  ApplyCodes(document, paragraph, 0, offset, false, &f, &hint);
  return txtAddCharFormat(document, &f, hint);
}

int32_t txtFormatAtParagraphStart(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph,
                                  uint32_t* length) {
  CHARFMTSTR f;
  txtCharStyleBaseFormat(document, -1, paragraph->paraFormat, &f);
  int32_t hint = ParaDefaultIndex(document, paragraph->paraFormat);
  const uint32_t end = ApplyCodes(document, paragraph, 0, paragraph->length, true, &f, &hint);
  if (length) *length = end;
  return txtAddCharFormat(document, &f, hint);
}

int32_t txtPosApplyFormatCodes(DOCUMENTSTR* document, TEXTPOSSTR* position) {
  const PARAGRAPHSTR* p = position->paragraph;
  if (!p || !p->text || position->offset >= p->length || p->text[position->offset] != TC_FORMAT) return 0;
  CHARFMTSTR f;
  if (const CHARFMTSTR* current = FormatEntry(document, position->format)) {
    f = *current;
  } else {
    txtCharStyleBaseFormat(document, -1, p->paraFormat, &f);
  }
  int32_t hint = position->format;
  const uint32_t end = ApplyCodes(document, p, position->offset, p->length, true, &f, &hint);
  const int32_t index = txtAddCharFormat(document, &f, hint);
  if (index < 0) return -1;
  position->pieceOffset = static_cast<uint16_t>(position->pieceOffset + (end - position->offset));
  position->offset = static_cast<uint16_t>(end);
  position->format = static_cast<uint16_t>(index);
  return 1;
}
