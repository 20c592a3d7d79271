// Drawing of stock artwork blocks into a label's rectangle, and the centre
// holes of disc labels. Blocks come from stock files or embedded stocks:
// every record is checked against the block's byte count before it is read.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gxmemman/arith.h"
#include "gxmemman/stream.h"
#include "gxwin/gdiclip.h"
#include "gxwin/picture.h"
#include "stocks/artclip.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// Steps through the records of an artwork block and draws them, and provides the walk, colour and
// joining helpers that the clipping code also uses. Beginning a walk finds the block's data and
// settles the scale and rotation; each step then checks a record's size, applies the filters and
// maps its rectangle; ending the walk restores the rotation of the device context. The drawing
// loop picks a routine by record kind and carries the last end point along, so that consecutive
// lines and arcs join. The centre-hole functions at the end need no block and share one rectangle
// calculation.
constexpr int32_t kUnset = -5555;

// Reads one artwork part laid out by `fields` from `bytes` bytes at p; the
// caller has checked that the part lies inside the block.
template <typename T, typename F>
T ReadPart(const uint8_t* p, uint32_t bytes, F fields) {
  T part{};
  gxle::Reader r(p, bytes);
  fields(r, part);
  return part;
}

// The walk keeps only a pointer to the header, so it is decoded again wherever a field is needed.
STKARTHEAD BlockHead(const uint8_t* p) {
  return ReadPart<STKARTHEAD>(p, STK_ART_HEAD_BYTES, stkArtHeadFields<gxle::Reader, STKARTHEAD>);
}

// An ANSI string of at most `max` bytes inside the data as UTF-16.
std::u16string Ansi(const uint8_t* p, uint32_t available, uint32_t max) {
  std::u16string s;
  // Stops at a NUL, at the end of the data or at max, whichever comes first. Each byte becomes one
  // UTF-16 unit of the same value, without a code page: 0xE9 becomes U+00E9.
  for (uint32_t i = 0; i < available && i < max && p[i]; ++i) s += static_cast<char16_t>(p[i]);
  return s;
}

// The end of the last line or arc. The default marks it as unset, which stkPointsApart reports as
// apart from everything, so the next segment begins with a move.
struct Point {
  int32_t x = kUnset, y = kUnset;
};

// Moves to (x, y) when it is apart from the previous point, else draws to it.
void Join(HDC dc, Point* previous, int32_t x, int32_t y) {
  // Ends up to one unit apart, as scaling can leave them, are bridged by a line so that the path
  // shows no gap.
  if (stkPointsApart(previous->x, x, previous->y, y)) gxMoveTo(dc, x, y, nullptr);
  else gxLineTo(dc, x, y);
}

