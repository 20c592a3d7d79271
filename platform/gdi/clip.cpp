// Clip paths and regions of the drawing layer. A clip path collects shapes
// in surface coordinates and intersects the clip with their union when it
// is defined; a region is a set of device pixels kept as y-x bands of
// rectangles (pixman's regions), combined band by band and handed to cairo
// as those rectangles.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <pixman.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "gdi_internal.h"
#include "gxwin/gdiclip.h"

using namespace kvgdi;

struct GXRGNOBJ {
  // Sorted y-x bands of rectangles (pixman keeps them disjoint and joins
  // bands of the same spans), in device pixels.
  pixman_region32_t area;
  GXRGNOBJ() { pixman_region32_init(&area); }
  ~GXRGNOBJ() { pixman_region32_fini(&area); }
  GXRGNOBJ(const GXRGNOBJ&) = delete;
  GXRGNOBJ& operator=(const GXRGNOBJ&) = delete;
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kLimit = GX_RGN_LIMIT;

std::unordered_set<HRGN>& Regions() {
  static auto* s = new std::unordered_set<HRGN>;
  return *s;
}
bool IsRegion(HRGN r) { return r && Regions().count(r) != 0; }

bool Drawable(HDC dc) { return IsDC(dc) && dc->cr; }

int32_t DX(const GXDC* dc, int32_t x) {
  return ToDevice(x, dc->windowOrgX, dc->windowExtX, dc->viewportOrgX, dc->viewportExtX);
}
int32_t DY(const GXDC* dc, int32_t y) {
  return ToDevice(y, dc->windowOrgY, dc->windowExtY, dc->viewportOrgY, dc->viewportExtY);
}

int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kLimit, kLimit)); }

// Adds [x0, x1) to a row being built left to right, joining touching spans.
void Push(std::vector<int32_t>* row, int32_t x0, int32_t x1) {
  if (x1 <= x0) return;
  if (!row->empty() && row->back() >= x0) {
    row->back() = std::max(row->back(), x1);
    return;
  }
  row->push_back(x0);
  row->push_back(x1);
}

// Sorts and joins spans given in any order.
void Normalise(std::vector<int32_t>* row) {
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (size_t i = 0; i + 1 < row->size(); i += 2) spans.emplace_back((*row)[i], (*row)[i + 1]);
  std::sort(spans.begin(), spans.end());
  row->clear();
  for (const auto& s : spans) Push(row, s.first, s.second);
}

// Spans of one pixel row each, gathered into the rectangles of a region.
class RowBuilder {
 public:
  void Row(int32_t y, const std::vector<int32_t>& spans) {
    for (size_t k = 0; k + 1 < spans.size(); k += 2)
      boxes_.push_back(pixman_box32_t{spans[k], y, spans[k + 1], y + 1});
  }
  // Replaces the region's area with the rows (false without memory).
  bool Into(GXRGNOBJ* r) {
    pixman_region32_fini(&r->area);
    if (boxes_.empty()) {
      pixman_region32_init(&r->area);
      return true;
    }
    if (pixman_region32_init_rects(&r->area, boxes_.data(), static_cast<int>(boxes_.size())))
      return true;
    pixman_region32_init(&r->area);
    return false;
  }

 private:
  std::vector<pixman_box32_t> boxes_;
};

int32_t Kind(const GXRGNOBJ* r) {
  const int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&r->area));
  return n == 0 ? GX_NULLREGION : n == 1 ? GX_SIMPLEREGION : GX_COMPLEXREGION;
}

HRGN Register(GXRGNOBJ* r) {
  Regions().insert(r);
  return r;
}

// What a region may hold: GX_RGN_LIMIT pixels from the origin either way.
void CutAtLimit(pixman_region32_t* area) {
  pixman_region32_intersect_rect(area, area, -kLimit, -kLimit, 2u * kLimit, 2u * kLimit);
}

// dest = a op b for the set operations (dest may be a or b).
bool Combine(pixman_region32_t* dest, pixman_region32_t* a, pixman_region32_t* b, int32_t mode) {
  switch (mode) {
    case GX_RGN_AND: return pixman_region32_intersect(dest, a, b) != 0;
    case GX_RGN_OR: return pixman_region32_union(dest, a, b) != 0;
    case GX_RGN_DIFF: return pixman_region32_subtract(dest, a, b) != 0;
    case GX_RGN_XOR: {
      pixman_region32_t left, right;
      pixman_region32_init(&left);
      pixman_region32_init(&right);
      const bool ok = pixman_region32_subtract(&left, a, b) && pixman_region32_subtract(&right, b, a) &&
                      pixman_region32_union(dest, &left, &right);
      pixman_region32_fini(&left);
      pixman_region32_fini(&right);
      return ok;
    }
    default: return pixman_region32_copy(dest, a) != 0;
  }
}

// The region as a path of rectangles in device pixels, on the context's
// bare matrix.
void RegionPath(cairo_t* cr, const GXRGNOBJ* r) {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r->area), &n);
  for (int i = 0; i < n; ++i)
    cairo_rectangle(cr, boxes[i].x1, boxes[i].y1, double(boxes[i].x2) - boxes[i].x1, double(boxes[i].y2) - boxes[i].y1);
}

// The current path in surface coordinates; false when cairo cannot copy it.
// The path stays as it is.
bool CopyDevicePath(cairo_t* cr, std::vector<GXPATHDATA>* data) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_path_t* p = cairo_copy_path(cr);
  cairo_set_matrix(cr, &m);
  if (!p) return false;
  const bool ok = p->status == CAIRO_STATUS_SUCCESS;
  if (ok) {
    static_assert(sizeof(GXPATHDATA) == sizeof(cairo_path_data_t));
    data->resize(static_cast<size_t>(p->num_data));
    for (int i = 0; i < p->num_data; ++i) std::memcpy(&(*data)[static_cast<size_t>(i)], &p->data[i], sizeof(GXPATHDATA));
  }
  cairo_path_destroy(p);
  return ok;
}

// Appends a copied path (surface coordinates) to the current path; the
// matrix must be the identity.
void AppendDevicePath(cairo_t* cr, std::vector<GXPATHDATA>& data) {
  cairo_path_t p{CAIRO_STATUS_SUCCESS, reinterpret_cast<cairo_path_data_t*>(data.data()),
                 static_cast<int>(data.size())};
  cairo_append_path(cr, &p);
}

// Whether a path is made of horizontal and vertical lines only: cairo
// keeps such a clip as rectangles, which its PDF surface handles without
// writing the path out again for each operation.
bool Rectilinear(const std::vector<GXPATHDATA>& data) {
  double startX = 0, startY = 0, x = 0, y = 0;
  for (size_t i = 0; i < data.size();) {
    const int type = data[i].header.type;
    const size_t length = static_cast<size_t>(std::max(1, data[i].header.length));
    if (type == CAIRO_PATH_CURVE_TO || i + length > data.size()) return false;
    if (type == CAIRO_PATH_MOVE_TO) {
      startX = x = data[i + 1].point.x;
      startY = y = data[i + 1].point.y;
    } else if (type == CAIRO_PATH_LINE_TO || type == CAIRO_PATH_CLOSE_PATH) {
      const double nx = type == CAIRO_PATH_LINE_TO ? data[i + 1].point.x : startX;
      const double ny = type == CAIRO_PATH_LINE_TO ? data[i + 1].point.y : startY;
      if (nx != x && ny != y) return false;
      x = nx;
      y = ny;
    }
    i += length;
  }
  return true;
}

