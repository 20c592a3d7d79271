// The exposure panel: an exposure on top of the picture's effects shown
// with its values and locked, unlocked by "Edit Exposure" (the picture
// rebuilt without it into the backup bitmap), the panel's automatic levels,
// and the commit that puts the backup back before the edited exposure is
// applied.
#include <cstring>

#include "editor.h"
#include "gxwin/frameui.h"

namespace pictool {

namespace {

constexpr uint32_t kGetCheck = 1242, kSetCheck = 1243, kSliderSetPos = 1029;
constexpr int32_t kBalanceCheck = 118, kAutoFixButton = 138;
constexpr uint32_t kAutoFixText = 164, kEditExposureText = 186;

bool Held(const BITMAPHANDLE& b) { return (b.Flags & BITMAP_ALLOCATED) != 0; }
void Free(BITMAPHANDLE* b) {
  if (Held(*b)) bcBitmap::FreeBitmap(b);
  *b = BITMAPHANDLE{};
}
void EnableControl(HWND window, int32_t id, bool on) {
  if (HWND c = bcBasicDialog::FindControl(window, id)) EnableWindow(c, on ? 1 : 0);
}

}  // namespace

void bcPictureEditor::SetExposureEditable(bool editable) {
  panelEditable_ = editable;
  if (HWND b = bcBasicDialog::FindControl(window_, kAutoFixButton))
    SetWindowText(b, String(editable ? kAutoFixText : kEditExposureText));
  for (int32_t i = 0; i < 2; ++i)
    for (HWND c : {sliders_[i], sliderTitles_[i], sliderTops_[i], sliderBottoms_[i]})
      if (c) EnableWindow(c, editable ? 1 : 0);
  EnableControl(window_, kBalanceCheck, editable);
}

void bcPictureEditor::InitEffectPanel(bcPicture* picture) {
  delete backup_;
  backup_ = nullptr;
  seenShadow_ = seenHighlight_ = -1;
  variant_ = -1;
  touchUpAccepted_ = false;
  for (int32_t id : {102, 103, 104}) EnableControl(window_, id, false);
  restoreBalance_ = 0;
  if (SliderKind(effect_)) SetupEffectSliders();
  HWND check = bcBasicDialog::FindControl(window_, kBalanceCheck);
  const auto setSlider = [&](int32_t i, int32_t position) {
    if (sliders_[i]) SendMessage(sliders_[i], kSliderSetPos, 1, position);
  };
  bool read = false;
  bool editable = true;
  if (picture && effect_ == GX_EFFECT_EXPOSURE) {
    bcBitmapEffect* top = picture->GetTopEffect();
    if (top && top->GetType() == GX_EFFECT_EXPOSURE) {
      GXEXPOSURE r{};
      top->SetData(&r);
      read = true;
      editable = false;
      // A plain exposure keeps its levels in the master values; a
      // colour-balanced one leaves them 0 and the sliders show red's.
      const bool plain = r.masterHigh != 0 || r.masterLow != 0;
      restoreBalance_ = plain ? 0 : 1;
      restoreHighlight_ = plain ? r.masterHigh : r.redHigh;
      restoreShadow_ = plain ? r.masterLow : r.redLow;
      if (check) SendMessage(check, kSetCheck, static_cast<WPARAM>(restoreBalance_), 0);
      setSlider(1, restoreHighlight_);
      setSlider(0, restoreShadow_);
    }
    ComputeHistograms();
  }
  if (!read) {
    restoreBalance_ = gxGetCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", 1);
    if (check) SendMessage(check, kSetCheck, restoreBalance_ > 0 ? 1 : 0, 0);
  }
  SetExposureEditable(editable);
}

int32_t bcPictureEditor::BuildBeforeBitmap() {
  if (!Loaded() || picture_->GetEffectIndex() <= 0) return 0;
  RECT crop{};
  picture_->GetCrop(&crop);
  GXPICINFO info{};
  picture_->GetPicInfo(&info);
  delete backup_;
  backup_ = new (std::nothrow) bcBitmap();
  if (!backup_) return 0;
  backup_->Always24Bit(true);
  // Read with the turn and crop the picture has now, from its original
  // or, on a first edit, from the file itself (the working bitmap's turn
  // and crop are those of its first load).
  backup_->SetAngle(picture_->GetAngle());
  backup_->SetCrop(&crop);
  int32_t loaded = 0;
  if (picture_->GetOriginalPath()[0]) {
    loaded = backup_->LoadBitmapW(picture_->GetOriginalPath());
  } else if (working_->GetPath() && working_->GetPath()[0]) {
    loaded = backup_->LoadBitmapW(working_->GetPath());
  }
  if (!loaded || !backup_->GetHandle()) {
    delete backup_;
    backup_ = nullptr;
    return 0;
  }
  // Every effect below the top one, with the progress bar and the Cancel
  // window of an application.
  progressTotal_ = picture_->GetEffectIndex();
  BeginApplying();
  const int32_t result =
      backup_->ApplyEffects(picture_->GetEffects(), 0, picture_->GetEffectIndex() - 1, &info);
  const bool cancelled = cancelRequested_;
  EndApplying();
  cancelRequested_ = false;
  if (result != SUCCESS || cancelled) {
    delete backup_;
    backup_ = nullptr;
    return 0;
  }
  Free(&before_);
  const int32_t w = destination_.right - destination_.left + 1, h = destination_.bottom - destination_.top + 1;
  if (w > 1 && h > 1) bcBitmap::ResampleBitmap(backup_->GetHandle(), &before_, w, h);
  return 1;
}

void bcPictureEditor::AutoFixExposure() {
  if (!Loaded()) return;
  if (!panelEditable_) {
    // "Edit Exposure": the picture as it was below the exposure becomes
    // the panel's source; the controls are unlocked.
    busy_ = true;
    const int32_t built = BuildBeforeBitmap();
    busy_ = false;
    if (!built) return;
    ComputeHistograms();
    SetExposureEditable(true);
    RefreshAutoFix();
    RenderPreview();
    InvalidatePicture();
    return;
  }
  HWND check = bcBasicDialog::FindControl(window_, kBalanceCheck);
  const bool balanced = check && SendMessage(check, kGetCheck, 0, 0) != 0;
  MakeExposureVariants(balanced);
  const GXEXPOSURE level = exposure_[3];
  GXEXPOSURE& e = exposure_[0];
  e = GXEXPOSURE{};
  if (balanced) {
    e.redHigh = level.redHigh;
    e.greenHigh = level.greenHigh;
    e.blueHigh = level.blueHigh;
    e.redLow = level.redLow;
    e.greenLow = level.greenLow;
    e.blueLow = level.blueLow;
  } else {
    e.masterHigh = level.masterHigh;
    e.masterLow = level.masterLow;
  }
  if (mode_ == kModePanel && effect_ == GX_EFFECT_EXPOSURE) {
    variant_ = 0;
    if (sliders_[0]) SendMessage(sliders_[0], kSliderSetPos, 1, balanced ? e.redLow : e.masterLow);
    if (sliders_[1]) SendMessage(sliders_[1], kSliderSetPos, 1, balanced ? e.redHigh : e.masterHigh);
    RenderPreview();
  }
  InvalidatePicture();
  ShowPreviewControls();
}

bool bcPictureEditor::CommitPreview(bool copy) {
  // The edited exposure replaces the one on top (the application sets the
  // old one aside first).
  const bool done = ApplySelectedVariant(true);
  if (done) {
    for (int32_t id : {102, 103, 104}) EnableControl(window_, id, false);
    NotifyParent(copy ? kNotifySavedCopy : kNotifyCommitted);
    touchUpAccepted_ = true;
    delete backup_;
    backup_ = nullptr;
  }
  // Cancelled, the exposure being edited is still on top and its panel
  // open: the picture below it stays for the next try.
  RefreshAutoFix();
  if (IsWindow(window_)) InvalidateRect(window_, nullptr, 0);
  return done;
}

void bcPictureEditor::SetAsideEditedExposure() {
  if (!backup_ || !working_ || !picture_ || effect_ != GX_EFFECT_EXPOSURE) return;
  bcBitmapEffect* top = picture_->GetTopEffect();
  if (!top || top->GetType() != GX_EFFECT_EXPOSURE) return;
  // The picture goes back to what it was below the exposure, which stays
  // in the list just above the undo position: the new effect's push drops
  // it, a cancel steps over it again. The application then has nothing
  // of its own kind to take off first.
  setAside_ = working_;
  working_ = backup_;
  backup_ = nullptr;
  picture_->SetEffectIndex(picture_->GetEffectIndex() - 1);
  Free(&previewSource_);
  lastApplied_ = -1;
}

void bcPictureEditor::EndEditedExposure(bool applied) {
  if (!setAside_) return;
  if (applied) {
    delete setAside_;
  } else {
    backup_ = working_;
    working_ = setAside_;
    if (picture_) picture_->SetEffectIndex(picture_->GetEffectIndex() + 1);
    // The display and the panel's before bitmap were made from these two
    // and hold still.
    InvalidatePicture();
  }
  setAside_ = nullptr;
}

}  // namespace pictool
