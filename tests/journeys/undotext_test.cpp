// Undo of text edits as a user meets it: text cut out of a frame of the
// sample project, and a replace in two frames at
// once, each undone and redone with saves in between. The saved files are
// painted by the renderer (kvrender, a program of its own): the undone
// file must paint exactly as the rich test document does, the redone file as
// the edited one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "edit/undo.h"
#include "samplejourney.h"
#include "text/layout.h"
#include "text/textstore.h"

namespace {

class UndoTextJourney : public SampleJourney {
 protected:
  UndoTextJourney() : SampleJourney("undotext") {}

  // The rendering of a saved file: every page as PNG bytes.
  static std::string Painted(const std::string& file) {
    const std::string png = file + ".png";
    const std::string command = std::string(KV_BIN_DIR) + "/kvrender --dpi 60 '" + file + "' '" + png +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return kvtest::ReadFile(png);
  }

  // The stores of the text frames of page 0 whose first paragraph has text
  // and is not the story's final paragraph.
  static std::vector<TEXTSTORESTR*> FrameStores(DOCUMENTSTR* d) {
    std::vector<TEXTSTORESTR*> out;
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME) continue;
      TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
      if (s && s->first && s->first->next && s->first->length > 1) out.push_back(s);
    }
    return out;
  }

  static void Invalidate(TEXTSTORESTR* s) {
    TEXTPOSSTR from{};
    from.paragraph = s->first;
    from.sequence = s->first->sequence;
    txtInvalidateFrom(s, &from, 1);
  }
};

}  // namespace

TEST_F(UndoTextJourney, CutAndReplaceComeBackThroughSaves) {
  ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
  const std::string shipped = Painted("summer.kvd");
  ASSERT_FALSE(shipped.empty());

  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  std::vector<TEXTSTORESTR*> stores = FrameStores(v->document);
  ASSERT_GE(stores.size(), 1u);

  // Cut the first paragraph's text from behind its first element.
  TEXTSTORESTR* s = stores[0];
  PARAGRAPHSTR* a = s->first;
  const uint16_t from = static_cast<uint16_t>(txtElementLength(a->text, 0, a->length));
  v->editStore = s;
  for (SELENDSTR& e : v->selEnds) e = SELENDSTR{};
  v->selEnds[SELEND_ANCHOR].position.paragraph = a;
  v->selEnds[SELEND_ANCHOR].position.offset = from;
  v->selEnds[SELEND_CARET].position.paragraph = a;
  v->selEnds[SELEND_CARET].position.offset = static_cast<uint16_t>(a->length);
  v->selectionMode = 1;
  UNDOSTR* cut = docUndoTextCut(s, v);
  ASSERT_NE(cut, nullptr);
  ASSERT_TRUE(docSetParaLength(a, from));
  v->selEnds[SELEND_CARET].position = v->selEnds[SELEND_ANCHOR].position;
  v->selectionMode = 0;
  docUndoNoteCutCaret(s, v, cut);
  Invalidate(s);
  ASSERT_EQ(Save(v, "cut.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(Save(v, "uncut.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(Save(v, "recut.kvd"), 1);
  const std::string painted = Painted("cut.kvd");
  ASSERT_FALSE(painted.empty());
  EXPECT_TRUE(painted != shipped) << "the cut shows";
  EXPECT_TRUE(Painted("uncut.kvd") == shipped);
  EXPECT_TRUE(Painted("recut.kvd") == painted);
  ASSERT_EQ(gxUndo(nullptr), 1);  // the cut undone again for the replace

  // Replace: a letter added at the end of the first paragraph of each frame.
  for (TEXTSTORESTR* t : stores) {
    ASSERT_NE(docBeginMultiUndo(t, v, UNDO_REPLACE, t->first, t->first), nullptr);
    PARAGRAPHSTR* p = t->first;
    ASSERT_TRUE(docSetParaLength(p, p->length + 1u));
    p->text[p->length - 1u] = u'Q';
    Invalidate(t);
  }
  ASSERT_EQ(Save(v, "replaced.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(Save(v, "unreplaced.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(Save(v, "rereplaced.kvd"), 1);
  const std::string replaced = Painted("replaced.kvd");
  ASSERT_FALSE(replaced.empty());
  EXPECT_TRUE(replaced != shipped);
  EXPECT_TRUE(Painted("unreplaced.kvd") == shipped);
  EXPECT_TRUE(Painted("rereplaced.kvd") == replaced);
}
