// The design property panel of a board window (see proppanel.h).
#include "windows/proppanel.h"

#include <algorithm>
#include <array>
#include <string>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/frameservices.h"
#include "doc/view.h"
#include "gxwin/droplist.h"
#include "gxwin/paneldlg.h"
#include "windows/board.h"
#include "windows/docwindow.h"
#include "windows/shell.h"

namespace {

constexpr int32_t kPanelPart = 3;  // theme part "Korvaline-Variation"
// Vertical gap between two rows of controls. It is counted between rows only, so one row adds none
// and three rows add 6.
constexpr int32_t kRowGap = 3;
constexpr int32_t kListExtent = GX_DROPLIST_LIST_HEIGHT;
// A drop-down list narrower than this is widened when the controls are placed; the closed control
// keeps its column width.
constexpr int32_t kMinListWidth = 110;
constexpr uint32_t kControlStyle = 0x1000380Cu;
constexpr uint32_t kDialogFlags = 0x11u;
constexpr uint32_t kStrCaption = 1473, kStrFirstCaption = 1484, kStrCustomBackground = 1853;
constexpr uint16_t kViewPanelChange = 0x0200;  // the view's flag while the board is laid out for the panel
enum : uint32_t {
  kMsgEnable = WM_ENABLE,
  kMsgSetText = WM_SETTEXT,
  kMsgAddItem = GX_DLM_ADDITEM,
  kMsgSelect = GX_DLM_SELECT,
  kMsgGetList = GX_DLM_GETLISTRECT,
  kMsgSetList = GX_DLM_SETLISTRECT,
  kMsgReset = GX_DLM_RESET,
  kMsgSuspend = GX_DLM_SUSPEND,
  kMsgCaption = GX_DLM_CAPTION,
  kMsgLabel = GX_DLM_LABELID,
  kMsgExtra = GX_DLM_EXTRA,
};

// A null set and a set without a window both give null, so callers need only one test.
DOCWINSTR* WindowOf(LAYOUTSETSTR* set) { return set ? set->window : nullptr; }

// Starts from zeros, so the margins stay 0 if the theme call fills nothing in.
RECT Margins(HWND board, int32_t part) {
  RECT m{};
  winGetThemeMargins(board, part, &m);
  return m;
}

// Room for 256 characters and the terminator. The buffer is zeroed, so a load that writes nothing
// gives an empty string.
std::u16string Load(uint32_t id) {
  char16_t text[257] = {};
  gxLoadString(nullptr, id, text, 257);
  return text;
}

// A caption format printed with a position: "%d" takes the number, "%%"
// becomes "%"; at most 256 characters.
std::u16string PrintCaption(const std::u16string& format, int32_t number) {
  // Both characters of a pair are consumed together: with number 3, "%d%%" gives "3%", while "%%d"
  // gives "%d" because the second percent sign is already used up. A lone percent sign is copied
  // as it is.
  std::u16string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
      out += u'%';
      ++i;
    } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd') {
      for (char c : std::to_string(number)) out += static_cast<char16_t>(c);
      ++i;
    } else {
      out += format[i];
    }
  }
  if (out.size() > 256) out.resize(256);
  return out;
}

// Where each visible property's control goes, in the order the
// properties are laid out: column j of a row starts j control widths and
// the gaps 1..j from the left; a control that would pass the usable width
// starts a new row.
struct Placement {
  // The arrays are indexed by order of placement, not by property number: entry i holds the i-th
  // visible property, and only the first count entries are meaningful. x is relative to the left
  // margin, row is counted from 0 at the top.
  int32_t count = 0;
  int32_t property[MF_PANEL_PROPERTIES] = {};
  int32_t x[MF_PANEL_PROPERTIES] = {};
  int32_t row[MF_PANEL_PROPERTIES] = {};
  int32_t rows = 1;
  int32_t controlWidth = 0;
};

