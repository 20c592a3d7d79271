// The picture properties dialog as a user runs it on the sample project:
// the sample's picture selected, Object Properties sent to the design view
// as its menu sends it, one control changed in the dialog, OK, the project
// saved. The picture's stored record must differ from the one saved before
// only in the bytes of that attribute and equal a record built here from
// the store's record layout (the 24-byte head, then four i16 margins, four
// i16 border allowances, the 40-byte box, the u16 flag word, two option
// bytes, two colour indexes, four i16 crops, the i32 data length, four i16
// for the placement, the u16 rotation, u16 word A, the u16 natural width
// and height, u16 word B, the i32 second colour, u16 word C (bits 0x70),
// u16 word D, the u16 of the object's option bits 0x7000, u16 words E and
// F). Undo gives back the saved bytes, and Cancel leaves them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"
#include "objdialogboard.h"

namespace {

using namespace objdialogs;

constexpr size_t kHead = 24, kPicture = 106;

// The picture record of the store's layout, from the object as it is in
// memory; the data length is the one the file holds.
std::string PictureRecord(const PICTURESTR* p, uint32_t length) {
  const GXPICSTR* pic = p->picture;
  std::string r;
  for (int32_t m : {p->marginLeft, p->marginTop, p->marginRight, p->marginBottom}) Put16(&r, static_cast<uint32_t>(m));
  for (int16_t a : p->insets) Put16(&r, static_cast<uint16_t>(a));
  for (const BORDERLINESTR& l : p->border.sides) {
    Put8(&r, l.kind);
    Put8(&r, l.color);
    for (uint16_t w : l.width) Put16(&r, w);
  }
  Put16(&r, p->border.freeWord);
  const SHADESTR& s = p->border.shade;
  for (uint8_t b : {s.reserved, s.kind, s.value1, s.value2, s.color1, s.color2}) Put8(&r, b);
  Put16(&r, static_cast<uint16_t>((pic->flags & ~GXPIC_TEMPORARY) | 0x1000 | GXPIC_COMPRESSED |
                                  (p->missingFile ? 0x4000 : 0)));
  Put8(&r, p->byteA);
  Put8(&r, p->byteB);
  Put8(&r, p->colour1);
  Put8(&r, p->colour2);
  for (int32_t c : pic->crop) Put16(&r, static_cast<uint16_t>(c));
  Put32(&r, length);
  for (int32_t v : {p->pictureX, p->pictureY, p->pictureWidth, p->pictureHeight}) Put16(&r, static_cast<uint32_t>(v));
  Put16(&r, static_cast<uint16_t>(p->rotation));
  Put16(&r, p->wordA);
  Put16(&r, pic->naturalWidth);
  Put16(&r, pic->naturalHeight);
  Put16(&r, p->wordB);
  Put32(&r, pic->colour2);
  Put16(&r, pic->displayFlags & 0x70);
  Put16(&r, p->wordD);
  Put16(&r, p->options & 0x7000);
  Put16(&r, p->wordE);
  Put16(&r, p->wordF);
  return r;
}

class PictureDialogJourney : public Board {
 protected:
  PICTURESTR* Picture() {
    for (OBJECTSTR* o = view_->document->pages[tree_.page].firstObject; o; o = o->next)
      if (o->type == OBJ_PICTURE) return static_cast<PICTURESTR*>(o);
    return nullptr;
  }
  void Select(OBJECTSTR* o) { Board::Select({o}); }
};

TEST_F(PictureDialogJourney, MirrorThePictureCancelOkAndUndo) {
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  Select(picture);
  const std::string before = Save();
  const size_t p0 = FindRecord(before, picture);
  ASSERT_NE(p0, std::string::npos);
  const uint32_t length = static_cast<uint8_t>(before[p0 + kHead + 70]) |
                          static_cast<uint32_t>(static_cast<uint8_t>(before[p0 + kHead + 71])) << 8 |
                          static_cast<uint32_t>(static_cast<uint8_t>(before[p0 + kHead + 72])) << 16 |
                          static_cast<uint32_t>(static_cast<uint8_t>(before[p0 + kHead + 73])) << 24;
  EXPECT_EQ(Hex(before.substr(p0 + kHead, kPicture)), Hex(PictureRecord(picture, length)));

  // Cancelled: nothing changes.
  Answer("dialog 2013: set 43 1; set 8 300; cancel");
  Command(548);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_TRUE(Save() == before);

  // Mirrored left to right: the one bit of word C, nothing else.
  Answer("dialog 2013: set 43 1; ok");
  Command(548);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  const std::string after = Save();
  const size_t p1 = FindRecord(after, picture);
  ASSERT_NE(p1, std::string::npos);
  EXPECT_EQ(Changed(before, p0, after, p1, kHead + kPicture), std::vector<size_t>{kHead + 96});
  EXPECT_EQ(static_cast<uint8_t>(after[p1 + kHead + 96]) & 0x70, 0x10);
  EXPECT_EQ(Hex(after.substr(p1 + kHead, kPicture)), Hex(PictureRecord(picture, length)));
  EXPECT_EQ(after.size(), before.size());

  Command(336);  // Undo
  EXPECT_TRUE(Save() == before);
}

TEST_F(PictureDialogJourney, LeftMarginOfThePicture) {
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  Select(picture);
  const std::string before = Save();
  const size_t p0 = FindRecord(before, picture);
  ASSERT_NE(p0, std::string::npos);
  const int32_t margin = picture->marginLeft, x = picture->x, content = picture->x + picture->pictureX;
  // A wider left margin: the picture stays where it is, the outer
  // rectangle grows to the left by the difference.
  Answer("dialog 2013: set 8 " + std::to_string(margin + 120) + "; ok");
  Command(548);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(picture->marginLeft, margin + 120);
  EXPECT_EQ(picture->x + picture->pictureX, content);
  EXPECT_EQ(picture->x, x - 120);
  const std::string after = Save();
  const size_t p1 = FindRecord(after, picture);
  ASSERT_NE(p1, std::string::npos);
  EXPECT_EQ(static_cast<uint8_t>(after[p1 + kHead]) | static_cast<uint8_t>(after[p1 + kHead + 1]) << 8, margin + 120);
  Command(336);  // Undo
  EXPECT_TRUE(Save() == before);
}

}  // namespace
