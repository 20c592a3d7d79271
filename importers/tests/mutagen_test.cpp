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
#include "m4a.h"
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
  // mutagen's own reading: the tag's texts as it gives them (the ID3v1
  // tag's where the file has no ID3v2 tag; the genre only from an ID3v2
  // tag, as the ID3v1 genre number is not read), and the play time it
  // computes.
  std::ofstream(dir + "/read.py") << R"(import sys
from mutagen.mp3 import MP3
for f in sys.argv[1:]:
    m = MP3(f)
    t = m.tags
    v2 = open(f, "rb").read(3) == b"ID3"
    def g(k):
        return str(t[k].text[0]) if t is not None and k in t else ""
    fields = [g("TIT2"), g("TPE1"), g("TALB"), g("TCON") if v2 else ""]
    print("|".join(fields + [g("TLEN"), "%.4f" % m.info.length]))
)";
  static const char* const kGenres[] = {"Rock", "Jazz", "Pop", "Blues", "Classical", "Country"};
  static const char* const kEncodings[] = {"-b 128", "-b 64",  "-b 192", "-V 4", "-V 2", "--resample 22050 -b 32",
                                           "--resample 16000 -V 6", "--resample 22050 -b 64"};
  const uint32_t fresh = std::random_device{}();
  // 951004307: its file 6 (16 kHz VBR, 3.393 s) read 4 s while lame's
  // header frame and its delay and padding were counted as sound.
  // 1103055526, 3254516481, 3375559585, 3590164005: 22 kHz at 32 kbit/s,
  // whose frames are too small for lame's header frame, with a length
  // frame just under a whole second.
  for (uint32_t seed : {7u, 951004307u, 1103055526u, 3254516481u, 3375559585u, 3590164005u, fresh}) {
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
      // A tag's length frame gives the play time: its milliseconds as
      // mutagen reads them, cut to whole seconds. Without one, mutagen
      // takes the length from lame's header frame less the encoder's delay
      // and padding (or, where the frames are too small for that header,
      // from the file's size); we count the frames after that header
      // frame, less the same delay and padding. Within a second of each
      // other.
      const size_t bar = line.rfind('|');
      ASSERT_NE(bar, std::string::npos);
      const size_t tlenBar = line.rfind('|', bar - 1);
      ASSERT_NE(tlenBar, std::string::npos);
      const std::string tlen = line.substr(tlenBar + 1, bar - tlenBar - 1);
      const int32_t played = info.minutes * 60 + info.seconds;
      const double length = std::strtod(line.c_str() + bar + 1, nullptr);
      if (!tlen.empty())
        EXPECT_EQ(played, std::atoi(tlen.c_str()) / 1000) << f << " seed " << seed << ": length frame " << tlen;
      else
        EXPECT_LE(std::fabs(played - length), 1.0)
            << f << " seed " << seed << ": ours " << played << " s, mutagen " << line.substr(bar + 1) << " s";
      const std::string ours = kvos::ToUtf8(info.title) + "|" + kvos::ToUtf8(info.artist) + "|" +
                               kvos::ToUtf8(info.album) + "|" + kvos::ToUtf8(info.genre);
      EXPECT_EQ(ours, line.substr(0, tlenBar)) << f << " seed " << seed;
    }
  }
}

}  // namespace

