// The disc-printer setup database: prepared printer setups ("inkcd_*.db"
// beside the engine, "prsetup.db" in the user data folder) and the store
// the engine keeps of them.
//
// File layout, little-endian: u32 magic 0xFF004342, u16 12, u16 kind 36,
// u16 minor 1, u16 major 2, u32 record count, then the records. A record
// head holds u32 lengths of the setup name, driver name and driver file
// name (characters), the DEVMODE length (bytes), the time saved (low and
// high u32 of a local file time) and, from major version 2, the paper name
// length, paper width and paper length (tenths of a millimetre); then the
// texts as UTF-16 without terminators and the DEVMODE bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prdevmode.h"

namespace flashcd {

enum : uint32_t {
  PR_OK = 0,
  PR_E_OPEN = 0x80040200,        // the file cannot be opened for reading
  PR_E_SHORT = 0x80040201,       // it ends early
  PR_E_FORMAT = 0x80040202,      // wrong magic, kind or major version
  PR_E_CREATE = 0x80040203,      // the file cannot be created
  PR_E_WRITE = 0x80040204,       // a write failed
  PR_E_NO_SETUP = 0x80040205,    // no matching setup
  PR_E_PRINTER = 0x80040206,     // the printer cannot be opened
  PR_E_DRIVER = 0x80040207,      // its driver information cannot be read
  PR_E_DEVMODE = 0x80040208,     // its DEVMODE cannot be read
  PR_E_PAPER = 0x80040209,       // the paper of a setup is not on the printer
  PR_E_INVALIDARG = 0x80070057,  // a bad record number
  PR_E_OUTOFMEMORY = 0x8007000E,
};

constexpr uint32_t kSetupDbMagic = 0xFF004342;
constexpr uint16_t kSetupDbKind = 36;
// The most bytes a setup database may hold.
constexpr size_t kSetupDbMaxBytes = 64u << 20;

struct PRSETUPSTR {
  std::u16string setupName;
  std::u16string driverName;
  std::u16string driverFile;
  Bytes devMode;
  uint64_t timeSaved = 0;
  int32_t modified = 0;
  std::u16string paperName;
  int32_t paperWidth = 0;
  int32_t paperLength = 0;
};

// A paper of a printer (number, name, size in tenths of a millimetre) and
// a form (name, size in thousandths of a millimetre).
struct PRPAPER {
  int32_t number = 0;
  std::u16string name;
  int32_t width = 0, length = 0;
};
struct PRFORM {
  std::u16string name;
  int32_t width = 0, length = 0;
};

// What the store and the engine ask of the printing system.
class PRPRINTERSYS {
 public:
  virtual ~PRPRINTERSYS() = default;
  // The installed printers: (name, spooler text as "spooler,port").
  virtual std::vector<std::pair<std::u16string, std::u16string>> Printers() = 0;
  virtual bool Exists(const std::u16string& printer) = 0;
  // The driver's name and path; false when they cannot be read.
  virtual bool Driver(const std::u16string& printer, std::u16string* name, std::u16string* path) = 0;
  // The printer's default DEVMODE; false when it cannot be read.
  virtual bool DefaultDevMode(const std::u16string& printer, Bytes* out) = 0;
  // The paper lists (numbers, names, sizes) as one list; false when a list
  // cannot be read or the three differ in length.
  virtual bool Papers(const std::u16string& printer, std::vector<PRPAPER>* out) = 0;
  // The forms; false when the printer cannot be opened.
  virtual bool Forms(const std::u16string& printer, std::vector<PRFORM>* out) = 0;
  // Prints a 24-bit image (rows bottom-up as a BMP stores them) stretched
  // onto the rectangle (1/1000 inch from the paper's corner) on a page of
  // the DEVMODE's paper; 1 once the page was started.
  virtual int32_t PrintBitmap(const std::u16string& printer, const Bytes& devMode, const uint8_t* pixels,
                              int32_t width, int32_t height, int32_t stride, const int32_t rect[4],
                              const std::u16string& document) = 0;
  // The driver's own settings dialog on the DEVMODE; true on OK with the
  // DEVMODE changed in place.
  virtual bool PropertiesDialog(uintptr_t window, const std::u16string& printer, Bytes* devMode) = 0;
  // The current local time as a file time (100 ns since 1601).
  virtual uint64_t LocalFileTime() = 0;
};

class prSetupStore {
 public:
  std::vector<PRSETUPSTR> records;

  // Reads a database into the store; on an error the records read so far
  // stay. minor and major get the file's versions (0 when unread).
  uint32_t Read(const std::string& path, uint16_t* minor = nullptr, uint16_t* major = nullptr);
  uint32_t Parse(const uint8_t* data, size_t size, uint16_t* minor = nullptr, uint16_t* major = nullptr);
  // Writes every record, or only the modified ones; with nothing to write
  // the file is not touched and the answer is 0. The file is replaced in
  // one rename, never through a link.
  uint32_t Write(const std::string& path, bool modifiedOnly) const;
  static std::string Serialise(const std::vector<const PRSETUPSTR*>& records);
  // Reads a file into a temporary store and stores its records here when
  // it is of version 2.1 or later; older files are read and ignored.
  uint32_t Merge(const std::string& path, PRPRINTERSYS* sys);
  // The next record after `after` (-1: from the start) of the driver
  // (spaces removed, case ignored), the setup name (case ignored, when
  // given) and the DEVMODE numbers (each -1 for any); -1 when none.
  int32_t Find(int32_t after, const std::u16string& driver, const char16_t* setupName, int32_t driverVersion,
               int32_t publicSize, int32_t privateSize) const;
  // Adds or updates the setup of a driver with a DEVMODE; the record
  // number. paper: the paper named by a merged record (else looked up on
  // the printer).
  int32_t Store(PRPRINTERSYS* sys, const std::u16string& printer, const std::u16string& driver,
                const std::u16string& driverPath, const Bytes& devMode, const char16_t* setupName,
                const PRSETUPSTR* paper = nullptr);
};

// Makes a driver-specific paper of a DEVMODE the printer's own: by name,
// else by its size. True when the DEVMODE needs nothing or got the paper;
// false (PR_E_PAPER for the caller) with the paper dropped.
bool prResolvePaper(PRPRINTERSYS* sys, const std::u16string& printer, Bytes* devMode, const std::u16string& paperName,
                    int32_t paperWidth, int32_t paperLength);

// The printer's driver name, path and default DEVMODE.
uint32_t prLoadPrinterDriver(PRPRINTERSYS* sys, const std::u16string& printer, std::u16string* driver,
                             std::u16string* path, Bytes* devMode);

// Text helpers shared with the engine.
bool SameNoCase(const std::u16string& a, const std::u16string& b);
std::u16string WithoutSpaces(const std::u16string& s);

}  // namespace flashcd
