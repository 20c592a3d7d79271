// The gallery control: a browser child showing the content service's
// gallery, its two page commands ("close", "InstallPackage"), and the
// install dialog that downloads a package with a progress bar.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bcbcc/bcsystem.h"
#include "bcgallery/gallerywin.h"
#include "gxmemman/http.h"
#include "gxwin/gxres.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

// Runs a gallery window around one browser child. An address handed to the window is either a
// local page, which the child loads itself, or an HTTP listing, which is fetched, parsed and
// turned into a page here. Page commands come back through InvokeProc, which asks the monitor
// about the package and, if it is not present, runs the modal install dialog. That dialog
// downloads into a new file and reports by its result: 1 for done, 2 for failed, 0 for cancelled.
// The window must be created after gxGalleryWindowInit, which registers its class.
extern const GXRESTABLE gxres_bcgallery;

namespace {

constexpr char16_t kClassName[] = u"BCGalleryWindowClass";
constexpr uint32_t kWmNotify = 0x004E;
constexpr int32_t kBrowserId = 1;
constexpr int32_t kErrorTitle = 104, kInstallFailed = 105, kUnavailable = 106, kDownloading = 103;
// How long a fetch of the gallery listing may take to connect.
constexpr uint32_t kConnectMs = 15000;

HINSTANCE g_module = nullptr;

bcGalleryWindow* ObjectOf(HWND w) { return reinterpret_cast<bcGalleryWindow*>(gxGetWindowData(w, 0)); }

// Copies at most size - 1 characters; false (and nothing copied) when the
// text does not fit.
bool CopyFits(char16_t* out, size_t size, const char16_t* text) {
  const size_t n = text ? std::char_traits<char16_t>::length(text) : 0;
  if (n + 1 > size) return false;
  if (n) std::memcpy(out, text, n * sizeof(char16_t));
  out[n] = 0;
  return true;
}

// The size counts the terminator, so at most size - 1 characters come back. A text that cannot be
// loaded gives an empty string.
std::u16string LoadText(uint32_t id, int32_t size) {
  std::u16string s(static_cast<size_t>(size), u'\0');
  const int32_t n = gxLoadString(bcGalleryInstance(), id, s.data(), size);
  s.resize(n > 0 ? static_cast<size_t>(std::min(n, size - 1)) : 0);
  return s;
}

bool IsHttp(const std::u16string& url) {
  if (url.size() < 7) return false;
  std::u16string head = url.substr(0, 7);
  for (char16_t& c : head)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return head == u"http://";
}

// Gathers the listing across callback calls. The flag records that the size limit was hit, so that
// SetURL can refuse the part already gathered.
struct Fetch {
  std::string bytes;
  bool tooLong = false;
};

// Returning 0 stops the transfer and 1 lets it go on. The limit is tested before appending, so the
// buffer never grows past BCGALLERY_MAX_LISTING_BYTES. Calls that carry no data are passed over.
int CollectListing(BCHTTPSTATUS* status, void* user) {
  Fetch* f = static_cast<Fetch*>(user);
  if (status->count && status->data) {
    if (f->bytes.size() + status->count > BCGALLERY_MAX_LISTING_BYTES) {
      f->tooLong = true;
      return 0;
    }
    f->bytes.append(static_cast<const char*>(status->data), status->count);
  }
  return 1;
}

// The progress callback of a package download.
int _bcGalleryHttpCallback(BCHTTPSTATUS* status, void* user) {
  // The user pointer must be the very bcGalleryInstallDialog pointer that Download registers,
  // because the cast back from void* is unchecked.
  auto* dialog = static_cast<bcGalleryInstallDialog*>(user);
  // The counts arrive unsigned but are kept signed, so they are capped: 3000000000 becomes
  // 2147483647 instead of a negative number.
  BCGALLERYPROGRESS p{1, static_cast<int32_t>(std::min<uint32_t>(status->length, INT32_MAX)), 0,
                      static_cast<int32_t>(std::min<uint32_t>(status->sofar, INT32_MAX))};
  // The two conventions are opposite: UpdateProgress answers nonzero to cancel, while the
  // connection expects 0 to stop.
  return dialog->UpdateProgress(&p) ? 0 : 1;
}

const BCDLGCONTROL kInstallControls[] = {
    {BCGW_CAPTION_ID, u"Static", u"", 0x50000000u, 7, 7, 219, 8},
    {BCGW_PROGRESS_ID, u"msctls_progress32", u"", 0x50800000u, 7, 17, 219, 6},
    {IDCANCEL, u"BCBUTTON", u"Cancel", 0x50010000u, 86, 30, 50, 14},
};
const BCDLGTEMPLATE kTemplates[] = {
    {BCGW_INSTALL_DIALOG, u"", 233, 51, kInstallControls, 3},
};

}  // namespace

