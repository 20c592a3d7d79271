// Damaged input handed to the editor window: picture files cut at every
// length, and edit records with hostile sizes, turns, crops and undo
// positions. Each is refused or shown without a hang, and the editor stays
// usable for the next picture.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

using namespace pictool;

uint32_t Stripes(int32_t x, int32_t y) { return uint32_t(x * 13) << 16 | uint32_t(y * 7) << 8 | 0x20; }

class Damaged : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    const RECT r{0, 0, 800, 520};
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, HWND(), 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
  }
  void TearDown() override { DestroyWindow(window_); }

  // Loads and paints; false when the load did not end in time.
  bool Load(GXPICEDITPIC* record) {
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(record));
    SendMessage(window_, WM_PAINT, 0, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SendMessage(window_, kMsgIsLoading, 0, 0)) {
      if (std::chrono::steady_clock::now() > limit) return false;
      gxPump();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    gxPump();
    SendMessage(window_, WM_PAINT, 0, 0);
    return true;
  }
  bool Load(const std::u16string& path) {
    GXPICEDITPIC r{};
    std::u16string p = path;
    r.picturePath = p.data();
    return Load(&r);
  }

  HWND window_{};
  bcPictureEditor* e_ = nullptr;
};

// Every cut of a small picture of each kind: refused (no bitmap) or, for a
// cut that still decodes, a picture of the file's size; never a hang.
// After each, a whole picture loads and edits.
TEST_F(Damaged, PicturesCutAtEveryLengthAreRefusedWithoutAHang) {
  const std::u16string good = bctest::WritePicture("pt_damaged_good.png", 24, 16, Stripes);
  for (int32_t type : {GX_IMG_PNG, GX_IMG_JPEG, GX_IMG_BMP}) {
    const std::u16string whole = bctest::WritePicture("pt_damaged_whole", 24, 16, Stripes, type);
    const std::string bytes = kvtest::ReadFile(kvos::ToUtf8(whole));
    ASSERT_GT(bytes.size(), 20u);
    const std::string cut = kvos::ToUtf8(bctest::TempPath("pt_damaged_cut"));
    for (size_t n = 0; n < bytes.size(); n += n < 64 ? 1 : 3) {
      SCOPED_TRACE("type " + std::to_string(type) + " cut at " + std::to_string(n));
      kvtest::WriteFile(cut, bytes.substr(0, n));
      ASSERT_TRUE(Load(kvos::ToUtf16(cut))) << "the load did not end";
      if (e_->HasBitmap()) {
        EXPECT_EQ(e_->width_, 24);
        EXPECT_EQ(e_->height_, 16);
      }
      // The close question answers without a picture to save.
      EXPECT_NE(SendMessage(window_, kMsgQueryClose, 0, 0), -1);
    }
  }
  ASSERT_TRUE(Load(good));
  ASSERT_TRUE(e_->HasBitmap());
  EXPECT_EQ(e_->Rotate(9000), 1);
  EXPECT_EQ(e_->width_, 16);
}

// Records whose fields no designer writes: the picture loads as its file
// has it (or not at all), the sizes a record claims never reach the view
// once the file is read, and the result record reads back sane.
TEST_F(Damaged, RecordsWithHostileFieldsLoadOrAreRefused) {
  std::u16string path = bctest::WritePicture("pt_damaged_rec.png", 40, 30, Stripes);
  GXPICEFFECT flips[2] = {{GX_EFFECT_MIRROR_H, nullptr}, {GX_EFFECT_MIRROR_V, nullptr}};
  struct Case {
    const char* name;
    int32_t width, height;
    uint32_t angle;
    RECT crop;
    int32_t count, index;
    bool shown;
  } cases[] = {
      {"claims the largest size", INT_MAX, INT_MAX, 0, {}, 0, 0, true},
      {"claims a negative size", -40, -30, 0, {}, 0, 0, true},
      {"claims one side only", INT_MAX, 0, 0, {}, 0, 0, true},
      {"a turn that is no quarter", 0, 0, 4500, {}, 0, 0, true},
      {"a turn beyond a full one", 0, 0, 4000000000u, {}, 0, 0, true},
      {"crop margins beyond the picture", 0, 0, 0, {9000, 0, 9000, 0}, 0, 0, true},
      {"negative crop margins", 0, 0, 0, {-5000, -1, 0, 0}, 0, 0, true},
      {"crop margins of the largest value", 0, 0, 0, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, 0, 0, true},
      {"undo position beyond the effects", 0, 0, 0, {}, 2, 1000, true},
      {"undo position of the smallest value", 0, 0, 0, {}, 2, INT_MIN, true},
      {"a count beyond the array's bound", 0, 0, 0, {}, INT_MAX, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXPICEDITPIC r{};
    r.picturePath = path.data();
    r.width = c.width;
    r.height = c.height;
    r.angle = c.angle;
    r.cropLeft = c.crop.left;
    r.cropTop = c.crop.top;
    r.cropRight = c.crop.right;
    r.cropBottom = c.crop.bottom;
    r.effectCount = c.count;
    r.effectIndex = c.index;
    r.effects = c.count ? flips : nullptr;
    ASSERT_TRUE(Load(&r)) << "the load did not end";
    ASSERT_EQ(e_->HasBitmap(), c.shown);
    if (!e_->HasBitmap()) continue;
    const int32_t w = e_->working_->GetHandle()->Width, h = e_->working_->GetHandle()->Height;
    EXPECT_EQ(e_->width_, w);
    EXPECT_EQ(e_->height_, h);
    EXPECT_TRUE(w >= 1 && h >= 1 && w <= 60 && h <= 60) << w << " x " << h;
    // Undo and redo stay within the history, and the result reads back.
    SendMessage(window_, kMsgUndo, 0, 0);
    SendMessage(window_, kMsgRedo, 0, 0);
    GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
    GXPICEDITPIC out{};
    EXPECT_EQ(SendMessage(window_, kMsgFillResult, reinterpret_cast<WPARAM>(pool), reinterpret_cast<LPARAM>(&out)), 1);
    EXPECT_GE(out.effectIndex, 0);
    EXPECT_LE(out.effectIndex, out.effectCount);
    EXPECT_LT(out.angle, 36000u);
    vpFreePool(pool);
  }
}

}  // namespace
