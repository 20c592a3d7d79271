// The media manager's importers: the folder scan, the acceptance of each
// plug-in, the priority walk, the caches and the services given to each
// importer.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "bcdmm/mmutils.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "mminternal.h"

namespace {

// Finds importer libraries in a folder, loads them and keeps those that pass the checks, each with
// its registered objects, caches and services object. A scan loads each candidate, and during its
// init call the importer registers applications, file types and disc sources through the services
// object, which appends them to the plug-in's lists. Lookups then walk the plug-ins by ascending
// priority, with ties in load order. Plug-ins and priorities are parallel lists and must change
// together. Objects handed over by an importer run code inside its library, so they are released
// before the library is closed.
CBcdMM* g_manager = nullptr;

// Icons of the tree items by kind.
int32_t IconOf(int32_t kind) {
  // AddTreeItem passes its icon argument through here, so importers give a kind from 0 to 2;
  // another kind gets image 0.
  switch (kind) {
    case 0: return 1254;
    case 1: return 1257;
    case 2: return 1260;
    default: return 0;
  }
}

}  // namespace

CBcdMM* mmManager() { return g_manager; }
// Only the pointer changes; a manager set before is not destroyed here.
void mmSetManager(CBcdMM* manager) { g_manager = manager; }

// ---------------------------------------------------------------------------
// The services one importer is given.
class CBcdMMNotify final : public IBcdMM5Notify {
 public:
  explicit CBcdMMNotify(CBcdMMPlugin* plugin) : plugin_(plugin) {}
  virtual ~CBcdMMNotify() = default;

