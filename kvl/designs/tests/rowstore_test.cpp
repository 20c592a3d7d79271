// Design rows: a project of three layouts on shipped stocks set up
// headless, its rows written through the row writer and read back equal;
// damaged and truncated rows refused with the read error and nothing kept;
// copies and releases of rows with their lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "designtest.h"
#include "designs/bgchoice.h"
#include "store/designfiles.h"
#include "doc/designfile.h"
#include "doc/objects.h"
#include "gxmemman/fvb.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/codepage.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "store/container.h"
#include "store/docfile.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/pararecords.h"
#include "text/textstore.h"
#include "windows/layoutsetup.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using designtest::FillRow;
using designtest::ShippedRef;

std::string Str(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string("<null>"); }

std::vector<const LINKNODESTR*> Links(const LINKGROUPSTR* g) {
  std::vector<const LINKNODESTR*> out;
  for (const LINKNODESTR* l = g ? g->first : nullptr; l; l = l->next) out.push_back(l);
  return out;
}

void ExpectStatesEqual(const LINKSTATESTR& a, const LINKSTATESTR& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.deleted, b.deleted);
  for (int i = 0; i < LINK_TYPE_VALUES; ++i) EXPECT_EQ(a.values[i], b.values[i]) << "value " << i;
  EXPECT_EQ(a.autoSize, b.autoSize);
  EXPECT_EQ(a.groupBytes[0], b.groupBytes[0]);
  EXPECT_EQ(a.groupBytes[1], b.groupBytes[1]);
}

// Reading puts each link at the head of its group: one save and load
// reverses a group's order.
void ExpectGroupReversed(const LINKGROUPSTR* written, const LINKGROUPSTR* read) {
  auto a = Links(written), b = Links(read);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    const LINKNODESTR* x = a[i];
    const LINKNODESTR* y = b[b.size() - 1 - i];
    EXPECT_EQ(x->id, y->id);
    EXPECT_EQ(x->type, y->type);
    ExpectStatesEqual(x->edited, y->edited);
    ExpectStatesEqual(x->generated, y->generated);
  }
}

void ExpectSidesEqual(const LABELSIDESTR& a, const LABELSIDESTR& b, const LABELDESIGNSTR& ra,
                      const LABELDESIGNSTR& rb) {
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.placement, b.placement);
  EXPECT_EQ(a.scale, b.scale);
  EXPECT_EQ(a.zoom, b.zoom);
  EXPECT_EQ(Str(a.picture.fileName), Str(b.picture.fileName));
  EXPECT_EQ(a.picture.dataLength, b.picture.dataLength);
  EXPECT_EQ(a.picture.dataPosition, b.picture.dataPosition);
  EXPECT_EQ(a.brightness, b.brightness);
  EXPECT_EQ(a.offset[0], b.offset[0]);
  EXPECT_EQ(a.offset[1], b.offset[1]);
  EXPECT_EQ(std::memcmp(a.colourFill, b.colourFill, 6), 0);
  EXPECT_EQ(Str(a.backgroundName), Str(b.backgroundName));
  EXPECT_EQ(Str(a.schemeOverride), Str(b.schemeOverride));
  EXPECT_EQ(Str(a.schemeName), Str(b.schemeName));
  EXPECT_EQ(a.collagePresent, b.collagePresent);
  EXPECT_EQ(a.collageOptions, b.collageOptions);
  EXPECT_EQ(a.collageColumns, b.collageColumns);
  EXPECT_EQ(a.collageRows, b.collageRows);
  EXPECT_EQ(a.collageColour, b.collageColour);
  EXPECT_EQ(a.collageSpacing, b.collageSpacing);
  ASSERT_EQ(a.collageFileCount, b.collageFileCount);
  for (int32_t i = 0; i < a.collageFileCount; ++i) EXPECT_EQ(Str(a.collageFiles[i]), Str(b.collageFiles[i]));
  ASSERT_EQ(a.collageOrderCount, b.collageOrderCount);
  for (int32_t i = 0; i < a.collageOrderCount; ++i) EXPECT_EQ(a.collageOrder[i], b.collageOrder[i]);
  ASSERT_EQ(a.collagePatternLength, b.collagePatternLength);
  for (int32_t i = 0; i < a.collagePatternLength; ++i) EXPECT_EQ(a.collagePattern[i], b.collagePattern[i]);
  EXPECT_EQ(a.collagePeriod, b.collagePeriod);
  // Overrides: only the chosen (layout, font) pair is stored.
  const MFOVERRIDELISTSTR* la =
      mfFindOverrideList(nullptr, const_cast<MFOVERRIDELISTSTR**>(&a.overrides), ra.entryNames[0], ra.entryNames[2], 0);
  const MFOVERRIDELISTSTR* lb =
      mfFindOverrideList(nullptr, const_cast<MFOVERRIDELISTSTR**>(&b.overrides), rb.entryNames[0], rb.entryNames[2], 0);
  ASSERT_NE(la, nullptr);
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(lb->next, nullptr);
  std::vector<const MFOVERRIDESTR*> oa, ob;
  for (const MFOVERRIDESTR* o = la->first; o; o = o->next) oa.push_back(o);
  for (const MFOVERRIDESTR* o = lb->first; o; o = o->next) ob.push_back(o);
  ASSERT_EQ(oa.size(), ob.size());
  for (size_t i = 0; i < oa.size(); ++i) {
    const MFOVERRIDESTR* x = oa[i];
    const MFOVERRIDESTR* y = ob[i];  // read in the order written
    EXPECT_EQ(x->fieldNumber, y->fieldNumber);
    EXPECT_EQ(x->objectType, y->objectType);
    EXPECT_EQ(x->changedFormat, y->changedFormat);
    EXPECT_EQ(std::memcmp(x->userFormat, y->userFormat, MF_CHARFMT_BYTES), 0);
    EXPECT_EQ(std::memcmp(x->generatedFormat, y->generatedFormat, MF_CHARFMT_BYTES), 0);
    EXPECT_EQ(x->changedFillLine, y->changedFillLine);
    for (auto [p, q] : {std::pair{&x->userFillLine, &y->userFillLine}, std::pair{&x->generatedFillLine, &y->generatedFillLine}}) {
      EXPECT_EQ(p->transparency1, q->transparency1);
      EXPECT_EQ(p->transparency2, q->transparency2);
      EXPECT_EQ(p->fill, q->fill);
      EXPECT_EQ(p->fillHigh, q->fillHigh);
      EXPECT_EQ(p->line, q->line);
    }
  }
  // Links: the live group and the remembered group of its name.
  ASSERT_NE(b.liveLinks, nullptr);
  EXPECT_EQ(Str(b.liveLinks->name), Str(rb.entryNames[0]));
  ExpectGroupReversed(a.liveLinks, b.liveLinks);
  ExpectGroupReversed(mfFindLinkGroup(nullptr, const_cast<LINKGROUPSTR**>(&a.keptLinks), a.liveLinks->name, 0),
                      b.keptLinks);
}

void ExpectRowsEqual(const LABELDESIGNSTR& a, const LABELDESIGNSTR& b) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Str(a.entryNames[i]), Str(b.entryNames[i])) << "name " << i;
  EXPECT_EQ(std::memcmp(&a.chosen, &b.chosen, sizeof a.chosen), 0);
  EXPECT_EQ(std::memcmp(&b.generated, &b.chosen, sizeof a.chosen), 0);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.wrapMargin, b.wrapMargin);
  EXPECT_EQ(mfWrapMargin(&b), 150);
  EXPECT_EQ(a.unnamed2, b.unnamed2);
  EXPECT_EQ(a.playlist, b.playlist);
  EXPECT_EQ(a.restored, b.restored);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.columnSets[i], b.columnSets[i]);
  ASSERT_EQ(a.attachedCount, b.attachedCount);
  for (int32_t i = 0; i < a.attachedCount; ++i) EXPECT_EQ(a.attached[i], b.attached[i]);
  ASSERT_EQ(a.fieldCount, b.fieldCount);
  for (int32_t i = 0; i < a.fieldCount; ++i) {
    const MFFIELDSTR& x = a.fields[i];
    const MFFIELDSTR& y = b.fields[i];
    EXPECT_EQ(x.flags, y.flags);
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.frameWidth, y.frameWidth);
    EXPECT_EQ(x.frameHeight, y.frameHeight);
    EXPECT_EQ(x.formatIndex, y.formatIndex);
    EXPECT_EQ(Str(x.name), Str(y.name));
    EXPECT_EQ(Str(static_cast<const char16_t*>(x.value)), Str(static_cast<const char16_t*>(y.value)));
    EXPECT_EQ(Str(static_cast<const char16_t*>(x.secondValue)), Str(static_cast<const char16_t*>(y.secondValue)));
  }
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s ? "back" : "front");
    ExpectSidesEqual(a.sides[s], b.sides[s], a, b);
  }
}

