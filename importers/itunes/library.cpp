// The iTunes library reader, its index, the application tree and the disc
// matcher.
#include "library.h"

#include "plist.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bcbcc/progress.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace itunes {

namespace {

// Looks in the tree's own table first and falls back to kStrings, so ids such as 103 also work
// here. A miss is recognised by an empty first character, so LookupString has to return an empty
// string, not null, for an unknown id.
const char16_t* S(int32_t id) {
  static const mmcommon::StringEntry kTree[] = {{150, u"-  All"},         {151, u"- Albums"},
                                                {152, u"- Genres"},       {153, u"- Artists"},
                                                {154, u"iTunes Library"}, {155, u"iTunes Playlists"},
                                                {0, nullptr}};
  const char16_t* s = mmcommon::LookupString(kTree, id);
  return s[0] ? s : mmcommon::LookupString(kStrings, id);
}

// The loop ends at the shorter string, and the last comparison is true only when both ended
// together, so a prefix does not count as equal. The casts keep bytes above 127 from reaching
// tolower as negative numbers, which it does not accept.
bool SameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Adds half the divisor before dividing, so the result is rounded to the nearest whole number: i =
// 2, n = 3, scale = 1000 gives (4000 + 3) / 6 = 667. With n of 0 there is nothing to do, so the
// full scale is returned and no division by zero happens.
int32_t Rounded(int64_t i, int64_t n, int32_t scale) {
  return n > 0 ? static_cast<int32_t>((i * scale * 2 + n) / (2 * n)) : scale;
}

// A step's value of 0..1000 placed within its range from..to of the whole
// fill's 0..1000.
void Report(IBcdMM5Notify* notify, int32_t from, int32_t to, int32_t value) {
  if (notify) notify->ReportProgress(bcProgressHelper(from, to, nullptr).GetProgress(value));
}

}  // namespace

// The element's tag decides the kind, then the caller's wanted kind is checked against it; kAny
// takes whatever was recognised. For dict and array only the kind is recorded and the caller walks
// the children itself. A null element, an integer or string without text, a date and an unknown
// tag all give false.
bool itReadValue(const PlistElement* element, int kind, Value* out) {
  if (!element) return false;
  Value v;
  const char* name = element->Value();
  const char* text = element->GetText();
  if (!std::strcmp(name, "integer")) {
    if (!text) return false;
    v.kind = kInteger;
    v.integer = std::strtoll(text, nullptr, 10);
  } else if (!std::strcmp(name, "string")) {
    if (!text) return false;
    v.kind = kString;
    v.text = kvos::ToUtf16(text);
    // A string of 255 or more UTF-16 units is refused as a whole, not cut, so to the callers it
    // looks like a missing value.
    if (v.text.size() >= 255) return false;
  } else if (!std::strcmp(name, "dict")) {
    v.kind = kDict;
  } else if (!std::strcmp(name, "date")) {
    return false;
  } else if (!std::strcmp(name, "array")) {
    v.kind = kArray;
  } else if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
    v.kind = kBool;
    v.truth = std::strcmp(name, "false") != 0;
  } else {
    return false;
  }
  if (kind != kAny && v.kind != kind) return false;
  // Written only on success, so a caller's value keeps its earlier contents after a failed read.
  if (out) *out = v;
  return true;
}

// Keys and values are siblings in a property-list dict, so the value is simply the next element
// after its key. The first key that matches decides: if its value is missing or of another kind
// the result is null, and a later duplicate key is not tried.
const PlistElement* itFindKey(const PlistElement* dict, const char* name, int kind, Value* out) {
  if (!dict) return nullptr;
  for (const PlistElement* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
    const char* text = key->GetText();
    if (!text || std::strlen(text) >= 512 || !SameNoCase(text, name)) continue;
    const PlistElement* value = key->NextSiblingElement();
    return itReadValue(value, kind, out) ? value : nullptr;
  }
  return nullptr;
}

