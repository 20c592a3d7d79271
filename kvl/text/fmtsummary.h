// Format summaries over a run of paragraphs: gathered from one chain and
// applied to another, so that a text that replaces another keeps the
// formats the paragraphs of the old one agreed on.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/textstore.h"

struct DLGPARASTATE;
struct DOCUMENTSTR;

// Gather flag: the alignment of the first paragraph stands for the run
// (never mixed).
enum : int32_t { TXT_GATHER_ALIGN_FIRST = 1 };

// The paragraph formats of the paragraphs from start's to end's, both
// included (a null end: to the chain's last paragraph), merged into
// summary: a field the paragraphs do not agree on holds its mark (0x8000,
// 255, a mixed bit). 0, summary unchanged, when no paragraph of the run
// has a format of the document's table.
int32_t txtGatherParaFormats(DOCUMENTSTR* document, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                             PARAFMTSTR* summary, int32_t flags);
// The character formats of the text from start to end (a null end: to the
// end of the chain), merged the same way. 0 when there is no text run.
int32_t txtGatherCharFormats(DOCUMENTSTR* document, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                             CHARFMTSTR* summary);
// Every paragraph from start's to end's, both included (a null end: to the
// chain's last paragraph), takes the summary's fields that are not mixed;
// with state, its character change goes over each paragraph's default
// character format. 1; 0 when a format cannot be added to the document's
// tables, and then no paragraph has changed.
int32_t txtApplyFormatSummary(DOCUMENTSTR* document, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                              const PARAFMTSTR* summary, const DLGPARASTATE* state);
