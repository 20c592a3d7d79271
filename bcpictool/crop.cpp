// The crop tool: hit tests, the drawn rectangle under its constraint, the
// margins a commit stores, clearing and orientation; and the mouse of the
// editor (panning, red eye, the variant grid, the crop).
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bcbcc/kitbind.h"
#include "editor.h"

namespace pictool {

namespace {

// A rectangle whose sides are crossed counts as empty, just like one of zero width or height.
bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// The Ctrl key's bit in a mouse message's wParam.
constexpr WPARAM kControlHeld = 0x0008;

}  // namespace

// Gives the code the drag and ConstrainCrop work by: 1 ignores the press, 2 draws a new rectangle,
// 3 moves the current one, 4 to 7 drag the top, left, bottom and right edge, 8 to 11 the corners
// top-left, top-right, bottom-left and bottom-right.
int32_t bcPictureEditor::CropHitTest(int32_t x, int32_t y) const {
  RECT client{};
  if (IsWindow(window_)) GetClientRect(window_, &client);
  // cropScreen_ is relative to pictureArea_, while the mouse position is relative to the window,
  // so the area's corner is added first.
  const RECT c{cropScreen_.left + pictureArea_.left, cropScreen_.top + pictureArea_.top,
               cropScreen_.right + pictureArea_.left, cropScreen_.bottom + pictureArea_.top};
  // An edge can be caught up to 8 pixels to either side: with the left edge at 100, x from 92 to
  // 107 takes the edge and 108 is already inside.
  const RECT outer{c.left - 8, c.top - 8, c.right + 8, c.bottom + 8};
  const RECT inner{c.left + 8, c.top + 8, c.right - 8, c.bottom - 8};
  const bool panelHidden = compactCrop_ != 0;
  // Away from the rectangle a press starts a new one, except in the strip 211 pixels wide at the
  // right and 40 high at the bottom when compactCrop_ is 0. The strip is tested after the outer
  // band, so an edge lying over it can still be caught.
  if (x < outer.left || x > outer.right || y < outer.top || y > outer.bottom)
    return panelHidden || (x < client.right - 211 && y < client.bottom - 40) ? 2 : 1;
  // A rectangle covering the whole picture has no room to move, so a press inside it draws a new
  // one instead.
  if (x >= inner.left && x <= inner.right && y >= inner.top && y <= inner.bottom) return FullCrop() ? 2 : 3;
  // The left side is tested first, which settles rectangles under 16 pixels wide, where the inner
  // bounds cross: for edges 100 and 110, x up to 107 is left and from 108 on is right.
  if (x < inner.left) return y < inner.top ? 8 : y > inner.bottom ? 10 : 5;
  if (x > inner.right) return y < inner.top ? 9 : y > inner.bottom ? 11 : 7;
  return y < inner.top ? 4 : 6;
}

// Turns a candidate in cropScreen_ coordinates into picture pixels, clamps it and fits it to the
// aspect, then stores it in cropPixels_. It decides which side stays put from mouse_, mouseDown_
// and savedCropPixels_, so the press and the current mouse position must be recorded before the
// call.
RECT bcPictureEditor::ConstrainCrop(int32_t code, const RECT& candidate) {
  const int32_t A = aspectWidth_ > 0 ? aspectWidth_ : 1, B = aspectHeight_ > 0 ? aspectHeight_ : 1;
  // Constraint 1 leaves the shape free, and a move (3) keeps the size it has.
  const bool constrained = code != 3 && constraint_ != 1;
  RECT r = ScreenToPictureRect(candidate);
  // Taken before the clamping, so that a move pushed against a border can get its full size back
  // at the end.
  const int32_t w0 = r.right - r.left, h0 = r.bottom - r.top;
  if (constrained) {
    // Dragging one edge sets the other side from it, so the rectangle can grow as well as shrink:
    // at 3 to 2, a height of 200 gives a width of 300. The product is taken in 64 bits so it can't
    // overflow.
    if (code == 4 || code == 6) r.right = r.left + static_cast<int32_t>(int64_t(r.bottom - r.top) * A / B);
    if (code == 5 || code == 7) r.bottom = r.top + static_cast<int32_t>(int64_t(r.right - r.left) * B / A);
  }
  r.left = std::clamp<int32_t>(r.left, 0, width_);
  r.right = std::clamp<int32_t>(r.right, 0, width_);
  r.top = std::clamp<int32_t>(r.top, 0, height_);
  r.bottom = std::clamp<int32_t>(r.bottom, 0, height_);
  if (constrained) {
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    double fw = 0, fh = 0;
    // The clamp may have cut one side and spoiled the shape, so the aspect is fitted again into
    // what is left. The max keeps a negative side from turning into a huge unsigned one.
    bcCalcDisplay(static_cast<uint32_t>(std::max(w, 0)), static_cast<uint32_t>(std::max(h, 0)), static_cast<uint32_t>(A),
                  static_cast<uint32_t>(B), nullptr, nullptr, &fw, &fh);
    // A sliver a pixel wide fitted to the shape would round to nothing: a
    // rectangle with both sides keeps at least a pixel each way.
    const bool sided = w > 0 && h > 0;
    const int32_t nw = sided ? std::max(1, static_cast<int32_t>(fw)) : static_cast<int32_t>(fw);
    const int32_t nh = sided ? std::max(1, static_cast<int32_t>(fh)) : static_cast<int32_t>(fh);
    const RECT& at = savedCropPixels_;
    switch (code) {
      case 2:
        // For a new rectangle the corner at the press stays fixed and the one under the mouse
        // gives way.
        if (mouseDown_.x < mouse_.x) r.right = r.left + nw;
        else r.left = r.right - nw;
        if (mouseDown_.y < mouse_.y) r.bottom = r.top + nh;
        else r.top = r.bottom - nh;
        break;
      case 5:
      // Dragging a side edge fits the height from the top down; the next case fits the width from
      // the left edge.
      case 7: r.bottom = r.top + nh; break;
      case 4:
      case 6: r.right = r.left + nw; break;
      default: break;
    }
    // Dragging the left edge holds the right one, unless the mouse has crossed it. With a saved
    // rectangle from 100 to 200 and the left edge pulled to 250, the candidate arrives as 200 to
    // 250, so 200 is the side to hold and the right edge is recomputed. The three blocks after
    // this do the same for the other edges; a corner passes through two of them.
    if (code == 5 || code == 8 || code == 10) {
      if (r.left < at.right) r.left = r.right - nw;
      else r.right = r.left + nw;
    }
    if (code == 7 || code == 9 || code == 11) {
      if (at.left < r.right) r.right = r.left + nw;
      else r.left = r.right - nw;
    }
    if (code == 4 || code == 8 || code == 9) {
      if (r.top < at.bottom) r.top = r.bottom - nh;
      else r.bottom = r.top + nh;
    }
    if (code == 6 || code == 10 || code == 11) {
      if (at.top < r.bottom) r.bottom = r.top + nh;
      else r.top = r.bottom - nh;
    }
  }
  if (code == 3) {
    // A move past a border stops there at full size: 300 wide, moved to -50, is clamped to 0 to
    // 250 and widened back to 0 to 300.
    if (r.left == 0) r.right = w0;
    if (r.right == width_) r.left = width_ - w0;
    if (r.top == 0) r.bottom = h0;
    if (r.bottom == height_) r.top = height_ - h0;
  }
  cropPixels_ = r;
  return r;
}

// Mirrors the rectangle by the flips among the effects in force, those below the effect index. Two
// flips of the same kind cancel out, so it's enough to know whether their number is odd.
RECT bcPictureEditor::UnflippedRect(const RECT& shown) const {
  RECT r = shown;
  bcLinkedList* list = picture_ ? picture_->GetEffects() : nullptr;
  if (!list) return r;
  bool across = false, down = false;
  const int32_t end = std::min(picture_->GetEffectIndex(), list->GetSize());
  for (int32_t i = 0; i < end; ++i) {
    const auto* e = static_cast<const bcBitmapEffect*>(list->Get(i));
    if (e && e->GetType() == GX_EFFECT_MIRROR_H) across = !across;
    if (e && e->GetType() == GX_EFFECT_MIRROR_V) down = !down;
  }
  // The two sides trade places so that left stays below right: in a width of 1000, 100 to 400
  // becomes 600 to 900.
  if (across) r = RECT{width_ - shown.right, r.top, width_ - shown.left, r.bottom};
  if (down) r = RECT{r.left, height_ - shown.bottom, r.right, height_ - shown.top};
  return r;
}

// Margins are ten-thousandths of a side, in the picture's unturned position. With whole set, the
// bitmap is taken as the entire picture and the result replaces the stored margins; otherwise the
// new cut is added to them. width_ and height_ must still be those of the bitmap cropPixels_ was
// drawn on.
RECT bcPictureEditor::CropMargins(bool whole) const {
  if (!picture_ || width_ <= 0 || height_ <= 0) return RECT{};
  // The crop is stored before the flips: drawn on a flipped picture, it
  // keeps the side the user sees.
  const RECT R = UnflippedRect(cropPixels_);
  const uint32_t angle = picture_->GetAngle();
  if (whole) {
    const uint32_t W = static_cast<uint32_t>(width_), H = static_cast<uint32_t>(height_);
    // 250 pixels of 1000 give 2500, rounded down. The 32-bit product holds for up to 429496
    // pixels.
    const int32_t l = static_cast<int32_t>(uint32_t(R.left) * 10000u / W);
    const int32_t t = static_cast<int32_t>(uint32_t(R.top) * 10000u / H);
    const int32_t r = static_cast<int32_t>(uint32_t(width_ - R.right) * 10000u / W);
    const int32_t b = static_cast<int32_t>(uint32_t(height_ - R.bottom) * 10000u / H);
    // The angle is in hundredths of a degree. After a quarter turn (9000) the unturned left side
    // is shown at the top and the top at the right, hence the order t, r, b, l.
    switch (angle) {
      case 9000: return RECT{t, r, b, l};
      case 18000: return RECT{r, b, l, t};
      case 27000: return RECT{b, l, t, r};
      default: return RECT{l, t, r, b};
    }
  }
  // The original's size is kept as the file stores it, before the turn; on
  // a quarter-turned picture its width runs down the screen.
  int32_t ow = picture_->GetOriginalWidth(), oh = picture_->GetOriginalHeight();
  if (angle % 18000 != 0) std::swap(ow, oh);
  if (ow <= 0 || oh <= 0) return RECT{};
  RECT m{};
  picture_->GetCrop(&m);
  // Dividing by the original's size puts the new cut on the same scale as the stored margins, so
  // they can be summed: with an original 1000 wide and 2000 stored on the left, cutting 100 more
  // pixels adds 1000 and gives 3000.
  const int32_t l = static_cast<int32_t>(uint32_t(R.left) * 10000u / uint32_t(ow));
  const int32_t t = static_cast<int32_t>(uint32_t(R.top) * 10000u / uint32_t(oh));
  const int32_t r = static_cast<int32_t>(uint32_t(width_ - R.right) * 10000u / uint32_t(ow));
  const int32_t b = static_cast<int32_t>(uint32_t(height_ - R.bottom) * 10000u / uint32_t(oh));
  switch (angle) {
    case 0: return RECT{m.left + l, m.top + t, m.right + r, m.bottom + b};
    case 9000: return RECT{m.left + t, m.top + r, m.right + b, m.bottom + l};
    case 18000: return RECT{m.left + r, m.top + b, m.right + l, m.bottom + t};
    case 27000: return RECT{m.left + b, m.top + l, m.right + t, m.bottom + r};
    default: return RECT{};
  }
}

// Fails for a null pointer alone; without a picture the margins are zero and the call still
// succeeds.
int32_t bcPictureEditor::GetCropMargins(RECT* margins) const {
  if (!margins) return 0;
  *margins = picture_ ? CropMargins(false) : RECT{};
  return 1;
}

// An unusable pair leaves the old aspect in place and still returns 1. The rectangle already drawn
// isn't reshaped here; the next constrained drag uses the new values.
int32_t bcPictureEditor::SetCropAspect(const int32_t* values) {
  // A side of 0 would divide the constrained crop by zero.
  if (values && values[0] > 0 && values[1] > 0) {
    aspectWidth_ = values[0];
    aspectHeight_ = values[1];
  }
  return 1;
}

void bcPictureEditor::SetCropChanged(bool changed) {
  ResetCrop();
  cropChanged_ = changed;
  cropSaveEnabled_ = changed;
  InvalidatePicture();
}

void bcPictureEditor::CommitCrop() {
  if (!Loaded() || (!cropChanged_ && !clearPending_)) return;
  // A rectangle over the whole bitmap needs no cut, just the stored margins set to zero.
  if (FullCrop()) {
    const RECT none{};
    picture_->SetCrop(&none);
  } else if (working_->Crop(&cropPixels_) == 1) {
    // The margins are measured against the bitmap as it was before the cut.
    const int32_t w = width_, h = height_;
    // After a clear the bitmap holds the whole picture, so the old margins must not be added: 2000
    // stored and 3000 drawn would otherwise become 5000.
    const RECT m = CropMargins(clearPending_);
    width_ = w;
    height_ = h;
    picture_->SetCrop(&m);
  }
  // The sizes follow the cut bitmap now that the margins have been measured with the old ones.
  width_ = working_->GetHandle()->Width;
  height_ = working_->GetHandle()->Height;
  clearPending_ = false;
  cropChanged_ = false;
  cropSaveEnabled_ = false;
  cropPixels_ = RECT{0, 0, width_, height_};
  FitView();
  RefreshCropButtons();
}

// Prepares the bitmap, its dimmed copy and the starting rectangle. With reload and stored margins,
// the uncut picture is brought back and the old crop is drawn on it, so it can be widened again;
// otherwise the rectangle covers the current bitmap. The early returns leave mode_ as it was.
void bcPictureEditor::EnterCropMode(bool reload) {
  if (!Loaded()) return;
  RECT margins{};
  picture_->GetCrop(&margins);
  const bool hasMargins = bcBitmap::IsNonZeroRect(&margins);
  const int32_t angle = static_cast<int32_t>(picture_->GetAngle());
  if (hasMargins && reload) {
    const RECT none{};
    // The rectangle below is laid out on the uncut picture, so the crop is zeroed before the load
    // and again in the info given to the effects.
    working_->SetCrop(&none);
    working_->SetAngle(static_cast<uint32_t>(angle));
    const bool ok = picture_->GetOriginalPath()[0] ? working_->LoadBitmapW(picture_->GetOriginalPath()) != 0
                                                   : working_->Load() != 0;
    if (!ok) return;
    GXPICINFO info{};
    picture_->GetPicInfo(&info);
    info.cropLeft = info.cropTop = info.cropRight = info.cropBottom = 0;
    if (picture_->GetEffectIndex() > 0 &&
        working_->ApplyEffects(picture_->GetEffects(), 0, picture_->GetEffectIndex(), &info) != SUCCESS)
      return;
    width_ = working_->GetHandle()->Width;
    height_ = working_->GetHandle()->Height;
    FitView();
  }
  // The previous copy is freed first, since the handle is about to be overwritten.
  if (dimmed_.Flags & BITMAP_ALLOCATED) bcBitmap::FreeBitmap(&dimmed_);
  if (bcBitmap::CopyBitmap(&dimmed_, working_->GetHandle()) != SUCCESS) return;
  bckit::L_ChangeBitmapIntensity(&dimmed_, -350, 0);
  mode_ = kModeCrop;
  if (hasMargins && reload) {
    // Margins belong to the unturned picture, so its size is needed: one shown as 600 by 800 after
    // a quarter turn is 800 by 600 here. Turning and then flipping undoes, in reverse order, what
    // CropMargins does.
    const int32_t X = angle % 18000 == 0 ? width_ : height_, Y = angle % 18000 == 0 ? height_ : width_;
    const RECT full{0, 0, X, Y};
    RECT old{};
    bcBitmap::GetTransformRect(&full, &margins, &old, 0);
    bcBitmap::RotateRect(&old, X, Y, angle);
    // A turn can leave the edges crossed.
    bcBitmap::NormalizeRect(&old);
    // Shown through the flips in force (mirroring back and forth is the
    // same step).
    cropPixels_ = UnflippedRect(old);
  } else {
    cropPixels_ = RECT{0, 0, width_, height_};
  }
  cropScreen_ = PictureToScreenRect(cropPixels_);
  lastCrop_ = cropScreen_;
  cropSizeText_ = std::u16string();
  RefreshCropButtons();
}

void bcPictureEditor::RefreshCropButtons() {
  const bool whole = FullCrop();
  // The original's size as stored, turned as the picture is.
  int32_t ow = picture_ ? picture_->GetOriginalWidth() : 0, oh = picture_ ? picture_->GetOriginalHeight() : 0;
  if (picture_ && picture_->GetAngle() % 18000 != 0) std::swap(ow, oh);
  // Clearing makes sense when a smaller rectangle is drawn, or when the bitmap already differs in
  // size from the original.
  clearCropEnabled_ = picture_ && (!whole || ow != width_ || oh != height_);
  // A full rectangle changes nothing unless a clear is waiting, so dragging back out to the
  // borders also withdraws the save.
  if (!clearPending_ && whole) cropChanged_ = false;
  orientationEnabled_ = constraint_ != 1 && constraint_ != 6 && constraint_ != 7;
  cropSaveEnabled_ = cropChanged_;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d x %d", cropPixels_.right - cropPixels_.left,
                cropPixels_.bottom - cropPixels_.top);
  cropSizeText_.assign(buffer, buffer + std::strlen(buffer));
}

// Works in two stages: a drawn rectangle first goes back to the full bitmap; with the rectangle
// already full and margins stored, the uncut picture is loaded and the clear waits for CommitCrop.
void bcPictureEditor::ClearCrop() {
  if (!Loaded()) return;
  RECT margins{};
  picture_->GetCrop(&margins);
  const bool stored = bcBitmap::IsNonZeroRect(&margins);
  if (FullCrop() && stored) {
    // Set before the reload, because EnterCropMode ends in RefreshCropButtons, which reads it.
    clearPending_ = true;
    EnterCropMode(true);
    cropChanged_ = true;
    cropSaveEnabled_ = true;
    InvalidatePicture();
    SetModified(true);
    NotifyParent(kNotifyContent);
  } else {
    cropPixels_ = RECT{0, 0, width_, height_};
    cropScreen_ = PictureToScreenRect(cropPixels_);
    lastCrop_ = cropScreen_;
    InvalidatePicture();
    if (!stored) {
      cropChanged_ = false;
      cropSaveEnabled_ = false;
    }
    SetModified(true);
    NotifyParent(kNotifyContent);
    modified_ = false;
  }
  RefreshCropButtons();
}

void bcPictureEditor::SetOrientation(int32_t id) {
  // Choosing the same orientation again must not swap the sides back.
  if (id == orientation_) return;
  orientation_ = id;
  std::swap(aspectWidth_, aspectHeight_);
  cropPixels_ = RECT{0, 0, width_, height_};
  cropScreen_ = PictureToScreenRect(cropPixels_);
  lastCrop_ = cropScreen_;
  cropChanged_ = true;
  cropSaveEnabled_ = true;
  InvalidatePicture();
}

