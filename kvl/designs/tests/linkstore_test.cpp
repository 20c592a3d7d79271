// The stored form of a design row's object links, against bytes laid out
// by hand from the links block's tables: per side a u16 presence word and,
// when 1, the live group's links and the remembered links of its name,
// each run closed by the 8-byte end record. A row saved, read and saved
// again gives the same bytes, an empty live group included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/objtypes.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The end record: id 0, type -1.
void End(Bytes& b) {
  Put32(b, 0);
  Put32(b, 0xFFFFFFFFu);
}
// A line's link (type 4: the 22-byte state heads only): the edited state
// at x, the generated state at x + 100, both 200 x 10, flags 0.
void Line(Bytes& b, int32_t id, int32_t x) {
  Put32(b, static_cast<uint32_t>(id));
  Put32(b, OBJ_LINE);
  for (int32_t at : {x, x + 100}) {
    for (int32_t v : {at, 50, 200, 10, 0}) Put32(b, static_cast<uint32_t>(v));
    Put16(b, 0);
  }
}

LINKNODESTR* AddLine(LINKGROUPSTR* g, int32_t id, int32_t x) {
  auto* l = static_cast<LINKNODESTR*>(vmAlloc(sizeof(LINKNODESTR), 1));
  l->id = id;
  l->type = OBJ_LINE;
  l->edited = LINKSTATESTR{};
  l->edited.x = x, l->edited.y = 50, l->edited.width = 200, l->edited.height = 10;
  l->generated = l->edited;
  l->generated.x = x + 100;
  l->next = g->first;
  g->first = l;
  return l;
}

Bytes Write(LABELDESIGNSTR* row) {
  GXFILE w = gxOpen(nullptr, "wm");
  EXPECT_NE(w, nullptr);
  EXPECT_EQ(mfWriteObjectLinks(w, row), 1);
  const uint32_t size = static_cast<uint32_t>(gxTell(w));
  void* data = gxCloseMem(w);
  Bytes out(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  vmFree(data);
  return out;
}

// Reads `bytes` into a fresh row named like `name`; the whole block read.
bool Read(const Bytes& bytes, char16_t* name, LABELDESIGNSTR* row) {
  mfInitDesignRow(row);
  row->entryNames[0] = name;
  row->layoutName = name;
  GXFILE r = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const bool ok = mfReadObjectLinks(r, nullptr, row) == 1;
  EXPECT_EQ(gxTell(r), static_cast<int32_t>(bytes.size()));
  gxClose(r);
  return ok;
}

void FreeLinks(LABELDESIGNSTR* row) {
  for (LABELSIDESTR& side : row->sides) {
    mfFreeLinkList(&side.liveLinks);
    mfFreeLinkList(&side.keptLinks);
  }
}

TEST(LinkStore, RowsSaveAsTheTablesSayAndTheSameAfterReading) {
  char16_t wide[] = u"Wide";
  struct Case {
    const char* what;
    // Per side: 0 no live group, 1 an empty one, 2 two links live and one
    // remembered under the live group's name.
    int front, back;
  } cases[] = {
      {"no links", 0, 0},
      {"an empty live group on the front", 1, 0},
      {"empty live groups on both sides", 1, 1},
      {"links on the back", 0, 2},
      {"links on the front, an empty group on the back", 2, 1},
  };
  for (const Case& c : cases) {
    LABELDESIGNSTR row{};
    mfInitDesignRow(&row);
    row.entryNames[0] = wide;
    Bytes golden;
    const int kinds[2] = {c.front, c.back};
    for (int s = 0; s < 2; ++s) {
      LABELSIDESTR& side = row.sides[s];
      if (kinds[s] == 0) {
        Put16(golden, 0);
        continue;
      }
      LINKGROUPSTR* live = mfFindLinkGroup(nullptr, &side.liveLinks, wide, 1);
      ASSERT_NE(live, nullptr);
      Put16(golden, 1);
      if (kinds[s] == 2) {
        // Written from the group's first link: 7 (at 300) before 3 (at 100).
        AddLine(live, 3, 100);
        AddLine(live, 7, 300);
        LINKGROUPSTR* kept = mfFindLinkGroup(nullptr, &side.keptLinks, wide, 1);
        AddLine(kept, 9, 900);
        Line(golden, 7, 300);
        Line(golden, 3, 100);
        End(golden);
        Line(golden, 9, 900);
        End(golden);
      } else {
        End(golden);
        End(golden);
      }
    }
    const Bytes first = Write(&row);
    EXPECT_EQ(first, golden) << c.what;

    LABELDESIGNSTR back{};
    ASSERT_TRUE(Read(first, wide, &back)) << c.what;
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(back.sides[s].liveLinks != nullptr, kinds[s] != 0) << c.what << ", side " << s;
      if (kinds[s] == 2) {
        // Read at the head: the order reversed.
        const LINKNODESTR* l = back.sides[s].liveLinks->first;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->id, 3) << c.what;
        EXPECT_EQ(l->generated.x, 200) << c.what;
      }
    }
    // Saved again: the links in the reversed order, everything else the
    // same; a third time the first order and the first bytes.
    LABELDESIGNSTR third{};
    ASSERT_TRUE(Read(Write(&back), wide, &third)) << c.what;
    EXPECT_EQ(Write(&third), first) << c.what;
    if (c.front != 2 && c.back != 2) {
      EXPECT_EQ(Write(&back), first) << c.what << ": nothing to reverse";
    }
    FreeLinks(&row);
    FreeLinks(&back);
    FreeLinks(&third);
  }
}

// A presence word other than 0 or 1 is refused.
TEST(LinkStore, APresenceWordOtherThanZeroOrOneIsRefused) {
  char16_t wide[] = u"Wide";
  for (uint32_t word : {2u, 0x100u, 0xFFFFu}) {
    Bytes b;
    Put16(b, word);
    Put16(b, 0);
    LABELDESIGNSTR row{};
    mfInitDesignRow(&row);
    row.entryNames[0] = wide;
    GXFILE r = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
    EXPECT_EQ(mfReadObjectLinks(r, nullptr, &row), 0) << word;
    gxClose(r);
    FreeLinks(&row);
  }
}

}  // namespace
