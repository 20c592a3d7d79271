// Stamps: parts of a PDF page drawn once and placed again. A stamp is a
// cairo group kept as a pattern; its recording carries an identity of its
// own (cairo's unique-id mime data), by which the PDF surface writes it
// once as a form and has every later placing name that form.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "gdi_internal.h"

using namespace kvgdi;

namespace {

bool KeyOk(const void* key, uint32_t size) { return key && size > 0 && size <= GX_STAMP_KEY_BYTES; }

// Paints a kept group where it was drawn: the group's surface carries its
// device offset, so with no transformation on either side its pixels land
// on the surface's own. A stamp drawn under the curved clips kept aside
// now is clipped by them already; otherwise it is painted through them
// (as the first drawing of a level reaching outside them, when it is).
void Paint(GXDC* dc, const GXDC::KeptStamp& stamp) {
  cairo_t* cr = dc->cr;
  const bool clipped = PendingClipsAre(dc, stamp.clips);
  if (!clipped) {
    double l = 0, t = 0, r = 0, b = 0;
    cairo_clip_extents(cr, &l, &t, &r, &b);
    ReachClips(dc, l, t, r, b);
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source(cr, stamp.pattern);
  dc->drew = true;
  if (clipped) cairo_paint(cr);
  else PaintSource(dc, 1);
  cairo_restore(cr);
}

// A stamp that puts no ink anywhere (a run of steps that drew nothing on
// this label) is kept as nothing: placing it would cost cairo a form to
// weigh on every page for no mark.
bool DrawsNothing(cairo_pattern_t* stamp) {
  cairo_surface_t* surface = nullptr;
  if (cairo_pattern_get_surface(stamp, &surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_RECORDING)
    return false;
  double x = 0, y = 0, w = 0, h = 0;
  cairo_recording_surface_ink_extents(surface, &x, &y, &w, &h);
  return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && (w <= 0 || h <= 0);
}

}  // namespace

namespace kvgdi {

void DropStamps(GXDC* dc) {
  for (auto& kept : dc->stamps) cairo_pattern_destroy(kept.second.pattern);
  dc->stamps.clear();
  dc->openStamps.clear();
}

}  // namespace kvgdi

BOOL gxBeginStamp(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !dc->cr || dc->kind != 4) return FALSE;
  cairo_push_group(dc->cr);
  dc->openStamps.push_back(GXDC::OpenStamp{dc->saved.size(), dc->clipGroups.size(), dc->layers});
  return TRUE;
}

BOOL gxEndStamp(HDC dc, const void* key, uint32_t size) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !dc->cr || dc->openStamps.empty()) return FALSE;
  const GXDC::OpenStamp open = dc->openStamps.back();
  // Unbalanced saves or layers would leave the group to another's end.
  if (open.saved != dc->saved.size() || open.clipGroups != dc->clipGroups.size() || open.layers != dc->layers)
    return FALSE;
  dc->openStamps.pop_back();
  cairo_t* cr = dc->cr;
  cairo_pattern_t* stamp = cairo_pop_group(cr);
  // The group's end puts back cairo's state of its start: the context's
  // turn, which the drawing may have changed, goes on again.
  ApplyContextMatrix(dc, false);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_pattern_set_matrix(stamp, &identity);
  if (DrawsNothing(stamp)) {
    cairo_pattern_destroy(stamp);
    if (!KeyOk(key, size)) return FALSE;
    auto [at, added] = dc->stamps.emplace(std::string(static_cast<const char*>(key), size), GXDC::KeptStamp{});
    if (!added) {
      cairo_pattern_destroy(at->second.pattern);
      at->second = GXDC::KeptStamp{};
    }
    return TRUE;
  }
  // What was drawn shows on this page in any case.
  GXDC::KeptStamp kept{stamp, PendingClips(dc)};
  Paint(dc, kept);
  cairo_surface_t* surface = nullptr;
  if (!KeyOk(key, size) || cairo_pattern_get_surface(stamp, &surface) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(stamp);
    return FALSE;
  }
  // The identity: the stamp's number in this process, unique among the
  // stamps of a file.
  static uint64_t serial = 0;
  const std::string id = "kvstamp:" + std::to_string(++serial);
  auto* bytes = static_cast<unsigned char*>(std::malloc(id.size()));
  if (!bytes) {
    cairo_pattern_destroy(stamp);
    return FALSE;
  }
  std::memcpy(bytes, id.data(), id.size());
  if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, bytes, id.size(), std::free, bytes) !=
      CAIRO_STATUS_SUCCESS) {
    std::free(bytes);
    cairo_pattern_destroy(stamp);
    return FALSE;
  }
  std::string name(static_cast<const char*>(key), size);
  auto [at, added] = dc->stamps.emplace(std::move(name), GXDC::KeptStamp{});
  if (!added) cairo_pattern_destroy(at->second.pattern);
  at->second = std::move(kept);
  return TRUE;
}

BOOL gxPlaceStamp(HDC dc, const void* key, uint32_t size) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !dc->cr || !KeyOk(key, size)) return FALSE;
  const auto at = dc->stamps.find(std::string(static_cast<const char*>(key), size));
  if (at == dc->stamps.end()) return FALSE;
  if (at->second.pattern) Paint(dc, at->second);  // null: a stamp of no ink
  return TRUE;
}
