// The iTunes importer: M4A files built atom by atom from the format's
// table, library locations, and a library written by python3's plistlib
// read into the application's tree, its playlists and the disc matcher.
// The M4A tags and play times are also compared with python3-mutagen's MP4
// reader over random hand-built files and files encoded by ffmpeg (a fresh
// seed every run, printed).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "fakenotify.h"
#include "kvos/utf.h"
#include "library.h"
#include "m4a.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Converts before comparing, so gtest prints a failed expectation as readable text and the
// expected values can be plain UTF-8 literals.
std::string S(const std::u16string& s) { return kvos::ToUtf8(s); }

// The size is big-endian and counts its own 8-byte header, so an empty body gives 8 and a 3-byte
// body 11. The type must be exactly four characters; it is copied unchecked, and another length
// would leave the size wrong and shift everything after it.
Bytes Atom(const std::string& type, const Bytes& body) {
  const uint32_t n = uint32_t(body.size() + 8);
  Bytes a = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
  a.insert(a.end(), type.begin(), type.end());
  a.insert(a.end(), body.begin(), body.end());
  return a;
}
// Joins sibling atoms or the fields of one body in the order given. An empty part adds nothing,
// which lets callers pass {} for something they want left out.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Be(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A metadata item: its body one "data" atom of type indicator and locale.
Bytes Item(const std::string& type, uint32_t indicator, const Bytes& value) {
  return Atom(type, Atom("data", Cat({Be(indicator), Be(0), value})));
}
// A version 0 track header: 20 zero bytes stand for version, flags, two times, the track number
// and a reserved word, so the duration starts at body offset 20. The zero padding brings the body
// to the full 84 bytes.
Bytes Tkhd(uint32_t duration) {
  Bytes body(20, 0);
  Bytes d = Be(duration);
  body.insert(body.end(), d.begin(), d.end());
  body.resize(84, 0);
  return Atom("tkhd", body);
}
// The smallest file the tag tests need. The movie header is all zero, so it gives no time scale
// and durations count 600 a second: the default 135000 is 225 s, or 3:45. The "free" atom and the
// empty "edts" make the reader step over atoms it has no use for before it reaches "moov" and
// "tkhd". The Be(0) in "meta" is its version and flags word, which comes before its child atoms.
Bytes M4a(const Bytes& ilst, uint32_t duration = 135000, const std::string& brand = "M4A ") {
  return Cat({Atom("ftyp", Cat({Str(brand), Be(0)})), Atom("free", Bytes(3, 0)),
              Atom("moov", Cat({Atom("mvhd", Bytes(100, 0)), Atom("trak", Cat({Atom("edts", {}), Tkhd(duration)})),
                                Atom("udta", Atom("meta", Cat({Be(0), Atom("hdlr", Bytes(25, 0)), Atom("ilst", ilst)})))}))});
}

