// The picture editor window: its classes, its message table, the commands
// of its own controls and the library's start and end.
#include <cstring>

#include "editor.h"
#include "gxmemman/strings.h"
#include "gxwin/droplist.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"

// Ties each editor window to one bcPictureEditor, whose pointer sits in window slot 0. EditorProc
// makes that state on WM_CREATE, builds and places the child controls, and passes later messages
// to WindowProc until WM_DESTROY drops its reference. WindowProc unpacks the parameters and calls
// the method that does the work; button presses go on to OnCommand, which tells the parent window
// of those it must act on. The resource handle, the creating instance, the button colour and the
// theme numbers are shared by all editors, so gxPictureEditorInit has to run before an editor
// window is created.
extern const GXRESTABLE gxres_bcpictool;

namespace pictool {

namespace {

constexpr const char16_t* kEditorClass = u"BCPictureEditorClass";
// The colours asked of the editor for its caption box and its labels.
constexpr uint32_t kCtlColorEdit = 0x0133, kCtlColorStatic = 0x0138;
constexpr const char16_t* kCancelClass = u"BCCancelWindowClass";

HINSTANCE g_resources{};
HINSTANCE g_createInstance{};
// Shared by the editors: kMsgSetOptions sent to one of them changes it, and an editor created
// later starts with that colour.
uint32_t g_buttonColour = 0x1E1E1E;
// Runs parallel to kThemeNames: entry i is the number gxThemeAddControl gave for name i. The
// entries are 0 until gxPictureEditorInit fills them.
intptr_t g_themeControls[24] = {};

// The order matters: ToolButtonTheme picks names by index (0 to 10), and ThemeControl's callers
// pass an index into the same order.
constexpr const char16_t* kThemeNames[24] = {
    u"pmpic_hand_tool", u"pmpic_crop_tool", u"pmpic_redeye_tool", u"pmpic_touchup_tool", u"pmpic_fx_tool",
    u"pmpic_previous_picture_button", u"pmpic_next_picture_button", u"pmpic_rotate_left_button",
    u"pmpic_rotate_right_button", u"pmpic_fix_button", u"pmpic_zoom_button", u"pmpic_close_panel_button",
    u"pmpic_close_button", u"pmpic_play_button", u"pmpic_next_button", u"pmpic_previous_button",
    u"pmpic_tools_background", u"pmpic_menu_background", u"pmpic_panel_background", u"pmpic_panel_title",
    u"pmpic_pic_border", u"pmpic_edit_caption", u"PictureEditor-Effects", u"PictureEditor-Touchup",
};

// The controls of an editor: id, style, text (string id), size.
struct Control {
  int32_t id;
  uint32_t style;
  uint32_t text;
  int32_t width, height;
};
// Listed in the order they stand from left to right, which is not the order of their ids.
constexpr Control kToolButtons[] = {
    {5, 0x50000886, 0, 40, 22},  {6, 0x50000886, 0, 40, 22},  {3, 0x50000886, 0, 40, 22},
    {4, 0x50000886, 0, 40, 22},  {8, 0x50000886, 0, 40, 22},  {9, 0x50000886, 0, 40, 22},
    {10, 0x50000886, 0, 40, 22}, {11, 0x50000886, 0, 40, 22}, {12, 0x50000886, 0, 42, 22},
};
// These styles lack WS_VISIBLE (0x10000000), which the strip buttons have, so the controls start
// hidden and CreateControls gives them no tip.
constexpr Control kHiddenControls[] = {
    {100, 0x40000886, 0, 30, 16},   {101, 0x40000886, 0, 30, 16},   {138, 0x40000000, 164, 105, 24},
    {104, 0x40000000, 140, 65, 24}, {102, 0x40000000, 159, 95, 24}, {103, 0x40000000, 139, 65, 24},
    {134, 0x40000000, 158, 65, 24}, {135, 0x40000000, 140, 65, 24}, {118, 0x40000002, 135, 125, 15},
    {140, 0x40000004, 170, 90, 15}, {141, 0x40000004, 171, 90, 15}, {142, 0x40000004, 172, 90, 15},
    {127, 0x40000004, 128, 90, 15}, {131, 0x40000004, 132, 90, 15}, {139, 0x40000004, 178, 90, 15},
    {128, 0x40000004, 129, 90, 15}, {129, 0x40000004, 130, 90, 15}, {130, 0x40000004, 131, 90, 15},
    {146, 0x40000004, 185, 90, 15}, {108, 0x40000000, 182, 105, 24}, {112, 0x40000000, 115, 65, 24},
    {111, 0x40000004, 179, 90, 15}, {110, 0x40000004, 177, 90, 15},
};

}  // namespace

// Returns null for an id without a theme, which makes CreateControls build a plain BCBUTTON
// instead. Id 4, for example, maps to index 10, "pmpic_zoom_button"; ids 0 and 7 map to -1 and so
// to null.
const char16_t* ToolButtonTheme(int32_t id) {
  // Ids 1 to 12 of the strip, in the order of the theme names; the level
  // arrows (100, 101) look like the previous and next photo buttons.
  static constexpr int32_t kThemeOf[13] = {-1, 5, 6, 9, 10, 7, 8, -1, 0, 1, 2, 3, 4};
  // 100 gives index 5 and 101 gives index 6. This comes before the table is used, since the table
  // ends at id 12.
  if (id == 100 || id == 101) return kThemeNames[id - 95];
  return id >= 1 && id <= 12 && kThemeOf[id] >= 0 ? kThemeNames[kThemeOf[id]] : nullptr;
}

// The reverse of ThemeControl: finds the name that belongs to a registered number. Zero and below
// are refused first, because an entry not yet filled holds 0 and would otherwise match.
const char16_t* ThemeName(intptr_t number) {
  if (number <= 0) return nullptr;
  for (int32_t i = 0; i < 24; ++i)
    if (g_themeControls[i] == number) return kThemeNames[i];
  return nullptr;
}

namespace {

// The tip of each strip button (string ids, by control id).
uint32_t TipOf(int32_t id) {
  // Zero stands for "no tip"; CreateControls tests for it before calling AddTip.
  switch (id) {
    case 1: return 142;
    case 2: return 141;
    case 3: return 164;
    case 4: return 174;
    case 5: return 144;
    case 6: return 143;
    case 8: return 145;
    case 9: return 148;
    case 10: return 149;
    case 11: return 150;
    case 12: return 151;
    case kHistoryList: return 152;
    default: return 0;
  }
}

// Window style bit 0x02 leaves out the whole strip, bit 0x01 just the previous and next buttons.
// leftStrip_ adds up the width the strip takes: with everything present 88 + 8 * 40 + 42 + 110 =
// 560. The x given to a control is a starting place, and LayoutControls moves the history list, OK
// and Cancel afterwards.
void CreateControls(bcPictureEditor* e, HWND window) {
  const uint32_t style = gxGetWindowStyle(window);
  e->CreateFurniture();
  e->leftStrip_ = 0;
  int32_t x = 0;
  auto make = [&](const Control& c) {
    const char16_t* theme = ToolButtonTheme(c.id);
    HWND b{};
    if (theme) {
      // A strip button or level arrow: drawn by the editor as its item's
      // theme control, in the host's button colour (the arrows in the
      // panel's background colour); the move tool starts selected.
      b = e->CreateToolButton(c.style, POINT{x, 0}, SIZE{c.width, c.height}, window, c.id);
      if (b) {
        // The same number goes to the button and into its tool item, so the two name the same
        // theme control.
        const int32_t number = static_cast<int32_t>(gxThemeAddControl(theme));
        SendMessage(b, kButtonTheme, static_cast<WPARAM>(number), 0);
        e->AddToolItem(b, number, static_cast<int32_t>(c.id >= 100 ? e->panelColour_ : g_buttonColour));
      }
    } else {
      const RECT r{x, 0, x + c.width, c.height};
      const char16_t* text = c.text ? String(c.text) : u"";
      // Without style bit 0x08, button 102 takes string 115 in place of its own 159.
      if (c.id == 102 && !(style & 0x08)) text = String(115);
      b = gxCreateWindow(u"BCBUTTON", text, c.style, &r, window, c.id, g_createInstance, nullptr);
    }
    // The selection is recorded twice, in the button's check and in the editor's item, so both
    // must be set together.
    if (b && c.id == kToolHand) {
      SendMessage(b, kButtonSetCheck, 1, 0);
      if (bcPictureEditor::ToolButtonItem* item = e->FindToolItem(kToolHand)) item->selected = 1;
    }
    if (b && TipOf(c.id) && (c.style & WS_VISIBLE)) e->AddTip(b, TipOf(c.id));
  };
  if (!(style & 0x02)) {
    if (!(style & 0x01)) {
      make(Control{1, 0x50000886, 0, 40, 22});
      make(Control{2, 0x50000886, 0, 40, 22});
      e->leftStrip_ += 88;
    }
    for (const Control& c : kToolButtons) {
      make(c);
      e->leftStrip_ += c.id == 12 ? 42 : 40;
      x += 40;
    }
    // The history list, disabled until a picture is shown.
    const RECT r{x, 0, x + 110, 200};
    if (HWND list = gxCreateWindow(GX_COMBOBOX_CLASS, u"TEST", 0x5000382C, &r, window, kHistoryList,
                                   g_createInstance, nullptr)) {
      EnableWindow(list, 0);
      e->AddTip(list, TipOf(kHistoryList));
    }
    e->leftStrip_ += 110;
  }
  // Made whatever the strip bits say, because LayoutControls and OnCommand look up some of them,
  // such as 134 and 135, in an editor without a strip too.
  for (const Control& c : kHiddenControls) make(c);
  e->CreateLabels();
  e->CreateSliders();
}

// The children's places: the hosted OK and Cancel at the bottom right.
void LayoutControls(HWND window) {
  // Places are measured from the right and bottom edges. In a client area of 800 by 600, OK spans
  // 640 to 705 and Cancel 715 to 780, both with their top at 570. A control that is not found is
  // skipped.
  RECT client{};
  GetClientRect(window, &client);
  if (HWND ok = bcBasicDialog::FindControl(window, 134))
    MoveWindow(ok, client.right - 160, client.bottom - 30, 65, 24, 0);
  if (HWND cancel = bcBasicDialog::FindControl(window, 135))
    MoveWindow(cancel, client.right - 85, client.bottom - 30, 65, 24, 0);
  // The history list 29 pixels above the bottom: its 22-pixel line, and
  // below it the room of its open list.
  if (HWND list = bcBasicDialog::FindControl(window, kHistoryList)) {
    const RECT full{10, client.bottom - 29, 120, client.bottom - 29 + 22 + GX_DROPLIST_LIST_HEIGHT};
    gxPlaceDropList(list, &full);
  }
  // Style bit 0x08 marks an editor that shows OK and Cancel. It is read again at each layout, so a
  // changed style takes effect at the next one.
  const bool hosted = (gxGetWindowStyle(window) & 0x08) != 0;
  for (int32_t id : {134, 135})
    if (HWND b = bcBasicDialog::FindControl(window, id)) ShowWindow(b, hosted ? SW_SHOW : SW_HIDE);
}

}  // namespace

// Turns place and size into the corner rectangle gxCreateWindow takes: x 80 with width 40 becomes
// left 80, right 120. The button is created with the instance kept by SetInstance, which must
// therefore have been called.
HWND bcPictureEditor::CreateToolButton(uint32_t style, POINT position, SIZE size, HWND parent, int32_t id) {
  const RECT r{position.x, position.y, position.x + size.cx, position.y + size.cy};
  return gxCreateWindow(u"BCBUTTON", u"", style, &r, parent, id, g_createInstance, nullptr);
}

namespace {

// Owns the life of the state. Messages that come before WM_CREATE or after WM_DESTROY find no
// state and get the default handling.
LRESULT EditorProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* e = new (std::nothrow) bcPictureEditor(window);
    // Returning -1 from WM_CREATE makes the creation of the window fail, so no editor window is
    // left without its state.
    if (!e) return -1;
    // Stored before the controls are made, so that a message a child sends here during its
    // creation already finds the editor.
    gxSetWindowData(window, 0, reinterpret_cast<intptr_t>(e));
    CreateControls(e, window);
    e->LayoutViewArea();
    LayoutControls(window);
    return DefWindowProc(window, message, wParam, lParam);
  }
  bcPictureEditor* e = EditorOf(window);
  if (!e) return DefWindowProc(window, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // The slot is emptied first: messages that arrive during the rest of the teardown then go to
    // DefWindowProc and not to a state being taken apart.
    gxSetWindowData(window, 0, 0);
    // The caption box outlives the state by a moment: it no longer reaches it.
    if (e->captionEdit_) SetProp(e->captionEdit_, u"BC_WINDOW_OWNER", 0);
    if (e->captionFont_) gxDeleteFont(e->captionFont_);
    // Cleared because the state may live on after this Release, and must not keep the handle of a
    // deleted font.
    e->captionFont_ = HFONT();
    e->Destroy();
    // The panel browser, a child destroyed after this window, may still
    // hold its reference; the state goes with the last one.
    e->Release();
    return 0;
  }
  return e->WindowProc(message, wParam, lParam);
}

