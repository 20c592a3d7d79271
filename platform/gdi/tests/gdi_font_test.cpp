// Fonts and measurement of the drawing layer, against the packaged faces
// (pinned through a private fontconfig file) and the built-in test font.
#include "gxwin/gdi.h"
#include "gxwin/fontstyles.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "gxwin/gdifaces.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

const std::u16string kUnreadableFace = u"KV Unreadable Probe Font Face X";
std::string g_unreadable;

// A run of codes [first, last] of a probe face's cmap and the glyph of its
// first code (the run's glyphs follow on).
struct CodeRun {
  uint32_t first, last, glyph;
};

// A tiny TrueType face of our own with one cmap of format 4, written at
// test start: family as given, 1000 units per em, ascender 800, descender
// 200; glyph 0 advances 500, glyph 1 700 and glyph 2 300. The glyphs have
// no outlines. The symbol probe has only a symbol cmap (3,0) with its
// symbols at U+F041 (glyph 1) and U+F061 (glyph 2); the others a Unicode
// cmap (3,1) of the runs given.
std::string ProbeFont(const std::u16string& family, bool symbol, const std::vector<CodeRun>& runs) {
  auto u16 = [](std::string& b, uint32_t v) {
    b += static_cast<char>((v >> 8) & 0xFF);
    b += static_cast<char>(v & 0xFF);
  };
  auto u32 = [&](std::string& b, uint32_t v) {
    u16(b, v >> 16);
    u16(b, v & 0xFFFF);
  };
  std::string head;
  u32(head, 0x00010000);  // version
  u32(head, 0x00010000);  // revision
  u32(head, 0);           // checksum adjustment
  u32(head, 0x5F0F3CF5);  // magic
  u16(head, 0x000B);      // flags
  u16(head, 1000);        // units per em
  for (int i = 0; i < 4; ++i) u32(head, 0);  // created, modified
  u16(head, 0), u16(head, 0xFF38), u16(head, 700), u16(head, 800);  // bounds
  u16(head, 0), u16(head, 8), u16(head, 2);  // style, smallest size, direction
  u16(head, 0), u16(head, 0);                // short offsets, glyph format
  std::string hhea;
  u32(hhea, 0x00010000);
  u16(hhea, 800), u16(hhea, 0xFF38), u16(hhea, 0);  // ascender, descender, gap
  u16(hhea, 700), u16(hhea, 0), u16(hhea, 0), u16(hhea, 700);
  u16(hhea, 1), u16(hhea, 0), u16(hhea, 0);
  for (int i = 0; i < 5; ++i) u16(hhea, 0);  // reserved, metric format
  u16(hhea, 3);                              // horizontal metrics
  // Glyphs enough for every run (glyphs past the third share the last
  // advance).
  uint32_t glyphs = 3;
  for (const CodeRun& r : runs) glyphs = std::max(glyphs, r.glyph + (r.last - r.first) + 1);
  std::string maxp;
  u32(maxp, 0x00010000);
  u16(maxp, glyphs);
  for (int i = 0; i < 13; ++i) u16(maxp, i == 4 ? 2 : 0);  // zones: 2
  std::string hmtx;
  for (int adv : {500, 700, 300}) u16(hmtx, adv), u16(hmtx, 0);
  for (uint32_t g = 3; g < glyphs; ++g) u16(hmtx, 0);  // side bearings
  std::string loca;
  for (uint32_t i = 0; i <= glyphs; ++i) u16(loca, 0);
  std::string glyf(4, '\0');
  std::string cmap;
  u16(cmap, 0), u16(cmap, 1);                          // version, one subtable
  u16(cmap, 3), u16(cmap, symbol ? 0 : 1), u32(cmap, 12);  // symbol or Unicode encoding
  // The runs, then the closing segment at 0xFFFF (mapped to glyph 0).
  std::vector<CodeRun> segments = runs;
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const uint32_t n = static_cast<uint32_t>(segments.size());
  uint32_t power = 1, log2 = 0;
  while (power * 2 <= n) power *= 2, ++log2;
  std::string sub;
  u16(sub, 4), u16(sub, 16 + 8 * n), u16(sub, 0);  // format, length, language
  u16(sub, 2 * n), u16(sub, 2 * power), u16(sub, log2), u16(sub, 2 * (n - power));
  for (const CodeRun& r : segments) u16(sub, r.last);
  u16(sub, 0);
  for (const CodeRun& r : segments) u16(sub, r.first);
  for (const CodeRun& r : segments) u16(sub, (r.glyph - r.first) & 0xFFFF);
  for (uint32_t i = 0; i < n; ++i) u16(sub, 0);  // no range offsets
  cmap += sub;
  std::string name;
  const std::u16string texts[] = {family, u"Regular", family};
  const int ids[] = {1, 2, 4};
  u16(name, 0), u16(name, 3), u16(name, 6 + 12 * 3);
  std::string strings;
  for (int i = 0; i < 3; ++i) {
    u16(name, 3), u16(name, 1), u16(name, 0x409), u16(name, ids[i]);
    u16(name, static_cast<uint32_t>(texts[i].size() * 2)), u16(name, static_cast<uint32_t>(strings.size()));
    for (char16_t c : texts[i]) u16(strings, c);
  }
  name += strings;
  const std::pair<const char*, std::string*> tables[] = {
      {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}};
  std::string font;
  u32(font, 0x00010000);
  u16(font, 8), u16(font, 128), u16(font, 3), u16(font, 0);
  uint32_t offset = 12 + 16 * 8;
  std::string body;
  for (const auto& [tag, data] : tables) {
    font += tag;
    u32(font, 0);
    u32(font, offset + static_cast<uint32_t>(body.size()));
    u32(font, static_cast<uint32_t>(data->size()));
    body += *data;
    while (body.size() % 4) body += '\0';
  }
  return font + body;
}

