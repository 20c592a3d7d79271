// Adaptive-design files: the older generation of the sectioned container
// (head major below 2, the real version in section 13), whose sections
// hold the template's format tables as body records, the design's fields
// and layouts (section 10), its catalogue entry and a few single values.
// A design is read into a template document of its own; everything read
// is allocated from that document's pools, so freeing the pools frees the
// design's contents.
//
// Every count is checked against the bytes the stream still holds before
// anything is allocated from it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/fileops.h"
#include "gxmemman/fvb.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "store/body.h"
#include "store/bodyfields.h"
#include "store/datarecords.h"
#include "store/docfile.h"
#include "store/docui.h"
#include "store/designfiles.h"
#include "store/doccolors.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "text/tablists.h"
#include "text/charfmt.h"
#include "store/objrecords.h"
#include "store/ownedptr.h"
#include "store/pararecords.h"
#include "stocks/objindex.h"

namespace {

constexpr uint32_t kMagic = 0xFF004342u;
constexpr uint32_t kFvbId = 4097;
// Limits of the in-memory records (far above any shipped design).
constexpr uint32_t kMaxFields = 256, kMaxSlots = 16, kMaxLayouts = 512, kMaxEntries = 4096;
// Companion files are small profile texts.
constexpr int64_t kMaxCompanionBytes = 1 << 20;

constexpr uint32_t kStrGeneral = 1525;   // "General Purpose"
constexpr uint32_t kStrClassic2 = 1721;  // "-Classic (v2)"
constexpr uint32_t kStrClassic3 = 1802;  // "-Classic (v3)"
constexpr uint32_t kStrNormal = 1738;    // "Normal"
constexpr uint32_t kStrDefault = 1784;   // "Default"
// The tab distance of a template that brings no tab list: half an inch.
constexpr uint16_t kDefaultTabDistance = 600;

MFDESIGNSTR* g_cache = nullptr;
int32_t g_major = 1, g_minor = 100;  // version of the design file being read
// The identifier the next line, rectangle, ellipse or unnumbered group of a
// design takes; counts down from -10 within one design's layouts.
int32_t g_nextObjectId = -10;

std::u16string LoadText(uint32_t id, const char16_t* fallback) {
  GXCHAR buffer[256] = {};
  if (gxLoadString(nullptr, id, buffer, 256) <= 0 || !buffer[0]) return fallback;
  return buffer;
}

bool AtLeast(int32_t major, int32_t minor) { return docFileVersionTest(major, minor, 1) != 0; }

// State of one read.
struct Reader {
  GXFILE s;
  MFDESIGNSTR* design;
  DOCUMENTSTR* doc;
  int32_t utf16;
  const GXCHAR* path;

