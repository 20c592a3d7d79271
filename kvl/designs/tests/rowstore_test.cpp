// Design rows: a project of three layouts on shipped stocks set up
// headless, its rows written through the row writer and read back equal;
// damaged and truncated rows refused with the read error and nothing kept;
// copies and releases of rows with their lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "designtest.h"
#include "doc/objects.h"
#include "gxmemman/fvb.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "store/fmtrecords.h"
#include "store/fmttables.h"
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
    const MFOVERRIDESTR* y = ob[ob.size() - 1 - i];  // read at the head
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
    folder_ = kvtest::NewTempDir();
  }
  void TearDown() override {
    if (set_) {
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
  // Writes every block of every layout; the versioned block follows.
  std::vector<uint8_t> WriteAll(size_t* blockAt) {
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
  // side's scheme text "dark" once per row (the back side has none).
  size_t darks = 0;
  const std::u16string dark = u"dark";
  for (size_t i = 0; i + 8 <= blockAt; ++i)
    if (std::memcmp(bytes.data() + i, dark.data(), 8) == 0) ++darks;
  EXPECT_EQ(darks, static_cast<size_t>(seed));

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

  // The back side lies in the versioned block behind its length; each
  // write there is keyed by the stream position (the same for both). The
  // side opens with its background text, then the collage file count.
  const size_t back = Find(bytes, Counted(u"/pictures/back.png", false), blockAt);
  ASSERT_NE(back, std::string::npos);
  ASSERT_EQ(Get32(bytes, back - 4), Get32(bytes, back - 12));
  const size_t lengthAt = back - 8;
  const uint32_t backLength = Get32(bytes, lengthAt);
  ASSERT_GT(backLength, 286u);
  ASSERT_LT(backLength, 2000u);
  const size_t collageFiles = back + 2 + 2 * 18;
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
      {"back side longer than the versioned block holds", lengthAt, backLength + 64, 4},
      {"back side length past the limit", lengthAt, 0xFFFFFFF0u, 4},
      {"back side shorter than its side record", lengthAt, backLength - 40, 4},
      {"back side collage files that cannot be there", collageFiles, 0x7FFF, 2},
      {"field count past the bytes left", field - 2, 0xFFFF, 2},
      {"field length shorter than its head and name", field + 6, 20, 4},
      {"field length past the stream", field + 6, 0x00FFFFFF, 4},
      {"field without a name", field + 16, 0, 2},
      {"field name past 260 characters", field + 16, 300, 2},
      {"link of an unknown object type", link + 4, 13, 4},
      {"link of the unused object type", link + 4, 9, 4},
      {"link of type -1 that is no end record", link + 4, 0xFFFFFFFFu, 4},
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
