// The editor's geometry against small models written here from its rules,
// over random inputs (fixed seeds, and a fresh seed printed each run):
// zoom steps with their pan centre and the view they give, and crop
// rectangles drawn with the mouse under every shape constraint.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// Each call draws and prints a new last seed, so every picture size runs with its own. To replay a
// failing run, add the printed number to the fixed ones.
std::vector<uint32_t> Seeds() {
  const uint32_t fresh = static_cast<uint32_t>(std::random_device{}());
  std::printf("fresh seed %u\n", fresh);
  // 1009 and 1284 once emptied a sliver crop when another shape was chosen.
  return {1u, 71u, 1009u, 1284u, 20261218u, fresh};
}

class Models : public ::testing::Test {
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
  }
  void TearDown() override { DestroyWindow(window_); }
  // Loading goes on after kMsgLoad returns, so this pumps messages until kMsgIsLoading answers 0,
  // which also keeps the path buffer alive meanwhile. After 30 seconds it gives up without
  // failing; callers must check HasBitmap.
  void Load(const std::u16string& path) {
    GXPICEDITPIC r{};
    std::u16string p = path;
    r.picturePath = p.data();
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
  }
  HWND window_{};
  bcPictureEditor* e_ = nullptr;
};

uint32_t Flat(int32_t, int32_t) { return 0x808080; }

// The view as the rules give it: scale, pan centre, source and destination.
struct View {
  // Picture size, view size and picture area size, in the order the test's braces fill them. z is
  // always m * f: the user's multiplier times the fit scale.
  int32_t W, H, Vw, Vh, areaW, areaH;
  double f = 1, m = 1, z = 1;
  int32_t cx = 0, cy = 0;
  RECT S{}, D{};

