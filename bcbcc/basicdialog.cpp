// The dialog base: a dialog window from the module's template whose
// messages reach the object's handlers through one dialog procedure, run
// modally on the window library's dispatcher or left open. Headless, the
// step scripted for the dialog's id presses, drags and answers once the
// dialog is shown; on the desktop a dialog no step answers is a window of
// its own that its user operates.
#include "bcbcc/basicdialog.h"

#include <string>
#include <vector>

#include "gxwin/display.h"
#include "gxwin/frameui.h"
#include "kvos/utf.h"

namespace {

constexpr int32_t kMaxActions = 64;
// Notifications the routing tells apart.
constexpr uint32_t kClicked = 0, kSelChanged = 1, kOtherClick = 5, kOtherSel1 = 16, kOtherSel2 = 24,
                   kTextChanged = 768;

inline LPARAM Point(int32_t x, int32_t y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

bool ClassIs(const char16_t* name, const char16_t* expected) {
  for (; *name && *expected; ++name, ++expected) {
    char16_t a = *name, b = *expected;
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return *name == 0 && *expected == 0;
}

bcBasicDialog* ObjectOf(HWND dialog) {
  return reinterpret_cast<bcBasicDialog*>(gxGetWindowData(dialog, GX_DWL_USER));
}

}  // namespace

bcBasicDialog::bcBasicDialog() = default;
bcBasicDialog::~bcBasicDialog() = default;
bcBasicDialog::bcBasicDialog(const bcBasicDialog& other)
    : owner_(other.owner_), window_(other.window_), running_(other.running_), result_(other.result_) {}
bcBasicDialog& bcBasicDialog::operator=(const bcBasicDialog& other) {
  owner_ = other.owner_;
  window_ = other.window_;
  running_ = other.running_;
  result_ = other.result_;
  return *this;
}

int32_t bcBasicDialog::OnCancel(HWND dialog) {
  EndDialog(dialog, 0);
  return 1;
}
int32_t bcBasicDialog::OnApply(HWND dialog) {
  EndDialog(dialog, 1);
  return 1;
}
int32_t bcBasicDialog::OnShowWindow(HWND, WPARAM, LPARAM) { return 0; }
int32_t bcBasicDialog::OnInitDialog(HWND dialog, HWND, LPARAM) {
  window_ = dialog;
  return 1;
}
int32_t bcBasicDialog::OnMessage(HWND, uint32_t, WPARAM, LPARAM) { return 0; }
int32_t bcBasicDialog::OnClick(HWND, HWND, int32_t) { return 1; }
int32_t bcBasicDialog::OnTextChanged(HWND, HWND, int32_t) { return 1; }
int32_t bcBasicDialog::OnHScroll(HWND, HWND, uint16_t, uint16_t) { return 0; }
int32_t bcBasicDialog::OnSelChange(HWND, HWND, int32_t) { return 1; }

void bcBasicDialog::EndDialog(HWND dialog, int32_t value) {
  running_ = 0;
  result_ = value;
  // A dialog its user answers runs in the library's loop.
  if (userLoop_) gxEndDialog(window_ ? window_ : dialog, value);
}

int32_t bcBasicDialog::GetChecked(int32_t id) {
  if (!window_) return 0;
  HWND control = FindControl(window_, id);
  if (!control) return 0;
  return static_cast<int32_t>(SendMessage(control, BM_GETCHECK, 0, 0));
}

int32_t bcBasicDialog::SetChecked(int32_t id, int32_t flag) {
  if (!window_) return 0;
  HWND control = FindControl(window_, id);
  if (!control) return 0;
  return static_cast<int32_t>(SendMessage(control, BM_SETCHECK, flag ? BST_CHECKED : BST_UNCHECKED, 0));
}

void bcBasicDialog::CenterDialog(HWND window) { CentreOn(window, GetParent(window)); }

void bcBasicDialog::CentreOn(HWND window, HWND on) {
  RECT area{}, own{};
  if (!gxGetDisplayRect(window, nullptr, &area) || !gxGetScreenRect(window, &own)) return;
  const int32_t width = own.right - own.left, height = own.bottom - own.top;
  RECT owner = area;
  int32_t ownerWidth = 0, ownerHeight = 0;
  if (on && IsWindow(on) && gxGetScreenRect(on, &owner)) {
    ownerWidth = owner.right - owner.left;
    ownerHeight = owner.bottom - owner.top;
  } else {
    owner = area;
  }
  int32_t left = owner.left + (ownerWidth - width) / 2;
  int32_t top = owner.top + (ownerHeight - height) / 2;
  if (left < area.left || top < area.top || left + width > area.right || top + height > area.bottom) {
    left = area.left + ((area.right - area.left) - width) / 2;
    top = area.top + ((area.bottom - area.top) - height) / 2;
  }
  // MoveWindow places the window in its parent.
  POINT origin{0, 0};
  if (HWND parent = GetParent(window)) ClientToScreen(parent, &origin);
  MoveWindow(window, left - origin.x, top - origin.y, width, height, 1);
}

HWND bcBasicDialog::FindControl(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  if (!children) return HWND();
  // Copy first: a search may outlive the array's next change.
  std::vector<HWND> list(children, children + n);
  for (HWND c : list)
    if (gxGetWindowId(c) == id) return c;
  for (HWND c : list)
    if (HWND found = FindControl(c, id)) return found;
  return HWND();
}

LRESULT bcBasicDialog::BasicDialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    gxThemeInheret(window, GetParent(window), 0);
    gxSetWindowData(window, GX_DWL_USER, lParam);
    auto* self = reinterpret_cast<bcBasicDialog*>(lParam);
    return self ? self->OnInitDialog(window, HWND(static_cast<uint32_t>(wParam)), lParam) : 0;
  }
  bcBasicDialog* self = ObjectOf(window);
  if (!self) return 0;
  switch (message) {
    case WM_CLOSE: {
      const int32_t r = self->OnMessage(window, message, wParam, lParam);
      return r ? r : self->OnCancel(window);
    }
    case WM_SHOWWINDOW:
      return self->OnShowWindow(window, wParam, lParam);
    case WM_HSCROLL:
      return self->OnHScroll(window, HWND(static_cast<uint32_t>(lParam)), static_cast<uint16_t>(wParam & 0xFFFF),
                             static_cast<uint16_t>((wParam >> 16) & 0xFFFF));
    case WM_COMMAND: {
      const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
      const uint32_t code = static_cast<uint32_t>(wParam >> 16) & 0xFFFF;
      HWND control(static_cast<uint32_t>(lParam));
      int32_t handled = 0;
      if (control) {
        char16_t name[128] = {0};
        GetClassName(control, name, 128);
        enum { kNone, kClick, kSel, kText } which = kNone;
        if (ClassIs(name, u"BUTTON")) {
          if (code == kClicked) which = kClick;
        } else if (ClassIs(name, u"COMBOBOX") || ClassIs(name, u"LISTBOX")) {
          if (code == kSelChanged) which = kSel;
        } else if (ClassIs(name, u"EDIT")) {
          if (code == kTextChanged) which = kText;
        } else if (code == kOtherClick) {
          which = kClick;
        } else if (code == kOtherSel1 || code == kOtherSel2) {
          which = kSel;
        }
        if (which == kClick) handled = self->OnClick(window, control, id);
        if (which == kSel) handled = self->OnSelChange(window, control, id);
        if (which == kText) handled = self->OnTextChanged(window, control, id);
      }
      if (!handled) {
        if (id == IDOK) self->OnApply(window);
        if (id == IDCANCEL) self->OnCancel(window);
      }
      return self->OnMessage(window, message, wParam, lParam);
    }
    default:
      return self->OnMessage(window, message, wParam, lParam);
  }
}