namespace {

// The bytes of a file from `offset`, as hexadecimal digits.
std::string HexOfFile(const std::string& path, uint64_t offset, uint64_t length) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(static_cast<size_t>(length), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(length))) return "unreadable";
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Files as users have them, made here by lame and ffmpeg from generated
// sound and pictures, each read by our readers and by mutagen: every
// field as mutagen gives it, the play time within a second, the cover's
// bytes equal.
TEST(MediaFilesAgainstMutagen, FilesMadeByLameAndFfmpegAgreeFieldByField) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/made.XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  int status = 0;
  const std::string ff = "/usr/bin/ffmpeg -nostdin -hide_banner -loglevel error -y ";
  Capture(ff + "-f lavfi -i 'sine=frequency=330:duration=7.34' '" + dir + "/tone.wav' 2>&1", &status);
  ASSERT_EQ(status, 0) << "ffmpeg is needed (tools/debian-packages.txt)";
  Capture(ff + "-f lavfi -i 'sine=frequency=550:duration=4.6' -ac 1 '" + dir + "/mono.wav' 2>&1", &status);
  ASSERT_EQ(status, 0);
  Capture(ff + "-f lavfi -i 'color=c=0x3366cc:s=16x16' -frames:v 1 '" + dir + "/cover.png' 2>&1", &status);
  ASSERT_EQ(status, 0);
  Capture(ff + "-f lavfi -i 'color=c=0xcc6633:s=16x16' -frames:v 1 '" + dir + "/cover.jpg' 2>&1", &status);
  ASSERT_EQ(status, 0);
  const std::string lame = "LC_ALL=C.UTF-8 /usr/bin/lame --quiet ";
  const std::string tags = " -metadata title='Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC' -metadata artist='\xC3\x84rtist'"
                           " -metadata album='Alb\xC3\xBCm one' -metadata genre=Jazz ";
  const std::string ltags = " --tt 'Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC' --ta '\xC3\x84rtist' --tl 'Alb\xC3\xBCm one' --tg Jazz ";
  const std::string ascii = " --tt 'Plain Title' --ta 'Some Artist' --tl 'An Album' ";
  const std::string cover = " -i '" + dir + "/cover.png' -map 0:a -map 1:v -c:v copy -disposition:v attached_pic ";
  const std::string jcover = " -i '" + dir + "/cover.jpg' -map 0:a -map 1:v -c:v copy -disposition:v attached_pic ";
  struct Case {
    const char* name;  // the file made, whose ending says which reader reads it
    std::string make;  // OUT stands for the file's path
  } cases[] = {
      {"lame-v23-utf16.mp3", lame + "-b 128 --add-id3v2" + ltags + "'" + dir + "/tone.wav' OUT"},
      {"lame-v1.mp3", lame + "-b 96 --id3v1-only" + ascii + "'" + dir + "/tone.wav' OUT"},
      {"lame-vbr-xing.mp3", lame + "-V 2 --id3v2-only" + ltags + "'" + dir + "/tone.wav' OUT"},
      {"lame-mono.mp3", lame + "-m m -b 64" + ltags + "'" + dir + "/mono.wav' OUT"},
      {"lame-picture.mp3", lame + "-b 128 --ti '" + dir + "/cover.jpg'" + ltags + "'" + dir + "/tone.wav' OUT"},
      {"ffmpeg-v24.mp3", ff + "-i '" + dir + "/tone.wav'" + tags + "OUT"},
      // Stereo: ffmpeg's header frame says stereo, its sound frames joint
      // stereo.
      {"ffmpeg-stereo.mp3", ff + "-i '" + dir + "/tone.wav'" + tags + "-ac 2 OUT"},
      {"ffmpeg-v23.mp3", ff + "-i '" + dir + "/tone.wav'" + tags + "-id3v2_version 3 OUT"},
      {"ffmpeg-mono-vbr.mp3", ff + "-i '" + dir + "/mono.wav'" + tags + "-q:a 4 OUT"},
      {"ffmpeg-picture.mp3", ff + "-i '" + dir + "/tone.wav'" + cover + tags + "OUT"},
      {"ffmpeg-v1.mp3", ff + "-i '" + dir + "/tone.wav' -metadata title='Plain Title' -metadata artist='Some Artist'"
                        " -metadata album='An Album' -id3v2_version 0 -write_id3v1 1 OUT"},
      {"ffmpeg.m4a", ff + "-i '" + dir + "/tone.wav'" + tags + "-c:a aac OUT"},
      {"ffmpeg-isom.m4a", ff + "-i '" + dir + "/tone.wav'" + tags + "-c:a aac -f mp4 OUT"},
      {"ffmpeg-mp42.m4a", ff + "-i '" + dir + "/mono.wav'" + tags + "-c:a aac -brand mp42 OUT"},
      {"ffmpeg-png.m4a", ff + "-i '" + dir + "/tone.wav'" + cover + tags + "-c:a aac OUT"},
      {"ffmpeg-jpeg.m4a", ff + "-i '" + dir + "/tone.wav'" + jcover + tags + "-c:a aac OUT"},
  };
  std::string command = "/usr/bin/python3 '" + dir + "/read.py'";
  for (const Case& c : cases) {
    std::string make = c.make;
    const std::string out = "'" + dir + "/" + c.name + "'";
    make.replace(make.find("OUT"), 3, out);
    Capture(make + " 2>&1", &status);
    ASSERT_EQ(status, 0) << make;
    command += " " + out;
  }
  // mutagen's answer for each file: title, artist, album, genre, play time
  // and the cover's bytes (hexadecimal; empty without one).
  std::ofstream(dir + "/read.py") << R"(import sys
