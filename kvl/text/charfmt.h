// Character formats, the document's font table and measurement.
//
// Every character is drawn and measured in a CHARFMTSTR kept once in the
// document's character-format table and named by index from format codes,
// line records and positions. Fonts are DOCFONTSTR entries of the
// document's font table, normalised against the installed font list.
// Measurement turns a format into a window-library font (cached per format
// in a process-wide screen-font cache) and selects it into the measuring
// context.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "doc/document.h"
#include "doc/fmttables.h"

struct DOCUMENTSTR;
struct PARAGRAPHSTR;
struct TEXTPOSSTR;

// The document's two tables (entries and counts live in DOCUMENTSTR).
CHARFMTSTR* txtCharFormats(const DOCUMENTSTR* document, int32_t* count);
DOCFONTSTR* txtFonts(const DOCUMENTSTR* document, int32_t* count);

// ---------------------------------------------------------------------------
// Tables

// Index of a format equal to the given one, adding it when needed (the hint
// tried first, then the first equal entry, then the first free slot, else
// appended); -1 when memory is exhausted. A raised/lowered size of 255 is
// stored as 0. A free entry equal to the format is returned as it is.
int32_t txtAddCharFormat(DOCUMENTSTR* document, const CHARFMTSTR* format, int32_t hint);
// Equality of two formats: all fields but the mixed marks and the cache
// byte; the raised/lowered size only when the offset is not 0.
int32_t txtCharFormatsEqual(const CHARFMTSTR* a, const CHARFMTSTR* b);

// Index of the font entry with exactly this face (reused when free), else a
// free slot, else appended; filled with the normalised face and the flag
// and kind bytes of the installed face. 0 for an empty face or when memory
// is exhausted.
int32_t txtAddFont(DOCUMENTSTR* document, const DOCFONTSTR* entry);
// Copies the face into the entry as the installed font list spells it
// (compared without case) and returns true; false, with the face copied as
// given, when it is not installed. At most 29 characters; the 30th unit is 0.
bool txtNormaliseFaceName(DOCFONTSTR* entry, GXCSTR face);
// The installed font list (built once with the measuring context).
const DOCFONTSTR* txtInstalledFonts(int32_t* count);

// ---------------------------------------------------------------------------
// Format codes

// The format a character style gives its text in a paragraph of a
// paragraph format, which a change back to the style (value 0x8000)
// restores: the paragraph format's default character format when the style
// is -1 or that format's own style, else the style's format.
void txtCharStyleBaseFormat(const DOCUMENTSTR* document, int32_t style, int32_t paraFormat,
                            CHARFMTSTR* out);
// Applies the format code at `code` (5 units) to the running format and
// returns the code's cached format index. The code itself is left as it
// is: applying it again gives the same format.
int32_t txtApplyFormatCode(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, GXCHAR* code,
                           CHARFMTSTR* format);
// Format index in effect at a unit offset; -1 when the table cannot grow.
int32_t txtFormatAtOffset(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, uint32_t offset);
// Format after the codes that open the paragraph, and the units they take.
int32_t txtFormatAtParagraphStart(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph,
                                  uint32_t* length);
// Applies the codes a position stands on: 1, 0 when none, -1 on failure.
int32_t txtPosApplyFormatCodes(DOCUMENTSTR* document, TEXTPOSSTR* position);

// ---------------------------------------------------------------------------
// Fonts and measurement

// The font description of a format (arial: the "Arial" face, kind 1).
void txtCharFormatToFontSpec(const DOCUMENTSTR* document, const CHARFMTSTR* format,
                             GXFONTSPEC* spec, bool arial);
// Size times baseline offset / 100; 0 for no offset.
int32_t txtBaselineShift(const DOCUMENTSTR* document, int32_t formatIndex);

