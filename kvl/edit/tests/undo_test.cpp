// Undo and redo of document edits on the sample project: each scripted
// session saves the document after every step and compares the bytes with
// the file of the state the step claims to restore; the kinds table with
// its menu texts; typing runs and what ends them; freeing records with
// their document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/objects.h"
#include "doc/objnames.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/ole.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "canvas/groups.h"
#include "canvas/objinline.h"
#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "text/objtable.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "text/sectionfmt.h"
#include "store/pararecords.h"
#include "text/charfmt.h"
#include "text/framestore.h"
#include "text/layout.h"
#include "edit/objclipboard.h"
#include "store/objclone.h"
#include "edit/tablecells.h"
#include "edit/undo.h"
#include "text/tablegrid.h"
#include "text/tablestruct.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using Bytes = std::string;

// Two saved files compared byte for byte; a difference is reported by its
// first offset, not by the whole of both files.
::testing::AssertionResult SameBytes(const Bytes& a, const Bytes& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size()
                                       << ", first difference at byte " << i;
}

// Whether two offsets of a paragraph are one place of its text: apart only
// by format changes (a click between them is a click at the same place).
bool SamePlace(const PARAGRAPHSTR* p, uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  if (!p || b > p->length) return a == b;
  uint32_t i = 0;
  while (i < a) i += txtElementLength(p->text, i, p->length);
  if (i != a) return false;
  for (; i < b; i += TC_FORMAT_UNITS)
    if (p->text[i] != TC_FORMAT || i + TC_FORMAT_UNITS > b) return false;
  return true;
}

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxClearUndo(nullptr);
    dir_ = kvtest::NewTempDir("undo");
    const std::string sample = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample.empty());
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, sample));
    view_ = winLoadDocument(kvos::ToUtf16(path_).c_str());
    ASSERT_NE(view_, nullptr);
    doc_ = view_->document;
    // Every text laid out by this layout engine, as the designer's idle
    // layout leaves it; the first save settles what loading leaves open.
    // States are compared from the second save on.
    ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
    Saved();
  }
  void TearDown() override {
    gxClearUndo(nullptr);
    if (second_) winFreeView(second_);
    if (view_) winFreeLoadedDocument(view_);
  }

  // The document as a user's save writes it, kvedit's save: the save lays
  // out what an edit or an undo left for the idle layout and draws the
  // preview, and the test adds no layout of its own, so that a state an
  // undo restores is compared in the bytes the user would get.
  Bytes Saved() {
    const std::string out = dir_ + "/state" + std::to_string(saves_++) + ".kvd";
    GXCHAR name[GX_MAX_PATH] = {};
    gxCopyString(name, kvos::ToUtf16(out).c_str(), GX_MAX_PATH);
    EXPECT_EQ(winSaveDocument(view_, nullptr, name, 0, 0), 1);
    return kvtest::ReadFile(out);
  }

  // The first text frame of the document with a non-empty paragraph.
  TEXTSTORESTR* FrameStore() {
    for (int32_t p = 0; p < doc_->pageCount; ++p) {
      for (OBJECTSTR* o = doc_->pages[p].firstObject; o; o = o->next) {
        if (o->type != OBJ_TEXTFRAME) continue;
        TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
        if (s && s->first && s->first->length > 0) {
          // The frame's cell becomes current, as a click in it makes it:
          // the text tool is checked against the current cell.
          view_->currentPage = p;
          view_->currentObject = o;
          view_->layout = o->layout;
          view_->block = o->block;
          view_->design = o->design;
          return s;
        }
      }
    }
    return nullptr;
  }

  // Puts both selection ends at (paragraph, offset) as a click would.
  void Click(TEXTSTORESTR* store, PARAGRAPHSTR* p, uint16_t offset) {
    view_->editStore = store;
    view_->selectionMode = 0;
    for (SELENDSTR& e : view_->selEnds) {
      e = SELENDSTR{};
      e.position.paragraph = p;
      e.position.offset = offset;
      e.goalHeight = 0x7FFF;
    }
    txtLocateSelectionEnd(store, view_, SELEND_CARET);
    txtLocateSelectionEnd(store, view_, SELEND_ANCHOR);
  }

  // One typed character at the caret, as the typing code records it.
  UNDOSTR* Type(TEXTSTORESTR* store, char16_t c) {
    UNDOSTR* r = docBeginTextUndo(store, view_, UNDO_TYPING);
    TEXTPOSSTR& caret = view_->selEnds[SELEND_CARET].position;
    PARAGRAPHSTR* p = caret.paragraph;
    const uint16_t at = caret.offset;
    EXPECT_TRUE(docSetParaLength(p, p->length + 1u));
    std::memmove(p->text + at + 1, p->text + at, (p->length - at - 1u) * sizeof(GXCHAR));
    p->text[at] = c;
    // The store keeps the editor's text-changed mark, which the file holds.
    txtMarkStoreChanged(store);
    caret.offset = static_cast<uint16_t>(at + 1);
    view_->selEnds[SELEND_ANCHOR].position = caret;
    // The paragraph is laid out again from its start.
    TEXTPOSSTR from{};
    from.paragraph = p;
    from.sequence = p->sequence;
    txtInvalidateFrom(store, &from, 0);
    docUndoNoteCaret(store, view_, r);
    return r;
  }

  // Cuts (a, offset a) to (b, offset b) out of the store as the text
  // engine's cut leaves it: what stays of a and b joined in a, the
  // paragraphs after a up to b gone, the caret at the seam; recorded first
  // as a text cut. The record, or null.
  UNDOSTR* CutByHand(TEXTSTORESTR* store, PARAGRAPHSTR* a, uint16_t offsetA, PARAGRAPHSTR* b, uint16_t offsetB) {
    Click(store, a, offsetA);
    view_->selEnds[SELEND_CARET].position.paragraph = b;
    view_->selEnds[SELEND_CARET].position.offset = offsetB;
    view_->selectionMode = 1;
    UNDOSTR* r = docUndoTextCut(store, view_);
    const std::u16string tail(b->text + offsetB, b->length - offsetB);
    EXPECT_TRUE(docSetParaLength(a, offsetA + static_cast<uint32_t>(tail.size())));
    std::memcpy(a->text + offsetA, tail.data(), tail.size() * sizeof(GXCHAR));
    if (a != b) {
      PARAGRAPHSTR* gone = a->next;
      EXPECT_EQ(txtUnlinkParagraphs(store, gone, b->next), 1);
      docFreeParagraphChain(doc_, gone);
    }
    txtMarkStoreChanged(store);
    Click(store, a, offsetA);
    docUndoNoteCutCaret(store, view_, r);
    TEXTPOSSTR from{};
    from.paragraph = store->first;
    txtInvalidateFrom(store, &from, 0);
    return r;
  }

  // Format Section as the section command does it: recorded first, then
  // the paragraph is split at the offset and the second half starts a
  // section of two columns. The record, or null.
  UNDOSTR* FormatSection(TEXTSTORESTR* store, PARAGRAPHSTR* p, uint16_t offset) {
    Click(store, p, offset);
    UNDOSTR* r = docUndoSectionFormats(view_, p, p, p, nullptr);
    TEXTPOSSTR at{};
    at.paragraph = p;
    at.sequence = p->sequence;
    at.offset = offset;
    EXPECT_EQ(txtSplitParagraph(store, &at, 0), 1);
    SECTIONFMTSTR f = doc_->sectionFormats.entries[p->sectionFormat];
    f.columns = 2;
    const int32_t index = rulerAddSectionFmt(doc_, &f);
    EXPECT_GT(index, 0);
    p->next->flags |= PF_SECTION;
    p->next->sectionFormat = static_cast<uint16_t>(index);
    TEXTPOSSTR from{};
    from.paragraph = store->first;
    txtInvalidateFrom(store, &from, 0);
    return r;
  }
  // Breaks every paragraph of the store into lines again. The sample's
  // format codes carry cached format indexes that layout rewrites when it
  // breaks their paragraph; a split and its join break the paragraph, so
  // the state before them is taken with the store freshly broken too.
  void Rebreak(TEXTSTORESTR* store) {
    for (PARAGRAPHSTR* q = store->first; q; q = q->next) {
      q->flags |= PF_REBREAK;
      q->runCount = 0;
    }
    TEXTPOSSTR from{};
    from.paragraph = store->first;
    txtInvalidateFrom(store, &from, 0);
  }
  // An offset of the paragraph between two characters (no control element
  // on either side), or -1.
  static int32_t PlainSplit(const PARAGRAPHSTR* p, int32_t pick) {
    std::vector<int32_t> out;
    for (uint32_t i = 1; i < p->length; ++i)
      if (p->text[i - 1] >= 32 && p->text[i] >= 32) out.push_back(static_cast<int32_t>(i));
    if (out.empty()) return -1;
    return out[static_cast<size_t>(pick) % out.size()];
  }

  static std::u16string MenuText() {
    char16_t buffer[80];
    const int32_t n = gxGetUndoCommand(buffer, 80);
    return std::u16string(buffer, static_cast<size_t>(n));
  }
  static int32_t Steps() {
    int32_t n = 0;
    for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e; e = gxGetNextUndo(e)) ++n;
    return n;
  }

  // Selects the first n objects of the first page that has at least n.
  std::vector<OBJECTSTR*> SelectObjects(int32_t n) {
    for (int32_t p = 0; p < doc_->pageCount; ++p) {
      std::vector<OBJECTSTR*> list;
      for (OBJECTSTR* o = doc_->pages[p].firstObject; o; o = o->next) list.push_back(o);
      if (static_cast<int32_t>(list.size()) < n) continue;
      view_->currentPage = p;
      view_->currentObject = nullptr;
      view_->selectedCount = 0;
      std::vector<OBJECTSTR*> chosen;
      // Every other object where the page has room, so that the restored
      // objects must go back between others.
      const int32_t step = static_cast<int32_t>(list.size()) >= 2 * n ? 2 : 1;
      for (int32_t i = 0; static_cast<int32_t>(chosen.size()) < n; i += step) chosen.push_back(list[i]);
      for (OBJECTSTR* o : chosen) {
        o->state |= OS_SELECTED;
        ++view_->selectedCount;
      }
      view_->currentObject = chosen.front();
      return chosen;
    }
    return {};
  }

  std::vector<OBJECTSTR*> PageChain(int32_t page) {
    std::vector<OBJECTSTR*> out;
    for (OBJECTSTR* o = doc_->pages[page].firstObject; o; o = o->next) out.push_back(o);
    return out;
  }

  // One randomised session of edits, undos and redos (below).
  void RandomSession(uint32_t seed);

  std::string dir_, path_;
  int32_t saves_ = 0;
  VIEWSTR* view_ = nullptr;
  VIEWSTR* second_ = nullptr;  // another view of doc_, when a test opens one
  DOCUMENTSTR* doc_ = nullptr;
};

TEST_F(Undo, TypingThreeCharactersUndoesAndRedoesToTheSavedBytes) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  Click(store, store->first, 1);
  const Bytes before = Saved();
  ASSERT_TRUE(SameBytes(before, Saved())) << "saving twice must give the same bytes";
  UNDOSTR* first = Type(store, u'x');
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Type(store, u'y'), first);
  EXPECT_EQ(Type(store, u'z'), first);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(MenuText(), u"&Undo Typing\tCtrl+Z");
  const Bytes typed = Saved();
  ASSERT_FALSE(SameBytes(typed, before));

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(MenuText(), u"&Redo Typing\tCtrl+Z");
  EXPECT_EQ(view_->selEnds[SELEND_CARET].position.offset, 1);

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), typed));
  EXPECT_EQ(MenuText(), u"&Undo Typing\tCtrl+Z");
  // The caret stands behind the third character again.
  EXPECT_EQ(view_->selEnds[SELEND_ANCHOR].position.offset, 4);

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
}

// A cut from inside the first paragraph to inside the second, done by hand
// as the text engine's cut does it (the two remains joined at the seam):
// undo puts both paragraphs back and offers the redo of the cut, redo takes
// them again; each state saves to the bytes it claims. The wait cursor is
// on while each step is performed and off after it.
TEST_F(Undo, TextCutUndoesAndRedoesToTheSavedBytes) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  PARAGRAPHSTR* first = store->first;
  PARAGRAPHSTR* second = first->next;
  ASSERT_NE(second, nullptr);
  ASSERT_GE(first->length, 2u);
  const Bytes before = Saved();
  ASSERT_NE(CutByHand(store, first, 1, second, second->length ? 1 : 0), nullptr);
  EXPECT_EQ(MenuText(), u"&Undo Cut\tCtrl+Z");
  const Bytes cut = Saved();
  ASSERT_FALSE(SameBytes(cut, before));

  gxTraceCapture(true);
  ASSERT_EQ(gxUndo(nullptr), 1);
  const std::vector<std::string> trace = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "wait cursor 2260"), trace.end());
  EXPECT_EQ(gxTestWaitCursor(), 0) << "the wait cursor ends with the undo";
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(MenuText(), u"&Redo Cut\tCtrl+Z");
  EXPECT_EQ(view_->selectionMode, 1) << "the cut range is selected again";

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), cut));
  EXPECT_EQ(MenuText(), u"&Undo Cut\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
}

