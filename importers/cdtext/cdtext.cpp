// The CD-Text importer's sources and the CD-Text decoder.
#include "cdtext.h"

#include <algorithm>
#include <cstdint>

#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace cdtext {

// Reads CD-Text into playlists, or offers the bare track lengths, depending on the mode of Source.
// GetPlaylists first creates one item per track with its play time; cdtReadDrive then fetches the
// disc's texts, and cdtReadCDText decodes raw packs where there are any. Both pass what they find
// to cdtSetText, which only fills items that exist, so the items have to be made first.
const mmcommon::StringEntry kStrings[] = {
    {101, u"Brindlecove CD Text Importer Module"},
    {102, u"50"},
    {108, u"CD Text"},
    {109, u"Track lengths only"},
    {110, u"Unknown Artist"},
    {111, u"Unknown Album"},
    {0, nullptr},
};

namespace {

const char16_t* S(int32_t id) { return mmcommon::LookupString(kStrings, id); }

// Kind 0 sets "Title", 1 "Artist"; track 0 the playlist, t the item t - 1.
void cdtSetText(mmcommon::IPlaylist* playlist, int kind, int32_t t, const std::u16string& text) {
  const char16_t* field = kind == 0 ? MM5_FIELD_TITLE : kind == 1 ? MM5_FIELD_ARTIST : nullptr;
  if (!field) return;
  if (t == 0) {
    playlist->SetField(field, text.c_str());
    return;
  }
  // A text for a track without an item is dropped. GetItemAt hands out a reference, which is given
  // back here.
  if (IBcdMM5MediaItem* item = playlist->GetItemAt(t - 1)) {
    static_cast<mmcommon::IMediaItem*>(item)->SetField(field, text.c_str());
    item->Release();
  }
}

}  // namespace

bool cdtReadDrive(const char16_t* driveRoot, mmcommon::IPlaylist* playlist) {
  if (!driveRoot || !driveRoot[0]) return false;
  DiscText text;
  if (!cdtReadDisc(kvos::ToUtf8(driveRoot), &text)) return false;
  // Raw packs take precedence: when present, their result is final and the parsed texts are not
  // consulted.
  if (!text.raw.empty()) return cdtReadCDText(text.raw.data(), text.raw.size(), playlist) > 0;
  bool found = false;
  for (size_t t = 0; t < text.parsed.size(); ++t) {
    if (!text.parsed[t].first.empty()) cdtSetText(playlist, 0, int32_t(t), kvos::ToUtf16(text.parsed[t].first));
    if (!text.parsed[t].second.empty()) cdtSetText(playlist, 1, int32_t(t), kvos::ToUtf16(text.parsed[t].second));
    found = found || !text.parsed[t].first.empty() || !text.parsed[t].second.empty();
  }
  return found;
}

int32_t cdtReadCDText(const uint8_t* data, size_t size, mmcommon::IPlaylist* playlist) {
  if (!data || size < 4 || !playlist) return 0;
  const size_t length = (size_t(data[0]) << 8) | data[1];
  size_t packs = length >= 4 ? (length - 4) / 18 : 0;
  // The length in the header is not relied on alone; the bytes really passed in also limit the
  // count, so no pack reaches past data + size.
  packs = std::min(packs, (size - 4) / 18);
  int32_t count = 0;
  std::string text;
  int32_t t = 0;
  for (size_t p = 0; p < packs; ++p) {
    const uint8_t* pack = data + 4 + p * 18;
    const uint8_t type = pack[0];
    if (!(type & 0x80) || (pack[1] & 0x80)) continue;
    // Each pack names the track its first text byte belongs to. A text begun in the pack before
    // stays in text and is continued here.
    t = pack[1];
    bool skipping = false;
    for (int i = 4; i < 16; ++i) {
      const uint8_t c = pack[i];
      if (c) {
        skipping = false;
        if (text.size() < 511) text += static_cast<char>(c);
        continue;
      }
      // A run of zeros ends one text only, so padding does not produce empty ones. As skipping
      // starts false in each pack, a leading zero still ends a text that filled the previous pack.
      if (skipping) continue;
      if (type >= 0x80 && type <= 0x85) {
        cdtSetText(playlist, type - 0x80, t, kvos::FromAnsi(text).substr(0, 511));
        ++count;
      }
      // Further texts in the same pack belong to the following tracks: with pack[1] = 3, "AB", 0,
      // "CD", 0 gives "AB" to track 3 and "CD" to track 4.
      ++t;
      text.clear();
      skipping = true;
    }
  }
  return count;
}

// ---------------------------------------------------------------------------

Source::Source(IBcdMM5Notify* notify, int mode) : mode_(mode), notify_(notify) {
  if (notify_) notify_->AddRef();
}

Source::~Source() {
  if (notify_) notify_->Release();
}

int Source::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool Source::GetName(char16_t* buffer) {
  MMCopy(buffer, S(mode_ == 0 ? 108 : 109), MM5_NAME_CCH);
  return true;
}

bool Source::GetID(GUID* guid) {
  if (!guid) return false;
  *guid = mmcommon::ParseGuid(mode_ == 0 ? kGuid : kLengthsGuid);
  return true;
}

IBcdMM5PlaylistList* Source::GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t count,
                                          IBcdMM5CDDVDCallback* callback) {
  // Null means unusable arguments; a disc without texts gives an empty list instead.
  if (count <= 0 || !times || count > 99) return nullptr;
  auto* list = new mmcommon::CBcdMM5PlaylistList(this);
  auto* playlist = new mmcommon::IPlaylist(notify_);
  for (int32_t i = 0; i < count; ++i) {
    // Milliseconds are rounded to the nearest second: 200500 becomes 201, shown as 3 minutes 21.
    const int32_t s = static_cast<int32_t>((int64_t(times[i]) + 500) / 1000);
    char16_t time[32];
    MMFormatPlaytime(time, 32, s / 60, s % 60);
    playlist->AddNewItem()->SetField(MM5_FIELD_PLAYTIME, time);
  }
  if (callback) callback->SetProgress(10);
  bool found = false;
  if (mode_ == 1) {
    playlist->SetField(MM5_FIELD_ARTIST, S(110));
    playlist->SetField(MM5_FIELD_TITLE, S(111));
    found = true;
  } else {
    found = cdtReadDrive(driveRoot, playlist);
  }
  if (callback) callback->SetProgress(90);
  if (found) list->AddPlaylist(playlist);
  // Drops this method's own reference, whether or not the playlist was added to the list.
  playlist->Release();
  return list;
}

}  // namespace cdtext
