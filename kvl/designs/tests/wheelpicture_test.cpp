// The design picture dialog over the picture bound to "WheelPicture": the
// nudge steps and moves, the zoom kept square in picture pixels, the
// controls each state enables, and the dialog itself run by script on a
// document: another file, a move and a transparency kept with OK and put
// back with Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "designs/designs.h"
#include "designs/wheelpicture.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "designs/tests/designtest.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(WheelPicture, NudgeSteps) {
  const struct {
    int32_t ctrl, direction, sum, step;
  } cases[] = {
      {0, 1, 0, 166},      // 1/60 of the whole picture
      {1, 1, 0, 666},      // Ctrl: 1/15
      {0, 0, 0, 666},      // the other direction value: the other way round
      {1, 0, 0, 166},
      {0, 1, 5000, 83},    // of the visible extent
      {1, 1, 12000, 0},    // margins past the picture: never negative
  };
  for (const auto& c : cases)
    EXPECT_EQ(mfWheelNudgeStep(c.ctrl, c.direction, c.sum), c.step) << c.ctrl << " " << c.direction << " " << c.sum;
}

TEST(WheelPicture, NudgesMoveTheVisiblePartAtMostToTheEdge) {
  const struct {
    int32_t button, step;
    int32_t before[4], after[4];
  } cases[] = {
      {105, 83, {0, 0, 5000, 0}, {83, 0, 4917, 0}},        // right
      {107, 83, {83, 0, 4917, 0}, {0, 0, 5000, 0}},         // left, back
      {104, 83, {0, 0, 0, 50}, {0, 50, 0, 0}},              // down by more than is left: exactly what is left
      {106, 10, {0, 300, 0, 0}, {0, 290, 0, 10}},           // up
      {107, 10, {0, 0, 5000, 0}, {0, 0, 5000, 0}},          // left at the edge: nothing moves
  };
  for (const auto& c : cases) {
    int32_t crop[4] = {c.before[0], c.before[1], c.before[2], c.before[3]};
    mfWheelNudge(crop, c.button, c.step);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(crop[i], c.after[i]) << c.button << " margin " << i;
  }
}

// The visible part stays square in picture pixels while zooming; a margin
// that cannot give its share takes it from the other.
TEST(WheelPicture, ZoomKeepsTheVisiblePartSquare) {
  GXPICSTR record{};
  PICTURESTR picture{};
  picture.picture = &record;
  MFWHEELDLGSTR r;
  r.picture = &picture;
  const struct {
    int32_t w, h;
    int32_t before[4];
    int32_t position;
    int32_t after[4];
  } cases[] = {
      {2000, 1000, {0, 0, 5000, 0}, 7000, {1000, 2000, 6000, 2000}},
      {2000, 1000, {1000, 2000, 6000, 2000}, 5000, {0, 0, 5000, 0}},
      {1000, 2000, {0, 0, 0, 5000}, 6000, {1000, 500, 1000, 5500}},
      {2000, 1000, {4000, 0, 600, 0}, 3000, {3000, 0, 0, 0}},  // the right margin gives what it has
  };
  for (const auto& c : cases) {
    record.naturalWidth = static_cast<uint16_t>(c.w);
    record.naturalHeight = static_cast<uint16_t>(c.h);
    for (int i = 0; i < 4; ++i) record.crop[i] = c.before[i];
    mfWheelApplyZoom(&r, c.position);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(record.crop[i], c.after[i]) << c.w << "x" << c.h << " margin " << i;
    EXPECT_EQ(r.zoomPosition, c.position);
  }
  // A new 2000 x 1000 picture: the square at the left, zoom minimum and
  // position 5000; a tall one is cut at the bottom.
  mfWheelSquareCrop(2000, 1000, record.crop);
  EXPECT_EQ(record.crop[2], 5000);
  EXPECT_EQ(record.crop[0] + record.crop[1] + record.crop[3], 0);
  record.naturalWidth = 2000;
  record.naturalHeight = 1000;
  mfWheelZoomRange(&r);
  EXPECT_EQ(r.zoomMinimum, 5000);
  EXPECT_EQ(r.zoomPosition, 5000);
  EXPECT_EQ(r.landscape, 1);
  mfWheelSquareCrop(1000, 3000, record.crop);
  EXPECT_EQ(record.crop[3], 6666);
  EXPECT_EQ(record.crop[2], 0);
}

