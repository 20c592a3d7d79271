// The gallery library: the online content control "BCGalleryWindowClass"
// that shows the content service's gallery page, downloads the package a
// page picks in a progress dialog and hands it to the designer's monitor;
// the reader of the gallery listing the service answers; and the offer
// pages of the web-board folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bcbcc/announcement.h"
#include "bcbcc/basicdialog.h"
#include "bcbcc/gallery.h"
#include "gxwin/progress.h"
#include "gxwin/webbrowser.h"

// Messages the control takes.
enum : uint32_t {
  BCGW_CLOSE = 1025,         // the monitor is told the gallery closes; 0
  BCGW_SETURL = 1026,        // lParam: the page address; 0
  BCGW_GETPACKAGE = 1027,    // wParam: buffer size in characters, lParam: buffer; 1, or 0 before any install
  BCGW_SETMONITOR = 1028,    // lParam: bcIGalleryMonitor*, a reference kept; 0
  BCGW_SETLOCALPATH = 1029,  // lParam: the folder that receives downloads (at most 260 characters); 0
  // wParam: an item's position on the page (from 0): its link is followed
  // as a click on it does; 1 when there is such an item.
  BCGW_PICKITEM = 1030,
};
// Notifications of the browser child (WM_COMMAND, child id 1): the page was
// loaded (103), loading it failed (106).
enum : uint16_t { BCGW_PAGE_LOADED = 103, BCGW_PAGE_FAILED = 106 };
// The install dialog's template id and its controls.
enum : int32_t { BCGW_INSTALL_DIALOG = 9, BCGW_CAPTION_ID = 1004, BCGW_PROGRESS_ID = 1003 };

// The module of the gallery library (its texts and dialog templates).
BCAPI HINSTANCE bcGalleryInstance();

// ---------------------------------------------------------------------------
// Gallery listing. The service answers the page address with a listing:
// UTF-8 lines ending in a line feed, the first "KVGALLERY 1", then one item
// a line: the package file name, a tab, the package's download address
// (http://), a tab, the title shown. The control shows the items as its
// page. A listing is read as far as it is sound: the first damaged line
// (a missing field, a name with a folder in it, an address that is not
// http, a field too long, a control character or broken UTF-8, a last line
// cut short) ends it, and the items before it are kept.
struct BCGALLERYITEM {
  std::u16string name;
  std::u16string url;
  std::u16string title;
};
enum : size_t {
  BCGALLERY_MAX_LISTING_BYTES = 1u << 20,
  BCGALLERY_MAX_ITEMS = 1000,
  BCGALLERY_MAX_NAME = 260,
  BCGALLERY_MAX_URL = 1024,
  BCGALLERY_MAX_TITLE = 260,
};
// 1 with the items read (up to the first damaged line); 0 with none when
// the text is not a listing (no header, or longer than the limit).
BCAPI BOOL bcReadGalleryListing(const char* text, size_t length, std::vector<BCGALLERYITEM>* items);
// The page the control shows for the items: an element with the id
// "gallery" holding one link per item (class "item", the attributes
// "data-package" and "data-url", the title as its text).
BCAPI std::string bcGalleryPage(const std::vector<BCGALLERYITEM>& items);
// Whether a package name is a plain file name (no folder, no "." or "..",
// no control character, at most 260 characters).
BCAPI BOOL bcGalleryPlainName(const char16_t* name);

// ---------------------------------------------------------------------------
// One gallery control.
class BCAPI bcGalleryWindow final : public GXWebBrowser_Invoke {
 public:
  explicit bcGalleryWindow(HWND control);

  // A visible top-level gallery window, 740 by 550 at 0, 0.
  static HWND Open(HINSTANCE module, HWND parent);
  static LRESULT WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

