// kvfuzzseeds DIR: writes the seed corpus of every fuzz target into
// DIR/<target>/, each input made by our own writers: a sample document
// (with a name and an embedded stock), the shipped stock file, compressed
// streams, a versioned data block, JSON and XML documents, pictures, a
// settings file and a registry hive.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include "kvjpeg.h"
#include "kvole.h"
#include "kvpictures.h"
#include "kvos/cliargs.h"

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "gxmemman/compress.h"
#include "gxmemman/datafile.h"
#include "designs/designs.h"
#include "stocks/layoutgeom.h"
#include "gxmemman/fvb.h"
#include "gxmemman/json.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxmemman/xml.h"
#include "frame/appframe.h"
#include "data/playlist.h"
#include "gxwin/gxres.h"
#include "store/pldb.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/ole.h"
#include "edit/objclipboard.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "designfixture.h"
#include "sampledoc.h"
#include "sampleobjects.h"
#include "sampleproject.h"
#include "stockbuild.h"
#include "windows/bundle.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "stocks/customstock.h"
#include "stocks/stocks.h"
#include "doc/view.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "stocks/stocks.h"
#include "store/body.h"
#include "store/container.h"
#include "store/frameattrs.h"
#include "store/objrecords.h"
#include "text/tablegrid.h"
#include "text/textstore.h"
#include "win32/registry.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using Bytes = std::vector<uint8_t>;

std::string g_out;
bool g_ok = true;

