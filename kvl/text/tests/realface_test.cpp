// Layout measures a real face (the packaged DejaVu Sans) with FreeType's
// advances: a line's width is the sum of the unhinted advances of its
// characters at the format's size.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <fontconfig/fontconfig.h>

#include <string>

#include "laidtext.h"
#include "text/tablelayout.h"
#include "textdoc.h"

namespace {

// Fontconfig lists only faces that fit both family and style, without putting another font in
// their place, so the result is empty when the face is not installed.
std::string FaceFile(const char* family, const char* style) {
  FcPattern* pat = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_STYLE, FcTypeString, style,
                                  static_cast<char*>(nullptr));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::string out;
  FcChar8* file = nullptr;
  // The string found here belongs to the pattern inside the set, so it is copied into out before
  // the set is destroyed.
  if (set && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FILE, 0, &file) == FcResultMatch)
    out = reinterpret_cast<char*>(file);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return out;
}

// Rounds to the nearest whole number, halves away from zero; d must be positive. Division
// truncates towards zero, so a negative n is turned round first: 5/2 gives (5+1)/2 = 3 and -5/2
// gives -3.
int64_t RoundDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d); }

TEST(RealFace, LineWidthsAreFreeTypesAdvances) {
  const std::string path = FaceFile("DejaVu Sans", "Book");
  ASSERT_FALSE(path.empty());
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  struct Case {
    int32_t size;
    std::string text;
  } cases[] = {
      {1200, "Hello, World"},
      {240, "Waving flags; 1234567890"},
      {100, "iiii WWWW"},
  };
  for (const Case& c : cases) {
    Laid l("face DejaVu Sans\narea 30000 20000\nsize " + std::to_string(c.size) + "\npara : " + c.text + "\n");
    ASSERT_TRUE(l.s);
    int64_t expected = 0;
    for (char ch : c.text) {
      FT_Fixed adv = 0;
      // Without scaling the advance comes back in font units, hence the division by units_per_EM
      // below.
      FT_Get_Advance(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(ch)), FT_LOAD_NO_SCALE, &adv);
      // Each advance is rounded before it is added: three of 1.4 make 3, where rounding their sum
      // would make 4.
      expected += RoundDiv(adv * c.size, face->units_per_EM);
    }
    int32_t width = 0;
    ASSERT_EQ(txtMeasureEntryText(l.s, 0, &width, nullptr, 0), 1);
    EXPECT_EQ(width, expected) << c.text << " at " << c.size;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace
