// Paragraph style propagation: a redefined paragraph style reaches every
// paragraph format that uses it (fields that had the style's old value
// take the new one; fields set apart keep theirs) and every style based on
// it (the groups the derived style does not set itself follow, down every
// level; a cycle of styles is visited once).
#pragma once

#include <cstdint>

#include "doc/fmttables.h"

struct DOCUMENTSTR;

// Propagates the redefinition of style s, whose paragraph format is about
// to become *format. 1, or 0 when a format cannot be interned (what was
// changed so far stays). Marks the styles it visits with STYLE_MARK; the
// caller clears the marks.
int32_t stylePropagate(DOCUMENTSTR* document, int32_t style, const PARAFMTSTR* format);
// A format that uses the style: each field equal to the old format's
// takes the new format's; a character format of its own keeps what it set
// apart. 1, or 0 when a character format cannot be interned.
int32_t styleApplyToFormat(DOCUMENTSTR* document, const PARAFMTSTR* oldFormat, const PARAFMTSTR* newFormat,
                           PARAFMTSTR* format);
// A derived style's format: each group the first mask leaves clear takes
// the new format's; with mask bit 0x80 the character format is rebuilt
// keeping the fields of the second mask. 1 or 0.
int32_t styleApplyToDerived(DOCUMENTSTR* document, const PARAFMTSTR* newFormat, PARAFMTSTR* derived,
                            uint32_t paraMask, uint32_t charMask);
