// Thumbnails and previews of label documents for the desktop: the small
// picture the designer stores in every saved document, read with every
// count and size checked, turned into pixels, scaled and written as PNG by
// the thumbnailer program (kvthumbnail), which file managers run through
// the freedesktop thumbnailer convention (korvaline.thumbnailer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxmemman/stream.h"

#define SHXAPI __attribute__((visibility("default")))

// ---- Packed device-independent bitmaps ----
// A DIB is one malloc block: a BITMAPINFOHEADER (or a larger header whose
// first field gives its size), the colour table, then the pixel rows
// bottom-up, each padded to four bytes.
extern "C" {
SHXAPI uint32_t gxGetDIBHeaderSize(const void* dib);
SHXAPI uint8_t* gxGetDIBBits(void* dib);
SHXAPI uint32_t gxGetDIBSize(const void* dib);
// Pairs a bitmap that owns the DIB's memory with it: freeing the DIB then
// deletes the bitmap.
SHXAPI void gxSetDIBHandleMap(void* bitmap, void* dib);
SHXAPI void gxFreeDIB(void* dib);
SHXAPI int32_t gxSaveDIBtoFP(GXFILE stream, const void* dib);
}

// A bitmap made from a DIB (the DIB section of the thumbnail): header and
// pixels owned.
struct SHXBITMAP {
  std::vector<uint8_t> dib;
};
SHXAPI void shxDeleteBitmap(SHXBITMAP* bitmap);

// ---- Thumbnails ----
enum { SHX_KIND_NONE = 0, SHX_KIND_PLAIN = 1, SHX_KIND_ALPHA = 2 };

// Limits on what a document may make the reader take in.
constexpr uint32_t kShxMaxDibBytes = 64u << 20;
constexpr int32_t kShxMaxSide = 8192;

// Why a thumbnail could not be read, for the message the program gives.
struct ShxError {
  std::string why;
};

// The document's thumbnail DIB (a malloc block the caller frees with
// gxFreeDIB) and its kind, read from the file at `path` or from the bytes
// of a document in memory (`data`, `size`). Null with the reason when the
// document has none or is damaged: wrong magic, kind or version, a
// directory past the end, entry sizes past the file or the limits, a DIB
// whose header, colour table or rows do not fit its bytes.
SHXAPI void* shxReadThumbnail(const std::string& path, int32_t* kind, ShxError* error);
SHXAPI void* shxReadThumbnailMem(const void* data, size_t size, int32_t* kind, ShxError* error);

// Checks a DIB's header against its bytes: a supported bit count (1, 4, 8,
// 24, 32), no compression, positive sides up to kShxMaxSide, a colour table
// and rows inside `size`.
SHXAPI bool shxCheckDib(const void* dib, size_t size, std::string* why);

// The DIB's pixels as RGBA rows top-down (straight alpha; opaque unless
// the kind carries alpha). False for a DIB shxCheckDib refuses.
SHXAPI bool shxDibToRgba(const void* dib, size_t size, int32_t kind, int32_t* width, int32_t* height,
                         std::vector<uint8_t>* rgba);

// Scales RGBA pixels to fit within `box` x `box` with their proportions
// kept (each output pixel the area average of what it covers; never
// larger than the source).
SHXAPI void shxScaleToFit(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t box,
                          std::vector<uint8_t>* out, int32_t* outWidth, int32_t* outHeight);
// The same pixels shxScaleToFit makes of shxDibToRgba's, taken from the DIB
// a row at a time without its whole RGBA copy. False for a DIB shxCheckDib
// refuses.
SHXAPI bool shxDibScaleToFit(const void* dib, size_t size, int32_t kind, int32_t box, std::vector<uint8_t>* out,
                             int32_t* outWidth, int32_t* outHeight);

// Where a preview of bw x bh lands in a pane of w x h: as wide as the pane,
// or as high when that is too tall, centred.
struct ShxRect {
  int32_t left, top, right, bottom;
};
SHXAPI ShxRect shxPreviewRect(int32_t bw, int32_t bh, const ShxRect& pane);

// The preview pane: the picture fitted into a pane of the given size, on
// the window colour (white), the margins filled.
SHXAPI void shxPaintPreview(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t kind,
                            int32_t paneWidth, int32_t paneHeight, std::vector<uint8_t>* out);

// Writes RGBA rows as a PNG file at `path`: an existing file is replaced
// only when it is a regular file reached without a link and not `keep`
// (the document read). False with the reason.
SHXAPI bool shxWritePng(const std::string& path, const std::vector<uint8_t>& rgba, int32_t width, int32_t height,
                        const std::string& keep, std::string* why);

// The handler of one document as the desktop asks for it: initialised with
// a path or with the document's bytes, it reads the thumbnail once and
// keeps it until it is initialised again.
class SHXAPI CHandler {
 public:
  CHandler() = default;
  ~CHandler();
  CHandler(const CHandler&) = delete;
  CHandler& operator=(const CHandler&) = delete;
  void InitializeWithFile(const std::string& path);
  void InitializeWithStream(std::vector<uint8_t> bytes);
  // The thumbnail's pixels and kind; false (and E_OUTOFMEMORY's meaning:
  // none) when the document has no readable thumbnail.
  bool GetThumbnail(std::vector<uint8_t>* rgba, int32_t* width, int32_t* height, int32_t* kind, ShxError* error);
  // The thumbnail fitted into box x box (as shxScaleToFit does), straight
  // from the stored picture.
  bool GetThumbnailFitted(int32_t box, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height, int32_t* kind,
                          ShxError* error);
  const std::string& Path() const { return path_; }

 private:
  void Drop();
  std::string path_;
  std::vector<uint8_t> stream_;
  bool hasStream_ = false;
  void* thumbnail_ = nullptr;
  int32_t kind_ = SHX_KIND_NONE;
};
