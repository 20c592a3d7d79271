// Pictures in memory: a kit bitmap with the file it came from and the crop,
// turn and target size it was loaded with; the rectangle arithmetic between
// the original picture and the cropped and turned one; picture effects
// applied to it.
#pragma once

#include "bcbcc/effects.h"
#include "bcbcc/ltkit.h"
#include "gxmemman/stream.h"
#include "gxwin/bitmap.h"
#include "gxwin/gdi.h"

// The base of every object the bitmap cache keeps.
class BCAPI bcCacheEntry {
 public:
  enum CACHE_STATUS : int32_t { CACHE_NONE = 0, CACHE_LOADING = 1, CACHE_LOADED = 2 };
  void SetID(uint32_t id) { id_ = id; }
  uint32_t GetID() const { return id_; }
  void SetStatus(CACHE_STATUS status) { status_ = status; }
  CACHE_STATUS GetStatus() const { return status_; }
  bool IsLoaded() const { return status_ == CACHE_LOADED; }

  // The cache destroys every kind of entry it holds through the base.
  virtual ~bcCacheEntry() = default;

  // 0 when equal to the other entry.
  virtual int32_t Compare(bcCacheEntry* other) = 0;
  // Non-zero when loaded.
  virtual int32_t Load() = 0;
  // A new unloaded entry of the same identity.
  virtual bcCacheEntry* Copy() = 0;
  // Bytes held.
  virtual uint64_t GetSize() = 0;

 protected:
  bcCacheEntry() = default;

 private:
  uint32_t id_ = 0;
  CACHE_STATUS status_ = CACHE_NONE;
};

// Style bit 0: a picture loaded to a target size is centred on a black
// bitmap of exactly that size.
#define BCBITMAP_STYLE_FIT 0x1u

class BCAPI bcBitmap final : public bcCacheEntry {
 public:
  bcBitmap();
  ~bcBitmap() override;
  bcBitmap(const bcBitmap&) = delete;
  bcBitmap& operator=(const bcBitmap&) = delete;

  void SetPath(GXCSTR path);
  GXCSTR GetPath() const { return path_; }
  void SetCrop(const RECT* crop);
  void GetCrop(RECT* crop) const;
  void SetAngle(uint32_t angle) { angle_ = angle; }
  uint32_t GetAngle() const { return angle_; }
  void SetWidth(uint32_t width) { width_ = width; }
  uint32_t GetWidth() const { return width_; }
  void SetHeight(uint32_t height) { height_ = height; }
  uint32_t GetHeight() const { return height_; }
  void SetStyle(uint32_t style) { style_ = style; }
  uint32_t GetStyle() const { return style_; }
  void SetFileReadCallback(FILEREADCALLBACK callback, void* user);
  void Always24Bit(bool on) { always24_ = on; }
  int32_t GetBitsPerPixel() const { return bitsPerPixel_; }
  int32_t GetOrder() const { return order_; }
  int32_t GetFormat() const;
  pBITMAPHANDLE GetHandle();
  int32_t SetBitmapHandle(pBITMAPHANDLE source);
  const FILEINFO& GetFileInfo() const { return info_; }

  int32_t Compare(bcCacheEntry* other) override;
  int32_t Load() override;
  bcCacheEntry* Copy() override;
  uint64_t GetSize() override;

  int32_t LoadBitmapW(GXCSTR path);
  int32_t Save(GXCSTR path, int32_t quality, int32_t format, int32_t bitsPerPixel);
  int32_t Save(GXCSTR path, int32_t quality, int32_t format);
  int32_t Save(GXCSTR path, int32_t quality);
  static int32_t FileInfo(GXCSTR path, pFILEINFO info);
  static bool IsJPEG(const FILEINFO* info);
  static bool IsJPEG(GXCSTR path);
  static int32_t LoadBitmapW(GXCSTR path, pBITMAPHANDLE handle, int32_t bitsPerPixel, int32_t order,
                             FILEREADCALLBACK callback, void* user, void* loadOptions,
                             pFILEINFO info);
  static int32_t LoadBitmapW(GXCSTR path, pBITMAPHANDLE handle, int32_t bitsPerPixel, int32_t order,
                             void* loadOptions, pFILEINFO info);
  static int32_t LoadBitmapResize(GXCSTR path, pBITMAPHANDLE handle, int32_t width, int32_t height,
                                  int32_t bitsPerPixel, uint32_t flags, int32_t order,
                                  void* loadOptions, pFILEINFO info);

