// Tools, modes and zoom; the view geometry: which part of the picture is
// shown where, and the conversions between screen points and pixels; the
// picture painted for a host or handed to it as a DIB.
#include <cmath>

#include "bcbcc/kitbind.h"
#include "editor.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/themetext.h"
#include "gxwin/tooltip.h"

namespace pictool {

// Switches the editor between its tools and works out which part of the picture is shown where.
// Commands go through SelectTool, which leaves the old mode and enters the new one with SetMode;
// that lays out the view area, computes the view and places the panels, in this order.
// LayoutViewArea gives pictureArea_, and ComputeView turns it with pan_ and scale_ into source_ in
// picture pixels and destination_ on screen. The point conversions read just these two rectangles,
// so they are valid only after ComputeView has run. The output for a host works from the working
// bitmap and takes no account of zoom.
EffectLevels LevelsOfEffect(int32_t kind) {
  switch (kind) {
    case 1: return {6, -1, 10};
    case 2: return {7, 0, 10};
    case 3: return {10, -5, 10};
    case 5: return {15, -3, 6};
    case 7: return {11, -5, 6};
    case 8: return {12, 0, 6};
    case 9: return {16, 0, 2};
    case 10: return {14, 0, 2};
    case 11: return {13, 0, 5};
    case 12:
    case 13:
    case 16: return {17, -1, 10};
    default: return {0, 0, 10};
  }
}

// Grows by 1.3 and cuts to one decimal: 1.0, 1.3, 1.6 (from 1.69), 2.0 (from 2.08).
double ZoomInStep(double m) { return std::floor(m * 1.3 * 10.0) / 10.0; }
// Not an exact inverse of ZoomInStep, because both cut downwards: from 2.0 it goes to 1.5, 1.1 and
// then 1.0. The lower bound of 1.0 is the fitted size.
double ZoomOutStep(double m) {
  const double next = std::floor(m / 1.3 * 10.0) / 10.0;
  return next < 1.0 ? 1.0 : next;
}

// ---- tools and commands ----

int32_t bcPictureEditor::RunCommand(WPARAM flag, int32_t command) {
  // A pending change that can't be resolved stops the command before any state is touched; the
  // return value is 1 all the same.
  if (!ResolvePendingChange(true)) return 1;
  command_ = command;
  switch (command) {
    case 1: SelectTool(kToolHand); break;
    case 4: {
      const int32_t compact = static_cast<int32_t>(flag & 1);
      const bool switchLayout = compact != compactCrop_;
      if (switchLayout) compactCrop_ = compact;
      SelectTool(kToolCrop);
      // SelectTool sets up the crop mode only when it isn't already active, so a change of layout
      // within the mode has to be worked out here. The crop rectangle on screen is derived again
      // from its pixels, since the view has moved and changed size.
      if (switchLayout) {
        LayoutViewArea();
        ComputeView();
        FitView();
        cropScreen_ = PictureToScreenRect(cropPixels_);
        lastCrop_ = cropScreen_;
      }
      break;
    }
    case 5: SelectTool(kToolRedEye); break;
    // The tool comes first, so that the panel mode is already active when SelectEffect lays the
    // panel out.
    case 6: SelectTool(kToolTouchUp); SelectEffect(1); break;
    case 7: SelectTool(kToolTouchUp); SelectEffect(2); break;
    case 8:
    case 9:
    case 17: SelectTool(kToolTouchUp); SelectEffect(16); break;
    case 10: SelectTool(kToolEffects); SelectEffect(3); break;
    case 11: SelectTool(kToolEffects); SelectEffect(7); break;
    case 12: SelectTool(kToolEffects); SelectEffect(8); break;
    case 13: SelectTool(kToolEffects); SelectEffect(11); break;
    case 14: SelectTool(kToolEffects); SelectEffect(10); break;
    case 15: SelectTool(kToolEffects); SelectEffect(5); break;
    case 16: SelectTool(kToolEffects); SelectEffect(9); break;
    default: break;  // 2, 3: a repaint only
  }
  // Set again because SelectTool and SelectEffect store commands of their own. Command 8, for
  // instance, selects effect 16, whose table entry sets command_ to 17; this puts 8 back.
  command_ = command;
  if (IsWindow(window_)) InvalidateRect(window_, nullptr, 0);
  return 1;
}

int32_t bcPictureEditor::SelectTool(int32_t tool) {
  if (!ResolvePendingChange(true)) return 1;
  // Has to be read before tool_ is overwritten; it decides below whether the view is fitted again
  // after the panel.
  const bool fromPanel = tool_ == kToolTouchUp || tool_ == kToolEffects;
  tool_ = tool;
  if (tool == kToolCrop) {
    command_ = 4;
    // Choosing the crop tool again while it is active keeps the present crop rectangle.
    if (mode_ != kModeCrop) {
      // LeaveMode acts on the old mode_, so it must come before SetMode.
      LeaveMode();
      ClearCropRects();
      SetMode(kModeCrop);
      FitView();
      EnterCropMode(false);
      zoomEnabled_ = false;
    }
  } else if (tool == kToolRedEye) {
    command_ = 5;
    if (mode_ != kModeRedEye) {
      LeaveMode();
      SetMode(kModeRedEye);
      if (fromPanel) FitView();
    }
  } else if (tool == kToolTouchUp || tool == kToolEffects) {
    // Going between touch-up and effects stays in the panel mode and keeps its preview source.
    // SetMode still runs, because the panel's left edge depends on the tool.
    if (mode_ != kModePanel) LeaveMode();
    SetMode(kModePanel);
    FitView();
    if (!browser_) CreatePanelBrowser();
    if (browser_) {
      PlacePanelPage();
      ShowPanelPage(true);
      InitEffectPanel(picture_);
      if (picture_) RefreshEffectPanel();
      // Placed again in the taller bar; the page itself places its table
      // once it has loaded (notifications 101 to 103).
      PlacePanelPage();
      // The page of the tool, with its captions in this program's texts.
      SendMessage(browser_, GXWB_SETTHEME, 0, ThemeControl(tool == kToolTouchUp ? 23 : 22));
      TranslatePanelPage(browser_);
    } else {
      InitEffectPanel(picture_);
      if (picture_) RefreshEffectPanel();
    }
    zoomEnabled_ = false;
  } else {
    // Any other tool number ends up as the hand tool. tool_ is set before EnterNormalMode since
    // the layout reads it to make room for the caption row.
    tool_ = kToolHand;
    command_ = 1;
    EnterNormalMode(fromPanel);
  }
  // Takes tool_ and not the argument, which may have been replaced by the hand tool above.
  SelectToolItem(tool_);
  lastRedEye_ = POINT{-1000, -1000};
  return 1;
}

void bcPictureEditor::SelectToolItem(int32_t tool) {
  if (!IsWindow(window_)) return;
  // Relies on the tool ids being consecutive from kToolHand to kToolEffects. The item's flag is
  // what DrawToolItem reads; the check message keeps the button itself in step.
  for (int32_t id = kToolHand; id <= kToolEffects; ++id) {
    if (ToolButtonItem* item = FindToolItem(id)) item->selected = id == tool ? 1 : 0;
    HWND button = bcBasicDialog::FindControl(window_, id);
    if (!button) continue;
    SendMessage(button, kButtonSetCheck, id == tool ? 1 : 0, 0);
    InvalidateRect(button, nullptr, 0);
  }
}

// The tests are ordered by precedence: disabled wins over pressed, and pressed over hot, so the
// selected tool doesn't change its look under the mouse.
int32_t ToolItemState(uint32_t itemState, bool selected) {
  if (itemState & ODS_DISABLED) return GX_THEME_DISABLED;
  if (selected || (itemState & (ODS_SELECTED | ODS_CHECKED))) return GX_THEME_PRESSED;
  if (itemState & kItemHot) return GX_THEME_HOT;
  return GX_THEME_NORMAL;
}

int32_t bcPictureEditor::OnDrawItem(int32_t id, const DRAWITEMSTRUCT* item) {
  if (!item || !item->hDC) return 0;
  if (id == kCaptionButton) {
    // The caption button shows the caption in the caption look, lit under
    // the mouse.
    if (!hasCaption_) return 0;
    const int32_t state = (item->itemState & kItemHot) ? GX_THEME_HOT : GX_THEME_NORMAL;
    gxThemeDrawControl(item->hwndItem, item->hDC, u"pmpic_edit_caption", state, &item->rcItem);
    gxThemeDrawControlText(item->hwndItem, item->hDC, u"pmpic_edit_caption", state, caption_.c_str(),
                           static_cast<int32_t>(caption_.size()), 0x22000094, &item->rcItem);
    return 1;
  }
  return DrawToolItem(item);
}

int32_t bcPictureEditor::DrawToolItem(const DRAWITEMSTRUCT* item) {
  if (!item || !item->hDC) return 0;
  const ToolButtonItem* tool = FindToolItem(static_cast<int32_t>(item->CtlID));
  const char16_t* theme = tool ? ThemeName(tool->theme) : nullptr;
  if (!theme) return 0;
  // tool can't be null here, because without it theme is null and the method has already returned.
  const int32_t state = ToolItemState(item->itemState, tool->selected != 0);
  gxThemeDrawControl(item->hwndItem, item->hDC, theme, state, &item->rcItem);
  if (const char16_t* overlay = tool->overlay ? ThemeName(tool->overlay) : nullptr)
    gxThemeDrawControl(item->hwndItem, item->hDC, overlay, state, &item->rcItem);
  return 1;
}

void bcPictureEditor::SelectEffect(int32_t kind) {
  // A pending variant belongs to the old kind, and ApplyVariant picks its table by effect_, so the
  // change must be resolved before effect_ is set.
  if (kind == effect_ || !ResolvePendingChange(true)) return;
  effect_ = kind;
  level_ = 0;
  levelMin_ = 0;
  levelMax_ = 10;
  const EffectLevels l = LevelsOfEffect(kind);
  // Kinds without a command in the table leave command_ as it was.
  if (l.command) command_ = l.command;
  levelMin_ = l.minimum;
  levelMax_ = l.maximum;
  if (kind == GX_EFFECT_EXPOSURE) ComputeHistograms();
  // level_ has just been set to 0, so a step down is possible only with a negative minimum.
  lessEnabled_ = levelMin_ < 0;
  HidePreviewControls();
  SetupEffectSliders();
  InitEffectPanel(picture_);
  if (picture_) RefreshEffectPanel();
  LayoutEffectPanel(mode_ == kModePanel);
}

void bcPictureEditor::EnterNormalMode(bool fit) {
  // The page is hidden and zooming allowed even when the mode is already normal, as the rest is
  // then skipped.
  ShowPanelPage(false);
  zoomEnabled_ = true;
  if (mode_ == kModeNormal) return;
  LeaveMode();
  SetMode(kModeNormal);
  command_ = 1;
  // Ends the replacement of the last effect: the same kind applied after this adds to the picture
  // as it now is. LeaveMode has already freed previewSource_ if the panel was open.
  lastApplied_ = -1;
  if (fit) FitView();
  InvalidatePicture();
}

void bcPictureEditor::HideEffectPanel() {
  // The panel goes: its preview source and state with it.
  if (previewSource_.Flags & BITMAP_ALLOCATED) bcBitmap::FreeBitmap(&previewSource_);
  variant_ = -1;
  gridBuilt_ = false;
  // With no hot areas the thumbnails' old places can no longer be pointed at once the panel is
  // gone.
  hotCount_ = 0;
  FreeVariantGrid();
  for (int32_t id : {100, 101, 102, 103, 104, 118, 138})
    if (HWND b = bcBasicDialog::FindControl(window_, id)) ShowWindow(b, SW_HIDE);
  for (HWND* group : {sliders_, sliderTitles_, sliderTops_, sliderBottoms_})
    for (int32_t i = 0; i < 2; ++i)
      if (group[i]) ShowWindow(group[i], SW_HIDE);
  if (hint_) ShowWindow(hint_, SW_HIDE);
  ShowPanelPage(false);
}

void bcPictureEditor::LeaveMode() {
  // Releases what the current mode holds but leaves mode_ alone; the callers set the next mode
  // right after.
  if (mode_ == kModePanel) {
    HideEffectPanel();
  } else if (mode_ == kModeCrop) {
    if (dimmed_.Flags & BITMAP_ALLOCATED) bcBitmap::FreeBitmap(&dimmed_);
  }
}

void bcPictureEditor::SetMode(int32_t mode) {
  mode_ = mode;
  // The order is fixed: the layout reads mode_, ComputeView needs the size the layout gives, and
  // the crop and red-eye panels are centred by the new view height.
  LayoutViewArea();
  ComputeView();
  LayoutToolPanels();
}

namespace {

// A control of the editor placed at its creation size, shown or hidden.
void Place(HWND window, int32_t id, int32_t x, int32_t y, bool show) {
  HWND c = bcBasicDialog::FindControl(window, id);
  if (!c) return;
  RECT r{};
  GetClientRect(c, &r);
  MoveWindow(c, x, y, r.right - r.left, r.bottom - r.top, 0);
  ShowWindow(c, show ? SW_SHOW : SW_HIDE);
}

void PlaceLabel(HWND label, int32_t x, int32_t y, bool show) {
  if (!label) return;
  RECT r{};
  GetClientRect(label, &r);
  MoveWindow(label, x, y, r.right - r.left, r.bottom - r.top, 0);
  ShowWindow(label, show ? SW_SHOW : SW_HIDE);
}

}  // namespace

void bcPictureEditor::LayoutCropPanel(bool show) {
  RECT client{};
  GetClientRect(window_, &client);
  // Centres a block 180 high, set 13 or so lower, in the view. For a view height of 500 it starts
  // at (320 + 27) / 2 = 173 below the top margin.
  const int32_t x = client.right - 201, y = (viewHeight_ - 180 + 27) / 2 + marginTop_;
  // The constraints down the left column, the orientation and size on the
  // right, the two buttons below.
  static constexpr int32_t kPresets[7] = {127, 131, 139, 128, 129, 130, 146};
  // Seven rows 18 apart end at y + 128, above the buttons at y + 153.
  for (int32_t i = 0; i < 7; ++i) Place(window_, kPresets[i], x, y + 20 + 18 * i, show);
  Place(window_, 111, x + 100, y + 20, show);
  Place(window_, 110, x + 100, y + 38, show);
  Place(window_, 108, x, y + 153, show);
  Place(window_, 112, x + 110, y + 153, show);
  PlaceLabel(constraintLabel_, x, y, show);
  PlaceLabel(orientationLabel_, x + 100, y, show);
  PlaceLabel(dimensionsLabel_, x + 100, y + 74, show);
  PlaceLabel(sizeLabel_, x + 100, y + 92, show);
}

void bcPictureEditor::LayoutRedEyePanel(bool show) {
  RECT client{};
  GetClientRect(window_, &client);
  const int32_t x = client.right - 140, y = (viewHeight_ - 43) / 2 + marginTop_;
  for (int32_t i = 0; i < 3; ++i) Place(window_, 140 + i, x, y + 20 + 20 * i, show);
  PlaceLabel(redEyeLabel_, x, y, show);
}

void bcPictureEditor::LayoutToolPanels() {
  if (!IsWindow(window_)) return;
  // Every panel is visited on each call, with its own condition, so the one being left is hidden
  // by the same pass that shows the new one.
  LayoutCropPanel(mode_ == kModeCrop && !compactCrop_);
  LayoutRedEyePanel(mode_ == kModeRedEye);
  LayoutEffectPanel(mode_ == kModePanel);
  LayoutCaption();
  // The editor's own tip covers the bottom strip.
  if (tips_) {
    RECT client{};
    GetClientRect(window_, &client);
    GXTOOLINFO t{};
    t.cbSize = sizeof t;
    t.hwnd = window_;
    t.rect = RECT{client.left, client.bottom - bottomBar_, client.right, client.bottom};
    SendMessage(tips_, GX_TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&t));
  }
}

