// Envelopes of text effects: the entries that bend an effect's text, and
// their form in a document stream (the window library's own: a u16 entry
// size, then every entry as nine little-endian 16-bit values).
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxmemman/stream.h"
#include "gxwin/gdi.h"

struct GXPOOL;

// One envelope entry (18 bytes).
struct GXENVELOPE {
  int16_t values[9];
};

// Writes count entries (nothing at all for none). 0 on failure.
GXAPI int32_t gxWriteEffectEnvelopes(GXFILE stream, const GXENVELOPE* envelopes, int32_t count);
// Reads count entries into a new block of the pool (vmFree frees it); null
// on a short read, a foreign entry size or exhausted memory.
GXAPI GXENVELOPE* gxReadEffectEnvelopes(GXFILE stream, int32_t count, GXPOOL* pool);

// ---------------------------------------------------------------------------
// Envelope entries as the painter reads them (GXEFFECTENV): byte 0 the
// kind, byte 1 the flags (low three bits: 0 left, 1 centre, 2 right), byte
// 2 the bend of a kind-1 entry, bytes 4-5 its amount (i16), bytes 10-13 the
// entry's value (i32), bytes 14-17 its default value (i32). Bytes 3 and 6
// to 9 are kept as they are.
typedef GXENVELOPE GXEFFECTENV;

enum : uint8_t {
  GX_ENV_BEND = 1,     // the shape the baseline takes
  GX_ENV_SPACING = 3,  // value: extra space between characters, design units
  GX_ENV_SIZE = 4,     // value: character height, design units (0: fit the box)
  GX_ENV_SIZE2 = 5,    // the same for a second size entry
};

// Bends of a kind-1 entry and what their amount means.
enum : uint8_t {
  GX_BEND_FLAT = 0,
  GX_BEND_ARCH = 1,         // bulging up; amount: degrees of arc
  GX_BEND_VALLEY = 2,       // bulging down; amount: degrees of arc
  GX_BEND_PERSPECTIVE = 3,  // shrinking to the right; amount: percent lost at the end
  GX_BEND_ANGLED = 4,       // straight and turned; amount: degrees anticlockwise
  GX_BEND_CIRCLE = 5,       // round a circle from the top; amount: degrees of arc
  GX_BEND_BUTTON = 6,       // arched over a flat line; amount: degrees of arc
  GX_BEND_WAVE = 7,         // one wave; amount: height in percent of the text
};

inline uint8_t gxEnvKind(const GXENVELOPE& e) { return static_cast<uint8_t>(static_cast<uint16_t>(e.values[0]) & 0xFF); }
inline uint8_t gxEnvFlags(const GXENVELOPE& e) { return static_cast<uint8_t>(static_cast<uint16_t>(e.values[0]) >> 8); }
inline uint8_t gxEnvBend(const GXENVELOPE& e) { return static_cast<uint8_t>(static_cast<uint16_t>(e.values[1]) & 0xFF); }
inline int16_t gxEnvAmount(const GXENVELOPE& e) { return e.values[2]; }
inline int32_t gxEnvValue(const GXENVELOPE& e) {
  return static_cast<int32_t>(static_cast<uint16_t>(e.values[5]) | (uint32_t{static_cast<uint16_t>(e.values[6])} << 16));
}
inline int32_t gxEnvDefault(const GXENVELOPE& e) {
  return static_cast<int32_t>(static_cast<uint16_t>(e.values[7]) | (uint32_t{static_cast<uint16_t>(e.values[8])} << 16));
}
inline void gxEnvSetFlags(GXENVELOPE& e, uint8_t flags) {
  e.values[0] = static_cast<int16_t>((static_cast<uint16_t>(e.values[0]) & 0xFF) | (uint16_t{flags} << 8));
}
inline void gxEnvSetValue(GXENVELOPE& e, int32_t v) {
  e.values[5] = static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF);
  e.values[6] = static_cast<int16_t>(static_cast<uint32_t>(v) >> 16);
}
inline GXENVELOPE gxMakeEnvelope(uint8_t kind, uint8_t flags, uint8_t bend, int16_t amount, int32_t value,
                                 int32_t defaultValue) {
  GXENVELOPE e{};
  e.values[0] = static_cast<int16_t>(kind | (uint16_t{flags} << 8));
  e.values[1] = bend;
  e.values[2] = amount;
  gxEnvSetValue(e, value);
  e.values[7] = static_cast<int16_t>(static_cast<uint32_t>(defaultValue) & 0xFFFF);
  e.values[8] = static_cast<int16_t>(static_cast<uint32_t>(defaultValue) >> 16);
  return e;
}

// A copy of count entries in the pool (vmFree frees it); null for no
// entries or exhausted memory.
GXAPI GXENVELOPE* gxCloneEnvelope(const GXENVELOPE* envelope, int32_t count, GXPOOL* pool);

// ---------------------------------------------------------------------------
// Effect files ("*.fx"). A file opens with a 12-byte header and 320 bytes
// of names; its entries follow: 172 bytes each in a current file (80 UTF-16
// characters of name, i32 envelope id, i32 offset of the envelope from the
// start of the file, i32 number of envelope entries), 92 bytes in an older
// file (the name in 80 8-bit characters). The envelope is its entries, 18
// bytes each, in the form of a document stream.
enum : uint32_t { GX_EFFECT_OLDER_MARK = 0x31415926, GX_EFFECT_MARK = 0x3158464B };
enum { GX_EFFECT_NAME_UNITS = 80, GX_EFFECT_MAX_ENTRIES = 4096, GX_EFFECT_MAX_ENVELOPE = 255 };

