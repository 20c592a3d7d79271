// The editing primitives: units inserted, characters typed, elements and
// ranges deleted, paragraphs split and joined. See textedit.h.
#include "text/textedit.h"

#include <algorithm>
#include <cstring>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/textstore.h"

namespace {

int32_t gOverwrite = 0;
int32_t gScrollRequest = 0;

// Error box texts and title.
constexpr uint32_t kTableOperationText = 2097;  // "Invalid Table Operation"
constexpr uint32_t kTooManyCellsText = 2197;    // "The total number of cells cannot exceed 2700"
constexpr uint32_t kErrorTitle = 2257;
constexpr int32_t kMaxJoinedCells = 2700;
constexpr uint32_t kMaxParaUnits = 0xFFFF;
constexpr uint32_t kFieldSerialNumber = 3;  // field kind of the serial-number counter

void ErrorBox(VIEWSTR* view, uint32_t textId) {
  GXCHAR text[160] = {}, title[80] = {};
  gxLoadString(nullptr, textId, text, 160);
  gxLoadString(nullptr, kErrorTitle, title, 80);
  gxMessageBoxHelp(view ? view->window : nullptr, text, title, 0x10 /* OK, stop icon */, 0);
}

DOCUMENTSTR* DocOf(TEXTSTORESTR* store, VIEWSTR* view) {
  if (view && view->document) return view->document;
  return store ? store->document : nullptr;
}

void SetModified(DOCUMENTSTR* d) {
  if (d) d->modified = 1;
}

// Whether p is in the chain from first on.
bool InChain(const PARAGRAPHSTR* first, const PARAGRAPHSTR* p) {
  for (; first; first = first->next)
    if (first == p) return true;
  return false;
}

// A format-change element ends just before offset.
bool FormatCodeBefore(const PARAGRAPHSTR* p, uint32_t offset) {
  return offset >= TC_FORMAT_UNITS && offset <= p->length && p->text[offset - 1] == TC_FORMAT &&
         p->text[offset - TC_FORMAT_UNITS] == TC_FORMAT;
}

uint32_t SkipFormatCodes(const PARAGRAPHSTR* p, uint32_t offset) {
  while (offset + TC_FORMAT_UNITS <= p->length && p->text[offset] == TC_FORMAT) offset += TC_FORMAT_UNITS;
  return offset;
}

// The line records from `line` on are dropped so that layout lays the
// paragraph again from there.
void CutLines(PARAGRAPHSTR* p, uint32_t line) {
  if (line < p->runCount) p->runCount = static_cast<uint16_t>(line);
}

void MarkDirty(PARAGRAPHSTR* p) { p->flags |= PF_NEW_MARKS; }

// Removes n units at offset (the terminator moves with the tail).
bool RemoveUnits(PARAGRAPHSTR* p, uint32_t offset, uint32_t n) {
  if (!p->text || offset > p->length || n > p->length - offset) return false;
  std::memmove(p->text + offset, p->text + offset + n, (p->length - offset - n + 1) * sizeof(GXCHAR));
  return docSetParaLength(p, p->length - n) != 0;
}

// Opens a gap of n units at offset; 0 when the paragraph would pass its
// limit or memory runs out (the text is then unchanged).
bool OpenGap(PARAGRAPHSTR* p, uint32_t offset, uint32_t n) {
  const uint32_t old = p->length;
  if (offset > old || n > kMaxParaUnits - old) return false;
  if (!docSetParaLength(p, old + n)) return false;
  std::memmove(p->text + offset + n, p->text + offset, (old - offset + 1) * sizeof(GXCHAR));
  return true;
}

// Places pos in p; the format in effect there, which pos now holds, or -1
// when none was found (pos keeps its old one). known: that format when the
// caller has read it from the text as it stands, else -1.
int32_t SetPosition(DOCUMENTSTR* d, TEXTPOSSTR* pos, PARAGRAPHSTR* p, uint32_t offset, uint32_t line,
                    int32_t known = -1) {
  pos->paragraph = p;
  pos->sequence = p->sequence;
  pos->offset = static_cast<uint16_t>(std::min<uint32_t>(offset, p->length));
  const int32_t f = known >= 0 ? known : d ? txtFormatAtOffset(d, p, pos->offset) : -1;
  if (f >= 0) pos->format = static_cast<uint16_t>(f);
  pos->line = static_cast<uint16_t>(std::min<uint32_t>(line, p->runCount ? p->runCount - 1u : 0u));
  pos->pieceOffset = 0;
  return f;
}

// The caret's end after an edit: not located (layout finds it again) and,
// in caret mode, the anchor on it too, so that the next edit's undo step
// sees where this one left the caret.
void CaretMoved(VIEWSTR* view) {
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  c.state = 0;
  if (view->selectionMode == 0) view->selEnds[SELEND_ANCHOR] = c;
}

// In caret mode only the caret end counts: the anchor follows it before
// an undo step reads the selection. A text range whose ends met (a drag
// that has not moved yet) is a caret.
void SyncAnchor(VIEWSTR* view) {
  if (view->selectionMode == 1 && !txtHasRange(view)) view->selectionMode = 0;
  if (view->selectionMode == 0) view->selEnds[SELEND_ANCHOR] = view->selEnds[SELEND_CARET];
}

// Whether unit occurs in [u, stop), eight units a step.
bool HoldsUnit(const GXCHAR* u, const GXCHAR* stop, GXCHAR unit) {
  typedef uint16_t Units __attribute__((vector_size(16)));
  while (stop - u >= 8) {
    Units v;
    std::memcpy(&v, u, sizeof v);
    const Units same = v == uint16_t{unit};
    uint64_t half[2];
    std::memcpy(half, &same, sizeof half);
    if (half[0] | half[1]) return true;
    u += 8;
  }
  for (; u < stop; ++u)
    if (*u == unit) return true;
  return false;
}

// The serial-number guard before a deletion: an edit that removes a
// serial-number field asks the user first (the serial-number dialogs'
// question); every other edit goes on.
int32_t SerialNumberGuard(const PARAGRAPHSTR* first, uint32_t from, const PARAGRAPHSTR* last, uint32_t to) {
  for (const PARAGRAPHSTR* p = first; p; p = p->next) {
    const uint32_t start = p == first ? from : 0;
    const uint32_t end = p == last ? std::min<uint32_t>(to, p->length) : p->length;
    // A field starts with its unit: a part without one from the range's
    // start on starts no field there, and its elements need not be walked.
    if (!p->text || start >= end || !HoldsUnit(p->text + start, p->text + end, TC_FIELD)) {
      if (p == last) break;
      continue;
    }
    for (uint32_t i = 0; i < end; i += txtElementLength(p->text, i, p->length)) {
      if (i >= start && p->text[i] == TC_FIELD && i + 2 < p->length && p->text[i + 2] == kFieldSerialNumber)
        return dlgCheckSerialNumberEdit(nullptr);
    }
    if (p == last) break;
  }
  return 1;
}

// Removes the element at offset as Delete does; the units removed.
uint32_t DeleteElement(DOCUMENTSTR* d, PARAGRAPHSTR* p, uint32_t offset) {
  const GXCHAR* t = p->text;
  const uint32_t len = p->length;
  uint32_t n = txtElementLength(t, offset, len);
  const GXCHAR c = t[offset];
  if (c == TC_HYPHEN) {
    if (offset + 1 < len && t[offset + 1] > TC_GAP) n = 2;
  } else if (c != TC_OBJECT && c != TC_FIELD && c != TC_FORMAT) {
    if (offset + 1 < len && t[offset + 1] == TC_HYPHEN) n = 2;
  }
  if (c == TC_OBJECT && n == static_cast<uint32_t>(TC_OBJECT_UNITS)) {
    // The object goes with its element: a paragraph holding only the
    // element is freed, which frees the object and forgets its handle.
    PARAGRAPHSTR* holder = docNewParagraph(d, TC_OBJECT_UNITS, 0);
    if (!holder) return 0;
    std::memcpy(holder->text, t + offset, TC_OBJECT_UNITS * sizeof(GXCHAR));
    holder->length = TC_OBJECT_UNITS;
    holder->flags |= PF_OBJECTS;
    if (!RemoveUnits(p, offset, n)) {
      holder->text[0] = 0;
      holder->length = 0;
      holder->flags &= ~PF_OBJECTS;
      docFreeParagraph(d, holder, 0);
      return 0;
    }
    docFreeParagraph(d, holder, 0);
    return n;
  }
  return RemoveUnits(p, offset, n) ? n : 0;
}

// The object elements of [from, to) of p moved into a paragraph of their
// own: freeing it frees their objects and forgets their handles, as
// DeleteElement does for one. Null when the range holds no object (or
// memory ran out: the objects then stay registered, as before).
PARAGRAPHSTR* HoldObjectsOf(DOCUMENTSTR* d, const PARAGRAPHSTR* p, uint32_t from, uint32_t to) {
  uint32_t n = 0;
  for (uint32_t i = from; i < to && i < p->length; i += txtElementLength(p->text, i, p->length))
    if (p->text[i] == TC_OBJECT && txtElementLength(p->text, i, p->length) == TC_OBJECT_UNITS) ++n;
  if (!n || !d) return nullptr;
  PARAGRAPHSTR* holder = docNewParagraph(d, n * TC_OBJECT_UNITS, 0);
  if (!holder) return nullptr;
  uint32_t k = 0;
  for (uint32_t i = from; i < to && i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] != TC_OBJECT || txtElementLength(p->text, i, p->length) != TC_OBJECT_UNITS) continue;
    std::memcpy(holder->text + k, p->text + i, TC_OBJECT_UNITS * sizeof(GXCHAR));
    k += TC_OBJECT_UNITS;
  }
  holder->length = static_cast<uint16_t>(k);
  holder->flags |= PF_OBJECTS;
  return holder;
}

