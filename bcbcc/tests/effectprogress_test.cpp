// The picture effects tell the kit's status callback how far they are and
// stop when it asks them to, leaving the picture as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bcbcc/bitmap.h"
#include "bcbcc/kitbind.h"

namespace {

// What the callback saw, and the call (1 = the first) it answers "stop" at.
struct Listener {
  std::vector<int32_t> percents;
  size_t stopAt = 0;  // 0: never
};

int32_t Listen(int32_t percent, void* user) {
  auto* l = static_cast<Listener*>(user);
  l->percents.push_back(percent);
  return l->stopAt != 0 && l->percents.size() == l->stopAt ? ERROR_USER_ABORT : SUCCESS;
}

// A 37 x 29 picture of fixed noise with some strongly red pixels.
void MakePicture(BITMAPHANDLE* h, int32_t bpp) {
  ASSERT_EQ(bcBitmap::CreateBitmap(h, 1, 37, 29, bpp, bpp == 8 ? ORDER_GRAY : ORDER_BGR, nullptr, TOP_LEFT, nullptr, 0), SUCCESS);
  std::mt19937 rng(71);
  for (uint64_t i = 0; i < h->Size; ++i) h->Data[i] = uint8_t(rng());
  if (bpp == 8) return;
  const int32_t n = bpp / 8;
  for (int32_t y = 10; y < 20; ++y)
    for (int32_t x = 10; x < 20; ++x) {
      uint8_t* p = h->Data + size_t(y) * size_t(h->BytesPerLine) + size_t(x) * size_t(n);
      p[0] = 20, p[1] = 30, p[2] = 230;  // blue, green, red
    }
}

std::vector<uint8_t> Bytes(const BITMAPHANDLE& h) { return {h.Data, h.Data + h.Size}; }

struct Case {
  const char* name;
  std::function<int32_t(pBITMAPHANDLE)> apply;
};

const std::vector<Case>& Cases() {
  static const GXEXPOSURE exposure{200, 240, 250, 230, 10, 20, 5, 15};  // every channel: four kit steps
  static const GXSHARPNESS sharpness{120, 2, 4};
  static const GXCOLORBALANCE balance{900, 50, 50, 0, 1000, 0, 100, 0, 900};
  static const GXREDEYE redEye{8, 8, 22, 22, 100};
  static const GXTINTEFFECT tint{299, 587, 114, 100, 0, -100};
  static const GXEMBOSS emboss{3, 150};
  static const GXMOSAIC mosaic{4};
  static const GXSOLARIZE solarize{128};
  static const GXPOSTERIZE posterize{4};
  static const GXOILIFY oilify{3};
  static const GXBRIGHTNESS brightness{200};
  static const GXCONTRAST contrast{-300};
  static const GXBRIGHTNESSCONTRAST both{150, 250};  // two kit steps
  static const std::vector<Case> cases{
      {"exposure", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &exposure); }},
      {"sharpness", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &sharpness); }},
      {"colour balance", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &balance); }},
      {"red eye", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &redEye, nullptr); }},
      {"tint", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &tint); }},
      {"emboss", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &emboss); }},
      {"mosaic", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &mosaic); }},
      {"solarize", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &solarize); }},
      {"posterize", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &posterize); }},
      {"oilify", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &oilify); }},
      {"brightness", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &brightness); }},
      {"contrast", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &contrast); }},
      {"brightness and contrast", [](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &both); }},
      {"mirror left to right", [](pBITMAPHANDLE h) { return bckit::L_ReverseBitmap(h); }},
      {"mirror top to bottom", [](pBITMAPHANDLE h) { return bckit::L_FlipBitmap(h); }},
      {"invert", [](pBITMAPHANDLE h) { return bckit::L_InvertBitmap(h, 0); }},
      {"gaussian blur", [](pBITMAPHANDLE h) { return bckit::L_GaussianFilterBitmap(h, 2, 0); }},
  };
  return cases;
}

// Installs the listener for one scope and puts back what was there.
struct Installed {
  explicit Installed(Listener* l) { bckit::L_SetStatusCallBack(Listen, l, &old, &oldUser); }
  ~Installed() { bckit::L_SetStatusCallBack(old, oldUser, nullptr, nullptr); }
  STATUSCALLBACK old = nullptr;
  void* oldUser = nullptr;
};

}  // namespace

TEST(EffectProgress, EachEffectTellsItsProgressAndStopsWhenAskedWithThePictureUnchanged) {
  for (int32_t bpp : {24, 32, 8}) {
    for (const Case& c : Cases()) {
      if (bpp == 8 && std::strcmp(c.name, "red eye") == 0) continue;  // no red in gray
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp) + " bits");
      BITMAPHANDLE original{};
      MakePicture(&original, bpp);
      const std::vector<uint8_t> before = Bytes(original);

      // Without a callback: the result the effect gives on its own.
      BITMAPHANDLE alone{};
      ASSERT_EQ(bckit::L_CopyBitmap(&alone, &original, sizeof alone), SUCCESS);
      ASSERT_EQ(c.apply(&alone), SUCCESS);
      const std::vector<uint8_t> done = Bytes(alone);
      EXPECT_NE(done, before) << "the effect changes this picture";
      bcBitmap::FreeBitmap(&alone);

      // Listened to: the same result, 0 first, 100 last, steps between, each
      // told once and rising.
      Listener all;
      BITMAPHANDLE heard{};
      ASSERT_EQ(bckit::L_CopyBitmap(&heard, &original, sizeof heard), SUCCESS);
      {
        Installed on(&all);
        ASSERT_EQ(c.apply(&heard), SUCCESS);
        STATUSCALLBACK now = nullptr;
        void* nowUser = nullptr;
        bckit::L_SetStatusCallBack(on.old, on.oldUser, &now, &nowUser);
        bckit::L_SetStatusCallBack(now, nowUser, nullptr, nullptr);
        EXPECT_EQ(now, &Listen) << "the effect puts back the callback it found";
        EXPECT_EQ(nowUser, &all);
      }
      EXPECT_EQ(Bytes(heard), done);
      bcBitmap::FreeBitmap(&heard);
      ASSERT_GE(all.percents.size(), 4u) << "progress is told while the work goes on";
      EXPECT_EQ(all.percents.front(), 0);
      EXPECT_EQ(all.percents.back(), 100);
      for (size_t i = 1; i < all.percents.size(); ++i) EXPECT_GT(all.percents[i], all.percents[i - 1]) << i;

      // Stopped at each of its calls in turn: asked no further, and the
      // picture is as it was.
      for (size_t k = 1; k <= all.percents.size(); ++k) {
        SCOPED_TRACE("stopped at call " + std::to_string(k));
        Listener stop;
        stop.stopAt = k;
        BITMAPHANDLE copy{};
        ASSERT_EQ(bckit::L_CopyBitmap(&copy, &original, sizeof copy), SUCCESS);
        {
          Installed on(&stop);
          EXPECT_EQ(c.apply(&copy), ERROR_USER_ABORT);
        }
        EXPECT_EQ(stop.percents.size(), k);
        EXPECT_EQ(copy.Region, nullptr);
        EXPECT_TRUE(Bytes(copy) == before);
        bcBitmap::FreeBitmap(&copy);
      }
      bcBitmap::FreeBitmap(&original);
      if (::testing::Test::HasFailure()) return;
    }
  }
}
