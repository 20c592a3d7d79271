// The Labelflash drive module's classes: the drive I/O over the SCSI
// pass-through layer, the image of the drive's vendor mode page 0x2D, the
// label writer with its encoding, and the drive object behind LlsInit.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lls/aspi.h"
#include "lls/llsdrive.h"

namespace lls {

// ---- the pass-through layer, bound by name from the module's own folder ----

// Binds aspipo.so once per process (a failed binding is tried again at the
// next call); true when its two required entry points are bound.
bool llsLoadAspi();
DWORD CallGetASPI32SupportInfo();
DWORD CallSendASPI32Command(void* srb);
BOOL CallLoadASPI();
int32_t CallGetASPIDriveLetter(int32_t adapter, int32_t target);

// The CDB length a request block gets for the CDB's first byte; `previous`
// when the group (bits 5-7) names none.
uint8_t CdbLengthFor(uint8_t firstByte, uint8_t previous);

// A manual-reset event: the request block's completion member.
struct Event {
  std::mutex lock;
  std::condition_variable cv;
  bool set = false;
  void Reset();
  void Set();
  void Wait();
};

// The three sense bytes a refused WRITE(12) hands back: sense byte 2 whole,
// the additional sense code and its qualifier.
struct WriteSense {
  uint8_t key = 0, asc = 0, ascq = 0;
};

class CDrvIO {
 public:
  static constexpr uint32_t kBufferBytes = 0x50000;
  CDrvIO();
  virtual ~CDrvIO();
  CDrvIO(const CDrvIO&) = delete;
  CDrvIO& operator=(const CDrvIO&) = delete;

  bool TestUnitReady();
  bool PreventRemoval();
  bool AllowRemoval();
  bool Eject();
  bool LoadMedium();
  void SynchronizeCache();
  bool ModeSense10(uint8_t page, uint16_t length);
  bool ModeSelect10(uint16_t length);
  bool ReadToc(uint8_t format, uint8_t number, uint16_t length);
  bool Write12(uint32_t address, uint32_t byteCount, uint32_t blockCount, WriteSense* sense);
  // INQUIRY (56 bytes into the read buffer); the status the layer answered.
  BYTE Inquiry();

  // Lists the Labelflash drives; the number found, or -1 when there is no
  // layer or no adapter.
  int32_t EnumDrives();
  // Makes drive n (its descriptor's adapter and target) current and sends
  // three TEST UNIT READY.
  void SelectDrive(int32_t n);
  // The drive letter index of drive n as the layer knows it, or -1.
  int32_t DriveLetter(int32_t n);

  uint8_t* ReadBuffer() { return read_.data(); }
  uint8_t* WriteBuffer() { return write_.data(); }
  const SRB_ExecSCSICmd& Request() const { return srb_; }
  int32_t Adapter() const { return adapter_; }
  int32_t Target() const { return target_; }
  void SetAddress(int32_t adapter, int32_t target) {
    adapter_ = adapter;
    target_ = target;
  }
  std::vector<std::u16string>& Drives() { return drives_; }

 private:
  bool Exec(const uint8_t* cdb, BYTE flags, uint8_t* data, uint32_t length, bool strict);

  std::vector<uint8_t> read_;
  std::vector<uint8_t> write_;
  SRB_ExecSCSICmd srb_;
  int32_t adapter_ = -1;
  int32_t target_ = -1;
  std::vector<std::u16string> drives_;
  Event* event_ = nullptr;
};

// Reads "HA:#%d ID:#%d" at the start of a descriptor.
bool ParseDescriptor(const std::u16string& descriptor, int32_t* adapter, int32_t* target);
// The descriptor's display text: what follows the address ("HA:#0 ID:#1 ").
std::u16string DisplayText(const std::u16string& descriptor);

class CLlsModePage {
 public:
  static constexpr int kSize = 200;
  void Bind(CDrvIO* io) { io_ = io; }
  bool Read();
  bool Write();
  // Rotation speed and speed factor of entry i; false (presets 4500.0 and
  // 45.0 left, as far as the entry lacks) when the entry is not valid.
  bool SpeedEntry(int32_t i, double* rpm, double* factor) const;
  uint16_t MinimumPasses(int32_t i) const;
  int32_t EntryCount() const { return image_[18] & 0x07; }
  uint16_t Divisor() const;
  void SelectSpeed(int32_t i);
  uint16_t Passes() const;
  void SetPasses(uint16_t passes);
  void SetLabelWriteMode(bool on) { image_[16] = on ? 1 : 0; }
  uint32_t LargestBlocks() const;
  // The ring spacing ratio (numerator over denominator; 0.0 when the
  // denominator is 0).
  double SpacingRatio() const;
  std::array<uint8_t, kSize>& Image() { return image_; }

