// Moving an object of the sample project with the pointer tool, saving,
// undoing the move and saving again: the two saved files differ only where
// the moved frame's place is stored, its rectangle first, whose fields are
// found by their bytes as the object head lays them out (type, flags, then
// x, y, width and height as little-endian 16-bit values) with the numbers
// worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "kvtest.h"
#include "toolrun.h"

namespace {

// Every offset at which the eight bytes of a rectangle (x, y, width,
// height as little-endian i16) stand in a file.
std::vector<size_t> RectOffsets(const std::string& bytes, int32_t x, int32_t y, int32_t w, int32_t h) {
  std::string needle;
  for (int32_t v : {x, y, w, h}) {
    needle += static_cast<char>(v & 0xFF);
    needle += static_cast<char>((v >> 8) & 0xFF);
  }
  std::vector<size_t> at;
  for (size_t i = bytes.find(needle); i != std::string::npos; i = bytes.find(needle, i + 1)) at.push_back(i);
  return at;
}

TEST(ObjectMoveJourney, MoveSaveUndoSaveDifferOnlyInTheRectangle) {
  const std::string dir = kvtest::NewTempDir("objmove");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  // The first text frame's page lists, front to back, a table, a group and
  // then the frame at (8200, 7200), 2400 x 1200, which nothing in front of
  // it covers at (8300, 7300). The pointer tool presses there and drags by
  // (+600, +300); without grid snapping the frame lands at (8800, 7500).
  const std::string drag = "tool 5\nobj-click 8300 7300\nobj-drag 8300 7300 8900 7600\n";
  kvtest::WriteFile(dir + "/move.txt", drag);
  kvtest::WriteFile(dir + "/undo.txt", drag + "undo\n");
  const ToolRun moved = RunTool("kvedit", "'" + dir + "/summer.kvd' '" + dir + "/move.txt' '" + dir + "/moved.kvd'");
  ASSERT_EQ(moved.status, 0);
  const ToolRun undone =
      RunTool("kvedit", "'" + dir + "/summer.kvd' '" + dir + "/undo.txt' '" + dir + "/undone.kvd'");
  ASSERT_EQ(undone.status, 0);
  bool sawMoved = false, sawBack = false;
  for (const std::string& l : moved.lines) sawMoved |= l == "object 2 text frame 8800 7500 2400 1200";
  for (const std::string& l : undone.lines) sawBack |= l == "object 2 text frame 8200 7200 2400 1200";
  EXPECT_TRUE(sawMoved);
  EXPECT_TRUE(sawBack);

  const std::string a = kvtest::ReadFile(dir + "/moved.kvd");
  const std::string b = kvtest::ReadFile(dir + "/undone.kvd");
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  // The frame's rectangle stands once in each file, at the same offset.
  const std::vector<size_t> inMoved = RectOffsets(a, 8800, 7500, 2400, 1200);
  const std::vector<size_t> inUndone = RectOffsets(b, 8200, 7200, 2400, 1200);
  ASSERT_EQ(inMoved.size(), 1u);
  ASSERT_EQ(inUndone.size(), 1u);
  EXPECT_EQ(inMoved[0], inUndone[0]);
  EXPECT_TRUE(RectOffsets(a, 8200, 7200, 2400, 1200).empty());
  // Only x and y differ: 8800 = 0x2260 against 8200 = 0x2008, 7500 =
  // 0x1D4C against 7200 = 0x1C20; the head's type word (1, a text frame)
  // is four bytes before x.
  const size_t x = inMoved[0];
  ASSERT_GE(x, 4u);
  EXPECT_EQ(static_cast<uint8_t>(a[x - 4]), 1);
  EXPECT_EQ(static_cast<uint8_t>(a[x - 3]), 0);
  const uint8_t movedBytes[4] = {0x60, 0x22, 0x4C, 0x1D}, backBytes[4] = {0x08, 0x20, 0x20, 0x1C};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(static_cast<uint8_t>(a[x + k]), movedBytes[k]) << k;
    EXPECT_EQ(static_cast<uint8_t>(b[x + k]), backBytes[k]) << k;
  }
  // Every other difference is the frame's corner saved again with its text
  // store's layout area: (x, y) alone and the area's left, top, right and
  // bottom, (8800, 7500, 11200, 8700) against (8200, 7200, 10600, 8400);
  // nothing else changed.
  std::vector<bool> explained(a.size(), false);
  auto explain = [&](std::initializer_list<int32_t> now, std::initializer_list<int32_t> before) {
    std::string n, o;
    for (int32_t v : now) n += {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    for (int32_t v : before) o += {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    int32_t found = 0;
    for (size_t i = a.find(n); i != std::string::npos; i = a.find(n, i + 1)) {
      if (b.compare(i, o.size(), o) != 0) continue;
      for (size_t k = 0; k < n.size(); ++k) explained[i + k] = true;
      ++found;
    }
    return found;
  };
  EXPECT_EQ(explain({8800, 7500, 2400, 1200}, {8200, 7200, 2400, 1200}), 1);
  EXPECT_GE(explain({8800, 7500, 11200, 8700}, {8200, 7200, 10600, 8400}), 1);
  explain({8800, 7500}, {8200, 7200});
  size_t differing = 0, firstOther = std::string::npos;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i] || explained[i]) continue;
    ++differing;
    if (firstOther == std::string::npos) firstOther = i;
  }
  EXPECT_EQ(differing, 0u) << "first other difference at " << firstOther;
}