  // Derives S and D from the centre and z. A 100 x 50 picture at z 1 in a 400 x 300 view and area
  // gets cx 50, V.left -150 and V.right 250, so S spans 0 to 100 and D 150 to 250.
  void Compute() {
    const double hw = Vw / z / 2, hh = Vh / z / 2;
    // A picture narrower than the view is centred; otherwise the centre is held at least half a
    // view from both edges.
    if (Vw > W * z) cx = W / 2;
    else {
      cx = int32_t(std::max<double>(cx, hw));
      cx = int32_t(std::min<double>(cx, W - hw));
    }
    if (Vh > H * z) cy = H / 2;
    else {
      cy = int32_t(std::max<double>(cy, hh));
      cy = int32_t(std::min<double>(cy, H - hh));
    }
    // The casts cut toward zero, not down: cx 50 with hw 50.5 gives 0 and 100, not -1 and 100. The
    // test compares whole pixels exactly, so rounding differently here would fail it.
    const RECT V{int32_t(cx - hw), int32_t(cy - hh), int32_t(cx + hw), int32_t(cy + hh)};
    S = RECT{std::max<int32_t>(V.left, 0), std::max<int32_t>(V.top, 0), std::min(V.right, W), std::min(V.bottom, H)};
    if (V.right != V.left && V.bottom != V.top) {
      D.left = int32_t(int64_t(S.left - V.left) * Vw / (V.right - V.left));
      D.top = int32_t(int64_t(S.top - V.top) * Vh / (V.bottom - V.top));
      // Right and bottom are measured back from the area's far edge, so a picture filling the view
      // ends exactly there.
      D.right = int32_t(areaW + int64_t(S.right - V.right) * Vw / (V.right - V.left));
      D.bottom = int32_t(areaH + int64_t(S.bottom - V.bottom) * Vh / (V.bottom - V.top));
    }
  }
  void Fit() {
    cx = Vw / 2;
    cy = Vh / 2;
    z = 1;
    // A picture one pixel taller than the view still counts as fitting and is shown 1:1; the width
    // gets no such allowance.
    const bool fits = std::floor(W * z) <= Vw && std::floor(H * z) <= Vh + 1;
    // 2000 x 1000 in a 400 x 300 view gives min(0.3, 0.2) = 0.2.
    f = fits ? 1 : std::min(double(Vh) / H, double(Vw) / W);
    m = 1;
    z = f;
    Compute();
  }
  // Takes a point relative to the picture area and rounds to the nearest picture pixel. Nothing is
  // clamped: with D from 150 to 250 and S from 0 to 100, x 140 gives -10.
  POINT ToPicture(int32_t x, int32_t y) const {
    if (D.right == D.left || D.bottom == D.top || S.right == S.left || S.bottom == S.top) return POINT{0, 0};
    return POINT{int32_t(std::floor(S.left + 0.5 + double(int64_t(x - D.left) * (S.right - S.left)) / (D.right - D.left))),
                 int32_t(std::floor(S.top + 0.5 + double(int64_t(y - D.top) * (S.bottom - S.top)) / (D.bottom - D.top)))};
  }
  void In(int32_t x, int32_t y) {
    // The limit is tested before the step, so the last step may end above 10.
    if (z >= 10) return;
    const POINT p = ToPicture(x, y);
    // Rounded down to a tenth: 1, 1.3, 1.6 (from 1.69), 2.0 (from 2.08).
    m = std::floor(m * 1.3 * 10) / 10;
    z = m * f;
    // Pulls the centre toward the point under the mouse: p.x 80 and cx 50 give 56. The divisor
    // stays 1.3 even where rounding made the real step smaller.
    cx = int32_t(p.x - (p.x - cx) / 1.3);
    cy = int32_t(p.y - (p.y - cy) / 1.3);
    Compute();
  }
  void Out(int32_t x, int32_t y) {
    if (m <= 1) return;
    const POINT p = ToPicture(x, y);
    // Steps out need not retrace the steps in: 1.6 goes to 1.2, then to 1, the floor.
    m = std::max(1.0, std::floor(m / 1.3 * 10) / 10);
    z = m * f;
    cx = int32_t(p.x - (p.x - cx) * 1.3);
    cy = int32_t(p.y - (p.y - cy) * 1.3);
    Compute();
  }
};

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Editor and model take the same random steps side by side. The checks are ASSERTs because each
// step builds on the last, so one mismatch would spoil all that follow.
TEST_F(Models, ZoomStepsAndTheirViewFollowTheModel) {
  struct Size {
    int32_t w, h;
  } sizes[] = {{100, 50}, {2000, 1000}, {731, 1900}, {1500, 1000}};
  for (const Size& s : sizes) {
    Load(bctest::WritePicture("pt_zoommodel.png", s.w, s.h, Flat));
    ASSERT_TRUE(e_->HasBitmap());
    for (uint32_t seed : Seeds()) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", picture " + std::to_string(s.w) + " x " + std::to_string(s.h));
      std::mt19937 rng(seed);
      View v{s.w, s.h, e_->viewWidth_, e_->viewHeight_, e_->pictureArea_.right - e_->pictureArea_.left,
             e_->pictureArea_.bottom - e_->pictureArea_.top};
      // The picture is loaded once for all seeds, so both sides must be reset to the fitted view
      // here.
      e_->FitView();
      v.Fit();
      for (int32_t step = 0; step < 60; ++step) {
        const int32_t x = int32_t(rng() % uint32_t(v.Vw + 1)), y = int32_t(rng() % uint32_t(v.Vh + 1));
        // About two steps in three zoom in, so the walk tends to climb toward the limit.
        if (rng() % 3 != 0) {
          e_->ZoomInAt(x, y);
          v.In(x, y);
        } else {
          e_->ZoomOutAt(x, y);
          v.Out(x, y);
        }
        ASSERT_NEAR(e_->multiplier_, v.m, 1e-9) << "step " << step;
        ASSERT_NEAR(e_->scale_, v.z, 1e-9) << "step " << step;
        ASSERT_EQ(e_->pan_.x, v.cx) << "step " << step;
        ASSERT_EQ(e_->pan_.y, v.cy) << "step " << step;
        ASSERT_EQ(Describe(e_->source_), Describe(v.S)) << "step " << step;
        ASSERT_EQ(Describe(e_->destination_), Describe(v.D)) << "step " << step;
      }
    }
  }
}

