/*
 * Round-trips versioned field blocks through memory streams and pins down their byte layout,
 * lookup rules and refusals. Write opens block 4097 on a stream, lets a lambda store fields at
 * chosen stream positions, then places the finished block behind the filler and hands back the
 * bytes. Load reopens such bytes, loads the block, and the test seeks to a position before asking
 * for the fields stored there. The stream position is therefore the lookup key on both sides, and
 * the header has to be loaded before a field can be read. The refusal test bends bytes of a good
 * document or builds a block by hand.
 */
#include "gxmemman/fvb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Le32(const uint8_t* p) {
  // The top byte is widened before its shift: 0xFE << 24 does not fit a signed 32-bit int, while
  // the lower three shifts stay below 2^24.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Appends the low byte first, so 4097 (0x1001) becomes 01 10 00 00; Le32 reads the same order
// back.
void Put32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Takes the current position as the length, so the stream must stand at its end when this is
// called, as it does right after the block was written. Leaves the position behind the bytes read.
Bytes Contents(GXFILE mem) {
  int32_t len = gxTell(mem);
  gxSeek(mem, 0, 0);
  Bytes b(static_cast<size_t>(len));
  gxRead(b.data(), 1, static_cast<uint32_t>(len), mem);
  return b;
}

// A stream of `records` filler bytes with the block behind them, written by
// `add` at chosen record positions.
struct Document {
  Bytes bytes;
  // Offset of the block's first byte, equal to the number of filler bytes in front of it.
  uint32_t blockAt = 0;
};

// Runs add between creating the block and writing it out, since fields can be stored only while
// the block is open. The lambda moves the stream position freely, so the seek to records
// afterwards decides where the block lands.
template <typename Fn>
Document Write(int32_t version, uint32_t records, Fn add) {
  GXFILE s = gxOpen(nullptr, "wm");
  EXPECT_EQ(gxFVBCreate(s, 4097, version), 1);
  add(s);
  gxSeek(s, records, 0);
  Document d;
  d.blockAt = records;
  int32_t n = gxFVBWriteHeader(s, 4097);
  EXPECT_GT(n, 0);
  EXPECT_EQ(gxFVBGetVersion(s, 4097), -1);  // the block is closed
  d.bytes = Contents(s);
  // The returned count covers header and payload together: for one 4-byte field it is 64 + 18 =
  // 82.
  EXPECT_EQ(static_cast<uint32_t>(n), d.bytes.size() - records);
  gxClose(s);
  return d;
}

// Opens the document for reading with the block loaded (null on refusal).
GXFILE Load(const Document& d, int32_t readerVersion) {
  GXFILE s = gxOpenMem(d.bytes.data(), static_cast<uint32_t>(d.bytes.size()));
  // The header is read from the current position, so the stream has to stand on the block's first
  // byte.
  gxSeek(s, d.blockAt, 0);
  if (!gxFVBReadHeader(s, 4097, readerVersion)) {
    // A refused stream is closed here because the caller gets no handle to it; on success the
    // caller closes both block and stream.
    gxClose(s);
    return nullptr;
  }
  return s;
}

TEST(VersionedBlock, OneFieldLayout) {
  uint32_t field = 0xA1B2C3D4;
  Document d = Write(4, 100, [&](GXFILE s) {
    gxSeek(s, 40, 0);
    EXPECT_EQ(gxFVBWrite(&field, 4, 1, s, 4097, 0), 1);
  });
  const uint8_t* h = d.bytes.data() + 100;
  EXPECT_EQ(Le32(h), 0xFE1F0106u);
  EXPECT_EQ(Le32(h + 4), 0xCE40321Du);
  EXPECT_EQ(Le32(h + 8), 4097u);
  // Payload length without the 64-byte header: 4 key + 4 chunk length + 2 item head + 8 item data
  // = 18.
  EXPECT_EQ(Le32(h + 12), 18u);
  EXPECT_EQ(Le32(h + 16), 4u);
  // Five 32-bit values fill the first 20 bytes; 44 zero bytes pad the header to 64.
  EXPECT_EQ(std::vector<uint8_t>(h + 20, h + 64), std::vector<uint8_t>(44, 0));
  Bytes expect;
  Put32(&expect, 40);  // key
  Put32(&expect, 10);  // chunk length
  expect.push_back(0);  // item version
  expect.push_back(8);  // item length
  Put32(&expect, 40);  // the stream position
  Put32(&expect, field);
  EXPECT_EQ(Bytes(h + 64, h + 64 + 18), expect);
  EXPECT_EQ(d.bytes.size(), 100u + 64 + 18);
}

