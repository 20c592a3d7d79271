// Fuzz target: freedb replies. The bytes are read as a query reply, a read
// reply filling a playlist of a few tracks, and a server list.
#include <cstdlib>
#include <string>

#include "freedb.h"
#include "fuzztarget.h"

KV_FUZZ_TARGET(cddbreply) {
  if (size > (1u << 20)) return 0;
  const std::string reply(reinterpret_cast<const char*>(data), size);
  if (freedb::fdbParseQueryReply(reply, freedb::kMaxMatches).size() > size_t(freedb::kMaxMatches)) std::abort();
  auto* playlist = new mmcommon::IPlaylist(nullptr);
  for (int i = 0; i < 5; ++i) playlist->AddNewItem();
  freedb::fdbParseReply(reply, playlist);
  int32_t count = 0;
  if (!playlist->GetCount(&count) || count != 5) std::abort();  // a reply never adds tracks
  playlist->Release();
  for (const freedb::Server& s : freedb::fdbReadServerList(reply))
    if (s.description.empty() || s.address.empty()) std::abort();
  return 0;
}
