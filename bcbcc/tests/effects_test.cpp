// Each picture effect against a small model of its arithmetic over random
// pixels, and the effect records, keys and dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "bcbcc/bitmap.h"
#include "bcbcc/kitbind.h"
#include "testpics.h"

namespace {

// Channels are signed and wider than a byte, so that the differences and products in the models
// neither wrap nor lose their sign.
struct Rgb {
  int32_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
using Picture = std::vector<std::vector<Rgb>>;  // [y][x]

int32_t Clamp(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, 255)); }

// A random picture in a kit bitmap of the given depth and order, and its
// pixels as the model sees them.
Picture RandomBitmap(std::mt19937& rng, bcBitmap* out, int32_t bpp, int32_t order) {
  // Sides run from 1 to 17 and from 1 to 13, so single rows and columns, odd widths and padded
  // rows all turn up.
  const int32_t w = 1 + int32_t(rng() % 17), h = 1 + int32_t(rng() % 13);
  BITMAPHANDLE handle{};
  // EXPECT is used because a function that returns a value cannot contain the ASSERT macros.
  EXPECT_EQ(bcBitmap::CreateBitmap(&handle, 1, uint32_t(w), uint32_t(h), bpp, order, nullptr, TOP_LEFT, nullptr, 0),
            SUCCESS);
  for (uint64_t i = 0; i < handle.Size; ++i) handle.Data[i] = uint8_t(rng());
  EXPECT_EQ(out->SetBitmapHandle(&handle), SUCCESS);
  bcBitmap::FreeBitmap(&handle);
  Picture p(size_t(h), std::vector<Rgb>(size_t(w), Rgb{0, 0, 0}));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Pixel returns 0xRRGGBB whatever the byte order of the bitmap, so the models need not know
      // how the channels are stored.
      const uint32_t c = bctest::Pixel(out->GetHandle(), x, y);
      p[size_t(y)][size_t(x)] = {int32_t(c >> 16), int32_t((c >> 8) & 0xff), int32_t(c & 0xff)};
    }
  return p;
}

bool Gray(const bcBitmap& b) { return const_cast<bcBitmap&>(b).GetHandle()->BitsPerPixel == 8; }

// Compares a bitmap with the model's picture.
void ExpectPicture(bcBitmap* b, const Picture& want, const char* what) {
  const _BITMAPHANDLE* h = b->GetHandle();
  // The sizes are compared first, since the loop below indexes the model with the bitmap's
  // coordinates. A failed ASSERT leaves only this helper; OverRandomPictures notices the failure
  // after the round.
  ASSERT_EQ(h->Height, int32_t(want.size())) << what;
  ASSERT_EQ(h->Width, int32_t(want[0].size())) << what;
  int mismatches = 0;
  for (int32_t y = 0; y < h->Height; ++y)
    for (int32_t x = 0; x < h->Width; ++x) {
      const uint32_t c = bctest::Pixel(h, x, y);
      const Rgb got{int32_t(c >> 16), int32_t((c >> 8) & 0xff), int32_t(c & 0xff)};
      const Rgb& w = want[size_t(y)][size_t(x)];
      // The count goes up only for a wrong pixel, and only the first three are printed, so a
      // wholly wrong picture does not flood the output.
      if (!(got == w) && ++mismatches <= 3)
        ADD_FAILURE() << what << " at " << x << "," << y << ": got " << got.r << "," << got.g << "," << got.b
                      << " want " << w.r << "," << w.g << "," << w.b;
    }
}

// Applies a per-channel map to every colour of the model.
Picture MapChannels(Picture p, const std::function<int32_t(int32_t)>& f) {
  // The picture was passed by value, so the caller's copy keeps the pixels from before the effect.
  for (auto& row : p)
    for (Rgb& c : row) c = {f(c.r), f(c.g), f(c.b)};
  return p;
}

// The levels table of an exposure channel.
int32_t Level(int32_t i, int32_t low, int32_t high) {
  // These two tests must come before the division. When low is above high, every value already
  // returns here, so the next line is reached only by i equal to both levels, where the divisor
  // would be 0.
  if (i < low) return 0;
  if (i > high) return 255;
  if (high - low < 1) return i;
  // Stretches low..high over 0..255 and rounds down: with levels 50 and 150, 100 becomes 50 * 255
  // / 100 = 127.
  return (i - low) * 255 / (high - low);
}

