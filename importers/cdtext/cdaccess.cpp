// The CD access layer: the system's CD library (libcdio), loaded by name
// at first use; every entry point it needs must be there, else the library
// is let go and the next use tries again.
#include <dlfcn.h>

#include <cdio/cdio.h>
#include <cdio/cdtext.h>

#include <cstdlib>

#include "cdtext.h"

namespace cdtext {

namespace {

struct Library {
  void* module = nullptr;
  CdIo_t* (*open)(const char*, driver_id_t) = nullptr;
  void (*destroy)(CdIo_t*) = nullptr;
  uint8_t* (*cdtextRaw)(CdIo_t*) = nullptr;
  cdtext_t* (*cdtext)(CdIo_t*) = nullptr;
  const char* (*cdtextGet)(const cdtext_t*, cdtext_field_t, track_t) = nullptr;
  track_t (*firstTrack)(const CdIo_t*) = nullptr;
  track_t (*trackCount)(const CdIo_t*) = nullptr;
  lsn_t (*trackLsn)(const CdIo_t*, track_t) = nullptr;
};

Library g_cdio;

bool cdtLoadAccessLibrary() {
  if (g_cdio.module) return true;
  void* m = dlopen("libcdio.so.19", RTLD_NOW | RTLD_LOCAL);
  if (!m) return false;
  Library l;
  l.module = m;
  l.open = reinterpret_cast<decltype(l.open)>(dlsym(m, "cdio_open"));
  l.destroy = reinterpret_cast<decltype(l.destroy)>(dlsym(m, "cdio_destroy"));
  l.cdtextRaw = reinterpret_cast<decltype(l.cdtextRaw)>(dlsym(m, "cdio_get_cdtext_raw"));
  l.cdtext = reinterpret_cast<decltype(l.cdtext)>(dlsym(m, "cdio_get_cdtext"));
  l.cdtextGet = reinterpret_cast<decltype(l.cdtextGet)>(dlsym(m, "cdtext_get_const"));
  l.firstTrack = reinterpret_cast<decltype(l.firstTrack)>(dlsym(m, "cdio_get_first_track_num"));
  l.trackCount = reinterpret_cast<decltype(l.trackCount)>(dlsym(m, "cdio_get_num_tracks"));
  l.trackLsn = reinterpret_cast<decltype(l.trackLsn)>(dlsym(m, "cdio_get_track_lsn"));
  if (!l.open || !l.destroy || !l.cdtextRaw || !l.cdtext || !l.cdtextGet || !l.firstTrack || !l.trackCount ||
      !l.trackLsn) {
    dlclose(m);
    return false;
  }
  g_cdio = l;
  return true;
}

// A drive's device or a disc image opened through the library; null when
// it cannot be opened.
CdIo_t* cdtOpenDrive(const std::string& source) { return g_cdio.open(source.c_str(), DRIVER_UNKNOWN); }

}  // namespace

bool cdtReadDisc(const std::string& source, DiscText* text) {
  if (!text || source.empty() || !cdtLoadAccessLibrary()) return false;
  CdIo_t* cd = cdtOpenDrive(source);
  if (!cd) return false;
  *text = DiscText{};
  if (uint8_t* raw = g_cdio.cdtextRaw(cd)) {
    // The head's length counts the bytes after it; the decoder takes the
    // length of the whole data, head included.
    const size_t length = (size_t(raw[0]) << 8 | raw[1]) + 2;
    text->raw.assign(raw, raw + length);
    text->raw[0] = static_cast<uint8_t>(length >> 8);
    text->raw[1] = static_cast<uint8_t>(length);
    std::free(raw);
  } else if (cdtext_t* parsed = g_cdio.cdtext(cd)) {
    const track_t first = g_cdio.firstTrack(cd), count = g_cdio.trackCount(cd);
    if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
      auto get = [&](cdtext_field_t field, track_t t) {
        const char* s = g_cdio.cdtextGet(parsed, field, t);
        return std::string(s ? s : "");
      };
      text->parsed.emplace_back(get(CDTEXT_FIELD_TITLE, 0), get(CDTEXT_FIELD_PERFORMER, 0));
      for (track_t t = first; t < first + count; ++t)
        text->parsed.emplace_back(get(CDTEXT_FIELD_TITLE, t), get(CDTEXT_FIELD_PERFORMER, t));
    }
  }
  g_cdio.destroy(cd);
  return !text->raw.empty() || !text->parsed.empty();
}

std::vector<int32_t> cdtReadTrackTimes(const std::string& source) {
  std::vector<int32_t> times;
  if (source.empty() || !cdtLoadAccessLibrary()) return times;
  CdIo_t* cd = cdtOpenDrive(source);
  if (!cd) return times;
  const track_t first = g_cdio.firstTrack(cd), count = g_cdio.trackCount(cd);
  if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK && count > 0 && count < 100) {
    // Sectors of 1/75 s; the lead-out follows the last track. Addresses are
    // counted from the disc's start, two seconds before sector 0.
    std::vector<lsn_t> starts;
    for (track_t t = first; t <= first + count; ++t)
      starts.push_back(g_cdio.trackLsn(cd, t == first + count ? track_t(CDIO_CDROM_LEADOUT_TRACK) : t));
    bool ok = true;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      if (starts[i] == CDIO_INVALID_LSN || starts[i + 1] < starts[i]) ok = false;
      times.push_back(static_cast<int32_t>(int64_t(starts[i + 1] - starts[i]) * 1000 / 75));
    }
    times.push_back(static_cast<int32_t>((int64_t(starts[0]) + 150) * 1000 / 75));
    if (!ok) times.clear();
  }
  g_cdio.destroy(cd);
  return times;
}

}  // namespace cdtext