// An item's length is a single byte, so 300 field bytes plus the 4-byte position, 304 in all, are
// stored as items of 255 and 49 within one chunk. The read must join them again without the item
// heads showing up in the data.
TEST(VersionedBlock, LongFieldsSplitIntoItems) {
  Bytes big(300);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
  Document d = Write(1, 10, [&](GXFILE s) {
    gxSeek(s, 3, 0);
    EXPECT_EQ(gxFVBWrite(big.data(), 300, 1, s, 4097, 0), 1);
  });
  const uint8_t* p = d.bytes.data() + 10 + 64;
  EXPECT_EQ(Le32(p + 4), 2u + 255 + 2 + 49);
  EXPECT_EQ(p[8], 0);
  EXPECT_EQ(p[9], 255);
  // The second item begins after the 8-byte chunk head, the first item's 2-byte head and its 255
  // data bytes.
  EXPECT_EQ(p[8 + 2 + 255], 0);
  EXPECT_EQ(p[8 + 2 + 255 + 1], 49);

  GXFILE s = Load(d, 1);
  ASSERT_NE(s, nullptr);
  gxSeek(s, 3, 0);
  Bytes got(300);
  EXPECT_EQ(gxFVBRead(got.data(), 300, 1, s, 4097, 0), 1);
  EXPECT_EQ(got, big);
  gxFVBCloseHeaders(s, 4097);
  gxClose(s);
}

TEST(VersionedBlock, RecordsFindTheirOwnFields) {
  int32_t a = 111, b = 222, c = 333;
  Document d = Write(2, 50, [&](GXFILE s) {
    gxSeek(s, 8, 0);
    gxFVBWrite(&a, 4, 1, s, 4097, 0);
    gxFVBWrite(&c, 4, 1, s, 4097, 2);  // a second field of a later version
    gxSeek(s, 20, 0);
    gxFVBWrite(&b, 4, 1, s, 4097, 1);
  });
  GXFILE s = Load(d, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gxFVBGetVersion(s, 4097), 2);
  int32_t v = 0;
  // Records are read in another order than they were written, so the lookup has to go by position
  // and not by sequence.
  gxSeek(s, 20, 0);
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 1), 1);
  EXPECT_EQ(v, 222);
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 1), 0);  // nothing more at this record
  gxSeek(s, 8, 0);
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 0), 1);
  EXPECT_EQ(v, 111);
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 2), 1);  // continues at the same record
  EXPECT_EQ(v, 333);
  gxSeek(s, 30, 0);
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 0), 0);  // a record without fields
  EXPECT_EQ(gxFVBWrite(&v, 4, 1, s, 4097, 0), 0);  // open for reading
  EXPECT_EQ(gxFVBCreate(s, 4097, 1), 0);
  // An identifier of -1 closes the blocks open on this stream; reads and version queries fail from
  // then on.
  EXPECT_EQ(gxFVBCloseHeaders(s, -1), 1);
  EXPECT_EQ(gxFVBGetVersion(s, 4097), -1);
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 0), 0);
  gxClose(s);
}

TEST(VersionedBlock, ReadersKeepOnlyTheVersionsTheyKnow) {
  int32_t old = 7, newer = 9;
  Document d = Write(2, 16, [&](GXFILE s) {
    gxSeek(s, 4, 0);
    gxFVBWrite(&old, 4, 1, s, 4097, 0);
    gxFVBWrite(&newer, 4, 1, s, 4097, 2);
  });
  struct {
    int32_t reader;
    int32_t since;
    int32_t expectCount;
    int32_t expectValue;
  } cases[] = {
      {1, 0, 1, 7},  // the old field is there for an old reader
      {2, 0, 1, 7},
      {0, 0, 1, 7},
  };
  // The block has version 2 and holds fields of versions 0 and 2 at the same position. Readers of
  // versions 0 and 1 still get the first one.
  for (const auto& c : cases) {
    GXFILE s = Load(d, c.reader);
    ASSERT_NE(s, nullptr);
    gxSeek(s, 4, 0);
    int32_t v = 0;
    EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, c.since), c.expectCount);
    EXPECT_EQ(v, c.expectValue);
    // An old reader holds nothing behind the old field: no neighbour bytes.
    if (c.reader < 2) {
      EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 0), 0);
    }
    gxFVBCloseHeaders(s, 4097);
    gxClose(s);
  }
  // A field newer than the block is not read.
  Document v1 = Write(1, 16, [&](GXFILE s) {
    gxSeek(s, 4, 0);
    gxFVBWrite(&old, 4, 1, s, 4097, 0);
  });
  GXFILE s = Load(v1, 5);
  ASSERT_NE(s, nullptr);
  gxSeek(s, 4, 0);
  int32_t v = 0;
  // The requested version is compared with the block's version 1, not with the reader's 5. The
  // refused read leaves the field in place, so the next call still finds it.
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 2), 0);
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 1), 1);
  EXPECT_EQ(v, 7);
  gxFVBCloseHeaders(s, -1);
  gxClose(s);
}

