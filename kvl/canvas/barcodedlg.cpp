// The barcode dialog (dialog data 2179, items in res/barcode.gxr): place,
// size, margins and insets, colour, wrap mode, text, and the symbology
// with its settings. Changes of the size, the bar width, the text or the
// type measure the barcode again; OK refuses settings the painter cannot
// encode, with the painter's reason.
#include "canvas/barcodedlg.h"

#include <algorithm>
#include <string>

#include "canvas/barcode.h"
#include "canvas/effectdlg.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "doc/document.h"
#include "doc/effectservices.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gdiclip.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"

namespace {

// Edits a barcode object through an array of dialog items. objBarcodeDialog fills the items from
// the object, runs the modal box and hands them to objBarcodeDialogApply once OK's check passes.
// In between, BarcodeProc turns messages into calls of objBarcodeDialogControl, whose reactions
// rewrite items and measure again. Measuring goes through one route, items to record to painter,
// so the check on OK tests the settings that are then stored. The procedure finds its state
// through g_state, which must be set before the box runs and cleared before the state's stack
// frame ends.
constexpr uint32_t kDialog = 2179, kErrorTitle = 2628;
// Notification codes as objBarcodeDialogControl expects them. BarcodeProc also makes these three
// up itself for changed items, so both sides have to agree on them.
constexpr uint32_t kPressed = 5, kChanged = 9, kSelection = 24;
constexpr uint32_t kGrow = 1, kShrink = 2;
constexpr uint32_t kStopIcon = 0x10;  // the message box's stop sign

// List index to type, and back.
constexpr int32_t kTypeOfIndex[10] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 5};
// The two tables must stay inverse to each other: index 5 gives type 6 and type 6 gives index 5,
// while type 5 sits last in the list at index 9.
constexpr int32_t kIndexOfType[10] = {0, 1, 2, 3, 4, 9, 5, 6, 7, 8};

// The page's parameter groups: each list's control, page item and types.
struct GroupList {
  int32_t control, item, count;
  int32_t types[3];
};
// The -1 entries are padding that count keeps out of reach. A type belongs in one group alone,
// because objBarcodeDialogShowGroupLists marks an entry in each list that contains the chosen
// type.
constexpr GroupList kGroupLists[BDS_GROUP_LISTS] = {
    {202, BDS_LIST_UPC, 2, {GX_BC_UPCA, GX_BC_UPCE, -1}},
    {302, BDS_LIST_EAN, 2, {GX_BC_EAN13, GX_BC_EAN8, -1}},
    {402, BDS_LIST_LINEAR, 3, {GX_BC_CODE39, GX_BC_I2OF5, GX_BC_CODE128}},
    {502, BDS_LIST_OTHER, 3, {GX_BC_CODABAR, GX_BC_CODE93, GX_BC_POSTNET}},
};

// Null for a control that is not one of the four lists; the two lookups below turn that into -1.
const GroupList* GroupOf(int32_t control) {
  for (const GroupList& g : kGroupLists)
    if (g.control == control) return &g;
  return nullptr;
}

// Points at the BARCODEDLGSTR local to objBarcodeDialog while its box is open. Being non-null also
// blocks a second, nested barcode dialog.
BARCODEDLGSTR* g_state = nullptr;

// Narrows the value to 32 bits and does not check the index, so the array must hold BDI_COUNT
// items; objBarcodeDialog makes sure of that before it reads or writes one.
int32_t Value(const GXGENDIALOGSTR* items, int32_t i) { return static_cast<int32_t>(items[i].value); }
// A symbology page item's value.
int32_t PageValue(const GXGENDIALOGSTR* items, int32_t i) { return Value(items, objBarcodePageItem(i)); }

// Flags the item even when the value stays the same, unlike objBarcodeDialogShowGroupLists, which
// compares first.
void Set(GXGENDIALOGSTR* items, int32_t i, int64_t value) {
  items[i].value = value;
  items[i].flags |= GXDLG_CHANGED;
}

