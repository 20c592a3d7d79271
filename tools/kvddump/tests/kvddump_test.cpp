// The listing of the sample document, and damaged files listed without
// harm.
#include <gtest/gtest.h>

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvddump.h"
#include "kvtest.h"
#include "sampledoc.h"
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

// samples/sample.kvd is the sample as kvdsample writes it; a change of any
// record's bytes shows here first (run kvdsample to write it anew).
TEST(Kvddump, CheckedInSampleIsTheSampleWrittenNow) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  sampledoc::Bytes bytes = sampledoc::WriteContainer(&doc.d);
  const std::string stored = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/sample.kvd");
  const sampledoc::Bytes want(stored.begin(), stored.end());
  ASSERT_EQ(want.size(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (want[i] != bytes[i]) {
      ADD_FAILURE() << "first difference at byte " << i;
      break;
    }
  }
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