class Projects : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    doc_.bodyMajor = 8;
    doc_.bodyMinor = 94;
    doc_.bodyEncoding = 1;  // UTF-16 text
    doc_.documentKind = DOCKIND_LABEL;
    designtest::GiveTables(&doc_);
    folder_ = kvtest::NewTempDir();
  }
  void TearDown() override {
    if (set_) {
      for (int32_t n = 0; n < set_->layoutCount; ++n)
        for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS && set_->designs[n]; ++b) set_->designs[n][b] = nullptr;
      for (int32_t n = 0; n < set_->layoutCount; ++n)
        for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(&doc_, mfBlock(set_, n, b));
      stkFreeLayoutSet(set_);
    }
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  LAYOUTSETSTR* Setup(const std::string& part, int32_t n) {
    const std::u16string ref = ShippedRef(part);
    EXPECT_FALSE(ref.empty()) << part;
    return winSetupLayoutSet(nullptr, nullptr, &doc_, nullptr, ref.c_str(), -1, 0, 0, nullptr, nullptr, nullptr, 0, 0,
                             nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, set_, n, 1);
  }
  // Writes every block of every layout; the versioned block follows. The
  // blocks are given the adaptive design `design_` first (the names and
  // overrides of a row are stored only for a block that has one) unless
  // told otherwise.
  std::vector<uint8_t> WriteAll(size_t* blockAt, bool designs = true) {
    for (int32_t n = 0; n < set_->layoutCount; ++n)
      for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS && set_->designs[n]; ++b)
        set_->designs[n][b] = designs ? design_ : nullptr;
    const std::u16string path = kvos::ToUtf16(folder_ + "/rows.bin");
    GXFILE f = gxOpen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(gxFVBCreate(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION), 1);
    for (int32_t n = 0; n < set_->layoutCount; ++n)
      for (int32_t b = 0; b < stkBlockCount(set_, n); ++b) EXPECT_EQ(docWriteBlockRows(&doc_, f, set_, n, b), 1);
    *blockAt = static_cast<size_t>(gxTell(f));
    EXPECT_GT(gxFVBWriteHeader(f, MF_ROWS_FVB_ID), 0);
    gxClose(f);
    const std::string bytes = kvtest::ReadFile(folder_ + "/rows.bin");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  std::string folder_;
  std::unique_ptr<designtest::TestDesign> rowDesign_ = designtest::FillRowDesign();
  MFDESIGNSTR* design_ = rowDesign_->get();
};

TEST_F(Projects, ThreeLayoutsOnShippedStocksRoundTripTheirRows) {
  // A two-up disc sheet, a front insert with its tray card, a DVD cover.
  for (auto [part, n] : {std::pair{"KV-FF2-A4", 0}, std::pair{"KV-JC-A4", 1}, std::pair{"KV-DVD-A4", 2}}) {
    LAYOUTSETSTR* s = Setup(part, n);
    ASSERT_NE(s, nullptr) << part;
    set_ = s;
  }
  ASSERT_EQ(set_->layoutCount, 3);
  EXPECT_EQ(doc_.layoutSet, set_);
  EXPECT_EQ(doc_.viewHook, &winLayoutSetHook);
  EXPECT_EQ(set_->linked, 1);
  EXPECT_EQ(stkBlockCount(set_, 0), 1);
  EXPECT_EQ(stkBlockLabelCount(set_, 0, 0), 2);
  EXPECT_EQ(stkBlockCount(set_, 1), 2);
  EXPECT_EQ(std::u16string(stkBlockDef(set_, 1, 1)->name), u"Jewel case tray card");
  EXPECT_EQ(std::u16string(stkBlockTypeName(set_, 1, 1)), u"TrayCard");
  EXPECT_EQ(stkLayoutLandscape(set_, 2), 1);
  EXPECT_GE(doc_.pageCount, stkLayoutSides(set_, 0));
  // Every block got one default row.
  for (int32_t n = 0; n < 3; ++n)
    for (int32_t b = 0; b < stkBlockCount(set_, n); ++b) {
      const BLOCKSTR* block = mfBlock(set_, n, b);
      ASSERT_EQ(block->designCount, 1);
      EXPECT_EQ(block->rows[0].wrapMargin, 120);
      EXPECT_EQ(block->rows[0].playlist, -1);
      EXPECT_EQ(block->rows[0].sides[1].flags, 12);
      EXPECT_EQ(block->rows[0].sides[0].scale, 100);
    }
  // Rows with both sides, field values, overrides and links.
  int32_t seed = 0;
  for (int32_t n = 0; n < 3; ++n)
    for (int32_t b = 0; b < stkBlockCount(set_, n); ++b) {
      BLOCKSTR* block = mfBlock(set_, n, b);
      mfFreeBlockRows(&doc_, block);
      block->designCount = 2;
      block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 2 * sizeof(LABELDESIGNSTR)));
      for (int32_t r = 0; r < 2; ++r) FillRow(&doc_, &block->rows[r], ++seed);
      gxCopyString(block->stockRef, n == 1 ? u"#5,1" : u"", BLOCK_REF_CHARS);
      gxCopyString(block->secondText, u"second", BLOCK_REF_CHARS);
    }
  size_t blockAt = 0;
  const std::vector<uint8_t> bytes = WriteAll(&blockAt);

  // Read into a second layout set over the same stocks.
  LAYOUTSETSTR* written = set_;
  set_ = nullptr;
  DOCUMENTSTR other{};
  for (auto& p : other.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  other.bodyMajor = 8;
  designtest::GiveTables(&other);
  LAYOUTSETSTR* read = stkNewLayoutSet(nullptr, &other, 2);
  ASSERT_NE(read, nullptr);
  for (int32_t n = 0; n < 3; ++n) read->layouts[n].blockDefs = written->layouts[n].blockDefs;
  for (int32_t n = 0; n < 3; ++n) read->layouts[n].sheet[0] = written->layouts[n].sheet[0];
  GXFILE f = gxOpen(kvos::ToUtf16(folder_ + "/rows.bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(gxSeek(f, static_cast<int64_t>(blockAt), SEEK_SET), 0);
  ASSERT_EQ(gxFVBReadHeader(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION), 1);
  ASSERT_EQ(gxSeek(f, 0, SEEK_SET), 0);
  for (int32_t n = 0; n < 3; ++n)
    for (int32_t b = 0; b < stkBlockCount(written, n); ++b) {
      SCOPED_TRACE("layout " + std::to_string(n) + " block " + std::to_string(b));
      ASSERT_EQ(docReadBlockRows(&other, f, read, n, b, 8, 94), 1);
      const BLOCKSTR* x = mfBlock(written, n, b);
      const BLOCKSTR* y = mfBlock(read, n, b);
      EXPECT_EQ(Str(x->stockRef), Str(y->stockRef));
      EXPECT_EQ(Str(x->secondText), Str(y->secondText));
      ASSERT_EQ(x->designCount, y->designCount);
      for (int32_t r = 0; r < x->designCount; ++r) ExpectRowsEqual(x->rows[r], y->rows[r]);
    }
  EXPECT_EQ(gxTell(f), static_cast<int32_t>(blockAt));
  gxFVBCloseHeaders(f, MF_ROWS_FVB_ID);
  gxClose(f);
  // The back side is not in the stream: the stream holds each front
  // side's scheme override and scheme name, both "dark", and none of the
  // back side's "light".
  size_t darks = 0, lights = 0;
  const std::u16string dark = u"dark", light = u"light";
  for (size_t i = 0; i + 8 <= blockAt; ++i)
    if (std::memcmp(bytes.data() + i, dark.data(), 8) == 0) ++darks;
  for (size_t i = 0; i + 10 <= blockAt; ++i)
    if (std::memcmp(bytes.data() + i, light.data(), 10) == 0) ++lights;
  EXPECT_EQ(darks, 2 * static_cast<size_t>(seed));
  EXPECT_EQ(lights, 0u);

  for (int32_t n = 0; n < 3; ++n) {
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(&other, mfBlock(read, n, b));
    read->layouts[n].blockDefs = nullptr;
    read->layouts[n].sheet[0] = SHEETLAYOUTSTR{};
  }
  stkFreeLayoutSet(read);
  for (auto& p : other.pools) vpFreePool(p);
  set_ = written;
}

TEST_F(Projects, DamagedRowsAreRefusedOnceAndNothingIsKept) {
  set_ = Setup("KV-FF2-A4", 0);
  ASSERT_NE(set_, nullptr);
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  mfFreeBlockRows(&doc_, block);
  block->designCount = 2;
  block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 2 * sizeof(LABELDESIGNSTR)));
  FillRow(&doc_, &block->rows[0], 1);
  FillRow(&doc_, &block->rows[1], 2);
  gxCopyString(block->secondText, u"second", BLOCK_REF_CHARS);
  size_t blockAt = 0;
  const std::vector<uint8_t> bytes = WriteAll(&blockAt);
  // The rows as they stand, to check that nothing changes.
  LABELDESIGNSTR* rows = block->rows;

  auto readFrom = [&](const std::vector<uint8_t>& b, size_t length) {
    GXFILE f = gxOpenMem(b.data(), static_cast<uint32_t>(length));
    const int32_t r = docReadBlockRows(&doc_, f, set_, 0, 0, 8, 94);
    gxClose(f);
    return r;
  };
  // Without the versioned block the rows read with default back sides.
  ASSERT_EQ(readFrom(bytes, blockAt), 1);
  EXPECT_EQ(block->designCount, 2);
  EXPECT_NE(block->rows, rows);
  EXPECT_EQ(block->rows[0].sides[1].flags, 12);
  EXPECT_EQ(block->rows[0].sides[1].overrides != nullptr, true);  // overrides of both sides are in the stream
  rows = block->rows;

  // Every truncation fails with one read error and keeps the rows.
  for (size_t length = 0; length < blockAt; ++length) {
    gxScriptAdd("box 2093 -> 1");
    ASSERT_EQ(readFrom(bytes, length), 0) << length;
    ASSERT_EQ(gxScriptPending(), 0u) << length;
    ASSERT_EQ(gxScriptUnscripted(), 0) << length << " of " << blockAt;
    ASSERT_EQ(block->rows, rows);
    ASSERT_EQ(block->designCount, 2);
  }

  // Counts and lengths that cannot be there.
  const size_t rowCountAt = 2 + 2 + 2 * 7;  // "" and "second" with its terminator
  size_t namesEnd = rowCountAt + 2;
  for (const char16_t* name : rows[0].entryNames) namesEnd += 2 + 2 * (std::u16string(name).size() + 1);
  const size_t linksAt = namesEnd + 32;
  struct Patch {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  } patches[] = {
      {"row count", rowCountAt, {0xFF, 0xFF}},
      {"first name length", rowCountAt + 2, {0xFF, 0x7F}},
      {"attached items", namesEnd + 24, {0xFF, 0xFF}},
      {"link flag", linksAt, {0x07, 0x00}},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.what);
    std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + static_cast<long>(blockAt));
    ASSERT_LE(p.at + p.bytes.size(), damaged.size());
    std::memcpy(damaged.data() + p.at, p.bytes.data(), p.bytes.size());
    gxScriptAdd("box 2093 -> 1");
    EXPECT_EQ(readFrom(damaged, damaged.size()), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(block->rows, rows);
  }
  // Bad layouts and blocks are refused without reading.
  GXFILE f = gxOpenMem(bytes.data(), static_cast<uint32_t>(blockAt));
  EXPECT_EQ(docReadBlockRows(&doc_, f, set_, 3, 0, 8, 94), 0);
  EXPECT_EQ(docReadBlockRows(&doc_, f, set_, 0, 25, 8, 94), 0);
  EXPECT_EQ(docReadBlockRows(&doc_, f, set_, 0, -1, 8, 94), 0);
  gxClose(f);
}

