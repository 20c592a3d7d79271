// Fuzz target: CD-Text data as a drive reports it, decoded into a playlist
// of a few tracks.
#include <cstdlib>

#include "cdtext.h"
#include "fuzztarget.h"

KV_FUZZ_TARGET(cdtext) {
  if (size > (1u << 16)) return 0;
  auto* playlist = new mmcommon::IPlaylist(nullptr);
  for (int i = 0; i < 4; ++i) playlist->AddNewItem();
  const int32_t texts = cdtext::cdtReadCDText(data, size, playlist);
  if (texts < 0 || size_t(texts) > size) std::abort();
  int32_t count = 0;
  if (!playlist->GetCount(&count) || count != 4) std::abort();  // texts never add tracks
  playlist->Release();
  return 0;
}
