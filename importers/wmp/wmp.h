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

// Declares the wrappers that present the player to the media manager and the helpers they share.
// The wrappers, like the picture finder, count references from 1 and delete themselves at 0, so
// whoever receives a new one must release it. They hold counted references to the player objects
// beneath them and to the notify object. IWMPSink is the exception: it starts at 2 and its
// lifetime is tied to both its application and the player's connection. wmpSetPlayerFactory has to
// come before wmpInit, which creates the registered objects.
extern const mmcommon::StringEntry kStrings[];
// Both the module and ICDDVD::GetID report this id, so the two stay the same.
constexpr const char* kGuid = "{B0875AE8-C806-4AB9-9AA2-D0BDA6E6C685}";

// Where the player's core object comes from (none: no player here).
void wmpSetPlayerFactory(WMPCreateProc factory);
// The player's major version read by the last initialisation (0 before).
int32_t& wmpMajorVersion();
// The answer depends on wmpMajorVersion and so can change once wmpInit has run.
int32_t wmpPriority();
bool wmpInit(IBcdMM5Notify* notify);

class IApplication;

// The data value of a tree item.
struct WmpTreeItem {
  IWMPPlaylist* playlist = nullptr;  // kind 0, one reference
  std::u16string text;               // kinds 1 to 3
  bool hasText = false;
  int32_t kind = 0;
  IApplication* application = nullptr;  // not counted
  // Releases the playlist. A copied record would release the same reference twice, so records are
  // passed around by pointer only.
  ~WmpTreeItem();
};

// Remembered folders and the search for a picture file by name.
class WmpPictureFinder {
 public:
  // An empty root is allowed and makes every search fail.
  explicit WmpPictureFinder(const std::u16string& root) : root_(root) {}
  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }
  bool wmpFindPictureFile(const std::u16string& url, std::u16string* result);
  // i must lie within 0 to 5; it is not checked. An empty string marks a free slot.
  const std::u16string& Slot(int i) const { return slots_[i]; }

 private:
  // Private, so that only Release can destroy the finder, which several image objects may share.
  ~WmpPictureFinder() = default;
  bool wmpSearchFolderTree(const std::u16string& folder, const std::u16string& name, const std::u16string& ext,
                  std::u16string* hitFolder, std::u16string* file, int depth);
  int refs_ = 1;
  std::u16string root_;
  // Filled from index 0 upward and never cleared or replaced while the finder lives.
  std::u16string slots_[6];
};

// The player's event sink: the dispatch interface of the player's events,
// written by hand.
class IWMPSink final : public _WMPOCXEvents {
 public:
  IWMPSink(IWMPCore* core, IBcdMM5Notify* notify, IApplication* application);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  int AddRef() override { return ++refs_; }
  int Release() override;
  // No type information or name lookup is offered, so a caller must use Invoke with the event
  // numbers directly.
  HRESULT GetTypeInfoCount(uint32_t*) override { return kMemberNotFound; }
  HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return kMemberNotFound; }
  HRESULT GetIDsOfNames(const GUID&, const char16_t**, uint32_t, uint32_t, int32_t*) override {
    return kMemberNotFound;
  }
  HRESULT Invoke(int32_t dispid, const GUID& iid, uint32_t lcid, uint16_t flags, DISPPARAMS* params,
                 WMPItemValue* result, void* excepInfo, uint32_t* argErr) override;
  // The player's library changed (events 5701, 5803 to 5806).
  void wmpLibraryChanged();
  void LetGo();  // the application lets go of its sink
  // filling is true while FillTree runs; changed asks it for another pass. FillTree clears changed
  // at the start of each pass and wmpLibraryChanged sets it.
  std::atomic<bool> filling{false}, changed{false};
  bool Connected() const { return connected_; }

 private:
  ~IWMPSink();
  // The player's connection point of its events; none when it has none.
  static IConnectionPoint* FindPoint(IWMPCore* core);
  void Disconnect();
  // One reference is the application's, given back by LetGo. The other is never given back, which
  // is why Release deletes at 1 instead of 0.
  std::atomic<int> refs_{2};
  // Counted, and non-null only between a successful Advise and Disconnect.
  IWMPCore* core_ = nullptr;
  IBcdMM5Notify* notify_;
  // disconnecting_ marks the time inside Disconnect, when a nested Release must not delete the
  // sink.
  bool connected_ = false, disconnecting_ = false;
  // Given by Advise and needed by Unadvise to end the same connection.
  uint32_t cookie_ = 0;
  // Not counted, since the application owns the sink. It is null after LetGo.
  std::atomic<IApplication*> application_;
};

