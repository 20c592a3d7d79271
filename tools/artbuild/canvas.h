// The drawing of artbuild: a picture of premultiplied colours and shapes
// given by their signed distance (negative inside), filled with a colour or
// a paint function and smoothed over one pixel at their edges. Positions
// are in units of the canvas (its width is 100 units), so one description
// draws at any size. Everything is plain arithmetic on doubles and a
// hashed noise of fixed seeds: the same picture comes out on every build.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace art {

constexpr double kPi = 3.14159265358979323846;

// A colour, not premultiplied, every channel 0..1.
struct Col {
  double r = 0, g = 0, b = 0, a = 1;
};

inline Col Hex(uint32_t rgb, double a = 1) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}
inline Col Mix(Col x, Col y, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Col Alpha(Col c, double a) { return {c.r, c.g, c.b, c.a * a}; }
inline Col Lighter(Col c, double t) { return Mix(c, Col{1, 1, 1, c.a}, t); }
inline Col Darker(Col c, double t) { return Mix(c, Col{0, 0, 0, c.a}, t); }

inline double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Noise: a value on an integer lattice hashed from its corner and a seed,
// smoothly interpolated; Fbm adds octaves of it. Results lie in 0..1.
inline double Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return (h & 0xFFFFFF) / 16777216.0;
}
inline double Noise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  const double u = Smooth(0, 1, x - fx), v = Smooth(0, 1, y - fy);
  const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed),
               d = Hash(ix + 1, iy + 1, seed);
  return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}
inline double Fbm(double x, double y, uint32_t seed, int octaves = 4) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y, seed + static_cast<uint32_t>(i) * 101);
    norm += amp;
    x = x * 2.03 + 17.1;
    y = y * 2.03 + 9.7;
    amp *= 0.5;
  }
  return sum / norm;
}

// A small sequence of numbers from a seed, for scenes that scatter things.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed) {}
  // A counter stepped by the golden ratio and mixed, so that near seeds
  // give unrelated numbers from the first one on.
  double Next() {
    uint32_t z = (s_ += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    return (z >> 8) / 16777216.0;
  }
  double In(double lo, double hi) { return lo + (hi - lo) * Next(); }

 private:
  uint32_t s_;
};

