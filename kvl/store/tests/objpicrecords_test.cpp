// Picture object records: embedded data written once and read lazily,
// rebinding after a save, linked paths relative to the picture folder,
// colours of older bodies and missing pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "gxmemman/fileops.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "store/objrecords.h"
#include "store/tests/storetest.h"
#include "kvtest.h"
#include "doc/document.h"

// Writes picture objects into small document files, reads them back and checks both the raw bytes
// and the rebuilt structures. The fixture builds a document by hand with a memory pool, a colour
// table and a body version; its helpers make a picture, write objects followed by a versioned data
// block, and read one object back through that block. The position returned by the writing helper
// must be passed to the reading one. Pictures read back join the document's picture list and are
// freed at tear-down, while those built by the helper stay outside it and are freed by each test.
extern const GXRESTABLE gxres_kvl;

namespace {

using storetest::Bytes;
using storetest::kPng;

std::u16string U16(const std::string& s) { return kvos::ToUtf16(s); }

Bytes FileBytes(const std::u16string& path) {
  const std::string s = kvtest::ReadFile(kvos::ToUtf8(path));
  return Bytes(s.begin(), s.end());
}

class ObjPictures : public ::testing::Test {
 protected:
  // Body version 8.3 with encoding 1 fixes the layout the tests index by hand: a 25-byte head, a
  // 106-byte record, then embedded data or a name of two bytes per unit.
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    doc_.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    // Twelve greys whose value shows their index: entry 3 is 0x030303 and entry 7 is 0x070707, so
    // a test can tell from a colour which entry was looked up.
    auto* colours = static_cast<GXCOLORTAB*>(vpAlloc(doc_.pools[0], 12 * sizeof(GXCOLORTAB)));
    for (int i = 0; i < 12; ++i) {
      colours[i].flags = 0x21;
      colours[i].rgb = 0x010101u * static_cast<uint32_t>(i);
    }
    doc_.colours.entries = colours;
    doc_.colours.count = 12;
    doc_.bodyMajor = 8;
    doc_.bodyMinor = 3;
    doc_.bodyEncoding = 1;
    dir_ = U16(kvtest::NewTempDir("pictures"));
    image_ = dir_ + u"/disc.png";
    ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(image_), std::string(kPng.begin(), kPng.end())));
  }
  // The next pointer is taken before objFree because the node may not be touched afterwards. The
  // pool goes last, since the picture structures were allocated from it.
  void TearDown() override {
    for (PICTURESTR* p = doc_.pictures; p;) {
      PICTURESTR* next = p->nextPicture;
      objFree(&doc_, p);
      p = next;
    }
    vpFreePool(doc_.pools[0]);
  }

  // Returns a picture that is loaded but not in doc_.pictures, so the caller has to free it. The
  // fields get distinct values that can be recognised after a round trip; shade colours 4 and 5,
  // colour1 index 3 and the 254 in colour2 are what the colour test relies on.
  PICTURESTR* MakePicture(const std::u16string& file, bool embedded) {
    auto* p = static_cast<PICTURESTR*>(objAllocate(&doc_, OBJ_PICTURE));
    p->picture = static_cast<GXPICSTR*>(vpAlloc(doc_.pools[0], sizeof(GXPICSTR)));
    gxSetPictureName(p->picture, file.c_str(), 0, 0, 0);
    EXPECT_EQ(gxLoadPicture(nullptr, p->picture), 0);
    p->width = 2400;
    p->height = 1200;
    p->marginLeft = p->marginRight = 120;
    p->flags = embedded ? 0x2000 : 0;
    p->colour1 = 3;
    p->colour2 = 254;
    p->border.shade = SHADESTR{0, 2, 100, 100, 4, 5};
    p->pictureWidth = 2160;
    p->pictureHeight = 1200;
    p->rotation = 9000;
    p->picture->crop[2] = 2500;
    p->picture->colour2 = 0x80000000u;
    p->embeddedLength = 0;
    return p;
  }

  // Writes objects into a document file at `path`, with the versioned data
  // block at its end. Returns the position of the block.
  size_t WriteFile(const std::u16string& path, std::vector<OBJECTSTR*> objects) {
    // gxFVBCreate has to come before the objects so that they can add their versioned data while
    // being written. The position is taken after the last object and before the header is written,
    // so it is both the end of the object data and the start of the block.
    GXFILE f = gxOpen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(gxFVBCreate(f, OBJ_FVB_ID, 4), 1);
    for (OBJECTSTR* o : objects) EXPECT_EQ(docWriteObject(&doc_, o, f), 1);
    const size_t blockAt = static_cast<size_t>(gxTell(f));
    EXPECT_GT(gxFVBWriteHeader(f, OBJ_FVB_ID), 0);
    gxClose(f);
    return blockAt;
  }

  // Loads the versioned block first, because the record at the start of the file is read with its
  // help, then goes back to offset 0. Reads only the first object, and returns null if the reader
  // refuses it.
  OBJECTSTR* ReadFile(const std::u16string& path, size_t blockAt) {
    GXFILE f = gxOpen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    gxSeek(f, static_cast<int64_t>(blockAt), SEEK_SET);
    EXPECT_EQ(gxFVBReadHeader(f, OBJ_FVB_ID, 4), 1);
    gxSeek(f, 0, SEEK_SET);
    OBJECTSTR* o = docReadObject(&doc_, f, path.c_str());
    gxFVBCloseHeaders(f, OBJ_FVB_ID);
    gxClose(f);
    return o;
  }

  DOCUMENTSTR doc_{};
  std::u16string dir_, image_;
};

