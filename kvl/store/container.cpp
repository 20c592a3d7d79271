// The sectioned file container: byte operations with their messages,
// version arithmetic, the loaded-version state and the document head.
#include "store/container.h"

#include <cstdio>

#include "gxmemman/pool.h"
#include "store/bodyfields.h"
#include "gxmemman/strings.h"
#include "store/docui.h"
#include "store/ownedptr.h"

namespace {

// The version of the file being read (minor mapped). One file is read at a
// time on the user-interface thread.
int32_t g_loadedMajor = DOC_CURRENT_MAJOR;
// Text encoding of the file being read: 1 UTF-16, 0 8-bit text.
int32_t g_loadedEncoding = 1;
int32_t g_loadedMinor = DOC_CURRENT_MINOR;

}  // namespace

int32_t docReadBytesQuiet(GXFILE stream, void* buffer, uint32_t n) {
  if (n == 0) return 1;
  if (!stream || !buffer) return 0;
  return gxRead(buffer, 1, n, stream) == static_cast<int32_t>(n) ? 1 : 0;
}

int64_t docBytesLeft(GXFILE stream) {
  const int64_t pos = gxTell64(stream);
  if (pos < 0 || gxSeek(stream, 0, SEEK_END) != 0) return -1;
  const int64_t end = gxTell64(stream);
  if (gxSeek(stream, pos, SEEK_SET) != 0 || end < pos) return -1;
  return end - pos;
}

int32_t docReadBytes(GXFILE stream, void* buffer, uint32_t n) {
  if (docReadBytesQuiet(stream, buffer, n)) return 1;
  // The library has no focus window to ask for; the box has no owner.
  docErrorBox(DOC_MSG_READ_ERROR);
  return 0;
}

int32_t docReadFailed() {
  docErrorBox(DOC_MSG_READ_ERROR);
  return 0;
}

int32_t docReadHolds(GXFILE stream, uint64_t count, uint64_t each) {
  const int64_t left = docBytesLeft(stream);
  // Both factors are below 2^32 in every caller, so the product cannot wrap.
  if (left < 0 || count * each > static_cast<uint64_t>(left)) return docReadFailed();
  return 1;
}

int32_t docReadChecked(GXFILE stream, void* buffer, uint32_t n) {
  if (!docReadHolds(stream, n, 1)) return 0;
  return docReadBytes(stream, buffer, n);
}

int32_t docReadU16(GXFILE stream, uint32_t* value) {
  uint8_t b[2];
  if (!docReadChecked(stream, b, 2)) return 0;
  *value = gxle::Get16(b);
  return 1;
}

int32_t docReadU32(GXFILE stream, uint32_t* value) {
  uint8_t b[4];
  if (!docReadChecked(stream, b, 4)) return 0;
  *value = gxle::Get32(b);
  return 1;
}

int32_t docWriteBytes(GXFILE stream, const void* buffer, uint32_t n) {
  if (n == 0) return 1;
  if (stream && buffer && gxWrite(buffer, 1, n, stream) == static_cast<int32_t>(n)) return 1;
  docErrorBox(DOC_MSG_WRITE_ERROR);
  return 0;
}

int32_t docMapMinor(int32_t storedMinor) { return storedMinor == 0 ? 100 : storedMinor; }

int32_t docVersionAtLeast(int32_t major, int32_t minor, int32_t testMajor, int32_t testMinor) {
  if (testMinor == -1) return major >= testMajor ? 1 : 0;
  if (major != testMajor) return major > testMajor ? 1 : 0;
  return minor <= testMinor ? 1 : 0;
}

void docSetLoadedVersion(int32_t major, int32_t storedMinor) {
  g_loadedMajor = major;
  g_loadedMinor = docMapMinor(storedMinor);
}

void docGetLoadedVersion(int32_t* major, int32_t* minor) {
  if (major) *major = g_loadedMajor;
  if (minor) *minor = g_loadedMinor;
}

int32_t docLoadedVersionTest(int32_t major, int32_t minor, int32_t atLeast) {
  int32_t r = docVersionAtLeast(g_loadedMajor, g_loadedMinor, major, minor);
  return atLeast ? r : !r;
}

