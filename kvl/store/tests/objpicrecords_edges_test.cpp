// Picture object records beyond the main paths: compressed embedded data
// without its versioned block, relative names never taken from the current
// folder, first-generation records, records cut anywhere, and an embedded
// picture through the body into a file, read back, written again and bound
// to the new file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "sampledoc.h"
#include "store/body.h"
#include "store/datarecords.h"
#include "store/docfile.h"
#include "store/objrecords.h"
#include "doc/document.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A 3 x 2 PNG at 150 dpi.
const uint8_t kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12,
    0x16, 0xF1, 0x4D, 0x00, 0x00, 0x00, 0x09, 0x70, 0x48, 0x59, 0x73, 0x00, 0x00, 0x17, 0x12,
    0x00, 0x00, 0x17, 0x12, 0x01, 0x67, 0x9F, 0xD2, 0x52, 0x00, 0x00, 0x00, 0x1C, 0x49, 0x44,
    0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0x38, 0xA1, 0xC1, 0x70, 0x22, 0x80, 0xE1, 0x04,
    0x03, 0x43, 0xD4, 0x09, 0x8D, 0xA8, 0x13, 0x01, 0x51, 0x27, 0x00, 0x37, 0xFA, 0x06, 0xAF,
    0x73, 0x34, 0x45, 0xDF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60,
    0x82};
const std::string kPngBytes(reinterpret_cast<const char*>(kPng), sizeof(kPng));

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }

std::string Contents(GXFILE mem) {
  gxSeek(mem, 0, SEEK_END);
  std::string b(static_cast<size_t>(gxTell(mem)), '\0');
  gxSeek(mem, 0, SEEK_SET);
  gxRead(b.data(), 1, static_cast<uint32_t>(b.size()), mem);
  return b;
}

class PicRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    doc_.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    doc_.bodyMajor = 8;
    doc_.bodyMinor = 3;
    doc_.bodyEncoding = 1;
    doc_.missingPicturePrompt = 1;  // a quiet read: missing pictures stay unloaded
    dir_ = kvtest::NewTempDir("pics");
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/p.png", kPngBytes));
  }
  void TearDown() override {
    for (PICTURESTR* p = doc_.pictures; p;) {
      PICTURESTR* next = p->nextPicture;
      objFree(&doc_, p);
      p = next;
    }
    vpFreePool(doc_.pools[0]);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }

  PICTURESTR* MakePicture(bool embedded, bool compressed) {
    auto* p = static_cast<PICTURESTR*>(objAllocate(&doc_, OBJ_PICTURE));
    p->picture = static_cast<GXPICSTR*>(vpAlloc(doc_.pools[0], sizeof(GXPICSTR)));
    gxSetPictureName(p->picture, U(dir_ + "/p.png").c_str(), 0, 0, compressed);
    EXPECT_EQ(gxLoadPicture(nullptr, p->picture), 0);
    p->width = 1200;
    p->height = 800;
    p->pictureWidth = 1200;
    p->pictureHeight = 800;
    p->flags = 0x1800u | (embedded ? 0x2000u : 0u);  // as read before: 0x800 and 0x1000
    return p;
  }
  std::string Write(OBJECTSTR* o) {
    GXFILE mem = gxOpen(nullptr, "wm");
    EXPECT_EQ(docWriteObject(&doc_, o, mem), 1);
    std::string b = Contents(mem);
    gxClose(mem);
    return b;
  }
  // Reads one record from memory; a named message box is expected and
  // answered ("*": any).
  OBJECTSTR* Read(const std::string& bytes, const char* box) {
    gxScriptClear();
    if (box) gxScriptAdd((std::string("box ") + box + " -> 1").c_str());
    GXFILE mem = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
    OBJECTSTR* o = docReadObject(&doc_, mem, u"");
    gxClose(mem);
    if (box) {
      EXPECT_EQ(gxScriptPending(), 0u) << "no message " << box;
    }
    gxScriptClear();
    return o;
  }

  DOCUMENTSTR doc_{};
  std::string dir_;
};