TEST(M4aTags, AtomsOfTheTable) {
  const Bytes cover = {0xFF, 0xD8, 0xFF, 0xE0, 9, 9};
  // Some type names are split into two literals because a hex escape takes in every hex digit that
  // follows: "\xA9" "ART" in one piece would read the A as part of the escape, while the n of
  // "\xA9nam" ends it. The genre number counts from 1, so 18 is Rock.
  const Bytes file = M4a(Cat({Item("\xA9nam", 1, Str("Song")), Item("\xA9" "ART", 1, Str("Singer")),
                              Item("\xA9" "alb", 1, Str("Record")), Item("gnre", 0, {0, 18}),
                              Item("covr", 13, cover), Item("\xA9too", 1, Str("enc"))}));
  itunes::M4aTags tags;
  // The overload that reads from memory is given no file name, so the path is set beforehand; the
  // cover path checked at the end must come from it.
  tags.path = u"/x.m4a";
  ASSERT_TRUE(itunes::m4aReadTags(file.data(), file.size(), &tags));
  EXPECT_EQ(S(tags.title), "Song");
  EXPECT_EQ(S(tags.artist), "Singer");
  EXPECT_EQ(S(tags.album), "Record");
  EXPECT_EQ(S(tags.genre), "Rock");
  EXPECT_EQ(S(tags.encoder), "enc");
  // The duration of 135000 at 600 a second is 225 s, which is 3 minutes and 45 seconds.
  EXPECT_EQ(tags.minutes, 3);
  EXPECT_EQ(tags.seconds, 45);
  ASSERT_EQ(tags.coverLength, cover.size());
  // The tags hold the cover's place in the file, not its bytes. The length is that of the image
  // alone, 6 bytes here, and the offset points past the "data" atom's header, type indicator and
  // locale.
  EXPECT_EQ(Bytes(file.begin() + tags.coverOffset, file.begin() + tags.coverOffset + tags.coverLength), cover);
  EXPECT_EQ(S(tags.coverPath), "/x.m4a");

  // Expectations for one file each. Tags read before a stopping item are kept and later ones are
  // lost, so the order of the items in a case matters. The play time comes from the track header
  // and is still expected when the list stops early: 3 minutes from the default duration, or
  // 2160000 / 600 = 3600 s for the 60 minute case.
  struct Case {
    const char* what;
    Bytes file;
    bool ok;
    std::string title, artist, genre;
    int minutes;
  } cases[] = {
      {"60 minutes", M4a(Item("gnre", 0, {0, 1}), 2160000), true, "", "", "Blues", 60},
      {"artist of another indicator stops the list",
       M4a(Cat({Item("\xA9nam", 1, Str("T")), Item("\xA9" "ART", 2, Str("A")), Item("\xA9" "alb", 1, Str("B"))})),
       true, "T", "", "", 3},
      {"genre beyond the list", M4a(Item("gnre", 0, {0, 127})), true, "", "", "", 3},
      {"brand mp42", M4a(Item("\xA9nam", 1, Str("T")), 135000, "mp42"), true, "T", "", "", 3},
      {"brand isom", M4a(Item("\xA9gen", 1, Str("Own")), 135000, "isom"), true, "", "", "Own", 3},
      {"another brand", M4a(Item("\xA9nam", 1, Str("T")), 135000, "qt  "), false, "", "", "", 0},
      {"a PNG cover", M4a(Cat({Item("covr", 14, {0x89, 'P', 'N', 'G'}), Item("\xA9nam", 1, Str("T"))})), true, "T",
       "", "", 3},
      {"a cover of another kind stops the list",
       M4a(Cat({Item("covr", 27, {1, 2}), Item("\xA9nam", 1, Str("T"))})), true, "", "", "", 3},
      {"no moov", Atom("ftyp", Str("M4A ")), false, "", "", "", 0},
      {"atom past its parent", [] {
         Bytes f = M4a(Item("\xA9nam", 1, Str("T")));
         f[f.size() - 20] = 0x7f;  // a size inside the item list far too large
         return f;
       }(),
       true, "", "", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    itunes::M4aTags t;
    // EXPECT rather than ASSERT, so the fields are compared for refused files too: they must come
    // back empty, with zero minutes.
    EXPECT_EQ(itunes::m4aReadTags(c.file.data(), c.file.size(), &t), c.ok);
    EXPECT_EQ(S(t.title), c.title);
    EXPECT_EQ(S(t.artist), c.artist);
    EXPECT_EQ(S(t.genre), c.genre);
    EXPECT_EQ(t.minutes, c.minutes);
  }
  // GenreName counts from 0 while the "gnre" atom counts from 1, so index 125 is the atom's number
  // 126, the last one that gives a name. The odd spelling of 67 is the one the list holds.
  EXPECT_EQ(S(itunes::GenreName(67)), "Psychadelic");
  EXPECT_EQ(S(itunes::GenreName(125)), "Dance Hall");
}

// Writes random tag lists to files, has one python3 process read them all, and compares its output
// line by line with our reader. The genre needs adjusting first, because the two readers name some
// numbers differently.
TEST(M4aTags, AgreeWithMutagen) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/m4a.XXXXXX";
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the name
  // is usable only after the call succeeds.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  // In this raw literal the \xa9 escapes reach python3 unchanged and are decoded there. The script
  // prints one line a file with seven fields, the genre last; a missing tag prints as an empty
  // field, so the number of bars stays the same.
  std::ofstream(dir + "/read.py") << R"(import sys
from mutagen.mp4 import MP4Tags
from mutagen.mp4 import Atoms
for f in sys.argv[1:]:
    with open(f, "rb") as h:
        atoms = Atoms(h)
        tags = MP4Tags(atoms, h)
    def g(k):
        return str(tags[k][0]) if k in tags else ""
    print("|".join([g("\xa9nam"), g("\xa9ART"), g("\xa9alb"), g("\xa9wrt"), g("\xa9day"), g("\xa9too"), g("\xa9gen")]))
)";
  static const char* const kWords[] = {"Sun", "Sea", "Road", "Night", "Blue", "Fire", "Rain", "Gold", "Echo", "Wind"};
  static const char* const kTextItems[] = {"\xA9nam", "\xA9" "ART", "\xA9" "alb", "\xA9wrt", "\xA9" "day", "\xA9too"};
  const uint32_t fresh = std::random_device{}();
  // The fixed seeds repeat known inputs on every run and the last one adds new ones. To repeat a
  // failure, put the printed seed into this list.
  for (uint32_t seed : {3u, 454134596u, fresh}) {
    std::printf("M4A comparison seed %u\n", seed);
    std::mt19937 rng(seed);
    std::vector<std::string> files;
    std::vector<uint32_t> genres;  // each file's genre number, 0 for none
    for (int i = 0; i < 20; ++i) {
      // Each text item present or not, in a random order, and a genre
      // number across the list's whole range and past it.
      std::vector<Bytes> items;
      for (const char* type : kTextItems) {
        // Leaves out about one item in four, so absent tags are compared as well.
        if (rng() % 4 == 0) continue;
        std::string text = kWords[rng() % 10];
        if (rng() % 2) text += std::string(" ") + kWords[rng() % 10];
        items.push_back(Item(type, 1, Str(text)));
      }
      // The entry is added before it is known whether there is a genre, which keeps genres[i] in
      // step with files[i].
      genres.push_back(0);
      if (rng() % 3) {
        // Gives 0 to 129: 0 for no genre, 1 to 126 for the list, and 127 to 129 just past its end.
        const uint32_t n = rng() % 130;
        genres.back() = n;
        items.push_back(Item("gnre", 0, {uint8_t(n >> 8), uint8_t(n)}));
      }
      // The order of the items must make no difference to the result, as long as each has an
      // indicator the reader accepts.
      std::shuffle(items.begin(), items.end(), rng);
      Bytes ilst;
      for (const Bytes& item : items) ilst.insert(ilst.end(), item.begin(), item.end());
      // The names repeat for each seed, and the later round overwrites the earlier files. That
      // works because each round is read and compared before the next one writes.
      files.push_back(dir + "/" + std::to_string(i) + ".m4a");
      const Bytes file = M4a(ilst);
      // The temporary stream closes at the end of this statement, so the file is complete on disk
      // before python3 opens it.
      std::ofstream(files.back(), std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    std::string command = "/usr/bin/python3 '" + dir + "/read.py'";
    // The order of the arguments is the order of the output lines, which is how a line is matched
    // to its file below.
    for (const std::string& f : files) command += " '" + f + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    // Reads to the end of the output before pclose waits for the process; otherwise a child still
    // writing to a full pipe could not finish normally.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << "python3-mutagen is needed (tools/debian-packages.txt)";
    std::istringstream lines(out);
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& f = files[i];
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      // mutagen names numbers past the genre list (later additions to it)
      // and 0 (as its list's last) where we give none, and corrects six of
      // the list's spellings.
      const size_t bar = line.rfind('|');
      // The last bar separates the genre, which the script prints last, so the genre can be
      // rewritten without touching the other fields.
      ASSERT_NE(bar, std::string::npos);
      std::string genre = line.substr(bar + 1);
      static const std::pair<const char*, const char*> kSpellings[] = {
          {"Alt. Rock", "AlternRock"}, {"Gangsta Rap", "Gangsta"}, {"Psychedelic", "Psychadelic"},
          {"Fast-Fusion", "Fast Fusion"}, {"Bebop", "Bebob"}, {"A Cappella", "A capella"}};
      // Turns mutagen's spelling into ours: "Bebop" becomes "Bebob", for example. A name not in
      // the table stays as it is.
      for (const auto& [theirs, ours] : kSpellings)
        if (genre == theirs) genre = ours;
      // Uses the number written to the file, not mutagen's name, to decide where we expect no
      // genre. 126 keeps its name, 127 is cleared.
      if (genres[i] == 0 || genres[i] > 126) genre.clear();
      line = line.substr(0, bar + 1) + genre;
      itunes::M4aTags t;
      // This overload opens the file by its path, so reading from disk is covered here as well as
      // parsing.
      ASSERT_TRUE(itunes::m4aReadTags(kvos::ToUtf16(f), &t)) << f;
      // The fields are joined in the order the script prints them; changing one means changing the
      // other.
      EXPECT_EQ(S(t.title) + "|" + S(t.artist) + "|" + S(t.album) + "|" + S(t.composer) + "|" + S(t.year) + "|" +
                    S(t.encoder) + "|" + S(t.genre),
                line)
          << f << " seed " << seed;
    }
  }
}

