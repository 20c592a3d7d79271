// Undo and redo of big steps: a step that deleted 1,000 objects, and a
// typing run of 10,000 characters. Ours: performing the undo and then the
// redo. References, in the same run: for the objects, unlinking and
// linking the same objects again by hand (the least any undo of a delete
// does); for the typing run, copying the paragraph once (what recording it
// costs). The counters give the memory the undo record holds against the
// size of what it restores (held_ratio; the target is at most 2). Then
// the undo and redo of a 2,000-character typing run, typed key by key at
// the middle of a 200,000-character story of 1,000, 10,000 and 100,000
// paragraphs, each with the layout that follows it (until the lines
// converge): the time must not follow the story's paragraph count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "store/pararecords.h"
#include "edit/undo.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"
#include "windows/docio.h"

extern const GXRESTABLE gxres_kvl;

#define KV_WIDEN2(x) u##x
#define KV_WIDEN(x) KV_WIDEN2(x)
#define KV_SAMPLE_PROJECT_U KV_WIDEN(KV_SAMPLE_PROJECT)

namespace {

constexpr int32_t kObjects = 1000;
constexpr uint32_t kTyped = 10000;

// The sample project with its view, and 1,000 rectangles more on its
// first page.
struct Project {
  VIEWSTR* view = nullptr;
  DOCUMENTSTR* d = nullptr;
  std::vector<OBJECTSTR*> objects;
  Project() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    view = winLoadDocument(KV_SAMPLE_PROJECT_U);
    if (!view) return;
    d = view->document;
    if (d->pageCount < 1) return;
    view->currentPage = 0;
    OBJECTSTR* last = nullptr;
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next) last = o;
    for (int32_t i = 0; i < kObjects; ++i) {
      OBJECTSTR* o = objAllocate(d, OBJ_RECTANGLE);
      const RECT r{i % 40 * 200, i / 40 * 200, i % 40 * 200 + 150, i / 40 * 200 + 150};
      objInitHeader(OBJ_RECTANGLE, o, &r, 0, 0, nullptr);
      o->design = -1;
      o->block = -1;
      objLinkToPage(d, o, last, 0, 0);
      last = o;
      objects.push_back(o);
    }
  }
  ~Project() {
    gxClearUndo(nullptr);
    if (view) winFreeLoadedDocument(view);
  }
  void SelectAll() {
    view->selectedCount = 0;
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~OS_SELECTED);
    for (OBJECTSTR* o : objects) {
      o->state |= OS_SELECTED;
      ++view->selectedCount;
    }
    view->currentObject = objects.front();
  }
};

uint64_t Held(const void* p) { return p ? vmSize(p) : 0; }

void BM_UndoRedoDeleteObjects(benchmark::State& state) {
  Project p;
  if (p.objects.size() != static_cast<size_t>(kObjects)) {
    state.SkipWithError("no project");
    return;
  }
  p.SelectAll();
  if (!txtDeleteSelectedObjects(p.d, p.view, 2, UNDO_DELETE_OBJECTS)) {
    state.SkipWithError("delete refused");
    return;
  }
  // What the record holds against what it restores: the objects.
  {
    auto* r = static_cast<UNDOSTR*>(gxGetNextUndo(nullptr)->data);
    uint64_t objects = 0;
    for (int32_t i = 0; i < r->count; ++i) objects += Held(r->objects[i]);
    const uint64_t held = objects + Held(r) + Held(r->objects) + Held(r->previous) + Held(r->pages) +
                          Held(r->masters);
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["restored_bytes"] = static_cast<double>(objects);
    state.counters["held_ratio"] = objects ? double(held) / double(objects) : 0;
  }
  for (auto _ : state) {
    if (gxUndo(nullptr) != 1 || gxUndo(nullptr) != 1) {
      state.SkipWithError("undo failed");
      break;
    }
  }
}
BENCHMARK(BM_UndoRedoDeleteObjects)->Unit(benchmark::kMillisecond);