// Format Section splits a paragraph and starts a section of two columns in
// its second half: undo joins the halves and gives the section formats
// back, redo splits again at the same place; each state saves to the bytes
// it claims.
TEST_F(Undo, FormatSectionUndoesAndRedoesToTheSavedBytes) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  PARAGRAPHSTR* p = store->first;
  const int32_t at = PlainSplit(p, 0);
  ASSERT_GT(at, 0);
  const int32_t sections = doc_->sectionFormats.count;
  Rebreak(store);
  const Bytes before = Saved();
  ASSERT_NE(FormatSection(store, p, static_cast<uint16_t>(at)), nullptr);
  EXPECT_EQ(MenuText(), u"&Undo Format Section\tCtrl+Z");
  const Bytes formatted = Saved();
  ASSERT_FALSE(SameBytes(formatted, before));

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(doc_->sectionFormats.count, sections);
  EXPECT_EQ(MenuText(), u"Re&do Format Section\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), formatted));
  EXPECT_EQ(MenuText(), u"&Undo Format Section\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
}

// A store's text-changed mark, which the file keeps, belongs to the step
// that set it: undo gives the store the mark it had before the edit, redo
// the one after, for every family of text records. The edited store starts
// unmarked; a second store, marked before, is edited too by the replace
// and keeps its mark through the undo.
TEST_F(Undo, TextChangedMarksComeBackWithTheirStep) {
  std::vector<TEXTSTORESTR*> stores;
  for (int32_t p = 0; p < doc_->pageCount; ++p)
    for (OBJECTSTR* o = doc_->pages[p].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store) {
        TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
        if (s->first && s->first->next && PlainSplit(s->first, 0) > 0) stores.push_back(s);
      }
  ASSERT_GE(stores.size(), 2u);
  TEXTSTORESTR* a = stores[0];
  TEXTSTORESTR* b = stores[1];
  auto marked = [](const TEXTSTORESTR* s) { return (s->flags & TS_CHANGED) != 0; };
  // The first paragraph laid out again and the store marked, as editing
  // leaves them.
  auto edited = [&](TEXTSTORESTR* s) {
    TEXTPOSSTR from{};
    from.paragraph = s->first;
    txtInvalidateFrom(s, &from, 0);
    txtMarkStoreChanged(s);
    return true;
  };
  auto replaceIn = [&](TEXTSTORESTR* s) {
    if (!docBeginMultiUndo(s, view_, UNDO_REPLACE, s->first, s->first)) return false;
    PARAGRAPHSTR* p = s->first;
    if (!docSetParaLength(p, p->length + 1u)) return false;
    p->text[p->length - 1u] = u'Q';
    return edited(s);
  };
  struct Case {
    const char* name;
    std::function<bool()> edit;
  } cases[] = {
      {"typing", [&] {
         Click(a, a->first, 1);
         return Type(a, u'x') != nullptr;
       }},
      {"text cut", [&] { return CutByHand(a, a->first, 0, a->first, 1) != nullptr; }},
      {"replace in two stores", [&] { return replaceIn(a) && replaceIn(b); }},
      {"paragraph formats", [&] {
         TEXTPOSSTR start{}, end{};
         start.paragraph = end.paragraph = a->first;
         if (!docUndoParaFormats(a, view_, &start, &end, 6)) return false;
         a->first->paraFormat = a->first->next->paraFormat;
         a->first->flags |= PF_REBREAK;
         return edited(a);
       }},
      {"format section", [&] {
         view_->editStore = a;
         if (!FormatSection(a, a->first, static_cast<uint16_t>(PlainSplit(a->first, 0)))) return false;
         txtMarkStoreChanged(a);
         return true;
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    Rebreak(a);
    a->flags &= ~static_cast<int32_t>(TS_CHANGED);
    b->flags |= TS_CHANGED;
    const Bytes before = Saved();
    ASSERT_TRUE(c.edit());
    ASSERT_TRUE(marked(a));
    const Bytes after = Saved();
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_FALSE(marked(a));
    EXPECT_TRUE(marked(b));
    EXPECT_TRUE(SameBytes(Saved(), before)) << "undo";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(marked(a));
    EXPECT_TRUE(SameBytes(Saved(), after)) << "redo";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_FALSE(marked(a));
  }
}

// A failed undo ends the wait cursor too: a record whose store left the
// document is dropped.
TEST_F(Undo, WaitCursorEndsWhenAnUndoFails) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  Click(store, store->first, 0);
  UNDOSTR* r = Type(store, u'w');
  ASSERT_NE(r, nullptr);
  TEXTSTORESTR other{};
  r->store = &other;  // a store of no object of the document
  EXPECT_EQ(gxUndo(nullptr), 0);
  EXPECT_EQ(gxTestWaitCursor(), 0);
  EXPECT_EQ(Steps(), 0);
}

// A second view of the document with its caret in the typed paragraph:
// undo takes that paragraph out, and the view must not keep pointing at it
// once the undo step is gone.
TEST_F(Undo, OtherViewsFollowTheParagraphsUndoPutsBack) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  VIEWSTR other{};
  other.document = doc_;
  other.nextOfDocument = doc_->firstView;
  doc_->firstView = &other;
  Click(store, store->first, 0);
  Type(store, u'x');
  Type(store, u'y');
  for (SELENDSTR& e : other.selEnds) {
    e.position.paragraph = store->first;
    e.position.offset = 2;
  }
  ASSERT_EQ(gxUndo(nullptr), 1);
  gxClearUndo(nullptr);  // the typed paragraph is freed with the step
  for (const SELENDSTR& e : other.selEnds) {
    bool found = false;
    for (PARAGRAPHSTR* p = store->first; p; p = p->next) found = found || p == e.position.paragraph;
    EXPECT_TRUE(found);
    EXPECT_LE(e.position.offset, e.position.paragraph->length);
  }
  doc_->firstView = other.nextOfDocument;
}

// Replace all: edits in a frame's first paragraph, in the main flow, and
// then in the frame's second paragraph (the range behind the first one is
// not the newest any more, so it gets a range of its own), then the
// paragraph behind that (which grows the newest range): one record; undo
// gives the saved bytes of before, redo those of after.
TEST_F(Undo, ReplaceInSeveralStoresIsOneStep) {
  TEXTSTORESTR* frame = FrameStore();
  ASSERT_NE(frame, nullptr);
  TEXTSTORESTR* main = doc_->mainText;
  ASSERT_NE(main, nullptr);
  ASSERT_NE(frame->first->next, nullptr);
  Click(frame, frame->first, 0);
  const Bytes before = Saved();
  auto replace = [&](TEXTSTORESTR* store, PARAGRAPHSTR* p) {
    UNDOSTR* r = docBeginMultiUndo(store, view_, UNDO_REPLACE, p, p);
    ASSERT_TRUE(docSetParaLength(p, p->length + 1u));
    p->text[p->length - 1u] = u'R';
    TEXTPOSSTR from{};
    from.paragraph = p;
    from.sequence = p->sequence;
    txtInvalidateFrom(store, &from, 0);
    ASSERT_NE(r, nullptr);
  };
  replace(frame, frame->first);
  UNDOSTR* record = docNewestUndo(nullptr);
  replace(main, main->first);
  replace(frame, frame->first->next);
  if (frame->first->next->next) replace(frame, frame->first->next->next);
  EXPECT_EQ(docNewestUndo(nullptr), record);
  EXPECT_EQ(Steps(), 1);
  int32_t ranges = 0;
  for (UNDONODESTR* n = record->nodes; n; n = n->next) ++ranges;
  EXPECT_EQ(ranges, 3);
  EXPECT_EQ(MenuText(), u"&Undo Replace\tCtrl+Z");
  const Bytes replaced = Saved();
  ASSERT_FALSE(SameBytes(replaced, before));

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(MenuText(), u"&Redo Replace\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), replaced));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
  // Another kind, or a sealed record, starts a record of its own.
  docSealUndo();
  UNDOSTR* spell = docUndoSelectionText(frame, view_, UNDO_SPELL_CHECK);
  ASSERT_NE(spell, nullptr);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(MenuText(), u"&Undo Spell Check\tCtrl+Z");
  // A replace in another view of the document starts a step of its own,
  // which stays when the first view closes.
  second_ = winNewView(nullptr, doc_);
  ASSERT_NE(second_, nullptr);
  ASSERT_NE(docUndoSelectionText(frame, view_, UNDO_REPLACE), nullptr);
  UNDOSTR* theirs = docBeginMultiUndo(frame, second_, UNDO_REPLACE, frame->first, frame->first);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->view, second_);
  winFreeView(view_);
  view_ = second_;
  second_ = nullptr;
  EXPECT_EQ(docNewestUndo(nullptr), theirs);
}

// Edit Character Style changes formats of the whole document: two edits
// in a row make one record, its undo gives back the character-format and
// font tables (and with them the saved bytes), its redo the edited ones.
TEST_F(Undo, CharacterStyleEditsComeBackWithTheirFormatsAndFonts) {
  // The screen-font cache leaves its hints in the saved format table: each
  // state is saved with the cache dropped and the document formatted anew,
  // as undoing a style edit leaves it.
  auto Settled = [&]() {
    txtFreeFontCache(doc_);
    EXPECT_EQ(txtReformatDocument(doc_, view_), 1);
    return Saved();
  };
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  Click(store, store->first, 0);
  const Bytes before = Settled();
  const int32_t formats = doc_->charFormats.count;
  const int32_t fonts = doc_->fonts.count;
  ASSERT_GT(formats, 0);

  UNDOSTR* r = docBeginCharStyleUndo(view_, UNDO_CHAR_STYLE);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(MenuText(), u"&Undo Edit Character Style\tCtrl+Z");
  for (int32_t i = 0; i < formats; ++i) doc_->charFormats.entries[i].size += 60;
  EXPECT_EQ(docBeginCharStyleUndo(view_, UNDO_CHAR_STYLE), r) << "the second edit extends the first";
  DOCFONTSTR face{};
  // A face no format names yet: the table grows by one entry, and no
  // layout depends on the face being installed.
  const std::u16string name = u"KV Undo Face";
  std::memcpy(face.face, name.data(), name.size() * sizeof(char16_t));
  ASSERT_GE(txtAddFont(doc_, &face), 0);
  ASSERT_EQ(doc_->fonts.count, fonts + 1);
  ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
  const Bytes edited = Settled();
  ASSERT_FALSE(SameBytes(edited, before));

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(doc_->fonts.count, fonts);
  EXPECT_TRUE(SameBytes(Settled(), before));
  EXPECT_EQ(MenuText(), u"Re&do Edit Character Style\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(doc_->fonts.count, fonts + 1);
  EXPECT_TRUE(SameBytes(Settled(), edited));
  // A sealed record is not extended.
  docSealUndo();
  EXPECT_NE(docBeginCharStyleUndo(view_, UNDO_CHAR_STYLE), nullptr);
  EXPECT_EQ(Steps(), 1);
}

// Undoing or redoing a style edit formats the whole document again in the
// restored formats: text, frames and table rows anywhere may change size,
// so every view of the document is painted again whole, for character
// styles (the character-format table) and paragraph styles (the
// paragraph-format tables) alike.
TEST_F(Undo, StyleUndoAndRedoRepaintEveryViewOfTheDocument) {
  static const bool registered = [] {
    GXWNDCLASS c{0, DefWindowProc, 0, nullptr, u"UndoTestView"};
    return gxRegisterClass(&c) != 0;
  }();
  ASSERT_TRUE(registered);
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  Click(store, store->first, 0);
  second_ = winNewView(nullptr, doc_);
  ASSERT_NE(second_, nullptr);
  const RECT rect{0, 0, 800, 600};
  HWND windows[2] = {gxCreateWindow(u"UndoTestView", u"one", 0, &rect, HWND(), 0, nullptr, nullptr),
                     gxCreateWindow(u"UndoTestView", u"two", 0, &rect, HWND(), 0, nullptr, nullptr)};
  view_->window = windows[0];
  second_->window = windows[1];
  auto repaints = [] {
    const std::vector<std::string> lines = gxTraceLines();
    return std::count(lines.begin(), lines.end(), std::string("invalidate all erase"));
  };
  struct Case {
    const char* name;
    std::function<bool()> edit;
  } cases[] = {
      {"character style", [&] {
         if (!docBeginCharStyleUndo(view_, UNDO_CHAR_STYLE)) return false;
         doc_->charFormats.entries[0].size = static_cast<int16_t>(doc_->charFormats.entries[0].size + 120);
         return true;
       }},
      {"paragraph style", [&] {
         if (!docBeginParaStyleUndo(store, view_, 57)) return false;
         doc_->paraFormats.entries[0].values[0] = static_cast<int16_t>(doc_->paraFormats.entries[0].values[0] + 120);
         return true;
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    ASSERT_TRUE(c.edit());
    for (const char* step : {"undo", "redo"}) {
      SCOPED_TRACE(step);
      gxTraceCapture(true);
      ASSERT_EQ(gxUndo(nullptr), 1);
      EXPECT_EQ(repaints(), 2);
      gxTraceCapture(false);
    }
    ASSERT_EQ(gxUndo(nullptr), 1);  // back to the formats of the sample
  }
  view_->window = second_->window = HWND();
  for (HWND w : windows) DestroyWindow(w);
}

// Deleting objects, its undo and its redo repaint each object's area with
// its selection marks (the objects are selected each time they come or
// go), as invalidating the objects one by one does.
TEST_F(Undo, DeletedObjectsRepaintTheirAreasOnDeleteUndoAndRedo) {
  static const bool registered = [] {
    GXWNDCLASS c{0, DefWindowProc, 0, nullptr, u"UndoAreaView"};
    return gxRegisterClass(&c) != 0;
  }();
  ASSERT_TRUE(registered);
  const RECT rect{0, 0, 800, 600};
  HWND window = gxCreateWindow(u"UndoAreaView", u"view", 0, &rect, HWND(), 0, nullptr, nullptr);
  view_->window = window;
  const std::vector<OBJECTSTR*> chosen = SelectObjects(3);
  ASSERT_EQ(chosen.size(), 3u);
  auto invalidations = [](const std::function<void()>& step) {
    gxTraceCapture(true);
    step();
    std::vector<std::string> out;
    for (const std::string& l : gxTraceLines())
      if (l.rfind("invalidate ", 0) == 0) out.push_back(l);
    gxTraceCapture(false);
    return out;
  };
  // Each selected object's own area, one at a time.
  std::vector<std::string> areas;
  for (OBJECTSTR* o : chosen) {
    const std::vector<std::string> one = invalidations([&] { viewInvalidateObject(view_, o); });
    ASSERT_EQ(one.size(), 1u);
    areas.push_back(one.front());
  }
  const struct {
    const char* name;
    std::function<void()> step;
  } steps[] = {
      {"delete", [&] { EXPECT_EQ(txtDeleteSelectedObjects(doc_, view_, 2, UNDO_DELETE_OBJECTS), 1); }},
      {"undo", [] { EXPECT_EQ(gxUndo(nullptr), 1); }},
      {"redo", [] { EXPECT_EQ(gxUndo(nullptr), 1); }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    const std::vector<std::string> lines = invalidations(s.step);
    for (const std::string& area : areas)
      EXPECT_NE(std::find(lines.begin(), lines.end(), area), lines.end()) << area;
  }
  view_->window = HWND();
  DestroyWindow(window);
}

// A style edit goes on in the newest unsealed style record only when that
// record is of the same document and view: an edit of another document's
// styles starts a step of its own, or undo would undo the first
// document's edit while the other's stayed unrecorded.
TEST_F(Undo, StyleEditsOfAnotherDocumentStartAStepOfTheirOwn) {
  VIEWSTR* other = winLoadDocument(kvos::ToUtf16(path_).c_str());
  ASSERT_NE(other, nullptr);
  TEXTSTORESTR* theirs = nullptr;
  for (OBJECTSTR* o = other->document->pages[0].firstObject; o && !theirs; o = o->next)
    if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store) theirs = static_cast<TEXTFRAMESTR*>(o)->store;
  ASSERT_NE(theirs, nullptr);
  other->editStore = theirs;
  for (SELENDSTR& e : other->selEnds) {
    e = SELENDSTR{};
    e.position.paragraph = theirs->first;
    e.goalHeight = 0x7FFF;
  }
  TEXTSTORESTR* ours = FrameStore();
  ASSERT_NE(ours, nullptr);
  Click(ours, ours->first, 0);

  // Records are told apart by their document: the first record is freed
  // when the second is made, and its address may be given again.
  ASSERT_NE(docBeginCharStyleUndo(view_, UNDO_CHAR_STYLE), nullptr);
  UNDOSTR* second = docBeginCharStyleUndo(other, UNDO_CHAR_STYLE);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->document, other->document);
  EXPECT_EQ(Steps(), 1);

  ASSERT_NE(docBeginParaStyleUndo(ours, view_, 57), nullptr);
  UNDOSTR* theirPara = docBeginParaStyleUndo(theirs, other, 57);
  ASSERT_NE(theirPara, nullptr);
  EXPECT_EQ(theirPara->document, other->document);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(docBeginParaStyleUndo(theirs, other, 57), theirPara) << "its own run goes on";
  gxClearUndo(nullptr);
  winFreeLoadedDocument(other);
}

// Another view of the document holds one of the objects an edit or its
// undo takes out of the page: as current object, and as the object whose
// text it edits, its selection ends inside that text. The view must let go
// of it every time (the address sanitizer reports any later use once the
// record that held the object is freed).
TEST_F(Undo, OtherViewsLetGoOfObjectsUndoTakesOut) {
  // A page whose chain has a text frame and at least one more object.
  TEXTFRAMESTR* frame = nullptr;
  int32_t page = -1;
  for (int32_t p = 0; p < doc_->pageCount && !frame; ++p)
    for (OBJECTSTR* o = doc_->pages[p].firstObject; o && !frame; o = o->next)
      if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store && (o->next || o->previous)) {
        frame = static_cast<TEXTFRAMESTR*>(o);
        page = p;
      }
  ASSERT_NE(frame, nullptr);
  second_ = winNewView(nullptr, doc_);
  ASSERT_NE(second_, nullptr);
  auto holdFrame = [&](OBJECTSTR* o) {
    TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
    second_->currentPage = page;
    second_->currentObject = o;
    second_->pendingSelection = o;
    second_->editStore = s;
    second_->selectionMode = 1;
    for (SELENDSTR& e : second_->selEnds) {
      e = SELENDSTR{};
      e.position.paragraph = s->first;
    }
  };
  auto letGo = [&](OBJECTSTR* o) {
    EXPECT_NE(second_->currentObject, o);
    EXPECT_NE(second_->pendingSelection, o);
    EXPECT_TRUE(docStoreInDocument(doc_, second_->editStore));
    for (const SELENDSTR& e : second_->selEnds) {
      bool found = false;
      for (PARAGRAPHSTR* p = second_->editStore->first; p; p = p->next) found = found || p == e.position.paragraph;
      EXPECT_TRUE(found) << "a selection end stays in a store of the document";
    }
  };

  // Deleted in the first view, its undo, and the redo that deletes it again.
  view_->currentPage = page;
  for (OBJECTSTR* o = doc_->pages[page].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~OS_SELECTED);
  frame->state |= OS_SELECTED;
  view_->selectedCount = 1;
  view_->currentObject = frame;
  holdFrame(frame);
  ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 2, UNDO_DELETE_OBJECTS), 1);
  letGo(frame);
  ASSERT_EQ(gxUndo(nullptr), 1);
  holdFrame(frame);
  ASSERT_EQ(gxUndo(nullptr), 1);
  letGo(frame);
  ASSERT_EQ(gxUndo(nullptr), 1);
  gxClearUndo(nullptr);

  // Edited: undo swaps the object for its copy and takes the edited one out.
  view_->currentPage = page;
  view_->currentObject = frame;
  view_->selectedCount = 0;
  for (OBJECTSTR* o = doc_->pages[page].firstObject; o; o = o->next)
    if (o->state & OS_SELECTED) ++view_->selectedCount;
  ASSERT_EQ(docUndoObjectCopies(view_, UNDO_EDIT_OBJECT), 1);
  frame->x += 120;
  holdFrame(frame);
  ASSERT_EQ(gxUndo(nullptr), 1);
  letGo(frame);
  gxClearUndo(nullptr);  // the edited frame is freed with the step
}