  int AddRef() override { return ++refs_; }
  int Release() override {
    const int left = --refs_;
    // Nothing may touch a member after this, which is why the count is returned from a local.
    if (left == 0) delete this;
    return left;
  }
  int32_t RegisterPlaylistFile(IBcdMM5PlaylistFile* type) override {
    if (!type || !plugin_) return -1;
    type->AddRef();
    plugin_->playlistFiles.push_back(type);
    // The pair leaves the count as it was, so the list takes over the reference the importer
    // created and Unload gives it back.
    type->Release();  // the creator's reference stays with the list
    return static_cast<int32_t>(plugin_->playlistFiles.size() - 1);
  }
  int32_t RegisterApplication(IBcdMM5Application* application) override {
    if (!application || !plugin_) return -1;
    application->AddRef();
    plugin_->applications.push_back({application, nullptr});
    application->Release();
    // The index and list pointer let ApplicationChanged find the slot again. The list is named
    // rather than the slot, since a later registration can move the slots in memory.
    application->listIndex = static_cast<int32_t>(plugin_->applications.size() - 1);
    application->ownerList = &plugin_->applications;
    return application->listIndex;
  }
  int32_t RegisterMediaFile(IBcdMM5MediaFile* type) override {
    if (!type || !plugin_) return -1;
    type->AddRef();
    plugin_->mediaFiles.push_back(type);
    type->Release();
    return static_cast<int32_t>(plugin_->mediaFiles.size() - 1);
  }
  int32_t RegisterCDDVD(IBcdMM5CDDVD* source) override {
    if (!source || !plugin_) return -1;
    source->AddRef();
    plugin_->sources.push_back(source);
    source->Release();
    return static_cast<int32_t>(plugin_->sources.size() - 1);
  }
  void* MakeBool(void* result, bool flag) override {
    // The flag is written as a 32-bit integer, so the result must have room for four bytes.
    if (result) *static_cast<int32_t*>(result) = flag ? 1 : 0;
    return result;
  }
  GXHLISTITEM* AddTreeItem(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, int32_t icon, intptr_t data,
                           bool hasChildren) override {
    return gxAddHListItem(tree, parent, text, data, hasChildren ? GX_HLIST_HASCHILDREN : 0, 8, IconOf(icon), -1);
  }
  GXHLISTITEM* GetChildItem(GXHLIST* tree, GXHLISTITEM* item) override {
    // Without an item the walk starts at the root of the tree, here and in GetNextItem, so an
    // importer can begin with either call.
    if (item) return item->firstChild;
    return tree ? gxGetHListRoot(tree) : nullptr;
  }
  GXHLISTITEM* GetNextItem(GXHLIST* tree, GXHLISTITEM* item) override {
    if (item) return item->nextSibling;
    return tree ? gxGetHListRoot(tree) : nullptr;
  }
  intptr_t GetItemData(GXHLISTITEM* item) override { return item ? item->data : 0; }
  // Drops the tree kept for an application and tells the host its name with callback code 0. The
  // kept tree is detached from its slot first, so a host asking again during the callback does not
  // find the old one; it is freed only after the callback returns.
  void ApplicationChanged(IBcdMM5Application* application) override {
    CBcdMM* mm = mmManager();
    if (!mm || !application) return;
    GXHLIST* tree = nullptr;
    auto* list = static_cast<std::vector<MMAppSlot>*>(application->ownerList);
    // The index is checked against the list's present size, as Unload empties the list before it
    // releases the applications.
    if (list && application->listIndex >= 0 && application->listIndex < static_cast<int32_t>(list->size())) {
      tree = (*list)[application->listIndex].keptTree;
      (*list)[application->listIndex].keptTree = nullptr;
    }
    char16_t name[MM5_NAME_CCH] = {};
    application->GetName(name);
    if (mm->callback) mm->callback(0, name, mm->user);
    if (tree) {
      // The application frees what it attached to the tree while the items still exist; the list
      // itself goes last.
      application->FreeTree(tree);
      gxFreeHList(tree);
    }
  }
  // Callback code 1 carries the number itself in the text parameter, so the host must not read it
  // as a string.
  void ReportProgress(int32_t value) override {
    CBcdMM* mm = mmManager();
    if (mm && mm->callback)
      mm->callback(1, reinterpret_cast<const char16_t*>(static_cast<intptr_t>(value)), mm->user);
  }
  void MarkItem(GXHLIST*, GXHLISTITEM* item) override {
    if (item) item->flags |= 1;
  }
  char16_t* GetTempFileName(char16_t* buffer) override {
    if (!buffer) return buffer;
    // Emptied first, so a failure leaves an empty string in the buffer.
    buffer[0] = 0;
    char16_t name[GX_MAX_PATH] = {};
    if (gxGetTempFileName(nullptr, GX_MAX_PATH, name)) MMCopy(buffer, name, MM5_PATH_CCH);
    return buffer;
  }
  bool FindMediaItem(const char16_t* path, bool loadNow, IBcdMM5MediaItem** itemOut, int32_t pluginIndex) override {
    // The output is written whenever it is given, and is null when there is no manager or no
    // match.
    if (!itemOut) return false;
    *itemOut = mmManager() ? mmFindMediaItem(path, loadNow, pluginIndex) : nullptr;
    return *itemOut != nullptr;
  }
  bool FindPlaylist(const char16_t* path, bool loadNow, IBcdMM5Playlist** playlistOut, int32_t pluginIndex) override {
    if (!playlistOut) return false;
    *playlistOut = mmManager() ? mmFindPlaylist(path, loadNow, pluginIndex) : nullptr;
    return *playlistOut != nullptr;
  }
  bool GetTempPath(char16_t* buffer) override {
    const char* tmp = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. The result ends in a slash, so /var/tmp becomes
    // /var/tmp/ and a file name can be appended directly.
    std::u16string folder = kvos::ToUtf16(tmp && *tmp ? tmp : "/tmp");
    if (folder.back() != u'/') folder += u'/';
    MMCopy(buffer, folder.c_str(), MM5_PATH_CCH);
    return true;
  }
  // Copies a byte range into a new target file; a length of zero or less means up to the end. The
  // target is opened for writing before the range is checked, so a refused range still leaves it
  // created or emptied.
  bool CopyFilePart(const char16_t* target, const char16_t* source, uint32_t offset, int32_t length) override {
    GXFILE in = gxOpen(source, "rb");
    if (!in) return false;
    GXFILE out = gxOpen(target, "wb");
    if (!out) {
      gxClose(in);
      return false;
    }
    struct stat st;
    const int64_t size = stat(kvos::ToUtf8(source).c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
    bool ok = size >= 0 && gxSeek(in, offset, SEEK_SET) == 0;
    if (ok) {
      // With 1000 bytes and offset 200 the rest is 800: length 0 copies 800, while length 900
      // fails instead of copying less. An offset at or past the end leaves 0, which succeeds only
      // without a positive length.
      const int64_t rest = size > static_cast<int64_t>(offset) ? size - offset : 0;
      const uint64_t count = length > 0 ? uint64_t(length) : uint64_t(rest);
      ok = count <= uint64_t(rest) && (count == 0 || gxCopyFile(in, out, count) != 0);
    }
    gxClose(in);
    // Buffered data may be written only on closing, so a failed close of the target also fails the
    // copy.
    if (gxClose(out) < 0) ok = false;
    return ok;
  }
  int32_t EnumTree(GXHLIST* tree, MM5TREEENUMPROC function, int32_t flag, intptr_t user) override {
    // The list's enumerator passes on one integer only, so function and user value travel together
    // behind a pointer to this local.
    struct Step {
      MM5TREEENUMPROC function;
      intptr_t user;
    } step{function, user};
    if (!function) return 0;
    return gxEnumHList(
        tree,
        [](GXHLISTITEM* item, intptr_t u) -> int32_t {
          Step* s = reinterpret_cast<Step*>(u);
          // The importer gets the address of the item's data and can replace the value during the
          // walk.
          return s->function(item, &item->data, s->user) ? 1 : 0;
        },
        flag, reinterpret_cast<intptr_t>(&step));
  }
  GXHLIST* FreeTreeItems(GXHLIST* tree) override {
    if (!tree) return tree;
    // Removes the first top item until none is left, keeping the tree itself. A refused deletion
    // ends the loop, which would otherwise meet the same item forever.
    while (GXHLISTITEM* top = gxGetHListRoot(tree))
      if (!gxDeleteHlistItem(tree, top)) break;
    return tree;
  }
  bool WriteSetting(const char16_t* key, const char16_t* value) override {
    return gxWriteCfgString(Section().c_str(), key, value) != 0;
  }
  uint16_t ReadSetting(const char16_t* key, const char16_t* defaultValue, char16_t* buffer, int32_t cch) override {
    return static_cast<uint16_t>(gxGetCfgString(Section().c_str(), key, defaultValue, buffer, cch));
  }

 private:
  // The settings section of this importer, built from its GUID, so importers with different GUIDs
  // keep their keys apart.
  std::u16string Section() const {
    char16_t id[64] = {};
    if (plugin_) gxUUIDtoString(&plugin_->id, id, 64);
    // The section names the GUID in lower case, whatever case the utility
    // library prints it in.
    for (char16_t* c = id; *c; ++c)
      if (*c >= u'A' && *c <= u'Z') *c = char16_t(*c + 32);
    return u"bcdmm5\\settings\\" + std::u16string(id) + u"\\private";
  }
  // Not counted: the plug-in holds this object through its notify member, not the other way round.
  CBcdMMPlugin* plugin_;
  // The first reference belongs to the plug-in and is given back in Unload.
  int refs_ = 1;
};

// ---------------------------------------------------------------------------

IBcdMM5Unknown* CBcdCache::Find(const char16_t* path) {
  if (!path || !path[0]) return nullptr;
  // The binary search needs the keys in the order of MMCompareNoCase, which Insert keeps by using
  // the same comparison.
  auto at = std::lower_bound(keys_.begin(), keys_.end(), path,
                             [](const std::u16string& k, const char16_t* p) { return MMCompareNoCase(k.c_str(), p) < 0; });
  if (at == keys_.end() || MMCompareNoCase(at->c_str(), path) != 0) return nullptr;
  const size_t i = at - keys_.begin();
  IBcdMM5Unknown* object = objects_[i];
  object->AddRef();
  // The file's time is read on each hit. If it differs from the stored one, the added reference is
  // returned and the whole cache goes, not just this entry.
  if (gxGetFileTime(path) == times_[i]) return object;
  object->Release();
  Clear();
  return nullptr;
}

int32_t CBcdCache::Insert(const char16_t* path, IBcdMM5Unknown* object) {
  if (!path || !path[0] || !object) return 0;
  auto at = std::lower_bound(keys_.begin(), keys_.end(), path,
                             [](const std::u16string& k, const char16_t* p) { return MMCompareNoCase(k.c_str(), p) < 0; });
  // Taken before the insertion, which invalidates the iterator. The same position is used in all
  // three lists, as they are parallel.
  const size_t i = at - keys_.begin();
  // The first object stays, with its stored time, and the new one gets no reference. Paths
  // differing only in the case of A to Z count as the same.
  if (at != keys_.end() && MMCompareNoCase(at->c_str(), path) == 0) return static_cast<int32_t>(i);
  keys_.insert(at, path);
  object->AddRef();
  objects_.insert(objects_.begin() + i, object);
  times_.insert(times_.begin() + i, gxGetFileTime(path));
  // Holds only until the next insertion, as a path sorting earlier moves this entry up by one.
  return static_cast<int32_t>(i);
}

void CBcdCache::Clear() {
  std::vector<IBcdMM5Unknown*> objects;
  // The lists are emptied before anything is released, so a Release that comes back into the cache
  // finds it empty.
  objects.swap(objects_);
  keys_.clear();
  times_.clear();
  for (IBcdMM5Unknown* o : objects) o->Release();
}

// ---------------------------------------------------------------------------

CBcdMMPlugin::CBcdMMPlugin() = default;
CBcdMMPlugin::~CBcdMMPlugin() { Unload(); }

// Accepts an importer only if the exports are there, the type is the wanted one, init succeeds and
// something was registered. A false return leaves a partly filled object; ScanPlugins deletes it,
// and the destructor then undoes whatever was done.
bool CBcdMMPlugin::Load(const std::string& path, int32_t wanted) {
  loaded = 0;
  file = path;
  // All undefined functions are resolved now, so a library with a missing one is refused here and
  // not during a later call.
  module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  getName = reinterpret_cast<BCDMM5_GetNameProc>(dlsym(module, "BCDMM5_GetName"));
  getPriority = reinterpret_cast<BCDMM5_GetPriorityProc>(dlsym(module, "BCDMM5_GetPriority"));
  init = reinterpret_cast<BCDMM5_InitProc>(dlsym(module, "BCDMM5_Init"));
  getType = reinterpret_cast<BCDMM5_GetTypeProc>(dlsym(module, "BCDMM5_GetType"));
  getId = reinterpret_cast<BCDMM5_GetIDProc>(dlsym(module, "BCDMM5_GetID"));
  if (!getName || !getPriority || !init || !getType || getType() != wanted) return false;
  if (!getName(name) || !getId || !getId(&id)) return false;
  name[MM5_NAME_CCH - 1] = 0;
  type = wanted;
  itemCache = new CBcdItemCache;
  imageCache = new CBcdImageCache;
  // Must exist before init, which receives it and registers the importer's objects through it.
  notify = new CBcdMMNotify(this);
  if (!init(notify)) return false;
  priority = getPriority();
  if (applications.empty() && playlistFiles.empty() && mediaFiles.empty() && sources.empty()) return false;
  loaded = 1;
  return true;
}

void CBcdMMPlugin::Unload() {
  // The caches hold references to importer objects, so they go while the library is still loaded.
  delete itemCache;
  delete imageCache;
  itemCache = nullptr;
  imageCache = nullptr;
  std::vector<MMAppSlot> apps;
  // Swapped out first, so an application reporting a change while it is released finds no slot and
  // cannot reach a tree already freed here.
  apps.swap(applications);
  for (MMAppSlot& slot : apps) {
    if (slot.keptTree) {
      slot.application->FreeTree(slot.keptTree);
      gxFreeHList(slot.keptTree);
    }
    slot.application->Release();
  }
  for (auto* s : sources) s->Release();
  for (auto* t : playlistFiles) t->Release();
  for (auto* t : mediaFiles) t->Release();
  sources.clear();
  playlistFiles.clear();
  mediaFiles.clear();
  if (notify) notify->Release();
  notify = nullptr;
  // Comes after all the releases, since the objects' own code lies in the library.
  if (module) dlclose(module);
  module = nullptr;
  loaded = 0;
}

// ---------------------------------------------------------------------------

CBcdMM::~CBcdMM() { Destroy(); }

// Adds the accepted importers of a folder to those already held; true if the manager then has at
// least one.
bool CBcdMM::ScanPlugins(const std::string& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    // Prefix and suffix make 8 characters, so at least one more must stand between them: bcdmmx.so
    // is tried, bcdmm.so is not.
    if (n.size() > 8 && n.compare(0, 5, "bcdmm") == 0 && n.compare(n.size() - 3, 3, ".so") == 0) names.push_back(n);
  }
  closedir(dir);
  // The folder's listing order: by name.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += n;
    auto* plugin = new CBcdMMPlugin;
    if (!plugin->Load(path, 1)) {
      delete plugin;
      continue;
    }
    plugins.push_back(plugin);
    priorities.push_back(plugin->priority);
  }
  return !plugins.empty();
}

