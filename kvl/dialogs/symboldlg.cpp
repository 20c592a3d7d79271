// The Insert Symbol dialog.
#include "dialogs/symboldlg.h"

#include <algorithm>

#include "dialogs/modeless.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "kvos/codepage.h"
#include "text/charfmt.h"
#include "text/fmtstrip.h"
#include "text/layout.h"
#include "text/textedit.h"

namespace {

// Runs a modeless dialog that shows the characters of a font in a grid and inserts the chosen one
// into the text. A single state record serves the dialog procedure, the grid window and the zoom
// pop-up; both windows keep its address in their data slot and must receive it before the dialog
// is created. Mouse, keyboard and font changes all end in dlgSymbolSetCode, which limits the code,
// moves the pop-up and repaints. An insertion goes through the frame window if there is one,
// otherwise straight to dlgInsertSymbolChar. The closing message destroys the windows and releases
// the items.
constexpr int32_t kUndoInsertSymbol = 111;
constexpr uint32_t kPressed = 5;
constexpr uint32_t kMsgStripCommand = 1142;
constexpr uintptr_t kStripInsertSymbol = 586;
constexpr int32_t kDocumentTemplate = 3;
constexpr int32_t kFaceUnits = 30;  // 29 characters and the terminator
constexpr int32_t kKeyToDialog = 0x400;
constexpr uint32_t kPrintClient = 0x0318;  // paint into the context in wParam
constexpr uint32_t kSetCursor = 0x0020;
constexpr uint32_t kClassDoubleClicks = 0x0008;
constexpr uint32_t kClassSaveBits = 0x0800;
// Loaded when the grid's class is registered. That class is given no cursor of its own, so the
// grid procedure sets this one.
HCURSOR g_arrow;

// Sixteen typographic characters of the special mode, codes 32 to 47.
constexpr char16_t kSpecial[16] = {0x2026, 0x2018, 0x2019, 0x201C, 0x201D, 0x2013, 0x2014, 0x02DC,
                                   0x2122, 0x00A2, 0x00A9, 0x00AE, 0x00B0, 0x00BC, 0x00BD, 0x00BE};

// The one modeless dialog: its state, and the state while it is open.
INSSYMBOLSTR g_state;
// Points at g_state or is null. A second opening, a refresh and the closing message all go by it.
INSSYMBOLSTR* g_open = nullptr;
// The font entry chosen last while the program runs.
int32_t g_lastEntry = 0;

HINSTANCE Res() { return gxGetAppRes(); }

bool EditsText(const VIEWSTR* v) { return v && v->toolMode >= 1 && v->toolMode <= 4 && v->selectionMode != 3; }

// Folds a to z only; other characters compare by their code units. dlgBuildSymbolFonts also uses
// it to detect equality: "Wingdings" and "WINGDINGS" are equal because neither sorts before the
// other.
bool LessNoCase(const std::u16string& a, const std::u16string& b) {
  auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char16_t x, char16_t y) { return up(x) < up(y); });
}

// Font enumeration callback. It returns 1 for skipped fonts too, because 0 would end the
// enumeration early.
int CollectSymbolFace(const GXFONTSPEC* font, const GXTEXTMETRIC* metric, int type, LPARAM user) {
  auto* faces = reinterpret_cast<std::vector<std::u16string>*>(user);
  if (!(type & (GX_FONTTYPE_TRUETYPE | GX_FONTTYPE_DEVICE))) return 1;
  // Either the font's kind or the top bits of the metric's style can mark a symbol font; the
  // metric is consulted only if one was passed.
  const bool symbol = font->kind == GX_CS_SYMBOL || (metric && (metric->style >> 13) == 5);
  if (!symbol) return 1;
  std::u16string face;
  // Stops at the terminator, at the end of the array or after 29 characters, whichever comes
  // first.
  for (int32_t i = 0; i < GX_FACE_UNITS && font->face[i] && i < kFaceUnits - 1; ++i) face += font->face[i];
  if (!face.empty()) faces->push_back(face);
  return 1;
}

void SetEnabled(GXGENDIALOGSTR& item, bool on) {
  if (on) item.flags &= ~GXDLG_DISABLED;
  else item.flags |= GXDLG_DISABLED;
  item.flags |= GXDLG_CHANGED;
}

void EnableAll(INSSYMBOLSTR* s) {
  // Derived from the document, so the flag and the items cannot disagree. After the dialog has
  // closed there are no items and the flag alone is updated.
  s->enabled = s->document ? 1 : 0;
  if (!s->items) return;
  for (int32_t i = 0; i < ISI_COUNT; ++i) SetEnabled(s->items[i], s->enabled != 0);
}

