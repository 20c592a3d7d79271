// Document bundles: probing, reading the directory, extracting documents
// and opening a bundle's documents in document windows.
#include "windows/bundle.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "designs/quickstart.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwin.h"
#include "windows/docwindow.h"

namespace {

// ReadEntry and winWriteBundle both require this word in a document's first four bytes, so the
// writer refuses a file that the reader would not accept.
constexpr uint32_t kContainerMagic = 0xFF004342u;
constexpr int32_t kPathChars = 261;

uint32_t U32(const uint8_t* p) {
  // The lowest byte comes first. The top byte is widened to unsigned before its shift, because a
  // value of 0x80 or more shifted by 24 would not fit a signed int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Gives -1 when the stream cannot seek. The position is left at the end, so a caller has to seek
// before it reads.
int64_t StreamSize(GXFILE stream) {
  if (gxSeek(stream, 0, SEEK_END) != 0) return -1;
  return gxTell64(stream);
}

// The head's document count, or -1 when the head is not accepted.
int32_t ReadHead(GXFILE stream) {
  uint8_t head[WIN_BUNDLE_HEAD];
  if (gxSeek(stream, 0, SEEK_SET) != 0 || gxRead(head, 1, WIN_BUNDLE_HEAD, stream) != WIN_BUNDLE_HEAD) return -1;
  // Reading from the start leaves the position just behind the head, where the directory begins;
  // ReadEntry's relative seek depends on that.
  const uint16_t version = U16(head), n = U16(head + 14);
  // A count of 0 is refused here, so an accepted head gives 1 to 65535.
  if (version > WIN_BUNDLE_VERSION || n == 0) return -1;
  return n;
}

// Directory entry i: accepted when the head is, the entry lies in the
// file, its document lies in the file and starts with a container head.
// The position is left at the document's start.
bool ReadEntry(GXFILE stream, int32_t i, uint32_t* offset, uint32_t* length) {
  // The size has to be taken before the head is read: StreamSize moves to the end of the file,
  // while ReadHead leaves the position at the directory.
  const int64_t size = StreamSize(stream);
  const int32_t n = size < 0 ? -1 : ReadHead(stream);
  if (n < 0 || i < 0 || i >= n) return false;
  if (WIN_BUNDLE_HEAD + static_cast<int64_t>(WIN_BUNDLE_ENTRY) * (i + 1) > size) return false;
  uint8_t entry[WIN_BUNDLE_ENTRY];
  // The seek is relative to the end of the head, so entry 0 needs no movement and entry 2 skips
  // two entries.
  if (gxSeek(stream, static_cast<int64_t>(WIN_BUNDLE_ENTRY) * i, SEEK_CUR) != 0 ||
      gxRead(entry, 1, WIN_BUNDLE_ENTRY, stream) != WIN_BUNDLE_ENTRY)
    return false;
  *offset = U32(entry);
  *length = U32(entry + 4);
  // The sum is made in 64 bits. An offset of 0xFFFFFFF0 with a length of 0x20 gives 0x100000010
  // and is refused, where 32 bits would wrap to 0x10 and pass. The least length of 12 covers the
  // container head read next.
  if (*length < 12 || static_cast<int64_t>(*offset) + *length > size) return false;
  uint8_t start[12];
  if (gxSeek(stream, *offset, SEEK_SET) != 0 || gxRead(start, 1, 12, stream) != 12) return false;
  if (U32(start) != kContainerMagic) return false;
  return gxSeek(stream, *offset, SEEK_SET) == 0;
}

// A named target is written only when it is neither the bundle itself nor
// a symbolic link (the document goes to the name, never through a link).
bool WritableTarget(GXFILE stream, const char16_t* path) {
  // A stream with an empty path has no name to compare, so only the link test applies to it.
  if (stream->path[0] && gxComparePaths(path, stream->path)) return false;
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. When lstat fails, as for a name
  // that does not exist yet, the target counts as writable.
  return lstat(kvos::NativePath(path).c_str(), &st) != 0 || !S_ISLNK(st.st_mode);
}

}  // namespace

// Only the first directory entry is checked, so a good result says nothing about the later
// documents; winOpenBundle goes through those itself. The stream is rewound whatever the result.
int32_t winProbeBundleStream(GXFILE stream) {
  if (!stream) return -1;
  uint32_t offset = 0, length = 0;
  const bool valid = ReadEntry(stream, 0, &offset, &length);
  gxSeek(stream, 0, SEEK_SET);
  return valid ? WIN_BUNDLE_KIND : -1;
}

// Gives -1 or a count of at least 1. The position is left behind the head, not at the start as
// after the probe.
int32_t winBundleCount(GXFILE stream) {
  if (winProbeBundleStream(stream) != WIN_BUNDLE_KIND) return -1;
  // The whole directory lies in the file before its count sizes anything.
  const int64_t size = StreamSize(stream);
  const int32_t n = ReadHead(stream);
  if (n < 0 || WIN_BUNDLE_HEAD + static_cast<int64_t>(WIN_BUNDLE_ENTRY) * n > size) return -1;
  return n;
}

int32_t winProbeBundleFile(const char16_t* file) {
  if (!file || !file[0]) return -1;
  GXFILE stream = gxOpen(file, "rb");
  if (!stream) return -1;
  const int32_t kind = winProbeBundleStream(stream);
  gxClose(stream);
  return kind;
}

// `path` works both ways: an empty string asks for a temporary file and receives its name, so the
// buffer must hold kPathChars units; any other text names the target. After a failure a temporary
// file is removed and `path` is empty again, while a named target is not removed.
int32_t winExtractBundleItem(GXFILE stream, int32_t index, char16_t* path) {
  if (!stream || !path) return 0;
  uint32_t offset = 0, length = 0;
  if (!ReadEntry(stream, index, &offset, &length)) return 0;
  const bool made = !path[0];
  if (!made && !WritableTarget(stream, path)) {
    std::fprintf(stderr, "bundle: %s is the bundle itself or a link\n", kvos::ToUtf8(path).c_str());
    return 0;
  }
  if (made && !gxGetTempFileName(nullptr, kPathChars, path)) return 0;
  GXFILE target = gxOpen(path, "wb");
  bool ok = target != nullptr;
  if (ok) {
    // The target is closed even when the copy failed, and a failed close turns a complete copy
    // into a failure.
    ok = gxSeek(stream, offset, SEEK_SET) == 0 && gxCopyFile(stream, target, length);
    // A file stream closes with 1 once its data reached the system.
    if (gxClose(target) != 1) ok = false;
  }
  if (!ok) {
    if (made) {
      gxRemove(path);
      path[0] = 0;
    }
    return 0;
  }
  gxSeek(stream, offset, SEEK_SET);
  return 1;
}

// All documents are read into memory and checked before any file is made, so an unsuitable input
// leaves the target as it was. The count is limited to 0xFFFF because the head stores it in 16
// bits.
int32_t winWriteBundle(const char16_t* target, const char16_t* const* files, int32_t n) {
  const std::string name = target ? kvos::ToUtf8(target) : std::string();
  if (!target || !target[0] || !files || n < 1 || n > 0xFFFF) {
    std::fprintf(stderr, "bundle: nothing to write\n");
    return 0;
  }
  std::vector<std::string> bodies(static_cast<size_t>(n));
  // `at` is the file offset of the next document. The first one follows the head and the whole
  // directory, and the documents then lie end to end.
  uint64_t at = WIN_BUNDLE_HEAD + static_cast<uint64_t>(WIN_BUNDLE_ENTRY) * n;
  std::vector<uint8_t> head(static_cast<size_t>(at), 0);
  head[0] = WIN_BUNDLE_VERSION;
  // The count goes low byte first, as U16 reads it: 300 is 0x012C and is stored as 2C 01.
  head[14] = static_cast<uint8_t>(n & 0xFF);
  head[15] = static_cast<uint8_t>(n >> 8);
  for (int32_t i = 0; i < n; ++i) {
    if (gxComparePaths(files[i], target)) {
      std::fprintf(stderr, "bundle: %s is one of its own documents\n", name.c_str());
      return 0;
    }
    GXFILE in = gxOpen(files[i], "rb");
    const int64_t size = in ? StreamSize(in) : -1;
    // A file that did not open has size -1 and stops at the first test, before the seek could use
    // a null stream. The upper limit keeps the size within a signed 32-bit count.
    if (size < 12 || size > 0x7FFFFFFF || gxSeek(in, 0, SEEK_SET) != 0) {
      if (in) gxClose(in);
      std::fprintf(stderr, "bundle: %s cannot be read\n", kvos::ToUtf8(files[i]).c_str());
      return 0;
    }
    std::string& body = bodies[static_cast<size_t>(i)];
    body.resize(static_cast<size_t>(size));
    const bool read = gxRead(body.data(), 1, static_cast<uint32_t>(size), in) == size;
    gxClose(in);
    if (!read || U32(reinterpret_cast<const uint8_t*>(body.data())) != kContainerMagic) {
      std::fprintf(stderr, "bundle: %s is no design document\n", kvos::ToUtf8(files[i]).c_str());
      return 0;
    }
    // The end of each document must fit in 32 bits, which keeps every stored offset within its
    // four-byte field.
    if (at + body.size() > 0xFFFFFFFFu) {
      std::fprintf(stderr, "bundle: %s would be larger than 4 GB\n", name.c_str());
      return 0;
    }
    // An entry is the offset followed by the length, four bytes each and low byte first: an offset
    // of 0x1234 is stored as 34 12 00 00.
    uint8_t* e = head.data() + WIN_BUNDLE_HEAD + WIN_BUNDLE_ENTRY * i;
    for (int32_t k = 0; k < 4; ++k) {
      e[k] = static_cast<uint8_t>(at >> (8 * k));
      e[4 + k] = static_cast<uint8_t>(body.size() >> (8 * k));
    }
    at += body.size();
  }
  // Written under a temporary name beside the target, then put in place.
  char16_t folder[kPathChars] = {0}, temp[kPathChars] = {0};
  // A target without a parent path leaves the folder empty, and null is then passed for it.
  if (!gxGetParentPath(target, folder)) folder[0] = 0;
  if (!gxGetTempFileName(folder[0] ? folder : nullptr, kPathChars, temp)) {
    std::fprintf(stderr, "bundle: no file can be made beside %s\n", name.c_str());
    return 0;
  }
  GXFILE out = gxOpen(temp, "wb");
  bool ok = out && gxWrite(head.data(), 1, static_cast<uint32_t>(head.size()), out) == static_cast<int32_t>(head.size());
  for (const std::string& body : bodies)
    ok = ok && gxWrite(body.data(), 1, static_cast<uint32_t>(body.size()), out) == static_cast<int32_t>(body.size());
  if (out && gxClose(out) != 1) ok = false;
  // The replacement is tried only after every write and the close succeeded, so a partial file
  // never takes the target's place.
  if (!ok || !gxReplaceFile(temp, target)) {
    gxRemove(temp);
    std::fprintf(stderr, "bundle: %s could not be written\n", name.c_str());
    return 0;
  }
  return 1;
}

namespace {

struct BundleItem {
  VIEWSTR* view = nullptr;
  char16_t path[kPathChars] = {0};
};

// The base of a type name (its part before "-").
std::u16string BaseName(const GXCHAR* type) {
  GXCHAR base[BLOCK_NAME_CHARS] = {0};
  stkTypeBaseName(base, type ? type : u"", 0);
  return base;
}

// Takes block 0 of layout 0. A missing view, document, layout set or block gives an empty string,
// which callers must not treat as a type that matches.
std::u16string Block0Type(VIEWSTR* view) {
  LAYOUTSETSTR* set = view && view->document ? view->document->layoutSet : nullptr;
  BLOCKDEFSTR* def = set ? stkBlockDef(set, 0, 0) : nullptr;
  return def ? BaseName(def->typeName) : std::u16string();
}

// Whether some part of the stock has the base type of a document's block 0.
bool StockIsCommon(const char16_t* reference, const std::vector<BundleItem>& items) {
  if (items.empty()) return false;
  // The reference is resolved through the first document's layout set, so the items must already
  // be loaded with one.
  LAYOUTSETSTR* set = items[0].view->document->layoutSet;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = set ? stkResolveRef(set, &file, reference) : nullptr;
  LABELSTOCKSTR stock{};
  const bool loaded = loc && stkLoadStock(set, file, loc, &stock);
  bool common = false;
  for (int32_t p = 0; loaded && p < static_cast<int32_t>(stock.parts) && !common; ++p) {
    const std::u16string type = BaseName(stkPartTypeName(&stock, p));
    // An empty part type would equal the empty result of a document without a block 0 and make the
    // stock look common.
    if (type.empty()) continue;
    for (const BundleItem& it : items)
      if (Block0Type(it.view) == type) common = true;
  }
  if (loaded) stkFreeStock(&stock);
  // The location is released even when its stock could not be loaded.
  if (loc) stkReleaseLoc(loc);
  return common;
}

// The documents' designs merged into one new window on the common stock;
// its board window, or null (the window is destroyed again on failure).
HWND MergeIntoNewWindow(const RECT* rect, const char16_t* reference, const std::vector<BundleItem>& items) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, reference, NEWDOC_REF_CHARS);
  request.layouts[0].plainStock = 1;
  request.quickStartStock = 1;
  HWND board = winNewDocWindow(rect, nullptr, &request, 0);
  DOCWINSTR* record = board ? winGetDocWin(board) : nullptr;
  if (!record || !record->view || !record->layoutSet) {
    if (board) DestroyWindow(board);
    return HWND();
  }
  VIEWSTR* view = record->view;
  LAYOUTSETSTR* set = record->layoutSet;
  // The largest design count sets the rows for every block. Documents with 1, 3 and 2 designs give
  // 3, so two rows are added to each block and design k of a document can go to row k.
  int32_t most = 1;
  for (const BundleItem& it : items) {
    BLOCKSTR* b = mfBlock(it.view->document->layoutSet, 0, 0);
    if (b) most = std::max(most, b->designCount);
  }
  const int32_t blocks = stkBlockCount(set, 0);
  if (most > 1)
    for (int32_t b = 0; b < blocks; ++b)
      if (!mfInsertDesignRows(set, nullptr, 0, b, 1, most - 1, 0)) {
        DestroyWindow(board);
        return HWND();
      }
  for (const BundleItem& it : items) {
    const std::u16string type = Block0Type(it.view);
    int32_t target = -1;
    for (int32_t b = 0; b < blocks && target < 0; ++b) {
      BLOCKDEFSTR* def = stkBlockDef(set, b, 0);
      if (def && !type.empty() && BaseName(def->typeName) == type) target = b;
    }
    // A document whose type matches no block is left out, and the merge still succeeds.
    if (target < 0) continue;
    LAYOUTSETSTR* source = it.view->document->layoutSet;
    BLOCKSTR* b = mfBlock(source, 0, 0);
    for (int32_t k = 0; b && k < b->designCount; ++k)
      appCopyDesign(it.view->document, source, k, 0, 0, view, set, k, target, 0);
  }
  mfSetCurrentCell(set, view, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  mfApplyQuickStartDefaults(view, view->document, set, nullptr, 0, 0, 1);
  // The request asked for plain stock while the window was made and filled; the mark is cleared
  // once the quick-start defaults are applied.
  set->origin.plainStock = 0;
  return board;
}

}  // namespace

