// The bytes of a design's file: the container the design reader takes (a
// head of major 1, the version header in UTF-16, the directory), with the
// template's fonts, character and paragraph formats and colours as table
// records, the fields and layouts (section 10), the playlist kind and the
// catalogue entry "<label type>\<group>\<design>". The picture part's
// default picture is kept in the file itself, so that the design shows it
// wherever the program's picture folder is.
#include <zlib.h>

#include <cmath>
#include <map>
#include <tuple>

#include "designfixture.h"
#include "designs.h"

namespace designbuild {

namespace {

using designfixture::Bytes;
using designfixture::Section;
using designfixture::Str;
using designfixture::U16;
using designfixture::U32;

// Units of the template: 1/1200 inch.
int16_t Units(double mm) { return static_cast<int16_t>(std::lround(mm * 1200.0 / 25.4)); }
int16_t PointUnits(double points) { return static_cast<int16_t>(std::lround(points * 1200.0 / 72.0)); }
// 0xRRGGBB as the tables keep it (red in the low byte).
uint32_t Stored(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// The template's tables, each entry made once.
struct Tables {
  std::vector<std::u16string> faces;
  std::vector<uint32_t> colours{0x000000, 0xFFFFFF};
  // Character formats: face, size, bold, colour.
  std::vector<std::tuple<int, int16_t, bool, int>> charFormats;
  // Paragraph formats: centred, character format.
  std::vector<std::pair<bool, int>> paraFormats;

  template <typename T>
  static int Index(std::vector<T>& list, const T& value) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == value) return static_cast<int>(i);
    list.push_back(value);
    return static_cast<int>(list.size() - 1);
  }
  int Face(const std::u16string& f) { return Index(faces, f); }
  int Colour(uint32_t rgb) { return Index(colours, rgb); }
  int CharFormat(int face, double points, bool bold, uint32_t rgb) {
    return Index(charFormats, std::make_tuple(face, PointUnits(points), bold, Colour(rgb)));
  }
  int ParaFormat(bool centred, int charFormat) { return Index(paraFormats, std::make_pair(centred, charFormat)); }

