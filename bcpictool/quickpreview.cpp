// The quick preview: while a picture loads on the loader thread, the
// picture area shows the file read at a reduced size by the window
// library, where the loaded picture will stand.
#include <algorithm>
#include <tuple>

#include "bcbcc/kitbind.h"
#include "gxmemman/path.h"
#include "editor.h"
#include "gxwin/picturebm.h"

namespace pictool {

int32_t bcPictureEditor::QuickPreviewReady(int32_t code, const GXPICSTR* picture, void* user) {
  auto* e = static_cast<bcPictureEditor*>(user);
  if (!e || code != 0 || !picture) return 0;
  if (gxComparePaths(picture->fileName, e->previewPath_)) {
    e->quickFor_[0] = 0;
    e->DrawQuickPreview(e->previewPath_);
    e->InvalidatePicture();
  }
  return 0;
}

RECT bcPictureEditor::FittedPlace(int32_t w, int32_t h) {
  // The view fitted to a picture of this size, worked out on the editor's
  // own geometry and put back.
  const auto kept = std::make_tuple(width_, height_, pan_, scale_, fitScale_, multiplier_, source_, destination_);
  width_ = w;
  height_ = h;
  FitView();
  const RECT place = destination_;
  std::tie(width_, height_, pan_, scale_, fitScale_, multiplier_, source_, destination_) = kept;
  return place;
}

int32_t bcPictureEditor::DrawQuickPreview(GXCSTR path) {
  if (!path || !path[0] || !quickAllowed_) return 0;
  const bool same = quickFor_[0] && gxComparePaths(quickFor_, path) && (display_.Flags & BITMAP_ALLOCATED);
  GXPICSTR record{};
  if (!same) {
    gxSetPictureName(&record, path, 0, 0, 0);
    record.flags |= 0x0001 | 0x0004;
    if (gxLoadPicture(nullptr, &record) != 0 || record.naturalWidth == 0 || record.naturalHeight == 0) return 0;
    quickSize_ = SIZE{record.naturalWidth, record.naturalHeight};
  }
  // Placed on the view as it is now: the window may have changed its size
  // since the copy was made, and then a copy of the new size is made.
  const RECT place = FittedPlace(quickSize_.cx, quickSize_.cy);
  const int32_t dw = place.right - place.left, dh = place.bottom - place.top;
  if (dw <= 0 || dh <= 0) return 0;
  if (same && display_.Width == dw && display_.Height == dh) {
    quickPlace_ = place;
    return 1;
  }
  if (same) {
    gxSetPictureName(&record, path, 0, 0, 0);
    record.flags |= 0x0001 | 0x0004;
    if (gxLoadPicture(nullptr, &record) != 0) return 0;
  }
  void* dib = nullptr;
  HDC dc = IsWindow(window_) ? gxGetDC(window_) : HDC();
  const int32_t ready = gxGetPictureBM(dc, &record, dw, dh, &dib, nullptr, QuickPreviewReady, this);
  if (dc) gxReleaseDC(window_, dc);
  if (ready != 1 || !dib) return 0;
  BITMAPHANDLE made{};
  if (bckit::L_ChangeFromDIB(&made, sizeof made, dib) != SUCCESS) return 0;  // the block is freed either way
  if (display_.Flags & BITMAP_ALLOCATED) bcBitmap::FreeBitmap(&display_);
  display_ = made;
  quickPlace_ = place;
  gxCopyString(quickFor_, path, GX_MAX_PATH);
  return 1;
}

}  // namespace pictool
