// CD-Text: packs laid out by hand from the format and decoded into a
// playlist, the track-lengths source, and a disc image with CD-Text read
// through the CD library.
#include "cdtext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakenotify.h"
#include "kvos/utf.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string S(const char16_t* s) { return s ? kvos::ToUtf8(s) : "(null)"; }

std::string Field(IBcdMM5Unknown* o, bool playlist, const char16_t* name) {
  char16_t buffer[600] = {};
  const bool ok = playlist ? static_cast<IBcdMM5Playlist*>(o)->GetField(name, buffer, 600)
                           : static_cast<IBcdMM5MediaItem*>(o)->GetField(name, buffer, 600);
  return ok ? S(buffer) : "(none)";
}

// One pack: type, track, two unused bytes, twelve text bytes, two check
// bytes.
Bytes Pack(uint8_t type, uint8_t track, const std::string& text12) {
  Bytes p = {type, track, 0, 0};
  for (size_t i = 0; i < 12; ++i) p.push_back(i < text12.size() ? uint8_t(text12[i]) : 0);
  p.insert(p.end(), {0xAB, 0xCD});
  return p;
}

// The head (big-endian length of the whole, two unused bytes) and packs.
Bytes Data(const std::vector<Bytes>& packs) {
  Bytes d = {0, 0, 0, 0};
  for (const Bytes& p : packs) d.insert(d.end(), p.begin(), p.end());
  d[0] = uint8_t(d.size() >> 8);
  d[1] = uint8_t(d.size());
  return d;
}

std::string Text12(const std::string& s) { return std::string(s.data(), s.size()); }