  int32_t Rotate(int32_t angle);
  int32_t RotateLeft() { return Rotate(-9000); }
  int32_t RotateRight() { return Rotate(9000); }
  int32_t FlipHorizontal();
  int32_t FlipVertical();
  int32_t Crop(const RECT* rect);
  int32_t SizeBitmap(int32_t width, int32_t height, uint32_t flags);
  int32_t SizeBitmap(int32_t width, int32_t height, uint32_t flags, int32_t fit);
  bool IsGrayScale();
  int32_t ColorRes24();

  static int32_t Rotate(pBITMAPHANDLE handle, int32_t angle);
  static int32_t FlipHorizontal(pBITMAPHANDLE handle);
  static int32_t FlipVertical(pBITMAPHANDLE handle);
  static int32_t Crop(pBITMAPHANDLE handle, const RECT* rect);
  static int32_t TrimBitmap(pBITMAPHANDLE handle, int32_t left, int32_t top, int32_t width,
                            int32_t height);
  static int32_t SizeBitmap(pBITMAPHANDLE handle, int32_t width, int32_t height, uint32_t flags);
  static bool IsGrayScale(pBITMAPHANDLE handle);
  static int32_t CreateBitmap(pBITMAPHANDLE handle, uint32_t memoryKind, uint32_t width,
                              uint32_t height, int32_t bitsPerPixel, int32_t order, void* palette,
                              int32_t viewPerspective, uint8_t* data, uint32_t dataSize);
  static int32_t CopyBitmap(pBITMAPHANDLE destination, pBITMAPHANDLE source);
  static void FreeBitmap(pBITMAPHANDLE handle);
  static int32_t ResampleBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, int32_t width,
                                int32_t height);

  // Device-dependent bitmaps and thumbnails. ConvertToDDB takes over a
  // packed DIB (malloc'ed; the kit frees it) and answers the bitmap for the
  // context, or null. GetThumbnailDDB: a picture file's thumbnail as a
  // device-dependent bitmap for the window's context, or null.
  // SaveThumbnail writes the thumbnail as a BMP file: only as a regular
  // file of its own (never through a link, over a read-only file or over
  // the picture it is made from), replaced whole; false, saying why on
  // standard error, otherwise.
  static HBITMAP ConvertToDDB(HDC dc, void* dib);
  static HBITMAP GetThumbnailDDB(HWND window, GXCSTR path);
  static bool SaveThumbnail(GXCSTR path, GXCSTR destination);

  static void NormalizeRect(RECT* rect);
  static bool IsNonZeroRect(const RECT* rect);
  static uint32_t DoubleMulDiv(uint32_t a, uint32_t b, uint32_t c);
  static void RotateRect(RECT* rect, int32_t width, int32_t height, int32_t angle);
  static void GetTransformRect(const RECT* rect, const RECT* crop, RECT* result, int32_t angle);
  static void GetLoadRect(uint32_t fileWidth, uint32_t fileHeight, uint32_t targetWidth,
                          uint32_t targetHeight, const RECT* crop, RECT* result, int32_t angle);
  static void ToWorkingRect(RECT* rect, const RECT* crop, int32_t angle, int32_t width,
                            int32_t height);
  static void ToOriginalRect(RECT* rect, const RECT* crop, int32_t angle, int32_t width,
                             int32_t height);

  // Effects; each answers the kit's success 1 or the first failure.
  int32_t ApplyEffect(const GXEXPOSURE* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXSHARPNESS* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXCOLORBALANCE* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXREDEYE* r, const GXPICINFO* info) { return ApplyEffect(GetHandle(), r, info); }
  int32_t ApplyEffect(const GXTINTEFFECT* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXEMBOSS* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXMOSAIC* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXSOLARIZE* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXPOSTERIZE* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXOILIFY* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXBRIGHTNESS* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXCONTRAST* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(const GXBRIGHTNESSCONTRAST* r) { return ApplyEffect(GetHandle(), r); }
  int32_t ApplyEffect(bcBitmapEffect* effect, const GXPICINFO* info);
  int32_t ApplyEffects(bcLinkedList* list, int32_t start, int32_t end, const GXPICINFO* info);
  int32_t ApplyEffects(bcLinkedList* list, int32_t count, const GXPICINFO* info);
  int32_t ApplyEffects(bcLinkedList* list, const GXPICINFO* info);
  int32_t ApplyEffects(int32_t count, const GXPICEFFECT* effects, const GXPICINFO* info);

  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXEXPOSURE* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXSHARPNESS* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXCOLORBALANCE* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXREDEYE* r, const GXPICINFO* info);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXTINTEFFECT* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXEMBOSS* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXMOSAIC* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXSOLARIZE* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXPOSTERIZE* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXOILIFY* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXBRIGHTNESS* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXCONTRAST* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, const GXBRIGHTNESSCONTRAST* r);
  static int32_t ApplyEffect(pBITMAPHANDLE handle, bcBitmapEffect* effect, const GXPICINFO* info);

 private:
  bool Held() const { return (handle_.Flags & BITMAP_ALLOCATED) != 0; }
  int32_t LoadToTarget(GXCSTR kitPath, pBITMAPHANDLE temporary);

  uint32_t style_ = 0;
  BITMAPHANDLE handle_{};
  GXCHAR path_[GX_MAX_PATH] = {};
  RECT crop_{};
  uint32_t angle_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  FILEINFO info_{};
  bool always24_ = false;
  int32_t bitsPerPixel_ = 0;
  int32_t order_ = 0;
  FILEREADCALLBACK callback_ = nullptr;
  void* callbackUser_ = nullptr;
};

