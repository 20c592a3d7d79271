// The standard button "BUTTON" (push buttons, check boxes, radio buttons,
// group boxes), the text control "Static" and a dialog's keyboard: each
// drawn in the library's look and operated by the mouse and the keys.
#include "stdcontrols.h"

#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/edit.h"
#include "gxwin/gdi.h"
#include "gxwin/keys.h"
#include "gxwin/listbox.h"
#include "gxwin/spin.h"
#include "gxwin/trackbar.h"
#include "gxwin/progress.h"
#include "gxwin/statictext.h"
#include "gxwin/tabctl.h"
#include "gxwin/windialog.h"
#include "internal.h"

namespace {

// Runs the button window class, the painting and messages of plain labels, and the keyboard
// handling of dialogs. A button's state sits in per-window slots that mouse, key and button
// messages change and the paint reads. A completed press ends in Click, which updates the check
// state and then sends WM_COMMAND to the parent. Keys a button does not use go to gxDialogKey,
// which moves the focus among the dialog's children and operates them through Press, so keyboard
// and mouse end in the same click.
constexpr char16_t kButtonClass[] = u"BUTTON";
constexpr uint32_t kKeyUp = 0x0101, kSpace = 0x20, kMouseLeave = 0x02A3;
constexpr uint32_t kCtlColorStatic = 0x0138;
// Slots of a button: its check state, pressed (drawn held down), held by
// the mouse (tracking it in and out), held by the space bar.
enum : int32_t { kSlotChecked, kSlotPressed, kSlotMouse, kSlotSpace, kButtonSlots };

// The low four style bits hold one type number, not a set of flags, so callers compare the result
// as a whole.
uint32_t Kind(HWND w) { return gxw::WindowStyle(w) & 0x0F; }

bool IsClass(HWND w, const char16_t* name) {
  char16_t c[64] = {};
  return GetClassName(w, c, 64) > 0 && gxw::SameName(c, name);
}
bool IsButton(HWND w) { return IsClass(w, kButtonClass); }
bool IsStatic(HWND w) { return IsClass(w, u"Static") || IsClass(w, u"BCSTATIC"); }
bool IsPush(HWND w) {
  // Masking with 0x0E drops the lowest bit, so types 0 and 1 both count as push buttons here,
  // while type 2 gives 2 and does not.
  if (IsClass(w, u"BCBUTTON")) return (Kind(w) & 0x0E) == 0;
  return IsButton(w) && (Kind(w) == BS_PUSHBUTTON || Kind(w) == BS_DEFPUSHBUTTON || Kind(w) == BS_OWNERDRAW);
}
bool IsRadio(HWND w) { return IsButton(w) && (Kind(w) == BS_RADIOBUTTON || Kind(w) == BS_AUTORADIOBUTTON); }
bool IsGroupBox(HWND w) { return IsButton(w) && Kind(w) == BS_GROUPBOX; }

// A caption that does not fit the 1024 unit buffer is cut; a length of zero or less gives an empty
// string.
std::u16string Text(HWND w) {
  char16_t buffer[1024] = {};
  const int32_t n = GetWindowText(w, buffer, 1024);
  return std::u16string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

// Returns a copy, so a loop over it stays valid while the messages it sends add, remove or reorder
// children.
std::vector<HWND> Children(HWND parent) {
  int32_t count = 0;
  const HWND* list = gxGetChildren(parent, &count);
  return list ? std::vector<HWND>(list, list + count) : std::vector<HWND>();
}

void Redraw(HWND w) { InvalidateRect(w, nullptr, 0); }

// Repaints only on a real change, so mouse moves within a held button cost nothing. Code that
// writes a visible slot with gxSetWindowData instead has to call Redraw itself.
void SetSlot(HWND w, int32_t slot, intptr_t value) {
  if (gxGetWindowData(w, slot) == value) return;
  gxSetWindowData(w, slot, value);
  Redraw(w);
}

// The radio buttons of w's group: the run of radio buttons among its
// siblings around it, a new group starting at one with WS_GROUP.
std::vector<HWND> RadioGroup(HWND w) {
  const std::vector<HWND> all = Children(GetParent(w));
  size_t at = 0;
  while (at < all.size() && all[at] != w) ++at;
  // A window not found among its parent's children forms a group of its own, so the result is
  // never empty.
  if (at == all.size()) return {w};
  // The backward walk tests WS_GROUP on the button it stands on, the forward walk on the one it
  // would enter. With radio buttons A, B, C, D and WS_GROUP on C, starting at B gives A and B, and
  // starting at D gives C and D.
  size_t first = at, last = at;
  while (first > 0 && IsRadio(all[first - 1]) && !(gxw::WindowStyle(all[first]) & WS_GROUP)) --first;
  while (last + 1 < all.size() && IsRadio(all[last + 1]) && !(gxw::WindowStyle(all[last + 1]) & WS_GROUP)) ++last;
  return std::vector<HWND>(all.begin() + static_cast<std::ptrdiff_t>(first),
                           all.begin() + static_cast<std::ptrdiff_t>(last + 1));
}

// The check state changes before the parent hears of the click, so its handler reads the new
// state. Disabled buttons and group boxes send nothing.
void Click(HWND w) {
  if (!IsWindowEnabled(w)) return;
  switch (Kind(w)) {
    case BS_AUTOCHECKBOX:
      SetSlot(w, kSlotChecked, gxGetWindowData(w, kSlotChecked) ? 0 : 1);
      break;
    case BS_AUTO3STATE:
      // Steps through 0, 1, 2 and back to 0, as (2 + 1) % 3 is 0.
      SetSlot(w, kSlotChecked, (gxGetWindowData(w, kSlotChecked) + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      // Only automatic radio buttons are cleared; a BS_RADIOBUTTON in the same run keeps its
      // state.
      for (HWND other : RadioGroup(w))
        if (other != w && Kind(other) == BS_AUTORADIOBUTTON) SetSlot(other, kSlotChecked, 0);
      SetSlot(w, kSlotChecked, 1);
      break;
    case BS_GROUPBOX:
      return;
    default:
      // A check box a dialog made turns over when its template asked for it.
      if (GetProp(w, u"GXAutoCheck")) SetSlot(w, kSlotChecked, gxGetWindowData(w, kSlotChecked) ? 0 : 1);
      break;
  }
  // The parent's handler may destroy w, so the notification comes last and w is not used after it.
  // The low word of wParam holds the control's number cut to 16 bits, the high word the
  // notification.
  HWND parent = GetParent(w);
  if (parent)
    SendMessage(parent, WM_COMMAND,
                static_cast<WPARAM>(static_cast<uint16_t>(gxGetWindowId(w)) | (static_cast<uint32_t>(BN_CLICKED) << 16)),
                static_cast<LPARAM>(w.id));
}

bool Inside(HWND w, LPARAM point) {
  RECT r{};
  GetClientRect(w, &r);
  // While the button has the mouse capture, the pointer may be left of or above it. The signed
  // casts read 0xFFFF as -1, which lies outside, and not as 65535.
  const int32_t x = static_cast<int16_t>(LOWORD(point)), y = static_cast<int16_t>(HIWORD(point));
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void PaintButton(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  uint32_t state = 0;
  if (!IsWindowEnabled(w)) state |= GX_CTLS_DISABLED;
  if (gxGetWindowData(w, kSlotPressed)) state |= GX_CTLS_PRESSED;
  if (GetFocus() == w) state |= GX_CTLS_FOCUSED;
  const intptr_t checked = gxGetWindowData(w, kSlotChecked);
  if (checked == BST_CHECKED) state |= GX_CTLS_CHECKED;
  if (checked == BST_INDETERMINATE) state |= GX_CTLS_MIXED;
  const std::u16string text = Text(w);
  const uint32_t kind = Kind(w);
  // WM_ERASEBKGND clears nothing, so the kinds that are not drawn as push buttons get the button
  // face laid under them first.
  if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_OWNERDRAW) {
    HBRUSH face = gxCreateSolidBrush(gxGetSysColor(GX_COLOR_BTNFACE));
    if (face) {
      gxFillRect(dc, &r, face);
      gxDeleteBrush(face);
    }
  }
  switch (kind) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      gxDrawCheckBox(dc, &r, text.c_str(), state);
      break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      gxDrawRadioButton(dc, &r, text.c_str(), state);
      break;
    case BS_GROUPBOX:
      gxDrawGroupBox(dc, &r, text.c_str(), state & GX_CTLS_DISABLED);
      break;
    default:
      gxDrawPushButton(dc, &r, text.c_str(), state | (kind == BS_DEFPUSHBUTTON ? uint32_t{GX_CTLS_DEFAULT} : 0u));
      break;
  }
  EndPaint(w, &ps);
}

LRESULT ButtonProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK:
      return gxGetWindowData(window, kSlotChecked);
    // Sets this button alone: unlike Click, it neither clears the rest of a radio group nor
    // notifies the parent. BST_INDETERMINATE on a two-state button becomes 0, as does any unknown
    // value.
    case BM_SETCHECK: {
      const uint32_t kind = Kind(window);
      const bool three = kind == BS_3STATE || kind == BS_AUTO3STATE;
      SetSlot(window, kSlotChecked,
              wParam == BST_CHECKED ? 1 : (wParam == BST_INDETERMINATE && three) ? intptr_t{BST_INDETERMINATE} : 0);
      return 0;
    }
    case BM_GETSTATE:
      return gxGetWindowData(window, kSlotChecked) | (gxGetWindowData(window, kSlotPressed) ? intptr_t{BST_PUSHED} : 0) |
             (GetFocus() == window ? intptr_t{BST_FOCUS} : 0);
    // Changes only the look. Neither hold slot is set, so no click follows from it.
    case BM_SETSTATE:
      SetSlot(window, kSlotPressed, wParam ? 1 : 0);
      return 0;
    case BM_CLICK:
      Click(window);
      return 0;
    case WM_PAINT:
      PaintButton(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole button
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(window, message, wParam, lParam);
      Redraw(window);
      return r;
    }
    case WM_ENABLE:
      // Dropping both holds means that a mouse or space release arriving after the button was
      // disabled finds nothing held and does not click.
      if (!wParam) {
        gxSetWindowData(window, kSlotMouse, 0);
        gxSetWindowData(window, kSlotSpace, 0);
        gxSetWindowData(window, kSlotPressed, 0);
      }
      Redraw(window);
      return 0;
    case WM_SETFOCUS:
      Redraw(window);
      return 0;
    case WM_KILLFOCUS:
      // A space hold ends with the focus, since the key's release will go to another window. A
      // mouse hold goes on, because the capture still delivers its release, and so keeps the
      // pressed look.
      gxSetWindowData(window, kSlotSpace, 0);
      if (!gxGetWindowData(window, kSlotMouse)) gxSetWindowData(window, kSlotPressed, 0);
      Redraw(window);
      return 0;
    case WM_LBUTTONDOWN:
      if (!IsWindowEnabled(window) || IsGroupBox(window)) return 0;
      SetFocus(window);
      gxSetCapture(window);
      // The hold itself is not drawn and is stored without a repaint; the pressed slot is drawn
      // and goes through SetSlot.
      gxSetWindowData(window, kSlotMouse, 1);
      SetSlot(window, kSlotPressed, 1);
      return 0;
    case WM_MOUSEMOVE:
      // Held by the mouse, it shows pressed while the pointer is over it.
      if (gxGetWindowData(window, kSlotMouse)) SetSlot(window, kSlotPressed, Inside(window, lParam) ? 1 : 0);
      return 0;
    case kMouseLeave:
      // Only the look is let go. The hold remains, so moving back over the button shows it pressed
      // again.
      if (gxGetWindowData(window, kSlotMouse)) SetSlot(window, kSlotPressed, 0);
      return 0;
    case WM_LBUTTONUP: {
      // A click is a press and a release both over the button.
      const bool held = gxGetWindowData(window, kSlotMouse) != 0;
      if (held && gxGetCapture() == window) gxReleaseCapture();
      // Hold and look are reset before Click, because the parent's handler may open another window
      // or destroy this one.
      gxSetWindowData(window, kSlotMouse, 0);
      SetSlot(window, kSlotPressed, 0);
      if (held && Inside(window, lParam)) Click(window);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == kSpace) {
        if (IsWindowEnabled(window) && !IsGroupBox(window)) {
          // Key repeat stores the same values again, so holding the bar down changes nothing until
          // the release clicks.
          gxSetWindowData(window, kSlotSpace, 1);
          SetSlot(window, kSlotPressed, 1);
        }
        return 0;
      }
      gxDialogKey(GetParent(window), message, wParam);
      return 0;
    case WM_SYSKEYDOWN:
      gxDialogKey(GetParent(window), message, wParam);
      return 0;
    case kKeyUp:
      // A release counts only after a press on this button; a space pressed before the focus
      // arrived here does not click.
      if (wParam == kSpace && gxGetWindowData(window, kSlotSpace)) {
        gxSetWindowData(window, kSlotSpace, 0);
        SetSlot(window, kSlotPressed, 0);
        Click(window);
      }
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// A control as the keyboard reaches it: shown and enabled, not a label.
bool Focusable(HWND w) {
  return IsWindowVisible(w) && IsWindowEnabled(w) && !IsStatic(w) && !IsGroupBox(w);
}

// The controls Tab and Shift+Tab go through, in order: those marked
// WS_TABSTOP; when none is marked, every control the keyboard reaches,
// a radio group counted once (at its chosen button, else its first).
std::vector<HWND> TabStops(HWND dialog) {
  const std::vector<HWND> all = Children(dialog);
  std::vector<HWND> marked, stops;
  for (HWND c : all)
    if ((gxw::WindowStyle(c) & WS_TABSTOP) && Focusable(c)) marked.push_back(c);
  // One marked control is enough to leave out every unmarked one. Radio groups are not reduced to
  // one stop in this case.
  if (!marked.empty()) return marked;
  for (HWND c : all) {
    if (!Focusable(c)) continue;
    if (IsRadio(c)) {
      const std::vector<HWND> group = RadioGroup(c);
      // Each button of a group works out the same pick and is dropped unless it is the pick
      // itself, so the group appears once. With three reachable buttons and the second checked,
      // the first and third are skipped.
      HWND pick;
      for (HWND g : group)
        if (Focusable(g) && !pick) pick = g;
      for (HWND g : group)
        if (Focusable(g) && gxGetWindowData(g, kSlotChecked)) pick = g;
      if (pick != c) continue;
    }
    stops.push_back(c);
  }
  return stops;
}

// Clicks a control as the user would: a standard button clicks itself,
// another control is pressed and released at its middle.
void Press(HWND c) {
  if (IsButton(c)) {
    SendMessage(c, BM_CLICK, 0, 0);
    return;
  }
  RECT r{};
  GetClientRect(c, &r);
  // The point is in client coordinates: a control of 75 by 23 is pressed at 37, 11.
  const LPARAM middle = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  SendMessage(c, WM_LBUTTONDOWN, 1, middle);
  SendMessage(c, WM_LBUTTONUP, 0, middle);
}

HWND ChildById(HWND dialog, intptr_t id) {
  for (HWND c : Children(dialog))
    if (gxGetWindowId(c) == id) return c;
  return HWND();
}

// Enter and Escape: the button they stand for, or the command alone when
// the dialog has no such button; a disabled one takes nothing.
void Command(HWND dialog, HWND button, int32_t id) {
  if (button) {
    if (IsWindowEnabled(button)) Press(button);
    return;
  }
  // The zero lParam sets this apart from a button's own notification, which carries the button's
  // handle there.
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(id)), 0);
}

// The first visible child whose label has the letter decides alone: if it cannot take the focus,
// later children with the same letter are not tried. The comparison is exact, and gxDialogKey
// passes capitals and digits.
BOOL Mnemonic(HWND dialog, char16_t letter) {
  const std::vector<HWND> all = Children(dialog);
  for (size_t i = 0; i < all.size(); ++i) {
    HWND c = all[i];
    if (!IsWindowVisible(c) || gxLabelMnemonic(Text(c).c_str()) != letter) continue;
    if (IsStatic(c) || IsGroupBox(c)) {
      // A label's letter reaches the control after it.
      for (size_t j = i + 1; j < all.size(); ++j)
        if (Focusable(all[j])) {
          SetFocus(all[j]);
          // Reached through a label, a check box or radio button is also clicked, while a push
          // button only gets the focus.
          if (IsButton(all[j]) && !IsPush(all[j])) Press(all[j]);
          return 1;
        }
      return 0;
    }
    if (!Focusable(c)) return 0;
    SetFocus(c);
    if (IsButton(c) || IsPush(c)) Press(c);
    return 1;
  }
  return 0;
}

}  // namespace