// High word first, as the format's 64-bit fields are big-endian.
Bytes Be64(uint64_t v) { return Cat({Be(uint32_t(v >> 32)), Be(uint32_t(v))}); }
// The movie header: version 0 (32-bit times) or 1 (64-bit), the time
// scale and the movie's duration.
Bytes Mvhd(int version, uint32_t timescale, uint64_t duration) {
  // The version is the top byte of the first word, so 1u << 24 is written as 01 00 00 00. Two
  // 8-byte times instead of 4-byte ones move the time scale from body offset 12 to 20 and the
  // duration from 16 to 24. Version 0 keeps just the low 32 bits of the duration.
  Bytes body = version == 1 ? Cat({Be(1u << 24), Be64(0), Be64(0), Be(timescale), Be64(duration)})
                            : Cat({Be(0), Be(0), Be(0), Be(timescale), Be(uint32_t(duration))});
  body.resize(version == 1 ? 112 : 100, 0);
  return Atom("mvhd", body);
}
// The duration counts in the movie header's time scale, not the media's. It starts at body offset
// 20 in version 0 and at 28 in version 1, after two 8-byte times, the track number 1 and a
// reserved word. The three wider fields account for the 12 extra bytes, 96 against 84.
Bytes TkhdOf(int version, uint64_t duration) {
  Bytes body = version == 1 ? Cat({Be(1u << 24), Be64(0), Be64(0), Be(1), Be(0), Be64(duration)})
                            : Cat({Be(0), Be(0), Be(0), Be(1), Be(0), Be(uint32_t(duration))});
  body.resize(version == 1 ? 96 : 84, 0);
  return Atom("tkhd", body);
}
// The sound track's media: its handler "soun" and its header's time scale
// and duration (what other readers take the length from).
Bytes Mdia(uint32_t timescale, uint32_t duration) {
  // The handler type sits at body offset 8, after the version word and a zero word.
  Bytes hdlr = Cat({Be(0), Be(0), Str("soun"), Bytes(13, 0)});
  return Atom("mdia", Cat({Atom("mdhd", Cat({Be(0), Be(0), Be(0), Be(timescale), Be(duration), Be(0)})),
                           Atom("hdlr", hdlr)}));
}
// Like M4a, but the caller supplies the movie, track and media headers. An empty mdia leaves a
// track with its header alone, and an empty ilst leaves an item list without items.
Bytes M4aTimed(const Bytes& mvhd, const Bytes& tkhd, const Bytes& mdia, const Bytes& ilst = {}) {
  return Cat({Atom("ftyp", Cat({Str("M4A "), Be(0)})),
              Atom("moov", Cat({mvhd, Atom("trak", Cat({tkhd, mdia})),
                                Atom("udta", Atom("meta", Cat({Be(0), Atom("hdlr", Bytes(25, 0)), Atom("ilst", ilst)})))}))});
}

