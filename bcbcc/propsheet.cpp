// Property sheets: the pages' records handed to the window library's sheet,
// the sheet's own message loop, and the routing of page and sheet messages
// to the sheet object.
#include "bcbcc/propsheet.h"

#include <vector>

#include "bcbcc/basicdialog.h"
#include "gxmemman/pool.h"

namespace {

// Runs a set of pages as a wizard-style sheet with a message loop of its own. Pages are added
// first; DoModal then turns them into records, opens the sheet and pumps messages until no page is
// current. PageProc finds the page object stored with each window and hands its messages to
// OnPageMessage, which attaches the sheet through Initialize on the first one. From then on
// SheetProc passes the sheet's own messages to OnWizardMessage. The handlers at the end give the
// default answers, and shownId_ and shownPage_ tell the other methods which page is up.
bool ClassIs(HWND window, const char16_t* expected) {
  char16_t name[128] = {0};
  if (GetClassName(window, name, 128) <= 0) return false;
  const char16_t* a = name;
  for (; *a && *expected; ++a, ++expected) {
    char16_t x = *a, y = *expected;
    // Only ASCII letters are folded, so "Button" matches "BUTTON".
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  // Both names must end together, or a mere prefix would match.
  return *a == 0 && *expected == 0;
}

// The header of a notification record.
struct NotifyHeader {
  HWND hwndFrom;
  uintptr_t idFrom;
  int32_t code;
};

}  // namespace

bcPropertySheet::bcPropertySheet(HINSTANCE module, HWND owner) : module_(module), owner_(owner) {
  flags_ = 312;  // GetFlags() of this class; a derived one's is read when the sheet runs
  pages_.SetAutoDelete(false);
}

bcPropertySheet::~bcPropertySheet() {
  // The pages are their creator's: only the list goes.
  pages_.SetDeleteFunc(nullptr);
  pages_.EmptyOut();
}

int32_t bcPropertySheet::GetFlags() { return PSH_PROPSHEETPAGE | PSH_PROPTITLE | PSH_WIZARD | PSH_USECALLBACK; }

void bcPropertySheet::AddPage(int32_t id, bcPropertyPage* page, const char16_t* title, const char16_t* templateName) {
  // A page that is null or refused by the list gets no id and no sheet.
  if (!page || !pages_.Add(page)) return;
  page->SetID(id);
  page->SetSheet(this);
  if (templateName) page->SetTemplate(templateName);
  if (!title) return;
  titles_.Add(title);
  const int32_t n = pages_.GetSize();
  // Pages are given the strings held in titles_, not the caller's pointer, which may be a local
  // array as in the overload below. Each addition hands them out again.
  for (int32_t i = 0; i < n; ++i)
    if (auto* p = static_cast<bcPropertyPage*>(pages_.Get(i))) p->SetTitle(i < titles_.Count() ? titles_.GetItem(i) : nullptr);
}

void bcPropertySheet::AddPage(int32_t id, bcPropertyPage* page, uint32_t titleId, const char16_t* templateName) {
  // Starts out empty and is not null, so even a title id that loads nothing adds an entry to
  // titles_.
  char16_t title[128] = {0};
  gxLoadString(module_, titleId, title, 128);
  AddPage(id, page, static_cast<const char16_t*>(title), templateName);
}

void bcPropertySheet::AddPage(int32_t id, bcPropertyPage* page) {
  AddPage(id, page, static_cast<uint32_t>(0), static_cast<const char16_t*>(nullptr));
}

int32_t bcPropertySheet::GetPageIndex(int32_t id) {
  const int32_t n = pages_.GetSize();
  for (int32_t i = 0; i < n; ++i) {
    auto* p = static_cast<bcPropertyPage*>(pages_.Get(i));
    if (p && p->GetID() == id) return i;
  }
  return -1;
}

// The window id is the page id only after PageProc has stored it at WM_INITDIALOG.
int32_t bcPropertySheet::GetPageID(HWND page) { return static_cast<int32_t>(gxGetWindowId(page)); }

HWND bcPropertySheet::GetCurrentPage() {
  if (!sheet_) return HWND();
  // The sheet finds windows by index, so the page id is turned into an index first; a negative
  // answer means it has no such page.
  const LRESULT index = SendMessage(sheet_, PSM_IDTOINDEX, 0, shownId_);
  if (index < 0) return HWND();
  return HWND(static_cast<uint32_t>(SendMessage(sheet_, PSM_INDEXTOHWND, static_cast<WPARAM>(index), 0)));
}

int32_t bcPropertySheet::GoToPage(int32_t id) {
  if (!sheet_) return 0;
  const LRESULT index = SendMessage(sheet_, PSM_IDTOINDEX, 0, id);
  if (index < 0) return 0;
  return SendMessage(sheet_, PSM_SETCURSEL, static_cast<WPARAM>(index), 0) ? 1 : 0;
}

void bcPropertySheet::ShowControl(HWND dialog, int32_t id, int32_t show) {
  if (HWND c = bcBasicDialog::FindControl(dialog, id)) ShowWindow(c, show ? SW_SHOW : SW_HIDE);
}

void bcPropertySheet::EnableControl(HWND dialog, int32_t id, int32_t enable) {
  if (HWND c = bcBasicDialog::FindControl(dialog, id)) EnableWindow(c, enable ? 1 : 0);
}

int32_t bcPropertySheet::GetChecked(HWND dialog, int32_t id) {
  HWND c = IsWindow(dialog) ? bcBasicDialog::FindControl(dialog, id) : HWND();
  // A box in the third, indeterminate state also reads as 0.
  return c && SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

int32_t bcPropertySheet::SetChecked(HWND dialog, int32_t id, int32_t flag) {
  HWND c = IsWindow(dialog) ? bcBasicDialog::FindControl(dialog, id) : HWND();
  if (!c) return 0;
  return static_cast<int32_t>(SendMessage(c, BM_SETCHECK, flag ? BST_CHECKED : BST_UNCHECKED, 0));
}

void bcPropertySheet::CenterDialog(HWND window) { bcBasicDialog::CenterDialog(window); }

void bcPropertySheet::SetMouseCursor(HINSTANCE module, const char16_t* cursorName) {
  // Cursors are known by number.
  if (!GXIS_INTRESOURCE(cursorName)) return;
  // The resource number travels in the pointer value itself.
  if (HCURSOR cursor = gxLoadCursor(module, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cursorName))))
    gxSetCursor(cursor);
}

