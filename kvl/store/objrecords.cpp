// Object records: framing, head, tables and grids, lines, rectangles,
// ellipses and groups; old record sizes; colour marks.
#include "store/objrecords.h"

#include <algorithm>
#include <cstring>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "gxmemman/pool.h"
#include "store/fmtrecords.h"
#include "store/docui.h"
#include "store/objfields.h"
#include "store/objrecordsint.h"
#include "store/ownedptr.h"
#include "store/pageobjects.h"
#include "store/pararecords.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/textstore.h"
#include "doc/document.h"
#include "doc/objmarks.h"
#include "gxwin/gxwin.h"

namespace {

// Nesting of objects being read (groups, cells with text, inline objects).
thread_local int32_t g_readDepth = 0;

// Counts the reads nested on this thread and takes the count back on every way out, early returns
// included. The count already includes the object being read, so OBJ_MAX_NESTING levels pass and
// the next one is refused, the same limit ObjectFits applies to nested groups when writing.
struct DepthGuard {
  DepthGuard() { ++g_readDepth; }
  ~DepthGuard() { --g_readDepth; }
  bool tooDeep() const { return g_readDepth > OBJ_MAX_NESTING; }
};

// Bodies from 8.3 on: 8.3 and 9.0 pass, 8.2 does not.
bool V83(int32_t M, int32_t m) { return M > 8 || (M == 8 && m >= 3); }
// Exactly 8.1 and 8.2. A body of version 8.0 matches neither test and falls through to the older
// sizes.
bool V81(int32_t M, int32_t m) { return M == 8 && (m == 1 || m == 2); }

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers (objrecordsint.h)

void docObjVersion(const DOCUMENTSTR* document, int32_t* major, int32_t* minor) {
  *major = document->bodyMajor;
  *minor = document->bodyMinor;
}

// Clears the whole buffer first, so the fields a shorter old record lacks read as zero: with size
// 20 and capacity 24 the last four bytes stay 0. Bytes beyond the capacity are skipped, which
// leaves the stream at the start of the next record.
int32_t docObjReadRecord(GXFILE stream, uint8_t* buffer, uint32_t size, uint32_t capacity) {
  std::memset(buffer, 0, capacity);
  return docReadBytes(stream, buffer, size < capacity ? size : capacity) &&
         (size <= capacity || docObjSkip(stream, size - capacity));
}

// Moves forward by reading and dropping at most 256 bytes at a time: 600 bytes take steps of 256,
// 256 and 88. A failed read gives 0, and a count of zero succeeds without touching the stream.
int32_t docObjSkip(GXFILE stream, uint32_t n) {
  uint8_t scratch[256];
  while (n) {
    const uint32_t step = n < sizeof(scratch) ? n : sizeof(scratch);
    if (!docReadBytes(stream, scratch, step)) return 0;
    n -= step;
  }
  return 1;
}

// The same field function serves the writer here and the reader below, so both directions keep one
// order of fields. A change to it changes the stored layout for both.
void docPutCellBorderBytes(gxle::Writer& w, const CELLBORDERSTR& b) { docCellBorderFields(w, b); }

void docGetCellBorderBytes(gxle::Reader& r, CELLBORDERSTR* b) { docCellBorderFields(r, *b); }

void docPutMargins(gxle::Writer& w, const OBJECTSTR* o) { docMarginFields(w, *o); }

void docGetMargins(gxle::Reader& r, OBJECTSTR* o) { docMarginFields(r, *o); }

int32_t docObjWriteBuffer(GXFILE stream, const uint8_t* buffer, size_t n) {
  return docWriteBytes(stream, buffer, static_cast<uint32_t>(n));
}

// ---------------------------------------------------------------------------
// Versions

bool docObjReadsMarker(int32_t M, int32_t m) { return M >= 3 || (M == 2 && m <= 86); }

// Old heads lack fields at the end of OBJHEADSTR, two bytes for each rule that applies. Version
// 2.80 gives 22 bytes (no layout), 2.85 gives 20 (no secondFlags either) and 2.90 gives 18, which
// ends after design.
uint32_t docObjHeadSize(int32_t M, int32_t m) {
  uint32_t size = OBJ_HEAD_BYTES;
  if (M < 2 || (M == 2 && m > 80)) size -= 2;
  // Within major 5 only 5.0, 5.1 and 5.3 have the shorter head; 5.2 has the full one, so this
  // cannot become a plain "less than" test.
  if (M < 5 || (M == 5 && (m == 0 || m == 1 || m == 3))) size -= 2;
  if (M < 2 || (M == 2 && m >= 90)) size -= 2;
  return size;
}

// The size the file holds for the type record, not the size of the buffer it is read into. The
// newest versions are tested first, and each later test relies on the earlier ones having
// returned.
uint32_t docObjRecordSize(uint8_t type, int32_t M, int32_t m) {
  const bool v83 = V83(M, m), v81 = V81(M, m), old = M <= 2;
  switch (type) {
    case OBJ_TABLE:
      if (v83) return 16;
      if (v81) return 14;
      // Version 4.0 still has the 10-byte table record; 4.1 and later, up to 8.0, have 12.
      if (!old && (M > 4 || (M == 4 && m >= 1))) return 12;
      return 10;
    case OBJ_LINE:
      return OBJ_LINE_BYTES;
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE: {
      // An ellipse has no corner radii, which are two 16-bit values, so its record is 4 bytes
      // shorter than the rectangle's in every version.
      const uint32_t less = type == OBJ_ELLIPSE ? 4 : 0;
      if (v83) return 32 - less;
      if (v81) return 30 - less;
      if (!old) return 28 - less;
      if (M == 2 && m <= 81) return 28 - less;
      if (M == 2 && m <= 97) return 26 - less;
      return 24 - less;
    }
    case OBJ_GROUP:
      if (v83) return 24;
      if (v81) return 22;
      if (!old || m < 96) return 20;
      return 18;
    default:
      return docObjTextRecordSize(type, M, m);
  }
}

// ---------------------------------------------------------------------------
// Colour marks

void docMarkColorUsed(DOCUMENTSTR* d, const uint8_t* indexes, int32_t n) {
  // Marking is optional: without a document or indexes nothing happens. An index at or beyond the
  // colour count is passed over and the remaining ones are still handled.
  if (!d || !indexes) return;
  auto* colours = static_cast<GXCOLORTAB*>(d->colours.entries);
  for (int32_t i = 0; i < n; ++i) {
    if (!colours || indexes[i] >= d->colours.count) continue;
    uint16_t& f = colours[indexes[i]].flags;
    // Bit 0x1 is exchanged for 0x2, and 0x20 is cleared in either case: flags 0x21 become 0x02.
    // Marking the same entry again changes nothing, so records may share colours.
    if (f & 0x1) f = static_cast<uint16_t>((f & ~0x1) | 0x2);
    f &= static_cast<uint16_t>(~0x20);
  }
}

// Both colours of a shade are marked, whichever of them its pattern shows. A null array marks
// nothing.
void docMarkShadeColors(DOCUMENTSTR* d, const SHADESTR* shades, int32_t n) {
  for (int32_t i = 0; shades && i < n; ++i) {
    const uint8_t c[2] = {shades[i].color1, shades[i].color2};
    docMarkColorUsed(d, c, 2);
  }
}

void docMarkLineColors(DOCUMENTSTR* d, const BORDERLINESTR* lines, int32_t n) {
  for (int32_t i = 0; lines && i < n; ++i) docMarkColorUsed(d, &lines[i].color, 1);
}

// The array must hold four lines, because the count is fixed here and not passed by the caller.
void docMarkSideColors(DOCUMENTSTR* d, const BORDERLINESTR* sides) {
  docMarkLineColors(d, sides, 4);
}

void docMarkCellBorderColors(DOCUMENTSTR* d, const CELLBORDERSTR* borders, int32_t n) {
  for (int32_t i = 0; borders && i < n; ++i) {
    docMarkSideColors(d, borders[i].sides);
    docMarkShadeColors(d, &borders[i].shade, 1);
  }
}

// ---------------------------------------------------------------------------
// Head

void docBuildObjectHead(const OBJECTSTR* o, OBJHEADSTR* h) {
  // The casts cut silently, so position and size must have passed ObjectFits before this is
  // called; docWriteObject does that check first.
  h->type = o->type;
  // Only the low 16 bits of the flags are stored. When reading, docReadObject replaces just that
  // half and keeps the upper one.
  h->flags = static_cast<uint16_t>(o->flags);
  h->x = static_cast<int16_t>(o->x);
  h->y = static_cast<int16_t>(o->y);
  h->width = static_cast<int16_t>(o->width);
  // A table taller than the head holds is stored at the largest height;
  // the reader takes its height from its rows (docTallTableHeight).
  h->height = static_cast<int16_t>(o->type == OBJ_TABLE && o->height > OBJ_HEAD_TALL ? OBJ_HEAD_TALL : o->height);
  h->page = static_cast<int16_t>(o->page);
  h->value = static_cast<int16_t>(o->fieldNumber);
  h->design = static_cast<uint16_t>(o->design);
  h->block = static_cast<uint16_t>(o->block);
  h->secondFlags = static_cast<uint16_t>(o->designFlags);
  h->layout = static_cast<uint16_t>(o->layout);
}

// The buffer has room for the marker byte and the full head. The marker is written as 0, and
// docReadObject reads it without looking at its value. Both go out in one write, sized by the
// writer's position.
int32_t docWriteObjectHead(const OBJHEADSTR* h, GXFILE stream, int32_t marker) {
  uint8_t buf[1 + OBJ_HEAD_BYTES];
  gxle::Writer w(buf, sizeof(buf));
  if (marker) w.u8(0);
  docObjHeadFields(w, *h);
  return docObjWriteBuffer(stream, buf, w.pos());
}

// ---------------------------------------------------------------------------
// Writing

int32_t winCountChain(OBJECTSTR* chain) {
  // Gives -1 instead of letting the counter overflow on an extremely long chain; an empty chain
  // gives 0.
  int32_t n = 0;
  for (; chain; chain = chain->next)
    if (++n == INT32_MAX) return -1;
  return n;
}

// Stops at the first object that fails, with the records before it already in the stream. An empty
// chain succeeds and writes nothing.
int32_t docWriteObjectChain(DOCUMENTSTR* document, OBJECTSTR* first, GXFILE stream) {
  for (OBJECTSTR* o = first; o; o = o->next)
    if (!docWriteObject(document, o, stream)) return 0;
  return 1;
}

namespace {

bool FitsI16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Counts and widths of a grid and of the grids nested in its cells are
// stored as i16; grids nested deeper than the reader accepts are not
// written either.
bool GridFits(const TABLEGRIDSTR* grid, int32_t depth) {
  // The outermost grid has depth 0. The test on depth is the one docReadCellGrid makes, so a grid
  // that passes here is not refused for its nesting when it is read back.
  if (!grid || depth >= OBJ_MAX_GRID_NESTING) return false;
  if (grid->rows < 0 || grid->rows > INT16_MAX || grid->cells < 0 || grid->cells > INT16_MAX ||
      !FitsI16(grid->width))
    return false;
  for (int32_t c = 0; grid->cellArray && c < grid->cells; ++c) {
    const TABLECELLSTR& cell = grid->cellArray[c];
    // Only a cell with a nested grid actually attached is followed. One marked as a grid without
    // content does not count against the table, since docWriteCellGrid writes it as an empty cell.
    if ((cell.flags & TCF_KIND) == TCF_GRID && cell.content &&
        !GridFits(static_cast<const TABLEGRIDSTR*>(cell.content), depth + 1))
      return false;
  }
  return true;
}

// Whether the record of an object can hold its values: the head's position
// and size are i16 (a table's height may be larger: the head keeps the
// largest and the reader recomputes it from the rows), and so are a
// table's grid counts and widths and a group's member count.
bool ObjectFits(const OBJECTSTR* o, int32_t depth) {
  // Each group around an object adds one to depth, starting from 0. A member that does not fit
  // makes the whole group not fit, so nothing of the group is written.
  if (!o || depth >= OBJ_MAX_NESTING) return false;
  if (!FitsI16(o->x) || !FitsI16(o->y) || !FitsI16(o->width)) return false;
  if (o->type == OBJ_TABLE ? o->height < INT16_MIN : !FitsI16(o->height)) return false;
  if (o->type == OBJ_TABLE) {
    const auto* t = static_cast<const TABLEOBJSTR*>(o);
    // A table must have its first grid; the second is optional but is held to the same limits when
    // present.
    return t->grid && GridFits(t->grid, 0) && (!t->secondGrid || GridFits(t->secondGrid, 0));
  }
  if (o->type == OBJ_GROUP) {
    int32_t n = 0;
    for (const OBJECTSTR* m = static_cast<const GROUPSTR*>(o)->firstMember; m; m = m->next) {
      if (++n > INT16_MAX) return false;
      if (!ObjectFits(m, depth + 1)) return false;
    }
  }
  return true;
}

}  // namespace

bool docObjectFits(const OBJECTSTR* object) { return ObjectFits(object, 0); }

// Shows the message once, for the first object that does not fit, and looks no further. An empty
// chain fits.
bool docObjectChainFits(const OBJECTSTR* first) {
  for (const OBJECTSTR* o = first; o; o = o->next)
    if (!ObjectFits(o, 0)) {
      docErrorBox(OBJ_MSG_OUT_OF_RANGE);
      return false;
    }
  return true;
}

// Checked before the first byte of the record is written, so that a value
// that would be cut fails the write with its own message instead of giving
// a file that reads back other values (or that the reader refuses).
int32_t docWriteObject(DOCUMENTSTR* document, OBJECTSTR* object, GXFILE stream) {
  if (!object) return 0;
  if (!ObjectFits(object, 0)) {
    docErrorBox(OBJ_MSG_OUT_OF_RANGE);
    return 0;
  }
  OBJHEADSTR head;
  docBuildObjectHead(object, &head);
  // The head is only built here. Each record function writes it itself, directly before its type
  // record, so a record function that fails early leaves no lone head in the stream.
  switch (object->type) {
    case OBJ_TABLE: return docWriteTableRecord(document, &head, object, stream);
    case OBJ_LINE: return docWriteLineRecord(document, &head, object, stream);
    case OBJ_RECTANGLE: return docWriteRectRecord(document, &head, object, stream);
    case OBJ_ELLIPSE: return docWriteEllipseRecord(document, &head, object, stream);
    case OBJ_GROUP: return docWriteGroupRecord(document, &head, object, stream);
    default: return docWriteTextObject(document, &head, object, stream);
  }
}

// Writes the grid head, then all rows, then the cells, each cell followed at once by its own text
// or nested grid. docReadCellGrid depends on this order, since it reads a cell's content before
// the next cell.
int32_t docWriteCellGrid(DOCUMENTSTR* document, TABLEGRIDSTR* grid, GXFILE stream) {
  if (!grid) return 0;
  // Counts and widths are stored as i16: a grid beyond them cannot be
  // written (a cut value would give a file the reader refuses).
  if (grid->rows < 0 || grid->rows > INT16_MAX || grid->cells < 0 || grid->cells > INT16_MAX ||
      grid->width < INT16_MIN || grid->width > INT16_MAX)
    return 0;
  // From here to txtTableEndAccess a failure only clears ok, which ends the loops. Returning early
  // would leave the access open.
  txtTableBeginAccess(grid);
  int32_t ok = 1;
  // One buffer serves the grid head (6 bytes), the rows and the cells (18 bytes each), with a new
  // writer set at its start for each record.
  uint8_t buf[OBJ_ROW_BYTES];
  gxle::Writer head(buf, sizeof(buf));
  const DOCGRIDHEAD counts{static_cast<int16_t>(grid->rows), static_cast<int16_t>(grid->cells),
                           static_cast<int16_t>(grid->width)};
  docGridHeadFields(head, counts);
  ok = docObjWriteBuffer(stream, buf, head.pos());
  for (int32_t r = 0; ok && r < grid->rows; ++r) {
    gxle::Writer w(buf, sizeof(buf));
    docRowFields(w, grid->rowArray[r]);
    ok = docObjWriteBuffer(stream, buf, w.pos());
  }
  auto* borders = static_cast<CELLBORDERSTR*>(document->cellBorders.entries);
  for (int32_t c = 0; ok && c < grid->cells; ++c) {
    const TABLECELLSTR& cell = grid->cellArray[c];
    if (borders && cell.border >= 0 && cell.border < document->cellBorders.count)
      borders[cell.border].freeWord = 0;
    // A kind without its content is written as an empty cell, so that the
    // file never announces content it does not hold.
    uint16_t kind = cell.flags & TCF_KIND;
    if (!cell.content || (kind != TCF_STORE && kind != TCF_GRID)) kind = TCF_EMPTY;
    // A store made only because the caret entered the empty cell, and
    // still empty, holds nothing: the cell is written empty, as it was.
    if (kind == TCF_STORE && txtCellStoreIsBlank(&cell)) kind = TCF_EMPTY;
    // Puts the kind that is really written in place of the cell's own kind bits and drops bit
    // 0x8000, which the reader masks out as well. The cell in memory keeps its flags.
    const uint16_t flags = static_cast<uint16_t>(((cell.flags & ~TCF_KIND) | kind) & 0x7FFF);
    gxle::Writer w(buf, sizeof(buf));
    docCellFields(w, cell, flags);
    ok = docObjWriteBuffer(stream, buf, w.pos());
    if (ok && kind == TCF_STORE)
      ok = docWriteTextStore(static_cast<TEXTSTORESTR*>(cell.content), stream);
    else if (ok && kind == TCF_GRID)
      ok = docWriteCellGrid(document, static_cast<TABLEGRIDSTR*>(cell.content), stream);
  }
  txtTableEndAccess(grid);
  return ok;
}

// The head, the type record, the first grid and the second grid follow each other, and the first
// failure stops the rest. Without a first grid nothing is written.
int32_t docWriteTableRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                            GXFILE stream) {
  auto* t = static_cast<TABLEOBJSTR*>(object);
  if (!t->grid) return 0;
  uint8_t buf[OBJ_TABLE_BYTES];
  gxle::Writer w(buf, sizeof(buf));
  // The first word is 1 when a second grid follows. The reader tests its lowest bit to decide
  // whether to read another grid, so it must agree with what is written below.
  const DOCTABLEWORDS words{static_cast<uint16_t>(t->secondGrid ? 1 : 0), static_cast<uint16_t>(t->word)};
  docTableFields(w, *t, words);
  return docWriteObjectHead(head, stream, 1) && docObjWriteBuffer(stream, buf, w.pos()) &&
         docWriteCellGrid(document, t->grid, stream) &&
         (!t->secondGrid || docWriteCellGrid(document, t->secondGrid, stream));
}

