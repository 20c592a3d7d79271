// M4A files: the play time of their track header (in the movie header's
// time scale) and the metadata items of
// their "ilst" atom (title, artist, album, composer, year, encoder, genre
// number and the cover picture's place).
#pragma once

#include <cstdint>
#include <string>

namespace itunes {

struct M4aTags {
  std::u16string path, title, artist, composer, coverPath, year, encoder, album, genre;
  uint64_t coverOffset = 0, coverLength = 0;
  int32_t genreNumber = 0;
  int32_t seconds = 0, minutes = 0;
};

// The ID3v1 genre name of number n (0 to 125), else "".
const char16_t* GenreName(int32_t n);

// Reads a file's tags; false when it is no M4A file (another brand, no
// "moov") or neither a track header nor the metadata could be read.
bool m4aReadTags(const std::u16string& path, M4aTags* tags);
// The same over bytes in memory (the path is only recorded).
bool m4aReadTags(const uint8_t* data, size_t size, M4aTags* tags);

}  // namespace itunes
