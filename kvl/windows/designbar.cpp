// The design bar (see designbar.h). Its buttons are the library's
// "BCBUTTON" children of the bar window; a click comes back to the bar as
// WM_COMMAND with code 5 and goes on to the bar's notification callback.
#include "windows/designbar.h"

#include <algorithm>
#include <string>

#include "canvas/objselect.h"
#include "designs/designs.h"
#include "designs/rowinsert.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "windows/board.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/viewroute.h"

namespace {

constexpr const char16_t* kBarClass = u"BCDesignBar";
// Ties a bar window to its NAVBARSTR: BarProc sets this property on the window's first message,
// winNavBarOf reads it, and winDestroyDesignBar removes it before the structure is freed.
constexpr const char16_t* kBarProp = u"BCDesignBarProp";
constexpr uint32_t kClick = 5;
constexpr uint32_t kButtonTip = 1250;
constexpr uint32_t kDrawItem = 1289;
constexpr uint32_t kStateHot = 0x40;  // the draw-item record's hot bit
constexpr uint32_t kTipIds[6] = {1819, 1820, 1821, 1822, 1823, 1824};
// The order is relied on by index: 0 is the bar face, 1 the digit figures, 2 to 7 the fixed
// buttons in the order of their ids (so button id i draws with entry 2 + i), and 8 the face shared
// by the design buttons.
constexpr const char16_t* kControls[9] = {
    u"Korvaline-DesignBar",           u"Korvaline-DesignBar-Digits",     u"Korvaline-DesignBar-ButtonAdd",
    u"Korvaline-DesignBar-ButtonDelete", u"Korvaline-DesignBar-ButtonFirst", u"Korvaline-DesignBar-ButtonPrev",
    u"Korvaline-DesignBar-ButtonNext", u"Korvaline-DesignBar-ButtonLast", u"Korvaline-DesignBar-Design"};

NAVBARSTR* g_pending = nullptr;  // handed to the first message of a new bar window

int32_t Control(int32_t index) { return static_cast<int32_t>(gxThemeAddControl(kControls[index])); }

// Reads an integer property of kControls[control] in its normal part; the value starts at 0, so a
// call that writes nothing gives 0.
int32_t Int(int32_t control, const char16_t* name) {
  int32_t v = 0;
  gxThemeGetPropertyInt(HWND(), nullptr, Control(control), 0, name, &v);
  return v;
}
SIZE Size(int32_t control) {
  SIZE s{};
  gxThemeGetPropertySize(HWND(), nullptr, Control(control), 0, u"size", &s);
  return s;
}

// The ids without a case of their own are the design buttons, which share one size. The reference
// points into b and is good only while b lives.
const SIZE& ButtonSize(const NAVBARSTR* b, int32_t id) {
  switch (id) {
    case WIN_BAR_ADD: return b->add;
    case WIN_BAR_DELETE: return b->del;
    case WIN_BAR_FIRST: return b->first;
    case WIN_BAR_PREV: return b->prev;
    case WIN_BAR_NEXT: return b->next;
    case WIN_BAR_LAST: return b->last;
    default: return b->design;
  }
}

// Where each button lies for the bar's current counts.
void Rects(const NAVBARSTR* b, const RECT& c, RECT out[WIN_BAR_SLOTS], int32_t slack) {
  // Fills only the six fixed slots and the designs shown; the other entries of out stay as the
  // caller set them, so the caller clears the array first.
  const int32_t height = c.bottom - c.top;
  auto place = [&](int32_t id, int32_t x) {
    const SIZE& s = ButtonSize(b, id);
    // Centres a lower button in the bar: a height of 20 in a bar of 30 starts 5 below the top. A
    // button as high as the bar or higher starts at its top edge.
    const int32_t top = s.cy < height ? c.top + (height - s.cy) / 2 : c.top;
    out[id] = RECT{x, top, x + s.cx, top + s.cy};
  };
  place(WIN_BAR_ADD, c.left + b->marginOuter);
  place(WIN_BAR_DELETE, c.right - b->marginOuter - b->del.cx);
  // Add and delete hold to the two ends; the group between them is moved right by half the slack,
  // which centres it in the space left over.
  int32_t x = c.left + b->marginOuter + b->add.cx + b->marginInner + slack / 2;
  place(WIN_BAR_FIRST, x);
  x += b->first.cx + b->marginVcr;
  place(WIN_BAR_PREV, x);
  x += b->prev.cx + b->marginOuterDesign;
  for (int32_t k = 0; k < b->shown; ++k) {
    if (k) x += b->marginInnerDesign;
    place(WIN_BAR_DESIGN0 + k, x);
    x += b->design.cx;
  }
  x += b->marginOuterDesign;
  place(WIN_BAR_NEXT, x);
  x += b->next.cx + b->marginVcr;
  place(WIN_BAR_LAST, x);
}

// The width left when all shown design buttons are placed. The needed size already holds one
// design button, so only the other shown - 1 count here: with 100 spare, a pitch of 24 and 5
// shown, 100 - 4 * 24 = 4 is left and Rects shifts the group by 2.
int32_t Slack(const NAVBARSTR* b, const RECT& c) {
  const SIZE need = winNavBarNeededSize(b);
  const int32_t width = std::max<int32_t>(c.right - c.left, need.cx);
  const int32_t avail = width - need.cx;
  return avail - (b->shown - 1) * (b->marginInnerDesign + b->design.cx);
}

void Notify(NAVBARSTR* bar, int32_t code, int32_t id, void* user);

// The bar: the board behind it (message 1141), then its theme face over
// the client rectangle, within the paint rectangle. Its buttons paint
// themselves afterwards, each asking the bar to draw it.
void PaintBar(HWND window) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  BOOL made = 0;
  HDC target = gxBeginCosmeticDC(dc, &ps.rcPaint, 3, &made);
  // Without a cosmetic DC the painting goes straight to the window's DC; made then stays 0 and the
  // closing step below is skipped.
  if (!target) target = dc;
  WINPAINTBEHIND behind{target, window, ps.rcPaint};
  // The parent draws first, into the same target, since the bar's face is laid over what it leaves
  // there.
  if (HWND parent = GetParent(window)) SendMessage(parent, WIN_MSG_PAINT_BEHIND, 0, reinterpret_cast<LPARAM>(&behind));
  RECT client{};
  GetClientRect(window, &client);
  // The clip to the paint rectangle is undone again before the cosmetic DC is ended, so the
  // narrowed clip does not outlive the face.
  const int32_t saved = gxSaveDC(target);
  gxIntersectClipRect(target, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
  gxThemeDrawControl(window, target, kControls[0], GX_THEME_NORMAL, &client);
  if (saved > 0) gxRestoreDC(target, saved);
  // The cosmetic DC was begun on dc, so it has to end before EndPaint gives dc back.
  if (made) {
    GXCOSMETICDCEX end{};
    end.alpha = 255;
    gxEndCosmeticDCEx(target, &end);
  }
  EndPaint(window, &ps);
}

// The look of a button from its draw-item state: 4 disabled, 3 pressed,
// 2 hot, else 1.
int32_t ButtonState(uint32_t itemState) {
  // The order of the tests is the precedence: a disabled button under the mouse looks disabled,
  // and a pressed one looks pressed even while hot.
  if (itemState & ODS_DISABLED) return GX_THEME_DISABLED;
  if (itemState & ODS_SELECTED) return GX_THEME_PRESSED;
  if (itemState & kStateHot) return GX_THEME_HOT;
  return GX_THEME_NORMAL;
}

// The theme state for one figure, found by name: 7 gives "Digit7". The digit must be 0 to 9, as
// only one character is appended.
int32_t DigitState(int32_t digit) {
  std::u16string name = u"Digit";
  name += static_cast<char16_t>(u'0' + digit);
  return gxThemeAddState(name.c_str());
}

// Draws button `CtlID`: ids 0-5 their own theme control; a design button
// its face and the design's number (from 1) as one or two digit figures
// of the digit width, the two separated by the inner digit margin, centred.
LRESULT DrawButton(const NAVBARSTR* bar, const DRAWITEMSTRUCT* item) {
  if (!item || !item->hDC) return 0;
  const int32_t id = static_cast<int32_t>(item->CtlID);
  const int32_t state = ButtonState(item->itemState);
  const RECT& r = item->rcItem;
  if (id >= 0 && id < WIN_BAR_DESIGN0) {
    gxThemeDrawControl(item->hwndItem, item->hDC, kControls[2 + id], state, &r);
    return 1;
  }
  if (id < WIN_BAR_DESIGN0 || id >= WIN_BAR_SLOTS) return 0;
  gxThemeDrawControl(item->hwndItem, item->hDC, kControls[8], state, &r);
  // Turns the slot into the design's number, counted from 1. The first design slot is 6, so with
  // firstShown 9 the button of id 8 is 8 + 9 - 5 = 12.
  const int32_t n = id + bar->firstShown - (WIN_BAR_DESIGN0 - 1);
  // The face is already drawn; a number that two figures cannot hold, or a theme without a digit
  // width, leaves the button blank but still counts as drawn.
  if (n < 1 || n > 99 || bar->digitWidth <= 0) return 1;
  const int32_t digits = n < 10 ? 1 : 2;
  const int32_t width = digits * bar->digitWidth + (digits - 1) * bar->marginInnerDigit;
  int32_t x = r.left + (r.right - r.left - width) / 2;
  // For one digit only the first figure is used: 7 gives 7, while 12 gives 1 and 2.
  const int32_t figures[2] = {digits == 1 ? n : n / 10, n % 10};
  for (int32_t i = 0; i < digits; ++i) {
    const RECT d{x, r.top, x + bar->digitWidth, r.bottom};
    gxThemeDrawControl(item->hwndItem, item->hDC, kControls[1], DigitState(figures[i]), &d);
    x += bar->digitWidth + bar->marginInnerDigit;
  }
  return 1;
}

LRESULT BarProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  NAVBARSTR* bar = reinterpret_cast<NAVBARSTR*>(GetProp(window, kBarProp));
  // The window's first message arrives inside gxCreateWindow, before winCreateDesignBar has the
  // handle, so the structure is taken from g_pending and bound here. Clearing g_pending at once
  // keeps another window from taking the same structure.
  if (!bar && g_pending) {
    bar = g_pending;
    g_pending = nullptr;
    bar->barWindow = window;
    SetProp(window, kBarProp, reinterpret_cast<intptr_t>(bar));
  }
  // A window without its structure, as after winDestroyDesignBar, must still act on the posted
  // close, or it would never be destroyed.
  if (!bar) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
  }
  switch (message) {
    case WM_DESTROY:
      // Only the handle is dropped. The structure belongs to winCreateDesignBar and
      // winDestroyDesignBar, and the layout functions skip their window work once barWindow is
      // null.
      bar->barWindow = HWND();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since PaintBar covers the bar itself and an extra erase
      // would flicker.
      return 1;
    case WM_PAINT:
      PaintBar(window);
      return 0;
    case kDrawItem:
      return DrawButton(bar, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == kClick && bar->notifyCallback) {
        int32_t id = LOWORD(wParam);
        // Button ids count visible slots, the callback's ids count designs: with firstShown 3, a
        // click on slot 8 goes on as 11, from which Notify takes 11 - 6 = 5, the sixth design.
        if (id >= WIN_BAR_DESIGN0) id += bar->firstShown;
        bar->notifyCallback(bar, kClick, id, bar->userData);
      }
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// Moves the existing buttons to the rectangles winNavBarStates works out, without repainting;
// visibility, enabling and redrawing are left to winNavBarRefresh.
void ApplyRects(NAVBARSTR* bar) {
  if (!bar->barWindow) return;
  NAVBUTTONSTATE states[WIN_BAR_SLOTS] = {};
  winNavBarStates(bar, states);
  for (int32_t i = 0; i < bar->controlCount; ++i) {
    HWND b = bar->buttons[i];
    if (!b) continue;
    const RECT& r = states[i].rect;
    MoveWindow(b, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
  }
}

// Makes the design buttons the layout asks for, or drops the ones past it.
void ResizeButtons(NAVBARSTR* bar) {
  // The controls are the six fixed buttons followed by one for each design shown, so controlCount
  // is also the end of the used part of buttons.
  const int32_t want = WIN_BAR_DESIGN0 + bar->shown;
  if (want == bar->controlCount) return;
  if (bar->barWindow) {
    for (int32_t i = want; i < bar->controlCount; ++i)
      if (bar->buttons[i]) DestroyWindow(bar->buttons[i]);
    for (int32_t i = bar->controlCount; i < want; ++i) {
      const RECT r{};
      // Made with an empty rectangle; ApplyRects, which runs later in the same layout, gives the
      // button its place. The index doubles as the child id that comes back in WM_COMMAND.
      bar->buttons[i] = gxCreateWindow(u"BCBUTTON", u"", 0x10004886u, &r, bar->barWindow, i, gxGetAppRes(), nullptr);
    }
  }
  // Handles of destroyed buttons are cleared, so a later pass cannot move or show a window that is
  // gone.
  for (int32_t i = want; i < bar->controlCount; ++i) bar->buttons[i] = HWND();
  bar->controlCount = want;
}

}  // namespace

// Registers the same digit and control names that DigitState and Control pass when drawing and
// measuring. The result is 0 in every case.
int32_t winDesignBarThemeInit() {
  for (int32_t d = 0; d <= 9; ++d) {
    std::u16string name = u"Digit";
    name += static_cast<char16_t>(u'0' + d);
    gxThemeAddState(name.c_str());
  }
  for (int32_t i = 0; i < 9; ++i) Control(i);
  return 0;
}

NAVBARSTR* winMakeNavBar() {
  // The caller owns the result and frees it with winFreeNavBar. Sizes and margins are read from
  // the theme only here, so a bar keeps its measures for its whole life.
  auto* b = static_cast<NAVBARSTR*>(vmAlloc(sizeof(NAVBARSTR), 1));
  if (!b) return nullptr;
  *b = NAVBARSTR{};
  b->marginOuter = Int(0, u"Margin-Outer");
  b->marginInner = Int(0, u"Margin-Inner");
  b->marginVcr = Int(0, u"Margin-VCR");
  b->marginOuterDesign = Int(0, u"Margin-OuterDesign");
  b->marginInnerDesign = Int(0, u"Margin-InnerDesign");
  b->marginInnerDigit = Int(0, u"Margin-InnerDigit");
  b->add = Size(2);
  b->del = Size(3);
  b->first = Size(4);
  b->prev = Size(5);
  b->next = Size(6);
  b->last = Size(7);
  b->design = Size(8);
  b->digitWidth = Int(1, u"Width");
  // One design, one place: a bar laid out before its first winNavBarSetCount still gets a single
  // design button.
  b->capacity = 1;
  b->shown = 1;
  b->designCount = 1;
  b->controlCount = WIN_BAR_DESIGN0;
  return b;
}

// Frees the structure alone, not the windows. A window still holding the property would be left
// with a dangling pointer, so the property has to be removed first.
void winFreeNavBar(NAVBARSTR* bar) { vmFree(bar); }

SIZE winNavBarNeededSize(const NAVBARSTR* b) {
  if (!b) return SIZE{0, 0};
  // The narrowest bar: the six fixed buttons and a single design button. The four margins count
  // twice as the row is symmetric; the gap between design buttons is missing because one button
  // has none.
  const int32_t width = b->add.cx + b->del.cx + b->first.cx + b->prev.cx + b->next.cx + b->last.cx + b->design.cx +
                        2 * (b->marginOuterDesign + b->marginVcr + b->marginInner + b->marginOuter);
  const int32_t height =
      std::max({b->add.cy, b->del.cy, b->design.cy, b->first.cy, b->last.cy, b->next.cy, b->prev.cy});
  return SIZE{width, height};
}

void winNavBarLayout(NAVBARSTR* b, const RECT& client) {
  if (!b) return;
  const SIZE need = winNavBarNeededSize(b);
  RECT c = client;
  // A client smaller than needed is extended to the right and downwards, so avail below cannot be
  // negative.
  c.right = std::max(c.right, c.left + need.cx);
  c.bottom = std::max(c.bottom, c.top + need.cy);
  b->client = c;
  const int32_t avail = (c.right - c.left) - need.cx;
  const int32_t pitch = b->marginInnerDesign + b->design.cx;
  // The first design is part of the needed width, hence the + 1: 100 spare with a pitch of 24
  // gives 4 + 1 = 5 places. A pitch of 0 would divide by zero and gets a fixed capacity instead.
  b->capacity = pitch ? avail / pitch + 1 : 80;
  b->shown = std::min({b->capacity, b->designCount, static_cast<int32_t>(WIN_BAR_MAX_DESIGNS)});
  b->shown = std::max(b->shown, 1);
  // Has to come before ApplyRects, which moves only the buttons that exist up to controlCount.
  ResizeButtons(b);
  // Keep the current design visible.
  const int32_t last = b->firstShown + b->shown - 1;
  // After designs are removed the window of shown designs may run past the end: firstShown 8 with
  // 4 shown of 10 gives last = 11, so firstShown goes back to 6. The tests below then move it the
  // least that brings the current design in: with 5 shown from 0, current design 7 makes
  // firstShown 3.
  if (last >= b->designCount) b->firstShown = std::max(b->designCount - b->shown, 0);
  if (b->currentDesign < b->firstShown)
    b->firstShown = b->currentDesign;
  else if (b->currentDesign > last)
    b->firstShown = b->currentDesign - b->shown + 1;
  ApplyRects(b);
}

void winNavBarStates(const NAVBARSTR* b, NAVBUTTONSTATE states[WIN_BAR_SLOTS]) {
  // The states are left untouched for a null bar, so callers hand in a cleared array.
  if (!b) return;
  RECT rects[WIN_BAR_SLOTS] = {};
  Rects(b, b->client, rects, Slack(b, b->client));
  // True when not all designs fit. The first and last buttons are visible only then, while
  // previous and next stay visible and are merely disabled at the ends.
  const bool scrolls = b->shown < b->designCount;
  const bool notFirst = b->currentDesign > 0;
  const bool notLast = b->currentDesign + 1 < b->designCount;
  for (int32_t i = 0; i < WIN_BAR_SLOTS; ++i) states[i] = NAVBUTTONSTATE{rects[i], 0, 0};
  auto set = [&](int32_t id, bool visible, bool enabled) {
    states[id].visible = visible ? 1 : 0;
    states[id].enabled = enabled ? 1 : 0;
  };
  set(WIN_BAR_ADD, true, b->designCount < WIN_BAR_MAX_DESIGNS);
  set(WIN_BAR_DELETE, true, b->designCount > 1);
  set(WIN_BAR_FIRST, scrolls, notFirst && scrolls);
  set(WIN_BAR_PREV, true, notFirst);
  set(WIN_BAR_NEXT, true, notLast);
  set(WIN_BAR_LAST, scrolls, notLast && scrolls);
  // The current design's button is the disabled one: this both marks it through the disabled look
  // and keeps it from being clicked again. Slots beyond shown keep the hidden, disabled state set
  // above.
  for (int32_t k = 0; k < b->shown; ++k) set(WIN_BAR_DESIGN0 + k, true, b->firstShown + k != b->currentDesign);
}

void winNavBarRefresh(NAVBARSTR* b) {
  if (!b || !b->barWindow) return;
  NAVBUTTONSTATE states[WIN_BAR_SLOTS] = {};
  winNavBarStates(b, states);
  for (int32_t i = 0; i < b->controlCount; ++i) {
    HWND button = b->buttons[i];
    if (!button) continue;
    // Each state changes only when it differs.
    if ((IsWindowVisible(button) != 0) != (states[i].visible != 0))
      ShowWindow(button, states[i].visible ? SW_SHOW : SW_HIDE);
    if ((IsWindowEnabled(button) != 0) != (states[i].enabled != 0)) EnableWindow(button, states[i].enabled);
  }
  // The layout moves the buttons without repainting, so the whole bar is marked for painting here.
  InvalidateRect(b->barWindow, nullptr, 1);
}

int32_t winNavBarPlace(NAVBARSTR* b, const RECT& rect, int32_t redraw) {
  if (!b) return 0;
  const SIZE need = winNavBarNeededSize(b);
  // A rectangle too small for the minimum changes nothing: the bar keeps its earlier place and the
  // caller gets 0.
  if (rect.right - rect.left < need.cx || rect.bottom - rect.top < need.cy) return 0;
  if (b->barWindow) MoveWindow(b->barWindow, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0);
  // The layout works in the bar window's own coordinates, so its rectangle starts at 0, 0 whatever
  // its place on the board.
  winNavBarLayout(b, RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
  if (redraw) winNavBarRefresh(b);
  return 1;
}

void winNavBarSetCurrent(NAVBARSTR* b, int32_t index, int32_t redraw) {
  if (!b) return;
  // Clamped against the present designCount, so the count must be set before the current design;
  // winUpdateDesignBar keeps that order.
  b->currentDesign = std::clamp(index, 0, std::max(b->designCount - 1, 0));
  winNavBarLayout(b, b->client);
  if (redraw) winNavBarRefresh(b);
}

void winNavBarSetCount(NAVBARSTR* b, int32_t count, int32_t redraw) {
  if (!b) return;
  b->designCount = std::clamp(count, 1, static_cast<int32_t>(WIN_BAR_MAX_DESIGNS));
  // When the count shrinks, a current design beyond the end becomes the last one: 7 with a new
  // count of 5 becomes 4.
  b->currentDesign = std::min(b->currentDesign, b->designCount - 1);
  winNavBarLayout(b, b->client);
  if (redraw) winNavBarRefresh(b);
}

NAVBARSTR* winNavBarOf(HWND bar) { return bar ? reinterpret_cast<NAVBARSTR*>(GetProp(bar, kBarProp)) : nullptr; }

namespace {

// Before the current design's rows go with their objects: nothing of the
// view may point at one of them afterwards. The object selection is
// dropped, and text being edited in a frame or table cell gives way to the
// main story.
void LeaveDesignObjects(VIEWSTR* v) {
  DOCUMENTSTR* d = v->document;
  // The selection is hidden while the view still holds what it shows; only then are the references
  // to the objects cleared.
  if (v->currentObject || v->selectedCount) {
    winShowSelection(v, 0);
    viewSelectObject(v, nullptr, 0);
  }
  v->currentObject = nullptr;
  v->selectedCount = 0;
  // Text in the main story survives the deletion and keeps its selection. For any other store the
  // selection ends refer to the text being left, so they are reset together with the store.
  if (d && d->mainText && v->editStore != d->mainText) {
    winShowSelection(v, 0);
    v->editStore = d->mainText;
    v->cellGrid = nullptr;
    v->selectionMode = 0;
    v->selEnds[0] = v->selEnds[1] = SELENDSTR{};
  }
}

// The design-row operations of the add and delete buttons.
constexpr int32_t kRowDelete = 4, kRowInsert = 6;

// Carries out a click on the document, not on the bar: the view's design or the block's rows
// change first, and winUpdateDesignBar then copies the result back into the buttons. The id has
// already been shifted by BarProc, so a design button arrives as WIN_BAR_DESIGN0 plus the design's
// index.
void Notify(NAVBARSTR* bar, int32_t code, int32_t id, void* user) {
  auto* r = static_cast<DOCWINSTR*>(user);
  if (code != kClick || !r || !r->view || !r->layoutSet) return;
  VIEWSTR* v = r->view;
  LAYOUTSETSTR* set = r->layoutSet;
  BLOCKSTR* block = mfBlock(set, v->layout, v->block);
  if (!block) return;
  // Paired with winReleaseViewDC at the end; the early returns above come before it, and no return
  // may be added in between without releasing.
  winGetViewDC(v);
  if (id == WIN_BAR_ADD || id == WIN_BAR_DELETE) {
    int32_t done = 0;
    // The rows the operation touches: the current block's, or every
    // block's when the blocks share their designs.
    const int32_t rows = mfBlocksLinked(set) ? -1 : v->block;
    // The limits are tested again here, although winNavBarStates disables the button at the same
    // limits: an operation refused by them leaves done at 0 and the panel untouched.
    if (id == WIN_BAR_ADD && block->designCount < WIN_BAR_MAX_DESIGNS) {
      // A copy of the current design after the last one, in every block
      // when the blocks share their designs; the new design becomes current.
      const int32_t pair[2] = {0, 1};
      mfForEachDesignRow(set, kRowInsert, v->layout, rows, v->design, pair);
      done = mfApplyInsertDesigns(set, v, 1, 0);
    } else if (id == WIN_BAR_DELETE && block->designCount > 1) {
      const int32_t pair[2] = {v->design, 1};
      mfForEachDesignRow(set, kRowDelete, v->layout, rows, v->design, pair);
      LeaveDesignObjects(v);
      done = mfApplyToLinkedBlocks(set, v->layout, v->block, v->design, 1, 1);
      // The view stays on the design that took the deleted one's place, or
      // on the new last one.
      if (done)
        mfSetCurrentCell(set, v, v->layout, v->block, std::clamp(v->design, 0, std::max(block->designCount - 1, 0)),
                         v->side, 1, 1, 0, 0, 1);
    }
    if (done) {
      appUpdateDesignPanel(set, 0, 0);
      r->panelsStale = 1;
    }
  } else {
    int32_t target = v->design;
    if (id == WIN_BAR_FIRST) target = 0;
    else if (id == WIN_BAR_PREV) target = v->design - 1;
    else if (id == WIN_BAR_NEXT) target = v->design + 1;
    else if (id == WIN_BAR_LAST) target = block->designCount - 1;
    else target = id - WIN_BAR_DESIGN0;
    // Previous on the first design or next on the last one lands on the current design again, and
    // the switch below is then skipped.
    target = std::clamp(target, 0, std::max(block->designCount - 1, 0));
    if (target != v->design) mfSetCurrentCell(set, v, v->layout, v->block, target, v->side, 1, 1, 0, 0, 1);
    mfClearDesignUndo(r->document);
  }
  winUpdateDesignBar(r);
  winReleaseViewDC(v);
  (void)bar;
}

}  // namespace

int32_t winCreateDesignBar(DOCWINSTR* r) {
  // A bar that exists already, or a window without a board, counts as success and nothing is made;
  // only a null r gives 0 here.
  if (!r || r->designBar || !r->boardWindow) return r ? 1 : 0;
  NAVBARSTR* bar = winMakeNavBar();
  if (!bar) return 0;
  if (!gxClassExists(kBarClass)) {
    GXWNDCLASS cls{0, BarProc, 0, gxGetAppRes(), kBarClass};
    gxRegisterClass(&cls);
  }
  gxRegisterButtonClass();
  bar->notifyCallback = Notify;
  bar->userData = r;
  // Must be set just before the window is made, since BarProc picks it up during the call. It is
  // cleared afterwards too, so that a creation that never reached BarProc leaves nothing for the
  // next window.
  g_pending = bar;
  const RECT none{};
  HWND window = gxCreateWindow(kBarClass, u"", WS_CHILD, &none, r->boardWindow, 0, gxGetAppRes(), bar);
  g_pending = nullptr;
  if (!window) {
    // Until the window exists nothing else owns the structure, so a failure frees it here;
    // afterwards winDestroyDesignBar does.
    winFreeNavBar(bar);
    return 0;
  }
  for (int32_t i = 0; i < WIN_BAR_DESIGN0; ++i) {
    bar->buttons[i] = gxCreateWindow(u"BCBUTTON", u"", 0x10004886u, &none, window, i, gxGetAppRes(), nullptr);
    SendMessage(bar->buttons[i], kButtonTip, 1, static_cast<LPARAM>(kTipIds[i]));
  }
  bar->controlCount = WIN_BAR_DESIGN0;
  r->designBar = window;
  RECT strip{};
  winGetDesignBarStrip(r->boardWindow, &strip);
  // Also makes the first design button, as the layout shows at least one. No refresh is asked for,
  // so enabling and visibility are first matched to the document by winUpdateDesignBar.
  winNavBarPlace(bar, strip, 0);
  ShowWindow(window, SW_SHOW);
  return 1;
}

int32_t winUpdateDesignBar(DOCWINSTR* r) {
  NAVBARSTR* bar = r ? winNavBarOf(r->designBar) : nullptr;
  if (!bar || !r->layoutSet || !r->view) return 1;
  BLOCKSTR* block = mfBlock(r->layoutSet, r->view->layout, r->view->block);
  if (!block) return 1;
  // Count first and without a refresh, then the current design with one, so the buttons are
  // updated once from a consistent pair.
  winNavBarSetCount(bar, block->designCount, 0);
  winNavBarSetCurrent(bar, r->view->design, 1);
  return 1;
}

int32_t winLayoutDesignBar(DOCWINSTR* r) {
  NAVBARSTR* bar = r ? winNavBarOf(r->designBar) : nullptr;
  if (!bar) return 0;
  RECT strip{};
  winGetDesignBarStrip(r->boardWindow, &strip);
  // If the strip has become too small the bar stays where it was, yet it is still shown.
  winNavBarPlace(bar, strip, 0);
  ShowWindow(r->designBar, SW_SHOW);
  return 0;
}

int32_t winDestroyDesignBar(DOCWINSTR* r) {
  if (!r || !r->designBar) return 1;
  HWND window = r->designBar;
  // Cleared before anything else, so winNavBarOf(r->designBar) finds no bar from here on and the
  // other functions leave it alone.
  r->designBar = HWND();
  NAVBARSTR* bar = winNavBarOf(window);
  // The pointer is fetched first, and the property goes before the structure is freed: messages
  // still reaching the window then find no structure instead of freed memory.
  RemoveProp(window, kBarProp);
  // The window goes when the posted close arrives; until then it answers
  // every message with 0.
  PostMessage(window, WM_CLOSE, 0, 0);
  winFreeNavBar(bar);
  return 1;
}

int32_t winDesignBarHeight(DOCWINSTR* r) {
  NAVBARSTR* bar = r ? winNavBarOf(r->designBar) : nullptr;
  if (bar) return winNavBarNeededSize(bar).cy;
  // Without a bar the height is measured on a temporary structure filled from the theme, with no
  // window made. If it cannot be allocated, the needed size of a null bar gives 0.
  NAVBARSTR* probe = winMakeNavBar();
  const int32_t h = winNavBarNeededSize(probe).cy;
  winFreeNavBar(probe);
  return h;
}

void winUpdateDesignStrip(DOCWINSTR* r, VIEWSTR* view) {
  if (!r || !r->layoutSet || !view) return;
  // The message carries 1 when at least one of the two rulers is on, and 0 only when both are off.
  appDesignPanelMessage(r->layoutSet, 261, 1243, (view->optionFlags & (VIEWF_HRULER | VIEWF_VRULER)) ? 1 : 0, 0);
}
