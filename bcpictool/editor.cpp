// The editor's state: construction, loading on the loader thread, saving,
// pending changes and the close question, the edit history and the
// one-step edits (flips, turns, red eye, crop presets).
#include "editor.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/droplist.h"
#include "gxwin/editorsupport.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"

namespace pictool {

namespace {

bool Held(const BITMAPHANDLE& b) { return (b.Flags & BITMAP_ALLOCATED) != 0; }
void Free(BITMAPHANDLE* b) {
  if (Held(*b)) bcBitmap::FreeBitmap(b);
  *b = BITMAPHANDLE{};
}

}  // namespace

const char16_t* EffectName(int32_t kind) {
  static const uint32_t ids[17] = {0, 111, 110, 136, 137, 124, 138, 120, 121, 125, 123, 122, 104, 105, 180, 183, 187};
  return kind >= 1 && kind <= 16 ? String(ids[kind]) : u"";
}

const char16_t* HistoryName(int32_t kind) { return kind == 16 ? String(188) : EffectName(kind); }

bcPictureEditor::bcPictureEditor(HWND window) : window_(window) {
  toolItems_ = new (std::nothrow) bcLinkedList;
  if (toolItems_) toolItems_->SetDeleteFunc(gxPicToolFreeListItem);
  RemakeEditBrush();
  const COLORREF panel = gxThemeGetColorEx(window, ThemeControl(18), GX_THEME_NORMAL, GX_THEMECOLOR_PANEL);
  if (panel != GX_THEME_NO_COLOR) panelColour_ = panel;
  panelBrush_ = gxCreateSolidBrush(panelColour_);
  // The panel pages' folder; left empty when the program folder does not
  // fit with it.
  const int32_t n = gxGetProgPath(panelFolder_, GX_MAX_PATH);
  if (n <= 0 || n + 5 >= GX_MAX_PATH) panelFolder_[0] = 0;
  else gxCopyString(panelFolder_ + n, u"html/", GX_MAX_PATH - n);
  // The editor looks as the frame does.
  if (HWND frame = mnGetFrameWnd(); IsWindow(frame) && frame != window) gxThemeInheret(window, frame, 0);
}

void bcPictureEditor::RemakeEditBrush() {
  if (editBrush_) gxDeleteBrush(editBrush_);
  editBrush_ = gxCreateSolidBrush(gxThemeGetSysColor(window_, 5));
}

HBRUSH bcPictureEditor::StaticColours(HDC dc) const {
  // The layer's text has no background of its own: only the text colour
  // is set, and the brush paints behind it.
  if (dc) gxSetTextColor(dc, 0xFFFFFF);
  return gxGetStockBrush(16);
}

HBRUSH bcPictureEditor::EditColours(HDC dc) const {
  if (dc) gxSetTextColor(dc, gxThemeGetSysColor(window_, 8));
  return editBrush_;
}

bcPictureEditor::ToolButtonItem* bcPictureEditor::FindToolItem(int32_t id) {
  if (!toolItems_) return nullptr;
  for (bcNode* n = toolItems_->GetHead(); n; n = n->GetNext()) {
    auto* item = static_cast<ToolButtonItem*>(n->GetData());
    if (item && gxGetWindowId(item->button) == id) return item;
  }
  return nullptr;
}

void bcPictureEditor::AddToolItem(HWND button, int32_t theme, int32_t colour) {
  if (!toolItems_ || !button) return;
  auto* item = static_cast<ToolButtonItem*>(vmAlloc(sizeof(ToolButtonItem), 0));
  if (!item) return;
  *item = ToolButtonItem{Instance(), button, theme, 0, 0, colour};
  if (!toolItems_->Add(item)) gxPicToolFreeListItem(item);
}

bcPictureEditor::~bcPictureEditor() {
  Destroy();
  delete picture_;
  delete queued_;
  for (BITMAPHANDLE* b : {&before_, &previewResult_, &previewSource_, &display_, &dimmed_}) Free(b);
  FreeVariantGrid();
  delete working_;
  delete backup_;
  delete toolItems_;
  if (editBrush_) gxDeleteBrush(editBrush_);
  if (panelBrush_) gxDeleteBrush(panelBrush_);
}

void bcPictureEditor::Destroy() {
  if (loader_.joinable()) {
    cancelLoad_ = 1;
    loader_.join();
  }
  // A finished load whose message never arrived leaves its picture here.
  if (inFlight_ && inFlight_ != picture_) delete inFlight_;
  inFlight_ = nullptr;
}

bool bcPictureEditor::NoStrip() const { return IsWindow(window_) && (gxGetWindowStyle(window_) & 0x02) != 0; }

bool bcPictureEditor::HasBitmap() const {
  return !loading_ && working_ && const_cast<bcBitmap*>(working_)->GetHandle() != nullptr;
}

void bcPictureEditor::InvalidatePicture() {
  if (IsWindow(window_)) InvalidateRect(window_, &pictureArea_, 0);
}

void bcPictureEditor::NotifyParent(int32_t code) {
  if (code >= 0 && code < 32) ++notified_[code];
  HWND parent = GetParent(window_);
  if (!parent) return;
  const WPARAM w = static_cast<WPARAM>(static_cast<uint16_t>(gxGetWindowId(window_)) | (static_cast<uint32_t>(code) << 16));
  SendMessage(parent, WM_COMMAND, w, static_cast<LPARAM>(window_.id));
}

void bcPictureEditor::SetModified(bool notify) {
  modified_ = true;
  if (notify) NotifyParent(kNotifyModified);
}

// ---- loading ----

int32_t bcPictureEditor::LoadFromRecord(const GXPICEDITPIC* record) {
  return StartLoad(PictureFromRecord(record));
}

int32_t bcPictureEditor::StartLoad(bcPicture* picture) {
  quickPreviewDrawn_ = false;
  if (picture) {
    if (picture->GetWidth() == 0 || picture->GetHeight() == 0) {
      FILEINFO info{};
      info.uStructSize = sizeof info;
      if (bcBitmap::FileInfo(picture->GetPath(), &info) == SUCCESS) {
        picture->SetWidth(info.Width);
        picture->SetHeight(info.Height);
      }
    }
    // The view fitted to the picture's size: a picture zoomed into before
    // does not keep its zoom for this one.
    width_ = picture->GetWidth();
    height_ = picture->GetHeight();
    FitView();
    // The file shows what will be loaded unless the load crops or turns it.
    RECT crop{};
    picture->GetCrop(&crop);
    quickAllowed_ = picture->GetOriginalPath()[0] || (!bcBitmap::IsNonZeroRect(&crop) && picture->GetAngle() == 0);
    gxCopyString(previewPath_, picture->GetPath(), GX_MAX_PATH);
    InvalidatePicture();
    Free(&display_);
    quickFor_[0] = 0;
  }
  if (loading_) {
    cancelLoad_ = 1;
    delete queued_;
    queued_ = picture;
    queuedNone_ = picture == nullptr;
    return 1;
  }
  ClearPicture();
  if (captionButton_) SetWindowText(captionButton_, u"");
  if (picture) {
    if (loader_.joinable()) loader_.join();
    loading_ = true;
    inFlight_ = picture;
    try {
      loader_ = std::thread(LoadThreadProc, LoadStart{this, picture});
    } catch (...) {
      delete picture;
      inFlight_ = nullptr;
      loading_ = false;
    }
    // Tab in the caption box asked for this picture: its caption is typed
    // at once.
    if (captionTab_) BeginCaptionEdit();
    else LayoutCaption();
    return 1;
  }
  captionShown_ = false;
  previewPath_[0] = 0;
  width_ = height_ = 0;
  variant_ = -1;
  for (RECT& r : hot_) r = RECT{};
  RefillHistory();  // emptied and disabled
  loading_ = false;
  LayoutViewArea();
  HidePreviewControls();
  for (HWND s : sliders_)
    if (s) ShowWindow(s, SW_HIDE);
  LayoutCaption();
  return 1;
}

void bcPictureEditor::LoadThreadProc(LoadStart start) {
  // The start record is read before anything else; the reference keeps
  // the state alive while the picture loads. The cursor is the window
  // thread's: it shows the wait cursor while loading is set.
  bcPictureEditor* self = start.editor;
  self->AddRef();
  self->LoadBitmap(start.picture, true);
  self->Release();
}

int32_t bcPictureEditor::LoadProgress(pFILEINFO, pBITMAPHANDLE, uint8_t*, uint32_t, int32_t, int32_t, void* user) {
  auto* self = static_cast<bcPictureEditor*>(user);
  if (self->cancelLoad_.exchange(0)) return -100;
  return 1;
}

int32_t bcPictureEditor::LoadBitmap(bcPicture* picture, bool post) {
  delete working_;
  working_ = new (std::nothrow) bcBitmap;
  if (working_ && picture) {
    working_->SetPath(picture->GetPath());
    working_->Always24Bit(true);
    if (!picture->GetOriginalPath()[0]) {
      RECT crop{};
      picture->GetCrop(&crop);
      working_->SetCrop(&crop);
      working_->SetAngle(picture->GetAngle());
    }
    if (post) cancelLoad_ = 0;
    working_->SetFileReadCallback(LoadProgress, this);
    if (working_->Load()) {
      FILEINFO info{};
      info.uStructSize = sizeof info;
      // The original's own size, before crop and turn: read from the
      // original file whenever there is one (a processed copy that is
      // turned a quarter has the sides the other way round).
      if (picture->GetOriginalPath()[0] && bcBitmap::FileInfo(picture->GetOriginalPath(), &info) == SUCCESS) {
        picture->SetOriginalWidth(info.Width);
        picture->SetOriginalHeight(info.Height);
      } else if (pBITMAPHANDLE h = working_->GetHandle()) {
        // The file's own size: the picture as stored, before crop and turn.
        const FILEINFO& f = working_->GetFileInfo();
        const bool fromFile = f.Width > 0 && f.Height > 0 && !picture->GetOriginalPath()[0];
        // Without its original, a processed copy's sides are turned back.
        const bool turned = !fromFile && picture->GetAngle() % 18000 != 0;
        picture->SetOriginalWidth(fromFile ? f.Width : turned ? h->Height : h->Width);
        picture->SetOriginalHeight(fromFile ? f.Height : turned ? h->Width : h->Height);
      }
    }
    working_->SetFileReadCallback(nullptr, nullptr);
  }
  if (post) PostMessage(window_, kMsgLoadFinished, 0, reinterpret_cast<LPARAM>(picture));
  return 1;
}

int32_t bcPictureEditor::OnLoadFinished(bcPicture* picture) {
  loading_ = false;
  if (loader_.joinable()) loader_.join();
  inFlight_ = nullptr;
  if (queued_ || queuedNone_) {
    delete picture;
    bcPicture* next = queued_;
    queued_ = nullptr;
    queuedNone_ = false;
    return StartLoad(next);
  }
  picture_ = picture;
  return ShowLoadedPicture(picture);
}

int32_t bcPictureEditor::ShowLoadedPicture(bcPicture*) {
  delete backup_;
  backup_ = nullptr;
  if (HasBitmap()) {
    previewPending_ = false;
    modified_ = false;
    cropChanged_ = false;
    width_ = working_->GetHandle()->Width;
    height_ = working_->GetHandle()->Height;
    Free(&previewSource_);
    FitView();
    // Painted at its own size from now on: the full picture is scaled once
    // here instead of at every repaint.
    MakeDisplay();
    RefillHistory();
    if (mode_ == kModePanel) {
      level_ = 0;
      lessEnabled_ = levelMin_ < 0;
      HidePreviewControls();
      InitEffectPanel(picture_);
      RefreshEffectPanel();
    } else if (mode_ == kModeCrop) {
      ClearCropRects();
      EnterCropMode(false);
    }
    if (browser_) {
      PlacePanelPage();
      ShowPanelPage(mode_ == kModePanel);
    }
  } else {
    // A picture that did not load has no history: the previous picture's
    // lines go and the list is disabled.
    RefillHistory();
  }
  // Painted again even where the quick preview stood: that was a reduced
  // copy, and the picture is now shown from the loaded one.
  InvalidatePicture();
  // The caption button shows the picture's caption.
  if (captionShown_ && captionButton_) SetWindowText(captionButton_, caption_.c_str());
  return 1;
}

void bcPictureEditor::ClearPicture() {
  if (hint_) ShowWindow(hint_, SW_HIDE);
  lastApplied_ = -1;
  delete picture_;
  picture_ = nullptr;
  delete working_;
  working_ = nullptr;
  Free(&before_);
  Free(&display_);
  quickFor_[0] = 0;
  FreeVariantGrid();
  previewPending_ = false;
  cropChanged_ = false;
}

// ---- pending changes, close and save ----

int32_t bcPictureEditor::AskSaveChanges() {
  if (confirm_ < 0) return 6;
  bcChangeConfirmation question;
  HWND owner = GetParent(window_) ? GetParent(window_) : window_;
  const int32_t answer = question.DoModal(Instance(), owner, 155);
  if (question.IsDoNotAskChecked()) {
    if (answer == 6) confirm_ = -1;
    if (answer == 7) confirm_ = 0;
  }
  return answer;
}

bool bcPictureEditor::ResolvePendingChange(bool commit) {
  if (applying_) return false;
  if (cropChanged_) {
    bool result = true;
    bool discard = confirm_ == 0;
    if (confirm_ != 0) {
      const int32_t answer = AskSaveChanges();
      if (answer == 2) {
        result = false;
      } else if (answer == 6) {
        CommitCrop();
        RebuildDisplay();
      } else {
        discard = true;
      }
    }
    if (discard) {
      NotifyParent(kNotifyModified);
      modified_ = false;
      if (clearPending_ && picture_) {
        LoadBitmap(picture_, false);
        ShowLoadedPicture(picture_);
        clearPending_ = false;
      }
    }
    cropChanged_ = false;
    cropSaveEnabled_ = false;
    return result;
  }
  if (previewPending_ && confirm_ != 0) {
    const int32_t answer = AskSaveChanges();
    if (answer == 2) return false;
    previewPending_ = false;
    if (answer == 6) {
      ApplySelectedVariant(commit);
      NotifyParent(kNotifyCommitted);
    }
  }
  return true;
}

int32_t bcPictureEditor::QueryClose() {
  if (!ResolvePendingChange(false)) return -1;
  return modified_ ? 1 : 0;
}

namespace {

// Whether two names lead to one file (links and other spellings alike).
bool SameFile(GXCSTR a, GXCSTR b) {
  if (!a || !b || !a[0] || !b[0]) return false;
  struct stat x {}, y {};
  if (stat(kvos::ToUtf8(a).c_str(), &x) == 0 && stat(kvos::ToUtf8(b).c_str(), &y) == 0)
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  return gxComparePaths(a, b) != 0;
}

}  // namespace

int32_t bcPictureEditor::SavePicture(const GXPICEDITPIC* record) {
  if (!record || !record->picturePath) return 0;
  // The files the picture is read from are never written over: a reload
  // (a cleared crop, the next visit's replay of the history) would take
  // the edits twice.
  if (picture_ && (SameFile(record->picturePath, picture_->GetPath()) ||
                   SameFile(record->picturePath, picture_->GetOriginalPath()))) {
    std::fprintf(stderr, "picture editor: not saved: %s is the picture being edited\n",
                 kvos::ToUtf8(record->picturePath).c_str());
    lastSaveError_ = ERROR_INV_PARAMETER;
    return 0;
  }
  busy_ = true;
  // The file never holds a preview that was not accepted: previews are
  // drawn apart from the working bitmap. A backup is the picture below an
  // exposure opened for editing and not replaced, which stays as it is; a
  // save that is written ends that edit, one that fails leaves it open.
  int32_t result = 0;
  if (HasBitmap()) {
    result = working_->Save(record->picturePath, record->quality);
    if (result == 1) {
      delete backup_;
      backup_ = nullptr;
      if (picture_) picture_->SetOriginalPath(record->originalPath);
      modified_ = false;
      previewPending_ = false;
    } else {
      lastSaveError_ = result;
    }
  }
  busy_ = false;
  return result == 1 ? 1 : 0;
}

// ---- history ----

void bcPictureEditor::RefillHistory() {
  history_.clear();
  historySelection_ = -1;
  const HWND control = IsWindow(window_) ? bcBasicDialog::FindControl(window_, kHistoryList) : HWND();
  if (control) SendMessage(control, GX_DLM_RESET, 0, 0);
  if (!HasBitmap() || !picture_) {
    historyEnabled_ = false;
    if (control) EnableWindow(control, 0);
    return;
  }
  history_.push_back(String(historyModified_ ? 400 : 401));
  bcLinkedList* list = picture_->GetEffects();
  for (int32_t i = 0; list && i < list->GetSize(); ++i) {
    auto* e = static_cast<bcBitmapEffect*>(list->Get(i));
    history_.push_back(HistoryName(e ? e->GetType() : 0));
  }
  historySelection_ = picture_->GetEffectIndex();
  historyEnabled_ = toolsEnabled_;
  if (control) {
    for (const std::u16string& line : history_)
      SendMessage(control, GX_DLM_ADDITEM, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessage(control, GX_DLM_SELECT, static_cast<WPARAM>(historySelection_), 0);
    EnableWindow(control, historyEnabled_ ? 1 : 0);
  }
}

void bcPictureEditor::MakeDisplay() {
  Free(&display_);
  quickFor_[0] = 0;  // no longer the quick preview
  if (!working_ || !working_->GetHandle()) return;
  const int32_t w = destination_.right - destination_.left, h = destination_.bottom - destination_.top;
  if (w > 0 && h > 0) bcBitmap::ResampleBitmap(working_->GetHandle(), &display_, w, h);
}

void bcPictureEditor::RebuildDisplay() {
  if (!working_ || !working_->GetHandle()) return;
  width_ = working_->GetHandle()->Width;
  height_ = working_->GetHandle()->Height;
  ComputeView();
  previewPath_[0] = 0;
  MakeDisplay();
  if (picture_ && mode_ == kModePanel) RefreshEffectPanel();
  else InvalidatePicture();
}

int32_t bcPictureEditor::AutoFix() {
  if (Loaded() && ResolvePendingChange(true)) {
    // The colour-balanced exposure of level set 4, the master levels left
    // alone, applied and kept on the picture as an exposure.
    ComputeHistograms();
    MakeExposureVariants(true);
    exposure_[4].masterHigh = 0;
    exposure_[4].masterLow = 0;
    const int32_t kind = effect_;
    effect_ = GX_EFFECT_EXPOSURE;
    const int32_t result = ApplyVariant(working_->GetHandle(), 4, false, true);
    effect_ = kind;
    if (result == SUCCESS) {
      SetModified(true);
      NotifyParent(kNotifyContent);
      RefillHistory();
      RebuildDisplay();
      if (mode_ == kModeCrop) EnterCropMode(false);
      InvalidatePicture();
      NotifyParent(kNotifyCommitted);
    }
  }
  RefreshAutoFix();
  return 1;
}

void bcPictureEditor::RefreshAutoFix() {
  bcBitmapEffect* top = picture_ ? picture_->GetTopEffect() : nullptr;
  autoFixEnabled_ = toolsEnabled_ && picture_ && !(top && top->GetType() == GX_EFFECT_EXPOSURE);
  if (HWND b = bcBasicDialog::FindControl(window_, 3)) EnableWindow(b, autoFixEnabled_ ? 1 : 0);
}

int32_t bcPictureEditor::StepBack() {
  if (picture_ && picture_->GetEffectIndex() > 0) GoToHistory(picture_->GetEffectIndex() - 1);
  return 1;
}

int32_t bcPictureEditor::StepForward() {
  if (picture_ && picture_->GetEffects() && picture_->GetEffectIndex() < picture_->GetEffects()->GetSize())
    GoToHistory(picture_->GetEffectIndex() + 1);
  return 1;
}

int32_t bcPictureEditor::GoToHistory(int32_t target) {
  if (!Loaded() || !ResolvePendingChange(true)) return 0;
  bcLinkedList* list = picture_->GetEffects();
  if (target < 0 || !list || target > list->GetSize()) return 0;
  GXPICINFO info{};
  picture_->GetPicInfo(&info);
  const int32_t index = picture_->GetEffectIndex();
  bool ok = true;
  if (index < target) {
    ok = working_->ApplyEffects(list, index, target, &info) == SUCCESS;
  } else if (index > target) {
    // Replayed from the file with the crop and turn the picture has now
    // (the bitmap's own were those of its first load).
    RECT crop{};
    picture_->GetCrop(&crop);
    working_->SetCrop(&crop);
    working_->SetAngle(picture_->GetAngle());
    ok = picture_->GetOriginalPath()[0] ? working_->LoadBitmapW(picture_->GetOriginalPath()) != 0
                                        : working_->Load() != 0;
    if (ok && target > 0) ok = working_->ApplyEffects(list, 0, target, &info) == SUCCESS;
  }
  if (ok && index != target) {
    picture_->SetEffectIndex(target);
    if (mode_ == kModePanel) InitEffectPanel(picture_);
    RebuildDisplay();
    RefillHistory();
  }
  lastApplied_ = -1;
  if (mode_ == kModeCrop) EnterCropMode(false);
  SetModified(true);
  NotifyParent(kNotifyContent);
  RefreshAutoFix();
  return ok ? 1 : 0;
}

// ---- one-step edits ----

int32_t bcPictureEditor::Flip(bool horizontal) {
  if (cropChanged_) {
    cropChanged_ = false;
    ResetCrop();
  }
  if (!Loaded() || !ResolvePendingChange(true)) return 0;
  const GX_EFFECT_TYPE kind = horizontal ? GX_EFFECT_MIRROR_H : GX_EFFECT_MIRROR_V;
  const int32_t result = horizontal ? working_->FlipHorizontal() : working_->FlipVertical();
  if (result) {
    bcBitmapEffect* top = picture_->GetTopEffect();
    if (top && top->GetType() == kind) {
      picture_->RemoveTopEffect();
    } else if (auto* e = new (std::nothrow) bcBitmapEffect(kind)) {
      picture_->AddEffect(e);
    }
    RefillHistory();
  }
  RebuildDisplay();
  if (mode_ == kModePanel) {
    Free(&previewSource_);
    bcBitmap::CopyBitmap(&previewSource_, working_->GetHandle());
    RefreshEffectPanel();
  } else if (Held(dimmed_)) {
    horizontal ? bcBitmap::FlipHorizontal(&dimmed_) : bcBitmap::FlipVertical(&dimmed_);
  }
  if (IsWindow(window_)) InvalidateRect(window_, nullptr, 0);
  SetModified(true);
  NotifyParent(kNotifyContent);
  return result;
}

int32_t bcPictureEditor::Rotate(int32_t angle) {
  if (!Loaded() || !working_->Rotate(angle)) return 0;
  picture_->Rotate(angle);
  // The picture is replayed turned first and then through its effects. A
  // flip made before a quarter turn runs along the other axis of the
  // turned picture: each flip of the history (those undone too, for their
  // redo) is turned with the picture, so that replaying gives what the
  // user made, in the order it was made.
  if (angle % 18000 != 0) {
    if (bcLinkedList* list = picture_->GetEffects()) {
      for (int32_t i = 0; i < list->GetSize(); ++i) {
        auto* e = static_cast<bcBitmapEffect*>(list->Get(i));
        if (!e) continue;
        if (e->GetType() == GX_EFFECT_MIRROR_H)
          e->SetType(GX_EFFECT_MIRROR_V);
        else if (e->GetType() == GX_EFFECT_MIRROR_V)
          e->SetType(GX_EFFECT_MIRROR_H);
      }
      RefillHistory();
    }
  }
  width_ = working_->GetHandle()->Width;
  height_ = working_->GetHandle()->Height;
  FitView();
  if (mode_ == kModePanel) {
    // Made again for the turned picture: an exposure open for editing had
    // its picture below read unturned.
    InitEffectPanel(picture_);
    Free(&previewSource_);
    bcBitmap::CopyBitmap(&previewSource_, working_->GetHandle());
    RefreshEffectPanel();
  } else {
    if (mode_ == kModeCrop) {
      if (Held(dimmed_)) bcBitmap::Rotate(&dimmed_, angle);
      bcBitmap::RotateRect(&cropPixels_, height_, width_, angle);
      cropScreen_ = PictureToScreenRect(cropPixels_);
      lastCrop_ = cropScreen_;
      if (angle % 18000 != 0) std::swap(aspectWidth_, aspectHeight_);
    }
    InvalidatePicture();
  }
  SetModified(true);
  NotifyParent(kNotifyContent);
  RebuildDisplay();
  NotifyParent(kNotifyCommitted);
  return 1;
}

int32_t bcPictureEditor::RemoveRedEye() {
  if (!Loaded()) return 0;
  RECT area = redEyeHover_;
  area.left += 1 - pictureArea_.left;
  area.right += 1 - pictureArea_.left;
  area.top += 1 - pictureArea_.top;
  area.bottom += 1 - pictureArea_.top;
  area = ScreenToPictureRect(area);
  int32_t strength = 142;
  if (lastRedEye_.x != -1000 || lastRedEye_.y != -1000) {
    if (std::abs(mouseDown_.x - lastRedEye_.x) <= 2 && std::abs(mouseDown_.y - lastRedEye_.y) <= 2) strength = 132;
  }
  GXREDEYE r{area.left, area.top, area.right, area.bottom, strength};
  working_->ApplyEffect(&r, nullptr);
  InvalidatePicture();
  RECT crop{};
  picture_->GetCrop(&crop);
  RECT original = area;
  bcBitmap::ToOriginalRect(&original, &crop, static_cast<int32_t>(picture_->GetAngle()),
                           picture_->GetOriginalWidth(), picture_->GetOriginalHeight());
  if (auto* e = new (std::nothrow) bcBitmapEffect(GX_EFFECT_REDEYE)) {
    e->SetInt(1, original.left);
    e->SetInt(2, original.top);
    e->SetInt(3, original.right);
    e->SetInt(4, original.bottom);
    e->SetInt(5, strength);
    picture_->AddEffect(e);
  }
  RefillHistory();
  SetModified(true);
  NotifyParent(kNotifyContent);
  return 1;
}

const CropPreset* FindCropPreset(int32_t command) {
  static const CropPreset presets[] = {
      {127, 1, 0, 0}, {139, 2, 7, 10}, {128, 3, 4, 6}, {129, 4, 5, 7},
      {130, 5, 8, 10}, {131, 6, 1, 1}, {146, 7, -1, -1},
  };
  for (const CropPreset& p : presets)
    if (p.command == command) return &p;
  return nullptr;
}

bool bcPictureEditor::FullCrop() const {
  return cropPixels_.left == 0 && cropPixels_.top == 0 && cropPixels_.right == width_ &&
         cropPixels_.bottom == height_;
}

void bcPictureEditor::SetCropPreset(int32_t command) {
  const CropPreset* p = FindCropPreset(command);
  if (!p) return;
  const bool whole = FullCrop() || bcBitmap::IsNonZeroRect(&cropPixels_) == false;
  constraint_ = p->constraint;
  if (command != 127) {
    if (p->aspectWidth < 0) {
      HDC dc = gxGetScreenDC();
      aspectWidth_ = gxGetDeviceCaps(dc, 8);
      aspectHeight_ = gxGetDeviceCaps(dc, 10);
    } else {
      aspectWidth_ = p->aspectWidth;
      aspectHeight_ = p->aspectHeight;
    }
    if (!whole) cropChanged_ = true;
    if (constraint_ != 7 && orientation_ == 111) std::swap(aspectWidth_, aspectHeight_);
    if (!whole) {
      // The shape fitted into the rectangle drawn; one it would empty is
      // left as it was.
      const RECT before = cropPixels_;
      const RECT fitted = ConstrainCrop(7, cropScreen_);
      SetCropPixels(fitted.right > fitted.left && fitted.bottom > fitted.top ? fitted : before);
    }
  }
  if (cropChanged_) {
    cropSaveEnabled_ = true;
    SetModified(true);
    NotifyParent(kNotifyContent);
  }
  RefreshCropButtons();
}

void bcPictureEditor::ResetCrop() {
  cropPixels_ = RECT{0, 0, width_, height_};
  cropScreen_ = PictureToScreenRect(cropPixels_);
  lastCrop_ = cropScreen_;
}

void bcPictureEditor::SetCropPixels(const RECT& rect) {
  cropPixels_ = rect;
  cropScreen_ = PictureToScreenRect(cropPixels_);
  lastCrop_ = cropScreen_;
  InvalidatePicture();
}

void bcPictureEditor::ClearCropRects() {
  cropPixels_ = RECT{};
  cropScreen_ = RECT{};
}

}  // namespace pictool
