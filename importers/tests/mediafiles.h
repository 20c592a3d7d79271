// Hand-made media files for the importer tests, laid out byte by byte from
// the formats' own tables: MPEG-1 Layer III frames, ID3v2.2/2.3 and ID3v1
// tags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mediafiles {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes* b, const std::string& s) { b->insert(b->end(), s.begin(), s.end()); }
inline void Append(Bytes* b, const Bytes& s) { b->insert(b->end(), s.begin(), s.end()); }

// One MPEG-1 Layer III frame at 44100 Hz: 128 kbit/s gives 417 bytes (418
// padded). The body is filler that never holds 0xFF or 0x00.
inline Bytes Frame(int bitrateIndex = 9, bool padding = false) {
  static const int kRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  const int length = 144000 * kRates[bitrateIndex] / 44100 + (padding ? 1 : 0);
  Bytes f = {0xFF, 0xFB, static_cast<uint8_t>((bitrateIndex << 4) | (padding ? 2 : 0)), 0x64};
  f.resize(length, 0x55);
  return f;
}

inline Bytes Frames(int count, int bitrateIndex = 9) {
  Bytes out;
  for (int i = 0; i < count; ++i) Append(&out, Frame(bitrateIndex));
  return out;
}

// An ID3v2 frame: version 2 (3-character id, 3-byte size) or 3 (4-character
// id, 4-byte size, two flag bytes).
inline Bytes Id3Frame(int version, const std::string& id, const Bytes& body) {
  Bytes f;
  Append(&f, id);
  const uint32_t n = static_cast<uint32_t>(body.size());
  if (version == 2) {
    f.insert(f.end(), {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  } else {
    f.insert(f.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0, 0});
  }
  Append(&f, body);
  return f;
}

// A text frame in encoding 0 (single bytes).
inline Bytes Text(int version, const std::string& id, const std::string& text) {
  Bytes body = {0};
  Append(&body, text);
  return Id3Frame(version, id, body);
}

// The tag header with its size in 7-bit bytes, then the frames.
inline Bytes Id3v2(int version, const std::vector<Bytes>& frames, uint8_t revision = 0) {
  Bytes body;
  for (const Bytes& f : frames) Append(&body, f);
  const uint32_t n = static_cast<uint32_t>(body.size());
  Bytes tag = {'I', 'D', '3', uint8_t(version), revision, 0, uint8_t((n >> 21) & 0x7f), uint8_t((n >> 14) & 0x7f),
               uint8_t((n >> 7) & 0x7f), uint8_t(n & 0x7f)};
  Append(&tag, body);
  return tag;
}

// ID3v1: "TAG", title, artist, album (30 bytes each, zero-padded), year,
// comment, genre.
inline Bytes Id3v1(const std::string& title, const std::string& artist, const std::string& album) {
  Bytes tag = {'T', 'A', 'G'};
  for (const std::string* s : {&title, &artist, &album}) {
    Bytes field(30, 0);
    for (size_t i = 0; i < s->size() && i < 30; ++i) field[i] = static_cast<uint8_t>((*s)[i]);
    Append(&tag, field);
  }
  Append(&tag, std::string("2001"));
  tag.resize(127, 0);
  tag.push_back(17);
  return tag;
}

// An MP3 file of a title, artist and album in an ID3v2.3 tag and frames
// of a given count (38.28 frames a second at 128 kbit/s).
inline Bytes Song(const std::string& title, const std::string& artist, const std::string& album, int frames) {
  Bytes file = Id3v2(3, {Text(3, "TIT2", title), Text(3, "TPE1", artist), Text(3, "TALB", album),
                         Text(3, "TCON", "Rock")});
  Append(&file, Frames(frames));
  return file;
}

inline bool Write(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline bool WriteText(const std::string& path, const std::string& text) {
  return Write(path, Bytes(text.begin(), text.end()));
}

}  // namespace mediafiles
