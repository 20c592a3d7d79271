// The format records that object type data embeds: border lines, shades,
// cell and frame borders, colour entries and the frame-attribute record of
// text frames and circular text.
#pragma once

#include "gxwin/colortab.h"
#include "store/fmttables.h"
#include "store/frameattrs.h"
