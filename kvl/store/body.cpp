// The document body: head, directory, write order and slots, read passes,
// and the small records that have no record module of their own (flags,
// grid, printer name, default text-frame attributes, path, playlist name,
// layout-set flag word, document value, field time stamp).
#include "store/body.h"
#include "store/bodyfields.h"

#include <cstdio>
#include <cstring>

#include "gxmemman/fvb.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "doc/layoutset.h"
#include "store/doccolors.h"
#include "canvas/oleobjects.h"
#include "store/container.h"
#include "store/datarecords.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/objrecords.h"
#include "store/ownedptr.h"
#include "store/pararecords.h"
#include "text/charfmt.h"
#include "store/frameattrs.h"
#include "doc/document.h"
#include "store/docui.h"

namespace {

// The body being read or written (one at a time, user-interface thread).
int32_t g_bodyMajor = DOC_BODY_MAJOR;
int32_t g_bodyMinor = DOC_BODY_MINOR;
int32_t g_printJob = 0;

// The printer name read from the body being read.
GXCHAR g_bodyPrinter[512];

inline constexpr uint32_t kPathChars = 260;
inline constexpr uint32_t kPrinterChars = 511;
inline constexpr uint32_t kDocFlagReformat = 0x4000;
inline constexpr uint32_t kDocFlag20 = 0x20;
inline constexpr uint32_t kStateLoading = 0x8000;
inline constexpr uint32_t kStateBit2 = 0x4;
inline constexpr uint32_t kLayoutSetFlag = 0x800;

// The printer that is current for the program (its length; 0 and an empty
// name when there is none, and then "Display" is written).
int32_t CurrentPrinter(GXCHAR* name, int32_t size) {
  if (size > 0) name[0] = 0;
  return size > 0 ? gxGetCurrentPrinter(name, size) : 0;
}

bool IsAnsi(const DOCUMENTSTR* d) { return d->bodyEncoding == 0; }

GXPOOL* DocPool(DOCUMENTSTR* d) { return d->pools[0]; }

// Reads up to `chars` characters of a string record (UTF-16 units, or bytes
// of the ANSI code page in an ANSI body) into out (size units with the
// terminator).
int32_t ReadStringRecord(DOCUMENTSTR* d, GXFILE s, uint32_t chars, GXCHAR* out, int32_t size) {
  out[0] = 0;
  if (chars == 0) return 1;
  if (IsAnsi(d)) {
    char bytes[kPrinterChars + 1] = {};
    if (!docReadBytes(s, bytes, chars)) return 0;
    bytes[chars] = 0;
    gxConvertSTRtoGXSTR(out, bytes, size);
    return 1;
  }
  uint8_t raw[2 * kPrinterChars];
  if (!docReadBytes(s, raw, 2 * chars)) return 0;
  uint32_t n = chars < static_cast<uint32_t>(size) - 1 ? chars : static_cast<uint32_t>(size) - 1;
  for (uint32_t i = 0; i < n; ++i) out[i] = gxle::Get16(raw + 2 * i);
  out[n] = 0;
  return 1;
}

// Writes n units of text (n may include the terminator) little-endian.
int32_t WriteUnits(GXFILE s, const GXCHAR* text, uint32_t n) {
  uint8_t raw[2 * 600];
  if (n > 600) return 0;
  for (uint32_t i = 0; i < n; ++i) gxle::Put16(raw + 2 * i, text[i]);
  return docWriteBytes(s, raw, 2 * n);
}

// --- type 31, document path -------------------------------------------------

int32_t WritePath(DOCUMENTSTR* d, GXFILE s) {
  uint32_t n = 0;
  while (n < kPathChars && d->path[n]) ++n;
  GXCHAR text[kPathChars + 1];
  std::memcpy(text, d->path, n * sizeof(GXCHAR));
  text[n] = 0;
  return WriteUnits(s, text, n + 1) ? static_cast<int32_t>(n + 1) : 0;
}

int32_t ReadPath(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  uint32_t n = e->length < kPathChars ? e->length : kPathChars;
  return ReadStringRecord(d, s, n, d->path, kPathChars + 1);
}

// A fixed record through its field list `fields(cursor)`: written whole;
// read from `length` bytes (at most N) laid over the record's current
// values, so that a shorter record keeps the rest as it was.
template <uint32_t N, typename Fields>
int32_t WriteFixed(GXFILE s, Fields fields) {
  uint8_t b[N];
  gxle::Writer w(b, N);
  fields(w);
  return docWriteBytes(s, b, N) ? static_cast<int32_t>(N) : 0;
}

template <uint32_t N, typename Fields>
int32_t ReadFixed(GXFILE s, uint32_t length, Fields fields) {
  uint8_t b[N];
  gxle::Writer keep(b, N);
  fields(keep);
  if (!docReadBytes(s, b, length < N ? length : N)) return 0;
  gxle::Reader r(b, N);
  fields(r);
  return 1;
}

// --- type 13, document flags --------------------------------------------------

int32_t WriteFlags(DOCUMENTSTR* d, GXFILE s) {
  // The reformat mark belongs to the open document: the reader ignores the
  // bit in the file and works it out again from the fonts and the printer.
  // Written, it would make a document opened and saved again differ from
  // its file.
  const DOCFLAGSREC f{static_cast<uint16_t>(d->flags & ~kDocFlagReformat), d->state};
  return WriteFixed<DOC_BODY_FLAGS_SIZE>(s, [&](auto& c) { docFlagsFields(c, f); });
}

int32_t ReadFlags(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  uint32_t reformat = d->flags & kDocFlagReformat;
  d->state = kStateLoading;
  DOCFLAGSREC f{static_cast<uint16_t>(d->flags), d->state};
  if (!ReadFixed<DOC_BODY_FLAGS_SIZE>(s, e->length, [&](auto& c) { docFlagsFields(c, f); })) return 0;
  d->flags = (d->flags & 0xFFFF0000u) | f.flags;
  d->state = f.state;
  d->flags &= ~static_cast<uint32_t>(kDocFlag20 | kDocFlagReformat);
  d->flags |= reformat;
  d->state = static_cast<uint16_t>((d->state & ~kStateBit2) | kStateLoading);
  return 1;
}

// --- type 14, grid settings ---------------------------------------------------

int32_t WriteGrid(DOCUMENTSTR* d, GXFILE s) {
  return WriteFixed<DOC_BODY_GRID_SIZE>(s, [&](auto& c) { docGridFields(c, *d); });
}

// The record is read whole, whatever length the directory gives.
int32_t ReadGrid(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR*, GXCSTR) {
  return ReadFixed<DOC_BODY_GRID_SIZE>(s, DOC_BODY_GRID_SIZE, [&](auto& c) { docGridFields(c, *d); });
}

// --- type 15, printer name ----------------------------------------------------

int32_t WritePrinter(DOCUMENTSTR*, GXFILE s) {
  GXCHAR name[kPrinterChars + 1];
  if (!CurrentPrinter(name, kPrinterChars + 1) || !name[0]) {
    static const GXCHAR kDisplay[] = u"Display";
    std::memcpy(name, kDisplay, sizeof kDisplay);
  }
  uint32_t n = static_cast<uint32_t>(gxStrLen(name)) + 1;
  return WriteUnits(s, name, n) ? static_cast<int32_t>(n) : 0;
}

int32_t ReadPrinter(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  uint32_t n = e->length < kPrinterChars ? e->length : kPrinterChars;
  return ReadStringRecord(d, s, n, g_bodyPrinter, kPrinterChars + 1);
}

// --- type 19, default text-frame attributes ----------------------------------

// The frame defaults behind the document's pointers; what is missing is
// allocated from the document's pool with the defaults of a new document.
struct FrameDefaults {
  BORDERLINESTR* lines[4];
  SHADESTR* shade;
  FRAMEATTRSTR* attrs;
};

bool EnsureFrameDefaults(DOCUMENTSTR* d, FrameDefaults* f) {
  for (int i = 0; i < 4; ++i) {
    if (!d->frameSideLines[i]) {
      auto* l = static_cast<BORDERLINESTR*>(vpAlloc(DocPool(d), sizeof(BORDERLINESTR)));
      if (!l) return false;
      *l = {0, 0, {17, 33, 50}};
      d->frameSideLines[i] = l;
    }
    f->lines[i] = d->frameSideLines[i];
  }
  if (!d->frameShade) {
    auto* sh = static_cast<SHADESTR*>(vpAlloc(DocPool(d), sizeof(SHADESTR)));
    if (!sh) return false;
    *sh = {0, 0, 100, 100, 0, 7};
    d->frameShade = sh;
  }
  if (!d->frameAttributes) {
    auto* a = static_cast<FRAMEATTRSTR*>(vpAlloc(DocPool(d), sizeof(FRAMEATTRSTR)));
    if (!a) return false;
    winInitFrameSpec(a);
    d->frameAttributes = a;
  }
  f->shade = d->frameShade;
  f->attrs = d->frameAttributes;
  return true;
}

// The 94-byte form of the document's frame defaults.
void PackFrameDefaults(DOCUMENTSTR* d, const FrameDefaults& f, uint8_t* out) {
  gxle::Writer w(out, DOC_BODY_FRAME_DEFAULTS_SIZE);
  uint8_t packed[DOC_FRAMEATTR_PACKED_SIZE];
  docPackFrameAttrs(f.attrs, packed);
  docFrameDefaultsFields(w, *d, f.lines, f.shade, packed);
}

int32_t WriteFrameDefaults(DOCUMENTSTR* d, GXFILE s) {
  FrameDefaults f;
  if (!EnsureFrameDefaults(d, &f)) return 0;
  uint8_t b[DOC_BODY_FRAME_DEFAULTS_SIZE];
  PackFrameDefaults(d, f, b);
  if (!docWriteBytes(s, b, sizeof b)) return 0;
  // The two trailing words of the frame-attribute record go into the
  // versioned data block behind the record. When the document writer runs
  // no block (a body written on its own) they keep their defaults on
  // reading, as in a file whose block is missing.
  docWriteBlockWords(s, DOC_BODY_FVB_ID, 0, f.attrs->trailing[0], f.attrs->trailing[1]);
  return DOC_BODY_FRAME_DEFAULTS_SIZE;
}

int32_t ReadFrameDefaults(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  FrameDefaults f;
  if (!EnsureFrameDefaults(d, &f)) {
    docErrorBox(DOC_MSG_OUT_OF_MEMORY);
    return 0;
  }
  const int32_t major = g_bodyMajor, minor = g_bodyMinor;
  uint8_t b[DOC_BODY_FRAME_DEFAULTS_SIZE];
  if (major > 2 || minor < 82) {
    // A shorter record fills only the fields it has: read over the current
    // values' packed form.
    PackFrameDefaults(d, f, b);
    uint32_t n = e->length < sizeof b ? e->length : static_cast<uint32_t>(sizeof b);
    if (!docReadBytes(s, b, n)) return 0;
    gxle::Reader r(b, sizeof b);
    uint8_t packed[DOC_FRAMEATTR_PACKED_SIZE];
    docFrameDefaultsFields(r, *d, f.lines, f.shade, packed);
    docConvertShade(d, f.shade);
    if (major < 5 || (major == 5 && minor == 3)) {
      winInitFrameSpec(f.attrs);
    } else {
      docUnpackFrameAttrs(packed, f.attrs);
      docConvertShade(d, &f.attrs->shade1);
      docConvertShade(d, &f.attrs->shade2);
      f.attrs->trailing[0] = 0;
      f.attrs->trailing[1] = 255;
    }
    if (major == 5 && minor <= 2) {
      winInitFrameSpec(f.attrs);
      d->modified = 1;
    }
    docReadBlockWords(s, DOC_BODY_FVB_ID, 0, &f.attrs->trailing[0], &f.attrs->trailing[1]);
    return 1;
  }
  // Older bodies: 68 bytes with a packed 4-byte shade and seven frame words.
  uint8_t old[DOC_BODY_FRAME_DEFAULTS_OLD_SIZE];
  {
    gxle::Writer w(old, sizeof old);
    docFrameHeadFields(w, *d, f.lines);
    w.zeros(4);
    for (int i = 0; i < 7; ++i) w.u16(d->frameWords[i]);
  }
  uint32_t n = e->length < sizeof old ? e->length : static_cast<uint32_t>(sizeof old);
  if (!docReadBytes(s, old, n)) return 0;
  gxle::Reader r(old, sizeof old);
  docFrameHeadFields(r, *d, f.lines);
  uint8_t packed[4];
  r.bytes(packed, 4);
  for (int i = 0; i < 7; ++i) r.u16(&d->frameWords[i]);
  *f.shade = docUnpackShade4(packed);
  docConvertShade(d, f.shade);
  return 1;
}

// --- type 33, playlist name ---------------------------------------------------

int32_t WritePlaylistName(DOCUMENTSTR* d, GXFILE s) {
  uint32_t n = 0;
  while (n < kPathChars && d->playlistName[n]) ++n;
  return WriteUnits(s, d->playlistName, n) ? static_cast<int32_t>(n) : 0;
}

bool StartsWithNoCase(GXCSTR s, const char* prefix) {
  for (; *prefix; ++prefix, ++s) {
    auto lower = [](uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(*s) != lower(static_cast<unsigned char>(*prefix))) return false;
  }
  return true;
}

int32_t ReadPlaylistName(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  // The name's buffer holds 260 characters and its terminator; a longer
  // record is cut.
  uint32_t n = e->length < kPathChars ? e->length : kPathChars;
  if (!ReadStringRecord(d, s, n, d->playlistName, kPathChars + 1)) return 0;
  if (StartsWithNoCase(d->playlistName, "BCDAudioPlayList")) {
    d->playlistKind = 2;
  } else if (StartsWithNoCase(d->playlistName, "BCDDataPlayList")) {
    d->playlistKind = 1;
  }
  return 1;
}

// --- types 35, 36, 39 ----------------------------------------------------------

int32_t ReadLayoutSetFlags(DOCUMENTSTR* d, GXFILE, const DOCDIRENTRYSTR* e, GXCSTR) {
  if (d->layoutSet) d->layoutSet->flags = static_cast<uint16_t>(e->offset | kLayoutSetFlag);
  return 1;
}

int32_t ReadDocValue(DOCUMENTSTR* d, GXFILE, const DOCDIRENTRYSTR* e, GXCSTR) {
  d->bodyRecord36 = e->length;
  return 1;
}

int32_t WriteFieldTime(DOCUMENTSTR* d, GXFILE s) {
  return WriteFixed<DOC_BODY_FIELDTIME_SIZE>(s, [&](auto& c) { docFieldTimeFields(c, *d); });
}

int32_t ReadFieldTime(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  return ReadFixed<DOC_BODY_FIELDTIME_SIZE>(s, e->length, [&](auto& c) { docFieldTimeFields(c, *d); });
}

// --- records of other modules, adapted to the table's shape -------------------

#define COUNT_READER(name, fn) \
  int32_t name(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) { return fn(d, e->length, s); }
#define PATH_READER(name, fn) \
  int32_t name(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR p) { return fn(d, e->length, s, p); }

COUNT_READER(ReadFonts, docReadFontRecord)
COUNT_READER(ReadCharFormats, docReadCharFormatRecord)
COUNT_READER(ReadParaFormats, docReadParaFormatRecord)
COUNT_READER(ReadCharStyles, docReadCharStyleRecord)
COUNT_READER(ReadParaStyles, docReadParaStyleRecord)
COUNT_READER(ReadTabLists, docReadTabListRecord)
COUNT_READER(ReadBullets, docReadBulletRecord)
COUNT_READER(ReadBorders, docReadBorderRecord)
COUNT_READER(ReadSectionFormats, docReadSectionFormatRecord)
COUNT_READER(ReadCellBorders, docReadCellBorderRecord)
COUNT_READER(ReadColours, docReadColorRecord)
COUNT_READER(ReadCounters, docReadCounters)
COUNT_READER(ReadCounterFormats, docReadCounterFormats)
PATH_READER(ReadPageFormats, docReadPageFormatRecord)
PATH_READER(ReadPages, docReadPageRecord)

int32_t WriteMainText(DOCUMENTSTR* d, GXFILE s) { return d->mainText && docWriteTextStore(d->mainText, s) ? 1 : 0; }

int32_t ReadMainText(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR*, GXCSTR path) {
  if (!d->mainText) {
    // A document read from scratch gets its main store here.
    d->mainText = static_cast<TEXTSTORESTR*>(vpAlloc(DocPool(d), sizeof(TEXTSTORESTR)));
    if (!d->mainText) {
      docErrorBox(DOC_MSG_OUT_OF_MEMORY);
      return 0;
    }
    std::memset(d->mainText, 0, sizeof(TEXTSTORESTR));
  }
  return docReadTextStore(d, d->mainText, TS_KIND_MAIN, d, s, path);
}

int32_t ReadMergeSource(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  return docReadMergeSource(s, d, e->length);
}
int32_t ReadMergeSelection(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR*, GXCSTR) {
  return docReadMergeSelection(s, d);
}
int32_t WritePlaylists(DOCUMENTSTR* d, GXFILE s) { return docWritePlaylistRows(s, d->playlists, d->playlistCount); }
int32_t ReadPlaylists(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  return docReadPlaylists(s, d, e->length);
}

DOCBODYRECORDIO g_io[DOCREC_TYPE_COUNT];
bool g_ioReady = false;

void FillRecordIO() {
  std::memset(g_io, 0, sizeof g_io);
  g_io[DOCREC_FONTS] = {docWriteFontRecord, ReadFonts};
  g_io[DOCREC_CHARFMTS] = {docWriteCharFormatRecord, ReadCharFormats};
  g_io[DOCREC_PARAFMTS] = {docWriteParaFormatRecord, ReadParaFormats};
  g_io[DOCREC_CHARSTYLES] = {docWriteCharStyleRecord, ReadCharStyles};
  g_io[DOCREC_MAINTEXT] = {WriteMainText, ReadMainText};
  g_io[DOCREC_PARASTYLES] = {docWriteParaStyleRecord, ReadParaStyles};
  g_io[DOCREC_TABLISTS] = {docWriteTabListRecord, ReadTabLists};
  g_io[DOCREC_BULLETS] = {docWriteBulletRecord, ReadBullets};
  g_io[DOCREC_BORDERS] = {docWriteBorderRecord, ReadBorders};
  g_io[DOCREC_MERGESOURCE] = {docWriteMergeSource, ReadMergeSource};
  g_io[DOCREC_PAGEFMTS] = {docWritePageFormatRecord, ReadPageFormats};
  g_io[DOCREC_PAGES] = {docWritePageRecord, ReadPages};
  g_io[DOCREC_SECTIONFMTS] = {docWriteSectionFormatRecord, ReadSectionFormats};
  g_io[DOCREC_FLAGS] = {WriteFlags, ReadFlags};
  g_io[DOCREC_GRID] = {WriteGrid, ReadGrid};
  g_io[DOCREC_PRINTER] = {WritePrinter, ReadPrinter};
  g_io[DOCREC_FRAMEDEFAULTS] = {WriteFrameDefaults, ReadFrameDefaults};
  g_io[DOCREC_CELLBORDERS] = {docWriteCellBorderRecord, ReadCellBorders};
  g_io[DOCREC_COLOURS] = {docWriteColorRecord, ReadColours};
  g_io[DOCREC_PATH] = {WritePath, ReadPath};
  g_io[DOCREC_PLAYLISTNAME] = {WritePlaylistName, ReadPlaylistName};
  g_io[DOCREC_PLAYLISTS] = {WritePlaylists, ReadPlaylists};
  g_io[DOCREC_LAYOUTSETFLAGS] = {nullptr, ReadLayoutSetFlags};
  g_io[DOCREC_DOCVALUE] = {nullptr, ReadDocValue};
  g_io[DOCREC_COUNTERS] = {docWriteCounters, ReadCounters};
  g_io[DOCREC_FIELDTIME] = {WriteFieldTime, ReadFieldTime};
  g_io[DOCREC_MERGESELECTION] = {docWriteMergeSelection, ReadMergeSelection};
  g_io[DOCREC_COUNTERFORMATS] = {docWriteCounterFormats, ReadCounterFormats};
  g_ioReady = true;
}

DOCBODYRECORDIO& IO(uint16_t type) {
  if (!g_ioReady) FillRecordIO();
  return g_io[type];
}

// One step of the write: a record into a slot.
struct BodyWriter {
  DOCUMENTSTR* d;
  GXFILE s;
  DOCDIRENTRYSTR dir[DOC_BODY_MAX_ENTRIES];
  int32_t nextOptional;  // next optional slot, counting down

