// Text appearance sets: applying a partial change to the selected objects,
// the shadow toggle, and selecting an appearance into a drawing context
// before text is drawn.
#pragma once

#include <cstdint>

#include "doc/textfx.h"
#include "win32/wintypes.h"

struct GXCIRCTEXTFX;

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct FRAMEATTRSTR;
struct GXDC;
typedef GXDC* HDC;

// Fills a set with unchanged marks.
void objSetTextFxMixed(TEXTFXSTR* set);
// Copies every field of the set that is not marked into the target; 1 when
// anything was copied.
int32_t objMergeTextFx(TEXTFXSTR* target, const TEXTFXSTR* set);
// The copy used for drawing: glyphs with neither fill nor outline get a
// one-unit outline in the fill's first colour; adjustModes sets mode C to 1.
void objNormaliseTextFx(const TEXTFXSTR* source, TEXTFXSTR* copy, int32_t adjustModes);
// 1 when a (normalised) set draws plain text: solid fill of colour 0 at
// 100, no shadow, no outline, and mode A 1 when testModeA is set.
int32_t objTextFxIsPlain(const TEXTFXSTR* set, int32_t testModeA);

// Objects keep their appearance in the frame-attribute record (text frames
// and circular text): its flag word, the two fills, the outline colour and
// width, the shadow offsets, and in the trailing words the shadow value and
// opacity. Null for other types.
FRAMEATTRSTR* objTextFxRecord(OBJECTSTR* object);
void objTextFxFromRecord(const FRAMEATTRSTR* record, TEXTFXSTR* set);
void objTextFxToRecord(const TEXTFXSTR* set, FRAMEATTRSTR* record);
// An object's appearance (text frames, circular texts and text effects):
// 1 with the set in out, 0 for other types.
int32_t objGetObjectTextFx(OBJECTSTR* object, TEXTFXSTR* out);
// Merges the set into an object's appearance: 1 when it changed.
int32_t objMergeObjectTextFx(OBJECTSTR* object, const TEXTFXSTR* set);

// Applies a set to the view's selected objects (groups pass it to all
// their members). 0 when the undo record cannot be taken or the view has
// no current object list; nothing is changed then.
int32_t objApplyTextFxSelection(VIEWSTR* view, const TEXTFXSTR* set, int32_t recordUndo);
// The same with options: with TFX_APPLY_KEEP_SHADOW_COLOUR a shadow fill
// whose first colour is the unchanged mark is applied with each object's
// own shadow colours instead of the mark.
enum : uint32_t { TFX_APPLY_KEEP_SHADOW_COLOUR = 1 };
int32_t objApplyTextFxSelectionEx(VIEWSTR* view, const TEXTFXSTR* set, int32_t recordUndo, uint32_t options);
// The set the shadow command applies: a solid shadow of colour 0 at
// opacity 128 when on, no shadow when off; everything else marked.
void objMakeShadowSet(int32_t on, TEXTFXSTR* set);
// Shadow command: applies the shadow set with an undo record; always 1.
int32_t objToggleShadow(VIEWSTR* view, int32_t on);

// Selects a set into a context for the text that follows, or clears the
// context's effect for a plain set. Brushes and pens come from the
// document's caches with the colour table's own colours.
int32_t objSelectTextEffectDoc(HDC dc, DOCUMENTSTR* document, const TEXTFXSTR* set, const RECT* rect);
int32_t objSelectTextEffect(HDC dc, VIEWSTR* view, const TEXTFXSTR* set, const RECT* rect);
// The appearance part of a circular text's drawing record: zeroed, then,
// unless the set draws plainly (mode A not considered), present 1 with the
// set's flags, the brushes of its text and shadow fills, its outline pen
// (style 5, none, for width 0), offsets, shadow value and opacity and the
// rectangle. The colour table's own colours, as for any text effect.
void objDescribeTextEffect(VIEWSTR* view, const TEXTFXSTR* set, GXCIRCTEXTFX* out, const RECT* rect);
// With a frame: selects its appearance over its content rectangle and
// turns the brushes with it. With null: clears the effect and puts the
// brush angle back. Frames do not nest.
void objSelectFrameTextEffect(HDC dc, DOCUMENTSTR* document, OBJECTSTR* frame);
