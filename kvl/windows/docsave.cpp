// The document writer: a document and its layout set as one sectioned file.
//
// Directory order: one stock section (19) per layout, the versioned-block
// header (29), the name (18), the row pictures (30), the body (11), the
// layouts (12), the preview (32, when given), the embedded stocks (26) and
// the information text (27). The header's data is written last, behind
// everything else, but its entry comes before the sections whose extension
// data it holds, so a reader meets it first.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/fvb.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/bodyfields.h"
#include "store/body.h"
#include "store/container.h"
#include "store/designfiles.h"
#include "store/docui.h"
#include "store/embedrecords.h"
#include "windows/docreplace.h"
#include "windows/docstore.h"

namespace {

constexpr uint32_t kDirectorySlots = DOC_DIRECTORY_RESERVED / DOC_DIRENTRY_SIZE;

// The directory as it is filled.
struct Directory {
  DOCDIRENTRYSTR entries[kDirectorySlots] = {};
  uint16_t count = 0;
  DOCDIRENTRYSTR* add(uint16_t type, uint32_t offset) {
    if (count >= kDirectorySlots) return nullptr;
    DOCDIRENTRYSTR* e = &entries[count++];
    e->type = type;
    e->offset = offset;
    e->length = 0;
    return e;
  }
};

uint32_t Position(GXFILE s) {
  const int64_t p = gxTell64(s);
  return p < 0 || p > INT32_MAX ? 0 : static_cast<uint32_t>(p);
}

bool WriteU16(GXFILE s, uint32_t v) {
  uint8_t b[2];
  gxle::Put16(b, static_cast<uint16_t>(v));
  return docWriteBytes(s, b, 2) != 0;
}

// A side whose background picture is kept in the document file.
bool KeptPicture(const LABELSIDESTR& side) { return mfSideKeepsPicture(&side) != 0; }

// Section 30: every kept picture of every row, front then back, once.
bool WriteDesignPictures(GXFILE s, DOCUMENTSTR* d, LAYOUTSETSTR* set) {
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      if (!block || !block->rows) continue;
      for (int32_t r = 0; r < block->designCount; ++r)
        for (LABELSIDESTR& side : block->rows[r].sides)
          if (KeptPicture(side) && !docWriteEmbeddedPicture(s, d, set, &side.picture, 1)) return false;
    }
  return true;
}

// Section 32: the packed bitmap's size, the compressed size and the zlib
// data.
bool WritePreview(GXFILE s, const void* preview, uint32_t size) {
  uint32_t packed = 0;
  void* data = gxCompressMem(preview, size, &packed, nullptr);
  if (!data) {
    docErrorBox(DOC_MSG_WRITE_ERROR);
    return false;
  }
  uint8_t head[DOC_PREVIEW_HEAD_BYTES];
  gxle::Writer w(head, sizeof head);
  const DOCPREVIEWHEAD h{size, packed};
  docPreviewHeadFields(w, h);
  const bool ok = w.ok() && docWriteBytes(s, head, sizeof head) && docWriteBytes(s, data, packed);
  vmFree(data);
  return ok;
}

bool WriteName(GXFILE s, const LAYOUTSETSTR* set) {
  const GXCHAR* name = set ? set->name : nullptr;
  const int32_t n = gxStrLen(name);
  if (n > 0xFFFF || !WriteU16(s, static_cast<uint32_t>(n))) return false;
  std::vector<uint8_t> units(2 * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) gxle::Put16(units.data() + 2 * i, name[i]);
  return docWriteBytes(s, units.data(), static_cast<uint32_t>(units.size())) != 0;
}

// Section 19 of layout n: the layout written back as a stock record.
uint32_t WriteLayoutStock(GXFILE s, LAYOUTSETSTR* set, int32_t n) {
  CUSTOMSTOCKSTR stock;
  if (!docLayoutStock(set, n, &stock)) return 0;
  const uint32_t at = stkWriteStockToFile(&stock, s);
  stkFreeCustomStock(&stock);
  return at;
}

// Whether writing `path` would overwrite a file the document still reads
// from: its own file, or the file a kept row picture or an embedded
// picture's data lies in.
bool ReadsFrom(DOCUMENTSTR* d, LAYOUTSETSTR* set, const GXCHAR* path) {
  if (!gxFileExists(path)) return false;
  auto same = [&](const GXCHAR* name) { return name && name[0] && gxComparePaths(name, path); };
  if (same(d->path)) return true;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      for (int32_t r = 0; block && block->rows && r < block->designCount; ++r)
        for (const LABELSIDESTR& side : block->rows[r].sides)
          if (KeptPicture(side) && same(side.picture.fileName)) return true;
    }
  for (PICTURESTR* p = d->pictures; p; p = p->nextPicture)
    if (p->picture && same(p->picture->fileName)) return true;
  return false;
}

