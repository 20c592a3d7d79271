// The document and view command dispatchers of a design view.
#include "windows/viewcommand.h"

#include <string>

#include "kvos/trace.h"
#include "windows/stripboxes.h"

#include "doc/fieldservices.h"

#include "canvas/groups.h"
#include "canvas/objcmds.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/ruler.h"
#include "canvas/objtrack.h"
#include "canvas/viewscroll.h"
#include "text/fieldinsert.h"
#include "data/mergecmds.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "dialogs/griddlg.h"
#include "dialogs/shadescmd.h"
#include "dialogs/viewdialogs.h"
#include "dialogs/chardlg.h"
#include "dialogs/paradlg.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "windows/doccommands.h"
#include "windows/viewole.h"
#include "gxmemman/arith.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gxwin.h"
#include "gxwin/olelinks.h"
#include "printing/printsetup.h"
#include "edit/objclipboard.h"
#include "text/celldlg.h"
#include "text/charsel.h"
#include "canvas/wrapoutline.h"
#include "text/parasel.h"
#include "text/tableinsert.h"
#include "text/textenter.h"
#include "text/textstats.h"
#include "text/viewcmds.h"
#include "windows/docwindow.h"
#include "windows/framemode.h"
#include "windows/pagewin.h"
#include "windows/toolmode.h"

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
// The table being edited selected as an object.
constexpr uint32_t kCmdSelectCurrentTable = 617;
constexpr uint32_t kCmdTabs = 530;
constexpr uint32_t kCmdBullets = 520, kCmdObjectProperties = 548, kCmdObjectPropertiesToo = 652;
constexpr uint32_t kCmdStatistics = 630;
// Undo and the clipboard.
constexpr uint32_t kCmdUndo = 336, kCmdCut = 455, kCmdCopy = 456, kCmdPaste = 457;
constexpr uint32_t kCmdEditHorzGuides = 562, kCmdEditVertGuides = 563;
// Fields: the frame's refresh after the user information changed, Insert
// Date and Insert Time.
constexpr uint32_t kCmdUserInfoChanged = 419, kCmdInsertDate = 420, kCmdInsertTime = 421;
constexpr uint32_t kCmdTransparencyTool = 3686, kCmdTransparencyToolStrip = 21016, kCmdAbout = 373;
constexpr uint32_t kCmdPasteSpecial = 458, kCmdSelectAll = 459, kCmdFind = 460, kCmdReplace = 461, kCmdFindNext = 462;
constexpr uint32_t kCmdTextColour = 21064, kCmdShades = 523, kCmdShadesButton = 21075;
constexpr uint32_t kCmdEditLinks = 566, kCmdGroup = 549, kCmdToFront = 464, kCmdToBack = 465, kCmdLines = 522;
constexpr uint32_t kCmdPictureInText = 589, kCmdOleInText = 596, kCmdSelectionMarks = 505;
constexpr uint32_t kCmdInsertFieldMenu = 570, kCmdInsertPlaylistField = 608, kCmdMergeFieldDirect = 3973;
constexpr uint32_t kCmdOdbcLogin = 9876, kCmdSerialNumbers = 3972, kCmdGrid = 561;
// The wrap-outline display turned over.
constexpr uint32_t kCmdWrapOutlines = 186;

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

