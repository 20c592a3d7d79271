// The font control labels, captions and menus are drawn in: the desktop's
// sans face (gxGetUIFace), the test face only when a test asks for it.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/controlpaint.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/gdifaces.h"

namespace {

std::u16string FaceOf(HFONT font) {
  GXFONTSPEC spec{};
  if (!gxGetFontSpec(font, &spec)) return u"(none)";
  return std::u16string(spec.face);
}

TEST(UIFont, TheDesktopsFaceUnlessATestAsksForTheTestFace) {
  gxTestSetUIFace(nullptr);
  HFONT desktop = gxCreateUIFont(nullptr);
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(std::u16string(gxGetUIFace()), FaceOf(desktop));
  int index = 0;
  ASSERT_TRUE(kvgdiTestFontSource(desktop, nullptr, nullptr, &index));
  EXPECT_GE(index, 0) << "a face of the catalogue, not the test face";
  gxDeleteFont(desktop);

  gxTestSetUIFace(GX_TEST_FACE);
  HFONT test = gxCreateUIFont(nullptr);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(std::u16string(GX_TEST_FACE), FaceOf(test));
  ASSERT_TRUE(kvgdiTestFontSource(test, nullptr, nullptr, &index));
  EXPECT_EQ(-1, index);
  GXFONTSPEC spec{};
  gxGetFontSpec(test, &spec);
  EXPECT_EQ(GX_UI_FONT_HEIGHT, spec.height);
  gxDeleteFont(test);
  gxTestSetUIFace(nullptr);
}

}  // namespace
