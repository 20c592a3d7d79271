// The frame's menu, accelerator table and help topic, kept for the run.
#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

#include <algorithm>
#include <new>
#include <string>

#include "gxwin/ctlstrip.h"
#include "gxwin/menubar.h"
#include "gxwin/menustate.h"
#include "driver.h"
#include "internal.h"

namespace {

// Both menus are held as plain pointers that this code does not free, so they have to outlive
// their stay here, until mnSetMenu puts others in their place.
GXMENUOBJ* g_menu = nullptr;
GXMENUOBJ* g_windowMenu = nullptr;
GXACCEL* g_accel = nullptr;
int32_t g_helpTopic = 0;

}  // namespace

void mnSetMenu(GXMENUOBJ* menu, GXMENUOBJ* windowMenu, int32_t /*flags*/) {
  // Compared before the new pair is stored. Setting the same pair again leaves the menu bar alone,
  // and an update sees the new menus already in place.
  const bool changed = menu != g_menu || windowMenu != g_windowMenu;
  g_menu = menu;
  g_windowMenu = windowMenu;
  if (changed) gxMenuBarUpdate();
}

GXMENUOBJ* gxTestOpenMenu(int32_t position) {
  if (!g_menu || position < 0) return nullptr;
  GXMENUOBJ* sub = GetSubMenu(g_menu, position);
  if (!sub) return nullptr;
  return gxMenuBarInitPopup(sub, position);
}

namespace {
// The count grows with each pop-up asked for, including one that chooses nothing, so a test can
// tell a second identical pop-up from the first.
GXTESTPOPUP g_lastPopup{};
}  // namespace

namespace {
// Used once: PopupMenu takes it and puts back 0, which stands for nothing queued.
uint32_t g_popupChoice = 0;  // the command the next pop-up menu chooses
int32_t g_popupChoiceState = GX_POPUP_CHOICE_NONE;  // what became of it

// Whether the menu (or one of its sub-menus) holds `command` enabled.
bool OffersCommand(GXMENUOBJ* menu, uint32_t command) {
  // Searches depth first. An item that opens a sub-menu is not matched by its own id. A greyed
  // match inside a sub-menu only ends the search of that sub-menu, while a greyed match at this
  // level ends it with false.
  const int32_t n = GetMenuItemCount(menu);
  for (int32_t i = 0; i < n; ++i) {
    if (GXMENUOBJ* sub = GetSubMenu(menu, i)) {
      if (OffersCommand(sub, command)) return true;
      continue;
    }
    if (GetMenuItemID(menu, i) == command)
      return (GetMenuState(menu, static_cast<uint32_t>(i), MF_BYPOSITION) & MF_GRAYED) == 0;
  }
  return false;
}
}  // namespace

void gxChoosePopupCommand(uint32_t command) {
  // A second call replaces a choice still waiting, and command 0 withdraws it.
  g_popupChoice = command;
  g_popupChoiceState = command ? GX_POPUP_CHOICE_WAITING : GX_POPUP_CHOICE_NONE;
}

int32_t gxPopupChoiceState() { return g_popupChoiceState; }

