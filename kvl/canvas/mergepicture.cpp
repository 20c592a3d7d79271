// Pictures whose file comes from a merge field: the object keeps the
// field's reference ("{Photo}") and its picture record the file the
// current record names.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
constexpr uint32_t kFillsFrame = 0x4000;  // options word: the picture fills its frame
constexpr uint16_t kPlaceholder = 0x200;  // display flag: the placeholder is shown
constexpr uint16_t kFirstRecordNames = 0x200;  // document flag: the source's first record names the fields
// Field values are read whole up to this length, so that one longer than a
// path is known as such rather than cut.
constexpr size_t kLongestValue = 4096;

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

void CopyPath(const std::u16string& from, char16_t* path) {
  const size_t n = std::min(from.size(), kPathUnits - 1);
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), path);
  path[n] = 0;
}

// The record being printed as the user counts it (the print counts the
// line of field names too when the source has one); 0 when none is.
int32_t UserRecord(const DOCUMENTSTR* d) {
  return d->mergeRecord - ((d->flags & kFirstRecordNames) ? 1 : 0);
}

// The last note said in the print running; a print starts with none.
std::string g_lastNote;

// While sheets are printed a file name too long to be used is said on
// standard error, once for each record and field in a row.
void NoteTooLong(const DOCUMENTSTR* d, const char16_t* field, size_t units) {
  if (!d || !d->printing) return;
  std::string& last = g_lastNote;
  const std::string name = kvos::ToUtf8(std::u16string(field ? field : u"", Units(field, kPathUnits)));
  std::string note = "the merge field \"" + name + "\" names a file of " + std::to_string(units) +
                     " characters, more than " + std::to_string(kPathUnits - 1) + ": its picture is left out";
  const int32_t record = UserRecord(d);
  if (record > 0) note = "record " + std::to_string(record) + ": " + note;
  if (note == last) return;
  last = note;
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, note.c_str());
}

// The picture files a print has said it could not read: each is said once
// in a print, whichever records name it and however often they are laid
// out.
std::mutex g_unreadLock;
std::unordered_set<std::string> g_unreadSaid;

}  // namespace

void objStartMergePictureNotes() {
  g_lastNote.clear();
  const std::lock_guard<std::mutex> hold(g_unreadLock);
  g_unreadSaid.clear();
}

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
  path[0] = 0;
  // Without merge fields the program's placeholder is the picture.
  const char16_t* const* names = d ? (d->fieldTitles ? d->fieldTitles : d->fieldNames) : nullptr;
  if (!names || d->fieldCount <= 0) {
    CopyPath(Placeholder(), path);
    return;
  }
  // The field is looked up by its name: while a record is displayed the
  // first list holds that record's values, the second the names. A field
  // that is not there, an empty value or one that still shows the field's
  // name ("{Photo}") gives no file: the caller shows the placeholder.
  const int32_t field = objFindMergeField(text, names, d->fieldCount);
  if (field < 0) return;
  // The field's value for the record being shown or printed.
  // The field as a merge code of its column: 1, the merge kind, the
  // column (each plus 32), 1.
  constexpr char16_t kCodeMark = 1, kMergeKind = 5 + 32;
  const char16_t code[] = {kCodeMark, kMergeKind, static_cast<char16_t>(std::min(field, 0xFFDF) + 32), kCodeMark, 0};
  GXCHAR* value = mrgFormatFieldText(d, object, code, nullptr, nullptr, 0, 0);
  const std::u16string v = value ? std::u16string(value, Units(value, kLongestValue)) : std::u16string();
  vmFree(value);
  if (v.empty() || v.front() == u'{') return;
  // A name cut to the path limit could name another file: none is taken.
  if (v.size() >= kPathUnits) {
    NoteTooLong(d, names[field], v.size());
    return;
  }
  std::u16string resolved;
  if (gxIsAbsPath(v.c_str())) {
    resolved = v;
  } else {
    // Beside the merge file, else beside the document; never beside the
    // working folder (an untitled document has no folder of its own).
    const std::u16string source = FolderOf(d->mergeSourceName), own = FolderOf(d->path);
    if (!source.empty() && gxIsAbsPath(source.c_str()) && IsFile(source + v)) resolved = source + v;
    else if (!own.empty() && gxIsAbsPath(own.c_str())) resolved = own + v;
    else return;
  }
  if (resolved.size() >= kPathUnits) {
    NoteTooLong(d, names[field], resolved.size());
    return;
  }
  CopyPath(resolved, path);
}