  void* Alloc(uint64_t bytes) {
    if (bytes == 0 || bytes > 0x7FFFFFFF) bytes = bytes ? bytes : 1;
    if (bytes > 0x7FFFFFFF) return nullptr;
    void* p = vpAlloc(doc->pools[DOCPOOL_MAIN], static_cast<uint32_t>(bytes));
    if (p) std::memset(p, 0, static_cast<size_t>(bytes));
    return p;
  }
  GXCHAR* Dup(const std::u16string& text) {
    auto* out = static_cast<GXCHAR*>(Alloc(2 * (text.size() + 1)));
    if (out) std::memcpy(out, text.c_str(), 2 * (text.size() + 1));
    return out;
  }
  // A string of a design file: u16 n, then n units (n bytes in 8-bit
  // files). The text stops at an embedded terminator.
  bool Text(std::u16string* out) {
    uint32_t n;
    if (!docReadU16(s, &n)) return false;
    return Units(n, out);
  }
  bool Units(uint32_t n, std::u16string* out) {
    std::vector<std::u16string> texts;
    if (!UnitTexts(n, &texts)) return false;
    *out = texts.empty() ? std::u16string() : texts.front();
    return true;
  }
  // The same n units split at every embedded terminator: a catalogue
  // entry may list several names, one after the other. Empty texts are
  // dropped.
  bool UnitTexts(uint32_t n, std::vector<std::u16string>* out) {
    out->clear();
    if (n == 0) return true;
    std::string raw(utf16 ? 2 * static_cast<size_t>(n) : n, '\0');
    if (!docReadChecked(s, raw.data(), static_cast<uint32_t>(raw.size()))) return false;
    std::u16string text;
    auto flush = [&] {
      if (!text.empty()) out->push_back(text);
      text.clear();
    };
    if (utf16) {
      for (uint32_t i = 0; i < n; ++i) {
        const char16_t c = gxle::Get16(reinterpret_cast<const uint8_t*>(raw.data()) + 2 * i);
        if (c) text.push_back(c);
        else flush();
      }
    } else {
      for (size_t at = 0; at < raw.size();) {
        const size_t end = std::min(raw.size(), at + std::strlen(raw.c_str() + at));
        text = kvos::ToUtf16(raw.substr(at, end - at).c_str());
        flush();
        at = end + 1;
      }
    }
    flush();
    return true;
  }
  bool String(GXCHAR** out) {
    std::u16string text;
    if (!Text(&text)) return false;
    *out = Dup(text);
    return *out != nullptr;
  }
  bool Words(uint64_t n, uint16_t** out) {
    if (!docReadHolds(s, n, 2)) return false;
    *out = static_cast<uint16_t*>(Alloc(2 * n));
    if (!*out) return false;
    for (uint64_t i = 0; i < n; ++i) {
      uint32_t v;
      if (!docReadU16(s, &v)) return false;
      (*out)[i] = static_cast<uint16_t>(v);
    }
    return true;
  }
  bool Longs(uint64_t n, uint32_t** out) {
    if (!docReadHolds(s, n, 4)) return false;
    *out = static_cast<uint32_t*>(Alloc(4 * n));
    if (!*out) return false;
    for (uint64_t i = 0; i < n; ++i)
      if (!docReadU32(s, &(*out)[i])) return false;
    return true;
  }
  // A paragraph chain of count paragraphs into the template; keep 0 frees
  // it at once.
  bool Chain(uint32_t count, PARAGRAPHSTR** out) {
    *out = nullptr;
    if (count == 0) return true;
    if (!docReadHolds(s, count, 2)) return false;
    TEXTSTORESTR store{};
    store.document = doc;
    bool ok = false;
    PARAGRAPHSTR* first = docReadParagraphChain(&store, count, s, path, nullptr, &ok);
    if (!ok || !first) return false;
    if (out) *out = first;
    return true;
  }
  bool Field(MFDESIGNFIELDSTR* f);
  bool Accent(MFACCENTSTR* a, uint32_t slots, uint32_t fields);
  bool Font(MFFONTSTR* f, uint32_t slots, uint32_t fields);
  bool Layout(MFLAYOUTSTR* l, uint32_t slots, uint32_t fields);
  bool Section10();
  bool Section13();
  bool Section14(uint32_t size);
  bool Section17();
  bool CatalogueList(std::u16string* block, int32_t* category, int32_t* percentage);
  bool Section28();
};

bool Reader::Field(MFDESIGNFIELDSTR* f) {
  uint32_t kind, flags = 0;
  if (!docReadU16(s, &kind)) return false;
  if (AtLeast(3, 197) && !docReadU16(s, &flags)) return false;
  f->flags = flags & MFDF_FIXED;
  int32_t k = static_cast<int16_t>(kind);
  const bool fixed = (f->flags & MFDF_FIXED) != 0;
  if (k == 8) {
    // An older form of formatted text: fixed, its text (when any) dropped.
    f->kind = 1;
    f->flags |= MFDF_FIXED;
    if (g_major == 3 && g_minor == 191) {
      const int64_t at = gxTell64(s);
      uint32_t n;
      if (!docReadU16(s, &n)) return false;
      if (n >= 1 && n <= 5) {
        PARAGRAPHSTR* dropped = nullptr;
        if (!Chain(n, &dropped)) return false;
        docFreeParagraphChain(doc, dropped);
      } else if (gxSeek(s, at, SEEK_SET) != 0) {
        return docReadFailed();
      }
    }
  } else if (k == 2 || k == 16) {
    f->kind = k;
    if (!(fixed && AtLeast(3, 190)) && !String(&f->plainText)) return false;
  } else if (k == 4) {
    f->kind = 4;
    if (!AtLeast(2, 192)) {
      f->picture = docReadObject(doc, s, path);
      if (!f->picture) return docReadFailed();
      f->flags |= MFDF_PICTURE;
    }
  } else {
    f->kind = 1;
    if (!(fixed && AtLeast(3, 190))) {
      uint32_t n;
      if (!docReadU16(s, &n)) return false;
      PARAGRAPHSTR* chain = nullptr;
      if (!Chain(n, &chain)) return false;
      if (fixed) docFreeParagraphChain(doc, chain);
      else f->text = chain;
    }
  }
  std::u16string name;
  if (!Text(&name)) return false;
  f->name = Dup(name);
  if (!f->name) return false;
  if (name.size() >= 8 && gxCompareStrings(name.substr(0, 8).c_str(), u"Contents", TRUE) == 0) f->flags |= MFDF_CONTENTS;
  return String(&f->secondName);
}

bool Reader::Accent(MFACCENTSTR* a, uint32_t slots, uint32_t fields) {
  if (!String(&a->name)) return false;
  a->objects = static_cast<OBJECTSTR**>(Alloc(sizeof(OBJECTSTR*) * slots));
  a->styles = static_cast<uint16_t*>(Alloc(2ull * slots * fields));
  if (!a->objects || !a->styles) return false;
  for (uint32_t slot = 0; slot < slots; ++slot) {
    uint32_t count;
    // An object record takes at least its 18-byte head.
    if (!docReadU16(s, &count) || !docReadHolds(s, count, 18)) return false;
    OBJECTSTR* last = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
      OBJECTSTR* o = docReadObject(doc, s, path);
      if (!o) return docReadFailed();
      o->page = -1;
      if (last) {
        last->next = o;
        o->previous = last;
      } else {
        a->objects[slot] = o;
      }
      last = o;
    }
    // The slot's objects are numbered afresh in the order of the link
    // numbers they were stored with.
    if (a->objects[slot] && docNumberLegacyObjects(a->objects[slot], 1) == 0) return false;
    for (uint32_t f = 0; f < fields; ++f) {
      uint32_t v;
      if (!docReadU16(s, &v)) return false;
      // Formatted-text fields name a character style; they keep the
      // character format of that style.
      if (design->fields[f].kind == 1 && static_cast<int64_t>(v) < doc->charStyles.count) v = doc->charStyles.entries[v].charFormat;
      a->styles[slot * fields + f] = static_cast<uint16_t>(v);
    }
  }
  return true;
}

