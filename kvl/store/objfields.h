// Field lists of the object records (head, tables and their grids, lines,
// rectangles, ellipses, groups), each written once and used by the
// record's reader and its writer: a function template over the byte cursor,
// reading into a record with a gxle::Reader and writing a const record with
// a gxle::Writer (see fmtfields.h). The record sizes are the OBJ_*_BYTES
// constants of objrecords.h. Older read-only forms keep their own code in
// the readers.
#pragma once

#include <cstdint>

#include "canvas/objtypes.h"
#include "gxwin/picture.h"
#include "store/fmtfields.h"
#include "store/frameattrs.h"
#include "store/objrecords.h"
#include "text/tablegrid.h"

// The object head, 24 bytes (older bodies: a prefix, docObjHeadSize).
template <typename C>
void docObjHeadFields(C& c, DocFieldRecord<C, OBJHEADSTR>& h) {
  c.u16(&h.type);
  c.u16(&h.flags);
  c.i16(&h.x);
  c.i16(&h.y);
  c.i16(&h.width);
  c.i16(&h.height);
  c.i16(&h.page);
  c.i16(&h.value);
  c.u16(&h.design);
  c.u16(&h.block);
  c.u16(&h.secondFlags);
  c.u16(&h.layout);
}

// The four margins (8 bytes) that open every type record.
template <typename C>
void docMarginFields(C& c, DocFieldRecord<C, OBJECTSTR>& o) {
  c.i16(&o.marginLeft);
  c.i16(&o.marginTop);
  c.i16(&o.marginRight);
  c.i16(&o.marginBottom);
}

// Grid head, 6 bytes: rows, cells and the layout width.
struct DOCGRIDHEAD {
  int16_t rows;
  int16_t cells;
  int16_t width;
};
template <typename C>
void docGridHeadFields(C& c, DocFieldRecord<C, DOCGRIDHEAD>& g) {
  c.i16(&g.rows);
  c.i16(&g.cells);
  c.i16(&g.width);
}

// Row record, 18 bytes.
template <typename C>
void docRowFields(C& c, DocFieldRecord<C, TABLEROWSTR>& row) {
  c.i16(&row.cellCount);
  c.i16(&row.top);
  c.i16(&row.left);
  c.i16(&row.height);
  c.i16(&row.minHeight);
  c.u16(&row.options);
  c.i16(&row.layoutEntry);
  c.i16(&row.topBorder);
  c.i16(&row.bottomBorder);
}

// Cell record, 18 bytes; the stored flag word (kind and flags, bit 15
// clear) is held by the caller.
template <typename C>
void docCellFields(C& c, DocFieldRecord<C, TABLECELLSTR>& cell, DocFieldRecord<C, uint16_t>& flags) {
  c.u16(&flags);
  c.i16(&cell.border);
  c.i16(&cell.x);
  c.i16(&cell.width);
  c.i16(&cell.contentHeight);
  for (auto& margin : cell.margins) c.i16(&margin);
}

// Table record, 16 bytes (older bodies: a prefix): margins, the second-grid
// switch and the first type-data word (held by the caller), two words.
struct DOCTABLEWORDS {
  uint16_t secondGrid;
  uint16_t word;
};
template <typename C>
void docTableFields(C& c, DocFieldRecord<C, TABLEOBJSTR>& t, DocFieldRecord<C, DOCTABLEWORDS>& w) {
  docMarginFields(c, t);
  c.u16(&w.secondGrid);
  c.u16(&w.word);
  c.u16(&t.wordA);
  c.u16(&t.wordB);
}

// Line record, 4 bytes: colour, a reserved byte, the word.
template <typename C>
void docLineObjFields(C& c, DocFieldRecord<C, LINEOBJSTR>& l) {
  c.u8(&l.colour);
  c.skip(1);
  c.u16(&l.word);
}

// Rectangle (32 bytes) and ellipse (28 bytes, no radii) records of bodies
// of major 3 on: margins, a reserved word, fill, outline, radii, two words.
template <typename C>
void docShapeFields(C& c, DocFieldRecord<C, SHAPEOBJSTR>& s, bool rectangle) {
  docMarginFields(c, s);
  c.skip(2);
  docShadeFields(c, s.fill);
  docLineFields(c, s.outline);
  if (rectangle) {
    c.i16(&s.radiusX);
    c.i16(&s.radiusY);
  }
  c.u16(&s.wordA);
  c.u16(&s.wordB);
}

