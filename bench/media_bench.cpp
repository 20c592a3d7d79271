// Media files: the tags and play times of 1,000 MP3 files (each with an
// ID3v2.3 tag and 30 seconds of frames, no length frame, so every frame is
// counted), and an iTunes library of 50,000 tracks read and indexed.
// Targets: 1,000 MP3 files within twice the time an independent reader
// takes on the same files (mutagen, one python3 process reading them all,
// its start included); the 50,000-track library under 2 s.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../importers/tests/mediafiles.h"
#include "kvos/utf.h"
#include "library.h"
#include "mp3info.h"
#include "ratio_report.h"

namespace {

std::string Folder(const char* name) {
  const char* tmp = getenv("TMPDIR");
  const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
  mkdir(dir.c_str(), 0700);
  return dir;
}

// The 1,000 files, written once, and a list of their paths.
const std::vector<std::string>& Mp3Files() {
  static const std::vector<std::string> files = [] {
    const std::string dir = Folder("kvbench-mp3");
    std::vector<std::string> out;
    std::ofstream list(dir + "/list.txt");
    for (int i = 0; i < 1000; ++i) {
      out.push_back(dir + "/" + std::to_string(i) + ".mp3");
      mediafiles::Write(out.back(), mediafiles::Song("Title " + std::to_string(i), "Artist", "Album", 1149));
      list << out.back() << '\n';
    }
    std::ofstream(dir + "/read.py") << R"(import sys
from mutagen.mp3 import MP3
total = 0.0
for line in open(sys.argv[1]):
    m = MP3(line.rstrip("\n"))
    t = m.tags
    for k in ("TIT2", "TPE1", "TALB", "TCON"):
        if t is not None and k in t: str(t[k].text[0])
    total += m.info.length
print(total)
)";
    return out;
  }();
  return files;
}

void BM_Mp3Tags1000(benchmark::State& state) {
  std::vector<std::u16string> paths;
  for (const std::string& f : Mp3Files()) paths.push_back(kvos::ToUtf16(f));
  for (auto _ : state) {
    int seconds = 0;
    for (const std::u16string& p : paths) {
      generic::Mp3Info info;
      generic::genReadMp3Info(p, &info, false);
      seconds += info.minutes * 60 + info.seconds;
    }
    benchmark::DoNotOptimize(seconds);
  }
}
BENCHMARK(BM_Mp3Tags1000)->Unit(benchmark::kMillisecond);

// mutagen's tags and lengths of the same files in one python3 process:
// wall time from the fork to its end, processor time that of the child.
void BM_Mp3Mutagen1000(benchmark::State& state) {
  const std::string dir = Folder("kvbench-mp3");
  Mp3Files();
  kvbench::PartTimer timer(state);
  for (auto _ : state) {
    timer.Start();
    pid_t pid = fork();
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
      execl("/usr/bin/python3", "python3", (dir + "/read.py").c_str(), (dir + "/list.txt").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    timer.Stop();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("python3-mutagen failed");
  }
}
BENCHMARK(BM_Mp3Mutagen1000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ItunesLibrary50000(benchmark::State& state) {
  const std::string file = Folder("kvbench-itunes") + "/library.xml";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>\n<dict>\n", f);
    for (int i = 1; i <= 50000; ++i)
      std::fprintf(f,
                   "<key>%d</key>\n<dict>\n<key>Track ID</key><integer>%d</integer>\n<key>Name</key><string>Song %d"
                   "</string>\n<key>Artist</key><string>Artist %d</string>\n<key>Album</key><string>Album %d</string>\n"
                   "<key>Genre</key><string>Genre %d</string>\n<key>Total Time</key><integer>%d</integer>\n"
                   "<key>Location</key><string>file://localhost/music/%d.m4a</string>\n</dict>\n",
                   i, i, i, i % 500, i % 3000, i % 20, 180000 + i, i);
    std::fputs("</dict>\n<key>Playlists</key>\n<array>\n</array>\n</dict>\n</plist>\n", f);
    std::fclose(f);
  }
  for (auto _ : state) {
    itunes::ItLibraryDocument library;
    itunes::itReadLibrary(&library, kvos::ToUtf16(file), nullptr, 0, 1000);
    itunes::ItLibraryIndex index;
    for (size_t i = 0; i < library.items.size(); ++i)
      itunes::itIndexTrack(&index, library.items[i], library.ids.GetItem(static_cast<int32_t>(i)));
    benchmark::DoNotOptimize(index.entries.size());
  }
}
BENCHMARK(BM_ItunesLibrary50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(argc, argv,
                                {Pair{"1,000 MP3 files' tags and play times / mutagen", "BM_Mp3Tags1000",
                                      "BM_Mp3Mutagen1000/manual_time", 2.0}});
}