void Save(const std::string& target, const std::string& name, const void* data, size_t n) {
  const std::string dir = g_out + "/" + target;
  mkdir(dir.c_str(), 0755);
  std::ofstream f(dir + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  if (!f) {
    std::fprintf(stderr, "kvfuzzseeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
    g_ok = false;
  }
}
void Save(const std::string& target, const std::string& name, const Bytes& b) {
  Save(target, name, b.data(), b.size());
}
void Save(const std::string& target, const std::string& name, const std::string& s) {
  Save(target, name, s.data(), s.size());
}

Bytes Contents(GXFILE mem) {
  gxSeek(mem, 0, SEEK_END);
  const int32_t len = gxTell(mem);
  gxSeek(mem, 0, SEEK_SET);
  Bytes b(static_cast<size_t>(len > 0 ? len : 0));
  if (len > 0 && gxRead(b.data(), 1, static_cast<uint32_t>(len), mem) != len) b.clear();
  return b;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void P16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void P32(Bytes& b, uint32_t v) {
  P16(b, uint16_t(v));
  P16(b, uint16_t(v >> 16));
}

// A custom stock of one disc part, as a designer user makes one.
CUSTOMSTOCKSTR DiscStock() {
  CUSTOMSTOCKSTR c{};
  gxCopyString(c.name, u"Seed disc", 384);
  c.layout.pageWidth = 9920;
  c.layout.pageHeight = 14030;
  c.layout.blocks = 1;
  c.layout.items = 1;
  c.layout.sides = 1;
  c.layout.sheets = 1;
  CUSTOMSTOCKITEM& a = c.items[0];
  gxCopyString(a.blockName, u"Disc", 128);
  gxCopyString(a.typeName, u"DiscLabel", 128);
  a.geometry = LABELPARTSTR{static_cast<uint16_t>(GEO_DISC), 1, 1, 300, 6000, 5528, 5528,
                            0, 0, 0, 0, 0, 0, 0, 0, 1937, 50};
  return c;
}

// Section 26 with one stock.
Bytes EmbeddedSection() {
  Bytes b;
  CUSTOMSTOCKSTR c = DiscStock();
  GXMEMBLOCK block{};
  gxMemBlockOpen(&block);
  if (stkWriteStockToBlock(&block, &c, 1) && block.used > 0) {
    P16(b, 1);
    P32(b, 1);   // id
    P16(b, 1);   // listed
    P32(b, static_cast<uint32_t>(block.used));
    P32(b, 0);
    P32(b, 0);
    P16(b, 0);   // variant
    b.insert(b.end(), block.buffer, block.buffer + block.used);
    const std::u16string name = u"Seed disc";
    P16(b, static_cast<uint16_t>(name.size() + 1));
    for (char16_t u : name) P16(b, u);
    P16(b, 0);
  }
  gxMemBlockClose(&block);
  stkFreeCustomStock(&c);
  return b;
}

// A 3 x 2 PNG image.
const Bytes kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12,
    0x16, 0xF1, 0x4D, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
    0xCF, 0xC0, 0x00, 0x41, 0x0C, 0x70, 0x16, 0x00, 0x41, 0xD2, 0x05, 0xFB, 0x87, 0xF0, 0xB9,
    0x48, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

void Documents() {
  sampledoc::Document doc;
  if (!sampledoc::Build(&doc.d)) {
    g_ok = false;
    return;
  }
  const Bytes plain = sampledoc::WriteContainer(&doc.d);
  Save("document", "sample", plain);
  // The same body behind a name and an embedded stock section.
  GXFILE f = gxOpen(nullptr, "wm");
  if (!f) return;
  DOCDIRENTRYSTR dir[4] = {};
  bool ok = gxFVBCreate(f, DOC_BODY_FVB_ID, 4) && gxSeek(f, DOC_FIRST_SECTION, SEEK_SET) == 0;
  if (ok) {
    dir[0] = {DOCSEC_NAME, 0, DOC_FIRST_SECTION};
    ok = docWriteCountedString(f, u"Seed document");
  }
  if (ok) {
    const Bytes section = EmbeddedSection();
    dir[1] = {DOCSEC_EMBEDDED_STOCKS, static_cast<uint16_t>(section.size()), static_cast<uint32_t>(gxTell(f))};
    ok = !section.empty() && gxWrite(section.data(), 1, static_cast<uint32_t>(section.size()), f) ==
                                 static_cast<int32_t>(section.size());
  }
  if (ok) {
    dir[2] = {DOCSEC_BODY, 0, static_cast<uint32_t>(gxTell(f))};
    ok = docWriteBody(&doc.d, f, 0) != 0;
  }
  if (ok) {
    dir[3] = {DOCSEC_FVB_HEADER, 0, static_cast<uint32_t>(gxTell(f))};
    ok = gxFVBWriteHeader(f, DOC_BODY_FVB_ID) > 0;
  }
  ok = ok && docWriteFileHeader(f, DOC_KIND_DOCUMENT, DOC_CURRENT_MAJOR, DOC_CURRENT_MINOR, 1, dir, 4);
  gxFVBCloseHeaders(f, DOC_BODY_FVB_ID);
  if (ok) Save("document", "named-embedded", Contents(f));
  else g_ok = false;
  gxClose(f);

  // A document with a design object of every kind on its page.
  sampledoc::Document objects;
  if (!sampledoc::Build(&objects.d)) {
    g_ok = false;
    return;
  }
  const std::string image = std::string(getenv("HOME")) + "/art.png";
  FILE* png = std::fopen(image.c_str(), "wb");
  if (!png || std::fwrite(kPng.data(), 1, kPng.size(), png) != kPng.size() || std::fclose(png) != 0) {
    g_ok = false;
    return;
  }
  // Only embedded pictures: a linked one would make the reader open a file
  // of the machine.
  if (!sampleobjects::AddObjects(&objects.d, kvos::ToUtf16(image), false)) g_ok = false;
  docClearPictureSaveState(&objects.d);
  Save("document", "objects", sampledoc::WriteContainer(&objects.d));
  txtFreeObjectChain(&objects.d, objects.d.pages[0].firstObject);
  objects.d.pages[0].firstObject = nullptr;

  // The sample project: layouts on shipped stocks with rows, pictures and
  // every section.
  char here[4096];
  const std::string projectDir = std::string(getenv("HOME")) + "/project";
  mkdir(projectDir.c_str(), 0700);
  if (!getcwd(here, sizeof here) || chdir(projectDir.c_str()) != 0) {
    g_ok = false;
    return;
  }
  const int32_t made = sampleproject::WriteSample(u"project.kvd");
  const std::string project = ReadText(projectDir + "/project.kvd");
  if (chdir(here) != 0 || !made || project.empty()) {
    g_ok = false;
    return;
  }
  Save("document", "project", project);
  // A bundle of the sample project and the objects document.
  const std::u16string objectsFile = kvos::ToUtf16(projectDir + "/objects.kvd");
  {
    const Bytes objectsBytes = sampledoc::WriteContainer(&objects.d);
    FILE* f = std::fopen((projectDir + "/objects.kvd").c_str(), "wb");
    const bool written = f && std::fwrite(objectsBytes.data(), 1, objectsBytes.size(), f) == objectsBytes.size();
    if (f) std::fclose(f);
    const std::u16string projectFile = kvos::ToUtf16(projectDir + "/project.kvd");
    const std::u16string bundleFile = kvos::ToUtf16(projectDir + "/both.kvb");
    const char16_t* files[] = {projectFile.c_str(), objectsFile.c_str()};
    if (!written || !winWriteBundle(bundleFile.c_str(), files, 2)) g_ok = false;
    else Save("bundle", "project-and-objects", ReadText(projectDir + "/both.kvb"));
  }
  // A user template as the stock wizard writes it: one part of address
  // labels whose second grid is chained to the first.
  {
    CUSTOMSTOCKSTR stock{};
    gxCopyString(stock.name, u"Address labels", 384);
    stock.red = stock.green = stock.blue = 255;
    stock.layout.pageWidth = 10200;
    stock.layout.pageHeight = 13200;
    stock.layout.blocks = 1;
    stock.layout.items = 2;
    stock.layout.sides = 2;
    stock.layout.sheets = 1;
    for (int32_t i = 0; i < 2; ++i) {
      CUSTOMSTOCKITEM& it = stock.items[i];
      gxCopyString(it.blockName, u"Address", 128);
      it.red = it.green = it.blue = 255;
      LABELPARTSTR& g = it.geometry;
      g.flags = 0x0100;
      g.columns = 2;
      g.rows = i == 0 ? 4 : 1;
      g.width = 4800;
      g.height = 2400;
      g.originX = 300;
      g.originY = static_cast<int16_t>(i == 0 ? 600 : 10800);
      g.stepX = 9600;
      g.stepY = i == 0 ? 9600 : 0;
      g.marginX = 30;
    }
    stock.items[0].geometry.next = 1;
    const std::string file = projectDir + "/template.kvt";
    const bool made = docSaveStockFile(kvos::ToUtf16(file).c_str(), &stock);
    stkFreeCustomStock(&stock);
    if (made) Save("stocktemplate", "address-labels", ReadText(file));
    else g_ok = false;
  }
}

void StockFiles(const std::string& source) {
  stockbuild::Description d;
  std::string error;
  Bytes out;
  if (!stockbuild::Parse(ReadText(source + "/kvl/stocks/data/standard.txt"), &d, &error) ||
      !stockbuild::Write(d, &out, &error)) {
    std::fprintf(stderr, "kvfuzzseeds: stock file: %s\n", error.c_str());
    g_ok = false;
    return;
  }
  Save("stockfile", "standard", out);
  // The same stocks in 8-bit text.
  d.utf16 = false;
  out.clear();
  if (stockbuild::Write(d, &out, &error)) Save("stockfile", "standard-8bit", out);
}

const char kText[] =
    "Track 1: Overture\nTrack 2: Nocturne in blue\nTrack 3: Overture (reprise)\n"
    "Track 1: Overture\nTrack 2: Nocturne in blue\nTrack 3: Overture (reprise)\n";

void Compressed() {
  for (uint32_t chunk : {1024u, 4096u}) {
    GXFILE mem = gxOpen(nullptr, "wm");
    GXFILE c = mem ? gxCreateCompressed(mem, chunk) : nullptr;
    if (!c) {
      g_ok = false;
      if (mem) gxClose(mem);
      return;
    }
    for (int i = 0; i < (chunk == 1024 ? 20 : 2); ++i) gxWrite(kText, 1, sizeof kText - 1, c);
    gxClose(c);
    Save("compress", "blocks-" + std::to_string(chunk), Contents(mem));
    gxClose(mem);
  }
  GXFILE mem = gxOpen(nullptr, "wm");
  if (GXFILE z = mem ? gxCreateCompressedZLib(mem) : nullptr) {
    gxWrite(kText, 1, sizeof kText - 1, z);
    gxClose(z);
    Save("compress", "zlib-stream", Contents(mem));
  }
  if (mem) gxClose(mem);
  uint32_t n = 0;
  if (void* packed = gxCompressMem(kText, sizeof kText - 1, &n, nullptr)) {
    Save("compress", "memory", packed, n);
    vmFree(packed);
  }
}

void VersionedBlocks() {
  GXFILE f = gxOpen(nullptr, "wm");
  if (!f) return;
  constexpr int32_t kId = 4097;
  bool ok = gxFVBCreate(f, kId, 4);
  const uint16_t words[3] = {1, 2, 3};
  const uint8_t text[5] = {'s', 'e', 'e', 'd', 0};
  for (uint32_t record = 0; ok && record < 4; ++record) {
    ok = gxSeek(f, 16 * record, SEEK_SET) == 0 && gxWrite(words, 2, 3, f) == 3 &&
         gxFVBWrite(words, 2, 3, f, kId, 1) && gxFVBWrite(text, 1, 5, f, kId, 4);
  }
  ok = ok && gxSeek(f, 64, SEEK_SET) == 0 && gxFVBWriteHeader(f, kId) > 0;
  gxFVBCloseHeaders(f, kId);
  if (ok) {
    // The reader takes the block at the stream's position: the header goes first.
    Bytes all = Contents(f);
    Save("fvb", "block", Bytes(all.begin() + 64, all.end()));
  }
  gxClose(f);
}

void Json() {
  GXJson doc;
  doc.Create();
  doc.SetValueStr("title", u"Seed album \u00e9t\u00e9 \U0001F3B5");
  doc.SetValueStr("tracks", u"12");
  GXJson a;
  if (doc.CreateJsonObject("a", &a)) a.SetValueStr("b", u"nested \"quoted\" \\ text");
  if (GXJsonI* list = doc.CreateJsonArray("list")) {
    if (GXJsonI* item = list->AddArrayObject()) {
      item->SetValueStr("n", u"1");
      item->Release();
    }
    list->Release();
  }
  GXJsonString out;
  if (const char* t = doc.GetJsonStringA(&out)) Save("json", "object", std::string(t));
  Save("json", "numbers", std::string("[0,-1,2147483648,1.5e300,0.1,123456789012345678901234567890,-0.0,true,null]"));
}

void Xml() {
  auto* doc = new bcXMLDocument();
  doc->AddText(u"Disc\\Title", u"Seed album \u00e9t\u00e9");
  doc->AddText(u"Disc\\Tracks\\Track", u"Overture & <Nocturne>");
  GXFILE f = gxOpen(nullptr, "wm");
  if (f && doc->SaveFileFp(f)) {
    Bytes b = Contents(f);
    Save("xml", "document", b);
    // The same text behind the UTF-8 mark.
    Bytes marked = {0xEF, 0xBB, 0xBF};
    marked.insert(marked.end(), b.begin(), b.end());
    Save("xml", "document-mark", marked);
    // And as UTF-16LE with its mark.
    std::u16string w = kvos::ToUtf16(std::string(b.begin(), b.end()));
    Bytes wide = {0xFF, 0xFE};
    for (char16_t u : w) P16(wide, u);
    Save("xml", "document-utf16", wide);
  }
  if (f) gxClose(f);
  doc->Release();
  // A file declared in another encoding than UTF-8, read by that encoding.
  Save("xml", "document-latin1",
       std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Disc><Title k=\"\xE6\">Seed album \xE9t\xE9"
                   "</Title></Disc>\r\n"));
}

// A w x h JPEG with a gradient, written by libjpeg (single or multi-scan).
Bytes MakeJpeg(uint32_t w, uint32_t h, bool progressive) {
  const std::string jpeg = kvtest::MakeJpeg(w, h, {1, 150, progressive}, [](uint32_t x, uint32_t y, uint8_t* rgb) {
    rgb[0] = static_cast<uint8_t>(x * 16);
    rgb[1] = static_cast<uint8_t>(y * 16);
    rgb[2] = 0x80;
  });
  return Bytes(jpeg.begin(), jpeg.end());
}

// Picture data as embedded: a flag byte (1 compressed), then the bytes.
void SavePicture(const std::string& name, const Bytes& image) {
  Bytes plain = {0};
  plain.insert(plain.end(), image.begin(), image.end());
  Save("picture", name, plain);
  uint32_t n = 0;
  if (void* packed = gxCompressMem(image.data(), static_cast<uint32_t>(image.size()), &n, nullptr)) {
    Bytes b = {1};
    b.insert(b.end(), static_cast<uint8_t*>(packed), static_cast<uint8_t*>(packed) + n);
    Save("picture", name + "-compressed", b);
    vmFree(packed);
  }
}

void Pictures() {
  SavePicture("png", kPng);
  SavePicture("jpeg", MakeJpeg(24, 16, false));
  SavePicture("jpeg-progressive", MakeJpeg(24, 16, true));
  // The other formats, each through the loader and straight into its decoder
  // (a first byte naming it).
  auto rgb = [](uint32_t x, uint32_t y) { return (x * 40) << 16 | (y * 40) << 8 | 0x80; };
  const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  auto index = [](uint32_t x, uint32_t y) { return (x + y) & 3; };
  const std::string jpeg = kvtest::MakeJpeg(6, 4, {}, [](uint32_t x, uint32_t y, uint8_t* c) {
    c[0] = static_cast<uint8_t>(x * 40);
    c[1] = static_cast<uint8_t>(y * 60);
    c[2] = 0x80;
  });
  const std::string dib = kvtest::MakeDib(6, 4, index, palette);
  const struct {
    const char* name;
    int format;
    std::string bytes;
  } files[] = {
      {"png-alpha", 1, kvtest::MakePng(6, 4, [&](uint32_t x, uint32_t y) { return 0x80000000u | rgb(x, y); }, 300)},
      {"png-palette", 1, kvtest::MakePng(6, 4, index, 0, 3, palette)},
      {"jpeg-exif", 2, kvtest::WithExifOrientation(jpeg, 6)},
      {"jpeg-exif-mm", 2, kvtest::WithExifOrientation(jpeg, 8, true)},
      {"tiff", 3, kvtest::MakeTiff(6, 4, rgb, 200)},
      {"gif", 4, kvtest::MakeGif(6, 4, palette, index, 2)},
      {"bmp", 5, kvtest::MakeBmpFrom(kvtest::MakeDib(6, 4, rgb))},
      {"dib", 6, dib},
  };
  for (const auto& f : files) {
    if (f.format != 6) SavePicture(f.name, Bytes(f.bytes.begin(), f.bytes.end()));
    Save("imagedecode", f.name, std::string(1, static_cast<char>(f.format)) + f.bytes);
  }
  Save("imagedecode", "jpeg-reduced", std::string(1, '\x82') + jpeg);
  // OLE object records: a u32 length, then the object's data.
  auto record = [](const std::string& data) {
    std::string r;
    kvtest::PutLe32(r, static_cast<uint32_t>(data.size()));
    return r + data;
  };
  kvtest::OleForm sketch;
  sketch.native = "native data of the sketch";
  sketch.width = 2540;
  sketch.height = 1270;
  sketch.presentation = dib;
  Save("olerecord", "embedded-dib", record(kvtest::MakeOleObject(sketch)));
  kvtest::OleForm linked = sketch;
  linked.linked = true;
  linked.presClass = "METAFILEPICT";
  Save("olerecord", "linked-metafile", record(kvtest::MakeOleObject(linked)));
  kvtest::OleForm bare = sketch;
  bare.presClass.clear();
  Save("olerecord", "no-picture", record(kvtest::MakeOleObject(bare)));
  Save("olerecord", "opaque", record("bytes of no known form"));
}

void Settings() {
  if (!gxCfgOpen(u"SeedApp")) {
    g_ok = false;
    return;
  }
  gxWriteCfgString(u"Templates", u"Directory", u"TEMPLATE\\");
  gxWriteCfgInt(u"Window", u"Left", -20);
  gxWriteCfgString(u"Recent [files]", u" key=with edges ", u"C:\\Labels\\disc one.kvd");
  gxWriteCfgString(u"Recent [files]", u"Second", u"\u00e9t\u00e9");
  gxCfgSave();
  char path[4096];
  Save("settings", "store", ReadText(gxCfgFilePath(path, sizeof(path)) ? path : ""));
  gxCfgClose(0);
}

void Registry() {
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Seed\\Designer\\Recent", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &k, nullptr) != ERROR_SUCCESS) {
    g_ok = false;
    return;
  }
  const char16_t text[] = u"disc [1] = \u00e9t\u00e9";
  RegSetValueExW(k, u"File1", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  const uint32_t dword = 7;
  RegSetValueExW(k, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4);
  RegCloseKey(k);
  HKEY e = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Seed\\Empty", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &e, nullptr);
  if (e) RegCloseKey(e);
  Save("registry", "hive", ReadText(std::string(getenv("XDG_CONFIG_HOME")) + "/korvaline/user.reg"));
}

}  // namespace

// Data file containers written by the container itself: one plain and one
// compressed object (two equal objects stored once), and an empty one.
void DataFiles(const std::string& tmp) {
  const char* names[] = {"objects", "empty"};
  for (int k = 0; k < 2; ++k) {
    const std::string path = tmp + "/" + names[k] + ".bcd";
    const std::u16string wide = kvos::ToUtf16(path);
    auto* f = new BCDataFile;
    if (!f->Create(wide.c_str(), 1)) {
      f->Release();
      g_ok = false;
      continue;
    }
    if (k == 0) {
      std::string text;
      for (int i = 0; i < 200; ++i) text += "disc label " + std::to_string(i) + "\n";
      GXCHAR name[32];
      f->AddBinaryMemory(name, 32, text.data(), static_cast<uint32_t>(text.size()), FALSE);
      f->AddBinaryMemory(name, 32, text.data(), static_cast<uint32_t>(text.size()), FALSE);
      f->AddBinaryMemory(name, 32, text.data(), static_cast<uint32_t>(text.size() / 2), TRUE);
    }
    f->Release();
    Save("datafile", names[k], ReadText(path));
  }
}

// Design rows of three blocks as the row writer stores them: the file head
// they are read under (8.94, UTF-16: a byte each for major, minor and
// encoding), the blocks with an adaptive design (the first and third), a
// u32 giving where the versioned block with the back sides begins, then
// the rows and that block; and the same rows under an 8-bit head.
// Adaptive-design files: the sample design, and catalogue entries of the
// older versions.
void DesignFiles() {
  using namespace designfixture;
  Save("designfile", "sample", SampleDesign());
  Save("designfile", "text-frame", designfixture::TextFrameDesign(true));
  Save("designfile", "text-frame-no-tables", designfixture::TextFrameDesign(false));
  Save("designfile", "classic-v2", Container({Version(2, 150), Catalogue(u"Party", false, 0, 100)}));
  Save("designfile", "catalogue-as-stored", Container({Version(3, 190), Catalogue(u"Party\\Fun", true, 4, 90)}));
}

// Layout compatibility files: backgrounds with and without a default entry,
// stock ids, and a UTF-16 file with its byte-order mark.
void CompatFiles() {
  Save("compatfile", "backgrounds.dsb",
       std::string("# layouts per background\r\n--default--\r\n  Layout 1\r\n  Layout 2\r\n"
                   "C:\\Art\\Ocean-dark.t.Deep Blue.bcb\r\n\tlayout 3\r\n$dark\r\n Layout 4\r\n"));
  Save("compatfile", "stocks.dss", std::string("2001,Round labels\n Layout 2\n-7\n Layout 20\nLetters\n"));
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("sky.png\r\n Layout 5\r\n--DEFAULT--\r\n")) utf16 += std::string{c, '\0'};
  Save("compatfile", "utf16.dsb", utf16);
}

