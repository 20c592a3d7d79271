// The themed label keeps its text and the colour it is drawn in.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/statictext.h"

namespace {

// Changes and reads back the text and the text colour of one themed label that has no parent
// window. The reads go through a zeroed 64-character buffer, ample for these short labels.
std::u16string TextOf(HWND w) {
  char16_t b[64] = {};
  GetWindowText(w, b, 64);
  return b;
}

TEST(StaticText, TextAndColour) {
  ASSERT_TRUE(gxRegisterStaticTextClass());
  // The second call must succeed too: registering a class that is already there is no error.
  ASSERT_TRUE(gxRegisterStaticTextClass());
  const RECT r{0, 0, 50, 15};
  HWND label = gxCreateWindow(u"BCSTATIC", u"Darker", WS_CHILD, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(label);
  EXPECT_EQ(TextOf(label), u"Darker");
  EXPECT_EQ(static_cast<uint32_t>(SendMessage(label, GX_STM_GETTEXTCOLOR, 0, 0)), GX_STATIC_DEFAULT_COLOR);
  EXPECT_EQ(static_cast<uint32_t>(SendMessage(label, GX_STM_SETTEXTCOLOR, 0, 0x00A0A0A0)), GX_STATIC_DEFAULT_COLOR);
  EXPECT_EQ(SendMessage(label, GX_STM_GETTEXTCOLOR, 0, 0), 0x00A0A0A0);
  SetWindowText(label, u"Lighter");
  EXPECT_EQ(TextOf(label), u"Lighter");
  DestroyWindow(label);
}

}  // namespace
