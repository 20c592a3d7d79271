// Change lists: the format-change elements that turn one character format
// into another inside a paragraph, each value given relative to the
// paragraph's character style.
#include <cstdint>

#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/textstore.h"
#include "text/charfmt.h"

namespace {

constexpr uint16_t kMixed16 = 0x8000;

// An attribute field of the attribute word: its change code, mask, shift
// and mixed bit, in the order the change list writes them.
struct AttrField {
  int32_t code;
  uint16_t mask;
  int32_t shift;
  uint8_t mixed;
};
constexpr AttrField kAttrFields[] = {
    {8, CF_WEIGHT, 0, CFM_WEIGHT}, {9, CF_UNDERLINE, 4, CFM_UNDERLINE}, {12, CF_ITALIC, 7, CFM_ITALIC},
    {13, CF_STRIKE, 11, CFM_STRIKE}, {14, CF_CAPS, 9, CFM_CAPS},         {10, CF_DOUBLE, 6, CFM_DOUBLE},
};

// The byte fields with their codes, in the order the list writes them.
struct ByteField {
  int32_t code;
  uint8_t CHARFMTSTR::*field;
};
constexpr ByteField kByteFields[] = {
    {15, &CHARFMTSTR::smallCaps}, {3, &CHARFMTSTR::color},      {4, &CHARFMTSTR::spacing},
    {5, &CHARFMTSTR::pitch},      {7, &CHARFMTSTR::superSize},
};

bool Mixed16(int16_t v) { return static_cast<uint16_t>(v) == kMixed16; }

}  // namespace

void dlgCharFormatToCodes(const CHARFMTSTR* format, int32_t* codes) {
  if (!format || !codes) return;
  for (int32_t i = 0; i < DLG_CHANGE_CODES; ++i) codes[i] = DLG_CODE_MIXED;
  // 16-bit fields: their mixed value 0x8000 reads as -32768 already.
  codes[0] = format->style;
  codes[1] = format->font;
  codes[2] = format->size;
  codes[16] = format->value;
  for (const ByteField& b : kByteFields) {
    const uint8_t v = format->*b.field;
    codes[b.code] = v == CHARFMT_MIXED_BYTE ? int32_t{DLG_CODE_MIXED} : int32_t{v};
  }
  codes[6] = format->offset == CHARFMT_MIXED_OFFSET ? int32_t{DLG_CODE_MIXED} : int32_t{format->offset};
  for (const AttrField& a : kAttrFields)
    codes[a.code] = (format->mixed & a.mixed) ? int32_t{DLG_CODE_MIXED} : (format->attributes & a.mask) >> a.shift;
}

int32_t dlgParaDefaultCharFormat(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, CHARFMTSTR* out) {
  if (!document || !paragraph || !out) return -1;
  int32_t index = 0;
  if (document->paraFormats.entries && paragraph->paraFormat < document->paraFormats.count)
    index = document->paraFormats.entries[paragraph->paraFormat].charFormat;
  if (!document->charFormats.entries || index < 0 || index >= document->charFormats.count) {
    txtDefaultCharFormat(out);
    return -1;
  }
  *out = document->charFormats.entries[index];
  return index;
}

int32_t dlgDiffCharFormats(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, const CHARFMTSTR* from,
                           const CHARFMTSTR* to, GXCHAR* out) {
  if (!document || !paragraph || !from || !to || !out) return 0;
  int32_t n = 0;
  auto emit = [&](int32_t code, int32_t value) {
    GXCHAR* c = out + n;
    c[0] = TC_FORMAT;
    c[1] = static_cast<GXCHAR>(code);
    c[2] = static_cast<GXCHAR>(value);
    c[3] = 0;
    c[4] = TC_FORMAT;
    n += TC_FORMAT_UNITS;
  };
  const int32_t paraFormat = paragraph->paraFormat;
  CHARFMTSTR paraDefault{};
  dlgParaDefaultCharFormat(document, paragraph, &paraDefault);
  // The style the values are told against: the new one, or the old one
  // where the new one is mixed.
  const int32_t style = Mixed16(to->style) ? from->style : to->style;
  CHARFMTSTR reference{};
  txtCharStyleBaseFormat(document, Mixed16(style) ? -1 : style, paraFormat, &reference);
  // What the reader holds before each change: the old format, or, after a
  // change of style, the format that change loads. Comparing with the
  // style's own format there would leave out a field in which the
  // paragraph's default format (which a change back to the paragraph's
  // style loads) differs from it.
  CHARFMTSTR base = *from;
  const CHARSTYLESTR* styles = document->charStyles.entries;
  if (!Mixed16(from->style) && !Mixed16(to->style) && from->style != to->style && styles && to->style >= 0 &&
      to->style < document->charStyles.count) {
    const bool paragraphs = to->style == paraDefault.style;
    emit(0, paragraphs ? kMixed16 : styles[to->style].charFormat);
    base = reference;
  }
  // Font, size and the fourth field; the five bytes; the offset byte.
  const struct {
    int32_t code;
    int16_t CHARFMTSTR::*field;
  } words[] = {{1, &CHARFMTSTR::font}, {2, &CHARFMTSTR::size}, {16, &CHARFMTSTR::value}};
  for (const auto& w : words) {
    const int16_t was = base.*w.field, now = to->*w.field;
    if (Mixed16(was) || Mixed16(now) || was == now) continue;
    emit(w.code, now == reference.*w.field ? kMixed16 : static_cast<uint16_t>(now));
  }
  for (const ByteField& b : kByteFields) {
    const uint8_t was = base.*b.field, now = to->*b.field;
    if (was == CHARFMT_MIXED_BYTE || now == CHARFMT_MIXED_BYTE || was == now) continue;
    emit(b.code, now == reference.*b.field ? kMixed16 : now);
  }
  if (base.offset != CHARFMT_MIXED_OFFSET && to->offset != CHARFMT_MIXED_OFFSET && base.offset != to->offset)
    emit(6, to->offset == reference.offset ? kMixed16 : static_cast<uint16_t>(static_cast<int16_t>(to->offset)));
  if (base.attributes != to->attributes) {
    for (const AttrField& a : kAttrFields) {
      if ((base.mixed | to->mixed) & a.mixed) continue;
      const uint16_t now = to->attributes & a.mask;
      if ((base.attributes & a.mask) == now) continue;
      emit(a.code, now == (reference.attributes & a.mask) ? kMixed16 : now >> a.shift);
    }
  }
  return n;
}
