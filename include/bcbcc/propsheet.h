// Property sheets of the core classes: a wizard (by default) of pages made
// from a module's dialog templates, run under a message loop of its own,
// every page's messages routed to handlers of the sheet object, and the
// wizard buttons kept in step with the page shown.
#pragma once

#include <cstdint>

#include "bcbcc/bcdefs.h"
#include "bcbcc/lists.h"
#include "bcbcc/strings.h"
#include "gxwin/gxwin.h"
#include "gxwin/propsheet.h"

// One page: its template (a number made with GXMAKEINTRESOURCE), its tab
// title (kept by the sheet), its id and its sheet. The pages stay their
// creator's and must outlive the sheet's run.
class BCAPI bcPropertyPage {
 public:
  const char16_t* GetTemplate() const { return template_; }
  void SetTemplate(const char16_t* name) { template_ = name; }
  const char16_t* GetTitle() const { return title_; }
  void SetTitle(const char16_t* title) { title_ = title; }
  int32_t GetID() const { return id_; }
  void SetID(int32_t id) { id_ = id; }
  void* GetSheet() const { return sheet_; }
  void SetSheet(void* sheet) { sheet_ = sheet; }

 private:
  const char16_t* template_ = nullptr;
  const char16_t* title_ = nullptr;
  int32_t id_ = 0;
  void* sheet_ = nullptr;
};

// Offered every message of the sheet's loop before it is dispatched; a
// non-zero answer skips it.
typedef int32_t (*BCTRANSLATEPROC)(MSG* message, void* user);

class BCAPI bcPropertySheet {
 public:
  bcPropertySheet(HINSTANCE module, HWND owner);
  virtual ~bcPropertySheet();
  bcPropertySheet(const bcPropertySheet&) = delete;
  bcPropertySheet& operator=(const bcPropertySheet&) = delete;

  // The handlers, in their fixed order.
  // The sheet window's messages: a click (command with notification 0)
  // goes to OnClick first, and a 0 there swallows it; the rest go on to
  // the sheet's own procedure.
  virtual int32_t OnWizardMessage(HWND sheet, uint32_t message, WPARAM wParam, LPARAM lParam);
  // Centres the sheet and hooks its window (on the first page message).
  virtual void Initialize(HWND sheet);
  virtual int32_t OnNotify(HWND page, HWND control, int32_t id, void* record);  // 0
  // With the page shown last.
  virtual int32_t OnPageMessage(HWND page, uint32_t message, WPARAM wParam, LPARAM lParam);
  // The page router.
  virtual int32_t OnPageMessage(HWND page, int32_t pageId, uint32_t message, WPARAM wParam, LPARAM lParam);
  // The sheet's flags: a wizard of property pages with titles (312).
  virtual int32_t GetFlags();
  // Shown: the wizard buttons are set (the one-argument form); hidden: 1.
  virtual int32_t OnShowWindow(HWND page, int32_t pageId, int32_t shown);
  virtual int32_t OnShowWindow(HWND page);
  virtual int32_t OnClick(HWND window, HWND control, int32_t id);      // 1
  virtual int32_t OnSelChange(HWND window, HWND control, int32_t id);  // 1
  virtual int32_t OnInitDialog(HWND page, HWND focus, LPARAM value);   // 0
  virtual int32_t OnHScroll(HWND page, HWND scrollBar, uint16_t code, uint16_t position);  // 1

  // Appends a page with its id; a title given is copied and the titles are
  // handed to the pages by position; a template given is set.
  void AddPage(int32_t id, bcPropertyPage* page, const char16_t* title, const char16_t* templateName);
  // The title from the module's string table (up to 128 characters).
  void AddPage(int32_t id, bcPropertyPage* page, uint32_t titleId, const char16_t* templateName);
  void AddPage(int32_t id, bcPropertyPage* page);
  void SetFlags(int32_t flags) { flags_ = flags; }
  void SetPageFlags(int32_t flags) { pageFlags_ = flags; }
  void SetTranslateAccel(BCTRANSLATEPROC callback, void* user) {
    translate_ = callback;
    translateUser_ = user;
  }
  // Runs the sheet with the owner disabled: the sheet's result (1 Finish or
  // OK, 0 Cancel), or 2 when there are no pages or it cannot be made.
  int32_t DoModal();

  HWND GetCurrentPage();
  int32_t GoToPage(int32_t id);
  int32_t GetPageIndex(int32_t id);
  int32_t GetPageID(HWND page);
  int32_t GetPageCount() const { return pages_.GetSize(); }
  HWND GetSheetWindow() const { return sheet_; }
  int32_t GetShownID() const { return shownId_; }
  void ShowControl(HWND dialog, int32_t id, int32_t show);
  void EnableControl(HWND dialog, int32_t id, int32_t enable);
  int32_t GetChecked(HWND dialog, int32_t id);
  int32_t SetChecked(HWND dialog, int32_t id, int32_t flag);
  static void CenterDialog(HWND window);
  void SetMouseCursor(HINSTANCE module, const char16_t* cursorName);
  void ProcessMessages();

 private:
  static LRESULT PageProc(HWND page, uint32_t message, WPARAM wParam, LPARAM lParam);
  static LRESULT SheetProc(HWND sheet, uint32_t message, WPARAM wParam, LPARAM lParam);
  static int32_t SheetCallback(HWND sheet, uint32_t message, LPARAM lParam);

  int32_t shownId_ = 0;
  HWND sheet_{};
  HINSTANCE module_;
  HWND shownPage_{};
  HWND owner_;
  int32_t flags_;
  int32_t pageFlags_ = PSP_USETITLE | PSP_HASHELP;
  bcLinkedList pages_;
  PROPSHEETHEADER header_{};
  int32_t initialized_ = 0;
  bcStrList titles_;
  WNDPROC previous_ = nullptr;
  BCTRANSLATEPROC translate_ = nullptr;
  void* translateUser_ = nullptr;
};
