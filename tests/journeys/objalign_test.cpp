// Paragraph alignment on text effects and circular texts, as a user gives
// it: the objects selected with the pointer tool, the alignment commands
// and the strip's alignment buttons; undone; saved, opened again and saved
// once more. The renderer shows the text moved: an effect's text to the
// left or right of its frame, a ring's text after or before the top of
// the ring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"
#include "text/charfmt.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

bool Dark(COLORREF c) { return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80; }

// The dark pixels of a rectangle of the page rendered at 100 dpi (12
// units a pixel): how many, and their mean column.
struct Ink {
  bool ok = false;
  int32_t count = 0;
  double meanX = 0;
  int32_t width = 0;
  int32_t left = 0, right = 0;  // left and right of the middle column
};

Ink Paint(const std::string& file, int32_t page, const RECT& r, const std::string& png) {
  Ink ink;
  const std::string command = Bin("kvrender") + " --dpi 100 --page " + std::to_string(page) + " --rect " +
                              std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                              std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) + " '" +
                              file + "' '" + png + "' > /dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return ink;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return ink;
  ink.ok = true;
  ink.width = w;
  double sum = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (!Dark(gxGetPixel(dc, x, y))) continue;
      ++ink.count;
      sum += x;
      if (2 * x < w - 1) ++ink.left;
      if (2 * x > w + 1) ++ink.right;
    }
  if (ink.count) ink.meanX = sum / ink.count;
  gxDeleteDC(dc);
  return ink;
}

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

TEXTEFFECTSTR* FirstEffect(DOCUMENTSTR* d, int32_t page) {
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTEFFECT) return static_cast<TEXTEFFECTSTR*>(o);
  return nullptr;
}

TEST(ObjectAlignmentJourney, AnEffectTakesTheAlignmentCommandsAndTheStripButtons) {
  const std::string dir = kvtest::NewTempDir("effectalign");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));

  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVEFFECTALIGNJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  const int32_t page = tree.page;
  DOCUMENTSTR* d = view->document;
  // A wide, low frame: the text fits its height and leaves room across.
  const POINT from = tree.At(10, 20), to = tree.At(90, 30);
  SendMessage(tree.window, WM_COMMAND, 497, 0);
  SendMessage(tree.window, WM_COMMAND, 557, 0);  // the text effect tool
  const POINT a = tree.Device(from), b = tree.Device(to);
  SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(tree.window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b.x, b.y));
  TEXTEFFECTSTR* e = FirstEffect(d, page);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->state & OS_SELECTED);
  // The built-in test face, so that the glyphs do not depend on the
  // machine's fonts.
  DOCFONTSTR face{};
  const std::u16string name = u"KV Test Fixed";
  name.copy(face.face, name.size());
  const int32_t font = txtAddFont(d, &face);
  ASSERT_GT(font, 0);
  e->font = static_cast<uint16_t>(font);
  ASSERT_EQ(e->alignment, 1);  // a new effect is centred
  const RECT box{e->x, e->y, e->x + e->width, e->y + e->height};
  auto save = [&](const std::string& file) {
    return docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(file).c_str(), 0, nullptr, 0) == 1;
  };
  ASSERT_TRUE(save(dir + "/centre.kvd"));
  // The pointer tool's selection: the Align Left command.
  SendMessage(tree.window, WM_COMMAND, 515, 0);
  e = FirstEffect(d, page);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->alignment, 0);
  ASSERT_TRUE(save(dir + "/left.kvd"));
  // The strip's right button (item 21038): the effect's own right, 2.
  SendMessage(tree.window, WM_COMMAND, 21038, 0);
  e = FirstEffect(d, page);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->alignment, 2);
  ASSERT_TRUE(save(dir + "/right.kvd"));
  // Undone: left again.
  ASSERT_EQ(gxUndo(nullptr), 1);
  e = FirstEffect(d, page);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->alignment, 0);
  ASSERT_TRUE(save(dir + "/undone.kvd"));
  kvtest::CloseShellBoard(&tree);

  // Opened again without windows: the alignment kept; saved once more.
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(dir + "/left.kvd").c_str());
  ASSERT_NE(reopened, nullptr);
  const TEXTEFFECTSTR* back = FirstEffect(reopened->document, page);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->alignment, 0);
  ASSERT_EQ(docSaveFile(nullptr, reopened->document, reopened->document->layoutSet,
                        kvos::ToUtf16(dir + "/again.kvd").c_str(), 0, nullptr, 0),
            1);
  winFreeLoadedDocument(reopened);

  const Ink centre = Paint(dir + "/centre.kvd", page, box, dir + "/centre.png");
  const Ink left = Paint(dir + "/left.kvd", page, box, dir + "/left.png");
  const Ink right = Paint(dir + "/right.kvd", page, box, dir + "/right.png");
  const Ink undone = Paint(dir + "/undone.kvd", page, box, dir + "/undone.png");
  const Ink again = Paint(dir + "/again.kvd", page, box, dir + "/again.png");
  ASSERT_TRUE(centre.ok && left.ok && right.ok && undone.ok && again.ok);
  ASSERT_GT(centre.count, 100);
  // The same text, moved: about as much ink (the glyphs fall on other
  // pixel edges), its middle to the left, centred, to the right of the
  // frame.
  EXPECT_NEAR(left.count, centre.count, centre.count / 10);
  EXPECT_NEAR(right.count, centre.count, centre.count / 10);
  EXPECT_LT(left.meanX, centre.meanX - centre.width / 8.0) << left.meanX << " " << centre.meanX;
  EXPECT_GT(right.meanX, centre.meanX + centre.width / 8.0) << right.meanX << " " << centre.meanX;
  EXPECT_NEAR(centre.meanX, centre.width / 2.0, centre.width / 20.0);
  EXPECT_GT(left.left, 3 * left.right);
  EXPECT_GT(right.right, 3 * right.left);
  // Undone and saved again paint as the left-aligned save.
  EXPECT_EQ(undone.count, left.count);
  EXPECT_EQ(undone.meanX, left.meanX);
  EXPECT_EQ(again.count, left.count);
  EXPECT_EQ(again.meanX, left.meanX);
}