TEST(M4aTags, PlayTimeCountsInTheMovieTimeScale) {
  // The time is the track header's duration divided by the movie time scale and cut to whole
  // seconds: 225999 at 1000 is 225 s, 3:45 and not 3:46. Some cases set the movie's own duration
  // to 0 to show that it is not the source. 5000000000 does not fit 32 bits; at 1000 a second it
  // is 5000000 s, or 83333:20. Without a scale 600 applies, so 1200 gives 2 s.
  struct Case {
    const char* what;
    Bytes file;
    int minutes, seconds;
  } cases[] = {
      {"no time scale: 600 a second", M4aTimed(Mvhd(0, 0, 0), TkhdOf(0, 135000), {}), 3, 45},
      {"600 a second", M4aTimed(Mvhd(0, 600, 135000), TkhdOf(0, 135000), {}), 3, 45},
      {"milliseconds", M4aTimed(Mvhd(0, 1000, 225999), TkhdOf(0, 225999), {}), 3, 45},
      {"44100 a second", M4aTimed(Mvhd(0, 44100, 44100 * 3600), TkhdOf(0, 44100u * 3600), {}), 60, 0},
      {"movie header of version 1", M4aTimed(Mvhd(1, 48000, 0), TkhdOf(0, 48000 * 61), {}), 1, 1},
      {"track header of version 1", M4aTimed(Mvhd(0, 1000, 0), TkhdOf(1, 5000000000ull), {}), 83333, 20},
      {"movie header too short for its scale", Cat({Atom("ftyp", Cat({Str("M4A "), Be(0)})),
                                                    Atom("moov", Cat({Atom("mvhd", Bytes(20, 0)),
                                                                      Atom("trak", TkhdOf(0, 1200))}))}),
       0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    itunes::M4aTags t;
    EXPECT_TRUE(itunes::m4aReadTags(c.file.data(), c.file.size(), &t));
    EXPECT_EQ(t.minutes, c.minutes);
    EXPECT_EQ(t.seconds, c.seconds);
  }
  // A version 1 track header cut before its duration gives no play time.
  Bytes cut = TkhdOf(1, 1000);
  // Keeps the 8-byte atom header and 30 bytes of body. The duration starts at body offset 28, so 2
  // of its 8 bytes are left.
  cut.resize(8 + 30);
  // Corrects the stored size from 104 to 38, so that the atom fits its parent and the missing
  // duration is what is tested, not an atom running past the end.
  cut[3] = 38;
  itunes::M4aTags t;
  const Bytes file = Cat({Atom("ftyp", Cat({Str("M4A "), Be(0)})), Atom("moov", Atom("trak", cut))});
  // With neither a play time nor an item list nothing is found, and the read fails. The case above
  // with a short movie header has no tags either, but succeeds through its play time.
  EXPECT_FALSE(itunes::m4aReadTags(file.data(), file.size(), &t));
}

// Runs a shell command and returns its standard output. The status is what pclose gives, 0 for
// success, or -1 if the command could not be started. Error output is included only if the command
// redirects it, as the ffmpeg call does with 2>&1.
std::string Capture(const std::string& command, int* status) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    *status = -1;
    return "";
  }
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  *status = pclose(p);
  return out;
}

