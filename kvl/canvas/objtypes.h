// The type data of design objects: each record is the common header
// (OBJECTSTR) followed by the fields of its type, and comes from the
// document's first pool. The fields are those the canvas and the document
// store keep for each type; their meaning belongs to the type's own code.
#pragma once

#include <cstdint>

#include "canvas/objects.h"
#include "canvas/objfmt.h"

struct TABLEGRIDSTR;

// Rotatable types keep the rotation angle (hundredths of a degree) and the
// unrotated content rectangle as an offset from the outer rectangle's
// origin and a size.
struct OBJROTRECT {
  int32_t x, y, width, height;
};

// Text frame (type 1).
struct TEXTFRAMESTR : OBJECTSTR {
  int16_t insets[4];      // text margins inside the content rectangle
  uint8_t widthMode;      // auto-size modes
  uint8_t heightMode;
  int32_t attrWords[5];   // frame attribute words 1 to 5
  int32_t rotation;
  OBJROTRECT content;
  TEXTSTORESTR* store;
  int32_t entry;          // the store's layout entry the frame shows
  int32_t storeValue;     // a 32-bit value of the store saved with the frame
  int32_t fitStartSize;   // 0x7FFFFFFF when no fitting has begun
  int32_t fitStartPos;
  uint16_t wordA, wordB;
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
  char16_t* text;
  char16_t* secondText;
  void* envelope;          // 18-byte entries
  int32_t envelopeCount;
  void* boundsCache;
  int32_t rotation;
  OBJROTRECT content;
};

// OLE object (type 10): the object's data is kept as opaque bytes.
struct OLEOBJSTR : OBJECTSTR {
  int16_t insets[4];
  uint16_t wordA, wordB;
  int32_t contentWidth, contentHeight;
  void* oleObject;
};

// Barcode (type 11).
struct BARCODESTR : OBJECTSTR {
  int16_t insets[4];
  char16_t* text;
  int32_t rotation;
  OBJROTRECT content;
};

// Circular text (type 12).
struct CIRCTEXTSTR : OBJECTSTR {
  int16_t insets[4];
  char16_t* text;
  char16_t* thirdText;
  char16_t* secondText;
};

// Picture (type 3).
struct PICTURESTR : OBJECTSTR {
  int16_t insets[4];
  char16_t* mergeName;
  PICTURESTR* nextPicture;
  PICTURESTR* previousPicture;
  void* picture;  // the window library's picture record
  int16_t rotation;
  OBJROTRECT content;
};

// The size of the record of a type; 0 for type 9 and unknown types.
uint32_t objRecordSize(uint8_t type);
// A new zeroed record of the type from the document's pool (header type
// set, page -1), or null.
OBJECTSTR* objAllocate(DOCUMENTSTR* document, uint8_t type);

// Releases of the type parts (the record itself is freed by objFree).
int32_t objFreeGroup(DOCUMENTSTR* document, OBJECTSTR* group);
int32_t objFreeTextEffect(OBJECTSTR* object);
// Drops a text effect's cached outline (laid out again).
void objDropEffectBounds(DOCUMENTSTR* document, OBJECTSTR* object);
int32_t objFreeCircText(OBJECTSTR* object);
void winFreePicBuffer(OBJECTSTR* object);
int32_t objOleRelease(DOCUMENTSTR* document, OBJECTSTR* object);
int32_t objFreePicture(DOCUMENTSTR* document, OBJECTSTR* object);
// The document's picture list: new pictures at the head.
int32_t objAddToPictureList(DOCUMENTSTR* document, OBJECTSTR* object);
void objRemoveFromPictureList(DOCUMENTSTR* document, OBJECTSTR* object);
