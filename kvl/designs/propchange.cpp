// Design property changes (see propchange.h).
//
// A change runs in two passes over the blocks in its scope. The marking
// pass works out, per block, what the command changes (block flags) and
// notes on the rows what the regeneration needs (proposed layouts and
// fonts, the chosen names); then mfMarkRowsForRegen decides whether the
// designs the user changed are replaced or kept as variations. The
// regeneration pass writes the new choices into the rows and generates
// them anew. Everything the command names is checked before the first
// pass, so a command that cannot apply leaves the document as it was.
#include "designs/propchange.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "canvas/objects.h"
#include "designs/designparts.h"
#include "designs/generate.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr uint32_t kGenerated = 0x1;     // object design flag: made by generation
constexpr uint32_t kStatusGenerating = 1313;  // "Generating Variation(s)..."
constexpr uint32_t kReplaceDialog = 1051, kResetDialog = 1125;
constexpr int32_t kYes = 6, kNo = 7;
constexpr int32_t kResetUndo = 14;        // design undo step of a reset
constexpr uint32_t kMarkBits = MFBLK_CHOICES | 0x00FE;
constexpr int32_t kNameChars = 64;

// The names of the last layout and font chosen; each with a companion
// flag that a later reader clears once it has taken the name.
struct LastName {
  char16_t text[kNameChars];
  int32_t taken;
};
LastName gLastLayout{}, gLastFont{};

void Remember(LAYOUTSETSTR* set, LastName* last, const char16_t* name) {
  // The Select Layout dialog and a set-up from a template choose for the
  // user: what they choose is not the user's last choice.
  if (set->selectLayoutNesting > 0 || set->fromTemplate || !name) return;
  size_t n = 0;
  for (; n < kNameChars - 1 && name[n]; ++n) last->text[n] = name[n];
  last->text[n] = 0;
  last->taken = 0;
}

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (Fold(*a) != Fold(*b)) return false;
  return *a == *b;
}

int32_t Clamp(int32_t v, int32_t count) { return count <= 0 ? 0 : std::clamp(v, 0, count - 1); }

const MFLAYOUTSTR* LayoutOf(const MFDESIGNSTR* design, int32_t layout) {
  if (!design || design->layoutCount <= 0 || !design->layouts) return nullptr;
  return &design->layouts[Clamp(layout, design->layoutCount)];
}

bool Allowed(const LABELDESIGNSTR* row, int32_t layout) {
  for (int32_t i = 0; i < row->allowedCount && row->allowed; ++i)
    if (row->allowed[i] == layout) return true;
  return false;
}

// Replaces a name of the row (0 layout, 2 font); the layout name is also
// the name the row's link groups carry.
bool SetRowName(DOCUMENTSTR* document, LABELDESIGNSTR* row, int32_t which, const char16_t* name) {
  char16_t*& slot = row->entryNames[which];
  if (slot && name && std::u16string_view(slot) == std::u16string_view(name)) return true;
  char16_t* now = name ? mfDupText(document, name) : nullptr;
  if (name && !now) return false;
  char16_t* old = slot;
  if (which == 0) {
    for (LABELSIDESTR& side : row->sides)
      for (LINKGROUPSTR* list : {side.liveLinks, side.keptLinks})
        for (LINKGROUPSTR* g = list; g; g = g->next)
          if (old && g->name == old) g->name = now;
    row->layoutName = now;
  }
  slot = now;
  vmFree(old);
  return true;
}

// The font name a row asks for: the one it chose, else the name of the
// font it has now.
const char16_t* RowFontName(const MFDESIGNSTR* design, const LABELDESIGNSTR* row) {
  if (row->entryNames[2]) return row->entryNames[2];
  return mfFontEntryName(mfDesignFontAt(design, &row->chosen));
}

// Calls fn on every object of a chain and its group members.
template <typename Fn>
void EachObject(OBJECTSTR* first, Fn&& fn, int32_t depth = 0) {
  for (OBJECTSTR* o = first; o; o = o->next) {
    fn(o);
    if (o->type == OBJ_GROUP && depth < OBJ_MAX_NESTING)
      EachObject(static_cast<GROUPSTR*>(o)->firstMember, fn, depth + 1);
  }
}

bool TextKind(int32_t kind) { return kind == MFKIND_TEXT || kind == MFKIND_PLAIN || kind == MFKIND_PLAIN2; }

// The field definition a generated text frame is bound to, or null.
const MFDESIGNFIELDSTR* FrameField(const MFDESIGNSTR* design, const OBJECTSTR* o) {
  if (o->type != OBJ_TEXTFRAME || !(o->designFlags & kGenerated)) return nullptr;
  if (o->fieldNumber <= 0 || o->fieldNumber > design->fieldCount || !design->fields) return nullptr;
  const MFDESIGNFIELDSTR* f = &design->fields[o->fieldNumber - 1];
  return TextKind(f->kind) ? f : nullptr;
}

