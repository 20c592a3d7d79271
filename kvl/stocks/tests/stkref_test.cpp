// Stock references and locations; embedded stocks.
#include <cstring>

#if defined(KV_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif

#include "stktest.h"
#include "store/container.h"
#include "doc/document.h"
#include "stocks/catalog.h"

using namespace stktest;

namespace {

// Whether pool memory has been given back: the sanitized test build poisons
// freed pool blocks and freed pools. Other builds cannot tell and answer
// what is expected.
bool GivenBack(const void* p, bool expected) {
#if defined(KV_SANITIZE)
  (void)expected;
  return __asan_address_is_poisoned(p) != 0;
#else
  (void)p;
  return expected;
#endif
}

TEST(StockRefs, ParseTable) {
  struct Case {
    const char16_t* text;
    int32_t result;
    int32_t idOrOffset, selection, embedded;
  } cases[] = {
      {u"#1649", 1, 1649, 0, -1},
      {u"#1649,0", 1, 1649, 0, -1},
      {u"#1649,3", 1, 1649, 3, -1},
      {u"#1649,-2", 1, 1649, -2, -1},
      {u"#  77,  4x", 1, 77, 4, -1},
      {u"#12 ,4", 1, 12, 0, -1},  // the comma must follow the number
      {u"#", 1, 0, 0, -1},
      {u"#99999999999", 1, INT32_MAX, 0, -1},
      {u"%5", 1, 0, 0, 5},
      {u"%5,1", 1, 1, 0, 5},
      {u"%  5 x,2", 1, 2, 0, 5},
      {u"%-1,0", 1, 0, 0, -1},
      {u"$/no/such/file.kvt", 0, -7, 0, -1},
      {u"", 0, -7, 0, -1},
      {u"X12", 0, -7, 0, -1},
      {u"1649", 0, -7, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(A(c.text));
    GXCHAR path[GX_MAX_PATH] = u"old";
    int32_t idOrOffset = -7, selection = 9, embedded = 9;
    EXPECT_EQ(stkParseRef(c.text, path, &idOrOffset, &selection, &embedded), c.result);
    EXPECT_EQ(idOrOffset, c.idOrOffset);
    EXPECT_EQ(selection, c.selection);
    EXPECT_EQ(embedded, c.embedded);
    if (c.result) {
      EXPECT_EQ(path[0], 0);
    }
  }
  // Outputs that a form needs must be given.
  int32_t n = 0;
  EXPECT_EQ(stkParseRef(u"#12", nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(stkParseRef(u"%12", nullptr, &n, nullptr, nullptr), 0);
  EXPECT_EQ(stkParseRef(u"$x", nullptr, &n, nullptr, nullptr), 0);
  EXPECT_EQ(stkParseRef(nullptr, nullptr, &n, nullptr, nullptr), 0);

  EXPECT_EQ(stkIsEmbeddedRef(u"%3,0"), 1);
  EXPECT_EQ(stkIsEmbeddedRef(u"%0"), 1);
  EXPECT_EQ(stkIsEmbeddedRef(u"%-3"), 0);
  EXPECT_EQ(stkIsEmbeddedRef(u"#3"), 0);
  EXPECT_EQ(stkIsEmbeddedRef(nullptr), 0);
  EXPECT_EQ(stkRefCatalogueId(u"#2001,2"), 2001);
  EXPECT_EQ(stkRefCatalogueId(u"%2001"), 0);
}

TEST(StockRefs, Formatting) {
  GXCHAR b[16];
  EXPECT_EQ(stkFormatCatalogueRef(b, 16, 1649, -2), 0);
  EXPECT_EQ(std::u16string(b), u"#1649,-2");
  EXPECT_EQ(stkFormatEmbeddedRef(b, 16, 3, 1), 1);
  EXPECT_EQ(std::u16string(b), u"%3,1");
  EXPECT_EQ(stkFormatPathRef(b, 16, u"/a/b.kvt"), 1);
  EXPECT_EQ(std::u16string(b), u"$/a/b.kvt");
  EXPECT_EQ(stkFormatPathRef(b, 6, u"/a/b.kvt"), 1);  // cut at the length
  EXPECT_EQ(std::u16string(b), u"$/a/b");
  EXPECT_EQ(stkFormatCatalogueRef(b, 4, 1649, 0), 0);
  EXPECT_EQ(std::u16string(b), u"#16");
}

TEST(StockRefs, FileLocationsAreShared) {
  LABELSTOCKFILESTR* f1 = nullptr;
  LABELSTOCKFILESTR* f2 = nullptr;
  LABELSTOCKLOCSTR* a = stkMakeFileLoc(&f1, u"/x/Stock.kvt", 100, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, STKLOC_FILE);
  EXPECT_EQ(a->offset, 100u);
  EXPECT_EQ(std::u16string(f1->path), u"/x/Stock.kvt");
  EXPECT_EQ(stkMakeFileLoc(&f2, u"/X/STOCK.KVT", 100, 0), a);  // paths compare without case
  EXPECT_EQ(f2, f1);
  EXPECT_NE(stkMakeFileLoc(&f2, u"/x/Stock.kvt", 200, 0), a);
  // Keyed locations store their path and leave the file record out null.
  LABELSTOCKLOCSTR* k = stkMakeFileLoc(&f2, u"/x/file.dbx", 5000, 7);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(f2, nullptr);
  EXPECT_EQ(k->kind, STKLOC_NAMED);
  EXPECT_EQ(k->offset, 7u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const GXCHAR*>(reinterpret_cast<const uint8_t*>(k) + k->appearance)),
            u"/x/file.dbx");
  EXPECT_EQ(stkMakeFileLoc(nullptr, u"/x/FILE.dbx", 0, 7), k);
  EXPECT_EQ(stkMakeFileLoc(nullptr, u"", 0, 0), nullptr);
  EXPECT_EQ(stkReleaseLoc(a), 1);
  // A path reference to a file that does not exist does not resolve.
  EXPECT_EQ(stkResolveRef(nullptr, &f1, u"$/x/Stock.kvt"), nullptr);
}

// Writes a sectioned file holding the given sections: a stock record written
// by the stock writer (19), a name (18) and, for a document, a body (11).
std::string WriteSectioned(const std::string& folder, const std::string& file, bool stock, bool name,
                           bool body) {
  const std::string path = folder + "/" + file;
  CUSTOMSTOCKSTR c{};
  gxCopyString(c.name, u"Sleeve", 384);
  c.layout.pageWidth = 9920;
  c.layout.pageHeight = 14030;
  c.layout.blocks = c.layout.items = c.layout.sides = c.layout.sheets = 1;
  gxCopyString(c.items[0].blockName, u"Sleeve front", 128);
  gxCopyString(c.items[0].typeName, u"JewelInsert", 128);
  c.items[0].geometry = LABELPARTSTR{0, 1, 1, 300, 400, 5669, 5669, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  GXFILE s = gxOpen(U(path).c_str(), "wb");
  EXPECT_NE(s, nullptr);
  std::vector<DOCDIRENTRYSTR> dir;
  EXPECT_EQ(gxSeek(s, DOC_FIRST_SECTION, SEEK_SET), 0);
  if (stock) dir.push_back({DOCSEC_STOCK, 0, stkWriteStockToFile(&c, s)});
  if (name) {
    dir.push_back({DOCSEC_NAME, 0, static_cast<uint32_t>(gxTell(s))});
    const uint8_t n[2 + 2 * 6] = {6, 0, 'S', 0, 'l', 0, 'e', 0, 'e', 0, 'v', 0, 'e', 0};
    EXPECT_EQ(docWriteBytes(s, n, sizeof n), 1);
  }
  if (body) {
    dir.push_back({DOCSEC_BODY, 4, static_cast<uint32_t>(gxTell(s))});
    EXPECT_EQ(docWriteBytes(s, "body", 4), 1);
  }
  EXPECT_EQ(docWriteFileHeader(s, DOC_KIND_DOCUMENT, 8, 94, 1, dir.data(), static_cast<uint16_t>(dir.size())), 1);
  gxClose(s);
  stkFreeCustomStock(&c);
  return path;
}

// A "$" reference resolves only to a one-stock file: the stock section's
// offset becomes the location's, and the record loads from there.
TEST(StockRefs, PathReferenceToAOneStockFile) {
  const std::string folder = kvtest::NewTempDir();
  const std::string oneStock = WriteSectioned(folder, "Sleeve.kvt", true, true, false);
  const std::u16string ref = U("$" + oneStock);
  GXCHAR path[GX_MAX_PATH] = u"old";
  int32_t offset = -1;
  ASSERT_EQ(stkParseRef(ref.c_str(), path, &offset, nullptr, nullptr), 1);
  EXPECT_EQ(A(path), oneStock);
  EXPECT_EQ(offset, static_cast<int32_t>(DOC_FIRST_SECTION));
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, ref.c_str());
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc->kind, STKLOC_FILE);
  EXPECT_EQ(loc->offset, DOC_FIRST_SECTION);
  LABELSTOCKSTR s{};
  ASSERT_EQ(stkLoadStock(nullptr, file, loc, &s), 1);
  EXPECT_EQ(A(stkAppearanceName(&s, 0)), "Sleeve");
  EXPECT_EQ(A(stkPartBlockName(&s, 0)), "Sleeve front");
  EXPECT_EQ(stkPageWidth(&s), 9920u);
  stkFreeStock(&s);
  // The stock's name through its reference.
  stkResetStockFilesForTest();
  GXCHAR name[64];
  stkStockName(nullptr, ref.c_str(), name, 64);
  EXPECT_EQ(A(name), "Sleeve");
  stkResetStockFilesForTest();

  // A document (a body beside the stock) and a file without a stock section
  // are no one-stock files.
  for (const std::string& other : {WriteSectioned(folder, "Doc.kvl", true, true, true),
                                   WriteSectioned(folder, "NoStock.kvt", false, true, false)}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(stkParseRef(U("$" + other).c_str(), path, &offset, nullptr, nullptr), 0);
    EXPECT_EQ(stkResolveRef(nullptr, &file, U("$" + other).c_str()), nullptr);
  }
}

// A record of a named-file location (kind -2) loads from its stored path.
TEST(StockRefs, NamedLocationLoads) {
  Built b = Build("stock Named\n  id 1\n  page 1 1\npart P\n");
  const std::string path = Save(b.bytes, kvtest::NewTempDir(), "n.dbx");
  LABELSTOCKLOCSTR* loc = stkMakeFileLoc(nullptr, U(path).c_str(), 0, b.layout.recordOffsets[0]);
  LABELSTOCKSTR s{};
  ASSERT_EQ(stkLoadStock(nullptr, nullptr, loc, &s), 1);
  EXPECT_EQ(A(stkAppearanceName(&s, 0)), "Named");
  stkFreeStock(&s);
}

TEST(StockRefs, StockName) {
  stkResetStockFilesForTest();
  GXCHAR name[64];
  stkStockName(nullptr, u"#2003,0", name, 64);
  EXPECT_EQ(std::u16string(name), u"DVD case cover (A4)");
  stkStockName(nullptr, u"#2003", name, 4);
  EXPECT_EQ(std::u16string(name), u"DVD");
  stkStockName(nullptr, u"#999999", name, 64);
  EXPECT_EQ(std::u16string(name), u"");
  stkStockName(nullptr, u"", name, 64);
  EXPECT_EQ(std::u16string(name), u"");
  stkResetStockFilesForTest();
}

// ---------------------------------------------------------------------------
// Catalogue entries.

// Pool texts of catalogues 0 (names) and 1 (template paths), set up by hand
// as the catalogue builder leaves them.
class CatalogueEntries : public ::testing::Test {
 protected:
  void SetUp() override { stkResetStockFilesForTest(); }
  void TearDown() override {
    for (int32_t k = 0; k < CAT_KINDS; ++k) *catCatalogue(k) = CATALOGSTR{};
    stkResetStockFilesForTest();
  }
  // Appends a terminated text to a pool's bytes and gives its offset.
  static int32_t Put(std::vector<uint8_t>& pool, std::u16string_view text) {
    const auto at = static_cast<int32_t>(pool.size());
    for (char16_t c : text) pool.insert(pool.end(), {uint8_t(c), uint8_t(c >> 8)});
    pool.insert(pool.end(), {0, 0});
    return at;
  }
  static void Attach(int32_t kind, int32_t pool, std::vector<uint8_t>& bytes) {
    catCatalogue(kind)->pools[pool] = CATPOOLSTR{bytes.data(), static_cast<uint32_t>(bytes.size())};
  }
  static std::string Ref(const CATENTRYSTR* e) {
    GXCHAR buffer[STK_REF_CHARS];
    const int32_t ok = stkFormatEntryRef(e, buffer, STK_REF_CHARS);
    return (ok ? "" : "0:") + A(buffer);
  }
  std::vector<uint8_t> names_, paths_;
};

TEST_F(CatalogueEntries, ReferencesAndLocationsByKind) {
  CATSTOCKENTRYSTR stock{};
  stock.head.kind = CATENTRY_STOCK;
  stock.head.nameOffset = Put(names_, u"#2002,0");
  CATSTOCKENTRYSTR alias{};
  alias.head.kind = CATENTRY_ALIAS;
  alias.head.nameOffset = Put(names_, u"/stocks/extra.dbx");
  alias.indexValue = 0xFFFE;  // -2 as the key
  CATTEMPLATEENTRYSTR user{};
  user.head.kind = CATENTRY_USER;
  user.head.nameOffset = Put(names_, u"party");
  user.path = Put(paths_, u"/home/u/projects/party.kvt");
  user.stockOffset = 4096;
  CATENTRYSTR design{};
  design.kind = CATENTRY_DESIGN;
  design.nameOffset = stock.head.nameOffset;
  Attach(0, 0, names_);
  Attach(1, 1, paths_);

  EXPECT_EQ(Ref(&stock.head), "#2002,0");
  EXPECT_EQ(Ref(&alias.head), "/stocks/extra.dbx");
  EXPECT_EQ(Ref(&user.head), "$/home/u/projects/party.kvt");
  EXPECT_EQ(Ref(&design), "0:");
  EXPECT_EQ(Ref(nullptr), "0:");
  EMBEDDEDSTOCKSTR embedded{};
  embedded.head.kind = CATENTRY_EMBEDDED;
  embedded.id = 3;
  embedded.variant = 2;
  EXPECT_EQ(Ref(&embedded.head), "%3,2");

  // Kind 0 resolves its reference as the text itself would.
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKFILESTR* direct = nullptr;
  LABELSTOCKLOCSTR* loc = stkLocateCatalogueEntry(&stock.head, &file);
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc, stkResolveRef(nullptr, &direct, u"#2002,0"));
  EXPECT_EQ(file, direct);
  // Kinds 1 and 2: the template file and the offset of its stock.
  loc = stkLocateCatalogueEntry(&user.head, &file);
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc->kind, STKLOC_FILE);
  EXPECT_EQ(loc->offset, 4096u);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(A(file->path), "/home/u/projects/party.kvt");
  // Kind 6: the stock file with the alias's value, sign-extended, as key.
  loc = stkLocateCatalogueEntry(&alias.head, &file);
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc->kind, STKLOC_NAMED);
  EXPECT_EQ(loc->offset, 0xFFFFFFFEu);
  EXPECT_EQ(A(reinterpret_cast<LABELSTOCKNAMEDLOCSTR*>(loc)->path), "/stocks/extra.dbx");
  // Other kinds and no entry: nothing.
  const CATENTRYSTR* others[] = {&design, &embedded.head, nullptr};
  for (const CATENTRYSTR* e : others) {
    file = reinterpret_cast<LABELSTOCKFILESTR*>(&design);
    EXPECT_EQ(stkLocateCatalogueEntry(e, &file), nullptr);
    EXPECT_EQ(file, nullptr);
  }
}

