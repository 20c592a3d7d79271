// Stock files: directories of every version and layout, the scan of the
// templates folder, lookups and string accessors, damaged files.
#include <cstdlib>
#include <cstring>

#include "frame/appentry.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/codepage.h"
#include "stktest.h"

using namespace stktest;

extern const GXRESTABLE gxres_kvl;

namespace {

const char* kFull = R"(
title Test file
type DiscLabel
  description Disc label
  group Disc
  compatible DiscCompat
  size 117mm 117mm
  more 7 8
  extra First | Second
  values 3 4
  flags 1
type Insert
  description Insert
  group Case
  flags 0x18
alias 42 Labels\Disc
stock Disc sheet
  id 5000
  id 5001 1
  description Two discs
  keywords disc label
  page 210mm 297mm
part Disc
  type DiscLabel
  disc
  size 117mm 117mm
  hole 41mm
)";

class StockFiles : public ::testing::Test {
 protected:
  void SetUp() override { stkResetStockFilesForTest(); }
  void TearDown() override {
    stkFreeStockFile(&file_);
    stkResetStockFilesForTest();
  }
  LABELSTOCKFILESTR file_{};
};

// Each version boundary decides which parts of the file exist and how the
// directories are laid out.
TEST_F(StockFiles, EveryVersionAndLayoutReads) {
  struct Case {
    uint32_t version;
    bool extension, catalogueExt, fullDetails;
  } cases[] = {
      {0x30000, false, false, false}, {0x30001, true, false, false}, {0x30004, true, false, false},
      {0x30005, true, true, false},   {0x50006, true, true, false},  {0x50007, true, true, true},
      {0x5000F, true, true, true},    {0x50010, true, true, true},
  };
  const std::string folder = kvtest::NewTempDir();
  for (const Case& c : cases)
    for (bool utf16 : {true, false}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.version << (utf16 ? " utf16" : " ansi"));
      std::string text = kFull;
      if (!c.extension) text = text.substr(text.find("stock Disc"));  // no title, types or aliases
      Built b = Build(text, c.version, utf16);
      std::string path = Save(b.bytes, folder, "v.dbx");
      LABELSTOCKFILESTR f{};
      ASSERT_EQ(stkReadStockFile(U(path).c_str(), &f), 1);
      EXPECT_EQ(f.version, c.version);
      EXPECT_EQ(f.utf16, utf16 ? 1 : 0);
      EXPECT_EQ(std::u16string(f.title), c.extension ? u"Test file" : u"");
      EXPECT_EQ(f.typeDir.head.count, c.extension ? 2u : 0u);
      EXPECT_EQ(f.alias.head.count, c.extension ? 1u : 0u);
      EXPECT_EQ(f.catalogueExt != nullptr, c.catalogueExt);
      EXPECT_EQ(f.idCount, 2);
      ASSERT_EQ(f.catalogue.head.count, 2u);
      EXPECT_EQ(A(stkGetCatalogueString(&f, f.catalogue.entries[1].name)), "Disc sheet");
      EXPECT_EQ(A(stkGetCatalogueString(&f, f.catalogue.entries[1].description)), "Two discs");
      if (c.catalogueExt) {
        EXPECT_EQ(A(stkGetCatalogueString(&f, f.catalogueExt[0].keywords)), "disc label");
      }
      LABELSTOCKLOCSTR* e = stkFindStockId(&f, 5001);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->appearance, 1);
      EXPECT_EQ(e->offset, b.layout.recordOffsets[0]);
      if (c.extension) {
        EXPECT_EQ(A(stkGetDirString(&f, f.typeDir.entries[0].name)), "DiscLabel");
        EXPECT_EQ(f.typeDir.entries[0].flags, 0x7u);
        EXPECT_EQ(f.typeDir.entries[0].value2, 4u);
        EXPECT_EQ(A(stkGetValueString(&f, f.alias.entries[0].name)), "Labels\\Disc");
        EXPECT_EQ(f.alias.entries[0].value, 42u);
        if (c.fullDetails) {
          ASSERT_NE(f.typeDetails, nullptr);
          EXPECT_EQ(f.typeCompat, nullptr);
          EXPECT_EQ(A(stkGetTypeString(&f, f.typeDetails[0].compatible)), "DiscCompat");
          EXPECT_EQ(A(stkGetTypeString(&f, f.typeDetails[0].extraName2)), "Second");
          EXPECT_EQ(f.typeDetails[0].width, static_cast<uint32_t>(stockbuild::FromMm(117)));
          EXPECT_EQ(f.typeDetails[0].value4, 8u);
        } else {
          ASSERT_NE(f.typeCompat, nullptr);
          EXPECT_EQ(f.typeDetails, nullptr);
          EXPECT_EQ(A(stkGetTypeString(&f, f.typeCompat[0])), "DiscCompat");
        }
      }
      stkFreeStockFile(&f);
      EXPECT_EQ(f.loaded, 0);
    }
}