// The resources and dialog templates are registered once, on the first call, and the handle is
// kept in a static; the button and browser classes are requested on every call. The copied page
// template is static too, so its address stays valid after the lambda has returned. Texts and
// dialogs in this module are looked up under the returned handle.
HINSTANCE bcGalleryInstance() {
  static HINSTANCE resources = [] {
    HINSTANCE h = gxRegisterResources(&gxres_bcgallery);
    bcRegisterDialogTemplates(h, kTemplates, 1);
    // The page dialog has the core classes' layout under this module's id.
    static const BCDLGTEMPLATE webboard = *bcAnnouncementTemplate();
    bcRegisterDialogTemplates(h, &webboard, 1);
    return h;
  }();
  gxRegisterButtonClass();
  gxRegisterWebBrowserClass();
  return resources;
}

// May be called again: the window class is registered only when it does not exist yet. The module
// is kept because Create needs it for the browser child.
BOOL gxGalleryWindowInit(HINSTANCE module) {
  g_module = module;
  bcGalleryInstance();
  gxRegisterButtonClass();
  gxRegisterProgressClasses();
  if (!gxClassExists(kClassName)) {
    GXWNDCLASS cls{0x0008, bcGalleryWindow::WindowProc, 1, module, kClassName};
    if (!gxRegisterClass(&cls)) return 0;
  }
  // The browser control the gallery hosts.
  return gxWebBrowserInit(module);
}

void gxGalleryWindowCleanup() { gxWebBrowserCleanup(); }

// ---------------------------------------------------------------------------
// bcGalleryWindow

bcGalleryWindow::bcGalleryWindow(HWND control) : control_(control) {}

bcGalleryWindow::~bcGalleryWindow() {
  if (monitor_) monitor_->Release();
}

// Opens a top-level gallery of 740 by 550; the second parameter is not used. The object behind the
// window is made while WM_CREATE is handled.
HWND bcGalleryWindow::Open(HINSTANCE module, HWND) {
  const RECT r{0, 0, 740, 550};
  return gxCreateWindow(kClassName, u"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, &r, HWND(), 0, module,
                        nullptr);
}

// Answers for IUnknown alone. A null out pointer gives E_POINTER; any other interface gives
// E_NOINTERFACE with the out pointer already cleared.
int32_t bcGalleryWindow::QueryInterface(const GUID& id, void** out) {
  if (!out) return static_cast<int32_t>(0x80004003u);
  *out = nullptr;
  if (!gxSameGuid(id, gxIID_IUnknown())) return static_cast<int32_t>(0x80004002u);
  *out = static_cast<GXWebBrowser_Invoke*>(this);
  AddRef();
  return 0;
}

uint32_t bcGalleryWindow::AddRef() { return static_cast<uint32_t>(++count_); }

// The new count is held in a local, because the member is gone once the object has deleted itself.
uint32_t bcGalleryWindow::Release() {
  const int32_t n = --count_;
  if (n == 0) delete this;
  return static_cast<uint32_t>(n < 0 ? 0 : n);
}

// The order is a contract with InvokeProc, which receives the position in this table: 0 is close
// and 1 is InstallPackage. The null ends the table.
const char16_t* const* bcGalleryWindow::GetInvokeStrings() {
  static const char16_t* const names[] = {u"close", u"InstallPackage", nullptr};
  return names;
}

