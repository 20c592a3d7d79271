// The media manager as the designer binds it, and the designer's own data
// playlists.
#include "data/mmbind.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "data/datetexts.h"
#include "data/playlist.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

// One slot per function of the media manager, and its module.
struct Binding {
// Each entry of BCDMM_FUNCTIONS becomes a function pointer that starts null. plBindMediaManager
// expands the same list to fill the slots, so a slot and the symbol looked up for it cannot drift
// apart.
#define BCDMM_SLOT(name, result, params, args) result(*name) params = nullptr;
  BCDMM_FUNCTIONS(BCDMM_SLOT)
#undef BCDMM_SLOT
  void* module = nullptr;
};
Binding g_mm;

// Resetting the whole struct matters as much as closing the module: a slot left set would point
// into unloaded code, while a null slot makes its forwarder answer 0 or null. Does no harm when
// nothing is bound.
void Unbind() {
  if (g_mm.module) dlclose(g_mm.module);
  g_mm = Binding{};
}

// ---------------------------------------------------------------------------
// Own playlists.

class CBcdMMInternalPlaylist {
 public:
  // Virtual because bcdmmFreePlaylist deletes a playlist through this base.
  virtual ~CBcdMMInternalPlaylist() = default;
  virtual bool Calculate() = 0;
  virtual MMITEMSTR* GetItem(int32_t index) = 0;
  virtual bool FreeItem(MMITEMSTR* item) = 0;
};

// A playlist that owns everything it hands out: the record is a member, and the items and their
// texts lie in one pool. Deleting the object therefore ends the record, the items and the texts
// together.
class CBcdMMDataPlaylist final : public CBcdMMInternalPlaylist {
 public:
  // A failed pool leaves pool_ null. The constructor cannot report that, so the builder asks
  // Ready() before it goes on.
  CBcdMMDataPlaylist() : pool_(vpCreatePool(2048, 2048, 32768, 32768, 1)) {
    record.kind = 1;
    record.marker = 1;
    record.owner = this;
  }
  ~CBcdMMDataPlaylist() override {
    if (pool_) vpFreePool(pool_);
  }
  // Nothing is left to work out, since the items are complete once plBuildFolderPlaylist returns.
  bool Calculate() override { return true; }
  MMITEMSTR* GetItem(int32_t index) override {
    return index >= 0 && index < static_cast<int32_t>(items_.size()) ? items_[index] : nullptr;
  }
  // Items are not released one by one. The pointer stays valid, and GetItem gives the same one
  // again, until the playlist itself is freed.
  bool FreeItem(MMITEMSTR*) override { return true; }

  // Copies a text into the pool, so callers may reuse their buffers at once; null is stored as an
  // empty text.
  char16_t* Text(const char16_t* s) { return pool_ ? gxCloneString(pool_, s ? s : u"") : nullptr; }
  // Sets only the marks of ownership and keeps record.count equal to the number of items; the
  // caller fills in the texts. Null when the pool is missing or has no memory, and then the count
  // is unchanged.
  MMITEMSTR* NewItem() {
    auto* item = pool_ ? static_cast<MMITEMSTR*>(vpAlloc(pool_, sizeof(MMITEMSTR))) : nullptr;
    if (!item) return nullptr;
    item->marker = 1;
    item->owner = this;
    items_.push_back(item);
    record.count = static_cast<int32_t>(items_.size());
    return item;
  }
  bool Ready() const { return pool_ != nullptr; }
  MMPLAYLISTSTR record{};

 private:
  GXPOOL* pool_;
  std::vector<MMITEMSTR*> items_;
};

// Tells the designer's own records from the media manager's: both marker and owner must be set.
// Null means the call belongs to the media manager.
CBcdMMInternalPlaylist* OwnPlaylist(const MMPLAYLISTSTR* r) {
  return r && r->marker && r->owner ? static_cast<CBcdMMInternalPlaylist*>(r->owner) : nullptr;
}
CBcdMMInternalPlaylist* OwnItemOwner(const MMITEMSTR* i) {
  return i && i->marker && i->owner ? static_cast<CBcdMMInternalPlaylist*>(i->owner) : nullptr;
}

