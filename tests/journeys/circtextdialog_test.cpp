// Circular text and the text effect wizard as a user reaches them on the
// sample project's design window. Add Circular Text (3747) puts a ring
// over the design and opens its dialog, which the script answers with a
// ring of its own place, size and text; the project is saved; the ring is
// opened again through the properties command, turned to start at the
// bottom and given a new text; saved, opened and saved once more. The
// wizard (204) is stepped through its pages to a new effect, saved and
// reopened. kvrender paints each save: ink lands in the ring's band (the
// top half first, the bottom half after the turn), never in its hole or
// around it; the wizard's effect paints inside its frame only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "canvas/circtext.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr int32_t kDpi = 100;  // 12 design units a pixel
constexpr int32_t kAround = 480;

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

struct Shot {
  HDC dc = nullptr;
  int32_t w = 0, h = 0;
  ~Shot() {
    if (dc) gxDeleteDC(dc);
  }
};

// The page rendered over box and kAround units about it.
bool Render(const std::string& file, int32_t page, const RECT& box, Shot* shot) {
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " --page " + std::to_string(page) +
                              " --rect " + std::to_string(box.left - kAround) + " " + std::to_string(box.top - kAround) +
                              " " + std::to_string(box.right - box.left + 2 * kAround) + " " +
                              std::to_string(box.bottom - box.top + 2 * kAround) + " '" + file + "' '" + png +
                              "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  shot->dc = LoadPngImage(png, &shot->w, &shot->h);
  return shot->dc != nullptr;
}

// Pixels that differ from the render of the project as shipped, by where
// they lie: in the ring's hole, in its band's top and bottom halves,
// outside its square.
struct Ring {
  int32_t hole = 0, top = 0, bottom = 0, outside = 0;
};
Ring Compare(const Shot& now, const Shot& was, const RECT& box, int32_t inside) {
  Ring r;
  const double edge = kAround / 12.0;
  const double side = (box.right - box.left) / 12.0;
  const double cx = edge + side / 2, cy = edge + side / 2;
  const double outer = side / 2, inner = inside / 24.0;
  for (int32_t y = 0; y < now.h && y < was.h; ++y)
    for (int32_t x = 0; x < now.w && x < was.w; ++x) {
      if (gxGetPixel(now.dc, x, y) == gxGetPixel(was.dc, x, y)) continue;
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // A pixel of rounding either side of each circle.
      if (d < inner - 1.5) ++r.hole;
      else if (d > outer + 1.5 && (x < edge - 1 || y < edge - 1 || x > edge + side + 1 || y > edge + side + 1))
        ++r.outside;
      else if (d >= inner - 1.5 && d <= outer + 1.5) ++(y < cy ? r.top : r.bottom);
    }
  return r;
}

// The board taken down however the test ends.
struct Closer {
  kvtest::ShellBoard* tree;
  ~Closer() {
    if (tree->window) kvtest::CloseShellBoard(tree);
  }
};

// The ring whose text is text, or null.
const CIRCTEXTSTR* RingOf(DOCUMENTSTR* d, int32_t page, const std::u16string& text) {
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_CIRCTEXT && static_cast<CIRCTEXTSTR*>(o)->text &&
        static_cast<CIRCTEXTSTR*>(o)->text == text)
      return static_cast<CIRCTEXTSTR*>(o);
  return nullptr;
}
int32_t Rings(DOCUMENTSTR* d, int32_t page) {
  int32_t n = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) n += o->type == OBJ_CIRCTEXT;
  return n;
}

TEST(CircularTextDialogJourney, AddedChangedThroughItsDialogSavedReopenedAndPainted) {
  const std::string dir = kvtest::NewTempDir("circtextdialog");
  const std::string original = dir + "/summer.kvd", made = dir + "/made.kvd", turned = dir + "/turned.kvd",
                    again = dir + "/again.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));

  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVCIRCTEXTDIALOGJOURNEY", &tree));
  Closer closer{&tree};
  DOCUMENTSTR* d = tree.view->document;
  const int32_t page = tree.page;
  const int32_t rings = Rings(d, page);

  // Add Circular Text; its dialog makes the ring 2400 across with a hole
  // of 1200, its text running centred on the top of the ring.
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2196: set 2 2400; set 3 1200; text 9 OOOOOOOO; set 12 0; set 20 1800; set 25 1; ok"));
  SendMessage(tree.window, WM_COMMAND, 3747, 0);
  EXPECT_EQ(gxScriptPending(), 0u) << "the dialog opened";
  gxScriptClear();
  EXPECT_EQ(Rings(d, page), rings + 1);
  const CIRCTEXTSTR* c = RingOf(d, page, u"OOOOOOOO");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->width, 2400);
  EXPECT_EQ(c->height, 2400);
  EXPECT_EQ(d->modified, 1);
  const RECT box{c->x, c->y, c->x + c->width, c->y + c->height};
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(made).c_str(), 0, nullptr, 0), 1);

  // The properties command on the selected ring: the text starts at the
  // bottom now, and reads otherwise.
  ASSERT_NE(c->state, 0) << "the new ring is selected";
  gxScriptAdd("dialog 2196: text 9 XXXXXXXX; set 12 1800; ok");
  SendMessage(tree.window, WM_COMMAND, 548, 0);
  EXPECT_EQ(gxScriptPending(), 0u) << "the properties dialog opened";
  gxScriptClear();
  c = RingOf(d, page, u"XXXXXXXX");
  ASSERT_NE(c, nullptr);
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  EXPECT_EQ(f.startAngle, 18000);
  EXPECT_EQ(c->x, box.left) << "the place is kept";
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(turned).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);

  // Opened again: what the dialogs wrote.
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(turned).c_str());
  ASSERT_NE(reopened, nullptr);
  const CIRCTEXTSTR* back = RingOf(reopened->document, page, u"XXXXXXXX");
  ASSERT_NE(back, nullptr);
  objGetCircFields(back, &f);
  EXPECT_EQ(f.startAngle, 18000);
  EXPECT_EQ(f.arcExtent, 18000);
  EXPECT_EQ(f.inside, 1200);
  EXPECT_EQ(back->x, box.left);
  ASSERT_EQ(docSaveFile(nullptr, reopened->document, reopened->document->layoutSet, kvos::ToUtf16(again).c_str(), 0,
                        nullptr, 0),
            1);
  winFreeLoadedDocument(reopened);

  Shot shipped, first, second, third;
  ASSERT_TRUE(Render(original, page, box, &shipped));
  ASSERT_TRUE(Render(made, page, box, &first));
  ASSERT_TRUE(Render(turned, page, box, &second));
  ASSERT_TRUE(Render(again, page, box, &third));
  const Ring a = Compare(first, shipped, box, 1200);
  EXPECT_GT(a.top, 100) << "the text along the top of the ring";
  EXPECT_EQ(a.bottom, 0);
  EXPECT_EQ(a.hole, 0);
  EXPECT_EQ(a.outside, 0);
  const Ring b = Compare(second, shipped, box, 1200);
  EXPECT_GT(b.bottom, 100) << "turned to the bottom";
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.hole, 0);
  EXPECT_EQ(b.outside, 0);
  const Ring same = Compare(third, second, box, 1200);
  EXPECT_EQ(same.top + same.bottom + same.hole + same.outside, 0) << "the second save paints alike";
}

