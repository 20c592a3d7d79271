// Freeing text stores while the layout machine knows them.
#include <gtest/gtest.h>

#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "text/framestore.h"
#include "text/layout.h"
#include "text/textstore.h"
#include "textdoc.h"
#include "win32/wintypes.h"

// A store freed right after the layout machine was loaded with it (an
// object deleted while its text waited for layout, and later freed with
// its undo step): nothing may keep the store, or the next dequeue of the
// document reads the freed record.
TEST(FreeStore, TheLayoutMachineForgetsAFreedStore) {
  texttest::Doc doc;
  auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(doc->pools[0], sizeof(TEXTSTORESTR)));
  ASSERT_NE(store, nullptr);
  const RECT area{0, 0, 2400, 1200};
  ASSERT_EQ(txtInitStore(doc.get(), store, TS_KIND_FRAME, &area, 1, nullptr, 0), 1);
  txtInvalidateFrom(store, nullptr, 1);
  ASSERT_EQ(txtLayoutState()->store, store);
  txtFreeStore(store);
  EXPECT_EQ(txtLayoutState()->store, nullptr);
  EXPECT_EQ(doc->waitingStore, nullptr);
  txtDequeueDocument(doc.get());
}
