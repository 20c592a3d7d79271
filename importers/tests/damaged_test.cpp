// Damaged input for every reader: hand-made files cut, flipped and grown
// at random places are read without a fault and within their bounds. Each
// run takes a fresh seed besides the fixed ones and prints it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "cdplayerini.h"
#include "freedb.h"
#include "mediafiles.h"
#include "mp3info.h"

namespace {

using Bytes = mediafiles::Bytes;

// The bytes come in by value, so the seed that Shake holds stays whole for the next round. One to
// eight steps are applied, each at a random place. The loop also ends once a step has emptied the
// buffer, because rng() % b.size() would then divide by zero.
Bytes Mutate(Bytes b, std::mt19937& rng) {
  const int steps = 1 + rng() % 8;
  for (int s = 0; s < steps && !b.empty(); ++s) {
    const size_t at = rng() % b.size();
    switch (rng() % 5) {
      case 0: b[at] ^= uint8_t(1 << (rng() % 8)); break;
      case 1: b[at] = uint8_t(rng() % 2 ? 0xFF : 0x7F); break;
      // A cut at place 0 leaves nothing, which ends the loop before its remaining steps.
      case 2: b.resize(at); break;
      case 3: b.insert(b.begin() + at, uint8_t(rng())); break;
      default: b.insert(b.begin() + at, b.begin(), b.begin() + std::min<size_t>(b.size(), 64)); break;
    }
  }
  return b;
}

// Hands check one mutated seed after another. A failed ASSERT inside check leaves only that call,
// so the rounds after it still run.
template <typename Check>
void Shake(const char* what, const std::vector<Bytes>& seeds, Check check) {
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {11u, 12u, fresh}) {
    // With the printed number in place of the fresh seed, the same sequence of mutations can be
    // drawn again.
    std::printf("%s seed %u\n", what, seed);
    std::mt19937 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    int rounds = 0;
    // Goes on until 300 ms have passed and 50 rounds are done, so a slow machine still gets its
    // 50.
    while (std::chrono::steady_clock::now() < end || rounds < 50) {
      check(Mutate(seeds[rng() % seeds.size()], rng));
      ++rounds;
    }
  }
}

TEST(DamagedInput, Mp3FilesStayInsideTheirBytes) {
  using namespace mediafiles;
  Bytes apic = {0};
  Append(&apic, std::string("image/png"));
  apic.insert(apic.end(), {0, 3, 'c', 0, 1, 2, 3});
  std::vector<Bytes> seeds = {Song("T", "A", "B", 20), Id3v2(2, {Text(2, "TT2", "x"), Id3Frame(2, "PIC", apic)}),
                              Id3v2(3, {Id3Frame(3, "APIC", apic), Text(3, "TLEN", "5000")})};
  Bytes v1 = Frames(6);
  Append(&v1, Id3v1("a", "b", "c"));
  seeds.push_back(v1);
  Shake("mp3", seeds, [](const Bytes& b) {
    generic::MemorySource source(b.data(), b.size());
    generic::Mp3Info info;
    generic::genReadMp3Info(&source, &info, false);
    // The signs are checked before the sum, since a negative value cast to uint64_t would turn
    // into a huge one. Adding in 64 bits keeps two large values from wrapping below the file size.
    ASSERT_GE(info.pictureOffset, 0);
    ASSERT_GE(info.pictureSize, 0);
    ASSERT_LE(uint64_t(info.pictureOffset) + uint64_t(info.pictureSize), b.size() + 0u)
        << "picture past the end";
    ASSERT_LE(info.title.size(), 127u);
  });
}

TEST(DamagedInput, CddbRepliesAndServerLists) {
  std::vector<Bytes> seeds;
  // A list of matches, a disc entry and a server list. All three parsers get whichever was drawn,
  // so each also meets text of the wrong kind.
  for (const char* s : {"211 close\r\nrock 1 A / B\r\nmisc 2 C / D\r\n.\r\n",
                        "210 rock 1\r\nDTITLE=Band / Album\r\nTTITLE0=One\r\nTTITLE1=A / Two\r\nEXTT0=x\r\n.\r\n",
                        "BCDBSERVERS\r\nMain,http://a/cgi\r\n"})
    seeds.emplace_back(s, s + std::char_traits<char>::length(s));
  Shake("cddb", seeds, [](const Bytes& b) {
    const std::string reply(b.begin(), b.end());
    ASSERT_LE(freedb::fdbParseQueryReply(reply, 10).size(), 10u);
    auto* playlist = new mmcommon::IPlaylist(nullptr);
    // The parser is to fill the items it finds. With two added here the count must still be 2
    // afterwards, even when a flipped digit makes TTITLE1 name a track far beyond them.
    for (int i = 0; i < 2; ++i) playlist->AddNewItem();
    freedb::fdbParseReply(reply, playlist);
    int32_t n = 0;
    playlist->GetCount(&n);
    ASSERT_EQ(n, 2);
    playlist->Release();
    freedb::fdbReadServerList(reply);
  });
}

TEST(DamagedInput, CdPlayerIniFiles) {
  // The track count is too large for 32 bits, so the number overflows an int32_t even before
  // anything is damaged.
  const std::string text = "[S]\nx=1\n[D]\nentrytype=1\nartist=A\ntitle=T\nnumtracks=99999999999\n0=a\n";
  Shake("cdplayer.ini", {Bytes(text.begin(), text.end())}, [](const Bytes& b) {
    const auto ini = cdplayerini::ParseIni(std::string(b.begin(), b.end()));
    for (const auto& section : ini.order) {
      // The answer is not looked at, since damage may turn a disc into something else; the call
      // only has to return.
      cdplayerini::IsDisc(ini, section);
      ASSERT_LE(ini.Value(section, u"artist").size(), 255u);
    }
  });
}

}  // namespace
