// Journey: the design rows of the sample project. The user opens the
// sample, changes a back side, saves twice and opens it again: both sides
// of every row are as they were made. A document whose back side was laid
// out by hand, field by field as the format has it, opens with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"
#include "windows/docio.h"
#include "windows/docstore.h"


namespace {

std::string Str(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string(); }

uint32_t Le(const std::string& f, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v * 256 + static_cast<uint8_t>(f[at + static_cast<size_t>(k)]);
  return v;
}
void PutLe(std::string& f, size_t at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) f[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// What a user sees of one side of a row.
struct Side {
  uint32_t flags, placement;
  std::string picture, background, schemeOverride;
  int32_t scale, zoom, collageFiles, collageOrder;
  bool operator==(const Side&) const = default;
};
// A picture kept in the document reads from the document's own file,
// whatever its name.
Side Seen(const LABELSIDESTR& s) {
  const bool kept = (s.flags & 1u) && (s.placement & 0x40u);
  return Side{s.flags, s.placement, kept ? "(kept in the document)" : Str(s.picture.fileName),
              Str(s.backgroundName), Str(s.schemeOverride), s.scale, s.zoom, s.collageFileCount,
              s.collageOrderCount};
}

// Both sides of every row of every block of every layout.
std::vector<Side> Rows(VIEWSTR* v) {
  std::vector<Side> out;
  LAYOUTSETSTR* set = v->document->layoutSet;
  for (int32_t n = 0; set && n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
      if (BLOCKSTR* block = mfBlock(set, n, b))
        for (int32_t r = 0; r < block->designCount; ++r)
          for (const LABELSIDESTR& s : block->rows[r].sides) out.push_back(Seen(s));
  return out;
}

class RowsJourney : public SampleJourney {
 protected:
  RowsJourney() : SampleJourney("rows") {}
};

// Saving the opened document over its own file and saving one open
// document twice are the save path's own journeys; here every save is
// of a document just opened, each under a new name.
TEST_F(RowsJourney, BackSidesSurviveTwoSavesAndAReopen) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  std::vector<Side> made = Rows(v);
  ASSERT_GE(made.size(), 4u);
  // The sample's rows show pictures on some sides.
  bool pictures = false;
  for (const Side& s : made) pictures |= !s.picture.empty() || !s.background.empty();
  EXPECT_TRUE(pictures);
  // The user gives the first row's back side a colour-scheme override,
  // saves, opens the file again, changes it again and saves again.
  const char16_t* const overrides[] = {u"Evening", u"Night"};
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    BLOCKSTR* block = mfBlock(v->document->layoutSet, 0, 0);
    ASSERT_NE(block, nullptr);
    ASSERT_GE(block->designCount, 1);
    gxCopyString(block->rows[0].sides[1].schemeOverride, overrides[step], MF_SIDE_TEXT);
    made[1].schemeOverride = Str(overrides[step]);
    const std::string name = "saved" + std::to_string(step) + ".kvd";
    ASSERT_EQ(Save(v, name), 1);
    v = Open(name);
    ASSERT_NE(v, nullptr);
    const std::vector<Side> read = Rows(v);
    ASSERT_EQ(read.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
      SCOPED_TRACE("side " + std::to_string(i));
      EXPECT_TRUE(read[i] == made[i]) << "picture " << read[i].picture << " / " << made[i].picture
                                      << ", scheme override " << read[i].schemeOverride << " / "
                                      << made[i].schemeOverride;
    }
  }
}

// The versioned block at the end of the sample: the first back side's
// chunk replaced by one laid out by hand from the format's tables (each
// write its 4-byte stream position and its bytes, items of version 2):
// a picture file "hand.png" placed centred at 70 %, no collage, no
// scheme texts.
TEST_F(RowsJourney, AHandLaidBackSideOpens) {
  std::string file = sample_;
  size_t block = 0;
  for (size_t e = 24; e + 8 <= file.size(); e += 8)
    if (Le(file, e, 2) == 29) block = Le(file, e + 4, 4);
  ASSERT_NE(block, 0u);
  ASSERT_EQ(Le(file, block, 4), 0xFE1F0106u);
  ASSERT_EQ(Le(file, block + 8, 4), 4097u);
  const size_t payload = block + 64;
  const size_t payloadEnd = payload + Le(file, block + 12, 4);
  ASSERT_EQ(payloadEnd, file.size());  // the block ends the file
  // The first chunk whose first item is of version 2 is a back side.
  size_t chunk = payload;
  while (chunk + 10 <= payloadEnd && static_cast<uint8_t>(file[chunk + 8]) != 2) chunk += 8 + Le(file, chunk + 4, 4);
  ASSERT_LT(chunk + 10, payloadEnd);
  const uint32_t key = Le(file, chunk, 4);
  const size_t chunkEnd = chunk + 8 + Le(file, chunk + 4, 4);
  std::string data;
  auto write = [&](const std::string& bytes) {
    std::string w(4, '\0');
    PutLe(w, 0, key, 4);
    data += w + bytes;
  };
  auto u16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  std::string units;
  for (char c : std::string("hand.png")) units += u16(static_cast<uint8_t>(c));
  write(u16(8));                      // background text: 8 units
  write(units);
  write(u16(0));                      // no collage files
  write(u16(0));                      // no collage order
  write(u16(0));                      // no collage pattern
  write(u16(0));                      // pattern period
  std::string side(286, '\0');        // side record
  PutLe(side, 0, 0x000D, 2);          // picture, flags 12
  PutLe(side, 2, 0x0001, 2);          // centred
  PutLe(side, 260, 70, 2);            // scale 70 %
  write(side);
  write(std::string(16, '\0'));       // no collage
  write(u16(0));                      // no scheme override
  write(u16(0));                      // no scheme name
  std::string items;
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    items += std::string{2, static_cast<char>(n)} + data.substr(at, n);
  }
  std::string replaced = file.substr(chunk, 4) + std::string(4, '\0') + items;
  PutLe(replaced, 4, static_cast<uint32_t>(items.size()), 4);
  file = file.substr(0, chunk) + replaced + file.substr(chunkEnd);
  PutLe(file, block + 12, static_cast<uint32_t>(file.size() - payload), 4);
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/hand.kvd", file));
  VIEWSTR* v = Open("hand.kvd");
  ASSERT_NE(v, nullptr);
  // The row whose back side it was shows the hand-laid picture.
  bool found = false;
  LAYOUTSETSTR* set = v->document->layoutSet;
  for (int32_t n = 0; set && n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
      if (BLOCKSTR* blk = mfBlock(set, n, b))
        for (int32_t r = 0; r < blk->designCount; ++r) {
          const LABELSIDESTR& s = blk->rows[r].sides[1];
          if (Str(s.picture.fileName) != "hand.png") continue;
          found = true;
          EXPECT_EQ(s.flags & 1u, 1u);
          EXPECT_EQ(s.scale, 70);
          EXPECT_EQ(s.collageFileCount, 0);
        }
  EXPECT_TRUE(found);
}

}  // namespace
