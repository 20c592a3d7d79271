// Whole documents read from a stream and freed: the seed documents of the
// document fuzz target read whole, and the damaged documents that once
// crashed, hung or leaked the reader are refused.
#include "store/docread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "canvas/objects.h"
#include "doc/pages.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "doc/layoutset.h"
#include "store/body.h"
#include "text/tests/textdoc.h"
#include "doc/document.h"
#include "gxmemman/pool.h"
#include "text/charfmt.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const auto* const g_fonts = ::testing::AddGlobalTestEnvironment(new texttest::PinnedFonts);

struct Read {
  std::unique_ptr<DOCUMENTSTR> d = std::make_unique<DOCUMENTSTR>();
  std::unique_ptr<LAYOUTSETSTR> set = std::make_unique<LAYOUTSETSTR>();
  int32_t result = -1;

  explicit Read(const std::string& file) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    docResetBodyRecordIO();
    const std::string bytes = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/fuzz/" + file);
    EXPECT_FALSE(bytes.empty()) << file;
    for (GXPOOL*& pool : d->pools) pool = vpCreatePool(0, 0, 4096, 1024, 1);
    GXFILE s = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
    result = docReadDocumentStream(d.get(), set.get(), s, u"", 1);
    gxClose(s);
  }
  ~Read() {
    docFreeDocumentContents(d.get(), set.get());
    txtFreeFontCache(d.get());
    for (GXPOOL* pool : d->pools) vpFreePool(pool);
  }
};

int32_t ObjectsOnPage(const DOCUMENTSTR* d, int32_t page) {
  int32_t n = 0;
  if (d->pages && page < d->pageCount)
    for (const OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) ++n;
  return n;
}

TEST(DocRead, SeedDocumentsReadWhole) {
  {
    Read r("corpus/document/sample");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.d->pageCount, 1);
  }
  {
    Read r("corpus/document/named-embedded");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.set->embeddedCount, 1);
  }
  {
    Read r("corpus/document/objects");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(ObjectsOnPage(r.d.get(), 0), 8);
  }
}

// Each refused without touching memory it does not own, without leaking
// what the first part of the read built, and at once.
TEST(DocRead, DamagedDocumentsAreRefused) {
  for (const char* name : {
           "refused-text-rebreak",  // text ending inside an element, rebreak flag set
           "frame-store-rereads",   // a frame's store points back at the frame; 65,535 objects
           "pages-twice",           // the pages record listed twice (an OLE object on the first)
           "page-formats-twice",    // the page-formats record listed twice
       }) {
    Read r(std::string("regressions/document/") + name);
    EXPECT_EQ(r.result, 0) << name;
    EXPECT_LE(ObjectsOnPage(r.d.get(), 0), 8) << name;
  }
}

}  // namespace
