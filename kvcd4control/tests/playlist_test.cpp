// The playlist objects and the exchange file they write, compared with
// files written out by hand from the file's layout.
#include <gtest/gtest.h>

#include <string>

#include "kvcd4control/control.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// Fills playlist objects through their put calls and compares the exchange file they produce with
// literals spelled out line by line. Wide turns a literal into the expected Unicode bytes: the
// mark FF FE, then each char16_t low byte first, so é (00E9) becomes E9 00. The table rows each
// fill a new object, so no row sees what another one set. The cell test instead keeps one object
// and depends on call order, as a get or a put can change the track count or a mark that later
// checks read.
std::string Wide(const std::u16string& s) {
  std::string out("\xFF\xFE", 2);
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

TEST(ExchangeFile, AudioPlaylistsAsWritten) {
  struct Case {
    const char* what;
    // Handed to the constructor. The long form needs level 3 and the extended mark together; rows
    // below try each without the other.
    int32_t level;
    // A plain function pointer, so a row's lambda can capture nothing and has to set everything
    // from literals.
    void (*fill)(CAudioPlaylist&);
    std::u16string lines;
  };
  const Case cases[] = {
      {"the example: not temporary, one track", 1,
       [](CAudioPlaylist& p) {
         // A new object is temporary, so without this the file would open with [~TempFile] as in
         // the next row.
         p.PutIsTemporary(0);
         p.PutValue(CAudioPlaylist::kTitle, u"Mix");
         p.PutTrack(CAudioPlaylist::kTrackArtist, 1, u"A");
         p.PutTrack(CAudioPlaylist::kTrackTitle, 1, u"B");
       },
       u"[Type]\n\n\n[Title]\nMix\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n1\n\n"
       u"[Track:Type,Artist,Title,Playtime]\n\"\",\"A\",\"B\",\"\"\n"},
      {"a new object is temporary; no tracks end the file at the header", 1, [](CAudioPlaylist&) {},
       u"[~TempFile]\n\n[Type]\n\n\n[Title]\n\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n0\n\n"
       u"[Track:Type,Artist,Title,Playtime]\n"},
      {"quotes doubled, a line feed in a value makes two lines", 1,
       [](CAudioPlaylist& p) {
         p.PutIsTemporary(0);
         p.PutValue(CAudioPlaylist::kTitle, u"Two\nlines");
         p.PutTrack(CAudioPlaylist::kTrackTitle, 1, u"Say \"hi\"");
         // The genre is what fills the Type column, the first field of the track's line.
         p.PutTrack(CAudioPlaylist::kTrackGenre, 1, u"Pop");
       },
       u"[Type]\n\n\n[Title]\nTwo\nlines\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n1\n\n"
       u"[Track:Type,Artist,Title,Playtime]\n\"Pop\",\"\",\"Say \"\"hi\"\"\",\"\"\n"},
      {"level 3 with an extended value: file, id and six fields", 3,
       [](CAudioPlaylist& p) {
         p.PutIsTemporary(0);
         p.PutValue(CAudioPlaylist::kPlaylistFile, u"/m/mix.m3u");
         p.PutTrack(CAudioPlaylist::kAlbum, 1, u"Alb");
       },
       u"[Type]\n\n\n[Title]\n\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n1\n\n"
       u"[PlaylistFile]\n/m/mix.m3u\n\n[PlaylistID]\n\n\n"
       u"[Track:Type,Artist,Title,Playtime,MediaFile,Album Title]\n\"\",\"\",\"\",\"\",\"\",\"Alb\"\n"},
      {"level 3 without an extended value: the short form", 3,
       [](CAudioPlaylist& p) {
         p.PutIsTemporary(0);
         p.PutTrack(CAudioPlaylist::kTrackTitle, 1, u"T");
       },
       u"[Type]\n\n\n[Title]\n\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n1\n\n"
       u"[Track:Type,Artist,Title,Playtime]\n\"\",\"\",\"T\",\"\"\n"},
      {"level 1 ignores the extended mark", 1,
       [](CAudioPlaylist& p) {
         p.PutIsTemporary(0);
         // The put still makes track 1, so the count is 1 and the line has its four empty fields,
         // while the path itself is left out.
         p.PutTrack(CAudioPlaylist::kMediaFile, 1, u"/m/a.mp3");
       },
       u"[Type]\n\n\n[Title]\n\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n1\n\n"
       u"[Track:Type,Artist,Title,Playtime]\n\"\",\"\",\"\",\"\"\n"},
      {"French titles", 1,
       [](CAudioPlaylist& p) {
         p.PutIsTemporary(0);
         p.SetLanguage(u"fr");
       },
       u"[Type]\n\n\n[Titre]\n\n\n[Artiste]\n\n\n[Durée]\n\n\n[Background]\n\n\n[Pistes]\n0\n\n"
       u"[Piste:Type,Artiste,Titre,Durée]\n"},
      {"Spanish titles, extended", 3,
       [](CAudioPlaylist& p) {
         p.PutIsTemporary(0);
         p.SetLanguage(u"SP");
         // No track exists here, so this value alone has to set the extended mark that brings the
         // long form.
         p.PutValue(CAudioPlaylist::kPlaylistID, u"7");
       },
       u"[Tipo]\n\n\n[Título]\n\n\n[Artista]\n\n\n[Duración]\n\n\n[Background]\n\n\n[Pistas]\n0\n\n"
       u"[ArchivoListadeReproducción]\n\n\n[PlaylistID]\n7\n\n"
       u"[Pista:Tipo,Artista,Título,Duración,ArchivoMultimedia,Título de álbum]\n"},
      {"any other language is English", 1,
       [](CAudioPlaylist& p) {
         p.PutIsTemporary(0);
         p.SetLanguage(u"EN");
       },
       u"[Type]\n\n\n[Title]\n\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n0\n\n"
       u"[Track:Type,Artist,Title,Playtime]\n"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, since the comparison below is the same line of code for all of
    // them.
    SCOPED_TRACE(c.what);
    CAudioPlaylist p(c.level);
    c.fill(p);
    EXPECT_EQ(p.ExchangeBytes(true), Wide(c.lines));
  }
}

// The ANSI form: the same lines in the code page, without a mark; the file
// written is those bytes.
TEST(ExchangeFile, AnsiFormAndFileMatchTheBytes) {
  // The values are plain ASCII, so the expected bytes are the same in any code page that extends
  // ASCII.
  CAudioPlaylist p(1);
  p.PutIsTemporary(0);
  p.PutValue(CAudioPlaylist::kTitle, u"Mix");
  p.PutTrack(CAudioPlaylist::kTrackArtist, 1, u"A");
  p.PutTrack(CAudioPlaylist::kTrackTitle, 1, u"B");
  const std::string want =
      "[Type]\n\n\n[Title]\nMix\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n1\n\n"
      "[Track:Type,Artist,Title,Playtime]\n\"\",\"A\",\"B\",\"\"\n";
  EXPECT_EQ(p.ExchangeBytes(false), want);
  const std::string dir = kvtest::NewTempDir("exchange");
  ASSERT_TRUE(p.ExportToFile(dir + "/a.txt", false));
  EXPECT_EQ(kvtest::ReadFile(dir + "/a.txt"), want);
  // A folder or a missing folder is no file to write: nothing is made.
  EXPECT_FALSE(p.ExportToFile(dir, false));
  EXPECT_FALSE(p.ExportToFile(dir + "/none/a.txt", true));
}

TEST(ExchangeFile, DataPlaylist) {
  CDataPlaylist d;
  d.PutValue(CDataPlaylist::kName, u"Disc");
  // File 2 is put before file 1: the list grows to two rows at once, and the lines come out by
  // number, not in the order of the puts.
  d.PutFile(CDataPlaylist::kFileName, 2, u"b \"x\".txt");
  d.PutFile(CDataPlaylist::kShortName, 1, u"A.TXT");
  d.PutFile(CDataPlaylist::kPath, 1, u"/d/a.txt");
  EXPECT_EQ(d.ExchangeBytes(true),
            Wide(u"[~TempFile]\n\n[Type]\n\n\n[Name]\nDisc\n\n[Size]\n\n\n[Background]\n\n\n[Files]\n2\n\n"
                 u"[File:Name,Size,Type,Date,Time,Path,Short Name]\n"
                 u"\"\",\"\",\"\",\"\",\"\",\"/d/a.txt\",\"A.TXT\"\n"
                 u"\"b \"\"x\"\".txt\",\"\",\"\",\"\",\"\",\"\",\"\"\n"));
}

TEST(PlaylistCells, GrowShrinkAndIgnoredNumbers) {
  CAudioPlaylist p(3);
  // A read past the end grows the list and answers an empty text.
  EXPECT_EQ(p.GetTrack(CAudioPlaylist::kTrackTitle, 5), std::u16string());
  EXPECT_EQ(p.GetNumberOfTracks(), 5);
  // Numbers of 0 and below: a get answers no string, a put changes nothing,
  // yet an extended put still marks the extended form.
  EXPECT_EQ(p.GetTrack(CAudioPlaylist::kTrackTitle, 0), std::nullopt);
  // Checked before the next put, so that the mark seen after it can only come from that put.
  EXPECT_FALSE(p.ExtendedData());
  p.PutTrack(CAudioPlaylist::kAlbum, -1, u"x");
  EXPECT_TRUE(p.ExtendedData());
  EXPECT_EQ(p.GetNumberOfTracks(), 5);
  // Lowering the count drops the rows; raising it again brings empty ones.
  p.PutNumberOfTracks(3);
  // Every column of row 2 is set, so that a column left behind when the row is dropped would show
  // up as "set" below.
  for (auto c : {CAudioPlaylist::kMediaFile, CAudioPlaylist::kAlbum, CAudioPlaylist::kTrackPlaytime,
                 CAudioPlaylist::kTrackArtist, CAudioPlaylist::kTrackTitle, CAudioPlaylist::kTrackGenre})
    p.PutTrack(c, 2, u"set");
  // Going from 3 to 1 drops row 2, and the next call makes it anew; going straight to 2 would have
  // kept its values.
  p.PutNumberOfTracks(1);
  p.PutNumberOfTracks(2);
  for (auto c : {CAudioPlaylist::kMediaFile, CAudioPlaylist::kAlbum, CAudioPlaylist::kTrackPlaytime,
                 CAudioPlaylist::kTrackArtist, CAudioPlaylist::kTrackTitle, CAudioPlaylist::kTrackGenre})
    EXPECT_EQ(p.GetTrack(c, 2), std::u16string());
  p.PutNumberOfTracks(-4);
  EXPECT_EQ(p.GetNumberOfTracks(), 0);
  // Clear keeps the language, the playlist file and the extended mark.
  p.SetLanguage(u"FR");
  p.PutValue(CAudioPlaylist::kPlaylistFile, u"f");
  p.PutValue(CAudioPlaylist::kTitle, u"t");
  // Set to 0 first, so that the 1 read after Clear shows that Clear itself made the object
  // temporary again.
  p.PutIsTemporary(0);
  p.Clear();
  EXPECT_EQ(p.GetValue(CAudioPlaylist::kTitle), std::u16string());
  EXPECT_EQ(p.GetValue(CAudioPlaylist::kPlaylistFile), u"f");
  EXPECT_EQ(p.GetIsTemporary(), 1);
  EXPECT_NE(p.ExchangeBytes(false).find("[Pistes]"), std::string::npos);
}

TEST(PlaylistCells, AudioLengthAsText) {
  const struct {
    // A nonzero mills means value is in milliseconds, otherwise in seconds: 90000 ms is 90 s, so
    // 1:30, and 999 ms is cut to 0:00. Hours appear from 3600 s on, and only then are minutes
    // padded to two digits. For -61, division toward zero leaves -1 minute and -1 second, and each
    // part keeps its sign.
    int32_t mills, value;
    const char16_t* text;
  } cases[] = {{0, 59, u"0:59"},      {0, 61, u"1:01"},      {0, 3661, u"1:01:01"}, {1, 90000, u"1:30"},
               {1, 999, u"0:00"},     {0, 3600, u"1:00:00"}, {0, 0, u"0:00"},       {0, 36000, u"10:00:00"},
               {0, -61, u"-1:-01"}};
  for (const auto& c : cases)
    EXPECT_EQ(CAudioPlaylist::ConvertAudioLengthToString(c.mills, c.value), c.text) << c.value;
}

}  // namespace