TEST_F(StockFiles, HeaderChecks) {
  const std::string folder = kvtest::NewTempDir();
  Built good = Build(kFull);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int32_t result;
  } cases[] = {
      {"first magic", 0, 0x69696968, 0},
      {"second magic", 4, 0x12345679, 0},
      {"UTF-16 format 0x50010", 12, 0x40050010, 1},
      {"single-byte format 0x50010", 12, 0x50010, 1},
      {"format above 0x50010", 12, 0x40050011, 0},
      {"id index beyond the file", 32, 0x7FFFFFF0, 0},
      {"stock directory beyond the file", 36, static_cast<uint32_t>(good.bytes.size()), 0},
      {"named data beyond the file", 52, 0xFFFFFFFF, 0},
      {"title length 128", good.layout.title, 128, 0},
      {"title length 127 runs past the file", good.layout.title, 127, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = good.bytes;
    if (c.at == good.layout.title)
      Put16(b, c.at, c.value);
    else
      Put32(b, c.at, c.value);
    if (c.at == good.layout.title && c.value == 127) b.resize(c.at + 10);
    LABELSTOCKFILESTR f{};
    EXPECT_EQ(stkReadStockFile(U(Save(b, folder, "h.dbx")).c_str(), &f), c.result);
    if (!c.result) {
      EXPECT_EQ(f.ids, nullptr);  // nothing half-read stays usable
      EXPECT_EQ(stkFindStockId(&f, 5000), nullptr);
    }
    stkFreeStockFile(&f);
  }
  // A short file and a missing file.
  for (size_t n : {size_t{0}, size_t{20}, size_t{56}, good.bytes.size() - 1}) {
    std::vector<uint8_t> b(good.bytes.begin(), good.bytes.begin() + static_cast<long>(n));
    LABELSTOCKFILESTR f{};
    EXPECT_EQ(stkReadStockFile(U(Save(b, folder, "s.dbx")).c_str(), &f), 0) << n;
    stkFreeStockFile(&f);
  }
  LABELSTOCKFILESTR f{};
  EXPECT_EQ(stkReadStockFile(U(folder + "/none.dbx").c_str(), &f), 0);
}

// Counts and pool offsets that do not fit their directory: the file is
// refused, or the string reads as empty, never past the pool.
TEST_F(StockFiles, DamagedDirectories) {
  const std::string folder = kvtest::NewTempDir();
  for (uint32_t version : {0x50000u, 0x50010u}) {
    const bool compact = version < 0x50010;
    Built good = Build(kFull, version, false);
    const auto& L = good.layout;
    struct Case {
      const char* what;
      size_t at;
      uint32_t value;
      bool wide;  // a 32-bit field in both layouts
      int32_t result;
    } cases[] = {
        {"type count", L.typeDir, 0xFFFF, false, 0},
        {"type pool", L.typeDir + (compact ? 2 : 4), 0xFFFF, false, 0},
        {"details count", L.typeDetails, 0x7FFF, false, 0},
        {"alias count", L.alias, 0xFFFF, false, 0},
        {"named-data count", L.namedData, 0x4000, false, 0},
        {"id count", L.idIndex, 0xFFFF, false, 0},
        {"stock directory count", L.catalogue, 0xFFFF, false, 0},
        {"stock directory pool", L.catalogue + (compact ? 2 : 4), 0xFFFF, false, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " " << std::hex << version);
      std::vector<uint8_t> b = good.bytes;
      if (compact && !c.wide)
        Put16(b, c.at, c.value);
      else
        Put32(b, c.at, c.value);
      LABELSTOCKFILESTR f{};
      EXPECT_EQ(stkReadStockFile(U(Save(b, folder, "d.dbx")).c_str(), &f), c.result);
      stkFreeStockFile(&f);
    }
    // Pool offsets outside the pool and a string without terminator.
    LABELSTOCKFILESTR f{};
    ASSERT_EQ(stkReadStockFile(U(Save(good.bytes, folder, "p.dbx")).c_str(), &f), 1);
    EXPECT_EQ(A(stkGetDirString(&f, 0xFFFF)), "");
    EXPECT_EQ(A(stkGetTypeString(&f, f.typeDetailsHead.poolBytes)), "");
    EXPECT_EQ(A(stkGetCatalogueString(&f, 0xFFFFFFFF)), "");
    f.catalogue.pool[f.catalogue.head.poolBytes - 1] = 'x';  // last string loses its terminator
    EXPECT_EQ(A(stkGetCatalogueString(&f, f.catalogue.head.poolBytes - 2)), "");
    stkFreeStockFile(&f);
  }
}

