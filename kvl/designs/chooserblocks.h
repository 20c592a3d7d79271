// The background parts the new-document chooser keeps for the parts of
// its current stock (one design style block a part), and the program's
// register of the open chooser's blocks: while the chooser is open, a
// background picture that is renamed is renamed in its blocks as well.
#pragma once

#include <cstdint>

#include "gxwin/picture.h"

// The background part of a label side: its flags (MFSIDE_PICTURE, 0x1,
// while a picture is present), placement word (MFPLACE_*), scale and zoom
// in per cent, the picture, its library, its offsets and a last value
// kept 0.
struct MFSTYLEBLOCKSTR {
  uint16_t flags;
  uint16_t placement;
  int32_t scale;
  int32_t zoom;
  GXPICSTR picture;
  int32_t library;
  int32_t offset[2];
  int32_t reserved;
};
// The flags of a block given a background (picture present or not).
enum : uint16_t { MF_STYLE_BLOCK_FLAGS = 0x000C };

// The blocks of the open chooser (null and 0: none is open). The chooser
// registers its blocks as it gives a part a background and clears the
// register as it closes; the caller keeps the blocks alive meanwhile.
void mfSetOpenChooserBlocks(MFSTYLEBLOCKSTR* blocks, int32_t count);
MFSTYLEBLOCKSTR* mfOpenChooserBlocks(int32_t* count);
// A background picture was renamed from `from` to `to` (full names): each
// registered block with a picture of that name (letter case aside) names
// the new one, its data and flags kept. Answers the blocks changed; 0 for
// a missing or empty name, a new name longer than a picture name holds,
// or no open chooser.
int32_t mfBackgroundRenamed(const char16_t* from, const char16_t* to);
