// The MUSICMATCH importer's application, playlists, tracks and pictures.
#include "musicmatch.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <fstream>

#include "kvos/codepage.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace musicmatch {

// Turns the player's .m3u files into a tree and into playlists, and asks the accessor for track
// data and pictures. A tree item carries an index into the application's names; GetPlaylist makes
// a path of it and asks the media manager, while IPlaylistFile reads a list file and asks the
// manager for an item per entry. Track data is read late, when a field other than the file name is
// wanted. The objects share the accessor holder and the flag accessorFailed: an exception caught
// in one makes the file, track and picture operations of the others answer false too.
const mmcommon::StringEntry kStrings[] = {
    {101, u"MUSICMATCH Importer Module"},
    {102, u"50"},
    {103, u"MUSICMATCH"},
    {104, u"MUSICMATCH Playlist"},
    {105, u"Playlists"},
    {106, u"MUSICMATCH Media File"},
    {107, u".mp3;.wma;.wav"},
    {108, u".m3u"},
    {0, nullptr},
};

namespace {

const char16_t* S(int32_t id) { return mmcommon::LookupString(kStrings, id); }

bool Failed() { return accessorFailed; }

// The folder joined with a name; the name alone when it is absolute.
std::u16string Join(const char16_t* folder, const std::u16string& name) {
  // An absolute name ignores the folder. Otherwise the two are joined by one slash: "/lists" and
  // "a.mp3" give "/lists/a.mp3", and so does "/lists/". A null or empty folder gives the bare
  // name.
  if (!name.empty() && name[0] == u'/') return name;
  std::u16string out = folder ? folder : u"";
  if (!out.empty() && out.back() != u'/') out += u'/';
  return out + name;
}

// The blank and the five controls from tab to carriage return. List files are split at line feeds
// alone, so the carriage return of a CR LF line end is still there and must count as space.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

void mmTrimLine(std::u16string* text) {
  size_t start = 0;
  while (start < text->size() && IsSpace((*text)[start])) ++start;
  // The second scan stops at start, so a line of nothing but blanks ends with end equal to start
  // and becomes the empty string.
  size_t end = text->size();
  while (end > start && IsSpace((*text)[end - 1])) --end;
  *text = text->substr(start, end - start);
}

// ---------------------------------------------------------------------------

IApplication::IApplication(IBcdMM5Notify* notify, AccessorHolder* holder) : notify_(notify), holder_(holder) {
  if (notify_) notify_->AddRef();
}

IApplication::~IApplication() {
  if (notify_) notify_->Release();
}

int IApplication::Release() {
  // The count goes into a local because the members are gone after the delete. Objects start with
  // a count of 1, which belongs to their creator.
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Adds one folder item with data -1 and below it an item per playlist file, whose data is the
// file's index in names_. A folder that can't be opened leaves the top item without children and
// is no failure.
bool IApplication::FillTree(GXHLIST* tree) {
  if (Failed() || !holder_.holder) return false;
  try {
    GXHLISTITEM* top = notify_->AddTreeItem(tree, nullptr, S(105), MM5_ICON_FOLDER, -1, true);
    notify_->MarkItem(tree, top);
    // The item data are indexes into names_, so the names of an earlier fill must go before new
    // ones are added.
    names_.Free();
    // The playlist files of the folder, in the order of their names.
    std::vector<std::u16string> found;
    if (DIR* d = opendir(kvos::ToUtf8(holder_.holder->PlaylistFolder()).c_str())) {
      while (const dirent* e = readdir(d)) {
        const std::u16string name = kvos::ToUtf16(e->d_name);
        // The size test keeps the pointer arithmetic inside the string and also drops a file
        // called just ".m3u"; at least one character must stand before the extension.
        if (name.size() > 4 && MMCompareNoCase(name.c_str() + name.size() - 4, u".m3u") == 0) found.push_back(name);
      }
      closedir(d);
    }
    std::sort(found.begin(), found.end(), [](const std::u16string& a, const std::u16string& b) {
      return CBcdMMStrList::Compare(a.c_str(), b.c_str()) < 0;
    });
    for (const std::u16string& name : found) {
      const int32_t index = names_.AddString(name.c_str());
      notify_->AddTreeItem(tree, top, name.c_str(), MM5_ICON_PLAYLIST, index, false);
    }
  } catch (...) {
    accessorFailed = true;
  }
  return !Failed();
}

bool IApplication::OpenItem(GXHLIST*, GXHLISTITEM*) { return false; }

// The answer tells whether the accessor still works, not whether a playlist was found: the top
// item's -1, or an index past the end, gives true with a null playlist.
bool IApplication::GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) {
  if (!playlistOut) return false;
  *playlistOut = nullptr;
  if (Failed() || !holder_.holder) return false;
  try {
    if (itemData >= 0 && itemData < names_.GetCount()) {
      const std::u16string path = Join(holder_.holder->PlaylistFolder(), names_.GetString(int32_t(itemData)));
      notify_->FindPlaylist(path.c_str(), loadNow, playlistOut, pluginIndex);
    }
  } catch (...) {
    accessorFailed = true;
  }
  return !Failed();
}

bool IApplication::GetName(char16_t* buffer) {
  MMCopy(buffer, S(103), MM5_NAME_CCH);
  return true;
}

// Once the names are gone, indexes from the old tree fail the range test in GetPlaylist and yield
// no playlist.
void IApplication::FreeTree(GXHLIST*) { names_.Free(); }

// ---------------------------------------------------------------------------

int IMediaItem::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Asks the accessor once. A track it doesn't know also counts as loaded, so it isn't asked again;
// a holder without accessor leaves loaded_ false, and a later call tries anew.
void IMediaItem::Load() {
  if (loaded_ || Failed() || !holder_.holder || !holder_.holder->Accessor()) return;
  try {
    // The accessor is called with the work folder as current directory. The destructor puts the
    // old one back, after an exception too. The current directory belongs to the whole process, so
    // other threads see the change meanwhile.
    CPopDir folder(holder_.holder->WorkFolder());
    char16_t path[256] = {};
    fields_.GetField(MM5_FIELD_FILENAME, path, 256);
    iTrackInfo* info = holder_.holder->Accessor()->GetTrackInfo(path);
    if (info) {
      fields_.SetField(MM5_FIELD_ALBUM, info->GetAlbum());
      fields_.SetField(MM5_FIELD_ARTIST, info->GetArtist());
      fields_.SetField(MM5_FIELD_TYPE, info->GetGenre());
      fields_.SetField(MM5_FIELD_PLAYTIME, info->GetPlaytime());
      fields_.SetField(MM5_FIELD_TITLE, info->GetTitle());
    }
    loaded_ = true;
  } catch (...) {
    accessorFailed = true;
  }
}

bool IMediaItem::GetFieldSize(const char16_t* name, uint32_t* size) {
  if (Failed()) return false;
  return fields_.GetFieldSize(name, size);
}

// Asking for the file name never calls the accessor, since that field was set when the item was
// made. Another name loads the track data first.
bool IMediaItem::GetField(const char16_t* name, char16_t* buffer, uint32_t cch) {
  if (Failed()) return false;
  if (MMCompareNoCase(name, MM5_FIELD_FILENAME) != 0) Load();
  // Tested a second time because Load may just have set the flag.
  if (Failed()) return false;
  return fields_.GetField(name, buffer, cch);
}

// ---------------------------------------------------------------------------

IMediaItemImage::IMediaItemImage(IBcdMM5Notify* notify, AccessorHolder* holder) : notify_(notify), holder_(holder) {
  if (notify_) notify_->AddRef();
}

IMediaItemImage::~IMediaItemImage() {
  // The object owns its picture file, so a caller that wants the picture longer than the object
  // must copy it.
  if (deletePicture_ && !picture_.empty()) unlink(kvos::ToUtf8(picture_).c_str());
  if (notify_) notify_->Release();
}

int IMediaItemImage::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IMediaItemImage::GetImageFile(char16_t* buffer) {
  if (Failed() || picture_.empty()) return false;
  MMCopy(buffer, picture_.c_str(), MM5_PATH_CCH);
  return true;
}

// True only when a picture file was found and taken over. No picture and an exception both give
// false; only the exception sets accessorFailed.
bool IMediaItemImage::FetchPicture(const char16_t* path) {
  if (Failed() || !holder_.holder || !holder_.holder->Accessor()) return false;
  try {
    CPopDir folder(holder_.holder->WorkFolder());
    char16_t temp[MM5_PATH_CCH] = {};
    if (notify_) notify_->GetTempPath(temp);
    const char16_t* picture = holder_.holder->Accessor()->GetTrackPicture(path, temp);
    if (!picture || !picture[0]) return false;
    char16_t full[MMUTILS_PATH_CCH] = {};
    // The accessor may answer with a relative name, so the path is made full while CPopDir still
    // holds the work folder as current directory.
    GetFullPath(full, picture);
    SetPictureFile(full);
    return true;
  } catch (...) {
    accessorFailed = true;
    return false;
  }
}

// Takes ownership of the file and deletes the one held before. The same path given again must
// return early, or the file just set would be deleted.
void IMediaItemImage::SetPictureFile(const char16_t* path) {
  if (!picture_.empty() && MMCompareNoCase(picture_.c_str(), path) == 0) return;
  if (deletePicture_ && !picture_.empty()) unlink(kvos::ToUtf8(picture_).c_str());
  picture_ = path ? path : u"";
  deletePicture_ = true;
}

// ---------------------------------------------------------------------------

IPlaylist::IPlaylist(IBcdMM5Notify* notify, AccessorHolder* holder) : notify_(notify), holder_(holder) {
  if (notify_) notify_->AddRef();
}

IPlaylist::~IPlaylist() {
  // The entries hold one reference per item, given back here; entries without item are skipped.
  for (Entry& e : entries_)
    if (e.item) e.item->Release();
  if (notify_) notify_->Release();
}

int IPlaylist::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

void IPlaylist::LoadItems() {
  if (loaded_ || Failed()) return;
  for (Entry& e : entries_)
    if (e.item) e.item->Load();
  loaded_ = true;
}

bool IPlaylist::GetFieldSize(const char16_t* name, uint32_t* size) {
  return !Failed() && fields_.GetFieldSize(name, size);
}

bool IPlaylist::GetField(const char16_t* name, char16_t* buffer, uint32_t cch) {
  return !Failed() && fields_.GetField(name, buffer, cch);
}

bool IPlaylist::GetCount(int32_t* count) {
  if (count) *count = Failed() ? 0 : int32_t(entries_.size());
  return !Failed();
}

// An index out of range and an entry without item both give true with a null item, so callers must
// test the pointer. An item handed out carries a reference the caller has to release.
bool IPlaylist::GetItem(int32_t index, IBcdMM5MediaItem** itemOut) {
  if (!itemOut) return false;
  *itemOut = nullptr;
  if (Failed()) return false;
  if (index >= 0 && index < int32_t(entries_.size()) && entries_[size_t(index)].item) {
    *itemOut = entries_[size_t(index)].item;
    (*itemOut)->AddRef();
  }
  return true;
}

void IPlaylist::AddFileItem(const char16_t* path, bool loadNow, int32_t pluginIndex) {
  // The entry goes in before the search, so a file the manager can't find still counts in GetCount
  // and the later entries keep their positions. The reference received from FindMediaItem stays
  // with the entry.
  entries_.push_back({1, nullptr});
  IBcdMM5MediaItem* item = nullptr;
  // A path too long to be made full stays an entry without item.
  if (notify_ && path && path[0] && notify_->FindMediaItem(path, loadNow, &item, pluginIndex) && item)
    entries_.back().item = item;
}

// ---------------------------------------------------------------------------

IPlaylistFile::IPlaylistFile(IBcdMM5Notify* notify, AccessorHolder* holder) : notify_(notify), holder_(holder) {
  if (notify_) notify_->AddRef();
}

IPlaylistFile::~IPlaylistFile() {
  if (notify_) notify_->Release();
}

int IPlaylistFile::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool IPlaylistFile::GetExtensions(char16_t* buffer) {
  MMCopy(buffer, S(108), MM5_NAME_CCH);
  return true;
}

bool IPlaylistFile::GetDescription(char16_t* buffer) {
  MMCopy(buffer, S(104), MM5_NAME_CCH);
  return true;
}

// Reads the list file line by line into a new playlist whose only reference goes to the caller.
bool IPlaylistFile::GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool loadNow,
                               int32_t pluginIndex) {
  if (!playlistOut) return false;
  *playlistOut = nullptr;
  if (Failed() || !path) return false;
  try {
    auto* playlist = new IPlaylist(notify_, holder_.holder);
    char16_t folder[MMUTILS_PATH_CCH] = {}, name[MMUTILS_PATH_CCH] = {};
    GetPathName(path, folder);
    GetFileName(path, name);
    std::u16string title = name;
    // Only the last extension is cut: "mix.vol1.m3u" is titled "mix.vol1".
    if (const size_t dot = title.rfind(u'.'); dot != std::u16string::npos) title.resize(dot);
    playlist->SetField(MM5_FIELD_FILENAME, path);
    playlist->SetField(MM5_FIELD_TITLE, title.c_str());
    // A list file of a regular file only; lines are UTF-8 when they are
    // that, else a byte is the character of the same value.
    std::string bytes;
    const std::string file = kvos::ToUtf8(path);
    // A file that is missing or can't be read gives true with a null playlist; the unfinished
    // playlist is released. The limit passed to the reader is 16 MiB.
    if (!FileExists(path) || !kvos::ReadFileCapped(file, 16u << 20, &bytes)) {
      playlist->Release();
      return true;
    }
    size_t at = 0;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      // A last line without line feed ends at the end of the data. With "a" LF "b", three bytes,
      // the second round takes "b" from 2 to 3 and sets at to 4, which ends the loop.
      if (end == std::string::npos) end = bytes.size();
      const std::string raw = bytes.substr(at, end - at);
      at = end + 1;
      std::u16string line;
      // Decided line by line, so one file may mix both encodings.
      if (kvos::IsUtf8(raw)) {
        line = kvos::ToUtf16(raw);
      } else {
        // The unsigned type matters: byte 0xE9 becomes U+00E9, where a signed char would be
        // extended to 0xFFE9.
        for (unsigned char c : raw) line.push_back(char16_t(c));
      }
      // A line of more than 255 characters arrives in pieces of 255.
      for (size_t p = 0; p < line.size(); p += 255) {
        // A line of 600 characters gives pieces of 255, 255 and 90, each trimmed, tested for "#"
        // and added as an entry of its own.
        std::u16string piece = line.substr(p, 255);
        mmTrimLine(&piece);
        if (piece.empty() || piece[0] == u'#') continue;
        // Relative entries count from the list file's own folder, not from the current directory.
        const std::u16string joined = Join(folder, piece);
        char16_t full[MMUTILS_PATH_CCH] = {};
        GetFullPath(full, joined.c_str());
        playlist->AddFileItem(full, loadNow, pluginIndex);
      }
    }
    *playlistOut = playlist;
  } catch (...) {
    accessorFailed = true;
  }
  return !Failed();
}