// Both at 0, or 0 with 255, mean that the channel is left alone. A low level with high still at 0
// does apply and acts as a threshold: with low 50, Level turns 49 into 0 and 50 into 255.
bool Applies(int32_t low, int32_t high) { return low > 0 || (high > 0 && high < 255); }

Picture ModelExposure(Picture p, const GXEXPOSURE& e, bool gray) {
  // The master levels run first and on every channel; the levels of the single channels then work
  // on that result, so the two steps cannot be exchanged.
  if (Applies(e.masterLow, e.masterHigh))
    p = MapChannels(p, [&](int32_t v) { return Level(v, e.masterLow, e.masterHigh); });
  const int32_t lows[3] = {e.redLow, e.greenLow, e.blueLow}, highs[3] = {e.redHigh, e.greenHigh, e.blueHigh};
  for (int ch = 0; ch < 3; ++ch) {
    if (!Applies(lows[ch], highs[ch])) continue;
    for (auto& row : p)
      for (Rgb& c : row) {
        // A gray pixel has one value, so the red, green and blue levels are applied to it one
        // after the other, and the three parts stay equal.
        if (gray) {
          const int32_t v = Level(c.r, lows[ch], highs[ch]);
          c = {v, v, v};
          continue;
        }
        int32_t* v = ch == 0 ? &c.r : ch == 1 ? &c.g : &c.b;
        *v = Level(*v, lows[ch], highs[ch]);
      }
  }
  return p;
}

// The window mean of each channel (edges clamped).
Picture Blur(const Picture& p, int32_t radius) {
  const int32_t h = int32_t(p.size()), w = int32_t(p[0].size());
  Picture out = p;
  // The divisor is always the full window, because positions outside the picture repeat the
  // nearest edge pixel. At a corner with radius 1 the corner pixel counts four times among the
  // nine.
  const int64_t area = int64_t(2 * radius + 1) * (2 * radius + 1);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int64_t s[3] = {0, 0, 0};
      for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx) {
          // Sums are read from p and never from out, or pixels already blurred would feed into
          // their neighbours.
          const Rgb& c = p[size_t(std::clamp(y + dy, 0, h - 1))][size_t(std::clamp(x + dx, 0, w - 1))];
          s[0] += c.r, s[1] += c.g, s[2] += c.b;
        }
      out[size_t(y)][size_t(x)] = {int32_t(s[0] / area), int32_t(s[1] / area), int32_t(s[2] / area)};
    }
  return out;
}

// Three fixed seeds give the same pictures on each run, and a fresh one explores new ones. The
// fresh seed is printed so that a failure can be repeated by adding it to the list.
struct Seeds {
  std::vector<uint32_t> list{1u, 66u, 20261216u};
  Seeds(const char* what) {
    const uint32_t fresh = std::random_device{}();
    list.push_back(fresh);
    std::printf("%s: fresh seed %u\n", what, fresh);
  }
};

