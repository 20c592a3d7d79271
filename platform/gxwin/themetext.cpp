// Theme controls' text in the theme's colours, and their content
// rectangles from the theme's margins.
#include "gxwin/themetext.h"

#include <string>

#include "gxwin/gxwin.h"
#include "internal.h"

namespace {

// Text colours of the default theme (0x00BBGGRR) by state: normal, hot,
// disabled.
struct TextColours {
  const char16_t* control;
  COLORREF normal, hot, disabled;
};
constexpr TextColours kTextColours[] = {
    {u"pmpic_panel_title", 0xFFFFFF, 0xFFFFFF, 0xC0C0C0},
    {u"pmpic_edit_caption", 0x505050, 0x000000, 0xA0A0A0},
};

// Null for a null name or a control without a row; the drawing then keeps the text colour the
// device context already has.
const TextColours* ColoursOf(const char16_t* control) {
  if (!control) return nullptr;
  for (const TextColours& c : kTextColours)
    if (gxw::SameName(control, c.control)) return &c;
  return nullptr;
}

// A failed measurement counts as width 0, so such a line is taken to fit and is not shortened.
int32_t Width(HDC dc, const std::u16string& s) {
  SIZE size{};
  return gxGetTextExtent(dc, s.c_str(), static_cast<int32_t>(s.size()), &size) ? size.cx : 0;
}

}  // namespace

int32_t gxThemeDrawControlText(HWND, GXDC* dc, const char16_t* control, int32_t state, const char16_t* text,
                               int32_t length, uint32_t flags, const RECT* rect) {
  if (!dc || !rect || !text) return 0;
  // A negative length means the text ends at its null. The line is a copy because the steps below
  // edit it.
  std::u16string line = length < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(length));
  if (flags & GX_TT_SINGLELINE)
    for (char16_t& c : line)
      if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  // Nothing to draw still counts as drawn; 0 is kept for missing arguments.
  if (line.empty()) return 1;
  const int32_t room = rect->right - rect->left;
  // With units 7 pixels wide and 50 pixels of room, nine units (63) are too wide, and four units
  // plus the dots (49) are what remains.
  if ((flags & GX_TT_ELLIPSIS) && Width(dc, line) > room) {
    // Units come off the end until the rest and the dots fit (at least the
    // dots are drawn).
    while (!line.empty() && Width(dc, line + u"...") > room) line.pop_back();
    line += u"...";
  }
  int32_t y = rect->top;
  if (flags & GX_TT_VCENTRE) {
    SIZE size{};
    // A 16 pixel line in a rectangle from 10 to 40 starts at 10 + (30 - 16) / 2 = 17. If measuring
    // fails, it stays at the top.
    if (gxGetTextExtent(dc, line.c_str(), static_cast<int32_t>(line.size()), &size))
      y = rect->top + (rect->bottom - rect->top - size.cy) / 2;
  }
  // Saved before the alignment, clip and colour change, so that none of them stays behind in the
  // caller's device context.
  const int32_t saved = gxSaveDC(dc);
  gxSetTextAlign(dc, 0);  // the point is the top of the line
  if (flags & GX_TT_CLIP) gxIntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (flags & GX_TT_THEMECOLOUR) {
    if (const TextColours* c = ColoursOf(control)) {
      COLORREF colour = c->normal;
      if (flags & GX_TT_STATECOLOUR) {
        // Any state other than hot and disabled, pressed included, keeps the normal colour.
        if (state == GX_THEME_HOT) colour = c->hot;
        else if (state == GX_THEME_DISABLED) colour = c->disabled;
      }
      gxSetTextColor(dc, colour);
    }
  }
  gxExtTextOut(dc, rect->left, y, (flags & GX_TT_CLIP) ? 4 : 0, rect, line.c_str(), static_cast<int32_t>(line.size()),
               nullptr);
  if (saved) gxRestoreDC(dc, saved);
  return 1;
}

int32_t gxThemeGetContentRect(HWND window, GXDC* dc, const char16_t* control, int32_t state, const RECT* bounds,
                              RECT* content) {
  // The bounds are copied out before the theme is asked, so a caller that gets 0 still holds the
  // whole rectangle as its content.
  if (!bounds || !content) return 0;
  *content = *bounds;
  if (!control || !control[0]) return 0;
  RECT margins{};
  // Adding a name that is already registered returns its existing number, which serves here as the
  // part. Margins 6, 4, 6, 4 turn 0, 0, 100, 50 into 6, 4, 94, 46.
  if (!gxThemeGetPropertyRect(window, dc, static_cast<int32_t>(gxThemeAddControl(control)), state, u"ContentMargins",
                              &margins))
    return 0;
  content->left += margins.left;
  content->top += margins.top;
  content->right -= margins.right;
  content->bottom -= margins.bottom;
  return 1;
}
