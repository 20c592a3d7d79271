// Flips, turns, crops, undo and redo in random order against a small model
// of the steps (fixed seeds, and a fresh seed printed each run). The model
// keeps the steps in the order the user made them and shows the picture by
// doing them one after the other on a grid that holds, in each cell, the
// original's place; a crop keeps the places the user saw inside the drawn
// rectangle. Undo and redo take a flip out of that order and put it back.
// After every step the editor's picture must be the model's, and at the
// end the result record replayed from the file must be too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gxtest.h"

namespace {

using namespace pictool;

// 10000 divides both sides: crop margins are exact.
constexpr int32_t kW = 40, kH = 25;

uint32_t Place(int32_t x, int32_t y) { return uint32_t(x) << 12 | uint32_t(y); }

struct Grid {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> cells;  // row by row
  uint32_t At(int32_t x, int32_t y) const { return cells[size_t(y) * size_t(w) + size_t(x)]; }
};

Grid Original() {
  Grid g{kW, kH, {}};
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) g.cells.push_back(Place(x, y));
  return g;
}

Grid FlipAcross(const Grid& g) {
  Grid o{g.w, g.h, {}};
  for (int32_t y = 0; y < g.h; ++y)
    for (int32_t x = 0; x < g.w; ++x) o.cells.push_back(g.At(g.w - 1 - x, y));
  return o;
}
Grid FlipDown(const Grid& g) {
  Grid o{g.w, g.h, {}};
  for (int32_t y = 0; y < g.h; ++y)
    for (int32_t x = 0; x < g.w; ++x) o.cells.push_back(g.At(x, g.h - 1 - y));
  return o;
}
// A quarter turn clockwise (right) or anticlockwise (left).
Grid Turned(const Grid& g, bool right) {
  Grid o{g.h, g.w, {}};
  for (int32_t y = 0; y < o.h; ++y)
    for (int32_t x = 0; x < o.w; ++x) o.cells.push_back(right ? g.At(y, g.h - 1 - x) : g.At(g.w - 1 - y, x));
  return o;
}

class StepModel {
 public:
  enum Kind { kAcross, kDown, kRight, kLeft };
  struct Step {
    Kind kind;
    bool on = true;
  };

  // What the user sees: the steps that are on, in order, then the crop.
  Grid Shown() const {
    Grid g = Original();
    for (const Step& s : steps_) {
      if (!s.on) continue;
      switch (s.kind) {
        case kAcross: g = FlipAcross(g); break;
        case kDown: g = FlipDown(g); break;
        case kRight: g = Turned(g, true); break;
        case kLeft: g = Turned(g, false); break;
      }
    }
    Grid kept{0, 0, {}};
    int32_t rows = 0;
    for (int32_t y = 0; y < g.h; ++y) {
      int32_t columns = 0;
      for (int32_t x = 0; x < g.w; ++x)
        if (Kept(g.At(x, y))) {
          kept.cells.push_back(g.At(x, y));
          ++columns;
        }
      if (columns) {
        kept.w = columns;
        ++rows;
      }
    }
    kept.h = rows;
    return kept;
  }