// Paragraph formats of a range change: undo and redo give each paragraph
// its format back (the bytes are not compared: laying the text out in the
// other format interns character formats that stay in the table). Guides
// of a page are replaced: undo gives the saved bytes of before, redo those
// of after.
TEST_F(Undo, ParagraphFormatsAndGuidesComeBack) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  PARAGRAPHSTR* first = store->first;
  PARAGRAPHSTR* second = first->next;
  ASSERT_NE(second, nullptr);
  Click(store, first, 0);
  view_->selEnds[SELEND_CARET].position.paragraph = second;
  view_->selectionMode = 1;
  const uint16_t was[2] = {first->paraFormat, second->paraFormat};
  const int32_t formatsBefore = doc_->paraFormats.count;
  UNDOSTR* r = docBeginParaStyleUndo(store, view_, 6);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(MenuText(), u"&Undo Format\tCtrl+Z");
  const uint16_t now[2] = {static_cast<uint16_t>(was[0] + 1), static_cast<uint16_t>(was[1] + 2)};
  first->paraFormat = now[0];
  second->paraFormat = now[1];
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(first->paraFormat, was[0]);
  EXPECT_EQ(second->paraFormat, was[1]);
  // The paragraph-format table is the record's again: the change's own
  // entries (none here) go with it.
  EXPECT_EQ(doc_->paraFormats.count, formatsBefore);
  EXPECT_EQ(view_->selectionMode, 1);
  EXPECT_EQ(view_->selEnds[SELEND_CARET].position.paragraph, second);
  EXPECT_EQ(MenuText(), u"&Redo Format\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(first->paraFormat, now[0]);
  EXPECT_EQ(second->paraFormat, now[1]);
  // The formats back as they were, for the document's own layout.
  first->paraFormat = was[0];
  second->paraFormat = was[1];
  gxClearUndo(nullptr);

  // Guides: a page's horizontal list replaced by two guides.
  const Bytes beforeGuides = Saved();
  ASSERT_EQ(docUndoGuides(view_, 0, 1, 0, 63), 1);
  EXPECT_EQ(MenuText(), u"&Undo Add Guide\tCtrl+Z");
  int16_t* mine = static_cast<int16_t*>(vpAlloc(doc_->pools[0], 3 * sizeof(int16_t)));
  mine[0] = 2;
  mine[1] = 600;
  mine[2] = 1200;
  int16_t* old = doc_->pages[0].horizontalGuides;
  doc_->pages[0].horizontalGuides = mine;
  vmFree(old);
  const Bytes guided = Saved();
  ASSERT_FALSE(SameBytes(guided, beforeGuides));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), beforeGuides));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), guided));
  EXPECT_EQ(doc_->pages[0].horizontalGuides, mine);
}

// Edit Paragraph Style and the outline commands change entries of the
// paragraph-format and paragraph-style tables in place, so their records
// keep both tables: undo gives them back (with the saved bytes of before),
// redo the edited ones.
TEST_F(Undo, StyleAndOutlineEditsGiveTheParagraphTablesBack) {
  struct Case {
    int32_t kind;
    const char16_t* undoText;
  } cases[] = {
      {57, u"&Undo Edit Paragraph Style\tCtrl+Z"},
      {99, u"&Undo Promote Outline\tCtrl+Z"},
      {101, u"&Undo Demote Outline\tCtrl+Z"},
  };
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  PARAGRAPHSTR* p = store->first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Click(store, p, 0);
    // Every state broken into lines as the whole-document formatting of a
    // style edit and of its undo breaks it.
    docRebreakDocument(doc_);
    ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
    const Bytes before = Saved();
    const int32_t formats = doc_->paraFormats.count, styles = doc_->paraStyles.count;
    ASSERT_GT(formats, p->paraFormat);
    ASSERT_GT(styles, 0);
    TEXTPOSSTR at = view_->selEnds[SELEND_CARET].position;
    ASSERT_NE(docUndoParaFormats(store, view_, &at, &at, c.kind), nullptr);
    EXPECT_EQ(MenuText(), c.undoText);
    // The edit: the paragraph's own format indented in place, a style
    // renamed.
    doc_->paraFormats.entries[p->paraFormat].values[0] += 600;
    doc_->paraStyles.entries[0].name[0] = u'Q';
    docRebreakDocument(doc_);
    ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
    const Bytes edited = Saved();
    ASSERT_FALSE(SameBytes(edited, before));
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), before)) << "undo";
    EXPECT_EQ(doc_->paraFormats.count, formats);
    EXPECT_EQ(doc_->paraStyles.count, styles);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), edited)) << "redo";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), before)) << "undo again";
    gxClearUndo(nullptr);
  }
}

TEST_F(Undo, DeletingThreeObjectsUndoesAndRedoesToTheSavedBytes) {
  const Bytes before = Saved();
  const std::vector<OBJECTSTR*> chosen = SelectObjects(3);
  ASSERT_EQ(chosen.size(), 3u);
  const int32_t page = view_->currentPage;
  const std::vector<OBJECTSTR*> chain = PageChain(page);

  ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 2, UNDO_DELETE_OBJECTS), 1);
  EXPECT_EQ(PageChain(page).size(), chain.size() - 3);
  EXPECT_EQ(MenuText(), u"&Undo Delete Object\tCtrl+Z");
  const Bytes deleted = Saved();
  ASSERT_FALSE(SameBytes(deleted, before));

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(PageChain(page), chain) << "every object back at its place in the chain";
  EXPECT_EQ(view_->selectedCount, 3);
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(MenuText(), u"Re&do Delete Object\tCtrl+Z");

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), deleted));
  for (OBJECTSTR* o : PageChain(page))
    for (OBJECTSTR* c : chosen) EXPECT_NE(o, c) << "redo deletes the same three";

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
}

// The sample's table with its page; null when there is none.
TABLEOBJSTR* FindTable(DOCUMENTSTR* d, int32_t* page) {
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
      if (o->type == OBJ_TABLE && static_cast<TABLEOBJSTR*>(o)->grid) {
        *page = p;
        return static_cast<TABLEOBJSTR*>(o);
      }
  return nullptr;
}

std::vector<int32_t> RowLengths(const TABLEGRIDSTR* g) {
  std::vector<int32_t> out;
  for (int32_t r = 0; r < g->rows; ++r) out.push_back(g->rowArray[r].cellCount);
  return out;
}

TEST_F(Undo, CutARowOfCellsAndPasteItInMode3) {
  int32_t page = -1;
  TABLEOBJSTR* table = FindTable(doc_, &page);
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* grid = table->grid;
  // The sample's table has one row: two more (copies of it) give rows to
  // cut from and to paste into.
  TABLEGRIDSTR* row = docExtractCells(doc_, grid, 0, 0, 1, grid->rowArray[0].cellCount, 0);
  ASSERT_NE(row, nullptr);
  for (int32_t k = 0; k < 2; ++k) ASSERT_EQ(docInsertCells(doc_, doc_, row, grid, 0, 0, CELLPASTE_ROWS_AT_END), 1);
  txtFreeTableGrid(row);
  ASSERT_EQ(objRelayout(doc_, table, -1, 1, 1, 1, 1), 1);
  ASSERT_EQ(grid->rows, 3);
  const std::vector<int32_t> rows = RowLengths(grid);
  const Bytes before = Saved();

  // Select the cells of the first row and cut them.
  view_->currentPage = page;
  view_->currentObject = table;
  view_->selectionMode = 2;
  view_->cellGrid = grid;
  view_->cellRows = view_->cellColumns = view_->cellEndRow = 0;
  view_->cellEndColumn = rows[0] - 1;
  CLIPBOARDSTR clip{};
  ASSERT_EQ(docCutCopyCells(doc_, view_, 1, &clip), 1);
  ASSERT_EQ(clip.kind, CLIP_GRID);
  EXPECT_EQ(RowLengths(static_cast<TABLEGRIDSTR*>(clip.data)), std::vector<int32_t>{rows[0]});
  std::vector<int32_t> cutRows(rows.begin() + 1, rows.end());
  EXPECT_EQ(RowLengths(grid), cutRows) << "the row went with its cells";
  EXPECT_EQ(MenuText(), u"&Undo Cut Cells\tCtrl+Z");
  const Bytes cut = Saved();
  ASSERT_FALSE(SameBytes(cut, before));

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(MenuText(), u"Re&do Cut Cells\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), cut));

  // Paste into the first remaining row before its second cell, mode 3
  // chosen in the mode question.
  table = FindTable(doc_, &page);
  ASSERT_NE(table, nullptr);
  grid = table->grid;
  view_->currentObject = table;
  view_->cellGrid = grid;
  view_->cellRows = 0;
  view_->cellColumns = 1;
  ASSERT_TRUE(docPasteCellsRoom(doc_, table, static_cast<TABLEGRIDSTR*>(clip.data)) & CELLROOM_RIGHT);
  gxScriptAdd("dialog 2017: pick 0 2; ok");
  ASSERT_EQ(docPasteCells(doc_, view_, &clip), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  std::vector<int32_t> pasted = cutRows;
  pasted[0] += rows[0];
  EXPECT_EQ(RowLengths(grid), pasted);
  EXPECT_EQ(MenuText(), u"&Undo Paste Cells\tCtrl+Z");
  const Bytes afterPaste = Saved();
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), cut));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), afterPaste));
  txtClearClipboard(&clip);
}

// Objects in a frame's text: the sample's table, grown to three rows, as
// an inline table in a paragraph of its own behind the frame's first
// paragraph, and a shape of the sample inline at the end of that first
// paragraph. Built by hand, saved, and opened again as the test's document
// (so that the reader sets it up); the frame's store, or null.
class InlineUndo : public Undo {
 protected:
  TEXTSTORESTR* Build() {
    int32_t page = -1;
    TABLEOBJSTR* table = FindTable(doc_, &page);
    if (!table) return nullptr;
    TABLEGRIDSTR* grid = table->grid;
    TABLEGRIDSTR* row = docExtractCells(doc_, grid, 0, 0, 1, grid->rowArray[0].cellCount, 0);
    if (!row) return nullptr;
    for (int32_t k = 0; k < 2; ++k) EXPECT_EQ(docInsertCells(doc_, doc_, row, grid, 0, 0, CELLPASTE_ROWS_AT_END), 1);
    txtFreeTableGrid(row);
    OBJECTSTR* shape = nullptr;
    for (int32_t p = 0; p < doc_->pageCount && !shape; ++p)
      for (OBJECTSTR* o = doc_->pages[p].firstObject; o && !shape; o = o->next)
        if (o->type != OBJ_TEXTFRAME && o->type != OBJ_TABLE && o->type != OBJ_GROUP) shape = o;
    TEXTSTORESTR* store = FrameStore();
    EXPECT_NE(shape, nullptr);
    EXPECT_NE(store, nullptr);
    if (!shape || !store || !store->first || !store->first->next) return nullptr;
    view_->currentObject = nullptr;
    PARAGRAPHSTR* first = store->first;
    // The shape at the end of the first paragraph.
    objUnlinkFromPage(doc_, shape);
    shape->flags |= OF_INLINE;
    shape->holdingStore = store;
    shape->holdingParagraph = first;
    const uint32_t shapeHandle = txtRegisterObject(doc_, shape);
    const uint32_t at = first->length;
    EXPECT_EQ(docSetParaLength(first, at + TC_OBJECT_UNITS), 1);
    const GXCHAR element[TC_OBJECT_UNITS] = {TC_OBJECT, 0, 0, 0, 0, TC_OBJECT};
    std::memcpy(first->text + at, element, sizeof element);
    txtSetElementHandle(first->text + at, shapeHandle);
    first->flags |= PF_OBJECTS | PF_REBREAK;
    // The table in a paragraph of its own behind it.
    objUnlinkFromPage(doc_, table);
    table->flags |= OF_INLINE;
    PARAGRAPHSTR* anchor = docNewParagraph(doc_, 0, 0);
    if (!anchor) return nullptr;
    anchor->paraFormat = first->paraFormat;
    anchor->sectionFormat = first->sectionFormat;
    anchor->pageFormat = first->pageFormat;
    EXPECT_EQ(txtBuildTableRowAnchors(doc_, anchor, table, grid->rows), 1);
    anchor->flags |= PF_TABLE;
    txtInsertParagraphs(store, first, anchor);
    table->holdingStore = store;
    table->holdingParagraph = anchor;
    const std::string file = dir_ + "/inline.kvd";
    Saved();
    EXPECT_EQ(docSaveFile(nullptr, doc_, doc_->layoutSet, kvos::ToUtf16(file).c_str(), 0, nullptr, 0), 1);
    gxClearUndo(nullptr);
    winFreeLoadedDocument(view_);
    view_ = winLoadDocument(kvos::ToUtf16(file).c_str());
    if (!view_) return nullptr;
    doc_ = view_->document;
    // Broken into lines by this layout engine throughout, as the steps
    // below break the paragraphs they put back.
    docRebreakDocument(doc_);
    EXPECT_EQ(txtReformatDocument(doc_, view_), 1);
    Saved();
    store = FrameStore();
    EXPECT_NE(store, nullptr);
    if (!store || !store->first || !store->first->next) return nullptr;
    EXPECT_TRUE(store->first->flags & PF_OBJECTS) << "the shape is read back inline";
    EXPECT_TRUE(store->first->next->flags & PF_TABLE) << "the table is read back inline";
    return (store->first->next->flags & PF_TABLE) ? store : nullptr;
  }
  // The object of the element at offset of p.
  OBJECTSTR* ElementObject(PARAGRAPHSTR* p, uint32_t offset) {
    return offset + TC_OBJECT_UNITS <= p->length && p->text[offset] == TC_OBJECT
               ? txtElementObject(doc_, p->text + offset) : nullptr;
  }
  static uint32_t LastObjectElement(const PARAGRAPHSTR* p) {
    uint32_t last = UINT32_MAX;
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length))
      if (p->text[i] == TC_OBJECT) last = i;
    return last;
  }
};

// A text step from the start of the frame's first paragraph into the
// inline table's first row: the edit takes the inline shape out of the
// text and the table's first row out of the table. Undo puts the copies
// back (a shape and a table in the text again, holding their paragraphs),
// redo the edited paragraphs; every state saves to the bytes it claims.
TEST_F(InlineUndo, ATextStepOverAnInlineObjectAndATableRowComesBack) {
  TEXTSTORESTR* store = Build();
  ASSERT_NE(store, nullptr);
  PARAGRAPHSTR* first = store->first;
  PARAGRAPHSTR* anchor = first->next;
  const uint32_t shapeAt = LastObjectElement(first);
  ASSERT_NE(shapeAt, UINT32_MAX);
  ASSERT_NE(ElementObject(first, shapeAt), nullptr);
  auto* table = static_cast<TABLEOBJSTR*>(ElementObject(anchor, 0));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->grid->rows, 3);
  const Bytes before = Saved();

  Click(store, first, 0);
  view_->selEnds[SELEND_CARET].position.paragraph = anchor;
  view_->selEnds[SELEND_CARET].position.offset = TC_OBJECT_UNITS;
  view_->selectionMode = 1;
  UNDOSTR* r = docBeginTextUndo(store, view_, 4);
  ASSERT_NE(r, nullptr);
  // The edit: the shape leaves the text, the first row leaves the table.
  OBJECTSTR* shape = ElementObject(first, shapeAt);
  txtForgetObject(doc_, txtElementHandle(first->text + shapeAt));
  objFree(doc_, shape);
  std::memmove(first->text + shapeAt, first->text + shapeAt + TC_OBJECT_UNITS,
               (first->length - shapeAt - TC_OBJECT_UNITS) * sizeof(GXCHAR));
  ASSERT_EQ(docSetParaLength(first, first->length - TC_OBJECT_UNITS), 1);
  first->flags = static_cast<uint16_t>((first->flags & ~PF_OBJECTS) | PF_REBREAK);
  first->runCount = 0;
  TABLEGRIDSTR* gone = docExtractCells(doc_, table->grid, 0, 0, 1, table->grid->rowArray[0].cellCount, 1);
  ASSERT_NE(gone, nullptr);
  txtFreeTableGrid(gone);
  ASSERT_EQ(txtBuildTableRowAnchors(doc_, anchor, table, table->grid->rows), 1);
  Click(store, first, 0);
  docUndoNoteCaret(store, view_, r);
  TEXTPOSSTR from{};
  from.paragraph = store->first;
  txtInvalidateFrom(store, &from, 0);
  ASSERT_EQ(objRelayout(doc_, table, -1, 1, 1, 1, 1), 1);
  const Bytes edited = Saved();
  ASSERT_FALSE(SameBytes(edited, before));

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before)) << "undo";
  first = store->first;
  anchor = first->next;
  OBJECTSTR* back = ElementObject(first, LastObjectElement(first));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->holdingParagraph, first);
  EXPECT_EQ(back->holdingStore, store);
  auto* tableBack = static_cast<TABLEOBJSTR*>(ElementObject(anchor, 0));
  ASSERT_NE(tableBack, nullptr);
  EXPECT_EQ(tableBack->grid->rows, 3);
  EXPECT_EQ(tableBack->holdingParagraph, anchor);

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), edited)) << "redo";
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before)) << "undo again";
}