TEST_F(Projects, ABlockWithoutRowsReadsOneDefaultRow) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  mfFreeBlockRows(&doc_, block);
  size_t blockAt = 0;
  const std::vector<uint8_t> bytes = WriteAll(&blockAt);
  EXPECT_EQ(blockAt, 6u);  // two empty texts and a row count of 0
  GXFILE f = gxOpenMem(bytes.data(), static_cast<uint32_t>(blockAt));
  ASSERT_EQ(docReadBlockRows(&doc_, f, set_, 0, 0, 8, 94), 1);
  gxClose(f);
  ASSERT_EQ(block->designCount, 1);
  EXPECT_EQ(block->flags, BLKF_DEFAULT_ROW);
  EXPECT_EQ(block->rows[0].flags, MFROW_WRAP);
  EXPECT_EQ(block->rows[0].wrapMargin, 120);
  for (const LABELSIDESTR& s : block->rows[0].sides) {
    EXPECT_EQ(s.flags, 12);
    EXPECT_EQ(s.scale, 100);
    EXPECT_EQ(s.zoom, 100);
  }
}

TEST_F(Projects, RowsCopyDeeplyAndFreeWithEveryList) {
  LABELDESIGNSTR row{}, copy{};
  FillRow(&doc_, &row, 3);
  ASSERT_EQ(mfCloneDesignRow(&doc_, &copy, &row), 1);
  EXPECT_NE(copy.fields, row.fields);
  EXPECT_NE(copy.fields[0].value, row.fields[0].value);
  EXPECT_NE(copy.sides[0].liveLinks, row.sides[0].liveLinks);
  EXPECT_EQ(copy.sides[0].liveLinks->name, copy.entryNames[0]);
  EXPECT_NE(copy.sides[1].overrides, row.sides[1].overrides);
  // Dropping a layout's overrides leaves the others.
  mfDropOverridesForLayout(&copy, u"classic");
  EXPECT_EQ(mfFindOverrideList(nullptr, &copy.sides[0].overrides, u"Classic", u"Serif", 0), nullptr);
  EXPECT_NE(mfFindOverrideList(nullptr, &copy.sides[0].overrides, u"Other", u"Default: Serif", 0), nullptr);
  // Clearing the link groups of the current layout name.
  EXPECT_EQ(mfClearLinkGroups(&copy), 0);
  EXPECT_EQ(copy.sides[0].liveLinks, nullptr);
  EXPECT_EQ(mfClearLinkGroups(&copy), 1);
  mfFreeDesignRow(&doc_, &copy);
  mfFreeDesignRow(&doc_, &row);
  EXPECT_EQ(row.fields, nullptr);

  // A reset row.
  mfInitDesignRow(&row);
  EXPECT_EQ(row.flags, 0x0006);
  EXPECT_EQ(row.wrapMargin, 120);
  EXPECT_EQ(row.playlist, -1);
  row.wrapMargin = -121;
  EXPECT_EQ(mfWrapMargin(&row), 120);
}

TEST_F(Projects, SetUpWithoutAStockOrGeometryLeavesNothing) {
  LAYOUTSETSTR* s = winSetupLayoutSet(nullptr, nullptr, &doc_, nullptr, u"#99999999,0", -1, 0, 0, nullptr, nullptr,
                                      nullptr, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(doc_.layoutSet, nullptr);
  EXPECT_EQ(doc_.viewHook, nullptr);
}

}  // namespace

namespace {

// Field values of text fields are paragraph chains in the store's form.
TEST_F(Projects, ParagraphValuesOfTextFieldsRoundTrip) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  // The paragraphs use the document's first paragraph format.
  doc_.paraFormats.entries = static_cast<PARAFMTSTR*>(vpAlloc(doc_.pools[DOCPOOL_FORMAT], sizeof(PARAFMTSTR)));
  doc_.paraFormats.count = 1;
  doc_.charFormats.entries = static_cast<CHARFMTSTR*>(vpAlloc(doc_.pools[DOCPOOL_FORMAT], sizeof(CHARFMTSTR)));
  doc_.charFormats.count = 1;
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  LABELDESIGNSTR& row = block->rows[0];
  const std::u16string texts[2] = {u"Side A", u"Track list"};
  row.fieldCount = 1;
  row.fields = static_cast<MFFIELDSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], sizeof(MFFIELDSTR)));
  row.fields[0] = MFFIELDSTR{MFFIELD_SHOWN, MFKIND_TEXT, 0, 0, 0, designtest::Text(&doc_, u"Notes"), nullptr, nullptr};
  PARAGRAPHSTR* first = nullptr;
  PARAGRAPHSTR* previous = nullptr;
  for (const std::u16string& t : texts) {
    PARAGRAPHSTR* p = docNewParagraph(&doc_, static_cast<uint32_t>(t.size()), 1);
    ASSERT_NE(p, nullptr);
    std::memcpy(p->text, t.data(), t.size() * 2);
    ASSERT_EQ(docSetParaLength(p, static_cast<uint32_t>(t.size())), 1);
    if (previous) {
      previous->next = p;
      p->previous = previous;
    } else {
      first = p;
    }
    previous = p;
  }
  row.fields[0].value = first;
  size_t blockAt = 0;
  const std::vector<uint8_t> bytes = WriteAll(&blockAt);
  mfFreeBlockRows(&doc_, block);
  GXFILE f = gxOpenMem(bytes.data(), static_cast<uint32_t>(blockAt));
  ASSERT_EQ(docReadBlockRows(&doc_, f, set_, 0, 0, 8, 94), 1);
  gxClose(f);
  ASSERT_EQ(block->designCount, 1);
  ASSERT_EQ(block->rows[0].fieldCount, 1);
  const auto* p = static_cast<const PARAGRAPHSTR*>(block->rows[0].fields[0].value);
  for (const std::u16string& t : texts) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->text, p->length), t);
    PARAGRAPHSTR* next = nullptr;
    docNextParagraph(p, &next);
    p = next;
  }
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(block->rows[0].fields[0].secondValue, nullptr);
}

}  // namespace