// Print attributes of a stock: export-image settings, the short forms of
// the custom print parameters and lengths.
void PrintAttributes() {
  Save("printattr", "export.xml",
       std::string("<xml><type>jpg</type><position><left>0.5</left><top>1cm</top><width>1</width>"
                   "<height>25.4mm</height></position><size><width>300</width><height>200</height></size></xml>"));
  Save("printattr", "devmode.txt", std::string("[Disc:Glossy]"));
  Save("printattr", "size.txt", std::string("<120x80>"));
  Save("printattr", "word.txt", std::string("Printable"));
  Save("printattr", "length.txt", std::string("12.7mm"));
  Save("printattr", "longlength.txt", std::string("99999999999999999999.99999999999cm"));
}

// Descriptors of the private clipboard format, as the designer publishes
// them for each kind of content.
void ClipboardDescriptors() {
  struct Seed {
    const char* name;
    uint16_t kind;
    int32_t count;
  } const seeds[] = {{"text", 2, 0}, {"object", 3, 1}, {"objects", 4, 12}, {"cells", 5, 0}};
  for (const Seed& s : seeds) {
    CLIPDESCSTR d{};
    d.version = 1;
    d.kind = s.kind;
    d.process = 4242;
    d.generation = 7;
    d.count = s.count;
    d.bounds[0] = 1200;
    d.bounds[1] = 600;
    d.bounds[2] = 7200;
    d.bounds[3] = 4800;
    d.windowX = 300;
    d.windowY = -40;
    uint8_t bytes[CLIPDESC_BYTES];
    txtWriteClipboardDescriptor(&d, bytes);
    Save("clipdesc", std::string(s.name) + ".bin", bytes, CLIPDESC_BYTES);
  }
}

