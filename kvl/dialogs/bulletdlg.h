// The Bullets dialog: the bullet of the selected paragraphs (a BULLETSTR
// summary whose fields that differ hold their marks) edited as a round
// dot, a diamond or a character in a chosen face, and the remembered
// bullet the bullet command applies.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct BULLETSTR;
struct DOCUMENTSTR;
struct VIEWSTR;

enum : uint32_t {
  DLG_BULLETS = 2004,
  DLG_BULLETS_ITEMS = 22,
  MSG_BULLET_SIZE = 2005,      // "The bullet must be between 3 and 127 points"
  MSG_BULLET_POSITION = 2006,  // "The horizontal position must be between %s and %s"
  MSG_BULLET_OFFSET = 2007,    // "The vertical position must be between -20 and +20 points"
};
// Items of the dialog. The kind is a choice: 1 none, 2 dot, 3 diamond, 4
// character. The two size boxes and the font size are in points; the
// positions in design units; the preset buttons and the character sample
// are drawn by the dialog.
enum : int32_t {
  BDI_KIND = 0, BDI_DOT_SIZE = 1, BDI_DIAMOND_SIZE = 2, BDI_POSITION = 3, BDI_OFFSET = 4, BDI_COLOUR = 5,
  BDI_CHARACTER = 6, BDI_NEXT = 7, BDI_SAMPLE = 8, BDI_FACE = 9, BDI_FONT_SIZE = 10, BDI_REMEMBER = 11,
  BDI_DOT_PRESETS = 12, BDI_DIAMOND_PRESETS = 17,
};
// Kinds of a bullet (BULLETSTR::kind); 0 in a summary is mixed.
enum : uint16_t { BULLET_NONE = 1, BULLET_DOT = 2, BULLET_DIAMOND = 3, BULLET_CHARACTER = 4 };

// The dialog on a bullet summary: 1 when confirmed and the summary written
// back, 0 when cancelled or refused (a size, position or offset out of its
// range shows its message), or when the chosen face or the bullet's
// character format cannot be added to the document (fields already written
// stay written). With Remember checked the remembered bullet is set and
// written to the settings section "WPBLT".
int32_t dlgBullets(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, BULLETSTR* summary);
// The bullet summary of the view's selection: the document's record when
// every selected paragraph has the same one, else the selected paragraphs'
// bullets folded together (fields that differ are mixed). 1, or 0 when the
// view has no text selection.
int32_t dlgSummarizeBullets(DOCUMENTSTR* document, VIEWSTR* view, uint16_t field, BULLETSTR* summary);
