// The Windows Media Player importer against a player of the test's own (a
// small library behind the importer's interface of the player's object):
// registration by version, the tree and its refill on library events,
// playlists, tracks, disc lookups and pictures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakenotify.h"
#include "kvos/utf.h"
#include "wmp.h"

namespace {

using namespace wmp;

std::string U8(const std::u16string& s) { return kvos::ToUtf8(s); }

// Every call the importer makes on the player, as "Interface::operation(arguments)".
std::vector<std::string> g_calls;
// Entries are kept in the order of the calls. The table test empties the record before each row
// and then searches it, so the exact wording here is part of what that test expects.
void Log(const std::string& call) { g_calls.push_back(call); }
// Turns an identifier into the short name used in the record. An identifier missing from the list
// becomes "other", so a new interface needs its line here before a row can expect it by name.
std::string IidName(const GUID& iid) {
  if (SameIid(iid, IID_IUnknown)) return "IUnknown";
  if (SameIid(iid, IID_IWMPCore)) return "IWMPCore";
  if (SameIid(iid, IID_IWMPCore3)) return "IWMPCore3";
  if (SameIid(iid, IID_IWMPMedia3)) return "IWMPMedia3";
  if (SameIid(iid, IID_IWMPMetadataPicture)) return "IWMPMetadataPicture";
  if (SameIid(iid, IID_IConnectionPointContainer)) return "IConnectionPointContainer";
  if (SameIid(iid, DIID__WMPOCXEvents)) return "_WMPOCXEvents";
  return "other";
}

// Base of the test's objects: implements the counting and the identity query for one interface I.
// An object starts with one reference, which belongs to whoever made it with new, and deletes
// itself when the count reaches zero.
template <class I>
struct Obj : I {
  int refs = 1;
  // Answers itself as IUnknown only; objects with more say so.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    // The out pointer is already null at this point, so a refused query leaves the caller with
    // null and no reference to give back.
    if (!SameIid(iid, IID_IUnknown)) return kNoInterface;
    *out = static_cast<I*>(this);
    AddRef();
    return kOk;
  }
  int AddRef() override { return ++refs; }
  int Release() override {
    const int left = --refs;
    // The remaining count was copied to a local first because the member is gone after the delete
    // and must not be read for the return value.
    if (!left) delete this;
    return left;
  }
  // Virtual so that the delete in Release, which sees only this base, also runs the destructors of
  // Media, List, Lists and Drive, where they give back what they hold.
  virtual ~Obj() = default;
};

// Hands an object out through an out parameter. The caller receives a reference of its own and
// must release it, while the owner keeps its own. A null object gives kFail with a null out
// pointer, which is how a drive without a disc answers. Callers name T explicitly so that a
// derived pointer, such as a List, converts to the interface type.
template <class T>
HRESULT Give(T* object, T** out) {
  *out = object;
  if (!object) return kFail;
  object->AddRef();
  return kOk;
}

struct Picture : Obj<IWMPMetadataPicture> {
  std::u16string url;
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // Answers its own interface here and leaves the rest to the base, which knows the identity
    // query and refuses anything else.
    if (!SameIid(iid, IID_IWMPMetadataPicture)) return Obj::QueryInterface(iid, out);
    *out = static_cast<IWMPMetadataPicture*>(this);
    AddRef();
    return kOk;
  }
  HRESULT get_URL(std::u16string* out) override {
    Log("IWMPMetadataPicture::get_URL()");
    *out = url;
    return kOk;
  }
};

struct Media : Obj<IWMPMedia3> {
  std::map<std::u16string, std::u16string> info;
  std::u16string url, duration = u"3:30";
  // Owned: a test stores the result of new here, and the reference that came with it is given back
  // by the destructor. Null means the track has no embedded picture, and then getItemInfoByType
  // fails.
  Picture* picture = nullptr;
  ~Media() override {
    if (picture) picture->Release();
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // Logged under the IWMPMedia name although the object implements IWMPMedia3, because the query
    // is how a holder of the plain interface gets to the newer one. The picture row of the table
    // expects exactly this text.
    Log("IWMPMedia::QueryInterface(" + IidName(iid) + ")");
    if (!SameIid(iid, IID_IWMPMedia3)) return Obj::QueryInterface(iid, out);
    *out = static_cast<IWMPMedia3*>(this);
    AddRef();
    return kOk;
  }
  HRESULT get_sourceURL(std::u16string* out) override {
    Log("IWMPMedia::get_sourceURL()");
    *out = url;
    return kOk;
  }
  HRESULT get_durationString(std::u16string* out) override {
    Log("IWMPMedia::get_durationString()");
    *out = duration;
    return kOk;
  }
  HRESULT getItemInfo(const char16_t* a, std::u16string* out) override {
    Log("IWMPMedia::getItemInfo(" + U8(a) + ")");
    auto it = info.find(a);
    // An attribute that was not set is a failure, not an empty answer, so tests can tell a missing
    // value from an empty one.
    if (it == info.end()) return kFail;
    *out = it->second;
    return kOk;
  }
  HRESULT getItemInfoByType(const char16_t* type, const char16_t* language, int32_t index, WMPItemValue* v) override {
    Log("IWMPMedia3::getItemInfoByType(" + U8(type) + "," + U8(language) + "," + std::to_string(index) + ")");
    // There is at most one picture for each track, at index 0. Another type, another index or a
    // track without a picture fails before the output value is touched.
    if (std::u16string(type) != u"WM/Picture" || index != 0 || !picture) return kFail;
    v->type = 9;
    v->object = picture;
    // The value carries a reference of its own, so the receiver must release the object after use
    // and the media's own reference stays intact.
    picture->AddRef();
    return kOk;
  }
};

struct List : Obj<IWMPPlaylist> {
  std::u16string name;
  std::map<std::u16string, std::u16string> info;
  // Each entry stands for one reference held by this list. Whoever appends must call AddRef first,
  // since the destructor releases every entry. The same media can therefore sit in several lists
  // and in the player's library at once.
  std::vector<Media*> items;
  ~List() override {
    for (Media* m : items) m->Release();
  }
  HRESULT get_count(int32_t* n) override {
    Log("IWMPPlaylist::get_count()");
    *n = int32_t(items.size());
    return kOk;
  }
  HRESULT get_name(std::u16string* out) override {
    Log("IWMPPlaylist::get_name()");
    *out = name;
    return kOk;
  }
  HRESULT get_Item(int32_t i, IWMPMedia** out) override {
    Log("IWMPPlaylist::get_Item(" + std::to_string(i) + ")");
    // An index outside 0 to count - 1 is an ordinary failure here, unlike in the string, playlist
    // and drive collections, where at() throws.
    if (i < 0 || i >= int32_t(items.size())) return kFail;
    return Give<IWMPMedia>(items[size_t(i)], out);
  }
  HRESULT getItemInfo(const char16_t* a, std::u16string* out) override {
    Log("IWMPPlaylist::getItemInfo(" + U8(a) + ")");
    auto it = info.find(a);
    if (it == info.end()) return kFail;
    *out = it->second;
    return kOk;
  }
};