// Draws the arc as short straight lines. The device context already carries the label's turn, so
// the quadrant is used as stored, unlike in stkArtPathPoints.
void DrawArc(HDC dc, const ARTWALKSTR& w, Point* previous, COLORREF colour) {
  if (w.dataBytes < STK_ART_ARC_DATA_BYTES) return;
  const STKARTARC arc = ReadPart<STKARTARC>(w.data, w.dataBytes, stkArtArcFields<gxle::Reader, STKARTARC>);
  HPEN pen = stkArtPen(arc.colour, colour);
  // An arc without a colour draws nothing and leaves the previous point as it was.
  if (!pen) return;
  const int32_t q = arc.quadrant;
  if (q > 3) {
    gxDeletePen(pen);
    return;
  }
  const int32_t L = w.rect.left, T = w.rect.top, R = w.rect.right, B = w.rect.bottom;
  int64_t cx = 0, cy = 0, r = 0;
  POINT start{L, T}, end{L, B};
  bool overY = true, negate = false;
  if (w.kind == STK_ART_ARC_BOX) {
    if (q == 0 || q == 3) {
      const int64_t a = (B - T) / 2, b = std::abs(R - L);
      const int64_t D = b ? (a * a + b * b) / b : 0;
      r = D / 2;
      cy = (static_cast<int64_t>(T) + B) >> 1;
      cx = R - L >= 0 ? (2 * static_cast<int64_t>(R) - D) >> 1 : (2 * static_cast<int64_t>(R) + D) >> 1;
      end = POINT{L, B};
      negate = R - L < 0;
    } else {
      const int64_t a = (R - L) / 2, b = std::abs(B - T);
      // For corners (0,0) and (60,10), a is 30 and b is 10, so D is (900 + 100) / 10 = 100, the
      // radius 50 and the centre (30,-40). At the chord's ends y is -40 + 40 = 0, in the middle
      // -40 + 50 = 10.
      const int64_t D = b ? (a * a + b * b) / b : 0;
      r = D / 2;
      cx = (static_cast<int64_t>(L) + R) >> 1;
      cy = B - T >= 0 ? (2 * static_cast<int64_t>(B) - D) >> 1 : (2 * static_cast<int64_t>(B) + D) >> 1;
      end = POINT{R, T};
      overY = false;
      negate = B - T < 0;
    }
  } else {
    negate = B - T < 0;
    if (q == 0 || q == 3) {
      r = static_cast<int64_t>(B - T) >> 1;
      cx = L - r;
      cy = (static_cast<int64_t>(T) + B) >> 1;
    } else {
      r = static_cast<int64_t>(R - L) >> 1;
      cx = (static_cast<int64_t>(L) + R) >> 1;
      cy = T - r;
      overY = false;
    }
    start = POINT{L, T};
    end = POINT{R, B};
    // The exchange reverses the direction of drawing, so the join below is tested against the
    // other corner.
    if (q == 2 || q == 3) std::swap(start, end);
  }
  HPEN old = gxSelectPen(dc, pen);
  Join(dc, previous, start.x, start.y);
  gxLineTo(dc, start.x, start.y);
  const int64_t s = overY ? start.y - cy : start.x - cx;
  const int64_t e = overY ? end.y - cy : end.x - cx;
  // A span of 600 gives steps of 12, which makes 49 points in between and 50 lines with the last
  // one to the end.
  int64_t step = (e - s) / 50;
  if (step == 0) step = e >= s ? 1 : -1;
  for (int64_t v = s + step; step > 0 ? v < e : v > e; v += step) {
    // A point farther from the centre than the radius (an inconsistent
    // record) lies on the centre line.
    const double sq = static_cast<double>(r) * r - static_cast<double>(v) * v;
    int64_t other = sq > 0 ? static_cast<int64_t>(std::sqrt(sq)) : 0;
    if (negate) other = -other;
    if (overY) gxLineTo(dc, static_cast<int32_t>(cx + other), static_cast<int32_t>(cy + v));
    else gxLineTo(dc, static_cast<int32_t>(cx + v), static_cast<int32_t>(cy + other));
  }
  gxLineTo(dc, end.x, end.y);
  // The next line or arc is joined against this end point.
  previous->x = end.x;
  previous->y = end.y;
  // The old pen goes back first, because a pen must not be deleted while it is selected.
  gxSelectPen(dc, old);
  gxDeletePen(pen);
}