  bool Write(uint16_t type, int32_t slot) {
    DOCRECORDWRITER w = IO(type).write;
    int32_t at = gxTell(s);
    if (!w || at < 0 || slot < 0 || slot >= DOC_BODY_MAX_ENTRIES) return false;
    dir[slot].type = type;
    dir[slot].offset = static_cast<uint32_t>(at);
    int32_t r = w(d, s);
    // Writers that report failure with -1, and any result whose low 16
    // bits are 0, end the save.
    if (r < 0 || (r & 0xFFFF) == 0) return false;
    dir[slot].length = static_cast<uint16_t>(r);
    return true;
  }
  bool WriteOptional(uint16_t type) { return Write(type, nextOptional--); }
};

bool HasFieldTime(const DOCUMENTSTR* d) { return d->lastExportTime.dwLowDateTime || d->lastExportTime.dwHighDateTime; }
bool HasMergeSource(const DOCUMENTSTR* d) { return d->mergeSourceName && d->mergeSourceName[0]; }

int32_t WriteBodyRecords(BodyWriter& bw) {
  DOCUMENTSTR* d = bw.d;
  if (!bw.Write(DOCREC_PATH, 16) || !bw.Write(DOCREC_CHARSTYLES, 5) || !bw.Write(DOCREC_PARASTYLES, 6) ||
      !bw.Write(DOCREC_PAGEFMTS, 12) || !bw.Write(DOCREC_PAGES, 13) || !bw.Write(DOCREC_MAINTEXT, 14) ||
      !bw.Write(DOCREC_FLAGS, 15) || !bw.Write(DOCREC_GRID, 17) || !bw.Write(DOCREC_PRINTER, 18)) {
    return 0;
  }
  if (d->layoutSet) {
    // The flag word travels in the entry's offset field; no data.
    int32_t slot = bw.nextOptional--;
    bw.dir[slot].type = DOCREC_LAYOUTSETFLAGS;
    bw.dir[slot].length = 0;
    bw.dir[slot].offset = static_cast<uint16_t>(d->layoutSet->flags & ~kLayoutSetFlag);
  }
  if (d->playlistName[0] && !bw.WriteOptional(DOCREC_PLAYLISTNAME)) return 0;
  if (d->playlistCount > 0 && !bw.WriteOptional(DOCREC_PLAYLISTS)) return 0;
  if (HasMergeSource(d) && (!bw.WriteOptional(DOCREC_MERGESOURCE) || !bw.WriteOptional(DOCREC_MERGESELECTION))) {
    return 0;
  }
  if (d->counterCount > 0 && (!bw.WriteOptional(DOCREC_COUNTERFORMATS) || !bw.WriteOptional(DOCREC_COUNTERS))) {
    return 0;
  }
  if (HasFieldTime(d) && !bw.WriteOptional(DOCREC_FIELDTIME)) return 0;
  return bw.Write(DOCREC_PARAFMTS, 4) && bw.Write(DOCREC_BULLETS, 8) && bw.Write(DOCREC_CHARFMTS, 3) &&
         bw.Write(DOCREC_FONTS, 2) && bw.Write(DOCREC_TABLISTS, 7) && bw.Write(DOCREC_BORDERS, 9) &&
         bw.Write(DOCREC_CELLBORDERS, 10) && bw.Write(DOCREC_SECTIONFMTS, 11) &&
         bw.Write(DOCREC_FRAMEDEFAULTS, 19) && bw.Write(DOCREC_COLOURS, 1);
}

}  // namespace

