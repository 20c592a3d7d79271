// A stand-in for the LightScribe system software over simulated drives, so
// that the LightScribe engine can be run and tested on this system, where
// LightScribe hardware is not supported.
//
// The system software counts as installed when KV_LIGHTSCRIBE_DRIVES names
// a drive file; each "[drive]" section of it is one drive:
//
//   [drive]
//   path=E            drive letter
//   vendor=...        model=...        name=...   (display name)
//   usable=1          0: the usability check fails
//   media=1           a disc is in the drive
//   disc=1            1 12 cm, 2 8 cm
//   outer=58000       inner=21500      radii in microns
//   manufacturer=7    media manufacturer number
//   resolution=11811  dots per metre the drive reports
//   mediastatus=0     status of a media read (0, 1 or a code, hex with 0x)
//   printstatus=0     status of a print
//
// What the drives do is appended to the file's log ("<file>.log", one line
// per operation) and every label printed is written beside the file as
// "<path>-label-<n>.bmp".
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "lightscribe/lsapi.h"

using namespace lscapi;

namespace {

// Plays the LightScribe system software from a text file of drives. LSCreateObject hands out a
// manager or a diagnostics object; the manager makes an enumerator, which reads the drive file
// once and makes drives, and a drive opens print sessions. Each of these takes its own copy of the
// drive's settings, so changes to the file show up in the next enumerator and not in objects
// already made. Objects start with one reference, owned by whoever asked for them, and delete
// themselves at zero. Keys missing from a section keep the defaults given here.
struct DriveSpec {
  std::string path = "E", vendor = "Korvaline", model = "Simulated LightScribe", name = "LightScribe Drive";
  int usable = 1, media = 1, disc = 1, outer = 58000, inner = 21500, manufacturer = 7, resolution = 11811;
  uint32_t mediaStatus = 0, printStatus = 0;
};

// An unset and an empty variable both give an empty string, which LSCreateObject takes as not
// installed.
std::string DriveFile() {
  const char* f = std::getenv("KV_LIGHTSCRIBE_DRIVES");
  return f && f[0] ? f : std::string();
}

// Base 0 lets the prefix choose the notation: 0x10 is 16, but 010 is octal and gives 8. Text that
// is no number gives 0.
uint32_t Number(const std::string& v) { return static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 0)); }

// A file that cannot be opened gives an empty list. Lines before the first "[drive]", lines
// without '=' and unknown keys are passed over.
std::vector<DriveSpec> ReadDrives() {
  std::vector<DriveSpec> drives;
  std::ifstream in(DriveFile());
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == "[drive]") {
      drives.emplace_back();
      continue;
    }
    // Split at the first '=', so "name=A=B" gives the value "A=B". Blanks around the '=' are kept
    // and would make the key unknown.
    const size_t eq = line.find('=');
    if (drives.empty() || eq == std::string::npos) continue;
    const std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    // Fetched anew for each line, because adding a drive may move the vector's elements.
    DriveSpec& d = drives.back();
    if (k == "path") d.path = v.substr(0, 8);
    else if (k == "vendor") d.vendor = v.substr(0, 64);
    else if (k == "model") d.model = v.substr(0, 64);
    else if (k == "name") d.name = v.substr(0, 128);
    else if (k == "usable") d.usable = static_cast<int>(Number(v));
    else if (k == "media") d.media = static_cast<int>(Number(v));
    else if (k == "disc") d.disc = static_cast<int>(Number(v));
    else if (k == "outer") d.outer = static_cast<int>(Number(v));
    else if (k == "inner") d.inner = static_cast<int>(Number(v));
    else if (k == "manufacturer") d.manufacturer = static_cast<int>(Number(v));
    else if (k == "resolution") d.resolution = static_cast<int>(Number(v));
    else if (k == "mediastatus") d.mediaStatus = Number(v);
    else if (k == "printstatus") d.printStatus = Number(v);
  }
  return drives;
}

std::mutex g_log;
// The lock keeps lines from different threads whole. Opening and closing the file on each call
// means a line can be read as soon as the operation is over, and appending keeps the lines of
// earlier runs.
void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_log);
  std::ofstream out(DriveFile() + ".log", std::ios::app);
  out << line << "\n";
}