// The grid's font at 96 pixels per inch: 10 points (16 with the special
// characters), twice as high for the pop-up.
HFONT MakeFont(const INSSYMBOLSTR* s, HDC dc, int32_t scale) {
  GXFONTSPEC spec{};
  // Pixel heights at 96 per inch: 10 points are 13 and 16 points are 21, both rounded down. A
  // scale of 2 makes them 26 and 42.
  spec.height = static_cast<uint16_t>((s->special ? 21 : 13) * scale);
  spec.kind = static_cast<uint8_t>(s->charSet);
  // Leaves at least the last unit of the zeroed array untouched, so the name stays terminated.
  for (size_t i = 0; i < s->face.size() && i < GX_FACE_UNITS - 1; ++i) spec.face[i] = s->face[i];
  return gxCreateFont(dc, &spec);
}

void DrawGrid(INSSYMBOLSTR* s, HDC dc, const RECT& area) {
  // Special cells are twice as large each way. Sixteen of them are as wide as 32 normal ones, so
  // the grid keeps its width.
  const int32_t cw = s->cellWidth * (s->special ? 2 : 1), ch = s->cellHeight * (s->special ? 2 : 1);
  // The special grid is a single row, two normal rows high, so the area below it has to be cleared
  // separately.
  if (s->special) gxFillRect(dc, &area, gxGetStockBrush(9));
  RECT grid{area.left, area.top, area.left + cw * s->columns, area.top + ch * s->rows};
  gxFillRect(dc, &grid, gxGetStockBrush(4));
  gxFrame(dc, &grid, 1, 1, gxGetStockBrush(5));
  // Starts at 1 because the frame already draws the outer edges.
  for (int32_t c = 1; c < s->columns; ++c) {
    gxMoveTo(dc, grid.left + c * cw, grid.top, nullptr);
    gxLineTo(dc, grid.left + c * cw, grid.bottom);
  }
  for (int32_t r = 1; r < s->rows; ++r) {
    gxMoveTo(dc, grid.left, grid.top + r * ch, nullptr);
    gxLineTo(dc, grid.right, grid.top + r * ch);
  }
  HFONT font = MakeFont(s, dc, 1);
  HFONT old = font ? gxSelectFont(dc, font) : nullptr;
  for (int32_t code = 32; code <= dlgLastSymbolCode(s); ++code) {
    // Code 169 is the 137th after 32; with 32 columns that is column 9, row 4.
    const int32_t col = (code - 32) % s->columns, row = (code - 32) / s->columns;
    RECT cell{grid.left + col * cw, grid.top + row * ch, grid.left + (col + 1) * cw, grid.top + (row + 1) * ch};
    // A disabled grid shows no current cell, and its characters are drawn in grey.
    const bool current = code == s->code && s->enabled;
    if (current) gxFillRect(dc, &cell, gxGetStockBrush(11));
    gxSetTextColor(dc, current ? gxGetSysColor(14) : s->enabled ? 0 : 0xC0C0C0);
    const char16_t c = dlgSymbolCharacter(s, code);
    SIZE size{};
    gxGetTextExtent(dc, &c, 1, &size);
    gxExtTextOut(dc, cell.left + (cw - size.cx) / 2, cell.top + 6, 0, nullptr, &c, 1, nullptr);
  }
  if (font) {
    // A font must not be deleted while it is selected in a context, so the old one goes back
    // first.
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
}

// The pop-up: the current character enlarged, framed to show whether the
// grid has the focus.
void DrawPopup(INSSYMBOLSTR* s, HDC dc, const RECT& area) {
  gxFillRect(dc, &area, gxGetStockBrush(11));
  const RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
  gxFrame(dc, &inner, 1, 1, gxGetStockBrush(s->gridFocus ? 12 : 8));
  // Twice the grid's font height, to suit a pop-up two cells wide and high.
  HFONT font = MakeFont(s, dc, 2);
  HFONT old = font ? gxSelectFont(dc, font) : nullptr;
  gxSetTextColor(dc, !s->enabled ? 0xC0C0C0 : gxGetSysColor(s->gridFocus ? 14 : 8));
  const char16_t c = dlgSymbolCharacter(s, s->code);
  SIZE size{};
  gxGetTextExtent(dc, &c, 1, &size);
  gxExtTextOut(dc, area.left + (area.right - area.left - size.cx) / 2, area.top + 6, 0, nullptr, &c, 1, nullptr);
  if (font) {
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
}

void Repaint(HWND window) {
  // Callers need not check the handle: the grid and the pop-up are null before they are created
  // and after they are destroyed.
  if (window) InvalidateRect(window, nullptr, 1);
}

// The messages the grid and its zoom pop-up answer alike: the state set,
// the background, painting and printing into a given context. Answers 1 and
// sets *result when the message is one of them.
int32_t CommonPaintMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, INSSYMBOLSTR* s,
                           void (*draw)(INSSYMBOLSTR*, HDC, const RECT&), LRESULT* result) {
  switch (message) {
    case DLG_SYMBOL_SET_STATE:
      // The s passed in was read before this message stored the new pointer, so nothing is drawn
      // here; the repaint requested next finds the new state.
      gxSetWindowData(window, 0, lParam);
      Repaint(window);
      *result = 1;
      return 1;
    // With a state present the message is answered without erasing, leaving the background to the
    // draw function.
    case WM_ERASEBKGND:
      *result = s ? 1 : DefWindowProc(window, message, wParam, lParam);
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint and EndPaint run even without a state. They validate the window, and without
      // them Windows would keep sending WM_PAINT.
      if (HDC dc = BeginPaint(window, &paint)) {
        RECT client{};
        GetClientRect(window, &client);
        if (s) draw(s, dc, client);
        EndPaint(window, &paint);
      }
      *result = 0;
      return 1;
    }
    case kPrintClient:
      // Draws from the top-left corner of whatever context the sender supplies, sized by this
      // window's client area. The dialog uses this to show the grid in its own item.
      if (s && wParam) {
        RECT client{};
        GetClientRect(window, &client);
        draw(s, reinterpret_cast<HDC>(wParam), client);
      }
      *result = 1;
      return 1;
    default:
      return 0;
  }
}