// The designer lays out every object of a document it opens: a file saved
// straight after opening is saved again byte for byte once reopened, and
// a move of a text frame followed by its undo saves those same bytes (the
// undo lays the frame out where it stands, as the opening did). The file
// keeps the path it was opened from, so every run opens the same path.
TEST(ObjectMoveJourney, AMoveAndItsUndoSaveTheOpenedFilesBytes) {
  const std::string dir = kvtest::NewTempDir("objmove-open");
  const std::string sample = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
  kvtest::WriteFile(dir + "/none.txt", "tool 5\n");
  kvtest::WriteFile(dir + "/undo.txt", "tool 5\nobj-click 8300 7300\nobj-drag 8300 7300 8900 7600\nundo\n");
  auto run = [&](const std::string& opened, const std::string& script, const std::string& to) {
    kvtest::WriteFile(dir + "/open.kvd", opened);
    const ToolRun r = RunTool("kvedit", "'" + dir + "/open.kvd' '" + dir + "/" + script + "' '" + dir + "/" + to + "'");
    EXPECT_EQ(r.status, 0) << script << " " << to;
    return kvtest::ReadFile(dir + "/" + to);
  };
  const std::string opened = run(sample, "none.txt", "opened.kvd");
  ASSERT_FALSE(opened.empty());
  EXPECT_TRUE(run(opened, "none.txt", "again.kvd") == opened) << "saved, reopened and saved again";
  const std::string undone = run(sample, "undo.txt", "undone.kvd");
  ASSERT_EQ(undone.size(), opened.size());
  size_t first = 0;
  while (first < opened.size() && opened[first] == undone[first]) ++first;
  EXPECT_EQ(first, opened.size()) << "moved and moved back: first difference at byte " << first;
}

}  // namespace

// The sample opened as it is, with no design area set by hand: a move with
// grid snapping on lands within half a grid step of where the pointer put
// the frame, and a vertical guide dropped inside the page is kept, both
// after a save and a reopen. (The snap keeps positions inside the current
// design's area, so an opened document must have that area.)
TEST(ObjectMoveJourney, AnOpenedSampleSnapsAMoveNearThePointerAndKeepsANewGuide) {
  const std::string dir = kvtest::NewTempDir("objmovegrid");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  // Frame 2 at (8200, 7200), pressed at (8300, 7300) and dragged by
  // (+600, +300): unsnapped it would land at (8800, 7500).
  kvtest::WriteFile(dir + "/move.txt",
                    "tool 5\ngrid 600\nobj-click 8300 7300\nobj-drag 8300 7300 8900 7600\n"
                    "guide-add v 9000\nguides\n");
  kvtest::WriteFile(dir + "/look.txt", "objects\nguides\n");
  const ToolRun moved = RunTool("kvedit", "'" + dir + "/summer.kvd' '" + dir + "/move.txt' '" + dir + "/moved.kvd'");
  ASSERT_EQ(moved.status, 0);
  const ToolRun reopened = RunTool("kvedit", "'" + dir + "/moved.kvd' '" + dir + "/look.txt'");
  ASSERT_EQ(reopened.status, 0);
  for (const ToolRun* run : {&moved, &reopened}) {
    int32_t x = INT32_MIN, y = INT32_MIN;
    bool guide = false;
    for (const std::string& l : run->lines) {
      std::sscanf(l.c_str(), "object 2 text frame %d %d", &x, &y);
      guide |= l.rfind("master guides v ", 0) == 0 || l.rfind("guides v ", 0) == 0;
    }
    std::string all;
    for (const std::string& l : run->lines) all += l + "\n";
    EXPECT_LE(std::abs(x - 8800), 300) << all;
    EXPECT_LE(std::abs(y - 7500), 300) << all;
    EXPECT_TRUE(guide) << all;
  }
}