// Frees a holder of HoldObjectsOf: with its objects once their elements
// left the text, or only itself when they stayed.
void FreeHolder(DOCUMENTSTR* d, PARAGRAPHSTR* holder, bool gone) {
  if (!holder) return;
  if (!gone) {
    holder->text[0] = 0;
    holder->length = 0;
    holder->flags &= ~PF_OBJECTS;
  }
  docFreeParagraph(d, holder, 0);
}

// The element of a table-anchor paragraph's first row: the table object.
TABLEOBJSTR* AnchoredTable(DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  if (!d || !p || !(p->flags & PF_TABLE) || !p->text || p->length < TC_OBJECT_UNITS || p->text[0] != TC_OBJECT)
    return nullptr;
  OBJECTSTR* o = objInlineObject(d, p->text);
  return o && o->type == OBJ_TABLE ? static_cast<TABLEOBJSTR*>(o) : nullptr;
}

// Makes a format the paragraph's default character format: the paragraph
// takes the paragraph format that differs from its own only in that.
void SetParagraphDefaultFormat(DOCUMENTSTR* d, PARAGRAPHSTR* p, int32_t format) {
  if (!d || format < 0 || !d->paraFormats.entries || p->paraFormat >= d->paraFormats.count) return;
  PARAFMTSTR f = d->paraFormats.entries[p->paraFormat];
  if (f.charFormat == format) return;
  f.charFormat = static_cast<uint16_t>(format);
  const int32_t index = docInternParaFormat(d, &f, p->paraFormat);
  if (index >= 0 && index <= 0xFFFF) p->paraFormat = static_cast<uint16_t>(index);
}

// Nothing may go on pointing at a paragraph an edit frees or shortens:
// the store's layout entries and resume position, the selection ends of
// every view of the document, the layout machine and the inline objects
// placed from the moved text. References to `from` at or past `fromOffset`
// move to `to`, their offset shifted by `delta` (or set to `fixed` when it
// is not negative) and cut to the paragraph's length; their line is 0.
void MoveRefs(TEXTSTORESTR* store, PARAGRAPHSTR* from, uint32_t fromOffset, PARAGRAPHSTR* to, int32_t delta,
              int32_t fixed, uint32_t below = UINT32_MAX) {
  auto offsetFor = [&](uint32_t old) {
    const int64_t v = fixed >= 0 ? fixed : int64_t{old} + delta;
    return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, to->length));
  };
  auto moveTextPos = [&](TEXTPOSSTR* pos) {
    if (pos->paragraph != from || pos->offset < fromOffset || pos->offset >= below) return false;
    pos->paragraph = to;
    pos->sequence = to->sequence;
    pos->offset = offsetFor(pos->offset);
    pos->line = 0;
    pos->pieceOffset = 0;
    return true;
  };
  // The pages that start in `from`: found from its own page on, as many
  // as name it.
  txtVisitNamingEntries(
      store, txtEntryHint(store, from), from->entryNames, [from](const PARAGRAPHSTR* p) { return p == from; },
      [&](LAYOUTENTRYSTR& e) {
        if (e.offset < fromOffset || e.offset >= below) return;
        const uint16_t offset = offsetFor(e.offset);
        txtSetEntryParagraph(&e, to);
        e.sequence = to->sequence;
        e.offset = offset;
        e.line = 0;
        e.pieceOffset = 0;
      });
  moveTextPos(&store->resume);
  DOCUMENTSTR* d = store->document;
  for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument)
    for (SELENDSTR& end : v->selEnds)
      if (moveTextPos(&end.position)) end.state = 0;
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->store == store) st->store = nullptr;  // loaded again from the resume position
  if (st->cur.pos.paragraph == from || st->snap.pos.paragraph == from) {
    st->cur.pos = TEXTPOSSTR{};
    st->snap.pos = TEXTPOSSTR{};
  }
}

// After n units were removed at offset: references inside the removed
// units go to offset, those behind them move back.
void UnitsRemoved(TEXTSTORESTR* store, PARAGRAPHSTR* p, uint32_t offset, uint32_t n) {
  if (!store || !n) return;
  MoveRefs(store, p, offset + 1, p, 0, static_cast<int32_t>(offset), offset + n);
  MoveRefs(store, p, offset + n, p, -static_cast<int32_t>(n), -1);
}

// The inline objects of a paragraph's text name it as their holder.
void AdoptObjects(DOCUMENTSTR* d, PARAGRAPHSTR* p) {
  if (!d || !p->text) return;
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] != TC_OBJECT || i + TC_OBJECT_UNITS > p->length) continue;
    if (OBJECTSTR* o = objInlineObject(d, p->text + i)) o->holdingParagraph = p;
  }
}

// Copies the format-change elements of [0, end) of p into out: replayed
// from the paragraph's default they give the format in effect at end.
uint32_t LeadingCodesUpTo(const PARAGRAPHSTR* p, uint32_t end, GXCHAR* out) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < end && i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] == TC_FORMAT && i + TC_FORMAT_UNITS <= p->length) {
      if (out) std::memcpy(out + n, p->text + i, TC_FORMAT_UNITS * sizeof(GXCHAR));
      n += TC_FORMAT_UNITS;
    }
  }
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Program-wide state and marks

int32_t txtOverwriteMode() { return gOverwrite; }
void txtSetOverwriteMode(int32_t on) { gOverwrite = on ? 1 : 0; }
int32_t txtCaretScrollRequest() { return gScrollRequest; }
void txtSetCaretScrollRequest(int32_t on) { gScrollRequest = on ? 1 : 0; }

void txtQueueCharStripUpdate(VIEWSTR* view) {
  if (!view) return;
  view->textValues[TXTV_STRIP_PENDING] = 1;
  // The design views' idle procedure refreshes the strips.
  gxSetIdleProc(winIdleProc, 0);
}

void txtRefreshInsertionFormat(VIEWSTR* view) {
  if (!view) return;
  view->textValues[TXTV_STRIP_PENDING] = 0;
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(view, &first, &second, 0);
  DOCUMENTSTR* d = view->document;
  if (!d || !first.paragraph) return;
  // A caret that layout found in its line since the text last changed
  // holds the format there (any change makes layout find it again): the
  // paragraph is not passed over from its start for it.
  const SELENDSTR& caret = view->selEnds[SELEND_CARET];
  if (view->selectionMode == 0 && caret.state != 0 && caret.position.paragraph == first.paragraph &&
      caret.position.offset == first.offset && d->charFormats.entries &&
      caret.position.format < d->charFormats.count) {
    view->textValues[TXTV_INSERT_FORMAT] = caret.position.format;
  } else {
    view->textValues[TXTV_INSERT_FORMAT] = txtFormatAtOffset(d, first.paragraph, first.offset);
  }
  view->textValues[TXTV_INSERT_EXPLICIT] = 0;
}