  Section FontSection() const {
    Section s{0, static_cast<uint16_t>(faces.size()), {}};
    for (const std::u16string& face : faces) {
      for (size_t i = 0; i < 30; ++i) U16(s.data, i < face.size() && i < 29 ? face[i] : 0);
      s.data.push_back(0);
      s.data.push_back(0);
    }
    return s;
  }
  // Style 0, the face, the size, weight class 7 (bold) or 4, the colour,
  // normal spacing and width.
  Section CharFormatSection() const {
    Section s{1, static_cast<uint16_t>(charFormats.size()), {}};
    for (const auto& [face, size, bold, colour] : charFormats) {
      for (int16_t v : {int16_t{0}, static_cast<int16_t>(face), size, int16_t{0}}) U16(s.data, static_cast<uint16_t>(v));
      U16(s.data, bold ? 7 : 4);
      for (uint8_t v : {uint8_t{0}, uint8_t{0}, static_cast<uint8_t>(colour), uint8_t{50}, uint8_t{50}, uint8_t{0},
                        uint8_t{0}, uint8_t{0}})
        s.data.push_back(v);
    }
    return s;
  }
  // Left or centred, single spacing, the template's first tab list,
  // bullet and border.
  Section ParaFormatSection() const {
    Section s{2, static_cast<uint16_t>(paraFormats.size()), {}};
    for (const auto& [centred, charFormat] : paraFormats) {
      U16(s.data, centred ? 2 : 0);
      s.data.push_back(0);
      s.data.push_back(0);
      for (int16_t v : {0, 0, 0, 0, 0, 100}) U16(s.data, static_cast<uint16_t>(v));
      for (uint16_t v : {uint16_t{0}, static_cast<uint16_t>(charFormat), uint16_t{0}, uint16_t{0}, uint16_t{0},
                         uint16_t{0}})
        U16(s.data, v);
    }
    return s;
  }
  // Each colour unnamed (the reader names it from its value), marked used.
  Section ColourSection() const {
    Section s{15, static_cast<uint16_t>(colours.size()), {}};
    for (uint32_t rgb : colours) {
      for (int i = 0; i < 30; ++i) U16(s.data, 0);
      U16(s.data, 2);
      U32(s.data, Stored(rgb));
    }
    return s;
  }
};

// The picture takes no colour of the scheme: its entry names colour 0.
uint32_t SchemeColour(const Scheme& s, Field f) {
  return f == kTitle ? s.title : f == kArtist ? s.artist : f == kContents ? s.contents : 0x000000;
}

// The picture part: a picture object bound to the picture field at (x, y),
// width x height, that stands for its field (flag 0x0400: a picture of the
// user's replaces it), written as a picture (0x1000) whose data follows its
// record (0x2000): the record of 106 bytes with no margins, borders or
// frame, its flag word marking the data compressed, no colours, no crop,
// the data's length, the picture placed over the whole object, the
// picture's size in pixels and no second colour; then the PNG file's
// bytes as one zlib stream.
void PictureObject(Bytes& b, int16_t x, int16_t y, int16_t width, int16_t height, const Picture& picture,
                   const Bytes& packed) {
  b.push_back(0);  // marker
  for (int16_t v : {int16_t{3}, int16_t{0x3400}, x, y, width, height, int16_t{-1}, int16_t{kPicture}})
    U16(b, static_cast<uint16_t>(v));
  for (int i = 0; i < 4; ++i) U16(b, 0);  // design, block, second flags, layout
  for (int i = 0; i < 8; ++i) U16(b, 0);  // 0: margins, 8: border widths
  for (int side = 0; side < 4; ++side) {  // 16: four side lines, kind 0
    b.push_back(0);
    b.push_back(0);
    for (int w = 0; w < 3; ++w) U16(b, 0);
  }
  U16(b, 0);                                                // 48: the border's word
  for (uint8_t v : {0, 0, 100, 100, 0, 7}) b.push_back(v);  // 50: no shade
  U16(b, 0x1000 | 0x0400);                                  // 56: flag word, compressed data
  for (uint8_t v : {0, 0, 0, 254}) b.push_back(v);          // 58: bytes A and B, no colours
  for (int i = 0; i < 4; ++i) U16(b, 0);                    // 62: no crop
  U32(b, static_cast<uint32_t>(packed.size()));             // 70: the data's length
  for (int16_t v : {int16_t{0}, int16_t{0}, width, height}) U16(b, static_cast<uint16_t>(v));  // 74
  U16(b, 0);               // 82: rotation
  U16(b, 0);               // 84: word A
  U16(b, picture.width);   // 86
  U16(b, picture.height);  // 88
  U16(b, 0);               // 90: word B
  U32(b, 0x80000000u);     // 92: no second colour
  for (int i = 0; i < 5; ++i) U16(b, 0);  // 96: words C, D, the option bits, E and F
  b.insert(b.end(), packed.begin(), packed.end());
}
const std::u16string& FaceOf(const Design& d, Field f) { return f == kTitle ? d.titleFace : d.bodyFace; }

// One layout record: its one accent with the parts on their sides, its
// two fonts (the design's own faces, then the other face for every part),
// and a colour entry per scheme.
void WriteLayout(Bytes& b, Tables& t, const Design& d, const LabelType& type, const Layout& layout,
                 const Picture& picture, const Bytes& packed) {
  constexpr int kSlots = 2;
  constexpr int kFields = kFieldCount;
  // The format of each (side, field) the layout shows, in the first scheme.
  const Part* parts[kSlots][kFields] = {};
  for (const Part& p : layout.parts) parts[p.side][p.field - 1] = &p;
  auto formatOf = [&](int side, int field, const std::u16string& face, uint32_t rgb) {
    const Part* p = parts[side][field];
    if (!p || p->field == kPicture) return 0;
    return t.CharFormat(t.Face(face), p->points, p->bold, rgb);
  };
  const Scheme& first = d.schemes.front();
  uint16_t styles[kSlots][kFields] = {};
  uint16_t own[kSlots][kFields] = {}, other[kSlots][kFields] = {};
  for (int side = 0; side < kSlots; ++side)
    for (int f = 0; f < kFields; ++f) {
      const Field field = static_cast<Field>(f + 1);
      own[side][f] = static_cast<uint16_t>(formatOf(side, f, FaceOf(d, field), SchemeColour(first, field)));
      other[side][f] = static_cast<uint16_t>(formatOf(side, f, d.otherFace, SchemeColour(first, field)));
      const Part* p = parts[side][f];
      styles[side][f] = static_cast<uint16_t>(p && field != kPicture ? t.ParaFormat(p->centred, own[side][f]) : 0);
    }
  const uint16_t fonts = 2, colours = static_cast<uint16_t>(d.schemes.size());
  for (uint32_t v : {1u, uint32_t{fonts}, uint32_t{colours}, 0u, 0u, 0u}) U16(b, v);
  Str(b, layout.name);
  Str(b, u"");
  Str(b, u"");
  // The accent.
  Str(b, u"Plain");
  for (int side = 0; side < kSlots; ++side) {
    uint16_t count = 0;
    for (const Part& p : layout.parts) count = static_cast<uint16_t>(count + (p.side == side && side < type.sides));
    U16(b, count);
    for (const Part& p : layout.parts) {
      if (p.side != side || side >= type.sides) continue;
      if (p.field == kPicture) {
        PictureObject(b, Units(p.x0), Units(p.y0), Units(p.x1 - p.x0), Units(p.y1 - p.y0), picture, packed);
        continue;
      }
      const size_t at = b.size();
      designfixture::TextFrame(b, static_cast<int16_t>(p.field), Units(p.x0), Units(p.y0), Units(p.x1 - p.x0),
                               Units(p.y1 - p.y0));
      // The contents field's frame is a playlist object (bit 1 of the
      // second flags word, after the marker and ten words of the head):
      // an imported playlist is shown in it.
      if (p.field == kContents) b[at + 21] = 2;
    }
    for (int f = 0; f < kFields; ++f) U16(b, styles[side][f]);
  }
  // The fonts, without point sizes of their own.
  const std::u16string* names[2] = {&d.titleFace, &d.otherFace};
  const uint16_t(*values[2])[kFields] = {own, other};
  for (int n = 0; n < 2; ++n) {
    U16(b, 0);
    Str(b, *names[n]);
    for (int side = 0; side < kSlots; ++side)
      for (int f = 0; f < kFields; ++f) U16(b, values[n][side][f]);
  }
  U16(b, 0);  // the default entry copies the first font
  // The colour schemes: each field's colour on each side.
  for (const Scheme& s : d.schemes) {
    Str(b, s.name);
    for (int side = 0; side < kSlots; ++side)
      for (int f = 0; f < kFields; ++f) U32(b, static_cast<uint32_t>(t.Colour(SchemeColour(s, static_cast<Field>(f + 1)))));
  }
}

}  // namespace