// ---------------------------------------------------------------------------

IMediaFile::IMediaFile(IBcdMM5Notify* notify, AccessorHolder* holder) : notify_(notify), holder_(holder) {
  if (notify_) notify_->AddRef();
}

IMediaFile::~IMediaFile() {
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

bool IMediaFile::GetMediaItem(const char16_t* path, IBcdMM5MediaItem** itemOut, bool loadNow) {
  if (!itemOut) return false;
  *itemOut = nullptr;
  if (Failed()) return false;
  try {
    auto* item = new IMediaItem(holder_.holder);
    // A null path becomes an empty file name. The name has to be set before Load, which passes it
    // to the accessor.
    item->SetField(MM5_FIELD_FILENAME, path ? path : u"");
    if (loadNow) item->Load();
    *itemOut = item;
  } catch (...) {
    accessorFailed = true;
  }
  return !Failed();
}

// A track without picture gives true with a null image; false is left for the failure flag and a
// null imageOut.
bool IMediaFile::GetMediaItemImage(const char16_t* path, IBcdMM5MediaItemImage** imageOut) {
  if (!imageOut) return false;
  *imageOut = nullptr;
  if (Failed()) return false;
  try {
    auto* image = new IMediaItemImage(notify_, holder_.holder);
    if (image->FetchPicture(path)) *imageOut = image;
    else image->Release();
  } catch (...) {
    accessorFailed = true;
  }
  return !Failed();
}

}  // namespace musicmatch
