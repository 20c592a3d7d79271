// Whole documents: the sample project written, read back and written again,
// the layouts rebuilt as they were, and damaged copies refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "sampleproject.h"
#include "store/container.h"
#include "store/designfiles.h"
#include "doc/newdocreq.h"
#include "windows/docrec.h"
#include "windows/docstore.h"

#include "../../store/tests/storetest.h"
#include "../../../gxmemman/path_internal.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using Bytes = std::string;

std::set<std::string> FolderFiles(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

int32_t CountObjects(const OBJECTSTR* o) {
  int32_t n = 0;
  for (; o; o = o->next) ++n;
  return n;
}

class Project : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("project");
    image_ = kvos::ToUtf16(dir_ + "/cover.png");
    ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(image_),
                                  std::string(storetest::kPng.begin(), storetest::kPng.end())));
  }
  void TearDown() override {
    for (VIEWSTR* v : views_) winFreeLoadedDocument(v);
  }
  VIEWSTR* Sample() {
    VIEWSTR* v = winLoadDocument(nullptr);
    EXPECT_NE(v, nullptr);
    if (!v) return nullptr;
    views_.push_back(v);
    EXPECT_TRUE(sampleproject::Build(v, image_));
    // Laid out as a document the designer opens.
    winPlacePageObjects(v->document, v);
    return v;
  }
  VIEWSTR* Load(const std::u16string& path) {
    VIEWSTR* v = winLoadDocument(path.c_str());
    if (v) views_.push_back(v);
    return v;
  }
  std::u16string Path(const std::string& name) { return kvos::ToUtf16(dir_ + "/" + name); }
  static int32_t Save(VIEWSTR* v, const std::u16string& path) {
    DOCUMENTSTR* d = v->document;
    return docSaveFile(nullptr, d, d->layoutSet, path.c_str(), 0, nullptr, 0);
  }
  std::string dir_;
  std::u16string image_;
  std::vector<VIEWSTR*> views_;
};

TEST_F(Project, WrittenReadBackAndWrittenAgainByteForByte) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  const std::u16string first = Path("first.kvd"), second = Path("second.kvd");
  // The body carries the document's own path: the sample is that file.
  gxCopyString(v->document->path, first.c_str(), 261);
  ASSERT_EQ(Save(v, first), 1);
  VIEWSTR* w = Load(first);
  ASSERT_NE(w, nullptr);
  DOCUMENTSTR* a = v->document;
  DOCUMENTSTR* b = w->document;
  ASSERT_NE(b->layoutSet, nullptr);
  ASSERT_EQ(b->layoutSet->layoutCount, a->layoutSet->layoutCount);
  for (int32_t n = 0; n < a->layoutSet->layoutCount; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(std::u16string(b->layoutSet->layouts[n].stockRef), std::u16string(a->layoutSet->layouts[n].stockRef));
    ASSERT_EQ(stkBlockCount(b->layoutSet, n), stkBlockCount(a->layoutSet, n));
    for (int32_t k = 0; k < stkBlockCount(a->layoutSet, n); ++k) {
      EXPECT_EQ(mfBlock(b->layoutSet, n, k)->designCount, mfBlock(a->layoutSet, n, k)->designCount);
      EXPECT_EQ(std::u16string(stkBlockDef(b->layoutSet, k, n)->name),
                std::u16string(stkBlockDef(a->layoutSet, k, n)->name));
    }
  }
  ASSERT_EQ(b->pageCount, a->pageCount);
  for (int32_t p = 0; p < a->pageCount; ++p)
    EXPECT_EQ(CountObjects(b->pages[p].firstObject), CountObjects(a->pages[p].firstObject)) << p;
  EXPECT_EQ(std::u16string(b->layoutSet->name), u"Summer Mix project");
  ASSERT_EQ(Save(w, second), 1);
  const std::string x = kvtest::ReadFile(kvos::ToUtf8(first)), y = kvtest::ReadFile(kvos::ToUtf8(second));
  ASSERT_FALSE(x.empty());
  EXPECT_EQ(x.size(), y.size());
  EXPECT_TRUE(x == y);
}


// A save that fails at any one write (the disk full at that moment) leaves
// the previous file as it was, readable, and no temporary file behind.
TEST_F(Project, ASaveFailingAtAnyWriteLeavesThePreviousFileUnchanged) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  const std::string folder = dir_ + "/save";
  std::filesystem::create_directories(folder);
  const std::u16string target = kvos::ToUtf16(folder + "/project.kvd");
  gxCopyString(v->document->path, target.c_str(), 261);
  ASSERT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 1);
  const std::string before = kvtest::ReadFile(kvos::ToUtf8(target));
  ASSERT_FALSE(before.empty());
  // A changed document: its writes (the preview's among them) are counted
  // by one good save of a copy.
  GXCHAR* name = mfDupText(v->document, u"Changed project");
  vmFree(v->document->layoutSet->name);
  v->document->layoutSet->name = name;
  v->document->modified = 1;
  GXCHAR copy[GX_MAX_PATH] = {};
  gxCopyString(copy, kvos::ToUtf16(dir_ + "/count.kvd").c_str(), GX_MAX_PATH);
  gxTestFailWrite(0);
  ASSERT_EQ(winSaveDocument(v, nullptr, copy, 0, 0), 1);
  const uint32_t writes = gxTestWriteCount();
  ASSERT_GT(writes, 10u);
  for (uint32_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE(n);
    gxTestFailWrite(n);
    EXPECT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 0);
    gxTestFailWrite(0);
    ASSERT_TRUE(kvtest::ReadFile(kvos::ToUtf8(target)) == before);
    ASSERT_EQ(FolderFiles(folder), std::set<std::string>{"project.kvd"});
    EXPECT_EQ(v->document->modified, 1);
  }
  VIEWSTR* old = Load(target);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(std::u16string(old->document->layoutSet->name), u"Summer Mix project");
  // With the disk back the save goes through.
  ASSERT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 1);
  EXPECT_FALSE(kvtest::ReadFile(kvos::ToUtf8(target)) == before);
  EXPECT_EQ(v->document->modified, 0);
}