void bcPropertySheet::ProcessMessages() {
  gxDispatch(mnhWndFrame, 3, 0, sheet_);
  // After one unconditional dispatch, more follow only while a message waits and the last dispatch
  // returned non-zero.
  while (gxCheckMessage(mnhWndFrame) && gxDispatch(mnhWndFrame, 3, 0, sheet_)) {
  }
}

// Returns 2 when there are no pages, memory runs out or the sheet cannot be made; otherwise the
// sheet's own PSM_GETRESULT answer. It blocks until the run ends.
int32_t bcPropertySheet::DoModal() {
  const int32_t n = pages_.GetSize();
  if (n == 0) return 2;
  // The pool holds the page records, which header_ points to, so it is freed only after the sheet
  // is destroyed.
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  if (!pool) return 2;
  auto* records = static_cast<PROPSHEETPAGE*>(vpAlloc(pool, static_cast<uint32_t>(sizeof(PROPSHEETPAGE) * n)));
  if (!records) {
    vpFreePool(pool);
    return 2;
  }
  for (int32_t i = 0; i < n; ++i) {
    auto* page = static_cast<bcPropertyPage*>(pages_.Get(i));
    // The last field carries the page object to PageProc, which reads it back at WM_INITDIALOG.
    records[i] = PROPSHEETPAGE{static_cast<uint32_t>(sizeof(PROPSHEETPAGE)), static_cast<uint32_t>(pageFlags_),
                               module_, page ? page->GetTemplate() : nullptr, nullptr,
                               page ? page->GetTitle() : nullptr, PageProc, reinterpret_cast<LPARAM>(page)};
  }
  // PSH_MODELESS makes the call below return the sheet's window at once, leaving the message loop
  // to this method.
  header_ = PROPSHEETHEADER{static_cast<uint32_t>(sizeof(PROPSHEETHEADER)),
                            static_cast<uint32_t>(GetFlags()) | PSH_MODELESS,
                            owner_,
                            module_,
                            nullptr,
                            u"",
                            static_cast<uint32_t>(n),
                            0,
                            records,
                            SheetCallback};
  // A sheet run from a modal dialog leaves that one's owner as it found it.
  const BOOL ownerWasEnabled = owner_ && IsWindowEnabled(owner_);
  if (ownerWasEnabled) EnableWindow(owner_, 0);
  const intptr_t made = gxPropertySheet(&header_);
  // Zero and negative answers both become a null window.
  HWND sheet(made > 0 ? static_cast<uint32_t>(made) : 0u);
  if (!sheet) {
    if (ownerWasEnabled) EnableWindow(owner_, 1);
    vpFreePool(pool);
    return 2;
  }
  // A modeless sheet answers null here once it has been finished or cancelled, but its window
  // stays until DestroyWindow.
  while (SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) {
    MSG m{};
    if (!GetMessage(&m, HWND(), 0, 0)) break;
    // The order decides who gets a key first: the caller's translate_ hook, then the sheet's
    // dialog keys, then the shown page's. What none of them takes is dispatched normally.
    if (translate_ && translate_(&m, translateUser_)) continue;
    if (SendMessage(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&m))) continue;
    if (shownPage_ && IsDialogMessage(shownPage_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // The result must be read while the sheet's window still exists.
  const int32_t result = static_cast<int32_t>(SendMessage(sheet, PSM_GETRESULT, 0, 0));
  // The owner is enabled before the sheet goes, so that activation can return to it; it may itself
  // have been destroyed during the run.
  if (ownerWasEnabled && IsWindow(owner_)) EnableWindow(owner_, 1);
  DestroyWindow(sheet);
  vpFreePool(pool);
  sheet_ = HWND();
  shownPage_ = HWND();
  // Clearing this lets the first page message of another run attach to the new sheet.
  initialized_ = 0;
  previous_ = nullptr;
  return result;
}

int32_t bcPropertySheet::SheetCallback(HWND sheet, uint32_t message, LPARAM) {
  if (message != PSCB_INITIALIZED) return 0;
  int32_t n = 0;
  const HWND* children = gxGetChildren(sheet, &n);
  if (!children) return 0;
  // The loop works on a copy, so it does not depend on the library's array while ShowWindow runs.
  std::vector<HWND> list(children, children + n);
  for (HWND c : list)
    if (ClassIs(c, u"Static")) ShowWindow(c, SW_HIDE);
  return 0;
}

LRESULT bcPropertySheet::PageProc(HWND page, uint32_t message, WPARAM wParam, LPARAM lParam) {
  bcPropertyPage* object = nullptr;
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGE*>(lParam);
    object = record ? reinterpret_cast<bcPropertyPage*>(record->lParam) : nullptr;
    // Later messages carry no record, so the object is kept with the window. Messages that come
    // before WM_INITDIALOG find none and get 0.
    gxSetWindowData(page, GX_DWL_USER, reinterpret_cast<intptr_t>(object));
    // GetPageID reads this id back, and OnShowWindow relies on it to find the page's place.
    if (object) gxSetWindowId(page, object->GetID());
  } else {
    object = reinterpret_cast<bcPropertyPage*>(gxGetWindowData(page, GX_DWL_USER));
  }
  if (!object || !object->GetSheet()) return 0;
  auto* sheet = static_cast<bcPropertySheet*>(object->GetSheet());
  return sheet->OnPageMessage(page, object->GetID(), message, wParam, lParam);
}

LRESULT bcPropertySheet::SheetProc(HWND sheet, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<bcPropertySheet*>(gxGetWindowData(sheet, GX_DWL_USER));
  return self ? self->OnWizardMessage(sheet, message, wParam, lParam) : 0;
}

void bcPropertySheet::Initialize(HWND sheet) {
  if (IsWindow(sheet) && !GetParent(sheet)) {
    // A sheet of its own on the desktop: centred on its owner's window.
    HWND top = owner_;
    while (top && GetParent(top)) top = GetParent(top);
    bcBasicDialog::CentreOn(sheet, top);
  } else {
    CenterDialog(sheet);
  }
  // Set before the window test, so a parent that is not a window is recorded too, but initialized_
  // stays 0 and the next page message tries again.
  sheet_ = sheet;
  if (!IsWindow(sheet)) return;
  // The object must be stored before the procedure is replaced, because SheetProc looks it up for
  // each message and answers 0 without it.
  gxSetWindowData(sheet, GX_DWL_USER, reinterpret_cast<intptr_t>(this));
  previous_ = gxSetWindowProc(sheet, SheetProc);
  initialized_ = 1;
}

int32_t bcPropertySheet::OnWizardMessage(HWND sheet, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && ((wParam >> 16) & 0xFFFF) == 0) {
    // A 0 from OnClick stops the command here, so the sheet does not act on its button; any other
    // answer lets it through to the previous procedure.
    if (!OnClick(sheet, HWND(static_cast<uint32_t>(lParam)), static_cast<int32_t>(wParam & 0xFFFF))) return 0;
  }
  return previous_ ? previous_(sheet, message, wParam, lParam) : DefWindowProc(sheet, message, wParam, lParam);
}