int32_t docWriteLineRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                           GXFILE stream) {
  auto* l = static_cast<LINEOBJSTR*>(object);
  docMarkColorUsed(document, &l->colour, 1);
  uint8_t buf[OBJ_LINE_BYTES];
  gxle::Writer w(buf, sizeof(buf));
  docLineObjFields(w, *l);
  return docWriteObjectHead(head, stream, 1) && docObjWriteBuffer(stream, buf, w.pos());
}

namespace {

// Rectangles and ellipses share this code; the flag passed to docShapeFields tells them apart. The
// buffer has the rectangle's 32 bytes, the larger of the two, and the writer's position gives the
// length really written.
int32_t WriteShape(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                   GXFILE stream, bool rectangle) {
  auto* s = static_cast<SHAPEOBJSTR*>(object);
  docMarkShadeColors(document, &s->fill, 1);
  docMarkLineColors(document, &s->outline, 1);
  uint8_t buf[OBJ_RECT_BYTES];
  gxle::Writer w(buf, sizeof(buf));
  docShapeFields(w, *s, rectangle);
  return docWriteObjectHead(head, stream, 1) && docObjWriteBuffer(stream, buf, w.pos());
}

}  // namespace

int32_t docWriteRectRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                           GXFILE stream) {
  return WriteShape(document, head, object, stream, true);
}