namespace {

// What reading a picture file found, kept for the file as it stood (its
// identity, size, modification time and inode change time): the same file
// is not decoded again while it is unchanged, whichever object or layout
// asks (the placeholder above all, which every record without a picture
// shows). A file that changed is read afresh. The inode change time is
// taken too because a file rewritten in place can keep its size and have
// its modification time put back (a copy or sync that keeps times, touch
// with a reference file, a filesystem of coarse times); any write sets the
// change time, and nothing but the clock can set it back.
struct FileStamp {
  dev_t device;
  ino_t inode;
  off_t size;
  int64_t modifiedSeconds, modifiedNanos;
  int64_t changedSeconds, changedNanos;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& st) {
  return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                   st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}
struct KnownFile {
  FileStamp stamp;
  int32_t result;  // gxLoadPicture's answer
  uint16_t width, height, resolutionX, resolutionY;
};
// The files read in this run; forgotten all at once when it grows past
// what a merge print names.
constexpr size_t kKnownFiles = 4096;
std::mutex g_knownLock;
std::unordered_map<std::u16string, KnownFile> g_known;
// The file each picture record last took through LoadFile, as it stood
// then, and the size it gave: which reading the record holds, when another
// record has since read a newer state of the same file. Kept by the
// record's address; a copy of an earlier reading made where another record
// was is told apart by its load mark, which a copy never carries.
struct HeldFile {
  std::u16string name;
  FileStamp stamp;
  uint32_t width, height;
};
std::unordered_map<const GXPICSTR*, HeldFile> g_held;
int32_t g_decodes = 0;

void Hold(const GXPICSTR* picture, const std::u16string& name, const FileStamp& stamp) {
  if (g_held.size() >= kKnownFiles) g_held.clear();
  g_held[picture] = HeldFile{name, stamp, static_cast<uint32_t>(picture->naturalWidth),
                             static_cast<uint32_t>(picture->naturalHeight)};
}

// Why a picture file did not load, in words for a note.
std::string WhyUnread(const std::string& file, int stated, const struct stat& st) {
  if (stated != 0) return stated == ENOENT || stated == ENOTDIR ? "no such file" : std::strerror(stated);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (access(file.c_str(), R_OK) != 0) return std::strerror(errno);
  return "not a picture it can read";
}

// Says on standard error, once for each file until the next print starts,
// that a picture file cannot be read and why, after `lead` (a record's
// number, or nothing).
void SayUnread(const std::string& file, const std::string& why, const std::string& lead) {
  {
    const std::lock_guard<std::mutex> hold(g_unreadLock);
    if (!g_unreadSaid.insert(file).second) return;
  }
  std::fprintf(stderr, "%s: %sthe picture file \"%s\" cannot be read (%s): its picture is left out\n",
               program_invocation_short_name, lead.c_str(), file.c_str(), why.c_str());
}

// Loads the picture record's file, from what an earlier read of the same
// unchanged file found when there was one. gxLoadPicture's answer; when it
// is not 0, `why` (when given) says why in words.
int32_t LoadFile(GXPICSTR* picture, std::string* why) {
  struct stat st {};
  const std::u16string name(picture->fileName, Units(picture->fileName, kPathUnits));
  const std::string file = kvos::ToUtf8(name);
  const int stated = stat(file.c_str(), &st) != 0 ? (errno ? errno : ENOENT) : 0;
  if (stated != 0 || !S_ISREG(st.st_mode)) {
    // Not remembered: the loader refuses what is not a regular file (a
    // folder, a pipe) without reading or waiting on it.
    const int32_t result = gxLoadPicture(nullptr, picture);
    if (result != 0 && why) *why = WhyUnread(file, stated, st);
    return result;
  }
  const FileStamp stamp = StampOf(st);
  const std::lock_guard<std::mutex> hold(g_knownLock);
  const auto known = g_known.find(name);
  if (known != g_known.end() && known->second.stamp == stamp) {
    const KnownFile& k = known->second;
    if (k.result == 0) {
      picture->naturalWidth = k.width;
      picture->naturalHeight = k.height;
      picture->resolutionX = k.resolutionX;
      picture->resolutionY = k.resolutionY;
      picture->loaded = 1;
    } else if (why) {
      *why = WhyUnread(file, 0, st);
    }
    Hold(picture, name, stamp);
    return k.result;
  }
  ++g_decodes;
  const int32_t result = gxLoadPicture(nullptr, picture);
  Hold(picture, name, stamp);
  if (result != 0 && why) *why = WhyUnread(file, 0, st);
  if (g_known.size() >= kKnownFiles) g_known.clear();
  g_known[name] = KnownFile{stamp, result, picture->naturalWidth, picture->naturalHeight, picture->resolutionX,
                            picture->resolutionY};
  return result;
}

// Whether two file names are one name: exactly, case included (two names
// that differ in case only are two files).
bool SameName(const char16_t* a, const char16_t* b) {
  return std::u16string_view(a, Units(a, kPathUnits)) == std::u16string_view(b, Units(b, kPathUnits));
}

// Whether the picture record still holds its file as it stands now: it
// read the file itself, as the file stands, at the size it has. A record
// whose file is gone (or is no longer a regular file) does not; nor does
// one whose file changed since it was read, nor one loaded elsewhere (a
// document read, a copy), which is read once more (from the remembered
// reading, without decoding, when the file is unchanged).
bool HoldsCurrentFile(const GXPICSTR* picture) {
  struct stat st {};
  const std::u16string name(picture->fileName, Units(picture->fileName, kPathUnits));
  if (name.empty()) return true;
  // A file that is gone (or no longer a regular file) is read again: the
  // record then shows the placeholder, and a print says why.
  if (stat(kvos::ToUtf8(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const FileStamp stamp = StampOf(st);
  const std::lock_guard<std::mutex> hold(g_knownLock);
  const auto held = g_held.find(picture);
  // A copy never counts as loaded: only a record that read the file holds it.
  return picture->loaded && held != g_held.end() && held->second.name == name && held->second.stamp == stamp &&
         held->second.width == static_cast<uint32_t>(picture->naturalWidth) &&
         held->second.height == static_cast<uint32_t>(picture->naturalHeight);
}

// Loads the file the record names (none when its name is empty) in place
// of what it held. 0 when it loaded; otherwise `why` (when given) says why
// a file that was named did not.
int32_t LoadNamed(GXPICSTR* picture, const char16_t* path, std::string* why = nullptr) {
  gxSetPictureName(picture, path, 0, 0, 0);
  picture->dataLength = 0;
  picture->saveValues[0] = picture->saveValues[1] = 0;
  picture->displayFlags &= static_cast<uint16_t>(~kPlaceholder);
  picture->loaded = 0;
  return picture->fileName[0] ? LoadFile(picture, why) : -1;
}

// While sheets are printed a record's picture file that could not be read
// is said on standard error, once for each file in a print: its picture is
// left out, and the print goes on.
void NoteUnread(const DOCUMENTSTR* d, const char16_t* path, const std::string& why) {
  if (!d || !d->printing || !path || !path[0] || why.empty()) return;
  const int32_t record = UserRecord(d);
  SayUnread(kvos::ToUtf8(std::u16string(path, Units(path, kPathUnits))), why,
            record > 0 ? "record " + std::to_string(record) + ": " : std::string());
}

// The placeholder in place of a merge picture that gave no file: marked
// so, as printing leaves it out. 0 when it loaded.
int32_t LoadPlaceholder(GXPICSTR* picture) {
  const int32_t result = LoadNamed(picture, Placeholder().c_str());
  picture->displayFlags |= kPlaceholder;
  return result;
}

// The file the reference names, loaded into the record; the placeholder
// when it does not load. 0 when something was loaded.
int32_t LoadResolved(DOCUMENTSTR* d, OBJECTSTR* object, GXPICSTR* picture, const char16_t* text) {
  char16_t path[kPathUnits] = {};
  objResolveMergePicturePath(d, object, path, text);
  std::string why;
  const int32_t result = LoadNamed(picture, path, &why);
  if (result == 0) return 0;
  NoteUnread(d, path, why);
  return LoadPlaceholder(picture);
}

// A picture that fills its frame covers the frame's content at its own
// proportions: the overflowing direction is cropped equally on both sides.
void CropToFill(PICTURESTR* p, GXPICSTR* pic) {
  const int64_t w = p->pictureWidth, h = p->pictureHeight;
  const int64_t nw = pic->naturalWidth, nh = pic->naturalHeight;
  for (int32_t& c : pic->crop) c = 0;
  if (w <= 0 || h <= 0 || nw <= 0 || nh <= 0) return;
  // The picture scaled to the frame's width is w x nh / nw high; the sizes
  // are compared and cut in units of 1 / nw (and of 1 / nh across) so that
  // no rounding turns a cut the other way.
  const int64_t tall = w * nh, frame = h * nw;
  if (frame < tall) {
    pic->crop[1] = pic->crop[3] = static_cast<int32_t>((tall - frame) * 10000 / (2 * tall));
  } else if (frame > tall) {
    pic->crop[0] = pic->crop[2] = static_cast<int32_t>((frame - tall) * 10000 / (2 * frame));
  }
}

}  // namespace

int32_t objNoteUnreadPicture(const GXPICSTR* picture) {
  // Data kept in the document, a merge reference and its placeholder are
  // not a file of the picture's own.
  if (!picture || picture->dataPosition || (picture->displayFlags & kPlaceholder)) return 0;
  const std::u16string name(picture->fileName, Units(picture->fileName, kPathUnits));
  if (name.empty() || name.back() == u'}') return 0;
  const std::string file = kvos::ToUtf8(name);
  struct stat st {};
  const int stated = stat(file.c_str(), &st) != 0 ? (errno ? errno : ENOENT) : 0;
  if (stated == 0 && S_ISREG(st.st_mode)) {
    // A file that reads whole failed for another reason (memory, drawing).
    GXPICSTR probe = *picture;
    if (gxLoadPicture(nullptr, &probe) == 0) return 0;
  }
  SayUnread(file, WhyUnread(file, stated, st), std::string());
  return 1;
}

int32_t objMergePictureDecodes() {
  const std::lock_guard<std::mutex> hold(g_knownLock);
  return g_decodes;
}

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
  // The placeholder shown for want of a file is loaded again whatever the
  // record gives, so that its mark follows the record (from what its first
  // read found: it is not decoded again). The same file is read again when
  // it changed since the record's picture was read (replaced or edited, at
  // another size: the crops and the frame follow the new one), or is gone.
  const bool changed = (pic->displayFlags & kPlaceholder) || !SameName(path, pic->fileName) ||
                       !HoldsCurrentFile(pic);
  int32_t result = 1;
  if (changed) {
    gxFreePicture(pic);
    std::string why;
    if (LoadNamed(pic, path, &why) != 0) {
      NoteUnread(d, path, why);
      // The record names no file that loads: the placeholder stands in
      // (shown on screen, left out of print).
      result = 0;
      if (LoadPlaceholder(pic) != 0) {
        pic->fileName[0] = 0;
        return 0;
      }
    }
    // A picture that failed on screen is another picture now.
    p->screenFailed = 0;
  }
  if (p->options & kFillsFrame) {
    // The crops follow the frame at every update (its size may have
    // changed since); the frame keeps its size.
    CropToFill(p, pic);
  } else if (changed && (p->flags & OF_TYPE_8000) && pic->naturalWidth && pic->naturalHeight) {
    // Kept proportions: the new picture's height follows the frame's width.
    const int32_t w = p->pictureWidth;
    const int32_t h = static_cast<int32_t>(static_cast<int64_t>(w) * pic->naturalHeight / pic->naturalWidth);
    if (h != p->pictureHeight && h > 0) {
      const int32_t x = p->x + p->pictureX, y = p->y + p->pictureY;
      const RECT content{x, y, x + w, y + h};
      objSetRotatedRect(p, &content, POINT{x + w / 2, y + h / 2});
    }
  }
  return result;
}

int32_t objUpdateMergePicture(VIEWSTR* view, OBJECTSTR* picture) {
  return view ? objRefreshMergePicture(view->document, picture) : 0;
}

int32_t objRefreshMergePictures(DOCUMENTSTR* d, OBJECTSTR* object) {
  int32_t n = 0;
  // A group's members, however deeply nested (no deeper than a document
  // holds).
  std::vector<std::pair<OBJECTSTR*, int32_t>> todo{{object, 0}};
  while (!todo.empty()) {
    auto [o, depth] = todo.back();
    todo.pop_back();
    if (!o || depth > OBJ_MAX_NESTING) continue;
    if (o->type == OBJ_PICTURE) {
      auto* p = static_cast<PICTURESTR*>(o);
      if (p->mergeName && p->mergeName[0]) {
        objRefreshMergePicture(d, o);
        ++n;
      }
    } else if (o->type == OBJ_GROUP) {
      const auto* g = static_cast<GROUPSTR*>(o);
      int32_t count = 0;
      for (OBJECTSTR* m = g->firstMember; m && count < 0x10000; m = m->next, ++count)
        todo.emplace_back(m, depth + 1);
    }
  }
  return n;
}

int32_t objRefreshDocumentMergePictures(DOCUMENTSTR* d) {
  if (!d) return 0;
  int32_t n = 0, guard = 0;
  for (PICTURESTR* p = d->pictures; p && guard < 0x100000; p = p->nextPicture, ++guard)
    if (p->mergeName && p->mergeName[0]) {
      objRefreshMergePicture(d, p);
      ++n;
    }
  return n;
}