int32_t bcPropertySheet::OnNotify(HWND, HWND, int32_t, void*) { return 0; }

int32_t bcPropertySheet::OnPageMessage(HWND page, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return OnPageMessage(page, shownId_, message, wParam, lParam);
}

int32_t bcPropertySheet::OnPageMessage(HWND page, int32_t pageId, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // This comes before the switch so that OnInitDialog and the other handlers can already use
  // sheet_.
  if (!initialized_) Initialize(GetParent(page));
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(page, HWND(static_cast<uint32_t>(wParam)), lParam);
    case WM_ERASEBKGND:
      // Claims the background as erased, so the default erasing is skipped.
      return 1;
    case WM_SHOWWINDOW:
      // DoModal's loop passes keys to this window; hiding a page leaves it unchanged until another
      // is shown.
      if (wParam) shownPage_ = page;
      return OnShowWindow(page, pageId, wParam ? 1 : 0);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
      // The handler's return value is not passed on.
      if (header) OnNotify(page, header->hwndFrom, static_cast<int32_t>(header->idFrom), reinterpret_cast<void*>(lParam));
      return 0;
    }
    case WM_HSCROLL:
      // The low word is the scroll code and the high word the position: 0x012C0005 gives code 5
      // and position 300.
      return OnHScroll(page, HWND(static_cast<uint32_t>(lParam)), static_cast<uint16_t>(wParam & 0xFFFF),
                       static_cast<uint16_t>((wParam >> 16) & 0xFFFF));
    case WM_COMMAND: {
      HWND control(static_cast<uint32_t>(lParam));
      // Menu and accelerator commands have no control window and reach no handler.
      if (!control) return 0;
      const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
      const uint32_t code = static_cast<uint32_t>(wParam >> 16) & 0xFFFF;
      // Codes mean different things in different classes, so the class is tested first: 0 is a
      // button's click, 1 a combo or list box's selection change. Unlike in OnWizardMessage, the
      // handlers' answers are ignored here.
      if (ClassIs(control, u"BUTTON")) {
        if (code == 0) OnClick(page, control, id);
      } else if (ClassIs(control, u"COMBOBOX") || ClassIs(control, u"LISTBOX")) {
        if (code == 1) OnSelChange(page, control, id);
      } else if (code == 16 || code == 24) {
        OnSelChange(page, control, id);
      }
      return 0;
    }
    default:
      return 0;
  }
}

