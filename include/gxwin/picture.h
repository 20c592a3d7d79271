// Pictures of the window library: the picture record, loading a picture
// from its own file or from data embedded in another file, and saving its
// data into a stream. The saved form is the original image file's bytes,
// zlib-compressed when asked; the record's two save values (image format
// and raw length) travel with the data. PNG, JPEG (upright by its EXIF
// orientation), TIFF, GIF and BMP images are read.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxmemman/stream.h"
#include "gxwin/gdi.h"

enum : uint16_t {
  GXPIC_TRANSPARENT = 0x0008, // the second colour, when set, is painted clear
  GXPIC_TEMPORARY = 0x0080,   // the file is a temporary copy, deleted with the picture
  GXPIC_COMPRESSED = 0x0400,  // the embedded data is compressed
};

// Bit 31 of the second colour: the colour is set (a picked transparent
// colour; black is 0x80000000, not "none").
constexpr uint32_t GXPIC_COLOUR_SET = 0x80000000u;

// Image formats of the first save value (the values of gxwin/imagedecode.h).
enum : int32_t { GXPIC_PNG = 1, GXPIC_JPEG = 2, GXPIC_TIFF = 3, GXPIC_GIF = 4, GXPIC_BMP = 5 };

struct GXPICSTR {
  char16_t fileName[261];
  int16_t secondColourTop;  // 1 gives the second colour its top bit
  int32_t dataPosition;     // offset of embedded data in the file; 0 for a file of its own
  int32_t dataLength;       // bytes of embedded data
  int32_t rotation;
  uint16_t flags;           // GXPIC_*
  uint16_t displayFlags;    // 0x10 mirrored left to right, 0x20 top to bottom, 0x200 placeholder
  uint32_t colour1, colour2;
  uint16_t naturalWidth, naturalHeight;
  uint16_t displayWidth, displayHeight;
  uint16_t resolutionX, resolutionY;
  int32_t crop[4];          // 1/100 percent of the picture
  int32_t saveValues[2];    // image format and raw length of the saved data
  int32_t loaded;           // 1 once the image was read
  int16_t brightness;       // painted brighter or darker: tenths of a percent (gxwin/brightness.h)
};

// Loads the picture: its embedded data (read from the stream when given,
// else from the file named) or its own file. The image is decoded whole, so
// damaged data fails here; its size and resolution are taken (300 dpi when
// the file names none) and the bytes stay where they are. Compressed data
// is one zlib stream. 0 loaded, -1 the file does not exist, 1 another
// failure (no image, unreadable or damaged data).
GXAPI int32_t gxLoadPicture(GXFILE stream, GXPICSTR* picture);
// Writes the picture's image bytes at the stream's position, compressed
// when compress is 1 (the flag GXPIC_COMPRESSED then set, else cleared),
// and sets the two save values. 0 on failure.
GXAPI int32_t gxSavePicture(GXFILE stream, GXPICSTR* picture, int32_t compress);
// Names the picture's data: a file, the offset of embedded data in it (0
// for a file of its own), the temporary-copy and compression flags. A name
// longer than 260 units names nothing.
GXAPI void gxSetPictureName(GXPICSTR* picture, const char16_t* name, int32_t dataPosition,
                      int32_t temporary, int32_t compressed);
// The image bytes of the picture (decompressed), in a new malloc block the
// caller frees; null on failure.
GXAPI uint8_t* gxReadPictureBytes(GXFILE stream, const GXPICSTR* picture, uint32_t* length);
// Releases a picture record: a temporary copy is deleted.
GXAPI void gxFreePicture(GXPICSTR* picture);
// A copy of a picture record in `to`, not yet loaded; the copy does not own
// the original's temporary file (freeing it removes nothing). 0 when either
// record is missing.
GXAPI int32_t gxClonePicture(const GXPICSTR* from, GXPICSTR* to);
// How bright the picture's image is: 1 medium, 2 dark, 3 light; 0 when it
// is not known.
GXAPI int32_t gxGetPictureBrightnessLevel(const GXPICSTR* picture);
// 1 when the picture's image lets what lies below it show through (a PNG
// with an alpha channel or a transparent colour); 0 for an opaque image or
// one that cannot be read. Embedded data is read from the stream when
// given, else from the file named.
GXAPI int32_t gxIsPictureTransparent(GXFILE stream, const GXPICSTR* picture);

// The colour (0x00BBGGRR) of the picture's pixel under a point of the
// rectangle the picture is shown in (the part its crops leave, mirrored as
// its display flags say); -1 when the point lies outside, the picture
// cannot be read, or the pixel is clear.
GXAPI int32_t gxGetPictureColor(const GXPICSTR* picture, const RECT* rect, int32_t x, int32_t y);

// Picture previews: a reduced image of a picture's file, made once and
// painted many times while the picture is dragged or shown in a dialog.
// gxPicLoad reads the picture's data (embedded or a file of its own) and
// keeps the part its crops show, with its longest side at most maxPixels
// (never enlarged); null when the data cannot be read or decoded, claims
// more pixels than it can describe, or the record's crops leave nothing.
// gxPicPaint paints the part that the record's crops show, scaled into
// the rectangle (logical units of the context) with the record's mirror
// bits; 0 when the preview does not hold that part (a preview made with
// other crops or mirror bits) or drawing fails; display flag 0x80: a draft.
struct GXPICPREVIEW;
GXAPI GXPICPREVIEW* gxPicLoad(const GXPICSTR* picture, int32_t maxPixels);
GXAPI int32_t gxPicPaint(HDC dc, const GXPICPREVIEW* preview, const GXPICSTR* picture, const RECT* rect);
GXAPI void gxPicFree(GXPICPREVIEW* preview);
// The preview's size in pixels; 0 for null.
GXAPI int32_t gxPicPreviewSize(const GXPICPREVIEW* preview, int32_t* width, int32_t* height);

// Painting a picture: the part its crops show, scaled into the box at
// (x, y) of width x height (logical units of the context), mirrored as its
// display flags say. The other display flags (0x400 a dragged picture,
// 0x800 a screen rather than a printer, 0x2000 fast pictures) leave the
// painting as it is. A program puts its own painter in front with
// gxSetPicturePainter (one that keeps decoded images, or knows the file
// embedded data lives in); without one the record's data is read from the
// file it names and decoded for this paint. 1 painted (a box with no room
// shows nothing and counts as painted), 0 when the picture cannot be read
// or drawn.
GXAPI int32_t gxPaintPicture(HDC dc, const GXPICSTR* picture, int32_t x, int32_t y, int32_t width, int32_t height);
// A painter: paints the record into the rectangle as gxPaintPicture
// describes; 1 painted, 0 not.
typedef int32_t (*GXPICPAINTER)(HDC dc, const GXPICSTR* picture, const RECT* rect);
// Puts a painter in front of gxPaintPicture for the whole process; null
// gives painting back to the library. The painter it replaces.
GXAPI GXPICPAINTER gxSetPicturePainter(GXPICPAINTER painter);
