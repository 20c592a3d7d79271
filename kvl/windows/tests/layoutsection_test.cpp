// The layouts section of a document as stored: the rich test document with its
// part records changed by hand, opened through the document reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "doc/document.h"
#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "stocks/layoutgeom.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

uint32_t Le(const std::string& f, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v * 256 + static_cast<uint8_t>(f[at + static_cast<size_t>(k)]);
  return v;
}
void PutLe16(std::string& f, size_t at, uint32_t v) {
  f[at] = static_cast<char>(v & 0xFF);
  f[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Where a section starts: the directory from byte 24 holds type, length
// and offset per entry.
size_t SectionAt(const std::string& file, uint32_t type) {
  for (size_t e = 24; e + 8 <= file.size(); e += 8)
    if (Le(file, e, 2) == type) return Le(file, e + 4, 4);
  return 0;
}

// The first part record of layout 0: behind the layout count, the stock
// reference (a counted string), the block-linking and marker words, the
// 12-byte layout head and the 28-byte sheet record.
size_t FirstPartRecord(const std::string& file) {
  const size_t at = SectionAt(file, 12);
  if (!at) return 0;
  return at + 4 + 2 * Le(file, at + 2, 2) + 4 + 12 + 28;
}

class LayoutSection : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("layouts");
    sample_ = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample_.empty());
    // The sample names itself without a folder; it is opened from its own.
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    for (VIEWSTR* v : views_) winFreeLoadedDocument(v);
    std::filesystem::current_path(was_);
  }
  VIEWSTR* Open(const std::string& bytes, const std::string& name) {
    EXPECT_TRUE(kvtest::WriteFile(dir_ + "/" + name, bytes));
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(name).c_str());
    if (v) views_.push_back(v);
    return v;
  }
  std::filesystem::path was_ = std::filesystem::current_path();
  std::string dir_, sample_;
  std::vector<VIEWSTR*> views_;
};

// A part record's grid is held to the limits of the stock records: a grid
// of 32767 by 32767 labels (a billion labels to walk when painting) and
// grids without labels are refused with the read error.
TEST_F(LayoutSection, PartGridsOutsideTheLimitsAreRefused) {
  const size_t part = FirstPartRecord(sample_);
  ASSERT_NE(part, 0u);
  ASSERT_LT(part + 6, sample_.size());
  ASSERT_GE(Le(sample_, part + 2, 2), 1u);  // the shipped columns and rows
  ASSERT_LE(Le(sample_, part + 2, 2), 1000u);
  struct Case {
    const char* what;
    uint32_t columns, rows;
    bool opens;
  } cases[] = {
      {"32767 by 32767", 32767, 32767, false},
      {"1,001 columns", 1001, 1, false},
      {"no rows", 1, 0, false},
      {"negative columns", 0xFFFF, 1, false},
      {"1,000 by 1", 1000, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sample_;
    PutLe16(bytes, part + 2, c.columns);
    PutLe16(bytes, part + 4, c.rows);
    if (!c.opens) gxScriptAdd("box 2093 -> 1");
    VIEWSTR* v = Open(bytes, "grid.kvd");
    EXPECT_EQ(v != nullptr, c.opens);
    EXPECT_EQ(gxScriptPending(), 0u);
    if (v) { EXPECT_EQ(stkBlockGeometry(v->document->layoutSet, 0, 0)->columns, static_cast<int16_t>(c.columns)); }
  }
}

// The design file a part record names (UTF-16 at offset 22, zero-padded)
// is kept with its block, which keeps its stock's type (the document
// carries its stock); saved while no design opens, the record names it
// again and the no-design flag says the layout has one. "None" and an
// empty name name no design and the record is written empty.
TEST_F(LayoutSection, APartsDesignFileIsKeptAndSavedBack) {
  const size_t part = FirstPartRecord(sample_);
  ASSERT_NE(part, 0u);
  struct Case {
    const char* what;
    std::u16string name;
    std::string kept;
    const char* file;
  } cases[] = {
      {"a design file", u"party.DST", "party.DST", "named"},
      {"None", u"None", "", "none"},
      {"no name", u"", "", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sample_;
    for (size_t i = 0; i < 128; ++i) PutLe16(bytes, part + 22 + 2 * i, i < c.name.size() ? c.name[i] : 0);
    VIEWSTR* v = Open(bytes, std::string(c.file) + ".kvd");
    ASSERT_NE(v, nullptr);
    LAYOUTSETSTR* set = v->document->layoutSet;
    const std::string type = kvos::ToUtf8(set->layouts[0].blockDefs[0].typeName);
    EXPECT_EQ(kvos::ToUtf8(mfBlock(set, 0, 0)->designFile), c.kept);
    EXPECT_EQ(type, "DiscLabel") << "the stock's type";
    DOCUMENTSTR* d = v->document;
    const std::string again = std::string(c.file) + "-saved.kvd";
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(again).c_str(), 0, nullptr, 0), 1);
    const std::string saved = kvtest::ReadFile(dir_ + "/" + again);
    const size_t at = FirstPartRecord(saved);
    ASSERT_NE(at, 0u);
    std::string name(256, '\0');
    for (size_t i = 0; i < c.kept.size(); ++i) name[2 * i] = c.kept[i];
    EXPECT_EQ(saved.substr(at + 22, 256), name);
    // The no-design flag follows the part records.
    const size_t parts = Le(saved, at - 2, 2);
    EXPECT_EQ(Le(saved, at + 292 * parts, 2), c.kept.empty() ? 1u : 0u);
  }
}

}  // namespace
