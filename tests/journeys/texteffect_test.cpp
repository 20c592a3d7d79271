// A text effect as a user makes one on the sample project: the effect tool
// is chosen by its menu command and a box dragged out on the first label
// with button and move messages to the design view; the face is set the
// way the format strip sets it; the project is saved, opened again without
// windows and saved once more. kvrender paints the bent text inside the
// effect's frame and nothing around it; both saves hold the same bytes. A
// project whose envelope lost its kind on disk paints the text straight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "canvas/effect.h"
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
#include "text/charfmt.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr int32_t kDpi = 100;  // 12 design units a pixel
constexpr int32_t kAround = 480;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

bool Dark(COLORREF c) { return (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; }

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The effect's outer box grown by kAround, rendered from the page.
struct Shot {
  HDC dc = nullptr;
  int32_t w = 0, h = 0;
  ~Shot() {
    if (dc) gxDeleteDC(dc);
  }
};

bool Render(const std::string& file, int32_t page, const RECT& box, const std::string& png, Shot* shot) {
  const std::string command = Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " --page " + std::to_string(page) +
                              " --rect " + std::to_string(box.left - kAround) + " " + std::to_string(box.top - kAround) +
                              " " + std::to_string(box.right - box.left + 2 * kAround) + " " +
                              std::to_string(box.bottom - box.top + 2 * kAround) + " '" + file + "' '" + png +
                              "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  shot->dc = LoadPngImage(png, &shot->w, &shot->h);
  return shot->dc != nullptr;
}

// Pixel counts of a render by where they lie against the effect's box (in
// pixels of the render: the box starts kAround / 12 pixels in).
struct Look {
  int32_t inside = 0;   // dark pixels of the inner part of the box
  int32_t grey = 0;     // points of a 7 x 5 grid over that part that are mid-grey
  int32_t changed = 0;  // pixels around the box that differ from the other render
};

Look Compare(const Shot& now, const Shot& was, const RECT& box) {
  Look look;
  const int32_t edge = kAround * kDpi / 1200;
  const int32_t bw = (box.right - box.left) * kDpi / 1200, bh = (box.bottom - box.top) * kDpi / 1200;
  for (int32_t y = 0; y < now.h && y < was.h; ++y)
    for (int32_t x = 0; x < now.w && x < was.w; ++x) {
      const COLORREF c = gxGetPixel(now.dc, x, y);
      const bool inBox = x >= edge - 1 && x <= edge + bw && y >= edge - 1 && y <= edge + bh;
      const bool core = x >= edge + 20 && x < edge + bw - 20 && y >= edge + 20 && y < edge + bh - 20;
      if (!inBox && c != gxGetPixel(was.dc, x, y)) ++look.changed;
      if (!core) continue;
      if (Dark(c)) ++look.inside;
    }
  for (int32_t gy = 0; gy < 5; ++gy)
    for (int32_t gx = 0; gx < 7; ++gx) {
      const COLORREF c = gxGetPixel(now.dc, edge + 20 + (bw - 42) * gx / 6, edge + 20 + (bh - 42) * gy / 4);
      const int32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      if (r == g && g == b && r > 0x60 && r < 0xA0) ++look.grey;
    }
  return look;
}

TEST(TextEffectJourney, DraggedWithTheToolSavedReopenedPaintedAndSavedAlike) {
  const std::string dir = kvtest::NewTempDir("texteffect");
  const std::string original = dir + "/summer.kvd", saved = dir + "/effect.kvd", again = dir + "/again.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));

  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVTEXTEFFECTJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  const int32_t page = tree.page;
  const POINT from = tree.At(15, 20), to = tree.At(85, 50);
  const int32_t slack = tree.UnitsPerPixel();
  SendMessage(tree.window, WM_COMMAND, 497, 0);
  SendMessage(tree.window, WM_COMMAND, 557, 0);  // the text effect tool
  const POINT a = tree.Device(from), b = tree.Device(to);
  SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(tree.window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b.x, b.y));
  DOCUMENTSTR* d = view->document;
  OBJECTSTR* o = d->pages[page].firstObject;
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->type, OBJ_TEXTEFFECT);
  EXPECT_TRUE(o->state & OS_SELECTED);
  EXPECT_EQ(d->modified, 1);
  // The frame is the dragged rectangle (the properties dialog the tool
  // opens, confirmed as it opened, places the box around it with the
  // margins).
  auto* effect = static_cast<TEXTEFFECTSTR*>(o);
  EXPECT_NEAR(o->x + effect->content.x, from.x, slack);
  EXPECT_NEAR(o->y + effect->content.y, from.y, slack);
  EXPECT_NEAR(o->x + effect->content.x + effect->content.width, to.x, slack);
  EXPECT_NEAR(o->y + effect->content.y + effect->content.height, to.y, slack);
  EXPECT_EQ(o->width, effect->content.width + o->marginLeft + o->marginRight);
  EXPECT_EQ(std::u16string(effect->text), u"Sample");
  // The face from the format strip: the built-in test face, so that the
  // glyphs do not depend on the machine's fonts.
  DOCFONTSTR face{};
  const std::u16string name = u"KV Test Fixed";
  name.copy(face.face, name.size());
  const int32_t font = txtAddFont(d, &face);
  ASSERT_GT(font, 0);
  CHARFMTSTR change{};
  change.font = static_cast<int16_t>(font);
  change.size = INT16_MIN;
  change.color = 255;
  change.mixed = CFM_WEIGHT | CFM_ITALIC;
  ASSERT_EQ(objApplyCharChangeToEffect(view, o, &change), 1);
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);

  // Opened again: the effect with the envelope it was drawn with.
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  OBJECTSTR* back = reopened->document->pages[page].firstObject;
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->type, OBJ_TEXTEFFECT);
  const auto* e = static_cast<TEXTEFFECTSTR*>(back);
  const RECT box{back->x, back->y, back->x + back->width, back->y + back->height};
  EXPECT_EQ(e->envelopeId, 101);
  EXPECT_EQ(e->envelopeCount, 1);
  EXPECT_EQ(e->content.width + back->marginLeft + back->marginRight, box.right - box.left);
  ASSERT_EQ(docSaveFile(nullptr, reopened->document, reopened->document->layoutSet, kvos::ToUtf16(again).c_str(), 0,
                        nullptr, 0),
            1);
  winFreeLoadedDocument(reopened);
  // The effect's record, its text and its envelope come out of the second
  // save as they went into the first (the files differ only in the
  // document path they hold).
  auto record = [](const std::string& file) {
    const std::string bytes = kvtest::ReadFile(file);
    const std::u16string text = u"Sample";
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(text.data()), 2 * text.size()));
    return at == std::string::npos || at < 145 ? std::string() : bytes.substr(at - 145, 145 + 12 + 2 + 18);
  };
  EXPECT_FALSE(record(saved).empty());
  EXPECT_EQ(record(saved), record(again)) << "the second save differs";

  Shot before, after, second;
  ASSERT_TRUE(Render(original, page, box, dir + "/before.png", &before));
  ASSERT_TRUE(Render(saved, page, box, dir + "/after.png", &after));
  ASSERT_TRUE(Render(again, page, box, dir + "/again.png", &second));
  const Look made = Compare(after, before, box), was = Compare(before, before, box);
  EXPECT_GT(made.inside, was.inside + 200) << "the text's ink inside the frame";
  EXPECT_EQ(made.changed, 0) << "nothing drawn around the frame";
  EXPECT_LT(made.grey, 10);
  const Look same = Compare(second, after, box);
  EXPECT_EQ(same.inside, made.inside);
  EXPECT_EQ(same.changed, 0);

  // The envelope's kind byte cleared on disk: nothing bends the text, so
  // it is laid straight inside the frame (the grey box of a painter that
  // refuses is checked with the canvas's drawing tests).
  std::string bytes = kvtest::ReadFile(saved);
  const std::string entry("\x01\x01\x04\x00\x0a\x00", 6);
  const size_t at = bytes.find(entry);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.find(entry, at + 1), std::string::npos);
  bytes[at] = 0;
  const std::string damaged = dir + "/damaged.kvd";
  ASSERT_TRUE(kvtest::WriteFile(damaged, bytes));
  Shot straight;
  ASSERT_TRUE(Render(damaged, page, box, dir + "/damaged.png", &straight));
  const Look flat = Compare(straight, before, box);
  EXPECT_EQ(flat.changed, 0) << "nothing drawn around the frame";
  EXPECT_GT(flat.inside, was.inside + 200) << "the straight text's ink inside the frame";
  EXPECT_LT(flat.grey, 10);
}

}  // namespace