// Group record, 24 bytes: margins, member and rule counts (held by the
// caller), two bytes, three values stored as i16, two words.
struct DOCGROUPCOUNTS {
  int16_t members;
  int16_t rules;
};
template <typename C>
void docGroupFields(C& c, DocFieldRecord<C, GROUPSTR>& g, DocFieldRecord<C, DOCGROUPCOUNTS>& n) {
  docMarginFields(c, g);
  c.i16(&n.members);
  c.i16(&n.rules);
  c.u8(&g.byteA);
  c.u8(&g.byteB);
  gxle::Stored<int16_t>(c, &g.valueC);
  gxle::Stored<int16_t>(c, &g.valueD);
  gxle::Stored<int16_t>(c, &g.valueE);
  c.u16(&g.wordF);
  c.u16(&g.wordG);
}

// Anchoring rule of a group member, 26 bytes: the member's ordinal, then
// four rules of three values, each stored as i16.
template <typename C>
void docAnchorFields(C& c, DocFieldRecord<C, GROUPANCHORSTR>& a) {
  gxle::Stored<int16_t>(c, &a.done);
  for (auto& rule : a.rules)
    for (auto& value : rule) gxle::Stored<int16_t>(c, &value);
}

// The common start of the text frame, text effect, picture and OLE records:
// margins, border widths (insets) and the frame border, 56 bytes.
template <typename C, typename T>
void docFramedFields(C& c, T& o) {
  docMarginFields(c, o);
  for (auto& inset : o.insets) c.i16(&inset);
  docCellBorderFields(c, o.border);
}

// Text frame record, 118 bytes (older bodies: a prefix). The reserved
// words (the third is the no-text switch), the store's value and the packed
// frame attributes are held by the caller.
struct DOCFRAMEEXTRA {
  uint16_t reserved[4];
  int32_t storeValue;
  uint8_t packed[DOC_FRAMEATTR_PACKED_SIZE];
};
template <typename C>
void docTextFrameFields(C& c, DocFieldRecord<C, TEXTFRAMESTR>& f, DocFieldRecord<C, DOCFRAMEEXTRA>& x) {
  docFramedFields(c, f);
  c.u8(&f.widthMode);
  c.u8(&f.heightMode);
  gxle::Stored<int16_t>(c, &f.attrWords[1]);
  gxle::Stored<int16_t>(c, &f.attrWords[3]);
  gxle::Stored<int16_t>(c, &f.attrWords[0]);
  gxle::Stored<uint16_t>(c, &f.rotation);
  gxle::Stored<int16_t>(c, &f.content.x);
  gxle::Stored<int16_t>(c, &f.content.y);
  gxle::Stored<int16_t>(c, &f.content.width);
  gxle::Stored<int16_t>(c, &f.content.height);
  gxle::Stored<int16_t>(c, &f.entry);
  gxle::Stored<int16_t>(c, &f.attrWords[2]);
  gxle::Stored<int16_t>(c, &f.attrWords[4]);
  for (auto& word : x.reserved) c.u16(&word);
  c.i32(&x.storeValue);
  c.bytes(x.packed, sizeof x.packed);
  c.u16(&f.wordA);
  c.u16(&f.wordB);
}

// Text effect record, 120 bytes (older bodies: a prefix). The legacy effect
// number, the text length and the envelope count are held by the caller.
// The placement values are the rotation and the unrotated frame; the
// colour bytes the second pen's and the outline's; the versioned data
// block holds the shadow value and opacity.
struct DOCEFFECTCOUNTS {
  uint16_t legacyEffect;
  uint16_t length;
  uint8_t envelopes;
};
template <typename C>
void docTextEffectFields(C& c, DocFieldRecord<C, TEXTEFFECTSTR>& e, DocFieldRecord<C, DOCEFFECTCOUNTS>& n) {
  docFramedFields(c, e);
  // Angles run from 0 to 35999: unsigned, so that they read back as stored.
  gxle::Stored<uint16_t>(c, &e.rotation);
  gxle::Stored<int16_t>(c, &e.content.x);
  gxle::Stored<int16_t>(c, &e.content.y);
  gxle::Stored<int16_t>(c, &e.content.width);
  gxle::Stored<int16_t>(c, &e.content.height);
  c.u16(&e.font);
  c.u16(&e.size);
  c.u8(&e.mode);
  c.u8(&e.alignment);
  c.u16(&n.legacyEffect);
  c.u16(&e.style);
  c.u8(&e.lineColour);
  c.u8(&e.appearance.outlineColour);
  c.i16(&e.appearance.outlineWidth);
  gxle::Stored<uint8_t>(c, &e.appearance.flags);
  c.u8(&e.spare);
  docShadeFields(c, e.appearance.textFill);
  docShadeFields(c, e.appearance.shadowFill);
  docShadeFields(c, e.backFill);
  c.i32(&e.appearance.shadowDx);
  c.i32(&e.appearance.shadowDy);
  c.u16(&n.length);
  c.u16(&e.envelopeId);
  c.u8(&n.envelopes);
  c.skip(1);
  c.i16(&e.lineWidth);
  c.i16(&e.alpha[0]);
  c.i16(&e.alpha[1]);
}