// Decodes either record layout into the same face, text and style, then draws with a temporary
// font. Text, alignment, font and rotation settings are put back, so the next record finds the
// label's own state.
void DrawText(HDC dc, const ARTWALKSTR& w, COLORREF colour) {
  const uint8_t* p = w.data;
  const uint32_t n = w.dataBytes;
  STKARTTEXT t{};
  uint16_t style = 4;
  std::u16string face, text;
  if (w.variable) {
    if (n < STK_ART_TEXT_VAR_BYTES) return;
    t = ReadPart<STKARTTEXT>(p, n, stkArtTextVarFields<gxle::Reader, STKARTTEXT>);
    style = (t.textFlags & STK_ART_TEXT_HEAVY) ? 7 : 4;
    if (t.textFlags & STK_ART_TEXT_STYLE80) style |= 0x80;
    // The face name, then the text right after the face name's NUL.
    uint32_t at = STK_ART_TEXT_VAR_BYTES;
    // At most 32 characters of the name are kept, but the scan below runs on to its NUL, so a
    // longer name does not shift the text.
    face = Ansi(p + at, n - at, 32);
    while (at < n && p[at]) ++at;
    ++at;
    // If the name has no NUL, at has passed n here. The test leaves the text empty and keeps n -
    // at from wrapping.
    if (at < n) text = Ansi(p + at, n - at, 256);
  } else {
    if (n < STK_ART_TEXT_DATA_BYTES) return;
    t = ReadPart<STKARTTEXT>(p, n, stkArtTextFields<gxle::Reader, STKARTTEXT>);
    face = Ansi(t.face, sizeof t.face, 32);
    text = Ansi(t.text, sizeof t.text, 256);
  }
  COLORREF ink = 0;
  // Text whose colour record says none is not drawn.
  if (stkArtColour(t.colour, colour, &ink) < 0) return;
  const uint16_t height = t.height, orientation = t.orientation;
  GXFONTSPEC spec{};
  // The height is in source units and scales with the vertical size: 240 on a source height of
  // 3000 drawn 300 high gives 24. A source height of 0 skips the scaling, and with it the
  // division.
  const int32_t scaled = w.sourceY ? gxSMulDiv(height, w.height, w.sourceY) : height;
  // The clamp keeps the converted height within the 16-bit field. A negative result becomes 0 and
  // ends the drawing below.
  spec.height = static_cast<uint16_t>(std::clamp(gxLdyToDdy(dc, scaled), 0, 0xFFFF));
  spec.style = style;
  spec.spacing = spec.width = 50;
  std::memcpy(spec.face, face.data(), std::min<size_t>(face.size(), GX_FACE_UNITS) * sizeof(GXCHAR));
  // Returns before the device context is touched, so nothing has to be restored.
  if (!spec.height || text.empty()) return;
  const int32_t L = w.rect.left, T = w.rect.top, R = w.rect.right, B = w.rect.bottom;
  const int32_t width = R - L, height2 = B - T;
  int32_t angle = 0, x = L, y = T, tw = width, th = height2;
  // Each quarter turn starts at another corner and exchanges the box's sides at 90 and 270
  // degrees. For a rectangle (10,20)-(110,60), orientation 1 pivots at (110,20) with a box 40 wide
  // and 100 high.
  switch (orientation & 3) {
    case 1: angle = 90, x = R, y = T, tw = height2, th = width; break;
    case 2: angle = 180, x = R, y = B; break;
    case 3: angle = 270, x = L, y = B, tw = height2, th = width; break;
    default: break;
  }
  // The text turns by its orientation on top of the label's turn.
  GXROTATEPARAMS saved{};
  gxGetDCRotateParams(dc, &saved);
  // Rotation is passed in hundredths of a degree, hence the factor 100.
  if (angle) gxRotateDC(dc, saved.angle + angle * 100, x, y, nullptr);
  HFONT font = gxCreateFont(dc, &spec);
  HFONT oldFont = font ? gxSelectFont(dc, font) : nullptr;
  const COLORREF oldInk = gxSetTextColor(dc, ink);
  const int32_t oldAlign = gxSetTextAlign(dc, 0);
  const RECT clip{x, y, x + tw, y + th};
  if (font) gxExtTextOut(dc, x, y, 4, &clip, text.c_str(), static_cast<int32_t>(text.size()), nullptr);
  gxSetTextAlign(dc, oldAlign);
  gxSetTextColor(dc, oldInk);
  if (font) {
    gxSelectFont(dc, oldFont);
    gxDeleteFont(font);
  }
  // Without this, later records would be drawn with this text's turn.
  gxSetDCRotateParams(dc, &saved);
}

void DrawPicture(HDC dc, const ARTWALKSTR& w) {
  GXPICSTR pic{};
  if (!stkArtLocatePicture(w, &pic)) return;
  if (!gxIsPseudoPrintDC(dc)) pic.displayFlags |= 0x800;
  const bool loaded = gxLoadPicture(nullptr, &pic) == 0;
  // A label picture that fails to load is left out, while for an ordinary picture the bytes are
  // still tried.
  if (w.kind == STK_ART_LABEL_PICTURE && !loaded) return;
  uint32_t bytes = 0;
  uint8_t* image = gxReadPictureBytes(nullptr, &pic, &bytes);
  if (image) {
    // A label picture fills the whole artwork area and ignores its record's rectangle.
    const RECT& r = w.kind == STK_ART_LABEL_PICTURE ? w.area : w.rect;
    gxDrawImageFile(dc, image, bytes, &r, 0);
    std::free(image);
  }
  gxFreePicture(&pic);
}

}  // namespace

