// A SANE library for the scanner tests: one device (or none) that scans a
// small image in the way the test sets (fakesane_set): RGB, three colour
// frames, black-and-white lines, an image of a kind not read, or a read
// that fails.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Device {
  const char* name;
  const char* vendor;
  const char* model;
  const char* type;
};
struct Parameters {
  int32_t format, lastFrame, bytesPerLine, pixelsPerLine, lines, depth;
};

int g_mode = 1, g_frame = 0;
size_t g_at = 0;
std::vector<uint8_t> g_data;
Device g_device{"fake:scanner", "Test", "Flatbed", "flatbed scanner"};
const Device* g_list[2] = {&g_device, nullptr};
const Device* g_none[1] = {nullptr};
constexpr int32_t kW = 6, kH = 4;

// The value the test expects at (x, y) for channel c.
uint8_t Value(int32_t x, int32_t y, int32_t c) { return static_cast<uint8_t>(x * 40 + y * 10 + c * 3); }

Parameters Params() {
  switch (g_mode) {
    case 2: return Parameters{2 + g_frame, g_frame == 2, kW, kW, kH, 8};
    case 3: return Parameters{0, 1, 1, kW, kH, 1};
    case 4: return Parameters{1, 1, 0, 0, kH, 8};
    default: return Parameters{1, 1, kW * 3, kW, kH, 8};
  }
}

void MakeFrame() {
  g_data.clear();
  g_at = 0;
  const Parameters p = Params();
  for (int32_t y = 0; y < kH; ++y) {
    if (g_mode == 3) {
      g_data.push_back(y % 2 ? 0xA8 : 0x54);  // alternate pixels black
      continue;
    }
    for (int32_t x = 0; x < kW; ++x) {
      if (g_mode == 2) g_data.push_back(Value(x, y, g_frame));
      else
        for (int32_t c = 0; c < 3; ++c) g_data.push_back(Value(x, y, c));
    }
  }
  (void)p;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fakesane_set(int mode) { g_mode = mode; }

__attribute__((visibility("default"))) int32_t sane_init(int32_t* version, void*) {
  if (version) *version = 0x01000000;
  return 0;
}
__attribute__((visibility("default"))) void sane_exit() {}
__attribute__((visibility("default"))) int32_t sane_get_devices(const Device*** list, int32_t) {
  *list = g_mode == 0 ? g_none : g_list;
  return 0;
}
__attribute__((visibility("default"))) int32_t sane_open(const char* name, void** handle) {
  if (!name || std::strcmp(name, g_device.name) != 0) return 4;
  g_frame = 0;
  *handle = &g_device;
  return 0;
}
__attribute__((visibility("default"))) void sane_close(void*) {}
__attribute__((visibility("default"))) int32_t sane_start(void*) {
  MakeFrame();
  return 0;
}
__attribute__((visibility("default"))) int32_t sane_get_parameters(void*, Parameters* p) {
  *p = Params();
  return 0;
}
__attribute__((visibility("default"))) int32_t sane_read(void*, uint8_t* data, int32_t max, int32_t* length) {
  *length = 0;
  if (g_mode == 5 && g_at > 0) return 9;  // an input/output error after the first bytes
  if (g_at >= g_data.size()) {
    ++g_frame;
    return 5;  // the end of the frame
  }
  const size_t n = std::min<size_t>(static_cast<size_t>(max), std::min<size_t>(g_data.size() - g_at, 5));
  std::memcpy(data, g_data.data() + g_at, n);
  g_at += n;
  *length = static_cast<int32_t>(n);
  return 0;
}
__attribute__((visibility("default"))) void sane_cancel(void*) {}
}