void Enable(GXGENDIALOGSTR* items, int32_t i, bool on) {
  if (on)
    items[i].flags &= ~GXDLG_DISABLED;
  else
    items[i].flags |= GXDLG_DISABLED;
}

}  // namespace

namespace {

// An entry of a type list: the type's own bars.
void DrawType(const DRAWITEMSTRUCT* d, int32_t type) {
  // The range test also catches the -1 that objBarcodeGroupListType gives for an entry that does
  // not exist, before it could index kSamples.
  if (!d || !d->hDC || type < 0 || type > 9) return;
  HDC dc = d->hDC;
  const RECT& r = d->rcItem;
  const bool selected = d->itemState & ODS_SELECTED, disabled = d->itemState & ODS_DISABLED;
  // A change of focus alone skips the background and the bars.
  if (d->itemAction & ODA_DRAWENTIRE) {
    gxFillRect(dc, &r, gxGetStockBrush(selected ? 39 : 8));
    // Samples each symbology takes as they stand.
    static const char16_t* const kSamples[10] = {u"012345678905", u"123456",   u"CODE 39", u"1234567890",
                                                 u"Code 128",     u"12345",    u"A1234B",  u"CODE 93",
                                                 u"4006381333931", u"96385074"};
    GXBARCODE sample{};
    sample.type = type;
    sample.unitsPerInch = 96;
    // The record's text pointer is not const, hence the cast; the samples are string literals and
    // must never be written through it.
    sample.text = const_cast<char16_t*>(kSamples[type]);
    sample.barColour = gxGetSysColor(disabled   ? GX_COLOR_GRAYTEXT
                                     : selected ? GX_COLOR_HIGHLIGHTTEXT
                                                : GX_COLOR_WINDOWTEXT);
    // An entry 46 pixels high leaves 46 - 6 - 6 = 34 pixels for the bars.
    RECT bars{r.left + 8, r.top + 6, r.right - 8, r.bottom - 6};
    // The clip keeps a sample wider than its entry from running into its neighbours; restoring the
    // context removes the clip again before the focus rectangle is drawn.
    const int32_t saved = gxSaveDC(dc);
    gxIntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    gxPaintBarCode(dc, nullptr, &sample, &bars);
    gxRestoreDC(dc, saved);
  }
  if ((d->itemState & ODS_FOCUS) && (d->itemAction & (ODA_DRAWENTIRE | ODA_FOCUS))) gxDrawFocusRect(dc, &r);
}

}  // namespace

void objBarcodeDrawTypeItem(const DRAWITEMSTRUCT* d) {
  // itemID is unsigned, so the -1 Windows passes for an empty list becomes a huge number and fails
  // this test.
  if (d && d->itemID < 10) DrawType(d, kTypeOfIndex[d->itemID]);
}

void objBarcodeDrawGroupItem(const DRAWITEMSTRUCT* d) {
  if (d) DrawType(d, objBarcodeGroupListType(static_cast<int32_t>(d->CtlID), static_cast<int32_t>(d->itemID)));
}

// Doubles as the test for a group list: BarcodeProc takes a result of 0 or more as a yes.
int32_t objBarcodeGroupListItem(int32_t control) {
  const GroupList* g = GroupOf(control);
  return g ? objBarcodePageItem(g->item) : -1;
}

int32_t objBarcodeGroupListType(int32_t control, int32_t entry) {
  const GroupList* g = GroupOf(control);
  return g && entry >= 0 && entry < g->count ? g->types[entry] : -1;
}

// Looks the chosen type up in all four lists. For Code 93 the list of control 502 gets entry 1 and
// the other three get -1, which clears a choice left from an earlier type.
void objBarcodeDialogShowGroupLists(GXGENDIALOGSTR* items) {
  const int32_t type = objBarcodeDialogType(items);
  for (const GroupList& g : kGroupLists) {
    int32_t entry = -1;
    for (int32_t i = 0; i < g.count; ++i)
      if (g.types[i] == type) entry = i;
    GXGENDIALOGSTR& list = items[objBarcodePageItem(g.item)];
    // Compared before the new entry is stored, so a list that already shows the right entry is not
    // flagged.
    if (list.value != entry) list.flags |= GXDLG_CHANGED;
    list.value = entry;
  }
}

