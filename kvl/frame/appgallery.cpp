// The gallery monitor and the online content dialog (1198): where a
// package from the gallery belongs, whether it is there, handing it on as
// a content item (command 4054), and the dialog around the gallery control
// with its remembered size.
#include "appgallery.h"
#include "frame/frameservices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "appcfg.h"
#include "appentry.h"
#include "appframe.h"
#include "apppages.h"
#include "bcbcc/basicdialog.h"
#include "bcgallery/gallerywin.h"
#include "doc/frameservices.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/temppath.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

constexpr uint32_t kCmdContentItem = 4054;
constexpr char16_t kSizeProp[] = u"WebGallerySizeData";
constexpr char16_t kSection[] = u"BCPlumerix";
constexpr char16_t kWidthKey[] = u"TarnwellDlgWid";
constexpr char16_t kHeightKey[] = u"TarnwellDlgHgt";
// The value is above the int32_t maximum, so the unsigned literal is cast; the result is negative,
// as a failed HRESULT has to be.
constexpr int32_t E_NOINTERFACE_CODE = static_cast<int32_t>(0x80004002u);

// Holds the creator's reference from the time TarnwellDialog makes the monitor until
// appReleaseGalleryMonitor gives it up.
kvGalleryMonitor* g_monitor = nullptr;
// Borrowed from TarnwellDialog's caller for the length of the modal run and set back to null
// afterwards.
const char16_t* g_linkKey = nullptr;
HWND g_dialog;

// The install request: the kind, then the local path.
struct INSTALLREQUEST {
  int32_t kind;
  // 260 units and the terminator; SendInstallRequest cuts a longer path to fit.
  char16_t path[261];
};

// The dialog's sizes as it opened, kept as a window property.
struct SIZERECORD {
  RECT window;
  RECT client;
  RECT gallery;
  // One reference for the window property and one for each OnInitDialog or OnMessage call at work
  // on the record.
  int32_t count;
  HWND dialog;
};

void Hold(SIZERECORD* r) {
  if (r) ++r->count;
}
// The last reference deletes the record. The property is taken off first, but only while the
// window lives and still points at this very record, so another record's property is left alone.
void Drop(SIZERECORD* r) {
  if (!r || --r->count > 0) return;
  if (IsWindow(r->dialog) && GetProp(r->dialog, kSizeProp) == reinterpret_cast<intptr_t>(r))
    RemoveProp(r->dialog, kSizeProp);
  delete r;
}

// Folds A to Z only ('A', 65, becomes 97); other letters compare as they stand, whatever the
// locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Read from the program's string 1889; a string that is missing or empty falls back to ".kvt".
std::u16string TemplateExtension() {
  char16_t ext[16] = {0};
  if (!gxLoadString(gxGetAppRes(), 1889, ext, 16) || !ext[0]) return u".kvt";
  return ext;
}

// Keeps the item's right and bottom distances to the client edges as they
// were when the dialog opened.
void AlignRightBottom(HWND item, const RECT& client0, const RECT& item0, const RECT& client) {
  // With client0.right 500, item0.right 490 and client.right 600 the distance is 10 and right
  // becomes 590: the width grows by the client's 100. Measuring from the opening sizes each time
  // keeps rounding or clamping in earlier resizes from adding up.
  const int32_t right = client.right - (client0.right - item0.right);
  const int32_t bottom = client.bottom - (client0.bottom - item0.bottom);
  MoveWindow(item, item0.left, item0.top, right - item0.left, bottom - item0.top, 1);
}

