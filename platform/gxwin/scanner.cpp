// Scanner sources through SANE, loaded by name at first use. The calls and
// records are those of the SANE standard's C interface (version 1).
#include "gxwin/scanner.h"

#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gxmemman/path.h"
#include "gxwin/coloredit.h"
#include "kvos/utf.h"

namespace {

// The SANE interface (sane/sane.h of the standard).
using SaneStatus = int32_t;
using SaneInt = int32_t;
using SaneHandle = void*;
// The library fills these records, so the order and types of the fields must stay as the SANE
// interface has them.
struct SaneDevice {
  const char* name;
  const char* vendor;
  const char* model;
  const char* type;
};
struct SaneParameters {
  int32_t format;  // 0 grey, 1 RGB, 2 red, 3 green, 4 blue
  int32_t lastFrame;
  SaneInt bytesPerLine;
  SaneInt pixelsPerLine;
  SaneInt lines;  // -1 when not known before the end
  SaneInt depth;
};
constexpr SaneStatus kGood = 0, kEof = 5;
enum : int32_t { kGrey = 0, kRgb = 1, kRed = 2, kGreen = 3, kBlue = 4 };
using AuthProc = void (*)(const char*, char*, char*);

// In g_sane, a non-null module means that all calls are bound and init has succeeded. With tried
// set and module null, loading has failed and is not attempted again until Unload resets the
// record.
struct Sane {
  void* module = nullptr;
  bool tried = false;
  std::string path;  // empty: the system's library
  SaneStatus (*init)(SaneInt*, AuthProc) = nullptr;
  void (*exit)() = nullptr;
  SaneStatus (*getDevices)(const SaneDevice***, int32_t) = nullptr;
  SaneStatus (*open)(const char*, SaneHandle*) = nullptr;
  void (*close)(SaneHandle) = nullptr;
  SaneStatus (*start)(SaneHandle) = nullptr;
  SaneStatus (*getParameters)(SaneHandle, SaneParameters*) = nullptr;
  SaneStatus (*read)(SaneHandle, uint8_t*, SaneInt, SaneInt*) = nullptr;
  void (*cancel)(SaneHandle) = nullptr;
};

// Guards g_sane. The helpers below take no lock themselves; the public functions hold it around
// them, also during a whole scan.
std::mutex g_lock;
Sane g_sane;

void Say(const std::string& why) { std::fprintf(stderr, "scanner: %s\n", why.c_str()); }

template <typename F>
bool Bind(void* module, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(module, name));
  return *out != nullptr;
}

void Unload() {
  if (g_sane.module) {
    // The library's exit runs before dlclose, since its code is gone afterwards.
    if (g_sane.exit) g_sane.exit();
    dlclose(g_sane.module);
  }
  const std::string path = g_sane.path;
  // The reset also clears tried, so the next use loads again; the path is carried over.
  g_sane = Sane{};
  g_sane.path = path;
}

// The library, loaded and started once; null without one (told once).
Sane* Library() {
  if (g_sane.module) return &g_sane;
  if (g_sane.tried) return nullptr;
  // Set before the attempt, so that a failure counts too and its message is not repeated at each
  // call.
  g_sane.tried = true;
  const char* name = g_sane.path.empty() ? "libsane.so.1" : g_sane.path.c_str();
  void* module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    Say(std::string("no scanner: SANE cannot be loaded (") + (why ? why : name) + ")");
    return nullptr;
  }
  // The calls are gathered in a local record, and g_sane is replaced only once everything has
  // worked. A failed start therefore leaves no half-bound module behind.
  Sane s;
  s.module = module;
  s.path = g_sane.path;
  s.tried = true;
  const bool bound = Bind(module, "sane_init", &s.init) && Bind(module, "sane_exit", &s.exit) &&
                     Bind(module, "sane_get_devices", &s.getDevices) && Bind(module, "sane_open", &s.open) &&
                     Bind(module, "sane_close", &s.close) && Bind(module, "sane_start", &s.start) &&
                     Bind(module, "sane_get_parameters", &s.getParameters) && Bind(module, "sane_read", &s.read) &&
                     Bind(module, "sane_cancel", &s.cancel);
  SaneInt version = 0;
  // bound is tested first, so init is not called through a null pointer when a symbol is missing.
  if (!bound || s.init(&version, nullptr) != kGood) {
    Say(bound ? "no scanner: SANE does not start" : "no scanner: the SANE library lacks its calls");
    dlclose(module);
    return nullptr;
  }
  g_sane = s;
  return &g_sane;
}