// Generated objects of one design side's page that belong to the cell.
template <typename Fn>
void EachCellObject(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, Fn&& fn) {
  DOCUMENTSTR* d = set->document;
  const int32_t sides = std::clamp(stkLayoutSides(set, layout), 1, 2);
  for (int32_t side = 0; side < sides; ++side) {
    const int32_t page = stkDesignPageIndex(set, block, design, side == 0 ? 5 : 6, layout);
    PAGESTR* p = d ? objPageRecord(d, page) : nullptr;
    if (!p) continue;
    EachObject(p->firstObject, [&](OBJECTSTR* o) {
      if (o->layout == layout && o->block == block && o->design == design) fn(o);
    });
  }
}

// A frame whose paragraphs left the paragraph format generation gave its
// field: the user formatted the design by hand.
bool FrameReformatted(const MFDESIGNSTR* design, LABELDESIGNSTR* row, OBJECTSTR* o) {
  const MFDESIGNFIELDSTR* f = FrameField(design, o);
  if (!f || (f->flags & MFDF_FIXED)) return false;
  int32_t index = -1;
  const MFFIELDSTR* entry = mfFindFieldEntry(nullptr, f, row, &index);
  // Without a recorded format there is nothing to compare with.
  if (!entry || entry->formatIndex < 0) return false;
  const TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
  for (const PARAGRAPHSTR* p = s ? s->first : nullptr; p; p = p->next)
    if (p->paraFormat != entry->formatIndex) return true;
  return false;
}

// A fixed text of the design (field flag 0x2) that the user edited. Taking
// the field's sample clears the flag; the field remembers that its text
// was the design's own.
bool FixedTextEdited(const MFDESIGNSTR* design, OBJECTSTR* o) {
  const MFDESIGNFIELDSTR* f = FrameField(design, o);
  if (!f || !(f->flags & (MFDF_FIXED | MFDF_SAMPLE_TAKEN))) return false;
  const TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
  return s && (s->flags & TS_CHANGED);
}

// The selection of the view after a change: nothing selected, or the
// first object of the design side's page that the view lets the user edit.
void ResetSelection(VIEWSTR* view) {
  DOCUMENTSTR* d = view->document;
  for (int32_t p = 0; d && p < d->pageCount && d->pages; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~OS_SELECTED);
  view->currentObject = nullptr;
  view->selectedCount = 0;
  view->selectionMode = 0;
}

// The first object of the design side's page, chosen as a move to a design
// chooses it: the text frame or table first in the design's order, else the
// first object the view lets the user edit. The selection is reset when
// there is none.
void SelectFirstObject(LAYOUTSETSTR* set, VIEWSTR* view, int32_t layout, int32_t block, int32_t design,
                       int32_t side) {
  ResetSelection(view);
  DOCUMENTSTR* d = view->document ? view->document : set->document;
  const int32_t page = stkDesignPageIndex(set, block, design, side == 1 ? 6 : 5, layout);
  PAGESTR* p = d ? objPageRecord(d, page) : nullptr;
  if (!p || !p->firstObject) return;
  // The search takes the view's cell: the layout and block changed.
  const int32_t viewLayout = view->layout, viewBlock = view->block;
  view->layout = layout;
  view->block = block;
  if (!mfSelectObjectInView(view, p->firstObject, design, 1, 0, 0)) ResetSelection(view);
  view->layout = viewLayout;
  view->block = viewBlock;
}

bool TextTool(int32_t tool) {
  return tool == 5 || tool == 10 || tool == 16 || tool == 17 || tool == 18 || tool == 21;
}

// The value a command sets, as the row holds it now.
int32_t CurrentValue(const LABELDESIGNSTR* row, int32_t command) {
  switch (command) {
    case MFCMD_LAYOUT: return row->chosen.layout;
    case MFCMD_ACCENT: return row->chosen.accent;
    case MFCMD_FONT: return row->chosen.font;
    case MFCMD_SIZE: return row->chosen.size;
    case MFCMD_COLOUR: return row->chosen.colour;
    default: return -1;
  }
}

// 1 when the value names an entry the row's design has (for 12002 to
// 12006); the label-template number and the re-check take any value.
bool ValueInRange(const MFDESIGNSTR* design, const LABELDESIGNSTR* row, int32_t command, int32_t value) {
  if (command == MFCMD_TEMPLATE || command == MFCMD_BACKGROUND) return true;
  if (value < 0) return false;
  const MFLAYOUTSTR* l = LayoutOf(design, row->chosen.layout);
  switch (command) {
    case MFCMD_LAYOUT: return value < design->layoutCount;
    case MFCMD_ACCENT: return l && value < l->accentCount;
    case MFCMD_FONT: return l && l->fonts && value < l->fontCount;
    case MFCMD_SIZE: {
      const MFFONTSTR* f = mfDesignFontAt(design, &row->chosen);
      return f && f->sizes && value < f->sizeCount;
    }
    case MFCMD_COLOUR: return l && value <= l->colourCount;
    default: return false;
  }
}

