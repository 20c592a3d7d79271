// Checks and geometry of hand-made stocks shared by the custom stock editor
// and the stock wizard: the sheet and label checks with their messages,
// safe file names, label chains and turning a sheet.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "doc/layoutset.h"
#include "gxmemman/strings.h"
#include "stocks/customstock.h"
#include "gxwin/dlgitems.h"

namespace {

constexpr uint16_t kSpan = 0x0100, kRotated90 = 0x0400, kHidden = 0x0800, kNoLabels = 0x0200, kStaggered = 0x4000,
                   kRotated180 = 0x8000;
constexpr int32_t kMaxChain = 64;  // a chain longer than this is a loop

// Items may lie inside larger records, so the step is in bytes, not in LABELPARTSTR units. Nothing
// is bounds-checked here: callers keep i within sheet->items.
const LABELPARTSTR* Item(const LABELPARTSTR* items, int32_t i, int32_t stride) {
  return reinterpret_cast<const LABELPARTSTR*>(reinterpret_cast<const uint8_t*>(items) +
                                               static_cast<size_t>(i) * static_cast<size_t>(stride));
}
LABELPARTSTR* Item(LABELPARTSTR* items, int32_t i, int32_t stride) {
  return reinterpret_cast<LABELPARTSTR*>(reinterpret_cast<uint8_t*>(items) +
                                         static_cast<size_t>(i) * static_cast<size_t>(stride));
}

// The label's extent as it lies on the sheet.
void Extent(const LABELPARTSTR* p, int64_t* w, int64_t* h) {
  *w = (p->flags & kRotated90) ? p->height : p->width;
  *h = (p->flags & kRotated90) ? p->width : p->height;
}

// Records the problem and returns true, so that a check can report and stop in one return
// statement.
bool Found(CUSTOMCHECKSTR* c, uint32_t message, int32_t block, int32_t field) {
  c->message = message;
  c->block = block;
  c->field = field;
  return true;
}

bool CheckSheet(CUSTOMCHECKSTR* c) {
  const SHEETLAYOUTSTR* s = c->sheet;
  if (s->sheets < 1 || s->sheets > STK_MAX_SHEETS) return Found(c, STK_MSG_PARTS, 0, STK_FIELD_SHEETS);
  if (s->pageWidth < STK_MIN_SIDE) return Found(c, STK_MSG_PAGE_SMALL, 0, STK_FIELD_PAGE_WIDTH);
  if (s->pageHeight < STK_MIN_SIDE) return Found(c, STK_MSG_PAGE_SMALL, 0, STK_FIELD_PAGE_HEIGHT);
  return false;
}

// Looks only at the items that stand for blocks, the first min(blocks, items). Grids reached
// through next links come after them and are covered by the loop in stkCheckReadSheet.
bool CheckSizes(CUSTOMCHECKSTR* c) {
  const SHEETLAYOUTSTR* s = c->sheet;
  const int32_t parts = static_cast<int32_t>(std::min<uint32_t>(s->blocks, s->items));
  for (int32_t i = 0; i < parts; ++i) {
    const LABELPARTSTR* p = Item(c->items, i, c->stride);
    if (p->width < STK_MIN_SIDE || p->height < STK_MIN_SIDE) {
      // The message's %s needs the limit as text, so it is written before Found; 32 is the size of
      // c->text.
      gxFormatFixedDim(STK_MIN_SIDE, 1200, 3, 0, c->text, 32);
      return Found(c, STK_MSG_TOO_SMALL, i + 1, p->width < STK_MIN_SIDE ? STK_FIELD_WIDTH : STK_FIELD_HEIGHT);
    }
    int64_t w = 0, h = 0;
    // The page test needs the size as it lies on the sheet: a label 300 wide and 200 high with
    // kRotated90 takes 200 across. Origin and grid are not considered, just one label against the
    // page.
    Extent(p, &w, &h);
    if (s->pageWidth < w || s->pageHeight < h) return Found(c, STK_MSG_OUTSIDE, i + 1, STK_FIELD_WIDTH);
  }
  return false;
}

// Walks all items, chained grids included, since each grid has steps of its own.
bool CheckSpacing(CUSTOMCHECKSTR* c) {
  const SHEETLAYOUTSTR* s = c->sheet;
  const int32_t n = static_cast<int32_t>(s->items);
  for (int32_t i = 0; i < n; ++i) {
    const LABELPARTSTR* p = Item(c->items, i, c->stride);
    int64_t w = 0, h = 0;
    Extent(p, &w, &h);
    bool overlap;
    // With kSpan a step is the whole width or height of the grid, so 3 columns of 200 need a stepX
    // of at least 600. Otherwise it is the gap between neighbours, where only a negative value
    // overlaps; staggered grids without kSpan are not tested. A single column or row has no
    // neighbour, so its step is ignored.
    if (p->flags & kSpan)
      overlap = (p->columns > 1 && p->stepX < w * p->columns) || (p->rows > 1 && p->stepY < h * p->rows);
    else
      overlap = !(p->flags & kStaggered) && ((p->columns > 1 && p->stepX < 0) || (p->rows > 1 && p->stepY < 0));
    if (overlap) return Found(c, STK_MSG_OVERLAP, i + 1, STK_FIELD_STEP);
  }
  return false;
}

}  // namespace

