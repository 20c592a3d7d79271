// Characters the chosen face lacks, as a user types them into a label:
// CJK text in Arial (which stands for Liberation Sans here) is rendered by
// kvrender to PNG (a text fixture) and printed to PDF (a project) with the
// project's CJK face (fonts-wqy-microhei) installed beside the packaged
// faces. The ideographs are drawn in that face, with its shapes, and the
// PDF embeds it; without the face they are the chosen face's missing-glyph
// boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "pngread.h"
#include "store/frameattrs.h"
#include "windows/tests/sampleproject.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);
// The face file fonts-wqy-microhei installs (tools/debian-packages.txt).
const char* const kCjkFace = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The ink of a PNG: the box around every pixel that is not white, and how
// many there are.
struct Ink {
  int32_t left = 0, top = 0, right = -1, bottom = -1;
  int64_t pixels = 0;
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
};

// Saves the sample with a text frame on its first disc label holding `body`
// in a 10-point black format of the sample's first face.
bool SaveSampleWithText(const std::string& path, const std::u16string& body) {
  const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  bool added = false;
  if (d->charFormats.count >= 1) {
    const CHARFMTSTR base = d->charFormats.entries[0];
    if (CHARFMTSTR* format = sampleproject::AppendEntry(d, d->charFormats)) {
      *format = base;
      format->size = 200;
      for (int32_t i = 0; i < d->colours.count; ++i) {
        if (objGetColorValue(d, i, 1) == 0) {
          format->color = static_cast<uint8_t>(i);
          break;
        }
      }
      const char16_t start[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
      added = AddLabelTextFrame(d, std::u16string(start, 5) + body, 7700, 10300, 3400, 300);
    }
  }
  const int32_t saved = added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) : 0;
  winFreeLoadedDocument(v);
  return saved == 1;
}

bool ReadInk(const std::string& png, Ink* ink) {
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return false;
  Ink k;
  k.left = w;
  k.top = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) > 0xC0) continue;
      ++k.pixels;
      k.left = std::min(k.left, x);
      k.right = std::max(k.right, x);
      k.top = std::min(k.top, y);
      k.bottom = std::max(k.bottom, y);
    }
  gxDeleteDC(dc);
  *ink = k;
  return true;
}

class FontFallbackJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("fontfallback");
    ASSERT_TRUE(std::filesystem::exists(kCjkFace)) << "fonts-wqy-microhei is not installed (tools/setup.sh)";
    // The test's own font configuration for the programs it runs: the
    // packaged faces the test main pins, and the CJK face.
    const std::string faces = dir_ + "/cjk";
    std::filesystem::create_directories(faces);
    std::filesystem::create_symlink(kCjkFace, faces + "/wqy-microhei.ttc");
    const char* pinned = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(pinned, nullptr);
    withCjk_ = dir_ + "/with-cjk.conf";
    ASSERT_TRUE(kvtest::WriteFile(withCjk_, "<?xml version=\"1.0\"?>\n<fontconfig>\n  <include>" + std::string(pinned) +
                                                "</include>\n  <dir>" + faces + "</dir>\n  <cachedir>" + dir_ +
                                                "/cache</cachedir>\n</fontconfig>\n"));
    pinned_ = pinned;
  }

  // Renders a text fixture of one line in `face` with kvrender under the
  // font configuration `conf`; the output's path ("" on failure).
  std::string Render(const std::string& face, const std::string& text, const std::string& conf,
                     const std::string& name) {
    const std::string fixture = dir_ + "/" + name + ".txt", out = dir_ + "/" + name;
    kvtest::WriteFile(fixture, "face " + face + "\narea 6000 1500\nsize 600\npara : " + text + "\n");
    const std::string command = "FONTCONFIG_FILE='" + conf + "' '" + kBin + "/kvrender' --fixture --dpi 150 '" +
                                fixture + "' '" + out + "' 2>'" + dir_ + "/kvrender.err'";
    if (std::system(command.c_str()) != 0) return "";
    return out;
  }

  std::string dir_, withCjk_, pinned_;
};

// The ideographs typed in Arial come out in the CJK face: the same ink as
// the text set in that face, and boxes (far less ink) without it.
TEST_F(FontFallbackJourney, IdeographsAreDrawnInAFaceThatHasThem) {
  const std::string text = "\\u6771\\u4EAC\\u9F8D";  // three ideographs
  const std::string typed = Render("Arial", text, withCjk_, "typed.png");
  const std::string direct = Render("WenQuanYi Micro Hei", text, withCjk_, "direct.png");
  const std::string boxes = Render("Arial", text, pinned_, "boxes.png");
  ASSERT_FALSE(typed.empty() || direct.empty() || boxes.empty()) << kvtest::ReadFile(dir_ + "/kvrender.err");
  Ink a, b, c;
  ASSERT_TRUE(ReadInk(typed, &a));
  ASSERT_TRUE(ReadInk(direct, &b));
  ASSERT_TRUE(ReadInk(boxes, &c));
  ASSERT_GT(b.pixels, 0);
  // The same glyphs: boxes of the same size around nearly as much ink.
  EXPECT_NEAR(a.Width(), b.Width(), 3);
  EXPECT_NEAR(a.Height(), b.Height(), 3);
  EXPECT_NEAR(double(a.pixels), double(b.pixels), 0.1 * double(b.pixels));
  // Without the face: the chosen face's boxes, which differ.
  EXPECT_LT(double(c.pixels), 0.8 * double(b.pixels));
}

// A label printed to PDF embeds the face the ideographs are drawn in beside
// the chosen one, and pdftotext reads the characters back; the project
// still names only its own faces.
TEST_F(FontFallbackJourney, PrintedPdfEmbedsTheStandingInFace) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string project = dir_ + "/tokyo.kvd", pdf = dir_ + "/tokyo.pdf";
  ASSERT_TRUE(SaveSampleWithText(project, u"Tokyo \u6771\u4EAC"));
  const std::string command = "FONTCONFIG_FILE='" + withCjk_ + "' '" + kBin + "/kvrender' --print --layout 0 '" +
                              project + "' '" + pdf + "' 2>'" + dir_ + "/kvrender.err'";
  ASSERT_EQ(std::system(command.c_str()), 0) << kvtest::ReadFile(dir_ + "/kvrender.err");
  const std::string fonts = dir_ + "/fonts.txt";
  ASSERT_EQ(std::system(("pdffonts '" + pdf + "' >'" + fonts + "' 2>&1").c_str()), 0);
  const std::string list = kvtest::ReadFile(fonts);
  EXPECT_NE(list.find("LiberationSans"), std::string::npos) << list;
  EXPECT_NE(list.find("WenQuanYi"), std::string::npos) << list;
  const std::string words = dir_ + "/words.txt";
  ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + words + "'").c_str()), 0);
  EXPECT_NE(kvtest::ReadFile(words).find("Tokyo \xE6\x9D\xB1\xE4\xBA\xAC"), std::string::npos)
      << kvtest::ReadFile(words);
}

}  // namespace
