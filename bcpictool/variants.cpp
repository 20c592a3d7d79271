// Effect variants: the parameter tables of each kind and level, the
// exposure levels read from histograms, the thumbnail grid's places, the
// preview and the application of the chosen variant.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "bcbcc/kitbind.h"
#include "editor.h"
#include "gxwin/frameui.h"

namespace pictool {

namespace {

// Turns an effect kind and a level into eight parameter sets, shows them as thumbnails and applies
// the chosen one to the working bitmap. MakeVariants and MakeExposureVariants fill the tables;
// ApplyVariant reads them by effect_ and index for the thumbnails, the preview and the final
// application alike. RefreshEffectPanel first resamples the picture into before_, because both the
// tables and the preview depend on it, and then builds the grid. variant_ holds the choice, with
// -1 for none. previewSource_ keeps the picture as it was before the last application, so that the
// same kind can replace itself or a cancelled run can be taken back.
bool Held(const BITMAPHANDLE& b) { return (b.Flags & BITMAP_ALLOCATED) != 0; }
// Zeroes the handle after releasing it, so Held turns false and a second Free on the same handle
// does nothing.
void Free(BITMAPHANDLE* b) {
  if (Held(*b)) bcBitmap::FreeBitmap(b);
  *b = BITMAPHANDLE{};
}
// Kinds left out here get no thumbnails from RefreshEffectPanel, which then keeps hotCount_ at 2;
// the slider kinds that CancelPreview handles (1, 8, 12, 13, 16) are among them.
bool GridKind(int32_t k) { return k == 2 || k == 3 || k == 5 || k == 6 || k == 7 || k == 9 || k == 10 || k == 11; }

}  // namespace

// Walks the counts from one end and returns the first value at which the running share exceeds the
// given one. With 1000 counts, 3 at 255 and 5 at 254, a share of 0.004 from the top gives 254:
// 0.003 is not enough, 0.008 is.
int32_t HistogramLevel(const int32_t* h, bool fromTop, double share) {
  double total = 0;
  for (int32_t v = 0; v < 256; ++v) total += h[v];
  // An empty histogram yields the end of the range itself, 255 or 0, and avoids a division by zero
  // below.
  if (total <= 0) return fromTop ? 255 : 0;
  double sum = 0;
  if (fromTop) {
    for (int32_t v = 255; v >= 0; --v) {
      sum += h[v];
      if (share < sum / total) return v;
    }
    return 255;
  }
  for (int32_t v = 0; v < 256; ++v) {
    sum += h[v];
    if (sum / total > share) return v;
  }
  return 0;
}

void bcPictureEditor::MakeVariants(int32_t a) {
  // From level -4 up, v moves by 50 a level; below that by 10, so v is 0 at level -5. At level 0 v
  // is 250 and u is 125.
  const int32_t v = a < -4 ? (a + 5) * 10 : (a + 5) * 50;
  const int32_t u = a < -4 ? (a + 5) * 5 : (a + 5) * 25;
  // p and q add up to 1000 at every level, and s is half of q, so the three weights in each row of
  // the table below keep the sum 1000. At level 0: p = 700, q = 300, s = 150. Keep these sums when
  // changing a formula.
  const int32_t p = 950 - v, q = v + 50, s = v / 2 + 25;
  const GXCOLORBALANCE table[8] = {
      {p, 0, q, 0, p, q, 0, 0, 1000},
      {p, s, s, 0, p, q, 0, q, p},
      {950 - u, u + 50, 0, 0, 1000, 0, 0, u + 50, 950 - u},
      {p, 0, q, s, p, s, q, 0, p},
      {1000, 0, 0, q, p, 0, q, 0, p},
      {p, s, s, q, p, 0, q, 0, p},
      {p, q, 0, q, p, 0, s, s, p},
      {333, 334, 333, 333, 333, 334, 333, 334, 333},
  };
  static const int32_t directions[8] = {6, 2, 5, 1, 4, 0, 3, 7};
  // Mosaic sizes are meant for the full picture and shrink with the preview. The base is chosen so
  // that the smallest tile still covers two preview pixels: with a working height of 3000 and a
  // preview height of 500 it is 12, which ApplyVariant scales back to 2. This is why before_ has
  // to be made before the tables.
  int32_t mosaicBase = 2;
  if (working_ && working_->GetHandle() && Held(before_) && before_.Height > 0)
    mosaicBase = std::max(2, working_->GetHandle()->Height * 2 / before_.Height);
  for (int32_t i = 0; i < 8; ++i) {
    sharpness_[i] = GXSHARPNESS{50 + 200 * a + 18 * i, 1, 8};
    balance_[i] = table[i];
    if (effect_ == GX_EFFECT_TINT2) {
      const int32_t c = 350 - 90 * a - 5 * i;
      tint_[i] = GXTINTEFFECT{300, 580, 120, c, c, 180 * a + 10 * i + 300};
    } else {
      // The cap of 1000 bites at the higher levels: at level 5 the last variant would reach 180 *
      // 5 + 40 * 7 = 1180. There is no lower cap, so the third of these values starts at -400 for
      // level 0.
      tint_[i] = GXTINTEFFECT{300, 590, 110, std::min(180 * a + 40 * i, 1000), std::min(180 * a + 50 * i - 200, 1000),
                              std::min(180 * a + 45 * i - 400, 1000)};
    }
    emboss_[i] = GXEMBOSS{directions[i], 510 + 30 * a};
    mosaic_[i] = mosaicBase + 16 * a + 2 * i;
    solarize_[i] = 90 * a + 20 * i + 1;
    posterize_[i] = 9 * a + i + 2;
    oilify_[i] = 9 * a + 3 * i + 5;
  }
}

void bcPictureEditor::ComputeHistograms() {
  std::memset(histograms_, 0, sizeof histograms_);
  // While backup_ exists the counts come from it, the picture below the exposure being edited, so
  // the levels don't build on their own result.
  bcBitmap* from = backup_ ? backup_ : working_;
  if (!picture_ || !from) return;
  pBITMAPHANDLE h = from->GetHandle();
  if (!h || !h->Data) return;
  // The kit's own counts, so that the levels read from them act on the
  // channels as its remapping does: the master channel counts the red,
  // green and blue value of every pixel, the levels it gets are applied
  // to all three.
  for (uint32_t channel = 0; channel < 4; ++channel) {
    uint32_t counts[256] = {};
    // A channel that can't be counted stays all zero from the memset, and HistogramLevel then
    // gives its unchanged range, 0 to 255.
    if (bckit::L_GetBitmapHistogram(h, counts, 256, channel) != SUCCESS) continue;
    for (int32_t v = 0; v < 256; ++v)
      histograms_[channel][v] = static_cast<int32_t>(std::min<uint32_t>(counts[v], INT32_MAX));
  }
}

void bcPictureEditor::MakeExposureVariants(bool balanced) {
  for (int32_t i = 0; i < 8; ++i) {
    // The eight variants cut off a growing share at each end, from 0.004 for the first to 0.018
    // for the last.
    const double s = 0.004 + 0.002 * i;
    GXEXPOSURE& e = exposure_[i];
    // Balanced, the master range stays at 255 and 0 and each colour channel gets limits from its
    // own histogram. Otherwise the channels keep the full range and the master histogram alone
    // sets the limits.
    if (balanced) {
      e = GXEXPOSURE{255, HistogramLevel(histograms_[1], true, s), HistogramLevel(histograms_[3], true, s),
                     HistogramLevel(histograms_[2], true, s), 0, HistogramLevel(histograms_[1], false, s),
                     HistogramLevel(histograms_[3], false, s), HistogramLevel(histograms_[2], false, s)};
    } else {
      e = GXEXPOSURE{HistogramLevel(histograms_[0], true, s), 255, 255, 255,
                     HistogramLevel(histograms_[0], false, s), 0, 0, 0};
    }
  }
}

// Applies variant i of the current kind to the given bitmap in place. With scaled set,
// size-dependent parameters are fitted to a bitmap smaller than the working one; with record set,
// the effect is also entered in the picture's list. The brightness and contrast kinds ignore i and
// use the current slider values.
int32_t bcPictureEditor::ApplyVariant(pBITMAPHANDLE bitmap, int32_t i, bool scaled, bool record) {
  if (!bitmap || i < 0 || i > 7) return 0;
  // The progress count starts over with each application, thumbnails and previews included; kinds
  // 1 and 3 are counted as two runs.
  progressCount_ = 0;
  progressTotal_ = effect_ == 1 || effect_ == 3 ? 2 : 1;
  const int32_t h = bitmap->Height;
  const int32_t H = working_ && working_->GetHandle() ? working_->GetHandle()->Height : h;
  const bool scale = scaled && picture_ && H > 0;
  int32_t result = 0;
  auto* e = record ? new (std::nothrow) bcBitmapEffect(static_cast<GX_EFFECT_TYPE>(effect_)) : nullptr;
  switch (effect_) {
    case GX_EFFECT_EXPOSURE: {
      GXEXPOSURE r = exposure_[i];
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_SHARPNESS: {
      GXSHARPNESS r = sharpness_[i];
      // Sharpening weakens less than the size does: only part of the difference in height counts.
      // For H = 3000, h = 500 and an amount of 50 the result is 50 * (500 + 1500) / 3000 = 33. The
      // cast to unsigned needs a non-negative amount, which MakeVariants gives for levels from 0
      // up.
      if (scale) r.amount = static_cast<int32_t>(static_cast<uint32_t>(std::trunc(r.amount * (h + 0.6 * (H - h)))) / static_cast<uint32_t>(H));
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_COLORBALANCE: {
      GXCOLORBALANCE r = balance_[i];
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_TINT:
    case GX_EFFECT_TINT2: {
      GXTINTEFFECT r = tint_[i];
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_EMBOSS: {
      GXEMBOSS r = emboss_[i];
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_MOSAIC: {
      GXMOSAIC r{mosaic_[i]};
      // The tile shrinks in proportion to the bitmap but not below 2, as a tile of one pixel would
      // show no mosaic.
      if (scale) r.size = std::max(2, r.size * h / H);
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_SOLARIZE: {
      GXSOLARIZE r{solarize_[i]};
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_POSTERIZE: {
      GXPOSTERIZE r{posterize_[i]};
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_OILIFY: {
      GXOILIFY r{oilify_[i]};
      if (scale) r.size = std::max(3, r.size * h / H);
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_BRIGHTNESS: {
      GXBRIGHTNESS r{brightness_};
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_CONTRAST: {
      GXCONTRAST r{contrast_};
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    case GX_EFFECT_BRIGHTNESSCONTRAST: {
      GXBRIGHTNESSCONTRAST r{brightness_, contrast_};
      result = bcBitmap::ApplyEffect(bitmap, &r);
      if (e) e->GetData(&r);
      break;
    }
    default: break;
  }
  // The record goes to picture_ only when the effect was applied; after that this method no longer
  // touches it. In every other case it is deleted here.
  if (e) {
    if (result == SUCCESS && picture_) picture_->AddEffect(e);
    else delete e;
  }
  return result;
}

void bcPictureEditor::RefreshEffectPanel() {
  if (!Loaded()) return;
  busy_ = true;
  Free(&before_);
  // Both edges of destination_ are counted in, hence the added 1.
  const int32_t w = destination_.right - destination_.left + 1, h = destination_.bottom - destination_.top + 1;
  // While an exposure on top is edited the preview starts from the picture
  // below it.
  bcBitmap* from = backup_ && backup_->GetHandle() ? backup_ : working_;
  if (w > 1 && h > 1) bcBitmap::ResampleBitmap(from->GetHandle(), &before_, w, h);
  // The order matters: MakeVariants reads the height of the new before_, and RenderPreview copies
  // before_ and uses the new tables.
  MakeVariants(level_);
  RenderPreview();
  FreeVariantGrid();
  gridBuilt_ = false;
  // Two hot areas remain without a grid; BuildVariantGrid raises the count to 10 when it succeeds.
  hotCount_ = 2;
  if (GridKind(effect_)) BuildVariantGrid();
  busy_ = false;
  LayoutEffectPanel(mode_ == kModePanel);
}

// Gives the place of thumbnail i in client coordinates, or of the whole grid when i is negative.
// The grid has two columns of four with gaps of 5, and each thumbnail keeps the proportions of
// width and height. The largest thumbnail height follows from the view: for viewHeight 500 it is
// (526 - 41) / 4 - 15 = 106.
RECT VariantCell(const RECT& content, int32_t panelLeft, int32_t viewHeight, int32_t width, int32_t height, int32_t i) {
  const int32_t room = viewHeight + 26;
  const int32_t span = content.right - content.left - panelLeft - 10;
  double fw = 1, fh = 1;
  bcCalcDisplay(static_cast<uint32_t>(std::max(1, span / 2 - 5)), static_cast<uint32_t>(std::max(1, (room - 41) / 4 - 15)),
                static_cast<uint32_t>(std::max(1, width)), static_cast<uint32_t>(std::max(1, height)), nullptr, nullptr,
                &fw, &fh);
  const int32_t tw = std::max(1, static_cast<int32_t>(fw)), th = std::max(1, static_cast<int32_t>(fh));
  const int32_t gw = 2 * tw + 5, gh = 4 * th + 15;
  const int32_t ox = panelLeft + (content.right - panelLeft - gw) / 2;
  const int32_t oy = content.top + (room - gh + 27) / 2 - 24;
  if (i < 0) return RECT{ox, oy, ox + gw, oy + gh};
  // Cells fill the left column from top to bottom, then the right one. With thumbnails of 80 by
  // 60, cell 5 is in column 1, row 1, at offset 85, 65.
  const int32_t x = (i / 4) * (tw + 5), y = (i % 4) * (th + 5);
  return RECT{ox + x, oy + y, ox + x + tw, oy + y + th};
}

int32_t bcPictureEditor::BuildVariantGrid() {
  FreeVariantGrid();
  gridBuilt_ = false;
  if (!Loaded()) return ERROR_NO_BITMAP;
  // The part of the client area the editor may use, as its parent says.
  const RECT content = QueryPaintArea(HDC());
  const int32_t panelLeft = pictureArea_.right + marginRight_;
  RECT cells[8];
  for (int32_t i = 0; i < 8; ++i) cells[i] = VariantCell(content, panelLeft, viewHeight_, width_, height_, i);
  // grid_ is only as big as this rectangle, so the cells' client coordinates are shifted by its
  // corner when they are pasted.
  const RECT whole = VariantCell(content, panelLeft, viewHeight_, width_, height_, -1);
  const int32_t tw = cells[0].right - cells[0].left, th = cells[0].bottom - cells[0].top;
  // Re-picking a kind just applied starts again from the picture before
  // it, not from the picture with it.
  pBITMAPHANDLE source = lastApplied_ == effect_ && Held(previewSource_) ? &previewSource_ : working_->GetHandle();
  if (!source || !Held(*source)) return ERROR_NO_BITMAP;
  int32_t r = bckit::L_CreateBitmap(&grid_, sizeof grid_, 0, static_cast<uint32_t>(whole.right - whole.left),
                                    static_cast<uint32_t>(whole.bottom - whole.top), source->BitsPerPixel,
                                    source->Order, nullptr, TOP_LEFT, nullptr, 0);
  if (r == SUCCESS) r = bckit::L_FillBitmap(&grid_, panelColour_);
  BITMAPHANDLE thumb{}, framed{}, cell{};
  if (r == SUCCESS) r = bcBitmap::ResampleBitmap(source, &thumb, tw, th);
  // A cell: black, the variant pasted one pixel in.
  if (r == SUCCESS)
    r = bckit::L_CreateBitmap(&framed, sizeof framed, 0, static_cast<uint32_t>(tw), static_cast<uint32_t>(th),
                              grid_.BitsPerPixel, grid_.Order, nullptr, TOP_LEFT, nullptr, 0);
  // The first failure ends the loop, but the cell of that round is still freed. The variants are
  // applied with unscaled parameters and without being recorded, so browsing them leaves the
  // picture's effect list alone.
  for (int32_t i = 0; i < 8 && r == SUCCESS; ++i) {
    r = bcBitmap::CopyBitmap(&cell, &thumb);
    if (r == SUCCESS) r = ApplyVariant(&cell, i, false, false);
    // framed is reused for every cell, so it is blackened again each time to restore the border.
    if (r == SUCCESS) r = bckit::L_FillBitmap(&framed, 0);
    if (r == SUCCESS && tw > 2 && th > 2)
      r = bckit::L_CombineBitmap(&framed, 1, 1, tw - 2, th - 2, &cell, 0, 0, CB_OP_COPY, 0);
    if (r == SUCCESS)
      r = bckit::L_CombineBitmap(&grid_, cells[i].left - whole.left, cells[i].top - whole.top, tw, th, &framed, 0, 0,
                                 CB_OP_COPY, 0);
    Free(&cell);
  }
  Free(&thumb);
  Free(&framed);
  if (r != SUCCESS) {
    // No grid, and no cells to point at until one is built again.
    FreeVariantGrid();
    hotCount_ = 2;
    return r;
  }
  // Hot areas 2 to 9 are the thumbnails. The whole grid is kept in slot 21, outside the counted
  // range, for StepLevel to repaint.
  for (int32_t i = 0; i < 8; ++i) hot_[i + 2] = cells[i];
  hot_[21] = whole;
  hotCount_ = 10;
  gridBuilt_ = true;
  return SUCCESS;
}

void bcPictureEditor::RenderPreview() {
  if (!Held(before_)) return;
  Free(&previewResult_);
  if (bcBitmap::CopyBitmap(&previewResult_, &before_) != SUCCESS) return;
  // With no variant chosen the preview is the plain copy of before_, which is how CancelPreview
  // brings back the unchanged picture.
  if (variant_ >= 0) ApplyVariant(&previewResult_, variant_, true, false);
  // destination_ is relative to the picture area, so its corner is added to get client
  // coordinates.
  hot_[1] = RECT{destination_.left + pictureArea_.left, destination_.top + pictureArea_.top,
                 destination_.right + pictureArea_.left, destination_.bottom + pictureArea_.top};
}

void bcPictureEditor::SelectVariant(int32_t i) {
  if (i < 0 || i > 7) return;
  variant_ = i;
  previewPending_ = true;
  RenderPreview();
  InvalidatePicture();
}

void bcPictureEditor::CancelPreview() {
  // Cleared before RenderPreview below, which would otherwise apply the variant again.
  variant_ = -1;
  previewPending_ = false;
  HidePreviewControls();
  // The sliders go back to where the panel started them, or where the
  // last committed exposure left them.
  const auto put = [&](int32_t i, int32_t position) {
    if (sliders_[i]) SendMessage(sliders_[i], 1029, 1, position);
  };
  switch (effect_) {
    case 1:
      put(0, restoreShadow_);
      put(1, restoreHighlight_);
      if (HWND check = bcBasicDialog::FindControl(window_, 118))
        SendMessage(check, kButtonSetCheck, static_cast<WPARAM>(restoreBalance_), 0);
      seenShadow_ = seenHighlight_ = -1;
      break;
    case 12:
    case 13: put(0, 1000); break;
    case 16:
      put(0, 1000);
      put(1, 1000);
      break;
    case 8: put(0, 100); break;
    default: break;
  }
  RenderPreview();
  InvalidatePicture();
}

void bcPictureEditor::StepLevel(int32_t delta) {
  if (delta < 0 && !(levelMin_ < level_)) return;
  // A maximum of -1 means no upper limit. The limits are tested before the step, so steps of one
  // stay within them.
  if (delta > 0 && !(levelMax_ == -1 || levelMax_ > level_)) return;
  level_ += delta;
  // The tables must be rebuilt first, as both the preview and the thumbnails read them.
  MakeVariants(level_);
  RenderPreview();
  BuildVariantGrid();
  if (IsWindow(window_)) InvalidateRect(window_, &hot_[21], 0);
  lessEnabled_ = levelMin_ < level_;
}

bool bcPictureEditor::ApplySelectedVariant(bool notify) {
  // Nothing to apply counts as success; false is returned only for a cancelled or failed
  // application.
  if (!Loaded() || variant_ < 0) return true;
  SetAsideEditedExposure();
  if (lastApplied_ == effect_ && Held(previewSource_)) {
    // Applying a kind again replaces its earlier application.
    pBITMAPHANDLE h = working_->GetHandle();
    bcBitmap::FreeBitmap(h);
    bcBitmap::CopyBitmap(h, &previewSource_);
    picture_->RemoveLastEffect();
  } else {
    Free(&previewSource_);
    bcBitmap::CopyBitmap(&previewSource_, working_->GetHandle());
  }
  cancelRequested_ = false;
  // Nothing reaches the owner while the effect is applied: the dialog when
  // hosted, else the application frame. An owner that was disabled already
  // stays so.
  HWND owner{};
  if (IsWindow(window_)) owner = (gxGetWindowStyle(window_) & 0x08) ? GetParent(window_) : mnGetFrameWnd();
  // EnableWindow returns nonzero when the window was already disabled, which tells whether it may
  // be enabled again afterwards.
  const bool ownerWasDisabled = IsWindow(owner) && EnableWindow(owner, 0);
  BeginApplying();
  const int32_t result = ApplyVariant(working_->GetHandle(), variant_, false, true);
  EndApplying();
  if (IsWindow(owner) && !ownerWasDisabled) EnableWindow(owner, 1);
  // cancelRequested_ was cleared before the run, so if it is set here the request came in during
  // it. A cancel and a failure are handled alike: the bitmap is copied back from previewSource_.
  const bool cancelled = cancelRequested_ || result != SUCCESS;
  if (cancelled) {
    pBITMAPHANDLE h = working_->GetHandle();
    if (Held(previewSource_)) {
      bcBitmap::FreeBitmap(h);
      bcBitmap::CopyBitmap(h, &previewSource_);
    }
    previewPending_ = false;
    variant_ = -1;
    HidePreviewControls();
    EndEditedExposure(false);
  } else {
    EndEditedExposure(true);
    // An exposure committed: the sliders come back to these values when a
    // later preview is dropped.
    if (effect_ == 1 && sliders_[0] && sliders_[1]) {
      restoreShadow_ = static_cast<int32_t>(SendMessage(sliders_[0], 1412, 0, 0));
      restoreHighlight_ = static_cast<int32_t>(SendMessage(sliders_[1], 1412, 0, 0));
      if (HWND check = bcBasicDialog::FindControl(window_, 118))
        restoreBalance_ = static_cast<int32_t>(SendMessage(check, 1242, 0, 0));
    }
    HidePreviewControls();
    RefillHistory();
    // Remembering the kind makes the next application of it start from previewSource_ instead of
    // adding to this result.
    lastApplied_ = effect_;
    previewPending_ = false;
    if (notify) SetModified(true);
    else modified_ = true;
    // The choice is dropped before the display is rebuilt, since the effect is now part of the
    // working bitmap and must not be previewed on top of it.
    variant_ = -1;
    RebuildDisplay();
  }
  cancelRequested_ = false;
  return !cancelled;
}

}  // namespace pictool
