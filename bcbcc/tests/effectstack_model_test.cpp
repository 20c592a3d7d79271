// Random effect stacks on random pictures against a plain restatement of
// the levels, brightness, contrast and mirror arithmetic: the stack of a
// picture with undone effects, and the same effects as exchange records,
// must paint what the restatement paints. Levels beyond 0..255 are part of
// the draw: a record carries whatever the editor stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bcbcc/bitmap.h"
#include "bcbcc/picture.h"
#include "testpics.h"

namespace {

using Pixels = std::vector<std::array<int64_t, 3>>;  // r, g, b by row

struct Shot {
  int32_t w = 0, h = 0;
  Pixels px;
  std::array<int64_t, 3>& At(int32_t x, int32_t y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// One effect as the editor exchanges it: the kind and its record's fields.
struct Step {
  int32_t kind = 0;
  std::array<int32_t, 8> fields{};
};

int64_t Byte(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Input levels of one channel: below low black, above high white, the
// range between stretched over 0..255; an empty range keeps the value.
int64_t Levels(int64_t v, int64_t low, int64_t high) {
  if (v < low) return 0;
  if (v > high) return 255;
  if (high - low < 1) return v;
  return (v - low) * 255 / (high - low);
}

void Model(Shot& s, const Step& e) {
  auto each = [&](auto f) {
    for (auto& p : s.px)
      for (int64_t& c : p) c = f(c);
  };
  switch (e.kind) {
    case 1: {
      // Record order: master, red, blue, green highs, then the lows.
      const int32_t* f = e.fields.data();
      const int64_t lows[4] = {f[4], f[5], f[7], f[6]}, highs[4] = {f[0], f[1], f[3], f[2]};
      for (int ch = 0; ch < 4; ++ch) {
        if (!(lows[ch] > 0 || (highs[ch] > 0 && highs[ch] < 255))) continue;
        for (auto& p : s.px)
          for (int c = 0; c < 3; ++c)
            if (ch == 0 || ch - 1 == c) p[size_t(c)] = Levels(p[size_t(c)], lows[ch], highs[ch]);
      }
      break;
    }
    case 12: each([&](int64_t v) { return Byte(v + int64_t(e.fields[0]) * 255 / 1000); }); break;
    case 13: each([&](int64_t v) { return Byte(128 + (v - 128) * (1000 + e.fields[0]) / 1000); }); break;
    case 16:
      Model(s, Step{12, {e.fields[0]}});
      Model(s, Step{13, {e.fields[1]}});
      break;
    case 14:
      for (int32_t y = 0; y < s.h; ++y)
        for (int32_t x = 0; x < s.w / 2; ++x) std::swap(s.At(x, y), s.At(s.w - 1 - x, y));
      break;
    case 15:
      for (int32_t y = 0; y < s.h / 2; ++y)
        for (int32_t x = 0; x < s.w; ++x) std::swap(s.At(x, y), s.At(x, s.h - 1 - y));
      break;
    default: break;  // kinds the system does not know change nothing
  }
}

Step RandomStep(std::mt19937& rng) {
  static const int32_t kinds[] = {0, 1, 1, 1, 12, 13, 14, 15, 16, 17, 99};
  Step e;
  e.kind = kinds[rng() % std::size(kinds)];
  auto level = [&] { return int32_t(rng() % 341) - 40; };  // -40..300
  auto change = [&] { return int32_t(rng() % 2001) - 1000; };
  if (e.kind == 1)
    for (int32_t& f : e.fields) f = rng() % 2 ? level() : 0;
  if (e.kind == 12 || e.kind == 13) e.fields[0] = change();
  if (e.kind == 16) e.fields[0] = rng() % 3 ? change() : 0, e.fields[1] = rng() % 3 ? change() : 0;
  return e;
}

std::string Describe(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& e : steps) {
    text += " [" + std::to_string(e.kind);
    for (int32_t f : e.fields) text += " " + std::to_string(f);
    text += "]";
  }
  return text;
}

void Expect(const _BITMAPHANDLE* h, Shot want, const char* door, const std::string& steps) {
  ASSERT_EQ(h->Width, want.w) << door;
  ASSERT_EQ(h->Height, want.h) << door;
  for (int32_t y = 0; y < want.h; ++y)
    for (int32_t x = 0; x < want.w; ++x) {
      const uint32_t got = bctest::Pixel(h, x, y);
      const auto& p = want.At(x, y);
      const uint32_t expected = uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
      ASSERT_EQ(got, expected) << door << " at " << x << "," << y << " after" << steps;
    }
}

void RunSeed(uint32_t seed) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 40; ++round) {
    Shot shot;
    shot.w = 1 + int32_t(rng() % 9), shot.h = 1 + int32_t(rng() % 7);
    const int32_t order = rng() % 2 ? ORDER_RGB : ORDER_BGR;
    BITMAPHANDLE handle{};
    ASSERT_EQ(bcBitmap::CreateBitmap(&handle, 1, uint32_t(shot.w), uint32_t(shot.h), 24, order, nullptr, TOP_LEFT,
                                     nullptr, 0),
              SUCCESS);
    for (uint64_t i = 0; i < handle.Size; ++i) handle.Data[i] = uint8_t(rng());
    for (int32_t y = 0; y < shot.h; ++y)
      for (int32_t x = 0; x < shot.w; ++x) {
        const uint32_t c = bctest::Pixel(&handle, x, y);
        shot.px.push_back({int64_t(c >> 16), int64_t((c >> 8) & 0xff), int64_t(c & 0xff)});
      }

    // The editor's way: effects added to a picture, some undone and
    // redone, a new one dropping what was undone.
    bcPicture picture(u"model.png");
    std::vector<Step> stack;
    size_t inForce = 0;
    const int moves = 1 + int(rng() % 8);
    for (int m = 0; m < moves; ++m) {
      const uint32_t move = rng() % 4;
      if (move == 0 && inForce > 0) {
        picture.Undo(), --inForce;
      } else if (move == 1 && inForce < stack.size()) {
        picture.Redo(), ++inForce;
      } else {
        Step e = RandomStep(rng);
        const GXPICEFFECT record{GX_EFFECT_TYPE(e.kind), e.fields.data()};
        picture.AddEffect(new bcBitmapEffect(&record));
        stack.resize(inForce);
        stack.push_back(e);
        ++inForce;
      }
    }
    ASSERT_EQ(picture.GetEffectIndex(), int32_t(inForce));
    ASSERT_EQ(picture.GetEffectCount(), int32_t(stack.size()));
    const std::vector<Step> applied(stack.begin(), stack.begin() + std::ptrdiff_t(inForce));
    Shot want = shot;
    for (const Step& e : applied) Model(want, e);
    const std::string steps = Describe(applied);

    bcBitmap fromStack;
    ASSERT_EQ(fromStack.SetBitmapHandle(&handle), SUCCESS);
    ASSERT_EQ(fromStack.ApplyEffects(picture.GetEffects(), picture.GetEffectIndex(), nullptr), SUCCESS) << steps;
    Expect(fromStack.GetHandle(), want, "stack", steps);

    // The designer's way: the effects in force as exchange records.
    std::vector<GXPICEFFECT> records;
    std::vector<Step> fields = applied;  // the records point into these
    for (Step& e : fields)
      records.push_back({GX_EFFECT_TYPE(e.kind), e.kind == 14 || e.kind == 15 ? nullptr : e.fields.data()});
    bcBitmap fromRecords;
    ASSERT_EQ(fromRecords.SetBitmapHandle(&handle), SUCCESS);
    ASSERT_EQ(fromRecords.ApplyEffects(int32_t(records.size()), records.data(), nullptr), SUCCESS) << steps;
    Expect(fromRecords.GetHandle(), want, "records", steps);
    bcBitmap::FreeBitmap(&handle);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

TEST(EffectStackModel, RandomStacksPaintWhatTheArithmeticSays) {
  // Fixed seeds first (kept failing seeds join them), then a fresh one.
  std::vector<uint32_t> seeds{7u, 66u, 4242u};
  const uint32_t fresh = std::random_device{}();
  std::printf("effect stack model: fresh seed %u\n", fresh);
  seeds.push_back(fresh);
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunSeed(seed);
    if (HasFatalFailure()) return;
  }
}