class GalleryDialog final : public bcBasicDialog {
 public:
  int32_t OnInitDialog(HWND dialog, HWND focus, LPARAM value) override {
    bcBasicDialog::OnInitDialog(dialog, focus, value);
    // CloseGallery reaches the dialog through this global, so it is set before the control gets
    // its monitor.
    g_dialog = dialog;
    CenterDialog(dialog);
    HWND gallery = FindControl(dialog, APP_GALLERY_CONTROL);
    char16_t url[1024] = {0};
    char16_t temp[261] = {0};
    gxGetTempPath(temp, 261);
    appBuildWebLink(g_linkKey ? g_linkKey : u"tarnwell-template", url, 1024, nullptr);
    kvos::Trace("frame: online content " + kvos::ToUtf8(url));
    SendMessage(gallery, BCGW_SETURL, 0, reinterpret_cast<LPARAM>(url));
    SendMessage(gallery, BCGW_SETLOCALPATH, 0, reinterpret_cast<LPARAM>(temp));
    // Cast to the interface before it becomes an integer: an LPARAM carries no type, so the
    // pointer must already be the one the receiver reads it back as.
    SendMessage(gallery, BCGW_SETMONITOR, 0, reinterpret_cast<LPARAM>(static_cast<bcIGalleryMonitor*>(g_monitor)));
    // The property's reference and this message's.
    record_ = new SIZERECORD{};
    record_->count = 2;
    record_->dialog = dialog;
    // The property is set before the move below, so a WM_SIZE arriving from that move finds the
    // record in OnMessage.
    SetProp(dialog, kSizeProp, reinterpret_cast<intptr_t>(record_));
    GetWindowRect(dialog, &record_->window);
    GetClientRect(dialog, &record_->client);
    if (gallery) GetWindowRect(gallery, &record_->gallery);
    const int32_t width0 = record_->window.right - record_->window.left;
    const int32_t height0 = record_->window.bottom - record_->window.top;
    // The opening size is the default, so without a saved size the comparison below finds no
    // difference and the dialog stays where CenterDialog put it.
    const int32_t width = gxGetCfgInt(kSection, kWidthKey, width0);
    const int32_t height = gxGetCfgInt(kSection, kHeightKey, height0);
    if (width != width0 || height != height0) {
      RECT frame{};
      GetWindowRect(mnhWndFrame, &frame);
      // Centred on the main frame: a frame from 100 to 1100 and a width of 400 give a left edge of
      // (100 + 1100 - 400) / 2 = 400.
      MoveWindow(dialog, (frame.left + frame.right - width) / 2, (frame.top + frame.bottom - height) / 2, width,
                 height, 1);
    }
    // Gives up this call's reference, 2 to 1; the property's stays until Destroyed.
    Drop(record_);
    return 1;
  }

  int32_t OnMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) override {
    // Null until OnInitDialog has set the property, so an earlier WM_SIZE neither moves the
    // gallery nor overwrites the saved size.
    SIZERECORD* r = IsWindow(window_) ? reinterpret_cast<SIZERECORD*>(GetProp(window_, kSizeProp)) : nullptr;
    Hold(r);
    if (message == WM_SIZE && r) {
      RECT client{}, now{};
      GetClientRect(window_, &client);
      if (HWND gallery = FindControl(window_, APP_GALLERY_CONTROL))
        AlignRightBottom(gallery, r->client, r->gallery, client);
      GetWindowRect(window_, &now);
      // Saves the whole window's size, not the client's, because OnInitDialog passes the value to
      // MoveWindow, which takes outer sizes.
      gxWriteCfgInt(kSection, kWidthKey, now.right - now.left);
      gxWriteCfgInt(kSection, kHeightKey, now.bottom - now.top);
    }
    Drop(r);
    return bcBasicDialog::OnMessage(dialog, message, wParam, lParam);
  }

  // Both buttons go on to OnApply and OnCancel, which (as the close box and
  // the monitor's close) end the dialog with 1.
  int32_t OnClick(HWND, HWND, int32_t) override { return 0; }
  int32_t OnApply(HWND dialog) override {
    EndDialog(dialog, 1);
    return 1;
  }
  int32_t OnCancel(HWND dialog) override {
    EndDialog(dialog, 1);
    return 1;
  }

  // The window is gone: the property's reference goes with it.
  void Destroyed() {
    if (record_) {
      // With the handle emptied, Drop skips the property calls and just deletes the record.
      record_->dialog = HWND();
      Drop(record_);
    }
    record_ = nullptr;
    g_dialog = HWND();
  }

 private:
  SIZERECORD* record_ = nullptr;
};