// Texts an entry names that its catalogue does not hold give no reference
// and no location.
TEST_F(CatalogueEntries, MissingTexts) {
  Put(names_, u"#2002,0");
  names_.push_back('x');  // a text without its end
  names_.push_back(0);
  Attach(0, 0, names_);
  const int32_t offsets[] = {-1, 1, static_cast<int32_t>(names_.size()) - 2, static_cast<int32_t>(names_.size()),
                             1 << 20};
  for (int32_t offset : offsets) {
    SCOPED_TRACE(offset);
    CATSTOCKENTRYSTR stock{};
    stock.head.kind = CATENTRY_STOCK;
    stock.head.nameOffset = offset;
    EXPECT_EQ(Ref(&stock.head), "0:");
    LABELSTOCKFILESTR* file = nullptr;
    EXPECT_EQ(stkLocateCatalogueEntry(&stock.head, &file), nullptr);
    CATTEMPLATEENTRYSTR user{};
    user.head.kind = CATENTRY_ONLINE;
    user.path = offset;
    EXPECT_EQ(Ref(&user.head), "0:");  // catalogue 2 has no pools at all
    EXPECT_EQ(stkLocateCatalogueEntry(&user.head, &file), nullptr);
  }
}

TEST_F(CatalogueEntries, SourcePaths) {
  CATALOGSTR* designs = catCatalogue(4);
  ASSERT_NE(designs, nullptr);
  gxCopyString(designs->folder, u"/opt/kvl/TEMPLATE/", 261);
  gxCopyString(designs->extension, u".DST", 257);
  GXCHAR out[GX_MAX_PATH];
  ASSERT_EQ(catCataloguePath(4, u"Disc-Round", out, GX_MAX_PATH), 1);
  EXPECT_EQ(A(out), "/opt/kvl/TEMPLATE/Disc-Round.DST");
  ASSERT_EQ(catCataloguePath(0, u"#12,0", out, GX_MAX_PATH), 1);  // the name itself
  EXPECT_EQ(A(out), "#12,0");
  ASSERT_EQ(catCataloguePath(6, u"/x/y.dbx", out, GX_MAX_PATH), 1);
  EXPECT_EQ(A(out), "/x/y.dbx");
  // A path that does not fit is no path; nor is one of no catalogue.
  EXPECT_EQ(catCataloguePath(4, u"Disc-Round", out, 20), 0);
  EXPECT_EQ(A(out), "");
  EXPECT_EQ(catCataloguePath(9, u"a", out, GX_MAX_PATH), 0);
  EXPECT_EQ(catCataloguePath(4, nullptr, out, GX_MAX_PATH), 0);
  EXPECT_EQ(catCatalogue(-1), nullptr);
  EXPECT_EQ(catCatalogue(CAT_KINDS), nullptr);
}