void Rows(const std::string& tmp) {
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  doc.bodyMajor = 8;
  doc.bodyMinor = 94;
  doc.bodyEncoding = 1;
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  const std::string path = tmp + "/rows.bin";
  GXFILE f = set ? gxOpen(kvos::ToUtf16(path).c_str(), "wb") : nullptr;
  bool ok = f && gxFVBCreate(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION) == 1;
  for (int32_t b = 0; ok && b < 3; ++b) {
    BLOCKSTR* block = mfBlock(set, 0, b);
    ok = mfSetDefaultRows(&doc, block, b + 1) && docWriteBlockRows(&doc, f, set, 0, b) == 1;
  }
  const int32_t blockAt = f ? gxTell(f) : 0;
  ok = ok && gxFVBWriteHeader(f, MF_ROWS_FVB_ID) > 0;
  if (f) gxClose(f);
  if (set) {
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(&doc, mfBlock(set, 0, b));
    stkFreeLayoutSet(set);
  }
  for (auto& p : doc.pools) vpFreePool(p);
  if (!ok) {
    g_ok = false;
    return;
  }
  const std::string body = ReadText(path);
  for (const uint8_t encoding : {1, 0}) {
    Bytes out;
    out.push_back(8);
    out.push_back(94);
    out.push_back(encoding);
    out.push_back(0x05);
    P32(out, static_cast<uint32_t>(blockAt));
    out.insert(out.end(), body.begin(), body.end());
    Save("rows", encoding ? "three-blocks" : "three-blocks-8bit", out);
  }
}

