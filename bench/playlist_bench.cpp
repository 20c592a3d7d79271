// Playlist import: a 10,000-track playlist file (an import's audio form,
// six quoted values a row) read into a playlist through the file reader,
// as the designer reads a playlist file given to it. Target: under 100 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "gxmemman/pool.h"
#include "kvos/utf.h"
#include "store/pltext.h"

namespace {

constexpr int kTracks = 10000;

const std::string& ListPath() {
  static const std::string path = [] {
    const char* t = std::getenv("TMPDIR");
    const std::string p = std::string(t && *t ? t : "/tmp") + "/kvbench-playlist.plv";
    std::u16string text = u"[PlayListV2]\n\n[3]\nTen Thousand\n\n[8]\n10000\n\n[1]\n2\n\n[256:15,11,12,9,13,14]\n";
    for (int i = 0; i < kTracks; ++i) {
      const std::u16string n = kvos::ToUtf16(std::to_string(i));
      text += u"\"Pop\",\"Artist " + n + u"\",\"Title \"\"" + n + u"\"\" of the night\",\"3:" + n.substr(0, 1) +
              u"5\",\"Album " + n + u"\",\"/music/library/artist/album/track" + n + u".mp3\"\n";
    }
    std::string bytes;
    for (char16_t c : text) bytes += {char(c & 0xFF), char(c >> 8)};
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }();
  return path;
}

void BM_ImportPlaylistFile(benchmark::State& state) {
  const std::u16string path = kvos::ToUtf16(ListPath());
  for (auto _ : state) {
    GXPOOL* pool = vpCreatePool(0, 0, 65536, 1024, 1);
    int32_t n = 0;
    PLSECTIONSTR* sections = plLoadPlaylistTextFile(nullptr, path.c_str(), pool, &n);
    const PLSECTIONSTR* table = plFirstNonEmptySection(sections, n);
    if (!table || table->rowCount != kTracks) state.SkipWithError("the playlist was not read whole");
    plFreeSections(sections, n);
    vpFreePool(pool);
  }
}

}  // namespace

BENCHMARK(BM_ImportPlaylistFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