// If the child cannot be made, browser_ stays empty and SetURL returns without doing anything.
// Otherwise the child is given this object as its command set.
BOOL bcGalleryWindow::Create() {
  RECT r{};
  GetClientRect(control_, &r);
  browser_ = gxCreateWindow(u"BCWebBrowserClass", u"TEST", WS_CHILD | WS_VISIBLE, &r, control_, kBrowserId,
                            g_module, nullptr);
  if (!browser_) return 0;
  SendMessage(browser_, GXWB_SETINVOKE, 0, reinterpret_cast<LPARAM>(static_cast<GXWebBrowser_Invoke*>(this)));
  return 1;
}

LRESULT bcGalleryWindow::OnCommand(HWND, int32_t id, int32_t code) {
  if (id != kBrowserId) return 0;
  if (code == BCGW_PAGE_LOADED) {
    // A page without the gallery element is not the gallery. A page whose
    // document cannot be had, or cannot be searched, is left as it is.
    GXHTMLDOCUMENT* document = nullptr;
    if (gxGetHTMLDocument(browser_, &document)) {
      GXWEBNODE* gallery = nullptr;
      // All three must hold: the search itself worked, it found no such element, and no error has
      // been shown by this window yet.
      if (gxFindHTMLElement(document, u"gallery", &gallery) && !gallery && !errorShown_) HandleError();
      gxReleaseHTMLDocument(document);
    }
    return 0;
  }
  if (code == BCGW_PAGE_FAILED) {
    if (!errorShown_) HandleError();
    return 1;
  }
  return 0;
}

// The close is posted, not called, so the handler that noticed the failure finishes before the
// monitor is told.
void bcGalleryWindow::HandleError() {
  const std::u16string text = LoadText(kUnavailable, 256), title = LoadText(kErrorTitle, 32);
  gxMessageBoxHelp(control_, text.c_str(), title.c_str(), 0, 0);
  errorShown_ = 1;
  PostMessage(control_, BCGW_CLOSE, 0, 0);
}

// The window does not destroy itself: closing only tells the monitor, and without a monitor
// nothing happens.
void bcGalleryWindow::Close() {
  if (monitor_) monitor_->CloseGallery();
}

// Both routes report failure by posting the browser's own page-failed command, so that every
// failure ends in OnCommand and is shown once at most. A null address counts as an empty one and
// takes the local route.
void bcGalleryWindow::SetURL(const char16_t* url) {
  if (!browser_) return;
  const std::u16string address = url ? url : u"";
  if (!IsHttp(address)) {
    // A local page: the browser child loads it itself.
    if (!SendMessage(browser_, GXWB_NAVIGATE, 0, reinterpret_cast<LPARAM>(address.c_str())))
      PostMessage(control_, WM_COMMAND, MAKEWPARAM(kBrowserId, BCGW_PAGE_FAILED), static_cast<LPARAM>(browser_.id));
    return;
  }
  // The service answers with a listing; its items become the page.
  char16_t server[512], object[1025];
  uint16_t port = 0;
  Fetch fetch;
  bool loaded = false;
  if (bcHttpConnection::CrackURL(address.c_str(), server, 512, object, 1025, &port)) {
    bcHttpConnection connection;
    connection.SetTimeout(kConnectMs);
    connection.SetCallback(CollectListing, &fetch);
    std::vector<BCGALLERYITEM> items;
    // With no target file the bytes reach only CollectListing. The flag is checked besides the
    // result of Get, so a listing that was cut at the limit is never parsed as if it were whole.
    if (connection.Get(server, object, port, nullptr) && !fetch.tooLong &&
        bcReadGalleryListing(fetch.bytes.data(), fetch.bytes.size(), &items)) {
      kvos::Trace("gallery: " + std::to_string(items.size()) + " item(s)");
      for (const BCGALLERYITEM& item : items) kvos::Trace("gallery: item " + kvos::ToUtf8(item.name));
      const std::string page = bcGalleryPage(items);
      // A listing with a sound header but no items still gives a page with the gallery element, so
      // an empty gallery is not an error.
      loaded = gxWebLoadPage(browser_, page.data(), page.size()) != 0;
    }
  }
  if (!loaded) {
    kvos::Trace("gallery: the page could not be loaded: " + kvos::ToUtf8(address));
    PostMessage(control_, WM_COMMAND, MAKEWPARAM(kBrowserId, BCGW_PAGE_FAILED), static_cast<LPARAM>(browser_.id));
  }
}