// Beside the packaged faces every test process sees (the test main pins
// them), the probe faces and two alias rules of these tests.
std::string SymbolProbe(const std::u16string& family) {
  return ProbeFont(family, true, {{0xF041, 0xF041, 1}, {0xF061, 0xF061, 2}});
}

// Text faces whose codes of the basic plane end in different places (the
// large runs in the private use area, which no other test asks a face
// for): the range a face reports runs from its lowest code to its highest
// below 0x10000, found without walking the thousands of codes between.
const struct RangeProbe {
  const char16_t* family;
  std::vector<CodeRun> runs;
  uint16_t firstChar, charCount;
} kRangeProbes[] = {
    {u"KV Range Probe Letters", {{0x41, 0x5A, 1}}, 0x41, 26},
    {u"KV Range Probe Block Start", {{0x20, 0x7E, 1}, {0xFF00, 0xFF00, 2}}, 0x20, 0xFF00 - 0x20 + 1},
    {u"KV Range Probe Below Top", {{0x20, 0x20, 1}, {0xE000, 0xF8FF, 1}, {0xFEFF, 0xFEFF, 2}}, 0x20,
     0xFEFF - 0x20 + 1},
    {u"KV Range Probe Replacement", {{0x30, 0x39, 1}, {0xFFFD, 0xFFFD, 2}}, 0x30, 0xFFFD - 0x30 + 1},
    {u"KV Range Probe Private", {{0xE000, 0xF8FF, 1}}, 0xE000, 0xF8FF - 0xE000 + 1},
};

class PinnedFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string probe = kvtest::NewTempDir("probe");
    kvtest::WriteFile(probe + "/probe.ttf", SymbolProbe(u"KV Symbol Probe"));
    int n = 0;
    for (const RangeProbe& r : kRangeProbes)
      kvtest::WriteFile(probe + "/range" + std::to_string(++n) + ".ttf", ProbeFont(r.family, false, r.runs));
    // A second copy that a test removes before it is ever read; its name is
    // too long for the font list, so listing the faces does not read it.
    g_unreadable = probe + "/unreadable.ttf";
    kvtest::WriteFile(g_unreadable, SymbolProbe(kUnreadableFace));
    // Faces the configuration marks as bitmaps when it scans them: the font
    // list takes scalable outline faces only.
    kvtest::WriteFile(probe + "/bitmap.ttf", ProbeFont(u"KV Bitmap Probe", false, {{0x41, 0x5A, 1}}));
    kvtest::WriteFile(probe + "/unscaled.ttf", ProbeFont(u"KV Unscaled Probe", false, {{0x41, 0x5A, 1}}));
    kvtest::WriteFile(kvtest::ExtraFontConfig(),
                      "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                      "  <dir>" + probe + "</dir>\n"
                      // A stand-in bound to the name itself, and a weakly
                      // bound one that must not count as one.
                      "  <alias binding=\"same\"><family>Bound Face</family>"
                      "<accept><family>DejaVu Serif</family></accept></alias>\n"
                      "  <alias><family>Weak Face</family>"
                      "<accept><family>DejaVu Sans Mono</family></accept></alias>\n"
                      "  <match target=\"scan\"><test name=\"family\"><string>KV Bitmap Probe</string>"
                      "</test><edit name=\"outline\" mode=\"assign\"><bool>false</bool></edit></match>\n"
                      "  <match target=\"scan\"><test name=\"family\"><string>KV Unscaled Probe</string>"
                      "</test><edit name=\"scalable\" mode=\"assign\"><bool>false</bool></edit></match>\n"
                      "</fontconfig>\n");
  }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new PinnedFonts);

GXFONTSPEC Spec(const std::u16string& face, int height, uint16_t style = 4, uint8_t spacing = 50,
                uint8_t width = 50, uint8_t smallCaps = 0) {
  GXFONTSPEC s{};
  s.height = static_cast<uint16_t>(height);
  s.style = style;
  s.spacing = spacing;
  s.width = width;
  s.smallCaps = smallCaps;
  for (size_t i = 0; i < face.size() && i < GX_FACE_UNITS; ++i) s.face[i] = face[i];
  return s;
}

// A font and the measuring context it is selected into.
class Measure : public ::testing::Test {
 protected:
  void SetUp() override {
    ic_ = gxCreateIC(nullptr);
    ASSERT_NE(ic_, nullptr);
  }
  void TearDown() override {
    gxSelectFont(ic_, nullptr);
    for (HFONT f : fonts_) gxDeleteFont(f);
    gxDeleteDC(ic_);
  }
  HFONT Make(const GXFONTSPEC& spec) {
    HFONT f = gxCreateFont(ic_, &spec);
    if (f) fonts_.push_back(f);
    return f;
  }
  std::string Family(HFONT f) {
    std::string family, file;
    int index = 0;
    EXPECT_TRUE(kvgdiTestFontSource(f, &family, &file, &index));
    return family;
  }
  std::string File(HFONT f) {
    std::string family, file;
    int index = 0;
    EXPECT_TRUE(kvgdiTestFontSource(f, &family, &file, &index));
    return file;
  }
  HDC ic_ = nullptr;
  std::vector<HFONT> fonts_;
};

// FreeType's own numbers for a face file.
struct FtFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit FtFace(const std::string& path) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, path.c_str(), 0, &face);
    if (face) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  }
  ~FtFace() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  FT_Fixed Advance(uint32_t c, FT_Int32 flags) {
    FT_Fixed adv = 0;
    FT_Get_Advance(face, FT_Get_Char_Index(face, c), flags, &adv);
    return adv;
  }
};

