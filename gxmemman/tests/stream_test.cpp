#include "gxmemman/stream.h"
#include "kvos/codepage.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kvos/utf.h"
#include "kvtest.h"

namespace {

std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// Reads everything left in a stream as bytes.
std::string ReadRest(GXFILE s) {
  std::string out;
  char buf[4096];
  int32_t n;
  while ((n = gxRead(buf, 1, sizeof buf, s)) > 0) out.append(buf, n);
  return out;
}

// ---- opening plain files ----

struct ModeCase {
  const char* mode;
  bool exists;        // the file holds "hello" before the open
  bool opens;
  const char* after;  // file contents after writing "XY" (null: no write)
  int64_t tell;       // position right after opening
};

TEST(StreamOpen, PlainFileModes) {
  const ModeCase cases[] = {
      {"r", true, false, nullptr, 0},       // no "b"
      {"b", true, false, nullptr, 0},       // no access
      {"rb", true, true, nullptr, 0},
      {"rb", false, false, nullptr, 0},     // open-existing
      {"Rb", true, true, nullptr, 0},
      {"rbe", true, true, nullptr, 0},
      {"rbs", true, true, nullptr, 0},
      {"rbq", true, false, nullptr, 0},     // unknown letter
      {"wb", true, true, "XY", 0},          // create-always truncates
      {"wb", false, true, "XY", 0},
      {"Wb", true, true, "XY", 0},
      {"w+b", true, true, "XYllo", 0},      // open-always keeps the data
      {"rb+", true, true, "XYllo", 0},
      {"rb+", false, true, "XY", 0},        // and creates a missing file
      {"ab", true, true, "helloXY", 5},     // position at the end
      {"ab", false, true, "XY", 0},
      {"wab", true, false, nullptr, 0},     // no valid creation disposition
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.exists ? " existing" : " missing"));
    std::string path = kvtest::NewTempDir() + "/f.bin";
    if (c.exists) {
      ASSERT_TRUE(kvtest::WriteFile(path, "hello"));
    }
    GXFILE s = gxOpen(W(path).c_str(), c.mode);
    ASSERT_EQ(s != nullptr, c.opens);
    if (!s) continue;
    EXPECT_EQ(gxFileType(s), GX_FILETYPE_FILE);
    EXPECT_EQ(gxTell64(s), c.tell);
    if (c.after) {
      EXPECT_EQ(gxWrite("XY", 1, 2, s), 2);
    }
    EXPECT_EQ(gxFileError(s), 0);
    EXPECT_NE(gxClose(s), 0);
    if (c.after) {
      EXPECT_EQ(kvtest::ReadFile(path), c.after);
    }
  }
}

TEST(StreamOpen, RefusesDirectoriesAndOverlongPaths) {
  std::string dir = kvtest::NewTempDir();
  EXPECT_EQ(gxOpen(W(dir).c_str(), "rb"), nullptr);
  std::u16string longPath = W(dir + "/") + std::u16string(300, u'a');
  EXPECT_EQ(gxOpen(longPath.c_str(), "wb"), nullptr);
}

TEST(StreamOpen, BackslashIsASeparator) {
  std::string dir = kvtest::NewTempDir();
  ASSERT_TRUE(kvtest::WriteFile(dir + "/sub.bin", "abc"));
  std::u16string path = W(dir) + u"\\sub.bin";
  GXFILE s = gxOpen(path.c_str(), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadRest(s), "abc");
  gxClose(s);
}

// ---- the buffered file backend keeps positions exact ----

// Field-by-field writing and reading in 2- and 4-byte items across many
// buffer windows, with an overwrite behind the end: every item lands where
// the position said.
TEST(StreamFile, SmallItemsAcrossBufferWindows) {
  for (uint32_t item : {2u, 4u}) {
    SCOPED_TRACE(item);
    std::string path = kvtest::NewTempDir() + "/items.bin";
    GXFILE s = gxOpen(W(path).c_str(), "w+b");
    ASSERT_NE(s, nullptr);
    const uint32_t count = 3 * 65536 / item + 7;
    // Items are taken from the low bytes of a 64-bit value (little-endian).
    for (uint64_t i = 0; i < count; ++i) ASSERT_EQ(gxWrite(&i, item, 1, s), 1);
    ASSERT_EQ(gxSeek(s, 10 * item, 0), 0);
    const uint64_t marker = 0xFFFFFFFFu;
    ASSERT_EQ(gxWrite(&marker, item, 1, s), 1);
    ASSERT_EQ(gxSeek(s, 0, 2), 0);
    const uint64_t last = count;
    ASSERT_EQ(gxWrite(&last, item, 1, s), 1);
    EXPECT_EQ(gxTell64(s), int64_t(count + 1) * item);
    ASSERT_EQ(gxClose(s), 1);
    s = gxOpen(W(path).c_str(), "rb");
    ASSERT_NE(s, nullptr);
    const uint32_t mask = item == 4 ? 0xFFFFFFFFu : 0xFFFFu;
    for (uint32_t i = 0; i <= count; ++i) {
      uint64_t v = 0;
      ASSERT_EQ(gxRead(&v, item, 1, s), 1) << i;
      const uint32_t want = i == 10 ? uint32_t(marker) : i == count ? count : i;
      ASSERT_EQ(uint32_t(v), want & mask) << i;
    }
    uint32_t v;
    EXPECT_EQ(gxRead(&v, item, 1, s), 0);
    gxClose(s);
  }
}

TEST(StreamFile, RandomOperationsMatchAModel) {
  std::string path = kvtest::NewTempDir() + "/model.bin";
  GXFILE s = gxOpen(W(path).c_str(), "w+b");
  ASSERT_NE(s, nullptr);
  std::string model;
  uint64_t pos = 0;
  std::mt19937 rng(7);
  for (int step = 0; step < 3000; ++step) {
    int op = rng() % 4;
    if (op == 0 || op == 1) {  // write a field, sometimes a large one
      size_t n = rng() % 8 == 0 ? 1 + rng() % 150000 : 1 + rng() % 12;
      std::string data(n, '\0');
      for (char& ch : data) ch = static_cast<char>(rng());
      ASSERT_EQ(gxWrite(data.data(), 1, static_cast<uint32_t>(n), s), static_cast<int32_t>(n));
      if (model.size() < pos + n) model.resize(pos + n, '\0');
      model.replace(pos, n, data);
      pos += n;
    } else if (op == 2) {  // read
      size_t n = 1 + rng() % 70000;
      std::string got(n, '\0');
      int32_t r = gxRead(got.data(), 1, static_cast<uint32_t>(n), s);
      size_t expect = pos < model.size() ? std::min(n, model.size() - pos) : 0;
      ASSERT_EQ(r, static_cast<int32_t>(expect));
      ASSERT_EQ(got.substr(0, expect), expect ? model.substr(pos, expect) : std::string());
      pos += expect;
    } else {  // seek, also past the end
      int origin = rng() % 3;
      int64_t target = static_cast<int64_t>(rng() % (model.size() + 100));
      int64_t off = origin == 0 ? target
                    : origin == 1 ? target - static_cast<int64_t>(pos)
                                  : target - static_cast<int64_t>(model.size());
      ASSERT_EQ(gxSeek(s, off, origin), 0);
      pos = static_cast<uint64_t>(target);
    }
    ASSERT_EQ(gxTell64(s), static_cast<int64_t>(pos));
  }
  EXPECT_EQ(gxSeek(s, -1, 0), -1);
  EXPECT_EQ(gxSeek(s, 0, 7), -1);
  EXPECT_EQ(gxCommit(s), 0);
  EXPECT_NE(gxClose(s), 0);
  EXPECT_EQ(kvtest::ReadFile(path), model);
}