bool itLocationToPath(const std::string& url, std::u16string* path) {
  std::string rest;
  if (url.size() >= 18 && SameNoCase(url.substr(0, 18).c_str(), "file://localhost//")) rest = url.substr(16);
  else if (url.size() >= 17 && SameNoCase(url.substr(0, 17).c_str(), "file://localhost/")) rest = url.substr(16);
  else if (url.size() >= 8 && SameNoCase(url.substr(0, 8).c_str(), "file:///")) rest = url.substr(7);
  else {
    path->clear();
    return false;
  }
  // Escapes are decoded into raw bytes first and converted to UTF-16 only at the end, because one
  // character can span several escapes, as in %C3%A9.
  std::string bytes;
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0; };
  for (size_t i = 0; i < rest.size(); ++i) {
    // A doubled percent sign stands for one and is tested before the hex case, which would
    // otherwise swallow it. A percent sign with fewer than two characters after it is copied as it
    // is, and a character that is no hex digit counts as 0.
    if (rest[i] == '%' && i + 1 < rest.size() && rest[i + 1] == '%') {
      bytes += '%';
      ++i;
    } else if (rest[i] == '%' && i + 2 < rest.size()) {
      bytes += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      i += 2;
    } else {
      bytes += rest[i];
    }
  }
  // Drops one trailing slash, but leaves the path "/" alone.
  if (bytes.size() > 1 && bytes.back() == '/') bytes.pop_back();
  *path = kvos::ToUtf16(bytes);
  return true;
}

// ---------------------------------------------------------------------------

ItLibraryDocument::ItLibraryDocument() = default;
ItLibraryDocument::~ItLibraryDocument() {
  for (Item* i : items) i->Release();
}

// The ids and items share positions, so the index found in one is used in the other. The range
// check also covers a miss, which comes back as a negative index. The caller owns the added
// reference and must release it or pass it on.
Item* ItLibraryDocument::Find(int32_t id) {
  const int32_t at = ids.FindSorted(id);
  if (at < 0 || at >= static_cast<int32_t>(items.size())) return nullptr;
  items[at]->AddRef();
  return items[at];
}

namespace {

// Goes through the dict once and picks up the fields by key name. A location ends the scan, so
// fields after it are not read, and a dict without a readable location is dropped. The item is
// created at the first usable key, so an empty dict allocates nothing.
bool itMapTrack(ItLibraryDocument* library, int32_t id, const PlistElement* dict) {
  Item* item = nullptr;
  int bits = 0;
  bool located = false;
  for (const PlistElement* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
    const PlistElement* value = key->NextSiblingElement();
    const char* text = key->GetText();
    if (!value || !text || std::strlen(text) >= 64) continue;
    if (!item) item = new Item;
    Value v;
    if (SameNoCase(text, "name") && itReadValue(value, kString, &v)) {
      item->SetField(MM5_FIELD_TITLE, v.text.c_str());
      bits |= 1;
    } else if (SameNoCase(text, "artist") && itReadValue(value, kString, &v)) {
      item->SetField(MM5_FIELD_ARTIST, v.text.c_str());
      bits |= 2;
    } else if (SameNoCase(text, "genre") && itReadValue(value, kString, &v)) {
      item->SetField(MM5_FIELD_TYPE, v.text.c_str());
      bits |= 4;
    } else if (SameNoCase(text, "album") && itReadValue(value, kString, &v)) {
      item->SetField(MM5_FIELD_ALBUM, v.text.c_str());
      bits |= 8;
    } else if (SameNoCase(text, "total time") && itReadValue(value, kInteger, &v)) {
      // Clamped because the item keeps its duration as a 32-bit number of milliseconds: negative
      // times become 0 and longer ones stop at 0x7fffffff.
      const int64_t ms = v.integer < 0 ? 0 : std::min<int64_t>(v.integer, 0x7fffffff);
      char16_t time[32];
      // Whole minutes and the seconds left over: 245000 ms gives 245000 / 60000 = 4 minutes and
      // 245 - 240 = 5 seconds.
      MMFormatPlaytime(time, 32, static_cast<int32_t>(ms / 60000), static_cast<int32_t>(ms / 1000 - (ms / 60000) * 60));
      item->SetField(MM5_FIELD_PLAYTIME, time);
      item->SetDuration(static_cast<int32_t>(ms));
      bits |= 16;
    } else if (SameNoCase(text, "location") && itReadValue(value, kString, &v)) {
      std::u16string path;
      // The decoder works on bytes, hence the trip back to UTF-8. A location that is no file URL
      // sets no file name, yet the track still counts as located and is kept.
      if (itLocationToPath(kvos::ToUtf8(v.text), &path)) item->SetField(MM5_FIELD_FILENAME, path.c_str());
      located = true;
      break;
    }
  }
  if (!item) return false;
  if (!located) {
    item->Release();
    return false;
  }
  // 31 is the sum of the five bits 1, 2, 4, 8 and 16, so the item is marked as loaded only when
  // title, artist, genre, album and play time were all found.
  if (bits == 31) item->MarkLoaded();
  // The item's creation reference passes to the vector, which the destructor releases. Both lists
  // must grow together: Find and the indexing in FillTree pair them by position.
  library->items.push_back(item);
  library->ids.Add(id);
  return true;
}

// The tracks of the root dict's "tracks" dict, each key's text its id;
// true when at least one was mapped.
bool itReadTracks(ItLibraryDocument* library) {
  const PlistElement* tracks = itFindKey(library->root, "tracks", kDict);
  bool any = false;
  if (tracks)
    for (const PlistElement* key = tracks->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
      // Entries whose value is not a dict are passed over, and one bad track does not stop those
      // after it.
      const PlistElement* dict = key->NextSiblingElement();
      if (dict && !std::strcmp(dict->Value(), "dict") && key->GetText())
        any |= itMapTrack(library, static_cast<int32_t>(std::strtol(key->GetText(), nullptr, 10)), dict);
    }
  return any;
}

}  // namespace

