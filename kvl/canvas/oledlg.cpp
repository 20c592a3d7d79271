// The properties dialog of an OLE object (dialog data 2119): position and
// size of its box (directly or as percentages of the object's own extent),
// outer margins, box lines and fill, inner margins, wrap mode and the two
// scaling flags. The dialog works on copies; OK writes them back.
#include "canvas/oledlg.h"

#include <algorithm>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/oleobjects.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/effects.h"
#include "text/layout.h"

namespace {

// objOleProperties fills the item array and an OLEDLGSTR from the record, then points g_items and
// g_state at them while the dialog runs. Commands and item changes go through objOlePropertiesProc
// to objOleControl, which recomputes the dependent items. The box shown includes its lines and
// inner margins but not the outer margins, and the percentages measure only the content inside the
// lines and inner margins. The record's box, margins and borders change only after an OK that
// passes objOleCheckPlacement.
constexpr uint32_t kDialog = 2119, kOffDesign = 2598, kProductName = 900;
// Set in an item's flags while its field holds no value; objOleItemValue then reads 0 whatever the
// value member contains.
constexpr uint32_t kEmpty = 0x2000000u;
constexpr uint32_t kPressed = 5, kChanged = 9;
// Bits of the record's flags. oleobjects.cpp defines the same two values for itself, so both
// places must change together.
constexpr uint32_t kFollowsExtent = 0x2000, kKeepsWidth = 0x8000;
// The percentages show whole numbers of the object's own extent; the
// arithmetic divides by it, so an object without one is taken as 1 x 1.
int32_t Native(int32_t v) { return v > 0 ? v : 1; }

// Written when objOleProperties ends and put back into the item the next time the dialog opens.
uint8_t g_keptOption = 0;  // item 22, kept for the rest of the process
// Points at a local of objOleProperties, so it is valid only while that call runs. Non-null also
// means that a dialog is open, and a second one is refused.
OLEDLGSTR* g_state = nullptr;
GXGENDIALOGSTR* g_items = nullptr;

// The total width of a box line (0 for none).
int32_t LineWidth(const BORDERLINESTR& line) { return txtAddBorderWidth(line, 0); }

// A computed value has to lose the empty flag as well, or objOleItemValue would go on reading it
// as 0.
void MarkChanged(GXGENDIALOGSTR* items, int32_t item) {
  items[item].flags |= GXDLG_CHANGED;
  items[item].flags &= ~kEmpty;
}

}  // namespace

int32_t objOleItemValue(const GXGENDIALOGSTR* item) {
  return (item->flags & kEmpty) ? 0 : static_cast<int32_t>(item->value);
}

void objOleDecorations(const GXGENDIALOGSTR* items, const OLEDLGSTR* s, int32_t out[4]) {
  // Box lines in the order top, bottom, left, right.
  out[0] = LineWidth(s->lines.sides[2]) + objOleItemValue(&items[OLI_INNER_LEFT]);
  out[1] = LineWidth(s->lines.sides[0]) + objOleItemValue(&items[OLI_INNER_TOP]);
  out[2] = LineWidth(s->lines.sides[3]) + objOleItemValue(&items[OLI_INNER_RIGHT]);
  out[3] = LineWidth(s->lines.sides[1]) + objOleItemValue(&items[OLI_INNER_BOTTOM]);
}

// The proportion holds for the content, not the box: the decorations come off before scaling and
// go back on after. With a box 640 wide, decorations of 20 on each side and a native size of 300 x
// 150, the content is 600 wide, so it is 300 high and the box 340.
int32_t objOleHeightFromWidth(int32_t boxWidth, int32_t nativeWidth, int32_t nativeHeight, const int32_t dec[4]) {
  return gxSMulDiv(boxWidth - dec[0] - dec[2], nativeHeight, Native(nativeWidth)) + dec[1] + dec[3];
}