TEST(VersionedBlock, OneBlockPerIdentifierAndStream) {
  GXFILE a = gxOpen(nullptr, "wm");
  GXFILE b = gxOpen(nullptr, "wm");
  EXPECT_EQ(gxFVBCreate(a, 4097, 1), 1);
  EXPECT_EQ(gxFVBCreate(a, 4097, 1), 0);
  EXPECT_EQ(gxFVBCreate(b, 4097, 1), 1);
  EXPECT_EQ(gxFVBCreate(a, 12, 1), 1);
  EXPECT_EQ(gxFVBCreate(a, 13, 300), 0);  // versions are 0..255
  EXPECT_EQ(gxFVBReadHeader(a, 4097, 1), 0);  // open for writing
  uint8_t x = 1;
  EXPECT_EQ(gxFVBRead(&x, 1, 1, a, 4097, 0), 0);
  EXPECT_EQ(gxFVBWrite(&x, 1, 1, a, 99, 0), 0);  // no such block
  EXPECT_EQ(gxFVBCloseHeaders(a, -1), 1);
  EXPECT_EQ(gxFVBGetVersion(a, 12), -1);
  // Closing everything on one stream leaves the same identifier open on the other.
  EXPECT_EQ(gxFVBGetVersion(b, 4097), 1);
  EXPECT_EQ(gxFVBCloseHeaders(b, 4097), 1);
  gxClose(a);
  gxClose(b);
}

TEST(VersionedBlock, BadInputIsRefusedCleanly) {
  int32_t f1 = 0x11111111, f2 = 0x22222222;
  Document good = Write(3, 32, [&](GXFILE s) {
    gxSeek(s, 4, 0);
    gxFVBWrite(&f1, 4, 1, s, 4097, 0);
    gxSeek(s, 12, 0);
    gxFVBWrite(&f2, 4, 1, s, 4097, 0);
  });
  // Copies the good document and changes one byte, counted from the block's start; at() throws if
  // the offset lies outside the data.
  auto damaged = [&](size_t at, uint8_t value) {
    Document d = good;
    d.bytes.at(d.blockAt + at) = value;
    return d;
  };
  Document truncated = good;
  truncated.bytes.erase(truncated.bytes.end() - 3, truncated.bytes.end());
  Document noMagic = good;
  noMagic.blockAt = 31;
  // Each row breaks one check. Setting byte 17 turns version 3 into 259, byte 15 lifts the payload
  // length to about two billion, and a chunk length of 200 exceeds the 36 payload bytes. An item
  // length of 9 is one more than the 8 bytes its chunk of 10 leaves after the item head.
  struct {
    const char* name;
    Document doc;
  } refused[] = {
      {"no magic", noMagic},
      {"second magic", damaged(5, 0)},
      {"other identifier", damaged(8, 0x02)},
      {"version above 255", damaged(17, 1)},
      {"short payload", truncated},
      {"payload length beyond the data", damaged(15, 0x7F)},
      {"chunk length beyond the payload", damaged(64 + 4, 200)},
      {"item length beyond its chunk", damaged(64 + 9, 9)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    GXFILE s = gxOpenMem(c.doc.bytes.data(), static_cast<uint32_t>(c.doc.bytes.size()));
    gxSeek(s, c.doc.blockAt, 0);
    EXPECT_EQ(gxFVBReadHeader(s, 4097, 3), 0);
    EXPECT_EQ(gxFVBGetVersion(s, 4097), -1);  // no block left open
    gxSeek(s, 4, 0);
    int32_t v = 0;
    EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 0), 0);
    gxClose(s);
  }

  // A chunk shorter than the reader expects never feeds the next chunk's
  // bytes: the first chunk holds the position and 2 of the field's 4 bytes.
  Bytes block(64, 0);
  auto set32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  set32(0, 0xFE1F0106);
  set32(4, 0xCE40321D);
  set32(8, 4097);
  set32(16, 1);
  // The stored chunk length counts the two item head bytes as well as the data.
  auto chunk = [&](uint32_t key, const Bytes& data) {
    Put32(&block, key);
    Put32(&block, static_cast<uint32_t>(data.size() + 2));
    block.push_back(0);
    block.push_back(static_cast<uint8_t>(data.size()));
    block.insert(block.end(), data.begin(), data.end());
  };
  chunk(4, {4, 0, 0, 0, 0xAA, 0xBB});
  chunk(12, {12, 0, 0, 0, 1, 2, 3, 4});
  // Set last because the chunks determine it: 16 + 18 = 34 bytes.
  set32(12, static_cast<uint32_t>(block.size() - 64));  // payload length
  GXFILE s = gxOpenMem(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_EQ(gxFVBReadHeader(s, 4097, 1), 1);
  gxSeek(s, 4, 0);
  int32_t v = 0;
  // Four bytes are asked for and two are there, so the count is 0 rather than a partly filled
  // field.
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 0), 0);
  gxSeek(s, 12, 0);
  EXPECT_EQ(gxFVBRead(&v, 4, 1, s, 4097, 0), 1);
  EXPECT_EQ(v, 0x04030201);
  gxFVBCloseHeaders(s, -1);
  gxClose(s);
}

}  // namespace
