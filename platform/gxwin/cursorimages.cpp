// Pictures of cursors: decoded from their modules' cursor resources (the
// library's own module for the standard ones), and the cursor the display
// is told to show.
#include "gxwin/cursorimages.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/waitcursor.h"
#include "driver.h"
#include "internal.h"

namespace {

struct Picture {
  int32_t width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;
  // The picture at the screen's scale (each pixel a square of that many),
  // made when first asked at a scale above 1.
  std::unique_ptr<Picture> scaled;
  int32_t scaledBy = 0;
};

// The picture with every pixel grown to a square of factor pixels, its hot
// spot at the square's top left pixel.
std::unique_ptr<Picture> Grown(const Picture& p, int32_t factor) {
  auto g = std::make_unique<Picture>();
  g->width = p.width * factor;
  g->height = p.height * factor;
  g->hotX = p.hotX * factor;
  g->hotY = p.hotY * factor;
  g->pixels.resize(static_cast<size_t>(g->width) * static_cast<size_t>(g->height));
  for (int32_t y = 0; y < g->height; ++y)
    for (int32_t x = 0; x < g->width; ++x)
      g->pixels[static_cast<size_t>(y) * g->width + x] = p.pixels[static_cast<size_t>(y / factor) * p.width + x / factor];
  return g;
}

std::mutex gLock;
// Decoded once per handle and kept for the run (handles live as long).
std::map<HCURSOR, std::unique_ptr<Picture>>* gPictures = nullptr;
std::atomic<GXCURSORHOOK> gHook{nullptr};
std::atomic<HCURSOR> gLastShown{nullptr};  // what the hook was last told

// The picture of a cursor resource, or null when the entry is no cursor.
std::unique_ptr<Picture> Decode(const GXRESENTRY* e) {
  if (!e || !e->data || e->count < 4) return nullptr;
  const auto* w = static_cast<const uint16_t*>(e->data);
  const uint32_t width = w[0], height = w[1];
  if (width < 1 || width > 32 || height < 1 || height > 32 || w[2] >= width || w[3] >= height) return nullptr;
  const uint32_t perRow = (width + 7) / 8;
  if (e->count != 4 + perRow * height) return nullptr;
  auto p = std::make_unique<Picture>();
  p->width = static_cast<int32_t>(width);
  p->height = static_cast<int32_t>(height);
  p->hotX = w[2];
  p->hotY = w[3];
  p->pixels.assign(width * height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint16_t word = w[4 + y * perRow + x / 8];
      const uint32_t code = (word >> (14 - 2 * (x % 8))) & 3u;
      p->pixels[y * width + x] = code == 1 ? 0xFF000000u : code == 2 ? 0xFFFFFFFFu : 0u;
    }
  return p;
}

bool Standard(uint32_t id) { return id >= 32512 && id <= 32651; }

}  // namespace

BOOL gxCursorImage(HCURSOR cursor, GXCURSORIMAGE* image) {
  if (!cursor || !image) return 0;
  std::lock_guard<std::mutex> hold(gLock);
  if (!gPictures) gPictures = new std::map<HCURSOR, std::unique_ptr<Picture>>();
  auto it = gPictures->find(cursor);
  if (it == gPictures->end()) {
    const uint32_t id = gxCursorId(cursor);
    const HINSTANCE module = gxw::CursorModule(cursor);
    std::unique_ptr<Picture> p;
    if (module) p = Decode(gxFindResource(module, GXRES_CURSOR, id));
    if (!p && (!module || Standard(id))) p = Decode(gxFindResource(gxSysRes(), GXRES_CURSOR, id));
    // A cursor without a picture is remembered as such.
    it = gPictures->emplace(cursor, std::move(p)).first;
  }
  Picture* p = it->second.get();
  if (!p) return 0;
  // A cursor is as large on the screen as the windows' other parts.
  if (const int32_t scale = gxGetScreenScale(); scale > 1) {
    if (!p->scaled || p->scaledBy != scale) {
      p->scaled = Grown(*p, scale);
      p->scaledBy = scale;
    }
    p = p->scaled.get();
  }
  *image = GXCURSORIMAGE{p->width, p->height, p->hotX, p->hotY, p->pixels.data()};
  return 1;
}

HCURSOR gxShownCursor() {
  if (gxWaitCursorText() != 0) return gxLoadCursor(nullptr, GX_IDC_WAIT);
  return gxGetCursor();
}

void gxSetCursorHook(GXCURSORHOOK hook) {
  gLastShown.store(gxShownCursor());
  gHook.store(hook);
}

namespace gxw {

void CursorShownChanged() {
  const HCURSOR shown = gxShownCursor();
  if (gLastShown.exchange(shown) == shown) return;
  if (GXCURSORHOOK hook = gHook.load()) hook(shown);
  CurrentDriver().CursorChanged(shown, gxWaitCursorText() != 0);
}

}  // namespace gxw