void txtMarkStoreChanged(TEXTSTORESTR* store) {
  if (!store) return;
  store->flags |= TS_CHANGED;
  txtNotifyStoreOwner(store->flags & TS_KIND, store->owner);
}

void txtNotifyStoreOwner(int32_t ownerKind, void* owner) {
  if (!owner) return;
  if (ownerKind == TS_KIND_FRAME) txtMarkObjectTextChanged(static_cast<OBJECTSTR*>(owner));
  else if (ownerKind == TS_KIND_CELL) txtMarkGridChanged(static_cast<TABLEGRIDSTR*>(owner));
}

int32_t txtMarkObjectTextChanged(OBJECTSTR* object) {
  if (!object) return 0;
  int32_t marked = 0;
  if (TEXTSTORESTR* holder = object->holdingStore) {
    if (!(holder->flags & TS_CHANGED)) txtMarkStoreChanged(holder);
    marked = 1;
  }
  if (object->type == OBJ_TEXTFRAME) {
    TEXTSTORESTR* own = static_cast<TEXTFRAMESTR*>(object)->store;
    if (own && !(own->flags & TS_CHANGED)) {
      own->flags |= TS_CHANGED;
      marked = 1;
    }
  }
  return marked;
}

void txtMarkGridChanged(TABLEGRIDSTR* grid) {
  // The owner chain climbs through nested grids to the table; it is bounded
  // like every walk up a grid's owners.
  for (int32_t depth = 0; grid && depth <= OBJ_MAX_GRID_NESTING; ++depth) {
    if (grid->ownerKind == TG_OWNER_TABLE) {
      txtMarkObjectTextChanged(static_cast<OBJECTSTR*>(grid->owner));
      return;
    }
    if (grid->ownerKind != TG_OWNER_GRID) return;
    grid = static_cast<TABLEGRIDSTR*>(grid->owner);
  }
}

// ---------------------------------------------------------------------------
// Format changes

uint32_t txtFormatChangeUnits(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, int32_t from, int32_t to,
                              GXCHAR* out, uint32_t capacity) {
  int32_t count = 0;
  const CHARFMTSTR* table = txtCharFormats(document, &count);
  if (!table || from < 0 || to < 0 || from >= count || to >= count || from == to || !out) return 0;
  CHARFMTSTR running = table[from];
  const CHARFMTSTR target = table[to];
  uint32_t n = 0;
  int32_t hint = from;
  bool full = false;
  auto emit = [&](uint16_t selector, uint16_t value) {
    if (n + TC_FORMAT_UNITS > capacity) {
      full = true;
      return;
    }
    GXCHAR* c = out + n;
    c[0] = TC_FORMAT;
    c[1] = selector;
    c[2] = value;
    c[3] = 0;
    c[4] = TC_FORMAT;
    txtApplyFormatCode(document, paragraph, c, &running);
    const int32_t cached = txtAddCharFormat(document, &running, hint);
    if (cached >= 0) hint = cached;
    c[3] = static_cast<GXCHAR>(cached >= 0 ? cached : 0);
    n += TC_FORMAT_UNITS;
  };
  if (running.style != target.style) {
    // A style change loads the style's own format; the attributes that
    // differ from it follow.
    int32_t styles = document->charStyles.count;
    if (target.style >= 0 && target.style < styles && document->charStyles.entries) {
      const int32_t own = document->charStyles.entries[target.style].charFormat;
      if (own >= 0 && own < count) emit(0, static_cast<uint16_t>(own));
    }
  }
  if (running.font != target.font) emit(1, static_cast<uint16_t>(target.font));
  if (running.size != target.size) emit(2, static_cast<uint16_t>(target.size));
  if (running.color != target.color) emit(3, target.color);
  if (running.spacing != target.spacing) emit(4, target.spacing);
  if (running.pitch != target.pitch) emit(5, target.pitch);
  if (running.offset != target.offset) emit(6, static_cast<uint16_t>(static_cast<uint8_t>(target.offset)));
  if (running.superSize != target.superSize) emit(7, target.superSize);
  if ((running.attributes & CF_WEIGHT) != (target.attributes & CF_WEIGHT))
    emit(8, static_cast<uint16_t>(target.attributes & CF_WEIGHT));
  if ((running.attributes & CF_UNDERLINE) != (target.attributes & CF_UNDERLINE))
    emit(9, static_cast<uint16_t>((target.attributes & CF_UNDERLINE) / 16u));
  if ((running.attributes & CF_DOUBLE) != (target.attributes & CF_DOUBLE))
    emit(10, (target.attributes & CF_DOUBLE) ? 1 : 0);
  if ((running.attributes & CF_ITALIC) != (target.attributes & CF_ITALIC))
    emit(12, (target.attributes & CF_ITALIC) ? 1 : 0);
  if ((running.attributes & CF_STRIKE) != (target.attributes & CF_STRIKE))
    emit(13, (target.attributes & CF_STRIKE) ? 1 : 0);
  if ((running.attributes & CF_CAPS) != (target.attributes & CF_CAPS)) emit(14, (target.attributes & CF_CAPS) ? 1 : 0);
  if (running.smallCaps != target.smallCaps) emit(15, target.smallCaps);
  return full ? 0 : n;
}

// ---------------------------------------------------------------------------
// Positions and ranges

int32_t txtPosBefore(const TEXTPOSSTR* a, const TEXTPOSSTR* b) {
  if (a->sequence != b->sequence) return a->sequence < b->sequence;
  return a->offset < b->offset;
}

int32_t txtHasRange(const VIEWSTR* view) {
  const TEXTPOSSTR& c = view->selEnds[SELEND_CARET].position;
  const TEXTPOSSTR& a = view->selEnds[SELEND_ANCHOR].position;
  return c.paragraph != a.paragraph || c.offset != a.offset;
}

namespace {

// Document order of the two ends. Sequence numbers are only current for
// laid-out paragraphs, so ends in different paragraphs are ordered by the
// chain itself.
bool CaretFirst(const VIEWSTR* view) {
  const SELENDSTR& c = view->selEnds[SELEND_CARET];
  const SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (c.position.paragraph == a.position.paragraph) {
    if (c.position.offset != a.position.offset) return c.position.offset < a.position.offset;
    return c.position.line < a.position.line;
  }
  return c.position.paragraph && InChain(c.position.paragraph, a.position.paragraph);
}

}  // namespace

int32_t txtCaretBeforeAnchor(const VIEWSTR* view) { return CaretFirst(view) ? 1 : 0; }

int32_t txtGetSelectionRange(VIEWSTR* view, TEXTPOSSTR* first, TEXTPOSSTR* second, int32_t flag) {
  const SELENDSTR& c = view->selEnds[SELEND_CARET];
  const SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (view->selectionMode == 1 || (flag && view->selectionMode == 3)) {
    if (CaretFirst(view)) {
      *first = c.position;
      *second = a.position;
      return c.state;
    }
    *first = a.position;
    *second = c.position;
    return -a.state;
  }
  *first = *second = c.position;
  return c.state;
}

void txtStoreSelectionRange(VIEWSTR* view, const TEXTPOSSTR* first, const TEXTPOSSTR* second) {
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (CaretFirst(view)) {
    c.position = *first;
    a.position = *second;
  } else {
    a.position = *first;
    c.position = *second;
  }
  DOCUMENTSTR* d = view->document;
  for (SELENDSTR* e : {&c, &a}) {
    PARAGRAPHSTR* p = e->position.paragraph;
    if (!p) continue;
    const uint32_t to = SkipFormatCodes(p, e->position.offset);
    if (to != e->position.offset && d) {
      e->position.pieceOffset = static_cast<uint16_t>(e->position.pieceOffset + (to - e->position.offset));
      e->position.offset = static_cast<uint16_t>(to);
      const int32_t f = txtFormatAtOffset(d, p, to);
      if (f >= 0) e->position.format = static_cast<uint16_t>(f);
    }
  }
}