namespace {

// Finds a byte pattern at or after `from`; npos when missing.
size_t Find(const std::vector<uint8_t>& b, const std::vector<uint8_t>& pattern, size_t from) {
  for (size_t i = from; i + pattern.size() <= b.size(); ++i)
    if (std::memcmp(b.data() + i, pattern.data(), pattern.size()) == 0) return i;
  return std::string::npos;
}

// A counted UTF-16 text as stored (count, then the units).
std::vector<uint8_t> Counted(const std::u16string& s, bool terminated) {
  const size_t n = s.size() + (terminated ? 1 : 0);
  std::vector<uint8_t> out{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
  for (char16_t c : s) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminated) out.insert(out.end(), {0, 0});
  return out;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Back sides (in the versioned block), field records and link records that
// cannot be there refuse the block with one read error and keep its rows;
// so does a layout or block outside the set.
TEST_F(Projects, DamagedBackSidesFieldsAndLinksAreRefused) {
  set_ = Setup("KV-FF2-A4", 0);
  ASSERT_NE(set_, nullptr);
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  mfFreeBlockRows(&doc_, block);
  block->designCount = 1;
  block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], sizeof(LABELDESIGNSTR)));
  FillRow(&doc_, &block->rows[0], 1);
  // The front side's first live link stands for a rectangle, a type whose
  // state has no further values: a record of another type id is then well
  // formed in every other respect.
  LINKNODESTR* rectangle = designtest::Link(&doc_, 1, OBJ_RECTANGLE, 5);
  rectangle->next = block->rows[0].sides[0].liveLinks->first;
  block->rows[0].sides[0].liveLinks->first = rectangle;
  const LINKNODESTR written = *rectangle;
  const size_t liveCount = Links(block->rows[0].sides[0].liveLinks).size();
  size_t blockAt = 0;
  const std::vector<uint8_t> bytes = WriteAll(&blockAt);
  LABELDESIGNSTR* rows = block->rows;

  // Reads the whole file: the versioned block first, then the rows.
  auto read = [&](const std::vector<uint8_t>& b) {
    GXFILE f = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
    EXPECT_EQ(gxSeek(f, static_cast<int64_t>(blockAt), SEEK_SET), 0);
    EXPECT_EQ(gxFVBReadHeader(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION), 1);
    EXPECT_EQ(gxSeek(f, 0, SEEK_SET), 0);
    const int32_t r = docReadBlockRows(&doc_, f, set_, 0, 0, 8, 94);
    gxFVBCloseHeaders(f, MF_ROWS_FVB_ID);
    gxClose(f);
    return r;
  };
  ASSERT_EQ(read(bytes), 1);
  ASSERT_EQ(block->designCount, 1);
  EXPECT_EQ(std::u16string(block->rows[0].sides[1].picture.fileName), u"/pictures/back.png");
  rows = block->rows;

  // The back side lies in the versioned block field by field; each write
  // there carries the stream position in front of its bytes (the same for
  // all of them). The side opens with its background text's count, then
  // its units, then the collage file count.
  const std::u16string backPath = u"/pictures/back.png";
  const std::vector<uint8_t> backText = Counted(backPath, false);
  const size_t back = Find(bytes, std::vector<uint8_t>(backText.begin() + 2, backText.end()), blockAt);
  ASSERT_NE(back, std::string::npos);
  ASSERT_EQ(Get32(bytes, back - 4), Get32(bytes, back - 10));
  const size_t textCount = back - 6;
  ASSERT_EQ(Get32(bytes, textCount) & 0xFFFF, backPath.size());
  const size_t collageFiles = back + 2 * backPath.size() + 4;
  // The first field record: its name "Title" lies at offset 18 of its head.
  const size_t title = Find(bytes, Counted(u"Title", true), 0);
  ASSERT_NE(title, std::string::npos);
  ASSERT_LT(title, blockAt);
  const size_t field = title - 16;
  // The first live link of the front side: after the five names and the
  // 32-byte head comes the u16 1, then the link's id and type.
  size_t namesEnd = 2 + 2 + 2;  // two empty block texts, the row count
  for (const char16_t* name : rows[0].entryNames) namesEnd += 2 + 2 * (std::u16string(name).size() + 1);
  const size_t link = namesEnd + 32 + 2;

  struct Patch {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
  } patches[] = {
      {"back side text longer than the versioned block holds", textCount, 0x7FFF, 2},
      {"back side collage files that cannot be there", collageFiles, 0x7FFF, 2},
      {"field count past the bytes left", field - 2, 0xFFFF, 2},
      {"field length shorter than its head and name", field + 6, 20, 4},
      {"field length past the stream", field + 6, 0x00FFFFFF, 4},
      {"field without a name", field + 16, 0, 2},
      {"field name past 260 characters", field + 16, 300, 2},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.what);
    std::vector<uint8_t> damaged = bytes;
    if (p.bytes == 2) Put16(damaged, p.at, p.value);
    else Put32(damaged, p.at, p.value);
    gxScriptAdd("box 2093 -> 1");
    EXPECT_EQ(read(damaged), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(block->rows, rows);
    EXPECT_EQ(block->designCount, 1);
  }

  // A link of a type without values of its own (an unknown type, the
  // unused type, -1 with an id) is a link with only the two state heads.
  for (uint32_t type : {13u, 9u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(static_cast<int32_t>(type));
    std::vector<uint8_t> changed = bytes;
    Put32(changed, link + 4, type);
    ASSERT_EQ(read(changed), 1);
    const LINKGROUPSTR* live = block->rows[0].sides[0].liveLinks;
    ASSERT_NE(live, nullptr);
    const LINKNODESTR* last = live->first;
    size_t count = 1;
    while (last->next) last = last->next, ++count;  // read at the head: the first written is last
    EXPECT_EQ(count, liveCount);
    EXPECT_EQ(last->id, 1);
    EXPECT_EQ(last->type, static_cast<int32_t>(type));
    ExpectStatesEqual(last->edited, written.edited);
    ExpectStatesEqual(last->generated, written.generated);
    rows = block->rows;
  }

  // Every truncation of the versioned block's payload fails cleanly.
  for (size_t length = blockAt + GX_FVB_HEADER_SIZE; length < bytes.size(); length += 7) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
    GXFILE f = gxOpenMem(cut.data(), static_cast<uint32_t>(cut.size()));
    ASSERT_EQ(gxSeek(f, static_cast<int64_t>(blockAt), SEEK_SET), 0);
    const int32_t header = gxFVBReadHeader(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION);
    ASSERT_EQ(gxSeek(f, 0, SEEK_SET), 0);
    if (header == 1) gxScriptAdd("box 2093 -> 1");
    const int32_t r = docReadBlockRows(&doc_, f, set_, 0, 0, 8, 94);
    gxFVBCloseHeaders(f, MF_ROWS_FVB_ID);
    gxClose(f);
    // A payload the header refuses reads as a file without back sides.
    if (header == 1) {
      EXPECT_EQ(r, 0) << length;
      EXPECT_EQ(block->rows, rows) << length;
    } else if (r == 1) {
      rows = block->rows;
    }
    ASSERT_EQ(gxScriptPending(), 0u) << length;
    ASSERT_EQ(gxScriptUnscripted(), 0) << length;
  }

  // Layouts and blocks outside the set are refused without reading.
  GXFILE f = gxOpenMem(bytes.data(), static_cast<uint32_t>(blockAt));
  for (auto [layout, b] : {std::pair{1, 0}, std::pair{10, 0}, std::pair{-1, 0}, std::pair{0, 25}, std::pair{0, -1}})
    EXPECT_EQ(docReadBlockRows(&doc_, f, set_, layout, b, 8, 94), 0) << layout << " " << b;
  gxClose(f);
}

// Rows are read before the document's playlists: once those are read, a
// row bound to a playlist the document does not have is unbound; the rows
// and every other binding stay.
TEST_F(Projects, RowsBoundToAMissingPlaylistAreUnboundOnceThePlaylistsAreRead) {
  set_ = Setup("KV-JC-A4", 0);
  ASSERT_NE(set_, nullptr);
  ASSERT_EQ(stkBlockCount(set_, 0), 2);
  for (int32_t b = 0; b < 2; ++b) ASSERT_EQ(mfSetDefaultRows(&doc_, mfBlock(set_, 0, b), 2), 1);
  struct Case {
    int32_t playlists;
    int32_t stored;    // the index the row was read with
    int32_t unbound;   // rows the check unbinds
    int32_t after;     // the row's index afterwards
  } cases[] = {
      {2, 1, 0, 1}, {2, 0, 0, 0}, {1, 1, 1, -1}, {0, 0, 1, -1}, {3, -1, 0, -1}, {3, -7, 1, -1},
  };
  for (const Case& c : cases) {
    doc_.playlistCount = c.playlists;
    mfBlock(set_, 0, 0)->rows[0].playlist = -1;
    mfBlock(set_, 0, 1)->rows[1].playlist = c.stored;
    EXPECT_EQ(mfCheckRowPlaylists(&doc_, set_), c.unbound) << c.playlists << " " << c.stored;
    EXPECT_EQ(mfBlock(set_, 0, 1)->rows[1].playlist, c.after) << c.playlists << " " << c.stored;
    EXPECT_EQ(mfBlock(set_, 0, 0)->rows[0].playlist, -1);
    for (int32_t b = 0; b < 2; ++b) EXPECT_EQ(mfBlock(set_, 0, b)->designCount, 2);
  }
  EXPECT_EQ(mfCheckRowPlaylists(&doc_, nullptr), 0);
}

}  // namespace

