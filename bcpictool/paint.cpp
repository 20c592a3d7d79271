// The editor's painting: the background around the picture, the bottom
// bar, the side panel with its title, the picture in the form the mode
// needs (display or working bitmap, the crop view with its dimmed bands,
// the effect preview or the picture before it) and, in the effect panel,
// the eight variant thumbnails with the chosen one framed.
#include <algorithm>

#include "bcbcc/kitbind.h"
#include "editor.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/editorsupport.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/themetext.h"

namespace pictool {

namespace {

constexpr int32_t kPanelWidth = 211, kTitleHeight = 27, kFrame = 4;

bool Held(const BITMAPHANDLE& b) { return (b.Flags & BITMAP_ALLOCATED) != 0; }
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT Offset(const RECT& r, int32_t dx, int32_t dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

void Fill(HDC dc, const RECT& r, HBRUSH brush) {
  if (!Empty(r)) gxFillRect(dc, &r, brush);
}

// A theme control where the theme has a look for it, else a plain fill.
void Theme(HWND window, HDC dc, const char16_t* control, const RECT& r, HBRUSH fallback) {
  if (Empty(r)) return;
  if (!gxThemeDrawControl(window, dc, control, 1, &r)) gxFillRect(dc, &r, fallback);
}

void Paint(HDC dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT& destination, const RECT& clip) {
  if (!bitmap || !Held(*bitmap) || Empty(destination)) return;
  bckit::L_PaintDC(dc, bitmap, source, nullptr, &destination, &clip, SRCCOPY_KIT);
}

}  // namespace

HBRUSH bcPictureEditor::BackgroundBrush() const { return gxGetStockBrush(8); }

std::u16string bcPictureEditor::PanelTitle() const {
  if (mode_ == kModePanel) return EffectName(effect_);
  if (mode_ == kModeRedEye) return String(137);
  if (mode_ == kModeCrop) return String(148);
  return u"";
}

RECT bcPictureEditor::PanelRect() const {
  RECT client{};
  if (IsWindow(window_)) GetClientRect(window_, &client);
  const RECT available = QueryPaintArea(HDC());
  const int32_t bottom = client.bottom - bottomBar_;
  if (mode_ == kModeRedEye || (mode_ == kModeCrop && !compactCrop_))
    return RECT{std::max<int32_t>(0, available.right - kPanelWidth), 0, client.right, bottom};
  return RECT{PanelLeft(), available.top, available.right, bottom};
}

int32_t bcPictureEditor::PanelLeft() const {
  if (mode_ == kModePanel) return pictureArea_.right + marginRight_;
  return std::max<int32_t>(0, QueryPaintArea(HDC()).right - kPanelWidth);
}

void bcPictureEditor::FreeVariantGrid() {
  if (Held(grid_)) bcBitmap::FreeBitmap(&grid_);
  grid_ = BITMAPHANDLE{};
}

void bcPictureEditor::OnPaint() {
  PAINTSTRUCT ps{};
  HDC dc = gxBeginPaint(window_, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(window_, &client);
  const RECT& clip = ps.rcPaint;
  const int32_t barTop = client.bottom - bottomBar_;
  const RECT available = QueryPaintArea(dc);

  // A parent that draws the editor's background (style 0x10) is asked
  // before and after; when it answers, the editor leaves the background
  // to it.
  const HWND parent = GetParent(window_);
  const bool parentDraws = (gxGetWindowStyle(window_) & 0x10) != 0 && parent;
  const auto askParent = [&](uint32_t action) -> LRESULT {
    DRAWITEMSTRUCT item{};
    item.CtlType = 4098;
    item.CtlID = static_cast<uint32_t>(gxGetWindowId(window_));
    item.itemAction = action;
    item.hwndItem = window_;
    item.hDC = dc;
    item.rcItem = available;
    return SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
  };
  // While a picture loads, a reduced copy of its file stands in for it.
  quickNow_ = previewPath_[0] && multiplier_ == 1.0 && mode_ != kModeCrop && loading_ && DrawQuickPreview(previewPath_);
  const bool drawnByParent = parentDraws && askParent(0) != 0;
  if (!drawnByParent) PaintBackground(dc, client, barTop);
  // The picture area never paints into the bottom bar, where a panel page
  // and its frame stand.
  const int32_t saved = gxSaveDC(dc);
  gxIntersectClipRect(dc, client.left, client.top, client.right, barTop);
  if (!drawnByParent) FillAroundPicture(dc);
  // Around the picture lies the background just drawn, the editor's or
  // the parent's: the picture is painted without it.
  aroundDrawn_ = true;
  DrawPicture(dc, clip);
  if (saved) gxRestoreDC(dc, saved);
  aroundDrawn_ = false;
  if (mode_ == kModePanel) DrawEffectPanel(dc, clip);
  if (parentDraws) askParent(1);
  EndPaint(window_, &ps);
}

void bcPictureEditor::PaintBackground(HDC dc, const RECT& client, int32_t barTop) {
  HBRUSH background = BackgroundBrush();
  // Around the picture area, down to the bottom bar.
  Fill(dc, RECT{client.left, client.top, client.right, pictureArea_.top}, background);
  Fill(dc, RECT{client.left, pictureArea_.top, pictureArea_.left, barTop}, background);
  Fill(dc, RECT{pictureArea_.right, pictureArea_.top, client.right, barTop}, background);
  Fill(dc, RECT{pictureArea_.left, pictureArea_.bottom, pictureArea_.right, barTop}, background);
  // The side panel of the red-eye tool and the crop tool (the effects'
  // panel is drawn with its grid).
  if (mode_ == kModeRedEye || (mode_ == kModeCrop && !compactCrop_)) {
    const RECT p = PanelRect();
    DrawPanelTitle(dc, RECT{p.left, p.top, p.right, p.top + kTitleHeight});
    DrawPanelBackground(window_, dc, RECT{p.left, p.top + kTitleHeight, p.right, p.bottom});
  }
  // The parent hears that the background is drawn (message 1143: the
  // control id; the context, kind 14 and the client rectangle).
  if (HWND parent = GetParent(window_)) {
    RECT whole = client;
    struct {
      HDC dc;
      int32_t kind;
      RECT* rect;
    } notice{dc, 14, &whole};
    SendMessage(parent, 1143, static_cast<WPARAM>(gxGetWindowId(window_)), reinterpret_cast<LPARAM>(&notice));
  }
  DrawToolsBackground(dc, client, client, false);
}

void bcPictureEditor::DrawPanelBackground(HWND window, HDC dc, const RECT& rect) {
  if (!dc || Empty(rect)) return;
  RECT panel = PanelRect();
  if (window && window != window_ && IsWindow(window) && IsWindow(window_)) {
    // The panel where it lies in the other window.
    POINT editor{0, 0}, other{0, 0};
    ClientToScreen(window_, &editor);
    ClientToScreen(window, &other);
    panel = Offset(panel, editor.x - other.x, editor.y - other.y);
  }
  const bool whole = rect.left == panel.left && rect.top == panel.top && rect.right == panel.right &&
                     rect.bottom == panel.bottom;
  if (whole) {
    Theme(window_, dc, u"pmpic_panel_background", rect, panelBrush_);
    return;
  }
  // A part: the background laid over the whole panel and clipped to the
  // part, so that partial repaints continue the same background.
  const int32_t saved = gxSaveDC(dc);
  gxIntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  Theme(window_, dc, u"pmpic_panel_background", panel, panelBrush_);
  if (saved) gxRestoreDC(dc, saved);
}

void bcPictureEditor::DrawPanelTitle(HDC dc, const RECT& band) {
  DrawPanelBackground(window_, dc, band);
  Theme(window_, dc, u"pmpic_panel_title", band, gxGetStockBrush(9));
  // The title in the title's look, 10 pixels in, centred in the band's
  // height.
  const std::u16string title = PanelTitle();
  const RECT text{band.left + 10, band.top, band.right, band.bottom};
  if (!title.empty())
    gxThemeDrawControlText(window_, dc, u"pmpic_panel_title", GX_THEME_NORMAL, title.c_str(),
                           static_cast<int32_t>(title.size()), 0x22000092, &text);
}

void bcPictureEditor::DrawToolsBackground(HDC dc, const RECT& area, const RECT& client, bool skip) {
  const RECT bar{area.left, client.bottom - bottomBar_, area.right, area.bottom};
  if (Empty(bar)) return;
  Fill(dc, bar, BackgroundBrush());
  Theme(window_, dc, u"pmpic_tools_background", bar, gxGetStockBrush(7));
  if (skip || !IsWindow(browser_) || !IsWindowVisible(browser_)) return;
  // The page's place in the editor's client area, grown by the margins its
  // frame leaves around the content.
  POINT page{0, 0}, editor{0, 0};
  ClientToScreen(browser_, &page);
  ClientToScreen(window_, &editor);
  RECT size{};
  GetClientRect(browser_, &size);
  const RECT inner{page.x - editor.x, page.y - editor.y, page.x - editor.x + size.right, page.y - editor.y + size.bottom};
  RECT content{};
  gxThemeGetContentRect(window_, dc, u"pmpic_menu_background", GX_THEME_NORMAL, &inner, &content);
  const RECT frame{inner.left - (content.left - inner.left), inner.top - (content.top - inner.top),
                   inner.right + (inner.right - content.right), inner.bottom + (inner.bottom - content.bottom)};
  gxThemeDrawControl(window_, dc, u"pmpic_menu_background", GX_THEME_NORMAL, &frame);
}

void bcPictureEditor::DrawPicture(HDC dc, const RECT& clip) {
  HBRUSH background = BackgroundBrush();
  const bool quick = !HasBitmap() && quickNow_ && Held(display_);
  if (!HasBitmap() && !quick) {
    // No picture shown: none, or one still loading without a quick preview.
    Fill(dc, pictureArea_, background);
    return;
  }
  // The picture, or the quick preview standing where it will be; the
  // area around it unless the paint drew it already.
  const RECT dest = Offset(quick ? quickPlace_ : destination_, pictureArea_.left, pictureArea_.top);
  if (!aroundDrawn_) FillAroundPicture(dc);
  // The frame, only where it lies within the picture area.
  RECT frame{dest.left - kFrame, dest.top - kFrame, dest.right + kFrame, dest.bottom + kFrame};
  if (frame.right < pictureArea_.right || frame.bottom < pictureArea_.bottom)
    gxThemeDrawControl(window_, dc, u"pmpic_pic_border", 1, &frame);
  if (quick) {
    quickPreviewDrawn_ = true;
    Paint(dc, &display_, nullptr, dest, clip);
    return;
  }
  if (Empty(source_)) return;
  pBITMAPHANDLE working = working_->GetHandle();
  switch (mode_) {
    case kModePanel: {
      pBITMAPHANDLE shown = nullptr;
      if (variant_ >= 0 && !showingBefore_ && Held(previewResult_)) shown = &previewResult_;
      else if (backup_) shown = Held(display_) ? &display_ : working;
      else if (touchUpAccepted_ && !showingBefore_) shown = working;
      else shown = Held(before_) ? &before_ : working;
      Paint(dc, shown, shown == working ? &source_ : nullptr, dest, clip);
      break;
    }
    case kModeCrop:
      if (Empty(cropScreen_) || !Held(dimmed_)) Paint(dc, working, &source_, dest, clip);
      else DrawCropView(dc, clip);
      break;
    case kModeNormal:
      if (multiplier_ == 1.0 && Held(display_) && display_.Width == dest.right - dest.left &&
          display_.Height == dest.bottom - dest.top)
        Paint(dc, &display_, nullptr, dest, clip);
      else
        Paint(dc, working, &source_, dest, clip);
      break;
    default:
      Paint(dc, working, &source_, dest, clip);
      break;
  }
}

void bcPictureEditor::FillAroundPicture(HDC dc) {
  HBRUSH background = BackgroundBrush();
  const bool quick = !HasBitmap() && quickNow_ && Held(display_);
  if (!HasBitmap() && !quick) return;  // the whole area is filled where the picture would be
  const RECT dest = Offset(quick ? quickPlace_ : destination_, pictureArea_.left, pictureArea_.top);
  Fill(dc, RECT{pictureArea_.left, pictureArea_.top, pictureArea_.right, dest.top}, background);
  Fill(dc, RECT{pictureArea_.left, dest.top, dest.left, dest.bottom}, background);
  Fill(dc, RECT{dest.right, dest.top, pictureArea_.right, dest.bottom}, background);
  Fill(dc, RECT{pictureArea_.left, dest.bottom, pictureArea_.right, pictureArea_.bottom}, background);
}

void bcPictureEditor::DrawCropView(HDC dc, const RECT& clip) {
  pBITMAPHANDLE working = working_->GetHandle();
  const RECT d = Offset(destination_, pictureArea_.left, pictureArea_.top);
  const RECT c = Offset(cropScreen_, pictureArea_.left, pictureArea_.top);
  RECT inner{std::max(c.left, d.left), std::max(c.top, d.top), std::min(c.right, d.right), std::min(c.bottom, d.bottom)};
  if (Empty(inner)) {
    Paint(dc, &dimmed_, &source_, d, clip);
    return;
  }
  // A screen rectangle inside D and its part of the picture.
  const auto part = [&](const RECT& s) {
    const POINT a = ScreenToPicture(s.left - pictureArea_.left, s.top - pictureArea_.top);
    const POINT b = ScreenToPicture(s.right - pictureArea_.left, s.bottom - pictureArea_.top);
    return RECT{a.x, a.y, b.x, b.y};
  };
  const RECT bands[4] = {{d.left, d.top, d.right, inner.top},
                         {d.left, inner.top, inner.left, inner.bottom},
                         {inner.right, inner.top, d.right, inner.bottom},
                         {d.left, inner.bottom, d.right, d.bottom}};
  for (const RECT& b : bands) {
    if (Empty(b)) continue;
    const RECT s = part(b);
    if (!Empty(s)) Paint(dc, &dimmed_, &s, b, clip);
  }
  // The crop itself from its own pixels when all of it is shown.
  const bool whole = inner.left == c.left && inner.top == c.top && inner.right == c.right && inner.bottom == c.bottom;
  const RECT s = whole ? cropPixels_ : part(inner);
  if (!Empty(s)) Paint(dc, working, &s, inner, clip);
}

void bcPictureEditor::DrawEffectPanel(HDC dc, const RECT& clip) {
  HBRUSH panel = panelBrush_;
  const RECT p = PanelRect();
  DrawPanelTitle(dc, RECT{p.left, p.top, p.right, p.top + kTitleHeight});
  const RECT body{p.left, p.top + kTitleHeight, p.right, p.bottom};
  if (!gridBuilt_ || hotCount_ < 10) {
    DrawPanelBackground(window_, dc, body);
    hotCount_ = 2;
    return;
  }
  // Around the grid, then the gaps between and beside its cells.
  const RECT g = hot_[21];
  DrawPanelBackground(window_, dc, RECT{body.left, body.top, body.right, g.top});
  DrawPanelBackground(window_, dc, RECT{body.left, g.top, g.left, g.bottom});
  DrawPanelBackground(window_, dc, RECT{g.right, g.top, body.right, g.bottom});
  DrawPanelBackground(window_, dc, RECT{body.left, g.bottom, body.right, body.bottom});
  if (const int32_t saved = gxSaveDC(dc)) {
    for (int32_t i = 0; i < 8; ++i) gxExcludeClipRect(dc, hot_[i + 2].left, hot_[i + 2].top, hot_[i + 2].right, hot_[i + 2].bottom);
    DrawPanelBackground(window_, dc, g);
    gxRestoreDC(dc, saved);
  }
  // Each cell from its place in the grid bitmap, whose origin is the
  // first cell's top left.
  const bool shown = HasBitmap() && Held(grid_);
  for (int32_t i = 0; i < 8; ++i) {
    const RECT& cell = hot_[i + 2];
    const RECT part = Offset(cell, -hot_[2].left, -hot_[2].top);
    if (shown) Paint(dc, &grid_, &part, cell, clip);
    else Fill(dc, cell, panel);
  }
  if (variant_ >= 0 && variant_ < 8) {
    // Four nested frames, each a pixel further in.
    RECT r = hot_[variant_ + 2];
    const struct {
      int32_t width, brush;
    } frames[] = {{1, 39}, {1, 39}, {2, 5}, {1, 4}};
    for (const auto& f : frames) {
      gxFrame(dc, &r, f.width, f.width, gxGetStockBrush(f.brush));
      r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
  }
  hotCount_ = 10;
}

}  // namespace pictool