TEST_F(ObjPictures, EmbeddedPicturesAreWrittenOnceAndReadLazily) {
  PICTURESTR* p = MakePicture(image_, true);
  // As a picture read from a document carries them: a reader adds 0x800
  // to the head's 0x1000.
  p->flags |= 0x1800;
  const std::u16string path = dir_ + u"/doc.kvd";
  const size_t blockAt = WriteFile(path, {p});
  const Bytes file = FileBytes(path);
  // Head (with 0x1000), the record, then the data behind it.
  EXPECT_EQ(file[4] & 0x10, 0x10);
  // 131: the data follows the head and the fixed record directly.
  const size_t dataAt = 25 + 106;
  EXPECT_EQ(p->savedOffset, static_cast<int32_t>(dataAt));
  EXPECT_EQ(static_cast<size_t>(p->savedLength), blockAt - dataAt);
  // Compares only the lowest byte of the length word at record offset 70, which is enough while
  // the compressed data stays below 256 bytes.
  EXPECT_EQ(file[25 + 70], p->savedLength);  // the length word was rewritten
  EXPECT_EQ(p->savedCompressed, 1);
  EXPECT_EQ(p->picture->flags & GXPIC_COMPRESSED, 0);  // the picture's own flag came back

  auto* back = static_cast<PICTURESTR*>(ReadFile(path, blockAt));
  ASSERT_NE(back, nullptr);
  GXPICSTR* pic = back->picture;
  EXPECT_EQ(std::u16string(pic->fileName), path);
  EXPECT_EQ(pic->dataPosition, static_cast<int32_t>(dataAt));
  EXPECT_EQ(pic->dataLength, p->savedLength);
  EXPECT_EQ(pic->naturalWidth, 3);
  EXPECT_EQ(pic->naturalHeight, 2);
  // The format and the uncompressed size are restored along with the picture; dataLength above is
  // the stored, compressed size.
  EXPECT_EQ(pic->saveValues[0], GXPIC_PNG);
  EXPECT_EQ(pic->saveValues[1], static_cast<int32_t>(kPng.size()));
  EXPECT_EQ(back->rotation, 9000);
  EXPECT_EQ(back->pictureWidth, 2160);
  EXPECT_EQ(pic->crop[2], 2500);
  EXPECT_EQ(pic->colour2, 0x80000000u);
  EXPECT_EQ(doc_.pictures, back);
  // The image bytes are fetched from the document file when needed.
  uint32_t n = 0;
  // Returns the unpacked image, equal to the original PNG although the file holds it compressed.
  // The buffer belongs to the caller and is released with free.
  uint8_t* bytes = gxReadPictureBytes(nullptr, pic, &n);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(Bytes(bytes, bytes + n), kPng);
  std::free(bytes);

  // Written again from the document it was read from: the same bytes.
  const std::u16string again = dir_ + u"/again.kvd";
  // Rebuilds the list with this one picture, so the save state is cleared and the links are
  // rebound for it alone.
  doc_.pictures = nullptr;
  objLinkPicture(&doc_, back);
  // Forgets the offsets of the previous save. Without this the next write could take the data as
  // already stored.
  docClearPictureSaveState(&doc_);
  EXPECT_EQ(WriteFile(again, {back}), blockAt);
  EXPECT_EQ(FileBytes(again), file);

  // After a Save As the picture points at the new file and offset.
  EXPECT_EQ(docRebasePictureLinks(&doc_, again.c_str()), 1);
  EXPECT_EQ(std::u16string(pic->fileName), again);
  // The offset is still 131 because both files are identical; only the file name has changed.
  EXPECT_EQ(pic->dataPosition, static_cast<int32_t>(dataAt));
  objFree(&doc_, p);
}