bool Reader::Font(MFFONTSTR* f, uint32_t slots, uint32_t fields) {
  uint32_t sizes;
  if (!docReadU16(s, &sizes) || !String(&f->name) || !Words(1ull * slots * fields, &f->values)) return false;
  if (!docReadHolds(s, sizes, 2)) return false;
  f->sizeCount = static_cast<int32_t>(sizes);
  f->sizes = static_cast<MFPOINTSIZESTR*>(Alloc(sizeof(MFPOINTSIZESTR) * sizes));
  if (!f->sizes) return false;
  for (uint32_t i = 0; i < sizes; ++i)
    if (!String(&f->sizes[i].name) || !Words(1ull * slots * fields, &f->sizes[i].values)) return false;
  return true;
}

bool Reader::Layout(MFLAYOUTSTR* l, uint32_t slots, uint32_t fields) {
  uint8_t head[12] = {};
  const uint32_t headSize = AtLeast(3, 195) ? 12 : 10;
  if (!docReadChecked(s, head, headSize)) return false;
  const uint32_t accents = gxle::Get16(head), fonts = gxle::Get16(head + 2), colours = gxle::Get16(head + 4);
  l->flagValue = gxle::Get16(head + 6);
  if (g_major >= 8 && l->flagValue > 0xBFFF) l->flags |= MFLAYOUT_HIGH_FLAGS;
  l->fontIndex = headSize == 12 ? gxle::Get16(head + 10) : 0;
  std::u16string dropped;
  if (!String(&l->name) || !Text(&dropped) || !Text(&dropped)) return false;
  // Each entry takes at least its name's count.
  if (accents > kMaxEntries || fonts + 1 > kMaxEntries || colours > kMaxEntries) return docReadFailed();
  if (!docReadHolds(s, 1ull * accents + fonts + colours, 2)) return false;
  l->accentCount = static_cast<int32_t>(accents);
  l->accents = static_cast<MFACCENTSTR*>(Alloc(sizeof(MFACCENTSTR) * accents));
  if (!l->accents) return false;
  for (uint32_t i = 0; i < accents; ++i)
    if (!Accent(&l->accents[i], slots, fields)) return false;
  // Room for the default entry put in front.
  l->fonts = static_cast<MFFONTSTR*>(Alloc(sizeof(MFFONTSTR) * (fonts + 1)));
  if (!l->fonts) return false;
  for (uint32_t i = 0; i < fonts; ++i)
    if (!Font(&l->fonts[i + 1], slots, fields)) return false;
  uint32_t defaultIndex = 0;
  if (AtLeast(3, 185) && !docReadU16(s, &defaultIndex)) return false;
  if (fonts > 0) {
    // The default entry: a copy of the font the index names, in front.
    const uint32_t from = defaultIndex < fonts ? defaultIndex : 0;
    MFFONTSTR& copy = l->fonts[0];
    copy = l->fonts[from + 1];
    const std::u16string label = LoadText(kStrDefault, u"Default") + u": " + l->fonts[from + 1].name;
    copy.name = Dup(label);
    if (!copy.name) return false;
    copy.flags |= MFFONT_DEFAULT;
    l->fontCount = static_cast<int32_t>(fonts + 1);
    l->defaultFont = 0;
  } else {
    l->fonts = nullptr;
    l->fontCount = 0;
  }
  l->colourCount = static_cast<int32_t>(colours);
  l->colours = static_cast<MFCOLOURSTR*>(Alloc(sizeof(MFCOLOURSTR) * colours));
  if (!l->colours) return false;
  for (uint32_t i = 0; i < colours; ++i)
    if (!String(&l->colours[i].name) || !Longs(1ull * slots * fields, &l->colours[i].values)) return false;
  return true;
}

bool Reader::Section10() {
  if (g_major < 2) {
    // The first generation's several-variant form is not read.
    docErrorBox(DOC_MSG_OLD_FORMAT);
    return false;
  }
  uint8_t head[16];
  if (!docReadChecked(s, head, sizeof head)) return false;
  design->values[0] = gxle::Get16(head);
  const uint32_t layouts = gxle::Get16(head + 2);
  design->values[1] = gxle::Get16(head + 4);
  design->values[2] = gxle::Get16(head + 6);
  design->values[3] = gxle::Get16(head + 8);
  const uint32_t fields = gxle::Get16(head + 10), slots = gxle::Get16(head + 12);
  design->percentage = gxle::Get16(head + 14);
  if (fields > kMaxFields || slots > kMaxSlots || layouts > kMaxLayouts) return docReadFailed();
  if (!String(&design->name)) return false;
  uint32_t variantSize;
  if (!docReadU32(s, &variantSize)) return false;
  // A field takes at least its kind and two counts, a layout its head.
  if (!docReadHolds(s, fields, 6) || !docReadHolds(s, layouts, 10)) return false;
  design->fieldCount = static_cast<int32_t>(fields);
  design->slotCount = static_cast<int32_t>(slots);
  design->fields = static_cast<MFDESIGNFIELDSTR*>(Alloc(sizeof(MFDESIGNFIELDSTR) * fields));
  if (!design->fields) return false;
  for (uint32_t i = 0; i < fields; ++i)
    if (!Field(&design->fields[i])) return false;
  design->layouts = static_cast<MFLAYOUTSTR*>(Alloc(sizeof(MFLAYOUTSTR) * layouts));
  if (!design->layouts) return false;
  docSetNextObjectId(-10);
  for (uint32_t i = 0; i < layouts; ++i) {
    if (!Layout(&design->layouts[i], slots, fields)) return false;
    design->layoutCount = static_cast<int32_t>(i + 1);
  }
  return true;
}

