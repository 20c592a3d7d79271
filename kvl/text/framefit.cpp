// Frames fitted to their text, vertical alignment, new frames, and moving
// between frames with the keyboard.
#include "text/framefit.h"

#include <algorithm>
#include <climits>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "text/editscript.h"
#include "text/framestore.h"
#include "text/tablelayout.h"
#include "text/layout.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

constexpr int32_t kNoFit = 0x7FFFFFFF;
constexpr int32_t kNewFrameSide = 1200;

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); }

int32_t Quarter(const TEXTFRAMESTR* f) { return ((f->rotation / 9000) % 4 + 4) % 4; }
int32_t WidthMode(const TEXTFRAMESTR* f) { return f->widthMode & 7; }
int32_t HeightMode(const TEXTFRAMESTR* f) { return f->heightMode & 7; }
bool Fits(int32_t mode) { return mode >= 1 && mode <= 3; }
// The width a border line takes: its single width, or the three of a
// double line.
int32_t LineThickness(const BORDERLINESTR& l) {
  if (l.kind == 1) return l.width[0];
  if (l.kind == 2) return int32_t{l.width[0]} + l.width[1] + l.width[2];
  return 0;
}

// Lays the store out again from the top at once, marked busy so that the
// completion does not start another fitting.
void RelayoutBusy(TEXTSTORESTR* s, VIEWSTR* view) {
  s->flags |= TS_BUSY;
  txtInvalidateFrom(s, nullptr, 0x4001);
  txtFormatStore(s, view);
  s->flags &= ~TS_BUSY;
}

bool RoomExhausted() { return txtLayoutState()->roomExhausted != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Measuring

int32_t txtVerticalJustifyAdvance(TEXTSTORESTR* s, int32_t free) {
  if (!s) return 0;
  if (std::abs(free) < 4) return s->extraAdvance;
  int32_t lines = 0;
  for (PARAGRAPHSTR* p = s->first; p && p->next; p = p->next)
    for (int32_t k = 0; k < p->runCount && p->runs; ++k)
      if (p->runs[k].flags & TR_LINE_START) ++lines;
  if (lines <= 1) return 0;
  const int64_t extra = (int64_t{free} * 65536) / (lines - 1) + s->extraAdvance;
  return static_cast<int32_t>(std::clamp<int64_t>(extra, 0, INT32_MAX));
}

void txtSetLineLimits(TEXTSTORESTR* s, int32_t width) {
  if (!s) return;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next)
    for (int32_t k = 0; k < p->runCount && p->runs; ++k) {
      p->runs[k].right = Clamp16(width);
      p->runs[k].flags &= static_cast<uint16_t>(~TR_ALIGNED);
    }
}

// ---------------------------------------------------------------------------
// Fitting