// The devices' names (the local ones: a network search is not waited for).
std::vector<std::string> Devices(Sane* s) {
  std::vector<std::string> out;
  const SaneDevice** list = nullptr;
  if (s->getDevices(&list, 1) != kGood || !list) return out;
  // The list ends with a null pointer. The names are copied because SANE keeps its list valid only
  // until the next request for devices or its exit.
  for (int32_t i = 0; list[i] && i < 256; ++i)
    if (list[i]->name && list[i]->name[0]) out.emplace_back(list[i]->name);
  return out;
}

// One scanned image, 8 bits per channel, grey (1 channel) or RGB (3).
struct Image {
  int32_t width = 0, height = 0, channels = 0;
  // Rows from top to bottom without padding, the channels of a pixel side by side: width * height
  // * channels bytes.
  std::vector<uint8_t> pixels;
};

// The sample at pixel x of one line of a frame, as 8 bits.
uint8_t Sample(const uint8_t* line, int32_t x, int32_t channel, int32_t channels, int32_t depth) {
  // The leftmost pixel is the highest bit: x = 10 is in byte 1 under the mask 0x20.
  if (depth == 1) return (line[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;  // set bits are black
  const int32_t i = x * channels + channel;
  // The second byte of a 16-bit sample is its high one: 0x1234 is stored as 34 12 and gives 0x12.
  return depth == 16 ? line[i * 2 + 1] : line[i];  // 16-bit samples in the machine's order, little-endian here
}

// Reads the frames of one scan into the image; false with the reason told.
bool ReadScan(Sane* s, SaneHandle h, Image* image) {
  int64_t total = 0;
  // Grey and RGB scans finish in the first round. A scan with separate colours needs a start for
  // each frame, up to three.
  for (int32_t frame = 0; frame < 3; ++frame) {
    if (s->start(h) != kGood) {
      Say("the scan did not start");
      return false;
    }
    SaneParameters p{};
    if (s->getParameters(h, &p) != kGood) {
      Say("the scanner gave no image size");
      return false;
    }
    const bool planar = p.format == kRed || p.format == kGreen || p.format == kBlue;
    const int32_t channels = p.format == kRgb ? 3 : 1;
    // The line length is bounded both ways. 100 RGB pixels at depth 8 need at least 300 bytes and
    // may take up to 664; 100 pixels at depth 1 need at least 13. The lower bound is what keeps
    // Sample inside its line.
    if (p.format < kGrey || p.format > kBlue || (p.depth != 1 && p.depth != 8 && p.depth != 16) ||
        (p.depth == 1 && channels != 1) || p.pixelsPerLine < 1 || p.pixelsPerLine > GX_SCAN_MAX_SIDE ||
        p.lines > GX_SCAN_MAX_SIDE || p.bytesPerLine < 1 ||
        int64_t{p.bytesPerLine} < (int64_t{p.pixelsPerLine} * channels * p.depth + 7) / 8 ||
        int64_t{p.bytesPerLine} > int64_t{p.pixelsPerLine} * channels * 2 + 64) {
      Say("the scanner's image is of a kind that is not read");
      return false;
    }
    // The bytes of the frame, up to the end of the data.
    std::vector<uint8_t> bytes;
    // The size is known in advance only when lines is positive; otherwise the vector grows as data
    // arrives.
    if (p.lines > 0) bytes.reserve(static_cast<size_t>(p.bytesPerLine) * static_cast<size_t>(p.lines));
    std::vector<uint8_t> chunk(65536);
    for (;;) {
      SaneInt got = 0;
      const SaneStatus st = s->read(h, chunk.data(), static_cast<SaneInt>(chunk.size()), &got);
      // The end of the data is the one regular way out of this loop. A good read may bring fewer
      // bytes than asked for, or none, and reading goes on.
      if (st == kEof) break;
      if (st != kGood || got < 0 || got > static_cast<SaneInt>(chunk.size())) {
        Say("the scan failed while reading");
        return false;
      }
      // total is not reset between frames, so the limit holds for the scan as a whole.
      total += got;
      if (total > GX_SCAN_MAX_BYTES) {
        Say("the scan is larger than can be taken");
        return false;
      }
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    // An incomplete last line is dropped: 1050 bytes at 100 per line give 10 lines. Fewer lines
    // than announced are accepted, and surplus ones are cut off.
    int64_t lines = static_cast<int64_t>(bytes.size()) / p.bytesPerLine;
    if (p.lines > 0) lines = std::min<int64_t>(lines, p.lines);
    if (lines < 1 || lines > GX_SCAN_MAX_SIDE) {
      Say("the scan gave no image");
      return false;
    }
    // The first frame fixes the size. A single-colour frame already makes a three-channel image,
    // whose other two channels stay zero until their frames come.
    if (frame == 0) {
      image->width = p.pixelsPerLine;
      image->height = static_cast<int32_t>(lines);
      image->channels = planar || channels == 3 ? 3 : 1;
      image->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) *
                               static_cast<size_t>(image->channels),
                           0);
    } else if (p.pixelsPerLine != image->width || lines < image->height || !planar) {
      // A later frame must have the same width, at least as many lines, and a single colour. Its
      // extra lines are ignored below.
      Say("the scanner's colour frames do not match");
      return false;
    }
    for (int32_t y = 0; y < image->height; ++y) {
      const uint8_t* line = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(p.bytesPerLine);
      uint8_t* out = image->pixels.data() + static_cast<size_t>(y) * image->width * image->channels;
      for (int32_t x = 0; x < image->width; ++x) {
        if (planar) {
          // The format selects the channel: red gives 0, green 1 and blue 4 - 2 = 2, so the frames
          // may come in any order.
          out[x * 3 + (p.format - kRed)] = Sample(line, x, 0, 1, p.depth);
        } else {
          for (int32_t c = 0; c < channels; ++c) out[x * image->channels + c] = Sample(line, x, c, channels, p.depth);
        }
      }
    }
    // Frames of separate colours go on until the scanner marks the last one; without that mark
    // after three, the scan fails.
    if (!planar || p.lastFrame) return true;
  }
  Say("the scanner's colour frames do not end");
  return false;
}

}  // namespace

