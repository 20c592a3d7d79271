// The measuring context and the font list: a printer's information context
// at 1200 units per inch, the 300-dpi substitute without one, and the
// sorted, one-entry-per-face font list.
#include "printing/measuring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/fmttables.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/gxtest.h"
#include "text/charfmt.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "printing/printing.h"

namespace {

class Measuring : public ::testing::Test {
 protected:
  void TearDown() override {
    gxSetCurrentPrinter(nullptr);
    prnResetMeasuringContext();
  }
};

// Width of "W" in a 1200-unit font of the test face on a context.
int32_t TestFaceWidth(HDC dc) {
  GXFONTSPEC spec{};
  spec.height = 1200;
  const std::u16string face = GX_TEST_FACE;
  std::copy(face.begin(), face.end(), spec.face);
  HFONT f = gxCreateFont(dc, &spec);
  const int32_t w = gxGetCharWidth(dc, f, u'W');
  gxDeleteFont(f);
  return w;
}

TEST_F(Measuring, PrinterContextOrTheSubstitute) {
  struct Case {
    const char* what;
    const char16_t* current;  // made current first (null: the default)
    const char16_t* named;    // handed to the reset
    int32_t result, dpi;
  } cases[] = {
      {"no printer at all", nullptr, nullptr, 0, 300},
      {"a file printer made current", GX_PDF_PRINTER, nullptr, 1, 1200},
      {"a file printer named", nullptr, GX_PNG_PRINTER, 1, 1200},
      {"a printer that does not exist", u"Nowhere", nullptr, 0, 300},
      {"named and missing", GX_PDF_PRINTER, u"Nowhere", 0, 300},
  };
  for (const Case& c : cases) {
    gxSetCurrentPrinter(c.current);
    EXPECT_EQ(prnResetInfoContext(c.named), c.result) << c.what;
    EXPECT_EQ(prnHasPrinterContext(), c.result) << c.what;
    EXPECT_EQ(prnMeasuringResolution(), c.dpi) << c.what;
    HDC dc = prnMeasuringContext();
    ASSERT_NE(dc, nullptr) << c.what;
    EXPECT_EQ(gxGetDeviceCaps(dc, GX_LOGPIXELSY), c.dpi) << c.what;
    // Text lays out in design units whatever the context: half the height.
    EXPECT_EQ(TestFaceWidth(dc), 600) << c.what;
    SIZE ext{};
    ASSERT_TRUE(gxGetWindowExt(dc, &ext));
    EXPECT_EQ(ext.cx, 1200) << c.what;
    int32_t count = 0;
    EXPECT_NE(prnInstalledFonts(&count), nullptr) << c.what;
    EXPECT_GT(count, 0) << c.what;
  }
}

// A reset with a printer to measure on makes every document's fonts
// afresh; one that finds no printer keeps them (they were not made on the
// context it replaces). Either way the design views' idle layout is
// installed again.
TEST_F(Measuring, AResetDropsTheDocumentsFontsOnlyForAPrinter) {
  struct Case {
    const char* what;
    const char16_t* current;  // made current first (null: none)
    const char16_t* named;    // handed to the reset
    bool dropped;
  };
  const Case cases[] = {
      {"no printer at all", nullptr, nullptr, false},
      {"the current printer", GX_PDF_PRINTER, nullptr, true},
      {"a printer named", nullptr, GX_PNG_PRINTER, true},
      // A printer that can be named but not opened still counts: its
      // substitute context measures differently from the old one.
      {"a current printer that cannot be opened", u"Nowhere", nullptr, true},
  };
  static int32_t idleRuns = 0;
  const auto savedIdle = docServices.idleProc;
  docServices.idleProc = [] {
    ++idleRuns;
    gxClearIdleProc(winIdleProc);
  };
  for (const Case& c : cases) {
    DOCUMENTSTR doc{};
    doc.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    DOCFONTSTR face{};
    const std::u16string name = GX_TEST_FACE;
    std::copy(name.begin(), name.end(), face.face);
    txtAddFont(&doc, &face);
    CHARFMTSTR format{};
    format.size = 240;
    format.attributes = 4;
    format.spacing = 50;
    format.pitch = 50;
    const int32_t index = txtAddCharFormat(&doc, &format, -1);
    ASSERT_GE(index, 0) << c.what;
    const int32_t slot = txtGetScreenFontSlot(&doc, index, false);
    ASSERT_GE(slot, 0) << c.what;
    TXTFONTSLOTINFO before{};
    ASSERT_TRUE(txtFontSlotInfo(slot, &before)) << c.what;
    ASSERT_NE(before.font, nullptr) << c.what;

    gxSetCurrentPrinter(c.current);
    gxClearIdleProc(nullptr);
    idleRuns = 0;
    prnResetInfoContext(c.named);
    TXTFONTSLOTINFO after{};
    ASSERT_TRUE(txtFontSlotInfo(slot, &after)) << c.what;
    EXPECT_EQ(after.font == nullptr, c.dropped) << c.what;
    gxPump();
    EXPECT_EQ(idleRuns, 1) << c.what;

    txtFreeFontCache(&doc);
    vpFreePool(doc.pools[0]);
  }
  docServices.idleProc = savedIdle;
  gxClearIdleProc(nullptr);
}

// No printer and no memory context to be had: text is measured on the
// screen's shared context, still in design units at 300 dpi, and the
// context says so (Print is then not offered). Once a memory context can
// be made again the substitute is one of its own.
TEST_F(Measuring, WithoutAMemoryContextTheScreensSharedOneMeasures) {
  gxSetCurrentPrinter(u"Nowhere");
  prnSetMemoryContextMaker([](int32_t, int32_t) -> HDC { return nullptr; });
  EXPECT_EQ(prnResetInfoContext(nullptr), 0);
  prnSetMemoryContextMaker(nullptr);
  EXPECT_EQ(prnInfoContextIsShared(), 1);
  HDC dc = prnMeasuringContext();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(prnMeasuringResolution(), 300);
  EXPECT_EQ(TestFaceWidth(dc), 600);
  EXPECT_EQ(prnResetInfoContext(nullptr), 0);
  EXPECT_EQ(prnInfoContextIsShared(), 0);
  gxSetCurrentPrinter(GX_PDF_PRINTER);
  EXPECT_EQ(prnResetInfoContext(nullptr), 1);
  EXPECT_EQ(prnInfoContextIsShared(), 0);
}

// The paper-path question is asked once per printer and sheet: the same
// sheet again (the printer named in other case) comes from the cache;
// another printer, sheet or flag asks again; no printer asks nothing.
struct PaperPathQuestions {
  static inline int32_t asked = 0;
  static inline int32_t width = 0, height = 0;
  static int32_t Ask(const char16_t*, int32_t w, int32_t h, BOOL landscape) {
    ++asked;
    width = w;
    height = h;
    return landscape ? 2 : 0;  // an answer the flag alone would not give
  }
};

TEST_F(Measuring, SheetOrientationIsAskedOncePerPrinterAndSheet) {
  prnSetPaperPathQuery(PaperPathQuestions::Ask);
  PaperPathQuestions::asked = 0;
  constexpr int32_t kA4W = 9921, kA4H = 14031;  // 210 x 297 mm in 1/1200 inch
  struct Step {
    const char* what;
    const char16_t* printer;  // made current (null: none)
    int32_t landscape, width, height;
    int32_t answer, asked;
  } steps[] = {
      {"first question", GX_PDF_PRINTER, 0, kA4W, kA4H, 0, 1},
      {"the same again", GX_PDF_PRINTER, 0, kA4W, kA4H, 0, 1},
      {"the printer's name in other case", u"korvaline pdf file", 0, kA4W, kA4H, 0, 1},
      {"landscape", GX_PDF_PRINTER, 1, kA4W, kA4H, 2, 2},
      {"another sheet", GX_PDF_PRINTER, 1, kA4W, kA4W, 2, 3},
      {"another printer", GX_PNG_PRINTER, 1, kA4W, kA4W, 2, 4},
      {"no printer: the flag", nullptr, 1, kA4W, kA4W, 1, 4},
  };
  for (const Step& s : steps) {
    gxSetCurrentPrinter(s.printer);
    EXPECT_EQ(prnSheetOrientation(s.landscape, s.width, s.height), s.answer) << s.what;
    EXPECT_EQ(PaperPathQuestions::asked, s.asked) << s.what;
  }
  // Sizes reach the library in tenths of a millimetre.
  gxSetCurrentPrinter(GX_PDF_PRINTER);
  prnSheetOrientation(0, kA4W, kA4H);
  EXPECT_EQ(PaperPathQuestions::width, 2100);
  EXPECT_EQ(PaperPathQuestions::height, 2970);
  prnSetPaperPathQuery(nullptr);
}

TEST_F(Measuring, TheFontListIsSortedWithOneEntryPerFace) {
  prnResetInfoContext(nullptr);
  int32_t count = 0;
  const DOCFONTSTR* fonts = prnInstalledFonts(&count);
  ASSERT_NE(fonts, nullptr);
  for (int32_t i = 1; i < count; ++i) {
    std::u16string a = fonts[i - 1].face, b = fonts[i].face;
    for (auto& ch : a) ch = (ch >= u'A' && ch <= u'Z') ? ch + 32 : ch;
    for (auto& ch : b) ch = (ch >= u'A' && ch <= u'Z') ? ch + 32 : ch;
    EXPECT_LT(a, b) << i;
  }
}

TEST(FontFaces, EntriesByTypeNameAndRepeat) {
  struct Face {
    const char16_t* name;
    int type;
    uint8_t kind;       // the font record's kind byte
    uint16_t style;     // metric style word (kind in bits 13-15)
    uint16_t flags;     // metric flags (0x0100: the mark copied as 0x40)
  };
  const Face faces[] = {
      {u"verdana", GX_FONTTYPE_TRUETYPE, 0, 2 << 13, 0},
      {u"Courier", GX_FONTTYPE_RASTER, 0, 3 << 13, 1},  // raster: skipped
      {u"Arial", GX_FONTTYPE_TRUETYPE, 0, 2 << 13, 0},
      {u"Printer Gothic", GX_FONTTYPE_DEVICE, 0, 1 << 13, 0},
      {u"ARIAL", GX_FONTTYPE_TRUETYPE, 2, 2 << 13, 0x0101},  // the same face again, another kind
      {u"An extraordinarily long face name here", GX_FONTTYPE_TRUETYPE, 0, 0, 0},
  };
  std::vector<DOCFONTSTR> list;
  for (const Face& f : faces) {
    GXFONTSPEC spec{};
    const std::u16string n = f.name;
    std::copy(n.begin(), n.begin() + std::min<size_t>(n.size(), GX_FACE_UNITS), spec.face);
    spec.kind = f.kind;
    GXTEXTMETRIC m{};
    m.style = f.style;
    m.flags = f.flags;
    EXPECT_EQ(prnAddFontFace(&spec, &m, f.type, reinterpret_cast<LPARAM>(&list)), 1);
  }
  struct Want {
    std::u16string face;
    uint8_t flags, kind;
  } want[] = {
      {u"An extraordinarily long face ", 0, 0},  // 29 units kept
      {u"Arial", 0x42, 1},
      {u"Printer Gothic", 1, 0},
      {u"verdana", 2, 0},
  };
  ASSERT_EQ(list.size(), std::size(want));
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(std::u16string(list[i].face), want[i].face) << i;
    EXPECT_EQ(list[i].flags, want[i].flags) << i;
    EXPECT_EQ(list[i].kind, want[i].kind) << i;
  }
}

}  // namespace
