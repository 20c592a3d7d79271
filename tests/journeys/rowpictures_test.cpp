// The background picture the sample project keeps inside itself (both
// layouts' front sides show "cover.png", stored once in section 30) through
// saves without an edit, Save As, a save that fails half way and a reopen.
// Every file is checked from its bytes: the directory gives section 30,
// section 12's side records give the picture's size and offset, and the
// picture's bytes are compared with those of the sample read the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/compress.h"
#include "gxmemman/stream.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using Bytes = std::string;
namespace fs = std::filesystem;

uint16_t U16(const Bytes& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

struct Entry {
  uint16_t type, length;
  uint32_t offset;
};

// The directory: u16 count at 16, eight-byte entries from 24.
std::vector<Entry> Directory(const Bytes& f) {
  std::vector<Entry> out;
  const uint16_t n = U16(f, 16);
  for (uint16_t i = 0; i < n && 24 + 8u * i + 8 <= f.size(); ++i)
    out.push_back(Entry{U16(f, 24 + 8u * i), U16(f, 26 + 8u * i), U32(f, 28 + 8u * i)});
  return out;
}

std::vector<Entry> Sections(const Bytes& f, uint16_t type) {
  std::vector<Entry> out;
  for (const Entry& e : Directory(f))
    if (e.type == type) out.push_back(e);
  return out;
}

// A side record of section 12 that keeps its picture in the document.
struct KeptSide {
  uint16_t flags, placement;
  uint32_t size, offset;
};

// The front side records of section 12 whose picture text is `name`: the
// plain string (u16 n, n units), the name list (u16 count, plain strings),
// two value lists (u16 count, u16 values), a third count, then the
// 286-byte side block: flags at 0, placement at 2, the data size at 268
// and the data offset at 274.
std::vector<KeptSide> SidesNamed(const Bytes& f, const std::u16string& name) {
  std::vector<KeptSide> out;
  const std::vector<Entry> layouts = Sections(f, 12);
  if (layouts.size() != 1) return out;
  Bytes text;
  text.push_back(static_cast<char>(name.size()));
  text.push_back(0);
  for (char16_t c : name) {
    text.push_back(static_cast<char>(c & 0xFF));
    text.push_back(static_cast<char>(c >> 8));
  }
  const size_t begin = layouts[0].offset;
  const size_t end = std::min(f.size(), begin + layouts[0].length);
  for (size_t at = f.find(text, begin); at != Bytes::npos && at < end; at = f.find(text, at + 1)) {
    size_t p = at + text.size();
    const uint16_t names = U16(f, p);
    p += 2;
    for (uint16_t i = 0; i < names; ++i) p += 2 + 2u * U16(f, p);
    p += 2 + 2u * U16(f, p);
    p += 2 + 2u * U16(f, p);
    p += 2;
    if (p + 286 > f.size()) break;
    out.push_back(KeptSide{U16(f, p), U16(f, p + 2), U32(f, p + 268), U32(f, p + 274)});
  }
  return out;
}

// The bytes of the kept picture named `name`, as the file's own records
// place them: every side naming it must be kept in the document and point
// at the same data inside section 30, which holds nothing else.
Bytes KeptPictureBytes(const Bytes& f, const std::u16string& name, size_t expectSides) {
  const std::vector<Entry> pictures = Sections(f, 30);
  EXPECT_EQ(pictures.size(), 1u);
  if (pictures.size() != 1) return {};
  const Entry section = pictures[0];
  const std::vector<KeptSide> sides = SidesNamed(f, name);
  EXPECT_EQ(sides.size(), expectSides);
  if (sides.empty()) return {};
  for (const KeptSide& s : sides) {
    EXPECT_EQ(s.flags & 1, 1);
    EXPECT_EQ(s.placement & 0x40, 0x40);
    EXPECT_EQ(s.offset, sides[0].offset);
    EXPECT_EQ(s.size, sides[0].size);
  }
  EXPECT_EQ(sides[0].offset, section.offset) << "the sides do not point at section 30";
  EXPECT_EQ(sides[0].size, section.length) << "section 30 does not hold the picture the sides name";
  if (sides[0].size == 0 || sides[0].offset + sides[0].size > f.size()) return {};
  return f.substr(sides[0].offset, sides[0].size);
}

// The image file inside a kept picture (one zlib stream).
Bytes Inflate(const Bytes& packed) {
  Bytes out(1 << 16, '\0');
  uint32_t got = static_cast<uint32_t>(out.size());
  if (gxDeCompressMem(packed.data(), static_cast<uint32_t>(packed.size()), out.data(), &got) != 1) return {};
  out.resize(got);
  return out;
}

class RowPicturesJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    winInstallStoreUi();
    gxScriptClear();
    dir_ = kvtest::NewTempDir("rowpictures");
    sample_ = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample_.empty());
    picture_ = KeptPictureBytes(sample_, u"cover.png", 2);
    ASSERT_EQ(picture_.size(), 75u);
    image_ = Inflate(picture_);
    ASSERT_EQ(image_.substr(0, 4), "\x89PNG");
  }
  void TearDown() override {
    fs::current_path(was_);
    gxTestFailWrite(0);
    for (VIEWSTR* v : views_) winFreeLoadedDocument(v);
  }
  std::string PlaceSample(const std::string& name) {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(kvtest::WriteFile(path, sample_));
    return path;
  }
  VIEWSTR* Open(const std::string& path) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(path).c_str());
    if (v) views_.push_back(v);
    return v;
  }
  void Close(VIEWSTR* v) {
    std::erase(views_, v);
    winFreeLoadedDocument(v);
  }
  // File Save (the document's own name) and File Save As (a name given).
  static int32_t Save(VIEWSTR* v) { return winSaveDocument(v, nullptr, nullptr, 0, 1); }
  static int32_t SaveAs(VIEWSTR* v, const std::string& path) {
    std::u16string name = kvos::ToUtf16(path);
    return winSaveDocument(v, nullptr, name.data(), 0, 1);
  }
  // The file holds the sample's picture where its sides say.
  void ExpectFileHoldsThePicture(const std::string& path) {
    SCOPED_TRACE(path);
    EXPECT_EQ(KeptPictureBytes(kvtest::ReadFile(path), u"cover.png", 2), picture_);
  }
  // Every kept side of the open document gives the sample's image, read
  // through the document's open file (as the canvas reads it) and through
  // the file the picture names once a save has named it by its full path.
  void ExpectDocumentReadsThePicture(DOCUMENTSTR* d, bool byName = true) {
    LAYOUTSETSTR* set = d->layoutSet;
    ASSERT_NE(set, nullptr);
    int32_t kept = 0;
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
        BLOCKSTR* block = mfBlock(set, n, b);
        for (int32_t r = 0; block && block->rows && r < block->designCount; ++r)
          for (LABELSIDESTR& side : block->rows[r].sides) {
            if (!(side.flags & MFSIDE_PICTURE) || !(side.placement & MFPLACE_EMBEDDED)) continue;
            ++kept;
            SCOPED_TRACE("layout " + std::to_string(n) + " row " + std::to_string(r));
            for (GXFILE from : {d->stream, GXFILE{}}) {
              if (!from && !byName) continue;
              uint32_t length = 0;
              uint8_t* bytes = gxReadPictureBytes(from, &side.picture, &length);
              EXPECT_EQ(bytes ? Bytes(reinterpret_cast<char*>(bytes), length) : Bytes(), image_)
                  << (from ? "through the open file" : "through the named file");
              std::free(bytes);
            }
          }
      }
    EXPECT_EQ(kept, 2);
  }
  // The project at `path`, open in `v`, saved by `save` once more (the
  // writes a save makes counted), then with each of those writes failing in
  // turn (a full disk): every failed save answers 0 and leaves the file as
  // the last save wrote it, the document still reads its picture, and the
  // next save succeeds. The document is closed and the file opened again.
  void ExpectFailedSavesKeepTheFile(VIEWSTR* v, const std::string& path, const std::function<int32_t()>& save) {
    gxTestFailWrite(0);
    ASSERT_EQ(save(), 1);
    const uint32_t writes = gxTestWriteCount();
    ASSERT_GT(writes, 0u);
    const Bytes saved = kvtest::ReadFile(path);
    ExpectFileHoldsThePicture(path);
    for (uint32_t n = 1; n <= writes; n += (n < 40 ? 1 : writes / 20 + 1)) {
      SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " fails");
      gxScriptClear();
      gxTestFailWrite(n);
      EXPECT_EQ(save(), 0);
      gxTestFailWrite(0);
      EXPECT_EQ(kvtest::ReadFile(path), saved);
      ExpectDocumentReadsThePicture(v->document);
    }
    gxScriptClear();
    ASSERT_EQ(save(), 1);
    ExpectFileHoldsThePicture(path);
    ExpectDocumentReadsThePicture(v->document);
    Close(v);
    ExpectReopenedReadsThePicture(path);
  }
  void ExpectReopenedReadsThePicture(const std::string& path) {
    SCOPED_TRACE("reopened " + path);
    VIEWSTR* again = Open(path);
    ASSERT_NE(again, nullptr);
    ExpectDocumentReadsThePicture(again->document);
  }
  // A direct save of the document onto the file it was opened from.
  static int32_t SaveOntoOwnFile(DOCUMENTSTR* d) {
    const std::u16string own = d->path;
    return docSaveFile(nullptr, d, d->layoutSet, own.c_str(), 0, nullptr, 0);
  }
  fs::path was_ = fs::current_path();
  std::string dir_;
  Bytes sample_, picture_, image_;
  std::vector<VIEWSTR*> views_;
};