struct Strings : Obj<IWMPStringCollection> {
  std::vector<std::u16string> values;
  HRESULT get_count(int32_t* n) override {
    Log("IWMPStringCollection::get_count()");
    *n = int32_t(values.size());
    return kOk;
  }
  HRESULT item(int32_t i, std::u16string* out) override {
    // The index is not checked before use: at() throws on a bad one, which makes a wrong index
    // from the importer fail the test loudly instead of coming back as an error code.
    Log("IWMPStringCollection::item(" + std::to_string(i) + ")");
    *out = values.at(size_t(i));
    return kOk;
  }
};

// A snapshot of the player's playlists made by getAll. It holds its own references, so the lists
// stay valid as long as it does.
struct Lists : Obj<IWMPPlaylistArray> {
  std::vector<List*> lists;
  ~Lists() override {
    for (List* l : lists) l->Release();
  }
  HRESULT get_count(int32_t* n) override {
    Log("IWMPPlaylistArray::get_count()");
    *n = int32_t(lists.size());
    return kOk;
  }
  HRESULT item(int32_t i, IWMPPlaylist** out) override {
    Log("IWMPPlaylistArray::item(" + std::to_string(i) + ")");
    return Give<IWMPPlaylist>(lists.at(size_t(i)), out);
  }
};

struct Drive : Obj<IWMPCdrom> {
  // Owned, with the reference that came from new. Null means an empty drive, for which
  // get_Playlist fails.
  List* disc = nullptr;
  ~Drive() override {
    if (disc) disc->Release();
  }
  HRESULT get_Playlist(IWMPPlaylist** out) override {
    Log("IWMPCdrom::get_Playlist()");
    return Give<IWMPPlaylist>(disc, out);
  }
};