void FailSave(GXFILE s, const GXCHAR* path) {
  gxFVBCloseHeaders(s, DOC_BODY_FVB_ID);
  gxClose(s);
  gxRemove(path);
}

}  // namespace

int32_t docLayoutStock(LAYOUTSETSTR* set, int32_t n, CUSTOMSTOCKSTR* cs) { return stkLayoutCustomStock(set, n, cs); }

int32_t docEmbedDocumentStocks(LAYOUTSETSTR* set, int32_t /*oldFile*/) {
  if (!set) return 1;
  std::vector<std::u16string> found, made;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      if (!block || !block->stockRef[0] || stkHasEmbeddedStock(set, block->stockRef)) continue;
      const std::u16string ref = block->stockRef;
      size_t k = 0;
      while (k < found.size() && found[k] != ref) ++k;
      if (k < found.size()) {
        gxCopyString(block->stockRef, made[k].c_str(), BLOCK_REF_CHARS);
        continue;
      }
      LABELSTOCKFILESTR* file = nullptr;
      LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, block->stockRef);
      if (!loc) continue;
      LABELSTOCKSTR stock{};
      if (!stkLoadStock(set, file, loc, &stock)) {
        stkReleaseLoc(loc);
        continue;
      }
      GXCHAR newRef[BLOCK_REF_CHARS] = {};
      int32_t id = 0;
      GXMEMBLOCK* mem = stkEmbedStock(set, block->stockRef, newRef, BLOCK_REF_CHARS, 0, &id, 0);
      if (mem) {
        stkWriteArtRefs(mem, file, &stock, id);
        found.push_back(ref);
        made.push_back(newRef);
        gxCopyString(block->stockRef, newRef, BLOCK_REF_CHARS);
      }
      stkFreeStock(&stock);
      stkReleaseLoc(loc);
    }
  return 1;
}

int32_t docSaveFile(HWND frame, DOCUMENTSTR* d, LAYOUTSETSTR* set, const GXCHAR* path, int32_t compound,
                    const void* preview, uint32_t previewSize) {
  if (!d || !set || !path || !path[0]) return 0;
  // Opening the file the document reads from for writing would empty it
  // before its pictures are read (and a failed save would lose it): the new
  // file is written beside it and takes its place in one rename, and the
  // document reads from it afterwards.
  if (!compound && ReadsFrom(d, set, path)) {
    GXCHAR full[GX_MAX_PATH] = {};
    gxGetFullPath(full, path);
    return full[0] && winReplaceDocumentFile(frame, d, set, full, 1, -1, preview, previewSize) == WIN_REPLACE_SAVED
               ? 1
               : 0;
  }
  docEmbedDocumentStocks(set, 0);
  // The pictures this save writes are listed afresh: a list left by an
  // earlier save that was never committed (a direct save to another name)
  // would make this file point at that file's offsets and hold nothing.
  docCommitEmbeddedPictures(set, nullptr, 0);
  GXFILE s = gxOpen(path, compound ? "ws" : "wb");
  if (!s) return 0;
  Directory dir;
  bool ok = gxSeek(s, DOC_FIRST_SECTION, SEEK_SET) == 0;
  // Stock sections, at least one.
  const int32_t layouts = set->layoutCount > 0 ? set->layoutCount : 1;
  for (int32_t n = 0; ok && n < layouts; ++n) {
    DOCDIRENTRYSTR* e = dir.add(DOCSEC_STOCK, 0);
    e->offset = e ? WriteLayoutStock(s, set, n) : 0;
    ok = e && e->offset != 0;
  }
  // The versioned-block store; its entry is filled at the end.
  DOCDIRENTRYSTR* store = nullptr;
  if (ok) {
    ok = gxFVBCreate(s, DOC_BODY_FVB_ID, 4) != 0;
    store = ok ? dir.add(DOCSEC_FVB_HEADER, 0) : nullptr;
    ok = store != nullptr;
  }
  // A section's directory length holds the low 16 bits of its size.
  auto section = [&](uint16_t type, auto&& write) {
    if (!ok) return;
    const uint32_t at = Position(s);
    DOCDIRENTRYSTR* e = dir.add(type, at);
    ok = e && write();
    if (ok) e->length = static_cast<uint16_t>(Position(s) - at);
  };
  section(DOCSEC_NAME, [&] { return WriteName(s, set); });
  if (ok) dir.entries[dir.count - 1].length = 0;
  section(DOCSEC_PICTURES, [&] { return WriteDesignPictures(s, d, set); });
  // The body is written in the current form whatever version it was read
  // from; the object records follow the document's version.
  d->bodyMajor = DOC_BODY_MAJOR;
  d->bodyMinor = DOC_BODY_MINOR;
  d->bodyEncoding = 1;
  section(DOCSEC_BODY, [&] { return docWriteBody(d, s, 0) != 0; });
  section(DOCSEC_LAYOUTS, [&] {
    if (!WriteU16(s, static_cast<uint32_t>(layouts))) return false;
    for (int32_t n = 0; n < layouts; ++n)
      if (!docWriteLayoutRecord(frame, d, set, n, s)) return false;
    return true;
  });
  if (preview && previewSize) {
    section(DOCSEC_COMPRESSED_PREVIEW, [&] { return WritePreview(s, preview, previewSize); });
    if (ok) dir.entries[dir.count - 1].length = 8;
  }
  section(DOCSEC_EMBEDDED_STOCKS, [&] { return docWriteEmbeddedStocks(s, set) != 0; });
  section(DOCSEC_INFO_XML, [&] { return docWriteInfoXml(s, set) != 0; });
  if (ok) {
    store->offset = Position(s);
    ok = gxFVBWriteHeader(s, DOC_BODY_FVB_ID) > 0;
  }
  ok = ok && docWriteFileHeader(s, DOC_KIND_DOCUMENT, DOC_CURRENT_MAJOR, DOC_CURRENT_MINOR, 1, dir.entries,
                                dir.count);
  // Everything must have reached the disk before the file counts as saved.
  ok = ok && gxCommit(s) != -1 && gxFileError(s) == 0;
  if (!ok) {
    FailSave(s, path);
    return 0;
  }
  gxFVBCloseHeaders(s, DOC_BODY_FVB_ID);
  // The data reached the disk with the commit; the close has nothing left
  // to fail on.
  gxClose(s);
  return 1;
}

