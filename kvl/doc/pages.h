// Page records: one per page of the main flow in the document's page table,
// and the master pages of each page format.
#pragma once

#include <cstdint>

struct OBJECTSTR;

struct PAGESTR {
  int32_t top;               // top of the page in the continuous layout
  OBJECTSTR* firstObject;    // head (front-most) of the page's object list
  int16_t* horizontalGuides; // i16 count, then the positions; null when none
  int16_t* verticalGuides;
  int32_t value;             // stored as a signed 16-bit number
  int32_t pageFormat;        // index of the page's PAGEFMTSTR
};