const BCDLGCONTROL kDialogControls[] = {
    {APP_GALLERY_CONTROL, u"BCGalleryWindowClass", u"", 0x50000000u, 0, 0, 494, 300},
    {1, u"BCBUTTON", u"&Close", 0x50010001u, 380, 308, 50, 14},
    {2, u"BCBUTTON", u"Cancel", 0x50010000u, 436, 308, 50, 14},
};
const BCDLGTEMPLATE kDialogTemplates[] = {
    {APP_GALLERY_DIALOG, u"Tarnwell", 494, 328, kDialogControls, 3},
};

}  // namespace

// The last dot decides: "a.bcb.PNG" gives ".PNG" and so 2. The template extension is compared
// last, so a fixed extension wins should the two ever be equal.
int32_t appGalleryContentKind(const char16_t* name) {
  if (!bcGalleryPlainName(name)) return -1;
  const std::u16string n = name;
  const size_t dot = n.rfind(u'.');
  if (dot == std::u16string::npos) return -1;
  const std::u16string ext = n.substr(dot);
  if (SameNoCase(ext, u".bcb")) return 1;
  if (SameNoCase(ext, u".jpg") || SameNoCase(ext, u".png") || SameNoCase(ext, u".svg")) return 2;
  if (SameNoCase(ext, TemplateExtension())) return 0;
  return -1;
}

// The text is emptied before anything can fail, so callers may test either the answer or the text.
// Asking for a path has a side effect: the kind's folder is created if it is missing.
int32_t appGalleryLocalPath(const char16_t* name, char16_t* out) {
  if (!out) return 0;
  out[0] = 0;
  const int32_t kind = appGalleryContentKind(name);
  const char16_t* folder = kind == 1   ? appOptions.onlineBackgroundDir
                           : kind == 2 ? appOptions.onlineClipartDir
                           : kind == 0 ? appOptions.onlineDir
                                       : nullptr;
  if (!folder || !folder[0]) return 0;
  if (!gxDirExists(folder) && !gxCreateDirectoryRecursive(folder)) return 0;
  if (!gxDirExists(folder)) return 0;
  char16_t path[261] = {0};
  if (!gxAppendToPath(folder, path, name) || !path[0]) return 0;
  // Copies the whole buffer, not just the text, so the caller's buffer must hold all 261 units.
  std::memcpy(out, path, sizeof path);
  out[260] = 0;
  return 1;
}

kvGalleryMonitor::kvGalleryMonitor(VIEWSTR* view, LAYOUTSETSTR* layoutSet, const char16_t* linkKey)
    : view_(view), layoutSet_(layoutSet), linkKey_(linkKey) {}

// Answers to two ids with the same pointer and adds a reference the caller must release; for other
// ids the pointer is left null.
HRESULT kvGalleryMonitor::QueryInterface(const GUID& iid, void** out) {
  if (!out) return E_NOINTERFACE_CODE;
  *out = nullptr;
  static const GUID unknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  const auto same = [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; };
  if (!same(iid, unknown) && !same(iid, IID_bcIGalleryMonitor)) return E_NOINTERFACE_CODE;
  *out = static_cast<bcIGalleryMonitor*>(this);
  AddRef();
  return 0;
}

ULONG kvGalleryMonitor::AddRef() { return static_cast<ULONG>(++count_); }

ULONG kvGalleryMonitor::Release() {
  // The new count is kept in a local because count_ is gone once the object has deleted itself.
  const int32_t n = --count_;
  if (n == 0) delete this;
  return static_cast<ULONG>(n < 0 ? 0 : n);
}

HRESULT kvGalleryMonitor::PageNote(GXCSTR, GXCSTR) { return 0; }

// A 0 means the item was taken; a kind below 0 or a missing target window answers 1, which callers
// treat like a refusal.
LRESULT kvGalleryMonitor::SendInstallRequest(int32_t kind, const char16_t* path) {
  if (kind < 0) return 1;
  INSTALLREQUEST request{};
  request.kind = kind;
  const size_t n = std::min<size_t>(path ? std::char_traits<char16_t>::length(path) : 0, 260);
  if (n) std::memcpy(request.path, path, n * sizeof(char16_t));
  // Prefers the parent of the view's window; without a view, or once its window is gone, the main
  // frame gets the command.
  HWND target = view_ && IsWindow(view_->window) ? GetParent(view_->window) : mnhWndFrame;
  // Nobody to take the item: it was not taken.
  if (!IsWindow(target)) return 1;
  kvos::Trace("frame: gallery item " + std::to_string(kind) + " " + kvos::ToUtf8(request.path));
  // SendMessage returns only after the handler has run, so the request may live on this stack; a
  // posted message would outlive it.
  return SendMessage(target, WM_COMMAND, kCmdContentItem, reinterpret_cast<LPARAM>(&request));
}