// mfPanelColumns supplies the control width and the gaps as well as the column limit. With width
// 100, gaps of 5 and usable width 320, the columns start at 0, 105 and 210; a fourth would start
// at 315 and end at 415, so it opens row 1. The height calculation and the building both place
// through here and so agree on the rows.
Placement Place(LAYOUTSETSTR* set, int32_t usable, int32_t layout) {
  Placement p;
  int32_t gaps[MF_PANEL_PROPERTIES + 1] = {};
  const int32_t columns = mfPanelColumns(set, usable, &p.controlWidth, gaps, layout);
  int32_t column = 0, row = 0;
  auto offset = [&](int32_t j) {
    int64_t x = static_cast<int64_t>(j) * p.controlWidth;
    for (int32_t k = 1; k <= j && k <= MF_PANEL_PROPERTIES; ++k) x += gaps[k];
    return x;
  };
  for (int32_t property = 0; property < MF_PANEL_PROPERTIES; ++property) {
    if (!mfPanelVisible(set, property, layout)) continue;
    // The test for column > 0 gives every row at least one control, even one wider than the usable
    // width; without it a narrow board would produce empty rows.
    if (column > 0 && (column >= columns || offset(column) + p.controlWidth > usable)) {
      ++row;
      column = 0;
    }
    p.property[p.count] = property;
    // The offset is summed in 64 bits and limited to 0..1048576 before it is narrowed, so the cast
    // cannot overflow.
    p.x[p.count] = static_cast<int32_t>(std::clamp<int64_t>(offset(column), 0, 1 << 20));
    p.row[p.count] = row;
    ++p.count;
    ++column;
  }
  // Stays 1 when no property is visible, so the height then still has room for one row.
  p.rows = row + 1;
  return p;
}

// The board's measurements as taken at one moment. Messages can resize the board, so they are
// measured afresh for each pass and not kept.
struct Geometry {
  RECT area{};
  RECT margins{};
  int32_t usable = 0;
  int32_t itemHeight = 20;
  int32_t layout = 0;
};

Geometry Measure(DOCWINSTR* r) {
  Geometry g;
  HWND board = r->boardWindow;
  winGetBoardArea(board, &g.area);
  g.margins = Margins(board, kPanelPart);
  // The board area's width less both side margins; it can turn negative on a very narrow board.
  g.usable = g.area.right - g.margins.right - (g.area.left + g.margins.left);
  g.itemHeight = mfPanelItemHeight(board);
  g.layout = r->view ? r->view->layout : 0;
  return g;
}

// The controls are seen while the panel is shown.
void ShowControls(DOCWINSTR* r) {
  // Visibility follows flag 2 of the record, so that flag must be set before the call. The ids run
  // without a hole from the first to the background's, and ids without a control are passed over.
  GXPANELDLG* panel = r->propertyPanelDialog;
  if (!panel) return;
  const int32_t show = (r->flags & 2) ? SW_SHOW : SW_HIDE;
  for (int32_t id = WIN_PANEL_FIRST_ID; id <= WIN_PANEL_BACKGROUND_ID; ++id)
    if (GXDLGCTRL* c = gxGetDlgCtrl(panel, id); c && IsWindow(c->window)) ShowWindow(c->window, show);
}

// Control ids don't follow property order (the background is property 1 but has the last id), so
// the id is looked up and not computed from the index.
int32_t CommandOf(int32_t property) {
  MFPROPDESCSTR d{};
  mfDescribePanelProperty(property, nullptr, nullptr, nullptr, nullptr, &d, 0, 0, 0, 0);
  return d.command;
}

}  // namespace

// A theme height of 0 or less counts as missing, and a larger one is capped at 1000.
int32_t mfPanelItemHeight(HWND board) {
  int32_t height = 0;
  if (gxThemeGetPropertyInt(board, nullptr, static_cast<int32_t>(winThemeControl(kPanelPart)), 0, u"ItemHeight",
                            &height) &&
      height > 0)
    return std::min(height, 1000);
  return 20;
}

int32_t mfPanelHeight(LAYOUTSETSTR* set, int32_t* height, int32_t* capacity) {
  DOCWINSTR* r = WindowOf(set);
  // Both outputs are optional, and are cleared first so that an early return leaves them at 0.
  if (height) *height = 0;
  if (capacity) *capacity = 0;
  if (!r || !r->boardWindow) return 0;
  mfPanelListSizes(set);
  const Geometry g = Measure(r);
  const Placement p = Place(set, g.usable, g.layout);
  // The first row has no gap above it, each further row adds its item height and one gap. With
  // margins 4 and 4, item height 20 and two rows: 4 + 4 + 20 + 23 = 51.
  const int32_t h = g.margins.top + g.margins.bottom + g.itemHeight + (p.rows - 1) * (g.itemHeight + kRowGap);
  // Summed in 64 bits and capped at 4096 before narrowing. Visible properties with largest counts
  // 8 and 5 give 14.
  int64_t room = 1;
  for (int32_t i = 0; i < p.count; ++i) room += mfPanelLargest(set, p.property[i], g.layout);
  // Stored even while the panel is hidden, so code that needs the height in use must test flag 2
  // as well.
  r->propertyPanelHeight = std::max(h, 0);
  if (height) *height = r->propertyPanelHeight;
  if (capacity) *capacity = static_cast<int32_t>(std::min<int64_t>(room, 4096));
  return r->propertyPanelHeight != 0;
}