// Whether a path is one axis-parallel rectangle (move, three lines, an
// optional fourth back to the start, close), and its box.
bool LoneRectangle(const std::vector<GXPATHDATA>& data, double box[4]) {
  std::vector<std::pair<double, double>> points;
  bool closed = false;
  for (size_t i = 0; i < data.size();) {
    const int type = data[i].header.type;
    const size_t length = static_cast<size_t>(std::max(1, data[i].header.length));
    if (i + length > data.size()) return false;
    if (type == CAIRO_PATH_MOVE_TO || type == CAIRO_PATH_LINE_TO) {
      const std::pair<double, double> p(data[i + 1].point.x, data[i + 1].point.y);
      // cairo moves back to the start after closing a sub-path.
      if (closed && type == CAIRO_PATH_MOVE_TO && p == points.front()) {
        i += length;
        continue;
      }
      if (closed || (type == CAIRO_PATH_MOVE_TO && !points.empty())) return false;
      points.push_back(p);
    } else if (type == CAIRO_PATH_CLOSE_PATH) {
      closed = true;
    } else {
      return false;
    }
    i += length;
  }
  if (points.size() == 5 && points[4] == points[0]) points.pop_back();
  if (points.size() != 4 || !Rectilinear(data)) return false;
  box[0] = std::min({points[0].first, points[1].first, points[2].first, points[3].first});
  box[1] = std::min({points[0].second, points[1].second, points[2].second, points[3].second});
  box[2] = std::max({points[0].first, points[1].first, points[2].first, points[3].first});
  box[3] = std::max({points[0].second, points[1].second, points[2].second, points[3].second});
  // Four corners of the box, each on it.
  for (const auto& p : points)
    if ((p.first != box[0] && p.first != box[2]) || (p.second != box[1] && p.second != box[3])) return false;
  return box[2] > box[0] && box[3] > box[1];
}

// The box of a path's points, curve control points included (a curve
// lies inside their hull), grown to whole units with one to spare.
bool PathBox(const std::vector<GXPATHDATA>& data, double box[4]) {
  bool any = false;
  for (size_t i = 0; i < data.size();) {
    const size_t length = static_cast<size_t>(std::max(1, data[i].header.length));
    for (size_t k = 1; k < length && i + k < data.size(); ++k) {
      const double x = data[i + k].point.x, y = data[i + k].point.y;
      if (!any) {
        box[0] = box[2] = x;
        box[1] = box[3] = y;
        any = true;
      }
      box[0] = std::min(box[0], x);
      box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x);
      box[3] = std::max(box[3], y);
    }
    i += length;
  }
  if (!any) return false;
  box[0] = std::floor(box[0]) - 1;
  box[1] = std::floor(box[1]) - 1;
  box[2] = std::ceil(box[2]) + 1;
  box[3] = std::ceil(box[3]) + 1;
  return true;
}

// The current path flattened to closed polygons in surface coordinates
// (x, y, x, y, ...); false when cairo cannot flatten it. The path stays.
bool FlatDevicePath(cairo_t* cr, std::vector<std::vector<double>>* polygons) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  const double tolerance = cairo_get_tolerance(cr);
  cairo_set_tolerance(cr, 0.5);
  cairo_path_t* p = cairo_copy_path_flat(cr);
  cairo_set_tolerance(cr, tolerance);
  cairo_set_matrix(cr, &m);
  if (!p) return false;
  const bool ok = p->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; ok && i < p->num_data; i += std::max(1, p->data[i].header.length)) {
    const cairo_path_data_t& h = p->data[i];
    if (h.header.type == CAIRO_PATH_MOVE_TO || polygons->empty()) polygons->emplace_back();
    if ((h.header.type == CAIRO_PATH_MOVE_TO || h.header.type == CAIRO_PATH_LINE_TO) && i + 1 < p->num_data) {
      polygons->back().push_back(p->data[i + 1].point.x);
      polygons->back().push_back(p->data[i + 1].point.y);
    }
  }
  cairo_path_destroy(p);
  return ok;
}

// Whether the segment from (ax, ay) to (bx, by) meets the box (l, t, r, b).
bool SegmentMeetsBox(double ax, double ay, double bx, double by, const double box[4]) {
  double from = 0, to = 1;
  const double d[2] = {bx - ax, by - ay};
  const double lo[2] = {box[0] - ax, box[1] - ay}, hi[2] = {box[2] - ax, box[3] - ay};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (lo[k] > 0 || hi[k] < 0) return false;
      continue;
    }
    double a = lo[k] / d[k], b = hi[k] / d[k];
    if (a > b) std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
    if (from > to) return false;
  }
  return true;
}

// Whether a box of surface coordinates lies wholly inside a clip, with a
// unit to spare: no edge of the clip's outline meets the box grown by it,
// and its corners lie inside by the clip's fill rule. (The outline is
// flattened to within half a unit; a clip changes nothing of what lies
// inside it.)
bool BoxInsideClip(const GXDC::GroupClip& clip, const double box[4]) {
  if (!clip.outlined || !(box[0] <= box[2] && box[1] <= box[3])) return false;
  const double g[4] = {box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1};
  if (!std::isfinite(g[0]) || !std::isfinite(g[1]) || !std::isfinite(g[2]) || !std::isfinite(g[3])) return false;
  // Inside the box known to lie inside the outline (most runs of a disc's
  // text): no edge needs a look.
  if (clip.inner[0] <= g[0] && clip.inner[1] <= g[1] && clip.inner[2] >= g[2] && clip.inner[3] >= g[3]) return true;
  // Rays to the right from the four corners: crossings and winding.
  int crossings[2][2] = {{0, 0}, {0, 0}}, winding[2][2] = {{0, 0}, {0, 0}};
  for (const auto& poly : clip.outline) {
    const size_t n = poly.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      const double x0 = poly[2 * i], y0 = poly[2 * i + 1], x1 = poly[2 * j], y1 = poly[2 * j + 1];
      if (std::max(x0, x1) >= g[0] && std::min(x0, x1) <= g[2] && std::max(y0, y1) >= g[1] &&
          std::min(y0, y1) <= g[3] && SegmentMeetsBox(x0, y0, x1, y1, g))
        return false;
      for (int row = 0; row < 2; ++row) {
        const double y = g[1 + 2 * row];
        if ((y0 <= y) == (y1 <= y)) continue;
        const double cx = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
        for (int col = 0; col < 2; ++col) {
          if (cx <= g[2 * col]) continue;
          ++crossings[row][col];
          winding[row][col] += y1 > y0 ? 1 : -1;
        }
      }
    }
  }
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      if (clip.evenOdd ? (crossings[row][col] & 1) == 0 : winding[row][col] == 0) return false;
  return true;
}

