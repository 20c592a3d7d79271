// The rectangle and ellipse properties dialogs and the corner radius
// dialog.
#include "dialogs/shapedlg.h"

#include <algorithm>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "dialogs/colortable.h"
#include "dialogs/dlgitems.h"
#include "dialogs/linedlgs.h"
#include "dialogs/refusedok.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/effects.h"
#include "gxwin/gdi.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"

namespace {

// Lets the user edit a rectangle's or ellipse's place, margins, line, fill and corner radii in a
// modal dialog, working on copies. The copies are held partly in the dialog's items and partly in
// a SHAPEDLGSTR on the caller's stack, which the dialog procedure receives with each notification.
// Button commands and item changes update those copies, and the preview is painted from them. The
// object itself is written after the dialog is confirmed and its box has passed the check against
// the design. The old area is invalidated and reflowed before that write, the new one after it.
constexpr uint32_t kPressed = 5;
// Flags of a number item: its value is invalid as typed; it shows whole
// units only.
constexpr uint32_t kInvalidValue = 0x2000000, kWholeUnits = 0x8;
// Design units to preview pixels: 1,200 to 72.
constexpr int32_t kDesignInch = 1200, kPreviewInch = 72;

using dlgitems::Enable;

// The item 22 value each kind of shape's dialog was last closed with.
int64_t g_remembered[2] = {0, 0};

// Item values are 64-bit while objects and rectangles hold narrower fields, so these two saturate
// where a plain cast would wrap: Clamp16(40000) gives 32767, not -25536.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
bool On(const GXGENDIALOGSTR& it) { return it.value != 0; }

// A display unit multiplied by the document's measurement scale.
void ScaleUnit(const DOCUMENTSTR* d, GXGENDIALOGSTR* it) {
  // A missing document, a ratio with a zero or negative part, and a one-to-one ratio all leave the
  // unit as it was. This also keeps a zero divisor away from the multiplication below.
  if (!d || d->unitRatioNum <= 0 || d->unitRatioDen <= 0 || d->unitRatioNum == d->unitRatioDen) return;
  // A negative unit counts as 0. With a unit of 1200 and a ratio of 1:2 the item gets 600. The cap
  // on the next line keeps a large unsigned result from turning negative in the signed field.
  const uint32_t scaled = gxUMulDiv(static_cast<uint32_t>(std::max(it->unitFormat, 0)),
                                    static_cast<uint32_t>(d->unitRatioNum), static_cast<uint32_t>(d->unitRatioDen));
  it->unitFormat = static_cast<int32_t>(std::min<uint32_t>(scaled, 0x7FFFFFFF));
}
// The same test as ScaleUnit's early return, the other way round. The two must stay in step, since
// dlgCornerRadius drops the whole-units flag exactly when the unit gets scaled.
bool Scaled(const DOCUMENTSTR* d) {
  return d && d->unitRatioNum > 0 && d->unitRatioDen > 0 && d->unitRatioNum != d->unitRatioDen;
}

// The first preset line equal to the working line, -1 for none.
int32_t MatchingPreset(const BORDERLINESTR& line) {
  // The search runs upward and stops at the first match, so if two presets are equal the lower
  // number is reported.
  for (int32_t n = 0; n < 8; ++n) {
    BORDERLINESTR preset{};
    dlgBorderPreset(n, &preset);
    if (dlgSameLine(&preset, &line)) return n;
  }
  return -1;
}

void ChoosePreset(SHAPEDLGSTR* s, int32_t n) {
  if (n < 0 || n > 7) return;
  // Saved first because the next call fills s->line, colour included.
  const uint8_t colour = s->line.color;
  dlgBorderPreset(n, &s->line);
  // The colour is the colour list's: a preset gives the line's shape only.
  s->line.color = colour;
  s->checkedPreset = n;
}

// Carries out a button press on the working copies. The dialogs opened here get the addresses of
// those copies or the state itself, so cancelling the properties dialog later still discards what
// they changed.
void Command(SHAPEDLGSTR* s, int32_t control) {
  GXGENDIALOGSTR* items = s->items;
  switch (control) {
    case SPC_FILL:
      dlgShades(s->document, s->owner, 0, &s->fill, nullptr, 0);
      return;
    case SPC_LINE:
      if (dlgLines(s->owner, s->document, &s->line, 0)) {
        s->checkedPreset = MatchingPreset(s->line);
        // A line colour of 255 is not carried over: the colour item keeps its value, which is
        // elsewhere clamped to 0 to 254.
        if (s->line.color != 255) items[SPI_COLOUR].value = s->line.color;
      }
      return;
    case SPC_CORNERS:
      // dlgCornerRadius writes the radii into s itself, so just the check box has to follow. It is
      // set when both radii are nonzero: 300 and 300 give 1, 300 and 0 give 0.
      if (s->rectangle && dlgCornerRadius(s->owner, s))
        items[SPI_ROUNDED].value = s->radiusX != 0 && s->radiusY != 0 ? 1 : 0;
      return;
    default:
      // Controls 25 to 32 stand for presets 0 to 7, so control 27 chooses preset 2.
      if (control >= SPC_PRESET && control < SPC_PRESET + 8) ChoosePreset(s, control - SPC_PRESET);
      return;
  }
}

// Keeps items that depend on each other in step after one was edited. Width and height decide the
// equal box, and the equal box in turn can overwrite the height.
void ItemChanged(SHAPEDLGSTR* s, int32_t item) {
  GXGENDIALOGSTR* items = s->items;
  switch (item) {
    case SPI_WIDTH:
    case SPI_HEIGHT:
      items[SPI_EQUAL].value = items[SPI_WIDTH].value == items[SPI_HEIGHT].value ? 1 : 0;
      return;
    case SPI_EQUAL:
      if (On(items[SPI_EQUAL])) {
        // The width wins: 600 by 400 becomes 600 by 600. Clearing the box alters neither value.
        // The changed flag marks the height, which was altered here and not by the user.
        items[SPI_HEIGHT].value = items[SPI_WIDTH].value;
        items[SPI_HEIGHT].flags |= GXDLG_CHANGED;
      }
      return;
    case SPI_ROUNDED:
      if (!s->rectangle) return;
      // The radii decide which way the toggle goes, not the check box's new value: any nonzero
      // radius clears both, otherwise both become 300. The box is then set again from the result.
      if (s->radiusX || s->radiusY) s->radiusX = s->radiusY = 0;
      else s->radiusX = s->radiusY = DLG_ROUND_RADIUS;
      items[SPI_ROUNDED].value = s->radiusX && s->radiusY ? 1 : 0;
      return;
    default:
      return;
  }
}

// One line preset's sample: a line of that preset without label, chosen
// when it equals the working line.
void DrawPreset(SHAPEDLGSTR* s, int32_t n, HDC dc, const RECT& rect) {
  BORDERLINESTR preset{};
  dlgBorderPreset(n, &preset);
  // The sample is drawn in the colour item's current value, limited to 0 to 254 so that it fits
  // the byte and never becomes 255.
  preset.color = static_cast<uint8_t>(std::clamp<int64_t>(s->items[SPI_COLOUR].value, 0, 254));
  const int32_t enabled = (s->items[SPI_PRESET + n].flags & GXDLG_DISABLED) ? 0 : 1;
  dlgDrawLineSample(s->document, dc, &rect, &preset, nullptr, dlgSameLine(&preset, &s->line), enabled,
                    s->focusedPreset == n);
}

// Whole design units for a pixel count of the preview's mapping.
int32_t PreviewUnits(int32_t pixels) { return gxSMulDiv(pixels, kDesignInch, kPreviewInch); }

}  // namespace

