// Body records of the format tables, field by field, with the forms of
// older bodies.
#include "store/fmtrecords.h"

#include <unordered_map>
#include <vector>

#include "canvas/objects.h"
#include "doc/pages.h"
#include "text/sectionfmt.h"
#include "gxmemman/strings.h"
#include "gxwin/colortab.h"
#include "gxwin/gxwin.h"
#include "store/docfile.h"
#include "store/docui.h"
#include "store/fmtfields.h"
#include "store/ownedptr.h"
#include "store/objrecords.h"
#include "store/pageobjects.h"

namespace {

// Version tests on the body being read.
struct BodyVersion {
  int32_t major;
  int32_t minor;
  bool ansi;
};
BodyVersion VersionOf(const DOCUMENTSTR* d) { return {d->bodyMajor, d->bodyMinor, d->bodyEncoding == 0}; }
// Major below 2, or major 2 with minor above `minor`.
bool OlderThan2(const BodyVersion& v, int32_t minor) { return v.major < 2 || (v.major == 2 && v.minor > minor); }

constexpr int32_t kMaxCount = 0xFFFF;
// Entries of a table are named by 16-bit indexes whose bit 15 marks a
// failure: a record with more entries is refused.
constexpr int32_t kMaxEntries = 0x7FFF;

// A table count read from a file: within the table's limit, or refused
// with the read-error message.
bool TableCountOk(int32_t count) {
  if (count < 0) return false;
  if (count <= kMaxEntries) return true;
  docErrorBox(DOC_MSG_READ_ERROR);
  return false;
}

// Writes `count` entries of `size` bytes, each built by `put`.
template <typename Put>
int32_t WriteEntries(GXFILE stream, int32_t count, uint32_t size, Put put) {
  if (count < 0 || count > kMaxCount) return 0;
  std::vector<uint8_t> buffer(static_cast<size_t>(count) * size);
  gxle::Writer w(buffer.data(), buffer.size());
  for (int32_t i = 0; i < count; ++i) {
    size_t start = w.pos();
    put(w, i);
    if (!w.ok() || w.pos() != start + size) return 0;
  }
  if (!docWriteBytes(stream, buffer.data(), static_cast<uint32_t>(buffer.size()))) return 0;
  return count;
}

// Reads `count` entries of `size` bytes into a block and hands a cursor over
// them to `get`, entry by entry.
template <typename Get>
bool ReadEntries(GXFILE stream, int32_t count, uint32_t size, Get get) {
  if (!TableCountOk(count)) return false;
  std::vector<uint8_t> buffer(static_cast<size_t>(count) * size);
  if (!docReadBytes(stream, buffer.data(), static_cast<uint32_t>(buffer.size()))) return false;
  gxle::Reader r(buffer.data(), buffer.size());
  for (int32_t i = 0; i < count; ++i) {
    size_t start = r.pos();
    if (!get(r, i) || !r.ok()) return false;
    r.seek(start + size);
  }
  return r.ok();
}

// A new array for a table being read, from the document's first pool.
template <typename T>
T* NewArray(DOCUMENTSTR* d, int32_t count) {
  if (count <= 0) return nullptr;
  return static_cast<T*>(vpAlloc(d->pools[0], static_cast<uint32_t>(count) * sizeof(T)));
}

// Replaces a table by a fully read array.
template <typename T>
void Install(DOCTABLE<T>& table, T* entries, int32_t count) {
  if (table.entries) vmFree(table.entries);
  table.entries = entries;
  table.count = count;
}

bool GetName(gxle::Reader& r, char16_t* name, int32_t units) {
  r.units(name, static_cast<size_t>(units));
  name[units - 1] = 0;
  return r.ok();
}

// An ANSI name of `bytes` bytes into UTF-16 (at most `units` - 1 characters).
bool GetAnsiName(gxle::Reader& r, char16_t* name, int32_t bytes, int32_t units) {
  std::vector<char> text(static_cast<size_t>(bytes) + 1, 0);
  if (!r.bytes(text.data(), static_cast<size_t>(bytes))) return false;
  gxConvertSTRtoGXSTR(name, text.data(), units);
  name[units - 1] = 0;
  return true;
}


// Reads a table of `count` fixed-size entries: a new array filled entry by
// entry by `get` (reader, entry), installed in `table` only when the whole
// record was read; a refused record leaves the table as it was.
template <typename T, typename Get>
int32_t ReadTable(DOCUMENTSTR* d, DOCTABLE<T>& table, int32_t count, GXFILE stream, uint32_t size, Get get) {
  DocPoolPtr<T> entries(NewArray<T>(d, count));
  if (count > 0 && !entries) return 0;
  T* e = entries.get();
  if (!ReadEntries(stream, count, size, [&](gxle::Reader& r, int32_t i) { return get(r, e[i]); })) return 0;
  Install(table, entries.release(), count);
  return 1;
}

}  // namespace