bool BoxInsideGroup(const GXDC::ClipGroup& group, const double box[4]) {
  for (const GXDC::GroupClip& clip : group.clips)
    if (!BoxInsideClip(clip, box)) return false;
  return true;
}

bool HasPending(const GXDC* dc) {
  if (dc->kind != 4 || !dc->cr) return false;
  for (const GXDC::ClipGroup& group : dc->clipGroups)
    if (!group.grouped) return true;
  return false;
}

// The box of user-space rectangle corners on the surface.
void SurfaceBox(cairo_t* cr, double l, double t, double r, double b, double box[4]) {
  double xs[4] = {l, r, l, r}, ys[4] = {t, t, b, b};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
  box[0] = std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]));
  box[1] = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
  box[2] = std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]));
  box[3] = std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]));
}

// Whether a box of the surface reaches outside a curved clip kept aside
// and not grouped.
bool ReachesPending(const GXDC* dc, const double box[4]) {
  for (const GXDC::ClipGroup& group : dc->clipGroups)
    if (!group.grouped && !BoxInsideGroup(group, box)) return true;
  return false;
}

// Sets the curved clips kept aside and not grouped on the cairo state (the
// current path is cleared; matrix and fill rule stay).
void ClipToPending(GXDC* dc) {
  cairo_t* cr = dc->cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
  cairo_identity_matrix(cr);
  for (GXDC::ClipGroup& group : dc->clipGroups) {
    if (group.grouped) continue;
    for (GXDC::GroupClip& clip : group.clips) {
      cairo_new_path(cr);
      AppendDevicePath(cr, clip.path);
      cairo_set_fill_rule(cr, clip.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr);
    }
  }
  cairo_set_fill_rule(cr, rule);
  cairo_set_matrix(cr, &m);
}

bool SamePath(const std::vector<GXPATHDATA>& a, const std::vector<GXPATHDATA>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const int type = a[i].header.type, length = a[i].header.length;
    if (type != b[i].header.type || length != b[i].header.length || length < 1) return false;
    for (size_t k = 1; k < static_cast<size_t>(length) && i + k < a.size(); ++k)
      if (a[i + k].point.x != b[i + k].point.x || a[i + k].point.y != b[i + k].point.y) return false;
    i += static_cast<size_t>(length);
  }
  return true;
}

// A box inside an outline that is one convex polygon (the flattened circle
// of a disc; the lone point a closed path's end moves to aside): the
// square about the mean of its points that the nearest edge's line leaves
// room for, less a unit. Empty (right below left) for any other outline.
void InnerBox(const std::vector<std::vector<double>>& outline, double box[4]) {
  box[0] = box[1] = 0;
  box[2] = box[3] = -1;
  const std::vector<double>* polygon = nullptr;
  for (const auto& poly : outline) {
    if (poly.size() <= 2) continue;  // a lone point: no edge
    if (polygon || poly.size() < 6 || poly.size() % 2) return;
    polygon = &poly;
  }
  if (!polygon) return;
  // Its corners, each once (a flattened path may repeat its first at its
  // end).
  std::vector<double> p;
  for (size_t i = 0; i + 1 < polygon->size(); i += 2) {
    const double x = (*polygon)[i], y = (*polygon)[i + 1];
    if (!p.empty() && p[p.size() - 2] == x && p.back() == y) continue;
    p.push_back(x);
    p.push_back(y);
  }
  while (p.size() >= 4 && p[0] == p[p.size() - 2] && p[1] == p.back()) p.resize(p.size() - 2);
  if (p.size() < 6) return;
  const size_t n = p.size() / 2;
  // Convex and simple: every turn the same way, and the turns make one
  // whole turn.
  double turned = 0;
  int side = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n, k = (i + 2) % n;
    const double ax = p[2 * j] - p[2 * i], ay = p[2 * j + 1] - p[2 * i + 1];
    const double bx = p[2 * k] - p[2 * j], by = p[2 * k + 1] - p[2 * j + 1];
    const double cross = ax * by - ay * bx, dot = ax * bx + ay * by;
    if (cross != 0) {
      const int s = cross > 0 ? 1 : -1;
      if (side && s != side) return;
      side = s;
    }
    turned += std::atan2(cross, dot);
  }
  if (!side || std::fabs(std::fabs(turned) - 2 * M_PI) > 1e-6) return;
  double cx = 0, cy = 0;
  for (size_t i = 0; i < n; ++i) cx += p[2 * i], cy += p[2 * i + 1];
  cx /= double(n), cy /= double(n);
  double reach = INFINITY;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const double ex = p[2 * j] - p[2 * i], ey = p[2 * j + 1] - p[2 * i + 1];
    const double length = std::hypot(ex, ey);
    if (length == 0) continue;
    reach = std::min(reach, std::fabs(ex * (cy - p[2 * i + 1]) - ey * (cx - p[2 * i])) / length);
  }
  const double half = reach / std::sqrt(2.0) - 1;
  if (!std::isfinite(half) || half <= 0) return;
  // A lone point inside the square would count as an edge there.
  for (const auto& poly : outline)
    if (poly.size() == 2 && std::fabs(poly[0] - cx) <= half + 2 && std::fabs(poly[1] - cy) <= half + 2) return;
  box[0] = cx - half, box[1] = cy - half, box[2] = cx + half, box[3] = cy + half;
}

// The outline of a clip path (copied in surface coordinates, on the
// context as its current path): the same clip comes back at the same place
// for each label of a sheet, so the last outlines made are kept.
void Outline(cairo_t* cr, GXDC::GroupClip* clip) {
  struct Made {
    std::vector<GXPATHDATA> path;
    std::vector<std::vector<double>> outline;
    bool ok;
    double inner[4];
  };
  static auto* made = new std::vector<Made>;
  for (const Made& m : *made)
    if (SamePath(m.path, clip->path)) {
      clip->outline = m.outline;
      clip->outlined = m.ok;
      std::copy(m.inner, m.inner + 4, clip->inner);
      return;
    }
  clip->outlined = FlatDevicePath(cr, &clip->outline);
  InnerBox(clip->outline, clip->inner);
  if (made->size() >= 8) made->erase(made->begin());
  made->push_back(Made{clip->path, clip->outline, clip->outlined, {}});
  std::copy(clip->inner, clip->inner + 4, made->back().inner);
}