int32_t dlgObjectPageRect(VIEWSTR* view, int32_t page, RECT* area, int32_t origin[2]) {
  // Both outputs are cleared before any test, so a caller that ignores the result, as
  // dlgShapePropertiesDialog does, works with zeros when the page has no layout.
  if (area) *area = RECT{};
  if (origin) origin[0] = origin[1] = 0;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  TEXTSTORESTR* main = d ? d->mainText : nullptr;
  if (!area || !main || !main->layout || page < 0 || page >= main->entryCount) return 0;
  // The call needs somewhere to put the limits, but they are not used afterwards; it is made for
  // the origin.
  int16_t limits[4] = {};
  objGetPositionLimits(view, nullptr, limits, origin, page, 0);
  // The entry's rectangle is moved to start at 0,0 and its size is kept from going negative: an
  // entry from 100 to 900 gives a width of 800.
  const LAYOUTENTRYSTR& e = main->layout[page];
  *area = RECT{0, 0, std::max(e.right - e.left, 0), std::max(e.bottom - e.top, 0)};
  return 1;
}

RECT dlgFitAspect(const RECT& box, int32_t width, int32_t height) {
  // Raising both to at least 1 avoids a division by zero below when a size is still empty or was
  // typed as 0 or less.
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int32_t boxW = box.right - box.left, boxH = box.bottom - box.top;
  // The full width is tried first. For a box of 200 by 100 and a ratio of 1:1 this gives 200 by
  // 200, which is too high, so the height becomes 100 and the width 100, placed 50 pixels in from
  // the left.
  int32_t w = boxW, h = gxSMulDiv(boxW, height, width);
  if (h > boxH) {
    h = boxH;
    w = gxSMulDiv(boxH, width, height);
  }
  const int32_t x = box.left + (boxW - w) / 2, y = box.top + (boxH - h) / 2;
  return RECT{x, y, x + w, y + h};
}

