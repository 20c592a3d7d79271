// Document information and configuration files read from documents built
// here by hand from the container's layout, and the automation objects'
// classes and dispatch tables.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "kvcd4control/control.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// Builds binary data in file order: integers go in least significant byte first, with no padding,
// and each call returns the object so that a whole record can be written as one chain.
struct Bytes {
  std::string b;
  Bytes& u16(uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  // The low half goes first, so 0x38105247 comes out as the bytes 47 52 10 38.
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v & 0xFFFF)).u16(static_cast<uint16_t>(v >> 16)); }
  Bytes& raw(const std::string& s) {
    b += s;
    return *this;
  }
};

// The buffer starts at compressBound, the worst case for this input; compress then sets n to the
// real size, and the resize drops the unused tail, so callers may take size() as the packed size.
std::string Zlib(const std::string& s) {
  uLongf n = compressBound(s.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()), s.size());
  out.resize(n);
  return out;
}

// A compressed-stream block: the 20-byte head, then chunks.
std::string Block(const std::vector<std::string>& chunks) {
  // The chunks are gathered first because the head, written before them, needs both their unpacked
  // total and their packed size.
  Bytes body;
  uint32_t total = 0;
  for (const std::string& c : chunks) {
    const std::string z = Zlib(c);
    // Each chunk is its unpacked size, its packed size and a zlib stream of its own.
    body.u32(static_cast<uint32_t>(c.size())).u32(static_cast<uint32_t>(z.size())).raw(z);
    total += static_cast<uint32_t>(c.size());
  }
  Bytes b;
  // Five 32-bit fields make the 20 bytes. The unpacked total lies at offset 4 and the body size at
  // offset 8, which counts the 8 bytes of sizes before each chunk as well. The damaged blocks
  // further down patch these two offsets.
  b.u32(0x38105247).u32(total).u32(static_cast<uint32_t>(body.b.size())).u32(0).u32(0).raw(body.b);
  return b.b;
}

// One directory entry with its data. A nonzero length is written as given even where the data is
// longer, as entry 32 needs: its directory length is 8 while its data is two sizes and a packed
// stream.
struct Entry {
  uint16_t type;
  uint16_t length;  // 0: the data's size
  std::string data;
};

// The container: head (major version `major`), directory, entries' data.
std::string Document(const std::vector<Entry>& entries, uint16_t major = 8, uint16_t kind = 18) {
  Bytes b;
  b.u32(0xFF004342).u16(12).u16(kind).u16(94).u16(major).u32(0);
  b.u16(static_cast<uint16_t>(entries.size())).u16(0).u32(0);
  // Data begins after 24 bytes of head and 8 bytes per directory entry: with two entries the first
  // data is at 24 + 16 = 40.
  uint32_t at = 24 + 8 * static_cast<uint32_t>(entries.size());
  for (const Entry& e : entries) {
    b.u16(e.type).u16(e.length ? e.length : static_cast<uint16_t>(e.data.size())).u32(at);
    // Moves on by the real data size, not the directory's length, so the entries behind an entry
    // 32 still get the right offset.
    at += static_cast<uint32_t>(e.data.size());
  }
  for (const Entry& e : entries) b.raw(e.data);
  return b.b;
}

// The data of an entry 32: unpacked size, packed size, then one zlib stream, without the 20-byte
// head that Block writes.
std::string Packed32(const std::string& picture) {
  const std::string z = Zlib(picture);
  Bytes b;
  b.u32(static_cast<uint32_t>(picture.size())).u32(static_cast<uint32_t>(z.size())).raw(z);
  return b.b;
}

