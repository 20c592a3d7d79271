// The media manager's exported functions and the records they hand to the
// designer.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "bcdmm/bcdmm.h"
#include "bcdmm/mmutils.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "mminternal.h"

// Turns what the media plug-ins know about playlists, media files and cover images into plain C
// records, and exports the functions that fetch and free them. A lookup takes the path's
// extension, finds a plug-in with a matching file type, asks it for an object and wraps that
// object in a heap holder. The caller sees only the holder's rec; its owner field leads back to
// the holder, which the free functions delete. The exports share one manager, so a start function
// must succeed before a lookup can find anything. Filter lists are built once in the manager and
// copied out, and a position in them can later steer a lookup to one plug-in.
void mmSetManager(CBcdMM* manager);

namespace {

// The media manager's own texts.
const char16_t* kVariousArtists = u"Various Artists";
// Fills a missing playlist title, since Calculate derives that title from the albums of the items.
const char16_t* kVariousAlbums = u"Various Albums";
const char16_t* kAllPlaylists = u"All Playlists";
const char16_t* kAllMediaFiles = u"All Media Files";

// Stores a value into a record field: an equal text is kept.
void StoreField(char16_t** field, const char16_t* value) {
  // A null value is stored as an empty text, so a field that has been through here is null only if
  // the copy failed.
  value = value ? value : u"";
  if (*field && MMLength(*field) == MMLength(value) &&
      std::char_traits<char16_t>::compare(*field, value, MMLength(value)) == 0)
    return;
  // The copy is made before the old text is freed: if it fails, the field still holds its previous
  // value.
  char16_t* copy = gxCloneString(nullptr, value);
  if (!copy) return;
  vmFree(*field);
  *field = copy;
}

// The playlist flag must match the object's real interface, because static_cast checks nothing at
// run time. A failed read gives an empty text, so callers cannot tell it from a field that is
// empty.
std::u16string ReadField(IBcdMM5Unknown* object, bool playlist, const char16_t* name) {
  char16_t buffer[256] = {};
  bool ok = playlist ? static_cast<IBcdMM5Playlist*>(object)->GetField(name, buffer, 256)
                     : static_cast<IBcdMM5MediaItem*>(object)->GetField(name, buffer, 256);
  return ok ? std::u16string(buffer) : std::u16string();
}

// Compares ext with each whole entry of a ";"-separated list, ignoring case. In ".mp3;.wma" the
// entries are cut at 0-4 and 5-9, then i becomes 10 and the loop ends. A path without an extension
// matches nothing.
bool HasExtension(const char16_t* extensions, const char16_t* ext) {
  if (!ext || !ext[0]) return false;
  std::u16string list(extensions ? extensions : u"");
  size_t i = 0;
  while (i <= list.size()) {
    size_t j = list.find(u';', i);
    if (j == std::u16string::npos) j = list.size();
    if (MMCompareNoCase(list.substr(i, j - i).c_str(), ext) == 0) return true;
    i = j + 1;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Holders of the records.
class CBcdMMItemRec {
 public:
  // Takes over the caller's reference to item: there is no AddRef here, yet the destructor
  // releases it. The caller must not release the item after handing it in.
  explicit CBcdMMItemRec(IBcdMM5MediaItem* item) : item_(item) {
    rec.owner = this;
    const std::u16string album = ReadField(item, false, MM5_FIELD_ALBUM);
    const std::u16string file = ReadField(item, false, MM5_FIELD_FILENAME);
    const std::u16string time = ReadField(item, false, MM5_FIELD_PLAYTIME);
    std::u16string title = ReadField(item, false, MM5_FIELD_TITLE);
    std::u16string artist = ReadField(item, false, MM5_FIELD_ARTIST);
    // Without a title, the file name serves, cut at its last dot: "Artist - Song.mp3" becomes
    // "Artist - Song".
    if (title.empty()) {
      char16_t name[MMUTILS_PATH_CCH];
      GetFileName(file.c_str(), name);
      title = name;
      const size_t dot = title.rfind(u'.');
      if (dot != std::u16string::npos) title.resize(dot);
    }
    // Only a missing artist triggers the split, and the title may come from the item or from the
    // file name. The first " - " counts: "A - B - C" gives artist "A" and title "B - C"; the 3
    // skips the separator.
    if (artist.empty() && !title.empty()) {
      const size_t dash = title.find(u" - ");
      if (dash != std::u16string::npos) {
        artist = title.substr(0, dash);
        title = title.substr(dash + 3);
      }
    }
    StoreField(&rec.album, album.c_str());
    StoreField(&rec.filename, file.c_str());
    StoreField(&rec.playtime, time.c_str());
    StoreField(&rec.title, title.c_str());
    StoreField(&rec.artist, artist.c_str());
    StoreField(&rec.type, ReadField(item, false, MM5_FIELD_TYPE).c_str());
  }
  ~CBcdMMItemRec() {
    for (char16_t* s : {rec.artist, rec.title, rec.album, rec.type, rec.playtime, rec.filename}) vmFree(s);
    if (item_) item_->Release();
  }
  // Zeroed before the constructor body runs, which StoreField relies on: it compares with and
  // frees whatever the field points to.
  MMITEMSTR rec{};

 private:
  IBcdMM5MediaItem* item_;
};

class CBcdMMPlaylistRec {
 public:
  // Takes a reference of its own, unlike the item holder, so the caller still has to release the
  // one it came with.
  CBcdMMPlaylistRec(IBcdMM5Playlist* playlist, bool loadNow) : playlist_(playlist) {
    playlist_->AddRef();
    rec.owner = this;
    int32_t count = 0;
    if (!playlist_->GetCount(&count) || count < 0) count = 0;
    rec.count = count;
    // One empty slot per item. The vector keeps this size for the holder's life, so a later change
    // of the playlist's count is not followed.
    items_.assign(count > 0 ? count : 0, nullptr);
    StoreField(&rec.filename, ReadField(playlist_, true, MM5_FIELD_FILENAME).c_str());
    StoreField(&rec.artist, ReadField(playlist_, true, MM5_FIELD_ARTIST).c_str());
    StoreField(&rec.playtime, ReadField(playlist_, true, MM5_FIELD_PLAYTIME).c_str());
    StoreField(&rec.title, ReadField(playlist_, true, MM5_FIELD_TITLE).c_str());
    StoreField(&rec.type, ReadField(playlist_, true, MM5_FIELD_TYPE).c_str());
    // Without loadNow, texts the playlist lacks stay empty until bcdmmCalcPlaylist is called.
    if (loadNow) Calculate();
  }
  ~CBcdMMPlaylistRec() {
    for (CBcdMMItemRec* i : items_) delete i;
    for (char16_t* s : {rec.artist, rec.title, rec.type, rec.playtime, rec.filename}) vmFree(s);
    playlist_->Release();
  }
  // Fetches an item on first use and keeps its record in the slot, so repeated calls return the
  // same pointer. The reference from GetItem passes to the record. A failed fetch leaves the slot
  // null and is tried again next time; an index out of range gives null.
  MMITEMSTR* Item(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(items_.size())) return nullptr;
    if (!items_[index]) {
      IBcdMM5MediaItem* item = nullptr;
      if (playlist_->GetItem(index, &item) && item) items_[index] = new CBcdMMItemRec(item);
    }
    return items_[index] ? &items_[index]->rec : nullptr;
  }
  // Fills the fields the playlist left empty from its items; texts the playlist supplied itself
  // are kept. The work is done once, later calls return at once.
  void Calculate() {
    if (calculated_) return;
    // Comes before the items are read, so that records made below see what it loaded. Slots filled
    // earlier through Item keep the texts they already have.
    playlist_->LoadItems();
    const int32_t n = static_cast<int32_t>(items_.size());
    for (int32_t i = 0; i < n; ++i) Item(i);
    // The common value of a field over the items; ended early by a missing
    // item or a different value.
    auto common = [&](char16_t* MMITEMSTR::*field, std::u16string* value) {
      // An empty playlist has no common value, so its artist and title fall back to the "Various"
      // texts.
      if (n == 0) return false;
      if (!items_[0]) return false;
      const char16_t* first = items_[0]->rec.*field;
      for (int32_t i = 1; i < n; ++i)
        if (!items_[i] || std::u16string(items_[i]->rec.*field) != first) return false;
      *value = first;
      return true;
    };
    std::u16string value;
    if (!rec.artist || !rec.artist[0]) {
      // Value is read only when same is true, so a text left in it by an earlier field cannot leak
      // into this one. Items that all have an empty artist also count as various.
      const bool same = common(&MMITEMSTR::artist, &value);
      StoreField(&rec.artist, same && !value.empty() ? value.c_str() : kVariousArtists);
    }
    if (!rec.playtime || !rec.playtime[0]) {
      // Sums the items as minutes and seconds: "3:25" and "4:50" give 205 + 290 = 495, shown as 8
      // minutes 15 seconds. A lone number counts as minutes, and text that doesn't parse adds
      // nothing. Missing items are skipped here, whereas they end the common-value test.
      int64_t seconds = 0;
      for (int32_t i = 0; i < n; ++i) {
        if (!items_[i]) continue;
        int m = 0, s = 0;
        const std::string t = kvos::ToUtf8(items_[i]->rec.playtime ? items_[i]->rec.playtime : u"");
        const int got = std::sscanf(t.c_str(), "%d:%d", &m, &s);
        if (got >= 1) seconds += int64_t(m) * 60 + (got == 2 ? s : 0);
      }
      // Keeps the total within 32 bits for the casts below; a sum outside that range is shown as
      // zero.
      if (seconds < 0 || seconds > 0x7fffffffLL) seconds = 0;
      char16_t text[32];
      MMFormatPlaytime(text, 32, static_cast<int32_t>(seconds / 60), static_cast<int32_t>(seconds % 60));
      StoreField(&rec.playtime, text);
    }
    if (!rec.title || !rec.title[0]) {
      const bool same = common(&MMITEMSTR::album, &value);
      StoreField(&rec.title, same && !value.empty() ? value.c_str() : kVariousAlbums);
    }
    // Differing types leave the field empty, as there is no "Various" text for it.
    if (!rec.type || !rec.type[0]) {
      const bool same = common(&MMITEMSTR::type, &value);
      StoreField(&rec.type, same ? value.c_str() : u"");
    }
    calculated_ = true;
  }
  MMPLAYLISTSTR rec{};

 private:
  IBcdMM5Playlist* playlist_;
  // Owned records, null until Item fetches them; the destructor deletes them before it releases
  // the playlist.
  std::vector<CBcdMMItemRec*> items_;
  bool calculated_ = false;
};

// Like the item holder, takes over the caller's reference and releases it in the destructor.
class CBcdMMImageRec {
 public:
  explicit CBcdMMImageRec(IBcdMM5MediaItemImage* image) : image_(image) {
    rec.owner = this;
    char16_t path[MM5_PATH_CCH] = {};
    if (!image_->GetImageFile(path)) path[0] = 0;
    // The plug-in filled this buffer, so the last place is forced to zero before the text is
    // measured or copied. Without a path, rec.path stays null rather than empty.
    path[MM5_PATH_CCH - 1] = 0;
    rec.path = path[0] ? gxCloneString(nullptr, path) : nullptr;
  }
  ~CBcdMMImageRec() {
    vmFree(rec.path);
    image_->Release();
  }
  MMIMAGESTR rec{};

 private:
  IBcdMM5MediaItemImage* image_;
};

// ---------------------------------------------------------------------------
// Searches by file type.

namespace {

// Returns the first type in list order that handles ext, without adding a reference. Types that
// fail to report their extensions are passed over. The needImages test is compiled only for media
// file types and has no effect on playlist types.
template <typename Type>
Type* FirstTypeFor(std::vector<Type*>& types, const char16_t* ext, bool needImages) {
  for (Type* t : types) {
    char16_t list[MM5_EXT_CCH] = {};
    if (!t->GetExtensions(list)) continue;
    list[MM5_EXT_CCH - 1] = 0;
    if (!HasExtension(list, ext)) continue;
    if constexpr (std::is_same_v<Type, IBcdMM5MediaFile>) {
      if (needImages && !t->SupportsImages()) continue;
    }
    return t;
  }
  return nullptr;
}

// Visits the plug-in at pluginIndex first (when given), then the walk.
template <typename Visit>
void VisitPlugins(int32_t pluginIndex, Visit visit) {
  // The visitor returns true to stop the search. An index that is negative or past the end simply
  // skips the preferred visit, and a preferred plug-in that declined may be visited again by the
  // walk.
  CBcdMM* mm = mmManager();
  if (!mm) return;
  if (pluginIndex >= 0 && pluginIndex < static_cast<int32_t>(mm->plugins.size()))
    if (visit(mm->plugins[pluginIndex], pluginIndex)) return;
  int32_t i = -1, p = -1;
  while (CBcdMMPlugin* plugin = mm->NextPluginByPriority(&i, &p))
    if (visit(plugin, pluginIndex >= 0 ? pluginIndex : i)) return;
}

}  // namespace

// The first plug-in with a matching type settles the result: if its GetPlaylist fails, the answer
// is null and no other plug-in is asked. The caller releases the returned playlist.
IBcdMM5Playlist* mmFindPlaylist(const char16_t* path, bool loadNow, int32_t pluginIndex) {
  IBcdMM5Playlist* found = nullptr;
  const char16_t* ext = MMExtension(path);
  VisitPlugins(pluginIndex, [&](CBcdMMPlugin* plugin, int32_t index) {
    IBcdMM5PlaylistFile* type = FirstTypeFor(plugin->playlistFiles, ext, false);
    if (!type) return false;
    // Holds the type for the length of the call, since FirstTypeFor returned it without a
    // reference.
    type->AddRef();
    IBcdMM5Playlist* out = nullptr;
    if (!type->GetPlaylist(path, &out, loadNow, index)) out = nullptr;
    type->Release();
    found = out;
    return true;
  });
  return found;
}

// Follows the same first-match rule as mmFindPlaylist, but looks in the plug-in's item cache
// before asking the type. On a cache hit loadNow plays no part. The caller releases the result
// once, wherever it came from.
IBcdMM5MediaItem* mmFindMediaItem(const char16_t* path, bool loadNow, int32_t pluginIndex) {
  IBcdMM5MediaItem* found = nullptr;
  const char16_t* ext = MMExtension(path);
  VisitPlugins(pluginIndex, [&](CBcdMMPlugin* plugin, int32_t) {
    IBcdMM5MediaFile* type = FirstTypeFor(plugin->mediaFiles, ext, false);
    if (!type) return false;
    if (IBcdMM5Unknown* cached = plugin->itemCache->Find(path)) {
      found = static_cast<IBcdMM5MediaItem*>(cached);
      return true;
    }
    type->AddRef();
    IBcdMM5MediaItem* out = nullptr;
    if (!type->GetMediaItem(path, &out, loadNow)) out = nullptr;
    type->Release();
    // Only successes are cached, so a file that failed is asked for again at the next lookup.
    if (out) plugin->itemCache->Insert(path, out);
    found = out;
    return true;
  });
  return found;
}

// ---------------------------------------------------------------------------
// Filter lists.

namespace {

// Adds "*" + each extension of the list to patterns (";"-separated),
// skipping one that an entry already present begins.
void AddPatterns(std::u16string* patterns, const char16_t* extensions) {
  std::u16string list(extensions ? extensions : u"");
  size_t i = 0;
  while (i < list.size()) {
    size_t j = list.find(u';', i);
    if (j == std::u16string::npos) j = list.size();
    const std::u16string pattern = u"*" + list.substr(i, j - i);
    i = j + 1;
    // An empty entry would yield a bare "*", which begins every later pattern and would keep all
    // of them out.
    if (pattern.size() == 1) continue;
    bool duplicate = false;
    size_t k = 0;
    while (k < patterns->size() && !duplicate) {
      size_t e = patterns->find(u';', k);
      if (e == std::u16string::npos) e = patterns->size();
      const std::u16string entry = patterns->substr(k, e - k);
      if (!entry.empty() && pattern.size() >= entry.size() &&
          MMCompareNoCase(pattern.substr(0, entry.size()).c_str(), entry.c_str()) == 0)
        duplicate = true;
      k = e + 1;
    }
    if (duplicate) continue;
    if (!patterns->empty()) *patterns += u';';
    *patterns += pattern;
  }
}

// Changes ASCII letters only; other characters pass through as they are.
std::u16string Lowered(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return s;
}

// Type and media must agree: Type selects the plug-ins' type lists, media selects the manager's
// stored lists and the heading text. The result is 1 with a filled list, or 0 with out untouched.
template <typename Type>
int32_t BuildFilters(bool media, GXSTRLIST* out) {
  CBcdMM* mm = mmManager();
  if (!mm || !out) return 0;
  int32_t& built = media ? mm->mediaFiltersBuilt : mm->playlistFiltersBuilt;
  GXSTRLIST& texts = media ? mm->mediaFilters : mm->playlistFilters;
  GXINTLIST& owners = media ? mm->mediaFilterPlugins : mm->playlistFilterPlugins;
  auto typesOf = [&](CBcdMMPlugin* p) -> std::vector<Type*>& {
    if constexpr (std::is_same_v<Type, IBcdMM5MediaFile>) return p->mediaFiles;
    else return p->playlistFiles;
  };
  if (!built) {
    std::u16string all;
    int32_t i = -1, p = -1;
    while (CBcdMMPlugin* plugin = mm->NextPluginByPriority(&i, &p))
      for (Type* t : typesOf(plugin)) {
        char16_t ext[MM5_EXT_CCH] = {};
        if (t->GetExtensions(ext)) ext[MM5_EXT_CCH - 1] = 0, AddPatterns(&all, ext);
      }
    // Built stays 0 here, so the next call tries again instead of remembering an empty result.
    if (all.empty()) return 0;
    const std::u16string low = Lowered(all);
    std::u16string first =
        std::u16string(media ? kAllMediaFiles : kAllPlaylists) + u" (" + low + u") (" + low + u")";
    // Only this combined entry is capped; the entries of single types below are added at full
    // length.
    if (first.size() > 775) first.resize(775);
    gxStrListFree(&texts);
    gxIntListFree(&owners);
    texts = GXSTRLIST{};
    owners = GXINTLIST{};
    gxStrListAdd(&texts, first.c_str());
    // Texts and owners run in parallel, position by position. The -1 says that the combined entry
    // belongs to no single plug-in, so a lookup with it just follows the walk.
    gxIntListAdd(&owners, -1);
    i = -1, p = -1;
    while (CBcdMMPlugin* plugin = mm->NextPluginByPriority(&i, &p))
      for (Type* t : typesOf(plugin)) {
        char16_t ext[MM5_EXT_CCH] = {}, description[MM5_NAME_CCH] = {};
        if (!t->GetExtensions(ext)) continue;
        ext[MM5_EXT_CCH - 1] = 0;
        std::u16string own;
        // Starts from an empty list, so a type shows all its own patterns even where the combined
        // entry dropped some as duplicates.
        AddPatterns(&own, ext);
        if (own.empty()) continue;
        if (!t->GetDescription(description)) description[0] = 0;
        description[MM5_NAME_CCH - 1] = 0;
        const std::u16string l = Lowered(own);
        // With description "Music" and extensions ".MP3;.wma" the entry reads "Music (*.mp3;*.wma)
        // (*.mp3;*.wma)". Each type that is skipped above skips both lists, which keeps them
        // aligned.
        gxStrListAdd(&texts, (std::u16string(description) + u" (" + l + u") (" + l + u")").c_str());
        gxIntListAdd(&owners, i);
      }
    built = 1;
  }
  // The caller owns and frees what it gets, while the manager keeps its
  // own list for the next call: hand out a copy, never the list itself.
  GXSTRLIST copy{};
  // A failed add discards the partial copy. On success out is overwritten without being freed, so
  // the caller should pass an empty list.
  for (uint32_t k = 0; k < texts.count; ++k)
    if (gxStrListAdd(&copy, texts.index[k]) < 0) {
      gxStrListFree(&copy);
      return 0;
    }
  *out = copy;
  return 1;
}

// Maps a position in a filter list to its plug-in index. The answer is -1, meaning no preference,
// for the combined entry, for a position out of range and while the list has not been built.
int32_t FilterPlugin(bool media, int32_t filter) {
  CBcdMM* mm = mmManager();
  if (!mm || filter < 0) return -1;
  GXINTLIST& owners = media ? mm->mediaFilterPlugins : mm->playlistFilterPlugins;
  if (!(media ? mm->mediaFiltersBuilt : mm->playlistFiltersBuilt) || filter >= owners.count) return -1;
  return owners.values[filter];
}

// Asks the loader which file contains bcdmmInit, which gives this library's folder and not the
// host program's. "/opt/app/lib.so" yields "/opt/app"; without a slash or an answer the current
// folder is used.
std::string OwnFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&bcdmmInit), &info) || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int32_t StartOn(const std::string& folder) {
  // A manager that already runs is kept, and the folder of this second call is ignored.
  if (mmManager()) return 1;
  auto* mm = new CBcdMM;
  // Set before the scan, so mmManager() already answers while plug-ins are being scanned. On
  // failure the pointer is cleared before the delete, so it never refers to a destroyed manager.
  mmSetManager(mm);
  if (!mm->ScanPlugins(folder)) {
    mmSetManager(nullptr);
    delete mm;
    return 0;
  }
  return 1;
}

}  // namespace

