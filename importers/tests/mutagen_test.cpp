// The MP3 reader against an independent one: random hand-made files
// (ID3v2.2, ID3v2.3 or ID3v1 tags, frames of one bitrate) are read by our
// reader and by python3-mutagen, and their titles, artists, albums and
// play times (to the second) must agree. A fresh seed every run, printed.
// The same over files encoded by lame from generated sound, tagged by
// lame itself or, for ID3v2.4 and ID3v2.3, by mutagen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "kvos/utf.h"
#include "mediafiles.h"
#include "mp3info.h"

namespace {

using namespace mediafiles;

std::string Word(std::mt19937& rng) {
  static const char* const kWords[] = {"Sun", "Sea", "Road", "Night", "Blue", "Fire", "Rain", "Gold", "Echo", "Wind"};
  std::string s;
  const int n = 1 + rng() % 3;
  for (int i = 0; i < n; ++i) s += std::string(i ? " " : "") + kWords[rng() % 10];
  return s;
}

TEST(Mp3AgainstMutagen, TagsAndPlayTimesAgree) {
  // A folder of this run's own: runs side by side must not read each
  // other's files.
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mutagen.XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {21u, 264114004u, fresh}) {
    std::printf("mutagen comparison seed %u\n", seed);
    std::mt19937 rng(seed);
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
      const std::string title = Word(rng), artist = Word(rng), album = Word(rng);
      const int rate = 5 + rng() % 10, frames = 50 + rng() % 800, form = rng() % 3;
      Bytes f;
      if (form == 0) f = Id3v2(3, {Text(3, "TIT2", title), Text(3, "TPE1", artist), Text(3, "TALB", album)});
      if (form == 1) f = Id3v2(2, {Text(2, "TT2", title), Text(2, "TP1", artist), Text(2, "TAL", album)});
      Append(&f, Frames(frames, rate));
      if (form == 2) Append(&f, Id3v1(title, artist, album));
      files.push_back(dir + "/" + std::to_string(i) + ".mp3");
      ASSERT_TRUE(Write(files.back(), f));
    }
    // The independent reader prints one line per file.
    std::ofstream(dir + "/read.py") << R"(import sys
from mutagen.mp3 import MP3
from mutagen.id3 import ID3
for f in sys.argv[1:]:
    m = MP3(f)
    t = m.tags
    def g(*keys):
        for k in keys:
            if t is not None and k in t: return str(t[k].text[0])
        return ""
    print("%s|%s|%s|%.4f" % (g("TIT2"), g("TPE1"), g("TALB"), m.info.length))
)";
    std::string command = "/usr/bin/python3 '" + dir + "/read.py'";
    for (const std::string& f : files) command += " '" + f + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << "python3-mutagen is needed (tools/debian-packages.txt)";
    std::istringstream lines(out);
    for (const std::string& f : files) {
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      generic::Mp3Info info;
      ASSERT_TRUE(generic::genReadMp3Info(kvos::ToUtf16(f), &info, false));
      // Both readers estimate the play time from the frames' sizes and
      // bitrates; they round alike except within a few hundredths of a
      // second of a half, where either neighbour is right.
      const size_t bar = line.rfind('|');
      ASSERT_NE(bar, std::string::npos);
      const double length = std::strtod(line.c_str() + bar + 1, nullptr);
      const int32_t played = info.minutes * 60 + info.seconds;
      const double fraction = length - static_cast<int64_t>(length);
      const bool nearHalf = fraction > 0.45 && fraction < 0.55;
      EXPECT_TRUE(played == static_cast<int32_t>(length + 0.5) || (nearHalf && (played == static_cast<int32_t>(length))))
          << f << " seed " << seed << ": ours " << played << " s, mutagen " << line.substr(bar + 1) << " s";
      const std::string ours = kvos::ToUtf8(info.title) + "|" + kvos::ToUtf8(info.artist) + "|" + kvos::ToUtf8(info.album);
      EXPECT_EQ(ours, line.substr(0, bar)) << f << " seed " << seed;
    }
  }
}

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

// A mono 16-bit PCM WAV of a tone, `seconds` long at `rate` samples a second.
Bytes ToneWav(uint32_t rate, double seconds, double hertz) {
  const uint32_t samples = static_cast<uint32_t>(rate * seconds);
  Bytes w;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint32_t v) {
    w.push_back(static_cast<uint8_t>(v));
    w.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  tag("RIFF");
  u32(36 + samples * 2);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * hertz * i / rate))));
  return w;
}

TEST(Mp3AgainstMutagen, LameEncodedFilesAgree) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lame.XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  // Tags written by mutagen: an ID3v2.4 or v2.3 tag on an untagged file.
  std::ofstream(dir + "/tag.py") << R"(import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TCON, TDRC, TRCK
f, version, title, artist, album, genre = sys.argv[1:7]
t = ID3()
t.add(TIT2(encoding=3 if version == "4" else 1, text=title))
t.add(TPE1(encoding=3 if version == "4" else 1, text=artist))
t.add(TALB(encoding=3 if version == "4" else 1, text=album))
t.add(TCON(encoding=3 if version == "4" else 1, text=genre))
t.add(TDRC(encoding=3, text="1999"))
t.add(TRCK(encoding=3, text="4"))
t.save(f, v2_version=int(version))
)";
  // mutagen's reading, put the way our reader's rules take it: ID3v2.2
  // and v2.3 tags only (else the ID3v1 tag, without its genre); UTF-16
  // texts keep their byte-order mark; the genre as stored; the play time
  // from the length frame when there is one, truncated to the second;
  // none when the file starts with a tag we do not read, whose header's
  // zero bytes end the search for the first frame.
  std::ofstream(dir + "/read.py") << R"(import sys