TEST_F(ObjPictures, PicturesNotWrittenByTheLastSaveMoveToATemporaryCopy) {
  PICTURESTR* p = MakePicture(image_, true);
  const std::u16string path = dir_ + u"/doc.kvd";
  const size_t blockAt = WriteFile(path, {p});
  objFree(&doc_, p);
  auto* back = static_cast<PICTURESTR*>(ReadFile(path, blockAt));
  ASSERT_NE(back, nullptr);
  // With no save after this, the picture has no place in the new file, which is the case the
  // rebinding must handle. new.kvd is never created here.
  docClearPictureSaveState(&doc_);
  EXPECT_EQ(docRebasePictureLinks(&doc_, (dir_ + u"/new.kvd").c_str()), 1);
  GXPICSTR* pic = back->picture;
  const std::u16string copy = pic->fileName;
  EXPECT_NE(copy, path);
  EXPECT_EQ(pic->dataPosition, 0);
  EXPECT_EQ(pic->flags & GXPIC_TEMPORARY, GXPIC_TEMPORARY);
  // The copy holds the plain PNG from position 0, not the compressed stream of the document.
  EXPECT_EQ(FileBytes(copy), kPng);
  gxRemove(path.c_str());  // the old file may go now
  EXPECT_EQ(gxLoadPicture(nullptr, pic), 0);
  // The temporary copy goes with the picture.
  doc_.pictures = nullptr;
  objFree(&doc_, back);
  GXFILE gone = gxOpen(copy.c_str(), "rb");
  EXPECT_EQ(gone, nullptr);
  if (gone) gxClose(gone);
}

