// The dialog base: a top-level window with the template's controls, run
// modally; its messages reach the handlers. Headless, the step scripted for
// the dialog's id presses, drags and answers once the dialog is shown.
#include "bcbcc/basicdialog.h"

#include <map>
#include <vector>
#include <mutex>
#include <string>

#include "gxwin/gdi.h"
#include "kvos/utf.h"

namespace {

constexpr const char16_t* kClass = u"BCBasicDialogClass";
constexpr uint32_t kPressed = 5;
constexpr int32_t kMaxActions = 64;

std::mutex g_mutex;
std::map<std::pair<uintptr_t, uint32_t>, const BCDLGTEMPLATE*> g_templates;

const BCDLGTEMPLATE* FindTemplate(HINSTANCE module, uint32_t id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_templates.find({reinterpret_cast<uintptr_t>(module), id});
  return it == g_templates.end() ? nullptr : it->second;
}

bool RegisterClassOnce() {
  if (gxClassExists(kClass)) return true;
  GXWNDCLASS c{};
  c.style = 0x0008;
  c.windowSlots = 1;
  c.className = kClass;
  c.background = 16;  // the button face
  c.proc = [](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProc(w, m, wp, lp); };
  // The real procedure is set per window (the dialog object is its slot).
  return gxRegisterClass(&c) || gxClassExists(kClass);
}

inline LPARAM Point(int32_t x, int32_t y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

}  // namespace

void bcRegisterDialogTemplates(HINSTANCE module, const BCDLGTEMPLATE* templates, int32_t count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int32_t i = 0; templates && i < count; ++i)
    g_templates[{reinterpret_cast<uintptr_t>(module), templates[i].id}] = &templates[i];
}

int32_t bcDialogUnitsX(int32_t units) { return units * 6 / 4; }
int32_t bcDialogUnitsY(int32_t units) { return units * 13 / 8; }

bcBasicDialog::bcBasicDialog() = default;
bcBasicDialog::~bcBasicDialog() = default;
bcBasicDialog::bcBasicDialog(const bcBasicDialog& other)
    : window_(other.window_), ended_(other.ended_), result_(other.result_) {}
bcBasicDialog& bcBasicDialog::operator=(const bcBasicDialog& other) {
  window_ = other.window_;
  ended_ = other.ended_;
  result_ = other.result_;
  return *this;
}

int32_t bcBasicDialog::OnCancel() {
  EndDialog(window_, IDCANCEL);
  return 1;
}
int32_t bcBasicDialog::OnApply() {
  EndDialog(window_, IDOK);
  return 1;
}
int32_t bcBasicDialog::OnShowWindow(WPARAM, LPARAM) { return 0; }
int32_t bcBasicDialog::OnInitDialog(HWND dialog) {
  window_ = dialog;
  return 1;
}
int32_t bcBasicDialog::OnMessage(uint32_t, WPARAM, LPARAM) { return 0; }
int32_t bcBasicDialog::OnClick(int32_t) { return 0; }
int32_t bcBasicDialog::OnTextChanged(int32_t) { return 0; }
int32_t bcBasicDialog::OnHScroll(WPARAM, LPARAM) { return 0; }
int32_t bcBasicDialog::OnSelChange(int32_t) { return 0; }

void bcBasicDialog::EndDialog(HWND dialog, int32_t value) {
  if (!IsWindow(dialog)) return;
  auto* self = reinterpret_cast<bcBasicDialog*>(gxGetWindowData(dialog, 0));
  if (!self) return;
  self->ended_ = 1;
  self->result_ = value;
}

