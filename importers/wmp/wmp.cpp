// The Windows Media Player importer.
#include "wmp.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "kvos/utf.h"

namespace wmp {

// Wraps the player's COM-style objects in the media manager's plug-in interfaces. wmpInit gets the
// core object from the factory, reads its version and registers the wrappers, each of which takes
// its own references. A tree item carries a WmpTreeItem whose kind decides how it is expanded and
// which playlist it yields; an IPlaylist then hands out IMediaItem objects. IWMPSink listens to
// the player meanwhile and either restarts a running tree fill or reports the change. Pictures
// come from files beside the media file, or from the cache folder through WmpPictureFinder.
const mmcommon::StringEntry kStrings[] = {
    {101, u"Windows Media Player Module"},
    {102, u"30"},
    {103, u"Windows Media Player"},
    {104, u"Windows Media Player playlist"},
    {105, u".m3u;.wpl"},
    {106, u"Windows Media Player file"},
    {107, u".wma;.mp3;.wav;.asf"},
    {108, u"50"},
    {150, u"CD-ROM"},
    {151, u"My Playlists"},
    {152, u"Artists"},
    {153, u"Albums"},
    {154, u"Genres"},
    {155, u"Auto Playlists"},
    {0, nullptr},
};

namespace {

const char16_t* S(int32_t id) { return mmcommon::LookupString(kStrings, id); }

// Null until wmpSetPlayerFactory is called. Only wmpInit reads it, so a factory set after wmpInit
// has no effect until wmpInit runs again.
WMPCreateProc g_factory = nullptr;

// Copies a value with its end into a buffer of cch characters; false (the
// buffer emptied) when it does not fit.
bool Put(const std::u16string& value, char16_t* buffer, uint32_t cch) {
  if (!buffer) return false;
  // The end character counts too: "abc" needs cch to be at least 4. With cch 0 not even the end
  // can be written, so the buffer stays as it is.
  if (value.size() + 1 > cch) {
    if (cch) buffer[0] = 0;
    return false;
  }
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = 0;
  return true;
}

// The result is false in every case, so a GetField can empty the buffer and report failure in one
// return.
bool Empty(char16_t* buffer, uint32_t cch) {
  if (buffer && cch) buffer[0] = 0;
  return false;
}

// Takes the pointer by reference and clears it, so a second Drop does nothing. That lets the
// cleanup at the end of a method run over pointers that were never filled or were handed on.
template <typename T>
void Drop(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Callback for EnumTree, which passes the address of an item's data value. Clearing the value
// after the delete leaves no stale record pointer in an item that is still in the tree.
bool FreeRecord(GXHLISTITEM*, intptr_t* data, intptr_t) {
  // The record's destructor also releases the playlist it may hold. A data value of 0 is harmless,
  // since deleting null does nothing.
  delete reinterpret_cast<WmpTreeItem*>(*data);
  *data = 0;
  return true;
}

// The Internet cache folder: $XDG_CACHE_HOME, else $HOME/.cache.
std::u16string CacheFolder() {
  // A relative XDG_CACHE_HOME is passed over in favour of HOME. With neither usable the result is
  // empty, and the picture finder then finds nothing.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return kvos::ToUtf16(cache);
  const char* home = std::getenv("HOME");
  if (home && home[0]) return kvos::ToUtf16(std::string(home) + "/.cache");
  return std::u16string();
}

// The first entry of folder matching name*ext (ignoring case), in the
// order of the names; empty when none.
std::u16string wmpFindInFolder(const std::u16string& folder, const std::u16string& name, const std::u16string& ext) {
  // Name "cover" and extension ".jpg" give "cover*.jpg", which matches both "cover.jpg" and
  // "Cover[2].jpg".
  const std::u16string pattern = name + u"*" + ext;
  char16_t joined[MMUTILS_PATH_CCH];
  // The joined path is only a test of length here; the search itself uses folder and glob.
  if (pattern.size() >= 256 || !AppendToPath(folder.c_str(), joined, pattern.c_str())) return std::u16string();
  // Only "*" and "?" are wild, as in the player's own search: brackets
  // and backslashes in a name stand for themselves.
  std::string glob;
  // fnmatch would read brackets as a character set and a backslash as an escape, so each gets a
  // backslash in front: "a[1]" becomes "a\[1\]".
  for (char c : kvos::ToUtf8(pattern)) {
    if (c == '[' || c == ']' || c == '\\') glob += '\\';
    glob += c;
  }
  // readdir gives names in no fixed order. All matches are gathered and the smallest by bytes is
  // taken, so the same folder contents give the same answer: "cover10.jpg" comes before
  // "cover2.jpg".
  std::vector<std::string> hits;
  if (DIR* d = opendir(kvos::ToUtf8(folder).c_str())) {
    while (const dirent* e = readdir(d))
      if (fnmatch(glob.c_str(), e->d_name, FNM_CASEFOLD) == 0) hits.push_back(e->d_name);
    closedir(d);
  }
  if (hits.empty()) return std::u16string();
  return kvos::ToUtf16(*std::min_element(hits.begin(), hits.end()));
}

}  // namespace

void wmpSetPlayerFactory(WMPCreateProc factory) { g_factory = factory; }

int32_t& wmpMajorVersion() {
  static int32_t major = 0;
  return major;
}

// A version below 10, including the 0 that stands before initialisation, selects string 108 and so
// 50; from version 10 on string 102 gives 30.
int32_t wmpPriority() { return mmcommon::DecimalOrZero(S(wmpMajorVersion() < 10 ? 108 : 102)); }

// Returns true on each path, also when there is no player, the player is too old or it throws. The
// caller learns what is available only from the Register calls.
bool wmpInit(IBcdMM5Notify* notify) {
  if (!notify) return true;
  try {
    IWMPCore* core = g_factory ? g_factory(u"WMPlayer.OCX.7") : nullptr;
    if (!core) return true;
    std::u16string version;
    // The major version is the text before the first dot: "9.0.1" gives 9. If the version can't be
    // read or has no dot, -1 remains and fails the test for 8 below.
    int32_t major = -1;
    if (core->get_versionInfo(&version) == kOk) {
      const size_t dot = version.find(u'.');
      if (dot != std::u16string::npos) major = mmcommon::DecimalOrZero(version.substr(0, dot).c_str());
    }
    if (major < 8) {
      core->Release();
      return true;
    }
    // Stored only once the version is accepted, so wmpPriority keeps its earlier answer when
    // initialisation stops before this.
    wmpMajorVersion() = major;
    auto* finder = new WmpPictureFinder(CacheFolder());
    // Each new wrapper starts with one reference, which is not released here but goes with the
    // object to notify.
    notify->RegisterApplication(new IApplication(core, notify));
    notify->RegisterCDDVD(new ICDDVD(core, notify));
    IWMPCore3* core3 = nullptr;
    // Media and playlist files need newMedia and newPlaylist of IWMPCore3. Version 8, or a core
    // without that interface, gets only the application and the disc importer.
    if (major >= 9 && core->QueryInterface(IID_IWMPCore3, reinterpret_cast<void**>(&core3)) == kOk && core3) {
      notify->RegisterMediaFile(new IMediaFile(notify, core3, finder));
      notify->RegisterPlaylistFile(new IPlaylistFile(notify, core3));
      core3->Release();
    }
    // Gives back the creator's reference. If no IMediaFile was made to share the finder, this
    // deletes it.
    finder->Release();
    core->Release();
  } catch (...) {
    // Whatever the player threw: nothing more is registered.
  }
  return true;
}

// Only records of kind 0 are given a playlist, and the reference they took over ends here.
WmpTreeItem::~WmpTreeItem() {
  if (playlist) playlist->Release();
}

// ---------------------------------------------------------------------------

IWMPSink::IWMPSink(IWMPCore* core, IBcdMM5Notify* notify, IApplication* application)
    : notify_(notify), application_(application) {
  if (notify_) notify_->AddRef();
  IConnectionPoint* point = core ? FindPoint(core) : nullptr;
  // core_ is set and counted only when Advise succeeds, so it is non-null just while connected_ is
  // true. Disconnect relies on that and uses core_ without a test.
  if (point && point->Advise(this, &cookie_) == kOk) {
    connected_ = true;
    core_ = core;
    core_->AddRef();
  }
  Drop(point);
}

IWMPSink::~IWMPSink() {
  if (notify_) notify_->Release();
}

// The caller owns the returned reference and must release it. The container is needed only for the
// lookup and is dropped before returning.
IConnectionPoint* IWMPSink::FindPoint(IWMPCore* core) {
  IConnectionPointContainer* container = nullptr;
  IConnectionPoint* point = nullptr;
  if (core->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)) == kOk && container &&
      container->FindConnectionPoint(DIID__WMPOCXEvents, &point) != kOk)
    Drop(point);
  Drop(container);
  return point;
}

