// Pictures put into the current design: the size rules, fitting into the
// label and the insertion request.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct VIEWSTR;
struct GXPICSTR;

// An insertion: the top-left corner relative to the label's, the size in
// design units (0 in either: the size rules), the file, whether it is a
// temporary copy, and the two options of the picture object.
struct ARTINSERTSTR {
  int32_t x, y, width, height;
  const char16_t* path;
  int32_t temporary, firstOption, secondOption;
};

// Fits the rectangle into the bounds (keeping its proportions when asked)
// and moves it left and up until it no longer sticks out.
void artFitRect(RECT* rect, const RECT* bounds, int32_t keepAspect);
// The design size of a picture: its pixels at its resolution (300 dots per
// inch without one), and when the two sides together are under two or
// over four inches, the shorter side one inch and the longer in proportion.
void artPictureSize(int32_t pixelWidth, int32_t pixelHeight, int32_t resolutionX, int32_t resolutionY, int32_t* width,
                    int32_t* height);
// 1 when the picture was inserted into the view's current design side.
int32_t artInsertPicture(VIEWSTR* view, const ARTINSERTSTR* request);
// The picture object of a loaded picture record for rect (design units,
// kept as it is) on page of the view's current design cell: the first
// option keeps its data in the document, the second makes it fill its
// frame; a merge reference (from the document's main pool, or null) goes
// with it. Linked, drawn, selected as one "New Object" undo step, with the
// text around it flowed again. 1 made, 0 failed (the merge text is then
// freed).
int32_t artCreatePictureObject(VIEWSTR* view, GXPICSTR* picture, const RECT* rect, int32_t page, int32_t firstOption,
                               int32_t secondOption, char16_t* mergeText);
