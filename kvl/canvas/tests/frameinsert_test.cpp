// New text frames: the text-frame tool's drag makes one only when it is
// wider and higher than one unit, with the caret in it; a frame inserted
// with a text from a reversed rectangle fits that text and has it all
// selected.
#include <gtest/gtest.h>

#include <string>

#include "canvas/frameinsert.h"
#include "canvas/objtrack.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "gxwin/gxwin.h"
#include "painttest.h"
#include "text/framestore.h"

using namespace painttest;

namespace {

const char* const kPage = "pages 6000 6000 0\npara : main\n";

struct FramePage : Page {
  FramePage() : Page(kPage) {
    view.currentPage = 0;
    view.toolMode = 6;
    gxClearUndo(nullptr);
  }
  ~FramePage() {
    gxClearUndo(nullptr);
    view.editStore = nullptr;
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME) txtFreeStore(static_cast<TEXTFRAMESTR*>(o)->store);
    d->pages[0].firstObject = nullptr;
  }
};

TEST(FrameInsert, TheFrameToolMakesAFrameOfADragWiderAndHigherThanAUnit) {
  const struct {
    const char* what;
    RECT drag;
    int32_t made;
  } cases[] = {
      {"one unit wide", {1000, 1000, 1001, 2000}, 0},
      {"one unit high", {1000, 1000, 2000, 1001}, 0},
      {"nothing at all", {1000, 1000, 1000, 1000}, 0},
      {"two units each way", {1000, 1000, 1002, 1002}, 1},
      {"a frame", {1000, 1000, 3000, 2000}, 1},
  };
  for (const auto& c : cases) {
    FramePage p;
    DRAGSTATESTR* g = viewDragState();
    g->dragRect[0] = c.drag.left;
    g->dragRect[1] = c.drag.top;
    g->dragRect[2] = c.drag.right;
    g->dragRect[3] = c.drag.bottom;
    g->page = 0;
    EXPECT_EQ(txtFrameToolDrag(p.d, &p.view), c.made) << c.what;
    OBJECTSTR* o = p.d->pages[0].firstObject;
    if (!c.made) {
      EXPECT_EQ(o, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(o, nullptr) << c.what;
    ASSERT_EQ(o->type, OBJ_TEXTFRAME) << c.what;
    auto* f = static_cast<TEXTFRAMESTR*>(o);
    EXPECT_EQ(o->x + f->content.x, c.drag.left) << c.what;
    EXPECT_EQ(o->y + f->content.y, c.drag.top) << c.what;
    EXPECT_EQ(f->content.width, c.drag.right - c.drag.left) << c.what;
    EXPECT_EQ(f->content.height, c.drag.bottom - c.drag.top) << c.what;
    EXPECT_EQ(p.view.editStore, f->store) << c.what;
    EXPECT_EQ(p.view.toolMode, 1) << c.what;
    EXPECT_EQ(p.view.currentObject, o) << c.what;
    EXPECT_EQ(p.view.selectionMode, 0) << c.what;
    EXPECT_EQ(p.d->modified, 1) << c.what;
  }
}

// Right = left - 1320 and bottom = top - 2000 ask for a frame that grows
// with its text up to 1320 x 2000: four characters of the test face (50
// wide, lines 100 high) make it 200 x 100, and the text is selected.
TEST(FrameInsert, AFrameInsertedWithItsTextFitsItAndSelectsIt) {
  FramePage p;
  const RECT r{1000, 1000, 1000 - 1320, 1000 - 2000};
  const GXCHAR text[] = {u'a', u'b', u'c', u'd'};
  TEXTFRAMESTR* f = nullptr;
  ASSERT_EQ(txtInsertTextFrame(p.d, &p.view, &r, 0, 0, 1, 0, 0, text, 4, &f), 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(p.d->pages[0].firstObject, f);
  EXPECT_EQ(f->widthMode & 7, 1);
  EXPECT_EQ(f->attrWords[1], 1320);
  EXPECT_EQ(f->heightMode & 7, 1);
  EXPECT_EQ(f->attrWords[3], 2000);
  ASSERT_NE(f->store->first, nullptr);
  EXPECT_EQ(std::u16string(f->store->first->text, f->store->first->length), u"abcd");
  EXPECT_EQ(f->content.width, 200);
  EXPECT_EQ(f->content.height, 100);
  EXPECT_EQ(p.view.editStore, f->store);
  EXPECT_EQ(p.view.selectionMode, 1);
  EXPECT_EQ(p.view.selEnds[SELEND_ANCHOR].position.offset + p.view.selEnds[SELEND_CARET].position.offset, 4);
}

}  // namespace