// Runs a path operation (fill or stroke) on its own under the curved clips
// kept aside when the path's box on the surface reaches outside them.
template <typename Op>
void PathOperation(GXDC* dc, const double box[4], Op op) {
  cairo_t* cr = dc->cr;
  if (!ReachesPending(dc, box)) {
    op(cr);
    return;
  }
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_set_matrix(cr, &m);
  ClipToPending(dc);
  cairo_identity_matrix(cr);
  if (path && path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
  cairo_set_matrix(cr, &m);
  op(cr);
  cairo_restore(cr);
  cairo_set_matrix(cr, &m);
  if (path) cairo_path_destroy(path);
}

// Builds a shape's path on the context's matrix and keeps it in surface
// coordinates.
template <typename Fn>
BOOL AddShape(GXDC* dc, Fn&& path) {
  if (!dc->clipPathOpen) return FALSE;
  cairo_t* cr = dc->cr;
  cairo_new_path(cr);
  path(cr);
  std::vector<GXPATHDATA> data;
  const bool ok = CopyDevicePath(cr, &data);
  cairo_new_path(cr);
  if (ok) dc->clipShapes.push_back(std::move(data));
  return ok ? TRUE : FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Clips of PDF contexts

namespace kvgdi {

void ClipPath(GXDC* dc, bool evenOdd) {
  cairo_t* cr = dc->cr;
  const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
  cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  std::vector<GXPATHDATA> path;
  double box[4];
  // A level's group must end inside any layer it was opened in: none is
  // opened while a layer is (a PDF page's label layer opens none).
  const bool defer = dc->kind == 4 && !dc->saved.empty() && dc->layers == 0 && CopyDevicePath(cr, &path) &&
                     !Rectilinear(path) && PathBox(path, box);
  if (!defer) {
    cairo_clip(cr);
    cairo_set_fill_rule(cr, rule);
    ForgetInnerClip(dc);
    return;
  }
  GXDC::GroupClip kept{std::move(path), evenOdd, {}, false};
  Outline(cr, &kept);
  cairo_new_path(cr);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  GXDCSTATE& level = dc->saved.back();
  if (!level.clipGroup) {
    level.clipGroup = true;
    dc->clipGroups.emplace_back();
    std::copy(box, box + 4, dc->clipGroups.back().box);
    dc->clipGroups.back().saved = dc->saved.size();
    dc->clipGroups.back().stamps = dc->openStamps.size();
  } else {
    GXDC::ClipGroup& group = dc->clipGroups.back();
    group.box[0] = std::max(group.box[0], box[0]);
    group.box[1] = std::max(group.box[1], box[1]);
    group.box[2] = std::min(group.box[2], box[2]);
    group.box[3] = std::min(group.box[3], box[3]);
  }
  // On the cairo state the path's box stands for the path: what asks for
  // the clip's extents gets them, and nothing is drawn far outside.
  cairo_rectangle(cr, box[0], box[1], box[2] - box[0], box[3] - box[1]);
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
  cairo_set_fill_rule(cr, rule);
  for (int k = 0; k < 2; ++k) {
    dc->innerClip[k] = std::max(dc->innerClip[k], box[k]);
    dc->innerClip[k + 2] = std::min(dc->innerClip[k + 2], box[k + 2]);
  }
  dc->clipGroups.back().clips.push_back(std::move(kept));
}

void EndCairoLevel(GXDC* dc, const GXDCSTATE& level) {
  cairo_t* cr = dc->cr;
  if (level.clipGroup && !dc->clipGroups.empty()) {
    if (cr && dc->clipGroups.back().grouped) {
      cairo_pop_group_to_source(cr);
      cairo_identity_matrix(cr);
      for (GXDC::GroupClip& clip : dc->clipGroups.back().clips) {
        cairo_new_path(cr);
        AppendDevicePath(cr, clip.path);
        cairo_set_fill_rule(cr, clip.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
      }
      cairo_paint(cr);
    }
    dc->clipGroups.pop_back();
  }
  if (cr) cairo_restore(cr);
}

void NarrowInnerClip(GXDC* dc, double l, double t, double r, double b) {
  cairo_matrix_t m;
  cairo_get_matrix(dc->cr, &m);
  if (m.xy != 0 || m.yx != 0) {
    ForgetInnerClip(dc);
    return;
  }
  double box[4];
  SurfaceBox(dc->cr, std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b), box);
  for (int k = 0; k < 2; ++k) {
    dc->innerClip[k] = std::max(dc->innerClip[k], box[k]);
    dc->innerClip[k + 2] = std::min(dc->innerClip[k + 2], box[k + 2]);
  }
}

void ForgetInnerClip(GXDC* dc) {
  dc->innerClip[0] = dc->innerClip[1] = 0;
  dc->innerClip[2] = dc->innerClip[3] = -1;
}

void ExcludeFromInnerClip(GXDC* dc, double l, double t, double r, double b) {
  cairo_matrix_t m;
  cairo_get_matrix(dc->cr, &m);
  if (m.xy != 0 || m.yx != 0) {
    ForgetInnerClip(dc);
    return;
  }
  double x[4];
  SurfaceBox(dc->cr, std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b), x);
  double* in = dc->innerClip;
  if (x[2] <= in[0] || x[0] >= in[2] || x[3] <= in[1] || x[1] >= in[3]) return;  // apart
  // The largest of the four pieces beside the rectangle taken out.
  const double pieces[4][4] = {{in[0], in[1], x[0], in[3]},
                               {x[2], in[1], in[2], in[3]},
                               {in[0], in[1], in[2], x[1]},
                               {in[0], x[3], in[2], in[3]}};
  int best = -1;
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    const double a = std::max(0.0, pieces[i][2] - pieces[i][0]) * std::max(0.0, pieces[i][3] - pieces[i][1]);
    if (a > area) {
      area = a;
      best = i;
    }
  }
  if (best < 0) {
    ForgetInnerClip(dc);
    return;
  }
  std::copy(pieces[best], pieces[best] + 4, in);
}

void ReachClips(GXDC* dc, double l, double t, double r, double b) {
  if (dc->kind != 4 || !dc->cr || dc->clipGroups.empty() || dc->layers != 0) return;
  GXDC::ClipGroup& group = dc->clipGroups.back();
  if (group.grouped || group.saved != dc->saved.size() || group.stamps != dc->openStamps.size()) return;
  double box[4];
  SurfaceBox(dc->cr, std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b), box);
  if (BoxInsideGroup(group, box)) return;
  // The level's cairo state already holds the clips' box.
  cairo_push_group(dc->cr);
  group.grouped = true;
}

void FillPath(GXDC* dc) {
  cairo_t* cr = dc->cr;
  dc->drew = true;
  if (!HasPending(dc)) {
    cairo_fill(cr);
    return;
  }
  // The path's points hold what it fills.
  double l = 0, t = 0, r = 0, b = 0, box[4];
  cairo_path_extents(cr, &l, &t, &r, &b);
  SurfaceBox(cr, l, t, r, b, box);
  PathOperation(dc, box, [](cairo_t* c) { cairo_fill(c); });
}

void StrokePath(GXDC* dc) {
  cairo_t* cr = dc->cr;
  dc->drew = true;
  if (!HasPending(dc)) {
    cairo_stroke(cr);
    return;
  }
  double l = 0, t = 0, r = 0, b = 0, box[4];
  cairo_stroke_extents(cr, &l, &t, &r, &b);
  SurfaceBox(cr, l, t, r, b, box);
  PathOperation(dc, box, [](cairo_t* c) { cairo_stroke(c); });
}

