// The focus a data-driven dialog keeps among its controls: one control of
// the dialog at a time, none for a control the dialog does not have, each
// dialog its own, gone with the dialog's items.
#include "gxwin/dlgfocus.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "gxwin/gxwin.h"

namespace {

// Items as the dialog service hands them out (freed by gxFreeDialogData).
GXGENDIALOGSTR* Items(std::initializer_list<int32_t> controls) {
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(controls.size(), sizeof(GXGENDIALOGSTR)));
  int32_t i = 0;
  for (const int32_t c : controls) items[i++].control = c;
  return items;
}

TEST(DialogFocus, OneControlOfTheDialogAtATime) {
  GXGENDIALOGSTR* a = Items({10, 25, 35});
  GXGENDIALOGSTR* b = Items({25, 40});
  EXPECT_EQ(gxGetGenDlgFocus(a), 0) << "nobody has it at first";
  const struct {
    GXGENDIALOGSTR* items;
    int32_t count, control;
    BOOL given;
    int32_t wantA, wantB;
  } steps[] = {
      {a, 3, 25, 1, 25, 0},
      {a, 3, 35, 1, 35, 0},         // taken from 25
      {a, 3, 40, 0, 35, 0},         // a control of another dialog
      {a, 2, 35, 0, 35, 0},         // past the count given
      {b, 2, 40, 1, 35, 40},        // each dialog its own
      {nullptr, 3, 25, 0, 35, 40},  // no items
      {b, 0, 25, 0, 35, 40},        // no count
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.control);
    EXPECT_EQ(gxSetGenDlgFocus(s.items, s.count, s.control), s.given);
    EXPECT_EQ(gxGetGenDlgFocus(a), s.wantA);
    EXPECT_EQ(gxGetGenDlgFocus(b), s.wantB);
  }
  const GXGENDIALOGSTR* gone = a;
  gxFreeDialogData(a, 3);
  EXPECT_EQ(gxGetGenDlgFocus(gone), 0) << "freed with the items";
  EXPECT_EQ(gxGetGenDlgFocus(b), 40);
  gxFreeDialogData(b, 2);
}

}  // namespace