// ---- zoom ----

void bcPictureEditor::FitView() {
  pan_ = POINT{viewWidth_ / 2, viewHeight_ / 2};
  // PictureFits tests with scale_, so it has to be 1.0 here to ask whether the picture fits at
  // full size. One that does is not enlarged.
  scale_ = 1.0;
  if (!PictureFits() && width_ > 0 && height_ > 0) {
    // The tighter direction decides: 4000 by 3000 in a view of 800 by 500 gives min(500 / 3000,
    // 800 / 4000), about 0.167.
    fitScale_ = std::min(double(viewHeight_) / height_, double(viewWidth_) / width_);
  } else {
    fitScale_ = 1.0;
  }
  // The zoom steps count from the fitted size, so 1.0 means the whole picture is visible and
  // scale_ is always multiplier_ times fitScale_ afterwards.
  multiplier_ = 1.0;
  scale_ = fitScale_;
  ComputeView();
}

void bcPictureEditor::ZoomInAt(int32_t x, int32_t y) {
  if (scale_ >= 10.0) return;
  // Converted before the scale changes, while source_ and destination_ still describe the view the
  // point was picked in.
  const POINT p = ScreenToPicture(x, y);
  multiplier_ = ZoomInStep(multiplier_);
  scale_ = multiplier_ * fitScale_;
  // Draws the centre towards the point so that it stays about where it was on screen. With p.x =
  // 1000 and pan_.x = 740 the distance of 260 becomes 200, and the new centre is 800. ComputeView
  // then keeps the centre within bounds.
  pan_.x = static_cast<int32_t>(p.x - (p.x - pan_.x) / 1.3);
  pan_.y = static_cast<int32_t>(p.y - (p.y - pan_.y) / 1.3);
  ComputeView();
  // The pixel rectangle is the lasting one; its screen form is derived again after every change of
  // view.
  cropScreen_ = PictureToScreenRect(cropPixels_);
  lastCrop_ = cropScreen_;
  InvalidatePicture();
}