int32_t objOleWidthFromHeight(int32_t boxHeight, int32_t nativeWidth, int32_t nativeHeight, const int32_t dec[4]) {
  return gxSMulDiv(boxHeight - dec[1] - dec[3], nativeWidth, Native(nativeHeight)) + dec[0] + dec[2];
}

// Content width as a percentage of the native width: a box of 340 with 20 of decoration left and
// right over a native width of 600 shows 50. OLI_WIDTH, the inner margins and the lines must be up
// to date before the call.
void objOleWidthPercent(GXGENDIALOGSTR* items, const OLEDLGSTR* s) {
  int32_t dec[4];
  objOleDecorations(items, s, dec);
  const int32_t content = objOleItemValue(&items[OLI_WIDTH]) - dec[0] - dec[2];
  items[OLI_WIDTH_PERCENT].value = gxSMulDiv(content, 100, Native(s->nativeWidth));
  MarkChanged(items, OLI_WIDTH_PERCENT);
}

void objOleHeightPercent(GXGENDIALOGSTR* items, const OLEDLGSTR* s) {
  int32_t dec[4];
  objOleDecorations(items, s, dec);
  const int32_t content = objOleItemValue(&items[OLI_HEIGHT]) - dec[1] - dec[3];
  items[OLI_HEIGHT_PERCENT].value = gxSMulDiv(content, 100, Native(s->nativeHeight));
  MarkChanged(items, OLI_HEIGHT_PERCENT);
}

// With the keep item on, recomputes the height and its percentage from the width and returns 1;
// with it off, changes nothing and returns 0. The width percentage is left to the caller.
int32_t objOleKeepFromWidth(GXGENDIALOGSTR* items, const OLEDLGSTR* s) {
  if (!objOleItemValue(&items[OLI_KEEP])) return 0;
  int32_t dec[4];
  objOleDecorations(items, s, dec);
  items[OLI_HEIGHT].value = objOleHeightFromWidth(objOleItemValue(&items[OLI_WIDTH]), s->nativeWidth,
                                                  s->nativeHeight, dec);
  MarkChanged(items, OLI_HEIGHT);
  objOleHeightPercent(items, s);
  return 1;
}

// Mirror of objOleKeepFromWidth: the height leads, and the width and its percentage follow.
int32_t objOleKeepFromHeight(GXGENDIALOGSTR* items, const OLEDLGSTR* s) {
  if (!objOleItemValue(&items[OLI_KEEP])) return 0;
  int32_t dec[4];
  objOleDecorations(items, s, dec);
  items[OLI_WIDTH].value = objOleWidthFromHeight(objOleItemValue(&items[OLI_HEIGHT]), s->nativeWidth,
                                                 s->nativeHeight, dec);
  MarkChanged(items, OLI_WIDTH);
  objOleWidthPercent(items, s);
  return 1;
}

// Returns 1 when the box meets the allowed area, otherwise shows a message and returns 0.
// Positions in the items are relative to that area, which is why it starts at 0, 0. Overlap is
// enough; the box need not lie wholly inside.
int32_t objOleCheckPlacement(HWND dialog, const GXGENDIALOGSTR* items, const OLEDLGSTR* s) {
  const RECT box{objOleItemValue(&items[OLI_X]), objOleItemValue(&items[OLI_Y]),
                 objOleItemValue(&items[OLI_X]) + objOleItemValue(&items[OLI_WIDTH]),
                 objOleItemValue(&items[OLI_Y]) + objOleItemValue(&items[OLI_HEIGHT])};
  const RECT area{0, 0, s->areaWidth, s->areaHeight};
  if (gxRectRectIntersect(&box, 0, &area, 0)) return 1;
  gxMessageBoxHelp(dialog, GXMAKEINTRESOURCE(kOffDesign), GXMAKEINTRESOURCE(kProductName), MB_OK, 0);
  return 0;
}