// The frame's outside inputs: hand-overs from a second start (written by
// the sending side's encoder), INI files written by the frame's own writer,
// and a control file as other programs write it.
void Frame(const std::string& tmp) {
  auto handOver = [](const std::string& name, const std::vector<std::u16string>& items) {
    const std::string bytes = gxHandOverEncode(items);
    Save("handover", name, bytes.data(), bytes.size());
  };
  handOver("items", {u"/home/user/summer.kvd", u"-x:/home/user/list.txt", u"-z:/a b/d.kvd;/a b/p.txt",
                     u"-Q:'Office: Laser'"});
  handOver("empty", {});
  handOver("wide", {u"\u00e9t\u00e9 \u65e5\u672c.kvd", u""});
  const std::u16string ini = kvos::ToUtf16(tmp + "/seed.ini");
  if (!appIniWrite(ini.c_str(), u"Messages", u"CanCleanExit", u"1377") ||
      !appIniWrite(ini.c_str(), u"Background", u"Path", u"/home/user/bg.png")) {
    g_ok = false;
    return;
  }
  const std::string text = ReadText(kvos::ToUtf8(ini));
  Save("ini", "bcdmap.ini", text.data(), text.size());
  const std::string control =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control>\n"
      "  <Filename>/home/user/labels/summer.kvd</Filename>\n"
      "  <PlaylistFile>/home/user/labels/tracks.txt</PlaylistFile>\n  <TempFile/>\n"
      "  <Internal><FrameWindow><Name>Korvaline</Name><Size>800,600</Size></FrameWindow></Internal>\n"
      "  <Print>\n    <ToPrinter>'Office: Laser'</ToPrinter>\n    <HidePrintingDialog/>\n"
      "    <ToFile>/home/user/out.prn</ToFile>\n    <Copies>3</Copies>\n"
      "    <Merge><MergeFile>/home/user/list.csv</MergeFile><Record><Start>2</Start><End>9</End></Record></Merge>\n"
      "    <Select><Stock>1</Stock><Block>0</Block><Design>2</Design></Select>\n"
      "    <PreviewBmp><Type>PNG</Type><DPI>300</DPI><Width>640</Width><Height>480</Height>"
      "<Filename>/tmp/p.png</Filename><DrawStock>1</DrawStock></PreviewBmp>\n"
      "  </Print>\n</Korvaline-Control>\n";
  Save("controlfile", "print.xml", control.data(), control.size());
  // Values beyond their ranges, as a careless writer leaves them.
  Save("controlfile", "ranges.xml",
       std::string("<Korvaline-Control><Print><Merge><Record>7</Record></Merge><Copies>-4</Copies>"
                   "<PreviewBmp><DPI>99999</DPI></PreviewBmp></Print><Internal><FrameWindow><Size>0,99999</Size>"
                   "</FrameWindow></Internal></Korvaline-Control>"));
  // A control file in ISO-8859-1 naming its output in that encoding.
  Save("controlfile", "latin1.xml",
       std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Korvaline-Control><Filename>/home/user/"
                   "\xE6t\xE9.kvd</Filename><Print><ToFile>/home/user/\xE6\xF8\xE5.pdf</ToFile></Print>"
                   "</Korvaline-Control>\n"));
  // An INI file another program wrote: a comment, a section twice, names
  // in other cases.
  Save("ini", "twice.ini",
       std::string("; comment\n[Other]\nkey = value\n[messages]\nOther=1\n\n[Messages]\ncancleanexit = 12\n"));
  // Background folders by type, written by hand as a library's maker would
  // (the shipped libraries' files are of this form).
  Save("bgini", "types.ini",
       std::string("[Main]\nnDir=2\n[Dir1]\nDir=discs\nnMotiflex=2\nMotiflex1=CD\nMotiflex2=Default\n[Dir2]\n"
                   "Dir=misc\nnMotiflex=1\nMotiflex1=all\n"));
  Save("bgini", "crlf.ini",
       std::string("; shipped\r\n[main]\r\nndir=1\r\n[dir1]\r\ndir=\"inserts\"\r\nnmotiflex=1\r\nmotiflex1=Insert\r\n"));
}

