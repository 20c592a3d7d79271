// Undo and redo in sessions a user could have at the keyboard on the
// sample project: clicks into text frames, the caret keys (the story's
// start and end among them), typing, Backspace and Delete through the
// design view's keys, character styles defined in the Character dialog
// for a selected range, objects copied, cut and pasted with the view's
// commands, undos and redos in any order. The model knows only what a user
// sees: a key that edits at the place where the last one left the caret
// goes on with its step, any other edit starts a step of its own, a key
// that changes nothing leaves the step as it was. After every undo the
// document saves to the bytes of the state before the step, after every
// redo to the bytes after it; the label's hidden main story never takes
// anything. Fixed seeds, and a fresh one each run (printed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "edit/objclipboard.h"
#include "edit/tablecells.h"
#include "edit/undo.h"
#include "text/editscript.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "text/textstore.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/viewcommand.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using Bytes = std::string;

::testing::AssertionResult SameBytes(const Bytes& a, const Bytes& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size()
                                       << ", first difference at byte " << i;
}

// Whether two offsets of a paragraph are one place for the user: apart
// only by format changes, which no key stops between.
bool SamePlace(const PARAGRAPHSTR* p, uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  if (!p || !p->text || b > p->length) return a == b;
  uint32_t i = 0;
  while (i < a) i += txtElementLength(p->text, i, p->length);
  if (i != a) return false;
  for (; i < b; i += TC_FORMAT_UNITS)
    if (p->text[i] != TC_FORMAT || i + TC_FORMAT_UNITS > b) return false;
  return true;
}

class UndoSession : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxClearUndo(nullptr);
    txtClearClipboard(txtInternalClipboard());
    dir_ = kvtest::NewTempDir("undosession");
    const std::string sample = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample.empty());
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, sample));
    view_ = winLoadDocument(kvos::ToUtf16(path).c_str());
    ASSERT_NE(view_, nullptr);
    doc_ = view_->document;
    view_->caretAllowed = 1;
    view_->focus = 1;
    // The first save settles what loading leaves open; states are
    // compared from the second save on.
    ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
    Saved();
  }
  void TearDown() override {
    gxClearUndo(nullptr);
    txtClearClipboard(txtInternalClipboard());
    if (view_) winFreeLoadedDocument(view_);
    gxScriptClear();
  }

  // The document as the user's save writes it.
  Bytes Saved() {
    const std::string out = dir_ + "/state" + std::to_string(saves_++ % 4) + ".kvd";
    GXCHAR name[GX_MAX_PATH] = {};
    gxCopyString(name, kvos::ToUtf16(out).c_str(), GX_MAX_PATH);
    EXPECT_EQ(winSaveDocument(view_, nullptr, name, 0, 0), 1);
    return kvtest::ReadFile(out);
  }

  // The text frames whose text a user types into here, with their pages.
  std::vector<std::pair<TEXTFRAMESTR*, int32_t>> Frames() {
    std::vector<std::pair<TEXTFRAMESTR*, int32_t>> out;
    for (int32_t p = 0; p < doc_->pageCount; ++p)
      for (OBJECTSTR* o = doc_->pages[p].firstObject; o; o = o->next) {
        if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store) continue;
        bool plain = true;
        for (PARAGRAPHSTR* q = static_cast<TEXTFRAMESTR*>(o)->store->first; q; q = q->next)
          plain = plain && !(q->flags & (PF_TABLE | PF_OBJECTS));
        if (plain) out.emplace_back(static_cast<TEXTFRAMESTR*>(o), p);
      }
    return out;
  }

  // A click into the frame's text, in the frame's design, as kvedit
  // starts its sessions.
  void Enter(TEXTFRAMESTR* frame, int32_t page, int32_t position) {
    if (doc_->layoutSet && frame->layout >= 0 && frame->block >= 0) {
      const int32_t sides = std::max(1, stkLayoutSides(doc_->layoutSet, frame->layout));
      mfSetCurrentCell(doc_->layoutSet, view_, frame->layout, frame->block, frame->design, page % sides, 0, 0, 0, 0,
                       0);
    }
    view_->design = frame->design;
    view_->block = frame->block;
    view_->layout = frame->layout;
    view_->toolMode = 1;
    view_->currentPage = page;
    txtFrameEnterText(view_, frame, position);
  }

  // Script lines of the text engine, as kvedit runs them.
  void Keys(const std::string& script) {
    std::string out;
    ASSERT_EQ(txtRunEditScript(view_, script, &out), 1) << script << out;
  }

  // The main story's text: a label's main story is never shown, and
  // nothing the user does here may put text into it.
  std::u16string MainText() const {
    std::u16string t;
    for (const PARAGRAPHSTR* p = doc_->mainText ? doc_->mainText->first : nullptr; p; p = p->next)
      t.append(p->text ? p->text : u"", p->length), t += u'|';
    return t;
  }

  void Session(uint32_t seed);

  std::string dir_;
  int32_t saves_ = 0;
  VIEWSTR* view_ = nullptr;
  DOCUMENTSTR* doc_ = nullptr;
};

