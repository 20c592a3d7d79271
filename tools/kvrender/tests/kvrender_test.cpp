// kvrender: documents and fixtures rendered to images at a chosen
// resolution, screen or print pass, whole pages or a rectangle of one; bad
// input gives a message and no image.
#include "render.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "gxwin/gdi.h"
#include "kvtest.h"

namespace {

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
    if (k.crop) EXPECT_EQ(gxGetPixel(dc, 2, 17), 0u);  // the same ink, from the rectangle's corner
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
  dc = kvrender::Render(sample, o, &error);
  EXPECT_NE(dc, nullptr) << error;
  gxDeleteDC(dc);
  kvrender::FreeDocument(sample);
}

}  // namespace