// Copies what fits and ends it with a NUL: "LightScribe Drive" into a buffer of 6 gives "Light",
// and the result is still LSCAPI_OK. Going through unsigned char keeps bytes from 128 up from
// being sign-extended; each byte becomes one character.
STATUS Text(const std::string& s, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return LSCAPI_E_BAD_ARGUMENT;
  const size_t n = std::min(s.size(), static_cast<size_t>(capacity - 1));
  for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(s[i]);
  buffer[n] = 0;
  return LSCAPI_OK;
}

// A null pointer gives an empty string. Units from 128 up become '?', one for each unit, so a
// surrogate pair gives two.
std::string Narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s < 128 ? *s : '?');
  return out;
}

// A reference count shared by every object of the library.
template <typename Base>
class Counted : public Base {
 public:
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    // The new count is kept in a local variable because the object, and refs_ with it, may be gone
    // by the time it is returned.
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  // Virtual so that deleting from Release also runs the derived destructors, which give back the
  // references held by Session and Output.
  virtual ~Counted() = default;

 protected:
  // Starts at 1: the creator passes that reference on without calling AddRef.
  std::atomic<uint32_t> refs_{1};
};

// Replaces an existing file. If it cannot be opened the stream is already in a failed state, the
// write does nothing and the result is false.
bool Writes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Puts the 14-byte file header before the caller's own info header and pixels. A 40-byte header
// with 192 bytes of pixels gives a size of 246 and a pixel offset of 54. A colour table would have
// to be counted in headerSize, as the offset is worked out from it.
std::string Bmp(const uint8_t* header, int32_t headerSize, const uint8_t* pixels, int32_t pixelSize) {
  std::string out = "BM";
  const uint32_t size = 14 + static_cast<uint32_t>(headerSize) + static_cast<uint32_t>(pixelSize);
  const uint32_t offset = 14 + static_cast<uint32_t>(headerSize);
  for (uint32_t v : {size, 0u, offset})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  out.append(reinterpret_cast<const char*>(header), static_cast<size_t>(headerSize));
  out.append(reinterpret_cast<const char*>(pixels), static_cast<size_t>(pixelSize));
  return out;
}

class Session;

// Sets the file that the session's next print goes to. It holds a reference on the session, so the
// pointer stays good when the caller releases the session first; the session holds none in return,
// so no cycle arises.
class Output final : public Counted<FileOutput> {
 public:
  explicit Output(Session* s);
  ~Output() override;
  STATUS QueryInterface(const char*, void**) override { return LSCAPI_E_NOINTERFACE; }
  STATUS SetOutputFile(const char16_t* path) override;

 private:
  Session* session_;
};