namespace {

void SwapDoubleWidths(BORDERLINESTR* line) {
  if (line->kind != 2) return;
  uint16_t w = line->width[0];
  line->width[0] = line->width[2];
  line->width[2] = w;
}

}  // namespace

void docConvertOldBorderSides(const DOCUMENTSTR* d, BORDERLINESTR sides[4], uint16_t* sideWord) {
  const BodyVersion v = VersionOf(d);
  if (!OlderThan2(v, 77)) return;
  if (OlderThan2(v, 83)) {
    const uint8_t colour = static_cast<uint8_t>(*sideWord & 0xFF);
    for (int i = 0; i < 4; ++i) sides[i].color = colour;
    *sideWord &= 0xFF00;
  }
  SwapDoubleWidths(&sides[0]);
  SwapDoubleWidths(&sides[2]);
}

// ---------------------------------------------------------------------------
// Lines and shades.

void docPutLine(gxle::Writer& w, const BORDERLINESTR& line) { docLineFields(w, line); }

bool docGetLine(gxle::Reader& r, BORDERLINESTR* line) {
  docLineFields(r, *line);
  return r.ok();
}

void docPutShade(gxle::Writer& w, const SHADESTR& s) { docShadeFields(w, s); }

bool docGetShade(gxle::Reader& r, SHADESTR* s) {
  docShadeFields(r, *s);
  return r.ok();
}

namespace {

uint8_t NibbleColour(uint8_t nibble) { return nibble == 14 ? 254 : nibble; }

}  // namespace

SHADESTR docUnpackShade4(const uint8_t p[4]) {
  return SHADESTR{0, p[1], p[2], p[3], NibbleColour(p[0] & 15), NibbleColour(p[0] >> 4)};
}

SHADESTR docConvertPackedShade(const uint8_t p[2]) {
  SHADESTR s{0, 0, 100, 100, NibbleColour(p[0] & 15), NibbleColour(p[0] >> 4)};
  uint8_t c = p[1];
  if (c >= 1 && c <= 101) {
    s.kind = 1;
    s.value1 = static_cast<uint8_t>(c - 1);
  } else if (c > 101) {
    s.kind = static_cast<uint8_t>(c - 100);
  }
  return s;
}

int32_t docConvertShade(DOCUMENTSTR* d, SHADESTR* s) {
  if (s->kind != 1) return 1;
  if (s->value1 == 0) {
    s->color1 = s->color2;
  } else if (s->value1 < 100) {
    auto& t = d->colours;
    // Both colours must be entries of the table; a blended colour that no
    // 8-bit index can name keeps the first colour.
    if (s->color1 < t.count && s->color2 < t.count) {
      uint32_t blend = gxGetHalftone(t.entries[s->color1].rgb, t.entries[s->color2].rgb, s->value1);
      int32_t index = gxAddColorToTable(nullptr, nullptr, blend, 0, &t.entries, &t.count);
      if (index < 0) return 0;
      if (index < 254) s->color1 = static_cast<uint8_t>(index);
    }
  }
  s->value1 = 100;
  s->value2 = 0;
  s->color2 = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Type 0: fonts.

int32_t docWriteFontRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->fonts;
  return WriteEntries(stream, t.count, FMT_FONT_SIZE,
                      [&](gxle::Writer& w, int32_t i) { docFontFields(w, t.entries[i]); });
}

int32_t docReadFontRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  BodyVersion v = VersionOf(d);
  const int32_t read = ReadTable(d, d->fonts, count, stream, v.ansi ? FMT_FONT_SIZE_ANSI : FMT_FONT_SIZE, [&](gxle::Reader& r, DOCFONTSTR& f) {
    if (!v.ansi) {
      docFontFields(r, f);
      f.face[29] = 0;
      return r.ok();
    }
    if (!GetAnsiName(r, f.face, 30, 30)) return false;
    r.u8(&f.flags);
    r.u8(&f.kind);
    return r.ok();
  });
  if (!read) return 0;
  // A font that is not installed makes the document lay out again.
  const DOCFONTSTR* fonts = d->fonts.entries;
  int32_t installedCount = 0;
  const DOCFONTSTR* installed = txtInstalledFonts(&installedCount);
  for (int32_t i = 0; i < count; ++i) {
    if (fonts[i].flags & 0x80) continue;
    bool found = false;
    for (int32_t k = 0; k < installedCount && !found; ++k)
      found = gxCompareStrings(installed[k].face, fonts[i].face, 1) == 0;
    if (!found) d->flags |= 0x4000;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Type 1: character formats.

int32_t docWriteCharFormatRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->charFormats;
  for (int32_t i = 0; i < t.count; ++i) {
    const CHARFMTSTR& f = t.entries[i];
    if (f.freeMark == 255 || static_cast<uint16_t>(f.font) == 0x8000) continue;
    docUseFont(d, f.font);
    docUseColor(d, f.color);
  }
  return WriteEntries(stream, t.count, FMT_CHARFMT_SIZE,
                      [&](gxle::Writer& w, int32_t i) { docCharFormatFields(w, t.entries[i]); });
}

