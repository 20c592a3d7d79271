// Pictures in memory: loading with crop, turn and target size, saving, and
// the rectangle arithmetic between the original and the shown picture.
#include "bcbcc/bitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bcbcc/kitbind.h"
#include "gxmemman/fileops.h"
#include "gxmemman/pool.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

// The target must hold GX_MAX_PATH characters. A longer path is cut to fit, and a null source
// gives an empty path.
void CopyPath(GXSTR to, GXCSTR from) {
  int32_t i = 0;
  for (; from && from[i] && i < GX_MAX_PATH - 1; ++i) to[i] = from[i];
  to[i] = 0;
}

// Compares exactly, upper and lower case being different. The loop stops at the first difference
// or at the end of a, and the final test tells the two apart.
bool SamePath(GXCSTR a, GXCSTR b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// The system's rounding multiply-divide (halves away from zero).
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  // Worked in double so that the product cannot overflow 32 bits: 5 * 1 / 2 gives 3, and -5 * 1 /
  // 2 gives -3.
  return int32_t(std::llround(double(a) * double(b) / double(c)));
}

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

bcBitmap::bcBitmap() = default;

bcBitmap::~bcBitmap() {
  if (Held()) bckit::L_FreeBitmap(&handle_);
}

void bcBitmap::SetPath(GXCSTR path) { CopyPath(path_, path); }

// The sides are the amounts cut from each edge in ten-thousandths, not coordinates: left 1000 and
// right 2000 keep the picture from 10% to 80% of its width. Null sets zeros, which means no crop.
void bcBitmap::SetCrop(const RECT* crop) { crop_ = crop ? *crop : RECT{}; }

void bcBitmap::GetCrop(RECT* crop) const {
  if (crop) *crop = crop_;
}

// Both are just stored and handed to gxL_LoadFile by a later load, so set them before loading and
// keep what user points to valid until then.
void bcBitmap::SetFileReadCallback(FILEREADCALLBACK callback, void* user) {
  callback_ = callback;
  callbackUser_ = user;
}

int32_t bcBitmap::GetFormat() const { return Held() ? info_.Format : 0; }

// Null when no picture is held; the instance operations further down pass that null on to their
// static counterparts.
pBITMAPHANDLE bcBitmap::GetHandle() { return Held() ? &handle_ : nullptr; }

int32_t bcBitmap::SetBitmapHandle(pBITMAPHANDLE source) {
  // The old picture is freed before the copy is made, so source must not be this object's own
  // handle. The result is the kit's code, to be compared with SUCCESS.
  FreeBitmap(&handle_);
  return bckit::L_CopyBitmap(&handle_, source, sizeof(BITMAPHANDLE));
}

int32_t bcBitmap::Compare(bcCacheEntry* other) {
  // The cast is unchecked: the other entry must be a bcBitmap. 0 means the same and -1 different;
  // the result gives no order.
  auto* o = static_cast<bcBitmap*>(other);
  if (!o) return -1;
  return SamePath(path_, o->path_) && width_ == o->width_ && height_ == o->height_ && style_ == o->style_ ? 0 : -1;
}

int32_t bcBitmap::Load() { return path_[0] ? LoadBitmapW(path_) : 0; }

// Copies the path and the load settings but not the pixels, so the copy has to be loaded before it
// has a picture. Returns null when memory runs out.
bcCacheEntry* bcBitmap::Copy() {
  auto* copy = new (std::nothrow) bcBitmap;
  if (!copy) return nullptr;
  copy->SetID(GetID());
  CopyPath(copy->path_, path_);
  copy->width_ = width_;
  copy->height_ = height_;
  copy->crop_ = crop_;
  copy->angle_ = angle_;
  copy->style_ = style_;
  return copy;
}

uint64_t bcBitmap::GetSize() { return Held() ? handle_.Size : 0; }

// ---- loading ----

