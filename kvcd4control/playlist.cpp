// Playlist objects and the playlist exchange file the designer reads: a
// sectioned text in UTF-16 (with its byte-order mark) or in the ANSI code
// page, each line ended by a single line feed, section titles in the
// playlist's language.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "kvcd4control/control.h"
#include "kvos/codepage.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

std::u16string Decimal(int32_t v) { return kvos::ToUtf16(std::to_string(v)); }

// Wraps a field for a row: a quote inside is doubled, so a"b is written as "a""b". A comma or
// quote in the text therefore cannot be taken for the end of the field.
std::u16string Quoted(CBCDString& s) { return u"\"" + s.QuoteDoubled() + u"\""; }

// Writes the bytes as a new file (an existing regular file is replaced;
// anything else is refused).
bool WriteBytes(const std::string& file, const std::string& bytes) {
  if (file.empty()) return false;
  const int fd = kvos::OpenRegularFile(file, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  const bool ok = kvos::WriteAll(fd, bytes.data(), bytes.size());
  // The descriptor is closed first, so it is released even after a failed write. An error from
  // close also counts as failure, since a write error may show up only there.
  return ::close(fd) == 0 && ok;
}

}  // namespace

// Turns one line into the bytes of the file. Without unicode the line goes through the ANSI
// conversion; with it each 16-bit unit becomes two bytes, so "A" plus the line feed gives 41 00 0A
// 00.
std::string WriteExchangeLine(const std::u16string& line, bool unicode) {
  // Lines are written whole: the working buffer of a line bounds nothing
  // here.
  std::u16string l = line + u"\n";
  if (!unicode) return kvos::ToAnsi(l);
  std::string out;
  out.reserve(l.size() * 2);
  for (char16_t c : l) {
    // The low byte goes first, to agree with the mark FF FE that ExchangeBytes puts at the start.
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// ---- Audio playlists ----

void CAudioPlaylist::GrowTracks(int32_t n) {
  // Every column gets a row for each step of count_, so all columns stay count_ long and one index
  // fits them all. A smaller n changes nothing here.
  while (count_ < n) {
    for (CBCDStringArray& c : columns_) c.Add();
    ++count_;
  }
}

// Sets the exact number: surplus rows are dropped from the end, missing ones are added by
// GrowTracks. A negative number counts as 0.
void CAudioPlaylist::PutNumberOfTracks(int32_t n) {
  if (n < 0) n = 0;
  while (count_ > n) {
    for (CBCDStringArray& c : columns_) c.RemoveLast();
    --count_;
  }
  GrowTracks(n);
}

void CAudioPlaylist::Clear() {
  PutNumberOfTracks(0);
  for (Value v : {kArtist, kBackground, kPlaytime, kTitle, kGenre}) values_[v].Assign(u"");
  temporary_ = 1;
}

BStr CAudioPlaylist::GetValue(Value v) const { return values_[v].NewBStr(); }

void CAudioPlaylist::PutValue(Value v, const std::u16string& s) {
  values_[v].Assign(s);
  // Either value marks the playlist as extended, even when the text is empty. The mark shows in
  // the export only at level 3.
  if (v == kPlaylistFile || v == kPlaylistID) extended_ = 1;
}

// Track numbers start at 1, and reading also grows the list: asking for track 5 of a playlist with
// 2 tracks leaves it with 5. Zero or less gives no string and changes nothing.
BStr CAudioPlaylist::GetTrack(Column c, int32_t trackNo) {
  if (trackNo <= 0) return std::nullopt;
  GrowTracks(trackNo);
  return columns_[c].At(trackNo - 1).NewBStr();
}

void CAudioPlaylist::PutTrack(Column c, int32_t trackNo, const std::u16string& s) {
  if (c == kMediaFile || c == kAlbum) extended_ = 1;
  if (trackNo <= 0) return;
  GrowTracks(trackNo);
  columns_[c].At(trackNo - 1).Assign(s);
}

// A nonzero mills means that value is in milliseconds, and the rest below a second is cut off.
// 3725000 becomes 3725 seconds and then "1:02:05"; 125 seconds become "2:05".
std::u16string CAudioPlaylist::ConvertAudioLengthToString(int32_t mills, int32_t value) {
  const int32_t s = mills ? value / 1000 : value;
  char buf[64];
  int n = 0;
  const bool hours = s >= 3600;
  if (hours) n += std::snprintf(buf + n, sizeof buf - n, "%d:", s / 3600);
  // Minutes are padded to two digits only behind an hours part.
  n += std::snprintf(buf + n, sizeof buf - n, hours ? "%.2d:" : "%d:", (s % 3600) / 60);
  std::snprintf(buf + n, sizeof buf - n, "%.2d", s % 60);
  return kvos::ToUtf16(buf);
}

std::string CAudioPlaylist::ExchangeBytes(bool unicode) const {
  CLangTitles t;
  t.SelectLanguage(language_.Str());
  std::string out = unicode ? std::string("\xFF\xFE") : std::string();
  // Each line is converted on its own; the byte-order mark is put into out once, before the first
  // line.
  auto line = [&](const std::u16string& l) { out += WriteExchangeLine(l, unicode); };
  auto section = [&](int32_t n, const std::u16string& value) {
    line(u"[" + t.LoadTitle(n) + u"]");
    line(value);
    line(u"");
  };
  if (temporary_) {
    line(u"[~TempFile]");
    line(u"");
  }
  section(7, values_[kGenre].Str());
  section(8, values_[kTitle].Str());
  section(9, values_[kArtist].Str());
  section(10, values_[kPlaytime].Str());
  section(11, values_[kBackground].Str());
  section(12, Decimal(count_));
  // This one flag picks both the row heading and the number of fields per row. The two uses must
  // stay in step, or the heading would name columns the rows lack.
  const bool extended = level_ == 3 && extended_;
  if (extended) {
    section(14, values_[kPlaylistFile].Str());
    section(16, values_[kPlaylistID].Str());
    // The heading is written by itself because the rows follow it directly, without the empty line
    // that section adds.
    line(u"[" + t.LoadTitle(15) + u"]");
  } else {
    line(u"[" + t.LoadTitle(13) + u"]");
  }
  // Quoted takes a reference that is not const, hence the cast; the loop only reads the rows.
  auto* self = const_cast<CAudioPlaylist*>(this);
  for (int32_t i = 0; i < count_; ++i) {
    std::u16string row = Quoted(self->columns_[kTrackGenre].At(i)) + u"," +
                         Quoted(self->columns_[kTrackArtist].At(i)) + u"," +
                         Quoted(self->columns_[kTrackTitle].At(i)) + u"," +
                         Quoted(self->columns_[kTrackPlaytime].At(i));
    if (extended)
      row += u"," + Quoted(self->columns_[kMediaFile].At(i)) + u"," + Quoted(self->columns_[kAlbum].At(i));
    line(row);
  }
  // The last line ends the file: its line feed stays, no empty line follows.
  return out;
}

bool CAudioPlaylist::ExportToFile(const std::string& file, bool unicode) const {
  return WriteBytes(file, ExchangeBytes(unicode));
}

// ---- Data playlists ----

void CDataPlaylist::GrowFiles(int32_t n) {
  // Keeps the same rule as the tracks: all columns hold count_ rows, so every column must grow in
  // the same step.
  while (count_ < n) {
    for (CBCDStringArray& c : columns_) c.Add();
    ++count_;
  }
}

void CDataPlaylist::PutNumberOfFiles(int32_t n) {
  if (n < 0) n = 0;
  while (count_ > n) {
    for (CBCDStringArray& c : columns_) c.RemoveLast();
    --count_;
  }
  GrowFiles(n);
}

void CDataPlaylist::Clear() {
  PutNumberOfFiles(0);
  for (CBCDString& v : values_) v.Assign(u"");
  // The next export starts with the [~TempFile] line again.
  temporary_ = 1;
}

// File numbers start at 1. As with tracks, reading past the end adds the rows up to that number.
BStr CDataPlaylist::GetFile(Column c, int32_t fileNo) {
  if (fileNo <= 0) return std::nullopt;
  GrowFiles(fileNo);
  return columns_[c].At(fileNo - 1).NewBStr();
}

void CDataPlaylist::PutFile(Column c, int32_t fileNo, const std::u16string& s) {
  if (fileNo <= 0) return;
  GrowFiles(fileNo);
  columns_[c].At(fileNo - 1).Assign(s);
}

std::string CDataPlaylist::ExchangeBytes(bool unicode) const {
  CLangTitles t;
  t.SelectLanguage(language_.Str());
  std::string out = unicode ? std::string("\xFF\xFE") : std::string();
  auto line = [&](const std::u16string& l) { out += WriteExchangeLine(l, unicode); };
  auto section = [&](int32_t n, const std::u16string& value) {
    line(u"[" + t.LoadTitle(n) + u"]");
    line(value);
    line(u"");
  };
  if (temporary_) {
    line(u"[~TempFile]");
    line(u"");
  }
  section(1, values_[kType].Str());
  section(2, values_[kName].Str());
  section(3, values_[kSize].Str());
  section(4, values_[kBackground].Str());
  section(5, Decimal(count_));
  line(u"[" + t.LoadTitle(6) + u"]");
  auto* self = const_cast<CDataPlaylist*>(this);
  for (int32_t i = 0; i < count_; ++i) {
    std::u16string row;
    // The order must match the column names in title 6: name, size, type, date, time, path, short
    // name.
    for (Column c : {kFileName, kFileSize, kFileType, kDate, kTime, kPath, kShortName}) {
      // Quoted gives at least two quote characters, so row is empty only before the first column.
      // An empty file name still gets its comma after it.
      if (!row.empty()) row += u",";
      row += Quoted(self->columns_[c].At(i));
    }
    line(row);
  }
  return out;
}

bool CDataPlaylist::ExportToFile(const std::string& file, bool unicode) const {
  return WriteBytes(file, ExchangeBytes(unicode));
}