// Leaves x and y relative to the allowed area; objOleProperties adds the area's origin afterwards.
// The content size is not touched here, so a resized box differs from it until objOleSyncExtent
// brings the two together.
void objOleStoreProperties(const GXGENDIALOGSTR* items, OLEOBJSTR* o, const OLEDLGSTR* s) {
  o->border.shade = s->fill;
  for (int i = 0; i < 4; ++i) o->border.sides[i] = s->lines.sides[i];
  o->border.freeWord = s->lines.freeWord;
  o->marginLeft = static_cast<int16_t>(objOleItemValue(&items[OLI_MARGIN_LEFT]));
  o->marginTop = static_cast<int16_t>(objOleItemValue(&items[OLI_MARGIN_TOP]));
  o->marginRight = static_cast<int16_t>(objOleItemValue(&items[OLI_MARGIN_RIGHT]));
  o->marginBottom = static_cast<int16_t>(objOleItemValue(&items[OLI_MARGIN_BOTTOM]));
  // The record's box includes the outer margins, the dialog's does not. An X of 500 with a left
  // margin of 120 is stored as 380. The margins must already be in the record, since this line and
  // the next three read them.
  o->x = objOleItemValue(&items[OLI_X]) - o->marginLeft;
  o->y = objOleItemValue(&items[OLI_Y]) - o->marginTop;
  o->width = o->marginLeft + objOleItemValue(&items[OLI_WIDTH]) + o->marginRight;
  o->height = o->marginTop + objOleItemValue(&items[OLI_HEIGHT]) + o->marginBottom;
  // An inset is line width plus inner margin, the same sums as objOleDecorations, narrowed to 16
  // bits.
  o->insets[0] = static_cast<int16_t>(LineWidth(s->lines.sides[2]) + objOleItemValue(&items[OLI_INNER_LEFT]));
  o->insets[2] = static_cast<int16_t>(LineWidth(s->lines.sides[3]) + objOleItemValue(&items[OLI_INNER_RIGHT]));
  o->insets[1] = static_cast<int16_t>(LineWidth(s->lines.sides[0]) + objOleItemValue(&items[OLI_INNER_TOP]));
  o->insets[3] = static_cast<int16_t>(LineWidth(s->lines.sides[1]) + objOleItemValue(&items[OLI_INNER_BOTTOM]));
  // The wrap mode sits in the two low bits. They are cleared with both scaling flags first,
  // because the lines below can only set bits.
  o->flags &= ~(3u | kFollowsExtent | kKeepsWidth);
  o->flags |= static_cast<uint32_t>(objOleItemValue(&items[OLI_WRAP])) & 3u;
  if (objOleItemValue(&items[OLI_KEEP])) o->flags |= kKeepsWidth;
  if (objOleItemValue(&items[OLI_FOLLOWS])) o->flags |= kFollowsExtent;
}