// Each button moves only while there is room that way; the default
// picture disables moving, zooming, transparency and the default button.
TEST(WheelPicture, ControlsFollowTheMargins) {
  GXPICSTR record{};
  PICTURESTR picture{};
  picture.picture = &record;
  MFWHEELDLGSTR r;
  r.picture = &picture;
  GXGENDIALOGSTR items[MF_WHEEL_ITEMS] = {};
  auto disabled = [&](int32_t item) { return (items[item].flags & MF_WHEEL_DISABLED) != 0; };
  record.crop[2] = 5000;
  EXPECT_EQ(mfWheelUpdateControls(nullptr, items, &r), 1);
  EXPECT_TRUE(disabled(MF_WHEEL_LEFT));
  EXPECT_FALSE(disabled(MF_WHEEL_RIGHT));
  EXPECT_TRUE(disabled(MF_WHEEL_UP));
  EXPECT_TRUE(disabled(MF_WHEEL_DOWN));
  EXPECT_FALSE(disabled(MF_WHEEL_ZOOM));
  for (auto& it : items) it.flags = 0;
  EXPECT_EQ(mfWheelUpdateControls(nullptr, items, &r), 1);
  items[MF_WHEEL_LEFT].flags &= ~GXDLG_CHANGED;
  EXPECT_EQ(mfWheelUpdateControls(nullptr, items, &r), 0);  // nothing changed
  // One move right: left is enabled again.
  mfWheelNudge(record.crop, 105, 83);
  EXPECT_EQ(mfWheelUpdateControls(nullptr, items, &r), 1);
  EXPECT_FALSE(disabled(MF_WHEEL_LEFT));
  record.displayFlags = 0x200;
  mfWheelUpdateControls(nullptr, items, &r);
  for (int32_t i : {MF_WHEEL_TRANSPARENCY, MF_WHEEL_ZOOM, MF_WHEEL_DOWN, MF_WHEEL_RIGHT, MF_WHEEL_UP, MF_WHEEL_LEFT,
                    MF_WHEEL_DEFAULT})
    EXPECT_TRUE(disabled(i)) << i;
  EXPECT_FALSE(disabled(MF_WHEEL_BROWSE));
  EXPECT_FALSE(disabled(MF_WHEEL_LAYER));
}

// The dialog on a document: a disc design whose adaptive design has the
// field "WheelPicture" and a picture bound to it.
class WheelDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    ASSERT_TRUE(gxCfgOpen(u"wheelpicture_test"));
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 2), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    doc_.layoutSet = set_;
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    ASSERT_EQ(mfSetDefaultRows(&doc_, mfBlock(set_, 0, 0), 1), 1);
    field_[0].kind = MFKIND_PLAIN;
    field_[0].name = const_cast<char16_t*>(u"Title");
    field_[1].kind = MFKIND_PICTURE;
    field_[1].name = const_cast<char16_t*>(u"wheelpicture");
    design_.fieldCount = 2;
    design_.fields = field_;
    set_->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 0x1));
    set_->designs[0][0] = &design_;
    view_.document = &doc_;
    view_.layout = 0;
    view_.block = 0;
    view_.design = 0;
    dir_ = kvtest::NewTempDir("wheel");
    tall_ = Picture("tall.png", 10, 30);
    wide_ = Picture("wide.png", 20, 10);
    GXPICSTR record{};
    gxSetPictureName(&record, kvos::ToUtf16(tall_).c_str(), 0, 0, 0);
    ASSERT_EQ(gxLoadPicture(nullptr, &record), 0);
    int32_t rect[4] = {600, 600, 1800, 1800};
    const int32_t page = stkDesignPageIndex(set_, 0, 0, 0, 0);
    for (int32_t guard = 0; page >= doc_.pageCount && guard < 16; ++guard) ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    ASSERT_LT(page, doc_.pageCount);
    picture_ = objCreatePictureObject(&doc_, nullptr, &record, rect, page, 0, 0);
    ASSERT_NE(picture_, nullptr);
    picture_->layout = picture_->block = picture_->design = 0;
    picture_->fieldNumber = 2;
    ASSERT_TRUE(objLinkToPage(&doc_, picture_, nullptr, page, 0));
    objOpenPictureHook = &Choose;
    chosen_.clear();
    gxScriptClear();
  }
  void TearDown() override {
    objOpenPictureHook = nullptr;
    onChoose_ = nullptr;
    gxScriptClear();
    set_->designs[0][0] = nullptr;
    vmFree(set_->designs[0]);
    set_->designs[0] = nullptr;
    mfFreeBlockRows(&doc_, mfBlock(set_, 0, 0));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
    gxCfgClose(0);
  }
  std::string Picture(const char* name, uint32_t w, uint32_t h) {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(kvtest::WriteFile(path, kvtest::MakePng(w, h, [](uint32_t, uint32_t) { return 0xFF406080u; }, 96)));
    return path;
  }
  // The open-picture dialog answers with the file the test names (none:
  // cancelled).
  static int32_t Choose(HWND, DOCUMENTSTR*, VIEWSTR*, char16_t* path, int32_t*, int32_t*, int32_t, int32_t, int32_t,
                        int32_t*) {
    if (onChoose_) onChoose_();
    if (chosen_.empty()) return 0;
    const std::u16string p = kvos::ToUtf16(chosen_);
    for (size_t i = 0; i <= p.size(); ++i) path[i] = p[i];
    return 1;
  }
  std::string File() const { return kvos::ToUtf8(picture_->picture->fileName); }

  static inline std::string chosen_;
  static inline std::function<void()> onChoose_;
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  MFDESIGNSTR design_{};
  MFDESIGNFIELDSTR field_[2] = {};
  VIEWSTR view_{};
  PICTURESTR* picture_ = nullptr;
  std::string dir_, tall_, wide_;
};

