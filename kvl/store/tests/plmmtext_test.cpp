// Media-manager playlists written as playlist text: golden bytes laid out by
// hand from the format, and the text read back by the playlist reader.
#include "store/plmmtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/playlist.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "store/pltext.h"

namespace {

using U16 = std::u16string;

// Splits each unit low byte first, without a byte-order mark, so 'M' (0x4D) becomes the bytes 4D
// 00.
std::string Le(const U16& s) {
  std::string out;
  for (char16_t c : s) out += char(c & 0xff), out += char(c >> 8);
  return out;
}

// Measures the stream by seeking to its end, then rewinds and reads it whole, which moves the
// stream's position. Callers take the bytes before they close the stream.
std::string Written(GXFILE m) {
  gxSeek(m, 0, 2);
  const int64_t n = gxTell64(m);
  std::string bytes(size_t(n), '\0');
  gxSeek(m, 0, 0);
  gxRead(bytes.data(), 1, uint32_t(n), m);
  return bytes;
}

char16_t* W(const char16_t* s) { return const_cast<char16_t*>(s); }

// Stores the pointers without copying, so the strings must outlive the item; the literals used
// here do. Slots without a parameter, such as reserved, start out null.
MMITEMSTR Item(const char16_t* type, const char16_t* artist, const char16_t* title, const char16_t* time,
               const char16_t* album, const char16_t* file) {
  MMITEMSTR i{};
  i.type = W(type);
  i.artist = W(artist);
  i.title = W(title);
  i.playtime = W(time);
  i.album = W(album);
  i.filename = W(file);
  return i;
}

TEST(PlaylistRecordText, AudioPlaylistGoldenBytesAndReadBack) {
  MMPLAYLISTSTR rec{};  // a media-manager record: kind 0, marker 0 (audio)
  rec.title = W(u"Mix");
  rec.filename = W(u"/lists/mix.m3u");
  rec.type = W(u"Rock");
  rec.artist = W(u"Band");
  rec.playtime = W(u"4:15");
  rec.count = 3;
  MMITEMSTR a = Item(u"Rock", u"Band", u"Say \"hi\"", u"2:30", u"First", u"/m/a.mp3");
  MMITEMSTR b = Item(u"Rock", u"Band", nullptr, u"1:45", u"Second, part", u"/m/b.mp3");
  // The null entry in the middle must be skipped without ending the list. The expected text
  // therefore has two rows, and sections 8 and 1 say 2 although rec.count and the passed length
  // are both 3. The null title of b still fills its column, as an empty pair of quotes.
  MMITEMSTR* items[] = {&a, nullptr, &b};
  GXFILE m = gxOpen(u"", "wm");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(plWritePlaylistText(m, &rec, nullptr, items, 3), 1);
  const std::string bytes = Written(m);
  gxClose(m);
  EXPECT_EQ(bytes, Le(u"[PlayListV2]\n\n"
                      u"[3]\nMix\n\n"
                      u"[7]\n/lists/mix.m3u\n\n"
                      u"[5]\nRock\n\n"
                      u"[4]\nBand\n\n"
                      u"[2]\n4:15\n\n"
                      u"[8]\n2\n\n"
                      u"[1]\n2\n\n"
                      u"[256:15,11,12,9,13,14]\n"
                      u"\"Rock\",\"Band\",\"Say \"\"hi\"\"\",\"2:30\",\"First\",\"/m/a.mp3\"\n"
                      u"\"Rock\",\"Band\",\"\",\"1:45\",\"Second, part\",\"/m/b.mp3\"\n"));

  GXPOOL* pool = vpCreatePool(0, 0, 4096, 4096, 0);
  GXFILE again = gxOpenMem(bytes.data(), uint32_t(bytes.size()));
  int32_t n = 0;
  PLSECTIONSTR* back = plReadPlaylistText(again, pool, &n);
  gxClose(again);
  // Seven value sections and the table, which comes last at index 7.
  ASSERT_EQ(n, 8);
  EXPECT_EQ(U16(back[0].name), u"3");
  EXPECT_EQ(U16(back[0].value), u"Mix");
  const PLSECTIONSTR& table = back[7];
  ASSERT_EQ(table.columnCount, 6);
  ASSERT_EQ(table.rowCount, 2);
  EXPECT_EQ(U16(table.rows[0].values[2]), u"Say \"hi\"");
  EXPECT_EQ(U16(table.rows[1].values[4]), u"Second, part");
  plFreeSections(back, n);
  vpFreePool(pool);
}

TEST(PlaylistRecordText, GivenNameDataKindAndColumnLines) {
  // An own data record: kind 1, marker 1 and an owner; its rows carry the
  // reserved slot (the time of day) as a second column.
  int owner = 0;
  // rec.count stays 0 here, yet the text must say 1 in sections 8 and 1: the numbers come from the
  // items written, not from the record.
  MMPLAYLISTSTR rec{};
  rec.kind = 1;
  rec.marker = 1;
  rec.owner = &owner;
  rec.title = W(u"Disc");
  MMITEMSTR f = Item(u"File", u"1/2/2026", u"a.txt", u"1 KB", u"a.txt", u"/d/a.txt");
  f.reserved = W(u"10:30 AM");
  MMITEMSTR* items[] = {&f};
  GXFILE m = gxOpen(u"", "wm");
  // The given name takes the place of the record's own title, so section 3 holds "Chosen" and not
  // "Disc".
  ASSERT_EQ(plWritePlaylistText(m, &rec, u"Chosen", items, 1), 1);
  const std::string bytes = Written(m);
  gxClose(m);
  // Null header values write nothing; the sections in order.
  const U16 text = [&] {
    U16 t;
    // Joins two bytes into one unit, low byte first. The casts to uint8_t matter where char is
    // signed: a byte of 0x80 or more would otherwise spread its sign bit over the high half.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) t += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    return t;
  }();
  EXPECT_EQ(text, U16(u"[PlayListV2]\n\n[3]\nChosen\n\n[8]\n1\n\n[1]\n1\n\n"
                      u"[256:10,15,11,12,9,13,14]\n"
                      u"\"File\",\"10:30 AM\",\"1/2/2026\",\"a.txt\",\"1 KB\",\"a.txt\",\"/d/a.txt\"\n"));
  // Other kinds: no column line, no rows.
  m = gxOpen(u"", "wm");
  // Having nothing to write counts as success: the call returns 1 and the stream stays empty. A
  // null stream, below, gives 0.
  EXPECT_EQ(plWriteItemRow(m, &f, 3, -1), 1);
  EXPECT_EQ(plWriteItemRow(m, &f, 0, 0), 1);
  EXPECT_EQ(Written(m), "");
  gxClose(m);
  EXPECT_EQ(plWritePlaylistText(nullptr, &rec, nullptr, items, 1), 0);
}

}  // namespace
