// The custom stock editor (Page Setup): the geometry of a layout's stock
// edited part by part and grid by grid, checked, embedded in the document
// and installed in the layout; saved as a user template on request.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/strings.h"
#include "gxmemman/findfile.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "stocks/catalogues.h"
#include "stocks/customstock.h"
#include "stocks/layoutgeom.h"
#include "stocks/sheetpreview.h"
#include "stocks/stocks.h"
#include "gxwin/dlgitems.h"

namespace {

// Bits of a grid's flags. stkEditorApplyPage sets exactly one of kSpan and kStaggered, and clears
// kHidden on the grid it edits.
constexpr uint16_t kSpan = 0x0100, kRotated90 = 0x0400, kHidden = 0x0800, kRound = 0x2000, kStaggered = 0x4000,
                   kRotated180 = 0x8000;
// The geometry records sit inside larger items, so a callee given Geo(s, 0) needs this byte
// distance to step from one record to the next.
constexpr int32_t kStride = static_cast<int32_t>(sizeof(CUSTOMSTOCKITEM));
// Upper limit on how often a dialog is shown again after input that was refused.
constexpr int32_t kTries = 16;
constexpr int32_t IDYES_ = 6;

// Everything one run of the editor shares between its dialog procedures, the preview callback and
// the final embedding. The dialog reaches it through a raw pointer, so it must stay in place until
// the dialog is closed. The stock, the dialog items and the drawing objects are freed by
// stkEditCustomStock, not by a destructor.
struct CUSTOMEDITSTR {
  LAYOUTSETSTR* set = nullptr;
  int32_t layout = 0;
  CUSTOMSTOCKSTR stock{};
  // For each part, the position in its chain of the grid last shown; -1 until the part's page is
  // first filled.
  int32_t grid[STK_MAX_ITEMS];
  int32_t page = 0;
  std::vector<std::u16string> partNames, gridTexts;
  // Pointers into partNames and gridTexts, handed to the dialog lists. Changing either string
  // vector makes them stale, so they are rebuilt together.
  std::vector<const char16_t*> partList, gridList;
  // The grid caption's first text, kept as a pattern because the caption itself is overwritten at
  // each fill.
  char16_t gridFormat[128] = {0};
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  HWND owner{};
  int32_t saved = 0;  // user templates written while the editor ran
  // This brush and the pens and brushes below are made on first use by stkEditorLabelColours and
  // stay null if the preview never needed them.
  HBRUSH yellow = nullptr;  // the current grid's fill in the preview
  // Outlines in the preview: the shown part's (blue), the other parts'
  // (light grey).
  HPEN shownPen = nullptr, otherPen = nullptr;
  HBRUSH shownFrame = nullptr, otherFrame = nullptr;
  std::u16string name;      // the name field's first text
};

LABELPARTSTR* Geo(CUSTOMEDITSTR* s, int32_t i) { return &s->stock.items[i].geometry; }
// The first items of the stock are the parts themselves, one per block; the further grids of their
// chains are reached through next. ItemCount covers both kinds.
int32_t Parts(const CUSTOMEDITSTR* s) { return static_cast<int32_t>(s->stock.layout.blocks); }
int32_t ItemCount(const CUSTOMEDITSTR* s) { return static_cast<int32_t>(s->stock.layout.items); }

// The item at position grid of part's chain (the part itself at 0); -1.
int32_t ChainItem(CUSTOMEDITSTR* s, int32_t part, int32_t grid) {
  int32_t i = part;
  // A next of 0 or less ends the chain, which works because item 0 is the head of part 0 and so
  // never a follower. With part 0 linked to item 3 and item 3 to 0, grid 0 gives item 0, grid 1
  // gives item 3 and grid 2 gives -1. The part number itself is not checked here.
  for (int32_t k = 0; k < grid; ++k) {
    const int32_t next = Geo(s, i)->next;
    if (next <= 0 || next >= ItemCount(s)) return -1;
    i = next;
  }
  return i;
}

int32_t Value(const CUSTOMEDITSTR* s, int32_t item) { return static_cast<int32_t>(s->items[item].value); }
// The comparison must come before the value is stored. mark flags the item as changed even when
// the value is the same, for when a whole page is shown anew.
void Set(CUSTOMEDITSTR* s, int32_t item, int64_t v, bool mark) {
  if (s->items[item].value != v || mark) s->items[item].flags |= GXDLG_CHANGED;
  s->items[item].value = v;
}
void Enable(CUSTOMEDITSTR* s, int32_t item, bool on) {
  if (on) s->items[item].flags &= ~GXDLG_DISABLED;
  else s->items[item].flags |= GXDLG_DISABLED;
}
// Writes into the item's own buffer, bounded by its textSize; an item without a buffer is left
// alone.
void SetText(GXGENDIALOGSTR* it, const std::u16string& text) {
  if (it->text && it->textSize > 0) gxCopyString(it->text, text.c_str(), it->textSize);
}

// The first %d takes a and any later one takes b; other text, including other % forms, is copied
// as it stands. "Grid %d of %d" with 2 and 3 gives "Grid 2 of 3".
std::u16string Format2(const char16_t* format, int32_t a, int32_t b) {
  std::u16string out;
  int32_t used = 0;
  for (const char16_t* p = format; *p; ++p) {
    if (p[0] == u'%' && p[1] == u'd') {
      const std::string n = std::to_string(used++ == 0 ? a : b);
      out.append(n.begin(), n.end());
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

// The grid list of the current page and its caption.
void stkEditorFillGrids(CUSTOMEDITSTR* s, int32_t part, int32_t grid) {
  GXGENDIALOGSTR* caption = &s->items[STK_EDIT_GRID_CAPTION];
  // Must be saved before the caption is rewritten below, or the next fill would find "Grid 1 of 3"
  // with no places left for the numbers.
  if (!s->gridFormat[0]) gxCopyString(s->gridFormat, caption->text ? caption->text : u"Grid %d of %d", 128);
  const int32_t n = std::max(1, stkChainLength(&s->stock.layout, Geo(s, 0), part, kStride));
  s->gridTexts.clear();
  s->gridList.clear();
  for (int32_t c = 1; c <= n; ++c) s->gridTexts.push_back(Format2(s->gridFormat, c, n));
  // The pointers are taken in a second pass, once gridTexts is complete: growing the vector may
  // move the strings and leave earlier pointers dangling.
  for (const std::u16string& t : s->gridTexts) s->gridList.push_back(t.c_str());
  GXGENDIALOGSTR* list = &s->items[STK_EDIT_GRID];
  // Set again at each fill, since refilling gridList may have moved its storage.
  list->entries = s->gridList.data();
  list->entryCount = n;
  // The list's value counts from 0 while the texts count from 1: three grids give the range 0 to 2
  // and the texts 1 to 3.
  list->lower = 0;
  list->upper = n - 1;
  SetText(caption, Format2(s->gridFormat, grid + 1, n));
}

}  // namespace

// Picks the string number of a control's help line. For controls 40 to 43, 49 and 50 the staggered
// setting selects another text, so 49 gives 1577 normally and 1579 when staggered; a control not
// listed gets 1581.
uint32_t stkEditorHelpString(int32_t control, int32_t staggered) {
  switch (control) {
    case 44: return 1564;
    case 45: return 1565;
    case 53: return 1566;
    case 54: return 1567;
    case 40:
    case 41: return staggered ? 1571 : 1570;
    case 42:
    case 43: return staggered ? 1573 : 1572;
    case 46: return 1574;
    case 47: return 1575;
    case 48: return 1576;
    case 49: return staggered ? 1579 : 1577;
    case 50: return staggered ? 1580 : 1578;
    default: return 1581;
  }
}

namespace {

void stkEditorHelpText(CUSTOMEDITSTR* s, int32_t item) {
  char16_t text[256] = {0};
  // item is an index into the dialog's items, while the help strings go by control number, hence
  // the translation through the item.
  gxLoadString(gxGetAppRes(), stkEditorHelpString(s->items[item].control, Value(s, STK_EDIT_STAGGERED) != 0), text,
               256);
  SetText(&s->items[STK_EDIT_HELP], text);
}

// Shows part `part` (the current page when negative) with grid `grid` (the
// part's current grid when negative).
void stkEditorFillPage(CUSTOMEDITSTR* s, int32_t part, int32_t grid, bool markAll) {
  if (part < 0) part = s->page;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  part = std::clamp(part, 0, std::max(Parts(s) - 1, 0));
  s->page = part;
  if (grid < 0) grid = std::max(s->grid[part], 0);
  // A grid position beyond the end of the chain falls back to the part's own first grid.
  int32_t at = ChainItem(s, part, grid);
  if (at < 0) {
    grid = 0;
    at = part;
  }
  s->grid[part] = grid;
  // p is the head of the chain and supplies size, bleed and hole; g is the picked grid and
  // supplies counts, origin, steps and rotation. At grid 0 both are the same record.
  LABELPARTSTR* p = Geo(s, part);
  LABELPARTSTR* g = Geo(s, at);
  Set(s, STK_EDIT_PART, part, markAll);
  Set(s, STK_EDIT_WIDTH, p->width, markAll);
  Set(s, STK_EDIT_HEIGHT, p->height, markAll);
  // One signed field stands for two stored values: a positive offset is shown as its negative,
  // otherwise the margin is shown. An offsetX of 30 appears as -30, and stkEditorApplyPage turns
  // -30 back into offsetX 30 with marginX 0.
  Set(s, STK_EDIT_HBLEED, p->offsetX > 0 ? -p->offsetX : p->marginX, markAll);
  Set(s, STK_EDIT_VBLEED, p->offsetY > 0 ? -p->offsetY : p->marginY, markAll);
  Set(s, STK_EDIT_COLUMNS, g->columns, markAll);
  Set(s, STK_EDIT_ROWS, g->rows, markAll);
  // Staggering is offered only for a single row or a single column. A grid of 3 columns by 2 rows
  // loses the flag here, so filling the page can change the stock, and the flag must be read after
  // this point.
  if (g->columns < 2 || g->rows < 2) {
    Enable(s, STK_EDIT_STAGGERED, true);
  } else {
    g->flags &= static_cast<uint16_t>(~kStaggered);
    Enable(s, STK_EDIT_STAGGERED, false);
  }
  Set(s, STK_EDIT_HOLE, p->holeSize > 0 ? p->holeSize : 0, markAll);
  Set(s, STK_EDIT_HOLE_BLEED, p->holeSize > 0 ? p->holeBleed : 0, markAll);
  Enable(s, STK_EDIT_HOLE_BLEED, p->holeSize > 0);
  const bool staggered = (g->flags & kStaggered) != 0;
  Set(s, STK_EDIT_STAGGERED, staggered ? 1 : 0, markAll);
  Set(s, STK_EDIT_ORIGIN_X, g->originX, markAll);
  Set(s, STK_EDIT_ORIGIN_Y, g->originY, markAll);
  Set(s, STK_EDIT_STEP_X, g->stepX, markAll);
  Set(s, STK_EDIT_STEP_Y, g->stepY, markAll);
  // A staggered run may grow in one direction only: with 4 columns and 1 row the columns stay
  // editable and the rows are locked. Both steps apply to such a run, whereas a plain grid needs a
  // step only in a direction that has more than one label.
  if (staggered) {
    Enable(s, STK_EDIT_COLUMNS, g->rows == 1);
    Enable(s, STK_EDIT_ROWS, g->columns == 1);
    Enable(s, STK_EDIT_STEP_X, g->columns > 1 || g->rows > 1);
    Enable(s, STK_EDIT_STEP_Y, g->columns > 1 || g->rows > 1);
  } else {
    Enable(s, STK_EDIT_COLUMNS, true);
    Enable(s, STK_EDIT_ROWS, true);
    Enable(s, STK_EDIT_STEP_X, g->columns > 1);
    Enable(s, STK_EDIT_STEP_Y, g->rows > 1);
  }
  // The two flags become the bits of a choice from 0 to 3: 1 for the first, 2 for the second, 3
  // for both. stkEditorApplyPage splits the value the same way.
  const int32_t rotation = ((g->flags & kRotated90) ? 1 : 0) | ((g->flags & kRotated180) ? 2 : 0);
  Set(s, STK_EDIT_ROTATION, rotation, markAll);
  // The list gets its texts and range first, so that the grid number set next falls within them.
  stkEditorFillGrids(s, part, grid);
  Set(s, STK_EDIT_GRID, grid, markAll);
}

// Takes the page's fields into the part and its picked grid.
void stkEditorApplyPage(CUSTOMEDITSTR* s, int32_t changedItem) {
  const int32_t part = s->page, grid = std::max(s->grid[part], 0);
  const int32_t at = ChainItem(s, part, grid);
  if (at < 0) return;
  LABELPARTSTR* p = Geo(s, part);
  LABELPARTSTR* g = Geo(s, at);
  // Copies of both records, compared at the end to tell whether the page has to be filled again.
  const LABELPARTSTR before = *g, partBefore = *p;
  // The geometry is stored in 16 bits; a value outside that range is held at its limit, so 40000
  // becomes 32767 rather than wrapping to a negative number.
  auto i16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  int32_t width = Value(s, STK_EDIT_WIDTH), height = Value(s, STK_EDIT_HEIGHT);
  // The side that differs from the stored one is the one just edited. On a round label of 300, a
  // width of 400 makes the height 400 too; if both differ, the width wins.
  if (p->flags & kRound) {
    // A round label stays round: the other side follows the one changed.
    if (width != p->width) {
      height = width;
      Set(s, STK_EDIT_HEIGHT, height, true);
    } else if (height != p->height) {
      width = height;
      Set(s, STK_EDIT_WIDTH, width, true);
    }
  }
  const int32_t hb = Value(s, STK_EDIT_HBLEED), vb = Value(s, STK_EDIT_VBLEED);
  const int32_t hole = Value(s, STK_EDIT_HOLE);
  // Size, bleed and centre hole belong to the part: every grid of its
  // chain takes them.
  for (int32_t k = 0, i = part; k < static_cast<int32_t>(STK_MAX_ITEMS) && i >= 0 && i < ItemCount(s); ++k) {
    LABELPARTSTR* c = Geo(s, i);
    c->width = i16(width);
    c->height = i16(height);
    // The inverse of the signed field shown by stkEditorFillPage: one of offset and margin takes
    // the amount and the other becomes 0, so the two are never both set from here.
    c->offsetX = i16(hb < 0 ? -hb : 0);
    c->marginX = i16(hb < 0 ? 0 : hb);
    c->offsetY = i16(vb < 0 ? -vb : 0);
    c->marginY = i16(vb < 0 ? 0 : vb);
    // A hole below 1 means no hole, and its bleed is then cleared with it.
    c->holeSize = i16(hole < 1 ? 0 : hole);
    c->holeBleed = i16(hole < 1 ? 0 : Value(s, STK_EDIT_HOLE_BLEED));
    // The chain ends here as in ChainItem; the loop's count of STK_MAX_ITEMS also stops a chain
    // that links back to itself.
    if (c->next <= 0) break;
    i = c->next;
  }
  Enable(s, STK_EDIT_HOLE_BLEED, hole >= 1);
  // From here on the values go to the picked grid alone, unlike the size, bleed and hole above.
  g->columns = i16(Value(s, STK_EDIT_COLUMNS));
  g->rows = i16(Value(s, STK_EDIT_ROWS));
  // The counts must be stored already, because they decide which steps are taken and which step
  // fields are enabled.
  if (Value(s, STK_EDIT_STAGGERED)) {
    g->flags = static_cast<uint16_t>((g->flags & ~kSpan) | kStaggered);
    if (g->columns >= 1) g->stepX = i16(Value(s, STK_EDIT_STEP_X));
    if (g->rows >= 1) g->stepY = i16(Value(s, STK_EDIT_STEP_Y));
    Enable(s, STK_EDIT_STEP_X, g->columns >= 1);
    Enable(s, STK_EDIT_STEP_Y, g->rows >= 1);
  } else {
    g->flags = static_cast<uint16_t>((g->flags & ~kStaggered) | kSpan);
    // With a single column or row the step has no use, so the stored one is kept instead of being
    // replaced by the field's value.
    if (g->columns >= 2) g->stepX = i16(Value(s, STK_EDIT_STEP_X));
    if (g->rows > 1) g->stepY = i16(Value(s, STK_EDIT_STEP_Y));
    Enable(s, STK_EDIT_STEP_X, g->columns >= 2);
    Enable(s, STK_EDIT_STEP_Y, g->rows >= 2 && g->columns >= 1 && !(g->flags & kHidden));
  }
  g->originX = i16(Value(s, STK_EDIT_ORIGIN_X));
  g->originY = i16(Value(s, STK_EDIT_ORIGIN_Y));
  const int32_t rotation = Value(s, STK_EDIT_ROTATION);
  g->flags = static_cast<uint16_t>((g->flags & ~(kRotated90 | kRotated180)) | ((rotation & 1) ? kRotated90 : 0) |
                                   ((rotation & 2) ? kRotated180 : 0));
  // A new count changes which fields are enabled and whether staggering is allowed, so the page is
  // filled again even if the record ends up the same.
  bool refill = changedItem == STK_EDIT_COLUMNS || changedItem == STK_EDIT_ROWS;
  // Editing a hidden grid brings it back into view. This has to follow the test of kHidden for the
  // vertical step above; the refill then sets that field by the usual rules.
  if (g->flags & kHidden) {
    g->flags &= static_cast<uint16_t>(~kHidden);
    refill = true;
  }
  // Filling from the stored records shows what was really kept, such as a count held at 32767.
  // Without markAll, only fields whose value differs are newly flagged.
  if (refill || std::memcmp(&before, g, sizeof before) != 0 || std::memcmp(&partBefore, p, sizeof *p) != 0)
    stkEditorFillPage(s, part, grid, false);
}

// The stock as edited: its name from the name field, an appearance of
// its own.
void stkEditorBuildStock(CUSTOMEDITSTR* s) {
  // A name item without text gives an empty name, which stkEditorValidate refuses.
  const GXGENDIALOGSTR& name = s->items[STK_EDIT_NAME];
  gxCopyString(s->stock.name, name.text ? name.text : u"", 384);
  s->stock.appearanceValue = static_cast<uint32_t>(-4);
}

// Runs the sheet check over all items and hands back its record: message is 0 when nothing is
// wrong, otherwise block and text say where and what. The three switches choose the groups of
// checks to run.
CUSTOMCHECKSTR Check(CUSTOMEDITSTR* s, int32_t sheet, int32_t sizes, int32_t spacing) {
  CUSTOMCHECKSTR c{};
  c.sheet = &s->stock.layout;
  c.items = Geo(s, 0);
  c.stride = kStride;
  c.checkSheet = sheet;
  c.checkSizes = sizes;
  c.checkSpacing = spacing;
  stkCheckCustomSheet(&c);
  return c;
}

// 1 when the edited stock may be used; a problem is shown.
int32_t stkEditorValidate(CUSTOMEDITSTR* s) {
  // Done first because the name tested below is the one copied from the field here.
  stkEditorBuildStock(s);
  if (!s->stock.name[0]) {
    stkEditorMessage(s->owner, 0, STK_MSG_BAD_NAME, 0, nullptr, nullptr);
    return 0;
  }
  const CUSTOMCHECKSTR c = Check(s, 1, 1, 1);
  if (!c.message) return 1;
  stkEditorMessage(s->owner, 0, c.message, c.block, c.text, nullptr);
  // block counts from 1, so a problem in block 2 opens page 1 with the grid last shown there. A
  // number outside the parts leaves the page as it is.
  if (c.block > 0 && c.block <= Parts(s)) stkEditorFillPage(s, c.block - 1, -1, false);
  return 0;
}

// Edits copies of the sheet's values in the dialog's items; the stock changes only once an answer
// passes the height test, so cancelling or running out of attempts leaves it untouched.
void stkPageSizeDialog(CUSTOMEDITSTR* s) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), STK_DLG_PAGE_SIZE, &count);
  // Items 0 to 2 are used below, so shorter dialog data is refused.
  if (!items || count < 3) {
    gxFreeDialogData(items, count);
    return;
  }
  SHEETLAYOUTSTR& sheet = s->stock.layout;
  items[0].value = sheet.pageWidth;
  items[1].value = sheet.pageHeight;
  items[2].value = sheet.sheets;
  for (int32_t attempt = 0; attempt < kTries; ++attempt) {
    if (!gxGenDialogBox(gxGetAppRes(), STK_DLG_PAGE_SIZE, s->owner, nullptr, items, count, 0)) break;
    const int64_t parts = items[2].value;
    // Tests that height times sheets stays within the limit, by division so that a large product
    // cannot overflow. With a limit of 100 and 3 sheets, a height of 33 passes and 34 does not.
    // The sheet count is tested first, which also rules out dividing by zero.
    if (parts >= 1 && STK_MAX_TOTAL_HEIGHT / parts >= items[1].value) {
      sheet.pageWidth = static_cast<uint32_t>(std::clamp<int64_t>(items[0].value, 0, STK_MAX_TOTAL_HEIGHT));
      sheet.pageHeight = static_cast<uint32_t>(std::clamp<int64_t>(items[1].value, 0, STK_MAX_TOTAL_HEIGHT));
      sheet.sheets = static_cast<uint32_t>(parts);
      sheet.flags &= static_cast<uint16_t>(~1u);
      break;
    }
    char16_t most[32];
    gxFormatFixedDim(STK_MAX_TOTAL_HEIGHT, 1200, 3, 0, most, 32);
    stkEditorMessage(s->owner, 0, STK_MSG_TOTAL_HEIGHT, 0, most, nullptr);
    // An answer given by default ends the loop at once instead of being asked for again up to the
    // limit.
    if (gxDialogAnsweredByDefault(STK_DLG_PAGE_SIZE)) break;
  }
  gxFreeDialogData(items, count);
}

void stkEditorSaveTemplate(CUSTOMEDITSTR* s) {
  // Besides checking, this copies the name field into the stock, and the path below is built from
  // that name.
  if (!stkEditorValidate(s)) return;
  char16_t path[261] = {0};
  if (!stkUserTemplatePath(s->stock.name, path, 261)) {
    stkEditorMessage(s->owner, 0, STK_MSG_BAD_NAME, 0, nullptr, nullptr);
    return;
  }
  // The question is asked only when the file exists; any answer but Yes leaves the old file in
  // place.
  if (gxFileExists(path) &&
      stkEditorMessage(s->owner, 4, STK_MSG_OVERWRITE, 0, nullptr, nullptr) != IDYES_)
    return;
  if (!docWriteStockFile(path, &s->stock)) return;
  ++s->saved;
  // Follows the write, so that the refreshed user catalogue can find the new file.
  catRefreshUser();
  stkEditorMessage(s->owner, 0, STK_MSG_SAVED, 0, nullptr, nullptr);
}

// The editor whose preview is being drawn or hit-tested: the per-label
// callback reads its pages (the preview record has no room for it).
thread_local CUSTOMEDITSTR* t_drawing = nullptr;

// Accepts the -1 that ChainItem gives for a missing grid and answers false, so callers can pass
// its result straight in.
bool ItemShown(CUSTOMEDITSTR* s, int32_t item) {
  return item >= 0 && item < ItemCount(s) && !(Geo(s, item)->flags & kHidden);
}

// Parts with nothing shown are skipped and hidden grids left unfilled; the
// shown page's part is outlined blue and its current grid filled yellow,
// the other parts are outlined light grey.
int32_t stkEditorLabelColours(SHEETPREVIEWSTR* preview, int32_t event, intptr_t) {
  CUSTOMEDITSTR* s = t_drawing;
  // Without an editor set, or for a part outside the stock, the answer is the same 1 as for
  // ordinary drawing.
  if (!s || preview->part < 0 || preview->part >= Parts(s)) return 1;
  const int32_t part = preview->part;
  switch (event) {
    case PREVIEW_EVENT_PART:
      // One visible grid is enough to keep the part; 0 is answered only when the whole chain is
      // hidden.
      for (int32_t g = 0; g < static_cast<int32_t>(STK_MAX_ITEMS); ++g) {
        const int32_t item = ChainItem(s, part, g);
        if (item < 0) break;
        if (ItemShown(s, item)) return 1;
      }
      return 0;
    case PREVIEW_EVENT_FILL: {
      // Translates the label's number within the part into the position of the grid that holds it;
      // a negative result means no grid, and the label stays unfilled.
      const int32_t grid = stkLabelGridIndex(&s->stock.layout, Geo(s, 0), part, kStride, preview->label);
      return grid >= 0 && ItemShown(s, ChainItem(s, part, grid)) ? 1 : 0;
    }
    case PREVIEW_EVENT_FILLED: {
      if (part != s->page) {
        // Kept in the state because this runs label by label; stkEditCustomStock deletes them at
        // the end. Colours are in blue-green-red order, so 0xFF0000 below is blue and 0x00FFFF is
        // yellow.
        if (!s->otherPen) s->otherPen = gxCreatePen(0, 1, 0xC0C0C0u);
        if (!s->otherFrame) s->otherFrame = gxCreateSolidBrush(0xC0C0C0u);
        preview->outlinePen = s->otherPen;
        preview->frameBrush = s->otherFrame;
        return 1;
      }
      if (!s->shownPen) s->shownPen = gxCreatePen(0, 1, 0xFF0000u);
      if (!s->shownFrame) s->shownFrame = gxCreateSolidBrush(0xFF0000u);
      preview->outlinePen = s->shownPen;
      preview->frameBrush = s->shownFrame;
      const int32_t grid = std::max(s->grid[part], 0);
      // Labels of the part's other grids get the blue outline but keep the brush the preview
      // already has.
      if (stkLabelGridIndex(&s->stock.layout, Geo(s, 0), part, kStride, preview->label) == grid) {
        if (!s->yellow) s->yellow = gxCreateSolidBrush(0x00FFFFu);
        preview->labelBrush = s->yellow;
      }
      return 1;
    }
    default:
      return 1;
  }
}

// Shared by drawing and hit-testing: both need the same margins and callback, or a click would be
// matched against labels placed differently from those on screen.
SHEETPREVIEWSTR PreviewOf(CUSTOMEDITSTR* s, HDC dc, const RECT& rect) {
  SHEETPREVIEWSTR preview{};
  preview.dc = dc;
  preview.rect = rect;
  preview.marginX = preview.marginY = 2;
  preview.owner = s->set;
  preview.background = gxGetStockBrush(9);
  preview.callback = stkEditorLabelColours;
  return preview;
}

void stkEditorDrawPreview(CUSTOMEDITSTR* s, const GXDLGNOTIFYSTR* n) {
  SHEETPREVIEWSTR preview = PreviewOf(s, n->dc, n->rect);
  // Set just around the call, because the callback finds the editor through it; clearing it
  // afterwards keeps a later preview on this thread from reaching a state that is gone.
  t_drawing = s;
  stkDrawSheetPreview(&preview, &s->stock.layout, Geo(s, 0), kStride, PREVIEW_FEED_CAPTION);
  t_drawing = nullptr;
}

// A click on the preview: the page of the label's part shows the grid
// that holds the label. 1 when a label was hit.
int32_t stkEditorPickLabel(CUSTOMEDITSTR* s, POINT point) {
  const GXGENDIALOGSTR& item = s->items[STK_EDIT_PREVIEW];
  // The hit test needs a device context although nothing is shown, so a bitmap one is made. The
  // preview item's lower and upper serve as its width and height, raised to at least 1 for the
  // bitmap.
  HDC dc = gxGetDIBDC(std::max(item.lower, 1), std::max(item.upper, 1));
  if (!dc) return 0;
  // The rectangle starts at 0, 0, so the point is measured from the preview's own corner.
  SHEETPREVIEWSTR preview = PreviewOf(s, dc, RECT{0, 0, item.lower, item.upper});
  t_drawing = s;
  const int32_t hit = stkHitSheetLabels(&preview, &s->stock.layout, Geo(s, 0), kStride, PREVIEW_FEED_CAPTION, point);
  t_drawing = nullptr;
  gxDeleteDC(dc);
  // The hit test leaves the part and label it found in the preview record; both are used only
  // after a hit with a valid part.
  if (!hit || preview.part < 0 || preview.part >= Parts(s)) return 0;
  const int32_t grid = stkLabelGridIndex(&s->stock.layout, Geo(s, 0), preview.part, kStride, preview.label);
  stkEditorFillPage(s, preview.part, std::max(grid, 0), true);
  Set(s, STK_EDIT_PART, preview.part, true);
  return 1;
}

// The main dialog procedure. For WM_COMMAND lParam is the editor state itself; for the other
// messages handled it is a notification record that carries the state, so the two must not be read
// alike.
LRESULT stkCustomStockProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    auto* s = reinterpret_cast<CUSTOMEDITSTR*>(lParam);
    if (!s || HIWORD(wParam) != 5) return 0;
    switch (LOWORD(wParam)) {
      case 13:
        // The test sheet is printed only from a stock that passes the checks; otherwise the
        // problem has been shown and the command still counts as handled.
        if (stkEditorValidate(s)) prnPrintTestSheet(s->owner, &s->stock.layout, Geo(s, 0), kStride);
        return 1;
      case 14:
        stkPageSizeDialog(s);
        return 1;
      case 15:
        stkTurnSheet(&s->stock.layout, Geo(s, 0), kStride);
        // Turning the sheet can alter any field, so the current page and grid are filled again
        // with every value marked.
        stkEditorFillPage(s, -1, -1, true);
        return 1;
      case 18:
        stkEditorSaveTemplate(s);
        return 1;
      default:
        return 0;
    }
  }
  if (!lParam) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  auto* s = reinterpret_cast<CUSTOMEDITSTR*>(n->state);
  if (!s) return 0;
  if (message == WM_DRAWITEM && static_cast<int32_t>(wParam) == STK_EDIT_PREVIEW) {
    stkEditorDrawPreview(s, n);
    return 1;
  }
  if (message == GXDLG_POINTER) {
    if (n->item == STK_EDIT_PREVIEW) stkEditorPickLabel(s, n->point);
    return 1;
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  const int32_t item = static_cast<int32_t>(wParam);
  switch (item) {
    // Nothing to store yet: stkEditorBuildStock reads the name from the item when the stock is
    // checked or embedded.
    case STK_EDIT_NAME:
      return 1;
    case STK_EDIT_PART:
      // The negative grid brings back the one last shown for that part.
      stkEditorFillPage(s, Value(s, STK_EDIT_PART), -1, true);
      return 1;
    default:
      // The fields of the part's page are the page's own.
      stkEditorPageProc(HWND(), message, wParam, lParam);
      return 1;
  }
}