int32_t bcBitmap::LoadBitmapW(GXCSTR path) {
  bitsPerPixel_ = 0;
  if (!path || !gxLock(path)) return 0;
  // The old picture goes before the new one is read, so a failed load does not leave the earlier
  // picture in place.
  FreeBitmap(&handle_);
  GXCHAR kitPath[GX_MAX_PATH];
  const int32_t mapped = gxMapPicFile(path, kitPath, GX_MAX_PATH);
  BITMAPHANDLE temporary{};
  // From here on failure is carried in ok instead of returning early, because the path must be
  // unmapped and unlocked at the end in each case.
  bool ok = false;
  // A zero width or height asks for the original size: load, crop, then turn. Otherwise
  // LoadToTarget does these steps at a reduced size.
  if (width_ == 0 || height_ == 0) {
    std::memset(&info_, 0, sizeof info_);
    info_.uStructSize = sizeof info_;
    ok = gxL_LoadFile(kitPath, &handle_, 0, ORDER_BGR, 3, callback_, callbackUser_, nullptr, &info_) == SUCCESS;
    // Rows stored bottom first are put in top-first order, so that the crop's top really cuts from
    // the upper edge.
    if (ok && handle_.ViewPerspective == BOTTOM_LEFT)
      ok = bckit::L_ChangeBitmapViewPerspective(nullptr, &handle_, sizeof handle_, TOP_LEFT) == SUCCESS;
    // The crop's sides are ten-thousandths of the picture, read from the
    // document: sides outside 0..10000 or that leave nothing are ignored.
    const auto part = [](int32_t v) { return v >= 0 && v <= 10000; };
    // The single sides are tested before the sums, which therefore cannot overflow.
    const bool cropFits = part(crop_.left) && part(crop_.right) && part(crop_.top) && part(crop_.bottom) &&
                          crop_.left + crop_.right < 10000 && crop_.top + crop_.bottom < 10000;
    if (ok && IsNonZeroRect(&crop_) && cropFits) {
      const uint32_t w = uint32_t(handle_.Width), h = uint32_t(handle_.Height);
      // For a width of 2000 with left 1000 and right 2000, the cut starts at column 200 and keeps
      // 7000 * 2000 / 10000 = 1400 columns.
      ok = bckit::L_TrimBitmap(&handle_, int32_t(w * uint32_t(crop_.left) / 10000),
                               int32_t(h * uint32_t(crop_.top) / 10000),
                               (10000 - uint32_t(crop_.left) - uint32_t(crop_.right)) * w / 10000,
                               (10000 - uint32_t(crop_.top) - uint32_t(crop_.bottom)) * h / 10000) == SUCCESS;
    }
    // Angles are in hundredths of a degree. The turn follows the crop because the crop's sides
    // refer to the unturned picture.
    if (ok && angle_ > 0) ok = Rotate(&handle_, int32_t(angle_)) != 0;
  } else {
    ok = LoadToTarget(kitPath, &temporary) == SUCCESS;
  }
  if (ok) {
    // A grey picture is recorded with 0 bits per pixel and ORDER_GRAY, not with the bits of the
    // handle.
    if (IsGrayScale(&handle_)) {
      bitsPerPixel_ = 0;
      order_ = ORDER_GRAY;
    } else {
      bitsPerPixel_ = handle_.BitsPerPixel;
      order_ = handle_.Order;
    }
    // Tests the handle's own depth, so grey pictures are converted too. It has to follow the block
    // above, because ColorRes24 overwrites the depth and order recorded there.
    if (always24_ && handle_.BitsPerPixel <= 8) ok = ColorRes24() != 0;
  }
  // Harmless when LoadToTarget was not used: the handle is still zeroed and has no allocated flag.
  FreeBitmap(&temporary);
  gxUnMapPicFile(mapped);
  gxUnlock(path);
  return ok ? 1 : 0;
}

