// A layout's label templates are the appearance records of the stock it
// was installed from: the same sheet and labels, each with its own sheet
// artwork and its own colour and artwork per label part.
#pragma once

#include <cstdint>

struct BLOCKDEFSTR;
struct LAYOUTSETSTR;
struct STKAPPEARPART;

// Gives every block of the layout the colour and artwork that label
// template n (its stock's appearance record n, counted from 0) has for the
// block's part, and the sheet that template's artwork. The template number
// itself is stored by the caller (mfLayoutPaperBrush). 1 when applied; 0,
// and nothing changed, without a layout, its stock, or such a template.
int32_t stkApplyLabelTemplate(LAYOUTSETSTR* set, int32_t layout, int32_t n);

// Gives a block the colour of its part's entry in an appearance record:
// the entry's red, green and blue, white when all three are 0 (a part
// without a colour). The block's colour counts as set either way.
void stkTakePartColour(BLOCKDEFSTR* block, const STKAPPEARPART& part);