// Fits the shape's box to the control but maps units at the fixed ratio of 1200 to 72, in which a
// radius of 300 units covers 18 pixels. Size and colour come from the items, while the line, fill
// and radii come from the state.
void dlgPaintShapePreview(HDC dc, const RECT& rect, const SHAPEDLGSTR* s, const GXGENDIALOGSTR* items) {
  if (!dc || !s || !items) return;
  // The control's own background first: the preview is drawn whole.
  gxFillRect(dc, &rect, gxGetStockBrush(8));
  const RECT fit = dlgFitAspect(rect, Clamp32(items[SPI_WIDTH].value), Clamp32(items[SPI_HEIGHT].value));
  // The mapping mode, extents and origin set below would otherwise stay in the caller's context,
  // so they are undone by the restore at the end.
  const int32_t saved = gxSaveDC(dc);
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, kDesignInch, kDesignInch, nullptr);
  gxSetViewportExt(dc, kPreviewInch, kPreviewInch, nullptr);
  gxSetViewportOrg(dc, fit.left, fit.top, nullptr);
  // One pixel less each way keeps the right and bottom edges inside the fitted box. A box 73
  // pixels wide gives 72 pixels, which is 1200 units. The viewport origin lets the shape start at
  // 0,0.
  const RECT shape{0, 0, PreviewUnits(fit.right - fit.left - 1), PreviewUnits(fit.bottom - fit.top - 1)};
  // Taken from the item because the colour list edits that, while s->line.color may still hold the
  // earlier colour.
  const int32_t colour = static_cast<int32_t>(std::clamp<int64_t>(items[SPI_COLOUR].value, 0, 254));
  if (!s->rectangle)
    objDrawEllipseShape(s->document, dc, &shape, colour, &s->line, &s->fill, 0);
  else if (s->radiusX == 0 && s->radiusY == 0)
    objDrawRectFrame(s->document, dc, &shape, colour, &s->line, &s->fill, 0);
  else
    objDrawRoundRect(s->document, dc, &shape, s->radiusX, s->radiusY, colour, &s->line, &s->fill, 0);
  gxRestoreDC(dc, saved);
}

LRESULT dlgShapeProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // A pressed button's command carries the dialog's state, not its items.
    auto* s = reinterpret_cast<SHAPEDLGSTR*>(lParam);
    const int32_t control = LOWORD(wParam);
    // Answered before the state is looked at; neither button changes anything here, as the values
    // are stored by the code that opened the dialog.
    if (control == IDOK || control == IDCANCEL) return 1;
    if (!s || !s->items || HIWORD(wParam) != kPressed) return 0;
    Command(s, control);
    return 1;
  }
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  // The handlers index items up to SPI_COUNT - 1, so a shorter array is turned away here.
  if (!n || !n->items || n->count < SPI_COUNT) return 0;
  auto* s = reinterpret_cast<SHAPEDLGSTR*>(n->state);
  if (!s) return 0;
  // The number means different things by message: drawing and change notifications carry an item
  // index, where the presets are 14 to 21, while a pointer notification carries a control number,
  // where they are 25 to 32.
  const int32_t i = static_cast<int32_t>(wParam);
  switch (message) {
    case WM_DRAWITEM:
      if (i >= SPI_PRESET && i < SPI_PRESET + 8) {
        DrawPreset(s, i - SPI_PRESET, n->dc, n->rect);
        return 1;
      }
      if (i == SPI_PREVIEW) {
        dlgPaintShapePreview(n->dc, n->rect, s, n->items);
        return 1;
      }
      return 0;
    case GXDLG_POINTER:
      // A click on a line preset chooses it.
      if (i >= SPC_PRESET && i < SPC_PRESET + 8) {
        ChoosePreset(s, i - SPC_PRESET);
        return 1;
      }
      return 0;
    case GXDLG_ITEMCHANGED:
      ItemChanged(s, i);
      return 1;
    default:
      return 0;
  }
}

