// Journey: a design's parts through Show/Hide Items. The summer sample opens
// in its window tree; the user hides every field of the current design in
// the design parts dialog (its list's caret on the part the view stands
// on), saves and reopens: the fields' objects are gone and stay gone. Back
// in the window the fields are shown again through the dialog: their
// objects are made anew, each bound to its part; saved and reopened they
// are still bound to those parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "designs/designparts.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objmarks.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/docio.h"
#include "windows/tests/shellboard.h"

namespace {

// The objects of the view's current design (front side) that stand for a
// field: (field number, bound mark), in page order.
std::vector<std::pair<int32_t, bool>> FieldObjects(VIEWSTR* v, int32_t layout, int32_t block, int32_t design) {
  std::vector<std::pair<int32_t, bool>> out;
  LAYOUTSETSTR* set = v->document->layoutSet;
  const int32_t page = stkDesignPageIndex(set, block, design, 5, layout);
  if (page < 0 || page >= v->document->pageCount) return out;
  for (OBJECTSTR* o = v->document->pages[page].firstObject; o; o = o->next)
    if (o->layout == layout && o->block == block && o->design == design && o->fieldNumber > 0)
      out.emplace_back(o->fieldNumber, (o->designFlags & OBJMARK_BOUND) != 0);
  return out;
}

// The shown bit of each field's entry in the row (a field without an
// entry counts as shown).
std::vector<int32_t> Shown(VIEWSTR* v, int32_t layout, int32_t block, int32_t design) {
  std::vector<int32_t> out;
  LAYOUTSETSTR* set = v->document->layoutSet;
  MFDESIGNSTR* d = mfBlockDesign(set, layout, block);
  LABELDESIGNSTR* row = &mfBlock(set, layout, block)->rows[design];
  for (int32_t f = 0; d && f < d->fieldCount; ++f) {
    const MFFIELDSTR* e = mfFindFieldEntry(nullptr, &d->fields[f], row, nullptr);
    out.push_back(!e || (e->flags & MFFIELD_SHOWN) ? 1 : 0);
  }
  return out;
}

TEST(DesignPartsJourney, FieldsHiddenAndShownAgainThroughTheDialogKeepTheirBindingAfterReopening) {
  const std::string dir = kvtest::NewTempDir("designparts");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVDESIGNPARTSJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  LAYOUTSETSTR* set = tree.set;
  const int32_t layout = view->layout, block = view->block, design = view->design;
  MFDESIGNSTR* d = mfBlockDesign(set, layout, block);
  ASSERT_NE(d, nullptr);
  ASSERT_GE(d->fieldCount, 1);
  ASSERT_LE(d->fieldCount, 63);
  const auto before = FieldObjects(view, layout, block, design);
  ASSERT_FALSE(before.empty()) << "the sample's design shows fields";
  for (const auto& [field, bound] : before) EXPECT_TRUE(bound) << "field " << field;
  const int32_t part = before.front().first;

  // Every field hidden; the list opens with its caret on the view's part.
  view->field = part;
  gxTraceCapture(true);
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 0; ok"));
  SendMessage(tree.board, WM_COMMAND, 169, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  int32_t carets = 0;
  for (const std::string& line : gxTraceLines())
    if (line.find("dialog 1004: item 10 caret ") != std::string::npos && line.find("caret -1") == std::string::npos)
      ++carets;
  gxTraceCapture(false);
  EXPECT_EQ(carets, 1) << "the caret stands on a listed part";
  EXPECT_TRUE(FieldObjects(view, layout, block, design).empty());
  EXPECT_EQ(Shown(view, layout, block, design), std::vector<int32_t>(static_cast<size_t>(d->fieldCount), 0));

  const std::string path = dir + "/parts.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  {
    VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(FieldObjects(back, layout, block, design).empty()) << "hidden fields stay hidden";
    EXPECT_EQ(Shown(back, layout, block, design), std::vector<int32_t>(static_cast<size_t>(d->fieldCount), 0));
    winFreeLoadedDocument(back);
  }

  // Every field shown again: the objects are made anew, bound to their
  // parts.
  const int64_t all = (int64_t{1} << d->fieldCount) - 1;
  ASSERT_TRUE(gxScriptAdd(("dialog 1004: set 0 " + std::to_string(all) + "; ok").c_str()));
  SendMessage(tree.board, WM_COMMAND, 169, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  const auto shown = FieldObjects(view, layout, block, design);
  EXPECT_EQ(shown, before);
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(FieldObjects(back, layout, block, design), before) << "bound to the same parts after reopening";
  EXPECT_EQ(Shown(back, layout, block, design), std::vector<int32_t>(static_cast<size_t>(d->fieldCount), 1));
  winFreeLoadedDocument(back);
  kvtest::CloseShellBoard(&tree);
}

}  // namespace
