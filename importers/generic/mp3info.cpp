// The MP3 tag and play-time reader.
#include "mp3info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kvos/codepage.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace generic {

size_t MemorySource::Read(void* buffer, size_t n) {
  const size_t take = pos_ < size_ ? std::min(n, size_ - pos_) : 0;
  if (take) std::memcpy(buffer, data_ + pos_, take);
  pos_ += take;
  return take;
}

bool MemorySource::Seek(int64_t position) {
  if (position < 0) return false;
  pos_ = static_cast<size_t>(position);  // past the end reads nothing
  return true;
}

FileSource::FileSource(const std::u16string& path) {
  const int fd = kvos::OpenRegularFile(kvos::ToUtf8(path), O_RDONLY);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
  size_ = st.st_size;
  window_.resize(64 * 1024);
}

FileSource::~FileSource() {
  if (fd_ >= 0) close(fd_);
}

bool FileSource::Fill() {
  windowStart_ = pos_;
  windowLength_ = 0;
  if (fd_ < 0 || pos_ >= size_) return false;
  ssize_t n;
  do {
    n = pread(fd_, window_.data(), window_.size(), pos_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  windowLength_ = static_cast<size_t>(n);
  return true;
}

size_t FileSource::Read(void* buffer, size_t n) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    if (pos_ < windowStart_ || pos_ >= windowStart_ + static_cast<int64_t>(windowLength_)) {
      if (!Fill()) break;
    }
    const size_t at = static_cast<size_t>(pos_ - windowStart_);
    const size_t take = std::min(n - done, windowLength_ - at);
    std::memcpy(out + done, window_.data() + at, take);
    done += take;
    pos_ += static_cast<int64_t>(take);
  }
  return done;
}

bool FileSource::Seek(int64_t position) {
  if (fd_ < 0 || position < 0) return false;
  pos_ = position;
  return true;
}

namespace {

// Layer III bitrates in kbit/s: MPEG-1, then MPEG-2 and 2.5.
const uint32_t kBitrates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
const uint32_t kSampleRates[3][4] = {
    {22050, 24000, 16000, 50000},  // MPEG-2
    {44100, 48000, 32000, 50000},  // MPEG-1
    {11025, 12000, 8000, 50000},   // MPEG-2.5
};

uint32_t Bitrate(const Mp3FrameHeader& h, uint32_t index) { return kBitrates[h.version == 1 ? 0 : 1][index & 15]; }

// Text fields hold 127 characters.
void Keep(std::u16string* field, std::u16string text) {
  if (text.size() > 127) text.resize(127);
  *field = std::move(text);
}

// A text ends at its first character below 32.
std::u16string CutAtControl(std::u16string s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] < 32) return s.substr(0, i);
  return s;
}

std::u16string Multibyte(const uint8_t* p, size_t n) {
  return kvos::FromAnsi(std::string_view(reinterpret_cast<const char*>(p), n));
}

// The text of an ID3v2 text frame after its encoding byte: 0 Latin-1, 1
// UTF-16 after a byte-order mark (little-endian without one), 2 UTF-16
// big-endian, 3 UTF-8. A byte-order mark is no part of the text.
std::u16string FrameText(int encoding, const uint8_t* p, size_t n) {
  std::u16string value;
  if (encoding == 1 || encoding == 2) {
    bool big = encoding == 2;
    size_t i = 0;
    if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
      big = p[0] == 0xFE;
      i = 2;
    }
    for (; i + 1 < n; i += 2) value += big ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i] | p[i + 1] << 8);
    if (!value.empty() && value[0] == 0xFEFF) value.erase(0, 1);
  } else if (encoding == 3) {
    size_t end = 0;
    while (end < n && p[end]) ++end;
    const std::string utf8(reinterpret_cast<const char*>(p), end);
    value = kvos::IsScalarUtf8(utf8) ? kvos::ToUtf16(utf8) : std::u16string();
  } else {
    for (size_t i = 0; i < n; ++i) value += char16_t(p[i]);
  }
  return value;
}

// A 28-bit number written seven bits a byte (ID3v2 tag sizes, and frame
// sizes from version 2.4 on).
int64_t SyncSafe(const uint8_t* s) {
  return (int64_t(s[0] & 0x7f) << 21) | (int64_t(s[1] & 0x7f) << 14) | (int64_t(s[2] & 0x7f) << 7) | int64_t(s[3] & 0x7f);
}

// Text frames read: 127 UTF-16 characters, their mark, end and encoding
// byte fit with room to spare.
constexpr int64_t kTextFrameLimit = 1024;

struct Reader {
  ByteSource* src = nullptr;
  Mp3Info* info = nullptr;
  int64_t dataSize = 0;
  int64_t tagEnd = 0;
  int32_t seconds = 0;
  std::u16string title, artist, album, genre;

