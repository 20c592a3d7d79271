// The generic importer's objects.
#include "generic.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "kvos/utf.h"
#include "mp3info.h"
#include "playlists.h"

namespace generic {

// Gives the host MP3 tracks, playlists and data discs through three reference-counted objects,
// each holding on to the notify object while it lives. A track made from a path starts with its
// file name, and its tags are read at once or when another field is first asked for. The playlist
// reader and the disc scan both only collect paths and pass them to an IPlaylist. A fresh playlist
// reaches the caller only if its source could be read, or for a disc if it gathered something.
const mmcommon::StringEntry kStrings[] = {
    {101, u"Brindlecove Importer Module"},
    {102, u"40"},
    {104, u"Generic M3U/PLS Playlist File"},
    {105, u".m3u;.pls"},
    {106, u"Generic MP3"},
    {107, u".mp3"},
    {110, u"MP3 CD"},
    {0, nullptr},
};

namespace {
const char16_t* S(int32_t id) { return mmcommon::LookupString(kStrings, id); }
}  // namespace

// ---------------------------------------------------------------------------

void Mp3Item::Load() {
  if (loaded_) return;
  char16_t path[512] = {};
  if (fields_.GetField(MM5_FIELD_FILENAME, path, 512) && MMCompareNoCase(MMExtension(path), u".mp3") == 0) {
    // A file that opens counts as read even without tags, so missing ones are passed on as empty
    // texts. The false argument asks for the play time too, which means walking the frames when
    // the tag gives no length.
    Mp3Info info;
    if (genReadMp3Info(std::u16string(path), &info, false)) {
      SetField(MM5_FIELD_ARTIST, info.artist.c_str());
      SetField(MM5_FIELD_ALBUM, info.album.c_str());
      SetField(MM5_FIELD_TYPE, info.genre.c_str());
      SetField(MM5_FIELD_TITLE, info.title.c_str());
      char16_t time[32];
      MMFormatPlaytime(time, 32, info.minutes, info.seconds);
      SetField(MM5_FIELD_PLAYTIME, time);
    }
  }
  // Set even when the file could not be read, so a bad file is not reopened for every field.
  // Unload clears it, and the next field asked for reads the file again.
  loaded_ = true;
}

bool Mp3Item::GetField(const char16_t* name, char16_t* buffer, uint32_t cch) {
  if (MMCompareNoCase(name, MM5_FIELD_FILENAME) != 0) Load();
  return fields_.GetField(name, buffer, cch);
}

// ---------------------------------------------------------------------------

bool genExtractPicture(Mp3Image* image, const std::u16string& path) {
  Mp3Info info;
  // Reading tags only spares the walk over the frames. An offset of 0 can mean "none" because a
  // real picture lies behind the tag's header.
  if (!image || !genReadMp3Info(path, &info, true) || !info.pictureOffset || !info.pictureSize) return false;
  return image->CopyPicture(path, static_cast<uint32_t>(info.pictureOffset), info.pictureSize);
}

// ---------------------------------------------------------------------------

MediaFile::MediaFile(IBcdMM5Notify* notify) : notify_(notify) {
  if (notify_) notify_->AddRef();
}
MediaFile::~MediaFile() {
  if (notify_) notify_->Release();
}
int MediaFile::Release() {
  // The count is copied first, since refs_ is gone once the object deletes itself.
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}
bool MediaFile::GetExtensions(char16_t* buffer) {
  MMCopy(buffer, S(107), MM5_EXT_CCH);
  return true;
}
bool MediaFile::GetDescription(char16_t* buffer) {
  MMCopy(buffer, S(106), MM5_NAME_CCH);
  return true;
}
bool MediaFile::GetMediaItem(const char16_t* path, IBcdMM5MediaItem** itemOut, bool loadNow) {
  if (!itemOut) return false;
  *itemOut = nullptr;
  // A path that names no file gives no item (lists name files that went).
  if (!FileExists(path)) return false;
  auto* item = new Mp3Item;
  item->SetField(MM5_FIELD_FILENAME, path);
  if (loadNow) item->Load();
  *itemOut = item;
  return true;
}
bool MediaFile::GetMediaItemImage(const char16_t* path, IBcdMM5MediaItemImage** imageOut) {
  if (!imageOut) return false;
  *imageOut = nullptr;
  auto* image = new Mp3Image(notify_);
  if (path && image->Extract(path)) *imageOut = image;
  else image->Release();
  // A file without a picture still answers true with a null image, so callers must test *imageOut
  // as well as the result.
  return true;
}

// ---------------------------------------------------------------------------

PlaylistFile::PlaylistFile(IBcdMM5Notify* notify) : notify_(notify) {
  if (notify_) notify_->AddRef();
}
PlaylistFile::~PlaylistFile() {
  if (notify_) notify_->Release();
}
int PlaylistFile::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}
bool PlaylistFile::GetExtensions(char16_t* buffer) {
  MMCopy(buffer, S(105), MM5_EXT_CCH);
  return true;
}
bool PlaylistFile::GetDescription(char16_t* buffer) {
  MMCopy(buffer, S(104), MM5_NAME_CCH);
  return true;
}
bool PlaylistFile::GetPlaylist(const char16_t* path, IBcdMM5Playlist** playlistOut, bool loadNow,
                               int32_t pluginIndex) {
  if (!playlistOut) return false;
  *playlistOut = nullptr;
  auto* playlist = new mmcommon::IPlaylist(notify_, true);
  playlist->SetField(MM5_FIELD_FILENAME, path);
  char16_t name[MMUTILS_PATH_CCH];
  GetFileName(path, name);
  std::u16string title(name);
  // The title ends at the first dot of the name, not the last: "live.disc1.m3u" becomes "live".
  const size_t dot = title.find(u'.');
  if (dot != std::u16string::npos) title.resize(dot);
  playlist->SetField(MM5_FIELD_TITLE, title.c_str());
  std::vector<std::u16string> paths;
  if (!path || !genReadPlaylistFile(path, &paths)) {
    // An unreadable list also answers true, with *playlistOut left null.
    playlist->Release();
    return true;
  }
  for (const std::u16string& p : paths) playlist->AddFoundItem(p.c_str(), loadNow, pluginIndex);
  *playlistOut = playlist;
  return true;
}

