// The freedb importer.
#include "freedb.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gxmemman/http.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace freedb {

// Finds a disc's titles on a freedb server from its track lengths alone. GetPlaylists makes the
// result list and a downloader, and fdbLookupDisc does the work: it turns the lengths into start
// positions, a disc id and a query, picks the server, and reads one entry for each match. Each
// match gets a playlist with one timed item per track before its entry is parsed, because the
// parser only fills in items that exist. The network is reached solely through the Downloader
// function passed in, which carries the stop test, proxy, time-out and error reporter.
const mmcommon::StringEntry kStrings[] = {
    {101, u"FreeDB Importer"},
    {102, u"50"},
    {103, u"FreeDB Importer"},
    {104, u"Reading server list"},
    {105, u"Reading playlist %d"},
    {106, u"Connecting to playlist database"},
    {108, u"FreeDB"},
    {0, nullptr},
};

namespace {

const char16_t* S(int32_t id) { return mmcommon::LookupString(kStrings, id); }

// Adds the decimal digits, so 182 gives 1 + 8 + 2 = 11; zero and negative values give 0.
int DigitSum(int32_t v) {
  int sum = 0;
  for (; v > 0; v /= 10) sum += v % 10;
  return sum;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The lines of a reply (CR, LF or both end a line).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line after each real
    // one. Blank lines in the text are kept as empty strings.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    at = end + 1;
  }
  return lines;
}

bool StartsNoCase(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// A decimal number after a prefix ("TTITLE12"); -1 when none.
int32_t NumberAfter(const std::string& s, size_t at) {
  int64_t n = 0;
  size_t i = at;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + (s[i] - '0');
    // Stops long before the value could overflow; a number this large counts as none.
    if (n > 100000) return -1;
  }
  return i == at ? -1 : static_cast<int32_t>(n);
}

std::u16string Wide(const std::string& s) { return kvos::FromAnsi(s); }

}  // namespace

// Turns n track lengths into n + 1 start positions, the last being the end of the final track.
// times must hold n + 1 values, since times[n] is the first track's start. With a start of 2000 ms
// and lengths of 180000 and 200000 ms, the positions are 0:02, 3:02 and 6:22.
std::vector<Msf> fdbBuildToc(const int32_t* times, int32_t n) {
  std::vector<Msf> toc;
  if (!times || n <= 0) return toc;
  int64_t s = times[n];
  for (int32_t k = 0; k <= n; ++k) {
    Msf m;
    m.minutes = static_cast<int32_t>(s / 60000);
    m.seconds = static_cast<int32_t>((s / 1000) % 60);
    // Rounds to the nearest of 75 frames per second: 500 ms is 37.5 frames and gives 38.
    m.frames = static_cast<int32_t>(((s % 1000) * 75 + 500) / 1000);
    toc.push_back(m);
    if (k < n) s += times[k];
  }
  return toc;
}

std::vector<uint8_t> fdbTocBytes(const std::vector<Msf>& toc) {
  // A 4-byte head and room for 100 entries of 8 bytes, that is 99 tracks and the end position; the
  // last byte written is at most 4 + 99 * 8 + 7 = 803.
  std::vector<uint8_t> bytes(804, 0);
  // A table without a track, or with too many for the buffer, gives all zeros.
  if (toc.size() < 2 || toc.size() > 100) return bytes;
  bytes[2] = 1;
  bytes[3] = static_cast<uint8_t>(toc.size() - 1);
  for (size_t k = 0; k < toc.size(); ++k) {
    bytes[4 + k * 8 + 5] = static_cast<uint8_t>(toc[k].minutes);
    bytes[4 + k * 8 + 6] = static_cast<uint8_t>(toc[k].seconds);
    bytes[4 + k * 8 + 7] = static_cast<uint8_t>(toc[k].frames);
  }
  return bytes;
}

namespace {
int32_t SecondsOf(const Msf& m) { return m.minutes * 60 + m.seconds; }
}  // namespace

