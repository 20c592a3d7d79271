// The cdplayer.ini importer's application.
#include "cdplayerini.h"

#include <algorithm>
#include <cstdlib>

#include "kvos/codepage.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace cdplayerini {

// Offers the discs of a cdplayer.ini file as tree items and playlists. cdpReadDiscList loads the
// text through IniPath and ParseIni into ini_ and gathers section names in list_; FillTree makes
// the tree items from these, and GetPlaylist finds the section behind a chosen item and builds its
// playlist. Item data are raw pointers into list_, so they hold only until the next full read
// clears that list. Stored names and lookups are both lower-cased, while order and list_ keep the
// spelling of the file.
const mmcommon::StringEntry kStrings[] = {
    {101, u"Brindlecove CDPLAYER.INI Importer Module"},
    {102, u"50"},
    {103, u"Windows cdplayer.ini file"},
    {150, u"CDPlayer.ini"},
    {0, nullptr},
};

namespace {

// Folds A to Z only; any other letter has to match exactly.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return s;
}

// CR is trimmed as well, because ParseIni splits at LF alone and CR LF files leave a CR at the end
// of each line.
std::u16string Trim(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'\r')) ++a;
  while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r')) --b;
  return s.substr(a, b - a);
}

}  // namespace

// Looks up with find, not operator[], so a missing section or key gives an empty string and adds
// nothing to the maps. Values are cut to 255 UTF-16 units.
std::u16string IniFile::Value(const std::u16string& section, const std::u16string& key) const {
  const auto s = sections.find(Lower(section));
  if (s == sections.end()) return u"";
  const auto k = s->second.find(Lower(key));
  return k == s->second.end() ? u"" : k->second.substr(0, 255);
}

int32_t IniFile::Number(const std::u16string& section, const std::u16string& key) const {
  const std::u16string v = Value(section, key);
  int64_t n = 0;
  size_t i = 0;
  const bool negative = i < v.size() && v[i] == u'-';
  if (negative) ++i;
  // The bound on n stops the loop before n * 10 could overflow int64_t: "99999999999" stops at
  // 9999999999 and is then cut to 2147483647. The first non-digit also ends the number, so "12abc"
  // gives 12 and an empty value 0.
  for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9' && n < 0x80000000LL; ++i) n = n * 10 + (v[i] - u'0');
  if (n > 0x7fffffff) n = 0x7fffffff;
  return static_cast<int32_t>(negative ? -n : n);
}

IniFile ParseIni(const std::string& bytes) {
  IniFile ini;
  const std::u16string text = kvos::FromAnsi(bytes);
  std::u16string current;
  bool inSection = false;
  size_t at = 0;
  while (at < text.size()) {
    // Lines of at most 2047 characters; a longer one goes on as the next.
    // The line's end is looked for within those characters only, so a long
    // line is walked once, not once per piece.
    const size_t limit = std::min(text.size(), at + 2047);
    size_t end = at;
    while (end < limit && text[end] != u'\n') ++end;
    const std::u16string line = text.substr(at, end - at);
    // An LF is stepped over only when the piece stopped at one; a piece cut by the limit resumes
    // at its next character. Either way the position advances, so the loop ends.
    at = end < text.size() && text[end] == u'\n' ? end + 1 : end;
    if (!line.empty() && line[0] == u'[') {
      const size_t close = line.find(u']');
      // A header without "]" is ignored, and the keys after it still go to the section before.
      if (close == std::u16string::npos) continue;
      current = line.substr(1, close - 1);
      inSection = true;
      const std::u16string key = Lower(current);
      // A section name that comes again, in whatever ASCII case, is listed once, and its new keys
      // join those already stored.
      if (!ini.sections.count(key)) {
        ini.sections[key];
        ini.order.push_back(current);
      }
      continue;
    }
    const size_t eq = line.find(u'=');
    if (!inSection || eq == std::u16string::npos) continue;
    // emplace leaves an existing key untouched, which is what lets the first one count. Only the
    // first "=" splits the line, so "a=b=c" stores "b=c" under "a".
    ini.sections[Lower(current)].emplace(Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
  }
  return ini;
}

bool IsDisc(const IniFile& ini, const std::u16string& section) {
  return ini.Number(section, u"entrytype") != 0 && !ini.Value(section, u"artist").empty() &&
         !ini.Value(section, u"title").empty();
}

std::u16string IniPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // An empty XDG_CONFIG_HOME is treated like an unset one.
  std::string folder = config && *config ? config : std::string(home ? home : "") + "/.config";
  return kvos::ToUtf16(folder + "/cdplayer.ini");
}

// ---------------------------------------------------------------------------

