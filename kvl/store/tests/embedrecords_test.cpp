// Section 26 of a document, the stocks embedded in its layout set: a stock
// reached by each reference form is embedded, written into a container
// file and read back equal; golden bytes; damaged sections refused with the
// layout set left as it was.
#include "store/embedrecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#if defined(KV_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/stocks.h"
#include "store/container.h"
#include "doc/document.h"

extern const GXRESTABLE gxres_kvl;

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

using Bytes = std::vector<uint8_t>;

void P16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void P32(Bytes& b, uint32_t v) {
  P16(b, uint16_t(v));
  P16(b, uint16_t(v >> 16));
}
// A counted string with its terminator counted.
void PCounted(Bytes& b, std::u16string_view s) {
  P16(b, uint16_t(s.size() + 1));
  for (char16_t c : s) P16(b, c);
  P16(b, 0);
}

Bytes Contents(GXFILE mem) {
  const int32_t len = gxTell(mem);
  gxSeek(mem, 0, SEEK_SET);
  Bytes b(size_t(len > 0 ? len : 0));
  if (len > 0) {
    EXPECT_EQ(gxRead(b.data(), 1, uint32_t(len), mem), len);
  }
  return b;
}

std::string A(const GXCHAR* s) { return s ? kvos::ToUtf8(s) : std::string("<null>"); }

// A custom stock of two parts, one of them a disc with a centre hole.
CUSTOMSTOCKSTR MakeCustom() {
  CUSTOMSTOCKSTR c{};
  gxCopyString(c.name, u"Travel stock", 384);
  c.red = 10, c.green = 20, c.blue = 30;
  c.layout.pageWidth = 9920;
  c.layout.pageHeight = 14030;
  c.layout.blocks = 2;
  c.layout.items = 2;
  c.layout.sides = 2;
  c.layout.sheets = 1;
  CUSTOMSTOCKITEM& a = c.items[0];
  gxCopyString(a.blockName, u"Booklet", 128);
  gxCopyString(a.typeName, u"JewelInsert", 128);
  gxCopyString(a.frontName, u"Outside", 128);
  gxCopyString(a.backName, u"Inside", 128);
  a.geometry = LABELPARTSTR{GEO_TWO_SIDED, 1, 1, 100, 200, 5669, 5669, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  CUSTOMSTOCKITEM& b = c.items[1];
  gxCopyString(b.blockName, u"Disc", 128);
  gxCopyString(b.typeName, u"DiscLabel", 128);
  b.geometry = LABELPARTSTR{static_cast<uint16_t>(GEO_DISC | GEO_NO_OUTLINE), 1, 1, 300, 6000, 5528, 5528,
                            0, 0, 0, 0, 0, 0, 0, 0, 1937, 50};
  stkAddAttribute(&c, u"quickstart", u"no");
  return c;
}

// Writes a one-stock file: the stock record in section 19, its name in
// section 18. Gives the record's offset.
uint32_t WriteOneStockFile(const std::u16string& path, const std::u16string& name) {
  CUSTOMSTOCKSTR c = MakeCustom();
  GXFILE s = gxOpen(path.c_str(), "wb");
  EXPECT_NE(s, nullptr);
  if (!s) return 0;
  EXPECT_EQ(gxSeek(s, DOC_FIRST_SECTION, SEEK_SET), 0);
  const uint32_t record = stkWriteStockToFile(&c, s);
  EXPECT_EQ(record, DOC_FIRST_SECTION);
  const uint32_t nameAt = uint32_t(gxTell(s));
  Bytes n;
  P16(n, uint16_t(name.size()));
  for (char16_t ch : name) P16(n, ch);
  EXPECT_EQ(docWriteBytes(s, n.data(), uint32_t(n.size())), 1);
  const DOCDIRENTRYSTR dir[2] = {{DOCSEC_STOCK, 0, record}, {DOCSEC_NAME, 0, nameAt}};
  EXPECT_EQ(docWriteFileHeader(s, DOC_KIND_DOCUMENT, 8, 94, 1, dir, 2), 1);
  gxClose(s);
  stkFreeCustomStock(&c);
  return record;
}

// The stored bytes of two loaded records are equal.
void ExpectSameRecord(const LABELSTOCKSTR& a, const LABELSTOCKSTR& b) {
  EXPECT_EQ(a.appearances, b.appearances);
  EXPECT_EQ(a.parts, b.parts);
  EXPECT_EQ(a.items, b.items);
  ASSERT_EQ(a.tableBytes, b.tableBytes);
  EXPECT_EQ(0, std::memcmp(a.tables, b.tables, a.tableBytes));
  ASSERT_EQ(a.poolBytes, b.poolBytes);
  EXPECT_EQ(0, std::memcmp(a.pool, b.pool, a.poolBytes));
}

// Two layout sets' embedded entries carry the same fields and data.
void ExpectSameEntries(const LAYOUTSETSTR& a, const LAYOUTSETSTR& b) {
  ASSERT_EQ(a.embeddedCount, b.embeddedCount);
  for (int32_t i = 0; i < a.embeddedCount; ++i) {
    SCOPED_TRACE(i);
    const EMBEDDEDSTOCKSTR& x = a.embedded[i];
    const EMBEDDEDSTOCKSTR& y = b.embedded[i];
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.custom, y.custom);
    EXPECT_EQ(x.variant, y.variant);
    EXPECT_EQ(x.values[0], y.values[0]);
    EXPECT_EQ(x.values[1], y.values[1]);
    EXPECT_EQ(std::u16string(x.source), std::u16string(y.source));
    ASSERT_EQ(x.block.used, y.block.used);
    if (x.block.used > 0) {
      EXPECT_EQ(0, std::memcmp(x.block.buffer, y.block.buffer, size_t(x.block.used)));
    }
  }
}

