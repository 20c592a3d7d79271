// Discs through the system's CD library (libcdio), loaded by name at first
// use: a drive's device or a disc image (a CUE sheet with its data file, a
// TOC file, an NRG image) opens the same way. Every entry point the layer
// needs must be in the library, else it is let go and the next use tries
// again; without the library nothing opens.
#pragma once

#include "kvos/api.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvos {

struct CdDisc;

// One track of a disc's table of contents: its number, whether it holds
// audio, its first sector counted from the disc's sector 0 (two seconds
// after the disc's start) and its length in sectors of 1/75 s.
struct CdTrack {
  int32_t number;
  bool audio;
  int32_t start;
  int32_t sectors;
};

// The largest number of tracks a disc holds.
constexpr int32_t kCdMaxTracks = 99;

// Opens a drive's device or a disc image; null when the library or the
// disc is missing.
KVOSAPI CdDisc* CdOpen(const std::string& source);
KVOSAPI void CdClose(CdDisc* disc);
// The tracks in disc order. False, with no track, when the table of
// contents cannot be read or does not hold together: no track or more than
// 99, a start that is missing, behind the one before it or past the
// lead-out.
KVOSAPI bool CdReadTracks(CdDisc* disc, std::vector<CdTrack>* tracks);
// The disc's CD-Text: the packs as the drive gives them (raw, with their
// 4-byte head whose length counts the whole data), or, where the disc
// offers no packs (images), the texts the library read itself: title and
// performer of the disc (index 0) and of each track. False when it has
// neither.
KVOSAPI bool CdReadText(CdDisc* disc, std::vector<uint8_t>* raw,
                        std::vector<std::pair<std::string, std::string>>* parsed);

}  // namespace kvos