// Lower values come first, and equal ones in load order. With priorities 5, 3, 5 the walk gives
// indexes 1, 0, 2, then null with index 3. A plug-in needs a priority of -1 or more to be reached
// from the usual start.
CBcdMMPlugin* CBcdMM::NextPluginByPriority(int32_t* index, int32_t* priority) {
  const int32_t n = static_cast<int32_t>(plugins.size());
  // First the remaining plug-ins of the current priority, after the current position.
  for (int32_t i = *index + 1; i >= 0 && i < n; ++i)
    if (priorities[i] == *priority) {
      *index = i;
      return plugins[i];
    }
  // Then the next higher priority; the strict comparison keeps the earliest plug-in among equals.
  int32_t best = -1;
  for (int32_t i = 0; i < n; ++i)
    if (priorities[i] > *priority && (best < 0 || priorities[i] < priorities[best])) best = i;
  if (best < 0) {
    *index = n;
    return nullptr;
  }
  *index = best;
  *priority = priorities[best];
  return plugins[best];
}

IBcdMM5Application* CBcdMM::ResolveApplication(int32_t index, int32_t* pluginIndex, MMAppSlot** slot) {
  if (index < 0) return nullptr;
  int32_t i = -1, p = -1;
  // The index is used up plug-in by plug-in: if the first two have 2 and 3 applications, index 3
  // becomes 1 in the second. The outputs are written only on a match.
  while (CBcdMMPlugin* plugin = NextPluginByPriority(&i, &p)) {
    const int32_t count = static_cast<int32_t>(plugin->applications.size());
    if (index < count) {
      if (pluginIndex) *pluginIndex = i;
      if (slot) *slot = &plugin->applications[index];
      return plugin->applications[index].application;
    }
    index -= count;
  }
  return nullptr;
}