// Where the temporary file goes and what the saved file looks like from
// outside. The private temporary folder is made unusable, so a save that
// strays outside the target's folder fails; the folder holds only the
// target (and its backup) afterwards; the permissions of a file that
// existed are kept and a new file gets 0666 less the umask.
TEST_F(Project, SaveStaysInTheTargetsFolderAndKeepsItsPermissions) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  struct Case {
    const char* name;
    bool bare;          // a name without folder, saved from the current folder
    mode_t oldMode;     // 0: no file there before
    int32_t backup;     // the "DocBackup" setting
    mode_t savedMode;
  } cases[] = {
      {"bare name in the current folder", true, 0, 0, 0640},
      {"name in a folder", false, 0, 0, 0640},
      {"0644 target", false, 0644, 0, 0644},
      {"target with the backup on", true, 0604, 1, 0604},
  };
  // TMPDIR, the current folder and the umask come back however the test ends.
  struct Restore {
    std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    std::filesystem::path cwd = std::filesystem::current_path();
    mode_t mask = umask(027);
    ~Restore() {
      umask(mask);
      std::filesystem::current_path(cwd);
      setenv("TMPDIR", tmp.c_str(), 1);
    }
  } restore;
  const std::filesystem::path& savedCwd = restore.cwd;
  ASSERT_EQ(setenv("TMPDIR", (dir_ + "/no/such/folder").c_str(), 1), 0);
  ASSERT_TRUE(gxCfgOpen(u"KVDOCTEST"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_ + "/" + std::to_string(&c - cases);
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/label.kvd";
    const std::string old = "previous file";
    if (c.oldMode) {
      ASSERT_TRUE(kvtest::WriteFile(file, old));
      ASSERT_EQ(chmod(file.c_str(), c.oldMode), 0);
    }
    gxWriteCfgInt(u"BCPlumerix", u"DocBackup", c.backup);
    std::filesystem::current_path(c.bare ? folder : dir_);
    GXCHAR name[GX_MAX_PATH] = {};
    gxCopyString(name, c.bare ? u"label.kvd" : kvos::ToUtf16(file).c_str(), GX_MAX_PATH);
    d->modified = 1;
    EXPECT_EQ(winSaveDocument(v, nullptr, name, 0, 1), 1);
    std::filesystem::current_path(savedCwd);
    // The document names its file by the full path from now on.
    EXPECT_EQ(d->path[0], u'/');
    EXPECT_TRUE(std::filesystem::equivalent(kvos::ToUtf8(d->path), file));
    const std::string saved = kvtest::ReadFile(file);
    EXPECT_TRUE(saved.size() > 100 && saved != old);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.savedMode);
    std::set<std::string> expected{"label.kvd"};
    if (c.backup && c.oldMode) {
      expected.insert("label.BAK");
      EXPECT_TRUE(kvtest::ReadFile(folder + "/label.BAK") == old);
    }
    EXPECT_EQ(FolderFiles(folder), expected);
  }
  gxCfgClose(0);
}

// A layout set without layouts, or a layout without parts, still saves a
// file that opens: the layout is written as its stock section has it, one
// part of one label, and reads back as a layout of one block.
TEST_F(Project, ALayoutWithoutPartsSavesAFileThatOpensAgain) {
  struct Case {
    const char* name;
    const char* file;
    bool noLayouts;
  } cases[] = {{"no layout at all", "none.kvd", true}, {"a layout without parts", "bare.kvd", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sample's pages and text under a layout set of its own.
    VIEWSTR* v = Sample();
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    LAYOUTSETSTR* built = d->layoutSet;
    for (int32_t n = 0; n < built->layoutCount; ++n)
      for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(d, mfBlock(built, n, b));
    stkFreeLayoutSet(built);
    d->layoutSet = stkNewLayoutSet(nullptr, d, 0);
    ASSERT_NE(d->layoutSet, nullptr);
    if (c.noLayouts) d->layoutSet->layoutCount = 0;
    const std::u16string path = Path(c.file);
    gxCopyString(d->path, path.c_str(), 261);
    ASSERT_EQ(Save(v, path), 1);
    VIEWSTR* w = Load(path);
    ASSERT_NE(w, nullptr);
    LAYOUTSETSTR* back = w->document->layoutSet;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->layoutCount, 1);
    EXPECT_EQ(stkBlockCount(back, 0), 1);
    ASSERT_NE(mfBlock(back, 0, 0), nullptr);
    EXPECT_EQ(mfBlock(back, 0, 0)->designCount, 1);
    // What was read back saves and opens again.
    const std::u16string again = Path(std::string("again-") + c.file);
    ASSERT_EQ(Save(w, again), 1);
    EXPECT_NE(Load(again), nullptr);
  }
}

