// Catalogue index files: the stored form against bytes laid out by hand
// from the file's tables, and the reader's refusals of damaged, foreign,
// stale and truncated files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catindex.h"

namespace {

// Little-endian values, laid out one by one.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& text(const char16_t* s) {  // UTF-16 and its terminator
    for (; *s; ++s) u16(*s);
    return u16(0);
  }
  Bytes& raw(const std::vector<uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
};

// CRC-64 with the polynomial 0xAD93D23594C935A9 (reflected), from 0, no final
// inversion, bit by bit: the seal every index file ends with.
uint64_t Crc64(const std::vector<uint8_t>& b) {
  uint64_t crc = 0;
  for (uint8_t byte : b) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x95AC9329AC4BC9B5ull : crc >> 1;
  }
  return crc;
}

// The bytes with their seal: the CRC-64 of everything before it, as a
// little-endian u64.
std::vector<uint8_t> Sealed(std::vector<uint8_t> b) {
  const uint64_t crc = Crc64(b);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return b;
}

constexpr char16_t kDate[] = u"Sep  4 2014";
constexpr char16_t kTime[] = u"17:36:16";

// The head of a file of this build stamp: 48 + 24 + 18 bytes and the name.
Bytes Head(const char16_t* ownName) {
  Bytes f;
  f.text(u"BCKVTEMPLATEREGISTRY_32").text(kDate).text(kTime).text(ownName);
  return f;
}

// The 42-byte stored entry of a template (kind 1).
Bytes TemplatePayload(int32_t nameOffset, uint32_t flags, uint32_t time, uint32_t size, int32_t path) {
  Bytes p;
  p.u32(static_cast<uint32_t>(nameOffset)).u32(0).u32(1).u32(flags);
  p.u32(time).u32(0).u32(size).u32(0);
  p.u32(static_cast<uint32_t>(path)).u32(0x1234).u16(1);
  return p;
}

// An item record: payload size, icon, name size, children mark, name.
Bytes& Item(Bytes& f, uint32_t payload, uint16_t icon, const char16_t* name, bool children) {
  const size_t units = std::char_traits<char16_t>::length(name);
  f.u32(payload).u16(icon).u16(units ? static_cast<uint32_t>((units + 1) * 2) : 0).u16(children ? 1 : 0);
  if (units) f.text(name);
  return f;
}

class CatIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    catSetIndexStamp(kDate, kTime);
    c_ = catCatalogue(1);
    Reset();
    c_->poolCount = 2;
    std::u16string name = u"user.dsx";
    std::copy(name.begin(), name.end() + 1, c_->indexName);
  }
  void TearDown() override {
    Reset();
    *c_ = CATALOGSTR{};
    catSetIndexStamp(nullptr, nullptr);
  }
  void Reset() {
    catPoolFreeAll(c_);
    gxFreeHList(c_->tree);
    c_->tree = nullptr;
  }
  // A category "Cat" holding two templates "A" and "B"; pool 0 their
  // names, pool 1 one path.
  void BuildSample() {
    c_->tree = gxInitHList(1);
    GXHLISTITEM* cat = gxAddHListItem(c_->tree, nullptr, u"Cat", 0, 0, 0, 1130, -1);
    ASSERT_EQ(catPoolAppend(c_, 0, 4, u"A"), 0);
    ASSERT_EQ(catPoolAppend(c_, 0, 4, u"B"), 4);
    ASSERT_EQ(catPoolAppend(c_, 1, 6, u"/p"), 0);
    for (int i = 0; i < 2; ++i) {
      auto* e = static_cast<CATTEMPLATEENTRYSTR*>(vpAlloc(gxHListPool(c_->tree), sizeof(CATTEMPLATEENTRYSTR)));
      e->head = CATENTRYSTR{i * 4, nullptr, 1, 2u | static_cast<uint32_t>(i), {100u + i, 0}, {7, 0}};
      e->path = 0;
      e->stockOffset = 0x1234;
      e->hasDesigns = 1;
      gxAddHListItem(c_->tree, cat, i ? u"B" : u"A", reinterpret_cast<intptr_t>(e), 0, 0, 1139, -1);
    }
  }
  // The same catalogue laid out by hand.
  static Bytes SampleBytes(const char16_t* ownName) {
    Bytes f = Head(ownName);
    f.u32(8).text(u"A").text(u"B");  // pool 0
    f.u32(6).text(u"/p");            // pool 1
    const Bytes a = TemplatePayload(0, 2, 100, 7, 0);
    const Bytes b = TemplatePayload(4, 3, 101, 7, 0);
    // Item records: 10 bytes of head, the name, the payload.
    const uint32_t cat = 10 + 8;
    const uint32_t leaf = 10 + 4 + 42;
    const uint32_t l1 = 6 + 2 * leaf;
    const uint32_t l0 = 6 + cat + l1;
    f.u16(1).u32(l0);
    Item(f, 0, 1130, u"Cat", true);
    f.u16(2).u32(l1);
    Item(f, 42, 1139, u"A", false).raw(a.b);
    Item(f, 42, 1139, u"B", false).raw(b.b);
    return f;
  }
  std::string Shape() {
    std::string out;
    for (GXHLISTITEM* e = gxGetHListRoot(c_->tree); e; e = e->nextSibling) {
      out += std::string(e->text, e->text + std::char_traits<char16_t>::length(e->text));
      if (e->firstChild) {
        out += "[";
        for (GXHLISTITEM* k = e->firstChild; k; k = k->nextSibling) {
          out += std::string(k->text, k->text + std::char_traits<char16_t>::length(k->text));
          if (k->nextSibling) out += ",";
        }
        out += "]";
      }
      if (e->nextSibling) out += ",";
    }
    return out;
  }
  // Hand-laid bytes are sealed before they are read; ParseAsIs reads them
  // as they stand.
  GXHLIST* Parse(const std::vector<uint8_t>& bytes, const char16_t* own = u"user.dsx") {
    return ParseAsIs(Sealed(bytes), own);
  }
  GXHLIST* ParseAsIs(const std::vector<uint8_t>& bytes, const char16_t* own = u"user.dsx") {
    return catParseIndex(1, bytes.data(), bytes.size(), own);
  }
  CATALOGSTR* c_ = nullptr;
};

TEST_F(CatIndex, WrittenBytesMatchTheTables) {
  BuildSample();
  std::vector<uint8_t> written;
  ASSERT_TRUE(catIndexBytes(1, u"user.dsx", &written));
  const std::vector<uint8_t> expected = Sealed(SampleBytes(u"USER.DSX").b);
  EXPECT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < std::min(written.size(), expected.size()); ++i) {
    if (written[i] != expected[i]) {
      ADD_FAILURE() << "first difference at byte " << i;
      break;
    }
  }
  // The head's texts sit at their fixed offsets.
  ASSERT_GE(written.size(), 90u);
  EXPECT_EQ(written[48], 'S');
  EXPECT_EQ(written[72], '1');
  EXPECT_EQ(written[90], 'U');
}

