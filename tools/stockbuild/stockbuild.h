// stockbuild: makes stock files (".dbx") from a readable text description.
// A developer tool used by the build (the shipped stock database) and by the
// tests (stock files of every version and layout); not part of the product.
//
// Text description
// ----------------
// One statement per line; '#' starts a comment; blank lines are ignored.
// A statement is a keyword followed by its values. Texts run to the end of
// the line (leading and trailing blanks removed). Lengths are design units
// (1/1200 inch) unless they carry a unit: "117mm", "8.5in", "72pt" (rounded
// to the nearest unit). Numbers may be decimal or 0x-hexadecimal.
//
// File settings (anywhere, usually first):
//   version <n>          file version, default 0x50010 (below 0x50010 the
//                        compact directory layout is written)
//   strings utf16|ansi   string encoding of the whole file, default utf16
//   title <text>         the file's title (at most 127 characters)
//
// A design-type directory entry starts with
//   type <entry name>
// and takes
//   description <text>
//   flags <n>            directory flags (bit 1 and bit 2 are set by size and
//                        extra; bit 3 not quick-start; bit 4 not in the wizard)
//   values <v1> <v2>     value 1 and value 2
//   compatible <text>    compatible type
//   group <text>
//   size <w> <h>         width and height (sets flag bit 1)
//   more <v3> <v4>       value 3 and value 4
//   extra <text> | <text>  the two extra names (sets flag bit 2)
//
// An alias table entry:
//   alias <value> <category path>
//
// A stock record starts with
//   stock <stock name>
// and takes
//   id <catalogue id> [<appearance>]   an id index and stock directory entry
//                        (several ids may name the same record)
//   description <text>   the stock's own description (its sheet header's
//                        text; also the stock directory's description of
//                        its ids when no category is given)
//   category <path>      the stock directory's description of its ids: the
//                        backslash path of categories the catalogue files
//                        the stock under (template category, group,
//                        subgroup)
//   keywords <text>      keywords of its stock directory entries
//   listed <path>        one more stock directory entry for the stock's
//                        first id, filed under that category path (a
//                        hidden "$" root holds the chooser's quick picks);
//                        these entries follow every stock's own ones, in
//                        file order, and carry no keywords
//   page <w> <h>         page size
//   sheets <n>           sheets per stock (default 1)
//   sides <n>            sides per label (default 1)
//   landscape            landscape feed (sheet flag 0x1)
//   clip2                clipping type 2 (sheet flag 0x2)
//   colour <r> <g> <b>   sheet colour
//   appearance <n>       appearance value
//   attribute <name> = <value>
//   template <stock name>  one more label template of the stock: a further
//                        appearance record after the stock's own one (which
//                        takes the name, colours and value given above);
//                        until the next part or template it takes
//     colour <r> <g> <b>   its sheet colour (default white)
//     appearance <n>       its appearance value (default 0)
//     partcolour <part> <r> <g> <b>   the colour of part <part> (counted
//                        from 1) in this template; a part not named has
//                        none (0 0 0); each part keeps its own artwork
// followed by its parts. A part starts with
//   part <block name>
// and takes
//   type <text>          adaptive-design type name
//   grid <columns> <rows>
//   origin <x> <y>       top-left of the first label on the sheet
//   step <x> <y>
//   margin <x> <y>
//   size <w> <h>         label size as it lies on the sheet
//   offset <x> <y>
//   hole <size> [<bleed>]  centre hole diameter and bleed
//   mode grid|alternate|spans
//   disc | rotate90 | rotate180 | twosided | nooutline
//   outer <radius>       a disc cut straight at its left and right sides:
//                        the circle of this radius centred on the label,
//                        clipped to the label's width (radius above half
//                        the width, at most half the height); written as
//                        the label's shape outline in the part's artwork
//   kind <1-4>           block kind
//   colour <r> <g> <b>
//   front <text>, back <text>   side names
// A part may be followed by chained grids, each starting with
//   chain
// and taking grid, origin, step, mode, rotate90, rotate180.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stockbuild {

struct Chained {
  uint32_t flags = 0;
  uint16_t columns = 1, rows = 1;
  int32_t originX = 0, originY = 0, stepX = 0, stepY = 0;
};

