// The sample project's text effect edited as a user does it: a double
// click on the effect with the object tool opens its properties; the
// script types a new text, picks the test face, opens the "Arched" file of
// the shape gallery and chooses its fifth arch, and confirms. The project
// is saved, opened again without windows and saved once more; kvrender
// paints the new text inside the effect's frame, nothing around it,
// and both saves alike. Undo in the window puts the effect back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "canvas/effect.h"
#include "canvas/effectdlg.h"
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
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr int32_t kDpi = 100;  // 12 design units a pixel
constexpr int32_t kAround = 480;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }
bool Dark(COLORREF c) { return (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; }
std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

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

// Dark pixels in the top and bottom halves of the box, and pixels around
// the box that differ from another render.
struct Look {
  int32_t top = 0, bottom = 0, changed = 0, differs = 0;
};
Look Compare(const Shot& now, const Shot& was, const RECT& box) {
  Look look;
  const int32_t edge = kAround * kDpi / 1200;
  const int32_t bw = (box.right - box.left) * kDpi / 1200, bh = (box.bottom - box.top) * kDpi / 1200;
  for (int32_t y = 0; y < now.h && y < was.h; ++y)
    for (int32_t x = 0; x < now.w && x < was.w; ++x) {
      const COLORREF c = gxGetPixel(now.dc, x, y);
      const bool inBox = x >= edge - 1 && x <= edge + bw && y >= edge - 1 && y <= edge + bh;
      if (!inBox) {
        if (c != gxGetPixel(was.dc, x, y)) ++look.changed;
        continue;
      }
      if (c != gxGetPixel(was.dc, x, y)) ++look.differs;
      if (Dark(c)) ++(y < edge + bh / 2 ? look.top : look.bottom);
    }
  return look;
}

TEXTEFFECTSTR* FirstEffect(DOCUMENTSTR* d, int32_t page) {
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTEFFECT) return static_cast<TEXTEFFECTSTR*>(o);
  return nullptr;
}

// A click at cell n of the shape gallery (4 x 2 cells of 80 x 60).
std::string ShapeClick(int n) {
  const int x = (n % 4) * 80 + 40, y = (n / 4) * 60 + 30;
  return "set " + std::to_string(EDI_SHAPES) + " " + std::to_string(x | (y << 16));
}

TEST(EffectDialogJourney, DoubleClickedEditedSavedReopenedAndPainted) {
  const std::string dir = kvtest::NewTempDir("effectdialog");
  const std::string original = dir + "/summer.kvd", saved = dir + "/edited.kvd", again = dir + "/again.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));

  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVEFFECTDIALOGJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  const int32_t page = tree.page;
  TEXTEFFECTSTR* e = FirstEffect(d, page);
  ASSERT_NE(e, nullptr) << "the sample's page holds a text effect";
  const std::u16string oldText = e->text;
  const int32_t oldId = e->envelopeId;
  RECT box{e->x, e->y, e->x + e->width, e->y + e->height};
  const POINT centre = tree.Device(POINT{e->x + e->content.x + e->content.width / 2, e->y + e->content.y + e->content.height / 2});

  // The object tool, then a double click on the effect.
  SendMessage(tree.window, WM_COMMAND, 497, 0);
  gxScriptClear();
  gxScriptAdd(("dialog 2062: text 0 Summer Mix; text 9 KV Test Fixed; press 26; " + ShapeClick(1) + "; " +
               ShapeClick(1) + "; " + ShapeClick(4) + "; ok")
                  .c_str());
  SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(centre.x, centre.y));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
  SendMessage(tree.window, WM_LBUTTONDBLCLK, 1, Point(centre.x, centre.y));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
  EXPECT_EQ(gxScriptPending(), 0u) << "the properties dialog opened";
  gxScriptClear();
  e = FirstEffect(d, page);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::u16string(e->text), u"Summer Mix");
  EXPECT_EQ(e->envelopeId, 305);
  ASSERT_EQ(e->envelopeCount, 1);
  EXPECT_EQ(gxEnvBend(e->envelope[0]), GX_BEND_ARCH);
  EXPECT_EQ(gxEnvAmount(e->envelope[0]), 90);
  EXPECT_EQ(std::u16string(static_cast<const DOCFONTSTR*>(d->fonts.entries)[e->font].face), u"KV Test Fixed");
  EXPECT_EQ(d->modified, 1);
  box = RECT{std::min<int32_t>(box.left, e->x), std::min<int32_t>(box.top, e->y),
             std::max<int32_t>(box.right, e->x + e->width), std::max<int32_t>(box.bottom, e->y + e->height)};
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);

  // Undo in the window puts the text and the shape back.
  ASSERT_EQ(gxUndo(nullptr), 1);
  e = FirstEffect(d, page);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::u16string(e->text), oldText);
  EXPECT_EQ(e->envelopeId, oldId);
  kvtest::CloseShellBoard(&tree);

  // Opened again: what the dialog wrote.
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  const TEXTEFFECTSTR* back = FirstEffect(reopened->document, page);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(back->text), u"Summer Mix");
  EXPECT_EQ(back->envelopeId, 305);
  ASSERT_EQ(docSaveFile(nullptr, reopened->document, reopened->document->layoutSet, kvos::ToUtf16(again).c_str(), 0,
                        nullptr, 0),
            1);
  winFreeLoadedDocument(reopened);

  Shot before, after, second;
  ASSERT_TRUE(Render(original, page, box, dir + "/before.png", &before));
  ASSERT_TRUE(Render(saved, page, box, dir + "/after.png", &after));
  ASSERT_TRUE(Render(again, page, box, dir + "/again.png", &second));
  const Look made = Compare(after, before, box);
  EXPECT_EQ(made.changed, 0) << "nothing drawn around the effect";
  EXPECT_GT(made.differs, 200) << "the effect is drawn anew";
  const Look same = Compare(second, after, box);
  EXPECT_EQ(same.differs, 0);
  EXPECT_EQ(same.changed, 0);
}

}  // namespace