// Play times against mutagen, which takes them from the sound track's
// media header: hand-built files in random time scales and header
// versions, and files encoded by ffmpeg with their tags. Our time is the
// track header's, truncated to the second; the two headers of an encoded
// file differ by the encoder's few priming samples, so a time within a
// twentieth of a second of a whole second may fall either side.
TEST(M4aTags, PlayTimesAgreeWithMutagen) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/m4atime.XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  std::ofstream(dir + "/read.py") << R"(import sys
from mutagen.mp4 import MP4
for f in sys.argv[1:]:
    m = MP4(f)
    def g(k):
        return str(m.tags[k][0]) if m.tags is not None and k in m.tags else ""
    print("|".join([g("\xa9nam"), g("\xa9ART"), g("\xa9alb"), g("\xa9wrt"), g("\xa9day"), "%.4f" % m.info.length]))
)";
  static const char* const kWords[] = {"Sun", "Sea", "Road", "Night", "Blue", "Fire", "Rain", "Gold", "Echo", "Wind"};
  static const uint32_t kScales[] = {600, 1000, 22050, 44100, 48000, 90000};
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {11u, fresh}) {
    std::printf("M4A play time seed %u\n", seed);
    std::mt19937 rng(seed);
    std::vector<std::string> files, texts;
    for (int i = 0; i < 16; ++i) {
      const double seconds = 0.5 + (rng() % 4000000) / 1000.0;  // up to 66 minutes
      // The media scale is picked from the last four entries, 22050 and up, while the movie scale
      // may be any of the six. The two therefore usually differ, and a reader that used the wrong
      // one would show a wrong time.
      const uint32_t movieScale = kScales[rng() % 6], mediaScale = kScales[2 + rng() % 4];
      const int mvhdVersion = rng() % 2, tkhdVersion = rng() % 2;
      const std::string title = kWords[rng() % 10], artist = kWords[rng() % 10];
      // The same length is written in both scales: 10.25 s is 6150 at 600 and 452025 at 44100.
      // Cutting to whole units loses at most 1/600 s, well inside the tolerance used below.
      const Bytes file = M4aTimed(
          Mvhd(mvhdVersion, movieScale, uint64_t(seconds * movieScale)),
          TkhdOf(tkhdVersion, uint64_t(seconds * movieScale)), Mdia(mediaScale, uint32_t(seconds * mediaScale)),
          Cat({Item("\xA9nam", 1, Str(title)), Item("\xA9" "ART", 1, Str(artist))}));
      files.push_back(dir + "/" + std::to_string(i) + ".m4a");
      // The three trailing bars leave album, composer and year empty, since these files carry just
      // a title and an artist.
      texts.push_back(title + "|" + artist + "|||");
      std::ofstream(files.back(), std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // Encoded by ffmpeg from a generated tone, tagged by it.
    for (int i = 0; i < 4; ++i) {
      const std::string title = kWords[rng() % 10], artist = kWords[rng() % 10], album = kWords[rng() % 10],
                        composer = kWords[rng() % 10], year = std::to_string(1960 + rng() % 60);
      const double seconds = 1.0 + (rng() % 9000) / 1000.0;
      const int rate = rng() % 2 ? 44100 : 48000;
      char source[96];
      std::snprintf(source, sizeof source, "sine=frequency=%u:sample_rate=%d:duration=%.3f", unsigned(200 + rng() % 800), rate,
                    seconds);
      // The seed is part of the name because ffmpeg is run without -y and refuses to overwrite an
      // existing file; a plain number would collide in the second round.
      files.push_back(dir + "/" + std::to_string(seed) + "-enc" + std::to_string(i) + ".m4a");
      texts.push_back(title + "|" + artist + "|" + album + "|" + composer + "|" + year);
      int status = 0;
      // The values go into the shell command inside single quotes, which works because the words
      // and years hold no quotes. Errors are merged into the captured output so that a failing
      // assertion can show them.
      const std::string encoded = Capture("/usr/bin/ffmpeg -nostdin -loglevel error -f lavfi -i '" + std::string(source) + "' -c:a aac -b:a 96k" +
              " -metadata title='" + title + "' -metadata artist='" + artist + "' -metadata album='" + album +
              "' -metadata composer='" + composer + "' -metadata date='" + year + "' '" + files.back() + "' 2>&1",
          &status);
      ASSERT_EQ(status, 0) << "ffmpeg is needed (tools/debian-packages.txt): " << encoded;
    }
    std::string command = "/usr/bin/python3 '" + dir + "/read.py'";
    for (const std::string& f : files) command += " '" + f + "'";
    int status = 0;
    std::istringstream lines(Capture(command, &status));
    ASSERT_EQ(status, 0) << "python3-mutagen is needed (tools/debian-packages.txt)";
    for (size_t i = 0; i < files.size(); ++i) {
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      // The length is the last field, so everything before the last bar can be compared with the
      // expected texts directly.
      const size_t bar = line.rfind('|');
      ASSERT_NE(bar, std::string::npos);
      const double length = std::strtod(line.c_str() + bar + 1, nullptr);
      itunes::M4aTags t;
      ASSERT_TRUE(itunes::m4aReadTags(kvos::ToUtf16(files[i]), &t)) << files[i];
      const int64_t ours = int64_t(t.minutes) * 60 + t.seconds;
      // Both ends of the tolerance are cut to whole seconds. For a length of 59.98 s they give 59
      // and 60, and either is accepted; for 12.30 s both give 12, so the match must be exact.
      EXPECT_TRUE(ours == int64_t(length - 0.05) || ours == int64_t(length + 0.05))
          << files[i] << " seed " << seed << ": ours " << ours << " s, mutagen " << line.substr(bar + 1) << " s";
      // Both readers are checked against the texts that were written, not against each other, so a
      // failure shows which side differs.
      EXPECT_EQ(line.substr(0, bar), texts[i]) << files[i] << " seed " << seed << " (mutagen)";
      EXPECT_EQ(S(t.title) + "|" + S(t.artist) + "|" + S(t.album) + "|" + S(t.composer) + "|" + S(t.year), texts[i])
          << files[i] << " seed " << seed;
    }
  }
}

TEST(ItunesLibrary, Locations) {
  // Escapes are decoded once, so %25b becomes %b and is not decoded again, and decoded bytes are
  // taken as UTF-8. The slash at the end of a folder is dropped, a leading double slash stays, and
  // a URL that is not a file URL is refused with the path left empty.
  struct Case {
    std::string url, path;
    bool ok;
  } cases[] = {
      {"file://localhost/home/u/My%20Music/a%25b.m4a", "/home/u/My Music/a%b.m4a", true},
      {"file://localhost//server/share/x.mp3", "//server/share/x.mp3", true},
      {"file://localhost/music/", "/music", true},
      {"file:///music/caf%C3%A9.m4a", "/music/caf\xC3\xA9.m4a", true},
      {"http://example.com/x.mp3", "", false},
  };
  for (const Case& c : cases) {
    std::u16string path;
    EXPECT_EQ(itunes::itLocationToPath(c.url, &path), c.ok) << c.url;
    EXPECT_EQ(S(path), c.path) << c.url;
  }
}

// Gives each test a home folder with a freshly written iTunes library in the default place. An
// assertion failing in SetUp, for instance because python3 is missing, keeps the test body from
// running.
class ItunesLibraryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    home_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/ithome";
    ASSERT_EQ(std::system(("mkdir -p '" + home_ + "/Music/iTunes'").c_str()), 0);
    // The default library is looked up below HOME, so this must come before any Application or
    // Disc is created. It changes the environment of the whole test process.
    setenv("HOME", home_.c_str(), 1);
    // Written by python3's plistlib, not by us.
    const std::string script = home_ + "/make.py";
    // The data is chosen for the expectations below: track 5 has no location and must not show up
    // in the tree, "rock" differs from "Rock" only in case, "Longer" repeats track 1 as a fifth
    // entry, and "Empty" must not be listed as a playlist.
    std::ofstream(script) << R"(import plistlib, sys
tracks = {}
def t(i, name, artist, album, genre, ms, loc=True):
    d = {"Track ID": i, "Name": name, "Artist": artist, "Album": album, "Genre": genre, "Total Time": ms}
    if loc: d["Location"] = "file://localhost/music/%d.m4a" % i
    tracks[str(i)] = d
t(1, "One", "Band", "First", "Rock", 178000)
t(2, "Two", "Band", "First", "rock", 198100)
t(3, "Three", "Solo", "Second", "Rock", 148500)
t(4, "Four", "Solo", "Second", "Rock", 239700)
t(5, "Lost", "X", "Y", "Z", 1000, loc=False)
lib = {"Major Version": 1, "Tracks": tracks, "Playlists": [
  {"Name": "Disc", "Master": False, "Playlist Items": [{"Track ID": i} for i in (1, 2, 3, 4)]},
  {"Name": "Longer", "Playlist Items": [{"Track ID": i} for i in (1, 2, 3, 4, 1)]},
  {"Name": "Empty", "Playlist Items": []}]}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(lib, f, sort_keys=False)  # the location last, as iTunes writes it
)";
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + home_ + "/Music/iTunes/iTunes Music Library.xml'").c_str()), 0);
  }
  std::string home_;
};

