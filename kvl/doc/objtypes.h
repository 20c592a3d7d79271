// The type data of design objects: each record is the common header
// (OBJECTSTR) followed by the fields of its type, and comes from the
// document's first pool. The fields are those the canvas and the document
// store keep for each type; their meaning belongs to the type's own code.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/objects.h"
#include "gxwin/colortab.h"
#include "gxwin/effects.h"

struct TABLEGRIDSTR;
struct GXPICSTR;

// Rotatable types keep the rotation angle (hundredths of a degree) and the
// unrotated content rectangle as an offset from the outer rectangle's
// origin and a size.
struct OBJROTRECT {
  int32_t x, y, width, height;
};

// Text frame (type 1).
struct TEXTFRAMESTR : OBJECTSTR {
  int16_t insets[4];      // text margins inside the content rectangle
  CELLBORDERSTR border;   // border box and fill
  uint8_t widthMode;      // auto-size modes
  uint8_t heightMode;
  int32_t attrWords[5];   // frame attribute words 1 to 5
  int32_t rotation;
  OBJROTRECT content;
  TEXTSTORESTR* store;
  int32_t entry;          // the store's layout entry the frame shows
  int32_t fitStartSize;   // 0x7FFFFFFF when no fitting has begun
  int32_t fitStartPos;
  uint16_t wordA, wordB;
  FRAMEATTRSTR attrs;     // frame-attribute record
};

// Table (type 2).
struct TABLEOBJSTR : OBJECTSTR {
  int32_t word;               // the first type-data word (zero)
  TABLEGRIDSTR* grid;
  TABLEGRIDSTR* secondGrid;   // optional
  uint16_t wordA, wordB;      // transparency of the table and of its text
};

// Line (type 4).
struct LINEOBJSTR : OBJECTSTR {
  uint8_t colour;
  uint16_t word;
};

// Rectangle (type 5) and ellipse (type 6).
struct SHAPEOBJSTR : OBJECTSTR {
  SHADESTR fill;
  BORDERLINESTR outline;
  int16_t radiusX, radiusY;  // rectangle only
  uint16_t wordA, wordB;     // wordA: transparency
};

// One anchoring rule of a group member.
struct GROUPANCHORSTR {
  int32_t done;        // scratch mark of the anchoring pass; the ordinal while stored
  OBJECTSTR* member;
  int32_t rules[4][3]; // left, top, right, bottom: mode, reference index, value
};

// Group (type 7). The bytes, values and words are stored with the group
// as the group's own code keeps them.
struct GROUPSTR : OBJECTSTR {
  int32_t valueC;           // navigation number
  int32_t originX, originY; // content origin
  uint8_t byteA, byteB;     // horizontal and vertical fit
  int32_t valueD, valueE;   // content width and height limits
  int32_t memberCount;
  OBJECTSTR* firstMember;
  GROUPANCHORSTR* anchors;  // one per member, or null
  uint16_t wordF, wordG;    // wordF: transparency
};

// Text effect (type 8).
struct TEXTEFFECTSTR : OBJECTSTR {
  int16_t insets[4];
  CELLBORDERSTR border;
  int32_t placement[5];    // values 2 and 3: the effect's x and y in the object
  uint16_t font;           // DOCFONTSTR index
  uint16_t wordA;
  uint8_t byteA, byteB;
  uint16_t legacyEffect;   // legacy effect number (0 once envelopes are held)
  uint16_t wordB;
  uint8_t colour1, colour2;
  uint16_t wordC;
  uint8_t byteC, byteD;
  SHADESTR shades[3];
  int32_t valueA, valueB;
  uint16_t wordD, wordE, wordF, wordG, wordH, wordI;
  char16_t* text;
  char16_t* secondText;
  GXENVELOPE* envelope;
  int32_t envelopeCount;
  void* boundsCache;
  int32_t rotation;
  OBJROTRECT content;
};

// OLE object (type 10): the object's data is kept as opaque bytes.
struct OLEOBJSTR : OBJECTSTR {
  int16_t insets[4];
  CELLBORDERSTR border;
  uint16_t wordA, wordB;
  int32_t contentWidth, contentHeight;
  void* oleObject;  // GXOLEOBJECT
};

// Barcode (type 11).
struct BARCODESTR : OBJECTSTR {
  int16_t insets[4];
  int16_t settings[12];  // settings 1 to 12
  int32_t values[6];     // values 1 to 6
  SHADESTR shade;
  uint16_t word;
  int16_t areaLeft, areaTop, areaWidth, areaHeight;
  char16_t* text;
  int32_t rotation;
  OBJROTRECT content;
};

// Circular text (type 12).
struct CIRCTEXTSTR : OBJECTSTR {
  int16_t insets[4];
  int32_t valueA;
  int16_t settings[7];   // settings 1 to 7
  uint16_t charFormat;   // CHARFMTSTR index
  BORDERLINESTR line;
  SHADESTR shade;
  FRAMEATTRSTR attrs;
  char16_t* text;
  char16_t* thirdText;   // read from older files only
  char16_t* secondText;
};

// Picture (type 3).
struct PICTURESTR : OBJECTSTR {
  int16_t insets[4];
  CELLBORDERSTR border;
  uint8_t colour1, colour2;
  int32_t embeddedLength;
  // Save state of the last save: data offset, compression flag, length.
  int32_t savedOffset;
  int32_t savedCompressed;
  int32_t savedLength;
  GXPICSTR* picture;
  GXPICSTR* secondPicture;  // the picture shown instead, when there is one
  int32_t pictureX, pictureY, pictureWidth, pictureHeight;  // placement
  int16_t rotation;
  uint8_t byteA, byteB;
  uint16_t wordA, wordB, wordC, wordD, wordE, wordF;
  int32_t values[4];
  uint16_t flagWord;      // the picture flag word as stored
  int32_t missingFile;    // 1 when the file was missing when last saved
  char16_t* mergeName;    // a file name that is a field reference
  PICTURESTR* nextPicture;
  PICTURESTR* previousPicture;
  int32_t screenFailed;   // 1 once painting failed on screen: skipped from then on
};
