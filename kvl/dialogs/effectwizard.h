// The text effect wizard (command 204, dlgTextEffectWizard in
// doc/fieldservices.h): its pages, their items and buttons.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// The pages: the shape page, the appearance page and the text page.
enum : uint32_t { EWZ_SHAPE_PAGE = 2161, EWZ_STYLE_PAGE = 2162, EWZ_TEXT_PAGE = 2164 };
enum : int32_t { EWZ_TEXT_UNITS = 512 };
// Items of the pages. The chooser (the shape gallery on the shape page,
// the appearance gallery on the appearance page) is item 5; the text
// page adds the mode check, the size, the preview, the text and the
// face's styles. The face and the alignment show on every page.
enum : int32_t {
  EWI_MODE = 0, EWI_FONT = 1, EWI_SIZE = 2, EWI_PREVIEW = 3, EWI_CHOOSER = 5, EWI_TEXT = 11, EWI_STYLE = 12,
  EWI_ALIGN = 14, EWI_COUNT = 15,
};
// Buttons: Back on every page, the shape page's two views, the
// appearance page's five offers (text fill, outline, shadow, border,
// background: each turns over whether the chooser offers a different
// one), the text page's field button.
enum : int32_t {
  EWC_BACK = 3, EWC_FIRST_VIEW = 26, EWC_SECOND_VIEW = 27, EWC_FIRST_OFFER = 12, EWC_FIELD = 42,
};

// A rectangle fitted into an area: one larger than the area shrinks,
// keeping its proportions; one reaching past the area's right or bottom
// edge (or starting before its left or top) moves back inside.
RECT dlgFitRectInto(RECT rect, const RECT& area);
