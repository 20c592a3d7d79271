// The disc import: track times read from disc images (audio, data after
// audio, damaged sheets), the order and use of the disc sources, a lookup's
// progress and status as the sources see them, stopping a source, the
// source dialog, and the dialog itself over images named as drives (the
// playlist picked written as playlist text, another drive chosen while a
// source works, cancel, no drive).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "data/mmbind.h"
#include "data/playlist.h"
#include "data/plfile.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/cdaccess.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/pltext.h"
#include "windows/plcdimport.h"
#include "windows/plimport.h"
#include "windows/tests/discimage.h"

// Runs the disc import against fake sources and disc images written to a temporary folder. A
// lookup opens the image, reads its track times and hands them to each source in turn; a fake
// source logs what it was asked, runs an optional hook in the middle of the call, and answers one
// playlist built from those times. Tests steer a lookup through that hook and the dialogs through
// scripted steps, then compare the log, the dialog state and the file written. The fixture resets
// the saved settings before each test and afterwards checks that the sources' reference counts are
// balanced.
extern const GXRESTABLE gxres_kvl;

namespace {

using discimage::Track;

// A null text reads as empty, so results can be compared without a check at each use.
std::string S(const char16_t* s) { return s ? kvos::ToUtf8(s) : ""; }
std::string S(const std::u16string& s) { return kvos::ToUtf8(s); }

// ---------------------------------------------------------------------------
// Fake disc sources: each answers one playlist of its own name whose items
// are the track times it was given.

class FakeItem final : public IBcdMM5MediaItem {
 public:
  FakeItem(std::u16string title, std::u16string time) : title_(std::move(title)), time_(std::move(time)) {}
  // Counting starts at 1, so whoever creates the object already owns a reference and must release
  // it.
  int AddRef() override { return ++refs_; }
  int Release() override {
    const int left = --refs_;
    // Objects are made with new and end here; the private destructor keeps them off the stack and
    // out of a plain delete.
    if (!left) delete this;
    return left;
  }
  void Load() override {}
  void Unload() override {}
  // The size counts the closing zero: a time of "0:10" reports 5.
  bool GetFieldSize(const char16_t* name, uint32_t* size) override {
    const std::u16string* v = Field(name);
    if (!v || !size) return false;
    *size = static_cast<uint32_t>(v->size() + 1);
    return true;
  }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override {
    const std::u16string* v = Field(name);
    // A buffer must hold the text and its closing zero, so cch equal to the length is already too
    // small. On failure the buffer is left untouched.
    if (!v || !buffer || cch <= v->size()) return false;
    std::copy(v->begin(), v->end(), buffer);
    buffer[v->size()] = 0;
    return true;
  }
  bool Reserved(void*) override { return false; }

 private:
  ~FakeItem() = default;
  const std::u16string* Field(const char16_t* name) const {
    if (gxCompareStrings(name, MM5_FIELD_TITLE, TRUE) == 0) return &title_;
    if (gxCompareStrings(name, MM5_FIELD_PLAYTIME, TRUE) == 0) return &time_;
    return nullptr;
  }
  int refs_ = 1;
  std::u16string title_, time_;
};

// A playlist over track lengths in milliseconds. It stores only the numbers and makes an item
// object whenever one is asked for.
class FakePlaylist final : public IBcdMM5Playlist {
 public:
  FakePlaylist(std::u16string title, std::vector<int32_t> times) : title_(std::move(title)), times_(std::move(times)) {}
  int AddRef() override { return ++refs_; }
  int Release() override {
    const int left = --refs_;
    if (!left) delete this;
    return left;
  }
  void LoadItems() override {}
  bool GetFieldSize(const char16_t* name, uint32_t* size) override {
    if (gxCompareStrings(name, MM5_FIELD_TITLE, TRUE) != 0 || !size) return false;
    *size = static_cast<uint32_t>(title_.size() + 1);
    return true;
  }
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t cch) override {
    // One fixed artist for each fake playlist; the lookup test expects it after the tab in a row's
    // text.
    const std::u16string artist = u"Fake Artist";
    const std::u16string* v = gxCompareStrings(name, MM5_FIELD_TITLE, TRUE) == 0    ? &title_
                              : gxCompareStrings(name, MM5_FIELD_ARTIST, TRUE) == 0 ? &artist
                                                                                    : nullptr;
    if (!v || !buffer || cch <= v->size()) return false;
    std::copy(v->begin(), v->end(), buffer);
    buffer[v->size()] = 0;
    return true;
  }
  bool GetCount(int32_t* count) override {
    *count = static_cast<int32_t>(times_.size());
    return true;
  }
  // Each call makes a new item whose first reference goes to the caller; the playlist keeps none.
  // An index outside the list fails and leaves out unset.
  bool GetItem(int32_t index, IBcdMM5MediaItem** out) override {
    if (index < 0 || index >= static_cast<int32_t>(times_.size())) return false;
    // Rounds to the nearest second, then writes minutes and two-digit seconds: 65499 ms gives 65
    // and "1:05", 65500 ms gives 66 and "1:06".
    const int32_t s = (times_[size_t(index)] + 500) / 1000;
    const std::string time = std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
    *out = new FakeItem(u"Track " + kvos::ToUtf16(std::to_string(index + 1)), kvos::ToUtf16(time));
    return true;
  }

