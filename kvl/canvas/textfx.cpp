// Text appearance sets: merging, the selection applier, the shadow command
// and the translation of a set into the drawing layer's text effect.

#include "canvas/textfx.h"

#include <cstring>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/gdi.h"

namespace {

// Undo kind of an object edit ("Edit Object").
constexpr int32_t kUndoEditObject = 31;

void MarkShade(SHADESTR* s) {
  s->kind = s->value1 = s->value2 = s->color1 = s->color2 = TFX_MIXED_KIND;
}

// Copies a fill whole unless its kind is the mark; a second colour of 255
// (the mark of a partial fill) is not a colour and becomes 0.
bool MergeFill(SHADESTR* target, const SHADESTR& set) {
  if (set.kind == TFX_MIXED_KIND) return false;
  *target = set;
  if (target->color2 == TFX_MIXED_COLOUR) target->color2 = 0;
  return true;
}

// The brush angle kept while a frame's text is drawn (frames do not nest).
int32_t g_keptBrushAngle = 0;

// Applies the set to a group's members, selected or not, and into nested
// groups; each is repainted.
void ApplyToGroup(VIEWSTR* view, OBJECTSTR* group, const TEXTFXSTR* set, uint32_t options, int32_t depth);

bool HasTextFx(const OBJECTSTR* o) {
  return o->type == OBJ_TEXTFRAME || o->type == OBJ_CIRCTEXT || o->type == OBJ_TEXTEFFECT;
}

void ApplyToObject(VIEWSTR* view, OBJECTSTR* o, const TEXTFXSTR* set, uint32_t options, int32_t depth) {
  if (o->type == OBJ_GROUP) {
    if (depth < OBJ_MAX_NESTING) ApplyToGroup(view, o, set, options, depth + 1);
  } else if (HasTextFx(o)) {
    mfUndoSnapshotBefore(view, o);
    if ((options & TFX_APPLY_KEEP_SHADOW_COLOUR) && set->shadowFill.kind != TFX_MIXED_KIND &&
        set->shadowFill.color1 == TFX_MIXED_COLOUR) {
      // The shadow fill is applied whole: without a colour of its own it
      // takes the object's colours along, so that each object keeps them.
      TEXTFXSTR own{};
      objGetObjectTextFx(o, &own);
      TEXTFXSTR kept = *set;
      kept.shadowFill.color1 = own.shadowFill.color1;
      kept.shadowFill.color2 = own.shadowFill.color2;
      objMergeObjectTextFx(o, &kept);
    } else {
      objMergeObjectTextFx(o, set);
    }
    mfUndoSnapshotAfter(view, o);
  }
  viewInvalidateObject(view, o);
}

void ApplyToGroup(VIEWSTR* view, OBJECTSTR* group, const TEXTFXSTR* set, uint32_t options, int32_t depth) {
  auto* g = static_cast<GROUPSTR*>(group);
  int32_t n = g->memberCount;
  for (OBJECTSTR* m = g->firstMember; m && n > 0; m = m->next, --n) ApplyToObject(view, m, set, options, depth);
}

}  // namespace

void objSetTextFxMixed(TEXTFXSTR* set) {
  if (!set) return;
  std::memset(set, 0, sizeof *set);
  set->flags = TFX_MARKS;
  MarkShade(&set->textFill);
  MarkShade(&set->shadowFill);
  set->outlineColour = TFX_MIXED_COLOUR;
  set->outlineWidth = TFX_MIXED_SHORT;
  set->shadowDx = set->shadowDy = TFX_MIXED_OFFSET;
  set->shadowValue = TFX_MIXED_VALUE;
  set->shadowOpacity = TFX_MIXED_SHORT;
}

int32_t objMergeTextFx(TEXTFXSTR* target, const TEXTFXSTR* set) {
  if (!target || !set) return 0;
  bool changed = false;
  static const uint32_t kModes[3] = {TFX_MODE_A, TFX_MODE_B, TFX_MODE_C};
  static const uint32_t kMarks[3] = {TFX_MARK_A, TFX_MARK_B, TFX_MARK_C};
  for (int i = 0; i < 3; ++i) {
    if (set->flags & kMarks[i]) continue;
    target->flags = (target->flags & ~kModes[i]) | (set->flags & kModes[i]);
    changed = true;
  }
  changed |= MergeFill(&target->textFill, set->textFill);
  changed |= MergeFill(&target->shadowFill, set->shadowFill);
  if (set->outlineColour != TFX_MIXED_COLOUR) {
    target->outlineColour = set->outlineColour;
    changed = true;
  }
  if (set->outlineWidth != TFX_MIXED_SHORT) {
    target->outlineWidth = set->outlineWidth;
    changed = true;
  }
  if (set->shadowDx != TFX_MIXED_OFFSET) {
    target->shadowDx = set->shadowDx;
    changed = true;
  }
  if (set->shadowDy != TFX_MIXED_OFFSET) {
    target->shadowDy = set->shadowDy;
    changed = true;
  }
  if (set->shadowValue != TFX_MIXED_VALUE) {
    target->shadowValue = set->shadowValue;
    changed = true;
  }
  if (set->shadowOpacity != TFX_MIXED_SHORT) {
    target->shadowOpacity = set->shadowOpacity;
    changed = true;
  }
  return changed ? 1 : 0;
}