HRESULT IWMPSink::QueryInterface(const GUID& iid, void** out) {
  if (!out) return kPointer;
  // The sink answers only for IUnknown and the events interface. The reference is added before the
  // pointer is handed out, as COM requires.
  if (SameIid(iid, IID_IUnknown) || SameIid(iid, DIID__WMPOCXEvents)) {
    AddRef();
    *out = static_cast<_WMPOCXEvents*>(this);
    return kOk;
  }
  *out = nullptr;
  return kNoInterface;
}

// The state is cleared before the player is called, so a call coming back in from Unadvise finds
// the sink already disconnected.
void IWMPSink::Disconnect() {
  if (!connected_) return;
  connected_ = false;
  IWMPCore* core = core_;
  core_ = nullptr;
  // Through the same connection point the sink was advised on.
  if (IConnectionPoint* point = FindPoint(core)) {
    point->Unadvise(cookie_);
    point->Release();
  }
  // Gives back the reference the constructor took after Advise.
  core->Release();
}

// The count starts at 2, one for the application and one that is never given back, so the sink
// dies at 1. With a connection that holds one more it is 3: LetGo lowers it to 2, Disconnect makes
// the player release its reference, the count reaches 1 and the sink is deleted. Without a
// connection LetGo goes from 2 straight to 1.
int IWMPSink::Release() {
  const int left = --refs_;
  // The player's Release arrives here from inside Disconnect. It may only count, because the outer
  // call still uses the object and does the deleting itself.
  if (disconnecting_) return left;
  // The application gone and the player's connection holding the last
  // reference but one: the connection is undone, and with it the player's.
  if (left == 2 && connected_ && !application_.load()) {
    disconnecting_ = true;
    Disconnect();
    disconnecting_ = false;
  }
  // Tests refs_ anew rather than left, since Disconnect may have lowered it in between.
  if (refs_ <= 1 && !connected_ && !application_.load()) {
    refs_ = 0;
    delete this;
    return 0;
  }
  return refs_;
}