// ---------------------------------------------------------------------------

Mp3Disc::Mp3Disc(IBcdMM5Notify* notify) : notify_(notify) {
  if (notify_) notify_->AddRef();
}
Mp3Disc::~Mp3Disc() {
  if (notify_) notify_->Release();
}
int Mp3Disc::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}
bool Mp3Disc::GetName(char16_t* buffer) {
  MMCopy(buffer, S(110), MM5_NAME_CCH);
  return true;
}
bool Mp3Disc::GetID(GUID* guid) {
  if (!guid) return false;
  *guid = mmcommon::ParseGuid(kGuid);
  return true;
}

namespace {

// Scans folder over the progress share a..b; false when the user stopped.
bool ScanFolder(const std::u16string& folder, int32_t a, int32_t b, mmcommon::IPlaylist* playlist,
                IBcdMM5CDDVDCallback* callback, int depth) {
  if (callback && callback->KeepAlive()) return false;
  std::vector<std::pair<std::string, bool>> entries;
  // The folder must end in a slash, because entry names are appended to it directly. GetPlaylists
  // and the recursive call both see to that.
  const std::string native = kvos::ToUtf8(folder);
  // A folder that cannot be opened counts as empty and does not stop the scan; with n at 0 the
  // divisions below are never reached.
  if (DIR* dir = opendir(native.c_str())) {
    while (dirent* e = readdir(dir)) {
      struct stat st;
      const std::string full = native + e->d_name;
      // A link is judged as itself, so one that leads to a folder is handled as a file, as is an
      // entry whose lstat fails.
      const bool isDir = lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      entries.emplace_back(e->d_name, isDir);
    }
    closedir(dir);
  }
  // The listing order: by name.
  std::sort(entries.begin(), entries.end());
  const int32_t n = static_cast<int32_t>(entries.size());
  for (int32_t i = 0; i < n; ++i) {
    if (callback && callback->KeepAlive()) return false;
    // Each entry gets an equal part of a..b, with "." and ".." counted too. For 0..100 and three
    // entries the parts are 0..33, 33..66 and 66..100, and a subfolder divides its own part the
    // same way. The 64-bit product keeps large folders from overflowing.
    const int32_t from = a + static_cast<int32_t>(int64_t(i) * (b - a) / n);
    const int32_t to = a + static_cast<int32_t>(int64_t(i + 1) * (b - a) / n);
    if (callback) callback->SetProgress(from);
    const std::u16string name = kvos::ToUtf16(entries[i].first);
    if (!entries[i].second) {
      playlist->AddFoundItem((folder + name).c_str(), true, -1);
    } else if (name != u"." && name != u"..") {
      // Links to folders are not followed (lstat), and the depth is bounded.
      if (depth < 64 && !ScanFolder(folder + name + u"/", from, to, playlist, callback, depth + 1)) return false;
      // Progress reaches the end of the part even when the subfolder was empty or too deep to
      // enter.
      if (callback) callback->SetProgress(to);
      if (callback && callback->KeepAlive()) return false;
    }
  }
  // Runs at the end of each folder, subfolders before their parent, on the one playlist they
  // share. A stopped scan returns before this.
  playlist->LoadItems();
  return true;
}

}  // namespace

IBcdMM5PlaylistList* Mp3Disc::GetPlaylists(const char16_t* driveRoot, const int32_t*, int32_t,
                                           IBcdMM5CDDVDCallback* callback) {
  auto* list = new mmcommon::CBcdMM5PlaylistList(this);
  auto* playlist = new mmcommon::IPlaylist(notify_, true);
  std::u16string root(driveRoot ? driveRoot : u"");
  // ScanFolder relies on this closing slash.
  if (!root.empty() && root.back() != u'/') root += u'/';
  int32_t count = 0;
  // A stop by the user drops what was found so far: the list comes back empty, not null, just as
  // for a disc with nothing to play.
  if (!root.empty() && ScanFolder(root, 0, 100, playlist, callback, 0) && playlist->GetCount(&count) && count > 0)
    list->AddPlaylist(playlist);
  // Gives up this method's own reference, whether or not the list took the playlist.
  playlist->Release();
  return list;
}

}  // namespace generic