// Compressed embedded data is one zlib stream: a record read without the
// versioned block (so without the data's raw length) still gives the
// picture.
TEST_F(PicRecords, CompressedDataReadsWithoutTheVersionedBlock) {
  PICTURESTR* p = MakePicture(true, true);
  const std::string bytes = Write(p);  // no versioned block on this stream
  const std::string file = dir_ + "/doc.kvd";
  ASSERT_TRUE(kvtest::WriteFile(file, bytes));
  GXFILE f = gxOpen(U(file).c_str(), "rb");
  auto* back = static_cast<PICTURESTR*>(docReadObject(&doc_, f, U(file).c_str()));
  gxClose(f);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->picture->saveValues[1], 0);
  EXPECT_EQ(back->picture->loaded, 1);
  EXPECT_EQ(back->picture->naturalWidth, 3);
  EXPECT_EQ(back->picture->resolutionX, 150);
  uint32_t n = 0;
  uint8_t* original = gxReadPictureBytes(nullptr, back->picture, &n);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(original), n), kPngBytes);
  free(original);
  objFree(&doc_, back);
  objFree(&doc_, p);
}

// A stored relative name that the picture folder does not hold is not
// taken from the current folder, even where that folder has such a file.
TEST_F(PicRecords, RelativeNamesAreNeverTakenFromTheCurrentFolder) {
  const std::string rel = "kv-pictest-" + std::to_string(getpid()) + "/p.png";
  ASSERT_EQ(system(("mkdir -p " + dir_ + "/kv-pictest-" + std::to_string(getpid())).c_str()), 0);
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/" + rel, kPngBytes));
  PICTURESTR* p = MakePicture(false, false);
  gxSetPictureName(p->picture, U(rel).c_str(), 0, 0, 0);
  const std::string bytes = Write(p);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  auto* back = static_cast<PICTURESTR*>(Read(bytes, nullptr));
  ASSERT_EQ(chdir(here), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(kvos::ToUtf8(back->picture->fileName), rel);
  EXPECT_EQ(back->picture->loaded, 0);
  objFree(&doc_, back);
  objFree(&doc_, p);
}

// First-generation bodies: the placement and the rotation come from the
// quarter turns in the head's flags, which are cleared after use.
TEST_F(PicRecords, FirstGenerationRecordsTakeTheirPlacementFromQuarterTurns) {
  doc_.bodyEncoding = 0;
  doc_.bodyMajor = 2;
  doc_.bodyMinor = 90;  // no marker, an 18-byte head, an 82-byte record
  struct Case {
    int32_t turns;
    int32_t x, y, width, height;
  } cases[] = {
      {0, 0, 0, 1000, 600}, {1, 1000, 0, 600, 1000}, {2, 1000, 600, 1000, 600},
      {3, 0, 600, 600, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    std::string bytes(18 + 82, '\0');
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    gxle::Put16(b, OBJ_PICTURE);
    gxle::Put16(b + 2, static_cast<uint16_t>(c.turns << 7));
    gxle::Put16(b + 8, 1200);  // width
    gxle::Put16(b + 10, 800);  // height
    for (int i = 0; i < 4; ++i) gxle::Put16(b + 18 + 2 * i, 100);  // margins
    gxle::Put32(b + 18 + 70, 3);  // a path of three bytes
    bytes += std::string("ab\0", 3);
    auto* back = static_cast<PICTURESTR*>(Read(bytes, nullptr));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flags & 0x180u, 0u);
    EXPECT_EQ(static_cast<uint16_t>(back->rotation), c.turns * 9000);
    // Bodies before 4.0 add the left and top margins.
    EXPECT_EQ(back->pictureX, c.x + 100);
    EXPECT_EQ(back->pictureY, c.y + 100);
    EXPECT_EQ(back->pictureWidth, c.width);
    EXPECT_EQ(back->pictureHeight, c.height);
    EXPECT_EQ(std::u16string(back->picture->fileName), u"ab");
    objFree(&doc_, back);
  }
}

// Picture and OLE records cut anywhere are refused with the read-error
// message; nothing stays in the picture list.
TEST_F(PicRecords, RecordsCutAnywhereAreRefused) {
  PICTURESTR* linked = MakePicture(false, false);
  PICTURESTR* embedded = MakePicture(true, true);
  auto* ole = static_cast<OLEOBJSTR*>(objAllocate(&doc_, OBJ_OLE));
  const uint8_t data[] = {1, 2, 3, 4, 5, 0xFE, 0xFF, 0};
  ole->oleObject = gxOleObjCreate(data, sizeof(data));
  for (OBJECTSTR* o : {static_cast<OBJECTSTR*>(linked), static_cast<OBJECTSTR*>(embedded),
                       static_cast<OBJECTSTR*>(ole)}) {
    const std::string whole = Write(o);
    for (size_t cut = 1; cut < whole.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << int(o->type) << " cut at " << cut);
      EXPECT_EQ(Read(whole.substr(0, cut), "2093"), nullptr);
      EXPECT_EQ(doc_.pictures, nullptr);
    }
    // Whole, it reads; written again it gives the same bytes (embedded data
    // read from a stream without a file name has nothing to be saved from).
    OBJECTSTR* back = Read(whole, nullptr);
    ASSERT_NE(back, nullptr);
    if (o != embedded) {
      EXPECT_EQ(Write(back), whole);
    }
    objFree(&doc_, back);
  }
  objFree(&doc_, linked);
  objFree(&doc_, embedded);
  objFree(&doc_, ole);
}

