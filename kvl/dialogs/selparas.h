// The paragraph formats a paragraph page summarises: in a cell selection
// every cell of the selected rectangle (rows and columns put in order and
// held to the grid; a cell without text gives the format its text will
// take, a cell with text each of its paragraphs, a nested table all of its
// cells), else each paragraph of the selection widened to whole
// paragraphs.
#pragma once

#include <cstdint>
#include <functional>

struct DOCUMENTSTR;
struct PARAFMTSTR;
struct TEXTPOSSTR;
struct VIEWSTR;

// The view's text selection widened to whole paragraphs: *first at the
// start of the first selected paragraph, *end at the start of the
// paragraph after the last one (a selection that ends exactly at the
// start of a later paragraph does not take that paragraph in; after the
// chain's last paragraph, at that paragraph's end). 0 without a
// selection (both cleared).
int32_t dlgParagraphRange(VIEWSTR* view, TEXTPOSSTR* first, TEXTPOSSTR* end);

// Calls visit with each format in selection order (formats outside the
// document's table are passed over); answers how many were visited.
int32_t dlgForEachSelectedParaFormat(DOCUMENTSTR* document, VIEWSTR* view,
                                     const std::function<void(const PARAFMTSTR&)>& visit);
