// Design generation: regenerating every design row of a project of 50, 100
// and 200 designs on the two-up disc sheet (each design six template
// objects: two text frames, a rectangle, circular text, a text effect and a
// picture placeholder), and switching the layout of every design (every
// row generated anew from the other layout), against laying out and
// painting the same generated objects once (every design page painted at
// 96 pixels per inch, the board's resolution). Generation must stay within
// twice the paint and grow linearly with the number of designs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/picture.h"
#include "ratio_report.h"
#include "sampledoc.h"
#include "sampleobjects.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// Measures how long it takes to generate the objects of every design row, beside laying out and
// painting those objects. A Project holds a document, a layout set with one block of n rows, and a
// design whose layouts lead to chains of template objects. RegenerateAll creates the rows' objects
// on the document's pages, and PaintAll walks those pages, so generation has to come first. The
// benchmarks stop when ok is false or that first generation fails. Finally main pairs the timings
// by benchmark name and gives each pair a limit for its ratio.
constexpr int32_t kInch = 1200;

// Searches the catalogue of each scanned stock file for an entry with this name. The first match
// gives its id as a reference, so id 12 becomes "#12,0"; with no match the result is empty.
std::u16string ShippedRef(const std::string& part) {
  stkScanStockFiles();
  const STKFILETABLE* t = stkStockFileTable();
  // Widens char by char, which is right for plain ASCII part names.
  const std::u16string wanted(part.begin(), part.end());
  for (int32_t i = 0; i < t->count; ++i) {
    LABELSTOCKFILESTR* f = t->entries[i].file;
    for (uint32_t k = 0; k < f->catalogue.head.count; ++k) {
      const GXCHAR* n = stkGetCatalogueString(f, f->catalogue.entries[k].name);
      if (n && wanted == n) {
        const std::string id = std::to_string(f->catalogue.entries[k].catalogueId);
        return u"#" + std::u16string(id.begin(), id.end()) + u",0";
      }
    }
  }
  return u"";
}

// A project of n designs in one block of the disc sheet, with its design.
struct Project {
  DOCUMENTSTR doc{};
  LAYOUTSETSTR* set = nullptr;
  VIEWSTR view{};
  sampledoc::Document templ;
  MFDESIGNSTR design{};
  // design.fields points into this vector's storage, so it must not grow or be reassigned once
  // BuildDesign has run.
  std::vector<MFDESIGNFIELDSTR> fields;
  // Indexed by layout, then by chain within the layout; accents[l] keeps a pointer to chains[l].
  OBJECTSTR* chains[2][2] = {};
  MFACCENTSTR accents[2] = {};
  MFLAYOUTSTR layouts[2] = {};
  // Records every object made by Template, so the destructor can free them without walking the
  // chains.
  std::vector<OBJECTSTR*> templateObjects;
  // Stays false when the constructor returns early. The destructor still runs then, which is why
  // it tests set before using it.
  bool ok = false;