// Fits a picture into an area keeping its proportions; x and y may be null.
BCAPI void bcCalcDisplay(uint32_t areaWidth, uint32_t areaHeight, uint32_t pictureWidth,
                         uint32_t pictureHeight, double* x, double* y, double* width,
                         double* height);

// The picture-file functions the bitmaps load and save through: a path as
// the kit takes it, file information, whole and scaled loads (as stored,
// bitsPerPixel 0, or converted), and saving (JPEG, PNG and BMP files).
BCAPI int32_t gxMapPicFile(GXCSTR path, GXSTR buffer, int32_t size);
BCAPI void gxUnMapPicFile(int32_t mapped);
BCAPI int32_t gxL_FileInfo(GXCSTR path, pFILEINFO info, uint32_t flags, void* options);
BCAPI int32_t gxL_LoadFile(GXCSTR path, pBITMAPHANDLE handle, int32_t bitsPerPixel, int32_t order,
                           uint32_t flags, FILEREADCALLBACK callback, void* user, void* options,
                           pFILEINFO info);
BCAPI int32_t gxL_LoadBitmapResize(GXCSTR path, pBITMAPHANDLE handle, int32_t width, int32_t height,
                                   int32_t bitsPerPixel, uint32_t flags, int32_t order,
                                   void* options, pFILEINFO info);
// The thumbnail of a picture file (fitted into GX_THUMBNAIL_WIDTH x
// GX_THUMBNAIL_HEIGHT, never enlarged): non-zero with *dib a packed 24-bit
// DIB; *second is null (no second picture is made). Both are freed with
// vmFree. 0 with both null when the file is no picture.
enum : int32_t { GX_THUMBNAIL_WIDTH = 160, GX_THUMBNAIL_HEIGHT = 120 };
BCAPI int32_t gxGetThumbnail(GXCSTR path, void** dib, void** second);
// Packed DIBs: the bytes of one (header, colour table and rows; 0 when
// they would not fit in 32 bits), and one written to a stream of the
// utility library as a BMP file (its 14-byte file header, then the DIB as
// it is): 1 on success, 0 when a write fails.
BCAPI uint32_t gxGetDIBSize(const void* dib);
BCAPI int32_t gxSaveDIBtoFP(GXFILE stream, const void* dib);
BCAPI int32_t gxL_SaveBitmap(GXCSTR path, pBITMAPHANDLE handle, int32_t format, int32_t bitsPerPixel,
                             int32_t quality, void* options);