void bcPictureEditor::ZoomOutAt(int32_t x, int32_t y) {
  // At 1.0 the picture is fitted, and zooming out goes no further.
  if (multiplier_ <= 1.0) return;
  const POINT p = ScreenToPicture(x, y);
  multiplier_ = ZoomOutStep(multiplier_);
  scale_ = multiplier_ * fitScale_;
  // The reverse of ZoomInAt: the centre moves away from the point by the same factor.
  pan_.x = static_cast<int32_t>(p.x - (p.x - pan_.x) * 1.3);
  pan_.y = static_cast<int32_t>(p.y - (p.y - pan_.y) * 1.3);
  ComputeView();
  cropScreen_ = PictureToScreenRect(cropPixels_);
  lastCrop_ = cropScreen_;
  InvalidatePicture();
}

// ---- geometry ----

void bcPictureEditor::LayoutViewArea() {
  RECT client{};
  if (IsWindow(window_)) GetClientRect(window_, &client);
  // The view lies in the part of the client area the parent leaves the
  // editor.
  const RECT content = QueryPaintArea(HDC());
  // The side panel: beside the red-eye tool and the crop tool's normal
  // layout the view gives up 216 pixels (when it has more than 211); the
  // effect panel starts 211 pixels left of the content's right edge for the
  // touch-up tool, and at three quarters of the client's width for the
  // effects tool unless that leaves it less than 212 pixels.
  const int32_t width = content.right - content.left - marginLeft_ - marginRight_;
  const bool side = mode_ == kModeRedEye || (mode_ == kModeCrop && !compactCrop_ && width > 211);
  int32_t panelLeft = content.right;
  if (mode_ == kModePanel) {
    const int32_t quarters = client.left + (client.right - client.left) * 3 / 4;
    // With the content as wide as the client, 1000 pixels put the effects panel at 750, leaving
    // 250. At 800 pixels only 200 would be left, so it starts at 800 - 211 = 589 instead.
    panelLeft = tool_ == kToolEffects && content.right - quarters >= 212 ? quarters : content.right - 211;
    panelLeft = std::max<int32_t>(panelLeft, 0);
  }
  // The view keeps its bottom margin whether or not a panel page makes the
  // bottom bar taller: 40, and 20 more beside the effect panel.
  const int32_t bottom = mode_ == kModePanel ? 60 : 40;
  pictureArea_.left = content.left + marginLeft_;
  pictureArea_.top = content.top + marginTop_;
  pictureArea_.right = mode_ == kModePanel ? panelLeft - marginRight_ : content.right - marginRight_ - (side ? 216 : 0);
  pictureArea_.bottom = content.bottom - bottom;
  // The caption row under the picture, with the move tool.
  if (tool_ == kToolHand && captionShown_) pictureArea_.bottom -= 14;
  // Without the bottom strip (style 0x02) the picture takes the whole
  // content area, less a side panel, and has no caption row.
  if (NoStrip()) {
    pictureArea_.left = content.left;
    pictureArea_.top = content.top;
    pictureArea_.right = mode_ == kModePanel ? panelLeft : content.right - (side ? 216 : 0);
    pictureArea_.bottom = content.bottom;
  }
  // In a very small window the margins can cross; the area then becomes empty rather than
  // negative, and the view sizes below stay at 0 or more.
  if (pictureArea_.right < pictureArea_.left) pictureArea_.right = pictureArea_.left;
  if (pictureArea_.bottom < pictureArea_.top) pictureArea_.bottom = pictureArea_.top;
  viewWidth_ = pictureArea_.right - pictureArea_.left;
  viewHeight_ = pictureArea_.bottom - pictureArea_.top;
}

