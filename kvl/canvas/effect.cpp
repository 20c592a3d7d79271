// Text effects: creating and inserting them, their envelopes (held by the
// object, or loaded from the effect files through the legacy table), the
// drawing record handed to the window library, drawing inside the rotated
// frame, and the character changes of the format strip.
#include "canvas/effect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/effectservices.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "doc/storeservices.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"

namespace {

// String resources read by objCreateTextEffect for the first text and the first font; both have a
// built-in fallback there.
constexpr uint32_t kSampleText = 2563;
constexpr uint32_t kEffectFace = 2599;
constexpr int32_t kEffectMargin = 120;
constexpr int32_t kClickSize = 1200;
// Stands for "differs among the selected objects" when formats are gathered, and for "leave as it
// is" when a change is applied.
constexpr int16_t kUnchanged16 = INT16_MIN;
// Installed fonts without this flag are skipped when the character set of an effect's font is
// looked up.
constexpr uint8_t kInstalledMark = 0x40;

// The position in the table is the legacy effect number, so the order must stay: number 7, for
// instance, is envelope 301 of arched.fx. One file serves several numbers, told apart by the id.
const EFFECTMAPSTR kEffectMap[OBJ_EFFECT_MAP_COUNT] = {
    {u"angled.fx", 101},   {u"perspect.fx", 501}, {u"perspect.fx", 502}, {u"special.fx", 401},
    {u"special.fx", 402},  {u"special.fx", 403},  {u"special.fx", 404},  {u"arched.fx", 301},
    {u"arched.fx", 302},   {u"arched.fx", 303},   {u"arched.fx", 304},   {u"arched.fx", 305},
    {u"arched.fx", 306},   {u"angled.fx", 103},   {u"angled.fx", 105},   {u"special.fx", 405},
    {u"special.fx", 406},  {u"perspect.fx", 503}, {u"perspect.fx", 504}, {u"toparc.fx", 605},
    {u"toparc.fx", 606},   {u"toparc.fx", 607},   {u"botarc.fx", 705},   {u"botarc.fx", 706},
    {u"botarc.fx", 707},   {u"circle.fx", 205},   {u"circle.fx", 206},   {u"circle.fx", 207},
    {u"button.fx", 805},   {u"button.fx", 806},   {u"button.fx", 807},   {u"circle.fx", 202},
    {u"circle.fx", 203},   {u"circle.fx", 204},   {u"button.fx", 802},   {u"button.fx", 803},
    {u"button.fx", 804},   {u"toparc.fx", 602},   {u"toparc.fx", 603},   {u"toparc.fx", 604},
    {u"botarc.fx", 702},   {u"botarc.fx", 703},   {u"botarc.fx", 704},
};

std::u16string g_effectFolder;  // empty: the program folder

std::u16string EffectPath(const char16_t* file) { return objEffectFolder() + file; }

// Null text becomes an empty string, so a null result means that the copy failed.
GXCHAR* PoolCopy(DOCUMENTSTR* d, const char16_t* text) {
  return gxCloneString(d->pools[0], text ? text : u"");
}

// 1 when the envelope is a single size entry: only then does the format
// strip's size reach the effect.
bool SingleSizeEntry(const TEXTEFFECTSTR* e) {
  // With several entries, or one of another kind, the size is neither reported by
  // objGetEffectCharFormat nor changed by objApplyCharChangeToEffect.
  if (!e->envelope || e->envelopeCount != 1) return false;
  const uint8_t kind = gxEnvKind(e->envelope[0]);
  return kind == GX_ENV_SIZE || kind == GX_ENV_SIZE2;
}

// An index outside the document's font table gives null, and the drawing record then goes out
// without a font name.
const DOCFONTSTR* FontEntry(DOCUMENTSTR* d, int32_t index) {
  if (!d || !d->fonts.entries || index < 0 || index >= d->fonts.count) return nullptr;
  return &static_cast<const DOCFONTSTR*>(d->fonts.entries)[index];
}

// Turns a stored value into an opacity from 0 to 255. From 0 up it counts transparency: 0 gives
// 255, 55 gives 200, 255 and more give 0. Negative values count up from -256: -1 gives 255, -56
// gives 200, and below -256 the result stays 0.
uint32_t Alpha(int16_t v) { return v >= 0 ? 255u - static_cast<uint32_t>(std::min<int16_t>(v, 255)) : static_cast<uint32_t>(std::max(0, v + 256)); }

}  // namespace

