// The party sample (samples/party.kvd): a project made from a design of
// the shipped catalogue as a user makes one. The "Birthday" design on the
// disc label of the two-up disc sheet and on the jewel case's insert and
// tray card, the title typed and the first colour scheme chosen, the
// design's clip art in its picture part, and the party's playlist (a
// playlist file written beside the project) imported into every label, as
// Import Playlist reads it.
#pragma once

#include <string>

namespace party {

// The design every label takes, and the playlist file's name beside the
// project.
inline const char* const kDesign = "birthday";
inline const char* const kPlaylistFile = "party.plv";

// Writes the sample as `name` (in the current folder) and its playlist
// file beside it, the designs read from the program's template folder.
// Empty on success, else why it could not be written.
std::string WriteParty(const std::string& name);

}  // namespace party