TEST_F(WheelDialog, FindsThePictureBoundToTheField) {
  EXPECT_EQ(mfFindWheelPicture(set_, &doc_, &view_), picture_);
  picture_->fieldNumber = 1;
  EXPECT_EQ(mfFindWheelPicture(set_, &doc_, &view_), nullptr);
  picture_->fieldNumber = 2;
  field_[1].name = const_cast<char16_t*>(u"Cover");
  EXPECT_EQ(mfFindWheelPicture(set_, &doc_, &view_), nullptr);
  // Without the field the command changes nothing and runs no dialog.
  ASSERT_TRUE(gxScriptAdd("dialog 1218: press 105; ok"));
  EXPECT_EQ(mfDesignPictureDialog(nullptr, set_, &doc_, &view_), 0);
  EXPECT_EQ(gxScriptPending(), 1u);
}

// Another file (2:1, so the left square shows), a move right and a
// transparency: OK keeps them and marks the document changed; Cancel puts
// the file, the margins and the transparency back.
TEST_F(WheelDialog, OkKeepsCancelPutsBack) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "ok" : "cancel");
    doc_.modified = 0;
    chosen_ = wide_;
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 1218: press 110; press 105; set 0 120; ") + (ok ? "ok" : "cancel")).c_str()));
    EXPECT_EQ(mfDesignPictureDialog(nullptr, set_, &doc_, &view_), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    const GXPICSTR& p = *picture_->picture;
    if (!ok) {
      EXPECT_EQ(File(), tall_);
      EXPECT_EQ(p.crop[0] + p.crop[1] + p.crop[2] + p.crop[3], 0);
      EXPECT_EQ(picture_->wordA, 0);
      EXPECT_EQ(doc_.modified, 0);
      continue;
    }
    EXPECT_EQ(File(), wide_);
    EXPECT_EQ(p.crop[0], 83);
    EXPECT_EQ(p.crop[2], 4917);
    EXPECT_EQ(p.crop[1] + p.crop[3], 0);
    EXPECT_EQ(picture_->wordA, 120);
    EXPECT_EQ(doc_.modified, 1);
  }
}

// A picture whose file went missing asks for a file first; none chosen,
// no dialog and nothing changes. A file that does not load leaves the
// picture as it was.
TEST_F(WheelDialog, AMissingPictureAsksForAFileFirst) {
  const std::u16string gone = kvos::ToUtf16(dir_ + "/gone.png");
  for (size_t i = 0; i <= gone.size(); ++i) picture_->picture->fileName[i] = gone[i];
  ASSERT_TRUE(gxScriptAdd("dialog 1218: set 0 50; ok"));
  chosen_.clear();
  mfDesignPictureDialog(nullptr, set_, &doc_, &view_);
  EXPECT_EQ(gxScriptPending(), 1u);
  EXPECT_EQ(File(), dir_ + "/gone.png");
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/damaged.png", "\x89PNG damaged"));
  chosen_ = dir_ + "/damaged.png";
  mfDesignPictureDialog(nullptr, set_, &doc_, &view_);
  EXPECT_EQ(File(), dir_ + "/gone.png");
  // A good file: the dialog runs on it.
  chosen_ = wide_;
  mfDesignPictureDialog(nullptr, set_, &doc_, &view_);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(File(), wide_);
  EXPECT_EQ(picture_->wordA, 50);
  EXPECT_EQ(picture_->picture->crop[2], 5000);
}

// While the dialog is open the design paints the picture from a reduced
// copy of its whole file, made again when another file is chosen; closing
// the dialog (OK or Cancel) frees it and takes the marks off the picture.
TEST_F(WheelDialog, WhileOpenTheDesignPaintsFromAReducedCopy) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "ok" : "cancel");
    gxSetPictureName(picture_->picture, kvos::ToUtf16(tall_).c_str(), 0, 0, 0);
    ASSERT_EQ(gxLoadPicture(nullptr, picture_->picture), 0);
    picture_->trackingDisplay = 0;
    struct Seen {
      int32_t marks, width, height;
      bool ours;
    };
    std::vector<Seen> seen;
    onChoose_ = [&] {
      const TRACKSTR* track = viewTrackState();
      Seen s{picture_->trackingDisplay, 0, 0, track->object == picture_};
      gxPicPreviewSize(track->preview, &s.width, &s.height);
      seen.push_back(s);
      chosen_ = seen.size() == 1 ? wide_ : "";
    };
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 1218: press 110; press 110; ") + (ok ? "ok" : "cancel")).c_str()));
    mfDesignPictureDialog(nullptr, set_, &doc_, &view_);
    EXPECT_EQ(gxScriptPending(), 0u);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
      EXPECT_EQ(s.marks & 0x46, 0x46);
      EXPECT_TRUE(s.ours);
    }
    // First the tall picture (1:3), then the wide one chosen (2:1), whole.
    EXPECT_GT(seen[0].height, seen[0].width * 2);
    EXPECT_GT(seen[1].width, seen[1].height);
    EXPECT_EQ(viewTrackState()->preview, nullptr);
    EXPECT_EQ(picture_->trackingDisplay, 0);
  }
}

}  // namespace