 private:
  ~FakePlaylist() = default;
  int refs_ = 1;
  std::u16string title_;
  std::vector<int32_t> times_;
};

// Owns one reference to each playlist put into it and gives those back when its own count reaches
// zero.
class FakeList final : public IBcdMM5PlaylistList {
 public:
  int AddRef() override { return ++refs_; }
  int Release() override {
    const int left = --refs_;
    if (!left) {
      for (IBcdMM5Playlist* p : playlists) p->Release();
      delete this;
    }
    return left;
  }
  int GetCount() override { return static_cast<int>(playlists.size()); }
  IBcdMM5Playlist* GetPlaylist(int32_t index) override {
    if (index < 0 || index >= GetCount()) return nullptr;
    // The caller gets a reference of its own, so a playlist it holds outlives the list.
    playlists[size_t(index)]->AddRef();
    return playlists[size_t(index)];
  }
  std::vector<IBcdMM5Playlist*> playlists;

 private:
  ~FakeList() = default;
  int refs_ = 1;
};

// One call to a source as it arrived: who was asked, for which drive, the status line at that
// moment, and the times passed.
struct Asked {
  std::string source, root, status;
  std::vector<int32_t> times;
};

// A source that records its calls in the fixture's log and can act as the user through work while
// a lookup is waiting for it.
class FakeSource final : public IBcdMM5CDDVD {
 public:
  FakeSource(std::u16string name, GUID id, std::vector<Asked>* log) : name_(std::move(name)), id_(id), log_(log) {}
  int AddRef() override { return ++refs_; }
  // Never deletes: the fixture's list owns the sources, and the count exists so that TearDown can
  // compare it with 1.
  int Release() override { return --refs_; }
  IBcdMM5PlaylistList* GetPlaylists(const char16_t* root, const int32_t* times, int32_t count,
                                    IBcdMM5CDDVDCallback* callback) override {
    // The cast reaches the designer's own callback class, whose state the interface does not
    // offer; it holds as long as the caller passes that class.
    auto* designer = static_cast<CBcdMM5CDDVDCallback*>(callback);
    Asked a{S(name_), S(root), S(designer->state()->statusLine), {}};
    // The array has count + 1 entries, the track lengths and then the first track's start, hence
    // the <= in the loop. A null array logs no times.
    for (int32_t i = 0; times && i <= count; ++i) a.times.push_back(times[i]);
    // Logged before work runs, so a call that is then stopped still counts as asked and the status
    // is the one set before the source reported anything.
    log_->push_back(a);
    if (work) work(designer);
    // Stopped: nothing found.
    if (designer->KeepAlive()) return nullptr;
    auto* list = new FakeList;
    // The title joins the source's name and the drive's file name, as in "Source B of two.cue", so
    // a test can tell both from one string. The last time is dropped because it is a start and not
    // a track; an empty list stays empty.
    list->playlists.push_back(
        new FakePlaylist(name_ + u" of " + kvos::ToUtf16(a.root.substr(a.root.rfind('/') + 1)),
                         std::vector<int32_t>(a.times.begin(), a.times.empty() ? a.times.end() : a.times.end() - 1)));
    return list;
  }
  bool GetName(char16_t* buffer) override {
    // Cuts a long name so that the closing zero still fits into MM5_NAME_CCH characters.
    const size_t n = std::min<size_t>(name_.size(), MM5_NAME_CCH - 1);
    std::copy(name_.begin(), name_.begin() + static_cast<ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    return !name_.empty();
  }
  bool GetID(GUID* guid) override {
    *guid = id_;
    return true;
  }
  bool HasSettings() override { return false; }
  bool ShowSettings(HWND) override { return false; }
  // What the source does while it works (the user's acts, say).
  std::function<void(CBcdMM5CDDVDCallback*)> work;
  int refs_ = 1;

 private:
  std::u16string name_;
  GUID id_;
  std::vector<Asked>* log_;
};

// Differs between sources in the first field alone, which is enough to tell them apart.
GUID Id(uint32_t n) {
  GUID g{};
  g.Data1 = n;
  g.Data2 = 0xABCD;
  return g;
}
// The text form names a source in the settings, both as part of its section and as a value in the
// saved order.
std::u16string IdText(uint32_t n) {
  const GUID g = Id(n);
  char16_t text[64] = {};
  gxUUIDtoString(&g, text, 64);
  return text;
}

// Global because the replacement list function is a plain function and gets no pointer to the
// fixture.
std::vector<FakeSource*> g_fakes;
// Follows the contract the tests use themselves: the array comes from vmAlloc and each entry
// carries a reference, so the receiver releases each entry and then frees the array with vmFree.
IBcdMM5CDDVD** FakeList_(int32_t* count) {
  *count = static_cast<int32_t>(g_fakes.size());
  auto** array = static_cast<IBcdMM5CDDVD**>(vmAlloc(static_cast<uint32_t>(g_fakes.size() * sizeof(void*)), 0));
  for (size_t i = 0; i < g_fakes.size(); ++i) {
    g_fakes[i]->AddRef();
    array[i] = g_fakes[i];
  }
  return array;
}

class DiscImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialogs 1206 and 1208 are loaded from this resource table.
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    ASSERT_TRUE(gxCfgOpen(u"KVDISCIMPORTTEST"));
    // The binding can outlast a test, so only a test that finds none binds the library.
    if (!plMediaManagerBound()) {
      ASSERT_EQ(plBindMediaManager((std::string(KV_BIN_DIR) + "/bcdmm.so").c_str()), 1);
    }
    dir_ = kvtest::NewTempDir("plcd");
    for (uint32_t i = 0; i < 3; ++i) sources_.emplace_back(u"Source " + kvos::ToUtf16(std::string(1, char('A' + i))), Id(i + 1), &asked_);
    // Pointers are taken once all sources exist; std::list does not move its elements, so they
    // stay good for the whole test.
    for (FakeSource& s : sources_) g_fakes.push_back(&s);
    plSetDiscSourceList(FakeList_);
    // Order and enabled flags are written back to their defaults, since a test before this one may
    // have saved others. The empty drive below likewise means that none is remembered.
    gxWriteCfgInt(u"bcdmm5\\settings\\CDDVD", u"nFilters", 0);
    for (uint32_t i = 1; i <= 3; ++i)
      gxWriteCfgInt((u"bcdmm5\\settings\\" + IdText(i) + u"\\local").c_str(), u"Enabled", 1);
    gxWriteCfgString(u"ImportFromCD", u"CDDrive", u"");
  }
  void TearDown() override {
    // The list function goes before g_fakes is emptied, so no lookup can find it half taken down.
    plSetDiscSourceList(nullptr);
    g_fakes.clear();
    unsetenv("KV_DISC_DRIVES");
    gxScriptClear();
    gxCfgClose(0);
    // Every reference the designer took was given back.
    for (const FakeSource& s : sources_) EXPECT_EQ(s.refs_, 1);
  }
  // The count is passed apart from the ids so that a case can save fewer places than it writes
  // entries.
  void Order(const std::vector<std::u16string>& ids, int32_t count) {
    gxWriteCfgInt(u"bcdmm5\\settings\\CDDVD", u"nFilters", count);
    for (size_t i = 0; i < ids.size(); ++i)
      gxWriteCfgString(u"bcdmm5\\settings\\CDDVD", kvos::ToUtf16("filter" + std::to_string(i)).c_str(), ids[i].c_str());
  }
  void Disable(uint32_t n) { gxWriteCfgInt((u"bcdmm5\\settings\\" + IdText(n) + u"\\local").c_str(), u"Enabled", 0); }
  std::vector<std::string> AskedNames() const {
    std::vector<std::string> names;
    for (const Asked& a : asked_) names.push_back(a.source);
    return names;
  }
  std::string dir_;
  // Declared before the sources, which point to it, and so destroyed after them.
  std::vector<Asked> asked_;
  std::list<FakeSource> sources_;
};

}  // namespace