void UndoSession::Session(uint32_t seed) {
  // Up front as well: a sanitizer report ends the run before any trace.
  std::fprintf(stderr, "undo keyed session: KV_UNDO_SESSION_SEED=%u\n", seed);
  SCOPED_TRACE("KV_UNDO_SESSION_SEED=" + std::to_string(seed));
  const bool trace = std::getenv("KV_UNDO_TRACE") != nullptr;
  std::mt19937 rng(seed);
  auto pick = [&](int32_t n) { return n > 0 ? static_cast<int32_t>(rng() % static_cast<uint32_t>(n)) : 0; };
  const std::u16string main = MainText();
  ASSERT_FALSE(Frames().empty());

  bool step = false;    // the undo store holds the step of the last edit
  bool undone = false;  // ... undone: its redo is offered
  bool run = false;     // that step is a run of keys that edit text
  // Where the run left the caret.
  TEXTSTORESTR* runStore = nullptr;
  PARAGRAPHSTR* runPara = nullptr;
  uint16_t runOffset = 0;
  Bytes before, after;
  int32_t styles = 0, steps = 0;

  auto inFrame = [&]() {
    return view_->toolMode == 1 && view_->editStore && view_->editStore != doc_->mainText &&
           view_->currentObject && view_->currentObject->type == OBJ_TEXTFRAME;
  };
  auto click = [&]() {
    // The frames as they stand now: a cut may have taken some.
    const auto frames = Frames();
    if (frames.empty()) return;
    const auto [frame, page] = frames[static_cast<size_t>(pick(static_cast<int32_t>(frames.size())))];
    if (trace) std::fprintf(stderr, "  click into a frame of page %d\n", page);
    Enter(frame, page, pick(3) == 0 ? 1 : 0);
  };
  // An edit that makes a step of its own, or goes on with the run.
  auto edited = [&](const Bytes& was, bool goesOn, bool isRun) {
    const Bytes now = Saved();
    if (now == was) return false;  // nothing changed: the step stays as it was
    if (!goesOn) before = was;
    after = now;
    step = true;
    undone = false;
    run = isRun;
    ++steps;
    return true;
  };

  for (int32_t i = 0; i < 60 && !HasFatalFailure(); ++i) {
    SCOPED_TRACE("action " + std::to_string(i));
    const int32_t action = pick(12);
    if (trace) std::fprintf(stderr, "action %d: %d\n", i, action);
    if (action <= 5) {
      // The keyboard in a frame's text: moves, then an edit at the caret.
      if (!inFrame() || pick(4) == 0) click();
      if (!inFrame()) continue;
      static const char* const kMoves[] = {"key end",       "key home",      "key ctrl+end", "key ctrl+home",
                                           "key left",      "key right",     "key up",       "key down",
                                           "key ctrl+end 2", "key ctrl+right"};
      std::string moves;
      for (int32_t k = pick(3); k > 0; --k) moves += std::string(kMoves[pick(10)]) + "\n";
      if (!moves.empty()) Keys(moves);
      static const char* const kEdits[] = {"type ", "key back ", "key del "};
      const int32_t e = pick(3);
      std::string edit = kEdits[e];
      if (e == 0) {
        for (int32_t k = 1 + pick(3); k > 0; --k) edit += static_cast<char>('a' + pick(26));
      } else {
        edit += std::to_string(1 + pick(3));
      }
      if (trace) std::fprintf(stderr, "  %s%s\n", moves.c_str(), edit.c_str());
      const TEXTPOSSTR& at = view_->selEnds[SELEND_ANCHOR].position;
      const bool goesOn = step && !undone && run && view_->selectionMode == 0 && runStore == view_->editStore &&
                          runPara == at.paragraph && SamePlace(at.paragraph, runOffset, at.offset);
      const Bytes was = Saved();
      Keys(edit + "\n");
      // A key that changed nothing leaves the run where it was.
      if (edited(was, goesOn, true)) {
        runStore = view_->editStore;
        runPara = view_->selEnds[SELEND_ANCHOR].position.paragraph;
        runOffset = view_->selEnds[SELEND_ANCHOR].position.offset;
      }
      ASSERT_TRUE(MainText() == main) << "text went into the main story";
      continue;
    }
    switch (action) {
      case 6: {  // a character style defined for a selected range
        if (!inFrame()) click();
        if (!inFrame()) break;
        const int32_t n = 1 + pick(3);
        Keys(std::string(pick(2) ? "key shift+left " : "key shift+right ") + std::to_string(n) + "\n");
        if (view_->selectionMode != 1) break;
        const std::string name = "Style" + std::to_string(++styles);
        if (trace) std::fprintf(stderr, "  style %s over %d\n", name.c_str(), n);
        gxScriptClear();
        ASSERT_TRUE(gxScriptAdd(("dialog 2022: press 45; text 0 " + name + "; set 4 1; set 2 " +
                                 std::to_string(12 + 4 * pick(4)) + "; press 43; ok")
                                    .c_str()));
        const Bytes was = Saved();
        winViewCommand(view_, 507, 0, 0);
        EXPECT_EQ(gxScriptUnscripted(), 0);
        edited(was, false, false);
        break;
      }
      case 7:
      case 8: {  // objects of the frame's page copied or cut, then pasted
        if (!view_->document || view_->currentPage < 0) break;
        const int32_t page = view_->currentPage;
        std::vector<OBJECTSTR*> objects;
        for (OBJECTSTR* o = doc_->pages[page].firstObject; o; o = o->next) {
          o->state &= static_cast<uint8_t>(~OS_SELECTED);
          if (o->design == view_->design && o->block == view_->block && o->layout == view_->layout)
            objects.push_back(o);
        }
        if (objects.empty()) break;
        view_->toolMode = 5;
        view_->selectionMode = 0;
        view_->selectedCount = 0;
        view_->currentObject = nullptr;
        for (int32_t k = 1 + pick(2); k > 0; --k) {
          OBJECTSTR* o = objects[static_cast<size_t>(pick(static_cast<int32_t>(objects.size())))];
          if (o->state & OS_SELECTED) continue;
          o->state |= OS_SELECTED;
          ++view_->selectedCount;
          view_->currentObject = o;
        }
        const bool cut = action == 8 && pick(2) == 0;
        const bool paste = !cut || pick(2) == 0;
        if (trace) std::fprintf(stderr, "  %s %d objects%s\n", cut ? "cut" : "copy", view_->selectedCount,
                                paste ? ", paste" : "");
        Bytes was = Saved();
        ASSERT_EQ(txtCutCopyCommand(view_, cut ? 1 : 0), 1);
        if (cut) {
          edited(was, false, false);
        } else {
          // Copy clears the undo store.
          step = false;
          EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);
        }
        if (paste) {
          was = Saved();
          ASSERT_EQ(txtPasteCommand(view_, 0), 1);
          edited(was, false, false);
        }
        break;
      }
      default: {  // undo or redo
        if (!step) {
          EXPECT_EQ(gxUndo(nullptr), 0);
          break;
        }
        if (trace) std::fprintf(stderr, "  %s\n", undone ? "redo" : "undo");
        ASSERT_EQ(gxUndo(nullptr), 1);
        undone = !undone;
        run = false;  // a step undone or redone is never added to
        EXPECT_TRUE(SameBytes(Saved(), undone ? before : after)) << (undone ? "undo" : "redo");
        ASSERT_TRUE(MainText() == main) << "text went into the main story";
        break;
      }
    }
  }
  EXPECT_GT(steps, 0);
}