// The pointer must be cleared first. Release neither disconnects nor deletes while an application
// is set, and an event arriving later must not reach the one being destroyed.
void IWMPSink::LetGo() {
  application_ = nullptr;
  Release();
}

// Only the event's number matters; its arguments are never read. A call without a parameter block
// or with named arguments is turned away before the number is looked at.
HRESULT IWMPSink::Invoke(int32_t dispid, const GUID&, uint32_t, uint16_t, DISPPARAMS* params, WMPItemValue*, void*,
                         uint32_t*) {
  if (!params) return kPointer;
  if (params->cNamedArgs) return kNoNamedArgs;
  switch (dispid) {
    case 5701: case 5803: case 5804: case 5805: case 5806: wmpLibraryChanged(); break;
    default: break;
  }
  // Handled or not, the player hears that the member is unknown.
  return kMemberNotFound;
}

void IWMPSink::wmpLibraryChanged() {
  // A fill running starts over; else the media manager hears of it.
  if (filling) {
    changed = true;
  } else if (IApplication* app = application_.load()) {
    notify_->ApplicationChanged(app);
  }
}

// ---------------------------------------------------------------------------

IApplication::IApplication(IWMPCore* core, IBcdMM5Notify* notify) : notify_(notify), core_(core) {
  if (notify_) notify_->AddRef();
  if (core_) core_->AddRef();
  // Made last because the sink gets this object's pointer and connects in its constructor, so
  // events may come from here on.
  sink_ = new IWMPSink(core, notify, this);
}

IApplication::~IApplication() {
  // The sink can outlive this object while the player still holds it, so it has to forget the
  // application before the rest is torn down.
  sink_->LetGo();
  if (core_) core_->Release();
  if (notify_) notify_->Release();
}

int IApplication::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IApplication::GetName(char16_t* buffer) {
  // The caller's buffer must have room for MM5_NAME_CCH characters.
  MMCopy(buffer, S(103), MM5_NAME_CCH);
  return true;
}

bool IApplication::FillTree(GXHLIST* tree) {
  // exchange tests and sets the flag in one step, so a second call during a fill returns false and
  // leaves the tree alone.
  if (sink_->filling.exchange(true)) return false;
  bool first = true;
  do {
    if (!first) {
      // Records are freed before the items, because the item data is the only way to reach them.
      notify_->EnumTree(tree, FreeRecord, 1, 0);
      notify_->FreeTreeItems(tree);
    }
    first = false;
    // Cleared before the pass reads the library, so a change during the pass is kept and brings
    // another one. The loop ends with the first pass that saw no change.
    sink_->changed = false;
    // The tree item owns the record once it has been added. When adding fails nothing else points
    // to the record, so it is deleted at once.
    auto add = [&](int32_t text, int32_t icon, int32_t kind) {
      auto* record = new WmpTreeItem;
      record->kind = kind;
      record->application = this;
      GXHLISTITEM* item = notify_->AddTreeItem(tree, nullptr, S(text), icon, reinterpret_cast<intptr_t>(record), true);
      if (!item) delete record;
      return item;
    };
    // The disc node is filled straight away; the five nodes after it are added without children,
    // which OpenItem fetches later.
    if (GXHLISTITEM* discs = add(150, MM5_ICON_OTHER, 4)) {
      OpenItem(tree, discs);
      notify_->MarkItem(tree, discs);
    }
    add(151, MM5_ICON_FOLDER, 5);
    add(152, MM5_ICON_FOLDER, 6);
    add(153, MM5_ICON_FOLDER, 7);
    add(154, MM5_ICON_FOLDER, 8);
    add(155, MM5_ICON_FOLDER, 9);
  } while (sink_->changed);
  sink_->filling = false;
  return true;
}

