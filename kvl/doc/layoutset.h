// The records of a document's layout set that the stock code reads and
// writes: sheet layouts, label geometry, blocks and the embedded stocks.
// Members are listed in their fixed order; the layout-set code extends the
// records in place with the members it alone uses.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "doc/catentry.h"

struct DOCUMENTSTR;
struct LABELSTOCKFILESTR;
struct LABELDESIGNSTR;
struct OBJECTSTR;
struct LAYOUTSETSTR;

// One attribute pair of a sheet layout.
struct SHEETATTRSTR {
  GXCHAR* name;
  GXCHAR* value;
};

struct SHEETLAYOUTSTR {
  uint32_t attributeCount;
  SHEETATTRSTR* attributes;
  uint16_t flags;  // bit 0 landscape feed, bit 1 clipping type 2
  uint32_t pageWidth;
  uint32_t pageHeight;
  uint32_t blocks;  // parts of the stock
  uint32_t items;   // parts and chained items
  uint32_t sides;
  uint32_t sheets;
};

// Geometry flags of a label item.
enum : uint16_t {
  GEO_TWO_SIDED = 0x0010,
  GEO_FRONT_USED = 0x0020,
  GEO_BACK_USED = 0x0040,
  GEO_SPANS = 0x0100,
  GEO_HIDDEN = 0x0200,
  GEO_ROT90 = 0x0400,
  GEO_HIDDEN_BLOCK = 0x0800,
  GEO_NO_OUTLINE = 0x1000,
  GEO_DISC = 0x2000,
  GEO_ALTERNATE = 0x4000,
  GEO_ROT180 = 0x8000,
};

// The geometry of one item: 17 signed 16-bit fields. Width, height, margins
// and offsets are in the label's own orientation.
struct LABELPARTSTR {
  uint16_t flags;
  int16_t columns, rows;
  int16_t originX, originY;
  int16_t width, height;
  int16_t stepX, stepY;
  int16_t marginX, marginY;
  int16_t offsetX, offsetY;
  int16_t next;   // item index of the next chained item, 0 = end
  int16_t owner;  // owner part of a chained item
  int16_t holeSize, holeBleed;
};

// A location: where one stock record lies (see stkResolveRef). The id index
// entries of a stock file have this layout, so that an entry can be used as
// a location directly (kind = its catalogue id, 0 or more).
struct LABELSTOCKLOCSTR {
  int32_t kind;         // catalogue id (>= 0) or STKLOC_*
  uint16_t appearance;  // appearance number; kind -2: byte offset to the stored path
  uint32_t offset;      // record offset; kind -4: the embedded-stock id
};

// One stock embedded in a document.
struct EMBEDDEDSTOCKSTR {
  // Laid out as a catalogue entry's head, so that listed embedded stocks
  // can be handled as catalogue items (kind 7).
  CATENTRYSTR head;
  GXCHAR source[262];  // the reference it was embedded from, or its own
  int32_t id;          // 1 or more; 0 or less marks a free entry
  int32_t custom;      // made or edited in the designer
  GXMEMBLOCK block;    // the record at offset 0, then its artwork
  uint32_t values[2];  // two further values, carried unchanged through the document file
  uint16_t variant;    // appearance number of its embedded reference ("%id,variant")
  // Its file record (owner = the layout set) and its location (kind -4,
  // appearance number, embedded-stock id), allocated together on first use
  // and never freed: neither moves when the array grows or is replaced, and
  // a location handed out stays readable after its entry is released.
  LABELSTOCKFILESTR* file;
  LABELSTOCKLOCSTR* loc;
};

// Where one artwork block lies.
struct LABELARTREFSTR {
  const GXCHAR* path;  // stock files
  LAYOUTSETSTR* owner;  // embedded stocks
  uint16_t embeddedId;
  uint32_t offset;
  void* data;  // remembered data, null until first resolved
};

