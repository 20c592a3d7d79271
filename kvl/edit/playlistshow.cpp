// Playlist fields in designs: the document switch between values and
// codes, its edit records and their replay (see playlistshow.h).
#include "edit/playlistshow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "data/mergefields.h"
#include "data/playlist.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/sectionpage.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "store/objclone.h"
#include "store/pararecords.h"
#include "edit/undo.h"
#include "text/fmtsummary.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/tablestruct.h"
#include "text/textenter.h"
#include "text/textstore.h"

static_assert(offsetof(PLEDITSTR, document) == offsetof(UNDOSTR, document) &&
                  offsetof(PLEDITSTR, view) == offsetof(UNDOSTR, view) &&
                  offsetof(PLEDITSTR, sealed) == offsetof(UNDOSTR, sealed) &&
                  offsetof(PLEDITSTR, storeMarks) == offsetof(UNDOSTR, storeMarks),
              "an edit record starts with the head of the store's undo records");

namespace {

int32_t g_nesting = 0;
// Whether the objects being walked lie on the document's pages (laid out
// and painted after a change) or in a design row's kept variations.
bool g_onPage = true;

constexpr GXCHAR kHead = 3, kParams = 6;
constexpr GXCHAR kPlaylistKind = 12;
constexpr uint32_t kParaMax = 0xFFFE;      // longest paragraph text
constexpr uint32_t kRepeatLimit = 32001;   // repetition inside a paragraph stays below
constexpr int32_t kStringLimit = 32000;    // a plain string's values stop there
constexpr GXCHAR kCodeMark = 1;            // short field codes: 1, kind + 32, parameter, 1
constexpr GXCHAR kPlaylistCode = 11 + 32;
constexpr GXCHAR kGap = TC_GAP;            // line break between repeated rows
constexpr uint16_t kRowPlaylistChanged = 0x0004;
// The code form and the values of one text share the section formats their
// paragraphs start: a copy names the entry of the paragraph it copies, and
// a chain the switch gives up is freed without releasing them (the
// document's table keeps its entries, so a switch and its undo leave it as
// it was).
constexpr uint32_t kShare = DOCCOPY_SHARE_SECTIONS;

using U16 = std::u16string;

// ---------------------------------------------------------------------------
// Field elements

// Units of the element at i (1 for an ordinary unit or a malformed code).
uint32_t ElementUnits(const PARAGRAPHSTR* p, uint32_t i) {
  const GXCHAR c = p->text[i];
  const uint32_t left = p->length - i;
  if (c == TC_FORMAT && left >= TC_FORMAT_UNITS) return TC_FORMAT_UNITS;
  if (c == TC_OBJECT && left >= TC_OBJECT_UNITS) return TC_OBJECT_UNITS;
  if (c == TC_FIELD && left >= 3) {
    const uint32_t total = uint32_t(p->text[i + 1]) + TC_FIELD_EXTRA;
    if (total <= left && p->text[i + total - 1] == TC_FIELD) return total;
  }
  return 1;
}

// Whether the element at i is a sound playlist field (kind 12 with the
// parameter head of merge and playlist fields).
bool IsPlaylistField(const PARAGRAPHSTR* p, uint32_t i, uint32_t units) {
  if (units < TC_FIELD_EXTRA + kParams || p->text[i] != TC_FIELD || p->text[i + 2] != kPlaylistKind) return false;
  const GXCHAR* e = p->text + i;
  return e[kHead] == kParams && uint32_t(e[kHead + 1]) <= uint32_t(e[1]) - kParams;
}
int32_t FieldNumber(const PARAGRAPHSTR* p, uint32_t i) { return int16_t(p->text[i + kHead + 4]); }
int32_t FieldOptions(const PARAGRAPHSTR* p, uint32_t i) { return p->text[i + kHead + 3] >> 8; }

bool NameIs(GXCSTR name, int32_t number) {
  if (!name) return false;
  const std::string digits = std::to_string(number);
  size_t k = 0;
  for (; name[k] && k < digits.size(); ++k)
    if (name[k] != char16_t(digits[k])) return false;
  return k == digits.size() && name[k] == 0;
}

// The column named by the decimal number (without case: digits alike), -1.
int32_t ColumnNoCase(const PLSECTIONSTR* s, int32_t number) {
  for (int32_t c = 0; s && s->columns && c < s->columnCount; ++c)
    if (NameIs(s->columns[c], number)) return c;
  return -1;
}

U16 Decimal(int64_t n) {
  const std::string s = std::to_string(n);
  return U16(s.begin(), s.end());
}

// The value a playlist field takes: row < 0 in the header pass, the table
// row in a row pass. False when the field stays as it is.
bool Resolve(PLSECTIONSTR* sections, int32_t count, int32_t number, int32_t row, U16* value) {
  if (number <= 0 && (number == 0 || row >= 0)) {
    if (row < 0) return false;
    *value = Decimal(int64_t(row) + 1);
    return true;
  }
  if (plIsRowField(number)) {
    if (row < 0) return false;
    PLSECTIONSTR* table = plFirstNonEmptySection(sections, count);
    if (!table) return false;
    value->clear();
    if (table->rowCount > 0 && table->rows) {
      const PLROWSTR& r = table->rows[row % table->rowCount];
      const int32_t c = ColumnNoCase(table, number);
      if (c >= 0 && c < r.count && r.values && r.values[c]) *value = r.values[c];
    }
    return true;
  }
  PLSECTIONSTR* s = plFindSection(sections, count, number);
  if (!s || s->columnCount != 0) return false;
  *value = s->value ? s->value : u"";
  return true;
}

// Playlist values come from outside files: control units other than the
// tab and the line break would read as codes of the paragraph text.
void CleanValue(U16* v) {
  for (char16_t& c : *v)
    if (c < 32 && c != TC_TAB && c != TC_LINEBREAK) c = u' ';
}

// Replaces units [at, at + units) of the paragraph by text. False when
// memory runs out (the paragraph is then unchanged).
bool ReplaceUnits(PARAGRAPHSTR* p, uint32_t at, uint32_t units, const U16& text) {
  uint32_t n = uint32_t(text.size());
  const uint32_t rest = p->length - at - units;
  if (uint64_t(p->length) - units + n > kParaMax) n = kParaMax - (p->length - units);
  const uint32_t length = p->length - units + n;
  if (n > units) {
    if (!docSetParaLength(p, length)) return false;
    std::memmove(p->text + at + n, p->text + at + units, rest * sizeof(GXCHAR));
  } else if (n < units) {
    std::memmove(p->text + at + n, p->text + at + units, rest * sizeof(GXCHAR));
    if (!docSetParaLength(p, length)) {
      // A shrink keeps its buffer when it cannot move it.
      p->length = static_cast<uint16_t>(length);
      p->text[length] = 0;
    }
  }
  if (n) std::memcpy(p->text + at, text.data(), n * sizeof(GXCHAR));
  p->flags |= PF_NEW_MARKS;
  return true;
}

// Fills the playlist fields of the paragraph from offset start on (row -1:
// the header pass). *end receives the offset after the last value, *any
// whether something was replaced. False when memory runs out.
bool plApplyValuesToParagraph(PARAGRAPHSTR* p, uint32_t start, PLSECTIONSTR* sections, int32_t count, int32_t row,
                              uint32_t* end, bool* any) {
  if (any) *any = false;
  if (end) *end = start;
  if (!p || !p->text) return true;
  U16 value;
  for (uint32_t i = start; i < p->length;) {
    const uint32_t units = ElementUnits(p, i);
    if (!IsPlaylistField(p, i, units) || !Resolve(sections, count, FieldNumber(p, i), row, &value)) {
      i += units;
      continue;
    }
    CleanValue(&value);
    if (!ReplaceUnits(p, i, units, value)) return false;
    const uint32_t written = std::min<uint32_t>(uint32_t(value.size()), p->length - i);
    i += written;
    if (end) *end = i;
    if (any) *any = true;
  }
  return true;
}

// The first playlist field of the paragraph that resolves (any: in either
// pass, else in a row pass), its offset; -1.
int32_t FirstResolving(const PARAGRAPHSTR* p, PLSECTIONSTR* sections, int32_t count, bool any, int32_t* number,
                       int32_t* options) {
  if (!p || !p->text) return -1;
  U16 value;
  for (uint32_t i = 0; i < p->length;) {
    const uint32_t units = ElementUnits(p, i);
    if (IsPlaylistField(p, i, units)) {
      const int32_t d = FieldNumber(p, i);
      if (Resolve(sections, count, d, 0, &value) || (any && Resolve(sections, count, d, -1, &value))) {
        if (number) *number = d;
        if (options) *options = FieldOptions(p, i);
        return int32_t(i);
      }
    }
    i += units;
  }
  return -1;
}

bool ChainResolves(PARAGRAPHSTR* chain, PLSECTIONSTR* sections, int32_t count) {
  for (PARAGRAPHSTR* p = chain; p; p = p->next)
    if (FirstResolving(p, sections, count, true, nullptr, nullptr) >= 0) return true;
  return false;
}

// Repeats the paragraph once per table row, the copies joined by line
// breaks, as long as it stays below kRepeatLimit units.
bool plRepeatInParagraph(PARAGRAPHSTR* p, int32_t n, PLSECTIONSTR* sections, int32_t count) {
  if (n <= 0) return docSetParaLength(p, 0) != 0;
  const U16 code(p->text, p->length);
  uint32_t end = 0;
  if (!plApplyValuesToParagraph(p, 0, sections, count, 0, &end, nullptr)) return false;
  for (int32_t r = 1; r < n; ++r) {
    if (uint64_t(p->length) + 1 + code.size() >= kRepeatLimit) break;
    const uint32_t at = p->length;
    if (!ReplaceUnits(p, at, 0, U16(1, kGap) + code)) return false;
    uint32_t rowEnd = at + 1;
    bool any = false;
    if (!plApplyValuesToParagraph(p, at + 1, sections, count, r, &rowEnd, &any)) return false;
    if (any) end = rowEnd;
  }
  // The paragraph ends after the last value written.
  return end >= p->length || docSetParaLength(p, end) != 0;
}

// The block of paragraphs first..last copied (the copy's first paragraph
// without a section start); its first paragraph, and its last in *tail.
PARAGRAPHSTR* CopyBlock(DOCUMENTSTR* d, PARAGRAPHSTR* first, PARAGRAPHSTR* last, PARAGRAPHSTR** tail) {
  PARAGRAPHSTR *head = nullptr, *prev = nullptr;
  for (PARAGRAPHSTR* p = first;; p = p->next) {
    PARAGRAPHSTR* c = docCopyParagraph(d, d, p, kShare | (p == first ? 4u : 0u));
    if (!c) {
      docFreeUndoChain(d, head);
      return nullptr;
    }
    if (p == first) c->flags = static_cast<uint16_t>(c->flags & ~PF_SECTION);
    c->previous = prev;
    c->next = nullptr;
    if (prev)
      prev->next = c;
    else
      head = c;
    prev = c;
    if (p == last || !p->next) break;
  }
  *tail = prev;
  return head;
}

// Header values into every paragraph, then the track rows: the block from
// the first to the last paragraph with a row field is repeated once per
// row (or the first such paragraph repeats inside itself when its field
// asks for it).
bool plApplyValuesToChain(DOCUMENTSTR* d, PARAGRAPHSTR* chain, PLSECTIONSTR* sections, int32_t count) {
  for (PARAGRAPHSTR* p = chain; p; p = p->next)
    if (!plApplyValuesToParagraph(p, 0, sections, count, -1, nullptr, nullptr)) return false;
  PARAGRAPHSTR *first = nullptr, *last = nullptr;
  int32_t options = 0;
  for (PARAGRAPHSTR* p = chain; p; p = p->next) {
    int32_t o = 0;
    if (FirstResolving(p, sections, count, false, nullptr, &o) < 0) continue;
    if (!first) {
      first = p;
      options = o;
    }
    last = p;
  }
  if (!first) return true;
  PLSECTIONSTR* table = plFirstNonEmptySection(sections, count);
  const int32_t n = table ? table->rowCount : 0;
  if (options & 3) return plRepeatInParagraph(first, n, sections, count);
  if (n <= 0) {
    for (PARAGRAPHSTR* p = first;; p = p->next) {
      if (!docSetParaLength(p, 0)) return false;
      if (p == last) break;
    }
    return true;
  }
  for (int32_t i = 0; i < n; ++i) {
    PARAGRAPHSTR *copy = nullptr, *copyLast = nullptr;
    if (i < n - 1) {
      copy = CopyBlock(d, first, last, &copyLast);
      if (!copy) return false;
      copyLast->next = last->next;
      if (last->next) last->next->previous = copyLast;
      last->next = copy;
      copy->previous = last;
    }
    for (PARAGRAPHSTR* p = first;; p = p->next) {
      if (!plApplyValuesToParagraph(p, 0, sections, count, i, nullptr, nullptr)) return false;
      if (p == last) break;
    }
    first = copy;
    last = copyLast;
  }
  return true;
}

// Writes "{name}" into every playlist field's display text, for the names
// of the playlist's kind, where the name fits.
void plRefreshFieldNames(DOCUMENTSTR* d, PARAGRAPHSTR* chain, int32_t kind) {
  int32_t n = 0;
  const GXCSTR* names = plFieldNames(d, &n, kind);
  for (PARAGRAPHSTR* p = chain; p; p = p->next) {
    for (uint32_t i = 0; p->text && i < p->length;) {
      const uint32_t units = ElementUnits(p, i);
      if (IsPlaylistField(p, i, units)) {
        const int32_t number = FieldNumber(p, i);
        const int32_t capacity = p->text[i + kHead + 1];
        if (names && number >= 0 && number < n && names[number]) {
          const U16 shown = U16(u"{") + names[number] + u"}";
          if (int32_t(shown.size()) < capacity) {
            GXCHAR* buffer = p->text + i + kHead + kParams;
            for (int32_t k = 0; k < capacity; ++k) buffer[k] = 0;
            std::memcpy(buffer, shown.data(), shown.size() * sizeof(GXCHAR));
          }
        }
      }
      i += units;
    }
  }
}

// The formats of the chain the user saw carried onto the chain that takes
// its place: what the old chain's paragraphs agree on (their paragraph
// formats, and when their default character formats differ, the character
// formats their text agrees on) goes to every paragraph of the new chain,
// and the section start of the old first paragraph to the new first
// paragraph. False when a format or the section entry cannot be added.
bool plCarryFormats(VIEWSTR* view, TEXTSTORESTR* store, PARAGRAPHSTR* from, PARAGRAPHSTR* to) {
  DOCUMENTSTR* d = store ? store->document : view ? view->document : nullptr;
  if (!d || !from || !to) return true;
  if (store) {
    for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument)
      if (v->editStore == store) txtActivateStore(store, v);
  }
  // The old chain's lines: an empty end paragraph, which only closes the
  // chain, takes no part unless it is the only one.
  TEXTPOSSTR a{}, b{};
  a.paragraph = from;
  a.sequence = from->sequence;
  PARAGRAPHSTR* last = from;
  while (last->next) last = last->next;
  if (last != from && last->length == 0) last = last->previous;
  b.paragraph = last;
  b.sequence = last->sequence;
  b.offset = last->length;
  PARAFMTSTR summary{};
  if (txtGatherParaFormats(d, &a, &b, &summary, 0)) {
    CHARFMTSTR chars{};
    DLGPARASTATE state{};
    if (summary.charFormat == 0x8000 && txtGatherCharFormats(d, &a, &b, &chars)) state.chars = &chars;
    TEXTPOSSTR c{};
    c.paragraph = to;
    c.sequence = to->sequence;
    if (!txtApplyFormatSummary(d, &c, nullptr, &summary, state.chars ? &state : nullptr)) return false;
  }
  const bool had = (to->flags & PF_SECTION) != 0;
  if ((from->flags & PF_SECTION) && from->sectionFormat < d->sectionFormats.count) {
    if (had && to->sectionFormat == from->sectionFormat) return true;
    const SECTIONFMTSTR s = d->sectionFormats.entries[from->sectionFormat];
    const int32_t added = rulerAddSectionFmt(d, &s);
    if (added < 0) return false;
    if (had) rulerReleaseSectionFmt(d, to->sectionFormat);
    to->sectionFormat = static_cast<uint16_t>(added);
    to->flags |= PF_SECTION;
  } else if (had) {
    rulerReleaseSectionFmt(d, to->sectionFormat);
    to->sectionFormat = 0;
    to->flags = static_cast<uint16_t>(to->flags & ~PF_SECTION);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Edit records

bool AddEntry(PLEDITSTR* r, int32_t kind, int32_t state, void* object, void* kept) {
  if (r->count >= r->capacity) {
    const int32_t capacity = r->capacity + 10;
    auto* grown = static_cast<PLEDITENTRY*>(
        r->entries ? vmRealloc(r->entries, uint32_t(capacity) * sizeof(PLEDITENTRY), 0)
                   : vmAlloc(uint32_t(capacity) * sizeof(PLEDITENTRY), 0));
    if (!grown) return false;
    r->entries = grown;
    r->capacity = capacity;
  }
  r->entries[r->count++] = PLEDITENTRY{kind, state, object, kept};
  return true;
}

bool Replaying(const PLEDITSTR* r) { return r && r->state != PLEDIT_NEW; }

// The next entry of a replay when it is of this kind and holder; the
// position moves past it.
PLEDITENTRY* NextEntry(PLEDITSTR* r, int32_t kind, void* object) {
  if (r->position >= r->count) return nullptr;
  PLEDITENTRY* e = &r->entries[r->position];
  if (e->kind != kind || e->object != object) return nullptr;
  ++r->position;
  return e;
}

// Plays one entry on a holder's current and saved slots (see the table:
// undoing a first show or redoing a restore puts the code form back;
// the other two directions put the kept values back; a repeated show
// exchanges).
template <typename T>
void PlayEntry(const PLEDITSTR* r, PLEDITENTRY* e, T** current, T** saved) {
  T* kept = static_cast<T*>(e->kept);
  const bool undoing = r->state == PLEDIT_APPLIED;
  if (e->state == PLE_AGAIN) {
    e->kept = *current;
    *current = kept;
    return;
  }
  const bool toCodes = (e->state == PLE_FIRST) == undoing;
  if (toCodes) {
    e->kept = *current;
    *current = *saved;
    *saved = nullptr;
  } else {
    *saved = *current;
    *current = kept;
    e->kept = nullptr;
  }
}

void FreeKept(DOCUMENTSTR* d, PLEDITENTRY& e) {
  if (!e.kept) return;
  switch (e.kind) {
    case PLE_CHAIN: docFreeUndoChain(d, static_cast<PARAGRAPHSTR*>(e.kept)); break;
    case PLE_STRING: vmFree(e.kept); break;
    case PLE_GRID: txtFreeTableGrid(static_cast<TABLEGRIDSTR*>(e.kept)); break;
    case PLE_SWAP_OBJECT:
    case PLE_SWAP_FIELD: {
      void** pair = static_cast<void**>(e.kept);
      for (int i = 0; i < 2; ++i) {
        if (e.state == PLE_KEPT_CHAINS)
          docFreeUndoChain(d, static_cast<PARAGRAPHSTR*>(pair[i]));
        else
          vmFree(pair[i]);
      }
      vmFree(pair);
      break;
    }
    default: break;
  }
  e.kept = nullptr;
}

// ---------------------------------------------------------------------------
// After a change

// The store's layout starts again from the top: positions into the chain
// it had are dropped.
void ResetStoreLayout(TEXTSTORESTR* s) {
  txtDequeueStore(s);
  s->resume = TEXTPOSSTR{};
  for (uint32_t i = 0; i < s->entryCount && s->layout; ++i) {
    LAYOUTENTRYSTR& e = s->layout[i];
    e.paragraph = nullptr;
    e.sequence = e.offset = e.line = e.pieceOffset = 0;
  }
  s->formatState = 4;
  s->convergeKnown = s->lastSpecial = s->lastInvalidated = 0;
}

// Views that edit the store start again at its first paragraph.
void ResetViewsIn(DOCUMENTSTR* d, TEXTSTORESTR* store) {
  for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument) {
    if (v->editStore != store) continue;
    txtActivateStore(store, v);
    v->selectionMode = 0;
  }
}

// Every store of the grid (nested grids included) leaves the layout queue;
// views that edit one of them move to the main flow.
void ReleaseGrid(DOCUMENTSTR* d, TABLEGRIDSTR* g, int32_t depth = 0) {
  if (!g || depth > OBJ_MAX_GRID_NESTING || !g->cellArray) return;
  for (int32_t c = 0; c < g->cells; ++c) {
    TABLECELLSTR& cell = g->cellArray[c];
    if ((cell.flags & TCF_KIND) == TCF_STORE && cell.content) {
      auto* s = static_cast<TEXTSTORESTR*>(cell.content);
      txtDequeueStore(s);
      for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument)
        if (v->editStore == s && d->mainText) {
          txtActivateStore(d->mainText, v);
          v->selectionMode = 0;
        }
    } else if ((cell.flags & TCF_KIND) == TCF_GRID) {
      ReleaseGrid(d, static_cast<TABLEGRIDSTR*>(cell.content), depth + 1);
    }
  }
}