// A text too long for the buffer is cut: size 5 takes four characters and the terminator. Without
// a package the answer is 0 and the buffer stays untouched.
BOOL bcGalleryWindow::GetPackage(int32_t size, char16_t* buffer) const {
  if (!package_[0] || !buffer || size <= 0) return 0;
  const size_t n = std::min(std::char_traits<char16_t>::length(package_), static_cast<size_t>(size - 1));
  std::memcpy(buffer, package_, n * sizeof(char16_t));
  buffer[n] = 0;
  return 1;
}

// The new monitor is referenced before the old one is released, so setting the same monitor again
// cannot drop its last reference. Null just detaches.
void bcGalleryWindow::SetMonitor(bcIGalleryMonitor* monitor) {
  if (monitor) monitor->AddRef();
  if (monitor_) monitor_->Release();
  monitor_ = monitor;
}

// A path of more than 260 characters is refused silently and the earlier one stays.
void bcGalleryWindow::SetLocalPath(const char16_t* path) { CopyFits(localPath_, 261, path); }

// The position counts only links that carry both attributes; other links on the page are passed
// over without using up a number. The answer tells whether such an item exists, not whether it was
// installed.
BOOL bcGalleryWindow::PickItem(int32_t position) {
  int32_t at = 0;
  for (GXWEBNODE* e : gxWebElements(browser_, "a")) {
    std::u16string name, url;
    if (!gxWebGetAttribute(e, "data-package", &name) || !gxWebGetAttribute(e, "data-url", &url)) continue;
    if (at++ != position) continue;
    GXJsonString first(url.c_str()), second(name.c_str()), answer;
    // InvokeProc may run a modal dialog, and messages handled meanwhile may destroy the window.
    // This reference keeps the object alive until the call is back.
    AddRef();
    InvokeProc(browser_, 1, &first, &second, &answer);
    Release();
    return 1;
  }
  return 0;
}

// The arguments come in the order the page sends them, the address first and the package name
// second. The result is 1 for a command that was handled and 0 for an unknown index, a missing
// monitor or too long a name.
BOOL bcGalleryWindow::InvokeProc(HWND, int32_t index, GXJsonString* first, GXJsonString* second, GXJsonString*) {
  if (index == 0) {
    PostMessage(control_, BCGW_CLOSE, 0, 0);
    return 1;
  }
  if (index != 1) return 0;
  if (!monitor_) return 0;
  const std::u16string url = first ? first->GetStringW() : u"";
  const std::u16string name = second ? second->GetStringW() : u"";
  if (name.size() > 260) return 0;
  kvos::Trace("gallery: install " + kvos::ToUtf8(name));
  bcIGalleryMonitor* monitor = monitor_;
  // SetMonitor may replace monitor_ while the dialog handles messages, so the call works on its
  // own reference from here to the end. Each way out below has to release it.
  monitor->AddRef();
  int32_t present = 0;
  // Success of the call (0) and the flag it fills are both needed. If the monitor cannot tell, the
  // package is downloaded.
  if (monitor->IsPackagePresent(name.c_str(), &present) == 0 && present) {
    monitor->OpenPackage(name.c_str());
    monitor->Release();
    return 1;
  }
  bcGalleryInstallDialog dialog;
  dialog.SetURL(url.c_str());
  dialog.SetLocalPath(localPath_);
  dialog.SetMonitor(monitor);
  dialog.SetCaption(LoadText(kDownloading, 261).c_str());
  // A result of 0 means the user cancelled; neither branch below takes it, so nothing is shown and
  // the monitor is not told.
  const int32_t result = dialog.DoModal(bcGalleryInstance(), control_, BCGW_INSTALL_DIALOG);
  if (result == 1) {
    CopyFits(package_, 261, dialog.GetDownloadedFile());
    kvos::Trace("gallery: downloaded " + kvos::ToUtf8(name));
    monitor->PackageInstalled(name.c_str(), package_);
  } else if (result == 2) {
    const std::u16string text = LoadText(kInstallFailed, 256), title = LoadText(kErrorTitle, 32);
    gxMessageBoxHelp(control_, text.c_str(), title.c_str(), 0, 0);
  }
  monitor->Release();
  return 1;
}