// The wait cursor and the status text for the length of a change; the
// view's running-change flag likewise.
class ChangeScope {
 public:
  explicit ChangeScope(VIEWSTR* view) : view_(view) {
    cursor_ = gxSetCursor(gxLoadCursor(nullptr, GX_IDC_WAIT));
    winSetStatusText(kStatusGenerating);
    if (view_) {
      flags_ = view_->optionFlags;
      view_->optionFlags |= MFVIEW_PROPERTY_CHANGE;
    }
  }
  ~ChangeScope() {
    if (view_) view_->optionFlags = static_cast<uint16_t>((view_->optionFlags & ~MFVIEW_PROPERTY_CHANGE) |
                                                          (flags_ & MFVIEW_PROPERTY_CHANGE));
    winSetStatusText(u"");
    gxSetCursor(cursor_);
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  VIEWSTR* view_;
  HCURSOR cursor_ = nullptr;
  uint16_t flags_ = 0;
};

void ClearAttached(LABELDESIGNSTR* row) {
  vmFree(row->attached);
  row->attached = nullptr;
  row->attachedCount = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries of a choice set.

const MFLAYOUTSTR* mfDesignLayoutAt(const MFDESIGNSTR* design, const MFSELECTIONSTR* choice) {
  return choice ? LayoutOf(design, choice->layout) : nullptr;
}

const MFFONTSTR* mfDesignFontAt(const MFDESIGNSTR* design, const MFSELECTIONSTR* choice) {
  const MFLAYOUTSTR* l = mfDesignLayoutAt(design, choice);
  if (!l || !l->fonts || l->fontCount <= 0) return nullptr;
  return &l->fonts[Clamp(choice->font, l->fontCount)];
}

const MFFONTSTR* mfDesignFontEntry(const MFDESIGNSTR* design, const LABELDESIGNSTR* row, int32_t font) {
  if (!row) return nullptr;
  MFSELECTIONSTR choice = row->chosen;
  choice.font = font;
  return mfDesignFontAt(design, &choice);
}

const char16_t* mfFontEntryName(const MFFONTSTR* font) {
  if (!font || (font->flags & MFFONT_DEFAULT) || !font->name) return u"";
  return font->name;
}

const char16_t* mfLastLayoutName() { return gLastLayout.text; }
const char16_t* mfLastFontName() { return gLastFont.text; }

// ---------------------------------------------------------------------------
// Rules on one row.

int32_t mfNoteLayout(DOCUMENTSTR* document, LABELDESIGNSTR* row, const MFDESIGNSTR* design, int32_t layout) {
  const MFLAYOUTSTR* l = row && design && layout >= 0 && layout < design->layoutCount ? LayoutOf(design, layout)
                                                                                      : nullptr;
  if (!l || !l->name) return 0;
  if (!row->layoutName) return SetRowName(document, row, 0, l->name) ? 1 : 0;
  if (!SameName(row->layoutName, l->name)) return 1;
  for (int32_t i = 0; i < row->historyCount && row->history; ++i)
    if (row->history[i] == layout) return 1;
  auto* grown = static_cast<int32_t*>(
      vmRealloc(row->history, static_cast<uint32_t>(sizeof(int32_t)) * static_cast<uint32_t>(row->historyCount + 1), 0));
  if (!grown) return 0;
  grown[row->historyCount++] = layout;
  row->history = grown;
  return 1;
}

int32_t mfCompatibleLayout(const LABELDESIGNSTR* row, const MFDESIGNSTR* design) {
  if (!row || row->allowedCount <= 0 || !row->allowed) return 0;
  for (int32_t i = 0; i < row->historyCount && row->history; ++i)
    if (Allowed(row, row->history[i])) return row->history[i];
  if (row->layoutName && design)
    for (int32_t i = 0; i < row->allowedCount; ++i) {
      const int32_t k = row->allowed[i];
      if (k >= 0 && k < design->layoutCount && design->layouts && SameName(design->layouts[k].name, row->layoutName))
        return k;
    }
  return row->allowed[0];
}

int32_t mfFontByName(const MFDESIGNSTR* design, int32_t layout, const char16_t* name) {
  const MFLAYOUTSTR* l = LayoutOf(design, layout);
  if (!l || !l->fonts || !name || !name[0]) return 0;
  for (int32_t i = 0; i < l->fontCount; ++i)
    if (SameName(mfFontEntryName(&l->fonts[i]), name)) return i;
  return 0;
}

// ---------------------------------------------------------------------------
// Part states of a block's rows.

int32_t mfSyncPartStates(DOCUMENTSTR* document, LABELDESIGNSTR* rows, int32_t count, int32_t source, BLOCKSTR* block,
                         const MFDESIGNSTR* design) {
  (void)design;
  if (!rows || source < 0 || source >= count) return 0;
  const LABELDESIGNSTR& from = rows[source];
  int32_t result = 0;
  for (int32_t r = 0; r < count; ++r) {
    if (r == source) continue;
    LABELDESIGNSTR& to = rows[r];
    bool hiddenBefore = false;
    uint32_t gained = 0;
    for (int32_t i = 0; i < to.fieldCount && to.fields; ++i) {
      MFFIELDSTR& t = to.fields[i];
      if (!(t.flags & MFFIELD_SHOWN)) hiddenBefore = true;
      // The source's entry of the same field: same place first, else by
      // name and kind.
      const MFFIELDSTR* s = nullptr;
      auto same = [&](const MFFIELDSTR& f) {
        return f.kind == t.kind && f.name && t.name && std::u16string_view(f.name) == std::u16string_view(t.name);
      };
      if (i < from.fieldCount && from.fields && same(from.fields[i])) s = &from.fields[i];
      for (int32_t k = 0; !s && k < from.fieldCount && from.fields; ++k)
        if (same(from.fields[k])) s = &from.fields[k];
      if (!s) continue;
      if ((s->flags ^ t.flags) & MFFIELD_SHOWN) gained |= (s->flags & MFFIELD_SHOWN) ? MFBLK_SHOWN : MFBLK_HIDDEN;
      t.flags = s->flags;
    }
    if (hiddenBefore && (gained & MFBLK_SHOWN)) gained |= MFBLK_HIDDEN;
    if (block) block->flags |= gained;
    // The hidden attached items follow the source.
    if (mfSyncAttachedItems(document, &to, from.attached, from.attachedCount, block) < 0) result = -1;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Which rows are regenerated, and whether their old designs are kept.

int32_t mfConfirmReplace(LAYOUTSETSTR* set, HWND parent, int32_t reset) {
  // The panel's open lists close before the question.
  mfPanelCloseLists(set);
  // The dialog's only answers are yes (confirmed) and no.
  return gxGenDialogBox(nullptr, reset ? kResetDialog : kReplaceDialog, parent, nullptr, nullptr, 0, 0) ? kYes : kNo;
}

int32_t mfMarkRowsForRegen(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t countHidden,
                           int32_t ask, int32_t* declinedOut) {
  if (declinedOut) *declinedOut = 0;
  if (!set || !set->document || layout < 0 || layout >= set->layoutCount) return 0;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  const int32_t firstBlock = block < 0 ? 0 : block, endBlock = block < 0 ? blocks : std::min(block + 1, blocks);
  const bool single = block >= 0 && design >= 0;
  auto rowRange = [&](BLOCKSTR* b, int32_t* first, int32_t* end) {
    *first = design < 0 ? 0 : design;
    *end = design < 0 ? b->designCount : std::min(design + 1, b->designCount);
  };

  // Rows whose text the user formatted, and rows restored from a variation.
  for (int32_t j = firstBlock; j < endBlock; ++j) {
    BLOCKSTR* b = mfBlock(set, layout, j);
    MFDESIGNSTR* d = mfBlockDesign(set, layout, j);
    if (!b || !b->rows) continue;
    int32_t first = 0, end = 0;
    rowRange(b, &first, &end);
    for (int32_t r = first; r < end; ++r) {
      LABELDESIGNSTR* row = &b->rows[r];
      if (d) {
        bool hit = false;
        EachCellObject(set, layout, j, r, [&](OBJECTSTR* o) {
          if (!hit && FrameReformatted(d, row, o)) hit = true;
        });
        if (hit) {
          row->flags |= MFROW_EDITED;
          b->flags |= MFBLK_LAYOUT;
        }
      }
      if (row->restored) {
        row->flags |= MFROW_EDITED;
        b->flags |= MFBLK_LAYOUT;
      }
    }
  }

  // Whether changed designs are replaced: asked once, at the first one.
  bool answered = false, declined = false, editedFixed = false;
  for (int32_t j = firstBlock; j < endBlock && !(answered && !declined); ++j) {
    BLOCKSTR* b = mfBlock(set, layout, j);
    MFDESIGNSTR* d = mfBlockDesign(set, layout, j);
    if (!b || !b->rows) continue;
    if (!(single || (b->flags & MFBLK_CHOICES)) || (b->flags & BLKF_INSERTING)) continue;
    if (declined) {
      // Blocks after a declined one keep their designs too.
      b->flags &= ~kMarkBits;
      continue;
    }
    int32_t first = 0, end = 0;
    rowRange(b, &first, &end);
    for (int32_t r = first; r < end; ++r) {
      LABELDESIGNSTR* row = &b->rows[r];
      if (d)
        EachCellObject(set, layout, j, r, [&](OBJECTSTR* o) {
          if (FixedTextEdited(d, o)) editedFixed = true;
        });
      const bool changed = (row->flags & MFROW_EDITED) || (countHidden && row->attachedCount > 0);
      if (!changed || answered) continue;
      answered = true;
      declined = !(ask && mfConfirmReplace(set, set->document->firstView ? set->document->firstView->window : nullptr,
                                           0) == kYes);
      if (declined) b->flags &= ~kMarkBits;
      break;
    }
  }
  if (declinedOut) *declinedOut = declined ? 1 : 0;
  return declined || editedFixed ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Applying a change.

int32_t mfApplyPropertyChange(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, VIEWSTR* second,
                              int32_t command, int32_t value, int32_t layout, int32_t design, int32_t block,
                              int32_t back) {
  (void)second;
  // Everything the command names is checked first: a change that cannot
  // apply changes nothing.
  if (!set || !document || !view || command < MFCMD_TEMPLATE || command > MFCMD_BACKGROUND) return MFPROP_NOTHING;
  if (layout < 0 || layout >= set->layoutCount || !set->blocks[layout]) return MFPROP_NOTHING;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  const bool all = command == MFCMD_TEMPLATE;
  BLOCKSTR* current = block >= 0 && block < blocks ? mfBlock(set, layout, block) : nullptr;
  MFDESIGNSTR* currentDesign = current ? mfBlockDesign(set, layout, block) : nullptr;
  LABELDESIGNSTR* row = current && current->rows && design >= 0 && design < current->designCount
                            ? &current->rows[design]
                            : nullptr;
  if (!all) {
    if (!row || !currentDesign || !docDesignTemplate(currentDesign) || currentDesign->layoutCount <= 0)
      return MFPROP_NOTHING;
    if (!ValueInRange(currentDesign, row, command, value)) return MFPROP_NOTHING;
    if (command != MFCMD_BACKGROUND && value == CurrentValue(row, command)) {
      // The same value again: a layout only changes when the font it asks
      // for differs in it.
      if (command != MFCMD_LAYOUT ||
          mfFontByName(currentDesign, value, RowFontName(currentDesign, row)) == row->chosen.font)
        return MFPROP_NOTHING;
    }
  }

  ChangeScope scope(view);
  MFSELECTIONSTR wanted{-1, -1, -1, -1, -1};
  switch (command) {
    case MFCMD_LAYOUT: wanted.layout = value; break;
    case MFCMD_ACCENT: wanted.accent = value; break;
    case MFCMD_FONT: wanted.font = value; break;
    case MFCMD_SIZE: wanted.size = value; break;
    case MFCMD_COLOUR: wanted.colour = value; break;
    default: break;
  }
  const int32_t firstBlock = all ? 0 : block, endBlock = all ? blocks : block + 1;

  // Marking pass.
  for (int32_t j = firstBlock; j < endBlock; ++j) {
    BLOCKSTR* b = mfBlock(set, layout, j);
    MFDESIGNSTR* d = mfBlockDesign(set, layout, j);
    if (!b) continue;
    b->flags &= ~MFBLK_CHOICES;
    if (!d || !b->rows || d->layoutCount <= 0) continue;
    if (all) {
      bool moves = false;
      for (int32_t r = 0; r < b->designCount; ++r) {
        LABELDESIGNSTR& each = b->rows[r];
        mfNoteLayout(document, &each, d, each.chosen.layout);
        each.proposed = each.chosen;
        each.proposed.layout = mfCompatibleLayout(&each, d);
        if (each.proposed.layout != each.chosen.layout) moves = true;
      }
      if (!moves) continue;
      b->flags |= MFBLK_TAKE_LAYOUT | MFBLK_LAYOUT;
      for (int32_t r = 0; r < b->designCount; ++r) {
        LABELDESIGNSTR& each = b->rows[r];
        each.proposed.font = mfFontByName(d, each.proposed.layout, RowFontName(d, &each));
        if (each.proposed.font != each.chosen.font) b->flags |= MFBLK_TAKE_FONT | MFBLK_FONT;
      }
      continue;
    }
    // One row: the view's design of the view's block.
    switch (command) {
      case MFCMD_BACKGROUND: {
        mfNoteLayout(document, row, d, row->chosen.layout);
        const int32_t fit = mfCompatibleLayout(row, d);
        if (fit == row->chosen.layout) return MFPROP_STILL_BEST;
        wanted.layout = fit;
        command = MFCMD_LAYOUT;
        [[fallthrough]];
      }
      case MFCMD_LAYOUT: {
        const char16_t* fontName = RowFontName(d, row);
        const int32_t font = mfFontByName(d, wanted.layout, fontName);
        // Keep the font name before the history and names change.
        if (!row->entryNames[2] && fontName && fontName[0]) SetRowName(document, row, 2, fontName);
        vmFree(row->history);
        row->history = nullptr;
        row->historyCount = 0;
        if (const MFLAYOUTSTR* was = LayoutOf(d, row->chosen.layout)) SetRowName(document, row, 0, was->name);
        if (const MFLAYOUTSTR* now = LayoutOf(d, wanted.layout)) Remember(set, &gLastLayout, now->name);
        if (font != row->chosen.font) {
          b->flags |= MFBLK_FONT;
          wanted.font = font;
        }
        if (wanted.layout != row->chosen.layout) b->flags |= MFBLK_LAYOUT;
        break;
      }
      case MFCMD_ACCENT:
        if (value != row->chosen.accent) b->flags |= MFBLK_ACCENT;
        break;
      case MFCMD_SIZE:
        if (value != row->chosen.size) b->flags |= MFBLK_SIZE;
        break;
      case MFCMD_COLOUR:
        if (value != row->chosen.colour) b->flags |= MFBLK_COLOUR;
        break;
      case MFCMD_FONT: {
        const char16_t* name = mfFontEntryName(mfDesignFontEntry(d, row, value));
        SetRowName(document, row, 2, name);
        Remember(set, &gLastFont, name);
        if (value != row->chosen.font) b->flags |= MFBLK_FONT;
        break;
      }
      default: break;
    }
  }

  const bool countHidden = all || command == MFCMD_LAYOUT || command == MFCMD_ACCENT;
  const int32_t record = mfMarkRowsForRegen(set, layout, all ? -1 : block, all ? -1 : design, countHidden, 0);

  // The label template chosen is the layout's from now on, whether or not
  // a row needs another layout for it (the panel shows the stored one).
  if (all) mfLayoutPaperBrush(set, layout, value);

  // Regeneration pass; the rows are generated with the view on the layout.
  const int32_t viewLayout = view->layout;
  view->layout = layout;
  int32_t result = MFPROP_DONE;
  for (int32_t j = firstBlock; j < endBlock && result == MFPROP_DONE; ++j) {
    BLOCKSTR* b = mfBlock(set, layout, j);
    MFDESIGNSTR* d = mfBlockDesign(set, layout, j);
    if (!b || !d || !b->rows || b->designCount <= 0) continue;
    int32_t first = design, end = design + 1;
    if (b->varyAll) {
      const int32_t source = std::clamp(design, 0, b->designCount - 1);
      mfSyncPartStates(document, b->rows, b->designCount, source, b, d);
      first = 0;
      end = b->designCount;
    } else if (all) {
      if (!(b->flags & (MFBLK_TAKE_LAYOUT | MFBLK_TAKE_ACCENT))) continue;
      first = 0;
      end = b->designCount;
    }
    first = std::max(first, 0);
    end = std::min(end, b->designCount);
    for (int32_t r = first; r < end; ++r) {
      LABELDESIGNSTR& each = b->rows[r];
      if (all) {
        const struct {
          uint32_t bit;
          int32_t MFSELECTIONSTR::*member;
        } takes[] = {{MFBLK_TAKE_LAYOUT, &MFSELECTIONSTR::layout},
                     {MFBLK_TAKE_ACCENT, &MFSELECTIONSTR::accent},
                     {MFBLK_TAKE_FONT, &MFSELECTIONSTR::font},
                     {MFBLK_TAKE_SIZE, &MFSELECTIONSTR::size},
                     {MFBLK_TAKE_COLOUR, &MFSELECTIONSTR::colour}};
        for (const auto& t : takes)
          if ((b->flags & t.bit) && each.proposed.*t.member != each.chosen.*t.member)
            each.chosen.*t.member = each.proposed.*t.member;
        mfLayoutPaperBrush(set, layout, value);
      }
      if (wanted.layout >= 0) each.chosen.layout = wanted.layout;
      if (wanted.accent >= 0) each.chosen.accent = wanted.accent;
      if (wanted.font >= 0) each.chosen.font = wanted.font;
      if (wanted.size >= 0) each.chosen.size = wanted.size;
      if (wanted.colour >= 0) each.chosen.colour = wanted.colour;
      ClearAttached(&each);
      if (!mfRebuildDesignRow(set, document, view, j, r, record, 0)) {
        result = MFPROP_NOTHING;
        break;
      }
    }
  }
  view->layout = viewLayout;

  if (current) current->flags &= ~kMarkBits;
  if (TextTool(view->toolMode))
    ResetSelection(view);
  else if (view->block == block && view->design == design && !set->fromTemplate && design >= 0)
    SelectFirstObject(set, view, layout, block, design, back ? 1 : 0);
  else
    ResetSelection(view);
  document->modified = 1;
  return result;
}

namespace {

// The layout that block j's row `design` takes when a linked layout change
// names `name`: among the layouts the row allows (every one when it names
// none) the one of that name, else the one of its design's alternative
// name; -1 when the block has neither, or no such row.
int32_t LinkedLayoutOf(LAYOUTSETSTR* set, int32_t layout, int32_t j, int32_t design, const char16_t* name) {
  BLOCKSTR* b = mfBlock(set, layout, j);
  MFDESIGNSTR* d = mfBlockDesign(set, layout, j);
  if (!b || !d || !b->rows || design < 0 || design >= b->designCount || d->layoutCount <= 0) return -1;
  const LABELDESIGNSTR& row = b->rows[design];
  auto find = [&](const char16_t* wantedName) {
    for (int32_t k = 0; wantedName && k < d->layoutCount; ++k)
      if ((row.allowedCount <= 0 || Allowed(&row, k)) && SameName(d->layouts[k].name, wantedName)) return k;
    return -1;
  };
  int32_t k = find(name);
  if (k < 0 && d->shortName) {
    char16_t alternative[kNameChars] = {};
    for (int32_t i = 0; i < kNameChars - 1 && d->shortName[i]; ++i) alternative[i] = d->shortName[i];
    k = find(alternative);
  }
  return k;
}

}  // namespace

int32_t mfApplyLayoutToLinked(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, VIEWSTR* second,
                              int32_t command, int32_t index, const char16_t* name) {
  if (!set || !document || !view || view->layout < 0 || view->layout >= set->layoutCount) return MFPROP_NOTHING;
  const int32_t layout = view->layout, block = view->block, design = view->design;
  BLOCKSTR* current = mfBlock(set, layout, block);
  MFDESIGNSTR* currentDesign = block >= 0 ? mfBlockDesign(set, layout, block) : nullptr;
  if (block < 0 || !current || !current->rows || design < 0 || design >= current->designCount || !currentDesign)
    return MFPROP_NOTHING;
  if (index < 0 || index >= currentDesign->layoutCount) return MFPROP_NOTHING;
  if (!name && LayoutOf(currentDesign, index)) name = LayoutOf(currentDesign, index)->name;
  if (!name) return MFPROP_NOTHING;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t j = 0; j < blocks; ++j) {
    if (j == block) continue;
    const int32_t k = LinkedLayoutOf(set, layout, j, design, name);
    if (k < 0) continue;
    view->block = j;
    mfApplyPropertyChange(set, document, view, second, command, k, layout, design, j, view->side == 1);
    view->block = block;
  }
  return mfApplyPropertyChange(set, document, view, second, command, index, layout, design, block, view->side == 1);
}

int32_t mfLayoutChoiceChanges(LAYOUTSETSTR* set, const VIEWSTR* view, int32_t index) {
  if (!set || !view || view->layout < 0 || view->layout >= set->layoutCount) return 0;
  const int32_t layout = view->layout, block = view->block, design = view->design;
  BLOCKSTR* current = mfBlock(set, layout, block);
  MFDESIGNSTR* currentDesign = block >= 0 ? mfBlockDesign(set, layout, block) : nullptr;
  if (block < 0 || !current || !current->rows || design < 0 || design >= current->designCount || !currentDesign)
    return 0;
  if (index < 0 || index >= currentDesign->layoutCount) return 0;
  if (current->rows[design].chosen.layout != index) return 1;
  if (!mfBlocksLinked(set)) return 0;
  const MFLAYOUTSTR* chosen = LayoutOf(currentDesign, index);
  const char16_t* name = chosen ? chosen->name : nullptr;
  if (!name) return 0;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t j = 0; j < blocks; ++j) {
    if (j == block) continue;
    const int32_t k = LinkedLayoutOf(set, layout, j, design, name);
    if (k >= 0 && mfBlock(set, layout, j)->rows[design].chosen.layout != k) return 1;
  }
  return 0;
}

int32_t mfApplyFontToLinked(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, VIEWSTR* second,
                            int32_t command, int32_t index, const char16_t* name) {
  if (!set || !document || !view || view->layout < 0 || view->layout >= set->layoutCount) return MFPROP_NOTHING;
  const int32_t layout = view->layout, block = view->block, design = view->design;
  BLOCKSTR* current = mfBlock(set, layout, block);
  MFDESIGNSTR* currentDesign = block >= 0 ? mfBlockDesign(set, layout, block) : nullptr;
  if (block < 0 || !current || !current->rows || design < 0 || design >= current->designCount || !currentDesign)
    return MFPROP_NOTHING;
  if (!name) name = mfFontEntryName(mfDesignFontEntry(currentDesign, &current->rows[design], index));
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t j = 0; name && name[0] && j < blocks; ++j) {
    if (j == block) continue;
    BLOCKSTR* b = mfBlock(set, layout, j);
    MFDESIGNSTR* d = mfBlockDesign(set, layout, j);
    if (!b || !d || !b->rows || design >= b->designCount) continue;
    const LABELDESIGNSTR& row = b->rows[design];
    const MFLAYOUTSTR* l = LayoutOf(d, row.chosen.layout);
    for (int32_t k = 0; l && l->fonts && k < l->fontCount; ++k)
      if (SameName(mfFontEntryName(&l->fonts[k]), name)) {
        view->block = j;
        mfApplyPropertyChange(set, document, view, second, command, k, layout, design, j, view->side == 1);
        view->block = block;
        break;
      }
  }
  return mfApplyPropertyChange(set, document, view, second, command, index, layout, design, block, view->side == 1);
}

namespace {

// The rows of the view's block follow its current row, as a property
// change does on a block that varies all.
int32_t ApplyVaryAll(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  const int32_t layout = view->layout, block = view->block;
  if (!document || layout < 0 || layout >= set->layoutCount || block < 0 ||
      block >= std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS))
    return MFPROP_NOTHING;
  BLOCKSTR* b = mfBlock(set, layout, block);
  MFDESIGNSTR* d = mfBlockDesign(set, layout, block);
  if (!b || !d || !b->rows || b->designCount <= 0 || !b->varyAll || d->layoutCount <= 0) return MFPROP_NOTHING;
  ChangeScope scope(view);
  const int32_t source = std::clamp(view->design, 0, b->designCount - 1);
  if (mfSyncPartStates(document, b->rows, b->designCount, source, b, d) != 0) return MFPROP_NOTHING;
  const int32_t record = mfMarkRowsForRegen(set, layout, block, -1, 0, 0);
  int32_t result = MFPROP_DONE;
  for (int32_t r = 0; r < b->designCount && result == MFPROP_DONE; ++r) {
    ClearAttached(&b->rows[r]);
    if (!mfRebuildDesignRow(set, document, view, block, r, record, 0)) result = MFPROP_NOTHING;
  }
  b->flags &= ~kMarkBits;
  if (view->window) InvalidateRect(view->window, nullptr, 1);
  document->modified = 1;
  return result;
}

}  // namespace

int32_t mfDispatchPropertyChange(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, VIEWSTR* second,
                                 int32_t command, int32_t value) {
  if (!set || !view) return MFPROP_NOTHING;
  if (command == MFCMD_VARY_ALL) return ApplyVaryAll(set, document, view);
  if (mfBlocksLinked(set)) {
    if (command == MFCMD_LAYOUT) return mfApplyLayoutToLinked(set, document, view, second, command, value, nullptr);
    if (command == MFCMD_FONT) return mfApplyFontToLinked(set, document, view, second, command, value, nullptr);
  }
  return mfApplyPropertyChange(set, document, view, second, command, value, view->layout, view->design, view->block,
                               view->side == 1);
}

// ---------------------------------------------------------------------------
// Reset to the adaptive design's defaults.

int32_t mfResetDesignToDefault(HWND window, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  if (!set || !document || !view || view->layout < 0 || view->layout >= set->layoutCount) return 0;
  const int32_t layout = view->layout, block = view->block, design = view->design;
  BLOCKSTR* b = block >= 0 ? mfBlock(set, layout, block) : nullptr;
  MFDESIGNSTR* d = b ? mfBlockDesign(set, layout, block) : nullptr;
  if (!b || !d || !b->rows || design < 0 || design >= b->designCount || !docDesignTemplate(d)) return 0;
  if (mfConfirmReplace(set, window, 1) != kYes) return 0;
  // Without an undo store the reset still goes on; it just cannot be undone.
  mfRecordDesignUndo(set, kResetUndo, layout, block, design, nullptr);
  LABELDESIGNSTR* row = &b->rows[design];
  for (int32_t i = 0; i < row->fieldCount && row->fields; ++i) row->fields[i].flags |= MFFIELD_SHOWN;
  ClearAttached(row);
  mfClearLinkGroups(row);
  // The variations kept for the chosen layout go; those of other layouts stay.
  if (row->layoutName) {
    int32_t kept = 0;
    for (int32_t i = 0; i < row->variationCount && row->variations; ++i) {
      MFVARIATIONSTR& v = row->variations[i];
      const int32_t k = v.key[0];
      const bool named = k >= 0 && k < d->layoutCount && d->layouts && SameName(d->layouts[k].name, row->layoutName);
      if (named)
        mfFreeVariation(document, &v);
      else
        row->variations[kept++] = v;
    }
    row->variationCount = kept;
    if (kept == 0) {
      vmFree(row->variations);
      row->variations = nullptr;
    }
    mfDropOverridesForLayout(row, row->layoutName);
  }
  const int32_t viewLayout = view->layout;
  const int32_t done = mfRebuildDesignRow(set, document, view, block, design, 0, 1);
  view->layout = viewLayout;
  if (done) document->modified = 1;
  return done ? 1 : 0;
}