// The player: a library of media, playlists and drives, and the
// connection point of its events.
struct Player : Obj<IWMPCore3>,
                Obj<IWMPMediaCollection>,
                Obj<IWMPPlaylistCollection>,
                Obj<IWMPCdromCollection>,
                Obj<IConnectionPointContainer>,
                Obj<IConnectionPoint> {
  std::u16string version = u"12.0.7601";
  // When false, the query for IWMPCore3 is refused although the object implements it, which plays
  // the part of a player without that interface.
  bool core3 = true;
  // These three vectors hold one reference to each entry, given back in the destructor. Pointers
  // returned by Add and AddList are borrowed from them and must not be released by a test.
  std::vector<Media*> media;
  std::vector<List*> lists;
  std::vector<Drive*> drives;
  // The sinks advised by cookie; sink is the latest.
  std::map<uint32_t, _WMPOCXEvents*> sinks;
  // The target of Fire. Advise and Unadvise recompute it from the map, and it is null while
  // nothing is connected.
  _WMPOCXEvents* sink = nullptr;
  // Cookies only count up, so the highest key in the ordered map is the latest connection. With 77
  // and 78 advised, the sink is that of 78; once 78 is unadvised it is that of 77 again.
  uint32_t nextCookie = 77;
  std::function<void()> onDrives;  // called as the drives are counted
  ~Player() override {
    for (Media* m : media) m->Release();
    for (List* l : lists) l->Release();
    for (Drive* d : drives) d->Release();
  }
  // One object of the test for all the player's interfaces: counted once.
  int refs = 1;
  // This one override serves all six bases, so a reference taken through one interface may be
  // given back through another. The counters inside the bases stay unused.
  int AddRef() override { return ++refs; }
  int Release() override {
    const int left = --refs;
    if (!left) delete this;
    return left;
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    Log("IWMPCore::QueryInterface(" + IidName(iid) + ")");
    *out = nullptr;
    // Each base sits at its own address inside the player, so the pointer must be cast to the
    // interface asked for before it is stored as void. An IWMPCore3 pointer also serves for
    // IWMPCore, which it derives from.
    if (SameIid(iid, IID_IWMPCore) || (core3 && SameIid(iid, IID_IWMPCore3)))
      *out = static_cast<IWMPCore3*>(this);
    else if (SameIid(iid, IID_IConnectionPointContainer))
      *out = static_cast<IConnectionPointContainer*>(this);
    if (!*out) return kNoInterface;
    AddRef();
    return kOk;
  }
  // Fires one of the player's events at the sink as the player does.
  HRESULT Fire(int32_t dispid) {
    // An empty argument record rather than a null one, because the sink answers a null record with
    // kPointer and ignores the event. A sink must be connected before this is called, as the
    // pointer is used unchecked.
    DISPPARAMS none;
    return sink->Invoke(dispid, IID_IUnknown, 0, 1, &none, nullptr, nullptr, nullptr);
  }
  Media* Add(const std::u16string& name, const std::u16string& artist, const std::u16string& album,
             const std::u16string& genre) {
    auto* m = new Media;
    // The attribute names are the keys the importer asks for. The address follows from the name:
    // "Intro" becomes /music/Intro.wma, which is what newMedia looks up. A test may overwrite it
    // afterwards.
    m->info = {{u"Name", name}, {u"Artist", artist}, {u"Album", album}, {u"Genre", genre}};
    m->url = u"/music/" + name + u".wma";
    media.push_back(m);
    return m;
  }
  List* AddList(const std::u16string& name, const char16_t* type, std::vector<Media*> items) {
    auto* l = new List;
    l->name = name;
    // The name is stored twice because the player offers it in two ways: get_name, which the
    // importer uses for tree texts, and the Name attribute, which it uses for a playlist's title.
    l->info[u"Name"] = name;
    // A null type leaves the attribute out, so asking for it fails. That is how a playlist without
    // a type is made.
    if (type) l->info[u"PlaylistType"] = type;
    for (Media* m : items) {
      // The library already holds a reference to each of these media, so the list needs another
      // one for its own destructor to release.
      m->AddRef();
      l->items.push_back(m);
    }
    lists.push_back(l);
    return l;
  }
  HRESULT get_versionInfo(std::u16string* out) override {
    Log("IWMPCore::get_versionInfo()");
    *out = version;
    return kOk;
  }
  HRESULT get_mediaCollection(IWMPMediaCollection** out) override {
    Log("IWMPCore::get_mediaCollection()");
    return Give<IWMPMediaCollection>(this, out);
  }
  HRESULT get_playlistCollection(IWMPPlaylistCollection** out) override {
    Log("IWMPCore::get_playlistCollection()");
    return Give<IWMPPlaylistCollection>(this, out);
  }
  HRESULT get_cdromCollection(IWMPCdromCollection** out) override {
    Log("IWMPCore::get_cdromCollection()");
    return Give<IWMPCdromCollection>(this, out);
  }
  // The connection point.
  HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** out) override {
    Log("IConnectionPointContainer::FindConnectionPoint(" + IidName(iid) + ")");
    *out = nullptr;
    if (!SameIid(iid, DIID__WMPOCXEvents)) return kFail;
    return Give<IConnectionPoint>(this, out);
  }
  HRESULT Advise(IWMPUnknown* s, uint32_t* cookie) override {
    Log("IConnectionPoint::Advise()");
    void* events = nullptr;
    // The query both checks that the sink takes the player's events and yields the reference that
    // the map keeps until Unadvise. If it fails, no cookie is used up and nothing is stored.
    if (s->QueryInterface(DIID__WMPOCXEvents, &events) != kOk) return kFail;
    *cookie = nextCookie++;
    sinks[*cookie] = static_cast<_WMPOCXEvents*>(events);
    // Takes the entry with the highest cookie, which is the one just added.
    sink = sinks.rbegin()->second;
    return kOk;
  }
  HRESULT Unadvise(uint32_t cookie) override {
    auto it = sinks.find(cookie);
    // The log says whether the cookie was known instead of giving its number, since the number
    // depends on how many connections came before and a row could not expect a fixed text.
    Log(std::string("IConnectionPoint::Unadvise(") + (it == sinks.end() ? "unknown" : "advised") + " cookie)");
    if (it == sinks.end()) return kFail;
    _WMPOCXEvents* s = it->second;
    // The entry is erased and the sink chosen anew before the reference is released, because the
    // release may destroy the sink and nothing may point at it then.
    sinks.erase(it);
    sink = sinks.empty() ? nullptr : sinks.rbegin()->second;
    s->Release();
    return kOk;
  }
  HRESULT newPlaylist(const char16_t* name, const char16_t* url, IWMPPlaylist** out) override {
    Log("IWMPCore3::newPlaylist(" + U8(name) + "," + U8(url) + ")");
    // The second argument is compared with the names of the lists, so a playlist's name serves as
    // its address here. The first argument only appears in the log.
    for (List* l : lists)
      if (l->name == url) return Give<IWMPPlaylist>(l, out);
    return kFail;
  }
  HRESULT newMedia(const char16_t* url, IWMPMedia** out) override {
    Log("IWMPCore3::newMedia(" + U8(url) + ")");
    // The address must match exactly; an unknown one fails, which is how the tests ask for a track
    // the player does not know.
    for (Media* m : media)
      if (m->url == url) return Give<IWMPMedia>(m, out);
    return kFail;
  }
  // Media collection.
  HRESULT getAttributeStringCollection(const char16_t* attribute, const char16_t* type,
                                       IWMPStringCollection** out) override {
    Log("IWMPMediaCollection::getAttributeStringCollection(" + U8(attribute) + "," + U8(type) + ")");
    // Only audio values are offered, so a question with another type fails without making a
    // collection.
    if (std::u16string(type) != u"Audio") return kFail;
    auto* s = new Strings;
    for (Media* m : media) {
      const std::u16string v = m->info[attribute];
      // Each value is taken once, in the order of its first appearance, and the tree tests rely on
      // that order: Rock then Jazz, First then Second. The search is linear, which is enough for a
      // handful of tracks.
      if (std::find(s->values.begin(), s->values.end(), v) == s->values.end()) s->values.push_back(v);
    }
    *out = s;
    return kOk;
  }
  // Shared by the three lookups below: collects the tracks whose attribute equals the value into a
  // new list, whose only reference goes to the caller. No match is still kOk, with a list of count
  // 0.
  HRESULT By(const char* op, const char16_t* attribute, const char16_t* value, IWMPPlaylist** out) {
    Log(std::string("IWMPMediaCollection::") + op + "(" + U8(value) + ")");
    auto* l = new List;
    for (Media* m : media)
      if (m->info[attribute] == value) {
        m->AddRef();
        l->items.push_back(m);
      }
    *out = l;
    return kOk;
  }
  HRESULT getByAlbum(const char16_t* v, IWMPPlaylist** out) override { return By("getByAlbum", u"Album", v, out); }
  HRESULT getByGenre(const char16_t* v, IWMPPlaylist** out) override { return By("getByGenre", u"Genre", v, out); }
  // The interface says author but the library stores Artist, so this lookup must filter by the
  // same attribute that fills the artists branch.
  HRESULT getByAuthor(const char16_t* v, IWMPPlaylist** out) override {
    return By("getByAuthor", u"Artist", v, out);
  }
  // Playlist collection.
  HRESULT getAll(IWMPPlaylistArray** out) override {
    Log("IWMPPlaylistCollection::getAll()");
    // A new collection for every call, with the single reference passed to the caller. A later
    // change to the player's lists does not show in one already handed out.
    auto* a = new Lists;
    for (List* l : lists) {
      l->AddRef();
      a->lists.push_back(l);
    }
    *out = a;
    return kOk;
  }
  // Drives.
  HRESULT get_count(int32_t* n) override {
    Log("IWMPCdromCollection::get_count()");
    // Runs before the number is read, so a test can act in the middle of a tree fill, for example
    // by firing an event.
    if (onDrives) onDrives();
    *n = int32_t(drives.size());
    return kOk;
  }
  HRESULT item(int32_t i, IWMPCdrom** out) override {
    Log("IWMPCdromCollection::item(" + std::to_string(i) + ")");
    return Give<IWMPCdrom>(drives.at(size_t(i)), out);
  }
  HRESULT getByDriveSpecifier(const char16_t* root, IWMPCdrom** out) override {
    Log("IWMPCdromCollection::getByDriveSpecifier(" + U8(root) + ")");
    // Only one drive path is known, and it stands for the first drive. Any other path, or a player
    // without drives, fails.
    return std::u16string(root) == u"/dev/cdrom" && !drives.empty() ? Give<IWMPCdrom>(drives[0], out) : kFail;
  }
};