TEST(EffectWizardJourney, SteppedThroughSavedReopenedAndPainted) {
  const std::string dir = kvtest::NewTempDir("effectwizard");
  const std::string original = dir + "/summer.kvd", made = dir + "/made.kvd", again = dir + "/again.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));

  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVEFFECTWIZARDJOURNEY", &tree));
  Closer closer{&tree};
  DOCUMENTSTR* d = tree.view->document;
  const int32_t page = tree.page;
  int32_t effects = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) effects += o->type == OBJ_TEXTEFFECT;

  gxScriptClear();
  for (const char* line : {"dialog 2161: ok", "dialog 2161: ok", "dialog 2162: ok",
                           "dialog 2164: text 1 KV Test Fixed; set 2 48; text 11 WIZARD; ok"})
    ASSERT_TRUE(gxScriptAdd(line));
  SendMessage(tree.window, WM_COMMAND, 204, 0);
  EXPECT_EQ(gxScriptPending(), 0u) << "the wizard ran its pages";
  gxScriptClear();
  TEXTEFFECTSTR* e = nullptr;
  int32_t now = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) now += o->type == OBJ_TEXTEFFECT;
  EXPECT_EQ(now, effects + 1);
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTEFFECT && static_cast<TEXTEFFECTSTR*>(o)->text &&
        std::u16string(static_cast<TEXTEFFECTSTR*>(o)->text) == u"WIZARD")
      e = static_cast<TEXTEFFECTSTR*>(o);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->size, 800);
  const RECT box{e->x + e->content.x, e->y + e->content.y, e->x + e->content.x + e->content.width,
                 e->y + e->content.y + e->content.height};
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(made).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(made).c_str());
  ASSERT_NE(reopened, nullptr);
  bool found = false;
  for (OBJECTSTR* o = reopened->document->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTEFFECT && static_cast<TEXTEFFECTSTR*>(o)->text &&
        std::u16string(static_cast<TEXTEFFECTSTR*>(o)->text) == u"WIZARD") {
      found = true;
      EXPECT_EQ(static_cast<TEXTEFFECTSTR*>(o)->size, 800);
      EXPECT_GT(static_cast<TEXTEFFECTSTR*>(o)->envelopeCount, 0);
    }
  EXPECT_TRUE(found);
  ASSERT_EQ(docSaveFile(nullptr, reopened->document, reopened->document->layoutSet, kvos::ToUtf16(again).c_str(), 0,
                        nullptr, 0),
            1);
  winFreeLoadedDocument(reopened);

  Shot shipped, first, second;
  ASSERT_TRUE(Render(original, page, box, &shipped));
  ASSERT_TRUE(Render(made, page, box, &first));
  ASSERT_TRUE(Render(again, page, box, &second));
  const int32_t edge = kAround / 12, bw = (box.right - box.left) / 12, bh = (box.bottom - box.top) / 12;
  int32_t inFrame = 0, around = 0, differs = 0;
  for (int32_t y = 0; y < first.h && y < shipped.h; ++y)
    for (int32_t x = 0; x < first.w && x < shipped.w; ++x) {
      if (gxGetPixel(first.dc, x, y) != gxGetPixel(second.dc, x, y)) ++differs;
      if (gxGetPixel(first.dc, x, y) == gxGetPixel(shipped.dc, x, y)) continue;
      if (x >= edge - 1 && x <= edge + bw && y >= edge - 1 && y <= edge + bh) ++inFrame;
      else ++around;
    }
  EXPECT_GT(inFrame, 200) << "the effect paints in its frame";
  EXPECT_EQ(around, 0) << "and nowhere else";
  EXPECT_EQ(differs, 0) << "the second save paints alike";
}

}  // namespace
