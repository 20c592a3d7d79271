// Helpers shared by the layout machine's source files.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "gxwin/gdi.h"
#include "text/layout.h"

// Table look-ups: null when the index does not resolve.
const TABLISTSTR* txtTabList(const DOCUMENTSTR* document, int32_t index);
const SECTIONFMTSTR* txtSection(const DOCUMENTSTR* document, int32_t index);
SECTIONFMTSTR* txtSectionMutable(DOCUMENTSTR* document, int32_t index);
PAGEFMTSTR* txtPageFormat(DOCUMENTSTR* document, int32_t index);

// Measuring: the document's context, the format's font selected (skipped
// while it already is), the advance of one unit in it (never negative).
HDC txtMeasuringDC(const DOCUMENTSTR* document);
int32_t txtSelectMeasure(DOCUMENTSTR* document, int32_t format);
int32_t txtUnitWidth(GXCHAR unit);
void txtForgetMeasure();

// The extent of an inline object element: width, height, placement kind,
// and whether it is a table row (which ends the stretch).
struct TXTINLINEEXTENT {
  int32_t width, height, kind;
  bool isTable;
};
void txtInlineExtent(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, uint32_t offset,
                     TXTINLINEEXTENT* out);

int32_t txtBreakStretch(TEXTSTORESTR* store, TXTSTRETCH* stretch, int32_t columnLeft, int32_t* ascent,
                        int32_t* descent, int32_t* hang, bool several);

// The layout machine resuming at its cursor: the objects floating in the
// cursor's layout entry that were placed from a line at or after the cursor
// (a later paragraph, or the cursor's own at a line not before the
// cursor's) leave the front of the entry's list; those placed before stay.
void txtTrimAnchoredObjects(TEXTSTORESTR* store);