// The texts of the direct children, in tree order. A null item gives an empty list, so a missing
// node shows as a failed comparison and not as a crash.
std::vector<std::string> Children(GXHLISTITEM* item) {
  std::vector<std::string> out;
  for (GXHLISTITEM* i = item ? item->firstChild : nullptr; i; i = i->nextSibling) out.push_back(kvos::ToUtf8(i->text));
  return out;
}
// Finds a direct child by its exact text. It accepts null and returns null when nothing matches,
// so calls can be nested to walk down a path; check the result before using its data.
GXHLISTITEM* Child(GXHLISTITEM* item, const std::string& name) {
  for (GXHLISTITEM* i = item ? item->firstChild : nullptr; i; i = i->nextSibling)
    if (kvos::ToUtf8(i->text) == name) return i;
  return nullptr;
}

// The importer's settings move the library: "Directory" names its folder
// (a folder without the file falls back to the default folder),
// "subdirectory" the default folder inside the music folder, "filename"
// the file; with neither place holding the file there is no library.
TEST_F(ItunesLibraryFile, SettingsChooseTheLibraryFile) {
  const std::string standard = home_ + "/Music/iTunes/iTunes Music Library.xml";
  // The other folder holds the library under lib.xml alone, so naming that folder without also
  // setting "filename" finds nothing there.
  ASSERT_EQ(std::system(("mkdir -p '" + home_ + "/Other' && cp '" + standard + "' '" + home_ + "/Other/lib.xml'").c_str()),
            0);
  // The file name applies to the default folder too, which is why "lib.xml" without a folder finds
  // nothing. An empty path means no library is expected.
  const struct Case {
    std::vector<std::pair<std::string, std::string>> settings;
    std::string path;
  } kCases[] = {
      {{}, standard},
      {{{"Directory", home_ + "/nowhere"}}, standard},
      {{{"Directory", standard}}, standard},
      {{{"Directory", home_ + "/Other"}, {"filename", "lib.xml"}}, home_ + "/Other/lib.xml"},
      {{{"filename", "lib.xml"}}, ""},
      {{{"subdirectory", "Gone"}}, ""},
      {{{"subdirectory", "Gone"}, {"Directory", home_ + "/Music/iTunes"}}, standard},
      {{{"subdirectory", "Gone"}, {"Directory", home_ + "/Other"}}, ""},
  };
  for (const Case& c : kCases) {
    // A new object for each case, so settings do not carry over from one to the next. It is
    // declared before the Application that is given its address and so outlives it.
    FakeNotify notify;
    std::string shown;
    for (const auto& [key, value] : c.settings) {
      notify.settings[kvos::ToUtf16(key)] = kvos::ToUtf16(value);
      shown += key + "=" + value + " ";
    }
    SCOPED_TRACE(shown);
    EXPECT_EQ(S(itunes::itLocateLibrary(&notify)), c.path);
    itunes::Application app(&notify);
    EXPECT_EQ(app.IsAvailable(), !c.path.empty());
  }
  // Without a notify object there are no settings, and the default place applies.
  EXPECT_EQ(S(itunes::itLocateLibrary(nullptr)), standard);
}