// One control's command: the table of the dialog's controls.
int32_t objOleControl(HWND dialog, GXGENDIALOGSTR* items, OLEDLGSTR* s, int32_t control, uint32_t code) {
  auto has = [&](int32_t item) { return !(items[item].flags & kEmpty); };
  switch (control) {
    case 1: return objOleCheckPlacement(dialog, items, s);
    case 2: return 1;
    case OLC_LINES:
      if (code != kPressed) return 0;
      // The border dialog edits the copy in the state. New line widths change the decorations, so
      // a kept proportion needs a new height even though the width stays.
      if (s->view) dlgCellBorders(dialog, s->view->document, &s->lines);
      return objOleKeepFromWidth(items, s);
    case OLC_FILL:
      // The fill takes no space, so no item has to be recomputed.
      if (code == kPressed && s->view) dlgShades(s->view->document, dialog, 0, &s->fill, nullptr, 0);
      return 0;
    case OLC_WIDTH_PERCENT: {
      // A field that is still empty is ignored, so clearing it before typing does not collapse the
      // box to its decorations.
      if (code != kChanged || !has(OLI_WIDTH_PERCENT)) return 0;
      int32_t dec[4];
      objOleDecorations(items, s, dec);
      // The inverse of objOleWidthPercent: 50 percent of a native 600 plus 20 on each side gives a
      // box of 340.
      items[OLI_WIDTH].value = gxSMulDiv(objOleItemValue(&items[OLI_WIDTH_PERCENT]), s->nativeWidth, 100) + dec[0] + dec[2];
      MarkChanged(items, OLI_WIDTH);
      objOleKeepFromWidth(items, s);
      return 1;
    }
    case OLC_HEIGHT_PERCENT: {
      if (code != kChanged || !has(OLI_HEIGHT_PERCENT)) return 0;
      int32_t dec[4];
      objOleDecorations(items, s, dec);
      items[OLI_HEIGHT].value = gxSMulDiv(objOleItemValue(&items[OLI_HEIGHT_PERCENT]), s->nativeHeight, 100) + dec[1] + dec[3];
      MarkChanged(items, OLI_HEIGHT);
      objOleKeepFromHeight(items, s);
      return 1;
    }
    case OLC_WIDTH:
      if (code != kChanged || !has(OLI_WIDTH)) return 0;
      objOleKeepFromWidth(items, s);
      objOleWidthPercent(items, s);
      return 1;
    case OLC_HEIGHT:
      if (code != kChanged || !has(OLI_HEIGHT)) return 0;
      objOleKeepFromHeight(items, s);
      objOleHeightPercent(items, s);
      return 1;
    case OLC_KEEP:
      // Switching the check box on fits the height to the present width. Switching it off changes
      // nothing, because objOleKeepFromWidth then finds the item at 0.
      return code == kPressed ? objOleKeepFromWidth(items, s) : 0;
    case OLC_INNER_LEFT: case OLC_INNER_RIGHT: case OLC_INNER_TOP: case OLC_INNER_BOTTOM: {
      if (code != kChanged || !has(control - 11)) return 0;
      const int32_t answer = objOleKeepFromWidth(items, s);
      // The box width stays as typed, so a larger inner margin leaves less content and the
      // percentage drops, whether or not the proportion is kept.
      objOleWidthPercent(items, s);
      return answer;
    }
    default: return 0;
  }
}

LRESULT objOlePropertiesProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_state || !g_items) return 0;
  if (message == WM_COMMAND) {
    return objOleControl(dialog, g_items, g_state, static_cast<int32_t>(wParam & 0xFFFF),
                         static_cast<uint32_t>((wParam >> 16) & 0xFFFF));
  }
  if (message == GXDLG_ITEMCHANGED) {
    // A changed item reaches its control as a real dialog's notification:
    // a check box as pressed, a number as changed.
    const int32_t item = static_cast<int32_t>(wParam);
    (void)lParam;
    // An index outside the item table becomes control 0, which objOleControl answers with 0.
    const int32_t control = item >= 0 && item < OLI_COUNT ? g_items[item].control : 0;
    return objOleControl(dialog, g_items, g_state, control, item == OLI_KEEP ? kPressed : kChanged);
  }
  return 0;
}

