// Catalogues: the stocks catalogue of 10,000 stock files built (every stock
// record loaded, the index file written) and loaded again from its index
// file, against reading the 10,000 files' bytes with fread (what a load
// that opened its sources would cost at least); and the keyword search
// "cd label" over the 10,000 entries of the templates catalogue, against a
// plain loop looking for both words in the 10,000 names.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "ratio_report.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/stocks.h"
#include "stocks/treecache.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;

struct Setup {
  std::string folder;
  std::vector<std::string> files;
  bool ok = false;
};

// 10,000 copies of a shipped one-stock file (equal ids and names, as a
// folder of copies holds them), scanned and defined as at start.
const Setup& Prepared() {
  static Setup s = [] {
    Setup r;
    char tmpl[] = "/tmp/kvcatbench.XXXXXX";
    if (!mkdtemp(tmpl)) return r;
    r.folder = tmpl;
    setenv("XDG_CONFIG_HOME", (r.folder + "/cfg").c_str(), 1);
    fs::create_directories(r.folder + "/program");
    fs::create_directories(r.folder + "/index");
    const fs::path one = fs::path(KV_BIN_DIR) / "TEMPLATE" / "desmat.dbx";
    std::error_code ec;
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/program/s%05d.dbx", i);
      fs::copy_file(one, r.folder + name, ec);
      if (ec) return r;
      r.files.push_back(r.folder + name);
    }
    gxCfgOpen(u"CatalogueBench");
    const std::u16string program = kvos::ToUtf16(r.folder + "/program/");
    const std::u16string index = kvos::ToUtf16(r.folder + "/index/");
    if (!stkScanStockFolder(program.c_str())) return r;
    catSetFolders(program.c_str(), u"", u"", index.c_str());
    catDefineAll();
    r.ok = catLoad(0, 0) != nullptr && catLoad(5, 0) != nullptr;
    return r;
  }();
  return s;
}

void BM_BuildIndex(benchmark::State& state) {
  if (!Prepared().ok) return state.SkipWithError("no stock files");
  for (auto _ : state) {
    if (!catReload(0)) state.SkipWithError("not built");
  }
}

void BM_LoadIndex(benchmark::State& state) {
  if (!Prepared().ok) return state.SkipWithError("no stock files");
  catFree(0);
  catLoad(0, 0);  // records the files' times when the build left them out
  const int32_t builds = catBuildCount(0);
  for (auto _ : state) {
    catFree(0);
    if (!catLoad(0, 0)) state.SkipWithError("not loaded");
  }
  if (catBuildCount(0) != builds) state.SkipWithError("a load built the catalogue from its sources");
  state.counters["entries"] = gxCountHList(catCatalogue(0)->tree);
}

void BM_ReadSources(benchmark::State& state) {
  if (!Prepared().ok) return state.SkipWithError("no stock files");
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string& path : Prepared().files) {
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) continue;
      total += std::fread(buffer.data(), 1, buffer.size(), f);
      std::fclose(f);
    }
    benchmark::DoNotOptimize(total);
  }
}

void BM_Search(benchmark::State& state) {
  if (!Prepared().ok) return state.SkipWithError("no stock files");
  catLoad(0, 0);
  catLoad(5, 0);
  int32_t found = 0;
  for (auto _ : state) {
    stkTreeCache().Clear();  // every search from the whole catalogue
    GXHLIST* tree = stkSearchTree(u"cd label", 0);
    found = gxCountHList(tree);
    gxFreeHList(tree);
  }
  state.counters["items"] = found;
}

// Both words looked for, ignoring case, in each of the 10,000 names and
// their category.
void BM_SearchLoop(benchmark::State& state) {
  if (!Prepared().ok) return state.SkipWithError("no stock files");
  std::vector<std::u16string> names;
  gxEnumHList(
      catCatalogue(5)->tree,
      [](GXHLISTITEM* item, intptr_t user) -> int32_t {
        if (!item->firstChild)
          reinterpret_cast<std::vector<std::u16string>*>(user)->push_back(
              std::u16string(item->text) + u" " + (item->parent ? item->parent->text : u""));
        return 1;
      },
      0, reinterpret_cast<intptr_t>(&names));
  auto has = [](const std::u16string& s, const std::u16string& w) {
    auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
    for (size_t i = 0; i + w.size() <= s.size(); ++i) {
      size_t k = 0;
      while (k < w.size() && fold(s[i + k]) == fold(w[k])) ++k;
      if (k == w.size()) return true;
    }
    return false;
  };
  for (auto _ : state) {
    int hits = 0;
    for (const auto& n : names) hits += has(n, u"cd") && has(n, u"label");
    benchmark::DoNotOptimize(hits);
  }
  state.counters["names"] = static_cast<double>(names.size());
}

BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchLoop)->Unit(benchmark::kMillisecond);

}  // namespace

extern const GXRESTABLE gxres_kvl;

int main(int argc, char** argv) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  using kvbench::Pair;
  const int result = kvbench::RunWithRatios(
      argc, argv,
      {Pair{"10,000 stock files: load from the index / fread of the files", "BM_LoadIndex", "BM_ReadSources", 1.0},
       Pair{"10,000 stock files: build the index / fread of the files", "BM_BuildIndex", "BM_ReadSources", 50.0},
       Pair{"search \"cd label\" over 10,000 entries / plain loop", "BM_Search", "BM_SearchLoop", 20.0}});
  std::error_code ec;
  if (!Prepared().folder.empty()) fs::remove_all(Prepared().folder, ec);
  return result;
}
