// Adaptive-design files laid out byte by byte as the design files shipped
// with the program hold them: the old container head (major 1), the version
// header with its encoding, the directory and the sections. Used by the
// design-file tests and by the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace designfixture {

using Bytes = std::vector<uint8_t>;

inline void U16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void U32(Bytes& b, uint32_t v) {
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}
// A string of a design file: u16 n, then n UTF-16 units.
inline void Str(Bytes& b, const std::u16string& s) {
  U16(b, static_cast<uint32_t>(s.size()));
  for (char16_t c : s) U16(b, c);
}

struct Section {
  uint16_t type;
  uint16_t length;
  Bytes data;
};

// The container: 12-byte head (major 1), a 12-byte version header of
// major 8 with encoding 1, the directory, then the sections in order.
inline Bytes Container(const std::vector<Section>& sections) {
  Bytes f;
  U32(f, 0xFF004342);
  U16(f, 12);
  U16(f, 0);  // kind: not checked
  U16(f, 100);
  U16(f, 1);
  U16(f, 8);
  U16(f, 94);
  U16(f, static_cast<uint32_t>(sections.size()));
  U16(f, 1);
  U32(f, 0);
  uint32_t at = static_cast<uint32_t>(f.size() + 8 * sections.size());
  for (const Section& s : sections) {
    U16(f, s.type);
    U16(f, s.length);
    U32(f, at);
    at += static_cast<uint32_t>(s.data.size());
  }
  for (const Section& s : sections) f.insert(f.end(), s.data.begin(), s.data.end());
  return f;
}

inline Section Version(uint16_t major, uint16_t minor) {
  Section s{13, 0, {}};
  U16(s.data, major);
  U16(s.data, minor);
  U32(s.data, 0);
  return s;
}

inline Section Catalogue(const std::u16string& name, bool asStored, uint16_t category, uint16_t percentage) {
  Section s{17, 0, {}};
  if (asStored) U16(s.data, 0xFFFF);
  Str(s.data, name);
  U16(s.data, category);
  U16(s.data, percentage);
  return s;
}

// Section 10 of the sample design: two fields (a plain-text "Title" with a
// default text, a fixed formatted-text "Contents" field), one field slot,
// and two layouts. Layout 0 "Wide" has one accent "Bold" with one line
// object on the slot (a plain line: its field number is 0, it stands for
// no field) and style indexes 0 and 7, two fonts ("Serif" with point
// sizes "Small" and "Large", "Sans" without any) of which the second is
// the default, and two colours. Layout 1 "Tall" has no entries.
// The design's two further values (11 and 12 unless given) are the extent
// its objects were made for.
inline Section Fields(uint16_t extentWidth = 11, uint16_t extentHeight = 12) {
  Section s{10, 0, {}};
  Bytes& b = s.data;
  for (uint32_t v : {7u, 2u, uint32_t{extentWidth}, uint32_t{extentHeight}, 900u, 2u, 1u, 85u}) U16(b, v);
  Str(b, u"Party");
  U32(b, 0);  // variant size (not used)
  // Field 1: kind 2, not fixed, default text, name, second name.
  U16(b, 2);
  U16(b, 0);
  Str(b, u"Happy birthday");
  Str(b, u"Title");
  Str(b, u"Headline");
  // Field 2: kind 1, fixed (no default text from 3.190 on).
  U16(b, 1);
  U16(b, 2);
  Str(b, u"Contents list");
  Str(b, u"");
  // Layout 0.
  U16(b, 1);       // accents
  U16(b, 2);       // fonts
  U16(b, 2);       // colours
  U16(b, 0xC001);  // flag value
  U16(b, 0);
  U16(b, 3);  // default font index kept in the layout
  Str(b, u"Wide");
  Str(b, u"dropped");
  Str(b, u"dropped too");
  Str(b, u"Bold");
  U16(b, 1);  // one object on the slot: a line bound to no field (field number 0)
  b.push_back(0);
  for (uint32_t v : {4u, 0u, 100u, 200u, 3000u, 0u, 0xFFFFu, 0u, 0u, 0u, 0u, 0u}) U16(b, v);
  b.push_back(5);
  b.push_back(0);
  U16(b, 0);
  U16(b, 0);  // style indexes: field 1, field 2
  U16(b, 7);
  // Fonts: "Serif" with two point sizes, "Sans" with none.
  U16(b, 2);
  Str(b, u"Serif");
  U16(b, 10);
  U16(b, 11);
  Str(b, u"Small");
  U16(b, 20);
  U16(b, 21);
  Str(b, u"Large");
  U16(b, 30);
  U16(b, 31);
  U16(b, 0);
  Str(b, u"Sans");
  U16(b, 40);
  U16(b, 41);
  U16(b, 1);  // the default entry copies font 1
  Str(b, u"Red");
  U32(b, 0x0000FF);
  U32(b, 0x0000FE);
  Str(b, u"Blue");
  U32(b, 0xFF0000);
  U32(b, 0xFE0000);
  // Layout 1.
  for (int i = 0; i < 6; ++i) U16(b, 0);
  Str(b, u"Tall");
  Str(b, u"");
  Str(b, u"");
  U16(b, 0);
  return s;
}