// The clamp makes a list without a selection (-1) count as index 0, so callers always get a type
// from 0 to 9.
int32_t objBarcodeDialogType(const GXGENDIALOGSTR* items) {
  const int32_t index = std::clamp(Value(items, BDI_TYPE), 0, 9);
  return kTypeOfIndex[index];
}

// Starts from a zeroed record, so text is null until the caller sets it. Both the measurement and
// the storing use this function, which keeps what was checked and what is saved alike.
void objBarcodeDialogRecord(const GXGENDIALOGSTR* items, GXBARCODE* r) {
  *r = GXBARCODE{};
  r->type = objBarcodeDialogType(items);
  r->paramA = Value(items, BDI_PARAM_A);
  // Every group's items were filled from the record: a type without its
  // own G, C and D keeps those of group 0, and flag 0x10 is group 6's
  // only for that type.
  const int32_t gcd = objBarcodeGroupGCD(r->type) >= 0 ? objBarcodeGroupGCD(r->type) : BDS_G0;
  r->paramG = PageValue(items, gcd);
  r->paramC = PageValue(items, gcd + 1);
  r->paramD = PageValue(items, gcd + 2);
  r->paramB = PageValue(items, BDS_PARAM_B);
  // Capped at 3 here as well as when the items are filled, because the value may have been edited
  // since.
  r->paramE = std::min(PageValue(items, BDS_PARAM_E), 3);
  r->paramF = std::min(PageValue(items, BDS_PARAM_F), 3);
  uint32_t flags = 0;
  if (Value(items, BDI_AUTOSIZE)) flags |= GX_BCF_AUTOSIZE;
  if (PageValue(items, BDS_FLAG_2)) flags |= GX_BCF_TEXTABOVE;
  // The item and the flag have opposite senses: a ticked item means the flag stays off. The
  // filling in objBarcodeDialog inverts it the same way.
  if (!Value(items, BDI_QUIET)) flags |= GX_BCF_NOQUIET;
  if (Value(items, BDI_BEARERS)) flags |= GX_BCF_BEARERS;
  if (PageValue(items, r->type == GX_BC_CODABAR ? BDS_FLAG_10_6 : BDS_FLAG_10_2)) flags |= GX_BCF_CHECK;
  if (PageValue(items, BDS_FLAG_20_2)) flags |= GX_BCF_FULLASCII;
  r->flags = flags;
  r->barWidth = Value(items, BDI_BAR_WIDTH);
  r->word = 1;
  r->unitsPerInch = 1200;
}

// Calls the painter without a device context to draw on, so it computes sizes and produces no
// output. Success writes back what was derived: width and height with auto size, otherwise the bar
// width. A refusal leaves the items as they were and puts the painter's error in lastError.
int32_t objBarcodeDialogMeasure(BARCODEDLGSTR* s, GXGENDIALOGSTR* items, int32_t autoSize) {
  GXBARCODE r{};
  objBarcodeDialogRecord(items, &r);
  // Overrides the flag in the local record for this one measurement; the auto size item itself
  // keeps its value.
  if (autoSize >= 0) r.flags = autoSize ? (r.flags | GX_BCF_AUTOSIZE) : (r.flags & ~GX_BCF_AUTOSIZE);
  // The text as it prints: its fields expanded.
  GXCHAR* shortCodes =
      mrgNamedToShortCodes(s->document, s->document->pools[0], s->object, items[BDI_TEXT].text ? items[BDI_TEXT].text : u"");
  // Each step may yield null, so the next line falls back from the expanded text to the short
  // codes and then to the text as typed.
  GXCHAR* expanded = shortCodes ? objExpandFields(s->document, s->object, shortCodes, 0) : nullptr;
  r.text = expanded ? expanded : shortCodes ? shortCodes : items[BDI_TEXT].text;
  RECT rect{0, 0, Value(items, BDI_WIDTH), Value(items, BDI_HEIGHT)};
  const BOOL ok = gxPaintBarCode(nullptr, prnMeasuringContext(), &r, &rect);
  // Fetched straight after the painter's call, before another call to it could replace the error.
  s->lastError = ok ? 0 : gxBarCodeLastError();
  // The record merely borrows one of these strings, so they are freed after the painter has run;
  // r.text must not be used from here on.
  vmFree(expanded);
  vmFree(shortCodes);
  if (!ok) return 0;
  // Tests the record's flag and not the item, so an override through autoSize also decides which
  // items are written.
  if (r.flags & GX_BCF_AUTOSIZE) {
    Set(items, BDI_WIDTH, rect.right - rect.left);
    Set(items, BDI_HEIGHT, rect.bottom - rect.top);
  } else {
    Set(items, BDI_BAR_WIDTH, r.barWidth);
  }
  return 1;
}

