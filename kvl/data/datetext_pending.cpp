// Stand-ins for the date and number texts until their locale formatting is
// built: a date reads as an empty text and a number text stays ungrouped.
#include "data/datetext.h"

void mrgFormatDate(GXSTR buffer, int32_t size, int32_t) {
  if (buffer && size > 0) buffer[0] = 0;
}

void mrgGroupDigits(GXSTR, int32_t) {}