// ---- the mouse ----

void bcPictureEditor::OnLButtonDown(int32_t x, int32_t y, WPARAM keys) {
  if (IsWindow(window_)) SetFocus(window_);
  mouse_ = POINT{x, y};
  mouseDown_ = POINT{x, y};
  // Panning is computed from the state at the press, so rounding or missed moves don't add up.
  panAtPress_ = pan_;
  dragOutSent_ = false;
  if (applying_ || !HasBitmap()) return;
  mouseDownInPicture_ = InsideShownPicture(x, y);
  // Whatever the tool does with it, the press is the previous one for the
  // next (a red-eye click on the same spot works harder).
  struct Remember {
    bcPictureEditor* e;
    // Runs on every return below, after RemoveRedEye, which can therefore still compare with the
    // press before this one.
    ~Remember() { e->lastRedEye_ = e->mouseDown_; }
  } remember{this};
  if (tool_ == kToolCrop) {
    hitCode_ = CropHitTest(x, y);
    if (hitCode_ == 1) return;
    // Each drag step starts from this copy, and a release on an unusable rectangle goes back to
    // it.
    savedCropPixels_ = cropPixels_;
    savedCropScreen_ = cropScreen_;
    if (hitCode_ == 2) newRectangle_ = true;
    // Keeps the moves and the release coming when the mouse leaves the window.
    gxSetCapture(window_);
    // A crop drag may begin beside the picture, yet the drag and release handlers act on this
    // flag.
    mouseDownInPicture_ = true;
    return;
  }
  if (mode_ == kModePanel) {
    for (int32_t i = 0; i < hotCount_ && i < 22; ++i) {
      const RECT& r = hot_[i];
      // Entry 0 is skipped. Entry 1 shows the picture before the variant while held, and entries 2
      // to 9 choose variants 0 to 7.
      if (i == 0 || RectEmpty(r) || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
      if (i == 1) {
        if (variant_ >= 0) {
          showingBefore_ = true;
          gxSetCapture(window_);
        }
      } else if (i - 2 != variant_ && i - 2 < 8) {
        SelectVariant(i - 2);
      }
      return;
    }
    return;
  }
  // Ctrl pans a picture too large for the view, so with Ctrl held the tool works just when the
  // picture fits.
  if (tool_ == kToolRedEye && mouseDownInPicture_ && (!(keys & kControlHeld) || PictureFits())) {
    // The target where the mouse is, as the hover drew it.
    OnMouseHover(x, y);
    if (GrayPicture()) {
      gxMessageBoxHelp(window_, String(157), String(156), 0, 0);
      return;
    }
    RemoveRedEye();
  }
}

// Stops at the first pixel whose first three bytes differ, so a gray picture costs a full scan.
// Without a bitmap the answer is false.
bool bcPictureEditor::GrayPicture() const {
  const pBITMAPHANDLE h = working_ ? working_->GetHandle() : nullptr;
  if (!h || !h->Data) return false;
  const int32_t n = h->BitsPerPixel / 8;
  // Under three bytes a pixel, the bitmap counts as gray without a look at its pixels.
  if (n < 3) return true;
  for (int32_t y = 0; y < h->Height; ++y) {
    const uint8_t* p = h->Data + static_cast<size_t>(y) * static_cast<size_t>(h->BytesPerLine);
    for (int32_t x = 0; x < h->Width; ++x, p += n)
      if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

void bcPictureEditor::OnMouseDrag(int32_t x, int32_t y, WPARAM keys) {
  mouse_ = POINT{x, y};
  if (!mouseDownInPicture_ || applying_ || !HasBitmap()) return;
  if (tool_ == kToolCrop) {
    if (hitCode_ < 2) return;
    const int32_t dx = x - mouseDown_.x, dy = y - mouseDown_.y;
    RECT c = savedCropScreen_;
    switch (hitCode_) {
      case 2:
        c = RECT{mouseDown_.x - pictureArea_.left, mouseDown_.y - pictureArea_.top, x - pictureArea_.left,
                 y - pictureArea_.top};
        break;
      case 3: c.left += dx; c.right += dx; c.top += dy; c.bottom += dy; break;
      case 4: c.top += dy; break;
      case 5: c.left += dx; break;
      case 6: c.bottom += dy; break;
      case 7: c.right += dx; break;
      case 8: c.top += dy; c.left += dx; break;
      case 9: c.top += dy; c.right += dx; break;
      case 10: c.bottom += dy; c.left += dx; break;
      case 11: c.bottom += dy; c.right += dx; break;
      default: break;
    }
    // Dragging an edge past its opposite crosses the sides, and ConstrainCrop expects them in
    // order.
    bcBitmap::NormalizeRect(&c);
    ConstrainCrop(hitCode_, c);
    RECT s = PictureToScreenRect(cropPixels_);
    bcBitmap::NormalizeRect(&s);
    // The last visible rectangle stays on screen, though cropPixels_ is already empty; OnRelease
    // tests cropPixels_ and restores the saved pair.
    if (RectEmpty(s)) return;
    cropScreen_ = s;
    lastCrop_ = s;
    newRectangle_ = false;
    InvalidatePicture();
    RefreshCropButtons();
    return;
  }
  constexpr WPARAM kControl = 0x0008;
  if (tool_ == kToolHand || (tool_ == kToolRedEye && (keys & kControl))) {
    if (!PictureFits()) {
      // The picture follows the hand: pressed at 300 with a pan of 50, a move to 260 gives 90.
      pan_.x = mouseDown_.x + panAtPress_.x - x;
      pan_.y = mouseDown_.y + panAtPress_.y - y;
      ComputeView();
      InvalidatePicture();
      return;
    }
  }
  // A picture that fits has nothing to pan, so moving more than 5 pixels either way drags it out
  // instead, once per press.
  if ((tool_ == kToolHand || tool_ == kToolRedEye) && PictureFits() && !dragOutSent_ &&
      (std::abs(x - mouseDown_.x) > 5 || std::abs(y - mouseDown_.y) > 5)) {
    dragOutSent_ = true;
    mouseDownInPicture_ = false;
    NotifyParent(kNotifyDragOut);
  }
}

void bcPictureEditor::OnRelease(int32_t, int32_t) {
  if (tool_ == kToolCrop && mouseDownInPicture_) {
    newRectangle_ = false;
    if (hitCode_ >= 2) {
      const RECT& r = cropPixels_;
      if (r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_ && r.right > r.left &&
          r.bottom > r.top) {
        // Set before the refresh, which takes it back if the rectangle covers the whole picture.
        cropChanged_ = true;
        RefreshCropButtons();
        cropSaveEnabled_ = true;
        SetModified(true);
        NotifyParent(kNotifyContent);
      } else {
        cropPixels_ = savedCropPixels_;
        cropScreen_ = savedCropScreen_;
        InvalidatePicture();
      }
    }
    RefreshCropButtons();
    if (cropChanged_) cropSaveEnabled_ = true;
  }
  if (showingBefore_) {
    showingBefore_ = false;
    InvalidatePicture();
  }
  mouseDownInPicture_ = false;
  // The capture is let go just when this window holds it, so another window's isn't disturbed.
  if (gxGetCapture() == window_) gxReleaseCapture();
}

}  // namespace pictool
