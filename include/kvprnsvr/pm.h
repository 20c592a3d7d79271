// The print manager's interfaces as the designer and the print manager share
// them: the server object a submitter and a printing program talk to, the
// job object a printing program reports through, the notification sink a
// submitter passes with its job, the value records that carry the job's data
// and file list, and the status codes. The transport between the processes
// (the session bus) is pmclient.h; the queue itself is the print manager's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pm {

typedef int32_t HRESULT;
constexpr HRESULT PM_S_OK = 0;
constexpr HRESULT PM_S_FALSE = 1;
constexpr HRESULT PM_E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT PM_E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT PM_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT PM_E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT PM_E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
// GetNextJob: no job waits for this program and printer.
constexpr HRESULT PM_E_NOJOB = static_cast<HRESULT>(0x80040200u);

// Value types of the values the interfaces pass.
enum : uint16_t {
  PM_VT_EMPTY = 0,
  PM_VT_I4 = 3,
  PM_VT_BSTR = 8,
  PM_VT_UI1 = 17,
  PM_VT_ARRAY = 0x2000,
};

// A value: empty, or a one-dimensional array of bytes, texts or 32-bit
// numbers (the member its type names holds the elements).
struct PMVARIANT {
  uint16_t vt = PM_VT_EMPTY;
  std::vector<uint8_t> bytes;        // PM_VT_ARRAY | PM_VT_UI1
  std::vector<std::u16string> texts; // PM_VT_ARRAY | PM_VT_BSTR
  std::vector<int32_t> ints;         // PM_VT_ARRAY | PM_VT_I4
};

// The value helpers both sides use for the arguments they build and the data
// they read back.
// No list (null) gives an empty value; else an array of the texts.
HRESULT pmStringListToVariant(const std::u16string* list, int32_t count, PMVARIANT* out);
// An empty value gives no texts; an array of texts its texts; E_INVALIDARG
// for other types.
HRESULT pmVariantToStringList(const PMVARIANT& value, std::vector<std::u16string>* out);
HRESULT pmIntsToVariant(const int32_t* values, int32_t count, PMVARIANT* out);
HRESULT pmVariantToInts(const PMVARIANT& value, std::vector<int32_t>* out);
HRESULT pmBlockToVariant(const uint8_t* bytes, uint32_t length, PMVARIANT* out);
// Copies the bytes when the value is a byte array of exactly `length`
// elements; E_INVALIDARG otherwise.
HRESULT pmVariantToBlock(const PMVARIANT& value, uint8_t* buffer, uint32_t length);
// The bytes of a byte array and their count; E_INVALIDARG for other types.
HRESULT pmAccessBlock(const PMVARIANT& value, const uint8_t** bytes, uint32_t* length);

// A status line as the print manager keeps it (at most capacity - 1 units):
// each line feed becomes " - " (the copy stops when fewer than four places
// are left), carriage returns are dropped.
std::u16string pmTextToStatus(const std::u16string& text, int32_t capacity = 256);

// What a submitter learns of its job: the calls the printing program makes
// on the job, replayed in their order. Its answers are not looked at.
class IKVPrintJobNotify {
 public:
  virtual ~IKVPrintJobNotify() = default;
  virtual HRESULT Completed(HRESULT result) = 0;
  virtual HRESULT Stalled(const std::u16string& status) = 0;
  virtual HRESULT Resume(const std::u16string& status) = 0;
  virtual HRESULT CheckCancel(int32_t reset) = 0;
  virtual HRESULT SetStatus(const std::u16string& status) = 0;
  virtual HRESULT GetData(PMVARIANT* out) = 0;
  virtual HRESULT SetProgress(int32_t pos, int32_t max) = 0;
  virtual HRESULT SetWindow(uint32_t window) = 0;
  virtual HRESULT SetDeviceName(const std::u16string& name) = 0;
};

// A queued job as the printing program sees it (the same methods).
class IKVPrintSvrJob : public IKVPrintJobNotify {};

// The print manager as its clients see it.
class IKVPrintSvr2 {
 public:
  virtual ~IKVPrintSvr2() = default;
  virtual HRESULT StartPrintJob(const std::u16string& appName, const std::u16string& jobName,
                                const std::u16string& printerName, const std::u16string& progPath,
                                const std::u16string& cmdLine, const PMVARIANT& printData,
                                const PMVARIANT& tempFileList, int32_t minimized) = 0;
  // The next job for the program and printer; *job is the caller's (null on
  // failure).
  virtual HRESULT GetNextJob(const std::u16string& progPath, const std::u16string& printerName,
                             IKVPrintSvrJob** job) = 0;
  // The sink stays the caller's; the print manager calls it until the job
  // ends or the sink is unregistered.
  virtual HRESULT StartPrintJobNotify(const std::u16string& appName, const std::u16string& jobName,
                                      const std::u16string& printerName, const std::u16string& progPath,
                                      const std::u16string& cmdLine, const PMVARIANT& printData,
                                      const PMVARIANT& tempFileList, int32_t minimized,
                                      IKVPrintJobNotify* notify) = 0;
  virtual HRESULT UnregisterJobNotify(IKVPrintJobNotify* notify) = 0;
  virtual HRESULT ShowPMWindow() = 0;
};

}  // namespace pm
