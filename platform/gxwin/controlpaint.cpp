// The library's look of the standard controls (gxwin/controlpaint.h).
#include "gxwin/controlpaint.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "gxwin/gdifaces.h"
#include "internal.h"

namespace {

// Paints labels, push buttons, check boxes, radio buttons and group boxes from filled rectangles,
// frames and text, and makes the font they share. A label is first parsed into its shown text and
// mnemonic, then drawn line by line, and the rectangle it covered comes back so that the focus
// rectangle can be put around it. Brushes, pens and fonts are made for each call and deleted
// before it returns. The only state kept between calls is the test face, which the mutex guards.
std::mutex g_faceMutex;
std::u16string g_testFace;  // empty: the desktop's face

constexpr COLORREF kWhite = 0xFFFFFF, kShadow = 0x808080, kDarkShadow = 0x404040;

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  // Empty or inverted rectangles are dropped here, so callers can shrink a rectangle without
  // checking each piece.
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = gxCreateSolidBrush(colour);
  if (!b) return;
  gxFillRect(dc, &r, b);
  gxDeleteBrush(b);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = gxCreateSolidBrush(colour);
  if (!b) return;
  gxFrame(dc, &r, 1, 1, b);
  gxDeleteBrush(b);
}

// Two-colour edge: top and left in one colour, bottom and right in another.
void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left lines stop one pixel short, which leaves the top right and bottom left
  // corners to the second colour.
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

COLORREF Darker(COLORREF c) {
  // Each channel keeps seven eighths of its value, so 192 becomes 168.
  const uint32_t r = (c & 0xFF) * 7 / 8, g = ((c >> 8) & 0xFF) * 7 / 8, b = ((c >> 16) & 0xFF) * 7 / 8;
  return r | (g << 8) | (b << 16);
}
COLORREF Lighter(COLORREF c) {
  // Moves a channel a third of the way to 255: 192 gains 63 / 3 = 21 and becomes 213. It cannot
  // pass 255, so nothing carries into the next channel.
  auto up = [](uint32_t v) { return v + (255 - v) / 3; };
  return up(c & 0xFF) | (up((c >> 8) & 0xFF) << 8) | (up((c >> 16) & 0xFF) << 16);
}

// A label as shown: its '&' marks taken out, the place of the mnemonic
// (-1 none).
struct Shown {
  std::u16string text;
  // An index into the shown text, not into the label with its marks.
  int32_t mnemonic = -1;
};
Shown Parse(const char16_t* label, bool prefix) {
  Shown s;
  if (!label) return s;
  for (const char16_t* p = label; *p; ++p) {
    if (prefix && *p == u'&') {
      // A doubled mark is one literal '&' and sets no mnemonic: "Save && E&xit" shows as "Save &
      // Exit" with the mnemonic at index 8.
      if (p[1] == u'&') {
        s.text.push_back(u'&');
        ++p;
        continue;
      }
      if (!p[1]) break;
      // The first single mark wins; later ones are still taken out of the text. A mark at the very
      // end is dropped as well, having no character to point at.
      if (s.mnemonic < 0) s.mnemonic = static_cast<int32_t>(s.text.size());
      continue;
    }
    s.text.push_back(*p);
  }
  return s;
}

int32_t Width(HDC dc, const std::u16string& text, size_t from, size_t count) {
  if (count == 0) return 0;
  SIZE size{};
  if (!gxGetTextExtent(dc, text.c_str() + from, static_cast<int32_t>(count), &size)) return 0;
  return size.cx;
}