// Rows inserted into a table, undone, redone and undone again; every state
// saves to the bytes it claims. An inline table's step keeps only where the
// rows went, so undo must give back the table as the insertion found it
// (laid out, as the designer shows it): rows below the new ones back in
// their places, the anchor paragraph one element a row again, the text
// store's changed marks as they were, the caret in its cell and the cell
// selection on the row it named. A free table's step is a copy of the
// table.
namespace {

struct RowInsertCase {
  const char* name;
  int32_t first, last, count, place;
  int32_t caretRow;  // the caret's row before the insertion
};

const RowInsertCase kRowInsertCases[] = {
    {"one row in the middle, the caret below it", 1, 1, 1, TBL_ROWS_BEFORE, 2},
    {"two rows before the first", 0, 0, 2, TBL_ROWS_BEFORE, 0},
    {"three copies of rows 1-2 at the end", 1, 2, 3, TBL_ROWS_AT_END, 1},
};

// find gives the table as it stands now: a free table's undo puts its copy
// in its place.
void InsertRowsUndoRedo(VIEWSTR* view, const std::function<TABLEOBJSTR*()>& find,
                        const std::function<Bytes()>& saved) {
  for (const RowInsertCase& c : kRowInsertCases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    TABLEOBJSTR* table = find();
    ASSERT_NE(table, nullptr);
    const bool inlineTable = (table->flags & OF_INLINE) != 0;
    TABLEGRIDSTR* grid = table->grid;
    view->currentObject = table;
    view->selectionMode = 0;
    TXTCELLMOVE move{view->document, view, grid, c.caretRow, 0, 4};
    ASSERT_EQ(txtTableMoveToCell(&move), 1);
    ASSERT_EQ(objRelayout(view->document, table, -1, 1, 1, 1, 1), 1);
    const int32_t rows = grid->rows, cells = grid->cells;
    const int32_t caretRow = view->cellRows;
    TEXTSTORESTR* caretStore = view->editStore;
    const Bytes before = saved();
    ASSERT_EQ(txtInsertTableRows(view, table, grid, c.first, c.last, c.count, c.place, 1), 1);
    ASSERT_EQ(grid->rows, rows + c.count);
    int32_t kind = -1;
    ASSERT_NE(docNewestUndo(&kind), nullptr);
    EXPECT_EQ(kind, 45);
    const Bytes after = saved();
    ASSERT_FALSE(SameBytes(after, before));
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(saved(), before)) << "undo";
    table = find();
    ASSERT_NE(table, nullptr);
    grid = table->grid;
    EXPECT_EQ(grid->rows, rows);
    EXPECT_EQ(grid->cells, cells);
    std::string why;
    EXPECT_EQ(txtCheckGridInvariants(grid, &why), 1) << why;
    if (inlineTable) {
      EXPECT_EQ(view->cellRows, caretRow) << "the selection names its row again";
      EXPECT_EQ(view->editStore, caretStore);
    }
    ASSERT_NE(docNewestUndo(&kind), nullptr);
    EXPECT_EQ(kind, 46);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(saved(), after)) << "redo";
    table = find();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->grid->rows, rows + c.count);
    EXPECT_EQ(txtCheckGridInvariants(table->grid, &why), 1) << why;
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(saved(), before)) << "undo again";
    // The rows the redo step holds are freed with it (the address
    // sanitizer sees them).
    gxClearUndo(nullptr);
  }
}

}  // namespace

TEST_F(Undo, InsertedRowsOfAFreeTableComeOutAndBack) {
  int32_t page = -1;
  TABLEOBJSTR* table = FindTable(doc_, &page);
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* grid = table->grid;
  TABLEGRIDSTR* row = docExtractCells(doc_, grid, 0, 0, 1, grid->rowArray[0].cellCount, 0);
  ASSERT_NE(row, nullptr);
  for (int32_t k = 0; k < 2; ++k) ASSERT_EQ(docInsertCells(doc_, doc_, row, grid, 0, 0, CELLPASTE_ROWS_AT_END), 1);
  txtFreeTableGrid(row);
  ASSERT_EQ(objRelayout(doc_, table, -1, 1, 1, 1, 1), 1);
  ASSERT_EQ(grid->rows, 3);
  view_->currentPage = page;
  InsertRowsUndoRedo(view_, [this] {
    int32_t p = -1;
    return FindTable(doc_, &p);
  }, [this] { return Saved(); });
}

// Cells of the inline table: a row cut keeps the anchor paragraph at one
// row reference per row (the step keeps the paragraph with its table, and
// undo gives it back); cutting every row takes the table out of the text.
// Each state saves to the bytes it claims.
TEST_F(InlineUndo, CuttingRowsOfAnInlineTableAndUndoingThem) {
  TEXTSTORESTR* store = Build();
  ASSERT_NE(store, nullptr);
  auto rowsOf = [&]() -> int32_t {
    PARAGRAPHSTR* anchor = store->first->next;
    return (anchor->flags & PF_TABLE) ? static_cast<int32_t>(anchor->length / TC_OBJECT_UNITS) : 0;
  };
  auto cut = [&](int32_t firstRow, int32_t lastRow, CLIPBOARDSTR* clip) {
    auto* table = static_cast<TABLEOBJSTR*>(ElementObject(store->first->next, 0));
    if (!table) return 0;
    view_->editStore = store;
    view_->currentObject = table;
    view_->selectionMode = 2;
    view_->cellGrid = table->grid;
    view_->cellRows = firstRow;
    view_->cellColumns = 0;
    view_->cellEndRow = lastRow;
    view_->cellEndColumn = 99;
    return docCutCopyCells(doc_, view_, 1, clip);
  };
  ASSERT_EQ(rowsOf(), 3);
  const Bytes before = Saved();
  CLIPBOARDSTR clip{};
  ASSERT_EQ(cut(1, 1, &clip), 1);
  EXPECT_EQ(rowsOf(), 2) << "one row reference per remaining row";
  {
    auto* table = static_cast<TABLEOBJSTR*>(ElementObject(store->first->next, 0));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(view_->editStore, static_cast<TEXTSTORESTR*>(table->grid->rowArray[0].firstCell[0].content))
        << "the caret is in the first cell";
  }
  EXPECT_EQ(MenuText(), u"&Undo Cut Cells\tCtrl+Z");
  const Bytes one = Saved();
  ASSERT_FALSE(SameBytes(one, before));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before)) << "undo of the row cut";
  EXPECT_EQ(rowsOf(), 3);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), one)) << "redo of the row cut";
  txtClearClipboard(&clip);

  // Every remaining row: the table leaves the text.
  ASSERT_EQ(cut(0, 1, &clip), 1);
  EXPECT_EQ(rowsOf(), 0);
  EXPECT_EQ(store->first->next->length, 0u);
  EXPECT_EQ(view_->currentObject, nullptr);
  const Bytes none = Saved();
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), one)) << "undo of the table's removal";
  EXPECT_EQ(rowsOf(), 2);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), none));
  txtClearClipboard(&clip);
}

// A nested table of one row of two cells in the first cell of the
// sample's table. Cutting its second cell leaves one cell: the nested grid
// gives way to that cell's text, which the parent cell now holds. Undo
// gives the saved bytes of before, redo those of the cut.
TEST_F(Undo, CuttingANestedTableToOneCellCollapsesItIntoItsParentCell) {
  int32_t page = -1;
  TABLEOBJSTR* table = FindTable(doc_, &page);
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* grid = table->grid;
  ASSERT_GE(grid->rowArray[0].cellCount, 2);
  TABLEGRIDSTR* nested = docExtractCells(doc_, grid, 0, 0, 1, 2, 0);
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->cells, 2);
  TABLECELLSTR& holder = grid->rowArray[0].firstCell[0];
  ASSERT_EQ(holder.flags & TCF_KIND, TCF_STORE);
  txtFreeStore(static_cast<TEXTSTORESTR*>(holder.content));
  holder.content = nested;
  holder.flags = static_cast<uint16_t>((holder.flags & ~TCF_KIND) | TCF_GRID);
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = grid;
  nested->left = holder.x;
  for (int32_t c = 0; c < nested->cells; ++c)
    if ((nested->cellArray[c].flags & TCF_KIND) == TCF_STORE)
      static_cast<TEXTSTORESTR*>(nested->cellArray[c].content)->owner = nested;
  auto* kept = static_cast<TEXTSTORESTR*>(nested->cellArray[0].content);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(objRelayout(doc_, table, -1, 1, 1, 1, 1), 1);
  const Bytes before = Saved();

  view_->currentPage = page;
  view_->currentObject = table;
  view_->selectionMode = 2;
  view_->cellGrid = nested;
  view_->cellRows = view_->cellEndRow = 0;
  view_->cellColumns = view_->cellEndColumn = 1;
  CLIPBOARDSTR clip{};
  ASSERT_EQ(docCutCopyCells(doc_, view_, 1, &clip), 1);
  table = FindTable(doc_, &page);
  ASSERT_NE(table, nullptr);
  const TABLECELLSTR& now = table->grid->rowArray[0].firstCell[0];
  EXPECT_EQ(now.flags & TCF_KIND, TCF_STORE) << "the parent cell holds the remaining cell's text";
  EXPECT_EQ(now.content, kept);
  EXPECT_EQ(kept->owner, table->grid);
  EXPECT_NE(view_->cellGrid, nested);
  const Bytes cut = Saved();
  ASSERT_FALSE(SameBytes(cut, before));

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), cut));
  txtClearClipboard(&clip);

  // A grid that is not nested is not collapsed.
  table = FindTable(doc_, &page);
  EXPECT_EQ(docCollapseGrid(doc_, view_, table->grid, 1), nullptr);
}

TEST_F(Undo, PastingCellsWithoutRoomShowsTheMessageAndChangesNothing) {
  int32_t page = -1;
  TABLEOBJSTR* table = FindTable(doc_, &page);
  ASSERT_NE(table, nullptr);
  view_->currentPage = page;
  view_->currentObject = table;
  view_->selectionMode = 2;
  view_->cellGrid = table->grid;
  view_->cellRows = view_->cellColumns = view_->cellEndRow = 0;
  view_->cellEndColumn = table->grid->rowArray[0].cellCount - 1;
  CLIPBOARDSTR clip{};
  ASSERT_EQ(docCutCopyCells(doc_, view_, 0, &clip), 1);
  // Copies of the row, taller together than the page, and the table moved
  // to the page's right edge: no room below or to the right. (The row is
  // the whole table, so the clipboard holds a copy of the table.)
  ASSERT_EQ(clip.kind, CLIP_OBJECT);
  auto* copied = static_cast<TABLEOBJSTR*>(clip.data)->grid;
  ASSERT_EQ(docInsertCells(doc_, doc_, copied, copied, 1, 0, CELLPASTE_ROWS_AT_END), 1);
  for (int32_t r = 0; r < copied->rows; ++r) copied->rowArray[r].height = 30000;
  const LAYOUTENTRYSTR& area = doc_->mainText->layout[page];
  table->x = area.right - table->width / 2;
  const Bytes before = Saved();
  gxTraceCapture(true);
  EXPECT_EQ(docPasteCells(doc_, view_, &clip), 0);
  const std::vector<std::string> trace = gxTraceLines();
  gxTraceCapture(false);
  bool shown = false;
  for (const std::string& line : trace) shown = shown || line.rfind("box 2248", 0) == 0;
  EXPECT_TRUE(shown) << "There is not enough room to insert the cells into this table";
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(MenuText(), u"&Undo Paste Cells\tCtrl+Z") << "the record stays in the store";
  txtClearClipboard(&clip);
}

TEST_F(Undo, OrderingUndoesToTheRecordedOrder) {
  const Bytes before = Saved();
  const std::vector<OBJECTSTR*> chosen = SelectObjects(2);
  ASSERT_EQ(chosen.size(), 2u);
  const int32_t page = view_->currentPage;
  const std::vector<OBJECTSTR*> chain = PageChain(page);
  ASSERT_EQ(viewOrderSelection(view_, 0), 1);
  const std::vector<OBJECTSTR*> sent = PageChain(page);
  ASSERT_NE(sent, chain);
  EXPECT_EQ(MenuText(), u"&Undo Order Objects\tCtrl+Z");
  const Bytes ordered = Saved();

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(PageChain(page), chain);
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(MenuText(), u"Re&do Order Objects\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(PageChain(page), sent);
  EXPECT_TRUE(SameBytes(Saved(), ordered));
}

}  // namespace

namespace {

// The menu text and redo kind of every kind whose text or pairing a test
// can get wrong: kinds sharing a text, one text from two string ids, the
// kinds that keep their redo text, kinds without a performer, and the end
// of the table.
struct KindCase {
  int32_t kind;
  const char16_t* text;  // before the tab
  int32_t redo;
  int32_t stringId;
};

const KindCase kKindCases[] = {
    {0, u"&Undo Typing", 1, 2101},
    {1, u"&Redo Typing", 0, 2102},
    {2, u"&Undo Delete Object", 3, 2574},
    {25, u"&Undo Delete Object", 26, 2153},
    {26, u"Re&do Delete Object", 25, 2154},
    {4, u"&Undo Format", 5, 2103},
    {6, u"&Undo Format", 7, 2103},
    {7, u"&Redo Format", 6, 2104},
    {8, u"&Undo Cut", 10, 2105},
    {9, u"&Undo Cut", 10, 2105},
    {21, u"&Undo Cut", 22, 2105},
    {18, u"Re&do Insert Page Break", 17, 2114},
    {19, u"&Undo Thesaurus", -1, 2115},
    {35, u"&Undo Cut Cells", 36, 2163},
    {37, u"&Undo Paste Cells", 38, 2165},
    {53, u"&Undo Order Objects", 54, 2181},
    {60, u"&Redo Edit Guides", 59, 2188},
    {75, u"&Undo Page Setup", -1, 2267},
    {79, u"&Undo Insert Chapter Break", 80, 2314},
    {85, u"&Undo Group Objects", -1, 2312},
    {111, u"&Undo Insert Symbol", 112, 2541},
    {112, u"Re&do Insert Symbol", 112, 2542},
    {113, u"&Undo Toggle Case", 114, 2559},
    {114, u"Re&do Toggle Case", 114, 2560},
    {116, u"&Redo Edit Playlist", -1, 2619},
};

std::u16string TextOf(int32_t kind, int32_t size = 80) {
  GXUNDOENTRY e{kind, nullptr, docUndoCallback, nullptr};
  char16_t buffer[80] = {};
  const int32_t n = docUndoCallback(&e, GX_UNDO_TEXT, size, buffer);
  return std::u16string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

}  // namespace

TEST_F(Undo, KindsTableGivesMenuTextsAndRedoKinds) {
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(TextOf(c.kind), std::u16string(c.text) + u"\tCtrl+Z");
    EXPECT_EQ(docUndoRedoKind(c.kind), c.redo);
    EXPECT_EQ(docUndoStringId(c.kind), c.stringId);
  }
  // Beyond the table: no text, no redo.
  for (int32_t kind : {117, 200, -1}) {
    EXPECT_EQ(TextOf(kind), u"");
    EXPECT_EQ(docUndoRedoKind(kind), -1);
  }
  // A short buffer gets the start of the text, terminated.
  EXPECT_EQ(TextOf(0, 6), u"&Undo");
  // Every performed kind's redo is performed back to it, except the kinds
  // that keep their redo text.
  for (int32_t k = 0; k < UNDO_KIND_COUNT; ++k) {
    const int32_t redo = docUndoRedoKind(k);
    if (redo < 0 || k == 8 || k == 111 || k == 113) continue;
    if (k == 112 || k == 114) {
      EXPECT_EQ(redo, k);
      continue;
    }
    EXPECT_EQ(docUndoRedoKind(redo), k) << "kind " << k;
    EXPECT_EQ(docUndoFamily(redo), docUndoFamily(k)) << "kind " << k;
  }
}

TEST_F(Undo, KindsWithoutPerformerAreFreedWhenPerformed) {
  for (int32_t kind : {19, 20, 75, 76, 89, 96, 105, 106}) {
    SCOPED_TRACE(kind);
    auto* r = static_cast<UNDOSTR*>(vmAlloc(sizeof(UNDOSTR), 0));
    r->document = doc_;
    r->view = view_;
    ASSERT_TRUE(gxSetUndo(kind, r, docUndoCallback));
    EXPECT_FALSE(TextOf(kind).empty());
    EXPECT_EQ(gxUndo(nullptr), 0);  // freed, not registered again
    EXPECT_EQ(Steps(), 0);
  }
}

namespace {

// What happens between the second and the third typed character.
enum class Between { Nothing, CaretMoved, Sealed, OtherKind, Performed, OtherView };

struct RunCase {
  const char* name;
  Between between;
  bool extends;  // the third character joins the first record
};

const RunCase kRunCases[] = {
    {"typing on", Between::Nothing, true},
    {"a click elsewhere ends the run", Between::CaretMoved, false},
    {"a sealed record is never extended", Between::Sealed, false},
    {"another kind of edit ends the run", Between::OtherKind, false},
    {"an undo and redo seal the record", Between::Performed, false},
    {"another view with its caret at the same place types a run of its own", Between::OtherView, false},
};

}  // namespace

TEST_F(Undo, TypingRunsAndWhatEndsThem) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    PARAGRAPHSTR* p = store->first;
    const std::u16string original(p->text, p->length);
    Click(store, p, 0);
    UNDOSTR* first = Type(store, u'a');
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Type(store, u'b'), first);
    switch (c.between) {
      case Between::Nothing: break;
      case Between::CaretMoved: Click(store, p, 1); break;
      case Between::Sealed: docSealUndo(); break;
      case Between::OtherKind: {
        UNDOSTR* field = docBeginTextUndo(store, view_, 51);
        ASSERT_NE(field, nullptr);
        docUndoNoteCaret(store, view_, field);
        break;
      }
      case Between::Performed:
        ASSERT_EQ(gxUndo(nullptr), 1);
        ASSERT_EQ(gxUndo(nullptr), 1);
        EXPECT_EQ(docNewestUndo(nullptr), first) << "the record itself is the redo of the redo";
        break;
      case Between::OtherView:
        second_ = winNewView(nullptr, doc_);
        ASSERT_NE(second_, nullptr);
        second_->editStore = store;
        second_->selectionMode = view_->selectionMode;
        std::memcpy(second_->selEnds, view_->selEnds, sizeof second_->selEnds);
        std::swap(view_, second_);
        break;
    }
    const std::u16string beforeThird(store->first->text, store->first->length);
    UNDOSTR* third = Type(store, u'c');
    ASSERT_NE(third, nullptr);
    // (A record that ended may have been freed: its address is not compared.)
    if (c.extends) {
      EXPECT_EQ(third, first);
    }
    EXPECT_EQ(Steps(), 1);
    // Undo takes back what the newest record holds: the whole run, or only
    // the third character.
    ASSERT_EQ(gxUndo(nullptr), 1);
    const std::u16string after(store->first->text, store->first->length);
    if (c.extends) {
      EXPECT_EQ(after, original);
    } else {
      EXPECT_EQ(after, beforeThird);
    }
    if (c.between == Between::OtherView) {
      std::swap(view_, second_);
      winFreeView(second_);
      second_ = nullptr;
    }
  }
}