int32_t dlgCheckObjectOnDesign(HWND owner, const GXGENDIALOGSTR* items, const SHAPEDLGSTR* s) {
  if (!items || !s) return 0;
  const RECT design{0, 0, s->highestX - s->lowestX, s->highestY - s->lowestY};
  const int64_t x = items[SPI_X].value, y = items[SPI_Y].value;
  // The far edges are added in 64 bits and clamped afterwards, so a huge position plus a width
  // stops at the limit and does not wrap round to the other side.
  const RECT box{Clamp32(x), Clamp32(y), Clamp32(x + items[SPI_WIDTH].value), Clamp32(y + items[SPI_HEIGHT].value)};
  if (gxRectRectIntersect(&design, 0, &box, 0)) return 1;
  gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(DLG_OFF_DESIGN_MESSAGE), GXMAKEINTRESOURCE(DLG_PRODUCT_TITLE),
                   0x30 /* OK, warning */, 0);
  return 0;
}

// Loads the items from the object, shows the dialog until it is cancelled or its box is accepted,
// and then stores the values. Each exit after loading frees the items.
int32_t dlgShapePropertiesDialog(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* o, int32_t rectangle) {
  if (!d || !o || (o->type != OBJ_RECTANGLE && o->type != OBJ_ELLIPSE)) return 0;
  // The object's own type replaces the argument, so the template, the remembered slot and the
  // radius handling always fit the object.
  rectangle = o->type == OBJ_RECTANGLE ? 1 : 0;
  auto* shape = static_cast<SHAPEOBJSTR*>(o);
  const uint32_t id = rectangle ? DLG_RECT_PROPERTIES : DLG_ELLIPSE_PROPERTIES;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), id, &count);
  if (!items || count < SPI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  HWND owner = view ? view->window : nullptr;
  // Line and fill are copied in, the radii start at 0 and no preset is checked or focused yet. The
  // object is not touched while the dialog is up.
  SHAPEDLGSTR s{rectangle, shape->outline, shape->fill, 0, 0, 0, 0, 0, 0, d, owner, items, -1, -1};
  if (rectangle) {
    // Radii run from 0 to 65535 but are stored through a signed 16-bit cast, so a stored -25536
    // has to be read as 40000. The store at the end does the reverse.
    s.radiusX = static_cast<uint16_t>(shape->radiusX);
    s.radiusY = static_cast<uint16_t>(shape->radiusY);
  }
  // Positions are shown from the design's origin.
  RECT area{};
  int32_t origin[2] = {};
  dlgObjectPageRect(view, o->page, &area, origin);
  const int32_t pageLeft = area.left, pageTop = area.top;
  // The page's edges as seen from the design's origin. With an origin of 150 on a page 1200 wide,
  // the range is -150 to 1050.
  s.lowestX = Clamp16(-int64_t{origin[0]});
  s.lowestY = Clamp16(-int64_t{origin[1]});
  s.highestX = Clamp16(int64_t{area.right} - area.left - origin[0]);
  s.highestY = Clamp16(int64_t{area.bottom} - area.top - origin[1]);

  const int16_t margins[4] = {o->marginLeft, o->marginTop, o->marginRight, o->marginBottom};
  // The object's box includes its margins, but the dialog shows the content alone and counts from
  // the origin. With x 100, a left margin of 20 and an origin of 50, the item shows 70; a width of
  // 400 with margins of 20 and 20 shows as 360.
  items[SPI_X].value = int64_t{o->x} + o->marginLeft - pageLeft - origin[0];
  items[SPI_Y].value = int64_t{o->y} + o->marginTop - pageTop - origin[1];
  items[SPI_WIDTH].value = int64_t{o->width} - o->marginLeft - o->marginRight;
  items[SPI_HEIGHT].value = int64_t{o->height} - o->marginTop - o->marginBottom;
  for (int32_t m = 0; m < 4; ++m) items[SPI_MARGIN + m].value = margins[m];
  items[SPI_COLOUR].value = shape->outline.color;
  dlgFillColorList(d, &items[SPI_COLOUR]);
  items[SPI_WRAP].value = o->flags & OF_WRAP_MASK;
  items[SPI_EQUAL].value = items[SPI_WIDTH].value == items[SPI_HEIGHT].value ? 1 : 0;
  items[SPI_REMEMBERED].value = g_remembered[rectangle];
  if (rectangle) items[SPI_ROUNDED].value = s.radiusX || s.radiusY ? 1 : 0;
  // Items 0 to 7: position, size and the four margins. ScaleUnit changes the unit they are
  // displayed in, while their values remain design units.
  for (int32_t i = SPI_X; i <= SPI_MARGIN + 3; ++i) {
    // A member is placed by its group.
    if (o->flags & OF_GROUP_MEMBER) Enable(&items[i], false);
    ScaleUnit(d, &items[i]);
  }
  // The controls show the items: the preset equal to the line is checked
  // and, as the first of them, holds the focus.
  s.checkedPreset = MatchingPreset(s.line);
  if (s.checkedPreset >= 0) s.focusedPreset = s.checkedPreset;

  int32_t confirmed = 0;
  DLGVALUESSTR refused;
  bool wasRefused = false;
  for (;;) {
    // Items and state are passed in again on each round, so what the user entered is still there
    // after a refusal.
    if (!gxGenDialogBox(gxGetAppRes(), id, owner, dlgShapeProc, items, count, reinterpret_cast<intptr_t>(&s))) break;
    // Shown again unchanged after a refusal: nobody is there to correct it.
    if (wasRefused && dlgItemValues(items, count) == refused) break;
    if (dlgCheckObjectOnDesign(owner, items, &s)) {
      confirmed = 1;
      break;
    }
    // The snapshot lets the next round tell whether anything was changed. The flag is needed
    // because refused holds nothing meaningful on the first pass.
    refused = dlgItemValues(items, count);
    wasRefused = true;
  }
  // Stored on cancel as well, separately for rectangles and ellipses.
  g_remembered[rectangle] = items[SPI_REMEMBERED].value;
  if (confirmed) {
    // Done while the object still has its old box, so the place it leaves is repainted and its
    // text reflowed. Both calls are repeated below for the new box.
    if (view) viewInvalidateObject(view, o);
    objReflowAround(d, o);
    shape->outline = s.line;
    shape->fill = s.fill;
    if (rectangle) {
      shape->radiusX = static_cast<int16_t>(std::clamp(s.radiusX, 0, 0xFFFF));
      shape->radiusY = static_cast<int16_t>(std::clamp(s.radiusY, 0, 0xFFFF));
    }
    // Group members keep their place, size and margins, matching the items disabled above.
    if (!(o->flags & OF_GROUP_MEMBER)) {
      o->marginLeft = Clamp16(items[SPI_MARGIN].value);
      o->marginTop = Clamp16(items[SPI_MARGIN + 1].value);
      o->marginRight = Clamp16(items[SPI_MARGIN + 2].value);
      o->marginBottom = Clamp16(items[SPI_MARGIN + 3].value);
      // The reverse of the loading above: 70 plus the origin 50 less the margin 20 is 100 again.
      // The margins must be stored first, since these lines use their clamped values.
      o->x = Clamp32(int64_t{pageLeft} + items[SPI_X].value + origin[0] - o->marginLeft);
      o->y = Clamp32(int64_t{pageTop} + items[SPI_Y].value + origin[1] - o->marginTop);
      o->width = Clamp32(int64_t{o->marginLeft} + items[SPI_WIDTH].value + o->marginRight);
      o->height = Clamp32(int64_t{o->marginTop} + items[SPI_HEIGHT].value + o->marginBottom);
    }
    // Has to come after s.line was copied into the outline, which brought the line's own colour
    // with it.
    shape->outline.color = static_cast<uint8_t>(std::clamp<int64_t>(items[SPI_COLOUR].value, 0, 254));
    // Replaces the wrap bits and leaves the object's other flags alone.
    o->flags = (o->flags & ~uint32_t{OF_WRAP_MASK}) | (static_cast<uint32_t>(items[SPI_WRAP].value) & OF_WRAP_MASK);
    // The cached outline belongs to the old shape, so it is dropped before the text flows round
    // the new one.
    objDropWrapOutline(o);
    if (view) {
      FMTSUMMARYSTR summary{};
      txtGetSelectionCharFormat(d, view, &summary);
      txtSetStripColor(d, summary.chars.color);
      viewInvalidateObject(view, o);
    }
    objReflowAround(d, o);
    d->modified = 1;
  }
  gxFreeDialogData(items, count);
  return confirmed;
}