Player* g_player = nullptr;
IWMPCore* MakePlayer(const char16_t* progId) {
  // Any other program identifier gets no player, so the importer must ask for exactly this one to
  // be connected in the tests.
  if (!g_player || std::u16string(progId) != u"WMPlayer.OCX.7") return nullptr;
  // The importer gets its own reference. The fixture keeps the first one, so the player outlives
  // the importer and can still be examined afterwards.
  g_player->AddRef();
  return static_cast<IWMPCore3*>(g_player);
}

// Gives each test a fresh player, a temporary folder and a cleared version. The player is reached
// through a global because the factory is a plain function and cannot carry state.
class WmpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // chose.
    char dir[] = "/tmp/wmpXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // Sends the importer's search for cached pictures into the temporary folder, so the tests
    // decide which files exist there. It must be set before wmpInit is called.
    setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1);
    g_player = new Player;
    wmpSetPlayerFactory(MakePlayer);
    // The major version is kept outside the player and would otherwise carry over from the
    // previous test.
    wmpMajorVersion() = 0;
  }
  void TearDown() override {
    // The factory goes first, so that no new reference can be handed out from a player that is
    // about to be released.
    wmpSetPlayerFactory(nullptr);
    // Gives back only the fixture's reference. The player and its library are destroyed here if
    // the importer has returned all of its own.
    g_player->Release();
    g_player = nullptr;
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  std::string dir_;
};

// Lists the texts of an item and the siblings after it, without going into children. A null first
// item gives an empty result, so an unopened branch can be passed directly.
std::vector<std::string> Texts(GXHLISTITEM* first) {
  std::vector<std::string> out;
  for (GXHLISTITEM* i = first; i; i = i->nextSibling) out.push_back(U8(i->text));
  return out;
}
// Searches one level only and returns null if the text is missing; callers that use the result
// directly rely on the branch being there.
GXHLISTITEM* Find(GXHLISTITEM* first, const std::string& text) {
  for (GXHLISTITEM* i = first; i; i = i->nextSibling)
    if (U8(i->text) == text) return i;
  return nullptr;
}

TEST_F(WmpTest, WhatIsRegisteredFollowsThePlayersVersion) {
  // One version text and the counts it must lead to. Version 8.1 gives an application and a disc
  // source but no file types; 9 and above gives file types too, provided IWMPCore3 is offered, as
  // the 10.0 case without it shows. Versions 7.10 and a bare 12 register nothing. The priority is
  // 30 for the 10 and 12 cases with a dot and 50 for the others.
  struct Case {
    const char16_t* version;
    bool core3;
    size_t applications, sources, types;
    int priority;
  } const cases[] = {
      {u"12.0.7601.17514", true, 1, 1, 1, 30}, {u"9.00.00.4503", true, 1, 1, 1, 50},
      {u"8.1", true, 1, 1, 0, 50},             {u"10.0", false, 1, 1, 0, 30},
      {u"7.10", true, 0, 0, 0, 50},            {u"12", true, 0, 0, 0, 50},
      {u"", true, 0, 0, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.version));
    // Cleared for each case, so that the priority checked below comes from this case's version and
    // not from the one before.
    wmpMajorVersion() = 0;
    g_player->version = c.version;
    g_player->core3 = c.core3;
    // Made inside the loop so that it is destroyed, with what was registered in it, before the
    // next case starts.
    FakeNotify notify;
    // Success is expected even when nothing gets registered: an unsuitable player is not an error
    // of the importer.
    EXPECT_TRUE(wmpInit(&notify));
    EXPECT_EQ(notify.applications.size(), c.applications);
    EXPECT_EQ(notify.sources.size(), c.sources);
    EXPECT_EQ(notify.mediaFiles.size(), c.types);
    EXPECT_EQ(notify.playlistFiles.size(), c.types);
    EXPECT_EQ(wmpPriority(), c.priority);
  }
  // No player at all.
  wmpSetPlayerFactory(nullptr);
  FakeNotify notify;
  EXPECT_TRUE(wmpInit(&notify));
  EXPECT_TRUE(notify.registered.empty());
  // The connection to the player is undone when the application goes.
  EXPECT_EQ(g_player->sink, nullptr);
}

