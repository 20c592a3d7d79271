// The announcement dialog (one web-board page in a browser control with a
// Close button) and the current offer shown in it.
#include <algorithm>
#include <string>

#include "bcbcc/announcement.h"
#include "bcbcc/bcsystem.h"
#include "gxwin/gxres.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

constexpr int32_t kPageChars = 1024;
constexpr int32_t kIniValueChars = 261;  // 260 characters and the end
constexpr int32_t kENotImpl = static_cast<int32_t>(0x80004001u);

// The Close button starts at 218, under the browser's height of 216, and ends at 308 + 50 = 358
// and 218 + 14 = 232, inside the template's 360 by 233. A control added here must also raise the
// count of 2 in kTemplates.
const BCDLGCONTROL kControls[] = {
    {BC_ANNOUNCEMENT_BROWSER_ID, u"BCWebBrowserClass", u"", 0x50000000u, 0, 0, 360, 216},
    {BC_ANNOUNCEMENT_CLOSE_ID, u"BCBUTTON", u"Close", 0x50010000u, 308, 218, 50, 14},
};
const BCDLGTEMPLATE kTemplates[] = {
    {BC_ANNOUNCEMENT_DIALOG, u"", 360, 233, kControls, 2},
};
const GXRESTABLE kResources = {"bcbcc", 0, nullptr};

}  // namespace

const BCDLGTEMPLATE* bcAnnouncementTemplate() { return &kTemplates[0]; }

// The resources and the template are registered once, by the static's initialiser, while the two
// window classes the template names are asked for on every call.
HINSTANCE bcCoreInstance() {
  static HINSTANCE module = [] {
    HINSTANCE h = gxRegisterResources(&kResources);
    bcRegisterDialogTemplates(h, kTemplates, 1);
    return h;
  }();
  gxRegisterButtonClass();
  gxRegisterWebBrowserClass();
  return module;
}

// A non-zero switch in the ini file picks folder b, zero picks a. The result is empty without a
// user folder or a file name.
std::u16string bcAnnouncement::CurrentContentPage(GXCSTR file) {
  GXCHAR ini[GX_MAX_PATH];
  const std::u16string user = UserFolder();
  if (user.empty() || !file || !GetIniFile(ini, GX_MAX_PATH)) return u"";
  return user + u"/webboard/" + (bcSystem::GetCurrentSwitch(ini) ? u"b/" : u"a/") + file;
}

int32_t bcAnnouncement::ShowCurrentAnnouncement(HWND owner) {
  GXCHAR ini[GX_MAX_PATH];
  // Zeroed, so that an ini file without an offer leaves it empty and body.html is taken.
  GXCHAR last[kIniValueChars] = {};
  if (GetIniFile(ini, GX_MAX_PATH)) bcSystem::GetProfileStringW(u"UpdateLastOffer", last, kIniValueChars, ini);
  const std::u16string page = CurrentContentPage(last[0] ? last : u"body.html");
  if (page.empty() || !bcSystem::CheckFile(page.c_str())) return 0;
  auto* dialog = new (std::nothrow) bcAnnouncementDialog;
  if (!dialog) return 0;
  int32_t shown = 0;
  if (dialog->SetUrl(page.c_str())) {
    dialog->Show(bcCoreInstance(), owner);
    shown = 1;
  }
  // The reference count owns the dialog, so it is released here and not deleted, also when SetUrl
  // refused the page.
  dialog->Release();
  return shown;
}

// ---------------------------------------------------------------------------
// bcAnnouncementDialog

bcAnnouncementDialog::bcAnnouncementDialog() = default;
bcAnnouncementDialog::~bcAnnouncementDialog() = default;

// The end takes one place: 1023 characters fit, 1024 are refused and the page set before stays. A
// null page empties it.
BOOL bcAnnouncementDialog::SetUrl(GXCSTR page) {
  const size_t n = page ? std::char_traits<char16_t>::length(page) : 0;
  if (n >= size_t(kPageChars)) return 0;
  std::copy(page, page + n, page_);
  page_[n] = 0;
  return 1;
}

int32_t bcAnnouncementDialog::OnInitDialog(HWND dialog, HWND focus, LPARAM value) {
  // The base stores window_, which InvokeProc posts to later.
  bcBasicDialog::OnInitDialog(dialog, focus, value);
  CenterDialog(dialog);
  if (HWND browser = FindControl(dialog, BC_ANNOUNCEMENT_BROWSER_ID)) {
    if (page_[0]) {
      const LRESULT loaded = SendMessage(browser, GXWB_NAVIGATE, 0, reinterpret_cast<LPARAM>(page_));
      kvos::Trace(std::string("webboard: page ") + kvos::ToUtf8(page_) + (loaded ? " shown" : " not loaded"));
    }
    SendMessage(browser, GXWB_SETINVOKE, 0, reinterpret_cast<LPARAM>(static_cast<GXWebBrowser_Invoke*>(this)));
  }
  return 1;
}

int32_t bcAnnouncementDialog::OnClick(HWND dialog, HWND, int32_t id) {
  // With 0 the dialog procedure goes on to its own OK and Cancel handling for this id.
  if (id != BC_ANNOUNCEMENT_CLOSE_ID) return 0;
  EndDialog(dialog, 0);
  return 1;
}

int32_t bcAnnouncementDialog::OnMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == BC_ANNOUNCEMENT_CLOSE) EndDialog(dialog, 0);
  return bcBasicDialog::OnMessage(dialog, message, wParam, lParam);
}

// Success hands the caller a reference of its own, to be given back through Release.
int32_t bcAnnouncementDialog::QueryInterface(const GUID& id, void** out) {
  if (!out) return kENotImpl;
  if (!gxSameGuid(id, gxIID_IUnknown())) return kENotImpl;
  *out = static_cast<GXWebBrowser_Invoke*>(this);
  AddRef();
  return 0;
}

uint32_t bcAnnouncementDialog::AddRef() { return static_cast<uint32_t>(++count_); }

uint32_t bcAnnouncementDialog::Release() {
  // The count is copied first, because after the delete count_ no longer exists.
  const int32_t n = --count_;
  if (n <= 0) delete this;
  return static_cast<uint32_t>(n);
}

const char16_t* const* bcAnnouncementDialog::GetInvokeStrings() {
  // The position in this list is the index InvokeProc receives, so "Close" must stay at 0; the
  // null ends the list.
  static const char16_t* const names[] = {u"Close", nullptr};
  return names;
}

BOOL bcAnnouncementDialog::InvokeProc(HWND, int32_t index, GXJsonString*, GXJsonString*, GXJsonString*) {
  if (index != 0) return 0;
  // Posted and not ended here, so the browser's call returns before the dialog closes.
  PostMessage(window_, BC_ANNOUNCEMENT_CLOSE, 0, 0);
  return 1;
}