// ---------------------------------------------------------------------------
// Embedded stocks.

class EmbeddedStocks : public ::testing::Test {
 protected:
  void SetUp() override {
    set_.marker = 95;
    set_.layoutCount = 1;
    set_.blocks[0] = blocks_;
  }
  void TearDown() override { stkFreeEmbeddedStocks(&set_); }
  // Embeds a stock and lets block b use it.
  int32_t Embed(const char16_t* text, int32_t block, int32_t custom = 0) {
    GXCHAR ref[STK_REF_CHARS];
    int32_t id = -9;
    EXPECT_NE(stkEmbedStock(&set_, text, ref, STK_REF_CHARS, 0, &id, custom), nullptr);
    if (block >= 0) gxCopyString(blocks_[block].stockRef, ref, STK_REF_CHARS);
    return id;
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < set_.embeddedCount; ++i) out.push_back(set_.embedded[i].id);
    return out;
  }
  LAYOUTSETSTR set_{};
  BLOCKSTR blocks_[LAYOUT_MAX_BLOCKS]{};
};

TEST_F(EmbeddedStocks, IdsAndRelease) {
  EXPECT_EQ(Embed(u"#2001,0", 0), 1);  // empty table
  EXPECT_EQ(Embed(u"#2002,0", 1), 2);
  EXPECT_EQ(Embed(u"#2003,0", 2), 3);  // 1 and 2 in use
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  // No block uses 1 any more: it is released and its slot takes the new id.
  blocks_[0].stockRef[0] = 0;
  EXPECT_EQ(Embed(u"#2101,0", 0), 4);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{4, 2, 3}));
  // No block uses 3 (the last entry): it is cut off the array.
  blocks_[2].stockRef[0] = 0;
  EXPECT_EQ(Embed(u"#2102,0", 2), 3);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{4, 2, 3}));
  // Released entries at the end are trimmed; the id is the largest free
  // value up to the number of entries before the passes + 1 (here 4, taken).
  blocks_[2].stockRef[0] = 0;
  blocks_[1].stockRef[0] = 0;
  EXPECT_EQ(Embed(u"#2103,0", 1), 3);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{4, 3}));
}

