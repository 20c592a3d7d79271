// The iTunes importer's tracks, pictures, media-file type and song lists.
#include "itunes.h"

#include <unistd.h>

#include "gxmemman/stream.h"
#include "kvos/utf.h"

namespace itunes {

// Presents M4A files as tracks with text fields and cover pictures, and turns tab-separated song
// lists into the same kind of track. MediaFile makes an Item that at first knows just its path;
// the Item reads its tags at once on loadNow, or else when a field other than the path is asked
// for. Covers go their own way, from a new Image through m4aExtractCover to CopyPicture. Items and
// the two file-type objects count references from 1, and an Item handed out carries that first
// reference to its caller. The table supplies the extension lists and descriptions, looked up by
// id.
const mmcommon::StringEntry kStrings[] = {
    {101, u"Brindlecove iTunes Importer Module"},
    {102, u"50"},
    {103, u"iTunes"},
    {104, u"iTunes Exported song list"},
    {105, u".txt;.xml"},
    {106, u"iTunes AAC/M4A/MP4/M4P"},
    {107, u".m4a;.aac;.mp4;.m4p"},
    {0, nullptr},
};

namespace {
const char16_t* S(int32_t id) { return mmcommon::LookupString(kStrings, id); }
}  // namespace

int Item::Release() {
  // The count is copied to a local because refs_ is gone once the object deletes itself.
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

void Item::Load() {
  if (loaded_) return;
  char16_t path[256] = {};
  M4aTags tags;
  // Reads the path from fields_ directly; the Filename field must be set before loading, and
  // without it no tags are read.
  if (fields_.GetField(MM5_FIELD_FILENAME, path, 256) && m4aReadTags(std::u16string(path), &tags)) {
    fields_.SetField(MM5_FIELD_ARTIST, tags.artist.c_str());
    fields_.SetField(MM5_FIELD_TITLE, tags.title.c_str());
    fields_.SetField(MM5_FIELD_TYPE, tags.genre.c_str());
    fields_.SetField(MM5_FIELD_ALBUM, tags.album.c_str());
    char16_t time[32];
    MMFormatPlaytime(time, 32, tags.minutes, tags.seconds);
    fields_.SetField(MM5_FIELD_PLAYTIME, time);
  }
  // Set even when the tags could not be read, so a bad file is not opened again on every GetField;
  // Unload clears the flag and allows another try.
  loaded_ = true;
}

bool Item::GetField(const char16_t* name, char16_t* buffer, uint32_t cch) {
  // Asking for the path does not open the file, so listing paths stays cheap.
  if (MMCompareNoCase(name, MM5_FIELD_FILENAME) != 0) Load();
  return fields_.GetField(name, buffer, cch);
}

// ---------------------------------------------------------------------------

bool m4aExtractCover(Image* image, const std::u16string& path) {
  M4aTags tags;
  if (!image || !m4aReadTags(path, &tags) || tags.coverPath.empty() || !tags.coverLength || !tags.coverOffset) return false;
  // CopyPicture takes a 32-bit offset and a signed 32-bit length; a larger value would be cut or
  // turn negative in the casts below.
  if (tags.coverOffset > 0xffffffffULL || tags.coverLength > 0x7fffffffULL) return false;
  return image->CopyPicture(path, static_cast<uint32_t>(tags.coverOffset), static_cast<int32_t>(tags.coverLength));
}

// ---------------------------------------------------------------------------

MediaFile::MediaFile(IBcdMM5Notify* notify) : notify_(notify) {
  // The reference taken here is given back in the destructor; a null notify is allowed.
  if (notify_) notify_->AddRef();
}
MediaFile::~MediaFile() {
  if (notify_) notify_->Release();
}
int MediaFile::Release() {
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
  if (!FileExists(path)) return false;  // a path that names no file gives no item
  auto* item = new Item;
  item->SetField(MM5_FIELD_FILENAME, path);
  if (loadNow) item->Load();
  *itemOut = item;
  return true;
}
bool MediaFile::GetMediaItemImage(const char16_t* path, IBcdMM5MediaItemImage** imageOut) {
  if (!imageOut) return false;
  *imageOut = nullptr;
  auto* image = new Image(notify_);
  // On success the image's first reference passes to the caller. Without a cover the result is
  // still true, so callers must test *imageOut for null.
  if (path && image->Extract(path)) *imageOut = image;
  else image->Release();
  return true;
}

// ---------------------------------------------------------------------------

std::vector<Item*> ReadSongList(const std::u16string& path) {
  // The caller owns one reference to each returned Item and must release it.
  std::vector<Item*> items;
  GXFILE in = gxOpen(path.c_str(), "rbu");
  if (!in) return items;
  std::vector<std::u16string> header;
  std::vector<char16_t> buffer(8192);
  char16_t* line = buffer.data();
  bool first = true;
  int column[6] = {-1, -1, -1, -1, -1, -1};
  static const char16_t* const kNames[6] = {u"Name", u"Artist", u"Genre", u"Album", u"Location", u"Time"};
  // gxGets gives -1 at the end of the file and 0 for an empty line.
  for (int32_t got; (got = gxGets(in, line, 8192)) >= 0;) {
    std::u16string text(line);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
    if (text.empty()) continue;
    std::vector<std::u16string> cells;
    size_t at = 0;
    for (;;) {
      const size_t tab = text.find(u'\t', at);
      // Empty cells are kept so that positions match the header: "a", tab, tab, "b" gives three
      // cells, the middle one empty.
      cells.push_back(text.substr(at, tab == std::u16string::npos ? std::u16string::npos : tab - at));
      if (tab == std::u16string::npos) break;
      at = tab + 1;
    }
    // A line of 48 or more cells ends the reading, and the tracks gathered so far are still
    // returned.
    if (cells.size() > 47) break;
    if (first) {
      first = false;
      for (int k = 0; k < 6; ++k)
        for (size_t c = 0; c < cells.size(); ++c)
          if (column[k] < 0 && MMCompareNoCase(cells[c].c_str(), kNames[k]) == 0) column[k] = static_cast<int>(c);
      // All six columns must be found, in any order; otherwise the list gives no tracks.
      for (int k = 0; k < 6; ++k)
        if (column[k] < 0) {
          gxClose(in);
          return items;
        }
      continue;
    }
    auto* item = new Item;
    auto value = [&](int k) -> const std::u16string* {
      const size_t c = static_cast<size_t>(column[k]);
      // Null for a row too short to reach the column, an empty cell or one of 1024 or more
      // characters; the field is then left unset.
      return c < cells.size() && !cells[c].empty() && cells[c].size() < 1024 ? &cells[c] : nullptr;
    };
    static const char16_t* const kFields[5] = {MM5_FIELD_TITLE, MM5_FIELD_ARTIST, MM5_FIELD_TYPE, MM5_FIELD_ALBUM,
                                               MM5_FIELD_FILENAME};
    for (int k = 0; k < 5; ++k)
      if (const std::u16string* v = value(k)) item->SetField(kFields[k], v->c_str());
    if (const std::u16string* v = value(5)) {
      int64_t s = 0;
      for (char16_t c : *v) {
        if (c < u'0' || c > u'9') break;
        s = s * 10 + (c - u'0');
        // Stopping here keeps s far from 64-bit overflow and leaves it above the limit, so the
        // check below skips the play time.
        if (s > 0x7fffffff) break;
      }
      if (s <= 0x7fffffff) {
        char16_t time[32];
        // Time is in whole seconds: "245" gives 4 minutes and 5 seconds.
        MMFormatPlaytime(time, 32, static_cast<int32_t>(s / 60), static_cast<int32_t>(s % 60));
        item->SetField(MM5_FIELD_PLAYTIME, time);
      }
    }
    // The item is not marked loaded, so asking it later for a field other than the path reads the
    // file at Location, and tags found there replace the list's values.
    items.push_back(item);
  }
  gxClose(in);
  return items;
}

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

}  // namespace itunes
