// Pictures whose file comes from a merge field: the object keeps the
// field's reference ("{Photo}") and its picture record the file the
// current record names.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "canvas/objhit.h"
#include "canvas/objservices.h"
#include "canvas/picturecreate.h"
#include "doc/document.h"
#include "doc/effectservices.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"

namespace {

constexpr size_t kPathUnits = 261;
constexpr uint16_t kPlaceholder = 0x200;  // display flag: the placeholder is shown

size_t Units(const char16_t* s, size_t max) {
  size_t n = 0;
  while (s && n < max && s[n]) ++n;
  return n;
}

bool IsFile(const std::u16string& path) {
  struct stat st {};
  return !path.empty() && stat(kvos::ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder part of a path, with its separator; empty without one.
std::u16string FolderOf(const char16_t* path) {
  const std::u16string p(path ? path : u"", Units(path, kPathUnits));
  const size_t at = p.find_last_of(u"/\\");
  return at == std::u16string::npos ? std::u16string() : p.substr(0, at + 1);
}

// The picture shown when the field gives no file: the program's own
// placeholder beside it.
std::u16string Placeholder() {
  std::u16string folder = gxProgPath() ? gxProgPath() : u"";
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder + (gxProgName() ? gxProgName() : u"") + u".mrg";
}

}  // namespace

int32_t objFindMergeField(const char16_t* text, const char16_t* const* names, int32_t count) {
  const size_t n = Units(text, kPathUnits);
  if (!n || text[n - 1] != u'}' || !names) return -1;
  const std::u16string t(text, n - 1);
  const size_t open = t.find_last_of(u'{');
  if (open == std::u16string::npos) return -1;
  const std::u16string name = t.substr(open + 1);
  for (int32_t i = 0; i < count; ++i)
    if (names[i] && gxCompareStrings(names[i], name.c_str(), TRUE) == 0) return i;
  return -1;
}

void objResolveMergePicturePath(DOCUMENTSTR* d, OBJECTSTR* object, char16_t* path, const char16_t* text) {
  if (!path) return;
  std::u16string resolved = Placeholder();
  // The field is looked up by its name: while a record is displayed the
  // first list holds that record's values, the second the names.
  const char16_t* const* names = d ? (d->fieldTitles ? d->fieldTitles : d->fieldNames) : nullptr;
  const int32_t field = d ? objFindMergeField(text, names, d->fieldCount) : -1;
  if (field >= 0) {
    // The field's value for the record being shown or printed.
    // The field as a merge code of its column: 1, the merge kind, the
    // column (each plus 32), 1.
    constexpr char16_t kCodeMark = 1, kMergeKind = 5 + 32;
    const char16_t code[] = {kCodeMark, kMergeKind, static_cast<char16_t>(std::min(field, 0xFFDF) + 32), kCodeMark, 0};
    GXCHAR* value = mrgFormatFieldText(d, object, code, nullptr, nullptr, 0, 0);
    const std::u16string v = value ? std::u16string(value, Units(value, kPathUnits - 1)) : std::u16string();
    vmFree(value);
    if (!v.empty() && v.front() != u'{') {
      if (gxIsAbsPath(v.c_str())) {
        resolved = v;
      } else {
        // Beside the merge file, else beside the document.
        const std::u16string besideSource = FolderOf(d->mergeSourceName) + v;
        resolved = IsFile(besideSource) ? besideSource : FolderOf(d->path) + v;
      }
    }
  }
  const size_t n = std::min(resolved.size(), kPathUnits - 1);
  std::copy(resolved.begin(), resolved.begin() + static_cast<std::ptrdiff_t>(n), path);
  path[n] = 0;
}

namespace {

// The file the reference names, loaded into the record; the placeholder
// when it does not load. 0 when something was loaded.
int32_t LoadResolved(DOCUMENTSTR* d, OBJECTSTR* object, GXPICSTR* picture, const char16_t* text) {
  char16_t path[kPathUnits] = {};
  objResolveMergePicturePath(d, object, path, text);
  gxSetPictureName(picture, path, 0, 0, 0);
  picture->dataLength = 0;
  picture->saveValues[0] = picture->saveValues[1] = 0;
  picture->displayFlags &= static_cast<uint16_t>(~kPlaceholder);
  picture->loaded = 0;
  int32_t result = gxLoadPicture(nullptr, picture);
  if (result != 0) {
    picture->displayFlags |= kPlaceholder;
    gxSetPictureName(picture, Placeholder().c_str(), 0, 0, 0);
    result = gxLoadPicture(nullptr, picture);
  }
  return result;
}

}  // namespace

int32_t objLoadMergePicture(DOCUMENTSTR* d, GXPICSTR* picture, const char16_t* text) {
  if (!picture || !text) return 1;
  const std::u16string reference(text, Units(text, kPathUnits));  // the text may be the record's own name
  return LoadResolved(d, nullptr, picture, reference.c_str());
}

int32_t objRefreshMergePicture(DOCUMENTSTR* d, OBJECTSTR* object) {
  if (!d || !object || object->type != OBJ_PICTURE) return 0;
  auto* p = static_cast<PICTURESTR*>(object);
  GXPICSTR* pic = p->picture;
  if (!pic || !p->mergeName || !p->mergeName[0]) return 0;
  char16_t path[kPathUnits] = {};
  objResolveMergePicturePath(d, object, path, p->mergeName);
  const bool changed = gxCompareStrings(path, pic->fileName, TRUE) != 0;
  if (changed) {
    gxFreePicture(pic);
    gxSetPictureName(pic, path, 0, 0, 0);
    pic->dataLength = 0;
    pic->saveValues[0] = pic->saveValues[1] = 0;
    pic->displayFlags &= static_cast<uint16_t>(~kPlaceholder);
    pic->loaded = 0;
    if (gxLoadPicture(nullptr, pic) != 0) {
      pic->fileName[0] = 0;
      return 0;
    }
  }
  // Kept proportions: the new picture's height follows the frame's width.
  if (changed && (p->flags & OF_TYPE_8000) && pic->naturalWidth && pic->naturalHeight) {
    const int32_t w = p->pictureWidth;
    const int32_t h = static_cast<int32_t>(static_cast<int64_t>(w) * pic->naturalHeight / pic->naturalWidth);
    if (h != p->pictureHeight && h > 0) {
      const int32_t x = p->x + p->pictureX, y = p->y + p->pictureY;
      const RECT content{x, y, x + w, y + h};
      objSetRotatedRect(p, &content, POINT{x + w / 2, y + h / 2});
    }
  }
  return 1;
}

int32_t objUpdateMergePicture(VIEWSTR* view, OBJECTSTR* picture) {
  return view ? objRefreshMergePicture(view->document, picture) : 0;
}
