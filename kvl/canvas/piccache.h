// Decoded pictures kept for painting. Painting a picture object decodes its
// image; a page is painted in bands and repainted often, so the decoded
// image is kept, keyed by the picture's identity: a document's embedded
// picture by its document and its data (position, length, compression and
// a checksum of its bytes), a picture file of its own by its path,
// modification time and size. The cache holds at most a bounded number of
// bytes (least recently painted pictures go first); a document's pictures
// go when the document is freed (objForgetDocumentPictures).
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "gxwin/gdi.h"
#include "gxwin/picture.h"

// The colour (0x00BBGGRR) painting makes clear in the picture: its second
// colour when transparency is on and that colour is set (bit 31; black is
// 0x80000000), else -1.
int64_t objPictureClearColour(const GXPICSTR* picture);
// Paints the picture's image stretched over the rectangle (mirror bits as
// gxDrawImageFile) without its transparent colour, decoding it only when
// the cache does not hold it. 1 painted, 0 when the image cannot be read or
// decoded.
int32_t objDrawCachedPicture(DOCUMENTSTR* document, const GXPICSTR* picture, HDC dc, const RECT* rect,
                             uint32_t mirror);
// Paints the picture's image (as objDrawCachedPicture) as tiles of
// tileWidth x tileHeight over the area, one tile's top-left corner at the
// origin, the rest next to it without gaps; only the area is painted. 1
// painted, 0 when the image cannot be read or decoded or a tile has no
// size.
int32_t objDrawCachedPictureTiled(DOCUMENTSTR* document, const GXPICSTR* picture, HDC dc, const RECT* area,
                                  int32_t originX, int32_t originY, int32_t tileWidth, int32_t tileHeight,
                                  uint32_t mirror);
// Drops every decoded picture of the document (its embedded pictures).
void objForgetDocumentPictures(const DOCUMENTSTR* document);
// Drops every decoded copy of a picture file of its own (not a document's
// embedded pictures); the window library's gxInvalidatePicture calls it.
void objForgetFilePictures(const char16_t* path);
// Drops every decoded picture.
void objForgetAllPictures();
// The number of pictures decoded for painting so far, and the bytes the
// cache holds now.
uint64_t objPictureDecodeCount();
uint64_t objPictureCacheBytes();
// Sets the most bytes the cache may hold and returns the old limit; pictures
// beyond the new limit are dropped at once.
uint64_t objSetPictureCacheLimit(uint64_t bytes);

// The designer's picture painter behind gxPaintPicture: the shown part of
// the picture (its whole image on the rectangle its crops imply, clipped
// to the shown part) painted through this cache. Embedded pictures are
// read from the stream of the document painted on this thread (the scope
// below); without one, from the file the record names. Put in front of
// the window library's painting by the first scope opened.
int32_t objPaintPictureRecord(HDC dc, const GXPICSTR* picture, const RECT* rect);
// While a scope is open, pictures painted on this thread are the
// document's.
class ObjPicturePaintScope {
 public:
  explicit ObjPicturePaintScope(DOCUMENTSTR* document);
  ~ObjPicturePaintScope();
  ObjPicturePaintScope(const ObjPicturePaintScope&) = delete;
  ObjPicturePaintScope& operator=(const ObjPicturePaintScope&) = delete;

 private:
  DOCUMENTSTR* previous_;
};