// Unusable arguments give 0 before the result fields are cleared, so these are meaningful only
// after a 1. Sheet, sizes and spacing run in that order and the first problem ends the check.
int32_t stkCheckCustomSheet(CUSTOMCHECKSTR* c) {
  if (!c || !c->sheet || (!c->items && c->sheet->items > 0) || c->stride < static_cast<int32_t>(sizeof(LABELPARTSTR)))
    return 0;
  c->message = 0;
  c->block = 0;
  c->text[0] = 0;
  c->field = STK_FIELD_NONE;
  if (c->checkSheet && CheckSheet(c)) return 1;
  if (c->checkSizes && CheckSizes(c)) return 1;
  if (c->checkSpacing && CheckSpacing(c)) return 1;
  return 0;
}

uint32_t stkEditorHelpTopic(uint32_t message) {
  // Pairs of message id and help topic: STK_MSG_OUTSIDE (1497), for instance, opens topic 1465.
  static const uint32_t kTopics[][2] = {{1492, 1464}, {1493, 1468}, {1494, 1467}, {1495, 1469}, {1496, 1466},
                                        {1497, 1465}, {1505, 1470}, {1506, 1471}, {1514, 1472}};
  for (const auto& t : kTopics)
    if (t[0] == message) return t[1];
  return 0;
}

// Expands the format by hand instead of through printf, so a format with more or other
// placeholders than expected cannot read arguments that were not passed.
std::u16string stkEditorMessageText(uint32_t message, int32_t first, const char16_t* second, const char16_t* third) {
  char16_t format[256] = {0};
  gxLoadString(gxGetAppRes(), message, format, 256);
  // The formats carry at most a %ld (the block) and %s texts, in order.
  std::u16string text;
  const char16_t* texts[2] = {second ? second : u"", third ? third : u""};
  int32_t used = 0;
  // The limit is tested before each format character, but an inserted number or text can still
  // overshoot it; the resize after the loop cuts the result to 255 units.
  for (const char16_t* p = format; *p && text.size() < 255; ++p) {
    if (*p != u'%') {
      text.push_back(*p);
      continue;
    }
    // Skips the length letters, so %d and %ld are treated alike.
    const char16_t* q = p + 1;
    while (*q == u'l') ++q;
    if (*q == u'd') {
      const std::string n = std::to_string(first);
      text.append(n.begin(), n.end());
      p = q;
    } else if (*q == u's') {
      // A third or later %s expands to nothing.
      text += used < 2 ? texts[used] : u"";
      ++used;
      p = q;
    } else if (*q == u'%') {
      text.push_back(u'%');
      p = q;
    } else {
      // An unknown placeholder stays as written: p is not moved past it, so the letters after the
      // % are copied by the next passes.
      text.push_back(*p);
    }
  }
  if (text.size() > 255) text.resize(255);
  return text;
}

int32_t stkEditorMessage(HWND owner, uint32_t style, uint32_t message, int32_t first, const char16_t* second,
                         const char16_t* third) {
  char16_t caption[128] = {0};
  gxLoadString(gxGetAppRes(), STK_STR_EDITOR_CAPTION, caption, 128);
  const std::u16string text = stkEditorMessageText(message, first, second, third);
  return gxMessageBoxHelp(owner, text.c_str(), caption, style, stkEditorHelpTopic(message));
}

int32_t stkCheckReadSheet(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, std::u16string* why) {
  // Filled by position, so the order must follow the fields of CUSTOMCHECKSTR. The sheet and size
  // checks are on; spacing is off, so overlapping designs do not reject a file.
  CUSTOMCHECKSTR c{sheet, items, static_cast<int32_t>(sizeof(LABELPARTSTR)), 1, 1, 0, 0, 0, {}, 0};
  if (stkCheckCustomSheet(&c)) {
    if (why) *why = stkEditorMessageText(c.message, c.block, c.text, nullptr);
    return 1;
  }
  // The chained grids of a part hold labels of the part's kind: the same
  // smallest side.
  for (uint32_t i = 0; sheet && items && i < sheet->items; ++i) {
    if (items[i].width >= STK_MIN_SIDE && items[i].height >= STK_MIN_SIDE) continue;
    char16_t least[32] = {0};
    gxFormatFixedDim(STK_MIN_SIDE, 1200, 3, 0, least, 32);
    if (why) *why = stkEditorMessageText(STK_MSG_TOO_SMALL, static_cast<int32_t>(i) + 1, least, nullptr);
    return 1;
  }
  return 0;
}

