// The Windows Media Player importer: the player's library through its
// automation object (bcdmm/wmplayer.h) as an application with a tree of
// discs, playlists, automatic playlists, artists, albums and genres; the
// disc in a drive as the player sees it; media and playlist files the
// player reads; pictures of media files.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "bcdmm/wmplayer.h"
#include "mmcommon.h"

namespace wmp {

extern const mmcommon::StringEntry kStrings[];
constexpr const char* kGuid = "{B0875AE8-C806-4AB9-9AA2-D0BDA6E6C685}";

// Where the player's core object comes from (none: no player here).
void wmpSetPlayerFactory(WMPCreateProc factory);
// The player's major version read by the last initialisation (0 before).
int32_t& wmpMajorVersion();
int32_t wmpPriority();
bool wmpInit(IBcdMM5Notify* notify);

class Application;

// The data value of a tree item.
struct WmpTreeItem {
  IWMPPlaylist* playlist = nullptr;  // kind 0, one reference
  std::u16string text;               // kinds 1 to 3
  bool hasText = false;
  int32_t kind = 0;
  Application* application = nullptr;  // not counted
  ~WmpTreeItem();
};

// Remembered folders and the search for a picture file by name.
class WmpPictureFinder {
 public:
  explicit WmpPictureFinder(const std::u16string& root) : root_(root) {}
  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }
  bool wmpFindPictureFile(const std::u16string& url, std::u16string* result);
  const std::u16string& Slot(int i) const { return slots_[i]; }

 private:
  ~WmpPictureFinder() = default;
  bool wmpSearchFolderTree(const std::u16string& folder, const std::u16string& name, const std::u16string& ext,
                  std::u16string* hitFolder, std::u16string* file, int depth);
  int refs_ = 1;
  std::u16string root_;
  std::u16string slots_[6];
};

// The player's event sink.
class IWMPSink final : public WMPEvents {
 public:
  IWMPSink(IWMPCore* core, IBcdMM5Notify* notify, Application* application);
  int AddRef() override { return ++refs_; }
  int Release() override;
  HRESULT Invoke(int32_t dispid) override;
  // The player's library changed (events 5701, 5803 to 5806).
  void wmpLibraryChanged();
  void LetGo();  // the application lets go of its sink
  std::atomic<bool> filling{false}, changed{false};
  bool Connected() const { return connected_; }

 private:
  ~IWMPSink();
  void Disconnect();
  std::atomic<int> refs_{2};
  IWMPCore* core_ = nullptr;
  IBcdMM5Notify* notify_;
  bool connected_ = false, disconnecting_ = false;
  uint32_t cookie_ = 0;
  std::atomic<Application*> application_;
};

class Application final : public IBcdMM5Application {
 public:
  Application(IWMPCore* core, IBcdMM5Notify* notify);
  virtual ~Application();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool FillTree(GXHLIST* tree) override;
  bool OpenItem(GXHLIST* tree, GXHLISTITEM* item) override;
  bool GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;
  bool GetName(char16_t* buffer) override;
  bool IsAvailable() override { return true; }
  void FreeTree(GXHLIST* tree) override;
  bool KeepsTree() override { return true; }
  IWMPSink* Sink() { return sink_; }

 private:
  int32_t wmpExpandItem(GXHLIST* tree, GXHLISTITEM* item, WmpTreeItem* record);
  IWMPPlaylist* wmpItemPlaylist(WmpTreeItem* record);
  int refs_ = 1;
  IWMPSink* sink_;
  IBcdMM5Notify* notify_;
  IWMPCore* core_;
};

class Playlist final : public IBcdMM5Playlist {
 public:
  Playlist(IBcdMM5Notify* notify, IWMPPlaylist* playlist);
  virtual ~Playlist();
  int AddRef() override { return ++refs_; }
  int Release() override;
  void LoadItems() override {}
  bool GetFieldSize(const char16_t*, uint32_t*) override { return false; }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override;
  bool GetCount(int32_t* count) override;
  bool GetItem(int32_t index, IBcdMM5MediaItem** itemOut) override;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  int32_t count_ = 0;
  IWMPPlaylist* playlist_;
};

class MediaItem final : public IBcdMM5MediaItem {
 public:
  explicit MediaItem(IWMPMedia* media);
  virtual ~MediaItem();
  int AddRef() override { return ++refs_; }
  int Release() override;
  void Load() override {}
  void Unload() override {}
  bool GetFieldSize(const char16_t*, uint32_t*) override { return false; }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override;
  bool Reserved(void*) override { return false; }

 private:
  int refs_ = 1;
  IWMPMedia* media_;
};

class Disc final : public IBcdMM5CDDVD {
 public:
  Disc(IWMPCore* core, IBcdMM5Notify* notify);
  virtual ~Disc();
  int AddRef() override { return ++refs_; }
  int Release() override;
  IBcdMM5PlaylistList* GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t count,
                                    IBcdMM5CDDVDCallback* callback) override;
  bool GetName(char16_t* buffer) override;
  bool GetID(GUID* guid) override;
  bool HasSettings() override { return false; }
  bool ShowSettings(HWND) override { return false; }
  IBcdMM5Notify* Notify() { return notify_; }

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  IWMPCore* core_;
};

class PlaylistList final : public IBcdMM5PlaylistList {
 public:
  PlaylistList(Disc* source, IWMPPlaylist* playlist);
  virtual ~PlaylistList();
  int AddRef() override { return ++refs_; }
  int Release() override;
  int GetCount() override { return playlist_ ? 1 : 0; }
  IBcdMM5Playlist* GetPlaylist(int32_t index) override;

 private:
  int refs_ = 1;
  Disc* source_;
  IWMPPlaylist* playlist_;
};

class MediaItemImage final : public IBcdMM5MediaItemImage {
 public:
  // Exactly one of picture and file is given.
  MediaItemImage(IBcdMM5Notify* notify, IWMPMetadataPicture* picture, const std::u16string& file,
                 WmpPictureFinder* finder);
  virtual ~MediaItemImage();
  int AddRef() override { return ++refs_; }
  int Release() override;
  void Load() override {}
  bool GetImageFile(char16_t* buffer) override;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  IWMPMetadataPicture* picture_;
  std::u16string file_;
  WmpPictureFinder* finder_;
};

class MediaFile final : public IBcdMM5MediaFile {
 public:
  MediaFile(IBcdMM5Notify* notify, IWMPCore3* core, WmpPictureFinder* finder);
  virtual ~MediaFile();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool GetExtensions(char16_t* buffer) override;
  bool GetDescription(char16_t* buffer) override;
  bool GetMediaItem(const char16_t* path, IBcdMM5MediaItem** itemOut, bool loadNow) override;
  bool GetMediaItemImage(const char16_t* path, IBcdMM5MediaItemImage** imageOut) override;
  bool SupportsImages() override { return true; }

 private:
  IBcdMM5MediaItemImage* wmpFindAlbumArt(IWMPMedia3* media, const char16_t* path, const char16_t* attribute);
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  IWMPCore3* core_;
  WmpPictureFinder* finder_;
};

class PlaylistFile final : public IBcdMM5PlaylistFile {
 public:
  PlaylistFile(IBcdMM5Notify* notify, IWMPCore3* core);
  virtual ~PlaylistFile();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool GetExtensions(char16_t* buffer) override;
  bool GetDescription(char16_t* buffer) override;
  bool GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  IWMPCore3* core_;
};

}  // namespace wmp