std::string Edit(const std::string& dir, const std::string& in, const std::string& script, const std::string& out) {
  kvtest::WriteFile(dir + "/script.txt", script);
  return kvtest::printer::Output(Bin("kvedit") + " '" + in + "' '" + dir + "/script.txt'" +
                                 (out.empty() ? "" : " '" + out + "'") + " 2>&1");
}

// A ring of 3600 units at (1000, 1000) with its start angle at the top:
// centred on it the text hangs evenly across the top; aligned left it
// starts there and runs on to the right; aligned right it ends there.
TEST(ObjectAlignmentJourney, ACircularTextTakesTheAlignmentCommandsAndTheStripButtons) {
  const std::string dir = kvtest::NewTempDir("circalign");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string ring = dir + "/ring.kvd";
  const std::string made = Edit(dir, sample, "circ-add 1000 1000 3600 3600\n", ring);
  ASSERT_NE(made.find("saved " + ring), std::string::npos) << made;
  const std::string select = "tool 5\nobj-click 2800 1100\n";
  const struct {
    const char* name;
    const char* script;
  } edits[] = {
      {"left", "command 515\n"},
      {"right", "command 21038\n"},
      {"centre", "command 515\ncommand 21037\n"},
      {"undone", "command 515\ncommand 21038\nundo\n"},
  };
  for (const auto& k : edits) {
    const std::string out = Edit(dir, ring, select + k.script, dir + "/" + k.name + ".kvd");
    EXPECT_NE(out.find("saved "), std::string::npos) << k.name << "\n" << out;
  }
  // Opened again and saved once more.
  Edit(dir, dir + "/left.kvd", "objects\n", dir + "/again.kvd");

  const RECT top{1000, 1000, 4600, 1720};
  auto paint = [&](const std::string& name) { return Paint(dir + "/" + name + ".kvd", 0, top, dir + "/" + name + ".png"); };
  const Ink made0 = paint("ring"), left = paint("left"), right = paint("right"), centre = paint("centre"),
            undone = paint("undone"), again = paint("again");
  ASSERT_TRUE(made0.ok && left.ok && right.ok && centre.ok && undone.ok && again.ok);
  ASSERT_GT(made0.count, 100);
  // Centred: ink on both sides of the top. Left: after the top only
  // (clockwise, to the right); right: before it only.
  EXPECT_GT(made0.left, made0.count / 4);
  EXPECT_GT(made0.right, made0.count / 4);
  EXPECT_EQ(left.left, 0);
  EXPECT_GT(left.right, 100);
  EXPECT_EQ(right.right, 0);
  EXPECT_GT(right.left, 100);
  // Back to the centre through the strip's centre button; the undo of the
  // right button leaves it aligned left; the file opened and saved again
  // paints as it was saved.
  EXPECT_EQ(centre.count, made0.count);
  EXPECT_EQ(centre.meanX, made0.meanX);
  EXPECT_EQ(undone.count, left.count);
  EXPECT_EQ(undone.meanX, left.meanX);
  EXPECT_EQ(again.count, left.count);
  EXPECT_EQ(again.meanX, left.meanX);
}

}  // namespace
