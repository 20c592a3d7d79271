// The trace of the platform layers: standard error with GX_TRACE=1, kept in
// memory for tests that capture it.
#include "kvos/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kvos {
namespace {
std::mutex g_mutex;
// Set under the mutex; read without it by TraceOn, which callers ask before
// they build a line.
std::atomic<bool> g_capture{false};
std::vector<std::string> g_lines;

bool EnvOn() {
  static const bool on = [] {
    const char* v = std::getenv("GX_TRACE");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}
}  // namespace

bool TraceOn() {
  return EnvOn() || g_capture.load(std::memory_order_relaxed);
}

void Trace(const std::string& line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (EnvOn()) std::fprintf(stderr, "gx: %s\n", text.c_str());
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_capture) g_lines.push_back(std::move(text));
}

void TraceCapture(bool on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_capture = on;
  g_lines.clear();
}

std::vector<std::string> TraceLines() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines;
}

void TraceClear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.clear();
}

}  // namespace kvos