// Tries the picture's own file, then the stock file, then the block in memory, and fills in a name
// with an offset and length where needed.
bool stkArtLocatePicture(const ARTWALKSTR& w, GXPICSTR* pic) {
  const uint8_t* p = w.data;
  const uint32_t n = w.dataBytes;
  STKARTPICTURE picture{};
  std::u16string name;
  if (w.variable) {
    if (n < STK_ART_PICTURE_VAR_BYTES) return false;
    picture = ReadPart<STKARTPICTURE>(p, n, stkArtPictureNumberFields<gxle::Reader, STKARTPICTURE>);
    name = Ansi(p + STK_ART_PICTURE_VAR_BYTES, n - STK_ART_PICTURE_VAR_BYTES, 260);
  } else {
    if (n < STK_ART_PICTURE_DATA_BYTES) return false;
    picture = ReadPart<STKARTPICTURE>(p, n, stkArtPictureFields<gxle::Reader, STKARTPICTURE>);
    name = Ansi(picture.name, sizeof picture.name, 128);
  }
  const uint16_t flags = picture.flags;
  const uint32_t offset = picture.offset, length = picture.length;
  *pic = GXPICSTR{};
  if (flags & STK_ART_PIC_OWN_FILE) {
    gxSetPictureName(pic, name.c_str(), 0, 0, 0);
  } else if (w.ref.path && w.ref.path[0]) {
    // An offset inside the block counts from the block's start, others from the start of the file.
    // A block at 4096 with a picture at 200 gives 4296.
    const uint64_t at = (flags & STK_ART_PIC_IN_BLOCK) ? uint64_t{w.ref.offset} + offset : offset;
    // Both values go into signed 32-bit fields, so larger ones are refused, as are a zero position
    // and a zero length.
    if (at == 0 || at > 0x7FFFFFFF || length == 0 || length > 0x7FFFFFFF) return false;
    gxSetPictureName(pic, w.ref.path, static_cast<int32_t>(at), 0, 0);
    pic->dataLength = static_cast<int32_t>(length);
  } else if ((flags & STK_ART_PIC_IN_BLOCK) && w.head) {
    // A picture moved into a block of an embedded stock: its bytes lie in
    // the block's extension, handed over through a temporary file. They
    // must lie inside the block.
    const uint64_t blockBytes = stkArtBlockBytes(w.head);
    // Testing the offset first keeps blockBytes - offset from wrapping, and comparing the length
    // with that remainder avoids a sum that could overflow.
    if (!blockBytes || length == 0 || offset >= blockBytes || length > blockBytes - offset) return false;
    // The file is kept for the embedded stock's data, the picture's offset
    // counted from its start, so that releasing the stock forgets it.
    const uint8_t* base = w.head;
    uint64_t at = offset;
    if (w.ref.owner && w.ref.offset > 0) {
      // Base moves back and the offset forward by the same amount, so the same bytes are named. A
      // block 1000 bytes into its stock with a picture at 300 gives offset 1300 from the stock's
      // start.
      base = w.head - w.ref.offset;
      at += w.ref.offset;
    }
    if (at > 0x7FFFFFFF) return false;
    GXCHAR path[261];
    if (!stkArtPictureTempFile(path, base, static_cast<int32_t>(at), length)) return false;
    gxSetPictureName(pic, path, 0, 0, 0);
  } else {
    return false;
  }
  if (flags & STK_ART_PIC_PASS_ON) pic->displayFlags |= 0x400;
  return true;
}