// The stock to edit: the layout's own when the reference is the layout's,
// else the block's stock as its reference gives it (resolved and loaded
// aside, the layout untouched until OK).
bool BlockStock(LAYOUTSETSTR* set, int32_t layout, const char16_t* reference, CUSTOMSTOCKSTR* out) {
  if (gxCompareStrings(reference, set->layouts[layout].stockRef, TRUE) == 0)
    return stkLayoutCustomStock(set, layout, out) != 0;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference);
  if (!loc) return false;
  LAYOUTSLOTSTR slot{};
  const bool built = stkStockSlot(set, file, loc, &slot) != 0;
  // Released before the result is tested, so that both outcomes let it go.
  stkReleaseLoc(loc);
  if (!built) return false;
  // The slot names the stock by the reference it was resolved from.
  gxCopyString(slot.stockRef, reference, BLOCK_REF_CHARS);
  const bool ok = stkSlotCustomStock(set, &slot, 1, out) != 0;
  // The slot served only to build the stock in out, so it is freed whether or not that worked.
  stkFreeStockSlot(&slot);
  return ok;
}

// The editor's state for the stock of reference: the stock loaded (null
// when it cannot be), no grid shown yet on any page, and the name the
// name field starts with: the stock's own, marked custom unless it is the
// document's or a template file's already.
std::unique_ptr<CUSTOMEDITSTR> stkCustomEditState(HWND owner, LAYOUTSETSTR* set, int32_t layout,
                                                  const char16_t* reference) {
  auto state = std::make_unique<CUSTOMEDITSTR>();
  CUSTOMEDITSTR* s = state.get();
  s->set = set;
  s->layout = layout;
  s->owner = owner;
  // The pages need at least one part to show. The stock is freed by hand here, since dropping the
  // state would not do it.
  if (!BlockStock(set, layout, reference, &s->stock) || Parts(s) < 1) {
    stkFreeCustomStock(&s->stock);
    return nullptr;
  }
  std::fill(std::begin(s->grid), std::end(s->grid), -1);
  char16_t name[512] = {0};
  stkStockName(set, reference, name, 512);
  s->name = name;
  if (reference[0] != u'%' && reference[0] != u'$') {
    char16_t custom[64] = {0};
    gxLoadString(gxGetAppRes(), 1838, custom, 64);
    s->name += u" ";
    s->name += custom;
  }
  return state;
}

}  // namespace