int32_t bcPropertySheet::OnShowWindow(HWND page, int32_t, int32_t shown) { return shown ? OnShowWindow(page) : 1; }

int32_t bcPropertySheet::OnShowWindow(HWND page) {
  // GetCurrentPage and the shorter OnPageMessage work from this id.
  shownId_ = GetPageID(page);
  const int32_t i = GetPageIndex(shownId_), n = pages_.GetSize();
  uint32_t flags = 0;
  if (i > 0) flags |= PSWIZB_BACK;
  // Of three pages, the first gets Next, the second Back and Next, the third Back and Finish. A
  // single page gets Finish alone.
  flags |= i + 1 < n ? (PSWIZB_NEXT | PSWIZB_DISABLEDFINISH) : PSWIZB_FINISH;
  if (sheet_) SendMessage(sheet_, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
  return 1;
}

// Returning 1 lets the sheet carry out its own buttons in OnWizardMessage.
int32_t bcPropertySheet::OnClick(HWND, HWND, int32_t) { return 1; }
int32_t bcPropertySheet::OnSelChange(HWND, HWND, int32_t) { return 1; }
// Returning 0 tells the dialog code not to set the default focus.
int32_t bcPropertySheet::OnInitDialog(HWND, HWND, LPARAM) { return 0; }
int32_t bcPropertySheet::OnHScroll(HWND, HWND, uint16_t, uint16_t) { return 1; }
