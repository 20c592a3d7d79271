// The picture dialog run from a script: sources and destination as set,
// OK with and without a pool, Cancel, and the settings it keeps.
#include <gtest/gtest.h>

#include <string>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gxtest.h"

namespace {

struct Pool {
  GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
  ~Pool() { vpFreePool(pool); }
};

uint32_t Plain(int32_t x, int32_t y) { return uint32_t(x * 10) << 16 | uint32_t(y * 10) << 8 | 0x80; }

class PictureDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    source_ = bctest::WritePicture("pd_source.png", 20, 10, Plain);
    destination_ = bctest::TempPath("pd_out.png");
    std::remove(std::string(destination_.begin(), destination_.end()).c_str());
  }
  void TearDown() override { gxScriptClear(); }
  bool Exists(const std::u16string& p) {
    FILE* f = std::fopen(std::string(p.begin(), p.end()).c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
  std::u16string source_, destination_;
};

TEST_F(PictureDialog, OkWritesTheEditAndFillsARecordFromThePool) {
  Pool p;
  bcPictureDialog d;
  d.SetPool(p.pool);
  d.SetSource(source_.c_str());
  d.SetDestination(destination_.c_str());
  ASSERT_TRUE(gxScriptAdd("dialog 192: press 6; send 1002 1045; ok"));
  EXPECT_EQ(d.DoModal(HWND()), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  GXPICEDITPIC* r = d.GetPicture();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->angle, 9000u);
  EXPECT_EQ(r->effectCount, 1);
  EXPECT_EQ(r->effectIndex, 1);
  EXPECT_EQ(r->effects[0].type, GX_EFFECT_MIRROR_H);
  EXPECT_EQ(r->picturePath, nullptr);  // the caller's to fill
  bcBitmap saved;
  ASSERT_NE(saved.LoadBitmapW(destination_.c_str()), 0);
  EXPECT_EQ(saved.GetHandle()->Width, 10);
  EXPECT_EQ(saved.GetHandle()->Height, 20);
  // Turned right, then mirrored: the source's top-left is at the top-left.
  EXPECT_EQ(bctest::Pixel(saved.GetHandle(), 0, 0), Plain(0, 0));
}

TEST_F(PictureDialog, CancelAndOkWithoutAPoolKeepTheSource) {
  GXPICEDITPIC source{};
  std::u16string path = source_;
  source.picturePath = path.data();
  {
    bcPictureDialog d;
    d.SetSource(&source);
    d.SetDestination(destination_.c_str());
    ASSERT_TRUE(gxScriptAdd("dialog 192: press 6; cancel"));
    EXPECT_EQ(d.DoModal(HWND()), 0);
    EXPECT_EQ(d.GetPicture(), &source);
    EXPECT_FALSE(Exists(destination_));
  }
  {
    bcPictureDialog d;
    d.SetSource(&source);
    d.SetDestination(destination_.c_str());
    ASSERT_TRUE(gxScriptAdd("dialog 192: ok"));
    EXPECT_EQ(d.DoModal(HWND()), 1);
    EXPECT_EQ(d.GetPicture(), &source);  // no pool: no record made
    EXPECT_TRUE(Exists(destination_));
  }
  {
    // A path set after the record replaces it.
    bcPictureDialog d;
    d.SetSource(&source);
    d.SetSource(source_.c_str());
    ASSERT_TRUE(gxScriptAdd("dialog 192: cancel"));
    EXPECT_EQ(d.DoModal(HWND()), 0);
    EXPECT_EQ(d.GetPicture(), nullptr);
  }
}

TEST_F(PictureDialog, PathsLongerThan260AreIgnored) {
  const std::u16string fits(260, u'a'), tooLong(261, u'b');
  bcPictureDialog d;
  GXPICEDITPIC record{};
  d.SetSource(&record);
  d.SetSource(tooLong.c_str());
  EXPECT_EQ(d.GetPicture(), &record);  // the earlier source stays
  d.SetSource(fits.c_str());
  EXPECT_EQ(d.GetPicture(), nullptr);
}

TEST_F(PictureDialog, ChangeQuestionRemembersDoNotAsk) {
  // The editor asks about a pending crop with its own question.
  const RECT r{0, 0, 800, 520};
  HWND editor = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, HWND(), 1002, HINSTANCE(), nullptr);
  ASSERT_TRUE(editor);
  pictool::bcPictureEditor* e = pictool::EditorOf(editor);
  ASSERT_NE(e, nullptr);
  e->confirm_ = 1;
  ASSERT_TRUE(gxScriptAdd("dialog 155: press 1000; press 7; cancel"));
  EXPECT_EQ(e->AskSaveChanges(), 7);
  EXPECT_EQ(e->confirm_, 0);  // never ask again
  e->confirm_ = 1;
  ASSERT_TRUE(gxScriptAdd("dialog 155: press 1000; press 6; cancel"));
  EXPECT_EQ(e->AskSaveChanges(), 6);
  EXPECT_EQ(e->confirm_, -1);
  EXPECT_EQ(e->AskSaveChanges(), 6);  // answered at once, no dialog
  EXPECT_EQ(gxScriptPending(), 0u);
  DestroyWindow(editor);
}

TEST_F(PictureDialog, ChangeQuestionClosedOrEscapedIsCancel) {
  // Neither the close box nor Escape may read as No, which drops the
  // changes.
  const RECT r{0, 0, 800, 520};
  HWND editor = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, HWND(), 1002, HINSTANCE(), nullptr);
  ASSERT_TRUE(editor);
  pictool::bcPictureEditor* e = pictool::EditorOf(editor);
  ASSERT_NE(e, nullptr);
  for (const char* step : {"dialog 155: close; ok", "dialog 155: cancel"}) {
    e->confirm_ = 1;
    ASSERT_TRUE(gxScriptAdd(step));
    EXPECT_EQ(e->AskSaveChanges(), 2) << step;
    EXPECT_EQ(e->confirm_, 1) << step;
  }
  DestroyWindow(editor);
}

}  // namespace
