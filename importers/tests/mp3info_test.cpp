// The MP3 reader on hand-made files: tags of each version, the play time
// from the length frame or from the frames, pictures, and damaged input.
#include "mp3info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "mediafiles.h"

namespace {

using namespace mediafiles;
using generic::Mp3Info;

Mp3Info Read(const Bytes& bytes, bool tagsOnly = false) {
  generic::MemorySource source(bytes.data(), bytes.size());
  Mp3Info info;
  EXPECT_TRUE(generic::genReadMp3Info(&source, &info, tagsOnly));
  return info;
}

int Seconds(const Mp3Info& i) { return i.minutes * 60 + i.seconds; }

TEST(Mp3Info, TagsOfEachVersion) {
  struct Case {
    const char* what;
    Bytes file;
    std::u16string title, artist, album, genre;
  } cases[] = {
      {"v2.3", Id3v2(3, {Text(3, "TIT2", "Song"), Text(3, "TPE1", "Band"), Text(3, "TALB", "Album"),
                         Text(3, "TCON", "(17)")}),
       u"Song", u"Band", u"Album", u"(17)"},
      {"v2.2", Id3v2(2, {Text(2, "TT2", "Old"), Text(2, "TP1", "Duo"), Text(2, "TAL", "First")}), u"Old", u"Duo",
       u"First", u""},
      {"v1 only", [] {
         Bytes f = Frames(2);
         Append(&f, Id3v1("Short   ", "Someone", "Thing"));
         return f;
       }(),
       u"Short", u"Someone", u"Thing", u""},
      // A version 4 tag is read (before the ID3v1 tag at the end).
      {"v2.4 with v1", [] {
         Bytes f = Id3v2(4, {Text(3, "TIT2", "Four")});
         Append(&f, Frames(5));
         Append(&f, Id3v1("One", "", ""));
         return f;
       }(),
       u"Four", u"", u"", u""},
      // Text ends at its first control character; 127 characters at most.
      {"cut", Id3v2(3, {Text(3, "TIT2", std::string("ab\tcd")), Text(3, "TPE1", std::string(200, 'x'))}), u"ab",
       std::u16string(127, u'x'), u"", u""},
      // A text frame above 1024 bytes is skipped; below it, its text is cut.
      {"long frame", Id3v2(3, {Text(3, "TIT2", std::string(1100, 'y')), Text(3, "TPE1", std::string(299, 'z'))}),
       u"", std::u16string(127, u'z'), u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mp3Info info = Read(c.file);
    EXPECT_EQ(info.title, c.title);
    EXPECT_EQ(info.artist, c.artist);
    EXPECT_EQ(info.album, c.album);
    EXPECT_EQ(info.genre, c.genre);
  }
}

// Each text encoding of a frame: the byte-order mark of UTF-16 says the
// order and is no part of the text.
TEST(Mp3Info, TextEncodingsAndByteOrderMarks) {
  struct Case {
    const char* what;
    int version;
    Bytes body;
    std::u16string title;
  } cases[] = {
      {"UTF-16 little-endian mark", 3, {1, 0xFF, 0xFE, 'H', 0, 0xE9, 0, 0x2C, 0x67}, u"H\u00e9\u672c"},
      {"UTF-16 big-endian mark", 3, {1, 0xFE, 0xFF, 0, 'H', 0, 0xE9, 0x67, 0x2C}, u"H\u00e9\u672c"},
      {"UTF-16 without a mark", 3, {1, 'H', 0, 'i', 0}, u"Hi"},
      {"UTF-16 big-endian", 4, {2, 0, 'H', 0x67, 0x2C}, u"H\u672c"},
      {"UTF-8", 4, {3, 'C', 'a', 'f', 0xC3, 0xA9, 0}, u"Caf\u00e9"},
      {"UTF-8 that is none", 4, {3, 'C', 0xC3}, u""},
      {"Latin-1", 3, {0, 'C', 'a', 'f', 0xE9}, u"Caf\u00e9"},
      {"several values: the first", 4, {3, 'A', 0, 'B'}, u"A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(Id3v2(c.version, {Id3Frame(c.version == 2 ? 2 : 3, "TIT2", c.body)})).title, c.title);
  }
}

TEST(Mp3Info, PlayTimeFromLengthFrameOrFrames) {
  struct Case {
    const char* what;
    Bytes file;
    int seconds;
  } cases[] = {
      {"TLEN 245000", [] {
         Bytes f = Id3v2(3, {Text(3, "TLEN", "245000")});
         Append(&f, Frames(10));
         return f;
       }(),
       245},
      {"TLE 180000", Id3v2(2, {Text(2, "TLE", "180000")}), 180},
      // A length below a second counts as none: the frames are counted.
      {"TLEN 999", [] {
         Bytes f = Id3v2(3, {Text(3, "TLEN", "999")});
         Append(&f, Frames(1000));
         return f;
       }(),
       26},
      {"1000 frames of 417 bytes", Frames(1000), 26},
      {"mixed bitrates", [] {
         Bytes f = Frames(383, 9);   // 10.0 s at 128 kbit/s
         Append(&f, Frames(383, 5));  // 10.0 s at 64 kbit/s
         return f;
       }(),
       20},
      // The frames after a version 4 tag are counted.
      {"v2.4", [] {
         Bytes f = Id3v2(4, {Text(3, "TIT2", "Four")});
         Append(&f, Frames(100));
         return f;
       }(),
       3},
      // Zero bytes before the first frame (padding) are passed over.
      {"zeros before the frames", [] {
         Bytes f(700, 0);
         Append(&f, Frames(100));
         return f;
       }(),
       3},
      {"no frames", Bytes(4000, 0x33), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Seconds(Read(c.file)), c.seconds);
  }
  // Tags only: no frame is counted.
  EXPECT_EQ(Seconds(Read(Frames(1000), true)), 0);
}

// A frame of `length` bytes with the 4 header bytes given and an
// encoder's header `tag` ("Xing", "Info" or "VBRI") at `at`; a Xing or Info
// header has all four fields (flags 15) and, when `lame`, lame's extension
// with the delay and padding samples.
Bytes HeaderFrame(Bytes header, size_t length, size_t at, const std::string& tag, bool lame = false,
                  uint32_t delay = 0, uint32_t padding = 0) {
  header.resize(length, 0);
  std::copy(tag.begin(), tag.end(), header.begin() + at);
  if (tag == "VBRI") return header;
  header[at + 7] = 15;                              // frames, bytes, table of contents, quality
  const size_t extension = at + 8 + 4 + 4 + 100 + 4;
  if (lame) {
    const std::string name = "LAME3.100";
    std::copy(name.begin(), name.end(), header.begin() + extension);
    header[extension + 21] = uint8_t(delay >> 4);
    header[extension + 22] = uint8_t((delay & 15) << 4 | padding >> 8);
    header[extension + 23] = uint8_t(padding);
  }
  return header;
}

// MPEG-2 Layer III frames at 16 kHz, one channel, 8 kbit/s: 36 bytes, 576
// samples (36 ms) each.
Bytes Mpeg2MonoFrames(int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    Bytes f = {0xFF, 0xF3, 0x18, 0xC4};
    f.resize(36, 0x55);
    Append(&out, f);
  }
  return out;
}

TEST(Mp3Info, EncoderHeaderFrameAndLameDelayAreNoPartOfThePlayTime) {
  // 940 MPEG-1 frames of 417 bytes are 24.499 s and give 24; one frame
  // more would give 25. 97 MPEG-2 frames are 3.492 s; less lame's delay and
  // padding (1584 samples at 16 kHz, 0.099 s) 3.393 s, which gives 3 where
  // 98 frames would give 4 (lame --resample 16000 -V 6 writes such files).
  const Bytes mpeg1 = {0xFF, 0xFB, 0x90, 0x64};
  const Bytes mpeg2 = {0xFF, 0xF3, 0x88, 0xC4};  // 64 kbit/s: 288 bytes
  struct Case {
    const char* what;
    Bytes header;
    Bytes frames;
    int seconds;
  } cases[] = {
      {"no header frame", {}, Frames(940), 24},
      {"a frame of the stream before them", Frames(1), Frames(940), 25},
      {"Xing after stereo side information", HeaderFrame(mpeg1, 417, 36, "Xing"), Frames(940), 24},
      {"Info with lame's extension", HeaderFrame(mpeg1, 417, 36, "Info", true, 576, 1000), Frames(940), 24},
      {"VBRI", HeaderFrame(mpeg1, 417, 36, "VBRI"), Frames(940), 24},
      {"Xing in the wrong place is a frame of sound", HeaderFrame(mpeg1, 417, 21, "Xing"), Frames(940), 25},
      {"MPEG-2 mono: Info after 9 bytes, delay and padding taken off",
       HeaderFrame(mpeg2, 288, 13, "Info", true, 576, 1008), Mpeg2MonoFrames(97), 3},
      {"MPEG-2 mono without the header frame", {}, Mpeg2MonoFrames(98), 4},
      {"a delay longer than the stream", HeaderFrame(mpeg2, 288, 13, "Info", true, 4095, 4095), Mpeg2MonoFrames(10),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes f = Id3v2(3, {Text(3, "TIT2", "T")});
    Append(&f, c.header);
    Append(&f, c.frames);
    EXPECT_EQ(Seconds(Read(f)), c.seconds);
  }
}

TEST(Mp3Info, ThreeAgreeingFramesBeforeGarbageDoNotStartTheCount) {
  // Three frames, a bad header, then 400 good frames: the search goes on
  // after the first three and the count starts with the later run.
  Bytes f = Frames(3);
  f.insert(f.end(), {0xFF, 0x00, 0x00, 0x00});
  Append(&f, Frames(400));
  const Mp3Info info = Read(f);
  // 403 frames are counted from the first run that has four agreeing
  // frames onwards: the bad header is skipped, the early three are not
  // counted.
  EXPECT_EQ(Seconds(info), static_cast<int>(417.0f * 400 / 16000 + 0.5f));
}

TEST(Mp3Info, PictureFramePlaceAndSize) {
  Bytes apic = {0};
  Append(&apic, std::string("image/png"));
  apic.push_back(0);
  apic.push_back(3);  // front cover
  Append(&apic, std::string("cover"));
  apic.push_back(0);
  const Bytes picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
  Append(&apic, picture);
  Bytes file = Id3v2(3, {Text(3, "TIT2", "Pic"), Id3Frame(3, "APIC", apic)});
  const Mp3Info info = Read(file, true);
  ASSERT_EQ(info.pictureSize, static_cast<int32_t>(picture.size()));
  EXPECT_EQ(Bytes(file.begin() + info.pictureOffset, file.begin() + info.pictureOffset + info.pictureSize), picture);

  Bytes pic2 = {0, 'P', 'N', 'G', 0 /*type*/, 'd', 0, 9, 9};
  const Mp3Info v2 = Read(Id3v2(2, {Id3Frame(2, "PIC", pic2)}), true);
  EXPECT_EQ(v2.pictureSize, 2);
}

TEST(Mp3Info, DamagedTagsReadAsFarAsValid) {
  // A tag whose size runs far past the file, frames whose sizes run past
  // the tag and the file, a picture frame whose parts exceed its size.
  Bytes huge = Id3v2(3, {Text(3, "TIT2", "Kept")});
  huge[6] = huge[7] = huge[8] = huge[9] = 0x7f;
  Bytes frameTooBig = Id3v2(3, {Text(3, "TIT2", "First"), Id3Frame(3, "TXXX", Bytes(10, 1))});
  frameTooBig[10 + 16 + 4] = 0x7f;  // the second frame claims 2 GB
  Bytes badPicture = Id3v2(3, {Id3Frame(3, "APIC", Bytes{0, 'a', 'b'})});
  for (const Bytes* f : {&huge, &frameTooBig, &badPicture}) {
    const Mp3Info info = Read(*f);
    EXPECT_EQ(info.pictureSize, 0);
  }
  EXPECT_EQ(Read(huge).title, u"Kept");
  EXPECT_EQ(Read(frameTooBig).title, u"First");
}

TEST(Mp3Info, MissingFileIsRefused) {
  Mp3Info info;
  EXPECT_FALSE(generic::genReadMp3Info(std::u16string(u"/nonexistent/x.mp3"), &info, false));
}

// A model of the frame count: walks the same bytes by the format's rules
// (four agreeing headers start the count; every later valid header counts)
// and is compared with the reader over random frame streams.
int ModelSeconds(const Bytes& f) {
  auto header = [&](size_t at, int* len, int* rate) {
    if (at + 4 > f.size() || f[at] != 0xFF || f[at + 1] != 0xFB) return false;
    static const int kRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    *rate = kRates[f[at + 2] >> 4];
    *len = 144000 * *rate / 44100 + ((f[at + 2] >> 1) & 1);
    return *len > 20;
  };
  size_t start = f.size();
  for (size_t at = 0; at < f.size(); ++at) {
    if (f[at] == 0) return 0;
    int len, rate;
    if (f[at] != 0xFF) continue;
    if (!header(at, &len, &rate)) continue;
    size_t next = at + len;
    int ok = 1;
    while (ok < 4 && next + 4 <= f.size() && header(next, &len, &rate)) ++ok, next += len;
    if (ok == 4) {
      start = at;
      break;
    }
  }
  double sum = 0;
  for (size_t at = start; at < f.size();) {
    int len, rate;
    if (f[at] != 0xFF) {
      ++at;
      continue;
    }
    if (!header(at, &len, &rate)) {
      at += 4;
      continue;
    }
    sum += double(len) / (rate * 125.0);
    at += len;
  }
  return static_cast<int>(sum + 0.5);
}

TEST(Mp3Info, FrameCountAgreesWithModelOverRandomStreams) {
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {1u, 2u, 3u, fresh}) {
    std::printf("frame stream seed %u\n", seed);
    std::mt19937 rng(seed);
    Bytes f;
    const int runs = 1 + rng() % 5;
    for (int r = 0; r < runs; ++r) {
      const int rate = 1 + rng() % 14;
      const int n = 4 + rng() % 300;
      for (int i = 0; i < n; ++i) Append(&f, Frame(rate, false));
    }
    SCOPED_TRACE(seed);
    // Same-rate runs only change the bitrate, which the count allows; the
    // model rounds in double precision and the reader in single: allow 1.
    EXPECT_NEAR(Seconds(Read(f)), ModelSeconds(f), 1);
  }
}

}  // namespace
