// Choosing the background of a design side: a picture installed (or
// removed) with its placement taken from its name, carried over to the
// matching sides of linked blocks, remembered for new documents, and the
// colour scheme applied again; the colour-scheme override of a design.
#pragma once

#include <cstdint>

struct BLOCKSTR;
struct LABELDESIGNSTR;
struct LAYOUTSETSTR;
struct MFDESIGNSTR;
struct VIEWSTR;

// Installs a background on one side of a row. A null or empty path, or a
// file that does not exist, removes the picture. Unless `keep` is set (or
// the side keeps its placement, bit 0x80), placement, brightness, scale
// and zoom come from the picture's name and the offsets are reset. 1, or
// 0 when the picture could not be loaded.
int32_t mfApplyBackgroundChoice(LAYOUTSETSTR* set, MFDESIGNSTR* adaptive, BLOCKSTR* block, int32_t blockIndex,
                                LABELDESIGNSTR* row, int32_t side, const char16_t* path, uint16_t placement,
                                int32_t scale, int32_t zoom, int32_t dataPosition, int32_t brightness, int32_t keep,
                                const int32_t* offsets, int32_t layout);
// The entry of every background command: with linked blocks a layout
// background (or a removal) goes first to the matching sides of the other
// blocks, each keeping its own placement; then to the given side. 0 when
// the block index is negative, else as mfApplyBackgroundChoice.
int32_t mfSetBackground(LAYOUTSETSTR* set, MFDESIGNSTR* adaptive, BLOCKSTR* block, int32_t blockIndex,
                        LABELDESIGNSTR* row, int32_t side, const char16_t* path, uint16_t placement, int32_t scale,
                        int32_t zoom, int32_t dataPosition, int32_t brightness, int32_t keep, const int32_t* offsets,
                        int32_t layout);
// The same on side `side` of the view's current design, with the placement
// the picture's name gives (scale and zoom 100). 1 when installed.
int32_t mfSetBackground(VIEWSTR* view, LAYOUTSETSTR* set, int32_t side, const char16_t* path);
// The background of another block that matches a layout background: the
// picture of the same display name in the same folder below one of that
// block's background folders (the last folder with a match wins), else
// the path itself. result holds 261 units.
void mfFindBackgroundFile(VIEWSTR* view, LAYOUTSETSTR* set, int32_t block, const char16_t* path,
                          const char16_t* relativeFolder, const char16_t* displayName, char16_t* result,
                          int32_t layout);
// The colour-scheme override of the view's current design: -1 "dark", 0
// "other", 1 "light", 2 "nobackground", any other value automatic. 0 when
// the view's block is missing or has no adaptive design.
int32_t mfSetColourScheme(VIEWSTR* view, LAYOUTSETSTR* set, int32_t scheme);
