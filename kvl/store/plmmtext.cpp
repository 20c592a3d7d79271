// Media-manager playlists as playlist text.
#include "store/plmmtext.h"

#include <string>

#include "data/mmbind.h"
#include "store/pltext.h"

namespace {

// UTF-16 little-endian, unit by unit.
bool Put(GXFILE stream, const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xff);
    bytes += static_cast<char>(c >> 8);
  }
  // Empty text succeeds without a write; a short write counts as a failure.
  return bytes.empty() ||
         gxWrite(bytes.data(), 1, static_cast<uint32_t>(bytes.size()), stream) == static_cast<int32_t>(bytes.size());
}

std::u16string Decimal(int32_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

// The column lists and the value arrays must keep the same order, since a value belongs to a
// column by position alone. The kinds differ at the start: for data, type goes to column 10 and
// reserved to 15; for audio, type goes to 15.
int32_t plWriteItemRow(GXFILE stream, const MMITEMSTR* item, int32_t kind, int32_t index) {
  if (!stream) return 0;
  if (kind != 1 && kind != 2) return 1;
  if (index < 0) {
    // Audio gives "[256:15,11,12,9,13,14]". The colon with column names makes the reader take the
    // lines below as rows.
    std::u16string line = u"[256:";
    const int32_t* columns = nullptr;
    static const int32_t kData[] = {10, 15, 11, 12, 9, 13, 14, 0};
    static const int32_t kAudio[] = {15, 11, 12, 9, 13, 14, 0};
    columns = kind == 1 ? kData : kAudio;
    for (int32_t i = 0; columns[i]; ++i) line += (i ? u"," : u"") + Decimal(columns[i]);
    line += u"]\n";
    return Put(stream, line) ? 1 : 0;
  }
  if (!item) return 1;
  const char16_t* data[] = {item->type, item->reserved, item->artist, item->title,
                            item->playtime, item->album, item->filename};
  const char16_t* audio[] = {item->type, item->artist, item->title, item->playtime, item->album, item->filename};
  const char16_t* const* values = kind == 1 ? data : audio;
  const int32_t count = kind == 1 ? 7 : 6;
  std::u16string line;
  // The 3 extra units hold the outer quotes and the terminating zero. Inner quotes are doubled and
  // count towards the limit, so a"b becomes "a""b"; longer values are cut.
  char16_t quoted[PL_TEXT_QUOTED_MAX + 3];
  for (int32_t i = 0; i < count; ++i) {
    if (i) line += u',';
    if (values[i]) {
      plQuoteValue(quoted, values[i], PL_TEXT_QUOTED_MAX + 3);
      line += quoted;
    } else {
      // A missing value still takes its place, or the later ones would slip into the wrong
      // columns.
      line += u"\"\"";
    }
  }
  line += u'\n';
  return Put(stream, line) ? 1 : 0;
}

int32_t plWritePlaylistText(GXFILE stream, const MMPLAYLISTSTR* playlist, const char16_t* name, MMITEMSTR* const* items,
                            int32_t n) {
  if (!stream || !playlist) return 0;
  if (n < 0 || (n && !items)) n = 0;
  const int32_t kind = plPlaylistKind(playlist);
  // The marker has to precede the sections: until it is seen, the reader translates section names
  // as those of older text.
  bool ok = Put(stream, u"[PlayListV2]\n\n");
  ok = ok && plWriteHeaderSection(stream, 3, name ? name : playlist->title);
  ok = ok && plWriteHeaderSection(stream, 7, playlist->filename);
  if (kind == 1 || kind == 2) {
    ok = ok && plWriteHeaderSection(stream, 5, playlist->type);
    ok = ok && plWriteHeaderSection(stream, 4, playlist->artist);
    ok = ok && plWriteHeaderSection(stream, 2, playlist->playtime);
  }
  int32_t present = 0;
  // Counted ahead because section 8 is written before the rows; null entries are left out here
  // just as in the row loop.
  for (int32_t i = 0; i < n; ++i) present += items[i] ? 1 : 0;
  ok = ok && plWriteHeaderSection(stream, 8, Decimal(present).c_str());
  ok = ok && plWriteHeaderSection(stream, 1, Decimal(kind).c_str());
  if (kind == 1 || kind == 2) {
    ok = ok && plWriteItemRow(stream, nullptr, kind, -1);
    for (int32_t i = 0; ok && i < n; ++i)
      if (items[i]) ok = plWriteItemRow(stream, items[i], kind, i) != 0;
  }
  return ok && gxFileError(stream) == 0 ? 1 : 0;
}