// The object lives in the window's data from WM_CREATE to WM_DESTROY. Messages outside that span
// find no object and go to the default procedure.
LRESULT bcGalleryWindow::WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* self = new bcGalleryWindow(window);
    gxSetWindowData(window, 0, reinterpret_cast<intptr_t>(self));
    self->Create();
    return DefWindowProc(window, message, wParam, lParam);
  }
  bcGalleryWindow* self = ObjectOf(window);
  if (!self) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      // Cleared before the release, so that a message arriving later cannot reach an object that
      // may be deleted.
      gxSetWindowData(window, 0, 0);
      // The browser child goes with the control; it drops its own
      // reference to the command set then.
      self->Release();
      return 0;
    case WM_SIZE: {
      RECT r{};
      GetClientRect(window, &r);
      if (IsWindow(self->browser_)) MoveWindow(self->browser_, 0, 0, r.right - r.left, r.bottom - r.top, 1);
      return 0;
    }
    case WM_PAINT:
      return 0;
    case WM_COMMAND:
      return self->OnCommand(HWND(static_cast<uint32_t>(lParam)), LOWORD(wParam), HIWORD(wParam));
    case BCGW_CLOSE:
      self->Close();
      return 0;
    case BCGW_SETURL:
      self->SetURL(reinterpret_cast<const char16_t*>(lParam));
      return 0;
    case BCGW_GETPACKAGE:
      return self->GetPackage(static_cast<int32_t>(wParam), reinterpret_cast<char16_t*>(lParam));
    case BCGW_SETMONITOR:
      self->SetMonitor(reinterpret_cast<bcIGalleryMonitor*>(lParam));
      return 0;
    case BCGW_SETLOCALPATH:
      self->SetLocalPath(reinterpret_cast<const char16_t*>(lParam));
      return 0;
    case BCGW_PICKITEM:
      return self->PickItem(static_cast<int32_t>(wParam));
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------
// bcGalleryInstallDialog

bcGalleryInstallDialog::bcGalleryInstallDialog() = default;

bcGalleryInstallDialog::~bcGalleryInstallDialog() {
  if (monitor_) monitor_->Release();
}

// Like the caption and the path, 260 characters and the terminator fit; a longer text answers
// false and keeps the earlier value.
BOOL bcGalleryInstallDialog::SetURL(const char16_t* url) { return CopyFits(url_, 261, url); }
BOOL bcGalleryInstallDialog::SetCaption(const char16_t* caption) { return CopyFits(caption_, 261, caption); }
BOOL bcGalleryInstallDialog::SetLocalPath(const char16_t* path) { return CopyFits(localPath_, 261, path); }

void bcGalleryInstallDialog::SetMonitor(bcIGalleryMonitor* monitor) {
  if (monitor) monitor->AddRef();
  if (monitor_) monitor_->Release();
  monitor_ = monitor;
}

int32_t bcGalleryInstallDialog::OnInitDialog(HWND dialog, HWND focus, LPARAM value) {
  bcBasicDialog::OnInitDialog(dialog, focus, value);
  CenterDialog(dialog);
  if (HWND caption = FindControl(dialog, BCGW_CAPTION_ID)) SetWindowText(caption, caption_);
  return 1;
}

int32_t bcGalleryInstallDialog::OnShowWindow(HWND, WPARAM, LPARAM) {
  // The download starts once the dialog is on screen.
  PostMessage(window_, BCGW_CLOSE, 0, 0);
  return 0;
}