// Hands the insertion to the active view: through the frame window when
// the program has one, else to the dialog's own view.
void dlgPostInsertSymbol(INSSYMBOLSTR* s) {
  // Every way of inserting passes this test, so with no document a double-click or the button does
  // nothing.
  if (!s->enabled) return;
  if (mnhWndFrame) {
    // The state's address travels in lParam, the form in which dlgInsertSymbolChar takes it. The
    // focus moves to the frame after the message has been handled.
    SendMessage(mnhWndFrame, kMsgStripCommand, kStripInsertSymbol, reinterpret_cast<LPARAM>(s));
    SetFocus(mnhWndFrame);
  } else if (EditsText(s->view)) {
    dlgInsertSymbolChar(s->view, reinterpret_cast<LPARAM>(s));
  }
}

}  // namespace

// Entries 0 and 1 are the two fixed choices and the symbol faces follow from 2. dlgApplySymbolFont
// depends on that order.
void dlgBuildSymbolFonts(INSSYMBOLSTR* s) {
  s->fonts.clear();
  GXCHAR text[kFaceUnits * 2] = {};
  gxLoadString(Res(), DLG_STR_ALL_CHARACTERS, text, kFaceUnits * 2);
  s->fonts.push_back(text);
  gxLoadString(Res(), DLG_STR_SPECIAL_CHARACTERS, text, kFaceUnits * 2);
  s->fonts.push_back(text);
  std::vector<std::u16string> faces;
  gxEnumFonts(nullptr, nullptr, CollectSymbolFace, reinterpret_cast<LPARAM>(&faces));
  // Sorting brings equal names together, so comparing each with its predecessor is enough to drop
  // duplicates.
  std::stable_sort(faces.begin(), faces.end(), LessNoCase);
  for (size_t i = 0; i < faces.size(); ++i)
    if (i == 0 || LessNoCase(faces[i - 1], faces[i])) s->fonts.push_back(faces[i]);
  s->entries.clear();
  // These pointers lead into the strings in s->fonts. They are taken once that vector is complete,
  // because adding to it could move the strings, and it must not change while the dialog uses the
  // entries.
  for (const std::u16string& f : s->fonts) s->entries.push_back(f.c_str());
}

// The first code is always 32, so there are 16 codes in the special mode and 224 otherwise.
int32_t dlgLastSymbolCode(const INSSYMBOLSTR* s) { return s->special ? 47 : 255; }

