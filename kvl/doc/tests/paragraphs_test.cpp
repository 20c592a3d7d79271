// Tests of doc/paragraphs.cpp: a paragraph's text buffer grown, kept and
// shrunk as its length changes.
#include <gtest/gtest.h>

#include "doc/services.h"
#include "doc/textstore.h"
#include "store/tests/fmttest.h"

namespace {

TEST(ParagraphText, BufferGrowthAndShrink) {
  fmttest::Doc doc;
  PARAGRAPHSTR* p = docNewParagraph(doc.get(), 10, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->flags, PF_NEW_MARKS);
  EXPECT_EQ(p->length, 10);
  const uint32_t first = docParaCapacity(p);
  ASSERT_GE(first, 11u);
  // Past the buffer: length x 2 + 34 bytes, 16 spare units.
  const uint32_t grown = first + 5;
  ASSERT_EQ(docSetParaLength(p, grown), 1);
  const uint32_t capacity = docParaCapacity(p);
  EXPECT_GE(capacity, grown + 17);
  for (uint32_t i = 0; i < capacity; ++i) p->text[i] = u'x';
  GXCHAR* buffer = p->text;
  p->flags = 0;
  // Within the buffer: the buffer stays, the units after the text are zeroed.
  ASSERT_EQ(docSetParaLength(p, grown + 2), 1);
  EXPECT_EQ(p->text, buffer);
  EXPECT_EQ(p->flags, PF_NEW_MARKS);
  EXPECT_EQ(p->text[grown + 1], u'x');
  for (uint32_t i = grown + 2; i < capacity; ++i) EXPECT_EQ(p->text[i], 0) << i;
  ASSERT_EQ(docSetParaLength(p, 3), 1);
  EXPECT_EQ(p->length, 3);
  EXPECT_EQ(p->text[2], u'x');
  EXPECT_EQ(p->text[3], 0);
  EXPECT_LT(docParaCapacity(p), capacity);
  EXPECT_EQ(docSetParaLength(p, 0x10000), 0);
  EXPECT_EQ(p->length, 3);
  docFreeParagraph(doc.get(), p, 0);
}

}  // namespace