struct GXFILE_EFFECT_HEADER {  // 12 bytes
  uint32_t mark;
  uint32_t version;
  int32_t entryCount;
};
struct GXFILE_EFFECT_STRINGS {  // 320 bytes
  GXCHAR displayName[GX_EFFECT_NAME_UNITS];
  GXCHAR sortName[GX_EFFECT_NAME_UNITS];
};
struct GXFILE_EFFECT_ENTRY {
  GXCHAR name[GX_EFFECT_NAME_UNITS + 1];  // empty: the file's display name
  int32_t id;
  int32_t offset;
  int32_t count;
};

// Reads the header and the names from the start of the stream, which is
// left at the first entry. 0 when the stream is too short or the entry
// count is negative or above GX_EFFECT_MAX_ENTRIES. The names are
// terminated in the record.
GXAPI int32_t gxReadEffectHeader(GXFILE stream, GXFILE_EFFECT_HEADER* header, GXFILE_EFFECT_STRINGS* strings);
// Reads the next entry of a file with that header. 0 on a short read.
GXAPI int32_t gxReadEffectEntry(GXFILE stream, const GXFILE_EFFECT_HEADER* header, GXFILE_EFFECT_ENTRY* entry);
// The envelope of an id in an effect file: a new block of the pool and its
// entry count; null when the file cannot be read, holds no such id, or the
// entry's offset and count do not lie within the file.
GXAPI GXENVELOPE* gxGetEffectEnvelopes(GXCSTR path, int32_t id, int32_t* count, GXPOOL* pool);
// The same over bytes in memory (the reader the fuzz target drives).
GXAPI GXENVELOPE* gxGetEffectEnvelopesMem(const void* data, uint32_t length, int32_t id, int32_t* count,
                                          GXPOOL* pool);

// ---------------------------------------------------------------------------
// Painting. The drawing record of a text effect: the caller fills it and
// owns what it points to.
struct GXEFFECT {
  const GXCHAR* font;       // the font entry: its face name first
  const GXCHAR* text;       // the text to draw (field values already in)
  uint32_t style;           // GX_FS_* weight, italic and face kind
  uint32_t charSet;         // character-set byte of the installed face (0 not installed)
  int32_t shadowDx, shadowDy;
  int32_t values[4];        // kept for the caller
  GXENVELOPE* envelope;
  int32_t envelopeCount;
  HBRUSH textFill;          // null: the glyphs are not filled
  HBRUSH shadowFill;        // null: no shadow
  HBRUSH backFill;          // null: the box is not filled
  HPEN outline;             // null: no outline
  HPEN line;                // second pen: the baseline is drawn with it
  int32_t result;           // written by gxPaintEffect: the characters drawn
  int32_t textAlphaOn;      // 1: the text is drawn with textAlpha
  int32_t textAlpha;        // 255 opaque
  int32_t backAlpha;        // alpha of the back fill, 255 opaque
  int32_t draft;            // 1 while the object is dragged or previewed
  int32_t shadowValue;
  int32_t shadowOpacity;    // 0 clear to 255 opaque
};

// Draws the effect's text bent by its envelope and fitted into the box
// (x, y, width, height in logical units) on top of the context's
// rotation. 0 when the box is empty, the record has no envelope, the
// envelope has no entry of a kind other than 0, there is no font entry,
// or the font cannot be made; nothing is drawn then.
GXAPI int32_t gxPaintEffect(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, GXEFFECT* effect);
// The outline of the effect's text as gxPaintEffect lays it into a box of
// width x height logical units of dc whose top-left corner is (0, 0): one
// closed polygon of four points per character drawn (its cell from the
// ascent to the descent, turned and sized where the bend puts it; blanks
// have none). At most maxPoints points and maxPolygons counts are written;
// the answer is the number of polygons all the same, so a first call
// without buffers sizes them. shadow gets the offset of the shadow copy:
// the record's shadow offset when it has a shadow fill, else (0, 0). 0 for
// a record gxPaintEffect draws nothing of.
GXAPI int32_t gxGetEffectBounds(HDC dc, int32_t width, int32_t height, const GXEFFECT* effect, POINT* points,
                                int32_t maxPoints, int32_t* counts, int32_t maxPolygons, POINT* shadow);
// Polygons given one after the other: counts[i] points each. A point is in
// them when it lies inside one of them (even-odd rule) or on its outline.
GXAPI int32_t gxPointInPolyPolygon(const POINT* points, const int32_t* counts, int32_t polygons, int32_t x, int32_t y);
// 1 when one of the polygons lies in or crosses the rectangle (touching
// counts), the rectangle's corners in any order.
GXAPI int32_t gxPolyPolygonInRect(const POINT* points, const int32_t* counts, int32_t polygons, const RECT* rect);
// 1 when two rectangles, each turned by its angle (1/100 degree, positive
// turning x towards y) about its own top-left corner, share some area;
// rectangles that only touch along an edge or at a corner, and empty ones,
// do not meet. Corners in any order.
GXAPI int32_t gxRectRectIntersect(const RECT* first, uint32_t firstAngle, const RECT* second, uint32_t secondAngle);
