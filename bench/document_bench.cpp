// Whole documents: a large project (10 layouts on shipped stocks, 2,000
// text frames with 200,000 characters, 20 MB of background pictures kept in
// the file) saved with the document writer and opened with the reader,
// against `cp` of the same file. The object count is varied (500, 1,000,
// 2,000) to show that both grow linearly with the objects.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gxwin/gxres.h"
#include "ratio_report.h"
#include "store/designfiles.h"
#include "sampleproject.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string& Folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/kvdocbench.XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  return dir;
}

uint32_t Crc(const std::string& type, const std::string& data) {
  uLong c = crc32(0, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
  return static_cast<uint32_t>(crc32(c, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

void Chunk(std::string& png, const std::string& type, const std::string& data) {
  const uint32_t n = static_cast<uint32_t>(data.size()), crc = Crc(type, data);
  for (int s = 24; s >= 0; s -= 8) png += static_cast<char>((n >> s) & 0xFF);
  png += type + data;
  for (int s = 24; s >= 0; s -= 8) png += static_cast<char>((crc >> s) & 0xFF);
}

// A PNG of about `bytes` bytes of noise (stored without compression, as a
// photograph hardly compresses).
std::string NoisePng(uint32_t bytes, uint32_t seed) {
  const uint32_t width = 1000, height = bytes / (3 * width) + 1;
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (3 * width + 1));
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < 3 * width; ++x) raw += static_cast<char>(rng() & 0xFF);
  }
  uLongf packed = compressBound(static_cast<uLong>(raw.size()));
  std::string z(packed, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &packed, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 0);
  z.resize(packed);
  std::string ihdr;
  for (uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xFF);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png("\x89PNG\r\n\x1A\n", 8);
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The large project with `frames` text frames, saved once as the file the
// open benchmark reads; its view stays for the save benchmark. Unless
// `committed` is false, its pictures then lie in the saved file (as after
// Save); otherwise they keep naming their picture files, so that every
// save is a first save that stores them.
struct Project {
  VIEWSTR* view = nullptr;
  std::string path;
};

Project& Large(int32_t frames, bool committed = true) {
  static std::map<std::pair<int32_t, bool>, Project> made;
  Project& p = made[{frames, committed}];
  if (p.view) return p;
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  const std::string cover = Folder() + "/cover.png";
  WriteBytes(cover, std::string(reinterpret_cast<const char*>(sampleproject::kCoverPng),
                                sizeof sampleproject::kCoverPng));
  p.view = winLoadDocument(nullptr);
  if (!p.view || !sampleproject::Build(p.view, kvos::ToUtf16(cover), 10, frames - 10)) return p;
  // Ten pictures of 2 MB, one on the second row of each layout's first
  // block.
  LAYOUTSETSTR* set = p.view->document->layoutSet;
  for (int32_t n = 0; n < set->layoutCount; ++n) {
    const std::string image = Folder() + "/photo" + std::to_string(n) + ".png";
    static std::vector<std::string> written;
    if (written.size() <= static_cast<size_t>(n)) {
      WriteBytes(image, NoisePng(2u << 20, static_cast<uint32_t>(n + 1)));
      written.push_back(image);
    }
    BLOCKSTR* block = mfBlock(set, n, 0);
    sampleproject::PictureSide(&block->rows[1].sides[0], kvos::ToUtf16(image));
  }
  p.path = Folder() + "/large" + std::to_string(frames) + (committed ? "" : "-raw") + ".kvd";
  DOCUMENTSTR* d = p.view->document;
  // Saved once, as Save does: the pictures then lie in the project file.
  const std::u16string saved = kvos::ToUtf16(p.path);
  if (!docSaveFile(nullptr, d, set, saved.c_str(), 0, nullptr, 0)) p.path.clear();
  docCommitEmbeddedPictures(set, saved.c_str(), committed ? 1 : 0);
  return p;
}

void BM_Save(benchmark::State& state) {
  Project& p = Large(static_cast<int32_t>(state.range(0)));
  if (p.path.empty()) return state.SkipWithError("project not built");
  const std::u16string out = kvos::ToUtf16(Folder() + "/saved.kvd");
  DOCUMENTSTR* d = p.view->document;
  for (auto _ : state) {
    if (!docSaveFile(nullptr, d, d->layoutSet, out.c_str(), 0, nullptr, 0)) state.SkipWithError("save failed");
    docCommitEmbeddedPictures(d->layoutSet, nullptr, 0);
  }
}

// Save as the designer does it: the preview picture of the first design is
// drawn, packed and stored with the document.
void BM_SaveWithPreview(benchmark::State& state) {
  Project& p = Large(static_cast<int32_t>(state.range(0)));
  if (p.path.empty()) return state.SkipWithError("project not built");
  const std::u16string out = kvos::ToUtf16(Folder() + "/previewed.kvd");
  DOCUMENTSTR* d = p.view->document;
  for (auto _ : state) {
    uint32_t size = 0;
    void* preview = winMakeDocPreview(p.view, d->layoutSet, 1024, 1024, &size);
    if (!preview) state.SkipWithError("no preview");
    if (!docSaveFile(nullptr, d, d->layoutSet, out.c_str(), 0, preview, size)) state.SkipWithError("save failed");
    vmFree(preview);
    docCommitEmbeddedPictures(d->layoutSet, nullptr, 0);
  }
}

// The preview picture alone.
void BM_Preview(benchmark::State& state) {
  Project& p = Large(2000);
  if (p.path.empty()) return state.SkipWithError("project not built");
  DOCUMENTSTR* d = p.view->document;
  for (auto _ : state) {
    uint32_t size = 0;
    void* preview = winMakeDocPreview(p.view, d->layoutSet, 1024, 1024, &size);
    if (!preview) state.SkipWithError("no preview");
    vmFree(preview);
  }
}

// The first save of a project whose 20 MB of pictures are still their own
// files: each picture is read and stored in the document.
void BM_FirstSave(benchmark::State& state) {
  Project& p = Large(static_cast<int32_t>(state.range(0)), false);
  if (p.path.empty()) return state.SkipWithError("project not built");
  const std::u16string out = kvos::ToUtf16(Folder() + "/first.kvd");
  DOCUMENTSTR* d = p.view->document;
  for (auto _ : state) {
    if (!docSaveFile(nullptr, d, d->layoutSet, out.c_str(), 0, nullptr, 0)) state.SkipWithError("save failed");
    docCommitEmbeddedPictures(d->layoutSet, nullptr, 0);
  }
}

void BM_Open(benchmark::State& state) {
  Project& p = Large(static_cast<int32_t>(state.range(0)));
  if (p.path.empty()) return state.SkipWithError("project not built");
  const std::u16string in = kvos::ToUtf16(p.path);
  for (auto _ : state) {
    VIEWSTR* v = winLoadDocument(in.c_str());
    if (!v) state.SkipWithError("open failed");
    else winFreeLoadedDocument(v);
  }
}

// cp of the large project's file: wall time from the fork to its end, and
// the processor time of the cp process.
void BM_Cp(benchmark::State& state) {
  Project& p = Large(2000);
  if (p.path.empty()) return state.SkipWithError("project not built");
  const std::string copy = Folder() + "/copy.kvd";
  kvbench::PartTimer timer(state);
  for (auto _ : state) {
    timer.Start();
    pid_t pid = fork();
    if (pid == 0) {
      execlp("cp", "cp", p.path.c_str(), copy.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    timer.Stop();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cp failed");
  }
}

BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Save)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithPreview)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSave)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  const int r = kvbench::RunWithRatios(
      argc, argv,
      {
          Pair{"save, 2,000 objects / cp", "BM_Save/2000", "BM_Cp/manual_time", 3.0},
          Pair{"first save (pictures stored), 2,000 objects / cp", "BM_FirstSave/2000", "BM_Cp/manual_time", 6.0},
          Pair{"open, 2,000 objects / cp", "BM_Open/2000", "BM_Cp/manual_time", 1.0},
          Pair{"save: 2,000 / 1,000 objects (2 when linear)", "BM_Save/2000", "BM_Save/1000", 2.5},
          Pair{"open: 2,000 / 1,000 objects (2 when linear)", "BM_Open/2000", "BM_Open/1000", 2.5},
      });
  std::string cmd = "rm -rf '" + Folder() + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", Folder().c_str());
  return r;
}
