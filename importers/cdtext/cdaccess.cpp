// The importer's side of the CD access layer (kvos/cdaccess.h): the texts
// and the track times of a disc.
#include "kvos/cdaccess.h"

#include "cdtext.h"

namespace cdtext {

bool cdtReadDisc(const std::string& source, DiscText* text) {
  if (!text || source.empty()) return false;
  kvos::CdDisc* disc = kvos::CdOpen(source);
  if (!disc) return false;
  *text = DiscText{};
  const bool found = kvos::CdReadText(disc, &text->raw, &text->parsed);
  kvos::CdClose(disc);
  return found;
}

std::vector<int32_t> cdtReadTrackTimes(const std::string& source) {
  std::vector<int32_t> times;
  kvos::CdDisc* disc = source.empty() ? nullptr : kvos::CdOpen(source);
  if (!disc) return times;
  std::vector<kvos::CdTrack> tracks;
  if (kvos::CdReadTracks(disc, &tracks)) {
    // Sectors of 1/75 s; addresses count from two seconds after the
    // disc's start.
    for (const kvos::CdTrack& t : tracks) times.push_back(static_cast<int32_t>(int64_t(t.sectors) * 1000 / 75));
    times.push_back(static_cast<int32_t>((int64_t(tracks[0].start) + 150) * 1000 / 75));
  }
  kvos::CdClose(disc);
  return times;
}

}  // namespace cdtext
