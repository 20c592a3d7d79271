// Exposure from the board window, twice: the panel's Auto Fix levels
// applied and kept, then on the next visit the exposure on top unlocked
// with "Edit Exposure", fixed again and saved. The record keeps one
// exposure (the edited one replaces the one on top), its levels both times
// those at one percent of the pixels of the picture below it, counted here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../bcpictool/editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "bcbcc/bitmap.h"
#include "gxmemman/stream.h"

#include "bcpictool/pictool.h"
#include "frame/appframe.h"
#include "gxmemman/findfile.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "objdialogboard.h"

namespace {

using namespace objdialogs;

class ExposureEditJourney : public Board {
 protected:
  PICTURESTR* Picture() {
    for (OBJECTSTR* o = view_->document->pages[tree_.page].firstObject; o; o = o->next)
      if (o->type == OBJ_PICTURE) return static_cast<PICTURESTR*>(o);
    return nullptr;
  }
};

std::string Bytes(std::initializer_list<int32_t> fields) {
  std::string s;
  for (int32_t v : fields) Put32(&s, static_cast<uint32_t>(v));
  return s;
}
std::string Bytes(const void* p, uint32_t n) { return std::string(static_cast<const char*>(p), n); }

// The colour-balanced exposure of a picture: per channel the value at one
// percent of the pixels from the top and from the bottom (the k-th
// largest and smallest, k the least count above one percent), in the
// record's order (master, red, blue, green highs; then the lows).
std::string BalancedLevels(bcBitmap& b) {
  pBITMAPHANDLE h = b.GetHandle();
  std::vector<int32_t> channel[3];
  for (int32_t y = 0; y < h->Height; ++y)
    for (int32_t x = 0; x < h->Width; ++x) {
      const uint32_t c = bctest::Pixel(h, x, y);
      channel[0].push_back(int32_t(c >> 16 & 0xFF));
      channel[1].push_back(int32_t(c >> 8 & 0xFF));
      channel[2].push_back(int32_t(c & 0xFF));
    }
  int32_t high[3], low[3];
  for (int32_t i = 0; i < 3; ++i) {
    std::vector<int32_t>& v = channel[i];
    std::sort(v.begin(), v.end());
    const size_t k = static_cast<size_t>(0.010 * double(v.size())) + 1;
    low[i] = v[k - 1];
    high[i] = v[v.size() - k];
  }
  return Bytes({0, high[0], high[2], high[1], 0, low[0], low[2], low[1]});
}

TEST_F(ExposureEditJourney, AutoFixKeptThenEditedAgainLeavesOneExposure) {
  gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", 1);
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  Select({picture});
  uint32_t length = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, picture->picture, &length);
  ASSERT_NE(bytes, nullptr);
  const std::string original = dir_ + "/original";
  kvtest::WriteFile(original, std::string(reinterpret_cast<char*>(bytes), length));
  free(bytes);
  bcBitmap source;
  source.Always24Bit(true);
  ASSERT_NE(source.LoadBitmapW(kvos::ToUtf16(original).c_str()), 0);
  const std::string first = BalancedLevels(source);

  // Exposure (command 6), Auto Fix, Save, OK.
  Answer("dialog 192: send 1002 1038 0 6; press 138; press 102; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);
  const GXPICEDITPIC* record = appPicEditRecord(picture->picture->fileName);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Bytes(&record->quality, 4 * 3), Bytes({0, 1, 1}));
  ASSERT_NE(record->effects, nullptr);
  EXPECT_EQ(record->effects[0].type, GX_EFFECT_EXPOSURE);
  EXPECT_EQ(Bytes(record->effects[0].params, 32), first);

  // The exposure on top is shown locked: Auto Fix does nothing until
  // "Edit Exposure" (the same button) unlocks it.
  Select({picture});
  Answer("dialog 192: send 1002 1038 0 6; press 138; press 138; press 102; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);
  record = appPicEditRecord(picture->picture->fileName);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Bytes(&record->quality, 4 * 3), Bytes({0, 1, 1}));
  ASSERT_NE(record->effects, nullptr);
  EXPECT_EQ(record->effects[0].type, GX_EFFECT_EXPOSURE);
  // Fixed from the picture below the exposure (the designer's picture), not
  // from the exposed one: the same levels as the first time.
  EXPECT_EQ(Bytes(record->effects[0].params, 32), first);
}