void BM_RelinkObjectsByHand(benchmark::State& state) {
  Project p;
  if (p.objects.size() != static_cast<size_t>(kObjects)) {
    state.SkipWithError("no project");
    return;
  }
  OBJECTSTR* head = nullptr;
  for (OBJECTSTR* o = p.d->pages[0].firstObject; o && o != p.objects.front(); o = o->next) head = o;
  for (auto _ : state) {
    for (OBJECTSTR* o : p.objects) objUnlinkFromPage(p.d, o);
    OBJECTSTR* last = head;
    for (OBJECTSTR* o : p.objects) {
      objLinkToPage(p.d, o, last, 0, 0);
      last = o;
    }
  }
}
BENCHMARK(BM_RelinkObjectsByHand)->Unit(benchmark::kMillisecond);

// A typing run of 10,000 characters into the first paragraph of the
// project's main flow, recorded as the typing code records it (one record, extended).
struct TypedRun {
  Project p;
  TEXTSTORESTR* store = nullptr;
  bool ok = false;
  TypedRun() {
    if (!p.d || !p.d->mainText || !p.d->mainText->first) return;
    store = p.d->mainText;
    PARAGRAPHSTR* para = store->first;
    p.view->editStore = store;
    for (SELENDSTR& e : p.view->selEnds) {
      e = SELENDSTR{};
      e.position.paragraph = para;
    }
    for (uint32_t i = 0; i < kTyped; ++i) {
      UNDOSTR* r = docBeginTextUndo(store, p.view, UNDO_TYPING);
      TEXTPOSSTR& caret = p.view->selEnds[SELEND_CARET].position;
      PARAGRAPHSTR* q = caret.paragraph;
      if (!r || !docSetParaLength(q, q->length + 1u)) return;
      q->text[caret.offset] = static_cast<GXCHAR>(u'a' + i % 26);
      ++caret.offset;
      p.view->selEnds[SELEND_ANCHOR].position = caret;
      docUndoNoteCaret(store, p.view, r);
    }
    ok = gxGetNextUndo(nullptr) && !gxGetNextUndo(gxGetNextUndo(nullptr));
  }
};

uint64_t ChainHeld(const PARAGRAPHSTR* p, uint64_t* restored) {
  uint64_t held = 0;
  for (; p; p = p->next) {
    held += Held(p) + Held(p->text) + Held(p->runs);
    *restored += sizeof(PARAGRAPHSTR) + (p->length + 1u) * sizeof(GXCHAR) + p->runCount * sizeof(TEXTRUNSTR);
  }
  return held;
}

void BM_UndoRedoTypingRun(benchmark::State& state) {
  TypedRun t;
  if (!t.ok) {
    state.SkipWithError("typing run not recorded");
    return;
  }
  // After the undo the record holds the typed paragraph for the redo: the
  // larger of the two states it keeps.
  if (gxUndo(nullptr) != 1) {
    state.SkipWithError("undo failed");
    return;
  }
  {
    auto* r = static_cast<UNDOSTR*>(gxGetNextUndo(nullptr)->data);
    uint64_t restored = 0;
    const uint64_t held = ChainHeld(r->saved, &restored) + Held(r);
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["restored_bytes"] = static_cast<double>(restored);
    state.counters["held_ratio"] = restored ? double(held) / double(restored) : 0;
  }
  gxUndo(nullptr);
  for (auto _ : state) {
    if (gxUndo(nullptr) != 1 || gxUndo(nullptr) != 1) {
      state.SkipWithError("undo failed");
      break;
    }
  }
}
BENCHMARK(BM_UndoRedoTypingRun)->Unit(benchmark::kMicrosecond);

void BM_CopyTypedParagraph(benchmark::State& state) {
  TypedRun t;
  if (!t.ok) {
    state.SkipWithError("typing run not recorded");
    return;
  }
  for (auto _ : state) {
    PARAGRAPHSTR* c = docCopyParagraphChain(t.p.d, t.p.d, t.store->first, t.store->first, nullptr, 0);
    benchmark::DoNotOptimize(c);
    docFreeParagraphChain(t.p.d, c);
  }
}
BENCHMARK(BM_CopyTypedParagraph)->Unit(benchmark::kMicrosecond);

