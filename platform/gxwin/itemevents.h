// Scripted double clicks and key presses on owner-drawn dialog items
// (gxwin/dlgitemevents.h), for the dialog runner.
#pragma once

#include <cstdint>
#include <string>

#include "gxwin/gxwin.h"

namespace gxw {
// One "double" or "key" action on item `index` of a running dialog, told
// to its procedure; ownerDrawn says whether the item is drawn by it (only
// such items hear the events). Traced as the other actions are.
void RunItemEvent(HWND dialog, const std::string& name, GXGENDLGPROC proc, GXGENDIALOGSTR* items, int32_t count,
                  intptr_t state, int32_t index, bool key, int64_t value, bool ownerDrawn);
}  // namespace gxw