TEST_F(WmpTest, TheTreeListsDiscsPlaylistsAndTheLibraryAndRefillsOnEvents) {
  Player& p = *g_player;
  Media* a = p.Add(u"Intro", u"Band", u"First", u"Rock");
  Media* b = p.Add(u"Outro", u"", u"Second", u"Jazz");
  p.AddList(u"Mine", u"Static", {a, b});
  // The odd case is deliberate input: the list must still land under Auto Playlists, so the type
  // is compared without regard to case.
  p.AddList(u"Best", u"aUTO", {b});
  // A list without a type must show up in neither playlist branch, which the expected children
  // below confirm.
  p.AddList(u"Typeless", nullptr, {a});
  auto* drive = new Drive;
  drive->disc = new List;
  drive->disc->name = u"Audio CD";
  p.drives.push_back(drive);
  FakeNotify notify;
  ASSERT_TRUE(wmpInit(&notify));
  ASSERT_EQ(notify.applications.size(), 1u);
  IBcdMM5Application* app = notify.applications[0];
  EXPECT_TRUE(app->KeepsTree());
  GXHLIST* tree = gxInitHList(0);
  // An event while the tree is filled makes the fill start over once; a
  // fill asked for meanwhile is refused.
  int events = 0;
  // Starts as true so that the later check fails unless the inner fill really ran and returned
  // false.
  bool nested = true;
  // Called each time the drives are counted. On the first pass it fires a library event and tries
  // a second fill, and on the restarted pass it does nothing. A total of 2 therefore means one
  // restart, and that the refused inner fill never got as far as counting drives.
  p.onDrives = [&]() {
    if (events++ == 0) {
      p.Fire(5701);
      GXHLIST* other = gxInitHList(0);
      nested = app->FillTree(other);
      gxFreeHList(other);
    }
  };
  ASSERT_TRUE(app->FillTree(tree));
  EXPECT_EQ(events, 2);
  EXPECT_FALSE(nested);
  // The event during the fill was used up by the restart and is not reported to the application as
  // well.
  EXPECT_EQ(notify.changes, 0);
  GXHLISTITEM* root = gxGetHListRoot(tree);
  EXPECT_EQ(Texts(root), (std::vector<std::string>{"CD-ROM", "My Playlists", "Artists", "Albums", "Genres",
                                                   "Auto Playlists"}));
  EXPECT_TRUE(root->flags & 1);
  EXPECT_EQ(Texts(root->firstChild), std::vector<std::string>{"Audio CD"});
  // Only the disc branch is filled at once. The others start without children and are read from
  // the player when OpenItem is called.
  for (GXHLISTITEM* i = root->nextSibling; i; i = i->nextSibling) EXPECT_EQ(i->firstChild, nullptr);
  struct Case {
    const char* branch;
    std::vector<std::string> children;
  } const cases[] = {
      {"My Playlists", {"Mine"}}, {"Auto Playlists", {"Best"}}, {"Artists", {"Band", ""}},
      {"Albums", {"First", "Second"}}, {"Genres", {"Rock", "Jazz"}},
  };
  for (const Case& c : cases) {
    GXHLISTITEM* item = Find(root, c.branch);
    EXPECT_TRUE(app->OpenItem(tree, item)) << c.branch;
    EXPECT_EQ(Texts(item->firstChild), c.children) << c.branch;
  }
  // An event outside a fill is passed on once.
  p.onDrives = nullptr;
  // The first number is a library event and is passed on, while the second is not one the importer
  // reacts to, so the total below is 1 and not 2.
  p.Fire(5803);
  p.Fire(1234);
  EXPECT_EQ(notify.changes, 1);

  // Playlists: a folder gives none; a library value gives its tracks.
  IBcdMM5Playlist* list = nullptr;
  EXPECT_FALSE(app->GetPlaylist(Find(root, "Albums")->data, &list, true, -1));
  // The genres are in the order Rock, Jazz, so the second child is Jazz, which only the track
  // Outro has.
  ASSERT_TRUE(app->GetPlaylist(Find(root, "Genres")->firstChild->nextSibling->data, &list, true, -1));
  IBcdMM5MediaItem* item = nullptr;
  // The call itself succeeds although no item comes back, so a caller has to check the pointer and
  // not just the result.
  EXPECT_TRUE(list->GetItem(0, &item));
  EXPECT_EQ(item, nullptr);  // GetCount comes first
  int32_t count = 0;
  ASSERT_TRUE(list->GetCount(&count));
  ASSERT_EQ(count, 1);
  ASSERT_TRUE(list->GetItem(0, &item));
  ASSERT_NE(item, nullptr);
  struct Field {
    const char16_t* name;
    const char* value;  // null: not answered
  } const fields[] = {{u"title", "Outro"},        {MM5_FIELD_ARTIST, ""},  {MM5_FIELD_ALBUM, "Second"},
                      {MM5_FIELD_TYPE, "Jazz"},    {MM5_FIELD_PLAYTIME, "3:30"},
                      {MM5_FIELD_FILENAME, "/music/Outro.wma"}, {u"Rating", nullptr}};
  char16_t text[256];
  for (const Field& f : fields) {
    EXPECT_EQ(item->GetField(f.name, text, 256), f.value != nullptr) << U8(f.name);
    if (f.value) {
      EXPECT_EQ(U8(text), f.value);
    }
  }
  // The path /music/Outro.wma has 16 characters and needs a 17th place for the terminator, so a
  // buffer of 16 is one too small. The buffer is then emptied rather than filled with a cut-off
  // path.
  EXPECT_FALSE(item->GetField(MM5_FIELD_FILENAME, text, 16));  // does not fit
  EXPECT_EQ(text[0], 0);
  item->Release();
  EXPECT_FALSE(list->GetField(MM5_FIELD_PLAYTIME, text, 256));
  list->Release();
  // The application gives up its data for the items first, while the tree still exists; only then
  // is the tree itself freed.
  app->FreeTree(tree);
  gxFreeHList(tree);

  // The disc in a drive: only with the track times given.
  IBcdMM5CDDVD* disc = notify.sources[0];
  EXPECT_EQ(disc->GetPlaylists(u"/dev/cdrom", nullptr, 0, nullptr), nullptr);
  // The count passed below is 2, so the third entry is not one of the track times.
  const int32_t times[3] = {1000, 2000, 0};
  IBcdMM5PlaylistList* found = disc->GetPlaylists(u"/dev/cdrom", times, 2, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetCount(), 1);
  // With one playlist found, index 0 is the only valid one, and the next gives null.
  EXPECT_EQ(found->GetPlaylist(1), nullptr);
  IBcdMM5Playlist* cd = found->GetPlaylist(0);
  ASSERT_NE(cd, nullptr);
  cd->Release();
  found->Release();
}

