// The stored form of design rows inside the layouts section: per block the
// two stock texts and the rows; per row the chosen entry names, the head,
// object links, overrides, column sets, the front side in the stream, the
// back side whole in versioned block 4097 (version 2), and the field list.
//
// Reading checks every count and length against the bytes the stream still
// holds before anything is allocated, reads the rows aside and installs
// them in the block only when the whole block was read; a failure shows the
// read error once and leaves the block as it was.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/objects.h"
#include "designs/bgcommands.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "designs/mfinternal.h"
#include "designs/rowrecords.h"
#include "gxmemman/findfile.h"
#include "gxmemman/fvb.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/codepage.h"
#include "stocks/layoutgeom.h"
#include "doc/messages.h"
#include "store/docfile.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/objrecords.h"
#include "store/pararecords.h"
#include "text/textstore.h"
#include "doc/document.h"
#include "doc/view.h"

// Document store: the position and size of an embedded background picture
// written before the layouts section; 0 when the picture is not in the list.
int32_t docFindEmbeddedPicture(DOCUMENTSTR* document, const GXPICSTR* picture, uint32_t* position,
                               uint32_t* size);

namespace {

constexpr uint32_t kMaxName = 260;
// Smallest stored row (head, an empty front side, an empty field list)
// bounds a row count against the bytes left.
constexpr uint32_t kMinRowBytes = MF_ROW_HEAD_BYTES + 2 + MF_SIDE_RECORD_BYTES + 2;

void ShowError(uint32_t id) {
  gxMessageBoxHelp(0, GXMAKEINTRESOURCE(id), GXMAKEINTRESOURCE(DOC_MSG_ERROR_TITLE), MB_OK, 0);
}

void* Alloc(DOCUMENTSTR* d, uint32_t n) {
  GXPOOL* pool = d ? d->pools[DOCPOOL_MAIN] : nullptr;
  return pool ? vpAlloc(pool, n) : vmAlloc(n, 1);
}

bool IsTextKind(int32_t kind) { return kind == MFKIND_PLAIN || kind == MFKIND_PLAIN2; }

// --- output: the document stream, or the versioned block ---
//
// A back side goes whole to the versioned block at the stream's position,
// one write per field: a count, then the units or values it counts in one
// write (none when the count is 0), each fixed record in one write. Every
// write there carries the 4-byte stream position in front of its bytes,
// so a reader takes the same fields in the same steps. In the stream the
// same fields give the same bytes without those positions.

struct Out {
  GXFILE stream = nullptr;
  int32_t fvbVersion = -1;  // -1: the stream itself; else the versioned block's item version
  std::vector<uint8_t>* bytes = nullptr;  // when set: collect instead
  bool put(const void* p, uint32_t n) {
    if (bytes) {
      const auto* b = static_cast<const uint8_t*>(p);
      bytes->insert(bytes->end(), b, b + n);
      return true;
    }
    if (fvbVersion < 0) return docWriteBytes(stream, p, n) != 0;
    if (n == 0) return true;
    if (gxFVBWrite(p, n, 1, stream, MF_ROWS_FVB_ID, fvbVersion) != 1) return Refuse();
    return true;
  }
  bool u16(uint32_t v) {
    uint8_t b[2];
    gxle::Put16(b, static_cast<uint16_t>(v));
    return put(b, 2);
  }
  bool u32(uint32_t v) {
    uint8_t b[4];
    gxle::Put32(b, v);
    return put(b, 4);
  }
  // One fixed record through its field list.
  template <typename R, typename F>
  bool record(const R& r, uint32_t size, F fields) {
    uint8_t b[MF_SIDE_RECORD_BYTES];  // the largest record
    gxle::Writer w(b, sizeof b);
    fields(w, r);
    if (!w.ok() || w.pos() != size) return Refuse();
    return put(b, size);
  }
  // A count the stored form cannot hold fails like a failed write.
  static bool Refuse() {
    ShowError(DOC_MSG_WRITE_ERROR);
    return false;
  }
  // A u16 count, refused above 0xFFFF.
  bool count(int32_t n) {
    if (n < 0 || n > 0xFFFF) return Refuse();
    return u16(static_cast<uint32_t>(n));
  }
  // n u16 values in one write.
  template <typename T>
  bool values(const T* v, int32_t n) {
    std::vector<uint8_t> b(2u * static_cast<uint32_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) gxle::Put16(b.data() + 2 * i, static_cast<uint16_t>(v[i]));
    return put(b.data(), static_cast<uint32_t>(b.size()));
  }
  // Counted text with terminator: characters + 1, 0 for none.
  bool textZ(const char16_t* s) {
    const int32_t n = (s && s[0]) ? gxStrLen(s) : 0;
    if (n >= 0xFFFF) return Refuse();
    return u16(n ? n + 1 : 0) && values(s, n ? n + 1 : 0);
  }
  // Counted text without terminator.
  bool text(const char16_t* s) {
    const int32_t n = s ? gxStrLen(s) : 0;
    if (n > 0xFFFF) return Refuse();
    return u16(static_cast<uint32_t>(n)) && values(s, n);
  }
};

// --- input: the document stream, or the versioned block ---

struct In {
  GXFILE stream = nullptr;
  bool fvb = false;  // read the fields of the versioned block (version 2)
  const uint8_t* data = nullptr;
  uint32_t size = 0, at = 0;
  // Texts are UTF-16, or 8-bit text (n counts bytes) in files that hold
  // 8-bit text.
  bool wide = true;
  bool get(void* p, uint32_t n) {
    if (data) {
      if (size - at < n) return mfReadError(), false;
      std::memcpy(p, data + at, n);
      at += n;
      return true;
    }
    if (!fvb) return docReadBytes(stream, p, n) != 0;
    if (n == 0) return true;
    if (gxFVBRead(p, n, 1, stream, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION) != 1) return mfReadError(), false;
    return true;
  }
  int64_t left() const {
    if (data) return static_cast<int64_t>(size - at);
    return fvb ? gxFVBBytesLeft(stream, MF_ROWS_FVB_ID) : docBytesLeft(stream);
  }
  // Refuses a count of items of `each` bytes that cannot be there.
  bool room(uint64_t count, uint64_t each) {
    const int64_t l = left();
    if (l >= 0 && count * each > static_cast<uint64_t>(l)) return mfReadError(), false;
    return true;
  }
  // One fixed record of `size` bytes through its field list.
  template <typename R, typename F>
  bool record(R& r, uint32_t size, F fields) {
    uint8_t b[MF_SIDE_RECORD_BYTES];  // the largest record
    if (size > sizeof b || !get(b, size)) return false;
    gxle::Reader rd(b, size);
    fields(rd, r);
    if (!rd.ok()) return mfReadError(), false;
    return true;
  }
  bool u16(uint16_t* v) {
    uint8_t b[2];
    if (!get(b, 2)) return false;
    *v = gxle::Get16(b);
    return true;
  }
  bool u32(uint32_t* v) {
    uint8_t b[4];
    if (!get(b, 4)) return false;
    *v = gxle::Get32(b);
    return true;
  }
  // n u16 values in one read, into a new array of the document's pool.
  bool values(DOCUMENTSTR* d, uint32_t n, int32_t** out) {
    *out = nullptr;
    if (n == 0) return true;
    if (!room(n, 2)) return false;
    std::vector<uint8_t> b(2u * n);
    if (!get(b.data(), 2u * n)) return false;
    auto* v = static_cast<int32_t*>(Alloc(d, 4u * n));
    if (!v) return mfReadError(), false;
    for (uint32_t i = 0; i < n; ++i) v[i] = gxle::Get16(b.data() + 2 * i);
    *out = v;
    return true;
  }
  // n UTF-16 units (n bytes of 8-bit text of the code page) in one read
  // into a new text of the document's pool (terminated).
  bool units(DOCUMENTSTR* d, uint32_t n, bool terminated, char16_t** out) {
    *out = nullptr;
    if (n == 0) return true;
    if (!room(n, wide ? 2 : 1)) return false;
    std::vector<uint8_t> b((wide ? 2u : 1u) * n);
    if (!get(b.data(), static_cast<uint32_t>(b.size()))) return false;
    std::u16string t;
    if (wide) {
      for (uint32_t i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(gxle::Get16(b.data() + 2 * i)));
    } else {
      t = kvos::FromAnsi(std::string_view(reinterpret_cast<const char*>(b.data()), n));
    }
    // A counted text with terminator ends at its last unit; a zero inside
    // ends it too.
    if (terminated && !t.empty()) t.pop_back();
    const size_t zero = t.find(char16_t{0});
    if (zero != std::u16string::npos) t.resize(zero);
    auto* s = static_cast<char16_t*>(Alloc(d, static_cast<uint32_t>(t.size() + 1) * 2));
    if (!s) return mfReadError(), false;
    std::memcpy(s, t.data(), t.size() * 2);
    s[t.size()] = 0;
    *out = s;
    return true;
  }
  bool textZ(DOCUMENTSTR* d, char16_t** out) {
    uint16_t n;
    return u16(&n) && units(d, n, true, out);
  }
  bool text(DOCUMENTSTR* d, char16_t** out) {
    uint16_t n;
    return u16(&n) && units(d, n, false, out);
  }
  // A text into a fixed buffer of `size` units (longer texts are refused).
  bool textInto(DOCUMENTSTR* d, char16_t* buffer, int32_t size, bool terminated) {
    char16_t* s = nullptr;
    if (!(terminated ? textZ(d, &s) : text(d, &s))) return false;
    buffer[0] = 0;
    if (s && gxStrLen(s) >= size) {
      vmFree(s);
      return mfReadError(), false;
    }
    if (s) gxCopyString(buffer, s, size);
    vmFree(s);
    return true;
  }
};

// The records' field lists as callables for Out::record and In::record.
constexpr auto kRowHeadFields = [](auto& c, auto& r) { mfRowHeadFields(c, r); };
constexpr auto kSideFields = [](auto& c, auto& r) { mfSideRecordFields(c, r); };
constexpr auto kSide8BitFields = [](auto& c, auto& r) { mfSideRecord8BitFields(c, r); };
constexpr auto kCollageFields = [](auto& c, auto& r) { mfCollageFields(c, r); };
constexpr auto kPictureValuesFields = [](auto& c, auto& r) { mfPictureValuesFields(c, r); };
constexpr auto kFieldHeadFields = [](auto& c, auto& r) { mfFieldHeadFields(c, r); };
constexpr auto kFieldHeadNarrowFields = [](auto& c, auto& r) { mfFieldHeadNarrowFields(c, r); };

bool AtLeast(int32_t major, int32_t minor, int32_t m, int32_t n) { return docVersionAtLeast(major, minor, m, n) != 0; }

// --- sides ---

bool WriteSide(DOCUMENTSTR* d, Out& o, GXFILE stream, LABELSIDESTR& side, const LABELDESIGNSTR& row, bool front) {
  // Background text; a side without one does not claim a picture.
  // A kept picture is named by its background name, or by its path when it
  // has none (a plain picture): an empty text would lose the picture.
  const bool keeps = mfSideKeepsPicture(&side) != 0;
  const char16_t* background = nullptr;
  if ((side.flags & MFSIDE_PICTURE) && side.picture.fileName[0])
    background = keeps && side.backgroundName[0] ? side.backgroundName : side.picture.fileName;
  uint16_t flags = side.flags;
  if (!background || !background[0]) {
    flags &= static_cast<uint16_t>(~MFSIDE_PICTURE);
    background = nullptr;
  }
  if (!o.text(background)) return false;
  // 2-5. Collage lists.
  if (!o.count(side.collageFileCount)) return false;
  for (int32_t i = 0; i < side.collageFileCount; ++i)
    if (!o.text(side.collageFiles ? side.collageFiles[i] : nullptr)) return false;
  if (!o.count(side.collageOrderCount) || !o.values(side.collageOrder, side.collageOrderCount)) return false;
  if (!o.count(side.collagePatternLength) || !o.values(side.collagePattern, side.collagePatternLength))
    return false;
  if (!o.u16(static_cast<uint32_t>(side.collagePeriod))) return false;
  // Side record.
  const bool embedded = (flags & MFSIDE_PICTURE) && keeps;
  uint32_t position = 0, size = static_cast<uint32_t>(side.picture.dataLength);
  if (embedded && !docFindEmbeddedPicture(d, &side.picture, &position, &size)) {
    ShowError(DOC_MSG_WRITE_ERROR);
    return false;
  }
  MFSIDEREC r{};
  r.flags = flags;
  r.placement = static_cast<uint16_t>(side.placement & ~MFPLACE_NATURAL);
  if (!embedded) r.placement = static_cast<uint16_t>(r.placement & ~MFPLACE_EMBEDDED);
  const int32_t mode = side.placement & MFPLACE_MODE;
  r.percent = static_cast<uint16_t>((mode == 0 || mode == 3) ? side.zoom : side.scale);
  std::memcpy(r.fill, side.colourFill, sizeof r.fill);
  r.size = size;
  r.brightness = static_cast<uint16_t>(side.brightness);
  r.position = embedded ? position : 0;
  r.offsetX = static_cast<uint32_t>(side.offset[0]);
  r.offsetY = static_cast<uint32_t>(side.offset[1]);
  if (!o.record(r, MF_SIDE_RECORD_BYTES, kSideFields)) return false;
  // Collage record, all zero without a collage.
  MFCOLLAGEREC c{};
  if (side.collagePresent) {
    c.colour = static_cast<uint32_t>(side.collageColour);
    c.columns = static_cast<uint16_t>(side.collageColumns);
    c.rows = static_cast<uint16_t>(side.collageRows);
    c.spacing = static_cast<uint16_t>(side.collageSpacing);
    c.options = side.collageOptions;
    c.present = 1;
  }
  if (!o.record(c, MF_COLLAGE_BYTES, kCollageFields)) return false;
  // The two painting values of an embedded picture.
  if (embedded) {
    const MFPICVALUESREC values{static_cast<uint32_t>(side.picture.saveValues[0]),
                                static_cast<uint32_t>(side.picture.saveValues[1])};
    if (front) {
      const uint8_t inlineData = 0;
      if (!o.put(&inlineData, 1)) return false;
      Out block{stream, 1};
      if (!block.record(values, MF_PICTURE_VALUES_BYTES, kPictureValuesFields)) return false;
    } else if (!o.record(values, MF_PICTURE_VALUES_BYTES, kPictureValuesFields)) {
      return false;
    }
  }
  // Attached-item identifiers (front only).
  if (front && !o.values(row.attached, row.attachedCount)) return false;
  // 10, 11. Scheme texts.
  return o.text(side.schemeOverride) && o.text(side.schemeName);
}

bool ReadSide(DOCUMENTSTR* d, In& in, GXFILE stream, LABELSIDESTR& side, LABELDESIGNSTR& row, bool front,
              int32_t major, int32_t minor) {
  // The side's links and overrides were read with the row head.
  LINKGROUPSTR* live = side.liveLinks;
  LINKGROUPSTR* kept = side.keptLinks;
  MFOVERRIDELISTSTR* overrides = side.overrides;
  mfInitDesignSide(&side);
  side.liveLinks = live;
  side.keptLinks = kept;
  side.overrides = overrides;
  // Files older than 3.183 have no background text, older than 3.182 no
  // collage files, older than 4.200 no collage order, pattern or period.
  const bool hasBackground = AtLeast(major, minor, 3, 183);
  char16_t* background = nullptr;
  if (hasBackground && !in.text(d, &background)) return false;
  struct Holder {
    char16_t* p;
    ~Holder() { vmFree(p); }
  } hold{background};
  uint16_t n = 0;
  if (AtLeast(major, minor, 3, 182) && (!in.u16(&n) || !in.room(n, 2))) return false;
  if (n) {
    side.collageFiles = static_cast<char16_t**>(Alloc(d, sizeof(char16_t*) * n));
    if (!side.collageFiles) return mfReadError(), false;
    side.collageFileCount = n;
    for (uint32_t i = 0; i < n; ++i) {
      if (!in.text(d, &side.collageFiles[i])) return false;
      if (side.collageFiles[i] && gxStrLen(side.collageFiles[i]) > static_cast<int32_t>(kMaxName))
        return mfReadError(), false;
    }
  }
  if (AtLeast(major, minor, 4, 200)) {
    if (!in.u16(&n) || !in.values(d, n, &side.collageOrder)) return false;
    side.collageOrderCount = n;
    if (!in.u16(&n) || !in.values(d, n, &side.collagePattern)) return false;
    side.collagePatternLength = n;
    if (!in.u16(&n)) return false;
    side.collagePeriod = n;
  }
  // Files of 8-bit text keep a shorter name area in the side record.
  MFSIDEREC r{};
  if (in.wide ? !in.record(r, MF_SIDE_RECORD_BYTES, kSideFields)
              : !in.record(r, MF_SIDE_RECORD_BYTES_8BIT, kSide8BitFields))
    return false;
  side.flags = r.flags;
  side.placement = static_cast<uint16_t>(r.placement & ~MFPLACE_NATURAL);
  const int32_t mode = side.placement & MFPLACE_MODE;
  side.zoom = side.scale = 100;
  if (mode == 0 || mode == 3) side.zoom = r.percent;
  else side.scale = r.percent;
  SHADESTR fill;
  static_assert(sizeof fill == sizeof r.fill);
  std::memcpy(&fill, r.fill, sizeof fill);
  if (fill.kind == 1 && !docConvertShade(d, &fill)) return mfReadError(), false;
  std::memcpy(side.colourFill, &fill, sizeof side.colourFill);
  side.picture.dataLength = static_cast<int32_t>(r.size);
  side.brightness = static_cast<int16_t>(r.brightness);
  side.picture.dataPosition = static_cast<int32_t>(r.position);
  side.offset[0] = static_cast<int32_t>(r.offsetX);
  side.offset[1] = static_cast<int32_t>(r.offsetY);
  const bool embedded = (side.flags & MFSIDE_PICTURE) && (side.placement & MFPLACE_EMBEDDED);
  side.backgroundName[0] = 0;
  if (background && gxStrLen(background) >= MF_SIDE_TEXT) return mfReadError(), false;
  if (background) {
    if (side.placement & MFPLACE_EMBEDDED) gxCopyString(side.backgroundName, background, MF_SIDE_TEXT);
    else gxCopyString(side.picture.fileName, background, 261);
  }
  if (embedded && !hasBackground) {
    // Before the background text the name of an embedded picture stood as
    // 8-bit text in the side record after the placement word.
    int32_t i = 0;
    for (; i < MF_SIDE_TEXT - 1 && i < static_cast<int32_t>(MF_SIDE_NAME_BYTES) && r.name[i]; ++i)
      side.backgroundName[i] = r.name[i];
    side.backgroundName[i] = 0;
  }
  if (embedded) {
    // The picture's data lies in the document file itself, named by its
    // full path: a document opened by a relative name keeps reading (and
    // saving) its pictures after the current folder changes.
    side.picture.fileName[0] = 0;
    if (d && d->path[0]) gxGetFullPath(side.picture.fileName, d->path);
    side.picture.flags = 0x8008 | 0x0040 | GXPIC_COMPRESSED;
  } else if ((side.flags & MFSIDE_PICTURE) && side.picture.fileName[0] && !gxFileExists(side.picture.fileName)) {
    // A picture file that is gone is not asked about: the side keeps it
    // and is drawn as for a picture that cannot be read.
    docAskMissingPicture(nullptr, &side.picture, nullptr);
  }
  if (AtLeast(major, minor, 3, 187)) {
    MFCOLLAGEREC c{};
    if (!in.record(c, MF_COLLAGE_BYTES, kCollageFields)) return false;
    if (c.present == 1) {
      side.collagePresent = 1;
      side.collageColour = static_cast<int32_t>(c.colour);
      side.collageColumns = c.columns;
      side.collageRows = c.rows;
      side.collageSpacing = c.spacing;
      side.collageOptions = static_cast<uint16_t>(c.options);
    }
  }
  if (embedded) {
    MFPICVALUESREC values{};
    if (front) {
      uint8_t inlineData = 0;
      if (!in.get(&inlineData, 1)) return false;
      // Missing values read as zeros.
      uint8_t v[MF_PICTURE_VALUES_BYTES] = {};
      if (gxFVBRead(v, 1, sizeof v, stream, MF_ROWS_FVB_ID, 1) != static_cast<int32_t>(sizeof v))
        std::memset(v, 0, sizeof v);
      In block;
      block.data = v;
      block.size = sizeof v;
      block.record(values, MF_PICTURE_VALUES_BYTES, kPictureValuesFields);
      if (inlineData) {
        // The picture's data follows here: skip it.
        const uint32_t len = static_cast<uint32_t>(side.picture.dataLength);
        if (!in.room(len, 1)) return false;
        if (gxSeek(stream, gxTell(stream) + static_cast<int64_t>(len), SEEK_SET) != 0) return mfReadError(), false;
      }
    } else if (!in.record(values, MF_PICTURE_VALUES_BYTES, kPictureValuesFields)) {
      return false;
    }
    side.picture.saveValues[0] = static_cast<int32_t>(values.first);
    side.picture.saveValues[1] = static_cast<int32_t>(values.second);
  }
  if (front && row.attachedCount > 0) {
    if (!in.values(d, static_cast<uint32_t>(row.attachedCount), &row.attached)) return false;
    for (int32_t i = 0; i < row.attachedCount; ++i) row.attached[i] = static_cast<int16_t>(row.attached[i]);
  }
  if (AtLeast(major, minor, 3, 184))
    return in.textInto(d, side.schemeOverride, MF_SIDE_TEXT, false) &&
           in.textInto(d, side.schemeName, MF_SIDE_TEXT, false);
  return true;
}

// --- fields ---

uint32_t ParagraphCount(void* first) {
  uint32_t n = 0;
  for (auto* p = static_cast<PARAGRAPHSTR*>(first); p;) {
    ++n;
    PARAGRAPHSTR* next = nullptr;
    if (!docNextParagraph(p, &next)) break;
    p = next;
  }
  return n;
}

bool WriteParagraphValue(DOCUMENTSTR* d, GXFILE stream, void* value) {
  const uint32_t n = ParagraphCount(value);
  if (n > 0xFFFF) return ShowError(DOC_MSG_WRITE_ERROR), false;
  Out o{stream};
  if (!o.u16(n)) return false;
  return n == 0 || docWriteParagraphChain(d, static_cast<PARAGRAPHSTR*>(value), stream, true) >= 0;
}

bool ReadParagraphValue(DOCUMENTSTR* d, GXFILE stream, void** value) {
  uint16_t n;
  In in{stream};
  if (!in.u16(&n)) return false;
  if (n == 0) return true;
  TEXTSTORESTR store{};
  store.document = d;
  store.flags = TS_KIND_FRAME;
  bool ok = false;
  *value = docReadParagraphChain(&store, n, stream, d ? d->path : u"", nullptr, &ok);
  return *value != nullptr;
}

bool WriteField(DOCUMENTSTR* d, GXFILE stream, const MFFIELDSTR& f) {
  const int32_t nameLen = f.name ? gxStrLen(f.name) : 0;
  if (nameLen >= 0xFFFF) return ShowError(DOC_MSG_WRITE_ERROR), false;
  const int32_t start = gxTell(stream);
  // The length is written into the head once the record is written.
  MFFIELDHEADREC h{};
  h.kind = static_cast<uint16_t>(f.kind);
  h.flags = static_cast<uint16_t>(f.flags);
  h.noValue = f.value ? 0 : 0xFFFF;
  h.frameWidth = static_cast<uint16_t>(f.frameWidth);
  h.frameHeight = static_cast<uint16_t>(f.frameHeight);
  h.formatIndex = static_cast<uint16_t>(f.formatIndex);
  h.nameUnits = static_cast<uint16_t>(nameLen + 1);
  Out o{stream};
  if (!o.record(h, MF_FIELD_HEAD_BYTES, kFieldHeadFields)) return false;
  for (int32_t i = 0; i < nameLen; ++i)
    if (!o.u16(f.name[i])) return false;
  if (!o.u16(0)) return false;
  if (f.value) {
    if (IsTextKind(f.kind)) {
      if (!o.textZ(static_cast<const char16_t*>(f.value)) || !o.textZ(static_cast<const char16_t*>(f.secondValue)))
        return false;
    } else if (f.kind == MFKIND_PICTURE) {
      if (!docWriteObject(d, static_cast<OBJECTSTR*>(f.value), stream)) return false;
    } else if (!WriteParagraphValue(d, stream, f.value) || !WriteParagraphValue(d, stream, f.secondValue)) {
      return false;
    }
  }
  // The record's length, written into its head afterwards.
  const int32_t end = gxTell(stream);
  uint8_t len[4];
  gxle::Put32(len, static_cast<uint32_t>(end - start));
  if (gxSeek(stream, start + static_cast<int32_t>(MF_FIELD_LENGTH_AT), SEEK_SET) != 0 || !o.put(len, 4) ||
      gxSeek(stream, end, SEEK_SET) != 0)
    return ShowError(DOC_MSG_WRITE_ERROR), false;
  return true;
}

// Files of 8-bit text keep the name's count in one byte (a 17-byte head)
// and the name, like the entry's texts, as bytes.
bool ReadField(DOCUMENTSTR* d, GXFILE stream, MFFIELDSTR& f) {
  In in{stream};
  in.wide = docLoadedEncoding() != 0;
  const uint32_t headSize = in.wide ? MF_FIELD_HEAD_BYTES : MF_FIELD_HEAD_NARROW_BYTES;
  const int32_t start = gxTell(stream);
  MFFIELDHEADREC h{};
  if (in.wide ? !in.record(h, MF_FIELD_HEAD_BYTES, kFieldHeadFields)
              : !in.record(h, MF_FIELD_HEAD_NARROW_BYTES, kFieldHeadNarrowFields))
    return false;
  f.kind = h.kind;
  f.flags = h.flags;
  const bool hasValue = h.noValue != 0xFFFF;
  const uint32_t length = h.length;
  f.frameWidth = h.frameWidth;
  f.frameHeight = h.frameHeight;
  f.formatIndex = static_cast<int16_t>(h.formatIndex);
  const uint32_t nameUnits = in.wide ? h.nameUnits : h.nameUnitsNarrow;
  // The record must hold its head and name, and lie inside the stream.
  if (length < headSize + (in.wide ? 2u : 1u) * nameUnits || nameUnits == 0 || nameUnits > kMaxName + 1)
    return mfReadError(), false;
  if (!in.room(length - headSize, 1)) return false;
  if (!in.units(d, nameUnits, true, &f.name)) return false;
  if (hasValue) {
    if (IsTextKind(f.kind)) {
      char16_t* a = nullptr;
      char16_t* b = nullptr;
      if (!in.textZ(d, &a)) return false;
      f.value = a;
      if (!in.textZ(d, &b)) return false;
      f.secondValue = b;
    } else if (f.kind == MFKIND_PICTURE) {
      auto* o = docReadObject(d, stream, d ? d->path : u"");
      if (!o) return false;
      // A placeholder picture keeps no value.
      if (o->flags & 0x400) objFree(d, o);
      else f.value = o;
    } else {
      if (!ReadParagraphValue(d, stream, &f.value) || !ReadParagraphValue(d, stream, &f.secondValue)) return false;
    }
  }
  const int64_t end = static_cast<int64_t>(start) + length;
  if (gxTell(stream) > end) return mfReadError(), false;
  if (gxSeek(stream, end, SEEK_SET) != 0) return mfReadError(), false;
  return true;
}

// --- rows ---

// The names of the design's entries at the row's chosen indexes: layout,
// that layout's accent, font, the font's point size and colour. An index
// outside its list (or below 0) names nothing; so does an empty name.
void ChosenEntryNames(const MFDESIGNSTR* design, const MFSELECTIONSTR& c, const char16_t* names[5]) {
  for (int32_t i = 0; i < 5; ++i) names[i] = nullptr;
  auto in = [](int32_t index, int32_t count, const void* list) { return list && index >= 0 && index < count; };
  if (!design || !in(c.layout, design->layoutCount, design->layouts)) return;
  const MFLAYOUTSTR& l = design->layouts[c.layout];
  names[0] = l.name;
  if (in(c.accent, l.accentCount, l.accents)) names[1] = l.accents[c.accent].name;
  if (in(c.font, l.fontCount, l.fonts)) {
    const MFFONTSTR& f = l.fonts[c.font];
    names[2] = f.name;
    if (in(c.size, f.sizeCount, f.sizes)) names[3] = f.sizes[c.size].name;
  }
  if (in(c.colour, l.colourCount, l.colours)) names[4] = l.colours[c.colour].name;
  for (int32_t i = 0; i < 5; ++i)
    if (names[i] && !names[i][0]) names[i] = nullptr;
}

// Makes the row's five names those of the entries it stores. The row owns
// copies of them (freed and copied with the row); a name that changes is
// replaced, and the row's layout name and the link groups named by the old
// layout name follow the new one. False when a copy cannot be made.
bool PointNamesAt(DOCUMENTSTR* d, LABELDESIGNSTR& row, const char16_t* const names[5]) {
  for (int32_t i = 0; i < 5; ++i) {
    char16_t* old = row.entryNames[i];
    const char16_t* want = names[i];
    if (want ? (old && gxCompareStrings(old, want, 0) == 0) : !old) continue;
    char16_t* now = want ? mfDupText(d, want) : nullptr;
    if (want && !now) return false;
    if (i == 0) {
      if (row.layoutName == old) row.layoutName = now;
      for (LABELSIDESTR& side : row.sides)
        for (LINKGROUPSTR* list : {side.liveLinks, side.keptLinks})
          for (LINKGROUPSTR* g = list; g; g = g->next)
            if (g->name == old) g->name = now;
    }
    row.entryNames[i] = now;
    vmFree(old);
  }
  return true;
}

// A row stores the names of the chosen entries of its block's adaptive
// design and names them itself from then on. A block whose design is named
// but not open writes the row's own names as they were read, with the
// overrides kept under them. A block of no design writes the names empty
// and leaves the overrides (kept per entry name) out, leaving their two
// terminators; the row's own names stay in memory, as its link groups are
// named by them.
bool WriteRow(DOCUMENTSTR* d, GXFILE stream, LABELDESIGNSTR& row, const MFDESIGNSTR* design, bool named) {
  Out o{stream};
  const bool hasDesign = design != nullptr;
  const char16_t* names[5];
  ChosenEntryNames(design, row.chosen, names);
  if (hasDesign && !PointNamesAt(d, row, names)) return ShowError(DOC_MSG_WRITE_ERROR), false;
  if (!hasDesign && named)
    for (int32_t i = 0; i < 5; ++i) names[i] = row.entryNames[i];
  for (const char16_t* name : names)
    if (!o.textZ(name)) return false;
  if (row.attachedCount < 0 || row.attachedCount > 0xFFFF) return ShowError(DOC_MSG_WRITE_ERROR), false;
  // A row whose design is named but not open writes back the indexes it
  // was read with (kept in its generated set; its choices are 0 until the
  // design opens): an entry known by its index alone, the last colour
  // scheme, would otherwise be lost.
  const MFSELECTIONSTR& c = !hasDesign && named ? row.generated : row.chosen;
  const MFROWHEADREC h{static_cast<uint16_t>(c.layout), static_cast<uint16_t>(c.accent),
                       static_cast<uint16_t>(c.font),   static_cast<uint16_t>(c.size),
                       static_cast<uint16_t>(c.colour), row.flags,
                       static_cast<uint16_t>(row.unnamed2),      static_cast<uint16_t>(row.attachedCount),
                       static_cast<uint16_t>(row.playlist),      static_cast<uint16_t>(row.wrapMargin),
                       static_cast<uint16_t>(row.restored)};
  if (!o.record(h, MF_ROW_HEAD_BYTES, kRowHeadFields)) return false;
  if (!mfWriteObjectLinks(stream, &row)) return false;
  if (hasDesign || named) {
    if (!mfWriteRowOverrides(stream, d, &row)) return false;
  } else {
    const uint8_t ends[24] = {};
    if (!o.put(ends, sizeof ends)) return false;
  }
  if (!o.u32(3)) return false;
  for (int32_t v : row.columnSets)
    if (!o.u32(static_cast<uint32_t>(v))) return false;
  if (!WriteSide(d, o, stream, row.sides[0], row, true)) return false;
  // The back side goes whole to the versioned block, field by field, at
  // the stream position behind the front side; nothing of it goes to the
  // stream.
  Out b{stream, MF_ROWS_FVB_VERSION};
  if (!WriteSide(d, b, stream, row.sides[1], row, false)) return false;
  if (!o.count(row.fieldCount)) return false;
  for (int32_t i = 0; i < row.fieldCount; ++i)
    if (!WriteField(d, stream, row.fields[i])) return false;
  return true;
}

bool ReadRow(DOCUMENTSTR* d, GXFILE stream, LAYOUTSETSTR* set, int32_t layout, int32_t block, LABELDESIGNSTR& row,
             int32_t major, int32_t minor) {
  In in{stream};
  in.wide = docLoadedEncoding() != 0;
  row = LABELDESIGNSTR{};
  row.restored = 1;
  row.playlist = -1;
  mfInitDesignSide(&row.sides[0]);
  mfInitDesignSide(&row.sides[1]);
  if (AtLeast(major, minor, 3, 188))
    for (char16_t*& name : row.entryNames)
      if (!in.textZ(d, &name)) return false;
  row.layoutName = row.entryNames[0];
  MFROWHEADREC h{};
  if (!in.record(h, MF_ROW_HEAD_BYTES, kRowHeadFields)) return false;
  row.chosen = MFSELECTIONSTR{h.layout, h.accent, h.font, h.size, h.colour};
  row.generated = row.chosen;
  row.flags = h.flags;
  row.unnamed2 = static_cast<int16_t>(h.unnamed);
  row.attachedCount = h.attached;
  // Fields older files do not store.
  row.playlist = AtLeast(major, minor, 3, 198) ? static_cast<int16_t>(h.playlist) : 0;
  if (row.playlist < 0) row.playlist = -1;
  row.wrapMargin = AtLeast(major, minor, 3, 195) ? static_cast<int32_t>(static_cast<int16_t>(h.wrapMargin))
                                                 : static_cast<int32_t>(MF_DEFAULT_MARGIN);
  row.restored = AtLeast(major, minor, 3, 191) ? h.restored : 1;
  if (major >= 5 && !mfReadObjectLinks(stream, d, &row)) return false;
  if (AtLeast(major, minor, 5, 199) && !mfReadRowOverrides(stream, d, &row, AtLeast(major, minor, 8, 95) ? 1 : 0))
    return false;
  if (AtLeast(major, minor, 8, 94)) {
    uint32_t n;
    if (!in.u32(&n) || !in.room(n, 4)) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t v;
      if (!in.u32(&v)) return false;
      if (i < 3) row.columnSets[i] = static_cast<int32_t>(v);
    }
  }
  if (!ReadSide(d, in, stream, row.sides[0], row, true, major, minor)) return false;
  if (gxFVBGetVersion(stream, MF_ROWS_FVB_ID) >= MF_ROWS_FVB_VERSION) {
    // The back side's fields in the versioned block, in the file's text
    // encoding like the front side.
    In b{stream, true};
    b.wide = in.wide;
    if (!ReadSide(d, b, stream, row.sides[1], row, false, major, minor)) return false;
  } else if (stkBlockSideOption(set, block, layout)) {
    // Files without back sides: a front side that gives its background
    // to the back is copied, else the back takes the defaults.
    if (row.sides[0].flags & MFSIDE_GIVES_BACK) {
      LABELSIDESTR copy{};
      if (!mfCloneDesignSide(d, &copy, &row.sides[0])) return mfReadError(), false;
      row.sides[1] = copy;
    }
  }
  uint16_t count;
  // The smallest entry: its head and a name of one unit (the terminator).
  if (!in.u16(&count) || !in.room(count, in.wide ? MF_FIELD_HEAD_BYTES + 2 : MF_FIELD_HEAD_NARROW_BYTES + 1))
    return false;
  if (count) {
    row.fields = static_cast<MFFIELDSTR*>(Alloc(d, sizeof(MFFIELDSTR) * count));
    if (!row.fields) return mfReadError(), false;
    // The entry being read counts, so that a failed row frees it too.
    for (uint32_t i = 0; i < count; ++i) {
      row.fieldCount = static_cast<int32_t>(i + 1);
      if (!ReadField(d, stream, row.fields[i])) return false;
    }
  }
  return true;
}

}  // namespace