// Rows as files of each accepted version store them, built by hand: each
// version step adds one part of the row, and a reader that reads a part the
// version lacks (or skips one it has) reads the later fields out of place.
namespace rowforms {

struct Form {
  int32_t major, minor;
  bool names, playlist, wrap, restored, collageRecord, scheme, background, collageFiles, collageOrder, links,
      overrides, fillLine, columns, stockRef, secondText;
};

// Each version adds what the one before it lacks (minor numbers count down).
const Form kForms[] = {
    // major minor names playlist wrap restored collRec scheme bg files order links ovr fill cols ref second
    {3, 199, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 198, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 195, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 191, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 188, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 187, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 184, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 183, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 182, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {4, 200, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
    {5, 200, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
    {5, 199, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
    {8, 99, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0},
    {8, 97, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1},
    {8, 95, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1},
    {8, 94, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

struct Bytes {
  std::vector<uint8_t> b;
  void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) { u8(v), u8(v >> 8); }
  void u32(uint32_t v) { u16(v), u16(v >> 16); }
  void text(const std::u16string& s) {
    u16(static_cast<uint32_t>(s.size()));
    for (char16_t c : s) u16(c);
  }
  void textZ(const std::u16string& s) {
    u16(s.empty() ? 0 : static_cast<uint32_t>(s.size() + 1));
    for (char16_t c : s) u16(c);
    if (!s.empty()) u16(0);
  }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
};

// One block of one row with an embedded background on its front side.
std::vector<uint8_t> Block(const Form& f) {
  Bytes o;
  if (f.stockRef) o.textZ(u"#5,1");
  if (f.secondText) o.textZ(u"two");
  o.u16(1);
  if (f.names)
    for (const char16_t* n : {u"Lay", u"Acc", u"Font", u"12", u"Blue"}) o.textZ(n);
  uint8_t head[32] = {};
  const uint16_t headValues[] = {1, 2, 3, 4, 5, MFROW_WRAP};
  for (int i = 0; i < 6; ++i) gxle::Put16(head + 2 * i, headValues[i]);
  gxle::Put16(head + 22, 77);
  gxle::Put16(head + 24, 1);   // one attached item
  gxle::Put16(head + 26, 2);   // playlist
  gxle::Put16(head + 28, 140); // wrap margin
  gxle::Put16(head + 30, 0);   // not restored
  o.b.insert(o.b.end(), head, head + 32);
  if (f.links) o.zeros(4);  // no links on either side
  if (f.overrides) {
    // One override on the front side, then the terminators.
    o.u32(6), o.u32(OBJ_TEXTFRAME), o.u32(1);
    o.zeros(36);
    if (f.fillLine) o.u32(5), o.zeros(22);
    o.zeros(12);
    o.zeros(12);
  }
  if (f.columns) {
    o.u32(3);
    for (uint32_t v : {7u, 8u, 9u}) o.u32(v);
  }
  if (f.background) o.text(u"lib.png");
  if (f.collageFiles) o.u16(1), o.text(u"a.png");
  if (f.collageOrder) {
    o.u16(2), o.u16(4), o.u16(5);
    o.u16(1), o.u16(6);
    o.u16(3);
  }
  uint8_t r[286] = {};
  gxle::Put16(r, MFSIDE_PICTURE);
  gxle::Put16(r + 2, MFPLACE_EMBEDDED | 1);
  std::memcpy(r + 4, "old.png", 7);  // the 8-bit name of files without the text
  gxle::Put16(r + 260, 60);
  gxle::Put32(r + 268, 1000);
  gxle::Put16(r + 272, 3);
  gxle::Put32(r + 274, 4000);
  o.b.insert(o.b.end(), r, r + sizeof r);
  if (f.collageRecord) {
    o.u32(0x123456), o.u16(2), o.u16(3), o.u16(4), o.u32(9), o.u16(1);
  }
  o.u8(0);      // the picture's data is not inline
  o.u16(33);    // the attached item
  if (f.scheme) o.text(u""), o.text(u"dark");
  o.u16(0);     // no fields
  return o.b;
}

}  // namespace rowforms

TEST_F(Projects, EveryAcceptedVersionReadsItsOwnRowForm) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  gxCopyString(doc_.path, u"/docs/x.kvl", 261);
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  for (const rowforms::Form& f : rowforms::kForms) {
    SCOPED_TRACE(std::to_string(f.major) + "." + std::to_string(f.minor));
    const std::vector<uint8_t> bytes = rowforms::Block(f);
    GXFILE s = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(docReadBlockRows(&doc_, s, set_, 0, 0, f.major, f.minor), 1);
    EXPECT_EQ(gxTell(s), static_cast<int32_t>(bytes.size()));  // every byte read, none beyond
    gxClose(s);
    ASSERT_EQ(block->designCount, 1);
    const LABELDESIGNSTR& row = block->rows[0];
    const LABELSIDESTR& front = row.sides[0];
    EXPECT_EQ(Str(block->stockRef), f.stockRef ? "#5,1" : "");
    EXPECT_EQ(Str(block->secondText), f.secondText ? "two" : "");
    EXPECT_EQ(Str(row.entryNames[0]), f.names ? "Lay" : "<null>");
    EXPECT_EQ(Str(row.entryNames[4]), f.names ? "Blue" : "<null>");
    EXPECT_EQ(row.chosen.colour, 5);
    EXPECT_EQ(row.flags, MFROW_WRAP);
    EXPECT_EQ(row.unnamed2, 77);
    EXPECT_EQ(row.playlist, f.playlist ? 2 : 0);
    EXPECT_EQ(row.wrapMargin, f.wrap ? 140 : 120);
    EXPECT_EQ(row.restored, f.restored ? 0 : 1);
    EXPECT_EQ(row.columnSets[0], f.columns ? 7 : 0);
    EXPECT_EQ(row.columnSets[2], f.columns ? 9 : 0);
    ASSERT_EQ(row.attachedCount, 1);
    EXPECT_EQ(row.attached[0], 33);
    // The side record lies where the version puts it.
    EXPECT_EQ(front.flags, MFSIDE_PICTURE);
    EXPECT_EQ(front.zoom, 100);
    EXPECT_EQ(front.scale, 60);
    EXPECT_EQ(front.brightness, 3);
    EXPECT_EQ(front.picture.dataLength, 1000);
    EXPECT_EQ(front.picture.dataPosition, 4000);
    EXPECT_EQ(Str(front.picture.fileName), "/docs/x.kvl");
    EXPECT_EQ(Str(front.backgroundName), f.background ? "lib.png" : "old.png");
    ASSERT_EQ(front.collageFileCount, f.collageFiles ? 1 : 0);
    if (f.collageFiles) {
      EXPECT_EQ(Str(front.collageFiles[0]), "a.png");
    }
    ASSERT_EQ(front.collageOrderCount, f.collageOrder ? 2 : 0);
    if (f.collageOrder) {
      EXPECT_EQ(front.collageOrder[1], 5);
    }
    EXPECT_EQ(front.collagePatternLength, f.collageOrder ? 1 : 0);
    EXPECT_EQ(front.collagePeriod, f.collageOrder ? 3 : 0);
    EXPECT_EQ(front.collagePresent, f.collageRecord ? 1 : 0);
    EXPECT_EQ(front.collageRows, f.collageRecord ? 3 : 0);
    // The scheme in force is chosen again once the row is read: without an
    // override, a picture of unknown brightness is light.
    EXPECT_EQ(Str(front.schemeName), "light");
    const MFOVERRIDELISTSTR* list = front.overrides;
    ASSERT_EQ(list != nullptr, f.overrides);
    if (list) {
      ASSERT_NE(list->first, nullptr);
      EXPECT_EQ(list->first->fieldNumber, 6);
      EXPECT_EQ(list->first->changedFormat, 1u);
      EXPECT_EQ(list->first->changedFillLine, f.fillLine ? 5u : 0u);
    }
    EXPECT_EQ(row.fieldCount, 0);
  }
  // Files older than 3.199 carry forms the reader does not take.
  const std::vector<uint8_t> old = rowforms::Block(rowforms::kForms[0]);
  GXFILE s = gxOpenMem(old.data(), static_cast<uint32_t>(old.size()));
  gxScriptAdd("box 2093 -> 1");
  EXPECT_EQ(docReadBlockRows(&doc_, s, set_, 0, 0, 3, 200), 0);
  gxClose(s);
}

// A block without an adaptive design names no entries: its rows are stored
// with empty names and no overrides, and read back so; their links stay.
TEST_F(Projects, RowsOfABlockWithoutADesignStoreNoNamesOrOverrides) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  mfFreeBlockRows(&doc_, block);
  block->designCount = 1;
  block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], sizeof(LABELDESIGNSTR)));
  FillRow(&doc_, &block->rows[0], 1);
  const size_t liveLinks = Links(block->rows[0].sides[0].liveLinks).size();
  ASSERT_GT(liveLinks, 0u);
  ASSERT_NE(block->rows[0].sides[0].overrides, nullptr);
  size_t blockAt = 0;
  const std::vector<uint8_t> bytes = WriteAll(&blockAt, false);
  // Still in memory: the link groups are named by the row's names.
  EXPECT_NE(block->rows[0].entryNames[0], nullptr);
  // Two empty block texts and the row count, then five empty names.
  ASSERT_GT(blockAt, 16u + 32u);
  for (size_t i = 6; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;

  GXFILE f = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(gxSeek(f, static_cast<int64_t>(blockAt), SEEK_SET), 0);
  ASSERT_EQ(gxFVBReadHeader(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION), 1);
  ASSERT_EQ(gxSeek(f, 0, SEEK_SET), 0);
  ASSERT_EQ(docReadBlockRows(&doc_, f, set_, 0, 0, 8, 94), 1);
  EXPECT_EQ(gxTell(f), static_cast<int32_t>(blockAt));
  gxFVBCloseHeaders(f, MF_ROWS_FVB_ID);
  gxClose(f);
  const LABELDESIGNSTR& row = block->rows[0];
  for (const char16_t* name : row.entryNames) EXPECT_EQ(name, nullptr);
  for (const LABELSIDESTR& side : row.sides) EXPECT_EQ(side.overrides, nullptr);
  EXPECT_EQ(Links(row.sides[0].liveLinks).size(), liveLinks);
}

// Counts the stored form cannot hold fail the write with the write error.
TEST_F(Projects, CountsPastTheStoredFormFailTheWriteWithItsMessage) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  mfFreeBlockRows(&doc_, block);
  block->designCount = 1;
  block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], sizeof(LABELDESIGNSTR)));
  FillRow(&doc_, &block->rows[0], 1);
  LABELDESIGNSTR& row = block->rows[0];
  struct Case {
    const char* what;
    int32_t* count;
  } cases[] = {
      {"fields", &row.fieldCount},
      {"front collage files", &row.sides[0].collageFileCount},
      {"back collage order", &row.sides[1].collageOrderCount},
      {"front collage pattern", &row.sides[0].collagePatternLength},
      {"attached items", &row.attachedCount},
      {"rows", &block->designCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t kept = *c.count;
    *c.count = 0x10000;
    const std::u16string path = kvos::ToUtf16(folder_ + "/big.bin");
    GXFILE f = gxOpen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gxFVBCreate(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION), 1);
    gxScriptAdd("box 2001 -> 1");
    EXPECT_EQ(docWriteBlockRows(&doc_, f, set_, 0, 0), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    gxFVBCloseHeaders(f, MF_ROWS_FVB_ID);
    gxClose(f);
    *c.count = kept;
  }
}

