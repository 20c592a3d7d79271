// kvlabelflash: writes a label image onto the label side of a Labelflash
// disc through the drive contract (llsbridgesvr.so), reporting the time
// estimate and the progress, or lists the drives and their speeds. With
// --simulate the drives are simulated ones (nothing reaches a device).
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>

#include "gxmemman/path.h"
#include "kvos/cliargs.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "lls/llsdrive.h"
#include "lls/simdrive.h"


namespace {

// Turns the command line into one run over a drive object got from LlsInit: list the drives, or
// estimate the time and, unless only that is wanted, write the picture. The PNG becomes a
// temporary bitmap file, PrintBitmap starts the write from it, and main polls GetProgress until
// the answer is no longer LLS_S_FALSE. The signal handler and that loop share gStop, so a stop
// request goes out as Abort and the loop still waits for the end. Simulated drives have to be in
// place before LlsInit is called.
const kvcli::Tool kTool = {
    "kvlabelflash",
    "usage: kvlabelflash [--simulate] [--drive N] [--speed N] [--overlap N] [--estimate] IMAGE.png\n"
    "       kvlabelflash [--simulate] --list\n"
    "Writes a label image onto the label side of a Labelflash disc, reporting the\n"
    "time estimate and the progress. The image covers the disc: its centre is the\n"
    "disc's centre and its width and height the disc's 116 mm; transparent parts\n"
    "are left unwritten.\n"
    "  --simulate    a simulated drive instead of the machine's drives\n"
    "  --list        lists the drives and their speeds; writes nothing\n"
    "  --drive N     the drive, as numbered by --list (default 0)\n"
    "  --speed N     the speed entry, as numbered by --list (default 0)\n"
    "  --overlap N   passes per ring (default 0: the drive's least)\n"
    "  --estimate    gives the time estimate only; writes nothing\n"
    "  --help, --version\n",
    {{"--simulate", 0}, {"--list", 0}, {"--drive", 1}, {"--speed", 1}, {"--overlap", 1}, {"--estimate", 0}}};

// Set by SIGINT or SIGTERM: the write is stopped through Abort, so that the
// drive still leaves label writing, lets the disc go and ejects it.
volatile sig_atomic_t gStop = 0;
// Does no more than set the flag, because calling into the drive object or stdio from a signal
// handler could interrupt the same code halfway; the polling loop in main acts on it.
void OnStop(int) { gStop = 1; }

constexpr size_t kMostFileBytes = 64u << 20;
// 33,554,432 pixels: 5792 x 5792 passes and 5793 x 5793 does not. At 3 bytes a pixel this also
// keeps the bitmap's size well inside its 32-bit header fields.
constexpr uint64_t kMostPixels = 32u << 20;

// Codes without a text of their own get the general one, so a failure is reported with some reason
// in any case.
const char* Reason(HRESULT r) {
  switch (uint32_t(r)) {
    case LLS_E_NOPAGE: return "the drive's vendor page cannot be read";
    case LLS_E_SPEED: return "the speed entry is out of range or not valid";
    case LLS_E_SPACING: return "the drive gives no usable ring spacing";
    case LLS_E_RADIUS: return "the label radii are out of range";
    case LLS_E_OPENFILE: return "the label image cannot be opened";
    case LLS_E_BITMAP: return "the label image is not an accepted bitmap";
    case LLS_E_WRITE: return "the drive refused a write";
    case LLS_E_ABORTED: return "the write was stopped";
    case LLS_E_NOLAYER: return "no SCSI pass-through layer or no adapter";
    case LLS_E_NOMODULE: return "no drive module can be reached";
    case LLS_E_LOCKED: return "the drive is busy with another write";
    case LLS_E_INVALIDARG: return "no such drive";
    case LLS_E_OUTOFMEMORY: return "out of memory";
    default: return "the drive module failed";
  }
}

// Takes the whole string as a decimal number from lo to hi and leaves *out alone on failure. "12x"
// fails because parsing stops at the x; the empty string needs the s[0] test, as its end is a NUL
// like that of a good number. Digits too many for a long come back clamped and fail the range
// test.
bool Number(const char* s, int32_t lo, int32_t hi, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (!s[0] || *end || v < lo || v > hi) return false;
  *out = int32_t(v);
  return true;
}

std::string Narrow(const char16_t* text) { return kvos::ToUtf8(text); }

// The image as a 24-bit bitmap file (bottom-up rows, transparent parts
// black) in the private temporary folder; its path, or empty with a reason.
std::string BitmapOf(const char* png, std::string* why) {
  std::string bytes;
  if (!kvos::ReadFileCapped(png, kMostFileBytes, &bytes)) {
    *why = std::string("cannot read ") + png + ": " + (errno ? std::strerror(errno) : "not a regular file");
    return {};
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reads the header only, so the size can be judged before memory for the pixels is taken.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    *why = std::string(png) + " is not a PNG picture";
    return {};
  }
  // The product is formed in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass.
  if (image.width < 16 || image.height < 16 || uint64_t(image.width) * image.height > kMostPixels) {
    png_image_free(&image);
    *why = std::string(png) + ": the picture must be at least 16 x 16 and at most 32 megapixels";
    return {};
  }
  // BGR is the byte order of a 24-bit bitmap, so rows can be copied as they are. It has no alpha
  // channel, which makes libpng blend transparent parts onto the black background passed below.
  image.format = PNG_FORMAT_BGR;
  png_color black{0, 0, 0};
  std::vector<uint8_t> pixels(size_t(image.width) * image.height * 3);
  if (!png_image_finish_read(&image, &black, pixels.data(), int32_t(image.width * 3), nullptr)) {
    *why = std::string(png) + " is damaged: " + image.message;
    png_image_free(&image);
    return {};
  }
  // Bitmap rows are padded to a multiple of 4 bytes: 17 pixels take 51 bytes and get a stride of
  // 52.
  const uint32_t w = image.width, h = image.height, stride = (w * 3 + 3) / 4 * 4;
  // 14 bytes of file header and 40 of info header come before the pixels. The zero fill supplies
  // the row padding and the header fields not set below.
  std::string bmp(54 + size_t(stride) * h, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, uint32_t(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, stride * h);
  // A positive height means the bottom row is stored first: with 64 rows, picture row 0 goes to
  // slot 63.
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(&bmp[54 + size_t(h - 1 - y) * stride], pixels.data() + size_t(y) * w * 3, size_t(w) * 3);
  char16_t name[MAX_PATH + 1] = {};
  if (!gxGetTempFileName(nullptr, MAX_PATH, name)) {
    *why = "cannot make a temporary file";
    return {};
  }
  const std::string path = kvos::ToUtf8(name);
  // Opened without O_CREAT, so the file has to exist already under the name just obtained.
  const int fd = kvos::OpenRegularFile(path, O_WRONLY | O_TRUNC);
  const bool ok = fd >= 0 && kvos::WriteAll(fd, bmp.data(), bmp.size());
  if (fd >= 0 && ::close(fd) != 0) *why = "cannot write a temporary file";
  // The caller gets an empty path and could not remove the file itself, so it is removed here.
  if (!ok) {
    unlink(path.c_str());
    *why = "cannot write a temporary file";
    return {};
  }
  return path;
}

// The simulated drive of --simulate: two speeds, one pass at least.
aspi::SimDriveSetup SimulatedSetup() {
  aspi::SimDriveSetup s;
  s.vendor = "KORVALIN";
  s.product = "LABELFLASH SIM";
  s.revision = "1.00";
  // The third and fourth numbers of an entry are its speed factor as a fraction: 189/4 is listed
  // as 47.25x, 27/1 as 27.00x. The last is the least number of passes, used when --overlap is 0.
  s.page = aspi::aspiSimPage({{7875, 1, 189, 4, 1}, {4500, 1, 27, 1, 1}}, 95, 1, 8, 26);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  bool simulate = false, list = false, estimateOnly = false;
  int32_t drive = 0, speed = 0, overlap = 0;
  const char* image = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--simulate")) {
      simulate = true;
    } else if (!std::strcmp(a, "--list")) {
      list = true;
    } else if (!std::strcmp(a, "--estimate")) {
      estimateOnly = true;
    } else if (!std::strcmp(a, "--drive") || !std::strcmp(a, "--speed") || !std::strcmp(a, "--overlap")) {
      // The letter after the two dashes tells the three options apart; another option with a value
      // needs a different test if it shares one.
      int32_t* to = a[2] == 'd' ? &drive : a[2] == 's' ? &speed : &overlap;
      if (!Number(argv[++i], 0, 65535, to)) return kvcli::Refuse(kTool, "bad number for", a);
    } else if (a[0] == '-' && a[1]) {
      return kvcli::Refuse(kTool, "unknown option", a);
    } else if (!image) {
      image = a;
    } else {
      return kvcli::Refuse(kTool, "unexpected argument", a);
    }
  }
  if (!list && !image) return kvcli::Refuse(kTool, "needs IMAGE.png", nullptr);
  if (list && image) return kvcli::Refuse(kTool, "--list takes no image", nullptr);