Application::Application(IBcdMM5Notify* notify) : notify_(notify) {
  if (notify_) notify_->AddRef();
}

Application::~Application() {
  if (notify_) notify_->Release();
}

int Application::Release() {
  const int left = --refs_;
  if (left == 0) delete this;
  return left;
}

bool Application::GetName(char16_t* buffer) {
  MMCopy(buffer, mmcommon::LookupString(kStrings, 103), MM5_NAME_CCH);
  return true;
}

bool Application::cdpReadDiscList(bool stopAtFirst) {
  path_ = IniPath();
  // A list from an earlier read answers the availability question without opening the file again;
  // a full read always starts afresh.
  if (stopAtFirst && !list_.empty()) return true;
  list_.clear();
  if (notify_) notify_->ReportProgress(0);
  std::string bytes;
  if (!kvos::ReadFileCapped(kvos::ToUtf8(path_), kMaxFileBytes, &bytes)) return false;
  ini_ = ParseIni(bytes);
  bool found = false;
  const size_t n = ini_.order.size();
  for (size_t i = 0; i < n; ++i) {
    const std::u16string& section = ini_.order[i];
    if (!found && IsDisc(ini_, section)) found = true;
    // Once a disc is found, every later section is kept, disc or not, so users of list_ have to
    // test IsDisc again, as FillTree does.
    if (!found) continue;
    list_.push_back(section);
    if (stopAtFirst) return true;
    // Reading takes the first third of a scale of 1000: with 100 sections, i = 11 reports 36.
    // FillTree covers the rest.
    if (notify_ && i % 12 == 11) notify_->ReportProgress(static_cast<int32_t>(int64_t(i) * 333 / n));
  }
  return !list_.empty();
}

bool Application::FillTree(GXHLIST* tree) {
  if (!notify_ || !cdpReadDiscList(false)) return true;
  notify_->ReportProgress(333);
  GXHLISTITEM* root =
      notify_->AddTreeItem(tree, nullptr, mmcommon::LookupString(kStrings, 150), MM5_ICON_FOLDER, 0, true);
  notify_->MarkItem(tree, root);
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    notify_->ReportProgress(static_cast<int32_t>(int64_t(i) * 667 / n + 333));
    const std::u16string& section = list_[i];
    if (!IsDisc(ini_, section)) continue;
    const std::u16string text = ini_.Value(section, u"artist") + u" - " + ini_.Value(section, u"title");
    // section is a reference into list_, not a copy, so its c_str() outlives this loop and can
    // serve as the item's identity in GetPlaylist.
    notify_->AddTreeItem(tree, root, text.c_str(), MM5_ICON_PLAYLIST, reinterpret_cast<intptr_t>(section.c_str()),
                         false);
  }
  notify_->ReportProgress(1000);
  return true;
}

bool Application::GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool, int32_t) {
  if (!playlistOut) return false;
  *playlistOut = nullptr;
  if (!itemData) return true;
  // The data value points at a section name of the list this application
  // made for its last tree; one it does not hold gives nothing.
  const std::u16string* section = nullptr;
  // Only addresses are compared; itemData itself is not dereferenced.
  for (const std::u16string& s : list_)
    if (reinterpret_cast<intptr_t>(s.c_str()) == itemData) section = &s;
  if (!section) return true;
  auto* playlist = new mmcommon::IPlaylist(notify_, true);
  const std::u16string artist = ini_.Value(*section, u"artist");
  const std::u16string title = ini_.Value(*section, u"title");
  const std::u16string genre = ini_.Value(*section, u"genre");
  playlist->SetField(MM5_FIELD_ARTIST, artist.c_str());
  playlist->SetField(MM5_FIELD_TITLE, title.c_str());
  playlist->SetField(MM5_FIELD_TYPE, genre.c_str());
  // Track keys "0".."n-1"; a count beyond the keys a section can hold is
  // cut there.
  const int32_t tracks = std::min<int32_t>(ini_.Number(*section, u"numtracks"), 1000);
  // A missing, zero or negative "numtracks" leaves the playlist without items.
  for (int32_t i = 0; i < tracks; ++i) {
    mmcommon::IMediaItem* item = playlist->AddNewItem();
    const std::string key = std::to_string(i);
    item->SetField(MM5_FIELD_ARTIST, artist.c_str());
    item->SetField(MM5_FIELD_TITLE, ini_.Value(*section, std::u16string(key.begin(), key.end())).c_str());
    item->SetField(MM5_FIELD_ALBUM, title.c_str());
    item->SetField(MM5_FIELD_TYPE, genre.c_str());
  }
  *playlistOut = playlist;
  return true;
}

}  // namespace cdplayerini