HWND bcBasicDialog::DoModeless(HINSTANCE instance, HWND owner, uint32_t id) {
  id &= 0xFFFF;  // a 16-bit resource number
  owner_ = owner;
  HWND dialog = gxCreateDialogParam(instance, id, owner, BasicDialogProc, reinterpret_cast<LPARAM>(this));
  if (!dialog) return HWND();
  ShowWindow(dialog, SW_SHOW);
  SendMessage(dialog, WM_SHOWWINDOW, 1, 0);
  return IsWindow(dialog) ? dialog : HWND();
}

int32_t bcBasicDialog::DoModal(HINSTANCE instance, HWND owner, uint32_t id) {
  id &= 0xFFFF;  // a 16-bit resource number
  owner_ = owner;
  // On the desktop a dialog no script answers waits for its user: a window
  // of its own (the owner's loop disables the owner and all inside it, so a
  // dialog made inside could not be operated), run in the library's modal
  // loop. Headless, and for scripted answers, it is made inside the owner
  // and answered at once.
  if (gxOnDisplay() && gxDialogAnsweredByDefault(id)) return RunForUser(instance, owner, id);
  HWND dialog = gxCreateDialogParam(instance, id, owner, BasicDialogProc, reinterpret_cast<LPARAM>(this));
  if (!dialog) return 0;
  // A dialog run from another modal dialog leaves that one's owner as it
  // found it: only an owner this run disabled is enabled again.
  const BOOL ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, 0);
  running_ = 1;
  result_ = 0;
  ShowWindow(dialog, SW_SHOW);
  SendMessage(dialog, WM_SHOWWINDOW, 1, 0);
  if (running_) RunScript(id, dialog);
  while (running_ && IsWindow(dialog)) {
    if (gxDispatch(dialog, 5, 0, dialog)) continue;
    // Nothing is left to happen and nobody is there to answer a dialog
    // that stays open: it ends as cancelled.
    EndDialog(dialog, 0);
  }
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, 1);
  const int32_t result = result_;
  running_ = 0;
  if (IsWindow(dialog)) DestroyWindow(dialog);
  window_ = HWND();
  return result;
}