bool IApplication::OpenItem(GXHLIST* tree, GXHLISTITEM* item) {
  auto* record = reinterpret_cast<WmpTreeItem*>(notify_->GetItemData(item));
  if (!record) return false;
  // True only if at least one child was added, so an empty branch and a failed player call look
  // the same to the caller.
  return wmpExpandItem(tree, item, record) > 0;
}

// Kind 4 lists the discs, 5 and 9 the playlists, 6 to 8 the attribute values; other kinds have no
// children. Player calls that fail just leave items out, and the result is the number really
// added.
int32_t IApplication::wmpExpandItem(GXHLIST* tree, GXHLISTITEM* item, WmpTreeItem* record) {
  int32_t added = 0;
  // Takes ownership of r: the tree item keeps it, or it is deleted here along with any playlist
  // reference it holds.
  auto child = [&](const std::u16string& text, int32_t icon, WmpTreeItem* r) {
    r->application = this;
    if (notify_->AddTreeItem(tree, item, text.c_str(), icon, reinterpret_cast<intptr_t>(r), false)) ++added;
    else delete r;
  };
  if (record->kind == 4) {
    IWMPCdromCollection* drives = nullptr;
    int32_t n = 0;
    if (core_->get_cdromCollection(&drives) == kOk && drives && drives->get_count(&n) == kOk) {
      for (int32_t i = 0; i < n; ++i) {
        IWMPCdrom* drive = nullptr;
        IWMPPlaylist* playlist = nullptr;
        std::u16string name;
        if (drives->item(i, &drive) == kOk && drive && drive->get_Playlist(&playlist) == kOk && playlist &&
            playlist->get_name(&name) == kOk) {
          auto* r = new WmpTreeItem;
          // The reference moves into the record. Clearing the local pointer keeps the Drop below
          // from releasing it a second time.
          r->playlist = playlist;
          playlist = nullptr;
          child(name, MM5_ICON_OTHER, r);
        }
        Drop(playlist);
        Drop(drive);
      }
    }
    Drop(drives);
  } else if (record->kind == 5 || record->kind == 9) {
    IWMPPlaylistCollection* collection = nullptr;
    IWMPPlaylistArray* all = nullptr;
    int32_t n = 0;
    if (core_->get_playlistCollection(&collection) == kOk && collection && collection->getAll(&all) == kOk && all &&
        all->get_count(&n) == kOk) {
      for (int32_t i = 0; i < n; ++i) {
        IWMPPlaylist* playlist = nullptr;
        std::u16string name, type;
        if (all->item(i, &playlist) == kOk && playlist && playlist->get_name(&name) == kOk &&
            playlist->getItemInfo(u"PlaylistType", &type) == kOk) {
          const bool automatic = MMCompareNoCase(type.c_str(), u"Auto") == 0;
          // Sorts each playlist under one of the two nodes. For type "Auto" automatic is true,
          // which fits kind 9 but not 5; with any other type it is the reverse.
          if (automatic == (record->kind == 9)) {
            auto* r = new WmpTreeItem;
            r->playlist = playlist;
            playlist = nullptr;
            child(name, MM5_ICON_PLAYLIST, r);
          }
        }
        Drop(playlist);
      }
    }
    Drop(all);
    Drop(collection);
  } else if (record->kind >= 6 && record->kind <= 8) {
    static const char16_t* const kAttribute[3] = {u"Artist", u"Album", u"Genre"};
    // Both tables are indexed by kind - 6 and must stay in step. The Albums node, kind 7, uses
    // index 1: it lists "Album" values and gives its children kind 1, which wmpItemPlaylist looks
    // up with getByAlbum.
    static const int32_t kKind[3] = {3, 1, 2};
    IWMPMediaCollection* media = nullptr;
    IWMPStringCollection* values = nullptr;
    int32_t n = 0;
    if (core_->get_mediaCollection(&media) == kOk && media &&
        media->getAttributeStringCollection(kAttribute[record->kind - 6], u"Audio", &values) == kOk && values &&
        values->get_count(&n) == kOk) {
      for (int32_t i = 0; i < n; ++i) {
        std::u16string value;
        // One unreadable value is skipped, and the rest are still listed.
        if (values->item(i, &value) != kOk) continue;
        auto* r = new WmpTreeItem;
        r->kind = kKind[record->kind - 6];
        r->text = value;
        r->hasText = true;
        child(value, MM5_ICON_PLAYLIST, r);
      }
    }
    Drop(values);
    Drop(media);
  }
  return added;
}

