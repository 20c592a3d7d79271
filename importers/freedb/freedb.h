// Audio discs looked up in a freedb (CDDB) database over HTTP: the disc id
// and frame offsets from the track times, the query and read commands, the
// replies turned into playlists, and the server list of the link service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mmcommon.h"

namespace freedb {

extern const mmcommon::StringEntry kStrings[];
constexpr const char* kGuid = "{F1025652-3B4E-4765-B2A8-D2511D81F3B8}";
// The link service's list of freedb servers.
constexpr const char* kServerListUrl =
    "http://links.brindlecove.example/swlinks/links.php?appdesc=kvl6&base=freedbserver&version=5.0.509.0";
constexpr const char* kHello = "cddb+kvl.brindlecove.example";
constexpr const char* kClient = "Korvaline+4.0";
constexpr int kMaxMatches = 10;
// Replies larger than this are cut off (a reply never needs more).
constexpr size_t kMaxReplyBytes = 1u << 20;

// One start address of the disc table: minutes, seconds, frames.
struct Msf {
  int32_t minutes, seconds, frames;
};
// The n + 1 start addresses (the last one the lead-out) of n tracks whose
// lengths in milliseconds are times[0..n-1], the first starting at
// times[n] milliseconds.
std::vector<Msf> fdbBuildToc(const int32_t* times, int32_t n);
// The disc table laid out as a CD READ TOC reply with MSF addresses (804
// bytes).
std::vector<uint8_t> fdbTocBytes(const std::vector<Msf>& toc);
uint32_t fdbDiscId(const std::vector<Msf>& toc);
// "cmd=cddb+query+<id>+<n>+<offsets>+<seconds>&hello=<hello>+<client>&proto=4".
std::string fdbBuildQuery(const std::string& hello, const std::string& client, const int32_t* times, int32_t n);

struct Match {
  std::string category, discId, title;
};
std::vector<Match> fdbParseQueryReply(const std::string& reply, int max);
// Fills the playlist (whose n items exist already) from a read reply;
// false unless the reply begins with "210".
bool fdbParseReply(const std::string& reply, mmcommon::IPlaylist* playlist);

struct Server {
  std::string description, address;
};
// The servers of a link-service reply; none unless it begins with
// "BCDBSERVERS".
std::vector<Server> fdbReadServerList(const std::string& reply);

// Downloads an address into *body; false on any failure or when stop()
// answers true meanwhile.
using Downloader = std::function<bool(const std::string& url, std::string* body)>;
// The longest wait of a request, in seconds, when "Timeout" sets none.
constexpr int32_t kDefaultTimeout = 30;
// What a connection tells the user of a request that failed.
using Reporter = std::function<void(const std::string& text)>;
// Opens a connection whose requests go with the agent "BCDAPP" through the
// proxy "host:port", or directly (never through the environment's proxy)
// for an empty proxy; its downloader runs one request each call. Each wait
// (for the connection, for more of the answer) lasts at most seconds; a
// request that fails other than by stop() is told to report, when given.
Downloader fdbOpenInternet(std::function<bool()> stop, const std::string& proxy, int32_t seconds = kDefaultTimeout,
                           Reporter report = nullptr);
// The downloader of one connection, made for the stop test its caller runs
// between checks.
using Connector = std::function<Downloader(std::function<bool()> stop)>;

// The importer's settings, numbers read back with "%d" (the default when
// the text is missing or not a number).
struct Settings {
  explicit Settings(IBcdMM5Notify* notify) : notify_(notify) {}
  std::u16string Text(const char16_t* key, const char16_t* fallback) const;
  int32_t Number(const char16_t* key, int32_t fallback) const;
  bool Write(const char16_t* key, const std::u16string& value) const;
  // The proxy of a connection: "ProxyServer:ProxyPort", empty for none.
  std::string Proxy() const;
  // The longest wait of a request in seconds: "Timeout", from 1 to 600
  // (kDefaultTimeout when missing or out of that range).
  int32_t Timeout() const;

 private:
  IBcdMM5Notify* notify_;
};

// Dialog numbers and the settings dialog's controls.
enum : uint32_t { kSettingsDialog = 101, kServerListDialog = 102 };
enum : int32_t {
  kServerEdit = 1000,
  kServersButton = 1001,
  kUseDefaultCheck = 1002,
  kProxyEdit = 1004,
  kPortEdit = 1005,
  kServerList = 1006,
  kReadingLabel = 1007,
};
// Runs the settings dialog over the importer's settings (written on OK
// only); true when it was confirmed. The server list is downloaded through
// connect.
bool fdbSettingsDialog(HWND parent, IBcdMM5CDDVD* source, IBcdMM5Notify* notify, const Connector& connect);

class Source final : public IBcdMM5CDDVD {
 public:
  explicit Source(IBcdMM5Notify* notify);
  virtual ~Source();
  int AddRef() override { return ++refs_; }
  int Release() override;
  IBcdMM5PlaylistList* GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t count,
                                    IBcdMM5CDDVDCallback* callback) override;
  bool GetName(char16_t* buffer) override;
  bool GetID(GUID* guid) override;
  bool HasSettings() override { return true; }
  // The settings dialog; false whatever the user chose.
  bool ShowSettings(HWND parent) override;

  // The lookup with a given way to download (tests).
  void fdbLookupDisc(const int32_t* times, int32_t n, mmcommon::CBcdMM5PlaylistList* list,
                  IBcdMM5CDDVDCallback* callback, const Downloader& download);

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
};

}  // namespace freedb