// Section 13, the design-file version: ends the read for files older than
// 1.70 (with a message) and for 8.93 and newer (without).
bool Reader::Section13() {
  uint32_t major, minor;
  if (!docReadU16(s, &major) || !docReadU16(s, &minor)) return false;
  g_major = static_cast<int32_t>(major);
  g_minor = docMapMinor(static_cast<int32_t>(minor));
  design->major = g_major;
  design->minor = g_minor;
  if (!AtLeast(1, 70)) {
    docErrorBox(DOC_MSG_OLD_FORMAT);
    return false;
  }
  if (AtLeast(8, 93)) return false;
  uint8_t more[4];
  return !AtLeast(1, 69) || docReadChecked(s, more, 4);
}

bool Reader::Section14(uint32_t size) {
  uint32_t names, driver, value;
  if (size < 6) return docReadFailed();
  if (!docReadU16(s, &names) || !docReadU16(s, &driver) || !docReadU16(s, &value)) return false;
  design->mergeHasNames = static_cast<int32_t>(names);
  design->mergeDriver = static_cast<int32_t>(driver);
  design->mergeValue = static_cast<int16_t>(value) < 0 ? 0 : static_cast<int16_t>(value);
  const uint32_t rest = size - 6;
  std::u16string file;
  if (!Units(utf16 ? rest / 2 : rest, &file)) return false;
  // A name longer than the buffer names no file rather than another one.
  if (file.size() <= 260) gxCopyString(design->mergeFile, file.c_str(), 261);
  return true;
}

// The catalogue name: "name\category". Names stored without the 0xFFFF
// prefix get the general category when they have none, and designs of the
// first generations are shown under their classic categories.
std::u16string CatalogueName(const std::u16string& stored, bool asStored, int32_t major) {
  if (asStored) return stored;
  std::u16string name = stored;
  size_t slash = name.find(u'\\');
  if (slash == std::u16string::npos) {
    name += u"\\" + LoadText(kStrGeneral, u"General Purpose");
    slash = stored.size();
  }
  if (major < 4) {
    const std::u16string old = name.substr(slash + 1);
    std::u16string category;
    if (major < 3) {
      category = LoadText(kStrClassic2, u"-Classic (v2)");
    } else {
      category = LoadText(kStrClassic3, u"-Classic (v3)");
      if (gxCompareStrings(old.c_str(), LoadText(kStrNormal, u"Normal").c_str(), FALSE) != 0)
        category += u"\\" + old;
    }
    name = name.substr(0, slash + 1) + category;
  }
  return name;
}

bool Reader::Section17() {
  uint32_t n;
  if (!docReadU16(s, &n)) return false;
  const bool asStored = n == 0xFFFF;
  if (asStored && !docReadU16(s, &n)) return false;
  std::u16string name;
  if (!Units(n, &name)) return false;
  uint32_t category = 0, percentage = 100;
  if (AtLeast(3, 196) && (!docReadU16(s, &category) || !docReadU16(s, &percentage))) return false;
  design->catalogueName = Dup(CatalogueName(name, asStored, g_major));
  design->category = static_cast<int32_t>(category);
  design->cataloguePercentage = static_cast<int32_t>(percentage);
  return design->catalogueName != nullptr;
}

// Section 17 as the catalogue builder reads it: every name it lists, each
// completed as above, as a block of zero-terminated texts that ends with
// an empty text.
bool Reader::CatalogueList(std::u16string* block, int32_t* category, int32_t* percentage) {
  uint32_t n;
  if (!docReadU16(s, &n)) return false;
  const bool asStored = n == 0xFFFF;
  if (asStored && !docReadU16(s, &n)) return false;
  std::vector<std::u16string> names;
  if (!UnitTexts(n, &names)) return false;
  uint32_t kind = 0, share = 100;
  if (AtLeast(3, 196) && (!docReadU16(s, &kind) || !docReadU16(s, &share))) return false;
  block->clear();
  for (const std::u16string& name : names) {
    block->append(CatalogueName(name, asStored, g_major));
    block->push_back(u'\0');
  }
  // A stored name that is empty still gives one (completed) name, as the
  // full read does.
  if (names.empty()) {
    block->append(CatalogueName(std::u16string(), asStored, g_major));
    block->push_back(u'\0');
  }
  block->push_back(u'\0');
  *category = static_cast<int32_t>(kind);
  *percentage = static_cast<int32_t>(share);
  return true;
}

bool Reader::Section28() {
  uint32_t n;
  if (!docReadU16(s, &n)) return false;
  std::u16string name;
  // Only the units of the record are read (always 16-bit here).
  const int32_t keep = utf16;
  utf16 = 1;
  const bool ok = Units(n, &name);
  utf16 = keep;
  if (!ok) return false;
  if (n < 64) design->shortName = Dup(name);
  return true;
}

// The body-record readers used by the format-table sections.
int32_t (*TableReader(uint16_t type))(DOCUMENTSTR*, int32_t, GXFILE) {
  switch (type) {
    case 0: return docReadFontRecord;
    case 1: return docReadCharFormatRecord;
    case 2: return docReadParaFormatRecord;
    case 3: return docReadCharStyleRecord;
    case 4: return docReadParaStyleRecord;
    case 5: return docReadTabListRecord;
    case 6: return docReadBulletRecord;
    case 7: return docReadBorderRecord;
    case 9: return docReadSectionFormatRecord;
    case 15: return docReadColorRecord;
    case 20: return docReadCellBorderRecord;
    default: return nullptr;
  }
}

