// The LightScribe system software as the LightScribe engine calls it: a
// library that makes the system software's objects by class and interface
// name. Every object is reference-counted (operations 0-2: query, add a
// reference, release); every other operation answers a status code, 0 for
// success (LSCAPI_E_* otherwise). Texts come back in the caller's buffer,
// cut to its capacity with a terminator.
//
// On this system the library is a stand-in of ours over simulated drives
// (lsstandin/): LightScribe hardware is not supported.
#pragma once

#include <cstdint>

namespace lscapi {

typedef uint32_t STATUS;
typedef int16_t VBOOL;  // -1 true, 0 false
constexpr VBOOL kTrue = -1, kFalse = 0;

// Status codes of the system software.
enum : uint32_t {
  LSCAPI_OK = 0,
  LSCAPI_E_FACILITY = 0xC0040000,
  LSCAPI_E_LOADLIBRARY_ERROR = 0xC0040201,
  LSCAPI_E_INVALID_MEDIA_ORIENTATION = 0xC0040205,
  LSCAPI_E_MEDIA_ID_READ_ERROR = 0xC0040208,
  LSCAPI_E_MEDIA_INVALIDPARAMS = 0xC0040209,
  LSCAPI_E_PRINT_FILE = 0xC0040210,
  LSCAPI_E_IMAGE_UNSUPPORTED = 0xC0040211,
  LSCAPI_E_IMAGE_INVALID = 0xC0040212,
  LSCAPI_E_ABORTPRINT = 0xC0040219,
  LSCAPI_E_MEMORY_ERROR = 0xC004021A,
  LSCAPI_E_CALLBACK_EXCEPTION = 0xC004021B,
  LSCAPI_E_PREVIEW_UNSUPPORTED = 0xC004021D,
  LSCAPI_E_DRIVE_IN_USE = 0xC004021E,
  LSCAPI_E_MEDIA_NOT_SUPPORTED_BY_DRIVE = 0xC0040220,
  LSCAPI_E_REENTRANT = 0xC0040223,
  LSCAPI_E_BAD_ARGUMENT = 0xC0040226,
  LSCAPI_E_PREVIEW_FAILED = 0xC0040229,
  LSCAPI_E_DRIVE_TRAY_LOCKED = 0xC004022A,
  LSCAPI_E_UNSUPPORTED_DRIVE = 0xC004022B,
  LSCAPI_E_UNSUPPORTED_MEDIA = 0xC004022C,
  LSCAPI_E_UNSUPPORTED_PRINT_QUALITY = 0xC004022D,
  LSCAPI_E_CORRUPT_DRF = 0xC004022E,
  LSCAPI_E_INTERNAL_ERROR = 0xC004022F,
  LSCAPI_E_DRIVE_CHANGED = 0xC0040233,
  LSCAPI_E_DRF_VERSION_MISMATCH = 0xC0040234,
  LSCAPI_E_MEDIA_UNSUPPORTED_ID = 0xC0040237,
  LSCAPI_E_UNSUPPORTED_DRIVE_COMMUNICATIONS = 0xC0040239,
  LSCAPI_E_UNSUPPORTED_MEDIA_NO_UPDATE = 0xC004023B,
  LSCAPI_E_INCOMPATIBLE_MEDIA = 0xC004023C,
  LSCAPI_E_NO_LIGHTSCRIBE_MEDIA = 0xC004023D,
  LSCAPI_E_NO_MEDIA = 0xC0041012,
  LSCAPI_E_COMMUNICATIONS = 0xC0041080,
  LSCAPI_E_HARDWARE = 0xC0041081,
  LSCAPI_E_SERVICE = 0xC0041087,
  LSCAPI_E_NOINTERFACE = 0x80004002,
};

// The class every object comes from, and the interfaces asked of it.
inline constexpr const char* kClass = "{5197646C-00EA-4307-A067-61319EBBE499}";
inline constexpr const char* kManagerInterface = "{39658004-A44E-4F68-8F79-E1BCA9E84C0C}";
inline constexpr const char* kFileOutputInterface = "{0923A5B6-DF36-4C5A-ACA3-464CB1B75A0E}";
inline constexpr const char* kDiagnosticsInterface = "{728B6248-E5D0-4D39-819A-9E2D3257CE5C}";
inline constexpr const char* kProgressEventsInterface = "{E785F58A-5FC7-4E65-8FDE-E4799C44E269}";

// The media record, 32 bytes.
struct MEDIA {
  int32_t present;
  int32_t unused;
  int32_t manufacturer;
  int32_t innerRadius;  // microns
  int32_t outerRadius;  // microns
  uint8_t foreground[3];
  uint8_t background[3];
  uint8_t unused2[2];
  int32_t discSize;  // 1 12 cm, 2 8 cm, other unknown
};
static_assert(sizeof(MEDIA) == 32, "the media record is 32 bytes");

class Unknown {
 public:
  virtual STATUS QueryInterface(const char* interfaceId, void** out) = 0;  // 0
  virtual uint32_t AddRef() = 0;                                           // 1
  virtual uint32_t Release() = 0;                                          // 2
 protected:
  ~Unknown() = default;
};

class PrintSession;
class DiscPrinter;

class DiscPrinterEnumerator : public Unknown {
 public:
  virtual STATUS Count(int32_t* count) = 0;                 // 3
  virtual STATUS Item(int32_t index, DiscPrinter** out) = 0;  // 4
 protected:
  ~DiscPrinterEnumerator() = default;
};

class Manager : public Unknown {
 public:
  virtual STATUS EnumDiscPrinters(DiscPrinterEnumerator** out) = 0;     // 3
  virtual STATUS UpdateLink(char16_t* buffer, int32_t capacity) = 0;     // 4
 protected:
  ~Manager() = default;
};

class DiscPrinter : public Unknown {
 public:
  virtual STATUS CheckUsable() = 0;                                           // 3
  virtual STATUS VendorName(char16_t* buffer, int32_t capacity) = 0;          // 4
  virtual STATUS ModelName(char16_t* buffer, int32_t capacity) = 0;           // 5
  virtual STATUS DisplayName(char16_t* buffer, int32_t capacity) = 0;         // 6
  virtual STATUS DrivePath(char16_t* buffer, int32_t capacity) = 0;           // 7
  virtual STATUS Reserved8() = 0;                                             // 8
  virtual STATUS Reserved9() = 0;                                             // 9
  virtual STATUS Reserved10() = 0;                                            // 10
  // 0 and 1 both mean success (1: the media is not optimised for the
  // drive's resource file).
  virtual STATUS CurrentMedia(int32_t level, MEDIA* out) = 0;                 // 11
  virtual STATUS OpenPrintSession(PrintSession** out) = 0;                    // 12
  virtual STATUS Resolution(int32_t quality, int32_t level, int32_t* dotsPerMetre) = 0;  // 13
  virtual STATUS Reserved14() = 0;                                            // 14
  virtual STATUS Reserved15() = 0;                                            // 15
  virtual STATUS OpenTray() = 0;                                              // 16
  virtual STATUS CloseTray() = 0;                                             // 17
  virtual STATUS BeforePrint() = 0;                                           // 18
  virtual STATUS AfterPrint() = 0;                                            // 19
  virtual STATUS TakeExclusiveUse() = 0;                                      // 20
  virtual STATUS GiveBackExclusiveUse() = 0;                                  // 21
 protected:
  ~DiscPrinter() = default;
};

// Implemented by the caller of a print: events arrive on the thread that
// called print or preview.
class ProgressEvents : public Unknown {
 public:
  virtual STATUS PreparationProgress(int32_t position, int32_t maximum) = 0;  // 3
  virtual STATUS LabelProgress(int32_t position, int32_t maximum) = 0;        // 4
  virtual STATUS Finished(STATUS status) = 0;                                 // 5
  virtual STATUS QueryAbort(VBOOL* abort) = 0;                                // 6
  virtual STATUS TimeEstimate(int32_t seconds, VBOOL* abort) = 0;             // 7
 protected:
  ~ProgressEvents() = default;
};

class PrintSession : public Unknown {
 public:
  // The image as a bitmap information header and its pixel data (24 bits
  // per pixel, rows bottom-up as a BMP file keeps them).
  virtual STATUS Print(int32_t a, int32_t b, int32_t c, int32_t quality, int32_t level, const uint8_t* header,
                       int32_t headerSize, const uint8_t* pixels, int32_t pixelSize) = 0;  // 3
  virtual STATUS Preview(int32_t a, int32_t b, int32_t c, int32_t quality, int32_t level, const uint8_t* header,
                         int32_t headerSize, const uint8_t* pixels, int32_t pixelSize, const char16_t* previewPath,
                         int32_t reserved, int32_t width, int32_t height, VBOOL mediaUnconfirmed) = 0;  // 4
  virtual STATUS SetProgressEvents(ProgressEvents* events) = 0;  // 5
  virtual STATUS PrintFinished() = 0;                            // 6
  virtual STATUS Close() = 0;                                    // 7
 protected:
  ~PrintSession() = default;
};

// The session's file output (asked of a session by kFileOutputInterface).
class FileOutput : public Unknown {
 public:
  virtual STATUS SetOutputFile(const char16_t* path) = 0;  // 3
 protected:
  ~FileOutput() = default;
};

class Diagnostics : public Unknown {
 public:
  virtual STATUS Reserved3() = 0;                                          // 3
  virtual STATUS ComponentReport(char16_t* buffer, int32_t capacity) = 0;  // 4
  virtual STATUS AllComponentsInstalled(VBOOL* out) = 0;                   // 5
 protected:
  ~Diagnostics() = default;
};

}  // namespace lscapi

// The library's one export: an object of the class with the interface
// (kManagerInterface or kDiagnosticsInterface), one reference held by the
// caller. LSCAPI_E_LOADLIBRARY_ERROR when the system software is not set
// up; LSCAPI_E_NOINTERFACE for another interface.
extern "C" typedef lscapi::STATUS (*LSCreateObjectProc)(const char* classId, const char* interfaceId, void** out);