void plAfterTextChange(VIEWSTR* view, TEXTSTORESTR* store) {
  if (!store) return;
  DOCUMENTSTR* d = store->document;
  ResetStoreLayout(store);
  ResetViewsIn(d, store);
  if (g_nesting > 0 || !g_onPage) return;
  auto* owner = static_cast<OBJECTSTR*>(store->owner);
  if ((store->flags & TS_KIND) == TS_KIND_FRAME && owner && view) txtReformatFrame(view, owner, 1);
  else txtQueueStore(store);
}

// The cells of the grid now shown are laid out and the table takes its
// size.
void AfterTableChange(VIEWSTR* view, OBJECTSTR* table) {
  if (g_nesting > 0 || !g_onPage || !view) return;
  txtReformatObject(view, table, 1 | 4);
  objRelayout(view->document, table, -1, 1, 1, 1, 1);
  viewInvalidateObject(view, table);
}

DOCUMENTSTR* DocOf(VIEWSTR* view, PLEDITSTR* record) {
  return record && record->document ? record->document : view ? view->document : nullptr;
}

// ---------------------------------------------------------------------------
// Tables

bool GridResolves(TABLEGRIDSTR* g, PLSECTIONSTR* sections, int32_t count, int32_t depth = 0) {
  if (!g || !g->cellArray || depth > OBJ_MAX_GRID_NESTING) return false;
  for (int32_t c = 0; c < g->cells; ++c) {
    const TABLECELLSTR& cell = g->cellArray[c];
    if ((cell.flags & TCF_KIND) == TCF_STORE && cell.content &&
        ChainResolves(static_cast<TEXTSTORESTR*>(cell.content)->first, sections, count))
      return true;
    if ((cell.flags & TCF_KIND) == TCF_GRID &&
        GridResolves(static_cast<TABLEGRIDSTR*>(cell.content), sections, count, depth + 1))
      return true;
  }
  return false;
}