void PaintSource(GXDC* dc, double alpha) {
  cairo_t* cr = dc->cr;
  dc->drew = true;
  auto paint = [cr, alpha] {
    if (alpha >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha);
  };
  if (!HasPending(dc)) {
    paint();
    return;
  }
  double l = 0, t = 0, r = 0, b = 0, box[4];
  cairo_clip_extents(cr, &l, &t, &r, &b);
  SurfaceBox(cr, l, t, r, b, box);
  if (!ReachesPending(dc, box)) {
    paint();
    return;
  }
  cairo_save(cr);
  ClipToPending(dc);
  paint();
  cairo_restore(cr);
}

namespace {

// The two advances of a glyph on a PDF page: cairo's own (in user units of
// its scaled font, which it places the glyphs after) and the one a reader
// of the file takes (the font's width in whole thousandths of the em, cut
// down, as cairo writes the widths of a TrueType face; NaN for a face of
// another kind, whose widths are not known here). Kept by scaled font
// (held while kept, so that none is freed and another made at its
// address) and glyph index: a print looks the same few glyphs up on every
// line.
struct GlyphAdvance {
  double own = std::nan(""), read = std::nan("");
  double ink[4] = {0, 0, 0, 0};  // x and y bearing, width and height, as cairo gives them
};
struct KeptAdvances {
  cairo_scaled_font_t* font = nullptr;
  bool trueType = false;
  std::vector<GlyphAdvance> of;  // by glyph index; NaN own: not asked yet
};

GlyphAdvance Advances(cairo_scaled_font_t* font, unsigned long index) {
  static auto* kept = new std::vector<KeptAdvances>;
  static size_t last = 0;  // the font asked last: runs ask the same one glyph after glyph
  auto at = last < kept->size() && (*kept)[last].font == font
                ? kept->begin() + static_cast<long>(last)
                : std::find_if(kept->begin(), kept->end(), [font](const KeptAdvances& k) { return k.font == font; });
  if (at == kept->end()) {
    if (kept->size() >= 16) {
      cairo_scaled_font_destroy(kept->front().font);
      kept->erase(kept->begin());
    }
    KeptAdvances k{cairo_scaled_font_reference(font), false, {}};
    if (cairo_scaled_font_get_type(font) == CAIRO_FONT_TYPE_FT) {
      if (FT_Face face = cairo_ft_scaled_font_lock_face(font)) {
        const char* format = FT_Get_Font_Format(face);
        k.trueType = format && std::strcmp(format, "TrueType") == 0 && face->units_per_EM > 0;
        cairo_ft_scaled_font_unlock_face(font);
      }
    }
    kept->push_back(std::move(k));
    at = kept->end() - 1;
  }
  last = static_cast<size_t>(at - kept->begin());
  if (index < at->of.size() && !std::isnan(at->of[index].own)) return at->of[index];
  GlyphAdvance a;
  cairo_glyph_t g{index, 0, 0};
  cairo_text_extents_t e{};
  cairo_scaled_font_glyph_extents(font, &g, 1, &e);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return a;
  a.own = e.x_advance;
  a.ink[0] = e.x_bearing;
  a.ink[1] = e.y_bearing;
  a.ink[2] = e.width;
  a.ink[3] = e.height;
  if (at->trueType) {
    if (FT_Face face = cairo_ft_scaled_font_lock_face(font)) {
      FT_Fixed units = 0;
      if (FT_Get_Advance(face, static_cast<FT_UInt>(index), FT_LOAD_NO_SCALE, &units) == 0) {
        const double em = double(units) / face->units_per_EM;
        cairo_matrix_t m;
        cairo_scaled_font_get_font_matrix(font, &m);
        a.read = double(static_cast<long>(em * 1000)) / 1000 * m.xx;
      }
      cairo_ft_scaled_font_unlock_face(font);
    }
  }
  if (index < 65536) {
    if (index >= at->of.size()) at->of.resize(index + 1);
    at->of[index] = a;
  }
  return a;
}

// Where the glyphs of a run go on a PDF page. cairo writes a run as a
// string of glyphs, each placed by the last one's width, with a step in
// thousandths of the em before a glyph it puts elsewhere; it reckons the
// steps by its own advances (rounded, steps under three thousandths
// dropped, the rounding carried on), while a reader places the glyphs by
// the widths the file gives, which differ from them. The layout's places
// are whole units of the context, so nearly every glyph of a line is off
// the widths' sum by a fraction of a unit and would be written with a
// step. Here each glyph is given the place that has cairo write the step,
// in whole thousandths, that lands it where a reader will see it nearest
// its layout place: none while the widths take it within `kFitMm` of it
// (a run of such glyphs is written as a plain string), else the nearest
// step cairo writes as it is (three where it would drop a smaller one and
// that lands nearer than none). Where even that leaves a glyph further
// than `kFitMm` from its place (large sizes, whose thousandth is wide) the
// run is cut there, and the piece after it starts at its exact place; the
// pieces' starts after the first go to `cuts`. Runs whose glyphs do not
// share one baseline on an upright font, and faces whose widths in the
// file are not known, keep the layout's places.
constexpr double kFitMm = 0.0098;

void FitRun(cairo_t* cr, cairo_glyph_t* glyphs, const GlyphAdvance* advances, int count, std::vector<int>* cuts) {
  cairo_matrix_t font;
  cairo_get_font_matrix(cr, &font);
  if (count < 2 || font.xy != 0 || font.yx != 0 || !(font.xx > 0)) return;
  for (int i = 1; i < count; ++i)
    if (glyphs[i].y != glyphs[0].y) return;
  double ux = 1, uy = 0;
  cairo_user_to_device_distance(cr, &ux, &uy);
  const double unit = std::hypot(ux, uy);  // points a user unit along the line
  if (!(unit > 0) || !std::isfinite(unit)) return;
  const double fit = kFitMm * 72 / 25.4 / unit;
  for (int i = 0; i + 1 < count; ++i)
    if (std::isnan(advances[i].read) || std::isnan(advances[i].own)) return;
  const double thousandth = font.xx / 1000;
  double own = glyphs[0].x, read = glyphs[0].x;  // where cairo and a reader have the last glyph
  for (int i = 1; i < count; ++i) {
    const double ownNext = own + advances[i - 1].own, readNext = read + advances[i - 1].read;
    const double want = glyphs[i].x;
    long step = 0;
    if (std::fabs(readNext - want) > fit) {
      const double steps = (want - readNext) / thousandth;
      step = std::lround(steps);
      if (std::labs(step) < 3) step = std::fabs(steps) > 1.5 ? (steps > 0 ? 3 : -3) : 0;
      if (std::fabs(readNext + double(step) * thousandth - want) > fit) {
        cuts->push_back(i);
        own = read = want;
        continue;
      }
    }
    own = ownNext + double(step) * thousandth;
    read = readNext + double(step) * thousandth;
    glyphs[i].x = own;
  }
}

}  // namespace