bool itReadLibrary(ItLibraryDocument* library, const std::u16string& path, IBcdMM5Notify* notify, int32_t from,
                   int32_t to) {
  // Set before anything can fail, so itLoadLibrary does not read an unusable file again on each
  // call but waits until the file has changed.
  library->loaded = true;
  // Taken before the read, so a file rewritten during it, in a later second, is still seen as
  // changed by itLibraryChanged.
  library->loadTime = static_cast<int64_t>(std::time(nullptr));
  std::string bytes;
  if (!kvos::ReadFileCapped(kvos::ToUtf8(path), kMaxLibraryBytes, &bytes) || bytes.empty()) return false;
  // The copy below reports the first half of the range, and the parse with the track table takes
  // the second. For 0..300 the middle is 150.
  const int32_t middle = from + (to - from) / 2;
  // The bytes FF FE at the start mark UTF-16 with the low byte first. Such a file is turned into
  // UTF-8 for the rest of the function; an odd last byte is dropped.
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
    std::u16string wide;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) wide += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    bytes = kvos::ToUtf8(wide);
  }
  std::string text;
  text.reserve(bytes.size());
  // A block at a time, so progress goes out as the text is copied.
  constexpr size_t kBlock = size_t(1) << 20;
  // Rewrites the line ends while copying: both CR LF and a lone CR become one LF. Searching for
  // the next CR lets whole runs be appended at once instead of single characters.
  for (size_t i = 0; i < bytes.size();) {
    Report(notify, from, middle, static_cast<int32_t>(int64_t(i) * 1000 / int64_t(bytes.size())));
    const size_t blockEnd = std::min(bytes.size(), i + kBlock);
    while (i < blockEnd) {
      const void* cr = std::memchr(bytes.data() + i, '\r', blockEnd - i);
      const size_t stop = cr ? static_cast<size_t>(static_cast<const char*>(cr) - bytes.data()) : blockEnd;
      text.append(bytes, i, stop - i);
      i = stop;
      if (cr) {
        text += '\n';
        ++i;
        // Checked against the end of the data and not of the block, so a CR LF pair split between
        // two blocks still gives one line end. The index may then stand one past blockEnd, and the
        // outer loop goes on from there.
        if (i < bytes.size() && bytes[i] == '\n') ++i;
      }
    }
  }
  // The raw bytes can be hundreds of megabytes, so they are given up before the parser builds its
  // tree. Clearing alone would keep the capacity.
  bytes.clear();
  bytes.shrink_to_fit();
  library->xml = std::make_unique<PlistDocument>();
  library->xml->Parse(text.data(), text.size());
  const PlistElement* plist = library->xml->FirstChildElement("plist");
  const char* version = plist ? plist->Attribute("version") : nullptr;
  if (!version || !SameNoCase(version, "1.0")) return false;
  // Tries the top-level dicts in turn until one yields a track. The root is set before
  // itReadTracks, which starts from it, and points into the document held by xml, so it must not
  // outlive that.
  for (const PlistElement* child = plist->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (!itReadValue(child, kDict, nullptr)) continue;
    library->root = child;
    const bool any = itReadTracks(library);
    Report(notify, middle, to, 1000);
    if (any) return true;
  }
  return false;
}

