// The picture transparent-colour picker: a click on the current picture
// takes the colour under it (mirrored and cropped as shown), a click
// elsewhere or on a clear pixel changes nothing, a merge picture gets no
// colour, and the tool ends unless tools are kept.
#include "canvas/picpicker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "gxmemman/pool.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "painttest.h"

namespace {

using painttest::Page;

// 4 x 2 pixels: red, green | blue, clear on the top row; white below (a
// GIF whose index 3 is transparent).
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF};
int Index(uint32_t x, uint32_t y) { return y > 0 ? 4 : static_cast<int>(x); }

struct PickerBoard : Page {
  std::string dir = kvtest::NewTempDir("picker");
  PICTURESTR* picture = nullptr;
  PickerBoard() : Page("pages 4800 2400 0\npara : \n", 4800, 2400) {
    const std::string file = dir + "/four.gif";
    EXPECT_TRUE(kvtest::WriteFile(file, kvtest::MakeGif(4, 2, kPalette, Index, 3)));
    picture = Add<PICTURESTR>(OBJ_PICTURE, 400, 400, 4000, 2000);
    picture->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    *picture->picture = GXPICSTR{};
    gxSetPictureName(picture->picture, kvos::ToUtf16(file).c_str(), 0, 0, 0);
    EXPECT_EQ(gxLoadPicture(nullptr, picture->picture), 0);
    picture->picture->colour2 = 0x80000000u;
    view.currentPage = 0;
    view.currentObject = picture;
    view.selectedCount = 1;
    view.toolMode = 21;
    view.previousToolMode = 5;
  }
};

TEST(Picker, AClickTakesTheColourUnderItAsShown) {
  struct Case {
    const char* name;
    uint16_t mirror;
    int32_t cropLeft;
    int32_t x;  // of the click, at mid height of the top row
    uint32_t colour;  // 0x00BBGGRR; 0 for none taken
  } cases[] = {
      {"red", 0, 0, 500, 0x0000FF},
      {"green", 0, 0, 1500, 0x00FF00},
      {"blue", 0, 0, 2500, 0xFF0000},
      {"clear", 0, 0, 3500, 0},
      {"mirrored: clear", 0x10, 0, 500, 0},
      {"mirrored: red", 0x10, 0, 4300, 0x0000FF},
      {"cropped by a half: blue", 0, 5000, 500, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickerBoard b;
    b.picture->picture->displayFlags = c.mirror;
    b.picture->picture->crop[0] = c.cropLeft;
    EXPECT_EQ(objPickTransparentColour(&b.view, c.x, 600, 0), 0);
    if (c.colour) {
      EXPECT_EQ(b.picture->picture->colour2, c.colour | 0x80000000u);
      EXPECT_NE(b.picture->picture->flags & 0x8, 0);
    } else {
      EXPECT_EQ(b.picture->picture->colour2, 0x80000000u);
      EXPECT_EQ(b.picture->picture->flags & 0x8, 0);
    }
    EXPECT_EQ(b.d->modified, 1);
  }
}

TEST(Picker, AClickOffThePictureChangesNothing) {
  PickerBoard b;
  EXPECT_EQ(objPointOnCurrentPicture(&b.view, 4400, 2400), 1);  // the edge counts
  EXPECT_EQ(objPointOnCurrentPicture(&b.view, 4401, 600), 0);
  EXPECT_EQ(objPickTransparentColour(&b.view, 4500, 600, 0), 0);
  EXPECT_EQ(b.picture->picture->colour2, 0x80000000u);
  EXPECT_EQ(b.d->modified, 0);
  EXPECT_EQ(b.view.toolMode, 21);  // the tool stays
}

TEST(Picker, AMergePictureIsNotPicked) {
  PickerBoard b;
  char16_t name[] = u"{Cover}";
  b.picture->mergeName = name;
  EXPECT_EQ(objPointOnCurrentPicture(&b.view, 500, 600), 0);
  EXPECT_EQ(objPickTransparentColour(&b.view, 500, 600, 0), 0);
  EXPECT_EQ(b.picture->picture->flags & 0x8, 0);
  b.picture->mergeName = nullptr;
}

// Painting leaves out the picked colour: a picture of a black and a red
// half over the white page. Black is a colour like any other (0x80000000
// with transparency on), and only a set colour (bit 31) with transparency
// on is left out.
TEST(Picker, ThePickedColourIsPaintedClear) {
  struct Case {
    const char* name;
    int32_t pickX;        // a pick on the picture first, or 0 for none
    uint32_t colour2;     // else the second colour and flags set by hand
    uint16_t flags;
    COLORREF black, red;  // painted where each half lies
  } cases[] = {
      {"black picked", 1000, 0, 0, painttest::kWhite, painttest::kRed},
      {"red picked", 3000, 0, 0, painttest::kBlack, painttest::kWhite},
      {"black set, transparency on", 0, 0x80000000u, 0x8, painttest::kWhite, painttest::kRed},
      {"black set, transparency off", 0, 0x80000000u, 0, painttest::kBlack, painttest::kRed},
      {"no colour set, transparency on", 0, 0x000000FFu, 0x8, painttest::kBlack, painttest::kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickerBoard b;
    const std::string file = b.dir + "/halves.gif";
    ASSERT_TRUE(kvtest::WriteFile(
        file, kvtest::MakeGif(2, 1, {0x000000, 0xFF0000}, [](uint32_t x, uint32_t) { return static_cast<int>(x); })));
    gxFreePicture(b.picture->picture);
    *b.picture->picture = GXPICSTR{};
    gxSetPictureName(b.picture->picture, kvos::ToUtf16(file).c_str(), 0, 0, 0);
    ASSERT_EQ(gxLoadPicture(nullptr, b.picture->picture), 0);
    if (c.pickX) {
      EXPECT_EQ(objPickTransparentColour(&b.view, c.pickX, 1400, 0), 0);
    } else {
      b.picture->picture->colour2 = c.colour2;
      b.picture->picture->flags = static_cast<uint16_t>(b.picture->picture->flags | c.flags);
    }
    ASSERT_EQ(b.Paint(), PAINT_DONE);
    EXPECT_EQ(b.At(1000, 1400), c.black);
    EXPECT_EQ(b.At(3400, 1400), c.red);
  }
}

}  // namespace