namespace {

// The five stored names of the first row of a block written with two empty
// block texts.
std::vector<std::string> StoredNames(const std::vector<uint8_t>& b) {
  std::vector<std::string> out;
  size_t at = 6;
  for (int i = 0; i < 5; ++i) {
    const size_t n = b[at] | (b[at + 1] << 8);
    at += 2;
    std::u16string s;
    for (size_t k = 0; k + 1 < n; ++k) s.push_back(static_cast<char16_t>(b[at + 2 * k] | (b[at + 2 * k + 1] << 8)));
    at += 2 * n;
    out.push_back(kvos::ToUtf8(s));
  }
  return out;
}

// The row writer stores the names of the adaptive design's entries at the
// chosen indexes, whatever names the row held before; an index outside its
// list stores an empty name. From then on the row names those entries, and
// its layout name and link groups follow.
TEST_F(Projects, RowsStoreTheNamesOfTheDesignsChosenEntries) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  designtest::TestDesign design({u"Wide", u"Tall"}, {u"Plain", u"Stripe"}, {u"Sans", u"Serif"}, {u"10", u"12"},
                                {u"Red", u"Green", u"Blue"});
  EXPECT_EQ(mfDesignLayoutCount(design.get()), 2);
  EXPECT_EQ(mfDesignLayoutCount(nullptr), 0);
  design_ = design.get();
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  struct Case {
    const char* what;
    MFSELECTIONSTR chosen;
    const char* names[5];
  } cases[] = {
      {"every index in its list", {1, 1, 1, 1, 2}, {"Tall", "Stripe", "Serif", "12", "Blue"}},
      {"colour index equal to the colour count", {0, 0, 0, 0, 3}, {"Wide", "Plain", "Sans", "10", ""}},
      {"negative accent and colour", {0, -1, 0, 0, -1}, {"Wide", "", "Sans", "10", ""}},
      {"font index equal to the font count: no font, no size", {0, 0, 2, 0, 0}, {"Wide", "Plain", "", "", "Red"}},
      {"size index equal to the size count", {0, 1, 1, 2, 1}, {"Wide", "Stripe", "Serif", "", "Green"}},
      {"layout index equal to the layout count", {2, 0, 0, 0, 0}, {"", "", "", "", ""}},
      {"negative layout", {-1, 0, 0, 0, 0}, {"", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mfFreeBlockRows(&doc_, block);
    block->designCount = 1;
    block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], sizeof(LABELDESIGNSTR)));
    FillRow(&doc_, &block->rows[0], 1);
    LABELDESIGNSTR& row = block->rows[0];
    row.chosen = c.chosen;
    size_t blockAt = 0;
    const std::vector<uint8_t> bytes = WriteAll(&blockAt);
    const std::vector<std::string> stored = StoredNames(bytes);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(stored[i], c.names[i]) << "stored name " << i;
      EXPECT_EQ(Str(row.entryNames[i]), c.names[i][0] ? c.names[i] : "<null>") << "row name " << i;
    }
    EXPECT_EQ(row.layoutName, row.entryNames[0]);
    for (const LABELSIDESTR& side : row.sides) {
      ASSERT_NE(side.liveLinks, nullptr);
      EXPECT_EQ(side.liveLinks->name, row.entryNames[0]);
      ASSERT_NE(side.keptLinks, nullptr);
      EXPECT_EQ(side.keptLinks->name, row.entryNames[0]);
    }
    // Written again, the row keeps the names it now holds.
    const char16_t* layout = row.entryNames[0];
    WriteAll(&blockAt);
    EXPECT_EQ(row.entryNames[0], layout);
  }
  design_ = rowDesign_->get();
}

// A stored override format may name only the document's fonts and colours
// (font 0x8000 and colour 255 name none): applying it would put any other
// value on an object. A bad value refuses the block with one read error
// and keeps its rows.
TEST_F(Projects, OverrideFormatsNamingFontsOrColoursTheDocumentLacksAreRefused) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  ASSERT_EQ(doc_.fonts.count, 4);
  ASSERT_EQ(doc_.colours.count, 5);
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  struct Case {
    const char* what;
    bool generated;  // the generated format, else the user's
    uint16_t font;
    uint8_t colour;
    bool accepted;
  } cases[] = {
      {"last font and last colour", false, 3, 4, true},
      {"unchanged font and colour", false, 0x8000, 255, true},
      {"font equal to the font count", false, 4, 0, false},
      {"font 0x7FFF", false, 0x7FFF, 0, false},
      {"font 0xFFFF", false, 0xFFFF, 0, false},
      {"colour equal to the colour count", false, 0, 5, false},
      {"generated: last font, unchanged colour", true, 3, 255, true},
      {"generated: font past the table", true, 4, 255, false},
      {"generated: colour 254", true, 0x8000, 254, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mfFreeBlockRows(&doc_, block);
    block->designCount = 1;
    block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], sizeof(LABELDESIGNSTR)));
    FillRow(&doc_, &block->rows[0], 1);
    MFOVERRIDELISTSTR* list = mfFindOverrideList(nullptr, &block->rows[0].sides[0].overrides, u"Classic", u"Serif", 0);
    ASSERT_NE(list, nullptr);
    MFOVERRIDESTR* o = list->first;
    ASSERT_NE(o, nullptr);
    uint8_t* format = c.generated ? o->generatedFormat : o->userFormat;
    gxle::Put16(format + 2, c.font);
    format[12] = c.colour;
    size_t blockAt = 0;
    const std::vector<uint8_t> bytes = WriteAll(&blockAt);
    LABELDESIGNSTR* rows = block->rows;
    if (!c.accepted) gxScriptAdd("box 2093 -> 1");
    GXFILE f = gxOpenMem(bytes.data(), static_cast<uint32_t>(blockAt));
    EXPECT_EQ(docReadBlockRows(&doc_, f, set_, 0, 0, 8, 94), c.accepted ? 1 : 0);
    gxClose(f);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(block->rows == rows, !c.accepted);
    EXPECT_EQ(block->designCount, 1);
  }
}

}  // namespace

namespace {

// The row head and the front side's side and collage records as written,
// laid out by hand from the stored form: a block without an adaptive design
// (five empty names, overrides as two terminators), a row without links,
// collage lists or picture.
TEST_F(Projects, RowHeadAndSideRecordsAreWrittenByteForByte) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  mfFreeBlockRows(&doc_, block);
  ASSERT_EQ(mfSetDefaultRows(&doc_, block, 1), 1);
  LABELDESIGNSTR& row = block->rows[0];
  row.chosen = MFSELECTIONSTR{1, 2, 3, 4, 5};
  row.flags = 0x0003;
  row.unnamed2 = 0x1234;
  row.playlist = -1;
  row.wrapMargin = ~150;
  row.restored = 1;
  LABELSIDESTR& front = row.sides[0];
  front.flags = 0x000E;
  front.placement = 0x0093;  // inset, keep placement, natural size (not stored)
  front.zoom = 140;
  front.scale = 90;
  const uint8_t fill[6] = {0, 0, 100, 0, 3, 0};
  std::memcpy(front.colourFill, fill, 6);
  front.picture.dataLength = 0x01020304;
  front.brightness = -25;
  front.offset[0] = 10;
  front.offset[1] = -20;
  front.collagePresent = 1;
  front.collageColour = 0x102030;
  front.collageColumns = 3;
  front.collageRows = 2;
  front.collageSpacing = 4;
  front.collageOptions = 5;
  size_t blockAt = 0;
  const std::vector<uint8_t> bytes = WriteAll(&blockAt, false);

