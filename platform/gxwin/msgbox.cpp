// The message box window (see include/gxwin/msgbox.h): its layout from the
// text measured in the UI font, its icon drawn here, its buttons and its
// answer.
#include "gxwin/msgbox.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/windialog.h"
#include "internal.h"

namespace {

// Builds a message box as a dialog window, runs it modally and returns the id of the chosen
// button. gxCreateMessageBoxWindow wraps and measures the text, works out the size from it, then
// creates the text and button children; BoxProc paints the face and icon and turns commands into
// an answer. The low three hex digits of the style pick, from the right, the buttons, the icon and
// the default button. The style stays on the window as a property because BoxProc needs it for
// painting and for checking answers.
constexpr size_t kMaxText = 8192;
constexpr int32_t kLabelPadding = 16;
// The box's style, kept on its window.
constexpr char16_t kStyleProp[] = u"GXMsgBoxStyle";

// Holds a DC with the UI font selected for as long as the measuring lasts. Without a DC or font,
// Width gives 0 for every string, so nothing wraps and the line height stays at GX_UI_FONT_HEIGHT.
struct Measure {
  HDC dc;
  HFONT font, old;
  int32_t lineHeight = GX_UI_FONT_HEIGHT;
  Measure() : dc(gxGetDIBDC(1, 1)), font(), old() {
    // Pixels, as a window's paint context has them.
    if (dc) gxSetMapMode(dc, GX_MM_TEXT);
    font = dc ? gxCreateUIFont(dc) : HFONT();
    if (font) {
      old = gxSelectFont(dc, font);
      GXTEXTMETRIC m{};
      if (gxGetTextMetric(dc, &m) && m.height > 0) lineHeight = m.height;
    }
  }
  ~Measure() {
    if (font) {
      // The font has to leave the DC before it is deleted, and the DC goes last.
      gxSelectFont(dc, old);
      gxDeleteFont(font);
    }
    if (dc) gxDeleteDC(dc);
  }
  int32_t Width(const std::u16string& s) const {
    if (!font || s.empty()) return 0;
    SIZE size{};
    return gxGetTextExtent(dc, s.c_str(), static_cast<int32_t>(s.size()), &size) ? size.cx : 0;
  }
};

// The text's lines: broken at '\n', and between words where a line would
// grow wider than the room.
std::vector<std::u16string> Wrap(const Measure& m, const std::u16string& text, int32_t room) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The start may equal the size, so empty text still gives one empty line, and text ending in
  // '\n' gives an empty last line.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(u'\n', start), text.size());
    const std::u16string para = text.substr(start, end - start);
    std::u16string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t j = para.find(u' ', i);
      if (j == std::u16string::npos) j = para.size();
      const std::u16string word = para.substr(i, j - i);
      const std::u16string tried = line.empty() ? word : line + u" " + word;
      // A word goes onto an empty line whatever its width, so a single word wider than the room
      // keeps a line of its own and is not split.
      if (!line.empty() && m.Width(tried) > room) {
        lines.push_back(line);
        line = word;
      } else {
        line = tried;
      }
      i = j + 1;
    }
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

std::vector<int32_t> Buttons(uint32_t style) {
  static const std::vector<int32_t> kinds[6] = {{IDOK},          {IDOK, IDCANCEL},        {IDABORT, IDRETRY, IDIGNORE},
                                                {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO}, {IDRETRY, IDCANCEL}};
  uint32_t type = style & 0xF;
  // Types beyond the six listed fall back to a lone OK, so the list is never empty.
  if (type > 5) type = 0;
  return kinds[type];
}