int32_t bcBasicDialog::RunForUser(HINSTANCE instance, HWND owner, uint32_t id) {
  HWND dialog = gxCreateDialogParam(instance, id, HWND(), BasicDialogProc, reinterpret_cast<LPARAM>(this));
  if (!dialog) return 0;
  // Centred on the owner's top-level window (on the display when it would
  // leave it there).
  HWND top = owner;
  while (top && GetParent(top)) top = GetParent(top);
  CentreOn(dialog, top);
  running_ = 1;
  result_ = 0;
  userLoop_ = 1;
  ShowWindow(dialog, SW_SHOW);
  SendMessage(dialog, WM_SHOWWINDOW, 1, 0);
  // The library's loop disables the owner's top-level window while it
  // runs; EndDialog ends it.
  if (running_ && IsWindow(dialog)) gxRunModalDialog(dialog, owner);
  userLoop_ = 0;
  const int32_t result = result_;
  running_ = 0;
  if (IsWindow(dialog)) DestroyWindow(dialog);
  window_ = HWND();
  return result;
}

void bcBasicDialog::RunScript(uint32_t id, HWND dialog) {
  GXDLGSCRIPTACTION actions[kMaxActions];
  int32_t count = 0, answer = 1;
  gxTakeWindowDialogStep(id, actions, kMaxActions, &count, &answer);
  Settle();
  for (int32_t i = 0; i < count && running_ && IsWindow(dialog); ++i) {
    const GXDLGSCRIPTACTION& a = actions[i];
    const std::u16string verb(a.verb);
    HWND control = FindControl(dialog, a.item);
    if (verb == u"press") {
      char16_t name[128] = {0};
      if (control) GetClassName(control, name, 128);
      if (control && ClassIs(name, u"BUTTON")) {
        // A standard button clicks itself (a check box turns over).
        SendMessage(control, BM_CLICK, 0, 0);
      } else {
        // A click of the control: its parent hears of it as the library's
        // controls tell it (notification 5); a command with no control (the
        // keyboard's Enter and Escape for 1 and 2) goes to the dialog.
        HWND to = control ? GetParent(control) : dialog;
        SendMessage(to, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(a.item) | (kOtherClick << 16)),
                    static_cast<LPARAM>(control.id));
      }
    } else if (verb == u"close") {
      SendMessage(dialog, WM_CLOSE, 0, 0);
    } else if (verb == u"send" && control) {
      SendMessage(control, static_cast<uint32_t>(a.points[0]), static_cast<WPARAM>(a.points[1]),
                  static_cast<LPARAM>(a.points[2]));
    } else if (verb == u"drag" && control) {
      const int32_t* p = a.points;
      constexpr WPARAM kLeft = 0x0001;
      SendMessage(control, WM_MOUSEMOVE, 0, Point(p[0], p[1]));
      SendMessage(control, WM_LBUTTONDOWN, kLeft, Point(p[0], p[1]));
      constexpr int32_t kSteps = 4;
      for (int32_t s = 1; s <= kSteps; ++s)
        SendMessage(control, WM_MOUSEMOVE, kLeft,
                    Point(p[0] + (p[2] - p[0]) * s / kSteps, p[1] + (p[3] - p[1]) * s / kSteps));
      SendMessage(control, WM_LBUTTONUP, 0, Point(p[2], p[3]));
    }
    // Messages the action posted run before the next one.
    while (running_ && gxDispatch(HWND(), 3, 0, dialog)) {
    }
    Settle();
  }
  // The answer is the keyboard's Enter (OK) or Escape (Cancel).
  if (running_ && IsWindow(dialog) && answer >= 0)
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>((answer ? IDOK : IDCANCEL) | (kOtherClick << 16)), 0);
}
