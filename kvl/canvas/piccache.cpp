// Decoded pictures kept for painting (see piccache.h).
#include "canvas/piccache.h"

#include <cstdlib>
#include <list>
#include <mutex>
#include <string>

#include "canvas/piccrop.h"
#include "gxwin/brightness.h"
#include "gxwin/gditiles.h"
#include "gxwin/piccache.h"
#include "gxwin/picinvalidate.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"

namespace {

struct PictureKey {
  const DOCUMENTSTR* document;  // embedded data: its document; else null
  int32_t position, length;
  uint16_t compressed;
  uint64_t check;  // embedded data: a checksum of its bytes
  std::u16string path;
  // A file of its own: its modification time and size, and the time its
  // entry last changed (the finder's creation time, the inode change time
  // here: any write or rename onto the name sets it, and no copy or restore
  // can set it back).
  uint64_t written, changed, size;
  // The colour made clear (0x00BBGGRR), or -1 for none: the kept image is
  // the one painted, with that colour already taken out.
  int64_t clear;
  // The brightness adjustment the kept image was painted with.
  int16_t brightness;

  bool operator==(const PictureKey& o) const {
    return clear == o.clear && brightness == o.brightness && document == o.document && position == o.position && length == o.length && compressed == o.compressed &&
           check == o.check && written == o.written && changed == o.changed && size == o.size && path == o.path;
  }
};

struct Entry {
  PictureKey key;
  GXIMAGE* image;
  uint64_t bytes;
};

// 256 MiB of decoded pixels.
constexpr uint64_t kDefaultLimit = uint64_t{256} << 20;

struct Cache {
  std::mutex lock;
  std::list<Entry> entries;  // most recently painted first
  uint64_t bytes = 0;
  uint64_t limit = kDefaultLimit;
  uint64_t decodes = 0;

  void Drop(std::list<Entry>::iterator at) {
    bytes -= at->bytes;
    gxFreeImage(at->image);
    entries.erase(at);
  }
  void Trim() {
    while (bytes > limit && !entries.empty()) Drop(std::prev(entries.end()));
  }
};

void ForgetAll();
void ForgetFile(const char16_t* path) { objForgetFilePictures(path); }

Cache& TheCache() {
  // Lives to the end of the process; the window library's picture cache
  // lets go of it (gxFreePicCache), or of one file's copies
  // (gxInvalidatePicture).
  static Cache* cache = [] {
    gxSetPicCacheRelease(ForgetAll);
    gxSetPicInvalidate(ForgetFile);
    return new Cache;
  }();
  return *cache;
}

// The key of a picture, or false when it cannot be told (a file that does
// not exist). Embedded data is read (*bytes) and its checksum taken: a
// document record, its stream and its data positions are all reused after
// a document is freed or saved, the bytes are what the picture is. A file
// of its own is known by its state, without reading it.
bool KeyOf(DOCUMENTSTR* document, const GXPICSTR* picture, GXFILE stream, PictureKey* key, uint8_t** bytes,
           uint32_t* length) {
  key->path = picture->fileName;
  key->compressed = static_cast<uint16_t>(picture->flags & GXPIC_COMPRESSED);
  key->position = picture->dataPosition;
  key->length = picture->dataLength;
  key->document = nullptr;
  key->check = key->written = key->changed = key->size = 0;
  key->clear = objPictureClearColour(picture);
  key->brightness = picture->brightness;
  if (picture->dataPosition) {
    key->document = document;
    *bytes = gxReadPictureBytes(stream, picture, length);
    if (!*bytes) return false;
    key->check = gxCRC64(0, *bytes, *length);
    return true;
  }
  GXFFSTR attrib{};
  if (!gxGetFileAttrib(picture->fileName, &attrib)) return false;
  key->written = static_cast<uint64_t>(attrib.written.dwHighDateTime) << 32 | attrib.written.dwLowDateTime;
  key->changed = static_cast<uint64_t>(attrib.created.dwHighDateTime) << 32 | attrib.created.dwLowDateTime;
  key->size = attrib.size;
  return true;
}

}  // namespace

int64_t objPictureClearColour(const GXPICSTR* picture) {
  if (!picture || !(picture->flags & GXPIC_TRANSPARENT) || !(picture->colour2 & GXPIC_COLOUR_SET)) return -1;
  return picture->colour2 & 0xFFFFFF;
}