// Every operation the importer calls on the player, one row each: what the
// importer is asked, the call the player sees (with its arguments) and what
// the importer answers from the player's reply.
TEST_F(WmpTest, EachPlayerCallAndWhatTheImporterMakesOfIt) {
  Player& p = *g_player;
  Media* intro = p.Add(u"Intro", u"Band", u"First", u"Rock");
  Media* outro = p.Add(u"Outro", u"Solo", u"Second", u"Jazz");
  // Differs from the default 3:30, so the row on the duration shows that this track's own value
  // was read.
  outro->duration = u"4:05";
  // No album art file exists for this identifier, so the picture row goes on past the album art to
  // the embedded picture.
  outro->info[u"WM/WMCollectionID"] = u"{C}";
  outro->picture = new Picture;
  outro->picture->url = u"http://host/art/outro.jpg";
  const std::string cache = dir_ + "/cache/x";
  ASSERT_EQ(std::system(("mkdir -p '" + cache + "' '" + dir_ + "/temp'").c_str()), 0);
  // The cached copy has [1] before its extension, while the picture's address ends in plain
  // outro.jpg. The importer must find one from the other.
  std::ofstream(cache + "/outro[1].jpg") << "art";
  p.AddList(u"Mine", u"Static", {intro, outro});
  p.AddList(u"Best", u"Auto", {outro});
  auto* drive = new Drive;
  drive->disc = new List;
  drive->disc->name = u"Audio CD";
  drive->disc->info[u"Name"] = u"Audio CD";
  intro->AddRef();
  drive->disc->items.push_back(intro);
  p.drives.push_back(drive);

  FakeNotify notify;
  notify.tempFolder = dir_ + "/temp";
  ASSERT_TRUE(wmpInit(&notify));
  ASSERT_EQ(notify.applications.size(), 1u);
  ASSERT_EQ(notify.mediaFiles.size(), 1u);
  IBcdMM5Application* app = notify.applications[0];
  GXHLIST* tree = gxInitHList(0);
  ASSERT_TRUE(app->FillTree(tree));
  GXHLISTITEM* root = gxGetHListRoot(tree);
  // Opens a branch only while it has no children. The first row that uses a branch therefore sees
  // the calls that fill it, and later rows do not.
  auto branch = [&](const char* text) {
    GXHLISTITEM* item = Find(root, text);
    if (item && !item->firstChild) app->OpenItem(tree, item);
    return item;
  };
  char16_t text[256];
  // Works for tracks and playlists alike. A refused field becomes "(false)", which keeps it apart
  // from one that was answered with an empty text.
  auto field = [&](auto* object, const char16_t* name) {
    return object->GetField(name, text, 256) ? U8(text) : std::string("(false)");
  };
  // The playlist of a tree item, its count and its first item's title.
  auto playlistOf = [&](GXHLISTITEM* item) {
    IBcdMM5Playlist* list = nullptr;
    if (!item || !app->GetPlaylist(item->data, &list, true, -1) || !list) return std::string("none");
    int32_t n = 0;
    // Must come before GetItem, which gives no item until the count has been asked for.
    list->GetCount(&n);
    IBcdMM5MediaItem* first = nullptr;
    list->GetItem(0, &first);
    std::string out = std::to_string(n) + " " + (first ? field(first, MM5_FIELD_TITLE) : "-");
    if (first) first->Release();
    list->Release();
    return out;
  };
  auto children = [&](const char* text) {
    std::string out;
    for (const std::string& t : Texts(branch(text)->firstChild)) out += "[" + t + "]";
    return out;
  };
  auto mediaItem = [&](const char16_t* path, const char16_t* name) {
    IBcdMM5MediaItem* item = nullptr;
    notify.mediaFiles[0]->GetMediaItem(path, &item, true);
    if (!item) return std::string("none");
    const std::string out = field(item, name);
    item->Release();
    return out;
  };
  auto picture = [&](const char16_t* path) {
    IBcdMM5MediaItemImage* image = nullptr;
    notify.mediaFiles[0]->GetMediaItemImage(path, &image);
    if (!image) return std::string("none");
    char16_t file[256];
    image->GetImageFile(file);
    // The stream is opened before the image is released, so the text can still be read on a Unix
    // system even if the release removes the file.
    std::ifstream in(U8(file));
    image->Release();
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };

  struct Row {
    const char* interface;
    const char* operation;
    std::function<std::string()> ask;
    std::vector<std::string> calls;  // each seen, in this order, among the calls
    std::string answer;
  };
  // The rows depend on their order and on the shared tree. The Albums branch is opened by the
  // getAttributeStringCollection row, so the getByAlbum row after it expects no such call, whereas
  // the rows for Genres and Artists are the first to open their branches and do expect it.
  const Row rows[] = {
      {"IWMPCore", "get_versionInfo", [&] {
         // A second importer beside the one above, with its own connection. It goes at the end of
         // the row, so the sink falls back to the first importer's for the rows that follow.
         FakeNotify again;
         wmpInit(&again);
         return std::to_string(again.applications.size()) + " " + std::to_string(wmpPriority());
       }, {"IWMPCore::get_versionInfo()"}, "1 30"},
      {"IWMPCore", "QueryInterface", [&] {
         FakeNotify again;
         wmpInit(&again);
         return std::to_string(again.mediaFiles.size()) + " " + std::to_string(again.playlistFiles.size());
       }, {"IWMPCore::QueryInterface(IConnectionPointContainer)", "IWMPCore::QueryInterface(IWMPCore3)"}, "1 1"},
      {"IConnectionPointContainer", "FindConnectionPoint", [&] {
         FakeNotify again;
         wmpInit(&again);
         // Counted while both importers are alive, hence 2.
         return std::to_string(p.sinks.size());
       }, {"IConnectionPointContainer::FindConnectionPoint(_WMPOCXEvents)", "IConnectionPoint::Advise()"}, "2"},
      {"IConnectionPoint", "Advise, Unadvise", [&] {
         size_t during = 0;
         {
           // The inner block ends the second importer's life before the second count is taken,
           // which gives 2 during and 1 after.
           FakeNotify again;
           wmpInit(&again);
           during = p.sinks.size();
         }
         return std::to_string(during) + " " + std::to_string(p.sinks.size());
       }, {"IConnectionPoint::Advise()", "IConnectionPointContainer::FindConnectionPoint(_WMPOCXEvents)",
           "IConnectionPoint::Unadvise(advised cookie)"}, "2 1"},
      {"_WMPOCXEvents", "Invoke", [&] {
         const int before = notify.changes;
         DISPPARAMS named;
         int32_t id = 1;
         named.rgdispidNamedArgs = &id;
         named.cNamedArgs = 1;
         // Three events, of which one counts: 5804 is passed on, while the null record and the one
         // with a named argument are refused even though 5701 is a library event. The answer is
         // thus "1 111", one change and three expected result codes.
         const HRESULT a = p.Fire(5804), b = p.sink->Invoke(5701, IID_IUnknown, 0, 1, nullptr, nullptr, nullptr, nullptr),
                       c = p.sink->Invoke(5701, IID_IUnknown, 0, 1, &named, nullptr, nullptr, nullptr);
         return std::to_string(notify.changes - before) + " " + std::to_string(a == kMemberNotFound) +
                std::to_string(b == kPointer) + std::to_string(c == kNoNamedArgs);
       }, {}, "1 111"},
      {"IWMPCore", "get_cdromCollection", [&] {
         GXHLIST* other = gxInitHList(0);
         // A fill of another tree is accepted here because none is under way; the shared tree
         // keeps its items.
         app->FillTree(other);
         const std::string out = Texts(gxGetHListRoot(other)->firstChild).at(0);
         app->FreeTree(other);
         gxFreeHList(other);
         return out;
       }, {"IWMPCore::get_cdromCollection()", "IWMPCdromCollection::get_count()", "IWMPCdromCollection::item(0)",
           "IWMPCdrom::get_Playlist()", "IWMPPlaylist::get_name()"}, "Audio CD"},
      {"IWMPCdromCollection", "getByDriveSpecifier", [&] {
         const int32_t times[1] = {1000};
         IBcdMM5PlaylistList* found = notify.sources[0]->GetPlaylists(u"/dev/cdrom", times, 1, nullptr);
         if (!found) return std::string("none");
         IBcdMM5Playlist* disc = found->GetPlaylist(0);
         const std::string title = disc ? field(disc, MM5_FIELD_TITLE) : "-";
         const std::string out = std::to_string(found->GetCount()) + " " + title;
         if (disc) disc->Release();
         found->Release();
         return out;
       }, {"IWMPCore::get_cdromCollection()", "IWMPCdromCollection::getByDriveSpecifier(/dev/cdrom)",
           "IWMPCdrom::get_Playlist()", "IWMPPlaylist::getItemInfo(Name)"}, "1 Audio CD"},
      {"IWMPPlaylistCollection", "getAll", [&] { return children("My Playlists") + children("Auto Playlists"); },
       {"IWMPCore::get_playlistCollection()", "IWMPPlaylistCollection::getAll()", "IWMPPlaylistArray::get_count()",
        "IWMPPlaylistArray::item(0)", "IWMPPlaylist::get_name()", "IWMPPlaylist::getItemInfo(PlaylistType)",
        "IWMPPlaylistArray::item(1)"}, "[Mine][Best]"},
      {"IWMPMediaCollection", "getAttributeStringCollection", [&] { return children("Albums"); },
       {"IWMPCore::get_mediaCollection()", "IWMPMediaCollection::getAttributeStringCollection(Album,Audio)",
        "IWMPStringCollection::get_count()", "IWMPStringCollection::item(0)", "IWMPStringCollection::item(1)"},
       "[First][Second]"},
      {"IWMPMediaCollection", "getByAlbum", [&] { return playlistOf(branch("Albums")->firstChild->nextSibling); },
       {"IWMPMediaCollection::getByAlbum(Second)", "IWMPPlaylist::get_count()", "IWMPPlaylist::get_Item(0)",
        "IWMPMedia::getItemInfo(Name)"}, "1 Outro"},
      {"IWMPMediaCollection", "getByGenre", [&] { return playlistOf(branch("Genres")->firstChild); },
       {"IWMPMediaCollection::getAttributeStringCollection(Genre,Audio)", "IWMPMediaCollection::getByGenre(Rock)"},
       "1 Intro"},
      {"IWMPMediaCollection", "getByAuthor", [&] { return playlistOf(branch("Artists")->firstChild->nextSibling); },
       {"IWMPMediaCollection::getAttributeStringCollection(Artist,Audio)", "IWMPMediaCollection::getByAuthor(Solo)"},
       "1 Outro"},
      {"IWMPPlaylist", "get_count, get_Item", [&] { return playlistOf(branch("My Playlists")->firstChild); },
       {"IWMPPlaylist::get_count()", "IWMPPlaylist::get_Item(0)"}, "2 Intro"},
      {"IWMPPlaylist", "getItemInfo", [&] {
         IBcdMM5Playlist* list = nullptr;
         app->GetPlaylist(branch("My Playlists")->firstChild->data, &list, true, -1);
         std::string out;
         // The list Mine has just a name and a type of playlist among its attributes, so only the
         // title is answered. The play time is refused too, and no call for it is expected.
         for (const char16_t* name : {MM5_FIELD_ARTIST, MM5_FIELD_TITLE, MM5_FIELD_TYPE, MM5_FIELD_ALBUM,
                                      MM5_FIELD_PLAYTIME})
           out += "[" + field(list, name) + "]";
         list->Release();
         return out;
       }, {"IWMPPlaylist::getItemInfo(Artist)", "IWMPPlaylist::getItemInfo(Name)", "IWMPPlaylist::getItemInfo(Genre)",
           "IWMPPlaylist::getItemInfo(Album)"}, "[(false)][Mine][(false)][(false)][(false)]"},
      {"IWMPCore3", "newMedia", [&] { return mediaItem(u"/music/Outro.wma", MM5_FIELD_ARTIST); },
       {"IWMPCore3::newMedia(/music/Outro.wma)", "IWMPMedia::getItemInfo(Artist)"}, "Solo"},
      {"IWMPMedia", "get_durationString", [&] { return mediaItem(u"/music/Outro.wma", MM5_FIELD_PLAYTIME); },
       {"IWMPMedia::get_durationString()"}, "4:05"},
      {"IWMPMedia", "get_sourceURL", [&] { return mediaItem(u"/music/Outro.wma", MM5_FIELD_FILENAME); },
       {"IWMPMedia::get_sourceURL()"}, "/music/Outro.wma"},
      {"IWMPMedia", "getItemInfo", [&] {
         // Fetched in a statement of its own because the order in which the operands of + are
         // evaluated is not fixed, and the row expects Genre to be asked before Album.
         const std::string type = mediaItem(u"/music/Outro.wma", MM5_FIELD_TYPE);
         return type + " " + mediaItem(u"/music/Outro.wma", MM5_FIELD_ALBUM);
       }, {"IWMPMedia::getItemInfo(Genre)", "IWMPMedia::getItemInfo(Album)"}, "Jazz Second"},
      {"IWMPCore3", "newPlaylist", [&] {
         IBcdMM5Playlist* list = nullptr;
         notify.playlistFiles[0]->GetPlaylist(u"Best", &list, true, -1);
         if (!list) return std::string("none");
         const std::string out = field(list, MM5_FIELD_TITLE);
         list->Release();
         return out;
       }, {"IWMPCore3::newPlaylist(,Best)"}, "Best"},
      {"IWMPMedia, IWMPMedia3, IWMPMetadataPicture", "QueryInterface, getItemInfo, getItemInfoByType, get_URL",
       [&] { return picture(u"/music/Outro.wma"); },
       {"IWMPCore3::newMedia(/music/Outro.wma)", "IWMPMedia::QueryInterface(IWMPMedia3)",
        "IWMPMedia::getItemInfo(WM/WMCollectionID)", "IWMPMedia::getItemInfo(WM/WMCollectionGroupID)",
        "IWMPMedia3::getItemInfoByType(WM/Picture,,0)", "IWMPMetadataPicture::get_URL()"}, "art"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.interface) + "::" + row.operation);
    // Removes the calls of the setup and of earlier rows, which could otherwise satisfy this row's
    // expectations.
    g_calls.clear();
    EXPECT_EQ(row.ask(), row.answer);
    // The calls expected, in order (others may come between).
    size_t at = 0;
    for (const std::string& call : row.calls) {
      // The search starts just after the previous match, so a call found at position 4 makes the
      // next search begin at 5. A missing call is reported and leaves the position alone, so the
      // remaining ones are still checked.
      auto it = std::find(g_calls.begin() + long(at), g_calls.end(), call);
      EXPECT_NE(it, g_calls.end()) << call;
      if (it != g_calls.end()) at = size_t(it - g_calls.begin()) + 1;
    }
  }
  app->FreeTree(tree);
  gxFreeHList(tree);
}

