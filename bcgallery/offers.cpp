// The offer pages: the announcement or splash page the last package update
// named, and the offer shown last, each in the library's page dialog.
#include <new>
#include <string>

#include "bcbcc/bcsystem.h"
#include "bcgallery/gallerywin.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

constexpr int32_t kValueChars = 261;  // 260 characters and the end

int32_t ShowPage(HWND owner, const std::u16string& page) {
  auto* dialog = new (std::nothrow) bcWebboardDialog;
  if (!dialog) return 0;
  int32_t shown = 0;
  if (dialog->SetUrl(page.c_str())) {
    kvos::Trace("offers: " + kvos::ToUtf8(page));
    dialog->Show(bcGalleryInstance(), owner);
    shown = 1;
  }
  dialog->Release();
  return shown;
}

std::u16string IniValue(const char16_t* ini, const char16_t* key) {
  char16_t value[kValueChars] = {};
  bcSystem::GetProfileStringW(key, value, kValueChars, ini);
  return value;
}

}  // namespace

const char16_t* const* bcWebboardDialog::GetInvokeStrings() {
  static const char16_t* const names[] = {u"close", nullptr};
  return names;
}

int32_t gxShowOffers(HWND owner) {
  char16_t ini[GX_MAX_PATH];
  if (!bcAnnouncement::GetIniFile(ini, GX_MAX_PATH)) return 0;
  const std::u16string announcement = IniValue(ini, u"UpdateAnnouncement");
  const std::u16string splash = IniValue(ini, u"UpdateSplash");
  if (announcement.empty() && splash.empty()) return 0;
  const std::u16string& offer = announcement.empty() ? splash : announcement;
  const std::u16string page = bcAnnouncement::CurrentContentPage(offer.c_str());
  if (page.empty()) return 0;
  // The announcement is offered once; whichever page this is becomes the
  // one the last-offer command shows again.
  if (!announcement.empty()) bcSystem::WriteProfileStringW(u"UpdateAnnouncement", u"", ini);
  bcSystem::WriteProfileStringW(u"UpdateLastOffer", offer.c_str(), ini);
  return ShowPage(owner, page);
}

int32_t gxShowLastOffer(HWND owner) {
  char16_t ini[GX_MAX_PATH];
  if (!bcAnnouncement::GetIniFile(ini, GX_MAX_PATH)) return 0;
  const std::u16string last = IniValue(ini, u"UpdateLastOffer");
  const std::u16string page = bcAnnouncement::CurrentContentPage(last.empty() ? u"body.html" : last.c_str());
  if (page.empty()) return 0;
  return ShowPage(owner, page);
}
