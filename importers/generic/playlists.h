// M3U and PLS playlist files: the track paths they list, made absolute
// against the list's own folder.
#pragma once

#include <string>
#include <vector>

namespace generic {

// Playlist files larger than this are refused.
constexpr size_t kMaxPlaylistBytes = 16u << 20;

// The raw paths of a playlist's text: PLS when its "playlist" section gives
// a NumberOfEntries of 1 or more (the File1..FileN values, empty ones
// left out), else M3U (lines trimmed; empty lines and "#" lines skipped;
// lines of at most 255 characters, a longer one going on as the next).
std::vector<std::u16string> genParsePlaylistText(const std::string& bytes);

// The paths of a playlist file, each made absolute against the list's
// folder; false when the file cannot be read.
bool genReadPlaylistFile(const std::u16string& path, std::vector<std::u16string>* paths);

}  // namespace generic
