// The background properties dialog (1080) of the current design side:
// placement, scale or zoom, brightness, offsets and the side's options,
// applied at once while "apply at once" is on.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "designs/bgchoice.h"
#include "designs/bgdialog.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxwin.h"

namespace {

constexpr uint32_t kBackgroundDialog = 1080;
constexpr uint16_t kKeepPlacement = 0x0080;
// The side flag bits this dialog owns. Applying clears them together and then sets each one again
// from items 5, 6 and 19, so the side's other flags keep their state.
constexpr uint16_t kSideOptions = 0x0004 | 0x0010 | 0x0020;
constexpr int32_t kNudge = 24;

// What the callbacks share while the dialog is up: pointers into the open document, not owned
// here, and values Fill reads once. path and dataPosition have no item of their own, so they wait
// here for mfApplyBackgroundDialog to hand back unchanged.
struct Dialog {
  VIEWSTR* view = nullptr;
  LAYOUTSETSTR* set = nullptr;
  BLOCKSTR* block = nullptr;
  LABELDESIGNSTR* row = nullptr;
  MFDESIGNSTR* adaptive = nullptr;
  int32_t layout = 0, blockIndex = 0, side = 0;
  char16_t path[261] = {};
  int32_t dataPosition = 0;
  bool applyUsed = false;
};

// Items 1 and 3 are usable for placement values 3 to 5, items 2 and 4 for values 1 and 2. Bit
// 0x200000 turns an item off; GXDLG_CHANGED is added only where that bit really changed.
void Enable(GXGENDIALOGSTR* items) {
  const bool scaled = items[0].value > 2;  // tiled, centred, covering
  auto set = [&](int32_t i, bool on) {
    const uint32_t was = items[i].flags;
    items[i].flags = on ? (items[i].flags & ~0x200000u) : (items[i].flags | 0x200000u);
    if (items[i].flags != was) items[i].flags |= GXDLG_CHANGED;
  };
  set(1, scaled);
  set(3, scaled);
  set(2, !scaled);
  set(4, !scaled);
}

void Fill(Dialog& d, GXGENDIALOGSTR* items) {
  uint16_t placement = 0, flags = 0;
  int32_t scale = 100, zoom = 100, brightness = 0, offsets[2] = {0, 0}, kind = 0;
  mfSideBackgroundInfo(d.adaptive, d.blockIndex, d.row, d.side, d.path, &placement, &scale, &zoom, &d.dataPosition,
                       &brightness, offsets, &kind);
  mfGetSideFlags(d.row, d.side, &flags);
  items[0].value = mfDialogPlacementValue(placement & MFPLACE_MODE);
  items[1].value = scale;
  items[2].value = zoom;
  items[5].value = (flags & 0x0004) ? 1 : 0;
  items[6].value = (flags & 0x0010) ? 1 : 0;
  // Brightness is shown in steps of ten: a stored 30 appears as 3, and applying multiplies it by
  // ten again.
  items[7].value = brightness / 10;
  items[9].value = (placement & kKeepPlacement) ? 1 : 0;
  items[15].value = offsets[0];
  items[16].value = offsets[1];
  items[17].value = appBackgroundAutoApply(-1);
  // Item 19 shows its bit the other way round: it is on while 0x0020 is clear. Applying uses the
  // same inversion.
  items[19].value = (flags & 0x0020) ? 0 : 1;
  if (kind == 1) items[7].flags |= 0x100000, items[18].flags |= 0x100000;
  Enable(items);
}

void mfApplyBackgroundDialog(Dialog& d, const GXGENDIALOGSTR* items) {
  uint16_t placement = 0, flags = 0;
  int32_t scale = 100, zoom = 100, brightness = 0, offsets[2] = {0, 0};
  // The current state is read afresh because the placement and flag words also hold bits the
  // dialog does not show. Null is passed for the path and data position, so the ones kept in the
  // record since Fill stay as they were.
  mfSideBackgroundInfo(d.adaptive, d.blockIndex, d.row, d.side, nullptr, &placement, &scale, &zoom, nullptr,
                       &brightness, offsets, nullptr);
  mfGetSideFlags(d.row, d.side, &flags);
  // The old mode has to be cleared before the new one is merged in with "or"; otherwise the bits
  // of modes 1 and 2, for example, would combine to 3.
  placement = static_cast<uint16_t>(placement & ~(MFPLACE_MODE | kKeepPlacement | MFPLACE_INSET));
  placement = static_cast<uint16_t>(placement | mfDialogPlacementMode(static_cast<int32_t>(items[0].value)));
  if (items[9].value) placement |= kKeepPlacement;
  flags = static_cast<uint16_t>(flags & ~kSideOptions);
  if (items[5].value) flags |= 0x0004;
  if (items[6].value) flags |= 0x0010;
  if (!items[19].value) flags |= 0x0020;
  const int32_t off[2] = {static_cast<int32_t>(items[15].value), static_cast<int32_t>(items[16].value)};
  mfSetBackground(d.set, d.adaptive, d.block, d.blockIndex, d.row, d.side, d.path[0] ? d.path : nullptr, placement,
                  static_cast<int32_t>(items[1].value), static_cast<int32_t>(items[2].value), d.dataPosition,
                  static_cast<int32_t>(items[7].value) * 10, 1, off, d.layout);
  mfSetSideFlags(d.set, d.row, d.side, flags);
  // The colour scheme comes last because it is given the side's flags as they stand in the row
  // after the background and the options have been set.
  mfApplyColourScheme(d.set, d.row, d.adaptive, d.blockIndex, d.layout, d.side, d.row->sides[d.side].flags);
  if (d.view->window) InvalidateRect(d.view->window, nullptr, 1);
}

// The values a picture's name gives (or the default placement without one).
void Reset(Dialog& d, GXGENDIALOGSTR* items) {
  uint16_t placement = 0;
  int16_t brightness = 0;
  int32_t scale = 100, zoom = 100;
  // The design's own background name is preferred, and the picture's path serves when there is
  // none. Only placement and brightness are taken from the result; scale and zoom return to 100
  // and the offsets to zero.
  mfApplyTextOptions(d.row->sides[d.side].backgroundName[0] ? d.row->sides[d.side].backgroundName : d.path,
                     &placement, &brightness, &scale, &zoom);
  items[0].value = mfDialogPlacementValue(placement & MFPLACE_MODE);
  items[7].value = brightness / 10;
  items[1].value = items[2].value = 100;
  items[15].value = items[16].value = 0;
  Enable(items);
}

LRESULT mfBackgroundDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    auto* pair = reinterpret_cast<std::pair<Dialog*, GXGENDIALOGSTR*>*>(n->state);
    // Only the placement decides which items are usable, so a change elsewhere needs no new pass
    // through Enable.
    if (n->item == 0) Enable(n->items);
    if (n->items[17].value) mfApplyBackgroundDialog(*pair->first, n->items);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  // Buttons: the state carries the dialog record and its items.
  auto* pair = reinterpret_cast<std::pair<Dialog*, GXGENDIALOGSTR*>*>(lParam);
  Dialog& d = *pair->first;
  GXGENDIALOGSTR* items = pair->second;
  switch (wParam & 0xFFFF) {
    case 115: Reset(d, items); break;
    case 117:
      // This button applies whatever item 17 says and returns at once, so the shared step below
      // does not apply a second time. applyUsed makes a later Cancel write the opening values
      // back.
      mfApplyBackgroundDialog(d, items);
      d.applyUsed = true;
      return 0;
    case 118: items[16].value -= kNudge; break;
    case 119: items[16].value += kNudge; break;
    case 120: items[15].value -= kNudge; break;
    case 121: items[15].value += kNudge; break;
    default: return 0;
  }
  if (items[17].value) mfApplyBackgroundDialog(d, items);
  return 0;
}

}  // namespace