// Runs body over random bitmaps of every depth for a bounded time per seed.
void OverRandomPictures(const char* what,
                        const std::function<void(std::mt19937&, bcBitmap&, const Picture&, bool)>& body) {
  Seeds seeds(what);
  for (uint32_t seed : seeds.list) {
    SCOPED_TRACE(std::string(what) + " seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Each seed ends after 60 rounds or 150 milliseconds, whichever comes first, so a slower
    // machine checks fewer pictures of the same sequence.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    for (int round = 0; round < 60 && std::chrono::steady_clock::now() < until; ++round) {
      static const int32_t kinds[3][2] = {{24, ORDER_BGR}, {24, ORDER_RGB}, {32, ORDER_BGR}};
      const auto& kind = kinds[rng() % 3];
      bcBitmap b;
      const Picture p = RandomBitmap(rng, &b, kind[0], kind[1]);
      // The body draws its parameters from the same generator, so adding or removing a draw there
      // changes every later picture of that seed. p holds the pixels from before the effect.
      body(rng, b, p, Gray(b));
      // An ASSERT inside the body only leaves the body, so the failure has to be looked for here
      // to end the run.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace

TEST(EffectModels, Exposure) {
  OverRandomPictures("exposure", [](std::mt19937& rng, bcBitmap& b, const Picture& p, bool gray) {
    GXEXPOSURE e{};
    // The record is walked as eight int32_t fields in a row with masterHigh first; a field of
    // another type or in front of it would break the loop. About two thirds of the fields stay 0,
    // which also covers channels that are left alone.
    int32_t* f = &e.masterHigh;
    for (int i = 0; i < 8; ++i)
      if (rng() % 3 == 0) f[i] = int32_t(rng() % 256);
    ASSERT_EQ(b.ApplyEffect(&e), SUCCESS);
    ExpectPicture(&b, ModelExposure(p, e, gray), "exposure");
  });
}

TEST(EffectModels, BrightnessContrastSolarizePosterize) {
  OverRandomPictures("channel maps", [](std::mt19937& rng, bcBitmap& b, const Picture& p, bool) {
    // Brightness and contrast run from -1000 to 1000, the threshold from 0 to 255 and the levels
    // from 2 to 64. At least two levels are needed, since levels - 1 is a divisor below.
    const int32_t brightness = int32_t(rng() % 2001) - 1000, contrast = int32_t(rng() % 2001) - 1000;
    const int32_t threshold = int32_t(rng() % 256), levels = 2 + int32_t(rng() % 63);
    // Each of the two is 0 about a quarter of the time, so that every combination of the two steps
    // being present or left out occurs.
    GXBRIGHTNESSCONTRAST bc{rng() % 4 ? brightness : 0, rng() % 4 ? contrast : 0};
    GXSOLARIZE so{threshold};
    GXPOSTERIZE po{levels};
    ASSERT_EQ(b.ApplyEffect(&bc), SUCCESS);
    ASSERT_EQ(b.ApplyEffect(&so), SUCCESS);
    ASSERT_EQ(b.ApplyEffect(&po), SUCCESS);
    const int32_t steps = levels - 1;
    // The steps follow the order of the three calls above. With brightness 200, contrast -300,
    // threshold 128 and 4 levels, 100 goes to 100 + 51 = 151, then 128 + 23 * 700 / 1000 = 144,
    // then 255 - 144 = 111, and last (111 * 3 + 127) / 255 = 1, which gives 1 * 255 / 3 = 85.
    ExpectPicture(&b, MapChannels(p, [&](int32_t v) {
                    if (bc.brightness) v = Clamp(v + bc.brightness * 255 / 1000);
                    if (bc.contrast) v = Clamp(128 + (v - 128) * (1000 + bc.contrast) / 1000);
                    if (v > threshold) v = 255 - v;
                    return (v * steps + 127) / 255 * 255 / steps;
                  }),
                  "brightness, contrast, solarize, posterize");
  });
}

TEST(EffectModels, ColourBalanceAndTint) {
  OverRandomPictures("balance and tint", [](std::mt19937& rng, bcBitmap& b, const Picture& p, bool) {
    GXCOLORBALANCE cb;
    // The nine factors are filled through one pointer, which relies on their lying one after
    // another from redR on. Values up to 1499 push some sums past 255 and so test the clamping.
    int32_t* f = &cb.redR;
    for (int i = 0; i < 9; ++i) f[i] = int32_t(rng() % 1500);
    GXTINTEFFECT t{int32_t(rng() % 600), int32_t(rng() % 600), int32_t(rng() % 600),
                   int32_t(rng() % 1000) - 500, int32_t(rng() % 1000) - 500, int32_t(rng() % 1000) - 500};
    ASSERT_EQ(b.ApplyEffect(&cb), SUCCESS);
    ASSERT_EQ(b.ApplyEffect(&t), SUCCESS);
    Picture want = p;
    for (auto& row : want)
      for (Rgb& c : row) {
        // The first part of a field's name is the source channel and the last letter the result.
        // With redR 900, greenR 50 and blueR 50 the pixel (200, 100, 40) gets red 180 + 5 + 2 =
        // 187. The order of the double operations matters, because a tiny difference near a half
        // can tip lround.
        const double r = c.r * (cb.redR / 1000.0) + c.g * (cb.greenR / 1000.0) + c.b * (cb.blueR / 1000.0);
        const double g = c.r * (cb.redG / 1000.0) + c.g * (cb.greenG / 1000.0) + c.b * (cb.blueG / 1000.0);
        const double bl = c.r * (cb.redB / 1000.0) + c.g * (cb.greenB / 1000.0) + c.b * (cb.blueB / 1000.0);
        c = {Clamp(std::lround(r)), Clamp(std::lround(g)), Clamp(std::lround(bl))};
        // The tint works on the colour already balanced and clamped, as the second call does. The
        // weights may add up to more than 1000, so the gray is clamped too, before a share of it
        // is added: gray 100 with redGray -500 gives red 50.
        const int64_t gray = Clamp((int64_t(c.r) * t.red + int64_t(c.g) * t.green + int64_t(c.b) * t.blue) / 1000);
        c = {Clamp(gray + gray * t.redGray / 1000), Clamp(gray + gray * t.greenGray / 1000),
             Clamp(gray + gray * t.blueGray / 1000)};
      }
    ExpectPicture(&b, want, "balance and tint");
  });
}

TEST(EffectModels, MosaicEmbossAndSharpness) {
  OverRandomPictures("neighbourhoods", [](std::mt19937& rng, bcBitmap& b, const Picture& p, bool) {
    const int32_t h = int32_t(p.size()), w = int32_t(p[0].size());
    Picture want = p;
    // One of the three effects is picked for each picture, and all of them are modelled from the
    // untouched p, because neighbours must be read as they were before the effect.
    const int which = int(rng() % 3);
    if (which == 0) {
      GXMOSAIC m{1 + int32_t(rng() % 6)};
      ASSERT_EQ(b.ApplyEffect(&m), SUCCESS);
      // Tiles start at the top left and are cut off at the right and bottom edges. n counts the
      // pixels really inside, so a width of 7 with size 3 ends in a tile one column wide with its
      // own mean.
      for (int32_t ty = 0; ty < h; ty += m.size)
        for (int32_t tx = 0; tx < w; tx += m.size) {
          int64_t s[3] = {0, 0, 0}, n = 0;
          for (int32_t y = ty; y < std::min(h, ty + m.size); ++y)
            for (int32_t x = tx; x < std::min(w, tx + m.size); ++x, ++n) {
              const Rgb& c = p[size_t(y)][size_t(x)];
              s[0] += c.r, s[1] += c.g, s[2] += c.b;
            }
          for (int32_t y = ty; y < std::min(h, ty + m.size); ++y)
            for (int32_t x = tx; x < std::min(w, tx + m.size); ++x)
              want[size_t(y)][size_t(x)] = {int32_t(s[0] / n), int32_t(s[1] / n), int32_t(s[2] / n)};
        }
    } else if (which == 1) {
      GXEMBOSS e{int32_t(rng() % 8), int32_t(rng() % 1001)};
      ASSERT_EQ(b.ApplyEffect(&e), SUCCESS);
      // The eight directions go clockwise from straight up, with y growing downwards: 0 is up, 2
      // right, 4 down and 6 left.
      const int32_t dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          // The neighbour in the direction less the one opposite, scaled by depth in hundredths,
          // is added to 128. Values 150 and 130 at depth 150 give 128 + 30 = 158, and an even area
          // becomes 128. At an edge the missing neighbour is replaced by the nearest pixel.
          const Rgb& a = p[size_t(std::clamp(y + dy[e.direction], 0, h - 1))][size_t(std::clamp(x + dx[e.direction], 0, w - 1))];
          const Rgb& c = p[size_t(std::clamp(y - dy[e.direction], 0, h - 1))][size_t(std::clamp(x - dx[e.direction], 0, w - 1))];
          want[size_t(y)][size_t(x)] = {Clamp(128 + (a.r - c.r) * e.depth / 100), Clamp(128 + (a.g - c.g) * e.depth / 100),
                                        Clamp(128 + (a.b - c.b) * e.depth / 100)};
        }
    } else {
      GXSHARPNESS s{int32_t(rng() % 301), 1 + int32_t(rng() % 4), int32_t(rng() % 40)};
      ASSERT_EQ(b.ApplyEffect(&s), SUCCESS);
      const Picture blur = Blur(p, s.radius);
      // The difference from the blurred value is added back by amount percent, unless it is below
      // the threshold. With amount 150 and threshold 4, a value of 120 over a mean of 100 becomes
      // 150, while 102 stays as it is.
      auto sharpen = [&](int32_t v, int32_t m) { return std::abs(v - m) >= s.threshold ? Clamp(v + (v - m) * s.amount / 100) : v; };
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const Rgb& c = p[size_t(y)][size_t(x)];
          const Rgb& m = blur[size_t(y)][size_t(x)];
          want[size_t(y)][size_t(x)] = {sharpen(c.r, m.r), sharpen(c.g, m.g), sharpen(c.b, m.b)};
        }
    }
    ExpectPicture(&b, want, "neighbourhood effect");
  });
}

TEST(EffectModels, OilifyTakesTheMostFrequentIntensity) {
  OverRandomPictures("oilify", [](std::mt19937& rng, bcBitmap& b, const Picture& p, bool) {
    const int32_t h = int32_t(p.size()), w = int32_t(p[0].size());
    // Small windows, and windows of more pixels than there are intensities.
    GXOILIFY o{rng() % 2 ? 1 + int32_t(rng() % 5) : 16 + int32_t(rng() % 8)};
    ASSERT_EQ(b.ApplyEffect(&o), SUCCESS);
    Picture want = p;
    // An even size reaches one pixel further right and down: size 4 covers 1 before and 2 after,
    // size 3 covers 1 on both sides.
    const int32_t before = (o.size - 1) / 2, after = o.size / 2;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        std::vector<int> count(256);
        std::vector<std::array<int64_t, 3>> sum(256, {0, 0, 0});
        // The window is cut at the picture's edge and not filled with repeated pixels, unlike the
        // one in Blur.
        for (int32_t yy = std::max(0, y - before); yy <= std::min(h - 1, y + after); ++yy)
          for (int32_t xx = std::max(0, x - before); xx <= std::min(w - 1, x + after); ++xx) {
            const Rgb& c = p[size_t(yy)][size_t(xx)];
            const int i = (c.r + c.g + c.b) / 3;
            ++count[size_t(i)];
            sum[size_t(i)][0] += c.r, sum[size_t(i)][1] += c.g, sum[size_t(i)][2] += c.b;
          }
        // max_element returns the first of equal counts, so a tie goes to the darker intensity.
        // The window contains at least the pixel itself, so the count divided by below is never 0.
        const size_t best = size_t(std::max_element(count.begin(), count.end()) - count.begin());
        want[size_t(y)][size_t(x)] = {int32_t(sum[best][0] / count[best]), int32_t(sum[best][1] / count[best]),
                                      int32_t(sum[best][2] / count[best])};
      }
    ExpectPicture(&b, want, "oilify");
  });
}

