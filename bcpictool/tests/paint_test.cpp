// What the editor window shows, painted as the screen would: the picture
// pixel for pixel at scale 1, the crop view dimming what the crop leaves
// out, and the effect panel's eight variant thumbnails (each the variant
// of the picture's colour worked out here from the sepia table) with the
// chosen one framed and previewed on the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <thread>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"

namespace {

using namespace pictool;

LRESULT HostProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

uint32_t Rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// The sepia of level 0, variant i: a gray of weights 300, 590, 110 with
// the tint's parts (thousandths) added, each channel held to 0..255.
uint32_t Sepia(uint32_t c, int32_t i) {
  const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  const int32_t gray = std::clamp((r * 300 + g * 590 + b * 110) / 1000, 0, 255);
  const int32_t parts[3] = {std::min(40 * i, 1000), std::min(50 * i - 200, 1000), std::min(45 * i - 400, 1000)};
  uint32_t out = 0;
  for (int32_t k = 0; k < 3; ++k) out = out << 8 | uint32_t(std::clamp(gray + gray * parts[k] / 1000, 0, 255));
  return out;
}

void Near(uint32_t got, uint32_t want, int tolerance, const std::string& where) {
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), tolerance)
        << where << std::hex << " got " << got << " want " << want;
}

class Painting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    if (!gxClassExists(u"PaintTestHost")) {
      GXWNDCLASS c{};
      c.proc = HostProc;
      c.className = u"PaintTestHost";
      gxRegisterClass(&c);
    }
    const RECT r{0, 0, 800, 520};
    host_ = gxCreateWindow(u"PaintTestHost", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, host_, 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
  }
  void TearDown() override {
    if (dc_) gxDeleteDC(dc_);
    DestroyWindow(host_);
  }
  void Load(const std::u16string& path) {
    GXPICEDITPIC r{};
    std::u16string p = path;
    r.picturePath = p.data();
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
  }
  uint32_t At(int32_t x, int32_t y) {
    if (!dc_) {
      dc_ = gxGetDIBDC(800, 520);
      gxTestPaintInto(window_, dc_);
    }
    return Rgb(gxGetPixel(dc_, x, y));
  }
  void Repaint() {
    if (dc_) gxDeleteDC(dc_);
    dc_ = HDC();
  }
  // Where picture pixel (x, y) lies on the window at scale 1.
  POINT Screen(int32_t x, int32_t y) {
    return POINT{e_->pictureArea_.left + e_->destination_.left + x, e_->pictureArea_.top + e_->destination_.top + y};
  }

  HWND host_{}, window_{};
  HDC dc_{};
  bcPictureEditor* e_ = nullptr;
};

uint32_t Gradient(int32_t x, int32_t y) { return uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40; }