// A number out of range falls back to the last entry, so the answer is not null and callers use it
// unchecked.
const EFFECTMAPSTR* objEffectMapEntry(int32_t number) {
  if (number < 0 || number >= OBJ_EFFECT_MAP_COUNT) number = OBJ_EFFECT_MAP_COUNT - 1;
  return &kEffectMap[number];
}

void objSetEffectFolder(const char16_t* folder) { g_effectFolder = folder ? folder : u""; }

// The result ends in a slash unless it is empty, which lets EffectPath append the file name
// directly. With neither a set folder nor a program path, the bare file name is used.
std::u16string objEffectFolder() {
  std::u16string folder = g_effectFolder.empty() ? std::u16string(gxProgPath() ? gxProgPath() : u"") : g_effectFolder;
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder;
}

// ---------------------------------------------------------------------------
// Creating

int32_t objInitTextEffect(DOCUMENTSTR* d, TEXTEFFECTSTR* e, const char16_t* text, int32_t width, int32_t height) {
  if (!d || !e) return 0;
  // The new text is copied before the old one is freed. A failed copy thus leaves the effect as it
  // was, and the caller may pass the effect's own text.
  GXCHAR* copy = PoolCopy(d, text);
  if (!copy) return 0;
  vmFree(e->text);
  e->text = copy;
  e->type = OBJ_TEXTEFFECT;
  SHADESTR fill{};
  winInitShadeSpec(&fill);
  fill.kind = 1;
  e->appearance = TEXTFXSTR{};
  e->appearance.textFill = fill;
  e->backFill = SHADESTR{};
  e->appearance.shadowFill = SHADESTR{0, 1, 100, 0, 0, 0};
  e->appearance.outlineWidth = 8;
  e->appearance.outlineColour = 7;
  e->size = 200;
  e->style = 4;
  e->alignment = 1;
  e->mode = 0;
  e->lineColour = 0;
  e->appearance.shadowDx = 30;
  e->appearance.shadowDy = 0;
  e->appearance.shadowValue = 30;
  e->appearance.shadowOpacity = 128;
  // The size arrives as the full rectangle from objCreateTextEffect, margins included.
  e->content.width = width;
  e->content.height = height;
  return 1;
}

// The new effect is not yet linked to a page. It belongs to the caller, who must either insert it
// or release it with objFree, as objAddTextEffect does.
TEXTEFFECTSTR* objCreateTextEffect(VIEWSTR* view, const RECT* rect, int32_t page) {
  if (!view || !view->document || !rect) return nullptr;
  DOCUMENTSTR* d = view->document;
  auto* e = static_cast<TEXTEFFECTSTR*>(objAllocate(d, OBJ_TEXTEFFECT));
  if (!e) return nullptr;
  GXCHAR sample[129] = {};
  gxLoadString(gxGetAppRes(), kSampleText, sample, 129);
  // The box equals the rectangle: the content is shrunk by the margins.
  const RECT inner{rect->left + kEffectMargin, rect->top + kEffectMargin, rect->right - kEffectMargin,
                   rect->bottom - kEffectMargin};
  objInitHeader(OBJ_TEXTEFFECT, e, &inner, page, kEffectMargin, nullptr);
  if (!objInitTextEffect(d, e, sample[0] ? sample : u"Sample", rect->right - rect->left,
                         rect->bottom - rect->top)) {
    // The header is already set up at this point, so the object goes back through objFree.
    objFree(d, e);
    return nullptr;
  }
  // Clears the wrap bits after objInitHeader has set up the header; done earlier, the header's own
  // setup could bring them back.
  e->flags &= ~uint32_t{OF_WRAP_MASK};
  GXCHAR face[DOCFONT_FACE_UNITS] = {};
  gxLoadString(gxGetAppRes(), kEffectFace, face, DOCFONT_FACE_UNITS);
  DOCFONTSTR entry{};
  const std::u16string_view name = face[0] ? std::u16string_view(face) : std::u16string_view(u"KV Gothic Hv");
  // At most DOCFONT_FACE_UNITS - 1 units are copied; the zeroed entry supplies the terminator for
  // a name of that length.
  std::copy_n(name.data(), std::min<size_t>(DOCFONT_FACE_UNITS - 1, name.size()), entry.face);
  const int32_t font = txtAddFont(d, &entry);
  // An index of 0 or below counts as failure: the effect then uses font 0 with style 4 instead of
  // the added font with style 7.
  if (font > 0) {
    e->font = static_cast<uint16_t>(font);
    e->style = 7;
  } else {
    e->font = 0;
    e->style = 4;
  }
  e->design = view->design;
  e->block = view->block;
  e->layout = view->layout;
  e->designFlags = 0;
  e->fieldNumber = 0;
  return e;
}

