/*
 * Checks how a picture object relies on the record behind it, and how the browse model takes
 * pictures in. Without a record, setters have no effect and getters give zeros. Adding to the
 * model copies the source's data into one block, and the model's own picture objects then refer to
 * records there.
 */
#include <gtest/gtest.h>

#include <string>

#include "bcbcc/picbrowse.h"

TEST(PicBrowse, PicturesWithoutARecordDoNothing) {
  bcPicBrowsePic p;
  p.SetSelected(true);
  p.SetPath(u"/x.png");
  p.SetRotation(9000);
  EXPECT_FALSE(p.GetSelected());
  EXPECT_EQ(p.GetRotation(), 0);
  // Filled with nonzero values so that the check shows GetCropRect writes zeros.
  RECT r{1, 2, 3, 4};
  p.GetCropRect(&r);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  GXCHAR path[261] = u"old";
  p.GetPath(path);
  EXPECT_EQ(path[0], 0);

  p.AllocBrowsePicStr();
  p.SetSelected(true);
  p.SetChecked(true);
  p.SetDeleted(false);
  // Selected gives 1 and checked gives 4, together 5.
  EXPECT_EQ(p.GetBrowsePicStr()->flags, 5u);
}

TEST(PicBrowse, AddedPicturesPointIntoTheirOwnCopies) {
  bcPicBrowse model;
  // SetSort returns the order it replaces.
  EXPECT_EQ(model.SetSort(GXPV_SORT(3)), GXPV_SORT_NONE);
  EXPECT_EQ(model.SetSort(GXPV_SORT(1)), GXPV_SORT(3));
  const char16_t* names[] = {u"/p/a.png", u"/p/b.png", u"/p/c.png"};
  for (const char16_t* n : names) {
    bcPicBrowsePic source;
    source.AllocBrowsePicStr();
    source.SetPath(n);
    source.SetName(n + 3);
    source.SetRotation(9000);
    source.SetChecked(true);
    model.AddPic(&source);
  }
  const GXPICBROWSE& block = model.GetBlock();
  ASSERT_EQ(block.count, 3);
  // Runs after the last add, so the earlier pictures must still point into the array where it
  // finally lies.
  for (int32_t k = 0; k < 3; ++k) {
    auto* pic = static_cast<bcPicBrowsePic*>(model.GetPictures()->Get(k));
    EXPECT_EQ(pic->GetBrowsePicStr(), &block.pictures[k]);
    EXPECT_EQ(std::u16string(block.pictures[k].path), names[k]);
    GXCHAR path[261];
    pic->GetPath(path);
    EXPECT_EQ(path[0], u'/');
    EXPECT_EQ(block.pictures[k].rotation, 9000);
    EXPECT_EQ(block.pictures[k].flags, 4u);
  }
}
