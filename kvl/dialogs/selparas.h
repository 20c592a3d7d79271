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
struct VIEWSTR;

// Calls visit with each format in selection order (formats outside the
// document's table are passed over); answers how many were visited.
int32_t dlgForEachSelectedParaFormat(DOCUMENTSTR* document, VIEWSTR* view,
                                     const std::function<void(const PARAFMTSTR&)>& visit);