// The digit keeps different characters distinct: "a?b" becomes "a 4b" and "a*b" becomes "a 3b".
// The suffix is appended as it is, without replacement.
void stkSafeFileName(char16_t* out, int32_t capacity, const char16_t* name, const char16_t* suffix) {
  if (!out || capacity < 1) return;
  static const char16_t kUnsafe[] = u"\\/:*?<>|\"'";
  std::u16string s;
  for (const char16_t* p = name ? name : u""; *p; ++p) {
    // The length 10 leaves out the terminating null and keeps every place a single digit.
    const char16_t* at = std::char_traits<char16_t>::find(kUnsafe, 10, *p);
    if (at) {
      s.push_back(u' ');
      s.push_back(static_cast<char16_t>(u'0' + (at - kUnsafe)));
    } else {
      s.push_back(*p);
    }
  }
  if (suffix) s += suffix;
  gxCopyString(out, s.c_str(), capacity);
}

// Follows next links until one is 0 or negative, points outside the items, or 64 items are
// counted. A part whose links run 1, 4, 5 gives 3; a bad start gives 0.
int32_t stkChainLength(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride) {
  if (!sheet || !items || item < 0 || item >= static_cast<int32_t>(sheet->items)) return 0;
  int32_t n = 0;
  for (int32_t i = item; i >= 0 && i < static_cast<int32_t>(sheet->items) && n < kMaxChain;) {
    ++n;
    const int32_t next = Item(items, i, stride)->next;
    if (next <= 0) break;
    i = next;
  }
  return n;
}

// The result is a place in the chain, not an item index. Hidden grids take a place but hold no
// labels: with a 2 by 3 grid, a hidden one and a 4 by 1 grid, label 7 is past the first 6 and
// gives position 2.
int32_t stkLabelGridIndex(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                          int32_t label) {
  if (!sheet || !items || item < 0 || label < 0) return -1;
  int32_t position = 0, seen = 0;
  for (int32_t i = item; i >= 0 && i < static_cast<int32_t>(sheet->items) && position < kMaxChain; ++position) {
    const LABELPARTSTR* p = Item(items, i, stride);
    if (!(p->flags & (kNoLabels | kHidden))) {
      // Negative counts are taken as 0, so that a bad grid cannot lower the running total.
      const int32_t here = std::max<int32_t>(p->columns, 0) * std::max<int32_t>(p->rows, 0);
      if (label < seen + here) return position;
      seen += here;
    }
    if (p->next <= 0) break;
    i = p->next;
  }
  return -1;
}

void stkTurnSheet(const SHEETLAYOUTSTR* sheet, LABELPARTSTR* items, int32_t stride) {
  if (!sheet || !items) return;
  const int64_t W = sheet->pageWidth, H = sheet->pageHeight;
  // Results are held at the 16-bit limits, since a plain cast would wrap a large value to the
  // other side of the page.
  auto clamp16 = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
  for (int32_t i = 0; i < static_cast<int32_t>(sheet->items); ++i) {
    LABELPARTSTR* p = Item(items, i, stride);
    // After the turn the last row comes first. With an odd row count that row is unshifted, so the
    // others now shift the opposite way and stepX changes sign. For 3 rows of 2 columns, origin
    // 50, stepX 100 and width 150 on a page of 1000, the new origin is 1000 - 50 - 200 - 150 = 600
    // and stepX is -100.
    if (p->flags & kStaggered) {
      const int64_t s = std::abs(static_cast<int64_t>(p->stepX));
      if (p->rows % 2) {
        p->stepX = clamp16(-p->stepX);
        p->originX = clamp16(W - p->originX - (2LL * p->columns - 2) * s - p->width);
      } else {
        // With an even row count the last row is a shifted one, one step further out, and the
        // shift keeps its direction.
        p->originX = clamp16(W - p->originX - (2LL * p->columns - 1) * s - p->width);
      }
      p->originY = clamp16(H - p->originY - (p->rows - 1LL) * p->stepY - p->height);
    } else {
      // Here the steps serve as the whole extent of the grid: origin 100 and stepX 600 on a page
      // of 1000 give 1000 - 100 - 600 = 300.
      p->originX = clamp16(W - p->originX - p->stepX);
      p->originY = clamp16(H - p->originY - p->stepY);
    }
    // Toggled rather than set, so a second turn brings the flag back.
    p->flags ^= kRotated180;
  }
}