// A profile text (the companion files): sections and key=value lines, keys
// and sections without regard to case. UTF-16 with its byte-order mark, or
// 8-bit text.
struct Profile {
  struct Entry {
    std::u16string section, key, value;
  };
  std::vector<Entry> entries;
  bool Load(const std::u16string& path) {
    GXFILE f = gxOpen(path.c_str(), "rb");
    if (!f) return false;
    gxSeek(f, 0, SEEK_END);
    const int64_t size = gxTell64(f);
    std::string raw;
    bool ok = size >= 0 && size <= kMaxCompanionBytes && gxSeek(f, 0, SEEK_SET) == 0;
    if (ok) {
      raw.resize(static_cast<size_t>(size));
      ok = size == 0 || gxRead(raw.data(), 1, static_cast<int32_t>(size), f) == static_cast<int32_t>(size);
    }
    gxClose(f);
    if (!ok) return false;
    std::u16string text;
    if (raw.size() >= 2 && static_cast<uint8_t>(raw[0]) == 0xFF && static_cast<uint8_t>(raw[1]) == 0xFE) {
      for (size_t i = 2; i + 1 < raw.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8)));
    } else {
      raw.resize(std::strlen(raw.c_str()));
      text = kvos::ToUtf16(raw.c_str());
    }
    std::u16string section;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find(u'\n', at);
      if (end == std::u16string::npos) end = text.size();
      std::u16string line = Trim(text.substr(at, end - at));
      at = end + 1;
      if (line.empty() || line[0] == u';') continue;
      if (line[0] == u'[') {
        const size_t close = line.find(u']');
        section = Trim(line.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
        continue;
      }
      const size_t eq = line.find(u'=');
      if (eq == std::u16string::npos) continue;
      entries.push_back({section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    return true;
  }
  static std::u16string Trim(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'\r')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r')) --b;
    return s.substr(a, b - a);
  }
  const std::u16string* Find(const std::u16string& section, const char16_t* key) const {
    for (const Entry& e : entries)
      if (gxCompareStrings(e.section.c_str(), section.c_str(), TRUE) == 0 &&
          gxCompareStrings(e.key.c_str(), key, TRUE) == 0)
        return &e.value;
    return nullptr;
  }
  int32_t Int(const std::u16string& section, const char16_t* key) const {
    const std::u16string* v = Find(section, key);
    return v ? static_cast<int32_t>(std::strtol(kvos::ToUtf8(*v).c_str(), nullptr, 10)) : 0;
  }
};

std::u16string CompanionPath(const GXCHAR* path, const char16_t* ext) {
  std::u16string p = path;
  const size_t slash = p.find_last_of(u"/\\");
  const size_t dot = p.find_last_of(u'.');
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) p.resize(dot);
  return p + ext;
}

// The ".dsf" companion: the field list (kinds and names, names of at most
// 127 characters) and the layout names. A missing file, or one without a
// "Count" section, gives empty lists.
bool ReadFieldCompanion(Reader& r) {
  Profile ini;
  if (!ini.Load(CompanionPath(r.path, u".dsf"))) return true;
  const int32_t fields = ini.Int(u"Count", u"nFields");
  if (fields > 0 && static_cast<uint32_t>(fields) <= kMaxFields) {
    MFNAMELISTSTR& l = r.design->savedFields;
    l.kinds = static_cast<int32_t*>(r.Alloc(4ull * static_cast<uint32_t>(fields)));
    l.names = static_cast<GXCHAR**>(r.Alloc(sizeof(GXCHAR*) * static_cast<uint32_t>(fields)));
    if (!l.kinds || !l.names) return false;
    for (int32_t i = 0; i < fields; ++i) {
      const std::u16string section = u"Field" + kvos::ToUtf16(std::to_string(i + 1));
      l.kinds[i] = ini.Int(section, u"Type");
      const std::u16string* name = ini.Find(section, u"Name");
      l.names[i] = r.Dup(name ? name->substr(0, 127) : u"");
      if (!l.names[i]) return false;
    }
    l.count = fields;
  }
  const int32_t layouts = ini.Int(u"Count", u"nLayouts");
  if (layouts > 0 && static_cast<uint32_t>(layouts) <= kMaxLayouts) {
    MFNAMELISTSTR& l = r.design->layoutNames;
    l.names = static_cast<GXCHAR**>(r.Alloc(sizeof(GXCHAR*) * static_cast<uint32_t>(layouts)));
    if (!l.names) return false;
    for (int32_t i = 0; i < layouts; ++i) {
      const std::u16string* name = ini.Find(u"Layout" + kvos::ToUtf16(std::to_string(i + 1)), u"Name");
      l.names[i] = r.Dup(name ? *name : u"");
      if (!l.names[i]) return false;
    }
    l.count = layouts;
  }
  return true;
}

// Objects bound to the contents field carry object flag 2, all others not;
// groups are marked with their members.
void MarkContentsObjects(OBJECTSTR* o, int32_t contents) {
  for (; o; o = o->next) {
    if (contents > 0 && o->fieldNumber == contents) o->flags |= 2;
    else o->flags &= ~2u;
    if (o->type == OBJ_GROUP) MarkContentsObjects(static_cast<GROUPSTR*>(o)->firstMember, contents);
  }
}

void FreeTemplate(DOCUMENTSTR* d);

// A template document being made, freed with the pools made so far.
struct TemplateFree {
  void operator()(DOCUMENTSTR* d) const { FreeTemplate(d); }
};

