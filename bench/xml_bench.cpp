// Loading and saving a ~5 MB XML file through the wide-string XML classes,
// against TinyXML called directly on the same file.
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gxmemman/xml.h"
#include "kvos/utf.h"

namespace {

// Measures loading and saving one generated XML file, with bcXML and with TinyXML called directly,
// so that each pair of figures shows what the classes add. The first benchmark to run builds the
// shared Fixture, which writes the input into a fresh temporary folder and holds both paths in
// UTF-8 and UTF-16. Loads read that input, and saves write a second file beside it; the Fixture's
// destructor removes them at exit.
struct Fixture {
  std::string dir;
  std::string in;
  std::string out;
  std::u16string in16;
  std::u16string out16;
  size_t bytes = 0;

  Fixture() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/xmlbenchXXXXXX";
    if (!mkdtemp(templ.data())) std::abort();
    dir = templ;
    in = dir + "/in.xml";
    out = dir + "/out.xml";
    in16 = kvos::ToUtf16(in);
    out16 = kvos::ToUtf16(out);

    // A catalogue-like file: UTF-8 with CR LF line ends, attributes,
    // entities and non-ASCII text.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<catalogue>\r\n";
    char buf[512];
    // The loop tests the size before each item is added, so the text ends within one item of
    // passing 5,242,880 bytes.
    for (int i = 0; text.size() < 5u * 1024 * 1024; ++i) {
      std::snprintf(buf, sizeof buf,
                    "  <item id=\"%d\" kind=\"label\">\r\n"
                    "    <name>Disc label %d &amp; cover</name>\r\n"
                    "    <size>%d</size>\r\n"
                    "    <note>Caf\xC3\xA9 \xE2\x82\xAC%d, line one\r\nline two</note>\r\n"
                    "  </item>\r\n",
                    i, i, 1000 + i, i);
      text += buf;
    }
    text += "</catalogue>\r\n";
    bytes = text.size();
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
    TiXmlBase::SetCondenseWhiteSpace(false);  // as the classes set it
  }
  // The files go first because rmdir removes only an empty folder.
  ~Fixture() {
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir.c_str());
  }
};

Fixture& Fx() {
  static Fixture f;
  return f;
}

// A new bcXML is built in each round, so its construction and destruction count in the time as
// well as the parsing.
void BM_LoadClasses(benchmark::State& state) {
  Fixture& f = Fx();
  for (auto _ : state) {
    bcXML x;
    if (!x.Read(f.in16.c_str())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(x.Document());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_LoadTinyXml(benchmark::State& state) {
  Fixture& f = Fx();
  for (auto _ : state) {
    TiXmlDocument doc;
    if (!doc.LoadFile(f.in.c_str())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(doc.RootElement());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_SaveClasses(benchmark::State& state) {
  Fixture& f = Fx();
  // The document is loaded once, before the timed loop, so only the writing is measured. Each
  // round overwrites the same output file.
  bcXML x;
  if (!x.Read(f.in16.c_str())) state.SkipWithError("load failed");
  for (auto _ : state) {
    if (!x.Write(f.out16.c_str())) state.SkipWithError("save failed");
  }
  // Throughput is counted in bytes of the input file, for saves too, which keeps the load and save
  // rates on one scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_SaveTinyXml(benchmark::State& state) {
  Fixture& f = Fx();
  TiXmlDocument doc;
  if (!doc.LoadFile(f.in.c_str())) state.SkipWithError("load failed");
  for (auto _ : state) {
    if (!doc.SaveFile(f.out.c_str())) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

BENCHMARK(BM_LoadClasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTinyXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveClasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTinyXml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