// Crop rectangles drawn, moved and pulled by their handles with the mouse
// under each shape: whatever the drag, the rectangle stays on the picture,
// keeps the shape's proportions (to a pixel) and is what "Save" cuts.
TEST_F(Models, MouseDrawnCropsStayOnThePictureInTheirShape) {
  const int32_t shapes[] = {127, 139, 128, 129, 130, 131};
  struct Size {
    int32_t w, h;
  } sizes[] = {{1000, 1000}, {1500, 600}, {250, 650}};
  for (const Size& s : sizes) {
    const std::u16string path = bctest::WritePicture("pt_cropmodel.png", s.w, s.h, Flat);
    for (uint32_t seed : Seeds()) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", picture " + std::to_string(s.w) + " x " + std::to_string(s.h));
      std::mt19937 rng(seed);
      // Loaded anew for each seed, since the save at the end cuts the picture.
      Load(path);
      ASSERT_TRUE(e_->HasBitmap());
      SendMessage(window_, kMsgCommand, 0, 4);
      ASSERT_EQ(e_->mode_, kModeCrop);
      for (int32_t round = 0; round < 40; ++round) {
        const int32_t shape = shapes[rng() % 6];
        const int32_t orientation = rng() % 2 ? 110 : 111;
        // Orientation goes first because the preset's proportions depend on it: 128 is 4:6 under
        // 110 and 6:4 under 111.
        if (orientation != e_->orientation_) e_->SetOrientation(orientation);
        e_->SetCropPreset(shape);
        const RECT& area = e_->pictureArea_;
        const RECT& shown = e_->destination_;
        // Presses over the shown picture and a little beyond it; drags
        // anywhere over the view.
        const auto inside = [&](int32_t lo, int32_t hi) { return lo - 20 + int32_t(rng() % uint32_t(hi - lo + 41)); };
        // destination_ is relative to the picture area, while mouse messages use window
        // coordinates, hence the added area offset. Both ends of the drag reach up to 20 pixels
        // past the shown picture.
        const int32_t px = area.left + inside(shown.left, shown.right), py = area.top + inside(shown.top, shown.bottom);
        const int32_t cx = area.left + inside(shown.left, shown.right), cy = area.top + inside(shown.top, shown.bottom);
        // Asked before the press, because the drag changes the rectangle the answer depends on.
        const int32_t code = e_->CropHitTest(px, py);
        SendMessage(window_, WM_LBUTTONDOWN, 1, MAKELPARAM(px, py));
        SendMessage(window_, WM_MOUSEMOVE, 1, MAKELPARAM((px + cx) / 2, (py + cy) / 2));
        SendMessage(window_, WM_MOUSEMOVE, 1, MAKELPARAM(cx, cy));
        SendMessage(window_, WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
        const RECT r = e_->cropPixels_;
        const std::string what = "round " + std::to_string(round) + " shape " + std::to_string(shape) + " code " +
                                 std::to_string(code) + " press " + std::to_string(px) + "," + std::to_string(py) +
                                 " to " + std::to_string(cx) + "," + std::to_string(cy) + ": " + Describe(r);
        ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= s.w && r.bottom <= s.h && r.left < r.right &&
                    r.top < r.bottom)
            << what;
        // 127 is freeform and code 3 moves the rectangle without reshaping it, so neither is held
        // to a proportion here.
        if (shape != 127 && code != 3 && code != 1 && e_->cropChanged_) {
          // At 4:6, 101 x 150 gives |606 - 600| = 6 and passes; 102 x 150 gives 12 and fails.
          const int64_t A = e_->aspectWidth_, B = e_->aspectHeight_;
          const int64_t w = r.right - r.left, h = r.bottom - r.top;
          // Within a pixel of A : B in the shorter direction.
          EXPECT_LE(std::llabs(w * B - h * A), std::max(A, B)) << what << " aspect " << A << ":" << B;
        }
      }
      // "Save" cuts the picture to the rectangle.
      const RECT r = e_->cropPixels_;
      // The rectangle is copied before the command, which changes the picture it refers to.
      if (e_->cropChanged_) {
        e_->OnCommand(112);
        EXPECT_EQ(e_->width_, r.right - r.left);
        EXPECT_EQ(e_->height_, r.bottom - r.top);
      }
    }
  }
}

}  // namespace