// The whole sample design of version 8.95.
inline Bytes SampleDesign() {
  Section playlist{21, 15, {}};
  for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
  Section shortName{28, 0, {}};
  Str(shortName.data, u"Pty");
  return Container({Version(8, 95), playlist, Catalogue(u"Party", false, 4, 90), Section{23, 77, {}}, shortName,
                    Fields()});
}

// The ".dsf" companion of the sample, as a UTF-16 profile text.
inline std::string SampleCompanion() {
  const std::u16string text =
      u"[Count]\r\nnFields=2\r\nnLayouts=2\r\n[Field1]\r\nType=2\r\nName=Title\r\n"
      u"[Field2]\r\nType=1\r\nName=Contents list\r\n[Layout1]\r\nName=Wide\r\n[Layout2]\r\nName=Tall\r\n";
  std::string out("\xFF\xFE", 2);
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}


// A text frame object record of a design file of version 8.95, laid out
// from the object head and the text-frame type record: marker, head (type
// 1 at (x, y), width x height, on no page, bound to `field`), no margins,
// border widths or border lines, fixed size, no rotation, the content
// rectangle the whole frame, and the no-text switch (offset 84) set, so
// that no text store record follows: the frame's text is the field's.
// `navigation` is the frame's link number (its navigation number).
inline void TextFrame(Bytes& b, int16_t field, int16_t x, int16_t y, int16_t width, int16_t height,
                      int16_t navigation = 0) {
  b.push_back(0);  // marker
  for (uint32_t v : {1u, 0u}) U16(b, v);  // type, flags
  for (int16_t v : {x, y, width, height, int16_t{-1}, field}) U16(b, static_cast<uint16_t>(v));
  for (int i = 0; i < 4; ++i) U16(b, 0);  // design, block, second flags, layout
  for (int i = 0; i < 8; ++i) U16(b, 0);  // 0: margins, 8: border widths
  for (int side = 0; side < 4; ++side) {  // 16: four side lines, kind 0
    b.push_back(0);
    b.push_back(0);
    for (int w = 0; w < 3; ++w) U16(b, 0);
  }
  U16(b, 0);                                   // 48: the border's word
  for (uint8_t v : {0, 0, 100, 100, 0, 7}) b.push_back(v);  // 50: no shade
  U16(b, 0);                                   // 56: auto-size modes
  U16(b, 0);                                   // 58: attribute word 2
  U16(b, 0);                                   // 60: attribute word 4
  U16(b, static_cast<uint16_t>(navigation));   // 62: attribute word 1, the navigation number
  U16(b, 0);                                   // 64: rotation
  for (int16_t v : {int16_t{0}, int16_t{0}, width, height}) U16(b, static_cast<uint16_t>(v));  // 66
  U16(b, 0);                                   // 74: layout entry
  U16(b, 0);                                   // 76: attribute word 3
  U16(b, 0);                                   // 78: attribute word 5
  for (uint32_t v : {0u, 0u, 1u, 0u}) U16(b, v);  // 80: reserved; 84 the no-text switch
  U32(b, 0);                                   // 88: the store's value
  // 92: the frame-attribute record as a new frame has it: switch 1, the
  // text filled solid (first shade), no second shade, colour 0, value 0
  // and the two values 17 and 17.
  U16(b, 1);
  for (uint8_t v : {0, 1, 100, 100, 0, 7}) b.push_back(v);
  for (uint8_t v : {0, 0, 100, 100, 0, 7}) b.push_back(v);
  for (uint32_t v : {0u, 0u, 17u, 17u}) U16(b, v);
  U16(b, 0);                                   // 114: frame word A
  U16(b, 0);                                   // 116: frame word B
}