// Items of mixed sizes written and read through the field window, with
// seeks to either side of the library's 64 KiB buffer edges, byte reads and
// writes, and the position asked for only now and then (asking folds the
// window in, so a test that asks after every step never sees a window that
// stays open across operations).
TEST(StreamFile, MixedItemsAtBufferEdgesMatchAModel) {
  const std::string path = kvtest::NewTempDir() + "/items.bin";
  GXFILE s = gxOpen(W(path).c_str(), "w+b");
  ASSERT_NE(s, nullptr);
  std::string model;
  uint64_t pos = 0;
  std::mt19937 rng(11);
  const uint32_t sizes[] = {1, 2, 3, 4, 8, 2, 4};
  auto nearEdge = [&]() -> uint64_t {
    const uint64_t edge = 65536ull * (1 + rng() % 3);
    const uint64_t t = edge - 9 + rng() % 18;
    return std::min<uint64_t>(t, model.size());
  };
  // Three buffers' worth to start with, so that every edge can be reached.
  model.resize(3 * 65536 + 100);
  for (char& ch : model) ch = static_cast<char>(rng());
  ASSERT_EQ(gxWrite(model.data(), 1, static_cast<uint32_t>(model.size()), s), static_cast<int32_t>(model.size()));
  pos = model.size();
  for (int step = 0; step < 20000; ++step) {
    const int op = static_cast<int>(rng() % 16);
    const uint32_t size = sizes[rng() % (sizeof sizes / sizeof sizes[0])];
    if (op < 7) {  // write items
      const uint32_t count = rng() % 8 == 0 ? 1 + rng() % 40 : 1;
      std::string data(size * count, '\0');
      for (char& ch : data) ch = static_cast<char>(rng());
      ASSERT_EQ(gxWrite(data.data(), size, count, s), static_cast<int32_t>(count)) << step;
      if (model.size() < pos + data.size()) model.resize(pos + data.size(), '\0');
      model.replace(pos, data.size(), data);
      pos += data.size();
    } else if (op < 12) {  // read items; a partial item at the end counts as none
      const uint32_t count = rng() % 8 == 0 ? 1 + rng() % 40 : 1;
      std::string got(size * count, '\0');
      const int32_t r = gxRead(got.data(), size, count, s);
      const uint64_t have = pos < model.size() ? std::min<uint64_t>(got.size(), model.size() - pos) : 0;
      ASSERT_EQ(r, static_cast<int32_t>(have / size)) << step;
      ASSERT_EQ(got.substr(0, have), model.substr(std::min<uint64_t>(pos, model.size()), have)) << step;
      pos += have;
    } else if (op == 12) {  // a byte read or written
      if (rng() % 2) {
        const int want = pos < model.size() ? static_cast<uint8_t>(model[pos]) : -1;
        ASSERT_EQ(gxGetByte(s), want) << step;
        if (want >= 0) ++pos;
      } else {
        const int b = static_cast<int>(rng() % 256);
        ASSERT_EQ(gxPutByte(b, s), b) << step;
        if (model.size() < pos + 1) model.resize(pos + 1, '\0');
        model[pos++] = static_cast<char>(b);
      }
    } else if (op == 13) {  // tell
      ASSERT_EQ(gxTell64(s), static_cast<int64_t>(pos)) << step;
    } else if (op == 14) {  // flush: the file holds the model's bytes
      ASSERT_EQ(gxFlush(s), 0);
      ASSERT_EQ(kvtest::ReadFile(path), model) << step;
    } else {  // seek, mostly next to a buffer edge
      const uint64_t target = rng() % 3 ? nearEdge() : rng() % (model.size() + 1);
      const int origin = static_cast<int>(rng() % 3);
      const int64_t off = origin == 0   ? static_cast<int64_t>(target)
                          : origin == 1 ? static_cast<int64_t>(target) - static_cast<int64_t>(pos)
                                        : static_cast<int64_t>(target) - static_cast<int64_t>(model.size());
      ASSERT_EQ(gxSeek(s, off, origin), 0) << step;
      pos = target;
    }
  }
  EXPECT_EQ(gxTell64(s), static_cast<int64_t>(pos));
  EXPECT_NE(gxClose(s), 0);
  EXPECT_EQ(kvtest::ReadFile(path), model);
}

// Long runs of small items in order (which give the handle its larger
// buffer) between seeks, rewrites, reads and flushes anywhere in a file of a
// few megabytes: the stream reads what the model holds and the file ends as
// the model. Fixed seeds, then a fresh one each run (printed; keep one that
// fails as fixed).
TEST(StreamFile, LongRunsBetweenSeeksMatchAModel) {
  std::vector<uint32_t> seeds = {54, 20261216};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed %u\n", seeds.back());
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string path = kvtest::NewTempDir() + "/runs.bin";
    GXFILE s = gxOpen(W(path).c_str(), "w+b");
    ASSERT_NE(s, nullptr);
    std::mt19937 rng(seed);
    std::string model;
    uint64_t pos = 0;
    auto seekTo = [&](uint64_t target) {
      ASSERT_EQ(gxSeek(s, static_cast<int64_t>(target), 0), 0);
      pos = target;
    };
    for (int step = 0; step < 40 && !::testing::Test::HasFailure(); ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const int op = static_cast<int>(rng() % 6);
      const uint32_t item = rng() % 2 ? 2 : 1 + rng() % 9;
      // A run of up to 1.5 MB: past the streak that grows the buffer and
      // across the larger buffer's edge.
      const uint64_t run = item * (1 + rng() % (1536u * 1024 / item));
      if (op < 2) {  // write a run, over what is there and past the end
        for (uint64_t k = 0; k < run; k += item) {
          uint8_t b[9];
          for (uint32_t j = 0; j < item; ++j) b[j] = static_cast<uint8_t>(rng());
          ASSERT_EQ(gxWrite(b, item, 1, s), 1) << k;
          if (model.size() < pos + item) model.resize(pos + item, '\0');
          model.replace(pos, item, reinterpret_cast<const char*>(b), item);
          pos += item;
        }
      } else if (op < 4) {  // read a run; a cut item at the end reads as none
        for (uint64_t k = 0; k < run; k += item) {
          uint8_t b[9] = {};
          const uint64_t have = pos < model.size() ? std::min<uint64_t>(item, model.size() - pos) : 0;
          ASSERT_EQ(gxRead(b, item, 1, s), have == item ? 1 : 0) << k;
          ASSERT_EQ(std::string(reinterpret_cast<const char*>(b), have), model.substr(pos, have)) << k;
          pos += have;
          if (have < item) break;
        }
      } else if (op == 4) {  // seek: anywhere, or next to a buffer edge of either size
        const uint64_t edge = (rng() % 2 ? 65536ull : 1048576ull) * (1 + rng() % 3);
        const uint64_t target = rng() % 2 ? rng() % (model.size() + 1) : edge - 5 + rng() % 10;
        seekTo(std::min<uint64_t>(target, model.size()));
      } else {  // flush: the file holds the model's bytes
        ASSERT_EQ(gxFlush(s), 0);
        ASSERT_EQ(kvtest::ReadFile(path), model);
      }
      ASSERT_EQ(gxTell64(s), static_cast<int64_t>(pos));
    }
    EXPECT_NE(gxClose(s), 0);
    EXPECT_EQ(kvtest::ReadFile(path), model);
    // Read again from a fresh handle in one stream of 2-byte items.
    s = gxOpen(W(path).c_str(), "rb");
    ASSERT_NE(s, nullptr);
    std::string back;
    char16_t unit;
    while (gxRead(&unit, 2, 1, s) == 1) back.append(reinterpret_cast<const char*>(&unit), 2);
    gxClose(s);
    EXPECT_EQ(back, model.substr(0, model.size() & ~size_t{1}));
  }
}

