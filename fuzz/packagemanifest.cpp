// Fuzz target: a content package manifest as the announcements and the
// package updater read it: the items matching page requests of every type,
// the package's file count and size, and each item's place below the
// package folder, which must never leave it.
#include <cstdlib>
#include <string>

#include "bcbcc/announcement.h"
#include "bcbcc/bcsystem.h"
#include "bcbcc/package.h"
#include "bcbcc/updater.h"
#include "fuzztarget.h"
#include "gxmemman/xml.h"

KV_FUZZ_TARGET(packagemanifest) {
  if (size > kBcMaxManifestBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bcXML manifest;
  if (!manifest.ReadFromMemory(text.c_str())) return 0;
  for (const char16_t* type : {u"STARTUP", u"ABOUT", u"ANNOUNCEMENT", u"ADVANCED", u"ALT_STARTUP"}) {
    BCANNOUNCEMENTQUERY query{};
    std::u16string(type).copy(query.type, 31);
    query.dayNumber = 5;
    query.productType = 2;
    bcLinkedList* items = bcAnnouncement::GetPackageItems(&query, manifest);
    if (items) {
      SYSTEMTIME now;
      bcSystem::GetSystemTimeUTC(&now);
      for (int32_t i = 0; i < items->GetSize(); ++i) {
        auto* item = static_cast<bcPackageItem*>(items->Get(i));
        item->ExclusiveMatch(1, &query, &now);
        item->ExclusiveMatch(2, &query, &now);
      }
    }
    delete items;
  }
  int32_t files = 0, bytes = 0;
  bcFileUpdater::CalculateSize(manifest, &files, &bytes);
  bcXMLElement package, list, item;
  if (manifest.FindElement(u"PACKAGE", package) && package.Find(u"PACKAGEITEMS", list)) {
    list.ResetChildren();
    while (list.GetNextChild(item)) {
      std::u16string relative;
      if (!bcFileUpdater::ItemRelativePath(item, &relative)) continue;
      if (relative.empty() || relative[0] == u'/' || relative.find(u'\\') != std::u16string::npos) std::abort();
      const std::u16string wrapped = u"/" + relative + u"/";
      if (wrapped.find(u"/../") != std::u16string::npos || wrapped.find(u"/./") != std::u16string::npos ||
          wrapped.find(u"//") != std::u16string::npos)
        std::abort();  // a path leaving the package folder was accepted
    }
  }
  return 0;
}