// Returns a reference the caller must release, or null. Kind 0 shares the playlist stored in the
// record; kinds 1 to 3 ask the player anew each time, so the result follows the library as it is
// now. The branch nodes, 4 to 9, have no playlist.
IWMPPlaylist* IApplication::wmpItemPlaylist(WmpTreeItem* record) {
  if (record->kind == 0) {
    if (record->playlist) record->playlist->AddRef();
    return record->playlist;
  }
  if (record->kind < 1 || record->kind > 3 || !record->hasText) return nullptr;
  IWMPMediaCollection* media = nullptr;
  IWMPPlaylist* playlist = nullptr;
  if (core_->get_mediaCollection(&media) == kOk && media) {
    const char16_t* text = record->text.c_str();
    const HRESULT hr = record->kind == 1   ? media->getByAlbum(text, &playlist)
                       : record->kind == 2 ? media->getByGenre(text, &playlist)
                                           : media->getByAuthor(text, &playlist);
    if (hr != kOk) Drop(playlist);
  }
  Drop(media);
  return playlist;
}

bool IApplication::GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool, int32_t) {
  if (!playlistOut) return false;
  *playlistOut = nullptr;
  auto* record = reinterpret_cast<WmpTreeItem*>(itemData);
  IWMPPlaylist* playlist = record ? wmpItemPlaylist(record) : nullptr;
  if (!playlist) return false;
  *playlistOut = new IPlaylist(notify_, playlist);
  // IPlaylist has taken its own reference, so the one from wmpItemPlaylist is given back.
  playlist->Release();
  return true;
}

// Frees only the records. The items themselves stay, unlike in FillTree, which also calls
// FreeTreeItems.
void IApplication::FreeTree(GXHLIST* tree) { notify_->EnumTree(tree, FreeRecord, 1, 0); }

// ---------------------------------------------------------------------------

IPlaylist::IPlaylist(IBcdMM5Notify* notify, IWMPPlaylist* playlist) : notify_(notify), playlist_(playlist) {
  if (notify_) notify_->AddRef();
  if (playlist_) playlist_->AddRef();
}

IPlaylist::~IPlaylist() {
  Drop(playlist_);
  if (notify_) notify_->Release();
}

int IPlaylist::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IPlaylist::GetField(const char16_t* name, char16_t* buffer, uint32_t cch) {
  const char16_t* attribute = nullptr;
  if (MMCompareNoCase(name, MM5_FIELD_ARTIST) == 0) attribute = u"Artist";
  else if (MMCompareNoCase(name, MM5_FIELD_TITLE) == 0) attribute = u"Name";
  else if (MMCompareNoCase(name, MM5_FIELD_TYPE) == 0) attribute = u"Genre";
  else if (MMCompareNoCase(name, MM5_FIELD_ALBUM) == 0) attribute = u"Album";
  // An unknown field leaves the buffer untouched, whereas a failed read empties it.
  // IMediaItem::GetField empties it in both cases.
  if (!attribute) return false;
  std::u16string value;
  if (playlist_->getItemInfo(attribute, &value) != kOk) return Empty(buffer, cch);
  return Put(value, buffer, cch);
}

// Must be called before GetItem, which checks the index against the count stored here. A failed
// query counts as 0 and still returns true.
bool IPlaylist::GetCount(int32_t* count) {
  int32_t n = 0;
  if (playlist_->get_count(&n) != kOk) n = 0;
  count_ = n;
  if (count) *count = n;
  return true;
}

bool IPlaylist::GetItem(int32_t index, IBcdMM5MediaItem** itemOut) {
  if (!itemOut) return false;
  *itemOut = nullptr;
  // An index out of range is no error: the result is true with a null item. That holds for every
  // index until GetCount has run; after a count of 3, indexes 0 to 2 are let through.
  if (index < 0 || index >= count_) return true;
  IWMPMedia* media = nullptr;
  if (playlist_->get_Item(index, &media) == kOk && media) *itemOut = new IMediaItem(media);
  Drop(media);
  return true;
}