int64_t RoundDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d); }

// The file fontconfig lists for a family and style, found without the layer.
std::string FaceFile(const char* family, const char* style) {
  FcPattern* pat = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_STYLE, FcTypeString,
                                  style, static_cast<char*>(nullptr));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::string out;
  FcChar8* file = nullptr;
  if (set && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FILE, 0, &file) == FcResultMatch)
    out = reinterpret_cast<char*>(file);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return out;
}

TEST_F(Measure, AdvancesAndMetricsAreFreeTypesUnhinted) {
  const struct {
    const char* family;
    const char* ftStyle;
    uint16_t style;
    int height;
  } cases[] = {
      {"Liberation Sans", "Regular", 4, 166},    {"Liberation Sans", "Bold", 7, 240},
      {"Liberation Serif", "Italic", 4 | 0x80, 333}, {"DejaVu Sans", "Book", 4, 1200},
      {"Liberation Mono", "Regular", 4, 100},
  };
  const std::u16string text = u"Hello, World! \u00b6\u00e9W1i";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.ftStyle + " " + std::to_string(c.height));
    HFONT f = Make(Spec(kvos::ToUtf16(c.family), c.height, c.style));
    ASSERT_NE(f, nullptr);
    const std::string path = FaceFile(c.family, c.ftStyle);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(File(f), path);
    FtFace ft(path);
    ASSERT_NE(ft.face, nullptr);
    const int64_t em = ft.face->units_per_EM;
    FT_Set_Char_Size(ft.face, 0, c.height * 64, 72, 72);
    int64_t sum = 0;
    for (char16_t ch : text) {
      const int64_t exact = RoundDiv(ft.Advance(ch, FT_LOAD_NO_SCALE) * c.height, em);
      const int64_t sized = RoundDiv(ft.Advance(ch, FT_LOAD_NO_HINTING), 65536);
      const int32_t w = gxGetCharWidth(ic_, f, ch);
      EXPECT_EQ(w, exact) << "unit " << static_cast<int>(ch);
      EXPECT_LE(std::abs(w - sized), 1) << "unit " << static_cast<int>(ch);
      sum += w;
    }
    gxSelectFont(ic_, f);
    SIZE size{};
    ASSERT_TRUE(gxGetTextExtent(ic_, text.c_str(), static_cast<int32_t>(text.size()), &size));
    EXPECT_EQ(size.cx, sum);
    GXTEXTMETRIC tm{};
    ASSERT_TRUE(gxGetTextMetric(ic_, &tm));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(tm.ascent, RoundDiv(int64_t{os2->usWinAscent} * c.height, em));
    EXPECT_EQ(tm.descent, RoundDiv(int64_t{os2->usWinDescent} * c.height, em));
    EXPECT_EQ(tm.height, tm.ascent + tm.descent);
    EXPECT_EQ(size.cy, tm.height);
    // The line gap beyond the clipping box is the leading.
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_HHEA));
    ASSERT_NE(hhea, nullptr);
    const int64_t box = int64_t{os2->usWinAscent} + os2->usWinDescent;
    const int64_t gap = std::max<int64_t>(0, hhea->Line_Gap - (box - (hhea->Ascender - hhea->Descender)));
    EXPECT_EQ(tm.leading, RoundDiv(gap * c.height, em));
    EXPECT_EQ(tm.aveWidth, RoundDiv(int64_t{os2->xAvgCharWidth} * c.height, em));
    EXPECT_EQ(tm.firstChar, 32);
    EXPECT_EQ(tm.defaultChar, '?' - 32);
    EXPECT_EQ(tm.style & 0x8F, c.style & 0x8F);
    EXPECT_TRUE(tm.flags & GX_TMF_SCALABLE);
  }
}

// The height of a font is its character (em) height, what GDI asks for
// with a negative height: the cell (ascent + descent) of a real face is
// taller, and a capital's ink is the face's cap height scaled by the
// character height, not by the cell.
TEST_F(Measure, HeightIsTheCharacterHeightNotTheCell) {
  const int height = 200;
  HDC dc = gxGetDIBDC(300, 300);
  ASSERT_NE(dc, nullptr);
  gxSetMapMode(dc, GX_MM_TEXT);
  const GXFONTSPEC spec = Spec(u"Liberation Sans", height);
  HFONT f = gxCreateFont(dc, &spec);
  ASSERT_NE(f, nullptr);
  gxSelectFont(dc, f);
  GXTEXTMETRIC tm{};
  ASSERT_TRUE(gxGetTextMetric(dc, &tm));
  FtFace ft(FaceFile("Liberation Sans", "Regular"));
  ASSERT_NE(ft.face, nullptr);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const int64_t em = ft.face->units_per_EM;
  const int64_t cellUnits = int64_t{os2->usWinAscent} + os2->usWinDescent;
  ASSERT_GT(cellUnits, em);
  EXPECT_EQ(tm.height, RoundDiv(os2->usWinAscent * int64_t{height}, em) + RoundDiv(os2->usWinDescent * int64_t{height}, em));
  EXPECT_GT(tm.height, height);
  // Ink of a capital H standing on the baseline.
  gxSetTextAlign(dc, 24);
  const int32_t baseline = 260;
  ASSERT_TRUE(gxExtTextOut(dc, 20, baseline, 0, nullptr, u"H", 1, nullptr));
  int32_t top = -1;
  for (int32_t y = 0; y < baseline && top < 0; ++y)
    for (int32_t x = 0; x < 300; ++x)
      if (gxGetPixel(dc, x, y) != 0xFFFFFF) {
        top = y;
        break;
      }
  ASSERT_GE(top, 0);
  const int64_t capByCharacter = RoundDiv(os2->sCapHeight * int64_t{height}, em);
  const int64_t capByCell = RoundDiv(os2->sCapHeight * int64_t{height}, cellUnits);
  EXPECT_NEAR(baseline - top, capByCharacter, 1);
  EXPECT_GT(capByCharacter - capByCell, 5);
  gxSelectFont(dc, nullptr);
  gxDeleteFont(f);
  gxDeleteDC(dc);
}