// A linked picture's name length comes from the file: one longer than a
// name is skipped, and one beyond the stream is refused like a cut record,
// however large (its byte count must not overflow).
TEST_F(PicRecords, NameLengthsBeyondTheStreamAreRefused) {
  // The length field: the one word that grows by one with a name one
  // unit longer.
  PICTURESTR* shortName = MakePicture(false, false);
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/pq.png", kPngBytes));
  PICTURESTR* longName = MakePicture(false, false);
  gxSetPictureName(longName->picture, U(dir_ + "/pq.png").c_str(), 0, 0, 0);
  const std::string a = Write(shortName), b = Write(longName);
  auto word = [](const std::string& s, size_t i) { return gxle::Get32(reinterpret_cast<const uint8_t*>(s.data() + i)); };
  size_t at = 0;
  while (at + 4 <= a.size() && word(b, at) != word(a, at) + 1) ++at;
  ASSERT_LT(at + 4, a.size());
  ASSERT_EQ(a.size() - 2 * word(a, at), b.size() - 2 * word(b, at));  // the name ends the record
  struct Case {
    uint32_t length;
    uint16_t encoding;
  } cases[] = {{300, 1}, {0x40000000, 1}, {0x7FFFFFFF, 1}, {0x7FFFFFFF, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " encoding " << c.encoding);
    doc_.bodyEncoding = c.encoding;
    std::string bytes = a;
    gxle::Put32(reinterpret_cast<uint8_t*>(bytes.data() + at), c.length);
    EXPECT_EQ(Read(bytes, "2093"), nullptr);
    EXPECT_EQ(doc_.pictures, nullptr);
  }
  doc_.bodyEncoding = 1;
  objFree(&doc_, shortName);
  objFree(&doc_, longName);
}