int32_t objInsertTextEffect(VIEWSTR* view, OBJECTSTR* effect, int32_t page) {
  if (!view || !view->document || !effect) return 0;
  // Linking is the one step that can fail and comes first. On 0 nothing has been redrawn or
  // selected and the effect still belongs to the caller; after it, the page holds the object.
  if (!objLinkToPage(view->document, effect, nullptr, page, 0)) return 0;
  viewInvalidateObject(view, effect);
  viewSelectObject(view, effect, 0);
  objReflowAround(view->document, effect);
  return 1;
}

// Finishes the creation drag: takes the rectangle and page from the view's drag state, makes and
// inserts the effect, then opens its properties. The effect is on the page by then, and the result
// of the properties call does not alter that.
int32_t objAddTextEffect(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view) return 0;
  const DRAGSTATESTR* g = viewDragState();
  RECT r{g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
  // A click without a drag makes an effect of one inch square from there.
  if (r.right <= r.left || r.bottom <= r.top) {
    r.right = r.left + kClickSize;
    r.bottom = r.top + kClickSize;
  }
  TEXTEFFECTSTR* e = objCreateTextEffect(view, &r, g->page);
  if (!e) return 0;
  if (!objInsertTextEffect(view, e, g->page)) {
    objFree(d, e);
    return 0;
  }
  objTextEffectProperties(d, view, e);
  d->modified = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Envelopes

GXENVELOPE* objGetLegacyEnvelopes(int32_t number, int32_t* count, GXPOOL* pool, int32_t* id) {
  // The count is zeroed at once, but the id is written only on success, so a caller must preset it
  // if it reads it after a failure.
  if (count) *count = 0;
  const EFFECTMAPSTR* entry = objEffectMapEntry(number);
  const std::u16string path = EffectPath(entry->file);
  int32_t n = 0;
  GXENVELOPE* envelope = gxGetEffectEnvelopes(path.c_str(), entry->id, &n, pool);
  if (!envelope) return nullptr;
  if (count) *count = n;
  if (id) *id = entry->id;
  return envelope;
}

// The store's name for it: effects written without envelopes.
GXENVELOPE* objLegacyEffectEnvelopes(int32_t effect, GXPOOL* pool, int32_t* count, uint16_t* id) {
  int32_t n = 0, envelopeId = 0;
  GXENVELOPE* envelope = objGetLegacyEnvelopes(effect, &n, pool, &envelopeId);
  if (!envelope) return nullptr;
  if (count) *count = n;
  if (id) *id = static_cast<uint16_t>(envelopeId);
  return envelope;
}

// Works in place. objGetEffectEnvelopes points the record at the effect's own entries, so the
// current values written here stay in the object, while the defaults are only read and can be used
// again at the next drawing.
int32_t objAdjustEnvelopes(DOCUMENTSTR*, const TEXTEFFECTSTR* e, GXEFFECT* record) {
  if (!e || !record || !record->envelope) return 1;
  for (int32_t i = 0; i < record->envelopeCount; ++i) {
    // The mode decides between the stored default and 0. In mode 0 spacing entries take their
    // default and the remaining kinds 0; in mode 1 it is the reverse; in mode 2 both get 0. Size
    // entries follow the effect's size, with 200 standing in for 0.
    GXENVELOPE& entry = record->envelope[i];
    const uint8_t kind = gxEnvKind(entry);
    if (kind == GX_ENV_SIZE || kind == GX_ENV_SIZE2)
      gxEnvSetValue(entry, e->size ? e->size : 200);
    else if (kind == GX_ENV_SPACING)
      gxEnvSetValue(entry, (e->mode == 1 || e->mode == 2) ? 0 : gxEnvDefault(entry));
    else
      gxEnvSetValue(entry, e->mode == 1 ? gxEnvDefault(entry) : 0);
    // The low three flag bits carry the alignment and the upper ones are kept: flags 0x2D with
    // alignment 1 become 0x28 | 1 = 0x29.
    gxEnvSetFlags(entry, static_cast<uint8_t>((gxEnvFlags(entry) & ~7u) | (e->alignment & 7u)));
  }
  return 1;
}

int32_t objGetEffectEnvelopes(DOCUMENTSTR* d, TEXTEFFECTSTR* e, GXEFFECT* record) {
  if (!d || !e || !record) return 0;
  // An effect stored without envelopes gets them on first use from its legacy number. They are
  // then kept in the object, so later drawings do not read the effect file again.
  if (!e->envelope || e->envelopeCount <= 0) {
    int32_t count = 0, id = 0;
    GXENVELOPE* envelope = objGetLegacyEnvelopes(e->legacyEffect, &count, d->pools[0], &id);
    if (!envelope) return 0;
    // Freed only after the load has succeeded; a missing effect file leaves the effect's fields
    // unchanged.
    vmFree(e->envelope);
    e->envelope = envelope;
    e->envelopeCount = count;
    e->envelopeId = static_cast<uint16_t>(id);
  }
  // The record borrows the effect's array. Whoever discards the record must not free the envelope
  // through it.
  record->envelope = e->envelope;
  record->envelopeCount = e->envelopeCount;
  return objAdjustEnvelopes(d, e, record);
}

GXENVELOPE* objCloneEnvelopes(DOCUMENTSTR* d, const GXENVELOPE* envelope, int32_t count) {
  if (!d) return nullptr;
  return gxCloneEnvelope(envelope, count, d->pools[0]);
}

// Skips entries of kind 0 and reports the first other one, or 0 if there is none. The value is the
// entry's default, not its current value, which objAdjustEnvelopes overwrites.
int32_t objFirstEnvelopeKind(const GXENVELOPE* entries, int32_t count, int32_t* value) {
  if (value) *value = 0;
  for (int32_t i = 0; entries && i < count; ++i) {
    const uint8_t kind = gxEnvKind(entries[i]);
    if (kind == 0) continue;
    if (value) *value = gxEnvDefault(entries[i]);
    return kind;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Field values

GXCHAR* objExpandFields(DOCUMENTSTR* d, OBJECTSTR* object, const GXCHAR* text, int32_t display) {
  if (!text) return nullptr;
  GXCHAR* expanded = mrgFormatFieldText(d, object, text, nullptr, nullptr, 0, display);
  // The result is always the caller's to free.
  if (expanded == text) expanded = gxCloneString(d ? d->pools[0] : nullptr, text);
  return expanded;
}

// ---------------------------------------------------------------------------
// Drawing

int32_t objFillEffectRecord(DOCUMENTSTR* d, TEXTEFFECTSTR* e, GXEFFECT* record, const DOCFONTSTR* font, int32_t flagA,
                            int32_t flagB, OBJECTSTR* object) {
  // On success the caller must free record->text and nothing else: brushes and pens belong to the
  // draw caches, the envelope to the effect. On failure past this check the record is cleared and
  // holds nothing to free.
  if (!d || !e || !record) return 0;
  *record = GXEFFECT{};
  uint32_t style = e->style;
  // Draft drawing is asked for when one of the bits 0x02, 0x04 or 0x40 of the object's tracking
  // display is set.
  record->draft = object && (object->trackingDisplay & 0x46) ? 1 : 0;
  record->shadowDx = e->appearance.shadowDx;
  record->shadowDy = e->appearance.shadowDy;
  record->shadowValue = e->appearance.shadowValue;
  record->shadowOpacity = e->appearance.shadowOpacity;
  for (int i = 0; i < 4; ++i) record->values[i] = e->values[i];
  // A font passed in replaces the effect's own, for drawing with a font the object does not have
  // yet.
  const DOCFONTSTR* entry = font ? font : FontEntry(d, e->font);
  record->font = entry ? entry->face : nullptr;
  if (entry) {
    int32_t installed = 0;
    const DOCFONTSTR* list = txtInstalledFonts(&installed);
    for (int32_t i = 0; list && i < installed; ++i) {
      // The search does not stop at a match, so with several marked entries of the same face the
      // last one sets the character set.
      if (!(list[i].flags & kInstalledMark) || gxCompareStrings(list[i].face, entry->face, TRUE) != 0) continue;
      record->charSet = list[i].kind;
      // The font's kind goes into bits 13 to 15 of the style: kind 2 sets 0x4000. Bits beyond 15
      // are cut off when the style is stored below.
      style = (style & ~0xE000u) | (uint32_t{list[i].kind} << 13);
    }
  }
  record->style = style & 0xFFFF;
  const int32_t print = (flagA || flagB) ? 1 : 0;
  if (e->appearance.outlineWidth) record->outline = objGetPen(d, e->appearance.outlineWidth, e->appearance.outlineColour, print);
  // Done before the brushes are fetched. The outline pen dropped here on failure is not lost, as
  // the pen cache still owns it.
  if (!objGetEffectEnvelopes(d, e, record)) {
    *record = GXEFFECT{};
    return 0;
  }
  // Three brush requests in a row cannot displace one another, since the cache has sixteen slots
  // and replaces the oldest. The handles are meant for drawing straight away, before further
  // requests push them out.
  record->textFill = objGetFillBrush(d, &e->appearance.textFill, 0, print);
  record->shadowFill = objGetFillBrush(d, &e->appearance.shadowFill, 0, print);
  record->backFill = objGetFillBrush(d, &e->backFill, 0, print);
  if (e->lineWidth) record->line = objGetPen(d, e->lineWidth, e->lineColour, print);
  // The opacities come from the object, not from the effect being described; without an effect
  // object both are fully opaque. Element 1 is for the text, element 0 for the background:
  // alpha[1] = 55 switches text opacity on with 200.
  if (object && object->type == OBJ_TEXTEFFECT) {
    const auto* o = static_cast<const TEXTEFFECTSTR*>(object);
    record->textAlphaOn = o->alpha[1] >= 0 ? 1 : 0;
    record->textAlpha = static_cast<int32_t>(Alpha(o->alpha[1]));
    record->backAlpha = static_cast<int32_t>(Alpha(o->alpha[0]));
  } else {
    record->textAlpha = record->backAlpha = 255;
  }
  // Expanded last because it is the one allocation the caller has to free; the failure paths above
  // therefore have no text to release.
  record->text = objExpandFields(d, object, e->text ? e->text : u"", 0);
  if (!record->text) {
    *record = GXEFFECT{};
    return 0;
  }
  return 1;
}

int32_t objDrawTextEffect(DOCUMENTSTR* d, VIEWSTR*, OBJECTSTR* o, HDC dc, int32_t print) {
  if (!d || !o || !dc || o->type != OBJ_TEXTEFFECT) return PAINT_DONE;
  auto* e = static_cast<TEXTEFFECTSTR*>(o);
  RECT frame{};
  objGetRotationRect(o, &frame);
  GXROTATEPARAMS old{};
  gxGetDCRotateParams(dc, &old);
  // From here until the old parameters are restored, drawing uses the unrotated frame and the
  // context turns it about the frame's top-left corner. New exits in between must restore the
  // context too.
  gxRotateDC(dc, e->rotation, frame.left, frame.top, nullptr);
  objDrawBox(d, dc, frame.left, frame.top, frame.right, frame.bottom, e->border.sides, &e->border.shade, print);
  int32_t result = PAINT_DONE;
  const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
  // An empty frame still gets its border and counts as done.
  if (width > 0 && height > 0) {
    GXEFFECT record{};
    if (!objFillEffectRecord(d, e, &record, nullptr, print, 0, o)) {
      result = PAINT_FAILED;
    } else {
      // The insets run left, top, right, bottom. A frame 1200 wide with 120 on both sides leaves w
      // = 960, starting 120 from its left edge.
      const int32_t x = frame.left + e->insets[0], y = frame.top + e->insets[1];
      const int32_t w = width - e->insets[0] - e->insets[2], h = height - e->insets[1] - e->insets[3];
      // A refusal to paint gives the grey box and still answers PAINT_DONE; PAINT_FAILED is kept
      // for a record that could not be filled.
      if (gxPaintEffect(dc, x, y, w, h, &record)) {
        e->paintResult = record.result;
      } else {
        // What cannot be bent is shown as a grey box.
        const SHADESTR grey{0, 1, 50, 0, 0, 7};
        const RECT inner{x, y, x + w, y + h};
        objFillSpecRect(d, dc, &inner, &grey, 0, print);
      }
      vmFree(const_cast<GXCHAR*>(record.text));
    }
  }
  gxSetDCRotateParams(dc, &old);
  return result;
}

// ---------------------------------------------------------------------------
// Character formats

int32_t objGetEffectCharFormat(OBJECTSTR* o, CHARFMTSTR* s, uint32_t* seen) {
  // Called for one object after another with the same s and seen. A bit in seen tells that an
  // earlier object has supplied the field: 1 font, 2 colour, 4 size, 8 weight and italic. Other
  // objects are passed over with 1, so that the walk can go on.
  if (!o || o->type != OBJ_TEXTEFFECT || !s || !seen) return 1;
  const auto* e = static_cast<const TEXTEFFECTSTR*>(o);
  // The first object sets the field; a later different value turns it into the mixed mark, which
  // then stays. Sizes 200, 200, 240 give 200, 200, mixed.
  auto fold16 = [&](uint32_t bit, int16_t* field, int16_t value) {
    if (!(*seen & bit)) *field = value;
    else if (*field != value) *field = kUnchanged16;
  };
  fold16(1, &s->font, static_cast<int16_t>(e->font));
  if (!(*seen & 2)) s->color = e->appearance.textFill.color1;
  else if (s->color != e->appearance.textFill.color1) s->color = CHARFMT_MIXED_BYTE;
  const uint16_t weight = e->style & CF_WEIGHT, italic = e->style & CF_ITALIC;
  // The first object sets the attribute bits and clears their mixed bits. Later ones only add
  // mixed bits, so the attributes keep the first object's values and must be read together with
  // mixed.
  if (!(*seen & 8)) {
    s->attributes = static_cast<uint16_t>((s->attributes & ~(CF_WEIGHT | CF_ITALIC)) | weight | italic);
    s->mixed = static_cast<uint8_t>(s->mixed & ~(CFM_WEIGHT | CFM_ITALIC));
  } else {
    if ((s->attributes & CF_WEIGHT) != weight) s->mixed |= CFM_WEIGHT;
    if ((s->attributes & CF_ITALIC) != italic) s->mixed |= CFM_ITALIC;
  }
  *seen |= 1 | 2 | 8;
  // An effect whose size is not under the format strip's control leaves both field and bit alone,
  // so it cannot make the size of a selection look mixed.
  if (SingleSizeEntry(e)) {
    fold16(4, &s->size, static_cast<int16_t>(e->size));
    *seen |= 4;
  }
  *seen |= 0x20;
  return 1;
}

int32_t objApplyCharChangeToEffect(VIEWSTR* view, OBJECTSTR* o, const CHARFMTSTR* change) {
  if (!view || !view->document || !o || o->type != OBJ_TEXTEFFECT || !change) return 1;
  auto* e = static_cast<TEXTEFFECTSTR*>(o);
  // Must come before the first change, and its counterpart after the relayout, so that undo has
  // the object's state on both sides of the whole edit.
  mfUndoSnapshotBefore(view, o);
  // Fields marked as mixed are left alone, so a change of one property does not level the others
  // across a selection. A new colour replaces the whole text fill by a kind 1 fill of value 100;
  // an earlier pattern is given up.
  if (change->color != CHARFMT_MIXED_BYTE)
    e->appearance.textFill = SHADESTR{e->appearance.textFill.reserved, 1, 100, 0, change->color, 7};
  if (change->font != kUnchanged16) e->font = static_cast<uint16_t>(change->font);
  if (!(change->mixed & CFM_ITALIC)) e->style = static_cast<uint16_t>((e->style & ~CF_ITALIC) | (change->attributes & CF_ITALIC));
  if (!(change->mixed & CFM_WEIGHT)) e->style = static_cast<uint16_t>((e->style & ~CF_WEIGHT) | (change->attributes & CF_WEIGHT));
  if (change->size != kUnchanged16 && SingleSizeEntry(e)) e->size = static_cast<uint16_t>(change->size);
  // An object with a negative page is on no page and has nothing to lay out again.
  if (o->page >= 0) objRelayout(view->document, o, o->page, 1, 1, 1, 1);
  mfUndoSnapshotAfter(view, o);
  return 1;
}

// ---------------------------------------------------------------------------
// Copies

OBJECTSTR* objCloneTextEffect(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* effect) {
  if (!effect || effect->type != OBJ_TEXTEFFECT) return nullptr;
  // The store's copy of an object is this one: record, texts, envelope,
  // and fonts and colours mapped into another document.
  return viaStore::txtCloneObject(target, source, effect, 1);
}

// ---------------------------------------------------------------------------
// The outline of the bent text: hit tests and the rubber band

namespace {

// The bounds cache of an effect (one block): the polygons of the bent
// text's character cells for a box of width x height design units, from
// the box's top-left corner, and the offset of the shadow copy. counts
// then points follow the header.
struct EFFECTOUTLINE {
  int32_t polygons;
  int32_t shadowX, shadowY;
  int32_t width, height;
  int32_t points;
  // The counts start directly behind the header in the same block, so one vmFree releases the
  // whole outline.
  int32_t* Counts() { return reinterpret_cast<int32_t*>(this + 1); }
  // Where the points start depends on polygons. Once that field is changed, the points already
  // written can no longer be reached through this method.
  POINT* Points() { return reinterpret_cast<POINT*>(Counts() + polygons); }
};

// Limits the size of the block that Outline allocates.
constexpr int32_t kMaxOutlinePolygons = 4096;

// The effect's frame (unrotated) and its text box: the frame less the
// insets.
void TextBox(const TEXTEFFECTSTR* e, RECT* frame, RECT* box) {
  objGetRotationRect(e, frame);
  *box = RECT{frame->left + e->insets[0], frame->top + e->insets[1], frame->right - e->insets[2],
              frame->bottom - e->insets[3]};
}

// The cached outline, made when the box's size changed or none is kept;
// null when there is nothing to hit by outline (no text drawn, no
// envelope, an empty box).
EFFECTOUTLINE* Outline(DOCUMENTSTR* d, TEXTEFFECTSTR* e, int32_t width, int32_t height) {
  auto* cached = static_cast<EFFECTOUTLINE*>(e->boundsCache);
  // An outline without polygons is kept as well and answered with null, so a text that yields none
  // is not measured again at each mouse move while the box keeps its size.
  if (cached && cached->width == width && cached->height == height) return cached->polygons > 0 ? cached : nullptr;
  vmFree(e->boundsCache);
  e->boundsCache = nullptr;
  if (!d || width <= 0 || height <= 0) return nullptr;
  GXEFFECT record{};
  // Filled with screen colours and with the effect itself as the object, so that fields in the
  // text are expanded as they are for drawing.
  if (!objFillEffectRecord(d, e, &record, nullptr, 0, 0, e)) return nullptr;
  HDC dc = gxGetScreenDC();
  EFFECTOUTLINE* made = nullptr;
  if (dc) {
    // The screen's context unmapped: its logical units stand for design
    // units, so the outline holds at every zoom.
    gxSetMapMode(dc, GX_MM_TEXT);
    // The first call has no buffers and only tells the number of polygons; the second, below,
    // fills the block allocated for that number.
    const int32_t n = std::min(gxGetEffectBounds(dc, width, height, &record, nullptr, 0, nullptr, 0, nullptr),
                               kMaxOutlinePolygons);
    // Room for the header, one count per polygon and four points per polygon, the corners of a
    // character cell.
    const uint32_t size = sizeof(EFFECTOUTLINE) + uint32_t(n) * (sizeof(int32_t) + 4 * sizeof(POINT));
    made = static_cast<EFFECTOUTLINE*>(vmAlloc(size, 0));
    if (made) {
      *made = EFFECTOUTLINE{n, 0, 0, width, height, 4 * n};
      POINT shadow{};
      const int32_t got = n > 0 ? gxGetEffectBounds(dc, width, height, &record, made->Points(), 4 * n,
                                                    made->Counts(), n, &shadow)
                                : 0;
      // A second answer that differs from the first leaves the arrays unreliable, so the outline
      // is marked empty and the callers fall back to the box.
      if (got != n) made->polygons = 0;
      made->shadowX = shadow.x;
      made->shadowY = shadow.y;
    }
    gxReleaseDC(HWND(), dc);
  }
  // Reached with or without a context or a block, so the expanded text is released in each case.
  vmFree(const_cast<GXCHAR*>(record.text));
  // The effect owns the block from here on and callers only borrow it. After a failed allocation
  // null is stored, and the next call tries again.
  e->boundsCache = made;
  return made && made->polygons > 0 ? made : nullptr;
}

// Whether the effect is hit on its whole box: a filled frame, no text, an
// empty box.
bool WholeBox(const TEXTEFFECTSTR* e, const RECT& box) {
  return e->border.shade.kind != 0 || !e->text || !e->text[0] || box.right <= box.left || box.bottom <= box.top;
}

// The outline's polygons on the page: moved to the text box (and by the
// shadow offset for the shadow copy), turned with the effect about its
// frame's top-left corner.
std::vector<POINT> OnPage(EFFECTOUTLINE* o, const TEXTEFFECTSTR* e, const RECT& frame, const RECT& box, bool shadow) {
  // Works on a copy: the cached points stay relative to the box's corner and remain valid when the
  // effect is moved or turned.
  std::vector<POINT> p(o->Points(), o->Points() + o->points);
  const int32_t dx = box.left + (shadow ? o->shadowX : 0), dy = box.top + (shadow ? o->shadowY : 0);
  for (POINT& q : p) q = POINT{q.x + dx, q.y + dy};
  // A full turn is 36000, so 9000 is a quarter turn; whole turns, 0 included, skip the rotation.
  if (e->rotation % 36000 != 0) objRotatePoints(POINT{frame.left, frame.top}, p.data(), int32_t(p.size()), e->rotation);
  return p;
}

}  // namespace

// Refines a hit on the box: 0 means that the point misses the bent text and its shadow. Where no
// outline can be had, 1 lets the box decide. The point is compared with polygons already turned,
// so it must be in page units, not turned back into the frame.
int32_t objEffectOutlineHit(VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y) {
  if (!o || o->type != OBJ_TEXTEFFECT) return 1;
  auto* e = static_cast<TEXTEFFECTSTR*>(o);
  RECT frame{}, box{};
  TextBox(e, &frame, &box);
  if (WholeBox(e, box)) return 1;
  EFFECTOUTLINE* outline = Outline(view ? view->document : nullptr, e, box.right - box.left, box.bottom - box.top);
  if (!outline) return 1;
  // The text is tried first, then its shadow. Without an offset the shadow's polygons would equal
  // the text's, so the second pass is dropped.
  for (bool shadow : {false, true}) {
    if (shadow && outline->shadowX == 0 && outline->shadowY == 0) break;
    const std::vector<POINT> p = OnPage(outline, e, frame, box, shadow);
    if (gxPointInPolyPolygon(p.data(), outline->Counts(), outline->polygons, x, y)) return 1;
  }
  return 0;
}

// The rubber band's counterpart of objEffectOutlineHit, with the same fallbacks and the same
// cached outline; only the final test takes a rectangle instead of a point. A change to the
// fallbacks belongs in both, or clicking and banding would disagree.
int32_t objEffectShapeInRect(VIEWSTR* view, OBJECTSTR* o, const RECT* rect) {
  if (!o || o->type != OBJ_TEXTEFFECT || !rect) return 1;
  auto* e = static_cast<TEXTEFFECTSTR*>(o);
  RECT frame{}, box{};
  TextBox(e, &frame, &box);
  if (WholeBox(e, box)) return 1;
  EFFECTOUTLINE* outline = Outline(view ? view->document : nullptr, e, box.right - box.left, box.bottom - box.top);
  if (!outline) return 1;
  for (bool shadow : {false, true}) {
    if (shadow && outline->shadowX == 0 && outline->shadowY == 0) break;
    const std::vector<POINT> p = OnPage(outline, e, frame, box, shadow);
    if (gxPolyPolygonInRect(p.data(), outline->Counts(), outline->polygons, rect)) return 1;
  }
  return 0;
}