enum : int { TXT_FONT_SLOTS = 128, TXT_FONT_SLOTS_USED = 32 };
// Cache slot whose font shows the format, making it when needed; -1 when
// the font cannot be made.
int32_t txtGetScreenFontSlot(DOCUMENTSTR* document, int32_t formatIndex, bool arial);
// A font of its own for a format that is not in the document's table (a
// drawing's passing variant of a kept format); the caller deletes it
// (gxDeleteFont). Null when the font cannot be made.
HFONT txtCreateFormatFont(DOCUMENTSTR* document, const CHARFMTSTR* format, bool arial);
// Makes the format's font the measuring font of the context and reads the
// line metrics (txtMeasureAscent/Descent). 0 on failure.
int32_t txtSelectCharFormatFont(DOCUMENTSTR* document, int32_t formatIndex, HDC dc, bool arial);
// Selects the format's font into a drawing context. 0 on failure.
int32_t txtSelectScreenFont(DOCUMENTSTR* document, int32_t formatIndex, HDC dc, bool arial);
// Deselects cached fonts from a context before it is released.
void txtReleaseDCFonts(HDC dc);
// Deletes the cached fonts of a document (of all documents when null).
void txtFreeFontCache(DOCUMENTSTR* document);
// Deletes the cached fonts of formats that are marked free.
void txtFreeUnusedFormatFonts(DOCUMENTSTR* document);
// The same after a body write (the store's name for it).
void txtReleaseFreeFormatFonts(DOCUMENTSTR* document);
// Width of the paragraph mark in the Arial form of the format.
int32_t txtParagraphMarkWidth(DOCUMENTSTR* document, int32_t formatIndex);

// Measuring state: the metrics of the measuring font and the context and
// font that gxGetCharWidth is to be called with.
struct TXTMEASURESTATE {
  HDC dc;           // measuring context, null when none is selected
  HFONT font;       // its font
  int32_t slot;     // cache slot of the font
  int32_t ascent;   // line ascent (ascent + leading, plus a raising shift)
  int32_t descent;  // line descent (plus the size of a lowering shift)
  WORD firstChar, charCount, defaultChar;  // metric words 6, 7 and 8
};
const TXTMEASURESTATE* txtMeasureState();
// The width of one unit in the measuring font (negative when none is
// selected or the library refuses it).
int32_t txtMeasuredUnitWidth(GXCHAR unit);
// The widths of the units below 256 in the measuring font as
// txtMeasuredUnitWidth gives them (-1: not measured yet; ask that function,
// which fills the entry), or null when the font has no such table. Valid
// until another font is selected for measuring.
const int32_t* txtMeasuredWidthTable();

// Cache inspection for tests and tools: the slot's format index, document
// and font (null when empty), and its use stamp.
struct TXTFONTSLOTINFO {
  int32_t formatIndex;
  const DOCUMENTSTR* document;
  HFONT font;
  uint32_t stamp;
  bool arial;
};
bool txtFontSlotInfo(int32_t slot, TXTFONTSLOTINFO* info);

// ---------------------------------------------------------------------------
// Defaults

// The default character format: size from setting "Height" of section
// "DefaultCharspec" (points, default 10 giving 166), weight 4, spacing and
// width 50.
void txtDefaultCharFormat(CHARFMTSTR* format);

// Zero-fills a paragraph border record and gives it the default lines, the
// distances 50, shade choice 2 and the default shade.
struct BORDERSTR;
void txtDefaultBorderSpec(BORDERSTR* spec);
// A new document's colour table from string list 2030 of the window
// library's resources ("name:hex" entries; the name is the library's name
// of the value; flag 8 set). 0 when the list or the memory is missing.
int32_t txtLoadDefaultColorTable(DOCUMENTSTR* document);
// The same from a given resource module.
int32_t txtLoadColorTableFrom(DOCUMENTSTR* document, HINSTANCE module);
// The module new documents take their colour list from (null: the window
// library's own, the default). Tests point it at a module without the list
// to make a new document's set-up fail.
void txtSetColorTableModule(HINSTANCE module);