// Expects BDI_TYPE to hold the new index already, since the lists, the group and the measurement
// are all derived from it.
void objBarcodeDialogTypeChanged(BARCODEDLGSTR* s, GXGENDIALOGSTR* items) {
  const int32_t type = objBarcodeDialogType(items);
  objBarcodeDialogShowGroupLists(items);
  // The page's group number is the type itself, not the list index.
  Set(items, objBarcodePageItem(BDS_GROUP), type);
  const bool postnet = type == GX_BC_POSTNET;
  // Disabling stops typing into the size items; with auto size on, the measurement below still
  // writes them.
  Enable(items, BDI_WIDTH, !postnet);
  Enable(items, BDI_HEIGHT, !postnet);
  objBarcodeDialogMeasure(s, items, -1);
}

// Within a group the items follow each other as G, C, D, so g + 1 is C and g + 2 is D. All four
// groups are updated, including those not on show, because a change of type may bring up another
// one.
void objBarcodeDialogAddOnRule(GXGENDIALOGSTR* items) {
  for (const int32_t g : {BDS_G0, BDS_G1, BDS_G8, BDS_G9})
    Enable(items, objBarcodePageItem(g + 2), PageValue(items, g + 1) != 0);
}

// Measures afresh instead of relying on an earlier result, so even an accepted check may update
// the size or the bar width.
int32_t objBarcodeDialogCheck(HWND dialog, BARCODEDLGSTR* s, GXGENDIALOGSTR* items) {
  if (objBarcodeDialogMeasure(s, items, -1)) return 1;
  const uint32_t error = s->lastError;
  uint32_t message = kErrorTitle;
  if (error & GX_BC_ERROR_BIT) {
    // Drops the error bit and the top four bits. Code 2 then gives string 2631, while a code above
    // 3 keeps the general message.
    const uint32_t code = error & ~GX_BC_ERROR_BIT & 0x0FFFFFFF;
    if (code <= 3) message = 2629 + code;
  }
  gxMessageBoxHelp(dialog, GXMAKEINTRESOURCE(message), GXMAKEINTRESOURCE(kErrorTitle), MB_OK | kStopIcon, 0);
  return 0;
}

