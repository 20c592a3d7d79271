// The dialog base of the core classes: a dialog made of windows from a
// module's template, run modally through the window library, its
// messages routed to nine handlers.
#pragma once

#include <cstdint>

#include "bcbcc/bcdefs.h"
#include "gxwin/dlgscript.h"
#include "gxwin/gxwin.h"

#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif
#ifndef WM_SHOWWINDOW
#define WM_SHOWWINDOW 0x0018
#endif
#ifndef WM_CLOSE
#define WM_CLOSE 0x0010
#endif

// One control of a dialog template; positions and sizes in dialog units.
struct BCDLGCONTROL {
  int32_t id;
  const char16_t* className;
  const char16_t* text;
  uint32_t style;
  int32_t x, y, width, height;
};
// A dialog template of a module.
struct BCDLGTEMPLATE {
  uint32_t id;
  const char16_t* caption;
  int32_t width, height;  // dialog units
  const BCDLGCONTROL* controls;
  int32_t count;
};
// Makes a module's dialog templates known (the table must outlive the
// module's dialogs).
BCAPI void bcRegisterDialogTemplates(HINSTANCE module, const BCDLGTEMPLATE* templates, int32_t count);
// Pixels of dialog units (the dialog font's base units, 6 x 13 at 96 dpi).
BCAPI int32_t bcDialogUnitsX(int32_t units);
BCAPI int32_t bcDialogUnitsY(int32_t units);

class BCAPI bcBasicDialog {
 public:
  bcBasicDialog();
  virtual ~bcBasicDialog();
  bcBasicDialog(const bcBasicDialog& other);
  bcBasicDialog& operator=(const bcBasicDialog& other);

  virtual int32_t OnCancel();
  virtual int32_t OnApply();
  virtual int32_t OnShowWindow(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnInitDialog(HWND dialog);
  virtual int32_t OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
  virtual int32_t OnClick(int32_t id);
  virtual int32_t OnTextChanged(int32_t id);
  virtual int32_t OnHScroll(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnSelChange(int32_t id);

  // Runs the dialog of template id of the module with the owner disabled
  // meanwhile; the value given to EndDialog, or 0 when it cannot be made.
  // Headless, the step scripted for the id acts on the dialog's windows
  // once it is shown; a dialog still open after the step ends with 0.
  int32_t DoModal(HINSTANCE instance, HWND owner, uint32_t id);
  static void EndDialog(HWND dialog, int32_t value);
  static void CenterDialog(HWND dialog);
  HWND GetWindow() const { return window_; }
  // The window of a control of the dialog (searched through every level).
  static HWND FindControl(HWND dialog, int32_t id);

 protected:
  // Called after every scripted action and before the scripted answer:
  // lets a dialog finish work its windows started (a load on a thread).
  virtual void Settle() {}

  HWND window_{};
  int32_t ended_ = 0;
  int32_t result_ = 0;

 private:
  static LRESULT Proc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
  void RunScript(uint32_t id);
};