// Modes and dialog values are numbered differently: modes 0, 1, 2, 3, 4 become values 1, 4, 3, 2,
// 5. An unknown mode is shown as 1.
int32_t mfDialogPlacementValue(int32_t mode) {
  switch (mode) {
    case 3: return 2;
    case 2: return 3;
    case 1: return 4;
    case 4: return 5;
    default: return 1;
  }
}

// The inverse of mfDialogPlacementValue, to be changed together with it: mode 3 gives value 2, and
// value 2 gives mode 3 again. An unknown value gives mode 0.
int32_t mfDialogPlacementMode(int32_t value) {
  switch (value) {
    case 2: return 3;
    case 3: return 2;
    case 4: return 1;
    case 5: return 4;
    default: return 0;
  }
}

int32_t mfBackgroundDialog(HWND owner, VIEWSTR* view) {
  if (!view || !view->document || !view->document->layoutSet) return 0;
  Dialog d;
  d.view = view;
  d.set = view->document->layoutSet;
  d.layout = view->layout;
  d.blockIndex = view->block;
  d.side = view->side == 1 ? 1 : 0;
  d.block = mfBlock(d.set, d.layout, d.blockIndex);
  d.adaptive = mfBlockDesign(d.set, d.layout, d.blockIndex);
  if (!d.block || view->block < 0 || view->design < 0 || view->design >= d.block->designCount || !d.block->rows)
    return 0;
  d.row = &d.block->rows[view->design];
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kBackgroundDialog, &count);
  // The procedures index items up to 19 without checking, so a template with fewer than 20 items
  // is refused here.
  if (!items || count < 20) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  Fill(d, items);
  // The values the side had, for a Cancel after Apply.
  std::vector<GXGENDIALOGSTR> opened(items, items + count);
  // The pair lives on this stack frame and is passed as a raw pointer, which holds because the
  // dialog has ended before the function returns.
  std::pair<Dialog*, GXGENDIALOGSTR*> state{&d, items};
  // Item changes reach the procedure with the state in their record, the
  // buttons as their second parameter.
  const int32_t ok = gxGenDialogBox(nullptr, kBackgroundDialog, owner, mfBackgroundDialogProc, items, count,
                                    reinterpret_cast<intptr_t>(&state));
  int32_t result = 0;
  if (ok) {
    // The "apply at once" choice is stored for later dialogs only on OK; a Cancel leaves the
    // stored setting alone.
    appBackgroundAutoApply(items[17].value ? 1 : 0);
    mfApplyBackgroundDialog(d, items);
    result = 1;
  } else if (d.applyUsed) {
    mfApplyBackgroundDialog(d, opened.data());
  }
  gxFreeDialogData(items, count);
  return result;
}
