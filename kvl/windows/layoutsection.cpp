// Section 12 of a document: the layout set. Per layout its stock reference,
// sheet record, one record per part of the sheet and, per block, the saved
// field list of its adaptive design and the block's design rows.
//
// The reader accepts every version from 1.70 on as far as the layout
// record goes (the stock reference, sheet and part records changed size
// over the versions); the rows themselves are read by the adaptive
// designs, which take files from 3.199 on. Every count is checked against
// its limit and against the bytes the stream still holds before anything
// is built from it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/document.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/container.h"
#include "store/docfile.h"
#include "store/docui.h"
#include "windows/docstore.h"
#include "windows/layoutrecords.h"
#include "windows/layoutsetup.h"

namespace {

constexpr uint32_t kDesignNameBytes = 256;
// Files before 2.193 end the sheet record behind the block count.
constexpr uint32_t kSheetWithoutParts =
    docFieldEnd(KVL_DOC_LIST(docSheetRecordFields, DOCSHEETREC), &DOCSHEETREC::blocks);

bool PutU16(GXFILE s, uint32_t v) {
  uint8_t b[2];
  gxle::Put16(b, static_cast<uint16_t>(v));
  return docWriteBytes(s, b, 2) != 0;
}

// A fixed record written through its field list.
template <uint32_t Size, typename Fields>
bool PutFixed(GXFILE s, Fields&& fields) {
  uint8_t b[Size] = {};
  gxle::Writer w(b, Size);
  fields(w);
  return w.ok() && w.pos() == Size && docWriteBytes(s, b, Size);
}

// A fixed record taken from Size bytes through its field list.
template <uint32_t Size, typename Fields>
void GetFixed(const uint8_t* b, Fields&& fields) {
  gxle::Reader r(b, Size);
  fields(r);
}

// n units of text (2n bytes in UTF-16 files, n bytes of 8-bit text
// otherwise) into out (capacity units, terminator included).
bool GetText(GXFILE s, uint32_t n, int32_t utf16, GXCHAR* out, uint32_t capacity) {
  if (n >= capacity + 1 || n > 0xFFFF) return docReadFailed();
  std::string raw(static_cast<size_t>(utf16 ? 2 * n : n), '\0');
  if (!docReadChecked(s, raw.data(), static_cast<uint32_t>(raw.size()))) return false;
  uint32_t k = 0;
  if (utf16) {
    for (; k < n && k + 1 < capacity; ++k) out[k] = gxle::Get16(reinterpret_cast<const uint8_t*>(raw.data()) + 2 * k);
  } else {
    const std::u16string wide = kvos::ToUtf16(raw.c_str());
    for (; k < wide.size() && k + 1 < capacity; ++k) out[k] = wide[k];
  }
  out[k] = 0;
  for (uint32_t i = 0; i < k; ++i)
    if (!out[i]) break;
  return true;
}

// Part record sizes of the UTF-16 form by version (the 8-bit form is 128
// bytes shorter: its design-file name has 128 bytes of 8-bit text).
uint32_t PartRecordSize(int32_t major, int32_t minor, int32_t utf16) {
  auto older = [&](int32_t M, int32_t m) { return !docVersionAtLeast(major, minor, M, m); };
  if (older(1, 63)) return 18;
  if (older(2, 197)) return 20;
  if (older(2, 196)) return 22;
  uint32_t size = DOC_PART_RECORD;
  if (older(2, 191)) size -= 14;
  else if (older(2, 187)) size -= 10;
  else if (older(3, 192)) size -= 8;
  else if (older(8, 98)) size -= 4;
  return utf16 ? size : size - kDesignNameBytes / 2;
}

// The part record of a geometry: its eleven values, the file name of the
// design of the block it shows, the chain, that block and its leading
// value, the printer offsets and the centre hole.
DOCPARTREC<true> PartRecord(const LABELPARTSTR& g, uint32_t leading, const std::u16string& design) {
  DOCPARTREC<true> r{};
  const int16_t values[11] = {static_cast<int16_t>(g.flags), g.columns, g.rows, g.originX, g.originY, g.width,
                              g.height, g.stepX, g.stepY, g.marginX, g.marginY};
  std::copy(std::begin(values), std::end(values), r.geometry);
  // The name keeps a terminator within its field.
  for (size_t i = 0; i < design.size() && i + 1 < std::size(r.design); ++i) r.design[i] = design[i];
  r.chain = static_cast<uint16_t>(g.next);
  r.owner = static_cast<uint16_t>(g.owner);
  r.leading = static_cast<uint16_t>(leading);
  r.offsetX = static_cast<uint16_t>(g.offsetX);
  r.offsetY = static_cast<uint16_t>(g.offsetY);
  r.holeSize = static_cast<uint16_t>(g.holeSize);
  r.holeBleed = static_cast<uint16_t>(g.holeBleed);
  return r;
}

// Fills a geometry from a part record that was `size` bytes long in the
// file (the rest of the record reads 0). Values behind the design-file name
// are taken as far as the record reaches; fields it does not reach keep
// their defaults, and 8-bit files' centre-hole values are not taken.
template <bool Wide>
void GetPart(const DOCPARTREC<Wide>& r, uint32_t size, LABELPARTSTR* g) {
  using R = DOCPARTREC<Wide>;
  int16_t values[11];
  std::copy(std::begin(r.geometry), std::end(r.geometry), values);
  // Records of ten values carry the eleventh at the tenth's place.
  if (size == 20) values[10] = values[9];
  g->flags = static_cast<uint16_t>(values[0]);
  g->columns = values[1];
  g->rows = values[2];
  g->originX = values[3];
  g->originY = values[4];
  g->width = values[5];
  g->height = values[6];
  g->stepX = values[7];
  g->stepY = values[8];
  g->marginX = values[9];
  g->marginY = values[10];
  if (size >= docPartFieldEnd<Wide>(&R::owner)) {
    g->next = static_cast<int16_t>(r.chain);
    g->owner = static_cast<int16_t>(r.owner);
  }
  if (size >= docPartFieldEnd<Wide>(&R::offsetY)) {
    g->offsetX = static_cast<int16_t>(r.offsetX);
    g->offsetY = static_cast<int16_t>(r.offsetY);
  }
  if (Wide && size >= docPartFieldEnd<Wide>(&R::holeBleed)) {
    g->holeSize = static_cast<int16_t>(r.holeSize);
    g->holeBleed = static_cast<int16_t>(r.holeBleed);
  }
}

// Reads a part record of `size` bytes: its geometry and the name of its
// block's design (when the record reaches past it).
template <bool Wide>
bool ReadPart(GXFILE s, uint32_t size, LABELPARTSTR* g, std::u16string* design) {
  using R = DOCPARTREC<Wide>;
  constexpr uint32_t kFull = docRecordBytes(KVL_DOC_LIST(docPartRecordFields, R));
  uint8_t b[kFull] = {};
  if (size > kFull) return docReadFailed();
  if (!docReadChecked(s, b, size)) return false;
  R r{};
  GetFixed<kFull>(b, [&](gxle::Reader& c) { docPartRecordFields(c, r); });
  GetPart(r, size, g);
  if (size >= docPartNameAt<Wide>() + sizeof r.design)
    for (uint32_t i = 0; i + 1 < BLOCK_NAME_CHARS && i < std::size(r.design); ++i) {
      const char16_t c = r.design[i];
      if (!c) break;
      design->push_back(c);
    }
  return true;
}

// A saved field list as read: kind and name per field.
using SavedFields = std::vector<std::pair<int32_t, std::u16string>>;

// Gives up the field list a block keeps.
void DropSavedFields(BLOCKSTR* block) {
  vmFree(block->savedFields);
  block->savedFields = nullptr;
  block->savedFieldCount = 0;
}

// Makes `fields` the field list the block keeps: the entries and their
// names in one allocation. False when it cannot be made.
bool KeepSavedFields(BLOCKSTR* block, const SavedFields& fields) {
  DropSavedFields(block);
  if (fields.empty()) return true;
  size_t units = 0;
  for (const auto& f : fields) units += f.second.size() + 1;
  const size_t bytes = fields.size() * sizeof(BLOCKFIELDSTR) + units * sizeof(GXCHAR);
  if (bytes > UINT32_MAX) return false;
  auto* list = static_cast<BLOCKFIELDSTR*>(vmAlloc(static_cast<uint32_t>(bytes), 1));
  if (!list) return false;
  auto* text = reinterpret_cast<GXCHAR*>(list + fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    list[i].kind = fields[i].first;
    list[i].name = text;
    std::copy(fields[i].second.begin(), fields[i].second.end(), text);
    text += fields[i].second.size();
    *text++ = 0;
  }
  block->savedFields = list;
  block->savedFieldCount = static_cast<int32_t>(fields.size());
  return true;
}

// The saved field list of a block's adaptive design: u16 F, then F entries
// of a u16 kind and a counted name (the terminator counted).
bool ReadSavedFields(GXFILE s, int32_t utf16, SavedFields* out) {
  uint32_t f;
  if (!docReadU16(s, &f) || !docReadHolds(s, f, 4)) return false;
  out->clear();
  for (uint32_t i = 0; i < f; ++i) {
    uint32_t kind, n;
    if (!docReadU16(s, &kind) || !docReadU16(s, &n)) return false;
    GXCHAR name[BLOCK_REF_CHARS];
    if (n >= BLOCK_REF_CHARS) return docReadFailed();
    if (!GetText(s, n, utf16, name, BLOCK_REF_CHARS)) return false;
    out->emplace_back(static_cast<int16_t>(kind), name);
  }
  return true;
}

// The file name (without folder) of a design.
std::u16string DesignFileName(const MFDESIGNSTR* design) {
  const std::u16string path = design->path;
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Re-maps the links of an object list (groups with their members).
void RemapObjects(OBJECTSTR* o, int32_t n, int32_t b, const std::vector<int32_t>& map, bool members) {
  for (; o; o = o->next) {
    if (!members && (o->layout != n || o->block != b)) continue;
    const int32_t link = o->fieldNumber;
    bool clear = false;
    if (link > 0) {
      const int32_t to = static_cast<size_t>(link) <= map.size() ? map[static_cast<size_t>(link - 1)] : -1;
      if (to > 0) o->fieldNumber = to;
      else clear = true;
    } else if (link < 0 && o->type == OBJ_TEXTFRAME) {
      clear = true;
    }
    if (clear) {
      o->fieldNumber = 0;
      o->flags &= ~1u;  // no longer bound to a field
    }
    if (o->type == OBJ_GROUP) RemapObjects(static_cast<GROUPSTR*>(o)->firstMember, n, b, map, true);
  }
}

constexpr uint32_t kStrLegacyTemplate = 1884;  // "Legacy Template"
constexpr char16_t kUniqueBlock[] = u"Unique_Block_";

bool UniqueOrEmpty(const GXCHAR* type) {
  const std::u16string t = type ? type : u"";
  return t.empty() || t.rfind(kUniqueBlock, 0) == 0;
}

// Whether every block of the first layout has no adaptive-design type.
bool NoDesignTypes(LAYOUTSETSTR* set) {
  const LAYOUTSLOTSTR& first = set->layouts[0];
  for (uint32_t i = 0; first.blockDefs && i < first.sheet[0].items; ++i)
    if (!UniqueOrEmpty(first.blockDefs[i].typeName)) return false;
  return true;
}

// The "Legacy Template" stock of layout n: its own header, sheet (at least
// two sides per label) and paper colour (white when none was set), and per
// block definition its geometry, names, colour and artwork, every block
// named as a block of no design ("Unique_Block_" and its number from 1).
// It is embedded as a stock of the document's own and every block of the
// layout refers to it.
bool MakeLegacyStock(LAYOUTSETSTR* set, int32_t n) {
  CUSTOMSTOCKSTR cs;
  if (!docLayoutStock(set, n, &cs)) return docReadFailed();
  LAYOUTSLOTSTR& slot = set->layouts[n];
  GXCHAR name[256] = {};
  if (gxLoadString(nullptr, kStrLegacyTemplate, name, 256) <= 0 || !name[0])
    gxCopyString(name, u"Legacy Template", 256);
  gxCopyString(cs.name, name, 384);
  if (cs.layout.sides < 2) cs.layout.sides = 2;
  if (!slot.paperColourSet) cs.red = cs.green = cs.blue = 255;
  for (uint32_t i = 0; i < cs.layout.items && i < STK_MAX_ITEMS; ++i) {
    const std::u16string type = kUniqueBlock + kvos::ToUtf16(std::to_string(i + 1));
    gxCopyString(cs.items[i].typeName, type.c_str(), 128);
    if (slot.blockDefs) {
      gxCopyString(slot.blockDefs[i].typeName, type.c_str(), BLOCK_NAME_CHARS);
      if (!slot.blockDefs[i].colourSet) cs.items[i].red = cs.items[i].green = cs.items[i].blue = 255;
    }
  }
  GXCHAR ref[BLOCK_REF_CHARS] = {};
  int32_t id = 0;
  GXMEMBLOCK* mem = stkEmbedStock(set, nullptr, ref, BLOCK_REF_CHARS, 0, &id, 1);
  const bool ok = mem && stkWriteStockToBlock(mem, &cs, id);
  stkFreeCustomStock(&cs);
  if (!ok) return docReadFailed();
  for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
    if (BLOCKSTR* block = mfBlock(set, n, b)) gxCopyString(block->stockRef, ref, BLOCK_REF_CHARS);
  return true;
}

}  // namespace

int32_t docWriteLayoutRecord(HWND, DOCUMENTSTR* d, LAYOUTSETSTR* set, int32_t n, GXFILE s) {
  if (!set || !s || n < 0 || n >= LAYOUTSET_MAX_LAYOUTS) return 0;
  const bool real = n < set->layoutCount;
  LAYOUTSLOTSTR& slot = set->layouts[n];
  SHEETLAYOUTSTR sheet = real ? slot.sheet[0] : SHEETLAYOUTSTR{};
  // A layout without parts (a layout set without layouts still writes one)
  // goes to the file as its stock section has it: one part of one label on
  // one side and one sheet, whose block has no rows. It reads back as a
  // layout of one block with one default row.
  const bool empty = sheet.blocks == 0 || !slot.blockDefs;
  LABELPARTSTR oneLabel{};
  oneLabel.columns = oneLabel.rows = 1;
  if (empty) {
    sheet.blocks = sheet.items = 1;
    if (!sheet.sides) sheet.sides = 1;
    if (!sheet.sheets) sheet.sheets = 1;
  }
  const uint32_t B = sheet.blocks, P = sheet.items;
  if (B > LAYOUT_MAX_BLOCKS || P > LAYOUT_MAX_BLOCKS || B > P) return 0;
  if (!docWriteCountedString(s, real ? slot.stockRef : u"")) return 0;
  if (!PutU16(s, static_cast<uint32_t>(set->linked)) || !PutU16(s, 1)) return 0;
  const DOCLAYOUTHEADREC head{static_cast<uint16_t>(B), static_cast<uint16_t>(slot.paperColourSet)};
  if (!PutFixed<DOC_LAYOUT_HEAD>(s, [&](gxle::Writer& w) { docLayoutHeadFields(w, head); })) return 0;
  DOCSHEETREC sh{};
  sh.sides = static_cast<uint16_t>(sheet.sides);
  sh.sheets = static_cast<uint16_t>(sheet.sheets);
  sh.pageWidth = sheet.pageWidth;
  sh.pageHeight = sheet.pageHeight;
  sh.flags = static_cast<uint16_t>(sheet.flags & 0x3);
  sh.blocks = static_cast<uint16_t>(B);
  sh.parts = static_cast<uint16_t>(P);
  if (!PutFixed<DOC_SHEET_RECORD>(s, [&](gxle::Writer& w) { docSheetRecordFields(w, sh); })) return 0;
  bool anyDesign = false;
  for (uint32_t p = 0; p < P; ++p) {
    const LABELPARTSTR& g = empty ? oneLabel : slot.blockDefs[p].geometry[0];
    const uint32_t shows = p < B ? p : static_cast<uint32_t>(g.owner);
    const BLOCKSTR* block = !empty && shows < B ? mfBlock(set, n, static_cast<int32_t>(shows)) : nullptr;
    const MFDESIGNSTR* design =
        !empty && set->designs[n] && shows < LAYOUT_MAX_BLOCKS ? set->designs[n][shows] : nullptr;
    // A design that is not open is named as the document named it.
    const std::u16string file =
        design ? DesignFileName(design) : std::u16string(block ? block->designFile : u"");
    if (!file.empty()) anyDesign = true;
    const DOCPARTREC<true> r = PartRecord(g, block ? static_cast<uint32_t>(block->designCount) : 0, file);
    if (!PutFixed<DOC_PART_RECORD>(s, [&](gxle::Writer& w) { docPartRecordFields(w, r); })) return 0;
  }
  if (!PutU16(s, anyDesign ? 0 : 1)) return 0;
  // The empty layout's block: no saved fields, no stock reference, no
  // second name, no rows.
  if (empty) return PutU16(s, 0) && PutU16(s, 0) && PutU16(s, 0) && PutU16(s, 0) ? 1 : 0;
  for (uint32_t b = 0; b < B; ++b) {
    // The design's fields as they are now, so that a later reader can follow
    // them when the design's list changes; while the design is not open,
    // the list the document was read with.
    const MFDESIGNSTR* design = set->designs[n] ? set->designs[n][b] : nullptr;
    const BLOCKSTR* block = mfBlock(set, n, static_cast<int32_t>(b));
    const BLOCKFIELDSTR* kept = !design && block ? block->savedFields : nullptr;
    const int32_t fields = design ? design->fieldCount : kept ? block->savedFieldCount : 0;
    if (fields < 0 || fields > 0xFFFF || !PutU16(s, static_cast<uint32_t>(fields))) return 0;
    for (int32_t f = 0; f < fields; ++f) {
      const int32_t kind = design ? design->fields[f].kind : kept[f].kind;
      const GXCHAR* name = design ? design->fields[f].name : kept[f].name;
      if (!PutU16(s, static_cast<uint32_t>(kind)) || !docWriteCountedString(s, name ? name : u"")) return 0;
    }
    if (!docWriteBlockRows(d, s, set, n, static_cast<int32_t>(b))) return 0;
  }
  return 1;
}

LAYOUTSETSTR* docReadLayoutRecord(HWND parent, HWND window, LAYOUTSETSTR* set, int32_t k, DOCUMENTSTR* d,
                                  VIEWSTR* view, GXFILE s, const GXCHAR* path, uint32_t stockOffset,
                                  int32_t encoding) {
  if (!d || !s || k < 0 || k >= LAYOUTSET_MAX_LAYOUTS) return nullptr;
  int32_t major = 0, minor = 0;
  docGetLoadedVersion(&major, &minor);
  const int32_t utf16 = encoding ? 1 : 0;
  auto atLeast = [&](int32_t M, int32_t m) { return docVersionAtLeast(major, minor, M, m) != 0; };
  // 1. Stock reference.
  GXCHAR ref[BLOCK_REF_CHARS] = {};
  if (atLeast(1, 67)) {
    uint32_t n;
    if (!docReadU16(s, &n) || !GetText(s, n, utf16, ref, BLOCK_REF_CHARS)) return nullptr;
  } else if (!GetText(s, utf16 ? 81 : 81, utf16, ref, BLOCK_REF_CHARS)) {
    return nullptr;
  }
  if (major < 3) {
    // Older files name a catalogue stock by its number.
    const long id = std::strtol(kvos::ToUtf8(ref).c_str(), nullptr, 10);
    if (id > 0) stkFormatCatalogueRef(ref, BLOCK_REF_CHARS, static_cast<int32_t>(id), 0);
  }
  // 2. Block linking.
  uint32_t linked = set ? static_cast<uint32_t>(set->linked) : 0, marker = 0;
  if (atLeast(8, 99) && (!docReadU16(s, &linked) || !docReadU16(s, &marker))) return nullptr;
  // 3. Layout head.
  uint8_t headBytes[DOC_LAYOUT_HEAD];
  if (!docReadChecked(s, headBytes, sizeof headBytes)) return nullptr;
  DOCLAYOUTHEADREC head{};
  GetFixed<DOC_LAYOUT_HEAD>(headBytes, [&](gxle::Reader& r) { docLayoutHeadFields(r, head); });
  const uint32_t B = head.blocks;
  // 4. Sheet and parts.
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR parts[LAYOUT_MAX_BLOCKS] = {};
  std::u16string partDesigns[LAYOUT_MAX_BLOCKS];
  uint32_t P = B;
  if (atLeast(1, 66)) {
    const bool withParts = atLeast(2, 193);
    uint8_t sheetBytes[DOC_SHEET_RECORD] = {};
    if (!docReadChecked(s, sheetBytes, withParts ? DOC_SHEET_RECORD : kSheetWithoutParts)) return nullptr;
    DOCSHEETREC sh{};
    GetFixed<DOC_SHEET_RECORD>(sheetBytes, [&](gxle::Reader& r) { docSheetRecordFields(r, sh); });
    sheet.sides = sh.sides;
    sheet.sheets = sh.sheets;
    sheet.pageWidth = sh.pageWidth;
    sheet.pageHeight = sh.pageHeight;
    uint16_t flags = sh.flags;
    // Files from 2.186 on keep two flag bits; older files of major 2 keep
    // every bit they stored.
    if (major < 2) flags &= 1;
    else if (atLeast(2, 186)) flags &= 3;
    sheet.flags = flags;
    sheet.blocks = B;
    if (withParts) P = sh.parts;
    if (B < 1 || B > LAYOUT_MAX_BLOCKS || P > LAYOUT_MAX_BLOCKS || P < B) return docReadFailed(), nullptr;
    sheet.items = P;
    const uint32_t size = PartRecordSize(major, minor, utf16);
    if (!docReadHolds(s, P, size)) return nullptr;
    for (uint32_t p = 0; p < P; ++p) {
      const bool read = utf16 ? ReadPart<true>(s, size, &parts[p], &partDesigns[p])
                              : ReadPart<false>(s, size, &parts[p], &partDesigns[p]);
      if (!read) return nullptr;
      if (p >= B && (parts[p].owner < 0 || parts[p].owner >= static_cast<int32_t>(B)))
        return docReadFailed(), nullptr;
      if (parts[p].next != 0 && (parts[p].next < static_cast<int32_t>(B) || parts[p].next >= static_cast<int32_t>(P)))
        return docReadFailed(), nullptr;
    }
    // Grids keep the limits of the stock records: a part of 32767 by 32767
    // labels would make every walk over the labels run for ever.
    if (!stkGridsFit(parts, P)) return docReadFailed(), nullptr;
  } else if (B < 1 || B > LAYOUT_MAX_BLOCKS) {
    return docReadFailed(), nullptr;
  }
  // 5. No-design flag: without adaptive designs every block's rows keep
  // their layout index as read.
  uint32_t noDesign;
  if (!docReadU16(s, &noDesign)) return nullptr;
  // 6. Build the layout on the stock the document carries for it, then put
  // the geometry as saved over the stock's.
  LAYOUTSETSTR* built = winSetupLayoutSet(parent, window, d, view, ref, -1, 0, 0, nullptr, &sheet, parts, 0, 0,
                                          nullptr, nullptr, reinterpret_cast<void*>(1), stockOffset, path, nullptr, 0,
                                          set, k, static_cast<int32_t>(linked));
  if (!built) return nullptr;
  LAYOUTSLOTSTR& slot = built->layouts[k];
  gxCopyString(slot.stockRef, ref, BLOCK_REF_CHARS);
  slot.paperColourSet = static_cast<int16_t>(head.paperColour);
  // The alternate sheet follows the primary one.
  {
    SHEETATTRSTR* attrs = slot.sheet[1].attributes;
    const uint32_t count = slot.sheet[1].attributeCount;
    slot.sheet[1] = slot.sheet[0];
    slot.sheet[1].attributes = attrs;
    slot.sheet[1].attributeCount = count;
    for (uint32_t p = 0; p < P && slot.blockDefs; ++p) slot.blockDefs[p].geometry[1] = slot.blockDefs[p].geometry[0];
  }
  // Files from major 3 on name each part's adaptive design, which becomes
  // the type of its block; before major 8 a part of no design is a block of
  // its own ("Unique_Block_" and its number). Files of major 8 carry their
  // stock in the document: every part keeps its stock's type (the design
  // file it names is kept with its block below). The type is what stocks
  // are matched by and what the quick-start defaults are kept under, and a
  // document read and saved again is the same file.
  for (uint32_t p = 0; major >= 3 && major < 8 && p < P && slot.blockDefs; ++p) {
    const bool none = partDesigns[p].empty() || partDesigns[p] == u"None";
    const std::u16string type = none ? kUniqueBlock + kvos::ToUtf16(std::to_string(p + 1)) : partDesigns[p];
    gxCopyString(slot.blockDefs[p].typeName, type.c_str(), BLOCK_NAME_CHARS);
  }
  // Each block keeps the design file its part names, to be written back
  // while no design is open for it.
  for (uint32_t b = 0; b < B; ++b)
    if (BLOCKSTR* block = mfBlock(built, k, static_cast<int32_t>(b))) {
      const bool none = major < 3 || partDesigns[b] == u"None";
      gxCopyString(block->designFile, none ? u"" : partDesigns[b].c_str(),
                   static_cast<int32_t>(std::size(block->designFile)));
    }
  // 8. Blocks.
  for (uint32_t b = 0; b < B; ++b) {
    SavedFields fields;
    if (atLeast(3, 189) && !ReadSavedFields(s, utf16, &fields)) return nullptr;
    BLOCKSTR* kept = mfBlock(built, k, static_cast<int32_t>(b));
    if (!kept || !KeepSavedFields(kept, fields)) return docReadFailed(), nullptr;
    if (!docReadBlockRows(d, s, built, k, static_cast<int32_t>(b), major, minor)) return nullptr;
    if (major < 8) {
      BLOCKSTR* block = mfBlock(built, k, static_cast<int32_t>(b));
      gxCopyString(block->stockRef, ref, BLOCK_REF_CHARS);
      gxCopyString(block->secondText, slot.blockDefs ? slot.blockDefs[0].name : u"", BLOCK_REF_CHARS);
    }
  }
  // 7. Older files without adaptive designs and without embedded stocks
  // get a stock of their own made from the layout as saved.
  if (major == 1 || (!atLeast(8, 100) && built->embeddedCount == 0 && NoDesignTypes(built)))
    if (!MakeLegacyStock(built, k)) return nullptr;
  // 9. Older files named their stocks outside the document.
  if (!atLeast(8, 100)) docEmbedDocumentStocks(built, 1);
  return built;
}

namespace {

// The index of the first entry whose name equals `name` without regard to
// case, or -1.
template <typename T>
int32_t FindByName(const T* entries, int32_t count, const GXCHAR* name) {
  for (int32_t i = 0; name && name[0] && i < count; ++i)
    if (entries[i].name && gxCompareStrings(entries[i].name, name, TRUE) == 0) return i;
  return -1;
}

// A choice by its saved name (first match, else 0), or without a saved
// name the index as read when it is in range, else 0.
template <typename T>
int32_t Choose(const T* entries, int32_t count, const GXCHAR* name, int32_t read) {
  if (name && name[0]) {
    const int32_t at = FindByName(entries, count, name);
    return at < 0 ? 0 : at;
  }
  return read >= 0 && read < count ? read : 0;
}

}  // namespace

void docResolveRowChoices(LAYOUTSETSTR* set, int32_t layout, DOCUMENTSTR*) {
  if (!set) return;
  for (int32_t n = 0; n < set->layoutCount; ++n) {
    if (layout >= 0 && n != layout) continue;
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      if (!block || !block->rows) continue;
      const MFDESIGNSTR* design = set->designs[n] ? set->designs[n][b] : nullptr;
      for (int32_t r = 0; r < block->designCount; ++r) {
        LABELDESIGNSTR& row = block->rows[r];
        // The choices as read stay in the row's other two sets.
        const MFSELECTIONSTR read = row.chosen;
        row.generated = read;
        row.proposed = read;
        row.chosen = MFSELECTIONSTR{};
        if (!design || design->layoutCount <= 0) continue;
        // The layout by its saved name, or by the name the design's
        // companion gives the saved index; else the first layout.
        const GXCHAR* layoutName = row.entryNames[0];
        if ((!layoutName || !layoutName[0]) && read.layout >= 0 && read.layout < design->layoutNames.count)
          layoutName = design->layoutNames.names[read.layout];
        const int32_t l = FindByName(design->layouts, design->layoutCount, layoutName);
        const MFLAYOUTSTR& chosen = design->layouts[l < 0 ? 0 : l];
        row.chosen.layout = l < 0 ? 0 : l;
        row.chosen.accent = Choose(chosen.accents, chosen.accentCount, row.entryNames[1], read.accent);
        row.chosen.font = Choose(chosen.fonts, chosen.fontCount, row.entryNames[2], read.font);
        const MFFONTSTR* font = chosen.fontCount > 0 ? &chosen.fonts[row.chosen.font] : nullptr;
        row.chosen.size = font ? Choose(font->sizes, font->sizeCount, row.entryNames[3], read.size) : 0;
        // The colour choice counts from 1 (0: none), while its stored name is
        // that of the entry at the index itself: the last scheme stores no
        // name and is known by its index, one past the list.
        row.chosen.colour = row.entryNames[4] && row.entryNames[4][0]
                                ? Choose(chosen.colours, chosen.colourCount, row.entryNames[4], read.colour)
                                : (read.colour >= 0 && read.colour <= chosen.colourCount ? read.colour : 0);
      }
    }
  }
}