// A 2,000-character run typed at the middle of a story of 200,000
// characters in the given number of paragraphs, each key laid out as the
// view does before the next; the run is one undo step.
struct StoryRun {
  TXTFIXTURE* fx = nullptr;
  DOCUMENTSTR* d = nullptr;
  TEXTSTORESTR* s = nullptr;
  VIEWSTR v{};
  bool ok = false;
  explicit StoryRun(int paragraphs) {
    std::string t = "pages 7200 9600 600\n";
    std::string para;
    while (static_cast<int>(para.size()) < 200000 / paragraphs) para += "label text with words ";
    para.resize(static_cast<size_t>(200000 / paragraphs));
    for (int p = 0; p < paragraphs; ++p) t += "para : " + para + "\n";
    fx = txtFixtureLoad(t, nullptr);
    if (!fx) return;
    d = txtFixtureDocument(fx);
    s = txtFixtureStore(fx);
    txtFormatStoreFully(s, nullptr, 0);
    v.document = d;
    v.zoom = 1200;
    v.toolMode = 1;
    v.design = v.block = v.currentPage = -1;
    v.textValues[TXTV_INSERT_FORMAT] = -1;
    d->firstView = &v;
    PARAGRAPHSTR* p = s->first;
    for (int i = 0; i < paragraphs / 2; ++i) p = p->next;
    TEXTPOSSTR at{};
    at.paragraph = p;
    at.sequence = p->sequence;
    at.offset = static_cast<uint16_t>(p->length / 2);
    txtSetSelection(s, &v, &at, &at, 1);
    gxClearUndo(nullptr);
    for (int i = 0; i < 2000; ++i) {
      if (!txtTypeChar(s, &v, i % 6 == 5 ? GXCHAR{u' '} : static_cast<GXCHAR>(u'a' + i % 26))) return;
      txtFormatStore(s, &v);
    }
    ok = gxGetNextUndo(nullptr) && !gxGetNextUndo(gxGetNextUndo(nullptr));
  }
  ~StoryRun() {
    gxClearUndo(nullptr);
    if (d) d->firstView = nullptr;
    if (fx) txtFixtureFree(fx);
  }
};

void BM_UndoRedoRunInStory(benchmark::State& state) {
  StoryRun run(static_cast<int>(state.range(0)));
  if (!run.ok) {
    state.SkipWithError("typing run not recorded");
    return;
  }
  for (auto _ : state) {
    if (gxUndo(nullptr) != 1) {
      state.SkipWithError("undo failed");
      break;
    }
    txtFormatStore(run.s, &run.v);
    if (gxUndo(nullptr) != 1) {
      state.SkipWithError("redo failed");
      break;
    }
    txtFormatStore(run.s, &run.v);
  }
}
BENCHMARK(BM_UndoRedoRunInStory)->ArgName("paragraphs")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          // Undo links the objects back after their recorded neighbours and
          // selects them; redo unlinks them again: a few passes over the
          // list per object.
          Pair{"undo + redo of 1,000 deleted objects / relink by hand", "BM_UndoRedoDeleteObjects",
               "BM_RelinkObjectsByHand", 4.0},
          // Undo and redo swap the paragraph chains and mark the text for
          // layout: no copy of the text is made.
          Pair{"undo + redo of a 10,000-character run / one copy", "BM_UndoRedoTypingRun",
               "BM_CopyTypedParagraph", 2.0},
          // The run undone and redone with its layout takes the same time
          // in a story of 100 times the paragraphs.
          Pair{"undo + redo of a run: 100,000 / 1,000 paragraphs", "BM_UndoRedoRunInStory/paragraphs:100000",
               "BM_UndoRedoRunInStory/paragraphs:1000", 1.5},
          Pair{"undo + redo of a run: 10,000 / 1,000 paragraphs", "BM_UndoRedoRunInStory/paragraphs:10000",
               "BM_UndoRedoRunInStory/paragraphs:1000", 1.5},
      });
}