int32_t docWriteEllipseRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                              GXFILE stream) {
  return WriteShape(document, head, object, stream, false);
}

namespace {

// Members of a group, or -1 beyond the 0x7FFF an i16 count holds.
int32_t ChainLength(const OBJECTSTR* first) {
  int32_t n = 0;
  for (; first; first = first->next)
    if (++n > 0x7FFF) return -1;
  return n;
}

// A table smaller than n rules counts as absent, which keeps the loops over n entries inside the
// block. docWriteGroupRecord and docWriteGroupAnchors both ask this, so the stored rule count and
// the rules that follow agree.
bool HasAnchorTable(const GROUPSTR* g, int32_t n) {
  return g->anchors && vmSize(g->anchors) >= static_cast<uint32_t>(n) * sizeof(GROUPANCHORSTR);
}

}  // namespace

// Writes one rule for each member. Without a usable table it writes nothing and still succeeds,
// matching the rule count of 0 in the group record.
int32_t docWriteGroupAnchors(DOCUMENTSTR*, OBJECTSTR* group, GXFILE stream) {
  auto* g = static_cast<GROUPSTR*>(group);
  const int32_t n = ChainLength(g->firstMember);
  if (n < 0) return 0;
  if (!HasAnchorTable(g, n)) return 1;
  int32_t k = 0;
  // A member pointer means nothing in a file, so done is borrowed for the member's place in the
  // chain: in a group A, B, C the rule for C gets 2. docReadGroupRecord turns the number back into
  // a pointer.
  for (OBJECTSTR* m = g->firstMember; m && k < n; m = m->next, ++k)
    for (int32_t i = 0; i < n; ++i)
      if (g->anchors[i].member == m) g->anchors[i].done = k;
  int32_t ok = 1;
  // The loop runs to the end even after a failed write, because done has to be set back to 0 in
  // every rule; only the writing stops.
  for (int32_t i = 0; i < n; ++i) {
    GROUPANCHORSTR& a = g->anchors[i];
    uint8_t buf[OBJ_ANCHOR_BYTES];
    gxle::Writer w(buf, sizeof(buf));
    docAnchorFields(w, a);
    a.done = 0;
    if (ok) ok = docObjWriteBuffer(stream, buf, w.pos());
  }
  return ok;
}