from mutagen.mp3 import MP3
from mutagen.id3 import ID3, ID3NoHeaderError, ParseID3v1
for f in sys.argv[1:]:
    length = "%.4f" % MP3(f).info.length
    data = open(f, "rb").read()
    v1 = ParseID3v1(data[-128:]) if data[-128:].startswith(b"TAG") else None
    try:
        t = ID3(f, translate=False)
    except ID3NoHeaderError:
        t = None
    if data[:3] == b"ID3" and data[3] in (2, 3):
        def g(k):
            if k not in t: return ""
            return ("\ufeff" if t[k].encoding == 1 else "") + str(t[k].text[0])
        fields = [g("TIT2"), g("TPE1"), g("TALB"), g("TCON")]
        if "TLEN" in t: length = "=%d" % (int(str(t["TLEN"].text[0])) // 1000)
    else:
        fields = [str(v1[k].text[0]) if v1 and k in v1 else "" for k in ("TIT2", "TPE1", "TALB")] + [""]
        if data[:3] == b"ID3": length = "=0"
    print("|".join(fields + [length]))
)";
  static const char* const kGenres[] = {"Rock", "Jazz", "Pop", "Blues", "Classical", "Country"};
  static const char* const kEncodings[] = {"-b 128", "-b 64",  "-b 192", "-V 4", "-V 2", "--resample 22050 -b 32",
                                           "--resample 16000 -V 6", "--resample 22050 -b 64"};
  const uint32_t fresh = std::random_device{}();
  // 951004307: its file 6 (16 kHz VBR, 3.393 s) read 4 s while lame's
  // header frame and its delay and padding were counted as sound.
  for (uint32_t seed : {7u, 951004307u, fresh}) {
    std::printf("lame comparison seed %u\n", seed);
    std::mt19937 rng(seed);
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) {
      const std::string title = Word(rng), artist = Word(rng), album = Word(rng);
      const std::string genre = kGenres[rng() % 6];
      const double seconds = 1.0 + (rng() % 6000) / 1000.0;
      const std::string wav = dir + "/" + std::to_string(i) + ".wav";
      ASSERT_TRUE(Write(wav, ToneWav(44100, seconds, 200 + rng() % 800)));
      files.push_back(dir + "/" + std::to_string(i) + ".mp3");
      const int form = rng() % 5;
      std::string lame = std::string("/usr/bin/lame --quiet ") + kEncodings[rng() % 8];
      // 0: lame's ID3v1 and v2 tags; 1: v1 only; 2: v2 only; 3, 4: mutagen's v2.4, v2.3.
      if (form <= 2) {
        lame += " --tt '" + title + "' --ta '" + artist + "' --tl '" + album + "' --ty 1999 --tn 4 --tg '" + genre + "'";
        lame += form == 0 ? " --add-id3v2" : form == 1 ? " --id3v1-only" : " --id3v2-only";
      }
      int status = 0;
      Capture(lame + " '" + wav + "' '" + files.back() + "' 2>&1", &status);
      ASSERT_EQ(status, 0) << "lame is needed (tools/debian-packages.txt): " << lame;
      if (form >= 3) {
        Capture("/usr/bin/python3 '" + dir + "/tag.py' '" + files.back() + "' " + (form == 3 ? "4" : "3") + " '" + title +
                "' '" + artist + "' '" + album + "' '" + genre + "' 2>&1",
            &status);
        ASSERT_EQ(status, 0) << "python3-mutagen is needed (tools/debian-packages.txt)";
      }
    }
    std::string command = "/usr/bin/python3 '" + dir + "/read.py'";
    for (const std::string& f : files) command += " '" + f + "'";
    int status = 0;
    std::istringstream lines(Capture(command, &status));
    ASSERT_EQ(status, 0) << "python3-mutagen is needed (tools/debian-packages.txt)";
    for (const std::string& f : files) {
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      generic::Mp3Info info;
      ASSERT_TRUE(generic::genReadMp3Info(kvos::ToUtf16(f), &info, false));
      // mutagen takes the length from lame's header frame less the
      // encoder's delay and padding; we count the frames after that header
      // frame, less the same delay and padding. Within a tenth of a second
      // either rounding holds.
      // "=N" is an exact number of seconds.
      const size_t bar = line.rfind('|');
      ASSERT_NE(bar, std::string::npos);
      const int32_t played = info.minutes * 60 + info.seconds;
      if (line[bar + 1] == '=') {
        EXPECT_EQ(played, std::atoi(line.c_str() + bar + 2)) << f << " seed " << seed;
      } else {
        const double length = std::strtod(line.c_str() + bar + 1, nullptr);
        EXPECT_TRUE(played == static_cast<int32_t>(length - 0.1 + 0.5) ||
                    played == static_cast<int32_t>(length + 0.1 + 0.5))
            << f << " seed " << seed << ": ours " << played << " s, mutagen " << line.substr(bar + 1) << " s";
      }
      const std::string ours = kvos::ToUtf8(info.title) + "|" + kvos::ToUtf8(info.artist) + "|" +
                               kvos::ToUtf8(info.album) + "|" + kvos::ToUtf8(info.genre);
      EXPECT_EQ(ours, line.substr(0, bar)) << f << " seed " << seed;
    }
  }
}

}  // namespace
