// The shipped adaptive designs as tables: every design (its theme, faces,
// default texts and colour schemes) is written once for every label type,
// each label type with its own three layouts of bound parts. Lengths in
// millimetres from the label's top-left corner, sizes in points, colours
// as 0xRRGGBB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace designbuild {

// The design's fields, numbered from 1 in the files: the title, the line
// under it, the playlist (the contents field, which a playlist fills) and
// the picture (the user's own, else the design's clip art).
enum Field : int { kTitle = 1, kArtist = 2, kContents = 3, kPicture = 4, kFieldCount = 4 };

// A bound part of a layout on one side: a text frame of a text field, or
// the picture's box (its size and place alone count).
struct Part {
  Field field;
  int side;  // 0 the front, 1 the back (the inside of a case insert)
  double x0, y0, x1, y1;
  double points;
  bool bold;
  bool centred;
};

struct Layout {
  std::u16string name;
  std::vector<Part> parts;
};

struct LabelType {
  const char* fileSuffix;    // of the design's file: "<design>-<suffix>.dst"
  std::u16string typeName;   // the stock files' adaptive-design type
  std::u16string group;      // that type's design group (the stock files' "group")
  double width, height;      // the label, in millimetres
  int sides;                 // 2 when the label has a back to design
  std::vector<Layout> layouts;
};

struct Scheme {
  std::u16string name;
  uint32_t title, artist, contents;
};

struct Design {
  const char* file;          // file-name stem, lower case
  std::u16string name;       // the catalogue's name of the design
  int32_t kind;              // the catalogue's design kind: one per design
  int32_t playlistKind;      // 0 none, 1 data, 2 audio
  std::u16string title, artist, contents;  // the fields' default texts
  std::u16string titleFace, bodyFace, otherFace;
  std::vector<Scheme> schemes;
  const char* picture;       // the picture field's default: a shipped clip-art file,
                             // relative to the clip-art folder
  uint16_t preference = 0;   // among the designs of a label type; the greatest above 0
                             // is the one a new project's labels take
};

// A picture kept in a design file: the bytes of its PNG file and its size
// in pixels.
struct Picture {
  std::vector<uint8_t> png;
  uint16_t width = 0, height = 0;
};

const std::vector<LabelType>& LabelTypes();
const std::vector<Design>& Designs();

// The bytes of one design's file for one label type, its picture part
// showing `picture` until the user gives the field a picture of their own.
std::vector<uint8_t> DesignFile(const Design& design, const LabelType& type, const Picture& picture);

// The size of the PNG image in `png` (its header); false when the bytes are
// no PNG image.
bool PngSize(const std::vector<uint8_t>& png, uint16_t* width, uint16_t* height);

}  // namespace designbuild