bool bcPictureEditor::PictureFits() const {
  // Sizes are cut to whole pixels first, and the height may exceed the view by one pixel and still
  // count as fitting.
  return std::floor(width_ * scale_) <= viewWidth_ && std::floor(height_ * scale_) <= viewHeight_ + 1;
}

void bcPictureEditor::ComputeView() {
  const double z = scale_ > 0 ? scale_ : 1.0;
  // Half the view measured in picture pixels, the unit of pan_.
  const double halfW = viewWidth_ / z / 2, halfH = viewHeight_ / z / 2;
  // A picture narrower than the view is centred; otherwise the centre is held so that no empty
  // strip shows at a side. Width 4000 at scale 0.5 in a view of 800 gives a half of 800, so pan_.x
  // stays between 800 and 3200.
  if (viewWidth_ > width_ * z) {
    pan_.x = width_ / 2;
  } else {
    pan_.x = static_cast<int32_t>(std::max<double>(pan_.x, halfW));
    pan_.x = static_cast<int32_t>(std::min<double>(pan_.x, width_ - halfW));
  }
  if (viewHeight_ > height_ * z) {
    pan_.y = height_ / 2;
  } else {
    pan_.y = static_cast<int32_t>(std::max<double>(pan_.y, halfH));
    pan_.y = static_cast<int32_t>(std::min<double>(pan_.y, height_ - halfH));
  }
  const RECT v{static_cast<int32_t>(pan_.x - halfW), static_cast<int32_t>(pan_.y - halfH),
               static_cast<int32_t>(pan_.x + halfW), static_cast<int32_t>(pan_.y + halfH)};
  // v can reach beyond the picture when the view is larger; source_ is the part that really
  // exists.
  source_ = RECT{std::max(v.left, 0), std::max(v.top, 0), std::min(v.right, width_), std::min(v.bottom, height_)};
  const int32_t vw = v.right - v.left, vh = v.bottom - v.top;
  // What was cut off v becomes an empty margin on screen. A picture 400 wide at scale 1 in a view
  // of 800 has v from -200 to 600 and source_ from 0 to 400, so destination_ runs from 200 to 800
  // - 200 = 600. The products are taken in 64 bits against overflow, and a view of no size leaves
  // destination_ unchanged.
  if (vw != 0 && vh != 0) {
    const int64_t areaW = pictureArea_.right - pictureArea_.left, areaH = pictureArea_.bottom - pictureArea_.top;
    destination_.left = static_cast<int32_t>(int64_t(source_.left - v.left) * viewWidth_ / vw);
    destination_.top = static_cast<int32_t>(int64_t(source_.top - v.top) * viewHeight_ / vh);
    destination_.right = static_cast<int32_t>(areaW + int64_t(source_.right - v.right) * viewWidth_ / vw);
    destination_.bottom = static_cast<int32_t>(areaH + int64_t(source_.bottom - v.bottom) * viewHeight_ / vh);
  }
}

