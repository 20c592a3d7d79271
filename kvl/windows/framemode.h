// The text frame mode commands of the view (695, 696, 697): the two-bit
// mode field of a selected text frame's flags.
#pragma once

#include <cstdint>

struct VIEWSTR;
struct OBJECTSTR;

enum : uint32_t { WIN_FRAME_MODE_FIRST = 695, WIN_FRAME_MODE_LAST = 697, WIN_FRAME_MODE_MASK = 0x000C };

// When the view's current object is a selected text frame: its mode field
// (flags bits 2-3) becomes 4, 8 or 12 for command 695, 696 or 697, or is
// cleared when it already held that value. 1 when a frame was changed.
int32_t winSetFrameModeBits(VIEWSTR* view, uint32_t command);
// The mode field a command sets: 4, 8 or 12; 0 for other commands.
uint32_t winFrameModeOfCommand(uint32_t command);
// Whether an object is a plain picture: a picture whose image is not
// taken from a merge field (the transparency tool and the menu state).
int32_t winIsPlainPicture(const OBJECTSTR* object);
