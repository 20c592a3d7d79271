// The design choices a new document takes from the program: the one-time
// start without a selection and the remembered background, layout and
// font applied to a document made from a stock.
#pragma once

#include <cstdint>

#include "designs/bgchoice.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct VIEWSTR;

// The choices the program remembers for new documents; null or empty
// members are not remembered.
struct WINDESIGNDEFAULTS {
  const char16_t* background;         // full name of the last layout background
  const char16_t* backgroundRelative;  // its path below the background folder it came from
  const char16_t* layout;             // name of the last layout chosen
  const char16_t* font;               // name of the last font chosen
};
// Fills the record; 0 when nothing is remembered.
using WINDESIGNDEFAULTSPROC = int32_t (*)(WINDESIGNDEFAULTS* out);

// The program installs where the remembered choices come from (null: none,
// as in a program without the application frame).
void winSetDesignDefaultsSource(WINDESIGNDEFAULTSPROC source);

// The one-time switch read at start-up: the next new document window starts
// with nothing selected. Taking it clears it.
void winSetNoSelectionOnce(int32_t on);
int32_t winTakeNoSelectionOnce();

// Applies the remembered choices to every layout of the view's layout set:
// the background on the front and back of each layout's designs, the
// layout and the font to every block by name. The view's current layout
// and block are 0 afterwards. Non-zero when any of the three was applied.
int32_t winApplyDefaultDesignChoices(VIEWSTR* view, DOCUMENTSTR* document);
