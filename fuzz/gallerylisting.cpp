// Fuzz target: the gallery listing a content service answers, read as far
// as it is sound, and the page made of its items, which the browser control
// must take: every item read is a plain file name with an http address,
// and the page holds exactly the items read.
#include <cstdlib>
#include <string>
#include <vector>

#include "bcgallery/gallerywin.h"
#include "fuzztarget.h"

KV_FUZZ_TARGET(gallerylisting) {
  std::vector<BCGALLERYITEM> items;
  const BOOL read = bcReadGalleryListing(reinterpret_cast<const char*>(data), size, &items);
  if (!read && !items.empty()) std::abort();  // a refused listing keeps nothing
  if (items.size() > BCGALLERY_MAX_ITEMS) std::abort();
  for (const BCGALLERYITEM& item : items) {
    if (!bcGalleryPlainName(item.name.c_str())) std::abort();  // a name that leaves its folder
    if (item.url.compare(0, 7, u"http://") != 0 || item.url.size() > BCGALLERY_MAX_URL) std::abort();
    if (item.title.empty() || item.title.size() > BCGALLERY_MAX_TITLE) std::abort();
  }
  const std::string page = bcGalleryPage(items);
  size_t links = 0;
  for (size_t at = page.find("<a "); at != std::string::npos; at = page.find("<a ", at + 1)) ++links;
  if (links != items.size()) std::abort();  // a title or name broke out of its element
  return 0;
}