import mutagen
from mutagen.mp3 import MP3
from mutagen.mp4 import MP4
for f in sys.argv[1:]:
    if f.endswith(".m4a"):
        m = MP4(f)
        t = m.tags or {}
        def g(k):
            return str(t[k][0]) if k in t else ""
        fields = [g("\xa9nam"), g("\xa9ART"), g("\xa9alb"), g("\xa9gen")]
        cover = bytes(t["covr"][0]).hex() if "covr" in t else ""
    else:
        m = MP3(f)
        t = m.tags
        v2 = open(f, "rb").read(3) == b"ID3"
        def g(k):
            return str(t[k].text[0]) if t is not None and k in t else ""
        fields = [g("TIT2"), g("TPE1"), g("TALB"), g("TCON") if v2 else ""]
        pics = t.getall("APIC") if t is not None else []
        cover = pics[0].data.hex() if pics else ""
    print("|".join(fields + ["%.4f" % m.info.length, cover]))
)";
  std::istringstream lines(Capture(command, &status));
  ASSERT_EQ(status, 0) << "python3-mutagen is needed (tools/debian-packages.txt)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const size_t coverBar = line.rfind('|'), timeBar = line.rfind('|', coverBar - 1);
    ASSERT_NE(timeBar, std::string::npos) << line;
    const double length = std::strtod(line.c_str() + timeBar + 1, nullptr);
    std::string ours, cover;
    int32_t played = -1;
    if (std::string(c.name).find(".m4a") != std::string::npos) {
      itunes::M4aTags t;
      ASSERT_TRUE(itunes::m4aReadTags(kvos::ToUtf16(path), &t));
      ours = kvos::ToUtf8(t.title) + "|" + kvos::ToUtf8(t.artist) + "|" + kvos::ToUtf8(t.album) + "|" +
             kvos::ToUtf8(t.genre);
      played = t.minutes * 60 + t.seconds;
      if (t.coverLength) cover = HexOfFile(path, t.coverOffset, t.coverLength);
    } else {
      generic::Mp3Info info;
      ASSERT_TRUE(generic::genReadMp3Info(kvos::ToUtf16(path), &info, false));
      ours = kvos::ToUtf8(info.title) + "|" + kvos::ToUtf8(info.artist) + "|" + kvos::ToUtf8(info.album) + "|" +
             kvos::ToUtf8(info.genre);
      played = info.minutes * 60 + info.seconds;
      if (info.pictureSize) cover = HexOfFile(path, uint64_t(info.pictureOffset), uint64_t(info.pictureSize));
    }
    EXPECT_EQ(ours, line.substr(0, timeBar));
    EXPECT_LE(std::fabs(played - length), 1.0) << "ours " << played << " s, mutagen " << length << " s";
    EXPECT_EQ(cover, line.substr(coverBar + 1));
  }
}

}  // namespace