// Takes points relative to the picture area, not the client area, because destination_ is measured
// that way. Adding 0.5 before floor rounds to the nearest pixel, for negative values too. The
// result isn't limited to the picture, and an empty view gives 0, 0.
POINT bcPictureEditor::ScreenToPicture(int32_t x, int32_t y) const {
  const int32_t dw = destination_.right - destination_.left, dh = destination_.bottom - destination_.top;
  const int32_t sw = source_.right - source_.left, sh = source_.bottom - source_.top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return POINT{0, 0};
  return POINT{static_cast<int32_t>(std::floor(source_.left + 0.5 + double(int64_t(x - destination_.left) * sw) / dw)),
               static_cast<int32_t>(std::floor(source_.top + 0.5 + double(int64_t(y - destination_.top) * sh) / dh))};
}

int32_t bcPictureEditor::GetPictureSize(int32_t* size) const {
  if (!size) return 0;
  // In crop mode the size is that of the crop rectangle, the picture as it would be after
  // cropping.
  if (mode_ == kModeCrop) {
    size[0] = cropPixels_.right - cropPixels_.left;
    size[1] = cropPixels_.bottom - cropPixels_.top;
  } else {
    size[0] = width_;
    size[1] = height_;
  }
  return 1;
}

// The inverse of ScreenToPicture up to rounding: when the picture is shown reduced, several pixels
// share one screen point, so a round trip may not return the same pixel.
POINT bcPictureEditor::PictureToScreen(int32_t x, int32_t y) const {
  const int32_t sw = source_.right - source_.left, sh = source_.bottom - source_.top;
  if (sw == 0 || sh == 0) return POINT{0, 0};
  const int32_t dw = destination_.right - destination_.left, dh = destination_.bottom - destination_.top;
  return POINT{static_cast<int32_t>(std::floor(destination_.left + 0.5 + double(int64_t(dw) * (x - source_.left)) / sw)),
               static_cast<int32_t>(std::floor(destination_.top + 0.5 + double(int64_t(dh) * (y - source_.top)) / sh))};
}

