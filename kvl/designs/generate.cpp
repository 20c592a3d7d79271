// Design generation: regenerating every side of one design row from the
// block's adaptive design (see generate.h).
//
// A side is generated in two steps. First the new objects are made apart
// from the page: the template (or kept variation) objects are copied,
// bound to the row's fields and fitted to the label. Only when every one of
// them could be made are the old generated objects taken off the page and
// the new ones put in their place, so that a generation that fails leaves
// the page as it was.
#include "designs/generate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "designs/playlistbind.h"
#include "designs/playlistcols.h"
#include "designs/propchange.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objmarks.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "stocks/layoutgeom.h"
#include "store/objclone.h"
#include "edit/playlistshow.h"
#include "text/layout.h"
#include "text/textenter.h"

namespace {

constexpr uint32_t kGenerated = OBJMARK_GENERATED;
// Block flags that make every generation of the block's rows rebuild its
// objects: some row needs regeneration (a layout change), an accent
// change, a design part switched on, rows being inserted.
constexpr uint32_t kForcedRebuild = 0x4046;
constexpr uint32_t kRowNeedsRegeneration = 0x0002;

int32_t Clamp(int32_t v, int32_t count) { return count <= 0 ? 0 : std::clamp(v, 0, count - 1); }

template <typename T>
const T* Slot(const T* list, int32_t side, int32_t slots, int32_t fields) {
  if (!list || side < 0 || side >= slots || fields <= 0) return nullptr;
  return list + static_cast<size_t>(side) * static_cast<size_t>(fields);
}

bool SameSet(const MFSELECTIONSTR& a, const MFSELECTIONSTR& b) {
  return a.layout == b.layout && a.accent == b.accent && a.font == b.font && a.size == b.size &&
         a.colour == b.colour;
}

// Sets the cell and the generated mark on an object and its members.
void MarkGenerated(OBJECTSTR* o, int32_t layout, int32_t block, int32_t design, int32_t depth) {
  o->layout = layout;
  o->block = block;
  o->design = design;
  o->designFlags |= kGenerated;
  // An object that names a part stands for it in this design.
  if (o->fieldNumber != 0) o->designFlags |= OBJMARK_BOUND;
  o->state &= static_cast<uint8_t>(~OS_SELECTED);
  if (o->type == OBJ_GROUP && depth < OBJ_MAX_NESTING)
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
      MarkGenerated(m, layout, block, design, depth + 1);
}

// Binds an object under a playlist update nesting: the playlist values
// that binding puts into a text do not lay that text out each time, since
// the generator lays out the bound object itself.
OBJECTSTR* BindNested(MFGENCTXSTR* c, OBJECTSTR* o) {
  plNestUpdate();
  OBJECTSTR* bound = mfBindFieldObject(c, o);
  plUnnestUpdate();
  return bound;
}

// The playlist of the row and the columns of its kind (the kind's default
// when the row keeps none).
void SetPlaylist(MFGENCTXSTR* c, DOCUMENTSTR* d, const LABELDESIGNSTR* row) {
  mfLoadPlaylistColumns();
  c->playlist = plGetDocumentPlaylist(d, row->playlist, &c->playlistCount);
  if (!c->playlist) c->playlistCount = 0;
  const int32_t kind = mfDesignRowPlaylistKind(d, row);
  c->playlistKind = kind >= 0 && kind <= 2 ? kind : 0;
  c->columnSet = static_cast<uint32_t>(row->columnSets[c->playlistKind]);
  if (!c->columnSet)
    if (const PLAYLISTCOLSTR* t = mfPlaylistColumnTable(c->playlistKind)) c->columnSet = t->defaultMask;
}

bool InCell(const OBJECTSTR* o, int32_t layout, int32_t block, int32_t design) {
  return o->layout == layout && o->block == block && o->design == design;
}

// Rotatable types keep their unrotated content rectangle as an offset
// from the outer rectangle.
OBJROTRECT* ContentRect(OBJECTSTR* o) {
  switch (o->type) {
    case OBJ_TEXTFRAME: return &static_cast<TEXTFRAMESTR*>(o)->content;
    case OBJ_TEXTEFFECT: return &static_cast<TEXTEFFECTSTR*>(o)->content;
    case OBJ_BARCODE: return &static_cast<BARCODESTR*>(o)->content;
    default: return nullptr;
  }
}

int32_t Scale(int64_t v, int64_t label, int64_t templ) {
  const int64_t r = v * label / templ;
  return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN / 2, INT32_MAX / 2));
}

}  // namespace

// ---------------------------------------------------------------------------
// Fitting

int32_t mfFitCoordinate(int32_t type, int32_t v, int32_t label, int32_t templ) {
  if (templ <= 0) return v;
  switch (type) {
    case OBJ_PICTURE:
    case OBJ_LINE:
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE:
    case OBJ_TEXTEFFECT:
    case OBJ_CIRCTEXT:
      return Scale(v, label, templ);
    default: {
      // Text frames, tables, OLE objects and barcodes: the part within the
      // template scales, what lies beyond it is added as it is.
      const int32_t m = std::min(v, templ);
      if (m <= 0) return v;
      return static_cast<int32_t>(std::clamp<int64_t>(int64_t{Scale(m, label, templ)} + (int64_t{v} - m),
                                                      INT32_MIN / 2, INT32_MAX / 2));
    }
  }
}

namespace {

// The place and size a page object can have: its record keeps them as
// 16-bit values. A design whose objects lie far beyond the extent it names
// would otherwise be fitted to places that no document file can keep, and
// the project could never be saved; such an object is kept at the nearest
// place a file can hold.
constexpr int32_t kPageLow = INT16_MIN, kPageHigh = INT16_MAX;

int32_t KeepOnPage(int32_t v, int32_t low = kPageLow) { return std::clamp(v, low, kPageHigh); }
int32_t KeepSize(int64_t v, int32_t most = kPageHigh) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max(0, most)));
}

}  // namespace

