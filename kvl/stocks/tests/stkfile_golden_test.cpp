// Stock file header and directories against bytes laid out by hand, value
// by value, in both directory layouts. The reader and the stock file
// builder share one field list per record, so reading back what the builder
// wrote cannot catch a field in the wrong place; these bytes can.
#include <cstring>
#include <string>
#include <vector>

#include "stktest.h"

using namespace stktest;

namespace {

// Appends little-endian values, nothing else.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& text(const char* s) {  // single-byte, terminated
    for (; *s; ++s) u8(static_cast<uint8_t>(*s));
    return u8(0);
  }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

const char* kDirectories = R"(
strings ansi
title T
type A
  description D
  flags 1
  values 3 4
  compatible C
  group G
  more 7 8
alias 9 P
)";

// kDirectories as a file of `version`: no stock records, so every byte is
// header or directory. `compact` picks the 16-bit fields; the offsets of
// each layout are worked out by hand in the case table.
struct Layout {
  uint32_t version;
  bool compact;
  uint32_t typeDir, details, title, alias, named, ids, catalogue, end;
};

std::vector<uint8_t> HandMade(const Layout& l) {
  Bytes f;
  const bool c = l.compact;
  auto word = [&](uint32_t v) -> Bytes& { return c ? f.u16(v) : f.u32(v); };
  auto head = [&](uint32_t count, uint32_t pool) { word(count), word(pool), f.u32(0); };
  // Header: magics, version, format (single-byte strings), kept words.
  f.u32(0x69696969).u32(0x12345678).u32(l.version).u32(l.version).zeros(16);
  f.u32(l.ids).u32(l.catalogue).zeros(12).u32(l.named);
  // Extension: kept word, design types, title, aliases, details, unread.
  f.u32(0).u32(l.typeDir).u32(l.title).u32(l.alias).u32(l.details).zeros(48);
  EXPECT_EQ(f.b.size(), l.typeDir);
  head(1, 4);
  word(0), word(2), word(1), f.u32(3), f.u32(4);  // name "A", description "D", flags
  f.text("A").text("D");
  EXPECT_EQ(f.b.size(), l.details);
  head(1, 5);
  word(0), word(2), f.u32(0), f.u32(0), f.u32(7), f.u32(8), word(4), word(4);  // "C", "G", size, values, extras ""
  f.text("C").text("G").text("");
  EXPECT_EQ(f.b.size(), l.title);
  f.u16(1).u8('T');
  EXPECT_EQ(f.b.size(), l.alias);
  head(1, 2);
  word(0), f.u32(9);
  f.text("P");
  EXPECT_EQ(f.b.size(), l.named);
  head(0, 0);
  EXPECT_EQ(f.b.size(), l.ids);
  f.u16(0).u32(0);
  EXPECT_EQ(f.b.size(), l.catalogue);
  head(0, 0);
  EXPECT_EQ(f.b.size(), l.end);
  return f.b;
}

const Layout kLayouts[] = {
    {0x50010, false, 124, 160, 209, 212, 234, 246, 252, 264},
    {0x50007, true, 124, 150, 187, 190, 206, 214, 220, 228},
};

TEST(StockFileBytes, TheBuilderWritesTheHandMadeDirectories) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(testing::Message() << std::hex << l.version);
    Built built = Build(kDirectories, l.version, false);
    EXPECT_EQ(built.bytes, HandMade(l));
  }
}

TEST(StockFileBytes, TheReaderTakesEachFieldFromItsPlace) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(testing::Message() << std::hex << l.version);
    std::vector<uint8_t> bytes = HandMade(l);
    LABELSTOCKFILESTR f{};
    ASSERT_EQ(stkParseStockFile(bytes.data(), static_cast<uint32_t>(bytes.size()), &f), 1);
    EXPECT_EQ(f.version, l.version);
    EXPECT_EQ(f.utf16, 0);
    EXPECT_EQ(f.typeDirOffset, l.typeDir);
    EXPECT_EQ(f.typeDetailsOffset, l.details);
    EXPECT_EQ(f.namedDataOffset, l.named);
    EXPECT_EQ(std::u16string(f.title), u"T");
    ASSERT_EQ(f.typeDir.head.count, 1u);
    EXPECT_EQ(f.typeDir.head.poolBytes, 4u);
    const STKTYPEENTRY& t = f.typeDir.entries[0];
    EXPECT_EQ(A(stkGetDirString(&f, t.name)), "A");
    EXPECT_EQ(A(stkGetDirString(&f, t.description)), "D");
    EXPECT_EQ(t.flags, 1u);
    EXPECT_EQ(t.value1, 3u);
    EXPECT_EQ(t.value2, 4u);
    ASSERT_NE(f.typeDetails, nullptr);
    const STKTYPEDETAIL& d = f.typeDetails[0];
    EXPECT_EQ(A(stkGetTypeString(&f, d.compatible)), "C");
    EXPECT_EQ(A(stkGetTypeString(&f, d.group)), "G");
    EXPECT_EQ(d.value3, 7u);
    EXPECT_EQ(d.value4, 8u);
    EXPECT_EQ(d.extraName1, 4u);
    EXPECT_EQ(d.extraName2, 4u);
    ASSERT_EQ(f.alias.head.count, 1u);
    EXPECT_EQ(A(stkGetValueString(&f, f.alias.entries[0].name)), "P");
    EXPECT_EQ(f.alias.entries[0].value, 9u);
    EXPECT_EQ(f.idCount, 0);
    EXPECT_EQ(f.catalogue.head.count, 0u);
    stkFreeStockFile(&f);
  }
}