  std::unique_ptr<aspi::SimDrive> sim;
  if (simulate) {
    sim = std::make_unique<aspi::SimDrive>(SimulatedSetup());
    aspi::aspiUseSimulatedDrives({sim.get()});
  }
  ILlsDrive* lls = nullptr;
  if (const HRESULT r = LlsInit(&IID_ILlsDrive, &lls); r != 0) {
    std::fprintf(stderr, "kvlabelflash: %s\n", Reason(r));
    return 1;
  }
  int32_t count = 0;
  lls->GetDriveCount(&count);
  if (list) {
    for (int32_t d = 0; d < count; ++d) {
      char16_t name[256] = {};
      lls->EnumDrives(d, name, 256);
      std::printf("drive %d: %s\n", int(d), Narrow(name).c_str());
      // The entries are not counted beforehand: the first index that is refused ends the list.
      for (int32_t s = 0;; ++s) {
        char16_t text[64] = {};
        if (lls->EnumDiskSpeeds(d, s, text, 64) != 0) break;
        std::printf("  speed %d:%s\n", int(s), Narrow(text).c_str());
      }
    }
    if (count == 0) std::printf("no Labelflash drive\n");
    lls->Release();
    return 0;
  }
  if (drive >= count) {
    std::fprintf(stderr, "kvlabelflash: there is no drive %d (%d found)\n", int(drive), int(count));
    lls->Release();
    return 1;
  }
  double minutes = 0;
  // A bad speed entry is refused here, before the picture is opened or a temporary file made.
  if (const HRESULT r = lls->GetTimeEstimate(drive, speed, overlap, &minutes); r != 0) {
    std::fprintf(stderr, "kvlabelflash: %s\n", Reason(r));
    lls->Release();
    return 1;
  }
  std::printf("estimate: %.2f minutes\n", minutes);
  if (estimateOnly) {
    lls->Release();
    return 0;
  }
  if (lls->IsLlsDiscLoaded(drive) != 0) {
    std::fprintf(stderr, "kvlabelflash: drive %d holds no Labelflash disc\n", int(drive));
    lls->Release();
    return 1;
  }
  std::string why;
  const std::string bitmap = BitmapOf(image, &why);
  if (bitmap.empty()) {
    std::fprintf(stderr, "kvlabelflash: %s\n", why.c_str());
    lls->Release();
    return 1;
  }
  const std::u16string wide = kvos::ToUtf16(bitmap);
  // Installed just before the write: until here a signal simply ends the process, afterwards the
  // drive has to be brought out of label writing first.
  struct sigaction stop{};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  // Zero means the write has begun, not that it succeeded; the outcome comes from GetProgress.
  HRESULT r = lls->PrintBitmap(drive, speed, overlap, wide.c_str());
  if (r != 0) {
    unlink(bitmap.c_str());
    std::fprintf(stderr, "kvlabelflash: %s\n", Reason(r));
    lls->Release();
    return 1;
  }
  int32_t shown = -1, percent = 0;
  bool stopping = false;
  for (;;) {
    // Abort is sent once, and polling goes on so that the drive can finish its current WRITE and
    // eject the disc.
    if (gStop && !stopping) {
      stopping = true;
      lls->Abort();
    }
    r = lls->GetProgress(&percent);
    // Progress is in hundredths of a percent, and a line is due when the whole percent changes:
    // after 1234, 1299 prints nothing and 1300 prints 13.00%. The -1 start forces a first line and
    // the final result a last one if the value moved.
    if (shown < 0 || percent / 100 != shown / 100 || r != LLS_S_FALSE) {
      if (percent != shown) std::printf("progress: %d.%02d%%\n", int(percent / 100), int(percent % 100));
      std::fflush(stdout);
      shown = percent;
    }
    if (r != LLS_S_FALSE) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The bitmap is kept until the write has ended, whether it succeeded or not.
  unlink(bitmap.c_str());
  lls->Release();
  if (sim) {
    const aspi::SimDriveState st = sim->State();
    uint32_t accepted = 0;
    for (const aspi::SimWrite& w : st.writes) accepted += w.accepted;
    if (!st.writes.empty())
      std::printf("simulated drive: %u WRITE commands accepted, %u blocks each, addresses %u to %u\n",
                  unsigned(accepted), unsigned(st.writes.front().blocks), unsigned(st.writes.front().address),
                  unsigned(st.writes.back().address));
    const bool idle = !st.labelMode && !st.removalPrevented && st.trayOpen;
    std::printf("simulated drive: %s\n", idle ? "idle, disc ejected" : "left in label writing");
    // The drive layer was given a bare pointer to sim, so it is detached before sim is destroyed.
    aspi::aspiUseDevices(nullptr);
  }
  // Looked at only after the clean-up and the simulated report, so a stopped write still shows the
  // state of the drive.
  if (r != 0) {
    std::fprintf(stderr, "kvlabelflash: %s\n", Reason(r));
    return 1;
  }
  std::printf("done\n");
  return 0;
}
