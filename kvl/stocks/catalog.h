// Catalogues: the designer's indexes of label sources. This header holds
// the entry records (the payload of a catalogue tree's selectable items),
// the table of the six catalogues with their string pools, and the path of
// an entry's source. Members are listed in their fixed order.
#pragma once

#include <cstdint>

#include "doc/catentry.h"
#include "gxmemman/gxbase.h"

struct GXHLIST;

// Kinds 0 and 6. A kind 6 entry fills only the head and indexValue.
struct CATSTOCKENTRYSTR {
  CATENTRYSTR head;
  int32_t description;  // pool 1 offset
  int32_t printAddOn;   // pool 2 offset of the print add-on pair
  int32_t keywords;     // pool 3 offset
  GXCHAR designSet[32];
  uint16_t directoryFlag;
  uint16_t indexValue;  // kind 0: the id index's value; kind 6: the variant the alias names
  int16_t variant;
  uint32_t aliasValue;
};

// Kinds 1 and 2.
struct CATTEMPLATEENTRYSTR {
  CATENTRYSTR head;
  int32_t path;         // pool 1 offset of the template file's full path
  int32_t stockOffset;  // file offset of the stock of its first layout (0 none)
  uint16_t hasDesigns;
};

// Kind 4.
struct CATDESIGNENTRYSTR {
  CATENTRYSTR head;
  uint16_t preference;  // among designs of its type, higher first (default 100)
  uint16_t type;        // the design's type key, 0 suits any type
};

// Kind 3: never made by the program; its stored form is still known.
struct CATSPAREENTRYSTR {
  CATENTRYSTR head;
  int32_t values[2];
};

// One string pool: bytes addressed by offset from their start.
struct CATPOOLSTR {
  uint8_t* data;
  uint32_t size;
};

enum { CAT_KINDS = 6, CAT_POOLS = 4 };

struct CATALOGSTR {
  GXHLIST* tree;
  int32_t selfListing;  // kind 0: entry names are stock references
  GXCHAR indexName[261];
  GXCHAR folder[261];     // ends in a separator
  GXCHAR extension[257];  // with its dot
  CATPOOLSTR pools[CAT_POOLS];
  uint16_t poolCount;
  int32_t (*addEntries)(int32_t kind, const GXCHAR* path, uint32_t timeLow, uint32_t timeHigh, uint32_t sizeLow,
                        uint32_t sizeHigh);
  uint16_t invalid;
  int16_t nameId;
  int32_t (*build)(int32_t kind);
  // Optional: 0 for an entry the catalogue no longer offers (catPostProcess
  // takes it out of the tree).
  int32_t (*entryCheck)(const CATENTRYSTR* entry);
};

// The catalogue of a kind (0 to 5), or null. The records are empty until
// the catalogues are defined.
CATALOGSTR* catCatalogue(int32_t kind);

// Grows pool `pool` of a catalogue by byteCount bytes (the first block from
// the memory pool of the catalogue's tree list, which must exist), copies
// source there when given, and answers the offset of the new bytes; -1 for
// 0 bytes, a pool beyond the catalogue's, no tree or no memory.
int32_t catPoolAppend(CATALOGSTR* catalogue, int32_t pool, uint32_t byteCount, const void* source);
// Frees one pool and leaves it empty; catPoolFreeAll frees every pool. A
// catalogue's pools are freed before its tree list, whose memory they use.
void catPoolFree(CATALOGSTR* catalogue, int32_t pool);
void catPoolFreeAll(CATALOGSTR* catalogue);

// The terminated UTF-16 text at a byte offset of a catalogue's pool; null
// for -1, for an offset outside the pool and for a text that does not end
// inside it.
const GXCHAR* catPoolText(int32_t kind, int32_t pool, int32_t offset);

// The full path of an entry's source into out (cut at length): for
// catalogue 0 and entry kind 6, which uses catalogue 0, the name itself;
// for the other catalogues the catalogue's folder, the name and the
// catalogue's extension. 0 for no name or no catalogue of that kind.
int32_t catCataloguePath(int32_t kind, const GXCHAR* name, GXCHAR* out, int32_t length);
