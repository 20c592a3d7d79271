// The M4A tag reader: a walk over the file's atoms.
#include "m4a.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace itunes {

namespace {

// Indexed from zero, while a "gnre" item counts from one, so ReadItems subtracts one before the
// lookup. The bound 126 is repeated in GenreName and ReadItems; a change of the table's length has
// to reach both.
const char16_t* const kGenres[126] = {
    u"Blues", u"Classic Rock", u"Country", u"Dance", u"Disco", u"Funk", u"Grunge", u"Hip-Hop", u"Jazz", u"Metal",
    u"New Age", u"Oldies", u"Other", u"Pop", u"R&B", u"Rap", u"Reggae", u"Rock", u"Techno", u"Industrial",
    u"Alternative", u"Ska", u"Death Metal", u"Pranks", u"Soundtrack", u"Euro-Techno", u"Ambient", u"Trip-Hop",
    u"Vocal", u"Jazz+Funk", u"Fusion", u"Trance", u"Classical", u"Instrumental", u"Acid", u"House", u"Game",
    u"Sound Clip", u"Gospel", u"Noise", u"AlternRock", u"Bass", u"Soul", u"Punk", u"Space", u"Meditative",
    u"Instrumental Pop", u"Instrumental Rock", u"Ethnic", u"Gothic", u"Darkwave", u"Techno-Industrial", u"Electronic",
    u"Pop-Folk", u"Eurodance", u"Dream", u"Southern Rock", u"Comedy", u"Cult", u"Gangsta", u"Top 40",
    u"Christian Rap", u"Pop/Funk", u"Jungle", u"Native American", u"Cabaret", u"New Wave", u"Psychadelic", u"Rave",
    u"Showtunes", u"Trailer", u"Lo-Fi", u"Tribal", u"Acid Punk", u"Acid Jazz", u"Polka", u"Retro", u"Musical",
    u"Rock & Roll", u"Hard Rock", u"Folk", u"Folk-Rock", u"National Folk", u"Swing", u"Fast Fusion", u"Bebob",
    u"Latin", u"Revival", u"Celtic", u"Bluegrass", u"Avantgarde", u"Gothic Rock", u"Progressive Rock",
    u"Psychedelic Rock", u"Symphonic Rock", u"Slow Rock", u"Big Band", u"Chorus", u"Easy Listening", u"Acoustic",
    u"Humour", u"Speech", u"Chanson", u"Opera", u"Chamber Music", u"Sonata", u"Symphony", u"Booty Bass", u"Primus",
    u"Porn Groove", u"Satire", u"Slow Jam", u"Club", u"Tango", u"Samba", u"Folklore", u"Ballad", u"Power Ballad",
    u"Rhythmic Soul", u"Freestyle", u"Duet", u"Punk Rock", u"Drum Solo", u"A capella", u"Euro-House", u"Dance Hall"};

// Bytes read with seeks: a file or memory.
struct Input {
  // Read takes from `data` when it is set and from `file` otherwise. Neither is owned here: the
  // path version of m4aReadTags closes the file itself.
  std::FILE* file = nullptr;
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  bool Read(uint64_t at, void* out, size_t n) {
    // Compared by subtraction, so a huge `n` cannot wrap the sum: at 10 of 12 bytes, a read of 4
    // is refused because only 2 are left.
    if (at > size || n > size - at) return false;
    if (data) {
      std::memcpy(out, data + at, n);
      return true;
    }
    // Each read seeks to its own absolute position, so callers may read in any order.
    return fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
  }
};

// The casts come before the shifts because a byte promotes to a signed int, which a shift by 24
// could overflow. Bytes 00 00 02 58 give 600.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Offsets count from the start of the input, not of the parent, and `end` is one past the last
// byte. The fifth byte of `type` stays zero.
struct Atom {
  uint64_t start = 0, body = 0, end = 0;  // the atom's first byte, its body, its end
  char type[5] = {};
};

// The atom at `at` inside a parent ending at `limit`; false when its
// header cannot be read or its size does not fit the parent.
bool ReadAtom(Input& in, uint64_t at, uint64_t limit, Atom* atom) {
  uint8_t h[8];
  if (at + 8 > limit || !in.Read(at, h, 8)) return false;
  uint64_t size = Be32(h);
  uint64_t header = 8;
  // A size of 1 means that the real one follows the type as 64 bits, which makes the header 16
  // bytes long.
  if (size == 1) {
    uint8_t big[8];
    if (at + 16 > limit || !in.Read(at + 8, big, 8)) return false;
    size = uint64_t(Be32(big)) << 32 | Be32(big + 4);
    header = 16;
  } else if (size == 0) {
    size = limit - at;  // to the end of its parent
  }
  // A size below its own header is refused, which also keeps the walks finite: `end` lies at least
  // 8 bytes past `start`, so each step moves on.
  if (size < header || size > limit - at) return false;
  atom->start = at;
  atom->body = at + header;
  atom->end = at + size;
  std::memcpy(atom->type, h + 4, 4);
  return true;
}

bool Is(const Atom& a, const char* type) { return std::memcmp(a.type, type, 4) == 0; }

// The first child of a type within [from, limit).
bool FindChild(Input& in, uint64_t from, uint64_t limit, const char* type, Atom* found) {
  // Looks at direct children only. A damaged atom ends the search, since the start of the next one
  // depends on its size.
  for (uint64_t at = from; at < limit;) {
    Atom a;
    if (!ReadAtom(in, at, limit, &a)) return false;
    if (Is(a, type)) {
      *found = a;
      return true;
    }
    at = a.end;
  }
  return false;
}

std::u16string Text(const std::string& bytes) { return kvos::ToUtf16(bytes); }

// The items of "ilst"; false when an item of a used type breaks its rule.
bool ReadItems(Input& in, const Atom& ilst, M4aTags* tags) {
  // A further text item needs only a row here. Some literals are split after \xA9 because a hex
  // escape swallows every hex digit behind it, and the A of "ART" is one.
  static const struct {
    const char* type;
    uint32_t indicator;
    std::u16string M4aTags::*field;
  } kTexts[] = {{"\xA9nam", 1, &M4aTags::title},    {"\xA9" "ART", 1, &M4aTags::artist},
                {"\xA9" "alb", 1, &M4aTags::album}, {"\xA9wrt", 1, &M4aTags::composer},
                {"\xA9" "day", 1, &M4aTags::year},  {"\xA9too", 1, &M4aTags::encoder},
                // A genre of the user's own words; "gnre" numbers a listed one.
                {"\xA9gen", 1, &M4aTags::genre}};
  for (uint64_t at = ilst.body; at < ilst.end;) {
    Atom item;
    if (!ReadAtom(in, at, ilst.end, &item)) return false;
    // Advanced before the checks, so that the `continue` for an unused type goes on to the next
    // item.
    at = item.end;
    int text = -1;
    for (int i = 0; i < int(std::size(kTexts)); ++i)
      if (Is(item, kTexts[i].type)) text = i;
    const bool genre = Is(item, "gnre"), cover = Is(item, "covr");
    if (text < 0 && !genre && !cover) continue;
    Atom data;
    // One "data" atom must fill the item exactly: a three-letter title takes 8 + 8 + 3 = 19 bytes
    // of data in an item of 27. An item with a second "data" atom fails the list.
    if (!ReadAtom(in, item.body, item.end, &data) || !Is(data, "data") || data.end != item.end ||
        data.start != item.body || data.end - data.body < 8)
      return false;
    uint8_t head[8];
    if (!in.Read(data.body, head, 8)) return false;
    const uint32_t indicator = Be32(head), locale = Be32(head + 4);
    const uint64_t value = data.body + 8, length = data.end - value;
    if (text >= 0) {
      // The length limit also bounds the string allocated below; an empty value passes and gives
      // an empty text.
      if (indicator != 1 || locale != 0 || length >= 2047) return false;
      std::string bytes(static_cast<size_t>(length), '\0');
      if (length && !in.Read(value, bytes.data(), bytes.size())) return false;
      tags->*kTexts[text].field = Text(bytes);
    } else if (genre) {
      uint8_t n[2];
      if (indicator != 0 || locale != 0 || length != 2 || !in.Read(value, n, 2)) return false;
      // Bytes 00 12 give 18, and GenreName(17) is "Rock". A number outside the table is kept, with
      // an empty name. This and the worded genre fill the same field, so the later item wins.
      tags->genreNumber = n[0] << 8 | n[1];
      tags->genre = tags->genreNumber >= 1 && tags->genreNumber <= 126 ? GenreName(tags->genreNumber - 1) : u"";
    } else {
      // 13: a JPEG picture, 14: a PNG picture.
      if ((indicator != 13 && indicator != 14) || locale != 0) return false;
      // Only the picture's place is recorded, as an offset from the start of the input; its bytes
      // are not read here.
      tags->coverOffset = value;
      tags->coverLength = length;
      tags->coverPath = tags->path;
    }
  }
  return true;
}

// Checks the brand, finds "moov" and takes the play time from its first "trak" and the items from
// its first "udta". Either one is enough for success, and fields filled before a failure stay
// filled.
bool Walk(Input& in, M4aTags* tags) {
  Atom ftyp;
  if (!ReadAtom(in, 0, in.size, &ftyp) || !Is(ftyp, "ftyp") || ftyp.end - ftyp.body < 4) return false;
  uint8_t brand[4];
  // Audio files carry the brand "M4A "; converters write the general ones
  // "isom" and "mp42" over the same atoms.
  if (!in.Read(ftyp.body, brand, 4) ||
      (std::memcmp(brand, "M4A ", 4) != 0 && std::memcmp(brand, "isom", 4) != 0 && std::memcmp(brand, "mp42", 4) != 0))
    return false;
  Atom moov;
  if (!FindChild(in, ftyp.end, in.size, "moov", &moov)) return false;
  // A track header's duration counts in the movie's time scale, which the
  // movie header gives; 600 a second where it gives none.
  uint32_t timescale = 600;
  Atom mvhd;
  uint8_t movie[24];
  if (FindChild(in, moov.body, moov.end, "mvhd", &mvhd) && mvhd.end - mvhd.body >= 24 && in.Read(mvhd.body, movie, 24)) {
    // The scale follows the version word and two times: 4 + 4 + 4 = 12 bytes in version 0, 4 + 8 +
    // 8 = 20 in version 1. Zero is passed over because the duration is divided by it.
    const uint32_t scale = Be32(movie + (movie[0] == 1 ? 20 : 12));
    if (scale) timescale = scale;
  }
  bool trak = false, meta = false;
  // The two may come in either order. A `break` below gives up what follows but keeps the half
  // already read.
  for (uint64_t at = moov.body; at < moov.end && !(trak && meta);) {
    Atom a;
    if (!ReadAtom(in, at, moov.end, &a)) break;
    at = a.end;
    if (Is(a, "trak") && !trak) {
      // Version 0 holds a 32-bit duration at byte 20, version 1 a 64-bit
      // one at byte 28.
      Atom tkhd;
      uint8_t body[36];
      if (!FindChild(in, a.body, a.end, "tkhd", &tkhd) || tkhd.end - tkhd.body < 24 || !in.Read(tkhd.body, body, 24))
        break;
      uint64_t d = Be32(body + 20);
      if (body[0] == 1) {
        // The first read covered just the 24 bytes of version 0, so the longer header is checked
        // and read again.
        if (tkhd.end - tkhd.body < 36 || !in.Read(tkhd.body, body, 36)) break;
        d = uint64_t(Be32(body + 28)) << 32 | Be32(body + 32);
      }
      // A duration of 135000 at 600 a second is 225 seconds, stored as 3 minutes and 45 seconds.
      const uint64_t total = d / timescale;
      // Clamped because a 64-bit duration can give more minutes than an int32_t holds.
      tags->minutes = static_cast<int32_t>(std::min<uint64_t>(total / 60, 0x7fffffff));
      tags->seconds = static_cast<int32_t>(total % 60);
      trak = true;
    } else if (Is(a, "udta") && !meta) {
      Atom m, ilst;
      uint8_t version[4];
      // "meta" has a four-byte version word before its children, hence the search from `body + 4`.
      if (!FindChild(in, a.body, a.end, "meta", &m) || m.end - m.body < 4 || !in.Read(m.body, version, 4) ||
          Be32(version) != 0 || !FindChild(in, m.body + 4, m.end, "ilst", &ilst))
        break;
      meta = ReadItems(in, ilst, tags);
      if (!meta) break;
    }
  }
  return trak || meta;
}

}  // namespace

const char16_t* GenreName(int32_t n) { return n >= 0 && n < 126 ? kGenres[n] : u""; }

bool m4aReadTags(const uint8_t* data, size_t size, M4aTags* tags) {
  Input in;
  in.data = data;
  in.size = size;
  // Copied first, since the reset below clears the path along with the old tags.
  const std::u16string path = tags->path;
  *tags = M4aTags{};
  tags->path = path;
  // Null data fails here; in Read it would mean that the file is to be used, and there is none.
  return data && Walk(in, tags);
}

bool m4aReadTags(const std::u16string& path, M4aTags* tags) {
  *tags = M4aTags{};
  tags->path = path;
  const int fd = kvos::OpenRegularFile(kvos::ToUtf8(path), O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  Input in;
  // Until fdopen succeeds the descriptor is closed by hand; afterwards it belongs to the stream,
  // and fclose closes both.
  if (fstat(fd, &st) != 0 || !(in.file = fdopen(fd, "rb"))) {
    close(fd);
    return false;
  }
  in.size = static_cast<uint64_t>(st.st_size);
  const bool ok = Walk(in, tags);
  std::fclose(in.file);
  return ok;
}

}  // namespace itunes