class EmbeddedSection : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    stkResetStockFilesForTest();
    for (LAYOUTSETSTR* s : {&set_, &fresh_}) {
      s->marker = 95;
      s->layoutCount = 1;
    }
    set_.blocks[0] = blocks_;
    fresh_.blocks[0] = freshBlocks_;
    folder_ = kvtest::NewTempDir("embed");
  }
  void TearDown() override {
    stkFreeEmbeddedStocks(&set_);
    stkFreeEmbeddedStocks(&fresh_);
    stkResetStockFilesForTest();
    gxScriptClear();
  }

  // Resolves and loads a stock, embeds it into set_ for block `block` and
  // copies the record with its artwork into the entry. Gives the new
  // embedded reference.
  std::u16string EmbedFrom(const std::u16string& ref, int32_t block, int32_t variant, int32_t custom,
                           LABELSTOCKSTR* loaded) {
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(&set_, &file, ref.c_str());
    EXPECT_NE(loc, nullptr) << A(ref.c_str());
    EXPECT_EQ(stkLoadStock(&set_, file, loc, loaded), 1) << A(ref.c_str());
    GXCHAR newRef[STK_REF_CHARS];
    int32_t id = 0;
    GXMEMBLOCK* mem = stkEmbedStock(&set_, ref.c_str(), newRef, STK_REF_CHARS, variant, &id, custom);
    EXPECT_NE(mem, nullptr);
    if (!mem) return u"";
    EXPECT_EQ(stkWriteArtRefs(mem, file, loaded, id), 1);
    gxCopyString(blocks_[block].stockRef, newRef, STK_REF_CHARS);
    return newRef;
  }

  // Embeds a reference into a layout set without data and lets block
  // `block` use it, so that later embeddings keep it. Gives its memory block.
  GXMEMBLOCK* Embed(LAYOUTSETSTR* set, const char16_t* text, int32_t block, int32_t variant, int32_t custom) {
    GXCHAR ref[STK_REF_CHARS];
    int32_t id = 0;
    GXMEMBLOCK* mem = stkEmbedStock(set, text, ref, STK_REF_CHARS, variant, &id, custom);
    EXPECT_NE(mem, nullptr);
    gxCopyString(set->blocks[0][block].stockRef, ref, STK_REF_CHARS);
    return mem;
  }

  // Section 26 of set_ as the writer puts it on a memory stream.
  Bytes Section() {
    GXFILE mem = gxOpen(nullptr, "wm");
    const uint32_t n = docWriteEmbeddedStocks(mem, &set_);
    Bytes b = Contents(mem);
    gxClose(mem);
    EXPECT_EQ(n, b.size());
    return b;
  }

  // Reads bytes (an exact copy, so the sanitizer sees any overrun).
  int32_t ReadInto(LAYOUTSETSTR* set, const Bytes& bytes) {
    Bytes copy(bytes);
    GXFILE s = gxOpenMem(copy.data(), uint32_t(copy.size()));
    const int32_t r = docReadEmbeddedStocks(s, set);
    gxClose(s);
    return r;
  }

  LAYOUTSETSTR set_{};
  LAYOUTSETSTR fresh_{};
  BLOCKSTR blocks_[LAYOUT_MAX_BLOCKS]{};
  BLOCKSTR freshBlocks_[LAYOUT_MAX_BLOCKS]{};
  std::string folder_;
};