int32_t mmInitFromFolder(const char* folder) { return StartOn(folder ? folder : "."); }

// ---------------------------------------------------------------------------
// The exports.

extern "C" {

int32_t bcdmmInit() { return StartOn(OwnFolder()); }

// Clears the shared pointer first, then deletes. Succeeds even when nothing was started.
int32_t bcdmmShutdown() {
  CBcdMM* mm = mmManager();
  mmSetManager(nullptr);
  delete mm;
  return 1;
}

int32_t bcdmmReset(uint16_t flags) {
  CBcdMM* mm = mmManager();
  return mm ? mm->Reset((flags & BCDMM_RESET_ITEMS) != 0, (flags & BCDMM_RESET_IMAGES) != 0) : 0;
}

// Kind 0 asks for anything at all, 1 for applications, 2 for playlist files, and 3 and 4 both for
// media files. Other kinds give 0.
int32_t bcdmmIsAvailable(int32_t kind) {
  CBcdMM* mm = mmManager();
  if (!mm) return 0;
  bool apps = false, lists = false, media = false;
  for (CBcdMMPlugin* p : mm->plugins) {
    apps |= !p->applications.empty();
    lists |= !p->playlistFiles.empty();
    media |= !p->mediaFiles.empty();
  }
  switch (kind) {
    case 0: return apps || lists || media;
    case 1: return apps;
    case 2: return lists;
    case 3:
    case 4: return media;
    default: return 0;
  }
}

int32_t bcdmmGetPlaylistApplications(GXSTRLIST* list) {
  CBcdMM* mm = mmManager();
  if (!mm || !list) return 0;
  int32_t i = -1, p = -1;
  while (CBcdMMPlugin* plugin = mm->NextPluginByPriority(&i, &p))
    for (MMAppSlot& slot : plugin->applications) {
      char16_t name[MM5_NAME_CCH] = {};
      // An application that can't give its name still gets an empty entry, so the positions of
      // those after it don't shift. Names are appended to whatever the list already holds.
      if (!slot.application || !slot.application->GetName(name)) name[0] = 0;
      name[MM5_NAME_CCH - 1] = 0;
      gxStrListAdd(list, name);
    }
  return 1;
}

int32_t bcdmmGetPlaylistAppCount() {
  CBcdMM* mm = mmManager();
  if (!mm) return 0;
  int32_t n = 0;
  for (CBcdMMPlugin* p : mm->plugins)
    if (p->priority >= -1) n += static_cast<int32_t>(p->applications.size());
  return n;
}

// If the application keeps its tree, the first one filled is stored in the slot and returned on
// each later call. Otherwise every call builds a new tree, which the caller gives back through
// bcdmmFreePlaylistAppHList.
GXHLIST* bcdmmGetPlaylistAppHList(int32_t application) {
  CBcdMM* mm = mmManager();
  MMAppSlot* slot = nullptr;
  IBcdMM5Application* app = mm ? mm->ResolveApplication(application, nullptr, &slot) : nullptr;
  if (!app) return nullptr;
  if (slot->keptTree) return slot->keptTree;
  GXHLIST* tree = gxInitHList(0);
  if (!tree) return nullptr;
  if (!app->FillTree(tree)) {
    gxFreeHList(tree);
    return nullptr;
  }
  if (app->KeepsTree()) slot->keptTree = tree;
  return tree;
}

int32_t bcdmmFreePlaylistAppHList(int32_t application, GXHLIST* tree) {
  CBcdMM* mm = mmManager();
  IBcdMM5Application* app = mm ? mm->ResolveApplication(application, nullptr) : nullptr;
  if (!app) return 0;
  // A kept tree is left alone, as the slot still points to it. For others, the application frees
  // what it attached while the tree still exists, and only then is the tree itself freed.
  if (!app->KeepsTree() && tree) {
    app->FreeTree(tree);
    gxFreeHList(tree);
  }
  return 1;
}

int32_t bcdmmOpenItem(int32_t application, GXHLIST* tree, GXHLISTITEM* item) {
  CBcdMM* mm = mmManager();
  IBcdMM5Application* app = mm ? mm->ResolveApplication(application, nullptr) : nullptr;
  return app && app->OpenItem(tree, item) ? 1 : 0;
}

MMPLAYLISTSTR* bcdmmGetApplicationPlaylist(int32_t application, GXHLISTITEM* item, int32_t loadNow) {
  CBcdMM* mm = mmManager();
  int32_t pluginIndex = -1;
  IBcdMM5Application* app = mm ? mm->ResolveApplication(application, &pluginIndex) : nullptr;
  if (!app || !item) return nullptr;
  app->AddRef();
  IBcdMM5Playlist* playlist = nullptr;
  const bool ok = app->GetPlaylist(item->data, &playlist, loadNow != 0, pluginIndex);
  app->Release();
  if (!ok || !playlist) return nullptr;
  auto* holder = new CBcdMMPlaylistRec(playlist, loadNow != 0);
  // The holder has its own reference by now, so the one from GetPlaylist is dropped; the record
  // alone keeps the playlist alive.
  playlist->Release();
  return &holder->rec;
}

int32_t bcdmmGetPlaylistFileExtCount() {
  CBcdMM* mm = mmManager();
  if (!mm) return 0;
  int32_t n = 0;
  for (CBcdMMPlugin* p : mm->plugins) n += static_cast<int32_t>(p->playlistFiles.size());
  return n;
}

int32_t bcdmmGetPlaylistFileExts(GXSTRLIST* list) { return BuildFilters<IBcdMM5PlaylistFile>(false, list); }
int32_t bcdmmGetMediaItemExts(GXSTRLIST* list) { return BuildFilters<IBcdMM5MediaFile>(true, list); }

MMPLAYLISTSTR* bcdmmGetPlaylistFile(const char16_t* path, int32_t filter, int32_t loadNow) {
  if (!mmManager() || !path) return nullptr;
  IBcdMM5Playlist* playlist = mmFindPlaylist(path, loadNow != 0, FilterPlugin(false, filter));
  if (!playlist) return nullptr;
  auto* holder = new CBcdMMPlaylistRec(playlist, loadNow != 0);
  playlist->Release();
  return &holder->rec;
}

// Wraps a playlist the caller already has, and the caller keeps its own reference. Nothing is
// calculated yet.
MMPLAYLISTSTR* bcdmmGetPlaylist(IBcdMM5Playlist* playlist) {
  if (!playlist) return nullptr;
  return &(new CBcdMMPlaylistRec(playlist, false))->rec;
}

// Replaces texts inside the record and frees the old ones, so text pointers copied out of it
// earlier must not be used afterwards.
int32_t bcdmmCalcPlaylist(MMPLAYLISTSTR* record) {
  if (!record || !record->owner) return 0;
  static_cast<CBcdMMPlaylistRec*>(record->owner)->Calculate();
  return 1;
}

// The returned record belongs to the playlist and lives until bcdmmFreePlaylist. Passing it to
// bcdmmFreeMediaItem would delete it twice.
MMITEMSTR* bcdmmGetPlaylistItem(MMPLAYLISTSTR* record, int32_t index) {
  if (!record || !record->owner) return nullptr;
  return static_cast<CBcdMMPlaylistRec*>(record->owner)->Item(index);
}

int32_t bcdmmFreePlaylist(MMPLAYLISTSTR* record) {
  if (!record || !record->owner) return 0;
  delete static_cast<CBcdMMPlaylistRec*>(record->owner);
  return 1;
}

MMITEMSTR* bcdmmGetMediaItemFile(int32_t filter, const char16_t* path) {
  if (!mmManager() || !path) return nullptr;
  IBcdMM5MediaItem* item = mmFindMediaItem(path, true, FilterPlugin(true, filter));
  return item ? &(new CBcdMMItemRec(item))->rec : nullptr;
}

// For records from bcdmmGetMediaItemFile only. The owner is cast without a check, so a record of
// another kind must not be passed.
int32_t bcdmmFreeMediaItem(MMITEMSTR* item) {
  if (!item || !item->owner) return 0;
  delete static_cast<CBcdMMItemRec*>(item->owner);
  return 1;
}

// Judges by extension alone and does not open the file. Priority is irrelevant to a yes or no, so
// the plug-ins are taken in plain order.
int32_t bcdmmMediaItemImageSupported(const char16_t* path) {
  CBcdMM* mm = mmManager();
  if (!mm || !path) return 0;
  const char16_t* ext = MMExtension(path);
  for (CBcdMMPlugin* p : mm->plugins)
    if (FirstTypeFor(p->mediaFiles, ext, true)) return 1;
  return 0;
}

// Unlike the item lookup, a plug-in that has no image for the path doesn't end the search; the
// walk goes on to the next one.
MMIMAGESTR* bcdmmGetMediaItemImage(const char16_t* path) {
  CBcdMM* mm = mmManager();
  if (!mm || !path) return nullptr;
  const char16_t* ext = MMExtension(path);
  int32_t i = -1, p = -1;
  while (CBcdMMPlugin* plugin = mm->NextPluginByPriority(&i, &p)) {
    IBcdMM5MediaFile* type = FirstTypeFor(plugin->mediaFiles, ext, true);
    if (!type) continue;
    IBcdMM5MediaItemImage* image = static_cast<IBcdMM5MediaItemImage*>(plugin->imageCache->Find(path));
    if (!image) {
      if (!type->GetMediaItemImage(path, &image)) image = nullptr;
      if (image) plugin->imageCache->Insert(path, image);
    }
    if (!image) continue;
    return &(new CBcdMMImageRec(image))->rec;
  }
  return nullptr;
}

int32_t bcdmmFreeMediaItemImage(MMIMAGESTR* image) {
  if (!image || !image->owner) return 0;
  delete static_cast<CBcdMMImageRec*>(image->owner);
  return 1;
}

// The caller receives an array from vmAlloc in which each source carries a reference taken here,
// so it must release the sources and free the array. Count is zeroed first, so every null return
// leaves it at 0.
IBcdMM5CDDVD** bcdmmGetCDDVDList(int32_t* count) {
  if (count) *count = 0;
  CBcdMM* mm = mmManager();
  if (!mm) return nullptr;
  std::vector<IBcdMM5CDDVD*> all;
  int32_t i = -1, p = -1;
  while (CBcdMMPlugin* plugin = mm->NextPluginByPriority(&i, &p))
    for (IBcdMM5CDDVD* s : plugin->sources) all.push_back(s);
  if (all.empty()) return nullptr;
  auto** array = static_cast<IBcdMM5CDDVD**>(vmAlloc(static_cast<uint32_t>(all.size() * sizeof(void*)), 0));
  if (!array) return nullptr;
  for (size_t k = 0; k < all.size(); ++k) {
    all[k]->AddRef();
    array[k] = all[k];
  }
  if (count) *count = static_cast<int32_t>(all.size());
  return array;
}

GXHLIST* bcdmmGetCDDVDPlaylistHList(int32_t) { return nullptr; }

// One callback is held at a time: a new call replaces both the function and its user value.
int32_t bcdmmSetCallback(BCDMMCALLBACK function, intptr_t user) {
  CBcdMM* mm = mmManager();
  if (!mm) return 0;
  mm->callback = function;
  mm->user = user;
  return 0;
}

}  // extern "C"