int32_t docWriteGroupRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                            GXFILE stream) {
  auto* g = static_cast<GROUPSTR*>(object);
  const int32_t n = ChainLength(g->firstMember);
  if (n < 0) return 0;
  uint8_t buf[OBJ_GROUP_BYTES];
  gxle::Writer w(buf, sizeof(buf));
  // The rule count is either the member count or 0. The reader refuses any other value.
  const DOCGROUPCOUNTS counts{static_cast<int16_t>(n), static_cast<int16_t>(HasAnchorTable(g, n) ? n : 0)};
  docGroupFields(w, *g, counts);
  // The rules go before the members, so when reading they are loaded first and can be tied to each
  // member as it arrives.
  return docWriteObjectHead(head, stream, 1) && docObjWriteBuffer(stream, buf, w.pos()) &&
         docWriteGroupAnchors(document, g, stream) &&
         docWriteObjectChain(document, g->firstMember, stream);
}

// ---------------------------------------------------------------------------
// Reading

void docLinkObjectAfter(PAGESTR* page, OBJECTSTR* last, OBJECTSTR* object) {
  // The object becomes the end of the list, so last must be the current tail, or null only when
  // the page has no objects. Any other object would lose what followed it, because next is set to
  // null.
  object->previous = last;
  object->next = nullptr;
  if (last)
    last->next = object;
  else
    page->firstObject = object;
}

