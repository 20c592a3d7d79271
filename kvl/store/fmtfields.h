// Field lists of the format-table records, each written once and used by
// the record's reader and its writer.
//
// Every list is a function template over the byte cursor: called with a
// gxle::Reader and a record to fill, it reads the fields in order; called
// with a gxle::Writer and a const record, it writes them. The entry sizes
// are the FMT_*_SIZE constants of fmtrecords.h; WriteEntries checks each
// written entry against them. Older read-only forms keep their own code in
// the readers.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gxmemman/stream.h"
#include "doc/pages.h"
#include "text/sectionfmt.h"
#include "gxwin/colortab.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"

// A record type, const when the cursor is a writer.
template <typename C, typename T>
using DocFieldRecord = std::conditional_t<std::is_same_v<C, gxle::Writer>, const T, T>;

// A border line, 8 bytes: kind, colour, three widths.
template <typename C>
void docLineFields(C& c, DocFieldRecord<C, BORDERLINESTR>& line) {
  c.u8(&line.kind);
  c.u8(&line.color);
  for (auto& width : line.width) c.u16(&width);
}

// A shade, 6 bytes.
template <typename C>
void docShadeFields(C& c, DocFieldRecord<C, SHADESTR>& s) {
  c.u8(&s.reserved);
  c.u8(&s.kind);
  c.u8(&s.value1);
  c.u8(&s.value2);
  c.u8(&s.color1);
  c.u8(&s.color2);
}

// A cell or frame border, 40 bytes: four sides, the free word, the shade.
// Also the frame border inside object records.
template <typename C>
void docCellBorderFields(C& c, DocFieldRecord<C, CELLBORDERSTR>& b) {
  for (auto& side : b.sides) docLineFields(c, side);
  c.u16(&b.freeWord);
  docShadeFields(c, b.shade);
}

// Type 0, font, 62 bytes: face name (30 units), flag byte, kind byte.
template <typename C>
void docFontFields(C& c, DocFieldRecord<C, DOCFONTSTR>& f) {
  c.units(f.face, 30);
  c.u8(&f.flags);
  c.u8(&f.kind);
}

// Type 1, character format, 18 bytes.
template <typename C>
void docCharFormatFields(C& c, DocFieldRecord<C, CHARFMTSTR>& f) {
  c.i16(&f.style);
  c.i16(&f.font);
  c.i16(&f.size);
  c.i16(&f.value);
  c.u16(&f.attributes);
  c.u8(&f.mixed);
  c.u8(&f.smallCaps);
  c.u8(&f.color);
  c.u8(&f.spacing);
  c.u8(&f.pitch);
  c.u8(&f.superSize);
  c.i8(&f.offset);
  c.u8(&f.freeMark);
}

// Type 2, paragraph format, 28 bytes: the 4-byte head (flag word, mixed
// bits, value), then the body from offset 4.
template <typename C>
void docParaFormatHeadFields(C& c, DocFieldRecord<C, PARAFMTSTR>& f) {
  c.u16(&f.flags);
  c.u8(&f.mixed);
  c.u8(&f.value);
}
template <typename C>
void docParaFormatBodyFields(C& c, DocFieldRecord<C, PARAFMTSTR>& f) {
  for (auto& value : f.values) c.i16(&value);
  c.u16(&f.style);
  c.u16(&f.charFormat);
  c.u16(&f.tabList);
  c.u16(&f.bullet);
  c.u16(&f.valueWord);
  c.u16(&f.border);
}

// Type 3, character style, 62 bytes: the name (24 units; ANSI bodies 24
// bytes), then the fields below (14 bytes).
template <typename C>
void docCharStyleFields(C& c, DocFieldRecord<C, CHARSTYLESTR>& s) {
  c.i16(&s.baseStyle);
  c.u16(&s.shortcut);
  c.u16(&s.flags);
  c.u16(&s.charFormat);
  c.u16(&s.relativeSize);
  c.u32(&s.mask);
}

// Type 5, paragraph style, 66 bytes: the name (24 units; ANSI bodies 24
// bytes), then the fields below (18 bytes).
template <typename C>
void docParaStyleFields(C& c, DocFieldRecord<C, PARASTYLESTR>& s) {
  c.u16(&s.baseStyle);
  c.u16(&s.nextStyle);
  c.u16(&s.valueWord);
  c.u16(&s.flags);
  c.u16(&s.paraFormat);
  c.u32(&s.paraMask);
  c.u32(&s.charMask);
}