int32_t docReadCharFormatRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  BodyVersion v = VersionOf(d);
  bool old16 = v.major < 2 || (v.major == 2 && v.minor >= 80);
  const int32_t read = ReadTable(d, d->charFormats, count, stream, old16 ? 16 : FMT_CHARFMT_SIZE, [&](gxle::Reader& r, CHARFMTSTR& f) {
    if (old16) {
      // {style, font, size, attribute word, five bytes, reserved, offset,
      // reserved}: no value, no superscript size.
      uint8_t offset = 0;
      r.i16(&f.style);
      r.i16(&f.font);
      r.i16(&f.size);
      r.u16(&f.attributes);
      r.u8(&f.mixed);
      r.u8(&f.smallCaps);
      r.u8(&f.color);
      r.u8(&f.spacing);
      r.u8(&f.pitch);
      r.skip(1);
      r.u8(&offset);
      r.skip(1);
      f.offset = static_cast<int8_t>(offset);
      f.superSize = 0;
      if (f.size < 0) {
        // A negative size marks a free slot.
        f.size = static_cast<int16_t>(-static_cast<int32_t>(f.size));
        f.freeMark = 255;
      }
    } else {
      docCharFormatFields(r, f);
    }
    if (OlderThan2(v, 90)) {
      f.spacing = static_cast<uint8_t>(f.spacing - 50);
      f.pitch = static_cast<uint8_t>(f.pitch - 50);
      if (f.superSize == 255) f.superSize = 80;
    }
    if (static_cast<uint16_t>(f.font) == 0x8000) f.font = 1;
    if (static_cast<uint16_t>(f.size) == 0x8000) f.size = 200;
    return r.ok();
  });
  if (!read) return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Type 2: paragraph formats.

int32_t docWriteParaFormatRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->paraFormats;
  docUseParaFormat(d, d->frameWords[7]);
  for (int32_t i = 0; i < t.count; ++i) {
    const PARAFMTSTR& f = t.entries[i];
    if (f.flags & 0x8000) continue;
    docUseCharFormat(d, f.charFormat);
    docUseBullet(d, f.bullet);
    docUseBorder(d, f.border);
    docUseTabList(d, f.tabList);
  }
  return WriteEntries(stream, t.count, FMT_PARAFMT_SIZE, [&](gxle::Writer& w, int32_t i) {
    docParaFormatHeadFields(w, t.entries[i]);
    docParaFormatBodyFields(w, t.entries[i]);
  });
}

int32_t docReadParaFormatRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  BodyVersion v = VersionOf(d);
  bool oldHead = OlderThan2(v, 87);
  const int32_t read = ReadTable(d, d->paraFormats, count, stream, FMT_PARAFMT_SIZE, [&](gxle::Reader& r, PARAFMTSTR& f) {
    if (oldHead) {
      uint8_t flags, freeByte;
      r.u8(&flags);
      r.u8(&f.mixed);
      r.u8(&f.value);
      r.u8(&freeByte);
      f.flags = static_cast<uint16_t>(flags | (freeByte ? 0x8000 : 0));
    } else {
      docParaFormatHeadFields(r, f);
    }
    docParaFormatBodyFields(r, f);
    return r.ok();
  });
  if (!read) return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Styles (types 3 and 5): each entry is the style's 24-unit name (24 bytes
// in an 8-bit body) and then its field list.

