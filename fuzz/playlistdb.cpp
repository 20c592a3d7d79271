// Fuzz target: the playlist database. The bytes are read as a "playDB"
// file; what reads is written back, and the written bytes read again must
// give the same playlists and write the same bytes.
#include <string>

#include "data/playlist.h"
#include "fuzztarget.h"
#include "gxmemman/pool.h"
#include "store/pldb.h"

KV_FUZZ_TARGET(playlistdb) {
  if (size > (1u << 20)) return 0;
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  if (!pool) return 0;
  int32_t n = 0;
  PLAYLISTSTR* list = plParsePlaylistDB(data, uint32_t(size), pool, &n, nullptr);
  std::string bytes;
  // A value too long for the written form is refused by the writer.
  if (list && plPlaylistDBBytes(list, n, &bytes)) {
    int32_t m = 0;
    PLAYLISTSTR* again = plParsePlaylistDB(bytes.data(), uint32_t(bytes.size()), pool, &m, nullptr);
    if (!again || m != n) __builtin_trap();
    for (int32_t i = 0; i < n; ++i)
      if (!plSamePlaylist(&list[i], &again[i])) __builtin_trap();
    std::string second;
    if (!plPlaylistDBBytes(again, m, &second) || second != bytes) __builtin_trap();
    plFreePlaylistArray(again, m);
  }
  plFreePlaylistArray(list, n);
  vpFreePool(pool);
  return 0;
}