int32_t docKeepSavedFields(LAYOUTSETSTR* set, int32_t layout, int32_t block, const int32_t* kinds,
                           const GXCHAR* const* names, int32_t count) {
  BLOCKSTR* b = set && layout >= 0 && layout < set->layoutCount ? mfBlock(set, layout, block) : nullptr;
  if (!b || block < 0 || count < 0 || (count && (!kinds || !names))) return 0;
  SavedFields fields;
  for (int32_t i = 0; i < count; ++i) fields.emplace_back(kinds[i], names[i] ? names[i] : u"");
  return KeepSavedFields(b, fields) ? 1 : 0;
}

void docRemapFieldLinks(LAYOUTSETSTR* set, int32_t layout, DOCUMENTSTR* d) {
  if (!set) return;
  for (int32_t n = 0; n < set->layoutCount; ++n) {
    if (layout >= 0 && n != layout) continue;
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      const MFDESIGNSTR* design = set->designs[n] ? set->designs[n][b] : nullptr;
      // Without an open design there is nothing to map onto: the block
      // keeps the list it was read with, and saving writes it back.
      if (!block || !design) continue;
      // The list the links were made against: the saved one, or the
      // design's ".dsf" list.
      SavedFields list;
      if (block->savedFields) {
        for (int32_t i = 0; i < block->savedFieldCount; ++i)
          list.emplace_back(block->savedFields[i].kind, block->savedFields[i].name);
      } else {
        for (int32_t i = 0; i < design->savedFields.count; ++i)
          list.emplace_back(design->savedFields.kinds[i], design->savedFields.names[i]);
      }
      if (!list.empty()) {
        std::vector<int32_t> map(list.size(), -1);
        for (size_t i = 0; i < list.size(); ++i)
          for (int32_t j = 0; j < design->fieldCount; ++j) {
            const MFDESIGNFIELDSTR& f = design->fields[j];
            if (f.kind == list[i].first && f.name && gxCompareStrings(f.name, list[i].second.c_str(), TRUE) == 0) {
              map[i] = j + 1;
              break;
            }
          }
        for (int32_t p = 0; d && p < d->pageCount; ++p) RemapObjects(d->pages[p].firstObject, n, b, map, false);
        // The objects each row keeps per side for its other variations
        // belong to this block and follow the same fields.
        for (int32_t r = 0; block->rows && r < block->designCount; ++r) {
          LABELDESIGNSTR& row = block->rows[r];
          for (int32_t v = 0; row.variations && v < row.variationCount; ++v) {
            RemapObjects(row.variations[v].frontObjects, n, b, map, true);
            RemapObjects(row.variations[v].backObjects, n, b, map, true);
          }
        }
      }
      // The design's own list is written from now on.
      DropSavedFields(block);
    }
  }
}