// Prepares the walk in a fixed order: sizes, rotation, then data. The caller fills in reference,
// filters, target and extent first. After a return of 1 the rotation is as before, so the walk
// need not be ended.
int32_t stkArtWalkBegin(ARTWALKSTR* w) {
  if (!w) return 1;
  if (w->ref.path && w->ref.offset == 0) return 1;
  // The side filter is compared with the masked bit 0x8, so a side of 1 has to become 8 to match
  // anything.
  if (w->side == 1) w->side = 8;
  const RECT& t = w->target;
  const bool turned = w->angle == 90 || w->angle == 270;
  // At 90 and 270 degrees the artwork's width runs along the target's height, so the two are
  // exchanged.
  w->width = turned ? t.bottom - t.top : t.right - t.left;
  w->height = turned ? t.right - t.left : t.bottom - t.top;
  w->sourceX = w->extentX;
  w->sourceY = w->extentY;
  if (w->rotate) {
    // The origin is the target corner where the artwork's upper left lands: top left at 0, top
    // right at 90, bottom right at 180 and bottom left at 270. The area extends from there in
    // unrotated directions and the device context turns it into the target.
    w->origin.x = (w->angle == 0 || w->angle == 270) ? t.left : t.right;
    w->origin.y = (w->angle == 0 || w->angle == 90) ? t.top : t.bottom;
    if (w->dc) gxRotateDC(w->dc, w->angle * 100, w->origin.x, w->origin.y, &w->saved);
    w->area = RECT{w->origin.x, w->origin.y, w->origin.x + w->width, w->origin.y + w->height};
  } else {
    // The rotation is saved even when it is not changed, because ending the walk writes it back in
    // either case.
    if (w->dc) gxGetDCRotateParams(w->dc, &w->saved);
    w->area = t;
  }
  const auto* data = static_cast<const uint8_t*>(w->ref.data ? w->ref.data : stkGetArtData(&w->ref, 0));
  if (!data) {
    // The device context may already be turned at this point, so it must be restored before giving
    // up.
    stkArtWalkEnd(w);
    return 1;
  }
  const STKARTHEAD head = BlockHead(data);
  w->head = data;
  w->cursor = data + STK_ART_HEAD_BYTES;
  // Reads in stkArtWalkNext are checked against this end, which comes from the header's byte count
  // for the records.
  w->end = w->cursor + head.recordBytes;
  w->variable = (head.flags & STK_ART_VARIABLE) ? 1 : 0;
  w->index = 0;
  // Such blocks store positions as fractions of the label, whatever its extent: x = 2500 in an
  // area 400 wide lies 100 from its left edge.
  if (head.flags & STK_ART_TENTHOUSANDTHS) w->sourceX = w->sourceY = w->extentX = w->extentY = 10000;
  return 0;
}

