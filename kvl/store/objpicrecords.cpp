// Object records of pictures and OLE objects.
#include <cstring>
#include <string>

#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "gxmemman/arith.h"
#include "gxmemman/fvb.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "store/fmtrecords.h"
#include "store/docui.h"
#include "store/objfields.h"
#include "store/objrecordsint.h"
#include "doc/document.h"

namespace {
constexpr uint32_t kOleBytes = 60;
constexpr uint32_t kPictureBytes = 106;
}  // namespace

uint32_t docObjPictureRecordSize(uint8_t type, int32_t M, int32_t m) {
  if (type == OBJ_OLE) return kOleBytes;
  if (type != OBJ_PICTURE) return 0;
  if (M > 8 || (M == 8 && m >= 3)) return 106;
  if (M == 8 && (m == 1 || m == 2)) return 104;
  if ((M == 5 && m == 3) || (M == 6 && m >= 1) || M == 7 || M == 8) return 102;
  if ((M == 3 && m >= 6) || M >= 4) return 100;
  if (M == 3 && m == 5) return 98;
  if (M == 3) return 96;
  if (M < 2 || m >= 98) return 70;
  if (m >= 95) return 72;
  if (m >= 82) return 82;
  if (m >= 76) return 84;
  if (m == 74) return 94;
  return 92;
}

// ---------------------------------------------------------------------------
// OLE objects: the 60-byte record, then the object's data as the window
// library saves it.

int32_t docWriteOleRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                          GXFILE stream) {
  auto* o = static_cast<OLEOBJSTR*>(object);
  auto* data = static_cast<GXOLEOBJECT*>(o->oleObject);
  if (!data) return 0;
  // The frame's colours are marked like every other object's.
  docMarkSideColors(document, o->border.sides);
  docMarkShadeColors(document, &o->border.shade, 1);
  uint8_t buf[kOleBytes];
  gxle::Writer w(buf, sizeof(buf));
  docOleFields(w, *o);
  if (!docWriteObjectHead(head, stream, 1) || !docObjWriteBuffer(stream, buf, w.pos())) return 0;
  if (!gxOleObjSave(document->oleContainer, data, stream)) {
    docErrorBox(DOC_MSG_WRITE_ERROR);
    return 0;
  }
  return 1;
}

OBJECTSTR* docReadOleRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream) {
  uint8_t buf[kOleBytes];
  auto owned = docObjReadTypeRecord<OLEOBJSTR>(document, OBJ_OLE, stream, buf);
  OLEOBJSTR* o = owned.get();
  if (!o) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  docOleFields(r, *o);
  docConvertOldBorderSides(document, o->border.sides, &o->border.freeWord);
  o->contentWidth = head->width - o->marginLeft - o->marginRight - o->insets[0] - o->insets[2];
  o->contentHeight = head->height - o->marginTop - o->marginBottom - o->insets[1] - o->insets[3];
  GXOLEOBJECT* data = nullptr;
  if (docConvertShade(document, &o->border.shade)) {
    data = gxOleObjLoad(document->oleContainer, stream);
    if (!data) docErrorBox(DOC_MSG_READ_ERROR);
  }
  if (!data) return nullptr;
  gxOleObjSetData(data, o);
  o->oleObject = data;
  return owned.release();
}

// ---------------------------------------------------------------------------
// Pictures: the 106-byte record, then the stored path of a linked picture
// or the picture data of an embedded one (its two save values in the
// versioned data block).