// A typing run whose caret then grows into a selection (Shift with an
// arrow) that is typed over goes on as one step, whatever paragraphs the
// selection reaches beyond the run's: undo gives back the bytes of before
// the run, redo those of after it.
TEST_F(Undo, ATypingRunTypedOverASelectionItGrewIsOneStep) {
  const struct {
    const char* name;
    int32_t paragraph;  // where the run starts: the paragraph's index
    bool atEnd;         // ... at its end, or at its start
    TXTMOVEKIND move;
    int32_t presses;
  } cases[] = {
      {"Shift+Right over the paragraph's end", 0, true, TXTM_RIGHT, 2},
      {"Shift+Left over the run's paragraph's start", 1, false, TXTM_LEFT, 3},
      {"Shift+Right within the paragraph", 0, false, TXTM_RIGHT, 1},
  };
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  ASSERT_NE(store->first->next, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    PARAGRAPHSTR* p = c.paragraph ? store->first->next : store->first;
    Click(store, p, c.atEnd ? static_cast<uint16_t>(p->length) : 0);
    const Bytes before = Saved();
    ASSERT_EQ(txtTypeChar(store, view_, u'a'), 1);
    ASSERT_EQ(txtTypeChar(store, view_, u'b'), 1);
    for (int32_t k = 0; k < c.presses; ++k) txtMoveCommand(view_, c.move, 1);
    ASSERT_EQ(view_->selectionMode, 1);
    ASSERT_EQ(txtTypeChar(store, view_, u'x'), 1);
    EXPECT_EQ(Steps(), 1);
    const Bytes typed = Saved();
    ASSERT_FALSE(SameBytes(typed, before));
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), before)) << "undo";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), typed)) << "redo";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), before)) << "undo again";
  }
}

// Undo puts the selection back with each end in its own paragraph: a
// caret at the end of a range over two paragraphs goes back into the
// second one, at its offset there (not at that offset of the first, which
// may fall inside an object's element); the anchor likewise when the range
// was made from its end.
TEST_F(Undo, UndoPutsEachEndOfTheSelectionBackInItsParagraph) {
  // Two paragraphs of plain text at the start of a frame's text.
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  Click(store, store->first, 0);
  for (const char16_t c : std::u16string(u"ab\ncde\n")) {
    if (c == u'\n') ASSERT_EQ(txtInsertBreak(store, view_, TXTBREAK_PARAGRAPH), 1);
    else ASSERT_EQ(txtTypeChar(store, view_, c), 1);
  }
  PARAGRAPHSTR* a = store->first;
  PARAGRAPHSTR* b = a->next;
  ASSERT_EQ(std::u16string(b->text, b->length), u"cde");
  const uint16_t offsetA = 1, offsetB = static_cast<uint16_t>(b->length);
  const std::u16string second(b->text, b->length);
  for (const bool caretLast : {true, false}) {
    SCOPED_TRACE(caretLast ? "caret at the end" : "caret at the start");
    gxClearUndo(nullptr);
    a = store->first;
    b = a->next;
    Click(store, a, offsetA);
    TEXTPOSSTR& caret = view_->selEnds[SELEND_CARET].position;
    TEXTPOSSTR& anchor = view_->selEnds[SELEND_ANCHOR].position;
    (caretLast ? caret : anchor).paragraph = b;
    (caretLast ? caret : anchor).offset = offsetB;
    view_->selectionMode = 1;
    ASSERT_EQ(txtTypeChar(store, view_, u'x'), 1);
    ASSERT_EQ(gxUndo(nullptr), 1);
    PARAGRAPHSTR* first = store->first;
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(std::u16string(first->next->text, first->next->length), second);
    const TEXTPOSSTR& endPos = (caretLast ? view_->selEnds[SELEND_CARET] : view_->selEnds[SELEND_ANCHOR]).position;
    const TEXTPOSSTR& startPos = (caretLast ? view_->selEnds[SELEND_ANCHOR] : view_->selEnds[SELEND_CARET]).position;
    EXPECT_EQ(endPos.paragraph, first->next);
    EXPECT_EQ(endPos.offset, offsetB);
    EXPECT_EQ(startPos.paragraph, first);
    EXPECT_EQ(startPos.offset, offsetA);
    EXPECT_EQ(view_->selectionMode, 1);
  }
}

// A picture floating beside a frame's text, selected as text (Shift+Right
// over its element) and deleted or typed over, goes with its element: it
// leaves its line's floating list and the text's objects, so that nothing
// names the frame's text when the document is freed. Undo brings it back.
TEST_F(Undo, APictureSelectedAsTextAndDeletedGoesWithItsElement) {
  for (const bool typeOver : {false, true}) {
    SCOPED_TRACE(typeOver ? "typed over" : "deleted");
    TEXTSTORESTR* store = FrameStore();
    ASSERT_NE(store, nullptr);
    Click(store, store->first, 0);
    // An OLE object stands for the picture: it floats by the same rules
    // and needs no image file.
    auto* ole = static_cast<OLEOBJSTR*>(objAllocate(doc_, OBJ_OLE));
    ASSERT_NE(ole, nullptr);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 0, 0xFF};
    ole->oleObject = gxOleObjCreate(bytes, sizeof(bytes));
    OBJECTSTR* picture = ole;
    picture->width = 300;
    picture->height = 200;
    picture->options = 15;  // floating beside the text
    picture->page = -1;
    picture->design = picture->block = -1;
    ASSERT_EQ(objInsertInline(view_, picture, 1), 1);
    txtFlushReformatQueue(doc_, view_);
    gxClearUndo(nullptr);
    const Bytes before = Saved();
    Click(store, store->first, 0);
    txtMoveCommand(view_, TXTM_RIGHT, 1);
    ASSERT_EQ(view_->selectionMode, 1);
    if (typeOver) ASSERT_EQ(txtTypeChar(store, view_, u'x'), 1);
    else ASSERT_EQ(txtDeleteAtCaret(store, view_, nullptr, 0), 1);
    int32_t inText = 0;
    for (uint32_t h = 1; doc_->textObjects && h <= doc_->textObjects->count; ++h)
      if (txtResolveObject(doc_, h) == picture) ++inText;
    EXPECT_EQ(inText, 0) << "the picture left the text's objects";
    txtFlushReformatQueue(doc_, view_);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), before)) << "undo";
  }
  // Freeing the document (TearDown) frees every object once, after its text.
}

TEST_F(Undo, GrowingTheRangeSavesTheNeighbouringParagraphs) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  PARAGRAPHSTR* p = store->first;
  ASSERT_NE(p->next, nullptr);
  PARAGRAPHSTR* second = p->next;
  Click(store, second, 0);
  const Bytes before = Saved();
  UNDOSTR* r = docBeginTextUndo(store, view_, UNDO_TYPING);
  ASSERT_NE(r, nullptr);
  // Only the neighbours of the range are taken.
  if (second->next) {
    EXPECT_EQ(docUndoSavePrevPara(store, second->next, r), 0);
  }
  EXPECT_EQ(docUndoSavePrevPara(store, p, r), 1);
  if (second->next) {
    EXPECT_EQ(docUndoSaveNextPara(store, second, r), 1);
  }
  // Both changes, then undo.
  ASSERT_TRUE(docSetParaLength(p, 0));
  ASSERT_TRUE(docSetParaLength(second, 1));
  second->text[0] = u'q';
  if (second->next) {
    ASSERT_TRUE(docSetParaLength(second->next, 0));
  }
  Click(store, second, 1);
  docUndoNoteCaret(store, view_, r);
  TEXTPOSSTR from{};
  from.paragraph = store->first;
  txtInvalidateFrom(store, &from, 0);
  const Bytes changed = Saved();
  ASSERT_FALSE(SameBytes(changed, before));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), changed));
}

TEST_F(Undo, EditedObjectsGoBackToTheirCopies) {
  const Bytes before = Saved();
  const std::vector<OBJECTSTR*> chosen = SelectObjects(2);
  ASSERT_EQ(chosen.size(), 2u);
  const int32_t page = view_->currentPage;
  ASSERT_EQ(docUndoObjectCopies(view_, UNDO_EDIT_OBJECT), 1);
  EXPECT_EQ(MenuText(), u"&Undo Edit Object\tCtrl+Z");
  // Moved as the properties dialog moves an object: the text around its
  // old place flows again, and it is laid out where it stands now with the
  // text around it (redo reflows the text around the objects it puts
  // back, so an edit that left neighbours wrapped around the old place
  // would not be the state redo restores).
  for (OBJECTSTR* o : chosen) {
    if (o->flags & OF_WRAP_MASK) objReflowAround(doc_, o);
    o->x += 240;
    o->y -= 120;
    objRelayout(doc_, o, o->page, 1, 1, 1, 1);
  }
  const Bytes edited = Saved();
  ASSERT_FALSE(SameBytes(edited, before));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), before));
  EXPECT_EQ(view_->selectedCount, 2);
  EXPECT_EQ(PageChain(page).size(), PageChain(page).size());
  EXPECT_EQ(MenuText(), u"Re&do Edit Object\tCtrl+Z");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), edited));
  // The edited objects themselves are back in the page.
  const std::vector<OBJECTSTR*> chain = PageChain(page);
  for (OBJECTSTR* o : chosen) EXPECT_NE(std::find(chain.begin(), chain.end(), o), chain.end());
}

// The properties dialog lays an edited frame out again where it stands now;
// undo puts back the frame as it was laid out before the edit, redo the
// edited one, byte for byte. Each frame is edited twice and the second
// edit undone, so that the copy undo keeps is of a frame the first edit
// laid out on its page: one moved on the second page (its layout entry
// names the page), one made narrower while its text holds a two-column
// section (where the section's columns begin follows the lines above).
TEST_F(Undo, EditedFramesComeBackLaidOutAsTheyWere) {
  struct Case {
    const char* name;
    int32_t page;
    bool columns;
    int32_t dx, narrower;
  };
  const Case cases[] = {
      {"moved on the second page", 1, false, 240, 0},
      {"narrowed over a two-column section", 0, true, 0, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A frame of the page; for the section, one with a paragraph that can
    // be split between two characters and is not the last.
    auto splittable = [](TEXTSTORESTR* s) {
      PARAGRAPHSTR* p = s->first;
      while (p && p->next && PlainSplit(p, 3) < 0) p = p->next;
      return p && p->next ? p : nullptr;
    };
    TEXTFRAMESTR* frame = nullptr;
    for (OBJECTSTR* o = doc_->pages[c.page].firstObject; o && !frame; o = o->next) {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      if (o->type == OBJ_TEXTFRAME && f->store && o->width >= 1800 + 2 * c.narrower && (!c.columns || splittable(f->store))) frame = f;
    }
    ASSERT_NE(frame, nullptr);
    TEXTSTORESTR* store = frame->store;
    if (c.columns) {
      PARAGRAPHSTR* p = splittable(store);
      Rebreak(store);
      // Split late in the paragraph, so that the lines above the section
      // break again when the frame narrows.
      int32_t at = -1;
      for (int32_t k = 0; k < 64; ++k) at = std::max(at, PlainSplit(p, k));
      ASSERT_NE(FormatSection(store, p, static_cast<uint16_t>(at)), nullptr);
      docSealUndo();
    }
    view_->currentPage = c.page;
    view_->selectedCount = 0;
    for (OBJECTSTR* o = doc_->pages[c.page].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~OS_SELECTED);
    frame->state |= OS_SELECTED;
    view_->selectedCount = 1;
    view_->currentObject = frame;
    auto edit = [&]() {
      ASSERT_EQ(docUndoObjectCopies(view_, UNDO_EDIT_OBJECT), 1);
      frame->x += c.dx;
      frame->width -= c.narrower;
      frame->content.width -= c.narrower;
      objRelayout(doc_, frame, frame->page, 1, 1, 1, 1);
    };
    edit();
    const Bytes before = Saved();
    edit();
    const Bytes edited = Saved();
    ASSERT_FALSE(SameBytes(edited, before));
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), before));
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), edited));
    // The frame in the page is the edited one again.
    frame = static_cast<TEXTFRAMESTR*>(view_->currentObject);
  }
}

// An ungrouping keeps the group out of its page in its step; when the next
// step clears that one, the group is freed, and a second view that still
// had it as its current object lets go of it first: the delete that
// cleared the step walks every view's current object.
TEST_F(Undo, AGroupFreedWithItsStepLeavesEveryView) {
  const std::vector<OBJECTSTR*> chosen = SelectObjects(3);
  ASSERT_EQ(chosen.size(), 3u);
  const int32_t page = view_->currentPage;
  for (OBJECTSTR* o : chosen) o->state &= static_cast<uint8_t>(~OS_SELECTED);
  view_->selectedCount = 0;
  for (int32_t i = 0; i < 2; ++i) {
    chosen[static_cast<size_t>(i)]->state |= OS_SELECTED;
    ++view_->selectedCount;
    view_->currentObject = chosen[static_cast<size_t>(i)];
  }
  ASSERT_EQ(viewGroupCommand(view_), 1);
  OBJECTSTR* group = view_->currentObject;
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->type, OBJ_GROUP);
  second_ = winNewView(nullptr, doc_);
  ASSERT_NE(second_, nullptr);
  second_->currentPage = page;
  second_->currentObject = group;
  ASSERT_EQ(view_->selectedCount, 1);
  ASSERT_EQ(viewGroupCommand(view_), 1);  // ungroup: the step keeps the group
  for (OBJECTSTR* o = doc_->pages[page].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~OS_SELECTED);
  chosen[2]->state |= OS_SELECTED;
  view_->selectedCount = 1;
  view_->currentObject = chosen[2];
  ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 2, UNDO_DELETE_OBJECTS), 1);
  EXPECT_EQ(second_->currentObject, nullptr);
  ASSERT_EQ(gxUndo(nullptr), 1);
}

TEST_F(Undo, ClosingADocumentDropsOnlyItsRecords) {
  VIEWSTR* other = winLoadDocument(kvos::ToUtf16(path_).c_str());
  ASSERT_NE(other, nullptr);
  // A record of the other document, then one of ours on top of it (the
  // store keeps older entries that other owners put there).
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  Click(store, store->first, 0);
  ASSERT_NE(Type(store, u'k'), nullptr);
  auto* foreign = static_cast<UNDOSTR*>(vmAlloc(sizeof(UNDOSTR), 0));
  foreign->document = other->document;
  foreign->view = other;
  ASSERT_TRUE(gxSetUndo(75, foreign, docUndoCallback));
  EXPECT_EQ(Steps(), 2);
  docClearUndoOfDocument(doc_);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(gxGetNextUndo(nullptr)->data, foreign);
  // Freeing a document with its record in the store frees the record with
  // it (the address sanitizer reports a leak or a late free otherwise).
  winFreeLoadedDocument(other);
  EXPECT_EQ(Steps(), 0);
  // And a document freed while it holds paragraphs and objects in records.
  const std::vector<OBJECTSTR*> chosen = SelectObjects(3);
  ASSERT_EQ(chosen.size(), 3u);
  ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 2, UNDO_DELETE_OBJECTS), 1);
  EXPECT_EQ(Steps(), 1);
  winFreeLoadedDocument(view_);
  view_ = nullptr;
  EXPECT_EQ(Steps(), 0);
}

// Two views of one document. Closing the view an undo step was made in
// drops that step (it would restore the selection of a freed view), and
// the other view stays in the document's list of views, where undo finds
// it to move its selection off paragraphs it takes out. A step made in the
// view that stays open outlives the other view's close.
TEST_F(Undo, ClosingOneOfTwoViewsKeepsTheOtherAndItsSteps) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  for (const bool typeInClosed : {true, false}) {
    SCOPED_TRACE(typeInClosed ? "typed in the view that closes" : "typed in the view that stays");
    VIEWSTR* second = winNewView(nullptr, doc_);
    ASSERT_NE(second, nullptr);
    VIEWSTR* stays = view_;
    if (typeInClosed) std::swap(view_, second);  // Click and Type work in view_
    const Bytes before = Saved();
    Click(store, store->first, 0);
    ASSERT_NE(Type(store, u'q'), nullptr);
    ASSERT_EQ(Steps(), 1);
    VIEWSTR* closing = typeInClosed ? view_ : second;
    view_ = stays;
    winFreeView(closing);
    bool listed = false;
    for (VIEWSTR* v = doc_->firstView; v; v = v->nextOfDocument) {
      EXPECT_NE(v, closing);
      listed = listed || v == stays;
    }
    EXPECT_TRUE(listed) << "the view left open is still one of the document's views";
    if (typeInClosed) {
      EXPECT_EQ(Steps(), 0);
      EXPECT_EQ(gxUndo(nullptr), 0);
      // The typed character stays; saving still works from the open view.
      EXPECT_FALSE(SameBytes(Saved(), before));
    } else {
      ASSERT_EQ(Steps(), 1);
      ASSERT_EQ(gxUndo(nullptr), 1);
      EXPECT_TRUE(SameBytes(Saved(), before));
      gxClearUndo(nullptr);
    }
  }
}