void ShowGlyphs(GXDC* dc, const cairo_glyph_t* given, int count) {
  cairo_t* cr = dc->cr;
  dc->drew = true;
  if (dc->kind != 4 || count <= 0) {
    cairo_show_glyphs(cr, given, count);
    return;
  }
  std::vector<cairo_glyph_t> glyphs(given, given + count);
  // cairo's advances, the file's widths and the ink boxes of the glyphs.
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  bool known = cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS;
  std::vector<GlyphAdvance> advances(static_cast<size_t>(count));
  for (int i = 0; i < count && known; ++i) {
    advances[i] = Advances(scaled, glyphs[i].index);
    known = !std::isnan(advances[i].own);
  }
  std::vector<int> cuts;
  if (known) FitRun(cr, glyphs.data(), advances.data(), count, &cuts);
  // The ink's extents: the glyphs' boxes that hold ink, joined (a run of
  // none stands at its first glyph's origin), as cairo reckons a run's.
  double ink[4] = {glyphs[0].x, glyphs[0].y, glyphs[0].x, glyphs[0].y};
  bool any = false;
  for (int i = 0; i < count && known; ++i) {
    const GlyphAdvance& a = advances[i];
    if (a.ink[2] <= 0 || a.ink[3] <= 0) continue;
    const double l = glyphs[i].x + a.ink[0], t = glyphs[i].y + a.ink[1];
    if (!any) {
      ink[0] = l, ink[1] = t, ink[2] = l + a.ink[2], ink[3] = t + a.ink[3];
      any = true;
    } else {
      ink[0] = std::min(ink[0], l), ink[1] = std::min(ink[1], t);
      ink[2] = std::max(ink[2], l + a.ink[2]), ink[3] = std::max(ink[3], t + a.ink[3]);
    }
  }
  double box[4];
  SurfaceBox(cr, ink[0], ink[1], ink[2], ink[3], box);
  known = known && cairo_status(cr) == CAIRO_STATUS_SUCCESS && std::isfinite(box[0]) && std::isfinite(box[1]) &&
          std::isfinite(box[2]) && std::isfinite(box[3]);
  const bool reaches = HasPending(dc) && (!known || ReachesPending(dc, box));
  // A run whose ink lies inside the clip is shown without it: cairo's PDF
  // surface judges a run by its font's largest glyph, so it would write the
  // clip of a frame out again for every line that starts at the frame's
  // edge, each line in a text object of its own.
  const double* in = dc->innerClip;
  // (With a hundredth of a unit to spare: cairo keeps the clip's edges in
  // 256ths of a unit.)
  const bool unclipped = known && !reaches && in[0] + 0.01 <= box[0] && in[1] + 0.01 <= box[1] &&
                         in[2] - 0.01 >= box[2] && in[3] - 0.01 >= box[3];
  cairo_save(cr);
  if (unclipped) cairo_reset_clip(cr);
  if (reaches) ClipToPending(dc);
  cuts.push_back(count);
  int from = 0;
  for (int to : cuts) {
    const bool own = BeginGlyphRun(dc, unclipped, glyphs[from], from > 0);
    cairo_show_glyphs(cr, glyphs.data() + from, to - from);
    if (own) cairo_restore(cr);
    from = to;
  }
  cairo_restore(cr);
}

std::vector<GXDC::GroupClip> PendingClips(const GXDC* dc) {
  std::vector<GXDC::GroupClip> clips;
  if (!HasPending(dc)) return clips;
  for (const GXDC::ClipGroup& group : dc->clipGroups)
    if (!group.grouped)
      for (const GXDC::GroupClip& clip : group.clips) clips.push_back(GXDC::GroupClip{clip.path, clip.evenOdd, {}, false});
  return clips;
}

bool PendingClipsAre(const GXDC* dc, const std::vector<GXDC::GroupClip>& clips) {
  size_t at = 0;
  if (HasPending(dc)) {
    for (const GXDC::ClipGroup& group : dc->clipGroups) {
      if (group.grouped) continue;
      for (const GXDC::GroupClip& clip : group.clips) {
        if (at >= clips.size() || clips[at].evenOdd != clip.evenOdd || !SamePath(clips[at].path, clip.path))
          return false;
        ++at;
      }
    }
  }
  return at == clips.size();
}

// Keeping a curved clip aside must not change what the page shows.
// cairo's PDF surface writes consecutive runs of glyphs in one font and
// colour into one text object and places each run after the first by a
// step rounded to a thousandth of the em (steps under three thousandths
// dropped), so a run would land up to 0.04 pt from where the layout put
// it; it starts a new text object at the run's exact place when the clip
// or the run's font matrix on the device changes. Under a curved clip on
// the cairo state every run starts afresh (the clip is written out for
// each operation). With the clip kept aside (on the page inside it, or in
// the level's group), and for a run shown without its clip, a run that
// would share the last run's matrix and baseline gets one scaled by a
// factor a billionth from one: cairo then writes a text matrix of its own
// at the run's place, with the same figures as the last run's, as the
// written numbers keep six places. (A clip of its own for each run would
// do the same, at great cost on every page.) A run on another baseline
// needs none: cairo moves to a new line by its exact offset (written to
// a millionth of the em), as it does for the lines of one call. A piece
// of a run cut where cairo's rounding would misplace a glyph (`cut`) gets
// the same under any clip.
bool BeginGlyphRun(GXDC* dc, bool unclipped, const cairo_glyph_t& first, bool cut) {
  if (dc->kind != 4 || !dc->cr) return false;
  const bool exact = cut || unclipped || !dc->clipGroups.empty();
  cairo_t* cr = dc->cr;
  cairo_matrix_t m, font, run;
  cairo_get_matrix(cr, &m);
  cairo_get_font_matrix(cr, &font);
  cairo_matrix_multiply(&run, &font, &m);
  double ox = first.x, oy = first.y;
  cairo_user_to_device(cr, &ox, &oy);
  const bool same = dc->lastRunKnown && run.xx == dc->lastRun[0] && run.yx == dc->lastRun[1] &&
                    run.xy == dc->lastRun[2] && run.yy == dc->lastRun[3];
  // The step from the last run's first glyph in the text's own space (ems
  // of the run's font): cairo keeps a run on the last one's line while the
  // step across the line is under a thousandth of the em.
  bool sameLine = true;
  if (same) {
    cairo_matrix_t inverse = run;
    if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
      double dx = ox - dc->lastRunOrigin[0], dy = oy - dc->lastRunOrigin[1];
      cairo_matrix_transform_distance(&inverse, &dx, &dy);
      sameLine = std::isfinite(dy) && std::fabs(dy) < 0.01;
    }
  }
  dc->lastRunKnown = true;
  dc->lastRunOrigin[0] = ox;
  dc->lastRunOrigin[1] = oy;
  auto keep = [dc](const cairo_matrix_t& r) {
    dc->lastRun[0] = r.xx;
    dc->lastRun[1] = r.yx;
    dc->lastRun[2] = r.xy;
    dc->lastRun[3] = r.yy;
  };
  if (!same || !exact || !sameLine) {
    keep(run);
    return false;
  }
  cairo_save(cr);
  cairo_matrix_t nudged = font;
  cairo_matrix_scale(&nudged, 1 + 1e-9, 1 + 1e-9);
  cairo_set_font_matrix(cr, &nudged);
  cairo_matrix_multiply(&run, &nudged, &m);
  keep(run);
  return true;
}

}  // namespace kvgdi