// Packs the digit sums of the track starts, the playing time in seconds and the track count into
// one number. Starts at 2 and 182 seconds with the end at 382 give a sum of 2 + 11 = 13, a length
// of 380 and 2 tracks, so the id is 0d017c02.
uint32_t fdbDiscId(const std::vector<Msf>& toc) {
  if (toc.size() < 2) return 0;
  const uint32_t n = static_cast<uint32_t>(toc.size() - 1);
  uint32_t sum = 0;
  // The end position is left out of the sum; it counts only towards the length.
  for (uint32_t t = 0; t < n; ++t) sum += DigitSum(SecondsOf(toc[t]));
  const uint32_t length = static_cast<uint32_t>(SecondsOf(toc[n]) - SecondsOf(toc[0]));
  return ((sum % 255) << 24) | (length << 8) | n;
}

std::string fdbBuildQuery(const std::string& hello, const std::string& client, const int32_t* times, int32_t n) {
  const std::vector<Msf> toc = fdbBuildToc(times, n);
  if (toc.empty()) return "";
  char part[64];
  std::snprintf(part, sizeof part, "cmd=cddb+query+%08x+%d+", fdbDiscId(toc), n);
  std::string text = part;
  for (int32_t t = 0; t < n; ++t) {
    // Offsets go out in frames: 3:02 is 3 * 4500 + 2 * 75 = 13650. The example disc's query runs
    // "0d017c02+2+150+13650+380".
    std::snprintf(part, sizeof part, "%d+", toc[t].minutes * 4500 + toc[t].seconds * 75 + toc[t].frames);
    text += part;
  }
  std::snprintf(part, sizeof part, "%d", SecondsOf(toc[n]) - SecondsOf(toc[0]));
  return text + part + "&hello=" + hello + "+" + client + "&proto=4";
}

std::vector<Match> fdbParseQueryReply(const std::string& reply, int max) {
  std::vector<Match> matches;
  int code = 0;
  if (std::sscanf(reply.c_str(), "%d", &code) != 1) return matches;
  const std::vector<std::string> lines = Lines(reply);
  // Splits a line into category, disc id and title at the first two runs of spaces; the title
  // keeps its own spaces. A line lacking one of the three is dropped.
  auto add = [&](const std::string& line) {
    Match m;
    size_t at = 0;
    while (at < line.size() && line[at] != ' ') m.category += line[at++];
    while (at < line.size() && line[at] == ' ') ++at;
    while (at < line.size() && line[at] != ' ') m.discId += line[at++];
    while (at < line.size() && line[at] == ' ') ++at;
    m.title = line.substr(at);
    if (!m.category.empty() && !m.discId.empty() && !m.title.empty()) matches.push_back(m);
  };
  // Code 200 carries its single match on the status line itself, behind the code; 210 and 211 list
  // matches on the following lines up to one that starts with a dot.
  if (code == 200) {
    if (lines.empty()) return matches;
    size_t at = 0;
    while (at < lines[0].size() && lines[0][at] >= '0' && lines[0][at] <= '9') ++at;
    while (at < lines[0].size() && lines[0][at] == ' ') ++at;
    add(lines[0].substr(at));
  } else if (code == 210 || code == 211) {
    for (size_t i = 1; i < lines.size() && static_cast<int>(matches.size()) < max; ++i) {
      if (!lines[i].empty() && lines[i][0] == '.') break;
      if (!lines[i].empty()) add(lines[i]);
    }
  }
  // The loop above already keeps to max; this also holds the single match of code 200 to it.
  if (static_cast<int>(matches.size()) > max) matches.resize(max);
  return matches;
}