namespace {

constexpr int32_t kStyleNameUnits = 24;

// What differs between the two style tables: entry sizes, the field list,
// and the formats a written style keeps in use.
template <typename T>
struct StyleForm;

template <>
struct StyleForm<CHARSTYLESTR> {
  static constexpr uint32_t kSize = FMT_CHARSTYLE_SIZE, kAnsiSize = FMT_CHARSTYLE_SIZE_ANSI;
  template <typename C, typename S>
  static void Fields(C& c, S& s) {
    docCharStyleFields(c, s);
  }
  static void Use(DOCUMENTSTR* d, const CHARSTYLESTR& s) {
    if (!(s.flags & STYLE_DELETED)) docUseCharFormat(d, s.charFormat);
  }
};

template <>
struct StyleForm<PARASTYLESTR> {
  static constexpr uint32_t kSize = FMT_PARASTYLE_SIZE, kAnsiSize = FMT_PARASTYLE_SIZE_ANSI;
  template <typename C, typename S>
  static void Fields(C& c, S& s) {
    docParaStyleFields(c, s);
  }
  static void Use(DOCUMENTSTR* d, const PARASTYLESTR& s) { docUseParaFormat(d, s.paraFormat); }
};

template <typename T>
int32_t WriteStyles(DOCUMENTSTR* d, const DOCTABLE<T>& t, GXFILE stream) {
  using Form = StyleForm<T>;
  for (int32_t i = 0; i < t.count; ++i) Form::Use(d, t.entries[i]);
  return WriteEntries(stream, t.count, Form::kSize, [&](gxle::Writer& w, int32_t i) {
    w.units(t.entries[i].name, kStyleNameUnits);
    Form::Fields(w, t.entries[i]);
  });
}

template <typename T>
int32_t ReadStyles(DOCUMENTSTR* d, DOCTABLE<T>& t, int32_t count, GXFILE stream) {
  using Form = StyleForm<T>;
  BodyVersion v = VersionOf(d);
  return ReadTable(d, t, count, stream, v.ansi ? Form::kAnsiSize : Form::kSize, [&](gxle::Reader& r, T& s) {
    if (!(v.ansi ? GetAnsiName(r, s.name, kStyleNameUnits, kStyleNameUnits)
                 : GetName(r, s.name, kStyleNameUnits)))
      return false;
    Form::Fields(r, s);
    return r.ok();
  });
}

}  // namespace

int32_t docWriteCharStyleRecord(DOCUMENTSTR* d, GXFILE stream) { return WriteStyles(d, d->charStyles, stream); }
int32_t docReadCharStyleRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  return ReadStyles(d, d->charStyles, count, stream);
}
int32_t docWriteParaStyleRecord(DOCUMENTSTR* d, GXFILE stream) { return WriteStyles(d, d->paraStyles, stream); }
int32_t docReadParaStyleRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  return ReadStyles(d, d->paraStyles, count, stream);
}

// ---------------------------------------------------------------------------
// Type 6: tab lists.

int32_t docWriteTabListRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->tabLists;
  if (t.count < 0 || t.count > kMaxCount) return 0;
  std::vector<uint8_t> buffer;
  for (int32_t i = 0; i < t.count; ++i) {
    const TABLISTSTR& l = t.entries[i];
    int32_t stops = l.count > 0 && l.stops ? l.count : 0;
    size_t start = buffer.size();
    buffer.resize(start + FMT_TABLIST_HEAD_SIZE + FMT_TABSTOP_SIZE * static_cast<size_t>(stops));
    gxle::Writer w(buffer.data() + start, buffer.size() - start);
    TABLISTSTR head{};
    head.count = l.count < 0 ? static_cast<int16_t>(0x8000) : static_cast<int16_t>(stops);
    head.defaultDistance = l.defaultDistance;
    docTabListHeadFields(w, head);
    for (int32_t k = 0; k < stops; ++k) docTabStopFields(w, l.stops[k]);
  }
  if (!docWriteBytes(stream, buffer.data(), static_cast<uint32_t>(buffer.size()))) return 0;
  return t.count;
}

int32_t docReadTabListRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  if (!TableCountOk(count)) return 0;
  DocReadArray owned(NewArray<TABLISTSTR>(d, count), count, [](TABLISTSTR& l) {
    if (l.stops) vmFree(l.stops);
  });
  TABLISTSTR* lists = owned.get();
  if (count > 0 && !lists) return 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t head[FMT_TABLIST_HEAD_SIZE];
    if (!docReadBytes(stream, head, sizeof head)) return 0;
    TABLISTSTR& l = lists[i];
    gxle::Reader h(head, sizeof head);
    docTabListHeadFields(h, l);
    if (l.count < 0) l.count = static_cast<int16_t>(0x8000);  // a free list
    if (l.count <= 0) continue;
    std::vector<uint8_t> raw(FMT_TABSTOP_SIZE * static_cast<size_t>(l.count));
    if (!docReadBytes(stream, raw.data(), static_cast<uint32_t>(raw.size()))) return 0;
    l.stops = static_cast<TABSTOPSTR*>(vpAlloc(d->pools[0], static_cast<uint32_t>(l.count) * sizeof(TABSTOPSTR)));
    if (!l.stops) return 0;
    gxle::Reader r(raw.data(), raw.size());
    for (int32_t k = 0; k < l.count; ++k) docTabStopFields(r, l.stops[k]);
  }
  auto& t = d->tabLists;
  for (int32_t i = 0; i < t.count; ++i)
    if (t.entries[i].stops) vmFree(t.entries[i].stops);
  Install(t, owned.release(), count);
  return 1;
}