namespace {

// The character and paragraph commands of the text, which answer 0 also
// when the selection gives them nothing to change: 392-398, 405, 406,
// 422-427, 508-513, 515-518, the alignment buttons and the style lists
// from 11000 on.
bool TextFormatCommand(uint32_t id) {
  return (id >= 392 && id <= 398) || id == 405 || id == 406 || (id >= 422 && id <= 427) ||
         (id >= 508 && id <= 513) || (id >= 515 && id <= 518) || (id >= 21033 && id <= 21040) || id >= 11000;
}

bool PointerLike(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

void Repaint(VIEWSTR* view) {
  if (view->window) InvalidateRect(view->window, nullptr, 1);
}

// Find, Replace and Find Next work in the text tool: the view switches to
// it first.
void ToTextTool(VIEWSTR* view) {
  if (!winIsTextMode(view->toolMode)) winSetToolMode(view, WIN_TOOL_TEXT, 0);
}

// The OLE object selected alone, or null.
OLEOBJSTR* SelectedOle(VIEWSTR* view) {
  OBJECTSTR* o = view->currentObject;
  return view->selectedCount == 1 && o && o->type == OBJ_OLE ? static_cast<OLEOBJSTR*>(o) : nullptr;
}

}  // namespace

int32_t txtSelectCurrentTable(VIEWSTR* view) {
  auto* grid = view ? static_cast<TABLEGRIDSTR*>(view->cellGrid) : nullptr;
  OBJECTSTR* table = grid ? txtTableOwnerObject(grid) : nullptr;
  if (!table) return 0;
  // The text of the cells is left; the table becomes the one selected
  // object of the pointer.
  if (winIsTextMode(view->toolMode)) winSetToolMode(view, WIN_TOOL_POINTER, 0);
  viewSelectObject(view, table, 0);
  return view->currentObject == table ? 1 : 0;
}

int32_t viewDefaultZoom(VIEWSTR* view) {
  if (!view) return 0;
  if (view->zoomMode != 1) return mfScrollToPage(view, 1);
  const int32_t percent = winDefaultZoomPercent > 0 ? winDefaultZoomPercent : 100;
  mfSetZoomPercent(view, static_cast<int32_t>(gxUMulDiv(1200, 100, static_cast<uint32_t>(percent))));
  return 1;
}

intptr_t winViewCommand(VIEWSTR* view, uint32_t id, uint32_t code, LPARAM control) {
  (void)control;
  if (!view) return 0;
  DOCUMENTSTR* d = view->document;
  // The strip items' own commands (buttons and boxes of the format strips).
  if (const intptr_t strip = winStripItemCommand(view, id, code); strip != -1) return strip;
  // The transparency tool only for a picture of its own.
  if (id == kCmdTransparencyTool || id == kCmdTransparencyToolStrip) {
    if (winCanSetTransparency(view)) winSetToolMode(view, 21, 0);
    return 0;
  }
  for (const ToolCommand& t : kTools) {
    if (id == t.id || (t.strip && id == t.strip)) {
      // The object-creating tools capture the mouse unless tools stay
      // chosen ("StickyTools"); the zoom tool always does.
      int32_t capture = 0;
      if (t.capture) capture = t.id == 487 || !gxGetCfgInt(u"BCPlumerix", u"StickyTools", 0) ? 1 : 0;
      // Lines and shapes start without an undo step of the text before.
      if (t.mode >= 11 && t.mode <= 14) gxClearUndo(nullptr);
      winSetToolMode(view, t.mode, capture);
      return 0;
    }
  }
  const bool text = winIsTextMode(view->toolMode);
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
      gxClearUndo(nullptr);
      prnPrinterSetupCommand(view->window);
      return 0;
    case kCmdAbout:
      appShowAboutBoard();
      return 0;
    case WIN_FRAME_MODE_FIRST:
    case WIN_FRAME_MODE_FIRST + 1:
    case WIN_FRAME_MODE_LAST:
      winSetFrameModeBits(view, id);
      return 0;
    // Editing and the clipboard.
    case kCmdUndo: {
      // The left panel's tabs follow what a step restored.
      const bool step = gxGetNextUndo(nullptr) != nullptr;
      gxUndo(nullptr);
      if (DOCWINSTR* r = step && view->window && IsWindow(view->window) ? winGetDocWin(view->window) : nullptr)
        r->panelsStale = 1;
      return 0;
    }
    case kCmdCut:
    case kCmdCopy:
      txtCutCopyCommand(view, id == kCmdCut ? 1 : 0);
      return 0;
    case kCmdPaste:
      txtPasteCommand(view, 0);
      return 0;
    case kCmdPasteSpecial:
      viewPasteSpecial(view);
      return 0;
    case kCmdSelectAll:
      if (view->toolMode == 5 || view->selectionMode == 3)
        viewSelectAll(view, 1);
      else if (text)
        txtSelectAllText(view->editStore, view);
      return 0;
    case kCmdFind:
    case kCmdReplace:
      ToTextTool(view);
      if (winIsTextMode(view->toolMode)) txtFindDialogCommand(view, id == kCmdReplace ? 1 : 0, 0);
      return 0;
    case kCmdFindNext:
      ToTextTool(view);
      if (winIsTextMode(view->toolMode)) txtFindNextCommand(view);
      return 0;
    case 400:
    case 401:
      if (text) txtSentenceForward(view, id == 401 ? 1 : 0);
      return 0;
    case 402:
    case 403:
      if (text) txtSentenceBackward(view, id == 403 ? 1 : 0);
      return 0;
    // Character and paragraph formats.
    case kCmdCharacter:
      dlgCharacterCommand(view->editStore, view);
      return 0;
    case kCmdParagraph:
      dlgParagraphCommand(view->document, view, view->editStore, DLG_PARA_PAGE);
      return 0;
    case kCmdBullets:
      dlgParagraphCommand(view->document, view, view->editStore, DLG_PARA_PAGE_BULLETS);
      return 0;
    case kCmdTabs:
      dlgParagraphCommand(view->document, view, view->editStore, DLG_PARA_PAGE_TABS);
      return 0;
    case 422: case 423: case 424: case 425: case 426: case 427:
      // Numbering, bullets and indent steps: in the text tools only.
      if (text) txtParaCommand(view, static_cast<int32_t>(id));
      return 0;
    case kCmdTextColour:
      return code == GXCTL_COMMITTED ? winStripColorCommand(view, id) : 0;
    case kCmdShadesButton:
    case kCmdShades:
      dlgShadesCommand(view);
      return 0;
    case 21042: case 21043: case 21044: case 21045:
      // The kind of tab the horizontal ruler sets.
      rulerHorzCommand(view->horizontalRuler, 8, static_cast<int32_t>(id - 21042), 0);
      return 0;
    // Objects.
    case kCmdObjectProperties:
    case kCmdObjectPropertiesToo:
      viewObjectPropertiesCommand(view->document, view, -1, 0);
      return 0;
    case 632: case 633: case 634: case 635: case 636:
      viewObjectPropertiesCommand(view->document, view, static_cast<int32_t>(id - 632), 0);
      return 0;
    case 638: case 639: case 640: case 641: case 642:
      viewObjectPropertiesCommand(view->document, view, static_cast<int32_t>(id - 638), 0);
      return 0;
    case 631:
    case 637:
      if (OLEOBJSTR* ole = SelectedOle(view); ole && d)
        gxOleObjConvert(view->window, d->oleContainer, static_cast<GXOLEOBJECT*>(ole->oleObject));
      return 0;
    case kCmdEditLinks:
      if (d && gxOleDocHasLinks(d->oleContainer)) gxOleDocEditLinks(view->window, d->oleContainer);
      return 0;
    case kCmdGroup:
      viewGroupCommand(view);
      return 0;
    case kCmdToFront:
    case kCmdToBack:
      viewOrderSelection(view, id == kCmdToFront ? 1 : 0);
      return 0;
    case kCmdWrapOutlines:
      objShowWrapOutline(objWrapOutlineShown() ? 0 : 1);
      Repaint(view);
      return 0;
    case 3797: case 3798: case 3799: case 3800: case 3801: case 3802: case 3803: case 3804:
      viewAlignSelection(view, static_cast<int32_t>(id - 3797));
      return 0;
    case TBL_CMD_BORDERS:
      // The text tool, the pointer, the crop tool and every tool from it on
      // edit the borders of objects; the text tool's table sub-modes give a
      // selected cell range its borders.
      if (view->toolMode == WIN_TOOL_TEXT || view->toolMode == 5 || view->toolMode >= 10)
        dlgBordersCommand(view);
      else if (view->selectionMode == 2)
        txtCellBordersCommand(view);
      return 0;
    case kCmdLines:
      if (view->toolMode == 5 || view->toolMode == 10 || view->toolMode == 18 ||
          (view->toolMode == 1 && view->selectionMode == 3))
        dlgLinesCommand(view);
      return 0;
    case 691:
    case 692:
      if (view->toolMode == 5 || view->toolMode == 10 || view->toolMode == 18 ||
          (view->toolMode == 1 && view->selectionMode == 3) || view->toolMode > 10)
        dlgTransparencyCommand(view, id == 691 ? 0 : 1);
      return 0;
    case kCmdPictureInText:
      objInsertPictureInText(view, nullptr);
      return 0;
    case kCmdOleInText:
      objInsertOleInText(view, nullptr);
      return 0;
    case TBL_CMD_INSERT_TABLE:
      txtInsertTableCommand(view, nullptr);
      return 0;
    case kCmdSelectCurrentTable:
      txtSelectCurrentTable(view);
      return 0;
    case kCmdStatistics:
      // The counts of the text being edited, in the text tools only.
      if (text) txtStatisticsDialog(view->document, view);
      return 0;
    case kCmdSelectionMarks:
      // The selection goes; the marks' display switch flips.
      if (PointerLike(view->toolMode)) {
        viewSelectObject(view, nullptr, 0);
      } else {
        if (view->selectionMode == 3) viewSelectObject(view, nullptr, 0);
        winSetToolMode(view, WIN_TOOL_TEXT, 0);
      }
      view->optionFlags ^= 0x800;
      return 0;
    // Insert, merge data and fields.
    case kCmdInsertFieldMenu:
      dlgInsertField(view->document, view, 0);
      return 0;
    case kCmdInsertField:
    case kCmdInsertMergeField:
      dlgInsertField(view->document, view, 2);  // the merge fields' page
      return 0;
    case kCmdInsertPlaylistField:
      dlgInsertField(view->document, view, 4);
      return 0;
    case kCmdMergeFieldDirect:
      mrgInsertMergeField(view, nullptr);
      return 0;
    case 622:
    case 4067: {
      char16_t buffer[261] = {};
      mrgAttachMergeFileDialog(d, view, view->window, buffer);
      return 0;
    }
    case 4065:
    case 4068: {
      char16_t buffer[261] = {};
      mrgAttachOdbcConnection(d, view, view->window, buffer);
      return 0;
    }
    case 4066:
    case 4069:
      mrgDetachSource(d, view);
      return 0;
    case kCmdSelectMergeRecords:
    case kCmdSelectMergeRecordsStrip:
      // The chosen records are kept in the document; printing takes them.
      mrgSelectRecordsDialog(view, view->window);
      return 0;
    case 4018:
    case 4064:
      dlgAddressBlock(view, view->window);
      return 0;
    case kCmdDisplayMergeRecord:
    case kCmdDisplayMergeRecordStrip:
      mrgDisplayRecordDialog(view->window, view->document, view);
      return 0;
    case kCmdOdbcLogin:
      mrgOdbcQueryDialog(view);
      return 0;
    case kCmdSerialNumbers:
      dlgSerialNumbers(mnhWndFrame, view, 0);
      return 0;
    case kCmdInsertSymbol:
      if (text) dlgInsertSymbol(view, view->window);
      return 0;
    case kCmdInsertDate:
    case kCmdInsertTime:
      if (text) {
        if (id == kCmdInsertDate)
          mrgInsertDateField(view->document, view);
        else
          mrgInsertTimeField(view->document, view);
      }
      return 0;
    case kCmdUserInfoChanged: {
      // A document that shows user-information fields lays itself out
      // again with the refresh switch on, so that they read the profile.
      if (d && (d->fieldMarks & DOCM_USER_INFO)) {
        d->fieldMarks = static_cast<uint16_t>((d->fieldMarks & ~DOCM_USER_INFO) | DOCM_REREAD_USER);
        txtReformatDocument(d, view);
        Repaint(view);
        d->fieldMarks = static_cast<uint16_t>(d->fieldMarks & ~DOCM_REREAD_USER);
      }
      return 0;
    }
    // View, zoom, guides and grid.
    case 480:
      mfSetZoomPercent(view, 1200);
      return 0;
    case 483:
      mfSetZoomPercent(view, 600);
      return 0;
    case 484:
      mfSetZoomPercent(view, 1600);
      return 0;
    case 485:
      mfSetZoomPercent(view, 2400);
      return 0;
    case 481:
      mfScrollToPage(view, 1);
      return 0;
    case 482:
      mfScrollToFirstPage(view, 1);
      return 0;
    case 404:
      viewDefaultZoom(view);
      return 0;
    case 488:
      rulerHorzCommand(view->horizontalRuler, 10, (view->optionFlags & VIEWF_HRULER) ? 0 : 1, 0);
      view->optionFlags ^= VIEWF_HRULER;
      return 0;
    case 494:
      rulerVertCommand(view->verticalRuler, 10, (view->optionFlags & VIEWF_VRULER) ? 0 : 1, 0);
      view->optionFlags ^= VIEWF_VRULER;
      return 0;
    case 499:
    case 501:
    case 502:
      view->optionFlags ^= id == 499 ? 0x01 : id == 501 ? 0x08 : 0x02;
      Repaint(view);
      return 0;
    case 399:
    case 503:
      view->optionFlags ^= 0x80;  // set: the guides are hidden
      Repaint(view);
      return 0;
    case 492:
      if (d) d->flags ^= 0x0008;  // pictures hidden
      Repaint(view);
      return 0;
    case 500:
      if (d) {
        d->flags ^= 0x0080;  // field codes shown
        txtReformatDocument(d, view);
      }
      return 0;
    case 559:
      if (d) d->gridSnap = d->gridSnap ? 0 : 1;
      return 0;
    case 560:
      if (d) d->viewFlags ^= 0x0001;  // snap to guides
      return 0;
    case 564:
      if (d) d->state ^= 0x0010;
      return 0;
    case kCmdGrid:
      if (d) dlgGridDialog(d, view);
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
    default:
      if (id >= kCmdTableFirst && id <= kCmdTableLast) {
        // On the table of the current grid, which becomes the current
        // object; the caret and the selection stay where they are (no key
        // reaches the text on the way).
        txtRouteTableCommand(view, static_cast<int32_t>(id));
        return 0;
      }
      // The character and paragraph commands of the selection (bold,
      // alignment, line spacing, character changes, styles).
      if (txtCharCommand(view, static_cast<int32_t>(id)) || txtParaCommand(view, static_cast<int32_t>(id)))
        return 0;
      // The end of the command routing: a command no one took is said in
      // the trace, not dropped without a word.
      if (!TextFormatCommand(id)) kvos::Trace("view: command " + std::to_string(id) + " not handled");
      return 0;
  }
}
