// Picture touch-up as a user runs it on the sample project: the sample's
// picture selected in its board window, Touchup & Effects (3808) opens the
// picture editor; the user picks the "4 x 6" shape, draws a crop over the
// whole picture, saves it, turns the picture right, applies a sepia and a
// colour variant, undoes the last one and presses OK. The edit record the
// designer keeps must hold exactly the crop, turn and effects worked out
// here from the editor's rules; the picture the object now shows must have
// the pixels computed here from the original's; the project saves, reopens
// and the picture is edited again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "bcbcc/bitmap.h"
#include "../../bcpictool/editor.h"
#include "bcpictool/pictool.h"
#include "frame/appframe.h"
#include "gxmemman/stream.h"
#include "gxwin/picture.h"
#include "objdialogboard.h"

namespace {

using namespace objdialogs;

std::string Bytes(std::initializer_list<int32_t> fields) {
  std::string s;
  for (int32_t v : fields) Put32(&s, static_cast<uint32_t>(v));
  return s;
}
std::string Bytes(const void* p, uint32_t n) { return std::string(static_cast<const char*>(p), n); }

uint32_t Pixel(const _BITMAPHANDLE* b, int32_t x, int32_t y) {
  const uint8_t* row = b->Data + size_t(y) * b->BytesPerLine;
  const int32_t n = b->BitsPerPixel / 8;
  const uint8_t* p = row + size_t(x) * n;
  if (b->Order == ORDER_RGB) return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// The sepia of level 0, variant i: a gray of weights 300, 590, 110 with the
// tint's parts added (thousandths), each channel clamped.
uint32_t Sepia(uint32_t c, int32_t i) {
  const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  int32_t gray = (r * 300 + g * 590 + b * 110) / 1000;
  gray = std::min(255, std::max(0, gray));
  const int32_t parts[3] = {std::min(40 * i, 1000), std::min(50 * i - 200, 1000), std::min(45 * i - 400, 1000)};
  uint32_t out = 0;
  for (int32_t k = 0; k < 3; ++k) out = out << 8 | uint32_t(std::min(255, std::max(0, gray + gray * parts[k] / 1000)));
  return out;
}

class PictureEditJourney : public Board {
 protected:
  PICTURESTR* Picture() {
    for (OBJECTSTR* o = view_->document->pages[tree_.page].firstObject; o; o = o->next)
      if (o->type == OBJ_PICTURE) return static_cast<PICTURESTR*>(o);
    return nullptr;
  }
  // The picture's own bytes as a file of this test.
  std::u16string Extract(const GXPICSTR* pic, const std::string& name) {
    uint32_t length = 0;
    uint8_t* bytes = gxReadPictureBytes(nullptr, pic, &length);
    EXPECT_NE(bytes, nullptr);
    const std::string path = dir_ + "/" + name;
    kvtest::WriteFile(path, std::string(reinterpret_cast<char*>(bytes), length));
    free(bytes);
    return kvos::ToUtf16(path);
  }
};

TEST_F(PictureEditJourney, CropTurnEffectsUndoOkSaveReopenAndEditAgain) {
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  Select({picture});
  const std::u16string original = Extract(picture->picture, "original");
  bcBitmap source;
  source.Always24Bit(true);
  ASSERT_NE(source.LoadBitmapW(original.c_str()), 0);
  const int32_t W = source.GetHandle()->Width, H = source.GetHandle()->Height;

  // The editor fills the dialog: 521 x 321 dialog units of 6 x 13 / 4 x 8.
  const RECT client{0, 0, 521 * 6 / 4, 321 * 13 / 8};
  // The crop drawn from beyond the top-left to beyond the bottom-right
  // under "4 x 6" in landscape (6 : 4) is the largest 6 : 4 rectangle from
  // the top-left corner.
  int32_t cw = W, ch = H;
  if (int64_t(W) * 4 / 6 >= H) cw = H * 6 / 4;
  else ch = W * 4 / 6;
  const int32_t right = (W - cw) * 10000 / W, bottom = (H - ch) * 10000 / H;
  // Turned right, the picture is ch x cw; the effects panel's view is the
  // client less the margins, the bottom bar and the side panel.
  const int32_t viewHeight = client.bottom - 40 - 10;
  const int32_t panelLeft = client.right - 10 - 211 + 10;
  const RECT sepia = pictool::VariantCell(client, panelLeft, viewHeight, ch, cw, 5);
  const RECT colour = pictool::VariantCell(client, panelLeft, viewHeight, ch, cw, 7);
  const auto click = [](const RECT& r) {
    const std::string p = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    return "drag 1002 " + p + " " + p;
  };
  Answer("dialog 192: press 9; press 128; drag 1002 1 1 " + std::to_string(client.right - 5) + " " +
         std::to_string(client.bottom - 5) + "; press 112; press 6; send 1002 1038 0 15; " + click(sepia) +
         "; press 102; press 12; " + click(colour) + "; press 102; send 1002 1033; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);

  // The picture now names the edited file, a temporary copy of ours.
  GXPICSTR* pic = picture->picture;
  EXPECT_TRUE(pic->flags & GXPIC_TEMPORARY);
  EXPECT_EQ(pic->dataPosition, 0);
  EXPECT_EQ(pic->naturalWidth, ch);
  EXPECT_EQ(pic->naturalHeight, cw);
  EXPECT_TRUE(view_->document->modified);

  // The designer's edit record: the crop stored before the turn, the
  // turn, and both effects with the undo position after the first.
  const GXPICEDITPIC* record = appPicEditRecord(pic->fileName);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->angle, 9000u);
  EXPECT_EQ(Bytes(&record->cropLeft, 16), Bytes({0, 0, right, bottom}));
  EXPECT_EQ(record->effectCount, 2);
  EXPECT_EQ(record->effectIndex, 1);
  ASSERT_NE(record->effects, nullptr);
  EXPECT_EQ(record->effects[0].type, GX_EFFECT_TINT);
  EXPECT_EQ(Bytes(record->effects[0].params, 24), Bytes({300, 590, 110, 200, 50, -175}));
  EXPECT_EQ(record->effects[1].type, GX_EFFECT_COLORBALANCE);
  EXPECT_EQ(Bytes(record->effects[1].params, 36), Bytes({333, 334, 333, 333, 333, 334, 333, 334, 333}));

  // The edited picture: cropped, turned clockwise, sepia of variant 5;
  // the colour variant undone.
  bcBitmap edited;
  ASSERT_NE(edited.LoadBitmapW(pic->fileName), 0);
  ASSERT_EQ(edited.GetHandle()->Width, ch);
  ASSERT_EQ(edited.GetHandle()->Height, cw);
  for (POINT at : {POINT{0, 0}, POINT{ch - 1, 0}, POINT{ch / 2, cw / 3}, POINT{ch / 4, cw - 1}}) {
    // Turned clockwise: the new (x, y) was (y, ch - 1 - x) of the crop.
    const uint32_t was = Pixel(source.GetHandle(), at.y, ch - 1 - at.x);
    const uint32_t expected = Sepia(was, 5), got = Pixel(edited.GetHandle(), at.x, at.y);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), 6)
          << at.x << "," << at.y << std::hex << " got " << got << " expected " << expected;
  }