// Section 0 with one font entry: the face in 30 UTF-16 units (padded with
// zeros), the flag byte and the kind byte.
inline Section OneFont(const std::u16string& face) {
  Section s{0, 1, {}};
  for (size_t i = 0; i < 30; ++i) U16(s.data, i < face.size() ? face[i] : 0);
  s.data.push_back(0);
  s.data.push_back(0);
  return s;
}

// Section 1 with one character format: style 0, font 0, `size` design
// units, normal weight, colour 0, normal spacing and width.
inline Section OneCharFormat(int16_t size) {
  Section s{1, 1, {}};
  for (int16_t v : {int16_t{0}, int16_t{0}, size, int16_t{0}}) U16(s.data, static_cast<uint16_t>(v));
  U16(s.data, 4);  // attribute word: weight class 4
  for (uint8_t v : {0, 0, 0, 50, 50, 0, 0, 0}) s.data.push_back(v);
  return s;
}

// A design of one plain-text field "Title" (default text "Hello") and one
// layout "Plain" with one accent whose only object is a text frame bound
// to the field, at (600, 600), 2700 x 1200 in a 3600 x 3600 template; the
// field takes paragraph format 0. No fonts, sizes or colours in the
// layout. With `formats` the file carries a font table naming `face` and
// one character format of 1200 units (one inch); without, it has no
// format table at all. `extra` sections (a catalogue entry) follow.
inline Bytes TextFrameDesign(bool formats, const std::u16string& face = u"KV Test Fixed",
                             const std::vector<Section>& extra = {}) {
  Section fields{10, 0, {}};
  Bytes& b = fields.data;
  for (uint32_t v : {0u, 1u, 3600u, 3600u, 0u, 1u, 1u, 100u}) U16(b, v);
  Str(b, u"Framed");
  U32(b, 0);
  U16(b, 2);  // kind: plain text
  U16(b, 0);  // flags
  Str(b, u"Hello");
  Str(b, u"Title");
  Str(b, u"");
  // The layout: one accent, no fonts, no colours.
  for (uint32_t v : {1u, 0u, 0u, 0u, 0u, 0u}) U16(b, v);
  Str(b, u"Plain");
  Str(b, u"");
  Str(b, u"");
  Str(b, u"Only");
  U16(b, 1);
  TextFrame(b, 1, 600, 600, 2700, 1200);
  U16(b, 0);  // paragraph format of field 1
  U16(b, 0);  // default font index
  std::vector<Section> sections{Version(8, 95)};
  if (formats) {
    sections.push_back(OneFont(face));
    sections.push_back(OneCharFormat(1200));
  }
  sections.push_back(fields);
  sections.insert(sections.end(), extra.begin(), extra.end());
  return Container(sections);
}

// A plain line object record (type 4 at (x, y), w wide, on no page, bound
// to no field), colour 5.
inline void Line(Bytes& b, int16_t x, int16_t y, int16_t width) {
  b.push_back(0);
  for (int16_t v : {int16_t{4}, int16_t{0}, x, y, width, int16_t{0}, int16_t{-1}, int16_t{0}, int16_t{0},
                    int16_t{0}, int16_t{0}, int16_t{0}})
    U16(b, static_cast<uint16_t>(v));
  b.push_back(5);
  b.push_back(0);
  U16(b, 0);
}

// A design of one plain-text field "Title" and one layout "Plain" whose
// accent "Only" holds, on its one slot and in this order, a text frame
// with link number 3 at (600, 600), a line at y 300, a frame with link
// number 1 at (600, 2000), both frames bound to the field, and a second
// line at y 3300, on a 3600 x 3600 template.
inline Bytes NumberedDesign() {
  Section fields{10, 0, {}};
  Bytes& b = fields.data;
  for (uint32_t v : {0u, 1u, 3600u, 3600u, 0u, 1u, 1u, 100u}) U16(b, v);
  Str(b, u"Numbered");
  U32(b, 0);
  U16(b, 2);
  U16(b, 0);
  Str(b, u"Hello");
  Str(b, u"Title");
  Str(b, u"");
  for (uint32_t v : {1u, 0u, 0u, 0u, 0u, 0u}) U16(b, v);
  Str(b, u"Plain");
  Str(b, u"");
  Str(b, u"");
  Str(b, u"Only");
  U16(b, 4);
  TextFrame(b, 1, 600, 600, 2700, 1200, 3);
  Line(b, 300, 300, 3000);
  TextFrame(b, 1, 600, 2000, 2700, 1200, 1);
  Line(b, 300, 3300, 3000);
  U16(b, 0);  // paragraph format of field 1
  U16(b, 0);  // default font index
  return Container({Version(8, 95), fields});
}

}  // namespace designfixture