TEST_F(EmbeddedStocks, ExampleOfTheThirdId) {
  EXPECT_EQ(Embed(u"#2001,0", 0), 1);
  EXPECT_EQ(Embed(u"#2002,0", 1), 2);
  blocks_[0].stockRef[0] = 0;
  EXPECT_EQ(Embed(u"#2003,0", 0), 3);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 2}));
}

// A layout installed from an embedded stock keeps it in use even though its
// blocks keep their own references empty.
TEST_F(EmbeddedStocks, LayoutStockKeepsItsEntry) {
  EXPECT_EQ(Embed(u"#2001,0", -1), 1);
  gxCopyString(set_.layouts[0].stockRef, u"%1,0", STK_REF_CHARS);
  EXPECT_EQ(stkEmbeddedStockInUse(&set_, 1), 1);
  EXPECT_EQ(Embed(u"#2002,0", 0), 2);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
}

TEST_F(EmbeddedStocks, SameReferenceAndNames) {
  GXCHAR ref[STK_REF_CHARS];
  int32_t id = 0;
  GXMEMBLOCK* block = stkEmbedStock(&set_, u"#2001,0", ref, STK_REF_CHARS, 2, &id, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::u16string(ref), u"%1,2");
  EXPECT_EQ(set_.embedded[0].variant, 2);  // kept for the document file
  gxCopyString(blocks_[0].stockRef, ref, STK_REF_CHARS);
  EXPECT_EQ(A(stkEmbeddedStockName(&set_, u"%1,0")), "#2001,0");
  EXPECT_EQ(A(stkEmbeddedStockName(&set_, u"#2001,0")), "#2001,0");  // not embedded: the text itself
  EXPECT_EQ(stkEmbeddedStockVariant(&set_, u"%1"), 0);
  // Embedding the same embedded reference again: same entry, new custom flag,
  // and the source becomes its own reference.
  EXPECT_EQ(stkEmbedStock(&set_, u"%1,0", ref, STK_REF_CHARS, 0, &id, 1), block);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(set_.embedded[0].variant, 0);
  EXPECT_EQ(stkEmbeddedStockVariant(&set_, u"%1"), 1);
  EXPECT_EQ(A(stkEmbeddedStockName(&set_, u"%1")), "%1,0");
  EXPECT_EQ(stkHasEmbeddedStock(&set_, u"%1"), 1);
  EXPECT_EQ(stkHasEmbeddedStock(&set_, u"%2"), 0);
  EXPECT_EQ(stkHasEmbeddedStock(&set_, u"%0"), 0);
  EXPECT_EQ(stkHasEmbeddedStock(nullptr, u"%1"), 0);
}

