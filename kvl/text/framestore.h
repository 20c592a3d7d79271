// Text stores owned by objects: freeing a store with its paragraphs and
// layout table, and placing a frame's text area.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;

// Frees a store's paragraphs, its layout table and the store record.
void txtFreeStore(TEXTSTORESTR* store);
// Frees a text frame's store when the frame shows entry 0 of it.
void txtFreeFrameStore(DOCUMENTSTR* document, OBJECTSTR* frame);
// Places the frame's text area: the layout entry the frame shows takes the
// content rectangle (moved by the origin of an enclosing text), the text
// width (the width limit under width fitting) and the height the fitting
// mode gives, with the text margins; the text is laid out again from the
// top. Returns 1 (0 for a frame without a store).
int32_t txtPlaceFrameText(OBJECTSTR* frame, int32_t force);
// 1 for the document's main flow, or for the story of a text frame whose
// two locks are clear; 0 for any other store (a locked frame's, a cell's).
int32_t txtStoreIsPlainFlow(const TEXTSTORESTR* store);
