// The pending preview text of a document: a text that asks the next Save
// As dialog of the document to preview the file it names at once, before
// the user picks one. Kept beside the document record, dropped when the
// document is cleared or freed; user-interface thread only.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;

// Gives the document its pending preview text (null or empty: none);
// 0 when it cannot be kept.
int32_t winSetPendingPreviewText(DOCUMENTSTR* document, const char16_t* text);
// The document's pending preview text, or null; valid until it is set
// again, dropped or the document is cleared.
const char16_t* winPendingPreviewText(const DOCUMENTSTR* document);
// Frees the document's pending preview text and clears it.
void winDropPendingPreviewText(const DOCUMENTSTR* document);