void txtPosToFieldStart(TEXTPOSSTR* position) {
  PARAGRAPHSTR* p = position->paragraph;
  if (!p || position->line >= p->runCount || !p->text) return;
  const TEXTRUNSTR& r = p->runs[position->line];
  if (!(r.flags & TR_UNIT) || (r.flags & TR_OBJECT)) return;
  // The field element that holds the piece's start.
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    const uint32_t n = txtElementLength(p->text, i, p->length);
    if (p->text[i] == TC_FIELD && r.offset >= i && r.offset < i + n) {
      position->pieceOffset = static_cast<uint16_t>(position->pieceOffset - std::min<uint32_t>(position->pieceOffset, position->offset - i));
      position->offset = static_cast<uint16_t>(i);
      return;
    }
  }
}

int32_t txtBackUpForRelayout(TEXTSTORESTR* store, VIEWSTR*, TEXTPOSSTR* position, int32_t paragraphFlag) {
  PARAGRAPHSTR* p = position->paragraph;
  if (!store || !p) return 0;
  auto lineStartBefore = [](const PARAGRAPHSTR* q, int32_t piece) {
    int32_t k = std::min<int32_t>(piece, q->runCount - 1);
    while (k > 0 && !(q->runs[k].flags & TR_LINE_START)) --k;
    return k;
  };
  auto place = [&](PARAGRAPHSTR* q, int32_t piece) {
    position->paragraph = q;
    position->sequence = q->sequence;
    if (q->runCount && piece >= 0 && piece < q->runCount) {
      position->line = static_cast<uint16_t>(piece);
      position->offset = q->runs[piece].offset;
      position->format = q->runs[piece].format;
    } else {
      position->line = 0;
      position->offset = 0;
    }
    position->pieceOffset = 0;
  };
  if (!paragraphFlag && p->runCount > 0) {
    // The start of the line before the position's line.
    const int32_t own = lineStartBefore(p, position->line);
    if (own > 0) {
      place(p, lineStartBefore(p, own - 1));
      return 1;
    }
  }
  PARAGRAPHSTR* b = p->previous;
  if (b && b->runCount > 0) {
    place(b, lineStartBefore(b, b->runCount - 1));
    return 1;
  }
  place(b ? b : p, 0);
  return 1;
}

int32_t txtDeleteSelection(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* out, int32_t paragraphFlag) {
  if (!store || !view || !out) return 0;
  if (store->formatState > 4) txtFormatUntilCaret(store, view);
  TEXTPOSSTR first{}, second{};
  const int32_t state = txtGetSelectionRange(view, &first, &second, 0);
  if (!first.paragraph || state == 0) return 0;
  *out = first;
  return txtBackUpForRelayout(store, view, out, paragraphFlag);
}