// Barcode record, 46 bytes; the text length is held by the caller.
template <typename C>
void docBarcodeFields(C& c, DocFieldRecord<C, BARCODESTR>& b, DocFieldRecord<C, uint16_t>& length) {
  for (int i = 0; i < 5; ++i) c.i16(&b.settings[i]);
  c.i32(&b.values[0]);
  c.i32(&b.values[1]);
  c.i16(&b.settings[5]);
  c.i16(&b.settings[6]);
  for (int i = 2; i < 5; ++i) c.i32(&b.values[i]);
  c.u16(&length);
  c.i16(&b.settings[7]);
  c.i32(&b.values[5]);
  c.i16(&b.settings[8]);
  c.i16(&b.settings[9]);
}

// The barcode's versioned data block (version 4): margins, insets, shade,
// the word, settings 11 and 12, the barcode area.
template <typename C>
void docBarcodeExtraFields(C& c, DocFieldRecord<C, BARCODESTR>& b) {
  docMarginFields(c, b);
  for (auto& inset : b.insets) c.i16(&inset);
  docShadeFields(c, b.shade);
  c.u16(&b.word);
  c.i16(&b.settings[10]);
  c.i16(&b.settings[11]);
  c.i16(&b.areaLeft);
  c.i16(&b.areaTop);
  c.i16(&b.areaWidth);
  c.i16(&b.areaHeight);
}

// Circular text record, 80 bytes (older bodies: a prefix). The three text
// lengths (with the legacy text's between the second and the third) and
// the packed frame attributes are held by the caller.
struct DOCCIRCEXTRA {
  uint16_t lengths[4];  // text, second text, legacy text, third text
  uint8_t packed[DOC_FRAMEATTR_PACKED_SIZE];
};
template <typename C>
void docCircTextFields(C& c, DocFieldRecord<C, CIRCTEXTSTR>& t, DocFieldRecord<C, DOCCIRCEXTRA>& x) {
  docMarginFields(c, t);
  for (auto& inset : t.insets) c.i16(&inset);
  c.i32(&t.valueA);
  c.i16(&t.settings[0]);
  c.i16(&t.settings[1]);
  c.u16(&t.charFormat);
  c.i16(&t.settings[2]);
  for (auto& length : x.lengths) c.u16(&length);
  docLineFields(c, t.line);
  docShadeFields(c, t.shade);
  c.bytes(x.packed, sizeof x.packed);
  for (int i = 3; i < 7; ++i) c.i16(&t.settings[i]);
}

// OLE object record, 60 bytes: the framed start, two words.
template <typename C>
void docOleFields(C& c, DocFieldRecord<C, OLEOBJSTR>& o) {
  docFramedFields(c, o);
  c.u16(&o.wordA);
  c.u16(&o.wordB);
}

// Picture record, 106 bytes (older bodies: a prefix): the framed start,
// then fields of the picture object and of its picture record. The values
// that are transformed on the way (flag word, data length, natural size,
// second colour value, display word, the word at 100) are held by the
// caller.
struct DOCPICWORDS {
  uint16_t flagWord;
  int32_t length;
  uint16_t naturalWidth, naturalHeight;
  uint32_t colourValue;
  uint16_t displayWord;
  uint16_t optionWord;
};
template <typename C>
void docPictureFields(C& c, DocFieldRecord<C, PICTURESTR>& p, DocFieldRecord<C, GXPICSTR>& pic,
                      DocFieldRecord<C, DOCPICWORDS>& x) {
  docFramedFields(c, p);
  c.u16(&x.flagWord);
  c.u8(&p.byteA);
  c.u8(&p.byteB);
  c.u8(&p.colour1);
  c.u8(&p.colour2);
  for (auto& crop : pic.crop) gxle::Stored<int16_t>(c, &crop);
  c.i32(&x.length);
  gxle::Stored<int16_t>(c, &p.pictureX);
  gxle::Stored<int16_t>(c, &p.pictureY);
  gxle::Stored<int16_t>(c, &p.pictureWidth);
  gxle::Stored<int16_t>(c, &p.pictureHeight);
  gxle::Stored<uint16_t>(c, &p.rotation);
  c.u16(&p.wordA);
  c.u16(&x.naturalWidth);
  c.u16(&x.naturalHeight);
  c.u16(&p.wordB);
  c.u32(&x.colourValue);
  c.u16(&x.displayWord);
  c.u16(&p.wordD);
  c.u16(&x.optionWord);
  c.u16(&p.wordE);
  c.u16(&p.wordF);
}
