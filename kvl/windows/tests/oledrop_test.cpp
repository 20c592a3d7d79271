// Files dragged from the desktop over the design view of the sample
// project's board: a picture file shows the corner mark where it would go
// (inverted pixels, gone again when the drag moves on or leaves); a file
// that is no picture shows no mark and a drop of it does nothing.
#include "windows/viewole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/ole.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/tests/shellboard.h"

namespace {

class OleDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("oledrop");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    // A 40 x 20 picture, red; and a text file.
    png_ = dir_ + "/red.png";
    HDC dc = gxGetDIBDC(40, 20);
    ASSERT_TRUE(dc);
    const RECT all{0, 0, 40, 20};
    gxFillRect(dc, &all, gxCreateSolidBrush(0x0000FF));
    ASSERT_TRUE(gxSaveDCToPng(dc, png_.c_str()));
    gxDeleteDC(dc);
    text_ = dir_ + "/notes.txt";
    ASSERT_TRUE(kvtest::WriteFile(text_, "not a picture"));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVOLEDROPTEST", &tree_));
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  int32_t Drag(int32_t event, POINT at, const std::string& file) {
    return gxOleDragFile(tree_.window, event, at.x, at.y, kvos::ToUtf16(file).c_str());
  }
  std::vector<OBJECTSTR*> Objects() const {
    std::vector<OBJECTSTR*> all;
    for (OBJECTSTR* o = tree_.view->document->pages[tree_.page].firstObject; o; o = o->next) all.push_back(o);
    return all;
  }

  std::string dir_, path_, png_, text_;
  kvtest::ShellBoard tree_;
};

TEST_F(OleDrop, APictureFileShowsTheCornerMarkWhileItIsDraggedOverTheView) {
  kvtest::ViewSurface surface(tree_.view);
  ASSERT_TRUE(surface.ok());
  surface.Paint();
  const std::vector<uint32_t> before = surface.Pixels();
  const int32_t w = surface.width();
  auto at = [&](const std::vector<uint32_t>& px, POINT p) { return px[static_cast<size_t>(p.y) * w + p.x]; };
  // Which pixels of the mark at p are inverted: the bars of 12, a gap of 2,
  // then dashes of 2 with gaps of 2.
  const struct {
    int32_t dx, dy;
    bool inverted;
  } marks[] = {{0, 0, true},   {0, 11, true},  {0, 12, false}, {0, 14, true}, {0, 15, true}, {0, 16, false},
               {0, 26, true},  {0, 28, false}, {11, 0, true},  {12, 0, false}, {14, 0, true}, {26, 0, true},
               {28, 0, false}, {1, 1, false},  {-1, 0, false}, {0, -1, false}};
  auto checkMark = [&](POINT p, const char* what) {
    const std::vector<uint32_t> now = surface.Pixels();
    for (const auto& m : marks) {
      const POINT q{p.x + m.dx, p.y + m.dy};
      EXPECT_EQ(at(now, q), m.inverted ? (at(before, q) ^ 0xFFFFFFu) : at(before, q))
          << what << ": " << m.dx << ", " << m.dy;
    }
  };
  const POINT p = tree_.Device(tree_.At(30, 20)), q = tree_.Device(tree_.At(50, 30));
  ASSERT_EQ(Drag(1, p, png_), 1);
  checkMark(p, "over p");
  ASSERT_EQ(Drag(1, p, png_), 1);  // the same place: the mark stays as it is
  checkMark(p, "over p again");
  ASSERT_EQ(Drag(1, q, png_), 1);  // moved: the old mark goes, a new one shows
  checkMark(q, "over q");
  EXPECT_EQ(at(surface.Pixels(), p), at(before, p));
  EXPECT_EQ(Drag(8, q, png_), 1);  // left: no mark
  EXPECT_EQ(surface.Pixels(), before);

  // A text file is refused: no mark, and its drop makes nothing.
  const size_t count = Objects().size();
  EXPECT_EQ(Drag(1, p, text_), 0);
  EXPECT_EQ(surface.Pixels(), before);
  EXPECT_EQ(Drag(2, p, text_), 0);
  EXPECT_EQ(Objects().size(), count);
  EXPECT_EQ(tree_.view->document->modified, 0);
}

}  // namespace