  explicit Project(int32_t n) {
    for (auto& p : doc.pools) p = vpCreatePool(0, 0, 65536, 16384, 1);
    if (!mfAddPages(&doc, 1)) return;
    set = stkNewLayoutSet(nullptr, &doc, 0);
    if (!set || stkApplyStockRef(nullptr, set, ShippedRef("KV-FF2-A4").c_str(), 0, 0) != 1) return;
    BLOCKSTR* b = mfBlock(set, 0, 0);
    b->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc.pools[DOCPOOL_MAIN], sizeof(LABELDESIGNSTR) * n));
    b->designCount = n;
    for (int32_t r = 0; r < n; ++r) mfInitDesignRow(&b->rows[r]);
    // The page of the last row's second side decides how many pages are needed. If that index is
    // 100 and the document has 1 page, 100 more are added, making the last index valid.
    const int32_t last = stkDesignPageIndex(set, 0, n - 1, 6, 0);
    if (last >= doc.pageCount && !mfAddPages(&doc, last + 1 - doc.pageCount)) return;
    if (!sampledoc::Build(&templ.d)) return;
    BuildDesign();
    set->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
    // The set borrows the design member, and view and design also hold addresses inside this
    // object, so a Project must stay where it was built and not be copied.
    set->designs[0][0] = &design;
    view.document = &doc;
    view.layout = 0;
    view.block = 0;
    view.zoom = 1200;
    view.currentPage = -1;
    ok = true;
  }
  ~Project() {
    // The design is a member and not a separate allocation, so the set gives up its pointer before
    // it is freed.
    if (set && set->designs[0]) set->designs[0][0] = nullptr;
    for (int32_t p = 0; p < doc.pageCount; ++p)
      while (OBJECTSTR* o = doc.pages[p].firstObject) {
        // Unlinking the head moves firstObject on, which is what lets the loop end; it must happen
        // while the object is still valid.
        objUnlinkFromPage(&doc, o);
        objFree(&doc, o);
      }
    if (set) {
      mfFreeBlockRows(&doc, mfBlock(set, 0, 0));
      stkFreeLayoutSet(set);
    }
    vmFree(doc.pages);
    // Template objects were allocated in the template document, so they are freed against that one
    // and not against doc.
    for (OBJECTSTR* o : templateObjects) objFree(&templ.d, o);
    objFreeDrawCaches();
    // The pools go last because the block's rows were allocated from one of them.
    for (auto& p : doc.pools) vpFreePool(p);
  }

  // Allocates one object in the template document, sets its place and field number, and adds what
  // its type needs. Fields 1 to 3 are used for objects with text and 0 for plain shapes; a type
  // without a branch, such as the ellipse, keeps what objAllocate gave it.
  OBJECTSTR* Template(uint8_t type, int32_t field, int32_t x, int32_t y, int32_t w, int32_t h) {
    DOCUMENTSTR* t = &templ.d;
    OBJECTSTR* o = objAllocate(t, type);
    o->x = x, o->y = y, o->width = w, o->height = h;
    o->fieldNumber = field;
    if (type == OBJ_TEXTFRAME) {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      f->store = sampleobjects::NewStore(t, TS_KIND_FRAME, f);
      // The content area starts at the frame's own corner and covers its full size, so x and y are
      // not repeated here.
      f->content = OBJROTRECT{0, 0, w, h};
      f->store->storedValue = field;
    } else if (type == OBJ_TEXTEFFECT) {
      static_cast<TEXTEFFECTSTR*>(o)->text = sampleobjects::PoolText(t, u"effect");
    } else if (type == OBJ_CIRCTEXT) {
      static_cast<CIRCTEXTSTR*>(o)->text = sampleobjects::PoolText(t, u"circle");
    } else if (type == OBJ_RECTANGLE) {
      static_cast<SHAPEOBJSTR*>(o)->fill = SHADESTR{0, 1, 100, 0, 2, 0};
    }
    templateObjects.push_back(o);
    return o;
  }

  // Makes six new objects and links them in array order, returning the head. Each call needs its
  // own objects because an object has a single next link and can't stand in two chains.
  OBJECTSTR* Chain() {
    const int32_t t = 3 * kInch;
    OBJECTSTR* objs[] = {
        Template(OBJ_TEXTFRAME, 1, 600, 600, 1800, 600), Template(OBJ_RECTANGLE, 0, 0, 0, t, t / 2),
        Template(OBJ_CIRCTEXT, 2, 0, 0, t, t),           Template(OBJ_TEXTEFFECT, 3, 600, 2000, 1200, 400),
        Template(OBJ_ELLIPSE, 0, 1200, 1200, 600, 600),  Template(OBJ_TEXTFRAME, 3, 600, 2400, 1800, 300),
    };
    for (size_t i = 1; i < std::size(objs); ++i) objs[i - 1]->next = objs[i];
    return objs[0];
  }

  // Wires the design from the top down: design to layouts, layout to accent, accent to its two
  // chains. Everything it points at is a member or belongs to the template document.
  void BuildDesign() {
    DOCUMENTSTR* t = &templ.d;
    auto text = [&](const std::u16string& s) { return sampleobjects::PoolText(t, s); };
    fields = {
        MFDESIGNFIELDSTR{MFKIND_PLAIN, 0, text(u"Title"), nullptr, nullptr, text(u"Summer mix"), nullptr},
        MFDESIGNFIELDSTR{MFKIND_PLAIN2, 0, text(u"Artist"), nullptr, nullptr, text(u"Various artists"), nullptr},
        MFDESIGNFIELDSTR{MFKIND_PLAIN, 0, text(u"Notes"), nullptr, nullptr, text(u"Track list"), nullptr},
    };
    design.templateDoc = t;
    design.fieldCount = static_cast<int32_t>(fields.size());
    design.slotCount = 2;
    design.fields = fields.data();
    design.values[1] = design.values[2] = 3 * kInch;
    const char16_t* names[2] = {u"Wide", u"Tall"};
    for (int l = 0; l < 2; ++l) {
      // Both layouts get chains with the same contents, so switching layouts generates as many
      // objects as regenerating the current one.
      chains[l][0] = Chain();
      chains[l][1] = Chain();
      accents[l] = MFACCENTSTR{text(u"Plain"), chains[l], nullptr};
      layouts[l].name = text(names[l]);
      layouts[l].accentCount = 1;
      layouts[l].accents = &accents[l];
    }
    design.layoutCount = 2;
    design.layouts = layouts;
  }

  bool RegenerateAll() {
    BLOCKSTR* b = mfBlock(set, 0, 0);
    for (int32_t r = 0; r < b->designCount; ++r)
      if (!mfRegenerateDesignRow(set, &doc, &view, 0, r)) return false;
    return true;
  }
  // Records the choice in the rows and nothing more; the pages change at the next RegenerateAll.
  void ChooseLayout(int32_t layout) {
    BLOCKSTR* b = mfBlock(set, 0, 0);
    for (int32_t r = 0; r < b->designCount; ++r) b->rows[r].chosen.layout = layout;
  }
  // Every design page laid out and painted once at 96 pixels per inch.
  void PaintAll(HDC dc) {
    BLOCKSTR* b = mfBlock(set, 0, 0);
    for (int32_t r = 0; r < b->designCount; ++r)
      for (int32_t side = 0; side < 2; ++side) {
        // Each row has two pages, selected by 5 for the first side and 6 for the second, the same
        // 6 the constructor used to size the document.
        const int32_t page = stkDesignPageIndex(set, 0, r, side == 0 ? 5 : 6, 0);
        // Layout is repeated on every pass, so its cost is part of the paint timing.
        for (OBJECTSTR* o = doc.pages[page].firstObject; o; o = o->next) objRelayout(&doc, o, page, 1, 0, 0, 0);
        viewSetupPageDC(nullptr, &view, page, dc);
        benchmark::DoNotOptimize(viewPaintPage(&doc, &view, page, dc, DF_PRINT, 0));
      }
  }
};