// The checked-in sample opened and saved again is the same file byte for
// byte: what only the open document knows (the mark that it must be laid
// out again, which fonts missing on this machine set) stays out of the
// file, and every format the text uses stays in use.
TEST_F(Project, TheShippedSampleOpensAndSavesAsItWas) {
  const std::string shipped = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
  ASSERT_FALSE(shipped.empty());
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", shipped));
  // The sample names itself without a folder; it is opened the same way.
  struct Cwd {
    std::filesystem::path was = std::filesystem::current_path();
    ~Cwd() { std::filesystem::current_path(was); }
  } cwd;
  std::filesystem::current_path(dir_);
  VIEWSTR* v = Load(u"summer.kvd");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(Save(v, u"again.kvd"), 1);
  const std::string again = kvtest::ReadFile(dir_ + "/again.kvd");
  // KV_UPDATE_GOLDEN=1 makes the saved file the sample, when the way this
  // program lays a document out has changed.
  if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update && update[0] == '1') {
    ASSERT_TRUE(kvtest::WriteFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd", again));
  }
  ASSERT_EQ(again.size(), shipped.size());
  const auto diff = std::mismatch(again.begin(), again.end(), shipped.begin());
  EXPECT_EQ(diff.first - again.begin(), static_cast<std::ptrdiff_t>(again.size())) << "first byte that differs";
}

// Bytes written out as hexadecimal digits (spaces ignored).
std::string Hex(const std::string& text) {
  std::string digits, out;
  for (char c : text)
    if (c != ' ') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

// The layout head, the sheet record and the first part record of layout 0
// as the layouts section holds them, laid out here by hand.
TEST_F(Project, LayoutRecordsGoldenBytes) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  LAYOUTSLOTSTR& slot = d->layoutSet->layouts[0];
  const uint32_t blocks = slot.sheet[0].blocks, parts = slot.sheet[0].items;
  ASSERT_GE(blocks, 1u);
  slot.paperColourSet = 1;
  slot.sheet[0].sides = 2;
  slot.sheet[0].sheets = 1;
  slot.sheet[0].pageWidth = 0x12345;
  slot.sheet[0].pageHeight = 0x23456;
  slot.sheet[0].flags = 0x7;  // only the feed and clipping bits are written
  LABELPARTSTR& g = slot.blockDefs[0].geometry[0];
  g = LABELPARTSTR{0x2071, 1, 2, -3, 4, 5000, 6000, 7000, 8000, 9, 10, -11, 12, 0, 0, 13, 14};
  const int32_t rows = mfBlock(d->layoutSet, 0, 0)->designCount;
  auto le16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  const std::u16string path = Path("golden.kvd");
  gxCopyString(d->path, path.c_str(), 261);
  ASSERT_EQ(Save(v, path), 1);
  const std::string file = kvtest::ReadFile(kvos::ToUtf8(path));
  // The directory from byte 24: type, length, offset; section 12 holds the
  // layouts.
  size_t at = 0;
  for (size_t e = 24; e + 8 <= file.size() && !at; e += 8)
    if (static_cast<uint8_t>(file[e]) == 12 && file[e + 1] == 0)
      for (int k = 3; k >= 0; --k) at = at * 256 + static_cast<uint8_t>(file[e + 4 + k]);
  ASSERT_NE(at, 0u);
  // The layout count, the stock reference (a counted string) and the
  // block-linking and marker words come first.
  ASSERT_LT(at + 4, file.size());
  const size_t units = static_cast<uint8_t>(file[at + 2]) + 256u * static_cast<uint8_t>(file[at + 3]);
  const size_t head = at + 4 + 2 * units + 4;
  const std::string expected =
      Hex("0000 0000 0000") + le16(blocks) + Hex("0100 0000") +                     // layout head
      Hex("0200 0100 3200 6400 9600 c800 2c01 45230100 56340200 0300") +  // sheet record
      le16(blocks) + le16(parts) +                                                  //   blocks, parts
      Hex("7120 0100 0200 fdff 0400 8813 7017 581b 401f 0900 0a00") +              // part: geometry
      std::string(256, '\0') +                                                      // no design file
      Hex("0000 0000") + le16(static_cast<uint32_t>(rows)) +                        // chain, block, rows
      Hex("f5ff 0c00 0d00 0e00");                                                   // offsets, hole
  ASSERT_LE(head + expected.size(), file.size());
  EXPECT_TRUE(file.compare(head, expected.size(), expected) == 0);
  // Read back, the values are where they were.
  VIEWSTR* w = Load(path);
  ASSERT_NE(w, nullptr);
  const LAYOUTSLOTSTR& back = w->document->layoutSet->layouts[0];
  EXPECT_EQ(back.paperColourSet, 1);
  EXPECT_EQ(back.sheet[0].pageWidth, 0x12345u);
  EXPECT_EQ(back.sheet[0].pageHeight, 0x23456u);
  EXPECT_EQ(back.sheet[0].flags, 3);
  const LABELPARTSTR& r = back.blockDefs[0].geometry[0];
  EXPECT_EQ(r.originX, -3);
  EXPECT_EQ(r.marginY, 10);
  EXPECT_EQ(r.offsetX, -11);
  EXPECT_EQ(r.offsetY, 12);
  EXPECT_EQ(r.holeSize, 13);
  EXPECT_EQ(r.holeBleed, 14);
}

