// The new-document chooser's parts: the per-part template settings of the
// current entry's stock, read when the entry changes and saved after OK
// (STKCHOOSERPARTSPROC of stocks/chooser.h).
#pragma once

#include <cstdint>

struct MFSTYLEBLOCKSTR;
struct PLSECTIONSTR;
struct STKCHOOSERSTATE;

void appChooserParts(STKCHOOSERSTATE* state, int32_t command);

// The chooser's three sample lists, the playlist texts of data resources
// 1039, 1021 and 1020 (in this order), read into a pool of their own; a
// list whose resource is missing stays empty. Answers how many were read.
// stkFreeChooserPool frees them (the parts' FREE does as well).
enum : int32_t { STK_CHOOSER_SAMPLE_LISTS = 3 };
int32_t stkLoadChooserLists(STKCHOOSERSTATE* state);
void stkFreeChooserPool(STKCHOOSERSTATE* state);
// A sample list by its place (0 to 2) and its section count; null when
// it was not read.
const PLSECTIONSTR* stkChooserSampleList(const STKCHOOSERSTATE* state, int32_t list, int32_t* count);
// The sample list a part of the current entry's stock shows: 1020 when
// part 0's adaptive design is of kind 3, 1021 for kind 4, else none.
const PLSECTIONSTR* stkChooserPartSamples(const STKCHOOSERSTATE* state, int32_t part, int32_t* count);

// Gives a part (0 to 24) its background: its block gets the flags 0xC,
// loses the natural-size placement bit, takes the placement, scale and
// zoom the picture's name carries, no library and no offsets, and the
// chooser's blocks are registered as the open chooser's (designs/
// chooserblocks.h) until the chooser closes. The picture of that name is
// loaded; when it loads it is the block's (picture present, 0x1), else the
// part has no picture.
void stkChooserSetBackground(STKCHOOSERSTATE* state, const char16_t* pictureName, int32_t part);
// A part's block (0 to 24), null for another part or no parts record.
const MFSTYLEBLOCKSTR* stkChooserStyleBlock(const STKCHOOSERSTATE* state, int32_t part);
