// Media files: the tags and play times of 1,000 MP3 files (each with an
// ID3v2.3 tag and 30 seconds of frames, no length frame, so every frame is
// counted), and an iTunes library of 50,000 tracks read and indexed.
// Targets: 1,000 MP3 files within twice the time an independent reader
// takes on the same files; the 50,000-track library under 2 s.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../importers/tests/mediafiles.h"
#include "kvos/utf.h"
#include "library.h"
#include "mp3info.h"

namespace {

std::string Folder(const char* name) {
  const char* tmp = getenv("TMPDIR");
  const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
  mkdir(dir.c_str(), 0700);
  return dir;
}

void BM_Mp3Tags1000(benchmark::State& state) {
  const std::string dir = Folder("kvbench-mp3");
  std::vector<std::u16string> paths;
  for (int i = 0; i < 1000; ++i) {
    const std::string path = dir + "/" + std::to_string(i) + ".mp3";
    mediafiles::Write(path, mediafiles::Song("Title " + std::to_string(i), "Artist", "Album", 1149));
    paths.push_back(kvos::ToUtf16(path));
  }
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
    itunes::Library library;
    itunes::itReadLibrary(&library, kvos::ToUtf16(file), nullptr, 0, 1000);
    itunes::Index index;
    for (size_t i = 0; i < library.items.size(); ++i)
      index.IndexTrack(library.items[i], library.ids.GetItem(static_cast<int32_t>(i)));
    benchmark::DoNotOptimize(index.entries.size());
  }
}
BENCHMARK(BM_ItunesLibrary50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