// Returns the kit's code. The temporary bitmap belongs to LoadBitmapW, which frees it afterwards,
// so the early returns here do not leak it.
int32_t bcBitmap::LoadToTarget(GXCSTR kitPath, pBITMAPHANDLE temporary) {
  int32_t r = gxL_FileInfo(kitPath, &info_, 0, nullptr);
  if (r != SUCCESS) return r;
  RECT load;
  // The size at which the whole picture is loaded so that its cropped and turned part fits the
  // target. left and top are 0, so right and bottom serve as width and height.
  GetLoadRect(uint32_t(info_.Width), uint32_t(info_.Height), width_, height_, &crop_, &load, int32_t(angle_));
  const bool fit = (style_ & BCBITMAP_STYLE_FIT) != 0;
  // With the fit style the picture is prepared in the temporary bitmap and then laid on a canvas
  // of exactly the target size. Without it, handle_ is worked on directly and may end up smaller
  // than the target.
  pBITMAPHANDLE working = fit ? temporary : &handle_;
  if (fit) {
    r = gxL_LoadBitmapResize(kitPath, temporary, load.right, load.bottom, 0, SIZE_BICUBIC, ORDER_BGR, nullptr,
                             nullptr);
    if (r != SUCCESS) return r;
    const bool gray = IsGrayScale(temporary);
    // The canvas is created without a palette, so a palette picture that is not grey is brought to
    // 24 bits first; canvas and picture then share one depth.
    if (!gray && temporary->BitsPerPixel <= 8) {
      r = bckit::L_ColorResBitmap(temporary, temporary, sizeof(BITMAPHANDLE), 24, 4, nullptr, nullptr, 0,
                                  nullptr, nullptr);
      if (r != SUCCESS) return r;
    }
    r = CreateBitmap(&handle_, 1, width_, height_, gray ? 0 : temporary->BitsPerPixel,
                     gray ? ORDER_GRAY : ORDER_BGR, nullptr, 0, nullptr, 0);
    if (r != SUCCESS) return r;
    // The margins around a picture that does not fill the canvas would otherwise be undefined.
    r = bckit::L_FillBitmap(&handle_, 0);
    if (r != SUCCESS) return r;
  } else {
    r = gxL_LoadFile(kitPath, &handle_, 0, ORDER_BGR, 3, callback_, callbackUser_, nullptr, nullptr);
    if (r != SUCCESS) return r;
    // The file is read at full size here, and the resampling is skipped when that is already the
    // size wanted.
    if (handle_.Width != load.right || handle_.Height != load.bottom) {
      r = bckit::L_SizeBitmap(&handle_, load.right, load.bottom, SIZE_RESAMPLE);
      if (r != SUCCESS) return r;
    }
  }
  const RECT whole{0, 0, load.right, load.bottom};
  RECT cropRect;
  // Angle 0 although the picture may be turned, because the trim happens before the turn and needs
  // unturned coordinates.
  GetTransformRect(&whole, &crop_, &cropRect, 0);
  const int32_t cw = cropRect.right - cropRect.left, ch = cropRect.bottom - cropRect.top;
  if (cw <= 0 || ch <= 0) return ERROR_INV_PARAMETER;
  // A half turn keeps width and height, a quarter turn exchanges them. The minimum below keeps a
  // part that rounding made a pixel too large within the target.
  const bool half = angle_ % 18000 == 0;
  const uint32_t finalWidth = half ? std::min<uint32_t>(width_, uint32_t(cw)) : std::min<uint32_t>(width_, uint32_t(ch));
  const uint32_t finalHeight = half ? std::min<uint32_t>(height_, uint32_t(ch)) : std::min<uint32_t>(height_, uint32_t(cw));
  if (IsNonZeroRect(&crop_)) {
    // The final sizes describe the turned picture, so a quarter turn swaps them back for the trim.
    // With angle 9000, a part of 320 x 200 and a target of 200 x 320, the final size is 200 x 320
    // and the trim 320 x 200.
    r = bckit::L_TrimBitmap(working, cropRect.left, cropRect.top, half ? finalWidth : finalHeight,
                            half ? finalHeight : finalWidth);
    if (r != SUCCESS) return r;
  }
  if (angle_ > 0) {
    r = bckit::L_RotateBitmap(working, int32_t(angle_), 1, 0);
    if (r != SUCCESS) return r;
  }
  if (fit) {
    // Centres the picture on the canvas: a target width of 400 and a picture of 320 give a left
    // margin of 40. The final sizes do not exceed the target, so the unsigned differences cannot
    // wrap.
    r = bckit::L_CombineBitmap(&handle_, int32_t((width_ - finalWidth) / 2), int32_t((height_ - finalHeight) / 2),
                               int32_t(finalWidth), int32_t(finalHeight), temporary, 0, 0, CB_OP_COPY, 0);
  }
  return r;
}

int32_t bcBitmap::FileInfo(GXCSTR path, pFILEINFO info) {
  if (!path || !gxLock(path)) return 0;
  GXCHAR kitPath[GX_MAX_PATH];
  const int32_t mapped = gxMapPicFile(path, kitPath, GX_MAX_PATH);
  // Passes on the kit's code, so compare the result with SUCCESS; a path that cannot be locked
  // gives 0.
  const int32_t r = gxL_FileInfo(kitPath, info, 0, nullptr);
  gxUnMapPicFile(mapped);
  gxUnlock(path);
  return r;
}

bool bcBitmap::IsJPEG(const FILEINFO* info) {
  if (!info) return false;
  const int32_t f = info->Format;
  return f == 10 || f == 21 || f == 23 || f == 98 || f == 101;
}

bool bcBitmap::IsJPEG(GXCSTR path) {
  FILEINFO info{};
  info.uStructSize = sizeof info;
  // The path goes to the kit directly, without the gxLock and gxMapPicFile steps that FileInfo
  // takes.
  return gxL_FileInfo(path, &info, 0, nullptr) == SUCCESS && IsJPEG(&info);
}

