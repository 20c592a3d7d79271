// The editing target of the board view's current design cell, the check
// a switch to the text tool goes through, and the page objects grouped by
// design cell.
#pragma once

#include <cstdint>

struct LAYOUTSETSTR;
struct VIEWSTR;

// The editing target of the view's current cell: a story of the cell that
// the view edits stays the target (1 in the text tool, else when its
// outermost owner could be selected); otherwise the first object of the
// cell's page that belongs to the design is selected (its text frame or
// table first in order). A selected frame or table is laid out again
// first. With `a` set the view scrolls to a newly selected target (the
// moves to a cell pass 1, 1); the text tool's check passes 0, 0 and leaves
// the view where the user scrolled it. 1 when a target is selected, else 0.
int32_t mfSelectDesignCell(LAYOUTSETSTR* set, VIEWSTR* view, int32_t a, int32_t b);
// Nothing selected, the main story edited, and (outside the object tools)
// the pointer tool with both rulers redrawn. 0.
int32_t mfResetDesignSelection(VIEWSTR* view);
// Whether the view may switch to tool `mode`. Only the text tool (1) in a
// label document, asked from a view outside tool modes 2 and 3, is
// checked: a locked layout (layout set flag 0x2), or a cell without a
// target (mfSelectDesignCell, skipped while design choices are applied),
// resets the selection and refuses (0). Everything else: 1.
int32_t mfCheckTextMode(VIEWSTR* view, int32_t mode);
// Regroups the object lists of every page: on each page the objects of
// each cell (layout, block, design row) follow one another, cells in the
// order of layouts, blocks and rows, each keeping its objects' order;
// objects of no cell of the page come after them in their order. A
// page's design index is its index divided by the layout's sides; the rows
// of a block start at its label count times that index. The caller hides
// the view's selection display first. 1 (0 without a document).
int32_t artSortPageObjects(LAYOUTSETSTR* set);
// 1 when layout `layout` has two sides or more and the back side's page of
// the design holds an object of the cell (layout, block, design); else 0.
int32_t artPageHasCellObjects(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design);
