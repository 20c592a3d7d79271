// The type data of design objects: each record is the common header
// (OBJECTSTR) followed by the fields of its type, and comes from the
// document's first pool. The fields are those the canvas and the document
// store keep for each type; their meaning belongs to the type's own code.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/textfx.h"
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
  // The frame's two locks: while either is set its story is no plain story
  // (txtStoreIsPlainFlow); while the second (three bits) is set its story
  // keeps its vertical alignment. No stored field holds them: a frame read
  // or made starts with both clear.
  uint8_t locks[2];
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

// Text effect (type 8): a short text bent along an envelope.
struct TEXTEFFECTSTR : OBJECTSTR {
  int16_t insets[4];       // the bent text's distance from the frame edges
  CELLBORDERSTR border;    // the frame's lines and fill
  uint16_t font;           // DOCFONTSTR index
  uint16_t size;           // font size in design units
  uint8_t mode;            // chooses the values of the envelope entries
  uint8_t alignment;       // 0 left, 1 centre, 2 right
  uint16_t style;          // weight (low 4 bits), 0x80 italic, bits 13-15 face kind
  uint16_t legacyEffect;   // legacy effect number (0 once envelopes are held)
  int16_t lineWidth;       // second pen; 0 none
  uint8_t lineColour;
  uint8_t spare;           // kept as read
  TEXTFXSTR appearance;    // text fill, shadow fill, outline, shadow offsets
  SHADESTR backFill;
  int16_t values[4];       // handed to the window library unread
  char16_t* text;
  GXENVELOPE* envelope;
  int32_t envelopeCount;
  int32_t paintResult;     // the window library's word of the last drawing
  uint16_t envelopeId;     // the envelope's id within its effect file
  char16_t* secondText;
  int16_t alpha[2];        // transparency slots 0 (frame) and 1 (text)
  int32_t rotation;
  OBJROTRECT content;      // the unrotated frame
  void* boundsCache;
};

// OLE object (type 10): the object's data is kept as opaque bytes.
struct OLEOBJSTR : OBJECTSTR {
  int16_t insets[4];
  CELLBORDERSTR border;
  uint16_t wordA, wordB;
  int32_t contentWidth, contentHeight;
  void* oleObject;  // GXOLEOBJECT
  // The server's extent in design units (not stored: taken from the object
  // when it is first needed; 0 until then).
  int32_t nativeWidth, nativeHeight;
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
