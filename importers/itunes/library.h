// The iTunes library file (an XML property list of tracks and playlists):
// where it is, how it is read, the tracks as items and the index by album,
// artist and genre that the application's tree is made of.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "itunes.h"
#include "plist.h"


namespace itunes {

// Library files larger than this are not read.
constexpr size_t kMaxLibraryBytes = 512u << 20;

// Property-list value kinds.
enum : int { kAny = 0, kInteger = 1, kString = 2, kDict = 3, kDate = 4, kArray = 5, kBool = 6 };

struct Value {
  int kind = 0;
  int64_t integer = 0;
  std::u16string text;
  bool truth = false;
};
bool itReadValue(const PlistElement* element, int kind, Value* out);
// The element after the first key of that name (ignoring case) in a dict,
// read as the kind; null when absent or of another kind.
const PlistElement* itFindKey(const PlistElement* dict, const char* name, int kind, Value* out = nullptr);
// "file://localhost/..." as a local path ("//server/share" kept for
// network paths), escapes decoded; false for anything else.
bool itLocationToPath(const std::string& url, std::u16string* path);

// One parsed library file. Its track table (the items, their ids and the
// lookup by id) is kept in the document itself.
struct ItLibraryDocument {
  ItLibraryDocument();
  ~ItLibraryDocument();
  std::unique_ptr<PlistDocument> xml;
  const PlistElement* root = nullptr;  // the plist's first dict
  std::vector<Item*> items;            // one reference each, in file order
  CBcdMMIntList ids;                   // their track ids, in the same order
  bool loaded = false;
  int64_t loadTime = 0;  // seconds since the epoch
  // The item of a track id (a search by halving over the ids in file
  // order), with one added reference; null when missed.
  Item* Find(int32_t id);
};

// Reads the file; true when at least one track was read. Progress 0..1000
// goes to the notify (may be null) between from and to.
bool itReadLibrary(ItLibraryDocument* library, const std::u16string& path, IBcdMM5Notify* notify, int32_t from,
                   int32_t to);
// The library file, empty when missing. The default folder is the music
// folder ($HOME/Music) joined with the "subdirectory" setting ("iTunes");
// the file is the "filename" setting ("iTunes Music Library.xml") in the
// folder the "Directory" setting names (the default folder), else in the
// default folder. The settings are the importer's own, read through the
// notify (none: every setting at its default).
std::u16string itLocateLibrary(IBcdMM5Notify* notify);
bool itLibraryChanged(const ItLibraryDocument& library, const std::u16string& path);

// The index of a loaded library.
struct ItIndexEntry {
  std::vector<int32_t> ids;
  IBcdMM5Playlist* playlist = nullptr;  // made on first request, then kept
  std::u16string title;
};
struct NameLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return CBcdMMStrList::Compare(a.c_str(), b.c_str()) < 0;
  }
};
struct ItNameMap {
  struct Name {
    int32_t entry = -1;
    std::unique_ptr<ItNameMap> rows[2];  // 0 artists, 1 albums
  };
  std::map<std::u16string, Name, NameLess> names;
};
struct ItLibraryIndex {
  ~ItLibraryIndex();
  std::vector<ItIndexEntry> entries;
  int32_t all = -1;
  ItNameMap genres, artists, albums;
  int32_t NewEntry() {
    entries.emplace_back();
    return static_cast<int32_t>(entries.size() - 1);
  }
  void Add(ItNameMap& map, const std::u16string& name, int32_t id, ItNameMap** artists, ItNameMap** albums);
  IBcdMM5Playlist* Playlist(int32_t entry, ItLibraryDocument* library, IBcdMM5Notify* notify);
};
// Files a track under its genre, artist and album (it needs all three) and
// under All.
void itIndexTrack(ItLibraryIndex* index, Item* item, int32_t id);

class Application final : public IBcdMM5Application {
 public:
  explicit Application(IBcdMM5Notify* notify);
  virtual ~Application();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool FillTree(GXHLIST* tree) override;
  bool OpenItem(GXHLIST*, GXHLISTITEM*) override { return false; }
  bool GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;
  bool GetName(char16_t* buffer) override;
  bool IsAvailable() override { return !itLocateLibrary(notify_).empty(); }
  void FreeTree(GXHLIST*) override {}
  bool KeepsTree() override { return false; }

 private:
  void itAddAlbumList(GXHLIST* tree, ItNameMap* map, GXHLISTITEM* parent, bool header, bool report, int32_t from,
                      int32_t to);
  void itAddArtistList(GXHLIST* tree, ItNameMap* map, GXHLISTITEM* parent, bool header, bool report, int32_t from,
                       int32_t to);
  // "- Genres" under the parent, each genre with its All, albums and
  // artists; progress from..to.
  void itAddGenreList(GXHLIST* tree, ItNameMap* map, GXHLISTITEM* parent, int32_t from, int32_t to);
  // Finds the library, drops what a changed file made stale and reads the
  // file when nothing is loaded; true when a library with a root dict is
  // at hand.
  bool itLoadLibrary();
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  std::unique_ptr<ItLibraryDocument> library_;
  std::unique_ptr<ItLibraryIndex> index_;
};

// Library playlists whose tracks match a disc's track lengths.
class Disc final : public IBcdMM5CDDVD {
 public:
  explicit Disc(IBcdMM5Notify* notify);
  virtual ~Disc();
  int AddRef() override { return ++refs_; }
  int Release() override;
  IBcdMM5PlaylistList* GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t count,
                                    IBcdMM5CDDVDCallback* callback) override;
  bool GetName(char16_t* buffer) override;
  bool GetID(GUID* guid) override;
  bool HasSettings() override { return false; }
  bool ShowSettings(HWND) override { return false; }

 private:
  // The library playlists whose tracks fit the disc's times.
  IBcdMM5PlaylistList* itMatchDisc(const int32_t* times, int32_t count);
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  std::unique_ptr<ItLibraryDocument> library_;
};

}  // namespace itunes
