// A project whose blocks name an adaptive design that the project's rows
// were never generated from: three label types (a disc with a centre hole,
// a jewel-case insert and its tray card) made by kvproject, a background
// picture on the disc, every block naming a design file written here byte
// by byte (a text frame bound to the field "Title", in the test face "KV
// Test Fixed" one inch high). kvrender opens the design beside the project,
// generates the rows and draws the rows' own field values: at points worked
// out here from the fit-to-label rule and the test face's metrics the PNG
// shows the ink of each character of the value, and a changed value
// changes the ink.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/services.h"
#include "store/designfiles.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "kvjpeg.h"
#include "pngread.h"
#include "samplejourney.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "store/tests/designfixture.h"

namespace {

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

bool Dark(COLORREF c) { return (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60; }
bool Reddish(COLORREF c) { return (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x50 && ((c >> 16) & 0xFF) < 0x50; }

// The template of the design: 3600 units square, the frame at (600, 600).
constexpr int32_t kTemplate = 3600, kFrameX = 600, kFrameY = 600;
// The test face one inch high: every advance 600 units, the ascent 960;
// each glyph's ink a box from 1/10 to 9/10 of its advance, from the
// baseline up to 7/10 of the ascent.
constexpr int32_t kAdvance = 600, kAscent = 960, kInkTop = kAscent - kAscent * 7 / 10;
constexpr int32_t kDpi = 60;

class GeneratedRenderJourney : public SampleJourney {
 protected:
  GeneratedRenderJourney() : SampleJourney("generated") {}
  // The projects here name designs that lie beside them: no catalogue
  // folders are set, whatever an earlier start of the designer in this
  // process set up, so that the loader looks in the project's folder.
  void SetUp() override {
    SampleJourney::SetUp();
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
  }

  // The sheet position of a design-unit point of layout n's sheet in the
  // render (the sheets side by side, 600 units apart).
  POINT Pixel(LAYOUTSETSTR* set, int32_t layout, int32_t x, int32_t y) const {
    int32_t left = 0;
    for (int32_t n = 0; n < layout; ++n) {
      SIZE s{0, 0};
      stkLayoutPageSize(set, &s, 0x4, n);
      left += s.cx + 600;
    }
    return POINT{static_cast<int32_t>((int64_t{left} + x) * kDpi / 1200), static_cast<int32_t>(int64_t{y} * kDpi / 1200)};
  }

  // Where the generated frame's text of design k of a block starts on the
  // sheet: the template frame's corner scaled from the template to the
  // label (both below the template's extent, so wholly scaled), moved to
  // the label. False for a turned label (not checked here).
  bool FrameCorner(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t k, POINT* corner) const {
    RECT label{}, onSheet{}, onPage{};
    int32_t angle = 0, unused = 0;
    if (!stkLabelRect(set, block, k, 4, 0, &label, &unused, layout) ||
        !stkLabelRect(set, block, k, 1, 0, &onSheet, &angle, layout) ||
        !stkLabelRect(set, block, k, 5, 0, &onPage, &unused, layout) || angle != 0)
      return false;
    const int64_t w = label.right - label.left, h = label.bottom - label.top;
    const int32_t x = label.left + static_cast<int32_t>(kFrameX * w / kTemplate);
    const int32_t y = label.top + static_cast<int32_t>(kFrameY * h / kTemplate);
    *corner = POINT{x + onSheet.left - onPage.left, y + onSheet.top - onPage.top};
    return true;
  }

  // Whether character i of the frame's first line shows ink: any dark
  // pixel down the middle of its glyph box.
  bool InkAt(HDC image, LAYOUTSETSTR* set, int32_t layout, POINT corner, int32_t i) const {
    const int32_t x = corner.x + i * kAdvance + kAdvance / 2;
    for (int32_t y = corner.y + kInkTop + 60; y < corner.y + kAscent - 40; y += 20) {
      const POINT p = Pixel(set, layout, x, y);
      if (Dark(gxGetPixel(image, p.x, p.y))) return true;
    }
    return false;
  }

  // Gives the first design of every block the design file and the value,
  // drops every stored object (nothing covers the generated text) and
  // saves the project under `name`.
  void MakeProject(const std::string& name, const std::u16string& value, const std::string& background,
                   bool insertBackground = false) {
    VIEWSTR* v = Open(dir_ + "/made.kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    LAYOUTSETSTR* set = d->layoutSet;
    ASSERT_NE(set, nullptr);
    MFDESIGNSTR* design = docOpenDesignFile(kvos::ToUtf16(dir_ + "/framed.kvm").c_str(), nullptr, 1);
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(design->fieldCount, 1);
    for (int32_t p = 0; p < d->pageCount; ++p)
      while (OBJECTSTR* o = d->pages[p].firstObject) {
        ASSERT_TRUE(objUnlinkFromPage(d, o));
        objFree(d, o);
      }
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
        BLOCKSTR& block = set->blocks[n][b];
        // The design the sample's block names (opened with it) gives way:
        // the file names the design of the block's open design.
        if (set->designs[n] && set->designs[n][b]) {
          docReleaseDesignFile(set->designs[n][b]);
          set->designs[n][b] = nullptr;
        }
        gxCopyString(block.designFile, u"framed.kvm", 129);
        for (int32_t k = 0; k < block.designCount; ++k) {
          int32_t index = -1;
          MFFIELDSTR* entry = mfFindFieldEntry(d, &design->fields[0], &block.rows[k], &index);
          ASSERT_NE(entry, nullptr);
          entry->value = mfDupText(d, value.c_str());
          entry->flags |= MFFIELD_SHOWN;
        }
      }
    // The disc's background.
    LABELSIDESTR& s = set->blocks[0][0].rows[0].sides[0];
    s.flags = static_cast<uint16_t>((s.flags & ~MFSIDE_FILL) | MFSIDE_PICTURE);
    s.placement = 0;
    s.scale = s.zoom = 100;
    s.backgroundName[0] = 0;
    s.picture = GXPICSTR{};
    gxSetPictureName(&s.picture, kvos::ToUtf16(background).c_str(), 0, 0, 0);
    if (insertBackground) {
      // The first label of the jewel-case insert too.
      LABELSIDESTR& i = set->blocks[1][0].rows[0].sides[0];
      i.flags = static_cast<uint16_t>((i.flags & ~MFSIDE_FILL) | MFSIDE_PICTURE);
      i.placement = 0;
      i.scale = i.zoom = 100;
      i.backgroundName[0] = 0;
      i.picture = GXPICSTR{};
      gxSetPictureName(&i.picture, kvos::ToUtf16(background).c_str(), 0, 0, 0);
    }
    docReleaseDesignFile(design);
    ASSERT_EQ(Save(v, dir_ + "/" + name), 1);
  }

  // Renders a project; the image, or null.
  HDC Render(const std::string& name) {
    const std::string png = dir_ + "/" + name + ".png";
    const std::string command =
        Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + dir_ + "/" + name + "' '" + png + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return nullptr;
    return LoadPngImage(png);
  }
};

TEST_F(GeneratedRenderJourney, RowsAreGeneratedWithTheirFieldValuesAndFollowAChangedValue) {
  ASSERT_EQ(std::system((Bin("kvproject") + " make '" + dir_ + "/made.kvd' > /dev/null 2>&1").c_str()), 0);
  const designfixture::Bytes bytes = designfixture::TextFrameDesign(true);
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/framed.kvm", std::string(bytes.begin(), bytes.end())));
  const std::string red = dir_ + "/red.jpg";
  ASSERT_TRUE(kvtest::WriteFile(red, kvtest::MakeJpeg(16, 16, {}, [](uint32_t, uint32_t, uint8_t* rgb) {
    rgb[0] = 0xFF, rgb[1] = 0, rgb[2] = 0;
  })));
  MakeProject("four.kvd", u"MMMM", red);
  MakeProject("one.kvd", u"M", red);

  VIEWSTR* v = Open(dir_ + "/four.kvd");
  ASSERT_NE(v, nullptr);
  LAYOUTSETSTR* set = v->document->layoutSet;
  ASSERT_EQ(set->layoutCount, 2);
  ASSERT_EQ(stkBlockCount(set, 0), 1);
  ASSERT_EQ(stkBlockCount(set, 1), 2);
  // The file keeps what was saved: no generated object, the value, the
  // design's name.
  EXPECT_EQ(std::u16string(set->blocks[1][1].designFile), u"framed.kvm");

  HDC four = Render("four.kvd");
  ASSERT_NE(four, nullptr);
  HDC one = Render("one.kvd");
  ASSERT_NE(one, nullptr);
  int32_t checked = 0;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      POINT corner{};
      if (!FrameCorner(set, n, b, 0, &corner)) continue;
      ++checked;
      for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(InkAt(four, set, n, corner, i)) << "layout " << n << " block " << b << " character " << i;
      EXPECT_FALSE(InkAt(four, set, n, corner, 5)) << "layout " << n << " block " << b << " past the text";
      EXPECT_TRUE(InkAt(one, set, n, corner, 0)) << "layout " << n << " block " << b;
      for (int32_t i = 1; i < 4; ++i)
        EXPECT_FALSE(InkAt(one, set, n, corner, i)) << "layout " << n << " block " << b << " character " << i;
    }
  EXPECT_GE(checked, 2) << "too few labels upright to check";
  // The disc's background is still drawn around the text: a point of the
  // ring below the frame and left of the hole.
  RECT disc{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 1, 0, &disc, &angle, 0));
  const int32_t w = disc.right - disc.left, h = disc.bottom - disc.top;
  const POINT ring = Pixel(set, 0, disc.left + w / 6, disc.top + h / 2);
  EXPECT_TRUE(Reddish(gxGetPixel(four, ring.x, ring.y)));
  gxDeleteDC(four);
  gxDeleteDC(one);
}

// The loader opens the design every block names beside the project (no
// design catalogue is set up here) and binds the rows to it.
void ExpectDesignsAttached(DOCUMENTSTR* d) {
  LAYOUTSETSTR* set = d->layoutSet;
  for (int32_t n = 0; n < set->layoutCount; ++n) {
    ASSERT_NE(set->designs[n], nullptr);
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
      EXPECT_NE(set->designs[n][b], nullptr) << "layout " << n << " block " << b;
  }
}

// The generated objects of a document, by page, with the text of their
// field binding's row value.
int32_t CountGenerated(DOCUMENTSTR* d) {
  int32_t n = 0;
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
      if (o->designFlags & 0x1) ++n;
  return n;
}

// A project generated in the designer, saved twice under one name and
// opened again keeps each generated object once: the renderer neither
// generates the rows again nor loses them, the text is the row's value, and
// the background stays inside each label's shape (the disc's ring, not its
// centre hole nor the corners of its square; the insert's rectangle, not
// the sheet beside it).
TEST_F(GeneratedRenderJourney, AGeneratedProjectSavedTwiceAndReopenedKeepsItsObjectsAndClips) {
  ASSERT_EQ(std::system((Bin("kvproject") + " make '" + dir_ + "/made.kvd' > /dev/null 2>&1").c_str()), 0);
  const designfixture::Bytes bytes = designfixture::TextFrameDesign(true);
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/framed.kvm", std::string(bytes.begin(), bytes.end())));
  const std::string red = dir_ + "/red.jpg";
  ASSERT_TRUE(kvtest::WriteFile(red, kvtest::MakeJpeg(16, 16, {}, [](uint32_t, uint32_t, uint8_t* rgb) {
    rgb[0] = 0xFF, rgb[1] = 0, rgb[2] = 0;
  })));
  MakeProject("plain.kvd", u"MMMM", red, true);

  VIEWSTR* v = Open(dir_ + "/plain.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  ExpectDesignsAttached(d);
  // The loader generated every row: none is left to generate.
  ASSERT_EQ(mfGenerateStaleRows(d->layoutSet, d, v), 0);
  const int32_t generated = CountGenerated(d);
  ASSERT_GT(generated, 0);
  ASSERT_EQ(Save(v, dir_ + "/gen.kvd"), 1);
  ASSERT_EQ(Save(v, dir_ + "/gen.kvd"), 1);

  VIEWSTR* again = Open(dir_ + "/gen.kvd");
  ASSERT_NE(again, nullptr);
  DOCUMENTSTR* d2 = again->document;
  EXPECT_EQ(CountGenerated(d2), generated);
  ExpectDesignsAttached(d2);
  LAYOUTSETSTR* set = d2->layoutSet;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
      for (int32_t r = 0; r < set->blocks[n][b].designCount; ++r)
        EXPECT_EQ(mfRowNeedsGenerating(set, d2, n, b, r), 0) << "layout " << n << " block " << b << " row " << r;

  HDC image = Render("gen.kvd");
  ASSERT_NE(image, nullptr);
  int32_t checked = 0;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      POINT corner{};
      if (!FrameCorner(set, n, b, 0, &corner)) continue;
      ++checked;
      for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(InkAt(image, set, n, corner, i)) << "layout " << n << " block " << b << " character " << i;
      EXPECT_FALSE(InkAt(image, set, n, corner, 5)) << "layout " << n << " block " << b << " past the text";
    }
  EXPECT_GE(checked, 2);
  RECT disc{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 1, 0, &disc, &angle, 0));
  const int32_t w = disc.right - disc.left, h = disc.bottom - disc.top;
  const POINT ring = Pixel(set, 0, disc.left + w / 6, disc.top + h / 2);
  const POINT hole = Pixel(set, 0, disc.left + w / 2, disc.top + h / 2);
  const POINT square = Pixel(set, 0, disc.left + w / 20, disc.top + h / 20);
  EXPECT_TRUE(Reddish(gxGetPixel(image, ring.x, ring.y))) << "ring";
  EXPECT_FALSE(Reddish(gxGetPixel(image, hole.x, hole.y))) << "centre hole";
  EXPECT_FALSE(Reddish(gxGetPixel(image, square.x, square.y))) << "corner of the disc's square";
  RECT insert{};
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 1, 0, &insert, &angle, 1));
  const int32_t iw = insert.right - insert.left, ih = insert.bottom - insert.top;
  const POINT inside = Pixel(set, 1, insert.left + iw / 20, insert.bottom - ih / 20);
  EXPECT_TRUE(Reddish(gxGetPixel(image, inside.x, inside.y))) << "inside the insert";
  const int32_t beside = insert.left > 240 ? insert.left - 120 : insert.right + 120;
  const POINT outside = Pixel(set, 1, beside, insert.top + ih / 2);
  EXPECT_FALSE(Reddish(gxGetPixel(image, outside.x, outside.y))) << "beside the insert";
  gxDeleteDC(image);
}