// The built-in test font: exact numbers for layout tests.
TEST_F(Measure, TestFontHasFixedNumbers) {
  const struct {
    int height, advance, ascent, descent;
  } cases[] = {{166, 83, 133, 33}, {200, 100, 160, 40}, {1, 1, 1, 0}, {7, 4, 6, 1}, {1200, 600, 960, 240}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    HFONT f = Make(Spec(GX_TEST_FACE, c.height));
    ASSERT_NE(f, nullptr);
    for (UINT code : {UINT{'i'}, UINT{'W'}, UINT{' '}, UINT{0x4E2D}, UINT{0x1F600}, UINT{9}})
      EXPECT_EQ(gxGetCharWidth(ic_, f, code), c.advance) << code;
    gxSelectFont(ic_, f);
    GXTEXTMETRIC tm{};
    ASSERT_TRUE(gxGetTextMetric(ic_, &tm));
    EXPECT_EQ(tm.height, c.height);
    EXPECT_EQ(tm.ascent, c.ascent);
    EXPECT_EQ(tm.descent, c.descent);
    EXPECT_EQ(tm.leading, 0);
    EXPECT_EQ(tm.firstChar, 32);
    EXPECT_EQ(tm.charCount, 224);
    EXPECT_EQ(tm.defaultChar, '?' - 32);
  }
  // Found without regard to case, on no context at all.
  const GXFONTSPEC lower = Spec(u"kv test FIXED", 200);
  HFONT f = gxCreateFont(nullptr, &lower);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gxGetCharWidth(nullptr, f, 'x'), 100);
  gxDeleteFont(f);
}

// Width, spacing and capitals change advances by the documented rules.
TEST_F(Measure, WidthSpacingAndCapitals) {
  const struct {
    const char* what;
    uint16_t style;
    uint8_t spacing, width, smallCaps;
    UINT code;
    int32_t expect;
  } cases[] = {
      {"plain", 4, 50, 50, 0, 'a', 100},
      {"zero bytes read as normal", 4, 0, 0, 0, 'a', 100},
      {"width 150 %", 4, 50, 100, 0, 'a', 150},
      {"width 60 %", 4, 50, 10, 0, 'a', 60},
      {"spacing +10 % of height", 4, 60, 50, 0, 'a', 120},
      {"spacing -10 %", 4, 40, 50, 0, 'a', 80},
      {"spacing never below 0", 4, 1, 50, 0, 'a', 2},
      {"small caps lower", 4, 50, 50, 75, 'a', 75},
      {"small caps upper", 4, 50, 50, 75, 'A', 100},
      {"small caps digit", 4, 50, 50, 75, '1', 100},
      {"small caps accented", 4, 50, 50, 75, 0xE9, 75},
      {"all caps lower", 4 | 0x200, 50, 50, 0, 'a', 100},
      {"small caps with spacing", 4, 60, 50, 75, 'a', 95},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HFONT f = Make(Spec(GX_TEST_FACE, 200, c.style, c.spacing, c.width, c.smallCaps));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gxGetCharWidth(ic_, f, c.code), c.expect);
  }
  // The same rules on a real face: small capitals measure the capital at
  // the smaller height, all capitals at the full height.
  HFONT plain = Make(Spec(u"Liberation Sans", 400));
  HFONT small = Make(Spec(u"Liberation Sans", 300));
  HFONT sc = Make(Spec(u"Liberation Sans", 400, 4, 50, 50, 75));
  HFONT caps = Make(Spec(u"Liberation Sans", 400, 4 | 0x200));
  HFONT wide = Make(Spec(u"Liberation Sans", 400, 4, 50, 100));
  ASSERT_TRUE(plain && small && sc && caps && wide);
  EXPECT_EQ(gxGetCharWidth(ic_, sc, 'e'), gxGetCharWidth(ic_, small, 'E'));
  EXPECT_EQ(gxGetCharWidth(ic_, sc, 'E'), gxGetCharWidth(ic_, plain, 'E'));
  EXPECT_EQ(gxGetCharWidth(ic_, caps, 'e'), gxGetCharWidth(ic_, plain, 'E'));
  EXPECT_NE(gxGetCharWidth(ic_, plain, 'e'), gxGetCharWidth(ic_, plain, 'E'));
  EXPECT_NEAR(gxGetCharWidth(ic_, wide, 'W'), gxGetCharWidth(ic_, plain, 'W') * 3 / 2, 1);
}

