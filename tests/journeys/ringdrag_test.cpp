// A circular text sized by dragging its ring, as a user does it with the
// pointer in kvedit: the ring pressed on its text and dragged outwards
// grows about its centre with the band between its circles kept; undone
// it is as it was; saved, opened and saved again it stays; the renderer
// draws its text where the grown ring puts it.
#include <gtest/gtest.h>

#include <string>

#include "canvas/circtext.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"
#include "windows/docio.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

std::string Edit(const std::string& dir, const std::string& in, const std::string& script, const std::string& out) {
  kvtest::WriteFile(dir + "/script.txt", script);
  return kvtest::printer::Output(Bin("kvedit") + " '" + in + "' '" + dir + "/script.txt'" +
                                 (out.empty() ? "" : " '" + out + "'") + " 2>&1");
}

struct Ring {
  bool found = false;
  RECT box{};
  int32_t inside = 0;
};

// The first circular text of the first page of a saved project.
Ring Read(const std::string& file) {
  Ring r;
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(file).c_str());
  if (!v) return r;
  for (OBJECTSTR* o = v->document->pages[0].firstObject; o; o = o->next) {
    if (o->type != OBJ_CIRCTEXT) continue;
    r.found = true;
    r.box = RECT{o->x, o->y, o->x + o->width, o->y + o->height};
    CIRCFIELDS f;
    objGetCircFields(static_cast<CIRCTEXTSTR*>(o), &f);
    r.inside = f.inside;
    break;
  }
  winFreeLoadedDocument(v);
  return r;
}

bool Dark(COLORREF c) { return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80; }

// Dark pixels of a rectangle of the first page rendered at 100 dpi; -1
// when it could not be rendered.
int32_t Ink(const std::string& file, const RECT& r, const std::string& png) {
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(r.left) + " " +
                              std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
                              std::to_string(r.bottom - r.top) + " '" + file + "' '" + png + "' > /dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return -1;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return -1;
  int32_t n = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) n += Dark(gxGetPixel(dc, x, y)) ? 1 : 0;
  gxDeleteDC(dc);
  return n;
}

TEST(RingDragJourney, ARingDraggedOutwardsGrowsAboutItsCentreAndIsSavedSo) {
  const std::string dir = kvtest::NewTempDir("ringdrag");
  const std::string sample = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  // A ring of 3600 units about (2800, 2800): its text 180 units high (a
  // twentieth of the side), so an inside diameter of 3600 - 540 = 3060.
  const std::string ring = dir + "/ring.kvd";
  const std::string made = Edit(dir, sample, "circ-add 1000 1000 3600 3600\n", ring);
  ASSERT_NE(made.find("saved " + ring), std::string::npos) << made;
  const Ring before = Read(ring);
  ASSERT_TRUE(before.found);
  ASSERT_EQ(before.box.left, 1000);
  ASSERT_EQ(before.box.right, 4600);
  ASSERT_EQ(before.inside, 3060);

  // Pressed on its text at the top, 1700 from the centre, and dragged 200
  // further out: radius 2000 about the same centre, the band of 540 kept.
  const std::string drag = "tool 5\nobj-click 2800 1100\nobj-drag 2800 1100 2800 900\n";
  const std::string grown = dir + "/grown.kvd";
  const std::string out = Edit(dir, ring, drag, grown);
  ASSERT_NE(out.find("saved " + grown), std::string::npos) << out;
  const Ring after = Read(grown);
  ASSERT_TRUE(after.found);
  EXPECT_EQ(after.box.left, 800);
  EXPECT_EQ(after.box.top, 800);
  EXPECT_EQ(after.box.right, 4800);
  EXPECT_EQ(after.box.bottom, 4800);
  EXPECT_EQ(after.inside, 4000 - 540);

  // Undone in the same run: as it was.
  const std::string undone = dir + "/undone.kvd";
  Edit(dir, ring, drag + "undo\n", undone);
  const Ring back = Read(undone);
  ASSERT_TRUE(back.found);
  EXPECT_EQ(back.box.left, 1000);
  EXPECT_EQ(back.box.right, 4600);
  EXPECT_EQ(back.inside, 3060);

  // Opened and saved again: unchanged.
  const std::string again = dir + "/again.kvd";
  Edit(dir, grown, "objects\n", again);
  const Ring kept = Read(again);
  ASSERT_TRUE(kept.found);
  EXPECT_EQ(kept.box.left, 800);
  EXPECT_EQ(kept.box.right, 4800);
  EXPECT_EQ(kept.inside, 3460);

  // The text runs along the outer circle: above the old ring's top once
  // the ring has grown (whatever else of the project lies there).
  const RECT above{2000, 800, 3600, 990};
  const int32_t inkBefore = Ink(ring, above, dir + "/ring.png");
  const int32_t inkAfter = Ink(again, above, dir + "/again.png");
  ASSERT_GE(inkBefore, 0);
  ASSERT_GE(inkAfter, 0);
  EXPECT_GT(inkAfter, inkBefore + 50) << inkBefore << " " << inkAfter;
}

}  // namespace