int32_t objOleProperties(VIEWSTR* view, OLEOBJSTR* o) {
  if (!view || !view->document || !o || g_state) return 0;
  DOCUMENTSTR* d = view->document;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), kDialog, &count);
  if (!items) return 0;
  // The code below indexes items up to OLI_OPTION, so shorter dialog data is given back unused.
  if (count < OLI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  int16_t limits[4] = {};
  objGetPositionLimits(view, nullptr, limits, nullptr, o->page, 0);
  OLEDLGSTR s{};
  s.view = view;
  s.areaWidth = static_cast<int16_t>(limits[2] - limits[0]);
  s.areaHeight = static_cast<int16_t>(limits[3] - limits[1]);
  // A record without an extent is measured now, and the result is stored in the record itself. The
  // percentages need it.
  if (o->nativeWidth <= 0 || o->nativeHeight <= 0)
    objOleNativeExtent(d, static_cast<GXOLEOBJECT*>(o->oleObject), &o->nativeWidth, &o->nativeHeight);
  s.nativeWidth = o->nativeWidth;
  s.nativeHeight = o->nativeHeight;
  s.lines = o->border;
  s.fill = o->border.shade;
  // Positions are relative to the allowed area, so a box that begins left of it or above it has a
  // negative value.
  for (int32_t i : {OLI_X, OLI_Y}) items[i].lower = -32768;
  for (int32_t i : {OLI_X, OLI_Y, OLI_WIDTH, OLI_HEIGHT, OLI_MARGIN_LEFT, OLI_MARGIN_RIGHT, OLI_MARGIN_TOP,
                    OLI_MARGIN_BOTTOM})
    items[i].upper = 32767;
  // From the record's outer corner in design coordinates to the box corner in the area: x 1200,
  // left margin 120 and area origin 600 show 720. OK runs the same steps backwards.
  items[OLI_X].value = o->x + o->marginLeft - limits[0];
  items[OLI_Y].value = o->y + o->marginTop - limits[1];
  items[OLI_WIDTH].value = o->width - o->marginLeft - o->marginRight;
  items[OLI_HEIGHT].value = o->height - o->marginTop - o->marginBottom;
  items[OLI_MARGIN_LEFT].value = o->marginLeft;
  items[OLI_MARGIN_RIGHT].value = o->marginRight;
  items[OLI_MARGIN_TOP].value = o->marginTop;
  items[OLI_MARGIN_BOTTOM].value = o->marginBottom;
  // The inset stores line and inner margin as one number; taking the line width off leaves the
  // part the user edits.
  items[OLI_INNER_LEFT].value = o->insets[0] - txtAddBorderWidth(o->border.sides[2], 0);
  items[OLI_INNER_RIGHT].value = o->insets[2] - txtAddBorderWidth(o->border.sides[3], 0);
  items[OLI_INNER_TOP].value = o->insets[1] - txtAddBorderWidth(o->border.sides[0], 0);
  items[OLI_INNER_BOTTOM].value = o->insets[3] - txtAddBorderWidth(o->border.sides[1], 0);
  items[OLI_WRAP].value = o->flags & 3u;
  items[OLI_KEEP].value = (o->flags & kKeepsWidth) ? 1 : 0;
  items[OLI_FOLLOWS].value = (o->flags & kFollowsExtent) ? 1 : 0;
  // Must follow the box size, the inner margins and s.lines, since the percentages are computed
  // from all of them.
  objOleWidthPercent(items, &s);
  objOleHeightPercent(items, &s);
  items[OLI_OPTION].value = g_keptOption;
  g_state = &s;
  g_items = items;
  int32_t ok = 0;
  // A refused OK keeps the dialog open with the values as typed.
  for (;;) {
    ok = gxGenDialogBox(gxGetAppRes(), kDialog, view->window, objOlePropertiesProc, items, count,
                        reinterpret_cast<intptr_t>(&s));
    if (!ok || objOleCheckPlacement(view->window, items, &s)) break;
    // When the answer came by default, nobody can correct the values and the same refusal would
    // repeat without end, so it counts as Cancel.
    if (gxDialogAnsweredByDefault(kDialog)) {
      ok = 0;
      break;
    }
  }
  // The state is a local and the items are freed below; clearing both pointers also allows the
  // next dialog to open.
  g_state = nullptr;
  g_items = nullptr;
  if (ok) {
    // Reflow and repaint run while the record still holds the old box, so that the place it leaves
    // is covered; objRelayout then works with the new one.
    objReflowAround(d, o);
    viewInvalidateObject(view, o);
    objOleStoreProperties(items, o, &s);
    o->x += limits[0];
    o->y += limits[1];
    objRelayout(d, o, o->page, 1, 1, 1, 1);
    d->modified = 1;
  }
  // Read before the items are freed, and outside the OK branch, so it is kept after Cancel too.
  g_keptOption = static_cast<uint8_t>(objOleItemValue(&items[OLI_OPTION]) & 0xFF);
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}