// ---------------------------------------------------------------------------
// Type 7: bullets.

int32_t docWriteBulletRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->bullets;
  for (int32_t i = 0; i < t.count; ++i) {
    const BULLETSTR& b = t.entries[i];
    if (!(b.kind & 0x80)) docUseCharFormat(d, b.charFormat);
    docUseColor(d, b.color);
  }
  return WriteEntries(stream, t.count, FMT_BULLET_SIZE, [&](gxle::Writer& w, int32_t i) {
    docBulletFields(w, t.entries[i]);
  });
}

int32_t docReadBulletRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  return ReadTable(d, d->bullets, count, stream, FMT_BULLET_SIZE, [&](gxle::Reader& r, BULLETSTR& b) {
    docBulletFields(r, b);
    return r.ok();
  });
}

// ---------------------------------------------------------------------------
// Type 8: paragraph borders.

int32_t docWriteBorderRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->paraBorders;
  for (int32_t i = 0; i < t.count; ++i) {
    docUseLineColors(d, &t.entries[i].outline, 1);
    docUseLineColors(d, t.entries[i].sides, 4);
    docUseShadeColors(d, &t.entries[i].shade);
  }
  return WriteEntries(stream, t.count, FMT_BORDER_SIZE, [&](gxle::Writer& w, int32_t i) {
    const BORDERSTR& b = t.entries[i];
    docBorderSideFields(w, b);
    docShadeFields(w, b.shade);
    docBorderTailFields(w, b);
  });
}

int32_t docReadBorderRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  BodyVersion v = VersionOf(d);
  int shadeForm = OlderThan2(v, 97) ? 2 : (v.major == 2 && v.minor > 81) ? 4 : 6;
  uint32_t size = shadeForm == 2 ? 54 : shadeForm == 4 ? 56 : FMT_BORDER_SIZE;
  const int32_t read = ReadTable(d, d->paraBorders, count, stream, size, [&](gxle::Reader& r, BORDERSTR& b) {
    docBorderSideFields(r, b);
    uint8_t packed[4] = {};
    if (shadeForm == 2) {
      r.bytes(packed, 2);
      b.shade = docConvertPackedShade(packed);
    } else if (shadeForm == 4) {
      r.bytes(packed, 4);
      b.shade = docUnpackShade4(packed);
    } else {
      docShadeFields(r, b.shade);
    }
    docBorderTailFields(r, b);
    if (!r.ok()) return false;
    if (OlderThan2(v, 83)) b.outline.color = static_cast<uint8_t>(b.sideWord & 0xFF);
    docConvertOldBorderSides(d, b.sides, &b.sideWord);
    // Solid shades of these bodies were tints over white.
    if (v.major == 2 && v.minor > 76 && b.shade.kind == 1) b.shade.color2 = 7;
    return docConvertShade(d, &b.shade) != 0;
  });
  if (!read) return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Type 12: section formats.

int32_t docWriteSectionFormatRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->sectionFormats;
  for (int32_t i = 0; i < t.count; ++i) docUseLineColors(d, &t.entries[i].separator, 1);
  return WriteEntries(stream, t.count, FMT_SECTION_SIZE, [&](gxle::Writer& w, int32_t i) {
    docSectionHeadFields(w, t.entries[i]);
    docSectionRestFields(w, t.entries[i]);
  });
}

int32_t docReadSectionFormatRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  BodyVersion v = VersionOf(d);
  bool full = v.major > 3;
  const int32_t read = ReadTable(d, d->sectionFormats, count, stream, full ? FMT_SECTION_SIZE : 4, [&](gxle::Reader& r, SECTIONFMTSTR& s) {
    docSectionHeadFields(r, s);
    if (full) docSectionRestFields(r, s);
    if (v.major < 2 || (v.major == 2 && v.minor <= 78)) SwapDoubleWidths(&s.separator);
    return r.ok();
  });
  if (!read) return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Type 23: cell and frame borders.