void dlgApplySymbolFont(INSSYMBOLSTR* s, int32_t entry) {
  // An entry outside the list falls back to the first one.
  if (entry < 0 || entry >= static_cast<int32_t>(s->fonts.size())) entry = 0;
  s->normalFont = entry <= 1 ? 1 : 0;
  s->special = entry == 1 ? 1 : 0;
  s->face = entry <= 1 ? std::u16string(u"Arial") : s->fonts[entry];
  // Seven rows of 32 hold the 224 codes from 32 to 255; one row of 16 holds 32 to 47.
  s->rows = s->special ? 1 : 7;
  s->columns = s->special ? 16 : 32;
  // Without this, the limit applied below would land on 47, the last special character. Starting
  // over at 32 selects the first.
  if (s->special && s->code >= 48) s->code = 32;
  s->charSet = 1;
  // Must follow the change of s->special, which decides the upper limit.
  dlgSelectSymbolCode(s, s->code);
  if (s->items) s->items[ISI_GRID].flags |= GXDLG_CHANGED;
}

void dlgSelectSymbolCode(INSSYMBOLSTR* s, int32_t code) {
  // Codes outside the grid move to its nearest end: 10 becomes 32, and 300 becomes 255, or 47 in
  // the special mode.
  if (code < 32) code = 32;
  if (code > dlgLastSymbolCode(s)) code = dlgLastSymbolCode(s);
  s->code = code;
}

// Moves the code without repainting; the grid procedure does that. A key that cannot move any
// further still returns 1, so it is not passed on to the dialog.
int32_t dlgSymbolGridKey(INSSYMBOLSTR* s, int32_t key, uint32_t flags) {
  if (flags & kKeyToDialog) return 0;
  const int32_t last = dlgLastSymbolCode(s), code = s->code;
  switch (key) {
    case IS_KEY_END: s->code = last; return 1;
    case IS_KEY_HOME: s->code = 32; return 1;
    case IS_KEY_LEFT: if (code >= 33) s->code = code - 1; return 1;
    // From 64 up the result is at least 32; in the top row the code stays.
    case IS_KEY_UP: if (code >= 64) s->code = code - 32; return 1;
    case IS_KEY_RIGHT: if (code + 1 <= last) s->code = code + 1; return 1;
    // 240 + 32 is 272, beyond 255, so the code stays. In the special mode 32 more always exceeds
    // 47, which makes both vertical keys idle.
    case IS_KEY_DOWN: if (code + 32 <= last) s->code = code + 32; return 1;
    default: return 0;
  }
}

int32_t dlgSymbolGridChar(INSSYMBOLSTR* s, int32_t character) {
  // A typed character picks its own code directly. The special grid's codes are mere positions, so
  // typing is refused there.
  if (s->special || character < 32 || character > 255) return 0;
  s->code = character;
  return 1;
}

int32_t dlgSymbolCodeAt(const INSSYMBOLSTR* s, int32_t x, int32_t y) {
  const int32_t cw = s->cellWidth * (s->special ? 2 : 1), ch = s->cellHeight * (s->special ? 2 : 1);
  // Negative positions and cells without a size give -1, the latter before anything is divided by
  // them.
  if (cw <= 0 || ch <= 0 || x < 0 || y < 0) return -1;
  // With cells of 10 by 12, the point 95,50 is column 9, row 4, which gives 32 + 4 * 32 + 9 = 169.
  // The special grid has one row, so any height counts as row 0.
  const int32_t col = x / cw, row = s->special ? 0 : y / ch;
  if (col >= s->columns || row >= s->rows) return -1;
  const int32_t code = 32 + row * s->columns + col;
  return code <= dlgLastSymbolCode(s) ? code : -1;
}

char16_t dlgSymbolCharacter(const INSSYMBOLSTR* s, int32_t code) {
  if (s->special) return code >= 32 && code <= 47 ? kSpecial[code - 32] : u' ';
  // The code is taken as a byte of the ANSI code page. If the conversion does not give exactly one
  // UTF-16 unit, the code itself is used.
  const std::u16string c = kvos::FromAnsi(std::string(1, static_cast<char>(code)));
  return c.size() == 1 ? c[0] : static_cast<char16_t>(code);
}