// A stock reached through each reference form travels through a document
// file: "$" a one-stock file, "#" the shipped database, "%" a stock already
// embedded; read back into a fresh layout set, the entries and the records
// loaded from them are equal to what was embedded.
TEST_F(EmbeddedSection, EveryReferenceFormTravelsThroughADocumentFile) {
  const std::u16string stockPath = kvos::ToUtf16(folder_ + "/Travel.kvt");
  ASSERT_EQ(WriteOneStockFile(stockPath, u"Travel stock"), DOC_FIRST_SECTION);

  struct Form {
    std::u16string ref;
    int32_t variant, custom;
    std::string name;  // of the first appearance
  } forms[] = {
      {u"$" + stockPath, 0, 1, "Travel stock"},
      {u"#2002,0", 0, 0, "Jewel case insert and tray card (A4)"},
      {u"", 3, 1, "Travel stock"},  // the first form's embedded reference, re-embedded
  };
  LABELSTOCKSTR loaded[3]{};
  std::u16string embeddedRef[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (i == 2) forms[2].ref = embeddedRef[0];
    embeddedRef[i] = EmbedFrom(forms[i].ref, i, forms[i].variant, forms[i].custom, &loaded[i]);
    EXPECT_EQ(A(stkAppearanceName(&loaded[i], 0)), forms[i].name);
  }
  ExpectSameRecord(loaded[0], loaded[2]);
  // The "%" form names the same entry again, now with variant 3.
  ASSERT_EQ(set_.embeddedCount, 2);
  EXPECT_EQ(A(embeddedRef[0].c_str()), "%1,0");
  EXPECT_EQ(A(embeddedRef[1].c_str()), "%2,0");
  EXPECT_EQ(A(embeddedRef[2].c_str()), "%1,3");
  EXPECT_EQ(set_.embedded[0].variant, 3);
  EXPECT_EQ(A(set_.embedded[0].source), "%1,3");  // custom: its own latest reference
  EXPECT_EQ(A(set_.embedded[1].source), "#2002,0");
  set_.embedded[1].values[0] = 0x11223344;
  set_.embedded[1].values[1] = 0xA5A5A5A5;

  // Into a container file, behind a name section, and back.
  const std::u16string docPath = kvos::ToUtf16(folder_ + "/Doc.kvl");
  GXFILE out = gxOpen(docPath.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gxSeek(out, DOC_FIRST_SECTION, SEEK_SET), 0);
  const uint8_t noName[2] = {0, 0};
  ASSERT_EQ(docWriteBytes(out, noName, 2), 1);
  const uint32_t at = uint32_t(gxTell(out));
  const uint32_t n = docWriteEmbeddedStocks(out, &set_);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(uint32_t(gxTell(out)), at + n);
  const DOCDIRENTRYSTR dir[2] = {{DOCSEC_NAME, 0, DOC_FIRST_SECTION}, {DOCSEC_EMBEDDED_STOCKS, uint16_t(n), at}};
  ASSERT_EQ(docWriteFileHeader(out, DOC_KIND_DOCUMENT, 8, 94, 1, dir, 2), 1);
  gxClose(out);

  GXFILE in = gxOpen(docPath.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  DOCDIRENTRYSTR* back = nullptr;
  DOCVERSIONSTR version{};
  ASSERT_EQ(docReadFileHeader(in, &back, &version, 0), 1);
  ASSERT_EQ(version.count, 2);
  EXPECT_EQ(back[1].type, DOCSEC_EMBEDDED_STOCKS);
  ASSERT_EQ(gxSeek(in, back[1].offset, SEEK_SET), 0);
  vmFree(back);
  ASSERT_EQ(docReadEmbeddedStocks(in, &fresh_), 1);
  EXPECT_EQ(uint32_t(gxTell(in)), at + n);
  gxClose(in);
  EXPECT_EQ(gxScriptUnscripted(), 0);

  ExpectSameEntries(set_, fresh_);
  // Each embedded reference loads the same record from either layout set,
  // and it equals the record first loaded through its own form.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(&fresh_, &file, embeddedRef[i].c_str());
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(loc->kind, STKLOC_EMBEDDED);
    EXPECT_EQ(file->owner, &fresh_);
    LABELSTOCKSTR again{};
    ASSERT_EQ(stkLoadStock(&fresh_, file, loc, &again), 1);
    ExpectSameRecord(again, loaded[i]);
    EXPECT_EQ(A(stkAppearanceName(&again, 0)), forms[i].name);
    stkFreeStock(&again);
  }
  EXPECT_EQ(A(stkEmbeddedStockName(&fresh_, u"%2")), "#2002,0");
  EXPECT_EQ(stkEmbeddedStockVariant(&fresh_, u"%1"), 1);
  for (LABELSTOCKSTR& s : loaded) stkFreeStock(&s);
}