// The picture below an exposure at the given levels (the record's order),
// as the test works it out: each channel stretched between its low and
// high when that channel is levelled at all.
std::vector<uint32_t> Levelled(bcBitmap& b, const int32_t* levels) {
  const int32_t highs[3] = {levels[1], levels[3], levels[2]}, lows[3] = {levels[5], levels[7], levels[6]};
  pBITMAPHANDLE h = b.GetHandle();
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < h->Height; ++y)
    for (int32_t x = 0; x < h->Width; ++x) {
      const uint32_t c = bctest::Pixel(h, x, y);
      uint32_t p = 0;
      for (int32_t i = 0; i < 3; ++i) {
        int32_t v = int32_t(c >> (16 - 8 * i) & 0xFF);
        const int32_t lo = lows[i], hi = highs[i];
        if (lo > 0 || (hi > 0 && hi < 255))
          v = v < lo ? 0 : v > hi ? 255 : hi - lo < 1 ? v : (v - lo) * 255 / (hi - lo);
        p = p << 8 | uint32_t(v);
      }
      out.push_back(p);
    }
  return out;
}

// How far the picture the design names is from the expected pixels: the
// largest difference of one channel.
int32_t FarthestFrom(const char16_t* path, const std::vector<uint32_t>& want) {
  bcBitmap b;
  b.Always24Bit(true);
  if (!b.LoadBitmapW(path)) return 256;
  pBITMAPHANDLE h = b.GetHandle();
  if (size_t(h->Width) * size_t(h->Height) != want.size()) return 256;
  int32_t far = 0;
  for (int32_t y = 0; y < h->Height; ++y)
    for (int32_t x = 0; x < h->Width; ++x) {
      const uint32_t got = bctest::Pixel(h, x, y), w = want[size_t(y) * h->Width + x];
      for (int32_t s = 0; s < 24; s += 8)
        far = std::max(far, std::abs(int32_t(got >> s & 0xFF) - int32_t(w >> s & 0xFF)));
    }
  return far;
}

// "Edit Exposure" and then OK, without a change and with the automatic
// levels previewed but not saved (OK applies them): the design's
// picture and its record keep one exposure, the picture below it levelled.
TEST_F(ExposureEditJourney, EditExposureThenOkKeepsOneExposureInThePictureAndTheRecord) {
  gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", 1);
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  Select({picture});
  uint32_t length = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, picture->picture, &length);
  ASSERT_NE(bytes, nullptr);
  const std::string original = dir_ + "/original";
  kvtest::WriteFile(original, std::string(reinterpret_cast<char*>(bytes), length));
  free(bytes);
  bcBitmap source;
  source.Always24Bit(true);
  ASSERT_NE(source.LoadBitmapW(kvos::ToUtf16(original).c_str()), 0);
  const std::string first = BalancedLevels(source);
  const std::vector<uint32_t> want = Levelled(source, reinterpret_cast<const int32_t*>(first.data()));

  struct Visit {
    const char* name;
    std::vector<std::string> script;
  };
  const Visit visits[] = {
      {"Auto Fix saved", {"dialog 192: send 1002 1038 0 6; press 138; press 102; ok"}},
      {"Edit Exposure, OK", {"dialog 192: send 1002 1038 0 6; press 138; ok"}},
      {"Edit Exposure, Auto Fix previewed, OK", {"dialog 192: send 1002 1038 0 6; press 138; press 138; ok"}},
  };
  for (const Visit& v : visits) {
    SCOPED_TRACE(v.name);
    Select({picture});
    for (const std::string& line : v.script) Answer(line);
    Command(3808);
    EXPECT_EQ(gxScriptPending(), 0u);
    const GXPICEDITPIC* record = appPicEditRecord(picture->picture->fileName);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->effectCount, 1);
    EXPECT_EQ(record->effectIndex, 1);
    ASSERT_NE(record->effects, nullptr);
    EXPECT_EQ(record->effects[0].type, GX_EFFECT_EXPOSURE);
    EXPECT_EQ(Bytes(record->effects[0].params, 32), first);
    // Within what storing the picture again may change of a channel.
    EXPECT_LE(FarthestFrom(picture->picture->fileName, want), 2);
  }
}

}  // namespace