TEST(CdText, PacksIntoThePlaylist) {
  using std::string;
  struct Case {
    const char* what;
    Bytes data;
    int32_t texts;
    string album, artist, first, second, firstArtist;
  } cases[] = {
      // Album title, then two track titles in one pack; performers.
      {"titles", Data({Pack(0x80, 0, Text12(string("Album\0One\0Tw", 12))), Pack(0x80, 2, Text12(string("o\0", 2))),
                       Pack(0x81, 0, Text12(string("Band\0Singer\0", 12)))}),
       5, "Album", "Band", "One", "Two", "Singer"},
      // A title spread over two packs is joined; the next text in the
      // second pack is the following track's.
      {"spread", Data({Pack(0x80, 1, Text12(string("Long Title P", 12))), Pack(0x80, 1, Text12(string("art\0Next\0", 9)))}),
       2, "(none)", "(none)", "Long Title Part", "Next", "(none)"},
      // Songwriters are counted but set nothing; extension packs and packs
      // of other types are not read.
      {"songwriters", Data({Pack(0x83, 0, Text12(string("Writer\0", 7))), Pack(0x80, 0x81, "Ext"), Pack(0x8F, 0, "x\0")}),
       1, "(none)", "(none)", "(none)", "(none)", "(none)"},
      // A second language block replaces the first.
      {"second block", Data({Pack(0x80, 0, Text12(string("Erst\0", 5))), Pack(0x80, 0, Text12(string("Second\0", 7)))}),
       2, "Second", "(none)", "(none)", "(none)", "(none)"},
      // A track beyond the playlist sets nothing.
      {"beyond", Data({Pack(0x80, 9, Text12(string("Nine\0", 5)))}), 1, "(none)", "(none)", "(none)", "(none)", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mmcommon::IPlaylist playlist(nullptr);
    playlist.AddNewItem();
    playlist.AddNewItem();
    EXPECT_EQ(cdtext::cdtReadCDText(c.data.data(), c.data.size(), &playlist), c.texts);
    EXPECT_EQ(Field(&playlist, true, MM5_FIELD_TITLE), c.album);
    EXPECT_EQ(Field(&playlist, true, MM5_FIELD_ARTIST), c.artist);
    IBcdMM5MediaItem* a = playlist.GetItemAt(0);
    IBcdMM5MediaItem* b = playlist.GetItemAt(1);
    EXPECT_EQ(Field(a, false, MM5_FIELD_TITLE), c.first);
    EXPECT_EQ(Field(b, false, MM5_FIELD_TITLE), c.second);
    EXPECT_EQ(Field(a, false, MM5_FIELD_ARTIST), c.firstArtist);
    a->Release();
    b->Release();
  }
  // A length that claims more than the bytes hold reads what is there;
  // fewer than 18 bytes of packs give none.
  Bytes cut = Data({Pack(0x80, 0, Text12(std::string("A\0", 2)))});
  cut[0] = 0x7f;
  mmcommon::IPlaylist playlist(nullptr);
  EXPECT_EQ(cdtext::cdtReadCDText(cut.data(), cut.size(), &playlist), 1);
  EXPECT_EQ(cdtext::cdtReadCDText(cut.data(), 21, &playlist), 0);
}

TEST(CdText, TrackLengthsOnly) {
  FakeNotify notify;
  cdtext::Source source(&notify, 1);
  char16_t name[MM5_NAME_CCH];
  source.GetName(name);
  EXPECT_EQ(S(name), "Track lengths only");
  const int32_t times[] = {179499, 179500, 61000, 2000};
  IBcdMM5PlaylistList* list = source.GetPlaylists(u"", times, 3, nullptr);
  ASSERT_EQ(list->GetCount(), 1);
  IBcdMM5Playlist* p = list->GetPlaylist(0);
  EXPECT_EQ(Field(p, true, MM5_FIELD_ARTIST), "Unknown Artist");
  EXPECT_EQ(Field(p, true, MM5_FIELD_TITLE), "Unknown Album");
  const char* want[] = {"2:59", "3:00", "1:01"};
  for (int i = 0; i < 3; ++i) {
    IBcdMM5MediaItem* item = nullptr;
    ASSERT_TRUE(p->GetItem(i, &item));
    EXPECT_EQ(Field(item, false, MM5_FIELD_PLAYTIME), want[i]);
    EXPECT_EQ(Field(item, false, MM5_FIELD_TITLE), "(none)");
    item->Release();
  }
  p->Release();
  list->Release();
  EXPECT_EQ(source.GetPlaylists(u"", times, 0, nullptr), nullptr);
}

TEST(CdText, DiscImageThroughTheCdLibrary) {
  const char* tmp = getenv("TMPDIR");
  const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp");
  // Two audio tracks of 10 seconds (75 sectors of 2352 bytes a second).
  {
    std::FILE* bin = std::fopen((dir + "/disc.bin").c_str(), "wb");
    const std::string sector(2352, '\0');
    for (int i = 0; i < 20 * 75; ++i) std::fwrite(sector.data(), 1, sector.size(), bin);
    std::fclose(bin);
    std::FILE* cue = std::fopen((dir + "/disc.cue").c_str(), "w");
    std::fputs("PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"disc.bin\" BINARY\n"
               "  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"Singer\"\n    INDEX 01 00:00:00\n"
               "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:10:00\n",
               cue);
    std::fclose(cue);
  }
  const std::vector<int32_t> times = cdtext::cdtReadTrackTimes(dir + "/disc.cue");
  ASSERT_EQ(times, (std::vector<int32_t>{10000, 10000, 2000}));
  FakeNotify notify;
  cdtext::Source source(&notify, 0);
  IBcdMM5PlaylistList* list = source.GetPlaylists(kvos::ToUtf16(dir + "/disc.cue").c_str(), times.data(), 2, nullptr);
  ASSERT_EQ(list->GetCount(), 1);
  IBcdMM5Playlist* p = list->GetPlaylist(0);
  EXPECT_EQ(Field(p, true, MM5_FIELD_TITLE), "Album");
  EXPECT_EQ(Field(p, true, MM5_FIELD_ARTIST), "Band");
  IBcdMM5MediaItem* item = nullptr;
  ASSERT_TRUE(p->GetItem(0, &item));
  EXPECT_EQ(Field(item, false, MM5_FIELD_TITLE), "One");
  EXPECT_EQ(Field(item, false, MM5_FIELD_ARTIST), "Singer");
  EXPECT_EQ(Field(item, false, MM5_FIELD_PLAYTIME), "0:10");
  item->Release();
  p->Release();
  list->Release();
  // No disc there: the list holds no playlist.
  list = source.GetPlaylists(u"/no/such/disc.cue", times.data(), 2, nullptr);
  EXPECT_EQ(list->GetCount(), 0);
  list->Release();
}

}  // namespace
