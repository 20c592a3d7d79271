// Image files and the PDF writer of the window library.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "win32/wintypes.h"

// ---------------------------------------------------------------------------
// Images

// An image in memory: width x height pixels, rows from the top, each pixel
// 0xAARRGGBB with straight (not premultiplied) alpha. mask non-zero: the
// alpha is a transparency mask to keep where the file type can hold it
// (PNG); otherwise the image is taken as opaque.
struct GXIMG {
  int32_t width = 0, height = 0;
  int32_t mask = 0;
  std::vector<uint32_t> pixels;
};

// The image of an image context (a bitmap or PNG-printer context): null for
// other contexts. Free with gxFreeIMG.
GXAPI GXIMG* gxGetIMGFromDC(HDC dc);
GXAPI void gxFreeIMG(GXIMG* image);

// Image file types of gxSaveIMG.
enum : int32_t { GX_IMG_JPEG = 8, GX_IMG_PNG = 15, GX_IMG_BMP = 22 };

// Saves an image as a file of the type with its resolution (dots per inch,
// 1 to 65,535): JPEG with the JFIF density in dots per inch, PNG with its
// pHYs chunk in pixels per metre (dpi x 10000 / 254, rounded) and the
// transparency mask when the image has one, BMP (24-bit, bottom-up rows
// padded to 4 bytes) with its pixels per metre (dpi x 10000 / 254). The
// file is written beside the target and moved into place when complete,
// so a failure leaves nothing under the name. 0 for another type, an empty
// image or one above 32,767 pixels a side, or when the file cannot be
// written.
GXAPI BOOL gxSaveIMG(const GXIMG* image, int32_t type, const char16_t* path, int32_t dpi);

// A transparency mask given row by row: fills alpha[0 .. width) for row y
// (0 at the top) with 0 (transparent) to 255 (opaque); the row comes in
// as all 255.
typedef void (*GXROWALPHAPROC)(void* data, int32_t y, int32_t width, uint8_t* alpha);
// Saves the pixels of a bitmap context (gxGetDIBDC) as gxSaveIMG saves
// the image gxGetIMGFromDC makes of it, with the mask of alpha (null: none)
// as the image's transparency mask, reading the pixels in place instead of
// copying them into an image first. 0 for another context or as gxSaveIMG.
GXAPI BOOL gxSaveDCImage(HDC dc, int32_t type, const char16_t* path, int32_t dpi, GXROWALPHAPROC alpha,
                         void* data);

// ---------------------------------------------------------------------------
// The PDF writer: pages of any size in 1/1200 inch, PNG pictures placed on
// them, lines and a clip that excludes rectangles. The document is written
// to a private temporary file as it grows and lands under its name only in
// SaveToFile; a writer deleted without saving leaves nothing. Each picture
// file is embedded once, however often it is placed. Its decoded pixels
// are kept for later placements only within a fixed memory budget (the
// pictures of earlier pages leave first; one placed again is read again
// from its file, which must then still exist), so the writer's memory does
// not grow with the pages.
struct GXPDFSTATE;
class GXAPI GXPdf {
 public:
  GXPdf();
  ~GXPdf();
  GXPdf(const GXPdf&) = delete;
  GXPdf& operator=(const GXPdf&) = delete;

  // Names the file the document will be saved as, before the first page:
  // the document is then written beside it (".NAME.print-XXXXXX.tmp",
  // locked while the writer lives, as the printers' files are), so that a
  // run killed midway leaves nothing in the temporary folder and the next
  // output to that file removes what it left; SaveToFile to that file moves
  // it into place. Without a target the document grows in the private
  // temporary folder and is copied beside the file it is saved as. 0 once a
  // page was added.
  BOOL SetTarget(const char16_t* path);
  // Starts a page of width x height (1/1200 inch; up to 200 inches). The
  // clip of the page before is dropped. With a target, 0 (the cause for
  // gxPrinterLastError) when the target may not be written.
  BOOL AddPage(double width, double height);
  // Places a PNG file over the rectangle (1/1200 inch). 0 without a page or
  // when the file is no PNG.
  BOOL DrawPng(const char16_t* file, double left, double top, double width, double height);
  // Places the pixels of a bitmap context (gxGetDIBDC) over the rectangle,
  // the image a PNG file of it (gxGetIMGFromDC, gxSaveIMG) placed with
  // DrawPng gives, without the file. The pixels are copied: the context may
  // change or go at once. 0 without a page or for another context.
  BOOL DrawBitmap(HDC bitmap, double left, double top, double width, double height);
  // A path of lines stroked black (half a point wide) by Stroke.
  BOOL MoveTo(double x, double y);
  BOOL LineTo(double x, double y);
  BOOL Stroke();
  // Keeps later drawing of the page out of the rectangle.
  BOOL ExcludeClipRect(double left, double top, double right, double bottom);
  // Writes the document (at least one page) to the file. 0 on failure; the
  // writer is finished either way.
  BOOL SaveToFile(const char16_t* path);
  // Pages added so far.
  int32_t PageCount() const;
  // Bytes of decoded pictures the writer holds for later placements.
  size_t PictureBytes() const;

 private:
  GXPDFSTATE* state_;
};