enum { LAYOUTSET_MAX_LAYOUTS = 10, LAYOUT_MAX_BLOCKS = 25, LAYOUTSET_MARKER = 95 };
// The shown-properties bits: label template, layout, accent, font, point
// size, colour and background.
enum : uint8_t { LAYOUTSET_SHOWN_ALL = 0x7F };
enum { BLOCK_NAME_CHARS = 512, BLOCK_REF_CHARS = 262 };

// One block of a layout: one label part of the stock, or one chained grid
// of a part (blocks P..I-1).
struct BLOCKDEFSTR {
  GXCHAR name[BLOCK_NAME_CHARS];  // empty: "Block %d" on first ask
  GXCHAR typeName[BLOCK_NAME_CHARS];  // adaptive-design type of the block
  GXCHAR frontName[BLOCK_NAME_CHARS];
  GXCHAR backName[BLOCK_NAME_CHARS];
  LABELPARTSTR geometry[2];  // equal after installation
  LABELARTREFSTR artwork;    // with a private copy of the artwork data
  int32_t kind;              // 0-4
  int32_t colourSet;
  uint8_t red, green, blue;
  // The two scale values of the block's designs (in memory only): 100 once
  // the block's designs are set up, 1 for a block just added to a layout.
  int32_t scale[2];
};

// One entry of the field list a document saved for a block's adaptive
// design: the field's kind and name.
struct BLOCKFIELDSTR {
  int32_t kind;
  const GXCHAR* name;  // inside the list's own allocation
};

// The design side of a block: its design rows and what is stored with them.
// One chain of label-outline objects (its first outline) kept under two
// keys (the first 0, the second the wrap margin).
struct MFOUTLINEENTRYSTR {
  int32_t key1;
  int32_t key2;
  OBJECTSTR* chain;
};
struct MFOUTLINECACHESTR {
  int32_t count;
  MFOUTLINEENTRYSTR* entries;
  // The size of the label the chains were built for (0 until the first):
  // a margin too wide for it is kept under margin 0.
  int32_t labelWidth;
  int32_t labelHeight;
};

struct BLOCKSTR {
  int32_t designCount;
  LABELDESIGNSTR* rows;
  GXCHAR stockRef[BLOCK_REF_CHARS];  // the block's own stock; empty = the layout's stock
  GXCHAR secondText[BLOCK_REF_CHARS];  // stored with the rows
  uint32_t flags;        // BLKF_*
  int32_t varyAll;       // a property change applies to every design of the block
  int32_t stockKeyIndex;
  int32_t zoom;          // -1 fit
  // The design the board showed last in this block (the view returns to it)
  // and the block's attention mark, cleared when the view moves to it; in
  // memory only.
  int32_t shownDesign;
  int32_t attention;
  int32_t crossesMargin;  // its labels cross the printer's margin
  // The adaptive design the document names for the block and the design's
  // field list at saving time, as read. They are written back as read while
  // no design is open for the block, and the field list is given up once
  // the links of a design that did open have been re-mapped against it.
  GXCHAR designFile[129];       // file name without folder; empty: none
  int32_t savedFieldCount;
  BLOCKFIELDSTR* savedFields;   // one main-pool allocation, names included
  // While a sheet prints: the next design and the next label position of
  // the block (in memory only).
  int32_t printDesign;
  int32_t printLabel;
  // The outlines of the block's label shape that its text frames wrap
  // inside, per wrap margin; built on first use (in memory only).
  MFOUTLINECACHESTR outlines;
};

// Flags of a block's design side (BLOCKSTR::flags).
enum : uint32_t {
  BLKF_DEFAULT_ROW = 0x0001,  // read with no rows: given one default row
  BLKF_REGENERATE = 0x0002,
  BLKF_INSERTING = 0x4000,    // rows being inserted or generated
};

