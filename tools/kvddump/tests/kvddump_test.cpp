// The listing of the sample document, and damaged files listed without
// harm.
#include <gtest/gtest.h>
#include <unistd.h>

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvddump.h"
#include "kvtest.h"
#include "sampledoc.h"
#include "sampleproject.h"
#include "text/tests/textdoc.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// Only the packaged faces and the built-in test face are installed.
const auto* const g_fonts = ::testing::AddGlobalTestEnvironment(new texttest::PinnedFonts);

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Kvddump, ListsHeadDirectorySlotsAndTables) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  sampledoc::Bytes bytes = sampledoc::WriteContainer(&doc.d);
  ASSERT_FALSE(bytes.empty());
  std::string out;
  ASSERT_TRUE(kvddump::Dump("sample.kvd", bytes, &out));
  for (const char* line : {
           "head: magic 0xFF004342 kind 18 version 8.94 version header at 12",
           "version header: 8.94 entries 2 encoding 1 reserved 00 00 00 00",
           "  [0] section 11 body",
           "body at 368: magic 0x3141592D version 8.3 entries 20 encoding 1",
           "  [ 0] type  0 fonts                length     0 offset       0  (empty)",
           "  [16] type 31 document path        length    29",
           "\"/home/user/Labels/summer.kvd\"",
           "  [18] type 15 printer name         length     8",
           "colours (17):",
           "fonts (2):",
           "  3 style 0 font 0 size 400",
           "(free)",
           "tab lists (2):",
           "main text: 4 paragraphs, 1 layout entries",
           "\"Summer Mix\"",
       }) {
    EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
  }
}

// samples/summer.kvd is the sample project as `kvproject make` writes it;
// a change of any record's bytes shows here first (run
// `build/default/bin/kvproject make samples/summer.kvd` to write it anew).
// Its listing names every section, its preview picture among them.
TEST(Kvddump, CheckedInSampleIsTheSampleProjectWrittenNow) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("sample");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const int32_t written = sampleproject::WriteSample(u"summer.kvd");
  ASSERT_EQ(chdir(here), 0);
  ASSERT_EQ(written, 1);
  const std::string made = kvtest::ReadFile(dir + "/summer.kvd");
  const std::string stored = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd");
  ASSERT_EQ(stored.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    if (stored[i] != made[i]) {
      ADD_FAILURE() << "first difference at byte " << i;
      break;
    }
  }
  std::string out;
  ASSERT_TRUE(kvddump::Dump("summer.kvd", std::vector<uint8_t>(stored.begin(), stored.end()), &out));
  for (const char* line : {"section 19 stock", "section 29 versioned data blocks", "section 18 document name",
                           "section 30 pictures", "section 11 body", "section 12 layouts",
                           "section 26 embedded stocks", "section 27 information XML",
                           // the picture a save gives it: the desktop's thumbnail
                           "section 32 compressed preview"})
    EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
}

// Long lines are listed whole, not cut at a buffer's end.
TEST(Kvddump, LongLinesAreNotCut) {
  const std::string name = "/" + std::string(900, 'n') + ".kvd";
  std::string out;
  EXPECT_FALSE(kvddump::Dump(name, {}, &out));
  EXPECT_TRUE(Has(out, "file " + name + ": 0 bytes\n")) << out;
}

TEST(Kvddump, DamagedFilesAreListedWithoutHarm) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  sampledoc::Bytes bytes = sampledoc::WriteContainer(&doc.d);
  for (size_t n = 0; n < bytes.size(); n += 11) {
    std::string out;
    kvddump::Dump("cut", sampledoc::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)), &out);
    EXPECT_FALSE(out.empty());
  }
  gxScriptClear();
}

}  // namespace

// Listing a document reads its pages' objects (an OLE object's bytes, an
// embedded picture, tables and text frames among them): they are freed
// with the listing, which the leak check of this build sees.
TEST(Kvddump, ListingADocumentWithObjectsFreesThem) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string bytes = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/fuzz/corpus/document/objects");
  ASSERT_FALSE(bytes.empty());
  std::string out;
  ASSERT_TRUE(kvddump::Dump("objects", std::vector<uint8_t>(bytes.begin(), bytes.end()), &out));
  EXPECT_TRUE(Has(out, "   0 top 0 objects 8 value 0")) << out;
}
