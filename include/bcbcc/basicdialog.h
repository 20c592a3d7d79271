// The dialog base of the core classes: a dialog made of windows from a
// module's template, run modally on the window library's dispatcher or
// left open without a loop, its messages routed to nine handlers.
#pragma once

#include <cstdint>

#include "bcbcc/bcdefs.h"
#include "gxwin/dlgscript.h"
#include "gxwin/gxwin.h"
#include "gxwin/windialog.h"

// The templates are the window library's.
typedef GXDLGCONTROL BCDLGCONTROL;
typedef GXDLGTEMPLATE BCDLGTEMPLATE;
inline void bcRegisterDialogTemplates(HINSTANCE module, const BCDLGTEMPLATE* templates, int32_t count) {
  gxRegisterDialogTemplates(module, templates, count);
}
inline int32_t bcDialogUnitsX(int32_t units) { return gxDialogUnitsX(units); }
inline int32_t bcDialogUnitsY(int32_t units) { return gxDialogUnitsY(units); }

class BCAPI bcBasicDialog {
 public:
  bcBasicDialog();
  virtual ~bcBasicDialog();
  bcBasicDialog(const bcBasicDialog& other);
  bcBasicDialog& operator=(const bcBasicDialog& other);

  // The handlers, in their fixed order. Each gets the dialog window.
  // Cancel and the close box: ends the run with 0; 1.
  virtual int32_t OnCancel(HWND dialog);
  // OK: ends the run with 1; 1.
  virtual int32_t OnApply(HWND dialog);
  virtual int32_t OnShowWindow(HWND dialog, WPARAM shown, LPARAM status);  // 0
  // Keeps the dialog window; 1.
  virtual int32_t OnInitDialog(HWND dialog, HWND focus, LPARAM value);
  // Every message (also each command after its handler); 0.
  virtual int32_t OnMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
  // A button click (or notification 5 of another control); 1. A result of
  // 0 for OK (1) or Cancel (2) lets OnApply or OnCancel run.
  virtual int32_t OnClick(HWND dialog, HWND control, int32_t id);
  virtual int32_t OnTextChanged(HWND dialog, HWND control, int32_t id);  // 1
  virtual int32_t OnHScroll(HWND dialog, HWND scrollBar, uint16_t code, uint16_t position);  // 0
  virtual int32_t OnSelChange(HWND dialog, HWND control, int32_t id);  // 1

  // Runs the dialog of template id of the module with the owner disabled
  // meanwhile; the value given to EndDialog, or 0 when it cannot be made.
  // Headless, the step scripted for the id acts on the dialog's windows
  // once it is shown; a dialog still open when nothing is left to happen
  // ends with 0. On the desktop, when no step is scripted for the id, the
  // dialog is a top-level window of its own centred on the owner's window
  // and runs in the window library's modal loop (gxRunModalDialog) until
  // EndDialog, or 0 when the run is asked to quit.
  int32_t DoModal(HINSTANCE instance, HWND owner, uint32_t id);
  // Creates the dialog (same procedure, same object) without a loop and
  // answers its window; null when it cannot be made. The caller shows it
  // and destroys it; the object must outlive the window.
  HWND DoModeless(HINSTANCE instance, HWND owner, uint32_t id);
  // Ends the modal run with the value; the window is not destroyed here.
  void EndDialog(HWND dialog, int32_t value);
  // A button's check state; 0 before the dialog is initialised or for a
  // control that does not exist.
  int32_t GetChecked(int32_t id);
  // Ticks the button when flag is non-zero, else clears it; the message's
  // result, or 0 as for GetChecked.
  int32_t SetChecked(int32_t id, int32_t flag);
  // Centres a window on its owner, or on the display area when it has no
  // owner or would leave the display there.
  static void CenterDialog(HWND window);
  // The same on a given window (the display area without one).
  static void CentreOn(HWND window, HWND on);
  // The dialog procedure of every such dialog (the object is the dialog's
  // user value).
  static LRESULT BasicDialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

  HWND GetWindow() const { return window_; }
  HWND GetOwner() const { return owner_; }
  int32_t IsRunning() const { return running_; }
  // The window of a control of the dialog (searched through every level).
  static HWND FindControl(HWND dialog, int32_t id);

 protected:
  // Called after every scripted action and before the scripted answer:
  // lets a dialog finish work its windows started (a load on a thread).
  virtual void Settle() {}

  HWND owner_{};
  HWND window_{};
  int32_t running_ = 0;
  int32_t result_ = 0;

 private:
  void RunScript(uint32_t id, HWND dialog);
  int32_t RunForUser(HINSTANCE instance, HWND owner, uint32_t id);
  int32_t userLoop_ = 0;  // running in the library's modal loop
};
