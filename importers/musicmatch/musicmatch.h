// The MUSICMATCH importer: playlists and track data of the MUSICMATCH
// player, asked of the player's accessor library (bcdmm/mmaccessor.h),
// which the importer finds through the player's App Paths entry and loads
// from the player's folder.
#pragma once

#include <string>
#include <vector>

#include "bcdmm/mmaccessor.h"
#include "mmcommon.h"

namespace musicmatch {

extern const mmcommon::StringEntry kStrings[];
constexpr const char* kGuid = "{30FA0340-6B9F-4319-A868-65DACD9BEE7D}";
// The accessor library's file name and the client name given to Create.
constexpr const char* kAccessorFile = "accessor.so";
constexpr const char16_t* kClientName = u"Korvaline_1.0";

// Set when a call around the accessor fails by an exception; then every
// operation answers false until the library is loaded again.
extern bool accessorFailed;

// True when the browser version the registry names is above 6.
bool mmIsBrowserTooNew();
// The player's folder from its App Paths entry; null when none.
const char16_t* mmFindPlayerFolder();
// The major file version of a module's version record; -1 when it has
// none or is no regular file (the module is read, not loaded).
int32_t mmModuleMajorVersion(const std::string& path);

// Loads the accessor library and binds its exports.
template <typename T>
struct AccessorFactory {
  AccessorFactory();
  void* library = nullptr;
  MMACCESSORCREATEPROC create = nullptr;
  MMACCESSORDESTROYPROC destroy = nullptr;
  T* mmStartAccessor(const char16_t* clientName, const char* fileName);
  void mmStopAccessor(T* accessor);
};

// The current directory changed for the life of the object (to folder when
// given) and put back at its end.
class CPopDir {
 public:
  CPopDir();
  explicit CPopDir(const char16_t* folder);
  virtual ~CPopDir();

 private:
  std::string remembered_;
};

// The accessor shared by the importer's objects.
class AccessorHolder {
 public:
  AccessorHolder() = default;
  bool Start();
  void AddRef() { ++refs_; }
  void Release();
  iKorvalineAccessor* Accessor() { return accessor_; }
  const char16_t* WorkFolder() const { return work_; }
  const char16_t* PlaylistFolder() const { return playlists_; }

 private:
  ~AccessorHolder() = default;
  int32_t refs_ = 1;
  AccessorFactory<iKorvalineAccessor> factory_;
  iKorvalineAccessor* accessor_ = nullptr;
  char16_t work_[256] = {};
  char16_t playlists_[256] = {};
};

// Keeps the holder while no failure is set.
struct HolderRef {
  explicit HolderRef(AccessorHolder* h);
  ~HolderRef();
  HolderRef(const HolderRef&) = delete;
  HolderRef& operator=(const HolderRef&) = delete;
  AccessorHolder* holder = nullptr;
};

class IApplication final : public IBcdMM5Application {
 public:
  IApplication(IBcdMM5Notify* notify, AccessorHolder* holder);
  virtual ~IApplication();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool FillTree(GXHLIST* tree) override;
  bool OpenItem(GXHLIST*, GXHLISTITEM*) override;
  bool GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;
  bool GetName(char16_t* buffer) override;
  bool IsAvailable() override { return true; }
  void FreeTree(GXHLIST* tree) override;
  bool KeepsTree() override { return false; }

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  HolderRef holder_;
  CBcdMMStrList names_;
};

class IMediaItem final : public IBcdMM5MediaItem {
 public:
  explicit IMediaItem(AccessorHolder* holder) : holder_(holder) {}
  virtual ~IMediaItem() = default;
  int AddRef() override { return ++refs_; }
  int Release() override;
  void Load() override;
  void Unload() override {}
  bool GetFieldSize(const char16_t* name, uint32_t* size) override;
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override;
  bool Reserved(void*) override { return false; }
  void SetField(const char16_t* name, const char16_t* value) { fields_.SetField(name, value); }

 private:
  int refs_ = 1;
  CBcdMMFieldValues fields_;
  bool loaded_ = false;
  HolderRef holder_;
};

class IMediaItemImage final : public IBcdMM5MediaItemImage {
 public:
  IMediaItemImage(IBcdMM5Notify* notify, AccessorHolder* holder);
  virtual ~IMediaItemImage();
  int AddRef() override { return ++refs_; }
  int Release() override;
  void Load() override {}
  bool GetImageFile(char16_t* buffer) override;
  bool FetchPicture(const char16_t* path);
  void SetPictureFile(const char16_t* path);

 private:
  int refs_ = 1;
  std::u16string picture_;
  bool deletePicture_ = false;
  IBcdMM5Notify* notify_;
  HolderRef holder_;
};

class IPlaylist final : public IBcdMM5Playlist {
 public:
  IPlaylist(IBcdMM5Notify* notify, AccessorHolder* holder);
  virtual ~IPlaylist();
  int AddRef() override { return ++refs_; }
  int Release() override;
  void LoadItems() override;
  bool GetFieldSize(const char16_t* name, uint32_t* size) override;
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override;
  bool GetCount(int32_t* count) override;
  bool GetItem(int32_t index, IBcdMM5MediaItem** itemOut) override;
  void SetField(const char16_t* name, const char16_t* value) { fields_.SetField(name, value); }
  // Appends an entry (tag 1) whose item the media manager finds for path.
  void AddFileItem(const char16_t* path, bool loadNow, int32_t pluginIndex);

 private:
  IBcdMM5Notify* notify_;
  HolderRef holder_;
  int refs_ = 1;
  CBcdMMFieldValues fields_;
  bool loaded_ = false;
  struct Entry {
    int32_t tag;
    IBcdMM5MediaItem* item;
  };
  std::vector<Entry> entries_;
};

class IPlaylistFile final : public IBcdMM5PlaylistFile {
 public:
  IPlaylistFile(IBcdMM5Notify* notify, AccessorHolder* holder);
  virtual ~IPlaylistFile();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool GetExtensions(char16_t* buffer) override;
  bool GetDescription(char16_t* buffer) override;
  bool GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  HolderRef holder_;
};

class IMediaFile final : public IBcdMM5MediaFile {
 public:
  IMediaFile(IBcdMM5Notify* notify, AccessorHolder* holder);
  virtual ~IMediaFile();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool GetExtensions(char16_t* buffer) override;
  bool GetDescription(char16_t* buffer) override;
  bool GetMediaItem(const char16_t* path, IBcdMM5MediaItem** itemOut, bool loadNow) override;
  bool GetMediaItemImage(const char16_t* path, IBcdMM5MediaItemImage** imageOut) override;
  bool SupportsImages() override { return !accessorFailed; }

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  HolderRef holder_;
};

// White space off both ends of a line, in place.
void mmTrimLine(std::u16string* text);

// BCDMM5_Init's work: registers the application, media-file and
// playlist-file types when the accessor starts.
bool mmInit(IBcdMM5Notify* notify);

}  // namespace musicmatch