// With create set, the record's dialog pointer is overwritten, so an earlier dialog has to be
// given up through mfPanelUnlock first, as mfPanelLayout does. Without it the capacity is not used
// and the existing controls are only moved.
int32_t mfPanelBuild(LAYOUTSETSTR* set, int32_t height, int32_t capacity, int32_t create) {
  DOCWINSTR* r = WindowOf(set);
  if (!r || !r->boardWindow) return 0;
  if (create) {
    GXPANELDLG* panel = gxCreateDlg(r->boardWindow, std::max(capacity, 0), nullptr);
    if (!panel) return 0;
    gxSetDlgFlags(panel, kDialogFlags);
    r->propertyPanelDialog = panel;
    // The Background control is filled anew.
    set->panelLibrary = nullptr;
    set->panelFolder = -1;
  }
  GXPANELDLG* panel = r->propertyPanelDialog;
  if (!panel) return 0;
  const Geometry g = Measure(r);
  const Placement p = Place(set, g.usable, g.layout);
  // Rows are measured up from the bottom of the board area. With bottom 600, height 51 and top
  // margin 4 the first row starts at 553; a second starts at 576 and ends at 596, which leaves the
  // bottom margin of 4.
  const int32_t firstTop = g.area.bottom - (height - g.margins.top);
  int32_t widest = 0;
  for (int32_t i = 0; i < p.count; ++i) {
    const int32_t property = p.property[i];
    const int32_t id = CommandOf(property);
    const int32_t left = g.area.left + g.margins.left + p.x[i];
    const int32_t top = firstTop + p.row[i] * (g.itemHeight + kRowGap);
    // The rectangle includes the room for the opened list below the item, so it reaches further
    // down than the visible row.
    const RECT rect{left, top, left + p.controlWidth, top + g.itemHeight + kListExtent};
    GXDLGCTRL* control = gxGetDlgCtrl(panel, id);
    if (create) {
      control = gxAddDialogControl(panel, id, GX_DROPLIST_CLASS, kControlStyle, &rect, u"");
      if (!control) {
        // Gives up the half-built dialog and clears the record's pointer, so later calls find no
        // panel instead of one with controls lacking.
        mfPanelUnlock(r);
        return 0;
      }
      MFPROPDESCSTR d{};
      mfDescribePanelProperty(property, set, nullptr, nullptr, nullptr, &d, g.layout, 0, 0, 0);
      if (d.labelId) gxSendDlgCtrlMessage(panel, control, kMsgLabel, static_cast<WPARAM>(d.labelId), 0);
    } else if (control) {
      gxMoveDialogItem(panel, control, &rect);
    }
    if (!control) continue;
    RECT list{};
    // Only the right edge moves, so the list still opens at its old left edge.
    if (gxSendDlgCtrlMessage(panel, control, kMsgGetList, 0, reinterpret_cast<LPARAM>(&list)) &&
        list.right - list.left < kMinListWidth) {
      list.right = list.left + kMinListWidth;
      gxSendDlgCtrlMessage(panel, control, kMsgSetList, 0, reinterpret_cast<LPARAM>(&list));
    }
    widest = std::max(widest, static_cast<int32_t>(rect.right));
  }
  // The right edge of the rightmost control in board coordinates, not a width from the panel's
  // left; mfPanelRect uses it as the least right edge.
  r->propertyPanelWidth = widest;
  ShowControls(r);
  return 1;
}

