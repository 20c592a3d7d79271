// The RealPlayer importer's application, tree, playlists and disc source.
#include "realplayer.h"

#include <sys/stat.h>

#include <cstdlib>

#include "kvos/utf.h"

namespace realplayer {

// Shows the player's library as a tree and makes playlists from its tables. Each tree item's data
// is a pointer to a node; opening an item calls the node's FillChildren, and choosing a leaf makes
// an IPlaylist from the node's keys. IPlaylist then reads the tracks table, filtered by artist and
// album or led by the entries of a stored playlist. The disc source loads the stored top-level
// playlists and compares their track lengths with a disc's. IsAvailable has to succeed first,
// because it sets the folder that the table opening needs, and FreeTree has to run to delete the
// nodes.
const mmcommon::StringEntry kStrings[] = {
    {101, u"Brindlecove RealPlayer Importer Module"},
    {102, u"50"},
    {103, u"RealPlayer"},
    {200, u"All Music"},
    {201, u"My Library"},
    {202, u"Artists"},
    {203, u"Albums"},
    {204, u"Artist/Albums"},
    {205, u"Auto Playlists"},
    {206, u"My Playlists"},
    {0, nullptr},
};

namespace {

const char16_t* S(int32_t id) { return mmcommon::LookupString(kStrings, id); }

// The keys of top-level groups and playlists, and of the player's own
// automatic playlists, as the tables store them.
constexpr const char16_t* kTopKey = u"      ";
// The trailing blanks are part of the key: keys are looked up as stored, padded to the column's
// width.
constexpr const char16_t* kAutoKey = u"1     ";

bool SameNoCase(const std::u16string& a, const std::u16string& b) { return MMCompareNoCase(a.c_str(), b.c_str()) == 0; }

// The tree's nodes.
struct RPDB_Root final : RPDBTree {
  // A folder that says it has children before any are added, so that it can be opened.
  RPDB_Root() {
    icon = MM5_ICON_FOLDER;
    hasChildren = true;
  }
  bool FillChildren(GXHLIST* tree, GXHLISTITEM* item) override;
};

// A leaf whose playlist is made from its keys: the artist filter from the
// first key, the album filter from the second, or the playlist key.
struct RPDB_Leaf : RPDBTree {
  bool artist = false, album = false, keyed = false;
  bool GetPlaylist(IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;
};

// With no flag set, the playlist gets no filter and no key and takes in the whole tracks table.
struct RPDB_AllMusic final : RPDB_Leaf {};
struct RPDB_Artist final : RPDB_Leaf {
  RPDB_Artist() { artist = true; }
};
struct RPDB_Album final : RPDB_Leaf {
  RPDB_Album() { album = true; }
};
// The only leaf that uses both keys: the artist in the first, the album in the second.
struct RPDB_ArtistAlbum final : RPDB_Leaf {
  RPDB_ArtistAlbum() { artist = album = true; }
};
struct RPDB_AutoPlaylist final : RPDB_Leaf {
  RPDB_AutoPlaylist() { keyed = true; }
};
struct RPDB_Playlist final : RPDB_Leaf {
  RPDB_Playlist() { keyed = true; }
};

// Base of the groups below the root. Their children are added when the item is opened, not when
// the tree is filled.
struct RPDB_Folder : RPDBTree {
  RPDB_Folder() {
    icon = MM5_ICON_FOLDER;
    hasChildren = true;
  }
};
struct RPDB_Artists final : RPDB_Folder {
  bool FillChildren(GXHLIST* tree, GXHLISTITEM* item) override;
};
struct RPDB_Albums final : RPDB_Folder {
  bool FillChildren(GXHLIST* tree, GXHLISTITEM* item) override;
};
struct RPDB_ArtistsAlbums final : RPDB_Folder {
  bool FillChildren(GXHLIST* tree, GXHLISTITEM* item) override;
};
struct RPDB_ArtistAlbums final : RPDB_Folder {
  bool FillChildren(GXHLIST* tree, GXHLISTITEM* item) override;
};
struct RPDB_AutoPlaylists final : RPDB_Folder {
  bool FillChildren(GXHLIST* tree, GXHLISTITEM* item) override;
};
struct RPDB_PlaylistGroup final : RPDB_Folder {
  bool FillChildren(GXHLIST* tree, GXHLISTITEM* item) override;
};

// The six fixed groups, each added unfilled. "My Playlists" is an ordinary playlist group that
// starts from the top-level key, so one class serves the top and the nested groups.
bool RPDB_Root::FillChildren(GXHLIST* tree, GXHLISTITEM* item) {
  application->AddNode(tree, item, 200, nullptr, nullptr, new RPDB_AllMusic, false);
  application->AddNode(tree, item, 202, nullptr, nullptr, new RPDB_Artists, false);
  application->AddNode(tree, item, 203, nullptr, nullptr, new RPDB_Albums, false);
  application->AddNode(tree, item, 204, nullptr, nullptr, new RPDB_ArtistsAlbums, false);
  application->AddNode(tree, item, 205, nullptr, nullptr, new RPDB_AutoPlaylists, false);
  application->AddNode(tree, item, 206, kTopKey, nullptr, new RPDB_PlaylistGroup, false);
  return true;
}

// The artist's name serves both as the text shown and as the first key, by which the leaf filters.
bool RPDB_Artists::FillChildren(GXHLIST* tree, GXHLISTITEM* item) {
  application->LoadArtistAlbumLists();
  CBcdMMStrList& list = application->artists;
  for (int32_t i = 0; i < list.GetCount(); ++i)
    application->AddNode(tree, item, list.GetString(i), list.GetString(i), nullptr, new RPDB_Artist, false);
  return true;
}

bool RPDB_ArtistsAlbums::FillChildren(GXHLIST* tree, GXHLISTITEM* item) {
  application->LoadArtistAlbumLists();
  CBcdMMStrList& list = application->artists;
  for (int32_t i = 0; i < list.GetCount(); ++i)
    application->AddNode(tree, item, list.GetString(i), list.GetString(i), nullptr, new RPDB_ArtistAlbums, false);
  return true;
}

// The album goes into the second key, with the first left null, because that is where RPDB_Leaf
// looks for an album filter.
bool RPDB_Albums::FillChildren(GXHLIST* tree, GXHLISTITEM* item) {
  application->LoadArtistAlbumLists();
  CBcdMMStrList& list = application->albums;
  for (int32_t i = 0; i < list.GetCount(); ++i)
    application->AddNode(tree, item, list.GetString(i), nullptr, list.GetString(i), new RPDB_Album, false);
  return true;
}

// Walks the two pair lists by a common index and takes the albums whose artist is this node's
// first key. The first key is passed on, so that the leaf filters by artist and album together and
// equal album titles of other artists stay out.
bool RPDB_ArtistAlbums::FillChildren(GXHLIST* tree, GXHLISTITEM* item) {
  application->LoadArtistAlbumLists();
  for (int32_t i = 0; i < application->pairArtists.GetCount(); ++i) {
    if (MMCompareNoCase(application->pairArtists.GetString(i), firstKey.c_str()) != 0) continue;
    const char16_t* album = application->pairAlbums.GetString(i);
    application->AddNode(tree, item, album, firstKey.c_str(), album, new RPDB_ArtistAlbum, false);
  }
  return true;
}

// Adds a child of kind Node for every row of the table whose key column
// holds key and whose NAME and ID read; the number added.
template <typename Node>
int32_t AddKeyedRows(IApplication* application, GXHLIST* tree, GXHLISTITEM* item, const char16_t* fileName,
                     const char16_t* tag, const char16_t* keyColumn, const std::u16string& key) {
  RpTable table;
  // A table that can't be opened, or one without the two columns, counts as no rows, which the
  // callers report as false.
  if (!application->OpenLibraryTable(&table, fileName, tag)) return 0;
  const RpColumn* name = table.FindColumn(u"NAME");
  const RpColumn* id = table.FindColumn(u"ID");
  if (!name || !id) return 0;
  // The key column must be set before the first NextWithKey, which compares by it.
  table.SetKeyColumn(table.FindColumn(keyColumn));
  int32_t added = 0;
  std::u16string text, key2;
  while (table.NextWithKey(key)) {
    // A key is looked up as it is stored: left-justified, blank-padded.
    if (!name->ReadText(&text, false) || !id->ReadText(&key2, true)) continue;
    // Counts only nodes that got a tree item; AddNode has deleted the others.
    if (application->AddNode(tree, item, text.c_str(), key2.c_str(), nullptr, new Node, false)) ++added;
  }
  return added;
}

// The player's automatic playlists are rows of the same table as the user's, told apart by the
// group key alone.
bool RPDB_AutoPlaylists::FillChildren(GXHLIST* tree, GXHLISTITEM* item) {
  return AddKeyedRows<RPDB_AutoPlaylist>(application, tree, item, u"playlist.dbf", u"GROUP_TAG", u"GROUP", kAutoKey) >
         0;
}

// Subgroups come before playlists. A subgroup's node gets its own ID as first key, so opening it
// runs this same method one level down. Nothing is filled ahead, so the depth of the groups costs
// nothing until they are opened.
bool RPDB_PlaylistGroup::FillChildren(GXHLIST* tree, GXHLISTITEM* item) {
  const int32_t groups =
      AddKeyedRows<RPDB_PlaylistGroup>(application, tree, item, u"playgrps.dbf", u"PARENT_TAG", u"PARENT", firstKey);
  const int32_t lists =
      AddKeyedRows<RPDB_Playlist>(application, tree, item, u"playlist.dbf", u"GROUP_TAG", u"GROUP", firstKey);
  return groups + lists > 0;
}

// The flags choose which keys are passed, and null means no such filter: an album leaf passes
// null, its second key, null. The playlist is loaded here whatever loadNow says, and its first
// reference goes to the caller.
bool RPDB_Leaf::GetPlaylist(IBcdMM5Playlist** playlistOut, bool, int32_t) {
  auto* playlist = new IPlaylist(notify, application, artist ? firstKey.c_str() : nullptr,
                                album ? secondKey.c_str() : nullptr, keyed ? firstKey.c_str() : nullptr);
  playlist->LoadItems();
  // A playlist of the player's own is titled by its name (the loading
  // leaves the library's title "All Music" on every playlist without
  // filters).
  if (keyed) playlist->SetTitle(text.c_str());
  *playlistOut = playlist;
  return true;
}

// Called for the tree's items by FreeTree. The data is zeroed after the delete, so OpenItem and
// GetPlaylist see null and answer false instead of using a dead node.
bool FreeNode(GXHLISTITEM*, intptr_t* data, intptr_t) {
  delete reinterpret_cast<RPDBTree*>(*data);
  *data = 0;
  return true;
}

}  // namespace

// The two defaults let a leaf refuse to open and a folder refuse to give a playlist, without code
// of their own.
bool RPDBTree::FillChildren(GXHLIST*, GXHLISTITEM*) { return false; }
bool RPDBTree::GetPlaylist(IBcdMM5Playlist** playlistOut, bool, int32_t) {
  if (playlistOut) *playlistOut = nullptr;
  return false;
}

// XDG_DATA_HOME counts only when it is an absolute path; otherwise HOME is used, so "/home/u"
// gives "/home/u/.local/share". With neither set the result is empty, which IsAvailable takes as
// no library.
std::u16string rpAppDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return kvos::ToUtf16(data);
  const char* home = std::getenv("HOME");
  if (home && home[0]) return kvos::ToUtf16(std::string(home) + "/.local/share");
  return std::u16string();
}

// ---------------------------------------------------------------------------

IApplication::IApplication(IBcdMM5Notify* notify) : notify_(notify) {
  if (notify_) notify_->AddRef();
  artists.SetSorted(true);
  albums.SetSorted(true);
  // This list must stay unsorted: entry i belongs to entry i of pairArtists, and an order of its
  // own would break the pairs. Only pairArtists is sorted, and each album is put in at the index
  // its artist got.
  pairAlbums.SetSorted(false);
  pairArtists.SetSorted(true);
}

IApplication::~IApplication() {
  if (notify_) notify_->Release();
}

int IApplication::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IApplication::GetName(char16_t* buffer) {
  MMCopy(buffer, S(103), MM5_NAME_CCH);
  return true;
}

// More than a test: the first success stores the library folder, without which OpenLibraryTable
// refuses every table. Later calls check the disk again but keep the folder first found.
bool IApplication::IsAvailable() {
  const std::u16string data = rpAppDataFolder();
  char16_t folder[MMUTILS_PATH_CCH] = {};
  if (data.empty() || !AppendToPath(data.c_str(), folder, u"Real/RealPlayer/db")) return false;
  struct stat st;
  if (stat(kvos::ToUtf8(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (!FileExists(rpFindFile(folder, u"Tracks.dbf").c_str())) return false;
  if (folder_.empty()) folder_ = folder;
  return true;
}

// Takes over the node. On success the tree item holds the pointer until FreeTree; when no item is
// made the node is deleted and null returned, so the caller must not touch it afterwards.
GXHLISTITEM* IApplication::AddNode(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, const char16_t* firstKey,
                                  const char16_t* secondKey, RPDBTree* node, bool fillNow) {
  if (firstKey) {
    node->firstKey = firstKey;
    // The flag tells a key that is an empty string from no key at all.
    node->hasFirstKey = true;
  }
  if (secondKey) {
    node->secondKey = secondKey;
    node->hasSecondKey = true;
  }
  // Set before the fill below, since FillChildren works through the application pointer.
  node->notify = notify_;
  node->application = this;
  node->text = text ? text : u"";
  GXHLISTITEM* item =
      notify_->AddTreeItem(tree, parent, text, node->icon, reinterpret_cast<intptr_t>(node), node->hasChildren);
  if (!item) {
    delete node;  // no item holds it
    return nullptr;
  }
  if (fillNow) node->FillChildren(tree, item);
  return item;
}

GXHLISTITEM* IApplication::AddNode(GXHLIST* tree, GXHLISTITEM* parent, int32_t stringId, const char16_t* firstKey,
                                  const char16_t* secondKey, RPDBTree* node, bool fillNow) {
  char16_t text[MM5_NAME_CCH];
  MMCopy(text, S(stringId), MM5_NAME_CCH);
  return AddNode(tree, parent, text, firstKey, secondKey, node, fillNow);
}

// Only the root is filled at once, so its six groups are there from the start and the tables are
// first read when a group is opened.
bool IApplication::FillTree(GXHLIST* tree) {
  if (GXHLISTITEM* item = AddNode(tree, nullptr, 201, nullptr, nullptr, new RPDB_Root, true))
    notify_->MarkItem(tree, item);
  return true;
}

bool IApplication::OpenItem(GXHLIST* tree, GXHLISTITEM* item) {
  auto* node = reinterpret_cast<RPDBTree*>(notify_->GetItemData(item));
  return node ? node->FillChildren(tree, item) : false;
}

// The item data is taken as a node pointer unchecked apart from null, so it must come from a tree
// of this application that hasn't been freed.
bool IApplication::GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) {
  if (playlistOut) *playlistOut = nullptr;
  auto* node = reinterpret_cast<RPDBTree*>(itemData);
  if (!node || !playlistOut) return false;
  return node->GetPlaylist(playlistOut, loadNow, pluginIndex);
}

void IApplication::FreeTree(GXHLIST* tree) { notify_->EnumTree(tree, FreeNode, 0, 0); }

// False when no folder is known yet, the file isn't found or it can't be opened.
bool IApplication::OpenLibraryTable(RpTable* table, const char16_t* fileName, const char16_t* tagName) {
  if (folder_.empty()) return false;
  const std::u16string path = rpFindFile(folder_, fileName);
  if (path.empty() || !table->Open(path)) return false;
  if (tagName) table->SelectTag(tagName);  // a missing tag leaves none selected
  return true;
}

// The tracks table with its separate index file. No tag is chosen here; LoadItems selects one when
// it looks tracks up by ID.
bool IApplication::OpenTracks(RpTable* table) {
  if (!OpenLibraryTable(table, u"tracks.dbf", nullptr)) return false;
  const std::u16string index = rpFindFile(folder_, u"tracks2.cdx");
  if (!index.empty()) table->OpenIndex(index);  // a missing index is not a failure
  return true;
}

void IApplication::LoadArtistAlbumLists() {
  if (listsLoaded_) return;
  // Set before the reading, so a missing table or column isn't tried again: the lists then stay
  // empty for the life of the application object.
  listsLoaded_ = true;
  RpTable table;
  if (!OpenTracks(&table)) return;
  const RpColumn* artistColumn = table.FindColumn(u"ARTIST");
  const RpColumn* albumColumn = table.FindColumn(u"ALBUMTITLE");
  if (!artistColumn || !albumColumn) return;
  std::u16string artist, album;
  for (bool row = table.First(); row; row = table.Next()) {
    // A row must have both texts readable; otherwise neither its artist nor its album is listed.
    if (!artistColumn->ReadText(&artist, false) || !albumColumn->ReadText(&album, false)) continue;
    if (!artists.HasString(artist.c_str())) artists.AddString(artist.c_str());
    if (!albums.HasString(album.c_str())) albums.AddString(album.c_str());
    bool known = false;
    // Sorting keeps equal artists side by side, so the search for a known pair can stop at the
    // first other artist. It depends on GetIdx giving the first entry of such a run.
    const int32_t at = pairArtists.GetIdx(artist.c_str());
    if (at >= 0)
      for (int32_t i = at; i < pairArtists.GetCount() && !known; ++i) {
        if (MMCompareNoCase(pairArtists.GetString(i), artist.c_str()) != 0) break;
        known = MMCompareNoCase(pairAlbums.GetString(i), album.c_str()) == 0;
      }
    if (!known) {
      // A new pair goes before the pairs of the same artist already held.
      const int32_t index = pairArtists.AddString(artist.c_str());
      // Using the index from pairArtists keeps the lists in step. With X/P held at 0, a new pair
      // X/Q goes in at 0 in both, giving X/Q, X/P.
      pairAlbums.AddString(index, album.c_str());
    }
  }
}

// ---------------------------------------------------------------------------

IPlaylist::IPlaylist(IBcdMM5Notify* notify, IApplication* application, const char16_t* artist, const char16_t* album,
                   const char16_t* key)
    : notify_(notify),
      application_(application),
      hasArtist_(artist != nullptr),
      hasAlbum_(album != nullptr),
      hasKey_(key != nullptr),
      artist_(artist ? artist : u""),
      album_(album ? album : u""),
      key_(key ? key : u"") {
  if (notify_) notify_->AddRef();
  // The playlist holds the application because LoadItems may run later and opens the tables
  // through it.
  if (application_) application_->AddRef();
}

IPlaylist::~IPlaylist() {
  for (IMediaItem* i : items_) i->Release();
  if (notify_) notify_->Release();
  if (application_) application_->Release();
}

int IPlaylist::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IPlaylist::GetCount(int32_t* count) {
  if (count) *count = int32_t(items_.size());
  return true;
}

// Unlike the count, an index without item answers false. On success the caller gets a reference of
// its own to release.
bool IPlaylist::GetItem(int32_t index, IBcdMM5MediaItem** itemOut) {
  if (!itemOut) return false;
  *itemOut = ItemAt(index);
  if (!*itemOut) return false;
  (*itemOut)->AddRef();
  return true;
}

// Runs once. For a stored playlist it first collects the track IDs in playing order, then looks
// each one up in the tracks table; otherwise it offers every track to rpMapTrack, which applies
// the filters.
void IPlaylist::LoadItems() {
  if (loaded_) return;
  // The album's name is the title even when an artist is given too; an artist alone leaves the
  // title empty, and no filter gives "All Music". A playlist with a key falls in the last case
  // until its maker calls SetTitle.
  fields_.SetField(MM5_FIELD_TITLE, hasAlbum_ ? album_.c_str() : hasArtist_ ? u"" : S(200));
  if (hasArtist_) fields_.SetField(MM5_FIELD_ARTIST, artist_.c_str());
  // Two lists kept in step by index: the positions, sorted, and the track IDs that belong to them.
  CBcdMMIntList orders;
  CBcdMMStrList trackKeys;
  if (hasKey_ && application_) {
    RpTable entries;
    if (application_->OpenLibraryTable(&entries, u"playtrax.dbf", u"LIST_TAG")) {
      const RpColumn* track = entries.FindColumn(u"TRACKID");
      const RpColumn* order = entries.FindColumn(u"ORDER");
      if (track && order) {
        entries.SetKeyColumn(entries.FindColumn(u"PLAYID"));
        std::u16string id;
        int32_t position = 0;
        while (entries.NextWithKey(key_)) {
          // The track's key as stored, blanks and all, as the ID it names is.
          if (!order->ReadNumber(&position) || !track->ReadText(&id, true)) continue;
          // The ID goes in where its position was sorted in. Rows 3/A, 1/B, 2/C give A, then B A,
          // then B C A.
          trackKeys.AddString(orders.AddSorted(position), id.c_str());
        }
      }
    }
  }
  RpTable tracks;
  if (application_ && application_->OpenTracks(&tracks)) {
    if (hasKey_) {
      tracks.SelectTag(u"ID_TAG");
      const RpColumn* id = tracks.FindColumn(u"ID");
      for (int32_t i = 0; i < trackKeys.GetCount(); ++i) {
        // Set again before each search, because the IDs come in playing order, not in the order of
        // the table.
        tracks.SetKeyColumn(id);
        // An ID without a row in the tracks table is left out, so the playlist can be shorter than
        // its stored entries. An ID stored twice gives two items.
        if (tracks.NextWithKey(trackKeys.GetString(i))) rpMapTrack(tracks);
      }
    } else {
      for (bool row = tracks.First(); row; row = tracks.Next()) rpMapTrack(tracks);
    }
  }
  tracks.Close();
  for (IMediaItem* i : items_) i->Load();
  // Also set when a table was missing; the playlist then stays empty and isn't read again.
  loaded_ = true;
}

// Makes an item of the table's current row, unless a filter rejects it. Playlists with a key have
// no filters, so their tracks pass straight through.
void IPlaylist::rpMapTrack(const RpTable& table) {
  std::u16string text;
  // Each call writes into the one shared text, so a value must be used before the next read. A
  // column that doesn't exist answers false like an unreadable one, and the field is then left
  // unset.
  auto read = [&](const char16_t* column) {
    const RpColumn* c = table.FindColumn(column);
    return c && c->ReadText(&text, false);
  };
  // The flag decides, not the text, so an empty artist is still a filter. A row whose artist can't
  // be read doesn't match.
  if (hasArtist_ && (!read(u"ARTIST") || !SameNoCase(text, artist_))) return;
  if (hasAlbum_ && (!read(u"ALBUMTITLE") || !SameNoCase(text, album_))) return;
  auto* item = new IMediaItem;
  items_.push_back(item);
  if (read(u"ARTIST")) item->SetField(MM5_FIELD_ARTIST, text.c_str());
  if (read(u"TITLE")) item->SetField(MM5_FIELD_TITLE, text.c_str());
  if (read(u"GENRE")) item->SetField(MM5_FIELD_TYPE, text.c_str());
  if (const RpColumn* c = table.FindColumn(u"LENGTH")) {
    int32_t ms = 0;
    if (c->ReadNumber(&ms)) {
      if (ms < 0) ms = 0;  // a damaged length counts as none
      char16_t time[32];
      // Whole minutes and the seconds left over, with fractions dropped: 245500 ms gives 4 and 5.
      // Minutes aren't turned into hours, so 3725000 ms gives 62 and 5.
      MMFormatPlaytime(time, 32, ms / 60000, (ms / 1000) % 60);
      item->SetField(MM5_FIELD_PLAYTIME, time);
      // Kept as a number in milliseconds beside the formatted text, because MatchPlaylist
      // calculates with it.
      item->length = ms;
    }
  }
  // The track's file: the column FILENAME, else LOCATION.
  if (read(u"FILENAME") || read(u"LOCATION")) item->SetField(MM5_FIELD_FILENAME, text.c_str());
  if (read(u"ALBUMTITLE")) item->SetField(MM5_FIELD_ALBUM, text.c_str());
}

// ---------------------------------------------------------------------------

ICDDVD::ICDDVD(IBcdMM5Notify* notify, IApplication* application) : notify_(notify), application_(application) {
  if (notify_) notify_->AddRef();
  // Keeps the application, and with it the library folder, alive as long as the disc source.
  if (application_) application_->AddRef();
}

ICDDVD::~ICDDVD() {
  if (notify_) notify_->Release();
  if (application_) application_->Release();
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

// Adds the playlist to the list when its track lengths fit the disc's. The number of tracks must
// be equal, and d is the disc's length less the library's, in milliseconds. Library 200000,
// 180000, 240000 against disc 202000, 182100, 240100 gives d of 2000, 2100 and 100, which fits.
bool ICDDVD::MatchPlaylist(mmcommon::CBcdMM5PlaylistList* list, IPlaylist* playlist, const int32_t* times, int32_t n,
                         const char16_t* name) {
  playlist->LoadItems();
  int32_t count = 0;
  playlist->GetCount(&count);
  if (count != n) return false;
  int32_t offset = 0;
  for (int32_t i = 0; i < n; ++i) {
    IMediaItem* item = playlist->ItemAt(i);
    if (!item) return false;
    // Taken in 64 bits, so that extreme lengths can't overflow; after the range test the value
    // fits 32 bits again.
    const int64_t d = int64_t(times[i]) - item->length;
    // The wide limit for all tracks: the disc's may be up to 0.5 s shorter or 6 s longer.
    if (d < -500 || d > 6000) return false;
    if (i == 0) {
      // The first track's difference becomes the measure for the middle ones. A disc of one track
      // gets no further test.
      offset = int32_t(d);
    } else if (i < n - 1) {
      // Middle tracks must differ by about as much as the first did: after an offset of 2000, a d
      // of 2100 passes and a d of 0 fails. The last track is instead held to within 500 ms of its
      // own length.
      if (d - offset < -500 || d - offset > 500) return false;
    } else if (d < -500 || d > 500) {
      return false;
    }
  }
  playlist->SetTitle(name);
  return list->AddPlaylist(playlist);
}

// Always returns a list, empty when the times are unusable or nothing fits. The first argument and
// the callback play no part.
IBcdMM5PlaylistList* ICDDVD::GetPlaylists(const char16_t*, const int32_t* times, int32_t count, IBcdMM5CDDVDCallback*) {
  auto* list = new mmcommon::CBcdMM5PlaylistList(this);
  if (count < 0 || (count > 0 && !times)) return list;
  struct Source {
    const char16_t* file;
    const char16_t* tag;
    const char16_t* keyColumn;
  };
  // Groups are tried before playlists, and a group's ID serves as a playlist key like any other.
  // Only rows under the top-level key are read, so nested and automatic playlists aren't compared.
  for (const Source& s : {Source{u"playgrps.dbf", u"PARENT_TAG", u"PARENT"},
                          Source{u"playlist.dbf", u"GROUP_TAG", u"GROUP"}}) {
    RpTable table;
    // A table that can't be opened is passed over, so that the other one still gets its turn.
    if (!application_ || !application_->OpenLibraryTable(&table, s.file, s.tag)) continue;
    const RpColumn* name = table.FindColumn(u"NAME");
    const RpColumn* id = table.FindColumn(u"ID");
    if (!name || !id) continue;
    table.SetKeyColumn(table.FindColumn(s.keyColumn));
    std::u16string text, key;
    while (table.NextWithKey(kTopKey)) {
      if (!name->ReadText(&text, false) || !id->ReadText(&key, true)) continue;
      auto* playlist = new IPlaylist(notify_, application_, nullptr, nullptr, key.c_str());
      // Loads the candidate's tracks to compare them, so a call reads the tracks table once per
      // top-level row. The result isn't needed, since a match is already in the list.
      MatchPlaylist(list, playlist, times, count, text.c_str());
      // Drops the reference made by new, whether or not the playlist matched.
      playlist->Release();
    }
  }
  return list;
}

}  // namespace realplayer