// Playlist texts: an import's audio playlist, a data playlist in the model
// form with CR LF lines, an older unmarked one, and a big-endian file with
// its mark.
void PlaylistTexts() {
  auto le = [](const std::u16string& t) {
    std::string b;
    for (char16_t c : t) b += {char(c & 0xFF), char(c >> 8)};
    return b;
  };
  Save("playlisttext", "audio.plv",
       le(u"[PlayListV2]\n\n[3]\nMix\n\n[7]\n/m/mix.m3u\n\n[8]\n2\n\n[1]\n2\n\n[256:15,11,12,9,13,14]\n"
          u"\"Pop\",\"Ann\",\"Sun, \"\"Sea\"\"\",\"3:05\",\"\",\"/m/a.mp3\"\n"
          u"Rock ,Bob,\"Night\" x,4:26\n"));
  Save("playlisttext", "data.plv",
       le(u"[PlayListV2]\r\n[3]\r\nDisc\r\n\r\n[1]\r\n1\r\n\r\n[256:10,15,11,12,9,13,14]\r\n"
          u"\"File\",\"10:00\",\"2024-01-02\",\"a.txt\",\"1 KB\",\"A.TXT\",\"/d/a.txt\"\r\n\r\n"
          u"[Background]\r\nsky.png\r\nsecond line\r\n\r\n"));
  Save("playlisttext", "older.plv", le(u"[PlaylistTitle]\nOld\n[Tracks:Title,Time]\n\"a\",\"1:00\"\n"));
  std::string be = "\xFE\xFF";
  for (char16_t c : std::u16string(u"[PlayListV2]\n[3]\nBig\n[~TempFile]\n")) be += {char(c >> 8), char(c & 0xFF)};
  Save("playlisttext", "bigendian.plv", be);
}