void mfReadError() { ShowError(DOC_MSG_READ_ERROR); }

int32_t mfSideKeepsPicture(const LABELSIDESTR* side) {
  return side && (side->flags & MFSIDE_PICTURE) && (side->placement & MFPLACE_EMBEDDED) && side->picture.fileName[0] &&
                 gxFileExists(side->picture.fileName)
             ? 1
             : 0;
}

int32_t docWriteBlockRows(DOCUMENTSTR* document, GXFILE stream, LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  BLOCKSTR* b = (block >= 0) ? mfBlock(set, layout, block) : nullptr;
  if (!b || !stream || b->designCount < 0 || (b->designCount > 0 && !b->rows)) return 0;
  Out o{stream};
  if (!o.textZ(b->stockRef) || !o.textZ(b->secondText) || !o.count(b->designCount)) return 0;
  const MFDESIGNSTR* design = mfBlockDesign(set, layout, block);
  const bool named = b->designFile[0] != 0;
  for (int32_t i = 0; i < b->designCount; ++i)
    if (!WriteRow(document, stream, b->rows[i], design, named)) return 0;
  return 1;
}

int32_t docReadBlockRows(DOCUMENTSTR* document, GXFILE stream, LAYOUTSETSTR* set, int32_t layout, int32_t block,
                         int32_t major, int32_t minor) {
  BLOCKSTR* b = (block >= 0) ? mfBlock(set, layout, block) : nullptr;
  if (!b || !stream) return 0;
  // Files before 3.199 carry older row forms that this reader refuses.
  if (!AtLeast(major, minor, 3, 199)) return mfReadError(), 0;
  In in{stream};
  in.wide = docLoadedEncoding() != 0;
  GXCHAR stockRef[BLOCK_REF_CHARS] = {}, second[BLOCK_REF_CHARS] = {};
  if (AtLeast(major, minor, 8, 99) && !in.textInto(document, stockRef, BLOCK_REF_CHARS, true)) return 0;
  if (AtLeast(major, minor, 8, 97) && !in.textInto(document, second, BLOCK_REF_CHARS, true)) return 0;
  uint16_t count;
  if (!in.u16(&count)) return 0;
  if (count == 0) {
    if (!mfSetDefaultRows(document, b, 1)) return mfReadError(), 0;
    b->rows[0].flags = MFROW_WRAP;
    b->flags = BLKF_DEFAULT_ROW;
    gxCopyString(b->stockRef, stockRef, BLOCK_REF_CHARS);
    gxCopyString(b->secondText, second, BLOCK_REF_CHARS);
    return 1;
  }
  if (!in.room(count, kMinRowBytes - (in.wide ? 0 : 128))) return 0;
  auto* rows = static_cast<LABELDESIGNSTR*>(Alloc(document, sizeof(LABELDESIGNSTR) * count));
  if (!rows) return mfReadError(), 0;
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadRow(document, stream, set, layout, block, rows[i], major, minor)) {
      for (uint32_t k = 0; k <= i; ++k) mfFreeDesignRow(document, &rows[k]);
      vmFree(rows);
      return 0;
    }
  mfFreeBlockRows(document, b);
  b->rows = rows;
  b->designCount = count;
  for (uint32_t i = 0; i < count; ++i)
    for (int32_t side = 0; side < 2; ++side)
      mfApplyColourScheme(set, &rows[i], mfBlockDesign(set, layout, block), block, layout, side, rows[i].sides[side].flags);
  gxCopyString(b->stockRef, stockRef, BLOCK_REF_CHARS);
  gxCopyString(b->secondText, second, BLOCK_REF_CHARS);
  return 1;
}

int32_t mfCheckRowPlaylists(DOCUMENTSTR* document, LAYOUTSETSTR* set) {
  if (!set) return 0;
  const int32_t playlists = document ? document->playlistCount : 0;
  int32_t unbound = 0;
  for (int32_t l = 0; l < set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l)
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS && set->blocks[l]; ++b) {
      BLOCKSTR& block = set->blocks[l][b];
      for (int32_t r = 0; r < block.designCount && block.rows; ++r) {
        int32_t& p = block.rows[r].playlist;
        if (p != -1 && (p < 0 || p >= playlists)) {
          p = -1;
          ++unbound;
        }
      }
    }
  return unbound;
}