// Returns 1 when the key was taken, even if nothing moved, and 0 when it is left to the caller.
BOOL gxDialogKey(HWND dialog, uint32_t message, WPARAM key) {
  if (!gxIsDialogWindow(dialog)) return 0;
  // The focus may be inside a control (an editable combo box's text box):
  // the keys move from that control.
  HWND focus = GetFocus();
  while (focus && GetParent(focus) != dialog) focus = GetParent(focus);
  // WM_SYSKEYDOWN counts as Alt by itself; the high bit of the key state covers a plain key
  // message that comes while Alt is down.
  const bool alt = message == WM_SYSKEYDOWN || (gxGetKeyState(GX_VK_MENU) & 0x8000);
  if (alt) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return Mnemonic(dialog, static_cast<char16_t>(key));
    return 0;
  }
  if (message != WM_KEYDOWN) return 0;
  switch (key) {
    case GX_VK_TAB: {
      const std::vector<HWND> stops = TabStops(dialog);
      if (stops.empty()) return 1;
      const bool back = (gxGetKeyState(GX_VK_SHIFT) & 0x8000) != 0;
      const auto n = static_cast<int32_t>(stops.size());
      int32_t at = -1;
      for (int32_t i = 0; i < n; ++i)
        if (stops[static_cast<size_t>(i)] == focus) at = i;
      // A radio group's stop may stand on another of its buttons.
      if (at < 0 && focus && IsRadio(focus))
        for (HWND g : RadioGroup(focus))
          for (int32_t i = 0; i < n; ++i)
            if (stops[static_cast<size_t>(i)] == g) at = i;
      // Adding n - 1 steps back without a negative remainder: with 4 stops, back from 0 is 3 % 4 =
      // 3, and forward from 3 is 4 % 4 = 0. When the focus is on no stop, Tab starts at the first
      // and Shift+Tab at the last.
      const int32_t next = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
      SetFocus(stops[static_cast<size_t>(next)]);
      return 1;
    }
    case GX_VK_RETURN: {
      // A focused push button takes Enter ahead of the dialog's default button.
      if (focus && IsPush(focus)) {
        Press(focus);
        return 1;
      }
      HWND button;
      for (HWND c : Children(dialog))
        if (!button && IsButton(c) && Kind(c) == BS_DEFPUSHBUTTON) button = c;
      if (!button) button = ChildById(dialog, IDOK);
      Command(dialog, button, IDOK);
      return 1;
    }
    case GX_VK_ESCAPE:
      Command(dialog, ChildById(dialog, IDCANCEL), IDCANCEL);
      return 1;
    case GX_VK_LEFT:
    case GX_VK_UP:
    case GX_VK_RIGHT:
    case GX_VK_DOWN: {
      if (!focus || !IsRadio(focus)) return 0;
      std::vector<HWND> group;
      // Buttons the keyboard cannot reach are stepped over. The focused one is kept regardless, so
      // the group has at least one entry and the remainder below never divides by zero.
      for (HWND g : RadioGroup(focus))
        if (Focusable(g) || g == focus) group.push_back(g);
      const auto n = static_cast<int32_t>(group.size());
      int32_t at = 0;
      for (int32_t i = 0; i < n; ++i)
        if (group[static_cast<size_t>(i)] == focus) at = i;
      const bool back = key == GX_VK_LEFT || key == GX_VK_UP;
      HWND next = group[static_cast<size_t>((at + (back ? n - 1 : 1)) % n)];
      SetFocus(next);
      // Press sends BM_CLICK, so an arrow key also chooses the button it moves to and notifies the
      // dialog.
      Press(next);
      return 1;
    }
    default:
      return 0;
  }
}