 private:
  uint16_t U16(int at) const { return uint16_t(image_[at] << 8 | image_[at + 1]); }
  std::array<uint8_t, kSize> image_{};
  CDrvIO* io_ = nullptr;
};

// ---- label geometry and encoding ----

constexpr uint32_t kBlockBytes = 2448;
constexpr uint32_t kFrameBytes = 24;
constexpr uint32_t kFramesPerBlock = 98;
constexpr uint32_t kRingSlots = 4096;
constexpr int32_t kInterleave[24] = {145, 71,  725, 651, 1641, 1567, 2221, 2147, 331, 257,  911,  837,
                                     1827, 1753, 2407, 2333, 517, 443, 1097, 1023, 2013, 1939, 2593, 2519};

// The mark pattern row of a level 0-12 (12 bytes).
const uint8_t* PatternRow(uint32_t level);
// The 96 filler bytes that end every block.
const uint8_t* Filler();
// Rewrites block j from the window of blocks j, j+1, j+2 (7344 bytes).
void InterleaveWindow(const uint8_t* window, uint8_t* out);

bool StartAddress(double inner, double outer, uint32_t* address);
uint32_t Revolutions(double inner, double outer, double pitch);
double Minutes(uint32_t revolutions, uint32_t rpm);
bool FramesPerRevolution(double rpm, double factor, uint32_t* frames);
double GammaFor(double pitch);
uint8_t CorrectedLightness(uint8_t red, uint8_t green, uint8_t blue, double gamma);

struct BitmapInfo {
  uint32_t offset = 0, width = 0, height = 0, stride = 0;
  uint32_t bandRows = 0, remainderRows = 0;
  uint64_t bandBytes = 0, remainderBytes = 0;
};

// Reads and checks a bitmap file's header (the file read through a
// descriptor already open); 0, LLS_E_OPENFILE or LLS_E_BITMAP.
HRESULT ReadBitmapHeader(int fd, BitmapInfo* info);
// Builds the lightness raster of an open bitmap file.
HRESULT ReadGrayRaster(int fd, const BitmapInfo& info, double gamma, std::vector<uint8_t>* raster);

class CLlsWriter {
 public:
  CLlsWriter();
  ~CLlsWriter();
  CLlsWriter(const CLlsWriter&) = delete;
  CLlsWriter& operator=(const CLlsWriter&) = delete;
  void Bind(CDrvIO* io, CLlsModePage* page) {
    io_ = io;
    page_ = page;
  }

  HRESULT PrintBitmap(int32_t deviceNo, int32_t speedIndex, int32_t overlap, const char16_t* path);
  HRESULT GetProgress(int32_t* percent);
  HRESULT Abort();
  HRESULT GetTimeEstimate(int32_t driveNo, int32_t speedIndex, int32_t overlap, double* time);
  // True while a write's threads run (from PrintBitmap to the write thread's end).
  bool Running() const { return started_ && !done_.load(); }
  // Stops a running write as Abort does and waits for its threads.
  void StopAndWait();

  HRESULT LockDrive(int32_t driveNo);
  HRESULT UnlockDrive(int32_t driveNo);

  HRESULT LoadBitmap(const char16_t* path);
  HRESULT LoadGrayRaster();