int32_t docReadFileHeader(GXFILE stream, DOCDIRENTRYSTR** directory, DOCVERSIONSTR* versionHeader,
                          int32_t quiet) {
  if (directory) *directory = nullptr;
  if (!stream || !directory || !versionHeader) return 0;

  uint8_t head[DOC_HEAD_SIZE];
  if (!docReadBytesQuiet(stream, head, sizeof head)) return 0;
  gxle::Reader hr(head, sizeof head);
  DOCFILEHDRSTR fh{};
  docFileHeadFields(hr, fh);
  if (fh.magic != DOC_FILE_MAGIC || fh.kind != DOC_KIND_DOCUMENT) return 0;
  const uint16_t versionOffset = fh.versionOffset;

  uint8_t ver[DOC_VERSION_SIZE] = {};
  if (gxSeek(stream, versionOffset, SEEK_SET) != 0) {
    docErrorBox(DOC_MSG_READ_ERROR);
    return 0;
  }
  if (!docReadBytes(stream, ver, DOC_VERSION_SIZE_OLD)) return 0;
  // Files before major 8 end the header after the count: the rest reads 0.
  DOCVERSIONSTR vh = {};
  gxle::Reader vr(ver, sizeof ver);
  docVersionHeadFields(vr, vh);
  if (vh.major >= 8) {
    if (!docReadBytes(stream, ver + DOC_VERSION_SIZE_OLD, DOC_VERSION_SIZE - DOC_VERSION_SIZE_OLD)) return 0;
    vr.seek(0);
    docVersionHeadFields(vr, vh);
  }

  // Newer than the program: the stored minor decides, so 8.0 is refused.
  if (vh.major > DOC_CURRENT_MAJOR || (vh.major == DOC_CURRENT_MAJOR && vh.minor < DOC_CURRENT_MINOR)) {
    if (!quiet) docErrorBox(DOC_MSG_NEWER_VERSION);
    return 0;
  }

  DocPoolPtr<DOCDIRENTRYSTR> dir;
  if (vh.count) {
    dir.reset(static_cast<DOCDIRENTRYSTR*>(vmAlloc(vh.count * static_cast<uint32_t>(sizeof(DOCDIRENTRYSTR)), 0)));
    if (!dir) return 0;
  }
  docSetLoadedVersion(vh.major, vh.minor);
  // Files of major 8 name their encoding; older ones hold 8-bit text.
  g_loadedEncoding = vh.major >= 8 ? (vh.encoding ? 1 : 0) : 0;
  if (docLoadedVersionTest(DOC_OLDEST_MAJOR, DOC_OLDEST_MINOR, 0)) {
    if (!quiet) docErrorBox(DOC_MSG_OLD_FORMAT);
    return 0;
  }

  // The directory follows the version header without a gap.
  for (uint32_t i = 0; i < vh.count; ++i) {
    uint8_t e[DOC_DIRENTRY_SIZE];
    if (!docReadBytes(stream, e, sizeof e)) return 0;
    gxle::Reader er(e, sizeof e);
    docDirEntryFields(er, dir.get()[i]);
  }
  *directory = dir.release();
  *versionHeader = vh;
  return 1;
}

int32_t docWriteFileHeader(GXFILE stream, uint16_t kind, uint16_t major, uint16_t minor,
                           uint16_t encoding, const DOCDIRENTRYSTR* directory, uint16_t n) {
  if (!stream || n > DOC_DIRECTORY_RESERVED / DOC_DIRENTRY_SIZE || (n && !directory)) return 0;
  uint8_t buf[DOC_DIRECTORY_OFFSET + DOC_DIRECTORY_RESERVED] = {};
  gxle::Writer w(buf, sizeof buf);
  // The version header follows the head directly; the directory follows it.
  const DOCFILEHDRSTR fh{DOC_FILE_MAGIC, static_cast<uint16_t>(DOC_HEAD_SIZE), kind, minor, major};
  docFileHeadFields(w, fh);
  const DOCVERSIONSTR vh{major, minor, n, encoding, {}};
  docVersionHeadFields(w, vh);
  for (uint16_t i = 0; i < n; ++i) docDirEntryFields(w, directory[i]);
  if (!w.ok() || gxSeek(stream, 0, SEEK_SET) != 0) return 0;
  if (!docWriteBytes(stream, buf, static_cast<uint32_t>(w.pos()))) return 0;
  return gxSeek(stream, 0, SEEK_END) == 0 ? 1 : 0;
}

int32_t docWriteCountedString(GXFILE stream, GXCSTR text) {
  uint32_t n = text ? static_cast<uint32_t>(gxStrLen(text)) + 1 : 0;
  if (n > 0xFFFF) return 0;
  uint8_t count[2];
  gxle::Put16(count, static_cast<uint16_t>(n));
  if (!docWriteBytes(stream, count, 2)) return 0;
  if (n == 0) return 1;
  // The units little-endian, terminator included.
  uint8_t chunk[256];
  uint32_t done = 0;
  while (done < n) {
    uint32_t k = 0;
    for (; k < sizeof chunk / 2 && done + k < n; ++k) gxle::Put16(chunk + 2 * k, done + k < n - 1 ? text[done + k] : 0);
    if (!docWriteBytes(stream, chunk, 2 * k)) return 0;
    done += k;
  }
  return 1;
}

int32_t docLoadedEncoding() { return g_loadedEncoding; }