bool RowHasRowField(TABLEGRIDSTR* g, int32_t r, PLSECTIONSTR* sections, int32_t count) {
  const TABLEROWSTR& row = g->rowArray[r];
  for (int32_t k = 0; k < row.cellCount && row.firstCell; ++k) {
    const TABLECELLSTR& cell = row.firstCell[k];
    if ((cell.flags & TCF_KIND) != TCF_STORE || !cell.content) continue;
    for (PARAGRAPHSTR* p = static_cast<TEXTSTORESTR*>(cell.content)->first; p; p = p->next)
      if (FirstResolving(p, sections, count, false, nullptr, nullptr) >= 0) return true;
  }
  return false;
}

// Fills every text cell of row r with playlist row `row` (-1 header values).
bool FillRow(TABLEGRIDSTR* g, int32_t r, PLSECTIONSTR* sections, int32_t count, int32_t row) {
  const TABLEROWSTR& tr = g->rowArray[r];
  for (int32_t k = 0; k < tr.cellCount && tr.firstCell; ++k) {
    const TABLECELLSTR& cell = tr.firstCell[k];
    if ((cell.flags & TCF_KIND) != TCF_STORE || !cell.content) continue;
    auto* s = static_cast<TEXTSTORESTR*>(cell.content);
    for (PARAGRAPHSTR* p = s->first; p; p = p->next)
      if (!plApplyValuesToParagraph(p, 0, sections, count, row, nullptr, nullptr)) return false;
    ResetStoreLayout(s);
  }
  return true;
}