// Save, save and save again without an edit: every file keeps the picture
// the sides point at, and the third file opens with it.
TEST_F(RowPicturesJourney, RepeatedSavesKeepThePicture) {
  const std::string path = PlaceSample("summer.kvd");
  // Opened by its bare name from its own folder, as the sample names itself.
  fs::current_path(dir_);
  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  ExpectDocumentReadsThePicture(v->document, false);
  for (int save = 1; save <= 3; ++save) {
    SCOPED_TRACE("save " + std::to_string(save));
    ASSERT_EQ(Save(v), 1);
    ExpectFileHoldsThePicture(path);
    ExpectDocumentReadsThePicture(v->document);
  }
  Close(v);
  VIEWSTR* again = Open(path);
  ASSERT_NE(again, nullptr);
  ExpectDocumentReadsThePicture(again->document);
  ASSERT_EQ(Save(again), 1);
  ExpectFileHoldsThePicture(path);
}

// Save As to a new name, then Save: both saves write the picture into the
// new file, and the file the document came from stays as it was.
TEST_F(RowPicturesJourney, SaveAsThenSaveKeepsThePicture) {
  const std::string path = PlaceSample("summer.kvd");
  const std::string other = dir_ + "/autumn.kvd";
  VIEWSTR* v = Open(path);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(SaveAs(v, other), 1);
  ExpectFileHoldsThePicture(other);
  ExpectDocumentReadsThePicture(v->document);
  ASSERT_EQ(Save(v), 1);
  ExpectFileHoldsThePicture(other);
  ExpectDocumentReadsThePicture(v->document);
  EXPECT_EQ(kvtest::ReadFile(path), sample_);
  // The first file may go: the document lives in the new one.
  ASSERT_TRUE(fs::remove(path));
  ASSERT_EQ(Save(v), 1);
  ExpectFileHoldsThePicture(other);
  Close(v);
  VIEWSTR* again = Open(other);
  ASSERT_NE(again, nullptr);
  ExpectDocumentReadsThePicture(again->document);
}

