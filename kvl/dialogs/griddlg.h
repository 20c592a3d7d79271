// The grid dialog (command 561): the document's grid spacing, the
// distance within which objects snap to guides, and whether object
// centres snap to guides too.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct VIEWSTR;

enum : uint32_t { DLG_GRID = 2032 };
// Items of dialog 2032: the horizontal and vertical spacing (design
// units), the snap distance (pixels) and the centre check box.
enum : int32_t { GRI_STEP_X = 0, GRI_STEP_Y = 1, GRI_SNAP_DISTANCE = 2, GRI_SNAP_CENTRES = 3, GRI_COUNT = 4 };
// The snapping flag of the document's view flags that makes object
// centres snap to guides (bit 0, snapping to guides itself, is command
// 560's).
enum : uint16_t { DOC_SNAP_CENTRES = 0x0002 };

// On OK the three numbers are stored (a value outside an item's bounds is
// brought into them), the centre flag set or cleared and the document
// marked changed: 1. Cancelled, or without the template: 0, nothing
// changed.
int32_t dlgGridDialog(DOCUMENTSTR* document, VIEWSTR* view);