int32_t objBarcodeDialogControl(HWND dialog, BARCODEDLGSTR* s, GXGENDIALOGSTR* items, int32_t control, uint32_t code) {
  switch (control) {
    case 1: return objBarcodeDialogCheck(dialog, s, items);
    case 2: return 1;
    // Auto size is forced off: the rectangle counts as given, and the bar width is fitted to it.
    case 13: case 14:
      return code == kChanged ? objBarcodeDialogMeasure(s, items, 0) : 0;
    // The reverse case: the bar width counts as given, and the rectangle follows from it.
    case 25:
      return code == kChanged ? objBarcodeDialogMeasure(s, items, 1) : 0;
    case 22:
      return code == kChanged ? objBarcodeDialogMeasure(s, items, -1) : 0;
    case 26:
      return code == kPressed ? objBarcodeDialogMeasure(s, items, -1) : 0;
    case 28: {
      if (code != kGrow && code != kShrink) return 0;
      HDC reference = prnMeasuringContext();
      // Without a measuring context the resolution is 0, and the step is refused before it could
      // divide by zero.
      const int32_t dpi = reference ? gxGetDeviceCaps(reference, GX_LOGPIXELSX) : 0;
      if (dpi <= 0) return 0;
      // The bar width counts in 1/10000 inch and is stepped by whole device pixels. At 500 dpi a
      // width of 100 is 5 pixels; growing makes it 6, stored as 120, and shrinking makes it 4,
      // stored as 80.
      int32_t pixels = static_cast<int32_t>(gxUMulDiv(static_cast<uint32_t>(Value(items, BDI_BAR_WIDTH)), dpi, 10000));
      pixels = code == kGrow ? pixels + 1 : std::max(1, pixels - 1);
      Set(items, BDI_BAR_WIDTH, std::max<int32_t>(1, static_cast<int32_t>(gxUMulDiv(pixels, 10000, dpi))));
      return objBarcodeDialogMeasure(s, items, 1);
    }
    case 21:
      if (code != kSelection) return 0;
      objBarcodeDialogTypeChanged(s, items);
      gxSetDialogData(dialog, 1, 0);
      return 1;
    case 30:
      // The character dialog on the dialog's copy of the text's format.
      if (code != kPressed) return 0;
      // The dialog edits the state's copy, so the object keeps its format until OK. A result of 0
      // or less leaves fontChanged alone, and Apply then adds no format.
      if (dlgEditCharFormat(dialog, s->document, &s->format, 3) <= 0) return 0;
      s->fontChanged = 1;
      return 1;
    case 33: {
      if (code != kPressed) return 0;
      GXCHAR field[64] = {};
      GXGENDIALOGSTR& text = items[BDI_TEXT];
      // The item's buffer is tested first, so the chooser does not open when there is nowhere to
      // put its field.
      if (!text.text || !dlgChooseFieldCode(dialog, s->document, objFieldChooserFlags(s->document), field, 64)) return 0;
      gxCopyString(text.text, field, text.textSize);
      text.flags |= GXDLG_CHANGED;
      return 1;
    }
    case 200: case 201: case 300: case 301:
      if (code != kPressed) return 0;
      objBarcodeDialogAddOnRule(items);
      return 1;
    case 202: case 302: case 402: case 502: {
      // A type chosen in a parameter group's list is the page's type.
      if (code != kSelection) return 0;
      const int32_t item = objBarcodeGroupListItem(control);
      const int32_t type = objBarcodeGroupListType(control, Value(items, item));
      if (type < 0) {
        objBarcodeDialogShowGroupLists(items);  // nothing chosen there: as before
        return 0;
      }
      // The type list holds an index, so the type is converted: type 6 is stored as 5. This has to
      // come before the type change, which reads the item.
      Set(items, BDI_TYPE, kIndexOfType[type]);
      objBarcodeDialogTypeChanged(s, items);
      gxSetDialogData(dialog, 1, 0);
      return 1;
    }
    default: return 0;
  }
}

