// Journey: Insert Merge Field (command 3973) in a text frame of the sample:
// the design view's dispatcher asks the field chooser on its merge-field
// page, and the field picked goes in at the caret as one undo step. Saved
// and opened again, the frame holds the field: its units are checked in
// the saved bytes against the element's layout (start unit 3, parameter
// length, kind 0, value offset 6, capacity, record "none yet", blank-line
// flag, column, value buffer, trailer 255, length, 3). A cancelled choice
// and a view that edits no text insert nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "data/merge.h"
#include "data/mergecmds.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "samplejourney.h"
#include "edit/undo.h"
#include "text/layout.h"
#include "windows/viewcommand.h"

namespace {

// The first text frame of page 0 whose first paragraph holds text, and
// its place among the page's objects.
TEXTFRAMESTR* SampleFrame(DOCUMENTSTR* d, int32_t* index) {
  int32_t i = 0;
  for (OBJECTSTR* o = d->pageCount > 0 ? d->pages[0].firstObject : nullptr; o; o = o->next, ++i) {
    if (o->type != OBJ_TEXTFRAME) continue;
    auto* f = static_cast<TEXTFRAMESTR*>(o);
    PARAGRAPHSTR* p = f->store ? f->store->first : nullptr;
    if (!p || !p->text || p->length < 2) continue;
    if (index) *index = i;
    return f;
  }
  return nullptr;
}

TEXTFRAMESTR* FrameAt(DOCUMENTSTR* d, int32_t index) {
  OBJECTSTR* o = d->pageCount > 0 ? d->pages[0].firstObject : nullptr;
  for (int32_t i = 0; o && i < index; ++i) o = o->next;
  return o && o->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(o) : nullptr;
}

// The field elements of a frame's first paragraph, each as its units.
std::vector<std::u16string> Fields(const TEXTFRAMESTR* f) {
  std::vector<std::u16string> out;
  const PARAGRAPHSTR* p = f && f->store ? f->store->first : nullptr;
  for (uint32_t i = 0; p && p->text && i < p->length;) {
    const char16_t u = p->text[i];
    if (u == TC_FIELD && i + 1 < p->length) {
      const uint32_t n = p->text[i + 1] + 6u;
      if (i + n > p->length) break;
      out.emplace_back(p->text + i, n);
      i += n;
    } else {
      i += u == TC_FORMAT ? 5 : u == TC_OBJECT ? 6 : 1;
    }
  }
  return out;
}

// The view edits the frame's text with the caret at the end of its first
// paragraph.
void EditAtEnd(VIEWSTR* v, TEXTFRAMESTR* f) {
  PARAGRAPHSTR* p = f->store->first;
  v->editStore = f->store;
  v->currentObject = f;
  v->toolMode = 1;
  v->selectionMode = 0;
  for (SELENDSTR& e : v->selEnds) e = SELENDSTR{};
  for (int k : {SELEND_ANCHOR, SELEND_CARET}) {
    v->selEnds[k].position.paragraph = p;
    v->selEnds[k].position.offset = static_cast<uint16_t>(p->length);
  }
}

// Little-endian bytes of 16-bit units.
std::string Bytes(std::initializer_list<uint16_t> units) {
  std::string b;
  for (uint16_t u : units) b += static_cast<char>(u & 0xFF), b += static_cast<char>(u >> 8);
  return b;
}

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class MergeFieldCommandJourney : public SampleJourney {
 protected:
  MergeFieldCommandJourney() : SampleJourney("mergefieldcmd") {}
};

TEST_F(MergeFieldCommandJourney, TheChosenFieldGoesInAtTheCaretAndIsThereAfterReopening) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  // No merge source: the default field list, column 5 "City".
  mrgSetDefaultFieldList(d);
  ASSERT_GT(d->fieldCount, 5);
  int32_t index = -1;
  TEXTFRAMESTR* frame = SampleFrame(d, &index);
  ASSERT_NE(frame, nullptr);
  const std::vector<std::u16string> before = Fields(frame);
  const std::u16string text(frame->store->first->text, frame->store->first->length);