int32_t bcBitmap::LoadBitmapW(GXCSTR path, pBITMAPHANDLE handle, int32_t bitsPerPixel, int32_t order,
                              FILEREADCALLBACK callback, void* user, void* loadOptions, pFILEINFO info) {
  // The static loaders pass their arguments straight on: they do not lock or map the path, free an
  // earlier picture in the handle, or apply crop and turn. They return the kit's code.
  return gxL_LoadFile(path, handle, bitsPerPixel, order, 3, callback, user, loadOptions, info);
}

int32_t bcBitmap::LoadBitmapW(GXCSTR path, pBITMAPHANDLE handle, int32_t bitsPerPixel, int32_t order,
                              void* loadOptions, pFILEINFO info) {
  return gxL_LoadFile(path, handle, bitsPerPixel, order, 3, nullptr, nullptr, loadOptions, info);
}

int32_t bcBitmap::LoadBitmapResize(GXCSTR path, pBITMAPHANDLE handle, int32_t width, int32_t height,
                                   int32_t bitsPerPixel, uint32_t flags, int32_t order, void* loadOptions,
                                   pFILEINFO info) {
  return gxL_LoadBitmapResize(path, handle, width, height, bitsPerPixel, flags, order, loadOptions, info);
}

// ---- saving ----

int32_t bcBitmap::Save(GXCSTR path, int32_t quality, int32_t format, int32_t bitsPerPixel) {
  _SAVEFILEOPTION options{};
  options.uStructSize = sizeof options;
  options.Flags = 0x2000;
  GXCHAR kitPath[GX_MAX_PATH];
  const int32_t mapped = gxMapPicFile(path, kitPath, GX_MAX_PATH);
  // Saves the picture as it stands in memory, so crops, turns and size changes made since loading
  // are included.
  const int32_t r = gxL_SaveBitmap(kitPath, GetHandle(), format, bitsPerPixel, quality, &options);
  gxUnMapPicFile(mapped);
  return r == SUCCESS ? 1 : 0;
}

int32_t bcBitmap::Save(GXCSTR path, int32_t quality, int32_t format) {
  // Apart from format 2, the depth comes from info_, which ColorRes24 keeps up to date when it
  // converts the picture.
  return Save(path, quality, format, format == 2 ? 8 : info_.BitsPerPixel);
}

int32_t bcBitmap::Save(GXCSTR path, int32_t quality) {
  // The format recorded by the load is used again, so the picture must have been loaded from a
  // file first.
  int32_t format = info_.Format;
  if (format == 87) format = 3;
  if (format == 75) quality = 0;
  return Save(path, quality, format);
}

// ---- operations ----

int32_t bcBitmap::Rotate(int32_t angle) { return Rotate(GetHandle(), angle); }
int32_t bcBitmap::FlipHorizontal() { return FlipHorizontal(GetHandle()); }
int32_t bcBitmap::FlipVertical() { return FlipVertical(GetHandle()); }
int32_t bcBitmap::Crop(const RECT* rect) { return Crop(GetHandle(), rect); }
int32_t bcBitmap::SizeBitmap(int32_t width, int32_t height, uint32_t flags) {
  return SizeBitmap(GetHandle(), width, height, flags);
}

int32_t bcBitmap::SizeBitmap(int32_t width, int32_t height, uint32_t flags, int32_t fit) {
  if (fit && Held()) {
    double w = 0, h = 0;
    // Width and height are taken as a box to fit into, keeping proportions: a picture of 400 x 200
    // in a box of 100 x 100 becomes 100 x 50. Fractions are dropped.
    bcCalcDisplay(uint32_t(width), uint32_t(height), uint32_t(handle_.Width), uint32_t(handle_.Height), nullptr,
                  nullptr, &w, &h);
    width = int32_t(w);
    height = int32_t(h);
  }
  return SizeBitmap(width, height, flags);
}

bool bcBitmap::IsGrayScale() { return IsGrayScale(GetHandle()); }

int32_t bcBitmap::ColorRes24() {
  if (!Held()) return 0;
  // The handle is source and destination at once, so the conversion happens in place.
  if (bckit::L_ColorResBitmap(&handle_, &handle_, sizeof handle_, 24, 4, nullptr, nullptr, 0, nullptr, nullptr) !=
      SUCCESS)
    return 0;
  // The file's record is changed too, because Save takes its depth from there.
  info_.BitsPerPixel = 24;
  bitsPerPixel_ = 24;
  order_ = handle_.Order;
  return 1;
}