OBJECTSTR* docReadPageObject(DOCUMENTSTR* document, PAGESTR* page, GXFILE stream, GXCSTR path) {
  OBJECTSTR* object = docReadObject(document, stream, path);
  if (!object) return nullptr;
  // Without a page the object is returned unlinked and the caller holds the only pointer to it.
  // With one, the list is walked to its tail, so the objects keep the order of the file.
  if (page) {
    OBJECTSTR* last = page->firstObject;
    while (last && last->next) last = last->next;
    docLinkObjectAfter(page, last, object);
  }
  int32_t M, m;
  docObjVersion(document, &M, &m);
  // Bodies before 8.2 hold field references in an older form: 8.1 is mapped, 8.2 is not.
  if (M < 8 || (M == 8 && m < 2)) mrgMapLegacyObjectFields(document, object);
  return object;
}

// Reads the marker, the head and the type record, then copies the head's values into the new
// object. The type readers therefore cannot rely on the object's own position or size and take
// them from the head they are given.
OBJECTSTR* docReadObject(DOCUMENTSTR* document, GXFILE stream, GXCSTR path) {
  DepthGuard depth;
  if (depth.tooDeep()) {
    docErrorBox(DOC_MSG_READ_ERROR);
    return nullptr;
  }
  int32_t M, m;
  docObjVersion(document, &M, &m);
  // Bodies up to 2.86 within major 2 have the marker byte, 2.87 to the end of major 2 do not, and
  // from 3.0 it is there again. Reading it in the wrong version would shift everything after it by
  // one byte.
  if (docObjReadsMarker(M, m)) {
    uint8_t marker;
    if (!docReadBytes(stream, &marker, 1)) return nullptr;
  }
  uint8_t buf[OBJ_HEAD_BYTES];
  if (!docObjReadRecord(stream, buf, docObjHeadSize(M, m), sizeof(buf))) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  OBJHEADSTR h;
  docObjHeadFields(r, h);
  // Bits 0x10 and 0x20 are never taken from the file: stored flags of 0x35 arrive as 0x05.
  h.flags &= static_cast<uint16_t>(~0x30);
  // These versions have no second flags in the head (see docObjHeadSize) and keep one of them in
  // the top bit of design. A stored design of 0x8003 becomes design 3 with secondFlags 1.
  if (M < 2 || (M == 2 && m > 80)) {
    h.secondFlags = 0;
    if (h.design & 0x8000) {
      h.design &= 0x7FFF;
      h.secondFlags = 1;
    }
  }
  OBJECTSTR* o = nullptr;
  switch (h.type) {
    case OBJ_TABLE: o = docReadTableRecord(document, &h, stream, path); break;
    case OBJ_LINE: o = docReadLineRecord(document, &h, stream, path); break;
    case OBJ_RECTANGLE: o = docReadRectRecord(document, &h, stream, path); break;
    case OBJ_ELLIPSE: o = docReadEllipseRecord(document, &h, stream, path); break;
    case OBJ_GROUP: o = docReadGroupRecord(document, &h, stream, path); break;
    case OBJ_TEXTFRAME:
    case OBJ_PICTURE:
    case OBJ_TEXTEFFECT:
    case OBJ_OLE:
    case OBJ_BARCODE:
    case OBJ_CIRCTEXT: o = docReadTextObject(document, &h, stream, path); break;
    default: return nullptr;  // type 0, 9 and above 12
  }
  if (!o) return nullptr;
  o->type = static_cast<uint8_t>(h.type);
  // Replaces only the low 16 bits, so whatever the type reader put into the upper half survives.
  o->flags = (o->flags & ~0xFFFFu) | h.flags;
  o->x = h.x;
  o->y = h.y;
  o->width = h.width;
  o->height = h.height;
  o->page = h.page;
  o->fieldNumber = h.value;
  o->design = h.design;
  o->block = h.block;
  o->designFlags = h.secondFlags;
  // The bound mark is not stored: an object that names a part stands for it.
  if (o->fieldNumber != 0) o->designFlags |= OBJMARK_BOUND;
  o->layout = h.layout;
  // Has to come after the type record is read, because the height is built from the margins and
  // rows it loaded.
  if (o->type == OBJ_TABLE && h.height == OBJ_HEAD_TALL) o->height = docTallTableHeight(o);
  return o;
}

