// Label writing: PrintBitmap sets up the write from the drive's vendor page
// and the bitmap, then three threads run: the pattern thread turns the
// raster into blocks ring by ring, the interleave thread rewrites them in
// place, and the write thread sends them to the drive with WRITE(12),
// recovering from a long write in progress and from a loss of streaming.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kvos/fileio.h"
#include "kvpower/stayawake.h"
#include "kvos/utf.h"
#include "llsbridge.h"

#include <fcntl.h>
#include <unistd.h>

namespace lls {

namespace {

// A process-wide table of drive locks.
struct LockEntry {
  // An entry is matched by writer and drive number together. Unlocking leaves it in the table with
  // held at 0, and the next LockDrive for the same pair sets it again instead of adding a second
  // entry.
  const CLlsWriter* writer;
  int32_t driveNo;
  int32_t held;
};

// Both LockDrive and UnlockDrive take this mutex before they look at LockTable(), because
// push_back may move the entries while another writer walks them.
std::mutex& LockTableLock() {
  static std::mutex m;
  return m;
}
std::vector<LockEntry>& LockTable() {
  static std::vector<LockEntry> t;
  return t;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// MulDiv: a x b / c rounded half away from zero, 0 ... when c is 0 (-1).
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = int64_t(a) * b;
  // Half the divisor is added to the magnitudes and the sign is put back afterwards, so 7 x 1 / 2
  // gives (7 + 1) / 2 = 4 and -7 x 1 / 2 gives -4. The product is formed in 64 bits, since two
  // int32_t factors can overflow 32.
  const int64_t q = (std::llabs(p) + std::llabs(int64_t(c)) / 2) / std::llabs(int64_t(c));
  return int32_t(((p < 0) != (c < 0)) ? -q : q);
}

// The longest run of refused writes the write thread goes on retrying.
constexpr int kMostRetries = 1000;

}  // namespace

CLlsWriter::CLlsWriter() = default;

CLlsWriter::~CLlsWriter() { StopAndWait(); }

// Abort only raises a flag, so the join may wait for the WRITE under way, the cache flush and the
// clean-up at the end of WriteThread.
void CLlsWriter::StopAndWait() {
  if (Running()) Abort();
  JoinThreads();
}

void CLlsWriter::JoinThreads() {
  // The write thread joins the other two itself, so it has to be joined first: two threads must
  // not join the same std::thread at once.
  if (write_.joinable()) write_.join();
  // The write thread has already stopped and waited for the other two.
  if (pattern_.joinable()) pattern_.join();
  if (interleaveThread_.joinable()) interleaveThread_.join();
}

// Fails for a drive number outside the list or a descriptor that does not parse. A second lock by
// the same writer is refused rather than counted, so one UnlockDrive undoes it.
HRESULT CLlsWriter::LockDrive(int32_t driveNo) {
  int32_t adapter, target;
  if (driveNo < 0 || driveNo >= int32_t(io_->Drives().size()) ||
      !ParseDescriptor(io_->Drives()[driveNo], &adapter, &target))
    return LlsCode(LLS_E_FAIL);
  std::lock_guard<std::mutex> g(LockTableLock());
  for (LockEntry& e : LockTable()) {
    if (e.writer == this && e.driveNo == driveNo) {
      if (e.held) return LlsCode(LLS_E_LOCKED);
      e.held = 1;
      return 0;
    }
  }
  try {
    LockTable().push_back({this, driveNo, 1});
  } catch (...) {
    return LlsCode(LLS_E_OUTOFMEMORY);
  }
  return 0;
}

HRESULT CLlsWriter::UnlockDrive(int32_t driveNo) {
  int32_t adapter, target;
  if (driveNo < 0 || driveNo >= int32_t(io_->Drives().size()) ||
      !ParseDescriptor(io_->Drives()[driveNo], &adapter, &target))
    return LlsCode(LLS_E_FAIL);
  std::lock_guard<std::mutex> g(LockTableLock());
  for (LockEntry& e : LockTable()) {
    if (e.writer == this && e.driveNo == driveNo) {
      if (!e.held) return LlsCode(LLS_E_NOTLOCKED);
      e.held = 0;
      return 0;
    }
  }
  return LlsCode(LLS_E_NOTLOCKED);
}

// Reads just the header; path_ is kept because LoadGrayRaster opens the file a second time. A null
// path becomes an empty one and is reported as a file that cannot be opened.
HRESULT CLlsWriter::LoadBitmap(const char16_t* path) {
  path_ = path ? kvos::NativePath(path) : std::string();
  const int fd = path_.empty() ? -1 : kvos::OpenRegularFile(path_, O_RDONLY);
  if (fd < 0) return LlsCode(LLS_E_OPENFILE);
  const HRESULT r = ReadBitmapHeader(fd, &bitmap_);
  ::close(fd);
  return r;
}

HRESULT CLlsWriter::LoadGrayRaster() {
  const int fd = kvos::OpenRegularFile(path_, O_RDONLY);
  if (fd < 0) return LlsCode(LLS_E_OPENFILE);
  // The file is checked again: it may have changed since its header was read.
  BitmapInfo again;
  HRESULT r = ReadBitmapHeader(fd, &again);
  // The raster is read with bitmap_, and the later scaling uses its width and height, so a file
  // whose geometry has changed in between is refused.
  if (r == 0 && (again.offset != bitmap_.offset || again.width != bitmap_.width || again.height != bitmap_.height))
    r = LlsCode(LLS_E_BITMAP);
  if (r == 0) {
    try {
      r = ReadGrayRaster(fd, bitmap_, gamma_, &raster_);
    } catch (...) {
      r = LlsCode(LLS_E_OUTOFMEMORY);
    }
  }
  ::close(fd);
  return r;
}

// Works out the geometry from the vendor page, loads the picture, then hands over to StartWrite
// and returns while the label is still being written. The drive lock covers this set-up only;
// during the write itself, Running() turns a second call away.
HRESULT CLlsWriter::PrintBitmap(int32_t deviceNo, int32_t speedIndex, int32_t overlap, const char16_t* path) {
  if (Running()) return LlsCode(LLS_E_LOCKED);
  // The threads of a finished write are still joinable, and assigning a new std::thread over a
  // joinable one would terminate the process.
  JoinThreads();
  if (const HRESULT r = LockDrive(deviceNo); r != 0) return r;
  // Refusals from here on have to give the drive lock back, or the next PrintBitmap on this drive
  // would be answered with LLS_E_LOCKED.
  auto fail = [&](uint32_t code) {
    UnlockDrive(deviceNo);
    return LlsCode(code);
  };
  deviceNo_ = deviceNo;
  speedIndex_ = speedIndex;
  // With 1 and 0 a progress query made before the write thread has its real total reads 0. A total
  // of 0 would read as 10000, a finished label.
  totalWrites_ = 1;
  doneWrites_ = 0;
  raster_.clear();
  raster_.shrink_to_fit();

  io_->SelectDrive(deviceNo);
  if (!page_->Read()) return fail(LLS_E_NOPAGE);
  io_->SelectDrive(deviceNo);

  if (speedIndex < 0 || speedIndex >= page_->EntryCount()) return fail(LLS_E_SPEED);
  // The caller's overlap can raise the number of passes but not go below the drive's minimum. At
  // least 1 is kept because pitch_ and ringCount_ are divided by it, and the cap fits the 16-bit
  // value given to SetPasses.
  int32_t passes = std::max<int32_t>(overlap, page_->MinimumPasses(speedIndex));
  if (passes <= 0) passes = 1;
  passes_ = uint32_t(std::min<int32_t>(passes, 0xFFFF));

  page_->Write();

  if (!StartAddress(inner_, outer_, &startAddress_)) return fail(LLS_E_RADIUS);

  double rpm, factor;
  if (page_->SpeedEntry(speedIndex, &rpm, &factor)) {
    if (!FramesPerRevolution(rpm, factor, &frames_)) return fail(LLS_E_SPEED);
  }
  samples_ = 2 * frames_;

  const double ratio = page_->SpacingRatio();
  const uint16_t divisor = page_->Divisor();
  // A divisor of 0 would make the spacing infinite: no ring could be drawn.
  if (ratio == 0 || divisor == 0) return fail(LLS_E_SPACING);
  // spacing_ is the step from ring to ring and pitch_ the step from revolution to revolution: a
  // spacing of 8 over 2 passes gives a pitch of 4.
  spacing_ = ratio / divisor;
  pitch_ = spacing_ / passes_;
  revolutions_ = Revolutions(inner_, outer_, pitch_);

  // Blocks per revolution, cut into equal writes of at most 26 blocks.
  const double blocks = std::trunc(factor * 4500 / rpm);
  // Written as a negated comparison so that a NaN is refused too; an infinite quotient fails the
  // upper limit.
  if (!(blocks >= 1) || blocks > 65535) return fail(LLS_E_SPEED);
  blocksPerWrite_ = uint32_t(blocks);
  writesPerRev_ = 1;
  uint32_t largest = page_->LargestBlocks();
  if (largest == 0) largest = 65536;
  largest = std::min<uint32_t>(largest, 26);
  if (blocksPerWrite_ > largest) {
    // Looks for the smallest number of equal writes that fits. 27 blocks with a limit of 26: 2
    // does not divide 27, 3 does, so a revolution is 3 writes of 9. The loop ends at the latest
    // when k equals the block count, with one block a write.
    for (uint32_t k = 2;; ++k) {
      if (blocksPerWrite_ % k == 0 && blocksPerWrite_ / k <= largest) {
        writesPerRev_ = k;
        blocksPerWrite_ /= k;
        break;
      }
    }
  }
  levels_ = 12;
  // Has to be set before LoadGrayRaster, which applies it while turning the picture into gray
  // values.
  gamma_ = GammaFor(pitch_);

  // A ring is passes_ revolutions over the same samples; revolutions left over after the last
  // whole ring are dropped.
  ringCount_ = revolutions_ / passes_;
  // Rounded down to whole writes. With 27 blocks a revolution, 2778 rings and 16 passes it is 27 x
  // 2778 x 16 = 1200096, already a multiple of 9. The product is taken in 64 bits before it is
  // narrowed.
  totalBlocks_ = uint32_t(uint64_t(frames_ / kFramesPerBlock) * ringCount_ * passes_ / blocksPerWrite_ *
                          blocksPerWrite_);
  // A label that leaves nothing to write is refused before anything starts.
  if (totalBlocks_ < blocksPerWrite_ + 2 || frames_ / kFramesPerBlock == 0) return fail(LLS_E_SPACING);

  if (const HRESULT r = LoadBitmap(path); r != 0) {
    UnlockDrive(deviceNo);
    return r;
  }
  if (const HRESULT r = LoadGrayRaster(); r != 0) {
    UnlockDrive(deviceNo);
    return r;
  }
  try {
    StartWrite();
  } catch (...) {
    return fail(LLS_E_OUTOFMEMORY);
  }
  UnlockDrive(deviceNo);
  return 0;
}

// Puts the drive in label mode, prepares the tables and buffers, and starts the threads. All
// shared state is reset before the first thread exists, so none of them sees values from an
// earlier write.
void CLlsWriter::StartWrite() {
  page_->SetPasses(uint16_t(passes_));
  page_->SelectSpeed(speedIndex_);
  page_->SetLabelWriteMode(true);
  page_->Write();
  patternBlock_.assign(kBlockBytes, 0);
  sin_.resize(samples_);
  cos_.resize(samples_);
  for (uint32_t i = 0; i < samples_; ++i) {
    const double a = i * 2 * M_PI / samples_;
    sin_[i] = std::sin(a);
    cos_[i] = std::cos(a);
  }
  dose_.assign(samples_, 0);
  window_.assign(3 * kBlockBytes, 0);
  output_.assign(kBlockBytes, 0);
  if (ring_.size() != size_t(kRingSlots) * kBlockBytes) ring_.assign(size_t(kRingSlots) * kBlockBytes, 0);
  // Three positions chase each other round the ring: consume_ up to interleave_, interleave_ up to
  // produce_. Blocks between the first two are ready for the drive, those between the last two
  // still wait for interleaving.
  produce_ = consume_ = interleave_ = 0;
  centreX_ = std::trunc((bitmap_.width + 0.5) * 0.5);
  centreY_ = std::trunc((bitmap_.height + 0.5) * 0.5);
  // Pixels per unit of radius: the full diameter, 2 x outer_ x 1000, covers the picture's width
  // and height. A picture that is not square is therefore stretched to the disc.
  scaleX_ = bitmap_.width / (2 * outer_ * 1000);
  scaleY_ = bitmap_.height / (2 * outer_ * 1000);
  done_ = 0;
  result_ = 0;
  abort_ = 0;
  started_ = true;
  patternRun_ = 1;
  patternFinished_ = 0;
  pattern_ = std::thread(&CLlsWriter::DitherTrack, this);
  interleaveRun_ = 1;
  interleaveFinished_ = 0;
  interleaveThread_ = std::thread(&CLlsWriter::InterleaveThread, this);
  // Started last because WriteThread joins pattern_ and interleaveThread_, which must already hold
  // their threads.
  write_ = std::thread(&CLlsWriter::WriteThread, this);
}

// For each ring the picture is sampled once round the circle into dose_, and the passes then spend
// that dose. A full ring makes the thread wait, so it runs at the pace of the drive.
void CLlsWriter::DitherTrack() {
  const uint32_t width = bitmap_.width, height = bitmap_.height;
  const uint32_t blocksPerPass = frames_ / kFramesPerBlock;
  bool stopped = false;
  for (uint32_t k = 0; k < ringCount_ && !stopped; ++k) {
    if (!patternRun_) break;
    const double r = k * spacing_ + inner_ * 1000;
    for (uint32_t i = 0; i < samples_; ++i) {
      int64_t x = int64_t(std::trunc(-cos_[i] * r * scaleX_)) + int64_t(centreX_);
      int64_t y = int64_t(std::trunc(sin_[i] * r * scaleY_)) + int64_t(centreY_);
      // The outermost samples may round onto the picture's edge.
      x = std::clamp<int64_t>(x, 0, width - 1);
      y = std::clamp<int64_t>(y, 0, height - 1);
      // The dose is the sum of levels over all passes, up to 12 each. Gray 200 with 2 passes gives
      // 200 x 2 x 12 / 255 = 18: the first pass takes 12, the second the remaining 6.
      dose_[i] = uint32_t(raster_[size_t(y) * width + size_t(x)]) * passes_ * levels_ / 255;
    }
    for (uint32_t pass = 0; pass < passes_ && !stopped; ++pass) {
      uint32_t i = 0;
      for (uint32_t blk = 0; blk < blocksPerPass && !stopped; ++blk) {
        uint8_t* out = patternBlock_.data();
        for (uint32_t f = 0; f < kFramesPerBlock; ++f) {
          for (int s = 0; s < 2; ++s, ++i) {
            const uint32_t level = std::min<uint32_t>(dose_[i], levels_);
            dose_[i] -= level;
            std::memcpy(out, PatternRow(level), 12);
            out += 12;
          }
        }
        // 98 frames of two 12-byte rows make 2352 bytes; these 96 fill the block to 2448.
        std::memcpy(out, Filler(), 96);
        for (;;) {
          {
            std::lock_guard<std::mutex> g(ringLock_);
            // One slot stays empty, since produce_ equal to consume_ has to mean an empty ring.
            // The lock is dropped before sleeping so that the other threads can make room.
            if ((produce_ + 1) % kRingSlots != consume_) {
              std::memcpy(ring_.data() + size_t(produce_) * kBlockBytes, patternBlock_.data(), kBlockBytes);
              produce_ = (produce_ + 1) % kRingSlots;
              break;
            }
          }
          if (!patternRun_) {
            stopped = true;
            break;
          }
          SleepMs(30);
        }
      }
    }
  }
  patternFinished_ = 1;
}

// Block j is made from blocks j, j + 1 and j + 2, so it waits for three blocks or for the end of
// the pattern thread. Rewriting slot j in place does no harm, as later windows start after it.
void CLlsWriter::InterleaveThread() {
  for (uint32_t j = 0; j < totalBlocks_; ++j) {
    if (!interleaveRun_) break;
    uint32_t at = 0;
    for (;;) {
      {
        std::lock_guard<std::mutex> g(ringLock_);
        // The flag is read under the lock: once the pattern thread is done,
        // every block it made is in the ring.
        if (patternFinished_ || (produce_ + kRingSlots - interleave_) % kRingSlots >= 3) {
          at = interleave_;
          break;
        }
      }
      if (!interleaveRun_) break;
      SleepMs(30);
    }
    if (!interleaveRun_) break;
    // Copied without the lock: the write thread stops at interleave_, and the pattern thread does
    // not reach these slots before consume_ has passed them.
    for (uint32_t w = 0; w < 3; ++w)
      std::memcpy(window_.data() + w * kBlockBytes, ring_.data() + size_t((at + w) % kRingSlots) * kBlockBytes,
                  kBlockBytes);
    InterleaveWindow(window_.data(), output_.data());
    std::lock_guard<std::mutex> g(ringLock_);
    std::memcpy(ring_.data() + size_t(at) * kBlockBytes, output_.data(), kBlockBytes);
    interleave_ = (interleave_ + 1) % kRingSlots;
  }
  interleaveFinished_ = 1;
}

// Takes the blocks of one write from the ring; false when no more can come.
bool CLlsWriter::Fill() {
  // The address moves on before the blocks are taken, so the first write goes one write past the
  // start: 236935 + 9 = 236944. count_ is thus the number, from 1, of the write now in the buffer.
  address_ += blocksPerWrite_;
  ++count_;
  for (uint32_t b = 0; b < blocksPerWrite_; ++b) {
    for (int spins = 0;; ++spins) {
      {
        std::lock_guard<std::mutex> g(ringLock_);
        if (consume_ != interleave_) {
          std::memcpy(io_->WriteBuffer() + size_t(b) * kBlockBytes, ring_.data() + size_t(consume_) * kBlockBytes,
                      kBlockBytes);
          consume_ = (consume_ + 1) % kRingSlots;
          break;
        }
        // Looked at under the lock and after the positions, so a finished interleave thread with
        // nothing left to take really means no more blocks.
        if (interleaveFinished_) return false;
      }
      if (spins % 64 == 63)
        SleepMs(1);
      else
        sched_yield();
    }
  }
  return true;
}

void CLlsWriter::WriteThread() {
  // The last two blocks lack the two followers that interleaving needs, so they are left out:
  // (1200096 - 2) / 9 = 133343 writes.
  const int32_t total = int32_t((totalBlocks_ - 2) / blocksPerWrite_);
  totalWrites_ = total;
  doneWrites_ = 0;
  // The machine must not sleep while the drive burns the label: the
  // request lasts as long as this thread. Without it the write goes on.
  const kvpower::StayAwake awake("Korvaline", "Writing a label onto a disc");
  if (!awake.Held() && !toldNoStayAwake_.exchange(true))
    std::fprintf(stderr, "llsbridge: the machine may sleep during label writes: %s\n", awake.Error().c_str());
  io_->PreventRemoval();
  address_ = startAddress_;
  count_ = 0;
  bool flush = true;
  int retries = 0;
  bool more = Fill();
  while (more) {
    WriteSense sense;
    if (io_->Write12(address_, blocksPerWrite_ * kBlockBytes, blocksPerWrite_, &sense)) {
      retries = 0;
      ++doneWrites_;
      // count_ includes skipped writes, doneWrites_ just the accepted ones. An abort is noticed
      // here, after the WRITE under way has finished.
      if (count_ >= total || abort_) break;
      more = Fill();
      continue;
    }
    const bool longWrite = sense.key == 0x02 && sense.asc == 0x04 && sense.ascq == 0x08;
    const bool lostStreaming = sense.key == 0x03 && sense.asc == 0x0C && sense.ascq == 0x09;
    // Any other sense ends the write without a flush. retries counts refusals in a row, as an
    // accepted write sets it back to 0.
    if ((!longWrite && !lostStreaming) || ++retries > kMostRetries) {
      result_ = LlsCode(LLS_E_WRITE);
      flush = false;
      break;
    }
    if (abort_) break;
    if (longWrite) {
      std::lock_guard<std::mutex> g(ringLock_);
      SleepMs(30);
      continue;
    }
    // After lost streaming, writing resumes at the start of a revolution. With 3 writes a
    // revolution, a failure at write 5 gives n = 1 and two Fills, so write 7 is next. At write 6,
    // the last of its revolution, n is 3 and the same write is sent again.
    const uint32_t n = writesPerRev_ - uint32_t(count_) % writesPerRev_;
    if (n == writesPerRev_) continue;
    for (uint32_t k = 0; k <= n && more; ++k) more = Fill();
    // Skipping past the label's last write ends it.
    if (count_ > total) break;
  }
  if (flush) {
    io_->SynchronizeCache();
    for (int i = 0; i < 255; ++i) {
      if (io_->TestUnitReady()) break;
      std::lock_guard<std::mutex> g(ringLock_);
      SleepMs(100);
    }
  }
  // The pattern thread may be waiting on a full ring that nobody empties any more; clearing its
  // run flag lets it out. Its tables are cleared only after the join, since it reads them to the
  // end.
  patternRun_ = 0;
  while (!patternFinished_) SleepMs(100);
  if (pattern_.joinable()) pattern_.join();
  sin_.clear();
  cos_.clear();
  patternBlock_.clear();
  interleaveRun_ = 0;
  while (!interleaveFinished_) SleepMs(100);
  if (interleaveThread_.joinable()) interleaveThread_.join();
  page_->SetLabelWriteMode(false);
  page_->Write();
  io_->AllowRemoval();
  io_->Eject();
  // Set after the page is restored and the tray ejected, so a caller who sees the final result
  // finds the drive already out of label mode.
  done_ = 1;
  UnlockDrive(deviceNo_);
}

// Progress is in hundredths of a percent, 10000 being the whole label: 3 of 133343 writes rounds
// to 0. Until done_ is set the answer is LLS_S_FALSE.
HRESULT CLlsWriter::GetProgress(int32_t* percent) {
  const int32_t total = totalWrites_;
  const int32_t value = total == 0 ? 10000 : MulDiv(doneWrites_, 10000, total);
  if (percent) *percent = value;
  return done_ ? result_.load() : LlsCode(LLS_S_FALSE);
}

// Returns at once. The write thread sees the flag after its current WRITE, and a fatal write error
// met before that replaces this result.
HRESULT CLlsWriter::Abort() {
  abort_ = 1;
  result_ = LlsCode(LLS_E_ABORTED);
  return 0;
}

// Uses the same passes and pitch as PrintBitmap but fixed radii of 25 and 58. A pitch of 4 gives
// 8250 revolutions, at 9000 rpm 0.91 minutes after cutting to two decimals.
HRESULT CLlsWriter::GetTimeEstimate(int32_t driveNo, int32_t speedIndex, int32_t overlap, double* time) {
  if (Running()) return LlsCode(LLS_E_LOCKED);
  io_->SelectDrive(driveNo);
  if (!page_->Read()) return LlsCode(LLS_E_NOPAGE);
  int32_t passes = std::max<int32_t>(overlap, page_->MinimumPasses(speedIndex));
  if (passes <= 0) passes = 1;
  double rpm, factor;
  if (!page_->SpeedEntry(speedIndex, &rpm, &factor)) return LlsCode(LLS_E_SPEED);
  const double ratio = page_->SpacingRatio();
  if (ratio == 0 || page_->Divisor() == 0) return LlsCode(LLS_E_SPACING);
  const double pitch = ratio / page_->Divisor() / passes;
  const uint32_t revs = Revolutions(25.0, 58.0, pitch);
  const double whole = std::trunc(rpm);
  // Converting a double too large for uint32_t is undefined in C++, hence the cap.
  if (time) *time = Minutes(revs, whole >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(whole));
  return 0;
}

}  // namespace lls