// Fields written or read inline through the stream's window must be seen
// by every other operation that follows: each case writes eight 2-byte
// fields ("a0".."a7", most of them inline), reads two back from the start
// (inline after the first), and then does one other thing.
TEST(StreamFile, FieldWindowIsFoldedInBeforeEveryOtherOperation) {
  const std::string written = "a0a1a2a3a4a5a6a7";
  struct Case {
    const char* name;
    // Runs the operation on s (opened on path); the file's bytes after the
    // stream is closed must be `after`.
    std::function<void(GXFILE s, const std::string& path)> run;
    std::string after;
  } cases[] = {
      {"tell", [](GXFILE s, const std::string&) { EXPECT_EQ(gxTell64(s), 4); }, written},
      {"relative seek", [](GXFILE s, const std::string&) {
         ASSERT_EQ(gxSeek(s, 2, 1), 0);
         EXPECT_EQ(gxTell64(s), 6);
       }, written},
      {"seek from the end", [](GXFILE s, const std::string&) {
         ASSERT_EQ(gxSeek(s, 0, 2), 0);
         EXPECT_EQ(gxTell64(s), 16);
       }, written},
      {"flush", [](GXFILE s, const std::string& path) {
         ASSERT_EQ(gxFlush(s), 0);
         EXPECT_EQ(kvtest::ReadFile(path), "a0a1a2a3a4a5a6a7");
       }, written},
      {"byte read and unget", [](GXFILE s, const std::string&) {
         EXPECT_EQ(gxGetByte(s), 'a');
         EXPECT_EQ(gxUngetByte('a', s), 'a');
         EXPECT_EQ(gxGetByte(s), 'a');
         EXPECT_EQ(gxGetByte(s), '2');
       }, written},
      {"byte write", [](GXFILE s, const std::string&) { EXPECT_EQ(gxPutByte('X', s), 'X'); },
       "a0a1X2a3a4a5a6a7"},
      {"field write over read fields", [](GXFILE s, const std::string&) {
         ASSERT_EQ(gxWrite("YZ", 2, 1, s), 1);
         ASSERT_EQ(gxWrite("WV", 2, 1, s), 1);
         EXPECT_EQ(gxTell64(s), 8);
       }, "a0a1YZWVa4a5a6a7"},
      {"append after reading", [](GXFILE s, const std::string&) {
         ASSERT_EQ(gxSeek(s, 0, 2), 0);
         for (const char* f : {"b0", "b1", "b2"}) ASSERT_EQ(gxWrite(f, 2, 1, s), 1);
         EXPECT_EQ(gxTell64(s), 22);
       }, written + "b0b1b2"},
      {"a second open shares the handle", [](GXFILE s, const std::string& path) {
         GXFILE other = gxOpen(kvos::ToUtf16(path).c_str(), "rb");
         ASSERT_NE(other, nullptr);
         char got[17] = {};
         EXPECT_EQ(gxRead(got, 1, 16, other), 16);
         EXPECT_STREQ(got, "a0a1a2a3a4a5a6a7");
         EXPECT_EQ(gxTell64(s), 4);  // this stream's own position stays
         char two[3] = {};
         EXPECT_EQ(gxRead(two, 2, 1, s), 1);
         EXPECT_STREQ(two, "a2");
         EXPECT_EQ(gxClose(other), 0);
       }, written},
      {"error state", [](GXFILE s, const std::string&) { EXPECT_EQ(gxFileError(s), 0); }, written},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = kvtest::NewTempDir() + "/fields.bin";
    GXFILE s = gxOpen(W(path).c_str(), "w+b");
    ASSERT_NE(s, nullptr);
    for (size_t i = 0; i < written.size(); i += 2) ASSERT_EQ(gxWrite(written.data() + i, 2, 1, s), 1);
    ASSERT_EQ(gxSeek(s, 0, 0), 0);
    char f[2];
    for (const char* want : {"a0", "a1"}) {
      ASSERT_EQ(gxRead(f, 2, 1, s), 1);
      EXPECT_EQ(std::string(f, 2), want);
    }
    c.run(s, path);
    EXPECT_EQ(gxClose(s), 1);
    EXPECT_EQ(kvtest::ReadFile(path), c.after);
  }
}

