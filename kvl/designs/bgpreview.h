// Previews of backgrounds in the background browser: each picture drawn in
// a cell in the shape of the label it is for (placed as its name or the
// default placement says), from a reduced copy of the picture kept for the
// run of the program.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/picture.h"

// The label the previews are drawn for, in design units.
struct ARTPREVIEWSTR {
  int32_t labelWidth = 0, labelHeight = 0;
  int32_t bleed = 0;       // added on every side
  int32_t inset = 0;       // taken off every side (used when non-zero)
  int32_t disc = 0;        // the label is a disc
  int32_t hole = 0;        // the disc's centre hole, diameter
  int32_t askPlacement = 1;  // place the picture as its name says
};

// Largest side of the kept copies, in pixels.
enum : int32_t { ART_THUMB_PIXELS = 128 };

// The kept reduced copy of a picture file (made at its first use and again
// when the file changed), or null for a file that is no picture that can be
// read: that one is noted once on standard error and drawn as nothing.
const GXPICPREVIEW* artBackgroundThumbnail(const char16_t* path);
// Drops every kept copy.
void artForgetThumbnails();
// Draws the picture of `path` into the cell in the label's shape; the kept
// copy stands for the picture unless it is tiled. 1 when drawn, 0 when the
// picture cannot be drawn (the cell keeps the label's empty shape).
int32_t artDrawBackgroundPreview(HDC dc, const RECT* cell, const char16_t* path, const ARTPREVIEWSTR* context);