DOCUMENTSTR* NewTemplate() {
  std::unique_ptr<DOCUMENTSTR, TemplateFree> owned(static_cast<DOCUMENTSTR*>(vmAlloc(sizeof(DOCUMENTSTR), 1)));
  DOCUMENTSTR* d = owned.get();
  if (!d) return nullptr;
  std::memset(static_cast<void*>(d), 0, sizeof *d);
  for (GXPOOL*& pool : d->pools) {
    pool = vpCreatePool(1, 0, 32768, 2048, 1);
    if (!pool) return nullptr;
  }
  d->flags |= 0x8006;
  d->bodyMajor = 1;
  d->bodyMinor = 100;
  d->bodyEncoding = 1;
  return owned.release();
}

void FreeTemplate(DOCUMENTSTR* d) {
  if (!d) return;
  for (GXPOOL* p : d->pools)
    if (p) vpFreePool(p);
  vmFree(d);
}

void Unlink(MFDESIGNSTR* design) {
  for (MFDESIGNSTR** at = &g_cache; *at; at = &(*at)->next)
    if (*at == design) {
      *at = design->next;
      return;
    }
}

void FreeDesign(MFDESIGNSTR* design) {
  Unlink(design);
  FreeTemplate(design->templateDoc);
  vmFree(design);
}

// Reads the version header after the head. Headers before major 8 end
// after the count; the rest reads 0.
bool ReadVersionHead(GXFILE s, DOCVERSIONSTR* vh) {
  uint8_t raw[DOC_VERSION_SIZE] = {};
  if (!docReadChecked(s, raw, DOC_VERSION_SIZE_OLD)) return false;
  gxle::Reader vr(raw, sizeof raw);
  docVersionHeadFields(vr, *vh);
  if (vh->major < 8) return true;
  if (!docReadChecked(s, raw + DOC_VERSION_SIZE_OLD, DOC_VERSION_SIZE - DOC_VERSION_SIZE_OLD)) return false;
  vr.seek(0);
  docVersionHeadFields(vr, *vh);
  return true;
}

// Headers before major 8 hold 8-bit text.
int32_t Utf16Of(const DOCVERSIONSTR& vh) { return vh.major >= 8 && vh.encoding ? 1 : 0; }

// Reads the n directory entries that follow the version header.
bool ReadDirEntries(GXFILE s, uint32_t n, std::vector<DOCDIRENTRYSTR>* dir) {
  if (!docReadHolds(s, n, DOC_DIRENTRY_SIZE)) return false;
  dir->assign(n, DOCDIRENTRYSTR{});
  for (DOCDIRENTRYSTR& e : *dir) {
    uint8_t raw[DOC_DIRENTRY_SIZE];
    if (!docReadChecked(s, raw, sizeof raw)) return false;
    gxle::Reader er(raw, sizeof raw);
    docDirEntryFields(er, e);
  }
  return true;
}

// Text copied out of a template (generation clones its objects) maps every
// format index it uses into the target document: a paragraph names its
// paragraph format, whose style, character format, tab list, bullet and
// border must exist there too. A design file may leave any of these tables
// out, and its objects then still name entry 0; each table the file left
// empty gets the entry a new document starts with, so that index 0 always
// names something. Tables the file gave are kept as read.
bool GiveTemplateDefaults(DOCUMENTSTR* d) {
  if (d->fonts.count <= 0) {
    DOCFONTSTR font{};
    gxGetCfgString(u"DefaultCharSpec", u"Face", u"Arial", font.face, DOCFONT_FACE_UNITS);
    font.face[DOCFONT_FACE_UNITS - 1] = 0;
    if (txtAddFont(d, &font) < 0 || d->fonts.count <= 0) return false;
  }
  if (d->colours.count <= 0 && !txtLoadDefaultColorTable(d)) return false;
  if (d->charFormats.count <= 0) {
    CHARFMTSTR cf;
    txtDefaultCharFormat(&cf);
    cf.font = 0;
    if (txtAddCharFormat(d, &cf, -1) < 0) return false;
  }
  if (d->tabLists.count <= 0) {
    TABLISTSTR tl{};
    tl.defaultDistance = kDefaultTabDistance;
    if (dlgInternTabList(d, &tl) < 0) return false;
  }
  if (d->bullets.count <= 0) {
    BULLETSTR bu{};
    bu.kind = 1;  // none
    bu.value2 = 67;
    bu.value4 = 300;
    bu.value10 = 43;
    if (docInternBullet(d, &bu) < 0) return false;
  }
  if (d->paraBorders.count <= 0) {
    BORDERSTR bo;
    txtDefaultBorderSpec(&bo);
    if (docInternBorder(d, &bo) < 0) return false;
  }
  if (d->cellBorders.count <= 0) {
    CELLBORDERSTR cb;
    docResetCellBorder(&cb);
    winInitShadeSpec(&cb.shade);
    if (docInternCellBorder(d, &cb) < 0) return false;
  }
  if (d->paraFormats.count <= 0) {
    PARAFMTSTR pf{};
    pf.values[5] = 100;  // line spacing in percent
    if (docInternParaFormat(d, &pf, -1) < 0) return false;
  }
  if (d->paraStyles.count <= 0) {
    PARASTYLESTR ps{};
    gxCopyString(ps.name, LoadText(kStrNormal, u"Normal").c_str(), 24);
    ps.valueWord = 3;
    if (docStoreParaStyle(d, &ps) < 0) return false;
  }
  return true;
}