  const std::vector<uint8_t> head = {
      0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00,  // chosen layout .. colour
      0x03, 0x00,                                                  // row flags
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                // zero
      0x34, 0x12,                                                  // unnamed value
      0x00, 0x00,                                                  // attached items
      0xFF, 0xFF,                                                  // playlist -1
      0x69, 0xFF,                                                  // wrap margin ~150
      0x01, 0x00,                                                  // restored
  };
  std::vector<uint8_t> side(286, 0);
  const std::vector<std::pair<size_t, std::vector<uint8_t>>> sideFields = {
      {0, {0x0E, 0x00}},                     // side flags
      {2, {0x83, 0x00}},                     // placement without 0x10
      {260, {0x8C, 0x00}},                   // mode 3: the zoom, 140
      {262, {0, 0, 100, 0, 3, 0}},           // colour fill
      {268, {0x04, 0x03, 0x02, 0x01}},       // picture size
      {272, {0xE7, 0xFF}},                   // brightness -25
      {278, {0x0A, 0x00, 0x00, 0x00}},       // offset 10
      {282, {0xEC, 0xFF, 0xFF, 0xFF}},       // offset -20
  };
  for (const auto& [at, value] : sideFields) std::memcpy(side.data() + at, value.data(), value.size());
  const std::vector<uint8_t> collage = {
      0x30, 0x20, 0x10, 0x00,  // background colour
      0x03, 0x00, 0x02, 0x00,  // columns, rows
      0x04, 0x00,              // spacing
      0x05, 0x00, 0x00, 0x00,  // options
      0x01, 0x00,              // present
  };
  // Two empty block texts and the row count, five empty names; the head;
  // no links on either side (4), two override terminators (24), the
  // column sets (16); an empty background text, three empty collage lists
  // and the pattern period (10).
  const size_t headAt = 6 + 10;
  const size_t sideAt = headAt + 32 + 4 + 24 + 16 + 10;
  ASSERT_GE(blockAt, sideAt + 286 + 16);
  auto slice = [&](size_t at, size_t n) { return std::vector<uint8_t>(bytes.data() + at, bytes.data() + at + n); };
  EXPECT_EQ(slice(headAt, 32), head);
  EXPECT_EQ(slice(sideAt, 286), side);
  EXPECT_EQ(slice(sideAt + 286, 16), collage);
}

}  // namespace

namespace {

// Bytes of the stored form, built field by field.
struct Golden {
  std::vector<uint8_t> b;
  Golden& u8(uint32_t v) { return b.push_back(static_cast<uint8_t>(v)), *this; }
  Golden& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Golden& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  Golden& zeros(size_t n) { return b.insert(b.end(), n, 0), *this; }
  Golden& raw(const std::vector<uint8_t>& v) { return b.insert(b.end(), v.begin(), v.end()), *this; }
  Golden& units(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    return *this;
  }
};

// A background chosen for a side is kept in the document: the side record
// names the plain picture by its path (it has no background name), marks
// it 0x40 and points at the data written before the rows; a kept picture
// whose file is gone is written as a link to it, without 0x40.
TEST_F(Projects, AChosenBackgroundIsWrittenAsAKeptPicture) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  doc_.layoutSet = set_;
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  mfFreeBlockRows(&doc_, block);
  ASSERT_EQ(mfSetDefaultRows(&doc_, block, 1), 1);
  LABELDESIGNSTR& row = block->rows[0];
  const std::string png = kvtest::MakePng(8, 4, [](uint32_t, uint32_t) { return 0xFF20A040u; }, 96);
  const std::string file = folder_ + "/bg.png";
  ASSERT_TRUE(kvtest::WriteFile(file, png));
  const std::u16string path = kvos::ToUtf16(file);
  row.sides[0].flags = 0x000C;
  const int32_t offsets[2] = {10, -20};
  // Kept placement: centred (mode 1) at scale 80, zoom 90, brightness +20.
  ASSERT_EQ(mfApplyBackgroundChoice(set_, nullptr, block, 0, &row, 0, path.c_str(), 1, 80, 90, 0, 20, 1, offsets, 0),
            1);
  ASSERT_EQ(row.sides[0].backgroundName[0], 0);
  for (const bool gone : {false, true}) {
    if (gone) {
      ASSERT_EQ(std::remove(file.c_str()), 0);
    }
    const std::u16string out = kvos::ToUtf16(folder_ + "/kept.bin");
    GXFILE f = gxOpen(out.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The pictures go first, as the document writer puts them.
    const bool written = docWriteEmbeddedPicture(f, &doc_, set_, &row.sides[0].picture, !gone) != nullptr;
    EXPECT_EQ(written, !gone);
    const size_t rowsAt = static_cast<size_t>(gxTell(f));
    ASSERT_EQ(gxFVBCreate(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION), 1);
    ASSERT_EQ(docWriteBlockRows(&doc_, f, set_, 0, 0), 1);
    ASSERT_GT(gxFVBWriteHeader(f, MF_ROWS_FVB_ID), 0);
    gxClose(f);
    docCommitEmbeddedPictures(set_, nullptr, 0);
    const std::string bytes = kvtest::ReadFile(folder_ + "/kept.bin");
    Golden g;
    g.u16(static_cast<uint32_t>(path.size())).units(path);  // background text: the path
    g.u16(0).u16(0).u16(0).u16(0);                          // collage lists and period
    g.u16(0x000D).u16(gone ? 0x0001 : 0x0041).zeros(256);   // flags, placement, no 8-bit name
    g.u16(80).zeros(6);                                     // mode 1: the scale; no colour fill
    g.u32(gone ? 0 : static_cast<uint32_t>(rowsAt));        // data size: all written before the rows
    g.u16(20);                                              // brightness
    g.u32(0);                                               // data position: the file's start
    g.u32(10).u32(0xFFFFFFECu);                             // offsets
    g.zeros(16);                                            // no collage
    if (!gone) g.u8(0);                                     // the data is not inline
    // Two empty block texts, the row count and five empty names; the row
    // head (32), no links (4), the override terminators (24) and the column
    // sets (16).
    const size_t sideAt = rowsAt + 6 + 10 + 32 + 4 + 24 + 16;
    ASSERT_GE(bytes.size(), sideAt + g.b.size()) << gone;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<long>(sideAt),
                                   bytes.begin() + static_cast<long>(sideAt + g.b.size())),
              g.b)
        << (gone ? "the file is gone" : "kept");
    if (!gone) {
      // The painting values follow in the versioned block: PNG (1) and the
      // file's length.
      const std::vector<uint8_t> v = Golden{}.u32(1).u32(static_cast<uint32_t>(png.size())).b;
      EXPECT_NE(bytes.find(std::string(v.begin(), v.end()), sideAt + g.b.size()), std::string::npos);
    }
  }
}

// A file head of the container naming a version and text encoding and no
// sections: reading it makes that the loaded file's version and encoding.
void LoadHead(int32_t major, int32_t minor, int32_t encoding) {
  Golden h;
  h.u32(DOC_FILE_MAGIC).u16(DOC_HEAD_SIZE).u16(DOC_KIND_DOCUMENT);
  h.u16(static_cast<uint32_t>(minor)).u16(static_cast<uint32_t>(major));
  h.u16(static_cast<uint32_t>(major)).u16(static_cast<uint32_t>(minor)).u16(0).u16(static_cast<uint32_t>(encoding));
  h.zeros(4);
  GXFILE s = gxOpenMem(h.b.data(), static_cast<uint32_t>(h.b.size()));
  DOCVERSIONSTR vh{};
  DOCDIRENTRYSTR* dir = nullptr;
  ASSERT_EQ(docReadFileHeader(s, &dir, &vh, 1), 1);
  gxClose(s);
  vmFree(dir);
  ASSERT_EQ(docLoadedEncoding(), encoding);
}

// The versioned block 4097 of version 2 holding one chunk: the writes made
// at stream position `key`, each its 4-byte position and its bytes, all of
// item version 2, in items of at most 255 bytes.
std::vector<uint8_t> BackSideBlock(uint32_t key, const std::vector<std::vector<uint8_t>>& writes) {
  std::vector<uint8_t> data;
  for (const auto& w : writes) {
    if (w.empty()) continue;  // a write of nothing leaves no position either
    Golden p;
    p.u32(key).raw(w);
    data.insert(data.end(), p.b.begin(), p.b.end());
  }
  Golden items;
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    items.u8(2).u8(static_cast<uint32_t>(n));
    items.b.insert(items.b.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
  }
  Golden block;
  block.u32(0xFE1F0106u).u32(0xCE40321Du).u32(4097).u32(static_cast<uint32_t>(8 + items.b.size())).u32(2).zeros(44);
  block.u32(key).u32(static_cast<uint32_t>(items.b.size())).raw(items.b);
  return block.b;
}

// One row of a block without an adaptive design, as the format lays it
// out: the front side in the stream, the back side in the versioned
// block, field by field. 8-bit files carry their texts as bytes of the
// code page, a 158-byte side record and a 17-byte field head.
struct HandRow {
  std::vector<uint8_t> bytes;  // stream, then the versioned block
  size_t blockAt = 0;
};