// Levels that end inside a level going on, and three levels ending at one
// item: every level head gets its own count and length (the reader does
// not need the lengths, so only the bytes show them).
TEST_F(CatIndex, NestedLevelsGetTheirCountsAndLengths) {
  c_->tree = gxInitHList(1);
  GXHLISTITEM* a = gxAddHListItem(c_->tree, nullptr, u"A", 0, 0, 0, 1130, -1);
  gxAddHListItem(c_->tree, a, u"a1", 0, 0, 0, 7, -1);
  GXHLISTITEM* b = gxAddHListItem(c_->tree, a, u"B", 0, 0, 0, 1130, -1);
  gxAddHListItem(c_->tree, b, u"b1", 0, 0, 0, 7, -1);
  gxAddHListItem(c_->tree, a, u"a2", 0, 0, 0, 7, -1);
  GXHLISTITEM* cc = gxAddHListItem(c_->tree, nullptr, u"C", 0, 0, 0, 1130, -1);
  GXHLISTITEM* d = gxAddHListItem(c_->tree, cc, u"D", 0, 0, 0, 1130, -1);
  gxAddHListItem(c_->tree, d, u"d1", 0, 0, 0, 7, -1);
  std::vector<uint8_t> written;
  ASSERT_TRUE(catIndexBytes(1, u"user.dsx", &written));

  // Item records of one-letter names take 14 bytes, of two letters 16.
  const uint32_t levelB = 6 + 16;
  const uint32_t levelA = 6 + 16 + 14 + levelB + 16;
  const uint32_t levelD = 6 + 16;
  const uint32_t levelC = 6 + 14 + levelD;
  const uint32_t top = 6 + 14 + levelA + 14 + levelC;
  Bytes f = Head(u"USER.DSX");
  f.u32(0).u32(0);  // two empty pools
  f.u16(2).u32(top);
  Item(f, 0, 1130, u"A", true);
  f.u16(3).u32(levelA);
  Item(f, 0, 7, u"a1", false);
  Item(f, 0, 1130, u"B", true);
  f.u16(1).u32(levelB);
  Item(f, 0, 7, u"b1", false);
  Item(f, 0, 7, u"a2", false);
  Item(f, 0, 1130, u"C", true);
  f.u16(1).u32(levelC);
  Item(f, 0, 1130, u"D", true);
  f.u16(1).u32(levelD);
  Item(f, 0, 7, u"d1", false);
  EXPECT_EQ(written, Sealed(f.b));

  // A name longer than a reader's buffer is not written at all.
  gxAddHListItem(c_->tree, b, std::u16string(CAT_INDEX_NAME_UNITS, u'n').c_str(), 0, 0, 0, 7, -1);
  EXPECT_FALSE(catIndexBytes(1, u"user.dsx", &written));
}

TEST_F(CatIndex, ReadsHandLaidFile) {
  GXHLIST* tree = Parse(SampleBytes(u"USER.DSX").b);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree, c_->tree);
  EXPECT_EQ(Shape(), "Cat[A,B]");
  GXHLISTITEM* cat = gxGetHListRoot(tree);
  EXPECT_EQ(cat->icon, 1130);
  EXPECT_EQ(cat->data, 0);
  GXHLISTITEM* b = cat->firstChild->nextSibling;
  auto* e = reinterpret_cast<CATTEMPLATEENTRYSTR*>(b->data);
  ASSERT_TRUE(e);
  EXPECT_EQ(b->icon, 1139);
  EXPECT_EQ(e->head.item, b);
  EXPECT_EQ(e->head.kind, 1);
  EXPECT_EQ(e->head.flags, 1u);  // the found bit is cleared on reading
  EXPECT_EQ(e->head.writeTime[0], 101u);
  EXPECT_EQ(e->head.fileSize[0], 7u);
  EXPECT_EQ(e->stockOffset, 0x1234);
  EXPECT_EQ(e->hasDesigns, 1);
  EXPECT_EQ(std::u16string(catPoolText(1, 0, e->head.nameOffset)), u"B");
  EXPECT_EQ(std::u16string(catPoolText(1, 1, e->path)), u"/p");
}

TEST_F(CatIndex, RefusesForeignStaleAndRenamedFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char16_t* own;
    bool accepted;
  };
  Bytes otherTime;
  otherTime.text(u"BCKVTEMPLATEREGISTRY_32").text(kDate).text(u"17:36:17").text(u"USER.DSX");
  Bytes otherMagic;
  otherMagic.text(u"BCKVTEMPLATEREGISTRY_31").text(kDate).text(kTime).text(u"USER.DSX");
  std::vector<uint8_t> tail = SampleBytes(u"USER.DSX").b;
  tail.erase(tail.begin(), tail.begin() + 90 + 18);
  const Case cases[] = {
      {"as written", SampleBytes(u"USER.DSX").b, u"user.dsx", true},
      {"own name in another case", SampleBytes(u"USER.DSX").b, u"User.Dsx", true},
      {"copied to another name", SampleBytes(u"USER.DSX").b, u"dbx.dsx", false},
      {"other build time", otherTime.raw(tail).b, u"user.dsx", false},
      {"other head text", otherMagic.raw(tail).b, u"user.dsx", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.bytes, c.own) != nullptr, c.accepted) << c.what;
    if (!c.accepted) { EXPECT_EQ(c_->tree, nullptr) << c.what; }
  }
}

