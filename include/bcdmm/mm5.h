// What crosses between the media manager, its importer plug-ins and the
// designer: the exports of every importer, the reference-counted objects
// importers hand out, the services the media manager gives each importer,
// and the designer's progress interface for disc lookups.
//
// Every interface is an abstract class whose operations stand in the order
// declared here: the media manager, the designer and the importers are built
// apart and call by position, so nothing may be inserted or reordered. Texts
// are UTF-16; results are one-byte bools unless said otherwise. Objects
// start with one reference owned by their creator; an object handed out
// through an out argument carries one reference for the receiver.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct GXHLIST;
struct GXHLISTITEM;

// Buffer sizes the contract fixes (characters, terminator included).
enum : int32_t {
  MM5_NAME_CCH = 256,
  MM5_EXT_CCH = 260,
  MM5_PATH_CCH = 256,
};

// Icon kinds of tree items.
enum : int32_t { MM5_ICON_FOLDER = 0, MM5_ICON_PLAYLIST = 1, MM5_ICON_OTHER = 2 };

class IBcdMM5Unknown {
 public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;

 protected:
  ~IBcdMM5Unknown() = default;
};

class IBcdMM5MediaItem : public IBcdMM5Unknown {
 public:
  virtual void Load() = 0;
  virtual void Unload() = 0;
  virtual bool GetFieldSize(const char16_t* name, uint32_t* size) = 0;
  virtual bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) = 0;
  virtual bool Reserved(void* pointer) = 0;

 protected:
  ~IBcdMM5MediaItem() = default;
};

class IBcdMM5MediaItemImage : public IBcdMM5Unknown {
 public:
  virtual void Load() = 0;
  virtual bool GetImageFile(char16_t* buffer) = 0;  // MM5_PATH_CCH

 protected:
  ~IBcdMM5MediaItemImage() = default;
};

class IBcdMM5Playlist : public IBcdMM5Unknown {
 public:
  virtual void LoadItems() = 0;
  virtual bool GetFieldSize(const char16_t* name, uint32_t* size) = 0;
  virtual bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) = 0;
  virtual bool GetCount(int32_t* count) = 0;
  virtual bool GetItem(int32_t index, IBcdMM5MediaItem** itemOut) = 0;

 protected:
  ~IBcdMM5Playlist() = default;
};

class IBcdMM5Application : public IBcdMM5Unknown {
 public:
  virtual bool FillTree(GXHLIST* tree) = 0;
  virtual bool OpenItem(GXHLIST* tree, GXHLISTITEM* item) = 0;
  virtual bool GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) = 0;
  virtual bool GetName(char16_t* buffer) = 0;  // MM5_NAME_CCH
  virtual bool IsAvailable() = 0;
  virtual void FreeTree(GXHLIST* tree) = 0;
  virtual bool KeepsTree() = 0;

  // The media manager's own members: written when the application is
  // registered, never by the importer.
  int32_t listIndex = -1;
  void* ownerList = nullptr;

 protected:
  ~IBcdMM5Application() = default;
};

class IBcdMM5PlaylistFile : public IBcdMM5Unknown {
 public:
  virtual bool GetExtensions(char16_t* buffer) = 0;  // MM5_EXT_CCH, ".m3u;.pls"
  virtual bool GetDescription(char16_t* buffer) = 0;  // MM5_NAME_CCH
  virtual bool GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool loadNow,
                           int32_t pluginIndex) = 0;

 protected:
  ~IBcdMM5PlaylistFile() = default;
};

class IBcdMM5MediaFile : public IBcdMM5Unknown {
 public:
  virtual bool GetExtensions(char16_t* buffer) = 0;
  virtual bool GetDescription(char16_t* buffer) = 0;
  virtual bool GetMediaItem(const char16_t* path, IBcdMM5MediaItem** itemOut, bool loadNow) = 0;
  virtual bool GetMediaItemImage(const char16_t* path, IBcdMM5MediaItemImage** imageOut) = 0;
  virtual bool SupportsImages() = 0;

 protected:
  ~IBcdMM5MediaFile() = default;
};

class IBcdMM5PlaylistList : public IBcdMM5Unknown {
 public:
  virtual int GetCount() = 0;
  virtual IBcdMM5Playlist* GetPlaylist(int32_t index) = 0;

 protected:
  ~IBcdMM5PlaylistList() = default;
};