void objNormaliseTextFx(const TEXTFXSTR* source, TEXTFXSTR* copy, int32_t adjustModes) {
  if (!source || !copy) return;
  *copy = *source;
  if (copy->textFill.kind == 0 && copy->outlineWidth == 0) {
    // The glyphs would not show at all: outline them in the fill's colour.
    copy->outlineWidth = 1;
    copy->outlineColour = copy->textFill.color1;
  }
  if (adjustModes) copy->flags = (copy->flags & ~(TFX_MODE_C | TFX_MARK_C)) | 0x10;
}

int32_t objTextFxIsPlain(const TEXTFXSTR* s, int32_t testModeA) {
  if (!s) return 1;
  return s->textFill.kind == 1 && s->textFill.color1 == 0 && s->textFill.value1 == 100 &&
                 (!testModeA || (s->flags & TFX_MODE_A) == 1) && s->shadowFill.kind == 0 &&
                 s->outlineWidth == 0
             ? 1
             : 0;
}

FRAMEATTRSTR* objTextFxRecord(OBJECTSTR* o) {
  if (!o) return nullptr;
  if (o->type == OBJ_TEXTFRAME) return &static_cast<TEXTFRAMESTR*>(o)->attrs;
  if (o->type == OBJ_CIRCTEXT) return &static_cast<CIRCTEXTSTR*>(o)->attrs;
  return nullptr;
}

void objTextFxFromRecord(const FRAMEATTRSTR* r, TEXTFXSTR* s) {
  if (!r || !s) return;
  std::memset(s, 0, sizeof *s);
  s->flags = r->flags;
  s->textFill = r->shade1;
  s->shadowFill = r->shade2;
  s->outlineColour = static_cast<uint8_t>(r->values[0]);
  s->outlineWidth = static_cast<int16_t>(r->values[1]);
  // The record keeps the offsets in 16 bits.
  s->shadowDx = static_cast<int16_t>(r->values[2]);
  s->shadowDy = static_cast<int16_t>(r->values[3]);
  s->shadowValue = r->trailing[0];
  s->shadowOpacity = static_cast<int16_t>(r->trailing[1]);
}

void objTextFxToRecord(const TEXTFXSTR* s, FRAMEATTRSTR* r) {
  if (!r || !s) return;
  r->flags = static_cast<uint16_t>(s->flags);
  r->shade1 = s->textFill;
  r->shade2 = s->shadowFill;
  r->values[0] = s->outlineColour;
  r->values[1] = static_cast<uint16_t>(s->outlineWidth);
  // Offsets beyond what the record holds are kept at its limits.
  auto clamp16 = [](int32_t v) {
    return static_cast<uint16_t>(static_cast<int16_t>(v < -32767 ? -32767 : v > 32767 ? 32767 : v));
  };
  r->values[2] = clamp16(s->shadowDx);
  r->values[3] = clamp16(s->shadowDy);
  r->trailing[0] = s->shadowValue;
  r->trailing[1] = static_cast<uint16_t>(s->shadowOpacity);
}

int32_t objGetObjectTextFx(OBJECTSTR* object, TEXTFXSTR* out) {
  if (!object || !out) return 0;
  if (object->type == OBJ_TEXTEFFECT) {
    *out = static_cast<TEXTEFFECTSTR*>(object)->appearance;
    return 1;
  }
  FRAMEATTRSTR* r = objTextFxRecord(object);
  if (!r) return 0;
  objTextFxFromRecord(r, out);
  return 1;
}

int32_t objMergeObjectTextFx(OBJECTSTR* object, const TEXTFXSTR* set) {
  if (!object || !set) return 0;
  // A text effect keeps its appearance as the set itself.
  if (object->type == OBJ_TEXTEFFECT) return objMergeTextFx(&static_cast<TEXTEFFECTSTR*>(object)->appearance, set);
  FRAMEATTRSTR* r = objTextFxRecord(object);
  if (!r) return 0;
  TEXTFXSTR fx;
  objTextFxFromRecord(r, &fx);
  if (!objMergeTextFx(&fx, set)) return 0;
  objTextFxToRecord(&fx, r);
  return 1;
}

int32_t objApplyTextFxSelection(VIEWSTR* view, const TEXTFXSTR* set, int32_t recordUndo) {
  return objApplyTextFxSelectionEx(view, set, recordUndo, 0);
}