// Type 6, one tab stop of a tab list, 4 bytes.
inline constexpr uint32_t FMT_TABSTOP_SIZE = 4;
inline constexpr uint32_t FMT_TABLIST_HEAD_SIZE = 4;
// The head of one tab list, FMT_TABLIST_HEAD_SIZE bytes: the stop count
// (0x8000 for a free entry), the default distance; its stops follow.
template <typename C>
void docTabListHeadFields(C& c, DocFieldRecord<C, TABLISTSTR>& l) {
  c.i16(&l.count);
  c.u16(&l.defaultDistance);
}
template <typename C>
void docTabStopFields(C& c, DocFieldRecord<C, TABSTOPSTR>& t) {
  c.u8(&t.kind);
  c.u8(&t.leader);
  c.i16(&t.position);
}

// Type 7, bullet, 14 bytes: seven words.
template <typename C>
void docBulletFields(C& c, DocFieldRecord<C, BULLETSTR>& b) {
  c.u16(&b.kind);
  c.u16(&b.value2);
  c.u16(&b.value4);
  c.u16(&b.value6);
  c.u16(&b.color);
  c.u16(&b.value10);
  c.u16(&b.charFormat);
}

// Type 8, paragraph border, 58 bytes: the outline, sides, side word and
// distances (offsets 0 to 49), the shade (50), then the choice and flag
// bytes (56, 57).
template <typename C>
void docBorderSideFields(C& c, DocFieldRecord<C, BORDERSTR>& b) {
  docLineFields(c, b.outline);
  for (auto& side : b.sides) docLineFields(c, side);
  c.u16(&b.sideWord);
  for (auto& distance : b.distances) c.u16(&distance);
}
template <typename C>
void docBorderTailFields(C& c, DocFieldRecord<C, BORDERSTR>& b) {
  c.u8(&b.shadeChoice);
  c.u8(&b.flags);
}

// Type 12, section format, 28 bytes: the flag word and number (the whole
// entry of bodies of major 3 and below), then the rest, whose three 32-bit
// fields hold 16-bit values.
template <typename C>
void docSectionHeadFields(C& c, DocFieldRecord<C, SECTIONFMTSTR>& s) {
  c.u16(&s.flags);
  c.u16(&s.number);
}
template <typename C>
void docSectionRestFields(C& c, DocFieldRecord<C, SECTIONFMTSTR>& s) {
  c.i16(&s.columns);
  c.i16(&s.gap);
  gxle::Stored<int32_t>(c, &s.height);
  gxle::Stored<int32_t>(c, &s.word);
  gxle::Stored<int32_t>(c, &s.setTop);
  docLineFields(c, s.separator);
}

// Type 27, colour, 66 bytes: the name (30 units, not used when read), then
// the flag word and the colour value.
template <typename C>
void docColourTailFields(C& c, DocFieldRecord<C, GXCOLORTAB>& colour) {
  c.u16(&colour.flags);
  c.u32(&colour.rgb);
}

// Type 10, page format, 38 bytes (older bodies 26: up to the master count
// and the value after it). The master-page count is held by the caller.
inline constexpr uint32_t FMT_PAGEFMT_SIZE = 38;
inline constexpr uint32_t FMT_PAGEFMT_OLD_SIZE = 26;
template <typename C>
void docPageFormatFields(C& c, DocFieldRecord<C, PAGEFMTSTR>& f, DocFieldRecord<C, uint16_t>& masters) {
  for (auto& measure : f.measures) c.i32(&measure);
  c.u16(&f.oddEvenOffset);
  c.u16(&f.value);
  c.u16(&f.values[0]);
  c.u16(&f.values[1]);
  c.u16(&masters);
  c.u16(&f.values[2]);
  gxle::Stored<uint16_t>(c, &f.flags);
  for (auto& extra : f.extra) gxle::Stored<uint16_t>(c, &extra);
}

// Page head, 12 bytes (older bodies 10: no page value); the object and
// guide counts are held by the caller.
inline constexpr uint32_t FMT_PAGE_HEAD_SIZE = 12;
inline constexpr uint32_t FMT_PAGE_OLD_HEAD_SIZE = 10;
struct DOCPAGECOUNTS {
  uint16_t objects;
  uint16_t horizontal;
  uint16_t vertical;
};
template <typename C>
void docPageHeadFields(C& c, DocFieldRecord<C, PAGESTR>& page, DocFieldRecord<C, DOCPAGECOUNTS>& n) {
  c.i32(&page.top);
  c.u16(&n.objects);
  c.u16(&n.horizontal);
  c.u16(&n.vertical);
  gxle::Stored<int16_t>(c, &page.value);
}
