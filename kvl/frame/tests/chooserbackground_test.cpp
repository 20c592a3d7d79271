// A part's background in the stock chooser: its design style block built
// from the picture's name (placement, scale and zoom its options carry,
// the picture when it loads, the flags either way), the chooser's blocks
// registered as the open chooser's until it closes, and a background
// picture renamed meanwhile renamed in them.
#include <gtest/gtest.h>

#include <string>

#include "designs/chooserblocks.h"
#include "designs/designs.h"
#include "frame/chooserparts.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "stocks/chooser.h"

namespace {

// A block as the chooser should make it, written out field by field.
MFSTYLEBLOCKSTR Expected(uint16_t flags, uint16_t placement) {
  MFSTYLEBLOCKSTR b{};
  b.flags = flags;
  b.placement = placement;
  b.scale = 100;
  b.zoom = 100;
  return b;
}

class ChooserBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("chooserbg");
    placement_ = mfSettings()->backgroundPlacement;
    mfSettings()->backgroundPlacement = 3;  // the default placement: mode 3
    const std::string png = kvtest::MakePng(12, 7, [](uint32_t, uint32_t) { return 0xFF3366CCu; });
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/sky.png", png));
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/cut.png", png.substr(0, png.size() / 2)));
  }
  void TearDown() override {
    appChooserParts(&state_, STK_CHOOSER_PARTS_FREE);
    mfSettings()->backgroundPlacement = placement_;
  }
  std::u16string Path(const std::string& name) const { return kvos::ToUtf16(dir_ + "/" + name); }
  STKCHOOSERSTATE state_{};
  std::string dir_;
  int32_t placement_ = 0;
};

TEST_F(ChooserBackground, TheBlockFollowsThePicturesName) {
  const struct {
    const char* what;
    std::u16string name;
    MFSTYLEBLOCKSTR block;
    bool picture;
  } cases[] = {
      {"a picture that loads: present, the default placement", Path("sky.png"), Expected(0x000D, 0x0003), true},
      {"tiled by its name's options, no such file", Path("K.t.T.bcb"), Expected(0x000C, 0x0002), false},
      {"covering", Path("K.f.T.bcb"), Expected(0x000C, 0x0004), false},
      {"inside the inset", Path("K.e.T.bcb"), Expected(0x000C, 0x0200), false},
      {"a missing file", Path("gone.png"), Expected(0x000C, 0x0003), false},
      {"a damaged file", Path("cut.png"), Expected(0x000C, 0x0003), false},
      {"no name", u"", Expected(0x000C, 0x0003), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The part's block starts with leftovers of an earlier background:
    // another placement with bit 0x10, a library, offsets.
    stkChooserSetBackground(&state_, Path("sky.png").c_str(), 3);
    auto* old = const_cast<MFSTYLEBLOCKSTR*>(stkChooserStyleBlock(&state_, 3));
    ASSERT_NE(old, nullptr);
    old->placement = 0x0215;
    old->library = 4;
    old->offset[0] = 9;
    old->offset[1] = -9;
    old->reserved = 77;
    stkChooserSetBackground(&state_, c.name.c_str(), 3);
    const MFSTYLEBLOCKSTR* b = stkChooserStyleBlock(&state_, 3);
    EXPECT_EQ(b->flags, c.block.flags);
    EXPECT_EQ(b->placement, c.block.placement);
    EXPECT_EQ(b->scale, c.block.scale);
    EXPECT_EQ(b->zoom, c.block.zoom);
    EXPECT_EQ(b->library, 0);
    EXPECT_EQ(b->offset[0], 0);
    EXPECT_EQ(b->offset[1], 0);
    EXPECT_EQ(b->reserved, 0);
    if (c.picture) {
      EXPECT_EQ(std::u16string(b->picture.fileName), c.name);
      EXPECT_EQ(b->picture.loaded, 1);
      EXPECT_EQ(b->picture.naturalWidth, 12);
      EXPECT_EQ(b->picture.naturalHeight, 7);
      EXPECT_EQ(b->picture.flags, 0x0008);
      EXPECT_EQ(b->picture.displayFlags, 0x0004);
    } else {
      EXPECT_EQ(b->picture.fileName[0], 0) << "no picture is kept";
      EXPECT_EQ(b->picture.loaded, 0);
    }
  }
  // Another part is not touched; parts outside 0 to 24 are refused.
  EXPECT_EQ(stkChooserStyleBlock(&state_, 4)->flags, 0);
  stkChooserSetBackground(&state_, Path("sky.png").c_str(), 25);
  stkChooserSetBackground(&state_, Path("sky.png").c_str(), -1);
  EXPECT_EQ(stkChooserStyleBlock(&state_, 25), nullptr);
}

TEST_F(ChooserBackground, ARenameReachesTheBlocksWhileTheChooserIsOpen) {
  int32_t count = -1;
  EXPECT_EQ(mfOpenChooserBlocks(&count), nullptr);
  EXPECT_EQ(count, 0);
  const std::u16string sky = Path("sky.png");
  stkChooserSetBackground(&state_, sky.c_str(), 0);
  stkChooserSetBackground(&state_, sky.c_str(), 7);
  stkChooserSetBackground(&state_, Path("gone.png").c_str(), 8);  // no picture
  // Registered: the chooser's 25 blocks.
  EXPECT_EQ(mfOpenChooserBlocks(&count), stkChooserStyleBlock(&state_, 0));
  EXPECT_EQ(count, STK_CHOOSER_PARTS);
  const std::u16string blue = Path("blue.png");
  const struct {
    const char* what;
    std::u16string from, to;
    int32_t changed;
  } renames[] = {
      {"another picture", Path("other.png"), blue, 0},
      {"no new name", sky, u"", 0},
      {"a new name too long for a picture", sky, std::u16string(261, u'x'), 0},
      {"the picture, its letter case aside", kvos::ToUtf16(dir_ + "/SKY.PNG"), blue, 2},
  };
  for (const auto& r : renames) EXPECT_EQ(mfBackgroundRenamed(r.from.c_str(), r.to.c_str()), r.changed) << r.what;
  for (const int32_t part : {0, 7}) {
    const MFSTYLEBLOCKSTR* b = stkChooserStyleBlock(&state_, part);
    EXPECT_EQ(std::u16string(b->picture.fileName), blue) << part;
    EXPECT_EQ(b->flags, 0x000D) << part;
    EXPECT_EQ(b->picture.loaded, 1) << part;
  }
  EXPECT_EQ(stkChooserStyleBlock(&state_, 8)->picture.fileName[0], 0);
  // The chooser closes: the register is empty and a rename reaches nothing.
  appChooserParts(&state_, STK_CHOOSER_PARTS_FREE);
  EXPECT_EQ(mfOpenChooserBlocks(&count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(mfBackgroundRenamed(blue.c_str(), sky.c_str()), 0);
}

}  // namespace
