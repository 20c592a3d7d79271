// Inserting a 4,000 x 3,000 pixel JPEG photo: the picture loaded and
// checked (gxLoadPicture), made into a picture object of a new document
// fitted into a 2,400 x 2,400 rectangle (objCreatePictureObject), and shown
// once in a 1,000 x 750 pixel view (the image decoded and painted through
// the picture cache), against decoding the same file once with libjpeg
// alone. Target: the whole insertion under 300 ms.
//
// The same photo inserted as the user does it, in the sample project: the
// picture tool's rectangle, the file chosen in the picture dialog (the
// dialog itself is the user's time and is answered at once), the picture
// loaded, made into an object, linked to the page with its undo step and
// the text reflowed around it (objAddPicture), then drawn into the view as
// its repaint does. Taking it out again is not timed.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "canvas/piccache.h"
#include "canvas/picturecreate.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "kvjpeg.h"
#include "kvos/utf.h"
#include "jpeg_reference.h"
#include "ratio_report.h"
#include "windows/docio.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string Temp() { return "/tmp/kv_picture_bench_" + std::to_string(getpid()) + ".jpg"; }

const std::string& Photo() {
  static const std::string bytes = [] {
    const std::string jpeg = kvtest::MakeJpeg(4000, 3000, {1, 300, false}, [](uint32_t x, uint32_t y, uint8_t* rgb) {
      rgb[0] = static_cast<uint8_t>(x / 16);
      rgb[1] = static_cast<uint8_t>(y / 12);
      rgb[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
    });
    FILE* f = std::fopen(Temp().c_str(), "wb");
    if (f) {
      std::fwrite(jpeg.data(), 1, jpeg.size(), f);
      std::fclose(f);
    }
    return jpeg;
  }();
  return bytes;
}

void BM_InsertJpeg(benchmark::State& state) {
  Photo();
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  DOCUMENTSTR d{};
  d.pools[0] = vpCreatePool(0, 0, 65536, 4096, 1);
  HDC dc = gxGetDIBDC(1000, 750);
  gxSetMapMode(dc, GX_MM_TEXT);
  const std::u16string path = kvos::ToUtf16(Temp());
  for (auto _ : state) {
    objForgetAllPictures();
    GXPICSTR record{};
    gxSetPictureName(&record, path.c_str(), 0, 0, 0);
    if (gxLoadPicture(nullptr, &record) != 0) {
      state.SkipWithError("the photo did not load");
      break;
    }
    int32_t rect[4] = {1200, 1200, 3600, 3600};
    PICTURESTR* p = objCreatePictureObject(&d, nullptr, &record, rect, 0, 120, 1 | 2);
    if (!p) {
      state.SkipWithError("no picture object");
      break;
    }
    const RECT view{0, 0, 1000, 750};
    if (!objDrawCachedPicture(&d, p->picture, dc, &view, 0)) {
      state.SkipWithError("the photo was not painted");
      break;
    }
    objFreePicture(&d, p);
  }
  objForgetAllPictures();
  gxDeleteDC(dc);
  vpFreePool(d.pools[0]);
}

#define KV_WIDEN2(x) u##x
#define KV_WIDEN(x) KV_WIDEN2(x)

std::u16string g_chosen;

int32_t ChoosePhoto(HWND, DOCUMENTSTR*, VIEWSTR*, char16_t* path, int32_t* embed, int32_t* format, int32_t,
                    int32_t, int32_t, int32_t*) {
  std::copy(g_chosen.begin(), g_chosen.end(), path);
  path[g_chosen.size()] = 0;
  if (embed) *embed = 0;
  if (format) *format = -1;
  return 1;
}

void BM_InsertJpegWithPictureTool(benchmark::State& state) {
  Photo();
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  VIEWSTR* view = winLoadDocument(KV_WIDEN(KV_SAMPLE_PROJECT));
  if (!view || !view->document || view->document->pageCount < 1) {
    state.SkipWithError("the sample project does not open");
    return;
  }
  DOCUMENTSTR* d = view->document;
  view->currentPage = 0;
  g_chosen = kvos::ToUtf16(Temp());
  const OBJOPENPICTUREPROC saved = objOpenPictureHook;
  objOpenPictureHook = ChoosePhoto;
  HDC dc = gxGetDIBDC(1000, 750);
  gxSetMapMode(dc, GX_MM_TEXT);
  gxClearUndo(nullptr);
  for (auto _ : state) {
    objForgetAllPictures();
    DRAGSTATESTR* drag = viewDragState();
    drag->dragRect[0] = drag->dragRect[1] = 1200;
    drag->dragRect[2] = drag->dragRect[3] = 3600;
    drag->page = 0;
    if (objAddPicture(d, view) != 1) {
      state.SkipWithError("the picture tool made no picture");
      break;
    }
    OBJECTSTR* made = d->pictures;
    gxSaveDC(dc);
    const bool drawn = made && viewSetupPageDC(nullptr, view, 0, dc) &&
                       viewDrawObject(d, view, made, 0, dc, 0, -1, nullptr) == PAINT_DONE;
    gxRestoreDC(dc, -1);
    if (!drawn) {
      state.SkipWithError("the photo was not painted");
      break;
    }
    state.PauseTiming();
    // The picture taken out again: its undo step dropped, the view's
    // selection cleared, the object off the page and freed.
    gxClearUndo(nullptr);
    viewSelectObject(view, nullptr, 0);
    const bool removed = objUnlinkFromPage(d, made) && objFree(d, made);
    state.ResumeTiming();
    if (!removed) {
      state.SkipWithError("the picture could not be taken out");
      break;
    }
  }
  objForgetAllPictures();
  objOpenPictureHook = saved;
  gxDeleteDC(dc);
  winFreeLoadedDocument(view);
}

void BM_LibjpegDecode(benchmark::State& state) {
  const std::string& jpeg = Photo();
  std::vector<uint8_t> pixels(size_t{4000} * 3000 * 4);
  for (auto _ : state) {
    kvbench::DecodeJpegReference(jpeg, pixels, JCS_EXT_BGRA, 4);
    benchmark::DoNotOptimize(pixels.data());
  }
}

BENCHMARK(BM_InsertJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertJpegWithPictureTool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  const int r = kvbench::RunWithRatios(
      argc, argv, {Pair{"4000 x 3000 JPEG inserted and shown / decoded by libjpeg", "BM_InsertJpeg", "BM_LibjpegDecode", 2.0},
       Pair{"4000 x 3000 JPEG inserted with the picture tool and shown / decoded by libjpeg",
            "BM_InsertJpegWithPictureTool", "BM_LibjpegDecode", 2.0}});
  unlink(Temp().c_str());
  return r;
}