// Returns 1 with the next record that passes all filters, skipping others inside the loop. Returns
// 0 when the count is used up or the remaining bytes cannot hold the record.
int32_t stkArtWalkNext(ARTWALKSTR* w) {
  if (!w || !w->head) return 0;
  const int32_t count = BlockHead(w->head).count;
  constexpr uint32_t kHead = STK_ART_RECORD_HEAD_BYTES;
  while (w->index < count) {
    const uint8_t* at = w->cursor;
    const uint8_t* head = nullptr;
    uint32_t dataBytes = 0;
    STKARTRECORD record{};
    if (w->variable) {
      if (w->end - at < static_cast<ptrdiff_t>(STK_ART_VAR_LENGTH_BYTES + kHead)) return 0;
      uint16_t length = 0;
      gxle::Reader(at, STK_ART_VAR_LENGTH_BYTES).u16(&length);
      dataBytes = length;
      head = at + STK_ART_VAR_LENGTH_BYTES;
      // The check above ensures that length and record head fit, so the difference is not negative
      // and the cast keeps its value.
      if (static_cast<uint32_t>(w->end - head - kHead) < dataBytes) return 0;
      w->cursor = head + kHead + dataBytes;
      record = ReadPart<STKARTRECORD>(head, kHead, stkArtRecordFields<gxle::Reader, STKARTRECORD>);
    } else {
      if (w->end - at < static_cast<ptrdiff_t>(kHead)) return 0;
      head = at;
      record = ReadPart<STKARTRECORD>(head, kHead, stkArtRecordFields<gxle::Reader, STKARTRECORD>);
      // A record of an unknown kind cannot be stepped over: the cursor stays.
      const uint32_t size = stkArtFixedRecordBytes(record.kind);
      // For an unknown kind the record is still reported, with no data bytes, and callers end
      // their walk on it. The index advances even though the cursor does not, so the loop ends in
      // any case.
      if (size) {
        if (static_cast<uint32_t>(w->end - at) < size) return 0;
        w->cursor = at + size;
        dataBytes = size - kHead;
      }
    }
    ++w->index;
    const uint16_t kind = record.kind, flags = record.flags;
    // A filter of -1 lets every record pass. Otherwise the masked bits must equal the filter
    // exactly, so a filter of 0 selects records with none of them set.
    if (w->role != -1 && (flags & 0x183) != w->role) continue;
    if (w->overlay != -1 && (flags & 0x4) != w->overlay) continue;
    if (w->side != -1 && (flags & 0x8) != w->side) continue;
    if (w->outline != -1 && (flags & 0x30) != w->outline) continue;
    w->record = head;
    w->kind = kind;
    w->flags = flags;
    w->data = head + kHead;
    w->dataBytes = dataBytes;
    // A source size of 0 gives no scale, and the test keeps it out of the divisions.
    if (w->sourceX && w->sourceY) {
      const int32_t x = record.x, y = record.y, a = record.a, b = record.b;
      w->rect.left = w->area.left + gxSMulDiv(x, w->width, w->sourceX);
      w->rect.top = w->area.top + gxSMulDiv(y, w->height, w->sourceY);
      // For these two kinds a and b are a second point, otherwise a size. With width 400 on a
      // source of 1000, x = 100 and a = 300 give a line from 40 to 120 but a rectangle from 40 to
      // 160. Mapping points from the area's corner gives equal stored points equal results, which
      // the exact closing test of paths depends on.
      if (kind == STK_ART_LINE || kind == STK_ART_ARC_POINTS) {
        w->rect.right = w->area.left + gxSMulDiv(a, w->width, w->sourceX);
        w->rect.bottom = w->area.top + gxSMulDiv(b, w->height, w->sourceY);
      } else {
        w->rect.right = w->rect.left + gxSMulDiv(a, w->width, w->sourceX);
        w->rect.bottom = w->rect.top + gxSMulDiv(b, w->height, w->sourceY);
      }
    }
    return 1;
  }
  return 0;
}

void stkArtWalkEnd(ARTWALKSTR* w) {
  // A walk without a device context has saved nothing and restores nothing.
  if (w && w->dc) gxSetDCRotateParams(w->dc, &w->saved);
}

// The first byte chooses the source: 0 takes the three bytes that follow, lowest first, so {0,
// 255, 128, 0} gives 0x0080FF; 2 takes the caller's colour; 1 means none and leaves out unset;
// other values give 0.
int32_t stkArtColour(const uint8_t record[4], COLORREF colour, COLORREF* out) {
  switch (record[0]) {
    case 0: *out = static_cast<COLORREF>(record[1] | (record[2] << 8) | (record[3] << 16)); return 0;
    case 1: return -1;
    case 2: *out = colour; return 0;
    default: *out = 0; return 0;
  }
}

// Null stands for no colour as well as for a failed creation. The caller deletes the brush.
HBRUSH stkArtBrush(const uint8_t record[4], COLORREF colour) {
  COLORREF c = 0;
  if (stkArtColour(record, colour, &c) < 0) return nullptr;
  const GXLOGBRUSH b{0, c, 0, 0};
  return gxCreateBrushIndirect(&b);
}

// Follows the rules of stkArtBrush, and the caller deletes the pen.
HPEN stkArtPen(const uint8_t record[4], COLORREF colour) {
  COLORREF c = 0;
  if (stkArtColour(record, colour, &c) < 0) return nullptr;
  return gxCreatePen(0, 0, c);
}

