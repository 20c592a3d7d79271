// MP3 files: the title, artist, album and genre of their ID3 tag, the place
// of an embedded picture, and the play time from the tag's length frame or
// else from every MPEG audio frame of the file (an encoder's header frame
// and lame's delay and padding left out).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace generic {

struct Mp3Info {
  std::u16string artist, album, genre, title;
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t pictureOffset = 0;  // file position of the picture bytes; 0 none
  int32_t pictureSize = 0;
};

// Bytes of a file or of memory, read front to back with seeks.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t Read(void* buffer, size_t n) = 0;
  virtual int Get() = 0;  // a byte, or -1 at the end
  virtual bool Seek(int64_t position) = 0;
  virtual int64_t Tell() = 0;
  virtual int64_t Size() = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* buffer, size_t n) override;
  int Get() override { return pos_ < size_ ? data_[pos_++] : -1; }
  bool Seek(int64_t position) override;
  int64_t Tell() override { return static_cast<int64_t>(pos_); }
  int64_t Size() override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A file read through a window of its own: the frame walk seeks to every
// frame, and a seek within the window costs no system call.
class FileSource : public ByteSource {
 public:
  // Opens a regular file for reading (non-blocking open); Ok() tells.
  explicit FileSource(const std::u16string& path);
  ~FileSource() override;
  bool Ok() const { return fd_ >= 0; }
  size_t Read(void* buffer, size_t n) override;
  int Get() override {
    if (pos_ < windowStart_ || pos_ >= windowStart_ + static_cast<int64_t>(windowLength_)) {
      if (!Fill()) return -1;
    }
    return window_[static_cast<size_t>(pos_++ - windowStart_)];
  }
  bool Seek(int64_t position) override;
  int64_t Tell() override { return pos_; }
  int64_t Size() override { return size_; }

 private:
  bool Fill();  // the window from the position on; false at the end or on a failure
  int fd_ = -1;
  int64_t size_ = 0, pos_ = 0, windowStart_ = 0;
  size_t windowLength_ = 0;
  std::vector<uint8_t> window_;
};

// Reads the tags and (unless tagsOnly, and only when the tag gave no
// length) the play time. False only when the source is missing.
bool genReadMp3Info(ByteSource* source, Mp3Info* info, bool tagsOnly);
// The same on a file; false when it does not exist or cannot be read.
bool genReadMp3Info(const std::u16string& path, Mp3Info* info, bool tagsOnly);

// One MPEG audio frame header (4 bytes).
struct Mp3FrameHeader {
  uint32_t sync, version, layer, crc, bitrateIndex, sampleRateIndex, padding, extension, mode, modeExtension,
      copyright, original, emphasis;
  uint32_t length;  // bytes of the frame, header included
  bool valid;
};
Mp3FrameHeader mp3DecodeFrameHeader(const uint8_t b[4]);
// Whether two headers agree in all but bitrate, padding and mode extension,
// as the frames of one stream do.
bool mp3SameConstants(const Mp3FrameHeader& a, const Mp3FrameHeader& b);
// Frame length of a header with another bitrate index.
uint32_t mp3FrameLength(const Mp3FrameHeader& h, uint32_t bitrateIndex);

}  // namespace generic