TEST_F(Measure, StandInsAreFoundWithoutRegardToCase) {
  const struct {
    std::u16string face;
    uint16_t style;
    const char* family;
  } cases[] = {
      {u"arial", 4, "Liberation Sans"},
      {u"ARIAL", 4, "Liberation Sans"},
      {u"Arial", 0x4004, "Liberation Sans"},
      {u"liberation serif", 4, "Liberation Serif"},
      {u"Verdana", 4, "DejaVu Sans"},
      // DejaVu Sans Condensed, the first stand-in, is not a packaged face.
      {u"Small Fonts", 0x4000, "Liberation Sans Narrow"},
      {u"No Such Face At All", 4, "Liberation Sans"},
      {u"bound face", 4, "DejaVu Serif"},
      {u"Weak Face", 4, "Liberation Sans"},
      {u"No Such Serif", 4 | (GX_FK_SERIF << 13), "Liberation Serif"},
      {u"No Such Fixed", 4 | (GX_FK_FIXED << 13), "Liberation Mono"},
      {u"", 4, "Liberation Sans"},
  };
  HFONT reference = Make(Spec(u"Liberation Sans", 166));
  for (const auto& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.face));
    HFONT f = Make(Spec(c.face, 166, c.style));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Family(f), c.family);
    if (std::string(c.family) == "Liberation Sans") {
      for (UINT ch : {UINT{'a'}, UINT{'W'}, UINT{0xB6}})
        EXPECT_EQ(gxGetCharWidth(ic_, f, ch), gxGetCharWidth(ic_, reference, ch));
    }
  }
  // A face whose file went away gives way to the standard face.
  HFONT first = Make(Spec(u"Liberation Sans", 166));  // reads the installed faces
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(unlink(g_unreadable.c_str()), 0);
  HFONT gone = Make(Spec(kUnreadableFace, 166));
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(Family(gone), "Liberation Sans");
  // Weight and slant choose the face's style.
  HFONT bold = Make(Spec(u"arial", 166, 7 | 0x80));
  EXPECT_EQ(File(bold), FaceFile("Liberation Sans", "Bold Italic"));
}

TEST_F(Measure, CacheGivesIdenticalAdvances) {
  HFONT f = Make(Spec(u"DejaVu Serif", 277, 7));
  ASSERT_NE(f, nullptr);
  std::vector<UINT> codes;
  for (UINT c = 32; c < 400; ++c) codes.push_back(c);
  codes.push_back(0x1F600);
  codes.push_back(0x10FFFF + 5);  // no such character
  std::vector<int32_t> first;
  const uint64_t before = kvgdiTestAdvanceLookups();
  for (UINT c : codes) first.push_back(gxGetCharWidth(ic_, f, c));
  const uint64_t afterFirst = kvgdiTestAdvanceLookups();
  EXPECT_EQ(afterFirst - before, codes.size());
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(gxGetCharWidth(ic_, f, codes[i]), first[i]);
  EXPECT_EQ(kvgdiTestAdvanceLookups(), afterFirst);
  // A second font of the same description measures the same, in its own cache.
  HFONT g = Make(Spec(u"DejaVu Serif", 277, 7));
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(gxGetCharWidth(ic_, g, codes[i]), first[i]);
}

TEST_F(Measure, SurrogatePairIsMeasuredOnce) {
  const struct {
    std::u16string text;
    int32_t expect;  // in advances of the test font
  } cases[] = {
      {u"a\U0001F600b", 3},       {u"\U0001F600", 1},     {u"\xD83D", 1},  // lone high
      {u"\xDE00x", 2},            {u"\xDE00\xD83D", 2},  // reversed halves: two missing units
      {u"", 0},
  };
  HFONT f = Make(Spec(GX_TEST_FACE, 200));
  gxSelectFont(ic_, f);
  for (const auto& c : cases) {
    SIZE size{};
    ASSERT_TRUE(gxGetTextExtent(ic_, c.text.c_str(), static_cast<int32_t>(c.text.size()), &size));
    EXPECT_EQ(size.cx, c.expect * 100) << kvos::ToUtf8(c.text);
    EXPECT_EQ(size.cy, 200);
  }
  // On a real face the pair measures as its code point.
  HFONT real = Make(Spec(u"DejaVu Sans", 1200));
  gxSelectFont(ic_, real);
  SIZE size{};
  ASSERT_TRUE(gxGetTextExtent(ic_, u"\U0001D400", -1, &size));
  EXPECT_EQ(size.cx, gxGetCharWidth(ic_, real, 0x1D400));
  EXPECT_EQ(gxGetCharWidth(ic_, real, 0xD835), gxGetCharWidth(ic_, real, 0x10FFFF));
}

