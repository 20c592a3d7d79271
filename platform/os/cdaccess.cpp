// The CD access layer: libcdio loaded by name at first use, so that the
// programs start and run without it.
#include "kvos/cdaccess.h"

#include <dlfcn.h>

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>

#include <cstdlib>
#include <mutex>

namespace kvos {

// Reads a disc's track table and CD-Text through libcdio function pointers, which are looked up
// once and kept for the whole process. CdOpen triggers the load and wraps the library's handle;
// the read calls use the pointers without checking them, so they rely on a disc that CdOpen
// returned. CdClose ends that handle's life. Failures come back as null or false, with the output
// lists cleared first.
struct CdDisc {
  CdIo_t* cd;
};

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
  track_format_t (*trackFormat)(const CdIo_t*, track_t) = nullptr;
};

// Filled once under g_loading and not changed afterwards; a non-null module marks it as ready.
Library g_cdio;
std::mutex g_loading;

// A failed load leaves g_cdio empty, so the next CdOpen tries again.
bool LoadLibrary() {
  std::lock_guard<std::mutex> lock(g_loading);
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
  l.trackFormat = reinterpret_cast<decltype(l.trackFormat)>(dlsym(m, "cdio_get_track_format"));
  // One missing symbol rejects the whole library, which lets the other functions call any pointer
  // unchecked.
  if (!l.open || !l.destroy || !l.cdtextRaw || !l.cdtext || !l.cdtextGet || !l.firstTrack || !l.trackCount ||
      !l.trackLsn || !l.trackFormat) {
    dlclose(m);
    return false;
  }
  // The library's own notes on damaged images go nowhere: the callers
  // say what failed.
  if (auto* level = reinterpret_cast<cdio_log_level_t*>(dlsym(m, "cdio_loglevel_default"))) *level = CDIO_LOG_ASSERT;
  // Published only when complete, since the test at the top takes a set module as proof that the
  // pointers are there too.
  g_cdio = l;
  return true;
}

// The table of contents' own bounds: the first track and the count
// within 1..99, the numbers not past 99.
bool TrackRange(CdIo_t* cd, track_t* first, track_t* count) {
  *first = g_cdio.firstTrack(cd);
  *count = g_cdio.trackCount(cd);
  // First 1 with count 99 ends at track 99 and passes; first 2 with count 99 would end at 100 and
  // is refused. The sum is done in int32_t because track_t is only a byte wide.
  return *first != CDIO_INVALID_TRACK && *count != CDIO_INVALID_TRACK && *first >= 1 && *count >= 1 &&
         *count <= kCdMaxTracks && int32_t(*first) + int32_t(*count) - 1 <= kCdMaxTracks;
}

}  // namespace

CdDisc* CdOpen(const std::string& source) {
  if (source.empty() || !LoadLibrary()) return nullptr;
  CdIo_t* cd = g_cdio.open(source.c_str(), DRIVER_UNKNOWN);
  if (!cd) return nullptr;
  auto* disc = new (std::nothrow) CdDisc{cd};
  // The handle has no owner if the allocation failed, so it is closed here.
  if (!disc) g_cdio.destroy(cd);
  return disc;
}

void CdClose(CdDisc* disc) {
  if (!disc) return;
  g_cdio.destroy(disc->cd);
  delete disc;
}

bool CdReadTracks(CdDisc* disc, std::vector<CdTrack>* tracks) {
  if (!tracks) return false;
  tracks->clear();
  if (!disc) return false;
  track_t first = 0, count = 0;
  if (!TrackRange(disc->cd, &first, &count)) return false;
  // Each track runs to the next one's start; the last to the lead-out.
  std::vector<lsn_t> starts;
  // The loop runs one step past the last track to fetch the lead-out, giving count + 1 starts.
  // Starts may be equal but not fall, so no length is negative.
  for (int32_t t = first; t <= int32_t(first) + int32_t(count); ++t) {
    const bool leadOut = t == int32_t(first) + int32_t(count);
    const lsn_t at = g_cdio.trackLsn(disc->cd, leadOut ? track_t(CDIO_CDROM_LEADOUT_TRACK) : track_t(t));
    if (at == CDIO_INVALID_LSN || at < 0 || (!starts.empty() && at < starts.back())) return false;
    starts.push_back(at);
  }
  // Starts of 0, 15000 and 40000 give two tracks of 15000 and 25000 sectors. Tracks are added only
  // after every start has passed, so a failure leaves the list empty.
  for (int32_t i = 0; i < int32_t(count); ++i) {
    const track_t t = track_t(first + i);
    tracks->push_back(CdTrack{int32_t(t), g_cdio.trackFormat(disc->cd, t) == TRACK_FORMAT_AUDIO,
                              int32_t(starts[size_t(i)]), int32_t(starts[size_t(i) + 1] - starts[size_t(i)])});
  }
  return true;
}

// Fills raw when the disc yields packs, and otherwise tries parsed; at most one of them is filled.
bool CdReadText(CdDisc* disc, std::vector<uint8_t>* raw, std::vector<std::pair<std::string, std::string>>* parsed) {
  if (raw) raw->clear();
  if (parsed) parsed->clear();
  if (!disc || !raw || !parsed) return false;
  if (uint8_t* packs = g_cdio.cdtextRaw(disc->cd)) {
    // The head's length counts the bytes after it; the readers take the
    // length of the whole data, head included.
    const size_t length = (size_t(packs[0]) << 8 | packs[1]) + 2;
    raw->assign(packs, packs + length);
    (*raw)[0] = static_cast<uint8_t>(length >> 8);
    (*raw)[1] = static_cast<uint8_t>(length);
    std::free(packs);
  } else if (cdtext_t* text = g_cdio.cdtext(disc->cd)) {
    track_t first = 0, count = 0;
    if (TrackRange(disc->cd, &first, &count)) {
      auto get = [&](cdtext_field_t field, track_t t) {
        const char* s = g_cdio.cdtextGet(text, field, t);
        return std::string(s ? s : "");
      };
      // Entry 0 is the disc itself; the tracks follow in order, with empty strings for missing
      // fields.
      parsed->emplace_back(get(CDTEXT_FIELD_TITLE, 0), get(CDTEXT_FIELD_PERFORMER, 0));
      for (int32_t t = first; t < int32_t(first) + int32_t(count); ++t)
        parsed->emplace_back(get(CDTEXT_FIELD_TITLE, track_t(t)), get(CDTEXT_FIELD_PERFORMER, track_t(t)));
    }
  }
  return !raw->empty() || !parsed->empty();
}

}  // namespace kvos
