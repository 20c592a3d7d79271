// The design rows of a block: one LABELDESIGNSTR per design, each with a
// front and a back side, its field values, kept variations, overrides of
// generated objects and design object links. Members are listed in their
// fixed order; pointers are native. Every list hangs off its row and comes
// from the document's pools; it is deep-copied with the row and freed with it.
#pragma once

#include <cstdint>

#include "gxwin/picture.h"

struct OBJECTSTR;

// A choice set: layout, accent, font, point size, colour (colour counts
// from 1; 0 keeps the adaptive design's colours).
struct MFSELECTIONSTR {
  int32_t layout, accent, font, size, colour;
};

// Field flags (MFFIELDSTR::flags).
enum : uint32_t { MFFIELD_SHOWN = 0x1, MFFIELD_PLAYLIST = 0x4 };
// Field kinds whose values are plain texts, and the picture kind.
enum : int32_t { MFKIND_TEXT = 1, MFKIND_PLAIN = 2, MFKIND_PICTURE = 4, MFKIND_PLAIN2 = 16 };

struct MFFIELDSTR {
  uint32_t flags;
  int32_t kind;
  int32_t frameWidth, frameHeight;
  int32_t formatIndex;  // -1 none
  char16_t* name;
  void* value;        // text (kinds 2, 16), picture object (4), paragraph chain
  void* secondValue;  // second text or paragraph chain
};

struct MFFORMATSLOTSTR {
  uint16_t* formats;
  int32_t count;
};

struct MFVARENTRYSTR {
  MFSELECTIONSTR selection;
  MFFORMATSLOTSTR* slots;
  int32_t slotCount;
};

struct MFVARIATIONSTR {
  int32_t key[5];  // layout, accent, 0, 0, 0
  int32_t labelWidth, labelHeight;
  int32_t layoutValue;
  OBJECTSTR* frontObjects;
  OBJECTSTR* backObjects;
  int32_t entryCount;
  MFVARENTRYSTR* entries;
};

// --- overrides of generated objects ---

struct MFFILLLINESTR {
  uint16_t transparency1, transparency2;
  uint32_t fill;
  uint16_t fillHigh;
  uint8_t line;
};

enum { MF_CHARFMT_BYTES = 18 };

struct MFOVERRIDESTR {
  int32_t fieldNumber;
  int32_t objectType;
  uint32_t changedFormat;
  uint8_t userFormat[MF_CHARFMT_BYTES];
  uint8_t generatedFormat[MF_CHARFMT_BYTES];
  uint32_t changedFillLine;  // 0x1, 0x2 transparencies, 0x4 fill, 0x8 line byte
  MFFILLLINESTR userFillLine;
  MFFILLLINESTR generatedFillLine;
  MFOVERRIDESTR* next;
};

struct MFOVERRIDELISTSTR {
  MFOVERRIDESTR* first;
  char16_t* layoutName;
  char16_t* fontName;
  MFOVERRIDELISTSTR* next;
};

// --- design object links ---

// Per-type values of a link state, by object type: text frame 70 bytes,
// group 54, text effect 68, circular text 48 as stored; kept here as the
// stored 32-bit values so that every type has one shape.
enum { LINK_TYPE_VALUES = 17 };

struct LINKSTATESTR {
  int32_t x, y, width, height;
  int32_t flags;     // bits 0-1 text-wrap mode, 0x8000 the object's flag 0x8000
  int16_t deleted;   // 1: the user deleted the object
  int32_t values[LINK_TYPE_VALUES];  // the type's values in stored order
  uint16_t autoSize;  // text frames: the auto-size word
  uint8_t groupBytes[2];  // groups: the two bytes
};

struct LINKNODESTR {
  int32_t id;
  int32_t type;
  LINKSTATESTR edited;
  LINKSTATESTR generated;
  LINKNODESTR* next;
};

struct LINKGROUPSTR {
  LINKNODESTR* first;
  const char16_t* name;  // the layout name (not a copy); null allowed
  LINKGROUPSTR* next;
};

// --- sides and rows ---

enum { MF_SIDE_TEXT = 261 };

struct LABELSIDESTR {
  LINKGROUPSTR* liveLinks;
  LINKGROUPSTR* keptLinks;
  MFOVERRIDELISTSTR* overrides;
  uint16_t flags;      // default 12
  uint16_t placement;
  int32_t collagePresent;
  uint16_t collageOptions;
  int32_t collageColumns, collageRows;
  int32_t collageColour;
  int32_t collageSpacing;
  int32_t collageFileCount;
  char16_t** collageFiles;
  int32_t* collageOrder;
  int32_t collageOrderCount;
  int32_t* collagePattern;
  int32_t collagePeriod;
  int32_t collagePatternLength;
  int32_t scale;  // default 100
  int32_t zoom;   // default 100
  int32_t naturalWidth, naturalHeight;
  GXPICSTR picture;
  int16_t brightness;  // the picture's brightness adjustment, ten times the dialog value
  uint8_t colourFill[6];
  int32_t library;
  int32_t offset[2];
  char16_t backgroundName[MF_SIDE_TEXT];
  char16_t schemeOverride[MF_SIDE_TEXT];
  char16_t schemeName[MF_SIDE_TEXT];
  int32_t libraryFolder;
  int32_t backgroundIndex;
};

// Side flags and placement bits.
enum : uint16_t {
  MFSIDE_PICTURE = 0x0001,
  MFSIDE_FILL = 0x0002,
  MFSIDE_GIVES_BACK = 0x0010,
  MFSIDE_DEFAULT_FLAGS = 12,
  MFPLACE_MODE = 0x000F,
  MFPLACE_NATURAL = 0x0010,
  MFPLACE_EMBEDDED = 0x0040,
  MFPLACE_INSET = 0x0200,  // the picture inside the label's inset
};

// Row flags (LABELDESIGNSTR::flags).
enum : uint16_t {
  MFROW_EDITED = 0x0001,
  MFROW_WRAP = 0x0002,
  MFROW_INITIALISED = 0x0004,
  MFROW_LAYOUT_BIT = 0x0100,
};

enum { MF_DEFAULT_MARGIN = 120 };

struct LABELDESIGNSTR {
  MFSELECTIONSTR generated;
  MFSELECTIONSTR chosen;
  MFSELECTIONSTR proposed;
  uint16_t flags;
  uint32_t unnamed1;     // carried and copied, not stored
  int32_t wrapMargin;    // a user's value is held as its complement
  int32_t attachedCount;
  int32_t* attached;
  int32_t unnamed2;      // 16 bits stored
  int32_t* allowed;
  int32_t allowedCount;
  int32_t allowedCapacity;
  MFFIELDSTR* fields;
  int32_t fieldCount;
  int32_t* history;
  int32_t historyCount;
  char16_t* layoutName;  // the chosen layout's entry (its name first)
  void* fontEntry;
  MFVARIATIONSTR* variations;
  int32_t variationCount;
  int32_t playlist;  // -1 none
  int32_t playlistFallback;
  int32_t restored;
  char16_t* entryNames[5];  // layout, accent, font, point size, colour
  LABELSIDESTR sides[2];    // front, back
  int32_t playlistKindApplied;
  int32_t columnSets[3];
  // A locked design: its objects keep out of no text's way (mfObjectMayMove).
  // No stored field holds the lock: a design starts unlocked.
  uint8_t locked;
};