TEST_F(CatIndex, RefusesEveryTruncationAndTrailingBytes) {
  const std::vector<uint8_t> whole = SampleBytes(u"USER.DSX").b;
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_EQ(Parse(cut), nullptr) << n;
    EXPECT_EQ(c_->pools[0].data, nullptr) << n;
  }
  std::vector<uint8_t> longer = whole;
  longer.push_back(0);
  EXPECT_EQ(Parse(longer), nullptr);
}

// Fields that point outside the bytes, or payloads that do not match their
// kind, are refused.
TEST_F(CatIndex, RefusesDamagedFields) {
  const std::vector<uint8_t> whole = SampleBytes(u"USER.DSX").b;
  const size_t pools = 90 + 18;                  // head and own name
  const size_t top = pools + 4 + 8 + 4 + 6;      // the top level head
  const size_t catItem = top + 6;
  const size_t level1 = catItem + 18;
  const size_t firstLeaf = level1 + 6;
  struct Patch {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  } patches[] = {
      {"pool size beyond the file", pools, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"item count beyond the bytes", top, {0xFF, 0xFF}},
      {"level length off by one", top + 2, {static_cast<uint8_t>(whole[top + 2] + 1)}},
      {"odd name size", catItem + 6, {9}},
      {"name without terminator", catItem + 10 + 6, {'X'}},
      {"name longer than a reader takes", catItem + 6, {0x86, 0x02}},
      {"children mark 2", catItem + 8, {2}},
      {"payload size of another kind", firstLeaf, {36}},
      {"payload kind of another size", firstLeaf + 10 + 4 + 8, {4}},
      {"payload beyond the file", firstLeaf, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"name with a zero inside", catItem + 10 + 2, {0, 0}},
      {"name with a lone surrogate", catItem + 10 + 2, {0x00, 0xD8}},
      {"name ending in a lead surrogate", catItem + 10 + 4, {0x3D, 0xD8}},
      {"entry of the online catalogue's kind", firstLeaf + 10 + 4 + 8, {2}},
      {"unknown flag bit", firstLeaf + 10 + 4 + 12, {6}},
      {"name offset beyond pool 0", firstLeaf + 10 + 4, {8}},
      {"name offset inside a unit", firstLeaf + 10 + 4, {1}},
      {"path offset beyond pool 1", firstLeaf + 10 + 4 + 32, {6}},
      {"negative stock offset", firstLeaf + 10 + 4 + 36 + 3, {0x80}},
      {"designs mark 2", firstLeaf + 10 + 4 + 40, {2}},
  };
  ASSERT_TRUE(Parse(whole));
  for (const Patch& p : patches) {
    std::vector<uint8_t> bytes = whole;
    std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + static_cast<ptrdiff_t>(p.at));
    EXPECT_EQ(Parse(bytes), nullptr) << p.what;
  }
}