TEST(FileInfo, ThumbnailEntries) {
  const std::string dir = kvtest::NewTempDir("fileinfo");
  const std::string packed = "packed picture", plain = "plain picture";
  struct Case {
    const char* what;
    std::string doc;
    int32_t result;
    std::string written;
  };
  // Entry 32 is preferred wherever it stands in the directory, and entry 25, stored unpacked, is
  // the fallback. The cases with bad sizes hold no entry 25, so a refused entry 32 shows as result
  // 0 and nothing written.
  const Case cases[] = {
      {"entry 32 is unpacked", Document({{32, 8, Packed32(packed)}, {25, 0, plain}}), 1, packed},
      {"entry 32 taken even after 25 in the directory", Document({{25, 0, plain}, {32, 8, Packed32(packed)}}), 1,
       packed},
      {"entry 32 that does not unpack: 25 instead",
       Document({{32, 8, Bytes().u32(5).u32(4).raw("junk").b}, {25, 0, plain}}), 1, plain},
      {"entry 32 whose length is not 8: 25 instead", Document({{32, 9, Packed32(packed) + "x"}, {25, 0, plain}}), 1,
       plain},
      {"a version-7 document", Document({{25, 0, plain}}, 7), 0, ""},
      {"a print-job container", Document({{25, 0, plain}}, 8, 33), 0, ""},
      {"sizes past the file", Document({{32, 8, Bytes().u32(100).u32(99999).b}}), 0, ""},
      {"an unpacked size past the limit", Document({{32, 8, Bytes().u32(0x7FFFFFFF).u32(4).raw("abcd").b}}), 0, ""},
      {"no picture", Document({{27, 0, Block({"<a/>"})}}), 0, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The document takes n before the thumbnail's name raises it, so both files of a case share a
    // number and no case reads a picture left by an earlier one.
    const std::string doc = dir + "/d" + std::to_string(n) + ".kvd", thumb = dir + "/t" + std::to_string(n++) + ".bin";
    kvtest::WriteFile(doc, c.doc);
    CFileInfo f(1);
    EXPECT_EQ(f.ExtractThumbnail(kvos::ToUtf16(doc), kvos::ToUtf16(thumb)), c.result);
    EXPECT_EQ(kvtest::ReadFile(thumb), c.written);
  }
  // Asked to write over the document it reads: refused, the document kept.
  const std::string doc = dir + "/self.kvd", bytes = Document({{25, 0, plain}});
  kvtest::WriteFile(doc, bytes);
  CFileInfo f(1);
  // Entry 25 of this document could be extracted to another path, so the 0 comes from the two
  // paths being the same.
  EXPECT_EQ(f.ExtractThumbnail(kvos::ToUtf16(doc), kvos::ToUtf16(doc)), 0);
  EXPECT_EQ(kvtest::ReadFile(doc), bytes);
}

TEST(FileInfo, InformationXmlByPath) {
  const std::string dir = kvtest::NewTempDir("fileinfo-xml");
  // These are 75 bytes, and the cut at 20 falls inside the word Summer, so the title is right only
  // when the chunks are joined before parsing.
  const std::string xml = "<Info><Title>  Summer  Mix </Title><Tracks><Track>1</Track></Tracks></Info>";
  // Split into two chunks, as a writer that streams does.
  kvtest::WriteFile(dir + "/a.kvd", Document({{27, 0, Block({xml.substr(0, 20), xml.substr(20)})}}));
  // One object serves the whole test, and the order of loads matters: later checks look at what an
  // earlier load left behind.
  CFileInfo f(2);
  ASSERT_EQ(f.LoadFileInfo(kvos::ToUtf16(dir + "/a.kvd")), 1);
  const struct {
    const char16_t* path;
    const char16_t* value;
  } cases[] = {
      {u"Info\\Title", u"  Summer  Mix "},  // white space kept
      {u"Info\\Tracks\\Track", u"1"},
      {u"Info\\Tracks", u"none"},  // its first child is an element
      {u"Title", u"none"},         // the path begins at the root's name
      {u"Info\\Missing", u"none"},
  };
  for (const auto& c : cases) EXPECT_EQ(f.GetValue(c.path, u"none"), c.value) << kvos::ToUtf8(c.path);
  EXPECT_EQ(f.GetXML(), kvos::ToUtf16(xml));

  // UTF-16 with its mark: loaded, and handed out without the mark.
  std::string wide = "\xFF\xFE";
  for (char ch : std::string("<I><T>\xC3\xA9</T></I>")) wide += {ch, '\0'};
  wide = "\xFF\xFE";
  // Low byte first, to match the FF FE mark: é, U+00E9, becomes E9 00.
  for (char16_t ch : std::u16string(u"<I><T>é</T></I>")) wide += {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
  kvtest::WriteFile(dir + "/w.kvd", Document({{27, 0, Block({wide})}}));
  ASSERT_EQ(f.LoadFileInfo(kvos::ToUtf16(dir + "/w.kvd")), 1);
  EXPECT_EQ(f.GetValue(u"I\\T", u""), u"é");
  EXPECT_EQ(f.GetXML(), u"<I><T>é</T></I>");

  // A failing load before unpacking keeps the parsed document for values,
  // not for the text.
  kvtest::WriteFile(dir + "/old.kvd", Document({{27, 0, Block({xml})}}, 7));
  EXPECT_EQ(f.LoadFileInfo(kvos::ToUtf16(dir + "/old.kvd")), 0);
  EXPECT_EQ(f.GetValue(u"I\\T", u""), u"é");
  EXPECT_EQ(f.GetXML(), std::nullopt);

  // Damaged blocks give no text: a chunk past the end, lengths adding up
  // past the total, a packed size that is not the block's.
  std::string cut = Block({xml});
  // The sizes in the head and the chunk still describe the full stream, so they now reach 3 bytes
  // past the end.
  cut.resize(cut.size() - 3);
  std::string over = Block({xml});
  // The total is stored low byte first, so these four bytes now say 3 while the only chunk
  // announces 75.
  over[4] = 3;  // total 3
  over[5] = over[6] = over[7] = 0;
  std::string lied = Block({xml});
  lied[8] = static_cast<char>(lied[8] + 1);
  for (const std::string& bad : {cut, over, lied}) {
    std::string out;
    EXPECT_FALSE(kvcUnpackStream(bad, &out));
  }
  kvtest::WriteFile(dir + "/bad.kvd", Document({{27, 0, Block({"<a><b></a>"})}}));
  // This block unpacks properly; the load fails because the tags in its text do not match.
  EXPECT_EQ(f.LoadFileInfo(kvos::ToUtf16(dir + "/bad.kvd")), 0);
}

// Configuration files are plain XML on disk, but paths work as for document information: they
// begin at the root's name, and the caller's default comes back when nothing is found.
TEST(CfgFile, ValuesByPath) {
  const std::string dir = kvtest::NewTempDir("cfg");
  kvtest::WriteFile(dir + "/App.xml", "<?xml version=\"1.0\"?>\n<Cfg><Folder>/home/u</Folder></Cfg>\n");
  CCFGFile c;
  EXPECT_EQ(c.GetValue(u"Cfg\\Folder", u"d"), u"d");  // nothing loaded yet
  ASSERT_EQ(c.LoadFile(kvos::ToUtf16(dir + "/App.xml")), 1);
  EXPECT_EQ(c.GetValue(u"Cfg\\Folder", u"d"), u"/home/u");
  EXPECT_EQ(c.GetValue(u"Cfg\\None", u"d"), u"d");
  EXPECT_EQ(c.LoadFile(kvos::ToUtf16(dir)), 0);  // a folder
  EXPECT_EQ(c.LoadFile(u"/no/such.xml"), 0);
}

TEST(Objects, ClassesAndInterfaces) {
  // Names match in any letter case, and a version suffix can select an older class: FileInfo.1
  // gives FileInfo where the bare name gives FileInfo2. A class id in braces works in place of a
  // name.
  const struct {
    const char* name;
    const char* cls;
    const char* iface;
  } cases[] = {
      {"KVCD5Control.App", "App6", "IApp6"},
      {"kvcd5control.legacyapp", "App5", "IApp5"},
      {"KVCD3Control.App", "App", "IApp"},
      {"KVCD4Control.App", "App4", "IApp4"},
      {"KVCD3Control.AudioPlaylist.2", "AudioPlaylist", "IAudioPlaylist"},
      {"KVCD4Control.AudioPlaylist", "AudioPlaylist3", "IAudioPlaylist3"},
      {"KVCD3Control.DataPlaylist.3", "DataPlaylist", "IDataPlaylist"},
      {"KVCD5Control.FileInfo", "FileInfo2", "IFileInfo2"},
      {"KVCD5Control.FileInfo.1", "FileInfo", "IFileInfo"},
      {"KVCD5Control.CFGFile", "CFGFile", "ICFGFile"},
      {"{90B403B4-E801-4000-AEC7-0DE9A9F30272}", "AudioPlaylist3", "IAudioPlaylist3"},
  };
  for (const auto& c : cases) {
    auto o = kvcCreateObject(c.name);
    ASSERT_TRUE(o) << c.name;
    EXPECT_STREQ(o->ClassName(), c.cls);
    EXPECT_STREQ(o->InterfaceName(), c.iface);
  }
  EXPECT_EQ(kvcCreateObject("KVCD9Control.App"), nullptr);
  // The newer playlist class does not answer to the older interface's name.
  EXPECT_FALSE(kvcCreateObject("KVCD4Control.AudioPlaylist")->Supports("IAudioPlaylist"));

  // Dispatch ids, and members each interface has or lacks.
  auto app6 = kvcCreateObject("KVCD5Control.App"), app5 = kvcCreateObject("KVCD5Control.LegacyApp");
  auto app = kvcCreateObject("KVCD3Control.App");
  // Ids belong to an interface and -1 means no such member. Lookup ignores letter case.
  EXPECT_EQ(app6->GetIDOfName("Print"), 42);
  EXPECT_EQ(app6->GetIDOfName("PrintFile"), -1);
  EXPECT_EQ(app5->GetIDOfName("printfile"), 1);
  EXPECT_EQ(app->GetIDOfName("SetLanguage"), -1);
  EXPECT_EQ(app->GetIDOfName("PrintPlaylistFileFromTemplateToPrinter"), 24);
  auto a1 = kvcCreateObject("KVCD3Control.AudioPlaylist"), a3 = kvcCreateObject("KVCD4Control.AudioPlaylist");
  EXPECT_EQ(a1->GetIDOfName("TrackAlbum"), -1);
  EXPECT_EQ(a3->GetIDOfName("TrackAlbum"), 21);
  EXPECT_EQ(a3->GetIDOfName("ExportToUnicodeFile"), 23);
  EXPECT_EQ(kvcCreateObject("KVCD5Control.FileInfo.1")->GetIDOfName("GetXML"), -1);

  // Calls of the wrong shape are refused; a getter never set gives an
  // empty string, not an absent one.
  kvcVariant r;
  EXPECT_EQ(a1->Invoke(9, KVC_GET, {}, &r), KVC_OK);
  EXPECT_EQ(r.kind, kvcVariant::kStr);
  EXPECT_EQ(r.s, std::u16string());
  // Member 9 holds text, so a number is refused, not converted.
  EXPECT_EQ(a1->Invoke(9, KVC_PUT, {kvcVariant::Int(3)}, &r), KVC_BAD_ARGS);
  EXPECT_EQ(a1->Invoke(12, KVC_GET, {kvcVariant::Str(u"1")}, &r), KVC_BAD_ARGS);
  EXPECT_EQ(a1->Invoke(12, KVC_PUT, {kvcVariant::Int(2), kvcVariant::Str(u"t")}, &r), KVC_OK);
  // One put at index 2 is enough for member 16 to read 2.
  EXPECT_EQ(a1->Invoke(16, KVC_GET, {}, &r), KVC_OK);
  EXPECT_EQ(r.i, 2);
  EXPECT_EQ(a1->Invoke(17, KVC_GET, {}, &r), KVC_BAD_ARGS);  // a method is no property
  // An id the interface lacks gives a different error from a known member called in the wrong way,
  // as just above.
  EXPECT_EQ(a1->Invoke(20, KVC_GET, {kvcVariant::Int(1)}, &r), KVC_NOT_A_MEMBER);
  // Id 1 is PrintFile on App5, but App6 has no such member.
  EXPECT_EQ(app6->Invoke(1, KVC_METHOD, {kvcVariant::Str(u"x")}, &r), KVC_NOT_A_MEMBER);
  auto data = kvcCreateObject("KVCD3Control.DataPlaylist");
  // The call succeeds yet leaves the string absent, unlike the getter of member 9, whose string is
  // present and empty.
  EXPECT_EQ(data->Invoke(14, KVC_METHOD, {kvcVariant::Int(1)}, &r), KVC_OK);
  EXPECT_EQ(r.s, std::nullopt);  // the conversions give no string
}

}  // namespace