LRESULT dlgInsertSymbolProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // For these two messages lParam is the state itself; the messages handled further down carry a
  // notification that points to it.
  if (message == GXDLG_SHOWN || message == GXDLG_CLOSING) {
    auto* s = reinterpret_cast<INSSYMBOLSTR*>(lParam);
    if (!s) return 0;
    if (message == GXDLG_SHOWN) {
      s->window = dialog;
      dlgPlaceModeless(dialog, DLG_PLACE_SYMBOL, 1);
      // Every showing starts at the copyright sign (the first special
      // character in the special mode).
      dlgSymbolSetCode(s, s->special ? 32 : 169);
    } else if (s == g_open) {
      // Reached only while s is the open state, so a second closing message cannot free anything
      // twice. Clearing g_open next makes the dialog count as closed before its windows go.
      dlgPlaceModeless(dialog, DLG_PLACE_SYMBOL, 0);
      g_open = nullptr;
      for (HWND* w : {&s->popup, &s->grid}) {
        if (*w && IsWindow(*w)) DestroyWindow(*w);
        *w = HWND();
      }
      s->popupShown = 0;
      s->gridFocus = 0;
      // The font item's entries point into the vectors cleared below, so the items are released
      // first.
      gxFreeDialogData(s->items, s->itemCount);
      s->items = nullptr;
      s->fonts.clear();
      s->entries.clear();
      s->window = HWND();
    }
    return 0;
  }
  if (message == WM_COMMAND) {
    const int32_t control = LOWORD(wParam);
    // Cancel alone is answered with 1. A pressed OK inserts and leaves the state in place, so more
    // characters can follow.
    if (control == IDCANCEL) return 1;
    auto* s = reinterpret_cast<INSSYMBOLSTR*>(lParam);
    if (s && control == IDOK && HIWORD(wParam) == kPressed) dlgPostInsertSymbol(s);
    return 0;
  }
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  auto* s = reinterpret_cast<INSSYMBOLSTR*>(n ? n->state : 0);
  if (!s) return 0;
  switch (message) {
    case WM_DRAWITEM:
      // The grid window paints the item.
      if (static_cast<int32_t>(wParam) == ISI_GRID) {
        // Sent straight to the grid window, which draws into the dialog's context before the call
        // returns. DrawGrid is called directly if that window is gone.
        if (s->grid) SendMessage(s->grid, kPrintClient, reinterpret_cast<WPARAM>(n->dc), 0);
        else DrawGrid(s, n->dc, n->rect);
      }
      return 1;
    case GXDLG_POINTER: {
      // A click on the item is a press and release on the grid window.
      if (static_cast<int32_t>(wParam) != IS_CTL_GRID || !s->enabled) return 1;
      const LPARAM at = MAKELPARAM(static_cast<uint16_t>(n->point.x), static_cast<uint16_t>(n->point.y));
      if (s->grid) {
        // Sending both messages gives the same result as a real click: the grid takes the focus
        // and the button is not left marked as down.
        SendMessage(s->grid, WM_LBUTTONDOWN, 0, at);
        SendMessage(s->grid, WM_LBUTTONUP, 0, at);
      } else {
        const int32_t code = dlgSymbolCodeAt(s, n->point.x, n->point.y);
        if (code >= 0) dlgSymbolSetCode(s, code);
      }
      return 1;
    }
    case GXDLG_ITEMCHANGED:
      if (static_cast<int32_t>(wParam) == ISI_FONTS) {
        // Kept outside the state, which is reset on each opening, so the next dialog starts with
        // the same font.
        g_lastEntry = static_cast<int32_t>(s->items[ISI_FONTS].value);
        dlgApplySymbolFont(s, g_lastEntry);
        // The code may be unchanged, but the cell size can have doubled or halved, so the pop-up
        // has to be moved as well as repainted.
        dlgSymbolSetCode(s, s->code);
      }
      return 0;
    default:
      return 0;
  }
}

