// The file preview window: a project shows its first label, fitted and
// centred, painted over the window's fill; a folder, a file that is no
// design and an empty path leave the fill alone, and a design loaded
// afterwards shows again.
#include <gtest/gtest.h>

#include <string>

#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/filepreview.h"
#include "windows/shell.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// Pixels of the window painted into a fresh image that differ from the
// window's fill (stock brush 4).
int32_t Inked(HWND window, int32_t w, int32_t h) {
  HDC dc = gxGetDIBDC(w, h);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  gxTestPaintInto(window, dc);
  HDC fill = gxGetDIBDC(1, 1);
  RECT one{0, 0, 1, 1};
  gxFillRect(fill, &one, gxGetStockBrush(4));
  const COLORREF background = gxGetPixel(fill, 0, 0);
  gxDeleteDC(fill);
  int32_t n = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) n += gxGetPixel(dc, x, y) != background ? 1 : 0;
  gxDeleteDC(dc);
  return n;
}

TEST(FilePreview, ShowsAProjectAndOnlyTheFillForAnythingElse) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_EQ(winRegisterPreviewClass(nullptr), 1);
  const std::string dir = kvtest::NewTempDir("filepreview");
  const std::string project = dir + "/summer.kvd", text = dir + "/notes.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  ASSERT_TRUE(kvtest::WriteFile(text, "no design in here"));
  for (const RECT& r : {RECT{0, 0, 240, 120}, RECT{0, 0, 120, 240}, RECT{0, 0, 160, 0}}) {
    const int32_t w = r.right, h = r.bottom;
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    HWND window = gxCreateWindow(WIN_PREVIEW_CLASS, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    ASSERT_TRUE(window);
    PREVIEWSTR* record = nullptr;
    ASSERT_EQ(winGetPreviewRecord(window, &record), 1);
    EXPECT_EQ(winPreviewLoad(window, kvos::ToUtf16(project).c_str()), 1);
    ASSERT_NE(record->view, nullptr);
    if (h > 0) {
      EXPECT_GT(Inked(window, w, h), w * h / 20);
      EXPECT_GT(record->zoom, 0);
    }
    const struct {
      const char* what;
      std::u16string path;
    } empty[] = {{"a folder", kvos::ToUtf16(dir)}, {"no design", kvos::ToUtf16(text)}, {"an empty path", u""}};
    for (const auto& e : empty) {
      SCOPED_TRACE(e.what);
      EXPECT_EQ(winPreviewLoad(window, e.path.c_str()), 0);
      EXPECT_EQ(record->view, nullptr);
      if (h > 0) {
        EXPECT_EQ(Inked(window, w, h), 0);
      }
    }
    EXPECT_EQ(winPreviewLoad(window, kvos::ToUtf16(project).c_str()), 1);
    if (h > 0) {
      EXPECT_GT(Inked(window, w, h), 0);
    }
    DestroyWindow(window);
  }
}

}  // namespace