int32_t winOpenBundle(const char16_t* file, const RECT* rect) {
  if (!file || !file[0]) return 0;
  GXFILE stream = gxOpen(file, "rb");
  if (!stream) return 0;
  const std::string name = kvos::ToUtf8(file);
  const int32_t n = winBundleCount(stream);
  if (n < 0) {
    std::fprintf(stderr, "bundle: %s is no bundle of documents\n", name.c_str());
    gxClose(stream);
    return 0;
  }
  // Every entry of the directory is checked before anything is made for
  // it: a damaged bundle costs neither memory nor extracted files.
  for (int32_t i = 0; i < n; ++i) {
    uint32_t offset = 0, length = 0;
    if (!ReadEntry(stream, i, &offset, &length)) {
      std::fprintf(stderr, "bundle: document %d of %s does not lie in the file\n", i + 1, name.c_str());
      gxClose(stream);
      return 0;
    }
  }
  std::vector<BundleItem> items;
  bool loaded = true;
  for (int32_t i = 0; i < n && loaded; ++i) {
    items.emplace_back();
    // This reference holds for one pass only, since the next emplace_back may move the items.
    BundleItem& it = items.back();
    // The new item's path is empty, so extraction picks a temporary name. An item that fails stays
    // in the list, and the clean-up below frees whatever it had obtained.
    if (!winExtractBundleItem(stream, i, it.path) || !(it.view = winLoadDocument(it.path)) ||
        !it.view->document || !it.view->document->layoutSet) {
      std::fprintf(stderr, "bundle: document %d of %s cannot be opened\n", i + 1, name.c_str());
      loaded = false;
    }
  }
  int32_t opened = 0;
  if (loaded) {
    char16_t reference[NEWDOC_REF_CHARS] = {0};
    gxGetCfgString(u"BCPlumerix", u"ImportPlaylistDirectTemp", NEWDOC_PLAYLIST_STOCK, reference, NEWDOC_REF_CHARS);
    if (StockIsCommon(reference, items)) {
      // A failed merge gives 0; the documents are not opened separately instead.
      opened = MergeIntoNewWindow(rect, reference, items) ? 1 : 0;
    } else {
      // Each document in a window of its own, as an untitled copy; the new
      // document keeps its file open, so that file stays.
      for (BundleItem& it : items)
        if (winNewDocWindow(rect, it.path, nullptr, 0x1)) {
          // Emptying the path keeps the clean-up from removing the file. One opened window is
          // enough for a result of 1, and a document that fails does not stop the rest.
          it.path[0] = 0;
          opened = 1;
        }
    }
  }
  // Runs after success and failure alike. The loaded views served only as sources, so each is
  // freed before its extracted file is removed.
  for (BundleItem& it : items) {
    if (it.view) winFreeLoadedDocument(it.view);
    if (it.path[0]) gxRemove(it.path);
  }
  gxClose(stream);
  return opened;
}