// Header values into every cell; then the first row with a row field is
// repeated once per playlist row (its copies inserted below it), copy k
// filled with row k; with no rows its cells are emptied.
bool plExpandTableRows(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* g, PLSECTIONSTR* sections,
                       int32_t count) {
  if (!g || !g->rowArray) return true;
  for (int32_t r = 0; r < g->rows; ++r)
    if (!FillRow(g, r, sections, count, -1)) return false;
  int32_t at = -1;
  for (int32_t r = 0; r < g->rows && at < 0; ++r)
    if (RowHasRowField(g, r, sections, count)) at = r;
  if (at < 0) return true;
  PLSECTIONSTR* t = plFirstNonEmptySection(sections, count);
  const int32_t n = t ? t->rowCount : 0;
  if (n <= 0) {
    const TABLEROWSTR& tr = g->rowArray[at];
    for (int32_t k = 0; k < tr.cellCount && tr.firstCell; ++k) {
      const TABLECELLSTR& cell = tr.firstCell[k];
      if ((cell.flags & TCF_KIND) != TCF_STORE || !cell.content) continue;
      auto* s = static_cast<TEXTSTORESTR*>(cell.content);
      for (PARAGRAPHSTR* p = s->first; p; p = p->next)
        if (!docSetParaLength(p, 0)) return false;
      ResetStoreLayout(s);
    }
    return true;
  }
  int32_t shown = n;
  // The copies go in before the row, which ends up last: rows at..at+n-1
  // take playlist rows 0..n-1. A table that cannot take that many rows
  // (the row and cell limits, told to the user) shows the first track.
  if (n > 1 && !txtInsertTableRows(view, table, g, at, at, n - 1, TBL_ROWS_BEFORE, 0)) shown = 1;
  if (shown > 1) {
    const int32_t source = at + n - 1;
    const TABLEROWSTR& from = g->rowArray[source];
    for (int32_t r = at; r < source; ++r) {
      const TABLEROWSTR& to = g->rowArray[r];
      for (int32_t k = 0; k < to.cellCount && k < from.cellCount; ++k) {
        const TABLECELLSTR& src = from.firstCell[k];
        TABLECELLSTR& dst = to.firstCell[k];
        // The new cells start empty: each takes a copy of its cell's text.
        if ((src.flags & TCF_KIND) != TCF_STORE || !src.content || dst.content) continue;
        TEXTSTORESTR* copy = txtCloneStore(d, TS_KIND_CELL, g, d, static_cast<TEXTSTORESTR*>(src.content), 0, 1);
        if (!copy) return false;
        dst.content = copy;
        dst.flags = static_cast<uint16_t>((dst.flags & ~TCF_KIND) | TCF_STORE);
      }
    }
  }
  for (int32_t k = 0; k < shown; ++k)
    if (!FillRow(g, at + k, sections, count, k)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Plain strings

struct Code {
  int32_t start, length, field;
};

// The next short playlist code of the text from `from`, or false.
bool NextCode(const U16& t, size_t from, Code* c) {
  for (size_t i = from; i + 2 < t.size(); ++i) {
    if (t[i] != kCodeMark) continue;
    size_t j = i + 1;
    while (j < t.size() && t[j] != kCodeMark) ++j;
    if (j >= t.size()) return false;
    if (t[i + 1] == kPlaylistCode && j >= i + 3 && t[i + 2] >= 32) {
      *c = Code{int32_t(i), int32_t(j - i + 1), int32_t(t[i + 2]) - 32};
      return true;
    }
    i = j;
  }
  return false;
}

bool HasTableCode(const U16& t, PLSECTIONSTR* sections, int32_t count) {
  PLSECTIONSTR* table = plFirstNonEmptySection(sections, count);
  Code c{};
  for (size_t at = 0; NextCode(t, at, &c); at = size_t(c.start + c.length))
    if (table && plIsRowField(c.field) && c.field != 0) return true;
  return false;
}

int32_t LineBreaks(const U16& t, int32_t upTo) {
  int32_t n = 0;
  for (int32_t i = 0; i < upTo && i < int32_t(t.size()); ++i)
    if (t[i] == 10 || t[i] == kGap) ++n;
  return n;
}

GXSTR PoolString(DOCUMENTSTR* d, const U16& t) {
  GXPOOL* pool = d ? d->pools[DOCPOOL_MAIN] : nullptr;
  auto* s = static_cast<GXSTR>(pool ? vpAlloc(pool, uint32_t(t.size() + 1) * 2) : vmAlloc(uint32_t(t.size() + 1) * 2, 0));
  if (!s) return nullptr;
  std::memcpy(s, t.data(), t.size() * sizeof(GXCHAR));
  s[t.size()] = 0;
  return s;
}

// The string with every playlist code replaced by its value. *replaced
// tells whether any was.
U16 FillString(U16 work, PLSECTIONSTR* sections, int32_t count, bool repeat, bool* replaced) {
  *replaced = false;
  PLSECTIONSTR* table = plFirstNonEmptySection(sections, count);
  const bool rowNumbers = repeat && HasTableCode(work, sections, count);
  if (repeat && table) {
    Code c{};
    bool tableCode = false;
    for (size_t at = 0; NextCode(work, at, &c); at = size_t(c.start + c.length))
      if (plIsRowField(c.field) && c.field != 0) tableCode = true;
    if (tableCode) {
      const int32_t n = table->rowCount;
      if (n <= 0) {
        *replaced = true;
        return U16();
      }
      if (n > 1) {
        const U16 one = work;
        for (int32_t r = 1; r < n && int32_t(work.size()) <= kStringLimit; ++r) work += U16(1, kGap) + one;
      }
    }
  }
  Code c{};
  size_t at = 0;
  while (NextCode(work, at, &c)) {
    if (c.start > kStringLimit) {
      work.resize(size_t(c.start));
      break;
    }
    const int32_t lines = LineBreaks(work, c.start);
    U16 value;
    bool resolved = false;
    if (c.field == 0) {
      resolved = true;
      if (rowNumbers) value = Decimal(int64_t(table && table->rowCount > 0 ? lines % table->rowCount : lines) + 1);
    } else if (plIsRowField(c.field)) {
      if (table) {
        resolved = true;
        if (table->rowCount > 0 && table->rows) {
          const PLROWSTR& r = table->rows[lines % table->rowCount];
          const int32_t col = ColumnNoCase(table, c.field);
          if (col >= 0 && col < r.count && r.values && r.values[col]) value = r.values[col];
        }
      }
    } else if (PLSECTIONSTR* s = plFindSection(sections, count, c.field); s && s->columnCount == 0) {
      resolved = true;
      if (s->value) value = s->value;
    }
    if (!resolved) {
      at = size_t(c.start + c.length);
      continue;
    }
    // Values never bring codes of their own into the string.
    for (char16_t& u : value)
      if (u == kCodeMark) u = u' ';
    work.replace(size_t(c.start), size_t(c.length), value);
    *replaced = true;
    at = size_t(c.start) + value.size();
  }
  if (int32_t(work.size()) > kStringLimit) work.resize(kStringLimit);
  return work;
}

// ---------------------------------------------------------------------------
// Walking the document

bool ApplyChain(OBJECTSTR* o, VIEWSTR* view, PLSECTIONSTR* sections, int32_t count, int32_t showCodes,
                PLEDITSTR* record) {
  auto* f = static_cast<TEXTFRAMESTR*>(o);
  if (!f->store) return true;
  return plApplyPlaylistToTextFrame(view, f->store, &f->store->first, &f->store->second, sections, count, showCodes,
                                    record, (o->options & 0x2) ? 1 : 0) != 0;
}

// The objects of a chain (a page's list or a kept variation's), in order.
bool ApplyToList(VIEWSTR* view, OBJECTSTR* first, PLSECTIONSTR* sections, int32_t count, int32_t showCodes,
                 PLEDITSTR* record) {
  for (OBJECTSTR* o = first; o; o = o->next)
    if (!plApplyPlaylistToObject(view, o, sections, count, showCodes, record)) return false;
  return true;
}

// The objects and text fields of every design row of the layout set, each
// row with its own playlist. Failures are passed over.
void ApplyToDesignRows(VIEWSTR* view, DOCUMENTSTR* d, int32_t showCodes, PLEDITSTR* record) {
  LAYOUTSETSTR* set = d->layoutSet;
  if (!set) return;
  const bool was = g_onPage;
  g_onPage = false;
  for (int32_t l = 0; l < set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l) {
    if (!set->blocks[l]) continue;
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) {
      BLOCKSTR& block = set->blocks[l][b];
      for (int32_t r = 0; block.rows && r < block.designCount; ++r) {
        LABELDESIGNSTR& row = block.rows[r];
        int32_t count = 0;
        PLSECTIONSTR* sections = plGetDocumentPlaylist(d, row.playlist, &count);
        for (int32_t v = 0; row.variations && v < row.variationCount; ++v) {
          ApplyToList(view, row.variations[v].frontObjects, sections, count, showCodes, record);
          ApplyToList(view, row.variations[v].backObjects, sections, count, showCodes, record);
        }
        for (int32_t k = 0; row.fields && k < row.fieldCount; ++k) {
          MFFIELDSTR& f = row.fields[k];
          if (f.kind == MFKIND_PICTURE) continue;
          if (f.kind == MFKIND_PLAIN || f.kind == MFKIND_PLAIN2)
            plApplyPlaylistToText(view, reinterpret_cast<GXSTR*>(&f.value), reinterpret_cast<GXSTR*>(&f.secondValue),
                                  sections, count, showCodes, 0, record, 1, 1);
          else
            plApplyPlaylistToTextFrame(view, nullptr, reinterpret_cast<PARAGRAPHSTR**>(&f.value),
                                       reinterpret_cast<PARAGRAPHSTR**>(&f.secondValue), sections, count, showCodes,
                                       record, 1);
        }
      }
    }
  }
  g_onPage = was;
}

}  // namespace