// Track lengths are given in seconds and read back in milliseconds. The 2000 that ends each list
// is the disc's standard two-second lead before the first track.
TEST_F(DiscImport, TrackTimesAreTheAudioLengthsThenTheFirstTracksStart) {
  const struct {
    const char* what;
    std::vector<Track> tracks;
    std::vector<int32_t> times;
  } cases[] = {
      {"three audio tracks", {{10}, {20}, {5}}, {10000, 20000, 5000, 2000}},
      // An enhanced disc: the data track after the music is not counted.
      {"data after audio", {{10}, {4}, {6, false}}, {10000, 4000, 2000}},
      // A mixed disc: data first, so track 1 (the data) starts the disc.
      {"data first", {{8, false}, {3}}, {3000, 2000}},
      {"data only", {{8, false}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cue = discimage::Write(dir_, "times", c.tracks);
    kvos::CdDisc* device = plOpenAudioDevice(kvos::ToUtf16(cue));
    ASSERT_NE(device, nullptr);
    // Starts at -1 so that a call that leaves the count unset is noticed.
    int32_t count = -1;
    EXPECT_EQ(plDiscTrackTimes(device, &count), c.times);
    // The list is one longer than the count because of the start at its end; without audio both
    // are zero.
    EXPECT_EQ(count, c.times.empty() ? 0 : static_cast<int32_t>(c.times.size()) - 1);
    plCloseAudioDevice(device);
  }
  // No disc there, no device.
  EXPECT_EQ(plOpenAudioDevice(kvos::ToUtf16(dir_ + "/none.cue")), nullptr);
  EXPECT_EQ(plOpenAudioDevice(u""), nullptr);
  int32_t count = -1;
  EXPECT_TRUE(plDiscTrackTimes(nullptr, &count).empty());
  EXPECT_EQ(count, 0);
}

TEST_F(DiscImport, DamagedSheetsAndImagesGiveNoTimesOrSaneOnes) {
  // A good sheet damaged at random: bytes changed, lines cut, the data
  // file shortened. Whatever the layer reads, nothing crashes, and times
  // it gives hold together.
  const std::string good = kvtest::ReadFile(discimage::Write(dir_, "good", {{4, true, "One"}, {3}, {2, false}}));
  const std::string data = kvtest::ReadFile(dir_ + "/good.bin");
  std::vector<uint32_t> seeds = {1, 2, 3, 77, 1234};
  // The fresh seed tries new damage on each run and is printed; add it to the list above to repeat
  // a failure.
  const uint32_t fresh = std::random_device{}();
  std::printf("damaged sheets: fresh seed %u\n", fresh);
  seeds.push_back(fresh);
  // Track numbers out of order, a start far past the data, an endless data file, no track, no data
  // file, and zero bytes. The last needs its explicit length because a C string would end at the
  // first zero; 60 of its 65 bytes are used, so it also breaks off inside the index time.
  const std::string hostile[] = {
      "FILE \"good.bin\" BINARY\n  TRACK 99 AUDIO\n    INDEX 01 00:00:00\n  TRACK 01 AUDIO\n    INDEX 01 00:01:00\n",
      "FILE \"good.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 99:59:74\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
      "FILE \"/dev/zero\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
      "FILE \"good.bin\" BINARY\n",
      "TRACK 01 AUDIO\nINDEX 01 00:00:00\n",
      std::string("FILE \"good.bin\" BINARY\n  TRACK 01 AUDIO\n\0\0\0    INDEX 01 00:00:00\n", 60),
  };
  // Refusing the sheet is a valid outcome. The sheet is written beside good.bin so that the
  // relative name in it still finds the data.
  auto check = [&](const std::string& sheet, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/bad.cue", sheet));
    kvos::CdDisc* device = plOpenAudioDevice(kvos::ToUtf16(dir_ + "/bad.cue"));
    if (!device) return;
    int32_t count = -1;
    const std::vector<int32_t> times = plDiscTrackTimes(device, &count);
    plCloseAudioDevice(device);
    ASSERT_LE(count, kvos::kCdMaxTracks);
    ASSERT_EQ(times.size(), count ? size_t(count) + 1 : 0u);
    for (int32_t t : times) EXPECT_GE(t, 0);
  };
  for (size_t i = 0; i < std::size(hostile); ++i) check(hostile[i], "hostile " + std::to_string(i));
  for (uint32_t seed : seeds) {
    // The generator's sequence is fixed by the standard and used without a distribution, so a seed
    // gives the same damage everywhere.
    std::mt19937 random(seed);
    for (int round = 0; round < 40; ++round) {
      std::string sheet = good;
      const int changes = 1 + static_cast<int>(random() % 6);
      // Stops once the sheet is empty, as the position below is a remainder by its size.
      for (int k = 0; k < changes && !sheet.empty(); ++k) {
        const size_t at = random() % sheet.size();
        switch (random() % 3) {
          case 0: sheet[at] = static_cast<char>(random() % 256); break;
          case 1: sheet.erase(at, random() % 12); break;
          default: sheet.insert(at, std::to_string(random() % 100000)); break;
        }
      }
      // Now and then the data file ends early.
      ASSERT_TRUE(kvtest::WriteFile(dir_ + "/good.bin", data.substr(0, round % 4 ? data.size() : random() % data.size())));
      // Rounds 0, 4, 8 and so on run with shortened data; the others write the file in full again,
      // so one round's cut does not carry over.
      check(sheet, "seed " + std::to_string(seed) + " round " + std::to_string(round));
    }
  }
}

TEST_F(DiscImport, SourcesFollowTheSavedOrder) {
  const struct {
    const char* what;
    std::vector<std::u16string> saved;
    int32_t count;
    std::vector<std::string> order;
  } cases[] = {
      {"none saved: the media manager's", {}, 0, {"Source A", "Source B", "Source C"}},
      {"all saved", {IdText(3), IdText(1), IdText(2)}, 3, {"Source C", "Source A", "Source B"}},
      // Sources not named follow in their earlier order.
      {"one saved", {IdText(2)}, 1, {"Source B", "Source A", "Source C"}},
      // Compared without case; names of sources gone are passed over.
      {"case and strangers", {u"not-a-source", IdText(3)}, 2, {"Source C", "Source A", "Source B"}},
      {"lower case", {kvos::ToUtf16([] {
                        std::string t = kvos::ToUtf8(IdText(2));
                        for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                        return t;
                      }())},
       1, {"Source B", "Source A", "Source C"}},
      // The count limits the places read.
      {"count below the entries", {IdText(3), IdText(2)}, 1, {"Source C", "Source A", "Source B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Order(c.saved, c.count);
    int32_t n = 0;
    IBcdMM5CDDVD** list = FakeList_(&n);
    // Reorders the array in place; the references stay with the entries, so each is still released
    // once.
    plOrderDiscSources(list, n);
    std::vector<std::string> names;
    for (int32_t i = 0; i < n; ++i) {
      char16_t name[MM5_NAME_CCH] = {};
      list[i]->GetName(name);
      names.push_back(S(name));
      list[i]->Release();
    }
    vmFree(list);
    EXPECT_EQ(names, c.order);
    // Clears the places, because Order writes only as many as its case has and would leave an
    // earlier case's entries behind.
    for (size_t i = 0; i < 4; ++i)
      gxWriteCfgString(u"bcdmm5\\settings\\CDDVD", kvos::ToUtf16("filter" + std::to_string(i)).c_str(), u"");
  }
}

TEST_F(DiscImport, ALookupAsksEachUsedSourceWithTheDiscsTimes) {
  const std::string cue = discimage::Write(dir_, "disc", {{10}, {20}, {6, false}});
  Order({IdText(3)}, 1);
  Disable(2);
  // What source C sees of its share of the bar and of the status line.
  std::vector<int32_t> bar;
  std::string status;
  auto it = sources_.begin();
  std::advance(it, 2);
  // Runs inside C's GetPlaylists, so the bar and status are read while the lookup is under way.
  it->work = [&](CBcdMM5CDDVDCallback* cb) {
    PLDISCDLGSTR* s = cb->state();
    for (int32_t percent : {-10, 0, 50, 100, 150}) {
      cb->SetProgress(percent);
      bar.push_back(static_cast<int32_t>(s->items[PL_DISC_PROGRESS].value));
    }
    cb->SetStatus(u"Asking");
    status = S(s->statusLine);
  };
  PLDISCDLGSTR state;
  int32_t n = 0;
  // Loads the dialog's items without showing it, so the scan's changes to them can be read
  // directly.
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), 1206, &n);
  ASSERT_GE(n, PL_DISC_ITEMS);
  state.items = items;
  state.itemCount = n;
  state.prefix = u"Searching";
  plScanDisc(&state, kvos::ToUtf16(cue));
  // C first as saved, B skipped, then A; the data listing of an image
  // finds nothing.
  EXPECT_EQ(AskedNames(), (std::vector<std::string>{"Source C", "Source A"}));
  for (const Asked& a : asked_) {
    EXPECT_EQ(a.root, cue);
    EXPECT_EQ(a.times, (std::vector<int32_t>{10000, 20000, 2000}));
  }
  // Only prefix and name: this was logged before C set a status, which then follows the name after
  // a colon.
  EXPECT_EQ(asked_[0].status, "Searching Source C");
  EXPECT_EQ(status, "Searching Source C: Asking");
  // Place 0 of 3 (C, A and the data listing; B keeps its place): 50 to
  // 50 + 950 / 4, percentages held within.
  EXPECT_EQ(bar, (std::vector<int32_t>{50, 50, 168, 287, 287}));
  ASSERT_EQ(state.found.size(), 2u);
  EXPECT_EQ(S(state.found[0]->title), "Source C of disc.cue");
  EXPECT_EQ(S(state.rows[1]), "Source A of disc.cue\tFake Artist");
  EXPECT_EQ(items[PL_DISC_LIST].value, 0);
  EXPECT_EQ(items[PL_DISC_LIST].entryCount, 2);
  // At rest: the bar and status hidden, Refresh shown, the status empty.
  EXPECT_NE(items[PL_DISC_PROGRESS].flags & GXDLG_HIDDEN, 0u);
  EXPECT_EQ(items[PL_DISC_REFRESH].flags & GXDLG_HIDDEN, 0u);
  EXPECT_EQ(state.statusLine, u"");
  EXPECT_EQ(items[PL_DISC_PROGRESS].value, 1000);
  // A drive that does not open looks nothing up.
  asked_.clear();
  // Gives back the first lookup's playlists before the state is used for another.
  plFreeDiscPlaylists(&state);
  plScanDisc(&state, kvos::ToUtf16(dir_ + "/gone.cue"));
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(state.found.empty());
  // The state lets go of the items first, so it never points to freed ones.
  state.items = nullptr;
  gxFreeDialogData(items, n);
}

TEST_F(DiscImport, StopEndsTheRunningSourceAndTheNextOneRuns) {
  const std::string cue = discimage::Write(dir_, "disc", {{10}});
  // The source sees the command through KeepAlive as soon as this returns and answers nothing,
  // which leaves the playlists of B and C.
  sources_.front().work = [](CBcdMM5CDDVDCallback* cb) { cb->state()->command = PL_DISC_STOP_SOURCE; };
  PLDISCDLGSTR state;
  plScanDisc(&state, kvos::ToUtf16(cue));
  EXPECT_EQ(AskedNames(), (std::vector<std::string>{"Source A", "Source B", "Source C"}));
  ASSERT_EQ(state.found.size(), 2u);
  EXPECT_EQ(S(state.found[0]->title), "Source B of disc.cue");
  // Stopping one source must not linger: the command is back to running, or B and C would have
  // been stopped too.
  EXPECT_EQ(state.command, PL_DISC_RUNNING);
  plFreeDiscPlaylists(&state);
  // OK while a source works ends the lookup: no further source runs.
  asked_.clear();
  sources_.front().work = [](CBcdMM5CDDVDCallback* cb) { cb->state()->command = PL_DISC_OK; };
  plScanDisc(&state, kvos::ToUtf16(cue));
  EXPECT_EQ(AskedNames(), (std::vector<std::string>{"Source A"}));
  EXPECT_TRUE(state.found.empty());
}

TEST_F(DiscImport, TheSourceDialogReordersAndTogglesOnOkOnly) {
  // B moved up, then toggled off; cancelled first, nothing is saved.
  gxScriptAdd("dialog 1208: set 0 1; press 11; press 13; cancel");
  PLDISCDLGSTR state;
  EXPECT_EQ(plDiscSourcesDialog(nullptr, &state), 0);
  EXPECT_EQ(gxGetCfgInt(u"bcdmm5\\settings\\CDDVD", u"nFilters", 0), 0);
  // Moving B up gives B, A, C with B still selected, so the press of 13 turns B off; row 2 is then
  // C.
  gxScriptAdd("dialog 1208: set 0 1; press 11; press 13; set 0 2; press 10; ok");
  EXPECT_EQ(plDiscSourcesDialog(nullptr, &state), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  // All three places are saved, although only B was moved.
  EXPECT_EQ(gxGetCfgInt(u"bcdmm5\\settings\\CDDVD", u"nFilters", 0), 3);
  char16_t first[64] = {};
  gxGetCfgString(u"bcdmm5\\settings\\CDDVD", u"filter0", u"", first, 64);
  EXPECT_EQ(S(first), S(IdText(2)));
  int32_t n = 0;
  // Fetched straight from the fakes and not put in order, so the results below read A, B, C.
  IBcdMM5CDDVD** list = FakeList_(&n);
  std::vector<std::string> enabled;
  for (int32_t i = 0; i < n; ++i) {
    enabled.push_back(plDiscSourceEnabled(list[i]) ? "on" : "off");
    list[i]->Release();
  }
  vmFree(list);
  // A on, B off (toggled by its button), C off (by the list's notice).
  EXPECT_EQ(enabled, (std::vector<std::string>{"on", "off", "off"}));
  // The next lookup asks A alone, after B's place.
  const std::string cue = discimage::Write(dir_, "disc", {{10}});
  plScanDisc(&state, kvos::ToUtf16(cue));
  EXPECT_EQ(AskedNames(), (std::vector<std::string>{"Source A"}));
  plFreeDiscPlaylists(&state);
}

TEST_F(DiscImport, TheDialogWritesThePlaylistPickedOnTheDriveChosen) {
  const std::string one = discimage::Write(dir_, "one", {{10}, {20}});
  const std::string two = discimage::Write(dir_, "two", {{30}, {40}, {50}});
  // The variable names the drives, separated by colons; here each is an image's sheet.
  setenv("KV_DISC_DRIVES", (one + ":" + two).c_str(), 1);
  // The second drive, its second playlist (source B's).
  gxScriptAdd("dialog 1206: pick 1 1; set 0 1; ok");
  PLIMPORTREQSTR request{};
  ASSERT_EQ(plImportFromCD(nullptr, &request), PL_IMPORT_DONE);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_NE(request.playlistFile[0], 0);
  GXFILE in = gxOpen(request.playlistFile, "rb");
  ASSERT_NE(in, nullptr);
  int32_t count = 0;
  PLSECTIONSTR* sections = plReadPlaylistText(in, nullptr, &count);
  gxClose(in);
  // The import leaves the file to its caller. It is removed right after reading, before the checks
  // that could end the test early.
  std::remove(kvos::ToUtf8(request.playlistFile).c_str());
  ASSERT_NE(sections, nullptr);
  const PLSECTIONSTR* title = plFindSection(sections, count, 3);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(S(title->value), "Source B of two.cue");
  const PLSECTIONSTR* table = plFirstNonEmptySection(sections, count);
  ASSERT_NE(table, nullptr);
  // The second image has three tracks; a fourth row would mean the start time had been taken for a
  // track.
  EXPECT_EQ(table->rowCount, 3);
  plFreeSections(sections, count);
  // The drive is remembered and chosen first next time.
  char16_t drive[261] = {};
  gxGetCfgString(u"ImportFromCD", u"CDDrive", u"", drive, 261);
  EXPECT_EQ(S(drive), two);
  // Emptied so that the first entry below belongs to the second run and shows which drive it began
  // with.
  asked_.clear();
  gxScriptAdd("dialog 1206: cancel");
  PLIMPORTREQSTR cancelled{};
  EXPECT_EQ(plImportFromCD(nullptr, &cancelled), PL_IMPORT_NONE);
  EXPECT_EQ(cancelled.playlistFile[0], 0);
  ASSERT_FALSE(asked_.empty());
  EXPECT_EQ(asked_[0].root, two);
}

TEST_F(DiscImport, AnotherDriveChosenDuringALookupStartsAFreshOne) {
  const std::string one = discimage::Write(dir_, "one", {{10}});
  const std::string two = discimage::Write(dir_, "two", {{20}});
  setenv("KV_DISC_DRIVES", (one + ":" + two).c_str(), 1);
  // While A works on the first drive, the user picks the second.
  bool picked = false;
  sources_.front().work = [&](CBcdMM5CDDVDCallback* cb) {
    // A is asked again for the second drive; without this flag it would pick a drive once more in
    // that lookup.
    if (picked) return;
    picked = true;
    ASSERT_TRUE(gxTestDialogActions(cb->state()->window, "pick 1 1"));
  };
  gxScriptAdd("dialog 1206: ok");
  PLIMPORTREQSTR request{};
  ASSERT_EQ(plImportFromCD(nullptr, &request), PL_IMPORT_DONE);
  std::remove(kvos::ToUtf8(request.playlistFile).c_str());
  // A stopped on the first drive; then all three on the second.
  std::vector<std::string> seen;
  for (const Asked& a : asked_) seen.push_back(a.source + " " + a.root.substr(a.root.rfind('/') + 1));
  // B and C do not appear for the first drive: the change ends that whole lookup and not just the
  // running source.
  EXPECT_EQ(seen, (std::vector<std::string>{"Source A one.cue", "Source A two.cue", "Source B two.cue",
                                            "Source C two.cue"}));
}

TEST_F(DiscImport, NoDriveNoDialog) {
  // Set but empty, so the list of drives has no entry.
  setenv("KV_DISC_DRIVES", "", 1);
  gxTraceCapture(true);
  PLIMPORTREQSTR request{};
  EXPECT_EQ(plImportFromCD(nullptr, &request), PL_IMPORT_NONE);
  // The return value alone would not tell this from a cancelled dialog, so the trace is searched
  // for the dialog as well.
  for (const std::string& line : gxTraceLines()) EXPECT_EQ(line.find("dialog 1206"), std::string::npos) << line;
  gxTraceCapture(false);
  EXPECT_TRUE(asked_.empty());
}