HandRow MakeHandRow(bool wide) {
  auto text = [&](const std::u16string& s, const std::string& narrow, bool terminated) {
    Golden g;
    const size_t n = (wide ? s.size() : narrow.size()) + (terminated && !s.empty() ? 1 : 0);
    g.u16(static_cast<uint32_t>(n));
    Golden u;
    if (wide) u.units(s);
    else u.raw(std::vector<uint8_t>(narrow.begin(), narrow.end()));
    if (terminated && !s.empty()) wide ? u.u16(0) : u.u8(0);
    return std::pair{g.b, u.b};
  };
  auto sideRecord = [&](uint32_t flags, uint32_t placement, uint32_t percent, uint32_t size, uint32_t x,
                        uint32_t y) {
    Golden r;
    r.u16(flags).u16(placement).zeros(wide ? 256 : 128).u16(percent).zeros(6).u32(size).u16(0).u32(0).u32(x).u32(y);
    return r.b;
  };
  Golden s;
  s.u16(0).u16(0).u16(1);       // no stock texts, one row
  for (int i = 0; i < 5; ++i) s.u16(0);  // no chosen names
  // Row head: indexes 0, flags 2, the unnamed value 7, no attached items,
  // no playlist, wrap margin 150, restored.
  s.zeros(10).u16(2).zeros(10).u16(7).u16(0).u16(0xFFFF).u16(150).u16(1);
  // Links: the front side's live group with one rectangle (id 5, type 5,
  // no values of its type): edited and generated state, the end record;
  // no remembered links; the back side has no group.
  s.u16(1).u32(5).u32(5);
  s.u32(100).u32(200).u32(300).u32(400).u32(1).u16(0);  // edited
  s.u32(10).u32(20).u32(30).u32(40).u32(0).u16(0);      // generated
  s.u32(0).u32(0xFFFFFFFFu);                             // end of the live links
  s.u32(0).u32(0xFFFFFFFFu);                             // no remembered links
  s.u16(0);
  s.zeros(24);                          // the two overrides terminators
  s.u32(3).u32(1).u32(2).u32(3);        // column sets
  // Front side: no background text, no collage lists, period 0, flags 12,
  // layout placement with zoom 100, no collage, no scheme texts.
  s.u16(0).u16(0).u16(0).u16(0).u16(0);
  s.raw(sideRecord(12, 0, 100, 0, 0, 0)).zeros(16);
  s.u16(0).u16(0);
  const uint32_t key = static_cast<uint32_t>(s.b.size());
  // Field list: one text field "Title" with the value "Héllo €".
  s.u16(1);
  const size_t field = s.b.size();
  const auto name = text(u"Title", "Title", true);
  // Code page 1252: 0xE9 is U+00E9, but 0x80 is the euro sign U+20AC, so
  // an 8-bit text taken byte for byte as UTF-16 reads otherwise.
  const auto value = text(u"H\u00e9llo \u20ac", "H\xe9llo \x80", true);
  // Kind 2, no flags, a value follows, the length (filled in below), no
  // frame size or format; the name's count (u16, one byte in 8-bit
  // files) closes the head.
  s.u16(2).u16(0).u16(0).u32(0).u16(0).u16(0).u16(0);
  const uint32_t nameUnits = static_cast<uint32_t>(wide ? name.second.size() / 2 : name.second.size());
  wide ? s.u16(nameUnits) : s.u8(nameUnits);
  s.raw(name.second);
  s.raw(value.first).raw(value.second).u16(0);
  Put32(s.b, field + 6, static_cast<uint32_t>(s.b.size() - field));
  HandRow out;
  out.blockAt = s.b.size();
  // Back side, field by field: the picture's path, one collage file "c",
  // collage order {7}, no pattern, period 3, a centred picture at 80 %,
  // a collage, no scheme override, scheme "S".
  const auto path = text(u"b\u20ac.png", "b\x80.png", false);
  const auto file = text(u"c", "c", false);
  const auto scheme = text(u"S", "S", false);
  Golden collage;
  collage.u32(0x00FF00).u16(2).u16(2).u16(1).u32(0).u16(1);
  const std::vector<std::vector<uint8_t>> back = {
      path.first, path.second, Golden{}.u16(1).b, file.first, file.second, Golden{}.u16(1).b, Golden{}.u16(7).b,
      Golden{}.u16(0).b, Golden{}.u16(3).b, sideRecord(0x000D, 0x0001, 80, 0x1234, 5, 6), collage.b,
      Golden{}.u16(0).b, scheme.first, scheme.second};
  const std::vector<uint8_t> block = BackSideBlock(key, back);
  out.bytes = s.b;
  out.bytes.insert(out.bytes.end(), block.begin(), block.end());
  return out;
}

// Back sides laid out as the format has them (no length in front, each
// field its own write in the versioned block), links and field records
// built by hand: they read in UTF-16 and in 8-bit files, and the writer
// gives the UTF-16 bytes back exactly.
TEST_F(Projects, HandLaidRowsReadAndWriteInTheFormatsForm) {
  set_ = Setup("KV-DVD-A4", 0);
  ASSERT_NE(set_, nullptr);
  for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS && set_->designs[0]; ++b) set_->designs[0][b] = nullptr;
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  ASSERT_TRUE(kvos::SetAnsiCodePage(1252));
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "UTF-16" : "8-bit");
    LoadHead(8, 94, wide ? 1 : 0);
    const HandRow hand = MakeHandRow(wide);
    GXFILE f = gxOpenMem(hand.bytes.data(), static_cast<uint32_t>(hand.bytes.size()));
    ASSERT_EQ(gxSeek(f, static_cast<int64_t>(hand.blockAt), SEEK_SET), 0);
    ASSERT_EQ(gxFVBReadHeader(f, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION), 1);
    ASSERT_EQ(gxSeek(f, 0, SEEK_SET), 0);
    const int32_t read = docReadBlockRows(&doc_, f, set_, 0, 0, 8, 94);
    EXPECT_EQ(gxTell(f), static_cast<int32_t>(hand.blockAt));
    gxFVBCloseHeaders(f, MF_ROWS_FVB_ID);
    gxClose(f);
    ASSERT_EQ(read, 1);
    ASSERT_EQ(block->designCount, 1);
    const LABELDESIGNSTR& row = block->rows[0];
    EXPECT_EQ(row.unnamed2, 7);
    EXPECT_EQ(row.wrapMargin, 150);
    EXPECT_EQ(row.columnSets[2], 3);
    const auto live = Links(row.sides[0].liveLinks);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->id, 5);
    EXPECT_EQ(live[0]->edited.height, 400);
    EXPECT_EQ(live[0]->generated.x, 10);
    EXPECT_EQ(row.sides[1].liveLinks, nullptr);
    ASSERT_EQ(row.fieldCount, 1);
    EXPECT_EQ(Str(row.fields[0].name), "Title");
    EXPECT_EQ(Str(static_cast<const char16_t*>(row.fields[0].value)), "H\u00e9llo \u20ac");
    const LABELSIDESTR& back = row.sides[1];
    EXPECT_EQ(Str(back.picture.fileName), "b\u20ac.png");
    EXPECT_EQ(back.flags, 0x000D);
    EXPECT_EQ(back.scale, 80);
    EXPECT_EQ(back.zoom, 100);
    EXPECT_EQ(back.picture.dataLength, 0x1234);
    EXPECT_EQ(back.offset[0], 5);
    EXPECT_EQ(back.offset[1], 6);
    ASSERT_EQ(back.collageFileCount, 1);
    EXPECT_EQ(Str(back.collageFiles[0]), "c");
    ASSERT_EQ(back.collageOrderCount, 1);
    EXPECT_EQ(back.collageOrder[0], 7);
    EXPECT_EQ(back.collagePatternLength, 0);
    EXPECT_EQ(back.collagePeriod, 3);
    EXPECT_EQ(back.collagePresent, 1);
    EXPECT_EQ(back.collageColumns, 2);
    EXPECT_EQ(Str(back.schemeOverride), "");
    if (!wide) continue;
    // Reading chose the automatic colour scheme of each side; the names as
    // laid out go back before the row is written again.
    gxCopyString(block->rows[0].sides[0].schemeName, u"", MF_SIDE_TEXT);
    gxCopyString(block->rows[0].sides[1].schemeName, u"S", MF_SIDE_TEXT);
    // Written again: the same bytes, the block's other blocks apart.
    const std::u16string path = kvos::ToUtf16(folder_ + "/hand.bin");
    GXFILE w = gxOpen(path.c_str(), "wb");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(gxFVBCreate(w, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION), 1);
    EXPECT_EQ(docWriteBlockRows(&doc_, w, set_, 0, 0), 1);
    EXPECT_GT(gxFVBWriteHeader(w, MF_ROWS_FVB_ID), 0);
    gxClose(w);
    const std::string written = kvtest::ReadFile(folder_ + "/hand.bin");
    const std::vector<uint8_t> got(written.begin(), written.end());
    EXPECT_EQ(got, hand.bytes);
    for (size_t i = 0; i < std::min(got.size(), hand.bytes.size()); ++i)
      if (got[i] != hand.bytes[i]) {
        ADD_FAILURE() << "first difference at byte " << i << " of " << hand.bytes.size() << " (" << got.size() << " written)";
        break;
      }
  }
  LoadHead(8, 94, 1);
}

}  // namespace