// ---------------------------------------------------------------------------
// Clip paths

BOOL gxClipPathStart(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc) || dc->clipPathOpen) return FALSE;
  dc->clipPathOpen = true;
  dc->clipShapes.clear();
  return TRUE;
}

BOOL gxRectangleClip(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  int32_t l = DX(dc, rect->left), t = DY(dc, rect->top), r = DX(dc, rect->right), b = DY(dc, rect->bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return AddShape(dc, [&](cairo_t* cr) { cairo_rectangle(cr, l, t, r - l, b - t); });
}

BOOL gxCircleClip(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  int32_t l = DX(dc, rect->left), t = DY(dc, rect->top), r = DX(dc, rect->right), b = DY(dc, rect->bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return AddShape(dc, [&](cairo_t* cr) {
    if (r <= l || b <= t) return;  // an empty ellipse adds nothing
    cairo_save(cr);
    cairo_translate(cr, (l + r) / 2.0, (t + b) / 2.0);
    cairo_scale(cr, (r - l) / 2.0, (b - t) / 2.0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
  });
}

BOOL gxPolygonClip(HDC dc, const POINT* points, int32_t count) {
  if (!points || count < 0) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  return AddShape(dc, [&](cairo_t* cr) {
    if (count < 3) return;
    cairo_new_sub_path(cr);
    for (int32_t i = 0; i < count; ++i) cairo_line_to(cr, DX(dc, points[i].x), DY(dc, points[i].y));
    cairo_close_path(cr);
  });
}

int32_t gxClipPathDefine(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc) || !dc->clipPathOpen) return 0;
  cairo_t* cr = dc->cr;
  GXDCSTATE s{dc->mapMode, dc->windowOrgX, dc->windowOrgY, dc->windowExtX, dc->windowExtY, dc->viewportOrgX,
              dc->viewportOrgY, dc->viewportExtX, dc->viewportExtY, dc->font, dc->pen, dc->brush,
              dc->textColour, dc->textAlign, dc->writeMode, dc->rotation, dc->current, dc->textFx,
              dc->brushAngle};
  s.clipPath = true;
  std::copy(dc->innerClip, dc->innerClip + 4, s.innerClip);
  dc->saved.push_back(s);
  cairo_save(cr);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  // No shape (or only empty ones): nothing stays visible.
  cairo_rectangle(cr, 0, 0, 0, 0);
  for (auto& shape : dc->clipShapes) AppendDevicePath(cr, shape);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  const double before[4] = {dc->innerClip[0], dc->innerClip[1], dc->innerClip[2], dc->innerClip[3]};
  ClipPath(dc, false);
  // A lone rectangle: what lies inside it and inside the clip before is
  // known to lie inside the clip.
  double rect[4];
  if (dc->clipShapes.size() == 1 && LoneRectangle(dc->clipShapes[0], rect)) {
    for (int k = 0; k < 2; ++k) {
      dc->innerClip[k] = std::max(before[k], rect[k]);
      dc->innerClip[k + 2] = std::min(before[k + 2], rect[k + 2]);
    }
  }
  cairo_set_matrix(cr, &m);
  dc->clipShapes.clear();
  dc->clipPathOpen = false;
  return static_cast<int32_t>(dc->saved.size());
}

BOOL gxClipPathEnd(HDC dc, int32_t handle) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  if (handle == 0) {
    dc->clipShapes.clear();
    dc->clipPathOpen = false;
    return TRUE;
  }
  const int32_t n = static_cast<int32_t>(dc->saved.size());
  if (handle < 1 || handle > n || !dc->saved[static_cast<size_t>(handle - 1)].clipPath) return FALSE;
  // Only the clip goes back: cairo's state of the save is restored, the
  // context's own state stays as it is now.
  while (static_cast<int32_t>(dc->saved.size()) >= handle) {
    const GXDCSTATE level = dc->saved.back();
    dc->saved.pop_back();
    EndCairoLevel(dc, level);
    std::copy(level.innerClip, level.innerClip + 4, dc->innerClip);
  }
  ApplyContextMatrix(dc, false);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Regions

HRGN gxCreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t l = Clamp(std::min(left, right)), r = Clamp(std::max(left, right));
  const int32_t t = Clamp(std::min(top, bottom)), b = Clamp(std::max(top, bottom));
  std::lock_guard<std::mutex> lock(Lock());
  auto* g = new (std::nothrow) GXRGNOBJ;
  if (!g) return nullptr;
  if (r > l && b > t) {
    pixman_region32_fini(&g->area);
    pixman_region32_init_rect(&g->area, l, t, static_cast<unsigned>(r - l), static_cast<unsigned>(b - t));
  }
  return Register(g);
}

HRGN gxCreateRectRgnIndirect(const RECT* rect) {
  return rect ? gxCreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN gxCreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t l = Clamp(std::min(left, right)), r = Clamp(std::max(left, right));
  const int32_t t = Clamp(std::min(top, bottom)), b = Clamp(std::max(top, bottom));
  std::lock_guard<std::mutex> lock(Lock());
  auto* g = new (std::nothrow) GXRGNOBJ;
  if (!g) return nullptr;
  if (r > l && b > t) {
    const double cx = (double(l) + r) / 2, cy = (double(t) + b) / 2, rx = (double(r) - l) / 2,
                 ry = (double(b) - t) / 2;
    RowBuilder rows;
    std::vector<int32_t> row;
    for (int32_t y = t; y < b; ++y) {
      const double dy = (y + 0.5 - cy) / ry;
      if (dy * dy >= 1) continue;
      const double dx = rx * std::sqrt(1 - dy * dy);
      const int32_t x0 = static_cast<int32_t>(std::ceil(cx - dx - 0.5));
      const int32_t x1 = static_cast<int32_t>(std::ceil(cx + dx - 0.5));
      row.clear();
      Push(&row, x0, x1);
      rows.Row(y, row);
    }
    if (!rows.Into(g)) {
      delete g;
      return nullptr;
    }
  }
  return Register(g);
}

