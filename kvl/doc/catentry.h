// The head of a catalogue entry, shared by the catalogues (stocks) and the
// embedded stocks of a layout set, whose entries begin with it so that
// listed embedded stocks can be handled as catalogue items.
#pragma once

#include <cstdint>

// Kinds of catalogue entries.
enum : int32_t {
  CATENTRY_STOCK = 0,     // a stock of a stock file
  CATENTRY_USER = 1,      // a user template file
  CATENTRY_ONLINE = 2,    // a template file of the online design service
  CATENTRY_DESIGN = 4,    // an adaptive design
  CATENTRY_ALIAS = 6,     // a stock-file alias
  CATENTRY_EMBEDDED = 7,  // a stock embedded in the document (never in a catalogue)
};

// The head every entry begins with. Offsets name texts in pool 0 of the
// entry's catalogue; -1 is none.
struct CATENTRYSTR {
  int32_t nameOffset;  // kind 0: the stock reference text; else the source's file title
  void* item;          // the tree item that holds the entry
  int32_t kind;        // CATENTRY_*
  uint32_t flags;      // bit 0 a Personal Favorite; bit 1 found by the last check
  uint32_t writeTime[2];  // low, high: last-write time of the source file
  uint32_t fileSize[2];   // low, high
};
