#include "gxmemman/datafile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gxmemman/fileops.h"

namespace {

std::string TempPath(const char* name) {
  const char* t = std::getenv("TMPDIR");
  return std::string(t && *t ? t : "/tmp") + "/" + name;
}
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
void WriteFile(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
uint64_t Le64(const std::vector<uint8_t>& b, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}
void PutLe(std::vector<uint8_t>& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
std::vector<uint8_t> Deflate(const std::string& s) {
  uLongf n = compressBound(uLong(s.size()));
  std::vector<uint8_t> out(n);
  EXPECT_EQ(compress2(out.data(), &n, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()), 6),
            Z_OK);
  out.resize(n);
  return out;
}
// The XML part of a file, decoded with zlib alone from the header's numbers.
std::string XmlOf(const std::vector<uint8_t>& file) {
  const uint64_t off = Le64(file, 24), stored = Le64(file, 32), raw = Le64(file, 40);
  EXPECT_EQ(off + stored, file.size());
  std::string text(raw, '\0');
  uLongf n = uLongf(raw);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &n, file.data() + off, uLong(stored)),
            Z_OK);
  EXPECT_EQ(n, raw);
  return text;
}
std::string Between(const std::string& s, const std::string& open, const std::string& close,
                    size_t from = 0) {
  const size_t a = s.find(open, from);
  if (a == std::string::npos) return "";
  const size_t b = s.find(close, a + open.size());
  return s.substr(a + open.size(), b - a - open.size());
}

std::vector<uint8_t> Pattern(size_t n, bool compressible) {
  std::vector<uint8_t> v(n);
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    v[i] = compressible ? uint8_t("label disc "[i % 11]) : uint8_t(x >> 24);
  }
  return v;
}

// An empty container: the header is followed directly by the XML part,
// which an independent zlib decode shows with its elements in order.
TEST(DataFile, EmptyContainerHoldsHeaderAndXml) {
  const std::string path = TempPath("empty.bcd");
  auto* f = new BCDataFile;
  ASSERT_EQ(f->Create(Wide(path).c_str(), 7), 1);
  EXPECT_EQ(f->Create(Wide(path).c_str(), 7), 0);  // already open
  f->Release();
  const std::vector<uint8_t> file = ReadFile(path);
  ASSERT_GT(file.size(), 48u);
  const uint8_t magic[16] = {0xFF, 0x4D, 0x48, 0x4A, 0x2F, 0x14, 0x24, 0xF5,
                             0xFF, 0x10, 0x01, 0x01, 0x4F, 0x64, 0xD5, 0xF4};
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 16),
            std::vector<uint8_t>(magic, magic + 16));
  EXPECT_EQ(file[16], 7);
  EXPECT_EQ(Le64(file, 16) >> 32, 0u);  // the zero field
  EXPECT_EQ(Le64(file, 24), 48u);
  const std::string xml = XmlOf(file);
  const size_t root = xml.find("<BCDataFile>"), data = xml.find("<Data"),
               header = xml.find("<Header>");
  ASSERT_NE(root, std::string::npos);
  EXPECT_LT(root, data);
  EXPECT_LT(data, header);
  EXPECT_EQ(Between(xml, "<Type>", "</Type>"), "0x7");
  EXPECT_NE(xml.find("<Creator>"), std::string::npos);
  EXPECT_EQ(xml.find("BinaryData"), std::string::npos);
}

