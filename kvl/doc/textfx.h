// Text appearance: how the glyphs of text frames, text effects and circular
// text are filled, shadowed and outlined. The record is plain data copied by
// value. An attribute set is the same record in which each field holds
// either a value to apply or its unchanged mark (TFX_* below), so a partial
// change can be applied to many objects at once.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "win32/wintypes.h"

// Flag word: three two-bit modes and their unchanged marks.
enum : uint32_t {
  TFX_MODE_A = 0x003,
  TFX_MODE_B = 0x00C,
  TFX_MODE_C = 0x030,
  TFX_MARK_A = 0x040,
  TFX_MARK_B = 0x080,
  TFX_MARK_C = 0x100,
  TFX_MARKS = 0x1C0,
};

// Unchanged marks of the other fields.
enum : uint8_t { TFX_MIXED_KIND = 255, TFX_MIXED_COLOUR = 255 };
enum : int16_t { TFX_MIXED_SHORT = INT16_MIN };
enum : int32_t { TFX_MIXED_OFFSET = INT32_MIN };
enum : uint16_t { TFX_MIXED_VALUE = 0xFFFF };

struct TEXTFXSTR {
  uint32_t flags;
  SHADESTR textFill;      // fill of the glyphs
  SHADESTR shadowFill;    // fill of the shadow; kind 0: no shadow
  uint8_t outlineColour;  // document colour index
  int16_t outlineWidth;   // design units; 0: no outline
  int32_t shadowDx;       // shadow offset in design units
  int32_t shadowDy;
  uint16_t shadowValue;   // second shadow setting (0 to 100)
  int16_t shadowOpacity;  // alpha 0 (clear) to 255 (opaque)
};

// Canvas (canvas/textfx.cpp, canvas/paint.cpp), for the sample of the
// text-frame dialog: a frame's appearance record as a set, the set selected
// into a context for the text that follows, and a document colour's value.
struct DOCUMENTSTR;
struct FRAMEATTRSTR;
struct GXDC;
typedef GXDC* HDC;
void objTextFxFromRecord(const FRAMEATTRSTR* record, TEXTFXSTR* set);
int32_t objSelectTextEffectDoc(HDC dc, DOCUMENTSTR* document, const TEXTFXSTR* set, const RECT* rect);
uint32_t objGetColorValue(DOCUMENTSTR* document, int32_t index, int32_t print);

// Canvas (canvas/linedlg.cpp), for the text-frame dialog's outline button:
// the line dialog on a width and a colour titled with string title; with
// a none flag the colour can be switched off, showing noneColour. 1 on OK
// with the values written back.
int32_t objLineDialog(HWND parent, DOCUMENTSTR* document, uint32_t title, int16_t* width, uint8_t* colour,
                      int32_t* none, uint8_t noneColour);
