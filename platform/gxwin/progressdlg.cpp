// The progress dialog of the headless window library: a window of its own
// class holding the text and bar controls, the Cancel state and the
// scripted user's pending actions.
#include "gxwin/progressdlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gxwin/dlgscript.h"
#include "gxwin/progress.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// Runs a progress dialog whose user is a queue of scripted actions. Opening it creates the window,
// whose WM_CREATE allocates a State and the two child controls; the script step is then loaded
// into that State. RunActions plays the queue on opening and after each position change, and a
// Cancel press comes back as a WM_COMMAND that only sets a flag. The caller learns of it from
// gxProgressDlgSetPos or gxProgressDlgCancelled and closes the dialog itself. The window owns the
// State, which goes with it on WM_DESTROY.
constexpr char16_t kClass[] = u"GXProgressDialog";
constexpr int32_t kMaxActions = 16;
enum : int32_t { kSlotState, kSlotCount };

// What the scripted user does next: wait for the bar to reach a position,
// or press Cancel.
struct Action {
  int32_t waitFor;  // -1: press Cancel now
};

struct State {
  HWND text = nullptr;
  HWND bar = nullptr;
  BOOL cancelled = 0;
  std::vector<Action> actions;
  // Index of the first action not yet done; it only moves forward, so an action runs once.
  size_t next = 0;
  bool cancelAtEnd = false;
};

// Checks that the handle is a live window of this class before reading the slot, as another
// class's slot would not hold a State. The public functions rely on the null result to ignore
// foreign or closed handles.
State* Of(HWND dialog) {
  if (!dialog || !IsWindow(dialog)) return nullptr;
  char16_t name[64] = {};
  if (!GetClassName(dialog, name, 64) || std::u16string(name) != kClass) return nullptr;
  return reinterpret_cast<State*>(gxGetWindowData(dialog, kSlotState));
}

LRESULT DialogProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* s = new State;
      gxSetWindowData(w, kSlotState, reinterpret_cast<intptr_t>(s));
      const RECT text{10, 10, 290, 30}, bar{10, 40, 290, 56};
      s->text = gxCreateWindow(u"Static", u"", WS_CHILD | WS_VISIBLE, &text, w, GX_PROGRESS_TEXT, gxSysRes(), nullptr);
      s->bar = gxCreateWindow(u"msctls_progress32", u"", WS_CHILD | WS_VISIBLE, &bar, w, GX_PROGRESS_BAR, gxSysRes(),
                              nullptr);
      // -1 from WM_CREATE makes the creation fail, so a dialog lacking either control is not
      // handed out.
      return s->text && s->bar ? 0 : -1;
    }
    case WM_COMMAND:
      if ((wParam & 0xFFFF) == 2) {
        if (auto* s = reinterpret_cast<State*>(gxGetWindowData(w, kSlotState))) s->cancelled = 1;
        gxw::TraceLine("progress dialog: Cancel");
      }
      return 0;
    case WM_DESTROY:
      // Clearing the slot yields the old pointer to delete and leaves no dangling one behind.
      delete reinterpret_cast<State*>(gxSetWindowData(w, kSlotState, 0));
      return 0;
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

// The control classes come first because WM_CREATE makes windows of them.
bool Register() {
  if (!gxRegisterProgressClasses()) return false;
  if (gxClassExists(kClass)) return true;
  GXWNDCLASS cls{0, DialogProc, kSlotCount, gxSysRes(), kClass};
  return gxRegisterClass(&cls) != 0;
}

// The scripted user acts on what the bar shows now.
void RunActions(HWND dialog, State* s) {
  const int32_t pos = static_cast<int32_t>(SendMessage(s->bar, GX_PBM_GETPOS, 0, 0));
  while (s->next < s->actions.size()) {
    const Action& a = s->actions[s->next];
    // Stops at a wait the bar has not reached and resumes there on the next call. With a wait for
    // 40 and then a press, position 30 returns here, while 40 passes the wait and cancels in the
    // same call. A press holds -1, which is below any bar position, so it does not wait.
    if (a.waitFor > pos) return;
    ++s->next;
    if (a.waitFor < 0) SendMessage(dialog, WM_COMMAND, 2, 0);
  }
  // Reached only once the queue is used up; the flag check keeps later position changes from
  // pressing Cancel again.
  if (s->cancelAtEnd && !s->cancelled) SendMessage(dialog, WM_COMMAND, 2, 0);
}

// The step queued for the dialog, if any: the bar waits ("set 12 n") and
// Cancel ("press 2") in order; other actions do not read for this dialog.
void TakeScript(State* s) {
  GXDLGSCRIPTACTION actions[kMaxActions];
  int32_t count = 0, answer = 1;
  if (!gxTakeOwnDialogStep(GX_PROGRESS_DIALOG, actions, kMaxActions, &count, &answer)) return;
  for (int32_t i = 0; i < count; ++i) {
    const std::u16string verb = actions[i].verb;
    // A wait is clamped to the bar's default range: 150 becomes 100, since a larger value could
    // never be reached.
    if (verb == u"set" && actions[i].item == GX_PROGRESS_BAR)
      s->actions.push_back({static_cast<int32_t>(std::clamp<int64_t>(actions[i].value, 0, 100))});
    else if (verb == u"press" && actions[i].item == 2)
      s->actions.push_back({-1});
    else
      gxw::TraceLine("progress dialog: action not read: " + kvos::ToUtf8(actions[i].verb) + " " +
                     std::to_string(actions[i].item));
  }
  s->cancelAtEnd = answer == 0;
}

}  // namespace

HWND gxProgressDlgOpen(HWND owner, const char16_t* caption, const char16_t* text) {
  if (!Register()) return nullptr;
  const RECT rect{0, 0, 300, 100};
  HWND dialog = gxCreateWindow(kClass, caption ? caption : u"", WS_VISIBLE, &rect, owner, 0, gxSysRes(), nullptr);
  State* s = Of(dialog);
  // Covers both a failed creation and a window without a State.
  if (!s) {
    if (dialog) DestroyWindow(dialog);
    return nullptr;
  }
  SetWindowText(s->text, text ? text : u"");
  TakeScript(s);
  // Actions due at position 0 run before the caller gets the handle, so the dialog may already be
  // cancelled on return.
  RunActions(dialog, s);
  return dialog;
}

void gxProgressDlgSetCaption(HWND dialog, const char16_t* caption) {
  if (Of(dialog)) SetWindowText(dialog, caption ? caption : u"");
}

void gxProgressDlgSetText(HWND dialog, const char16_t* text) {
  if (State* s = Of(dialog)) SetWindowText(s->text, text ? text : u"");
}

// Moves the bar first, then lets the script react, so a Cancel triggered by this very position
// already gives 0. A handle that is not an open dialog also gives 0.
BOOL gxProgressDlgSetPos(HWND dialog, int32_t pos) {
  State* s = Of(dialog);
  if (!s) return 0;
  SendMessage(s->bar, GX_PBM_SETPOS, static_cast<WPARAM>(std::clamp(pos, 0, 100)), 0);
  RunActions(dialog, s);
  return s->cancelled ? 0 : 1;
}

int32_t gxProgressDlgPos(HWND dialog) {
  State* s = Of(dialog);
  return s ? static_cast<int32_t>(SendMessage(s->bar, GX_PBM_GETPOS, 0, 0)) : -1;
}

BOOL gxProgressDlgCancelled(HWND dialog) {
  State* s = Of(dialog);
  return s ? s->cancelled : 0;
}

void gxProgressDlgClose(HWND dialog) {
  if (Of(dialog)) DestroyWindow(dialog);
}