// ---------------------------------------------------------------------------

void* plAllocUndoRecord(VIEWSTR* view, int32_t size) {
  if (size < int32_t(2 * sizeof(void*))) return nullptr;
  void** r = static_cast<void**>(vmAlloc(uint32_t(size), 0));
  if (!r) return nullptr;
  r[0] = view ? view->document : nullptr;
  r[1] = view;
  return r;
}

int32_t plNestUpdate() { return ++g_nesting; }
int32_t plUnnestUpdate() { return g_nesting > 0 ? --g_nesting : 0; }

int32_t plFindFieldSection(PARAGRAPHSTR* p, PLSECTIONSTR* sections, int32_t count, int32_t any, int32_t* options) {
  int32_t number = 0;
  if (FirstResolving(p, sections, count, any != 0, &number, options) < 0) return -1;
  if (plIsRowField(number) || number <= 0) {
    PLSECTIONSTR* t = plFirstNonEmptySection(sections, count);
    return t ? int32_t(t - sections) : -1;
  }
  PLSECTIONSTR* s = plFindSection(sections, count, number);
  return s ? int32_t(s - sections) : -1;
}

int32_t plApplyPlaylistToTextFrame(VIEWSTR* view, TEXTSTORESTR* store, PARAGRAPHSTR** holder, PARAGRAPHSTR** saved,
                                   PLSECTIONSTR* sections, int32_t count, int32_t showCodes, PLEDITSTR* record,
                                   int32_t always) {
  if (!holder || !saved) return 1;
  DOCUMENTSTR* d = store ? store->document : DocOf(view, record);
  if (!d) return 1;
  if (Replaying(record)) {
    PLEDITENTRY* e = NextEntry(record, PLE_CHAIN, holder);
    if (!e) return 1;
    if (store) {
      for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument)
        if (v->editStore == store) txtActivateStore(store, v);
    }
    PlayEntry(record, e, holder, saved);
    plAfterTextChange(view, store);
    return 1;
  }
  if (!showCodes) {
    if (!*saved) {
      if (!ChainResolves(*holder, sections, count) && !always) return 1;
      if (!*holder) return 1;
      PARAGRAPHSTR* copy = docCopyParagraphChain(d, d, *holder, nullptr, nullptr, kShare);
      if (!copy) return 0;
      if (record && !AddEntry(record, PLE_CHAIN, PLE_FIRST, holder, nullptr)) {
        docFreeUndoChain(d, copy);
        return 0;
      }
      // The code form stays as it is in the saved slot; the values fill a
      // copy of it.
      *saved = *holder;
      *holder = copy;
      d->showPlaylistValues = 1;
    } else {
      PARAGRAPHSTR* copy = docCopyParagraphChain(d, d, *saved, nullptr, nullptr, kShare);
      if (!copy) return 0;
      if (!plCarryFormats(view, store, *holder, copy) ||
          (record && !AddEntry(record, PLE_CHAIN, PLE_AGAIN, holder, *holder))) {
        docFreeUndoChain(d, copy);
        return 0;
      }
      if (!record) docFreeUndoChain(d, *holder);
      *holder = copy;
    }
    const bool ok = plApplyValuesToChain(d, *holder, sections, count);
    plAfterTextChange(view, store);
    return ok ? 1 : 0;
  }
  if (!*saved) return 1;
  if (!plCarryFormats(view, store, *holder, *saved)) return 0;
  OBJECTSTR* owner = store && (store->flags & TS_KIND) == TS_KIND_FRAME ? static_cast<OBJECTSTR*>(store->owner) : nullptr;
  plRefreshFieldNames(d, *saved, owner ? plObjectPlaylistKindIn(d, owner, 0) : -1);
  if (record && !AddEntry(record, PLE_CHAIN, PLE_CODES, holder, *holder)) return 0;
  if (!record) docFreeUndoChain(d, *holder);
  *holder = *saved;
  *saved = nullptr;
  plAfterTextChange(view, store);
  return 1;
}

int32_t plApplyPlaylistToTable(VIEWSTR* view, OBJECTSTR* object, PLSECTIONSTR* sections, int32_t count,
                               int32_t showCodes, PLEDITSTR* record) {
  auto* t = static_cast<TABLEOBJSTR*>(object);
  DOCUMENTSTR* d = DocOf(view, record);
  if (!t || !d) return 1;
  if (Replaying(record)) {
    PLEDITENTRY* e = NextEntry(record, PLE_GRID, object);
    if (!e) return 1;
    ReleaseGrid(d, t->grid);
    PlayEntry(record, e, &t->grid, &t->secondGrid);
    AfterTableChange(view, object);
    return 1;
  }
  if (!showCodes) {
    // The code form stays as it is in the saved slot; the values fill a
    // copy of it.
    if (!t->secondGrid && !GridResolves(t->grid, sections, count)) return 1;
    TABLEGRIDSTR* copy = docCopyTableGrid(d, d, t->secondGrid ? t->secondGrid : t->grid, TG_OWNER_TABLE, t, 1, 0);
    if (!copy) return 0;
    const bool first = !t->secondGrid;
    if (record && !AddEntry(record, PLE_GRID, first ? PLE_FIRST : PLE_AGAIN, object, first ? nullptr : t->grid)) {
      txtFreeTableGrid(copy);
      return 0;
    }
    ReleaseGrid(d, t->grid);
    if (first)
      t->secondGrid = t->grid;
    else if (!record)
      txtFreeTableGrid(t->grid);
    t->grid = copy;
    const bool ok = plExpandTableRows(d, view, object, t->grid, sections, count);
    d->showPlaylistValues = 1;
    AfterTableChange(view, object);
    return ok ? 1 : 0;
  }
  if (!t->secondGrid) return 1;
  ReleaseGrid(d, t->grid);
  if (record && !AddEntry(record, PLE_GRID, PLE_CODES, object, t->grid)) return 0;
  if (!record) txtFreeTableGrid(t->grid);
  t->grid = t->secondGrid;
  t->secondGrid = nullptr;
  AfterTableChange(view, object);
  return 1;
}

