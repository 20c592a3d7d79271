// The LightScribe engine: labels burnt on LightScribe drives through the
// LightScribe system software (include/lightscribe/lsapi.h).
#pragma once

#include <chrono>
#include <climits>
#include <thread>
#include <string>
#include <vector>

#include "kvprint/engine.h"
#include "lightscribe/lsapi.h"

namespace etchcd {

// One row of the error table.
struct LSERRORSTR {
  uint32_t code;
  const char* name;
  bool fatal, retryable, update;
  uint32_t message;
};
// The row of a status (the last row for a code not in the table).
const LSERRORSTR& lsErrorRow(uint32_t status);

// Objects of the system software kept for a while after their last use.
class lsObjectCache {
 public:
  static constexpr int32_t kEnumerator = 1, kManager = 2, kFirstPrinter = 3;
  ~lsObjectCache() { Clear(); }
  void Put(int32_t key, lscapi::Unknown* object);
  // A new reference to the object kept under the key, or null.
  lscapi::Unknown* Take(int32_t key);
  void Clear();
  // Objects are let go 750 ms after they were put.
  void Expire();

 private:
  struct Entry {
    lscapi::Unknown* object;
    int32_t key;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<Entry> entries_;
};

// The progress of the running print.
struct LSPROGRESSSTR {
  int32_t done = 0;
  std::thread::id owner;
  uint32_t status = 0;
  int32_t cancel = 0;
  int32_t pending = 0;
  int32_t position = 0, maximum = 0;
  int32_t stage = -1;  // -1 none, 0 preparing, 1 printing
  std::u16string image;
  int32_t remaining = 0, total = 0;
  uintptr_t window = 0;
};

struct LSDEVICE {
  int32_t index = 0;
  int32_t unusable = 0;
  std::u16string name;  // "(drive) name", usable entries only
};

struct LSBitmapPrintEngine : KorvalineBitmapPrintEngine {
  int32_t refs = 1;
  // From the print parameters.
  std::u16string xml;
  int32_t discType = 0, boxWidth = 0, boxHeight = 0, holeSize = 0;
  uint32_t colour = 0;
  int32_t legacyPreview = 0;
  lscapi::MEDIA media{};
  int32_t resolution = 0;  // dots per metre, 0 until geometry was asked
  void* job = nullptr;
  lsObjectCache cache;
  LSPROGRESSSTR progress;
  std::vector<LSDEVICE> devices;
  lscapi::DiscPrinter* open = nullptr;
  int32_t openIndex = INT32_MAX;
  int32_t openLevel = 0, openUnconfirmed = 0;
  std::u16string openName;
  lscapi::Manager* manager = nullptr;
  int32_t managerUses = 0;
  bool missing = false, noDeviceShown = false, finishedShowing = false;
  IMAGEGEOMSTR geometry{};
  int32_t copyNumber = 0, copyTotal = 0;
  bool unanswered = false;  // the last box took its default answer
};

LSBitmapPrintEngine* NewEngine();
// Where the system software is loaded from (a library path; empty: the
// stand-in beside the program).
void lsSetSystemLibrary(const std::string& path);

std::u16string lsFormatDuration(int32_t seconds);
// Crops a 24-bit BMP to the square of the disc; false (nothing written)
// when the source is no such BMP or smaller than that square.
bool lsCropToDisc(const std::string& source, const std::string& target, int32_t dotsPerMetre, int32_t outerRadius);
// Colours the disc of a 24-bit BMP with the label colour; white outside
// it and in the hole.
bool lsLocalPreview(LSBitmapPrintEngine* e, const std::string& source, const std::string& target);
void lsReadStockParams(LSBitmapPrintEngine* e);
// 0 retry, 1 give up, 2 fatal, 3 print with non-optimised media.
int32_t lsShowError(LSBitmapPrintEngine* e, uintptr_t window, uint32_t status, bool canRetry, bool noUpdate,
                    bool mediaMode);

std::u16string lsMenuText();

// The diagnostics behind the setup button: the drive information (dialog
// 10: the drive list and the chosen drive's facts, again whenever another
// drive is chosen) and, when the host's folder holds "etchcdprint.diag",
// the diagnostics tree (dialog 9, rebuilt by its Refresh button). Each
// opens only while none of its kind is open and the device list holds a
// drive; 1 when it was shown.
struct LSDRIVEINFO {
  std::u16string vendor, model, firmware, driver, media;
};
LSDRIVEINFO lsDriveInfo(LSBitmapPrintEngine* e, uintptr_t window, int32_t device);
// `shown` (when given): the facts shown as the dialog closed.
int32_t lsDriveInfoDialog(LSBitmapPrintEngine* e, uintptr_t window, int32_t device, LSDRIVEINFO* shown = nullptr);
struct LSTREELINE {
  int32_t depth;
  std::u16string text;
};
std::vector<LSTREELINE> lsDiagnosticsTree(LSBitmapPrintEngine* e, uintptr_t window);
int32_t lsDiagnosticsDialog(LSBitmapPrintEngine* e, uintptr_t window);
// The text after the last space or "-" of a drive's display name (trailing
// blanks removed); empty without one.
std::u16string lsFirmwareRevision(const std::u16string& displayName);
// The version of the first component of the system software's report;
// empty when it cannot be read.
std::u16string lsDriverVersion();

}  // namespace etchcd
