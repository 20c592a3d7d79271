// The picture file dialog (see picfiledlg.h).
#include "dialogs/picfiledlg.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "canvas/picturecreate.h"
#include "gxmemman/fileops.h"
#include "gxwin/gxres.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"

namespace {

constexpr int32_t kPathUnits = 261;
constexpr int32_t kNameControl = 1152;
constexpr int32_t kEmbedControl = 11;
// A dialog refused again and again (a script answering with the same bad
// name) ends as cancelled.
constexpr int32_t kMaxTries = 16;

size_t Units(const char16_t* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

}  // namespace

int32_t dlgCheckPicturePath(const char16_t* path) {
  if (!path || !path[0]) return 1;
  const std::u16string name(path, Units(path, kPathUnits));
  if (name.find_first_of(u"?*") != std::u16string::npos) return -1;
  struct stat st {};
  if (stat(kvos::ToUtf8(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return -1;
  GXFILE f = gxOpen(path, "rb");
  if (!f) return 1;
  gxClose(f);
  return 0;
}

int32_t dlgOpenPictureDialog(HWND owner, DOCUMENTSTR*, VIEWSTR*, char16_t* path, int32_t* embed, int32_t* format,
                             int32_t newPicture, int32_t, int32_t, int32_t*) {
  if (!path) return 0;
  if (format) *format = -1;
  std::vector<char16_t> text(kPathUnits, 0);
  if (!newPicture) {
    const size_t n = Units(path, kPathUnits - 1);
    std::copy(path, path + n, text.begin());
  }
  GXGENDIALOGSTR items[PFI_COUNT] = {};
  items[PFI_NAME].kind = 11;
  items[PFI_NAME].control = kNameControl;
  items[PFI_NAME].text = text.data();
  items[PFI_NAME].textSize = kPathUnits;
  items[PFI_EMBED].kind = 3;
  items[PFI_EMBED].control = kEmbedControl;
  items[PFI_EMBED].value = embed && *embed ? 1 : 0;
  for (int32_t tries = 0; tries < kMaxTries; ++tries) {
    if (!gxGenDialogBox(gxGetAppRes(), DLG_PICTURE_FILE, owner, nullptr, items, PFI_COUNT, 0)) return 0;
    text[kPathUnits - 1] = 0;
    const int32_t check = dlgCheckPicturePath(text.data());
    if (!text[0]) return 0;
    if (check < 0) continue;  // a wildcard or a folder: asked again
    GXPICSTR probe{};
    gxSetPictureName(&probe, text.data(), 0, 0, 0);
    const int32_t loaded = gxLoadPicture(nullptr, &probe);
    gxFreePicture(&probe);
    if (loaded != 0) {
      objShowPictureLoadError(owner);
      continue;
    }
    std::copy(text.begin(), text.end(), path);
    if (embed) *embed = items[PFI_EMBED].value ? 1 : 0;
    return 1;
  }
  return 0;
}