// A save that fails at any of its first writes (a full disk): the file on
// disk stays the last saved one, the open document still reads its
// picture, and the next save writes it again.
TEST_F(RowPicturesJourney, AFailedSaveKeepsThePicture) {
  const std::string path = PlaceSample("summer.kvd");
  VIEWSTR* v = Open(path);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(Save(v), 1);
  ExpectFailedSavesKeepTheFile(v, path, [v] { return Save(v); });
}

// The project open in its board window, saved straight to a new name three
// times over (as a journey saves its work): each file holds the picture
// its sides point at, though the document never moved to that file. A
// list of written pictures left over from the save before once made the
// second file point at the first one's offsets with section 30 empty.
TEST_F(RowPicturesJourney, DirectSavesToANewNameKeepThePicture) {
  const std::string path = PlaceSample("summer.kvd");
  const std::string first = dir_ + "/first.kvd";
  kvtest::ShellBoard board;
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVROWPICTURESJOURNEY", &board));
  DOCUMENTSTR* d = board.view->document;
  const std::u16string target = kvos::ToUtf16(first);
  for (int save = 1; save <= 3; ++save) {
    SCOPED_TRACE("save " + std::to_string(save));
    EXPECT_EQ(docSaveFile(nullptr, d, board.set, target.c_str(), 0, nullptr, 0), 1);
    ExpectFileHoldsThePicture(first);
    ExpectDocumentReadsThePicture(d);
  }
  // Saved to a second name after the first: both files keep it.
  const std::string second = dir_ + "/second.kvd";
  EXPECT_EQ(docSaveFile(nullptr, d, board.set, kvos::ToUtf16(second).c_str(), 0, nullptr, 0), 1);
  ExpectFileHoldsThePicture(second);
  ExpectFileHoldsThePicture(first);
  EXPECT_EQ(kvtest::ReadFile(path), sample_);
  kvtest::CloseShellBoard(&board);
  VIEWSTR* again = Open(first);
  ASSERT_NE(again, nullptr);
  ExpectDocumentReadsThePicture(again->document);
}

