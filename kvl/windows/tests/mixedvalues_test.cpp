// Mixed-value summaries: folding records into a summary marks the fields
// that differ with the mark of their width, a field once mixed stays so,
// fills set every mark, and applying a summary skips mixed fields. The
// barcode copy maps its colours only into another document.
#include "windows/mixedvalues.h"

#include <gtest/gtest.h>

#include <vector>

#include "canvas/objtypes.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "text/tests/textdoc.h"

namespace {

// The 16-bit folds differ only in their mark.
struct WordFold {
  const char* name;
  int32_t (*mark)(const int16_t*, int16_t*, int32_t);
  void (*fill)(int16_t*, int32_t);
  int16_t mixed;
};

TEST(MixedValues, SixteenBitFoldsMarkOnlyDifferingFields) {
  const WordFold folds[] = {
      {"words", winMarkMixedWords, winFillMixedWords, static_cast<int16_t>(0x8000)},
      {"shorts", winMarkMixedShorts, winFillMixedShorts, static_cast<int16_t>(0x8000)},
      {"shorts -1", winMarkMixedShortsM1, winFillMinusOne, -1},
  };
  for (const WordFold& f : folds) {
    SCOPED_TRACE(f.name);
    int16_t summary[4] = {10, 20, 30, 40};
    const int16_t same[4] = {10, 20, 30, 40};
    EXPECT_EQ(f.mark(same, summary, 4), 0);
    EXPECT_EQ(summary[1], 20);
    const int16_t other[4] = {10, 21, 30, 41};
    EXPECT_EQ(f.mark(other, summary, 4), 1);
    EXPECT_EQ(summary[0], 10);
    EXPECT_EQ(summary[1], f.mixed);
    EXPECT_EQ(summary[3], f.mixed);
    // Mixed stays mixed, even against a record that holds the old value,
    // and folding it again reports no new mixed field.
    EXPECT_EQ(f.mark(same, summary, 4), 0);
    EXPECT_EQ(summary[1], f.mixed);
    // n = 0 touches nothing.
    const int16_t far[4] = {1, 2, 3, 4};
    EXPECT_EQ(f.mark(far, summary, 0), 0);
    EXPECT_EQ(summary[0], 10);
    int16_t filled[3] = {1, 2, 3};
    f.fill(filled, 2);
    EXPECT_EQ(filled[0], f.mixed);
    EXPECT_EQ(filled[1], f.mixed);
    EXPECT_EQ(filled[2], 3);
  }
}

TEST(MixedValues, RectPointsAndBytes) {
  int16_t rect[5] = {1, 2, 3, 4, 5};
  const int16_t r2[5] = {1, 2, 3, 9, 9};
  EXPECT_EQ(winMarkMixedRect(r2, rect), 1);
  EXPECT_EQ(rect[3], static_cast<int16_t>(0x8000));
  EXPECT_EQ(rect[4], 5);  // a rectangle is four values

  // Points are pairs: n = 1 folds two 32-bit values.
  int32_t points[4] = {100, 200, 300, 400};
  const int32_t p2[4] = {100, 201, 301, 401};
  EXPECT_EQ(winMarkMixedPoints(p2, points, 1), 1);
  EXPECT_EQ(points[0], 100);
  EXPECT_EQ(points[1], static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(points[2], 300);
  winFillMixedPoints(points, 2);
  for (int32_t v : points) EXPECT_EQ(v, static_cast<int32_t>(0x80000000u));

  uint8_t bytes[3] = {7, 8, 9};
  const uint8_t b2[3] = {7, 0, 9};
  EXPECT_EQ(winMarkMixedBytes(b2, bytes, 3), 1);
  EXPECT_EQ(bytes[1], 255);
  EXPECT_EQ(bytes[2], 9);
  winFillMixedBytes(bytes, 1);
  EXPECT_EQ(bytes[0], 255);
}

TEST(MixedValues, LineSpecFoldsByKind) {
  struct Case {
    const char* name;
    BORDERLINESTR summary, record, expected;
    int32_t changed;
  };
  const uint16_t M = 0x8000;
  const Case cases[] = {
      // A record without a line folds its kind only.
      {"no line", {1, 4, {17, 0, 0}}, {0, 9, {50, 50, 50}}, {3, 4, {17, 0, 0}}, 1},
      // A single line folds colour and first width, not the others.
      {"single", {1, 4, {17, 5, 5}}, {1, 6, {33, 9, 9}}, {1, 255, {M, 5, 5}}, 1},
      // A double line folds all three widths.
      {"double", {2, 4, {17, 5, 5}}, {2, 4, {17, 6, 5}}, {2, 4, {17, M, 5}}, 1},
      {"same", {2, 4, {17, 5, 5}}, {2, 4, {17, 5, 5}}, {2, 4, {17, 5, 5}}, 0},
      // An already mixed kind stays 3.
      {"mixed kind", {3, 4, {17, 5, 5}}, {1, 4, {17, 5, 5}}, {3, 4, {17, 5, 5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BORDERLINESTR s = c.summary;
    EXPECT_EQ(winMarkMixedLineSpec(&c.record, &s), c.changed);
    EXPECT_EQ(s.kind, c.expected.kind);
    EXPECT_EQ(s.color, c.expected.color);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.width[i], c.expected.width[i]) << i;
  }
}

TEST(MixedValues, FlagGroupsAndApplyingASummary) {
  // Two groups: bits 0x3 (mixed bit 0x100) and 0x30 (mixed bit 0x200).
  const uint16_t masks[2] = {0x3, 0x30};
  const uint16_t mixedBits[2] = {0x100, 0x200};
  EXPECT_EQ(winMarkMixedFlags(0x11, 0x11, masks, mixedBits, 2), 0x11u);
  EXPECT_EQ(winMarkMixedFlags(0x12, 0x11, masks, mixedBits, 2), 0x111u);
  EXPECT_EQ(winMarkMixedFlags(0x21, 0x11, masks, mixedBits, 2), 0x211u);
  // Applying: a mixed group keeps the record's bits, the other takes the
  // summary's; bits outside every group stay the record's.
  EXPECT_EQ(winApplyUnmixedFlags(0x112, 0x8021, masks, mixedBits, 2), 0x8011u);
  EXPECT_EQ(winApplyUnmixedFlags(0x312, 0x8021, masks, mixedBits, 2), 0x8021u);
  EXPECT_EQ(winApplyUnmixedFlags(0x012, 0x8021, masks, mixedBits, 0), 0x8021u);

  const int16_t M = static_cast<int16_t>(0x8000);
  const int16_t summary[3] = {5, M, 7};
  int16_t record[3] = {1, 2, 3};
  winCopyWords(summary, record, 3);
  EXPECT_EQ(record[0], 5);
  EXPECT_EQ(record[1], 2);
  EXPECT_EQ(record[2], 7);
  int16_t record2[3] = {1, 2, 3};
  winCopyShorts(summary, record2, 2);
  EXPECT_EQ(record2[0], 5);
  EXPECT_EQ(record2[2], 3);
  const uint8_t sb[2] = {255, 4};
  uint8_t rb[2] = {1, 2};
  winApplyUnmixedBytes(sb, rb, 2);
  EXPECT_EQ(rb[0], 1);
  EXPECT_EQ(rb[1], 4);
}

void SetColours(DOCUMENTSTR* d, const std::vector<std::pair<std::u16string, uint32_t>>& colours) {
  auto* t = static_cast<GXCOLORTAB*>(
      vpAlloc(d->pools[0], static_cast<uint32_t>(colours.size() + 1) * sizeof(GXCOLORTAB)));
  for (size_t i = 0; i < colours.size(); ++i) {
    t[i] = GXCOLORTAB{};
    for (size_t k = 0; k < colours[i].first.size() && k < 29; ++k) t[i].name[k] = colours[i].first[k];
    t[i].rgb = colours[i].second;
  }
  d->colours.entries = t;
  d->colours.count = static_cast<int32_t>(colours.size());
}

TEST(MixedValues, BarcodeCopyMapsColoursOnlyAcrossDocuments) {
  texttest::Doc a, b;
  SetColours(a.get(), {{u"Black", 0}, {u"Rust", 0x2040A0}});
  SetColours(b.get(), {{u"Black", 0}, {u"Sea", 0x804000}});
  auto* code = static_cast<BARCODESTR*>(objAllocate(a.get(), OBJ_BARCODE));
  ASSERT_NE(code, nullptr);
  code->shade = SHADESTR{0, 1, 100, 100, 1, 0};
  static char16_t text[] = u"123456";
  code->text = text;
  OBJECTSTR dummy{};
  code->next = code->previous = &dummy;
  code->x = 1200;

  auto* same = static_cast<BARCODESTR*>(winCloneObjectToDoc(a.get(), a.get(), code));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->shade.color1, 1);
  EXPECT_EQ(same->x, 1200);
  EXPECT_EQ(same->next, nullptr);
  EXPECT_EQ(same->previous, nullptr);
  ASSERT_NE(same->text, nullptr);
  EXPECT_NE(same->text, code->text);
  EXPECT_EQ(std::u16string(same->text), u"123456");

  auto* other = static_cast<BARCODESTR*>(winCloneObjectToDoc(a.get(), b.get(), code));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->shade.color1, 2);  // "Rust" appended to the target's table
  EXPECT_EQ(b->colours.count, 3);
  EXPECT_EQ(code->shade.color1, 1);   // the source keeps its index

  // Only barcodes are copied.
  OBJECTSTR* frame = objAllocate(a.get(), OBJ_TEXTFRAME);
  EXPECT_EQ(winCloneObjectToDoc(a.get(), b.get(), frame), nullptr);
  code->text = nullptr;
}

}  // namespace
