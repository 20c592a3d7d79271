// The Insert Symbol dialog: the grid's keys stay within its codes, the
// special characters show sixteen typographic characters, a click selects
// the cell under the pointer, and Insert puts the current character at
// the caret as one undo step; a character of a symbol face goes in with
// only its font changed, and typing goes on in the text's own format.
#include "dialogs/symboldlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/fmttables.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "insertdoc.h"
#include "edit/undo.h"
#include "text/textedit.h"

namespace {

using insertdoc::Doc;

INSSYMBOLSTR State(int32_t entry) {
  INSSYMBOLSTR s{};
  s.code = 169;
  s.cellWidth = 14;
  s.cellHeight = 20;
  dlgBuildSymbolFonts(&s);
  s.fonts.push_back(u"Wingdings");
  dlgApplySymbolFont(&s, entry == 2 ? static_cast<int32_t>(s.fonts.size()) - 1 : entry);
  return s;
}

TEST(InsertSymbolDialog, GridKeysStayWithinTheCodes) {
  Doc doc;
  const struct {
    const char* what;
    int32_t entry, from, key, to;
  } cases[] = {
      {"Left at the first code", 0, 32, IS_KEY_LEFT, 32},
      {"Left", 0, 100, IS_KEY_LEFT, 99},
      {"Up below 64", 0, 63, IS_KEY_UP, 63},
      {"Up at 64", 0, 64, IS_KEY_UP, 32},
      {"Down from 230 would pass the last code", 0, 230, IS_KEY_DOWN, 230},
      {"Down", 0, 200, IS_KEY_DOWN, 232},
      {"Right at the last code", 0, 255, IS_KEY_RIGHT, 255},
      {"End", 0, 40, IS_KEY_END, 255},
      {"Home", 0, 140, IS_KEY_HOME, 32},
      {"End with the special characters", 1, 33, IS_KEY_END, 47},
      {"Right at the last special character", 1, 47, IS_KEY_RIGHT, 47},
      {"Down among the special characters", 1, 33, IS_KEY_DOWN, 33},
  };
  for (const auto& c : cases) {
    INSSYMBOLSTR s = State(c.entry);
    s.code = c.from;
    EXPECT_EQ(dlgSymbolGridKey(&s, c.key, 0), 1) << c.what;
    EXPECT_EQ(s.code, c.to) << c.what;
  }
  // Keys flagged for the dialog and other keys are not the grid's.
  INSSYMBOLSTR s = State(0);
  EXPECT_EQ(dlgSymbolGridKey(&s, IS_KEY_LEFT, 0x400), 0);
  EXPECT_EQ(dlgSymbolGridKey(&s, 0x41, 0), 0);
  EXPECT_EQ(s.code, 169);
  // A typed character selects its own code in the normal modes only.
  EXPECT_EQ(dlgSymbolGridChar(&s, 'A'), 1);
  EXPECT_EQ(s.code, 'A');
  INSSYMBOLSTR special = State(1);
  EXPECT_EQ(dlgSymbolGridChar(&special, 'A'), 0);
}

TEST(InsertSymbolDialog, ModesGiveTheirCharacters) {
  Doc doc;
  INSSYMBOLSTR all = State(0);
  EXPECT_EQ(all.fonts[0], u"Normal Fonts - All Characters");
  EXPECT_EQ(all.fonts[1], u"Normal Fonts - Special Characters");
  EXPECT_EQ(all.face, u"Arial");
  EXPECT_EQ(dlgSymbolCharacter(&all, 169), u'\u00A9');
  EXPECT_EQ(dlgSymbolCharacter(&all, 0x80), u'\u20AC');
  EXPECT_EQ(dlgSymbolCharacter(&all, 'A'), u'A');
  // Special characters with code 169 current: code 32, U+2026.
  INSSYMBOLSTR special = State(1);
  EXPECT_EQ(special.code, 32);
  EXPECT_EQ(special.rows, 1);
  EXPECT_EQ(special.columns, 16);
  EXPECT_EQ(dlgSymbolCharacter(&special, 32), u'\u2026');
  EXPECT_EQ(dlgSymbolCharacter(&special, 40), u'\u2122');
  EXPECT_EQ(dlgSymbolCharacter(&special, 47), u'\u00BE');
  INSSYMBOLSTR symbol = State(2);
  EXPECT_EQ(symbol.face, u"Wingdings");
  EXPECT_EQ(symbol.normalFont, 0);
  EXPECT_EQ(symbol.code, 169);
}

TEST(InsertSymbolDialog, ACellUnderThePointer) {
  const struct {
    int32_t entry, x, y, code;
  } cases[] = {
      {0, 0, 0, 32},   {0, 13, 19, 32}, {0, 14, 0, 33},  {0, 0, 20, 64},  {0, 447, 139, 255},
      {0, 448, 0, -1}, {0, 0, 140, -1}, {1, 27, 39, 32}, {1, 28, 0, 33},  {1, 447, 130, 47},
  };
  for (const auto& c : cases) {
    INSSYMBOLSTR s = State(c.entry);
    EXPECT_EQ(dlgSymbolCodeAt(&s, c.x, c.y), c.code) << c.entry << " " << c.x << "," << c.y;
  }
}

TEST(InsertSymbolDialog, InsertPutsTheCharacterClickedAtTheCaret) {
  const struct {
    const char* what;
    const char* script;
    std::u16string inserted;
  } cases[] = {
      {"code 169 is current at opening", "press 1; cancel", u"\u00A9"},
      {"a click on the cell of 'A' (row 1, column 1)", "set 1 1310734; press 1; cancel", u"A"},
      {"the special characters", "set 0 1; set 1 0; press 1; cancel", u"\u2026"},
      {"Close alone", "cancel", u""},
  };
  for (const auto& c : cases) {
    Doc doc;
    const std::u16string before = doc.Text();
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 2132: ") + c.script).c_str())) << c.what;
    EXPECT_EQ(dlgInsertSymbol(&doc.view, nullptr), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    const std::u16string text = doc.Text();
    ASSERT_GE(text.size(), before.size()) << c.what;
    EXPECT_EQ(text.substr(text.size() - before.size()), before) << c.what;
    std::u16string added;
    for (char16_t u : text.substr(0, text.size() - before.size()))
      if (u >= 32) added += u;
    EXPECT_EQ(added, c.inserted) << c.what;
    int32_t kind = -1;
    if (!c.inserted.empty()) {
      ASSERT_NE(docNewestUndo(&kind), nullptr) << c.what;
      EXPECT_EQ(kind, 111) << c.what;
    }
  }
}

TEST(InsertSymbolDialog, ASymbolFaceChangesOnlyTheFontAndTypingGoesOnInTheText) {
  Doc doc;
  doc.view.textValues[TXTV_INSERT_FORMAT] = 0;
  INSSYMBOLSTR s = State(2);
  s.enabled = 1;
  s.code = 0x6C;
  ASSERT_EQ(dlgInsertSymbolChar(&doc.view, reinterpret_cast<LPARAM>(&s)), 1);
  // The text now starts with a format change to the symbol font, the
  // character, and a change back.
  const std::u16string t = doc.Text();
  ASSERT_GE(t.size(), 6u);
  ASSERT_EQ(t[0], TC_FORMAT);
  const int32_t format = t[3];
  ASSERT_GE(format, 0);
  ASSERT_LT(format, doc.d->charFormats.count);
  const CHARFMTSTR& inserted = doc.d->charFormats.entries[format];
  const CHARFMTSTR& base = doc.d->charFormats.entries[0];
  EXPECT_EQ(std::u16string(doc.d->fonts.entries[inserted.font].face), u"Wingdings");
  EXPECT_EQ(inserted.size, base.size);
  EXPECT_EQ(inserted.color, base.color);
  EXPECT_EQ(inserted.attributes, base.attributes);
  EXPECT_NE(t.find(u'l'), std::u16string::npos);
  EXPECT_EQ(doc.view.textValues[TXTV_INSERT_FORMAT], 0);
  // A view that edits no text takes nothing.
  VIEWSTR objects = doc.view;
  objects.selectionMode = 3;
  EXPECT_EQ(dlgInsertSymbolChar(&objects, reinterpret_cast<LPARAM>(&s)), 0);
}

// The dialog is modeless: it stays open after the command; opening it
// again only gives it the focus; Insert while it is open puts the current
// character in each time; without a document its controls are off and
// nothing goes in; Close ends it.
TEST(InsertSymbolDialog, ItStaysOpenBesideTheProgramUntilClose) {
  Doc doc;
  const std::u16string before = doc.Text();
  ASSERT_EQ(dlgInsertSymbol(&doc.view, nullptr), 1);
  ASSERT_EQ(dlgInsertSymbolOpen(), 1);
  const HWND window = dlgInsertSymbolWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(dlgInsertSymbol(&doc.view, nullptr), 0);
  EXPECT_EQ(GetFocus(), window);
  // All characters of the normal fonts, the cell of the copyright sign
  // (row 4, column 9), Insert; then the cell of 'A' and Insert again.
  ASSERT_TRUE(gxTestDialogActions(window, "set 0 0; set 1 5308543; press 1"));
  ASSERT_TRUE(gxTestDialogActions(window, "set 1 1310734; ok"));
  EXPECT_EQ(doc.Text(), u"\u00A9A" + before);
  dlgRefreshInsertSymbol(nullptr, nullptr);
  ASSERT_TRUE(gxTestDialogActions(window, "press 1"));
  EXPECT_EQ(doc.Text(), u"\u00A9A" + before);
  dlgRefreshInsertSymbol(doc.d, &doc.view);
  ASSERT_TRUE(gxTestDialogActions(window, "cancel"));
  EXPECT_EQ(dlgInsertSymbolOpen(), 0);
  EXPECT_FALSE(IsWindow(window));
}


// The grid is a window of its own class beside the dialog: the keys and
// the mouse sent to it move the current cell, the zoom pop-up (a window
// of the pop-up class) lies over that cell at twice its size while the
// grid has the focus and hides without it, a double click inserts the
// current character, and the dialog's grid item is painted by it (the
// current cell filled apart from the others). Close takes both windows.
struct GridPixels {
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0, stride = 0;
};
void ReadGrid(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog != DLG_INSERT_SYMBOL || item != ISI_GRID) return;
  auto* g = static_cast<GridPixels*>(user);
  const uint8_t* px = gxGetDCImage(dc, &g->width, &g->height, &g->stride);
  if (px) g->pixels.assign(px, px + static_cast<size_t>(g->stride) * static_cast<size_t>(g->height));
}

TEST(InsertSymbolDialog, TheGridWindowTakesKeysMouseAndFocus) {
  Doc doc;
  const std::u16string before = doc.Text();
  GridPixels drawn;
  gxTestSetDrawnItemHook(ReadGrid, &drawn);
  ASSERT_EQ(dlgInsertSymbol(&doc.view, nullptr), 1);
  const HWND window = dlgInsertSymbolWindow();
  const HWND grid = dlgInsertSymbolGrid();
  ASSERT_TRUE(grid);
  char16_t name[40] = {};
  ASSERT_GT(GetClassName(grid, name, 40), 0);
  EXPECT_EQ(std::u16string(name), u"BCINSSYMDLG");
  auto* s = reinterpret_cast<INSSYMBOLSTR*>(gxGetWindowData(grid, 0));
  ASSERT_NE(s, nullptr);
  const HWND popup = s->popup;
  ASSERT_TRUE(popup);
  ASSERT_GT(GetClassName(popup, name, 40), 0);
  EXPECT_EQ(std::u16string(name), u"BCISPOPUP");
  ASSERT_GT(s->cellWidth, 0);
  ASSERT_GT(s->cellHeight, 0);
  const int32_t cw = s->cellWidth, ch = s->cellHeight;
  const auto popupAt = [&](int32_t code) {
    RECT r{};
    GetWindowRect(popup, &r);
    const int32_t column = (code - 32) % 32, row = (code - 32) / 32;
    EXPECT_EQ(r.left, column * cw) << code;
    EXPECT_EQ(r.top, row * ch) << code;
    EXPECT_EQ(r.right - r.left, 2 * cw) << code;
    EXPECT_EQ(r.bottom - r.top, 2 * ch) << code;
  };
  EXPECT_FALSE(IsWindowVisible(popup)) << "hidden until the grid has the focus";
  SetFocus(grid);
  EXPECT_TRUE(IsWindowVisible(popup));
  EXPECT_EQ(s->code, 169);
  popupAt(169);

  const struct {
    const char* what;
    int32_t key, code;
  } keys[] = {
      {"Left", IS_KEY_LEFT, 168}, {"Up", IS_KEY_UP, 136},     {"Down", IS_KEY_DOWN, 168},
      {"End", IS_KEY_END, 255},   {"Right at the end", IS_KEY_RIGHT, 255}, {"Home", IS_KEY_HOME, 32},
      {"Up at the top", IS_KEY_UP, 32},
  };
  for (const auto& k : keys) {
    SendMessage(grid, WM_KEYDOWN, static_cast<WPARAM>(k.key), 0);
    EXPECT_EQ(s->code, k.code) << k.what;
    popupAt(k.code);
  }
  // A key flagged for the dialog leaves the cell.
  SendMessage(grid, WM_KEYDOWN, IS_KEY_RIGHT, MAKELPARAM(0, 0x400));
  EXPECT_EQ(s->code, 32);
  SendMessage(grid, WM_CHAR, 'z', 0);
  EXPECT_EQ(s->code, 'z');
  popupAt('z');

  // A press on the cell of 'A' (row 1, column 1), a drag to the next cell,
  // release; moving afterwards selects nothing.
  const auto at = [&](int32_t column, int32_t row) {
    return MAKELPARAM(static_cast<uint16_t>(column * cw + cw / 2), static_cast<uint16_t>(row * ch + ch / 2));
  };
  SendMessage(grid, WM_LBUTTONDOWN, 0, at(1, 1));
  EXPECT_EQ(s->code, 'A');
  SendMessage(grid, WM_MOUSEMOVE, 0, at(2, 1));
  EXPECT_EQ(s->code, 'B');
  popupAt('B');
  SendMessage(grid, WM_LBUTTONUP, 0, at(2, 1));
  SendMessage(grid, WM_MOUSEMOVE, 0, at(5, 3));
  EXPECT_EQ(s->code, 'B');
  SendMessage(grid, WM_LBUTTONDBLCLK, 0, at(2, 1));
  EXPECT_EQ(doc.Text(), u"B" + before);

  // The item painted by the grid: the current cell's corner differs from
  // that of the cell beside it.
  ASSERT_TRUE(gxTestDialogActions(window, "set 0 0"));
  gxTestSetDrawnItemHook(nullptr, nullptr);
  ASSERT_GE(drawn.width, 3 * cw);
  ASSERT_GE(drawn.height, 2 * ch);
  const auto pixel = [&](int32_t x, int32_t y) {
    const uint8_t* p = drawn.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(drawn.stride) + 4 * x;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
  };
  EXPECT_NE(pixel(2 * cw + 2, ch + 2), pixel(3 * cw + 2, ch + 2)) << "the current cell 'B' is filled";
  EXPECT_EQ(pixel(3 * cw + 2, ch + 2), pixel(4 * cw + 2, ch + 2));

  // The focus elsewhere hides the pop-up; Close takes both windows.
  SetFocus(window);
  EXPECT_FALSE(IsWindowVisible(popup));
  ASSERT_TRUE(gxTestDialogActions(window, "cancel"));
  EXPECT_FALSE(IsWindow(grid));
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_FALSE(dlgInsertSymbolGrid());
}

}  // namespace