TEST(EffectModels, RedEyeActsInsideTheInscribedEllipseOnly) {
  OverRandomPictures("red eye", [](std::mt19937& rng, bcBitmap& b, const Picture& p, bool) {
    const int32_t h = int32_t(p.size()), w = int32_t(p[0].size());
    // The area starts inside the picture, is at least one pixel wide and high, and ends at w or h
    // at most, so neither radius can be 0.
    const int32_t l = int32_t(rng() % uint32_t(w)), t = int32_t(rng() % uint32_t(h));
    GXREDEYE r{l, t, l + 1 + int32_t(rng() % uint32_t(w - l)), t + 1 + int32_t(rng() % uint32_t(h - t)),
               int32_t(rng() % 256)};
    ASSERT_EQ(b.ApplyEffect(&r, nullptr), SUCCESS);
    EXPECT_EQ(b.GetHandle()->Region, nullptr);  // the region is dropped again
    Picture want = p;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        // Pixels are judged by their centres. In a 4 x 4 area pixel (0,0) gives 0.75 squared
        // twice, 1.125, and lies outside; (1,0) gives 0.0625 + 0.5625 = 0.625 and lies inside.
        const double ex = (x + 0.5 - cx) / rx, ey = (y + 0.5 - cy) / ry;
        Rgb& c = want[size_t(y)][size_t(x)];
        // Red has to reach the threshold and be greater than both others; equal is not enough. It
        // is then replaced by the mean of green and blue, so (230, 30, 20) becomes (25, 30, 20).
        if (ex * ex + ey * ey > 1.0 || c.r < r.threshold || c.r <= c.g || c.r <= c.b) continue;
        c.r = (c.g + c.b) / 2;
      }
    ExpectPicture(&b, want, "red eye");
  });
}