TEST_F(ItunesLibraryFile, TreeByAlbumArtistGenreAndPlaylists) {
  FakeNotify notify;
  itunes::Application app(&notify);
  ASSERT_TRUE(app.IsAvailable());
  GXHLIST* tree = gxInitHList(0);
  ASSERT_TRUE(app.FillTree(tree));
  GXHLISTITEM* library = gxGetHListRoot(tree);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(kvos::ToUtf8(library->text), "iTunes Library");
  EXPECT_EQ(Children(library), (std::vector<std::string>{"-  All", "- Albums", "- Artists", "- Genres"}));
  EXPECT_EQ(Children(Child(library, "- Albums")), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Children(Child(Child(library, "- Artists"), "Solo")), (std::vector<std::string>{"-  All", "Second"}));
  // Names that differ only in case are two genres.
  EXPECT_EQ(Children(Child(library, "- Genres")), (std::vector<std::string>{"Rock", "rock"}));
  // A genre holds its All, its albums, and its artists, each with its
  // albums within the genre.
  GXHLISTITEM* rock = Child(Child(library, "- Genres"), "Rock");
  EXPECT_EQ(Children(rock), (std::vector<std::string>{"-  All", "- Albums", "- Artists"}));
  EXPECT_EQ(Children(Child(rock, "- Albums")), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Children(Child(rock, "- Artists")), (std::vector<std::string>{"Band", "Solo"}));
  EXPECT_EQ(Children(Child(Child(rock, "- Artists"), "Band")), (std::vector<std::string>{"-  All", "First"}));
  // The playlists hang under the library root's next sibling, not under the library itself.
  EXPECT_EQ(Children(library->nextSibling), (std::vector<std::string>{"Disc", "Longer"}));
  EXPECT_EQ(notify.progress.back(), 1000);
  // Each step reports within its own part of the whole and ends at its
  // end: the progress never goes back.
  EXPECT_TRUE(std::is_sorted(notify.progress.begin(), notify.progress.end()));
  // Each of these values must have been reported exactly, as the end of a step; being in order
  // alone would not show that.
  for (int32_t end : {300, 600, 700, 800, 900}) {
    EXPECT_NE(std::find(notify.progress.begin(), notify.progress.end(), end), notify.progress.end()) << end;
  }
  // The playlists step reports before each playlist within 900 .. 1000.
  EXPECT_GT(std::count_if(notify.progress.begin(), notify.progress.end(), [](int32_t v) { return v > 900 && v < 1000; }),
            0);

  IBcdMM5Playlist* playlist = nullptr;
  // A tree item's data is the handle that selects its tracks. "First" holds tracks 1 and 2, hence
  // the count of 2.
  ASSERT_TRUE(app.GetPlaylist(Child(Child(library, "- Albums"), "First")->data, &playlist, false, 0));
  int32_t count = 0;
  playlist->GetCount(&count);
  EXPECT_EQ(count, 2);
  IBcdMM5MediaItem* item = nullptr;
  // Items count from 0, so this is the second track, "Two". Its 198100 ms are cut to 198 s, shown
  // as 3:18.
  ASSERT_TRUE(playlist->GetItem(1, &item));
  char16_t text[64];
  // A track with all five fields never reads its file.
  ASSERT_TRUE(item->GetField(MM5_FIELD_PLAYTIME, text, 64));
  EXPECT_EQ(kvos::ToUtf8(text), "3:18");
  ASSERT_TRUE(item->GetField(MM5_FIELD_FILENAME, text, 64));
  EXPECT_EQ(kvos::ToUtf8(text), "/music/2.m4a");
  // The item and the playlist are references the caller has to release, each on its own.
  item->Release();
  playlist->Release();
  // The genre's All holds the genre's tracks alone.
  ASSERT_NE(Child(rock, "-  All"), nullptr);
  ASSERT_TRUE(app.GetPlaylist(Child(rock, "-  All")->data, &playlist, false, 0));
  playlist->GetCount(&count);
  // Tracks 1, 3 and 4; track 2 belongs to the separate genre "rock".
  EXPECT_EQ(count, 3);
  playlist->Release();
  // A handle of 0 selects nothing, and the call must report that by returning false.
  EXPECT_FALSE(app.GetPlaylist(0, &playlist, false, 0));
  gxFreeHList(tree);
}

TEST_F(ItunesLibraryFile, DiscMatchesPlaylistsByTrackLengths) {
  FakeNotify notify;
  itunes::Disc disc(&notify);
  // Four track lengths followed by the start of the first track, which the count of 4 passed below
  // leaves out. The disc's lengths exceed the playlist's by 2000, 1900, 1500 and 300 ms: the
  // middle two stay within 500 of the first, and the last is itself below 500.
  const int32_t times[] = {180000, 200000, 150000, 240000, 2000};
  IBcdMM5PlaylistList* list = disc.GetPlaylists(u"", times, 4, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 1);  // "Longer" has a fifth track
  IBcdMM5Playlist* p = list->GetPlaylist(0);
  char16_t title[64];
  ASSERT_TRUE(p->GetField(MM5_FIELD_TITLE, title, 64));
  EXPECT_EQ(kvos::ToUtf8(title), "Disc");
  p->Release();
  list->Release();
  const int32_t off[] = {180000, 200000, 150000, 241000, 2000};  // the last track 1.3 s longer
  list = disc.GetPlaylists(u"", off, 4, nullptr);
  // No match gives an empty list, not null, and it still has to be released.
  EXPECT_EQ(list->GetCount(), 0);
  list->Release();
}

