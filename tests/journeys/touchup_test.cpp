// Touch-up from the board window, checked against records written out by
// hand: a portrait "5 x 7" crop, a left turn, an emboss and a posterize
// one level stronger, the last undone. And touch-up on a picture the
// editor cannot read (its linked file gone or damaged): the editor shows
// nothing and OK writes nothing, so the design must keep its picture as it
// was (the link to the user's file), not name an edited file that was
// never written, and the project is not changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../bcpictool/editor.h"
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

class TouchUpJourney : public Board {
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

TEST_F(TouchUpJourney, PortraitCropLeftTurnTwoEffectsOneUndoneMakeTheRecordByHand) {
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
  const int32_t W = source.GetHandle()->Width, H = source.GetHandle()->Height;

  // The largest 5 : 7 (portrait) rectangle from the top-left corner.
  int32_t cw = W, ch = H;
  if (int64_t(W) * 7 / 5 >= H) cw = int32_t(int64_t(H) * 5 / 7);
  else ch = int32_t(int64_t(W) * 7 / 5);
  ASSERT_TRUE(cw != W || ch != H);
  const int32_t right = (W - cw) * 10000 / W, bottom = (H - ch) * 10000 / H;
  // Turned left the picture is ch x cw in the effects panel's view.
  const RECT client{0, 0, 521 * 6 / 4, 321 * 13 / 8};
  const int32_t viewHeight = client.bottom - 40 - 10;
  const int32_t panelLeft = client.right - 10 - 211 + 10;
  const auto click = [&](int32_t i) {
    const RECT r = pictool::VariantCell(client, panelLeft, viewHeight, ch, cw, i);
    const std::string p = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    return "drag 1002 " + p + " " + p;
  };
  // Emboss (command 11) variant 2; Posterize (14) one level up, variant 6;
  // the posterize undone.
  Answer("dialog 192: press 9; press 110; press 129; drag 1002 1 1 " + std::to_string(client.right - 5) + " " +
         std::to_string(client.bottom - 5) + "; press 112; press 5; send 1002 1038 0 11; " + click(2) +
         "; press 102; send 1002 1038 0 14; press 101; " + click(6) + "; press 102; send 1002 1033; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);

  const GXPICEDITPIC* record = appPicEditRecord(picture->picture->fileName);
  ASSERT_NE(record, nullptr);
  // The fields in their order; the editor fills angle, crop, effects and
  // caption, and leaves the rest zero for the designer.
  EXPECT_EQ(Bytes(&record->flags, 4), Bytes({0}));
  EXPECT_EQ(Bytes(&record->spare1, 4 * 9), Bytes({0, 0, 27000, 0, 0, right, bottom, 0, 0}));
  EXPECT_EQ(Bytes(&record->quality, 4 * 3), Bytes({0, 2, 1}));
  EXPECT_EQ(Bytes(&record->width, 4 * 3), Bytes({0, 0, 0}));
  EXPECT_EQ(record->caption, nullptr);
  EXPECT_EQ(record->originalPath, nullptr);
  ASSERT_NE(record->effects, nullptr);
  EXPECT_EQ(record->effects[0].type, GX_EFFECT_EMBOSS);
  EXPECT_EQ(Bytes(record->effects[0].params, 8), Bytes({5, 510}));
  EXPECT_EQ(record->effects[1].type, GX_EFFECT_POSTERIZE);
  EXPECT_EQ(Bytes(record->effects[1].params, 4), Bytes({9 * 1 + 6 + 2}));

  // The edited file: cropped and turned left, in the crop's size.
  bcBitmap edited;
  edited.Always24Bit(true);
  ASSERT_NE(edited.LoadBitmapW(picture->picture->fileName), 0);
  EXPECT_EQ(edited.GetHandle()->Width, ch);
  EXPECT_EQ(edited.GetHandle()->Height, cw);
}

TEST_F(TouchUpJourney, OkOnAnUnreadablePictureKeepsThePictureItHad) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
  } cases[] = {
      {"linked file gone", ""},
      {"linked file damaged", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PICTURESTR* picture = Picture();
    ASSERT_NE(picture, nullptr);
    const std::string linked = dir_ + "/" + (c.bytes.empty() ? "gone.png" : "damaged.png");
    if (!c.bytes.empty()) {
      ASSERT_TRUE(kvtest::WriteFile(linked, c.bytes));
    }
    const std::u16string link = kvos::ToUtf16(linked);
    gxSetPictureName(picture->picture, link.c_str(), 0, 0, 0);
    picture->picture->dataLength = 0;
    picture->picture->flags = static_cast<uint16_t>(picture->picture->flags & ~GXPIC_COMPRESSED);
    view_->document->modified = 0;
    Select({picture});
    Answer("dialog 192: ok");
    Command(3808);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(std::u16string(picture->picture->fileName), link);
    EXPECT_FALSE(view_->document->modified);
    EXPECT_EQ(appPicEditRecord(picture->picture->fileName), nullptr);
  }
}

}  // namespace
