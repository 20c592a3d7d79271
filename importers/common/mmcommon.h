// The skeleton every importer plug-in is built from: a track, a playlist and
// the result list of a disc lookup, each keeping its fields in named text
// fields, and the four exports read from the importer's own strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bcdmm/mm5.h"
#include "bcdmm/mmutils.h"

namespace mmcommon {

// One of an importer's own texts by number (the strings of its resources);
// "" for a number it does not have.
struct StringEntry {
  int32_t id;
  const char16_t* text;
};
const char16_t* LookupString(const StringEntry* table, int32_t id);

// A track: its fields; Load only marks it loaded.
class IMediaItem : public IBcdMM5MediaItem {
 public:
  IMediaItem() = default;
  virtual ~IMediaItem() = default;
  int AddRef() override { return ++refs_; }
  int Release() override;
  void Load() override { loaded_ = true; }
  void Unload() override {}
  bool GetFieldSize(const char16_t* name, uint32_t* size) override { return fields_.GetFieldSize(name, size); }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override {
    return fields_.GetField(name, buffer, cch);
  }
  bool Reserved(void*) override { return false; }

  bool SetField(const char16_t* name, const char16_t* value) {
    fields_.SetField(name, value);
    return true;
  }
  const char16_t* Field(const char16_t* name) { return fields_.GetField(name); }
  bool Loaded() const { return loaded_; }

 protected:
  int refs_ = 1;
  CBcdMMFieldValues fields_;
  bool loaded_ = false;
};

// The picture of a media file, copied into a temporary file of its own
// (removed with the object); Extract finds it in the file, CopyPicture
// copies its bytes.
class IPictureCopy : public IBcdMM5MediaItemImage {
 public:
  explicit IPictureCopy(IBcdMM5Notify* notify);
  virtual ~IPictureCopy();
  int AddRef() override { return ++refs_; }
  int Release() override;
  void Load() override;
  bool GetImageFile(char16_t* buffer) override;
  // Copies the picture of path; false when it has none.
  virtual bool Extract(const std::u16string& path) = 0;

 protected:
  // The picture at offset, size bytes long, of path copied into the
  // object's temporary file (made on the first copy).
  bool CopyPicture(const std::u16string& path, uint32_t offset, int32_t size);

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  std::u16string picture_, source_;
  bool owned_ = false;
};

// A playlist: its own fields and its items in order. Each entry holds one
// reference on its item; tag 0 marks items the playlist made, 1 items found
// elsewhere.
class IPlaylist : public IBcdMM5Playlist {
 public:
  // itemAlwaysTrue: GetItem answers true also for an entry without item.
  IPlaylist(IBcdMM5Notify* notify, bool itemAlwaysTrue = false);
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

  bool SetField(const char16_t* name, const char16_t* value) {
    fields_.SetField(name, value);
    return true;
  }
  const char16_t* Field(const char16_t* name) { return fields_.GetField(name); }
  int32_t AddItemSlot(int32_t tag);
  // Appends a new empty item (tag 0) that the entry owns.
  IMediaItem* AddNewItem();
  // Appends an item with the reference the caller hands over.
  int32_t AddItem(IBcdMM5MediaItem* item, int32_t tag);
  // The entry's item with one added reference; null outside or when empty.
  IBcdMM5MediaItem* GetItemAt(int32_t index);
  // Finds a media item for the path through the media manager and appends
  // it (tag 1); null when no importer takes the path.
  IBcdMM5MediaItem* AddFoundItem(const char16_t* path, bool loadNow, int32_t pluginIndex);
  IBcdMM5Notify* Notify() { return notify_; }
  bool Loaded() const { return loaded_; }

 protected:
  struct Entry {
    int32_t tag;
    IBcdMM5MediaItem* item;
  };
  IBcdMM5Notify* notify_;
  int refs_ = 1;
  CBcdMMFieldValues fields_;
  bool loaded_ = false;
  bool itemAlwaysTrue_;
  std::vector<Entry> entries_;
};

// The playlists a disc lookup found; holds the source that made it.
class CBcdMM5PlaylistList : public IBcdMM5PlaylistList {
 public:
  explicit CBcdMM5PlaylistList(IBcdMM5CDDVD* source);
  virtual ~CBcdMM5PlaylistList();
  int AddRef() override { return ++refs_; }
  int Release() override;
  int GetCount() override { return static_cast<int>(playlists_.size()); }
  IBcdMM5Playlist* GetPlaylist(int32_t index) override;
  // Adds a reference to the playlist and appends it.
  bool AddPlaylist(IBcdMM5Playlist* playlist);

 private:
  int refs_ = 1;
  IBcdMM5CDDVD* source_;
  std::vector<IBcdMM5Playlist*> playlists_;
};

// Parses a GUID's text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
GUID ParseGuid(const char* text);

}  // namespace mmcommon

// Defines BCDMM5_GetName, BCDMM5_GetID, BCDMM5_GetPriority and
// BCDMM5_GetType from the importer's strings 101 (name) and 102 (priority)
// and its GUID text.
#define MM5_DEFINE_EXPORTS(table, guidText)                                                    \
  extern "C" __attribute__((visibility("default"))) bool BCDMM5_GetName(char16_t* buffer) {  \
    MMCopy(buffer, mmcommon::LookupString(table, 101), MM5_NAME_CCH);                         \
    return true;                                                                              \
  }                                                                                           \
  extern "C" __attribute__((visibility("default"))) bool BCDMM5_GetID(GUID* guid) {          \
    if (!guid) return false;                                                                  \
    *guid = mmcommon::ParseGuid(guidText);                                                    \
    return true;                                                                              \
  }                                                                                           \
  extern "C" __attribute__((visibility("default"))) int BCDMM5_GetPriority() {               \
    return mmcommon::DecimalOrZero(mmcommon::LookupString(table, 102));                       \
  }                                                                                           \
  extern "C" __attribute__((visibility("default"))) int BCDMM5_GetType() { return 1; }

namespace mmcommon {
// A decimal number at the start of the text (a sign allowed); 0 when none.
int DecimalOrZero(const char16_t* text);
}  // namespace mmcommon
