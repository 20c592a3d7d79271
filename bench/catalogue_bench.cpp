// Catalogues: the stocks catalogue of 10,000 stock files built (every stock
// record loaded, the index file written) and loaded again from its index
// file, against reading the 10,000 files' bytes with fread (what a load
// that opened its sources would cost at least); and the keyword search
// "cd label" over the 10,000 entries of the templates catalogue, against a
// plain loop looking for both words in the 10,000 names.
//
// The bench makes its stock files itself, as a large stock database holds
// them: each file one stock with its own catalogue id, a part number of its
// maker, and a category path (paper, maker, product name) and keywords
// drawn from lists of makers, products and words, so that the tree has
// many categories and the search finds some stocks and not others.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "ratio_report.h"
#include "stockbuild.h"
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

// Forty invented makers' names, two syllables each.
const char* const kMakers[] = {"Belano", "Belex",  "Belito", "Belora", "Belund", "Corano", "Corex",  "Corito",
                               "Corora", "Corund", "Dalano", "Dalex",  "Dalito", "Dalora", "Dalund", "Fenano",
                               "Fenex",  "Fenito", "Fenora", "Fenund", "Garano", "Garex",  "Garito", "Garora",
                               "Garund", "Holano", "Holex",  "Holito", "Holora", "Holund", "Lumano", "Lumex",
                               "Lumito", "Lumora", "Lumund", "Morano", "Morex",  "Morito", "Morora", "Morund"};
struct Product {
  const char* name;
  const char* words;
  bool disc;
  double width, height;
};
const Product kProducts[] = {
    {"CD/DVD Labels", "cd dvd disc label", true, 117, 117},
    {"CD/DVD Labels (Face Only)", "cd dvd disc label face", true, 117, 117},
    {"Full-face Disc Labels", "full face disc label", true, 118, 118},
    {"Mini CD Labels", "mini cd label", true, 78, 78},
    {"Business Card CD", "business card cd", true, 58, 80},
    {"Jewel Case Inserts", "jewel case insert booklet", false, 120, 120},
    {"Jewel Case Tray Cards", "jewel case tray inlay", false, 151, 118},
    {"Spine Labels", "spine label cd", false, 6, 119},
    {"DVD Case Covers", "dvd case cover", false, 273, 183},
    {"Slim DVD Case Covers", "slim dvd case cover", false, 265, 183},
    {"Tall Case Covers", "tall case cover", false, 275, 150},
    {"CD Booklets", "cd booklet insert", false, 155, 125},
    {"Cassette Labels", "audio cassette label", false, 89, 43},
    {"Video Spine Labels", "video spine label", false, 147, 19},
    {"Data Cartridge Labels", "data cartridge label", false, 60, 70},
    {"Floppy Disk Labels", "floppy disk label", false, 70, 70}};
const char* const kPapers[] = {"A4", "US Letter", "Other sizes"};
const char* const kExtras[] = {"glossy", "matt", "photo", "inkjet", "laser", "white", "transparent", "silver",
                               "premium", "economy", "waterproof", "recycled"};

// The text of stock file n: one stock of a maker's product on a paper, with
// its own catalogue id and a part number of its maker.
std::string StockText(int n, uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  const char* maker = kMakers[next() % (sizeof kMakers / sizeof *kMakers)];
  const Product& p = kProducts[next() % (sizeof kProducts / sizeof *kProducts)];
  const bool a4 = next() % 2 == 0;
  const char* paper = kPapers[next() % 10 == 0 ? 2 : a4 ? 0 : 1];
  double pw = a4 ? 210 : 215.9, ph = a4 ? 297 : 279.4;
  if (p.width + 6 > pw) std::swap(pw, ph);  // case covers lie across the sheet
  const int columns = std::max(1, static_cast<int>(pw / (p.width + 5))), rows = std::max(1, static_cast<int>(ph / (p.height + 5)));
  char text[2048];
  std::snprintf(text, sizeof text,
                "title %s products %d\n"
                "stock %c%04d-%d\n"
                "  id %d\n"
                "  description %s\n"
                "  category %s\\%s\\%s\n"
                "  keywords %s %s %s %c%04d\n"
                "  page %gmm %gmm\n"
                "part %s\n"
                "  type %s\n"
                "%s"
                "  size %gmm %gmm\n"
                "  grid %d %d\n"
                "  origin 3mm 3mm\n"
                "  step 5mm 5mm\n",
                maker, n / 100, maker[0], n, static_cast<int>(next() % 9), 30000 + n, p.name, paper, maker, p.name,
                maker, p.words, kExtras[next() % (sizeof kExtras / sizeof *kExtras)], maker[0], n, pw, ph, p.name,
                p.disc ? "DiscLabel" : "JewelInsert", p.disc ? "  disc\n" : "", p.width, p.height, columns, rows);
  return text;
}

// 10,000 stock files made from StockText, scanned and defined as at start.
const Setup& Prepared() {
  static Setup s = [] {
    Setup r;
    char tmpl[] = "/tmp/kvcatbench.XXXXXX";
    if (!mkdtemp(tmpl)) return r;
    r.folder = tmpl;
    setenv("XDG_CONFIG_HOME", (r.folder + "/cfg").c_str(), 1);
    fs::create_directories(r.folder + "/program");
    fs::create_directories(r.folder + "/index");
    for (int i = 0; i < kFiles; ++i) {
      stockbuild::Description d;
      std::string error;
      std::vector<uint8_t> bytes;
      if (!stockbuild::Parse(StockText(i, 0x9E3779B9u ^ static_cast<uint32_t>(i * 2654435761u)), &d, &error) ||
          !stockbuild::Write(d, &bytes, &error)) {
        std::fprintf(stderr, "stock file %d: %s\n", i, error.c_str());
        return r;
      }
      char name[32];
      std::snprintf(name, sizeof name, "/program/s%05d.dbx", i);
      FILE* f = std::fopen((r.folder + name).c_str(), "wb");
      if (!f) return r;
      const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
      if (std::fclose(f) != 0 || !written) return r;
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