void mfFitObjectToLabel(OBJECTSTR* object, int32_t x, int32_t y, int32_t labelWidth, int32_t labelHeight,
                        int32_t templateWidth, int32_t templateHeight) {
  if (!object) return;
  // A generated picture bound to no field keeps its size and place (artwork
  // placed as it is); it is only moved onto the label.
  const bool keepSize =
      object->type == OBJ_PICTURE && (object->designFlags & kGenerated) && object->fieldNumber <= 0;
  if (object->type == OBJ_GROUP) {
    auto* g = static_cast<GROUPSTR*>(object);
    int64_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    int32_t n = 0;
    for (OBJECTSTR* m = g->firstMember; m && n < 0xFFFF; m = m->next, ++n) {
      mfFitObjectToLabel(m, x, y, labelWidth, labelHeight, templateWidth, templateHeight);
      l = std::min<int64_t>(l, m->x);
      t = std::min<int64_t>(t, m->y);
      r = std::max<int64_t>(r, int64_t{m->x} + m->width);
      b = std::max<int64_t>(b, int64_t{m->y} + m->height);
    }
    if (n > 0) {
      object->x = KeepOnPage(static_cast<int32_t>(l - g->marginLeft));
      object->y = KeepOnPage(static_cast<int32_t>(t - g->marginTop));
      object->width = KeepSize(r - l + g->marginLeft + g->marginRight);
      object->height = KeepSize(b - t + g->marginTop + g->marginBottom);
    } else {
      object->x = KeepOnPage(object->x + x);
      object->y = KeepOnPage(object->y + y);
    }
    return;
  }
  if (object->type == OBJ_LINE) {
    // A line by its end points: its box is the points widened by the pen,
    // and the pen keeps its width whatever the label's size.
    POINT ends[2];
    objGetLineEndpoints(object, ends);
    for (POINT& e : ends) {
      e.x = static_cast<int32_t>(std::clamp<int64_t>(
          int64_t{mfFitCoordinate(OBJ_LINE, e.x, labelWidth, templateWidth)} + x, INT32_MIN / 2, INT32_MAX / 2));
      e.y = static_cast<int32_t>(std::clamp<int64_t>(
          int64_t{mfFitCoordinate(OBJ_LINE, e.y, labelHeight, templateHeight)} + y, INT32_MIN / 2, INT32_MAX / 2));
    }
    const int32_t pen = std::clamp<int32_t>(static_cast<LINEOBJSTR*>(object)->word, 0, kPageHigh);
    for (POINT& e : ends) {
      e.x = KeepOnPage(e.x, kPageLow + pen / 2);
      e.y = KeepOnPage(e.y, kPageLow + pen / 2);
    }
    object->flags &= ~static_cast<uint32_t>(OF_TYPE_8000 | OF_TYPE_2000);
    if (ends[0].x > ends[1].x) {
      std::swap(ends[0].x, ends[1].x);
      object->flags |= OF_TYPE_8000;
    }
    if (ends[0].y > ends[1].y) {
      std::swap(ends[0].y, ends[1].y);
      object->flags |= OF_TYPE_2000;
    }
    object->x = ends[0].x - pen / 2;
    object->y = ends[0].y - pen / 2;
    object->width = KeepSize(int64_t{ends[1].x} - ends[0].x + pen);
    object->height = KeepSize(int64_t{ends[1].y} - ends[0].y + pen);
    return;
  }
  // The rectangle fitted: the rotatable types by their unrotated content
  // rectangle, the others by their outer one.
  OBJROTRECT* content = ContentRect(object);
  int32_t left = object->x, top = object->y;
  int32_t right = object->x + object->width, bottom = object->y + object->height;
  if (content && content->width > 0 && content->height > 0) {
    left = object->x + content->x;
    top = object->y + content->y;
    right = left + content->width;
    bottom = top + content->height;
  }
  int32_t nl = left, nt = top, nr = right, nb = bottom;
  if (!keepSize) {
    const int32_t type = object->type;
    nl = mfFitCoordinate(type, left, labelWidth, templateWidth);
    nr = mfFitCoordinate(type, right, labelWidth, templateWidth);
    nt = mfFitCoordinate(type, top, labelHeight, templateHeight);
    nb = mfFitCoordinate(type, bottom, labelHeight, templateHeight);
    if (type == OBJ_CIRCTEXT) {
      // Circular text runs round a circle: the longer side gives way to the
      // shorter one, centred.
      const int32_t w = nr - nl, h = nb - nt;
      if (w > h) {
        nl += (w - h) / 2;
        nr = nl + h;
      } else if (h > w) {
        nt += (h - w) / 2;
        nb = nt + w;
      }
    }
  }
  // A picture kept at its size is not scaled at all: it stands where the
  // template has it, relative to the label's corner.
  nl += x, nr += x, nt += y, nb += y;
  if (content && content->width > 0 && content->height > 0) {
    // The outer rectangle keeps its margins around the content.
    const int32_t dl = content->x, dt = content->y;
    const int32_t dr = object->width - content->x - content->width;
    const int32_t db = object->height - content->y - content->height;
    nl = KeepOnPage(nl, kPageLow + std::max(0, dl));
    nt = KeepOnPage(nt, kPageLow + std::max(0, dt));
    content->width = KeepSize(int64_t{nr} - nl, kPageHigh - std::max(0, dl) - std::max(0, dr));
    content->height = KeepSize(int64_t{nb} - nt, kPageHigh - std::max(0, dt) - std::max(0, db));
    object->x = nl - dl;
    object->y = nt - dt;
    object->width = content->width + dl + dr;
    object->height = content->height + dt + db;
  } else {
    nl = KeepOnPage(nl);
    nt = KeepOnPage(nt);
    object->x = nl;
    object->y = nt;
    object->width = KeepSize(int64_t{nr} - nl);
    object->height = KeepSize(int64_t{nb} - nt);
  }
}