int32_t mfPanelLayout(DOCWINSTR* r) {
  if (!r || !r->layoutSet || !r->view) return 1;
  LAYOUTSETSTR* set = r->layoutSet;
  HWND board = r->boardWindow;
  mfPanelListSizes(set);
  if (board) SendMessage(board, WM_SETFOCUS, 0, 0);
  // The board may have gone with the focus change.
  if (!IsWindow(board) || winGetDocWin(board) != r) return 1;
  // Read before mfPanelHeight overwrites the stored height. A hidden panel counts as 0 both before
  // and after, so rebuilding it never causes a re-layout of the board.
  const int32_t before = (r->flags & 2) ? r->propertyPanelHeight : 0;
  mfPanelUnlock(r);
  int32_t height = 0, capacity = 0;
  mfPanelHeight(set, &height, &capacity);
  // With height 0 no dialog is made, and the old one is already gone.
  if (height && !mfPanelBuild(set, height, capacity, 1)) return 0;
  const int32_t after = (r->flags & 2) ? height : 0;
  if (after == before) {
    // The board keeps out of the panels' places; only the strip is drawn
    // again.
    winBuildBoardRegion(r);
    // Limits the repaint to the lowest rows of pixels, as many as the panel is high.
    RECT client{};
    GetClientRect(board, &client);
    client.top = client.bottom - height;
    InvalidateRect(board, &client, 0);
  } else {
    SendMessage(board, WIN_MSG_RELAYOUT, 0, 0);
  }
  // Comes last because the controls were just made and hold no entries yet.
  mfPanelFill(r, 1, 1);
  return 1;
}

int32_t mfPanelRefresh(DOCWINSTR* r) {
  if (!r || !r->layoutSet || !r->view) return 1;
  mfPanelListSizes(r->layoutSet);
  // Only an existing panel is adjusted here; one without a dialog or height has to come from
  // mfPanelLayout.
  if (r->propertyPanelDialog && r->propertyPanelHeight) {
    // A new width can take the controls into fewer or more rows: the
    // height follows, so that no row is left empty or falls below the
    // board (the board's re-layout that called this reads it next).
    int32_t height = 0;
    mfPanelHeight(r->layoutSet, &height, nullptr);
    if (height) mfPanelBuild(r->layoutSet, height, 0, 0);
  }
  return 1;
}

int32_t mfPanelFill(DOCWINSTR* r, int32_t full, int32_t update) {
  if (!r || !r->layoutSet) return 1;
  LAYOUTSETSTR* set = r->layoutSet;
  VIEWSTR* view = r->view;
  if (r->propertyPanelDialog && view) {
    const int32_t layout = view->layout, blockIndex = view->block, side = view->side;
    BLOCKSTR* block = mfBlock(set, layout, blockIndex);
    MFDESIGNSTR* design = mfBlockDesign(set, layout, blockIndex);
    LABELDESIGNSTR* row = nullptr;
    // The design index is checked against the block's count, so a view pointing past the designs
    // leaves row null.
    if (block && block->rows && view->design >= 0 && view->design < block->designCount)
      row = &block->rows[view->design];
    const std::u16string first = Load(kStrFirstCaption), others = Load(kStrCaption);
    const std::u16string custom = Load(kStrCustomBackground);
    for (int32_t property = 0; property < MF_PANEL_PROPERTIES; ++property) {
      MFPROPDESCSTR d{};
      mfDescribePanelProperty(property, set, block, design, row, &d, layout, blockIndex, 0, side);
      if (!(set->shownProperties & d.bit)) d.largest = 0;
      // Without a design the other lists are emptied and end up disabled; the background keeps its
      // entries.
      if (!design && property != 1) d.count = d.current = 0;
      // The background is filled from one entry on, the others only from two, since a single entry
      // offers no choice.
      if (property == 1 ? d.largest <= 0 : d.largest <= 1) continue;
      const int32_t id = d.command;
      const std::u16string& format = property == 0 ? first : others;
      // When the background entries are unchanged the list is not refilled; only caption,
      // selection and extra entry are sent. The index can be used directly, as no background entry
      // is ever skipped.
      if (property == 1 && !mfPanelLibraryChanged(set, row, layout, block, side, d.count)) {
        const std::u16string caption = PrintCaption(format, d.current + 1);
        mfPanelSendCtl(set, id, kMsgCaption, 0, reinterpret_cast<LPARAM>(caption.c_str()));
        mfPanelSendCtl(set, id, kMsgSelect, static_cast<WPARAM>(static_cast<intptr_t>(d.current)), 0);
        if (d.current < 0) mfPanelSendCtl(set, id, kMsgSetText, 0, reinterpret_cast<LPARAM>(u""));
        mfPanelSendCtl(set, id, kMsgExtra, 0, reinterpret_cast<LPARAM>(custom.c_str()));
        continue;
      }
      // The 0 here is paired with the 1 sent after the refill; a new exit between them must send
      // the 1 too.
      mfPanelSendCtl(set, id, kMsgSuspend, 0, 0);
      mfPanelSendCtl(set, id, kMsgReset, 0, 0);
      int32_t added = 0, selected = -1;
      for (int32_t n = 1; n <= d.count; ++n) {
        // The layout list offers the layouts the row allows.
        if (property == 2 && !mfKeyAllowed(row, n - 1)) continue;
        MFPROPDESCSTR item{};
        mfDescribePanelProperty(property, set, block, design, row, &item, layout, blockIndex, n, side);
        mfPanelSendCtl(set, id, kMsgAddItem, 0, reinterpret_cast<LPARAM>(item.entry));
        // The selection counts the entries added, not the original numbers. With four layouts, the
        // second not allowed and current 3, the entries get positions 0, 1 and 2, so position 2 is
        // selected and the caption shows 3.
        if (n - 1 == d.current) selected = added;
        ++added;
      }
      // Widened through intptr_t so that -1, no selection, keeps its sign in the pointer-sized
      // parameter.
      mfPanelSendCtl(set, id, kMsgSelect, static_cast<WPARAM>(static_cast<intptr_t>(selected)), 0);
      if (selected < 0) mfPanelSendCtl(set, id, kMsgSetText, 0, reinterpret_cast<LPARAM>(u""));
      const std::u16string caption = PrintCaption(format, selected + 1);
      mfPanelSendCtl(set, id, kMsgCaption, 0, reinterpret_cast<LPARAM>(caption.c_str()));
      mfPanelSendCtl(set, id, kMsgEnable, d.count > 0 ? 1 : 0, 0);
      if (property == 1) mfPanelSendCtl(set, id, kMsgExtra, 0, reinterpret_cast<LPARAM>(custom.c_str()));
      mfPanelSendCtl(set, id, kMsgSuspend, 1, 0);
    }
  }
  // Also reached without a panel dialog or view, so the frame's design panel is refreshed either
  // way.
  appUpdateDesignPanel(set, full, update);
  return 1;
}

