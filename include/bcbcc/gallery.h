// Gallery library of the core classes: the online content window and the
// monitor interface the designer implements for it.
//
// Declarations only: the gallery library defines them.
#pragma once

#include "gxmemman/gxbase.h"

// Interface identifier {2F803FD1-7E3C-4228-A5E2-6756F20CAE18}.
inline constexpr GUID IID_bcIGalleryMonitor = {
    0x2F803FD1, 0x7E3C, 0x4228, {0xA5, 0xE2, 0x67, 0x56, 0xF2, 0x0C, 0xAE, 0x18}};

// The monitor the designer hands to the gallery window. Reference-counted;
// every operation but AddRef and Release returns an HRESULT, 0 meaning
// success. Slot order is fixed.
class bcIGalleryMonitor {
 public:
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // A note from a page; success means the note was handled.
  virtual HRESULT PageNote(GXCSTR a, GXCSTR b) = 0;
  // A package was downloaded; the monitor takes over the file.
  virtual HRESULT PackageInstalled(GXCSTR package, GXCSTR downloadedFile) = 0;
  // The package is present locally: open it.
  virtual HRESULT OpenPackage(GXCSTR package) = 0;
  // Sets the flag non-zero when the package is present locally.
  virtual HRESULT IsPackagePresent(GXCSTR package, int32_t* present) = 0;
  // The gallery is closing.
  virtual HRESULT CloseGallery() = 0;

 protected:
  bcIGalleryMonitor() = default;
  ~bcIGalleryMonitor() = default;
};

extern "C" {
// Initialises the gallery library for the module; 0 makes the designer's
// initialisation fail.
GXAPI BOOL gxGalleryWindowInit(HINSTANCE instance);
// At exit.
GXAPI void gxGalleryWindowCleanup();
}
