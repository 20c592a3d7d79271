// Cropping pictures: the crops are four fractions of the image in 1/10000
// (GXPICSTR::crop: left, top, right, bottom of the image itself; a picture
// mirrored left to right shows its left crop on the right).
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct GXPICSTR;

// The whole image's rectangle on the page for a picture whose shown part
// is `shown`: grown by the crops. 0 when the crops leave nothing shown (or
// the object is no picture); without an image record the shown rectangle.
int32_t objPictureFullRect(const OBJECTSTR* picture, const RECT* shown, RECT* full);
// The same for an image record (the picture a picture object shows).
int32_t objImageFullRect(const GXPICSTR* image, const RECT* shown, RECT* full);
// Takes `rect` as the new shown part of the whole image `full`: an edge
// outside the image stops on it, the crops follow (at least 1 % of the
// image stays shown in each direction) and `rect` is corrected to what is
// shown. 0 when the picture has no image record.
int32_t objCropToFull(OBJECTSTR* picture, const RECT* full, RECT* rect);
// A resize of a picture with Ctrl alone: the new content rectangle is
// taken as a new crop of the image and corrected in place (quarter-turned
// pictures in the turned form the resize gives, its first corner first).
// A rectangle that keeps none of the content's edges moves the picture
// and leaves its crops. 1, or 0 when it cannot be cropped (no image, or
// crops that leave nothing).
int32_t objCropPicture(DOCUMENTSTR* document, OBJECTSTR* picture, RECT* rect);