namespace {

// Paints through `paint` the picture's decoded image, from the cache or
// decoded now (and kept when it fits).
template <typename Paint>
int32_t PaintCached(DOCUMENTSTR* document, const GXPICSTR* picture, Paint paint) {
  GXFILE stream = picture->dataPosition && document ? document->stream : nullptr;
  Cache& c = TheCache();
  PictureKey key;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const bool keyed = KeyOf(document, picture, stream, &key, &bytes, &length);
  std::lock_guard<std::mutex> guard(c.lock);
  if (keyed) {
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
      if (!(it->key == key)) continue;
      std::free(bytes);
      c.entries.splice(c.entries.begin(), c.entries, it);
      return paint(c.entries.front().image) ? 1 : 0;
    }
  }
  if (!bytes) bytes = gxReadPictureBytes(stream, picture, &length);
  if (!bytes) return 0;
  GXIMAGE* image = gxDecodeImage(bytes, length);
  std::free(bytes);
  ++c.decodes;
  if (!image) return 0;
  const int64_t clear = objPictureClearColour(picture);
  if (clear >= 0) gxClearImageColour(image, static_cast<uint32_t>(clear));
  if (picture->brightness) gxBrightenImage(image, picture->brightness);
  const int32_t painted = paint(image) ? 1 : 0;
  const uint64_t size = gxImageBytes(image);
  if (!keyed || size > c.limit) {
    gxFreeImage(image);
    return painted;
  }
  c.entries.push_front(Entry{std::move(key), image, size});
  c.bytes += size;
  c.Trim();
  return painted;
}

}  // namespace

int32_t objDrawCachedPicture(DOCUMENTSTR* document, const GXPICSTR* picture, HDC dc, const RECT* rect,
                             uint32_t mirror) {
  if (!picture || !rect) return 0;
  return PaintCached(document, picture,
                     [&](const GXIMAGE* image) { return gxDrawDecodedImage(dc, image, rect, mirror) != 0; });
}

int32_t objDrawCachedPictureTiled(DOCUMENTSTR* document, const GXPICSTR* picture, HDC dc, const RECT* area,
                                  int32_t originX, int32_t originY, int32_t tileWidth, int32_t tileHeight,
                                  uint32_t mirror) {
  if (!picture || !area || tileWidth <= 0 || tileHeight <= 0) return 0;
  return PaintCached(document, picture, [&](const GXIMAGE* image) {
    return gxDrawDecodedImageTiled(dc, image, area, originX, originY, tileWidth, tileHeight, mirror) != 0;
  });
}

void objForgetDocumentPictures(const DOCUMENTSTR* document) {
  if (!document) return;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  for (auto it = c.entries.begin(); it != c.entries.end();) {
    auto next = std::next(it);
    if (it->key.document == document) c.Drop(it);
    it = next;
  }
}

void objForgetFilePictures(const char16_t* path) {
  if (!path || !path[0]) return;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  for (auto it = c.entries.begin(); it != c.entries.end();) {
    auto next = std::next(it);
    if (!it->key.document && it->key.path == path) c.Drop(it);
    it = next;
  }
}

namespace {
void ForgetAll() { objForgetAllPictures(); }
}  // namespace

void objForgetAllPictures() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  while (!c.entries.empty()) c.Drop(c.entries.begin());
}

uint64_t objPictureDecodeCount() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.decodes;
}

uint64_t objPictureCacheBytes() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.bytes;
}

uint64_t objSetPictureCacheLimit(uint64_t bytes) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  const uint64_t old = c.limit;
  c.limit = bytes;
  c.Trim();
  return old;
}

namespace {

thread_local DOCUMENTSTR* t_paintingDocument = nullptr;

}  // namespace

int32_t objPaintPictureRecord(HDC dc, const GXPICSTR* picture, const RECT* rect) {
  if (!dc || !picture || !rect) return 0;
  // A cropped picture: the whole image is drawn on the rectangle its
  // crops imply, clipped to the shown part.
  RECT full = *rect;
  const bool cropped = (picture->crop[0] || picture->crop[1] || picture->crop[2] || picture->crop[3]) &&
                       objImageFullRect(picture, rect, &full);
  if (cropped) {
    gxSaveDC(dc);
    gxIntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  }
  const int32_t painted = objDrawCachedPicture(t_paintingDocument, picture, dc, &full, picture->displayFlags & 0x30);
  if (cropped) gxRestoreDC(dc, -1);
  return painted;
}

ObjPicturePaintScope::ObjPicturePaintScope(DOCUMENTSTR* document) : previous_(t_paintingDocument) {
  static std::once_flag installed;
  std::call_once(installed, [] { gxSetPicturePainter(objPaintPictureRecord); });
  t_paintingDocument = document;
}

ObjPicturePaintScope::~ObjPicturePaintScope() { t_paintingDocument = previous_; }