TEST_F(WmpTest, PicturesComeFromAlbumArtFilesOrTheEmbeddedPicture) {
  Player& p = *g_player;
  const std::string music = dir_ + "/music";
  ASSERT_EQ(std::system(("mkdir -p '" + music + "' '" + dir_ + "/cache/a/b' '" + dir_ + "/temp'").c_str()), 0);
  auto file = [&](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  auto add = [&](const std::u16string& name) {
    Media* m = p.Add(name, u"A", u"B", u"C");
    // Replaces the default path by one in the temporary folder, since the album art files are
    // looked for next to the track.
    m->url = kvos::ToUtf16(music) + u"/" + name + u".wma";
    return m;
  };
  // Has files for both identifiers and in both sizes; the expected "id large" shows that the
  // collection comes before the group and the large file before the small one.
  Media* both = add(u"both");
  both->info[u"WM/WMCollectionID"] = u"{ID}";
  both->info[u"WM/WMCollectionGroupID"] = u"{GROUP}";
  file(music + "/AlbumArt_{ID}_Small.jpg", "id small");
  file(music + "/AlbumArt_{ID}_Large.jpg", "id large");
  file(music + "/AlbumArt_{GROUP}_Large.jpg", "group large");
  Media* group = add(u"group");
  // No file carries this identifier, so the search has to go on to the group's file.
  group->info[u"WM/WMCollectionID"] = u"{NONE}";
  group->info[u"WM/WMCollectionGroupID"] = u"{GROUP}";
  Media* embedded = add(u"embedded");
  embedded->picture = new Picture;
  embedded->picture->url = u"vnd.ms.wmhtml://localhost/WMP{X}/cover.jpg";
  // Two folders below the cache root, so this is found only if the search goes down into
  // subfolders.
  file(dir_ + "/cache/a/b/cover[1].jpg", "embedded");
  Media* dotless = add(u"dotless");
  dotless->picture = new Picture;
  dotless->picture->url = u"http://host/picture";
  // The picture's name has no extension, and its cached copy has an addition and a bare dot at the
  // end, which must still be matched.
  file(dir_ + "/cache/a/picture_x.", "dotless");
  Media* slashless = add(u"slashless");
  slashless->picture = new Picture;
  // Without a slash there is no last part to take as the file name, so no picture is expected.
  slashless->picture->url = u"cover.jpg";
  add(u"bare");
  FakeNotify notify;
  notify.tempFolder = dir_ + "/temp";
  ASSERT_TRUE(wmpInit(&notify));
  ASSERT_EQ(notify.mediaFiles.size(), 1u);
  IBcdMM5MediaFile* files = notify.mediaFiles[0];
  EXPECT_TRUE(files->SupportsImages());
  struct Case {
    const char* name;
    const char* picture;  // the copy's text; null: no picture
  } const cases[] = {{"both", "id large"}, {"group", "group large"}, {"embedded", "embedded"},
                     {"dotless", "dotless"}, {"slashless", nullptr}, {"bare", nullptr}};
  for (const Case& c : cases) {
    IBcdMM5MediaItemImage* image = nullptr;
    ASSERT_TRUE(files->GetMediaItemImage(kvos::ToUtf16(music + "/" + c.name + ".wma").c_str(), &image)) << c.name;
    // Having no picture may show in two ways, and both are accepted: no image at all, or an image
    // whose file path is empty.
    if (!c.picture) {
      if (image) {
        char16_t path[256];
        EXPECT_TRUE(image->GetImageFile(path));
        EXPECT_EQ(path[0], 0) << c.name;
        image->Release();
      }
      continue;
    }
    ASSERT_NE(image, nullptr) << c.name;
    char16_t path[256];
    ASSERT_TRUE(image->GetImageFile(path));
    // Always a copy in a temporary file.
    EXPECT_EQ(U8(path).rfind(dir_ + "/temp/", 0), 0u) << U8(path);
    std::ifstream in(U8(path));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.picture);
    image->Release();
  }
  // A track the player does not know gives no picture and no item.
  IBcdMM5MediaItemImage* none = nullptr;
  EXPECT_TRUE(files->GetMediaItemImage(u"/nowhere.wma", &none));
  EXPECT_EQ(none, nullptr);
  IBcdMM5MediaItem* item = nullptr;
  EXPECT_TRUE(files->GetMediaItem(u"/nowhere.wma", &item, true));
  EXPECT_EQ(item, nullptr);
}