// Playlist databases: a wide one written by the database writer (a title,
// a table with a row, an empty playlist), an 8-bit one and one of the older
// form, written by hand from the record layout.
void PlaylistDatabases() {
  auto w = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  auto s = [&](const std::u16string& t) {
    std::string b = w(uint16_t(t.size()));
    for (char16_t c : t) b += w(c);
    return b;
  };
  auto n = [&](const std::string& t) { return w(uint16_t(t.size())) + t; };
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  PLAYLISTSTR lists[2] = {};
  plSetSectionValue(pool, plFindOrAddSection(pool, &lists[0].sections, &lists[0].sectionCount, 3, 0), u"Ab");
  PLSECTIONSTR* table = plFindOrAddSection(pool, &lists[0].sections, &lists[0].sectionCount, 256, 0);
  plAddColumn(pool, table, u"12");
  PLROWSTR* row = plInsertRow(pool, table, -1);
  plSetRowValue(pool, table, row, 12, u"x");
  std::string wide;
  if (plPlaylistDBBytes(lists, 2, &wide)) Save("playlistdb", "wide.db", wide);
  plClearPlaylist(&lists[0]);
  vpFreePool(pool);
  Save("playlistdb", "narrow.db",
       "BDPM" + w(1) + w(0) + w(0xFFFF) + w(1) + w(2) + n("3") + w(0) + n("Ab") + n("256") + w(1) + n("12") + w(1) +
           w(1) + n("x"));
  Save("playlistdb", "older.db",
       "UDPM" + w(1) + w(0) + w(2) + s(u"PlaylistTitle") + w(0) + s(u"Old") + s(u"Tracks") + w(2) + s(u"Title") +
           s(u"Time") + w(1) + w(2) + s(u"a") + s(u"1:00"));
}