// A file cut at any length is refused or reads as the whole file's
// directories (the stock records behind them are read later); a refused one
// keeps nothing, and the sanitizer sees any leak or double free.
TEST_F(StockFiles, FilesCutAtEveryLength) {
  const Built good = Build(kFull);
  LABELSTOCKFILESTR whole{};
  ASSERT_EQ(stkParseStockFile(good.bytes.data(), static_cast<uint32_t>(good.bytes.size()), &whole), 1);
  uint32_t refused = 0;
  for (size_t cut = 0; cut < good.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    LABELSTOCKFILESTR f{};
    if (stkParseStockFile(good.bytes.data(), static_cast<uint32_t>(cut), &f)) {
      EXPECT_EQ(f.idCount, whole.idCount);
      EXPECT_EQ(f.catalogue.head.count, whole.catalogue.head.count);
    } else {
      ++refused;
      EXPECT_EQ(f.ids, nullptr);
      EXPECT_EQ(f.catalogue.entries, nullptr);
    }
    stkFreeStockFile(&f);
  }
  EXPECT_GT(refused, 0u);
  stkFreeStockFile(&whole);
}

// An id index entry with the top bit set would read as a location kind; it
// is left out of the index.
TEST_F(StockFiles, IdsWithTheTopBitAreLeftOut) {
  Built b = Build(kFull);
  Put32(b.bytes, b.layout.idIndex + 6, 0xFFFFFFFE);  // first entry: id 5000 -> -2
  LABELSTOCKFILESTR f{};
  ASSERT_EQ(stkReadStockFile(U(Save(b.bytes, kvtest::NewTempDir(), "i.dbx")).c_str(), &f), 1);
  EXPECT_EQ(f.idCount, 1);
  EXPECT_EQ(stkFindStockId(&f, -2), nullptr);
  EXPECT_NE(stkFindStockId(&f, 5001), nullptr);
  stkFreeStockFile(&f);
}

TEST_F(StockFiles, SingleByteStringsAreConvertedOnce) {
  ASSERT_TRUE(kvos::SetAnsiCodePage(1252));
  Built b = Build("stock \xC3\x89tiquettes\n  id 1\n  page 1 1\npart P\n", 0x50010, false);
  std::string path = Save(b.bytes, kvtest::NewTempDir(), "a.dbx");
  ASSERT_EQ(stkReadStockFile(U(path).c_str(), &file_), 1);
  const GXCHAR* first = stkGetCatalogueString(&file_, file_.catalogue.entries[0].name);
  const GXCHAR* second = stkGetCatalogueString(&file_, file_.catalogue.entries[0].name);
  EXPECT_EQ(std::u16string(first), u"\u00C9tiquettes");
  EXPECT_EQ(first, second);
  EXPECT_EQ(file_.strings.count, 1);
  // In a UTF-16 file the string is handed out from the pool itself.
  LABELSTOCKFILESTR w{};
  Built wide = Build("stock \xC3\x89tiquettes\n  id 1\n  page 1 1\npart P\n");
  ASSERT_EQ(stkReadStockFile(U(Save(wide.bytes, kvtest::NewTempDir(), "w.dbx")).c_str(), &w), 1);
  const GXCHAR* inPool = stkGetCatalogueString(&w, w.catalogue.entries[0].name);
  EXPECT_EQ(std::u16string(inPool), u"\u00C9tiquettes");
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(inPool), w.catalogue.pool + w.catalogue.entries[0].name);
  EXPECT_EQ(w.strings.count, 0);
  stkFreeStockFile(&w);
}