int32_t docWriteCellBorderRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->cellBorders;
  for (int32_t i = 0; i < t.count; ++i) {
    docUseLineColors(d, t.entries[i].sides, 4);
    docUseShadeColors(d, &t.entries[i].shade);
  }
  return WriteEntries(stream, t.count, FMT_CELLBORDER_SIZE, [&](gxle::Writer& w, int32_t i) {
    docCellBorderFields(w, t.entries[i]);
  });
}

int32_t docReadCellBorderRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  BodyVersion v = VersionOf(d);
  bool packed = v.major <= 2 && v.minor > 81;
  const int32_t read = ReadTable(d, d->cellBorders, count, stream, packed ? FMT_CELLBORDER_PACKED_SIZE : FMT_CELLBORDER_SIZE, [&](gxle::Reader& r, CELLBORDERSTR& b) {
    if (packed) {
      for (BORDERLINESTR& side : b.sides) docLineFields(r, side);
      r.u16(&b.freeWord);
      uint8_t p[4];
      r.bytes(p, 4);
      b.shade = docUnpackShade4(p);
    } else {
      docCellBorderFields(r, b);
    }
    if (!r.ok()) return false;
    if (v.major <= 2 && v.minor > 83)
      for (BORDERLINESTR& side : b.sides) side.color = 0;
    return docConvertShade(d, &b.shade) != 0;
  });
  if (!read) return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Type 27: colours.

int32_t docWriteColorRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->colours;
  return WriteEntries(stream, t.count, FMT_COLOR_SIZE, [&](gxle::Writer& w, int32_t i) {
    const GXCOLORTAB& c = t.entries[i];
    w.units(c.name, 30);
    docColourTailFields(w, c);
  });
}

int32_t docReadColorRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream) {
  BodyVersion v = VersionOf(d);
  bool oldest = v.major < 4 || (v.major == 4 && v.minor == 0);
  bool ansi = !oldest && v.ansi;
  const uint32_t size = oldest || ansi ? FMT_COLOR_SIZE_ANSI : FMT_COLOR_SIZE;
  const int32_t read = ReadTable(d, d->colours, count, stream, size, [&](gxle::Reader& r, GXCOLORTAB& c) {
    if (oldest) {
      uint8_t kind;
      r.u8(&kind);
      r.skip(31);
      r.u32(&c.rgb);
      c.flags = kind == 0 ? 0x1 : kind == 1 ? 0x2 : kind == 2 ? 0x4 : 0;
    } else {
      r.skip(ansi ? 30 : 60);  // the stored name is not used
      docColourTailFields(r, c);
    }
    gxGetColorName(c.name, oldest ? 29 : 30, c.rgb);
    return r.ok();
  });
  if (!read) return 0;
  GXCOLORTAB* colours = d->colours.entries;
  for (int32_t i = 16; i < count; ++i)
    if (colours[i].flags & 0x20) colours[i].flags |= 2;
  return 1;
}

// ---------------------------------------------------------------------------
// Page records (pages of the main flow and master pages of page formats).