TEST_F(EmbeddedSection, GoldenBytes) {
  // An empty table is the count alone.
  EXPECT_EQ(Section(), (Bytes{0, 0}));

  GXMEMBLOCK* mem = Embed(&set_, u"#77,1", 0, 2, 0);
  ASSERT_NE(mem, nullptr);
  const uint8_t data[3] = {0xDE, 0xAD, 0x01};
  ASSERT_EQ(gxMemBlockAlloc(mem, data, 3), 0);
  set_.embedded[0].values[0] = 0x01020304;
  set_.embedded[0].values[1] = 0xFFFFFFFE;
  ASSERT_NE(Embed(&set_, u"#78", 1, 0, 1), nullptr);  // no data
  ASSERT_EQ(set_.embeddedCount, 2);

  Bytes golden;
  P16(golden, 2);
  P32(golden, 1), P16(golden, 0), P32(golden, 3), P32(golden, 0x01020304), P32(golden, 0xFFFFFFFE), P16(golden, 2);
  golden.insert(golden.end(), data, data + 3);
  PCounted(golden, u"#77,1");
  P32(golden, 2), P16(golden, 1), P32(golden, 0), P32(golden, 0), P32(golden, 0), P16(golden, 0);
  PCounted(golden, u"%2,0");  // a custom stock is named by its own reference
  EXPECT_EQ(Section(), golden);

  ASSERT_EQ(ReadInto(&fresh_, golden), 1);
  ExpectSameEntries(set_, fresh_);
}

// The document's own stocks as the stock chooser lists them: two headings,
// then each listed stock named after its first part, its entry as the
// item's data and its catalogue head reset to an entry of kind 7. Stocks
// that are not listed stay out; with none listed there is no tree.
TEST_F(EmbeddedSection, ListedStocksFormTheChoosersTree) {
  EXPECT_EQ(docListEmbeddedStocks(&set_), nullptr);
  const std::u16string stockPath = kvos::ToUtf16(folder_ + "/Travel.kvt");
  ASSERT_EQ(WriteOneStockFile(stockPath, u"Travel stock"), DOC_FIRST_SECTION);
  LABELSTOCKSTR shipped{}, own{};
  EmbedFrom(u"#2002,0", 0, 0, 0, &shipped);
  EXPECT_EQ(docListEmbeddedStocks(&set_), nullptr);
  EmbedFrom(u"$" + stockPath, 1, 0, 1, &own);
  ASSERT_EQ(set_.embeddedCount, 2);
  EMBEDDEDSTOCKSTR& listed = set_.embedded[1];
  listed.head.nameOffset = 77;
  listed.head.kind = CATENTRY_STOCK;
  listed.head.flags = 3;
  GXHLIST* tree = docListEmbeddedStocks(&set_);
  ASSERT_NE(tree, nullptr);
  GXHLISTITEM* top = gxGetHListRoot(tree);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(A(top->text), "- Templates");
  EXPECT_EQ(top->nextSibling, nullptr);
  GXHLISTITEM* group = top->firstChild;
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(A(group->text), "- Custom Templates (Document)");
  EXPECT_EQ(group->nextSibling, nullptr);
  GXHLISTITEM* item = group->firstChild;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(A(item->text), "Booklet");
  EXPECT_EQ(reinterpret_cast<EMBEDDEDSTOCKSTR*>(item->data), &listed);
  EXPECT_EQ(item->nextSibling, nullptr);
  EXPECT_EQ(listed.head.kind, CATENTRY_EMBEDDED);
  EXPECT_EQ(listed.head.nameOffset, 0);
  EXPECT_EQ(listed.head.flags, 0u);
  EXPECT_EQ(set_.embedded[0].head.kind, 0);  // not listed, not touched
  gxFreeHList(tree);
  stkFreeStock(&shipped);
  stkFreeStock(&own);
}