int32_t edApplyPlaylistToText(VIEWSTR* view, GXSTR* text, GXSTR* saved, PLSECTIONSTR* sections, int32_t count,
                              int32_t showCodes, int32_t testOnly, PLEDITSTR* record, int32_t repeat,
                              int32_t copyFirst) {
  if (!text || !saved) return 1;
  DOCUMENTSTR* d = DocOf(view, record);
  if (Replaying(record)) {
    PLEDITENTRY* e = NextEntry(record, PLE_STRING, text);
    if (e) PlayEntry(record, e, text, saved);
    return 1;
  }
  if (showCodes) {
    if (!*saved) return 1;
    if (record && !AddEntry(record, PLE_STRING, PLE_CODES, text, *text)) return 0;
    if (!record) vmFree(*text);
    *text = *saved;
    *saved = nullptr;
    return 1;
  }
  const bool again = *saved != nullptr;
  const U16 code = again ? U16(*saved) : *text ? U16(*text) : U16();
  if (testOnly) {
    Code c{};
    return NextCode(code, 0, &c) ? 1 : 0;
  }
  bool replaced = false;
  const U16 shown = FillString(code, sections, count, repeat != 0, &replaced);
  // Shown the first time only when a value took a code's place; shown
  // again, the string always starts from its code form.
  if (!replaced && !again) return 1;
  // The new shown string; the code form is kept the first time.
  GXSTR fresh = PoolString(d, shown);
  if (!fresh) return 0;
  if (again) {
    if (record && !AddEntry(record, PLE_STRING, PLE_AGAIN, text, *text)) {
      vmFree(fresh);
      return 0;
    }
    if (!record) vmFree(*text);
    *text = fresh;
  } else {
    GXSTR keep = *text ? *text : PoolString(d, U16());
    if (!keep || (record && !AddEntry(record, PLE_STRING, PLE_FIRST, text, nullptr))) {
      if (keep != *text) vmFree(keep);
      vmFree(fresh);
      return 0;
    }
    (void)copyFirst;  // the code form is never changed in place
    *saved = keep;
    *text = fresh;
  }
  if (d) d->showPlaylistValues = 1;
  return 1;
}

int32_t plApplyPlaylistToTextEffect(VIEWSTR* view, OBJECTSTR* object, PLSECTIONSTR* sections, int32_t count,
                                    int32_t showCodes, PLEDITSTR* record) {
  auto* e = static_cast<TEXTEFFECTSTR*>(object);
  GXSTR before = e->text;
  const int32_t ok = plApplyPlaylistToText(view, &e->text, &e->secondText, sections, count, showCodes, 0, record, 1, 1);
  if (e->text != before) {
    vmFree(e->boundsCache);
    e->boundsCache = nullptr;
    if (g_onPage && view) viewInvalidateObject(view, object);
  }
  return ok;
}

int32_t plApplyPlaylistToCircularText(VIEWSTR* view, OBJECTSTR* object, PLSECTIONSTR* sections, int32_t count,
                                      int32_t showCodes, PLEDITSTR* record, int32_t always) {
  auto* c = static_cast<CIRCTEXTSTR*>(object);
  GXSTR before = c->text;
  const int32_t ok =
      plApplyPlaylistToText(view, &c->text, &c->secondText, sections, count, showCodes, 0, record, 1, always);
  if (c->text != before && g_onPage && view) viewInvalidateObject(view, object);
  return ok;
}

int32_t plApplyPlaylistToObject(VIEWSTR* view, OBJECTSTR* o, PLSECTIONSTR* sections, int32_t count,
                                int32_t showCodes, PLEDITSTR* record) {
  if (!o) return 1;
  DOCUMENTSTR* d = DocOf(view, record);
  if (o->type == OBJ_GROUP) {
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
      if (!plApplyPlaylistToObject(view, m, sections, count, showCodes, record)) return 0;
    return 1;
  }
  if (o->type != OBJ_TEXTFRAME && o->type != OBJ_TABLE && o->type != OBJ_TEXTEFFECT && o->type != OBJ_CIRCTEXT)
    return 1;
  if (!sections && d) sections = plGetDocumentPlaylist(d, plObjectPlaylistIndex(view, o), &count);
  if (!sections && !showCodes && !Replaying(record)) return 1;
  switch (o->type) {
    case OBJ_TEXTFRAME: return ApplyChain(o, view, sections, count, showCodes, record) ? 1 : 0;
    case OBJ_TABLE: return plApplyPlaylistToTable(view, o, sections, count, showCodes, record);
    case OBJ_TEXTEFFECT: return plApplyPlaylistToTextEffect(view, o, sections, count, showCodes, record);
    default: return plApplyPlaylistToCircularText(view, o, sections, count, showCodes, record, (o->options & 0x2) ? 1 : 0);
  }
}

namespace {

bool KeepsCodeForm(const OBJECTSTR* o) {
  switch (o->type) {
    case OBJ_GROUP:
      for (const OBJECTSTR* m = static_cast<const GROUPSTR*>(o)->firstMember; m; m = m->next)
        if (KeepsCodeForm(m)) return true;
      return false;
    case OBJ_TEXTFRAME: {
      const TEXTSTORESTR* s = static_cast<const TEXTFRAMESTR*>(o)->store;
      return s && s->second;
    }
    case OBJ_TABLE: return static_cast<const TABLEOBJSTR*>(o)->secondGrid != nullptr;
    case OBJ_TEXTEFFECT: return static_cast<const TEXTEFFECTSTR*>(o)->secondText != nullptr;
    case OBJ_CIRCTEXT: return static_cast<const CIRCTEXTSTR*>(o)->secondText != nullptr;
    default: return false;
  }
}

bool ListKeepsCodeForm(const OBJECTSTR* first) {
  for (const OBJECTSTR* o = first; o; o = o->next)
    if (KeepsCodeForm(o)) return true;
  return false;
}

}  // namespace

bool plDocumentKeepsCodeForms(const DOCUMENTSTR* d) {
  if (!d) return false;
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
    if (ListKeepsCodeForm(d->pages[p].firstObject)) return true;
  const LAYOUTSETSTR* set = d->layoutSet;
  for (int32_t l = 0; set && l < set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l) {
    if (!set->blocks[l]) continue;
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) {
      const BLOCKSTR& block = set->blocks[l][b];
      for (int32_t r = 0; block.rows && r < block.designCount; ++r) {
        const LABELDESIGNSTR& row = block.rows[r];
        for (int32_t v = 0; row.variations && v < row.variationCount; ++v)
          if (ListKeepsCodeForm(row.variations[v].frontObjects) || ListKeepsCodeForm(row.variations[v].backObjects))
            return true;
        for (int32_t k = 0; row.fields && k < row.fieldCount; ++k)
          if (row.fields[k].kind != MFKIND_PICTURE && row.fields[k].secondValue) return true;
      }
    }
  }
  return false;
}

