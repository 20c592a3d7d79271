// A whole document through the container and the body: format tables of
// every kind and a main text of several paragraphs are written, read back
// and written again byte for byte.
#include <gtest/gtest.h>

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "sampledoc.h"
#include "text/tests/textdoc.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// The sample's face is the built-in test face; only it and the packaged
// faces are installed, so reading marks nothing for reformatting.
const auto* const g_fonts = ::testing::AddGlobalTestEnvironment(new texttest::PinnedFonts);

using sampledoc::Bytes;

class DocFile : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    docResetBodyRecordIO();
  }
  void TearDown() override {
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
};

TEST_F(DocFile, WrittenReadBackAndWrittenAgainByteForByte) {
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  const Bytes first = sampledoc::WriteContainer(&doc.d);
  ASSERT_FALSE(first.empty());

  sampledoc::Document back;
  ASSERT_TRUE(sampledoc::ReadContainer(&back.d, first));
  // What came back.
  EXPECT_EQ(back.d.colours.count, 17);
  EXPECT_EQ(back.d.fonts.count, 2);
  EXPECT_EQ(back.d.charFormats.count, 4);
  EXPECT_EQ(back.d.charFormats.entries[3].freeMark, 255);  // nothing used it: written free
  EXPECT_EQ(back.d.paraFormats.count, 2);
  EXPECT_EQ(back.d.paraStyles.count, 2);
  EXPECT_EQ(back.d.charStyles.count, 1);
  EXPECT_EQ(back.d.tabLists.count, 2);
  EXPECT_EQ(back.d.tabLists.entries[1].stops[1].position, 4320);
  EXPECT_EQ(back.d.bullets.count, 2);
  EXPECT_EQ(back.d.paraBorders.count, 2);
  EXPECT_EQ(back.d.cellBorders.count, 2);
  EXPECT_EQ(back.d.pageFormats.count, 1);
  EXPECT_EQ(back.d.sectionFormats.count, 1);
  EXPECT_EQ(back.d.pageCount, 1);
  ASSERT_NE(back.d.mainText, nullptr);
  int paragraphs = 0;
  for (PARAGRAPHSTR* p = back.d.mainText->first; p; p = p->next) ++paragraphs;
  EXPECT_EQ(paragraphs, 4);
  EXPECT_EQ(std::u16string(back.d.mainText->first->text, back.d.mainText->first->length), u"Summer Mix");
  EXPECT_EQ(std::u16string(back.d.path), u"/home/user/Labels/summer.kvd");
  EXPECT_EQ(back.d.flags & 0x4000, 0u);  // nothing asks for reformatting

  const Bytes second = sampledoc::WriteContainer(&back.d);
  ASSERT_EQ(second.size(), first.size());
  EXPECT_TRUE(second == first);
  for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
    if (first[i] != second[i]) {
      ADD_FAILURE() << "first difference at byte " << i;
      break;
    }
  }

  // The unused character format is the first slot reused after reading.
  sampledoc::Document probe;
  ASSERT_TRUE(sampledoc::ReadContainer(&probe.d, first));
  CHARFMTSTR fresh = probe.d.charFormats.entries[0];
  fresh.size = 333;
  EXPECT_EQ(txtAddCharFormat(&probe.d, &fresh, -1), 3);
  EXPECT_EQ(probe.d.charFormats.count, 4);
}

TEST_F(DocFile, TruncatedDocumentsAreRefusedCleanly) {
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  const Bytes full = sampledoc::WriteContainer(&doc.d);
  ASSERT_FALSE(full.empty());
  // Cut inside the body and inside the header of the versioned block.
  for (size_t n = 380; n < full.size(); n += 7) {
    SCOPED_TRACE(n);
    gxScriptClear();
    gxScriptAdd("box * -> 1");
    sampledoc::Document cut;
    EXPECT_FALSE(sampledoc::ReadContainer(&cut.d, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n))));
    gxScriptClear();
  }
}

TEST_F(DocFile, CorruptedBytesNeverCrashTheReader) {
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  const Bytes full = sampledoc::WriteContainer(&doc.d);
  ASSERT_FALSE(full.empty());
  // Every byte of the head, directory and body changed in turn (two ways):
  // the reader accepts or refuses, and never reads outside what it holds
  // (run under the address sanitizer).
  int refused = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    for (uint8_t x : {0xFF, 0x80}) {
      Bytes bad = full;
      bad[i] ^= x;
      gxScriptClear();
      for (int k = 0; k < 4; ++k) gxScriptAdd("box * -> 1");
      sampledoc::Document back;
      if (!sampledoc::ReadContainer(&back.d, bad)) ++refused;
    }
  }
  gxScriptClear();
  EXPECT_GT(refused, 0);
}

int32_t FailingWriter(DOCUMENTSTR*, GXFILE) { return 0; }

TEST_F(DocFile, AFailedSaveTakesTheFreeMarksAwayAgain) {
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  // The paragraph-format record fails after the styles, pages and text
  // have cleared the marks of what they use: every mark must go.
  docBodyRecordIO(DOCREC_PARAFMTS)->write = FailingWriter;
  EXPECT_TRUE(sampledoc::WriteContainer(&doc.d).empty());
  docResetBodyRecordIO();
  for (int32_t i = 0; i < doc.d.charFormats.count; ++i) EXPECT_NE(doc.d.charFormats.entries[i].freeMark, 255) << i;
  for (int32_t i = 0; i < doc.d.fonts.count; ++i) EXPECT_EQ(doc.d.fonts.entries[i].flags & 0x80, 0) << i;
  for (int32_t i = 0; i < doc.d.paraFormats.count; ++i) EXPECT_EQ(doc.d.paraFormats.entries[i].flags & 0x8000, 0);
  for (int32_t i = 0; i < doc.d.cellBorders.count; ++i) EXPECT_EQ(doc.d.cellBorders.entries[i].freeWord, 0) << i;
  // And the next save succeeds with the same bytes as a fresh document's.
  sampledoc::Document fresh;
  ASSERT_TRUE(sampledoc::Build(&fresh.d));
  EXPECT_TRUE(sampledoc::WriteContainer(&doc.d) == sampledoc::WriteContainer(&fresh.d));
}

}  // namespace