  void Flip(Kind kind) {
    // A flip that undoes the flip at the top of the history takes it out
    // (the two cancel); otherwise the steps past the history's place go.
    if (index_ > 0 && FlipNow(history_[size_t(index_ - 1)]) == kind) {
      steps_[size_t(history_[size_t(index_ - 1)])].on = false;
      history_.erase(history_.begin() + (index_ - 1));
      --index_;
      return;
    }
    history_.resize(size_t(index_));
    steps_.push_back({kind});
    history_.push_back(int32_t(steps_.size() - 1));
    ++index_;
  }
  void Turn(bool right) { steps_.push_back({right ? kRight : kLeft}); }
  void Undo() {
    if (index_ == 0) return;
    --index_;
    steps_[size_t(history_[size_t(index_)])].on = false;
  }
  void Redo() {
    if (index_ >= int32_t(history_.size())) return;
    steps_[size_t(history_[size_t(index_)])].on = true;
    ++index_;
  }
  // The places inside the rectangle drawn on the picture shown are kept.
  void Crop(const RECT& r) {
    const Grid g = Shown();
    int32_t x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) {
        const uint32_t p = g.At(x, y);
        const int32_t ox = int32_t(p >> 12), oy = int32_t(p & 0xFFF);
        x0 = std::min(x0, ox);
        y0 = std::min(y0, oy);
        x1 = std::max(x1, ox);
        y1 = std::max(y1, oy);
      }
    keep_ = RECT{x0, y0, x1 + 1, y1 + 1};
  }

 private:
  bool Kept(uint32_t p) const {
    const int32_t x = int32_t(p >> 12), y = int32_t(p & 0xFFF);
    return x >= keep_.left && x < keep_.right && y >= keep_.top && y < keep_.bottom;
  }
  // The axis a flip runs along on the picture as it is now: a quarter turn
  // made after it exchanges the axes.
  Kind FlipNow(int32_t step) const {
    bool across = steps_[size_t(step)].kind == kAcross;
    for (size_t i = size_t(step) + 1; i < steps_.size(); ++i)
      if (steps_[i].kind == kRight || steps_[i].kind == kLeft) across = !across;
    return across ? kAcross : kDown;
  }

  std::vector<Step> steps_;
  std::vector<int32_t> history_;  // the flips of the history, by step
  int32_t index_ = 0;
  RECT keep_{0, 0, kW, kH};
};

std::vector<uint32_t> Seeds() {
  const uint32_t fresh = static_cast<uint32_t>(std::random_device{}());
  std::printf("fresh seed %u\n", fresh);
  return {1u, 7u, 2026u, 40961u, fresh};
}

class StepOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    const RECT r{0, 0, 800, 520};
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, HWND(), 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};  // no questions
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    path_ = bctest::WritePicture("pt_steporder.bmp", kW, kH, Place, GX_IMG_BMP);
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

  // The editor's picture against the model's; the first difference.
  std::string Compare(const Grid& want) {
    const _BITMAPHANDLE* h = e_->working_->GetHandle();
    if (!h) return "no picture";
    if (h->Width != want.w || h->Height != want.h)
      return "size " + std::to_string(h->Width) + " x " + std::to_string(h->Height) + ", model " +
             std::to_string(want.w) + " x " + std::to_string(want.h);
    for (int32_t y = 0; y < want.h; ++y)
      for (int32_t x = 0; x < want.w; ++x)
        if (bctest::Pixel(h, x, y) != want.At(x, y))
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " shows the original's " +
                 std::to_string(bctest::Pixel(h, x, y) >> 12) + "," + std::to_string(bctest::Pixel(h, x, y) & 0xFFF) +
                 ", model " + std::to_string(want.At(x, y) >> 12) + "," + std::to_string(want.At(x, y) & 0xFFF);
    return "";
  }

  HWND window_{};
  bcPictureEditor* e_ = nullptr;
  std::u16string path_;
};