  bool ReadBytes(void* buffer, size_t n) { return src->Read(buffer, n) == n; }

  // A zero-terminated string in a frame's encoding; false on a read failure.
  bool SkipString(int encoding, int64_t* used) {
    if (encoding == 1 || encoding == 2) {
      for (int64_t bytes = 0;;) {
        uint8_t u[2];
        if (!ReadBytes(u, 2)) return false;
        *used += 2;
        bytes += 2;
        if (u[0] == 0 && u[1] == 0) return true;
        if (bytes >= 512) return false;
      }
    }
    for (;;) {
      const int c = src->Get();
      if (c < 0) return false;
      ++*used;
      if (c == 0) return true;
    }
  }

  void ReadId3v2(int version) {
    uint8_t head[5];
    if (!ReadBytes(head, 5)) return;  // flags and size after "ID3", version, revision
    int64_t remaining = SyncSafe(head + 1);
    tagEnd = remaining + 10;
    // An extended header (versions 2.3 and 2.4) stands before the frames.
    if (version >= 3 && (head[0] & 0x40)) {
      uint8_t e[4];
      if (!ReadBytes(e, 4)) return;
      const int64_t extended = version == 4 ? SyncSafe(e) : (int64_t(e[0]) << 24 | int64_t(e[1]) << 16 | e[2] << 8 | e[3]) + 4;
      if (extended < 4 || extended > remaining || !src->Seek(10 + extended)) return;
      remaining -= extended;
    }
    const size_t idLength = version == 2 ? 3 : 4;
    while (remaining > 0) {
      char id[5] = {};
      if (!ReadBytes(id, idLength) || id[0] == 0) return;
      remaining -= idLength;
      if (remaining <= 0) return;
      uint8_t s[4] = {};
      if (!ReadBytes(s, idLength)) return;
      remaining -= idLength;
      if (remaining <= 0) return;
      const int64_t size = version == 2   ? (int64_t(s[0]) << 16) | (int64_t(s[1]) << 8) | s[2]
                           : version == 4 ? SyncSafe(s)
                                          : (int64_t(s[0]) << 24) | (int64_t(s[1]) << 16) | (int64_t(s[2]) << 8) | s[3];
      // A frame compressed, encrypted or unsynchronised is passed over.
      bool plain = true;
      if (version >= 3) {
        uint8_t flags[2];
        if (!ReadBytes(flags, 2)) return;
        remaining -= 2;
        if (remaining <= 0) return;
        plain = version == 3 ? (flags[1] & 0xC0) == 0 : (flags[1] & 0x0E) == 0;
      }
      if (size < 0 || size > remaining) return;
      const int64_t body = src->Tell();
      remaining -= size;
      const std::string frame(id);
      if (frame[0] == 'T' && plain) {
        // A text of 127 characters in UTF-16 with its mark and end fits.
        if (size >= 1 && size <= kTextFrameLimit) {
          uint8_t text[kTextFrameLimit];
          if (!ReadBytes(text, static_cast<size_t>(size))) return;
          std::u16string value = CutAtControl(FrameText(text[0], text + 1, static_cast<size_t>(size - 1)));
          if (frame == "TT2" || frame == "TIT2") Keep(&title, value);
          else if (frame == "TP1" || frame == "TPE1") Keep(&artist, value);
          else if (frame == "TAL" || frame == "TALB") Keep(&album, value);
          else if (frame == "TCO" || frame == "TCON") Keep(&genre, value);
          else if (frame == "TLE" || frame == "TLEN") {
            int64_t ms = 0;
            for (char16_t c : value) {
              if (c < u'0' || c > u'9') break;
              ms = ms * 10 + (c - u'0');
              if (ms > 0x7fffffffLL) break;
            }
            if (ms <= 0x7fffffffLL) seconds = static_cast<int32_t>(ms / 1000);
          }
        }
      } else if (plain && (frame == "PIC" || frame == "APIC")) {
        int64_t used = 1;
        const int encoding = src->Get();
        if (encoding < 0) return;
        if (version == 2) {
          uint8_t format[3];
          if (!ReadBytes(format, 3)) return;
          used += 3;
        } else if (!SkipString(encoding, &used)) {
          return;
        }
        if (src->Get() < 0) return;  // picture type
        ++used;
        if (!SkipString(encoding, &used)) return;
        if (used > size) return;  // the frame's parts run past its size
        const int64_t offset = src->Tell();
        if (offset > 0x7fffffffLL || size - used > 0x7fffffffLL) return;
        // A picture whose bytes run past the end of the file is no picture.
        if (offset + (size - used) > src->Size()) return;
        info->pictureOffset = static_cast<int32_t>(offset);
        info->pictureSize = static_cast<int32_t>(size - used);
      }
      if (!src->Seek(body + size)) return;
    }
  }