// Adds in 64 bits so that many rows cannot overflow, then clamps. Margins of 100 and 100 with
// 1,000 rows of 50 give 50,200; rows and margins adding up to 20,000 give 32,767. A missing grid
// also ends at OBJ_HEAD_TALL.
int32_t docTallTableHeight(const OBJECTSTR* o) {
  const TABLEGRIDSTR* grid = o ? static_cast<const TABLEOBJSTR*>(o)->grid : nullptr;
  int64_t height = o ? int64_t{o->marginTop} + o->marginBottom : 0;
  for (int32_t r = 0; grid && grid->rowArray && r < grid->rows; ++r) height += grid->rowArray[r].height;
  return static_cast<int32_t>(std::clamp<int64_t>(height, OBJ_HEAD_TALL, INT32_MAX));
}

TABLEGRIDSTR* docReadCellGrid(DOCUMENTSTR* document, GXFILE stream, GXCSTR path,
                              int32_t ownerKind, void* owner, int32_t x, int32_t width,
                              int32_t depth) {
  uint8_t buf[OBJ_ROW_BYTES];
  if (!docReadBytes(stream, buf, OBJ_GRID_HEAD_BYTES)) return nullptr;
  gxle::Reader head(buf, OBJ_GRID_HEAD_BYTES);
  DOCGRIDHEAD counts{};
  docGridHeadFields(head, counts);  // the stored layout width is not used
  const int16_t rows = counts.rows, cells = counts.cells;
  if (rows < 0 || cells < 0 || depth >= OBJ_MAX_GRID_NESTING) {
    docErrorBox(OBJ_MSG_INVALID_TABLE);
    return nullptr;
  }
  // The guard owns the grid until the release at the end, so every early return below frees it
  // with the cells read so far.
  DocGridPtr owned(txtAllocTableGrid(document, rows, cells));
  TABLEGRIDSTR* grid = owned.get();
  if (!grid) return nullptr;
  grid->ownerKind = ownerKind;
  grid->owner = owner;
  grid->left = x;
  grid->width = width;
  // A damaged grid: the table message; the guard frees what was read.
  auto invalid = [] {
    docErrorBox(OBJ_MSG_INVALID_TABLE);
    return nullptr;
  };
  for (int32_t i = 0; i < rows; ++i) {
    if (!docReadBytes(stream, buf, OBJ_ROW_BYTES)) return nullptr;
    gxle::Reader r(buf, OBJ_ROW_BYTES);
    docRowFields(r, grid->rowArray[i]);
  }
  // The rows must be linked once all of them are read and before the cells, because the checks
  // below and the search for a cell's row use firstCell, a pointer the file cannot supply.
  if (!docLinkTableRows(grid)) return invalid();
  // Every cell must belong to a row: the rows' counts add up to the total.
  if (rows) {
    // With rows of 3 and 2 cells and a total of 5, the last row starts at cell 3 and ends at 5,
    // the end of the array. Any other sum would leave cells without a row or rows reaching past
    // the array.
    const TABLEROWSTR& lastRow = grid->rowArray[rows - 1];
    if (lastRow.firstCell + lastRow.cellCount != grid->cellArray + cells) return invalid();
  } else if (cells) {
    return invalid();
  }
  const int32_t borderCount = document->cellBorders.count;
  int32_t rowOf = 0;  // the row of cell c
  for (int32_t c = 0; c < cells; ++c) {
    // Cells come in row order, so rowOf only moves forward. The loop passes over rows without
    // cells, and the bound keeps it on the last row at most.
    while (rowOf < rows - 1 && grid->cellArray + c >= grid->rowArray[rowOf].firstCell + grid->rowArray[rowOf].cellCount)
      ++rowOf;
    if (!docReadBytes(stream, buf, OBJ_CELL_BYTES)) return nullptr;
    gxle::Reader r(buf, OBJ_CELL_BYTES);
    TABLECELLSTR& cell = grid->cellArray[c];
    uint16_t flags = 0;
    docCellFields(r, cell, flags);
    flags &= 0x7FFF;
    const uint16_t kind = flags & TCF_KIND;
    // The kind bits stay clear until the content is attached, so a failure in between frees a cell
    // that claims no content.
    cell.flags = static_cast<uint16_t>(flags & ~TCF_KIND);
    // The border must name an entry of the document's border table, which therefore has to be
    // loaded before any table is read.
    if (cell.border < 0 || cell.border >= borderCount) return invalid();
    if (kind == TCF_STORE) {
      // The store belongs to the guard while its text is read and passes to the cell only when
      // that succeeds.
      DocPoolPtr<TEXTSTORESTR> store(static_cast<TEXTSTORESTR*>(vpAlloc(document->pools[0], sizeof(TEXTSTORESTR))));
      if (!store || !docReadTextStore(document, store.get(), TS_KIND_CELL, grid, stream, path)) return nullptr;
      cell.content = store.release();
      cell.flags |= TCF_STORE;
    } else if (kind == TCF_GRID) {
      // A nested grid stands inside its holder cell's lines, where the layout
      // puts it: given the holder's full width, the first layout would scale
      // its cells down by inner / full width on every open.
      const TABLEROWSTR& holderRow = grid->rowArray[rowOf];
      int32_t lines[2] = {0, 0};
      const int32_t inner = txtCellInnerWidth(document, &holderRow,
                                              static_cast<int32_t>(&cell - holderRow.firstCell), lines);
      // The nested grid starts after the holder's left line: a cell at x 200 with a left line of
      // 10 puts it at 210. The raised depth is what ends the recursion on a file that nests too
      // deeply.
      TABLEGRIDSTR* nested = docReadCellGrid(document, stream, path, TG_OWNER_GRID, grid,
                                             cell.x + lines[0], inner, depth + 1);
      if (!nested) return nullptr;
      cell.content = nested;
      cell.flags |= TCF_GRID;
    } else if (kind != TCF_EMPTY) {
      return invalid();
    }
  }
  return owned.release();
}