// A Unix time as the two halves of a file time.
void FileTime(time_t t, uint32_t* low, uint32_t* high) {
  // File times count steps of 100 ns from 1601, Unix times seconds from 1970; 11644473600 is the
  // seconds between. Time 0 gives 116444736000000000, that is high 0x019DB1DE and low 0xD53E8000.
  const uint64_t ft = (static_cast<uint64_t>(t) + 11644473600ULL) * 10000000ULL;
  *low = static_cast<uint32_t>(ft);
  *high = static_cast<uint32_t>(ft >> 32);
}

std::string ProgramFolder() {
  char path[4096];
  // readlink writes no terminator, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p(path);
  const size_t slash = p.rfind('/');
  // "/opt/kvl/app" gives "/opt/kvl". A program in the root gives an empty text, which still makes
  // a correct path once "/bcdmm.so" is appended.
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

int32_t plBindMediaManager(const char* path) {
  // Once bound, a further call succeeds without looking at path or starting the module again.
  if (g_mm.module) return 1;
  // RTLD_NOW makes an unresolved symbol fail here and not at some later call. RTLD_LOCAL keeps the
  // module's functions, which have the same names as the forwarders below, out of the global
  // lookup.
  void* module = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!module) {
    kvos::Trace("media manager: not loaded");
    return 0;
  }
  g_mm.module = module;
  bool complete = true;
// A missing function does not stop the binding, so the shutdown slot can still be filled for the
// clean-up below.
#define BCDMM_BIND(name, result, params, args)                                     \
  g_mm.name = reinterpret_cast<result(*) params>(dlsym(module, #name)); \
  complete = complete && g_mm.name;
  BCDMM_FUNCTIONS(BCDMM_BIND)
#undef BCDMM_BIND
  if (!complete) {
    kvos::Trace("media manager: a function is missing");
    if (g_mm.bcdmmShutdown) g_mm.bcdmmShutdown();
    Unbind();
    return 0;
  }
  // This calls the module's own function through its slot, not the forwarder of the same name,
  // which would lead back here.
  if (!g_mm.bcdmmInit()) {
    g_mm.bcdmmShutdown();
    Unbind();
    return 0;
  }
  return 1;
}

int32_t plMediaManagerBound() { return g_mm.module ? 1 : 0; }

int32_t plPlaylistKind(const MMPLAYLISTSTR* record) {
  return OwnPlaylist(record) && record->kind ? record->kind : 2;
}

MMPLAYLISTSTR* plBuildFolderPlaylist(const char16_t* folder, const int32_t*, int32_t, IBcdMM5CDDVDCallback* callback) {
  if (!folder || !folder[0]) return nullptr;
  auto* playlist = new CBcdMMDataPlaylist;
  if (!playlist->Ready()) {
    delete playlist;
    return nullptr;
  }
  std::u16string base(folder);
  // Entry names are appended directly to base and native, so both must end in a slash; the
  // record's filename keeps the folder as given.
  if (base.back() != u'/') base += u'/';
  const std::string native = kvos::ToUtf8(base);
  MMPLAYLISTSTR& rec = playlist->record;
  // 1. Volumes carry no label here: the title is "[Untitled]".
  char16_t text[512] = {};
  gxLoadString(nullptr, 2621, text, 512);
  rec.title = playlist->Text(text);
  rec.filename = playlist->Text(folder);
  // 2. The volume's total size.
  struct statvfs vfs;
  // Stays empty when statvfs fails, so the size is then an empty text.
  text[0] = 0;
  if (statvfs(native.c_str(), &vfs) == 0)
    plSizeText(static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize, text, 512);
  rec.playtime = playlist->Text(text);
  // 3. When the listing was made.
  uint32_t low = 0, high = 0;
  FileTime(time(nullptr), &low, &high);
  char16_t date[128] = {}, clock[32] = {};
  mrgFormatFileDate(date, 128, low, high);
  mrgFormatFileTime(clock, low, high);
  rec.artist = playlist->Text(date);
  rec.type = playlist->Text(clock);
  // 4. The entries, in the listing's order.
  if (callback) callback->SetProgress(0);
  // The names are collected first because the progress steps below need their total.
  std::vector<std::string> names;
  if (DIR* dir = opendir(native.c_str())) {
    while (dirent* e = readdir(dir)) names.push_back(e->d_name);
    closedir(dir);
  }
  if (callback) callback->SetProgress(10);
  char16_t folderText[32] = {}, fileText[32] = {};
  gxLoadString(nullptr, 1645, folderText, 32);
  gxLoadString(nullptr, 1646, fileText, 32);
  const size_t n = names.size();
  for (size_t k = 0; k < n; ++k) {
    const std::string full = native + names[k];
    struct stat st;
    // lstat does not follow links, so a link to a folder is listed as a file with the link's own
    // size and time. An entry that cannot be examined gets no item.
    if (lstat(full.c_str(), &st) != 0) continue;
    MMITEMSTR* item = playlist->NewItem();
    if (!item) break;  // no memory: the items made so far
    const bool isDir = S_ISDIR(st.st_mode);
    const std::u16string name = kvos::ToUtf16(names[k]);
    item->type = playlist->Text(isDir ? folderText : fileText);
    FileTime(st.st_mtime, &low, &high);
    mrgFormatFileDate(date, 128, low, high);
    mrgFormatFileTime(clock, low, high);
    item->artist = playlist->Text(date);
    item->reserved = playlist->Text(clock);
    // Cleared for each entry, or a folder would show the size of the file before it.
    text[0] = 0;
    if (!isDir) plSizeText(static_cast<uint64_t>(st.st_size), text, 512);
    item->playtime = playlist->Text(text);
    item->title = playlist->Text(name.c_str());
    item->filename = playlist->Text((base + name).c_str());
    // No short names here: the name stands for its short form.
    item->album = playlist->Text(name.c_str());
    // The listing took the first 10 percent, the entries share the other 90. With 4 entries the
    // first reports 10 + 90 / 4 = 32 and the last 100.
    if (callback) callback->SetProgress(static_cast<int32_t>(10 + 90 * (k + 1) / n));
  }
  if (rec.count == 0) {
    delete playlist;
    return nullptr;
  }
  // Points into the playlist object, so it must be given back through bcdmmFreePlaylist, which
  // finds the object by the record's owner.
  return &rec;
}

// ---------------------------------------------------------------------------
// The forwarders.

extern "C" {

int32_t bcdmmInit() { return plBindMediaManager((ProgramFolder() + "/bcdmm.so").c_str()); }

int32_t bcdmmShutdown() {
  // The module's shutdown has to run while its code is still loaded. Own playlists do not depend
  // on the module and outlive this call.
  if (g_mm.bcdmmShutdown) g_mm.bcdmmShutdown();
  Unbind();
  return 1;
}

int32_t bcdmmCalcPlaylist(MMPLAYLISTSTR* record) {
  if (CBcdMMInternalPlaylist* own = OwnPlaylist(record)) return own->Calculate() ? 1 : 0;
  return g_mm.bcdmmCalcPlaylist ? g_mm.bcdmmCalcPlaylist(record) : 0;
}

int32_t bcdmmFreePlaylist(MMPLAYLISTSTR* record) {
  // The record is part of the deleted object, so it and every item got from it are invalid
  // afterwards.
  if (CBcdMMInternalPlaylist* own = OwnPlaylist(record)) {
    delete own;
    return 1;
  }
  return g_mm.bcdmmFreePlaylist ? g_mm.bcdmmFreePlaylist(record) : 0;
}

MMITEMSTR* bcdmmGetPlaylistItem(MMPLAYLISTSTR* record, int32_t index) {
  if (CBcdMMInternalPlaylist* own = OwnPlaylist(record)) return own->GetItem(index);
  return g_mm.bcdmmGetPlaylistItem ? g_mm.bcdmmGetPlaylistItem(record, index) : nullptr;
}

int32_t bcdmmFreeMediaItem(MMITEMSTR* item) {
  if (CBcdMMInternalPlaylist* own = OwnItemOwner(item)) return own->FreeItem(item) ? 1 : 0;
  return g_mm.bcdmmFreeMediaItem ? g_mm.bcdmmFreeMediaItem(item) : 0;
}

// The cast of 0 serves both kinds of result: 0 for a number, null for a pointer. params and args
// carry their own parentheses, so they can be pasted as a declaration and as a call.
#define BCDMM_FORWARD(name, result, params, args) \
  result name params { return g_mm.name ? g_mm.name args : static_cast<result>(0); }
BCDMM_FORWARD(bcdmmReset, int32_t, (uint16_t flags), (flags))
BCDMM_FORWARD(bcdmmIsAvailable, int32_t, (int32_t kind), (kind))
BCDMM_FORWARD(bcdmmGetPlaylistApplications, int32_t, (GXSTRLIST * list), (list))
BCDMM_FORWARD(bcdmmGetCDDVDList, IBcdMM5CDDVD**, (int32_t * count), (count))
BCDMM_FORWARD(bcdmmGetPlaylistFileExts, int32_t, (GXSTRLIST * list), (list))
BCDMM_FORWARD(bcdmmGetPlaylistAppHList, GXHLIST*, (int32_t application), (application))
BCDMM_FORWARD(bcdmmGetCDDVDPlaylistHList, GXHLIST*, (int32_t index), (index))
BCDMM_FORWARD(bcdmmFreePlaylistAppHList, int32_t, (int32_t application, GXHLIST * tree), (application, tree))
BCDMM_FORWARD(bcdmmGetApplicationPlaylist, MMPLAYLISTSTR*, (int32_t application, GXHLISTITEM * item, int32_t loadNow),
              (application, item, loadNow))
BCDMM_FORWARD(bcdmmGetPlaylistFile, MMPLAYLISTSTR*, (const char16_t* path, int32_t filter, int32_t loadNow),
              (path, filter, loadNow))
BCDMM_FORWARD(bcdmmGetPlaylist, MMPLAYLISTSTR*, (IBcdMM5Playlist * playlist), (playlist))
BCDMM_FORWARD(bcdmmGetMediaItemImage, MMIMAGESTR*, (const char16_t* path), (path))
BCDMM_FORWARD(bcdmmFreeMediaItemImage, int32_t, (MMIMAGESTR * image), (image))
BCDMM_FORWARD(bcdmmMediaItemImageSupported, int32_t, (const char16_t* path), (path))
BCDMM_FORWARD(bcdmmGetPlaylistFileExtCount, int32_t, (), ())
BCDMM_FORWARD(bcdmmGetPlaylistAppCount, int32_t, (), ())
BCDMM_FORWARD(bcdmmSetCallback, int32_t, (BCDMMCALLBACK function, intptr_t user), (function, user))
BCDMM_FORWARD(bcdmmGetMediaItemExts, int32_t, (GXSTRLIST * list), (list))
BCDMM_FORWARD(bcdmmGetMediaItemFile, MMITEMSTR*, (int32_t filter, const char16_t* path), (filter, path))
BCDMM_FORWARD(bcdmmOpenItem, int32_t, (int32_t application, GXHLIST * tree, GXHLISTITEM * item),
              (application, tree, item))
#undef BCDMM_FORWARD

}  // extern "C"