// One layout: a stock installed as a sheet layout.
struct LAYOUTSLOTSTR {
  GXCHAR stockRef[BLOCK_REF_CHARS];
  LABELARTREFSTR sheetArtwork;
  int32_t paperColourSet;
  uint8_t paperRed, paperGreen, paperBlue;
  int32_t labelTemplate;    // the layout's label-template number (kept in memory only)
  // The layout's number of label templates: the appearances of its stock
  // (the stock record's sheet and part colours and artwork), set when the
  // stock is installed; 0 before.
  int32_t labelTemplateCount;
  SHEETLAYOUTSTR sheet[2];  // equal after installation
  LABELSTOCKFILESTR* file;  // the stock file record the stock was read from
  BLOCKDEFSTR* blockDefs;   // 25, from the document's pool on first use
};

struct MFDESIGNSTR;
struct DOCWINSTR;
struct GXPICSTR;

// One background picture written into a document during a save: where its
// data went, so that every row showing the same picture refers to one copy.
struct DOCPICNODESTR {
  GXPICSTR* picture;  // the picture record inside a design row's side
  int32_t offset;     // file offset of the picture's data
  int32_t size;       // bytes written for it
  DOCPICNODESTR* next;
};

// Origin of a document (how it was made).
struct LAYOUTORIGINSTR {
  uint8_t kind;  // 1 made from a stock, 2 untitled copy of a file, 4 opened from a file
  GXCHAR path[BLOCK_REF_CHARS];
  GXCHAR category[64];
  int32_t paperChoice;
  uint8_t forceTemplate;
  uint8_t plainStock;
  int32_t playlistStep;
  int32_t quickStart;
};

// A document's layout set: up to ten layouts, each with up to 25 blocks.
struct LAYOUTSETSTR {
  uint8_t marker;  // 95 once created
  DOCUMENTSTR* document;
  int32_t layoutCount;
  LAYOUTSLOTSTR layouts[LAYOUTSET_MAX_LAYOUTS];
  BLOCKSTR* blocks[LAYOUTSET_MAX_LAYOUTS];  // 25 per layout
  int32_t embeddedCount;
  EMBEDDEDSTOCKSTR* embedded;
  // Further members read and written by the document windows and the
  // document store.
  uint16_t flags;    // 0x2 quick start; the document body keeps the word
  int32_t viewMode;  // 1 sheet view, 2 label view
  DOCWINSTR* window;
  uint16_t setUp;    // 1 once a layout was set up
  uint32_t stockOffset[LAYOUTSET_MAX_LAYOUTS];
  MFDESIGNSTR** designs[LAYOUTSET_MAX_LAYOUTS];  // 25 per layout, from the main pool
  GXCHAR* name;      // template category the stock came from, or null
  int32_t linked;    // the designs of the blocks are coordinated
  int32_t applyingChoices;
  // The design properties the property panel, the design panel's
  // buttons and the board's menu show (LAYOUTSET_SHOWN_* bits); a new set
  // shows every property its designs offer.
  uint8_t shownProperties;
  uint8_t singleGroup;
  int32_t folderEntries;
  int32_t selectLayoutNesting;
  // Whether the project label types command is worth offering for the
  // layout: 0 not yet known, 1 no, 2 yes; kept with a fold of what the
  // answer was worked out from (the layout, its blocks' types, sides and
  // stocks, the stock files read), so a change of those asks again.
  int32_t arrangeAnswer;
  uint32_t arrangeKey;
  int32_t fromTemplate;
  GXCHAR* templatePath;
  LAYOUTORIGINSTR origin;
  DOCPICNODESTR* pictures;  // pictures written by the save in progress
  // The design property panel's largest counts over every adaptive design
  // of the document: layouts, accents, fonts, point sizes, colours.
  int32_t panelLargest[5];
  // The picture library and folder last filled into the panel's Background
  // control (null and -1 before the first fill and after the panel is
  // built anew).
  const void* panelLibrary;
  int32_t panelFolder;
};