int32_t txtFitFrameHeight(VIEWSTR* view, TEXTSTORESTR* s, TEXTFRAMESTR* f, int32_t entry) {
  if (!s || !f || !s->layout || entry < 0 || entry >= s->entryCount) return 0;
  LAYOUTENTRYSTR& e = s->layout[entry];
  const int32_t h0 = e.bottom - e.top;
  const int32_t q = Quarter(f);
  const bool sideways = q == 1 || q == 3;
  const int32_t mode = HeightMode(f);
  if ((f->heightMode & FRAMEH_REPEAT) && f->fitStartPos != kNoFit) {
    if (sideways) ++f->width;
    else ++f->height;
  }
  int64_t lo = 0, hi = INT32_MAX;
  bool changed = false;
  for (int32_t pass = 0; pass < 64; ++pass) {
    int32_t measured = 0;
    txtMeasureEntryText(s, entry, nullptr, &measured, 1);
    int32_t H = RoomExhausted() ? e.bottom - e.top : measured + f->insets[3];
    H = std::max(H, f->attrWords[FRAMEW_MIN_HEIGHT]);
    if (f->attrWords[FRAMEW_HEIGHT_LIMIT] > 0) H = std::min(H, f->attrWords[FRAMEW_HEIGHT_LIMIT]);
    H = std::max(H, 1);
    f->content.height = H;
    const int32_t marginA = sideways ? f->marginLeft : f->marginTop;
    const int32_t marginB = sideways ? f->marginRight : f->marginBottom;
    int64_t N = int64_t{marginA} + H + marginB;
    int32_t& pos = sideways ? f->x : f->y;
    int32_t& size = sideways ? f->width : f->height;
    if (f->fitStartPos == kNoFit) {
      f->fitStartPos = pos;
      f->fitStartSize = size;
    }
    if (N == size) break;
    bool last = false;
    if (lo < hi - 1) {
      if (N < size) {
        hi = size;
        if (N <= lo) N = (lo + hi) / 2;
      } else {
        lo = size;
        if (hi <= N) N = (lo + hi) / 2;
      }
    } else {
      N = hi;
      last = true;
    }
    const int64_t S0 = f->fitStartPos, Z0 = f->fitStartSize;
    const int32_t old = size;
    const bool farSide = (q == 0 || q == 3) ? mode == 3 : mode == 1;
    if (farSide) pos = static_cast<int32_t>(S0 + Z0 - N);
    else if (mode == 2) pos = static_cast<int32_t>(S0 + (Z0 - N) / 2);
    else pos = static_cast<int32_t>(S0);
    size = static_cast<int32_t>(N);
    changed = true;
    // The entry follows the frame's content rectangle.
    if (q == 1) f->content.x += static_cast<int32_t>(N - old);
    if (q == 2) f->content.y += static_cast<int32_t>(N - old);
    int32_t x = f->x + f->content.x, y = f->y + f->content.y;
    txtStoreOrigin(s, &x, &y);
    const int32_t dx = x - e.left;
    e.left = Clamp16(x);
    e.right = Clamp16(int64_t{e.right} + dx);
    e.top = Clamp16(y);
    e.bottom = Clamp16(int64_t{e.top} + h0);
    if (!(f->flags & OF_TYPE_8000) || last) break;
    RelayoutBusy(s, view);
  }
  return changed ? 1 : 0;
}

namespace {

// Width fitting: the content width takes the widest line. 1 when the
// frame changed.
int32_t FitWidth(VIEWSTR* view, TEXTSTORESTR* s, TEXTFRAMESTR* f, int32_t entry, int32_t* textHeight) {
  LAYOUTENTRYSTR& e = s->layout[entry];
  int32_t widest = 0, height = 0;
  if (!txtMeasureEntryText(s, entry, &widest, &height, 1)) return 0;
  *textHeight = height;
  const int32_t content = std::max(widest + f->insets[0] + f->insets[2], f->attrWords[FRAMEW_MIN_WIDTH]);
  f->content.width = std::max(content, 1);
  const int32_t q = Quarter(f);
  const bool sideways = q == 1 || q == 3;
  const int32_t N = (sideways ? f->marginTop + f->marginBottom : f->marginLeft + f->marginRight) + f->content.width;
  int32_t& pos = sideways ? f->y : f->x;
  int32_t& size = sideways ? f->height : f->width;
  const int32_t mode = WidthMode(f);
  bool changed = false;
  if (N != size) {
    const int32_t D = size - N;
    const bool farSide = q <= 1 ? mode == 3 : mode == 1;
    if (farSide) pos += D;
    else if (mode == 2) pos += D / 2;
    if (q == 2) f->content.x += N - size;
    if (q == 3) f->content.y += N - size;
    size = N;
    changed = true;
  }
  int32_t x = f->x + f->content.x, y = f->y + f->content.y;
  txtStoreOrigin(s, &x, &y);
  const int32_t dy = y - e.top;
  e.left = Clamp16(x);
  e.top = Clamp16(y);
  e.bottom = Clamp16(int64_t{e.bottom} + dy);
  e.right = Clamp16(int64_t{e.left} + f->content.width);
  if (changed) {
    txtSetLineLimits(s, f->content.width - e.marginRight);
    if (view && view->editStore == s) {
      txtLocateSelectionEnd(s, view, SELEND_CARET);
      if (view->selectionMode == 1) txtLocateSelectionEnd(s, view, SELEND_ANCHOR);
    }
  }
  return changed ? 1 : 0;
}

// Vertical alignment of a frame without height fitting: the text placed
// at the top, centre or bottom of the content area or its lines spread.
int32_t AlignVertically(VIEWSTR* view, TEXTSTORESTR* s, TEXTFRAMESTR* f, int32_t entry, int32_t textHeight) {
  const int32_t A = (s->flags & TS_VALIGN) >> 11;
  if (A == 0) return 0;
  LAYOUTENTRYSTR& e = s->layout[entry];
  const int32_t F = f->content.height - f->insets[1] - f->insets[3];
  int32_t T = f->insets[1];
  int32_t extra = 0;
  if (!RoomExhausted()) {
    const int32_t text = textHeight - e.marginTop;
    if (A == 1) T = f->insets[1] + std::max(0, (F - text) / 2);
    else if (A == 2) T = f->insets[1] + std::max(0, F - text);
    else extra = txtVerticalJustifyAdvance(s, F - text);
  }
  if (T == e.marginTop && extra == s->extraAdvance) return 0;
  if (A == 1) {
    // Centred: the margin is settled against the text height it gives.
    const bool spread = s->extraAdvance != 0;
    s->extraAdvance = 0;
    if (spread) RelayoutBusy(s, view);
    f->entry = entry;
    s->flags |= TS_BUSY;
    txtCentreFrameText(view, f);
    s->flags &= ~TS_BUSY;
    return 1;
  }
  e.marginTop = Clamp16(T);
  const int32_t free = extra ? 2 * F : F;
  e.bottom = Clamp16(int64_t{e.top} + T + free + f->insets[3]);
  s->extraAdvance = extra;
  RelayoutBusy(s, view);
  return 1;
}

}  // namespace

