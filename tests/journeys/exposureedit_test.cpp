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

}  // namespace