// A design name in a project is a file name in the design catalogue: one
// that reaches into a folder ("sub/framed.kvm", "../framed.kvm") is
// refused by kvdesigns, not opened from wherever it points.
TEST_F(GeneratedRenderJourney, KvdesignsRefusesADesignNameWithAFolderInIt) {
  ASSERT_EQ(std::system((Bin("kvproject") + " make '" + dir_ + "/made.kvd' > /dev/null 2>&1").c_str()), 0);
  const designfixture::Bytes bytes = designfixture::TextFrameDesign(true);
  std::filesystem::create_directories(dir_ + "/sub/deeper");
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/sub/framed.kvm", std::string(bytes.begin(), bytes.end())));
  for (const char16_t* name : {u"sub/framed.kvm", u"sub\\framed.kvm", u"sub/deeper/../framed.kvm"}) {
    VIEWSTR* v = Open(dir_ + "/made.kvd");
    ASSERT_NE(v, nullptr);
    LAYOUTSETSTR* set = v->document->layoutSet;
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
        // The design the sample's block names (opened with it) gives way.
        if (set->designs[n] && set->designs[n][b]) {
          docReleaseDesignFile(set->designs[n][b]);
          set->designs[n][b] = nullptr;
        }
        gxCopyString(set->blocks[n][b].designFile, name, 129);
      }
    ASSERT_EQ(Save(v, dir_ + "/named.kvd"), 1);
    const std::string out = dir_ + "/out.txt";
    std::system((Bin("kvdesigns") + " '" + dir_ + "/named.kvd' > '" + out + "' 2>&1").c_str());
    const std::string text = kvtest::ReadFile(out);
    EXPECT_EQ(text.find(": regenerated"), std::string::npos) << text;
    EXPECT_NE(text.find("is not a file name"), std::string::npos) << text;
  }
}

}  // namespace