namespace {

// The relayout start of an edit: from the line before the selection's
// first end, or, when that end is not located, from the start of the
// paragraph before it, which is always far enough back.
TEXTPOSSTR RelayoutStart(TEXTSTORESTR* store, VIEWSTR* view) {
  TEXTPOSSTR start{};
  if (txtDeleteSelection(store, view, &start, 0)) return start;
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(view, &first, &second, 0);
  start = first;
  if (!start.paragraph) start.paragraph = store->first;
  start.line = 0;
  txtBackUpForRelayout(store, view, &start, 1);
  return start;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables in the text

int32_t txtTableParagraphCellCount(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph) {
  TABLEOBJSTR* t = AnchoredTable(document, paragraph);
  if (!t || !t->grid) return 0;
  return std::max<int32_t>(t->grid->cells, 0);
}

int32_t txtCanJoinTables(DOCUMENTSTR* document, const PARAGRAPHSTR* first, const PARAGRAPHSTR* second) {
  const int32_t a = txtTableParagraphCellCount(document, first);
  const int32_t b = txtTableParagraphCellCount(document, second);
  if (a == 0 || b == 0) return 0;
  if (a + b > kMaxJoinedCells) {
    ErrorBox(document ? document->firstView : nullptr, kTooManyCellsText);
    return 0;
  }
  return 1;
}

int32_t txtCheckEditableParagraph(VIEWSTR* view, const PARAGRAPHSTR* paragraph) {
  if (!paragraph || (paragraph->flags & PF_TABLE)) {
    if (paragraph) ErrorBox(view, kTableOperationText);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Insertion

namespace {

// txtInsertUnits; `known` is the format in effect at the position when the
// caller knows it (else -1): plain units inserted there keep it. `exact`
// is that format when the caller has just computed it from the text (a
// deletion that placed the position), else -1: it stands for reading the
// paragraph's codes again, before and behind the units.
int32_t DeleteSelected(VIEWSTR* view, int32_t* caretFormat, const TEXTPOSSTR* front);

int32_t InsertUnits(VIEWSTR* view, TEXTSTORESTR* store, TEXTPOSSTR* position, const GXCHAR* units,
                    uint32_t count, int32_t format, int32_t known, int32_t exact = -1) {
  if (!store || !position || !position->paragraph || (count && !units)) return 0;
  DOCUMENTSTR* d = DocOf(store, view);
  SetModified(d);
  txtMarkStoreChanged(store);
  txtQueueCharStripUpdate(view);
  PARAGRAPHSTR* p = position->paragraph;
  if (!txtCheckEditableParagraph(view, p)) return 0;
  MarkDirty(p);
  const uint32_t at = std::min<uint32_t>(position->offset, p->length);
  GXCHAR prefix[16 * TC_FORMAT_UNITS], suffix[16 * TC_FORMAT_UNITS];
  uint32_t nPrefix = 0, nSuffix = 0;
  if (format >= 0 && d) {
    const int32_t here = exact >= 0 ? exact : txtFormatAtOffset(d, p, at);
    if (p->length > 0) {
      nPrefix = txtFormatChangeUnits(d, p, here, format, prefix, std::size(prefix));
      if (nPrefix && at < p->length) nSuffix = txtFormatChangeUnits(d, p, format, here, suffix, std::size(suffix));
    } else {
      SetParagraphDefaultFormat(d, p, format);
      exact = -1;  // the paragraph's own format changed
    }
  }
  const uint32_t total = nPrefix + count + nSuffix;
  if (total > kMaxParaUnits - p->length) return 0;  // the paragraph cannot hold it: nothing changes
  if (!OpenGap(p, at, total)) return 0;
  MoveRefs(store, p, at + 1, p, static_cast<int32_t>(total), -1);
  std::memcpy(p->text + at, prefix, nPrefix * sizeof(GXCHAR));
  if (count) std::memcpy(p->text + at + nPrefix, units, count * sizeof(GXCHAR));
  std::memcpy(p->text + at + nPrefix + count, suffix, nSuffix * sizeof(GXCHAR));
  bool plain = nPrefix == 0 && nSuffix == 0;
  bool elements = false;  // units of the text's own elements among them
  for (uint32_t i = 0; i < count; ++i) {
    if (units[i] == TC_OBJECT || units[i] == TC_FIELD) p->flags |= PF_OBJECTS;
    if (units[i] < 32 && units[i] != TC_TAB) plain = false;
    if (units[i] < TC_GAP) elements = true;
  }
  position->offset = static_cast<uint16_t>(at + nPrefix + count);
  if (known >= 0 && format < 0 && nPrefix == 0 && nSuffix == 0) {
    position->format = static_cast<uint16_t>(known);
  } else if (exact >= 0 && !elements && nPrefix == 0 && nSuffix == 0) {
    // No format change went in: the units read on in the format in effect
    // where they stand.
    position->format = static_cast<uint16_t>(exact);
  } else if (d) {
    const int32_t f = txtFormatAtOffset(d, p, position->offset);
    if (f >= 0) position->format = static_cast<uint16_t>(f);
  }
  txtKeepLinesAcrossInsert(store, p, at, total, position->line, plain);
  return 1;
}

}  // namespace

int32_t txtInsertUnits(VIEWSTR* view, TEXTSTORESTR* store, TEXTPOSSTR* position, const GXCHAR* units,
                       uint32_t count, int32_t format) {
  return InsertUnits(view, store, position, units, count, format, -1);
}

namespace {

bool InStore(const TEXTSTORESTR* store, const PARAGRAPHSTR* p);

// A selected range of printable characters inside one paragraph replaced
// by as many printable characters in the format in effect at its start
// (`front` holds it): the units are written over the range where it
// stands. Everything else ends as the deletion of the range and the
// insertion at its start leave it: the references into the range and at
// its end go to its start, those behind it stay (taken as moved), the
// lines from the range's line on are dropped, and the caret stands behind
// the new units in that format with the anchor on it. False, with nothing
// changed, for any other replacement.
bool OverwriteSelected(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* units, uint32_t count, int32_t format,
                       const TEXTPOSSTR* front) {
  if (view->selectionMode != 1 || view->editStore != store || !front || format < 0 || count == 0) return false;
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(view, &first, &second, 0);
  PARAGRAPHSTR* p = first.paragraph;
  if (!p || p != second.paragraph || !p->text || (p->flags & PF_TABLE)) return false;
  const uint32_t from = first.offset, to = second.offset;
  if (from >= to || to > p->length || to - from != count) return false;
  if (front->paragraph != p || front->offset != from || front->format != format) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (units[i] < 32 || p->text[from + i] < 32) return false;
  if (!InStore(store, p)) return false;
  DOCUMENTSTR* d = DocOf(store, view);
  view->selectionMode = 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  c.position = first;
  MoveRefs(store, p, from + 1, p, 0, static_cast<int32_t>(from), to + 1);
  MoveRefs(store, p, to + 1, p, 0, -1);
  std::memcpy(p->text + from, units, count * sizeof(GXCHAR));
  MarkDirty(p);
  CutLines(p, first.line);
  SetPosition(d, &c.position, p, from, first.line, format);
  c.position.offset = static_cast<uint16_t>(to);
  CaretMoved(view);
  txtKeepLinesAcrossInsert(store, p, from, count, c.position.line, true);
  return true;
}

int32_t InsertText(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* units, uint32_t count, int32_t format,
                   int32_t relayout, const TEXTPOSSTR* front) {
  if (!store || !view) return 0;
  SetModified(DocOf(store, view));
  txtMarkStoreChanged(store);
  txtQueueCharStripUpdate(view);
  SyncAnchor(view);
  TEXTPOSSTR start{};
  if (relayout) start = RelayoutStart(store, view);
  if (view->selectionMode != 0 && view->selectionMode != 1) {
    view->selectionMode = 0;
    SyncAnchor(view);
  }
  // Text taken out first changed the paragraph behind the lines the
  // insertion keeps: they are not kept then.
  const bool replaced = view->selectionMode == 1;
  if (replaced && OverwriteSelected(store, view, units, count, format, front)) {
    CaretMoved(view);
    txtInvalidateFrom(store, &start, 0);
    return 1;
  }
  int32_t exact = -1;
  if (replaced && !DeleteSelected(view, &exact, front)) return 0;
  SyncAnchor(view);
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  // A caret found in its line since the text last changed holds the
  // format in effect there.
  DOCUMENTSTR* d = DocOf(store, view);
  const int32_t known = c.state != 0 && d && c.position.format < d->charFormats.count ? c.position.format : -1;
  if (!InsertUnits(view, store, &c.position, units, count, format, known, exact)) return 0;
  CaretMoved(view);
  const int32_t keep = replaced ? 0 : TXT_KEEP_LINES;
  if (relayout && start.paragraph) txtInvalidateFrom(store, &start, 1 | keep);
  else txtInvalidateFrom(store, &start, keep);
  return 1;
}

}  // namespace

int32_t txtInsertText(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* units, uint32_t count, int32_t format,
                      int32_t relayout) {
  return InsertText(store, view, units, count, format, relayout, nullptr);
}

int32_t txtReplaceSelectedText(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* units, uint32_t count,
                               int32_t format, const TEXTPOSSTR* front) {
  return InsertText(store, view, units, count, format, 0, front);
}

int32_t txtTypeChar(TEXTSTORESTR* store, VIEWSTR* view, GXCHAR character) {
  if (!store || !view || view->editStore != store || !view->selEnds[SELEND_CARET].position.paragraph) return 0;
  SyncAnchor(view);
  UNDOSTR* r = docBeginTextUndo(store, view, 0);
  if (!r) return 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (gOverwrite && view->selectionMode == 0) {
    a = c;
    const PARAGRAPHSTR* before = a.position.paragraph;
    const uint16_t at = a.position.offset;
    // Over the next element of the text itself (the lines may be stale).
    PARAGRAPHSTR* p = a.position.paragraph;
    uint32_t i = at;
    while (i < p->length && (p->text[i] == TC_FORMAT || p->text[i] == TC_HYPHEN)) i += txtElementLength(p->text, i, p->length);
    if (i < p->length) {
      i += txtElementLength(p->text, i, p->length);
      a.position.offset = static_cast<uint16_t>(i);
    }
    if (a.position.paragraph == before && a.position.offset != at) view->selectionMode = 1;
    else a = c;
  }
  if (view->textValues[TXTV_STRIP_PENDING]) txtRefreshInsertionFormat(view);
  const bool replacing = view->selectionMode == 1;
  const int32_t format =
      (view->textValues[TXTV_INSERT_EXPLICIT] || replacing) ? view->textValues[TXTV_INSERT_FORMAT] : -1;
  const GXCHAR unit = character;
  const int32_t ok = txtInsertText(store, view, &unit, 1, format, 1);
  SyncAnchor(view);
  docUndoNoteCaret(store, view, r);
  if (ok) gScrollRequest = 1;
  return ok;
}

// ---------------------------------------------------------------------------
// Deletion

namespace {

// The paragraph a caller last found in a store's chain (see
// txtNoteParagraphInStore); taken by the next deletion.
struct NotedParagraph {
  const TEXTSTORESTR* store = nullptr;
  const PARAGRAPHSTR* paragraph = nullptr;
};
NotedParagraph gNoted;

// Whether p is in the store's chain: the caller's note when it names this
// store and paragraph, a walk from the chain's start otherwise. The note is
// used up either way.
bool InStore(const TEXTSTORESTR* store, const PARAGRAPHSTR* p) {
  const NotedParagraph noted = gNoted;
  gNoted = {};
  if (noted.store == store && noted.paragraph == p && p) return true;
  return InChain(store->first, p);
}

}  // namespace

void txtNoteParagraphInStore(const TEXTSTORESTR* store, const PARAGRAPHSTR* paragraph) {
  gNoted = store && paragraph ? NotedParagraph{store, paragraph} : NotedParagraph{};
}

namespace {

// txtDeleteSelectedText; *caretFormat (when given) the format in effect
// where the caret was left, read from the text after the deletion, or -1.
// front (when given) is a position whose format the caller read from the
// text as it stands: at the selection's first end, in the paragraph the
// deletion keeps its front of, it stands for reading it again there.
int32_t DeleteSelected(VIEWSTR* view, int32_t* caretFormat, const TEXTPOSSTR* front) {
  if (caretFormat) *caretFormat = -1;
  if (!view || !view->editStore) {
    gNoted = {};
    return 0;
  }
  TEXTSTORESTR* store = view->editStore;
  DOCUMENTSTR* d = DocOf(store, view);
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(view, &first, &second, 0);
  const bool inStore = InStore(store, first.paragraph);
  if (!first.paragraph || !second.paragraph) return 0;
  if (first.paragraph == second.paragraph && first.offset == second.offset) return 0;
  if (!inStore || !InChain(first.paragraph, second.paragraph)) return 0;
  if (!SerialNumberGuard(first.paragraph, first.offset, second.paragraph, second.offset)) return 0;
  if (first.paragraph == second.paragraph && (first.paragraph->flags & PF_TABLE) &&
      !txtCheckEditableParagraph(view, first.paragraph))
    return 0;
  view->selectionMode = 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  c.position = first;
  PARAGRAPHSTR* p = first.paragraph;
  uint32_t from = std::min<uint32_t>(first.offset, p->length);
  int32_t frontFormat = -1;
  if (first.paragraph == second.paragraph) {
    if (front && front->paragraph == p && front->offset == first.offset && first.offset <= p->length)
      frontFormat = front->format;
    const uint32_t to = std::min<uint32_t>(second.offset, p->length);
    // When the range holds a format change, the changes just in front of
    // it go with it as well (a split ends the paragraph in front of them):
    // no run of changes with no text of its own is left for the caret to
    // stand in, where it would show one format while the text typed there
    // takes another; the seam below puts back what the text behind needs.
    // Not when text replaces the range (caretFormat is asked for then): it
    // is written into that run, in the format in effect at the range's
    // start, and taking the changes along would leave them behind it as a
    // change out of that format and straight into the next one.
    if (!caretFormat && d && p->text && from < to && HoldsUnit(p->text + from, p->text + to, TC_FORMAT)) {
      uint32_t lead = from;
      while (FormatCodeBefore(p, lead)) lead -= TC_FORMAT_UNITS;
      if (lead != from) {
        frontFormat = txtFormatAtOffset(d, p, lead);
        from = lead;
      }
    }
    // A format change inside the range goes with it: the text behind the
    // range keeps its format through the change from the format in effect
    // at the range's start to the one in effect at its end, written where
    // the range was (as the seam of a split and join would hold it). None
    // is written when only format changes, or nothing, follow.
    GXCHAR seam[16 * TC_FORMAT_UNITS];
    uint32_t nSeam = 0;
    if (d && p->text && from < to && SkipFormatCodes(p, to) < p->length &&
        HoldsUnit(p->text + from, p->text + to, TC_FORMAT)) {
      const int32_t atFrom = frontFormat >= 0 ? frontFormat : txtFormatAtOffset(d, p, from);
      const int32_t atTo = txtFormatAtOffset(d, p, to);
      if (atFrom >= 0 && atTo >= 0 && atFrom != atTo)
        nSeam = txtFormatChangeUnits(d, p, atFrom, atTo, seam, std::size(seam));
    }
    // The objects of the range go with their elements (the undo step keeps
    // copies of its own): left registered they would still name this text
    // and its floating lists after both are gone.
    PARAGRAPHSTR* held = HoldObjectsOf(d, p, from, to);
    const bool removed = RemoveUnits(p, from, to - from);
    // Views let go of them first (a picture selected in the text is the
    // view's current object).
    if (held && removed) docReleaseInlineObjects(d, store, held, 1);
    FreeHolder(d, held, removed);
    if (!removed) return 0;
    UnitsRemoved(store, p, from, to - from);
    // The seam goes in behind the references at the range's start; a
    // paragraph without room for it keeps the text as it is now.
    if (nSeam && OpenGap(p, from, nSeam)) {
      MoveRefs(store, p, from + 1, p, static_cast<int32_t>(nSeam), -1);
      std::memcpy(p->text + from, seam, nSeam * sizeof(GXCHAR));
    }
    MarkDirty(p);
    CutLines(p, first.line);
  } else {
    // Split at the second end, then at the first; the paragraphs between
    // the two new ones go, and the two halves are joined.
    TEXTPOSSTR s2 = second, s1 = first;
    if (!txtSplitParagraph(store, &s2, 0)) return 0;
    PARAGRAPHSTR* tail = s2.paragraph;
    if (!txtSplitParagraph(store, &s1, 0)) {
      // Put the second split back as it was.
      uint32_t seam = 0;
      txtJoinParagraphs(store, tail->previous, 0, &seam);
      return 0;
    }
    // The first paragraph now ends in front of any format changes just
    // before the first end (they went with the cut text): the caret, and
    // the references into the cut paragraphs, go to its new end, which is
    // the seam of the join. The old offset may lie past that end, or
    // inside an element of the joined text.
    from = p->length;
    PARAGRAPHSTR* cutFirst = s1.paragraph;
    if (cutFirst != tail && txtUnlinkParagraphs(store, cutFirst, tail)) {
      for (PARAGRAPHSTR* q = cutFirst; q; q = q->next) MoveRefs(store, q, 0, p, 0, static_cast<int32_t>(from));
      // The cut paragraphs' objects go with them: views let go of them
      // first, as of the objects of a range inside one paragraph.
      docReleaseInlineObjects(d, store, cutFirst, INT32_MAX);
      docFreeParagraphChain(d, cutFirst);
    }
    uint32_t seam = 0;
    txtJoinParagraphs(store, p, TXTJOIN_TABLES, &seam);
    MarkDirty(p);
  }
  const int32_t f = SetPosition(d, &c.position, p, from, first.line, frontFormat);
  if (caretFormat) *caretFormat = f;
  CaretMoved(view);
  return 1;
}

}  // namespace

int32_t txtDeleteSelectedText(VIEWSTR* view) { return DeleteSelected(view, nullptr, nullptr); }

namespace {

// What a deletion at a caret position takes: the element behind it (past
// the format changes there), the seam to the next paragraph, or nothing
// (the end of the story's last real paragraph).
enum class Takes { kNothing, kElement, kSeam };

Takes DeletionAt(const PARAGRAPHSTR* p, uint32_t offset) {
  const uint32_t at = SkipFormatCodes(p, std::min<uint32_t>(offset, p->length));
  if (at < p->length) return Takes::kElement;
  if (p->next && p->next->next) return Takes::kSeam;
  return Takes::kNothing;
}

// Whether a selected range holds nothing a deletion can take: it runs from
// the very end of the story's last real paragraph into its closing one,
// whose seam never goes (the split and join would only make the closing
// paragraph again).
bool RangeTakesNothing(VIEWSTR* view) {
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(view, &first, &second, 0);
  const PARAGRAPHSTR* p = first.paragraph;
  return p && p->next && p->next == second.paragraph && !second.paragraph->next && second.offset == 0 &&
         first.offset >= p->length;
}

// Whether the element behind the caret position may go: not in a table's
// anchor paragraph (the box says why), and a serial number's field only
// when the user agrees.
bool ElementMayGo(VIEWSTR* view, PARAGRAPHSTR* p, uint32_t offset) {
  const uint32_t at = SkipFormatCodes(p, std::min<uint32_t>(offset, p->length));
  const uint32_t next = at + txtElementLength(p->text, at, p->length);
  return txtCheckEditableParagraph(view, p) && SerialNumberGuard(p, at, p, next + 1);
}

// txtDeleteAtCaret; stayInFront: a deleted element leaves the caret in
// front of the format changes that follow it (Backspace: the caret keeps
// the deleted element's format, the one typing continues in), rather than
// behind them; asked: the caller has already let the element go
// (ElementMayGo). A deletion that takes nothing, or is refused, begins no
// undo step and marks nothing: the step of the edit before it stays the
// one Undo undoes.
int32_t DeleteAtCaret(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* record, int32_t kind, bool stayInFront,
                      bool asked = false) {
  if (!store || !view || view->editStore != store || !view->selEnds[SELEND_CARET].position.paragraph) return 0;
  SyncAnchor(view);
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  const bool range = view->selectionMode == 1;
  Takes takes = Takes::kNothing;
  if (!range) {
    takes = DeletionAt(c.position.paragraph, c.position.offset);
    if (takes == Takes::kNothing) return 0;
    if (takes == Takes::kElement && !asked && !ElementMayGo(view, c.position.paragraph, c.position.offset))
      return 0;
  } else if (RangeTakesNothing(view)) {
    return 0;
  }
  UNDOSTR* r = record ? record : docBeginTextUndo(store, view, kind);
  if (!r) return 0;
  DOCUMENTSTR* d = DocOf(store, view);
  SetModified(d);
  txtMarkStoreChanged(store);
  txtQueueCharStripUpdate(view);
  TEXTPOSSTR start = RelayoutStart(store, view);
  int32_t ok = 0;
  if (range) {
    ok = txtDeleteSelectedText(view);
  } else {
    PARAGRAPHSTR* p = c.position.paragraph;
    uint32_t at = SkipFormatCodes(p, std::min<uint32_t>(c.position.offset, p->length));
    if (takes == Takes::kElement) {
      MarkDirty(p);
      if (const uint32_t removed = DeleteElement(d, p, at)) {
        UnitsRemoved(store, p, at, removed);
        ok = 1;
        if (at >= p->length) {
          // The text ends here: format changes left in front of the end go too.
          while (FormatCodeBefore(p, at)) {
            at -= TC_FORMAT_UNITS;
            RemoveUnits(p, at, TC_FORMAT_UNITS);
            UnitsRemoved(store, p, at, TC_FORMAT_UNITS);
          }
        } else if (!stayInFront) {
          at = SkipFormatCodes(p, at);
        }
        CutLines(p, c.position.line);
        SetPosition(d, &c.position, p, at, c.position.line);
      }
    } else {
      // At the end of a paragraph that is not the story's last: join.
      MarkDirty(p);
      docUndoSaveNextPara(store, p, r);
      uint32_t seam = 0;
      if (PARAGRAPHSTR* j = txtJoinParagraphs(store, p, TXTJOIN_TABLES, &seam)) {
        CutLines(j, c.position.line);
        SetPosition(d, &c.position, j, seam, c.position.line);
        ok = 1;
      }
    }
  }
  CaretMoved(view);
  txtInvalidateFrom(store, &start, 0);
  SyncAnchor(view);
  docUndoNoteCaret(store, view, r);
  gScrollRequest = 1;
  return ok;
}

}  // namespace

int32_t txtDeleteAtCaret(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* record, int32_t kind) {
  return DeleteAtCaret(store, view, record, kind, false);
}

int32_t txtBackspace(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!store || !view || view->editStore != store || !view->selEnds[SELEND_CARET].position.paragraph) return 0;
  SyncAnchor(view);
  if (view->selectionMode == 1) {
    txtDeleteAtCaret(store, view, nullptr, 0);
    return 0;
  }
  if (view->selectionMode == 2) return 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  if (!c.state && store->formatState > 2 && !txtFormatUntilCaret(store, view)) return 0;
  SyncAnchor(view);
  PARAGRAPHSTR* from = c.position.paragraph;
  TEXTPOSSTR pos = c.position;
  int32_t moved = 0;
  // The step back is taken on a copy first: at the start of the story
  // nothing happens, and no undo step begins, so the one before stays.
  if (pos.paragraph->runCount && pos.line < pos.paragraph->runCount) {
    moved = txtPosPrevUnit(store, &pos);
    if (moved == TXTMOVE_FAILED || (moved & TXTMOVE_EDGE)) return 0;
    txtPosToFieldStart(&pos);
  } else {
    // The paragraph has no lines yet: step back in its text.
    if (pos.offset == 0) {
      if (!pos.paragraph->previous) return 0;
      pos.paragraph = pos.paragraph->previous;
      pos.offset = pos.paragraph->length;
    } else {
      uint32_t i = 0, last = 0;
      while (i < pos.offset) {
        last = i;
        i += txtElementLength(pos.paragraph->text, i, pos.paragraph->length);
      }
      pos.offset = static_cast<uint16_t>(last);
    }
    pos.line = 0;
  }
  // What the deletion behind the new place takes; nothing, or a refusal,
  // leaves the caret and the undo store as they are.
  const Takes takes = DeletionAt(pos.paragraph, pos.offset);
  if (takes == Takes::kNothing || (takes == Takes::kElement && !ElementMayGo(view, pos.paragraph, pos.offset)))
    return 0;
  // The step begins at the caret as the key found it: a run of Backspaces
  // goes on from where the last one left the caret.
  UNDOSTR* r = docBeginTextUndo(store, view, 0);
  if (!r) return 0;
  DOCUMENTSTR* d = DocOf(store, view);
  SetPosition(d, &pos, pos.paragraph, pos.offset, pos.line);
  c.position = pos;
  view->textValues[TXTV_INSERT_FORMAT] = pos.format;
  view->textValues[TXTV_INSERT_EXPLICIT] = 1;
  if (pos.paragraph != from) docUndoSavePrevPara(store, pos.paragraph, r);
  SyncAnchor(view);
  // The caret stays in front of format changes that follow the deleted
  // element: where it stands, the text's format is the insertion format,
  // so what the caret shows is what typing writes, and typed text fills
  // the deleted element's format run instead of adding changes around it.
  if (DeleteAtCaret(store, view, r, 0, true, true)) view->textValues[TXTV_STRIP_PENDING] = 0;
  return 0;
}

// ---------------------------------------------------------------------------
// Splitting, joining and breaks

int32_t txtSplitParagraph(TEXTSTORESTR* store, TEXTPOSSTR* position, int32_t flags) {
  if (!store || !position || !position->paragraph) return 0;
  DOCUMENTSTR* d = store->document;
  PARAGRAPHSTR* p = position->paragraph;
  const uint32_t split = std::min<uint32_t>(position->offset, p->length);
  // A split inside an element (a format change, a field, an object
  // reference) would leave both halves with a broken element, and a
  // paragraph of another chain would be spliced into this one: refused.
  if (!p->text || !InChain(store->first, p)) return 0;
  uint32_t boundary = 0;
  while (boundary < split) boundary += txtElementLength(p->text, boundary, p->length);
  if (boundary != split) return 0;
  // 1. The old paragraph ends in front of the format changes before the
  // split point; the codes travel with the text after it.
  uint32_t end = split;
  while (FormatCodeBefore(p, end)) end -= TC_FORMAT_UNITS;
  // 2. A split strictly inside a table-anchor paragraph splits the table
  // first (the elements from the split on then name the second table); the
  // paragraph is split below as any other.
  if ((p->flags & PF_TABLE) && split > 0 && split < p->length && !txtSplitTableObject(d, p, split)) return 0;
  // 3. The format at the split point, carried into the new paragraph by
  // replaying the old paragraph's format changes up to it.
  const bool textFollows = split < p->length;
  const uint32_t nCodes = textFollows ? LeadingCodesUpTo(p, split, nullptr) : 0;
  const uint32_t rest = p->length - split;
  if (nCodes > kMaxParaUnits - rest) return 0;
  const int32_t formatAtSplit = d ? txtFormatAtOffset(d, p, split) : -1;
  // 4. The new paragraph.
  PARAGRAPHSTR* n = docNewParagraph(d, nCodes + rest, 0);
  if (!n) return 0;
  n->flags = static_cast<uint16_t>((p->flags & ~0x74u) | PF_NEW_MARKS);
  n->word2 = static_cast<uint16_t>(p->word2 & ~0x20u);
  n->paraFormat = p->paraFormat;
  n->sectionFormat = p->sectionFormat;
  n->pageFormat = p->pageFormat;
  n->sequence = p->sequence;
  // 6. Its text: the codes (only when text follows: an empty new paragraph
  // was given no room for them), then the rest.
  if (nCodes) LeadingCodesUpTo(p, split, n->text);
  if (rest) std::memcpy(n->text + nCodes, p->text + split, rest * sizeof(GXCHAR));
  n->text[nCodes + rest] = 0;
  n->length = static_cast<uint16_t>(nCodes + rest);
  if (!textFollows) {
    n->flags &= ~PF_TABLE;
    if (!(flags & TXTSPLIT_NO_FORMAT) && formatAtSplit >= 0) SetParagraphDefaultFormat(d, n, formatAtSplit);
  }
  // 5. At offset 0 the table travels with the text; the emptied paragraph
  // may take the view's insertion format.
  if (split == 0) {
    p->flags &= ~PF_TABLE;
    if (flags & TXTSPLIT_INSERT_FORMAT) {
      const VIEWSTR* v = d ? d->firstView : nullptr;
      if (v && v->textValues[TXTV_INSERT_EXPLICIT] && v->textValues[TXTV_INSERT_FORMAT] >= 0)
        SetParagraphDefaultFormat(d, p, v->textValues[TXTV_INSERT_FORMAT]);
    }
  }
  // 8. Splice, cut the old text, and move the position.
  txtInsertParagraphs(store, p, n);
  CutLines(p, position->line);
  MarkDirty(p);
  if (!docSetParaLength(p, end)) {
    // Cannot fail when shrinking; keep the texts consistent regardless.
    p->text[end] = 0;
    p->length = static_cast<uint16_t>(end);
  }
  if (!(p->flags & PF_TABLE)) {
    bool objects = false;
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length))
      if (p->text[i] == TC_OBJECT || p->text[i] == TC_FIELD) objects = true;
    if (!objects) p->flags &= ~PF_OBJECTS;
  }
  MoveRefs(store, p, split, n, static_cast<int32_t>(nCodes) - static_cast<int32_t>(split), -1);
  if (end < split) MoveRefs(store, p, end, p, 0, static_cast<int32_t>(end));
  AdoptObjects(d, n);
  position->paragraph = n;
  position->sequence = n->sequence;
  position->offset = static_cast<uint16_t>(SkipFormatCodes(n, nCodes));
  position->line = 0;
  position->pieceOffset = 0;
  if (d) {
    const int32_t f = txtFormatAtOffset(d, n, position->offset);
    if (f >= 0) position->format = static_cast<uint16_t>(f);
  }
  return 1;
}

PARAGRAPHSTR* txtJoinParagraphs(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, int32_t flags, uint32_t* offset) {
  if (!store || !paragraph) return nullptr;
  DOCUMENTSTR* d = store->document;
  PARAGRAPHSTR* second = paragraph->next;
  uint32_t seam = paragraph->length;
  if (offset) *offset = seam;
  if (!second) return nullptr;
  if (!second->next) {
    paragraph->flags &= ~0x180u;
    return paragraph;
  }
  const bool firstTable = (paragraph->flags & PF_TABLE) != 0;
  const bool secondTable = (second->flags & PF_TABLE) != 0;
  // 4. Which joins happen.
  if (firstTable != secondTable) {
    const PARAGRAPHSTR* other = firstTable ? second : paragraph;
    if (other->length != 0) return paragraph;
  }
  if (firstTable && secondTable) {
    if (!txtCanJoinTables(d, paragraph, second)) return paragraph;
    // Joining two tables is the table code's; refused until it is built.
    if (!txtJoinTableObjects(d, paragraph, second)) return nullptr;
  }
  // The seam's format changes: replaying the second paragraph's own format
  // from the first one's default needs the first's codes reset; the simple
  // sound form is to carry the second's leading codes only when both share
  // the paragraph format (the default they are relative to).
  const uint32_t oldLength = paragraph->length;
  GXCHAR seamCodes[16 * TC_FORMAT_UNITS];
  uint32_t nSeam = 0;
  uint32_t secondStart = 0;
  if (paragraph->length == 0) {
    paragraph->paraFormat = second->paraFormat;
    if (second->length) {
      const uint16_t keep = paragraph->flags & 0x74u;
      paragraph->flags = static_cast<uint16_t>((second->flags & ~0x74u) | keep);
    }
  } else if (second->length && !secondTable && d) {
    const int32_t atEnd = txtFormatAtOffset(d, paragraph, paragraph->length);
    uint32_t lead = 0;
    const int32_t atStart = txtFormatAtParagraphStart(d, second, &lead);
    secondStart = lead;
    if (atEnd >= 0 && atStart >= 0 && atEnd != atStart)
      nSeam = txtFormatChangeUnits(d, paragraph, atEnd, atStart, seamCodes, std::size(seamCodes));
  }
  // 3. Section marks of the second paragraph are dropped.
  if (second->flags & (PF_SECTION | PF_PAGE_FORMAT)) rulerReleaseSectionFmt(d, second->sectionFormat);
  second->flags &= ~0x74u;
  paragraph->word3 = 0;
  // 5.
  if (!((paragraph->flags & 0x80) && (second->flags & 0x80))) {
    paragraph->flags &= ~0x80u;
    second->flags &= ~0x80u;
  }
  if (!((paragraph->flags & 0x100) && (second->flags & 0x100))) {
    paragraph->flags &= ~0x100u;
    second->flags &= ~0x100u;
  }
  // 6. Append the second's text.
  const uint32_t tail = second->length - std::min<uint32_t>(secondStart, second->length);
  if (nSeam + tail > kMaxParaUnits - oldLength) return nullptr;
  if (!docSetParaLength(paragraph, oldLength + nSeam + tail)) return nullptr;
  std::memcpy(paragraph->text + oldLength, seamCodes, nSeam * sizeof(GXCHAR));
  if (tail) std::memcpy(paragraph->text + oldLength + nSeam, second->text + secondStart, tail * sizeof(GXCHAR));
  paragraph->text[oldLength + nSeam + tail] = 0;
  if (second->flags & (PF_OBJECTS | PF_NUMBER_FIELD)) paragraph->flags |= second->flags & (PF_OBJECTS | PF_NUMBER_FIELD);
  if (secondTable) paragraph->flags |= PF_TABLE;
  // The second's text now lives in the first: empty it before freeing so
  // that its objects are not freed with it.
  docSetParaLength(second, 0);
  second->flags &= ~(PF_OBJECTS | PF_TABLE | 0x0200u);
  // 7.
  MoveRefs(store, second, 0, paragraph, static_cast<int32_t>(oldLength + nSeam) - static_cast<int32_t>(secondStart), -1);
  AdoptObjects(d, paragraph);
  if (txtUnlinkParagraphs(store, second, second->next)) docFreeParagraph(d, second, 0);
  MarkDirty(paragraph);
  if (offset) *offset = seam;
  return paragraph;
}

namespace {

// The paragraph format of the style that follows the style of a paragraph
// format, when that style names another, existing one; -1 otherwise.
int32_t FollowOnParaFormat(const DOCUMENTSTR* d, int32_t paraFormat) {
  if (!d) return -1;
  const PARAFMTSTR* f = txtParaFormat(d, paraFormat);
  const int32_t styles = d->paraStyles.entries ? d->paraStyles.count : 0;
  if (!f || f->style >= styles) return -1;
  const uint16_t next = d->paraStyles.entries[f->style].nextStyle;
  if (next == f->style || next >= styles) return -1;
  const PARASTYLESTR& style = d->paraStyles.entries[next];
  if (style.flags & STYLE_DELETED) return -1;
  if (!txtParaFormat(d, style.paraFormat)) return -1;
  return style.paraFormat;
}

}  // namespace

int32_t txtInsertBreak(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind) {
  if (!store || !view || view->editStore != store || !view->selEnds[SELEND_CARET].position.paragraph) return 0;
  if (kind != TXTBREAK_PARAGRAPH && kind != TXTBREAK_COLUMN && kind != TXTBREAK_PAGE) return 0;
  DOCUMENTSTR* d = DocOf(store, view);
  const int32_t undoKind = kind == TXTBREAK_COLUMN ? 67 : kind == TXTBREAK_PAGE ? 17 : 0;
  if (kind != TXTBREAK_PARAGRAPH) gxClearUndo(nullptr);
  SyncAnchor(view);
  // The step keeps the store's text-changed mark as it was before the
  // break, so it is taken before the mark is set.
  UNDOSTR* r = docBeginTextUndo(store, view, undoKind);
  if (!r) return 0;
  SetModified(d);
  txtMarkStoreChanged(store);
  TEXTPOSSTR start = RelayoutStart(store, view);
  if (view->selectionMode == 1 && !txtDeleteSelectedText(view)) return 0;
  SyncAnchor(view);
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  if (!txtCheckEditableParagraph(view, c.position.paragraph) && c.position.offset > 0 &&
      c.position.offset < c.position.paragraph->length)
    return 0;
  if (!txtSplitParagraph(store, &c.position, TXTSPLIT_TABLE_GAP | TXTSPLIT_INSERT_FORMAT)) return 0;
  PARAGRAPHSTR* n = c.position.paragraph;
  if (n->length == 0) {
    // A break at a paragraph's end: a style that names another style to
    // follow it gives the new paragraph that style's format; otherwise an
    // explicit insertion format becomes its default character format.
    const int32_t follow = FollowOnParaFormat(d, n->paraFormat);
    if (follow >= 0) {
      n->paraFormat = static_cast<uint16_t>(follow);
      view->textValues[TXTV_INSERT_FORMAT] = -1;
      view->textValues[TXTV_INSERT_EXPLICIT] = 0;
    } else if (view->textValues[TXTV_INSERT_EXPLICIT] && view->textValues[TXTV_INSERT_FORMAT] >= 0) {
      SetParagraphDefaultFormat(d, n, view->textValues[TXTV_INSERT_FORMAT]);
    }
  }
  if (kind == TXTBREAK_COLUMN) n->flags |= PF_COLUMN_BREAK;
  if (kind == TXTBREAK_PAGE) n->flags |= PF_PAGE_BREAK;
  CaretMoved(view);
  txtInvalidateFrom(store, &start, 1);
  SyncAnchor(view);
  docUndoNoteCaret(store, view, r);
  txtQueueCharStripUpdate(view);
  gScrollRequest = 1;
  return 1;
}