// Merge sources: delimited text as users export it, and small dBASE tables
// laid out by the format (a 32-byte head, 32-byte field descriptors, 0x0D,
// records with their deletion mark) with dBASE III and FoxPro memo files.
// The dBASE inputs are a 4-byte table length, the table, then the memo file.
void MergeSources() {
  Save("mergetext", "people.csv", std::string("Name,Town,Note\r\nAnn,Oslo,\"a, \"\"quoted\"\" note\"\r\nBo,\"Ber\ngen\"\r\n\r\n"));
  Save("mergetext", "tabs.txt", std::string("No\tTitle\n1\t  First  \n2\t\"Se\tcond\"\n"));
  const std::u16string wide = u"\uFEFFName,Ort\r\nJ\u00f6rg,K\u00f6ln\n";
  Save("mergetext", "utf16.csv", wide.data(), wide.size() * 2);
  auto table = [](uint8_t version, const std::vector<std::string>& records, const std::string& memo) {
    Bytes t = {version, 126, 5, 17};
    P32(t, uint32_t(records.size()));
    P16(t, 32 + 4 * 32 + 1);
    P16(t, 1 + 8 + 8 + 1 + 10);
    t.resize(32, 0);
    t[29] = 0x03;
    const struct {
      const char* name;
      char type;
      uint8_t length, decimals;
    } fields[] = {{"NAME", 'C', 8, 0}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
    for (const auto& f : fields) {
      Bytes d(32, 0);
      std::memcpy(d.data(), f.name, std::strlen(f.name));
      d[11] = uint8_t(f.type);
      d[16] = f.length;
      d[17] = f.decimals;
      t.insert(t.end(), d.begin(), d.end());
    }
    t.push_back(0x0D);
    for (const auto& r : records) t.insert(t.end(), r.begin(), r.end());
    t.push_back(0x1A);
    Bytes input;
    P32(input, uint32_t(t.size()));
    input.insert(input.end(), t.begin(), t.end());
    input.insert(input.end(), memo.begin(), memo.end());
    return input;
  };
  const std::vector<std::string> records = {" Smith   19700102T         1", "*Gone    19990101F          ",
                                            " Last            ?         2"};
  std::string dbt(512, '\0');
  dbt[0] = 3;
  dbt += "line1\r\nline2\x1a\x1a";
  dbt.resize(1024, '\0');
  dbt += "second\x1a\x1a";
  Save("mergedbf", "dbase3.bin", table(0x83, records, dbt));
  std::string fpt(512, '\0');
  fpt[6] = 2;  // block size 512, big-endian
  fpt += std::string("\0\0\0\1\0\0\0\x0dline1\r\nline2", 21);
  fpt.resize(1024, '\0');
  fpt += std::string("\0\0\0\1\0\0\0\6second", 14);
  Save("mergedbf", "foxpro.bin", table(0xF5, records, fpt));
}

// Artwork blocks of embedded stocks: the fixed form with a label-shape
// outline of lines and an arc, shapes and text; the variable form with a
// text record and a picture record.
void Artwork() {
  auto head = [](Bytes& b, uint16_t kind, uint16_t flags, int32_t x, int32_t y, int32_t a, int32_t c) {
    P16(b, kind);
    P16(b, flags);
    P32(b, static_cast<uint32_t>(x));
    P32(b, static_cast<uint32_t>(y));
    P32(b, static_cast<uint32_t>(a));
    P32(b, static_cast<uint32_t>(c));
  };
  auto block = [](uint16_t flags, uint16_t count, const Bytes& records) {
    Bytes b;
    P16(b, static_cast<uint16_t>(records.size()));
    P16(b, flags);
    P16(b, count);
    b.insert(b.end(), records.begin(), records.end());
    return b;
  };
  Bytes fixed;
  const int32_t square[5][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    head(fixed, 3, 0x20, square[i][0], square[i][1], square[i + 1][0], square[i + 1][1]);
    P32(fixed, 0);
  }
  head(fixed, 7, 0x20, 0, 0, 300, 600);
  P32(fixed, 0);
  P16(fixed, 0);
  P16(fixed, 1);
  head(fixed, 2, 0, 100, 100, 200, 200);
  P32(fixed, 0x000000FF);
  P32(fixed, 1);
  head(fixed, 4, 0x4, 400, 400, 200, 100);
  P32(fixed, 2);
  P32(fixed, 0);
  head(fixed, 6, 0, 10, 10, 500, 100);
  P32(fixed, 0);
  for (int i = 0; i < 64; ++i) fixed.push_back(i < 5 ? "Arial"[i] : 0);
  P16(fixed, 80);
  P16(fixed, 1);
  for (int i = 0; i < 128; ++i) fixed.push_back(i < 5 ? "Label"[i] : 0);
  Save("artwork", "fixed", block(0x0200 | 0x2000, 8, fixed));
  Bytes variable;
  const char text[] = "Arial\0Side A";
  P16(variable, static_cast<uint16_t>(10 + sizeof text));
  head(variable, 6, 0, 0, 0, 1000, 200);
  P32(variable, 0);
  P16(variable, 120);
  P16(variable, 0);
  P16(variable, 1);
  variable.insert(variable.end(), text, text + sizeof text);
  const char name[] = "cover.png";
  P16(variable, static_cast<uint16_t>(10 + sizeof name));
  head(variable, 1, 0, 0, 0, 500, 500);
  P16(variable, 0x4);
  P32(variable, 0);
  P32(variable, 20);
  variable.insert(variable.end(), name, name + sizeof name);
  Save("artwork", "variable", block(0x0080, 2, variable));
  // A picture in the stock file, whose 16 bytes follow the block (the
  // target puts the block 2 bytes into the file): moved into the block's
  // extension when the block is written for an embedded stock.
  Bytes stockPicture;
  head(stockPicture, 1, 0, 0, 0, 500, 500);
  for (int i = 0; i < 128; ++i) stockPicture.push_back(i < 5 ? "p.jpg"[i] : 0);
  P16(stockPicture, 0);
  P32(stockPicture, 2 + 6 + 158);
  P32(stockPicture, 16);
  Bytes withPicture = block(0, 1, stockPicture);
  for (uint8_t i = 0; i < 16; ++i) withPicture.push_back(i);
  Save("artwork", "stockfile-picture", withPicture);
}

int main(int argc, char** argv) {
  static const kvcli::Tool tool{"kvfuzzseeds",
                                "usage: kvfuzzseeds SOURCE-DIR OUT-DIR\n"
                                "Writes every fuzz target's seed corpus into OUT-DIR, made with our own\n"
                                "writers; SOURCE-DIR is the top of the source tree (its stock files).\n"
                                "  --                 every argument after it is an operand\n"
                                "  --help, --version\n",
                                {}};
  if (const int status = kvcli::Check(argc, argv, tool); status >= 0) return status;
  if (argc != 3) return kvcli::Refuse(tool, "wants a source folder and an output folder", nullptr);
  g_out = argv[2];
  mkdir(g_out.c_str(), 0755);
  // The settings store and the registry write into a private folder.
  char tmpl[] = "/tmp/kvfuzzseeds.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  setenv("HOME", tmpl, 1);
  setenv("XDG_CONFIG_HOME", (std::string(tmpl) + "/config").c_str(), 1);
  unsetenv("KV_SYSTEM_REGISTRY_DIR");
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  Documents();
  StockFiles(argv[1]);
  Compressed();
  VersionedBlocks();
  Json();
  Xml();
  Pictures();
  Settings();
  Registry();
  DataFiles(tmpl);
  Rows(tmpl);
  Frame(tmpl);
  DesignFiles();
  CompatFiles();
  MergeSources();
  PlaylistTexts();
  PlaylistDatabases();
  PrintAttributes();
  ClipboardDescriptors();
  Artwork();
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  return g_ok ? 0 : 1;
}
