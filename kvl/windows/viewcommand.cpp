// The document and view command dispatchers of a design view.
#include "windows/viewcommand.h"
#include "windows/stripboxes.h"

#include "doc/fieldservices.h"

#include "canvas/objects.h"
#include "canvas/objtrack.h"
#include "canvas/viewscroll.h"
#include "data/fieldinsert.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "designs/designs.h"
#include "dialogs/chardlg.h"
#include "dialogs/paradlg.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "windows/doccommands.h"
#include "gxwin/gxwin.h"
#include "printing/printsetup.h"
#include "store/objclipboard.h"
#include "text/celldlg.h"
#include "text/charsel.h"
#include "text/parasel.h"
#include "text/tableinsert.h"
#include "text/textenter.h"
#include "text/textstats.h"
#include "windows/docwindow.h"
#include "windows/framemode.h"
#include "windows/pagewin.h"
#include "windows/toolmode.h"
#include "windows/viewinput.h"

namespace {

// Document commands.
constexpr uint32_t kCmdClose = 356, kCmdCloseWindow = 440, kCmdCloseStrip = 31018, kCmdWindowKind = 333,
                   kCmdInsertFieldButton = 262, kCmdInsertField = 587;
// Insert Merge Fields (the menu's and the merge strip's) and Insert Symbol.
constexpr uint32_t kCmdInsertMergeField = 4071, kCmdInsertSymbol = 586;
// Select Merge Records and Display Merge Record, each from the menu and
// from the merge strip.
constexpr uint32_t kCmdSelectMergeRecords = 4017, kCmdSelectMergeRecordsStrip = 4063, kCmdDisplayMergeRecord = 504,
                   kCmdDisplayMergeRecordStrip = 4070;
// View commands.
constexpr uint32_t kCmdDocumentQuery = 416, kCmdPageUp = 417, kCmdPageDown = 418, kCmdCharacter = 507, kCmdParagraph = 514;
// The table commands the current table takes: row and cell options,
// insert rows and columns, delete cells, select table, rows, columns.
constexpr uint32_t kCmdTableFirst = 609, kCmdTableLast = 616;
constexpr int32_t kKeyLeft = 37;
constexpr uint32_t kCmdTabs = 530;
constexpr uint32_t kCmdBullets = 520, kCmdObjectProperties = 548, kCmdObjectPropertiesToo = 652;
constexpr uint32_t kCmdStatistics = 630;
// Undo and the clipboard.
constexpr uint32_t kCmdUndo = 336, kCmdCut = 455, kCmdCopy = 456, kCmdPaste = 457;
constexpr uint32_t kCmdEditHorzGuides = 562, kCmdEditVertGuides = 563;
// Fields: the frame's refresh after the user information changed, Insert
// Date and Insert Time.
constexpr uint32_t kCmdUserInfoChanged = 419, kCmdInsertDate = 420, kCmdInsertTime = 421;

struct ToolCommand {
  uint32_t id, strip;
  int8_t mode;
  bool capture;
};
// The tool commands and their strip buttons. The object-creating tools
// take the mouse when chosen; the editing and pointer tools do not.
constexpr ToolCommand kTools[] = {
    {545, 21004, 6, true},  {546, 21005, 8, true},   {547, 21007, 7, true},   {552, 21008, 11, true},
    {553, 21009, 12, true}, {554, 21010, 13, true},  {555, 21011, 14, true},  {557, 21006, 15, true},
    {558, 21012, 20, true}, {568, 0, 22, true},      {551, 21017, 10, false}, {567, 21015, 18, false},
    {21027, 0, 16, false},  {21028, 0, 17, false},   {487, 0, 9, true},       {496, 21013, 1, false},
    {497, 21014, 5, false},
};

}  // namespace

WPARAM winReplaceCommand(WPARAM wParam, uint32_t id) {
  return static_cast<WPARAM>((id & 0xFFFFu) | (static_cast<uint32_t>(HIWORD(wParam)) << 16));
}

bool winCommandAllowedMinimised(uint32_t id) {
  switch (id) {
    case 333: case 334: case 335: case 352: case 353: case 357: case 358: case 359: case 360: case 361:
    case 416: case 419: case 440: case 448: case 450:
      return true;
    default:
      return id >= 4030 && id <= 4034;
  }
}

int32_t winDocCommand(HDC dc, DOCWINSTR* record, DOCUMENTSTR* document, VIEWSTR* view, uint32_t id, uint32_t code,
                      LPARAM control, int32_t* windowResult) {
  int32_t ignored = 0;
  if (!windowResult) windowResult = &ignored;
  *windowResult = 0;
  // Nothing acts without the document and its layout set.
  if (!record || !record->layoutSet || !view || !document) return WIN_DOCCMD_DECLINED;
  switch (id) {
    case kCmdClose:
    case kCmdCloseWindow:
    case kCmdCloseStrip: {
      mfClearDesignUndo(document);
      // The view's context goes back before the window may go.
      winReleaseViewDC(view);
      HWND board = record->boardWindow;
      *windowResult = board ? static_cast<int32_t>(LOWORD(SendMessage(board, WM_CLOSE, 0, 0))) : 0;
      return WIN_DOCCMD_RELEASED;
    }
    case kCmdWindowKind:
      *windowResult = 2;  // a design document window
      return WIN_DOCCMD_HANDLED;
    case kCmdInsertFieldButton:
      if (code != 5) return WIN_DOCCMD_HANDLED;
      *windowResult = kCmdInsertField;
      return WIN_DOCCMD_REROUTE;
    default:
      return winDispatchDocCommand(dc, record, document, view, id, code, control, windowResult);
  }
}