OBJECTSTR* docReadTableRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                              GXCSTR path) {
  int32_t M, m;
  docObjVersion(document, &M, &m);
  uint8_t buf[OBJ_TABLE_BYTES];
  auto owned = docObjReadTypeRecord<TABLEOBJSTR>(document, OBJ_TABLE, stream, buf);
  TABLEOBJSTR* t = owned.get();
  if (!t) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  DOCTABLEWORDS words{};  // the first type-data word is not read back
  docTableFields(r, *t, words);
  const uint16_t second = words.secondGrid;
  // The grid lies inside the table's margins. A head with x 100 and width 1,000 and margins of 20
  // and 30 gives x 120 and width 950. The head is used because the object's own position is not
  // filled in yet.
  const int32_t x = head->x + t->marginLeft;
  const int32_t width = head->width - t->marginLeft - t->marginRight;
  t->grid = docReadCellGrid(document, stream, path, TG_OWNER_TABLE, t, x, width, 0);
  if (!t->grid) return nullptr;
  // Only bodies from 4.3 on can hold a second grid; in older ones the bit is ignored. It is laid
  // out at the same place and width as the first.
  if ((M > 4 || (M == 4 && m >= 3)) && (second & 1)) {
    t->secondGrid = docReadCellGrid(document, stream, path, TG_OWNER_TABLE, t, x, width, 0);
    if (!t->secondGrid) return nullptr;
  }
  return owned.release();
}

OBJECTSTR* docReadLineRecord(DOCUMENTSTR* document, OBJHEADSTR*, GXFILE stream, GXCSTR) {
  uint8_t buf[OBJ_LINE_BYTES];
  auto owned = docObjReadTypeRecord<LINEOBJSTR>(document, OBJ_LINE, stream, buf);
  if (!owned) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  docLineObjFields(r, *owned);
  return owned.release();
}

