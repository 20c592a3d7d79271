// Deep copies of design objects (see objclone.h).
#include "store/objclone.h"

#include <cstring>
#include <memory>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/sectionpage.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gxwin.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "store/fmtcopy.h"
#include "text/fmttables.h"
#include "store/pararecords.h"
#include "text/colorremap.h"
#include "text/framestore.h"
#include "text/tablegrid.h"
#include "text/textstore.h"

namespace {

// Frees a half-made copy through the type's own release.
struct ObjectFree {
  // Freeing needs the document the copy was made in, so the deleter carries it. Each clone
  // function builds it with the target, not the source.
  DOCUMENTSTR* document;
  void operator()(OBJECTSTR* o) const { objFree(document, o); }
};
using OwnedObject = std::unique_ptr<OBJECTSTR, ObjectFree>;

// A byte copy of the record with everything that ties it to a place in a
// page or to the source's caches cleared.
OBJECTSTR* CopyRecord(DOCUMENTSTR* target, const OBJECTSTR* object) {
  // The size depends on the object's type, so the byte copy takes in the type's own fields as well
  // as the common ones. A size of 0 means there is no record to copy, and the clone fails.
  const uint32_t size = objRecordSize(object->type);
  if (!size) return nullptr;
  auto* copy = static_cast<OBJECTSTR*>(vpAlloc(target->pools[0], size));
  if (!copy) return nullptr;
  // Pointers in the type's own part still name the source's data after this copy. Each caller must
  // clear them before its first return, because a failed copy goes through objFree, which would
  // otherwise release what the source still uses.
  std::memcpy(static_cast<void*>(copy), object, size);
  copy->page = -1;
  copy->next = copy->previous = nullptr;
  copy->holdingStore = nullptr;
  copy->holdingParagraph = nullptr;
  copy->holdingLine = 0;
  copy->trackingDisplay = 0;
  // The outline was copied as a pointer and belongs to the source object.
  copy->wrapOutline = nullptr;
  return copy;
}

// Null text gives null and leaves ok untouched, so a null result alone is no failure and callers
// test ok instead. The flag is only ever lowered here, which lets a caller run several copies and
// check once at the end.
char16_t* CopyText(DOCUMENTSTR* target, const char16_t* text, bool* ok) {
  if (!text) return nullptr;
  uint32_t n = 0;
  while (text[n]) {
    // The limit also keeps the 32-bit size below from wrapping: at most 0x7FFFFFF characters plus
    // the terminator make 0x8000000 * 2 = 0x10000000 bytes.
    if (++n > 0x7FFFFFF) {  // a string past any record's limit is not copied
      *ok = false;
      return nullptr;
    }
  }
  auto* copy = static_cast<char16_t*>(vpAlloc(target->pools[0], (n + 1) * 2));
  if (!copy) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(copy, text, size_t(n) * 2);
  copy[n] = 0;
  return copy;
}

// Turns the source's colour numbers into the target's in place. It stops at the first failure, so
// after false the border may be half converted and must be thrown away with the copy that holds
// it.
bool RemapCellBorder(DOCUMENTSTR* source, DOCUMENTSTR* target, CELLBORDERSTR* border) {
  return txtRemapBoxLineColors(source, target, border->sides) &&
         txtRemapShadeColors(source, target, &border->shade, 1);
}

// Works in place like RemapCellBorder, with the same rule after a failure. Text frames and
// circular text share it.
bool RemapFrameAttrs(DOCUMENTSTR* source, DOCUMENTSTR* target, FRAMEATTRSTR* attrs) {
  return txtRemapShadeColors(source, target, &attrs->shade1, 1) &&
         txtRemapShadeColors(source, target, &attrs->shade2, 1);
}

// ---------------------------------------------------------------------------
// Text frames.

OBJECTSTR* CloneFrame(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object,
                      int32_t withText) {
  auto* src = static_cast<const TEXTFRAMESTR*>(object);
  OwnedObject copy(CopyRecord(target, object), ObjectFree{target});
  if (!copy) return nullptr;
  auto* f = static_cast<TEXTFRAMESTR*>(copy.get());
  // Cleared before anything can fail, so that releasing a half-made copy does not free the
  // source's text.
  f->store = nullptr;
  f->entry = 0;  // the copy's store is its own, shown from its first entry
  if (src->store) {
    // The new store names f as its owner. That address stays good because release() below hands
    // out the same record.
    f->store = txtCloneStore(target, TS_KIND_FRAME, f, source, src->store, src->entry, withText);
    if (!f->store) return nullptr;
  }
  // Colour numbers are indexes into a document's own table, so they are converted only when the
  // copy changes documents.
  if (target != source &&
      (!RemapCellBorder(source, target, &f->border) || !RemapFrameAttrs(source, target, &f->attrs)))
    return nullptr;
  return copy.release();
}

// ---------------------------------------------------------------------------
// Tables.

bool CopyCell(DOCUMENTSTR* target, DOCUMENTSTR* source, const TABLECELLSTR& from, TABLECELLSTR* to,
              TABLEGRIDSTR* grid, int32_t flags, int32_t depth) {
  *to = from;
  // The shallow copy brought the source's content pointer and kind. Both are taken out until the
  // copy has content of its own, so that freeing the grid after a failure does not reach the
  // source's store or nested grid.
  to->content = nullptr;
  to->flags = static_cast<uint16_t>(from.flags & ~TCF_KIND);
  if (target != source) {
    // The border is an index into the source's table of cell borders. Its entry is copied out,
    // recoloured and interned in the target, and the cell takes the index found there. The index
    // must fit the signed 16-bit field, hence the limit of 0x7FFF.
    if (from.border < 0 || from.border >= source->cellBorders.count) return false;
    CELLBORDERSTR border = source->cellBorders.entries[from.border];
    if (!RemapCellBorder(source, target, &border)) return false;
    const int32_t index = docInternCellBorder(target, &border);
    if (index < 0 || index > 0x7FFF) return false;
    to->border = static_cast<int16_t>(index);
  }
  switch (from.flags & TCF_KIND) {
    case TCF_STORE:
      to->flags |= TCF_STORE;
      // Without bit 1 the cell stays a text cell but has no store, which copies the table's shape
      // without its text.
      if ((flags & 1) && from.content) {
        to->content = txtCloneStore(target, TS_KIND_CELL, grid, source,
                                    static_cast<const TEXTSTORESTR*>(from.content), 0, 1);
        if (!to->content) return false;
      }
      return true;
    case TCF_GRID: {
      // A grid cell without content comes out with no kind at all, since the kind is put back only
      // once the nested copy exists.
      if (!from.content) return true;
      // This recurses through docCopyTableGrid, which calls back here for each nested cell. The
      // depth grows by one per level and is checked there.
      TABLEGRIDSTR* nested = docCopyTableGrid(target, source, static_cast<const TABLEGRIDSTR*>(from.content),
                                              TG_OWNER_GRID, grid, flags, depth + 1);
      if (!nested) return false;
      // The nested grid's left edge is taken from the cell that holds it, replacing the value
      // copied from the source grid.
      nested->left = from.x;
      to->content = nested;
      to->flags |= TCF_GRID;
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

// Copies one cell into a grid that already exists; that grid becomes the owner of the copied store
// or nested grid. On 0 the destination may already be partly overwritten. Nesting is counted from
// 0 here, whatever the depth of the given grid.
int32_t docCopyTableCell(DOCUMENTSTR* target, DOCUMENTSTR* source, TABLEGRIDSTR* grid, const TABLECELLSTR* from,
                         TABLECELLSTR* to, int32_t flags) {
  if (!target || !source || !grid || !from || !to) return 0;
  return CopyCell(target, source, *from, to, grid, flags, 0) ? 1 : 0;
}

// Allocates a grid of the same size, rebuilds the row pointers, then copies the cells one by one.
// The result belongs to the owner passed in, and on failure everything made so far is freed and
// null returned. The depth limit ends the recursion for grids nested too deeply or in a loop.
TABLEGRIDSTR* docCopyTableGrid(DOCUMENTSTR* target, DOCUMENTSTR* source, const TABLEGRIDSTR* grid,
                               int32_t ownerKind, void* owner, int32_t flags, int32_t depth) {
  if (!grid || depth >= OBJ_MAX_GRID_NESTING || grid->rows < 0 || grid->cells < 0 ||
      (grid->rows && !grid->rowArray) || (grid->cells && !grid->cellArray))
    return nullptr;
  TABLEGRIDSTR* copy = txtAllocTableGrid(target, grid->rows, grid->cells);
  if (!copy) return nullptr;
  copy->ownerKind = ownerKind;
  copy->owner = owner;
  copy->left = grid->left;
  copy->width = grid->width;
  // Rows point into the cell array: the copy's rows point at the same
  // places of the new array.
  for (int32_t r = 0; r < grid->rows; ++r) {
    const TABLEROWSTR& row = grid->rowArray[r];
    TABLEROWSTR& to = copy->rowArray[r];
    to = row;
    // The row was copied whole and still points into the source's cells. It stays null until its
    // range has been checked.
    to.firstCell = nullptr;
    if (row.firstCell) {
      const ptrdiff_t at = row.firstCell - grid->cellArray;
      // The row's cells must lie inside the array. In a grid of 9 cells, a row starting at cell 6
      // with 3 cells passes (6 + 3 = 9), while one with 4 cells fails (10 > 9). A row starting at
      // 9 passes only if it has no cells.
      if (at < 0 || at > grid->cells || row.cellCount < 0 || at + row.cellCount > grid->cells) {
        txtFreeTableGrid(copy);
        return nullptr;
      }
      to.firstCell = copy->cellArray + at;
    }
  }
  for (int32_t c = 0; c < grid->cells; ++c) {
    if (!CopyCell(target, source, grid->cellArray[c], &copy->cellArray[c], copy, flags, depth)) {
      txtFreeTableGrid(copy);
      return nullptr;
    }
  }
  return copy;
}

// Copies the record and then its one or two grids. No colours are converted at this level: the
// borders hang on the cells, and CopyCell moves them to the target.
OBJECTSTR* docCopyTableObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* table,
                              int32_t flags) {
  if (!table || table->type != OBJ_TABLE) return nullptr;
  auto* src = static_cast<TABLEOBJSTR*>(table);
  OwnedObject copy(CopyRecord(target, table), ObjectFree{target});
  if (!copy) return nullptr;
  auto* t = static_cast<TABLEOBJSTR*>(copy.get());
  // Both pointers are cleared together, so a failure in the first grid does not leave the second
  // one naming the source's grid.
  t->grid = t->secondGrid = nullptr;
  if (src->grid) {
    t->grid = docCopyTableGrid(target, source, src->grid, TG_OWNER_TABLE, t, flags, 0);
    if (!t->grid) return nullptr;
  }
  if (src->secondGrid) {
    t->secondGrid = docCopyTableGrid(target, source, src->secondGrid, TG_OWNER_TABLE, t, flags, 0);
    if (!t->secondGrid) return nullptr;
  }
  return copy.release();
}

namespace {

// Set while an undo record copies an object: the paragraphs of its stores
// name the section formats of the paragraphs they copy instead of adding
// entries of their own, and the layout entries keep the page they were
// laid out on (the copy goes back to that page as it was).
bool g_shareSections = false;

}  // namespace

// Frames, table cells and group members reach txtCloneStore by different routes, and the global
// switch gets to it without a parameter on each of them. It must go back to false whether or not
// the copy succeeded, or later ordinary copies would share section formats too.
OBJECTSTR* docCloneObjectForUndo(DOCUMENTSTR* document, OBJECTSTR* object) {
  g_shareSections = true;
  OBJECTSTR* copy = txtCloneObject(document, document, object, 1);
  g_shareSections = false;
  return copy;
}

// Makes a store with its own paragraphs and exactly one layout entry. The text is copied only if
// it is asked for and entry is 0. For a later entry, say 2, the copy takes that entry's layout
// values but starts with empty paragraphs.
TEXTSTORESTR* txtCloneStore(DOCUMENTSTR* target, int32_t kind, void* owner, DOCUMENTSTR* source,
                            const TEXTSTORESTR* store, int32_t entry, int32_t copyText) {
  if (!store || !target) return nullptr;
  // A store without layout entries is accepted, and its copy gets a zeroed entry. Otherwise the
  // entry must exist and the layout table must be there to read it from.
  if (entry < 0 || (store->entryCount && entry >= store->entryCount) || (store->entryCount && !store->layout))
    return nullptr;
  auto* copy = static_cast<TEXTSTORESTR*>(vpAlloc(target->pools[0], sizeof(TEXTSTORESTR)));
  if (!copy) return nullptr;
  *copy = *store;
  copy->document = target;
  copy->owner = owner;
  // The kind is that of the new owner, not of the source store, and the busy mark is dropped
  // because no work is under way on the copy.
  copy->flags = (store->flags & ~(TS_KIND | TS_BUSY)) | (kind & TS_KIND);
  // The chains and the layout still belong to the source after the struct copy. They must be
  // cleared before the first call of fail(), which frees whatever the copy names.
  copy->first = copy->second = nullptr;
  copy->layout = nullptr;
  copy->entryCount = 0;
  // The queue link and the saved layout progress describe work on the source store and would lead
  // the copy to the source's paragraphs.
  copy->nextQueued = nullptr;
  copy->resume = TEXTPOSSTR{};
  copy->convergeKnown = 0;
  copy->keptParagraph = nullptr;
  copy->keptGaps = 0;
  const bool sameDocument = target == source;
  const bool shared = g_shareSections && sameDocument;
  auto fail = [&]() -> TEXTSTORESTR* {
    // Paragraphs that name shared section formats release none.
    if (shared) {
      // With the section flags gone, freeing the half-made chains leaves the shared formats to the
      // source's paragraphs, which still name them.
      for (PARAGRAPHSTR* chain : {copy->first, copy->second})
        for (PARAGRAPHSTR* q = chain; q; q = q->next)
          q->flags = static_cast<uint16_t>(q->flags & ~(PF_SECTION | PF_PAGE_FORMAT));
      // The first paragraph can name a section format without carrying either flag, so its number
      // is cleared separately.
      if (copy->first) copy->first->sectionFormat = 0;
    }
    txtFreeStore(copy);
    return nullptr;
  };
  if (copyText && entry == 0 && store->first) {
    const uint32_t share = g_shareSections && sameDocument ? uint32_t{DOCCOPY_SHARE_SECTIONS} : 0u;
    copy->first = docCopyParagraphChain(target, source, store->first, nullptr, nullptr, share);
    if (!copy->first) return fail();
    if (store->second) {
      copy->second = docCopyParagraphChain(target, source, store->second, nullptr, nullptr, share);
      if (!copy->second) return fail();
    }
    // The store's own section format (on its first paragraph, which starts
    // no section): the copy gets one of its own, so that either may be
    // freed without taking the other's columns.
    PARAGRAPHSTR* first = copy->first;
    // A shared copy keeps the source's number on purpose, and a first paragraph with a section
    // flag is not the case meant here.
    if (!shared && !(first->flags & (PF_SECTION | PF_PAGE_FORMAT)) && first->sectionFormat != 0) {
      const uint16_t own = first->sectionFormat;
      // Set to 0 before the checks, so that a failure below does not release a format that this
      // paragraph does not own.
      first->sectionFormat = 0;
      if (own >= source->sectionFormats.count) return fail();
      SECTIONFMTSTR s = source->sectionFormats.entries[own];
      // The separator line is recoloured on the local copy s, so the source's entry stays as it
      // was.
      if (!sameDocument && !txtRemapLineColors(source, target, &s.separator, 1)) return fail();
      // An index of 0 stands for no format in the test above, so it counts as a failure here, as
      // does one too large for the 16-bit field.
      const int32_t added = rulerAddSectionFmt(target, &s);
      if (added <= 0 || added > 0xFFFF) return fail();
      first->sectionFormat = static_cast<uint16_t>(added);
    }
  } else {
    // An empty first and end paragraph, as a new store has.
    PARAGRAPHSTR* first = docNewParagraph(target, 0, 1);
    PARAGRAPHSTR* end = first ? docNewParagraph(target, 0, 1) : nullptr;
    if (!end) {
      docFreeParagraph(target, first, 0);
      return fail();
    }
    // The pair is linked by hand and numbered 0 and 1. It is handed to the copy only when
    // complete, since fail() frees just what the copy already names.
    first->next = end;
    end->previous = first;
    end->sequence = 1;
    copy->first = first;
  }
  // One layout entry: the one the source shows. Its start paragraph is the
  // copy's paragraph at the same place in the chain; objects floated from
  // the source's text stay with the source.
  auto* table = static_cast<LAYOUTENTRYSTR*>(vpAlloc(txtLayoutPool(target), sizeof(LAYOUTENTRYSTR)));
  if (!table) return fail();
  *table = store->entryCount ? store->layout[entry] : LAYOUTENTRYSTR{};
  table->floating = nullptr;
  // An undo copy keeps its page number because it goes back to the same page.
  if (!g_shareSections) table->number = 0;
  PARAGRAPHSTR* mapped = nullptr;
  if (table->paragraph && copyText && entry == 0) {
    const PARAGRAPHSTR* s = store->first;
    PARAGRAPHSTR* c = copy->first;
    // Both chains are walked in step, which works because the copied chain has the same order. If
    // the entry starts at the source's third paragraph, c stands on the copy's third when s
    // matches.
    for (; s && c; s = s->next, c = c->next) {
      if (s == table->paragraph) {
        mapped = c;
        break;
      }
    }
  }
  table->paragraph = mapped;
  txtCountEntryName(mapped);
  // Without a start paragraph the saved position has nothing to refer to, so it goes back to the
  // beginning.
  if (!mapped) {
    table->sequence = table->offset = table->line = table->pieceOffset = 0;
  }
  copy->layout = table;
  copy->entryCount = 1;
  // Line records are copied only within one document (the formats they
  // name belong to it); elsewhere the copy waits for layout.
  const bool laidOut = sameDocument && copyText && entry == 0 && mapped;
  copy->formatState = laidOut ? store->formatState : 4;
  // These two values describe a layout that the copy does not have yet.
  if (!laidOut) copy->lastSpecial = copy->lastInvalidated = 0;
  return copy;
}

namespace {

// ---------------------------------------------------------------------------
// Pictures.

// A picture whose data is a temporary copy deletes its file when freed,
// and the window library's clone does not own the file it names: a copy of
// such a picture gets a temporary file of its own, so that freeing either
// one (an undo record's copy, say) leaves the other's data in place.
bool OwnTemporaryFile(const GXPICSTR& from, GXPICSTR* pic) {
  // Only a temporary file needs a twin. Other files are not deleted along with the picture, so
  // both pictures may name the same one.
  if (!(from.flags & GXPIC_TEMPORARY) || !pic->fileName[0]) return true;
  char16_t temp[261] = {};
  if (!gxGetTempFileName(nullptr, 261, temp)) return false;
  GXFILE in = gxOpen(pic->fileName, "rb");
  GXFILE out = in ? gxOpen(temp, "wb") : nullptr;
  bool ok = in && out;
  if (ok) {
    // The length is found by seeking to the end, after which the input must be rewound or the copy
    // would start at the end of the file.
    ok = gxSeek(in, 0, SEEK_END) == 0;
    const int64_t size = ok ? gxTell64(in) : -1;
    ok = ok && size >= 0 && gxSeek(in, 0, SEEK_SET) == 0 &&
         gxCopyFile(in, out, static_cast<uint64_t>(size));
  }
  if (in) gxClose(in);
  // A write error may show up only on closing, so a failed close counts as a failed copy.
  if (out && gxClose(out) == -1) ok = false;
  if (!ok) {
    // Both files are closed by now, and the incomplete temporary file is removed.
    gxRemove(temp);
    return false;
  }
  // The whole file was copied byte for byte, so the data lies at the same position and the
  // compressed mark carries over unchanged.
  gxSetPictureName(pic, temp, pic->dataPosition, 1, (pic->flags & GXPIC_COMPRESSED) != 0);
  return true;
}

constexpr uint32_t kPictureEmbedded = OF_TYPE_2000;  // the data is kept in the document
constexpr uint32_t kPictureNoFile = 0x0400;          // the copy names no file

}  // namespace

// Bit 2 makes a copy without data, and bit 4 skips the extraction from the other document's file.
// txtCloneObject passes on only bit 1, so both have to come from a direct caller.
OBJECTSTR* objClonePicture(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object, int32_t flags) {
  if (!target || !source || !object || object->type != OBJ_PICTURE || !target->pools[0]) return nullptr;
  auto* src = static_cast<const PICTURESTR*>(object);
  auto* p = static_cast<PICTURESTR*>(CopyRecord(target, object));
  if (!p) return nullptr;
  p->picture = p->secondPicture = nullptr;
  p->mergeName = nullptr;
  // The links copied from the source name its neighbours in the picture list. They are cleared
  // before objLinkPicture puts the copy into the target's list.
  p->nextPicture = p->previousPicture = nullptr;
  p->screenFailed = 0;
  p->savedOffset = p->savedCompressed = p->savedLength = 0;  // the copy was never saved
  objLinkPicture(target, p);
  // Ownership starts only here, once the source's pointers are cleared and the copy is in the
  // list; from now on a plain return releases it.
  OwnedObject copy(p, ObjectFree{target});
  bool ok = true;
  p->mergeName = CopyText(target, src->mergeName, &ok);
  if (!ok) return nullptr;
  if (src->picture) {
    auto* pic = static_cast<GXPICSTR*>(vpAlloc(target->pools[0], sizeof(GXPICSTR)));
    if (!pic) return nullptr;
    *pic = GXPICSTR{};
    if (!gxClonePicture(src->picture, pic)) {
      // The record does not name pic yet, so it has to be freed by hand. After the assignment
      // below, the owner of the copy takes care of it.
      vmFree(pic);
      return nullptr;
    }
    p->picture = pic;
    if (flags & 2) {
      // A copy without data (its owner gives it one later).
      p->flags = (p->flags | kPictureNoFile) & ~kPictureEmbedded;
      gxSetPictureName(pic, u"", 0, 0, 0);
    } else if (target != source && src->picture->fileName[0] && !(flags & 4) && !source->stream &&
               (p->flags & kPictureEmbedded) && pic->dataPosition) {
      // The data lies in the other document's file, which that document no
      // longer holds open: the copy takes it into a file of its own.
      char16_t name[261];
      std::memcpy(name, pic->fileName, sizeof name);
      // The name goes in as the source's file. Afterwards it is set as the picture's own file with
      // position 0, because the extracted data starts at the beginning of that file.
      const int32_t error = objExtractToTempFile(name, pic, p->embeddedLength);
      if (error) {
        gxMessageBoxHelp(HWND(), GXMAKEINTRESOURCE(static_cast<uint32_t>(error)), nullptr, MB_OK, 0);
        return nullptr;
      }
      gxSetPictureName(pic, name, 0, 1, 0);
    } else if (!OwnTemporaryFile(*src->picture, pic)) {
      return nullptr;
    }
  }
  if (target != source &&
      (!RemapCellBorder(source, target, &p->border) ||
       !txtRemapColorIndexes(source, target, &p->colour1, 1) ||
       !txtRemapColorIndexes(source, target, &p->colour2, 1)))
    return nullptr;
  return copy.release();
}

namespace {

// ---------------------------------------------------------------------------
// Lines, rectangles, ellipses and groups.

OBJECTSTR* CloneShape(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object) {
  OwnedObject copy(CopyRecord(target, object), ObjectFree{target});
  if (!copy) return nullptr;
  // The state holds the selection mark, and a fresh shape copy starts unselected.
  copy->state = 0;
  if (target != source) {
    // A line has just one colour, while rectangles and ellipses share a record with a fill and an
    // outline. The else branch relies on txtCloneObject sending only those types here.
    if (object->type == OBJ_LINE) {
      if (!txtRemapColorIndexes(source, target, &static_cast<LINEOBJSTR*>(copy.get())->colour, 1))
        return nullptr;
    } else {
      auto* s = static_cast<SHAPEOBJSTR*>(copy.get());
      if (!txtRemapShadeColors(source, target, &s->fill, 1) ||
          !txtRemapLineColors(source, target, &s->outline, 1))
        return nullptr;
    }
  }
  return copy.release();
}

OBJECTSTR* CloneGroup(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object,
                      int32_t flags, int32_t depth) {
  auto* src = static_cast<const GROUPSTR*>(object);
  OwnedObject copy(CopyRecord(target, object), ObjectFree{target});
  if (!copy) return nullptr;
  auto* g = static_cast<GROUPSTR*>(copy.get());
  g->firstMember = nullptr;
  g->anchors = nullptr;
  g->memberCount = 0;
  // Tested after the member pointers are cleared, so that giving up on a group nested too deeply
  // does not free the source's members.
  if (depth >= OBJ_MAX_NESTING) return nullptr;
  // Members first, chained in the same order with the copy as their group.
  OBJECTSTR* last = nullptr;
  int32_t count = 0;
  for (OBJECTSTR* m = src->firstMember; m; m = m->next) {
    if (++count > 0xFFFF) return nullptr;  // a chain that does not end
    // Nested groups are called directly to carry the depth along; going through txtCloneObject
    // would start it at 0 again.
    OBJECTSTR* c = m->type == OBJ_GROUP ? CloneGroup(target, source, m, flags, depth + 1)
                                        : txtCloneObject(target, source, m, flags & 1);
    if (!c) return nullptr;
    // For a member, previous names the group itself and not the member before it.
    c->previous = g;
    c->flags |= OF_GROUP_MEMBER;
    if (last) last->next = c; else g->firstMember = c;
    last = c;
    // Updated with each member, so the count matches the chain even if a later member fails.
    g->memberCount = count;
  }
  if (src->anchors) {
    // The anchor array is read by the stored count, so that count must agree with the members
    // actually found.
    if (src->memberCount != count) return nullptr;
    const uint32_t n = static_cast<uint32_t>(src->memberCount);
    auto* anchors = static_cast<GROUPANCHORSTR*>(vpAlloc(target->pools[0], (n ? n : 1) * sizeof(GROUPANCHORSTR)));
    if (!anchors) return nullptr;
    for (uint32_t i = 0; i < n; ++i) {
      anchors[i] = src->anchors[i];
      // The entry names the copy of the member it named.
      OBJECTSTR* s = src->firstMember;
      OBJECTSTR* c = g->firstMember;
      while (s && s != src->anchors[i].member) s = s->next, c = c->next;
      // Source and copy were walked in step: if the anchor named the third member, c is now the
      // third copy. An anchor whose member is not in the chain gets null.
      anchors[i].member = s ? c : nullptr;
    }
    g->anchors = anchors;
  }
  return copy.release();
}

// ---------------------------------------------------------------------------
// Text effects, barcodes and circular text.

OBJECTSTR* CloneTextEffect(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object) {
  auto* src = static_cast<const TEXTEFFECTSTR*>(object);
  OwnedObject copy(CopyRecord(target, object), ObjectFree{target});
  if (!copy) return nullptr;
  auto* e = static_cast<TEXTEFFECTSTR*>(copy.get());
  e->text = e->secondText = nullptr;
  e->envelope = nullptr;
  e->envelopeCount = 0;
  e->boundsCache = nullptr;
  bool ok = true;
  e->text = CopyText(target, src->text, &ok);
  e->secondText = CopyText(target, src->secondText, &ok);
  if (!ok) return nullptr;
  if (src->envelope && src->envelopeCount > 0) {
    // A count above 255 is refused, not cut short, and this also keeps the byte size small.
    if (src->envelopeCount > 255) return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(src->envelopeCount) * sizeof(GXENVELOPE);
    e->envelope = static_cast<GXENVELOPE*>(vpAlloc(target->pools[0], bytes));
    if (!e->envelope) return nullptr;
    std::memcpy(e->envelope, src->envelope, bytes);
    // Set only once the array is filled; until then the copy has a count of 0.
    e->envelopeCount = src->envelopeCount;
  }
  if (target != source) {
    // Fonts are numbered per document, and the mapped number must fit the record's 16-bit field.
    const int32_t font = docMapFont(source, target, src->font);
    if (font < 0 || font > 0xFFFF) return nullptr;
    e->font = static_cast<uint16_t>(font);
    if (!RemapCellBorder(source, target, &e->border) ||
        !txtRemapColorIndexes(source, target, &e->lineColour, 1) ||
        !txtRemapColorIndexes(source, target, &e->appearance.outlineColour, 1) ||
        !txtRemapShadeColors(source, target, &e->appearance.textFill, 1) ||
        !txtRemapShadeColors(source, target, &e->appearance.shadowFill, 1) ||
        !txtRemapShadeColors(source, target, &e->backFill, 1))
      return nullptr;
  }
  return copy.release();
}

OBJECTSTR* CloneBarcode(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object) {
  auto* src = static_cast<const BARCODESTR*>(object);
  OwnedObject copy(CopyRecord(target, object), ObjectFree{target});
  if (!copy) return nullptr;
  auto* b = static_cast<BARCODESTR*>(copy.get());
  b->text = nullptr;
  bool ok = true;
  b->text = CopyText(target, src->text, &ok);
  if (!ok) return nullptr;
  if (target != source) {
    // The printed text's format and the bars' colour, as the other
    // document numbers them.
    const int32_t format = docMapCharFormat(source, target, static_cast<uint16_t>(b->settings[7]));
    if (format < 0 || format > 0xFFFF) return nullptr;
    b->settings[7] = static_cast<int16_t>(static_cast<uint16_t>(format));
    // Only a value that fits a byte is treated as a colour number; others are carried over
    // unchanged.
    if (b->values[3] >= 0 && b->values[3] <= 0xFF) {
      uint8_t colour = static_cast<uint8_t>(b->values[3]);
      if (!txtRemapColorIndexes(source, target, &colour, 1)) return nullptr;
      b->values[3] = colour;
    }
    if (!txtRemapShadeColors(source, target, &b->shade, 1)) return nullptr;
  }
  return copy.release();
}

}  // namespace

// Makes no checks of its own: the documents and the object must be non-null and the object must be
// circular text, as txtCloneObject sees to.
OBJECTSTR* objCloneCircText(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object) {
  auto* src = static_cast<const CIRCTEXTSTR*>(object);
  OwnedObject copy(CopyRecord(target, object), ObjectFree{target});
  if (!copy) return nullptr;
  auto* c = static_cast<CIRCTEXTSTR*>(copy.get());
  c->text = c->secondText = c->thirdText = nullptr;
  bool ok = true;
  c->text = CopyText(target, src->text, &ok);
  c->secondText = CopyText(target, src->secondText, &ok);
  c->thirdText = CopyText(target, src->thirdText, &ok);
  if (!ok) return nullptr;
  if (target != source) {
    const int32_t format = docMapCharFormat(source, target, src->charFormat);
    if (format < 0 || format > 0xFFFF) return nullptr;
    c->charFormat = static_cast<uint16_t>(format);
    if (!txtRemapLineColors(source, target, &c->line, 1) ||
        !txtRemapShadeColors(source, target, &c->shade, 1) || !RemapFrameAttrs(source, target, &c->attrs))
      return nullptr;
  }
  return copy.release();
}


// Takes the source before the target, the reverse of the other clone functions, so the arguments
// are easily swapped by mistake. A null source is accepted and means no source container.
OBJECTSTR* objCloneOle(DOCUMENTSTR* source, DOCUMENTSTR* target, const OBJECTSTR* object) {
  if (!target || !object || object->type != OBJ_OLE) return nullptr;
  auto* src = static_cast<const OLEOBJSTR*>(object);
  OwnedObject copy(CopyRecord(target, object), ObjectFree{target});
  if (!copy) return nullptr;
  auto* o = static_cast<OLEOBJSTR*>(copy.get());
  o->oleObject = nullptr;
  if (auto* data = static_cast<const GXOLEOBJECT*>(src->oleObject)) {
    // Data that is too long, or that has a length but no bytes, is refused before the library sees
    // it.
    if (data->length > GX_OLE_MAX_BYTES || (data->length && !data->data)) return nullptr;
    auto* c = gxOleObjClone(source ? source->oleContainer : nullptr, data, target->oleContainer);
    if (!c) return nullptr;
    // Ties the library's object to the new record, so the clone refers to the copy and not to the
    // source object.
    gxOleObjSetData(c, o);
    o->oleObject = c;
  }
  return copy.release();
}

// Picks the copy function by type, after the null checks that most of them rely on. Bit 1 asks for
// the text of frames and table cells. The result is on no page yet: its page is -1, and the caller
// links it or frees it with objFree.
OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags) {
  if (!target || !source || !object || !target->pools[0]) return nullptr;
  switch (object->type) {
    case OBJ_TEXTFRAME: return CloneFrame(target, source, object, flags & 1);
    case OBJ_TABLE: return docCopyTableObject(target, source, object, flags);
    case OBJ_PICTURE: return objClonePicture(target, source, object, flags & 1);
    case OBJ_LINE:
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE: return CloneShape(target, source, object);
    case OBJ_GROUP: return CloneGroup(target, source, object, flags, 0);
    case OBJ_TEXTEFFECT: return CloneTextEffect(target, source, object);
    case OBJ_BARCODE: return CloneBarcode(target, source, object);
    case OBJ_CIRCTEXT: return objCloneCircText(target, source, object);
    case OBJ_OLE: return objCloneOle(source, target, object);
    default: return nullptr;
  }
}