void bcBasicDialog::CenterDialog(HWND dialog) {
  RECT own{}, area{0, 0, 0, 0};
  if (!GetWindowRect(dialog, &own)) return;
  HWND owner = GetParent(dialog);
  if (!owner || !GetWindowRect(owner, &area)) {
    area.right = GetSystemMetrics(0);  // the display
    area.bottom = GetSystemMetrics(1);
  }
  const int32_t w = own.right - own.left, h = own.bottom - own.top;
  int32_t x = area.left + ((area.right - area.left) - w) / 2;
  int32_t y = area.top + ((area.bottom - area.top) - h) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  MoveWindow(dialog, x, y, w, h, 0);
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

LRESULT bcBasicDialog::Proc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<bcBasicDialog*>(gxGetWindowData(window, 0));
  if (!self) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG:
      return self->OnInitDialog(window);
    case WM_SHOWWINDOW:
      return self->OnShowWindow(wParam, lParam);
    case WM_CLOSE:
      return self->OnCancel();
    case WM_COMMAND: {
      const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
      const uint32_t code = static_cast<uint32_t>(wParam >> 16) & 0xFFFF;
      if (code == 0 || code == kPressed) {
        if (id == IDOK) return self->OnApply();
        if (id == IDCANCEL) return self->OnCancel();
        return self->OnClick(id);
      }
      return self->OnMessage(message, wParam, lParam);
    }
    case WM_HSCROLL:
      return self->OnHScroll(wParam, lParam);
    default: {
      const LRESULT r = self->OnMessage(message, wParam, lParam);
      return r ? r : DefWindowProc(window, message, wParam, lParam);
    }
  }
}

int32_t bcBasicDialog::DoModal(HINSTANCE instance, HWND owner, uint32_t id) {
  const BCDLGTEMPLATE* t = FindTemplate(instance, id);
  if (!t || !RegisterClassOnce()) return 0;
  const RECT frame{0, 0, bcDialogUnitsX(t->width), bcDialogUnitsY(t->height)};
  HWND dialog = gxCreateWindow(kClass, t->caption, 0x80000000u | WS_CLIPCHILDREN, &frame, owner, 0, instance, nullptr);
  if (!dialog) return 0;
  gxSetWindowData(dialog, 0, reinterpret_cast<intptr_t>(this));
  gxSetWindowProc(dialog, Proc);
  ended_ = 0;
  result_ = 0;
  window_ = dialog;
  for (int32_t i = 0; i < t->count; ++i) {
    const BCDLGCONTROL& c = t->controls[i];
    const RECT r{bcDialogUnitsX(c.x), bcDialogUnitsY(c.y), bcDialogUnitsX(c.x + c.width),
                 bcDialogUnitsY(c.y + c.height)};
    gxCreateWindow(c.className, c.text, c.style, &r, dialog, c.id, instance, nullptr);
  }
  const BOOL ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, 0);
  SendMessage(dialog, WM_INITDIALOG, 0, 0);
  if (!ended_) {
    ShowWindow(dialog, SW_SHOW);
    SendMessage(dialog, WM_SHOWWINDOW, 1, 0);
  }
  if (!ended_) RunScript(id);
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, 1);
  gxSetWindowData(dialog, 0, 0);
  DestroyWindow(dialog);
  window_ = HWND();
  return result_;
}

void bcBasicDialog::RunScript(uint32_t id) {
  GXDLGSCRIPTACTION actions[kMaxActions];
  int32_t count = 0, answer = 1;
  gxTakeWindowDialogStep(id, actions, kMaxActions, &count, &answer);
  Settle();
  for (int32_t i = 0; i < count && !ended_ && IsWindow(window_); ++i) {
    const GXDLGSCRIPTACTION& a = actions[i];
    const std::u16string verb(a.verb);
    HWND control = FindControl(window_, a.item);
    if (verb == u"press") {
      // A click of the control: its parent hears of it as a button's
      // command; a command with no control goes to the dialog.
      HWND to = control ? GetParent(control) : window_;
      SendMessage(to, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(a.item) | (kPressed << 16)),
                  static_cast<LPARAM>(control.id));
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
    while (gxDispatch(HWND(), 3, 0, window_)) {
    }
    Settle();
  }
  if (!ended_ && IsWindow(window_) && answer >= 0)
    SendMessage(window_, WM_COMMAND, static_cast<WPARAM>((answer ? IDOK : IDCANCEL) | (kPressed << 16)), 0);
  while (!ended_ && gxDispatch(HWND(), 3, 0, window_)) {
  }
  // Nobody is there to answer a dialog that stays open: it ends as
  // cancelled.
  if (!ended_) {
    ended_ = 1;
    result_ = 0;
  }
}