// Draws the lines of a shown label; answers the rectangle the text covers.
RECT DrawShown(HDC dc, const RECT& rect, const Shown& s, uint32_t align, uint32_t state, COLORREF ink) {
  GXTEXTMETRIC m{};
  gxGetTextMetric(dc, &m);
  // At least 1, so that lines still advance when no metrics could be read.
  const int32_t lineHeight = std::max<int32_t>(m.height, 1);
  std::vector<std::pair<size_t, size_t>> lines;  // start and length
  size_t start = 0;
  for (size_t i = 0; i <= s.text.size(); ++i)
    if (i == s.text.size() || s.text[i] == u'\n') {
      // The loop runs one step past the last character to close the final line: "a\nb" gives (0,
      // 1) and (2, 1). A newline at the end adds an empty line, which counts in the total height.
      lines.emplace_back(start, i - start);
      start = i + 1;
    }
  const int32_t total = lineHeight * static_cast<int32_t>(lines.size());
  // Without the top flag the whole block is centred: one line of 13 in a height of 30 starts 8
  // below the top. A block taller than the rectangle starts above it.
  int32_t y = (align & GX_LABEL_TOP) ? rect.top : rect.top + (rect.bottom - rect.top - total) / 2;
  // The top flag has been read by now; only the two low bits choose the horizontal place.
  align &= 3;
  gxSetTextColor(dc, ink);
  // The line positions below are top left corners, so the caller's alignment is set aside here and
  // put back after the last line.
  const int32_t oldAlign = gxSetTextAlign(dc, 0);
  // Left and right start swapped, so the first line drawn sets both and later ones can only widen
  // them.
  RECT covered{rect.right, y, rect.left, y + total};
  for (const auto& [from, count] : lines) {
    const int32_t w = Width(dc, s.text, from, count);
    int32_t x = rect.left;
    if (align == GX_LABEL_CENTRE) x = rect.left + (rect.right - rect.left - w) / 2;
    else if (align == GX_LABEL_RIGHT) x = rect.right - w;
    if (count) gxExtTextOut(dc, x, y, 4, &rect, s.text.c_str() + from, static_cast<int32_t>(count), nullptr);
    covered.left = std::min(covered.left, x);
    covered.right = std::max(covered.right, x + w);
    // The mnemonic's underline, one pixel below the baseline.
    if (s.mnemonic >= 0 && static_cast<size_t>(s.mnemonic) >= from &&
        static_cast<size_t>(s.mnemonic) < from + count) {
      // The underline starts after the width of the text before the mnemonic on this line, not on
      // the whole label.
      const int32_t before = Width(dc, s.text, from, static_cast<size_t>(s.mnemonic) - from);
      const int32_t wide = Width(dc, s.text, static_cast<size_t>(s.mnemonic), 1);
      const int32_t under = y + m.ascent + 1;
      RECT line{x + before, under, x + before + wide, under + 1};
      // The underline is a plain fill that does not pass through the text call's rectangle, so it
      // is cut to the label's sides here and left out below its bottom edge.
      line.left = std::max(line.left, rect.left);
      line.right = std::min(line.right, rect.right);
      if (under < rect.bottom) Fill(dc, line, ink);
    }
    y += lineHeight;
  }
  gxSetTextAlign(dc, oldAlign);
  if (covered.right < covered.left) covered = RECT{rect.left, covered.top, rect.left, covered.bottom};
  return covered;
}

// Draws a label in the UI font; answers the rectangle its text covers.
RECT Label(HDC dc, const RECT& rect, const char16_t* label, uint32_t align, uint32_t state,
           COLORREF colour = GX_SYSCOLOR(GX_COLOR_WINDOWTEXT)) {
  const Shown s = Parse(label, (state & GX_CTLS_NOPREFIX) == 0);
  if (s.text.empty()) return RECT{rect.left, rect.top, rect.left, rect.top};
  HFONT font = gxCreateUIFont(dc);
  if (!font) return RECT{rect.left, rect.top, rect.left, rect.top};  // no face to draw with
  HFONT old = gxSelectFont(dc, font);
  // A colour value names a system colour or stands as it is; disabled
  // text is grey whatever its colour.
  COLORREF ink = (colour & 0xFF000000u) == 0xFE000000u ? gxGetSysColor(static_cast<int32_t>(colour & 0xFF))
                                                       : (colour & 0xFFFFFF);
  // Comes after the colour is resolved, so that the disabled grey replaces any colour the caller
  // gave.
  if (state & GX_CTLS_DISABLED) ink = gxGetSysColor(GX_COLOR_GRAYTEXT);
  const RECT covered = DrawShown(dc, rect, s, align, state, ink);
  // The old font goes back before the new one is deleted, so the device context never holds a
  // deleted font.
  gxSelectFont(dc, old);
  gxDeleteFont(font);
  return covered;
}