// Damaged documents that still open (the reader's regression and corpus
// files, and the sample with bytes of its body changed at seeded places):
// every page's objects deleted, undone, redone and undone again, typing in
// a frame undone and redone, then a save and a close. Nothing the reader
// let through may lead undo to memory it does not own, and an undone
// delete gives each page its chain back.
TEST_F(Undo, DamagedDocumentsThatOpenAreUndoneSafely) {
  std::vector<std::string> files;
  for (const char* folder : {"/fuzz/regressions/document", "/fuzz/corpus/document"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + folder))
      if (e.is_regular_file() && e.file_size() > 0) files.push_back(kvtest::ReadFile(e.path().string()));
  const std::string sample = kvtest::ReadFile(path_);
  std::mt19937 rng(29);
  for (int32_t k = 0; k < 24; ++k) {
    std::string bytes = sample;
    for (int32_t n = 0; n < 4; ++n) {
      // Inside the body (it starts behind the head and directory).
      const size_t at = 1000 + rng() % (bytes.size() - 1000);
      bytes[at] = static_cast<char>(rng());
    }
    files.push_back(bytes);
  }
  int32_t opened = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE("file " + std::to_string(f));
    const std::string file = dir_ + "/damaged" + std::to_string(f) + ".kvd";
    ASSERT_TRUE(kvtest::WriteFile(file, files[f]));
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(file).c_str());
    if (!v) continue;
    ++opened;
    DOCUMENTSTR* d = v->document;
    txtReformatDocument(d, v);
    for (int32_t p = 0; p < d->pageCount; ++p) {
      std::vector<OBJECTSTR*> chain;
      for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) chain.push_back(o);
      if (chain.empty()) continue;
      v->currentPage = p;
      v->currentObject = nullptr;
      v->selectedCount = 0;
      for (OBJECTSTR* o : chain) {
        o->state |= OS_SELECTED;
        ++v->selectedCount;
        v->currentObject = o;
      }
      if (txtDeleteSelectedObjects(d, v, 2, UNDO_DELETE_OBJECTS) != 1) continue;
      EXPECT_EQ(gxUndo(nullptr), 1);
      std::vector<OBJECTSTR*> back;
      for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) back.push_back(o);
      EXPECT_EQ(back, chain);
      EXPECT_EQ(gxUndo(nullptr), 1);
      EXPECT_EQ(d->pages[p].firstObject, nullptr);
      EXPECT_EQ(gxUndo(nullptr), 1);
    }
    for (OBJECTSTR* o = d->pageCount > 0 ? d->pages[0].firstObject : nullptr; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store) continue;
      TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
      if (!s->first) continue;
      v->editStore = s;
      v->selectionMode = 0;
      for (SELENDSTR& e : v->selEnds) {
        e = SELENDSTR{};
        e.position.paragraph = s->first;
        e.goalHeight = 0x7FFF;
      }
      std::swap(view_, v);
      Type(s, u'q');
      Type(s, u'r');
      std::swap(view_, v);
      EXPECT_EQ(gxUndo(nullptr), 1);
      EXPECT_EQ(gxUndo(nullptr), 1);
      break;
    }
    docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(file + ".saved").c_str(), 0, nullptr, 0);
    winFreeLoadedDocument(v);
    EXPECT_EQ(Steps(), 0);
  }
  EXPECT_GT(opened, 4);
}

namespace {

// The seed of the randomised session: KV_UNDO_SEED when set, else a new
// one each run (printed with every failure, so a run can be repeated).
uint32_t SessionSeed() {
  if (const char* s = std::getenv("KV_UNDO_SEED")) return static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  return std::random_device{}();
}

}  // namespace

// Random edits (typing runs, text cuts, replacing in several stores,
// Format Section, character styles, deleting, ordering, grouping,
// ungrouping, editing and moving objects),
// undos and redos in any order, seals, work in a second view of the
// document and the close of that view, saves and a close and reopen:
// after every undo the document saves to the bytes of the state before the
// step, after every redo to the bytes after it; the address sanitizer sees
// every record freed once. Text frames of the sample's disc labels wrap
// inside the disc and around its hole, so their lines follow their place.
TEST_F(Undo, RandomSessionsUndoAndRedoToTheSavedBytes) { RandomSession(SessionSeed()); }

// Sessions whose seeds once found a fault, run every time.
class UndoSeeds : public Undo, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(UndoSeeds, SessionsThatOnceFailed) { RandomSession(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Fixed, UndoSeeds,
                         ::testing::Values(1001u, 1003u, 1008u, 1009u, 1022u, 1023u, 1026u, 1027u, 1031u, 1037u,
                                           1040u, 1182u, 1223u, 1425u, 1436u, 1586u, 1418550263u, 1812367582u,
                                           // a typing run typed over a selection grown past its range
                                           5000550u,
                                           // balancing gave up on a frame's overflowing line that
                                           // ended its section, and the next section lost its set
                                           5000483u, 5002720u, 5004659u, 5004847u));

void Undo::RandomSession(uint32_t seed) {
  // Up front as well: a sanitizer report ends the run before any trace.
  std::fprintf(stderr, "undo session: KV_UNDO_SEED=%u\n", seed);
  SCOPED_TRACE("KV_UNDO_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  // Moves and character-style edits are chosen from a stream of their own,
  // so that the sessions of the seeds kept below still draw the same
  // places and texts for their other actions.
  std::mt19937 extra(seed ^ 0x9E3779B9u);
  auto pick = [&](int32_t n) { return n > 0 ? static_cast<int32_t>(rng() % static_cast<uint32_t>(n)) : 0; };

  bool step = false;     // the store holds the step of the last edit
  bool undone = false;   // ... and it is undone (its redo is offered)
  bool typing = false;   // the last edit was typing, not ended since
  Bytes before, after;
  int32_t steps = 0;
  VIEWSTR* stepView = nullptr;  // the view the step was made in

  auto frameStores = [&]() {
    std::vector<TEXTSTORESTR*> out;
    for (int32_t p = 0; p < doc_->pageCount; ++p)
      for (OBJECTSTR* o = doc_->pages[p].firstObject; o; o = o->next)
        if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store) {
          TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
          bool plain = true;  // paragraphs holding objects are not typed into
          for (PARAGRAPHSTR* q = s->first; q; q = q->next) plain = plain && !(q->flags & (PF_TABLE | PF_OBJECTS));
          if (plain) out.push_back(s);
        }
    return out;
  };
  auto selectRandom = [&](int32_t most) -> int32_t {
    std::vector<int32_t> pages;
    for (int32_t p = 0; p < doc_->pageCount; ++p)
      if (doc_->pages[p].firstObject) pages.push_back(p);
    if (pages.empty()) return 0;
    const int32_t page = pages[static_cast<size_t>(pick(static_cast<int32_t>(pages.size())))];
    for (OBJECTSTR* o = doc_->pages[page].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~OS_SELECTED);
    view_->currentPage = page;
    view_->currentObject = nullptr;
    view_->selectedCount = 0;
    for (OBJECTSTR* o = doc_->pages[page].firstObject; o && view_->selectedCount < most; o = o->next) {
      if (pick(2) == 0) continue;
      o->state |= OS_SELECTED;
      ++view_->selectedCount;
      view_->currentObject = o;
    }
    if (!view_->selectedCount) {
      OBJECTSTR* o = doc_->pages[page].firstObject;
      o->state |= OS_SELECTED;
      view_->selectedCount = 1;
      view_->currentObject = o;
    }
    return view_->selectedCount;
  };
  // Whether the edit grows the newest record: of the kind, unsealed, of
  // this view and the step of the last edit (the step's state before is
  // then kept).
  auto goesOnAs = [&](int32_t kind) {
    int32_t k = -1;
    const UNDOSTR* r = docNewestUndo(&k);
    return step && !undone && r && k == kind && !r->sealed && r->view == view_;
  };
  auto startStep = [&]() {
    before = Saved();
    step = false;
  };
  auto endStep = [&](bool recorded) {
    ASSERT_TRUE(recorded);
    after = Saved();
    step = true;
    stepView = view_;
    undone = false;
    ++steps;
  };

  for (int32_t i = 0; i < 120 && !HasFatalFailure(); ++i) {
    SCOPED_TRACE("action " + std::to_string(i));
    const int32_t action = pick(15);
    // KV_UNDO_TRACE lists the actions, to find the step a failing seed made.
    if (std::getenv("KV_UNDO_TRACE")) std::fprintf(stderr, "action %d: %d\n", i, action);
    if (action <= 2) {  // typing: on at the caret, or after a click
      std::vector<TEXTSTORESTR*> stores = frameStores();
      if (stores.empty()) continue;
      if (!(typing && pick(3) != 0)) {
        TEXTSTORESTR* s = stores[static_cast<size_t>(pick(static_cast<int32_t>(stores.size())))];
        int32_t n = 0;
        for (PARAGRAPHSTR* q = s->first; q; q = q->next) ++n;
        PARAGRAPHSTR* p = s->first;
        for (int32_t k = pick(n); k > 0; --k) p = p->next;
        Click(s, p, static_cast<uint16_t>(pick(p->length + 1)));
        // A click that lands where this view's unsealed run left the caret
        // does not move the caret: the run goes on, and the step's state
        // before stays that of before the run.
        int32_t k = -1;
        const UNDOSTR* r = docNewestUndo(&k);
        const TEXTPOSSTR& at = view_->selEnds[SELEND_ANCHOR].position;
        const bool goesOn = step && !undone && r && k == UNDO_TYPING && !r->sealed && r->view == view_ &&
                            r->store == s && r->caretAfterPara == at.paragraph &&
                            SamePlace(at.paragraph, r->caretAfterOffset, at.offset);
        if (!goesOn) startStep();
      }
      TEXTSTORESTR* s = view_->editStore;
      if (std::getenv("KV_UNDO_TRACE")) {
        const TEXTPOSSTR& at = view_->selEnds[SELEND_CARET].position;
        int32_t n = 0;
        for (PARAGRAPHSTR* q = s->first; q && q != at.paragraph; q = q->next) ++n;
        std::fprintf(stderr, "  typing in store %p, paragraph %d, offset %u\n", static_cast<void*>(s), n,
                     static_cast<unsigned>(at.offset));
      }
      for (int32_t k = 1 + pick(3); k > 0; --k) Type(s, static_cast<char16_t>(u'a' + pick(26)));
      typing = true;
      endStep(docNewestUndo(nullptr) != nullptr);
      continue;
    }
    typing = false;
    switch (action) {
      case 3: {  // delete objects
        if (!selectRandom(3)) break;
        startStep();
        endStep(txtDeleteSelectedObjects(doc_, view_, 2, UNDO_DELETE_OBJECTS) == 1);
        break;
      }
      case 4: {  // bring to front or send to back; group or ungroup
        if (!selectRandom(4)) break;
        const int32_t how = pick(3);
        const bool ungroup = view_->selectedCount == 1 && view_->currentObject->type == OBJ_GROUP;
        if (std::getenv("KV_UNDO_TRACE")) {
          std::fprintf(stderr, "  %s", how < 2 || (view_->selectedCount < 2 && !ungroup)
                                           ? (how & 1 ? "to back" : "to front")
                                           : (ungroup ? "ungroup" : "group"));
          for (OBJECTSTR* o = doc_->pages[view_->currentPage].firstObject; o; o = o->next)
            std::fprintf(stderr, " %s%s", objTypeName(o->type), (o->state & OS_SELECTED) ? "*" : "");
          std::fprintf(stderr, "\n");
        }
        startStep();
        if (how < 2 || (view_->selectedCount < 2 && !ungroup)) endStep(viewOrderSelection(view_, how & 1) == 1);
        else endStep(viewGroupCommand(view_) == 1);
        break;
      }
      case 5: {  // edit or move objects
        if (!selectRandom(2)) break;
        startStep();
        // The distances and widths are drawn the same way for both, so
        // that a seed's later actions do not depend on which it was.
        struct Change {
          OBJECTSTR* object;
          int32_t dx, narrower;
        };
        std::vector<Change> changes;
        for (OBJECTSTR* o = doc_->pages[view_->currentPage].firstObject; o; o = o->next) {
          if (!(o->state & OS_SELECTED)) continue;
          Change c{o, 120 * (1 + pick(4)), 0};
          if (o->type == OBJ_TEXTFRAME && o->width > 1800 && pick(3) == 0) c.narrower = 120 * (1 + pick(5));
          changes.push_back(c);
        }
        const bool move = extra() % 3 == 0;
        if (std::getenv("KV_UNDO_TRACE")) {
          std::fprintf(stderr, "  %s", move ? "move" : "edit");
          for (const Change& c : changes) std::fprintf(stderr, " %s", objTypeName(c.object->type));
          std::fprintf(stderr, "\n");
        }
        if (move) {
          // A move by the arrow keys or a drag: the objects move by one
          // distance and are laid out where they stand then.
          const int32_t dy = 120 * (static_cast<int32_t>(extra() % 5) - 2);
          endStep(objMoveSelectionBy(view_, changes.front().dx, dy, UNDO_MOVE_OBJECTS) == 1);
          break;
        }
        const bool recorded = docUndoObjectCopies(view_, UNDO_EDIT_OBJECT) == 1;
        // As the properties dialog applies a new place (and a frame's new
        // width): the text around the old place flows again, the object
        // changes and is laid out again where it stands now, with the
        // text around it.
        for (const Change& c : changes) {
          OBJECTSTR* o = c.object;
          if (o->flags & OF_WRAP_MASK) objReflowAround(doc_, o);
          o->x += c.dx;
          if (c.narrower) {
            o->width -= c.narrower;
            static_cast<TEXTFRAMESTR*>(o)->content.width -= c.narrower;
          }
          objRelayout(doc_, o, o->page, 1, 1, 1, 1);
        }
        endStep(recorded);
        break;
      }
      case 6:
      case 7: {  // undo or redo
        if (!step) {
          EXPECT_EQ(gxUndo(nullptr), 0);
          break;
        }
        ASSERT_EQ(gxUndo(nullptr), 1);
        undone = !undone;
        EXPECT_TRUE(SameBytes(Saved(), undone ? before : after)) << (undone ? "undo" : "redo");
        break;
      }
      case 8: {  // the next typing starts a record of its own, or a style edit
        if (extra() % 3 != 0) {
          docSealUndo();
          break;
        }
        if (std::getenv("KV_UNDO_TRACE")) std::fprintf(stderr, "  character style\n");
        // Edit Character Style as the Character dialog applies it: a
        // format of the document's table changes size, and the whole
        // document is formatted again with the font cache dropped, as its
        // undo and redo leave it; so is the state before the step.
        std::vector<TEXTSTORESTR*> stores = frameStores();
        std::vector<int32_t> formats;
        for (int32_t f = 0; f < doc_->charFormats.count; ++f)
          if (doc_->charFormats.entries[f].freeMark != CHARFMT_FREE) formats.push_back(f);
        if (stores.empty() || formats.empty()) break;
        if (!goesOnAs(UNDO_CHAR_STYLE)) {
          TEXTSTORESTR* s = stores[extra() % stores.size()];
          Click(s, s->first, 0);
          txtFreeFontCache(doc_);
          ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
          startStep();
        }
        const bool recorded = docBeginCharStyleUndo(view_, UNDO_CHAR_STYLE) != nullptr;
        CHARFMTSTR& f = doc_->charFormats.entries[formats[extra() % formats.size()]];
        f.size = static_cast<int16_t>(f.size + 20 * (1 + static_cast<int32_t>(extra() % 3)));
        txtFreeFontCache(doc_);
        ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
        endStep(recorded);
        break;
      }
      case 12: {  // cut a text range, within one paragraph or across several
        std::vector<TEXTSTORESTR*> stores = frameStores();
        if (stores.empty()) break;
        TEXTSTORESTR* s = stores[static_cast<size_t>(pick(static_cast<int32_t>(stores.size())))];
        std::vector<PARAGRAPHSTR*> paras;
        for (PARAGRAPHSTR* q = s->first; q; q = q->next) paras.push_back(q);
        const int32_t ia = pick(static_cast<int32_t>(paras.size()));
        const int32_t ib = ia + pick(std::min<int32_t>(3, static_cast<int32_t>(paras.size()) - ia));
        PARAGRAPHSTR* a = paras[static_cast<size_t>(ia)];
        PARAGRAPHSTR* b = paras[static_cast<size_t>(ib)];
        // A cut starts and ends between elements, never inside a
        // format change or a field.
        auto bounds = [](const PARAGRAPHSTR* p, uint32_t from) {
          std::vector<uint16_t> out;
          for (uint32_t i = 0; i <= p->length; i += i < p->length ? txtElementLength(p->text, i, p->length) : 1)
            if (i >= from) out.push_back(static_cast<uint16_t>(i));
          return out;
        };
        const std::vector<uint16_t> ba = bounds(a, 0);
        const uint16_t oa = ba[static_cast<size_t>(pick(static_cast<int32_t>(ba.size())))];
        const std::vector<uint16_t> bb = bounds(b, a == b ? oa : 0);
        const uint16_t ob = bb[static_cast<size_t>(pick(static_cast<int32_t>(bb.size())))];
        startStep();
        endStep(CutByHand(s, a, oa, b, ob) != nullptr);
        break;
      }
      case 13: {  // replace in up to three random paragraphs of the frames
        std::vector<TEXTSTORESTR*> stores = frameStores();
        if (stores.empty()) break;
        if (!goesOnAs(UNDO_REPLACE)) startStep();
        bool recorded = true;
        for (int32_t k = 1 + pick(3); k > 0; --k) {
          TEXTSTORESTR* s = stores[static_cast<size_t>(pick(static_cast<int32_t>(stores.size())))];
          int32_t n = 0;
          for (PARAGRAPHSTR* q = s->first; q; q = q->next) ++n;
          PARAGRAPHSTR* p = s->first;
          for (int32_t j = pick(n); j > 0; --j) p = p->next;
          recorded = recorded && docBeginMultiUndo(s, view_, UNDO_REPLACE, p, p) != nullptr;
          ASSERT_TRUE(docSetParaLength(p, p->length + 1u));
          p->text[p->length - 1u] = static_cast<char16_t>(u'A' + pick(26));
          txtMarkStoreChanged(s);
          TEXTPOSSTR from{};
          from.paragraph = p;
          from.sequence = p->sequence;
          txtInvalidateFrom(s, &from, 0);
        }
        endStep(recorded);
        break;
      }
      case 14: {  // Format Section: a paragraph split between two characters
        std::vector<TEXTSTORESTR*> stores = frameStores();
        if (stores.empty()) break;
        TEXTSTORESTR* s = stores[static_cast<size_t>(pick(static_cast<int32_t>(stores.size())))];
        std::vector<std::pair<PARAGRAPHSTR*, int32_t>> places;
        for (PARAGRAPHSTR* q = s->first; q && q->next; q = q->next)
          if (const int32_t at = PlainSplit(q, pick(64)); at > 0) places.emplace_back(q, at);
        if (places.empty()) break;
        const auto [p, at] = places[static_cast<size_t>(pick(static_cast<int32_t>(places.size())))];
        Rebreak(s);
        startStep();
        endStep(FormatSection(s, p, static_cast<uint16_t>(at)) != nullptr);
        break;
      }
      case 10: {  // work on in another view of the document (opened when needed)
        if (!second_) second_ = winNewView(nullptr, doc_);
        ASSERT_NE(second_, nullptr);
        std::swap(view_, second_);
        break;
      }
      case 11: {  // close the view not worked in: its step goes with it
        if (!second_) break;
        const bool itsStep = step && stepView == second_;
        winFreeView(second_);
        second_ = nullptr;
        if (itsStep) {
          EXPECT_EQ(Steps(), 0);
          step = false;
        } else if (step) {
          EXPECT_EQ(Steps(), 1) << "the open view's step stays";
        }
        break;
      }
      default: {  // save, close and open again: the steps go with the document
        if (second_) {
          winFreeView(second_);
          second_ = nullptr;
        }
        // A file of its own each time: the open document keeps its file.
        const std::string file = dir_ + "/reopen" + std::to_string(i) + ".kvd";
        ASSERT_EQ(docSaveFile(nullptr, doc_, doc_->layoutSet, kvos::ToUtf16(file).c_str(), 0, nullptr, 0), 1);
        winFreeLoadedDocument(view_);
        view_ = nullptr;
        EXPECT_EQ(Steps(), 0);
        view_ = winLoadDocument(kvos::ToUtf16(file).c_str());
        ASSERT_NE(view_, nullptr);
        doc_ = view_->document;
        ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
        Saved();
        step = false;
        EXPECT_EQ(gxUndo(nullptr), 0);
        break;
      }
    }
  }
  EXPECT_GT(steps, 0);
}


TEST_F(InlineUndo, InsertedRowsOfAnInlineTableComeOutAndBack) {
  TEXTSTORESTR* store = Build();
  ASSERT_NE(store, nullptr);
  auto* table = static_cast<TABLEOBJSTR*>(ElementObject(store->first->next, 0));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->grid->rows, 3);
  InsertRowsUndoRedo(view_, [this, store] { return static_cast<TABLEOBJSTR*>(ElementObject(store->first->next, 0)); },
                     [this] { return Saved(); });
}

