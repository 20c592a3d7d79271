// Paragraph formatting of the selection: a paragraph summary (fields that
// differ hold their marks), paragraph change records (fields to keep hold
// their marks) applied to the selected paragraphs with undo, the indent
// steps and numbering.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/textstore.h"

struct DLGPARASTATE;
struct DOCUMENTSTR;
struct VIEWSTR;

// Mixed bits of the flag-word fields (PARAFMTSTR::mixed).
enum : uint8_t {
  PFM_ALIGN = 0x01,
  PFM_COLUMN_BREAK = 0x04,
  PFM_PAGE_BREAK = 0x10,
  PFM_KEEP_NEXT = 0x20,
  PFM_KEEP_TOGETHER = 0x40,
  PFM_WIDOW = 0x80,
};
enum : uint16_t { PF_ALIGN_BITS = 0x0007 };
// The six values of a paragraph format.
enum : int32_t { PV_LEFT = 0, PV_RIGHT = 1, PV_FIRST = 2, PV_BEFORE = 3, PV_AFTER = 4, PV_SPACING = 5 };
// The indent step of the indent commands and the hanging indent numbering
// gives, in design units.
enum : int32_t { TXT_INDENT_STEP = 300 };

void txtInitParaFormatMask(PARAFMTSTR* change);
void txtMergeParaFormat(const PARAFMTSTR* format, PARAFMTSTR* summary);
// The formats of the paragraphs from the start's to the end's (the end's
// left out when the end stands at its start; never the chain's end
// paragraph). 1.
int32_t txtCollectRangeParaFormats(DOCUMENTSTR* document, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                                   PARAFMTSTR* summary, int32_t first, int32_t alignmentFirst);
// The summary of the view's selection; 0 when nothing was found.
int32_t txtGetSelectionParaFormat(DOCUMENTSTR* document, VIEWSTR* view, PARAFMTSTR* summary);
// The index of format n with the change applied, interned; -1 on failure.
// With a page state, its further changes go on top: a bullet change over
// the format's bullet, the left indent (unless the change sets it) moved
// by the change of the bullet's horizontal position, at least 0.
int32_t txtApplyParaChange(DOCUMENTSTR* document, const PARAFMTSTR* change, int32_t n, int32_t hint,
                           const DLGPARASTATE* state = nullptr);
int32_t txtApplyParaChangeToRange(DOCUMENTSTR* document, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                                  const PARAFMTSTR* change, const DLGPARASTATE* state = nullptr);
// With undo (kind 6, "Format"); 1 or 0. Selected text effects and
// circular texts take the change's alignment only.
int32_t txtApplyParaChangeToSelection(VIEWSTR* view, const PARAFMTSTR* change, const DLGPARASTATE* state = nullptr);
// A text effect or a circular text takes the change's alignment when it is
// not mixed (left, right and centre become their own 0, 2 and 1; the
// other alignments do not reach them) and is laid out again. 1 when it
// took one, 0 when the object or the alignment does not apply.
struct OBJECTSTR;
int32_t txtApplyAlignmentToEffect(VIEWSTR* view, OBJECTSTR* object, const PARAFMTSTR* change);
int32_t txtApplyAlignmentToCircText(VIEWSTR* view, OBJECTSTR* object, const PARAFMTSTR* change);
// A tab stop set, moved or taken away on the ruler, as the ruler sends it
// with message 1142: its new position (TXT_RULER_NO_TAB when it was dragged
// off the ruler), its leader, and the position it had (TXT_RULER_NO_TAB
// for a new stop).
enum : int32_t { TXT_RULER_NO_TAB = 0x8000 };
struct TXTRULERTABSTR {
  int32_t position;
  int32_t leader;
  int32_t oldPosition;
};
// The ruler's tab request for the selected paragraphs, as one undo step:
// the stop of kind 0 to 3 goes into each paragraph's own stops, the one at
// the old position (within 12 units) comes out. 1 or 0 (positions
// outside the 16-bit range, a leader past 255 and kinds past 3 are
// refused).
int32_t txtApplyRulerTab(VIEWSTR* view, int32_t kind, const TXTRULERTABSTR* request);
// The paragraph controls and the horizontal ruler are refreshed when the
// program is next idle (the view's pending mark; the design views' idle
// procedure runs the refresh).
void txtQueueParaStripUpdate(VIEWSTR* view);
// Attribute commands: 0 alignment, 1 left indent, 2 first-line indent,
// 3 right indent, 4 line spacing in percent.
int32_t txtApplyParaAttribute(TEXTSTORESTR* store, VIEWSTR* view, int32_t attribute, int32_t value);
int32_t txtApplyParaStyle(DOCUMENTSTR* document, VIEWSTR* view, int32_t style);
// Commands 424 to 427: the left (first-line) indent one step in or out.
int32_t txtStepIndent(DOCUMENTSTR* document, VIEWSTR* view, int32_t outdent, int32_t firstLine);
// Command 422: a number field at the start of every selected paragraph.
int32_t txtInsertNumbering(DOCUMENTSTR* document, VIEWSTR* view);
// Command 423: bullets on or off for the selected paragraphs, the way the
// first paragraph with text (or the only one) decides: on when it has
// none. On, a paragraph takes the remembered bullet of the bullet dialog
// and its left indent moves from the old bullet's position to the new
// one's; off, it loses the bullet and its position. Undo kind 83.
int32_t txtToggleBullets(DOCUMENTSTR* document, VIEWSTR* view);
// The paragraph commands of the view dispatcher. 1 when carried out.
int32_t txtParaCommand(VIEWSTR* view, int32_t command);
