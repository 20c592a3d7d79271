// The editor's furniture beyond the strip buttons: the tooltip window and
// the strip's tips, the caption button with its text box, the labels, the
// progress bar, the panel's two sliders and the Cancel window; caption
// editing, the sliders' effect values and layout, the effect applied with
// progress and cancel, and the mouse cursor.
#include <algorithm>
#include <cstring>

#include "bcbcc/kitbind.h"
#include "editor.h"
#include "gxwin/edit.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/progress.h"
#include "gxwin/statictext.h"
#include "gxwin/tooltip.h"
#include "gxwin/trackbar.h"

namespace pictool {

namespace {

// Creates the editor's child controls, lays them out and turns their messages into editor state.
// The Create methods make the windows at the origin, and the layout methods later place, show or
// hide them by tool, effect and mode. Slider moves become effect values, which switch on the
// preview buttons and redraw the preview. While an effect is applied, a status callback moves the
// progress bar and serves window messages so that it can be cancelled; BeginApplying and
// EndApplying must be paired around it, because they install and restore that callback. Caption
// editing is shared between a button, a text box and the box's own window procedure.
constexpr uint32_t kPopup = 0x80000000u, kSetFont = 0x0030, kKeyDown = 0x0100, kChar = 0x0102;
constexpr uint32_t kButtonGetCheck = 1242, kSliderSetPos = 1029, kSliderSetRange = 1030, kSliderPos = 1412;
// These two window properties tie the caption box to its editor and to the window procedure it had
// before; CaptionEditProc finds both through them.
constexpr const char16_t* kOwnerProp = u"BC_WINDOW_OWNER";
constexpr const char16_t* kPreviousProcProp = u"BC_PREVIOUS_PROC";
constexpr const char16_t* kBackgroundProp = u"BACKGROUND";
// The system's sizing and hand cursors.
enum : uint32_t { kCursorSizeNWSE = 32642, kCursorSizeNESW = 32643, kCursorSizeWE = 32644, kCursorSizeNS = 32645,
                  kCursorHand = 32649 };

HWND Child(HWND parent, const char16_t* cls, const char16_t* text, uint32_t style, int32_t width, int32_t height,
           int32_t id) {
  const RECT r{0, 0, width, height};
  return gxCreateWindow(cls, text, style, &r, parent, id, HINSTANCE(), nullptr);
}

// Moves a control and keeps its size. The size is read from the client rectangle, so this suits
// controls without a border; one with a border would shrink at each call. An empty handle is
// ignored.
void PlaceAt(HWND w, int32_t x, int32_t y, bool show) {
  if (!w) return;
  RECT r{};
  GetClientRect(w, &r);
  MoveWindow(w, x, y, r.right - r.left, r.bottom - r.top, 0);
  ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

// Like PlaceAt, but for controls whose size follows the layout.
void PlaceSized(HWND w, int32_t x, int32_t y, int32_t width, int32_t height, bool show) {
  if (!w) return;
  MoveWindow(w, x, y, width, height, 0);
  ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

// A control that does not exist is passed over, so callers can list ids without checking them.
void Enable(HWND window, int32_t id, bool on) {
  if (HWND c = bcBasicDialog::FindControl(window, id)) EnableWindow(c, on ? 1 : 0);
}

// "%d" of the pattern replaced by a, then by b, cut to max characters.
std::u16string FormatTwo(const char16_t* pattern, int32_t a, int32_t b, size_t max) {
  std::u16string out;
  int32_t which = 0;
  for (const char16_t* p = pattern; *p; ++p) {
    // Only the first two "%d" are replaced; a third would stay as written. With 3 and 12, "%d of
    // %d" becomes "3 of 12".
    if (p[0] == u'%' && p[1] == u'd' && which < 2) {
      const std::string n = std::to_string(which++ == 0 ? a : b);
      out.append(n.begin(), n.end());
      // Steps over the "d"; the loop's own step takes the "%".
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  if (out.size() > max) out.resize(max);
  return out;
}

// Runs ahead of the text box's own procedure to catch the keys that close the box and the loss of
// focus. Whatever it does not handle goes on to the previous procedure.
LRESULT CaptionEditProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* e = reinterpret_cast<bcPictureEditor*>(GetProp(w, kOwnerProp));
  const auto previous = reinterpret_cast<WNDPROC>(GetProp(w, kPreviousProcProp));
  // Messages that arrive after the procedure is replaced but before the property is set end here.
  if (!previous) return DefWindowProc(w, message, wParam, lParam);
  const bool closingKey = wParam == GX_VK_TAB || wParam == GX_VK_RETURN || wParam == GX_VK_ESCAPE;
  switch (message) {
    case WM_DESTROY:
      // The previous procedure is put back before it sees the destruction, so later messages go to
      // it directly.
      gxSetWindowProc(w, previous);
      return previous(w, message, wParam, lParam);
    case WM_KILLFOCUS:
      // Leaving the box by a click elsewhere takes the text just as Enter does.
      if (e) e->EndCaptionEdit();
      return previous(w, message, wParam, lParam);
    case kKeyDown:
      if (!closingKey) break;
      if (e) e->OnCaptionKey(static_cast<uint32_t>(wParam));
      return 0;
    case kChar:
      // Tab, Enter and Escape have the same values as characters and as keys. Their characters are
      // swallowed too, or the box would still receive them after the key was handled.
      if (closingKey) return 0;
      break;
    default:
      break;
  }
  return previous(w, message, wParam, lParam);
}

}  // namespace

// The effect kinds set by sliders; the others are chosen from a grid of thumbnails. The list must
// agree with the rows in SetupEffectSliders and the cases in OnSliderMoved.
bool SliderKind(int32_t kind) { return kind == 1 || kind == 8 || kind == 12 || kind == 13 || kind == 16; }

int32_t ProgressPosition(int32_t count, int32_t total, int32_t percent) {
  // A total of zero or less gives 0 and avoids dividing by it. The products below are widened to
  // 64 bits so that a large count cannot overflow them.
  if (total <= 0) return 0;
  return static_cast<int32_t>(int64_t(count) * 1000 / total + int64_t(percent) * 10 * (count + 1) / total);
}

std::u16string NavigationTip(int32_t item, int32_t index, int32_t count) {
  // The numbered text needs both values; if either is 0 the plain tip is used. The result is cut
  // to 64 characters.
  if (index && count) return FormatTwo(String(item == 1 ? 153 : 154), index, count, 64);
  return String(item == 1 ? 142 : 141);
}

// ---- creation ----

void bcPictureEditor::CreateFurniture() {
  // The window classes have to be registered before the windows below can be created from them.
  gxRegisterTooltipClass();
  gxRegisterEditClass();
  gxRegisterStaticTextClass();
  gxRegisterTrackbarClasses();
  gxRegisterProgressClasses();
  const RECT none{};
  tips_ = gxCreateWindow(u"tooltips_class32", u"", 0x80000003u, &none, window_, 0, HINSTANCE(), nullptr);
  captionButton_ = Child(window_, u"BCBUTTON", u"", 0x50000886u, 0, 0, kCaptionButton);
  captionEdit_ = Child(window_, u"Edit", u"", 0x40000081u, 0, 0, kCaptionEdit);
  if (captionEdit_) {
    GXFONTSPEC spec{};
    spec.height = 14;
    spec.kind = 1;
    const char16_t face[] = u"Arial";
    std::copy(std::begin(face), std::end(face), spec.face);
    captionFont_ = gxCreateFont(nullptr, &spec);
    if (captionFont_) SendMessage(captionEdit_, kSetFont, reinterpret_cast<WPARAM>(captionFont_), 0);
    // The argument is evaluated first, so the procedure is replaced and then the old one stored.
    // The owner follows last, which is why CaptionEditProc checks it before use.
    SetProp(captionEdit_, kPreviousProcProp, reinterpret_cast<intptr_t>(gxSetWindowProc(captionEdit_, CaptionEditProc)));
    SetProp(captionEdit_, kOwnerProp, reinterpret_cast<intptr_t>(this));
  }
  // One tool for the editor itself, over the strip (placed by the layout).
  if (tips_) {
    GXTOOLINFO t{};
    t.cbSize = sizeof t;
    t.hwnd = window_;
    t.uId = 0;
    SendMessage(tips_, GX_TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&t));
  }
}

void bcPictureEditor::AddTip(HWND control, uint32_t text) {
  if (!tips_ || !control) return;
  GXTOOLINFO t{};
  t.cbSize = sizeof t;
  // With this flag uId is the control's window and not a plain number. SetNavigationTips finds the
  // tool again by the same pair of hwnd and uId.
  t.uFlags = GX_TTF_IDISHWND;
  t.hwnd = window_;
  t.uId = static_cast<uintptr_t>(control.id);
  t.lpszText = const_cast<char16_t*>(String(text));
  SendMessage(tips_, GX_TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&t));
}

void bcPictureEditor::CreateLabels() {
  const auto label = [&](uint32_t text, uint32_t style, int32_t width, int32_t background) {
    // Text 0 makes an empty label, as for sizeLabel_, whose text is not known yet. A background of
    // 0 sets no property.
    HWND w = Child(window_, u"BCSTATIC", text ? String(text) : u"", style, width, 15, 0);
    if (w && background) SetProp(w, kBackgroundProp, background);
    return w;
  };
  cropLabel_ = label(133, 0x40000020u, 40, 0);
  sliderTitles_[0] = label(160, 0x40000020u, 70, 0);
  sliderTitles_[1] = label(161, 0x40000000u, 70, 0);
  sliderTops_[0] = label(163, 0x40000020u, 50, 1);
  sliderTops_[1] = label(163, 0x40000000u, 50, 0);
  sliderBottoms_[0] = label(162, 0x40000020u, 50, 0);
  sliderBottoms_[1] = label(162, 0x40000000u, 50, 0);
  hint_ = label(134, 0x40000210u, 0, 2);
  if (hint_) SendMessage(hint_, GX_STM_SETTEXTCOLOR, 0, static_cast<LPARAM>(0xFE000008u));
  progress_ = Child(window_, u"msctls_progress32", u"", 0x40000001u, 0, 0, 0);
  // The range of 0 to 1000 is the scale ProgressPosition works in, and EndApplying sends 1000 as
  // the full bar.
  if (progress_) SendMessage(progress_, GX_PBM_SETRANGE32, 0, 1000);
  redEyeLabel_ = label(173, 0x40000000u, 90, 0);
  constraintLabel_ = label(175, 0x40000000u, 90, 0);
  orientationLabel_ = label(184, 0x40000000u, 90, 0);
  dimensionsLabel_ = label(181, 0x40000000u, 90, 1);
  sizeLabel_ = label(0, 0x40000000u, 90, 0);
}

void bcPictureEditor::CreateSliders() {
  // Existing sliders are destroyed first, so this can be called again. Clearing the handles means
  // a slider that cannot be created stays empty.
  for (HWND& s : sliders_) {
    if (s) DestroyWindow(s);
    s = HWND();
  }
  for (int32_t i = 0; i < 2; ++i) {
    sliders_[i] = Child(window_, u"BCTrackBarClass", u"", 0x40000001u, 28, 200, i == 0 ? kShadowSlider : kHighlightSlider);
    if (!sliders_[i]) continue;
    SetProp(sliders_[i], kBackgroundProp, 1);
    // A starting range only; SetupEffectSliders sets the one the chosen effect needs.
    SendMessage(sliders_[i], kSliderSetRange, 0, MAKELPARAM(0, 255));
  }
}

// ---- tips ----

int32_t bcPictureEditor::SetNavigationTips(int32_t index, int32_t count) {
  // Items 1 and 2 are the ids of the two navigation buttons.
  for (int32_t item : {1, 2}) {
    HWND button = bcBasicDialog::FindControl(window_, item);
    if (!tips_ || !button) continue;
    char16_t buffer[GX_TOOLTIP_TEXT_MAX + 1] = {};
    GXTOOLINFO t{};
    t.cbSize = sizeof t;
    t.hwnd = window_;
    t.uId = static_cast<uintptr_t>(button.id);
    t.lpszText = buffer;
    // The present tool is read first so that only its text changes when it is written back. A
    // button without a tool is skipped.
    if (!SendMessage(tips_, GX_TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&t))) continue;
    std::u16string text = NavigationTip(item, index, count);
    t.lpszText = text.data();
    SendMessage(tips_, GX_TTM_SETTOOLINFO, 0, reinterpret_cast<LPARAM>(&t));
  }
  return 1;
}

// ---- caption ----

void bcPictureEditor::SetCaption(const char16_t* text) {
  caption_ = text ? text : u"";
  // Null means no caption at all, while an empty text counts as a caption that is empty.
  hasCaption_ = text != nullptr;
}

void bcPictureEditor::BeginCaptionEdit() {
  if (!captionEdit_) return;
  ShowWindow(captionButton_, SW_HIDE);
  ShowWindow(captionEdit_, SW_SHOW);
  // Set before the focus moves, so that losing the focus later makes EndCaptionEdit take the text.
  captionEditing_ = true;
  if (hasCaption_ && !caption_.empty()) {
    SetWindowText(captionEdit_, caption_.c_str());
    // Selects the whole text, so typing replaces the old caption.
    SendMessage(captionEdit_, GX_EM_SETSEL, 0, -1);
  } else {
    SetWindowText(captionEdit_, u"");
  }
  SetFocus(captionEdit_);
  // Ends the state left by a Tab: the next time the edit ends, the box is hidden again.
  captionTab_ = false;
}

void bcPictureEditor::EndCaptionEdit() {
  // Both the keys and the loss of focus lead here. The flag is cleared before anything else, so a
  // second call, such as one caused by hiding the box, returns at once and the host is told once.
  if (!captionEditing_) return;
  captionEditing_ = false;
  const int32_t length = GetWindowTextLength(captionEdit_);
  // One character more than the text, for the terminator GetWindowText writes; the resize below
  // drops it again.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowText(captionEdit_, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  SetCaption(text.c_str());
  captionSet_ = true;
  if (captionButton_) SetWindowText(captionButton_, caption_.c_str());
  if (picture_) NotifyParent(kNotifyCaption);
  // After Tab the box stays on screen, ready for the next picture.
  if (!captionTab_) {
    ShowWindow(captionButton_, SW_SHOW);
    ShowWindow(captionEdit_, SW_HIDE);
  }
}

void bcPictureEditor::OnCaptionKey(uint32_t key) {
  if (key == GX_VK_TAB) {
    // The text is taken and the box stays open for the next picture's
    // caption, which the host is asked for.
    captionTab_ = true;
    EndCaptionEdit();
    // The high bit says that Shift is held down: Shift+Tab asks for the previous picture, Tab
    // alone for the next.
    NotifyParent((gxGetKeyState(GX_VK_SHIFT) & 0x8000) ? kNotifyPrevious : kNotifyNext);
    return;
  }
  // Enter takes the text. Escape only clears the flag, so the loss of focus that follows finds no
  // edit to end and the old caption stays.
  if (key == GX_VK_RETURN) EndCaptionEdit();
  else if (key == GX_VK_ESCAPE) captionEditing_ = false;
  else return;
  ShowWindow(captionButton_, SW_SHOW);
  ShowWindow(captionEdit_, SW_HIDE);
}

void bcPictureEditor::LayoutCaption() {
  // A row 14 pixels high, starting 4 below the picture area: with the area's bottom at 300 it runs
  // from 304 to 318.
  captionRect_ = RECT{pictureArea_.left, pictureArea_.bottom + 4, pictureArea_.right, pictureArea_.bottom + 18};
  const int32_t width = captionRect_.right - captionRect_.left;
  // Without the bottom strip (style 0x02) the picture reaches the
  // client's bottom: no caption row below it.
  const bool hand = tool_ == kToolHand && !NoStrip();
  PlaceSized(captionButton_, captionRect_.left, captionRect_.top, width, 14,
             hand && captionShown_ && !captionTab_ && !captionEditing_);
  // The button and the box share one rectangle, and their conditions exclude each other, so at
  // most one of them is shown.
  PlaceSized(captionEdit_, captionRect_.left, captionRect_.top, width, 14, hand && (captionEditing_ || captionTab_));
}

// ---- sliders ----

void bcPictureEditor::SetupEffectSliders() {
  // One row per slider effect: the range and starting position of each slider, and the string ids
  // of its texts. For the kinds with a range of 2000, the start at 1000 is the middle, which
  // OnSliderMoved turns into 0.
  struct Setup {
    int32_t kind;
    int32_t maximum[2], position[2];  // maximum 0: the slider is hidden
    uint32_t titles[2], top, bottom;
  };
  static constexpr Setup kSetups[] = {
      {1, {255, 255}, {0, 255}, {160, 161}, 163, 162},
      {8, {100, 0}, {100, 0}, {121, 0}, 402, 403},
      {12, {2000, 0}, {1000, 0}, {104, 0}, 404, 405},
      {13, {2000, 0}, {1000, 0}, {105, 0}, 404, 405},
      {16, {2000, 2000}, {1000, 1000}, {104, 105}, 402, 403},
  };
  for (const Setup& s : kSetups) {
    if (s.kind != effect_) continue;
    for (int32_t i = 0; i < 2; ++i) {
      // A hidden slider keeps its old range and position; LayoutEffectPanel takes care of hiding
      // it.
      if (!s.maximum[i] || !sliders_[i]) continue;
      // MAKELPARAM packs the minimum and maximum as 16-bit halves, so a maximum must stay below
      // 65536.
      SendMessage(sliders_[i], kSliderSetRange, 0, MAKELPARAM(0, s.maximum[i]));
      SendMessage(sliders_[i], kSliderSetPos, 1, s.position[i]);
      if (sliderTitles_[i]) SetWindowText(sliderTitles_[i], String(s.titles[i]));
      if (sliderTops_[i]) SetWindowText(sliderTops_[i], String(s.top));
      if (sliderBottoms_[i]) SetWindowText(sliderBottoms_[i], String(s.bottom));
    }
  }
  if (effect_ == 1) {
    restoreShadow_ = 0;
    restoreHighlight_ = 255;
  }
  // No slider position is -1, so the next ExposureFromSliders cannot take the values for ones it
  // has already seen.
  seenShadow_ = seenHighlight_ = -1;
  seenBalance_ = 1;
}

void bcPictureEditor::OnSliderMoved(HWND slider, int32_t code) {
  // Moves count only for these two sliders, with a picture loaded and the effect panel open.
  if (!slider || (slider != sliders_[0] && slider != sliders_[1]) || !Loaded() || mode_ != kModePanel) return;
  // The exposure effect reacts to every code, because ExposureFromSliders compares the positions
  // itself.
  if (effect_ == 1) {
    ExposureFromSliders();
  } else {
    // The other kinds follow the thumb while it is dragged and where the
    // move ends.
    if (code != GX_TB_THUMBTRACK && code != GX_TB_ENDTRACK) return;
    const int32_t left = static_cast<int32_t>(SendMessage(sliders_[0], kSliderPos, 0, 0));
    const int32_t right = static_cast<int32_t>(SendMessage(sliders_[1], kSliderPos, 0, 0));
    variant_ = 0;
    switch (effect_) {
      // Position 100, where the slider starts, gives 1, and position 0 gives 101, so the value
      // never reaches 0.
      case 8: mosaic_[0] = 101 - left; break;
      // The position runs against the value: 0 gives 1000, 1000 gives 0 and 2000 gives -1000.
      // Contrast works the same way.
      case 12: brightness_ = 1000 - left; break;
      case 13: contrast_ = 1000 - left; break;
      case 16:
        contrast_ = 1000 - right;
        brightness_ = 1000 - left;
        break;
      default: return;
    }
    ShowPreviewControls();
  }
  RenderPreview();
  InvalidatePicture();
}

// Reads the colour-balance check box and both sliders into the exposure record. Without balancing,
// the two positions become the master levels; with it, they are the red levels, and green and blue
// are matched to them through the histograms.
void bcPictureEditor::ExposureFromSliders() {
  variant_ = 0;
  HWND check = bcBasicDialog::FindControl(window_, 118);
  const int32_t balance = check ? static_cast<int32_t>(SendMessage(check, kButtonGetCheck, 0, 0)) : 0;
  const int32_t lo = static_cast<int32_t>(SendMessage(sliders_[0], kSliderPos, 0, 0));
  const int32_t position = static_cast<int32_t>(SendMessage(sliders_[1], kSliderPos, 0, 0));
  // The high end is kept at 1 or more.
  const int32_t hi = position == 0 ? 1 : position;
  if (balance == seenBalance_ && lo == seenShadow_ && hi == seenHighlight_) return;
  seenBalance_ = balance;
  seenShadow_ = lo;
  seenHighlight_ = hi;
  GXEXPOSURE& e = exposure_[0];
  // The record is cleared first, so no master level survives a change to balancing and no channel
  // level survives the change back.
  e = GXEXPOSURE{};
  if (!balance) {
    e.masterHigh = hi;
    e.masterLow = lo;
  } else {
    // The green and blue ends where the same share of the red channel's
    // pixels lies beyond the red end.
    const int32_t* red = histograms_[1];
    int64_t total = 0, above = 0, below = 0;
    for (int32_t v = 0; v < 256; ++v) total += red[v];
    // The pixels at the high end itself count as above, while those at the low end do not count as
    // below. With 1000 red pixels, 50 of them at hi or brighter, the share is 0.05.
    for (int32_t v = 255; v >= hi; --v) above += red[v];
    for (int32_t v = 0; v < lo; ++v) below += red[v];
    // An empty histogram has no shares to compute; the fixed values avoid a division by zero.
    const double high = total ? double(above) / double(total) : 1.0;
    const double low = total ? double(below) / double(total) : 0.0;
    // The master levels stay 0: that marks the record colour-balanced.
    e.redHigh = hi;
    // A red end of 255 cuts nothing off, so green and blue also keep 255 without a search.
    e.greenHigh = hi == 255 ? 255 : HistogramLevel(histograms_[2], true, high);
    e.blueHigh = hi == 255 ? 255 : HistogramLevel(histograms_[3], true, high);
    e.redLow = lo;
    // With a low end of 0, green and blue keep the 0 from the cleared record.
    if (lo != 0) {
      e.greenLow = HistogramLevel(histograms_[2], false, low);
      e.blueLow = HistogramLevel(histograms_[3], false, low);
    }
  }
  ShowPreviewControls();
}

// Called once a slider has changed a value: the preview can now be cancelled or saved. The hint
// takes the same row as the caption, which is shown only with the hand tool.
void bcPictureEditor::ShowPreviewControls() {
  for (int32_t id : {102, 103, 104}) Enable(window_, id, true);
  PlaceSized(hint_, pictureArea_.left, pictureArea_.bottom + 4, viewWidth_, 16, true);
  previewPending_ = true;
}

// Undoes the buttons and the hint but leaves previewPending_ as it is.
void bcPictureEditor::HidePreviewControls() {
  for (int32_t id : {102, 103, 104}) Enable(window_, id, false);
  if (hint_) ShowWindow(hint_, SW_HIDE);
}

// Places the effect panel's controls, and with show false hides them. The sliders sit between the
// top margin and the button row, centred on the panel, and shrink with a low window.
void bcPictureEditor::LayoutEffectPanel(bool show) {
  RECT client{};
  if (IsWindow(window_)) GetClientRect(window_, &client);
  const int32_t panelLeft = PanelLeft();
  // The panel's middle, and the top of the button row 67 pixels above the client's bottom.
  const int32_t c = panelLeft + (client.right - panelLeft) / 2, y0 = client.bottom - 40 - 27;
  const bool sliders = show && SliderKind(effect_), two = effect_ == 1 || effect_ == 16;
  // Room under the sliders for the two exposure controls, 118 and 138.
  const int32_t extra = effect_ == 1 ? 46 : 0;
  // The height is at most 200 and never below 1, and the width follows it. A client 600 high gives
  // y0 533, h 200 and w 28; one 250 high gives y0 183, h 126 and w 23.
  const int32_t h = std::max(1, std::min(200, y0 - 27 - 30 - extra)), w = h / 15 + 15;
  // Centres the group in what is left: with y0 533 and h 200, y is 180 without the extra room and
  // 157 with it.
  const int32_t y = 27 + (y0 - 27 - h - extra) / 2;
  if (two) {
    PlaceSized(sliders_[0], c - w - 10, y + 15, w, h, sliders);
    PlaceSized(sliders_[1], c + 10, y + 15, w, h, sliders);
    PlaceAt(sliderTitles_[0], c - 80, y, sliders);
    PlaceAt(sliderTitles_[1], c + 10, y, sliders);
    PlaceAt(sliderTops_[0], c - w - 65, y + 15, sliders);
    PlaceAt(sliderBottoms_[0], c - w - 65, y + h, sliders);
    PlaceAt(sliderTops_[1], c + w + 15, y + 15, sliders);
    PlaceAt(sliderBottoms_[1], c + w + 15, y + h, sliders);
  } else {
    // A single slider has a fixed width of 28; w only sets its distance from the middle and the
    // labels.
    PlaceSized(sliders_[0], c - w / 2, y + 15, 28, h, sliders);
    PlaceAt(sliderTitles_[0], c + w / 2 - 70, y, sliders);
    PlaceAt(sliderTops_[0], c - w - 45, y + 15, sliders);
    PlaceAt(sliderBottoms_[0], c - w - 45, y + h, sliders);
    for (HWND hidden : {sliders_[1], sliderTitles_[1], sliderTops_[1], sliderBottoms_[1]})
      if (hidden) ShowWindow(hidden, SW_HIDE);
  }
  const bool exposure = show && effect_ == 1;
  if (HWND b = bcBasicDialog::FindControl(window_, 118)) PlaceAt(b, c - 52, y + h + 18, exposure);
  if (HWND b = bcBasicDialog::FindControl(window_, 138)) PlaceAt(b, c - 52, y + h + 36, exposure);
  // The level arrows under the last thumbnail, for the grid kinds.
  const bool arrows = show && !SliderKind(effect_) && hotCount_ >= 10;
  // The arrows hang below hot_[9], so they are shown only when at least ten hot rectangles are in
  // use.
  if (HWND b = bcBasicDialog::FindControl(window_, 100)) PlaceAt(b, c - 30, hot_[9].bottom + 4, arrows);
  if (HWND b = bcBasicDialog::FindControl(window_, 101)) PlaceAt(b, c, hot_[9].bottom + 4, arrows);
  // The button row: the preview's Cancel (not hosted), Save or Apply, and
  // Save Copy unless the style leaves it out.
  const uint32_t style = IsWindow(window_) ? gxGetWindowStyle(window_) : 0;
  const bool hosted = (style & 0x08) != 0, copy = (style & 0x04) == 0;
  // With all three buttons the row starts at c - 115, which puts them at c - 115, c - 46 and c +
  // 53. Each button left out moves the start 34 to the right.
  const int32_t x = c - 47 - (hosted ? 0 : 34) - (copy ? 34 : 0);
  if (HWND b = bcBasicDialog::FindControl(window_, 104)) PlaceAt(b, x, y0, show && !hosted);
  if (HWND b = bcBasicDialog::FindControl(window_, 102)) PlaceAt(b, x + 69, y0, show);
  if (HWND b = bcBasicDialog::FindControl(window_, 103)) PlaceAt(b, x + 69 + 99, y0, show && copy);
  // The progress bar over the bottom of the picture on screen.
  const RECT shown{destination_.left + pictureArea_.left, destination_.top + pictureArea_.top,
                   destination_.right + pictureArea_.left, destination_.bottom + pictureArea_.top};
  // Inset by 5 on both sides, so a picture 200 wide gets a bar of 190; a very narrow picture gets
  // width 0 instead of a negative one.
  PlaceSized(progress_, shown.left + 5, shown.bottom - 25, std::max(0, int32_t(shown.right - shown.left - 10)), 10,
             show && applying_);
  // The hint is only hidden here; ShowPreviewControls is what brings it up.
  if (!show && hint_) ShowWindow(hint_, SW_HIDE);
}

// ---- applying ----

void bcPictureEditor::BeginApplying() {
  // The request and the count are reset before the callback is installed, since it reads both.
  // progressTotal_ is not set here, and with a total of 0 the bar stays at 0.
  cancelRequested_ = false;
  progressCount_ = 0;
  bckit::L_SetStatusCallBack(ProgressCallback, this, &previousStatus_, &previousStatusUser_);
  // Must be set before LayoutEffectPanel, which shows the bar only while applying.
  applying_ = true;
  if (progress_) {
    SendMessage(progress_, GX_PBM_SETPOS, 0, 0);
    LayoutEffectPanel(mode_ == kModePanel);
    // Outside the panel mode the layout has placed the bar but hidden it, so it is shown here.
    ShowWindow(progress_, SW_SHOW);
  }
  // The callback serves messages in the middle of the effect, so the controls that could change or
  // save the picture are disabled for that time.
  for (int32_t id : {kHistoryList, 102, 103, 104}) Enable(window_, id, false);
  // The Cancel window: 65 by 24, centred on the progress bar and 38 pixels
  // above its bottom.
  RECT bar{};
  if (progress_) GetWindowRect(progress_, &bar);
  // A bar from 100 to 300 with its bottom at 500 gives cx 200 and bottom 462, so the window spans
  // 168 to 233 across and 438 to 462 down.
  const int32_t cx = (bar.left + bar.right) / 2, bottom = bar.bottom - 38;
  const RECT place{cx - 32, bottom - 24, cx + 33, bottom};
  cancelWindow_ = gxCreateWindow(u"BCCancelWindowClass", u"", kPopup | WS_VISIBLE, &place, window_, 0, HINSTANCE(),
                                 nullptr);
  if (cancelWindow_) {
    gxSetWindowData(cancelWindow_, 0, reinterpret_cast<intptr_t>(this));
    const RECT inside{0, 0, 65, 24};
    gxCreateWindow(u"BCBUTTON", String(140), WS_CHILD | WS_VISIBLE, &inside, cancelWindow_, kCancelButton,
                   HINSTANCE(), nullptr);
  }
  // Serves the waiting messages once, so the changes above can appear before the effect takes over
  // the thread.
  PumpMessages();
}

void bcPictureEditor::EndApplying() {
  applying_ = false;
  if (progress_) {
    SendMessage(progress_, GX_PBM_SETPOS, 1000, 0);
    ShowWindow(progress_, SW_HIDE);
  }
  // The history list returns to the state it should have, which may be disabled. The buttons 102
  // to 104 are not enabled again here.
  Enable(window_, kHistoryList, historyEnabled_);
  if (cancelWindow_) {
    // The editor pointer is taken away first, so messages sent during the destruction do not find
    // it.
    gxSetWindowData(cancelWindow_, 0, 0);
    DestroyWindow(cancelWindow_);
    cancelWindow_ = HWND();
  }
  // The callback found by BeginApplying is put back, and the saved copies are then cleared so they
  // are not kept past this run.
  bckit::L_SetStatusCallBack(previousStatus_, previousStatusUser_, nullptr, nullptr);
  previousStatus_ = nullptr;
  previousStatusUser_ = nullptr;
}

void bcPictureEditor::PumpMessages() {
  const HWND frame = mnGetFrameWnd();
  // Ends when no message is waiting, or earlier when a dispatch returns 0.
  while (gxCheckMessage(frame))
    if (!gxDispatch(frame, 3, 0, window_)) break;
}

// Called by the toolkit while an effect runs, with the editor as user. Other handlers can run
// inside PumpMessages, so the editor's state may differ after that call.
int32_t bcPictureEditor::ProgressCallback(int32_t percent, void* user) {
  auto* e = static_cast<bcPictureEditor*>(user);
  if (!e) return SUCCESS;
  if (e->progress_)
    SendMessage(e->progress_, GX_PBM_SETPOS, static_cast<WPARAM>(ProgressPosition(e->progressCount_, e->progressTotal_, percent)),
                0);
  // One step of the run is finished. The count grows only after the position was worked out, so
  // the 100 percent still belongs to this step.
  if (percent >= 100) ++e->progressCount_;
  // The Cancel window's button works while the effect runs.
  e->PumpMessages();
  if (e->effect_ == 11) e->InvalidatePicture();
  // Read after the messages were served, so a request made during them stops the effect at this
  // very call.
  return e->cancelRequested_ ? ERROR_USER_ABORT : SUCCESS;
}

// ---- the background behind a child ----

int32_t bcPictureEditor::DrawBehind(HDC dc, const RECT* rects) {
  // The caller must pass two rectangles in a row, because both are read below.
  if (!dc || !rects) return 0;
  // rects: the area, then the client rectangle; the bottom bar's part of
  // the area is drawn as the bar, without the page's frame.
  DrawToolsBackground(dc, rects[0], rects[1], true);
  return 0;
}

// ---- the mouse ----

bool bcPictureEditor::OnSetCursor() {
  // First match wins; null: none chosen.
  const auto choose = [&]() -> HCURSOR {
    const auto system = [](uint32_t id) { return gxLoadCursor(HINSTANCE(), id); };
    const auto own = [](uint32_t id) { return gxLoadCursor(Instance(), id); };
    // Waiting comes before everything else; while an effect is applied the arrow is shown,
    // whatever tool is in use.
    if (busy_ || loading_) return system(GX_IDC_WAIT);
    if (applying_) return system(GX_IDC_ARROW);
    const int32_t x = mouse_.x, y = mouse_.y;
    // The crop, touch-up and effect tools go on to their own hit tests even outside the picture;
    // the other tools get the arrow there.
    if (!InsideShownPicture(x, y) && tool_ != kToolCrop && tool_ != kToolTouchUp && tool_ != kToolEffects)
      return system(GX_IDC_ARROW);
    switch (tool_) {
      case kToolHand:
        // A picture that fits cannot be moved, so no cursor is chosen for it.
        return PictureFits() ? nullptr : own(114);
      case kToolCrop:
        // The hit codes come in pairs that share a sizing direction: 4 and 6 vertical, 5 and 7
        // horizontal, 8 with 11 and 9 with 10 the two diagonals.
        switch (CropHitTest(x, y)) {
          case 2: return own(109);
          case 3: return own(114);
          case 4:
          case 6: return system(kCursorSizeNS);
          case 5:
          case 7: return system(kCursorSizeWE);
          case 8:
          case 11: return system(kCursorSizeNWSE);
          case 9:
          case 10: return system(kCursorSizeNESW);
          default: return system(GX_IDC_ARROW);
        }
      case kToolRedEye: {
        const bool ctrl = (gxGetKeyState(GX_VK_CONTROL) & 0x8000) != 0;
        // Holding Ctrl gives the hand tool's cursor, again only when the picture does not fit.
        if (ctrl && !PictureFits()) return own(114);
        return own(redEyeSize_ == 1 ? 116 : redEyeSize_ == 2 ? 115 : 108);
      }
      case kToolTouchUp:
      case kToolEffects: {
        const auto in = [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        // The rectangle hot_[1] counts only while a variant is chosen, and hot_[0] never does.
        if (variant_ >= 0 && in(hot_[1])) return system(kCursorHand);
        // The cap keeps the index within 2 to 9, however large hotCount_ is.
        for (int32_t i = 2; i < std::min(hotCount_, 10); ++i)
          if (in(hot_[i])) return system(kCursorHand);
        return nullptr;
      }
      default:
        return system(GX_IDC_ARROW);
    }
  };
  HCURSOR cursor = choose();
  if (!cursor) return false;
  gxSetCursor(cursor);
  return true;
}

void bcPictureEditor::OnMouseHover(int32_t x, int32_t y) {
  // Kept for OnSetCursor, which is given no position of its own.
  mouse_ = POINT{x, y};
  if (tips_) {
    GXTOOLMSG m{window_, WM_MOUSEMOVE, POINT{x, y}};
    // The tooltip window learns of mouse moves over the editor only through this relay, which it
    // needs for the tool on the editor itself.
    SendMessage(tips_, GX_TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  if (tool_ != kToolRedEye) return;
  // Half the side of the red-eye square: size 2 at 100, 80 gives the square from 90, 70 to 110,
  // 90. Outside the picture area the rectangle is emptied.
  const int32_t half = redEyeSize_ == 1 ? 5 : redEyeSize_ == 2 ? 10 : 15;
  if (x >= pictureArea_.left && x < pictureArea_.right && y >= pictureArea_.top && y < pictureArea_.bottom)
    redEyeHover_ = RECT{x - half, y - half, x + half, y + half};
  else
    redEyeHover_ = RECT{};
}

}  // namespace pictool
