// Integer arithmetic, mul-div, sine, cosine and rotation.
#include "gxmemman/arith.h"

#include <cmath>

namespace {

// 32-bit wrapping operations: the stored geometry relies on two's-complement
// results, which signed arithmetic would leave undefined.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Neg(int32_t a) { return Wrap(0u - static_cast<uint32_t>(a)); }
uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}
bool OddNegatives(int32_t a, int32_t b, int32_t c) { return ((a < 0) ^ (b < 0) ^ (c < 0)) != 0; }

constexpr uint32_t kQuarter = 9000;
constexpr uint32_t kTurn = 36000;

}  // namespace

uint32_t gxUMulDiv(uint32_t a, uint32_t b, uint32_t c) {
  if (c == 0) return 0;
  return (a * b + c / 2) / c;
}

int32_t gxSMulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  const uint32_t mc = Magnitude(c);
  const uint32_t q = (Magnitude(a) * Magnitude(b) + mc / 2) / mc;
  return OddNegatives(a, b, c) ? Wrap(0u - q) : Wrap(q);
}

uint32_t gxLUMulDiv(uint32_t a, uint32_t b, uint32_t c) {
  if (c == 0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(a) * b / c);
}

int32_t gxLSMulDiv(int32_t a, int32_t b, int32_t c) {
  const uint32_t q = gxLUMulDiv(Magnitude(a), Magnitude(b), Magnitude(c));
  return OddNegatives(a, b, c) ? Wrap(0u - q) : Wrap(q);
}

int32_t gxFxMul(int32_t a, int32_t b) {
  // a = ah * 65536 + al with ah signed and al in 0..65535; likewise b.
  const int32_t ah = a >> 16, bh = b >> 16;
  const uint32_t al = static_cast<uint32_t>(a) & 0xFFFF, bl = static_cast<uint32_t>(b) & 0xFFFF;
  const uint32_t high = static_cast<uint32_t>(ah) * static_cast<uint32_t>(bh) << 16;
  const uint32_t mid = static_cast<uint32_t>(ah) * bl + al * static_cast<uint32_t>(bh);
  const uint32_t low = (al * bl) >> 16;
  return Wrap(high + mid + low);
}

int32_t gxIntSqrt(int32_t a) {
  if (a <= 0) return 0;
  if (a == 1) return 1;
  // The iteration runs in 64 bits: from 92,680 on, the first square no longer
  // fits in 32 bits, and the wrapped estimates would divide by zero or never
  // settle. Below that the results are those of 32-bit arithmetic.
  int64_t e = a / 2;
  int64_t before = 0, last = e;
  for (;;) {
    const int64_t next = (e * e + a) / (2 * e);
    if (next == last || next == before) return static_cast<int32_t>(next);
    before = last;
    last = next;
    e = next;
  }
}

int32_t gxSin(uint32_t angle) {
  return static_cast<int32_t>(std::floor(std::sin(angle * 6.2831853 / 36000) * 16384 + 0.5));
}

int32_t gxCos(uint32_t angle) {
  return static_cast<int32_t>(std::floor(std::cos(angle * 6.2831853 / 36000) * 16384 + 0.5));
}

void gxRotPoint(POINT* point, uint32_t angle) {
  if (point == nullptr) return;
  const int32_t x = point->x, y = point->y;
  if (angle % kQuarter == 0) {
    switch (angle) {
      case kQuarter: point->x = Neg(y); point->y = x; break;
      case 2 * kQuarter: point->x = Neg(x); point->y = Neg(y); break;
      case 3 * kQuarter: point->x = y; point->y = Neg(x); break;
      default: break;  // 0, a full turn, and larger multiples: unrotated
    }
    return;
  }
  const int32_t c = gxCos(angle), s = gxSin(angle);
  point->x = Sub(gxSMulDiv(x, c, 16384), gxSMulDiv(y, s, 16384));
  point->y = Add(gxSMulDiv(x, s, 16384), gxSMulDiv(y, c, 16384));
}

void gxComputeRotPoints(POINT* points, int32_t count, uint32_t angle) {
  if (points == nullptr) return;
  for (int32_t i = 0; i < count; ++i) gxRotPoint(&points[i], angle);
}

void gxComputeRotRectPoints(const RECT* rect, POINT* points, uint32_t angle) {
  if (rect == nullptr || points == nullptr) return;
  points[0] = {rect->left, rect->top};
  points[1] = {rect->right, rect->top};
  points[2] = {rect->right, rect->bottom};
  points[3] = {rect->left, rect->bottom};
  gxComputeRotPoints(points, 4, angle);
}

namespace {

// Moves two coordinates d towards each other (the smaller up, the larger
// down); equal ones stay.
void Approach(LONG& p, LONG& q, int32_t d) {
  if (p < q) {
    p = Add(p, d);
    q = Sub(q, d);
  } else if (p > q) {
    p = Sub(p, d);
    q = Add(q, d);
  }
}

}  // namespace

void gxOffsetRotRectPoints(POINT* points, int32_t d) {
  if (points == nullptr) return;
  Approach(points[0].x, points[2].x, d);
  Approach(points[0].y, points[2].y, d);
  Approach(points[1].x, points[3].x, d);
  Approach(points[1].y, points[3].y, d);
}

void gxComputeBoundRectPoints(RECT* rect, const POINT* points, int32_t count, int32_t* topIndex) {
  if (topIndex) *topIndex = 0;
  if (rect == nullptr) return;
  *rect = {0, 0, 0, 0};
  if (points == nullptr || count <= 0) return;
  *rect = {points[0].x, points[0].y, points[0].x, points[0].y};
  int32_t top = 0;
  for (int32_t i = 1; i < count; ++i) {
    const POINT& p = points[i];
    if (p.x < rect->left) rect->left = p.x;
    if (p.x > rect->right) rect->right = p.x;
    if (p.y < rect->top) {
      rect->top = p.y;
      top = i;
    }
    if (p.y > rect->bottom) rect->bottom = p.y;
  }
  if (topIndex) *topIndex = top;
}

void gxComputeRotRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t angle,
                      RECT* rect) {
  if (rect == nullptr) return;
  angle %= kTurn;
  // Only non-negative sines and cosines: the angle is reduced into its
  // quadrant (9000 itself belongs to the first).
  const uint32_t quadrant = angle == 0 ? 0 : (angle - 1) / kQuarter;
  const uint32_t reduced = angle - quadrant * kQuarter;
  const int32_t s = gxSin(reduced), c = gxCos(reduced);
  auto m = [](int32_t v, int32_t k) { return gxSMulDiv(v, k, 16384); };
  const int32_t w = width, h = height;
  switch (quadrant) {
    case 0:
      *rect = {Sub(x, m(h, s)), y, Add(x, m(w, c)), Add(y, Add(m(h, c), m(w, s)))};
      break;
    case 1:
      *rect = {Sub(Sub(x, m(w, s)), m(h, c)), Sub(y, m(h, s)), x, Add(y, m(w, c))};
      break;
    case 2:
      *rect = {Sub(x, m(w, c)), Sub(Sub(y, m(h, c)), m(w, s)), Add(x, m(h, s)), y};
      break;
    default:
      *rect = {x, Sub(y, m(w, c)), Add(x, Add(m(w, s), m(h, c))), Add(y, m(h, s))};
      break;
  }
}