// ---------------------------------------------------------------------------

IMediaItem::IMediaItem(IWMPMedia* media) : media_(media) { media_->AddRef(); }
IMediaItem::~IMediaItem() { Drop(media_); }

int IMediaItem::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IMediaItem::GetField(const char16_t* name, char16_t* buffer, uint32_t cch) {
  std::u16string value;
  // Stays kFail when no name matches, so an unknown field and a failed player call take the same
  // way out.
  HRESULT hr = kFail;
  if (MMCompareNoCase(name, MM5_FIELD_ARTIST) == 0) hr = media_->getItemInfo(u"Artist", &value);
  else if (MMCompareNoCase(name, MM5_FIELD_TITLE) == 0) hr = media_->getItemInfo(u"Name", &value);
  else if (MMCompareNoCase(name, MM5_FIELD_ALBUM) == 0) hr = media_->getItemInfo(u"Album", &value);
  else if (MMCompareNoCase(name, MM5_FIELD_TYPE) == 0) hr = media_->getItemInfo(u"Genre", &value);
  else if (MMCompareNoCase(name, MM5_FIELD_PLAYTIME) == 0) hr = media_->get_durationString(&value);
  else if (MMCompareNoCase(name, MM5_FIELD_FILENAME) == 0) hr = media_->get_sourceURL(&value);
  if (hr != kOk) return Empty(buffer, cch);
  if (!Put(value, buffer, cch)) return Empty(buffer, cch);
  return true;
}

// ---------------------------------------------------------------------------

ICDDVD::ICDDVD(IWMPCore* core, IBcdMM5Notify* notify) : notify_(notify), core_(core) {
  if (notify_) notify_->AddRef();
  if (core_) core_->AddRef();
}

ICDDVD::~ICDDVD() {
  Drop(core_);
  if (notify_) notify_->Release();
}

int ICDDVD::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool ICDDVD::GetName(char16_t* buffer) {
  MMCopy(buffer, S(103), MM5_NAME_CCH);
  return true;
}

bool ICDDVD::GetID(GUID* guid) {
  if (!guid) return false;
  *guid = mmcommon::ParseGuid(kGuid);
  return true;
}

IBcdMM5PlaylistList* ICDDVD::GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t,
                                        IBcdMM5CDDVDCallback*) {
  // times only has to be present; its contents and the count are not used. The disc is found by
  // the drive alone.
  if (!times) return nullptr;
  IWMPCdromCollection* drives = nullptr;
  IWMPCdrom* drive = nullptr;
  IWMPPlaylist* playlist = nullptr;
  IBcdMM5PlaylistList* list = nullptr;
  // Each step needs the object from the one before. If any fails, list stays null while the Drops
  // below release whatever had been obtained.
  if (core_->get_cdromCollection(&drives) == kOk && drives &&
      drives->getByDriveSpecifier(driveRoot ? driveRoot : u"", &drive) == kOk && drive &&
      drive->get_Playlist(&playlist) == kOk && playlist)
    list = new CBcdMM5PlaylistList(this, playlist);
  Drop(playlist);
  Drop(drive);
  Drop(drives);
  return list;
}

CBcdMM5PlaylistList::CBcdMM5PlaylistList(ICDDVD* source, IWMPPlaylist* playlist) : source_(source), playlist_(playlist) {
  // The list keeps its source alive because GetPlaylist fetches the notify object from it.
  source_->AddRef();
  if (playlist_) playlist_->AddRef();
}

CBcdMM5PlaylistList::~CBcdMM5PlaylistList() {
  Drop(playlist_);
  source_->Release();
}

int CBcdMM5PlaylistList::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

IBcdMM5Playlist* CBcdMM5PlaylistList::GetPlaylist(int32_t index) {
  // There is one playlist at most, so 0 is the only valid index.
  if (index != 0 || !playlist_) return nullptr;
  return new IPlaylist(source_->Notify(), playlist_);
}

// ---------------------------------------------------------------------------