TEST(DataFile, EqualObjectsAreStoredOnce) {
  const std::string path = TempPath("twice.bcd"), src = TempPath("thousand.bin");
  const std::vector<uint8_t> bytes = Pattern(1000, false);
  WriteFile(src, bytes);
  auto* f = new BCDataFile;
  ASSERT_EQ(f->Create(Wide(path).c_str(), 1), 1);
  GXCHAR a[32], b[32], c[32];
  ASSERT_EQ(f->AddBinaryMemory(a, 32, bytes.data(), 1000, FALSE), 1);
  ASSERT_EQ(f->AddBinaryFromFile(b, 32, Wide(src).c_str(), FALSE), 1);
  ASSERT_EQ(f->AddBinaryMemory(c, 32, bytes.data(), 999, FALSE), 1);
  EXPECT_EQ(std::u16string(a), u"binarydata0000000");
  EXPECT_EQ(std::u16string(b), u"binarydata0000000");
  EXPECT_EQ(std::u16string(c), u"binarydata0000001");
  f->Release();
  const std::vector<uint8_t> file = ReadFile(path);
  EXPECT_EQ(Le64(file, 24), 48u + 1000 + 999);  // nothing of the second copy left
  const std::string xml = XmlOf(file);
  EXPECT_EQ(Between(xml, "<CRC>", "</CRC>"), std::to_string(gxCRC64(0, bytes.data(), 1000)));
}

// Plain and compressed objects: what the XML says of them, and the bytes
// read back through the container.
TEST(DataFile, CompressedAndPlainObjectsReadBack) {
  const std::string path = TempPath("objects.bcd");
  const std::vector<uint8_t> text = Pattern(20000, true), noise = Pattern(3000, false);
  {
    auto* f = new BCDataFile;
    ASSERT_EQ(f->Create(Wide(path).c_str(), 3), 1);
    GXCHAR name[32];
    ASSERT_EQ(f->AddBinaryMemory(name, 32, text.data(), uint32_t(text.size()), TRUE), 1);
    ASSERT_EQ(f->AddBinaryMemory(name, 32, noise.data(), uint32_t(noise.size()), FALSE), 1);
    bcXMLElement mine(u"Design");
    mine.AddChildText(u"Title", u"Caf\u00e9");
    ASSERT_EQ(f->AddData(mine), 1);
    f->Release();
  }
  const std::string xml = XmlOf(ReadFile(path));
  const size_t second = xml.find("binarydata0000001");
  EXPECT_EQ(Between(xml, "<Compress>", "</Compress>"), "1");
  EXPECT_GT(xml.find("<Compress>"), xml.find("binarydata0000000"));
  EXPECT_LT(xml.find("<Compress>"), second);
  EXPECT_LT(std::stoull(Between(xml, "<CompressSize>", "<")), text.size());
  EXPECT_EQ(Between(xml, "<Size>", "<", second), "3000");
  EXPECT_EQ(Between(xml, "<CompressSize>", "<", second), "3000");

  auto* r = new BCDataFile;
  ASSERT_EQ(r->Open(Wide(path).c_str(), 3), 1);
  for (auto [name, want] : {std::pair{u"binarydata0000000", &text}, {u"binarydata0000001", &noise}}) {
    uint64_t size = 0;
    auto* p = static_cast<uint8_t*>(r->GetBinaryObject(name, &size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + size), *want);
    vmFree(p);
  }
  uint64_t size = 1;
  EXPECT_EQ(r->GetBinaryObject(u"binarydata0000002", &size), nullptr);
  EXPECT_EQ(size, 0u);
  bcXMLElement data;
  ASSERT_EQ(r->GetDataNode(data), 1);
  GXCHAR title[16];
  ASSERT_TRUE(bcXML::GetText(bcXML::Find(bcXML::Find(data.Node(), u"Design"), u"Title"), title, 16));
  EXPECT_EQ(std::u16string(title), u"Caf\u00e9");
  r->Release();
}

TEST(DataFile, OpenChecksTheType) {
  const std::string path = TempPath("typed.bcd");
  auto* f = new BCDataFile;
  ASSERT_EQ(f->Create(Wide(path).c_str(), 9), 1);
  f->Release();
  struct Case {
    uint32_t expected;
    int32_t result;
  } cases[] = {{9, 1}, {8, 0}, {GX_DATAFILE_ANY_TYPE, 1}};
  for (const Case& c : cases) {
    auto* r = new BCDataFile;
    EXPECT_EQ(r->Open(Wide(path).c_str(), c.expected), c.result) << c.expected;
    EXPECT_EQ(r->ReadFailed(), c.result ? 0 : 1);
    if (c.result) { EXPECT_EQ(r->Type(), 9u); }
    r->Release();
  }
}

