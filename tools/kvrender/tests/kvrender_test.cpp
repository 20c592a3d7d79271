// kvrender: documents and fixtures rendered to images at a chosen
// resolution, screen or print pass, whole pages or a rectangle of one; bad
// input gives a message and no image.
#include "render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ios>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "gxwin/gdi.h"
#include "kvtest.h"

namespace {

// The sample's first disc and jewel-case front show the sunset picture
// (honey, coral and plum: red well over green); its second disc the night
// blend (blue well over red).
bool Sunset(COLORREF c) {
  const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return r >= 100 && r > g + 20 && !(g > 200 && b > 200);
}
bool Night(COLORREF c) { return ((c >> 16) & 0xFF) > (c & 0xFF) + 40; }

std::string Fixture(const std::string& text) {
  const std::string path = kvtest::NewTempDir("kvrender") + "/page.fx";
  kvtest::WriteFile(path, text);
  return path;
}

TEST(KvRender, PagesAtAResolution) {
  std::string error;
  kvrender::Loaded* doc = kvrender::LoadDocument(Fixture("pages 2400 1200 200\npara : AB\n"), true, &error);
  ASSERT_NE(doc, nullptr) << error;
  struct Case {
    int32_t dpi;
    bool crop;
    int32_t w, h;
  } cases[] = {{150, false, 300, 150}, {1200, false, 2400, 1200}, {300, true, 100, 50}};
  for (const auto& k : cases) {
    kvrender::Options o;
    o.dpi = k.dpi;
    o.crop = k.crop;
    o.x = 200;
    o.y = 200;
    o.width = 400;
    o.height = 200;
    HDC dc = kvrender::Render(doc, o, &error);
    ASSERT_NE(dc, nullptr) << error;
    EXPECT_EQ(gxGetDeviceCaps(dc, GX_HORZRES), k.w);
    EXPECT_EQ(gxGetDeviceCaps(dc, GX_VERTRES), k.h);
    if (k.dpi == 1200) {
      // "A" of the test face at size 100: ink from 205 on the first line.
      EXPECT_EQ(gxGetPixel(dc, 205, 270), 0u);
      EXPECT_EQ(gxGetPixel(dc, 204, 270), 0xFFFFFFu);
    }
    if (k.crop) { EXPECT_EQ(gxGetPixel(dc, 2, 17), 0u); }  // the same ink, from the rectangle's corner
    const std::string png = kvtest::NewTempDir("kvrender") + "/page.png";
    EXPECT_TRUE(gxSaveDCToPng(dc, png.c_str()));
    gxDeleteDC(dc);
  }
  kvrender::FreeDocument(doc);
}

TEST(KvRender, PrintPassAsPdf) {
  std::string error;
  kvrender::Loaded* doc = kvrender::LoadDocument(Fixture("pages 2400 1200 200\npara : AB\n"), true, &error);
  ASSERT_NE(doc, nullptr) << error;
  kvrender::Options o;
  o.dpi = 300;
  o.print = true;
  const std::string pdf = kvtest::NewTempDir("kvrender") + "/page.pdf";
  HDC dc = kvrender::Render(doc, o, &error, pdf.c_str());
  ASSERT_NE(dc, nullptr) << error;
  EXPECT_TRUE(gxIsPrinterDC(dc));
  gxDeleteDC(dc);
  const std::string bytes = kvtest::ReadFile(pdf);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_EQ(kvrender::Render(doc, o, &error, "/nonexistent/folder/page.pdf"), nullptr);
  kvrender::FreeDocument(doc);
}

TEST(KvRender, BadInputGivesAMessage) {
  std::string error;
  EXPECT_EQ(kvrender::LoadDocument("/nonexistent/x.kvd", false, &error), nullptr);
  EXPECT_FALSE(error.empty());
  const std::string junk = kvtest::NewTempDir("kvrender") + "/junk.kvd";
  kvtest::WriteFile(junk, "not a document at all");
  EXPECT_EQ(kvrender::LoadDocument(junk, false, &error), nullptr);
  kvrender::Loaded* doc = kvrender::LoadDocument(Fixture("pages 2400 1200 200\npara : AB\n"), true, &error);
  ASSERT_NE(doc, nullptr);
  struct Case {
    int32_t dpi, page;
    bool crop;
    int32_t w;
  } cases[] = {{0, 0, false, 0}, {5000, 0, false, 0}, {150, 3, false, 0}, {150, -1, false, 0},
               {150, 0, true, 0}, {150, 0, true, -5}, {2400, 0, true, 1000000}};
  for (const auto& k : cases) {
    kvrender::Options o;
    o.dpi = k.dpi;
    o.page = k.page;
    o.crop = k.crop;
    o.width = k.w;
    o.height = 100;
    error.clear();
    EXPECT_EQ(kvrender::Render(doc, o, &error), nullptr) << k.dpi << " " << k.page << " " << k.w;
    EXPECT_FALSE(error.empty());
  }
  kvrender::FreeDocument(doc);
}

// Areas that give no image say why: an empty or negative page is not a
// page too large to render.
TEST(KvRender, EmptyAndTinyAreasSayWhatIsWrong) {
  struct Case {
    const char* fixture;
    int32_t dpi;
    const char* says;
  } cases[] = {
      {"pages 0 0 0\npara : AB\n", 150, "empty"},
      {"pages -100 -100 0\npara : AB\n", 150, "empty"},
      {"pages 0 1200 0\npara : AB\n", 150, "empty"},
      {"pages 5 5 0\npara : AB\n", 50, "less than one pixel"},
      {"pages 20000 1200 0\npara : AB\n", 2400, "larger than 32767"},
  };
  for (const auto& k : cases) {
    std::string error;
    kvrender::Loaded* doc = kvrender::LoadDocument(Fixture(k.fixture), true, &error);
    if (!doc) {  // a fixture the loader refuses has said what is wrong already
      EXPECT_FALSE(error.empty()) << k.fixture;
      continue;
    }
    kvrender::Options o;
    o.dpi = k.dpi;
    EXPECT_EQ(kvrender::Render(doc, o, &error), nullptr) << k.fixture;
    EXPECT_NE(error.find(k.says), std::string::npos) << k.fixture << ": " << error;
    kvrender::FreeDocument(doc);
  }
}

TEST(KvRender, FrameFixturesAndTheSampleDocument) {
  std::string error;
  kvrender::Loaded* frame = kvrender::LoadDocument(Fixture("area 1200 600\npara : AB\n"), true, &error);
  ASSERT_NE(frame, nullptr) << error;
  kvrender::Options o;
  o.dpi = 1200;
  HDC dc = kvrender::Render(frame, o, &error);
  ASSERT_NE(dc, nullptr) << error;
  EXPECT_EQ(gxGetDeviceCaps(dc, GX_HORZRES), 1200);
  gxDeleteDC(dc);
  kvrender::FreeDocument(frame);
  kvrender::Loaded* sample = kvrender::LoadDocument(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd", false, &error);
  ASSERT_NE(sample, nullptr) << error;
  o.dpi = 50;
  o.print = true;
  // Printed, the sheet shows the picture kept in the file on the first
  // disc (read from the open document when it is painted).
  for (bool pages : {false, true}) {
    o.pages = pages;
    dc = kvrender::Render(sample, o, &error);
    ASSERT_NE(dc, nullptr) << error << " " << pages;
    if (!pages) { EXPECT_TRUE(Sunset(gxGetPixel(dc, 290, 158))) << std::hex << gxGetPixel(dc, 290, 158); }
    gxDeleteDC(dc);
  }
  kvrender::FreeDocument(sample);
}

// The sample's bold text is set in a bold weight class (above 6), not in
// capitals at weight 0: no format of the sample asks for capitals.
TEST(KvRender, SampleBoldIsABoldWeight) {
  std::string error;
  kvrender::Loaded* sample = kvrender::LoadDocument(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd", false, &error);
  ASSERT_NE(sample, nullptr) << error;
  const DOCUMENTSTR* d = kvrender::Document(sample);
  int32_t bold = 0;
  for (int32_t i = 0; i < d->charFormats.count; ++i) {
    const CHARFMTSTR& f = d->charFormats.entries[i];
    if (f.freeMark == CHARFMT_FREE) continue;
    if ((f.attributes & CF_WEIGHT) > 6) ++bold;
    EXPECT_EQ(f.attributes & CF_CAPS, 0) << "format " << i;
    EXPECT_NE(f.attributes & CF_WEIGHT, 0) << "format " << i;
  }
  EXPECT_GT(bold, 0);
  kvrender::FreeDocument(sample);
}

// Pixels that have no counterpart in the PNG file's image: a pixel of
// either image counts when no pixel of the other at the same place or one
// pixel away matches it within 48 on every channel, so that antialiased
// edges moved by a pixel between font or cairo builds match their
// neighbours while a glyph, a line or a mark that is missing (or added)
// counts with every pixel of it. -1 when the file cannot be read or its
// size differs.
int64_t Differences(HDC dc, const std::string& path) {
  const std::string bytes = kvtest::ReadFile(path);
  if (bytes.size() < 24) return -1;
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  const int32_t w = static_cast<int32_t>(be32(16)), h = static_cast<int32_t>(be32(20));
  if (w != gxGetDeviceCaps(dc, GX_HORZRES) || h != gxGetDeviceCaps(dc, GX_VERTRES)) return -1;
  HDC golden = gxGetDIBDC(w, h);
  gxSetMapMode(golden, GX_MM_TEXT);
  const RECT all{0, 0, w, h};
  int64_t diff = -1;
  if (gxDrawImageFile(golden, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                      &all, 0)) {
    std::vector<COLORREF> a(static_cast<size_t>(w) * h), b(a.size());
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        a[static_cast<size_t>(y) * w + x] = gxGetPixel(dc, x, y);
        b[static_cast<size_t>(y) * w + x] = gxGetPixel(golden, x, y);
      }
    auto near = [&](COLORREF p, const std::vector<COLORREF>& img, int32_t x, int32_t y) {
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const COLORREF q = img[static_cast<size_t>(ny) * w + nx];
          bool same = true;
          for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 48) same = false;
          if (same) return true;
        }
      return false;
    };
    diff = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (!near(a[i], b, x, y) || !near(b[i], a, x, y)) ++diff;
      }
  }
  gxDeleteDC(golden);
  return diff;
}

