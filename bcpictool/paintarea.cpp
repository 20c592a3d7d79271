// The editor and its parent and children sharing the window's surface: the
// parent decides the part of the client area the editor uses (message
// 1421), and the editor's themed children ask it for what lies behind them
// (message 1141) so that they sit on the bar, the panel title or the
// picture area without a seam.
#include "editor.h"
#include "gxwin/gdi.h"

namespace pictool {

namespace {

constexpr int32_t kPanelWidth = 211, kTitleHeight = 27;

RECT Offset(const RECT& r, int32_t dx, int32_t dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

RECT bcPictureEditor::QueryPaintArea(HDC dc) const {
  RECT client{};
  if (!IsWindow(window_)) return client;
  GetClientRect(window_, &client);
  const HWND parent = GetParent(window_);
  if (!parent) return client;
  const bool own = !dc;
  if (own) dc = gxGetDC(window_);
  PaintAreaQuery query{dc, 4098, static_cast<uint32_t>(gxGetWindowId(window_)), 1, client};
  SendMessage(parent, kMsgPaintArea, static_cast<WPARAM>(query.id), reinterpret_cast<LPARAM>(&query));
  if (own && dc) gxReleaseDC(window_, dc);
  return query.rect;
}

int32_t bcPictureEditor::OnChildBackground(const ChildBackgroundRequest* request) {
  if (!request || !request->dc || !IsWindow(request->child) || !IsWindow(window_)) return 0;
  HDC dc = request->dc;
  // A point of the editor's client area plus (dx, dy) is the same point in
  // the child's.
  POINT editor{0, 0}, child{0, 0};
  ClientToScreen(window_, &editor);
  ClientToScreen(request->child, &child);
  const int32_t dx = editor.x - child.x, dy = editor.y - child.y;
  RECT client{};
  GetClientRect(window_, &client);
  const intptr_t kind = GetProp(request->child, u"BACKGROUND");
  if (kind == 1) {
    // The bottom bar, without the panel page's frame.
    const RECT c = Offset(client, dx, dy);
    DrawToolsBackground(dc, c, c, true);
    return 0;
  }
  if (kind == 3) {
    const RECT area = QueryPaintArea(HDC());
    const RECT band{area.right - kPanelWidth, area.top, area.right, area.top + kTitleHeight};
    DrawPanelTitle(dc, Offset(band, dx, dy));
    return 0;
  }
  // The editor's window rectangle in the child's coordinates, for the
  // parent first.
  RECT whole{};
  GetWindowRect(window_, &whole);
  RECT behind = Offset(whole, request->x - child.x, request->y - child.y);
  if (HWND parent = GetParent(window_)) {
    ParentBackgroundRequest ask{request->child, 14, &behind};
    SendMessage(parent, kMsgParentBackground, static_cast<WPARAM>(gxGetWindowId(window_)),
                reinterpret_cast<LPARAM>(&ask));
  }
  if (kind == 2) {
    gxFillRect(dc, &behind, BackgroundBrush());
    return 0;
  }
  // The picture area as the editor paints it, moved under the child.
  RECT inside{};
  GetClientRect(request->child, &inside);
  const RECT clip = Offset(inside, -dx, -dy);
  const int32_t saved = gxSaveDC(dc);
  POINT origin{};
  gxGetViewportOrg(dc, &origin);
  gxSetViewportOrg(dc, origin.x + dx, origin.y + dy, nullptr);
  gxIntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  DrawPicture(dc, clip);
  gxSetViewportOrg(dc, origin.x, origin.y, nullptr);
  if (saved) gxRestoreDC(dc, saved);
  return 0;
}

}  // namespace pictool