void BM_RegenerateEveryRow(benchmark::State& state) {
  Project p(static_cast<int32_t>(state.range(0)));
  // This untimed first generation means the loop measures replacing existing objects and not
  // filling empty pages.
  if (!p.ok || !p.RegenerateAll()) {
    state.SkipWithError("the project could not be built");
    return;
  }
  for (auto _ : state)
    if (!p.RegenerateAll()) state.SkipWithError("a row was not regenerated");
}
BENCHMARK(BM_RegenerateEveryRow)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_SwitchLayoutOfEveryRow(benchmark::State& state) {
  Project p(static_cast<int32_t>(state.range(0)));
  if (!p.ok || !p.RegenerateAll()) {
    state.SkipWithError("the project could not be built");
    return;
  }
  int32_t layout = 0;
  for (auto _ : state) {
    // Alternates 1, 0, 1, so each pass after the first asks for a different layout from the one
    // just generated.
    layout = 1 - layout;
    p.ChooseLayout(layout);
    if (!p.RegenerateAll()) state.SkipWithError("a row was not regenerated");
  }
}
BENCHMARK(BM_SwitchLayoutOfEveryRow)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_LayOutAndPaintOnce(benchmark::State& state) {
  Project p(static_cast<int32_t>(state.range(0)));
  if (!p.ok || !p.RegenerateAll()) {
    state.SkipWithError("the project could not be built");
    return;
  }
  // Converts 1200ths of an inch to pixels at 96 per inch: 3600 units would give 288 pixels. The
  // resolution set on the DC below has to agree with it.
  const int32_t px = STK_DESIGN_PAGE * 96 / 1200;
  HDC dc = gxGetDIBDC(px, px);
  gxSetDCLogPixels(dc, 96, 96);
  for (auto _ : state) p.PaintAll(dc);
  gxDeleteDC(dc);
}
BENCHMARK(BM_LayOutAndPaintOnce)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<kvbench::Pair> pairs;
  for (const char* n : {"50", "100", "200"}) {
    const std::string s = n;
    // These strings must match the registered name plus its argument, as in
    // BM_RegenerateEveryRow/50.
    pairs.push_back({"regenerate " + s + " designs / paint", "BM_RegenerateEveryRow/" + s,
                     "BM_LayOutAndPaintOnce/" + s, 2.0});
    pairs.push_back({"switch layout of " + s + " designs / paint", "BM_SwitchLayoutOfEveryRow/" + s,
                     "BM_LayOutAndPaintOnce/" + s, 2.0});
  }
  // Twice the designs should take twice the time; the limit of 2.2 leaves ten percent for noise.
  pairs.push_back({"regenerate 200 / regenerate 100 designs (linear: 2)", "BM_RegenerateEveryRow/200",
                   "BM_RegenerateEveryRow/100", 2.2});
  pairs.push_back({"regenerate 100 / regenerate 50 designs (linear: 2)", "BM_RegenerateEveryRow/100",
                   "BM_RegenerateEveryRow/50", 2.2});
  kvbench::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