// The text's height can depend on the top margin (a wrap around another
// object changes with it), so the margin that centres the text is found
// by laying the store out again until it holds: at most eight passes, each
// starting from the height the last one gave. The last height is kept in
// the frame's fit start size.
int32_t txtCentreFrameText(VIEWSTR* view, TEXTFRAMESTR* f) {
  TEXTSTORESTR* s = f ? f->store : nullptr;
  if (!s || !s->layout || f->entry < 0 || f->entry >= s->entryCount) return 0;
  LAYOUTENTRYSTR& e = s->layout[f->entry];
  const int32_t F = f->content.height - f->insets[1] - f->insets[3];
  int32_t text = 0;
  for (int32_t pass = 0; pass <= 8; ++pass) {
    int32_t h = 0;
    txtMeasureEntryText(s, f->entry, nullptr, &h, 1);
    text = h - e.marginTop;
    const int32_t want = text < F ? f->insets[1] + (F - text) / 2 : f->insets[1];
    if (want == e.marginTop || pass == 8) break;
    e.marginTop = Clamp16(want);
    e.bottom = Clamp16(int64_t{e.top} + F + f->insets[1] + f->insets[3]);
    const bool busy = (s->flags & TS_BUSY) != 0;
    RelayoutBusy(s, view);
    if (busy) s->flags |= TS_BUSY;
  }
  f->fitStartSize = text;
  return 1;
}

int32_t txtFitFrameToText(VIEWSTR* view, TEXTSTORESTR* s, TEXTFRAMESTR* f, int32_t entry, int32_t textHeight) {
  if (!s || !f || !s->layout || entry < 0 || entry >= s->entryCount) return 0;
  bool changed = false;
  if (Fits(WidthMode(f))) changed = FitWidth(view, s, f, entry, &textHeight) != 0;
  if (Fits(HeightMode(f))) changed = txtFitFrameHeight(view, s, f, entry) != 0 || changed;
  else changed = AlignVertically(view, s, f, entry, textHeight) != 0 || changed;
  if (changed) {
    viaCanvas::objRelayoutInlineObjects(s);
    if (DOCUMENTSTR* d = s->document) viaCanvas::objReflowAround(d, f);
    if (view) txtShowCaret(view);
    // The frame's group follows its new size (and its members their rules).
    if ((f->flags & OF_GROUP_MEMBER) && f->previous && s->document)
      viaCanvas::objFitGroupToMembers(s->document, f->previous);
  }
  f->entry = entry;
  return 1;
}