// Works on the notification's items alone. The radii in SHAPEDLGSTR change later, in
// dlgCornerRadius, once the dialog is confirmed.
LRESULT dlgCornerRadiusProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (message == WM_COMMAND || !n || !n->items || n->count < CRI_COUNT) return 0;
  GXGENDIALOGSTR* items = n->items;
  // While either number is invalid as typed, the check box does not follow the numbers and the
  // sample is not redrawn from them.
  const bool invalid = (items[CRI_X].flags & kInvalidValue) || (items[CRI_Y].flags & kInvalidValue);
  const int32_t i = static_cast<int32_t>(wParam);
  if (message == GXDLG_ITEMCHANGED) {
    if ((i == CRI_X || i == CRI_Y) && !invalid) {
      items[CRI_ROUNDED].value = items[CRI_X].value != 0 && items[CRI_Y].value != 0 ? 1 : 0;
      return 1;
    }
    if (i == CRI_ROUNDED) {
      // Ticking the box sets both radii to 300, clearing it sets both to 0. This works even while
      // a number is invalid, since both are overwritten.
      const int32_t r = On(items[CRI_ROUNDED]) ? DLG_ROUND_RADIUS : 0;
      for (int32_t k : {CRI_X, CRI_Y}) {
        items[k].value = r;
        items[k].flags |= GXDLG_CHANGED;
      }
      return 1;
    }
    return 0;
  }
  if (message != WM_DRAWITEM || i != CRI_SAMPLE || invalid) return 0;
  // The corners at the screen's size.
  HDC screen = gxGetScreenDC();
  const int32_t dpiX = std::max(1, gxGetDeviceCaps(screen, GX_LOGPIXELSX));
  const int32_t dpiY = std::max(1, gxGetDeviceCaps(screen, GX_LOGPIXELSY));
  gxReleaseDC(HWND(), screen);
  // Design units to screen pixels: 300 units at 96 pixels per inch are 24 pixels.
  const int32_t rx = gxSMulDiv(Clamp32(items[CRI_X].value), dpiX, kDesignInch);
  const int32_t ry = gxSMulDiv(Clamp32(items[CRI_Y].value), dpiY, kDesignInch);
  // Drawn whole: the control's background first.
  gxFillRect(n->dc, &n->rect, gxGetStockBrush(8));
  HPEN oldPen = gxSelectPen(n->dc, gxGetStockPen(21));
  HBRUSH oldBrush = gxSelectBrush(n->dc, gxGetStockBrush(6));
  const RECT& r = n->rect;
  // One zero radius is enough for square corners, the same rule as for the check box.
  if (rx && ry) gxRoundRect(n->dc, r.left, r.top, r.right - 2, r.bottom - 2, rx, ry);
  else gxRectangle(n->dc, r.left, r.top, r.right - 2, r.bottom - 2);
  // The context belongs to the caller, so its own brush and pen go back in.
  gxSelectBrush(n->dc, oldBrush);
  gxSelectPen(n->dc, oldPen);
  return 1;
}

