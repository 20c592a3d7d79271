// The Labelflash drive contract: LlsInit creates a drive object that lists
// the Labelflash drives of the machine, answers queries on them and writes
// one label at a time. The drive module (llsbridgeNT.so) and its proxy
// (llsbridgesvr.so) both export it.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// {12B4B8E0-0BCF-48AD-9A9F-2D0DC2476F94}
inline constexpr GUID IID_ILlsDrive = {0x12B4B8E0, 0x0BCF, 0x48AD, {0x9A, 0x9F, 0x2D, 0x0D, 0xC2, 0x47, 0x6F, 0x94}};
// {00000000-0000-0000-C000-000000000046}
inline constexpr GUID IID_IUnknown_Lls = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Answers of the drive objects.
enum : uint32_t {
  LLS_S_OK = 0x00000000,
  LLS_S_FALSE = 0x00000001,         // write still running; no Labelflash disc
  LLS_E_NOPAGE = 0x80040201,        // the drive's vendor page 0x2D cannot be read
  LLS_E_SPEED = 0x80040202,         // speed entry out of range or invalid; rotation speed 0
  LLS_E_SPACING = 0x80040203,       // the page's ring spacing is 0
  LLS_E_RADIUS = 0x80040204,        // inner or outer radius outside 22 to 59 mm
  LLS_E_OPENFILE = 0x80040205,      // the bitmap file cannot be opened
  LLS_E_BITMAP = 0x80040206,        // the file is not an accepted bitmap
  LLS_E_WRITE = 0x80040208,         // the drive refused a WRITE
  LLS_E_ABORTED = 0x8004020A,       // the write was stopped by Abort
  LLS_E_NOLAYER = 0x8004020B,       // no pass-through layer or no adapters
  LLS_E_NOMODULE = 0x8004020C,      // no drive module reachable
  LLS_E_LOCKED = 0x8004020D,        // the drive is already locked by this writer
  LLS_E_NOTLOCKED = 0x8004020E,     // unlock of a drive that is not locked
  LLS_E_NOINTERFACE = 0x80004002,
  LLS_E_FAIL = 0x80004005,
  LLS_E_OUTOFMEMORY = 0x8007000E,
  LLS_E_INVALIDARG = 0x80070057,
};

inline constexpr HRESULT LlsCode(uint32_t code) { return static_cast<HRESULT>(code); }

class ILlsDrive {
 public:
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT EnumDrives(int32_t driveNo, char16_t* name, int32_t length) = 0;
  virtual HRESULT PrintBitmap(int32_t deviceNo, int32_t rotEncSpeed, int32_t overlap,
                              const char16_t* pBitmapFileName) = 0;
  virtual HRESULT GetProgress(int32_t* pPercentComplete) = 0;
  virtual HRESULT Abort() = 0;
  virtual HRESULT GetTimeEstimate(int32_t driveNo, int32_t rotEncSpeed, int32_t overlap, double* pTime) = 0;
  virtual HRESULT IsLlsDiscLoaded(int32_t driveNo) = 0;
  virtual HRESULT GetDriveCount(int32_t* pCount) = 0;
  virtual HRESULT EnumDiskSpeeds(int32_t driveNo, int32_t speedNo, char16_t* speed, int32_t length) = 0;
  virtual HRESULT EnumDriveInfo(int32_t driveNo, char16_t* vendor, int32_t vendorLength, char16_t* product,
                                int32_t productLength, char16_t* revision, int32_t revisionLength) = 0;

 protected:
  ~ILlsDrive() = default;
};

typedef HRESULT (*LlsInitFn)(const GUID* iid, ILlsDrive** drive);

// The file names the modules are loaded by.
#define LLS_DRIVE_MODULE "llsbridgeNT.so"
#define LLS_LAYER_MODULE "aspipo.so"
#define LLS_PROXY_MODULE "llsbridgesvr.so"

// GUIDs compared as the system's UUID comparison does: 0 when equal.
inline int32_t LlsUuidCompare(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1 ? -1 : 1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2 ? -1 : 1;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3 ? -1 : 1;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i] ? -1 : 1;
  return 0;
}

// Checks the interface identifier and makes a drive object with its drive
// list (count 1) in *drive.
extern "C" __attribute__((visibility("default"))) HRESULT LlsInit(const GUID* iid, ILlsDrive** drive);