class Session final : public Counted<PrintSession> {
 public:
  explicit Session(const DriveSpec& d) : drive_(d) {}
  ~Session() override {
    if (events_) events_->Release();
  }
  STATUS QueryInterface(const char* id, void** out) override {
    if (!out) return LSCAPI_E_BAD_ARGUMENT;
    *out = nullptr;
    // Interfaces are told apart by the text of their names. *out has been cleared by now, so a
    // refusal leaves null there.
    if (std::strcmp(id, kFileOutputInterface) != 0) return LSCAPI_E_NOINTERFACE;
    *out = static_cast<FileOutput*>(new Output(this));
    return LSCAPI_OK;
  }
  // Runs the whole print on the caller's thread: preparation steps, a time estimate, five label
  // steps of 20 ms each, then the file or the failure. The listener can abort at the estimate or
  // after any label step.
  STATUS Print(int32_t, int32_t, int32_t, int32_t quality, int32_t level, const uint8_t* header, int32_t headerSize,
               const uint8_t* pixels, int32_t pixelSize) override {
    // 40 bytes is the size of the basic bitmap info header, which makes the reads at offsets 4 and
    // 8 valid.
    if (!header || headerSize < 40 || !pixels || pixelSize <= 0) return LSCAPI_E_IMAGE_INVALID;
    int32_t w = 0, h = 0;
    // Copied byte by byte since the header pointer need not be aligned for a 32-bit read.
    std::memcpy(&w, header + 4, 4);
    std::memcpy(&h, header + 8, 4);
    // A failure set in the drive file does not shorten the print: the progress calls are made
    // first and the code is reported at the end.
    STATUS status = drive_.printStatus;
    bool aborted = false;
    if (events_) {
      for (int32_t i = 0; i <= 2; ++i) events_->PreparationProgress(i, 2);
      VBOOL abort = kFalse;
      events_->TimeEstimate(120, &abort);
      aborted = abort != kFalse;
      // An abort at the estimate skips the label steps altogether.
      for (int32_t i = 0; i <= 4 && !aborted; ++i) {
        events_->LabelProgress(i, 4);
        abort = kFalse;
        events_->QueryAbort(&abort);
        aborted = abort != kFalse;
        usleep(20000);
      }
    }
    // An abort takes the place of the status from the drive file.
    if (aborted) status = LSCAPI_E_ABORTPRINT;
    std::ostringstream line;
    line << "print " << drive_.path << " quality " << quality << " level " << level << " " << w << "x" << h;
    if (status == LSCAPI_OK) {
      std::string target = outputFile_;
      if (target.empty()) {
        const std::string file = DriveFile();
        // Everything up to the last '/': "/tmp/drives.txt" gives "/tmp/". Without a '/', rfind
        // gives npos, adding 1 makes it 0, and the label goes to the current folder.
        const std::string dir = file.substr(0, file.rfind('/') + 1);
        // One count for the whole process, shared by drives and sessions: a first label on E is
        // E-label-1.bmp and the next one, on F, is F-label-2.bmp.
        static std::atomic<int> counter{0};
        target = dir + drive_.path + "-label-" + std::to_string(++counter) + ".bmp";
      }
      if (!Writes(target, Bmp(header, headerSize, pixels, pixelSize))) status = LSCAPI_E_PRINT_FILE;
      line << " -> " << target.substr(target.rfind('/') + 1);
    } else {
      line << " status " << std::hex << status;
    }
    Log(line.str());
    // Called last, with the same status that is returned, when the file and the log line have
    // already been dealt with.
    if (events_) events_->Finished(status);
    return status;
  }
  // Writes the bitmap at the size it was handed over; the width and height asked for go into the
  // log only. No progress events are sent.
  STATUS Preview(int32_t, int32_t, int32_t, int32_t quality, int32_t, const uint8_t* header, int32_t headerSize,
                 const uint8_t* pixels, int32_t pixelSize, const char16_t* path, int32_t, int32_t width, int32_t height,
                 VBOOL) override {
    if (!header || headerSize < 40 || !pixels || !path) return LSCAPI_E_PREVIEW_FAILED;
    Log("preview " + drive_.path + " quality " + std::to_string(quality) + " " + std::to_string(width) + "x" +
        std::to_string(height));
    return Writes(Narrow(path), Bmp(header, headerSize, pixels, pixelSize)) ? LSCAPI_OK : LSCAPI_E_PREVIEW_FAILED;
  }
  STATUS SetProgressEvents(ProgressEvents* events) override {
    // The new listener is retained before the old one is released, so setting the same one again
    // cannot destroy it in between. Null removes the listener.
    if (events) events->AddRef();
    if (events_) events_->Release();
    events_ = events;
    return LSCAPI_OK;
  }
  STATUS PrintFinished() override { return LSCAPI_OK; }
  STATUS Close() override { return LSCAPI_OK; }

  // Set through Output. Empty means a numbered name beside the drive file; once set it stays, so
  // later prints of the session replace the same file.
  std::string outputFile_;

 private:
  DriveSpec drive_;
  ProgressEvents* events_ = nullptr;
};

Output::Output(Session* s) : session_(s) { session_->AddRef(); }
Output::~Output() { session_->Release(); }
STATUS Output::SetOutputFile(const char16_t* path) {
  if (!path) return LSCAPI_E_BAD_ARGUMENT;
  session_->outputFile_ = Narrow(path);
  return LSCAPI_OK;
}