void docGetBodyVersion(int32_t* major, int32_t* minor) {
  if (major) *major = g_bodyMajor;
  if (minor) *minor = g_bodyMinor;
}

void docSetBodyVersion(int32_t major, int32_t minor) {
  g_bodyMajor = major;
  g_bodyMinor = minor;
}

int32_t docBodyPrintJob() { return g_printJob; }

DOCBODYRECORDIO* docBodyRecordIO(uint16_t type) { return type < DOCREC_TYPE_COUNT ? &IO(type) : nullptr; }

void docResetBodyRecordIO() { FillRecordIO(); }

int32_t docBodyEntryCount(const DOCUMENTSTR* d) {
  int32_t n = DOC_BODY_FIXED_ENTRIES;
  if (d->layoutSet) ++n;
  if (d->playlistName[0]) ++n;
  if (d->playlistCount > 0) ++n;
  if (HasMergeSource(d)) n += 2;
  if (d->counterCount > 0) n += 2;
  if (HasFieldTime(d)) ++n;
  return n;
}

int32_t docWriteBody(DOCUMENTSTR* d, GXFILE s, int32_t printJob) {
  if (!d || !s) return 0;
  g_printJob = printJob;
  docClearPictureSaveState(d);
  const int32_t n = docBodyEntryCount(d);
  const int32_t p0 = gxTell(s);
  if (p0 < 0 || gxSeek(s, DOC_BODY_HEAD_SIZE + DOC_DIRENTRY_SIZE * n + DOC_BODY_RESERVED_GAP, SEEK_CUR) != 0) {
    return 0;
  }
  BodyWriter bw = {d, s, {}, n - 1};
  g_bodyMajor = DOC_BODY_MAJOR;
  g_bodyMinor = DOC_BODY_MINOR;
  docMarkTablesFree(d);
  bool ok = WriteBodyRecords(bw);
  if (ok) {
    uint8_t head[DOC_BODY_HEAD_SIZE + DOC_DIRENTRY_SIZE * DOC_BODY_MAX_ENTRIES];
    gxle::Writer w(head, sizeof head);
    // UTF-16 text (encoding 1), nothing reserved.
    const DOCBODYHDRSTR h{DOC_BODY_MAGIC, DOC_BODY_MAJOR, DOC_BODY_MINOR, static_cast<uint16_t>(n), 1, 0};
    docBodyHeadFields(w, h);
    for (int32_t i = 0; i < n; ++i) docDirEntryFields(w, bw.dir[i]);
    ok = gxSeek(s, p0, SEEK_SET) == 0 && docWriteBytes(s, head, static_cast<uint32_t>(w.pos())) &&
         gxFlush(s) == 0 && gxSeek(s, 0, SEEK_END) == 0;
  }
  if (!ok) {
    docClearUsedMarks(d);
    return 0;
  }
  txtReleaseFreeFormatFonts(d);
  return 1;
}