class IApplication final : public IBcdMM5Application {
 public:
  IApplication(IWMPCore* core, IBcdMM5Notify* notify);
  virtual ~IApplication();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool FillTree(GXHLIST* tree) override;
  bool OpenItem(GXHLIST* tree, GXHLISTITEM* item) override;
  bool GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;
  bool GetName(char16_t* buffer) override;
  // The object is only created by wmpInit once a player core has been obtained, so there is
  // nothing left to test.
  bool IsAvailable() override { return true; }
  void FreeTree(GXHLIST* tree) override;
  bool KeepsTree() override { return true; }
  IWMPSink* Sink() { return sink_; }

 private:
  int32_t wmpExpandItem(GXHLIST* tree, GXHLISTITEM* item, WmpTreeItem* record);
  IWMPPlaylist* wmpItemPlaylist(WmpTreeItem* record);
  int refs_ = 1;
  // Set in the constructor and never null afterwards. It is given up through LetGo, not through a
  // plain Release.
  IWMPSink* sink_;
  IBcdMM5Notify* notify_;
  IWMPCore* core_;
};

class IPlaylist final : public IBcdMM5Playlist {
 public:
  IPlaylist(IBcdMM5Notify* notify, IWMPPlaylist* playlist);
  virtual ~IPlaylist();
  int AddRef() override { return ++refs_; }
  int Release() override;
  // Nothing to load ahead: GetItem asks the player for each item when it is wanted.
  void LoadItems() override {}
  // Sizes are not offered, so a caller has to bring a buffer and check whether GetField succeeds.
  bool GetFieldSize(const char16_t*, uint32_t*) override { return false; }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override;
  bool GetCount(int32_t* count) override;
  bool GetItem(int32_t index, IBcdMM5MediaItem** itemOut) override;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  // The count from the last GetCount and the upper bound for GetItem; 0 until then.
  int32_t count_ = 0;
  IWMPPlaylist* playlist_;
};

class IMediaItem final : public IBcdMM5MediaItem {
 public:
  // media must not be null, as its reference is added without a test.
  explicit IMediaItem(IWMPMedia* media);
  virtual ~IMediaItem();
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

class ICDDVD final : public IBcdMM5CDDVD {
 public:
  ICDDVD(IWMPCore* core, IBcdMM5Notify* notify);
  virtual ~ICDDVD();
  int AddRef() override { return ++refs_; }
  int Release() override;
  // The caller owns the returned list. It is null when the drive or its playlist can't be had.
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

class CBcdMM5PlaylistList final : public IBcdMM5PlaylistList {
 public:
  CBcdMM5PlaylistList(ICDDVD* source, IWMPPlaylist* playlist);
  virtual ~CBcdMM5PlaylistList();
  int AddRef() override { return ++refs_; }
  int Release() override;
  int GetCount() override { return playlist_ ? 1 : 0; }
  IBcdMM5Playlist* GetPlaylist(int32_t index) override;

 private:
  int refs_ = 1;
  ICDDVD* source_;
  IWMPPlaylist* playlist_;
};

class IMediaItemImage final : public IBcdMM5MediaItemImage {
 public:
  // Exactly one of picture and file is given.
  IMediaItemImage(IBcdMM5Notify* notify, IWMPMetadataPicture* picture, const std::u16string& file,
                 WmpPictureFinder* finder);
  virtual ~IMediaItemImage();
  int AddRef() override { return ++refs_; }
  int Release() override;
  void Load() override {}
  bool GetImageFile(char16_t* buffer) override;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  // Null when the image is a plain file; GetImageFile uses this to choose between the finder and
  // file_.
  IWMPMetadataPicture* picture_;
  std::u16string file_;
  WmpPictureFinder* finder_;
};

class IMediaFile final : public IBcdMM5MediaFile {
 public:
  // core must not be null, while notify and finder may be when the object is built.
  IMediaFile(IBcdMM5Notify* notify, IWMPCore3* core, WmpPictureFinder* finder);
  virtual ~IMediaFile();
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
  // Shared with each image made here, so folders remembered for one picture speed up the next.
  WmpPictureFinder* finder_;
};

class IPlaylistFile final : public IBcdMM5PlaylistFile {
 public:
  IPlaylistFile(IBcdMM5Notify* notify, IWMPCore3* core);
  virtual ~IPlaylistFile();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool GetExtensions(char16_t* buffer) override;
  bool GetDescription(char16_t* buffer) override;
  bool GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  // The version 3 interface is required because newPlaylist is called on it.
  IWMPCore3* core_;
};

}  // namespace wmp