bool fdbParseReply(const std::string& reply, mmcommon::IPlaylist* playlist) {
  if (reply.compare(0, 3, "210") != 0 || !playlist) return false;
  const std::vector<std::string> lines = Lines(reply);
  int32_t lastKey = -1, lastKind = -1, maxKey = 0;
  std::string value;
  std::string discArtist;
  bool trackArtists = false;
  // Stores one finished value: key 0 is the disc, key k the track at index k - 1. Text with a
  // slash is split into artist and title.
  auto store = [&](int32_t key, int32_t kind, const std::string& text) {
    if (key < 0 || kind != 0) return;  // extra values are not stored
    std::string artist, title;
    size_t split = std::string::npos;
    // A slash after a space is preferred, so "AC/DC / Back in Black" splits behind "AC/DC". Only
    // without one does the first slash of any kind count.
    for (size_t i = 1; i < text.size(); ++i)
      if (text[i] == '/' && text[i - 1] == ' ') {
        split = i;
        break;
      }
    if (split == std::string::npos) split = text.find('/');
    if (split != std::string::npos) {
      artist = text.substr(0, split);
      while (!artist.empty() && artist.back() == ' ') artist.pop_back();
      if (artist.empty()) return;
      size_t at = split + 1;
      while (at < text.size() && text[at] == ' ') ++at;
      title = text.substr(at);
    } else {
      title = text;
    }
    mmcommon::IMediaItem* item = nullptr;
    if (key > 0) {
      IBcdMM5MediaItem* got = playlist->GetItemAt(key - 1);
      // Tracks the playlist has no item for are ignored, so the items must be added before
      // parsing.
      if (!got) return;
      item = static_cast<mmcommon::IMediaItem*>(got);
      got->Release();  // the playlist keeps it
    }
    if (!artist.empty()) {
      if (key == 0) {
        discArtist = artist;
        playlist->SetField(MM5_FIELD_ARTIST, Wide(artist).c_str());
      } else {
        trackArtists = true;
        item->SetField(MM5_FIELD_ARTIST, Wide(artist).c_str());
      }
    }
    if (!title.empty()) {
      if (key == 0) playlist->SetField(MM5_FIELD_TITLE, Wide(title).c_str());
      else item->SetField(MM5_FIELD_TITLE, Wide(title).c_str());
    }
  };
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    int32_t key = -1, kind = 0;
    if (StartsNoCase(line, "DTITLE")) {
      key = 0;
    } else if (line.compare(0, 6, "TTITLE") == 0) {
      const int32_t n = NumberAfter(line, 6);
      // Titles are numbered from 0 in the reply; the shift by one keeps key 0 free for the disc.
      if (n >= 0) key = n + 1;
    } else if (line.compare(0, 4, "EXTT") == 0) {
      const int32_t n = NumberAfter(line, 4);
      if (n >= 0) key = n + 1, kind = 1;
    }
    if (key < 0) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    size_t at = eq + 1;
    while (at < line.size() && Blank(line[at])) ++at;
    const std::string text = line.substr(at);
    // An empty value neither ends a run of lines with the same key nor raises maxKey.
    if (text.empty()) continue;
    // A long value may be spread over several lines with the same key, so the pieces are joined
    // and stored only when the key or kind changes. The first change passes key -1, which store
    // ignores.
    if (key == lastKey && kind == lastKind) {
      value += text;
    } else {
      store(lastKey, lastKind, value);
      value = text;
      lastKey = key;
      lastKind = kind;
    }
    if (value.size() > 1023) value.resize(1023);
    if (kind == 0 && key > maxKey) maxKey = key;
  }
  // No further line follows to trigger it, so the last value is stored here.
  store(lastKey, lastKind, value);
  // The disc's artist is copied to the tracks only if none of them named its own, up to the
  // highest track that had title text.
  if (!trackArtists && !discArtist.empty())
    for (int32_t key = 1; key <= maxKey; ++key)
      if (IBcdMM5MediaItem* got = playlist->GetItemAt(key - 1)) {
        static_cast<mmcommon::IMediaItem*>(got)->SetField(MM5_FIELD_ARTIST, Wide(discArtist).c_str());
        got->Release();
      }
  return true;
}

std::vector<Server> fdbReadServerList(const std::string& reply) {
  std::vector<Server> servers;
  // A reply without this heading is not a server list and gives no servers.
  if (reply.compare(0, 11, "BCDBSERVERS") != 0) return servers;
  const std::vector<std::string> lines = Lines(reply);
  for (size_t i = 1; i < lines.size(); ++i) {
    // Only the first comma separates the two parts; later ones stay in the second.
    const size_t comma = lines[i].find(',');
    if (comma == std::string::npos) continue;
    Server s{lines[i].substr(0, comma), lines[i].substr(comma + 1)};
    if (!s.description.empty() && !s.address.empty()) servers.push_back(s);
  }
  return servers;
}