struct Part {
  std::string block, type, front, back;
  uint16_t columns = 1, rows = 1;
  int32_t originX = 0, originY = 0, stepX = 0, stepY = 0, marginX = 0, marginY = 0, width = 0, height = 0;
  int32_t offsetX = 0, offsetY = 0, hole = 0, bleed = 0;
  int32_t outerRadius = 0;  // a disc cut at its sides ("outer"), 0 none
  uint32_t flags = 0;
  uint8_t red = 0, green = 0, blue = 0;
  std::vector<Chained> chain;
};

struct CatalogueId {
  uint32_t id = 0;
  uint16_t appearance = 0;
};

// A further label template of a stock (an appearance record after the
// first).
struct LabelTemplate {
  std::string name;
  uint32_t appearanceValue = 0;
  uint8_t red = 255, green = 255, blue = 255;
  struct PartColour {
    uint32_t part = 0;  // counted from 1
    uint8_t red = 0, green = 0, blue = 0;
  };
  std::vector<PartColour> parts;
};

struct Stock {
  std::string name, description, keywords;
  std::string category;  // the directory's description; empty: description
  std::vector<std::string> listings;  // further categories of the first id
  std::vector<CatalogueId> ids;
  uint32_t pageWidth = 0, pageHeight = 0;
  uint16_t sheets = 1, sides = 1;
  uint32_t sheetFlags = 0;  // 0x1 landscape, 0x2 clipping type 2
  uint32_t appearanceValue = 0;
  uint8_t red = 255, green = 255, blue = 255;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Part> parts;
  std::vector<LabelTemplate> templates;  // the appearances after the first
};

struct TypeEntry {
  std::string name, description, compatible, group, extra1, extra2;
  uint32_t flags = 0, value1 = 0, value2 = 0, value3 = 0, value4 = 0, width = 0, height = 0;
};

struct Alias {
  std::string name;
  uint32_t value = 0;
};

struct Description {
  uint32_t version = 0x50010;
  bool utf16 = true;
  std::string title;
  std::vector<TypeEntry> types;
  std::vector<Alias> aliases;
  std::vector<Stock> stocks;
};

// Reads a text description; false with a message naming the line.
bool Parse(const std::string& text, Description* out, std::string* error);
// Writes the stock file; false when a value does not fit its field.
bool Write(const Description& d, std::vector<uint8_t>* out, std::string* error);

// Where the writer put things (for tests that damage a file on purpose).
struct Layout {
  std::vector<uint32_t> recordOffsets;  // one per stock
  uint32_t typeDir = 0, typeDetails = 0, title = 0, alias = 0, namedData = 0, idIndex = 0, catalogue = 0;
};
bool Write(const Description& d, std::vector<uint8_t>* out, std::string* error, Layout* layout);

// Design units from millimetres, rounded.
int32_t FromMm(double mm);

// Product tables
// --------------
// A tab-separated table of published label products with the columns of
// kProductColumns (lengths in millimetres; "layouts" holds groups
// "nx ny x0 y0 dx dy" separated by ';': nx by ny labels, the first one's
// top-left at (x0, y0), the next dx to the right and dy down). Each product
// becomes a stock named by its part number, with one part per row (a part
// number listed again adds a part) and one grid per layout group (the first
// the part's, the others chained); ids count up from firstId in table
// order. Products are grouped by maker: one description per maker. A label
// outside its sheet is refused. Each stock is filed in the catalogue under
// ProductCategory: its paper, its maker and its product name.
extern const char* const kProductColumns[15];

// The category path of a product: template category (the paper: "A4",
// "US Letter", "Other sizes" for a sheet of its own size), group (the
// maker) and subgroup (the product name), the three levels the stock
// selection lists show above the stocks.
std::string ProductCategory(const std::string& paper, const std::string& brand, const std::string& description);

struct Maker {
  std::string name;
  Description description;
};

bool ParseProducts(const std::string& table, uint32_t firstId, std::vector<Maker>* makers, std::string* error);
// The stock file name of a maker (lower case letters, digits and '-').
std::string MakerFileName(const std::string& maker);

}  // namespace stockbuild