// A child works inside an element of its parent's Data and stores its
// objects in the parent's file; it holds the parent until it goes.
TEST(DataFile, ChildStoresObjectsInTheParentsFile) {
  const std::string path = TempPath("nested.bcd");
  const std::vector<uint8_t> bytes = Pattern(500, false);
  {
    auto* parent = new BCDataFile;
    ASSERT_EQ(parent->Create(Wide(path).c_str(), 2), 1);
    bcXMLElement data;
    ASSERT_EQ(parent->GetDataNode(data), 1);
    data.AddChildText(u"Page", nullptr);
    TiXmlNode* page = data.Find(u"Page");
    auto* child = new BCDataFile;
    ASSERT_EQ(child->CreateFromParent(parent, page), 1);
    parent->Release();  // the child keeps it alive
    GXCHAR name[32];
    ASSERT_EQ(child->AddBinaryMemory(name, 32, bytes.data(), 500, FALSE), 1);
    EXPECT_EQ(child->AddData(bcXMLElement(u"Nope")), 0);
    bcXMLElement own, header;
    ASSERT_EQ(child->GetDataNode(own), 1);
    EXPECT_EQ(own.Node(), page);
    own.AddChildText(u"Picture", name);
    EXPECT_EQ(child->GetHeaderNode(header), 1);
    child->Release();  // the parent's last reference: the file is finished
  }
  auto* parent = new BCDataFile;
  ASSERT_EQ(parent->Open(Wide(path).c_str(), 2), 1);
  bcXMLElement data;
  ASSERT_EQ(parent->GetDataNode(data), 1);
  auto* child = new BCDataFile;
  ASSERT_EQ(child->OpenFromParent(parent, data.Find(u"Page")), 1);
  GXCHAR name[32];
  ASSERT_TRUE(bcXML::GetText(bcXML::Find(data.Find(u"Page"), u"Picture"), name, 32));
  uint64_t size = 0;
  auto* p = static_cast<uint8_t*>(child->GetBinaryObject(name, &size));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + size), bytes);
  vmFree(p);
  child->Release();
  parent->Release();
}

// A file built here byte by byte (zlib called directly) is read by the
// container: the layout is the documented one, not just what the writer does.
std::vector<uint8_t> HandBuilt(const std::vector<uint8_t>& plain, const std::string& packed,
                               uint64_t plainCrc, uint64_t plainOffset = 48) {
  std::vector<uint8_t> objects(plain);
  const std::vector<uint8_t> z = Deflate(packed);
  objects.insert(objects.end(), z.begin(), z.end());
  const std::string xml =
      "<BCDataFile><Data><Note>hand</Note></Data><Header><Type>0x5</Type><BinaryData>"
      "<BinaryObject Name=\"binarydata0000000\"><Offset>" + std::to_string(plainOffset) + "</Offset><Size>" +
      std::to_string(plain.size()) + "</Size><CompressSize>" + std::to_string(plain.size()) +
      "</CompressSize><CRC>" + std::to_string(plainCrc) +
      "</CRC></BinaryObject><BinaryObject Name=\"binarydata0000001\"><Compress>1</Compress>"
      "<Offset>" + std::to_string(48 + plain.size()) + "</Offset><Size>" +
      std::to_string(packed.size()) + "</Size><CompressSize>" + std::to_string(z.size()) +
      "</CompressSize><CRC>" + std::to_string(gxCRC64(0, packed.data(), packed.size())) +
      "</CRC></BinaryObject></BinaryData></Header></BCDataFile>";
  const std::vector<uint8_t> zx = Deflate(xml);
  std::vector<uint8_t> file;
  PutLe(file, GX_DATAFILE_MAGIC1, 8);
  PutLe(file, GX_DATAFILE_MAGIC2, 8);
  PutLe(file, 5, 4);
  PutLe(file, 0, 4);
  PutLe(file, 48 + objects.size(), 8);
  PutLe(file, zx.size(), 8);
  PutLe(file, xml.size(), 8);
  file.insert(file.end(), objects.begin(), objects.end());
  file.insert(file.end(), zx.begin(), zx.end());
  return file;
}