namespace {

LRESULT BarcodeProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_state) return 0;
  GXGENDIALOGSTR* items = g_state->items;
  // Tried again on each message until it succeeds, because the controls may not exist yet when the
  // first messages arrive.
  if (!g_state->started) g_state->started = objBarcodeDialogStart(dialog, g_state);
  if (message == GXDLG_SHOWN) {
    g_state->dialog = dialog;
    return 0;
  }
  if (message == GXDLG_MEASUREITEM || message == GXDLG_DRAWITEM) {
    // The type lists' entries are the dialog's to measure and draw: the
    // whole list and each parameter group's own.
    const int32_t control = static_cast<int32_t>(wParam);
    const bool group = objBarcodeGroupListItem(control) >= 0;
    // lParam carries the structure's address, so a null one is turned away before the casts below.
    if ((control != items[BDI_TYPE].control && !group) || !lParam) return 0;
    if (message == GXDLG_MEASUREITEM)
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kBarcodeTypeItemHeight;
    else if (group)
      objBarcodeDrawGroupItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    else
      objBarcodeDrawTypeItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return 1;
  }
  if (message == WM_COMMAND)
    return objBarcodeDialogControl(dialog, g_state, items, static_cast<int32_t>(wParam & 0xFFFF),
                                   static_cast<uint32_t>((wParam >> 16) & 0xFFFF));
  if (message == GXDLG_ITEMCHANGED) {
    // A changed item reaches its control as a real dialog's notification:
    // a check box as pressed, the type list as a new selection, a number
    // or a text as changed.
    const int32_t item = static_cast<int32_t>(wParam);
    // The index comes from the message and is checked before it reaches the array.
    if (item < 0 || item >= BDI_COUNT) return 0;
    const int32_t control = items[item].control;
    uint32_t code = kChanged;
    if (item == BDI_AUTOSIZE || control == 200 || control == 201 || control == 300 || control == 301) code = kPressed;
    // Comes second so that a selection overrides the codes set above. A control outside the group
    // lists gives -1, which cannot equal an item that passed the range check.
    if (item == BDI_TYPE || objBarcodeGroupListItem(control) == item) code = kSelection;
    return objBarcodeDialogControl(dialog, g_state, items, control, code);
  }
  return 0;
}

}  // namespace

// One list moved is enough to count as set up; 0 makes BarcodeProc try again with the next
// message.
int32_t objBarcodeDialogStart(HWND dialog, BARCODEDLGSTR* state) {
  if (!state) return 0;
  int32_t moved = 0;
  for (const GroupList& g : kGroupLists) {
    RECT r{};
    if (!gxGetDlgItemRect(dialog, g.control, &r)) continue;
    // Position and width stay as the resource has them; just the height changes.
    r.bottom = r.top + kBarcodeTypeItemHeight;
    moved += gxMoveDlgItemEx(dialog, g.control, &r, 1);
  }
  if (!moved) return 0;
  state->dialog = dialog;
  return 1;
}