// Item calls that the inline path must hand to the general one although a
// window is open: no bytes, no buffer, a buffer's last byte exactly at the
// window's end or one past it, and an item count whose byte count is near
// the top of the 64-bit range (a sum with the window's address would wrap).
// Each call answers as the general path does and moves the position by what
// it moved.
TEST(StreamFile, ItemCallsBesideAnOpenWindow) {
  struct Case {
    const char* name;
    bool reading;
    uint32_t size, count;
    bool nullBuffer;
    int32_t result;
    int64_t tell;  // position after the call (the window opened at 4)
  } cases[] = {
      {"write of no items", false, 2, 0, false, 0, 4},
      {"write of empty items", false, 0, 3, false, 0, 4},
      {"write without a buffer", false, 2, 1, true, -1, 4},
      {"write of two items", false, 2, 2, false, 2, 8},
      {"read of no items", true, 2, 0, false, 0, 4},
      {"read without a buffer", true, 2, 1, true, -1, 4},
      {"read to the end of the data", true, 6, 2, false, 2, 16},
      {"read of one byte more than the data", true, 13, 1, false, 0, 16},
      {"read of 2^64 - 2^33 + 1 bytes", true, 0xFFFFFFFFu, 0xFFFFFFFFu, false, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = kvtest::NewTempDir() + "/window.bin";
    GXFILE s = gxOpen(W(path).c_str(), "w+b");
    ASSERT_NE(s, nullptr);
    const std::string data = "a0a1a2a3a4a5a6a7";
    ASSERT_EQ(gxWrite(data.data(), 1, static_cast<uint32_t>(data.size()), s), 16);
    char buf[32] = {};
    // Two 2-byte items open the window for the case's direction at 4.
    if (c.reading) {
      ASSERT_EQ(gxSeek(s, 0, 0), 0);
      ASSERT_EQ(gxRead(buf, 2, 1, s), 1);
      ASSERT_EQ(gxRead(buf, 2, 1, s), 1);
    } else {
      ASSERT_EQ(gxSeek(s, 0, 0), 0);
      ASSERT_EQ(gxWrite("b0", 2, 1, s), 1);
      ASSERT_EQ(gxWrite("b1", 2, 1, s), 1);
    }
    std::memcpy(buf, "XYXY", 4);
    void* b = c.nullBuffer ? nullptr : buf;
    const int32_t r = c.reading ? gxRead(b, c.size, c.count, s) : gxWrite(b, c.size, c.count, s);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(gxTell64(s), c.tell);
    const std::string head = c.reading ? "a0a1" : "b0b1";
    if (c.reading && c.tell > 4) {
      EXPECT_EQ(std::string(buf, c.tell - 4), data.substr(4));  // what was there was read
    }
    ASSERT_EQ(gxClose(s), 1);
    const std::string after = head + (c.result > 0 && !c.reading ? "XYXY" : "a2a3") + data.substr(8);
    EXPECT_EQ(kvtest::ReadFile(path), after);
  }
}

TEST(StreamFile, BytesAndUnget) {
  std::string path = kvtest::NewTempDir() + "/b.bin";
  ASSERT_TRUE(kvtest::WriteFile(path, "AB"));
  GXFILE s = gxOpen(W(path).c_str(), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxUngetByte('x', s), -1);  // at position 0
  EXPECT_EQ(gxGetByte(s), 'A');
  EXPECT_EQ(gxUngetByte('A', s), 'A');
  EXPECT_EQ(gxGetByte(s), 'A');
  EXPECT_EQ(gxGetByte(s), 'B');
  EXPECT_EQ(gxGetByte(s), -1);
  EXPECT_EQ(gxWrite("no", 1, 2, s), -1);  // read-only: refused at once
  EXPECT_EQ(gxPutByte('n', s), -1);
  EXPECT_EQ(gxFlush(s), 0);
  EXPECT_EQ(gxFileError(s), 0);
  gxClose(s);
  EXPECT_EQ(kvtest::ReadFile(path), "AB");
}

// ---- shared handles ----

TEST(StreamShare, SamePathSharesAndKeepsOwnPositions) {
  std::string path = kvtest::NewTempDir() + "/shared.bin";
  ASSERT_TRUE(kvtest::WriteFile(path, "0123456789"));
  GXFILE a = gxOpen(W(path).c_str(), "rb");
  ASSERT_NE(a, nullptr);
  char c;
  ASSERT_EQ(gxRead(&c, 1, 1, a), 1);
  // "wb" would truncate: a shared open ignores the new mode.
  GXFILE b = gxOpen(W(path).c_str(), "wb");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a->shared, nullptr);
  EXPECT_EQ(a->shared->count, 2u);
  EXPECT_EQ(gxTell64(b), 0);
  std::string ra, rb;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(gxRead(&c, 1, 1, a), 1);
    ra += c;
    ASSERT_EQ(gxRead(&c, 1, 1, b), 1);
    rb += c;
  }
  EXPECT_EQ(ra, "123");
  EXPECT_EQ(rb, "012");
  ASSERT_EQ(gxSeek(b, 2, 1), 0);  // relative to b's own position
  EXPECT_EQ(gxTell64(b), 5);
  EXPECT_EQ(gxClose(a), 0);  // still shared: nothing released
  ASSERT_EQ(gxRead(&c, 1, 1, b), 1);
  EXPECT_EQ(c, '5');
  EXPECT_NE(gxClose(b), 0);
  EXPECT_EQ(kvtest::ReadFile(path), "0123456789");
}

TEST(StreamShare, NamesDifferingInCaseAreDifferentFiles) {
  std::string dir = kvtest::NewTempDir();
  ASSERT_TRUE(kvtest::WriteFile(dir + "/a.kvd", "lower"));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/A.kvd", "upper"));
  GXFILE a = gxOpen(W(dir + "/a.kvd").c_str(), "rb");
  GXFILE b = gxOpen(W(dir + "/A.kvd").c_str(), "rb");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->shared, nullptr);
  EXPECT_EQ(ReadRest(b), "upper");
  EXPECT_EQ(ReadRest(a), "lower");
  gxClose(a);
  gxClose(b);
}

// ---- compound files ----

std::string RunList(const std::string& path) {
  std::string cmd = "gsf list '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(StreamCompound, WrittenCommittedAndReadBack) {
  std::string path = kvtest::NewTempDir() + "/doc.kvd";
  GXFILE s = gxOpen(W(path).c_str(), "ws");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxFileType(s), GX_FILETYPE_STORAGE);
  EXPECT_EQ(gxStgOpenStm(s), 1);
  std::string data(70000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  ASSERT_EQ(gxWrite(data.data(), 1, 70000, s), 70000);
  ASSERT_EQ(gxSeek(s, 0, 0), 0);
  ASSERT_EQ(gxWrite("HEAD", 1, 4, s), 4);
  data.replace(0, 4, "HEAD");
  EXPECT_EQ(gxCommit(s), 0);
  EXPECT_EQ(gxFileError(s), 0);
  EXPECT_EQ(gxClose(s), 0);

  std::string listing = RunList(path);
  EXPECT_NE(listing.find("CONTENTS"), std::string::npos) << listing;
  EXPECT_NE(listing.find("70000"), std::string::npos) << listing;

  // "r" without "b" opens a compound file; "rb" gives its stream too.
  for (const char* mode : {"r", "rb"}) {
    GXFILE r = gxOpen(W(path).c_str(), mode);
    ASSERT_NE(r, nullptr) << mode;
    EXPECT_EQ(gxFileType(r), GX_FILETYPE_STORAGE);
    EXPECT_EQ(ReadRest(r), data);
    gxClose(r);
  }
}