// The text may be an entry's own name (as stkEmbeddedStockName gives it):
// it is taken before any entry is released or the array grows.
TEST_F(EmbeddedStocks, EntryNameAsTheText) {
  EXPECT_EQ(Embed(u"#2001,0", 0), 1);
  EXPECT_EQ(Embed(u"#2002,0", -1), 2);  // no block uses it: released below
  GXCHAR ref[STK_REF_CHARS];
  int32_t id = 0;
  ASSERT_NE(stkEmbedStock(&set_, set_.embedded[1].source, ref, STK_REF_CHARS, 0, &id, 0), nullptr);
  gxCopyString(blocks_[1].stockRef, ref, STK_REF_CHARS);
  EXPECT_EQ(A(stkEmbeddedStockName(&set_, ref)), "#2002,0");
  // Named by an entry in use, the new entry grows the array.
  const int32_t before = set_.embeddedCount;
  ASSERT_NE(stkEmbedStock(&set_, stkEmbeddedStockName(&set_, u"%1,0"), ref, STK_REF_CHARS, 0, &id, 0), nullptr);
  EXPECT_EQ(set_.embeddedCount, before + 1);
  EXPECT_EQ(A(stkEmbeddedStockName(&set_, ref)), "#2001,0");
}

// A location handed out for an entry stays readable after the entry is
// released; it still names its id, which no entry holds any more.
TEST_F(EmbeddedStocks, LocationOutlivesItsReleasedEntry) {
  EXPECT_EQ(Embed(u"#2001,0", 0), 1);
  EXPECT_EQ(Embed(u"#2002,0", 1), 2);
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(&set_, &file, u"%1,2");
  ASSERT_NE(loc, nullptr);
  ASSERT_EQ(file->owner, &set_);
  blocks_[0].stockRef[0] = 0;
  EXPECT_EQ(Embed(u"#2003,0", 0), 3);  // releases entry 1
  EXPECT_EQ(loc->kind, STKLOC_EMBEDDED);
  EXPECT_EQ(loc->appearance, 2);
  EXPECT_EQ(loc->offset, 1u);
  EXPECT_EQ(file->owner, nullptr);
  LABELSTOCKSTR s{};
  EXPECT_EQ(stkLoadStock(&set_, file, loc, &s), 0);
  // The location of a live entry is its own and stays put as the array grows.
  LABELSTOCKLOCSTR* live = stkMakeEmbeddedLoc(&set_, &file, 2, 0);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(Embed(u"#2004,0", 2), 1);
  EXPECT_EQ(Embed(u"#2005,0", 3), 4);
  EXPECT_EQ(stkMakeEmbeddedLoc(&set_, &file, 2, 0), live);
  EXPECT_NE(stkMakeEmbeddedLoc(&set_, &file, 4, 0), live);
}