namespace {

// First-generation shapes (major 2 and below) keep a 2-byte packed shade:
// margins, packed shade, outline, then (rectangles) the two radii, then the
// two words as far as the record reaches.
OBJECTSTR* ReadShape(DOCUMENTSTR* document, GXFILE stream, uint8_t type) {
  int32_t M, m;
  docObjVersion(document, &M, &m);
  uint8_t buf[OBJ_RECT_BYTES];
  auto owned = docObjReadTypeRecord<SHAPEOBJSTR>(document, type, stream, buf);
  SHAPEOBJSTR* s = owned.get();
  if (!s) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  // The old layout differs in the shade and so cannot go through docShapeFields. The reads below
  // must keep this order, since each starts where the one before it ended.
  if (M <= 2) {
    docGetMargins(r, s);
    uint8_t packed[2];
    r.bytes(packed, 2);
    s->fill = docConvertPackedShade(packed);
    docGetLine(r, &s->outline);
    if (type == OBJ_RECTANGLE) {
      r.i16(&s->radiusX);
      r.i16(&s->radiusY);
    }
    r.u16(&s->wordA);
    r.u16(&s->wordB);
  } else {
    docShapeFields(r, *s, type == OBJ_RECTANGLE);
  }
  // Runs for shapes of every version, after the fill has been read in either form. If it fails,
  // the guard frees the shape.
  if (!docConvertShade(document, &s->fill)) return nullptr;
  return owned.release();
}

}  // namespace

OBJECTSTR* docReadRectRecord(DOCUMENTSTR* document, OBJHEADSTR*, GXFILE stream, GXCSTR) {
  return ReadShape(document, stream, OBJ_RECTANGLE);
}

OBJECTSTR* docReadEllipseRecord(DOCUMENTSTR* document, OBJHEADSTR*, GXFILE stream, GXCSTR) {
  return ReadShape(document, stream, OBJ_ELLIPSE);
}

// Leaves the stored ordinals in done; the member pointers are filled in by docReadGroupRecord as
// the members arrive. One bad rule rejects the whole array, which the guard then frees.
void* docReadGroupAnchors(DOCUMENTSTR* document, int32_t n, GXFILE stream) {
  DocPoolPtr<GROUPANCHORSTR> anchors(static_cast<GROUPANCHORSTR*>(
      vpAlloc(document->pools[0], static_cast<uint32_t>(n) * sizeof(GROUPANCHORSTR))));
  if (!anchors) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t buf[OBJ_ANCHOR_BYTES];
    if (!docReadBytes(stream, buf, sizeof(buf))) return nullptr;
    gxle::Reader r(buf, sizeof(buf));
    GROUPANCHORSTR& a = anchors.get()[i];
    docAnchorFields(r, a);
    // The ordinal and the reference of every rule name members of this group.
    bool valid = a.done >= 0 && a.done < n;
    for (const auto& rule : a.rules)
      if (rule[1] < 0 || rule[1] >= n) valid = false;
    if (!valid) {
      docErrorBox(DOC_MSG_READ_ERROR);
      return nullptr;
    }
  }
  return anchors.release();
}

OBJECTSTR* docReadGroupRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                              GXCSTR path) {
  uint8_t buf[OBJ_GROUP_BYTES];
  auto owned = docObjReadTypeRecord<GROUPSTR>(document, OBJ_GROUP, stream, buf);
  GROUPSTR* g = owned.get();
  if (!g) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  DOCGROUPCOUNTS counts{};
  docGroupFields(r, *g, counts);
  const int16_t n = counts.members;
  // There is either no rule or exactly one per member, so a group of 3 may announce 0 or 3 rules.
  // This is what lets the code below use n for both arrays.
  if (n < 0 || (counts.rules != 0 && counts.rules != n)) {
    docErrorBox(DOC_MSG_READ_ERROR);
    return nullptr;
  }
  if (counts.rules) {
    g->anchors = static_cast<GROUPANCHORSTR*>(docReadGroupAnchors(document, n, stream));
    if (!g->anchors) return nullptr;
  }
  // Freeing the group frees the members read so far and the rules.
  OBJECTSTR* last = nullptr;
  for (int32_t k = 0; k < n; ++k) {
    OBJECTSTR* member = docReadObject(document, stream, path);
    if (!member) return nullptr;
    // Set after docReadObject has returned, because that function overwrites the low flag bits
    // with those of the head.
    member->flags |= OF_GROUP_MEMBER;
    // For every member, previous names the group and not the member before it, so a group's chain
    // can be followed forwards only.
    member->previous = g;
    if (last)
      last->next = member;
    else
      g->firstMember = member;
    last = member;
    // Counts only members already linked, so the count matches the chain even when a later member
    // fails and the group is freed.
    ++g->memberCount;
    // Ties the rules to the member just read: a rule stored with ordinal 2 gets its pointer when k
    // is 2, the third member. Its done then returns to 0, the value the writer also leaves behind.
    for (int32_t i = 0; g->anchors && i < n; ++i)
      if (!g->anchors[i].member && g->anchors[i].done == k) {
        g->anchors[i].member = member;
        g->anchors[i].done = 0;
      }
  }
  // Taken from the head, since docReadObject fills in the group's own x and y only after this
  // returns.
  g->originX = head->x + g->marginLeft;
  g->originY = head->y + g->marginTop;
  return owned.release();
}