// Moves the download to its local path and offers it from there. If taken, the dialog closes; if
// refused, the moved file is removed. Without a local path or a successful move nothing is
// offered. The control gets 0 in each case.
HRESULT kvGalleryMonitor::PackageInstalled(GXCSTR package, GXCSTR downloadedFile) {
  char16_t local[261] = {0};
  bool moved = false;
  if (appGalleryLocalPath(package, local) && downloadedFile)
    moved = gxMoveFile(downloadedFile, local) != 0;
  if (!moved) return 0;
  if (SendInstallRequest(appGalleryContentKind(package), local) == 0) {
    CloseGallery();
  } else {
    gxRemove(local);
  }
  return 0;
}

// Offers the package at its local path without moving anything first. As in PackageInstalled,
// taking it closes the dialog and a refusal deletes the local file.
HRESULT kvGalleryMonitor::OpenPackage(GXCSTR package) {
  const int32_t kind = appGalleryContentKind(package);
  if (kind < 0) return 0;
  char16_t local[261] = {0};
  appGalleryLocalPath(package, local);
  if (SendInstallRequest(kind, local) == 0) {
    CloseGallery();
  } else if (local[0]) {
    std::remove(kvos::ToUtf8(local).c_str());
  }
  return 0;
}

HRESULT kvGalleryMonitor::IsPackagePresent(GXCSTR package, int32_t* present) {
  char16_t local[261] = {0};
  const int32_t there = appGalleryLocalPath(package, local) && gxFileExists(local) ? 1 : 0;
  if (present) *present = there;
  return 0;
}

HRESULT kvGalleryMonitor::CloseGallery() {
  if (IsWindow(g_dialog)) {
    HWND button = bcBasicDialog::FindControl(g_dialog, 1);
    // Acts as a press of button 1, Close, so the dialog ends through OnApply like a user's click
    // instead of being destroyed under its modal loop.
    SendMessage(g_dialog, WM_COMMAND, MAKEWPARAM(1, 5), static_cast<LPARAM>(button.id));
  }
  return 0;
}

// Adds no reference: a caller that keeps the pointer past the dialog needs its own AddRef.
kvGalleryMonitor* appCurrentGalleryMonitor() { return g_monitor; }
HWND appGalleryDialogWindow() { return g_dialog; }

void appReleaseGalleryMonitor() {
  if (!g_monitor) return;
  kvGalleryMonitor* m = g_monitor;
  // Cleared before Release, so the global never points at a deleted monitor and a second call,
  // such as the one in appExit, does nothing.
  g_monitor = nullptr;
  m->Release();
}

// Runs the dialog modally and answers 0 whether or not it was shown. The monitor and link key must
// be set before DoModal, because OnInitDialog reads both.
int32_t app::TarnwellDialog(VIEWSTR* view, LAYOUTSETSTR* layoutSet, const char16_t* linkKey) {
  if (!winOnlineConnectDialog(mnhWndFrame)) return 0;
  bcRegisterDialogTemplates(gxGetAppRes(), kDialogTemplates, 1);
  appReleaseGalleryMonitor();
  g_monitor = new kvGalleryMonitor(view, layoutSet, linkKey);
  g_linkKey = linkKey;
  {
    GalleryDialog dialog;
    dialog.DoModal(gxGetAppRes(), mnhWndFrame, APP_GALLERY_DIALOG);
    dialog.Destroyed();
  }
  g_dialog = HWND();
  g_linkKey = nullptr;
  // Gives up only the creator's reference; a holder that added its own keeps the monitor alive
  // until it releases it.
  appReleaseGalleryMonitor();
  return 0;
}