RECT bcPictureEditor::ScreenToPictureRect(const RECT& r) const {
  const POINT a = ScreenToPicture(r.left, r.top), b = ScreenToPicture(r.right, r.bottom);
  return RECT{a.x, a.y, b.x, b.y};
}

RECT bcPictureEditor::PictureToScreenRect(const RECT& r) const {
  const POINT a = PictureToScreen(r.left, r.top), b = PictureToScreen(r.right, r.bottom);
  return RECT{a.x, a.y, b.x, b.y};
}

bool bcPictureEditor::InsideShownPicture(int32_t x, int32_t y) const {
  // Unlike the conversions this takes client coordinates, so the area's corner is added. The right
  // and bottom edges count as inside.
  return x >= destination_.left + pictureArea_.left && x <= destination_.right + pictureArea_.left &&
         y >= destination_.top + pictureArea_.top && y <= destination_.bottom + pictureArea_.top;
}

// ---- the picture for a host ----

int32_t bcPictureEditor::PaintPicture(HDC dc, const RECT* destination) {
  if (!picture_ || !HasBitmap() || !dc || !destination) return 0;
  pBITMAPHANDLE h = working_->GetHandle();
  RECT source{0, 0, h->Width, h->Height};
  // A crop rectangle without width or height is ignored and the whole picture is painted.
  if (mode_ == kModeCrop && cropPixels_.right != cropPixels_.left && cropPixels_.bottom != cropPixels_.top)
    source = cropPixels_;
  return bckit::L_PaintDC(dc, h, &source, nullptr, destination, nullptr, SRCCOPY_KIT) == SUCCESS ? 1 : 0;
}