TEST(DataFile, HandBuiltFileIsReadAndBadCrcIsRefused) {
  const std::vector<uint8_t> plain = Pattern(300, false);
  const std::string packed(5000, 'x');
  const uint64_t crc = gxCRC64(0, plain.data(), plain.size());
  for (bool goodCrc : {true, false}) {
    SCOPED_TRACE(goodCrc ? "good CRC" : "CRC of other bytes");
    const std::string path = TempPath("hand.bcd");
    WriteFile(path, HandBuilt(plain, packed, goodCrc ? crc : crc ^ 1));
    auto* r = new BCDataFile;
    ASSERT_EQ(r->Open(Wide(path).c_str(), 5), 1);
    uint64_t size = 0;
    auto* p = static_cast<uint8_t*>(r->GetBinaryObject(u"binarydata0000000", &size));
    if (goodCrc) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(p, p + size), plain);
    } else {
      EXPECT_EQ(p, nullptr);
    }
    vmFree(p);
    p = static_cast<uint8_t*>(r->GetBinaryObject(u"binarydata0000001", &size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), size), packed);
    vmFree(p);
    r->Release();
  }
}

// Where an object lies comes from the file's table: both forms of
// GetBinaryObject refuse an object that does not lie between the header and
// the XML part.
TEST(DataFile, ObjectLocationsOutsideTheObjectAreaAreRefused) {
  const std::vector<uint8_t> plain = Pattern(300, false);
  const std::string packed(100, 'y');
  const uint64_t crc = gxCRC64(0, plain.data(), plain.size());
  const struct {
    uint64_t offset;
    int32_t found;
  } cases[] = {{48, 1}, {47, 0}, {0, 0}, {48 + 300 + 1000, 0}, {uint64_t(1) << 40, 0}, {~uint64_t(0) - 10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const std::string path = TempPath("where.bcd");
    WriteFile(path, HandBuilt(plain, packed, crc, c.offset));
    auto* r = new BCDataFile;
    ASSERT_EQ(r->Open(Wide(path).c_str(), 5), 1);
    GXFILE stream = nullptr;
    uint64_t offset = 0, size = 0;
    BOOL compressed = 1;
    EXPECT_EQ(r->GetBinaryObject(u"binarydata0000000", &stream, &offset, &size, &compressed), c.found);
    void* p = r->GetBinaryObject(u"binarydata0000000", &size);
    EXPECT_EQ(p != nullptr, c.found == 1);
    vmFree(p);
    r->Release();
  }
}

// A container inside another stream is read at its offset there; its
// object offsets count from its own header.
TEST(DataFile, ContainerAtAnOffsetInsideAStream) {
  const std::vector<uint8_t> plain = Pattern(64, false);
  const std::vector<uint8_t> file =
      HandBuilt(plain, "zz", gxCRC64(0, plain.data(), plain.size()));
  std::vector<uint8_t> outer(100, 0xEE);
  outer.insert(outer.end(), file.begin(), file.end());
  outer.resize(outer.size() + 10, 0xEE);
  GXFILE mem = gxOpenMem(outer.data(), uint32_t(outer.size()));
  ASSERT_NE(mem, nullptr);
  auto* r = new BCDataFile;
  ASSERT_EQ(r->Open(mem, 5, 100), 1);
  uint64_t size = 0;
  auto* p = static_cast<uint8_t*>(r->GetBinaryObject(u"binarydata0000000", &size));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + size), plain);
  vmFree(p);
  GXFILE where = nullptr;
  uint64_t offset = 0;
  BOOL packed = 1;
  ASSERT_EQ(r->GetBinaryObject(u"binarydata0000000", &where, &offset, &size, &packed), 1);
  EXPECT_EQ(where, mem);
  EXPECT_EQ(offset, 148u);
  EXPECT_EQ(packed, 0);
  r->Release();  // a caller's stream stays open
  EXPECT_EQ(gxSeek(mem, 0, 0), 0);
  gxClose(mem);
  // The same bytes at another offset are not a container.
  mem = gxOpenMem(outer.data(), uint32_t(outer.size()));
  r = new BCDataFile;
  EXPECT_EQ(r->Open(mem, 5, 99), 0);
  r->Release();
  gxClose(mem);
}