int32_t objApplyTextFxSelectionEx(VIEWSTR* view, const TEXTFXSTR* set, int32_t recordUndo, uint32_t options) {
  if (!view || !set || !view->document) return 0;
  // The current object list: the current object's own list, else the
  // current page's.
  OBJECTSTR* first = nullptr;
  if (view->currentObject) {
    PAGESTR* list = objListOf(view->document, view->currentObject);
    if (!list) return 0;
    first = list->firstObject;
  } else {
    if (!objPageRecord(view->document, view->currentPage)) return 0;
    first = viewPageFirstObject(view);
  }
  // A record that cannot be taken stops the change; without an undo store
  // (-1) the change is made without one.
  if (recordUndo && docUndoObjectCopies(view, kUndoEditObject) == 0) return 0;
  int32_t left = view->selectedCount;
  for (OBJECTSTR* o = first; o && left > 0; o = o->next) {
    if (!o->state) continue;
    ApplyToObject(view, o, set, options, 0);
    --left;
  }
  txtQueueParaStripUpdate(view);
  return 1;
}

void objMakeShadowSet(int32_t on, TEXTFXSTR* set) {
  objSetTextFxMixed(set);
  if (on) {
    set->shadowFill.kind = 1;
    set->shadowFill.value1 = 100;
    set->shadowFill.color1 = 0;
    set->shadowOpacity = 128;
  } else {
    set->shadowFill.kind = 0;
  }
}

int32_t objToggleShadow(VIEWSTR* view, int32_t on) {
  TEXTFXSTR set;
  objMakeShadowSet(on, &set);
  objApplyTextFxSelection(view, &set, 1);
  return 1;
}

int32_t objSelectTextEffectDoc(HDC dc, DOCUMENTSTR* document, const TEXTFXSTR* set, const RECT* rect) {
  if (!dc || !set) return 0;
  TEXTFXSTR fx;
  objNormaliseTextFx(set, &fx, 1);
  if (objTextFxIsPlain(&fx, 1)) return gxSetTextEffect(dc, nullptr);
  // The colour table's own colours on screen too: white text that is an
  // effect (an outline or a fill) stays white.
  GXTEXTEFFECT e{};
  // A frame's fill follows its runs' colours as its modes say, whatever
  // else a stored flag word holds.
  e.flags = fx.flags & ~GX_TFX_BRUSH_COLOURS;
  if (fx.textFill.value1 == 0) e.flags &= ~1u;
  e.fill = objGetFillBrush(document, &fx.textFill, 0, 1);
  e.outline = fx.outlineWidth ? objGetPen(document, fx.outlineWidth, fx.outlineColour, 1) : nullptr;
  e.shadow = objGetFillBrush(document, &fx.shadowFill, 0, 1);
  e.shadowDx = fx.shadowDx;
  e.shadowDy = fx.shadowDy;
  if (rect) {
    e.left = rect->left;
    e.top = rect->top;
    e.right = rect->right;
    e.bottom = rect->bottom;
  }
  e.shadowValue = fx.shadowValue;
  e.shadowOpacity = fx.shadowOpacity;
  return gxSetTextEffect(dc, &e);
}

int32_t objSelectTextEffect(HDC dc, VIEWSTR* view, const TEXTFXSTR* set, const RECT* rect) {
  return objSelectTextEffectDoc(dc, view ? view->document : nullptr, set, rect);
}

void objDescribeTextEffect(VIEWSTR* view, const TEXTFXSTR* set, GXCIRCTEXTFX* out, const RECT* rect) {
  if (!out) return;
  *out = GXCIRCTEXTFX{};
  if (!set) return;
  TEXTFXSTR fx;
  objNormaliseTextFx(set, &fx, 0);
  if (objTextFxIsPlain(&fx, 0)) return;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  out->present = 1;
  out->flags = fx.flags;
  // A fill kind without a brush describes a hollow one.
  if (!objFillSpecToLogBrush(d, &fx.textFill, &out->fill, 0, 1)) out->fill = GXLOGBRUSH{1, 0, 0, 0};
  if (!objFillSpecToLogBrush(d, &fx.shadowFill, &out->shadow, 0, 1)) out->shadow = GXLOGBRUSH{1, 0, 0, 0};
  OBJPENSPEC pen{};
  objMakePenSpec(d, fx.outlineWidth, fx.outlineColour, &pen, 1);
  out->outline = GXLOGPEN{static_cast<uint32_t>(pen.style), pen.width, pen.height, pen.colour};
  out->shadowDx = fx.shadowDx;
  out->shadowDy = fx.shadowDy;
  out->shadowValue = fx.shadowValue;
  out->shadowOpacity = fx.shadowOpacity;
  if (rect) out->rect = *rect;
}

void objSelectFrameTextEffect(HDC dc, DOCUMENTSTR* document, OBJECTSTR* frame) {
  if (!dc) return;
  if (!frame) {
    gxSetTextEffect(dc, nullptr);
    gxRotateBrushes(dc, g_keptBrushAngle);
    return;
  }
  FRAMEATTRSTR* r = objTextFxRecord(frame);
  if (!r) return;
  RECT bounds;
  objGetRect(frame, &bounds, 2);
  TEXTFXSTR fx;
  objTextFxFromRecord(r, &fx);
  objSelectTextEffectDoc(dc, document, &fx, &bounds);
  const int32_t angle = frame->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(frame)->rotation : 0;
  g_keptBrushAngle = gxIncBrushAngle(dc, angle);
}