// Each track of a playlist must fit the disc's track within 6 s above and
// 0.5 s below; the first sets the offset the middle tracks keep within
// 0.5 s, and the last must fit within 0.5 s, also when it is the first.
TEST_F(ItunesLibraryFile, DiscMatchingBoundsOfFirstAndLastTrack) {
  // A folder of its own, reached through the settings, leaves the fixture's default library as it
  // is.
  const std::string folder = home_ + "/Bounds";
  const std::string script = home_ + "/bounds.py";
  std::ofstream(script) << R"(import plistlib, sys
def t(i, ms):
    return {"Track ID": i, "Name": "T%d" % i, "Artist": "A", "Album": "B", "Genre": "G", "Total Time": ms,
            "Location": "file://localhost/music/%d.m4a" % i}
lib = {"Tracks": {"7": t(7, 100000), "8": t(8, 200000)}, "Playlists": [
  {"Name": "One", "Playlist Items": [{"Track ID": 7}]},
  {"Name": "Two", "Playlist Items": [{"Track ID": 7}, {"Track ID": 8}]}]}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(lib, f, sort_keys=False)
)";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && python3 '" + script + "' '" + folder + "/bounds.xml'").c_str()), 0);
  // The playlist tracks last 100000 and 200000 ms. For "One", 400 ms either way fits, but 1000
  // above fails as the last track although a first track may be up to 6000 above. For "Two", 3000
  // above is fine on the first track and 7000 is not, while on the last 200 fits and 800 does not.
  // A playlist with another number of tracks than the disc does not match.
  const struct Case {
    std::vector<int32_t> times;  // the tracks' lengths, then the first track's start
    std::vector<std::string> titles;
  } kCases[] = {
      {{100400, 2000}, {"One"}},
      {{99600, 2000}, {"One"}},
      {{101000, 2000}, {}},  // the only track is also the last
      {{99400, 2000}, {}},
      {{103000, 200200, 2000}, {"Two"}},
      {{103000, 200800, 2000}, {}},
      {{107000, 200000, 2000}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.times));
    FakeNotify notify;
    notify.settings[u"Directory"] = kvos::ToUtf16(folder);
    notify.settings[u"filename"] = u"bounds.xml";
    itunes::Disc disc(&notify);
    // The last entry is the first track's start and not a length, so the count is one less than
    // the size.
    IBcdMM5PlaylistList* list = disc.GetPlaylists(u"", c.times.data(), int32_t(c.times.size()) - 1, nullptr);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      IBcdMM5Playlist* p = list->GetPlaylist(i);
      // Zeroed, so that a title that could not be read compares as an empty string.
      char16_t title[64] = {};
      p->GetField(MM5_FIELD_TITLE, title, 64);
      titles.push_back(kvos::ToUtf8(title));
      p->Release();
    }
    list->Release();
    EXPECT_EQ(titles, c.titles);
  }
}

}  // namespace

// A song list as the player exports it: a header line naming the columns,
// then one line a song. The list ends at the end of the file, whatever its
// last line; empty lines are no songs.
TEST(ItunesSongList, ReadsToTheEndOfTheFile) {
  const char* tmp = getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/songlist.txt";
  // Lines end in CR LF, so cutting two characters off gives the header without its line end.
  const std::string header = "Name\tArtist\tGenre\tAlbum\tLocation\tTime\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> titles;
  };
  // Columns may be empty or missing altogether: "Two" with nothing after it is still a song. A
  // first line that does not name the expected columns gives no songs, even when lines follow it.
  const Case cases[] = {
      {"the header alone", header, {}},
      {"the header without its line end", header.substr(0, header.size() - 2), {}},
      {"songs, the last without a line end", header + "One\tBand\tRock\tFirst\t/m/1.m4a\t178\r\nTwo\tBand\t\t\t\t9",
       {"One", "Two"}},
      {"an empty line between songs", header + "One\tBand\tRock\tFirst\t/m/1.m4a\t178\r\n\r\nTwo\r\n", {"One", "Two"}},
      {"no header of the kind", "Title\tArtist\r\nOne\tBand\r\n", {}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    // Binary mode writes the line ends exactly as given. The stream replaces the previous case's
    // text and is closed at the end of the statement, before the list is read.
    std::ofstream(path, std::ios::binary) << c.text;
    std::vector<std::string> titles;
    for (itunes::Item* item : itunes::ReadSongList(kvos::ToUtf16(path))) {
      char16_t title[256] = {};
      item->GetField(MM5_FIELD_TITLE, title, 256);
      titles.push_back(S(title));
      // The returned items belong to the caller, who releases each one after its last use.
      item->Release();
    }
    EXPECT_EQ(titles, c.titles) << c.what;
  }
  std::remove(path.c_str());
}
