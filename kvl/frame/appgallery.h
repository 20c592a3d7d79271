// The gallery monitor and the online content dialog: the designer's side of
// the gallery control, which asks where a downloaded package belongs,
// whether it is already there, and hands it on as a content item.
#pragma once

#include <cstdint>

#include "bcbcc/gallery.h"
#include "gxwin/gxwin.h"

struct VIEWSTR;
struct LAYOUTSETSTR;

// The online content dialog and its gallery control.
enum : int32_t { APP_GALLERY_DIALOG = 1198, APP_GALLERY_CONTROL = 10 };

// The kind of content a package file name stands for, by its extension
// (without case): 1 a background (".bcb"), 2 a picture (".jpg", ".png",
// ".svg"), 0 a template document (the template extension), -1 anything
// else, no extension, or a name that is not a plain file name.
int32_t appGalleryContentKind(const char16_t* name);
// The local path of a package (261 units): its kind's folder, made when
// missing, joined with the name; 0 and an empty text when there is none.
int32_t appGalleryLocalPath(const char16_t* name, char16_t* out);

class kvGalleryMonitor final : public bcIGalleryMonitor {
 public:
  // The count starts at 1, the creator's reference.
  kvGalleryMonitor(VIEWSTR* view, LAYOUTSETSTR* layoutSet, const char16_t* linkKey);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT PageNote(GXCSTR a, GXCSTR b) override;
  HRESULT PackageInstalled(GXCSTR package, GXCSTR downloadedFile) override;
  HRESULT OpenPackage(GXCSTR package) override;
  HRESULT IsPackagePresent(GXCSTR package, int32_t* present) override;
  HRESULT CloseGallery() override;

 private:
  ~kvGalleryMonitor() = default;
  // Sends command 4054 for the path; the answer (0: taken).
  LRESULT SendInstallRequest(int32_t kind, const char16_t* path);
  int32_t count_ = 1;
  VIEWSTR* view_;
  LAYOUTSETSTR* layoutSet_;
  const char16_t* linkKey_;
};

// The monitor of the open dialog (null when none) and the dialog's window.
kvGalleryMonitor* appCurrentGalleryMonitor();
HWND appGalleryDialogWindow();