HRGN gxCreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? gxCreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN gxCreatePolygonRgn(const POINT* points, int32_t count, int32_t fillMode) {
  if (!points || count < 3 || (fillMode != GX_ALTERNATE && fillMode != GX_WINDING)) return nullptr;
  int64_t t = INT64_MAX, b = INT64_MIN;
  for (int32_t i = 0; i < count; ++i) {
    t = std::min<int64_t>(t, points[i].y);
    b = std::max<int64_t>(b, points[i].y);
  }
  const int32_t top = Clamp(t), bottom = Clamp(b);
  std::lock_guard<std::mutex> lock(Lock());
  auto* g = new (std::nothrow) GXRGNOBJ;
  if (!g) return nullptr;
  RowBuilder rows;
  std::vector<int32_t> row;
  std::vector<std::pair<double, int>> crossings;
  for (int32_t y = top; y < bottom; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (int32_t i = 0; i < count; ++i) {
      const POINT& p = points[i];
      const POINT& q = points[(i + 1) % count];
      if (p.y == q.y) continue;
      const double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
      if (yc < y0 || yc >= y1) continue;
      const double x = p.x + (yc - p.y) * (double(q.x) - p.x) / (double(q.y) - p.y);
      crossings.emplace_back(x, q.y > p.y ? 1 : -1);
    }
    std::sort(crossings.begin(), crossings.end());
    row.clear();
    int winding = 0;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += fillMode == GX_WINDING ? crossings[k].second : 1;
      const bool in = fillMode == GX_WINDING ? winding != 0 : (winding & 1) != 0;
      if (!in) continue;
      const int32_t x0 = Clamp(static_cast<int64_t>(std::ceil(crossings[k].first - 0.5)));
      const int32_t x1 = Clamp(static_cast<int64_t>(std::ceil(crossings[k + 1].first - 0.5)));
      row.push_back(x0);
      row.push_back(x1);
    }
    Normalise(&row);
    rows.Row(y, row);
  }
  if (!rows.Into(g)) {
    delete g;
    return nullptr;
  }
  return Register(g);
}

int32_t gxCombineRgn(HRGN dest, HRGN a, HRGN b, int32_t mode) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsRegion(dest) || !IsRegion(a) || mode < GX_RGN_AND || mode > GX_RGN_COPY) return GX_RGN_ERROR;
  if (mode == GX_RGN_COPY) {
    if (dest != a && !pixman_region32_copy(&dest->area, &a->area)) return GX_RGN_ERROR;
    return Kind(dest);
  }
  if (!IsRegion(b)) return GX_RGN_ERROR;
  if (!Combine(&dest->area, &a->area, &b->area, mode)) return GX_RGN_ERROR;
  return Kind(dest);
}

int32_t gxCombineRgnRect(HRGN region, const RECT* rect, int32_t mode) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsRegion(region) || !rect || mode < GX_RGN_AND || mode > GX_RGN_DIFF) return GX_RGN_ERROR;
  const int32_t l = Clamp(std::min(rect->left, rect->right)), r = Clamp(std::max(rect->left, rect->right));
  const int32_t t = Clamp(std::min(rect->top, rect->bottom)), b = Clamp(std::max(rect->top, rect->bottom));
  pixman_region32_t part;
  if (r > l && b > t)
    pixman_region32_init_rect(&part, l, t, static_cast<unsigned>(r - l), static_cast<unsigned>(b - t));
  else
    pixman_region32_init(&part);
  const bool ok = Combine(&region->area, &region->area, &part, mode);
  pixman_region32_fini(&part);
  return ok ? Kind(region) : GX_RGN_ERROR;
}

BOOL gxDeleteRgn(HRGN region) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsRegion(region)) return FALSE;
  Regions().erase(region);
  delete region;
  return TRUE;
}

BOOL gxPtInRegion(HRGN region, int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsRegion(region)) return FALSE;
  return pixman_region32_contains_point(&region->area, x, y, nullptr) ? TRUE : FALSE;
}

BOOL gxOffsetRgn(HRGN region, int32_t dx, int32_t dy) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsRegion(region)) return FALSE;
  if (!pixman_region32_not_empty(&region->area)) return TRUE;
  // A move of more than the whole range leaves nothing either way; the
  // rest moves and what passes the limit is cut off.
  const int32_t far = 3 * kLimit;
  if (dx > far || dx < -far || dy > far || dy < -far) {
    pixman_region32_clear(&region->area);
    return TRUE;
  }
  pixman_region32_translate(&region->area, dx, dy);
  CutAtLimit(&region->area);
  return TRUE;
}

int32_t gxGetRgnBox(HRGN region, RECT* rect) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsRegion(region) || !rect) return GX_RGN_ERROR;
  *rect = RECT{0, 0, 0, 0};
  if (!pixman_region32_not_empty(&region->area)) return GX_NULLREGION;
  const pixman_box32_t* e = pixman_region32_extents(&region->area);
  *rect = RECT{e->x1, e->y1, e->x2, e->y2};
  return Kind(region);
}

int32_t gxSelectClipRgn(HDC dc, HRGN region) { return gxExtSelectClipRgn(dc, region, GX_RGN_AND); }

int32_t gxExtSelectClipRgn(HDC dc, HRGN region, int32_t mode) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc) || !IsRegion(region)) return GX_RGN_ERROR;
  if (mode != GX_RGN_AND && mode != GX_RGN_DIFF) return Kind(region);
  const bool empty = !pixman_region32_not_empty(&region->area);
  if (mode == GX_RGN_DIFF && empty) return GX_NULLREGION;
  cairo_t* cr = dc->cr;
  // The spans are device pixels: the clip is set on the bare matrix (no
  // rotation) and the context's matrix put back after.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  ApplyContextMatrix(dc, true);
  const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
  cairo_new_path(cr);
  if (mode == GX_RGN_DIFF) {
    // Everything but the region: the clip's bounds (grown to hold it) with
    // the region's rectangles cut out, even and odd.
    const pixman_box32_t* e = pixman_region32_extents(&region->area);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    x0 = std::min(x0, double(e->x1)) - 1;
    y0 = std::min(y0, double(e->y1)) - 1;
    x1 = std::max(x1, double(e->x2)) + 1;
    y1 = std::max(y1, double(e->y2)) + 1;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  } else {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_rectangle(cr, 0, 0, 0, 0);  // an empty region leaves nothing visible
  }
  RegionPath(cr, region);
  cairo_clip(cr);
  ForgetInnerClip(dc);
  cairo_set_fill_rule(cr, rule);
  cairo_set_matrix(cr, &m);
  return Kind(region);
}

// ---------------------------------------------------------------------------
// Circle polygons

int32_t gxGetCirclePolygon(const RECT* rect, POINT* points, int32_t capacity) {
  if (!rect || !points || capacity < 5) return 0;
  const int32_t n = std::min(capacity, 65) - 1;  // segments; the first point closes the ring
  const double cx = (double(rect->left) + rect->right) / 2, cy = (double(rect->top) + rect->bottom) / 2;
  const double rx = (double(rect->right) - rect->left) / 2, ry = (double(rect->bottom) - rect->top) / 2;
  for (int32_t i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    points[i] = POINT{static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                      static_cast<int32_t>(std::lround(cy + ry * std::sin(a)))};
  }
  points[n] = points[0];
  return n + 1;
}
