// The freedb lookup: the disc id and query of a table of contents, query
// and read replies, the server list, and whole lookups over a downloader
// that answers from a table of addresses; the server and proxy settings
// and their dialogs, answered by script. The disc id is also compared with
// python3-libdiscid's over a table of tables of contents and random ones.
#include "freedb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "fakenotify.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"

namespace {

using freedb::Source;

// A null pointer becomes readable text, so a comparison fails with a message instead of crashing.
std::string S(const char16_t* s) { return s ? kvos::ToUtf8(s) : "(null)"; }

// "(none)" means that the playlist has no such field, which keeps it apart from a field that is
// there but empty.
std::string Field(IBcdMM5Playlist* p, const char16_t* name) {
  char16_t buffer[256] = {};
  return p->GetField(name, buffer, 256) ? S(buffer) : "(none)";
}
std::string Field(IBcdMM5MediaItem* i, const char16_t* name) {
  char16_t buffer[256] = {};
  return i->GetField(name, buffer, 256) ? S(buffer) : "(none)";
}

TEST(FreedbQuery, DiscIdOffsetsAndQueryText) {
  // Track lengths in milliseconds, followed by one more entry, the start of the first track. The
  // tracks thus begin at 2, 202 and 382 seconds and the disc ends at 622, so an array for n tracks
  // needs n + 1 entries.
  const int32_t times[] = {200000, 180000, 240000, 2000};
  const auto toc = freedb::fdbBuildToc(times, 3);
  ASSERT_EQ(toc.size(), 4u);
  // The digit sums of 2, 202 and 382 are 2, 4 and 13, together 19 or 0x13. The length is 622 - 2 =
  // 620 seconds or 0x26c, and the last byte is the track count, 3.
  EXPECT_EQ(freedb::fdbDiscId(toc), 0x13026c03u);
  // After the id come the track count, each start in frames at 75 to the second (202 * 75 = 15150)
  // and the length of 620 seconds.
  EXPECT_EQ(freedb::fdbBuildQuery("cddb+host", "Korvaline+4.0", times, 3),
            "cmd=cddb+query+13026c03+3+150+15150+28650+620&hello=cddb+host+Korvaline+4.0&proto=4");
  // The table in the layout of a READ TOC reply: first and last track,
  // then minutes, seconds and frames in bytes 5-7 of each descriptor.
  const auto bytes = freedb::fdbTocBytes(toc);
  // Four bytes of header and 100 descriptors of eight bytes, enough for 99 tracks and the
  // lead-out. The size stays the same for a disc of three tracks.
  ASSERT_EQ(bytes.size(), 804u);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[3], 3);
  // The first descriptor takes bytes 4 to 11 and holds the start at 0 minutes, 2 seconds, 0
  // frames.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 12)),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 2, 0}));
  EXPECT_EQ(bytes[4 + 3 * 8 + 5], 10);  // lead-out 10:22
  EXPECT_EQ(bytes[4 + 3 * 8 + 6], 22);
  // Frames round to the nearest and can reach 75.
  const int32_t odd[] = {1000, 999};
  // 999 ms are 74.925 frames, which round to 75. The value is kept as it is and not carried into
  // the next second.
  EXPECT_EQ(freedb::fdbBuildToc(odd, 1)[0].frames, 75);
  EXPECT_TRUE(freedb::fdbBuildToc(odd, 0).empty());
}