int32_t dlgInsertSymbol(VIEWSTR* view, HWND) {
  if (g_open) {
    // Open already: it takes the focus.
    if (g_open->window) SetFocus(g_open->window);
    return 0;
  }
  // The grid and the pop-up below can be created only once their classes exist.
  if (!dlgRegisterSymbolClasses()) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_INSERT_SYMBOL, &count);
  if (!items || count < ISI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // Clears what the previous dialog left behind. This is harmless because g_open is null here and
  // nothing else is using the record.
  g_state = INSSYMBOLSTR{};
  INSSYMBOLSTR& s = g_state;
  s.items = items;
  s.itemCount = count;
  s.rememberedFormat = -1;
  s.charSet = 1;
  s.code = 169;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  // A template document is treated as none: the dialog opens, but with its items disabled.
  s.document = d && d->documentKind != kDocumentTemplate ? d : nullptr;
  s.view = s.document ? view : nullptr;
  dlgBuildSymbolFonts(&s);
  GXGENDIALOGSTR& fonts = items[ISI_FONTS];
  // The item borrows this array, so s.entries must stay as it is until the item is freed.
  fonts.entries = s.entries.data();
  fonts.entryCount = static_cast<int32_t>(s.entries.size());
  fonts.entrySize = 80;
  // The font list is rebuilt on each opening and may be shorter than when the entry was chosen.
  if (g_lastEntry >= fonts.entryCount) g_lastEntry = 0;
  fonts.value = g_lastEntry;
  // The grid's cells divide its rectangle: 32 across, 7 down.
  s.cellWidth = items[ISI_GRID].lower / 32;
  s.cellHeight = items[ISI_GRID].upper / 7;
  dlgApplySymbolFont(&s, g_lastEntry);
  EnableAll(&s);
  // The grid window as large as the template's grid item, and the hidden
  // pop-up (80 x 20 until it is placed over a cell); both take the state.
  const RECT gridRect{0, 0, std::max<int32_t>(items[ISI_GRID].lower, 0), std::max<int32_t>(items[ISI_GRID].upper, 0)};
  s.grid = gxCreateWindow(DLG_SYMBOL_GRID_CLASS, u"", 0, &gridRect, nullptr, IS_CTL_GRID, Res(), nullptr);
  const RECT popupRect{0, 0, 80, 20};
  s.popup = gxCreateWindow(DLG_SYMBOL_POPUP_CLASS, u"Popup", 0, &popupRect, nullptr, 0, Res(), nullptr);
  // Needs both windows; if either is missing, the other is destroyed, the items are freed and the
  // record is emptied.
  if (!s.grid || !s.popup) {
    for (HWND w : {s.grid, s.popup})
      if (w) DestroyWindow(w);
    gxFreeDialogData(items, count);
    g_state = INSSYMBOLSTR{};
    return 0;
  }
  // Done before the dialog exists, because its first showing already selects a code, which moves
  // and repaints these windows.
  SendMessage(s.grid, DLG_SYMBOL_SET_STATE, 0, reinterpret_cast<LPARAM>(&s));
  SendMessage(s.popup, DLG_SYMBOL_SET_STATE, 0, reinterpret_cast<LPARAM>(&s));
  // Set before the dialog is created, so that a closing message arriving during creation finds its
  // state and cleans up.
  g_open = &s;
  const HWND window = gxGenCreateDialog(Res(), DLG_INSERT_SYMBOL, mnhWndFrame, dlgInsertSymbolProc, items, count,
                                        reinterpret_cast<intptr_t>(&s));
  // If the closing message already ran, g_open is null and the windows and items are gone; the
  // second test keeps them from being released again.
  if (!window && g_open == &s) {
    g_open = nullptr;
    for (HWND w : {s.grid, s.popup})
      if (w && IsWindow(w)) DestroyWindow(w);
    s.grid = s.popup = HWND();
    gxFreeDialogData(items, count);
    s.items = nullptr;
    return 0;
  }
  return 1;
}

int32_t dlgInsertSymbolOpen() { return g_open ? 1 : 0; }
HWND dlgInsertSymbolWindow() { return g_open ? g_open->window : HWND(); }
HWND dlgInsertSymbolGrid() { return g_open ? g_open->grid : HWND(); }

// The usual way to change the code while the dialog is open, since it keeps the pop-up and both
// windows in step with it. Calling it with the current code just moves and repaints.
void dlgSymbolSetCode(INSSYMBOLSTR* s, int32_t code) {
  if (!s) return;
  dlgSelectSymbolCode(s, code);
  if (s->popup && s->columns > 0) {
    const int32_t scale = s->special ? 2 : 1;
    const int32_t cw = s->cellWidth * scale, ch = s->cellHeight * scale;
    const int32_t column = (s->code - 32) % s->columns, row = (s->code - 32) / s->columns;
    // The pop-up's corner sits on the cell's corner and it covers two cells each way. With cells
    // of 10 by 12, code 169 puts it at 90,48 with a size of 20 by 24.
    MoveWindow(s->popup, column * cw, row * ch, 2 * cw, 2 * ch, 1);
  }
  Repaint(s->grid);
  Repaint(s->popup);
}