int32_t mfPanelShow(DOCWINSTR* r, int32_t show, int32_t remember) {
  if (!r) return 0;
  const bool was = (r->flags & 2) != 0;
  const bool shown = show == -1 ? !was : show != 0;
  // Done before the early returns, so the choice is kept even when the state doesn't change or the
  // board goes away.
  if (remember) appRememberPropertyPanel(shown ? 1 : 0);
  HWND board = r->boardWindow;
  // The handlers this runs may destroy the board, so the window and its record are checked again
  // before the record is touched.
  if (board) SendMessage(board, WM_SETFOCUS, 0, 0);
  if (!IsWindow(board) || winGetDocWin(board) != r) return 0;
  r->flags = static_cast<uint16_t>(shown ? (r->flags | 2) : (r->flags & ~2));
  if (was == shown) return 0;
  ShowControls(r);
  VIEWSTR* view = r->view;
  const uint16_t before = view ? view->optionFlags : 0;
  // Set only for the duration of the re-layout.
  if (view) view->optionFlags |= kViewPanelChange;
  SendMessage(board, WIN_MSG_RELAYOUT, 1, 0);
  // The view may have gone with the board's re-layout.
  if (IsWindow(board) && winGetDocWin(board) == r && r->view == view && view) {
    // Puts back just this one bit as it was; other option flags that the re-layout changed are
    // kept.
    view->optionFlags = static_cast<uint16_t>((view->optionFlags & ~kViewPanelChange) | (before & kViewPanelChange));
    mfSetScrollLimits(r->layoutSet, view, 0, 0);
  }
  return 0;
}

int32_t mfPanelRect(DOCWINSTR* r) {
  if (!r) return 0;
  // Emptied first, so a hidden panel doesn't leave its old rectangle behind.
  r->propertyPanelRect = RECT{};
  if (!(r->flags & 2) || r->propertyPanelHeight <= 0) return 0;
  RECT client{};
  GetClientRect(r->boardWindow, &client);
  const RECT m = Margins(r->boardWindow, WIN_PART_BOARD);
  RECT p{};
  p.left = client.left + ((r->flags & 1) ? r->panelWidth : 0) + m.left;
  p.right = client.right - m.right;
  p.top = client.bottom - r->propertyPanelHeight;
  p.bottom = client.bottom;
  // Extends the rectangle over controls wider than the board: with the client's right edge at 400,
  // a margin of 5 and a control ending at 420, the right edge becomes 420, not 395.
  p.right = std::max(p.right, r->propertyPanelWidth);
  r->propertyPanelRect = p;
  return 1;
}