TEST(StreamCompound, UncommittedChangesAreLostAndRevertDiscardsThem) {
  std::string path = kvtest::NewTempDir() + "/doc.kvd";
  GXFILE s = gxOpen(W(path).c_str(), "ws");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(gxWrite("first", 1, 5, s), 5);
  ASSERT_EQ(gxCommit(s), 0);
  ASSERT_EQ(gxWrite("-more", 1, 5, s), 5);
  EXPECT_EQ(gxRevert(s), 1);
  ASSERT_EQ(gxSeek(s, 0, 0), 0);
  EXPECT_EQ(ReadRest(s), "first");
  ASSERT_EQ(gxWrite("-lost", 1, 5, s), 5);
  gxClose(s);  // without commit
  GXFILE r = gxOpen(W(path).c_str(), "rb");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(ReadRest(r), "first");
  EXPECT_EQ(gxRevert(r), 1);
  gxClose(r);
  // A plain file reverts nothing.
  GXFILE m = gxOpen(nullptr, "wm");
  EXPECT_EQ(gxRevert(m), 0);
  gxClose(m);
}

TEST(StreamCompound, CommitKeepsNoTemporaryFiles) {
  std::string dir = kvtest::NewTempDir();
  std::string path = dir + "/doc.kvd";
  GXFILE s = gxOpen(W(path).c_str(), "ws");
  ASSERT_NE(s, nullptr);
  gxWrite("x", 1, 1, s);
  ASSERT_EQ(gxCommit(s), 0);
  ASSERT_EQ(gxCommit(s), 0);
  gxClose(s);
  std::string listing = RunList(path);
  EXPECT_NE(listing.find("CONTENTS"), std::string::npos);
  FILE* p = popen(("ls -A '" + dir + "'").c_str(), "r");
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  EXPECT_EQ(std::string(buf, n), "doc.kvd\n");
}

TEST(StreamCompound, CommitKeepsTheFilePermissions) {
  const std::string path = kvtest::NewTempDir() + "/doc.kvd";
  GXFILE s = gxOpen(W(path).c_str(), "ws");
  ASSERT_NE(s, nullptr);
  gxWrite("x", 1, 1, s);
  ASSERT_EQ(gxCommit(s), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  gxWrite("y", 1, 1, s);
  ASSERT_EQ(gxCommit(s), 0);
  gxClose(s);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A compound file made by libgsf itself, with more than our stream.
void MakeForeignCompound(const std::string& path, bool withContents) {
  gsf_init();
  GsfOutput* out = gsf_output_stdio_new(path.c_str(), nullptr);
  ASSERT_NE(out, nullptr);
  GsfOutfile* ole = gsf_outfile_msole_new(out);
  auto put = [](GsfOutfile* dir, const char* name, const std::string& data) {
    GsfOutput* child = gsf_outfile_new_child(dir, name, FALSE);
    gsf_output_write(child, data.size(), reinterpret_cast<const guint8*>(data.data()));
    gsf_output_close(child);
    g_object_unref(child);
  };
  if (withContents) put(ole, "CONTENTS", "old contents");
  put(ole, "Other", "keep me");
  GsfOutput* dir = gsf_outfile_new_child(ole, "Dir", TRUE);
  put(GSF_OUTFILE(dir), "Inner", "nested");
  gsf_output_close(dir);
  g_object_unref(dir);
  gsf_output_close(GSF_OUTPUT(ole));
  g_object_unref(ole);
  gsf_output_close(out);
  g_object_unref(out);
}

TEST(StreamCompound, CommitKeepsTheOtherEntries) {
  std::string path = kvtest::NewTempDir() + "/foreign.kvd";
  MakeForeignCompound(path, true);
  GXFILE s = gxOpen(W(path).c_str(), "rb+");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxFileType(s), GX_FILETYPE_STORAGE);
  EXPECT_EQ(ReadRest(s), "old contents");
  // A second open of the same file shares the stream.
  GXFILE t = gxOpen(W(path).c_str(), "rb");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->systemObject, s->systemObject);
  ASSERT_EQ(gxSeek(s, 0, 0), 0);
  ASSERT_EQ(gxWrite("NEW", 1, 3, s), 3);
  EXPECT_EQ(gxCommit(s), 0);
  EXPECT_EQ(ReadRest(t), "NEW contents");
  gxClose(t);
  gxClose(s);
  std::string listing = RunList(path);
  for (const char* name : {"CONTENTS", "Other", "Dir", "Inner"})
    EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
  GXFILE r = gxOpen(W(path).c_str(), "rb");
  EXPECT_EQ(ReadRest(r), "NEW contents");
  gxClose(r);
}

TEST(StreamCompound, WithoutContentsIsAPlainFile) {
  std::string path = kvtest::NewTempDir() + "/plain.kvd";
  MakeForeignCompound(path, false);
  GXFILE s = gxOpen(W(path).c_str(), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxFileType(s), GX_FILETYPE_FILE);
  gxClose(s);
  EXPECT_EQ(gxOpen(W(path).c_str(), "r"), nullptr);  // as a plain file "r" lacks "b"
}

TEST(StreamCompound, CreateReplacesAFileAndFailsCleanly) {
  std::string dir = kvtest::NewTempDir();
  ASSERT_TRUE(kvtest::WriteFile(dir + "/old.kvd", "plain old bytes"));
  GXFILE s = gxOpen(W(dir + "/old.kvd").c_str(), "ws");
  ASSERT_NE(s, nullptr);
  gxClose(s);  // created, nothing committed: an empty stream
  GXFILE r = gxOpen(W(dir + "/old.kvd").c_str(), "rb");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(gxFileType(r), GX_FILETYPE_STORAGE);
  EXPECT_EQ(ReadRest(r), "");
  gxClose(r);
  EXPECT_EQ(gxOpen(W(dir + "/missing/x.kvd").c_str(), "ws"), nullptr);
}

TEST(StreamCompound, DamagedCompoundFileFailsTheOpen) {
  std::string path = kvtest::NewTempDir() + "/bad.kvd";
  std::string bad = Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) + std::string(100, 'z');
  ASSERT_TRUE(kvtest::WriteFile(path, bad));
  EXPECT_EQ(gxOpen(W(path).c_str(), "rb"), nullptr);
}

// ---- memory streams ----

TEST(StreamMemory, GrowthSteps) {
  GXFILE s = gxOpen(nullptr, "wm");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->memCapacity, 1024u);
  std::vector<char> big(5000, 'a');
  ASSERT_EQ(gxWrite(big.data(), 1, 5000, s), 5000);
  EXPECT_EQ(s->memCapacity, 6250u);
  gxClose(s);

  s = gxOpen(nullptr, "wm");
  std::vector<uint32_t> caps{s->memCapacity};
  for (int i = 0; i < 7000; ++i) {
    ASSERT_EQ(gxPutByte(i & 0xFF, s), 0);
    if (s->memCapacity != caps.back()) caps.push_back(s->memCapacity);
  }
  EXPECT_EQ(caps, (std::vector<uint32_t>{1024, 3072, 5120, 6400, 8000}));
  EXPECT_EQ(gxTell(s), 7000);
  // Writing past the end fills the gap with zeros.
  ASSERT_EQ(gxSeek(s, 7010, 0), 0);
  ASSERT_EQ(gxPutByte(9, s), 0);
  uint32_t length = static_cast<uint32_t>(gxTell(s));
  void* block = gxCloseMem(s);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(vmSize(block), length);
  const auto* p = static_cast<const uint8_t*>(block);
  EXPECT_EQ(p[6999], 6999 & 0xFF);
  EXPECT_EQ(p[7005], 0);
  EXPECT_EQ(p[7010], 9);
  vmFree(block);
}

