// Helpers shared by the object record files.
#pragma once

#include <cstdint>

#include "canvas/objtypes.h"
#include "gxmemman/stream.h"
#include "store/objrecords.h"
#include "store/ownedptr.h"

struct OBJECTSTR;

// The body version being read or written.
void docObjVersion(const DOCUMENTSTR* document, int32_t* major, int32_t* minor);
// Reads a record of `size` bytes into a zeroed buffer of `capacity` bytes;
// a record longer than the buffer has its tail skipped. 1 or 0 (message
// shown).
int32_t docObjReadRecord(GXFILE stream, uint8_t* buffer, uint32_t size, uint32_t capacity);
int32_t docObjSkip(GXFILE stream, uint32_t n);

// The start of every type-record reader: reads the record of `type` in
// the size the body's version gives it (as docObjReadRecord) into buf and
// allocates the object, owned by the returned guard until the reader
// releases it. Empty when the record cannot be read (message shown) or
// memory runs out.
template <typename T, size_t N>
DocObjectPtr<T> docObjReadTypeRecord(DOCUMENTSTR* document, uint8_t type, GXFILE stream, uint8_t (&buf)[N]) {
  DocObjectPtr<T> owned(nullptr, DocObjectFree{document});
  const uint32_t size = docObjRecordSize(type, document->bodyMajor, document->bodyMinor);
  if (docObjReadRecord(stream, buf, size, N)) owned.reset(static_cast<T*>(objAllocate(document, type)));
  return owned;
}
int32_t docObjWriteBuffer(GXFILE stream, const uint8_t* buffer, size_t n);

// The common groups of type records.
// (Shades and border lines: docPutShade/docGetShade, docPutLine/docGetLine
// in store/fmtrecords.h.)
void docPutCellBorderBytes(gxle::Writer& w, const CELLBORDERSTR& border);
void docGetCellBorderBytes(gxle::Reader& r, CELLBORDERSTR* border);
void docPutMargins(gxle::Writer& w, const OBJECTSTR* object);
void docGetMargins(gxle::Reader& r, OBJECTSTR* object);

// The types with texts, pictures and OLE data.
uint32_t docObjTextRecordSize(uint8_t type, int32_t major, int32_t minor);
uint32_t docObjPictureRecordSize(uint8_t type, int32_t major, int32_t minor);
int32_t docWriteTextObject(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                           GXFILE stream);
OBJECTSTR* docReadTextObject(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                             GXCSTR path);

// The type records of the objects that carry text of their own: writers
// (marker and head first) answer 1, or 0 after a reported write failure;
// readers answer the new object, or null (message shown).
struct TEXTFRAMESTR;
struct TEXTEFFECTSTR;
struct BARCODESTR;
struct CIRCTEXTSTR;
struct OBJHEADSTR;
int32_t docWriteTextFrameRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, TEXTFRAMESTR* frame, GXFILE stream);
int32_t docWriteEffectRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, TEXTEFFECTSTR* effect, GXFILE stream);
int32_t docWriteBarcodeRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, BARCODESTR* barcode, GXFILE stream);
int32_t docWriteCircTextRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, CIRCTEXTSTR* circ, GXFILE stream);
OBJECTSTR* docReadTextFrameRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream, GXCSTR path);
OBJECTSTR* docReadEffectRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream, GXCSTR path);
OBJECTSTR* docReadBarcodeRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream, GXCSTR path);
OBJECTSTR* docReadCircTextRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream, GXCSTR path);