  // Run again on the result and cancelled: the first edit's file stays in
  // use, with its record.
  const std::u16string first = pic->fileName;
  Answer("dialog 192: cancel");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(std::u16string(pic->fileName), first);
  EXPECT_EQ(appPicEditRecord(pic->fileName), record);

  EXPECT_TRUE(kvtest::ReadFile(kvos::ToUtf8(pic->fileName)).size() > 0);

  // Saved, reopened: the picture is the edited one, and it edits again
  // from there (a fresh history: the kept edit went with the run's files).
  const std::string saved = Save();
  EXPECT_FALSE(saved.empty());
  kvtest::CloseShellBoard(&tree_);
  opened_ = false;
  ASSERT_TRUE(kvtest::OpenShellBoard(file_, u"KVPICTUREEDITJOURNEY", &tree_));
  opened_ = true;
  view_ = tree_.view;
  PICTURESTR* again = Picture();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->picture->naturalWidth, ch);
  EXPECT_EQ(again->picture->naturalHeight, cw);
  Select({again});
  Answer("dialog 192: press 5; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(again->picture->naturalWidth, cw);
  EXPECT_EQ(again->picture->naturalHeight, ch);
  const GXPICEDITPIC* second = appPicEditRecord(again->picture->fileName);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->angle, 27000u);
  EXPECT_EQ(second->effectCount, 0);
  EXPECT_EQ(Bytes(&second->cropLeft, 16), Bytes({0, 0, 0, 0}));
}

}  // namespace