TEST(Effects, ExposureTable) {
  // A 256 x 1 ramp of gray in colour, each case's levels on one channel.
  struct Case {
    GXEXPOSURE e;
    int32_t input;
    Rgb want;
  };
  GXEXPOSURE zero{};
  GXEXPOSURE master{};
  master.masterHigh = 255;  // low 0, high 255: untouched
  // Equal levels make a hard step: 99 goes to 0, 101 to 255, and 100 itself is kept.
  GXEXPOSURE pinch{};
  pinch.masterLow = 100, pinch.masterHigh = 100;
  // Only green is stretched: 100 * 255 / 200 is 127 after rounding down, and 201 lies above the
  // high level and becomes 255.
  GXEXPOSURE green{};
  green.greenHigh = 200;
  const Case cases[] = {
      {zero, 77, {77, 77, 77}},       {master, 77, {77, 77, 77}},       {pinch, 99, {0, 0, 0}},
      {pinch, 100, {100, 100, 100}},  {pinch, 101, {255, 255, 255}},    {green, 100, {100, 127, 100}},
      {green, 201, {201, 255, 201}},
  };
  for (const Case& c : cases) {
    BITMAPHANDLE h{};
    ASSERT_EQ(bcBitmap::CreateBitmap(&h, 1, 1, 1, 24, ORDER_BGR, nullptr, TOP_LEFT, nullptr, 0), SUCCESS);
    // Three equal bytes make a gray value in a 24-bit bitmap, so a change to one channel shows
    // beside the other two.
    std::memset(h.Data, c.input, 3);
    EXPECT_EQ(bcBitmap::ApplyEffect(&h, &c.e), SUCCESS);
    const uint32_t got = bctest::Pixel(&h, 0, 0);
    EXPECT_EQ(got, uint32_t(c.want.r) << 16 | uint32_t(c.want.g) << 8 | uint32_t(c.want.b)) << c.input;
    bcBitmap::FreeBitmap(&h);
  }
}

