// The MP3 reader against an independent one: random hand-made files
// (ID3v2.2, ID3v2.3 or ID3v1 tags, frames of one bitrate) are read by our
// reader and by python3-mutagen, and their titles, artists, albums and
// play times (to the second) must agree. A fresh seed every run, printed.
#include <gtest/gtest.h>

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

}  // namespace