TEST_F(Painting, ThePictureAtScaleOneAndTheCropViewDimmingTheRest) {
  Load(bctest::WritePicture("pp_paint.png", 60, 40, Gradient));
  ASSERT_DOUBLE_EQ(e_->scale_, 1.0);
  for (POINT p : {POINT{0, 0}, POINT{59, 0}, POINT{30, 20}, POINT{0, 39}, POINT{59, 39}}) {
    const POINT s = Screen(p.x, p.y);
    EXPECT_EQ(At(s.x, s.y), Gradient(p.x, p.y)) << p.x << "," << p.y;
  }
  // Around the picture: the editor's background, not the picture.
  const POINT left = Screen(-6, 20);
  EXPECT_EQ(At(left.x, left.y), At(e_->pictureArea_.left + 1, e_->pictureArea_.top + 1));

  SendMessage(window_, kMsgCommand, 0, 4);  // crop
  ASSERT_EQ(e_->mode_, kModeCrop);
  e_->SetCropPixels(RECT{20, 10, 40, 30});
  Repaint();
  // Inside the crop the picture as it is (the view's truncating geometry
  // may stretch it by a pixel, so within one step of the gradient);
  // outside it darker.
  for (POINT p : {POINT{21, 11}, POINT{30, 20}, POINT{38, 28}}) {
    const POINT s = Screen(p.x, p.y);
    Near(At(s.x, s.y), Gradient(p.x, p.y), 4, "inside " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  for (POINT p : {POINT{10, 20}, POINT{50, 20}, POINT{30, 5}, POINT{30, 35}}) {
    const POINT s = Screen(p.x, p.y);
    const uint32_t got = At(s.x, s.y), was = Gradient(p.x, p.y);
    EXPECT_LT(got & 0xFF, (was & 0xFF) - 8) << p.x << "," << p.y;
    EXPECT_LT(got >> 8 & 0xFF, (was >> 8 & 0xFF) + 1) << p.x << "," << p.y;
  }
}

// A picture larger than the view is resampled once to the size it is shown
// at and painted from that copy; a new window size makes a new copy.
TEST_F(Painting, APictureLargerThanTheViewIsShownFromItsResampledCopy) {
  auto colour = [](int32_t x, int32_t y) { return uint32_t(x * 255 / 1199) << 16 | uint32_t(y * 255 / 799) << 8 | 0x40; };
  Load(bctest::WritePicture("pp_large.png", 1200, 800, colour));
  ASSERT_TRUE(e_->HasBitmap());
  ASSERT_LT(e_->scale_, 1.0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as opened" : "after a new window size");
    const int32_t dw = e_->destination_.right - e_->destination_.left;
    const int32_t dh = e_->destination_.bottom - e_->destination_.top;
    ASSERT_TRUE(e_->display_.Flags & BITMAP_ALLOCATED);
    EXPECT_EQ(e_->display_.Width, dw);
    EXPECT_EQ(e_->display_.Height, dh);
    Repaint();
    // Each shown pixel is the mean of the picture pixels it covers: for
    // this gradient, the colour at the middle of the span, within rounding.
    for (POINT d : {POINT{0, 0}, POINT{dw / 2, dh / 3}, POINT{dw - 1, dh - 1}, POINT{dw / 5, dh - 2}}) {
      const double px = (d.x + 0.5) * 1200.0 / dw - 0.5, py = (d.y + 0.5) * 800.0 / dh - 0.5;
      Near(At(e_->pictureArea_.left + e_->destination_.left + d.x, e_->pictureArea_.top + e_->destination_.top + d.y),
           colour(int32_t(px + 0.5), int32_t(py + 0.5)), 2, "shown pixel " + std::to_string(d.x) + "," + std::to_string(d.y));
    }
    MoveWindow(window_, 0, 0, 640, 400, 0);
    SendMessage(window_, WM_SIZE, 0, MAKELPARAM(640, 400));
  }
}

// Where the view geometry puts a W x H picture at multiplier 1, in client
// pixels, worked out from the layout rules alone: the picture area inside
// the margins (10 left, top and right; the 40-pixel bottom bar; 14 more for
// the caption row), the fit scale, the clamped pan centre, the view in
// picture pixels and the destination rectangle with truncating division.
RECT FittedInClient(int32_t W, int32_t H, int32_t clientW, int32_t clientH, bool captionRow) {
  const int32_t vw = clientW - 20, vh = clientH - 50 - (captionRow ? 14 : 0);
  double z = 1.0;
  if (!(std::floor(W * z) <= vw && std::floor(H * z) <= vh + 1)) z = std::min(double(vh) / H, double(vw) / W);
  const auto centre = [z](int32_t side, int32_t view) {
    if (view > side * z) return side / 2;
    const int32_t c = int32_t(std::max<double>(side / 2, view / z / 2));
    return int32_t(std::min<double>(c, side - view / z / 2));
  };
  const int32_t cx = centre(W, vw), cy = centre(H, vh);
  const int32_t l = int32_t(cx - vw / z / 2), t = int32_t(cy - vh / z / 2);
  const int32_t r = int32_t(cx + vw / z / 2), b = int32_t(cy + vh / z / 2);
  const int64_t sl = std::max(l, 0), st = std::max(t, 0), sr = std::min(r, W), sb = std::min(b, H);
  return RECT{10 + int32_t((sl - l) * vw / (r - l)), 10 + int32_t((st - t) * vh / (b - t)),
              10 + vw + int32_t((sr - r) * vw / (r - l)), 10 + vh + int32_t((sb - b) * vh / (b - t))};
}

// While a JPEG loads, the picture area shows the window library's reduced
// copy of the file where the loaded picture will stand: the place is
// checked against the view geometry worked out above, and found on the
// painted pixels (the gradient's blue is 0x40; neither the background nor
// the frame has it). Each shown pixel is the gradient's colour at the middle
// of what it covers. Loaded, the picture stands in the same place.
TEST_F(Painting, AQuickPreviewStandsInWhileThePictureLoads) {
  auto colour = [](int32_t x, int32_t y) { return uint32_t(x * 255 / 1199) << 16 | uint32_t(y * 255 / 799) << 8 | 0x40; };
  const std::u16string path = bctest::WritePicture("pp_quick.jpg", 1200, 800, colour, GX_IMG_JPEG);
  ASSERT_FALSE(path.empty());
  struct Case {
    const char* name;
    bool caption;   // the record has a caption: the caption row takes 14 pixels
    bool resized;   // the window gets a new size while the picture loads
    bool cropped;   // the record's crop is applied by the load: no quick preview
  } cases[] = {
      {"plain", false, false, false},
      {"with a caption", true, false, false},
      {"resized while loading", false, true, false},
      {"cropped by the load", false, false, true},
  };
  const auto isPicture = [](uint32_t c) { return std::abs(int32_t(c & 0xFF) - 0x40) <= 6; };
  // The painted picture's edges along the middle row and column of a place.
  const auto found = [&](const RECT& near) {
    const int32_t my = (near.top + near.bottom) / 2, mx = (near.left + near.right) / 2;
    RECT f{-1, -1, -1, -1};
    for (int32_t x = 0; x < 800; ++x)
      if (isPicture(At(x, my))) {
        if (f.left < 0) f.left = x;
        f.right = x + 1;
      }
    for (int32_t y = 0; y < 520; ++y)
      if (isPicture(At(mx, y))) {
        if (f.top < 0) f.top = y;
        f.bottom = y + 1;
      }
    return f;
  };
  const auto expectPlace = [](const RECT& got, const RECT& want, const std::string& what) {
    EXPECT_NEAR(got.left, want.left, 1) << what;
    EXPECT_NEAR(got.top, want.top, 1) << what;
    EXPECT_NEAR(got.right, want.right, 1) << what;
    EXPECT_NEAR(got.bottom, want.bottom, 1) << what;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveWindow(window_, 0, 0, 800, 520, 0);
    SendMessage(window_, WM_SIZE, 0, MAKELPARAM(800, 520));
    GXPICEDITPIC r{};
    std::u16string p = path, caption = u"Caption";
    r.picturePath = p.data();
    if (c.caption) r.caption = caption.data();
    if (c.cropped) r.cropLeft = r.cropRight = 1000;
    // The loader posts the end of its load; until that message is handled
    // the load is under way, however soon the thread is done.
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    ASSERT_EQ(SendMessage(window_, kMsgIsLoading, 0, 0), 1);
    int32_t cw = 800, ch = 520;
    if (c.resized) {
      // Shown once at the first size, then the window changes.
      Repaint();
      At(0, 0);
      cw = 700, ch = 480;
      MoveWindow(window_, 0, 0, cw, ch, 0);
      SendMessage(window_, WM_SIZE, 0, MAKELPARAM(cw, ch));
    }
    Repaint();
    const RECT want = FittedInClient(c.cropped ? 960 : 1200, 800, cw, ch, c.caption);
    if (c.cropped) {
      EXPECT_FALSE(isPicture(At((want.left + want.right) / 2, (want.top + want.bottom) / 2)));
      EXPECT_FALSE(e_->quickPreviewDrawn_) << "the file is not what the load shows";
    } else {
      const RECT preview = found(want);
      EXPECT_TRUE(e_->quickPreviewDrawn_);
      expectPlace(preview, want, "the quick preview");
      const int32_t dw = want.right - want.left, dh = want.bottom - want.top;
      for (POINT d : {POINT{1, 1}, POINT{dw / 2, dh / 3}, POINT{dw - 2, dh - 2}}) {
        const double px = (d.x + 0.5) * 1200.0 / dw - 0.5, py = (d.y + 0.5) * 800.0 / dh - 0.5;
        Near(At(preview.left + d.x, preview.top + d.y), colour(int32_t(px + 0.5), int32_t(py + 0.5)), 6,
             "preview pixel " + std::to_string(d.x) + "," + std::to_string(d.y));
      }
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
    ASSERT_TRUE(e_->HasBitmap());
    EXPECT_EQ(e_->quickFor_[0], 0) << "the display bitmap is the loaded picture's again";
    Repaint();
    expectPlace(found(want), want, "the loaded picture");
  }
}

// A host reads the picture: painted into its own device context (the crop
// only, in the crop tool), or as a packed DIB fitted to a maximum size,
// cropped while a crop is unsaved. Each DIB pixel of a halved gradient is
// the mean of a 2 x 2 block: red 8x + 2, green 8y + 2.
TEST_F(Painting, HostsPaintThePictureAndTakeItAsAFittedDib) {
  HDC host = gxGetDIBDC(100, 100);
  gxSetMapMode(host, GX_MM_TEXT);  // one unit a pixel
  const RECT into{0, 0, 60, 40};
  EXPECT_EQ(SendMessage(window_, kMsgPaintPicture, reinterpret_cast<WPARAM>(host), reinterpret_cast<LPARAM>(&into)), 0);
  EXPECT_EQ(SendMessage(window_, kMsgDisplayDib, 30, 30), 0);  // nothing loaded
  Load(bctest::WritePicture("pp_host.png", 60, 40, Gradient));
  ASSERT_EQ(SendMessage(window_, kMsgPaintPicture, reinterpret_cast<WPARAM>(host), reinterpret_cast<LPARAM>(&into)), 1);
  for (POINT p : {POINT{0, 0}, POINT{59, 39}, POINT{31, 17}}) EXPECT_EQ(Rgb(gxGetPixel(host, p.x, p.y)), Gradient(p.x, p.y));

  struct Case {
    const char* what;
    int32_t maxWidth, maxHeight;
    bool crop;
    int32_t width, height;  // 0: refused
    uint32_t (*at)(int32_t x, int32_t y);
  };
  const Case cases[] = {
      {"halved into 30 x 30", 30, 30, false, 30, 20,
       [](int32_t x, int32_t y) { return uint32_t(8 * x + 2) << 16 | uint32_t(8 * y + 2) << 8 | 0x40; }},
      {"halved into 300 x 20", 300, 20, false, 30, 20,
       [](int32_t x, int32_t y) { return uint32_t(8 * x + 2) << 16 | uint32_t(8 * y + 2) << 8 | 0x40; }},
      {"no width", 0, 30, false, 0, 0, nullptr},
      {"no height", 30, 0, false, 0, 0, nullptr},
      {"a negative width", -5, 30, false, 0, 0, nullptr},
      {"the unsaved crop, halved", 10, 10, true, 10, 10,
       [](int32_t x, int32_t y) { return uint32_t(8 * (x + 10) + 2) << 16 | uint32_t(8 * (y + 5) + 2) << 8 | 0x40; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.crop) {
      SendMessage(window_, kMsgCommand, 0, 4);
      ASSERT_EQ(e_->mode_, kModeCrop);
      e_->SetCropPixels(RECT{20, 10, 40, 30});
      e_->cropChanged_ = true;
    }
    auto* dib = reinterpret_cast<uint8_t*>(SendMessage(window_, kMsgDisplayDib, static_cast<WPARAM>(c.maxWidth),
                                                       static_cast<LPARAM>(c.maxHeight)));
    if (!c.width) {
      EXPECT_EQ(dib, nullptr);
      continue;
    }
    ASSERT_NE(dib, nullptr);
    const auto le32 = [&](int at) { return int32_t(dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | uint32_t(dib[at + 3]) << 24); };
    EXPECT_EQ(le32(0), 40);
    ASSERT_EQ(le32(4), c.width);
    ASSERT_EQ(le32(8), c.height);
    EXPECT_EQ(dib[14], 24);
    const int32_t line = (c.width * 3 + 3) / 4 * 4;
    for (POINT p : {POINT{0, 0}, POINT{c.width - 1, c.height - 1}, POINT{c.width / 2, c.height / 3}}) {
      const uint8_t* px = dib + 40 + size_t(c.height - 1 - p.y) * line + size_t(p.x) * 3;  // rows from the bottom
      Near(uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0], c.at(p.x, p.y), 1,
           "dib pixel " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    free(dib);
  }
  // In the crop tool the host paints the crop.
  const RECT small{0, 0, 20, 20};
  ASSERT_EQ(SendMessage(window_, kMsgPaintPicture, reinterpret_cast<WPARAM>(host), reinterpret_cast<LPARAM>(&small)), 1);
  EXPECT_EQ(Rgb(gxGetPixel(host, 0, 0)), Gradient(20, 10));
  EXPECT_EQ(Rgb(gxGetPixel(host, 19, 19)), Gradient(39, 29));
  gxDeleteDC(host);
}

TEST_F(Painting, TheVariantThumbnailsAndThePreviewOfTheChosenOne) {
  const uint32_t colour = 0x907050;
  Load(bctest::WritePicture("pp_sepia.png", 48, 32, [&](int32_t, int32_t) { return colour; }));
  SendMessage(window_, kMsgCommand, 0, 15);  // effects, sepia
  ASSERT_EQ(e_->mode_, kModePanel);
  ASSERT_EQ(e_->hotCount_, 10);
  for (int32_t i = 0; i < 8; ++i) {
    const RECT& cell = e_->hot_[i + 2];
    ASSERT_GT(cell.right - cell.left, 2) << i;
    Near(At((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), Sepia(colour, i), 2,
         "thumbnail " + std::to_string(i));
  }
  // Unchosen, the picture shows as it was.
  const POINT mid = Screen((e_->destination_.right - e_->destination_.left) / 2,
                           (e_->destination_.bottom - e_->destination_.top) / 2);
  Near(At(mid.x, mid.y), colour, 2, "before");
  e_->SelectVariant(6);
  Repaint();
  Near(At(mid.x, mid.y), Sepia(colour, 6), 2, "preview");
  // The chosen thumbnail is framed by four frames, each a pixel further
  // in: two in the highlight, one two pixels wide in dark grey (its inner
  // ring covered by the last), one in white.
  const uint32_t highlight = Rgb(gxGetSysColor(GX_COLOR_HIGHLIGHT));
  const RECT& chosen = e_->hot_[8];
  const uint32_t rings[4] = {highlight, highlight, 0x808080, 0xFFFFFF};
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(At(chosen.left + k, chosen.top + k), rings[k]) << "ring " << k << std::hex << " " << rings[k];
    EXPECT_EQ(At(chosen.right - 1 - k, (chosen.top + chosen.bottom) / 2), rings[k]) << "ring " << k;
  }
  Near(At((chosen.left + chosen.right) / 2, (chosen.top + chosen.bottom) / 2), Sepia(colour, 6), 2, "inside");
  // Each thumbnail lies in a one-pixel black frame of its cell.
  const RECT& other = e_->hot_[3];
  EXPECT_EQ(At(other.left, other.top), 0u) << "unchosen cell's frame";
  EXPECT_EQ(At(other.right - 1, other.bottom - 1), 0u) << "unchosen cell's frame";
  Near(At(other.left + 1, other.top + 1), Sepia(colour, 1), 2, "unframed");
  // Held on the picture, the mouse shows the picture before the effect.
  e_->showingBefore_ = true;
  Repaint();
  Near(At(mid.x, mid.y), colour, 2, "held");
}

// Once a kind is applied, its grid is made again from the picture as it
// was before it: a second sepia is offered on the first one's picture, not
// on the sepia already applied.
TEST_F(Painting, TheGridOfAKindJustAppliedStartsFromThePictureBeforeIt) {
  const uint32_t colour = 0x907050;
  Load(bctest::WritePicture("pp_sepia2.png", 48, 32, [&](int32_t, int32_t) { return colour; }));
  SendMessage(window_, kMsgCommand, 0, 15);  // effects, sepia
  e_->SelectVariant(3);
  SendMessage(window_, WM_COMMAND, 102 | (5u << 16), 0);  // applied
  ASSERT_EQ(e_->picture_->GetEffectIndex(), 1);
  Near(bctest::Pixel(e_->working_->GetHandle(), 5, 5), Sepia(colour, 3), 2, "applied");
  // The level arrows: up and back, the grid made again each time.
  SendMessage(window_, WM_COMMAND, 101 | (5u << 16), 0);
  SendMessage(window_, WM_COMMAND, 100 | (5u << 16), 0);
  ASSERT_EQ(e_->level_, 0);
  ASSERT_EQ(e_->hotCount_, 10);
  Repaint();
  for (int32_t i = 0; i < 8; ++i) {
    const RECT& cell = e_->hot_[i + 2];
    Near(At((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), Sepia(colour, i), 2,
         "thumbnail " + std::to_string(i));
  }
}

}  // namespace
