// The frames of MDI children: drawn by the library in the MDI client around
// each child's rectangle, and operated by the mouse (activation, the
// caption's buttons, moving by the caption, sizing by the borders); the
// maximise and restore of a child and a maximised child following the
// client's size.
#include "gxwin/mdiframe.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gxwin/cursorimages.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/menubar.h"
#include "gxwin/scrollbar.h"
#include "internal.h"

namespace {

// A child's window rectangle is its inner area alone. The border and caption lie outside it, so
// frame code adds these sizes to the rectangle and never takes them from the child's own space.
constexpr int32_t kBorder = GXMDI_FRAME_BORDER, kCaption = GXMDI_FRAME_CAPTION;
constexpr int32_t kButtonW = GXMDI_FRAME_BUTTON_W, kButtonH = GXMDI_FRAME_BUTTON_H, kGap = GXMDI_FRAME_GAP;

bool IsMdiClient(HWND w) {
  char16_t name[16] = {};
  return w && GetClassName(w, name, 16) > 0 && gxw::SameName(name, u"MDICLIENT");
}

// Whether a window shows a frame, with its rectangle in the client.
bool Framed(HWND child, RECT* rect) {
  const uint32_t style = gxw::WindowStyle(child);
  // WS_CAPTION is made of two style bits, so the whole mask is compared; a plain non-zero test
  // would also accept a window with only a thin border.
  if ((style & WS_CAPTION) != WS_CAPTION || !(style & WS_VISIBLE) || (style & WS_MAXIMIZE)) return false;
  if (!IsMdiClient(GetParent(child))) return false;
  return GetWindowRect(child, rect) != 0;
}

struct Parts {
  RECT frame{}, caption{}, close{}, maximize{}, minimize{};
  bool hasClose = false, hasMaximize = false, hasMinimize = false, sizable = false;
};

// The right and bottom edges are excluded, so a point on the seam of two adjoining rectangles
// belongs to just one, and an empty rectangle holds no point.
bool In(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void OffsetRect(RECT* r, int32_t dx, int32_t dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

bool EqualRect(const RECT* a, const RECT* b) {
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Lays the buttons out from the caption's right end; a missing one keeps an empty rectangle and
// takes no room. With a caption ending at 200, a gap of 2 and buttons 16 wide, close spans 182 to
// 198 and maximise 164 to 180; without close, maximise would take 182 to 198.
Parts PartsOf(const RECT& r, uint32_t style) {
  Parts p;
  p.frame = RECT{r.left - kBorder, r.top - kBorder - kCaption, r.right + kBorder, r.bottom + kBorder};
  p.caption = RECT{r.left, r.top - kCaption, r.right, r.top};
  // A minimised child is its caption bar: restore in place of minimise,
  // and no sizing.
  const bool iconic = (style & WS_MINIMIZE) != 0;
  p.sizable = (style & WS_THICKFRAME) != 0 && !iconic;
  const int32_t top = p.caption.top + (kCaption - kButtonH) / 2;
  int32_t right = p.caption.right - kGap;
  auto next = [&](RECT* button, bool has) {
    if (!has) return;
    *button = RECT{right - kButtonW, top, right, top + kButtonH};
    right -= kButtonW + kGap;
  };
  p.hasClose = (style & WS_SYSMENU) != 0;
  p.hasMaximize = (style & WS_MAXIMIZEBOX) != 0;
  // A minimised child gets this button even without WS_MINIMIZEBOX, since it is then the one that
  // restores it.
  p.hasMinimize = (style & WS_MINIMIZEBOX) != 0 || iconic;
  next(&p.close, p.hasClose);
  next(&p.maximize, p.hasMaximize);
  next(&p.minimize, p.hasMinimize);
  return p;
}

// The part of a child's frame at a point of the client: HTNOWHERE outside
// the frame, HTCLIENT inside the child.
int32_t HitOf(const RECT& r, const Parts& p, int32_t x, int32_t y) {
  // The order of the tests matters: the buttons lie inside the caption and must be tried before
  // it, and whatever is left after the caption is border.
  if (!In(p.frame, x, y)) return HTNOWHERE;
  if (In(r, x, y)) return HTCLIENT;
  if (p.hasClose && In(p.close, x, y)) return HTCLOSE;
  if (p.hasMaximize && In(p.maximize, x, y)) return HTMAXBUTTON;
  if (p.hasMinimize && In(p.minimize, x, y)) return HTMINBUTTON;
  if (In(p.caption, x, y)) return HTCAPTION;
  if (!p.sizable) return HTBORDER;
  // The top is measured from the caption, not from the child, so a point beside the caption counts
  // as left or right and only the small squares at the frame's corners size two ways.
  const bool left = x < r.left, right = x >= r.right, top = y < p.caption.top, bottom = y >= r.bottom;
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  return HTBOTTOM;
}

// Returns a copy, so a loop that sends messages to the children, as MdiClientSized does through
// Place, walks its own list.
std::vector<HWND> ChildrenOf(HWND client) {
  int32_t n = 0;
  const HWND* kids = gxGetChildren(client, &n);
  return std::vector<HWND>(kids, kids + n);
}

// The last child in the list is taken as the active one; FrameAt likewise searches from the end to
// meet the topmost first.
HWND ActiveOf(HWND client) {
  const std::vector<HWND> kids = ChildrenOf(client);
  return kids.empty() ? HWND() : kids.back();
}

// The topmost child whose frame holds a point of the client, and the part
// there; none when the point is in a child's own area first.
HWND FrameAt(HWND client, int32_t x, int32_t y, int32_t* hit) {
  const std::vector<HWND> kids = ChildrenOf(client);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    RECT r{};
    if (!IsWindowVisible(*it) || !GetWindowRect(*it, &r)) continue;
    // A child's own area hides the frames beneath it, so the search stops here with no frame
    // instead of going on to a lower child. A minimised child is exempt, as only its caption bar
    // counts.
    if (In(r, x, y) && !IsIconic(*it)) return HWND();
    if (!Framed(*it, &r)) continue;
    const int32_t h = HitOf(r, PartsOf(r, gxw::WindowStyle(*it)), x, y);
    if (h == HTNOWHERE) continue;
    *hit = h;
    return *it;
  }
  return HWND();
}

// Drawing, in the client's coordinates moved by `shift`.
void Fill(HDC dc, RECT r, POINT shift, COLORREF colour) {
  // The rectangle came by value, so shifting it leaves the caller's parts in client coordinates.
  OffsetRect(&r, shift.x, shift.y);
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

void Line(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, POINT shift) {
  HPEN pen = gxCreatePen(0, 0, GX_SYSCOLOR(18));
  if (!pen) return;
  HPEN old = gxSelectPen(dc, pen);
  gxMoveTo(dc, x0 + shift.x, y0 + shift.y, nullptr);
  gxLineTo(dc, x1 + shift.x, y1 + shift.y);
  // The former pen goes back into the dc before the new one is deleted, because a pen must not be
  // deleted while it is selected.
  gxSelectPen(dc, old);
  gxDeletePen(pen);
}

// Differs from the hit codes of the buttons, so the restore picture can be drawn while hit tests
// and the held state go on using HTMAXBUTTON or HTMINBUTTON.
constexpr int32_t kRestoreGlyph = -1;

void Button(HDC dc, const RECT& b, int32_t kind, POINT shift, bool pressed) {
  Fill(dc, b, shift, GX_SYSCOLOR(pressed ? 16 : GX_COLOR_BTNFACE));
  RECT edge = b;
  OffsetRect(&edge, shift.x, shift.y);
  if (HBRUSH f = gxCreateSolidBrush(GX_SYSCOLOR(16))) {
    gxFrame(dc, &edge, 1, 1, f);
    gxDeleteBrush(f);
  }
  // The glyph's box, inset from the button's edges by 4 pixels at the sides and 3 above and below;
  // every glyph is drawn from these four values.
  const int32_t l = b.left + 4, t = b.top + 3, r = b.right - 4, bo = b.bottom - 3;
  if (kind == HTCLOSE) {
    Line(dc, l, t, r, bo, shift);
    Line(dc, l, bo - 1, r, t - 1, shift);
  } else if (kind == kRestoreGlyph) {
    // Two boxes, one behind the other.
    Fill(dc, RECT{l + 2, t, r, t + 1}, shift, GX_SYSCOLOR(18));
    Fill(dc, RECT{r - 1, t, r, bo - 2}, shift, GX_SYSCOLOR(18));
    Fill(dc, RECT{l, t + 2, r - 2, t + 4}, shift, GX_SYSCOLOR(18));
    Fill(dc, RECT{l, t + 2, l + 1, bo}, shift, GX_SYSCOLOR(18));
    Fill(dc, RECT{r - 3, t + 2, r - 2, bo}, shift, GX_SYSCOLOR(18));
    Fill(dc, RECT{l, bo - 1, r - 2, bo}, shift, GX_SYSCOLOR(18));
  } else if (kind == HTMAXBUTTON) {
    Fill(dc, RECT{l, t, r, t + 2}, shift, GX_SYSCOLOR(18));
    Fill(dc, RECT{l, t, l + 1, bo}, shift, GX_SYSCOLOR(18));
    Fill(dc, RECT{r - 1, t, r, bo}, shift, GX_SYSCOLOR(18));
    Fill(dc, RECT{l, bo - 1, r, bo}, shift, GX_SYSCOLOR(18));
  } else {
    Fill(dc, RECT{l, bo - 2, r, bo}, shift, GX_SYSCOLOR(18));
  }
}

// The button being held, for its pressed look.
HWND g_heldChild;
// Goes to 0 while the pointer is off the held button, so the button looks released, and comes back
// when the pointer returns; g_heldChild stays set until the press ends.
int32_t g_heldButton = 0;

void DrawFrame(HDC dc, HWND child, const RECT& r, POINT shift) {
  const Parts p = PartsOf(r, gxw::WindowStyle(child));
  const bool active = ActiveOf(GetParent(child)) == child;
  const COLORREF border = GX_SYSCOLOR(active ? 10 : 11);
  // The four bands around the child, never over it.
  Fill(dc, RECT{p.frame.left, p.frame.top, p.frame.right, r.top}, shift, border);
  // The side bands start at the child's top and the bottom band fits between them, so together
  // with the full-width top band they meet without overlapping.
  Fill(dc, RECT{p.frame.left, r.top, r.left, p.frame.bottom}, shift, border);
  Fill(dc, RECT{r.right, r.top, p.frame.right, p.frame.bottom}, shift, border);
  Fill(dc, RECT{r.left, r.bottom, r.right, p.frame.bottom}, shift, border);
  // Painted after the top band, which also covers the caption's area and would otherwise wipe it
  // out.
  Fill(dc, p.caption, shift, GX_SYSCOLOR(active ? 2 : 3));
  // The child's text, cut before the buttons.
  int32_t textRight = p.caption.right;
  // The leftmost button present sets the limit; absent ones have empty rectangles and are passed
  // over. With the leftmost button at 164 and a gap of 2, the text is clipped at 162.
  for (const RECT* b : {&p.close, &p.maximize, &p.minimize})
    if (b->right > b->left) textRight = std::min(textRight, b->left - kGap);
  char16_t text[256] = {};
  const int32_t length = GetWindowText(child, text, 256);
  if (length > 0 && textRight > p.caption.left + 4) {
    RECT clip{p.caption.left + 4, p.caption.top, textRight, p.caption.bottom};
    OffsetRect(&clip, shift.x, shift.y);
    // The dc belongs to the caller, so its text colour and alignment are kept and put back after
    // the text.
    const COLORREF before = gxSetTextColor(dc, GX_SYSCOLOR(active ? 9 : 19));
    const int32_t align = gxSetTextAlign(dc, 0);
    gxExtTextOut(dc, clip.left, clip.top + 3, 4, &clip, text, length, nullptr);
    gxSetTextAlign(dc, align);
    gxSetTextColor(dc, before);
  }
  const bool held = g_heldChild == child;
  if (p.hasClose) Button(dc, p.close, HTCLOSE, shift, held && g_heldButton == HTCLOSE);
  if (p.hasMaximize) Button(dc, p.maximize, HTMAXBUTTON, shift, held && g_heldButton == HTMAXBUTTON);
  if (p.hasMinimize)
    Button(dc, p.minimize, IsIconic(child) ? kRestoreGlyph : HTMINBUTTON, shift, held && g_heldButton == HTMINBUTTON);
}

// Gives a child a new rectangle in the client and tells it (WM_SIZE with
// SIZE_RESTORED 0 or SIZE_MAXIMIZED 2).
void Place(HWND child, const RECT& r, WPARAM kind = 0) {
  RECT was{};
  GetWindowRect(child, &was);
  // An unchanged rectangle ends the call here: nothing is moved, sent or repainted.
  if (EqualRect(&was, &r)) return;
  MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
  // The casts keep the low 16 bits, so a negative position survives the packing: -5 travels as
  // 65531 and reads as -5 again once taken as a signed 16-bit value, as PointOf does.
  if (was.left != r.left || was.top != r.top)
    SendMessage(child, WM_MOVE, 0, MAKELPARAM(static_cast<uint16_t>(r.left), static_cast<uint16_t>(r.top)));
  if (was.right - was.left != r.right - r.left || was.bottom - was.top != r.bottom - r.top)
    SendMessage(child, WM_SIZE, kind,
                MAKELPARAM(static_cast<uint16_t>(r.right - r.left), static_cast<uint16_t>(r.bottom - r.top)));
  // The frame is drawn outside the child's rectangle, so the client must be repainted both where
  // the frame was and where it now stands.
  if (HWND client = GetParent(child)) InvalidateRect(client, nullptr, 1);
}

// Where each child stood before it was maximised.
std::map<uint32_t, RECT>* g_restore = nullptr;

// A press held on a frame.
struct Drag {
  HWND client, child;
  // The hit code of the part pressed; it decides whether Follow tracks a button, moves the child
  // or sizes it.
  int32_t hit = 0;
  POINT start{};
  RECT rect{};  // the child's rectangle as the press began
  // Whether the pointer is on the pressed button. It starts true because the press landed there,
  // and a release acts only while it is true.
  bool over = true;
  // The client's procedure before DragProc took its place, used to pass messages on and put back
  // by EndDrag.
  WNDPROC proc = nullptr;
};
// Set only while a press is held. There is one for all clients, so a new press must end the former
// one first.
Drag* g_drag = nullptr;

// The halves are read as signed, because with the mouse captured the pointer can go left of or
// above the client and give negative coordinates.
POINT PointOf(LPARAM l) { return POINT{static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l))}; }

void EndDrag() {
  if (!g_drag) return;
  // The state is copied and cleared before anything else. Releasing the capture can itself bring
  // WM_CAPTURECHANGED, which must find the press already over and the former procedure back in
  // place.
  Drag d = *g_drag;
  delete g_drag;
  g_drag = nullptr;
  g_heldChild = HWND();
  g_heldButton = 0;
  if (IsWindow(d.client) && d.proc) gxSetWindowProc(d.client, d.proc);
  if (gxGetCapture() == d.client) gxReleaseCapture();
  if (IsWindow(d.client)) InvalidateRect(d.client, nullptr, 1);
}

bool IsButton(int32_t hit) { return hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON; }

// Carries the press to a new pointer position. The caller must have checked that g_drag is set.
void Follow(POINT at) {
  Drag& d = *g_drag;
  // The child may have been destroyed while the press was held.
  if (!IsWindow(d.child)) return;
  if (IsButton(d.hit)) {
    RECT r{};
    GetWindowRect(d.child, &r);
    const Parts p = PartsOf(r, gxw::WindowStyle(d.child));
    const RECT& b = d.hit == HTCLOSE ? p.close : d.hit == HTMAXBUTTON ? p.maximize : p.minimize;
    const bool over = In(b, at.x, at.y);
    if (over != d.over) {
      d.over = over;
      g_heldButton = over ? d.hit : 0;
      InvalidateRect(d.client, nullptr, 1);
    }
    return;
  }
  const int32_t dx = at.x - d.start.x, dy = at.y - d.start.y;
  // Works from the rectangle at the start of the press, not the current one, so steps do not add
  // up and a pointer that overshoots a limit picks the edge up again on its way back.
  RECT r = d.rect;
  if (d.hit == HTCAPTION) {
    OffsetRect(&r, dx, dy);
  } else {
    const bool left = d.hit == HTLEFT || d.hit == HTTOPLEFT || d.hit == HTBOTTOMLEFT;
    const bool right = d.hit == HTRIGHT || d.hit == HTTOPRIGHT || d.hit == HTBOTTOMRIGHT;
    const bool top = d.hit == HTTOP || d.hit == HTTOPLEFT || d.hit == HTTOPRIGHT;
    const bool bottom = d.hit == HTBOTTOM || d.hit == HTBOTTOMLEFT || d.hit == HTBOTTOMRIGHT;
    // The limit stops the moving edge and leaves the opposite one alone. For a child from 100 to
    // 300, a minimum width of 120 and a pull of 150 to the right, the left edge stops at 180
    // instead of 250.
    if (left) r.left = std::min(r.left + dx, r.right - GXMDI_FRAME_MIN_W);
    if (right) r.right = std::max(r.right + dx, r.left + GXMDI_FRAME_MIN_W);
    // The height may shrink to nothing but not below, as the caption lies outside the rectangle
    // and remains to be grabbed.
    if (top) r.top = std::min(r.top + dy, r.bottom);
    if (bottom) r.bottom = std::max(r.bottom + dy, r.top);
  }
  Place(d.child, r);
}

// The client's procedure while a press on a frame holds it.
LRESULT DragProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_drag || g_drag->client != window) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      Follow(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP: {
      Follow(PointOf(lParam));
      const Drag d = *g_drag;
      // The press is ended before the command goes out, so the child's handler runs with the
      // capture released and the client's own procedure restored. The copy above is needed because
      // this call deletes g_drag.
      EndDrag();
      if (IsButton(d.hit) && d.over && IsWindow(d.child))
        SendMessage(d.child, WM_SYSCOMMAND,
                    d.hit == HTCLOSE       ? SC_CLOSE
                    : d.hit == HTMAXBUTTON ? SC_MAXIMIZE
                    : IsIconic(d.child)    ? SC_RESTORE
                                           : SC_MINIMIZE,
                    0);
      return 0;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
    case WM_DESTROY: {
      // Read before EndDrag deletes the state, so that the client's own procedure still receives
      // the message that broke off the press.
      WNDPROC proc = g_drag->proc;
      EndDrag();
      return proc ? proc(window, message, wParam, lParam) : 0;
    }
    // Further presses are swallowed, so no second drag begins inside the first.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return 0;
    default: {
      WNDPROC proc = g_drag->proc;
      return proc ? proc(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
    }
  }
}

uint32_t SizingCursor(int32_t hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return GX_IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
      return GX_IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return GX_IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return GX_IDC_SIZENESW;
    default:
      return GX_IDC_ARROW;
  }
}

}  // namespace

namespace gxw {

// For a client, its children's frames are drawn in list order, so the topmost child's comes last
// and lies over the others. For a single child, only its own frame is drawn.
void DrawMdiFrames(HWND window, HDC dc) {
  RECT r{};
  if (IsMdiClient(window)) {
    for (HWND child : ChildrenOf(window))
      if (Framed(child, &r)) DrawFrame(dc, child, r, POINT{0, 0});
  } else if (Framed(window, &r)) {
    // Over whatever the children below drew: the dc stands for the child.
    DrawFrame(dc, window, r, POINT{-r.left, -r.top});
  }
}

// True means the message fell on a frame and was dealt with, with the result set to 0; false
// leaves both the message and the result to the caller.
bool MdiClientMessage(HWND client, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK && message != WM_MOUSEMOVE) return false;
  const POINT at = PointOf(lParam);
  int32_t hit = HTNOWHERE;
  HWND child = FrameAt(client, at.x, at.y, &hit);
  if (!child) return false;
  *result = 0;
  if (message == WM_MOUSEMOVE) {
    gxSetCursor(gxLoadCursor(nullptr, SizingCursor(hit)));
    return true;
  }
  if (ActiveOf(client) != child) SendMessage(client, WM_MDIACTIVATE, child.id, 0);
  // Activation sends messages whose handlers may destroy the child, so it is checked again before
  // use.
  if (!IsWindow(child)) return true;
  if (message == WM_LBUTTONDBLCLK) {
    if (hit == HTCAPTION && (gxw::WindowStyle(child) & WS_MAXIMIZEBOX))
      SendMessage(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    return true;
  }
  // A border that cannot size still activates its child and takes the press, but starts no drag.
  if (hit == HTBORDER) return true;
  // Must come before the procedure is exchanged below: with an earlier press still in force,
  // DragProc would be saved as the client's former procedure and would pass messages to itself
  // without end.
  EndDrag();
  g_drag = new Drag();
  g_drag->client = client;
  g_drag->child = child;
  g_drag->hit = hit;
  g_drag->start = at;
  GetWindowRect(child, &g_drag->rect);
  if (IsButton(hit)) {
    g_heldChild = child;
    g_heldButton = hit;
  }
  // The capture keeps the moves and the release coming to the client when the pointer leaves it.
  gxSetCapture(client);
  g_drag->proc = gxSetWindowProc(client, DragProc);
  InvalidateRect(client, nullptr, 1);
  return true;
}

bool MdiChildSysCommand(HWND child, uint32_t command) {
  HWND client = GetParent(child);
  if (!IsMdiClient(client)) return false;
  RECT area{};
  GetClientRect(client, &area);
  // Where a child stands before it is maximised or minimised is kept once.
  auto remember = [&] {
    // A child already maximised or minimised keeps its first entry, so going from minimised to
    // maximised and then restoring leads back to the ordinary rectangle. This is also why it must
    // run before ShowWindow changes the state.
    if (IsZoomed(child) || IsIconic(child)) return;
    RECT r{};
    GetWindowRect(child, &r);
    if (!g_restore) g_restore = new std::map<uint32_t, RECT>();
    (*g_restore)[child.id] = r;
  };
  // The menu bar shows the buttons of a maximised child.
  InvalidateRect(gxMenuBarWindow(), nullptr, 1);
  if (command == SC_MINIMIZE) {
    remember();
    // Its caption bar along the client's bottom, after the others there.
    int32_t slot = 0;
    for (HWND other : ChildrenOf(client))
      if (other != child && IsIconic(other)) ++slot;
    ShowWindow(child, SW_MINIMIZE);
    // Each earlier minimised child takes one bar and its two borders. With borders of 3 and bars
    // 160 wide, the third (slot 2) starts at 3 + 2 * 166 = 335.
    const int32_t left = kBorder + slot * (GXMDI_FRAME_ICON_W + 2 * kBorder), y = area.bottom - kBorder;
    // The rectangle has no height, because the caption bar above it is all that shows; its lower
    // border ends at the client's bottom.
    Place(child, RECT{left, y, left + GXMDI_FRAME_ICON_W, y}, 1);
    return true;
  }
  if (command == SC_MAXIMIZE) {
    remember();
    ShowWindow(child, SW_SHOWMAXIMIZED);
    Place(child, area, 2);
    return true;
  }
  if (command == SC_RESTORE) {
    RECT r{};
    // The current rectangle serves when none was remembered. A remembered one is erased once used,
    // so the next maximise or minimise records afresh.
    GetWindowRect(child, &r);
    if (g_restore) {
      auto it = g_restore->find(child.id);
      if (it != g_restore->end()) {
        r = it->second;
        g_restore->erase(it);
      }
    }
    ShowWindow(child, SW_RESTORE);
    // A frame that would stand outside the client comes just inside it.
    if ((gxw::WindowStyle(child) & WS_CAPTION) == WS_CAPTION &&
        (r.left - kBorder < 0 || r.top - kBorder - kCaption < 0 || r.right + kBorder > area.right ||
         r.bottom + kBorder > area.bottom))
      r = RECT{kBorder, kBorder + kCaption, std::max(kBorder, area.right - kBorder),
               std::max(kBorder + kCaption, area.bottom - kBorder)};
    // A captioned child whose frame overran any side now fills the client instead of keeping its
    // size. With a client of 400 by 300, a border of 3 and a caption of 20, it gets 3, 23, 397,
    // 297; in a tiny client the limits keep width and height from going negative.
    Place(child, r);
    return true;
  }
  return false;
}

MaximizedButtons MaximizedChildButtons(int32_t barWidth, int32_t barHeight) {
  MaximizedButtons b;
  if (!IsMdiClient(mnhWndMDIClient)) return b;
  const HWND child = ActiveOf(mnhWndMDIClient);
  const uint32_t style = child ? gxw::WindowStyle(child) : 0;
  // Without a visible, maximised active child, the result has no child set, which
  // MaximizedButtonAt and DrawMaximizedButtons take as nothing to do.
  if (!child || !(style & WS_VISIBLE) || !(style & WS_MAXIMIZE)) return b;
  b.child = child;
  // In a bar lower than a button, the button starts at the bar's top instead of above it.
  const int32_t top = std::max((barHeight - kButtonH) / 2, 0);
  int32_t right = barWidth - kGap;
  // From the right: close, restore, minimise, as a frame's caption lays
  // them out.
  for (auto [button, has] : {std::pair{&b.close, (style & WS_SYSMENU) != 0},
                             std::pair{&b.restore, (style & WS_MAXIMIZEBOX) != 0},
                             std::pair{&b.minimize, (style & WS_MINIMIZEBOX) != 0}}) {
    if (!has) continue;
    *button = RECT{right - kButtonW, top, right, top + kButtonH};
    right -= kButtonW + kGap;
  }
  return b;
}

int32_t MaximizedButtonAt(const MaximizedButtons& b, int32_t x, int32_t y) {
  if (!b.child) return 0;
  if (In(b.close, x, y)) return HTCLOSE;
  // The restore button goes by HTMAXBUTTON here; DrawMaximizedButtons expects the same code for
  // the held button and MaximizedButtonCommand turns it into SC_RESTORE.
  if (In(b.restore, x, y)) return HTMAXBUTTON;
  if (In(b.minimize, x, y)) return HTMINBUTTON;
  return 0;
}

void DrawMaximizedButtons(HDC dc, const MaximizedButtons& b, int32_t held) {
  if (!b.child) return;
  const POINT none{0, 0};
  if (b.minimize.right > b.minimize.left) Button(dc, b.minimize, HTMINBUTTON, none, held == HTMINBUTTON);
  if (b.restore.right > b.restore.left) Button(dc, b.restore, kRestoreGlyph, none, held == HTMAXBUTTON);
  if (b.close.right > b.close.left) Button(dc, b.close, HTCLOSE, none, held == HTCLOSE);
}

// Anything other than the close and restore codes becomes SC_MINIMIZE, even the 0 that stands for
// no button, so callers must rule out 0 first.
uint32_t MaximizedButtonCommand(int32_t hit) {
  return hit == HTCLOSE ? SC_CLOSE : hit == HTMAXBUTTON ? SC_RESTORE : SC_MINIMIZE;
}

// Only maximised children follow the new size; others stay where they are, and the remembered
// rectangles are not touched.
void MdiClientSized(HWND client) {
  if (!IsMdiClient(client)) return;
  RECT area{};
  GetClientRect(client, &area);
  for (HWND child : ChildrenOf(client))
    if (IsZoomed(child)) Place(child, area, 2);
}

}  // namespace gxw