void* bcPictureEditor::GetDisplayDib(int32_t maxWidth, int32_t maxHeight) {
  if (!picture_ || !HasBitmap() || maxWidth <= 0 || maxHeight <= 0) return nullptr;
  BITMAPHANDLE copy{};
  if (bcBitmap::CopyBitmap(&copy, working_->GetHandle()) != SUCCESS) return nullptr;
  // From here on each failure has to go through this, as the copy is owned by this method.
  const auto fail = [&]() -> void* {
    bcBitmap::FreeBitmap(&copy);
    return nullptr;
  };
  // The working bitmap stays untouched; the crop is made on the copy alone.
  if (cropChanged_) {
    const RECT crop = cropPixels_;
    if (!bcBitmap::Crop(&copy, &crop)) return fail();
  }
  double w = 0, h = 0;
  bcCalcDisplay(static_cast<uint32_t>(maxWidth), static_cast<uint32_t>(maxHeight), static_cast<uint32_t>(copy.Width),
                static_cast<uint32_t>(copy.Height), nullptr, nullptr, &w, &h);
  const int32_t width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
  // A very long, narrow picture can come out with a side of 0 after the cut to whole pixels, which
  // is treated as a failure.
  if (width <= 0 || height <= 0 || bckit::L_SizeBitmap(&copy, width, height, SIZE_RESAMPLE) != SUCCESS) return fail();
  // On success the copy isn't freed here, since the kit turns its data over to the DIB; the DIB
  // then belongs to the caller.
  void* dib = bckit::L_ChangeToDIB(&copy, 2);
  return dib ? dib : fail();
}

}  // namespace pictool