// A character the chosen face lacks is measured and drawn in an installed
// face that has it; the font still names the chosen face. A character no
// installed face has keeps the chosen face's missing glyph.
TEST_F(Measure, MissingCharactersComeFromAFaceThatHasThem) {
  const int height = 400;
  HFONT f = Make(Spec(u"Liberation Sans", height));
  ASSERT_NE(f, nullptr);
  const std::string own = File(f);
  FtFace chosen(own);
  ASSERT_NE(chosen.face, nullptr);
  // The packaged Liberation Sans lacks the large circle, the Hebrew alef
  // and the Braille cell that DejaVu Sans has.
  for (uint32_t code : {0x2B24u, 0x05D0u, 0x2801u}) {
    SCOPED_TRACE(code);
    ASSERT_EQ(FT_Get_Char_Index(chosen.face, code), 0u);
    std::string family, file;
    ASSERT_TRUE(kvgdiTestDrawingFace(f, code, &family, &file));
    ASSERT_FALSE(file.empty());
    EXPECT_NE(file, own);
    FtFace other(file);
    ASSERT_NE(other.face, nullptr);
    EXPECT_NE(FT_Get_Char_Index(other.face, code), 0u) << file;
    EXPECT_EQ(gxGetCharWidth(ic_, f, code), RoundDiv(other.Advance(code, FT_LOAD_NO_SCALE) * height, other.face->units_per_EM))
        << file;
    EXPECT_EQ(Family(f), "Liberation Sans");
    // Drawn as that face draws it, where the chosen face would draw it:
    // "x", the character, "x" in the chosen font, against the character
    // alone in the standing-in face at the same place (on one baseline).
    HFONT direct = Make(Spec(kvos::ToUtf16(family), height));
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(File(direct), file);
    constexpr int32_t kSide = 700, kBaseline = 500;
    auto draw = [&](HFONT font, const std::u16string& text, int32_t x) {
      std::vector<bool> ink(size_t(kSide) * kSide);
      HDC dc = gxGetDIBDC(kSide, kSide);
      gxSetMapMode(dc, GX_MM_TEXT);
      gxSetTextAlign(dc, 24);
      gxSelectFont(dc, font);
      EXPECT_TRUE(gxExtTextOut(dc, x, kBaseline, 0, nullptr, text.c_str(), int32_t(text.size()), nullptr));
      for (int32_t y = 0; y < kSide; ++y)
        for (int32_t px = 0; px < kSide; ++px) ink[size_t(y) * kSide + px] = gxGetPixel(dc, px, y) != 0xFFFFFF;
      gxSelectFont(dc, nullptr);
      gxDeleteDC(dc);
      return ink;
    };
    const std::u16string character(1, static_cast<char16_t>(code));
    const int32_t xw = gxGetCharWidth(ic_, f, u'x');
    const auto viaFallback = draw(f, u"x" + character + u"x", 10);
    const auto alone = draw(direct, character, 10 + xw);
    const int32_t from = 10 + xw, to = std::min(kSide, from + gxGetCharWidth(ic_, f, code));
    int32_t inked = 0, same = 0;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = from; x < to; ++x) {
        const size_t at = size_t(y) * kSide + x;
        inked += alone[at] ? 1 : 0;
        same += (alone[at] && viaFallback[at]) ? 1 : 0;
      }
    EXPECT_GT(inked, 0);
    EXPECT_GE(same * 10, inked * 9) << "the standing-in face's glyph is not drawn where the character sits";
  }
  // No installed face has a CJK ideograph: the chosen face measures it.
  std::string family, file;
  ASSERT_TRUE(kvgdiTestDrawingFace(f, 0x4E2D, &family, &file));
  EXPECT_TRUE(file.empty());
  EXPECT_EQ(gxGetCharWidth(ic_, f, 0x4E2D), RoundDiv(chosen.Advance(0x4E2D, FT_LOAD_NO_SCALE) * height, chosen.face->units_per_EM));
  ASSERT_TRUE(kvgdiTestDrawingFace(f, u'A', &family, &file));
  EXPECT_EQ(file, own);
}

TEST_F(Measure, SelectionAndDeletion) {
  HFONT stock = gxGetStockFont(32);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(gxGetStockFont(0), nullptr);
  EXPECT_EQ(Family(stock), "Liberation Sans");
  const GXFONTSPEC spec = Spec(GX_TEST_FACE, 200);
  HFONT f = gxCreateFont(ic_, &spec);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gxSelectFont(ic_, f), stock);  // a context starts with the stock font
  EXPECT_EQ(gxGetCharWidth(ic_, nullptr, 'x'), 100);
  HFONT g = Make(Spec(GX_TEST_FACE, 100));
  EXPECT_EQ(gxSelectFont(ic_, g), f);
  EXPECT_EQ(gxSelectFont(ic_, f), g);
  // Deleting the selected font gives the context the stock font back.
  EXPECT_TRUE(gxDeleteFont(f));
  GXTEXTMETRIC tm{}, stockTm{};
  ASSERT_TRUE(gxGetTextMetric(ic_, &tm));
  EXPECT_EQ(gxSelectFont(ic_, stock), stock);
  ASSERT_TRUE(gxGetTextMetric(ic_, &stockTm));
  EXPECT_EQ(tm.height, stockTm.height);
  EXPECT_EQ(gxGetCharWidth(ic_, f, 'x'), -1);  // deleted handles are refused
  EXPECT_FALSE(gxDeleteFont(f));
  EXPECT_EQ(gxSelectFont(ic_, f), nullptr);
  // Deselecting measures with the stock font; stock fonts survive deletion.
  EXPECT_EQ(gxSelectFont(ic_, nullptr), stock);
  EXPECT_EQ(gxGetCharWidth(ic_, nullptr, 'x'), gxGetCharWidth(ic_, stock, 'x'));
  EXPECT_TRUE(gxDeleteFont(stock));
  EXPECT_GT(gxGetCharWidth(ic_, stock, 'x'), 0);
  // Descriptions that make no font.
  EXPECT_EQ(gxCreateFont(ic_, nullptr), nullptr);
  const GXFONTSPEC zero = Spec(u"Arial", 0);
  EXPECT_EQ(gxCreateFont(ic_, &zero), nullptr);
}

// A face with only a symbol cmap: codes 32-255 reach its symbols at
// U+F000 + code.
TEST_F(Measure, SymbolFace) {
  HFONT f = Make(Spec(u"kv symbol probe", 2000));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(Family(f), "KV Symbol Probe");
  const struct {
    UINT code;
    int32_t expect;
  } cases[] = {{'A', 1400}, {'a', 600}, {0xF041, 1400}, {'B', 1000}, {0x263A, 1000}};
  for (const auto& c : cases) EXPECT_EQ(gxGetCharWidth(ic_, f, c.code), c.expect) << c.code;
  gxSelectFont(ic_, f);
  GXTEXTMETRIC tm{};
  ASSERT_TRUE(gxGetTextMetric(ic_, &tm));
  EXPECT_EQ(tm.ascent, 1600);
  EXPECT_EQ(tm.descent, 400);
  EXPECT_EQ(tm.firstChar, 'A');
  EXPECT_EQ(tm.charCount, 'a' - 'A' + 1);
  EXPECT_EQ(tm.defaultChar, 0);  // no '?' in its range
  EXPECT_EQ(tm.style >> 13, GX_FK_DECORATIVE);
}

