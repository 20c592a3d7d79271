// The drop-shadow dialog as a user runs it on the sample project: a text
// frame clicked with the pointer, Drop Shadows... chosen from the menu and
// then the strip's shadow button, each dialog answered from a script;
// undo and redo; saved, saved again and reopened; and the renderer paints
// the shadow where the dialog put it: the frame's glyphs again, 96 design
// units (8 pixels at 100 dpi) straight down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/idleupdate.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textfx.h"
#include "doc/view.h"
#include "canvas/textfx.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frame/apppages.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"
#include "stripdesigner.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

using kvtest::Point;

// The designer with its strips and the project in its board.
struct Designer : kvtest::StripDesigner {
  explicit Designer(const std::string& path) : StripDesigner(path, u"KVSHADOWJOURNEY") {}
  TEXTFRAMESTR* Frame(int32_t n) {
    DOCUMENTSTR* d = tree.view->document;
    for (OBJECTSTR* o = d->pages[tree.page].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME && n-- == 0) return static_cast<TEXTFRAMESTR*>(o);
    return nullptr;
  }
  void ClickFrame(const TEXTFRAMESTR* f) {
    SendMessage(tree.window, WM_COMMAND, 497, 0);  // the pointer tool
    const POINT p = tree.Device(POINT{f->x + f->width / 2, f->y + f->height / 2});
    SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(p.x, p.y));
    SendMessage(tree.window, WM_LBUTTONUP, 0, Point(p.x, p.y));
    Idle();
  }
};

TEXTFXSTR Fx(OBJECTSTR* o) {
  TEXTFXSTR fx{};
  objGetObjectTextFx(o, &fx);
  return fx;
}

// A rendering of a rectangle of the page at 100 dpi (12 design units a
// pixel), or null.
HDC Render(const std::string& file, int32_t page, const RECT& r, int32_t* w, int32_t* h) {
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi 100 --page " + std::to_string(page) + " --rect " +
                              std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                              std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) + " '" +
                              file + "' '" + png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return nullptr;
  return LoadPngImage(png, w, h);
}

bool Dark(COLORREF c) { return (c & 0xFF) < 60 && ((c >> 8) & 0xFF) < 60 && ((c >> 16) & 0xFF) < 60; }

std::vector<COLORREF> Pixels(HDC dc, int32_t w, int32_t h) {
  std::vector<COLORREF> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = gxGetPixel(dc, x, y);
  return out;
}

// Where the shadowed rendering differs from the plain one, seen from the
// plain rendering's glyph pixels: the offset (in pixels, within 12 each
// way) at which the most glyph pixels find a changed pixel.
POINT ShadowOffset(HDC plainDc, HDC shadowedDc, int32_t w, int32_t h, int32_t* glyphs, int32_t* best) {
  const std::vector<COLORREF> plain = Pixels(plainDc, w, h), shadowed = Pixels(shadowedDc, w, h);
  std::vector<POINT> ink;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (Dark(plain[static_cast<size_t>(y) * w + x])) ink.push_back(POINT{x, y});
  *glyphs = static_cast<int32_t>(ink.size());
  POINT at{0, 0};
  *best = -1;
  for (int32_t ox = -12; ox <= 12; ++ox)
    for (int32_t oy = -12; oy <= 12; ++oy) {
      if (ox == 0 && oy == 0) continue;
      int32_t hits = 0;
      for (const POINT& p : ink) {
        const int32_t sx = p.x + ox, sy = p.y + oy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        const size_t i = static_cast<size_t>(sy) * w + sx;
        if (shadowed[i] != plain[i]) ++hits;
      }
      if (hits > *best) {
        *best = hits;
        at = POINT{ox, oy};
      }
    }
  return at;
}

