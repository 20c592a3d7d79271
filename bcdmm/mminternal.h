// Inside the media manager: the one manager object of the process, the
// record kept per accepted importer, the per-importer caches and the
// services each importer is given. Exported for the media manager's tests
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bcdmm/bcdmm.h"
#include "gxmemman/strings.h"

#define MMINTERNAL_API __attribute__((visibility("default")))

class CBcdMMPlugin;

// Objects of one importer by file path, each stored with the file's
// modification time; a changed file empties the whole cache.
class MMINTERNAL_API CBcdCache {
 public:
  ~CBcdCache() { Clear(); }
  // The object with one added reference, or null (also after a change).
  IBcdMM5Unknown* Find(const char16_t* path);
  // Index of the path; a path already present keeps its object. 0 for no
  // path or no object.
  int32_t Insert(const char16_t* path, IBcdMM5Unknown* object);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(keys_.size()); }

 private:
  std::vector<std::u16string> keys_;
  std::vector<IBcdMM5Unknown*> objects_;
  std::vector<uint32_t> times_;
};

// The cache of a plug-in's media items and the cache of its pictures.
class MMINTERNAL_API CBcdItemCache final : public CBcdCache {};
class MMINTERNAL_API CBcdImageCache final : public CBcdCache {};

class CBcdMMNotify;

struct MMAppSlot {
  IBcdMM5Application* application;
  GXHLIST* keptTree;
};

class MMINTERNAL_API CBcdMMPlugin {
 public:
  CBcdMMPlugin();
  ~CBcdMMPlugin();
  bool Load(const std::string& path, int32_t type);
  void Unload();

  std::vector<MMAppSlot> applications;
  std::vector<IBcdMM5PlaylistFile*> playlistFiles;
  std::vector<IBcdMM5MediaFile*> mediaFiles;
  std::vector<IBcdMM5CDDVD*> sources;
  IBcdMM5Notify* notify = nullptr;  // the services given to BCDMM5_Init
  CBcdItemCache* itemCache = nullptr;
  CBcdImageCache* imageCache = nullptr;
  char16_t name[MM5_NAME_CCH] = {};
  GUID id{};
  int32_t priority = -1;
  int32_t type = 0;
  BCDMM5_GetNameProc getName = nullptr;
  BCDMM5_GetPriorityProc getPriority = nullptr;
  BCDMM5_InitProc init = nullptr;
  BCDMM5_GetTypeProc getType = nullptr;
  BCDMM5_GetIDProc getId = nullptr;
  void* module = nullptr;
  int32_t loaded = 0;
  std::string file;
};

class MMINTERNAL_API CBcdMM {
 public:
  virtual ~CBcdMM();
  bool ScanPlugins(const std::string& folder);
  // The priority walk: start with index and priority -1; answers null when
  // it ends (index then the number of plug-ins).
  CBcdMMPlugin* NextPluginByPriority(int32_t* index, int32_t* priority);
  // The application of an index over all plug-ins in walk order, with the
  // plug-in's load-order position; null beyond the total.
  IBcdMM5Application* ResolveApplication(int32_t index, int32_t* pluginIndex, MMAppSlot** slot = nullptr);
  int32_t Reset(bool itemCaches, bool imageCaches);
  void Destroy();
  void DropFilters();

  std::vector<CBcdMMPlugin*> plugins;
  std::vector<int32_t> priorities;
  int32_t playlistFiltersBuilt = 0;
  GXSTRLIST playlistFilters{};
  GXINTLIST playlistFilterPlugins{};
  int32_t mediaFiltersBuilt = 0;
  GXSTRLIST mediaFilters{};
  GXINTLIST mediaFilterPlugins{};
  BCDMMCALLBACK callback = nullptr;
  intptr_t user = 0;
};

// The process's manager (null before bcdmmInit and after bcdmmShutdown).
MMINTERNAL_API CBcdMM* mmManager();
// Starts the manager on the importers of a folder instead of its own.
MMINTERNAL_API int32_t mmInitFromFolder(const char* folder);

// The searches also used by the services given to importers.
IBcdMM5Playlist* mmFindPlaylist(const char16_t* path, bool loadNow, int32_t pluginIndex);
IBcdMM5MediaItem* mmFindMediaItem(const char16_t* path, bool loadNow, int32_t pluginIndex);