// The library in use is shut down at once, but the new one is loaded at the next use. Null or an
// empty path goes back to the system's library.
void gxSetScannerLibrary(const char* path) {
  std::lock_guard<std::mutex> hold(g_lock);
  Unload();
  g_sane.path = path ? path : "";
}

// The first call may load and start the library. The devices are asked for afresh each time, so
// the answer can change between calls.
int32_t gxIsTwainAvailable() {
  std::lock_guard<std::mutex> hold(g_lock);
  Sane* s = Library();
  return s && !Devices(s).empty() ? 1 : 0;
}

int32_t gxTwainSelect() {
  // The sources as the list shows them (vendor and model, else the
  // device's name) and their names; the library is not held while the
  // dialog runs.
  std::vector<std::string> names;
  // texts runs parallel to names: a device without a name is skipped in both, so an index picked
  // in the dialog fits either.
  std::vector<std::u16string> texts;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Sane* s = Library();
    if (!s) return 0;
    const SaneDevice** list = nullptr;
    if (s->getDevices(&list, 1) != kGood || !list) return 0;
    for (int32_t i = 0; list[i] && i < 256; ++i) {
      const SaneDevice* d = list[i];
      if (!d->name || !d->name[0]) continue;
      std::string text = std::string(d->vendor ? d->vendor : "") + (d->vendor && d->model ? " " : "") +
                         (d->model ? d->model : "");
      if (text.empty()) text = d->name;
      names.emplace_back(d->name);
      texts.push_back(kvos::ToUtf16(text.substr(0, 255)));
    }
  }
  if (names.empty()) {
    Say("no scanner is connected");
    return 0;
  }
  char16_t chosen[261] = {};
  // The setting holds the device's name, not the text shown in the list.
  gxGetCfgString(u"Twain", u"Scanner", u"", chosen, 261);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxSysRes(), GX_TWAINSELECT_DIALOG, &count);
  if (!items || count < 1) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  std::vector<const char16_t*> entries;
  // The pointers lead into texts, so they are taken after it is filled, and it must not change
  // until the dialog has closed.
  for (const auto& t : texts) entries.push_back(t.c_str());
  items[0].entries = entries.data();
  items[0].entryCount = static_cast<int32_t>(entries.size());
  // The first source is preselected unless the stored name is still in the list.
  items[0].value = 0;
  for (size_t i = 0; i < names.size(); ++i)
    if (kvos::ToUtf16(names[i]) == chosen) items[0].value = static_cast<int64_t>(i);
  const int32_t ok = gxGenDialogBox(gxSysRes(), GX_TWAINSELECT_DIALOG, HWND(), nullptr, items, count, 0);
  const int64_t picked = items[0].value;
  // The array belongs to the local vector, so it is detached before the items are freed. The
  // picked value has been read by then.
  items[0].entries = nullptr;
  gxFreeDialogData(items, count);
  // A cancelled dialog leaves the stored choice as it was.
  if (!ok || picked < 0 || picked >= static_cast<int64_t>(names.size())) return 0;
  gxWriteCfgString(u"Twain", u"Scanner", kvos::ToUtf16(names[static_cast<size_t>(picked)]).c_str());
  return 1;
}