std::u16string itLocateLibrary(IBcdMM5Notify* notify) {
  auto setting = [notify](const char16_t* key, const std::u16string& fallback) {
    if (!notify) return fallback;
    char16_t value[256] = {};
    notify->ReadSetting(key, fallback.c_str(), value, 256);
    // Ends the text even if the setting filled the whole buffer.
    value[255] = 0;
    return std::u16string(value);
  };
  // A path of the file name in a folder, when that is a regular file.
  auto libraryIn = [](const std::u16string& folder, const std::u16string& name) {
    char16_t path[MMUTILS_PATH_CCH] = {};
    struct stat st;
    if (folder.empty() || name.empty() || !AppendToPath(folder.c_str(), path, name.c_str())) return std::u16string();
    return stat(kvos::ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::u16string(path)
                                                                              : std::u16string();
  };
  // Without HOME there is no default folder, and then only a "Directory" setting can lead to a
  // file.
  const char* home = std::getenv("HOME");
  const std::u16string music = home && home[0] ? kvos::ToUtf16(home) + u"/Music" : std::u16string();
  std::u16string defaultFolder;
  char16_t joined[MMUTILS_PATH_CCH] = {};
  if (!music.empty() && AppendToPath(music.c_str(), joined, setting(u"subdirectory", u"iTunes").c_str()))
    defaultFolder = joined;
  const std::u16string name = setting(u"filename", u"iTunes Music Library.xml");
  const std::u16string found = libraryIn(setting(u"Directory", defaultFolder), name);
  return found.empty() ? libraryIn(defaultFolder, name) : found;
}

bool itLibraryChanged(const ItLibraryDocument& library, const std::u16string& path) {
  struct stat st;
  // A file that cannot be examined counts as unchanged, so a library already in memory stays in
  // use.
  if (stat(kvos::ToUtf8(path).c_str(), &st) != 0) return false;
  return static_cast<int64_t>(st.st_mtime) > library.loadTime;
}

// ---------------------------------------------------------------------------

ItLibraryIndex::~ItLibraryIndex() {
  for (ItIndexEntry& e : entries)
    if (e.playlist) e.playlist->Release();
}

// Files the id under the name, creating its row and entry on first use. Names that Compare finds
// equal share one row under the spelling seen first. Entries are addressed by number because the
// vector may move when it grows, while the sub-maps handed back are allocated separately and stay
// put during later calls.
void ItLibraryIndex::Add(ItNameMap& map, const std::u16string& name, int32_t id, ItNameMap** artists,
                         ItNameMap** albums) {
  ItNameMap::Name& n = map.names[name];
  if (n.entry < 0) n.entry = NewEntry();
  entries[n.entry].ids.push_back(id);
  if (artists) {
    if (!n.rows[0]) n.rows[0] = std::make_unique<ItNameMap>();
    *artists = n.rows[0].get();
  }
  if (albums) {
    if (!n.rows[1]) n.rows[1] = std::make_unique<ItNameMap>();
    *albums = n.rows[1].get();
  }
}

// A track ends up in eight entries: genre, album in genre, artist in genre, album of that artist
// in genre, artist, album of artist, album, and All. The same album name therefore has separate id
// lists in different branches. The order of the calls matters, as the outer ones supply the maps
// for the inner ones.
void itIndexTrack(ItLibraryIndex* index, Item* item, int32_t id) {
  char16_t type[512], artist[512], album[512];
  if (!item->GetField(MM5_FIELD_TYPE, type, 512) || !item->GetField(MM5_FIELD_ARTIST, artist, 512) ||
      !item->GetField(MM5_FIELD_ALBUM, album, 512))
    return;
  ItNameMap *genreArtists = nullptr, *genreAlbums = nullptr, *artistAlbums = nullptr, *byArtist = nullptr;
  index->Add(index->genres, type, id, &genreArtists, &genreAlbums);
  index->Add(*genreAlbums, album, id, nullptr, nullptr);
  index->Add(*genreArtists, artist, id, nullptr, &artistAlbums);
  index->Add(*artistAlbums, album, id, nullptr, nullptr);
  index->Add(index->artists, artist, id, nullptr, &byArtist);
  index->Add(*byArtist, album, id, nullptr, nullptr);
  index->Add(index->albums, album, id, nullptr, nullptr);
  if (index->all < 0) index->all = index->NewEntry();
  index->entries[index->all].ids.push_back(id);
}

IBcdMM5Playlist* ItLibraryIndex::Playlist(int32_t entry, ItLibraryDocument* library, IBcdMM5Notify* notify) {
  if (entry < 0 || entry >= static_cast<int32_t>(entries.size())) return nullptr;
  ItIndexEntry& e = entries[entry];
  // The playlist is built once and the entry keeps the creation reference until the index is
  // destroyed. Ids added to the entry after that would not show up in it.
  if (!e.playlist) {
    auto* p = new mmcommon::IPlaylist(notify, true);
    for (int32_t id : e.ids) {
      // The reference added by Find goes along with the item and is not released here. An id
      // without a track gets an empty slot, so the later tracks keep their positions.
      if (Item* item = library->Find(id)) p->AddItem(item, 0);
      else p->AddItemSlot(0);
    }
    if (!e.title.empty()) p->SetField(MM5_FIELD_TITLE, e.title.c_str());
    e.playlist = p;
  }
  e.playlist->AddRef();
  return e.playlist;
}

// ---------------------------------------------------------------------------

Application::Application(IBcdMM5Notify* notify) : notify_(notify) {
  if (notify_) notify_->AddRef();
}
Application::~Application() {
  // The index goes first because its playlists were made with this notify and hold the library's
  // items; the notify is released last.
  index_.reset();
  library_.reset();
  if (notify_) notify_->Release();
}
int Application::Release() {
  // The count is copied first because the member is gone after the delete.
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}
bool Application::GetName(char16_t* buffer) {
  MMCopy(buffer, S(103), MM5_NAME_CCH);
  return true;
}

// With a header the rows go under a new "- Albums" folder instead of the given parent. Nested
// lists pass report as false, since their own 0..1000 would upset the progress of the list around
// them.
void Application::itAddAlbumList(GXHLIST* tree, ItNameMap* map, GXHLISTITEM* parent, bool header, bool report,
                                 int32_t from, int32_t to) {
  if (header) parent = notify_->AddTreeItem(tree, parent, S(151), MM5_ICON_FOLDER, -1, true);
  int64_t i = 0;
  const int64_t n = static_cast<int64_t>(map->names.size());
  for (auto& [name, value] : map->names) {
    if (report) Report(notify_, from, to, Rounded(i++, n, 1000));
    // The item data is the entry number plus one, so entry 0 becomes 1, and GetPlaylist takes the
    // one off again. Values below 1 mark rows that have no playlist.
    notify_->AddTreeItem(tree, parent, name.c_str(), MM5_ICON_PLAYLIST, value.entry + 1, false);
  }
  if (report) Report(notify_, from, to, 1000);
}

void Application::itAddArtistList(GXHLIST* tree, ItNameMap* map, GXHLISTITEM* parent, bool header, bool report,
                                  int32_t from, int32_t to) {
  if (header) parent = notify_->AddTreeItem(tree, parent, S(153), MM5_ICON_FOLDER, -1, true);
  int64_t i = 0;
  const int64_t n = static_cast<int64_t>(map->names.size());
  for (auto& [name, value] : map->names) {
    if (report) Report(notify_, from, to, Rounded(i++, n, 1000));
    GXHLISTITEM* artist = notify_->AddTreeItem(tree, parent, name.c_str(), MM5_ICON_FOLDER, 0, true);
    notify_->AddTreeItem(tree, artist, S(150), MM5_ICON_FOLDER, value.entry + 1, false);
    // The albums go straight under the artist, beside its All row, without a header folder of
    // their own.
    if (value.rows[1]) itAddAlbumList(tree, value.rows[1].get(), artist, false, false, 0, 0);
  }
  if (report) Report(notify_, from, to, 1000);
}

void Application::itAddGenreList(GXHLIST* tree, ItNameMap* map, GXHLISTITEM* parent, int32_t from, int32_t to) {
  GXHLISTITEM* genres = notify_->AddTreeItem(tree, parent, S(152), MM5_ICON_FOLDER, -1, true);
  int64_t i = 0;
  const int64_t n = static_cast<int64_t>(map->names.size());
  for (auto& [name, value] : map->names) {
    Report(notify_, from, to, Rounded(i++, n, 1000));
    GXHLISTITEM* genre = notify_->AddTreeItem(tree, genres, name.c_str(), MM5_ICON_FOLDER, 0, false);
    notify_->AddTreeItem(tree, genre, S(150), MM5_ICON_FOLDER, value.entry + 1, false);
    // The genre's albums and artists each get a header folder, and the artists in turn show only
    // their albums within this genre.
    if (value.rows[1]) itAddAlbumList(tree, value.rows[1].get(), genre, true, false, 0, 0);
    if (value.rows[0]) itAddArtistList(tree, value.rows[0].get(), genre, true, false, 0, 0);
  }
  Report(notify_, from, to, 1000);
}

bool Application::itLoadLibrary() {
  const std::u16string path = itLocateLibrary(notify_);
  // Both are dropped together, because the index's ids and playlists belong to the old track
  // table. With an empty path nothing is dropped, so a loaded library survives its file going
  // missing.
  if (!path.empty() && library_ && itLibraryChanged(*library_, path)) {
    index_.reset();
    library_.reset();
  }
  if (!library_ || !library_->loaded) {
    if (path.empty()) return false;
    library_ = std::make_unique<ItLibraryDocument>();
    if (!itReadLibrary(library_.get(), path, notify_, 0, 300)) return false;
  }
  return library_->root != nullptr;
}

// Progress is divided by stage: reading 0..300, indexing 300..600, albums to 700, artists to 800,
// genres to 900 and playlists to 1000. Without a library the fill still ends at 1000 and returns
// true, leaving the tree empty.
bool Application::FillTree(GXHLIST* tree) {
  if (!notify_) return true;
  if (!itLoadLibrary()) {
    notify_->ReportProgress(1000);
    return true;
  }
  // The index lives as long as its library, so a repeated fill skips this stage.
  if (!index_) {
    index_ = std::make_unique<ItLibraryIndex>();
    const int64_t n = static_cast<int64_t>(library_->items.size());
    for (int64_t i = 0; i < n; ++i) {
      Report(notify_, 300, 600, Rounded(i, n, 1000));
      itIndexTrack(index_.get(), library_->items[i], library_->ids.GetItem(static_cast<int32_t>(i)));
    }
    Report(notify_, 300, 600, 1000);
  }
  GXHLISTITEM* top = notify_->AddTreeItem(tree, nullptr, S(154), MM5_ICON_FOLDER, 0, true);
  notify_->MarkItem(tree, top);
  // If no track had all three names, all is still -1 and the item data becomes 0, which
  // GetPlaylist refuses.
  notify_->AddTreeItem(tree, top, S(150), MM5_ICON_FOLDER, index_->all + 1, false);
  itAddAlbumList(tree, &index_->albums, top, true, true, 600, 700);
  itAddArtistList(tree, &index_->artists, top, true, true, 700, 800);
  itAddGenreList(tree, &index_->genres, top, 800, 900);
  GXHLISTITEM* lists = notify_->AddTreeItem(tree, nullptr, S(155), MM5_ICON_FOLDER, -1, true);
  notify_->MarkItem(tree, lists);
  if (const PlistElement* array = itFindKey(library_->root, "playlists", kArray)) {
    int64_t pi = 0, pn = 0;
    for (const PlistElement* e = array->FirstChildElement(); e; e = e->NextSiblingElement()) ++pn;
    for (const PlistElement* dict = array->FirstChildElement("dict"); dict; dict = dict->NextSiblingElement("dict")) {
      Report(notify_, 900, 1000, Rounded(pi++, pn, 1000));
      Value name;
      const PlistElement* items = itFindKey(dict, "playlist items", kArray);
      // A playlist needs both a readable name and an item array to be shown; one whose items give
      // no ids is left out further down.
      if (!itFindKey(dict, "name", kString, &name) || !items) continue;
      std::vector<int32_t> ids;
      for (const PlistElement* d = items->FirstChildElement("dict"); d; d = d->NextSiblingElement("dict")) {
        Value id;
        if (itFindKey(d, "track id", kInteger, &id)) ids.push_back(static_cast<int32_t>(id.integer));
      }
      if (ids.empty()) continue;
      // Playlist entries are appended behind the indexed ones, so entry numbers already given to
      // tree rows stay valid. The ids are stored unchecked, and Playlist turns unknown ones into
      // empty slots.
      const int32_t entry = index_->NewEntry();
      index_->entries[entry].ids = ids;
      index_->entries[entry].title = name.text;
      notify_->AddTreeItem(tree, lists, name.text.c_str(), MM5_ICON_PLAYLIST, entry + 1, false);
    }
  }
  notify_->ReportProgress(1000);
  return true;
}

// False means the row has no playlist. A number outside the index, or one asked for before the
// tree was filled, gives true with a null playlist, so the caller must test the pointer as well.
bool Application::GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool, int32_t) {
  if (!playlistOut || itemData < 1) return false;
  *playlistOut = index_ && library_ ? index_->Playlist(static_cast<int32_t>(itemData - 1), library_.get(), notify_)
                                    : nullptr;
  return true;
}