BOOL gxRegisterStandardControls() {
  gxRegisterProgressClasses();
  gxRegisterListControls();
  gxRegisterSpinClass();
  gxRegisterEditClass();
  gxRegisterTabControlClass();
  gxRegisterTrackbarClasses();
  if (gxClassExists(kButtonClass)) return 1;
  GXWNDCLASS c{};
  c.proc = ButtonProc;
  // The enum's last entry is the slot count, so a new slot has to be added before it.
  c.windowSlots = kButtonSlots;
  c.instance = gxSysRes();
  c.className = kButtonClass;
  return gxRegisterClass(&c) || gxClassExists(kButtonClass);
}

// Serves both label classes: BCSTATIC passes its stored colour and does not ask the parent, Static
// passes the default and does.
void gxw::PaintStaticText(HWND window, uint32_t colour, bool askParent) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  const std::u16string text = Text(window);
  // An empty label shows nothing: what lies behind it stays.
  if (text.empty()) {
    // BeginPaint has to be matched by EndPaint even when nothing is drawn.
    EndPaint(window, &ps);
    return;
  }
  RECT r{};
  GetClientRect(window, &r);
  const uint32_t style = gxw::WindowStyle(window);
  // The parent may give the brush behind the text and the text's colour
  // (WM_CTLCOLORSTATIC); else the button face and the colour given.
  HBRUSH behind = nullptr;
  HWND parent = GetParent(window);
  if (askParent && parent) {
    // Setting the mark a second time returns the colour in force after the parent's answer, so a
    // difference shows that the parent chose one. A parent that picks exactly the mark colour goes
    // unnoticed, and the caller's colour stays.
    const COLORREF mark = gxGetSysColor(GX_COLOR_WINDOWTEXT);
    gxSetTextColor(dc, mark);
    behind = reinterpret_cast<HBRUSH>(
        SendMessage(parent, kCtlColorStatic, reinterpret_cast<WPARAM>(dc), static_cast<LPARAM>(window.id)));
    const COLORREF set = gxSetTextColor(dc, mark);
    if (set != mark) colour = set & 0xFFFFFF;
  }
  // A brush the parent returned is only used here, not deleted; the one created here is deleted
  // after the fill.
  if (behind) {
    gxFillRect(dc, &r, behind);
  } else if (HBRUSH face = gxCreateSolidBrush(gxGetSysColor(GX_COLOR_BTNFACE))) {
    gxFillRect(dc, &r, face);
    gxDeleteBrush(face);
  }
  uint32_t state = IsWindowEnabled(window) ? 0u : uint32_t{GX_CTLS_DISABLED};
  if (style & SS_NOPREFIX) state |= GX_CTLS_NOPREFIX;
  // The low two style bits choose the alignment, and any value other than centre or right draws at
  // the left.
  const uint32_t align = (style & 3) == SS_CENTER ? GX_LABEL_CENTRE : (style & 3) == SS_RIGHT ? GX_LABEL_RIGHT
                                                                                             : GX_LABEL_LEFT;
  gxDrawControlLabel(dc, &r, text.c_str(), align | GX_LABEL_TOP, state, colour);
  EndPaint(window, &ps);
}

LRESULT gxw::StaticControlProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintStaticText(window, GX_STATIC_DEFAULT_COLOR, true);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT: {
      // The default procedure handles the new text before the repaint is requested, and its result
      // is passed back.
      const LRESULT r = DefWindowProc(window, message, wParam, lParam);
      Redraw(window);
      return r;
    }
    case WM_ENABLE:
      Redraw(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