bool PngSize(const std::vector<uint8_t>& png, uint16_t* width, uint16_t* height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (png.size() < 24 || !std::equal(kSignature, kSignature + 8, png.begin()) ||
      !std::equal(png.begin() + 12, png.begin() + 16, "IHDR"))
    return false;
  auto be32 = [&](size_t at) {
    return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) return false;
  *width = static_cast<uint16_t>(w);
  *height = static_cast<uint16_t>(h);
  return true;
}

std::vector<uint8_t> DesignFile(const Design& d, const LabelType& type, const Picture& picture) {
  // The picture's data as the program keeps an embedded picture: one zlib
  // stream (at the best compression, the same bytes on every run).
  uLongf packedSize = compressBound(static_cast<uLong>(picture.png.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, picture.png.data(), static_cast<uLong>(picture.png.size()), 9) != Z_OK)
    return {};
  packed.resize(packedSize);
  Tables t;
  // Entry 0 of each table: the body face at 12 points in black, left.
  t.CharFormat(t.Face(d.bodyFace), 12, false, 0x000000);
  t.ParaFormat(false, 0);
  Section fields{10, 0, {}};
  Bytes& b = fields.data;
  const uint16_t width = static_cast<uint16_t>(Units(type.width)), height = static_cast<uint16_t>(Units(type.height));
  for (uint32_t v : {0u, static_cast<uint32_t>(type.layouts.size()), uint32_t{width}, uint32_t{height}, 0u,
                     static_cast<uint32_t>(kFieldCount), 2u, 100u})
    U16(b, v);
  Str(b, d.name);
  U32(b, 0);
  // The fields: plain texts with their defaults (the contents field takes
  // the playlist), then the picture (kind 4, whose default is the picture
  // its parts show).
  const std::u16string* defaults[kFieldCount] = {&d.title, &d.artist, &d.contents, nullptr};
  const char16_t* names[kFieldCount] = {u"Title", u"Artist", u"Contents", u"Picture"};
  const char16_t* seconds[kFieldCount] = {u"Headline", u"Subtitle", u"Playlist", u"Photo"};
  for (int f = 0; f < kFieldCount; ++f) {
    U16(b, defaults[f] ? 2 : 4);
    U16(b, 0);
    if (defaults[f]) Str(b, *defaults[f]);
    Str(b, names[f]);
    Str(b, seconds[f]);
  }
  for (const Layout& layout : type.layouts) WriteLayout(b, t, d, type, layout, picture, packed);

  std::vector<Section> sections{designfixture::Version(8, 95)};
  if (d.playlistKind) {
    Section playlist{21, 0, {}};
    const std::string kind = d.playlistKind == 2 ? "BCDAudioPlayList" : "BCDDataPlayList";
    playlist.length = static_cast<uint16_t>(kind.size());
    for (char c : kind) U16(playlist.data, static_cast<uint8_t>(c));
    sections.push_back(playlist);
  }
  sections.push_back(t.FontSection());
  sections.push_back(t.CharFormatSection());
  sections.push_back(t.ParaFormatSection());
  sections.push_back(t.ColourSection());
  sections.push_back(fields);
  // Filed under the label type and its design group, which the stock
  // chooser narrows a part's designs to, with the design's preference:
  // the preferred design is the one a new project's block takes when no
  // design was chosen or remembered for it.
  sections.push_back(designfixture::Catalogue(type.typeName + u"\\" + type.group + u"\\" + d.name, true,
                                              static_cast<uint16_t>(d.kind), d.preference));
  return designfixture::Container(sections);
}

}  // namespace designbuild