TEST(StreamMemory, SeeksAndWholeItemReads) {
  const char data[] = "abcdefghij";
  GXFILE s = gxOpenMem(data, 10);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxWrite("x", 1, 1, s), -1);  // a caller's buffer cannot grow
  EXPECT_EQ(gxCloseMem(s), nullptr);
  s = gxOpenMem(data, 10);
  char buf[8];
  EXPECT_EQ(gxRead(buf, 4, 3, s), 2);  // whole items only
  EXPECT_EQ(gxTell(s), 8);
  struct {
    int64_t offset;
    int32_t origin;
    int32_t expect;
  } seeks[] = {{3, 0, 3}, {-5, 1, 0}, {4, 1, 4}, {2, 2, 8}, {50, 2, 0}, {6, 9, 0}};
  for (const auto& k : seeks) {
    EXPECT_EQ(gxSeek(s, k.offset, k.origin), 0);
    EXPECT_EQ(gxTell(s), k.expect) << k.offset << "/" << k.origin;
  }
  EXPECT_EQ(gxUngetByte('a', s), -1);
  ASSERT_EQ(gxSeek(s, 20, 0), 0);
  EXPECT_EQ(gxRead(buf, 1, 1, s), 0);
  gxClose(s);
}

// Offsets at the ends of the 64-bit range fail or clamp; they never wrap.
TEST(StreamMemory, ExtremeSeekOffsets) {
  const char data[] = "abcdefghij";
  GXFILE s = gxOpenMem(data, 10);
  ASSERT_NE(s, nullptr);
  struct {
    int64_t offset;
    int32_t origin;
    int32_t result;
    int32_t expect;  // position afterwards
  } seeks[] = {{INT64_MAX, 1, -1, 4}, {INT64_MIN, 1, 0, 0},  {INT64_MIN, 2, -1, 4},
               {INT64_MAX, 2, 0, 0},  {INT64_MIN, 0, -1, 4}, {INT64_MAX, 0, -1, 4}};
  for (const auto& k : seeks) {
    ASSERT_EQ(gxSeek(s, 4, 0), 0);
    EXPECT_EQ(gxSeek(s, k.offset, k.origin), k.result) << k.offset << "/" << k.origin;
    EXPECT_EQ(gxTell(s), k.expect) << k.offset << "/" << k.origin;
  }
  gxClose(s);
}

TEST(StreamMemory, OverAMemoryBlock) {
  GXMEMBLOCK block{};
  ASSERT_TRUE(gxMemBlockOpen(&block));
  ASSERT_GE(gxMemBlockAlloc(&block, "block data", 10), 0);
  GXFILE s = gxOpenMemBlock(&block);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadRest(s), "block data");
  gxClose(s);
  gxMemBlockClose(&block);
}

// ---- text ----

struct DetectCase {
  const char* name;
  std::string bytes;
  bool opens;
  uint32_t encoding;
  int64_t start;
};

TEST(StreamText, EncodingDetection) {
  const DetectCase cases[] = {
      {"utf16le mark", Bytes({0xFF, 0xFE, 'a', 0, 'b', 0}), true, GX_ENCODING_UTF16LE, 2},
      {"utf16be mark", Bytes({0xFE, 0xFF, 0, 'a', 0, 'b'}), true, GX_ENCODING_UTF16BE, 2},
      {"utf8 mark", Bytes({0xEF, 0xBB, 0xBF, 'a', 'b'}), false, 0, 0},
      {"utf32be mark", Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'a'}), false, 0, 0},
      {"zero byte", Bytes({'a', 0, 'b', 0}), true, GX_ENCODING_UTF16LE, 0},
      {"ansi", "plain text", true, GX_ENCODING_ANSI, 0},
      {"short mark", Bytes({0xFF, 0xFE, 'a'}), true, GX_ENCODING_ANSI, 0},
      {"empty", "", true, GX_ENCODING_ANSI, 0},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Memory ("rmu") and file ("rbu") streams detect alike.
    GXFILE m = gxOpenMemU(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    std::string path = kvtest::NewTempDir() + "/t.txt";
    ASSERT_TRUE(kvtest::WriteFile(path, c.bytes));
    GXFILE f = gxOpen(W(path).c_str(), "rbu");
    for (GXFILE s : {m, f}) {
      ASSERT_EQ(s != nullptr, c.opens);
      if (!s) continue;
      EXPECT_EQ(s->encoding, c.encoding);
      EXPECT_EQ(s->byteOrderMark, c.start ? 1 : 0);
      EXPECT_EQ(gxTell64(s), c.start);
      gxClose(s);
    }
  }
}