int32_t docReadBodyHeader(GXFILE s, DOCBODYHDRSTR* head) {
  if (!s || !head) return 0;
  // Bodies before major 8 end the head after the count: the rest reads 0.
  uint8_t b[DOC_BODY_HEAD_SIZE] = {};
  if (!docReadBytes(s, b, DOC_BODY_HEAD_SIZE_OLD)) return 0;
  gxle::Reader r(b, sizeof b);
  docBodyHeadFields(r, *head);
  if (head->magic != DOC_BODY_MAGIC) return 0;
  if (head->major >= 8) {
    if (!docReadBytes(s, b + DOC_BODY_HEAD_SIZE_OLD, DOC_BODY_HEAD_SIZE - DOC_BODY_HEAD_SIZE_OLD)) return 0;
    r.seek(0);
    docBodyHeadFields(r, *head);
  }
  return 1;
}

int32_t docReadBody(DOCUMENTSTR* d, GXFILE s, GXCSTR path, int32_t printJob, int32_t noContainer,
                    int32_t quiet) {
  if (!d || !s) return 0;
  if (!noContainer && gxFileType(s) == GX_FILETYPE_STORAGE && !d->oleContainer) {
    d->oleContainer = static_cast<GXOLECONTAINER*>(objCreateOleDocument(d));
  }
  g_printJob = printJob;
  d->state |= kStateLoading;
  d->flags &= ~static_cast<uint32_t>(kDocFlagReformat);

  int32_t result = 0;
  DocPoolPtr<DOCDIRENTRYSTR[]> dir;
  DOCBODYHDRSTR head;
  do {
    if (!docReadBodyHeader(s, &head) || head.major > DOC_BODY_MAJOR) break;
    g_bodyMajor = head.major;
    g_bodyMinor = head.minor;
    d->bodyMajor = head.major;
    d->bodyMinor = head.minor;
    d->bodyEncoding = head.encoding;
    const uint32_t n = head.count;
    if (n) {
      dir.reset(static_cast<DOCDIRENTRYSTR*>(vpAlloc(DocPool(d), n * static_cast<uint32_t>(sizeof(DOCDIRENTRYSTR)))));
      if (!dir) {
        docErrorBox(DOC_MSG_OUT_OF_MEMORY);
        break;
      }
    }
    bool ok = true;
    for (uint32_t i = 0; ok && i < n; ++i) {
      uint8_t e[DOC_DIRENTRY_SIZE];
      ok = docReadBytes(s, e, sizeof e) != 0;
      gxle::Reader r(e, sizeof e);
      if (ok) docDirEntryFields(r, dir[i]);
    }
    if (!ok) break;
    d->missingPicturePrompt = static_cast<uint8_t>(quiet);
    d->secondTextChain = 0;

    const int32_t major = head.major, minor = head.minor;
    // Bodies up to 2.78 need their cell borders before the other tables;
    // the main pass then skips the record (the same condition both ways, so
    // that the record is read exactly once).
    const bool cellBordersFirst = major <= 2 && minor >= 78;
    // Every record is written once; a second copy would replace what the
    // first one read (pages with their objects, tables in use) and is
    // refused as damage. Types without a reader are not looked at.
    bool seen[DOCREC_TYPE_COUNT] = {};
    for (uint32_t i = 0; ok && i < n; ++i) {
      if (dir[i].type >= DOCREC_TYPE_COUNT || !IO(dir[i].type).read) continue;
      // The writer leaves slot 0 zero: an empty fonts entry, not a copy.
      if (dir[i].type == 0 && dir[i].length == 0 && dir[i].offset == 0) continue;
      if (seen[dir[i].type]) {
        docErrorBox(DOC_MSG_READ_ERROR);
        ok = false;
      }
      seen[dir[i].type] = true;
    }
    if (!ok) break;
    auto readEntry = [&](const DOCDIRENTRYSTR& e) -> bool {
      DOCRECORDREADER r = e.type < DOCREC_TYPE_COUNT ? IO(e.type).read : nullptr;
      if (!r) return true;  // types without a reader are skipped
      if (e.type != DOCREC_LAYOUTSETFLAGS && e.type != DOCREC_DOCVALUE &&
          gxSeek(s, static_cast<int64_t>(e.offset), SEEK_SET) != 0) {
        docErrorBox(DOC_MSG_READ_ERROR);
        return false;
      }
      return r(d, s, &e, path) != 0;
    };
    if (cellBordersFirst) {
      for (uint32_t i = 0; i < n; ++i) {
        if (dir[i].type == DOCREC_CELLBORDERS) {
          ok = readEntry(dir[i]);
          break;
        }
      }
      if (!ok) break;
    }
    // Pre-pass: the merge source and the playlist name.
    for (uint32_t i = 0; ok && i < n; ++i) {
      if (dir[i].type == DOCREC_MERGESOURCE || dir[i].type == DOCREC_PLAYLISTNAME) ok = readEntry(dir[i]);
    }
    if (!ok) break;
    d->bodyRecord36 = 0;
    g_bodyPrinter[0] = 0;
    // Main pass in slot order.
    for (uint32_t i = 0; ok && i < n; ++i) {
      const DOCDIRENTRYSTR& e = dir[i];
      if (e.type == DOCREC_MERGESOURCE || e.type == DOCREC_PLAYLISTNAME) continue;
      if (e.type == DOCREC_CELLBORDERS && cellBordersFirst) continue;
      if (e.type == DOCREC_MERGESELECTION) {
        readEntry(e);  // a damaged selection does not stop the read
        continue;
      }
      ok = readEntry(e);
    }
    if (!ok) break;

    GXCHAR printer[kPrinterChars + 1];
    CurrentPrinter(printer, kPrinterChars + 1);
    if (head.encoding == 0 || major < 2 || (major == 2 && minor > 88) ||
        (printer[0] && gxCompareStrings(printer, g_bodyPrinter, 1) != 0)) {
      d->flags |= kDocFlagReformat;
    }
    dlgSyncDocColors(d, 0);
    result = 1;
  } while (false);

  d->state &= static_cast<uint16_t>(~kStateLoading);
  return result;
}

