// A picture file dragged from the desktop and dropped on the design view
// of the sample project's board becomes a picture object where it was
// dropped, at its natural size inside margins of 120 and saved with the
// document: the project saved, the file deleted and the project opened
// again, the picture is there with its own data; Undo takes the drop back.
#include <gtest/gtest.h>

#include <cstdio>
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
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

class OleDropJourney : public ::testing::Test {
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

TEST_F(OleDropJourney, ADroppedPictureFileBecomesAPictureWhereItWasDropped) {
  const std::vector<OBJECTSTR*> before = Objects();
  const POINT spot = tree_.At(30, 20);
  const POINT p = tree_.Device(spot);
  ASSERT_EQ(Drag(1, p, png_), 1);
  ASSERT_EQ(Drag(2, p, png_), 1);
  std::vector<OBJECTSTR*> after = Objects();
  ASSERT_EQ(after.size(), before.size() + 1);
  // The new object lies in front of the page's others: last in its list.
  OBJECTSTR* made = after.back();
  ASSERT_EQ(made->type, OBJ_PICTURE);
  // The content stands at the drop point, inside margins of 120, at the
  // picture's natural size (40 x 20 pixels at 300 per inch: 160 x 80).
  const int32_t slack = tree_.UnitsPerPixel();
  EXPECT_NEAR(made->x + 120, spot.x, slack);
  EXPECT_NEAR(made->y + 120, spot.y, slack);
  EXPECT_EQ(made->width, 160 + 240);
  EXPECT_EQ(made->height, 80 + 240);
  EXPECT_TRUE(made->flags & 0x2000) << "saved with the document";
  EXPECT_EQ(tree_.view->currentObject, made);
  EXPECT_EQ(tree_.view->selectionMode, 3);
  EXPECT_EQ(tree_.view->document->modified, 1);

  // Saved and opened again, the picture is there with its own data.
  const std::string saved = dir_ + "/dropped.kvd";
  ASSERT_EQ(docSaveFile(nullptr, tree_.view->document, tree_.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  // Undo takes the drop back.
  SendMessage(tree_.window, WM_COMMAND, 336, 0);
  EXPECT_EQ(Objects(), before);
  kvtest::CloseShellBoard(&tree_);
  tree_.board = HWND();
  ASSERT_EQ(std::remove(png_.c_str()), 0);
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  OBJECTSTR* o = reopened->document->pages[tree_.page].firstObject;
  while (o && o->next) o = o->next;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->type, OBJ_PICTURE);
  EXPECT_EQ(o->width, 160 + 240);
  auto* picture = static_cast<PICTURESTR*>(o);
  ASSERT_NE(picture->picture, nullptr);
  EXPECT_EQ(picture->picture->naturalWidth, 40);
  winFreeLoadedDocument(reopened);
}

}  // namespace
