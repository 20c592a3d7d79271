// The board of a project of 200 designs (the sample's first block grown to
// 200 copies of its first design) in its window tree: a zoom step (Zoom In
// and Zoom Out in turn, each followed by the repaint of the design view)
// and a scroll step of the sheet (a page down or up, repainted), against a
// budget of 5 ms of processor time per step; and a property change of the
// design property panel that regenerates every design of the block (the
// block varies all, the layout switched in turn, repainted) against 20 ms.
// Each repaint paints the design view through its window tree into an
// image of its client size, as a screen shows it; before the timing, one
// paint is checked to show more than a blank image. The
// sample's design has one layout, so the property change runs on a
// project of its own: a disc stock whose blocks take a catalogued design
// of two layouts ("Top" and "Bottom", a text frame bound to the design's
// field each), its first block grown to 200 designs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "designs/designs.h"
#include "designs/propchange.h"
#include "doc/newdocreq.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "store/tests/designfixture.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kDesigns = 200;
constexpr uint32_t kZoomIn = 145, kZoomOut = 146, kSheetView = 137;

// The design view painted through its window tree into an image of its
// client size, as a screen shows it; made once and painted over each time.
struct ViewImage {
  HDC dc = nullptr;
  void Release() {
    if (dc) gxDeleteDC(dc);
    dc = nullptr;
  }
  void Paint(HWND view) {
    RECT client{};
    GetClientRect(view, &client);
    if (!dc && client.right > 0 && client.bottom > 0) {
      dc = gxGetDIBDC(client.right, client.bottom);
      if (dc) gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
    }
    if (dc) gxTestPaintInto(view, dc);
  }
  // Whether the last paint left more than the blank image: at least three
  // colours (the workspace, the paper and what the design draws).
  bool Shows() const {
    int32_t w = 0, h = 0, stride = 0;
    const uint8_t* pixels = dc ? gxGetDCImage(dc, &w, &h, &stride) : nullptr;
    if (!pixels) return false;
    uint32_t seen[3] = {};
    int32_t count = 0;
    for (int32_t y = 0; y < h && count < 3; y += 2) {
      const auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride));
      for (int32_t x = 0; x < w && count < 3; x += 2) {
        const uint32_t c = row[x] & 0xFFFFFFu;
        bool known = false;
        for (int32_t k = 0; k < count; ++k) known = known || seen[k] == c;
        if (!known) seen[count++] = c;
      }
    }
    return count >= 3;
  }
};

// The sample's board with its first block grown to 200 designs.
struct Board {
  HWND client{}, board{};
  DOCWINSTR* record = nullptr;
  VIEWSTR* view = nullptr;
  LAYOUTSETSTR* set = nullptr;
  bool ok = false;