// The seal is the CRC-64 of every byte before it: the file as written is
// read, and any byte changed anywhere, a letter of a name among them (which
// the fields alone would pass), makes the whole file refused.
TEST_F(CatIndex, ASealedFileIsReadOnlyUndamaged) {
  EXPECT_EQ(Crc64({'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xE9C6D914C4B8D9CAull);  // the check value
  const std::vector<uint8_t> file = Sealed(SampleBytes(u"USER.DSX").b);
  ASSERT_TRUE(ParseAsIs(file));
  EXPECT_EQ(Shape(), "Cat[A,B]");
  EXPECT_EQ(ParseAsIs(SampleBytes(u"USER.DSX").b), nullptr);  // without its seal
  for (size_t at = 0; at < file.size(); ++at) {
    for (uint8_t flip : {0x01, 0x20, 0x80, 0xFF}) {
      std::vector<uint8_t> bytes = file;
      bytes[at] ^= flip;
      EXPECT_EQ(ParseAsIs(bytes), nullptr) << "byte " << at << " ^ " << int(flip);
      EXPECT_EQ(c_->tree, nullptr);
    }
  }
}

TEST_F(CatIndex, DropsNamelessItemsAndCategoriesLeftEmpty) {
  Bytes f = Head(u"USER.DSX");
  f.u32(0).u32(0);  // two empty pools
  const Bytes a = TemplatePayload(-1, 0, 1, 1, -1);
  // Top: "Empty" whose only child is nameless, then "Keep" with one leaf,
  // then a nameless item with a child of its own.
  const uint32_t leaf = 10 + 42;           // nameless leaf
  const uint32_t named = 10 + 4 + 42;      // leaf "A"
  const uint32_t emptyLevel = 6 + leaf;
  const uint32_t keepLevel = 6 + named;
  const uint32_t droppedLevel = 6 + named;
  const uint32_t l0 = 6 + (10 + 12) + emptyLevel + (10 + 10) + keepLevel + 10 + droppedLevel;
  f.u16(3).u32(l0);
  Item(f, 0, 1130, u"Empty", true);
  f.u16(1).u32(emptyLevel);
  Item(f, 42, 1139, u"", false).raw(a.b);
  Item(f, 0, 1130, u"Keep", true);
  f.u16(1).u32(keepLevel);
  Item(f, 42, 1139, u"A", false).raw(a.b);
  Item(f, 0, 1130, u"", true);
  f.u16(1).u32(droppedLevel);
  Item(f, 42, 1139, u"A", false).raw(a.b);
  ASSERT_TRUE(Parse(f.b));
  EXPECT_EQ(Shape(), "Keep[A]");
}

TEST_F(CatIndex, EmptyCatalogueIsWrittenButNeverAccepted) {
  c_->tree = gxInitHList(1);
  std::vector<uint8_t> written;
  ASSERT_TRUE(catIndexBytes(1, u"user.dsx", &written));
  Bytes expected = Head(u"USER.DSX");
  expected.u32(0).u32(0);
  EXPECT_EQ(written, Sealed(expected.b));
  Reset();
  EXPECT_EQ(ParseAsIs(written), nullptr);
}

// Aliases belong to the stocks catalogue, where a category may carry one.
TEST(StocksIndex, CategoryKeepsOnlyAnAliasPayload) {
  catSetIndexStamp(kDate, kTime);
  CATALOGSTR* c = catCatalogue(0);
  catDefine(c, 0);
  c->tree = gxInitHList(1);
  auto* alias = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(c->tree), sizeof(CATSTOCKENTRYSTR)));
  alias->head.kind = CATENTRY_ALIAS;
  alias->head.nameOffset = -1;
  alias->indexValue = 3;
  auto* design = static_cast<CATDESIGNENTRYSTR*>(vpAlloc(gxHListPool(c->tree), sizeof(CATDESIGNENTRYSTR)));
  design->head.kind = CATENTRY_DESIGN;
  GXHLISTITEM* a = gxAddHListItem(c->tree, nullptr, u"Alias", reinterpret_cast<intptr_t>(alias), 0, 0, 1130, -1);
  gxAddHListItem(c->tree, a, u"x", 0, 0, 0, 1, -1);
  GXHLISTITEM* d = gxAddHListItem(c->tree, nullptr, u"D", reinterpret_cast<intptr_t>(design), 0, 0, 1130, -1);
  gxAddHListItem(c->tree, d, u"y", 0, 0, 0, 1, -1);
  std::vector<uint8_t> written;
  ASSERT_TRUE(catIndexBytes(0, u"dbx.dsx", &written));
  catPoolFreeAll(c);
  gxFreeHList(c->tree);
  c->tree = nullptr;
  ASSERT_TRUE(catParseIndex(0, written.data(), written.size(), u"dbx.dsx"));
  GXHLISTITEM* first = gxGetHListRoot(c->tree);
  ASSERT_TRUE(first->data);
  EXPECT_EQ(reinterpret_cast<CATSTOCKENTRYSTR*>(first->data)->indexValue, 3);
  EXPECT_EQ(first->nextSibling->data, 0);
  catDefine(c, 0);
  catSetIndexStamp(nullptr, nullptr);
}

TEST_F(CatIndex, FileRoundTripAndTooDeepTree) {
  BuildSample();
  const std::string dir = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
  std::u16string path(dir.begin(), dir.end());
  path += u"/user.dsx";
  ASSERT_EQ(catWriteIndexFile(1, path.c_str()), 1);
  Reset();
  ASSERT_TRUE(catReadIndexFile(1, path.c_str()));
  EXPECT_EQ(Shape(), "Cat[A,B]");
  // A tree nested deeper than a reader takes is not written at all.
  Reset();
  c_->tree = gxInitHList(1);
  GXHLISTITEM* parent = nullptr;
  for (int i = 0; i <= CAT_INDEX_MAX_DEPTH; ++i) parent = gxAddHListItem(c_->tree, parent, u"n", 0, 0, 0, 0, -1);
  EXPECT_EQ(catWriteIndexFile(1, path.c_str()), 0);
  EXPECT_EQ(catReadIndexFile(1, path.c_str()), nullptr);
}

// What sits at the index path is never trusted: a FIFO with no writer is
// refused at once by the reader and replaced by the writer, neither
// waiting on it; a link is not read, and the writer replaces the link
// itself, leaving the file it pointed to as it was.
TEST_F(CatIndex, FifosAndLinksAtTheIndexPath) {
  const std::string dir = kvtest::NewTempDir("catindex");
  const std::string path = dir + "/user.dsx";
  const std::u16string wide = kvos::ToUtf16(path);
  BuildSample();
  std::vector<uint8_t> clean;
  ASSERT_TRUE(catIndexBytes(1, u"user.dsx", &clean));

  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  Reset();
  EXPECT_EQ(catReadIndexFile(1, wide.c_str()), nullptr);
  BuildSample();
  ASSERT_EQ(catWriteIndexFile(1, wide.c_str()), 1);
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(kvtest::ReadFile(path), std::string(clean.begin(), clean.end()));

  // A link to another file: the index written there is refused as a link.
  const std::string target = dir + "/precious.txt";
  ASSERT_TRUE(kvtest::WriteFile(target, "keep me"));
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  Reset();
  EXPECT_EQ(catReadIndexFile(1, wide.c_str()), nullptr);
  ASSERT_TRUE(kvtest::WriteFile(target, std::string(clean.begin(), clean.end())));
  EXPECT_EQ(catReadIndexFile(1, wide.c_str()), nullptr);  // a good index behind a link
  ASSERT_TRUE(kvtest::WriteFile(target, "keep me"));
  BuildSample();
  ASSERT_EQ(catWriteIndexFile(1, wide.c_str()), 1);
  EXPECT_EQ(kvtest::ReadFile(target), "keep me");
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  Reset();
  ASSERT_TRUE(catReadIndexFile(1, wide.c_str()));
  EXPECT_EQ(Shape(), "Cat[A,B]");
  // Nothing but the index is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"precious.txt", "user.dsx"}));
}

// The stocks catalogue's stored form: four pools, a category carrying an
// alias, and a stock entry with every field set, laid out by hand.
TEST(StocksIndex, WrittenBytesMatchTheTables) {
  catSetIndexStamp(kDate, kTime);
  CATALOGSTR* c = catCatalogue(0);
  catDefine(c, 0);
  c->tree = gxInitHList(1);
  ASSERT_EQ(catPoolAppend(c, 0, 10, u"#7,0"), 0);
  ASSERT_EQ(catPoolAppend(c, 0, 10, u"desm"), 10);
  ASSERT_EQ(catPoolAppend(c, 1, 4, u"d"), 0);
  ASSERT_EQ(catPoolAppend(c, 2, 2, u""), 0);
  // Texts of pools 1 to 3 sit in the second half of the room they reserve.
  ASSERT_EQ(catPoolAppend(c, 3, 6, u"kw"), 0);
  ASSERT_EQ(catPoolAppend(c, 3, 6, u"kw"), 6);
  GXPOOL* pool = gxHListPool(c->tree);
  auto* alias = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(pool, sizeof(CATSTOCKENTRYSTR)));
  *alias = CATSTOCKENTRYSTR{};
  alias->head = CATENTRYSTR{10, nullptr, CATENTRY_ALIAS, 0, {0, 0}, {0, 0}};
  alias->indexValue = 5;
  auto* stock = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(pool, sizeof(CATSTOCKENTRYSTR)));
  *stock = CATSTOCKENTRYSTR{};
  stock->head = CATENTRYSTR{0, nullptr, CATENTRY_STOCK, 3, {0x11223344u, 0x55667788u}, {0x99u, 0x1u}};
  stock->description = 2;
  stock->printAddOn = -1;
  stock->keywords = 6;
  const char16_t set[] = u"CD;DVD";
  std::copy(std::begin(set), std::end(set), stock->designSet);
  stock->directoryFlag = 1;
  stock->indexValue = 0xBEEF;
  stock->variant = -4;
  stock->aliasValue = 0xCAFEF00Du;
  GXHLISTITEM* discs = gxAddHListItem(c->tree, nullptr, u"Discs", reinterpret_cast<intptr_t>(alias), 0, 0, 1130, -1);
  gxAddHListItem(c->tree, discs, u"CD", reinterpret_cast<intptr_t>(stock), 0, 0, 1130, -1);

  Bytes expected = Head(u"DBX.DSX");
  // Pools 0 to 3 with their sizes: the bytes as they are in memory.
  const std::vector<uint8_t> pool0(c->pools[0].data, c->pools[0].data + c->pools[0].size);
  ASSERT_EQ(pool0.size(), 20u);
  expected.u32(20).text(u"#7,0").text(u"desm");
  expected.u32(4).text(u"d");
  expected.u32(2).u16(0);
  expected.u32(12).text(u"kw").text(u"kw");
  // 118 bytes: the common head, then the stock's own fields.
  auto stockBytes = [](int32_t name, uint32_t kind, uint32_t flags, uint32_t tLo, uint32_t tHi, uint32_t sLo,
                       uint32_t sHi, int32_t description, int32_t addOn, int32_t keywords, const char16_t* designSet,
                       uint32_t directoryFlag, uint32_t indexValue, int32_t variant, uint32_t aliasValue) {
    Bytes p;
    p.u32(static_cast<uint32_t>(name)).u32(0).u32(kind).u32(flags).u32(tLo).u32(tHi).u32(sLo).u32(sHi);
    p.u32(static_cast<uint32_t>(description)).u32(static_cast<uint32_t>(addOn)).u32(static_cast<uint32_t>(keywords));
    size_t n = 0;
    for (; designSet[n]; ++n) p.u16(designSet[n]);
    for (; n < 32; ++n) p.u16(0);
    p.u16(directoryFlag).u16(indexValue).u16(static_cast<uint16_t>(variant)).u32(aliasValue);
    return p;
  };
  const Bytes a = stockBytes(10, 6, 0, 0, 0, 0, 0, 0, 0, 0, u"", 0, 5, 0, 0);
  const Bytes s = stockBytes(0, 0, 3, 0x11223344u, 0x55667788u, 0x99u, 1, 2, -1, 6, u"CD;DVD", 1, 0xBEEF, -4,
                             0xCAFEF00Du);
  ASSERT_EQ(a.b.size(), 118u);
  const uint32_t leaf = 10 + 6 + 118;
  const uint32_t l1 = 6 + leaf;
  const uint32_t l0 = 6 + (10 + 12 + 118) + l1;
  expected.u16(1).u32(l0);
  Item(expected, 118, 1130, u"Discs", true).raw(a.b);
  expected.u16(1).u32(l1);
  Item(expected, 118, 1130, u"CD", false).raw(s.b);

  std::vector<uint8_t> written;
  ASSERT_TRUE(catIndexBytes(0, u"dbx.dsx", &written));
  // The entries' item member is meaningless on disk: take whatever was
  // written there.
  const size_t aliasAt = expected.b.size() - (6 + leaf) - 118;
  const size_t stockAt = expected.b.size() - 118;
  for (size_t at : {aliasAt, stockAt})
    for (size_t k = 4; k < 8 && at + k < written.size(); ++k) expected.b[at + k] = written[at + k];
  expected.b = Sealed(expected.b);
  EXPECT_EQ(written.size(), expected.b.size());
  for (size_t i = 0; i < std::min(written.size(), expected.b.size()); ++i) {
    if (written[i] != expected.b[i]) {
      ADD_FAILURE() << "first difference at byte " << i;
      break;
    }
  }
  // Read back: the alias stays on its category, the found bit is cleared.
  catPoolFreeAll(c);
  gxFreeHList(c->tree);
  c->tree = nullptr;
  GXHLIST* tree = catParseIndex(0, expected.b.data(), expected.b.size(), u"dbx.dsx");
  ASSERT_TRUE(tree);
  GXHLISTITEM* root = gxGetHListRoot(tree);
  ASSERT_TRUE(root->data);
  EXPECT_EQ(reinterpret_cast<CATSTOCKENTRYSTR*>(root->data)->head.kind, CATENTRY_ALIAS);
  const auto* back = reinterpret_cast<CATSTOCKENTRYSTR*>(root->firstChild->data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->head.flags, 1u);
  EXPECT_EQ(back->variant, -4);
  EXPECT_EQ(back->aliasValue, 0xCAFEF00Du);
  EXPECT_EQ(std::u16string(back->designSet), u"CD;DVD");
  EXPECT_EQ(std::u16string(catPoolText(0, 3, back->keywords)), u"kw");
  catPoolFreeAll(c);
  gxFreeHList(c->tree);
  c->tree = nullptr;
  catDefine(c, 0);
  catSetIndexStamp(nullptr, nullptr);
}