TEST(Effects, RecordsStoreFieldsUnderTheirKeys) {
  GXEXPOSURE e{1, 2, 3, 4, 5, 6, 7, 8};
  bcBitmapEffect effect(GX_EFFECT_EXPOSURE);
  // GetData takes the fields from the record into the effect, and SetData writes them back out to
  // a record. The key list follows the order of the fields, so the third value, 3, is found under
  // key 10.
  effect.GetData(&e);
  const int32_t keys[8] = {1, 6, 10, 8, 2, 7, 11, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(effect.GetInt(keys[i]), i + 1) << keys[i];
  GXEXPOSURE back{};
  effect.SetData(&back);
  EXPECT_EQ(std::memcmp(&back, &e, sizeof e), 0);

  GXCONTRAST c{40};
  GXPICEFFECT record{GX_EFFECT_CONTRAST, &c};
  bcBitmapEffect contrast(&record);
  EXPECT_EQ(contrast.GetType(), GX_EFFECT_CONTRAST);
  // Key 1 was not set by a contrast record and reads as 0; the value is kept under key 2.
  EXPECT_EQ(contrast.GetInt(1), 0);
  EXPECT_EQ(contrast.GetInt(2), 40);

  // A mirror needs no data, so its pointer may be null. For the unknown kind the data is not taken
  // over, and key 2 stays 0 although c holds 40.
  GXPICEFFECT mirror{GX_EFFECT_MIRROR_H, nullptr}, unknown{GX_EFFECT_TYPE(17), &c};
  bcBitmapEffect m(&mirror), u(&unknown);
  EXPECT_EQ(u.GetInt(2), 0);
}

TEST(Effects, DispatchSkipsUnknownKindsAndStopsAtTheFirstFailure) {
  bcBitmap b;
  BITMAPHANDLE h{};
  ASSERT_EQ(bcBitmap::CreateBitmap(&h, 1, 2, 1, 24, ORDER_BGR, nullptr, TOP_LEFT, nullptr, 0), SUCCESS);
  h.Data[0] = h.Data[1] = h.Data[2] = 10;  // left pixel dark, right black
  ASSERT_EQ(b.SetBitmapHandle(&h), SUCCESS);
  bcBitmap::FreeBitmap(&h);

  bcBitmapEffect none(GX_EFFECT_NONE), beyond(GX_EFFECT_TYPE(17));
  EXPECT_EQ(b.ApplyEffect(&none, nullptr), SUCCESS);
  EXPECT_EQ(b.ApplyEffect(&beyond, nullptr), SUCCESS);

  // Brightness and contrast both 0 succeed and change nothing.
  GXBRIGHTNESSCONTRAST zero{0, 0};
  EXPECT_EQ(b.ApplyEffect(&zero), SUCCESS);
  EXPECT_EQ(bctest::Pixel(b.GetHandle(), 0, 0), 0x0a0a0au);

  // A list: mirror, a bad posterize (levels 1), then a brightness that never runs.
  bcLinkedList list;
  // The entries are made with new and handed to the list together with their delete function; the
  // test does not delete them itself.
  list.SetDeleteFunc(bcDeleteBitmapEffect);
  auto* mirror = new bcBitmapEffect(GX_EFFECT_MIRROR_H);
  auto* bad = new bcBitmapEffect(GX_EFFECT_POSTERIZE);
  bad->SetInt(1, 1);
  auto* bright = new bcBitmapEffect(GX_EFFECT_BRIGHTNESS);
  bright->SetInt(1, 1000);
  list.Add(mirror);
  list.Add(bad);
  list.Add(bright);
  // The run ends with the posterize error and nothing is rolled back: the dark pixel has already
  // moved from x = 0 to x = 1, and the brightness has not turned the picture white.
  EXPECT_NE(b.ApplyEffects(&list, nullptr), SUCCESS);
  EXPECT_EQ(bctest::Pixel(b.GetHandle(), 1, 0), 0x0a0a0au);  // the mirror stays applied
  EXPECT_EQ(bctest::Pixel(b.GetHandle(), 0, 0), 0u);
  // A count of 1 runs only the first entry, which mirrors the picture back.
  EXPECT_EQ(b.ApplyEffects(&list, 1, nullptr), SUCCESS);  // the mirror alone
  // Starts at index 2, past the bad posterize at index 1, and so reaches the brightness, which
  // adds 255 and makes every pixel white.
  EXPECT_EQ(b.ApplyEffects(&list, 2, 3, nullptr), SUCCESS);
  EXPECT_EQ(bctest::Pixel(b.GetHandle(), 0, 0), 0xffffffu);

  // Records: unknown kinds skipped, a failing record ends the run.
  GXPOSTERIZE badLevels{1};
  GXBRIGHTNESS down{-1000};
  const GXPICEFFECT records[] = {{GX_EFFECT_TYPE(0), nullptr}, {GX_EFFECT_BRIGHTNESS, &down},
                                 {GX_EFFECT_POSTERIZE, &badLevels}, {GX_EFFECT_MIRROR_V, nullptr}};
  // A count of 0 does nothing. With 2, the kind 0 is skipped and the brightness of -1000 takes
  // white down to black; with 4, the posterize fails.
  EXPECT_EQ(b.ApplyEffects(0, records, nullptr), SUCCESS);
  EXPECT_EQ(b.ApplyEffects(2, records, nullptr), SUCCESS);
  EXPECT_EQ(bctest::Pixel(b.GetHandle(), 0, 0), 0u);
  EXPECT_NE(b.ApplyEffects(4, records, nullptr), SUCCESS);
}

TEST(Effects, RedEyeAreaInOriginalPixelsMovesIntoTheCroppedPicture) {
  // A 20 x 20 red picture cropped by a quarter on the left: an area at
  // x 5..15 of the original lies at x 0..10 of the bitmap.
  BITMAPHANDLE h{};
  ASSERT_EQ(bcBitmap::CreateBitmap(&h, 1, 15, 20, 24, ORDER_RGB, nullptr, TOP_LEFT, nullptr, 0), SUCCESS);
  // Only the red bytes are set. A row of 15 pixels has 45 bytes, or 48 when padded, and both
  // divide by 3, so the step stays on red from row to row.
  for (uint64_t i = 0; i < h.Size; i += 3) h.Data[i] = 200;
  GXREDEYE r{5, 0, 15, 20, 100};
  // The left margin of 2500 is a quarter of the original width of 20, so 5 is taken from the
  // area's left and right sides: 5..15 becomes 0..10.
  const GXPICINFO info{2500, 0, 0, 0, 0, 20, 20};
  ASSERT_EQ(bcBitmap::ApplyEffect(&h, &r, &info), SUCCESS);
  EXPECT_EQ(bctest::Pixel(&h, 5, 10), 0u);
  // Column 12 is the telling one: it lies outside the moved area and keeps its red of 200, but
  // would be inside if the area were still at 5..15.
  EXPECT_EQ(bctest::Pixel(&h, 12, 10), 0xc80000u);
  bcBitmap::FreeBitmap(&h);
}