class Drive final : public Counted<DiscPrinter> {
 public:
  explicit Drive(const DriveSpec& d) : d_(d) {}
  STATUS QueryInterface(const char*, void**) override { return LSCAPI_E_NOINTERFACE; }
  STATUS CheckUsable() override { return d_.usable ? LSCAPI_OK : LSCAPI_E_UNSUPPORTED_DRIVE; }
  STATUS VendorName(char16_t* b, int32_t c) override { return Text(d_.vendor, b, c); }
  STATUS ModelName(char16_t* b, int32_t c) override { return Text(d_.model, b, c); }
  STATUS DisplayName(char16_t* b, int32_t c) override { return Text(d_.name, b, c); }
  STATUS DrivePath(char16_t* b, int32_t c) override { return Text(d_.path, b, c); }
  STATUS Reserved8() override { return LSCAPI_E_INTERNAL_ERROR; }
  STATUS Reserved9() override { return LSCAPI_E_INTERNAL_ERROR; }
  STATUS Reserved10() override { return LSCAPI_E_INTERNAL_ERROR; }
  STATUS CurrentMedia(int32_t level, MEDIA* out) override {
    if (!out) return LSCAPI_E_BAD_ARGUMENT;
    Log("media " + d_.path + " level " + std::to_string(level));
    *out = MEDIA{};
    if (!d_.media) return LSCAPI_E_NO_MEDIA;
    // Codes above 1 are failures and leave *out cleared. Level 1 overrides the two
    // unsupported-media codes: with one of them set, level 0 returns the code, while level 1 fills
    // in the disc's data and returns 1.
    if (d_.mediaStatus > 1 && !(level == 1 && (d_.mediaStatus == LSCAPI_E_UNSUPPORTED_MEDIA ||
                                               d_.mediaStatus == LSCAPI_E_UNSUPPORTED_MEDIA_NO_UPDATE)))
      return d_.mediaStatus;
    out->present = 1;
    out->manufacturer = d_.manufacturer;
    out->innerRadius = d_.inner;
    out->outerRadius = d_.outer;
    out->foreground[0] = out->foreground[1] = out->foreground[2] = 0x20;
    out->background[0] = 0xD0;
    out->background[1] = 0xA0;
    out->background[2] = 0x40;
    out->discSize = d_.disc;
    // Both 0 and 1 come with the data filled in; 1 is given for mediastatus=1 and for each read at
    // level 1 that gets this far.
    return d_.mediaStatus == 1 || level == 1 ? 1 : 0;
  }
  STATUS OpenPrintSession(PrintSession** out) override {
    if (!out) return LSCAPI_E_BAD_ARGUMENT;
    *out = new Session(d_);
    return LSCAPI_OK;
  }
  STATUS Resolution(int32_t quality, int32_t level, int32_t* dpm) override {
    if (!dpm) return LSCAPI_E_BAD_ARGUMENT;
    // Qualities 0 to 2 are accepted and share the one resolution of the drive file, whatever the
    // level.
    if (quality < 0 || quality > 2) return LSCAPI_E_UNSUPPORTED_PRINT_QUALITY;
    *dpm = d_.resolution;
    return LSCAPI_OK;
  }
  STATUS Reserved14() override { return LSCAPI_E_INTERNAL_ERROR; }
  STATUS Reserved15() override { return LSCAPI_E_INTERNAL_ERROR; }
  STATUS OpenTray() override {
    Log("tray open " + d_.path);
    return LSCAPI_OK;
  }
  STATUS CloseTray() override {
    Log("tray close " + d_.path);
    return LSCAPI_OK;
  }
  STATUS BeforePrint() override { return LSCAPI_OK; }
  STATUS AfterPrint() override { return LSCAPI_OK; }
  // Taking and giving back the drive is logged but not tracked: a second caller is not refused,
  // and the log shows whether the calls came in pairs.
  STATUS TakeExclusiveUse() override {
    Log("exclusive " + d_.path);
    return LSCAPI_OK;
  }
  STATUS GiveBackExclusiveUse() override {
    Log("release " + d_.path);
    return LSCAPI_OK;
  }

 private:
  DriveSpec d_;
};