int32_t mfPanelUnlock(DOCWINSTR* r) {
  if (!r || !r->propertyPanelDialog) return 1;
  GXPANELDLG* panel = r->propertyPanelDialog;
  // The focus reference and the record's pointer are cleared before the unlock, so nothing reached
  // during the teardown finds the dialog through the record.
  if (r->focusDialog == panel) r->focusDialog = nullptr;
  r->propertyPanelDialog = nullptr;
  gxUnlockDlg(panel);
  return 1;
}

LRESULT mfPanelSendCtl(LAYOUTSETSTR* set, int32_t id, uint32_t message, WPARAM wParam, LPARAM lParam) {
  DOCWINSTR* r = WindowOf(set);
  return r ? gxSendDlgItemMessage(r->propertyPanelDialog, id, message, wParam, lParam) : 0;
}

int32_t mfPanelLayoutSelection(LAYOUTSETSTR* set, LRESULT* answer) {
  DOCWINSTR* r = WindowOf(set);
  // On a 0 return the caller's answer is left untouched.
  if (!r || !answer) return 0;
  *answer = gxSendDlgItemMessage(r->propertyPanelDialog, WIN_PANEL_LAYOUT_ID, WIN_PANEL_GETSEL, 0, 0);
  return 1;
}

LRESULT mfPanelSendAll(LAYOUTSETSTR* set, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The background goes first and the loop stops short of its id, so no control gets the message
  // twice. Each answer replaces the one before.
  LRESULT answer = mfPanelSendCtl(set, WIN_PANEL_BACKGROUND_ID, message, wParam, lParam);
  for (int32_t id = WIN_PANEL_FIRST_ID; id < WIN_PANEL_BACKGROUND_ID; ++id)
    answer = mfPanelSendCtl(set, id, message, wParam, lParam);
  return answer;
}

// ---------------------------------------------------------------------------
// The relay of a board's messages to its panel dialogs.

LRESULT winRelayToPanels(GXPANELDLG* left, GXPANELDLG* property, GXPANELDLG* folder, uint32_t message,
                         WPARAM wParam, LPARAM lParam, LRESULT* result, int32_t stopAtFirst,
                         int32_t* processed) {
  if (processed) *processed = 0;
  std::array<GXPANELDLG*, 3> dialogs{left, property, folder};
  // A message can change a dialog's tracking state or flags between passes; the marks keep it from
  // being served a second time.
  std::array<bool, 3> visited{};
  // Locked for the whole relay: a dialog that a message takes away stays
  // readable until the relay is done.
  for (GXPANELDLG* d : dialogs) gxLockDlg(d);
  LRESULT answer = 0;
  bool done = false;
  for (int32_t pass = 0; pass < 3 && !done; ++pass) {
    for (size_t i = 0; i < dialogs.size() && !done; ++i) {
      GXPANELDLG* d = dialogs[i];
      if (!d || visited[i]) continue;
      // Pass 0 takes tracking dialogs, pass 1 those with flag 2, pass 2 the rest. If only the
      // folder's dialog tracks and no flags are set, the order is folder, left, property.
      const bool take = pass == 0 ? gxDlgTracking(d) != 0 : pass == 1 ? (gxGetDlgFlags(d) & 2u) != 0 : true;
      if (!take) continue;
      visited[i] = true;
      const LRESULT a = gxProcessDlgMessage(d, message, wParam, lParam, result);
      // Set independently of stopAtFirst: without it every dialog gets the message and the return
      // value is 0, so this is how a caller learns that one took it.
      if (a && processed) *processed = 1;
      if (stopAtFirst && a) {
        answer = a;
        // Ends both loops by flag and not by return, so the unlocks below still match the locks
        // above.
        done = true;
      }
    }
  }
  for (GXPANELDLG* d : dialogs) gxUnlockDlg(d);
  return answer;
}

LRESULT winRelayToRecordPanels(DOCWINSTR* r, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                               int32_t stopAtFirst, int32_t* processed) {
  // The relay is still called with no dialogs, so that processed is set to 0 for a missing record
  // as well.
  if (!r)
    return winRelayToPanels(nullptr, nullptr, nullptr, message, wParam, lParam, result, stopAtFirst, processed);
  // A panel that is hidden or has no extent is passed as null, which the relay skips, even if its
  // dialog still exists.
  GXPANELDLG* left = (r->flags & 1) && r->panelWidth ? r->designPanelData : nullptr;
  GXPANELDLG* property = (r->flags & 2) && r->propertyPanelHeight ? r->propertyPanelDialog : nullptr;
  return winRelayToPanels(left, property, nullptr, message, wParam, lParam, result, stopAtFirst, processed);
}
