// The importer skeleton's classes.
#include "mmcommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "kvos/utf.h"

namespace mmcommon {

// Implements the reference-counted objects an importer hands out and the text helpers behind its
// exports. Each object starts with one reference and deletes itself in Release when the count
// reaches zero. The playlist, the playlist list and the picture also hold a reference on the
// object given to their constructor, unless it is null. A playlist owns its entries' items and a
// list owns its playlists, so destroying the outer object releases the inner ones. GetItemAt and
// GetPlaylist add a reference for the caller, while AddNewItem and AddFoundItem return a borrowed
// pointer.
const char16_t* LookupString(const StringEntry* table, int32_t id) {
  for (const StringEntry* e = table; e && e->text; ++e)
    if (e->id == id) return e->text;
  return u"";
}

int DecimalOrZero(const char16_t* text) {
  if (!text) return 0;
  while (*text == u' ' || *text == u'\t') ++text;
  int sign = 1;
  if (*text == u'-' || *text == u'+') sign = *text++ == u'-' ? -1 : 1;
  // Wider than the result, so the digit that crosses the limit cannot overflow; the clamp below
  // turns "3000000000" into 2147483647.
  int64_t value = 0;
  while (*text >= u'0' && *text <= u'9' && value < 0x80000000LL) value = value * 10 + (*text++ - u'0');
  if (value > 0x7fffffff) value = 0x7fffffff;
  return static_cast<int>(sign * value);
}

GUID ParseGuid(const char* text) {
  GUID g{};
  unsigned a = 0, b = 0, c = 0, d[8] = {};
  // All eleven hex groups must be read; otherwise the GUID stays all zero.
  if (std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4],
                  &d[5], &d[6], &d[7]) == 11) {
    g.Data1 = a;
    g.Data2 = static_cast<uint16_t>(b);
    g.Data3 = static_cast<uint16_t>(c);
    for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(d[i]);
  }
  return g;
}

int IMediaItem::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

IPlaylist::IPlaylist(IBcdMM5Notify* notify, bool itemAlwaysTrue) : notify_(notify), itemAlwaysTrue_(itemAlwaysTrue) {
  if (notify_) notify_->AddRef();
}

IPlaylist::~IPlaylist() {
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
  // Items are loaded on the first call only; one appended later is not loaded by calling this
  // again.
  if (loaded_) return;
  for (Entry& e : entries_)
    if (e.item) e.item->Load();
  loaded_ = true;
}

bool IPlaylist::GetCount(int32_t* count) {
  if (count) *count = static_cast<int32_t>(entries_.size());
  return true;
}

bool IPlaylist::GetItem(int32_t index, IBcdMM5MediaItem** itemOut) {
  if (!itemOut) return false;
  *itemOut = GetItemAt(index);
  // An empty slot leaves *itemOut null; with itemAlwaysTrue_ set the answer is still true for a
  // valid index, so callers must test the pointer too.
  if (*itemOut) return true;
  return itemAlwaysTrue_ && index >= 0 && index < static_cast<int32_t>(entries_.size());
}

int32_t IPlaylist::AddItemSlot(int32_t tag) {
  entries_.push_back({tag, nullptr});
  return static_cast<int32_t>(entries_.size() - 1);
}

IMediaItem* IPlaylist::AddNewItem() {
  IMediaItem* item = new IMediaItem;
  entries_.push_back({0, item});
  return item;
}

int32_t IPlaylist::AddItem(IBcdMM5MediaItem* item, int32_t tag) {
  entries_.push_back({tag, item});
  return static_cast<int32_t>(entries_.size() - 1);
}

IBcdMM5MediaItem* IPlaylist::GetItemAt(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(entries_.size()) || !entries_[index].item) return nullptr;
  entries_[index].item->AddRef();
  return entries_[index].item;
}

IBcdMM5MediaItem* IPlaylist::AddFoundItem(const char16_t* path, bool loadNow, int32_t pluginIndex) {
  IBcdMM5MediaItem* item = nullptr;
  // The reference FindMediaItem gives with the item passes to the entry, so the returned pointer
  // is borrowed.
  if (!notify_ || !notify_->FindMediaItem(path, loadNow, &item, pluginIndex) || !item) return nullptr;
  const int32_t slot = AddItemSlot(1);
  entries_[slot].item = item;
  return item;
}

CBcdMM5PlaylistList::CBcdMM5PlaylistList(IBcdMM5CDDVD* source) : source_(source) {
  if (source_) source_->AddRef();
}

CBcdMM5PlaylistList::~CBcdMM5PlaylistList() {
  for (IBcdMM5Playlist* p : playlists_) p->Release();
  if (source_) source_->Release();
}

int CBcdMM5PlaylistList::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

IBcdMM5Playlist* CBcdMM5PlaylistList::GetPlaylist(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(playlists_.size())) return nullptr;
  playlists_[index]->AddRef();
  return playlists_[index];
}

bool CBcdMM5PlaylistList::AddPlaylist(IBcdMM5Playlist* playlist) {
  if (!playlist) return false;
  // The list takes its own reference; the caller still has to release the one it holds.
  playlist->AddRef();
  playlists_.push_back(playlist);
  return true;
}

IPictureCopy::IPictureCopy(IBcdMM5Notify* notify) : notify_(notify) {
  if (notify_) notify_->AddRef();
}

IPictureCopy::~IPictureCopy() {
  if (notify_) notify_->Release();
  // Only a file named by CopyPicture is removed, even if the copy into it failed.
  if (owned_ && !picture_.empty()) unlink(kvos::ToUtf8(picture_).c_str());
}

int IPictureCopy::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

void IPictureCopy::Load() {
  if (!source_.empty()) Extract(source_);
}

bool IPictureCopy::GetImageFile(char16_t* buffer) {
  MMCopy(buffer, picture_.c_str(), MM5_PATH_CCH);
  return true;
}

bool IPictureCopy::CopyPicture(const std::u16string& path, uint32_t offset, int32_t size) {
  if (source_ != path) source_ = path;
  // The temporary name is requested once and reused, so a later copy goes to the same path.
  if (!owned_) {
    char16_t name[MM5_PATH_CCH] = {};
    if (!notify_ || !notify_->GetTempFileName(name)[0]) return false;
    picture_ = name;
    owned_ = true;
  }
  return notify_->CopyFilePart(picture_.c_str(), path.c_str(), offset, size);
}

}  // namespace mmcommon