namespace {

uint32_t PopupMenu(GXMENUOBJ* menu, int32_t x, int32_t y, HWND owner, uint32_t flags, const RECT* exclude) {
  // Recorded before any message goes out, so even a pop-up that returns 0 is seen. The excluded
  // rectangle is copied, so the caller's may go out of scope.
  g_lastPopup = GXTESTPOPUP{g_lastPopup.count + 1, menu, x, y, owner, flags, exclude ? *exclude : RECT{}};
  const uint32_t choice = g_popupChoice;
  // Cleared before the messages below, so a pop-up opened by one of their handlers does not take
  // the same choice.
  g_popupChoice = 0;
  uint32_t chosen = 0;
  if (choice || (!gxw::OnDisplay() && !gxCheckKey(HWND()))) {
    // A queued choice, or headless with no input waiting: the owner sets
    // the menu's state and the queued item (if it is there) is clicked.
    if (menu && IsWindow(owner)) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // A pop-up the frame owns serves the active document, as the frame's
    // menus do (gxMenuTrackPopup sends it so too).
    if (menu && owner == mnhWndFrame && IsWindow(mnhWndMDIClient)) {
      // The document is asked after the owner, so where both set the same item the document's
      // state stands.
      HWND active(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
      if (IsWindow(active)) SendMessage(active, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    // Looked up only after the handlers have run, as they decide what is enabled: an item greyed
    // until WM_INITMENUPOPUP enables it counts as offered. With nothing queued this is false, and
    // the headless pop-up returns 0.
    const bool offered = choice && menu && OffersCommand(menu, choice);
    if (choice) g_popupChoiceState = offered ? GX_POPUP_CHOICE_TAKEN : GX_POPUP_CHOICE_DROPPED;
    if (!offered) return 0;
    chosen = choice;
  } else {
    chosen = gxMenuTrackPopup(menu, x, y, owner, flags, exclude);
    if (!chosen) return 0;
  }
  // The item's command is answered, or it goes to the owner as the menu's
  // command once the menu has closed.
  if (flags & GX_POPUP_RETURNCMD) return chosen;
  // Posted, so the handler runs after this call has returned. Only the low 16 bits travel: a
  // choice of 0x10005 would arrive as 5.
  if (IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(chosen), 0), 0);
  return 1;
}

}  // namespace

uint32_t gxPopupMenu(GXMENUOBJ* menu, int32_t x, int32_t y, HWND owner, uint32_t flags) {
  return PopupMenu(menu, x, y, owner, flags, nullptr);
}

uint32_t gxPopupMenuExt(HWND owner, int32_t x, int32_t y, const RECT* exclude, GXMENUOBJ* menus, uint32_t flags,
                        int32_t index) {
  // A null menu still passes through PopupMenu, so the call is counted and a queued choice ends as
  // dropped.
  GXMENUOBJ* menu = menus && index >= 0 ? GetSubMenu(menus, index) : nullptr;
  const uint32_t chosen = PopupMenu(menu, x, y, owner, flags, exclude);
  // Without GX_POPUP_RETURNCMD the answer is 0 even when a command was posted, where gxPopupMenu
  // would give 1.
  return (flags & GX_POPUP_RETURNCMD) ? chosen : 0;
}

GXTESTPOPUP gxTestLastPopup() { return g_lastPopup; }

GXMENUOBJ* mnGetMenu(GXMENUOBJ** windowMenu) {
  if (windowMenu) *windowMenu = g_windowMenu;
  return g_menu;
}

void mnSetAccel(GXACCEL* accel) { g_accel = accel; }

namespace {
bool g_dialogThemes = false;
}  // namespace

void gxDialogAllowThemes(int32_t allow) { g_dialogThemes = allow != 0; }
int32_t gxDialogThemesAllowed() { return g_dialogThemes ? 1 : 0; }


namespace {
// The switches are kept apart from the strips' handles, so a setting made while there is no strip
// holds for the next one.
bool g_statusStripOn = true, g_ctrlStripOn = true;
}  // namespace

void mnShowStatusStrip(HWND strip) {
  const HWND previous = IsWindow(mnhCurStatusStrip) ? mnhCurStatusStrip : HWND();
  mnhCurStatusStrip = IsWindow(strip) ? strip : HWND();
  // This is the new strip's visibility, read before anything changes. A strip without a valid id
  // counts as hidden.
  const bool shownBefore = gxGetCtlStripID(mnhCurStatusStrip) >= 0 && gxIsCtlStripShown(mnhCurStatusStrip);
  // Nothing to do when there is still no strip, or the same strip already matches the switch.
  if (previous == mnhCurStatusStrip && (!mnhCurStatusStrip || shownBefore == g_statusStripOn)) return;
  if (previous && previous != mnhCurStatusStrip) gxShowCtlStrip(previous, 0);
  if (mnhCurStatusStrip) gxShowCtlStrip(mnhCurStatusStrip, g_statusStripOn ? 1 : 0);
}

void mnSwitchStatusStrip(int32_t on) {
  g_statusStripOn = on != 0;
  if (IsWindow(mnhCurStatusStrip)) gxShowCtlStrip(mnhCurStatusStrip, g_statusStripOn ? 1 : 0);
}

int32_t mnStatusStripSwitchedOn() { return g_statusStripOn ? 1 : 0; }

void mnSwitchCtrlStrip(int32_t on) { g_ctrlStripOn = on != 0; }

int32_t mnCtrlStripSwitchedOn() { return g_ctrlStripOn ? 1 : 0; }

void mnPlaceStatusStrip(RECT* area) {
  const HWND strip = mnhCurStatusStrip;
  // A hidden strip takes no room, so the caller's area stays whole.
  if (!area || !IsWindow(strip) || !gxIsCtlStripShown(strip)) return;
  const int32_t width = std::max<int32_t>(area->right - area->left, 0);
  // The help part takes the width the strip's other parts leave.
  RECT help{};
  if (gxSendCtlStrip(strip, GX_STATUS_HELP_PART, GXCTL_GETRECT, 0, reinterpret_cast<LPARAM>(&help))) {
    // With a strip 400 wide whose help part is 250, the others take 150. An area 600 wide then
    // gives the help part 450, and a very narrow one still leaves it the minimum.
    const int32_t others = gxGetCtlStripSize(strip).cx - (help.right - help.left);
    const int32_t wanted = std::max<int32_t>(width - others, GX_STATUS_HELP_MIN_WIDTH);
    if (wanted != help.right - help.left) {
      const RECT size{0, 0, wanted, help.bottom - help.top};
      gxSendCtlStrip(strip, GX_STATUS_HELP_PART, GXCTL_SETRECT, 0, reinterpret_cast<LPARAM>(&size));
      InvalidateRect(strip, nullptr, 1);
    }
  }
  // A strip 20 high in an area 12 high is cut to 12, which leaves the caller an empty area and not
  // an inverted one.
  const int32_t height = std::min<int32_t>(gxGetCtlStripSize(strip).cy, std::max<int32_t>(area->bottom - area->top, 0));
  gxPositionCtlStrip(strip, area->left, area->bottom - height, width, height);
  area->bottom -= height;
}

namespace {
HWND g_ctrlStrip, g_quikWnd;
}  // namespace

// Handles are checked when stored and again when read, so a window destroyed in between reads back
// as none.
void mnShowCtrlStrip(HWND strip) { g_ctrlStrip = IsWindow(strip) ? strip : HWND(); }
HWND mnGetCtrlStrip() { return IsWindow(g_ctrlStrip) ? g_ctrlStrip : HWND(); }
void mnSetQuikWnd(HWND window) { g_quikWnd = IsWindow(window) ? window : HWND(); }
HWND mnGetQuikWnd() { return IsWindow(g_quikWnd) ? g_quikWnd : HWND(); }

GXACCEL* mnGetAccel() { return g_accel; }

int32_t gxSetHelpTopic(int32_t topic) {
  const int32_t previous = g_helpTopic;
  g_helpTopic = topic;
  return previous;
}

int32_t gxGetHelpTopic() { return g_helpTopic; }

namespace {
GXMENUSELECT g_menuSelect{};
struct PopupHelp {
  bool shown = false;
  HWND owner;
  std::u16string text;
  // A tip shown by its text id (gxPopupShow): the id, where and how it
  // was placed. 0 for a tip shown with a text of the caller's.
  uint32_t textId = 0;
  int32_t x = 0, y = 0;
  uint32_t flags = 0;
};
int32_t g_tipsShown = 0;
PopupHelp& Tip() {
  // Made at first use and not deleted, so it stays usable while other static objects are destroyed
  // at exit.
  static auto* tip = new PopupHelp;
  return *tip;
}
}  // namespace

int32_t gxShowMenuHelp(uint32_t item, uint32_t flags, GXMENUOBJ* /*menu*/) {
  char16_t text[256] = {};
  // The menu closing, a pop-up's title and a separator have no help.
  const bool none = flags == 0xFFFFu || (flags & (MF_POPUP | MF_SEPARATOR)) != 0 || item == 0 || item > 0xFFFF;
  // With no help to show, the text stays empty and is still sent, which clears the help of the
  // item before.
  const int32_t length = none ? 0 : gxLoadString(gxGetAppRes(), item, text, 256);
  if (mnhCurStatusStrip)
    gxSendCtlStrip(mnhCurStatusStrip, GX_STATUS_HELP_PART, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  return length > 0 ? 1 : 0;
}

void mnOnMenuSelect(uint32_t item, GXMENUOBJ* popup, int32_t flags) {
  g_menuSelect = GXMENUSELECT{g_menuSelect.count + 1, item, popup, flags};
  // A flags value of -1 becomes the 0xFFFF that gxShowMenuHelp takes as the menu closing. A popup
  // adds MF_POPUP, so its item is not looked up as a text id.
  const uint32_t bits = flags == -1 ? 0xFFFFu : static_cast<uint32_t>(flags) | (popup ? MF_POPUP : 0u);
  gxShowMenuHelp(item, bits, popup);
}

GXMENUSELECT mnLastMenuSelect() { return g_menuSelect; }

namespace {
bool g_popupHelp = true;
}  // namespace

int32_t gxPopupIsEnabled() { return g_popupHelp ? 1 : 0; }

void gxPopupEnable(BOOL on) {
  g_popupHelp = on != 0;
  if (!g_popupHelp) gxPopupHide();
}

namespace {
void KeepTip(HWND owner, const char16_t* text) {
  PopupHelp& tip = Tip();
  tip.shown = true;
  tip.owner = owner;
  tip.textId = 0;
  tip.x = tip.y = 0;
  tip.flags = 0;
  tip.text.clear();
  // Keeps at most 255 units; a null text gives a tip that is shown but empty.
  for (int32_t i = 0; text && text[i] && i < 255; ++i) tip.text.push_back(text[i]);
}
}  // namespace

void gxPopupShowHelp(HWND owner, const char16_t* text) {
  if (!g_popupHelp) return;
  // A tip without a place is kept, not drawn.
  gxw::HideTipWindow();
  KeepTip(owner, text);
}

void gxPopupShow(HWND owner, uint32_t textId, int32_t x, int32_t y, uint32_t flags) {
  if (!g_popupHelp) return;
  char16_t text[256] = {};
  if (textId) gxLoadString(gxGetAppRes(), textId, text, 256);
  KeepTip(owner, text);
  PopupHelp& tip = Tip();
  // Set after KeepTip, which zeroes the id, place and flags.
  tip.textId = textId;
  tip.x = x;
  tip.y = y;
  tip.flags = flags;
  ++g_tipsShown;
  gxw::ShowTipWindow(tip.text, x, y, flags);
}

GXTESTTIP gxTestTip() {
  const PopupHelp& tip = Tip();
  return GXTESTTIP{g_tipsShown, tip.shown ? 1 : 0, tip.owner, tip.textId, tip.text, tip.x, tip.y, tip.flags};
}

int32_t gxPopupHide() {
  PopupHelp& tip = Tip();
  // Answers 1 for a tip that was merely kept as well as for one that was drawn.
  const int32_t was = tip.shown ? 1 : 0;
  tip = PopupHelp();
  gxw::HideTipWindow();
  return was;
}

void gxw::ForgetTipOwner(HWND window) {
  PopupHelp& tip = Tip();
  if (tip.shown && tip.owner == window) {
    tip = PopupHelp();
    gxw::HideTipWindow();
  }
}

HWND gxTestTipWindow() { return gxw::TipWindow(); }

// The pointer leads into the kept tip, so it holds only until the next tip is set or this one is
// hidden.
const char16_t* gxPopupHelpText() { return Tip().shown ? Tip().text.c_str() : nullptr; }
