// Scanning through SANE, with the tests' own SANE library: an RGB scan, a
// scan in three colour frames and a black-and-white one come back as PNG
// files of the scanned pixels; no library, no device, an image of a kind
// not read and a failed read give no file.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <png.h>

#include <string>
#include <vector>

#include "gxwin/coloredit.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/scanner.h"
#include "kvos/utf.h"

namespace {

constexpr int32_t kW = 6, kH = 4;

// The fake library's mode (its fakesane_set), through the library the
// scanner code loaded.
void Mode(int mode) {
  void* module = dlopen(KV_FAKE_SANE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  auto set = reinterpret_cast<void (*)(int)>(dlsym(module, "fakesane_set"));
  ASSERT_NE(set, nullptr);
  set(mode);
  dlclose(module);
}

struct Png {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
};

Png Read(const std::u16string& path) {
  Png out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, kvos::NativePath(path).c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return Png{};
  out.w = static_cast<int32_t>(image.width);
  out.h = static_cast<int32_t>(image.height);
  return out;
}

uint8_t Value(int32_t x, int32_t y, int32_t c) { return static_cast<uint8_t>(x * 40 + y * 10 + c * 3); }

class Scanner : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetScannerLibrary(KV_FAKE_SANE);
    ASSERT_EQ(gxIsTwainAvailable(), 1);  // loads the library
  }
  void TearDown() override { gxSetScannerLibrary(nullptr); }
};

TEST_F(Scanner, ScansComeBackAsPictures) {
  const struct {
    const char* what;
    int mode;
    bool colour;
  } cases[] = {{"RGB", 1, true}, {"three colour frames", 2, true}, {"black and white", 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    char16_t file[261] = {};
    ASSERT_EQ(gxTwainAcquire(nullptr, file, 261), 1);
    const Png png = Read(file);
    ASSERT_EQ(png.w, kW);
    ASSERT_EQ(png.h, kH);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        for (int32_t ch = 0; ch < 3; ++ch) {
          const uint8_t got = png.rgb[static_cast<size_t>((y * kW + x) * 3 + ch)];
          // Black-and-white lines: 0x54 and 0xA8 set every other bit.
          const uint8_t want = c.colour ? Value(x, y, ch) : ((x + y) % 2 ? 0 : 255);
          ASSERT_EQ(got, want) << x << "," << y << " channel " << ch;
        }
    std::remove(kvos::NativePath(file).c_str());
  }
}

TEST_F(Scanner, NoScanWithoutADeviceOrWithABadImage) {
  const struct {
    const char* what;
    int mode;
  } cases[] = {{"no device", 0}, {"an image of no size", 4}, {"a read that fails", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    char16_t file[261] = {u'x'};
    EXPECT_EQ(gxTwainAcquire(nullptr, file, 261), 0);
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(gxIsTwainAvailable(), c.mode == 0 ? 0 : 1);
  }
  Mode(1);
  char16_t small[8] = {};
  EXPECT_EQ(gxTwainAcquire(nullptr, small, 8), 0);  // the path does not fit
  EXPECT_EQ(gxTwainAcquire(nullptr, nullptr, 261), 0);
}

// The source chooser lists the connected sources by vendor and model; the
// one picked is remembered for scanning; cancelled, or with no source to
// choose, nothing changes and no dialog opens without a source.
TEST_F(Scanner, TheSourcePickedIsRemembered) {
  ASSERT_TRUE(gxCfgOpen(u"scanner_test"));
  std::vector<std::string> shown;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR* items, int32_t count, void* user) {
        auto* out = static_cast<std::vector<std::string>*>(user);
        for (int32_t i = 0; id == GX_TWAINSELECT_DIALOG && count > 0 && i < items[0].entryCount; ++i)
          out->push_back(kvos::ToUtf8(items[0].entries[i]));
      },
      &shown);
  const struct {
    const char* what;
    int mode;
    const char* script;
    int32_t answer;
    const char16_t* before;
    const char* after;
    bool asked;
  } cases[] = {
      {"picked", 1, "dialog 60130: set 0 0; ok", 1, u"", "fake:scanner", true},
      {"picked again over another", 1, "dialog 60130: ok", 1, u"gone:scanner", "fake:scanner", true},
      {"cancelled", 1, "dialog 60130: cancel", 0, u"old:scanner", "old:scanner", true},
      {"no source", 0, "dialog 60130: ok", 0, u"old:scanner", "old:scanner", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    gxScriptClear();
    shown.clear();
    gxWriteCfgString(u"Twain", u"Scanner", c.before);
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(gxTwainSelect(), c.answer);
    char16_t now[261] = {};
    gxGetCfgString(u"Twain", u"Scanner", u"", now, 261);
    EXPECT_EQ(kvos::ToUtf8(now), c.after);
    EXPECT_EQ(shown, c.asked ? std::vector<std::string>{"Test Flatbed"} : std::vector<std::string>{});
    EXPECT_EQ(gxScriptPending(), c.asked ? 0u : 1u);
  }
  gxScriptClear();
  gxTestSetDialogShownHook(nullptr, nullptr);
  gxCfgClose(0);
}

TEST(ScannerLibrary, NoLibraryNoScanner) {
  gxSetScannerLibrary("/nonexistent/libsane-missing.so");
  EXPECT_EQ(gxIsTwainAvailable(), 0);
  char16_t file[261] = {};
  EXPECT_EQ(gxTwainAcquire(nullptr, file, 261), 0);
  gxSetScannerLibrary(nullptr);
}

}  // namespace