// The id index, the stock directory and its extension, and the header's
// kept values, in a compact file of version 0x30005 (the first with the
// extension entries) that has no design types, title or aliases.
TEST(StockFileBytes, IdIndexAndStockDirectoryFields) {
  Bytes f;
  f.u32(0x69696969).u32(0x12345678).u32(0x30005).u32(0x30005);
  f.u32(0x11111111).u32(0x22222222).u32(0x33333333).u32(0x00014444);  // kept; only 16 bits of the last
  f.u32(132).u32(158).u32(0x99999999).u32(0x55555555).u32(0x66666666).u32(124);
  f.u32(0x77777777).zeros(64);  // extension: kept word, no directories
  f.u16(0).u16(0).u32(0);       // 124: named data
  // 132: id index; an id with the top bit set is left out.
  f.u16(2).u32(0xAABBCCDD);
  f.u32(5000).u16(1).u32(0x1234);
  f.u32(0x80000001).u16(0).u32(0x10);
  // 158: stock directory, two entries, pool "N" "D", then the extension.
  f.u16(2).u16(4).u32(0);
  f.u32(5000).u16(0).u16(2);
  f.u32(6000).u16(2).u16(0);
  f.text("N").text("D");
  f.u32(3).u32(2).u32(1).u32(0).u32(2).zeros(12);
  f.u32(4).u32(0).u32(0).u32(2).u32(0);
  f.b.insert(f.b.end(), 12, 0xEE);  // not read
  LABELSTOCKFILESTR file{};
  ASSERT_EQ(stkParseStockFile(f.b.data(), static_cast<uint32_t>(f.b.size()), &file), 1);
  EXPECT_EQ(file.kept16, 0x11111111u);
  EXPECT_EQ(file.kept24, 0x33333333u);
  EXPECT_EQ(file.kept28, 0x4444);
  EXPECT_EQ(file.kept44, 0x55555555u);
  EXPECT_EQ(file.kept48, 0x66666666u);
  EXPECT_EQ(file.extKept0, 0x77777777u);
  EXPECT_EQ(file.typeDirOffset, 0u);
  EXPECT_EQ(file.idReserved, 0xAABBCCDDu);
  ASSERT_EQ(file.idCount, 1);
  EXPECT_EQ(file.ids[0].kind, 5000);
  EXPECT_EQ(file.ids[0].appearance, 1);
  EXPECT_EQ(file.ids[0].offset, 0x1234u);
  ASSERT_EQ(file.catalogue.head.count, 2u);
  EXPECT_EQ(file.catalogue.entries[1].catalogueId, 6000u);
  EXPECT_EQ(A(stkGetCatalogueString(&file, file.catalogue.entries[1].name)), "D");
  EXPECT_EQ(A(stkGetCatalogueString(&file, file.catalogue.entries[1].description)), "N");
  ASSERT_NE(file.catalogueExt, nullptr);
  const STKCATEXTSTR& x = file.catalogueExt[0];
  EXPECT_EQ(x.flags, 3u);
  EXPECT_EQ(x.part, 2u);
  EXPECT_EQ(x.alias, 1u);
  EXPECT_EQ(A(stkGetCatalogueString(&file, x.keywords)), "D");
  EXPECT_EQ(file.catalogueExt[1].flags, 4u);
  EXPECT_EQ(file.catalogueExt[1].designSet, 2u);
  stkFreeStockFile(&file);
}

}  // namespace