namespace {
// Splits "http://host[:port][/path][?query]" into its host, port and the
// rest, which goes out as it stands: the commands' "+" are the protocol's
// own and must not be read as escapes.
bool SplitUrl(const std::string& url, std::string* host, uint16_t* port, std::string* object) {
  if (!StartsNoCase(url, "http://")) return false;
  const size_t start = 7;
  size_t end = url.find_first_of("/?", start);
  if (end == std::string::npos) end = url.size();
  *host = url.substr(start, end - start);
  *port = 80;
  const size_t colon = host->rfind(':');
  // A colon followed by "]" belongs to a bracketed IPv6 address and is no port: "[::1]" keeps port
  // 80, while "[::1]:8080" gives 8080.
  if (colon != std::string::npos && host->find(']', colon) == std::string::npos) {
    const std::string digits = host->substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const long n = std::strtol(digits.c_str(), nullptr, 10);
    if (n < 1 || n > 65535) return false;
    *port = static_cast<uint16_t>(n);
    host->resize(colon);
  }
  *object = url.substr(end);
  if (object->empty() || (*object)[0] != '/') object->insert(0, "/");
  return !host->empty();
}

// One request of a connection: the address read to the end into *body,
// the stop test asked each time more of the reply arrives.
bool fdbDownload(const std::string& url, std::string* body, const std::function<bool()>& stop,
                 const std::string& proxy, int32_t seconds, const Reporter& report) {
    // The callback only appends, so old text must go first. After a failure part of a reply may be
    // left in it.
    body->clear();
  std::string host, object;
  uint16_t port = 0;
  if (!SplitUrl(url, &host, &port, &object)) return false;
  const std::u16string server = kvos::FromAnsi(host), path = kvos::FromAnsi(object);
  // The callback captures nothing and gets its state through the user pointer; this object must
  // therefore live until Get returns.
  struct Sink {
    std::string* body;
    const std::function<bool()>* stop;
  } sink{body, &stop};
  bcHttpConnection http;
  http.SetAgent("BCDAPP");
  http.SetProxy(kvos::ToUtf16(proxy).c_str());
  http.SetCallback(
      [](BCHTTPSTATUS* status, void* user) -> int {
        Sink* s = static_cast<Sink*>(user);
        if (*s->stop && (*s->stop)()) return 0;
        if (status->count && status->data) {
          // Checked before appending, so the body never grows beyond the limit.
          if (s->body->size() + status->count > kMaxReplyBytes) return 0;
          s->body->append(static_cast<const char*>(status->data), status->count);
        }
        return 1;
      },
      &sink);
  http.SetTimeout(uint32_t(seconds) * 1000);
  http.SetReplyTimeout(uint32_t(seconds) * 1000);
  // A lookup's reply is small: one that still trickles in after twice the
  // time-out is no answer either.
  http.SetDeadline(uint32_t(seconds) * 2000);
  if (http.Get(server.c_str(), path.c_str(), port, nullptr)) return true;
  if (report) {
    const std::string where = "The music database server " + host;
    const std::string wait = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    switch (http.GetResultCode()) {
      case BCHTTP_GET_CANCELLED:
        // The user's stop and an oversized reply both end the transfer from the callback; asking
        // the stop test again tells them apart.
        if (stop && stop()) break;  // the user stopped it
        report(where + " sent a reply too large to be one");
        break;
      case BCHTTP_TIMED_OUT:
        report(where + " did not answer within " + wait);
        break;
      case BCHTTP_OPEN_FAILED:
        report(where + " could not be reached within " + wait);
        break;
      default:
        report(where + " gave no usable answer");
    }
  }
  return false;
}
}  // namespace

Downloader fdbOpenInternet(std::function<bool()> stop, const std::string& proxy, int32_t seconds, Reporter report) {
  // Everything is captured by value, so the downloader stays usable after this call's arguments
  // are gone.
  return [stop, proxy, seconds, report](const std::string& url, std::string* body) {
    return fdbDownload(url, body, stop, proxy, seconds, report);
  };
}

// ---------------------------------------------------------------------------

Source::Source(IBcdMM5Notify* notify) : notify_(notify) {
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
  MMCopy(buffer, S(108), MM5_NAME_CCH);
  return true;
}

bool Source::GetID(GUID* guid) {
  if (!guid) return false;
  *guid = mmcommon::ParseGuid(kGuid);
  return true;
}