class Enumerator final : public Counted<DiscPrinterEnumerator> {
 public:
  // The drive file is read here and not again, so Count and Item agree for the life of the
  // enumerator.
  Enumerator() : drives_(ReadDrives()) {}
  STATUS QueryInterface(const char*, void**) override { return LSCAPI_E_NOINTERFACE; }
  STATUS Count(int32_t* count) override {
    if (!count) return LSCAPI_E_BAD_ARGUMENT;
    *count = static_cast<int32_t>(drives_.size());
    return LSCAPI_OK;
  }
  // Indexes count from 0. Each call makes a new Drive, so asking twice for one index gives two
  // separate objects with equal settings.
  STATUS Item(int32_t index, DiscPrinter** out) override {
    if (!out || index < 0 || static_cast<size_t>(index) >= drives_.size()) return LSCAPI_E_BAD_ARGUMENT;
    *out = new Drive(drives_[static_cast<size_t>(index)]);
    return LSCAPI_OK;
  }

 private:
  std::vector<DriveSpec> drives_;
};

class TheManager final : public Counted<Manager> {
 public:
  STATUS QueryInterface(const char* id, void** out) override {
    if (!out) return LSCAPI_E_BAD_ARGUMENT;
    *out = nullptr;
    if (std::strcmp(id, kManagerInterface) != 0) return LSCAPI_E_NOINTERFACE;
    // The caller gets a second reference to the same manager and has to release it as well.
    AddRef();
    *out = static_cast<Manager*>(this);
    return LSCAPI_OK;
  }
  STATUS EnumDiscPrinters(DiscPrinterEnumerator** out) override {
    if (!out) return LSCAPI_E_BAD_ARGUMENT;
    *out = new Enumerator;
    return LSCAPI_OK;
  }
  STATUS UpdateLink(char16_t* buffer, int32_t capacity) override {
    // A stand-in has no updates to offer.
    if (buffer && capacity > 0) buffer[0] = 0;
    return LSCAPI_E_SERVICE;
  }
};

class TheDiagnostics final : public Counted<Diagnostics> {
 public:
  STATUS QueryInterface(const char*, void**) override { return LSCAPI_E_NOINTERFACE; }
  STATUS Reserved3() override { return LSCAPI_E_INTERNAL_ERROR; }
  STATUS ComponentReport(char16_t* buffer, int32_t capacity) override {
    // The report is a fixed text; a buffer that is too short receives it cut, as with the other
    // texts.
    return Text("<info><components><component><name>Stand-in system software</name><version>1.0.0.1</version>"
                "<path>lsstandin.so</path></component></components></info>",
                buffer, capacity);
  }
  STATUS AllComponentsInstalled(VBOOL* out) override {
    if (!out) return LSCAPI_E_BAD_ARGUMENT;
    *out = kTrue;
    return LSCAPI_OK;
  }
};

}  // namespace

// The entry point, exported under its plain C name so that it can be looked up in the loaded
// library.
extern "C" __attribute__((visibility("default"))) STATUS LSCreateObject(const char* classId, const char* interfaceId,
                                                                        void** out) {
  if (!out || !classId || !interfaceId) return LSCAPI_E_BAD_ARGUMENT;
  *out = nullptr;
  // An unreadable drive file and an unknown class give the same answer, that of software which is
  // not installed. The file is checked on each call, so changing the variable takes effect at the
  // next one.
  if (DriveFile().empty() || access(DriveFile().c_str(), R_OK) != 0 || std::strcmp(classId, kClass) != 0)
    return LSCAPI_E_LOADLIBRARY_ERROR;
  // Cast to the interface before it becomes a void pointer, because the caller reads it back as
  // that interface type.
  if (std::strcmp(interfaceId, kManagerInterface) == 0) {
    *out = static_cast<Manager*>(new TheManager);
    return LSCAPI_OK;
  }
  if (std::strcmp(interfaceId, kDiagnosticsInterface) == 0) {
    *out = static_cast<Diagnostics*>(new TheDiagnostics);
    return LSCAPI_OK;
  }
  return LSCAPI_E_NOINTERFACE;
}