// The shared pool worker: offsets and terminators are checked against the
// pool; a UTF-16 string at an odd offset is handed out as an aligned copy.
TEST_F(StockFiles, PoolStrings) {
  const uint8_t wide[] = {'A', 0, 'B', 0, 0, 0, 'C', 0, 'D', 0, 0, 0, 'E', 0};  // "AB" "CD" "E" (unterminated)
  const uint8_t narrow[] = {'a', 'b', 0, 'c', 0, 'd'};                           // "ab" "c" "d" (unterminated)
  struct Case {
    int32_t utf16;
    const uint8_t* pool;
    uint32_t bytes, offset;
    const char16_t* want;
  } cases[] = {
      {1, wide, sizeof wide, 0, u"AB"},   {1, wide, sizeof wide, 6, u"CD"},  {1, wide, sizeof wide, 2, u"B"},
      {1, wide, sizeof wide, 1, u"\u4200"}, {1, wide, sizeof wide, 12, u""}, {1, wide, sizeof wide, 14, u""},
      {1, wide, 5, 2, u""},               {0, narrow, sizeof narrow, 0, u"ab"}, {0, narrow, sizeof narrow, 3, u"c"},
      {0, narrow, sizeof narrow, 5, u""},  {0, narrow, sizeof narrow, 99, u""}, {0, nullptr, 0, 0, u""},
  };
  STKSTRLIST list{};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.utf16 << " @" << c.offset);
    const GXCHAR* got = stkPoolString(c.utf16, c.pool, c.bytes, c.offset, &list);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::u16string(got), c.want);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(got) % alignof(GXCHAR), 0u);
  }
  stkFreeStringList(&list);
}

// Two files with the same catalogue id: the first file in table order (name
// order) wins; a file that is not a stock file keeps its entry unloaded.
TEST_F(StockFiles, ScanAndFirstFileRule) {
  const std::string folder = kvtest::NewTempDir();
  Save(Build("type One\n  description Shared\nstock First\n  id 9000\n  page 1 1\npart P\n").bytes, folder, "a.dbx");
  Save(Build("type Two\n  description Shared\ntype Three\n  description Third\n  flags 0x10\n"
             "stock Second\n  id 9000\n  id 9001\n  page 1 1\npart P\n")
           .bytes,
       folder, "b.dbx");
  ASSERT_TRUE(kvtest::WriteFile(folder + "/c.dbx", "not a stock file"));
  ASSERT_TRUE(kvtest::WriteFile(folder + "/d.txt", "ignored"));
  ASSERT_EQ(stkScanStockFolder(U(folder + "/").c_str()), 1);
  EXPECT_EQ(stkScanStockFolder(U(folder + "/").c_str()), 1);  // once only
  const STKFILETABLE* t = stkStockFileTable();
  ASSERT_EQ(t->count, 3);
  EXPECT_EQ(t->entries[2].file->loaded, 0);
  for (int32_t i = 0; i < t->count; ++i) EXPECT_EQ(t->entries[i].file, &t->entries[i].record);

  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, u"#9000");
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(file, t->entries[0].file);
  EXPECT_EQ(stkResolveRef(nullptr, &file, u"#9001"), stkFindStockId(t->entries[1].file, 9001));
  EXPECT_EQ(file, t->entries[1].file);
  EXPECT_EQ(stkResolveRef(nullptr, &file, u"#9002"), nullptr);
  EXPECT_EQ(file, nullptr);

  // Design-type entries are numbered over all files in table order.
  TYPEENTRYSTR e;
  ASSERT_EQ(stkGetStockEntry(3, &e), 1);
  EXPECT_EQ(A(e.name), "Three");
  EXPECT_EQ(e.fileIndex, 1);
  EXPECT_EQ(stkGetStockEntry(4, &e), 0);
  EXPECT_EQ(stkGetStockEntry(0, &e), 0);
  ASSERT_EQ(stkFindStockByName(u"tWO", &e), 1);
  EXPECT_EQ(e.index, 2);
  EXPECT_EQ(A(e.description), "Shared");
  EXPECT_EQ(stkFindStockByName(u"Four", &e), 0);
  // Descriptions for the wizard: sorted, without flag bit 4, duplicates once
  // (the first file's number kept).
  GXSTRLIST strings{};
  GXINTLIST numbers{};
  ASSERT_EQ(stkListStockDescriptions(&strings, &numbers), 1);
  ASSERT_EQ(strings.count, 1u);
  EXPECT_EQ(A(strings.index[0]), "Shared");
  ASSERT_EQ(numbers.count, 1);
  EXPECT_EQ(numbers.values[0], 1);
  gxStrListFree(&strings);
  gxIntListFree(&numbers);
}

