// The generic importer's objects: MP3 files with their tags and pictures,
// M3U and PLS playlists, and the "MP3 CD" source that gathers every file of
// a data disc that some importer takes.
#pragma once

#include <string>

#include "mmcommon.h"

namespace generic {

extern const mmcommon::StringEntry kStrings[];
constexpr const char* kGuid = "{E47B7E01-DED4-449C-A574-4AEDF12DACBB}";

// An MP3 track: reads its file when a field other than "Filename" is asked.
class Mp3Item : public mmcommon::IMediaItem {
 public:
  void Load() override;
  void Unload() override { loaded_ = false; }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override;
};

// The picture of an MP3 file, copied into a temporary file of its own.
class Mp3Image;
// The picture of an MP3 file's tag copied into the image's temporary file;
// false when the tag holds none.
bool genExtractPicture(Mp3Image* image, const std::u16string& path);

class Mp3Image final : public mmcommon::IPictureCopy {
 public:
  using IPictureCopy::IPictureCopy;
  bool Extract(const std::u16string& path) override { return genExtractPicture(this, path); }

 private:
  friend bool genExtractPicture(Mp3Image* image, const std::u16string& path);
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

class Mp3Disc final : public IBcdMM5CDDVD {
 public:
  explicit Mp3Disc(IBcdMM5Notify* notify);
  virtual ~Mp3Disc();
  int AddRef() override { return ++refs_; }
  int Release() override;
  IBcdMM5PlaylistList* GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t count,
                                    IBcdMM5CDDVDCallback* callback) override;
  bool GetName(char16_t* buffer) override;
  bool GetID(GUID* guid) override;
  bool HasSettings() override { return false; }
  bool ShowSettings(HWND) override { return false; }

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
};

}  // namespace generic