namespace {

int32_t GuideCount(const int16_t* guides) { return guides && guides[0] > 0 ? guides[0] : 0; }

bool WritePage(DOCUMENTSTR* d, const PAGESTR& page, GXFILE stream) {
  int32_t objects = winCountChain(page.firstObject);
  if (objects < 0 || objects > kMaxCount) return false;
  // An object the records cannot hold is refused before the page's head,
  // so that no part of the page record is written.
  if (!docObjectChainFits(page.firstObject)) return false;
  int32_t h = GuideCount(page.horizontalGuides), v = GuideCount(page.verticalGuides);
  const DOCPAGECOUNTS counts{static_cast<uint16_t>(objects), static_cast<uint16_t>(h), static_cast<uint16_t>(v)};
  uint8_t head[FMT_PAGE_HEAD_SIZE];
  gxle::Writer w(head, sizeof head);
  docPageHeadFields(w, page, counts);
  if (!docWriteBytes(stream, head, sizeof head)) return false;
  if (!docWriteObjectChain(d, page.firstObject, stream)) return false;
  std::vector<uint8_t> guides(2 * static_cast<size_t>(h + v));
  gxle::Writer g(guides.data(), guides.size());
  for (int32_t i = 0; i < h; ++i) g.i16(page.horizontalGuides[i + 1]);
  for (int32_t i = 0; i < v; ++i) g.i16(page.verticalGuides[i + 1]);
  return docWriteBytes(stream, guides.data(), static_cast<uint32_t>(guides.size())) != 0;
}

// `index` is the page's place in the main flow, -1 for a master page.
bool ReadPage(DOCUMENTSTR* d, PAGESTR* page, int32_t index, GXFILE stream, const char16_t* path) {
  BodyVersion v = VersionOf(d);
  bool shortHead = OlderThan2(v, 92);
  uint8_t head[FMT_PAGE_HEAD_SIZE] = {};  // the short head reads value 0
  if (!docReadBytes(stream, head, shortHead ? FMT_PAGE_OLD_HEAD_SIZE : FMT_PAGE_HEAD_SIZE)) return false;
  gxle::Reader r(head, sizeof head);
  DOCPAGECOUNTS counts{};
  docPageHeadFields(r, *page, counts);
  const int32_t objects = counts.objects, h = counts.horizontal, vg = counts.vertical;
  // Every object takes at least its head: a count the section cannot hold
  // is refused before anything is read.
  const int64_t left = docBytesLeft(stream);
  const uint64_t headBytes = docObjHeadSize(d->bodyMajor, d->bodyMinor);
  if (left >= 0 && static_cast<uint64_t>(objects) * headBytes > static_cast<uint64_t>(left)) return false;
  // Appended behind a kept tail, so that a long list reads in linear time.
  OBJECTSTR* tail = page->firstObject;
  while (tail && tail->next) tail = tail->next;
  for (int32_t i = 0; i < objects; ++i) {
    OBJECTSTR* o = docReadPageObject(d, nullptr, stream, path);
    if (!o) return false;
    docLinkObjectAfter(page, tail, o);
    tail = o;
    // The list an object is read into decides its page and its list bits,
    // whatever its head says, so that taking it out of its list finds that
    // list: an object of a page list is never inline (an inline object is
    // in no list and would never be taken out of it); an object of the main
    // flow lies on that page; an object of a master page is a master-page
    // object whose page is settled once the pages are known
    // (docSettleMasterObjects).
    o->flags &= ~OF_INLINE;
    if (index >= 0) {
      objSetPageIndex(o, index);
      o->flags &= ~OF_MASTER;
    } else {
      o->flags |= OF_MASTER;
    }
  }
  if (h && !(page->horizontalGuides = reinterpret_cast<int16_t*>(docReadWordList(d, h, stream)))) return false;
  if (vg && !(page->verticalGuides = reinterpret_cast<int16_t*>(docReadWordList(d, vg, stream)))) return false;
  return true;
}

}  // namespace

void docSettleMasterObjects(DOCUMENTSTR* d) {
  // The first page of the main flow that shows each master-page record.
  std::unordered_map<const PAGESTR*, int32_t> shownOn;
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
    if (const PAGESTR* rec = winGetPageRecord(d, p, 0)) shownOn.emplace(rec, p);
  const auto& t = d->pageFormats;
  for (int32_t i = 0; t.entries && i < t.count; ++i) {
    const PAGEFMTSTR& f = t.entries[i];
    for (int32_t m = 0; f.masterPages && m < f.masterCount; ++m) {
      PAGESTR* list = &f.masterPages[m];
      const auto found = shownOn.find(list);
      const int32_t first = found == shownOn.end() ? -1 : found->second;
      for (OBJECTSTR* o = list->firstObject; o; o = o->next) {
        o->flags |= OF_MASTER;
        o->flags &= ~OF_INLINE;
        // A page that shows this list may stay; any other page (another
        // format's, the other side of facing pages) would make the
        // object's list that of another record. With no page showing the
        // list yet (the pages' formats are set by layout), a stored page
        // in range stays and a page out of range becomes the first page:
        // a master-page object on no page (-1) could never be unlinked.
        const int32_t p = o->page;
        const bool inRange = p >= 0 && p < d->pageCount;
        int32_t page = inRange ? p : (d->pageCount > 0 ? 0 : -1);
        if (first >= 0 && !(inRange && winGetPageRecord(d, p, 0) == list)) page = first;
        objSetPageIndex(o, page);
      }
    }
  }
}

// Drops pages read before a refused record. Nothing else holds their
// objects yet, so the objects (and what they own outside the pool, such as
// an OLE object's bytes) go with them.
void docFreeReadPages(DOCUMENTSTR* d, PAGESTR* pages, int32_t count) {
  for (int32_t i = 0; pages && i < count; ++i) {
    txtFreeObjectChain(d, pages[i].firstObject);
    pages[i].firstObject = nullptr;
  }
  txtFreePageArray(d, pages, count);
}

// ---------------------------------------------------------------------------
// Type 10: page formats with their master pages.