void FocusAround(HDC dc, const RECT& text, const RECT& within) {
  // One pixel outside the text on each side, then cut to the control; text that starts at the
  // control's edge loses that margin there.
  RECT f{text.left - 1, text.top - 1, text.right + 1, text.bottom + 1};
  f.left = std::max(f.left, within.left);
  f.top = std::max(f.top, within.top);
  f.right = std::min(f.right, within.right);
  f.bottom = std::min(f.bottom, within.bottom);
  if (f.right > f.left && f.bottom > f.top) gxDrawFocusRect(dc, &f);
}

// The drawing functions dereference the rectangle only after this check, and answer 0 without
// painting when it fails.
bool Usable(HDC dc, const RECT* rect) { return dc && rect && rect->right > rect->left && rect->bottom > rect->top; }

RECT LabelBeside(const RECT& rect) {
  return RECT{rect.left + gxw::Scaled(GX_CHECK_BOX_SIZE + GX_CHECK_LABEL_GAP), rect.top, rect.right, rect.bottom};
}

}  // namespace

HFONT gxCreateUIFont(HDC dc) {
  GXFONTSPEC spec{};
  spec.height = gxw::Scaled(GX_UI_FONT_HEIGHT);
  std::u16string face;
  {
    // Held only while the face is copied, so the desktop's face is looked up outside the lock.
    std::lock_guard<std::mutex> lock(g_faceMutex);
    face = g_testFace;
  }
  // The desktop's own sans face, as fontconfig names it.
  if (face.empty()) face = gxGetUIFace();
  // A longer face name is cut to leave room for the terminating null, which the cleared spec
  // provides. The caller owns the font and must delete it.
  const size_t n = std::min<size_t>(face.size(), GX_FACE_UNITS - 1);
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), spec.face);
  return gxCreateFont(dc, &spec);
}

void gxTestSetUIFace(const char16_t* face) {
  std::lock_guard<std::mutex> lock(g_faceMutex);
  // A null or empty face brings back the desktop's own.
  g_testFace = face ? face : u"";
}