int32_t txtFrameLayoutDone(TEXTSTORESTR* s, VIEWSTR* view) {
  if (!s || (s->flags & TS_BUSY) || (s->flags & TS_KIND) != TS_KIND_FRAME) return 1;
  auto* o = static_cast<OBJECTSTR*>(s->owner);
  if (!o || o->type != OBJ_TEXTFRAME) return 1;
  auto* f = static_cast<TEXTFRAMESTR*>(o);
  if (f->store != s || f->entry != 0) return 1;
  if (!Fits(WidthMode(f)) && !Fits(HeightMode(f)) && !(s->flags & TS_VALIGN)) return 1;
  int32_t h = 0;
  txtMeasureEntryText(s, 0, nullptr, &h, 1);
  s->flags |= TS_BUSY;
  const int32_t ok = txtFitFrameToText(view, s, f, 0, h);
  s->flags &= ~TS_BUSY;
  if (ok) viaCanvas::viewInvalidateObject(view, f);
  return ok;
}

// ---------------------------------------------------------------------------
// New frames

TEXTFRAMESTR* txtCreateFrameObject(DOCUMENTSTR* d, VIEWSTR* view, const RECT* rect, const int16_t* insets,
                                   const int16_t* margins, int32_t page, uint32_t objectFlags, uint16_t fitting,
                                   int32_t paraFormat) {
  if (!d || !rect) return nullptr;
  auto* f = static_cast<TEXTFRAMESTR*>(vpAlloc(d->pools[0], sizeof(TEXTFRAMESTR)));
  if (!f) return nullptr;
  *f = TEXTFRAMESTR{};
  const int64_t askedWidth = int64_t{rect->right} - rect->left;
  const int64_t askedHeight = int64_t{rect->bottom} - rect->top;
  const int32_t width = askedWidth > 0 ? static_cast<int32_t>(std::min<int64_t>(askedWidth, 0x7FFF)) : kNewFrameSide;
  const int32_t height =
      askedHeight > 0 ? static_cast<int32_t>(std::min<int64_t>(askedHeight, 0x7FFF)) : kNewFrameSide;
  f->type = OBJ_TEXTFRAME;
  f->page = -1;
  f->flags = objectFlags;
  f->marginLeft = margins ? margins[0] : 0;
  f->marginTop = margins ? margins[1] : 0;
  f->marginRight = margins ? margins[2] : 0;
  f->marginBottom = margins ? margins[3] : 0;
  f->x = rect->left - f->marginLeft;
  f->y = rect->top - f->marginTop;
  f->width = width + f->marginLeft + f->marginRight;
  f->height = height + f->marginTop + f->marginBottom;
  if (view) {
    f->design = view->design;
    f->block = view->block;
    f->layout = view->layout;
  }
  f->content = OBJROTRECT{f->marginLeft, f->marginTop, width, height};
  f->widthMode = static_cast<uint8_t>(fitting & 0xFF);
  f->heightMode = static_cast<uint8_t>(fitting >> 8);
  // Limits from the document's defaults: navigation number, width limit,
  // minimum width, height limit, minimum height.
  f->attrWords[FRAMEW_NAV] = static_cast<int16_t>(d->frameWords[1]);
  f->attrWords[FRAMEW_WIDTH_LIMIT] = static_cast<int16_t>(d->frameWords[2]);
  f->attrWords[FRAMEW_MIN_WIDTH] = static_cast<int16_t>(d->frameWords[3]);
  f->attrWords[FRAMEW_HEIGHT_LIMIT] = static_cast<int16_t>(d->frameWords[4]);
  f->attrWords[FRAMEW_MIN_HEIGHT] = static_cast<int16_t>(d->frameWords[5]);
  if (d->frameShade) f->border.shade = *d->frameShade;
  for (int i = 0; i < 4; ++i)
    if (d->frameSideLines[i]) f->border.sides[i] = *d->frameSideLines[i];
  if (d->frameAttributes) f->attrs = *d->frameAttributes;
  f->fitStartSize = f->fitStartPos = kNoFit;
  if (askedWidth <= 0) {
    f->widthMode = static_cast<uint8_t>((f->widthMode & ~7) | 1);
    f->attrWords[FRAMEW_WIDTH_LIMIT] = static_cast<int32_t>(std::min<int64_t>(-askedWidth, 0x7FFF));
  }
  if ((objectFlags & OF_TYPE_1000) || askedHeight <= 0) {
    f->heightMode = static_cast<uint8_t>((f->heightMode & ~7) | 1);
    if (askedHeight <= 0) f->attrWords[FRAMEW_HEIGHT_LIMIT] = static_cast<int32_t>(std::min<int64_t>(-askedHeight, 0x7FFF));
  } else if (objectFlags & OF_TYPE_2000) {
    f->heightMode = static_cast<uint8_t>((f->heightMode & ~7) | 3);
  }
  // Text margins: each side's given margin and the width of the border
  // line on that side (insets run left, top, right, bottom; the border's
  // sides top, bottom, left, right); a margin wider than the frame is cut
  // so that both sides keep at least a unit of text between them.
  static const int32_t sideOf[4] = {2, 0, 3, 1};
  for (int i = 0; i < 4; ++i) {
    const int32_t given = insets ? std::max<int16_t>(0, insets[i]) : 0;
    const int32_t line = LineThickness(f->border.sides[sideOf[i]]);
    f->insets[i] = static_cast<int16_t>(std::min<int32_t>(given + line, 0x7FFF));
  }
  auto cut = [](int16_t* a, int16_t* b, int32_t room) {
    if (*a > room - 2) *a = static_cast<int16_t>(std::max(0, room - 2));
    if (*a + *b >= room) *b = static_cast<int16_t>(std::max(0, room - *a - 1));
  };
  cut(&f->insets[0], &f->insets[2], width);
  cut(&f->insets[1], &f->insets[3], height);
  auto* s = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[0], sizeof(TEXTSTORESTR)));
  const RECT area{0, 0, width, height};
  if (!s || !txtInitStore(d, s, TS_KIND_FRAME, &area, 1, f, 0)) {
    vmFree(s);
    vmFree(f);
    return nullptr;
  }
  if (objectFlags & OF_MASTER) s->flags |= TS_MASTER_FRAME;
  // The first paragraph takes the paragraph format asked for, when the
  // document has it.
  if (paraFormat > 0 && paraFormat < d->paraFormats.count && s->first) s->first->paraFormat = static_cast<uint16_t>(paraFormat);
  f->store = s;
  f->page = page;
  txtPlaceFrameText(f, 0);
  txtFormatStore(s, view);
  txtFrameLayoutDone(s, view);
  return f;
}