int32_t dlgRegisterSymbolClasses() {
  // A class stays registered after the dialog closes, so later openings skip this.
  if (!gxClassExists(DLG_SYMBOL_GRID_CLASS)) {
    g_arrow = gxLoadCursor(nullptr, GX_IDC_ARROW);
    GXWNDCLASS grid{};
    // Without this style the window would never receive WM_LBUTTONDBLCLK, which inserts the
    // character.
    grid.style = kClassDoubleClicks;
    grid.proc = dlgSymbolGridProc;
    grid.windowSlots = 1;  // the dialog's state
    grid.instance = Res();
    grid.className = DLG_SYMBOL_GRID_CLASS;
    if (!gxRegisterClass(&grid)) return 0;
  }
  if (!gxClassExists(DLG_SYMBOL_POPUP_CLASS)) {
    GXWNDCLASS popup{};
    popup.style = kClassSaveBits;
    popup.proc = dlgSymbolPopupProc;
    popup.windowSlots = 1;
    popup.instance = Res();
    popup.className = DLG_SYMBOL_POPUP_CLASS;
    if (!gxRegisterClass(&popup)) return 0;
  }
  return 1;
}

LRESULT dlgSymbolGridProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Null until DLG_SYMBOL_SET_STATE arrives and again after WM_DESTROY, so the handlers below
  // check it before use.
  auto* s = reinterpret_cast<INSSYMBOLSTR*>(gxGetWindowData(window, 0));
  // The coordinates are read as signed 16-bit values: a drag past the left edge gives -5, not
  // 65531.
  const auto pointAt = [&](int32_t* x, int32_t* y) {
    *x = static_cast<int16_t>(LOWORD(lParam));
    *y = static_cast<int16_t>(HIWORD(lParam));
  };
  LRESULT result = 0;
  if (CommonPaintMessage(window, message, wParam, lParam, s, DrawGrid, &result)) return result;
  switch (message) {
    case kSetCursor:
      gxSetCursor(g_arrow);
      return 1;
    case WM_LBUTTONDOWN: {
      if (!s || !s->enabled) return 0;
      gxCloseCombo();
      s->buttonDown = 1;
      if (GetFocus() != window) SetFocus(window);
      int32_t x = 0, y = 0;
      pointAt(&x, &y);
      // A press outside the cells gives -1 and leaves the code as it was.
      const int32_t code = dlgSymbolCodeAt(s, x, y);
      if (code >= 0) dlgSymbolSetCode(s, code);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!s || !s->buttonDown || !s->enabled) return 0;
      int32_t x = 0, y = 0;
      pointAt(&x, &y);
      // Past the grid's edges the nearest cell is taken.
      const int32_t scale = s->special ? 2 : 1;
      const int32_t cw = s->cellWidth * scale, ch = s->cellHeight * scale;
      if (cw <= 0 || ch <= 0) return 0;
      // Limited to the last pixel, not the full width: with cells of 10, x = 400 becomes 319,
      // which is column 31, where 320 would already be outside.
      x = std::clamp(x, 0, cw * s->columns - 1);
      y = s->special ? 0 : std::clamp(y, 0, ch * s->rows - 1);
      const int32_t code = dlgSymbolCodeAt(s, x, y);
      // The comparison saves a repaint for each small movement within one cell.
      if (code >= 0 && code != s->code) dlgSymbolSetCode(s, code);
      return 0;
    }
    case WM_LBUTTONUP:
      if (s) s->buttonDown = 0;
      return 0;
    case WM_LBUTTONDBLCLK:
      // The first click of the pair has already chosen the cell, so only the insertion is left.
      if (s) dlgPostInsertSymbol(s);
      return 0;
    case WM_KEYDOWN: {
      // The key code in wParam, the key's flags in the high word of lParam.
      if (!s) return 0;
      // dlgSymbolGridKey changes s->code itself, so the old value is kept to see whether the
      // pop-up has to move.
      const int32_t was = s->code;
      if (dlgSymbolGridKey(s, static_cast<int32_t>(wParam), HIWORD(lParam))) {
        if (s->code != was) dlgSymbolSetCode(s, s->code);
        return 0;
      }
      // Not the grid's: the dialog's (Tab, Enter, Escape).
      if (s->window) return SendMessage(s->window, message, wParam, lParam);
      return 0;
    }
    case WM_CHAR:
      if (!s) return 0;
      if (dlgSymbolGridChar(s, static_cast<int32_t>(wParam))) {
        dlgSymbolSetCode(s, s->code);
        return 0;
      }
      if (s->window) return SendMessage(s->window, message, wParam, lParam);
      return 0;
    case WM_SETFOCUS:
      if (s) {
        s->gridFocus = 1;
        s->popupShown = 1;
        // The pop-up is visible just while the grid has the focus.
        if (s->popup) ShowWindow(s->popup, SW_SHOW);
        Repaint(s->popup);
      }
      return 0;
    case WM_KILLFOCUS:
      if (s) {
        s->gridFocus = 0;
        // Ends a drag whose button release might go to another window.
        s->buttonDown = 0;
        s->popupShown = 0;
        if (s->popup) ShowWindow(s->popup, SW_HIDE);
      }
      return 0;
    case WM_ENABLE:
      Repaint(window);
      if (s) Repaint(s->popup);
      return 0;
    case WM_DESTROY:
      // Clears the handle in the state, so later repaints and the closing code do not use a
      // destroyed window.
      if (s && s->grid == window) s->grid = HWND();
      gxSetWindowData(window, 0, 0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

LRESULT dlgSymbolPopupProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<INSSYMBOLSTR*>(gxGetWindowData(window, 0));
  LRESULT result = 0;
  if (CommonPaintMessage(window, message, wParam, lParam, s, DrawPopup, &result)) return result;
  switch (message) {
    case WM_DESTROY:
      if (s && s->popup == window) s->popup = HWND();
      gxSetWindowData(window, 0, 0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void dlgRefreshInsertSymbol(DOCUMENTSTR* document, VIEWSTR* view) {
  INSSYMBOLSTR* s = g_open;
  if (!s) return;
  DOCUMENTSTR* d = document && document->documentKind != kDocumentTemplate ? document : nullptr;
  // Noted before the document is replaced. Moving between two documents changes only the pointers;
  // the items are switched when a document appears or disappears.
  const bool had = s->document != nullptr;
  s->document = d;
  s->view = d ? view : nullptr;
  if (had != (d != nullptr)) EnableAll(s);
}

int32_t dlgInsertSymbolChar(VIEWSTR* view, LPARAM state) {
  auto* s = reinterpret_cast<INSSYMBOLSTR*>(state);
  // Checked again because the view comes from the caller and need not be the one the dialog knows.
  if (!s || !view || !view->document || !view->editStore || !EditsText(view)) return 0;
  DOCUMENTSTR* d = view->document;
  TEXTSTORESTR* store = view->editStore;
  // The earlier undo is dropped before a new record is begun. If there is no record, nothing is
  // inserted.
  gxClearUndo(nullptr);
  UNDOSTR* record = docBeginTextUndo(store, view, kUndoInsertSymbol);
  if (!record) return 0;
  const char16_t c = dlgSymbolCharacter(s, s->code);
  int32_t done = 0;
  if (s->normalFont) {
    // The two fixed entries insert with format -1 and leave the view's insertion format alone.
    done = txtInsertText(store, view, &c, 1, -1, 1);
  } else {
    // The remembered format is the text's own, taken before the first symbol. It is kept across
    // insertions in the same view and read again when the view changes.
    if (view != s->rememberedView) s->rememberedFormat = -1;
    s->rememberedView = view;
    txtFormatUntilCaret(store, view);
    if (s->rememberedFormat < 0) s->rememberedFormat = view->textValues[TXTV_INSERT_FORMAT];
    // Stays -1 if the remembered format is not in the table or the font could not be added; the
    // character then goes in as in the plain case.
    int32_t format = -1;
    const int32_t base = s->rememberedFormat;
    if (base >= 0 && base < d->charFormats.count) {
      // Only the font changes: the symbol face.
      CHARFMTSTR symbol = d->charFormats.entries[base];
      DOCFONTSTR face{};
      for (size_t i = 0; i < s->face.size() && i < kFaceUnits - 1; ++i) face.face[i] = s->face[i];
      // Looks after the face in the document's font table; a result of 0 or less leaves the format
      // unset.
      const int32_t font = txtAddFont(d, &face);
      if (font > 0) {
        symbol.font = static_cast<int16_t>(font);
        format = txtAddCharFormat(d, &symbol, -1);
      }
    }
    // Afterwards the view gets the remembered format back. Without that, the next typed text and
    // the next symbol's base would both depend on the symbol's font.
    done = txtInsertText(store, view, &c, 1, format, 1);
    // Typing goes on in the text's own font.
    view->textValues[TXTV_INSERT_FORMAT] = s->rememberedFormat;
    view->textValues[TXTV_INSERT_EXPLICIT] = 1;
    txtRefreshCharStrip(d, view);
  }
  // Runs after the insertion, so the record sees the caret where the new character left it, and
  // runs even if nothing was inserted.
  docUndoNoteCaret(store, view, record);
  return done ? 1 : 0;
}
