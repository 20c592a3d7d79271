// The design side an object of an adaptive design belongs to, and the
// colours that side gives the objects generated for it.
#pragma once

#include <cstdint>

struct LABELDESIGNSTR;
struct OBJECTSTR;
struct VIEWSTR;

// The design row of the design cell that a generated second-layer object
// belongs to, with the side (0 front, 1 back) whose page holds the object;
// null when the object is not generated, the view's document is not a label
// document with a layout set, no side's page is the object's, or that side
// does not colour its objects.
LABELDESIGNSTR* mfObjectSideRow(VIEWSTR* view, const OBJECTSTR* object, int32_t* side);
