// Text that keeps inside a disc label's shape: a user puts a wide text
// frame across the sample's disc, through its centre hole; the project is
// saved, opened again as kvrender opens it and rendered by the program.
// The lines stop the wrap margin (120 units) short of the hole and of the
// disc's edge: the layout places no character there, and the rendered
// page shows ink left and right of the hole on the line that crosses it
// but none over the hole or beyond the disc's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "labelframe.h"
#include "pngread.h"
#include "render.h"
#include "stocks/layoutgeom.h"
#include "windows/tests/sampleproject.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kMargin = 120;  // a new design row's wrap margin

// The disc of the sample's first block on its design page.
struct Disc {
  RECT label{};
  int32_t hole = 0;
  int32_t cx() const { return (label.left + label.right) / 2; }
  int32_t cy() const { return (label.top + label.bottom) / 2; }
};

bool DiscOf(DOCUMENTSTR* d, Disc* out) {
  LAYOUTSETSTR* set = d->layoutSet;
  if (!set || !(stkBlockFlags(set, 0, 0) & GEO_DISC)) return false;
  int32_t bleed = 0;
  stkBlockCentreHole(set, 0, 0, &out->hole, &bleed);
  return stkLabelRect(set, 0, 0, 4, 0, &out->label, nullptr, 0) && out->hole > 0;
}

// The frame: the disc's whole width, its first line through the hole's
// centre, in the built-in test face at size 200 (every character 100
// units wide, ascent 160).
RECT FrameRect(const Disc& disc) {
  return RECT{disc.label.left, disc.cy() - 100, disc.label.right, disc.cy() + 700};
}

bool AddWideFrame(DOCUMENTSTR* d, const Disc& disc) {
  DOCFONTSTR* font = sampleproject::AppendEntry(d, d->fonts);
  if (!font || d->charFormats.count < 1) return false;
  gxCopyString(font->face, u"KV Test Fixed", 30);
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* fixed = sampleproject::AppendEntry(d, d->charFormats);
  if (!fixed) return false;
  *fixed = base;
  fixed->font = static_cast<int16_t>(d->fonts.count - 1);
  fixed->size = 200;
  for (int32_t i = 0; i < d->colours.count; ++i) {
    if (objGetColorValue(d, i, 1) == 0) {
      fixed->color = static_cast<uint8_t>(i);
      break;
    }
  }
  const char16_t format[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
  std::u16string text(format, 5);
  for (int i = 0; i < 60; ++i) text += u"HH ";
  const RECT r = FrameRect(disc);
  return AddLabelTextFrame(d, text, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

TEXTFRAMESTR* WideFrame(DOCUMENTSTR* d, const Disc& disc) {
  const RECT r = FrameRect(disc);
  for (OBJECTSTR* o = d->pageCount > 0 ? d->pages[0].firstObject : nullptr; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->x == r.left && o->y == r.top) return static_cast<TEXTFRAMESTR*>(o);
  return nullptr;
}

bool Dark(COLORREF c) { return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80; }

TEST(LabelWrapJourney, LinesKeepInsideTheDiscAndAwayFromItsHole) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("labelwrap-journey");
  const std::string path = dir + "/wrap.kvd";
  Disc disc;
  {
    const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    const bool found = DiscOf(d, &disc);
    const bool added = found && AddWideFrame(d, disc);
    // The sample's text effect stands beside the hole; the band checked
    // below is the frame's text alone, so the effect is taken off the page.
    for (OBJECTSTR* o = d->pageCount > 0 ? d->pages[0].firstObject : nullptr; o;) {
      OBJECTSTR* next = o->next;
      if (o->type == OBJ_TEXTEFFECT && objUnlinkFromPage(d, o)) objFree(d, o);
      o = next;
    }
    const int32_t saved =
        added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) : 0;
    winFreeLoadedDocument(v);
    ASSERT_TRUE(found) << "the sample's first block is a disc with a centre hole";
    ASSERT_TRUE(added);
    ASSERT_EQ(saved, 1);
  }
  // Where text may go on the line through the hole: the disc less the
  // margin, less the hole grown by the margin.
  const int32_t holeLeft = disc.cx() - disc.hole / 2 - kMargin, holeRight = disc.cx() + disc.hole / 2 + kMargin;
  const int32_t discLeft = disc.label.left + kMargin, discRight = disc.label.right - kMargin;

  // The layout, as kvrender lays the file out on opening.
  std::string error;
  kvrender::Loaded* loaded = kvrender::LoadDocument(path, false, &error);
  ASSERT_NE(loaded, nullptr) << error;
  DOCUMENTSTR* d = kvrender::Document(loaded);
  TEXTFRAMESTR* frame = WideFrame(d, disc);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->store, nullptr);
  const PARAGRAPHSTR* p = frame->store->first;
  ASSERT_NE(p, nullptr);
  ASSERT_GT(p->runCount, 0);
  const int32_t firstY = p->runs[0].y;
  int32_t leftOfHole = 0, rightOfHole = 0;
  for (uint16_t r = 0; r < p->runCount; ++r) {
    const TEXTRUNSTR& run = p->runs[r];
    if (run.length == 0 || run.width == 0) continue;
    const int32_t left = frame->x + run.x, right = left + run.width;
    SCOPED_TRACE("piece " + std::to_string(r) + " at " + std::to_string(left) + ".." + std::to_string(right));
    // No piece of any line reaches past the disc less its margin.
    EXPECT_GE(left, discLeft - 60);
    EXPECT_LE(right, discRight + 60);
    if (run.y != firstY) continue;
    // On the line through the hole no piece covers the hole.
    EXPECT_TRUE(right <= holeLeft || left >= holeRight);
    if (right <= holeLeft) ++leftOfHole;
    if (left >= holeRight) ++rightOfHole;
  }
  EXPECT_GT(leftOfHole, 0) << "text left of the hole";
  EXPECT_GT(rightOfHole, 0) << "text right of the hole";
  kvrender::FreeDocument(loaded);

  // The program renders the page (the design page of the disc, clipped to
  // the label) at 100 dpi: 12 units a pixel.
  const std::string png = dir + "/wrap.png";
  const std::string command = std::string(KV_BIN_DIR) + "/kvrender --page 0 --dpi 100 '" + path + "' '" + png + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  ASSERT_NE(dc, nullptr);
  // The first line's ink: from its top (ascent 160 above the baseline of a
  // line that starts at the frame's top) down to its baseline.
  const int32_t inkTop = (FrameRect(disc).top + 20) / 12, inkBottom = (FrameRect(disc).top + 150) / 12;
  auto darkIn = [&](int32_t x0, int32_t x1) {
    int32_t n = 0;
    for (int32_t y = inkTop; y <= inkBottom; ++y)
      for (int32_t x = x0 / 12; x <= x1 / 12; ++x) n += Dark(gxGetPixel(dc, x, y)) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(darkIn(holeLeft + 12, holeRight - 12), 0) << "ink over the hole or its margin";
  EXPECT_GT(darkIn(discLeft, holeLeft), 0) << "no ink left of the hole";
  EXPECT_GT(darkIn(holeRight, discRight), 0) << "no ink right of the hole";
  EXPECT_EQ(darkIn(disc.label.left + 12, discLeft - 60), 0) << "ink in the disc's edge margin";
  gxDeleteDC(dc);
}

}  // namespace