char16_t gxLabelMnemonic(const char16_t* label) {
  const Shown s = Parse(label, true);
  if (s.mnemonic < 0) return 0;
  const char16_t c = s.text[static_cast<size_t>(s.mnemonic)];
  // Only a to z are raised, so "E&xit" answers 'X' and any other character comes back as it
  // stands. 0 means the label has no mnemonic.
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

BOOL gxDrawControlLabel(HDC dc, const RECT* rect, const char16_t* label, uint32_t align, uint32_t state,
                        uint32_t colour) {
  if (!Usable(dc, rect)) return 0;
  const RECT text = Label(dc, *rect, label, align, state, colour);
  if (state & GX_CTLS_FOCUSED) FocusAround(dc, text, *rect);
  return 1;
}

BOOL gxDrawPushButton(HDC dc, const RECT* rect, const char16_t* label, uint32_t state) {
  if (!Usable(dc, rect)) return 0;
  RECT r = *rect;
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE);
  // Disabled overrides pressed, and hot in the fill below, so a disabled button looks at rest
  // whatever else is set.
  const bool pressed = (state & GX_CTLS_PRESSED) && !(state & GX_CTLS_DISABLED);
  Fill(dc, r, pressed ? Darker(face) : (state & GX_CTLS_HOT) && !(state & GX_CTLS_DISABLED) ? Lighter(face) : face);
  if (state & GX_CTLS_DEFAULT) {
    Frame(dc, r, gxGetSysColor(GX_COLOR_WINDOWTEXT));
    // The default frame takes the outermost pixel; the edges, label and focus rectangle that
    // follow are all placed from the shrunken rectangle.
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (r.right - r.left >= 2 && r.bottom - r.top >= 2) {
    if (pressed) {
      Frame(dc, r, kShadow);
    } else {
      Edge(dc, r, kWhite, kDarkShadow);
      // The raised look is two nested edges, and the inner one is left out when the button is too
      // small to hold it.
      const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
      if (inner.right - inner.left >= 2 && inner.bottom - inner.top >= 2) Edge(dc, inner, face, kShadow);
    }
  }
  RECT text{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (pressed) {
    // All four sides move, so the pressed label shifts one pixel right and down at the same width.
    // The focus rectangle is taken from the button and stays put.
    ++text.left, ++text.right, ++text.top, ++text.bottom;
  }
  if (text.right > text.left && text.bottom > text.top) Label(dc, text, label, GX_LABEL_CENTRE, state);
  if (state & GX_CTLS_FOCUSED) {
    const RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    if (focus.right > focus.left && focus.bottom > focus.top) gxDrawFocusRect(dc, &focus);
  }
  return 1;
}

RECT gxCheckBoxRect(const RECT* rect) {
  if (!rect) return RECT{};
  const int32_t size = gxw::Scaled(GX_CHECK_BOX_SIZE);
  // Centred on the height given. A box taller than the rectangle gets a negative offset and sticks
  // out above and below.
  const int32_t top = rect->top + (rect->bottom - rect->top - size) / 2;
  return RECT{rect->left, top, rect->left + size, top + size};
}

BOOL gxDrawCheckBox(HDC dc, const RECT* rect, const char16_t* label, uint32_t state) {
  if (!Usable(dc, rect)) return 0;
  const RECT box = gxCheckBoxRect(rect);
  const bool flat = state & (GX_CTLS_DISABLED | GX_CTLS_PRESSED);
  Fill(dc, box, gxGetSysColor(flat ? GX_COLOR_BTNFACE : GX_COLOR_WINDOW));
  // Dark at the top left and light at the bottom right makes the box look sunken, the reverse of a
  // raised button.
  Edge(dc, box, kShadow, kWhite);
  Edge(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kDarkShadow,
       gxGetSysColor(GX_COLOR_BTNFACE));
  const COLORREF ink = gxGetSysColor((state & GX_CTLS_DISABLED) ? GX_COLOR_GRAYTEXT : GX_COLOR_WINDOWTEXT);
  if (state & GX_CTLS_CHECKED) {
    // The tick: seven columns three pixels tall, down two steps then up four
    // (each pixel a square of the screen's scale).
    const int32_t s = gxw::Scaled(1);
    for (int32_t i = 0; i < 7; ++i) {
      const int32_t x = box.left + (3 + i) * s;
      // The columns start at rows 5, 6, 7, 6, 5, 4 and 3, which gives the short stroke down and
      // the long one up.
      const int32_t y = box.top + (i <= 2 ? 5 + i : 7 - (i - 2)) * s;
      Fill(dc, RECT{x, y, x + s, y + 3 * s}, ink);
    }
  } else if (state & GX_CTLS_MIXED) {
    // Reached only when the checked flag is off, so checked wins if both are set.
    const int32_t inset = gxw::Scaled(3);
    Fill(dc, RECT{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset}, kShadow);
  }
  const RECT place = LabelBeside(*rect);
  if (place.right > place.left) {
    const RECT text = Label(dc, place, label, GX_LABEL_LEFT, state);
    // Cut to the whole control and not to the label's place, so the left margin can reach into the
    // gap beside the box.
    if (state & GX_CTLS_FOCUSED) FocusAround(dc, text, *rect);
  }
  return 1;
}

BOOL gxDrawRadioButton(HDC dc, const RECT* rect, const char16_t* label, uint32_t state) {
  if (!Usable(dc, rect)) return 0;
  const RECT box = gxCheckBoxRect(rect);
  const bool flat = state & (GX_CTLS_DISABLED | GX_CTLS_PRESSED);
  HPEN pen = gxCreatePen(0, 1, kShadow);
  HBRUSH inside = gxCreateSolidBrush(gxGetSysColor(flat ? GX_COLOR_BTNFACE : GX_COLOR_WINDOW));
  // A pen or brush that could not be made is not selected, and the same test guards putting the
  // old one back below.
  HPEN oldPen = pen ? gxSelectPen(dc, pen) : HPEN();
  HBRUSH oldBrush = inside ? gxSelectBrush(dc, inside) : HBRUSH();
  gxEllipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
  if (state & GX_CTLS_CHECKED) {
    const COLORREF ink = gxGetSysColor((state & GX_CTLS_DISABLED) ? GX_COLOR_GRAYTEXT : GX_COLOR_WINDOWTEXT);
    // The dot: a small square with its corners cut, so that its pixels do
    // not depend on how curves are smoothed.
    const int32_t s = gxw::Scaled(1);
    const int32_t cx = box.left + (box.right - box.left) / 2, cy = box.top + (box.bottom - box.top) / 2;
    // Two overlapping blocks, 3 by 5 and 5 by 3 units, form a 5 by 5 dot without its four corners.
    Fill(dc, RECT{cx - s, cy - 2 * s, cx + 2 * s, cy + 3 * s}, ink);
    Fill(dc, RECT{cx - 2 * s, cy - s, cx + 3 * s, cy + 2 * s}, ink);
  }
  if (pen) {
    gxSelectPen(dc, oldPen);
    gxDeletePen(pen);
  }
  if (inside) {
    gxSelectBrush(dc, oldBrush);
    gxDeleteBrush(inside);
  }
  const RECT place = LabelBeside(*rect);
  if (place.right > place.left) {
    const RECT text = Label(dc, place, label, GX_LABEL_LEFT, state);
    if (state & GX_CTLS_FOCUSED) FocusAround(dc, text, *rect);
  }
  return 1;
}

BOOL gxDrawGroupBox(HDC dc, const RECT* rect, const char16_t* label, uint32_t state) {
  if (!Usable(dc, rect)) return 0;
  // The label's line: the UI font's height at the top.
  int32_t lineHeight = gxw::Scaled(GX_UI_FONT_HEIGHT);
  // This font is only for measuring; Label makes its own when the text is drawn. Without a font
  // the scaled height stands and the label width stays 0.
  HFONT font = gxCreateUIFont(dc);
  int32_t labelWidth = 0;
  const Shown s = Parse(label, (state & GX_CTLS_NOPREFIX) == 0);
  if (font) {
    HFONT old = gxSelectFont(dc, font);
    GXTEXTMETRIC m{};
    if (gxGetTextMetric(dc, &m) && m.height) lineHeight = m.height;
    labelWidth = Width(dc, s.text, 0, s.text.size());
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  // The frame's top line runs through the middle of the label's line: a height of 13 puts it 6
  // below the top.
  const int32_t mid = rect->top + lineHeight / 2;
  const RECT frame{rect->left, mid, rect->right, rect->bottom};
  if (frame.bottom - frame.top >= 2 && frame.right - frame.left >= 2) {
    // Etched: a shadow frame with a white one a pixel inside it.
    Frame(dc, RECT{frame.left, frame.top, frame.right - 1, frame.bottom - 1}, kShadow);
    // Shifted one pixel right and down from the shadow frame, so the two lie side by side and look
    // like a groove.
    Edge(dc, RECT{frame.left + 1, frame.top + 1, frame.right, frame.bottom}, kWhite, kWhite);
  }
  if (!s.text.empty()) {
    // Wipes the frame line behind the label, so it must follow the frame. With a text 40 wide the
    // gap runs from 6 to 50 and the text from 8 to 48, two pixels clear on each side.
    const RECT gap{rect->left + 6, rect->top, std::min(rect->right, rect->left + 10 + labelWidth),
                   rect->top + lineHeight};
    Fill(dc, gap, gxGetSysColor(GX_COLOR_BTNFACE));
    const RECT text{gap.left + 2, gap.top, gap.right, gap.bottom};
    if (text.right > text.left) Label(dc, text, label, GX_LABEL_LEFT, state);
  }
  return 1;
}
