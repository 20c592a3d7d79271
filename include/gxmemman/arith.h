// Integer arithmetic, mul-div, sine, cosine and rotation.
//
// Design geometry is integer: coordinates in 1/1200 inch, angles in
// hundredths of a degree (36,000 is a full turn), sines and cosines scaled by
// 16,384. Every quantity here is 32-bit; products that the 32-bit forms keep
// to 32 bits wrap through unsigned arithmetic.
#pragma once

#include "gxmemman/gxbase.h"

// (a * b + c / 2) / c with the product and the sum kept to 32 bits: rounds
// half up. 0 when c is 0.
GXAPI uint32_t gxUMulDiv(uint32_t a, uint32_t b, uint32_t c);
// (|a| * |b| + |c| / 2) / |c| with a 32-bit product, negated when an odd
// number of a, b, c are negative: rounds half away from zero. 0 when c is 0.
GXAPI int32_t gxSMulDiv(int32_t a, int32_t b, int32_t c);
// a * b as a full 64-bit product, divided by c, truncated, kept to 32 bits.
// 0 when c is 0.
GXAPI uint32_t gxLUMulDiv(uint32_t a, uint32_t b, uint32_t c);
// gxLUMulDiv of the magnitudes, negated when an odd number of a, b, c are
// negative: truncates toward zero. 0 when c is 0.
GXAPI int32_t gxLSMulDiv(int32_t a, int32_t b, int32_t c);
// 16.16 fixed-point product: floor(a * b / 65536), from the 16-bit halves
// (signed high halves, unsigned low halves), kept to 32 bits.
GXAPI int32_t gxFxMul(int32_t a, int32_t b);
// Integer square root by Newton iteration from a / 2, stopping when an
// estimate repeats one of the two before it: floor(sqrt(a)), except n for
// a = n * n - 1 with n >= 3. 0 for a <= 0.
GXAPI int32_t gxIntSqrt(int32_t a);

// floor(sin(angle * 6.2831853 / 36000) * 16384 + 0.5), the angle in
// hundredths of a degree; gxCos likewise with the cosine.
GXAPI int32_t gxSin(uint32_t angle);
GXAPI int32_t gxCos(uint32_t angle);

// Rotation about the origin; y grows downwards and positive angles turn x
// towards y. 9000, 18000 and 27000 take exact quarter turns; 0 and other
// multiples of 9000 leave the point as it is; any other angle rotates through
// gxSin and gxCos, each product rounded by itself.
GXAPI void gxRotPoint(POINT* point, uint32_t angle);
GXAPI void gxComputeRotPoints(POINT* points, int32_t count, uint32_t angle);
// The corners (left, top), (right, top), (right, bottom), (left, bottom) of
// rect, in this order, rotated about the origin into points[0..3].
GXAPI void gxComputeRotRectPoints(const RECT* rect, POINT* points, uint32_t angle);
// Moves the diagonals of a four-point rectangle (point 0 with 2, 1 with 3)
// inwards by d in each coordinate (apart for a negative d); equal
// coordinates stay.
GXAPI void gxOffsetRotRectPoints(POINT* points, int32_t d);
// The smallest rectangle holding the points (edges inclusive); topIndex, when
// given, receives the index of the first point with the smallest y. For
// count <= 0 the rectangle is all zeros and topIndex 0.
GXAPI void gxComputeBoundRectPoints(RECT* rect, const POINT* points, int32_t count,
                                    int32_t* topIndex);
// The bounding rectangle of the width x height rectangle whose top-left
// corner is (x, y), rotated about that corner. Angles of a full turn and more
// count modulo 36,000.
GXAPI void gxComputeRotRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t angle,
                            RECT* rect);