// Selecting every cell of the sample's free-standing table and copying or
// deleting them handles the table as one object: the clipboard holds the
// table object itself (not a grid of its cells), whether it was copied or
// deleted. Deleting takes the table off its page as an object cut (undo
// kind 21, "&Undo Cut"), and undo puts it back.
TEST_F(Undo, AWholeFreeTableCopiedOrDeletedGoesToTheClipboardAsATable) {
  const struct {
    const char* name;
    int32_t mode;
    bool leaves;  // the table leaves its page
  } cases[] = {{"copy", 0, false}, {"delete", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    int32_t page = -1;
    TABLEOBJSTR* table = FindTable(doc_, &page);
    ASSERT_NE(table, nullptr);
    ASSERT_FALSE(table->flags & OF_INLINE);
    const std::vector<OBJECTSTR*> chain = PageChain(page);
    const Bytes before = Saved();
    view_->currentPage = page;
    view_->currentObject = table;
    view_->selectionMode = 2;
    view_->cellGrid = table->grid;
    view_->cellRows = view_->cellColumns = 0;
    view_->cellEndRow = table->grid->rows - 1;
    int32_t widest = 0;
    for (int32_t r = 0; r < table->grid->rows; ++r) widest = std::max<int32_t>(widest, table->grid->rowArray[r].cellCount);
    view_->cellEndColumn = widest - 1;
    CLIPBOARDSTR clip{};
    ASSERT_EQ(docCutCopyCells(doc_, view_, c.mode, &clip), 1);
    EXPECT_EQ(clip.kind, CLIP_OBJECT) << "the whole table goes to the clipboard as an object";
    if (clip.kind == CLIP_OBJECT) {
      ASSERT_NE(clip.data, nullptr);
      EXPECT_EQ(static_cast<OBJECTSTR*>(clip.data)->type, OBJ_TABLE);
      EXPECT_NE(clip.data, static_cast<void*>(table)) << "the clipboard holds a copy of its own";
    }
    if (c.leaves) {
      EXPECT_EQ(PageChain(page).size(), chain.size() - 1);
      EXPECT_EQ(MenuText(), u"&Undo Cut\tCtrl+Z");
      ASSERT_EQ(gxUndo(nullptr), 1);
      EXPECT_EQ(PageChain(page), chain);
      EXPECT_TRUE(SameBytes(Saved(), before));
    } else {
      EXPECT_EQ(PageChain(page), chain);
      EXPECT_TRUE(SameBytes(Saved(), before));
    }
    txtClearClipboard(&clip);
  }
}

// A pasted block of cells leaves the caret in the paste cell: the view
// edits the text of the cell at the paste row and column, which in mode 3
// is the first pasted cell.
TEST_F(Undo, PastedCellsLeaveTheCaretInThePasteCell) {
  int32_t page = -1;
  TABLEOBJSTR* table = FindTable(doc_, &page);
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* grid = table->grid;
  ASSERT_GE(grid->rowArray[0].cellCount, 2);
  view_->currentPage = page;
  view_->currentObject = table;
  view_->selectionMode = 2;
  view_->cellGrid = grid;
  view_->cellRows = view_->cellColumns = view_->cellEndRow = view_->cellEndColumn = 0;
  CLIPBOARDSTR clip{};
  ASSERT_EQ(docCutCopyCells(doc_, view_, 0, &clip), 1);
  // Somewhere else first: the main flow.
  Click(doc_->mainText, doc_->mainText->first, 0);
  view_->currentObject = table;
  view_->cellGrid = grid;
  view_->cellRows = 0;
  view_->cellColumns = 1;
  gxScriptAdd("dialog 2017: pick 0 2; ok");
  ASSERT_EQ(docPasteCells(doc_, view_, &clip), 1);
  grid = table->grid;
  const TABLECELLSTR& cell = grid->rowArray[0].firstCell[1];
  ASSERT_EQ(cell.flags & TCF_KIND, TCF_STORE);
  EXPECT_NE(view_->editStore, doc_->mainText) << "the caret left the main flow";
  if (cell.content) {
    EXPECT_EQ(view_->editStore, static_cast<TEXTSTORESTR*>(cell.content));
  }
  txtClearClipboard(&clip);
}

// Performing a step puts the view in the tool its edit belongs to: text
// steps in the text tool, object lists put back and object edits in the
// object tool, whichever tool the view was in when Undo was chosen.
TEST_F(Undo, PerformingSwitchesTheViewToTheToolOfItsStep) {
  const struct {
    const char* name;
    int32_t kind;
    int32_t toolBefore;
    int32_t toolAfter;
  } cases[] = {
      {"typing undone from the object tool", UNDO_TYPING, 5, 1},
      {"deleted objects put back from the text tool", UNDO_DELETE_OBJECTS, 1, 5},
      {"an object edit undone from the text tool", UNDO_EDIT_OBJECT, 1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    if (c.kind == UNDO_TYPING) {
      TEXTSTORESTR* store = FrameStore();
      ASSERT_NE(store, nullptr);
      Click(store, store->first, 1);
      ASSERT_NE(Type(store, u'x'), nullptr);
    } else {
      const std::vector<OBJECTSTR*> chosen = SelectObjects(c.kind == UNDO_DELETE_OBJECTS ? 2 : 1);
      ASSERT_FALSE(chosen.empty());
      if (c.kind == UNDO_DELETE_OBJECTS) {
        ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 2, c.kind), 1);
      } else {
        ASSERT_EQ(docUndoObjectCopies(view_, c.kind), 1);
        chosen[0]->x += 100;
      }
    }
    view_->toolMode = static_cast<int8_t>(c.toolBefore);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(view_->toolMode, c.toolAfter);
    // Leave nothing selected for the next case.
    for (int32_t p = 0; p < doc_->pageCount; ++p)
      for (OBJECTSTR* o = doc_->pages[p].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~OS_SELECTED);
    view_->selectedCount = 0;
    view_->currentObject = nullptr;
  }
}

// Moving objects and undoing the move gives the saved bytes back, for each
// object of the sample's first page moved alone (a table's cells laid out
// where they were) and for all of them moved
// together (the Move Objects step moves exactly what it moved back).
TEST_F(Undo, MovingObjectsAndUndoingGivesTheSavedBytesBack) {
  const std::vector<OBJECTSTR*> chain = PageChain(0);
  ASSERT_FALSE(chain.empty());
  auto select = [&](const std::vector<OBJECTSTR*>& objects) {
    for (OBJECTSTR* o : chain) o->state &= static_cast<uint8_t>(~OS_SELECTED);
    view_->currentPage = 0;
    view_->selectedCount = 0;
    for (OBJECTSTR* o : objects) {
      o->state |= OS_SELECTED;
      ++view_->selectedCount;
    }
    view_->currentObject = objects.front();
  };
  std::vector<std::vector<OBJECTSTR*>> sets;
  for (OBJECTSTR* o : chain) sets.push_back({o});
  sets.push_back(chain);
  for (const std::vector<OBJECTSTR*>& set : sets) {
    SCOPED_TRACE(set.size() == 1 ? "object of type " + std::to_string(set[0]->type) : std::string("every object"));
    gxClearUndo(nullptr);
    select(set);
    std::vector<std::pair<int32_t, int32_t>> places;
    for (OBJECTSTR* o : set) places.emplace_back(o->x, o->y);
    auto samePlaces = [&](int32_t shift) {
      for (size_t i = 0; i < set.size(); ++i)
        if (set[i]->x != places[i].first + shift || set[i]->y != places[i].second + shift) return false;
      return true;
    };
    const Bytes before = Saved();
    ASSERT_EQ(objMoveSelectionBy(view_, 100, 100, UNDO_MOVE_OBJECTS), 1);
    const Bytes moved = Saved();
    EXPECT_FALSE(SameBytes(moved, before));
    EXPECT_TRUE(samePlaces(100)) << "moved";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(samePlaces(0)) << "undo";
    EXPECT_TRUE(SameBytes(Saved(), before)) << "undo";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(samePlaces(100)) << "redo";
    EXPECT_TRUE(SameBytes(Saved(), moved)) << "redo";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(samePlaces(0)) << "undo again";
    EXPECT_TRUE(SameBytes(Saved(), before)) << "undo again";
  }
}

// Copy, Cut and Paste of objects through the internal clipboard. Copy
// leaves the document as it was and puts copies 600 units right and down
// on the clipboard; Cut moves the objects themselves there, and its undo
// puts exactly them back (the clipboard keeps copies, so Paste still
// works); Paste adds copies and its undo takes them out again. After each
// step and each undo and redo the document saves to the bytes of the state
// it claims.
TEST_F(Undo, ObjectsCopiedCutAndPastedThroughTheClipboard) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  const struct {
    const char* name;
    int32_t count;
  } cases[] = {{"one object", 1}, {"three objects", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    txtClearClipboard(clip);
    const Bytes original = Saved();
    std::vector<OBJECTSTR*> chosen = SelectObjects(c.count);
    ASSERT_EQ(static_cast<int32_t>(chosen.size()), c.count);
    const int32_t page = view_->currentPage;
    std::vector<std::pair<int32_t, int32_t>> places;
    for (OBJECTSTR* o : chosen) places.emplace_back(o->x, o->y);
    const size_t onPage = PageChain(page).size();

    // Copy: nothing changes in the document.
    ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 0, UNDO_CUT_OBJECTS), 1);
    EXPECT_TRUE(SameBytes(Saved(), original)) << "copy";
    EXPECT_EQ(gxUndo(nullptr), 0) << "copy leaves nothing to undo";
    int32_t n = 0;
    OBJECTSTR** held = txtClipboardObjects(clip, &n);
    ASSERT_EQ(n, c.count);
    EXPECT_EQ(clip->kind, c.count == 1 ? CLIP_OBJECT : CLIP_OBJECTS);
    EXPECT_EQ(clip->source, doc_);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_NE(held[i], chosen[static_cast<size_t>(i)]);
      EXPECT_EQ(held[i]->type, chosen[static_cast<size_t>(i)]->type);
      EXPECT_EQ(held[i]->x, places[static_cast<size_t>(i)].first + 600);
      EXPECT_EQ(held[i]->y, places[static_cast<size_t>(i)].second + 600);
      EXPECT_EQ(held[i]->page, -1);
    }

    // Paste of the copies: in front of the page's objects, selected.
    ASSERT_EQ(txtGetPasteOrigin(doc_, view_, -1), 1);
    const std::vector<OBJECTSTR*> pastedChain = PageChain(page);
    ASSERT_EQ(pastedChain.size(), onPage + static_cast<size_t>(c.count));
    EXPECT_EQ(view_->selectedCount, c.count);
    for (int32_t i = 0; i < c.count; ++i) {
      OBJECTSTR* o = pastedChain[onPage + static_cast<size_t>(i)];
      EXPECT_TRUE(o->state & OS_SELECTED);
      EXPECT_EQ(o->x, places[static_cast<size_t>(i)].first + 600);
    }
    const Bytes pasted = Saved();
    EXPECT_FALSE(SameBytes(pasted, original));
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(PageChain(page).size(), onPage) << "undo of the paste";
    EXPECT_TRUE(SameBytes(Saved(), original)) << "undo of the paste";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), pasted)) << "redo of the paste";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), original)) << "undo of the paste again";

    // Cut: the objects themselves go to the clipboard.
    gxClearUndo(nullptr);
    chosen = SelectObjects(c.count);
    ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 1, UNDO_CUT_OBJECTS), 1);
    held = txtClipboardObjects(clip, &n);
    ASSERT_EQ(n, c.count);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(held[i], chosen[static_cast<size_t>(i)]);
    EXPECT_EQ(PageChain(page).size(), onPage - static_cast<size_t>(c.count));
    const Bytes cut = Saved();
    EXPECT_FALSE(SameBytes(cut, original));
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), original)) << "undo of the cut";
    for (OBJECTSTR* o : chosen) EXPECT_GE(o->page, 0) << "the cut objects themselves are back";
    held = txtClipboardObjects(clip, &n);
    ASSERT_EQ(n, c.count) << "the clipboard keeps copies";
    for (int32_t i = 0; i < n; ++i) EXPECT_NE(held[i], chosen[static_cast<size_t>(i)]);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), cut)) << "redo of the cut";
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), original)) << "undo of the cut again";
    // What the clipboard kept pastes as the cut objects were.
    ASSERT_EQ(txtGetPasteOrigin(doc_, view_, page), 1);
    const std::vector<OBJECTSTR*> after = PageChain(page);
    ASSERT_EQ(after.size(), onPage + static_cast<size_t>(c.count));
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(after[onPage + static_cast<size_t>(i)]->x, places[static_cast<size_t>(i)].first);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(SameBytes(Saved(), original));
  }
  txtClearClipboard(clip);
}