// The disc id restated from the protocol's own description, compared over
// random tables: the digit sums of the track starts in seconds, the
// length in seconds, the track count.
TEST(FreedbQuery, DiscIdAgreesWithModelOverRandomTables) {
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {7u, 8u, fresh}) {
    std::printf("disc id seed %u\n", seed);
    std::mt19937 rng(seed);
    const int n = 1 + rng() % 99;
    std::vector<int32_t> times;
    // Lengths from 20 to just under 620 seconds. Even 99 of the longest stay below 61,380 seconds,
    // so the disc length fits the 16 bits it has in the id.
    for (int i = 0; i < n; ++i) times.push_back(static_cast<int32_t>(20000 + rng() % 600000));
    // The entry after the last track, the start of the first one, matches the 2000 that the model
    // begins with.
    times.push_back(2000);
    uint32_t sum = 0;
    int64_t at = 2000;
    for (int i = 0; i < n; ++i) {
      // Adds the decimal digits of the start in whole seconds, lowest first: 382 gives 2 + 8 + 3 =
      // 13.
      for (int64_t s = at / 1000; s > 0; s /= 10) sum += s % 10;
      at += times[i];
    }
    // The sum began at the lead-in, so its two seconds are taken off again.
    const uint32_t length = static_cast<uint32_t>(at / 1000 - 2);
    // The digit sum is reduced modulo 255, not 256, so the top byte never becomes 0xFF.
    const uint32_t want = ((sum % 255) << 24) | (length << 8) | uint32_t(n);
    SCOPED_TRACE(seed);
    EXPECT_EQ(freedb::fdbDiscId(freedb::fdbBuildToc(times.data(), n)), want);
  }
}

// Tables of contents as sector offsets (lead-in included): each track's
// start, then the lead-out.
using Sectors = std::vector<int32_t>;

// There are 75 sectors to a second and 4500 to a minute: 15150 gives 3 minutes, 22 seconds and 0
// frames.
freedb::Msf MsfOf(int32_t sectors) { return {sectors / 4500, sectors / 75 % 60, sectors % 75}; }

// All tables are gathered first and given to a single python process, one per line. It prints one
// id per line in the same order, which is how the answers are matched to the tables at the end.
TEST(FreedbQuery, DiscIdAgreesWithLibdiscid) {
  std::vector<Sectors> tocs = {
      {150, 20000},                        // one track
      {150, 15150, 28650, 46650},          // three
      {182, 20000, 40000, 60000},          // the first track not at 2 s
      {150, 224, 299, 374},                // tracks of a second
      {150, 33000, 359849},                // nearly 80 minutes
      {32999, 33000, 33075, 33150},        // the first track at 7:20, digit sums of 4 4 4
  };
  // libdiscid takes discs up to 90 minutes (405,000 sectors).
  Sectors many = {150};  // 99 tracks whose digit sums pass 255
  // The last track starts at 150 + 98 * 3989 = 391,072 and the lead-out is at 394,072, still
  // within the limit above.
  for (int i = 1; i < 99; ++i) many.push_back(many.back() + 3989);
  many.push_back(many.back() + 3000);
  tocs.push_back(many);
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {11u, 12u, fresh}) {
    std::printf("libdiscid comparison seed %u\n", seed);
    std::mt19937 rng(seed);
    for (int k = 0; k < 10; ++k) {
      const int n = 1 + rng() % 99;
      // About one disc in four may start later than sector 150, by up to 1999 sectors.
      Sectors toc = {static_cast<int32_t>(150 + (rng() % 4 ? 0 : rng() % 2000))};
      // Each track lasts at least a second. The bound shrinks as the track count grows, which
      // keeps every lead-out below 399,500 sectors and so within what libdiscid takes.
      for (int i = 0; i < n; ++i) toc.push_back(toc.back() + static_cast<int32_t>(75 + rng() % (390000 / n)));
      tocs.push_back(toc);
    }
  }
  // A TMPDIR that is set but empty is treated as not set.
  const char* tmp = getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  // The fresh number in both names makes it unlikely that two runs at the same time write to the
  // same files.
  const std::string input = dir + "/discid." + std::to_string(fresh) + ".txt";
  const std::string script = dir + "/discid." + std::to_string(fresh) + ".py";
  {
    // The inner block closes the stream, so the whole text is on disk before python opens it.
    std::ofstream out(input);
    for (const Sectors& toc : tocs) {
      // First track, last track and lead-out, then the starts, in the order in which the script
      // passes them to put(). The first table becomes "1 1 20000 150".
      out << 1 << ' ' << toc.size() - 1 << ' ' << toc.back();
      // Stops before the last element, the lead-out, which is already written.
      for (size_t i = 0; i + 1 < toc.size(); ++i) out << ' ' << toc[i];
      out << '\n';
    }
  }
  std::ofstream(script) << R"(import sys, libdiscid