// Takes both x values first, then both y values. (100,50) and (101,49) count as the same point,
// (100,50) and (102,50) do not. The differences are taken in 64 bits so that distant coordinates
// do not overflow.
bool stkPointsApart(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  if (x1 == kUnset || x2 == kUnset || y1 == kUnset || y2 == kUnset) return true;
  return std::abs(static_cast<int64_t>(x1) - x2) > 1 || std::abs(static_cast<int64_t>(y1) - y2) > 1;
}

int32_t stkRotateQuadrant(int32_t code, int32_t angle) {
  // One quarter turn leads 0 to 1, 1 to 3, 3 to 2 and 2 to 0, so four turns come back to the
  // start. Code 0 at 270 degrees goes through 1 and 3 to 2. A code outside the table is returned
  // unchanged.
  static const int32_t next[4] = {1, 3, 0, 2};
  for (int32_t a = angle; a >= 90; a -= 90)
    if (code >= 0 && code <= 3) code = next[code];
  return code;
}

// Draws through the rotated device context, so the routines below work with unrotated rectangles.
// Returns 1 once a record has passed the filters, even if its data was too short or its colour
// none.
int32_t stkDrawArt(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t role, int32_t overlay,
                   int32_t side, COLORREF colour, int32_t angle) {
  if (!ref || !dc || !rect) return 0;
  ARTWALKSTR w{};
  w.dc = dc;
  w.ref = *ref;
  w.role = role;
  w.overlay = overlay;
  w.side = side;
  w.angle = angle;
  w.outline = -1;
  w.rotate = 1;
  w.target = *rect;
  w.extentX = extent.cx;
  w.extentY = extent.cy;
  if (stkArtWalkBegin(&w)) return 0;
  int32_t drawn = 0;
  Point previous;
  while (stkArtWalkNext(&w)) {
    const uint32_t n = w.dataBytes;
    bool keepPoint = false;
    switch (w.kind) {
      case STK_ART_PICTURE: case STK_ART_LABEL_PICTURE: DrawPicture(dc, w); break;
      case STK_ART_RECTANGLE: {
        if (n < STK_ART_SHAPE_DATA_BYTES) break;
        const STKARTSHAPE s = ReadPart<STKARTSHAPE>(w.data, n, stkArtShapeFields<gxle::Reader, STKARTSHAPE>);
        HBRUSH fill = stkArtBrush(s.fill, colour), frame = stkArtBrush(s.frame, colour);
        // A fill covers the rectangle alone, and the frame is drawn only when there is no fill.
        if (fill) gxFillRect(dc, &w.rect, fill);
        else if (frame) gxFrame(dc, &w.rect, -1, -1, frame);
        if (fill) gxDeleteBrush(fill);
        if (frame) gxDeleteBrush(frame);
        break;
      }
      case STK_ART_LINE: {
        // Set before the checks, so a line that is skipped does not forget the previous end point.
        keepPoint = true;
        if (n < STK_ART_LINE_DATA_BYTES) break;
        const STKARTSHAPE s = ReadPart<STKARTSHAPE>(w.data, n, stkArtLineFields<gxle::Reader, STKARTSHAPE>);
        HPEN pen = stkArtPen(s.fill, colour);
        if (!pen) break;
        HPEN old = gxSelectPen(dc, pen);
        Join(dc, &previous, w.rect.left, w.rect.top);
        gxLineTo(dc, w.rect.right, w.rect.bottom);
        previous.x = w.rect.right;
        previous.y = w.rect.bottom;
        gxSelectPen(dc, old);
        gxDeletePen(pen);
        break;
      }
      case STK_ART_ELLIPSE: {
        if (n < STK_ART_SHAPE_DATA_BYTES) break;
        const STKARTSHAPE s = ReadPart<STKARTSHAPE>(w.data, n, stkArtShapeFields<gxle::Reader, STKARTSHAPE>);
        HBRUSH fill = stkArtBrush(s.fill, colour);
        HPEN pen = stkArtPen(s.frame, colour);
        // Without a frame colour a stock pen is selected in its place. It is not deleted below,
        // since only pens made here are.
        HPEN oldPen = gxSelectPen(dc, pen ? pen : gxGetStockPen(26));
        HBRUSH oldBrush = gxSelectBrush(dc, fill);
        gxEllipse(dc, w.rect.left, w.rect.top, w.rect.right, w.rect.bottom);
        gxSelectBrush(dc, oldBrush);
        gxSelectPen(dc, oldPen);
        if (fill) gxDeleteBrush(fill);
        if (pen) gxDeletePen(pen);
        break;
      }
      case STK_ART_ARC_POINTS: case STK_ART_ARC_BOX: keepPoint = true; DrawArc(dc, w, &previous, colour); break;
      case STK_ART_TEXT: DrawText(dc, w, colour); break;
      default:
        // A record of an unknown kind cannot be stepped over.
        stkArtWalkEnd(&w);
        return drawn;
    }
    drawn = 1;
    // After any kind but a line or arc the next segment starts with a move, even if it begins
    // where the last one ended.
    if (!keepPoint) previous = Point{};
  }
  stkArtWalkEnd(&w);
  return drawn;
}