  // The pointer tool edits no text: no chooser, nothing inserted.
  v->toolMode = 5;
  v->editStore = nullptr;
  winViewCommand(v, 3973, 0, 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(Fields(frame), before);

  // Cancelled in the chooser: nothing inserted.
  EditAtEnd(v, frame);
  txtFormatStoreFully(frame->store, v, 0);
  ASSERT_EQ(Save(v, dir_ + "/before.kvd"), 1);
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 3 5; cancel"));
  winViewCommand(v, 3973, 0, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(Fields(frame), before);

  // "City" chosen: one merge field at the caret, built as the element's
  // layout has it (80 units of value without a source).
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 3 5; ok"));
  winViewCommand(v, 3973, 0, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::vector<std::u16string> after = Fields(frame);
  ASSERT_EQ(after.size(), before.size() + 1);
  std::u16string expected = {3, 86, 0, 6, 80, 0x8001, 1, 5, 0};
  expected.append(80, u'\0');
  expected += std::u16string{255, 86, 3};
  EXPECT_TRUE(after.back() == expected);
  const PARAGRAPHSTR* p = frame->store->first;
  EXPECT_EQ(std::u16string(p->text, p->length), text + expected) << "the field is not at the caret";
  int32_t kind = -1;
  ASSERT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 51);
  // Undone, the project saves as before.
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Fields(frame), before);
  ASSERT_EQ(Save(v, dir_ + "/undone.kvd"), 1);
  EXPECT_TRUE(kvtest::ReadFile(dir_ + "/undone.kvd") == kvtest::ReadFile(dir_ + "/before.kvd"))
      << "undo did not give back the saved bytes";

  // Chosen again; an unknown name adds nothing.
  EditAtEnd(v, frame);
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 3 5; ok"));
  winViewCommand(v, 3973, 0, 0);
  EXPECT_EQ(mrgInsertMergeField(v, u"zzz-no-such-field"), 0);
  ASSERT_EQ(Fields(frame).size(), before.size() + 1);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_EQ(Save(v, dir_ + "/inserted.kvd"), 1);

  // The saved bytes hold the element once more than the sample: its head
  // (start, length, kind, value offset, capacity) and, past the record
  // number, blank-line flag and column, and its trailer.
  const std::string saved = kvtest::ReadFile(dir_ + "/inserted.kvd");
  const std::string head = Bytes({3, 86, 0, 6, 80});
  const size_t at = saved.rfind(head);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(saved.substr(at + 12, 6), Bytes({1, 5, 0}));
  EXPECT_EQ(saved.substr(at + 2 * 89, 6), Bytes({255, 86, 3}));
  EXPECT_EQ(Count(saved, head), Count(kvtest::ReadFile(dir_ + "/before.kvd"), head) + 1);

  // Opened again: the frame holds the field, column 5, behind its text.
  VIEWSTR* again = Open(dir_ + "/inserted.kvd");
  ASSERT_NE(again, nullptr);
  TEXTFRAMESTR* reopened = FrameAt(again->document, index);
  ASSERT_NE(reopened, nullptr);
  const std::vector<std::u16string> fields = Fields(reopened);
  ASSERT_EQ(fields.size(), before.size() + 1);
  const std::u16string& f = fields.back();
  ASSERT_EQ(f.size(), 92u);
  EXPECT_EQ(f.substr(0, 5), (std::u16string{3, 86, 0, 6, 80}));
  EXPECT_EQ(f.substr(6, 2), (std::u16string{1, 5}));
  EXPECT_EQ(f.substr(89), (std::u16string{255, 86, 3}));
}

// By name: the field of that name (without case) goes in; an unknown name
// or a view without text editing inserts nothing.
TEST_F(MergeFieldCommandJourney, AFieldNamedGoesInByItsColumn) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  mrgSetDefaultFieldList(d);
  TEXTFRAMESTR* frame = SampleFrame(d, nullptr);
  ASSERT_NE(frame, nullptr);
  const size_t count = Fields(frame).size();
  ASSERT_GT(d->fieldCount, 5);
  const std::u16string city(d->fieldTitles[5]);
  std::u16string upper = city;
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  v->toolMode = 5;
  v->editStore = nullptr;
  EXPECT_EQ(mrgInsertMergeField(v, upper.c_str()), 0) << "no text edited";
  EditAtEnd(v, frame);
  EXPECT_EQ(mrgInsertMergeField(v, u"zzz-no-such-field"), 0);
  EXPECT_EQ(Fields(frame).size(), count);
  ASSERT_EQ(mrgInsertMergeField(v, upper.c_str()), 1);
  const std::vector<std::u16string> fields = Fields(frame);
  ASSERT_EQ(fields.size(), count + 1);
  EXPECT_EQ(fields.back()[7], 5);
}

}  // namespace