// ---------------------------------------------------------------------------
// Keyboard navigation

namespace {

bool SameCell(const VIEWSTR* v, const OBJECTSTR* o) {
  return !v || (o->design == v->design && o->block == v->block && o->layout == v->layout);
}

// Whether an object takes part in moves of the direction, and its number.
bool Candidate(const OBJECTSTR* o, int32_t direction, int32_t* number) {
  const bool tab = direction == FRAMEDIR_NEXT || direction == FRAMEDIR_PREVIOUS;
  if (o->type == OBJ_TEXTFRAME) {
    const auto* f = static_cast<const TEXTFRAMESTR*>(o);
    if (!(f->heightMode & (tab ? FRAMEH_TAB : FRAMEH_ARROWS))) return false;
    *number = f->attrWords[FRAMEW_NAV];
    return true;
  }
  if (o->type == OBJ_GROUP) {
    if (!(o->flags & (tab ? 0x2000u : 0x8000u))) return false;
    *number = static_cast<const GROUPSTR*>(o)->valueC;
    return true;
  }
  return false;
}

OBJECTSTR* FirstMember(OBJECTSTR* group) { return static_cast<GROUPSTR*>(group)->firstMember; }

}  // namespace

OBJECTSTR* txtFindAdjacentFrame(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* list, OBJECTSTR* current,
                                OBJECTSTR* reference, int32_t direction) {
  if (!list) return nullptr;
  OBJECTSTR* best = nullptr;
  if (direction == FRAMEDIR_UP || direction == FRAMEDIR_DOWN) {
    for (OBJECTSTR* o = list; o && reference; o = o->next) {
      int32_t n = 0;
      if (o == current || !SameCell(view, o) || !Candidate(o, direction, &n)) continue;
      const bool overlaps = o->x < reference->x + reference->width && reference->x < o->x + o->width;
      const bool placed = direction == FRAMEDIR_UP ? (o->y < reference->y && o->y >= 0) : o->y > reference->y;
      if (!overlaps || !placed) continue;
      if (!best || (direction == FRAMEDIR_UP ? o->y > best->y : o->y < best->y) || (o->y == best->y && o->x < best->x))
        best = o;
    }
  } else {
    // Navigation order: by number, equal numbers in list order. The next
    // (previous) object after the current one in that order; from no
    // current object the first (last). Following the numbers alone would
    // go back and forth between two frames of equal number.
    const bool forward = direction == FRAMEDIR_RIGHT || direction == FRAMEDIR_NEXT;
    int32_t currentNumber = 0, currentIndex = -1;
    if (current) {
      int32_t i = 0;
      for (OBJECTSTR* o = list; o; o = o->next, ++i)
        if (o == current) currentIndex = i;
      if (currentIndex < 0 || !Candidate(current, direction, &currentNumber)) current = nullptr;
    }
    int32_t bestNumber = 0, bestIndex = 0, i = 0;
    for (OBJECTSTR* o = list; o; o = o->next, ++i) {
      int32_t n = 0;
      if (o == current || !SameCell(view, o) || !Candidate(o, direction, &n) || n < 0) continue;
      // (n, i) against the current (number, index) and the best so far.
      auto before = [](int32_t n1, int32_t i1, int32_t n2, int32_t i2) { return n1 < n2 || (n1 == n2 && i1 < i2); };
      if (current && (forward ? !before(currentNumber, currentIndex, n, i) : !before(n, i, currentNumber, currentIndex)))
        continue;
      if (!best || (forward ? before(n, i, bestNumber, bestIndex) : before(bestNumber, bestIndex, n, i))) {
        best = o;
        bestNumber = n;
        bestIndex = i;
      }
    }
  }
  if (best && best->type == OBJ_GROUP)
    return txtFindAdjacentFrame(d, view, FirstMember(best), nullptr, reference, direction);
  if (!best && current && (current->flags & OF_GROUP_MEMBER) && current->previous) {
    // Out of the group: go on in the list that holds it (an outer group's
    // members for a nested group).
    OBJECTSTR* group = current->previous;
    if (group->type == OBJ_GROUP)
      if (OBJECTSTR* holder = txtObjectListOf(d, group))
        return txtFindAdjacentFrame(d, view, holder, group, reference, direction);
  }
  return best;
}