// A document whose page holds an embedded and a linked picture goes
// through the body into a file and back; written again it gives the same
// file, and after that save its embedded picture is read from the new file
// even when the old one is gone.
TEST(PicturesThroughTheBody, WrittenReadWrittenAgainAndBoundToTheNewFile) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  docResetBodyRecordIO();
  const std::string dir = kvtest::NewTempDir();
  ASSERT_TRUE(kvtest::WriteFile(dir + "/p.png", kPngBytes));
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  DOCUMENTSTR* d = &doc.d;
  PICTURESTR* made[2];
  for (int i = 0; i < 2; ++i) {
    auto* p = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
    ASSERT_NE(p, nullptr);
    p->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    gxSetPictureName(p->picture, U(dir + "/p.png").c_str(), 0, 0, 0);
    ASSERT_EQ(gxLoadPicture(nullptr, p->picture), 0);
    p->flags = 0x1800u | (i == 0 ? 0x2000u : 0u);  // as read before: 0x800 and 0x1000
    p->x = 300 * i;
    p->width = 1200;
    p->height = 800;
    p->page = 0;
    p->pictureWidth = 1200;
    p->pictureHeight = 800;
    made[i] = p;
  }
  made[0]->next = made[1];
  made[1]->previous = made[0];
  d->pages[0].firstObject = made[0];

  auto write = [](DOCUMENTSTR* document, const std::string& path, int32_t* blockAt) {
    GXFILE f = gxOpen(U(path).c_str(), "wb");
    bool ok = f && gxFVBCreate(f, DOC_BODY_FVB_ID, DOC_COUNTER_FVB_VERSION) == 1 &&
              gxSeek(f, DOC_FIRST_SECTION, 0) == 0;
    docClearPictureSaveState(document);
    ok = ok && docWriteBody(document, f, 0) == 1;
    *blockAt = f ? gxTell(f) : 0;
    ok = ok && gxFVBWriteHeader(f, DOC_BODY_FVB_ID) > 0;
    const bool closed = f && gxClose(f) == 1;
    docClearUsedMarks(document);
    return ok && closed;
  };
  const std::string first = dir + "/first.kvd", second = dir + "/second.kvd";
  int32_t blockAt = 0;
  ASSERT_TRUE(write(d, first, &blockAt));

  sampledoc::Document back;
  GXFILE in = gxOpen(U(first).c_str(), "rb");
  ASSERT_NE(in, nullptr);
  gxSeek(in, blockAt, 0);
  ASSERT_EQ(gxFVBReadHeader(in, DOC_BODY_FVB_ID, DOC_COUNTER_FVB_VERSION), 1);
  gxSeek(in, DOC_FIRST_SECTION, 0);
  ASSERT_EQ(docReadBody(&back.d, in, U(first).c_str(), 0, 1, 0), 1);
  gxFVBCloseHeaders(in, -1);
  gxClose(in);

  int32_t pictures = 0;
  PICTURESTR* embedded = nullptr;
  for (PICTURESTR* p = back.d.pictures; p; p = p->nextPicture, ++pictures) {
    EXPECT_EQ(p->picture->loaded, 1);
    if (p->flags & 0x2000) embedded = p;
  }
  EXPECT_EQ(pictures, 2);
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(kvos::NativePath(embedded->picture->fileName), first);
  EXPECT_EQ(embedded->picture->dataPosition, made[0]->savedOffset);

  int32_t secondBlock = 0;
  ASSERT_TRUE(write(&back.d, second, &secondBlock));
  EXPECT_EQ(secondBlock, blockAt);
  EXPECT_TRUE(kvtest::ReadFile(second) == kvtest::ReadFile(first));
  ASSERT_EQ(docRebasePictureLinks(&back.d, U(second).c_str()), 1);
  ASSERT_EQ(remove(first.c_str()), 0);
  EXPECT_EQ(kvos::NativePath(embedded->picture->fileName), second);
  embedded->picture->loaded = 0;
  EXPECT_EQ(gxLoadPicture(nullptr, embedded->picture), 0);

  for (PICTURESTR* p = back.d.pictures; p;) {
    PICTURESTR* next = p->nextPicture;
    objUnlinkPicture(&back.d, p);
    p = next;
  }
}

}  // namespace