namespace {

constexpr uint16_t kEmbedded = 0x2000;     // object flag: the data is in the document
constexpr uint16_t kPictureHead = 0x1000;  // head flag of every written picture
constexpr uint16_t kMissingFile = 0x4000;  // picture flag word: the file was missing
constexpr uint32_t kNoColour = 0x80000000u;
constexpr int32_t kScreenDpi = 96;

// An embedded picture's two save values, kept in the versioned block
// (version 1) behind its record.
constexpr uint32_t kSaveValuesSize = 8;
constexpr int32_t kSaveValuesVersion = 1;

template <typename C, typename V>
void SaveValuesFields(C& c, V& values) {
  c.i32(&values[0]);
  c.i32(&values[1]);
}

// Colours of pictures in older bodies, 0x00BBGGRR, by index 1 to 16.
constexpr uint32_t kLegacyColours[17] = {0,        0x000000, 0xFF0000, 0xFFFF00, 0x00FF00,
                                         0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF, 0x7F0000,
                                         0x7F7F00, 0x007F00, 0x7F007F, 0x00007F, 0x007F7F,
                                         0x7F7F7F, 0xC0C0C0};

uint32_t Units(const char16_t* s) {
  uint32_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The path stored for a linked picture: relative to the picture folder
// when the file lies below it, else as it is.
std::u16string StoredPath(const char16_t* name) {
  char16_t relative[261] = {};
  const char16_t* folder = appPictureFolder();
  if (folder && folder[0] && gxGetRelativeFileName(relative, folder, name) && relative[0] &&
      !(relative[0] == u'.' && relative[1] == u'.'))
    return relative;
  return name;
}

void BuildRecord(const PICTURESTR* p, const GXPICSTR* pic, uint16_t flagWord, int32_t length,
                 uint8_t* buf) {
  gxle::Writer w(buf, kPictureBytes);
  const DOCPICWORDS x{flagWord,
                      length,
                      pic->naturalWidth,
                      pic->naturalHeight,
                      pic->colour2,
                      static_cast<uint16_t>(pic->displayFlags & 0x70),
                      static_cast<uint16_t>(p->options & 0x7000)};
  docPictureFields(w, *p, *pic, x);
}

}  // namespace

int32_t docWritePictureRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                              GXFILE stream) {
  auto* p = static_cast<PICTURESTR*>(object);
  GXPICSTR* pic = p->picture;
  // A picture that was never given its data is written as a linked picture
  // that names no file, marked missing: it reads back as the same empty
  // picture, and nobody is asked where its file went.
  GXPICSTR none{};
  const bool empty = pic == nullptr;
  if (empty) pic = &none;
  const GXPICSTR* named = p->secondPicture ? p->secondPicture : pic;
  const bool embedded = !empty && (p->flags & kEmbedded) != 0;
  std::u16string stored;
  int32_t length = p->embeddedLength;
  if (!embedded) {
    // A merge picture keeps its field's reference, not the file of the
    // record it shows.
    stored = p->mergeName && p->mergeName[0] ? std::u16string(p->mergeName) : StoredPath(named->fileName);
    length = static_cast<int32_t>(stored.size() + 1);
  }
  docMarkSideColors(document, p->border.sides);
  docMarkShadeColors(document, &p->border.shade, 1);
  if (p->colour1) docMarkColorUsed(document, &p->colour1, 1);
  if (p->colour2 != 254) docMarkColorUsed(document, &p->colour2, 1);
  // Whether the data sits in a temporary copy is this run's business: the
  // mark is not stored (a reader drops it too).
  const uint16_t flagWord = static_cast<uint16_t>((pic->flags & ~GXPIC_TEMPORARY) | 0x1000 | GXPIC_COMPRESSED |
                                                  (p->missingFile || empty ? kMissingFile : 0));
  OBJHEADSTR h = *head;
  h.flags |= kPictureHead;
  if (empty) h.flags &= static_cast<uint16_t>(~kEmbedded);
  uint8_t buf[kPictureBytes];
  BuildRecord(p, pic, flagWord, length, buf);
  if (!docWriteObjectHead(&h, stream, 1)) return 0;
  const int64_t record = gxTell64(stream);
  if (!docObjWriteBuffer(stream, buf, sizeof(buf))) return 0;
  if (!embedded) {
    std::string bytes(stored.size() * 2 + 2, '\0');
    for (size_t i = 0; i < stored.size(); ++i)
      gxle::Put16(reinterpret_cast<uint8_t*>(&bytes[2 * i]), static_cast<uint16_t>(stored[i]));
    return docObjWriteBuffer(stream, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  gxFlush(stream);
  const int64_t dataAt = gxTell64(stream);
  p->savedOffset = static_cast<int32_t>(dataAt);
  pic->dataLength = p->embeddedLength;
  const uint16_t remembered = pic->flags & GXPIC_COMPRESSED;
  if (!gxSavePicture(stream, pic, 1)) {
    docErrorBox(DOC_MSG_WRITE_ERROR);
    return 0;
  }
  p->savedCompressed = (pic->flags & GXPIC_COMPRESSED) ? 1 : 0;
  pic->flags = static_cast<uint16_t>((pic->flags & ~(GXPIC_COMPRESSED | 0x800)) | remembered);
  const int64_t end = gxTell64(stream);
  uint8_t values[kSaveValuesSize];
  gxle::Writer w(values, sizeof values);
  SaveValuesFields(w, pic->saveValues);
  gxSeek(stream, dataAt, SEEK_SET);
  gxFVBWrite(values, sizeof values, 1, stream, OBJ_FVB_ID, kSaveValuesVersion);
  gxSeek(stream, end, SEEK_SET);
  p->savedLength = static_cast<int32_t>(end - dataAt);
  gxFlush(stream);
  BuildRecord(p, pic, flagWord, p->savedLength, buf);
  if (gxSeek(stream, record, SEEK_SET) != 0 || !docObjWriteBuffer(stream, buf, sizeof(buf)))
    return 0;
  gxFlush(stream);
  return gxSeek(stream, end, SEEK_SET) == 0;
}

int32_t docResolvePicture(DOCUMENTSTR* document, GXFILE stream, GXPICSTR* pic, GXCSTR,
                             int32_t missingFile) {
  if (pic->dataPosition && pic->naturalWidth && pic->loaded) return 1;
  // Marked missing and naming no file: a picture without data, with
  // nothing to look for.
  if (missingFile && !pic->fileName[0] && !pic->dataPosition) return 1;
  const uint32_t n = Units(pic->fileName);
  int32_t result = 1;
  if (n && pic->fileName[n - 1] == u'}') {
    // A merge picture shows its placeholder until a record names its file:
    // nobody is asked about it.
    objLoadMergePicture(document, pic, pic->fileName);
    return 1;
  } else if (!missingFile) {
    // A relative name is looked for below the picture folder only, never
    // in whatever the current folder happens to be.
    const bool relative = !pic->dataPosition && !gxIsAbsPath(pic->fileName);
    result = relative ? -1 : gxLoadPicture(stream, pic);
    if (result == -1 && relative && pic->fileName[0]) {
      // Not found as stored: the name is taken below the picture folder.
      char16_t joined[261] = {}, full[261] = {};
      const char16_t* folder = appPictureFolder();
      if (folder && gxAppendToPath(folder, joined, pic->fileName)) {
        gxGetFullPath(full, joined);
        GXPICSTR probe = *pic;
        std::memcpy(probe.fileName, full, sizeof(probe.fileName));
        probe.fileName[260] = 0;
        if (gxLoadPicture(nullptr, &probe) == 0) {
          *pic = probe;
          result = 0;
        }
      }
    }
  }
  if (result == 0) return 1;
  if (document->missingPicturePrompt) return 1;
  switch (docMissingPictureDialog(0, document, pic)) {
    case 0:
      return 0;
    case 2:
      document->missingPicturePrompt = 1;
      return 1;
    case 3:
      gxLoadPicture(nullptr, pic);
      document->modified = 1;
      return -1;
    default:
      return 1;
  }
}

OBJECTSTR* docReadPictureRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                                GXCSTR path) {
  int32_t M, m;
  docObjVersion(document, &M, &m);
  uint8_t buf[kPictureBytes];
  auto owned = docObjReadTypeRecord<PICTURESTR>(document, OBJ_PICTURE, stream, buf);
  PICTURESTR* p = owned.get();
  if (!p) return nullptr;
  p->picture = static_cast<GXPICSTR*>(vpAlloc(document->pools[0], sizeof(GXPICSTR)));
  // A damaged record: the read-error message; the guard frees the picture.
  auto refuse = [] {
    docErrorBox(DOC_MSG_READ_ERROR);
    return nullptr;
  };
  if (!p->picture) return nullptr;
  GXPICSTR* pic = p->picture;
  gxle::Reader r(buf, sizeof(buf));
  DOCPICWORDS x{};
  docPictureFields(r, *p, *pic, x);
  const uint16_t flagWord = x.flagWord, wordC = x.displayWord, word100 = x.optionWord;
  const uint16_t natW = x.naturalWidth, natH = x.naturalHeight;
  const int32_t length = x.length;
  const uint32_t colourValue = x.colourValue;
  if (head->flags & kPictureHead) head->flags |= 0x800;
  if (M <= 2) {
    // First-generation records: quarter turns in flag bits 7 and 8 give the
    // rotation and the placement of the content.
    const int32_t q = (head->flags >> 7) & 3;
    head->flags &= static_cast<uint16_t>(~0x180);
    const int32_t w = head->width - p->marginLeft - p->marginRight;
    const int32_t h = head->height - p->marginTop - p->marginBottom;
    p->rotation = static_cast<int16_t>(q * 9000);
    p->pictureX = (q == 1 || q == 2) ? w : 0;
    p->pictureY = (q == 2 || q == 3) ? h : 0;
    p->pictureWidth = (q & 1) ? h : w;
    p->pictureHeight = (q & 1) ? w : h;
  }
  if (M < 4) {
    p->pictureX += p->marginLeft;
    p->pictureY += p->marginTop;
  }
  if (!docConvertShade(document, &p->border.shade)) return nullptr;
  pic->naturalWidth = natW;
  pic->naturalHeight = natH;
  pic->flags = static_cast<uint16_t>(flagWord & ~0x80 & ~0x800);
  p->missingFile = (flagWord & kMissingFile) ? 1 : 0;
  pic->displayFlags = wordC & 0x70;
  p->options |= word100 & 0x7000;
  if (M < 3 || m == 0) {
    const uint8_t stored = p->colour1;
    if (p->colour1) --p->colour1;
    if (p->colour2 == 254) p->colour2 = 7;
    pic->colour1 = stored <= 16 ? kLegacyColours[stored] : 0;
  } else if (p->colour1) {
    pic->colour1 = objGetColorValue(document, p->colour1, 1);
  }
  if (colourValue & kNoColour)
    pic->colour2 = colourValue;
  else if (p->colour2 == 254)
    pic->colour2 = kNoColour;
  else
    pic->colour2 = objGetColorValue(document, p->colour2, 1);
  if (length < 0) return refuse();
  const bool embedded = (head->flags & kEmbedded) != 0;
  if (embedded) {
    p->embeddedLength = length;
    uint8_t values[kSaveValuesSize];
    if (gxFVBRead(values, sizeof values, 1, stream, OBJ_FVB_ID, kSaveValuesVersion) == 1) {
      gxle::Reader r(values, sizeof values);
      SaveValuesFields(r, pic->saveValues);
    }
    pic->dataPosition = gxTell(stream);
    pic->dataLength = length;
    gxSetPictureName(pic, path, pic->dataPosition, 0, (pic->flags & GXPIC_COMPRESSED) != 0);
    // The data must lie within the stream.
    const int64_t here = gxTell64(stream);
    gxSeek(stream, 0, SEEK_END);
    const int64_t size = gxTell64(stream);
    gxSeek(stream, here, SEEK_SET);
    if (here < 0 || here + length > size) return refuse();
  } else if (length > 261) {
    // Counted unsigned: twice the largest length still fits 32 bits.
    const uint32_t units = static_cast<uint32_t>(length);
    if (!docObjSkip(stream, document->bodyEncoding == 1 ? units * 2u : units))
      return nullptr;
  } else if (length > 0) {
    char16_t name[262];
    if (!docReadObjectText(document, stream, name, static_cast<uint32_t>(length)))
      return nullptr;
    name[261] = 0;
    gxSetPictureName(pic, name, 0, 0, 0);
    const uint32_t n = Units(pic->fileName);
    if (n && pic->fileName[n - 1] == u'}') {
      p->mergeName = static_cast<char16_t*>(vpAlloc(document->pools[0], (n + 1) * 2));
      if (!p->mergeName) return nullptr;
      std::memcpy(p->mergeName, pic->fileName, (n + 1) * 2);
    }
  }
  const int32_t showW = head->width - p->marginLeft - p->marginRight - p->insets[0] - p->insets[2];
  const int32_t showH = head->height - p->marginTop - p->marginBottom - p->insets[1] - p->insets[3];
  pic->displayWidth = static_cast<uint16_t>(gxSMulDiv(showW, kScreenDpi, 1200));
  pic->displayHeight = static_cast<uint16_t>(gxSMulDiv(showH, kScreenDpi, 1200));
  if (M > 3 || (M == 3 && m > 3) || !(head->flags & 0x400)) {
    const int32_t resolved =
        docResolvePicture(document, embedded ? stream : nullptr, pic, path, p->missingFile);
    if (!resolved) return nullptr;
    objLinkPicture(document, p);
    if (resolved == -1 && (head->flags & 0x8000) && pic->naturalWidth) {
      const int32_t height = static_cast<int32_t>(
          static_cast<int64_t>(p->pictureWidth) * pic->naturalHeight / pic->naturalWidth);
      if (height != p->pictureHeight) {
        p->pictureHeight = height;
        RECT rotated{};
        gxComputeRotRect(0, 0, p->pictureWidth, height, static_cast<uint16_t>(p->rotation),
                         &rotated);
        p->pictureX = -rotated.left;
        p->pictureY = -rotated.top;
        head->width = static_cast<int16_t>(rotated.right - rotated.left + p->marginLeft +
                                           p->marginRight);
        head->height = static_cast<int16_t>(rotated.bottom - rotated.top + p->marginTop +
                                            p->marginBottom);
      }
    }
  } else {
    objLinkPicture(document, p);
  }
  if (embedded && gxSeek(stream, static_cast<int64_t>(pic->dataPosition) + length, SEEK_SET) != 0) {
    objUnlinkPicture(document, p);
    return refuse();
  }
  return owned.release();
}

void docClearPictureSaveState(DOCUMENTSTR* document) {
  for (PICTURESTR* p = document->pictures; p; p = p->nextPicture)
    p->savedOffset = p->savedCompressed = p->savedLength = 0;
}

int32_t docRebasePictureLinks(DOCUMENTSTR* document, GXCSTR newPath) {
  for (PICTURESTR* p = document->pictures; p; p = p->nextPicture) {
    GXPICSTR* pic = p->picture;
    if (!pic || !(p->flags & kEmbedded)) continue;
    if (p->savedOffset) {
      gxSetPictureName(pic, newPath, p->savedOffset, 0, p->savedCompressed);
      p->embeddedLength = p->savedLength;
      pic->dataLength = p->savedLength;
    } else if (pic->dataPosition) {
      char16_t name[261];
      std::memcpy(name, pic->fileName, sizeof(name));
      if (objExtractToTempFile(name, pic, p->embeddedLength) == 0)
        gxSetPictureName(pic, name, 0, 1, 0);
      else
        gxSetPictureName(pic, u"", 0, 0, 0);
    }
  }
  return 1;
}