  int32_t QueryInterface(const GUID& id, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  const char16_t* const* GetInvokeStrings() override;
  BOOL InvokeProc(HWND window, int32_t index, GXJsonString* first, GXJsonString* second,
                  GXJsonString* answer) override;

  BOOL Create();
  LRESULT OnCommand(HWND child, int32_t id, int32_t code);
  void HandleError();
  void Close();
  void SetURL(const char16_t* url);
  BOOL GetPackage(int32_t size, char16_t* buffer) const;
  void SetMonitor(bcIGalleryMonitor* monitor);
  void SetLocalPath(const char16_t* path);
  BOOL PickItem(int32_t position);
  HWND Browser() const { return browser_; }

 private:
  ~bcGalleryWindow();
  HWND control_;
  HWND browser_;
  int32_t count_ = 1;
  char16_t package_[261] = {};
  bcIGalleryMonitor* monitor_ = nullptr;
  char16_t localPath_[261] = {};
  int32_t errorShown_ = 0;
};

// The progress record handed to the install dialog (as the package
// updater's): files, the length of the answer (0 when unknown), 0, bytes
// received so far.
struct BCGALLERYPROGRESS {
  int32_t totalFiles;
  int32_t totalBytes;
  int32_t reserved;
  int32_t received;
};

// The download of one package, in a modal progress dialog. Results: 1
// downloaded, 0 cancelled, 2 failed.
class BCAPI bcGalleryInstallDialog : public bcBasicDialog {
 public:
  bcGalleryInstallDialog();
  ~bcGalleryInstallDialog() override;
  bcGalleryInstallDialog(const bcGalleryInstallDialog&) = delete;
  bcGalleryInstallDialog& operator=(const bcGalleryInstallDialog&) = delete;

  // Each text is taken only when it has at most 260 characters.
  BOOL SetURL(const char16_t* url);
  BOOL SetCaption(const char16_t* caption);
  BOOL SetLocalPath(const char16_t* path);
  void SetMonitor(bcIGalleryMonitor* monitor);
  const char16_t* GetDownloadedFile() const { return downloaded_; }

  int32_t OnCancel(HWND dialog) override;
  int32_t OnApply(HWND dialog) override;
  int32_t OnShowWindow(HWND dialog, WPARAM shown, LPARAM status) override;
  int32_t OnInitDialog(HWND dialog, HWND focus, LPARAM value) override;
  int32_t OnMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) override;
  int32_t OnClick(HWND dialog, HWND control, int32_t id) override;
  // Moves the bar (0 ... 1000), lets pending messages run; the cancel flag.
  virtual int32_t UpdateProgress(const BCGALLERYPROGRESS* progress);

 private:
  void Download();
  char16_t url_[261] = {};
  char16_t caption_[261] = {};
  char16_t localPath_[261] = {};
  char16_t downloaded_[261] = {};
  int32_t cancel_ = 0;
  int32_t downloading_ = 0;
  bcIGalleryMonitor* monitor_ = nullptr;
};

// The notice a page hands the install dialog (WM_NOTIFY, first parameter
// 1): code 2 progress (data a BCGALLERYPROGRESS), code 3 a page note (data
// two texts of 32 characters, one after the other).
struct BCGALLERYNOTIFY {
  int32_t code;
  void* data;
};

// ---------------------------------------------------------------------------
// Offer pages of the user's web-board folder, shown in the gallery
// library's own page dialog (template 101 of this module, as the core
// classes' announcement dialog, whose page command is "close").
class BCAPI bcWebboardDialog : public bcAnnouncementDialog {
 public:
  const char16_t* const* GetInvokeStrings() override;
};

extern "C" {
// The offer the updater left: its announcement when it named one (shown
// once: the key is cleared), else its splash page; the page shown becomes
// the last offer. Nothing is shown when neither is named. 1 when a page
// dialog ran over the owner.
BCAPI int32_t gxShowOffers(HWND owner);
// The last offer again ("body.html" when none was recorded), shown
// whether or not its file exists. 1 when a page dialog ran.
BCAPI int32_t gxShowLastOffer(HWND owner);
}