void docBackupName(GXSTR backup, GXCSTR path) {
  GXCHAR ext[32];
  if (gxLoadString(nullptr, DOC_MSG_BACKUP_EXT, ext, 32) <= 0) {
    // Without the string the extension still gets its dot.
    static const GXCHAR kBak[] = u".BAK";
    std::memcpy(ext, kBak, sizeof kBak);
  }
  gxChangeFileExt(path, backup, ext);
}

namespace {

constexpr uint32_t kBlockWordsSize = 4;

template <typename C, typename W>
void BlockWordsFields(C& c, W& first, W& second) {
  c.u16(&first);
  c.u16(&second);
}

}  // namespace

void docWriteBlockWords(GXFILE stream, int32_t id, int32_t version, uint16_t first, uint16_t second) {
  uint8_t b[kBlockWordsSize];
  gxle::Writer w(b, sizeof b);
  BlockWordsFields(w, first, second);
  gxFVBWrite(b, sizeof b, 1, stream, id, version);
}

int32_t docReadBlockWords(GXFILE stream, int32_t id, int32_t version, uint16_t* first, uint16_t* second) {
  uint8_t b[kBlockWordsSize];
  if (gxFVBRead(b, sizeof b, 1, stream, id, version) != 1) return 0;
  gxle::Reader r(b, sizeof b);
  BlockWordsFields(r, *first, *second);
  return 1;
}

uint16_t* docReadWordList(DOCUMENTSTR* d, int32_t n, GXFILE s) {
  if (!d || n < 0 || n > 0xFFFF) return nullptr;
  DocPoolPtr<uint16_t> list(static_cast<uint16_t*>(vpAlloc(DocPool(d), static_cast<uint32_t>(n + 1) * 2)));
  if (!list) return nullptr;
  list.get()[0] = static_cast<uint16_t>(n);
  uint8_t raw[2 * 256];
  for (int32_t done = 0; done < n;) {
    int32_t k = n - done < 256 ? n - done : 256;
    if (!docReadBytes(s, raw, static_cast<uint32_t>(2 * k))) return nullptr;
    for (int32_t i = 0; i < k; ++i) list.get()[1 + done + i] = gxle::Get16(raw + 2 * i);
    done += k;
  }
  return list.release();
}