TEST(StreamText, ZeroByteLateInTheFirst512Bytes) {
  std::string text(511, 'x');
  text += '\0';
  GXFILE s = gxOpenMemU(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->encoding, GX_ENCODING_UTF16LE);
  gxClose(s);
  text = std::string(512, 'x') + '\0';
  s = gxOpenMemU(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(s->encoding, GX_ENCODING_ANSI);
  gxClose(s);
}

TEST(StreamText, MarkIsSkippedAndByteOrdersAgree) {
  std::string le = Bytes({0xFF, 0xFE, 'H', 0, 0xAC, 0x20, 'i', 0});
  std::string be = Bytes({0xFE, 0xFF, 0, 'H', 0x20, 0xAC, 0, 'i'});
  for (const std::string& bytes : {le, be}) {
    GXFILE s = gxOpenMemU(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gxGetChar(s), u'H');
    EXPECT_EQ(gxGetChar(s), 0x20AC);
    EXPECT_EQ(gxUngetChar(0x20AC, s), 0x20AC);
    EXPECT_EQ(gxGetChar(s), 0x20AC);
    EXPECT_EQ(gxGetChar(s), u'i');
    EXPECT_EQ(gxGetChar(s), -1);
    ASSERT_EQ(gxSeek(s, 0, 0), 0);
    EXPECT_EQ(gxTell(s), 2);  // lands after the mark
    GXCHAR units[3] = {};
    EXPECT_EQ(gxRead(units, 2, 3, s), 3);
    EXPECT_EQ(std::u16string(units, 3), u"H\u20ACi");
    gxClose(s);
  }
}

TEST(StreamText, AnsiCodePages) {
  std::string bytes = Bytes({'a', 0x80, 0x81});  // 0x81 has no character in 1252
  GXFILE s = gxOpenMemU(bytes.data(), 3);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->encoding, GX_ENCODING_ANSI);
  EXPECT_EQ(gxGetChar(s), u'a');
  EXPECT_EQ(gxGetChar(s), 0x20AC);
  EXPECT_EQ(gxGetChar(s), 0x81);
  EXPECT_EQ(gxGetChar(s), -1);
  ASSERT_EQ(gxSeek(s, 0, 0), 0);
  GXCHAR units[4] = {};
  EXPECT_EQ(gxRead(units, 2, 4, s), 3);
  EXPECT_EQ(units[1], 0x20AC);
  gxClose(s);

  // Double-byte page: a pair gives one unit; a lead byte whose second byte
  // does not complete a character gives the lead byte and keeps the second.
  EXPECT_EQ(gxSetCodePage(932), 0);
  std::string sj = Bytes({0x82, 0xA0, 'x', 0x81, 0x0A, 0x82});
  s = gxOpenMemU(sj.data(), static_cast<uint32_t>(sj.size()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxGetChar(s), 0x3042);  // HIRAGANA A
  EXPECT_EQ(gxUngetChar(0x3042, s), 0x3042);
  EXPECT_EQ(gxTell(s), 0);
  EXPECT_EQ(gxGetChar(s), 0x3042);
  EXPECT_EQ(gxGetChar(s), u'x');
  EXPECT_EQ(gxGetChar(s), 0x81);
  EXPECT_EQ(gxGetChar(s), 0x0A);
  EXPECT_EQ(gxGetChar(s), 0x82);  // lead byte at the end
  EXPECT_EQ(gxGetChar(s), -1);
  gxClose(s);
  EXPECT_EQ(gxSetCodePage(0), 932);
}

// Under the system's code page the stream reads as the code page layer
// does, by the page's own name: GB18030's four-byte characters are one
// unit each (one outside the BMP, which no unit holds, reads as U+FFFD);
// two bytes after a lead byte and a digit that do not complete one are
// given back. A line read ahead over one is given back whole.
TEST(StreamText, Gb18030FourByteCharactersUnderTheSystemPage) {
  ASSERT_TRUE(kvos::SetAnsiCodePage(54936));
  ASSERT_EQ(gxSetCodePage(0), 0);
  std::string gb = Bytes({0x81, 0x30, 0x89, 0x37, 0xB0, 0xA1, 0x95, 0x32, 0x82, 0x36, 0x81, 0x30, 'x', 0x81, 0x30});
  GXFILE s = gxOpenMemU(gb.data(), static_cast<uint32_t>(gb.size()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxGetChar(s), 0x00DE);
  EXPECT_EQ(gxUngetChar(0x00DE, s), 0x00DE);
  EXPECT_EQ(gxTell(s), 0);
  EXPECT_EQ(gxGetChar(s), 0x00DE);
  EXPECT_EQ(gxGetChar(s), 0x554A);
  EXPECT_EQ(gxGetChar(s), 0xFFFD);  // U+20000
  EXPECT_EQ(gxTell(s), 10);
  EXPECT_EQ(gxGetChar(s), 0x81);    // no four-byte form: the lead byte, then the rest
  EXPECT_EQ(gxGetChar(s), u'0');
  EXPECT_EQ(gxGetChar(s), u'x');
  EXPECT_EQ(gxGetChar(s), 0x81);    // cut by the end
  EXPECT_EQ(gxGetChar(s), u'0');
  EXPECT_EQ(gxGetChar(s), -1);
  gxClose(s);
  const std::string lines = Bytes({'a', '\n', 0x81, 0x30, 0x89, 0x37, '\n'});
  s = gxOpenMemU(lines.data(), static_cast<uint32_t>(lines.size()));
  ASSERT_NE(s, nullptr);
  GXCHAR buf[8];
  EXPECT_EQ(gxGets(s, buf, 8), 1);
  EXPECT_EQ(gxGets(s, buf, 8), 1);
  EXPECT_EQ(std::u16string(buf), u"\u00de");
  EXPECT_EQ(gxGets(s, buf, 8), -1);
  gxClose(s);
  kvos::SetAnsiCodePage(1252);
}

TEST(StreamText, GetsLineEnds) {
  struct {
    std::u16string text;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"ab\r\ncd", {u"ab", u"cd"}},
      {u"a\n\rb", {u"a", u"b"}},
      {u"a\r\rb", {u"a", u"", u"b"}},
      {u"a\n\nb\n", {u"a", u"", u"b"}},
      {u"x\ry", {u"x", u"y"}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    std::string bytes;
    for (char16_t ch : c.text) {
      bytes.push_back(static_cast<char>(ch & 0xFF));
      bytes.push_back(static_cast<char>(ch >> 8));
    }
    GXFILE s = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<std::u16string> got;
    GXCHAR buf[16];
    int32_t n;
    while ((n = gxGets(s, buf, 16)) >= 0) {
      EXPECT_EQ(n, static_cast<int32_t>(kvos::U16Len(buf)));
      got.emplace_back(buf);
    }
    EXPECT_EQ(got, c.lines);
    gxClose(s);
  }
}

// After a line end, the character read ahead is given back by the bytes it
// took: a lead byte standing alone (its second byte completes nothing) took
// one byte, even where its unit would take two in the code page.
TEST(StreamText, GetsGivesBackTheBytesReadAhead) {
  EXPECT_EQ(gxSetCodePage(936), 0);
  struct {
    std::string bytes;
    std::vector<std::u16string> lines;
  } cases[] = {
      {Bytes({'a', '\n', 0xB0, ' ', 'b', '\n'}), {u"a", u"\u00B0 b"}},
      {Bytes({'a', '\r', 0xB0, '\r', 'c'}), {u"a", u"\u00B0", u"c"}},
      {Bytes({'a', '\r', 0xB0, 0xA1, '\n'}), {u"a", u"\u554A"}},
  };
  for (const auto& c : cases) {
    GXFILE s = gxOpenMemU(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    ASSERT_NE(s, nullptr);
    std::vector<std::u16string> got;
    GXCHAR buf[16];
    // Bounded: a stream that steps back too far would repeat its lines.
    for (int i = 0; i < 10 && gxGets(s, buf, 16) >= 0; ++i) got.emplace_back(buf);
    EXPECT_EQ(got, c.lines);
    gxClose(s);
  }
  EXPECT_EQ(gxSetCodePage(0), 936);
}

TEST(StreamText, GetsCutsLongLinesButCountsThem) {
  std::u16string text = u"abcdefgh\nz";
  GXFILE s = gxOpenMem(text.data(), static_cast<uint32_t>(text.size() * 2));
  GXCHAR buf[4];
  EXPECT_EQ(gxGets(s, buf, 4), 8);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(gxGets(s, buf, 4), 1);
  EXPECT_EQ(std::u16string(buf), u"z");
  EXPECT_EQ(gxGets(s, buf, 4), -1);
  gxClose(s);
}

TEST(StreamText, TextWritingStartsWithAMark) {
  std::string path = kvtest::NewTempDir() + "/out.txt";
  GXFILE s = gxOpen(W(path).c_str(), "wbu");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxPutChar(u'O', s), u'O');
  EXPECT_EQ(gxPutChar(0x20AC, s), 0x20AC);
  gxClose(s);
  EXPECT_EQ(kvtest::ReadFile(path), Bytes({0xFF, 0xFE, 'O', 0, 0xAC, 0x20}));
  // Appending adds no second mark.
  s = gxOpen(W(path).c_str(), "abu");
  ASSERT_NE(s, nullptr);
  gxPutChar(u'k', s);
  gxClose(s);
  EXPECT_EQ(kvtest::ReadFile(path).size(), 8u);
}

TEST(StreamText, FormattedOutput) {
  GXFILE s = gxOpen(nullptr, "wm");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxPrintf(s, u"%s=%d;", u"n\u00e9", 42), 1);
  EXPECT_EQ(gxPrintf(s, u""), 1);
  EXPECT_EQ(gxTell(s), 12);
  EXPECT_EQ(gxPrintfDB(s, u"%04X|", 0xBEEFu), 1);
  std::u16string wide(5000, u'w');
  EXPECT_EQ(gxPrintf(s, u"%s", wide.c_str()), 1);  // kept under 2,048 characters
  int32_t length = gxTell(s);
  EXPECT_EQ(length, 12 + 5 + 2 * 2047);
  void* block = gxCloseMem(s);
  std::string text(static_cast<const char*>(block), 17);
  EXPECT_EQ(text, Bytes({'n', 0, 0xE9, 0, '=', 0, '4', 0, '2', 0, ';', 0}) + "BEEF|");
  vmFree(block);
  // A stream that cannot be written reports the failure.
  const char data[] = "x";
  GXFILE r = gxOpenMem(data, 1);
  EXPECT_EQ(gxPrintf(r, u"%d", 1), 0);
  gxClose(r);
}

// ---- counted strings ----

TEST(StreamStrings, WriteAndRead) {
  GXFILE s = gxOpen(nullptr, "wm");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxWriteString(s, nullptr), 1);
  EXPECT_EQ(gxWriteString(s, u""), 1);
  EXPECT_EQ(gxTell(s), 4);
  EXPECT_EQ(gxWriteString(s, u"h\u00e9llo"), 1);
  GXSTR list[3] = {const_cast<GXSTR>(u"one"), nullptr, const_cast<GXSTR>(u"three")};
  EXPECT_EQ(gxWriteStringList(s, list, 3), 1);
  std::u16string tooLong(32768, u'x');
  EXPECT_EQ(gxWriteString(s, tooLong.c_str()), 0);
  int32_t length = gxTell(s);
  void* block = gxCloseMem(s);
  ASSERT_NE(block, nullptr);
  const auto* p = static_cast<const uint8_t*>(block);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 6), Bytes({0, 0, 0, 0, 5, 0}));

  GXFILE r = gxOpenMem(block, static_cast<uint32_t>(length));
  for (const char16_t* expect : {u"", u"", u"h\u00e9llo"}) {
    GXSTR str = gxReadStringEx(r, nullptr, -1, 1);
    ASSERT_NE(str, nullptr);
    EXPECT_EQ(std::u16string(str), expect);
    vmFree(str);
  }
  int32_t count = -1;
  GXSTR* got = gxReadStringListEx(r, nullptr, &count, 1);
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::u16string(got[0]), u"one");
  EXPECT_EQ(std::u16string(got[1]), u"");
  EXPECT_EQ(std::u16string(got[2]), u"three");
  for (int i = 0; i < count; ++i) vmFree(got[i]);
  vmFree(got);
  EXPECT_EQ(gxReadStringEx(r, nullptr, -1, 1), nullptr);  // no data left
  gxClose(r);
  vmFree(block);
}