struct Box {
  double x0, y0, x1, y1;
};
inline Box Join(Box a, Box b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
inline Box Grow(Box a, double r) { return {a.x0 - r, a.y0 - r, a.x1 + r, a.y1 + r}; }

// A shape: its signed distance in units and the box that holds it.
struct Shape {
  std::function<double(double, double)> d;
  Box box;
};

inline Shape Circle(double cx, double cy, double r) {
  return {[=](double x, double y) { return std::hypot(x - cx, y - cy) - r; }, {cx - r, cy - r, cx + r, cy + r}};
}
inline Shape Ellipse(double cx, double cy, double rx, double ry) {
  return {[=](double x, double y) {
            const double k = std::hypot((x - cx) / rx, (y - cy) / ry);
            return (k - 1) * std::min(rx, ry);
          },
          {cx - rx, cy - ry, cx + rx, cy + ry}};
}
// A rectangle of half sizes hw, hh about its centre, corners rounded by
// round, turned by angle (radians).
inline Shape Rect(double cx, double cy, double hw, double hh, double round = 0, double angle = 0) {
  const double c = std::cos(angle), s = std::sin(angle), r = std::min({round, hw, hh});
  const double ex = std::abs(hw * c) + std::abs(hh * s), ey = std::abs(hw * s) + std::abs(hh * c);
  return {[=](double x, double y) {
            const double px = (x - cx) * c + (y - cy) * s, py = -(x - cx) * s + (y - cy) * c;
            const double qx = std::abs(px) - hw + r, qy = std::abs(py) - hh + r;
            return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
          },
          {cx - ex, cy - ey, cx + ex, cy + ey}};
}
// A line from a to b with round ends, half width w.
inline Shape Line(double ax, double ay, double bx, double by, double w) {
  return {[=](double x, double y) {
            const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
            const double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0;
            return std::hypot(x - ax - t * dx, y - ay - t * dy) - w;
          },
          {std::min(ax, bx) - w, std::min(ay, by) - w, std::max(ax, bx) + w, std::max(ay, by) + w}};
}
struct Pt {
  double x, y;
};
inline Shape Poly(std::vector<Pt> p) {
  Box box{1e9, 1e9, -1e9, -1e9};
  for (const Pt& q : p) box = Join(box, {q.x, q.y, q.x, q.y});
  return {[p = std::move(p)](double x, double y) {
            double d = 1e18, sign = 1;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
              const double ex = p[j].x - p[i].x, ey = p[j].y - p[i].y, wx = x - p[i].x, wy = y - p[i].y;
              const double len = ex * ex + ey * ey;
              const double t = len > 0 ? std::clamp((wx * ex + wy * ey) / len, 0.0, 1.0) : 0;
              const double bx = wx - ex * t, by = wy - ey * t;
              d = std::min(d, bx * bx + by * by);
              const bool c1 = y >= p[i].y, c2 = y<p[j].y, c3 = ex * wy> ey * wx;
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
            }
            return sign * std::sqrt(d);
          },
          box};
}
// A star of n points between the radii ro and ri, its first point at angle
// rot (0 points up).
inline Shape Star(double cx, double cy, double ro, double ri, int n, double rot = 0) {
  std::vector<Pt> p;
  for (int i = 0; i < 2 * n; ++i) {
    const double a = rot + i * kPi / n, r = i % 2 ? ri : ro;
    p.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return Poly(std::move(p));
}
inline Shape Polygon(double cx, double cy, double r, int n, double rot = 0) {
  std::vector<Pt> p;
  for (int i = 0; i < n; ++i) {
    const double a = rot + i * 2 * kPi / n;
    p.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return Poly(std::move(p));
}

inline Shape operator|(Shape a, Shape b) {
  const Box box = Join(a.box, b.box);
  return {[a = std::move(a.d), b = std::move(b.d)](double x, double y) { return std::min(a(x, y), b(x, y)); }, box};
}
inline Shape Minus(Shape a, Shape b) {
  const Box box = a.box;
  return {[a = std::move(a.d), b = std::move(b.d)](double x, double y) { return std::max(a(x, y), -b(x, y)); }, box};
}
inline Shape Meet(Shape a, Shape b) {
  const Box box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
                std::min(a.box.y1, b.box.y1)};
  return {[a = std::move(a.d), b = std::move(b.d)](double x, double y) { return std::max(a(x, y), b(x, y)); }, box};
}
// The band of half width w along a shape's edge.
inline Shape Outline(Shape a, double w) {
  const Box box = Grow(a.box, w);
  return {[a = std::move(a.d), w](double x, double y) { return std::abs(a(x, y)) - w; }, box};
}
inline Shape Fatter(Shape a, double r) {
  const Box box = Grow(a.box, r);
  return {[a = std::move(a.d), r](double x, double y) { return a(x, y) - r; }, box};
}
inline Shape Moved(Shape a, double dx, double dy) {
  const Box box{a.box.x0 + dx, a.box.y0 + dy, a.box.x1 + dx, a.box.y1 + dy};
  return {[a = std::move(a.d), dx, dy](double x, double y) { return a(x - dx, y - dy); }, box};
}
// Turned by angle (radians, clockwise on the picture) about (cx, cy).
inline Shape Turned(Shape a, double cx, double cy, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  Box box{1e9, 1e9, -1e9, -1e9};
  for (const Pt& q : {Pt{a.box.x0, a.box.y0}, Pt{a.box.x1, a.box.y0}, Pt{a.box.x0, a.box.y1}, Pt{a.box.x1, a.box.y1}}) {
    const double x = cx + (q.x - cx) * c - (q.y - cy) * s, y = cy + (q.x - cx) * s + (q.y - cy) * c;
    box = Join(box, {x, y, x, y});
  }
  return {[a = std::move(a.d), cx, cy, c, s](double x, double y) {
            return a(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c);
          },
          box};
}
// A heart of width about 2 s, its point at the bottom.
inline Shape Heart(double cx, double cy, double s, double angle = 0) {
  const double r = s * 0.5;
  Shape h = Circle(cx - r * 0.72, cy - r * 0.35, r) | Circle(cx + r * 0.72, cy - r * 0.35, r) |
            Poly({{cx - r * 1.62, cy - r * 0.05}, {cx + r * 1.62, cy - r * 0.05}, {cx, cy + r * 1.75}});
  return angle ? Turned(std::move(h), cx, cy, angle) : h;
}

using Paint = std::function<Col(double x, double y)>;

inline Paint Flat(Col c) {
  return [c](double, double) { return c; };
}
// From colour a at point (ax, ay) to colour b at (bx, by).
inline Paint Linear(double ax, double ay, Col a, double bx, double by, Col b) {
  const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  return [=](double x, double y) { return Mix(a, b, ((x - ax) * dx + (y - ay) * dy) / len); };
}
inline Paint Radial(double cx, double cy, double r, Col inner, Col outer) {
  return [=](double x, double y) { return Mix(inner, outer, std::hypot(x - cx, y - cy) / r); };
}

class Canvas {
 public:
  Canvas(uint32_t w, uint32_t h) : w_(w), h_(h), k_(w / 100.0), px_(size_t{w} * h) {}
  uint32_t Width() const { return w_; }
  uint32_t Height() const { return h_; }
  // The height in units (the width is 100).
  double Tall() const { return h_ / k_; }

  // Every pixel from a paint.
  void Cover(const Paint& paint) { Fill(Rect(50, Tall() / 2, 60, Tall() / 2 + 10), paint); }

  // A shape laid over what is there; soft widens the smoothed edge (in
  // units) for shapes that should look blurred.
  void Fill(const Shape& s, const Paint& paint, double opacity = 1, double soft = 0) {
    const double edge = std::max(soft * k_, 0.5);
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor((s.box.x0 - soft) * k_)) - 1);
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor((s.box.y0 - soft) * k_)) - 1);
    const int32_t x1 = std::min(static_cast<int32_t>(w_), static_cast<int32_t>(std::ceil((s.box.x1 + soft) * k_)) + 1);
    const int32_t y1 = std::min(static_cast<int32_t>(h_), static_cast<int32_t>(std::ceil((s.box.y1 + soft) * k_)) + 1);
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        const double ux = (x + 0.5) / k_, uy = (y + 0.5) / k_;
        const double d = s.d(ux, uy) * k_;
        if (d >= edge) continue;
        const double cover = d <= -edge ? 1 : 0.5 - d / (2 * edge);
        Over(x, y, paint(ux, uy), cover * opacity);
      }
  }
  void Fill(const Shape& s, Col c, double opacity = 1, double soft = 0) { Fill(s, Flat(c), opacity, soft); }

  // 0xAARRGGBB, not premultiplied.
  uint32_t Argb(uint32_t x, uint32_t y) const {
    const Px& p = px_[size_t{y} * w_ + x];
    if (p.a <= 0) return 0;
    auto ch = [&](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v / p.a, 0.0, 1.0) * 255)); };
    const uint32_t a = static_cast<uint32_t>(std::lround(std::clamp(static_cast<double>(p.a), 0.0, 1.0) * 255));
    return a << 24 | ch(p.r) << 16 | ch(p.g) << 8 | ch(p.b);
  }

 private:
  struct Px {
    float r = 0, g = 0, b = 0, a = 0;
  };
  void Over(int32_t x, int32_t y, Col c, double cover) {
    const double a = std::clamp(c.a * cover, 0.0, 1.0);
    Px& p = px_[static_cast<size_t>(y) * w_ + static_cast<size_t>(x)];
    p.r = static_cast<float>(c.r * a + p.r * (1 - a));
    p.g = static_cast<float>(c.g * a + p.g * (1 - a));
    p.b = static_cast<float>(c.b * a + p.b * (1 - a));
    p.a = static_cast<float>(a + p.a * (1 - a));
  }
  uint32_t w_, h_;
  double k_;
  std::vector<Px> px_;
};

// One picture of the libraries: where it goes, its size in pixels and how
// it is drawn.
struct Art {
  std::string folder, name;
  uint32_t w, h;
  std::function<void(Canvas&)> draw;
  uint32_t dpi = 96;  // the resolution its file names (the size it prints at)
};

// The background library's pictures (backgrounds.cpp) and the clip art
// (clipart.cpp), in the order they are written.
std::vector<Art> Backgrounds();
std::vector<Art> ClipArt();

}  // namespace art