TEST_F(ObjPictures, LinkedPicturesBelowThePictureFolderAreStoredRelative) {
  const std::u16string folder = appPictureFolder();
  ASSERT_FALSE(folder.empty());
  // Joined without a separator, so the folder name is expected to end with one.
  const std::u16string sub = folder + u"objtest";
  gxCreateDirectoryRecursive(sub.c_str());
  const std::u16string inside = sub + u"/label.png";
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(inside), std::string(kPng.begin(), kPng.end())));

  PICTURESTR* below = MakePicture(inside, false);
  PICTURESTR* outside = MakePicture(image_, false);
  const std::u16string path = dir_ + u"/doc.kvd";
  const size_t blockAt = WriteFile(path, {below, outside});
  const Bytes file = FileBytes(path);
  const std::u16string relative = u"objtest/label.png";
  // The length word counts the terminating zero: 17 characters are stored as 18.
  EXPECT_EQ(file[25 + 70], relative.size() + 1);
  std::u16string stored;
  for (size_t i = 0; i < relative.size(); ++i)
    stored.push_back(static_cast<char16_t>(file[25 + 106 + 2 * i] | (file[25 + 106 + 2 * i + 1] << 8)));
  EXPECT_EQ(stored, relative);
  // The second record starts after the first name at two bytes per unit: 131 + 2 * 18 = 167.
  const size_t second = 25 + 106 + 2 * (relative.size() + 1);
  EXPECT_EQ(file[second + 25 + 70], image_.size() + 1);  // the full path

  // Read back elsewhere: the relative path is found below the picture folder.
  GXFILE f = gxOpen(path.c_str(), "rb");
  gxSeek(f, static_cast<int64_t>(blockAt), SEEK_SET);
  ASSERT_EQ(gxFVBReadHeader(f, OBJ_FVB_ID, 4), 1);
  gxSeek(f, 0, SEEK_SET);
  // Two reads in a row from one stream also show that the first stops exactly where the second
  // record begins.
  auto* a = static_cast<PICTURESTR*>(docReadObject(&doc_, f, path.c_str()));
  auto* b = static_cast<PICTURESTR*>(docReadObject(&doc_, f, path.c_str()));
  gxFVBCloseHeaders(f, OBJ_FVB_ID);
  gxClose(f);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->picture->naturalWidth, 3);
  EXPECT_EQ(std::u16string(b->picture->fileName), image_);
  EXPECT_EQ(b->picture->loaded, 1);
  objFree(&doc_, below);
  objFree(&doc_, outside);
  // This folder lies in the application's picture folder, not in the test's temporary one, so it
  // has to be removed here.
  gxRemove(inside.c_str());
  gxDeleteTree(sub.c_str(), nullptr, nullptr);
}

TEST_F(ObjPictures, ColoursOfPicturesFromOlderBodies) {
  PICTURESTR* p = MakePicture(image_, false);
  p->picture->colour2 = 0;  // a stored second colour value that is not negative
  const std::u16string path = dir_ + u"/doc.kvd";
  const size_t blockAt = WriteFile(path, {p});
  // The border, the first colour; 254 names no colour.
  EXPECT_EQ(static_cast<GXCOLORTAB*>(doc_.colours.entries)[3].flags, 0x2);
  EXPECT_EQ(static_cast<GXCOLORTAB*>(doc_.colours.entries)[4].flags, 0x2);
  EXPECT_EQ(static_cast<GXCOLORTAB*>(doc_.colours.entries)[5].flags, 0x2);
  auto* current = static_cast<PICTURESTR*>(ReadFile(path, blockAt));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->colour1, 3);
  EXPECT_EQ(current->picture->colour1, 0x030303u);
  // The stored 0 does not come back: with index 254, which names no colour, the reader gives
  // 0x80000000.
  EXPECT_EQ(current->picture->colour2, 0x80000000u);

  // An 8.0 body: index 3 becomes 2 with the legacy colour of 3; 254 becomes 7.
  doc_.bodyMinor = 0;
  Bytes file = FileBytes(path);
  // Makes an 8.0 record out of the 8.3 one by leaving out its last four bytes, 106 down to 102,
  // and keeping the name behind it. The versioned block is dropped, so the file is read without
  // one.
  Bytes old(file.begin(), file.begin() + 25 + 102);
  old.insert(old.end(), file.begin() + 25 + 106, file.begin() + static_cast<long>(blockAt));
  const std::u16string oldPath = dir_ + u"/old.kvd";
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(oldPath), std::string(old.begin(), old.end())));
  GXFILE f = gxOpen(oldPath.c_str(), "rb");
  auto* legacy = static_cast<PICTURESTR*>(docReadObject(&doc_, f, oldPath.c_str()));
  gxClose(f);
  ASSERT_NE(legacy, nullptr);
  EXPECT_EQ(legacy->colour1, 2);
  EXPECT_EQ(legacy->picture->colour1, 0xFFFF00u);
  EXPECT_EQ(legacy->colour2, 7);
  // Index 7 is looked up in the document's table, which gives 0x070707; colour1 above gets a fixed
  // colour instead of the table's 0x020202.
  EXPECT_EQ(legacy->picture->colour2, 0x070707u);
  objFree(&doc_, p);
}