std::u16string Label(int32_t answer) {
  int32_t n = 0;
  const char16_t* const* names = gxLoadStringArray(gxSysRes(), 60002, &n);
  // The answer's id is itself the index into the string array; an id without an entry shows as
  // "?".
  return names && answer >= 0 && answer < n && names[answer] ? std::u16string(names[answer]) : u"?";
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

// A disc of radius r round (cx, cy) (in half pixels: the centre of the
// icon's square lies between pixels), filled row by row.
void Disc(HDC dc, int32_t x, int32_t y, int32_t inset, COLORREF colour) {
  // Here x and y are the top left corner of the icon's square, and inset shrinks the radius. For a
  // 32-pixel icon with no inset, row 0 has dy = -15.5 and half about 3.97, which fills columns 12
  // to 19.
  const double c = static_cast<double>(GX_MSGBOX_ICON) / 2.0, r = c - inset;
  for (int32_t row = 0; row < GX_MSGBOX_ICON; ++row) {
    const double dy = row + 0.5 - c;
    if (std::fabs(dy) >= r) continue;
    const double half = std::sqrt(r * r - dy * dy);
    const auto from = static_cast<int32_t>(std::lround(c - half)), to = static_cast<int32_t>(std::lround(c + half));
    Fill(dc, RECT{x + from, y + row, x + to, y + row + 1}, colour);
  }
}

// Marks drawn on a 32-pixel grid as rectangles (left, top, right, bottom).
struct Box {
  int32_t l, t, r, b;
};
void Marks(HDC dc, int32_t x, int32_t y, std::initializer_list<Box> boxes, COLORREF colour) {
  for (const Box& b : boxes) Fill(dc, RECT{x + b.l, y + b.t, x + b.r, y + b.b}, colour);
}

LRESULT BoxProc(HWND box, uint32_t message, WPARAM wParam, LPARAM) {
  const auto style = static_cast<uint32_t>(GetProp(box, kStyleProp));
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(box, &ps);
      if (dc) {
        RECT r{};
        GetClientRect(box, &r);
        Fill(dc, r, gxGetSysColor(GX_COLOR_BTNFACE));
        gxDrawMessageBoxIcon(dc, GX_MSGBOX_MARGIN, GX_MSGBOX_MARGIN, style);
        EndPaint(box, &ps);
      }
      return 1;
    }
    case WM_COMMAND: {
      const auto id = static_cast<int32_t>(LOWORD(wParam));
      const std::vector<int32_t> buttons = Buttons(style);
      const bool has = std::find(buttons.begin(), buttons.end(), id) != buttons.end();
      // Only the box's own buttons can end it with their ids, so a cancel command in a Yes/No box
      // is ignored.
      if (has) {
        gxEndDialog(box, id);
      } else if (id == IDCANCEL && buttons.size() == 1 && buttons[0] == IDOK) {
        gxEndDialog(box, IDOK);  // Escape in a box with only OK
      }
      return 1;
    }
    case WM_CLOSE: {
      // The close box answers as Escape does.
      const std::vector<int32_t> buttons = Buttons(style);
      // With neither a Cancel button nor a lone button, as in a Yes/No box, closing does nothing
      // and the user has to choose.
      if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) gxEndDialog(box, IDCANCEL);
      else if (buttons.size() == 1) gxEndDialog(box, buttons[0]);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

BOOL gxDrawMessageBoxIcon(HDC dc, int32_t x, int32_t y, uint32_t style) {
  if (!dc) return 0;
  const uint32_t icon = style & 0xF0;
  constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000;
  switch (icon) {
    case MB_ICONERROR:
      Disc(dc, x, y, 0, 0x000080);
      // The smaller disc painted over the dark one leaves a rim two pixels wide.
      Disc(dc, x, y, 2, 0x1818D8);
      // The cross: two diagonals three pixels thick.
      for (int32_t i = 0; i < 12; ++i) {
        Fill(dc, RECT{x + 10 + i - 1, y + 10 + i, x + 10 + i + 2, y + 11 + i}, kWhite);
        Fill(dc, RECT{x + 21 - i - 1, y + 10 + i, x + 21 - i + 2, y + 11 + i}, kWhite);
      }
      return 1;
    case MB_ICONQUESTION:
      Disc(dc, x, y, 0, 0x803000);
      Disc(dc, x, y, 2, 0xD07020);
      Marks(dc, x, y, {{12, 7, 20, 10}, {10, 9, 13, 13}, {19, 9, 22, 15}, {16, 14, 20, 17}, {14, 16, 18, 20},
                       {14, 22, 18, 26}},
            kWhite);
      return 1;
    case MB_ICONWARNING: {
      // A triangle pointing up, a dark rim round the yellow.
      for (int32_t row = 0; row < 29; ++row) {
        // The half width grows from 0 at row 0 to 15 at row 28; with one pixel added on each side
        // the rows run from 2 to 32 pixels wide.
        const int32_t half = (row * 15 + 14) / 28;
        Fill(dc, RECT{x + 16 - half - 1, y + 2 + row, x + 16 + half + 1, y + 3 + row}, 0x006080);
        if (row >= 2 && row < 27) {
          // The inner half width is 0 at row 2, which Fill skips as empty, and 13 at row 26, so
          // the rim shows on all sides.
          const int32_t inner = std::max(((row - 2) * 13 + 12) / 24, 0);
          Fill(dc, RECT{x + 16 - inner, y + 2 + row, x + 16 + inner, y + 3 + row}, 0x00D8F8);
        }
      }
      Marks(dc, x, y, {{14, 10, 18, 22}, {14, 24, 18, 27}}, kBlack);
      return 1;
    }
    case MB_ICONINFORMATION:
      Disc(dc, x, y, 0, 0x803000);
      Disc(dc, x, y, 2, 0xD07020);
      Marks(dc, x, y, {{14, 7, 18, 11}, {12, 13, 18, 15}, {14, 15, 18, 24}, {12, 24, 20, 26}}, kWhite);
      return 1;
    default:
      return 0;
  }
}

HWND gxCreateMessageBoxWindow(HWND owner, const char16_t* text, const char16_t* caption, uint32_t style) {
  if (!text) return HWND();
  std::u16string body;
  // Dropping '\r' turns "\r\n" into the single '\n' that Wrap breaks at; the limit counts only the
  // characters kept.
  for (const char16_t* p = text; *p && body.size() < kMaxText; ++p)
    if (*p != u'\r') body.push_back(*p);
  gxRegisterStandardControls();
  const Measure m;
  const std::vector<std::u16string> lines = Wrap(m, body, GX_MSGBOX_TEXT_WIDTH);
  int32_t textWidth = 0;
  for (const std::u16string& l : lines) textWidth = std::max(textWidth, m.Width(l));
  const int32_t textHeight = m.lineHeight * static_cast<int32_t>(lines.size());
  // This range has to match the icons gxDrawMessageBoxIcon knows, or room would be kept for an
  // icon that is not drawn.
  const bool icon = (style & 0xF0) >= MB_ICONERROR && (style & 0xF0) <= MB_ICONINFORMATION;
  const int32_t textLeft = GX_MSGBOX_MARGIN + (icon ? GX_MSGBOX_ICON + GX_MSGBOX_MARGIN : 0);
  const int32_t top = GX_MSGBOX_MARGIN;
  // Text shorter than the icon is centred beside it: a 16-pixel line next to a 32-pixel icon
  // starts 8 pixels lower. Taller text starts level with the icon.
  const int32_t textTop = icon && textHeight < GX_MSGBOX_ICON ? top + (GX_MSGBOX_ICON - textHeight) / 2 : top;
  const int32_t above = std::max(textTop + textHeight, icon ? top + GX_MSGBOX_ICON : 0);
  // The buttons.
  const std::vector<int32_t> answers = Buttons(style);
  std::vector<int32_t> widths;
  int32_t row = 0;
  for (int32_t a : answers) {
    std::u16string shown;
    const std::u16string l = Label(a);
    // The '&' marks a button's access key and is not drawn, so it must not add to the measured
    // width.
    for (char16_t c : l)
      if (c != u'&') shown.push_back(c);
    widths.push_back(std::max<int32_t>(GX_MSGBOX_BUTTON_WIDTH, m.Width(shown) + kLabelPadding));
    row += widths.back();
  }
  row += GX_MSGBOX_BUTTON_GAP * static_cast<int32_t>(answers.size() - 1);
  const int32_t width =
      std::max({textLeft + textWidth + GX_MSGBOX_MARGIN, row + 2 * GX_MSGBOX_MARGIN, int32_t{GX_MSGBOX_MIN_WIDTH}});
  const int32_t buttonTop = above + GX_MSGBOX_MARGIN + 4;
  const int32_t height = buttonTop + GX_MSGBOX_BUTTON_HEIGHT + GX_MSGBOX_MARGIN;
  const GXDLGTEMPLATE t{0, caption ? caption : u"", 0, 0, nullptr, 0};
  // A window of its own on the screen (the owner is only disabled while
  // it runs).
  HWND box = gxCreateDialogIndirect(gxSysRes(), &t, HWND(), BoxProc, 0, 0);
  if (!box) return HWND();
  // BoxProc finds no style before this line, so nothing it does during creation may depend on one.
  SetProp(box, kStyleProp, static_cast<intptr_t>(style));
  // Centred on the owner, or on the screen.
  RECT over{};
  if (!(owner && gxGetScreenRect(owner, &over))) gxGetDisplayRect(HWND(), nullptr, &over);
  // A box wider than an owner near the left edge would start off the screen: 300 pixels over a
  // 100-pixel owner at 0 gives -100, which becomes 0.
  const int32_t x = std::max<int32_t>(over.left + (over.right - over.left - width) / 2, 0);
  const int32_t y = std::max<int32_t>(over.top + (over.bottom - over.top - height) / 2, 0);
  MoveWindow(box, x, y, width, height, 0);
  std::u16string shownText;
  // Joining with '\n' makes the control break its lines where Wrap did, which is what the height
  // was worked out from.
  for (size_t i = 0; i < lines.size(); ++i) shownText += (i ? u"\n" : u"") + lines[i];
  const RECT textRect{textLeft, textTop, textLeft + textWidth + 1, textTop + textHeight};
  if (!gxCreateWindow(u"Static", shownText.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, &textRect, box,
                      GX_MSGBOX_TEXT_ID, gxSysRes(), nullptr)) {
    DestroyWindow(box);
    return HWND();
  }
  uint32_t def = (style >> 8) & 0xF;
  // The number counts from 0, so a style with 0x100 makes the second button the default; a number
  // past the last button falls back to the first.
  if (def >= answers.size()) def = 0;
  int32_t bx = (width - row) / 2;
  HWND focus;
  for (size_t i = 0; i < answers.size(); ++i) {
    const RECT r{bx, buttonTop, bx + widths[i], buttonTop + GX_MSGBOX_BUTTON_HEIGHT};
    const uint32_t kind = i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    HWND b = gxCreateWindow(u"BUTTON", Label(answers[i]).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, &r, box,
                            answers[i], gxSysRes(), nullptr);
    if (!b) {
      // Destroying the box also destroys the text and the buttons made so far, so a failure leaves
      // nothing behind.
      DestroyWindow(box);
      return HWND();
    }
    if (i == def) focus = b;
    bx += widths[i] + GX_MSGBOX_BUTTON_GAP;
  }
  if (focus) SetFocus(focus);
  return box;
}

int32_t gxRunMessageBox(HWND owner, const char16_t* text, const char16_t* caption, uint32_t style) {
  HWND box = gxCreateMessageBoxWindow(owner, text, caption, style);
  if (!box) return 0;
  const intptr_t answer = gxRunModalDialog(box, owner);
  // The box may already be gone when the modal loop returns, so it is destroyed only if it still
  // exists.
  if (IsWindow(box)) DestroyWindow(box);
  // A loop that ends without a positive answer counts as Cancel, even in a box without that
  // button, which leaves 0 to mean that the box could not be made.
  return answer > 0 ? static_cast<int32_t>(answer) : IDCANCEL;
}