  void ReadTags() {
    uint8_t head[5];
    src->Seek(0);
    if (ReadBytes(head, 5) && std::memcmp(head, "ID3", 3) == 0 && head[3] >= 2 && head[3] <= 4 && head[4] != 0xFF) {
      ReadId3v2(head[3]);
      return;
    }
    if (dataSize >= 128 && src->Seek(dataSize - 128)) {
      uint8_t tag[128];
      if (ReadBytes(tag, 128) && std::memcmp(tag, "TAG", 3) == 0) {
        auto field = [&](int at) {
          size_t n = 0;
          while (n < 30 && tag[at + n]) ++n;
          while (n > 0 && tag[at + n - 1] == ' ') --n;
          return Multibyte(tag + at, n);
        };
        Keep(&title, field(3));
        Keep(&artist, field(33));
        Keep(&album, field(63));
        dataSize -= 128;
      }
    }
  }

  bool mp3ReadFrameHeader(int64_t at, Mp3FrameHeader* h) {
    uint8_t b[4];
    if (!src->Seek(at) || !ReadBytes(b, 4)) return false;
    *h = mp3DecodeFrameHeader(b);
    return h->valid;
  }

  // The first of four agreeing frames from start; its position, or -1.
  int64_t mp3FindFirstFrame(int64_t start, Mp3FrameHeader* reference) {
    int64_t pos = start;
    if (!src->Seek(pos)) return -1;
    for (;;) {
      const int c = src->Get();
      if (c < 0) return -1;  // the end
      ++pos;
      if (c != 0xFF) continue;
      const int64_t framePos = pos - 1;
      Mp3FrameHeader first;
      if (!mp3ReadFrameHeader(framePos, &first)) {
        pos = framePos + 1;
        if (!src->Seek(pos)) return -1;
        continue;
      }
      // An encoder's header frame may carry other mode bits than the sound
      // after it (ffmpeg's does): the frames after it must agree among
      // themselves, and the stream starts at the header frame.
      int64_t audio = framePos;
      uint32_t extra = 0;
      if (HeaderFrame(framePos, first, &extra)) {
        Mp3FrameHeader after;
        if (framePos + first.length + 4 <= dataSize && mp3ReadFrameHeader(framePos + first.length, &after)) {
          audio = framePos + first.length;
          first = after;
        }
      }
      Mp3FrameHeader last = first;
      int64_t next = audio + first.length;
      int agreeing = 1;
      pos = framePos + 1;
      while (agreeing < 4 && next + 4 <= dataSize) {
        Mp3FrameHeader h;
        const bool valid = mp3ReadFrameHeader(next, &h);
        if (!valid || !mp3SameConstants(h, first)) break;
        last = h;
        ++agreeing;
        next += h.length;
      }
      if (agreeing == 4) {
        *reference = last;
        return framePos;
      }
      if (!src->Seek(pos)) return -1;
    }
  }