TEST_F(StockFiles, TypeEntryDetails) {
  const std::string folder = kvtest::NewTempDir();
  Save(Build(kFull).bytes, folder, "a.dbx");
  ASSERT_EQ(stkScanStockFolder(U(folder + "/").c_str()), 1);
  TYPEENTRYSTR e;
  ASSERT_EQ(stkFindStockByName(u"disclabel", &e), 1);
  EXPECT_EQ(e.flagBit0, 1);
  EXPECT_EQ(e.hasSize, 1);
  EXPECT_EQ(e.width, static_cast<uint32_t>(stockbuild::FromMm(117)));
  EXPECT_EQ(e.hasExtra, 1);
  EXPECT_EQ(A(e.extraName1), "First");
  EXPECT_EQ(A(e.group), "Disc");
  EXPECT_EQ(e.value3, 7u);
  EXPECT_EQ(e.notQuickStart, 0);
  ASSERT_EQ(stkFindStockByName(u"Insert", &e), 1);
  EXPECT_EQ(e.hasSize, 0);
  EXPECT_EQ(e.notQuickStart, 1);
  EXPECT_EQ(A(e.group), "Case");
}

// The database the build ships in the templates folder is found and read.
TEST_F(StockFiles, ShippedDatabaseIsScanned) {
  ASSERT_EQ(stkScanStockFiles(), 1);
  const STKFILETABLE* t = stkStockFileTable();
  ASSERT_GE(t->count, 1);
  // The standard database among the shipped files (one per maker besides).
  LABELSTOCKFILESTR* f = nullptr;
  for (int32_t i = 0; i < t->count; ++i)
    if (std::u16string(t->entries[i].file->title) == u"Standard disc and case labels") f = t->entries[i].file;
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->loaded, 1);
  EXPECT_EQ(std::u16string(f->title), u"Standard disc and case labels");
  for (int32_t id : {2001, 2002, 2003, 2101, 2102, 2103}) EXPECT_NE(stkFindStockId(f, id), nullptr) << id;
  for (const char16_t* type : {u"DiscLabel", u"JewelInsert", u"TrayCard", u"DVDCover"})
    EXPECT_EQ(stkFindStockByName(type, nullptr), 1);
  // The program folder of the build holds the same database.
  LABELSTOCKFILESTR shipped{};
  EXPECT_EQ(stkReadStockFile(U(std::string(KV_BIN_DIR) + "/TEMPLATE/standard.dbx").c_str(), &shipped), 1);
  EXPECT_EQ(shipped.idCount, 6);
  stkFreeStockFile(&shipped);
}

void PrintTraceAtExit() {
  for (const std::string& l : gxTraceLines()) std::fprintf(stderr, "%s\n", l.c_str());
}

// Without any stock file the scan answers 0 and shows nothing: the stocks
// leave the box and the end of the program to the program's start (below).
TEST_F(StockFiles, EmptyTemplatesFolderAnswersNoStockFiles) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = kvtest::NewTempDir();
  EXPECT_EXIT(
      {
        gxSetAppRes(gxRegisterResources(&gxres_kvl));
        gxTraceCapture(true);
        gxCfgOpen(u"StockTest");
        // The templates folder setting points at an empty folder (the
        // setting is relative to the program folder).
        std::string up;
        for (char16_t c : std::u16string(gxProgPath()).substr(1))
          if (c == u'/') up += "../";
        gxWriteCfgString(u"Templates", u"Directory", U(up + folder.substr(1) + "/").c_str());
        const int32_t found = stkScanStockFiles();
        int32_t boxes = 0;
        for (const std::string& l : gxTraceLines()) boxes += l.find("box") != std::string::npos;
        std::fprintf(stderr, "scan returned %d, boxes %d\n", found, boxes);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "scan returned 0, boxes 0");
}

// The designer itself: started with an empty templates folder it shows the
// box from its application initialisation, whose start then fails (exit
// code 1).
TEST_F(StockFiles, DesignerEndsWithoutStockFiles) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = kvtest::NewTempDir();
  EXPECT_EXIT(
      {
        gxTraceCapture(true);
        std::atexit(PrintTraceAtExit);
        gxCfgOpen(u"BCPlumerix");
        std::string up;
        for (char16_t c : std::u16string(gxProgPath()).substr(1))
          if (c == u'/') up += "../";
        gxWriteCfgString(u"Templates", u"Directory", U(up + folder.substr(1) + "/").c_str());
        char arg0[] = "kvl";
        char* argv[] = {arg0};
        // The catalogues fail, so initialisation fails: the window library
        // ends the run with its failure code after the designer's shutdown.
        std::exit(appRunProgram(1, argv, nullptr));
      },
      ::testing::ExitedWithCode(1), "slot appInit\n.*box 0 \"DBX Error\" \"The DBX file was created for a different version of Korvaline\"");
}

}  // namespace
