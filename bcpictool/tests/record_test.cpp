// Picture-edit records: copies keep exactly the fields they should, effect
// arrays copy their parameter records whole, damaged effect lists are
// refused, and the editor turns a record into a picture and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../editor.h"
#include "gxmemman/strings.h"

namespace {

// Releases its pool at the end of the scope, also when a failed ASSERT returns early. Record
// copies made from the pool are freed inside the test, before this destructor runs.
struct Pool {
  GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
  ~Pool() { vpFreePool(pool); }
};

// The bytes of a record of 32-bit fields, little-endian, as the effect's
// table lists them.
std::string Bytes(std::initializer_list<int32_t> fields) {
  std::string s;
  // Lowest byte first: 9000 is 0x2328 and gives 28 23 00 00. The cast to unsigned before the shift
  // makes negative values give their two's complement bytes, so -1 becomes four FF bytes.
  for (int32_t v : fields)
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  return s;
}
// Raw memory for comparing with the list form above. The caller must give a pointer to at least n
// readable bytes, and the two forms agree only where integers are stored little-endian.
std::string Bytes(const void* p, uint32_t n) { return std::string(static_cast<const char*>(p), n); }

TEST(PicEditRecord, ParameterSizesFollowTheKindTable) {
  // Fields of each kind's record, all signed 32-bit.
  const int32_t fields[17] = {0, 8, 3, 9, 5, 6, 6, 2, 1, 1, 1, 1, 1, 1, 0, 0, 2};
  // Kind 3 has 9 fields and so must answer 36 bytes; kinds 0, 14 and 15 carry no parameters and
  // must answer 0.
  for (int32_t kind = 0; kind <= 16; ++kind) EXPECT_EQ(gxPicEffectParamSize(kind), uint32_t(fields[kind]) * 4) << kind;
  // One past each end of the table, 17 and -1, has to answer 0 instead of reading outside it.
  EXPECT_EQ(gxPicEffectParamSize(17), 0u);
  EXPECT_EQ(gxPicEffectParamSize(-1), 0u);
}

// The numeric fields of the source are non-zero and differ from each other, so a field that is
// dropped, swapped or copied by mistake shows up in the comparisons.
TEST(PicEditRecord, CopyKeepsTheCopiedFieldsOnly) {
  Pool p;
  GXEXPOSURE exposure{250, 255, 255, 255, 3, 0, 0, 0};
  GXREDEYE redEye{10, 20, 30, 40, 142};
  // The effect without parameters sits between two that have them, so a null pointer must be
  // carried over without disturbing its neighbours.
  GXPICEFFECT effects[3] = {{GX_EFFECT_EXPOSURE, &exposure}, {GX_EFFECT_MIRROR_H, nullptr}, {GX_EFFECT_REDEYE, &redEye}};
  GXPICEDITPIC source{};
  char16_t path[] = u"/pictures/a.jpg", base[] = u"/pictures/base.jpg", original[] = u"/o.jpg", caption[] = u"Hi";
  source.flags = 7;
  source.picturePath = path;
  source.basePicturePath = base;
  source.spare1 = 11;
  source.spare2 = 12;
  source.angle = 9000;
  source.cropLeft = 100;
  source.cropTop = 200;
  source.cropRight = 300;
  source.cropBottom = 400;
  source.spare3 = 13;
  source.spare4 = 14;
  source.originalPath = original;
  source.quality = 80;
  source.effectCount = 3;
  source.effectIndex = 2;
  source.effects = effects;
  source.width = 640;
  source.height = 480;
  source.captionIsPrompt = 1;
  source.caption = caption;

  GXPICEDITPIC* copy = gxCopyPicEditPic(&source, p.pool);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->flags, 7);
  EXPECT_EQ(std::u16string(copy->picturePath), path);
  // Same text at another address: the copy has a string of its own and does not lean on the
  // source's buffer.
  EXPECT_NE(copy->picturePath, path);
  EXPECT_EQ(std::u16string(copy->basePicturePath), base);
  EXPECT_EQ(std::u16string(copy->originalPath), original);
  EXPECT_EQ(copy->spare2, 12);
  EXPECT_EQ(copy->angle, 9000u);
  // The four crop fields are compared as one 16-byte block, which relies on left, top, right and
  // bottom lying next to each other in that order.
  EXPECT_EQ(Bytes(&copy->cropLeft, 16), Bytes({100, 200, 300, 400}));
  EXPECT_EQ(copy->quality, 80);
  EXPECT_EQ(copy->effectCount, 3);
  EXPECT_EQ(copy->effectIndex, 2);
  // Not copied: the first, third and fourth spares, the size, the caption.
  EXPECT_EQ(Bytes({copy->spare1, copy->spare3, copy->spare4, copy->width, copy->height, copy->captionIsPrompt}),
            Bytes({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(copy->caption, nullptr);
  ASSERT_NE(copy->effects, nullptr);
  EXPECT_EQ(copy->effects[0].type, GX_EFFECT_EXPOSURE);
  EXPECT_NE(copy->effects[0].params, &exposure);
  EXPECT_EQ(Bytes(copy->effects[0].params, 32), Bytes({250, 255, 255, 255, 3, 0, 0, 0}));
  EXPECT_EQ(copy->effects[1].type, GX_EFFECT_MIRROR_H);
  EXPECT_EQ(copy->effects[1].params, nullptr);
  EXPECT_EQ(Bytes(copy->effects[2].params, 20), Bytes({10, 20, 30, 40, 142}));
  gxFreePicEditPic(copy);
}

TEST(PicEditRecord, CountZeroCopiesNoEffectsAndNegativeCountIsKept) {
  Pool p;
  GXBRIGHTNESS b{100};
  GXPICEFFECT effects[1] = {{GX_EFFECT_BRIGHTNESS, &b}};
  // The source has a valid array in both rounds, so it is the count that decides. The -1 must
  // survive the copy because PictureFromRecord treats it differently from 0: both give an empty
  // stack, but only -1 sets historyModified_.
  for (int32_t count : {0, -1}) {
    GXPICEDITPIC source{};
    source.effectCount = count;
    source.effects = effects;
    GXPICEDITPIC* copy = gxCopyPicEditPic(&source, p.pool);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->effects, nullptr);
    EXPECT_EQ(copy->effectCount, count);
    gxFreePicEditPic(copy);
  }
}

TEST(PicEditRecord, DamagedEffectListsAreRefused) {
  Pool p;
  GXBRIGHTNESS b{100};
  // Kind 17 is one past the last known kind. In two of the cases the bad entry follows a good one,
  // so a single bad entry must refuse the whole list.
  struct Case {
    const char* name;
    std::vector<GXPICEFFECT> effects;
  } cases[] = {
      {"kind 17", {{GX_EFFECT_BRIGHTNESS, &b}, {static_cast<GX_EFFECT_TYPE>(17), &b}}},
      {"kind 0", {{GX_EFFECT_NONE, &b}}},
      {"kind without parameters", {{GX_EFFECT_BRIGHTNESS, &b}, {GX_EFFECT_CONTRAST, nullptr}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gxCopyPicEffects(c.effects.data(), int32_t(c.effects.size()), p.pool), nullptr) << c.name;
    GXPICEDITPIC source{};
    source.effectCount = int32_t(c.effects.size());
    source.effectIndex = 1;
    source.effects = const_cast<GXPICEFFECT*>(c.effects.data());
    // The record copies without effects rather than a count with no array.
    GXPICEDITPIC* copy = gxCopyPicEditPic(&source, p.pool);
    ASSERT_NE(copy, nullptr) << c.name;
    EXPECT_EQ(copy->effectCount, 0) << c.name;
    EXPECT_EQ(copy->effects, nullptr) << c.name;
    gxFreePicEditPic(copy);
  }
  EXPECT_EQ(gxCopyPicEffects(cases[0].effects.data(), GXPICEDIT_MAX_EFFECTS + 1, p.pool), nullptr);
  EXPECT_EQ(gxCopyPicEditPic(nullptr, p.pool), nullptr);
  // Freeing null must do nothing, even with a count of 3 beside it; a crash here is the failure.
  gxFreePicEffects(nullptr, 3);
  gxFreePicEditPic(nullptr);
}

// The editor's reading of a record: effects, undo position, history line
// and caption.
class EditorRecord : public ::testing::Test {
 protected:
  // Made without a window. Each test gets a fresh editor, but the cases inside one test share it.
  pictool::bcPictureEditor editor{HWND()};
};

TEST_F(EditorRecord, PictureFromRecordTakesEffectsAndIndex) {
  GXSHARPNESS s{50, 1, 8};
  GXPICEFFECT effects[5] = {{GX_EFFECT_SHARPNESS, &s}, {GX_EFFECT_MIRROR_V, nullptr}, {GX_EFFECT_SHARPNESS, &s},
                            {GX_EFFECT_MIRROR_H, nullptr}, {GX_EFFECT_SHARPNESS, &s}};
  // The first two numbers go into the record, the rest are expected. The index is held between 0
  // and the stack size: -5 becomes 0, 9 becomes 5, and 2 becomes 0 when count -1 leaves the stack
  // empty.
  struct Case {
    int32_t count, index;
    int32_t stack, expectIndex;
    bool userModified;
  } cases[] = {
      {5, 3, 5, 3, false}, {5, -5, 5, 0, false}, {-1, 2, 0, 0, true}, {0, 0, 0, 0, false},
      {5, 9, 5, 5, false},  // never beyond the stack
  };
  for (const Case& c : cases) {
    GXPICEDITPIC r{};
    char16_t path[] = u"/x.png";
    r.picturePath = path;
    r.effectCount = c.count;
    r.effectIndex = c.index;
    r.effects = effects;
    r.angle = 27000;
    r.cropLeft = 5;
    bcPicture* picture = editor.PictureFromRecord(&r);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetEffects()->GetSize(), c.stack) << c.count;
    EXPECT_EQ(picture->GetEffectIndex(), c.expectIndex) << c.index;
    // The editor is shared by the cases, so the flag must be set anew on every call: the count 0
    // case right after the -1 case expects false again.
    EXPECT_EQ(editor.historyModified_, c.userModified);
    EXPECT_EQ(picture->GetAngle(), 27000u);
    // The caller owns the returned picture.
    delete picture;
  }
}

TEST_F(EditorRecord, FillResultCarriesUndoneEffectsAndCaption) {
  Pool p;
  GXPICEDITPIC r{};
  char16_t path[] = u"/x.png", caption[] = u"Summer";
  r.picturePath = path;
  r.caption = caption;
  // Besides returning the picture, the call stores the record's caption in the editor, which is
  // where the caption in the result comes from later.
  editor.picture_ = editor.PictureFromRecord(&r);
  ASSERT_NE(editor.picture_, nullptr);
  EXPECT_EQ(editor.caption_, u"Summer");
  EXPECT_TRUE(editor.captionSet_);
  for (int32_t i = 0; i < 5; ++i) {
    auto* e = new bcBitmapEffect(i % 2 ? GX_EFFECT_MIRROR_H : GX_EFFECT_SOLARIZE);
    if (i % 2 == 0) {
      GXSOLARIZE s{i * 10};
      // Despite its name, GetData loads the effect from s. The effect must keep the values itself,
      // since s is gone at the end of this block and they are read back from the result below.
      e->GetData(&s);
    }
    editor.picture_->AddEffect(e);
  }
  // Effects 0 to 2 stay in force while 3 and 4 are undone but remain in the stack, so the result
  // must report count 5 with index 3.
  editor.picture_->SetEffectIndex(3);  // two undone
  editor.picture_->SetAngle(18000);
  const RECT crop{1, 2, 3, 4};
  editor.picture_->SetCrop(&crop);
  // Zeroed first, so that fields FillResult leaves alone can be recognised at the end as null or
  // 0.
  GXPICEDITPIC out{};
  ASSERT_EQ(editor.FillResult(&out, p.pool), 1);
  EXPECT_EQ(out.effectCount, 5);
  EXPECT_EQ(out.effectIndex, 3);
  EXPECT_EQ(out.angle, 18000u);
  EXPECT_EQ(Bytes(&out.cropLeft, 16), Bytes({1, 2, 3, 4}));
  EXPECT_EQ(std::u16string(out.caption), u"Summer");
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(out.effects[i].type, i % 2 ? GX_EFFECT_MIRROR_H : GX_EFFECT_SOLARIZE);
    // The odd entries are mirrors and have no parameters; the even ones must bring back 0, 20 and
    // 40.
    if (i % 2) EXPECT_EQ(out.effects[i].params, nullptr);
    else EXPECT_EQ(Bytes(out.effects[i].params, 4), Bytes({i * 10}));
  }
  // Paths and the rest are the caller's.
  EXPECT_EQ(out.picturePath, nullptr);
  EXPECT_EQ(out.quality, 0);
}

}  // namespace