TEST_F(Measure, CharacterRangeRunsToTheHighestCodeOfThePlane) {
  for (const RangeProbe& r : kRangeProbes) {
    SCOPED_TRACE(kvos::ToUtf8(r.family));
    HFONT f = Make(Spec(r.family, 1000));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Family(f), kvos::ToUtf8(r.family));
    gxSelectFont(ic_, f);
    GXTEXTMETRIC tm{};
    ASSERT_TRUE(gxGetTextMetric(ic_, &tm));
    EXPECT_EQ(tm.firstChar, r.firstChar);
    EXPECT_EQ(tm.charCount, r.charCount);
    EXPECT_EQ(tm.defaultChar, '?' >= r.firstChar && '?' < r.firstChar + r.charCount ? '?' - r.firstChar : 0);
  }
}

TEST(Contexts, MeasuringContext) {
  HDC ic = gxCreateIC(nullptr);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_LOGPIXELSX), 1200);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_LOGPIXELSY), 1200);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_HORZRES), 10200);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_VERTRES), 13200);
  EXPECT_EQ(gxGetDeviceCaps(ic, 12), 0);
  HDC empty = gxCreateIC(u"");
  EXPECT_NE(empty, nullptr);
  EXPECT_TRUE(gxDeleteDC(empty));
  // Printer contexts come with the printing layer.
  EXPECT_EQ(gxCreateIC(u"Some Printer"), nullptr);
  EXPECT_TRUE(gxDeleteDC(ic));
  EXPECT_FALSE(gxDeleteDC(ic));
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_LOGPIXELSY), 0);
  GXTEXTMETRIC tm{};
  EXPECT_FALSE(gxGetTextMetric(ic, &tm));
  EXPECT_EQ(gxGetCharWidth(ic, nullptr, 'x'), -1);
  EXPECT_EQ(std::u16string(gxGetStandardFace()), u"Arial");
}

struct Listed {
  std::u16string face;
  uint8_t flagKind;  // style bits 13-15
  uint8_t charset;
  int type;
  WORD flags;
};

int Collect(const GXFONTSPEC* font, const GXTEXTMETRIC* metric, int type, LPARAM user) {
  auto* out = reinterpret_cast<std::vector<Listed>*>(user);
  out->push_back({std::u16string(font->face), static_cast<uint8_t>(metric->style >> 13), font->kind,
                  type, metric->flags});
  return 1;
}

TEST(Enumeration, ListsEveryScalableFaceAsTrueType) {
  std::vector<Listed> all;
  ASSERT_EQ(gxEnumFonts(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&all)), 1);
  ASSERT_FALSE(all.empty());
  auto find = [&](const std::u16string& face) -> const Listed* {
    for (const auto& l : all)
      if (l.face == face) return &l;
    return nullptr;
  };
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].type, GX_FONTTYPE_TRUETYPE);
    EXPECT_TRUE(all[i].flags & GX_TMF_SCALABLE);
    EXPECT_LE(all[i].face.size(), 29u);
    if (i > 0) {
      std::string a = kvos::ToUtf8(all[i - 1].face), b = kvos::ToUtf8(all[i].face);
      for (auto& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (auto& ch : b) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_LT(a, b);  // sorted, one entry per face
    }
  }
  const struct {
    std::u16string face;
    int kind;
  } expected[] = {
      {u"Liberation Sans", GX_FK_SANS},   {u"Liberation Serif", GX_FK_SERIF},
      {u"Liberation Mono", GX_FK_FIXED},  {u"DejaVu Sans", GX_FK_SANS},
      {u"DejaVu Sans Mono", GX_FK_FIXED}, {u"Arial", GX_FK_SANS},
      {u"Verdana", GX_FK_SANS},           {u"Small Fonts", GX_FK_SANS},
  };
  for (const auto& e : expected) {
    const Listed* l = find(e.face);
    ASSERT_NE(l, nullptr) << kvos::ToUtf8(e.face);
    EXPECT_EQ(l->flagKind, e.kind) << kvos::ToUtf8(e.face);
    EXPECT_EQ(l->charset, GX_CS_TEXT);
  }
  const Listed* probe = find(u"KV Symbol Probe");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->charset, GX_CS_SYMBOL);
  EXPECT_EQ(probe->flagKind, GX_FK_DECORATIVE);
  EXPECT_EQ(find(GX_TEST_FACE), nullptr);
  EXPECT_NE(find(u"KV Range Probe Letters"), nullptr);
  EXPECT_EQ(find(u"KV Bitmap Probe"), nullptr);
  EXPECT_EQ(find(u"KV Unscaled Probe"), nullptr);

  // The test font only when a test asks for it.
  kvgdiTestListTestFont(TRUE);
  std::vector<Listed> withTest;
  gxEnumFonts(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&withTest));
  kvgdiTestListTestFont(FALSE);
  EXPECT_EQ(withTest.size(), all.size() + 1);

  // One face, found without regard to case, spelled as installed.
  std::vector<Listed> one;
  EXPECT_EQ(gxEnumFonts(nullptr, u"liberation SANS", Collect, reinterpret_cast<LPARAM>(&one)), 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].face, u"Liberation Sans");
  one.clear();
  EXPECT_EQ(gxEnumFonts(nullptr, u"No Such Face", Collect, reinterpret_cast<LPARAM>(&one)), 1);
  EXPECT_TRUE(one.empty());

  // The callback stops the enumeration.
  int calls = 0;
  auto stopAtTwo = [](const GXFONTSPEC*, const GXTEXTMETRIC*, int, LPARAM user) -> int {
    return ++*reinterpret_cast<int*>(user) < 2;
  };
  EXPECT_EQ(gxEnumFonts(nullptr, nullptr, stopAtTwo, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 2);
}