// Opened by a relative name, then the current folder changes: the kept
// pictures still name the file they lie in, so the open document reads
// them through that name and through its open file.
TEST_F(RowPicturesJourney, AProjectOpenedByARelativeNameReadsItsPictureAfterTheFolderChanges) {
  PlaceSample("summer.kvd");
  const std::string elsewhere = kvtest::NewTempDir("rowpictures-elsewhere");
  fs::current_path(dir_);
  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  fs::current_path(elsewhere);
  ExpectDocumentReadsThePicture(v->document);
}

}  // namespace

namespace {

// A direct save onto the very file the document was opened from (and its
// kept pictures are read from), twice: each time the file holds the
// picture its sides point at, the open document still reads it, and the
// file opens again with the sample's picture bytes. The file was once
// emptied before the pictures were read from it: the save failed and the
// file was gone.
TEST_F(RowPicturesJourney, DirectSavesOntoItsOwnFileKeepThePicture) {
  const std::string path = PlaceSample("summer.kvd");
  VIEWSTR* v = Open(path);
  ASSERT_NE(v, nullptr);
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE("save " + std::to_string(save));
    ASSERT_EQ(SaveOntoOwnFile(v->document), 1);
    ExpectFileHoldsThePicture(path);
    ExpectDocumentReadsThePicture(v->document);
  }
  // Nothing of the save is left beside the file.
  int32_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  Close(v);
  ExpectReopenedReadsThePicture(path);
  ExpectFileHoldsThePicture(path);
}

// A direct save onto its own file that fails at any of its writes leaves
// the file byte for byte as the last save wrote it.
TEST_F(RowPicturesJourney, ADirectSaveOntoItsOwnFileThatFailsLeavesTheFileAsItWas) {
  const std::string path = PlaceSample("summer.kvd");
  VIEWSTR* v = Open(path);
  ASSERT_NE(v, nullptr);
  ExpectFailedSavesKeepTheFile(v, path, [v] { return SaveOntoOwnFile(v->document); });
}

}  // namespace
