// Loading and saving a JSON text of about 5 MB through the JSON classes,
// against RapidJSON called directly on the same text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "gxmemman/json.h"

namespace {

// A list of items as the designer's pages exchange them, with some nesting,
// numbers of every kind, escapes and non-ASCII text.
const std::string& Text() {
  // Built once, on the first call. The benchmarks fetch it before their loops, so building it is
  // not timed.
  static const std::string text = [] {
    std::string s = "{\"version\":3,\"items\":[";
    char buf[512];
    // The size is tested before each item, so the text ends at 5242880 bytes or slightly more, and
    // the last item is always whole.
    for (int i = 0; s.size() < 5u * 1024 * 1024; ++i) {
      if (i) s += ',';
      // Values vary with i: item 3 has stockid "00000021" and ratio 0.4286. The big number starts
      // at 3000000000, above the signed 32-bit limit of 2147483647, so a parser can't keep it in
      // an int.
      snprintf(buf, sizeof buf,
               "{\"name\":\"Label design %d \\\"Caf\xC3\xA9\\\"\",\"stockid\":\"%08d\","
               "\"size\":%d,\"big\":%u,\"ratio\":%.4f,\"ok\":%s,\"none\":null,"
               "\"tags\":[\"cd\",\"dvd\",\"box\"],\"pos\":{\"x\":%d,\"y\":%d}}",
               i, i * 7, i % 1000, 3000000000u + static_cast<unsigned>(i), i / 7.0,
               i % 2 ? "true" : "false", i % 640, i % 480);
      s += buf;
    }
    s += "]}";
    return s;
  }();
  return text;
}

void BM_LoadGXJson(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    // A new object for each pass puts its construction and destruction inside the timing, as with
    // the Document in the RapidJSON loop.
    GXJson j;
    bool ok = j.Create(text.c_str());
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}

void BM_LoadRapidJson(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    benchmark::DoNotOptimize(d.HasParseError());
    if (d.HasParseError()) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}

void BM_SaveGXJson(benchmark::State& state) {
  const std::string& text = Text();
  GXJson j;
  // Parsed once outside the loop, so saving alone is timed.
  if (!j.Create(text.c_str())) state.SkipWithError("parse failed");
  for (auto _ : state) {
    GXJsonString out;
    const char* s = j.GetJsonStringA(&out);
    benchmark::DoNotOptimize(s);
  }
  // Counts the size of the source text and not of the output, giving both save benchmarks the same
  // base for their throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}

void BM_SaveRapidJson(benchmark::State& state) {
  const std::string& text = Text();
  rapidjson::Document d;
  d.Parse(text.c_str());
  if (d.HasParseError()) state.SkipWithError("parse failed");
  for (auto _ : state) {
    // The buffer starts empty on each pass, so its growth is timed too.
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    d.Accept(w);
    benchmark::DoNotOptimize(sb.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}

BENCHMARK(BM_LoadGXJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGXJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRapidJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