TEST(StreamStrings, TruncatedDataGivesNull) {
  // Count 3 but only two characters; a list whose second entry is cut.
  std::string cut = Bytes({3, 0, 'a', 0, 'b', 0});
  std::string cutList = Bytes({2, 0, 1, 0, 'a', 0, 2, 0, 'b'});
  GXFILE s = gxOpenMem(cut.data(), static_cast<uint32_t>(cut.size()));
  EXPECT_EQ(gxReadStringEx(s, nullptr, -1, 1), nullptr);
  gxClose(s);
  s = gxOpenMem(cutList.data(), static_cast<uint32_t>(cutList.size()));
  int32_t count = 7;
  EXPECT_EQ(gxReadStringListEx(s, nullptr, &count, 1), nullptr);
  EXPECT_EQ(count, 0);
  gxClose(s);
  // Narrow text with a given length.
  std::string narrow = "abc";
  s = gxOpenMem(narrow.data(), 3);
  GXSTR str = gxReadStringEx(s, nullptr, 3, 0);
  ASSERT_NE(str, nullptr);
  EXPECT_EQ(std::u16string(str), u"abc");
  vmFree(str);
  EXPECT_EQ(gxReadStringEx(s, nullptr, 1, 0), nullptr);
  gxSeek(s, 0, 0);
  EXPECT_EQ(gxReadStringEx(s, nullptr, 1000000, 1), nullptr);  // more than the data
  gxClose(s);
}

// ---- byte cursor ----

TEST(ByteCursor, FieldsAtUnalignedOffsetsAndCleanFailure) {
  uint8_t buf[16] = {};
  gxle::Writer w(buf + 1, 15);
  EXPECT_TRUE(w.u8(0xAB));
  EXPECT_TRUE(w.u16(0x1234));
  EXPECT_TRUE(w.i32(-2));
  EXPECT_TRUE(w.u64(0x0102030405060708ull));
  EXPECT_FALSE(w.u16(1));  // one byte left
  EXPECT_FALSE(w.u8(1));   // failure sticks
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(w.pos(), 15u);
  EXPECT_EQ(buf[2], 0x34);
  EXPECT_EQ(buf[3], 0x12);
  EXPECT_EQ(buf[8], 0x08);

  gxle::Reader r(buf + 1, 15);
  uint8_t a;
  uint16_t b;
  int32_t c;
  uint64_t d;
  int16_t e = 5;
  EXPECT_TRUE(r.u8(&a) && r.u16(&b) && r.i32(&c) && r.u64(&d));
  EXPECT_EQ(a, 0xAB);
  EXPECT_EQ(b, 0x1234);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(d, 0x0102030405060708ull);
  EXPECT_EQ(r.left(), 0u);
  EXPECT_FALSE(r.i16(&e));
  EXPECT_EQ(e, 0);
  EXPECT_FALSE(r.seek(0));  // stays failed
  gxle::Reader huge(buf, 4);
  uint8_t big[8];
  EXPECT_FALSE(huge.skip(SIZE_MAX));
  EXPECT_FALSE(huge.bytes(big, 1));
  gxle::Reader none(nullptr, 100);
  EXPECT_EQ(none.size(), 0u);
}

}  // namespace
