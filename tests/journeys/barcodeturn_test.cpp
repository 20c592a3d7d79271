// Journey: the sample's barcode (on the tray card, 2100 x 1000 at 11034,
// 10300, no margins, its bars' box the whole object) resized through its
// dialog and turned a quarter with the rotation tool, as a user does it
// through kvedit: the pointer picks it, Object Properties opens its dialog
// (2179, the bars' width and height in items 2 and 3), the rotation tool
// drags its top-left corner a quarter turn about its centre. The saved
// project has the box, the unturned content and the centre the turn kept,
// each to the unit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The only barcode of the document's pages, or null.
const BARCODESTR* Barcode(const DOCUMENTSTR* d) {
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (const OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
      if (o->type == OBJ_BARCODE) return static_cast<const BARCODESTR*>(o);
  return nullptr;
}

TEST(BarcodeTurnJourney, TheSamplesBarcodeResizedAndTurnedKeepsItsCentre) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  struct Case {
    const char* what;
    std::string script, answers;
    int32_t x, y, width, height;  // the box
    int32_t contentX, contentY;   // the turned content's pivot, from the box's origin
    int32_t contentWidth, contentHeight;
    int32_t rotation;
  };
  const std::string pick = "view-command 497\nview-click 12084 10800\n";
  const Case cases[] = {
      {"as it is", "", "", 11034, 10300, 2100, 1000, 0, 0, 2100, 1000, 0},
      // The bars grow from the top-left corner, which stays.
      {"resized", pick + "view-command 548\n", "dialog 2179: set 2 2600; set 3 1200; ok\n", 11034, 10300, 2600,
       1200, 0, 0, 2600, 1200, 0},
      // The corner (-1050, -500) from the centre (12084, 10800) goes a
      // quarter round to (500, -1050); the turned content starts at the
      // box's top-right corner.
      {"turned", pick + "view-command 567\nview-drag 11034 10300 12584 9750\n", "", 11584, 9750, 1000, 2100, 1000, 0,
       2100, 1000, 9000},
      // Resized first, the centre is (12334, 10900): the corner (-1300,
      // -600) goes to (600, -1300).
      {"resized, then turned",
       pick + "view-command 548\nview-command 567\nview-drag 11034 10300 12934 9600\n",
       "dialog 2179: set 2 2600; set 3 1200; ok\n", 11734, 9600, 1200, 2600, 1200, 0, 2600, 1200, 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = kvtest::NewTempDir("barcodeturn");
    ASSERT_TRUE(kvtest::WriteFile(dir + "/summer.kvd",
                                  kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/edit.txt", c.script));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/answers.txt", c.answers));
    const int status = std::system(("cd '" + dir + "' && GX_SCRIPT=answers.txt timeout 300 " + Bin("kvedit") +
                                    " summer.kvd edit.txt saved.kvd --frame 0 >out.txt 2>&1")
                                       .c_str());
    const std::string out = kvtest::ReadFile(dir + "/out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(dir + "/saved.kvd").c_str());
    ASSERT_NE(v, nullptr) << out;
    const BARCODESTR* b = Barcode(v->document);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, c.x);
    EXPECT_EQ(b->y, c.y);
    EXPECT_EQ(b->width, c.width);
    EXPECT_EQ(b->height, c.height);
    EXPECT_EQ(b->marginLeft, 0);
    EXPECT_EQ(b->marginTop, 0);
    EXPECT_EQ(b->content.x, c.contentX);
    EXPECT_EQ(b->content.y, c.contentY);
    EXPECT_EQ(b->content.width, c.contentWidth);
    EXPECT_EQ(b->content.height, c.contentHeight);
    // The turn is a quarter either way, about the content's centre, which
    // is the box's.
    EXPECT_EQ(b->rotation, c.rotation);
    // The turn is about the content's centre, which is the box's: from the
    // pivot half the content across and half along, turned with it.
    const int32_t w = b->content.width, h = b->content.height;
    const int32_t cx = 2 * (b->x + b->content.x) + (b->rotation == 9000 ? -h : w);
    const int32_t cy = 2 * (b->y + b->content.y) + (b->rotation == 9000 ? w : h);
    EXPECT_EQ(cx, 2 * b->x + b->width);
    EXPECT_EQ(cy, 2 * b->y + b->height);
    winFreeLoadedDocument(v);
  }
}

}  // namespace