TEST(ShadowDialogJourney, MenuAndStripDialogsUndoRedoSaveReopenAndRender) {
  const std::string dir = kvtest::NewTempDir("shadowdialog");
  const std::string original = dir + "/summer.kvd", first = dir + "/shadow.kvd", second = dir + "/again.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  RECT box{};
  int32_t page = 0;
  {
    Designer app(original);
    ASSERT_TRUE(app.open);
    page = app.tree.page;
    TEXTFRAMESTR* f = app.Frame(1);
    ASSERT_NE(f, nullptr);
    box = RECT{f->x - 240, f->y - 240, f->x + f->width + 240, f->y + f->height + 240};
    app.ClickFrame(f);
    ASSERT_TRUE(f->state & OS_SELECTED);

    // From the menu: opaque black, 48 units straight up.
    ASSERT_TRUE(gxScriptAdd("dialog 2218: set 6 100; set 4 0; set 8 48; set 9 90; ok"));
    SendMessage(app.frame, WM_COMMAND, 700, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    app.Idle();
    f = app.Frame(1);
    TEXTFXSTR fx = Fx(f);
    EXPECT_EQ(fx.shadowFill.kind, 1);
    EXPECT_EQ(fx.shadowFill.color1, 0);
    EXPECT_EQ(fx.shadowOpacity, 255);
    EXPECT_EQ(fx.shadowDx, 0);
    EXPECT_EQ(fx.shadowDy, -48);

    // From the strip: the shadow turned to point down, 96 units.
    ASSERT_TRUE(gxScriptAdd("dialog 2218: set 9 270; text 2 96; ok"));
    ASSERT_EQ(gxClickCtlStrip(gxEnumCtlStripsForItem(21069, HWND()), 21069, 0), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    app.Idle();
    fx = Fx(app.Frame(1));
    EXPECT_EQ(fx.shadowDx, 0);
    EXPECT_EQ(fx.shadowDy, 96);
    EXPECT_EQ(fx.shadowOpacity, 255);

    // Undo takes back the strip's dialog as one step; redo brings it again.
    SendMessage(app.tree.window, WM_COMMAND, 336, 0);
    app.Idle();
    EXPECT_EQ(Fx(app.Frame(1)).shadowDy, -48);
    SendMessage(app.tree.window, WM_COMMAND, 336, 0);
    app.Idle();
    EXPECT_EQ(Fx(app.Frame(1)).shadowDy, 96);

    // A cancelled run leaves the frame as it was.
    ASSERT_TRUE(gxScriptAdd("dialog 2218: set 9 0; set 7 80; cancel"));
    SendMessage(app.frame, WM_COMMAND, 700, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    app.Idle();
    fx = Fx(app.Frame(1));
    EXPECT_EQ(fx.shadowDx, 0);
    EXPECT_EQ(fx.shadowDy, 96);
    EXPECT_EQ(gxScriptUnscripted(), 0);

    DOCUMENTSTR* d = app.tree.view->document;
    ASSERT_EQ(docSaveFile(nullptr, d, app.tree.set, kvos::ToUtf16(first).c_str(), 0, nullptr, 0), 1);
    ASSERT_EQ(docSaveFile(nullptr, d, app.tree.set, kvos::ToUtf16(second).c_str(), 0, nullptr, 0), 1);
  }
  {
    // Reopened: the frame keeps the shadow.
    Designer app(second);
    ASSERT_TRUE(app.open);
    TEXTFRAMESTR* f = app.Frame(1);
    ASSERT_NE(f, nullptr);
    const TEXTFXSTR fx = Fx(f);
    EXPECT_EQ(fx.shadowFill.kind, 1);
    EXPECT_EQ(fx.shadowFill.color1, 0);
    EXPECT_EQ(fx.shadowOpacity, 255);
    EXPECT_EQ(fx.shadowDx, 0);
    EXPECT_EQ(fx.shadowDy, 96);
    // The appearance record's shadow as stored, byte by byte (32 bytes:
    // flags, text fill, shadow fill at 10, outline colour and width, then
    // dx at 20, dy at 24, the shadow value at 28 and the opacity at 30):
    // a solid fill of value 100 in colour 0, (0, 96) and alpha 255; mode B
    // of the flags applied as 0.
    static_assert(sizeof(TEXTFXSTR) == 32);
    uint8_t bytes[32];
    std::memcpy(bytes, &fx, sizeof bytes);
    const uint8_t shadowFill[] = {bytes[10], 1, 100, 0, 0, bytes[15]};
    EXPECT_EQ(std::memcmp(bytes + 10, shadowFill, 6), 0);
    const uint8_t offsets[] = {0, 0, 0, 0, 0x60, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes + 20, offsets, 8), 0);
    EXPECT_EQ(bytes[30], 0xFF);
    EXPECT_EQ(bytes[31], 0x00);
    EXPECT_EQ(bytes[0] & 0x0C, 0);
    EXPECT_EQ(bytes[0] & 0x80, 0);
  }

  // The renderer: the saved files paint alike, and the shadow lies 8
  // pixels below the glyphs of the frame as shipped.
  int32_t w = 0, h = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  HDC plain = Render(original, page, box, &w, &h);
  HDC shadowed = Render(first, page, box, &w1, &h1);
  HDC again = Render(second, page, box, &w2, &h2);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(shadowed, nullptr);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(w1, w);
  ASSERT_EQ(h1, h);
  int32_t differ = 0;
  for (int32_t x = 0; x < w && w2 == w && h2 == h; ++x)
    for (int32_t y = 0; y < h; ++y)
      if (gxGetPixel(shadowed, x, y) != gxGetPixel(again, x, y)) ++differ;
  EXPECT_EQ(w2, w);
  EXPECT_EQ(differ, 0);
  int32_t glyphs = 0, best = 0;
  const POINT offset = ShadowOffset(plain, shadowed, w, h, &glyphs, &best);
  ASSERT_GT(glyphs, 50) << "the frame shows too little text to measure";
  EXPECT_NEAR(offset.x, 0, 1) << best << " of " << glyphs;
  EXPECT_NEAR(offset.y, 8, 1) << best << " of " << glyphs;
  // The dark pixels also count the label's own artwork, which casts no
  // shadow: a few hundred glyph pixels finding the shadow is the mark.
  EXPECT_GT(best, 200);
  gxDeleteDC(plain);
  gxDeleteDC(shadowed);
  gxDeleteDC(again);
}

}  // namespace