  // An encoder's header frame at the start of the stream ("Xing" or
  // "Info" after the side information, "VBRI" 32 bytes after the header)
  // is a frame of silence standing for the stream, not part of the song.
  // lame's extension of it also gives the samples of the encoder's delay
  // at the start and its padding at the end, which are no part of the
  // song either. Answers whether the frame at `at` is such a header, with
  // those samples (0 when not given).
  bool HeaderFrame(int64_t at, const Mp3FrameHeader& h, uint32_t* extraSamples) {
    *extraSamples = 0;
    const bool mono = h.mode == 3;
    const int64_t sideInfo = h.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    uint8_t b[4 + 8 + 4 + 4 + 100 + 4 + 24];
    const int64_t start = at + 4 + sideInfo;
    if (h.length < 4 + sideInfo + 8) return false;
    const size_t room = static_cast<size_t>(std::min<int64_t>(sizeof b, at + h.length - start));
    if (!src->Seek(start) || !ReadBytes(b, room)) return false;
    if (std::memcmp(b, "Xing", 4) != 0 && std::memcmp(b, "Info", 4) != 0) {
      uint8_t v[4];
      return h.length >= 4 + 32 + 4 && src->Seek(at + 4 + 32) && ReadBytes(v, 4) && std::memcmp(v, "VBRI", 4) == 0;
    }
    const uint32_t flags = uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
    size_t lame = 8 + (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    // The extension: a 9-byte encoder name, then at its byte 21 the delay
    // and the padding, 12 bits each.
    if (lame + 24 <= room && (std::memcmp(b + lame, "LAME", 4) == 0 || std::memcmp(b + lame, "Lavc", 4) == 0 ||
                              std::memcmp(b + lame, "Lavf", 4) == 0)) {
      const uint8_t* d = b + lame + 21;
      *extraSamples = (uint32_t(d[0]) << 4 | d[1] >> 4) + (uint32_t(d[1] & 15) << 8 | d[2]);
    }
    return true;
  }

  // From pos, the next valid header (searched byte by byte up to the data
  // size); its bitrate index is counted and pos moves past its frame.
  // False at the end.
  bool mp3NextFrame(int64_t* pos, int64_t counts[16]) {
    while (*pos < dataSize) {
      const int c = src->Get();
      if (c < 0) return false;
      if (c != 0xFF) {
        ++*pos;
        continue;
      }
      Mp3FrameHeader h;
      if (!mp3ReadFrameHeader(*pos, &h)) {
        *pos += 4;
        if (!src->Seek(*pos)) return false;
        continue;
      }
      ++counts[h.bitrateIndex];
      *pos += h.length;
      return src->Seek(*pos);
    }
    return false;
  }

  void mp3PlayTime() {
    Mp3FrameHeader reference{};
    const int64_t first = mp3FindFirstFrame(tagEnd, &reference);
    if (first < 0) return;
    int64_t counts[16] = {};
    int64_t pos = first;
    Mp3FrameHeader head;
    uint32_t extraSamples = 0;
    if (mp3ReadFrameHeader(first, &head) && HeaderFrame(first, head, &extraSamples)) pos += head.length;
    if (!src->Seek(pos)) return;
    while (mp3NextFrame(&pos, counts)) {
    }
    float sum = 0;
    for (uint32_t i = 1; i <= 14; ++i)
      if (counts[i]) sum += float(mp3FrameLength(reference, i)) * float(counts[i]) / float(Bitrate(reference, i) * 125);
    const uint32_t rate = kSampleRates[reference.version > 2 ? 0 : reference.version][reference.sampleRateIndex & 3];
    sum -= float(extraSamples) / float(rate);
    seconds = sum > 0 ? static_cast<int32_t>(sum + 0.5f) : 0;
  }
};

}  // namespace

bool mp3SameConstants(const Mp3FrameHeader& a, const Mp3FrameHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.crc == b.crc && a.sampleRateIndex == b.sampleRateIndex &&
         a.mode == b.mode && a.copyright == b.copyright && a.original == b.original && a.emphasis == b.emphasis;
}

Mp3FrameHeader mp3DecodeFrameHeader(const uint8_t b[4]) {
  Mp3FrameHeader h{};
  h.sync = uint32_t(b[0]) * 16 + (uint32_t(b[1]) >> 5) * 2;
  h.version = (b[1] & 0x10) ? (b[1] >> 3) & 1 : 2;
  h.layer = (b[1] >> 1) & 3;
  h.crc = b[1] & 1;
  h.bitrateIndex = b[2] >> 4;
  h.sampleRateIndex = (b[2] >> 2) & 3;
  h.padding = (b[2] >> 1) & 1;
  h.extension = b[2] & 1;
  h.mode = b[3] >> 6;
  h.modeExtension = (b[3] >> 4) & 3;
  h.copyright = (b[3] >> 3) & 1;
  h.original = (b[3] >> 2) & 1;
  h.emphasis = b[3] & 3;
  h.length = mp3FrameLength(h, h.bitrateIndex);
  h.valid = h.sync == 0xFFE && h.layer == 1 && h.length > 20;
  return h;
}

uint32_t mp3FrameLength(const Mp3FrameHeader& h, uint32_t bitrateIndex) {
  const uint32_t rate = kSampleRates[h.version > 2 ? 0 : h.version][h.sampleRateIndex & 3];
  return ((h.version & 1) + 1) * 72000 * Bitrate(h, bitrateIndex) / rate + h.padding;
}

bool genReadMp3Info(ByteSource* source, Mp3Info* info, bool tagsOnly) {
  if (!source || !info) return false;
  *info = Mp3Info{};
  Reader r;
  r.src = source;
  r.info = info;
  r.dataSize = source->Size();
  r.ReadTags();
  if (!tagsOnly && r.seconds == 0) r.mp3PlayTime();
  info->title = r.title;
  info->artist = r.artist;
  info->album = r.album;
  info->genre = r.genre;
  info->minutes = r.seconds / 60;
  info->seconds = r.seconds % 60;
  return true;
}

bool genReadMp3Info(const std::u16string& path, Mp3Info* info, bool tagsOnly) {
  FileSource file(path);
  if (!file.Ok()) return false;
  return genReadMp3Info(&file, info, tagsOnly);
}

}  // namespace generic