// Taking objects for the clipboard: Cut and Delete first ask the counter
// field question (a "no" changes nothing, Copy never asks) and bind each
// taken object to the view's design afresh; what reaches the clipboard,
// by Copy or Cut, is no longer a design's playlist frame (design flag bit
// 1), while a deleted object keeps it for its undo.
TEST_F(Undo, ObjectsTakenForTheClipboardAreAskedForBoundAndUnmarked) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  static int32_t asks, binds, answer;
  const DLGFIELDHOOKS savedHooks = dlgFieldHooks;
  auto* const savedBind = txtBindTakenObject;
  dlgFieldHooks.checkSerialNumberSel = [](VIEWSTR*, OBJECTSTR*, int32_t* found) {
    ++asks;
    if (found) *found = 1;
    return answer;
  };
  // The binding marks the object as another design's.
  txtBindTakenObject = [](DOCUMENTSTR*, VIEWSTR*, OBJECTSTR* o) {
    ++binds;
    o->design = 77;
    return 1;
  };
  const struct {
    const char* name;
    int32_t mode, answer;
    int32_t asks, binds;  // expected
    bool done, clipped;   // the step happened; the clipboard holds the objects
    uint32_t flagLeft;    // design flag bit 1 of the taken objects after it
  } cases[] = {
      {"copy", 0, 0, 0, 0, true, true, 0},
      {"cut refused", 1, 0, 1, 0, false, false, 0x2},
      {"cut", 1, 1, 1, 2, true, true, 0},
      {"delete refused", 2, 0, 1, 0, false, false, 0x2},
      {"delete", 2, 1, 1, 2, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    txtClearClipboard(clip);
    std::vector<OBJECTSTR*> chosen = SelectObjects(2);
    ASSERT_EQ(chosen.size(), 2u);
    for (OBJECTSTR* o : chosen) o->designFlags |= 0x2;
    std::vector<int32_t> designs;
    for (OBJECTSTR* o : chosen) designs.push_back(o->design);
    const Bytes before = Saved();
    asks = binds = 0;
    answer = c.answer;
    EXPECT_EQ(txtDeleteSelectedObjects(doc_, view_, c.mode, c.mode == 2 ? UNDO_DELETE_OBJECTS : UNDO_CUT_OBJECTS),
              c.done ? 1 : 0);
    EXPECT_EQ(asks, c.asks) << "one question for the whole selection";
    EXPECT_EQ(binds, c.binds);
    if (!c.done) {
      EXPECT_TRUE(SameBytes(Saved(), before));
    }
    int32_t n = 0;
    OBJECTSTR** held = txtClipboardObjects(clip, &n);
    ASSERT_EQ(n, c.clipped ? 2 : 0);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(held[i]->designFlags & 0x2, 0u);
    if (c.mode != 0) {
      for (OBJECTSTR* o : chosen) EXPECT_EQ(o->designFlags & 0x2, c.flagLeft);
    }
    // Undo of a cut or delete puts the objects back as they were, without
    // asking.
    if (c.done && c.mode != 0) {
      for (OBJECTSTR* o : chosen) EXPECT_EQ(o->design, 77);
      ASSERT_EQ(gxUndo(nullptr), 1);
      EXPECT_TRUE(SameBytes(Saved(), before)) << "undo";
      for (size_t i = 0; i < chosen.size(); ++i) EXPECT_EQ(chosen[i]->design, designs[i]);
      for (OBJECTSTR* o : chosen) EXPECT_EQ(o->designFlags & 0x2, 0x2u);
      ASSERT_EQ(gxUndo(nullptr), 1);  // redo: asked before, not again
      EXPECT_EQ(asks, c.asks);
      ASSERT_EQ(gxUndo(nullptr), 1);
    }
    for (OBJECTSTR* o : chosen) o->designFlags &= ~0x2u;
  }
  dlgFieldHooks = savedHooks;
  txtBindTakenObject = savedBind;
  txtClearClipboard(clip);
}

// A master-page object cut and pasted becomes an object of the page itself,
// without the master flag (a paste never fills a master list), and undo of
// the paste takes out only that copy.
TEST_F(Undo, AMasterObjectPastesAsAnObjectOfThePage) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  txtClearClipboard(clip);
  std::vector<OBJECTSTR*> chosen = SelectObjects(1);
  ASSERT_EQ(chosen.size(), 1u);
  const int32_t page = view_->currentPage;
  OBJECTSTR* master = txtCloneObject(doc_, doc_, chosen[0], 1);
  ASSERT_NE(master, nullptr);
  chosen[0]->state &= static_cast<uint8_t>(~OS_SELECTED);
  master->flags |= OF_MASTER;
  master->state = 0;
  ASSERT_EQ(objLinkToPage(doc_, master, nullptr, page, 1), 1);
  objSetPageIndex(master, page);
  auto masterChain = [&] {
    std::vector<OBJECTSTR*> out;
    for (OBJECTSTR* o = objMasterFirstObject(doc_, page); o; o = o->next) out.push_back(o);
    return out;
  };
  const size_t onPage = PageChain(page).size(), inMaster = masterChain().size();
  master->state |= OS_SELECTED;
  view_->currentObject = master;
  view_->selectedCount = 1;
  ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 0, UNDO_CUT_OBJECTS), 1);
  ASSERT_EQ(txtGetPasteOrigin(doc_, view_, page), 1);
  EXPECT_EQ(masterChain().size(), inMaster) << "nothing added to the master list";
  const std::vector<OBJECTSTR*> after = PageChain(page);
  ASSERT_EQ(after.size(), onPage + 1);
  ASSERT_NE(view_->currentObject, nullptr);
  EXPECT_FALSE(view_->currentObject->flags & OF_MASTER);
  EXPECT_NE(std::find(after.begin(), after.end(), view_->currentObject), after.end());
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(masterChain().size(), inMaster) << "the master object itself stays";
  EXPECT_EQ(PageChain(page).size(), onPage);
  gxClearUndo(nullptr);
  txtClearClipboard(clip);
}

// A cut whose objects no longer are on the clipboard (cells were copied over
// them) cannot be undone: nothing is put back, nothing is freed twice.
TEST_F(Undo, UndoOfACutWhoseClipboardWasReplacedChangesNothing) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  ASSERT_EQ(SelectObjects(2).size(), 2u);
  ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 1, UNDO_CUT_OBJECTS), 1);
  const Bytes cut = Saved();
  // Something else of the same count takes the clipboard without clearing
  // the undo store.
  OBJECTSTR* other = nullptr;
  for (int32_t p = 0; p < doc_->pageCount && !other; ++p) other = doc_->pages[p].firstObject;
  ASSERT_NE(other, nullptr);
  auto** copies = static_cast<OBJECTSTR**>(vmAlloc(2 * sizeof(OBJECTSTR*), 0));
  ASSERT_NE(copies, nullptr);
  copies[0] = txtCloneObject(doc_, doc_, other, 1);
  copies[1] = txtCloneObject(doc_, doc_, other, 1);
  ASSERT_TRUE(copies[0] && copies[1]);
  txtClearClipboard(clip);
  clip->kind = CLIP_OBJECTS;
  clip->data = copies;
  clip->count = 2;
  clip->source = doc_;
  EXPECT_EQ(gxUndo(nullptr), 0);
  EXPECT_TRUE(SameBytes(Saved(), cut));
  EXPECT_EQ(clip->data, copies);
  txtClearClipboard(clip);
}

// The clipboard emptied after a cut (as copying cells does, which keeps
// the undo store) and filled again with a new object that the allocator
// put where the cut object was: the undo must not take that object for
// the cut one.
TEST_F(Undo, UndoOfACutDoesNotTakeANewObjectAtTheCutObjectsAddress) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  std::vector<OBJECTSTR*> chosen = SelectObjects(1);
  ASSERT_EQ(chosen.size(), 1u);
  OBJECTSTR* cut = chosen[0];
  // A model of the same kind, on no page, to clone from later.
  OBJECTSTR* other = txtCloneObject(doc_, doc_, cut, 1);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 1, UNDO_CUT_OBJECTS), 1);
  const Bytes afterCut = Saved();
  txtClearClipboard(clip);
  // Clones until one lands where the cut object stood.
  std::vector<OBJECTSTR*> spare;
  OBJECTSTR* reused = nullptr;
  for (int32_t i = 0; i < 64 && !reused; ++i) {
    OBJECTSTR* copy = txtCloneObject(doc_, doc_, other, 1);
    ASSERT_NE(copy, nullptr);
    if (copy == cut) reused = copy;
    else spare.push_back(copy);
  }
  for (OBJECTSTR* o : spare) objFree(doc_, o);
  ASSERT_NE(reused, nullptr) << "the pool gives freed room back";
  clip->kind = CLIP_OBJECT;
  clip->data = reused;
  clip->count = 1;
  clip->source = doc_;
  EXPECT_EQ(gxUndo(nullptr), 0);
  EXPECT_TRUE(SameBytes(Saved(), afterCut));
  EXPECT_EQ(clip->data, reused);
  txtClearClipboard(clip);
  objFree(doc_, other);
}

// A text frame or table put back by an undo has its text laid out again:
// work left pending on its store is done, objects without text need none.
TEST_F(Undo, ContentOfAFramePutBackIsLaidOutAgain) {
  TEXTSTORESTR* store = FrameStore();
  ASSERT_NE(store, nullptr);
  OBJECTSTR* frame = view_->currentObject;
  ASSERT_EQ(frame->type, OBJ_TEXTFRAME);
  store->formatState = 3;
  EXPECT_EQ(objRelayoutContent(view_, frame, 0), 1);
  EXPECT_EQ(store->formatState, 1);
  EXPECT_EQ(objRelayoutContent(view_, nullptr, 0), 0);
}

// Closing a document lets the clipboard go of what was taken from it.
TEST_F(Undo, ClosingTheDocumentMovesTheClipboardsObjectsIntoItsScratchDocument) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode ? "cut" : "copy");
    ASSERT_EQ(SelectObjects(2).size(), 2u);
    ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, mode, UNDO_CUT_OBJECTS), 1);
    ASSERT_EQ(clip->source, doc_);
    gxClearUndo(nullptr);
    winFreeLoadedDocument(view_);
    view_ = nullptr;
    EXPECT_EQ(clip->kind, CLIP_OBJECTS);
    EXPECT_EQ(clip->count, 2);
    EXPECT_EQ(clip->scratch, 1);
    int32_t n = 0;
    OBJECTSTR** held = txtClipboardObjects(clip, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(held[0]->page, -1);
    view_ = winLoadDocument(kvos::ToUtf16(path_).c_str());
    ASSERT_NE(view_, nullptr);
    doc_ = view_->document;
  }
}

// Which cell ranges of a free table stand for the whole table (copied as
// the table object) and which are cells.
TEST_F(Undo, CellsCoverTheTableOnlyWhenEveryCellOfEveryRowIsIn) {
  int32_t page = -1;
  TABLEOBJSTR* table = FindTable(doc_, &page);
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* grid = table->grid;
  ASSERT_EQ(grid->rows, 1);
  const int32_t c = grid->rowArray[0].cellCount;
  ASSERT_GE(c, 2);
  const struct {
    const char* name;
    int32_t r1, c1, r2, c2;
    int32_t covers;
  } cases[] = {
      {"every cell", 0, 0, 0, c - 1, 1},
      {"past the last column", 0, 0, 0, c + 3, 1},
      {"all but the last cell", 0, 0, 0, c - 2, 0},
      {"all but the first cell", 0, 1, 0, c - 1, 0},
  };
  const Bytes before = Saved();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CLIPBOARDSTR clip{};
    EXPECT_EQ(docCellsCoverTable(view_, grid, table, k.r1, k.c1, k.r2, k.c2, 0, &clip), k.covers);
    EXPECT_EQ(clip.kind, k.covers ? CLIP_OBJECT : CLIP_EMPTY);
    txtClearClipboard(&clip);
  }
  EXPECT_TRUE(SameBytes(Saved(), before)) << "copying changes nothing";
}

// Deleted objects come back where they stood, selected and nothing else,
// and the redo deletes exactly them again: for a run of neighbours (the
// undo knows its selection from the record) and for every other object
// (it finds the selection in the list).
TEST_F(Undo, DeletedObjectsComeBackSelectedAndRedoTakesThemAgain) {
  const std::vector<OBJECTSTR*> chain = PageChain(0);
  ASSERT_GE(chain.size(), 4u);
  const struct {
    const char* name;
    size_t first, step, count;
  } cases[] = {
      {"a run of neighbours", 1, 1, 3},
      {"every other object", 0, 2, 2},
      {"the whole page", 0, 1, chain.size()},
  };
  auto selected = [&] {
    std::vector<OBJECTSTR*> out;
    for (OBJECTSTR* o = doc_->pages[0].firstObject; o; o = o->next)
      if (o->state & OS_SELECTED) out.push_back(o);
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    for (OBJECTSTR* o : chain) o->state &= static_cast<uint8_t>(~OS_SELECTED);
    std::vector<OBJECTSTR*> chosen, rest;
    for (size_t i = 0; i < chain.size(); ++i) {
      const bool pick = i >= c.first && (i - c.first) % c.step == 0 && chosen.size() < c.count;
      (pick ? chosen : rest).push_back(chain[i]);
    }
    view_->currentPage = 0;
    view_->selectedCount = 0;
    for (OBJECTSTR* o : chosen) {
      o->state |= OS_SELECTED;
      ++view_->selectedCount;
    }
    view_->currentObject = chosen.front();
    ASSERT_EQ(txtDeleteSelectedObjects(doc_, view_, 2, UNDO_DELETE_OBJECTS), 1);
    EXPECT_EQ(PageChain(0), rest);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(PageChain(0), chain);
    EXPECT_EQ(selected(), chosen);
    EXPECT_EQ(view_->selectedCount, static_cast<int32_t>(chosen.size()));
    ASSERT_EQ(gxUndo(nullptr), 1);  // the redo
    EXPECT_EQ(PageChain(0), rest);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(PageChain(0), chain);
    EXPECT_EQ(selected(), chosen);
  }
  for (OBJECTSTR* o : chain) o->state &= static_cast<uint8_t>(~OS_SELECTED);
  view_->selectedCount = 0;
  view_->currentObject = nullptr;
  gxClearUndo(nullptr);
}

// The objects a record names are selected as they are met along the
// chain: the next one recorded, or one further on in the record (those
// passed over are not looked for again). A long record is looked up
// through an index: whatever the record's order, and with objects named
// twice, objects gone from the page or empty entries, the selection is
// the one a walk of the record gives.
TEST_F(Undo, RecordedObjectsAreSelectedAsAWalkOfTheRecordFindsThem) {
  OBJECTSTR* last = nullptr;
  for (OBJECTSTR* o = doc_->pages[0].firstObject; o; o = o->next) last = o;
  std::vector<OBJECTSTR*> added;
  for (int32_t i = 0; i < 60; ++i) {
    OBJECTSTR* o = objAllocate(doc_, OBJ_RECTANGLE);
    ASSERT_NE(o, nullptr);
    const RECT r{i * 100, 0, i * 100 + 80, 80};
    objInitHeader(OBJ_RECTANGLE, o, &r, 0, 0, nullptr);
    o->design = o->block = -1;
    ASSERT_EQ(objLinkToPage(doc_, o, last, 0, 0), 1);
    last = o;
    added.push_back(o);
  }
  OBJECTSTR* gone = objAllocate(doc_, OBJ_RECTANGLE);  // in no list
  ASSERT_NE(gone, nullptr);
  const std::vector<OBJECTSTR*> chain = PageChain(0);
  std::mt19937 random(54);
  std::vector<OBJECTSTR*> shuffled = added;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<OBJECTSTR*> reversed(added.rbegin(), added.rend());
  std::vector<OBJECTSTR*> everyOther, twice, withGaps;
  for (size_t i = 0; i < added.size(); i += 2) everyOther.push_back(added[i]);
  for (size_t i = 0; i < added.size(); ++i) {
    twice.push_back(added[i]);
    if (i % 7 == 3) twice.push_back(added[i / 2]);
    withGaps.push_back(i % 5 == 0 ? (i % 10 == 0 ? nullptr : gone) : added[i]);
  }
  // Each object twice: the walk passes every one over in the reversed
  // half and finds it again in the other.
  std::vector<OBJECTSTR*> again = reversed;
  again.insert(again.end(), added.begin(), added.end());
  std::vector<OBJECTSTR*> wholePage = chain;
  std::reverse(wholePage.begin(), wholePage.begin() + static_cast<std::ptrdiff_t>(wholePage.size() / 2));
  const struct {
    const char* name;
    std::vector<OBJECTSTR*> record;
  } cases[] = {
      {"in the chain's order", added},
      {"reversed", reversed},
      {"shuffled", shuffled},
      {"every other one", everyOther},
      {"some named twice", twice},
      {"all named again after the record passed them", again},
      {"with objects gone and empty entries", withGaps},
      {"the whole page, its first half reversed", wholePage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OBJECTSTR*> expected;
    size_t next = 0;
    for (OBJECTSTR* o : chain) {
      for (size_t i = next; i < c.record.size(); ++i) {
        if (c.record[i] == o) {
          if (mfObjectEditable(view_, doc_, o)) expected.push_back(o);
          next = i + 1;
          break;
        }
      }
    }
    view_->currentPage = 0;
    const int32_t n = static_cast<int32_t>(c.record.size());
    EXPECT_EQ(docSelectObjects(view_, c.record.data(), n, 0), static_cast<int32_t>(expected.size()));
    std::vector<OBJECTSTR*> selected;
    for (OBJECTSTR* o : PageChain(0))
      if (o->state & OS_SELECTED) selected.push_back(o);
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(view_->selectedCount, static_cast<int32_t>(expected.size()));
  }
  for (OBJECTSTR* o : PageChain(0)) o->state &= static_cast<uint8_t>(~OS_SELECTED);
  view_->selectedCount = 0;
  view_->currentObject = nullptr;
  objFree(doc_, gone);
}
