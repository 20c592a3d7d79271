// Format Section as a user meets it: a paragraph of a frame of the sample
// project split and its second half set in two columns, undone and redone
// with saves in between. Each state is laid out and its lines aligned as
// the window shows them before it is saved. The undone file must hold the
// bytes of the file saved before the edit, the redone file those of the
// edited one; the renderer (kvrender, a program of its own) paints the
// undone file as the file of before and shows the columns in the edited
// one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "text/sectionfmt.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "samplejourney.h"
#include "edit/undo.h"
#include "text/layout.h"
#include "text/textedit.h"

namespace {

// Two files compared byte for byte; a difference is reported by its first
// offset.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size()
                                       << ", first difference at byte " << i;
}

class UndoSectionJourney : public SampleJourney {
 protected:
  UndoSectionJourney() : SampleJourney("undosection") {}

  static std::string Painted(const std::string& file) {
    const std::string png = file + ".png";
    const std::string command = std::string(KV_BIN_DIR) + "/kvrender --dpi 60 '" + file + "' '" + png +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return kvtest::ReadFile(png);
  }

  // Lays out what is waiting and aligns every line of the frames, as the
  // window leaves the document once it has shown it, then saves.
  static int32_t Shown(VIEWSTR* v, const std::string& name) {
    DOCUMENTSTR* d = v->document;
    txtFlushReformatQueue(d, v);
    for (int32_t p = 0; p < d->pageCount; ++p)
      for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
        if (o->type != OBJ_TEXTFRAME) continue;
        TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
        for (PARAGRAPHSTR* q = s ? s->first : nullptr; q; q = q->next)
          for (uint16_t k = 0; k < q->runCount; ++k)
            if ((q->runs[k].flags & TR_STRETCH_START) && !(q->runs[k].flags & TR_ALIGNED)) txtAlignLine(s, q, k);
      }
    return Save(v, name);
  }
};

}  // namespace

TEST_F(UndoSectionJourney, TwoColumnsComeAndGoThroughSaves) {
  ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  // The first save settles what loading leaves open (the sample's
  // pictures section is not written again): states are compared from the
  // second save on.
  ASSERT_EQ(Shown(v, "settled.kvd"), 1);

  // The first frame with a paragraph of two words or more before the
  // story's end paragraph, split after its first blank.
  TEXTSTORESTR* store = nullptr;
  PARAGRAPHSTR* p = nullptr;
  uint16_t at = 0;
  for (OBJECTSTR* o = d->pages[0].firstObject; o && !store; o = o->next) {
    if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store) continue;
    TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
    for (PARAGRAPHSTR* q = s->first; q && q->next && !store; q = q->next)
      for (uint16_t i = 1; i + 1u < q->length; ++i)
        if (q->text[i - 1] == u' ' && q->text[i] >= u'A') {
          store = s;
          p = q;
          at = i;
          break;
        }
  }
  ASSERT_NE(store, nullptr);
  // Every line broken by this layout, as the split and its join break
  // them, before the state of before is saved.
  for (PARAGRAPHSTR* q = store->first; q; q = q->next) {
    q->flags |= PF_REBREAK;
    q->runCount = 0;
  }
  TEXTPOSSTR top{};
  top.paragraph = store->first;
  txtInvalidateFrom(store, &top, 0);
  ASSERT_EQ(Shown(v, "before.kvd"), 1);

  // Format Section: recorded, then the split and the new section.
  v->editStore = store;
  for (SELENDSTR& e : v->selEnds) {
    e = SELENDSTR{};
    e.position.paragraph = p;
    e.position.offset = at;
  }
  v->selectionMode = 0;
  ASSERT_NE(docUndoSectionFormats(v, p, p, p, nullptr), nullptr);
  TEXTPOSSTR split{};
  split.paragraph = p;
  split.sequence = p->sequence;
  split.offset = at;
  ASSERT_EQ(txtSplitParagraph(store, &split, 0), 1);
  SECTIONFMTSTR f = d->sectionFormats.entries[p->sectionFormat];
  f.columns = 2;
  const int32_t index = rulerAddSectionFmt(d, &f);
  ASSERT_GT(index, 0);
  p->next->flags |= PF_SECTION;
  p->next->sectionFormat = static_cast<uint16_t>(index);
  txtInvalidateFrom(store, &top, 0);
  ASSERT_EQ(Shown(v, "formatted.kvd"), 1);

  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(Shown(v, "undone.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(Shown(v, "redone.kvd"), 1);

  const std::string before = kvtest::ReadFile("before.kvd");
  const std::string formatted = kvtest::ReadFile("formatted.kvd");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(SameBytes(formatted, before));
  EXPECT_TRUE(SameBytes(kvtest::ReadFile("undone.kvd"), before));
  EXPECT_TRUE(SameBytes(kvtest::ReadFile("redone.kvd"), formatted));

  // The rich test document and the file of before paint alike (the file only
  // has its lines broken anew); the columns show in the edited file and
  // are gone from the undone one.
  ASSERT_TRUE(kvtest::WriteFile("shipped.kvd", sample_));
  const std::string shipped = Painted("shipped.kvd");
  const std::string painted = Painted("formatted.kvd");
  ASSERT_FALSE(shipped.empty());
  ASSERT_FALSE(painted.empty());
  EXPECT_TRUE(Painted("before.kvd") == shipped);
  EXPECT_TRUE(painted != shipped) << "the split and the columns show";
  EXPECT_TRUE(Painted("undone.kvd") == shipped);
  EXPECT_TRUE(Painted("redone.kvd") == painted);
}
