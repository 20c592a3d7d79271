// What the format strips last showed, forgotten from outside: the next
// update of the character controls sends it again even when the selection
// still has the same value.
#pragma once

// The point size (after the size boxes were emptied and may be used again).
void txtForgetStripSize();
// The text colour.
void txtForgetStripColour();
