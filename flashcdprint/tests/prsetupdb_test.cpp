// The setup database: its bytes as the file layout gives them (built here
// by hand), what readers refuse, and the store's rules for finding,
// storing, merging and saving setups and for carrying papers across.
#include "prsetupdb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "devmode_bytes.h"
#include "fakeprinters.h"
#include "kvtest.h"

namespace flashcd {
namespace {

// Little-endian bytes written field by field.
struct Out {
  // Each writer appends to this string and returns the struct, so the order of the chained calls
  // is the order of the bytes in the file.
  std::string b;
  // Only the low 16 bits are kept, low byte first: 0x1234 becomes 34 12.
  Out& u16(uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
    return *this;
  }
  // The low half goes first, so 0xFF004342 is stored as 42 43 00 FF.
  Out& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // Neither a length nor a closing zero is written. The record's head must already have given the
  // number of characters.
  Out& wide(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    return *this;
  }
  Out& raw(const std::vector<uint8_t>& v) {
    b.append(v.begin(), v.end());
    return *this;
  }
};

// The head takes 16 bytes: 4 + 2 + 2 + 2 + 2 + 4. Minor stands before major, both in the
// parameters and in the bytes, so Head(1, 0, 1) is version 1.0 with one record.
Out Head(uint32_t count, uint16_t minor = 1, uint16_t major = 2, uint32_t magic = 0xFF004342, uint16_t kind = 36) {
  Out o;
  o.u32(magic).u16(12).u16(kind).u16(minor).u16(major).u32(count);
  return o;
}

// A version-2 record: nine u32 fields, the four texts, the DEVMODE.
void Record2(Out& o, const std::u16string& setup, const std::u16string& driver, const std::u16string& file,
             const std::vector<uint8_t>& dm, uint64_t time, const std::u16string& paper, int32_t w, int32_t l) {
  // Text lengths count UTF-16 units while the DEVMODE length counts bytes: "S" is given as 1 but
  // takes two bytes further on.
  o.u32(static_cast<uint32_t>(setup.size())).u32(static_cast<uint32_t>(driver.size()));
  o.u32(static_cast<uint32_t>(file.size())).u32(static_cast<uint32_t>(dm.size()));
  // The 64-bit time is split low half first: 0x01D9A0B0C0D0E0F0 is written as 0xC0D0E0F0, then
  // 0x01D9A0B0.
  o.u32(static_cast<uint32_t>(time)).u32(static_cast<uint32_t>(time >> 32));
  o.u32(static_cast<uint32_t>(paper.size())).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(l));
  // The data does not quite follow the order of the lengths: the paper's name comes before the
  // DEVMODE, though its length is given after the DEVMODE's and the time.
  o.wide(setup).wide(driver).wide(file).wide(paper).raw(dm);
}

// A media name adds one option to the private part, so records with and without media differ in
// private size. The lookup test depends on that.
std::vector<uint8_t> Dm(const std::string& media = "") {
  return kvtest::devmode::Record(0x100, 1, 0, 0, media, media.empty() ? std::vector<std::string>{}
                                                                      : std::vector<std::string>{"media=" + media});
}

// A driver's own record: the public part and a private part of fixed size
// that is no option list.
std::vector<uint8_t> Foreign(uint16_t extra) {
  std::vector<uint8_t> d = kvtest::devmode::Record(0x100, 1, 0, 0, "", {});
  // Only bytes added by the resize get 0xA5. The total of 88 + extra has to agree with the private
  // size put into bytes 4 and 5 below; 3000 is stored there as B8 0B.
  d.resize(88 + extra, 0xA5);
  d[4] = static_cast<uint8_t>(extra & 0xFF);
  d[5] = static_cast<uint8_t>(extra >> 8);
  return d;
}

TEST(SetupDatabase, WritesTheLayoutByteForByteAndReadsItBack) {
  prSetupStore store;
  PRSETUPSTR a;
  a.setupName = u"Yurex";
  a.driverName = u"Disc Writer 9";
  a.driverFile = u"discwriter9";
  a.devMode = Dm("disc_120mm_120x120mm");
  // All eight bytes differ, so a swapped byte or half shows up in the comparison.
  a.timeSaved = 0x01D9A0B0C0D0E0F0ULL;
  // The layout has no field for this flag. It is set here so that the 0 expected after reading
  // proves that it was not carried over.
  a.modified = 1;
  a.paperName = u"disc_120mm_120x120mm";
  a.paperWidth = 1200;
  a.paperLength = 1200;
  PRSETUPSTR b;
  b.driverName = u"Other";
  b.devMode = Dm();
  store.records = {a, b};

  Out want = Head(2);
  Record2(want, u"Yurex", u"Disc Writer 9", u"discwriter9", a.devMode, a.timeSaved, a.paperName, 1200, 1200);
  // Empty texts add no bytes of their own, only zero lengths in the head of the record.
  Record2(want, u"", u"Other", u"", b.devMode, 0, u"", 0, 0);

  const std::string path = kvtest::NewTempDir("db") + "/prsetup.db";
  // With false every record is written, including the second one, which is not marked modified.
  ASSERT_EQ(store.Write(path, false), PR_OK);
  // Comparing with bytes built by hand catches a layout mistake that writer and reader share,
  // which reading back alone would miss.
  ASSERT_EQ(kvtest::ReadFile(path), want.b);

  prSetupStore back;
  uint16_t minor = 0, major = 0;
  ASSERT_EQ(back.Read(path, &minor, &major), PR_OK);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(major, 2);
  ASSERT_EQ(back.records.size(), 2u);
  EXPECT_EQ(back.records[0].setupName, u"Yurex");
  EXPECT_EQ(back.records[0].driverFile, u"discwriter9");
  EXPECT_EQ(back.records[0].devMode, a.devMode);
  EXPECT_EQ(back.records[0].timeSaved, a.timeSaved);
  EXPECT_EQ(back.records[0].paperName, a.paperName);
  EXPECT_EQ(back.records[0].paperLength, 1200);
  EXPECT_EQ(back.records[0].modified, 0) << "records read from a file are not modified";
  EXPECT_EQ(back.records[1].driverName, u"Other");
}

TEST(SetupDatabase, ReadersRefuseWhatIsNoDatabaseAndKeepWhatCameBeforeAShortEnd) {
  Out one = Head(1);
  Record2(one, u"S", u"D", u"f", Dm(), 5, u"", 0, 0);
  // The head promises two records but one follows. That first record is complete and must survive
  // the error.
  Out two = Head(2);
  Record2(two, u"S", u"D", u"f", Dm(), 5, u"", 0, 0);
  Out lying = Head(1);  // a DEVMODE length past the end
  // The nine fields follow the order in Record2, and only the two bytes of "D" come after them.
  // The length is the largest signed 32-bit value, so adding an offset to it in that type would
  // overflow.
  lying.u32(0).u32(1).u32(0).u32(0x7FFFFFFF).u32(0).u32(0).u32(0).u32(0).u32(0).wide(u"D");
  const struct {
    const char* what;
    std::string bytes;
    uint32_t status;
    size_t kept;
  } cases[] = {
      {"major version 3", Head(0, 0, 3).b, PR_E_FORMAT, 0},
      {"wrong magic", Head(0, 1, 2, 0xFF004343).b, PR_E_FORMAT, 0},
      {"kind 35", Head(0, 1, 2, 0xFF004342, 35).b, PR_E_FORMAT, 0},
      {"head cut short", Head(0).b.substr(0, 15), PR_E_SHORT, 0},
      {"second record missing", two.b, PR_E_SHORT, 1},
      {"record cut in its DEVMODE", one.b.substr(0, one.b.size() - 1), PR_E_SHORT, 0},
      {"DEVMODE length past the end", lying.b, PR_E_SHORT, 0},
      {"empty database", Head(0).b, PR_OK, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prSetupStore store;
    // A failing status does not mean an empty store: with the second record missing, PR_E_SHORT
    // comes together with one record.
    EXPECT_EQ(store.Parse(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.status);
    EXPECT_EQ(store.records.size(), c.kept);
  }
  prSetupStore store;
  EXPECT_EQ(store.Read(kvtest::NewTempDir("db") + "/missing.db"), PR_E_OPEN);
  EXPECT_EQ(store.Read(kvtest::NewTempDir("db")), PR_E_OPEN) << "a folder is no database";
}

TEST(SetupDatabase, AVersionOneRecordHasA24ByteHeadAndNoPaper) {
  Out o = Head(1, 0, 1);
  const std::vector<uint8_t> dm = Dm();
  // Six fields make the 24 bytes: the lengths 2, 3 and 1, the DEVMODE size, then the time 7 as low
  // and high half.
  o.u32(2).u32(3).u32(1).u32(static_cast<uint32_t>(dm.size())).u32(7).u32(0);
  o.wide(u"S1").wide(u"Drv").wide(u"d").raw(dm);
  prSetupStore store;
  ASSERT_EQ(store.Parse(reinterpret_cast<const uint8_t*>(o.b.data()), o.b.size()), PR_OK);
  ASSERT_EQ(store.records.size(), 1u);
  EXPECT_EQ(store.records[0].setupName, u"S1");
  EXPECT_EQ(store.records[0].driverName, u"Drv");
  EXPECT_EQ(store.records[0].devMode, dm);
  EXPECT_EQ(store.records[0].timeSaved, 7u);
  EXPECT_EQ(store.records[0].paperName, u"");
  EXPECT_EQ(store.records[0].paperWidth, 0);
}

TEST(SetupDatabase, MergeTakesOnlyFilesOfVersionTwoPointOneOrLater) {
  const std::string dir = kvtest::NewTempDir("db");
  // Minor comes first, so the rows are versions 2.1, 2.5, 2.0 and 1.1. The last has a high enough
  // minor number but fails on its major.
  const struct {
    uint16_t minor, major;
    size_t merged;
  } cases[] = {{1, 2, 1}, {5, 2, 1}, {0, 2, 0}, {1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    Out o = Head(1, c.minor, c.major);
    const std::vector<uint8_t> dm = Dm();
    // Version 2.0 gets the full record with its paper, so its refusal rests on the version number
    // alone.
    if (c.major >= 2) {
      Record2(o, u"S", u"Drv", u"d", dm, 1, u"custom", 1180, 1190);
    } else {
      o.u32(1).u32(3).u32(1).u32(static_cast<uint32_t>(dm.size())).u32(1).u32(0).wide(u"S").wide(u"Drv").wide(u"d").raw(dm);
    }
    const std::string path = dir + "/inkcd_x.db";
    kvtest::WriteFile(path, o.b);
    prSetupStore store;
    test::FakePrinters sys;
    // A file that is too old also gives PR_OK. Only the number of records tells whether anything
    // was taken.
    EXPECT_EQ(store.Merge(path, &sys), PR_OK);
    ASSERT_EQ(store.records.size(), c.merged);
    if (c.merged) {
      EXPECT_EQ(store.records[0].modified, 1) << "merged records are saved with the user's next setup";
      EXPECT_EQ(store.records[0].paperName, u"custom");
      EXPECT_EQ(store.records[0].paperLength, 1190);
      // The time is the system's at the merge, not the 1 stored in the file.
      EXPECT_EQ(store.records[0].timeSaved, sys.LocalFileTime());
    }
  }
}

TEST(SetupDatabase, FindMatchesDriversAcrossSpacesAndCaseAndEachGivenNumber) {
  prSetupStore store;
  store.records.resize(3);
  store.records[0].driverName = u"Disc Writer 9";
  store.records[0].setupName = u"A";
  store.records[0].devMode = Dm();
  store.records[1].driverName = u"DISCWRITER 9";
  store.records[1].setupName = u"b";
  store.records[1].devMode = Dm("disc_80mm_80x80mm");
  store.records[2].driverName = u"Other";
  store.records[2].setupName = u"A";
  store.records[2].devMode = Dm();
  const int32_t extra1 = PrivateSize(store.records[1].devMode);
  const struct {
    const char* what;
    // The search begins behind this index: -1 starts at the first record, and passing the last hit
    // finds the next.
    int32_t after;
    const char16_t* setup;
    // A value of -1 leaves that number out of the comparison, as nullptr does for the setup name.
    int32_t version, pub, priv;
    int32_t want;
  } cases[] = {
      {"first of the driver", -1, nullptr, -1, -1, -1, 0},
      {"next of the driver", 0, nullptr, -1, -1, -1, 1},
      {"none after the last", 1, nullptr, -1, -1, -1, -1},
      {"setup name ignoring case", -1, u"B", -1, -1, -1, 1},
      {"unknown setup", -1, u"c", -1, -1, -1, -1},
      {"private size", -1, nullptr, 1, 220, extra1, 1},
      {"another driver version", -1, nullptr, 2, -1, -1, -1},
      {"another public size", -1, nullptr, -1, 156, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(store.Find(c.after, u"discwriter9", c.setup, c.version, c.pub, c.priv), c.want);
  }
}

TEST(SetupDatabase, StoreUpdatesTheSameSetupAndAddsOthers) {
  test::FakePrinters sys;
  sys.printers.push_back({u"P", {}});
  sys.printers[0].second.papers = {{300, u"CustomDisc", 1190, 1190}};
  prSetupStore store;
  // A first setup: appended with the driver's file name.
  EXPECT_EQ(store.Store(&sys, u"P", u"Disc Writer 9", u"C:\\drivers\\dw9.dll", Dm(), u"Yurex"), 0);
  // Folder and extension are dropped, so "C:\\drivers\\dw9.dll" is kept as "dw9".
  EXPECT_EQ(store.records[0].driverFile, u"dw9");
  EXPECT_EQ(store.records[0].modified, 1);
  EXPECT_EQ(sys.papersAsked, 0) << "no driver paper, no paper list";
  // The same setup again: updated in place, its driver-specific paper
  // named from the printer's list.
  std::vector<uint8_t> custom = Dm();
  // The paper number in bytes 14 and 15 counts only with this flag set. 300 is 0x012C, stored as
  // 2C 01.
  custom[8] |= DM_PAPERSIZE;
  custom[14] = 300 & 0xFF;
  custom[15] = 300 >> 8;
  EXPECT_EQ(store.Store(&sys, u"P", u"DiscWriter9", u"/x/dw9", custom, u"yurex"), 0);
  ASSERT_EQ(store.records.size(), 1u);
  EXPECT_EQ(store.records[0].devMode, custom);
  EXPECT_EQ(store.records[0].paperName, u"CustomDisc");
  EXPECT_EQ(store.records[0].paperWidth, 1190);
  // No name, the same driver version and sizes: the driver's record is
  // updated.
  std::vector<uint8_t> twoCopies = Dm();
  // Another copy count changes neither the version nor the sizes, so the call without a name still
  // finds record 0.
  twoCopies[12] = 2;
  EXPECT_EQ(store.Store(&sys, u"P", u"Disc Writer 9", u"dw9", twoCopies, nullptr), 0);
  EXPECT_EQ(store.records[0].devMode, twoCopies);
  // No name and another driver version: a new record named as the
  // driver's record of these sizes.
  std::vector<uint8_t> v2 = Dm();
  v2[2] = 2;
  EXPECT_EQ(store.Store(&sys, u"P", u"Disc Writer 9", u"dw9", v2, nullptr), 1);
  // The name is spelled as first stored; the later update under "yurex" did not change it.
  EXPECT_EQ(store.records[1].setupName, u"Yurex");
  // No name, a private size no record has: a new record without a name.
  EXPECT_EQ(store.Store(&sys, u"P", u"Disc Writer 9", u"dw9", Foreign(3000), nullptr), 2);
  EXPECT_EQ(store.records[2].setupName, u"");
}

TEST(SetupDatabase, PapersResolveByNameThenByTheOneSizeOnThePrinter) {
  test::FakePrinters sys;
  sys.printers.push_back({u"P", {}});
  test::FakePrinter& p = sys.printers[0].second;
  // The two papers of 800 by 800 make a search by that size ambiguous.
  p.papers = {{256, u"Letter", 2159, 2794}, {257, u"Disc 12", 1200, 1200}, {258, u"A", 800, 800}, {259, u"B", 800, 800}};
  auto withPaper = [](int16_t number) {
    std::vector<uint8_t> d = Dm();
    d[8] |= DM_PAPERSIZE;
    d[14] = static_cast<uint8_t>(number & 0xFF);
    d[15] = static_cast<uint8_t>(number >> 8);
    return d;
  };
  const struct {
    const char* what;
    int16_t number;
    std::u16string name;
    int32_t w, l;
    bool readable;
    bool ok;
    int16_t after;
  } cases[] = {
      {"a standard paper is used as it is", 9, u"whatever", 0, 0, false, true, 9},
      {"by name, case ignored", 400, u"disc 12", 0, 0, true, true, 257},
      {"by size", 400, u"gone", 1200, 1200, true, true, 257},
      {"two papers of that size count as none", 400, u"gone", 800, 800, true, false, 0},
      {"no size to look for", 400, u"gone", 0, 1200, true, false, 0},
      {"lists that cannot be read", 400, u"Disc 12", 0, 0, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p.papersReadable = c.readable;
    // The printers are shared by all cases, so the count restarts for each one.
    sys.papersAsked = 0;
    std::vector<uint8_t> dm = withPaper(c.number);
    EXPECT_EQ(prResolvePaper(&sys, u"P", &dm, c.name, c.w, c.l), c.ok);
    EXPECT_EQ(Field16(dm, DMO_PAPER), c.after);
    // When no paper is found the flag is cleared along with the number, so the record no longer
    // claims a paper.
    EXPECT_EQ((Fields(dm) & DM_PAPERSIZE) != 0, c.ok);
    if (c.number == 9) EXPECT_EQ(sys.papersAsked, 0);
  }
}

TEST(SetupDatabase, SavingWritesModifiedRecordsOnlyAndNeverThroughALink) {
  const std::string dir = kvtest::NewTempDir("db");
  const std::string path = dir + "/prsetup.db";
  // This text is no database, so any write would show.
  kvtest::WriteFile(path, "keep");
  prSetupStore store;
  store.records.resize(2);
  store.records[0].driverName = u"Read";
  store.records[1].driverName = u"Changed";
  EXPECT_EQ(store.Write(path, true), PR_OK);
  EXPECT_EQ(kvtest::ReadFile(path), "keep") << "nothing modified: the file is not touched";
  store.records[1].modified = 1;
  ASSERT_EQ(store.Write(path, true), PR_OK);
  prSetupStore back;
  ASSERT_EQ(back.Read(path), PR_OK);
  // The unmodified record is left out, and the old content of the file is replaced rather than
  // added to.
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].driverName, u"Changed");

  const std::string target = dir + "/elsewhere.db", link = dir + "/linked.db";
  kvtest::WriteFile(target, "other");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(store.Write(link, true), PR_E_CREATE);
  EXPECT_EQ(kvtest::ReadFile(target), "other");
  EXPECT_EQ(store.Write(dir + "/no/such/folder/prsetup.db", true), PR_E_CREATE);
  size_t left = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++left;
  // The three are prsetup.db, elsewhere.db and the link itself. A folder created for the failed
  // path would make a fourth.
  EXPECT_EQ(left, 3u) << "no temporary file stays";
}

}  // namespace
}  // namespace flashcd
