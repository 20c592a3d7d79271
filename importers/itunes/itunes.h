// The iTunes importer's objects: tracks of M4A files (and of the library),
// their cover pictures, and exported song lists.
#pragma once

#include <string>
#include <vector>

#include "m4a.h"
#include "mmcommon.h"

namespace itunes {

extern const mmcommon::StringEntry kStrings[];
constexpr const char* kGuid = "{8C469F9D-001A-4680-9063-0CA51421FD86}";

// A track: reads its M4A file when a field other than "Filename" is asked
// and not all fields are known yet.
class Item final : public IBcdMM5MediaItem {
 public:
  Item() = default;
  virtual ~Item() = default;
  int AddRef() override { return ++refs_; }
  int Release() override;
  void Load() override;
  void Unload() override { loaded_ = false; }
  bool GetFieldSize(const char16_t* name, uint32_t* size) override { return fields_.GetFieldSize(name, size); }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override;
  bool Reserved(void*) override { return false; }
  void SetField(const char16_t* name, const char16_t* value) { fields_.SetField(name, value); }
  void SetDuration(int32_t ms) { duration_ = ms; }
  int32_t Duration() const { return duration_; }
  void MarkLoaded() { loaded_ = true; }

 private:
  int refs_ = 1;
  CBcdMMFieldValues fields_;
  int32_t duration_ = 0;
  bool loaded_ = false;
};

class Image;
// The cover of an M4A file copied into the image's temporary file; false
// when the file holds none.
bool m4aExtractCover(Image* image, const std::u16string& path);

class Image final : public mmcommon::IPictureCopy {
 public:
  using IPictureCopy::IPictureCopy;
  bool Extract(const std::u16string& path) override { return m4aExtractCover(this, path); }

 private:
  friend bool m4aExtractCover(Image* image, const std::u16string& path);
};

class MediaFile final : public IBcdMM5MediaFile {
 public:
  explicit MediaFile(IBcdMM5Notify* notify);
  virtual ~MediaFile();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool GetExtensions(char16_t* buffer) override;
  bool GetDescription(char16_t* buffer) override;
  bool GetMediaItem(const char16_t* path, IBcdMM5MediaItem** itemOut, bool loadNow) override;
  bool GetMediaItemImage(const char16_t* path, IBcdMM5MediaItemImage** imageOut) override;
  bool SupportsImages() override { return true; }

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
};

// The tracks of an exported song list (tab-separated, a header line of
// column names); none unless Artist, Name, Genre, Time, Album and Location
// are all columns.
std::vector<Item*> ReadSongList(const std::u16string& path);

class PlaylistFile final : public IBcdMM5PlaylistFile {
 public:
  explicit PlaylistFile(IBcdMM5Notify* notify);
  virtual ~PlaylistFile();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool GetExtensions(char16_t* buffer) override;
  bool GetDescription(char16_t* buffer) override;
  bool GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
};

}  // namespace itunes