bool Source::ShowSettings(HWND parent) {
  // The server list comes through the proxy the settings hold as it is
  // asked for (what the dialog shows is not stored before its OK).
  fdbSettingsDialog(parent, this, notify_, [this](std::function<bool()> stop) {
    const Settings settings(notify_);
    return fdbOpenInternet(stop, settings.Proxy(), settings.Timeout());
  });
  return false;
}

void Source::fdbLookupDisc(const int32_t* times, int32_t n, mmcommon::CBcdMM5PlaylistList* list,
                        IBcdMM5CDDVDCallback* callback, const Downloader& download) {
  const std::string query = fdbBuildQuery(kHello, kClient, times, n);
  // The user is asked before the first connection; a refusal leaves the list empty.
  if (query.empty() || (callback && !callback->Ask())) return;
  // The server: the one set, or the first of the link service's list.
  const Settings settings(notify_);
  const int32_t useDefault = settings.Number(u"UseDefaultServer", 1);
  std::string server = kvos::ToUtf8(settings.Text(u"ServerName", u""));
  // The stored server is used only when the default is switched off and a name is set.
  if (useDefault != 0 || server.empty()) {
    if (callback) callback->SetStatus(S(104));
    std::string reply;
    if (!download(kServerListUrl, &reply)) return;
    const std::vector<Server> servers = fdbReadServerList(reply);
    if (servers.empty()) return;
    server = servers[0].address;
  }
  if (callback) callback->SetStatus(S(106));
  std::string reply;
  if (!download(server + "?" + query, &reply)) return;
  const std::vector<Match> matches = fdbParseQueryReply(reply, kMaxMatches);
  // The server is stored only once it has returned a match.
  if (!matches.empty() && notify_) notify_->WriteSetting(u"ServerName", kvos::ToUtf16(server).c_str());
  for (size_t i = 0; i < matches.size(); ++i) {
    if (callback) {
      char text[64];
      std::snprintf(text, sizeof text, "Reading playlist %d", static_cast<int>(i + 1));
      callback->SetStatus(kvos::ToUtf16(text).c_str());
    }
    // Starts with this function's own reference. AddPlaylist adds the list's, so the Release at
    // the end of the loop destroys a playlist whose entry could not be read.
    auto* playlist = new mmcommon::IPlaylist(notify_);
    for (int32_t k = 0; k < n; ++k) {
      mmcommon::IMediaItem* item = playlist->AddNewItem();
      // Rounds to whole seconds, in 64 bits so the addition cannot overflow: 185500 ms becomes 186
      // seconds, shown as 3 minutes 6.
      const int32_t seconds = static_cast<int32_t>((int64_t(times[k]) + 500) / 1000);
      char16_t time[32];
      MMFormatPlaytime(time, 32, seconds / 60, seconds % 60);
      item->SetField(MM5_FIELD_PLAYTIME, time);
    }
    std::string entry;
    if (download(server + "?cmd=cddb+read+" + matches[i].category + "+" + matches[i].discId + "&hello=" + kHello +
                     "+" + kClient + "&proto=4",
                 &entry) &&
        fdbParseReply(entry, playlist))
      list->AddPlaylist(playlist);
    playlist->Release();
  }
}

IBcdMM5PlaylistList* Source::GetPlaylists(const char16_t*, const int32_t* times, int32_t count,
                                          IBcdMM5CDDVDCallback* callback) {
  // times must hold count + 1 values, the extra one being the first track's start.
  if (!times || count <= 0 || count > 99) return nullptr;
  auto* list = new mmcommon::CBcdMM5PlaylistList(this);
  // The connection goes through the proxy set, else directly.
  // A request that fails says why in the lookup's status.
  const Settings settings(notify_);
  // A true answer from KeepAlive stops the transfer; without a callback nothing does but the time
  // limits and the size limit.
  fdbLookupDisc(times, count, list, callback,
                fdbOpenInternet([callback] { return callback ? callback->KeepAlive() : false; }, settings.Proxy(),
                                settings.Timeout(), [callback](const std::string& text) {
                                  if (callback) callback->SetStatus(kvos::ToUtf16(text).c_str());
                                }));
  // The caller receives the list's first reference; a lookup that failed or found nothing gives an
  // empty list, not null.
  return list;
}

}  // namespace freedb
