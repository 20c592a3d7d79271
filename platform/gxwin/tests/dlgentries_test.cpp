// Entry looks of list items: kept per item and entry, cleared with the
// item's list or its dialog's items.
#include "gxwin/dlgentries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

TEST(DlgEntryLooks, KeptPerEntryUntilClearedOrFreed) {
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(2, sizeof(GXGENDIALOGSTR)));
  ASSERT_NE(items, nullptr);
  const GXDLGENTRYLOOKS heading{0, GX_DLGENTRY_OPTION_PLAIN, GX_DLGENTRY_HEADING, nullptr};
  const GXDLGENTRYLOOKS playlist{1340, 0, 0, nullptr};
  ASSERT_EQ(gxDlgSetEntryLooks(&items[0], 0, &heading), 1);
  ASSERT_EQ(gxDlgSetEntryLooks(&items[0], 3, &playlist), 1);
  ASSERT_EQ(gxDlgSetEntryLooks(&items[1], 0, &playlist), 1);
  EXPECT_EQ(gxDlgSetEntryLooks(&items[0], -1, &playlist), 0);
  EXPECT_EQ(gxDlgSetEntryLooks(nullptr, 0, &playlist), 0);
  EXPECT_EQ(gxDlgSetEntryLooks(&items[0], 1, nullptr), 0);
  struct Case {
    int item, entry;
    BOOL found;
    int32_t picture;
    uint32_t option;
    uint16_t flags;
  } const cases[] = {{0, 0, 1, 0, 2, 1}, {0, 3, 1, 1340, 0, 0}, {0, 1, 0, 0, 0, 0}, {1, 0, 1, 1340, 0, 0}};
  for (const Case& c : cases) {
    GXDLGENTRYLOOKS l{7, 7, 7, nullptr};
    EXPECT_EQ(gxDlgGetEntryLooks(&items[c.item], c.entry, &l), c.found) << c.item << "/" << c.entry;
    EXPECT_EQ(l.picture, c.picture);
    EXPECT_EQ(l.option, c.option);
    EXPECT_EQ(l.flags, c.flags);
  }
  // A list filled anew forgets its rows' looks, not another item's.
  gxDlgClearEntryLooks(&items[0]);
  GXDLGENTRYLOOKS l{};
  EXPECT_EQ(gxDlgGetEntryLooks(&items[0], 0, &l), 0);
  EXPECT_EQ(gxDlgGetEntryLooks(&items[1], 0, &l), 1);
  // The dialog's items freed: their looks go with them (asked by the
  // address they had, which is only compared).
  const auto second = reinterpret_cast<uintptr_t>(&items[1]);
  gxFreeDialogData(items, 2);
  EXPECT_EQ(gxDlgGetEntryLooks(reinterpret_cast<const GXGENDIALOGSTR*>(second), 0, &l), 0);
}

}  // namespace