int32_t docWritePageFormatRecord(DOCUMENTSTR* d, GXFILE stream) {
  auto& t = d->pageFormats;
  if (t.count < 0 || t.count > kMaxCount) return 0;
  // The master pages' objects are checked before the first format is
  // written.
  for (int32_t i = 0; i < t.count; ++i)
    for (int32_t m = 0; t.entries[i].masterPages && m < t.entries[i].masterCount; ++m)
      if (!docObjectChainFits(t.entries[i].masterPages[m].firstObject)) return 0;
  for (int32_t i = 0; i < t.count; ++i) {
    const PAGEFMTSTR& f = t.entries[i];
    int32_t masters = f.masterPages && f.masterCount > 0 ? f.masterCount : 0;
    if (masters > kMaxCount) return 0;
    uint8_t head[FMT_PAGEFMT_SIZE];
    gxle::Writer w(head, sizeof head);
    const uint16_t masterCount = static_cast<uint16_t>(masters);
    docPageFormatFields(w, f, masterCount);
    if (!docWriteBytes(stream, head, sizeof head)) return 0;
    for (int32_t m = 0; m < masters; ++m)
      if (!WritePage(d, f.masterPages[m], stream)) return 0;
  }
  return t.count;
}

int32_t docReadPageFormatRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream, const char16_t* path) {
  if (!TableCountOk(count)) return 0;
  BodyVersion v = VersionOf(d);
  bool shortForm = OlderThan2(v, 86);
  DocReadArray owned(NewArray<PAGEFMTSTR>(d, count), count, [d](PAGEFMTSTR& f) {
    if (f.masterPages) docFreeReadPages(d, f.masterPages, f.masterCount);
  });
  PAGEFMTSTR* formats = owned.get();
  if (count > 0 && !formats) return 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t head[FMT_PAGEFMT_SIZE] = {};
    if (!docReadBytes(stream, head, shortForm ? FMT_PAGEFMT_OLD_SIZE : FMT_PAGEFMT_SIZE)) return 0;
    gxle::Reader r(head, sizeof head);
    PAGEFMTSTR& f = formats[i];
    uint16_t masters = 0;
    docPageFormatFields(r, f, masters);
    if (shortForm) {
      f.values[2] = 1;
      f.flags = 2;
    }
    f.layoutPage = -1;
    if (masters) {
      f.masterPages = NewArray<PAGESTR>(d, masters);
      if (!f.masterPages) return 0;
      f.masterCount = masters;
      for (int32_t m = 0; m < masters; ++m)
        if (!ReadPage(d, &f.masterPages[m], -1, stream, path)) return 0;
    }
  }
  // Master pages replaced go with their objects: nothing else holds them.
  auto& t = d->pageFormats;
  for (int32_t i = 0; i < t.count; ++i) docFreeReadPages(d, t.entries[i].masterPages, t.entries[i].masterCount);
  Install(t, owned.release(), count);
  docSettleMasterObjects(d);
  return 1;
}

// ---------------------------------------------------------------------------
// Type 11: pages of the main flow.

int32_t docWritePageRecord(DOCUMENTSTR* d, GXFILE stream) {
  if (d->pageCount < 0 || d->pageCount > kMaxCount || (d->pageCount > 0 && !d->pages)) return 0;
  // Every page's objects are checked before the first page is written.
  for (int32_t i = 0; i < d->pageCount; ++i)
    if (!docObjectChainFits(d->pages[i].firstObject)) return 0;
  for (int32_t i = 0; i < d->pageCount; ++i)
    if (!WritePage(d, d->pages[i], stream)) return 0;
  return d->pageCount;
}

int32_t docReadPageRecord(DOCUMENTSTR* d, int32_t count, GXFILE stream, const char16_t* path) {
  if (count < 0 || count > kMaxCount) return 0;
  // Unless every page is read, the pages go with the objects read so far.
  struct ReadPagesFree {
    DOCUMENTSTR* d;
    int32_t count;
    void operator()(PAGESTR* pages) const { docFreeReadPages(d, pages, count); }
  };
  std::unique_ptr<PAGESTR, ReadPagesFree> pages(NewArray<PAGESTR>(d, count), ReadPagesFree{d, count});
  if (count > 0 && !pages) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (!ReadPage(d, &pages.get()[i], i, stream, path)) return 0;
  // Pages replaced go with their objects: nothing else holds them.
  docFreeReadPages(d, d->pages, d->pageCount);
  d->pages = pages.release();
  d->pageCount = count;
  docSettleMasterObjects(d);
  return 1;
}