// A count of 0 leaves the stocks a layout set already holds; any other count
// replaces them.
TEST_F(EmbeddedSection, CountZeroKeepsTheStocksHeld) {
  ASSERT_NE(Embed(&fresh_, u"#5", 0, 0, 0), nullptr);
  EXPECT_EQ(ReadInto(&fresh_, Bytes{0, 0}), 1);
  ASSERT_EQ(fresh_.embeddedCount, 1);
  EXPECT_EQ(A(fresh_.embedded[0].source), "#5");

  ASSERT_NE(Embed(&set_, u"#6", 0, 0, 0), nullptr);
  ASSERT_NE(Embed(&set_, u"#7", 1, 0, 0), nullptr);
  EXPECT_EQ(ReadInto(&fresh_, Section()), 1);
  ExpectSameEntries(set_, fresh_);
  EXPECT_EQ(A(fresh_.embedded[1].source), "#7");
}

// An entry released inside the array travels as a free entry and stays free.
TEST_F(EmbeddedSection, ReleasedEntriesStayFree) {
  ASSERT_NE(Embed(&set_, u"#6", 0, 0, 0), nullptr);
  ASSERT_NE(Embed(&set_, u"#7", 1, 0, 0), nullptr);
  ASSERT_NE(Embed(&set_, u"#8", 2, 0, 0), nullptr);
  blocks_[0].stockRef[0] = blocks_[1].stockRef[0] = 0;
  ASSERT_NE(Embed(&set_, u"#9", 0, 0, 0), nullptr);  // takes the first slot; the second is freed
  ASSERT_EQ(set_.embeddedCount, 3);
  ASSERT_LE(set_.embedded[1].id, 0);
  ASSERT_EQ(ReadInto(&fresh_, Section()), 1);
  ExpectSameEntries(set_, fresh_);
  EXPECT_EQ(stkHasEmbeddedStock(&fresh_, u"%2"), 0);
  EXPECT_EQ(A(stkEmbeddedStockName(&fresh_, u"%3")), "#8");
}

// A location handed out for an embedded stock stays readable when a
// document's section replaces the table: it names its id, which the new
// table may or may not hold.
TEST_F(EmbeddedSection, LocationsOutliveTheTableTheyWereMadeFrom) {
  ASSERT_NE(Embed(&set_, u"#6", 0, 0, 0), nullptr);
  ASSERT_NE(Embed(&fresh_, u"#7", 0, 0, 0), nullptr);
  ASSERT_NE(Embed(&fresh_, u"#8", 1, 0, 0), nullptr);
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(&fresh_, &file, u"%2,3");
  ASSERT_NE(loc, nullptr);
  ASSERT_EQ(ReadInto(&fresh_, Section()), 1);  // one entry, id 1
  EXPECT_EQ(loc->kind, STKLOC_EMBEDDED);
  EXPECT_EQ(loc->appearance, 3);
  EXPECT_EQ(loc->offset, 2u);
  EXPECT_EQ(file->owner, nullptr);  // no longer a file of this layout set
  LABELSTOCKSTR s{};
  EXPECT_EQ(stkLoadStock(&fresh_, file, loc, &s), 0);  // id 2 is gone
  // The same reference made again names the same location.
  LABELSTOCKFILESTR* again = nullptr;
  EXPECT_EQ(stkResolveRef(&fresh_, &again, u"%2,3"), loc);
  EXPECT_EQ(again->owner, &fresh_);
}

// The array read for a document's layout set comes from the document's
// pool and goes with it.
TEST_F(EmbeddedSection, ReadArrayComesFromTheDocumentsPool) {
  DOCUMENTSTR doc{};
  doc.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
  ASSERT_NE(doc.pools[0], nullptr);
  fresh_.document = &doc;
  Bytes section;
  P16(section, 1);
  P32(section, 1), P16(section, 0), P32(section, 0), P32(section, 0), P32(section, 0), P16(section, 0);
  PCounted(section, u"#5");
  ASSERT_EQ(ReadInto(&fresh_, section), 1);
  ASSERT_EQ(fresh_.embeddedCount, 1);
  const void* array = fresh_.embedded;
  vpFreePool(doc.pools[0]);
  EXPECT_TRUE(GivenBack(array, true));
  fresh_.embedded = nullptr;  // gone with the pool
  fresh_.embeddedCount = 0;
  fresh_.document = nullptr;
}