// The packed bitmap of a file's preview section (32), unpacked; empty when
// the file has none.
Bytes PreviewOf(const Bytes& f) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (f.size() < 24) return {};
  for (uint32_t i = 0; i < u16(16) && 24 + 8 * i + 8 <= f.size(); ++i) {
    if (u16(24 + 8 * i) != DOCSEC_COMPRESSED_PREVIEW) continue;
    const size_t at = u32(24 + 8 * i + 4);
    if (at + 8 > f.size()) return {};
    uint32_t size = u32(at);
    const uint32_t packed = u32(at + 4);
    if (at + 8 + packed > f.size()) return {};
    Bytes dib(size, '\0');
    if (!gxDeCompressMem(f.data() + at + 8, packed, dib.data(), &size) || size != dib.size()) return {};
    return dib;
  }
  return {};
}

// Save stores a preview of the document: a 1024 x 1024 picture of 24 bits
// per pixel, compressed, a collage of three design cells of the sample
// (the first disc, the first designs of the second layout's two blocks):
// the canvas of 2 x 1024 plus a third of 1024 for each further cell is
// fitted to the picture, so each cell's box is 768 pixels square, stepping
// 127 pixels down and right. The first disc lies on top in the first box:
// ink on it; what no box covers stays white. A file written without a
// preview has no preview section.
TEST_F(Project, SaveStoresAPreviewCollage) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  const std::u16string target = Path("preview.kvd");
  gxCopyString(v->document->path, target.c_str(), 261);
  ASSERT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 1);
  const Bytes dib = PreviewOf(kvtest::ReadFile(kvos::ToUtf8(target)));
  ASSERT_FALSE(dib.empty());
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(dib[at + i]);
    return v;
  };
  constexpr uint32_t kSide = 1024, kRow = 3 * kSide;
  EXPECT_EQ(u32(0), 40u);
  EXPECT_EQ(u32(4), kSide);
  EXPECT_EQ(u32(8), kSide);
  EXPECT_EQ(static_cast<uint8_t>(dib[14]), 24);
  ASSERT_EQ(dib.size(), 40 + kRow * kSide);
  // Rows are stored from the bottom up.
  auto white = [&](uint32_t x, uint32_t y) {
    const size_t at = 40 + static_cast<size_t>(kSide - 1 - y) * kRow + 3 * x;
    return static_cast<uint8_t>(dib[at]) == 255 && static_cast<uint8_t>(dib[at + 1]) == 255 &&
           static_cast<uint8_t>(dib[at + 2]) == 255;
  };
  // The canvas: 341 x 2 + 2048 = 2730 units; boxes of 2048 x 1024 / 2730.
  constexpr uint32_t kBox = 768, kStep = 127;
  uint32_t outside = 0, inkOutside = 0, inside = 0, inkInside = 0;
  for (uint32_t y = 0; y < kSide; y += 4)
    for (uint32_t x = 0; x < kSide; x += 4) {
      const int64_t dx = 2 * static_cast<int64_t>(x) + 1 - kBox, dy = 2 * static_cast<int64_t>(y) + 1 - kBox;
      const int64_t r2 = dx * dx + dy * dy;  // in half pixels from the first box's centre
      bool covered = false;
      for (uint32_t k = 0; k < 3; ++k)
        covered = covered || (x + 2 >= k * kStep && x <= k * kStep + kBox + 2 && y + 2 >= k * kStep &&
                              y <= k * kStep + kBox + 2);
      if (!covered) {
        ++outside;
        inkOutside += white(x, y) ? 0 : 1;
      } else if (r2 < (kBox - 40) * (kBox - 40)) {
        ++inside;
        inkInside += white(x, y) ? 0 : 1;
      }
    }
  ASSERT_GT(outside, 0u);
  EXPECT_EQ(inkOutside, 0u);
  EXPECT_GT(inkInside, inside / 4) << inkInside << " of " << inside;
  // Written without a preview, the file has none.
  const std::u16string plain = Path("plain.kvd");
  ASSERT_EQ(Save(v, plain), 1);
  EXPECT_TRUE(PreviewOf(kvtest::ReadFile(kvos::ToUtf8(plain))).empty());
}