// The two sequences the history got wrong, then random ones.
TEST_F(StepOrder, UndoRedoAndTheResultReplayTheStepsInTheOrderMade) {
  enum Op { kFlipAcross, kFlipDown, kTurnRight, kTurnLeft, kCrop, kUndo, kRedo };
  static const char* const names[] = {"flip across", "flip down", "turn right", "turn left", "crop", "undo", "redo"};
  struct Run {
    std::string name;
    std::vector<Op> ops;
    uint32_t seed;
  };
  std::vector<Run> runs = {
      {"flip, turn right, undo, redo", {kFlipAcross, kTurnRight, kUndo, kRedo}, 0},
      {"flip, crop, undo", {kFlipAcross, kCrop, kUndo}, 0},
      {"flip down, turn left, crop, undo, redo", {kFlipDown, kTurnLeft, kCrop, kUndo, kRedo}, 0},
  };
  for (uint32_t seed : Seeds()) {
    std::mt19937 random(seed);
    Run run{"seed " + std::to_string(seed), {}, seed};
    for (int i = 0; i < 24; ++i) run.ops.push_back(Op(std::uniform_int_distribution<int>(0, 6)(random)));
    runs.push_back(run);
  }
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    std::mt19937 random(run.seed ? run.seed + 1 : 5);
    GXPICEDITPIC source{};
    std::u16string p = path_;
    source.picturePath = p.data();
    Load(&source);
    ASSERT_TRUE(e_->HasBitmap());
    StepModel model;
    std::string done;
    for (Op op : run.ops) {
      done += std::string(done.empty() ? "" : ", ") + names[op];
      switch (op) {
        case kFlipAcross:
          ASSERT_EQ(SendMessage(window_, kMsgFlipHorizontal, 0, 0), 1) << done;
          model.Flip(StepModel::kAcross);
          break;
        case kFlipDown:
          ASSERT_EQ(SendMessage(window_, kMsgFlipVertical, 0, 0), 1) << done;
          model.Flip(StepModel::kDown);
          break;
        case kTurnRight:
        case kTurnLeft:
          // The turn buttons (5 left, 6 right) clicked.
          SendMessage(window_, WM_COMMAND, (5u << 16) | (op == kTurnRight ? 6u : 5u), 0);
          model.Turn(op == kTurnRight);
          break;
        case kCrop: {
          const Grid shown = model.Shown();
          if (shown.w < 2 || shown.h < 2) break;
          std::uniform_int_distribution<int32_t> across(0, shown.w - 1), down(0, shown.h - 1);
          int32_t l = across(random), r = across(random), t = down(random), b = down(random);
          if (l > r) std::swap(l, r);
          if (t > b) std::swap(t, b);
          // The whole picture drawn is no crop.
          if (l == 0 && t == 0 && r == shown.w - 1 && b == shown.h - 1) break;
          const RECT rect{l, t, r + 1, b + 1};
          done += " " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r + 1) + "," +
                  std::to_string(b + 1);
          SendMessage(window_, kMsgCommand, 0, 4);
          ASSERT_EQ(e_->mode_, kModeCrop) << done;
          e_->SetCropPixels(rect);
          e_->cropChanged_ = true;
          e_->CommitCrop();
          SendMessage(window_, kMsgCommand, 0, 1);
          model.Crop(rect);
          break;
        }
        case kUndo:
          SendMessage(window_, kMsgUndo, 0, 0);
          model.Undo();
          break;
        case kRedo:
          SendMessage(window_, kMsgRedo, 0, 0);
          model.Redo();
          break;
      }
      ASSERT_EQ(Compare(model.Shown()), "") << done;
    }
    // The designer's next edit: the picture saved, its record loaded with
    // the saved file and the original beside it; going back one step and
    // forward again replays it from the original.
    std::u16string saved = bctest::TempPath("pt_steporder_result.bmp");
    GXPICEDITPIC save{};
    save.picturePath = saved.data();
    save.quality = 5;
    ASSERT_EQ(SendMessage(window_, kMsgSave, 0, reinterpret_cast<LPARAM>(&save)), 1);
    GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
    GXPICEDITPIC* result = static_cast<GXPICEDITPIC*>(vpAlloc(pool, sizeof(GXPICEDITPIC)));
    *result = GXPICEDITPIC{};
    ASSERT_EQ(SendMessage(window_, kMsgFillResult, reinterpret_cast<WPARAM>(pool), reinterpret_cast<LPARAM>(result)), 1);
    result->picturePath = saved.data();
    result->originalPath = p.data();
    Load(result);
    ASSERT_TRUE(e_->HasBitmap());
    EXPECT_EQ(Compare(model.Shown()), "") << "the saved picture after " << done;
    if (result->effectIndex > 0) {
      SendMessage(window_, kMsgUndo, 0, 0);
      SendMessage(window_, kMsgRedo, 0, 0);
      EXPECT_EQ(Compare(model.Shown()), "") << "replayed from the original after " << done;
    }
    vpFreePool(pool);
  }
}

}  // namespace
