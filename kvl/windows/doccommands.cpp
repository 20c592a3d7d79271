// The document command dispatcher: one table row per command (or run of
// commands) with what it needs before it acts, and one handler per row
// that carries the command out with the view's current cell. Rows whose
// operation belongs to a part of the designer that is not built yet name
// that owner and decline their command, which then goes on down the view
// route as before (see docs/placeholders.md).
#include "windows/doccommands.h"

#include <algorithm>
#include <iterator>

#include "canvas/objselect.h"
#include "canvas/ruler.h"
#include "canvas/shadowdlg.h"
#include "canvas/textfx.h"
#include "data/userinfo.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "designs/propchange.h"
#include "designs/rowinsert.h"
#include "dialogs/griddlg.h"
#include "dialogs/shadescmd.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/gxwin.h"
#include "gxwin/paneldlg.h"
#include "printing/printing.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "store/playlistshow.h"
#include "text/charsel.h"
#include "text/layout.h"
#include "windows/docio.h"
#include "windows/designbar.h"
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

const int32_t winZoomTable[6] = {50, 100, 150, 200, 300, 400};

namespace {

constexpr const char16_t* kMainSection = u"BCPlumerix";
constexpr uint32_t kMsgRelayout = 1132;
constexpr uint16_t kRulerFlags = VIEWF_HRULER | VIEWF_VRULER, kRulersChanging = 0x0200;
constexpr int32_t kZoom100 = 1200;
constexpr uint32_t kNewDesignDialog = 1151;  // Next Design at the last design
constexpr int32_t kUndoVaryAll = 10;
constexpr uint32_t kStrNoTextFrames = 1586;  // "There needs to be text frames ..."
constexpr int32_t kUndoVariation = 12;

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

// The owners of operations not built yet, as docs/placeholders.md lists them.
constexpr const char* kStartPage = "frame: start page";
constexpr const char* kMail = "document windows: document bundles and sending by e-mail";
constexpr const char* kPrintPreview = "printing: printer calibration";
constexpr const char* kDesignDialogs = "document windows and adaptive designs: design count, parts, "
                                       "layouts, arrangement and design picture dialogs";
constexpr const char* kStockDialogs = "stocks and catalogues: stock selection and custom stock editor";
constexpr const char* kPanel = "adaptive designs: design property panel";
constexpr const char* kBackgrounds = "adaptive designs: backgrounds, colour schemes, collage and scanning";
constexpr const char* kColours = "window library: colour editor";
constexpr const char* kInsert = "adaptive designs: clip art and placeholders; format and insert dialogs; "
                                "canvas: circular text";
constexpr const char* kStripPopups = "window library: control strips";
constexpr const char* kFrameLocks = "text engine: frame locks";
constexpr const char* kPlaylists = "playlists and merge: playlist commands";
constexpr const char* kSerial = "format and insert dialogs: serial numbers";
constexpr const char* kSafeMargins = "document windows: safe margins dialog";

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
  int32_t index = 0;
  bool found = false;
  for (int32_t layout = 0; !found && selected >= 0 && layout < c.set->layoutCount; ++layout)
    for (int32_t block = 0; !found && block < stkBlockCount(c.set, layout); ++block) {
      if (stkBlockHidden(c.set, block, layout)) continue;
      for (int32_t side = 0; !found && side < stkLayoutSides(c.set, layout); ++side) {
        if (stkBlockSideSkipped(c.set, block, layout, side)) continue;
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

// Shades (523) and the format strip's Shades button: the fill of the
// selection, or the default fill of new objects, in the Shades dialog.
int32_t Shades(Cmd& c) {
  if (c.view) dlgShadesCommand(c.view);
  return WIN_DOCCMD_HANDLED;
}

// Set Grid: the document's grid spacing and guide snapping.
int32_t GridDialog(Cmd& c) {
  if (c.document) dlgGridDialog(c.document, c.view);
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
  mrgUserInfoDialog(DesignView(c));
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

// The button groups of the design panel: 238-242 bits 2 to 32, 289 bit 64.
int32_t PanelGroup(Cmd& c) {
  const uint8_t bit = c.id == 289 ? 64 : static_cast<uint8_t>(2u << (c.id - 238));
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
  // The item's own answer is the command's.
  return winOpenContentItem(c.view, c.control);
}

// The design property panel shown or hidden: remembered for new windows
// from the menu (149), not from the panel's own button (236).
int32_t ShowPanel(Cmd& c) {
  if (!c.record) return WIN_DOCCMD_HANDLED;
  mfPanelShow(c.record, -1, c.id == 149 ? 1 : 0);
  if (c.id == 236) mfClearDesignUndo(c.document);
  return WIN_DOCCMD_HANDLED;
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
  if (c.id == 12007) {
    // No picture library is read yet: the list offers "No Background"
    // alone, and installing a background waits for its owner
    // (docs/placeholders.md); nothing changes.
  } else {
    mfDispatchPropertyChange(set, c.document, v, nullptr, static_cast<int32_t>(c.id), value);
  }
  // The view's window record may have been rebuilt by the change.
  if (DOCWINSTR* record = v->window ? winGetDocWin(v->window) : nullptr) mfPanelFill(record, 0, 1);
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

// The table. Ids the dispatcher takes; a row with an owner and no handler
// waits for that owner.
#define MISSING(owner) owner
const Row kRows[] = {
    // File and window.
    {{352, 352, 0, nullptr}, OpenCommand},  // Open: through the frame's open dialog
    {{439, 439, 0, nullptr}, OpenCommand},
    {{267, 267, 0, nullptr}, OpenCommand},
    {{4051, 4051, 0, nullptr}, OpenCommand},
    {{266, 266, 0, nullptr}, StartPageCommand},
    {{353, 353, 0, nullptr}, StartPageCommand},
    {{438, 438, 0, nullptr}, StartPageCommand},
    {{4052, 4052, 0, nullptr}, StartPageCommand},
    {{232, 232, 0, nullptr}, StartPageCommand},
    {{335, 335, 0, nullptr}, RenewCommand},
    {{441, 441, 0, nullptr}, SaveCommand},
    {{443, 443, 0, nullptr}, SaveCommand},
    {{252, 252, 0, nullptr}, SaveCommand},
    {{451, 451, 0, MISSING(kMail)}, nullptr},
    {{334, 334, 0, nullptr}, Consume},
    {{217, 217, 0, nullptr}, StartupDocument},
    // Printing and export.
    {{448, 448, 0, nullptr}, PrintCommand},
    {{253, 253, 0, nullptr}, PrintCommand},
    {{122, 122, 0, nullptr}, PrintPreviewCommand},
    {{288, 288, 0, nullptr}, PrintPreviewCommand},
    {{121, 121, 0, MISSING(kPrintPreview)}, nullptr},
    {{128, 128, 0, nullptr}, ExportDesign},
    // Designs and blocks.
    {{171, 171, 0, nullptr}, EndDesign},
    {{174, 174, 0, nullptr}, EndDesign},
    {{256, 256, WIN_DOCCMD_NEEDS_CODE5, nullptr}, EndDesign},
    {{259, 259, WIN_DOCCMD_NEEDS_CODE5, nullptr}, EndDesign},
    {{172, 172, 0, nullptr}, PreviousDesign},
    {{257, 257, 0, nullptr}, PreviousDesign},
    {{173, 173, 0, nullptr}, NextDesign},
    {{258, 258, 0, nullptr}, NextDesign},
    {{179, 188, 0, nullptr}, LabelPick},
    {{271, 271, 0, nullptr}, BlockList},
    {{166, 167, 0, MISSING(kDesignDialogs)}, nullptr},
    {{264, 264, WIN_DOCCMD_NEEDS_CODE5, MISSING(kDesignDialogs)}, nullptr},
    {{168, 168, WIN_DOCCMD_NEEDS_DESIGN, nullptr}, VaryAll},
    {{265, 265, WIN_DOCCMD_NEEDS_CODE5 | WIN_DOCCMD_NEEDS_DESIGN, nullptr}, VaryAll},
    {{178, 178, WIN_DOCCMD_NEEDS_DESIGN, nullptr}, Regenerate},
    {{269, 269, WIN_DOCCMD_NEEDS_CODE5 | WIN_DOCCMD_NEEDS_DESIGN, nullptr}, Regenerate},
    {{301, 301, WIN_DOCCMD_NEEDS_CODE5 | WIN_DOCCMD_NEEDS_DESIGN, nullptr}, Regenerate},
    {{169, 169, WIN_DOCCMD_NEEDS_DESIGN, MISSING(kDesignDialogs)}, nullptr},
    {{263, 263, 0, MISSING(kDesignDialogs)}, nullptr},
    {{4011, 4012, 0, MISSING(kDesignDialogs)}, nullptr},
    {{4072, 4072, 0, MISSING(kDesignDialogs)}, nullptr},
    {{4020, 4020, 0, MISSING(kDesignDialogs)}, nullptr},
    {{132, 133, 0, MISSING(kStockDialogs)}, nullptr},
    {{330, 330, 0, nullptr}, StockWizard},
    {{137, 138, 0, nullptr}, SheetView},
    // View and zoom.
    {{480, 480, 0, nullptr}, ZoomCommand},
    {{486, 486, 0, nullptr}, ZoomCommand},
    {{143, 143, 0, nullptr}, ZoomCommand},
    {{268, 268, WIN_DOCCMD_NEEDS_CODE5, nullptr}, ZoomCommand},
    {{145, 146, 0, nullptr}, ZoomCommand},
    {{254, 255, WIN_DOCCMD_NEEDS_CODE5, nullptr}, ZoomCommand},
    {{488, 488, 0, nullptr}, Rulers},
    {{261, 261, WIN_DOCCMD_NEEDS_CODE5, nullptr}, Rulers},
    {{502, 502, 0, nullptr}, FrameBounds},
    {{152, 152, 0, nullptr}, DisplaySwitch},
    {{4019, 4019, 0, nullptr}, DisplaySwitch},
    {{4026, 4026, 0, nullptr}, DisplaySwitch},
    {{307, 307, 0, nullptr}, DisplaySwitch},
    {{149, 149, 0, nullptr}, ShowPanel},
    {{236, 236, WIN_DOCCMD_NEEDS_CODE5, nullptr}, ShowPanel},
    {{238, 242, 0, nullptr}, PanelGroup},
    {{289, 289, 0, nullptr}, PanelGroup},
    // Backgrounds, pictures and colours.
    {{153, 153, 0, MISSING(kBackgrounds)}, nullptr},
    {{158, 158, 0, MISSING(kBackgrounds)}, nullptr},
    {{296, 296, WIN_DOCCMD_NEEDS_CODE5, MISSING(kBackgrounds)}, nullptr},
    {{159, 162, 0, MISSING(kBackgrounds)}, nullptr},
    {{3794, 3794, 0, MISSING(kBackgrounds)}, nullptr},
    {{136, 136, 0, MISSING(kBackgrounds)}, nullptr},
    {{3809, 3809, 0, MISSING(kBackgrounds)}, nullptr},
    {{3808, 3808, WIN_DOCCMD_NEEDS_SELECTION, MISSING(kBackgrounds)}, nullptr},
    {{3810, 3810, WIN_DOCCMD_NEEDS_SELECTION, MISSING(kBackgrounds)}, nullptr},
    {{3857, 3860, 0, MISSING(kBackgrounds)}, nullptr},
    {{3862, 3862, 0, MISSING(kBackgrounds)}, nullptr},
    {{3759, 3759, 0, MISSING(kBackgrounds)}, nullptr},
    {{123, 125, WIN_DOCCMD_NEEDS_TWAIN, MISSING(kBackgrounds)}, nullptr},
    {{221, 221, 0, MISSING(kColours)}, nullptr},
    // Insert and tools.
    {{202, 205, 0, MISSING(kInsert)}, nullptr},
    {{206, 206, 0, nullptr}, InsertField},
    {{207, 207, 0, MISSING(kInsert)}, nullptr},
    {{208, 208, 0, nullptr}, InsertField},
    {{3747, 3747, 0, MISSING(kInsert)}, nullptr},
    {{297, 299, WIN_DOCCMD_NEEDS_CODE5, nullptr}, ToolButton},
    {{4046, 4048, 0, nullptr}, StripPopup},
    {{219, 219, 0, nullptr}, SelectNone},
    {{247, 250, WIN_DOCCMD_NEEDS_CODE5, MISSING(kFrameLocks)}, nullptr},
    {{21068, 21068, 0, nullptr}, Shadow},
    {{700, 700, 0, nullptr}, ShadowDialog},
    {{21069, 21070, 0, nullptr}, ShadowDialog},
    {{523, 523, 0, nullptr}, Shades},
    {{21075, 21075, 0, nullptr}, Shades},
    {{561, 561, 0, nullptr}, GridDialog},
    {{460, 462, 0, nullptr}, TextSearch},
    {{627, 627, 0, nullptr}, TextSearch},
    // Playlists and merge data.
    {{209, 210, 0, MISSING(kPlaylists)}, nullptr},
    {{211, 211, 0, nullptr}, PlaylistDisplay},
    {{212, 213, 0, MISSING(kPlaylists)}, nullptr},
    {{3748, 3748, 0, MISSING(kPlaylists)}, nullptr},
    {{4053, 4053, 0, MISSING(kPlaylists)}, nullptr},
    {{3806, 3806, 0, MISSING(kPlaylists)}, nullptr},
    {{3863, 3863, 0, MISSING(kPlaylists)}, nullptr},
    {{3978, 3978, 0, MISSING(kPlaylists)}, nullptr},
    {{4015, 4016, 0, MISSING(kPlaylists)}, nullptr},
    {{3980, 4010, 0, MISSING(kPlaylists)}, nullptr},
    {{4023, 4023, 0, nullptr}, SerialMask},
    {{3762, 3763, 0, MISSING(kSerial)}, nullptr},
    {{470, 470, 0, nullptr}, UserProfile},
    {{300, 300, WIN_DOCCMD_NEEDS_CODE5, nullptr}, UserProfile},
    // Design panel, left panel and program dialogs.
    {{12000, 12010, 0, nullptr}, DesignPanel},
    {{3845, 3853, 0, nullptr}, PanelTab},
    {{134, 134, 0, nullptr}, WrapToLabel},
    {{135, 135, 0, nullptr}, WrapMargins},
    {{4021, 4022, WIN_DOCCMD_NEEDS_CODE5, MISSING(kSafeMargins)}, nullptr},
    {{4058, 4058, 0, MISSING(kSafeMargins)}, nullptr},
    {{468, 468, 0, nullptr}, ProgramOptions},
    {{292, 292, WIN_DOCCMD_NEEDS_CODE5, nullptr}, ProgramOptions},
    {{293, 293, WIN_DOCCMD_NEEDS_CODE5, nullptr}, Sounds},
    {{295, 295, WIN_DOCCMD_NEEDS_CODE5, nullptr}, HelpContents},
    {{3864, 3864, 0, nullptr}, Announcements},
    {{3869, 3869, 0, nullptr}, OnlineConnect},
    {{3807, 3807, 0, nullptr}, OnlineTemplates},
    {{4054, 4054, 0, nullptr}, ContentItem},
    {{4055, 4055, 0, nullptr}, OnlineTemplates},
};
#undef MISSING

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
  if (needs & WIN_DOCCMD_NEEDS_TWAIN) {
    // No scanner source manager on this system: Acquire only refreshes.
    if (id != 123) Refresh(c);
    return WIN_DOCCMD_HANDLED;
  }
  if (!r->run) return WIN_DOCCMD_DECLINED;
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
    if (set->panelGroupMask == bit) return;
    set->panelGroupMask = bit;
  } else {
    set->panelGroupMask = static_cast<uint8_t>(set->panelGroupMask ^ bit);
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
    case 2:
      // The file as the design's background or as a picture in it: both
      // wait for their owners (docs/placeholders.md); the item is not taken.
      (void)view;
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
      if (stkBlockSideSkipped(set, b, 0, s)) continue;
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
  if (!wasOn && mfDispatchPropertyChange(set, document, view, nullptr, MFCMD_VARY_ALL, 0) != 0) block->varyAll = 0;
  else if (!wasOn && record) mfPanelFill(record, 1, 1);
  if (record) record->panelsStale = 1;
  return 1;
}