LRESULT stkEditorPageProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED || !lParam) return 0;
  auto* s = reinterpret_cast<CUSTOMEDITSTR*>(reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam)->state);
  if (!s) return 0;
  const int32_t item = static_cast<int32_t>(wParam);
  if (item == STK_EDIT_GRID) {
    // Another grid of the part picked: the page shows it.
    stkEditorFillPage(s, s->page, Value(s, STK_EDIT_GRID), true);
    return 1;
  }
  // Relies on the item indexes from STK_EDIT_COLUMNS to STK_EDIT_HOLE_BLEED being the page's
  // fields without a gap; an item added elsewhere in the enumeration would not be applied.
  if (item < STK_EDIT_COLUMNS || item > STK_EDIT_HOLE_BLEED) return 0;
  // A field changed: its help line, and the page applied to the grid.
  stkEditorHelpText(s, item);
  stkEditorApplyPage(s, item);
  return 1;
}

// Runs the editor on a working copy of the stock and touches the layout only after OK and a clean
// check. Returns 1 when the edited stock was installed, and 0 for bad arguments, a stock that
// cannot be loaded, a cancelled dialog or a failed embedding.
int32_t stkEditCustomStock(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set, const char16_t* stockRef, int32_t layout,
                           int32_t, int32_t, int32_t, const char16_t*, int32_t, int32_t, const char16_t*) {
  // The layout must lie within both the count in use and the fixed array size, as it indexes
  // set->layouts directly.
  if (!set || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS) return 0;
  const LAYOUTSLOTSTR& slot = set->layouts[layout];
  // A block without a stock of its own shows the layout's.
  const char16_t* reference = stockRef && stockRef[0] ? stockRef : slot.stockRef;
  if (!reference || !reference[0]) return 0;
  std::unique_ptr<CUSTOMEDITSTR> state = stkCustomEditState(owner, set, layout, reference);
  if (!state) return 0;
  CUSTOMEDITSTR* s = state.get();
  s->items = gxLoadDialogData(gxGetAppRes(), STK_DLG_EDITOR, &s->count);
  // STK_EDIT_PREVIEW is the highest item index needed here, so shorter dialog data would be read
  // past its end.
  if (!s->items || s->count <= STK_EDIT_PREVIEW) {
    gxFreeDialogData(s->items, s->count);
    stkFreeCustomStock(&s->stock);
    return 0;
  }
  SetText(&s->items[STK_EDIT_NAME], s->name);
  for (int32_t p = 0; p < Parts(s); ++p) s->partNames.push_back(s->stock.items[p].blockName);
  // A separate pass for the same reason as in stkEditorFillGrids: partNames must have stopped
  // growing.
  for (const std::u16string& t : s->partNames) s->partList.push_back(t.c_str());
  s->items[STK_EDIT_PART].entries = s->partList.data();
  s->items[STK_EDIT_PART].entryCount = Parts(s);
  s->items[STK_EDIT_PART].upper = Parts(s) - 1;
  // Going backwards gives each part grid 0 in place of -1 and ends on part 0, which is therefore
  // the page the dialog opens with.
  for (int32_t p = Parts(s) - 1; p >= 0; --p) stkEditorFillPage(s, p, 0, false);
  int32_t accepted = 0;
  for (int32_t attempt = 0; attempt < kTries; ++attempt) {
    if (!gxGenDialogBox(gxGetAppRes(), STK_DLG_EDITOR, owner, stkCustomStockProc, s->items, s->count,
                        reinterpret_cast<intptr_t>(s)))
      break;
    // On a refused stock the dialog opens again with the same items, so what was entered is kept
    // and the page at fault is in front.
    if (stkEditorValidate(s)) {
      accepted = 1;
      break;
    }
    if (gxDialogAnsweredByDefault(STK_DLG_EDITOR)) break;
  }
  int32_t applied = 0;
  if (accepted) {
    // The edited stock is embedded under the block's reference and becomes
    // the layout's.
    stkEditorBuildStock(s);
    char16_t newRef[262] = {0};
    int32_t id = 0;
    GXMEMBLOCK* block = stkEmbedStock(set, reference, newRef, 262, 0, &id, 1);
    // The steps run in order and stop at the first failure: the block must exist before the stock
    // is written to it, and the layout takes the new reference only once the block holds the
    // stock.
    if (block && stkWriteStockToBlock(block, &s->stock, id) && mfInstallEditedStock(view, set, newRef, s->stock.name,
                                                                                     layout))
      applied = 1;
  }
  // Comes after the installation, which still uses the stock's name and geometry. From here on the
  // cleanup is the same for an accepted and a cancelled run.
  gxFreeDialogData(s->items, s->count);
  stkFreeCustomStock(&s->stock);
  for (HBRUSH b : {s->yellow, s->shownFrame, s->otherFrame})
    if (b) gxDeleteBrush(b);
  for (HPEN p : {s->shownPen, s->otherPen})
    if (p) gxDeletePen(p);
  return applied;
}