// Reads the sections of a design into a new entry.
bool ReadSections(Reader& r) {
  GXFILE s = r.s;
  DOCVERSIONSTR vh{};
  if (!ReadVersionHead(s, &vh)) return false;
  r.utf16 = Utf16Of(vh);
  r.doc->bodyEncoding = r.utf16;
  g_major = 1;
  g_minor = 100;
  std::vector<DOCDIRENTRYSTR> dir;
  if (!ReadDirEntries(s, vh.count, &dir)) return false;
  const int64_t size = docBytesLeft(s) + gxTell64(s);
  auto seek = [&](const DOCDIRENTRYSTR& e) -> bool {
    if (e.offset > size || gxSeek(s, e.offset, SEEK_SET) != 0) return docReadFailed();
    return true;
  };
  // The playlist kind first: the tables read after it depend on it.
  for (const DOCDIRENTRYSTR& e : dir) {
    if (e.type != 21) continue;
    if (!seek(e)) return false;
    std::u16string text;
    if (!r.Units(std::min<uint32_t>(e.length, 64), &text)) return false;
    if (text.rfind(u"BCDAudioPlayList", 0) == 0) r.design->playlistKind = 2;
    else if (text.rfind(u"BCDDataPlayList", 0) == 0) r.design->playlistKind = 1;
  }
  r.doc->playlistKind = r.design->playlistKind;
  for (const DOCDIRENTRYSTR& e : dir) {
    if (e.type == 23) {
      r.design->value23 = e.length;
      r.doc->bodyRecord36 = e.length;
      continue;
    }
    if (e.type == 11 || e.type == 12 || e.type == 16 || e.type == 18 || e.type == 19 || e.type == 21 ||
        e.type > 29)
      continue;
    if (!seek(e)) return false;
    bool ok = true;
    if (auto reader = TableReader(e.type)) {
      ok = reader(r.doc, e.length, s) != 0;
    } else {
      switch (e.type) {
        case 8: ok = docReadPageFormatRecord(r.doc, e.length, s, r.path) != 0; break;
        case 10: ok = r.Section10(); break;
        case 13:
          ok = r.Section13();
          // The object and paragraph records follow the design's version.
          docSetBodyVersion(g_major, g_minor);
          r.doc->bodyMajor = g_major;
          r.doc->bodyMinor = g_minor;
          break;
        case 14: ok = r.Section14(e.length); break;
        case 17: ok = r.Section17(); break;
        case 22: ok = docReadPlaylists(s, r.doc, e.length) != 0; break;
        case 28: ok = r.Section28(); break;
        case 29: gxFVBReadHeader(s, kFvbId, 4); break;
        default: break;
      }
    }
    if (!ok) return false;
  }
  // Objects bound to the contents field are marked as such.
  int32_t contents = 0;
  for (int32_t i = 0; i < r.design->fieldCount; ++i)
    if (r.design->fields[i].flags & MFDF_CONTENTS) {
      contents = i + 1;
      break;
    }
  for (int32_t l = 0; l < r.design->layoutCount; ++l)
    for (int32_t a = 0; a < r.design->layouts[l].accentCount; ++a)
      for (int32_t slot = 0; slot < r.design->slotCount; ++slot)
        MarkContentsObjects(r.design->layouts[l].accents[a].objects[slot], contents);
  return GiveTemplateDefaults(r.doc) && ReadFieldCompanion(r);
}

bool ReadHead(GXFILE s, uint32_t* versionAt) {
  uint8_t bytes[DOC_HEAD_SIZE];
  if (docReadBytesQuiet(s, bytes, DOC_HEAD_SIZE) == 0) return false;
  DOCFILEHDRSTR head{};
  gxle::Reader r(bytes, DOC_HEAD_SIZE);
  docFileHeadFields(r, head);
  if (!r.ok() || head.magic != kMagic || head.major >= 2) return false;
  *versionAt = head.versionOffset;
  return gxSeek(s, *versionAt, SEEK_SET) == 0;
}

}  // namespace

void docSetNextObjectId(int32_t id) { g_nextObjectId = id; }

int32_t docNumberLegacyObjects(OBJECTSTR* objects, int32_t firstLink) {
  if (!objects) return firstLink;
  OBJORDERNODESTR* index = stkIndexChain(objects);
  if (!index) {
    docErrorBox(DOC_MSG_OUT_OF_MEMORY);
    return 0;
  }
  void* block = index->block;
  int32_t link = firstLink;
  for (OBJORDERNODESTR* n = index; n; n = n->next) {
    OBJECTSTR* o = n->object;
    switch (o->type) {
      case OBJ_TEXTFRAME:
        // The key asked for the index has put the frame into the keyboard
        // order; its place there is its new link number.
        static_cast<TEXTFRAMESTR*>(o)->attrWords[0] = link++;
        break;
      case OBJ_LINE:
      case OBJ_RECTANGLE:
      case OBJ_ELLIPSE:
        o->fieldNumber = g_nextObjectId--;
        break;
      case OBJ_GROUP: {
        auto* g = static_cast<GROUPSTR*>(o);
        if (o->fieldNumber <= 0) o->fieldNumber = g_nextObjectId--;
        const int32_t next = docNumberLegacyObjects(g->firstMember, link);
        if (next == 0) {
          vmFree(block);
          return 0;
        }
        if (next != link) {
          // The group takes part in the keyboard order (Tab 0x2000, arrows
          // 0x8000) at its last member's number.
          o->flags |= OF_TYPE_2000 | OF_TYPE_8000;
          g->valueC = next - 1;
          link = next;
        }
        break;
      }
      default:
        break;
    }
  }
  vmFree(block);
  return link;
}

int32_t docFileVersionTest(int32_t major, int32_t minor, int32_t atLeast) {
  bool at;
  if (minor == -1) at = g_major >= major;
  else at = docVersionAtLeast(g_major, g_minor, major, minor) != 0;
  return (atLeast ? at : !at) ? 1 : 0;
}