namespace {

// The outermost group holding a member (the object itself when it is in a
// page list). A member's previous link is its group.
OBJECTSTR* Outermost(OBJECTSTR* o) {
  for (int32_t depth = 0; o && (o->flags & OF_GROUP_MEMBER) && depth < 64; ++depth) o = o->previous;
  return o && !(o->flags & OF_GROUP_MEMBER) ? o : nullptr;
}

}  // namespace

OBJECTSTR* txtObjectListOf(DOCUMENTSTR* d, OBJECTSTR* o) {
  if (!d || !o) return nullptr;
  if (o->flags & OF_GROUP_MEMBER) {
    OBJECTSTR* group = o->previous;
    return group && group->type == OBJ_GROUP ? FirstMember(group) : nullptr;
  }
  return o->page >= 0 && o->page < d->pageCount ? d->pages[o->page].firstObject : nullptr;
}

OBJECTSTR* txtTopObjectListOf(DOCUMENTSTR* d, OBJECTSTR* o) { return txtObjectListOf(d, Outermost(o)); }

OBJECTSTR* txtFirstLastInOrder(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* list, OBJECTSTR* reference,
                               int32_t direction) {
  return txtFindAdjacentFrame(d, view, list, nullptr, reference, direction);
}

int32_t txtMoveToAdjacentFrame(DOCUMENTSTR* d, VIEWSTR* view, TEXTFRAMESTR* frame, int32_t direction) {
  if (!d || !view || !frame) return 0;
  OBJECTSTR* list = txtObjectListOf(d, frame);
  if (!list) return 0;
  // Searched from the frame's own list: out of its group, the search goes
  // on in the list that holds the group.
  OBJECTSTR* target = txtFindAdjacentFrame(d, view, list, frame, frame, direction);
  if (!target && (direction == FRAMEDIR_NEXT || direction == FRAMEDIR_PREVIOUS)) {
    // Wrap: the first (last) frame of the page in navigation order.
    target = txtFirstLastInOrder(d, view, txtTopObjectListOf(d, frame), frame, direction);
  }
  if (!target || target->type != OBJ_TEXTFRAME) return 0;
  return txtFrameEnterText(view, target, direction);
}