// An empty document loaded without a window takes the next untitled
// number; without a design to show it has no preview (size 0).
TEST_F(Project, AnEmptyDocumentTakesTheNextNumberAndHasNoPreview) {
  // A document loaded without a window takes the next untitled number.
  const int32_t number = winUntitledCounter() + 1;
  VIEWSTR* v = winLoadDocument(nullptr);
  ASSERT_NE(v, nullptr);
  views_.push_back(v);
  EXPECT_EQ(v->document->untitledNumber, number);
  EXPECT_EQ(winUntitledCounter(), number);
  uint32_t size = 7;
  EXPECT_EQ(winMakeDocPreview(v, v->document->layoutSet, 1024, 1024, &size), nullptr);
  EXPECT_EQ(size, 0u);
  VIEWSTR* w = Sample();
  ASSERT_NE(w, nullptr);
  size = 7;
  EXPECT_EQ(winMakeDocPreview(w, w->document->layoutSet, 0, 1024, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

// Save with and without a backup, as a temporary copy, and Save As
// cancelled.
TEST_F(Project, SaveKeepsOrDropsTheBackupAndRefusesWhatItCannotWrite) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  const std::string folder = dir_ + "/cases";
  std::filesystem::create_directories(folder);
  const std::u16string target = kvos::ToUtf16(folder + "/label.kvd");
  const std::string backup = folder + "/label.BAK";

  // Untitled: Save shows Save As; cancelled, the document stays untitled.
  ASSERT_TRUE(gxScriptAdd("dialog 1305: cancel"));
  EXPECT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 0);
  EXPECT_EQ(d->path[0], 0);
  // Save As takes the proposed name.
  winSetSaveAsPath(target.c_str());
  ASSERT_TRUE(gxScriptAdd("dialog 1305: ok"));
  ASSERT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 1);
  EXPECT_EQ(std::u16string(d->path), target);
  EXPECT_EQ(d->modified, 0);
  const std::string first = kvtest::ReadFile(kvos::ToUtf8(target));

  ASSERT_TRUE(gxCfgOpen(u"KVDOCTEST"));
  struct Case {
    const char* name;
    int32_t keepBackup;
    bool expectBackup;
  } cases[] = {{"backups kept", 1, true}, {"backups off", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gxWriteCfgInt(u"BCPlumerix", u"DocBackup", c.keepBackup);
    const std::string previous = kvtest::ReadFile(kvos::ToUtf8(target));
    d->modified = 1;
    ASSERT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 1);
    EXPECT_EQ(std::filesystem::exists(backup), c.expectBackup);
    if (c.expectBackup) { EXPECT_TRUE(kvtest::ReadFile(backup) == previous); }
    EXPECT_EQ(FolderFiles(folder).size(), c.expectBackup ? 2u : 1u);
  }
  gxCfgClose(0);

  // A temporary copy leaves the document's path, flag and file alone.
  const std::u16string copy = kvos::ToUtf16(folder + "/copy.kvd");
  d->modified = 1;
  GXCHAR name[GX_MAX_PATH] = {};
  gxCopyString(name, copy.c_str(), GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(v, nullptr, name, 0, 0), 1);
  EXPECT_EQ(std::u16string(d->path), target);
  EXPECT_EQ(d->modified, 1);
  EXPECT_TRUE(std::filesystem::exists(kvos::ToUtf8(copy)));

  EXPECT_EQ(FolderFiles(folder).size(), 2u);
}

