// Crops drawn on a turned picture: the margins a commit stores must cut the
// original file where the user drew, so that replaying the picture from its
// file (going back in the history, or the designer's next edit) gives the
// same pixels. Checked against a model of the turn in this file, on a
// picture whose every pixel tells its own place in the original.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gxtest.h"

namespace {

using namespace pictool;

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The original's pixel (x, y) holds x in the high 12 bits and y in the low.
uint32_t Place(int32_t x, int32_t y) { return uint32_t(x) << 12 | uint32_t(y); }

class TurnedCrop : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 400, kH = 200;  // 10000 divides by both: margins are exact

  void SetUp() override {
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    const RECT r{0, 0, 800, 520};
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, HWND(), 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};  // no questions
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    path_ = bctest::WritePicture("pt_turnedcrop.bmp", kW, kH, Place, GX_IMG_BMP);
    ASSERT_FALSE(path_.empty());
  }
  void TearDown() override { DestroyWindow(window_); }

  void Load(GXPICEDITPIC* record) {
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(record));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
  }

  // The original's place shown at (x, y) of the picture turned by angle
  // (9000 a quarter turn clockwise) and then cut to crop.
  static uint32_t Expected(uint32_t angle, const RECT& crop, int32_t x, int32_t y) {
    const int32_t u = x + crop.left, v = y + crop.top;
    switch (angle) {
      case 9000: return Place(v, kH - 1 - u);
      case 18000: return Place(kW - 1 - u, kH - 1 - v);
      case 27000: return Place(kW - 1 - v, u);
      default: return Place(u, v);
    }
  }

  // Every pixel of the working bitmap against the model; the first miss.
  std::string Compare(uint32_t angle, const RECT& crop) {
    const _BITMAPHANDLE* h = e_->working_->GetHandle();
    if (h->Width != crop.right - crop.left || h->Height != crop.bottom - crop.top)
      return "size " + std::to_string(h->Width) + " x " + std::to_string(h->Height);
    for (int32_t y = 0; y < h->Height; ++y)
      for (int32_t x = 0; x < h->Width; ++x)
        if (bctest::Pixel(h, x, y) != Expected(angle, crop, x, y))
          return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
  }

  HWND window_{};
  bcPictureEditor* e_ = nullptr;
  std::u16string path_;
};

// Turned in the editor, cropped on the turned picture, saved; then a flip
// undone (which replays the picture from its file) and, separately, the
// result record loaded afresh: both must show the crop that was drawn.
TEST_F(TurnedCrop, ReplayFromTheFileShowsTheCropDrawnAfterATurn) {
  struct Case {
    const char* name;
    std::vector<int32_t> turns;
    RECT crop;  // on the turned picture
  } cases[] = {
      {"right, top cut", {9000}, RECT{0, 40, 200, 400}},
      {"right, all sides", {9000}, RECT{20, 40, 180, 360}},
      {"left, left and bottom cut", {-9000}, RECT{30, 0, 200, 380}},
      {"half turn, all sides", {9000, 9000}, RECT{40, 20, 360, 180}},
      {"none, all sides", {}, RECT{40, 20, 360, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXPICEDITPIC source{};
    std::u16string p = path_;
    source.picturePath = p.data();
    Load(&source);
    ASSERT_TRUE(e_->HasBitmap());
    uint32_t angle = 0;
    for (int32_t t : c.turns) {
      ASSERT_EQ(e_->Rotate(t), 1);
      angle = (angle + 36000 + uint32_t(t + 36000)) % 36000;
    }
    SendMessage(window_, kMsgCommand, 0, 4);
    ASSERT_EQ(e_->mode_, kModeCrop);
    e_->SetCropPixels(c.crop);
    e_->cropChanged_ = true;
    e_->CommitCrop();
    ASSERT_EQ(Compare(angle, c.crop), "") << "as cut";

    // A flip and its undo: the history goes back to the file.
    SendMessage(window_, kMsgCommand, 0, 1);
    ASSERT_EQ(SendMessage(window_, kMsgFlipHorizontal, 0, 0), 1);
    SendMessage(window_, kMsgUndo, 0, 0);
    EXPECT_EQ(Compare(angle, c.crop), "") << "after the undo";

    // The result record loaded again from the original file.
    GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
    GXPICEDITPIC* result = static_cast<GXPICEDITPIC*>(vpAlloc(pool, sizeof(GXPICEDITPIC)));
    *result = GXPICEDITPIC{};
    ASSERT_EQ(SendMessage(window_, kMsgFillResult, reinterpret_cast<WPARAM>(pool), reinterpret_cast<LPARAM>(result)), 1);
    EXPECT_EQ(result->angle, angle);
    result->picturePath = p.data();
    Load(result);
    ASSERT_TRUE(e_->HasBitmap());
    EXPECT_EQ(Compare(angle, c.crop), "") << "reloaded from the record";
    vpFreePool(pool);
  }
}

// The designer's next edit: the earlier result (turned right, saved as a
// file of its own) is loaded with the original beside it. A crop drawn now
// is measured on the original, and an uncut picture offers no Clear Crop.
TEST_F(TurnedCrop, ANextEditOfATurnedResultCropsTheOriginalWhereDrawn) {
  GXPICEDITPIC source{};
  std::u16string p = path_;
  source.picturePath = p.data();
  Load(&source);
  ASSERT_EQ(e_->Rotate(9000), 1);
  std::u16string saved = bctest::TempPath("pt_turnedcrop_result.bmp");
  GXPICEDITPIC save{};
  save.picturePath = saved.data();
  save.quality = 5;
  ASSERT_EQ(SendMessage(window_, kMsgSave, 0, reinterpret_cast<LPARAM>(&save)), 1);

  GXPICEDITPIC next{};
  next.picturePath = saved.data();
  next.originalPath = p.data();
  next.angle = 9000;
  Load(&next);
  ASSERT_TRUE(e_->HasBitmap());
  ASSERT_EQ(e_->width_, kH);
  SendMessage(window_, kMsgCommand, 0, 4);
  ASSERT_EQ(e_->mode_, kModeCrop);
  EXPECT_FALSE(e_->clearCropEnabled_) << "nothing is cut yet";
  const RECT crop{20, 40, 180, 400};
  e_->SetCropPixels(crop);
  e_->cropChanged_ = true;
  e_->CommitCrop();
  RECT m{};
  e_->picture_->GetCrop(&m);
  // Top 40 of 400 turned down the screen is the original's left tenth;
  // the sides 20 of 200 each are its bottom and top tenths.
  EXPECT_EQ(Describe(m), Describe(RECT{1000, 1000, 0, 1000}));
  SendMessage(window_, kMsgCommand, 0, 1);
  ASSERT_EQ(SendMessage(window_, kMsgFlipVertical, 0, 0), 1);
  SendMessage(window_, kMsgUndo, 0, 0);
  EXPECT_EQ(Compare(9000, crop), "") << "after the undo";
}

}  // namespace
