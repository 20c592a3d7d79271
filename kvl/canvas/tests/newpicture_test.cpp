// A new picture's frame: the program's default box for new objects (its
// lines and flag word), or no lines while that box was never given
// values; each inset the width of its side's line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/picturecreate.h"
#include "doc/fmtservices.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "painttest.h"

namespace {

using painttest::Page;

TEST(NewPicture, TheFrameIsTheDefaultBoxForNewObjects) {
  Page page("pages 4800 2400 0\npara : \n", 100, 100);
  const std::string dir = kvtest::NewTempDir("newpicture");
  const std::string file = dir + "/dot.gif";
  ASSERT_TRUE(kvtest::WriteFile(file, kvtest::MakeGif(2, 2, {0x000000, 0xFFFFFF}, [](uint32_t, uint32_t) { return 0; }, -1)));
  GXPICSTR record{};
  gxSetPictureName(&record, kvos::ToUtf16(file).c_str(), 0, 0, 0);
  CELLBORDERSTR* box = objDefaultBoxBorder();
  const CELLBORDERSTR kept = *box;
  const struct {
    const char* what;
    CELLBORDERSTR box;
    BORDERLINESTR sides[4];  // top, bottom, left, right
    int16_t insets[4];       // left, top, right, bottom
    uint16_t word;
  } cases[] = {
      {"never given values: no lines", CELLBORDERSTR{}, {{}, {}, {}, {}}, {0, 0, 0, 0}, 0},
      // A single line of 17 on top, a double one (17, 33, 50: 100 in all)
      // at the bottom, a single 33 on the left, none on the right.
      {"the default box's lines",
       CELLBORDERSTR{{{1, 3, {17, 33, 50}}, {2, 4, {17, 33, 50}}, {1, 5, {33, 33, 50}}, {0, 0, {17, 33, 50}}},
                     0x0100,
                     SHADESTR{0, 1, 100, 0, 6, 7}},
       {{1, 3, {17, 33, 50}}, {2, 4, {17, 33, 50}}, {1, 5, {33, 33, 50}}, {0, 0, {17, 33, 50}}},
       {33, 17, 0, 100},
       0x0100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    *box = c.box;
    int32_t rect[4] = {600, 600, 1800, 1800};
    PICTURESTR* p = objNewPictureObject(page.d, &page.view, rect, 0, 0, 0, &record);
    ASSERT_NE(p, nullptr);
    if (c.box.sides[0].kind) {
      for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(p->border.sides[k].kind, c.sides[k].kind) << k;
        EXPECT_EQ(p->border.sides[k].color, c.sides[k].color) << k;
        EXPECT_EQ(p->border.sides[k].width[0], c.sides[k].width[0]) << k;
      }
    } else {
      for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(p->border.sides[k].kind, 0) << k;
    }
    EXPECT_EQ(p->border.freeWord, c.word);
    EXPECT_EQ(p->border.shade.color1, 0) << "the fill is not the frame's to take";
    EXPECT_EQ(std::vector<int16_t>(p->insets, p->insets + 4), std::vector<int16_t>(c.insets, c.insets + 4));
  }
  *box = kept;
}

}  // namespace