// The save question: unchanged documents close, the silent query refuses a
// changed one, and the answers Cancel, No and Yes.
TEST_F(Project, TheSaveQuestionAnswersForTheUser) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  const std::u16string target = Path("asked.kvd");
  gxCopyString(d->path, target.c_str(), 261);
  struct Case {
    const char* name;
    int32_t modified, ask;
    const char* script;
    int32_t expect;
    bool saved;
  } cases[] = {
      {"unchanged closes", 0, 1, nullptr, 1, false},
      {"silent query refuses", 1, 0, nullptr, 0, false},
      {"cancel keeps it", 1, 1, "box * -> 2", 0, false},
      {"no closes unsaved", 1, 1, "box * -> 7", 1, false},
      {"yes saves", 1, 1, "box * -> 6", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d->modified = c.modified;
    if (c.script) { ASSERT_TRUE(gxScriptAdd(c.script)); }
    EXPECT_EQ(winSavePrompt(d, v, c.ask), c.expect);
    EXPECT_EQ(std::filesystem::exists(kvos::ToUtf8(target)), c.saved);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  // Closing the design view: a kept window gets no command; one that
  // closes is sent command 217 (the start-up document of the next start).
  static std::vector<WPARAM> commands;
  static bool registered = false;
  if (!registered) {
    GXWNDCLASS cls{0,
                   [](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
                     if (m == WM_COMMAND) commands.push_back(wp);
                     return DefWindowProc(w, m, wp, lp);
                   },
                   0, nullptr, u"CloseQueryView"};
    registered = gxRegisterClass(&cls) != 0;
  }
  ASSERT_TRUE(registered);
  RECT r{0, 0, 100, 100};
  HWND w = gxCreateWindow(u"CloseQueryView", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(w);
  commands.clear();
  d->modified = 1;
  ASSERT_TRUE(gxScriptAdd("box * -> 2"));
  EXPECT_EQ(winCloseQuery(w, d, v), 0);
  EXPECT_TRUE(commands.empty());
  d->modified = 0;
  EXPECT_EQ(winCloseQuery(w, d, v), 2);
  EXPECT_EQ(d->untitledNumber, -1);
  EXPECT_EQ(commands, std::vector<WPARAM>{217});
  EXPECT_EQ(winCloseQuery(nullptr, d, v), 2);
  DestroyWindow(w);
}

// A stand-alone stock file opens as a new untitled document on its stock.
TEST_F(Project, AStockFileOpensAsANewUntitledDocument) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  CUSTOMSTOCKSTR stock;
  ASSERT_EQ(docLayoutStock(v->document->layoutSet, 1, &stock), 1);
  gxCopyString(stock.name, u"Jewel case set", 384);
  const std::u16string path = Path("jewel.stk");
  ASSERT_EQ(docSaveStockFile(path.c_str(), &stock), 1);
  stkFreeCustomStock(&stock);
  VIEWSTR* w = Load(path);
  ASSERT_NE(w, nullptr);
  DOCUMENTSTR* d = w->document;
  EXPECT_EQ(d->path[0], 0);
  ASSERT_NE(d->layoutSet, nullptr);
  EXPECT_EQ(d->layoutSet->layoutCount, 1);
  LAYOUTSETSTR* a = v->document->layoutSet;
  ASSERT_EQ(stkBlockCount(d->layoutSet, 0), stkBlockCount(a, 1));
  for (int32_t b = 0; b < stkBlockCount(a, 1); ++b)
    EXPECT_EQ(std::u16string(stkBlockDef(d->layoutSet, b, 0)->name), std::u16string(stkBlockDef(a, b, 1)->name));
  EXPECT_EQ(std::u16string(d->layoutSet->layouts[0].stockRef), u"$" + path);
}

// Files before version 8 kept one page per design: every layout becomes
// two-sided and the objects of design d move from page d to page 2d.
TEST_F(Project, SingleSidedLayoutsBecomeTwoSided) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = d->layoutSet;
  // Layout 0 as an older file leaves it: one side per label, the objects of
  // design 1 on page 1. Layout 1 stays two-sided.
  set->layouts[0].sheet[0].sides = set->layouts[0].sheet[1].sides = 1;
  std::vector<OBJECTSTR*> design1;
  for (OBJECTSTR* o = d->pages[1].firstObject; o; o = o->next) {
    o->layout = 0;
    design1.push_back(o);
  }
  ASSERT_FALSE(design1.empty());
  OBJECTSTR* other = d->pages[0].firstObject;
  other->layout = 1;
  for (OBJECTSTR* o = other->next; o; o = o->next) o->layout = 0;
  const int32_t onPage0 = CountObjects(d->pages[0].firstObject);
  ASSERT_EQ(docUpgradeToTwoSides(set), 1);
  EXPECT_EQ(set->layouts[0].sheet[0].sides, 2u);
  EXPECT_EQ(set->layouts[0].sheet[1].sides, 2u);
  ASSERT_GE(d->pageCount, 4);
  EXPECT_EQ(d->pages[1].firstObject, nullptr);
  std::vector<OBJECTSTR*> moved;
  for (OBJECTSTR* o = d->pages[2].firstObject; o; o = o->next) {
    moved.push_back(o);
    EXPECT_EQ(o->page, 2);
  }
  EXPECT_EQ(moved, design1);
  EXPECT_EQ(CountObjects(d->pages[0].firstObject), onPage0);
  for (uint32_t i = 0; i < set->layouts[1].sheet[0].items; ++i)
    EXPECT_EQ(set->layouts[1].blockDefs[i].geometry[0].flags & 0x70, 0x70);
}


// Damaged copies of the sample: counts beyond their limits are refused
// before anything is built from them, and truncated or scrambled files are
// refused or read as far as they hold, without a fault (ASan checks).
class Damaged : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    VIEWSTR* v = Sample();
    ASSERT_NE(v, nullptr);
    const std::u16string path = Path("sample.kvd");
    gxCopyString(v->document->path, path.c_str(), 261);
    ASSERT_EQ(Save(v, path), 1);
    bytes_ = kvtest::ReadFile(kvos::ToUtf8(path));
    ASSERT_GT(bytes_.size(), 1000u);
    const uint16_t n = Get16(16);
    for (uint16_t i = 0; i < n; ++i)
      if (Get16(24 + 8 * i) == DOCSEC_LAYOUTS) layouts_ = Get32(24 + 8 * i + 4);
    ASSERT_NE(layouts_, 0u);
  }
  uint16_t Get16(size_t at) const {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes_[at]) | (static_cast<uint8_t>(bytes_[at + 1]) << 8));
  }
  uint32_t Get32(size_t at) const { return Get16(at) | (static_cast<uint32_t>(Get16(at + 2)) << 16); }
  static void Put16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  }
  // Loads the bytes from a file; true when a document came out of them.
  bool Loads(const std::string& bytes) {
    const std::u16string path = Path("damaged.kvd");
    EXPECT_TRUE(kvtest::WriteFile(kvos::ToUtf8(path), bytes));
    VIEWSTR* v = winLoadDocument(path.c_str());
    if (!v) return false;
    winFreeLoadedDocument(v);
    return true;
  }
  std::string bytes_;
  uint32_t layouts_ = 0;
};