// The array of a document's layout set is the document's: it goes with the
// document's pool.
TEST(EmbeddedStockArray, ComesFromTheDocumentsPool) {
  DOCUMENTSTR doc{};
  doc.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
  ASSERT_NE(doc.pools[0], nullptr);
  BLOCKSTR blocks[LAYOUT_MAX_BLOCKS]{};
  LAYOUTSETSTR set{};
  set.marker = 95;
  set.layoutCount = 1;
  set.blocks[0] = blocks;
  set.document = &doc;
  GXCHAR ref[STK_REF_CHARS];
  int32_t id = 0;
  ASSERT_NE(stkEmbedStock(&set, u"#2001,0", ref, STK_REF_CHARS, 0, &id, 0), nullptr);
  gxCopyString(blocks[0].stockRef, ref, STK_REF_CHARS);
  ASSERT_NE(stkEmbedStock(&set, u"#2002,0", ref, STK_REF_CHARS, 0, &id, 0), nullptr);  // grows it
  ASSERT_EQ(set.embeddedCount, 2);
  const void* array = set.embedded;
  EXPECT_FALSE(GivenBack(array, false));
  vpFreePool(doc.pools[0]);
  EXPECT_TRUE(GivenBack(array, true));
}

// A catalogue stock is copied into the document and read back equal through
// its embedded reference; a custom stock the same way.
TEST_F(EmbeddedStocks, EmbeddedStockReadsBackEqual) {
  stkResetStockFilesForTest();
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, u"#2002,0");
  LABELSTOCKSTR original{};
  ASSERT_EQ(stkLoadStock(nullptr, file, loc, &original), 1);
  GXCHAR ref[STK_REF_CHARS];
  int32_t id = 0;
  GXMEMBLOCK* block = stkEmbedStock(&set_, u"#2002,0", ref, STK_REF_CHARS, 0, &id, 0);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(stkWriteArtRefs(block, file, &original, id), 1);
  gxCopyString(blocks_[0].stockRef, ref, STK_REF_CHARS);
  // Without a layout set an embedded reference does not resolve.
  EXPECT_EQ(stkResolveRef(nullptr, &file, ref), nullptr);
  LABELSTOCKLOCSTR* eloc = stkResolveRef(&set_, &file, ref);
  ASSERT_NE(eloc, nullptr);
  EXPECT_EQ(eloc->kind, STKLOC_EMBEDDED);
  EXPECT_EQ(file->owner, &set_);
  LABELSTOCKSTR copy{};
  ASSERT_EQ(stkLoadStock(&set_, file, eloc, &copy), 1);
  EXPECT_EQ(copy.tableBytes, original.tableBytes);
  EXPECT_EQ(0, std::memcmp(copy.tables, original.tables, original.tableBytes));
  EXPECT_EQ(copy.poolBytes, original.poolBytes);
  EXPECT_EQ(0, std::memcmp(copy.pool, original.pool, original.poolBytes));
  stkFreeStock(&copy);
  // ",1" selects appearance 1 of the embedded stock.
  eloc = stkResolveRef(&set_, &file, u"%1,1");
  ASSERT_NE(eloc, nullptr);
  EXPECT_EQ(eloc->appearance, 1);
  // A location of an entry without a record fails to load.
  LABELSTOCKLOCSTR* empty = stkMakeEmbeddedLoc(&set_, &file, 9, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(stkLoadStock(&set_, file, empty, &copy), 0);
  EXPECT_EQ(stkMakeEmbeddedLoc(&set_, &file, 256, 0), nullptr);  // ids stay below 256
  stkFreeStock(&original);
  stkResetStockFilesForTest();
}