int32_t bcBitmap::Rotate(pBITMAPHANDLE handle, int32_t angle) {
  return bckit::L_RotateBitmap(handle, angle, 1, 0) == SUCCESS ? 1 : 0;
}

int32_t bcBitmap::FlipHorizontal(pBITMAPHANDLE handle) { return bckit::L_ReverseBitmap(handle) == SUCCESS ? 1 : 0; }

int32_t bcBitmap::FlipVertical(pBITMAPHANDLE handle) { return bckit::L_FlipBitmap(handle) == SUCCESS ? 1 : 0; }

int32_t bcBitmap::Crop(pBITMAPHANDLE handle, const RECT* rect) {
  if (!rect) return 0;
  // right and bottom lie just outside the part kept: {10, 20, 110, 70} gives 100 x 50. The sides
  // must be in order, which NormalizeRect can ensure.
  return TrimBitmap(handle, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

int32_t bcBitmap::TrimBitmap(pBITMAPHANDLE handle, int32_t left, int32_t top, int32_t width, int32_t height) {
  return bckit::L_TrimBitmap(handle, left, top, uint32_t(width), uint32_t(height)) == SUCCESS ? 1 : 0;
}

int32_t bcBitmap::SizeBitmap(pBITMAPHANDLE handle, int32_t width, int32_t height, uint32_t flags) {
  return bckit::L_SizeBitmap(handle, width, height, flags) == SUCCESS ? 1 : 0;
}

bool bcBitmap::IsGrayScale(pBITMAPHANDLE handle) {
  // Only the low byte of the kit's answer is tested; a null handle counts as not grey.
  return handle && (bckit::L_IsGrayScaleBitmap(handle) & 0xff) != 0;
}

int32_t bcBitmap::CreateBitmap(pBITMAPHANDLE handle, uint32_t memoryKind, uint32_t width, uint32_t height,
                               int32_t bitsPerPixel, int32_t order, void* palette, int32_t viewPerspective,
                               uint8_t* data, uint32_t dataSize) {
  return bckit::L_CreateBitmap(handle, sizeof(BITMAPHANDLE), memoryKind, width, height, bitsPerPixel, order,
                               palette, viewPerspective, data, dataSize);
}

int32_t bcBitmap::CopyBitmap(pBITMAPHANDLE destination, pBITMAPHANDLE source) {
  return bckit::L_CopyBitmap(destination, source, sizeof(BITMAPHANDLE));
}

// Safe to call twice, as clearing the record also clears its allocated flag. For the same reason a
// new handle must be zeroed before its first use, or stray flags would be taken for a picture.
void bcBitmap::FreeBitmap(pBITMAPHANDLE handle) {
  if (!handle) return;
  if (handle->Flags & BITMAP_ALLOCATED) bckit::L_FreeBitmap(handle);
  std::memset(handle, 0, sizeof *handle);
}

int32_t bcBitmap::ResampleBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, int32_t width, int32_t height) {
  // Done before the source is checked, so the destination is emptied even when the source is
  // refused. The two must be different handles.
  FreeBitmap(destination);
  if (!source || !(source->Flags & BITMAP_ALLOCATED)) return ERROR_NO_BITMAP;
  // Made at the new size and filled from the source directly, without a
  // copy of the whole source.
  const int32_t made = CreateBitmap(destination, 1, static_cast<uint32_t>(std::max(width, 0)),
                                    static_cast<uint32_t>(std::max(height, 0)), source->BitsPerPixel, source->Order,
                                    nullptr, TOP_LEFT, nullptr, 0);
  if (made != SUCCESS) return made;
  const int32_t r = bckit::L_ResizeBitmap(source, destination, SIZE_RESAMPLE);
  // A failed resize leaves an empty destination, not a half-filled picture.
  if (r != SUCCESS) FreeBitmap(destination);
  return r;
}

// ---- rectangles ----

void bcBitmap::NormalizeRect(RECT* rect) {
  if (!rect) return;
  // A rectangle dragged leftwards or upwards has its sides reversed; swapping them restores left
  // <= right and top <= bottom.
  if (rect->right < rect->left) std::swap(rect->left, rect->right);
  if (rect->bottom < rect->top) std::swap(rect->top, rect->bottom);
}

// Asks whether some side is set, not whether the rectangle has an area: {5, 5, 5, 5} counts. This
// suits a crop, whose sides are separate amounts.
bool bcBitmap::IsNonZeroRect(const RECT* rect) {
  return rect && (rect->left || rect->top || rect->right || rect->bottom);
}

uint32_t bcBitmap::DoubleMulDiv(uint32_t a, uint32_t b, uint32_t c) {
  if (c == 0) return 0;
  // The double product cannot wrap as a 32-bit one would, and halves round up: 3 * 1 / 2 gives 2.
  const double x = std::floor(double(a) * double(b) / double(c) + 0.5);
  // Held at the largest value, since converting a larger double to uint32_t is undefined.
  return x >= 4294967295.0 ? 0xffffffffu : uint32_t(x);
}

// Turns a rectangle clockwise along with its picture. width and height are those of the picture
// before the turn.
void bcBitmap::RotateRect(RECT* rect, int32_t width, int32_t height, int32_t angle) {
  if (!rect) return;
  // Brings the angle into 0 to 35999, so -9000 becomes 27000 and 36000 becomes 0.
  const int32_t a = int32_t((int64_t(angle) % 36000 + 36000) % 36000);
  const RECT r = *rect;
  // Sides come from documents and mouse positions: the differences are
  // taken wide and held to the 32-bit range rather than wrapping.
  const auto less = [](int32_t x, int32_t y) { return Clamp32(int64_t(x) - int64_t(y)); };
  switch (a) {
    // In a picture of 400 x 300, {10, 20, 110, 70} becomes {230, 10, 280, 110}. The old bottom
    // gives the new left, so the sides stay in order.
    case 9000: *rect = {less(height, r.bottom), r.left, less(height, r.top), r.right}; break;
    case 18000:
      *rect = {less(width, r.right), less(height, r.bottom), less(width, r.left), less(height, r.top)};
      break;
    case 27000: *rect = {r.top, less(width, r.right), r.bottom, less(width, r.left)}; break;
    // Angles other than quarter turns leave the rectangle as it is.
    default: break;
  }
}

void bcBitmap::GetTransformRect(const RECT* rect, const RECT* crop, RECT* result, int32_t angle) {
  if (!rect || !crop || !result) return;
  // Widened before subtracting and multiplying, as both could pass the 32-bit range.
  const int64_t w = int64_t(rect->right) - rect->left, h = int64_t(rect->bottom) - rect->top;
  // Each side moves inwards by its share of the full width or height: {0, 0, 2000, 1000} with left
  // 1000 and right 2000 becomes {200, 0, 1600, 1000}.
  const int32_t l = Clamp32(rect->left + w * crop->left / 10000);
  const int32_t t = Clamp32(rect->top + h * crop->top / 10000);
  const int32_t r = Clamp32(rect->right - w * crop->right / 10000);
  const int32_t b = Clamp32(rect->bottom - h * crop->bottom / 10000);
  // For a quarter turn the axes are exchanged, so the result has the turned picture's width and
  // height. Its position is not turned; RotateRect does that.
  if (angle % 18000 == 0)
    *result = {l, t, r, b};
  else
    *result = {t, l, b, r};
}

void bcBitmap::GetLoadRect(uint32_t fileWidth, uint32_t fileHeight, uint32_t targetWidth, uint32_t targetHeight,
                           const RECT* crop, RECT* result, int32_t angle) {
  if (!result) return;
  const RECT whole{0, 0, int32_t(fileWidth), int32_t(fileHeight)};
  const RECT none{};
  RECT t;
  GetTransformRect(&whole, crop ? crop : &none, &t, angle);
  // The size of the cropped part as it will be shown, after the turn.
  const uint32_t tw = uint32_t(t.right - t.left), th = uint32_t(t.bottom - t.top);
  uint32_t lw = fileWidth, lh = fileHeight;
  // Pictures are only made smaller here: a part that fits the target keeps the file's size. An
  // empty part is left out because it would divide by zero below.
  if ((targetWidth < tw || targetHeight < th) && tw && th) {
    double fw = 0, fh = 0;
    bcCalcDisplay(targetWidth, targetHeight, tw, th, nullptr, nullptr, &fw, &fh);
    // The scale is found for the part but applied to the whole file. For 4000 x 3000 with the left
    // half cropped and a target of 800 x 800, the part of 2000 x 3000 shrinks to 533.3 x 800, so
    // the file is loaded at 1067 x 800.
    lw = uint32_t(std::floor(double(fileWidth) * fw / double(tw) + 0.5));
    lh = uint32_t(std::floor(double(fileHeight) * fh / double(th) + 0.5));
  }
  *result = {0, 0, int32_t(lw), int32_t(lh)};
}

// Takes a rectangle on the original to the cropped and turned picture: first the cropped-off left
// and top are subtracted, then it is turned. width and height are the original's.
void bcBitmap::ToWorkingRect(RECT* rect, const RECT* crop, int32_t angle, int32_t width, int32_t height) {
  if (!rect || !crop) return;
  // The rectangle and the crop come from a document's effect records: the
  // shifts are taken wide and held to the 32-bit range.
  const int64_t dx = int32_t(DoubleMulDiv(uint32_t(crop->left), uint32_t(width), 10000));
  const int64_t dy = int32_t(DoubleMulDiv(uint32_t(crop->top), uint32_t(height), 10000));
  rect->left = Clamp32(rect->left - dx), rect->right = Clamp32(rect->right - dx);
  rect->top = Clamp32(rect->top - dy), rect->bottom = Clamp32(rect->bottom - dy);
  if (angle != 0) {
    // Computed in 64 bits, as crop sides from a document could overflow the subtraction.
    const auto rest = [](int32_t a, int32_t b) { return uint32_t(int64_t(10000) - a - b); };
    // The turn is measured from the edges of the cropped picture, so its size is used and not the
    // original's.
    const int32_t cw = int32_t(DoubleMulDiv(rest(crop->right, crop->left), uint32_t(width), 10000));
    const int32_t ch = int32_t(DoubleMulDiv(rest(crop->bottom, crop->top), uint32_t(height), 10000));
    RotateRect(rect, cw, ch, angle);
  }
}

// The way back from ToWorkingRect, with the steps reversed: the crop offset is added while still
// in turned coordinates, then the turn is undone.
void bcBitmap::ToOriginalRect(RECT* rect, const RECT* crop, int32_t angle, int32_t width, int32_t height) {
  if (!rect || !crop) return;
  int32_t mx = 0, my = 0;
  uint32_t sx = 0, sy = 0;
  bool offset = true;
  // Picks the crop sides that lie left and top after the turn. After 9000 the original's bottom
  // edge is on the left, so crop->bottom, measured against the height, gives the horizontal shift.
  switch (angle) {
    case 0: mx = crop->left, sx = uint32_t(width), my = crop->top, sy = uint32_t(height); break;
    case 9000: mx = crop->bottom, sx = uint32_t(height), my = crop->left, sy = uint32_t(width); break;
    case 18000: mx = crop->right, sx = uint32_t(width), my = crop->bottom, sy = uint32_t(height); break;
    case 27000: mx = crop->top, sx = uint32_t(height), my = crop->right, sy = uint32_t(width); break;
    default: offset = false; break;
  }
  if (offset && (mx || my)) {
    const int64_t dx = int32_t(DoubleMulDiv(uint32_t(mx), sx, 10000));
    const int64_t dy = int32_t(DoubleMulDiv(uint32_t(my), sy, 10000));
    rect->left = Clamp32(rect->left + dx), rect->right = Clamp32(rect->right + dx);
    rect->top = Clamp32(rect->top + dy), rect->bottom = Clamp32(rect->bottom + dy);
  }
  if (angle > 0) {
    // A quarter-turned picture is as wide as the original is high, so the sizes are swapped. With
    // 9000 and an original of 400 x 300, {230, 10, 280, 110} is turned by 27000 in 300 x 400 and
    // gives {10, 20, 110, 70}.
    if (angle % 18000 == 0)
      RotateRect(rect, width, height, 36000 - angle);
    else
      RotateRect(rect, height, width, 36000 - angle);
  }
}

// Fits a picture into an area with its proportions kept, centred. The results are unrounded, and
// the pointers for them may be null. A picture without width or height gives zeros.
void bcCalcDisplay(uint32_t areaWidth, uint32_t areaHeight, uint32_t pictureWidth, uint32_t pictureHeight,
                   double* x, double* y, double* width, double* height) {
  double w = 0, h = 0, px = 0, py = 0;
  if (pictureWidth && pictureHeight) {
    // The height the picture would have at the full width of the area. If that is less than the
    // area's height, the width is the limit and the margins lie above and below; otherwise the
    // height is.
    const uint32_t m = uint32_t(MulDiv(int32_t(areaWidth), int32_t(pictureHeight), int32_t(pictureWidth)));
    if (m < areaHeight) {
      w = areaWidth;
      h = double(pictureHeight) * double(areaWidth) / double(pictureWidth);
      // For an area of 800 x 800 and a picture of 4000 x 3000, m is 600, the height is 600 and the
      // top margin 100.
      py = (double(areaHeight) - h) / 2;
    } else {
      h = areaHeight;
      w = double(pictureWidth) * double(areaHeight) / double(pictureHeight);
      px = (double(areaWidth) - w) / 2;
    }
  }
  if (x) *x = px;
  if (y) *y = py;
  if (width) *width = w;
  if (height) *height = h;
}

// ---------------------------------------------------------------------------
// Device-dependent bitmaps and thumbnails

HBITMAP bcBitmap::ConvertToDDB(HDC dc, void* dib) {
  if (!dib) return nullptr;
  BITMAPHANDLE handle{};
  // The kit owns the DIB from here on, whatever it answers.
  if (bckit::L_ChangeFromDIB(&handle, sizeof handle, dib) != SUCCESS) return nullptr;
  HBITMAP ddb = bckit::L_ChangeToDDB(dc, &handle);
  // Freed here only when the conversion fails and the handle still has its bitmap.
  if (!ddb) bckit::L_FreeBitmap(&handle);
  return ddb;
}

HBITMAP bcBitmap::GetThumbnailDDB(HWND window, GXCSTR path) {
  void* dib = nullptr;
  void* second = nullptr;
  if (!gxGetThumbnail(path, &dib, &second) || !dib) {
    // A failed call may still have set one of the two blocks, so both are released on this path as
    // well.
    vmFree(dib);
    vmFree(second);
    return nullptr;
  }
  HBITMAP ddb = nullptr;
  const uint32_t bytes = gxGetDIBSize(dib);
  // ConvertToDDB hands its block over to the kit, whereas the thumbnail's own block is released
  // with vmFree below; hence the separate copy.
  if (void* copy = bytes ? std::calloc(1, bytes) : nullptr) {
    std::memcpy(copy, dib, bytes);
    HDC dc = gxGetDC(window);
    if (dc) {
      ddb = ConvertToDDB(dc, copy);
      gxReleaseDC(window, dc);
    } else {
      // Without a device context ConvertToDDB was not called, so the copy still belongs to this
      // method.
      std::free(copy);
    }
  }
  vmFree(dib);
  vmFree(second);
  return ddb;
}

bool bcBitmap::SaveThumbnail(GXCSTR path, GXCSTR destination) {
  const std::string from = kvos::ToUtf8(path ? path : u""), to = kvos::ToUtf8(destination ? destination : u"");
  // Prints the reason and returns false, so that a refusal is a single return statement.
  auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "thumbnail of %s not written to %s: %s\n", from.c_str(), to.c_str(), why.c_str());
    return false;
  };
  if (from.empty() || to.empty()) return refuse("no picture or no destination named");
  struct stat out {};
  // lstat looks at the entry itself, so a link is seen as a link. A destination that does not
  // exist yet passes, and these checks come before the work of making the thumbnail.
  if (::lstat(to.c_str(), &out) == 0) {
    if (S_ISLNK(out.st_mode)) return refuse("the destination is a link");
    if (!S_ISREG(out.st_mode)) return refuse("the destination is not a regular file");
    // Read-only for everyone, or for this process's effective user and
    // groups (whom the bits name; an administrator passes that test, so the
    // bits alone count too).
    if ((out.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, to.c_str(), W_OK, AT_EACCESS) != 0)
      return refuse("the destination is read-only");
    struct stat in {};
    // Device and inode together identify a file, so this also catches the picture under a second
    // name, such as a hard link.
    if (::stat(from.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      return refuse("the destination is the picture itself");
  }
  void* dib = nullptr;
  void* second = nullptr;
  if (!gxGetThumbnail(path, &dib, &second) || !dib) {
    vmFree(dib);
    vmFree(second);
    return refuse("it is no picture that can be read");
  }
  // A BMP file: its 14-byte header, then the packed DIB, made in memory and
  // put in place whole.
  std::string file;
  if (GXFILE stream = gxOpen(u"", "wm")) {
    const bool saved = gxSaveDIBtoFP(stream, dib) == 1;
    // The length must be read while the stream is open; closing it yields the bytes but not their
    // count.
    const int64_t length = gxTell64(stream);
    void* bytes = gxCloseMem(stream);
    // The string takes its own copy, so the stream's block can be released straight after.
    if (saved && bytes && length > 0) file.assign(static_cast<const char*>(bytes), size_t(length));
    vmFree(bytes);
  }
  vmFree(dib);
  vmFree(second);
  if (file.empty()) return refuse("the thumbnail could not be made into a file");
  // A thumbnail is made again when lost: replaced whole, without waiting
  // for the disk.
  errno = 0;
  // errno was cleared just before, so a failure that sets none is reported as EIO and not with the
  // text of some earlier error.
  if (!kvos::ReplaceFile(to, file, kvos::ReplaceMode::KeepOld, kvos::ReplaceSync::Regenerable))
    return refuse(std::string("it cannot be written: ") + std::strerror(errno ? errno : EIO));
  return true;
}
