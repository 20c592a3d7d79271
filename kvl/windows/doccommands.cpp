// The document command dispatcher: one table row per command (or run of
// commands) with what it needs before it acts, and one handler per row
// that carries the command out with the view's current cell, mostly by
// calling the one operation of the part of the designer that owns it.
#include "windows/doccommands.h"

#include <algorithm>
#include <iterator>

#include "canvas/circtext.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/ruler.h"
#include "canvas/shadowdlg.h"
#include "canvas/textfx.h"
#include "data/userinfo.h"
#include "data/plcommands.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "designs/editingtarget.h"
#include "designs/propchange.h"
#include "designs/rowinsert.h"
#include "dialogs/colortable.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxwin/coloredit.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "gxwin/paneldlg.h"
#include "printing/calibration.h"
#include "printing/printing.h"
#include "stocks/customstock.h"
#include "edit/objclipboard.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "edit/playlistshow.h"
#include "text/charsel.h"
#include "text/layout.h"
#include "windows/docio.h"
#include "windows/designbar.h"
#include "windows/designdefaults.h"
#include "windows/designwin_pending.h"
#include "windows/docexport.h"
#include "windows/docrec.h"
#include "windows/docwin.h"
#include "windows/stripboxes.h"
#include "windows/docwindow.h"
#include "windows/board.h"
#include "windows/pagewin.h"
#include "windows/proppanel.h"
#include "windows/toolmode.h"
#include "windows/viewcommand.h"
#include "windows/viewroute.h"
#include "windows/winerror.h"
#include "kvos/trace.h"

int32_t winZoomTable[6] = {50, 100, 150, 200, 300, 400};
int32_t winDefaultZoomPercent = 100;