for line in open(sys.argv[1]):
    v = [int(x) for x in line.split()]
    print(libdiscid.put(v[0], v[1], v[2], v[3:]).freedb_id)
)";
  FILE* p = popen(("/usr/bin/python3 '" + script + "' '" + input + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  // Reads until the pipe ends before pclose, so that python is not cut off while it still prints.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // An import that fails ends python with a status other than 0, hence the hint in the message.
  ASSERT_EQ(pclose(p), 0) << "python3-libdiscid is needed (tools/debian-packages.txt)";
  std::remove(input.c_str());
  std::remove(script.c_str());
  std::istringstream lines(out);
  for (const Sectors& toc : tocs) {
    std::string line;
    // Fewer lines than tables is a failure too, not a shorter comparison.
    ASSERT_TRUE(std::getline(lines, line));
    std::vector<freedb::Msf> msf;
    for (int32_t s : toc) msf.push_back(MsfOf(s));
    char ours[16];
    // Eight digits with leading zeros, because the ids are compared as text.
    std::snprintf(ours, sizeof ours, "%08x", freedb::fdbDiscId(msf));
    EXPECT_EQ(ours, line) << "tracks " << toc.size() - 1 << " from " << toc.front() << " to " << toc.back();
  }
}

// Code 200 carries its match in the status line itself, while 210 and 211 list theirs in the lines
// below, up to a lone dot or the end of the text. An entry without a title is dropped, and any
// other reply gives an empty list.
TEST(FreedbReplies, QueryRepliesByCode) {
  struct Case {
    const char* what;
    std::string reply;
    std::vector<std::string> ids;
  } cases[] = {
      {"exact", "200 rock 13026c03 Band / Album\r\n", {"13026c03"}},
      {"211 two", "211 close matches\r\nrock 1 Band / A\r\nmisc 2 Band / B\r\n.\r\nrock 3 after / dot\r\n", {"1", "2"}},
      {"210 without dot", "210 found\nrock 5 X / Y\nrock 6 Z", {"5", "6"}},
      {"202", "202 No match\r\n", {}},
      {"no title", "200 rock 13026c03\r\n", {}},
      {"garbage", "hello", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> ids;
    for (const auto& m : freedb::fdbParseQueryReply(c.reply, 10)) ids.push_back(m.discId);
    EXPECT_EQ(ids, c.ids);
  }
  std::string many = "211 many\n";
  for (int i = 0; i < 15; ++i) many += "rock " + std::to_string(i) + " t\n";
  // Fifteen entries are offered, and the second argument caps the result at ten.
  EXPECT_EQ(freedb::fdbParseQueryReply(many, 10).size(), 10u);
  // Several spaces between the fields count as one, and none of them ends up in the category or
  // the title.
  const auto m = freedb::fdbParseQueryReply("200 rock  13026c03   Band / Album\r\n", 10);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].category, "rock");
  EXPECT_EQ(m[0].title, "Band / Album");
}

// Expected texts are in the form that Field returns, so "(none)" stands for a field that must not
// be set.
struct ReadCase {
  const char* what;
  std::string reply;
  std::string artist, title;
  std::vector<std::pair<std::string, std::string>> tracks;  // artist, title
};