MFDESIGNSTR* docReadDesignFile(GXFILE stream, const GXCHAR* path, int32_t fresh) {
  if (!stream || !path || !path[0] || gxStrLen(path) > 260) return nullptr;
  if (!fresh)
    for (MFDESIGNSTR* d = g_cache; d; d = d->next)
      if (gxCompareStrings(d->path, path, TRUE) == 0) {
        ++d->references;
        return d;
      }
  // Held until it joins the cache, from where FreeDesign frees it.
  DocPoolPtr<MFDESIGNSTR> owned(static_cast<MFDESIGNSTR*>(vmAlloc(sizeof(MFDESIGNSTR), 1)));
  MFDESIGNSTR* design = owned.get();
  if (!design) return nullptr;
  std::memset(static_cast<void*>(design), 0, sizeof *design);
  design->references = 1;
  gxCopyString(design->path, path, 261);
  design->templateDoc = NewTemplate();
  if (!design->templateDoc) return nullptr;
  gxCopyString(design->templateDoc->path, path, 261);
  design->major = 1;
  design->minor = 100;
  design->next = g_cache;
  g_cache = owned.release();
  // The record readers follow the version of the file being read; the
  // document's own version is restored afterwards.
  int32_t bodyMajor = 0, bodyMinor = 0;
  docGetBodyVersion(&bodyMajor, &bodyMinor);
  docSetBodyVersion(1, 100);
  Reader r{stream, design, design->templateDoc, 0, design->path};
  const bool ok = ReadSections(r);
  gxFVBCloseHeaders(stream, kFvbId);
  docSetBodyVersion(bodyMajor, bodyMinor);
  if (!ok) {
    FreeDesign(design);
    return nullptr;
  }
  dlgSyncDocColors(design->templateDoc, 0);
  // The compatibility files beside the design say which layouts suit which
  // backgrounds and stocks.
  GXCHAR companion[261];
  if (gxChangeFileExt(design->path, companion, u".dsb")) mfReadBackgroundLayouts(companion, design);
  if (gxChangeFileExt(design->path, companion, u".dss")) mfReadStockLayouts(companion, design);
  return design;
}

MFDESIGNSTR* docOpenDesignFile(const GXCHAR* path, BLOCKDEFSTR*, int32_t fresh) {
  if (!path || !path[0]) return nullptr;
  if (!fresh)
    for (MFDESIGNSTR* d = g_cache; d; d = d->next)
      if (gxCompareStrings(d->path, path, TRUE) == 0) {
        ++d->references;
        return d;
      }
  GXFILE s = gxOpen(path, "rb");
  if (!s) return nullptr;
  uint32_t at = 0;
  MFDESIGNSTR* design = ReadHead(s, &at) ? docReadDesignFile(s, path, 1) : nullptr;
  gxClose(s);
  return design;
}

void docReleaseDesignFile(MFDESIGNSTR* design) {
  if (!design) return;
  if (--design->references <= 0) FreeDesign(design);
}

int32_t docCachedDesignCount() {
  int32_t n = 0;
  for (MFDESIGNSTR* d = g_cache; d; d = d->next) ++n;
  return n;
}

int32_t docPeekDesignFile(const GXCHAR* path, GXPOOL* pool, GXCHAR** name, int32_t* category,
                          int32_t* percentage, MFDESIGNSTR*) {
  if (name) *name = nullptr;
  if (!path || !path[0]) return 0;
  GXFILE s = gxOpen(path, "rb");
  if (!s) return 0;
  uint32_t at = 0;
  int32_t result = 0;
  if (ReadHead(s, &at)) {
    DOCVERSIONSTR vh{};
    std::vector<DOCDIRENTRYSTR> dir;
    const bool ok = ReadVersionHead(s, &vh) && ReadDirEntries(s, vh.count, &dir);
    const int32_t utf16 = Utf16Of(vh);
    g_major = 1;
    g_minor = 100;
    for (const DOCDIRENTRYSTR& e : dir) {
      if (!ok || (e.type != 13 && e.type != 17)) continue;
      if (gxSeek(s, e.offset, SEEK_SET) != 0) break;
      if (e.type == 13) {
        // The version as stored: a minor of 0 stays 0 here.
        uint32_t major, minor;
        if (!docReadU16(s, &major) || !docReadU16(s, &minor)) break;
        g_major = static_cast<int32_t>(major);
        g_minor = static_cast<int32_t>(minor);
        if (!AtLeast(1, 70)) {
          docErrorBox(DOC_MSG_OLD_FORMAT);
          break;
        }
        if (AtLeast(8, 93)) break;
        uint8_t more[4];
        if (AtLeast(1, 69) && !docReadChecked(s, more, 4)) break;
        continue;
      }
      // A scratch design holds the entry while it is read.
      MFDESIGNSTR scratch{};
      DOCUMENTSTR* d = NewTemplate();
      if (!d) break;
      Reader r{s, &scratch, d, utf16, path};
      std::u16string block;
      int32_t kind = 0, share = 100;
      if (r.CatalogueList(&block, &kind, &share)) {
        if (name) {
          *name = static_cast<GXCHAR*>(vpAlloc(pool, static_cast<uint32_t>(2 * block.size())));
          if (*name) std::memcpy(*name, block.data(), 2 * block.size());
        }
        if (category) *category = kind;
        if (percentage) *percentage = share;
        result = !name || *name ? 1 : 0;
      }
      FreeTemplate(d);
      break;
    }
  }
  gxClose(s);
  return result;
}