intptr_t winViewCommand(VIEWSTR* view, uint32_t id, uint32_t code, LPARAM control) {
  (void)control;
  if (!view) return 0;
  // The strip items' own commands (buttons and boxes of the format strips).
  if (const intptr_t strip = winStripItemCommand(view, id, code); strip != -1) return strip;
  for (const ToolCommand& t : kTools) {
    if (id == t.id || (t.strip && id == t.strip)) {
      winSetToolMode(view, t.mode, t.capture ? 1 : 0);
      return 0;
    }
  }
  switch (id) {
    case kCmdWindowKind:
      return 1;
    case kCmdDocumentQuery:
      return reinterpret_cast<intptr_t>(view->document);
    case kCmdPageUp:
    case kCmdPageDown:
      viewVScroll(view, id == kCmdPageUp ? VIEWSB_PAGE_UP : VIEWSB_PAGE_DOWN, 0, 1);
      return 0;
    case PRN_CMD_VIEW_PRINTER_SETUP:
      prnPrinterSetupCommand(view->window);
      return 0;
    case WIN_FRAME_MODE_FIRST:
    case WIN_FRAME_MODE_FIRST + 1:
    case WIN_FRAME_MODE_LAST:
      winSetFrameModeBits(view, id);
      return 0;
    case kCmdUndo:
      gxUndo(nullptr);
      return 0;
    case kCmdCut:
    case kCmdCopy:
      txtCutCopyCommand(view, id == kCmdCut ? 1 : 0);
      return 0;
    case kCmdPaste:
      txtPasteCommand(view, 0);
      return 0;
    case kCmdCharacter:
      dlgCharacterCommand(view->editStore, view);
      return 0;
    case kCmdParagraph:
      dlgParagraphCommand(view->document, view, view->editStore, DLG_PARA_PAGE);
      return 0;
    case TBL_CMD_INSERT_TABLE:
      txtInsertTableCommand(view, nullptr);
      return 0;
    case TBL_CMD_TABLE_PROPERTIES:
      txtTablePropertiesCommand(view);
      return 0;
    case TBL_CMD_BORDERS:
      // A cell range selected in the text tools gives its cells borders;
      // the object tools' Borders command edits objects.
      if (view->selectionMode == 2 && view->cellGrid && view->toolMode != 5 && view->toolMode < 10)
        txtCellBordersCommand(view);
      return 0;
    case kCmdBullets:
      dlgParagraphCommand(view->document, view, view->editStore, DLG_PARA_PAGE_BULLETS);
      return 0;
    case kCmdTabs:
      dlgParagraphCommand(view->document, view, view->editStore, DLG_PARA_PAGE_TABS);
      return 0;
    case kCmdStatistics:
      // The counts of the text being edited, in the text tools only.
      if (view->toolMode >= 1 && view->toolMode <= 4) txtStatisticsDialog(view->document, view);
      return 0;
    case kCmdObjectProperties:
    case kCmdObjectPropertiesToo:
      viewObjectPropertiesCommand(view->document, view, -1, 0);
      return 0;
    case kCmdEditHorzGuides:
    case kCmdEditVertGuides: {
      // The guides of the page the last press in this view was on (the
      // current page when the press was in another view), the first guide
      // chosen.
      const DRAGSTATESTR* drag = viewDragState();
      const int32_t page = drag->view == view ? drag->page : view->currentPage;
      dlgEditGuides(view, page, 0, id == kCmdEditHorzGuides ? 1 : 0);
      return 0;
    }
    case kCmdUserInfoChanged: {
      // A document that shows user-information fields lays itself out
      // again with the refresh switch on, so that they read the profile.
      DOCUMENTSTR* d = view->document;
      if (d && (d->fieldMarks & DOCM_USER_INFO)) {
        d->fieldMarks = static_cast<uint16_t>((d->fieldMarks & ~DOCM_USER_INFO) | DOCM_REREAD_USER);
        txtReformatDocument(d, view);
        if (view->window) InvalidateRect(view->window, nullptr, TRUE);
        d->fieldMarks = static_cast<uint16_t>(d->fieldMarks & ~DOCM_REREAD_USER);
      }
      return 0;
    }
    case kCmdInsertField:
    case kCmdInsertMergeField:
      dlgInsertField(view->document, view, 2);  // the merge fields' page
      return 0;
    case kCmdSelectMergeRecords:
    case kCmdSelectMergeRecordsStrip:
      // The chosen records are kept in the document; printing takes them.
      mrgSelectRecordsDialog(view->document, view->window);
      return 0;
    case kCmdDisplayMergeRecord:
    case kCmdDisplayMergeRecordStrip:
      mrgDisplayRecordDialog(view->window, view->document, view);
      return 0;
    case kCmdInsertSymbol:
      if (winIsTextMode(view->toolMode)) dlgInsertSymbol(view, view->window);
      return 0;
    case kCmdInsertDate:
    case kCmdInsertTime:
      if (winIsTextMode(view->toolMode)) {
        if (id == kCmdInsertDate)
          mrgInsertDateField(view->document, view);
        else
          mrgInsertTimeField(view->document, view);
      }
      return 0;
    default:
      if (id >= kCmdTableFirst && id <= kCmdTableLast) {
        // An inline table selected as a whole goes back to its text first.
        auto* grid = static_cast<TABLEGRIDSTR*>(view->cellGrid);
        if (grid && view->currentObject != txtTableOwnerObject(grid)) winEnterObjectText(view, kKeyLeft);
        txtRouteTableCommand(view, static_cast<int32_t>(id));
        return 0;
      }
      // The character and paragraph commands of the selection (bold,
      // alignment, indents, numbering, bullets, styles).
      if (!txtCharCommand(view, static_cast<int32_t>(id))) txtParaCommand(view, static_cast<int32_t>(id));
      return 0;
  }
}