// Returns 1 with the path of a PNG file in the buffer, and 0 otherwise. Given a usable buffer, it
// is emptied first, so a failure leaves an empty string.
int32_t gxTwainAcquire(HWND, char16_t* file, int32_t size) {
  if (file && size > 0) file[0] = 0;
  if (!file || size < 2) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Sane* s = Library();
  if (!s) return 0;
  const std::vector<std::string> devices = Devices(s);
  if (devices.empty()) {
    Say("no scanner is connected");
    return 0;
  }
  // The chosen source when it is still there, else the first.
  char16_t chosen[261] = {};
  gxGetCfgString(u"Twain", u"Scanner", u"", chosen, 261);
  std::string device = devices.front();
  for (const std::string& d : devices)
    if (kvos::ToUtf16(d) == chosen) device = d;
  SaneHandle h = nullptr;
  if (s->open(device.c_str(), &h) != kGood || !h) {
    Say("the scanner " + device + " cannot be opened");
    return 0;
  }
  Image image;
  const bool scanned = ReadScan(s, h, &image);
  // The scan is ended and the device closed after a failure as well, before the result is looked
  // at; otherwise the device would stay open.
  s->cancel(h);
  s->close(h);
  if (!scanned) return 0;
  char16_t temp[261] = {};
  if (!gxGetTempFileNameEx(nullptr, 261, temp, 0)) {
    Say("no temporary file for the scan");
    return 0;
  }
  // libpng needs the record zeroed, with its version set, before the writing call.
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(image.width);
  out.height = static_cast<png_uint_32>(image.height);
  out.format = image.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  const std::string native = kvos::NativePath(temp);
  // The stride of 0 tells libpng that the rows follow each other without gaps, as they do in
  // Image.
  if (!png_image_write_to_file(&out, native.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    Say("the scan cannot be written to " + native);
    // Removes what a failed write may have left.
    std::remove(native.c_str());
    return 0;
  }
  const std::u16string path = temp;
  // The terminator needs a place too: a path of 20 characters takes a size of 21. The file is
  // removed when its name does not fit, since the caller could not find it.
  if (static_cast<int32_t>(path.size()) >= size) {
    std::remove(native.c_str());
    return 0;
  }
  // Runs up to and including size(), which copies the terminator.
  for (size_t i = 0; i <= path.size(); ++i) file[i] = path[i];
  return 1;
}