bool WmpPictureFinder::wmpFindPictureFile(const std::u16string& url, std::u16string* result) {
  // Only the last part of the address counts: "x/y/cover.jpg" gives name "cover" and extension
  // ".jpg". Without a dot the extension is just ".", and without a slash there is no search at
  // all.
  const size_t slash = url.rfind(u'/');
  if (slash == std::u16string::npos) return false;
  std::u16string name = url.substr(slash + 1), ext = u".";
  if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos) {
    ext = name.substr(dot);
    name.resize(dot);
  }
  if (root_.empty()) return false;
  int empty = -1;
  char16_t joined[MMUTILS_PATH_CCH];
  // Folders that gave a hit before are tried first, which spares walking the whole tree. The loop
  // also notes the first free slot.
  for (int i = 0; i < 6; ++i) {
    if (slots_[i].empty()) {
      if (empty < 0) empty = i;
      continue;
    }
    const std::u16string file = wmpFindInFolder(slots_[i], name, ext);
    if (!file.empty() && AppendToPath(slots_[i].c_str(), joined, file.c_str())) {
      *result = joined;
      return true;
    }
  }
  std::u16string folder, file;
  if (!wmpSearchFolderTree(root_, name, ext, &folder, &file, 0) || !AppendToPath(folder.c_str(), joined, file.c_str()))
    return false;
  // When all six slots are taken the folder is not remembered; the result is still returned.
  if (empty >= 0) slots_[empty] = folder;
  *result = joined;
  return true;
}

