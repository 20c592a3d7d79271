// Text effects: a short text bent along an envelope inside a rotatable
// frame. The record (TEXTEFFECTSTR, doc/objtypes.h) keeps the envelope it
// was given; effects of older documents name one by a legacy effect number
// that maps to an entry of an effect file ("*.fx") in the program folder.
// The window library bends and paints the glyphs (gxPaintEffect).
#pragma once

#include <cstdint>
#include <string>

#include "doc/objcharfmt.h"
#include "doc/objtypes.h"
#include "gxwin/effects.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct DOCFONTSTR;
struct CHARFMTSTR;
struct GXPOOL;

// The legacy effect table: 43 entries of an effect file name and an
// envelope id. Numbers outside 0 to 42 take entry 42.
struct EFFECTMAPSTR {
  const char16_t* file;
  uint16_t id;
};
enum { OBJ_EFFECT_MAP_COUNT = 43 };
const EFFECTMAPSTR* objEffectMapEntry(int32_t number);

// The folder the effect files are read from: the program folder unless a
// test names another (null puts the program folder back).
void objSetEffectFolder(const char16_t* folder);
// That folder, ending with '/' (empty when there is none).
std::u16string objEffectFolder();

// A new text effect over the rectangle on the page: the sample text, the
// defaults, the face "KV Gothic Hv" when it can be entered in the font
// table. Null when memory runs out.
TEXTEFFECTSTR* objCreateTextEffect(VIEWSTR* view, const RECT* rect, int32_t page);
// The defaults of a new effect with a copy of the text; 0 when the text
// cannot be copied.
int32_t objInitTextEffect(DOCUMENTSTR* document, TEXTEFFECTSTR* effect, const char16_t* text, int32_t width,
                          int32_t height);
// Links the effect into the page's list, draws and selects it and reflows
// the text around it. 1 or 0.
int32_t objInsertTextEffect(VIEWSTR* view, OBJECTSTR* effect, int32_t page);

// The drawing record of the effect description (the fields from font to
// envelope id of a TEXTEFFECTSTR): flags A and B go to the brush and pen
// caches (drawing passes its print flag and 0, dialogs 0 and 1); the font
// entry is the given one or the document's entry of the description's
// font. The record's text is a new block the caller frees. 1, or 0 when no
// envelope can be had (the record then holds nothing to free).
int32_t objFillEffectRecord(DOCUMENTSTR* document, TEXTEFFECTSTR* description, GXEFFECT* record,
                            const DOCFONTSTR* font, int32_t flagA, int32_t flagB, OBJECTSTR* object);
// Puts the description's envelope into the record, loading it from the
// legacy table when the description holds none, then adjusts it. 1 or 0.
int32_t objGetEffectEnvelopes(DOCUMENTSTR* document, TEXTEFFECTSTR* description, GXEFFECT* record);
// The envelope of a legacy effect number from its effect file (in the
// pool), with its entry count and id; null when it cannot be read.
GXENVELOPE* objGetLegacyEnvelopes(int32_t number, int32_t* count, GXPOOL* pool, int32_t* id);
// Sets the values and alignment bits of the record's envelope entries from
// the description's size, mode and alignment. Returns 1.
int32_t objAdjustEnvelopes(DOCUMENTSTR* document, const TEXTEFFECTSTR* description, GXEFFECT* record);
// A copy of an envelope in the document's pool, or null.
GXENVELOPE* objCloneEnvelopes(DOCUMENTSTR* document, const GXENVELOPE* envelope, int32_t count);
// The kind of the first entry whose kind is not 0, with that entry's
// default value; 0 (value 0) when there is none.
int32_t objFirstEnvelopeKind(const GXENVELOPE* entries, int32_t count, int32_t* value);

// Character formats from the format strip (objApplyCharChangeToEffect,
// objGetEffectCharFormat): doc/objcharfmt.h.

// A deep copy of an effect for the target document (fonts and colours
// mapped when it is another document), or null.
OBJECTSTR* objCloneTextEffect(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* effect);