// The sample project as the designer shows its sheets: the two-up disc
// sheet and the jewel-case insert side by side, each label outlined on its
// paper with its design drawn into it (the sunset picture fills the first
// disc, the second disc's night blend fills it, both clipped to the disc
// and kept out of its centre hole; the first disc's circular text runs
// along its arc above the title). Compared with
// tools/kvrender/tests/golden/summer.png; KV_UPDATE_GOLDEN=1 writes it
// anew. The budget is set from the smallest thing the image checks, one
// line of the designs' text: the shortest line ("5  Lanterns" in the tray
// card's track list) makes 103 pixels differ when it is missing, so a
// third of that lets edges move between builds and still fails on a
// missing line.
constexpr int64_t kSummerBudget = 34;

TEST(KvRender, SampleSheetsLookLikeTheDesign) {
  std::string error;
  kvrender::Loaded* sample = kvrender::LoadDocument(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd", false, &error);
  ASSERT_NE(sample, nullptr) << error;
  kvrender::Options o;
  o.dpi = 40;
  HDC dc = kvrender::Render(sample, o, &error);
  ASSERT_NE(dc, nullptr) << error;
  // Two A4 sheets side by side with a half-inch gap.
  EXPECT_EQ(gxGetDeviceCaps(dc, GX_HORZRES), (9921 * 2 + 600) * 40 / 1200);
  // The first disc lies at (46 mm, 21.5 mm), 118 mm across with a centre
  // hole of 17 mm: its centre at (4960, 3803) units, (165, 126) pixels.
  const auto white = [](COLORREF c) { return c == 0xFFFFFF; };
  const auto workspace = [](COLORREF c) { return c == 0xABABAB; };
  struct Point {
    const char* what;
    int32_t x, y;
    bool (*colour)(COLORREF);
  } points[] = {
      {"the cover picture on the disc", 232, 126, Sunset},
      {"the centre hole, kept free", 165, 126, white},
      {"the paper beside the disc", 79, 40, white},
      {"the second disc's blended background", 232, 340, Night},
      {"the paper beside the second disc", 79, 254, white},
      {"the workspace between the sheets", 340, 100, workspace},
  };
  for (const auto& p : points) EXPECT_TRUE(p.colour(gxGetPixel(dc, p.x, p.y))) << p.what << std::hex << " " << gxGetPixel(dc, p.x, p.y);
  const std::string golden = std::string(KV_SOURCE_DIR) + "/tools/kvrender/tests/golden/summer.png";
  if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update && update[0] == '1') {
    ASSERT_TRUE(gxSaveDCToPng(dc, golden.c_str()));
  } else {
    const int64_t diff = Differences(dc, golden);
    if (diff < 0 || diff > kSummerBudget) {
      const std::string out = kvtest::NewTempDir("kvrender") + "/summer.png";
      gxSaveDCToPng(dc, out.c_str());
      ADD_FAILURE() << diff << " pixels differ (budget " << kSummerBudget << "); the rendering is " << out;
    }
  }
  gxDeleteDC(dc);
  kvrender::FreeDocument(sample);
}

}  // namespace