namespace {

constexpr const char16_t* kMainSection = u"BCPlumerix";
constexpr uint32_t kMsgRelayout = 1132;
constexpr uint32_t kMsgListSelect = 1264;  // the block list's selection set
constexpr uint16_t kRulerFlags = VIEWF_HRULER | VIEWF_VRULER, kRulersChanging = 0x0200;
constexpr int32_t kZoom100 = 1200;
constexpr uint32_t kNewDesignDialog = 1151;  // Next Design at the last design
constexpr int32_t kUndoVaryAll = 10;
constexpr uint32_t kStrNoTextFrames = 1586;  // "There needs to be text frames ..."
constexpr int32_t kUndoVariation = 12;
constexpr int32_t kUndoEditObject = 31;       // the object undo kind of vertical alignment
constexpr int32_t kToolBackgroundMode = 23;   // background size and position
constexpr int32_t kStrClipArtTitle = 1945;    // "Clipart & Symbols"

bool winIsPointerLike(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

// The context one handler works in.
struct Cmd {
  HDC dc;
  DOCWINSTR* record;
  DOCUMENTSTR* document;
  VIEWSTR* view;
  LAYOUTSETSTR* set;
  uint32_t id, code;
  LPARAM control;
  int32_t* result;
};

using Handler = int32_t (*)(Cmd&);

struct Row {
  WINDOCCMDROW row;
  Handler run;
};

BLOCKSTR* CurrentBlock(const Cmd& c) {
  return c.set && c.view ? mfBlock(c.set, c.view->layout, c.view->block) : nullptr;
}

bool HasDesign(const Cmd& c) {
  return c.set && c.view && mfBlockDesign(c.set, c.view->layout, c.view->block) != nullptr;
}

void Refresh(Cmd& c) {
  if (c.record) c.record->panelsStale = 1;
}

void RepaintDesignView(Cmd& c) {
  if (c.record && c.record->designView) InvalidateRect(c.record->designView, nullptr, 1);
}

HWND DesignView(const Cmd& c) { return c.record ? c.record->designView : HWND(); }

// File and window commands.

// Open and Open Template: the frame's open dialog, starting in the user
// template folder for 267 and 4051.
int32_t OpenCommand(Cmd& c) {
  gxClearUndo(nullptr);
  appOpenDocument(c.view, DesignView(c), nullptr, 0, 0, nullptr, c.id == 267 || c.id == 4051 ? 1 : 0);
  return WIN_DOCCMD_HANDLED;
}

// New: back to the start page, where a new document is chosen.
int32_t StartPageCommand(Cmd& c) {
  gxClearUndo(nullptr);
  winReleaseViewDC(c.view);
  appShowStartPage();
  return 1;
}

int32_t SaveCommand(Cmd& c) {
  winSaveDocument(c.view, DesignView(c), nullptr, c.id == 443 ? 1 : 0, 1);
  mfClearDesignUndo(c.document);
  return WIN_DOCCMD_HANDLED;
}

int32_t RenewCommand(Cmd& c) {
  // The request travels in lParam; the command goes on down the route.
  winRenewDocument(c.document, c.view, reinterpret_cast<const NEWDOCREQSTR*>(c.control));
  if (c.record && c.record->layoutSet) {
    // The panel's remembered cell belonged to the old layout set: the
    // block list is filled again whatever the new cell is.
    c.record->cachedBlock = -1;
    appUpdateDesignPanel(c.record->layoutSet, 1, 1);
  }
  Refresh(c);
  return WIN_DOCCMD_DECLINED;
}

int32_t Consume(Cmd&) { return WIN_DOCCMD_HANDLED; }

// A left panel tab's notification: its page loaded, changed or resized.
int32_t PanelTab(Cmd& c) {
  appPanelTabCommand(c.record, static_cast<int32_t>(c.id) - 3845, static_cast<int32_t>(c.code));
  return WIN_DOCCMD_HANDLED;
}

int32_t StartupDocument(Cmd& c) {
  appUseAsStartupDocument(c.document->path, c.document->saveFileType, c.set ? &c.set->origin : nullptr);
  return WIN_DOCCMD_HANDLED;
}

// Designs.

// First (171, 256) and last (174, 259) design: a step so large that it
// stops at the end.
int32_t EndDesign(Cmd& c) {
  const bool last = c.id == 174 || c.id == 259;
  mfMoveToDesign(c.document, c.view, last ? INT32_MAX : INT32_MIN + 1, 0, 0, 0, 0, c.view->layout);
  mfClearDesignUndo(c.document);
  return WIN_DOCCMD_HANDLED;
}

int32_t PreviousDesign(Cmd& c) {
  mfClearDesignUndo(c.document);
  mfMoveToDesign(c.document, c.view, -1, 0, 0, 0, 0, c.view->layout);
  return WIN_DOCCMD_HANDLED;
}

int32_t NextDesign(Cmd& c) {
  winNextDesign(c.view);
  mfClearDesignUndo(c.document);
  return WIN_DOCCMD_HANDLED;
}

// Goes to a block side; nothing when it is the current one.
void MoveToSide(Cmd& c, int32_t layout, int32_t block, int32_t side) {
  VIEWSTR* v = c.view;
  if (layout == v->layout && block == v->block && side == v->side) return;
  const bool sideChanged = side != v->side;
  v->side = side;
  mfMoveToDesign(c.document, v, 0, block, 1, 1, sideChanged ? 1 : 0, layout);
}

// The label picks 179-188: the n-th side of the first layout.
int32_t LabelPick(Cmd& c) {
  int32_t block = 0, side = 0, layout = 0;
  if (winNthLabelSide(c.set, static_cast<int32_t>(c.id) - 179, &block, &side, &layout))
    MoveToSide(c, layout, block, side);
  return WIN_DOCCMD_HANDLED;
}

// The left panel's block list: code 42 before it changes (its selection is
// kept), 41 a new selection (the view goes to that entry's side).
int32_t BlockList(Cmd& c) {
  if (c.code == 42) {
    c.view->designStripValue = winBlockListSelection(c.record);
    return WIN_DOCCMD_HANDLED;
  }
  if (c.code != 41) return WIN_DOCCMD_HANDLED;
  const int32_t selected = winBlockListSelection(c.record);
  if (mfLayoutAllowsArrange(c.view, c.set) && selected >= 0 && selected + 1 == winBlockListCount(c.record)) {
    // The last entry opens the arrangement of the designs per block: the
    // list shows the entry it showed before.
    winBlockListMessage(c.record, kMsgListSelect, static_cast<WPARAM>(c.view->designStripValue), 0);
    if (DesignView(c)) PostMessage(DesignView(c), WM_COMMAND, 4012, 0);
    return WIN_DOCCMD_HANDLED;
  }
  int32_t index = 0;
  bool found = false;
  for (int32_t layout = 0; !found && selected >= 0 && layout < c.set->layoutCount; ++layout)
    for (int32_t block = 0; !found && block < stkBlockCount(c.set, layout); ++block) {
      if (stkBlockHidden(c.set, block, layout)) continue;
      for (int32_t side = 0; !found && side < stkLayoutSides(c.set, layout); ++side) {
        if (stkBlockSidePrintable(c.set, block, layout, side)) continue;
        if (index++ == selected) {
          found = true;
          MoveToSide(c, layout, block, side);
        }
      }
    }
  mfClearDesignUndo(c.document);
  if (c.record) winUpdatePanelCaption(c.record);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t VaryAll(Cmd& c) {
  winToggleVaryAll(DesignView(c), c.set, c.document, c.view, c.record);
  return WIN_DOCCMD_HANDLED;
}

int32_t Regenerate(Cmd& c) {
  mfResetDesignToDefault(DesignView(c), c.set, c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

// Zoom. mfSetZoom fits, opens the zoom dialog or sets the value.

int32_t ZoomCommand(Cmd& c) {
  const BLOCKSTR* block = CurrentBlock(c);
  int32_t zoom = 0;
  if (winZoomCommandValue(c.id, c.view->zoom, block ? block->zoom : 0, &zoom)) {
    mfSetZoom(c.document, c.view, c.dc, zoom);
    mfClearDesignUndo(c.document);
  }
  return WIN_DOCCMD_HANDLED;
}

int32_t Rulers(Cmd& c) {
  VIEWSTR* v = c.view;
  const bool show = !(v->optionFlags & kRulerFlags);
  const uint16_t kept = v->optionFlags & kRulersChanging;
  v->optionFlags |= kRulersChanging;
  if (v->horizontalRuler) rulerHorzCommand(v->horizontalRuler, 10, show ? 1 : 0, 0);
  if (v->verticalRuler) rulerVertCommand(v->verticalRuler, 10, show ? 1 : 0, 0);
  v->optionFlags = static_cast<uint16_t>((v->optionFlags & ~(kRulerFlags | kRulersChanging)) | kept |
                                         (show ? kRulerFlags : 0));
  if (c.record && c.record->viewFrame) SendMessage(c.record->viewFrame, kMsgRelayout, 0, 0);
  winUpdateDesignStrip(c.record, c.view);
  mfSetScrollLimits(c.set, v, 0, 0);
  winKeepViewFlags(v->optionFlags);
  return WIN_DOCCMD_HANDLED;
}

int32_t FrameBounds(Cmd& c) {
  for (uint16_t bit : {VIEWF_FRAME_BOUNDS_A, VIEWF_FRAME_BOUNDS_B}) {
    c.view->optionFlags ^= bit;
    if (c.view->window) InvalidateRect(c.view->window, nullptr, 1);
  }
  winKeepViewFlags(c.view->optionFlags);
  return WIN_DOCCMD_HANDLED;
}

// The board's display switches: the bit, and the setting that keeps it
// (null: kept for the run only).
struct Switch {
  uint32_t id, bit;
  const char16_t* setting;
};
constexpr Switch kSwitches[] = {
    {152, BOARD_CLIP_TO_LABEL, u"ViewClipped"},
    {4019, BOARD_BLEND_BACKGROUND, u"BlendBackground"},
    {4026, BOARD_PREVIEW_MODE, u"PreviewMode"},
    {307, BOARD_SAFE_MARGINS, nullptr},
};

int32_t DisplaySwitch(Cmd& c) {
  for (const Switch& s : kSwitches) {
    if (s.id != c.id) continue;
    stkBoardDisplayFlags ^= s.bit;
    if (s.setting) gxWriteCfgInt(kMainSection, s.setting, (stkBoardDisplayFlags & s.bit) ? 1 : 0);
  }
  if (c.id == 307) {
    // The safe-margin outlines: the frame with its background, the board.
    if (mnhWndFrame) InvalidateRect(mnhWndFrame, nullptr, 1);
    if (c.record && c.record->boardWindow) InvalidateRect(c.record->boardWindow, nullptr, 0);
  } else {
    RepaintDesignView(c);
  }
  return WIN_DOCCMD_HANDLED;
}

// The serial-field mask: fields show their masks or their values.
int32_t SerialMask(Cmd& c) {
  const int32_t on = gxGetCfgInt(kMainSection, u"ShowSeqFieldMask", 0) ? 0 : 1;
  gxWriteCfgInt(kMainSection, u"ShowSeqFieldMask", on);
  Refresh(c);
  txtReformatDocument(c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

// Wrap to Label Bounds and its margin, for the current design row.
int32_t WrapToLabel(Cmd& c) {
  mfToggleWrapToLabel(DesignView(c), c.set, c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}
int32_t WrapMargins(Cmd& c) {
  mfWrapMarginDialog(DesignView(c), c.set, c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

// Sounds are kept for the run only and start off; the design panel follows
// the switch.
int32_t g_sounds = 0;
int32_t Sounds(Cmd& c) {
  g_sounds = !g_sounds;
  appUpdateDesignPanel(c.set, 0, 1);
  return WIN_DOCCMD_HANDLED;
}

// Insert Field: into the current text frame (206) or as a new frame (208).
int32_t InsertField(Cmd& c) {
  dlgInsertField(c.document, c.view, c.id == 208 ? 1 : 0);
  return WIN_DOCCMD_HANDLED;
}


int32_t SelectNone(Cmd& c) {
  const int32_t mode = c.view->toolMode;
  const bool pointerLike = mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
  if (pointerLike) {
    viewSelectObject(c.view, nullptr, 0);
  } else {
    if (c.view->selectionMode == 3) viewSelectObject(c.view, nullptr, 0);
    winSetToolMode(c.view, WIN_TOOL_TEXT, 0);
  }
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

// The tool strip's pop-ups: picture (4046), text (4047) and shape (4048)
// tools, at the item on the tool strip.
int32_t StripPopup(Cmd& c) {
  constexpr int32_t kToolStrip = 1002;
  const auto item = static_cast<int32_t>(c.id);
  HWND strip = gxEnumCtlStripsForItem(item, HWND());
  while (strip && gxGetCtlStripID(strip) != kToolStrip) strip = gxEnumCtlStripsForItem(item, strip);
  if (strip) winStripPopupMenu(c.view ? c.view->window : HWND(), strip, item, item - 4046 + 4);
  return WIN_DOCCMD_HANDLED;
}

int32_t Shadow(Cmd& c) {
  FMTSUMMARYSTR summary{};
  txtGetSelectionCharFormat(c.document, c.view, &summary);
  objToggleShadow(c.view, summary.shadow == 0 ? 1 : 0);
  return WIN_DOCCMD_HANDLED;
}

// Drop Shadows... and the strip's further shadow buttons: the shadow
// dialog on the selection.
int32_t ShadowDialog(Cmd& c) {
  objShadowDialog(c.view ? c.view->editStore : nullptr, c.view);
  return WIN_DOCCMD_HANDLED;
}

// Display Playlist Fields / Display Playlist Data: the document switches
// between playlist field codes and playlist values, one undo step.
int32_t PlaylistDisplay(Cmd& c) {
  if (!c.view || !c.document) return WIN_DOCCMD_HANDLED;
  plShowPlaylistFields(c.view, c.document->showPlaylistValues ? 1 : 0, nullptr);
  Refresh(c);
  RepaintDesignView(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t UserProfile(Cmd& c) {
  appUserInfoDialog(DesignView(c));
  return WIN_DOCCMD_HANDLED;
}

// The strip buttons that choose a creating tool through the view frame.
int32_t ToolButton(Cmd& c) {
  const uint32_t tool = c.id == 297 ? 546 : c.id == 298 ? 557 : 545;
  if (c.record && c.record->viewFrame) SendMessage(c.record->viewFrame, WM_COMMAND, tool, 0);
  return WIN_DOCCMD_HANDLED;
}

int32_t ExportDesign(Cmd& c) {
  winExportDesign(c.view, c.set);
  return WIN_DOCCMD_HANDLED;
}

int32_t StockWizard(Cmd&) {
  gxClearUndo(nullptr);
  stkStockWizard(mnhWndFrame);
  return WIN_DOCCMD_HANDLED;
}

// Sheet view (137) and label view (138).
int32_t SheetView(Cmd& c) {
  mfToggleSheetView(c.document, c.view, c.dc, c.id == 137 ? 1 : 0);
  mfClearDesignUndo(c.document);
  winUpdateDesignStrip(c.record, c.view);
  return WIN_DOCCMD_HANDLED;
}

// The button groups of the design panel: 237-242 bits 1 to 32 (the label
// template's button shows its list as the others do), 289 bit 64.
int32_t PanelGroup(Cmd& c) {
  const uint8_t bit = c.id == 289 ? 64 : static_cast<uint8_t>(1u << (c.id - 237));
  winTogglePanelGroup(c.view, bit);
  return WIN_DOCCMD_HANDLED;
}

// Find, Replace, Find Next and the spell check work through the text of
// the current design: with text to edit there, the objects of every page
// are grouped by design and the view dispatcher carries the command out.
int32_t TextSearch(Cmd& c) {
  if (mfCheckTextMode(c.view, 1)) {
    winShowSelection(c.view, 0);
    artSortPageObjects(c.set);
    return WIN_DOCCMD_DECLINED;
  }
  winErrorBox(DesignView(c), kStrNoTextFrames);
  return WIN_DOCCMD_HANDLED;
}

int32_t ProgramOptions(Cmd& c) {
  appProgramOptionsDialog(DesignView(c));
  mfClearDesignUndo(c.document);
  return WIN_DOCCMD_HANDLED;
}

int32_t HelpContents(Cmd&) {
  appShowHelpContents();
  return WIN_DOCCMD_HANDLED;
}

int32_t Announcements(Cmd&) {
  winShowAnnouncements(mnhWndFrame);
  return WIN_DOCCMD_HANDLED;
}

int32_t OnlineConnect(Cmd&) {
  winOnlineConnectDialog(mnhWndFrame);
  return WIN_DOCCMD_HANDLED;
}

int32_t OnlineTemplates(Cmd& c) {
  appTarnwellDialog(c.view, c.set, u"tarnwell-template");
  return WIN_DOCCMD_HANDLED;
}

int32_t ContentItem(Cmd& c) {
  // The item's own answer (0 taken, 1 not) is the message's result; the
  // view's context stays the window procedure's to release.
  *c.result = winOpenContentItem(c.view, c.control);
  return WIN_DOCCMD_HANDLED;
}

// The design property panel shown or hidden: remembered for new windows
// from the menu (149), not from the panel's own button (236).
int32_t ShowPanel(Cmd& c) {
  if (!c.record) return WIN_DOCCMD_HANDLED;
  mfPanelShow(c.record, -1, c.id == 149 ? 1 : 0);
  if (c.id == 236) mfClearDesignUndo(c.document);
  return WIN_DOCCMD_HANDLED;
}

// The Background property: entry 0 "No Background", entry n the n-th
// picture of the side's picture library (the side's own library, else the
// block's) in the side's folder (the library's default below 1). The side
// takes the picture, or none, and the view is repainted.
void ChosenBackground(Cmd& c, LABELDESIGNSTR* row, BLOCKSTR* block, int32_t value) {
  VIEWSTR* v = c.view;
  const int32_t sideIndex = v->side == 1 ? 1 : 0;
  LABELSIDESTR* side = row ? &row->sides[sideIndex] : nullptr;
  MFPICLIBSTR* library = side ? mfPictureLibrary(side->library) : nullptr;
  if (!library && row) library = mfBlockLibrary(c.set, row, block, v->layout, sideIndex);
  char16_t path[261] = {};
  if (library && mfLibraryPictureCount(library) > 0 && value > 0) {
    const int32_t folder = side && side->libraryFolder >= 1 ? side->libraryFolder : mfLibraryDefaultFolder(library);
    char16_t dir[261] = {}, file[261] = {};
    if (mfLibraryPictureAt(library, value - 1, folder, dir, file)) gxAppendToPath(dir, path, file);
  }
  // The picture takes the side's own placement, scale, zoom, brightness
  // and offsets (its name's placement unless the side keeps its own).
  uint16_t placement = 0;
  int32_t scale = 100, zoom = 100, brightness = 0, offsets[2] = {0, 0};
  mfSideBackgroundInfo(mfBlockDesign(c.set, v->layout, v->block), v->block, row, sideIndex, nullptr, &placement,
                       &scale, &zoom, nullptr, &brightness, offsets, nullptr);
  if (row && block && v->block >= 0)
    mfSetBackground(c.set, mfBlockDesign(c.set, v->layout, v->block), block, v->block, row, sideIndex,
                    path[0] ? path : nullptr, placement, scale ? scale : 100, zoom ? zoom : 100, 0, brightness, 0,
                    offsets, v->layout);
  if (v->window) InvalidateRect(v->window, nullptr, 1);
}

// A value chosen in a property control: one undo step over what the
// change may touch, the control's position (a layout position through the
// row's allowed layouts), the change, and the controls filled again.
int32_t ChosenValue(Cmd& c) {
  LAYOUTSETSTR* set = c.set;
  VIEWSTR* v = c.view;
  if (!set || !v) return WIN_DOCCMD_HANDLED;
  // A report from a control the panel does not hold, or one with nothing
  // selected, chooses nothing: the design stays as it is and no undo step
  // is kept (the control's answer 0 would otherwise pick the first item).
  GXPANELDLG* panel = c.record ? c.record->propertyPanelDialog : nullptr;
  if (!panel || !gxGetDlgCtrl(panel, static_cast<int32_t>(c.id))) return WIN_DOCCMD_HANDLED;
  int32_t value = static_cast<int32_t>(mfPanelSendCtl(set, static_cast<int32_t>(c.id), WIN_PANEL_GETSEL, 0, 0));
  if (value < 0) return WIN_DOCCMD_HANDLED;
  if (c.id == 12001)
    mfRecordDesignUndo(set, kUndoVariation, -1, -1, -1, nullptr);
  else if (mfBlocksLinked(set))
    mfRecordDesignUndo(set, kUndoVariation, v->layout, -1, v->design, nullptr);
  else
    mfRecordDesignUndo(set, kUndoVariation, v->layout, v->block, v->design, nullptr);
  BLOCKSTR* block = mfBlock(set, v->layout, v->block);
  LABELDESIGNSTR* row =
      block && block->rows && v->design >= 0 && v->design < block->designCount ? &block->rows[v->design] : nullptr;
  if (c.id == 12002 && row && row->allowed && value >= 0 && value < row->allowedCount) value = row->allowed[value];
  // The colour at position p is colour index p + 1 (index 0 keeps the
  // design's own colours).
  if (c.id == 12006) ++value;
  // A stock-style choice (12001) resets no field: the adaptive design record keeps no such field.
  if (c.id == 12007) {
    ChosenBackground(c, row, block, value);
  } else {
    mfDispatchPropertyChange(set, c.document, v, v, static_cast<int32_t>(c.id), value);
  }
  // The view's window record may have been rebuilt by the change.
  if (DOCWINSTR* record = v->window ? winGetDocWin(v->window) : nullptr) {
    record->panelsStale = 1;
    mfPanelFill(record, 0, 1);
  }
  return WIN_DOCCMD_HANDLED;
}

// The design panel's sounds: a value being chosen (29) and chosen (26)
// play theirs; the rest of the panel's notifications wait for the panel.
int32_t DesignPanel(Cmd& c) {
  if (c.code == 29) winPlaySound(nullptr, 0, 1000);
  else if (c.code == 26) winPlaySound(nullptr, 0, 1001);
  else if (c.code == 34 && (c.id == 12007 || c.id == 12002) && DesignView(c))
    // The property's browse button: the background library or the
    // design layouts.
    SendMessage(DesignView(c), WM_COMMAND, c.id == 12007 ? 158 : 4011, 0);
  else if (c.code == 24)
    return ChosenValue(c);
  return WIN_DOCCMD_HANDLED;
}

// Undo k: the design undo step of that kind for the current design, or,
// with `linked`, for the current design of every block of the current
// layout when the blocks are linked.
void DesignUndo(Cmd& c, int32_t kind, bool linked = false) {
  const int32_t block = linked && mfBlocksLinked(c.set) ? -1 : c.view->block;
  mfForEachDesignRow(c.set, kind, c.view->layout, block, c.view->design, nullptr);
}

constexpr int32_t kUndoShowItems = 8, kUndoEditBackground = 16, kUndoBackground = 18;

int32_t MailCommand(Cmd& c) {
  mfClearDesignUndo(c.document);
  winMailDocument(c.set, c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

int32_t CalibrateCommand(Cmd& c) {
  prnCalibrateDialog(DesignView(c), c.set, c.view->layout, c.view->block);
  mfClearDesignUndo(c.document);
  return WIN_DOCCMD_HANDLED;
}

// Delete Design (166) and Add Design (167, and the panel's button 264).
int32_t AddDeleteDesign(Cmd& c) {
  winAddDeleteDesignDialog(DesignView(c), c.view, c.set, c.id == 166 ? 0 : 1);
  appUpdateDesignPanel(c.set, 1, 1);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t DesignParts(Cmd& c) {
  DesignUndo(c, kUndoShowItems);
  mfDesignPartsCommand(DesignView(c), c.set, c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

int32_t ArrangeDesigns(Cmd& c) {
  mfArrangeDesignsDialog(DesignView(c), c.view, c.set);
  return WIN_DOCCMD_HANDLED;
}

int32_t SelectLayout(Cmd& c) {
  mfSelectLayoutDialog(DesignView(c), c.view, c.set);
  return WIN_DOCCMD_HANDLED;
}

int32_t DesignPicture(Cmd& c) {
  mfDesignPictureDialog(DesignView(c), c.set, c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

int32_t ChooseStock(Cmd& c) {
  mfChooseStockForBlock(DesignView(c), c.view, c.set, -1);
  return WIN_DOCCMD_HANDLED;
}

// Page Setup: the custom stock editor on the current block's stock.
int32_t PageSetup(Cmd& c) {
  BLOCKSTR* block = CurrentBlock(c);
  const char16_t* path = c.document->path[0] ? c.document->path : nullptr;
  const char16_t* name = c.set->name && c.set->name[0] ? c.set->name : nullptr;
  stkEditCustomStock(DesignView(c), c.view, c.set, block ? block->stockRef : nullptr, c.view->layout,
                     c.view->block, 1, 1, path, 0, 0, name);
  mfClearDesignUndo(c.document);
  return WIN_DOCCMD_HANDLED;
}

// Backgrounds.

int32_t MyBackgrounds(Cmd& c) {
  DesignUndo(c, kUndoBackground);
  artChooseBackgroundFile(c.view, c.set);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

// The background library: from the menu (158) with an undo step and a
// panel refresh, from the panel's button (296) without.
int32_t BackgroundLibrary(Cmd& c) {
  if (c.id == 158) DesignUndo(c, kUndoBackground);
  artBackgroundLibraryDialog(c.view);
  if (c.id == 158) Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t ClearBackground(Cmd& c) {
  DesignUndo(c, kUndoBackground);
  artRemoveBackground(c.view);
  // Without a background there is nothing to size or place.
  if (c.view->toolMode == kToolBackgroundMode) winToggleBackgroundMode(DesignView(c), c.view, c.set);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t BackgroundColour(Cmd& c) {
  DesignUndo(c, kUndoBackground, true);
  artSetBackgroundShade(c.view);
  return WIN_DOCCMD_HANDLED;
}

int32_t BackgroundProperties(Cmd& c) {
  DesignUndo(c, kUndoBackground);
  mfBackgroundDialog(DesignView(c), c.view);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t BackgroundFolders(Cmd& c) {
  DesignUndo(c, kUndoBackground);
  artBackgroundFolderList(c.view);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t BackgroundMode(Cmd& c) {
  DesignUndo(c, kUndoBackground);
  winToggleBackgroundMode(DesignView(c), c.view, c.set);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t PasteBackground(Cmd& c) {
  DesignUndo(c, kUndoBackground);
  winPasteBackground(c.view, c.set);
  return WIN_DOCCMD_HANDLED;
}

// Touch-up of the design's background (3809) or of the selected picture.
int32_t TouchUp(Cmd& c) {
  if (c.id == 3809) {
    DesignUndo(c, kUndoEditBackground);
    appEditPicture(c.view, c.set, nullptr);
  } else {
    appEditPicture(c.view, c.set, c.view->currentObject);
  }
  return WIN_DOCCMD_HANDLED;
}

int32_t ColourScheme(Cmd& c) {
  int32_t scheme = 0;
  switch (c.id) {
    case 3857: scheme = -2; break;  // automatic
    case 3858: scheme = 1; break;   // light
    case 3859: scheme = -1; break;  // dark
    case 3860: scheme = 0; break;   // mixed
    default: scheme = 2; break;     // 3862: no background
  }
  mfSetColourScheme(c.view, c.set, scheme);
  return WIN_DOCCMD_HANDLED;
}

int32_t Collage(Cmd& c) {
  if (artCollageAvailable(c.view)) artCollageCommand(DesignView(c), c.view);
  return WIN_DOCCMD_HANDLED;
}

// The scanner: the source chooser (123), a picture (124) or a background
// (125); the panels are refreshed after an acquisition whatever came of it.
int32_t Scanner(Cmd& c) {
  if (c.id == 123) {
    if (gxIsTwainAvailable()) gxTwainSelect();
    return WIN_DOCCMD_HANDLED;
  }
  if (gxIsTwainAvailable()) {
    artTwainAcquire(c.document, c.set, c.view->layout, c.id == 125 ? 1 : 0);
    mfClearDesignUndo(c.document);
  }
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t DocColours(Cmd& c) {
  winEditDocColors(c.view);
  return WIN_DOCCMD_HANDLED;
}

// Insert.

// Clip art from the library (202) or the program's clip-art folder (203);
// the browser's answer 2 opens the online content instead.
int32_t ClipArt(Cmd& c) {
  int32_t answer = 0;
  if (c.id == 202) {
    answer = artClipArtBrowser(c.view, 0, -1, nullptr);
  } else {
    char16_t folder[261] = {};
    gxGetPathForDir(gxProgPath(), u"clipart", folder);
    answer = artClipArtBrowser(c.view, 1, kStrClipArtTitle, folder);
  }
  if (answer == 2) appTarnwellDialog(c.view, c.set, u"tarnwell-clipart");
  if (c.id == 202)
    mfClearDesignUndo(c.document);
  else
    Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t TextEffectWizard(Cmd& c) {
  dlgTextEffectWizard(c.view);
  return WIN_DOCCMD_HANDLED;
}

int32_t PlaceholderText(Cmd& c) {
  artInsertPlaceholderText(c.view, 1);
  return WIN_DOCCMD_HANDLED;
}

int32_t InsertSymbol(Cmd& c) {
  dlgInsertSymbol(c.view, DesignView(c));
  return WIN_DOCCMD_HANDLED;
}

int32_t CircularText(Cmd& c) {
  objAddCircText(c.view);
  return WIN_DOCCMD_HANDLED;
}

// Vertical alignment of text frames (247 top, 248 centre, 249 bottom,
// 250 flush): the selected frames in the pointer-like tools, else the
// story being edited.
int32_t VerticalAlign(Cmd& c) {
  if (!docUndoObjectCopies(c.view, kUndoEditObject)) mfClearDesignUndo(c.document);
  if (winIsPointerLike(c.view->toolMode)) {
    int32_t count = 0;
    OBJECTSTR* first = viewFirstObject(c.view, &count);
    winSetObjectsVAlign(c.document, first, c.id, 0);
  } else {
    winSetFrameVAlign(c.document, c.view->editStore, c.id);
  }
  txtReformatDocument(c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

// Playlists.

int32_t ChoosePlaylist(Cmd& c) {
  plChooseForDesign(c.view, c.set, -1, 1);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

// Import from a player (3748, 4053), a file (3806), a disc (3863, 3978)
// or a burner or player (210).
int32_t ImportPlaylist(Cmd& c) {
  int32_t source = 1;
  if (c.id == 210) source = 6;
  else if (c.id == 3806) source = 2;
  else if (c.id == 3863 || c.id == 3978) source = 3;
  plImportIntoDesign(mnhWndFrame, c.view, source);
  if (source == 6 || source == 3) Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t PlaylistDialogs(Cmd& c) {
  if (c.id == 212)
    plPlaylistDialogCommand(c.view, c.set);
  else
    plPlaylistManagerCommand(c.view, c.set);
  Refresh(c);
  return WIN_DOCCMD_HANDLED;
}

int32_t DesignPlaylist(Cmd& c) {
  if (c.id == 4015)
    plToggleDesignPlaylist(c.set, c.document, c.view);
  else
    plPlaylistOptionsDialog(c.set, c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

// A playlist option item acts and goes on down the route.
int32_t PlaylistOption(Cmd& c) {
  plTogglePlaylistOption(c.set, c.document, c.view, static_cast<int32_t>(c.id));
  return WIN_DOCCMD_DECLINED;
}

int32_t SerialCounter(Cmd& c) {
  dlgSerialNumberDialog(DesignView(c), c.document, c.view, c.id == 3763 ? 1 : 0);
  return WIN_DOCCMD_HANDLED;
}

int32_t SafeMargins(Cmd& c) {
  winSafeMarginsDialog(mnhWndFrame, c.document, c.view);
  return WIN_DOCCMD_HANDLED;
}

// Print: the Print dialog for the view's current layout, then the job.
int32_t PrintCommand(Cmd& c) {
  mfClearDesignUndo(c.document);
  prnPrintDocument(c.set, c.document, c.view, -1, 0, nullptr, nullptr, nullptr);
  return WIN_DOCCMD_HANDLED;
}

// Print Preview: the same, shown in the print preview.
int32_t PrintPreviewCommand(Cmd& c) {
  mfClearDesignUndo(c.document);
  prnPrintDocument(c.set, c.document, c.view, -1, 1, nullptr, nullptr, nullptr);
  return WIN_DOCCMD_HANDLED;
}

// The table: the ids the dispatcher takes, each row with its handler.
const Row kRows[] = {
    // File and window.
    {{352, 352, 0}, OpenCommand},  // Open: through the frame's open dialog
    {{439, 439, 0}, OpenCommand},
    {{267, 267, 0}, OpenCommand},
    {{4051, 4051, 0}, OpenCommand},
    {{266, 266, 0}, StartPageCommand},
    {{353, 353, 0}, StartPageCommand},
    {{438, 438, 0}, StartPageCommand},
    {{4052, 4052, 0}, StartPageCommand},
    {{335, 335, 0}, RenewCommand},
    {{441, 441, 0}, SaveCommand},
    {{443, 443, 0}, SaveCommand},
    {{252, 252, 0}, SaveCommand},
    {{451, 451, 0}, MailCommand},
    {{334, 334, 0}, Consume},
    {{217, 217, 0}, StartupDocument},
    // Printing and export.
    {{448, 448, 0}, PrintCommand},
    {{253, 253, 0}, PrintCommand},
    {{122, 122, 0}, PrintPreviewCommand},
    {{288, 288, 0}, PrintPreviewCommand},
    {{121, 121, 0}, CalibrateCommand},
    {{128, 128, 0}, ExportDesign},
    // Designs and blocks.
    {{171, 171, 0}, EndDesign},
    {{174, 174, 0}, EndDesign},
    {{256, 256, WIN_DOCCMD_NEEDS_CODE5}, EndDesign},
    {{259, 259, WIN_DOCCMD_NEEDS_CODE5}, EndDesign},
    {{172, 172, 0}, PreviousDesign},
    {{257, 257, 0}, PreviousDesign},
    {{173, 173, 0}, NextDesign},
    {{258, 258, 0}, NextDesign},
    {{179, 188, 0}, LabelPick},
    {{271, 271, 0}, BlockList},
    {{166, 167, 0}, AddDeleteDesign},
    {{264, 264, WIN_DOCCMD_NEEDS_CODE5}, AddDeleteDesign},
    {{168, 168, WIN_DOCCMD_NEEDS_DESIGN}, VaryAll},
    {{265, 265, WIN_DOCCMD_NEEDS_CODE5 | WIN_DOCCMD_NEEDS_DESIGN}, VaryAll},
    {{178, 178, WIN_DOCCMD_NEEDS_DESIGN}, Regenerate},
    {{269, 269, WIN_DOCCMD_NEEDS_CODE5 | WIN_DOCCMD_NEEDS_DESIGN}, Regenerate},
    {{301, 301, WIN_DOCCMD_NEEDS_CODE5 | WIN_DOCCMD_NEEDS_DESIGN}, Regenerate},
    {{169, 169, WIN_DOCCMD_NEEDS_DESIGN}, DesignParts},
    {{263, 263, 0}, ArrangeDesigns},
    {{4011, 4011, 0}, SelectLayout},
    {{4012, 4012, 0}, ArrangeDesigns},
    {{4072, 4072, 0}, ArrangeDesigns},
    {{4020, 4020, 0}, DesignPicture},
    {{132, 132, 0}, PageSetup},
    {{133, 133, 0}, ChooseStock},
    {{330, 330, 0}, StockWizard},
    {{137, 138, 0}, SheetView},
    // View and zoom.
    {{480, 480, 0}, ZoomCommand},
    {{486, 486, 0}, ZoomCommand},
    {{143, 143, 0}, ZoomCommand},
    {{268, 268, WIN_DOCCMD_NEEDS_CODE5}, ZoomCommand},
    {{145, 146, 0}, ZoomCommand},
    {{254, 255, WIN_DOCCMD_NEEDS_CODE5}, ZoomCommand},
    {{488, 488, 0}, Rulers},
    {{261, 261, WIN_DOCCMD_NEEDS_CODE5}, Rulers},
    {{502, 502, 0}, FrameBounds},
    {{152, 152, 0}, DisplaySwitch},
    {{4019, 4019, 0}, DisplaySwitch},
    {{4026, 4026, 0}, DisplaySwitch},
    {{307, 307, 0}, DisplaySwitch},
    {{149, 149, 0}, ShowPanel},
    {{236, 236, WIN_DOCCMD_NEEDS_CODE5}, ShowPanel},
    {{237, 242, 0}, PanelGroup},
    {{289, 289, 0}, PanelGroup},
    // Backgrounds, pictures and colours.
    {{153, 153, 0}, MyBackgrounds},
    {{158, 158, 0}, BackgroundLibrary},
    {{296, 296, WIN_DOCCMD_NEEDS_CODE5}, BackgroundLibrary},
    {{159, 159, 0}, ClearBackground},
    {{160, 160, 0}, BackgroundColour},
    {{161, 161, 0}, BackgroundProperties},
    {{162, 162, 0}, BackgroundFolders},
    {{3794, 3794, 0}, BackgroundMode},
    {{136, 136, 0}, PasteBackground},
    {{3809, 3809, 0}, TouchUp},
    {{3808, 3808, WIN_DOCCMD_NEEDS_SELECTION}, TouchUp},
    {{3810, 3810, WIN_DOCCMD_NEEDS_SELECTION}, TouchUp},
    {{3857, 3860, 0}, ColourScheme},
    {{3862, 3862, 0}, ColourScheme},
    {{3759, 3759, 0}, Collage},
    {{123, 125, 0}, Scanner},
    {{221, 221, 0}, DocColours},
    // Insert and tools.
    {{202, 203, 0}, ClipArt},
    {{204, 204, 0}, TextEffectWizard},
    {{205, 205, 0}, PlaceholderText},
    {{206, 206, 0}, InsertField},
    {{207, 207, 0}, InsertSymbol},
    {{208, 208, 0}, InsertField},
    {{3747, 3747, 0}, CircularText},
    {{297, 299, WIN_DOCCMD_NEEDS_CODE5}, ToolButton},
    {{4046, 4048, 0}, StripPopup},
    {{219, 219, 0}, SelectNone},
    {{247, 250, WIN_DOCCMD_NEEDS_CODE5}, VerticalAlign},
    {{21068, 21068, 0}, Shadow},
    {{700, 700, 0}, ShadowDialog},
    {{21069, 21070, 0}, ShadowDialog},
    {{460, 462, 0}, TextSearch},
    {{627, 627, 0}, TextSearch},
    // Playlists and merge data.
    {{209, 209, 0}, ChoosePlaylist},
    {{210, 210, 0}, ImportPlaylist},
    {{211, 211, 0}, PlaylistDisplay},
    {{212, 213, 0}, PlaylistDialogs},
    {{3748, 3748, 0}, ImportPlaylist},
    {{4053, 4053, 0}, ImportPlaylist},
    {{3806, 3806, 0}, ImportPlaylist},
    {{3863, 3863, 0}, ImportPlaylist},
    {{3978, 3978, 0}, ImportPlaylist},
    {{4015, 4016, 0}, DesignPlaylist},
    {{3980, 4010, 0}, PlaylistOption},
    {{4023, 4023, 0}, SerialMask},
    {{3762, 3763, 0}, SerialCounter},
    {{470, 470, 0}, UserProfile},
    {{300, 300, WIN_DOCCMD_NEEDS_CODE5}, UserProfile},
    // Design panel, left panel and program dialogs.
    {{12000, 12010, 0}, DesignPanel},
    {{3845, 3853, 0}, PanelTab},
    {{134, 134, 0}, WrapToLabel},
    {{135, 135, 0}, WrapMargins},
    {{4021, 4022, WIN_DOCCMD_NEEDS_CODE5}, SafeMargins},
    {{4058, 4058, 0}, SafeMargins},
    {{468, 468, 0}, ProgramOptions},
    {{292, 292, WIN_DOCCMD_NEEDS_CODE5}, ProgramOptions},
    {{293, 293, WIN_DOCCMD_NEEDS_CODE5}, Sounds},
    {{295, 295, WIN_DOCCMD_NEEDS_CODE5}, HelpContents},
    {{3864, 3864, 0}, Announcements},
    {{3869, 3869, 0}, OnlineConnect},
    {{3807, 3807, 0}, OnlineTemplates},
    {{4054, 4054, 0}, ContentItem},
    {{4055, 4055, 0}, OnlineTemplates},
};

const Row* FindRow(uint32_t id) {
  for (const Row& r : kRows)
    if (id >= r.row.first && id <= r.row.last) return &r;
  return nullptr;
}

}  // namespace

const WINDOCCMDROW* winFindDocCommand(uint32_t id) {
  const Row* r = FindRow(id);
  return r ? &r->row : nullptr;
}

int32_t winZoomStep(const int32_t* table, int32_t count, int32_t percent, int32_t larger) {
  if (!table || count <= 0) return percent;
  const int32_t last = table[count - 1];
  if (larger) {
    for (int32_t i = 0; i < count; ++i)
      if (table[i] > percent) return table[i];
    return last;
  }
  for (int32_t i = 0; i < count; ++i)
    if (table[i] >= percent) return table[i == 0 ? 0 : i - 1];
  return last;
}

int32_t winGetZoomRange(VIEWSTR* view, LAYOUTSETSTR*, int32_t* larger, int32_t* smaller, int32_t* current) {
  int32_t p = 100;
  const bool ok = view && view->zoom > 0;
  if (ok) p = gxSMulDiv(kZoom100, 100, view->zoom);
  const int32_t n = static_cast<int32_t>(std::size(winZoomTable));
  if (current) *current = p;
  if (larger) *larger = ok ? winZoomStep(winZoomTable, n, p, 1) : 100;
  if (smaller) *smaller = ok ? winZoomStep(winZoomTable, n, p, 0) : 100;
  return ok ? 1 : 0;
}

int32_t winZoomCommandValue(uint32_t id, int32_t viewZoom, int32_t blockZoom, int32_t* zoom) {
  int32_t value = 0;
  const int32_t n = static_cast<int32_t>(std::size(winZoomTable));
  const int32_t p = viewZoom > 0 ? gxSMulDiv(kZoom100, 100, viewZoom) : 100;
  switch (id) {
    case 480:
      value = kZoom100;
      break;
    case 486:
      value = 0;  // the zoom dialog
      break;
    case 268:
      if (blockZoom == -1) {
        value = kZoom100;
        break;
      }
      [[fallthrough]];
    case 143:
      // Fitting already: the fit is frozen at its present size.
      value = blockZoom == -1 ? viewZoom : -1;
      break;
    case 145:
    case 254: {
      const int32_t next = winZoomStep(winZoomTable, n, p, 1);
      if (!(p < next)) return 0;
      value = gxSMulDiv(kZoom100, 100, next);
      break;
    }
    case 146:
    case 255: {
      const int32_t next = winZoomStep(winZoomTable, n, p, 0);
      if (!(next < p)) return 0;
      value = gxSMulDiv(kZoom100, 100, next);
      break;
    }
    default:
      return 0;
  }
  if (zoom) *zoom = value;
  return 1;
}

void winKeepViewFlags(uint16_t flags) {
  winSetViewFlags(static_cast<uint16_t>(flags & 0xBB));
  // Kept beyond the run: all the program's settings are written.
  appSaveSettings(0, 1);
}

int32_t winDispatchDocCommand(HDC dc, DOCWINSTR* record, DOCUMENTSTR* document, VIEWSTR* view, uint32_t id,
                              uint32_t code, LPARAM control, int32_t* windowResult) {
  int32_t ignored = 0;
  if (!windowResult) windowResult = &ignored;
  *windowResult = 0;
  LAYOUTSETSTR* set = record ? record->layoutSet : nullptr;
  if (!set || !view || !document) return WIN_DOCCMD_DECLINED;
  const Row* r = FindRow(id);
  if (!r) return WIN_DOCCMD_DECLINED;
  Cmd c{dc, record, document, view, set, id, code, control, windowResult};
  const uint8_t needs = r->row.needs;
  // What the command needs; without it the command is consumed.
  if ((needs & WIN_DOCCMD_NEEDS_CODE5) && code != 5) return WIN_DOCCMD_HANDLED;
  if ((needs & WIN_DOCCMD_NEEDS_DESIGN) && !HasDesign(c)) return WIN_DOCCMD_HANDLED;
  if ((needs & WIN_DOCCMD_NEEDS_SELECTION) && !(view->currentObject || view->selectedCount > 0))
    return WIN_DOCCMD_HANDLED;
  return r->run(c);
}

int32_t winPlaySound(HINSTANCE, int32_t, uint32_t id) {
  if (!g_sounds) return 0;
  // The headless window library has no audio output: the sound is noted
  // and nothing is played.
  kvos::Trace("sound " + std::to_string(id));
  return 0;
}

int32_t winSoundsOn() { return g_sounds; }

void winTogglePanelGroup(VIEWSTR* view, uint8_t bit) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set) return;
  if (set->singleGroup) {
    if (set->shownProperties == bit) return;
    set->shownProperties = bit;
  } else {
    set->shownProperties = static_cast<uint8_t>(set->shownProperties ^ bit);
  }
  DOCWINSTR* record = nullptr;
  for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r))
    if (r->layoutSet == set) record = r;
  if (!record) return;
  // The design property panel is shown with the new group's controls.
  const uint16_t before = record->flags;
  record->flags = static_cast<uint16_t>(record->flags | 0x02);
  mfPanelLayout(record);
  mfPanelFill(record, 1, 1);
  if (record->boardWindow) {
    InvalidateRect(record->boardWindow, nullptr, 1);
    if ((before & 0x3) != (record->flags & 0x3)) SendMessage(record->boardWindow, kMsgRelayout, 0, 0);
  }
}

int32_t winShowAnnouncements(HWND frame) { return appShowBoard(frame, u"ANNOUNCEMENT"); }

int32_t winOpenContentItem(VIEWSTR* view, LPARAM item) {
  // The item: an i32 kind, then a path of 261 UTF-16 units.
  struct Item {
    int32_t kind;
    char16_t path[261];
  };
  const Item* it = reinterpret_cast<const Item*>(item);
  if (!it) return 1;
  char16_t path[261];
  std::copy(std::begin(it->path), std::end(it->path), path);
  path[260] = 0;
  switch (it->kind) {
    case 0:
      // Opened as a new untitled document made from the file.
      if (!path[0]) return 1;
      return appOpenDocument(nullptr, mnhWndFrame, path, 1, 0, nullptr, 0) ? 0 : 1;
    case 1:
      // The file as the design's background.
      if (view) winApplyBackgroundFile(view, path, 0);
      return 1;
    case 2:
      // The file as a new picture in the design.
      if (view) artInsertPictureFile(view, path, 0, 0, 1);
      return 1;
    default:
      return 1;
  }
}

int32_t winNthLabelSide(LAYOUTSETSTR* set, int32_t n, int32_t* block, int32_t* side, int32_t* layout) {
  if (!set || n < 0 || set->layoutCount <= 0) return 0;
  int32_t index = 0;
  for (int32_t b = 0; b < stkBlockCount(set, 0); ++b) {
    if (stkBlockHidden(set, b, 0)) continue;
    for (int32_t s = 0; s < stkLayoutSides(set, 0); ++s) {
      if (stkBlockSidePrintable(set, b, 0, s)) continue;
      if (index++ != n) continue;
      if (block) *block = b;
      if (side) *side = s;
      if (layout) *layout = 0;
      return 1;
    }
  }
  return 0;
}

int32_t winNextDesign(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  BLOCKSTR* block = set ? mfBlock(set, view->layout, view->block) : nullptr;
  if (!block) return 0;
  if (view->design < block->designCount - 1) return mfMoveToDesign(d, view, 1, 0, 1, 0, 0, view->layout);
  // At the last design: a new one, on every linked block when asked.
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kNewDesignDialog, &count);
  const int32_t confirmed = items && count > 0
                                ? gxGenDialogBox(nullptr, kNewDesignDialog, view->window, nullptr, items, count, 0)
                                : 0;
  const bool everyBlock = confirmed && items[0].value != 0;
  gxFreeDialogData(items, count);
  if (!confirmed) return 0;
  if (everyBlock) return mfApplyInsertDesigns(set, view, 1, 0);
  return mfMoveToDesign(d, view, 1, 0, 1, 0, 0, view->layout);
}

int32_t winToggleVaryAll(HWND designView, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view,
                         DOCWINSTR* record) {
  (void)designView;
  BLOCKSTR* block = set && view ? mfBlock(set, view->layout, view->block) : nullptr;
  if (!block || !mfBlockDesign(set, view->layout, view->block)) return 0;
  mfRecordDesignUndo(set, kUndoVaryAll, view->layout, view->block, view->design, nullptr);
  const bool wasOn = block->varyAll != 0;
  block->varyAll = wasOn ? 0 : 1;
  // Switched on, every design follows the current one; when that fails the
  // switch goes back off.
  if (!wasOn && mfDispatchPropertyChange(set, document, view, view, MFCMD_VARY_ALL, 0) != 0) block->varyAll = 0;
  else if (!wasOn && record) mfPanelFill(record, 1, 1);
  if (record) record->panelsStale = 1;
  return 1;
}

int32_t winPasteBackground(VIEWSTR* view, LAYOUTSETSTR* set) {
  if (!view || !set) return 0;
  CLIPBOARDSTR* clip = txtInternalClipboard();
  // Nothing of the designer's own: a picture on the system clipboard is
  // taken onto it first.
  if ((!clip || clip->kind == CLIP_EMPTY) && !txtPastePictureFromClipboard(view->document, view, 0)) return 0;
  clip = txtInternalClipboard();
  if (!clip || clip->kind != CLIP_OBJECT || !clip->data) return 0;
  auto* object = static_cast<OBJECTSTR*>(clip->data);
  if (object->type != OBJ_PICTURE) return 0;
  const auto* picture = static_cast<PICTURESTR*>(object)->picture;
  GXPICSTR clone{};
  if (!picture || !gxClonePicture(picture, &clone)) return 0;
  return winApplyBackgroundFile(view, clone.fileName, clone.secondColourTop);
}

int32_t winEditDocColors(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return 0;
  GXCOLORTAB* edited = nullptr;
  int32_t count = 0;
  if (!gxEditColors(view->window, d->colours.entries, d->colours.count, &edited, &count) || !edited) return 0;
  if (dlgColorTableChanged(edited, count, 0, d)) return 1;
  vmFree(edited);
  return 0;
}

namespace {

constexpr int32_t kAlignDepth = 16;  // groups are never nested deeper

void ObjectsVAlign(DOCUMENTSTR* d, OBJECTSTR* list, uint32_t id, int32_t all, int32_t depth) {
  if (depth > kAlignDepth) return;
  for (OBJECTSTR* o = list; o; o = o->next) {
    const bool take = all || (o->state & OS_SELECTED);
    if (!take) continue;
    if (o->type == OBJ_TEXTFRAME)
      winSetFrameVAlign(d, static_cast<TEXTFRAMESTR*>(o)->store, id);
    else if (o->type == OBJ_GROUP)
      ObjectsVAlign(d, static_cast<GROUPSTR*>(o)->firstMember, id, 1, depth + 1);
  }
}

}  // namespace

void winSetObjectsVAlign(DOCUMENTSTR* document, OBJECTSTR* list, uint32_t id, int32_t all) {
  ObjectsVAlign(document, list, id, all, 0);
}

void winSetFrameVAlign(DOCUMENTSTR* document, TEXTSTORESTR* store, uint32_t id) {
  if (!store || id < 247 || id > 250) return;
  // A frame whose second lock is set keeps its alignment.
  if ((store->flags & TS_KIND) == TS_KIND_FRAME && store->owner &&
      static_cast<OBJECTSTR*>(store->owner)->type == OBJ_TEXTFRAME &&
      (static_cast<TEXTFRAMESTR*>(store->owner)->locks[1] & 0x7))
    return;
  constexpr int32_t kAlign[4] = {0, 0x800, 0x1000, 0x1800};  // top, centre, bottom, flush
  store->flags = (store->flags & ~TS_VALIGN) | kAlign[id - 247];
  if ((store->flags & TS_KIND) != TS_KIND_FRAME || !store->owner) return;
  auto* frame = static_cast<OBJECTSTR*>(store->owner);
  VIEWSTR* first = document ? document->firstView : nullptr;
  if (first) viewInvalidateObject(first, frame);
  objReflowAround(document, frame);
  objRelayout(document, frame, frame->page, 1, 1, 0, 1);
  if (first) txtReformatObject(first, frame, 0);
}