// ---------------------------------------------------------------------------

Disc::Disc(IBcdMM5Notify* notify) : notify_(notify) {
  if (notify_) notify_->AddRef();
}
Disc::~Disc() {
  library_.reset();
  if (notify_) notify_->Release();
}
int Disc::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}
bool Disc::GetName(char16_t* buffer) {
  MMCopy(buffer, S(103), MM5_NAME_CCH);
  return true;
}
bool Disc::GetID(GUID* guid) {
  if (!guid) return false;
  *guid = mmcommon::ParseGuid(kGuid);
  return true;
}

IBcdMM5PlaylistList* Disc::GetPlaylists(const char16_t*, const int32_t* times, int32_t count, IBcdMM5CDDVDCallback*) {
  return itMatchDisc(times, count);
}

IBcdMM5PlaylistList* Disc::itMatchDisc(const int32_t* times, int32_t count) {
  if (!times || count <= 0) return nullptr;
  const std::u16string path = itLocateLibrary(notify_);
  if (path.empty()) return nullptr;
  if (!library_ || !library_->root) {
    library_ = std::make_unique<ItLibraryDocument>();
    if (!itReadLibrary(library_.get(), path, notify_, 0, 100)) {
      // A failed read is not kept, so the next disc tries the file again. After a good read the
      // library serves later calls too.
      library_.reset();
      return nullptr;
    }
  }
  const PlistElement* array = itFindKey(library_->root, "playlists", kArray);
  if (!array) return nullptr;
  auto* list = new mmcommon::CBcdMM5PlaylistList(this);
  for (const PlistElement* dict = array->FirstChildElement("dict"); dict; dict = dict->NextSiblingElement("dict")) {
    Value name;
    const PlistElement* items = itFindKey(dict, "playlist items", kArray);
    if (!itFindKey(dict, "name", kString, &name) || !items) continue;
    auto* playlist = new mmcommon::IPlaylist(notify_, true);
    playlist->SetField(MM5_FIELD_TITLE, name.text.c_str());
    int32_t i = 0;
    // Stays 0 when the first item has no known track; the middle tracks must then lie within 500
    // of the disc's times themselves.
    int64_t offset = 0;
    bool rejected = false;
    for (const PlistElement* d = items->FirstChildElement("dict"); d && !rejected; d = d->NextSiblingElement("dict")) {
      Value id;
      Item* track = nullptr;
      // The table searched in order for the id.
      if (itFindKey(d, "track id", kInteger, &id))
        for (size_t k = 0; k < library_->items.size() && !track; ++k)
          if (library_->ids.GetItem(static_cast<int32_t>(k)) == id.integer) track = library_->items[k];
      if (track) {
        // A playlist with more tracks than the disc is out at once; this also keeps times[i]
        // within its bounds.
        if (i >= count) {
          rejected = true;
          break;
        }
        // The first track sets the offset, the middle ones keep to it and
        // the last must fit on its own; a single track is first and last.
        const int64_t diff = int64_t(times[i]) - track->Duration();
        // Disc times 200000, 180000, 240000 against tracks of 198000, 178200, 239800 give
        // differences of 2000, 1800 and 200. The first sets the offset to 2000, the second is 200
        // away from it, and the last is within 500 of zero, so the playlist fits. A last
        // difference of 2000 would reject it.
        if (diff < -500 || diff > 6000) rejected = true;
        if (i == 0) offset = diff;
        if (i > 0 && i < count - 1 && std::llabs(diff - offset) > 500) rejected = true;
        if (i == count - 1 && std::llabs(diff) > 500) rejected = true;
        if (!rejected) {
          // The library keeps its own reference, so the playlist is given one more.
          track->AddRef();
          playlist->AddItem(track, 1);
        }
      }
      // An item without a known track still takes a position, so the tracks after it are compared
      // with the right times; its own length goes unchecked.
      ++i;
    }
    // The count must match exactly, which also turns away playlists shorter than the disc.
    if (!rejected && i == count) list->AddPlaylist(playlist);
    playlist->Release();
  }
  return list;
}