// ---------------------------------------------------------------------------
// The choice

void mfFreeVariation(DOCUMENTSTR* d, MFVARIATIONSTR* v) {
  if (!v) return;
  txtFreeObjectChain(d, v->frontObjects);
  txtFreeObjectChain(d, v->backObjects);
  for (int32_t i = 0; i < v->entryCount && v->entries; ++i) {
    MFVARENTRYSTR& e = v->entries[i];
    for (int32_t s = 0; s < e.slotCount && e.slots; ++s) vmFree(e.slots[s].formats);
    vmFree(e.slots);
  }
  vmFree(v->entries);
  *v = MFVARIATIONSTR{};
}

int32_t mfResolveDesignChoice(DOCUMENTSTR* document, MFDESIGNSTR* design, LABELDESIGNSTR* row, MFCHOICESTR* c,
                              int32_t reset) {
  if (!design || !row || !c) return 0;
  *c = MFCHOICESTR{};
  c->chosen = row->chosen;
  c->generated = row->generated;
  c->fieldCount = row->fieldCount;
  c->reset = reset;
  c->layoutMargin = MF_DEFAULT_MARGIN;
  c->variationIndex = c->entryIndex = -1;
  MFSELECTIONSTR& s = c->chosen;
  // The design's layouts, accents, fonts, sizes and colours; every index
  // the row holds is brought into what the design has.
  const int32_t layouts = mfDesignLayoutCount(design);
  s.layout = layouts > 0 ? Clamp(s.layout, layouts) : -1;
  const int32_t slots = design->slotCount, fields = design->fieldCount;
  if (layouts > 0) {
    const MFLAYOUTSTR* l = &design->layouts[s.layout];
    c->layout = l;
    c->layoutBit = static_cast<int32_t>(l->flags & 1u);
    s.accent = l->accentCount > 0 ? Clamp(s.accent, l->accentCount) : 0;
    if (l->accentCount > 0 && l->accents) {
      const MFACCENTSTR& a = l->accents[s.accent];
      for (int32_t side = 0; side < 2; ++side) {
        c->chains[side] = a.objects && side < slots ? a.objects[side] : nullptr;
        c->paraFormats[side] = Slot(a.styles, side, slots, fields);
      }
    }
    if (l->fontCount > 0 && l->fonts && s.font >= 0) {
      // A font past the layout's is its last; a row that chose no font
      // (below 0) keeps none and takes no font, size or format lists.
      s.font = std::min(s.font, l->fontCount - 1);
      const MFFONTSTR& f = l->fonts[s.font];
      c->font = &f;
      for (int32_t side = 0; side < 2; ++side) c->charFormats[side] = Slot(f.values, side, slots, fields);
      if (f.sizeCount > 0 && f.sizes) {
        s.size = Clamp(s.size, f.sizeCount);
        for (int32_t side = 0; side < 2; ++side)
          c->pointSizes[side] = Slot(f.sizes[s.size].values, side, slots, fields);
      } else {
        s.size = 0;
      }
    } else if (!(l->fontCount > 0 && l->fonts)) {
      s.font = -1;
      s.size = 0;
    }
    if (s.colour > l->colourCount) s.colour = l->colourCount;
    if (s.colour < 0) s.colour = 0;
    if (s.colour > 0 && l->colours)
      for (int32_t side = 0; side < 2; ++side)
        c->colours[side] = Slot(l->colours[s.colour - 1].values, side, slots, fields);
  } else {
    s.accent = s.font = s.size = s.colour = 0;
  }
  // The variation kept for (layout, accent) and its entry of the whole set.
  if (row->variations && row->variationCount > 0) {
    for (int32_t i = 0; i < row->variationCount; ++i) {
      const MFVARIATIONSTR& v = row->variations[i];
      if (v.key[0] == row->chosen.layout && v.key[1] == row->chosen.accent && !v.key[2] && !v.key[3] && !v.key[4]) {
        c->variationIndex = i;
        break;
      }
    }
  }
  if (c->variationIndex >= 0 && reset) {
    // A reset drops what was kept for the choice.
    mfFreeVariation(document, &row->variations[c->variationIndex]);
    for (int32_t i = c->variationIndex; i + 1 < row->variationCount; ++i) row->variations[i] = row->variations[i + 1];
    if (--row->variationCount == 0) {
      vmFree(row->variations);
      row->variations = nullptr;
    }
    c->variationIndex = -1;
  }
  if (c->variationIndex >= 0) {
    c->variation = &row->variations[c->variationIndex];
    for (int32_t i = 0; i < c->variation->entryCount && c->variation->entries; ++i)
      if (SameSet(c->variation->entries[i].selection, row->chosen)) {
        c->entry = &c->variation->entries[i];
        c->entryIndex = i;
        break;
      }
    c->layoutMargin = c->variation->layoutValue;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Empty objects

namespace {

bool AllMembersEmpty(OBJECTSTR* group, int32_t depth) {
  auto* g = static_cast<GROUPSTR*>(group);
  if (!g->firstMember) return false;
  bool all = true;
  for (OBJECTSTR* m = g->firstMember; m; m = m->next) {
    if (m->type == OBJ_GROUP && depth < OBJ_MAX_NESTING && AllMembersEmpty(m, depth + 1)) m->emptyField = 1;
    if (!m->emptyField) all = false;
  }
  return all;
}

// Frees the empty members of a group; 1 when any went.
bool DropEmptyMembers(DOCUMENTSTR* d, GROUPSTR* g, int32_t depth) {
  bool any = false;
  OBJECTSTR* prev = nullptr;
  for (OBJECTSTR* m = g->firstMember; m;) {
    OBJECTSTR* next = m->next;
    if (m->emptyField) {
      if (prev) prev->next = next; else g->firstMember = next;
      m->next = m->previous = nullptr;
      objFree(d, m);
      --g->memberCount;
      any = true;
    } else {
      if (m->type == OBJ_GROUP && depth < OBJ_MAX_NESTING && DropEmptyMembers(d, static_cast<GROUPSTR*>(m), depth + 1))
        any = true;
      prev = m;
    }
    m = next;
  }
  if (any) {
    // Anchoring rules name members by position.
    vmFree(g->anchors);
    g->anchors = nullptr;
  }
  return any;
}

}  // namespace

int32_t mfMarkFullGroups(OBJECTSTR* first) {
  bool all = first != nullptr;
  for (OBJECTSTR* o = first; o; o = o->next) {
    if (o->type == OBJ_GROUP && AllMembersEmpty(o, 0)) o->emptyField = 1;
    if (!o->emptyField) all = false;
  }
  return all ? 1 : 0;
}

int32_t mfDeleteEmptyObjects(DOCUMENTSTR* document, int32_t page, int32_t layout, int32_t block, int32_t design) {
  PAGESTR* p = objPageRecord(document, page);
  if (!p) return 0;
  int32_t any = 0;
  for (OBJECTSTR* o = p->firstObject; o;) {
    OBJECTSTR* next = o->next;
    if (InCell(o, layout, block, design)) {
      if (o->emptyField) {
        objUnlinkFromPage(document, o);
        objFree(document, o);
        any = 1;
      } else if (o->type == OBJ_GROUP && DropEmptyMembers(document, static_cast<GROUPSTR*>(o), 0)) {
        objFitGroupToMembers(document, o);
        any = 1;
      }
    }
    o = next;
  }
  return any;
}

int32_t mfSkipHiddenItem(OBJECTSTR* object, LABELDESIGNSTR* row) {
  if (!object || !row || object->fieldNumber >= 0 || !row->attached) return 0;
  for (int32_t i = 0; i < row->attachedCount; ++i)
    if (row->attached[i] == object->fieldNumber) {
      object->emptyField = 1;
      return 1;
    }
  return 0;
}

// ---------------------------------------------------------------------------
// One side

namespace {

// The new objects of a side, made apart from the page.
// The document's format flag that marks a re-format of a design cell after
// its objects were made anew.
constexpr uint16_t kFormatSuspended = 0x0800;

struct Staged {
  DOCUMENTSTR* document;
  std::vector<OBJECTSTR*> objects;
  ~Staged() {
    for (OBJECTSTR* o : objects) objFree(document, o);
  }
};

// Re-binds the side's generated objects where they stand: no template
// object is copied and nothing is fitted again, so every object keeps the
// place and size the user gave it; each takes the row's values and the
// formats of the chosen font, point size and colour. Each object is bound
// as a copy that replaces it once every copy could be bound, so that a
// binding that fails leaves the page as it was.
int32_t RebindSide(MFGENCTXSTR* c) {
  DOCUMENTSTR* d = c->base.document;
  PAGESTR* page = objPageRecord(d, c->page);
  if (!page) return 0;
  std::vector<OBJECTSTR*> old;
  int32_t guard = 0;
  for (OBJECTSTR* o = page->firstObject; o; o = o->next) {
    if (++guard > 1000000) return 0;  // a chain that does not end
    if (InCell(o, c->base.layout, c->base.block, c->base.design) && (o->designFlags & kGenerated)) old.push_back(o);
  }
  Staged staged{d, {}};
  for (OBJECTSTR* o : old) {
    OBJECTSTR* copy = txtCloneObject(d, d, o, 1);
    if (!copy) return 0;
    staged.objects.push_back(copy);
    MarkGenerated(copy, c->base.layout, c->base.block, c->base.design, 0);
    if (!BindNested(c, copy)) return 0;
  }
  // Each copy goes beside its object, so the page keeps its order.
  for (size_t i = 0; i < old.size(); ++i)
    if (!objLinkToPage(d, staged.objects[i], old[i], c->page, 0)) {
      for (size_t k = 0; k < i; ++k) objUnlinkFromPage(d, staged.objects[k]);
      return 0;
    }
  for (OBJECTSTR* o : old) {
    objUnlinkFromPage(d, o);
    mfLinkOldObject(&c->base, o);
  }
  mfCloseLinkGroup(&c->base);
  for (OBJECTSTR* o : staged.objects) {
    mfLinkNewObject(&c->base, o);
    objRelayout(d, o, c->page, 1, 0, 0, 0);
  }
  staged.objects.clear();
  for (OBJECTSTR* o : old) objFree(d, o);
  mfFinishLinks(&c->base, c->page);
  return 1;
}

}  // namespace

int32_t mfStashGeneratedObject(MFGENCTXSTR* c, DOCUMENTSTR* d, OBJECTSTR* o) {
  if (!c || !d || !o) return 0;
  const bool recording = c->recordIndex >= 0 && c->recordIndex < c->row->variationCount && c->row->variations;
  if (!recording) {
    objFree(d, o);
    return 1;
  }
  OBJECTSTR* copy = txtCloneObject(d, d, o, 1);
  if (!copy) return 0;
  copy->x -= c->labelX;
  copy->y -= c->labelY;
  if (copy->type == OBJ_GROUP) mfFitObjectToLabel(copy, -c->labelX, -c->labelY, 0, 0, 0, 0);
  copy->previous = c->stashTail;
  copy->next = nullptr;
  (c->stashTail ? c->stashTail->next : c->stash) = copy;
  c->stashTail = copy;
  return 1;
}

int32_t mfGenerateDesign(MFGENCTXSTR* c, const MFCHOICESTR* selection) {
  if (!c || !selection || !c->row || !c->base.document) return 0;
  c->choice = selection;
  DOCUMENTSTR* d = c->base.document;
  const MFCHOICESTR& choice = *selection;
  const int32_t side = c->side;
  // Source: the variation kept for the choice (objects of the target
  // document, stored relative to the label), else the accent's objects.
  OBJECTSTR* source = choice.chains[side];
  c->sourceDoc = c->templateDoc;
  // The row's variations may have grown since the choice was made: the
  // kept one is found by its index.
  const MFVARIATIONSTR* kept =
      choice.variation && choice.variationIndex >= 0 && choice.variationIndex < c->row->variationCount
          ? &c->row->variations[choice.variationIndex]
          : nullptr;
  bool relative = false;  // source objects stand relative to the label
  if (kept) {
    source = side == 0 ? kept->frontObjects : kept->backObjects;
    c->sourceDoc = d;
    c->templateWidth = kept->labelWidth;
    c->templateHeight = kept->labelHeight;
    relative = true;
  }
  c->paraFormats = choice.paraFormats[side];
  c->charFormats = choice.charFormats[side];
  c->pointSizes = choice.pointSizes[side];
  c->colours = choice.colours[side];
  if (!c->sourceDoc) return 0;
  if (c->page >= d->pageCount && !mfAddPages(d, c->page + 1 - d->pageCount)) return 0;

  // 0. What the user put into the old objects becomes the row's values.
  std::vector<std::u16string> before;
  std::vector<char> handed;
  for (int32_t i = 0; i < c->row->fieldCount && c->row->fields; ++i) {
    const MFFIELDSTR& e = c->row->fields[i];
    before.push_back(mfFieldValueText(e.kind, e.value));
    before.push_back(mfFieldValueText(e.kind, e.secondValue));
  }
  // Room for entries the capture adds (they keep no earlier text).
  handed.assign(static_cast<size_t>(std::max(c->row->fieldCount, 0)) + 64, 0);
  c->before = &before;
  c->handed = &handed;
  if (PAGESTR* page = objPageRecord(d, c->page))
    for (OBJECTSTR* o = page->firstObject; o; o = o->next)
      if (InCell(o, c->base.layout, c->base.block, c->base.design) && (o->designFlags & kGenerated) &&
          !mfCaptureOldObject(c, o))
        return 0;

  c->before = nullptr;
  c->handed = nullptr;
  if (!c->base.rebuild) return RebindSide(c);

  // Kept as a variation: copies of the old objects, relative to the label.
  // When the layout and accent stay, the new objects are made from them,
  // so that a font, size or colour change leaves everything where the
  // user put it.
  c->stash = c->stashTail = nullptr;
  struct StashGuard {
    DOCUMENTSTR* document;
    MFGENCTXSTR* context;
    ~StashGuard() {
      txtFreeObjectChain(document, context->stash);
      context->stash = context->stashTail = nullptr;
    }
  } stashGuard{d, c};
  MFVARIATIONSTR* recorded = c->recordIndex >= 0 && c->recordIndex < c->row->variationCount && c->row->variations
                                 ? &c->row->variations[c->recordIndex]
                                 : nullptr;
  if (recorded) {
    if (PAGESTR* page = objPageRecord(d, c->page))
      for (OBJECTSTR* o = page->firstObject; o; o = o->next) {
        if (!InCell(o, c->base.layout, c->base.block, c->base.design) || !(o->designFlags & kGenerated)) continue;
        if (!mfStashGeneratedObject(c, d, o)) return 0;
      }
    if (recorded->key[0] == choice.chosen.layout && recorded->key[1] == choice.chosen.accent) {
      source = c->stash;
      c->sourceDoc = d;
      c->templateWidth = c->labelWidth;
      c->templateHeight = c->labelHeight;
      relative = true;
    }
  }

  // 1. The new objects.
  Staged staged{d, {}};
  int32_t count = 0;
  for (OBJECTSTR* s = source; s; s = s->next) {
    if (++count > 0xFFFF) return 0;  // a chain that does not end
    OBJECTSTR* o = txtCloneObject(d, c->sourceDoc, s, 1);
    if (!o) return 0;
    staged.objects.push_back(o);
    MarkGenerated(o, c->base.layout, c->base.block, c->base.design, 0);
    if (!BindNested(c, o)) return 0;
    if (relative && c->templateWidth == c->labelWidth && c->templateHeight == c->labelHeight) {
      // Kept relative to a label of this size: put back at the size it was
      // left.
      o->x += c->labelX;
      o->y += c->labelY;
      if (o->type == OBJ_GROUP)
        mfFitObjectToLabel(o, c->labelX, c->labelY, c->labelWidth, c->labelHeight, 0, 0);
    } else {
      // From the template's extent, or from the size of the label a kept
      // variation was left on, to this label.
      mfFitObjectToLabel(o, c->labelX, c->labelY, c->labelWidth, c->labelHeight, c->templateWidth,
                         c->templateHeight);
    }
  }

  // 2. The old objects leave the page: their contents and the user's
  // changes were recorded above, their links are noted now. They are freed
  // only once every new object stands on the page: until then the page's
  // order is kept, so that a failure puts back the page as it was.
  PAGESTR* page = objPageRecord(d, c->page);
  if (!page) return 0;
  std::vector<OBJECTSTR*> wasOnPage;
  for (OBJECTSTR* o = page->firstObject; o; o = o->next) {
    if (wasOnPage.size() >= 1000000) return 0;  // a chain that does not end
    wasOnPage.push_back(o);
  }
  mfPrepareLinks(&c->base, c->page);
  std::vector<OBJECTSTR*> old;
  OBJECTSTR* after = nullptr;
  for (OBJECTSTR* o : wasOnPage) {
    if (!InCell(o, c->base.layout, c->base.block, c->base.design)) continue;
    if (o->designFlags & kGenerated) {
      objUnlinkFromPage(d, o);
      mfLinkOldObject(&c->base, o);
      old.push_back(o);
    } else {
      after = o;
    }
  }
  mfCloseLinkGroup(&c->base);
  // 3. The new objects take their place, after the cell's own objects.
  for (size_t i = 0; i < staged.objects.size(); ++i) {
    OBJECTSTR* o = staged.objects[i];
    mfLinkNewObject(&c->base, o);
    if (!objLinkToPage(d, o, after, c->page, 0)) {
      // The page's chain as it was (the new objects placed so far drop
      // out of it and are freed with the rest of the staged ones).
      for (size_t k = 0; k < i; ++k) objUnlinkFromPage(d, staged.objects[k]);
      for (size_t k = 0; k < wasOnPage.size(); ++k) {
        OBJECTSTR* w = wasOnPage[k];
        w->previous = k ? wasOnPage[k - 1] : nullptr;
        w->next = k + 1 < wasOnPage.size() ? wasOnPage[k + 1] : nullptr;
        objSetPageIndex(w, c->page);
      }
      page->firstObject = wasOnPage.empty() ? nullptr : wasOnPage[0];
      return 0;
    }
    after = o;
  }
  staged.objects.clear();
  // The old objects have left the page: kept as copies when a variation is
  // recorded, they are freed now.
  for (OBJECTSTR* o : old) {
    if (recorded) objFree(d, o);
    else mfStashGeneratedObject(c, d, o);
  }
  // The copies kept of the old objects replace what their variation held
  // for this side.
  if (recorded) {
    OBJECTSTR*& chain = side == 0 ? recorded->frontObjects : recorded->backObjects;
    txtFreeObjectChain(d, chain);
    chain = c->stash;
    c->stash = c->stashTail = nullptr;
    recorded->labelWidth = c->labelWidth;
    recorded->labelHeight = c->labelHeight;
  }
  for (OBJECTSTR* o = page->firstObject; o; o = o->next)
    if (InCell(o, c->base.layout, c->base.block, c->base.design) && (o->designFlags & kGenerated))
      objRelayout(d, o, c->page, 1, 0, 0, 0);
  mfFinishLinks(&c->base, c->page);
  return 1;
}

namespace {

bool HasGeneratedObjects(LAYOUTSETSTR* set, DOCUMENTSTR* d, int32_t layout, int32_t block, int32_t design,
                         int32_t sides) {
  for (int32_t side = 0; side < sides; ++side) {
    PAGESTR* page = objPageRecord(d, stkDesignPageIndex(set, block, design, side == 0 ? 5 : 6, layout));
    for (OBJECTSTR* o = page ? page->firstObject : nullptr; o; o = o->next)
      if (InCell(o, layout, block, design) && (o->designFlags & kGenerated)) return true;
  }
  return false;
}

int32_t FindVariation(const LABELDESIGNSTR* row, int32_t layout, int32_t accent) {
  for (int32_t i = 0; i < row->variationCount && row->variations; ++i) {
    const MFVARIATIONSTR& v = row->variations[i];
    if (v.key[0] == layout && v.key[1] == accent && !v.key[2] && !v.key[3] && !v.key[4]) return i;
  }
  return -1;
}

bool AddVariation(LABELDESIGNSTR* row, int32_t layout, int32_t accent) {
  if (row->variationCount < 0 || row->variationCount >= 0xFFFF) return false;
  const uint32_t bytes = static_cast<uint32_t>(sizeof(MFVARIATIONSTR)) * static_cast<uint32_t>(row->variationCount + 1);
  auto* grown = static_cast<MFVARIATIONSTR*>(vmRealloc(row->variations, bytes, 0));
  if (!grown) return false;
  MFVARIATIONSTR& v = grown[row->variationCount];
  v = MFVARIATIONSTR{};
  v.key[0] = layout;
  v.key[1] = accent;
  row->variations = grown;
  ++row->variationCount;
  return true;
}

void DropVariation(DOCUMENTSTR* d, LABELDESIGNSTR* row, int32_t index) {
  if (index < 0 || index >= row->variationCount) return;
  mfFreeVariation(d, &row->variations[index]);
  for (int32_t i = index; i + 1 < row->variationCount; ++i) row->variations[i] = row->variations[i + 1];
  if (--row->variationCount == 0) {
    vmFree(row->variations);
    row->variations = nullptr;
  }
}

// The recorded variation keeps the wrap margin its objects were laid out
// with, and its entry of the whole generated set gets one
// empty paragraph-format slot per field (the objects carry their formats).
// An entry that cannot be added is left out: the variation works without.
void NoteVariationEntry(LABELDESIGNSTR* row, int32_t index, int32_t margin) {
  MFVARIATIONSTR& v = row->variations[index];
  v.layoutValue = margin;
  MFVARENTRYSTR* entry = nullptr;
  for (int32_t i = 0; i < v.entryCount && v.entries; ++i)
    if (SameSet(v.entries[i].selection, row->generated)) entry = &v.entries[i];
  const int32_t fields = std::max(row->fieldCount, 0);
  auto* slots = fields ? static_cast<MFFORMATSLOTSTR*>(
                             vmAlloc(static_cast<uint32_t>(sizeof(MFFORMATSLOTSTR)) * static_cast<uint32_t>(fields), 1))
                       : nullptr;
  if (fields && !slots) return;
  if (!entry) {
    if (v.entryCount < 0 || v.entryCount >= 0xFFFF) {
      vmFree(slots);
      return;
    }
    const uint32_t bytes = static_cast<uint32_t>(sizeof(MFVARENTRYSTR)) * static_cast<uint32_t>(v.entryCount + 1);
    auto* grown = static_cast<MFVARENTRYSTR*>(vmRealloc(v.entries, bytes, 0));
    if (!grown) {
      vmFree(slots);
      return;
    }
    v.entries = grown;
    entry = &grown[v.entryCount++];
    *entry = MFVARENTRYSTR{};
    entry->selection = row->generated;
  }
  for (int32_t s = 0; s < entry->slotCount && entry->slots; ++s) vmFree(entry->slots[s].formats);
  vmFree(entry->slots);
  entry->slots = slots;
  entry->slotCount = fields;
}

}  // namespace

int32_t mfRebuildDesignRow(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t blockIndex,
                           int32_t designIndex, int32_t record, int32_t reset) {
  if (!set || !document) return 0;
  // The view edits the main flow while the row is made anew: a frame whose
  // text it edited may be replaced, and its store freed with it.
  if (view && view->editStore != document->mainText) {
    if (document->mainText) txtActivateStore(document->mainText, view);
    else view->editStore = nullptr;
  }
  const int32_t layout = view && view->layout >= 0 ? view->layout : 0;
  if (blockIndex < 0) blockIndex = view ? view->block : -1;
  if (layout >= set->layoutCount || blockIndex < 0 || blockIndex >= stkBlockCount(set, layout)) return 0;
  BLOCKSTR* block = mfBlock(set, layout, blockIndex);
  MFDESIGNSTR* design = mfBlockDesign(set, layout, blockIndex);
  if (!block || !design || !block->rows || designIndex < 0 || designIndex >= block->designCount) return 0;
  DOCUMENTSTR* templ = docDesignTemplate(design);
  if (!templ) return 0;
  LABELDESIGNSTR* row = &block->rows[designIndex];
  mfTakeFieldSamples(design);

  MFCHOICESTR choice{};
  if (!mfResolveDesignChoice(document, design, row, &choice, reset)) return 0;
  row->chosen = choice.chosen;
  const int32_t sides = std::clamp(stkLayoutSides(set, layout), 1, 2);
  // The entries the objects now on the page were made with.
  const MFLAYOUTSTR* generatedLayout = mfDesignLayoutAt(design, &row->generated);
  const MFFONTSTR* generatedFont = mfDesignFontAt(design, &row->generated);
  // Recording: the old objects are kept as the variation of the layout and
  // accent they were generated with (added when the row has none), unless
  // a reset asks for the defaults or there is nothing to keep.
  int32_t recordIndex = -1;
  bool added = false;
  const int32_t keptMargin = mfWrapMargin(row);
  if (record && !reset && HasGeneratedObjects(set, document, layout, blockIndex, designIndex, sides)) {
    recordIndex = FindVariation(row, row->generated.layout, row->generated.accent);
    if (recordIndex < 0) {
      if (!AddVariation(row, row->generated.layout, row->generated.accent)) return 0;
      recordIndex = row->variationCount - 1;
      added = true;
      // The array may have moved.
      if (choice.variationIndex >= 0) choice.variation = &row->variations[choice.variationIndex];
    }
  }
  // The template extent: the design's page size; a design that names none
  // is taken as made for the label (nothing scales).
  const int32_t templateWidth = design->values[1], templateHeight = design->values[2];
  // The objects are made anew from the template (or a kept variation) when
  // the block asks for it (a layout or accent change, a part switched on,
  // rows being inserted), on a reset, when the old objects are kept as a
  // variation, or when the chosen set has a variation of its own;
  // otherwise (a font, point size or colour change) they are re-bound where
  // they stand.
  const int32_t rebuild =
      (block->flags & kForcedRebuild) || reset || recordIndex >= 0 || choice.variation ? 1 : 0;
  for (int32_t side = 0; side < sides; ++side) {
    MFGENCTXSTR c{};
    c.base.document = document;
    c.base.view = view;
    c.base.overrides = &row->sides[side].overrides;
    c.base.liveLinks = &row->sides[side].liveLinks;
    c.base.keptLinks = &row->sides[side].keptLinks;
    c.base.layoutName = choice.layout ? choice.layout->name : nullptr;
    c.base.layout = layout;
    c.base.block = blockIndex;
    c.base.design = designIndex;
    c.base.rebuild = rebuild;
    c.design = design;
    c.templateDoc = templ;
    c.row = row;
    c.side = side;
    c.recordIndex = recordIndex;
    c.fontName = choice.font ? choice.font->name : nullptr;
    c.generatedLayoutName = generatedLayout ? generatedLayout->name : nullptr;
    c.generatedFontName = generatedFont ? generatedFont->name : nullptr;
    c.page = stkDesignPageIndex(set, blockIndex, designIndex, side == 0 ? 5 : 6, layout);
    RECT label{};
    stkLabelRect(set, blockIndex, designIndex, side + 4, 0, &label, nullptr, layout);
    c.labelX = label.left;
    c.labelY = label.top;
    c.labelWidth = std::max<int32_t>(0, label.right - label.left);
    c.labelHeight = std::max<int32_t>(0, label.bottom - label.top);
    c.templateWidth = templateWidth > 0 ? templateWidth : c.labelWidth;
    c.templateHeight = templateHeight > 0 ? templateHeight : c.labelHeight;
    SetPlaylist(&c, document, row);
    if (c.page < 0 || !mfGenerateDesign(&c, &choice)) {
      // A variation added for this generation and left empty is no
      // variation: returning to its layout must not restore nothing.
      if (added && side == 0) DropVariation(document, row, recordIndex);
      return 0;
    }
    row->flags = static_cast<uint16_t>((row->flags & ~MFROW_LAYOUT_BIT) | (choice.layoutBit ? MFROW_LAYOUT_BIT : 0));
    if (row->wrapMargin >= 0) row->wrapMargin = choice.layoutMargin;
    row->restored = choice.variation ? 1 : 0;
    if (c.emptySeen) {
      block->flags |= 0x0080;
      if (PAGESTR* p = objPageRecord(document, c.page)) mfMarkFullGroups(p->firstObject);
      mfSetAsideEmptyLinks(&c.base, c.page);
      mfDeleteEmptyObjects(document, c.page, layout, blockIndex, designIndex);
    }
    if (rebuild) row->flags &= static_cast<uint16_t>(~MFROW_EDITED);
    // The cell's objects are formatted again for the new neighbours.
    if (view && view->document == document)
      if (PAGESTR* p = objPageRecord(document, c.page))
        mfReformatCellObjects(view, p->firstObject, layout, blockIndex, designIndex, rebuild);
  }
  if (recordIndex >= 0) NoteVariationEntry(row, recordIndex, keptMargin);
  row->generated = row->chosen;
  if (choice.layout && choice.layout->name) {
    // The row names the layout entry it was generated with; link groups
    // that named the old text name the new one.
    char16_t* old = row->entryNames[0];
    const bool same = old && std::u16string_view(old) == std::u16string_view(choice.layout->name);
    if (!same) {
      if (char16_t* name = mfDupText(document, choice.layout->name)) {
        for (LABELSIDESTR& sd : row->sides)
          for (LINKGROUPSTR* list : {sd.liveLinks, sd.keptLinks})
            for (LINKGROUPSTR* g = list; g; g = g->next)
              if (old && g->name == old) g->name = name;
        row->entryNames[0] = name;
        row->layoutName = name;
        vmFree(old);
      }
    }
  }
  return 1;
}

int32_t mfRegenerateDesignRow(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t blockIndex,
                              int32_t designIndex) {
  if (!set || !view) return 0;
  const int32_t layout = view->layout >= 0 ? view->layout : 0;
  BLOCKSTR* block = mfBlock(set, layout, blockIndex < 0 ? view->block : blockIndex);
  if (!block) return 0;
  // As after a layout change: the block asks for its rows to be made anew.
  const uint32_t kept = block->flags;
  block->flags |= kRowNeedsRegeneration;
  const int32_t done = mfRebuildDesignRow(set, document, view, blockIndex, designIndex, 0, 0);
  block->flags = kept;
  return done;
}

int32_t mfReformatCellObjects(VIEWSTR* view, OBJECTSTR* first, int32_t layout, int32_t block, int32_t design,
                              int32_t suspend) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return 0;
  const uint16_t kept = d->flags;
  if (suspend) d->flags |= kFormatSuspended;
  int32_t ok = 1, guard = 0;
  for (OBJECTSTR* o = first; o && guard < 1000000; o = o->next, ++guard) {
    if ((layout >= 0 && o->layout != layout) || (block >= 0 && o->block != block) ||
        (design >= 0 && o->design != design))
      continue;
    if (!txtReformatObject(view, o, 1)) ok = 0;
    if (o->type == OBJ_GROUP) objFitGroupToMembers(d, o);
  }
  if (suspend) d->flags = static_cast<uint16_t>((d->flags & ~kFormatSuspended) | (kept & kFormatSuspended));
  return ok;
}

int32_t mfRowNeedsGenerating(LAYOUTSETSTR* set, DOCUMENTSTR* document, int32_t layout, int32_t blockIndex,
                             int32_t designIndex) {
  if (!set || !document || layout < 0 || layout >= set->layoutCount) return 0;
  BLOCKSTR* block = mfBlock(set, layout, blockIndex);
  if (!block || !block->rows || designIndex < 0 || designIndex >= block->designCount) return 0;
  if (!mfBlockDesign(set, layout, blockIndex)) return 0;
  LABELDESIGNSTR& row = block->rows[designIndex];
  // Objects made with other choices than the row's are out of date. Both
  // sets are brought into the design first: a saved index the design has
  // no entry for (a font of -1 comes back from the file as 0xFFFF) is the
  // same choice as the one it is clamped to, not a reason to generate.
  LABELDESIGNSTR asGenerated = row;
  asGenerated.chosen = row.generated;
  MFCHOICESTR now{}, then{};
  MFDESIGNSTR* design = mfBlockDesign(set, layout, blockIndex);
  if (!mfResolveDesignChoice(document, design, &row, &now, 0) ||
      !mfResolveDesignChoice(document, design, &asGenerated, &then, 0))
    return 0;
  const MFSELECTIONSTR& a = now.chosen;
  const MFSELECTIONSTR& b = then.chosen;
  if (a.layout != b.layout || a.accent != b.accent || a.font != b.font || a.size != b.size || a.colour != b.colour)
    return 1;
  const int32_t sides = std::clamp(stkLayoutSides(set, layout), 1, 2);
  return HasGeneratedObjects(set, document, layout, blockIndex, designIndex, sides) ? 0 : 1;
}

int32_t mfGenerateStaleRows(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  if (!set || !document || !view) return -1;
  const int32_t keptLayout = view->layout, keptBlock = view->block, keptDesign = view->design;
  int32_t failed = 0;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n) && b < LAYOUT_MAX_BLOCKS; ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      for (int32_t r = 0; block && r < block->designCount; ++r) {
        if (!mfRowNeedsGenerating(set, document, n, b, r)) continue;
        view->layout = n;
        view->block = b;
        view->design = r;
        if (!mfRegenerateDesignRow(set, document, view, b, r)) ++failed;
      }
    }
  view->layout = keptLayout;
  view->block = keptBlock;
  view->design = keptDesign;
  return failed;
}