// The styles of one face: one call per style, by weight, upright first,
// each with its name and its style word; the face spelled as named.
TEST(Enumeration, StylesOfOneFace) {
  struct Style {
    std::u16string face, name;
    uint16_t style;
  };
  auto collect = [](const GXFONTSPEC* font, GXCSTR name, LPARAM user) -> int {
    reinterpret_cast<std::vector<Style>*>(user)->push_back({font->face, name ? name : u"", font->style});
    return 1;
  };
  struct Case {
    const char16_t* face;
    bool testFont;  // the test font listed
    int result;
    std::vector<std::pair<std::u16string, uint16_t>> styles;  // name, style word without the kind
  };
  const Case cases[] = {
      {GX_TEST_FACE, true, 1, {{u"Regular", 4}, {u"Italic", 0x84}, {u"Bold", 7}, {u"Bold Italic", 0x87}}},
      {u"kv test FIXED", true, 1, {{u"Regular", 4}, {u"Italic", 0x84}, {u"Bold", 7}, {u"Bold Italic", 0x87}}},
      {GX_TEST_FACE, false, 0, {}},  // not listed: not installed
      {u"No Such Face", true, 0, {}},
      {u"", true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.face) + (c.testFont ? " listed" : ""));
    kvgdiTestListTestFont(c.testFont ? TRUE : FALSE);
    std::vector<Style> got;
    EXPECT_EQ(gxEnumStyles(nullptr, c.face, collect, reinterpret_cast<LPARAM>(&got)), c.result);
    kvgdiTestListTestFont(FALSE);
    ASSERT_EQ(got.size(), c.styles.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].face, GX_TEST_FACE);
      EXPECT_EQ(got[i].name, c.styles[i].first) << i;
      EXPECT_EQ(got[i].style & 0x1FFF, c.styles[i].second) << i;
      EXPECT_EQ(got[i].style >> GX_FS_KIND_SHIFT, GX_FK_FIXED) << i;
    }
  }
  // An installed face offers the styles of its files, named by them: the
  // standard face stands for Liberation Sans, regular before bold.
  std::vector<Style> arial;
  ASSERT_EQ(gxEnumStyles(nullptr, u"Arial", collect, reinterpret_cast<LPARAM>(&arial)), 1);
  ASSERT_GE(arial.size(), 2u);
  EXPECT_EQ(arial.front().face, u"Arial");
  EXPECT_EQ(arial.front().name, u"Regular");
  EXPECT_EQ(arial.front().style & 0x1FFF, 4);
  for (size_t i = 1; i < arial.size(); ++i) EXPECT_GE(arial[i].style & 0xF, arial[i - 1].style & 0xF);
  // The callback stops it.
  int calls = 0;
  kvgdiTestListTestFont(TRUE);
  EXPECT_EQ(gxEnumStyles(nullptr, GX_TEST_FACE,
                         [](const GXFONTSPEC*, GXCSTR, LPARAM user) -> int { return ++*reinterpret_cast<int*>(user) < 2; },
                         reinterpret_cast<LPARAM>(&calls)),
            0);
  kvgdiTestListTestFont(FALSE);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(gxEnumStyles(nullptr, GX_TEST_FACE, nullptr, 0), 0);
}

}  // namespace

namespace {

// The face of the user interface: the first face the configuration's
// rules list for "sans-serif" that the catalogue holds, spelt as the
// catalogue spells it; the standard face when it lists none (an empty or
// unreadable configuration, or faces not installed). The probe faces stand
// for the desktop's own, so nothing depends on the machine's faces.
TEST(UIFace, TheDesktopsSansFaceFromFontconfigElseTheStandardFace) {
  const std::string dir = kvtest::NewTempDir("uiface");
  auto config = [&](const std::string& name, const std::vector<std::string>& preferred) {
    std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    if (!preferred.empty()) {
      xml += "  <alias><family>sans-serif</family><prefer>";
      for (const std::string& p : preferred) xml += "<family>" + p + "</family>";
      xml += "</prefer></alias>\n";
    }
    xml += "</fontconfig>\n";
    const std::string path = dir + "/" + name + ".conf";
    kvtest::WriteFile(path, xml);
    return path;
  };
  const std::u16string standard = gxGetStandardFace();
  struct Case {
    const char* what;
    std::string file;
    std::u16string face;
  };
  const Case cases[] = {
      {"no rules", config("empty", {}), standard},
      {"a face that is not installed", config("missing", {"KV No Such Face"}), standard},
      {"an installed face", config("probe", {"KV Range Probe Letters"}), u"KV Range Probe Letters"},
      {"the first installed one", config("second", {"KV No Such Face", "KV Range Probe Private", "KV Range Probe Letters"}),
       u"KV Range Probe Private"},
      {"spelt as the catalogue spells it", config("case", {"kv range probe letters"}), u"KV Range Probe Letters"},
      {"an unreadable configuration", dir + "/none.conf", standard},
  };
  for (const Case& c : cases) EXPECT_EQ(kvos::ToUtf8(c.face), kvos::ToUtf8(kvgdiTestUIFaceWith(c.file.c_str()))) << c.what;
  // The program asks its own configuration once; the answer is a face a
  // font can be made of.
  const std::u16string face = gxGetUIFace();
  EXPECT_EQ(face, kvgdiTestUIFaceWith(nullptr));
  EXPECT_EQ(face, std::u16string(gxGetUIFace()));
  EXPECT_FALSE(face.empty());
  EXPECT_LE(face.size(), 29u);
}

}  // namespace