// The Cancel window: its button's click asks the editor named by its
// slot to stop the effect.
LRESULT CancelProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The click only raises a flag, the same one command 105 sets; nothing is stopped here. With an
  // empty slot the click is swallowed without effect.
  if (message == WM_COMMAND && ((wParam >> 16) & 0xFFFF) == 5) {
    if (auto* e = reinterpret_cast<bcPictureEditor*>(gxGetWindowData(window, 0))) e->cancelRequested_ = true;
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

// Gives null for a dead window, a window of another class, or an editor whose slot is empty. The
// class name is compared before the slot is read because slot 0 of other classes holds other
// things: in the zoom pop-up, for instance, a ZoomPopup.
bcPictureEditor* EditorOf(HWND window) {
  if (!IsWindow(window)) return nullptr;
  char16_t name[64] = {};
  GetClassName(window, name, 64);
  if (std::u16string_view(name) != kEditorClass) return nullptr;
  return reinterpret_cast<bcPictureEditor*>(gxGetWindowData(window, 0));
}

// Registers the resource table at the first call and keeps the handle. A null handle is not kept
// as an answer: the next call tries again.
HINSTANCE Instance() {
  if (!g_resources) g_resources = gxRegisterResources(&gxres_bcpictool);
  return g_resources;
}

// Kept apart from the resource handle: this instance is used to create controls, while String
// loads its texts through Instance().
void SetInstance(HINSTANCE instance) { g_createInstance = instance; }

// An index outside 0 to 23 gives 0, the same value as an entry that is not registered.
intptr_t ThemeControl(int32_t i) { return i >= 0 && i < 24 ? g_themeControls[i] : 0; }

// Loads the text at each call into the next of eight buffers that belong to the calling thread.
// The pointer is good until the eighth later call on that thread reuses its buffer, so a caller
// that needs the text longer must copy it. A buffer has room for 129 characters.
const char16_t* String(uint32_t id) {
  // Texts are loaded once and kept for the run.
  static thread_local char16_t buffers[8][129];
  static thread_local int32_t next = 0;
  char16_t* b = buffers[next++ & 7];
  gxLoadString(Instance(), id, b, 129);
  return b;
}

LRESULT bcPictureEditor::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The halves are taken as signed, so that a drag past the left or top edge gives negative
  // places: 0xFFFF becomes -1, not 65535. The values mean something for mouse messages alone.
  const int32_t x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
  switch (message) {
    case WM_SIZE:
      // The areas are laid out before the picture is fitted again. Then panel mode rebuilds its
      // effect panel and normal mode its display picture; other modes need just the fit.
      LayoutViewArea();
      LayoutControls(window_);
      LayoutToolPanels();
      if (HasBitmap()) {
        FitView();
        if (mode_ == kModePanel) RefreshEffectPanel();
        else if (mode_ == kModeNormal) MakeDisplay();
      }
      return DefWindowProc(window_, message, wParam, lParam);
    case WM_SETFOCUS:
      // The editor hands the focus to its parent, so the keyboard stays with the host window.
      if (HWND parent = GetParent(window_)) SetFocus(parent);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is already erased, which keeps the default erase from flashing
      // before OnPaint draws.
      return 1;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_COMMAND: {
      const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
      const int32_t code = static_cast<int32_t>((wParam >> 16) & 0xFFFF);
      // The panel page, the zoom pop-up and the history list are picked out before the test for
      // codes 5 and 6, because they send codes of their own. The pop-up, for one, reports its
      // closing with code 1, which that test would drop.
      if (id == 133) {
        OnPanelPageNotify(code);
        return 0;
      }
      if (id == kZoomSlider) return OnZoomPopupClosed();
      if (id == kHistoryList) {
        // Only a choice in the list moves through the history.
        if (code == GX_DLN_CHOSEN) {
          const HWND list = bcBasicDialog::FindControl(window_, kHistoryList);
          const int32_t chosen = static_cast<int32_t>(SendMessage(list, GX_DLM_GETSEL, 0, 0));
          // A negative answer means that nothing is selected, and the history stays where it is.
          if (chosen >= 0) GoToHistory(chosen);
        }
        return 0;
      }
      if (code == 5 || code == 6) return OnCommand(id);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Bit 0x0001 of wParam is the held left button, which separates a drag from a mere hover.
      if (wParam & 0x0001) OnMouseDrag(x, y, wParam);
      else OnMouseHover(x, y);
      return 0;
    case 0x0020:  // WM_SETCURSOR
      return OnSetCursor() ? 1 : DefWindowProc(window_, message, wParam, lParam);
    case WM_VSCROLL: {
      // The slider's handle comes in lParam. The zoom pop-up forwards its own slider's message
      // unchanged, so the control id tells that slider from those of the panels.
      const HWND slider(static_cast<uint32_t>(lParam));
      if (gxGetWindowId(slider) == kZoomSlider) ZoomFromSlider(slider, static_cast<int32_t>(wParam & 0xFFFF));
      else OnSliderMoved(slider, static_cast<int32_t>(wParam & 0xFFFF));
      return 0;
    }
    case kMsgNavigationTips:
      return SetNavigationTips(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
    case kMsgDrawBehind:
      return DrawBehind(reinterpret_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam));
    case kMsgChildBackground:
      return OnChildBackground(reinterpret_cast<const ChildBackgroundRequest*>(lParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnLButtonDown(x, y, wParam);
      return 0;
    case WM_LBUTTONUP:
      OnRelease(x, y);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      NotifyParent(kNotifyRightButton);
      return 0;
    case WM_MOUSEWHEEL:
      // The upper half is the signed turn of the wheel: 0xFF88 must become -120, as OnMouseWheel
      // goes by the sign.
      OnMouseWheel(static_cast<int16_t>((wParam >> 16) & 0xFFFF));
      return 0;
    case kMsgLoad:
      return LoadFromRecord(reinterpret_cast<const GXPICEDITPIC*>(lParam));
    case kMsgFillResult:
      return FillResult(reinterpret_cast<GXPICEDITPIC*>(lParam), reinterpret_cast<GXPOOL*>(wParam));
    case kMsgSave:
      return SavePicture(reinterpret_cast<const GXPICEDITPIC*>(lParam));
    case kMsgQueryClose:
      return QueryClose();
    case kMsgSetOptions: {
      const auto* o = reinterpret_cast<const EditorOptions*>(lParam);
      if (!o) return 0;
      confirm_ = o->confirm;
      // Changes the colour for editors created later as well; other editors already open keep the
      // colour in their items.
      g_buttonColour = o->colour;
      // Every tool button takes the colour; the level arrows the panel's.
      for (int32_t id : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 100, 101})
        if (ToolButtonItem* item = FindToolItem(id))
          item->colour = static_cast<int32_t>(id >= 100 ? panelColour_ : o->colour);
      // A size outside small, medium and large is taken as medium.
      redEyeSize_ = o->redEyeSize >= 1 && o->redEyeSize <= 3 ? o->redEyeSize : 2;
      LightRedEyeSize();
      return 1;
    }
    case kMsgGetOptions: {
      auto* o = reinterpret_cast<EditorOptions*>(lParam);
      if (!o) return 0;
      // Reports the shared colour, which another editor may have set since, not one read from this
      // editor's items.
      o->colour = g_buttonColour;
      o->confirm = confirm_;
      o->redEyeSize = redEyeSize_;
      return 1;
    }
    case kMsgPictureSize:
      return GetPictureSize(reinterpret_cast<int32_t*>(lParam));
    case kDrawItem:
      return OnDrawItem(static_cast<int32_t>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case kMsgDisplayDib:
      return reinterpret_cast<LRESULT>(GetDisplayDib(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam)));
    case kMsgPaintPicture:
      return PaintPicture(reinterpret_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam));
    case kMsgUndo:
      return StepBack();
    case kMsgRedo:
      return StepForward();
    case kMsgCropAspect:
      return SetCropAspect(reinterpret_cast<const int32_t*>(lParam));
    case kMsgCommand:
      return RunCommand(wParam, static_cast<int32_t>(lParam));
    case kMsgGetCommand:
      return command_;
    case kMsgLoadFinished:
      return OnLoadFinished(reinterpret_cast<bcPicture*>(lParam));
    case kMsgCropMargins:
      return GetCropMargins(reinterpret_cast<RECT*>(lParam));
    case kMsgBackground:
      return 0;
    case kMsgFlipHorizontal:
      return Flip(true);
    case kMsgFlipVertical:
      return Flip(false);
    case kMsgCropChanged:
      // The message carries no value: it can clear the mark but not set it.
      SetCropChanged(false);
      return 1;
    case kMsgAutoFix:
      return AutoFix();
    case kMsgButtonClass:
      // Only the low byte of wParam counts as the state, so 0x0100 reads as off. ShowToolStrip
      // gets its flag the same way.
      return SetToolsEnabled(static_cast<int32_t>(lParam), (wParam & 0xFF) != 0);
    case kMsgToolStrip:
      return ShowToolStrip((wParam & 0xFF) != 0);
    case WM_TIMER:
      InvalidatePicture();
      return 0;
    case kCtlColorEdit:
      return reinterpret_cast<LRESULT>(EditColours(reinterpret_cast<HDC>(wParam)));
    case kCtlColorStatic:
      return reinterpret_cast<LRESULT>(StaticColours(reinterpret_cast<HDC>(wParam)));
    case 0x031A:  // the theme changed
    case 1430:
      // The brush is remade before the layout and the page refresh, so that what they redraw can
      // take the new colours.
      RemakeEditBrush();
      LayoutViewArea();
      LayoutControls(window_);
      if (tool_ == kToolTouchUp || tool_ == kToolEffects) RefreshPanelPage();
      return DefWindowProc(window_, message, wParam, lParam);
    case kMsgIsLoading:
      return loading_ ? 1 : 0;
    case 1301:
      return -1;
    default:
      return DefWindowProc(window_, message, wParam, lParam);
  }
}

// Sizes 1, 2 and 3 belong to buttons 140, 141 and 142. The three are set in one pass, one checked
// and the others cleared, so that they act as a single choice.
void bcPictureEditor::LightRedEyeSize() {
  for (int32_t id = 140; id <= 142; ++id)
    if (HWND b = bcBasicDialog::FindControl(window_, id)) SendMessage(b, kButtonSetCheck, id - 139 == redEyeSize_ ? 1 : 0, 0);
}

// Type 0 switches the tools 8 to 12 and the history list together; 1, 2, 4, 5 and 6 name a single
// button by its id. Other types change nothing, and the answer is 1 in any case.
int32_t bcPictureEditor::SetToolsEnabled(int32_t type, bool state) {
  const auto enable = [&](int32_t id, bool on) {
    if (HWND b = bcBasicDialog::FindControl(window_, id)) EnableWindow(b, on ? 1 : 0);
  };
  switch (type) {
    case 0:
      toolsEnabled_ = state;
      if (!state) {
        // Without tools the editor goes back to the move tool.
        command_ = 1;
        tool_ = kToolHand;
        EnterNormalMode(true);
      }
      for (int32_t id = 8; id <= 12; ++id) enable(id, state);
      // The history list needs a picture as well as the tools: enabling the tools in an empty
      // editor leaves it disabled.
      historyEnabled_ = state && HasBitmap();
      enable(kHistoryList, historyEnabled_);
      break;
    case 4:
      // Outside normal mode the request is dropped whole: neither zoomEnabled_ nor the button
      // changes, and it is not made up for here later.
      if (mode_ == kModeNormal) {
        zoomEnabled_ = state;
        enable(4, state);
      }
      break;
    case 1:
    case 2:
    case 5:
    case 6:
      enable(type, state);
      break;
    default:
      break;
  }
  return 1;
}

// Hiding the strip falls back to the move tool first, since a tool left active would have no
// button to leave it by. Showing it again does not bring the former tool back. The previous and
// next buttons, 1 and 2, are not touched.
int32_t bcPictureEditor::ShowToolStrip(bool show) {
  stripShown_ = show;
  if (!show) {
    command_ = 1;
    tool_ = kToolHand;
    EnterNormalMode(true);
  }
  for (int32_t id : {3, 4, 5, 6, 8, 9, 10, 11, 12, kHistoryList})
    if (HWND b = bcBasicDialog::FindControl(window_, id)) ShowWindow(b, show ? SW_SHOW : SW_HIDE);
  LayoutViewArea();
  LayoutControls(window_);
  if (HasBitmap()) FitView();
  if (IsWindow(window_)) InvalidateRect(window_, nullptr, 0);
  return 1;
}

// Works by control id, and returns 0 for known and unknown ids alike.
int32_t bcPictureEditor::OnCommand(int32_t id) {
  switch (id) {
    case 1:
    case 2:
      // The parent hears of the move to another picture only if ResolvePendingChange returns true;
      // otherwise the editor stays as it is. Rotation below waits on the same answer.
      if (ResolvePendingChange(true)) NotifyParent(id == 1 ? kNotifyPrevious : kNotifyNext);
      return 0;
    case 3:
      AutoFix();
      return 0;
    case 4:
      if (mode_ != kModePanel && mode_ != kModeCrop) OpenZoomPopup();
      return 0;
    case 5:
    case 6:
      if (ResolvePendingChange(true)) Rotate(id == 5 ? -9000 : 9000);
      return 0;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      // A tool already active is not selected again, but the effect is: pressing 12 a second time
      // returns to effect 3, and pressing 11 to effect 1.
      if (id != tool_) SelectTool(id);
      if (id == 12) SelectEffect(3);
      if (id == 11) SelectEffect(1);
      return 0;
    case 100:
    case 101:
      StepLevel(id == 100 ? -1 : 1);
      return 0;
    case 102:
    case 103:
      // Without a pending preview these buttons do nothing. 103 passes true and 102 false to
      // CommitPreview.
      if (previewPending_) CommitPreview(id == 103);
      return 0;
    case 104:
      CancelPreview();
      return 0;
    case 105:
      cancelRequested_ = true;
      return 0;
    case 108:
      ClearCrop();
      return 0;
    case 110:
    case 111:
      SetOrientation(id);
      return 0;
    case 112:
      // The crop is carried out before crop mode is entered afresh, and the parent is told last,
      // when the editor has settled.
      CommitCrop();
      EnterCropMode(false);
      if (IsWindow(window_)) InvalidateRect(window_, nullptr, 0);
      NotifyParent(kNotifyCommitted);
      return 0;
    case 125:
      SelectTool(kToolHand);
      return 0;
    case 127:
    case 128:
    case 129:
    case 130:
    case 131:
    case 139:
    case 146:
      SetCropPreset(id);
      return 0;
    case 138:
      AutoFixExposure();
      return 0;
    case 134:
    case 135: {
      // OK applies a pending preview here only when confirm_ is 0. The click is passed on to the
      // parent either way.
      if (id == 134 && previewPending_ && confirm_ == 0) ApplySelectedVariant(true);
      // The host's Cancel while an effect runs drops the preview first.
      if (id == 135 && applying_) CancelPreview();
      HWND button = bcBasicDialog::FindControl(window_, id);
      // Sent on as if the button were the parent's own: the id in the lower half and code 5 in the
      // upper, so OK (134, 0x86) arrives as 0x50086.
      if (HWND parent = GetParent(window_))
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(id | (5u << 16)), static_cast<LPARAM>(button.id));
      return 0;
    }
    case 140:
    case 141:
    case 142:
      redEyeSize_ = id - 139;
      LightRedEyeSize();
      return 0;
    case kCaptionButton:
      BeginCaptionEdit();
      return 0;
    case 118: {
      // Balance Colors: turned over, kept in the settings, and the preview
      // made again.
      HWND check = bcBasicDialog::FindControl(window_, 118);
      if (!check) return 0;
      const int32_t on = SendMessage(check, 1242, 0, 0) ? 0 : 1;
      SendMessage(check, kButtonSetCheck, static_cast<WPARAM>(on), 0);
      gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", on);
      restoreBalance_ = on;
      // The new setting is already in restoreBalance_ here, so the refresh can use it. Effect 1
      // takes its values from the sliders; the others rebuild their panel. The preview is rendered
      // before the repaint is asked for.
      if (effect_ == 1) ExposureFromSliders();
      else RefreshEffectPanel();
      RenderPreview();
      InvalidatePicture();
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace pictool

using namespace pictool;

// Returns 0 if the button or combo box class cannot be registered, before any editor class exists.
// A second call skips window classes already present, but sets the button colour back to its
// default.
BOOL gxPictureEditorInit(HINSTANCE instance) {
  g_buttonColour = 0x1E1E1E;
  SetInstance(instance);
  Instance();
  // The editor's buttons are the window library's.
  if (!gxRegisterButtonClass() || !gxRegisterComboBoxClass()) return 0;
  RegisterDialogTemplates();
  if (!gxClassExists(kEditorClass)) {
    GXWNDCLASS c{};
    c.style = 0x000B;
    c.proc = EditorProc;
    // The one slot is where EditorProc keeps the state pointer.
    c.windowSlots = 1;
    c.instance = instance;
    c.className = kEditorClass;
    gxRegisterClass(&c);
  }
  if (!gxClassExists(kCancelClass)) {
    GXWNDCLASS c{};
    c.style = 0x0008;
    c.proc = CancelProc;
    c.windowSlots = 1;
    c.instance = instance;
    c.className = kCancelClass;
    c.background = 6;
    gxRegisterClass(&c);
  }
  // From here on ThemeControl and ThemeName have answers; the index ties each number to its name.
  for (int32_t i = 0; i < 24; ++i) g_themeControls[i] = gxThemeAddControl(kThemeNames[i]);
  RegisterZoomPopup(instance);
  RegisterPanelPages();
  return 1;
}

// Undoes nothing: the window classes, theme numbers and resource handle stay for a later start.
void gxPictureEditorCleanup() {}

// The slide show starts first; if it fails, the editor is not started and the result is 0.
BOOL gxPicToolInit(HINSTANCE instance) { return gxSlideShowInit(instance) ? gxPictureEditorInit(instance) : 0; }

void gxPicToolCleanup() {
  gxSlideShowCleanup();
  gxPictureEditorCleanup();
}

// Gives the handle of the registered resources, not the instance passed to gxPictureEditorInit.
HINSTANCE gxPicToolInstance() { return Instance(); }

// Two results of String are in use at once here, which works because successive calls fill
// different buffers.
void gxEnablePicWarnings() { gxWriteCfgInt(String(107), String(114), 1); }