void CBcdMM::DropFilters() {
  playlistFiltersBuilt = mediaFiltersBuilt = 0;
  gxStrListFree(&playlistFilters);
  gxIntListFree(&playlistFilterPlugins);
  gxStrListFree(&mediaFilters);
  gxIntListFree(&mediaFilterPlugins);
  // The lists are reset after being freed, so that a rebuild or another call starts from empty
  // ones.
  playlistFilters = GXSTRLIST{};
  mediaFilters = GXSTRLIST{};
  playlistFilterPlugins = GXINTLIST{};
  mediaFilterPlugins = GXINTLIST{};
}

// The filter lists are dropped whichever caches are chosen; the importers stay loaded.
int32_t CBcdMM::Reset(bool itemCaches, bool imageCaches) {
  for (CBcdMMPlugin* p : plugins) {
    if (itemCaches && p->itemCache) p->itemCache->Clear();
    if (imageCaches && p->imageCache) p->imageCache->Clear();
  }
  DropFilters();
  return 1;
}

void CBcdMM::Destroy() {
  DropFilters();
  std::vector<CBcdMMPlugin*> list;
  // The manager's lists are empty before the first importer is unloaded, so calls back into it
  // during that time find no plug-ins.
  list.swap(plugins);
  priorities.clear();
  for (CBcdMMPlugin* p : list) delete p;
}
