// The RealPlayer importer: the player's media library (dBASE tables in the
// folder "Real/RealPlayer/db" of the user's application-data folder) as an
// application with a tree of playlists, and as a disc source that offers
// the library's playlists whose track lengths fit an audio disc.
#pragma once

#include <string>
#include <vector>

#include "mmcommon.h"
#include "rptable.h"

namespace realplayer {

extern const mmcommon::StringEntry kStrings[];
constexpr const char* kGuid = "{17E96BC0-7C51-4044-92B0-976B98E1F757}";

// The user's application-data folder: $XDG_DATA_HOME, else
// $HOME/.local/share; empty when neither is set.
std::u16string rpAppDataFolder();

class IApplication;

// A node of the tree: the data value of one tree item.
class RPDBTree {
 public:
  RPDBTree() = default;
  virtual ~RPDBTree() = default;
  virtual bool FillChildren(GXHLIST* tree, GXHLISTITEM* item);
  virtual bool GetPlaylist(IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex);

  int32_t icon = MM5_ICON_PLAYLIST;
  bool hasChildren = false;
  std::u16string text;  // the item's text
  std::u16string firstKey, secondKey;
  bool hasFirstKey = false, hasSecondKey = false;
  IBcdMM5Notify* notify = nullptr;  // not counted
  IApplication* application = nullptr;  // not counted
};

class IApplication final : public IBcdMM5Application {
 public:
  explicit IApplication(IBcdMM5Notify* notify);
  virtual ~IApplication();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool FillTree(GXHLIST* tree) override;
  bool OpenItem(GXHLIST* tree, GXHLISTITEM* item) override;
  bool GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;
  bool GetName(char16_t* buffer) override;
  bool IsAvailable() override;
  void FreeTree(GXHLIST* tree) override;
  bool KeepsTree() override { return false; }

  // Adds node under parent (null: at the top) with the text; a key given
  // replaces the node's. The new item, or null (the node is then freed).
  GXHLISTITEM* AddNode(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, const char16_t* firstKey,
                       const char16_t* secondKey, RPDBTree* node, bool fillNow);
  GXHLISTITEM* AddNode(GXHLIST* tree, GXHLISTITEM* parent, int32_t stringId, const char16_t* firstKey,
                       const char16_t* secondKey, RPDBTree* node, bool fillNow);
  bool OpenLibraryTable(RpTable* table, const char16_t* fileName, const char16_t* tagName);
  bool OpenTracks(RpTable* table);
  void LoadArtistAlbumLists();

  IBcdMM5Notify* Notify() { return notify_; }
  const std::u16string& Folder() const { return folder_; }
  CBcdMMStrList artists, albums, pairAlbums, pairArtists;

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  std::u16string folder_;
  bool listsLoaded_ = false;
};

// A track: the common item with its length in milliseconds.
class IMediaItem final : public mmcommon::IMediaItem {
 public:
  int32_t length = 0;
};

class IPlaylist final : public IBcdMM5Playlist {
 public:
  // Filters and key may be null.
  IPlaylist(IBcdMM5Notify* notify, IApplication* application, const char16_t* artist, const char16_t* album,
           const char16_t* key);
  virtual ~IPlaylist();
  int AddRef() override { return ++refs_; }
  int Release() override;
  void LoadItems() override;
  bool GetFieldSize(const char16_t* name, uint32_t* size) override { return fields_.GetFieldSize(name, size); }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override {
    return fields_.GetField(name, buffer, cch);
  }
  bool GetCount(int32_t* count) override;
  bool GetItem(int32_t index, IBcdMM5MediaItem** itemOut) override;

  void SetTitle(const char16_t* title) { fields_.SetField(MM5_FIELD_TITLE, title); }
  IMediaItem* ItemAt(int32_t index) { return index >= 0 && index < int32_t(items_.size()) ? items_[size_t(index)] : nullptr; }

 private:
  void rpMapTrack(const RpTable& table);
  IBcdMM5Notify* notify_;
  IApplication* application_;
  int refs_ = 1;
  CBcdMMFieldValues fields_;
  bool loaded_ = false;
  bool hasArtist_, hasAlbum_, hasKey_;
  std::u16string artist_, album_, key_;
  std::vector<IMediaItem*> items_;
};

class ICDDVD final : public IBcdMM5CDDVD {
 public:
  ICDDVD(IBcdMM5Notify* notify, IApplication* application);
  virtual ~ICDDVD();
  int AddRef() override { return ++refs_; }
  int Release() override;
  IBcdMM5PlaylistList* GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t count,
                                    IBcdMM5CDDVDCallback* callback) override;
  bool GetName(char16_t* buffer) override;
  bool GetID(GUID* guid) override;
  bool HasSettings() override { return false; }
  bool ShowSettings(HWND) override { return false; }

  // Adds the playlist to the list when its tracks fit the disc's n track
  // lengths; its title becomes name.
  static bool MatchPlaylist(mmcommon::CBcdMM5PlaylistList* list, IPlaylist* playlist, const int32_t* times, int32_t n,
                            const char16_t* name);

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  IApplication* application_;
};

}  // namespace realplayer