TEST(FreedbReplies, ReadRepliesFillThePlaylist) {
  // A title without an artist takes the disc's ("Band"), except on the "Various" disc, and tracks
  // without a title get neither. Repeated keys are joined with nothing between them, "Al" and
  // "bum" to "Album". A slash splits with or without spaces, but an empty side leaves both fields
  // unset. Without a slash the whole text is the title, and TTITLE7 is ignored on a playlist of
  // three.
  const ReadCase cases[] = {
      {"various", "210 rock 1\r\nDTITLE=Various / Best Of\r\nTTITLE0=Singer A / Song One\r\nTTITLE1=Two\r\n",
       "Various", "Best Of", {{"Singer A", "Song One"}, {"(none)", "Two"}, {"(none)", "(none)"}}},
      {"disc artist", "210 rock 1\nDTITLE=Band / Album\nTTITLE0=Song\nTTITLE1=Other\nTTITLE2=Last\nEXTD=x\n", "Band",
       "Album", {{"Band", "Song"}, {"Band", "Other"}, {"Band", "Last"}}},
      {"joined", "210 rock 1\nDTITLE=Band / Al\nDTITLE=bum\nTTITLE0=Very long \nTTITLE0=title\nEXTT0=x\n", "Band",
       "Album", {{"Band", "Very long title"}, {"(none)", "(none)"}, {"(none)", "(none)"}}},
      {"empty artist", "210 rock 1\nDTITLE= / Nothing\nTTITLE2=/x\nTTITLE1=a/b\n", "(none)", "(none)",
       {{"(none)", "(none)"}, {"a", "b"}, {"(none)", "(none)"}}},
      {"track beyond", "210 rock 1\nDTITLE=Solo\nTTITLE7=Hidden\n", "(none)", "Solo",
       {{"(none)", "(none)"}, {"(none)", "(none)"}, {"(none)", "(none)"}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    mmcommon::IPlaylist playlist(nullptr);
    // The items must be there before parsing, since the reply only fills existing ones.
    for (int i = 0; i < 3; ++i) playlist.AddNewItem();
    ASSERT_TRUE(freedb::fdbParseReply(c.reply, &playlist));
    EXPECT_EQ(Field(&playlist, MM5_FIELD_ARTIST), c.artist);
    EXPECT_EQ(Field(&playlist, MM5_FIELD_TITLE), c.title);
    for (int i = 0; i < 3; ++i) {
      IBcdMM5MediaItem* item = playlist.GetItemAt(i);
      EXPECT_EQ(Field(item, MM5_FIELD_ARTIST), c.tracks[i].first) << i;
      EXPECT_EQ(Field(item, MM5_FIELD_TITLE), c.tracks[i].second) << i;
      // GetItemAt hands out a reference that the caller has to give back.
      item->Release();
    }
  }
  mmcommon::IPlaylist playlist(nullptr);
  // An error code is reported by the return value, so a lookup can tell it from an entry with
  // little in it.
  EXPECT_FALSE(freedb::fdbParseReply("401 no such entry\n", &playlist));
}

TEST(FreedbReplies, ServerList) {
  // The first line must be the BCDBSERVERS mark, or the list is empty, as the last check shows.
  // Lines without a comma or without a description are skipped, and a lone CR ends a line as well.
  // Only the first comma separates, so the second address keeps its ",x".
  const auto servers =
      freedb::fdbReadServerList("BCDBSERVERS\r\nno comma here\r\n,empty description\r\n\r\nMain,http://a/cddb\rSecond,"
                                "http://b/cddb,x\n");
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].address, "http://a/cddb");
  EXPECT_EQ(servers[1].address, "http://b/cddb,x");
  EXPECT_TRUE(freedb::fdbReadServerList("SERVERS\nMain,http://a\n").empty());
}

// Answers a lookup in place of the user. yes decides whether it may go ahead, and the status texts
// are kept in order for the checks.
struct Answers : IBcdMM5CDDVDCallback {
  bool yes = true;
  std::vector<std::string> status;
  void SetStatus(const char16_t* text) override { status.push_back(S(text)); }
  bool KeepAlive() override { return false; }
  bool Ask() override { return yes; }
  void SetProgress(int32_t) override {}
};

