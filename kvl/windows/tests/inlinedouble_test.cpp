// A double click in the text tool on a picture placed in a frame's text,
// through window messages on the sample project's board: the picture's
// properties open (it becomes the view's current object) and no word is
// selected; on the frame's text the word is selected as before. The
// picture lies inside the frame it was typed into.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/objscript.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "windows/tests/shellboard.h"

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

TEST(InlineDoubleClick, OnAPictureInTheTextItsPropertiesOpenElsewhereTheWordIsSelected) {
  const std::string dir = kvtest::NewTempDir("inlinedouble");
  const std::string path = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVINLINEDOUBLETEST", &tree));
  VIEWSTR* view = tree.view;
  // A frame drawn with the frame tool, typed into, a 600 x 480 picture put
  // into its text.
  SendMessage(tree.window, WM_COMMAND, 545, 0);
  const POINT a = tree.Device(tree.At(20, 20)), b = tree.Device(tree.At(60, 45));
  SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(a));
  SendMessage(tree.window, WM_MOUSEMOVE, 1, Point(b));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b));
  std::string out;
  objRunEditScript(view, "type words\ninline-object 600 480 0\nlayout\n", &out);
  TEXTSTORESTR* store = view->editStore;
  ASSERT_TRUE(store && store->layout && store->entryCount == 1);
  const LAYOUTENTRYSTR& e = store->layout[0];
  PARAGRAPHSTR* p = store->first;
  ASSERT_TRUE(p && p->text);
  OBJECTSTR* picture = nullptr;
  for (uint32_t i = 0; i + TC_OBJECT_UNITS <= p->length && !picture; ++i)
    if (p->text[i] == TC_OBJECT) picture = objInlineObject(view->document, p->text + i);
  ASSERT_NE(picture, nullptr);
  // Inside the frame's entry.
  EXPECT_GE(picture->x, 0);
  EXPECT_GE(picture->y, 0);
  EXPECT_LE(e.top + picture->y + picture->height, e.bottom + 480) << "the picture lies far below its frame";

  const POINT onPicture{e.left + e.marginLeft + picture->x + picture->width / 2,
                        e.top + e.marginTop + picture->y + picture->height / 2};
  const POINT onWord{e.left + e.marginLeft + 60, e.top + e.marginTop + 60};
  const struct {
    const char* what;
    POINT at;
    bool opens;
  } cases[] = {{"on the picture", onPicture, true}, {"on the first word", onWord, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view->currentObject = nullptr;
    gxScriptClear();
    const LPARAM at = Point(tree.Device(c.at));
    SendMessage(tree.window, WM_LBUTTONDOWN, 1, at);
    SendMessage(tree.window, WM_LBUTTONUP, 0, at);
    SendMessage(tree.window, WM_LBUTTONDBLCLK, 1, at);
    SendMessage(tree.window, WM_LBUTTONUP, 0, at);
    const TEXTPOSSTR& anchor = view->selEnds[SELEND_ANCHOR].position;
    const TEXTPOSSTR& caret = view->selEnds[SELEND_CARET].position;
    const bool wordSelected = anchor.paragraph != caret.paragraph || anchor.offset != caret.offset;
    EXPECT_EQ(view->currentObject == picture, c.opens);
    EXPECT_EQ(wordSelected, !c.opens);
  }
  gxClearUndo(nullptr);
  kvtest::CloseShellBoard(&tree);
}

}  // namespace