int32_t objBarcodeDialog(VIEWSTR* view, OBJECTSTR* object) {
  if (!view || !view->document || !object || object->type != OBJ_BARCODE || g_state) return 0;
  DOCUMENTSTR* d = view->document;
  auto* b = static_cast<BARCODESTR*>(object);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), kDialog, &count);
  if (!items) return 0;
  // A resource with fewer items than the enums name would let the filling below write past the
  // array.
  if (count < BDI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  BARCODEDLGSTR s{};
  s.view = view;
  s.document = d;
  s.object = b;
  s.items = items;
  int16_t limits[4] = {};
  int32_t origin[2] = {};
  objGetPositionLimits(view, object, limits, origin, object->page, 0);
  // The field is a signed 16-bit one holding an unsigned index: a stored -25536 means format
  // 40000. Without the cast it would be negative, pass the range test and index before the table.
  const int32_t format = static_cast<uint16_t>(objBarcodeCharFormat(b));
  if (d->charFormats.entries && format < d->charFormats.count) s.format = d->charFormats.entries[format];
  else if (d->charFormats.entries && d->charFormats.count > 0) s.format = d->charFormats.entries[0];
  s.areaLeft = limits[0];
  s.areaTop = limits[1];
  // The dialog shows where the bars start, not the outer frame. With x 100, margin 10, inset 5,
  // area 20 and origin 0 it shows 95; Apply reverses the sum.
  const int32_t x = object->x + object->marginLeft + b->insets[0], y = object->y + object->marginTop + b->insets[1];
  items[BDI_X].value = x - s.areaLeft - origin[0];
  items[BDI_Y].value = y - s.areaTop - origin[1];
  items[BDI_WIDTH].value =
      std::min(32767, object->width - object->marginLeft - object->marginRight - b->insets[0] - b->insets[2]);
  items[BDI_HEIGHT].value =
      std::min(32767, object->height - object->marginTop - object->marginBottom - b->insets[1] - b->insets[3]);
  items[BDI_MARGIN_LEFT].value = object->marginLeft;
  items[BDI_MARGIN_TOP].value = object->marginTop;
  items[BDI_MARGIN_RIGHT].value = object->marginRight;
  items[BDI_MARGIN_BOTTOM].value = object->marginBottom;
  for (int i = 0; i < 4; ++i) items[BDI_INSET_LEFT + i].value = b->insets[i];
  dlgSetColorList(d, &items[BDI_COLOUR]);
  items[BDI_COLOUR].value = objBarcodeColour(b);
  items[BDI_WRAP].value = object->flags & 3u;
  if (items[BDI_TEXT].text && b->text) {
    // Shows the fields in readable form, with the stored text as the fallback; Apply turns them
    // back through mrgSubstituteFields.
    GXCHAR* shown = objExpandFields(d, object, b->text, 1);
    gxCopyString(items[BDI_TEXT].text, shown ? shown : b->text, items[BDI_TEXT].textSize);
    vmFree(shown);
  }
  GXBARCODE r{};
  objBarcodeToRecord(b, &r);
  items[BDI_PARAM_A].value = r.paramA;
  items[BDI_BAR_WIDTH].value = std::max(1, r.barWidth);
  items[BDI_AUTOSIZE].value = (r.flags & GX_BCF_AUTOSIZE) ? 1 : 0;
  items[BDI_QUIET].value = (r.flags & GX_BCF_NOQUIET) ? 0 : 1;
  items[BDI_BEARERS].value = (r.flags & GX_BCF_BEARERS) ? 1 : 0;
  items[BDI_PRINT_TEXT].value = object->flags & 1u;
  // The symbology page: every group's items from the record.
  GXGENDIALOGSTR* page = items + BDI_SYMBOLOGY;
  page[BDS_TYPE].value = kIndexOfType[std::clamp<int32_t>(r.type, 0, 9)];
  // All four groups receive the same values, so changing between UPC and EAN types keeps the
  // parameters.
  for (const int32_t g : {BDS_G0, BDS_G1, BDS_G8, BDS_G9}) {
    page[g].value = r.paramG;
    page[g + 1].value = r.paramC;
    page[g + 2].value = r.paramD;
  }
  page[BDS_FLAG_2].value = (r.flags & GX_BCF_TEXTABOVE) ? 1 : 0;
  page[BDS_FLAG_10_2].value = page[BDS_FLAG_10_6].value = (r.flags & GX_BCF_CHECK) ? 1 : 0;
  page[BDS_FLAG_20_2].value = (r.flags & GX_BCF_FULLASCII) ? 1 : 0;
  page[BDS_PARAM_B].value = r.paramB;
  page[BDS_PARAM_E].value = std::min(r.paramE, 3);
  page[BDS_PARAM_F].value = std::min(r.paramF, 3);
  items[BDI_PAGE].value = 3;
  if (object->flags & OF_GROUP_MEMBER)
    for (int32_t i = BDI_X; i <= BDI_INSET_BOTTOM; ++i) Enable(items, i, false);
  // Set up as on a type change: the size items, the add-on rule, one
  // measurement.
  objBarcodeDialogAddOnRule(items);
  objBarcodeDialogTypeChanged(&s, items);
  // Filling and measuring flagged items as changed; clearing them here lets the box start with
  // none marked.
  for (int32_t i = 0; i < count; ++i) items[i].flags &= ~GXDLG_CHANGED;
  g_state = &s;
  int32_t ok = 0;
  // A refused OK keeps the dialog open with the values as typed.
  for (;;) {
    s.started = 0;  // each showing is set up afresh
    ok = gxGenDialogBox(gxGetAppRes(), kDialog, view->window, BarcodeProc, items, count,
                        reinterpret_cast<intptr_t>(&s));
    // The box has closed by now, but the items still hold what was typed, so going round the loop
    // shows it again unchanged.
    if (!ok || objBarcodeDialogCheck(view->window, &s, items)) break;
    // An answer given by default would be refused in the same way each time and the loop would not
    // end, so it counts as a cancel.
    if (gxDialogAnsweredByDefault(kDialog)) {
      ok = 0;
      break;
    }
  }
  g_state = nullptr;
  int32_t changed = 0;
  if (ok) changed = objBarcodeDialogApply(&s, items);
  // Freed after Apply, which still reads the values and the text from the items.
  gxFreeDialogData(items, count);
  return changed;
}

