// Theme controls' text and content rectangles: the text drawn in the
// built-in test face (each non-blank character a box of ink from 1/10 to
// 9/10 of its advance, from the baseline up to 7/10 of the ascent), so
// that where the ink lies and what colour it has can be worked out here.
#include "gxwin/themetext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

namespace {

constexpr int32_t kHeight = 10;  // em height: ascent 8, descent 2, advance 5
constexpr COLORREF kPaper = 0x808080;

struct Ink {
  RECT box{1000, 1000, -1, -1};  // the ink's bounds (empty: none)
  COLORREF colour = 0;
  bool none() const { return box.right < 0; }
};

Ink InkOf(HDC dc, int32_t w, int32_t h) {
  Ink ink;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y) & 0xFFFFFF;
      if (c == kPaper) continue;
      ink.colour = c;
      ink.box = RECT{std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x + 1),
                     std::max(ink.box.bottom, y + 1)};
    }
  return ink;
}

class ThemeText : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = gxGetDIBDC(kW, kH);
    ASSERT_TRUE(dc_);
    gxSetMapMode(dc_, GX_MM_TEXT);  // one unit a pixel, as a window's paint context
    GXFONTSPEC spec{};
    spec.height = kHeight;
    std::memcpy(spec.face, GX_TEST_FACE, sizeof GX_TEST_FACE);
    font_ = gxCreateFont(dc_, &spec);
    ASSERT_TRUE(font_);
    gxSelectFont(dc_, font_);
  }
  void TearDown() override {
    if (dc_) gxDeleteDC(dc_);
    if (font_) gxDeleteFont(font_);
  }
  void Clear() {
    HBRUSH b = gxCreateSolidBrush(kPaper);
    const RECT all{0, 0, kW, kH};
    gxFillRect(dc_, &all, b);
    gxDeleteBrush(b);
  }
  static constexpr int32_t kW = 200, kH = 60;
  HDC dc_{};
  HFONT font_{};
};

// Where the ink of n characters drawn with the line's top at y lies: the
// baseline 8 below, ink 7/10 of the ascent above it, each box from 1/10 to
// 9/10 of the 5-unit advance (0.5 to 4.5: the pixels whose middles it
// covers, 0 to 3).
RECT Expected(int32_t left, int32_t y, int32_t n) {
  const int32_t baseline = y + 8;
  return RECT{left, baseline - 6, left + 5 * (n - 1) + 4, baseline};
}