namespace {

constexpr uint32_t kMsgKey = 1125;  // the window library's key-down notification
constexpr uint32_t kHandled = 0x10000;

// The view's own handler; without the document windows the text engine's
// part of it (the caret moves and typing). Only the arrows and the typed
// tab come here.
uint32_t ViewHandles(DOCUMENTSTR* d, VIEWSTR* view, uint32_t message, WPARAM first, LPARAM second) {
  uint32_t answer = 0;
  if (docViewMessage(d, view, message, first, second, &answer)) return answer;
  if (message == WM_CHAR) return kHandled | (txtHandleChar(view, static_cast<GXCHAR>(first)) ? 1u : 0u);
  const uint32_t word = static_cast<uint32_t>(second) >> 16;
  if (word & 0x400) return 0;  // Alt
  const int32_t moved = txtCaretMoveKey(view, static_cast<int32_t>(word & 0xFF), (word & 0x100) ? 1 : 0,
                                        (word & 0x200) ? 1 : 0);
  return kHandled | (moved ? 1u : 0u);
}

}  // namespace

uint32_t txtFrameKeyHook(DOCUMENTSTR* d, VIEWSTR* view, TEXTFRAMESTR* f, uint32_t message, WPARAM first,
                         LPARAM second) {
  if (!view || !f || f->type != OBJ_TEXTFRAME || view->toolMode < 1 || view->toolMode > 4) return 0;
  // Only the frame whose text is being edited: a frame chosen as a whole
  // takes the object tools' keys.
  if (view->editStore != f->store || view->selectionMode == 3) return 0;
  if (!d) d = view->document;
  if (!d) return 0;
  if (message == WM_CHAR) {
    // The tab character that follows a Tab key which moved between frames.
    return first == 9 && (f->heightMode & FRAMEH_TAB) ? kHandled : 0;
  }
  if (message != kMsgKey) return 0;
  const uint32_t word = static_cast<uint32_t>(second) >> 16;
  const int32_t key = static_cast<int32_t>(word & 0xFF);
  const bool shift = (word & 0x100) != 0, ctrl = (word & 0x200) != 0, alt = (word & 0x400) != 0;
  if (key == 0x09 && !alt && (f->heightMode & FRAMEH_TAB)) {
    if (ctrl) ViewHandles(d, view, WM_CHAR, 9, 0);  // Ctrl+Tab types a tab
    else txtMoveToAdjacentFrame(d, view, f, shift ? FRAMEDIR_PREVIOUS : FRAMEDIR_NEXT);
    return kHandled;
  }
  if (key >= 0x25 && key <= 0x28) {
    // The caret moves inside the text first; only when it cannot (at the
    // text's edge in that direction) and Shift is not held does it go to
    // the neighbouring frame: left and right in navigation order, up and
    // down to the frame above or below.
    static const int32_t kDirections[4] = {FRAMEDIR_LEFT, FRAMEDIR_UP, FRAMEDIR_RIGHT, FRAMEDIR_DOWN};
    const uint32_t answer = ViewHandles(d, view, message, first, second);
    if ((answer & 0xFFFF) == 0 && !shift && (f->heightMode & FRAMEH_ARROWS))
      txtMoveToAdjacentFrame(d, view, f, kDirections[key - 0x25]);
    return kHandled;
  }
  return 0;
}