// A free entry (id 0 or less) read from a document may still carry data;
// taking its slot for a new stock frees that data.
TEST_F(EmbeddedSection, FreeEntryWithDataIsFreedWhenTaken) {
  Bytes section;
  P16(section, 2);
  P32(section, 0), P16(section, 0), P32(section, 4), P32(section, 0), P32(section, 0), P16(section, 0);
  for (uint8_t b : {1, 2, 3, 4}) section.push_back(b);
  PCounted(section, u"#5");
  P32(section, 2), P16(section, 0), P32(section, 0), P32(section, 0), P32(section, 0), P16(section, 0);
  PCounted(section, u"#6");
  ASSERT_EQ(ReadInto(&fresh_, section), 1);
  ASSERT_EQ(fresh_.embedded[0].block.used, 4);
  gxCopyString(freshBlocks_[0].stockRef, u"%2,0", STK_REF_CHARS);
  const void* data = fresh_.embedded[0].block.buffer;
  EXPECT_FALSE(GivenBack(data, false));
  GXMEMBLOCK* mem = Embed(&fresh_, u"#9", 1, 0, 0);  // takes the free slot
  EXPECT_TRUE(GivenBack(data, true));
  EXPECT_EQ(mem, &fresh_.embedded[0].block);
  EXPECT_EQ(fresh_.embedded[0].block.used, 0);
  EXPECT_EQ(fresh_.embedded[0].id, 3);  // the largest free value up to the number of entries + 1
}

// Every cut of a section and every count, size or name length beyond the
// bytes that follow is refused with one message 2093; the layout set keeps
// the stocks it held.
TEST_F(EmbeddedSection, DamagedSectionsAreRefusedCleanly) {
  GXMEMBLOCK* mem = Embed(&set_, u"#77,1", 0, 2, 0);
  ASSERT_NE(mem, nullptr);
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(gxMemBlockAlloc(mem, data, 5), 0);
  ASSERT_NE(Embed(&set_, u"#78", 1, 0, 1), nullptr);
  const Bytes full = Section();

  ASSERT_NE(Embed(&fresh_, u"#5", 0, 0, 0), nullptr);
  const EMBEDDEDSTOCKSTR* held = fresh_.embedded;
  auto expectHeld = [&] {
    ASSERT_EQ(fresh_.embeddedCount, 1);
    EXPECT_EQ(fresh_.embedded, held);
    EXPECT_EQ(A(fresh_.embedded[0].source), "#5");
  };

  for (size_t cut = 0; cut < full.size(); ++cut) {
    SCOPED_TRACE(cut);
    gxScriptClear();
    gxScriptAdd("box 2093 -> 1");
    EXPECT_EQ(ReadInto(&fresh_, Bytes(full.begin(), full.begin() + long(cut))), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    expectHeld();
  }

  // Offsets in the section: count at 0, the first stock's size at 8 and its
  // name count at 2 + 20 + 5.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes, size_t padding = 0) {
    Bytes b(full);
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    b.resize(b.size() + padding, 'n');
    return b;
  };
  const size_t nameAt = 2 + DOC_EMBEDDED_HEAD_SIZE + 5;
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"count of 65,535", patched(0, {0xFF, 0xFF})},
      {"one stock more than the section holds", patched(0, {3, 0})},
      {"size of 4 GB", patched(8, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"size leaving no room for the name", patched(8, {uint8_t(full.size() - 2 - DOC_EMBEDDED_HEAD_SIZE - 1), 0, 0, 0})},
      {"name longer than an entry holds", patched(nameAt, {0x07, 0x01}, 600)},
      {"name past the end", patched(nameAt, {0x80, 0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    gxScriptAdd("box 2093 -> 1");
    EXPECT_EQ(ReadInto(&fresh_, c.bytes), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    expectHeld();
  }
  // A name without its terminator is still ended inside the entry.
  Bytes open(full);
  open[nameAt + 2 + 2 * 5] = 'x';  // "#77,1" then 'x' where the terminator was
  ASSERT_EQ(ReadInto(&fresh_, open), 1);
  EXPECT_EQ(A(fresh_.embedded[0].source), "#77,1x");
}

TEST_F(EmbeddedSection, FailedWritesFailTheSection) {
  GXMEMBLOCK* mem = Embed(&set_, u"#77,1", 0, 0, 0);
  ASSERT_NE(mem, nullptr);
  ASSERT_EQ(gxMemBlockAlloc(mem, nullptr, 64), 0);
  uint8_t store[8];
  GXFILE ro = gxOpenMem(store, sizeof store);  // read-only
  gxScriptAdd("box 2001 -> 1");
  EXPECT_EQ(docWriteEmbeddedStocks(ro, &set_), 0u);
  gxClose(ro);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(docWriteEmbeddedStocks(nullptr, &set_), 0u);
}

}  // namespace
