// The format strips show bold, italic and the font and size of the
// selection, the indeterminate state for frames that differ, and the
// object controls (fill, line, shadow) of selected frames; a control is
// sent again only when its value changed.
#include <gtest/gtest.h>

#include <string>

#include "doc/view.h"
#include "framedoc.h"
#include "stripfixture.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"

namespace {

// Two frames, "bold" typed bold into the first and "plain" into the second.
struct TwoFrames : FrameDoc {
  StripFixture strips;
  TEXTFRAMESTR* a;
  TEXTFRAMESTR* b;
  TwoFrames() {
    a = Make(1000, 1000, 3000, 2000);
    b = Make(4000, 1000, 5000, 2000);
    Type(a, "bold");
    s.Run("key home\nkey shift+end\ncommand 510");
    Type(b, "plain");
    // The objects tool with both frames selected.
    s.v.toolMode = 5;
    s.v.selectionMode = 3;
    s.v.currentPage = 0;
  }
  const TXTSTRIPSTATE& Refresh() {
    txtRefreshCharStrip(d(), &s.v);
    return *txtStripState();
  }
};

TEST(FormatStrips, SelectedFramesShowTheirStateOrMixed) {
  struct Row {
    const char* what;
    bool a, b;
    int32_t bold;
  };
  const Row rows[] = {
      {"a bold frame", true, false, 1},
      {"a plain frame", false, true, 0},
      {"a bold and a plain frame: indeterminate", true, true, -1},
  };
  for (const Row& r : rows) {
    TwoFrames t;
    t.a->state = r.a ? OS_SELECTED : 0;
    t.b->state = r.b ? OS_SELECTED : 0;
    txtForceStripUpdate();
    const TXTSTRIPSTATE& st = t.Refresh();
    EXPECT_EQ(StripFixture::State(21033), r.bold) << r.what;
    EXPECT_EQ(StripFixture::State(21034), 0) << r.what;
    EXPECT_EQ(StripFixture::State(21035), 0) << r.what;
    EXPECT_EQ(StripFixture::Text(21032), "6") << r.what;  // size 100 is 6 points
    EXPECT_EQ(st.objects.seen & FSEEN_SHADOW, FSEEN_SHADOW) << r.what;
  }
}

std::string Items(const TXTSIZELIST& list) {
  std::string out;
  for (int32_t i = 0; i < list.count; ++i) {
    if (i) out += ' ';
    for (const char16_t* u = list.items[i]; *u; ++u) out += static_cast<char>(*u);
  }
  return out;
}

const char* const kStandard = "6 8 9 10 11 12 13 14 15 16 18 24 36 48 72";

// The size box lists the standard sizes for the font shown (every face
// is an outline face) and selects the size shown; a mixed font lists the
// standard sizes and a mixed size selects nothing.
TEST(FormatStrips, TheSizeBoxListsTheSizesOfTheFont) {
  TwoFrames t;
  t.a->state = OS_SELECTED;
  txtForceStripUpdate();
  const TXTSTRIPSTATE& st = t.Refresh();
  EXPECT_EQ(StripFixture::Entries(21032), kStandard);
  EXPECT_EQ(StripFixture::Part(21032).selected, 0);  // 6 points
  EXPECT_EQ(StripFixture::Text(21032), "6");
  FMTSUMMARYSTR mixed = st.objects;
  mixed.chars.font = static_cast<int16_t>(0x8000);
  mixed.chars.size = static_cast<int16_t>(0x8000);
  txtUpdateCharStrip(t.d(), &mixed);
  EXPECT_EQ(StripFixture::Entries(21032), kStandard);
  EXPECT_EQ(StripFixture::Part(21032).selected, -1);
  EXPECT_EQ(StripFixture::Text(21032), "");
  EXPECT_EQ(StripFixture::Text(21031), "");
  EXPECT_EQ(StripFixture::Part(21031).selected, -1);
}

// The enumeration callback by font type: outline and device faces give
// the standard sizes once however often they are met; a raster device
// face its own height; a plain raster face nothing. A size whose text is
// already listed is not added again, and "1" is not taken for "10".
TEST(FormatStrips, SizeListsByFontType) {
  const struct {
    const char* what;
    int type;
    const char* items;
  } cases[] = {
      {"outline", GX_FONTTYPE_TRUETYPE, kStandard},
      {"device, not raster", GX_FONTTYPE_DEVICE, kStandard},
      {"raster device: its own height of 240 units", GX_FONTTYPE_DEVICE | GX_FONTTYPE_RASTER, "14"},
      {"raster", GX_FONTTYPE_RASTER, ""},
  };
  for (const auto& c : cases) {
    TXTSIZELIST list{};
    GXFONTSPEC font{};
    font.height = 240;
    EXPECT_EQ(txtEnumFontSizes(&font, nullptr, c.type, reinterpret_cast<LPARAM>(&list)), 1) << c.what;
    EXPECT_EQ(txtEnumFontSizes(&font, nullptr, c.type, reinterpret_cast<LPARAM>(&list)), 1) << c.what;
    EXPECT_EQ(Items(list), c.items) << c.what;
  }
  TXTSIZELIST list{};
  EXPECT_EQ(txtAddSizeItem(&list, 167), 1);   // 10 points
  EXPECT_EQ(txtAddSizeItem(&list, 17), 1);    // 1 point
  EXPECT_EQ(txtAddSizeItem(&list, 166), 0);   // 10 points again
  EXPECT_EQ(Items(list), "10 1");
}

TEST(FormatStrips, OnlyChangedControlsAreSentAgain) {
  TwoFrames t;
  t.a->state = OS_SELECTED;
  txtForceStripUpdate();
  t.Refresh();
  const uint32_t sent = txtStripState()->sends;
  t.Refresh();
  EXPECT_EQ(txtStripState()->sends, sent);  // nothing changed
  t.b->state = OS_SELECTED;
  t.Refresh();
  EXPECT_EQ(StripFixture::State(21033), -1);
  EXPECT_GT(txtStripState()->sends, sent);
}

// Frames with different fills and border widths show those mixed; one
// with a shadow and one without show the shadow mixed.
TEST(FormatStrips, ObjectControlsMarkDifferingFramesMixed) {
  TwoFrames t;
  t.a->state = t.b->state = OS_SELECTED;
  t.a->border.shade = SHADESTR{0, 1, 100, 0, 5, 7};
  for (BORDERLINESTR& l : t.a->border.sides) l = BORDERLINESTR{1, 2, {33, 33, 33}};
  for (BORDERLINESTR& l : t.b->border.sides) l = BORDERLINESTR{1, 2, {17, 17, 17}};
  t.a->attrs.shade2.kind = 1;
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(part.fillColour, 255);
  EXPECT_EQ(part.lineWidth, INT32_MIN);
  EXPECT_EQ(part.lineColour, 2);
  EXPECT_EQ(part.lineStyle, 1);
  EXPECT_EQ(part.shadow, -1);
  // The same on both: the values themselves.
  t.b->border.shade = t.a->border.shade;
  t.b->border = t.a->border;
  t.b->attrs.shade2.kind = 1;
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(part.fillColour, 5);
  EXPECT_EQ(part.lineWidth, 3);
  EXPECT_EQ(part.shadow, 1);
}

}  // namespace