TEST_F(ObjPictures, MissingPicturesFollowThePrompt) {
  const std::u16string gone = dir_ + u"/gone.png";
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(gone), std::string(kPng.begin(), kPng.end())));
  PICTURESTR* p = MakePicture(gone, false);
  const std::u16string path = dir_ + u"/doc.kvd";
  const size_t blockAt = WriteFile(path, {p});
  objFree(&doc_, p);
  gxRemove(gone.c_str());
  // A quiet read (or after skipping all): the picture opens unloaded.
  doc_.missingPicturePrompt = 1;
  auto* quiet = static_cast<PICTURESTR*>(ReadFile(path, blockAt));
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(quiet->picture->loaded, 0);
  EXPECT_EQ(std::u16string(quiet->picture->fileName), gone);
  // Otherwise the prompt decides; stopping the read there fails it.
  doc_.missingPicturePrompt = 0;
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2041: press 13; ok"));
  EXPECT_EQ(ReadFile(path, blockAt), nullptr);
  // Nothing pending proves that the dialog did appear and that its answer caused the failure.
  EXPECT_EQ(gxScriptPending(), 0u);
  gxScriptClear();
}

TEST_F(ObjPictures, DamagedPictureRecordsAreRefused) {
  PICTURESTR* embedded = MakePicture(image_, true);
  PICTURESTR* linked = MakePicture(image_, false);
  doc_.missingPicturePrompt = 1;
  for (PICTURESTR* p : {embedded, linked}) {
    SCOPED_TRACE(p == embedded ? "embedded" : "linked");
    const std::u16string path = dir_ + u"/doc.kvd";
    const size_t blockAt = WriteFile(path, {p});
    const Bytes good = FileBytes(path);
    // Steps of five place cuts in the head, the record and the data or name behind it. The range
    // ends before blockAt, where the object would be complete.
    for (size_t n = 1; n < blockAt; n += 5) {
      SCOPED_TRACE(n);
      const std::u16string cut = dir_ + u"/cut.kvd";
      kvtest::WriteFile(kvos::ToUtf8(cut), std::string(good.begin(), good.begin() + static_cast<long>(n)));
      GXFILE f = gxOpen(cut.c_str(), "rb");
      gxScriptClear();
      OBJECTSTR* o = docReadObject(&doc_, f, cut.c_str());
      gxClose(f);
      EXPECT_EQ(o, nullptr);
      if (o) {
        // Reached only when a cut record was accepted: the object is taken off the list before it
        // is freed, so the loop can go on and TearDown does not meet it again.
        objUnlinkPicture(&doc_, o);
        objFree(&doc_, o);
      }
    }
    // A negative length word.
    Bytes bad = good;
    // Byte 73 is the top byte of the little-endian word at 70, so 0x80 sets the sign: a length of
    // 0x28 becomes 0x80000028. The word is the data size for the embedded picture and the name
    // length for the linked one.
    bad[25 + 73] = 0x80;
    const std::u16string badPath = dir_ + u"/bad.kvd";
    kvtest::WriteFile(kvos::ToUtf8(badPath), std::string(bad.begin(), bad.end()));
    GXFILE f = gxOpen(badPath.c_str(), "rb");
    gxScriptClear();
    gxScriptAdd("box 2093 -> 1");
    EXPECT_EQ(docReadObject(&doc_, f, badPath.c_str()), nullptr);
    gxClose(f);
  }
  gxScriptClear();
  objFree(&doc_, embedded);
  objFree(&doc_, linked);
}

}  // namespace