bool WmpPictureFinder::wmpSearchFolderTree(const std::u16string& folder, const std::u16string& name, const std::u16string& ext,
                                  std::u16string* hitFolder, std::u16string* file, int depth) {
  // The folder itself comes before its subfolders, so a match higher up wins over one below it on
  // the same branch.
  const std::u16string hit = wmpFindInFolder(folder, name, ext);
  if (!hit.empty()) {
    *hitFolder = folder;
    *file = hit;
    return true;
  }
  // Folders below, depth first, links not followed (a link back up would
  // never end).
  if (depth > 64) return false;
  // Names are collected and the directory closed before going down, so a deep tree does not hold
  // one open directory per level.
  std::vector<std::string> subs;
  const std::string here = kvos::ToUtf8(folder);
  if (DIR* d = opendir(here.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      struct stat st;
      // lstat reports on a link itself, not its target, so a link to a folder fails S_ISDIR and is
      // left out.
      if (n == "." || n == ".." || lstat((here + "/" + n).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      subs.push_back(n);
    }
    closedir(d);
  }
  // Sorting makes the choice among several matches independent of the order readdir gives.
  std::sort(subs.begin(), subs.end());
  char16_t joined[MMUTILS_PATH_CCH];
  // A subfolder whose joined path does not fit is passed over, and the search goes on with the
  // next.
  for (const std::string& s : subs)
    if (AppendToPath(folder.c_str(), joined, kvos::ToUtf16(s).c_str()) &&
        wmpSearchFolderTree(joined, name, ext, hitFolder, file, depth + 1))
      return true;
  return false;
}

// ---------------------------------------------------------------------------

IMediaItemImage::IMediaItemImage(IBcdMM5Notify* notify, IWMPMetadataPicture* picture, const std::u16string& file,
                               WmpPictureFinder* finder)
    : notify_(notify), picture_(picture), file_(file), finder_(finder) {
  if (notify_) notify_->AddRef();
  if (picture_) picture_->AddRef();
  if (finder_) finder_->AddRef();
}

IMediaItemImage::~IMediaItemImage() {
  Drop(picture_);
  if (finder_) finder_->Release();
  if (notify_) notify_->Release();
}

int IMediaItemImage::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Once a buffer is given the result is true, and an empty buffer is what tells that there is no
// image.
bool IMediaItemImage::GetImageFile(char16_t* buffer) {
  if (!buffer) return false;
  buffer[0] = 0;
  try {
    std::u16string source;
    if (picture_) {
      std::u16string url;
      // A picture object gives only an address. The finder turns it into a file in the cache, and
      // when that fails the buffer stays empty.
      if (picture_->get_URL(&url) != kOk || !finder_ || !finder_->wmpFindPictureFile(url, &source)) return true;
    } else {
      source = file_;
    }
    // The caller gets a copy of its own.
    if (!source.empty() && notify_->GetTempFileName(buffer)[0] &&
        !notify_->CopyFilePart(buffer, source.c_str(), 0, 0))
      buffer[0] = 0;
  } catch (...) {
    // The temporary name may already be in the buffer when something throws, and must not pass for
    // a finished copy.
    buffer[0] = 0;
  }
  return true;
}

IMediaFile::IMediaFile(IBcdMM5Notify* notify, IWMPCore3* core, WmpPictureFinder* finder)
    : notify_(notify), core_(core), finder_(finder) {
  if (notify_) notify_->AddRef();
  core_->AddRef();
  if (finder_) finder_->AddRef();
}

IMediaFile::~IMediaFile() {
  Drop(core_);
  if (finder_) finder_->Release();
  if (notify_) notify_->Release();
}

int IMediaFile::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IMediaFile::GetExtensions(char16_t* buffer) {
  MMCopy(buffer, S(107), MM5_EXT_CCH);
  return true;
}

bool IMediaFile::GetDescription(char16_t* buffer) {
  MMCopy(buffer, S(106), MM5_NAME_CCH);
  return true;
}

// True with a null item means the player could not open the path; false is kept for a missing
// itemOut.
bool IMediaFile::GetMediaItem(const char16_t* path, IBcdMM5MediaItem** itemOut, bool) {
  if (!itemOut) return false;
  *itemOut = nullptr;
  IWMPMedia* media = nullptr;
  if (core_->newMedia(path ? path : u"", &media) == kOk && media) *itemOut = new IMediaItem(media);
  Drop(media);
  return true;
}

IBcdMM5MediaItemImage* IMediaFile::wmpFindAlbumArt(IWMPMedia3* media, const char16_t* path, const char16_t* attribute) {
  std::u16string value;
  if (media->getItemInfo(attribute, &value) != kOk || value.empty()) return nullptr;
  // The large picture is tried before the small one, and the first file that exists is used.
  for (const char16_t* form : {u"AlbumArt_%s_Large.jpg", u"AlbumArt_%s_Small.jpg"}) {
    std::u16string name = form;
    // The value replaces the two characters "%s" as plain text, so percent signs within it have no
    // effect. A value of "{12}" gives "AlbumArt_{12}_Large.jpg".
    name.replace(name.find(u"%s"), 2, value);
    char16_t file[MMUTILS_PATH_CCH] = {};
    ReplaceFileName(path, file, name.c_str());
    if (file[0] && FileExists(file)) return new IMediaItemImage(notify_, nullptr, file, finder_);
  }
  return nullptr;
}

bool IMediaFile::GetMediaItemImage(const char16_t* path, IBcdMM5MediaItemImage** imageOut) {
  if (!imageOut) return false;
  *imageOut = nullptr;
  IWMPMedia* media = nullptr;
  IWMPMedia3* media3 = nullptr;
  if (core_->newMedia(path ? path : u"", &media) == kOk && media &&
      media->QueryInterface(IID_IWMPMedia3, reinterpret_cast<void**>(&media3)) == kOk && media3) {
    // Files beside the media file come first, by collection and then by collection group. The
    // file's own picture attribute is asked for only when neither gives one.
    IBcdMM5MediaItemImage* image = wmpFindAlbumArt(media3, path, u"WM/WMCollectionID");
    if (!image) image = wmpFindAlbumArt(media3, path, u"WM/WMCollectionGroupID");
    if (!image) {
      WMPItemValue value;
      IWMPMetadataPicture* picture = nullptr;
      if (media3->getItemInfoByType(u"WM/Picture", u"", 0, &value) == kOk && (value.type == 9 || value.type == 13) &&
          value.object &&
          value.object->QueryInterface(IID_IWMPMetadataPicture, reinterpret_cast<void**>(&picture)) == kOk && picture)
        image = new IMediaItemImage(notify_, picture, std::u16string(), finder_);
      Drop(picture);
      // The value's object is released here whether or not it turned out to be a picture; the
      // image holds its own reference to the picture interface.
      Drop(value.object);
    }
    *imageOut = image;
  }
  Drop(media3);
  Drop(media);
  return true;
}

IPlaylistFile::IPlaylistFile(IBcdMM5Notify* notify, IWMPCore3* core) : notify_(notify), core_(core) {
  if (notify_) notify_->AddRef();
  core_->AddRef();
}

IPlaylistFile::~IPlaylistFile() {
  Drop(core_);
  if (notify_) notify_->Release();
}

int IPlaylistFile::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IPlaylistFile::GetExtensions(char16_t* buffer) {
  MMCopy(buffer, S(105), MM5_EXT_CCH);
  return true;
}

bool IPlaylistFile::GetDescription(char16_t* buffer) {
  MMCopy(buffer, S(104), MM5_NAME_CCH);
  return true;
}

bool IPlaylistFile::GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool, int32_t) {
  if (!playlistOut) return false;
  *playlistOut = nullptr;
  IWMPPlaylist* playlist = nullptr;
  // The playlist gets an empty name and is read from path. As with media files, failure shows as a
  // null result while the return stays true.
  if (core_->newPlaylist(u"", path ? path : u"", &playlist) == kOk && playlist)
    *playlistOut = new IPlaylist(notify_, playlist);
  Drop(playlist);
  return true;
}

}  // namespace wmp
