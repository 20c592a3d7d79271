// The design images a print exports on the way: the file each design goes
// to, and where the image lands on the picture.
#include <gtest/gtest.h>

#include <string>

#include "kvos/utf.h"
#include "printing/sheetprint.h"

namespace {

TEST(ExportImage, FileNamesFollowTheDocumentAndTheDesign) {
  const struct {
    const char16_t* name;
    int32_t design, type;
    const char16_t* path;
  } cases[] = {
      // An untitled document's name stands in square brackets: they go.
      {u"[Untitled 1]", 0, 15, u"/p/Untitled 1.png"},
      {u"[Untitled 1]", 1, 15, u"/p/Untitled 1 [2].png"},
      {u"summer.kvd", 0, 8, u"/p/summer.jpg"},
      {u"summer.kvd", 4, 8, u"/p/summer [5].jpg"},
      // Only the last extension goes; an unknown type has none.
      {u"a.b.kvd", 0, 22, u"/p/a.b."},
      // A bracket on one side only is part of the name.
      {u"[draft.kvd", 2, 15, u"/p/[draft [3].png"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kvos::ToUtf8(prnExportImagePath(u"/p", c.name, c.design, c.type)), kvos::ToUtf8(c.path))
        << kvos::ToUtf8(c.name) << " " << c.design;
}

TEST(ExportImage, ImageRectangleScalesThePositionToTheLabel) {
  RECT rect{};
  SIZE scale{0, 0};
  // A position of ten inches square for a label of twelve inches with its
  // margins: 600 pixels stand for 720 of the label.
  ASSERT_EQ(prnExportImageRect(RECT{1200, 2400, 13200, 14400}, SIZE{600, 600}, SIZE{14400, 14400}, SIZE{1200, 1200},
                               &rect, &scale),
            1);
  EXPECT_EQ(scale.cx, 720);
  EXPECT_EQ(scale.cy, 720);
  EXPECT_EQ(rect.left, 120);
  EXPECT_EQ(rect.top, 180);
  EXPECT_EQ(rect.right, 720);
  EXPECT_EQ(rect.bottom, 780);
  // Nothing to scale from: no image.
  EXPECT_EQ(prnExportImageRect(RECT{0, 0, 0, 100}, SIZE{600, 600}, SIZE{14400, 14400}, SIZE{0, 0}, &rect, &scale), 0);
  EXPECT_EQ(prnExportImageRect(RECT{0, 0, 100, 100}, SIZE{600, 600}, SIZE{0, 14400}, SIZE{0, 0}, &rect, &scale), 0);
}

}  // namespace