  Board() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS viewClass{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(viewClass.className)) gxRegisterClass(&viewClass);
    winInitDesignShell(nullptr, nullptr);
    client = gxTestCreateMdiClient(HWND(), nullptr);
    // A copy of the sample and its design file in a folder of its own: the
    // board is closed at the end, and closing saves the grown project.
    char folder[] = "/tmp/kvboardbenchXXXXXX";
    if (!mkdtemp(folder)) return;
    dir = folder;
    const std::filesystem::path sample(KV_SAMPLE_PROJECT);
    std::error_code error;
    for (const char* ext : {".kvd", ".dst"}) {
      std::filesystem::path from = sample;
      from.replace_extension(ext);
      std::filesystem::copy_file(from, dir / from.filename(), error);
      if (error) return;
    }
    const std::u16string copy = (dir / sample.filename()).u16string();
    board = winNewDocWindow(nullptr, copy.c_str(), nullptr, 0);
    if (!board) return;
    MoveWindow(board, 0, 0, 1200, 1000, 1);
    SendMessage(board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
    record = winGetDocWin(board);
    view = record ? record->view : nullptr;
    set = record ? record->layoutSet : nullptr;
    if (!view || !set) return;
    BLOCKSTR* block = mfBlock(set, view->layout, view->block);
    if (!block || block->designCount >= kDesigns) return;
    if (!mfInsertDesigns(set, view, kDesigns - block->designCount, 0, 0, 1, nullptr)) return;
    ok = mfBlock(set, view->layout, view->block)->designCount == kDesigns;
    gxPump();
  }
  // Called from main: the window library's message queue belongs to the
  // thread and is gone by the time statics are destroyed.
  void Close() {
    image.Release();
    if (board && IsWindow(board)) SendMessage(board, WM_CLOSE, 0, 0);
    gxPump();
    board = HWND();
    std::error_code error;
    if (!dir.empty()) std::filesystem::remove_all(dir, error);
  }
  std::filesystem::path dir;
  void Command(uint32_t id) { SendMessage(record->designView, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  void Repaint() { image.Paint(record->designView); }
  ViewImage image;
};

Board* made = nullptr;

Board& TheBoard() {
  static Board b;
  made = &b;
  return b;
}

// A design file of one field ("Title") and two layouts, each with one
// accent whose only object is a text frame bound to the field: "Top" puts
// it in the upper half of a 3600 x 3600 template, "Bottom" in the lower.
std::string TwoLayoutDesign() {
  using namespace designfixture;
  Section fields{10, 0, {}};
  Bytes& b = fields.data;
  for (uint32_t v : {0u, 2u, 3600u, 3600u, 0u, 1u, 1u, 100u}) U16(b, v);  // two layouts, one field, one slot
  Str(b, u"Framed");
  U32(b, 0);
  U16(b, 2);  // kind: plain text
  U16(b, 0);  // flags
  Str(b, u"Hello");
  Str(b, u"Title");
  Str(b, u"");
  const auto layout = [&b](const std::u16string& name, int16_t y) {
    for (uint32_t v : {1u, 0u, 0u, 0u, 0u, 0u}) U16(b, v);  // one accent, no fonts or colours
    Str(b, name);
    Str(b, u"");
    Str(b, u"");
    Str(b, u"Only");
    U16(b, 1);
    TextFrame(b, 1, 600, y, 2400, 1000);
    U16(b, 0);  // paragraph format of field 1
    U16(b, 0);  // default font index
  };
  layout(u"Top", 400);
  layout(u"Bottom", 2200);
  Section playlist{21, 15, {}};
  for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
  const Bytes file =
      Container({Version(8, 95), playlist, Catalogue(u"DiscLabel\\Sample", true, 7, 90), Section{23, 77, {}}, fields});
  return std::string(file.begin(), file.end());
}

// A new project on the two-up disc stock whose blocks take the design
// above from the adaptive-design catalogue, its first block grown to 200
// designs.
struct DesignBoard {
  HWND board{};
  DOCWINSTR* record = nullptr;
  VIEWSTR* view = nullptr;
  LAYOUTSETSTR* set = nullptr;
  std::filesystem::path dir;
  bool ok = false;
  const char* why = "no temporary folder";
  ViewImage image;
  void Repaint() { image.Paint(record->designView); }

  DesignBoard() {
    TheBoard();  // classes, resources and the MDI client
    char folder[] = "/tmp/kvdesignbenchXXXXXX";
    if (!mkdtemp(folder)) return;
    dir = folder;
    const std::filesystem::path templates = dir / "templates", index = dir / "index";
    std::error_code error;
    std::filesystem::create_directories(templates, error);
    std::filesystem::create_directories(index, error);
    why = "the catalogue folders could not be made";
    if (error) return;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(KV_BIN_DIR) / "TEMPLATE", error)) {
      const std::string ext = f.path().extension().string();
      if (ext == ".dbx" || ext == ".DBX") std::filesystem::copy_file(f.path(), templates / f.path().filename(), error);
    }
    {
      std::ofstream out(templates / "bench.dst", std::ios::binary);
      out << TwoLayoutDesign();
      why = "the design file could not be written";
      if (!out) return;
    }
    catSetFolders((templates.u16string() + u"/").c_str(), u"", u"", (index.u16string() + u"/").c_str());
    catDefineAll();
    why = "the adaptive-design catalogue did not load";
    if (!catLoad(4, 0)) return;
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
    board = winNewDocWindow(nullptr, nullptr, &request, 0);
    why = "the new project's window was not made";
    if (!board) return;
    MoveWindow(board, 0, 0, 1200, 1000, 1);
    SendMessage(board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
    record = winGetDocWin(board);
    view = record ? record->view : nullptr;
    set = record ? record->layoutSet : nullptr;
    if (!view || !set) return;
    view->layout = 0, view->block = 0, view->design = 0;
    BLOCKSTR* block = mfBlock(set, 0, 0);
    MFDESIGNSTR* design = mfBlockDesign(set, 0, 0);
    why = "the first block has no design of two layouts";
    if (!block || !design || mfDesignLayoutCount(design) < 2 || block->designCount >= kDesigns) return;
    why = "the designs could not be inserted";
    if (!mfInsertDesigns(set, view, kDesigns - block->designCount, 0, 0, 1, nullptr)) return;
    ok = mfBlock(set, 0, 0)->designCount == kDesigns;
    gxPump();
  }
  void Close() {
    image.Release();
    if (board && IsWindow(board)) {
      if (view && view->document) view->document->modified = 0;
      SendMessage(board, WM_CLOSE, 0, 0);
    }
    gxPump();
    board = HWND();
    catFree(4);
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
    std::error_code error;
    if (!dir.empty()) std::filesystem::remove_all(dir, error);
  }
};

DesignBoard* designMade = nullptr;

DesignBoard& TheDesignBoard() {
  static DesignBoard b;
  designMade = &b;
  return b;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The budget a step must stay within: processor time burnt for that long.
void Budget(benchmark::State& state) {
  const double seconds = double(state.range(0)) / 1000.0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    volatile uint64_t n = 0;
    while (CpuSeconds() - start < seconds) n = n + 1;
  }
}
BENCHMARK(Budget)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State& state) {
  Board& b = TheBoard();
  if (!b.ok) {
    state.SkipWithError("the board of 200 designs could not be made");
    return;
  }
  b.Command(kSheetView);
  b.Repaint();
  if (!b.image.Shows()) {
    state.SkipWithError("the design view painted nothing");
    return;
  }
  bool in = true;
  for (auto _ : state) {
    b.Command(in ? kZoomIn : kZoomOut);
    b.Repaint();
    in = !in;
  }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
  Board& b = TheBoard();
  if (!b.ok) {
    state.SkipWithError("the board of 200 designs could not be made");
    return;
  }
  b.Command(kSheetView);
  b.Repaint();
  if (!b.image.Shows()) {
    state.SkipWithError("the design view painted nothing");
    return;
  }
  int32_t step = 0;
  for (auto _ : state) {
    // Ten pages down, then ten up.
    const int32_t code = (step++ / 10) % 2 == 0 ? VIEWSB_PAGE_DOWN : VIEWSB_PAGE_UP;
    SendMessage(b.record->designView, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    b.Repaint();
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_PropertyChangeEveryDesign(benchmark::State& state) {
  DesignBoard& b = TheDesignBoard();
  if (!b.ok) {
    state.SkipWithError(b.why);
    return;
  }
  BLOCKSTR* block = mfBlock(b.set, b.view->layout, b.view->block);
  block->varyAll = 1;
  int32_t layout = block->rows[b.view->design].chosen.layout;
  b.Repaint();
  if (!b.image.Shows()) {
    state.SkipWithError("the design view painted nothing");
    return;
  }
  for (auto _ : state) {
    layout = (layout + 1) % 2;
    if (mfDispatchPropertyChange(b.set, b.view->document, b.view, nullptr, MFCMD_LAYOUT, layout) != MFPROP_DONE)
      state.SkipWithError("the layout change was refused");
    b.Repaint();
  }
  block->varyAll = 0;
  // Every design took the layout and holds its frame where the layout puts
  // it: in the upper half of the label for "Top" (0), the lower for
  // "Bottom" (1).
  for (int32_t r = 0; r < block->designCount; ++r) {
    if (block->rows[r].generated.layout != layout) {
      state.SkipWithError("a design was not regenerated");
      return;
    }
    RECT label{};
    stkLabelRect(b.set, 0, r, 4, 0, &label, nullptr, 0);
    const int32_t page = stkDesignPageIndex(b.set, 0, r, 5, 0);
    int32_t frames = 0;
    bool placed = true;
    for (OBJECTSTR* o = page >= 0 ? b.view->document->pages[page].firstObject : nullptr; o; o = o->next) {
      if (o->block != 0 || o->design != r || !(o->designFlags & 1u)) continue;
      ++frames;
      const bool upper = (o->y + o->height / 2 - label.top) * 2 < label.bottom - label.top;
      if (upper != (layout == 0)) placed = false;
    }
    if (frames != 1 || !placed) {
      state.SkipWithError("a design's frame is missing or not where its layout puts it");
      return;
    }
  }
}
BENCHMARK(BM_PropertyChangeEveryDesign)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kvbench::RatioReporter reporter({
      kvbench::Pair{"zoom step, 200 designs / 5 ms", "BM_ZoomStep", "Budget/5", 1.0},
      kvbench::Pair{"scroll step, 200 designs / 5 ms", "BM_ScrollStep", "Budget/5", 1.0},
      kvbench::Pair{"property change of 200 designs / 20 ms", "BM_PropertyChangeEveryDesign", "Budget/20", 1.0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (designMade) designMade->Close();
  if (made) made->Close();
  benchmark::Shutdown();
  return 0;
}