// Computes the hole's rectangle centred in rect for both drawing and clipping. A hole that is not
// smaller than the label in both directions is refused, and out is then left untouched.
bool stkCentreHoleRect(const RECT* rect, SIZE extent, int32_t holeSize, int32_t bleed, int32_t lessBleed,
                       int32_t angle, RECT* out) {
  if (!rect || holeSize <= 0 || holeSize >= extent.cx || holeSize >= extent.cy) return false;
  // Limits the bleed so that the diameter cannot turn negative: a hole of 100 with a bleed of 60
  // uses 50 and shrinks to 0.
  if (holeSize < 2 * bleed) bleed = holeSize / 2;
  // The rectangle is already turned, so the extents are exchanged to divide each side by its own
  // label size.
  if (angle == 90 || angle == 270) std::swap(extent.cx, extent.cy);
  // The bleed comes off on both sides, and a negative bleed does not enlarge the hole. A hole of
  // 1000 with a bleed of 100 leaves 800, which is 80 on a rect 300 wide with an extent of 3000.
  const int32_t diameter = lessBleed ? holeSize - 2 * std::max(0, bleed) : holeSize;
  const int32_t w = gxSMulDiv(diameter, rect->right - rect->left, extent.cx);
  const int32_t h = gxSMulDiv(diameter, rect->bottom - rect->top, extent.cy);
  const int32_t left = static_cast<int32_t>((static_cast<int64_t>(rect->left) + rect->right - w) / 2);
  const int32_t top = static_cast<int32_t>((static_cast<int64_t>(rect->top) + rect->bottom - h) / 2);
  *out = RECT{left, top, left + w, top + h};
  return true;
}

// The parameter whole is the reverse of lessBleed, so it is negated on the way. Pen and brush
// remain the caller's and are only selected for the ellipse.
void stkDrawCentreHole(HDC dc, const RECT* rect, SIZE extent, int32_t holeSize, int32_t bleed, HPEN pen,
                       HBRUSH brush, int32_t whole, int32_t angle) {
  RECT e;
  if (!dc || !stkCentreHoleRect(rect, extent, holeSize, bleed, !whole, angle, &e)) return;
  HPEN oldPen = gxSelectPen(dc, pen ? pen : gxGetStockPen(26));
  HBRUSH oldBrush = gxSelectBrush(dc, brush);
  gxEllipse(dc, e.left, e.top, e.right, e.bottom);
  gxSelectBrush(dc, oldBrush);
  gxSelectPen(dc, oldPen);
}

// Can only take the hole out of the clip: without remove, or when not enabled, the clip stays as
// it is.
void stkClipCentreHole(HDC dc, const RECT* rect, SIZE extent, int32_t holeSize, int32_t bleed, int32_t remove,
                       int32_t lessBleed, int32_t angle, int32_t enabled) {
  RECT e;
  if (!enabled || !dc || !remove || !stkCentreHoleRect(rect, extent, holeSize, bleed, lessBleed, angle, &e)) return;
  gxExcludeClipEllipse(dc, &e);
}