TEST(FreedbLookup, WholeLookupsOverATableOfAddresses) {
  const int32_t times[] = {200000, 180000, 240000, 2000};
  // The keys are complete addresses, so a request that differs in a single character is not found
  // and counts as a failed download. The chain is the server list, then the query, then one read
  // for each match.
  std::map<std::string, std::string> web = {
      {freedb::kServerListUrl, "BCDBSERVERS\nMain,http://cddb.test/cgi\n"},
      {"http://cddb.test/cgi?cmd=cddb+query+13026c03+3+150+15150+28650+620&hello=cddb+kvl.brindlecove.example+"
       "Korvaline+4.0&proto=4",
       "211 close\nrock 13026c03 Band / Album\nmisc 13026c03 Other / Disc\nrock 99 Bad / Entry\n.\n"},
      {"http://cddb.test/cgi?cmd=cddb+read+rock+13026c03&hello=cddb+kvl.brindlecove.example+Korvaline+4.0&proto=4",
       "210 rock 13026c03\nDTITLE=Band / Album\nTTITLE0=One\nTTITLE1=Two\nTTITLE2=Three\n.\n"},
      {"http://cddb.test/cgi?cmd=cddb+read+misc+13026c03&hello=cddb+kvl.brindlecove.example+Korvaline+4.0&proto=4",
       "210 misc 13026c03\nDTITLE=Other / Disc\n"},
      {"http://cddb.test/cgi?cmd=cddb+read+rock+99&hello=cddb+kvl.brindlecove.example+Korvaline+4.0&proto=4",
       "401 not found\n"},
  };
  std::vector<std::string> asked;
  // Each address is noted before it is looked up, so failed requests appear in asked too.
  const freedb::Downloader download = [&](const std::string& url, std::string* body) {
    asked.push_back(url);
    auto it = web.find(url);
    if (it == web.end()) return false;
    *body = it->second;
    return true;
  };
  FakeNotify notify;
  Source source(&notify);
  Answers answers;
  mmcommon::CBcdMM5PlaylistList list(&source);
  source.fdbLookupDisc(times, 3, &list, &answers, download);
  ASSERT_EQ(list.GetCount(), 2);  // the third entry's read fails
  IBcdMM5Playlist* first = list.GetPlaylist(0);
  EXPECT_EQ(Field(first, MM5_FIELD_TITLE), "Album");
  IBcdMM5MediaItem* item = nullptr;
  ASSERT_TRUE(first->GetItem(2, &item));
  EXPECT_EQ(Field(item, MM5_FIELD_TITLE), "Three");
  EXPECT_EQ(Field(item, MM5_FIELD_ARTIST), "Band");
  // The third track's 240000 ms from the table of contents; the reply itself holds no times.
  EXPECT_EQ(Field(item, MM5_FIELD_PLAYTIME), "4:00");
  item->Release();
  first->Release();
  // The server taken from the list is written to the settings. The second lookup depends on this,
  // as it sets no server name itself.
  EXPECT_EQ(S(notify.settings[u"ServerName"].c_str()), "http://cddb.test/cgi");
  EXPECT_EQ(answers.status.front(), "Reading server list");

  // With a server set and the default off, the list is not asked for.
  notify.settings[u"UseDefaultServer"] = u"0";
  asked.clear();
  mmcommon::CBcdMM5PlaylistList again(&source);
  source.fdbLookupDisc(times, 3, &again, &answers, download);
  EXPECT_EQ(again.GetCount(), 2);
  // rfind with position 0 can match only at the very start, so this tests a prefix: the first
  // request is already the query.
  EXPECT_EQ(asked.front().rfind("http://cddb.test/cgi?cmd=cddb+query", 0), 0u);

  // The user's no: nothing is downloaded.
  answers.yes = false;
  asked.clear();
  mmcommon::CBcdMM5PlaylistList none(&source);
  source.fdbLookupDisc(times, 3, &none, &answers, download);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_TRUE(asked.empty());
  // Called with a track count of 0 and the answer still no, it gives a null pointer rather than an
  // empty list.
  EXPECT_EQ(source.GetPlaylists(u"/", times, 0, &answers), nullptr);
}

}  // namespace