int32_t dlgCornerRadius(HWND owner, SHAPEDLGSTR* s) {
  if (!s) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_CORNER_RADIUS, &count);
  if (!items || count < CRI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  items[CRI_X].value = s->radiusX;
  items[CRI_Y].value = s->radiusY;
  items[CRI_ROUNDED].value = s->radiusX != 0 && s->radiusY != 0 ? 1 : 0;
  if (Scaled(s->document)) {
    for (int32_t k : {CRI_X, CRI_Y}) {
      ScaleUnit(s->document, &items[k]);
      // In a scaled unit a radius need not be a whole number, so the limit to whole units is
      // lifted.
      items[k].flags &= ~kWholeUnits;
    }
  }
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_CORNER_RADIUS, owner, dlgCornerRadiusProc, items, count,
                                    reinterpret_cast<intptr_t>(s));
  if (ok) {
    // The range matches what the shape can store in 16 bits: 70000 becomes 65535. On cancel the
    // state's radii stay as they were, because the dialog edited copies in the items.
    s->radiusX = static_cast<int32_t>(std::clamp<int64_t>(items[CRI_X].value, 0, 0xFFFF));
    s->radiusY = static_cast<int32_t>(std::clamp<int64_t>(items[CRI_Y].value, 0, 0xFFFF));
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}