  // The write's numbers, for the caller that watches it.
  uint32_t StartAddressValue() const { return startAddress_; }
  uint32_t Frames() const { return frames_; }
  uint32_t Passes() const { return passes_; }
  uint32_t RingCount() const { return ringCount_; }
  uint32_t BlocksPerWrite() const { return blocksPerWrite_; }
  uint32_t WritesPerRevolution() const { return writesPerRev_; }
  uint32_t TotalBlocks() const { return totalBlocks_; }
  int32_t TotalWrites() const { return totalWrites_.load(); }
  double Gamma() const { return gamma_; }
  double Spacing() const { return spacing_; }
  double Pitch() const { return pitch_; }
  const BitmapInfo& Bitmap() const { return bitmap_; }
  const std::vector<uint8_t>& Raster() const { return raster_; }

 private:
  void StartWrite();
  void DitherTrack();
  void InterleaveThread();
  void WriteThread();
  bool Fill();
  void JoinThreads();

  CDrvIO* io_ = nullptr;
  CLlsModePage* page_ = nullptr;
  int32_t deviceNo_ = -1;
  std::string path_;
  int32_t speedIndex_ = 0;
  std::vector<uint8_t> raster_;
  double gamma_ = 0;
  BitmapInfo bitmap_;
  double inner_ = 25.0, outer_ = 58.0;
  uint32_t startAddress_ = 0;
  uint32_t frames_ = 2646;
  uint32_t samples_ = 2 * 2646;
  uint32_t passes_ = 1;
  uint32_t levels_ = 12;
  double spacing_ = 0, pitch_ = 0;
  uint32_t revolutions_ = 0, ringCount_ = 0;
  uint32_t blocksPerWrite_ = 0, writesPerRev_ = 1;
  uint32_t totalBlocks_ = 0;
  std::atomic<int32_t> totalWrites_{0}, doneWrites_{0};
  std::atomic<int32_t> done_{0}, abort_{0};
  std::atomic<HRESULT> result_{0};
  std::atomic<int32_t> patternRun_{0}, patternFinished_{1}, interleaveRun_{0}, interleaveFinished_{1};
  std::vector<double> sin_, cos_;
  std::vector<uint32_t> dose_;
  std::vector<uint8_t> patternBlock_;
  std::vector<uint8_t> window_, output_;
  std::vector<uint8_t> ring_;
  uint32_t produce_ = 0, interleave_ = 0, consume_ = 0;
  std::mutex ringLock_;
  double centreX_ = 0, centreY_ = 0, scaleX_ = 0, scaleY_ = 0;
  // The write thread's position.
  uint32_t address_ = 0;
  int32_t count_ = 0;
  bool started_ = false;
  // Set once this writer has said that it could not keep the machine awake.
  std::atomic<bool> toldNoStayAwake_{false};
  std::thread pattern_, interleaveThread_, write_;
};

class CLlsDrive : public ILlsDrive {
 public:
  CLlsDrive();
  virtual ~CLlsDrive();
  HRESULT Init();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT EnumDrives(int32_t driveNo, char16_t* name, int32_t length) override;
  HRESULT PrintBitmap(int32_t deviceNo, int32_t rotEncSpeed, int32_t overlap, const char16_t* path) override;
  HRESULT GetProgress(int32_t* pPercentComplete) override;
  HRESULT Abort() override;
  HRESULT GetTimeEstimate(int32_t driveNo, int32_t rotEncSpeed, int32_t overlap, double* pTime) override;
  HRESULT IsLlsDiscLoaded(int32_t driveNo) override;
  HRESULT GetDriveCount(int32_t* pCount) override;
  HRESULT EnumDiskSpeeds(int32_t driveNo, int32_t speedNo, char16_t* speed, int32_t length) override;
  HRESULT EnumDriveInfo(int32_t driveNo, char16_t* vendor, int32_t vendorLength, char16_t* product,
                        int32_t productLength, char16_t* revision, int32_t revisionLength) override;

  CDrvIO& IO() { return io_; }
  CLlsWriter& Writer() { return writer_; }

 private:
  bool ValidDrive(int32_t n) const { return n >= 0 && n < driveCount_; }
  std::atomic<ULONG> refs_{1};
  int32_t driveCount_ = 0;
  CDrvIO io_;
  CLlsModePage page_;
  CLlsWriter writer_;
};

}  // namespace lls