uint32_t FreshSeed() {
  if (const char* s = std::getenv("KV_UNDO_SESSION_SEED")) return static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  return std::random_device{}();
}

}  // namespace

TEST_F(UndoSession, AFreshSessionUndoesAndRedoesToTheSavedBytes) { Session(FreshSeed()); }

// Seeds of sessions run every time, those that once found a fault among
// them: text typed into the main story after Ctrl+End (2293247529,
// 2511379628); Backspace runs over styled text split into steps, keys
// that took nothing replacing the step before them, undone pastes leaving
// a frame's store marked (1, 2, 3099132991, 1021038157, 1323814898,
// 3715769653); a key that took nothing counted as moving the run's caret
// (3876221283); deleting or typing over a styled selection, undone,
// leaving the paragraph format its splits interned in the table
// (2457266955, 3903233074, 3287341103, 2525715470), or a character
// format the deletion interned (3286227233); Delete over a range from the
// end of the last real paragraph into the closing one, which takes
// nothing, making a step of its own that the next Undo undid instead of
// the edit before it (2858765367, 24241651, 2108100693).
class UndoSessionSeeds : public UndoSession, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(UndoSessionSeeds, SessionsUndoAndRedoToTheSavedBytes) { Session(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Fixed, UndoSessionSeeds,
                         ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 2293247529u, 2511379628u, 3099132991u, 1021038157u,
                                           1323814898u, 3715769653u, 3876221283u, 2457266955u, 3903233074u,
                                           3287341103u, 2525715470u, 3286227233u, 2858765367u, 24241651u,
                                           2108100693u));