TEST_F(WmpTest, TheFinderRemembersSixFolders) {
  // Eight folders with one picture each, two more than are remembered, so the last two searches
  // run with all the places taken.
  for (int i = 0; i < 8; ++i) {
    const std::string folder = dir_ + "/cache/f" + std::to_string(i);
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    std::ofstream(folder + "/pic" + std::to_string(i) + ".jpg") << i;
  }
  auto* finder = new WmpPictureFinder(kvos::ToUtf16(dir_ + "/cache"));
  for (int i = 0; i < 8; ++i) {
    std::u16string found;
    ASSERT_TRUE(finder->wmpFindPictureFile(u"x://h/pic" + kvos::ToUtf16(std::to_string(i)) + u".jpg", &found)) << i;
    EXPECT_EQ(U8(found), dir_ + "/cache/f" + std::to_string(i) + "/pic" + std::to_string(i) + ".jpg");
  }
  // The first six folders keep their places in the order they were found. The pictures in f6 and
  // f7 were found as well, but did not push any of these out.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(U8(finder->Slot(i)), dir_ + "/cache/f" + std::to_string(i));
  std::u16string found;
  EXPECT_FALSE(finder->wmpFindPictureFile(u"x://h/absent.jpg", &found));
  // Brackets and backslashes in a picture's name are its own characters,
  // not a set to choose from (found once the remembered folders miss it).
  ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/cache/g'").c_str()), 0);
  // The first name is a decoy: read as a pattern, cover[1].jpg would match cover1.jpg instead of
  // the file really called that. Likewise a backslash read as an escape would make the search look
  // for back1.jpg, which does not exist.
  for (const char* name : {"cover1.jpg", "cover[1].jpg", "back\\1.jpg"})
    std::ofstream(dir_ + "/cache/g/" + name) << name;
  for (const char16_t* name : {u"cover[1].jpg", u"back\\1.jpg"}) {
    ASSERT_TRUE(finder->wmpFindPictureFile(u"x://h/" + std::u16string(name), &found)) << U8(name);
    EXPECT_EQ(U8(found), dir_ + "/cache/g/" + U8(name));
  }
  // Neither of the cover files has this name, so a loose match on the part before the bracket
  // would show up here.
  EXPECT_FALSE(finder->wmpFindPictureFile(u"x://h/cover[2].jpg", &found));
  finder->Release();
  auto* rootless = new WmpPictureFinder(u"");
  EXPECT_FALSE(rootless->wmpFindPictureFile(u"x://h/pic1.jpg", &found));
  rootless->Release();
}

}  // namespace