// ---------------------------------------------------------------------------

bool PlaylistFile::GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool, int32_t) {
  if (!playlistOut) return false;
  *playlistOut = nullptr;
  auto* playlist = new mmcommon::IPlaylist(notify_, true);
  playlist->SetField(MM5_FIELD_FILENAME, path);
  char16_t name[MMUTILS_PATH_CCH];
  GetFileName(path, name);
  std::u16string title(name);
  // Cuts at the last dot only, so "mix.v2.txt" gets the title "mix.v2".
  const size_t dot = title.rfind(u'.');
  if (dot != std::u16string::npos) title.resize(dot);
  playlist->SetField(MM5_FIELD_TITLE, title.c_str());
  const char16_t* ext = MMExtension(path);
  if (MMCompareNoCase(ext, u".xml") == 0) {
    ItLibraryDocument library;
    // A library that cannot be read still yields a playlist with its title and file name but no
    // tracks.
    if (itReadLibrary(&library, path, notify_, 0, 500)) {
      const PlistElement* array = itFindKey(library.root, "playlists", kArray);
      // Only the first playlist in the file is taken.
      const PlistElement* first = array ? array->FirstChildElement("dict") : nullptr;
      const PlistElement* items = first ? itFindKey(first, "playlist items", kArray) : nullptr;
      for (const PlistElement* d = items ? items->FirstChildElement("dict") : nullptr; d;
           d = d->NextSiblingElement("dict")) {
        Value id;
        // The library is destroyed at the end of this block; the tracks live on through the
        // reference that Find added for the playlist.
        Item* item = itFindKey(d, "track id", kInteger, &id) ? library.Find(static_cast<int32_t>(id.integer)) : nullptr;
        if (item) playlist->AddItem(item, 0);
        else playlist->AddItemSlot(0);
      }
      if (notify_) notify_->ReportProgress(1000);
    }
  } else if (MMCompareNoCase(ext, u".txt") == 0) {
    for (Item* item : ReadSongList(path)) playlist->AddItem(item, 0);
  } else {
    // Another extension is no error: the result is true with a null playlist.
    playlist->Release();
    return true;
  }
  *playlistOut = playlist;
  return true;
}

}  // namespace itunes