// Every truncation and many corruptions of a valid file fail cleanly: the
// open or the object read gives 0/null, nothing reads or allocates past
// what the file holds (the sanitizers watch).
TEST(DataFile, DamagedFilesFailCleanly) {
  const std::vector<uint8_t> plain = Pattern(300, false);
  const std::vector<uint8_t> good = HandBuilt(plain, std::string(2000, 'y'),
                                              gxCRC64(0, plain.data(), plain.size()));
  const std::string path = TempPath("damaged.bcd");
  auto tryRead = [&](const std::vector<uint8_t>& bytes) {
    WriteFile(path, bytes);
    auto* r = new BCDataFile;
    int ok = r->Open(Wide(path).c_str(), GX_DATAFILE_ANY_TYPE);
    if (ok) {
      for (const char16_t* n : {u"binarydata0000000", u"binarydata0000001"}) {
        uint64_t size = 0;
        if (void* p = r->GetBinaryObject(n, &size)) {
          ++ok;
          vmFree(p);
        }
      }
    }
    r->Release();
    return ok;
  };
  ASSERT_EQ(tryRead(good), 3);
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(tryRead(std::vector<uint8_t>(good.begin(), good.begin() + n)), 0) << n;
  // Header fields made to point outside the file or ask for huge sizes.
  struct Field {
    size_t at;
    uint64_t value;
  } fields[] = {{24, 0},          {24, 47},          {24, good.size()},   {24, ~0ull},
                {32, 0},          {32, ~0ull},       {32, good.size()},   {40, ~0ull},
                {40, 1ull << 40}, {40, 0},           {0, 0},              {8, 0}};
  for (const Field& f : fields) {
    std::vector<uint8_t> bad = good;
    for (int i = 0; i < 8; ++i) bad[f.at + i] = uint8_t(f.value >> (8 * i));
    EXPECT_EQ(tryRead(bad), 0) << f.at << " " << f.value;
  }
  // Every single byte flipped, with what the flip must give by where it
  // lies: the magic refuses the file; the type (any type is asked for) and
  // the reserved field are not checked; the XML fields and the XML part
  // itself (its zlib data carries a checksum) refuse the file; a flip in an
  // object loses that object only (its CRC or its zlib data no longer
  // match) and leaves the other readable.
  const size_t plainEnd = 48 + plain.size();
  const size_t packedEnd = size_t(Le64(good, 24));
  struct Region {
    size_t from, to;  // bytes [from, to)
    int expect;
    const char* what;
  } regions[] = {{0, 16, 0, "magic"},
                 {16, 24, 3, "type and reserved field"},
                 {24, 48, 0, "XML offset and sizes"},
                 {48, plainEnd, 2, "plain object"},
                 {plainEnd, packedEnd, 2, "compressed object"},
                 {packedEnd, good.size(), 0, "XML part"}};
  for (const Region& region : regions) {
    for (size_t i = region.from; i < region.to; ++i) {
      std::vector<uint8_t> bad = good;
      bad[i] ^= 0x5A;
      EXPECT_EQ(tryRead(bad), region.expect) << region.what << ", byte " << i;
    }
  }
}

}  // namespace