namespace {
int32_t WriteStockFile(const GXCHAR* path, const CUSTOMSTOCKSTR* stock);
}  // namespace

int32_t docSaveStockFile(const GXCHAR* path, const CUSTOMSTOCKSTR* stock) {
  if (!path || !path[0] || !stock) return 0;
  const std::string name = kvos::ToUtf8(path);
  // A read-only file keeps its contents.
  struct stat st;
  if (lstat(kvos::NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      access(kvos::NativePath(path).c_str(), W_OK) != 0) {
    std::fprintf(stderr, "store: %s is read-only\n", name.c_str());
    return 0;
  }
  // Written under a temporary name beside the target and then put in its
  // place: a link of that name is replaced, never written through, and a
  // failed write leaves the file that was there.
  GXCHAR folder[GX_MAX_PATH] = {0}, temp[GX_MAX_PATH] = {0};
  if (!gxGetParentPath(path, folder) || !gxGetTempFileName(folder, GX_MAX_PATH, temp)) {
    std::fprintf(stderr, "store: no file can be made beside %s\n", name.c_str());
    return 0;
  }
  if (!WriteStockFile(temp, stock) || !gxReplaceFile(temp, path)) {
    gxRemove(temp);
    std::fprintf(stderr, "store: %s could not be written\n", name.c_str());
    return 0;
  }
  return 1;
}

namespace {

int32_t WriteStockFile(const GXCHAR* path, const CUSTOMSTOCKSTR* stock) {
  GXFILE s = gxOpen(path, "wb");
  if (!s) return 0;
  bool ok = gxSeek(s, DOC_STOCKFILE_FIRST_SECTION, SEEK_SET) == 0;
  const uint32_t at = ok ? stkWriteStockToFile(stock, s) : 0;
  ok = at != 0;
  // The head and one entry fill the 32 bytes in front of the record.
  const DOCDIRENTRYSTR entry{DOCSEC_STOCK, 0, at};
  ok = ok && docWriteFileHeader(s, DOC_KIND_DOCUMENT, DOC_CURRENT_MAJOR, DOC_CURRENT_MINOR, 1, &entry, 1);
  ok = ok && gxCommit(s) != -1 && gxFileError(s) == 0;
  gxClose(s);
  if (!ok) gxRemove(path);
  return ok ? 1 : 0;
}

}  // namespace