// An embedded stock's data cut at every length is refused when loaded
// through its embedded location; the whole data loads. Each cut lies in a
// buffer of exactly its size, so the sanitizer sees any read past it.
TEST_F(EmbeddedStocks, EmbeddedDataCutAtEveryLengthIsRefused) {
  stkResetStockFilesForTest();
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* source = stkResolveRef(nullptr, &file, u"#2002,0");
  LABELSTOCKSTR original{};
  ASSERT_EQ(stkLoadStock(nullptr, file, source, &original), 1);
  int32_t id = 0;
  GXMEMBLOCK* block = stkEmbedStock(&set_, u"#2002,0", nullptr, 0, 0, &id, 0);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(stkWriteArtRefs(block, file, &original, id), 1);
  stkFreeStock(&original);
  ASSERT_GT(block->used, 0);
  uint8_t* const buffer = block->buffer;
  const int32_t whole = block->used;
  LABELSTOCKLOCSTR* loc = stkMakeEmbeddedLoc(&set_, &file, id, 0);
  ASSERT_NE(loc, nullptr);
  for (int32_t cut = 1; cut < whole; ++cut) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> exact(buffer, buffer + cut);
    block->buffer = exact.data();
    block->used = cut;
    LABELSTOCKSTR s{};
    EXPECT_EQ(stkLoadStock(&set_, file, loc, &s), 0);
    EXPECT_EQ(s.tables, nullptr);
    EXPECT_EQ(s.pool, nullptr);
  }
  block->buffer = buffer;
  block->used = whole;
  LABELSTOCKSTR s{};
  EXPECT_EQ(stkLoadStock(&set_, file, loc, &s), 1);
  stkFreeStock(&s);
  stkResetStockFilesForTest();
}

// A damaged record in an embedded stock's memory block is refused.
TEST_F(EmbeddedStocks, DamagedEmbeddedRecord) {
  int32_t id = 0;
  GXMEMBLOCK* block = stkEmbedStock(&set_, u"#2001,0", nullptr, 0, 0, &id, 1);
  ASSERT_NE(block, nullptr);
  const uint8_t head[12] = {1, 0, 1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0};  // body far past the block
  ASSERT_GE(gxMemBlockAlloc(block, head, sizeof head), 0);
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkMakeEmbeddedLoc(&set_, &file, id, 0);
  LABELSTOCKSTR s{};
  EXPECT_EQ(stkLoadStock(&set_, file, loc, &s), 0);
  EXPECT_EQ(stkLoadStock(nullptr, file, loc, &s), 0);
}

}  // namespace