TEST_F(Damaged, CountsBeyondTheirLimitsAreRefused) {
  ASSERT_TRUE(Loads(bytes_));
  // The first layout record: counted stock reference, linking and marker,
  // the 12-byte head (blocks at 6), the sheet record (parts at 26).
  const size_t record = layouts_ + 2;
  const size_t head = record + 2 + 2u * Get16(record) + 4;
  const size_t sheet = head + 12;
  struct Case {
    const char* name;
    size_t at;
    uint16_t value;
  } cases[] = {
      {"eleven layouts", layouts_, 11},
      {"a layout count of 65535", layouts_, 0xFFFF},
      {"26 blocks", head + 6, 26},
      {"no block", head + 6, 0},
      {"26 parts", sheet + 26, 26},
      {"fewer parts than blocks", sheet + 26, 0},
      {"a stock reference past the section", record, 0x7FFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string b = bytes_;
    Put16(b, c.at, c.value);
    EXPECT_FALSE(Loads(b));
  }
  // More stock sections than layout slots.
  std::string b = bytes_;
  const uint16_t n = Get16(16);
  std::string stock = bytes_.substr(24, 8);  // the first entry is a stock section
  ASSERT_EQ(Get16(24), DOCSEC_STOCK);
  for (int i = 0; i < 10; ++i) b.replace(24 + 8 * (n + i), 8, stock);
  Put16(b, 16, static_cast<uint16_t>(n + 10));
  EXPECT_FALSE(Loads(b));
}

TEST_F(Damaged, TruncatedAndScrambledCopiesFailCleanly) {
  const size_t step = bytes_.size() / 120 + 1;
  for (size_t cut = 0; cut < bytes_.size(); cut += step) {
    SCOPED_TRACE(cut);
    // Cut inside the sections that are read: the load fails.
    const bool loaded = Loads(bytes_.substr(0, cut));
    if (cut < layouts_) { EXPECT_FALSE(loaded); }
  }
  auto flipped = [&](size_t at) {
    std::string b = bytes_;
    b[at] = static_cast<char>(b[at] ^ 0xA5);
    return Loads(b);
  };
  // What a scrambled byte must give, by where it lies: the magic, the file
  // kind and the version header's major (8 becomes 173, newer than the
  // program) refuse the file; the version header's reserved bytes and the
  // directory room behind the last entry are never read, so the file still
  // loads.
  const size_t entries = Get16(16);
  const size_t directoryEnd = 24 + 8 * entries;
  ASSERT_LT(directoryEnd, 368u);
  struct Region {
    size_t from, to;  // bytes [from, to)
    bool loads;
    const char* what;
  } regions[] = {{0, 4, false, "magic"},
                 {6, 8, false, "file kind"},
                 {12, 14, false, "version header's major"},
                 {20, 24, true, "version header's reserved bytes"},
                 {directoryEnd, 368, true, "unused directory room"}};
  for (const Region& r : regions)
    for (size_t at = r.from; at < r.to; ++at) EXPECT_EQ(flipped(at), r.loads) << r.what << ", byte " << at;
  // Bytes across the whole file: each copy is refused or read as far as it
  // holds, without a fault, and the copy without the flip loads again (a
  // damaged load leaves nothing behind that breaks the next).
  for (size_t at = 0; at < bytes_.size(); at += step) {
    SCOPED_TRACE(at);
    flipped(at);
    EXPECT_TRUE(Loads(bytes_));
  }
}

// Renewing a window's document from a new-document request: the old
// document is asked about first and then replaced by an untitled one on
// the requested stock.
TEST_F(Project, RenewingReplacesTheDocumentAfterTheSaveQuestion) {
  VIEWSTR* v = Sample();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  gxCopyString(d->path, Path("old.kvd").c_str(), 261);
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, sampleproject::ShippedRef("KV-DVD-A4").c_str(), NEWDOC_REF_CHARS);
  request.layouts[0].paperChoice = -1;
  // A changed document and Cancel: nothing happens.
  d->modified = 1;
  ASSERT_TRUE(gxScriptAdd("box * -> 2"));
  EXPECT_EQ(winRenewDocument(d, v, &request), 0);
  EXPECT_EQ(d->layoutSet->layoutCount, 2);
  // No: the document is replaced unsaved, untitled with the next number.
  ASSERT_TRUE(gxScriptAdd("box * -> 7"));
  const int32_t number = winUntitledCounter() + 1;
  ASSERT_EQ(winRenewDocument(d, v, &request), 1);
  EXPECT_FALSE(std::filesystem::exists(kvos::ToUtf8(Path("old.kvd"))));
  EXPECT_EQ(d->path[0], 0);
  EXPECT_EQ(d->untitledNumber, number);
  EXPECT_EQ(winUntitledCounter(), number);
  EXPECT_EQ(d->modified, 0);
  ASSERT_NE(d->layoutSet, nullptr);
  EXPECT_EQ(d->layoutSet->layoutCount, 1);
  EXPECT_EQ(std::u16string(d->layoutSet->layouts[0].stockRef), std::u16string(request.layouts[0].stockReference));
  EXPECT_EQ(d->layoutSet->origin.kind, 1);
  EXPECT_EQ(gxScriptPending(), 0u);
}

}  // namespace