int32_t bcGalleryInstallDialog::OnMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The same message number means different things by window: here it starts the download that
  // OnShowWindow posted, while the gallery window takes it as the order to close.
  if (message == BCGW_CLOSE) {
    Download();
    return 0;
  }
  // Code 2 carries a progress record and is answered with the cancel flag. Code 3 carries a page
  // note and is answered with 1 when the monitor accepts it.
  if (message == kWmNotify && wParam == 1 && lParam) {
    const auto* notify = reinterpret_cast<const BCGALLERYNOTIFY*>(lParam);
    // The answer goes back as the dialog's message result.
    LRESULT r = 0;
    if (notify->code == 2 && notify->data) r = UpdateProgress(static_cast<const BCGALLERYPROGRESS*>(notify->data));
    if (notify->code == 3 && notify->data) {
      const char16_t* texts = static_cast<const char16_t*>(notify->data);
      char16_t a[32], b[32];
      // The data must be a block of 64 characters, the first text at 0 and the second at 32. Both
      // are copied at full width, then ended by force at 31 characters.
      std::memcpy(a, texts, sizeof a);
      std::memcpy(b, texts + 32, sizeof b);
      a[31] = b[31] = 0;
      r = monitor_ && monitor_->PageNote(a, b) == 0 ? 1 : 0;
    }
    gxSetWindowData(dialog, GX_DWL_MSGRESULT, r);
    return r;
  }
  return bcBasicDialog::OnMessage(dialog, message, wParam, lParam);
}

int32_t bcGalleryInstallDialog::OnClick(HWND dialog, HWND, int32_t id) {
  if (id == IDCANCEL) {
    // During a download only the flag is set. Ending the dialog is left to Download, which still
    // uses the window.
    if (!downloading_) EndDialog(dialog, 0);
    cancel_ = 1;
  }
  return 0;
}

// Cancel (after OnClick) and the close box: the cancel flag is set and the
// run ends unless a download runs, which then stops after its chunk and
// ends it. There is no OK button: the download alone ends the dialog with
// its result, and the keyboard's Enter does nothing.
int32_t bcGalleryInstallDialog::OnCancel(HWND dialog) {
  cancel_ = 1;
  if (!downloading_) EndDialog(dialog, 0);
  return 1;
}
int32_t bcGalleryInstallDialog::OnApply(HWND) { return 0; }

int32_t bcGalleryInstallDialog::UpdateProgress(const BCGALLERYPROGRESS* progress) {
  if (HWND bar = FindControl(window_, BCGW_PROGRESS_ID)) {
    // The range goes from 0 in the low word to 1000 in the high word. With 1500 of 3000 bytes
    // received the bar stands at 500; when the total is 0 it does not move. The product is taken
    // in double, as an int would overflow beyond about two million bytes.
    SendMessage(bar, GX_PBM_SETRANGE, 0, static_cast<LPARAM>(1000u << 16));
    if (progress && progress->totalBytes > 0) {
      const double share = static_cast<double>(progress->received) * 1000.0 / progress->totalBytes;
      SendMessage(bar, GX_PBM_SETPOS, static_cast<WPARAM>(static_cast<int32_t>(share)), 0);
    }
  }
  // Pending messages run between chunks, so that Cancel can be pressed.
  bcSystem::ProcessMessages(window_);
  // Read after the messages have run, so a press of Cancel during this chunk stops the download at
  // this chunk.
  return cancel_;
}

// Starts from the failure result, so every early way out ends the dialog with 2. EndDialog is
// reached on all paths.
void bcGalleryInstallDialog::Download() {
  int32_t result = 2;
  char16_t server[512], object[512];
  uint16_t port = 0;
  if (url_[0] && bcHttpConnection::CrackURL(url_, server, 512, object, 512, &port)) {
    // A new file of its own in the download folder: the name is made and
    // the file created in one step.
    std::string folder = kvos::ToUtf8(localPath_);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string pattern = (folder.empty() ? std::string(".") : folder) + "/bctwXXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    // Taken only now, because mkostemp has replaced the six X in the pattern with the real name.
    const std::u16string name = kvos::ToUtf16(pattern);
    if (fd >= 0) {
      ::close(fd);
      // If the full name does not fit, the empty file just created is removed and the result stays
      // 2.
      if (CopyFits(downloaded_, 261, name.c_str())) {
        downloading_ = 1;
        bcHttpConnection connection;
        connection.SetCallback(_bcGalleryHttpCallback, this);
        const BOOL ok = connection.Get(server, object, port, downloaded_);
        downloading_ = 0;
        // A finished transfer counts as installed even if Cancel was pressed at the very end; the
        // flag only tells a cancelled transfer from a failed one.
        result = ok ? 1 : (cancel_ ? 0 : 2);
      } else {
        ::unlink(pattern.c_str());
      }
    }
  }
  EndDialog(window_, result);
}
