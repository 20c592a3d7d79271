// An adaptive design as read from its design file: the fields a label's
// design is generated from, and per layout its accents, fonts (with their
// point sizes) and colours. The values per field slot and field are kept as
// the file holds them; generation (designs/) gives them their meaning.
#pragma once

#include <cstdint>

#include "doc/document.h"

struct OBJECTSTR;
struct PARAGRAPHSTR;

enum : uint32_t {
  MFDF_FIXED = 0x2,     // the field's text is part of the design
  MFDF_CONTENTS = 0x4,  // the contents field (its name begins "Contents")
  MFDF_PICTURE = 0x8,   // a picture field whose object came with the file
  // In memory only: the field was fixed (MFDF_FIXED) and its sample has
  // been taken out of the template objects into the field, which cleared
  // MFDF_FIXED. The field is bound as any other from then on, but its text
  // is still the design's own: a user's edit of it is looked for.
  MFDF_SAMPLE_TAKEN = 0x10,
};

enum : uint32_t {
  MFLAYOUT_HIGH_FLAGS = 0x1,  // the layout's flag value was above 0xBFFF
};

enum : uint32_t {
  MFFONT_DEFAULT = 0x1,  // the entry put in front of a layout's fonts
};

// One field of a design.
struct MFDESIGNFIELDSTR {
  int32_t kind;           // 1 formatted text, 2 and 16 plain text, 4 picture
  uint32_t flags;         // MFDF_*
  GXCHAR* name;
  GXCHAR* secondName;
  PARAGRAPHSTR* text;     // kind 1: default text (a chain of the template)
  GXCHAR* plainText;      // kinds 2 and 16: default text
  OBJECTSTR* picture;     // kind 4 of older files: the field's picture
};

// An accent: per field slot an object chain and one style index per field
// (for formatted-text fields, the character format of that style).
struct MFACCENTSTR {
  GXCHAR* name;
  OBJECTSTR** objects;  // slotCount chains
  uint16_t* styles;     // slotCount x fieldCount
};

struct MFPOINTSIZESTR {
  GXCHAR* name;
  uint16_t* values;  // slotCount x fieldCount
};

struct MFFONTSTR {
  GXCHAR* name;
  uint32_t flags;    // MFFONT_*
  uint16_t* values;  // slotCount x fieldCount
  int32_t sizeCount;
  MFPOINTSIZESTR* sizes;
};

struct MFCOLOURSTR {
  GXCHAR* name;
  uint32_t* values;  // slotCount x fieldCount
};

struct MFLAYOUTSTR {
  GXCHAR* name;
  uint32_t flags;        // MFLAYOUT_*
  uint16_t flagValue;    // as stored
  uint16_t fontIndex;    // the default font index kept with the layout
  int32_t defaultFont;   // index of the default entry among the fonts
  int32_t accentCount, fontCount, colourCount;
  MFACCENTSTR* accents;
  MFFONTSTR* fonts;
  MFCOLOURSTR* colours;
  // Which of the design's backgrounds and stocks the layout suits: bit n
  // (bit n % 32 of word n / 32) for background index n and stock key index
  // n (index 0 is the default entry). Null when the compatibility files
  // named none; sizes in bytes. From the template document's pool.
  uint32_t* backgroundSet;
  int32_t backgroundSetSize;
  uint32_t* stockSet;
  int32_t stockSetSize;
};

// A name list of a design's ".dsf" companion.
struct MFNAMELISTSTR {
  int32_t count;
  int32_t* kinds;   // fields only
  GXCHAR** names;
};

struct MFDESIGNSTR {
  MFDESIGNSTR* next;          // the design cache, newest first
  int32_t references;
  GXCHAR path[261];
  DOCUMENTSTR* templateDoc;   // owns everything below (its pools)
  int32_t major, minor;       // design-file version (section 13)
  uint16_t values[4];         // page value, two design values, size value
  uint16_t percentage;
  GXCHAR* name;
  int32_t fieldCount, slotCount;
  MFDESIGNFIELDSTR* fields;
  int32_t layoutCount;
  MFLAYOUTSTR* layouts;
  // Catalogue entry (section 17).
  GXCHAR* catalogueName;      // "name\category" as shown in the catalogues
  int32_t category;
  int32_t cataloguePercentage;
  GXCHAR* shortName;          // section 28, null when none
  int32_t playlistKind;       // 1 data, 2 audio, 0 none
  int32_t value23;            // section 23 (0 when absent)
  // Merge source of the template (section 14).
  int32_t mergeHasNames, mergeDriver, mergeValue;
  GXCHAR mergeFile[261];
  // The ".dsf" companion: field kinds and names, layout names.
  MFNAMELISTSTR savedFields;
  MFNAMELISTSTR layoutNames;
  // What the ".dsb" and ".dss" companions name: background names one after
  // another, each ended by a 0 (the n-th, from 1, is background index n;
  // length in characters, terminators included), and stock catalogue ids
  // (the n-th, from 1, is stock key index n). From the template document's
  // pool.
  GXCHAR* backgroundNames;
  int32_t backgroundNameCount;
  int32_t backgroundNamesLength;
  int32_t* stockKeys;
  int32_t stockKeyCount;
};