// The picture of a document held in a temporary copy (as a picture the
// user just inserted is): a save that writes its data into the file binds
// it to the file and drops the copy; a save whose new file cannot take the
// target's place leaves the picture as it was, copy and all.
TEST_F(Project, SavedPicturesLeaveTheirTemporaryCopies) {
  struct Case {
    const char* name;
    bool renameFails;
  } cases[] = {{"saved", false}, {"rename fails", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VIEWSTR* v = Sample();
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    PICTURESTR* picture = nullptr;
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next)
      if (o->type == OBJ_PICTURE) picture = static_cast<PICTURESTR*>(o);
    ASSERT_NE(picture, nullptr);
    const std::string copy = dir_ + "/copy" + std::to_string(&c - cases) + ".png";
    ASSERT_TRUE(kvtest::WriteFile(copy, kvtest::ReadFile(kvos::ToUtf8(image_))));
    gxSetPictureName(picture->picture, kvos::ToUtf16(copy).c_str(), 0, 1, 0);
    picture->flags |= 0x2000;
    const std::u16string target = Path("pictures" + std::to_string(&c - cases) + ".kvd");
    gxCopyString(d->path, target.c_str(), 261);
    if (c.renameFails) {
      ASSERT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 1);
      // The picture is in the old file now; a copy again, as before.
      ASSERT_TRUE(kvtest::WriteFile(copy, kvtest::ReadFile(kvos::ToUtf8(image_))));
      gxSetPictureName(picture->picture, kvos::ToUtf16(copy).c_str(), 0, 1, 0);
      const GXPICSTR before = *picture->picture;
      const std::string old = kvtest::ReadFile(kvos::ToUtf8(target));
      gxfileops::SetForceCrossDevice(true);
      EXPECT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 0);
      gxfileops::SetForceCrossDevice(false);
      EXPECT_EQ(std::memcmp(picture->picture, &before, sizeof before), 0);
      EXPECT_TRUE(std::filesystem::exists(copy));
      EXPECT_TRUE(kvtest::ReadFile(kvos::ToUtf8(target)) == old);
      continue;
    }
    ASSERT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 1);
    GXPICSTR* pic = picture->picture;
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy stays after its data went into the file";
    EXPECT_EQ(std::u16string(pic->fileName), target);
    EXPECT_NE(pic->dataPosition, 0);
    EXPECT_EQ(pic->flags & GXPIC_TEMPORARY, 0);
    GXPICSTR decoded = *pic;
    decoded.flags = static_cast<uint16_t>(decoded.flags & ~GXPIC_TEMPORARY);
    decoded.loaded = 0;
    EXPECT_EQ(gxLoadPicture(nullptr, &decoded), 0);
  }
}

// A picture the user just inserted or changed is held in a temporary copy
// in the temporary folder until a save puts its data into the document;
// whether it is a picture object or a design row's background, two saves
// and freeing the document leave nothing behind there, and the picture
// decodes from the saved file after each save.
TEST_F(Project, SavesAndFreeingLeaveNoTemporaryCopiesBehind) {
  const char* tmp = std::getenv("TMPDIR");
  ASSERT_NE(tmp, nullptr);
  // The list in which the process notes its temporary files (made with
  // its first one) is no copy left behind.
  const auto listing = [&] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp))
      if (e.is_regular_file() && e.path().filename().string().rfind(".bcdtemps-", 0) != 0)
        names.insert(e.path().lexically_relative(tmp).string());
    return names;
  };
  struct Case {
    const char* name;
    bool rowPicture;
  } cases[] = {{"picture object", false}, {"design row background", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<std::string> before = listing();
    VIEWSTR* v = Sample();
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    GXPICSTR* pic = nullptr;
    if (c.rowPicture) {
      BLOCKSTR* block = mfBlock(d->layoutSet, 0, 0);
      ASSERT_TRUE(block && block->rows);
      pic = &block->rows[0].sides[0].picture;
      ASSERT_TRUE(block->rows[0].sides[0].flags & MFSIDE_PICTURE);
    } else {
      for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next)
        if (o->type == OBJ_PICTURE) {
          o->flags |= 0x2000;
          pic = static_cast<PICTURESTR*>(o)->picture;
        }
    }
    ASSERT_NE(pic, nullptr);
    // The copy the designer makes of the inserted picture.
    GXCHAR copy[GX_MAX_PATH] = {};
    ASSERT_TRUE(gxGetTempFileName(nullptr, GX_MAX_PATH, copy));
    ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(copy), kvtest::ReadFile(kvos::ToUtf8(image_))));
    gxSetPictureName(pic, copy, 0, 1, 0);
    const std::u16string target = Path(std::string("copies") + std::to_string(&c - cases) + ".kvd");
    gxCopyString(d->path, target.c_str(), 261);
    for (int save = 1; save <= 2; ++save) {
      SCOPED_TRACE(save);
      ASSERT_EQ(winSaveDocument(v, nullptr, nullptr, 0, 1), 1);
      EXPECT_EQ(std::u16string(pic->fileName), target);
      EXPECT_NE(pic->dataPosition, 0);
      GXPICSTR decoded = *pic;
      decoded.flags = static_cast<uint16_t>(decoded.flags & ~GXPIC_TEMPORARY);
      decoded.loaded = 0;
      EXPECT_EQ(gxLoadPicture(nullptr, &decoded), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(kvos::ToUtf8(copy)));
    winFreeLoadedDocument(v);
    views_.erase(std::find(views_.begin(), views_.end(), v));
    EXPECT_EQ(listing(), before);
  }
}