namespace {

using Map = std::map<std::u16string, std::u16string>;

// Text that is not a number gives the default passed to Number, so "x1" becomes port 80. Proxy
// joins the server and that port, and stays empty without a server even when a port is set.
TEST(FreedbSettings, NumbersAndProxyReadBack) {
  struct Case {
    const char* name;
    Map settings;
    int32_t useDefault, port;
    std::string proxy;
  } const cases[] = {
      {"nothing set", {}, 1, 80, ""},
      {"set", {{u"UseDefaultServer", u"0"}, {u"ProxyServer", u"proxy.lan"}, {u"ProxyPort", u"3128"}}, 0, 3128,
       "proxy.lan:3128"},
      {"not numbers", {{u"UseDefaultServer", u"no"}, {u"ProxyServer", u"p"}, {u"ProxyPort", u"x1"}}, 1, 80, "p:80"},
      {"port without a proxy", {{u"ProxyPort", u"8080"}}, 1, 8080, ""},
  };
  for (const Case& c : cases) {
    FakeNotify notify;
    notify.settings = c.settings;
    const freedb::Settings settings(&notify);
    EXPECT_EQ(settings.Number(u"UseDefaultServer", 1), c.useDefault) << c.name;
    EXPECT_EQ(settings.Number(u"ProxyPort", 80), c.port) << c.name;
    EXPECT_EQ(settings.Proxy(), c.proxy) << c.name;
  }
}

// The settings dialog and the server list over a link service answered
// from a table: what each scripted visit leaves in the settings.
TEST(FreedbSettings, DialogsWriteOnOkOnly) {
  // Only Alpha and Beta have both a description and an address, so they are entries 0 and 1 of the
  // dialog, and entry 2 is past the end.
  const std::string list = "BCDBSERVERS\r\nAlpha,http://a/cgi\r\nno comma\r\n,http://empty/cgi\r\nBeta,http://b/cgi\r\n";
  // What OK leaves behind when nothing was changed: all four keys are written, even those that
  // were not there before.
  const Map written = {{u"UseDefaultServer", u"1"}, {u"ServerName", u""}, {u"ProxyServer", u""}, {u"ProxyPort", u"80"}};
  // Takes the map by value, so written stays as it is for the other cases; the changes replace or
  // add keys in the copy.
  auto with = [&](Map m, const Map& changes) {
    for (const auto& [k, v] : changes) m[k] = v;
    return m;
  };
  // Each script line answers one dialog, 101 for the settings and 102 for the server list. In 101,
  // control 3 ends up in ServerName, 5 in UseDefaultServer, 8 in ProxyServer and 10 in ProxyPort,
  // and pressing 1001 opens the list. There, "set 2 1" picks entry 1, Beta. Accepting a server in
  // the list also turns the default server off, but nothing is stored until 101 is closed with OK.
  struct Case {
    const char* name;
    Map before;
    std::string script;
    std::string reply;  // the link service's answer; empty: none
    Map after;
  } const cases[] = {
      {"OK keeps what it showed", {}, "dialog 101: ok", "", written},
      {"typed values",
       {},
       "dialog 101: set 5 0; text 3 http://mine/cgi; text 8 proxy.lan; text 10 3128; ok",
       "",
       with(written, {{u"UseDefaultServer", u"0"}, {u"ServerName", u"http://mine/cgi"}, {u"ProxyServer", u"proxy.lan"},
                      {u"ProxyPort", u"3128"}})},
      {"a port that is no number is not written",
       {{u"ProxyPort", u"8080"}},
       "dialog 101: text 10 abc; ok",
       "",
       with(written, {{u"ProxyPort", u"8080"}})},
      {"Cancel writes nothing",
       {{u"ServerName", u"http://x/cgi"}},
       "dialog 101: set 5 0; text 3 http://y/cgi; text 8 p; cancel",
       "",
       {{u"ServerName", u"http://x/cgi"}}},
      {"the server in use is preselected, whatever its case",
       {{u"ServerName", u"HTTP://B/CGI"}},
       "dialog 101: press 1001; ok\ndialog 102: ok",
       list,
       with(written, {{u"UseDefaultServer", u"0"}, {u"ServerName", u"http://b/cgi"}})},
      {"the first server when the one in use is not listed",
       {{u"ServerName", u"http://gone/cgi"}},
       "dialog 101: press 1001; ok\ndialog 102: ok",
       list,
       with(written, {{u"UseDefaultServer", u"0"}, {u"ServerName", u"http://a/cgi"}})},
      {"a server picked in the list; the lines without both parts are not listed",
       {},
       "dialog 101: press 1001; ok\ndialog 102: set 2 1; ok",
       list,
       with(written, {{u"UseDefaultServer", u"0"}, {u"ServerName", u"http://b/cgi"}})},
      {"an entry past the list is no choice",
       {},
       "dialog 101: press 1001; ok\ndialog 102: set 2 2; ok",
       list,
       written},
      {"a server picked, then the settings cancelled",
       {{u"ServerName", u"http://x/cgi"}},
       "dialog 101: press 1001; cancel\ndialog 102: set 2 0; ok",
       list,
       {{u"ServerName", u"http://x/cgi"}}},
      {"an unanswered list takes its default, OK",
       {},
       "dialog 101: press 1001; ok",
       list,
       with(written, {{u"UseDefaultServer", u"0"}, {u"ServerName", u"http://a/cgi"}})},
      {"the list cancelled", {}, "dialog 101: press 1001; ok\ndialog 102: set 2 1; cancel", list, written},
      {"a refused list leaves OK off", {}, "dialog 101: press 1001; ok\ndialog 102: ok", "SERVERS\r\nA,http://a\r\n",
       written},
      {"a failed download leaves OK off", {}, "dialog 101: press 1001; ok\ndialog 102: ok", "", written},
  };
  for (const Case& c : cases) {
    FakeNotify notify;
    notify.settings = c.before;
    std::vector<std::string> asked;
    bool stopAsked = false;
    const freedb::Connector connect = [&](std::function<bool()> stop) -> freedb::Downloader {
      // stop is captured by copy because it is a parameter of the outer lambda and is gone by the
      // time the returned downloader runs. The rest belongs to the loop body and outlives the
      // dialog, so references will do.
      return [&, stop](const std::string& url, std::string* body) {
        asked.push_back(url);
        stopAsked = stop();  // the dialog is still there to answer
        if (c.reply.empty()) return false;
        *body = c.reply;
        return true;
      };
    };
    // Drops lines that an earlier case may have left unused, which would otherwise answer this
    // one's dialogs.
    gxScriptClear();
    std::string rest = c.script;
    // Adds each line that ends in a newline and cuts it off the front. The last line has none and
    // is added after the loop.
    for (size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1))
      ASSERT_TRUE(gxScriptAdd(rest.substr(0, end).c_str())) << c.name;
    ASSERT_TRUE(gxScriptAdd(rest.c_str())) << c.name;
    freedb::fdbSettingsDialog(HWND(), nullptr, &notify, connect);
    // The whole map is compared, so a key written without need fails as well as one that is
    // missing.
    EXPECT_EQ(notify.settings, c.after) << c.name;
    // Every scripted line must have been used, which shows that the expected dialogs did open,
    // even where the settings stay unchanged.
    EXPECT_EQ(gxScriptPending(), 0u) << c.name;
    // Opening the list fetches it exactly once, from the fixed address; the other scripts must
    // cause no download at all.
    const bool listed = c.script.find("press 1001") != std::string::npos;
    EXPECT_EQ(asked, listed ? std::vector<std::string>{freedb::kServerListUrl} : std::vector<std::string>{})
        << c.name;
    EXPECT_FALSE(stopAsked) << c.name;
  }
  // Leaves no scripted answers behind for the tests that follow.
  gxScriptClear();
}

// The source offers its settings; its dialog answers false whatever the
// user chose, and what was chosen is kept.
TEST(FreedbSettings, SourceShowsTheDialog) {
  FakeNotify notify;
  Source source(&notify);
  EXPECT_TRUE(source.HasSettings());
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 101: text 8 proxy.lan; ok"));
  EXPECT_FALSE(source.ShowSettings(HWND()));
  // The return value does not tell OK from Cancel, so the stored setting is the proof that the
  // dialog was shown and accepted.
  EXPECT_EQ(S(notify.settings[u"ProxyServer"].c_str()), "proxy.lan");
  gxScriptClear();
}

}  // namespace
