// Playlist fields of documents older than format 8.2, brought to the
// current field numbers (per the document's older playlist kind) and names.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct OBJECTSTR;
struct PARAGRAPHSTR;

// An old field number in today's numbering for a playlist kind (1 data, 2
// audio): old numbers 0 to 10 move, others and other kinds keep theirs.
int32_t plLegacyFieldNumber(int32_t kind, int32_t old);
// Every playlist field of the paragraph renumbered, its shown name written
// again as "{name}" where it fits. 1.
int32_t plRenumberLegacyFields(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph);
// One object: the paragraphs of a text frame (shown and kept chains) and
// of a table's cells, each member of a group, the two strings of a text
// effect or circular text. 1; 0 when a string could not be converted (it
// is then null).
int32_t plConvertLegacyFields(DOCUMENTSTR* document, OBJECTSTR* object);