// The tree as text: names, children in brackets.
std::string TreeText(GXHLISTITEM* first) {
  std::string out;
  for (GXHLISTITEM* i = first; i; i = i->nextSibling) {
    if (!out.empty()) out += ",";
    out += kvos::ToUtf8(i->text);
    if (i->firstChild) out += "[" + TreeText(i->firstChild) + "]";
  }
  return out;
}

// Entries whose flags have bit 0x100 are the ones the check refuses.
int32_t NotWithdrawn(const CATENTRYSTR* e) { return e && !(e->flags & 0x100) ? 1 : 0; }

// Post-processing: every entry the catalogue's check refuses leaves the
// tree, and a folder goes with its last entry; only a top-level item gone
// counts. Without a check or a tree nothing happens.
TEST_F(CatIndex, PostProcessingTakesRefusedEntriesAndEmptiedFolders) {
  struct Item {
    const char* path;  // folders and the entry's name, by "/"
    bool refused;
  };
  struct Case {
    const char* what;
    std::vector<Item> items;
    int32_t answer;
    const char* left;
  } cases[] = {
      {"nothing refused", {{"Cat/A", false}, {"Cat/B", false}}, 0, "Cat[A,B]"},
      {"one of two entries", {{"Cat/A", true}, {"Cat/B", false}}, 0, "Cat[B]"},
      {"a folder emptied", {{"Cat/A", true}, {"Cat/B", true}, {"Dog/C", false}}, 1, "Dog[C]"},
      {"a nested folder emptied, its parent kept",
       {{"Cat/Old/A", true}, {"Cat/New/B", false}},
       0,
       "Cat[New[B]]"},
      {"everything, nested", {{"Cat/Old/A", true}, {"Top", true}}, 1, ""},
      {"an empty folder stays", {{"Cat/", false}, {"Dog/C", true}}, 1, "Cat"},
  };
  std::vector<CATENTRYSTR> entries(8);
  for (const Case& c : cases) {
    Reset();
    c_->tree = gxInitHList(1);
    size_t used = 0;
    for (const Item& item : c.items) {
      GXHLISTITEM* parent = nullptr;
      std::string rest = item.path;
      for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
        const std::u16string folder = kvos::ToUtf16(rest.substr(0, slash));
        parent = gxFindHItemByName(c_->tree, parent, folder.c_str(), GX_HLIST_MAKE, GX_HLIST_FOLDER_ICON);
        ASSERT_NE(parent, nullptr) << c.what;
      }
      if (rest.empty()) continue;
      CATENTRYSTR& e = entries[used++];
      e = CATENTRYSTR{};
      e.flags = item.refused ? 0x100u : 0u;
      ASSERT_NE(gxAddHListItem(c_->tree, parent, kvos::ToUtf16(rest).c_str(), reinterpret_cast<intptr_t>(&e), 0, 0,
                               1139, -1),
                nullptr)
          << c.what;
    }
    c_->entryCheck = nullptr;
    EXPECT_EQ(catPostProcess(1), 0) << c.what << ": no check";
    c_->entryCheck = NotWithdrawn;
    EXPECT_EQ(catPostProcess(1), c.answer) << c.what;
    EXPECT_EQ(TreeText(gxGetHListRoot(c_->tree)), c.left) << c.what;
  }
  Reset();
  EXPECT_EQ(catPostProcess(1), 0) << "no tree";
  c_->entryCheck = nullptr;
}

}  // namespace