// The designer's side of a disc lookup: not reference-counted, lives for
// one lookup.
class IBcdMM5CDDVDCallback {
 public:
  virtual void SetStatus(const char16_t* text) = 0;
  virtual bool KeepAlive() = 0;  // true: the user stopped the lookup
  virtual bool Ask() = 0;        // true: the user said yes
  virtual void SetProgress(int32_t percent) = 0;

 protected:
  ~IBcdMM5CDDVDCallback() = default;
};

class IBcdMM5CDDVD : public IBcdMM5Unknown {
 public:
  // times: count track lengths in milliseconds, then the first track's
  // start in milliseconds (count + 1 values).
  virtual IBcdMM5PlaylistList* GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t count,
                                            IBcdMM5CDDVDCallback* callback) = 0;
  virtual bool GetName(char16_t* buffer) = 0;
  virtual bool GetID(GUID* guid) = 0;
  virtual bool HasSettings() = 0;
  virtual bool ShowSettings(HWND parent) = 0;

 protected:
  ~IBcdMM5CDDVD() = default;
};

// Called for every item of a tree by EnumTree; may clear the data value.
typedef bool (*MM5TREEENUMPROC)(GXHLISTITEM* item, intptr_t* data, intptr_t user);

class IBcdMM5Notify : public IBcdMM5Unknown {
 public:
  virtual int32_t RegisterPlaylistFile(IBcdMM5PlaylistFile* type) = 0;
  virtual int32_t RegisterApplication(IBcdMM5Application* application) = 0;
  virtual int32_t RegisterMediaFile(IBcdMM5MediaFile* type) = 0;
  virtual int32_t RegisterCDDVD(IBcdMM5CDDVD* source) = 0;
  virtual void* MakeBool(void* result, bool flag) = 0;
  virtual GXHLISTITEM* AddTreeItem(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, int32_t icon,
                                   intptr_t data, bool hasChildren) = 0;
  virtual GXHLISTITEM* GetChildItem(GXHLIST* tree, GXHLISTITEM* item) = 0;
  virtual GXHLISTITEM* GetNextItem(GXHLIST* tree, GXHLISTITEM* item) = 0;
  virtual intptr_t GetItemData(GXHLISTITEM* item) = 0;
  virtual void ApplicationChanged(IBcdMM5Application* application) = 0;
  virtual void ReportProgress(int32_t value) = 0;
  virtual void MarkItem(GXHLIST* tree, GXHLISTITEM* item) = 0;
  virtual char16_t* GetTempFileName(char16_t* buffer) = 0;  // MM5_PATH_CCH
  virtual bool FindMediaItem(const char16_t* path, bool loadNow, IBcdMM5MediaItem** itemOut,
                             int32_t pluginIndex) = 0;
  virtual bool FindPlaylist(const char16_t* path, bool loadNow, IBcdMM5Playlist** playlistOut,
                            int32_t pluginIndex) = 0;
  virtual bool GetTempPath(char16_t* buffer) = 0;  // MM5_PATH_CCH
  virtual bool CopyFilePart(const char16_t* target, const char16_t* source, uint32_t offset, int32_t length) = 0;
  virtual int32_t EnumTree(GXHLIST* tree, MM5TREEENUMPROC function, int32_t flag, intptr_t user) = 0;
  virtual GXHLIST* FreeTreeItems(GXHLIST* tree) = 0;
  virtual bool WriteSetting(const char16_t* key, const char16_t* value) = 0;
  virtual uint16_t ReadSetting(const char16_t* key, const char16_t* defaultValue, char16_t* buffer,
                               int32_t cch) = 0;

 protected:
  ~IBcdMM5Notify() = default;
};

// The five exports of every importer, looked up by these names.
extern "C" {
typedef bool (*BCDMM5_GetNameProc)(char16_t* buffer);  // MM5_NAME_CCH
typedef int (*BCDMM5_GetPriorityProc)();
typedef bool (*BCDMM5_InitProc)(IBcdMM5Notify* notify);
typedef int (*BCDMM5_GetTypeProc)();
typedef bool (*BCDMM5_GetIDProc)(GUID* guid);
}

// Field names of items and playlists (compared ignoring case).
#define MM5_FIELD_TITLE u"Title"
#define MM5_FIELD_ARTIST u"Artist"
#define MM5_FIELD_ALBUM u"Album"
#define MM5_FIELD_PLAYTIME u"Playtime"
#define MM5_FIELD_TYPE u"Type"
#define MM5_FIELD_FILENAME u"Filename"