namespace {

// The walk of a switch over the pages' objects and the design rows, and
// the record's state and the document's flag after it. False when a page
// object ran out of memory (the walk stops there).
bool Switch(VIEWSTR* view, int32_t showCodes, PLEDITSTR* record) {
  DOCUMENTSTR* d = view->document;
  record->position = 0;
  g_onPage = true;
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
      if (!plApplyPlaylistToObject(view, o, nullptr, 0, showCodes, record)) return false;
  ApplyToDesignRows(view, d, showCodes, record);
  if (record->state == PLEDIT_NEW) {
    record->state = PLEDIT_APPLIED;
    // The document shows what was asked for, also when none of its objects
    // holds a playlist field (the objects' own walks set it as they go).
    d->showPlaylistValues = showCodes ? 0 : 1;
  } else {
    record->state = record->state == PLEDIT_APPLIED ? PLEDIT_UNDONE : PLEDIT_APPLIED;
    const int32_t shown = d->showPlaylistValues;
    d->showPlaylistValues = record->savedShown;
    record->savedShown = shown;
  }
  d->modified = 1;
  return true;
}

void SwapText(char16_t*& slot, void*& kept) {
  void* was = slot;
  slot = static_cast<char16_t*>(kept);
  kept = was;
}

// Exchanges the texts the rewrite entries keep with their holders', the
// last entry first when undoing.
void PlayKeptTexts(VIEWSTR* view, PLEDITSTR* record, bool backwards) {
  DOCUMENTSTR* d = view->document;
  const bool was = g_onPage;
  for (int32_t k = 0; k < record->count; ++k) {
    PLEDITENTRY& e = record->entries[backwards ? record->count - 1 - k : k];
    if ((e.kind != PLE_SWAP_OBJECT && e.kind != PLE_SWAP_FIELD) || !e.kept || !e.object) continue;
    void** pair = static_cast<void**>(e.kept);
    if (e.kind == PLE_SWAP_FIELD) {
      auto* f = static_cast<MFFIELDSTR*>(e.object);
      std::swap(f->value, pair[0]);
      std::swap(f->secondValue, pair[1]);
      continue;
    }
    auto* o = static_cast<OBJECTSTR*>(e.object);
    g_onPage = o->page >= 0;
    if (o->type == OBJ_TEXTFRAME) {
      TEXTSTORESTR* store = static_cast<TEXTFRAMESTR*>(o)->store;
      if (!store) continue;
      for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument)
        if (v->editStore == store) txtActivateStore(store, v);
      txtDequeueStore(store);
      PARAGRAPHSTR* first = store->first;
      PARAGRAPHSTR* second = store->second;
      store->first = static_cast<PARAGRAPHSTR*>(pair[0]);
      store->second = static_cast<PARAGRAPHSTR*>(pair[1]);
      pair[0] = first;
      pair[1] = second;
      plAfterTextChange(view, store);
    } else if (o->type == OBJ_TEXTEFFECT) {
      auto* t = static_cast<TEXTEFFECTSTR*>(o);
      SwapText(t->text, pair[0]);
      SwapText(t->secondText, pair[1]);
      vmFree(t->boundsCache);
      t->boundsCache = nullptr;
      if (g_onPage) viewInvalidateObject(view, o);
    } else if (o->type == OBJ_CIRCTEXT) {
      auto* c = static_cast<CIRCTEXTSTR*>(o);
      SwapText(c->text, pair[0]);
      SwapText(c->secondText, pair[1]);
      if (g_onPage) viewInvalidateObject(view, o);
    }
  }
  g_onPage = was;
}

// Hands the record to the undo store under the kind of its state (freed
// when the store refuses it).
int32_t Register(PLEDITSTR* record) {
  const int32_t kind = record->state == PLEDIT_UNDONE ? PL_REDO_EDIT : PL_UNDO_EDIT;
  return docRegisterUndo(kind, reinterpret_cast<UNDOSTR*>(record));
}

}  // namespace

int32_t edShowPlaylistFields(VIEWSTR* view, int32_t showCodes, PLEDITSTR* record) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return 0;
  if (record) {
    // A record that stored a playlist shows it as its first switch; a
    // replay's failure leaves the record to the caller.
    if (record->state == PLEDIT_NEW) gxClearUndo(nullptr);
    if (!Switch(view, showCodes, record)) return 0;
    Register(record);
    return 1;
  }
  record = static_cast<PLEDITSTR*>(plAllocUndoRecord(view, sizeof(PLEDITSTR)));
  if (!record) return 0;
  record->savedShown = d->showPlaylistValues;
  record->layout = record->block = record->design = -1;
  record->previousIndex = -1;
  // The steps the store offers name paragraphs and objects as they are
  // now; the switch replaces them.
  gxClearUndo(nullptr);
  if (!Switch(view, showCodes, record)) {
    // Out of memory on a page: what changed stays, no step is recorded.
    plFreeEditRecord(record);
    vmFree(record);
    return 0;
  }
  Register(record);
  return 1;
}

int32_t plUndoEdit(VIEWSTR* view, PLEDITSTR* record) {
  if (!record) return 0;
  if (!view) view = record->view;
  if (!view || !view->document) return 0;
  // A record that also stored a playlist: the redo puts the playlist back
  // before the fields are shown again, the undo after they were replayed.
  // The texts a rewrite replaced after the switch go back before the
  // switch is undone and come again after it is redone.
  const bool stores = record->storesPlaylist != 0;
  const bool redo = record->state == PLEDIT_UNDONE;
  if (!redo) PlayKeptTexts(view, record, true);
  if (stores && redo) plUndoStore(view, record);
  if (!Switch(view, 0, record)) return 0;
  if (stores && record->state == PLEDIT_UNDONE) plUndoStore(view, record);
  if (redo) PlayKeptTexts(view, record, false);
  Register(record);
  return 1;
}

void plFreeEditRecord(PLEDITSTR* r) {
  if (!r) return;
  if (r->storesPlaylist) plClearPlaylist(&r->displaced);
  vmFree(r->shared);
  r->shared = nullptr;
  r->sharedCount = 0;
  for (int32_t i = 0; r->entries && i < r->count; ++i) FreeKept(r->document, r->entries[i]);
  vmFree(r->entries);
  r->entries = nullptr;
  r->count = r->capacity = 0;
}

namespace {

bool KeepPair(PLEDITSTR* r, int32_t kind, int32_t state, void* holder, void* a, void* b) {
  auto* pair = static_cast<void**>(vmAlloc(2 * sizeof(void*), 0));
  if (!pair) return false;
  pair[0] = a;
  pair[1] = b;
  if (!AddEntry(r, kind, state, holder, pair)) {
    vmFree(pair);
    return false;
  }
  return true;
}

}  // namespace

int32_t plKeepReplacedTexts(PLEDITSTR* record, OBJECTSTR* o) {
  if (!record || !o) return 0;
  if (o->type == OBJ_TEXTFRAME) {
    TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
    if (!s || !KeepPair(record, PLE_SWAP_OBJECT, PLE_KEPT_CHAINS, o, s->first, s->second)) return 0;
    txtDequeueStore(s);
    s->first = s->second = nullptr;
    return 1;
  }
  char16_t** text = nullptr;
  char16_t** second = nullptr;
  if (o->type == OBJ_TEXTEFFECT) {
    text = &static_cast<TEXTEFFECTSTR*>(o)->text;
    second = &static_cast<TEXTEFFECTSTR*>(o)->secondText;
  } else if (o->type == OBJ_CIRCTEXT) {
    text = &static_cast<CIRCTEXTSTR*>(o)->text;
    second = &static_cast<CIRCTEXTSTR*>(o)->secondText;
  } else {
    return 0;
  }
  if (!KeepPair(record, PLE_SWAP_OBJECT, PLE_KEPT_STRINGS, o, *text, *second)) return 0;
  *text = *second = nullptr;
  return 1;
}

int32_t plKeepReplacedField(PLEDITSTR* record, MFFIELDSTR* f) {
  if (!record || !f) return 0;
  int32_t state;
  if (f->kind == MFKIND_TEXT)
    state = PLE_KEPT_CHAINS;
  else if (f->kind == MFKIND_PLAIN || f->kind == MFKIND_PLAIN2)
    state = PLE_KEPT_STRINGS;
  else
    return 0;
  if (!KeepPair(record, PLE_SWAP_FIELD, state, f, f->value, f->secondValue)) return 0;
  f->value = f->secondValue = nullptr;
  return 1;
}

// ---------------------------------------------------------------------------
// Storing a playlist

namespace {

// The design row a store record names, null when the layout set has no
// such row.
LABELDESIGNSTR* RecordedRow(DOCUMENTSTR* d, const PLEDITSTR* r) {
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || r->layout < 0 || r->layout >= set->layoutCount || r->layout >= LAYOUTSET_MAX_LAYOUTS || r->block < 0 ||
      r->block >= LAYOUT_MAX_BLOCKS || !set->blocks[r->layout] || r->design < 0)
    return nullptr;
  BLOCKSTR& b = set->blocks[r->layout][r->block];
  if (!b.rows || r->design >= b.designCount) return nullptr;
  return &b.rows[r->design];
}