TEST_F(ThemeText, ColourPlaceAndCutFollowTheControlStateAndFlags) {
  const RECT r{20, 10, 62, 40};  // 42 wide: room for 8 advances and a part
  struct Case {
    const char* name;
    const char16_t* control;
    int32_t state;
    uint32_t flags;
    const char16_t* text;
    COLORREF colour;   // of the ink
    int32_t top;       // of the line
    int32_t boxes;     // characters with ink, from the left
    bool pastRight;    // ink beyond the rectangle's right
  };
  const Case cases[] = {
      // The panel title: white whatever the state, centred in the height.
      {"title", u"pmpic_panel_title", 1, 0x22000092, u"Crop", 0xFFFFFF, 10 + (30 - 10) / 2, 4, false},
      {"title, hot", u"pmpic_panel_title", 2, 0x22000092, u"Crop", 0xFFFFFF, 20, 4, false},
      // The caption: its state's colour, at the top.
      {"caption", u"pmpic_edit_caption", 1, 0x22000094, u"Sea", 0x505050, 10, 3, false},
      {"caption, hot", u"pmpic_edit_caption", 2, 0x22000094, u"Sea", 0x000000, 10, 3, false},
      {"caption, disabled", u"pmpic_edit_caption", 4, 0x22000094, u"Sea", 0xA0A0A0, 10, 3, false},
      {"no state colour", u"pmpic_edit_caption", 2, 0x02000000, u"Sea", 0x505050, 10, 3, false},
      // Without the theme's colour, or for a control without one, the
      // context's.
      {"context colour", u"pmpic_edit_caption", 1, 0, u"Sea", 0x0000FF, 10, 3, false},
      {"unknown control", u"no_such_control", 1, 0x02000000, u"Sea", 0x0000FF, 10, 3, false},
      // Too long: cut to five characters and three dots within 42 units;
      // clipped only, the ink stops at the edge; neither, it goes on.
      {"ellipsis", u"pmpic_panel_title", 1, 0x02000080, u"Brightness", 0xFFFFFF, 10, 8, false},
      {"clip", u"pmpic_panel_title", 1, 0x22000000, u"Brightness", 0xFFFFFF, 10, 10, false},
      {"neither", u"pmpic_panel_title", 1, 0x02000000, u"Brightness", 0xFFFFFF, 10, 10, true},
      // One line: a line break is a blank, the second character in the
      // third place.
      {"single line", u"pmpic_panel_title", 1, 0x02000010, u"A\nB", 0xFFFFFF, 10, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    gxSetTextColor(dc_, 0x0000FF);
    ASSERT_EQ(gxThemeDrawControlText(HWND(), dc_, c.control, c.state, c.text, -1, c.flags, &r), 1);
    const Ink ink = InkOf(dc_, kW, kH);
    ASSERT_FALSE(ink.none());
    EXPECT_EQ(ink.colour, c.colour);
    const RECT want = Expected(r.left, c.top, c.boxes);
    EXPECT_EQ(ink.box.left, want.left);
    EXPECT_NEAR(ink.box.top, want.top, 1);
    EXPECT_EQ(ink.box.bottom, want.bottom);
    if (c.pastRight) EXPECT_GT(ink.box.right, r.right);
    else if (c.flags & GX_TT_ELLIPSIS) EXPECT_EQ(ink.box.right, want.right);
    else EXPECT_EQ(ink.box.right, std::min<int32_t>(want.right, r.right));
    // The context keeps its own colour.
    EXPECT_EQ(gxSetTextColor(dc_, 0), 0x0000FFu);
  }
  // The ellipsis keeps the dots: a rectangle of four advances holds one
  // letter and the dots.
  Clear();
  const RECT narrow{20, 10, 40, 40};
  gxThemeDrawControlText(HWND(), dc_, u"pmpic_panel_title", 1, u"Brightness", -1, 0x02000080, &narrow);
  EXPECT_EQ(InkOf(dc_, kW, kH).box.right, Expected(20, 10, 4).right);
  // A part of the text by its length; nothing without a context, a
  // rectangle or a text; an empty text draws nothing.
  Clear();
  gxThemeDrawControlText(HWND(), dc_, u"pmpic_panel_title", 1, u"Brightness", 2, 0x02000000, &r);
  EXPECT_EQ(InkOf(dc_, kW, kH).box.right, Expected(20, 10, 2).right);
  EXPECT_EQ(gxThemeDrawControlText(HWND(), HDC(), u"pmpic_panel_title", 1, u"A", -1, 0, &r), 0);
  EXPECT_EQ(gxThemeDrawControlText(HWND(), dc_, u"pmpic_panel_title", 1, u"A", -1, 0, nullptr), 0);
  EXPECT_EQ(gxThemeDrawControlText(HWND(), dc_, u"pmpic_panel_title", 1, nullptr, -1, 0, &r), 0);
  Clear();
  EXPECT_EQ(gxThemeDrawControlText(HWND(), dc_, u"pmpic_panel_title", 1, u"", -1, 0x22000092, &r), 1);
  EXPECT_TRUE(InkOf(dc_, kW, kH).none());
}

TEST(ThemeContentRect, TheBoundsLessTheControlsMargins) {
  const RECT bounds{100, 200, 400, 260};
  struct Case {
    const char* name;
    const char16_t* control;
    bool testMargins;  // 3, 5, 7, 9 given by the test
    int32_t answer;
    RECT content;
  };
  const Case cases[] = {
      {"the page frame's own margins", u"pmpic_menu_background", false, 1, {106, 204, 394, 256}},
      {"margins a theme gives", u"pmpic_menu_background", true, 1, {103, 205, 393, 251}},
      {"a control without margins", u"pmpic_panel_title", false, 0, bounds},
      {"no control", u"", false, 0, bounds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.testMargins) gxTestThemeMetric(u"pmpic_menu_background", u"ContentMargins", 3, 5, 7, 9);
    RECT content{1, 2, 3, 4};
    EXPECT_EQ(gxThemeGetContentRect(HWND(), nullptr, c.control, 1, &bounds, &content), c.answer);
    EXPECT_EQ(content.left, c.content.left);
    EXPECT_EQ(content.top, c.content.top);
    EXPECT_EQ(content.right, c.content.right);
    EXPECT_EQ(content.bottom, c.content.bottom);
    gxTestThemeMetric(nullptr, nullptr, 0, 0, 0, 0);
  }
  RECT content{};
  EXPECT_EQ(gxThemeGetContentRect(HWND(), nullptr, u"pmpic_menu_background", 1, nullptr, &content), 0);
  EXPECT_EQ(gxThemeGetContentRect(HWND(), nullptr, u"pmpic_menu_background", 1, &bounds, nullptr), 0);
}

}  // namespace
