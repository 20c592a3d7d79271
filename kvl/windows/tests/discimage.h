// Disc images for the disc import's tests: a CUE sheet and its raw data
// file (sectors of 2352 bytes, 75 a second), each track audio or data, with
// CD-Text lines as the sheet writes them.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace discimage {

struct Track {
  Track(int s, bool a = true, std::string t = "", std::string p = "")
      : seconds(s), audio(a), title(std::move(t)), performer(std::move(p)) {}
  int seconds;
  bool audio;
  std::string title;      // CD-Text TITLE, none when empty
  std::string performer;  // CD-Text PERFORMER, none when empty
};

// Writes dir/name.cue and dir/name.bin; the sheet's path. The disc's own
// title and performer come first when given.
inline std::string Write(const std::string& dir, const std::string& name, const std::vector<Track>& tracks,
                         const std::string& title = "", const std::string& performer = "") {
  std::ofstream bin(dir + "/" + name + ".bin", std::ios::binary);
  const std::string sector(2352, '\0');
  std::string cue;
  if (!performer.empty()) cue += "PERFORMER \"" + performer + "\"\n";
  if (!title.empty()) cue += "TITLE \"" + title + "\"\n";
  cue += "FILE \"" + name + ".bin\" BINARY\n";
  int at = 0;
  for (size_t t = 0; t < tracks.size(); ++t) {
    char line[160];
    std::snprintf(line, sizeof line, "  TRACK %02zu %s\n", t + 1, tracks[t].audio ? "AUDIO" : "MODE1/2352");
    cue += line;
    if (!tracks[t].title.empty()) cue += "    TITLE \"" + tracks[t].title + "\"\n";
    if (!tracks[t].performer.empty()) cue += "    PERFORMER \"" + tracks[t].performer + "\"\n";
    std::snprintf(line, sizeof line, "    INDEX 01 %02d:%02d:00\n", at / 60, at % 60);
    cue += line;
    for (int i = 0; i < tracks[t].seconds * 75; ++i) bin.write(sector.data(), sector.size());
    at += tracks[t].seconds;
  }
  const std::string path = dir + "/" + name + ".cue";
  std::ofstream(path) << cue;
  return path;
}

}  // namespace discimage