int32_t objBarcodeDialogApply(BARCODEDLGSTR* s, GXGENDIALOGSTR* items) {
  DOCUMENTSTR* d = s->document;
  BARCODESTR* b = s->object;
  // The text first: nothing changes when no copy of it can be made.
  const GXCHAR* shown = items[BDI_TEXT].text ? items[BDI_TEXT].text : u"";
  GXCHAR* text = mrgSubstituteFields(d, d->pools[DOCPOOL_MAIN], b, shown);
  if (!text && !(text = gxCloneString(d->pools[DOCPOOL_MAIN], shown))) return 0;
  // Invalidates and reflows at the old place while the object still has its old size; both are
  // repeated at the end for the new one.
  viewInvalidateObject(s->view, b);
  objReflowAround(d, b);
  // The old text goes only once its replacement exists, so the early return above leaves the
  // object intact.
  vmFree(b->text);
  b->text = text;
  GXBARCODE r{};
  objBarcodeDialogRecord(items, &r);
  r.text = nullptr;
  objBarcodeFromRecord(b, &r);
  // Margins and insets are stored first because the position and size below are computed from the
  // new ones.
  b->marginLeft = static_cast<int16_t>(Value(items, BDI_MARGIN_LEFT));
  b->marginTop = static_cast<int16_t>(Value(items, BDI_MARGIN_TOP));
  b->marginRight = static_cast<int16_t>(Value(items, BDI_MARGIN_RIGHT));
  b->marginBottom = static_cast<int16_t>(Value(items, BDI_MARGIN_BOTTOM));
  for (int i = 0; i < 4; ++i) b->insets[i] = static_cast<int16_t>(Value(items, BDI_INSET_LEFT + i));
  int16_t limits[4] = {};
  int32_t origin[2] = {};
  objGetPositionLimits(s->view, b, limits, origin, b->page, 0);
  // Takes the frame's corner back from the bars' corner: 20 + 95 + 0 - 10 - 5 gives 100 again.
  b->x = s->areaLeft + Value(items, BDI_X) + origin[0] - b->marginLeft - b->insets[0];
  b->y = s->areaTop + Value(items, BDI_Y) + origin[1] - b->marginTop - b->insets[1];
  // Adds the frame around the bars: 200 wide with margins of 10 and insets of 5 on both sides
  // gives 230.
  b->width = b->marginLeft + Value(items, BDI_WIDTH) + b->marginRight + b->insets[0] + b->insets[2];
  b->height = b->marginTop + Value(items, BDI_HEIGHT) + b->marginBottom + b->insets[1] + b->insets[3];
  // Relative to the object's own corner and without the margins, but with the insets still inside:
  // 230 wide leaves 210.
  b->content = OBJROTRECT{b->marginLeft, b->marginTop, b->width - b->marginLeft - b->marginRight,
                          b->height - b->marginTop - b->marginBottom};
  b->flags = (b->flags & ~3u) | (static_cast<uint32_t>(Value(items, BDI_WRAP)) & 3u);
  b->flags = (b->flags & ~1u) | (Value(items, BDI_PRINT_TEXT) ? 1u : 0u);
  objDropWrapOutline(b);
  objBarcodeColour(b) = Value(items, BDI_COLOUR);
  if (s->fontChanged) {
    // The edited format becomes the printed text's.
    const int32_t format = txtAddCharFormat(d, &s->format, -1);
    // An index that does not fit 16 bits, or a failed add, leaves the printed text with its former
    // format.
    if (format >= 0 && format <= 0xFFFF) objBarcodeCharFormat(b) = static_cast<int16_t>(static_cast<uint16_t>(format));
  }
  d->modified = 1;
  viewInvalidateObject(s->view, b);
  objReflowAround(d, b);
  objBarcodeFitSize(d, b);
  return 1;
}