// The design row at (layout, block, design), null when there is none.
LABELDESIGNSTR* RowAt(DOCUMENTSTR* d, int32_t layout, int32_t block, int32_t design) {
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || block < 0 ||
      block >= LAYOUT_MAX_BLOCKS || !set->blocks[layout] || design < 0)
    return nullptr;
  BLOCKSTR& b = set->blocks[layout][block];
  return b.rows && design < b.designCount ? &b.rows[design] : nullptr;
}

// Calls f with the row of the recorded design on every other block of the
// recorded layout, and the record's slot for that block.
template <typename F>
void ForLinkedRows(DOCUMENTSTR* d, PLEDITSTR* r, F f) {
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || r->layout < 0 || r->layout >= set->layoutCount || r->layout >= LAYOUTSET_MAX_LAYOUTS ||
      !set->blocks[r->layout] || r->design < 0)
    return;
  static_assert(kPlLinkedBlocks == LAYOUT_MAX_BLOCKS);
  for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) {
    BLOCKSTR& block = set->blocks[r->layout][b];
    if (b == r->block || !block.rows || r->design >= block.designCount) continue;
    f(block.rows[r->design], r->linked[b]);
  }
}

}  // namespace

PLEDITSTR* plAllocStoreRecord(VIEWSTR* view) {
  auto* r = static_cast<PLEDITSTR*>(plAllocUndoRecord(view, sizeof(PLEDITSTR)));
  if (!r) return nullptr;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  r->savedShown = d ? d->showPlaylistValues : 0;
  r->storesPlaylist = 1;
  r->layout = r->block = r->design = -1;
  r->previousIndex = -1;
  return r;
}

int32_t plStoreDocumentPlaylist(VIEWSTR* view, PLAYLISTSTR* playlist, int32_t index, int32_t design,
                                int32_t previousIndex, int32_t copy, PLEDITSTR** out) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (out) *out = nullptr;
  auto dropTaken = [&]() {
    if (!copy && playlist) plClearPlaylist(playlist);
  };
  if (!d || !playlist || (index >= 0 && index >= d->playlistCount) || index < -1) {
    dropTaken();
    return -1;
  }
  GXPOOL* pool = d->pools[DOCPOOL_MAIN];
  PLEDITSTR* r = nullptr;
  if (out) {
    r = plAllocStoreRecord(view);
    if (!r) {
      dropTaken();
      return -1;
    }
    r->index = index;
    r->playlistCount = d->playlistCount;
    r->layout = view->layout;
    r->block = view->block;
    r->design = design;
    r->previousIndex = previousIndex;
    if (LABELDESIGNSTR* row = RecordedRow(d, r)) {
      r->previousChanged = static_cast<uint16_t>(row->flags & kRowPlaylistChanged);
      std::copy(std::begin(row->columnSets), std::end(row->columnSets), std::begin(r->previousColumns));
      r->previousKind = row->playlistKindApplied;
    }
    ForLinkedRows(d, r, [](LABELDESIGNSTR& row, PLEDITSTR::LinkedRow& kept) {
      kept.kept = 1;
      kept.playlist = row.playlist;
      std::copy(std::begin(row.columnSets), std::end(row.columnSets), std::begin(kept.columns));
      kept.kind = row.playlistKindApplied;
    });
  }
  PLAYLISTSTR incoming{};
  if (copy) {
    if (!plCopyPlaylist(pool, playlist, &incoming)) {
      vmFree(r);
      return -1;
    }
  } else {
    incoming = *playlist;
    *playlist = PLAYLISTSTR{};
  }
  if (index < 0) {
    auto* grown = static_cast<PLAYLISTSTR*>(
        d->playlists ? vpRealloc(d->playlists, uint32_t(d->playlistCount + 1) * sizeof(PLAYLISTSTR))
                     : vpAlloc(pool, sizeof(PLAYLISTSTR)));
    if (!grown) {
      plClearPlaylist(&incoming);
      vmFree(r);
      return -1;
    }
    d->playlists = grown;
    index = d->playlistCount++;
    d->playlists[index] = PLAYLISTSTR{};
  }
  if (r) {
    r->index = index;
    r->displaced = d->playlists[index];
  } else {
    plClearPlaylist(&d->playlists[index]);
  }
  d->playlists[index] = incoming;
  if (out) *out = r;
  return index;
}

void plUndoStore(VIEWSTR*, PLEDITSTR* r) {
  DOCUMENTSTR* d = r ? r->document : nullptr;
  if (!d || !r->storesPlaylist) return;
  std::swap(d->playlistCount, r->playlistCount);
  if (r->index >= 0 && r->index < (d->playlistCount > r->playlistCount ? d->playlistCount : r->playlistCount) &&
      d->playlists)
    std::swap(d->playlists[r->index], r->displaced);
  LABELDESIGNSTR* row = RecordedRow(d, r);
  if (!row) return;
  std::swap(row->playlist, r->previousIndex);
  // Binding clears the row's playlist-changed bit and showing the playlist
  // sets the row's columns for its kind: the row's values of before are
  // exchanged with the index (a plain toggle of the bit would set one that
  // was never set).
  const uint16_t bit = static_cast<uint16_t>(row->flags & kRowPlaylistChanged);
  row->flags = static_cast<uint16_t>((row->flags & ~kRowPlaylistChanged) | r->previousChanged);
  r->previousChanged = bit;
  std::swap_ranges(std::begin(row->columnSets), std::end(row->columnSets), std::begin(r->previousColumns));
  std::swap(row->playlistKindApplied, r->previousKind);
  ForLinkedRows(d, r, [](LABELDESIGNSTR& linked, PLEDITSTR::LinkedRow& kept) {
    if (!kept.kept) return;
    std::swap(linked.playlist, kept.playlist);
    std::swap_ranges(std::begin(linked.columnSets), std::end(linked.columnSets), std::begin(kept.columns));
    std::swap(linked.playlistKindApplied, kept.kind);
  });
  for (int32_t i = 0; r->shared && i < r->sharedCount; ++i) {
    PLEDITSTR::SharedRow& s = r->shared[i];
    LABELDESIGNSTR* shared = RowAt(d, s.layout, s.block, s.design);
    if (!shared) continue;
    std::swap(shared->playlist, s.kept.playlist);
    std::swap_ranges(std::begin(shared->columnSets), std::end(shared->columnSets), std::begin(s.kept.columns));
    std::swap(shared->playlistKindApplied, s.kept.kind);
  }
}

int32_t plBindRowsSharing(DOCUMENTSTR* d, int32_t previous, int32_t index, PLEDITSTR* r) {
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || index < 0) return 0;
  auto each = [&](auto f) {
    for (int32_t l = 0; l < set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l)
      for (int32_t b = 0; set->blocks[l] && b < LAYOUT_MAX_BLOCKS; ++b) {
        BLOCKSTR& block = set->blocks[l][b];
        for (int32_t k = 0; block.rows && k < block.designCount; ++k)
          if (block.rows[k].playlist == previous || (previous < 0 && block.rows[k].playlist < 0))
            f(l, b, k, block.rows[k]);
      }
  };
  int32_t n = 0;
  each([&](int32_t, int32_t, int32_t, LABELDESIGNSTR&) { ++n; });
  if (n == 0) return 0;
  if (r) {
    auto* grown = static_cast<PLEDITSTR::SharedRow*>(
        r->shared ? vmRealloc(r->shared, static_cast<uint32_t>(r->sharedCount + n) * sizeof(PLEDITSTR::SharedRow), 0)
                  : vmAlloc(static_cast<uint32_t>(n) * sizeof(PLEDITSTR::SharedRow), 1));
    if (!grown) return -1;
    r->shared = grown;
  }
  each([&](int32_t l, int32_t b, int32_t k, LABELDESIGNSTR& row) {
    if (r) {
      PLEDITSTR::SharedRow& s = r->shared[r->sharedCount++];
      s.layout = l;
      s.block = b;
      s.design = k;
      s.kept.kept = 1;
      s.kept.playlist = row.playlist;
      std::copy(std::begin(row.columnSets), std::end(row.columnSets), std::begin(s.kept.columns));
      s.kept.kind = row.playlistKindApplied;
    }
    row.playlist = index;
  });
  return n;
}
